// The blob ambusher (object type 68): hidden on a surface of the terrain, it
// shoots out an arm at a player within reach of its open side, holds it, pulls
// it back, jumps to one of four screen points and creeps from there in 20-pixel
// steps toward the player until it meets terrain, where it settles on a new side.
// Only the arm (cells 5..8) is struck and hurts. Cells 0..4 of set 45
// ("blob.mdd"); the arm is drawn from fixed texel rectangles of the area sheet.
// Game thread only.
//
// Placement parameters: p0 side (0 arm up, 1 right, 2 down, 3 left, 4 starts
// searching; any other value is side 3); p1 drop kind; p2 strength level n (a
// step every 7 - n frames); p3 hold time; p4 life; p5 contact damage; p6 the
// drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BLOB_SET = 45,
    BLOB_WORK_SIDE = 1,     // 0..3, 4 while it starts with a search
    BLOB_WORK_ROTATION = 2, // degrees: 90 for sides 0 and 2
    BLOB_WORK_DELAY = 3,    // 6 - n; 255 marks the defeat until the slot is released
    BLOB_FLOAT_PIVOT = 0,   // pivot of the arm quad (0, 1) from the screen position
    BLOB_FLOAT_CORNER = 2,  // its top-left corner before rotation (2, 3)
    BLOB_SEARCH_SIDE = 4,
    BLOB_FIRST_ARM_CELL = 5,
    BLOB_FULL_ARM_CELL = 8,
    BLOB_HIDDEN_FRAMES = 900,  // hidden this long, it moves on
    BLOB_SOUND_OUT = 42,
};

enum : int32_t {
    BLOB_HIDDEN = 0,
    BLOB_STRETCHING = 1,
    BLOB_HOLDING = 2,
    BLOB_RETRACTING = 3,
    BLOB_SEARCHING = 4,
    BLOB_SETTLING = 5,
    BLOB_DYING = 6,
};

// The four screen points a blob jumps to, by a draw of 12.
struct BlobPoint {
    float x, y;
};
extern const BlobPoint blob_points[12];

// The arm rectangle of a side and cell, from the screen position (cells 5..8).
struct BlobRect {
    float x, y, width, height;
};
BlobRect blob_arm_rect(int32_t side, uint16_t cell);

void blob_create(Task* t);
bool blob_update(Task* t);
void blob_post_update(Task* t);
bool blob_hit(Task* t);
void blob_draw(Task* t);
