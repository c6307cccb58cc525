// Data-file access and the data lists: the graphics sets and the extra pack's lists.
// Game thread only.
#pragma once
#include <cstdint>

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

// Start-up state of the storage above (the names are forgotten, not freed), for tests.
void datafile_reset();

// PENDING: the data lists are not built yet.
void data_scan_graphics_sets();
// The current set becomes n, or 0 when n is not below the set count.
void data_select_graphics_set(int32_t n);
// The active extra pack's lists: its map files, its "list.dat" of field pictures
// and its animation files (names numbered from 1000).
bool data_list_maps(const char* pack_folder);
bool data_load_list(const char* pack_folder);
void data_free_list();
char** data_list_anime_files(const char* pack_folder, uint16_t* out_count);
void data_free_strings(char** names, uint16_t count);
void data_free_anime_names(char** names, uint16_t count);
