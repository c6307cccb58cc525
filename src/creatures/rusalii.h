// The rusalii ring (object type 120): an invisible controller and seven glowing
// members circling its point on an ellipse whose tilt turns, even members one
// way and odd ones the other. The ring is one foe: as soon as a member is gone
// the controller, finding the ring's flag still 0, runs its placement's actions
// once; on the flag at 1 the members fade away turning green amid flying glows,
// at 2 they burst in an aura turning red. A member cannot hurt by contact; now
// and then it fires a harmless shot at the player. Drawn additively from set 95
// ("rusalii.mdd"): cells 0..14 a member, 15 a member struck down, 16..18 the shot.
// Held by transitions only (pause mask 2). Game thread only.
//
// Placement parameters: p0, p1 the ellipse's radii across and down; p2 drop kind
// of a struck-down member; p3 the orbit speed (p3 + 1 degrees a frame); p4 each
// member's life; p5 handed on, unread; p6 the drop's flag; p7 the ring's flag.
//
// Member creation arguments: ints 0 its index, 1..5 p2..p6, 6 p0, 7 p1, 8 p7;
// pointer 0 the controller. Shot: int 0 (unread).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    RUSALII_SET = 95,
    RUSALII_MEMBERS = 7,
    // The member's locals.
    RUSALII_WORK_CELL_TIMER = 0,
    RUSALII_WORK_THETA = 1,  // degrees round the ellipse
    RUSALII_WORK_PHI = 2,    // the ellipse's tilt, degrees
    RUSALII_WORK_ORBIT_STEP = 3,
    RUSALII_WORK_RING_SERIAL = 4,
    RUSALII_WORK_TILT_STEP = 5,
    RUSALII_WORK_SHOT_TIMER = 6,
    RUSALII_WORK_GHOST_ALPHA = 7,
    RUSALII_WORK_GLOW_COUNT = 8,
    RUSALII_FLOAT_CENTRE_X = 0,
    RUSALII_FLOAT_CENTRE_Y = 1,
    RUSALII_FLOAT_GHOST_SCALE = 2,
    RUSALII_CELL_DEFEATED = 15,
    // The shot's locals.
    RUSALII_FLOAT_SHOT_VX = 0,
    RUSALII_FLOAT_SHOT_VY = 1,
    RUSALII_WORK_SHOT_PHASE = 1,
};

enum : int32_t {
    RUSALII_WATCHING = 0,  // the controller; a member circling
    RUSALII_DONE = 1,      // the controller's watch is over
    RUSALII_DEFEATED = 1,  // a member struck down
    RUSALII_VANISHING = 100,
    RUSALII_BURSTING = 101,
};

void rusalii_create(Task* t);
bool rusalii_update(Task* t);

void rusalii_member_create(Task* t);
bool rusalii_member_update(Task* t);
bool rusalii_member_hit(Task* t);
void rusalii_member_post_update(Task* t);
void rusalii_member_draw(Task* t);
void rusalii_member_destroy(Task* t);

void rusalii_shot_create(Task* t);
bool rusalii_shot_update(Task* t);
void rusalii_shot_post_update(Task* t);
void rusalii_shot_draw(Task* t);
