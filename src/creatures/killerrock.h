// The killerrock (object type 59): a rock that flies at the player through walls,
// turning slowly, kept inside the view, and explodes into the shared blast: after
// a fuse that starts when the player comes within its trigger distance, a set time
// after it touches the player, or on the update after its hit points run out
// (only then with its drop and its placement's actions). Cells 0..5 of set 37
// ("killerrock.mdd") on system picture 2. Game thread only.
//
// Placement parameters: p0 drop kind; p1 speed level s (top speed 0.48 (s + 1));
// p2 trigger distance; p3 fuse length in frames; p4 frames from the touch to the
// blast; p5 life; p6 contact damage and the drop's flag; p7 the blast's damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    KILLERROCK_SET = 37,
    KILLERROCK_WORK_TOUCHED = 0,  // frames since the touch
    KILLERROCK_WORK_STEER = 1,
    KILLERROCK_WORK_AIM = 2,      // 1 until the first update has aimed
    KILLERROCK_FLOAT_SPEED = 0,
    KILLERROCK_FLOAT_HEADING = 1,  // radians from +x toward +y
    KILLERROCK_FLOAT_TRAVEL = 2,   // horizontal travel since the last cell change
    KILLERROCK_FLOAT_FUSE_STEP = 3,
    KILLERROCK_FLOAT_FUSE = 4,
    KILLERROCK_FLOAT_TRIGGER_SQ = 5,
    KILLERROCK_FLOAT_TOP_SPEED = 6,
};

enum : int32_t {
    KILLERROCK_FLYING = 0,
    KILLERROCK_FUSE = 1,
    KILLERROCK_TOUCHED = 2,
    KILLERROCK_EXPLODING = 3,
};

void killerrock_create(Task* t);
bool killerrock_update(Task* t);
void killerrock_post_update(Task* t);
bool killerrock_hit(Task* t);
void killerrock_draw(Task* t);
