// Room loading follows what map and placement files say: fields, rooms, screens,
// exits, object types, flag numbers and codes all come from outside. Parse
// arbitrary bytes as one map file (used for two fields) and a placement file,
// then enter every place the records name and a few they do not, follow every
// exit, swap and reload screens, and run the spawn gates and the rooms' tile
// layers for a few frames, each layer working out and drawing its window.
// Input: two big-endian bytes giving the map image's length, the map image, then
// the placement image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/drawq.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/system.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "render/drawq_walk.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/overlay.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/world.h"

static FieldMap fuzz_fields[2];

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // What the game's start-up sets up before any room loads: the maths scratch
    // block (the result block of the solid-box and hit-box queries), the
    // scheduler, the solid-box lists, the slot arrays and the draw queue.
    main_heap = heap_create(96u << 20);
    math_init(1);
    if (!math_scratch || !task_system_init() || !drawq_init())
        std::abort();
    solid_alloc_lists();
    if (!slot_alloc_arrays())
        std::abort();
    return 0;
}

// Both buffers already hold the field: entering it loads no pictures.
static void fuzz_enter(uint8_t field, uint8_t room, uint8_t screen, float x_offset, float y_offset)
{
    field_buffers[0].field = field_buffers[1].field = field;
    room_load_field(field, room, screen, x_offset, y_offset);
}

// n frames with the game's passes in the game's order; with draw, the last one
// also queues and draws, each tile layer walking the window it worked out.
// Drawing is most of a frame's cost (every layer walks its whole window), so
// only a visit's last frame draws. The layer requests start afresh and the
// after-hit pass ends the frame's layer tasks, as in every game frame: without
// them the requests of earlier frames pile up past their array.
static void fuzz_frames(int n, bool draw)
{
    for (int i = 0; i < n; i++) {
        drawq_reset_layer_requests();
        room_overlay_light_count = 0;
        task_pass_frame_start();
        task_pass_update();
        if (draw && i == n - 1) {
            task_pass_queue_draw();
            drawq_render_frame();
        }
        hitbox_resolve_frame();
        task_pass_after_hit();
        slot_sweep();
    }
}

static void fuzz_check_views()
{
    for (const ViewRecord& v : view_records) {
        if (v.screens_across == 0 && v.room_width >= 32.0f)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16))
        return 0;
    uint32_t map_size = uint32_t(data[0] << 8 | data[1]);
    if (map_size > size - 2)
        return 0;
    const uint8_t* map = data + 2;
    const uint8_t* rcd = map + map_size;
    uint32_t rcd_size = uint32_t(size - 2 - map_size);

    for (uint32_t i = 0; i < 2; i++) {
        fuzz_fields[i].index = uint16_t(i);
        msd_parse_field(map_size, &fuzz_fields[i], map, "fuzz.msd");
    }
    msd_base_world = WorldMap{2, fuzz_fields};
    msd_parse_placements(&msd_base_world, rcd, rcd_size, "fuzz.rcd");

    task_clear_all();
    system_flag_clear(SYSF_TASKS_CLEARED);
    world_reset();
    game_root_task = task_create(0, world_root_task_create);
    // Field 1 holds the same map as field 0: only its first two rooms are
    // entered, and not drawn (its exits still lead anywhere). With three rooms
    // and four screens of field 0 (the four scroll offsets), an input takes
    // a few milliseconds.
    for (uint8_t f = 0; f < 3; f++) {
        const FieldMap* field = f < 2 ? &fuzz_fields[f] : nullptr;
        uint32_t rooms = field ? field->room_count + 1u : 1u;
        for (uint32_t r = 0; r < rooms && r < (f == 1 ? 2u : 3u); r++) {
            uint32_t screens = field && r < field->room_count ? field->rooms[r].screen_count + 1u : 1u;
            for (uint32_t s = 0; s < screens && s < 4; s++) {
                fuzz_enter(f, uint8_t(r), uint8_t(s), s & 1 ? -640.0f : 0.0f, s & 2 ? 480.0f : 0.0f);
                fuzz_check_views();
                fuzz_frames(2, f != 1);
                for (int dir = 0; dir < 4; dir++) {
                    uint8_t ef, er, es;
                    room_get_exit(&ef, &er, &es, dir);
                    if (ef == cur_field && er == cur_room)
                        room_swap_screen(es, ef, er);
                    else if (ef == cur_field)
                        room_load(ef, er, es, 0.0f, 0.0f);
                    else
                        fuzz_enter(ef, er, es, 0.0f, 0.0f);
                    fuzz_frames(1, false);
                }
                room_reload_wrapped(cur_field, cur_room, cur_screen, 0.0f, 480.0f);
                for (int b = 0; b < 2; b++) {
                    slot_kill_room_overlays(b);
                    slot_kill_screen_list(b);
                    slot_kill_room_list(b);
                    slot_kill_field_list(b);
                }
            }
        }
    }
    task_clear_all();
    system_flag_clear(SYSF_TASKS_CLEARED);
    world_reset();
    for (FieldMap& field : fuzz_fields)
        msd_free_field(&field);
    msd_base_world = WorldMap{};
    return 0;
}
