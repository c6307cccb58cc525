// The ba (object type 96): a large winged creature of three model animations,
// "anime/ba_b.mdd" (set 126, the body), "anime/ba_l.mdd" (127, the legs) and
// "anime/ba_w.mdd" (128, the wings). It sleeps on its perch until its target box
// is struck, then drops, rises toward the top of the screen and hovers; after
// each hover cycle it fires a ring of eight shots, rises again or glides to one
// side sinking slowly. Only a small core on its body can be hurt, through a
// follower that takes one blow in 15 frames. A pupil quad follows the player's
// side. Its shot lives in this file too. Game thread only.
//
// Placement parameters: p0 first drop's variant, p1 its kind, p2 strength level
// L, p3 life, p4 contact damage awake, p5 contact damage asleep (and the second
// drop's flag), p6 its shots' speed level, p7 their life, p8 their damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    BA_SET_BODY = 126,
    BA_SET_LEGS = 127,
    BA_SET_WINGS = 128,
    BA_CELL_SHOT = 8,  // of the body set
    BA_LAYER = 5,
    BA_SHOT_LAYER = 7,
    BA_SEQ_HOVER = 0,
    BA_SEQ_ASLEEP = 1,
    BA_SEQ_DROP = 2,
    BA_RING = 8,  // shots of a ring
};

// Pointer slots: the three instances, then the follower that owns the core box.
enum : int {
    BA_PTR_BODY = 0,
    BA_PTR_LEGS = 1,
    BA_PTR_WINGS = 2,
    BA_PTR_CORE = 3,
};

// Work slots.
enum : int {
    BA_WORK_GLIDE = 0,  // gliding: 0 speeding up, 1 slowing down; dying: 255 until sound 8
    BA_WORK_CYCLE = 1,  // hovering: progress through a cycle (0, 1, 2); gliding: 1 right, 0 left
    BA_WORK_SIDE = 2,   // the player's side for the pupil: 0 in front, 1 left, 2 right
    BA_WORK_KEY = 3,    // the body's current key
    BA_WORK_SLOTS = 4,
};

// Float slots.
enum : int {
    BA_FLOAT_TEMPO = 0,  // animation speed, 1.5 - 0.25 L
    BA_FLOAT_VX = 1,
    BA_FLOAT_VY = 2,
    BA_FLOAT_GLIDE_CAP = 3,
    BA_FLOAT_GLIDE_STEP = 4,
    BA_FLOAT_SLOTS = 5,
};

// States.
enum : int32_t {
    BA_ASLEEP = 0,
    BA_DROPPING = 1,
    BA_RISING = 2,
    BA_HOVERING = 3,
    BA_GLIDING = 4,
    BA_DYING = 6,
    BA_FADING = 7,
};

// The shot's slots: ints (angle in degrees, speed level, life, damage).
enum : int {
    BA_SHOT_WORK_RELEASE = 0,  // 255 while dying until its slot is released
    BA_SHOT_FLOAT_VX = 0,
    BA_SHOT_FLOAT_VY = 1,
    BA_SHOT_FLYING = 0,
    BA_SHOT_DYING = 1,
};

void ba_create(Task* t);
// One frame of the three instances together: when the body's move is over it
// takes its next key at the tempo times `factor`, and the legs and wings follow
// it to that key; sound 157 when the wings are then back at key 0.
void ba_step_anims(Task* t, float factor);
bool ba_update(Task* t);
bool ba_hit(Task* t);
void ba_post_update(Task* t);
void ba_draw(Task* t);
void ba_destroy(Task* t);
// The core: part 0 of the body instance, relative to the model's origin (x - 90, y - 60).
struct BaCore {
    float x, y;
};
BaCore ba_core(const Task* t);

void ba_shot_create(Task* t);
bool ba_shot_update(Task* t);
bool ba_shot_hit(Task* t);
void ba_shot_post_update(Task* t);
void ba_shot_draw(Task* t);
