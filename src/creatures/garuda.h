// The garuda (object type 67): a bird-man that patrols across the screen at one
// height, brakes and turns before the screen's sides, and now and then, with the
// player below and ahead, backs off and dives at the player in a straight line
// trailing four afterimages, pulls out, climbs back to its height and patrols on.
// Drawn from animation set 43 ("garuda.mdd") on the field's creature sheet: cells
// 0..2 flying, 3..4 braking, 5..7 winding up, 8 diving (at 45 degrees), 13 pulling
// out, 14 dying; 8..11 are the afterimages. The cells face left. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength level
// c (cruising speed e = 1.03 (c + 1)); p3 life; p4 contact damage; p5 contact
// damage while diving; p6 the drop's flag.
#pragma once
#include <cstdint>

struct Task;
struct SubSlot;

enum : int {
    GARUDA_SET = 43,
    GARUDA_AFTERIMAGES = 4,
    GARUDA_WORK_TIMER = 0,
    GARUDA_WORK_ROTATION = 2,
    GARUDA_WORK_DELAY = 3,    // 6 - c
    GARUDA_WORK_ATTACK = 4,   // patrol frames toward the next attack draw
    GARUDA_WORK_SHOWING = 5,  // afterimages counted this frame
    GARUDA_FLOAT_VX = 0,      // in patrol and braking a speed along the facing
    GARUDA_FLOAT_VY = 1,
    GARUDA_FLOAT_CRUISE = 2,
    GARUDA_FLOAT_TOP = 3,
    GARUDA_FLOAT_START_X = 4,
    GARUDA_FLOAT_START_Y = 5,
    GARUDA_FLOAT_PLAYER_X = 6,
    GARUDA_FLOAT_LINE_SPEED = 7,
    GARUDA_FLOAT_ANGLE = 8,   // radians, 0..2 pi
    GARUDA_FLOAT_BRAKE = 9,
    GARUDA_FLOAT_BRAKE_DISTANCE = 10,
    GARUDA_FLOAT_HEIGHT = 11,
    GARUDA_FLOAT_SHIFT = 12,  // and 13: the second look's texel shift
    GARUDA_PTR_POOL = 0,
};

enum : int32_t {
    GARUDA_PATROL = 0,
    GARUDA_BRAKING = 1,
    GARUDA_WIND_UP = 2,
    GARUDA_DIVE = 3,
    GARUDA_PULL_OUT = 4,
    GARUDA_CLIMB = 5,
    GARUDA_DYING = 6,
};

enum : uint16_t {
    GARUDA_CELL_BRAKE = 3,
    GARUDA_CELL_BRAKE_SLOW = 4,
    GARUDA_CELL_WIND_UP = 5,
    GARUDA_CELL_DIVE = 8,
    GARUDA_CELL_PULL_OUT = 13,
    GARUDA_CELL_DEAD = 14,
};

// Afterimage states.
enum : int32_t {
    GARUDA_IMAGE_HIDDEN = 0,
    GARUDA_IMAGE_FOLLOWING = 1,
    GARUDA_IMAGE_FADING = 2,
};

void garuda_create(Task* t);
bool garuda_update(Task* t);
void garuda_post_update(Task* t);
bool garuda_hit(Task* t);
void garuda_draw(Task* t);
void garuda_afterimage_init(SubSlot* s);
bool garuda_afterimage_update(SubSlot* s);
