// An extra pack's "list.dat" is outside text: parse arbitrary bytes as a list
// and check that every row has both names and that no name leads out of the
// data tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/heap.h"
#include "data/datafile.h"
#include "platform/files.h"

static char fuzz_set[] = "graphics/std";

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    main_heap = heap_create(64u << 20);
    data_graphics_set_names[0] = fuzz_set;
    data_graphics_set_count = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    text.push_back(0);
    data_parse_list("ex/pack", text.data(), "fuzz/list.dat");
    std::string rel;
    for (uint16_t i = 0; i < data_list_count; i++) {
        for (const char* name : {data_list_first[i], data_list_second[i]}) {
            if (!name || (name[0] && !files_confine(name, rel))) {
                std::fprintf(stderr, "row %u: a name missing or out of the data tree\n", unsigned(i));
                std::abort();
            }
        }
    }
    data_free_list();
    return 0;
}
