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

// Start-up state of the storage above (the names are forgotten, not freed), for tests.
void datafile_reset();

// PENDING: the data lists are not built yet.
void data_scan_graphics_sets();
