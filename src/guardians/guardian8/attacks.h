// The final guardian's attacks that outlive their spawner: the light-column wave
// with its strips, the ground shot and the fast shot, and the floor-strike
// pattern. The attack emitter (object type 198) fires both shots and runs its
// own strips with guardian8_sweep_slot_update. Game thread only.
//
// Light-column wave (spawned on the floor line; ints: side (1 right; kind 2:
// the start delay), kind 0..2, damage; ptr: its owner, kept by serial):
//   work[1] the owner's serial, [2] strips counted this frame, [3] last frame's
//   count, [4] the set drawn, [5] frames still to wait; floats[0] horizontal
//   speed, [1] the strips' vertical speed; anim_seq the cell; ptrs[1] the pool.
//
// A strip (a sub-slot of the pool in the owner's pointer 1, the layout the
// attack emitter's parts share): t its state (0 waiting, 1 shown, 2 done),
// ptrs[0] the owner, ints[0] the mode 0..3, floats[0] the size factor,
// floats[1] the size, floats[2] the left edge from the owner's x, floats[3] the
// y it stops at, floats[4] the height of a mode-3 strip, vars[0] the alpha;
// mode 1: vars[1] travel (float), vars[3] phase, vars[4] counter.
//
// Ground shot: set the spawn position (the start point, room pixels), push
//   int 0  speed level L: (L + 1) x 3.57 px a frame
//   int 1  damage, the value of its boxes
//   int 2  0: cells 5.. of set 277 on the field texture, landing on the floor
//          line (screen y 440); not 0: cells 4.. of set 278 on the area texture
//          of its field buffer, landing on the terrain
//   float 0 heading in degrees (0 along +x, 90 down); mirrored when it lies in
//          90..270 as pushed
// then slot_spawn(list, guardian8_ground_shot_create).
//
// Fast shot: set the spawn position, push
//   int 0  0: cell 18 of set 277 on the field texture; not 0: cell 17 of set
//          278 on the area texture of its field buffer
//   int 1  damage
//   float 0 heading in degrees; it flies 20 px a frame along it
// then slot_spawn(list, guardian8_fast_shot_create).
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

enum : uint16_t {
    GUARDIAN8_SET_ATTACK = 277,  // "b08-attack"
    GUARDIAN8_SET_AREA = 278,    // the attack cells on an area texture
};

enum : int {
    GUARDIAN8_WAVE_WORK_COUNTED = 2,
    GUARDIAN8_WAVE_WORK_LAST_COUNT = 3,
    GUARDIAN8_WAVE_WORK_SET = 4,
    GUARDIAN8_WAVE_WORK_DELAY = 5,
    GUARDIAN8_WAVE_FLOAT_VX = 0,
    GUARDIAN8_WAVE_FLOAT_VY = 1,
    GUARDIAN8_WAVE_PTR_POOL = 1,
    GUARDIAN8_STRIP_INT_MODE = 0,
    GUARDIAN8_STRIP_FLOAT_FACTOR = 0,
    GUARDIAN8_STRIP_FLOAT_SIZE = 1,
    GUARDIAN8_STRIP_FLOAT_LEFT = 2,
    GUARDIAN8_STRIP_FLOAT_END_Y = 3,
    GUARDIAN8_STRIP_FLOAT_HEIGHT = 4,
    GUARDIAN8_STRIP_VAR_ALPHA = 0,
    GUARDIAN8_STRIP_VAR_TRAVEL = 1,
    GUARDIAN8_STRIP_VAR_PHASE = 3,
    GUARDIAN8_STRIP_VAR_COUNTER = 4,
};

// ---- the light-column wave ----
void guardian8_strip_wave_create(Task* task);
bool guardian8_strip_wave_update(Task* task);
void guardian8_strip_wave_draw(Task* task);
void guardian8_strip_init(SubSlot* strip);
// A strip of modes 0 and 2: rises by the owner's float 1; shown (counted into
// the owner's work 2, alpha from 15 up by 15 to 255) from the frame its y drops
// below 0 until it passes its end y. Always true.
bool guardian8_sweep_slot_update(SubSlot* strip);
// A strip of mode 1: rises 20 px, holds 25 frames, then fades. Always true.
bool guardian8_strip_pulse_update(SubSlot* strip);

// ---- the shots ----
void guardian8_ground_shot_create(Task* task);
bool guardian8_ground_shot_update(Task* task);
bool guardian8_ground_shot_hit(Task* task);
void guardian8_ground_shot_post_update(Task* task);
void guardian8_ground_shot_draw(Task* task);
void guardian8_fast_shot_create(Task* task);
bool guardian8_fast_shot_update(Task* task);
bool guardian8_fast_shot_hit(Task* task);
void guardian8_fast_shot_post_update(Task* task);
void guardian8_fast_shot_draw(Task* task);

// ---- the floor-strike pattern ----
// Spawned by the last form (ptr 0, kept by serial) at the floor line; ints:
// unused, the strikes' damage, layout 0..4 (negative: drawn at random).
void guardian8_strike_pattern_create(Task* task);
bool guardian8_strike_pattern_update(Task* task);
// A floor strike (wave of kind 2) on the pattern's list at (x, y), owned by the
// pattern's form, after `delay` frames.
void guardian8_floor_strike_delayed_at(Task* pattern, int32_t delay, float x, float y);
void guardian8_floor_strike_at(Task* pattern, float x, float y);

// ---- the last form's attack stance (the form's slots: last_form.h) ----
// Called first in every frame of the attacks that swing a base sequence
// (states 5 to 10): turns, winds up, swings and returns the body and tail.
void guardian8_last_form_attack_pose(Task* form);
// Sounds 156 (pitch +100) and 98 (pitch -125); the swing: sound 156.
void guardian8_last_form_dash_sound();
void guardian8_last_form_swing_sound();
