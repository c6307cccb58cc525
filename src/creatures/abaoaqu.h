// The abaoaqu (object type 109): a nearly invisible floater. It wakes when the
// player comes near on the side it faces, lurks beside and below the player,
// charges while the player faces the same way, pauses when the player turns or
// when it arrives, and glides back spinning. Only a player holding item 46 sees
// it fully. Its body and wings are cut from the tile sheet; its pause, spin and
// dead poses are cells 19..21 of animation set 90. Game thread only.
//
// Placement parameters: p0 facing (non-zero right: lurks to the player's left),
// p1 drop kind, p2 strength level L (lurk 0.8 (L + 1), charge 1.34 (L + 1), body
// cells every 9 - L updates, wing cells every 7 - L), p3 life, p4 contact damage,
// p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ABAOAQU_SET = 90,
    ABAOAQU_WORK_PERIOD = 2,
    ABAOAQU_WORK_WING_PERIOD = 3,
    ABAOAQU_WORK_WING = 4,
    ABAOAQU_WORK_FLASH = 5,  // flash step 0..3, -1: none
    ABAOAQU_WORK_WING_TIMER = 6,
    ABAOAQU_WORK_FLASH_TIMER = 7,
    ABAOAQU_WORK_SPIN = 8,  // degrees
    ABAOAQU_FLOAT_LURK_CAP = 0,
    ABAOAQU_FLOAT_CHARGE_CAP = 1,
    ABAOAQU_FLOAT_LURK_DISTANCE = 2,
    ABAOAQU_FLOAT_SPEED = 3,
    ABAOAQU_FLOAT_FLASH_X = 4,
    ABAOAQU_FLOAT_FLASH_Y = 5,
    ABAOAQU_FLOAT_HEADING = 13,
    ABAOAQU_FLOAT_BRAKE = 14,
    ABAOAQU_ITEM_SIGHT = 46,  // held, the player sees it fully
    ABAOAQU_SOUND_WAKE = 73,
};

// States.
enum : int32_t {
    ABAOAQU_WAITING = 0,
    ABAOAQU_LURKING = 1,
    ABAOAQU_CHARGING = 2,
    ABAOAQU_PAUSING = 3,
    ABAOAQU_RECOILING = 4,
    ABAOAQU_DYING = 5,
};

void abaoaqu_create(Task* t);
bool abaoaqu_update(Task* t);
void abaoaqu_post_update(Task* t);
bool abaoaqu_hit(Task* t);
void abaoaqu_draw(Task* t);
