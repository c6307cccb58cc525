// The devil (object type 130): a glowing walker drawn additively. It paces its
// floor, turning at walls and ledges; now and then it glows up, charges at speed
// inside a turning glow ring (at full glow its body is a guard box that weapons
// clang on), slows back to its walk while the glow dies, and walks on. Defeated
// it drops its item itself and fades while an expanding copy of its last cell
// fades away. Drawn from animation set 101 ("devil.mdd"): cells 0..2 walking, 3..5
// glowing up, 6 charging, 7 the glow ring; the cells face both ways, so the
// orientation stays 0. Game thread only.
//
// Placement parameters: p0 non-zero walks right first; p1 drop kind; p2
// strength level n (walk (n + 1) x 0.23, charge (n + 1) x 1.85, a cell once the
// counter exceeds 9 - n); p3 life; p4 contact damage; p5 the drop's flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    DEVIL_SET = 101,
    DEVIL_SECOND_LOOK_CELL = 22,  // of set 278
    DEVIL_WORK_DELAY = 2,         // the cell delay 9 - n; 255 once defeated, until the payout
    DEVIL_WORK_GLOW = 3,          // 0..255
    DEVIL_WORK_ANGLE = 4,         // the glow ring's angle in degrees
    DEVIL_WORK_WALKED = 5,        // walking: frames walked; charging: the slowing flag
    DEVIL_WORK_COPY_ALPHA = 6,
    DEVIL_FLOAT_WALK = 0,
    DEVIL_FLOAT_CHARGE = 1,
    DEVIL_FLOAT_SPEED = 2,
    DEVIL_FLOAT_SLOWING = 3,
    DEVIL_FLOAT_COPY_SCALE = 4,
    DEVIL_FLOAT_SHIFT = 5,  // texel shift u, v (5 and 6)
};

// States; any state above 2 is defeated.
enum : int32_t {
    DEVIL_WALKING = 0,
    DEVIL_GLOWING_UP = 1,
    DEVIL_CHARGING = 2,
    DEVIL_DEFEATED = 4,
};

void devil_create(Task* t);
bool devil_update(Task* t);
void devil_post_update(Task* t);
bool devil_hit(Task* t);
void devil_draw(Task* t);
