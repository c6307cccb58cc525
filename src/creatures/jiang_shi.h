// The jiang-shi and kui hopping creatures (object types 75 and 94): they stand a
// while, crouch and leap: a short hop forward (turning at walls and the view's
// sides), a high jump up through the platform above, or a drop down through the
// floor they stand on. The kui is the same creature with its own numbers and
// cells. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength,
// p3 life, p4 contact damage, p5 the drop's extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t {
    JIANG_SHI_SET = 59,  // "jiang-shi.mdd"
    KUI_SET = 80,        // "kui.mdd"
};

enum : int {
    JIANG_SHI_WORK_DELAY = 2,      // the crouch, landing and turn wait
    JIANG_SHI_WORK_COUNT = 3,      // the idle count (idle), the turn phase (hop)
    JIANG_SHI_WORK_IDLE_WAIT = 4,
    JIANG_SHI_WORK_LEAP = 5,       // the leap chosen for after the crouch
    JIANG_SHI_FLOAT_SPEED = 1,     // vertical speed
};

enum : int32_t {
    JIANG_SHI_IDLE = 0,
    JIANG_SHI_CROUCH = 1,
    JIANG_SHI_HOP = 2,
    JIANG_SHI_JUMP_UP = 3,
    JIANG_SHI_DROP = 4,  // also any fall
    JIANG_SHI_LANDING = 5,
    JIANG_SHI_DEFEATED = 6,
};

void jiang_shi_create(Task* t);
bool jiang_shi_update(Task* t);
bool jiang_shi_hit(Task* t);
void jiang_shi_draw(Task* t);

void kui_create(Task* t);
bool kui_update(Task* t);
bool kui_hit(Task* t);
void kui_draw(Task* t);

// The post-update shared with other creatures: while life is above 0, with the
// scroll copy refreshed, a body box (category 3, value 0) and a contact box
// (category 4, value int slot 4), both 30 x 40 at the position + (5, 0): the
// installer stands as a 40 x 40 box hittable 5 px in from its left.
void jiang_shi_register_hitboxes(Task* t);
