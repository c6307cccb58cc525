// Animation files come from the data tree and extra packs: parse any bytes, then
// play and draw every key of whatever loaded, so that the indexes the reader let
// through are exercised by the instances too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/heap.h"
#include "core/task.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"

// Every malformed input says so on stderr; keep that out of the log while
// libFuzzer and the sanitizers keep reporting on a stream of their own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char quiet[] = "-close_fd_mask=2";
    args.assign(*argv, *argv + *argc);
    args.push_back(quiet);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    main_heap = heap_create(64u << 20);
    return 0;
}

static void play_every_key(AnimSet* set)
{
    static TextureRecord texture = {nullptr, 64, 64};
    static Task task;
    sprite_init_on_texture(&task.sprite, &texture);
    task.view = 2;
    AnimInstance* a = anim_create(0);
    if (a == nullptr) return;
    for (uint16_t s = 0; s < set->sequence_count; ++s) {
        for (uint16_t k = 0; k < set->sequences[s].key_count; ++k) {
            anim_set_sequence(s, a, k);
            anim_tween_next_key(a, 1.0f);
            for (int i = 0; i < 3; ++i) anim_tween_step(a);
            anim_attach_joints(a);
            anim_attach_part(uint8_t(k), a);
            anim_spin_step(a);
            anim_draw(&task, a, 1.5f, -2.5f);
            anim_scale_rotate(a, 1.5f, 45.0f);
            anim_draw_scaled(&task, a, 0.0f, 0.0f, 0.0f, 0.0f);
            anim_recompute_step(a);
            anim_tween_to_key(a, uint16_t(s + 1), uint16_t(k + 1), 2);
            anim_tween_step(a);
            anim_frame_timer(a, 0.5f);
            anim_draw_part(uint8_t(k), a, &task, 0.0f, 0.0f);
            anim_draw_part_range(&task, a, 0.0f, 0.0f, 0.0f, 0.0f, 1, 255);
            anim_draw_cell(0, k, &task, 30, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    anim_free(a);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20) return 0;
    AnimSet set{};
    mdd_parse_bytes(&set, data, uint32_t(size), "fuzz.mdd");
    anim_sets = AnimSetTable{1, &set};
    play_every_key(&set);
    float x = 0.0f, y = 0.0f;
    anim_get_frame_offset(&x, &y, 0, 1);
    anim_file_reset();
    mdd_free_set(&set);
    return 0;
}
