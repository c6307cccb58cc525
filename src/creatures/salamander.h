// The salamander (object type 116): a glowing ground creature that walks to and
// fro and now and then rears, calls twice and breathes out three glowing
// children; it fades away and hides while they drift about the screen, then
// reappears on a free spot of a floor, calls them back and fades in once the
// survivors have returned. Losing every child while it hides or waits ends it as
// a defeat (its placement's actions run; no defeat effect of its own). Drawn from
// animation set 75 with an additive glow of cell + 14 behind the body: cells 0..5
// walking, 6 and 7 turning, 8 and 9 rearing, 10 defeated, 11..13 the children.
// Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind, also the
// children's speed level; p2 strength level s (from 0: cell period 12 - s, speed
// (s + 1) x 0.28); p3 life; p4 contact damage; p5 the drop's flag; p6 handed to
// the children; p7 a child's life; p8 its contact damage; p9 its drop's flag.
//
// Child creation arguments: ints angle (degrees), speed level, p6, life, contact
// damage, drop flag; pointer the parent.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SALAMANDER_SET = 75,
    SALAMANDER_WORK_PERIOD = 2,
    SALAMANDER_WORK_PHASE = 3,     // boredom, call step, hidden time, or 1 once fading in
    SALAMANDER_WORK_ALIVE = 4,     // children still counted
    SALAMANDER_WORK_RETURNED = 5,
    SALAMANDER_FLOAT_SPEED = 0,
    SALAMANDER_FLOAT_BODY_Y = 1,   // the body's screen offset y
    SALAMANDER_CHILDREN = 3,
    // Child slots.
    SALAMANDER_CHILD_WORK_HEADING = 1,  // degrees, 0..360
    SALAMANDER_CHILD_WORK_TARGET = 2,
    SALAMANDER_CHILD_WORK_TURN = 3,     // updates since the target last changed
    SALAMANDER_CHILD_WORK_SERIAL = 4,   // the parent's, in pointer slot 0
    SALAMANDER_CHILD_FLOAT_SPEED = 0,
    SALAMANDER_CHILD_FLOAT_TOP = 1,
};

enum : int32_t {
    SALAMANDER_WALKING = 0,
    SALAMANDER_TURNING = 1,
    SALAMANDER_REARING = 2,
    SALAMANDER_FADING_OUT = 3,
    SALAMANDER_HIDDEN = 4,
    SALAMANDER_REAPPEARING = 5,
    SALAMANDER_DYING = 6,
};

enum : int32_t {
    SALAMANDER_CHILD_FADING_IN = 0,
    SALAMANDER_CHILD_DRIFTING = 1,
    SALAMANDER_CHILD_RETURNING = 2,
    SALAMANDER_CHILD_FADING_OUT = 3,
    SALAMANDER_CHILD_DYING = 4,  // or lost its parent
};

// The children's headings, in the order they are breathed out.
extern const int32_t salamander_child_angles[SALAMANDER_CHILDREN];

void salamander_create(Task* t);
bool salamander_update(Task* t);
void salamander_post_update(Task* t);
bool salamander_hit(Task* t);
void salamander_draw(Task* t);
// A random free 60 x 20 spot on a floor of the screen: moves the creature there
// with a random facing; false when the column drawn has none from the row drawn down.
bool salamander_relocate(Task* t);

void salamander_child_create(Task* t);
bool salamander_child_update(Task* t);
void salamander_child_post_update(Task* t);
bool salamander_child_hit(Task* t);
void salamander_child_draw(Task* t);
void salamander_child_destroy(Task* t);
