// One frame of a jointed figure: a step of its move and the draw of all its parts
// as one quad batch, with no device behind the immediate-mode layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/heap.h"
#include "core/task.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "support/mdd_writer.h"

namespace {

// A chain of n parts, each hung on the point of the one before, bending as it moves.
MddFileDesc chain(int n)
{
    MddFileDesc f;
    f.cells = {{0, 0, 16, 8, {{0, 4}, {16, 4}}}};
    MddSequenceSpec seq{true, {}};
    for (int k = 0; k < 2; ++k) {
        MddKeySpec key{0, 8, {}};
        key.parts.push_back({0, 0, 0, 0, 0});
        for (int i = 1; i < n; ++i)
            key.parts.push_back({0, uint8_t(i), 0, 0, uint16_t(k * 10 * i % 360), false, true, 0, uint8_t(i - 1), 1});
        seq.keys.push_back(key);
    }
    f.sequences = {seq};
    return f;
}

void BM_AnimFigureFrame(benchmark::State& state)
{
    heap_reset_all();
    main_heap = heap_create(4u << 20);
    AnimSet set{};
    const std::vector<uint8_t> bytes = mdd_write(chain(int(state.range(0))));
    mdd_parse_bytes(&set, bytes.data(), uint32_t(bytes.size()), "chain.mdd");
    anim_sets = AnimSetTable{1, &set};
    TextureRecord texture = {nullptr, 256, 256};
    static Task task;
    sprite_init_on_texture(&task.sprite, &texture);
    task.view = 2;
    AnimInstance* a = anim_create(0);
    anim_set_key(0, a);
    anim_tween_next_key(a, 1.0f);
    for (auto _ : state) {
        if (anim_tween_step(a)) {
            anim_set_key(uint16_t(a->key + 1), a);
            anim_tween_next_key(a, 1.0f);
        }
        anim_draw(&task, a, 320.0f, 240.0f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    anim_free(a);
    anim_file_reset();
    heap_reset_all();
}
BENCHMARK(BM_AnimFigureFrame)->Arg(8)->Arg(64);

}  // namespace
