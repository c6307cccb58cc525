// The terrain queries read collision cells whose map sizes come from outside:
// parse arbitrary bytes as one map file and make each of its rooms the current
// room, scrolled to several screens, then the guardian map; read cells at screen
// and room points, scan rectangles, measure an object's floor, ceiling and wall
// distances and move it, and stamp every room into the dynamic grid as a tile
// block at positions in and beyond the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/bossroom.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objmove.h"
#include "world/solid.h"
#include "render/view.h"
#include "world/world.h"

static FieldMap fuzz_field;

// Distances can be negative; fold their bits into the sink instead of converting.
static uint32_t float_bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    main_heap = heap_create(64u << 20);
    math_init(1);
    solid_alloc_lists();
    if (!math_scratch)
        std::abort();
    return 0;
}

static void fuzz_queries(uint32_t salt)
{
    volatile uint32_t sink = 0;
    for (int y = -10; y < 500; y += 13)
        for (int x = -10; x < 660; x += 13)
            sink = sink + coll_cell_at(float(x) + 0.5f, float(y)) + coll_cell_at_room_point(float(x * 3), float(y * 3));
    const int32_t extents[] = {-700, -31, -1, 0, 1, 19, 640};
    for (int32_t ex : extents)
        for (int32_t ey : extents)
            sink = sink + coll_rect_hits_terrain(float(salt % 700) - 30.5f, float(salt % 530) - 20.0f, ex, ey) +
                   coll_rect_solid(float(ex), float(ey), ex & 0xFF, ey & 0xFF);
    uint8_t out = 0;
    coll_cell_into(int32_t(salt), int32_t(salt >> 8), &out);

    static Task object;
    object = Task{};
    object.x = float(salt % 660);
    object.y = float(salt % 500);
    for (uint8_t right = 0; right < 2; right++) {
        sink = sink + float_bits(coll_floor_distance(nullptr, &object, 0, 0, 40, 48)) +
               float_bits(coll_ceiling_distance(&object, 0, 0, 40)) +
               float_bits(coll_wall_distance(nullptr, &object, 0, 0, right, 40, 48));
        coll_move(&object, right, 3.5f, 0, 0, 40, 48, 1, right);
    }
    (void)sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    fuzz_field.index = 0;
    msd_parse_field(uint32_t(size), &fuzz_field, data, "fuzz.msd");
    msd_base_world = WorldMap{1, &fuzz_field};
    world_reset();
    std::memset(flag_words, 0, sizeof flag_words);
    uint32_t salt = 0;
    for (size_t i = 0; i < size && i < 16; i++)
        salt = salt * 131 + data[i];

    for (uint32_t r = 0; r <= fuzz_field.room_count && r < 4; r++) {
        cur_field = 0;
        cur_room = uint8_t(r);
        ViewRecord& v = view_records[0];
        const RoomMap* room = r < fuzz_field.room_count ? &fuzz_field.rooms[r] : nullptr;
        const MapLayer* main =
            room && room->layers && room->main_layer < room->layer_count ? &room->layers[room->main_layer] : nullptr;
        v.room_width = main ? float(main->width) : 0.0f;
        v.room_height = main ? float(main->height) : 0.0f;
        const float scrolls[][2] = {{0, 0}, {640, 0}, {0, 480}, {1280, 960}, {100000, 100000}};
        for (const auto& s : scrolls) {
            v.scroll_x = s[0];
            v.scroll_y = s[1];
            fuzz_queries(salt + r);
        }
        const float stamps[][2] = {{0, 0}, {-25, 13}, {630, 470}, {300.5f, 199}, {-45, -45}};
        for (const auto& p : stamps) {
            coll_stamp_tile_block(room, p[0], p[1], false);
            fuzz_queries(salt ^ r);
            coll_stamp_tile_block(room, p[0], p[1], true);
        }
    }

    boss_map = &fuzz_field;
    flag_words[1] = COLL_FW1_BOSSROOM;
    fuzz_queries(salt);
    flag_words[2] = COLL_FW2_DYN_ONLY;
    fuzz_queries(salt);
    boss_map = nullptr;

    msd_free_field(&fuzz_field);
    msd_base_world = WorldMap{};
    return 0;
}
