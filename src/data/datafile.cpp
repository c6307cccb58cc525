/*
 * Reads whole files from the data tree into main-heap blocks and builds the string arrays that are
 * indexed by number: graphics sets, map files, anime files and picture pairs. The readers share
 * one routine, which yields either a complete block or null and 0. Picture paths depend on both
 * the pack folder and the chosen graphics set, so choosing a set rebuilds the loaded list from its
 * remembered folder. Each array travels with its count, which is needed to free it. The graphics
 * sets have to be scanned before a list is loaded, or its plain names resolve to the data folder
 * itself.
 */
#include "data/datafile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/heap.h"
#include "platform/files.h"

uint8_t file_layer_ready = 0;
char* data_graphics_set_names[GRAPHICS_SET_MAX] = {};
uint16_t data_graphics_set_count = 0;
uint16_t data_graphics_set_index = 0;
char** data_map_names = nullptr;
uint16_t data_map_count = 0;
char** data_list_first = nullptr;
char** data_list_second = nullptr;
uint16_t data_list_count = 0;
char* data_list_folder = nullptr;

void datafile_reset()
{
    file_layer_ready = 0;
    for (char*& name : data_graphics_set_names)
        name = nullptr;
    data_graphics_set_count = 0;
    data_graphics_set_index = 0;
    data_map_names = nullptr;
    data_map_count = 0;
    data_list_first = data_list_second = nullptr;
    data_list_count = 0;
    data_list_folder = nullptr;
}

// The whole file into a main-heap block of size + extra bytes; the extra bytes are zero.
static uint32_t file_read_whole(void** out, const char* name, uint32_t extra)
{
    *out = nullptr;
    // The out pointer is already null here, so after a failure the caller holds null and never a
    // stale block.
    if (!file_layer_ready || !name)
        return 0;
    std::string path;
    uint64_t size = 0;
    // An empty file counts as a failure, because a return of 0 is the only sign of failure the
    // callers get.
    if (!files_data_path(name, path) || !files_size(path.c_str(), size) || size == 0)
        return 0;
    // The size is tested while it is still 64 bits wide, before the casts below narrow it.
    if (size > FILES_READ_MAX) {
        std::fprintf(stderr, "%s: larger than %zu bytes, not read\n", name, size_t(FILES_READ_MAX));
        return 0;
    }
    uint8_t* block = static_cast<uint8_t*>(heap_alloc(main_heap, uint32_t(size) + extra));
    if (!block)
        return 0;
    // Only the tail needs clearing; the read has to fill the rest completely or the block is
    // dropped.
    std::memset(block + size, 0, extra);
    size_t got = 0;
    // A file that shrinks between the size query and the read gives fewer bytes than expected; the
    // block is then freed instead of being handed out partly filled.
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
    // On failure the size is 0 and the pointer null, so the loop does not run and the null is not
    // dereferenced.
    uint32_t size = file_read_whole(out, name, 0);
    uint8_t* p = static_cast<uint8_t*>(*out);
    // The test is written as i + 1 < size because size - 1 would wrap round at size 0. With 5
    // bytes, i takes 0 and 2, and byte 4 stays in place.
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        uint8_t b = p[i];
        p[i] = p[i + 1];
        p[i + 1] = b;
    }
    return size;
}

uint32_t file_read_data_text(void** out, const char* name)
{
    // The two zero bytes are what stops data_list_walk, which is given no length and reads until
    // it meets a zero.
    uint32_t size = file_read_whole(out, name, 2);
    // The 2 is added only on success; otherwise a failed read would return 2 and pass for a file.
    return size ? size + 2 : 0;
}

// The result comes from malloc, not from the main heap, so it must be released with free and not
// with heap_free.
static char* file_strdup_concat(const char* a, const char* b)
{
    size_t la = std::strlen(a), lb = std::strlen(b);
    char* s = static_cast<char*>(std::malloc(la + lb + 1));
    if (!s)
        return nullptr;
    std::memcpy(s, a, la);
    // One byte more than the length of b is copied, which brings its ending zero along.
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

// ---- the data lists ----

char* data_strdup(std::string_view s)
{
    // A string_view need not end in a zero, so the copy goes by length and the zero is written by
    // hand.
    char* p = static_cast<char*>(heap_alloc(main_heap, uint32_t(s.size() + 1)));
    if (p) {
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = 0;
    }
    return p;
}

// The entries of a data-tree folder that match pattern, in folder order; none
// when the folder is missing or its name would leave the data tree.
static void data_list_folder_entries(const std::string& folder, const char* pattern, std::vector<FileEntry>& out)
{
    // Clearing first means that a refused folder name leaves an empty list and not the entries of
    // an earlier call.
    out.clear();
    std::string path;
    if (files_data_path(folder, path))
        files_list(path.c_str(), pattern, out);
}

// Only folders that pass the marker test take a slot, so the names are packed from index 0. Slots
// from the returned count onward are left as they were, and the caller owns the strings.
uint16_t data_scan_folders(const char* folder, const char* marker, char** names, uint16_t max)
{
    uint16_t count = 0;
    std::vector<FileEntry> entries;
    data_list_folder_entries(folder, "*", entries);
    for (const FileEntry& entry : entries) {
        if (count == max)
            break;
        if (!entry.is_folder)
            continue;
        std::string name = std::string(folder) + "/" + entry.name;
        std::string path;
        if (!files_data_path(name + "/" + marker, path) || !files_exists(path.c_str()))
            continue;
        char* copy = data_strdup(name);
        // A full heap ends the scan early but keeps the names gathered so far; the count covers
        // exactly those.
        if (!copy)
            break;
        names[count++] = copy;
    }
    return count;
}

void data_scan_graphics_sets()
{
    data_graphics_set_count = data_scan_folders("graphics", "_banner.png", data_graphics_set_names, GRAPHICS_SET_MAX);
}

void data_select_graphics_set(int32_t n)
{
    // With 3 sets, 2 is kept, while 3 and -1 both become 0. The comparison is made on the signed
    // 32-bit value, before it is narrowed.
    data_graphics_set_index = n >= 0 && n < data_graphics_set_count ? uint16_t(n) : 0;
    if (data_list_folder) {
        std::string folder = data_list_folder;  // the reload frees it
        data_load_list(folder.c_str());
    }
}

// count names printf-built from a pattern with the pack folder and 0, 1, 2...
// plus first; null when count is 0 or the heap is full.
static char** data_numbered_names(const char* pack_folder, const char* pattern, uint32_t first, uint16_t count)
{
    if (count == 0)
        return nullptr;
    char** names = static_cast<char**>(heap_alloc(main_heap, uint32_t(count) * sizeof(char*)));
    if (!names)
        return nullptr;
    for (uint16_t i = 0; i < count; i++) {
        // The first call only measures, the second writes. The pattern must take a string and then
        // an unsigned number, in that order: pack "ex/a", first 1000 and i = 2 give
        // "ex/a/anime/1002.mdd".
        int length = std::snprintf(nullptr, 0, pattern, pack_folder, first + i);
        std::string name(size_t(length), '\0');
        std::snprintf(name.data(), name.size() + 1, pattern, pack_folder, first + i);
        names[i] = data_strdup(name);
        if (!names[i]) {
            // Only the first i slots have been filled; the ones after them are uninitialised and
            // must not be freed.
            data_free_strings(names, i);
            return nullptr;
        }
    }
    return names;
}

static uint16_t data_count_entries(const std::vector<FileEntry>& entries)
{
    // A plain cast would turn 65536 entries into 0, so the count is held at 65535.
    return entries.size() > 0xFFFF ? 0xFFFF : uint16_t(entries.size());
}

void data_free_map_list()
{
    data_free_strings(data_map_names, data_map_count);
    data_map_names = nullptr;
    data_map_count = 0;
}

bool data_list_maps(const char* pack_folder)
{
    // The old names go first, so a failure leaves no map list at all rather than that of another
    // pack.
    data_free_map_list();
    std::vector<FileEntry> entries;
    data_list_folder_entries(std::string(pack_folder) + "/mapdata", "map*.msd", entries);
    // The search itself counts one, so a pack without map files still names map00.
    uint16_t count = entries.empty() ? 1 : data_count_entries(entries);
    // The names are made from the count, not from the entries found, so the files of a pack have
    // to be numbered from 00 without gaps: three files are named map00, map01 and map02 whatever
    // they are called on disk.
    data_map_names = data_numbered_names(pack_folder, "%s/mapdata/map%02u.msd", 0, count);
    if (!data_map_names)
        return false;
    data_map_count = count;
    return true;
}

char** data_list_anime_files(const char* pack_folder, uint16_t* out_count)
{
    std::vector<FileEntry> entries;
    data_list_folder_entries(std::string(pack_folder) + "/anime", "*.mdd", entries);
    uint16_t count = data_count_entries(entries);
    // As with the maps, only the number of files matters. A null result with a count of 0 stands
    // for both an empty folder and a full heap.
    char** names = data_numbered_names(pack_folder, "%s/anime/%u.mdd", 1000, count);
    *out_count = names ? count : 0;
    return names;
}

void data_free_strings(char** names, uint16_t count)
{
    // The null test lets an array that was never allocated skip the loop, whatever count comes
    // with it.
    for (uint16_t i = 0; names && i < count; i++)
        heap_free(names[i]);
    heap_free(names);
}

void data_free_anime_names(char** names, uint16_t count)
{
    data_free_strings(names, count);
}

void data_list_path(const char* pack_folder, char** out, const char* name)
{
    std::string path;
    // With the set "graphics/x" current, "a.png" and "#a.png" both give "graphics/x/a.png";
    // "$a.png" in pack "ex/p" gives "ex/p/graphics/a.png" and ignores the set.
    if (name[0] == '$') {
        path = std::string(pack_folder) + "/graphics/" + (name + 1);
    } else {
        if (name[0] == '#')
            name++;
        // An index beyond the present count falls back to set 0; with no sets at all n is 0 as
        // well and fails the test below.
        uint16_t n = data_graphics_set_index < data_graphics_set_count ? data_graphics_set_index : 0;
        // Without any graphics set the pictures lie in the data folder itself.
        if (n < data_graphics_set_count && data_graphics_set_names[n])
            path = std::string(data_graphics_set_names[n]) + "/";
        path += name;
    }
    *out = data_strdup(path);
}

// Walks the rows of a zero-ended "list.dat" text, calling row(index, first,
// second) for each, up to max rows; returns the row count. A row is a line with
// exactly one comma before its end or its ";" comment; spaces are dropped, and a
// carriage return ends a line as a line feed does.
template <typename Row>
static uint32_t data_list_walk(const char* text, uint32_t max, Row row)
{
    // The state says which field of the line is being gathered. For "a.png, b.png ; note" the
    // comma moves "a.png" into first, the semicolon reports the row, and COMMENT discards the rest
    // up to the line end.
    enum { BEFORE_COMMA, AFTER_COMMA, COMMENT, TOO_MANY_COMMAS };
    uint32_t rows = 0;
    int state = BEFORE_COMMA;
    std::string first, current;
    for (const char* p = text; rows < max; p++) {
        char c = *p;
        if (c == ' ')
            continue;
        if (c == ',') {
            if (state == BEFORE_COMMA) {
                first.swap(current);
                current.clear();
                state = AFTER_COMMA;
            } else if (state == AFTER_COMMA) {
                state = TOO_MANY_COMMAS;  // not a row in either pass
            }
            continue;
        }
        bool line_end = c == 0 || c == '\n' || c == '\r';
        // A row is reported by whichever comes first, the semicolon or the line end. Both leave
        // AFTER_COMMA, so it cannot be reported twice; the line feed after a carriage return
        // merely ends an empty line.
        if (line_end || c == ';') {
            if (state == AFTER_COMMA)
                row(rows++, first, current);
            state = line_end ? BEFORE_COMMA : COMMENT;
            current.clear();
            // The ending zero is tested after the row has been reported, so a last line without a
            // line break still counts.
            if (c == 0)
                break;
            continue;
        }
        if (state == BEFORE_COMMA || state == AFTER_COMMA)
            current += c;
    }
    return rows;
}

// Works in two passes over the same text: the first counts the rows to size the arrays, the second
// fills them. The folder argument must not be data_list_folder itself, since the old list is freed
// before the argument is used.
bool data_parse_list(const char* pack_folder, const char* text, const char* name)
{
    data_free_list();
    uint32_t rows = data_list_walk(text, UINT32_MAX, [](uint32_t, const std::string&, const std::string&) {});
    // The capped count is also the limit of the second walk, which keeps it from writing past the
    // arrays.
    uint16_t count = rows > 0xFFFF ? 0xFFFF : uint16_t(rows);
    if (count == 0)
        return false;
    data_list_first = static_cast<char**>(heap_alloc(main_heap, uint32_t(count) * sizeof(char*)));
    data_list_second = static_cast<char**>(heap_alloc(main_heap, uint32_t(count) * sizeof(char*)));
    data_list_folder = data_strdup(pack_folder);
    // All three blocks are needed together. The count is still 0 from data_free_list, so giving up
    // here leaves a consistent empty list.
    if (!data_list_first || !data_list_second || !data_list_folder) {
        heap_free(data_list_first);
        heap_free(data_list_second);
        heap_free(data_list_folder);
        data_list_first = data_list_second = nullptr;
        data_list_folder = nullptr;
        return false;
    }
    std::memset(data_list_first, 0, uint32_t(count) * sizeof(char*));
    std::memset(data_list_second, 0, uint32_t(count) * sizeof(char*));
    data_list_count = count;
    uint32_t refused = 0;
    // A refused path is cut to an empty string in place, so its slot still owns a block for
    // data_free_list to release. A null from a full heap stays null and is not counted as refused.
    auto take = [&](const std::string& entry, char** out) {
        data_list_path(pack_folder, out, entry.c_str());
        std::string rel;
        if (*out && !files_confine(*out, rel)) {
            // Pictures are loaded by these paths: one that leaves the data tree is no picture.
            (*out)[0] = 0;
            refused++;
        }
    };
    data_list_walk(text, count, [&](uint32_t r, const std::string& first, const std::string& second) {
        take(first, &data_list_first[r]);
        take(second, &data_list_second[r]);
    });
    if (refused)
        std::fprintf(stderr, "%s: %u picture paths would leave the data folder, left empty\n", name, refused);
    return true;
}

bool data_load_list(const char* pack_folder)
{
    data_free_list();
    std::string name = std::string(pack_folder) + "/data/list.dat";
    void* text = nullptr;
    if (!file_read_data_text(&text, name.c_str()))
        return false;
    bool ok = data_parse_list(pack_folder, static_cast<const char*>(text), name.c_str());
    // The rows hold their own copies of the strings, so the text can go whether or not parsing
    // succeeded.
    heap_free(text);
    return ok;
}

void data_free_list()
{
    data_free_strings(data_list_first, data_list_count);
    data_free_strings(data_list_second, data_list_count);
    heap_free(data_list_folder);
    data_list_first = data_list_second = nullptr;
    data_list_folder = nullptr;
    // The count is cleared last because both arrays above need it to free their strings.
    data_list_count = 0;
}
