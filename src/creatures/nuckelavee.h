// The nuckelavee (object type 58): a large model creature of animation set 36 that
// drops in from above its screen row, then turns between a neutral stance and one
// facing the player's side; when the player stays on that side it aims a beam at
// the player's centre. Only its head (a follower's box) can be hurt. Its muzzle
// puff and its beam, which mirror cells reflect up to three times, live here too.
// Game thread only.
//
// Placement parameters: p0 speed level s (factor f = (14 - 3 s) / 8), p1 first
// drop's kind, p2 its count, p3 life, p4 contact damage, p5 the second drop's
// value, p7 beam speed level b (speed (b + 1) x 1.78), p8 beam damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    NUCKELAVEE_SET = 36,
    NUCKELAVEE_PTR_MODEL = 0,
    NUCKELAVEE_PTR_HEAD = 2,  // the follower that owns the head box
    NUCKELAVEE_PART_HEAD = 9,
    NUCKELAVEE_CELL_PUFF = 15,
    NUCKELAVEE_CELL_GLOW = 16,
};

// Work and float slots.
enum : int {
    NUCKELAVEE_WORK_COUNTER = 0,
    NUCKELAVEE_WORK_QUEUED = 1,
    NUCKELAVEE_WORK_STANCE = 2,
    NUCKELAVEE_WORK_TURN = 3,
    NUCKELAVEE_WORK_FACING = 4,
    NUCKELAVEE_WORK_GLOW_HOLD = 5,
    NUCKELAVEE_WORK_AIM = 6,
    NUCKELAVEE_WORK_GLOW = 7,
    NUCKELAVEE_WORK_SLOTS = 8,
    NUCKELAVEE_FLOAT_FALL = 0,
    NUCKELAVEE_FLOAT_PACE = 1,
};

enum : int32_t {
    NUCKELAVEE_NEUTRAL = 0,
    NUCKELAVEE_FACING = 1,
    NUCKELAVEE_FALLING = 4,
    NUCKELAVEE_ARRIVING = 5,
    NUCKELAVEE_TURNING = 6,
    NUCKELAVEE_ATTACKING = 7,
    NUCKELAVEE_COLLAPSING = 8,
    NUCKELAVEE_DISSOLVING = 9,
};

// The beam's slots: segment i's front point and length in floats 2 + 3 i .. 4 + 3 i,
// its reverse heading (degrees) in work[1 + i].
enum : int {
    NUCKELAVEE_BEAM_SEGMENTS = 4,
    NUCKELAVEE_BEAM_FLOAT_SPEED = 0,
    NUCKELAVEE_BEAM_FLOAT_HEADING = 1,
    NUCKELAVEE_BEAM_FLOAT_SEGMENT = 2,
    NUCKELAVEE_BEAM_FLOAT_EMITTED = 14,
    NUCKELAVEE_BEAM_FLOAT_VISIBLE = 15,
    NUCKELAVEE_BEAM_WORK_COUNT = 0,
    NUCKELAVEE_BEAM_WORK_REVERSE = 1,
    NUCKELAVEE_BEAM_WORK_MIRRORS = 5,
    NUCKELAVEE_BEAM_WORK_SERIAL = 6,
    NUCKELAVEE_BEAM_EMITTING = 0,
    NUCKELAVEE_BEAM_DETACHED = 1,
    // The beam's mode, kept in its anim_seq.
    NUCKELAVEE_BEAM_MOVING = 0,
    NUCKELAVEE_BEAM_AT_MIRROR = 1,
    NUCKELAVEE_BEAM_AT_EDGE = 2,
};

void nuckelavee_create(Task* t);
bool nuckelavee_update(Task* t);
void nuckelavee_post_update(Task* t);
void nuckelavee_draw(Task* t);
bool nuckelavee_hit(Task* t);

void nuckelavee_puff_create(Task* t);
bool nuckelavee_puff_update(Task* t);
void nuckelavee_puff_draw(Task* t);

void nuckelavee_beam_create(Task* t);
bool nuckelavee_beam_update(Task* t);
void nuckelavee_beam_post_update(Task* t);
void nuckelavee_beam_draw(Task* t);
// The bounce off a mirror cell at the head, for the heading (cos h, sin h).
void nuckelavee_beam_reflect(Task* b, float cos_h, float sin_h, bool flip_vertical);
