// An extra pack's "stage.dat" is a text table of number lists from outside:
// read arbitrary bytes as one into a pack's start settings and extra items,
// then walk every extra item the pack claims.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/heap.h"
#include "data/extra_pack.h"
#include "host_words.h"

static volatile uint32_t fuzz_sink;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    main_heap = heap_create(64u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    uint8_t* image = fuzz_host_words(data, size);
    ExtraPack pack{};
    if (!data_pack_read_stage(&pack, reinterpret_cast<const uint16_t*>(image), uint32_t(size), "stage.dat")) {
        std::fprintf(stderr, "stage.dat refused without a reason\n");
        std::abort();
    }
    if (pack.extra_item_count && !pack.extra_items)
        std::abort();
    uint32_t sum = pack.start_life + pack.start_x + pack.start_y + pack.separate_fields;
    for (uint8_t s : pack.item_settings)
        sum += s;
    for (uint16_t i = 0; i < pack.extra_item_count; i++)
        sum += pack.extra_items[i].item * 3u + pack.extra_items[i].mode;
    fuzz_sink = sum;
    heap_free(pack.extra_items);
    std::free(image);
    return 0;
}
