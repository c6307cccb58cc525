// The moving panel (object type 12): a rideable platform that travels in a
// straight line within limits or wrapping around its room, bounces at its
// vertical limits, jolts under a hard landing and pushes the player aside.
// Game thread only.
//
// Task slots of the panel:
//   ints[0..17]  its placement's parameters; ints[13] is its direction in
//                degrees and turns by 180 at a limit when ints[14] is 1
//   floats[0], floats[1]  velocity in whole pixels per frame
//   floats[2], floats[3]  its room's width and height in pixels
//   floats[4]  speed in hundredths of a pixel per frame
//   floats[5], floats[6]  its solid box's width and height
//   floats[7]  the y a bounce or jolt returns to
//   floats[8]  the fall distance of the player's last landing on it
//   work[0]  bounce counter              work[1]  the player stood on it last frame
//   work[2]  the player's side at the start of the frame: 1 left of the box, 2 right
//   work[3]  the player overlaps the box's height band
//   ptrs[0]  its view record             aux  x, y, z before this frame's move
#pragma once

struct Task;

// Bounce and jolt states (0 travels).
enum : int {
    PANEL_TOP_BOUNCE = 101,  // 101..104, twice, then the rest
    PANEL_REST = 105,
    PANEL_BOTTOM_BOUNCE = 106,  // 106..109, twice, then the rest
    PANEL_JOLT = 200,           // 200..207
    PANEL_SQUEEZE_JOLT = 205,   // the jolt's tail, when the player would be crushed below
};

void gim_moving_panel_create(Task* task);
bool gim_moving_panel_update(Task* task);
void gim_moving_panel_post_update(Task* task);
void gim_moving_panel_queue_draw(Task* task);
bool gim_moving_panel_after_hit(Task* task);
void gim_moving_panel_draw(Task* task);
void gim_moving_panel_destroy(Task* task);
// The spawn conditions the room's spawn gate handed over, through flag_op.
bool gim_moving_panel_conditions_hold(Task* task);
