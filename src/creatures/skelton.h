// The skeleton family (object type 3): a walking skeleton in three variants by
// p4 — the skelton, the skalton (throws a spinning bone) and the skilton (fires
// a fan of three flames). It walks, turns at obstacles, stands, then walks on or
// collapses into a pile of bones and rises again. A blow knocks an upright
// skeleton down without hurting it; only blows on the pile, or any blow in a time
// stop, take life; with item 61 held any blow defeats it. Its waits come from a
// stored seed through the stateless hash, so each wait decides the next. Its
// pictures are a jointed model of the variant's set: sequences 0/1 walk, 2/3
// turn, 4/5 collapse (key 3 the pile), 6/7 attack, left then right.
// Game thread only.
//
// Placement parameters: p0 1 faces right, 0 left, any other left without a pile
// start; p1 drop kind; p2 strength level s (stored back as s + 1: step (s + 1) x
// 0.5, model speed 1 - 0.125s, turn steps of 7 - s updates); p3 1 starts as a
// pile; p4 variant (0 skelton, 1 skalton, other skilton); p5 life; p6 contact
// damage; p7 a shot's damage; p8 experience value of the drop; p9 a shot's speed
// level.
//
// Shots (made with ints kind (0 bone, 1 flame), angle in degrees, speed level,
// damage): float 0, 1 the velocity, 2 the bone's spin, 3 the draw's y offset;
// work 2 the rotation, 3 hidden (a bone above the view), 4 the model set.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SKELTON_SET = 5,
    SKALTON_SET = 55,
    SKILTON_SET = 56,
    SKELTON_PTR_MODEL = 0,
    SKELTON_WORK_STEP = 2,
    SKELTON_WORK_KEY = 3,
    SKELTON_WORK_TIMER = 4,
    SKELTON_WORK_SEED = 5,
    SKELTON_WORK_TURN_STEP = 6,
    SKELTON_WORK_ATTACK = 7,
    SKELTON_WORK_PERIOD = 8,
    SKELTON_FLOAT_FALL = 0,
    SKELTON_FLOAT_SPEED = 1,
    SKELTON_FLOAT_SHIFT = 2,  // texel shift u, v (2 and 3)
    SKELTON_SEQ_WALK = 0,     // each +1 facing right
    SKELTON_SEQ_TURN = 2,
    SKELTON_SEQ_COLLAPSE = 4,
    SKELTON_SEQ_ATTACK = 6,
    SKELTON_KEY_PILE = 3,
    SKELTON_SHOT_CELL = 14,
    SKELTON_SHOT_BONE = 0,
    SKELTON_SHOT_FLAME = 1,
    SKELTON_SHOT_FLOAT_VX = 0,
    SKELTON_SHOT_FLOAT_VY = 1,
    SKELTON_SHOT_FLOAT_SPIN = 2,
    SKELTON_SHOT_FLOAT_OFFSET = 3,
    SKELTON_SHOT_WORK_ROTATION = 2,
    SKELTON_SHOT_WORK_HIDDEN = 3,
    SKELTON_SHOT_WORK_SET = 4,
};

enum : int32_t {
    SKELTON_WALKING = 0,
    SKELTON_PILE = 1,
    SKELTON_TURNING = 2,
    SKELTON_FALLING = 3,
    SKELTON_COLLAPSING = 4,
    SKELTON_RISING = 5,
    SKELTON_STANDING = 6,
    SKELTON_DYING = 7,
    SKELTON_ATTACKING = 8,
};

void skelton_create(Task* t);
bool skelton_update(Task* t);
bool skalton_update(Task* t);
bool skilton_update(Task* t);
void skelton_post_update(Task* t);
bool skelton_hit(Task* t);
void skelton_draw(Task* t);
void skelton_area_draw(Task* t);
// The key of the collapse that is the pile: key 3, or the last key of a shorter sequence.
uint16_t skelton_pile_key(const Task* t);
// The late fields' pile snaps to the 20-px grid: the offset from the whole part
// of v to the nearest multiple of 20 (a remainder of 9 or less goes down).
float skelton_grid_offset(float v);

void skelton_shot_create(Task* t);
bool skelton_bone_update(Task* t);
bool skelton_bone_hit(Task* t);
bool skelton_flame_update(Task* t);
void skelton_shot_post_update(Task* t);
void skelton_shot_draw(Task* t);
