// The kuusarikku (object type 135): a large winged beast of model animation 155.
// It fades in as a white silhouette, walks the floor back and forth, and after a
// random wait charges up behind a growing glow (untouchable while charged: its
// guard box turns weapons aside), takes off and roams the screen between drawn
// targets until it finds a floor with room above to land on. Its wings beat by
// taking the pictures of the wing sequences. Blows reach it through its follower.
// Defeated it finishes a turn, falls into its defeat pose (in the air when it was
// flying), pays out at the green of its fade and dissolves. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 first drop's kind, p2 strength
// level s (e = s + 1: pace 1.75 - 0.25 e, walk 0.32 e, flight limits 2.89 e across
// and 2.54 e up and down), p3 life, p4 contact damage, p5 the second drop's value,
// p7 contact damage while charged.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    KUUSARIKKU_SET = 155,
    KUUSARIKKU_PTR_MODEL = 0,
    KUUSARIKKU_PTR_FOLLOWER = 1,
    KUUSARIKKU_PART_WING_BACK = 11,  // drawn additively behind the body
    KUUSARIKKU_PART_WING_FRONT = 12,
    KUUSARIKKU_LEVEL_MAX = 6,
};

// Work slots.
enum : int {
    KUUSARIKKU_WORK_TARGET_TIMER = 0,
    KUUSARIKKU_WORK_FACING = 1,  // 1 right
    KUUSARIKKU_WORK_GLOW = 2,    // 0..255: charged while above 0
    KUUSARIKKU_WORK_GLOW_COUNT = 3,
    KUUSARIKKU_WORK_GLOW_CELL = 4,
    KUUSARIKKU_WORK_WING_COUNT = 5,
    KUUSARIKKU_WORK_IDLE = 7,  // the idle count; the flight phase; the defeat's first-frame mark
    KUUSARIKKU_WORK_IDLE_WAIT = 8,
    KUUSARIKKU_WORK_WING_KEY = 9,
    KUUSARIKKU_WORK_BLEND = 10,
    KUUSARIKKU_WORK_FLIGHT_SOUND = 11,
    KUUSARIKKU_WORK_SLOTS = 12,
};

// Float slots.
enum : int {
    KUUSARIKKU_FLOAT_PACE = 0,
    KUUSARIKKU_FLOAT_WALK = 1,
    KUUSARIKKU_FLOAT_GLOW_ANGLE = 2,
    KUUSARIKKU_FLOAT_TARGET_X = 4,  // room position of the top-left
    KUUSARIKKU_FLOAT_TARGET_Y = 5,
    KUUSARIKKU_FLOAT_LIMIT_X = 6,
    KUUSARIKKU_FLOAT_LIMIT_Y = 7,
    KUUSARIKKU_FLOAT_VX = 8,
    KUUSARIKKU_FLOAT_VY = 9,
    KUUSARIKKU_FLOAT_SLOTS = 10,
};

// States.
enum : int32_t {
    KUUSARIKKU_APPEARING = 0,
    KUUSARIKKU_WALKING = 1,
    KUUSARIKKU_TURNING = 2,
    KUUSARIKKU_WINDING_UP = 3,
    KUUSARIKKU_FLYING = 4,
    KUUSARIKKU_LANDING = 5,
    KUUSARIKKU_COLLAPSING = 6,
    KUUSARIKKU_DISSOLVING = 7,
};

void kuusarikku_create(Task* t);
bool kuusarikku_update(Task* t);
bool kuusarikku_hit(Task* t);
void kuusarikku_post_update(Task* t);
void kuusarikku_draw(Task* t);
// A new flight target from the screen height's row and a draw of 10, across the
// screen's middle from the centre.
void kuusarikku_pick_target(Task* t);
// The wing count and key, then parts 11 and 12 take the wing sequence's pictures.
void kuusarikku_beat_wings(Task* t);
