// Data-file access and the data lists: the graphics sets and the extra pack's lists.
// Game thread only.
#pragma once
#include <cstdint>
#include <string_view>

enum : int { GRAPHICS_SET_MAX = 16 };

// Set once at start-up; every whole-file reader returns 0 while it is clear.
extern uint8_t file_layer_ready;

// The graphics sets: "graphics/<folder>" names (main-heap strings), their count and
// the current set (the "Graphics" setting).
extern char* data_graphics_set_names[GRAPHICS_SET_MAX];
extern uint16_t data_graphics_set_count;
extern uint16_t data_graphics_set_index;

// Whole-file readers. Each reads "data/" + name (names from data files are kept
// inside the data tree) into one main-heap block of the file's size and returns
// the number of bytes read; 0, with no block, when the layer is not ready, the
// file is missing, empty or unreadable, or the heap is full.
uint32_t file_read_data(void** out, const char* name);
// file_read_data, then every 16-bit word byte-swapped to host order (an odd last
// byte stays as it was).
uint32_t file_read_data_be16(const char* name, void** out);
// The block is 2 bytes longer than the file and ends in two zero bytes; returns
// the file size + 2, or 0.
uint32_t file_read_data_text(void** out, const char* name);
// New C-heap strings, freed by the caller: "data/" + name, and a + b.
void file_data_path(char** out, const char* name);
void file_concat_path(char** out, const char* a, const char* b);

// A main-heap copy of s; null when the heap is full.
char* data_strdup(std::string_view s);

// Start-up state of this module (the names are forgotten, not freed), for tests.
void datafile_reset();

// The active extra pack's map files: "<pack>/mapdata/map%02d.msd" for 0, 1, 2...
extern char** data_map_names;
extern uint16_t data_map_count;

// The pack's "list.dat": row r names the two pictures of field graphics number r,
// as data-tree paths; the pack folder they were built for (null when none is loaded).
extern char** data_list_first;
extern char** data_list_second;
extern uint16_t data_list_count;
extern char* data_list_folder;

// Lists "graphics/<folder>" for every folder of the data tree's "graphics" (folder
// order) that holds a "_banner.png", at most 16.
void data_scan_graphics_sets();
// The folders of a data-tree folder that hold the file marker, in folder order, as
// "<folder>/<name>" main-heap strings into names (at most max); returns how many.
uint16_t data_scan_folders(const char* folder, const char* marker, char** names, uint16_t max);
// The current set becomes n, or 0 when n is not below the set count; a loaded
// "list.dat" is read again so that its paths follow the new set.
void data_select_graphics_set(int32_t n);
// Frees the previous map list and names one map file per "map*.msd" of the pack's
// "mapdata" (one name when there is none). False only when the heap is full.
bool data_list_maps(const char* pack_folder);
void data_free_map_list();
// Frees the previous list and reads "<pack>/data/list.dat"; false when the file is
// missing or holds no row.
bool data_load_list(const char* pack_folder);
// The rows of a zero-ended "list.dat" text into the list (the previous one freed);
// false when it holds no row or the heap is full. `name` is for the message about
// a path that would leave the data tree.
bool data_parse_list(const char* pack_folder, const char* text, const char* name);
void data_free_list();
// One name per "*.mdd" of the pack's "anime", "<pack>/anime/<n>.mdd" numbered from 1000.
char** data_list_anime_files(const char* pack_folder, uint16_t* out_count);
// Free each name, then the array.
void data_free_strings(char** names, uint16_t count);
void data_free_anime_names(char** names, uint16_t count);
// A "list.dat" name as a data-tree path (a new main-heap string, null when the
// heap is full): "#name" and "name" lie in the current graphics set, "$name" in
// the pack's "graphics" folder.
void data_list_path(const char* pack_folder, char** out, const char* name);
