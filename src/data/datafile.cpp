#include "data/datafile.h"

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

// PENDING: list the graphics sets: every folder of "./data/graphics/*" (folder
// order) whose "_banner.png" opens becomes a "graphics/<folder>" name, at most 16.
// Until then there are no sets and pictures come from the data folder itself.
void data_scan_graphics_sets() {}
