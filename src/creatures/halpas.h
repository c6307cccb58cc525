// The halpas (object type 125): a flyer that sweeps to and fro across the screen
// on a bobbing path, braking and turning near each side, and now and then lets
// go a spinning shot that turns toward the player and flies straight at the
// point where the player stood. Drawn from animation set 98: cells 0..2 cruising,
// 3 braking, 4 falling defeated, 5 the shot; the body is drawn turned by its
// cell period in degrees. With flag word 4 bit 0x400 set at creation it and its
// shots take the second look (cell 28 of set 278). Game thread only.
//
// Placement parameters: p0 non-zero moves right, mirrored; p1 drop kind; p2
// strength level L (from 0: top speed (L + 1) x 0.82, acceleration 0.085 x top,
// cell period 6 - L, bob step 2L + 2 degrees); p3 life; p4 contact damage; p5 the
// drop's flag; p6 the shot's speed level S (from 0: speed (S + 1) x 1.35, wait
// 160 - 20S); p7 the shot's damage.
//
// Shot creation arguments: ints the body's direction flag, S, damage; floats 0,
// 0, 0 and the texel shift. The shot's position is its centre.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HALPAS_SET = 98,
    HALPAS_SECOND_LOOK_CELL = 28,  // of set 278
    HALPAS_WORK_PERIOD = 2,
    HALPAS_WORK_BOB_ANGLE = 3,  // whole degrees
    HALPAS_WORK_BOB_STEP = 4,
    HALPAS_WORK_TURNED = 5,     // mirrored already in this braking
    HALPAS_WORK_SHOT_TIMER = 6,
    HALPAS_FLOAT_TOP = 0,
    HALPAS_FLOAT_BOB = 1,       // 30 x sin(bob angle), added to y for the draw, boxes and effects
    HALPAS_FLOAT_SPEED = 2,
    HALPAS_FLOAT_ACCEL = 3,     // the fall speed once defeated
    HALPAS_FLOAT_SHIFT = 4,     // texel shift u, v (4 and 5)
    // Shot slots.
    HALPAS_SHOT_WORK_WAIT = 1,
    HALPAS_SHOT_WORK_SPIN = 2,     // degrees, drawn as the rotation
    HALPAS_SHOT_WORK_HEADING = 3,  // whole degrees
    HALPAS_SHOT_FLOAT_SPEED = 2,   // the velocity in 0 and 1
    HALPAS_SHOT_FLOAT_SHIFT = 3,
    HALPAS_SHOT_CELL = 5,
};

enum : int32_t {
    HALPAS_CRUISING = 0,
    HALPAS_BRAKING = 1,
    HALPAS_DYING = 2,
};

enum : int32_t {
    HALPAS_SHOT_WAITING = 0,
    HALPAS_SHOT_TURNING = 1,
    HALPAS_SHOT_FLYING = 2,
};

void halpas_create(Task* t);
bool halpas_update(Task* t);
void halpas_post_update(Task* t);
bool halpas_hit(Task* t);
void halpas_draw(Task* t);

void halpas_shot_create(Task* t);
bool halpas_shot_update(Task* t);
void halpas_shot_draw(Task* t);
// A shot's post-update, also other creatures' shots': with the scroll copy
// refreshed, one 20 x 20 box the shield stops (category 5) centred on the
// position, value int slot 2 (the damage), owner the shot; every frame, whatever
// its life or state.
void halpas_register_shot_hitbox(Task* t);
