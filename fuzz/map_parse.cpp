// Map files come from data trees and extra packs: parse arbitrary bytes as a
// map image, then walk every array the records claim to hold, so that a count
// that outgrows its array shows as an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/heap.h"
#include "data/mapfile.h"

// Start-up creates the main heap once; after that, each input of at most 1 MiB is parsed into a
// fresh FieldMap, checked, walked and freed. Records that contradict each other abort through
// fuzz_fail, while the walk itself only reads. Those reads add up into fuzz_sink, whose volatile
// store keeps the compiler from dropping the loops.
static volatile uint32_t fuzz_sink;

static void fuzz_fail(const char* what)
{
    std::fprintf(stderr, "map records disagree with their arrays: %s\n", what);
    std::abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    main_heap = heap_create(64u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FieldMap field{};
    // The parser has to leave the caller's index alone, whether it accepts or refuses the map.
    field.index = 7;
    bool ok = msd_parse_field(uint32_t(size), &field, data, "fuzz.msd");
    if (field.index != 7)
        fuzz_fail("field index");
    if (!ok && (field.room_count || field.rooms || field.anim_count || field.anims))
        fuzz_fail("a refused map is not empty");
    uint32_t sum = 0;
    for (uint32_t i = 0; i < field.anim_count; i++) {
        const AnimTileList& list = field.anims[i];
        // Bit 15 is not part of the count: a header of 0x8003 means 3 frames.
        uint32_t frames = list.header & 0x7FFF;
        if (frames == 0 || frames > 255)
            fuzz_fail("frame count");
        for (uint32_t k = 0; k < frames; k++)
            sum += list.frames[k];
    }
    for (uint32_t r = 0; r < field.room_count; r++) {
        const RoomMap& room = field.rooms[r];
        for (uint32_t c = 0; c < uint32_t(room.coll_width) * room.coll_height; c++)
            sum += room.cells[c];
        uint32_t screens = 0;
        for (uint32_t l = 0; l < room.layer_count; l++) {
            const MapLayer& layer = room.layers[l];
            uint64_t words = uint64_t(layer.width) * layer.height * layer.depth;
            for (uint64_t t = 0; t < words; t++)
                sum += layer.tiles[t];
            // Only whole screens of 32 by 24 tiles count: a 64 by 48 main layer gives 2 * 2 = 4.
            // If no layer has the main_layer index, screens stays 0 and screen_count must be 0
            // too.
            if (l == room.main_layer)
                screens = uint32_t(layer.height / 24) * (layer.width / 32);
        }
        if (screens != room.screen_count)
            fuzz_fail("screen count");
        for (uint32_t s = 0; s < room.screen_count; s++)
            sum += room.screens[s].placement_count;
    }
    fuzz_sink = sum;
    msd_free_field(&field);
    return 0;
}
