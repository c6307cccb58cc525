// The urmahlullu (object type 133): a large model creature of animation set 161
// that keeps to eight perches on the screen. It arrives in a falling beam of light
// as a stretched white silhouette, rests, leaps away from a close player, breathes
// a fan of growing fireballs and leaves in a rising beam; 31 frames later it
// arrives again on a random perch. Its beam and fireballs live in this file too.
// Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 first drop's kind, p2 strength
// level s (pace e = 1.75 - 0.25 (s + 1)), p3 life, p4 contact damage, p5 the
// second drop's value, p6 fireball speed level, p7 fireball damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    URMAHLULLU_SET = 161,
    URMAHLULLU_PTR_MODEL = 0,
    URMAHLULLU_PTR_BEAM = 1,
    URMAHLULLU_PART_MOUTH = 1,
    URMAHLULLU_CELL_SHOT = 17,
    URMAHLULLU_CELL_BEAM = 18,  // 18..21: the beam's four cells
    URMAHLULLU_PERCHES = 8,
    URMAHLULLU_SHOTS = 6,
};

// Work slots (work[0] is the pattern's timer).
enum : int {
    URMAHLULLU_WORK_REST = 2,
    URMAHLULLU_WORK_TWEEN = 3,
    URMAHLULLU_WORK_LEAP = 4,
    URMAHLULLU_WORK_PERCH = 5,
    URMAHLULLU_WORK_GLOW = 6,
    URMAHLULLU_WORK_RING = 7,
    URMAHLULLU_WORK_OVERLAYS = 8,
    URMAHLULLU_WORK_SHOTS = 9,
    URMAHLULLU_WORK_BEAM_SERIAL = 10,
    URMAHLULLU_WORK_SLOTS = 11,
};

// Float slots.
enum : int {
    URMAHLULLU_FLOAT_PACE = 0,
    URMAHLULLU_FLOAT_SCALE_X = 1,
    URMAHLULLU_FLOAT_SCALE_Y = 2,
    URMAHLULLU_FLOAT_RING_ANGLE = 3,
    URMAHLULLU_FLOAT_TARGET_X = 4,  // the target perch, screen pixels
    URMAHLULLU_FLOAT_TARGET_Y = 5,
    URMAHLULLU_FLOAT_APEX_X = 6,
    URMAHLULLU_FLOAT_APEX_Y = 7,
    URMAHLULLU_FLOAT_CURVE = 8,
    URMAHLULLU_FLOAT_STEP_X = 9,
    URMAHLULLU_FLOAT_AIM = 10,  // radians
    URMAHLULLU_FLOAT_FAN = 11,
    URMAHLULLU_FLOAT_SLOTS = 12,
};

// States.
enum : int32_t {
    URMAHLULLU_ARRIVING = 0,
    URMAHLULLU_LEAVING = 1,
    URMAHLULLU_AWAY = 2,
    URMAHLULLU_RESTING = 3,
    URMAHLULLU_LEAPING = 4,
    URMAHLULLU_CHARGING = 5,
    URMAHLULLU_FIRING = 6,
    URMAHLULLU_DYING = 7,
    URMAHLULLU_FADING = 8,
};

// The beam's states: the creature writes 0 (fall in) and 1 (rise out).
enum : int32_t {
    URMAHLULLU_BEAM_FALL = 0,
    URMAHLULLU_BEAM_RISE = 1,
    URMAHLULLU_BEAM_FALLING = 2,
    URMAHLULLU_BEAM_RISING = 3,
    URMAHLULLU_BEAM_DONE = 4,
    URMAHLULLU_BEAM_IDLE = 5,
};

// The beam's slots: the creature in ptrs[0], its serial in work[0].
enum : int {
    URMAHLULLU_BEAM_WORK_TIMER = 1,
    URMAHLULLU_BEAM_FLOAT_OFFSET_X = 0,
    URMAHLULLU_BEAM_FLOAT_OFFSET_Y = 1,
};

// The fireball's slots: ints shot index, speed level, damage; floats[0] the angle.
enum : int {
    URMAHLULLU_SHOT_FLOAT_ANGLE = 0,
    URMAHLULLU_SHOT_FLOAT_SCALE = 1,
    URMAHLULLU_SHOT_FLOAT_HALF = 2,
    URMAHLULLU_SHOT_FLOAT_SPEED = 3,
};

// The perches in screen pixels.
struct UrmahlulluPerch {
    float x, y;
};
extern const UrmahlulluPerch urmahlullu_perches[URMAHLULLU_PERCHES];

void urmahlullu_create(Task* t);
bool urmahlullu_update(Task* t);
bool urmahlullu_hit(Task* t);
void urmahlullu_post_update(Task* t);
void urmahlullu_draw(Task* t);
// The leap away from the player: next perch, facing, arc, state 4.
void urmahlullu_plan_jump(Task* t);
// The perch's screen point as the target.
void urmahlullu_set_perch(Task* t);
// One frame of the arc; true on landing.
bool urmahlullu_jump_step(Task* t);
// The angle of fireball `shot` for aim g and fan f (radians, 0..2 pi).
float urmahlullu_shot_angle(int shot, float g, float f);

void urmahlullu_shot_create(Task* t);
bool urmahlullu_shot_update(Task* t);
void urmahlullu_shot_post_update(Task* t);
void urmahlullu_shot_draw(Task* t);

void urmahlullu_beam_create(Task* t);
bool urmahlullu_beam_update(Task* t);
void urmahlullu_beam_draw(Task* t);
