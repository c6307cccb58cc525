// The placement file comes from data trees and extra packs: parse arbitrary
// bytes into a fixed world of two fields (rooms of one and of four screens),
// then walk every placement, flag list and screen name the records claim.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/heap.h"
#include "data/mapfile.h"

static volatile uint32_t fuzz_sink;
static FieldMap fuzz_fields[2];
static WorldMap fuzz_world = {2, fuzz_fields};

static void fuzz_fail(const char* what)
{
    std::fprintf(stderr, "placement records disagree with their arrays: %s\n", what);
    std::abort();
}

// No animated tiles; two rooms without cells, each one layer without planes:
// 32 x 24 tiles (one screen) and 64 x 48 tiles (four screens).
static const uint8_t fuzz_map[] = {
    0x00, 0x00, 0x05, 0x00, 0x02,                                      // terminator, graphics, header, rooms
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x18, 0x00,  // room 0
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x30, 0x00,  // room 1
};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    main_heap = heap_create(64u << 20);
    for (FieldMap& field : fuzz_fields)
        if (!msd_parse_field(sizeof fuzz_map, &field, fuzz_map, "fuzz world"))
            std::abort();
    return 0;
}

static uint32_t fuzz_walk(const Placement* placements, uint32_t count)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; i++) {
        const Placement& p = placements[i];
        if (p.param_count > PLACEMENT_PARAM_MAX || p.cond_count > 15 || p.action_count > 15)
            fuzz_fail("counts");
        for (uint32_t k = 0; k < p.cond_count; k++)
            sum += p.conds[k].flag + uint32_t(p.conds[k].op);
        for (uint32_t k = 0; k < p.action_count; k++)
            sum += p.actions[k].flag + uint32_t(p.actions[k].op);
        for (uint32_t k = 0; k < p.param_count; k++)
            sum += uint32_t(p.params[k]);
    }
    return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    bool ok = msd_parse_placements(&fuzz_world, data, uint32_t(size), "fuzz.rcd");
    uint32_t sum = 0;
    for (FieldMap& field : fuzz_fields) {
        if (field.room_count != 2 || field.rooms[1].screen_count != 4)
            fuzz_fail("the maps changed");
        sum += fuzz_walk(field.placements, field.placement_count);
        for (uint32_t r = 0; r < field.room_count; r++) {
            const RoomMap& room = field.rooms[r];
            sum += fuzz_walk(room.placements, room.placement_count);
            for (uint32_t s = 0; s < room.screen_count; s++) {
                const ScreenMap& screen = room.screens[s];
                if (!ok && (screen.placements || screen.name))
                    fuzz_fail("a refused file left objects");
                sum += fuzz_walk(screen.placements, screen.placement_count);
                for (const uint16_t* c = screen.name; c && *c; c++)
                    sum += *c;
            }
        }
    }
    fuzz_sink = sum;
    return 0;
}
