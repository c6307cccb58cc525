#include "data/datafile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/heap.h"
#include "platform/files.h"

uint8_t file_layer_ready = 0;
char* data_graphics_set_names[GRAPHICS_SET_MAX] = {};
uint16_t data_graphics_set_count = 0;
uint16_t data_graphics_set_index = 0;

void datafile_reset()
{
    file_layer_ready = 0;
    for (char*& name : data_graphics_set_names)
        name = nullptr;
    data_graphics_set_count = 0;
    data_graphics_set_index = 0;
}

// The whole file into a main-heap block of size + extra bytes; the extra bytes are zero.
static uint32_t file_read_whole(void** out, const char* name, uint32_t extra)
{
    *out = nullptr;
    if (!file_layer_ready || !name)
        return 0;
    std::string path;
    uint64_t size = 0;
    if (!files_data_path(name, path) || !files_size(path.c_str(), size) || size == 0)
        return 0;
    if (size > FILES_READ_MAX) {
        std::fprintf(stderr, "%s: larger than %zu bytes, not read\n", name, size_t(FILES_READ_MAX));
        return 0;
    }
    uint8_t* block = static_cast<uint8_t*>(heap_alloc(main_heap, uint32_t(size) + extra));
    if (!block)
        return 0;
    std::memset(block + size, 0, extra);
    size_t got = 0;
    if (!files_read_into(path.c_str(), block, size_t(size), got) || got != size) {
        heap_free(block);
        return 0;
    }
    *out = block;
    return uint32_t(size);
}

uint32_t file_read_data(void** out, const char* name)
{
    return file_read_whole(out, name, 0);
}

uint32_t file_read_data_be16(const char* name, void** out)
{
    uint32_t size = file_read_whole(out, name, 0);
    uint8_t* p = static_cast<uint8_t*>(*out);
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        uint8_t b = p[i];
        p[i] = p[i + 1];
        p[i + 1] = b;
    }
    return size;
}

uint32_t file_read_data_text(void** out, const char* name)
{
    uint32_t size = file_read_whole(out, name, 2);
    return size ? size + 2 : 0;
}

static char* file_strdup_concat(const char* a, const char* b)
{
    size_t la = std::strlen(a), lb = std::strlen(b);
    char* s = static_cast<char*>(std::malloc(la + lb + 1));
    if (!s)
        return nullptr;
    std::memcpy(s, a, la);
    std::memcpy(s + la, b, lb + 1);
    return s;
}

void file_data_path(char** out, const char* name)
{
    *out = file_strdup_concat("data/", name);
}

void file_concat_path(char** out, const char* a, const char* b)
{
    *out = file_strdup_concat(a, b);
}

// PENDING: list the graphics sets: every folder of "./data/graphics/*" (folder
// order) whose "_banner.png" opens becomes a "graphics/<folder>" name, at most 16.
// Until then there are no sets and pictures come from the data folder itself.
void data_scan_graphics_sets() {}

// PENDING: set the current graphics set (0 when n is not below the count) and
// reload a loaded "list.dat" so that its paths follow the new set.
void data_select_graphics_set(int32_t) {}

// PENDING: count "map*.msd" of the pack's mapdata folder and build the names
// "%s/mapdata/map%02d.msd"; false only when the list cannot be allocated.
bool data_list_maps(const char*) { return false; }

// PENDING: read "%s/data/list.dat" of the pack into its two columns of paths.
bool data_load_list(const char*) { return false; }

// PENDING: free both "list.dat" columns and forget the folder.
void data_free_list() {}

// PENDING: one name "%s/anime/%d.mdd" per "*.mdd" file of the pack, numbered from 1000.
char** data_list_anime_files(const char*, uint16_t* out_count)
{
    *out_count = 0;
    return nullptr;
}

// PENDING: free each name, then the array.
void data_free_strings(char**, uint16_t) {}
void data_free_anime_names(char**, uint16_t) {}
