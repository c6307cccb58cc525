// The satan (object type 131): a winged creature that walks its floor and, when
// restless, takes to the air. Flying, it follows the player with a lazy,
// smoothed motion; now and then it settles on a free perch near it and walks
// again, or stops in the air, lets a glowing ring spin up about itself and fires
// 18 waves of four shots in a cross that turns a degree a frame. Drawn from
// animation set 102: cells 0..5 walking, 9 turning, 6..8 flying, 10 flying
// against its facing, 11 taking off, 12 and 13 stopping to fire, 14 firing, 16..18
// the ring, 20 the shot. With flag word 4 bit 0x400 set at creation it and its
// shots take the second look (cell 21 of set 278). Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength level
// s (from 0: cell period 9 - s, walking speed (s + 1) x 0.33, flying top speed
// (s + 1) x 0.78); p3 life; p4 contact damage; p5 the drop's flag; p6 the shots'
// speed level (top speed (p6 + 1) x 1.24); p7 their damage; p10 non-zero: it
// starts flying, in front of the room's objects.
//
// Shot creation arguments: ints angle (degrees), speed level, damage; floats 0,
// 0, 0 and the texel shift. The shot's position is its centre.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SATAN_SET = 102,
    SATAN_SECOND_LOOK_CELL = 21,  // of set 278
    SATAN_WORK_PERIOD = 2,
    SATAN_WORK_SPIN = 3,          // the turn's step, then the ring's spin in degrees
    SATAN_WORK_RING_ALPHA = 4,
    SATAN_WORK_RING_CELL = 5,
    SATAN_WORK_RESTLESS = 6,
    SATAN_WORK_WAVES = 7,
    SATAN_WORK_SMOOTHING = 8,     // updates since the velocity last moved toward its goal
    SATAN_FLOAT_WALK = 0,
    SATAN_FLOAT_FLY_TOP = 1,
    SATAN_FLOAT_FLY = 2,
    SATAN_FLOAT_VX = 3,
    SATAN_FLOAT_VY = 4,
    SATAN_FLOAT_TARGET_X = 5,     // room pixels
    SATAN_FLOAT_TARGET_Y = 6,
    SATAN_FLOAT_SHIFT = 7,        // texel shift u, v (7 and 8)
    SATAN_WAVES = 18,
    SATAN_WAVE_SHOTS = 4,
    // Shot slots.
    SATAN_SHOT_FLOAT_SPEED = 2,   // the velocity in 0 and 1
    SATAN_SHOT_FLOAT_SHIFT = 3,
    SATAN_SHOT_FLOAT_HEADING = 5, // radians
    SATAN_SHOT_FLOAT_TOP = 6,
    SATAN_SHOT_CELL = 20,
};

enum : int32_t {
    SATAN_WALKING = 0,
    SATAN_TURNING = 1,
    SATAN_FLYING = 3,
    SATAN_PERCHING = 4,
    SATAN_FIRING = 5,
    SATAN_DYING = 6,
};

void satan_create(Task* t);
bool satan_update(Task* t);
void satan_post_update(Task* t);
bool satan_hit(Task* t);
void satan_draw(Task* t);
// One step of flight toward the target: the facing follows the goal velocity
// (showing cell 10 while it flies against its facing, when asked), the velocity
// closes on the goal when the smoothing counter passes `period`, and the screen
// position is held within 0..600 x 0..440.
void satan_fly_toward(Task* t, bool show_turning, int32_t period);
// A free 40 x 40 spot with floor under it near the creature, rows above first:
// the target, and true; false when there is none.
bool satan_find_perch(Task* t);

void satan_shot_create(Task* t);
bool satan_shot_update(Task* t);
void satan_shot_draw(Task* t);
