// The two view buffers: a loaded room lives in one of them, and objects subtract
// their view's scroll from their room position to draw.
#pragma once
#include <cstdint>

struct Task;

struct ViewRecord {
    uint16_t screens_across;  // main layer width / 32
    uint16_t screens_down;    // main layer height / 24
    float room_width;         // main layer size in 20-pixel tiles
    float room_height;
    uint32_t fog_markers[2];
    float scroll_x;           // the view's top-left corner in room pixels
    float scroll_y;
};

extern ViewRecord view_records[2];

// Draw depths of the loaded room: the depth that follows the main tile layer
// (-100 after a reset), and one less than the first plane in front of the main
// layer whose size differs from it.
extern int32_t object_depth_base;
extern int32_t foreground_depth;

// draw_x, draw_y = the position minus the scroll of the task's view (none for views 2 and above).
void obj_screen_position(Task* task);

// Start-up state, for tests.
void view_reset();
