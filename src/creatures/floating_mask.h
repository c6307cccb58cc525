// The floating mask (object type 41): fades in, then floats on a looping path
// keeping 200 to 400 px across from the player and drifting to the player's
// height; it turns to look at the player and, having looked long enough at a
// player in front of it, spits a shot straight ahead and recoils. Drawn
// additively from set 23 ("mask.mdd"): cell 1 the face, 2 the face looking,
// 3..5 the mouth, 6 the shot. Game thread only.
//
// Placement parameters: p0 speed level (top speed and recoil (p0 + 1) x 1.12);
// p1 drop kind; p2 life; p3 contact damage; p4 frames between spits; p5 the
// shots' speed level ((p5 + 1) x 0.85); p6 their damage; p7 the drop's flag.
//
// Shot creation arguments: ints direction (1 right), speed level, damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MASK_SET = 23,
    MASK_CELL_FACE = 1,
    MASK_CELL_LOOKING = 2,
    MASK_CELL_SHOT = 6,
    MASK_WORK_SPIT_TIMER = 0,
    MASK_WORK_SPIT_RIGHT = 1,
    MASK_WORK_SPIT_STAGE = 2,  // 0 idle, 3..5 the mouth, 6 on the recoil
    MASK_WORK_FACE_TIMER = 3,
    MASK_FLOAT_TOP_SPEED = 0,
    MASK_FLOAT_ANCHOR_X = 1,
    MASK_FLOAT_ANCHOR_Y = 2,
    MASK_FLOAT_PHASE_A = 3,  // degrees
    MASK_FLOAT_PHASE_B = 4,
    MASK_FLOAT_VELOCITY = 5,
};

enum : int32_t {
    MASK_FADING_IN = 0,
    MASK_HOVERING = 1,
    MASK_SPITTING = 2,
    MASK_DEFEATED = 10,
};

void mask_create(Task* t);
void mask_hover_move(Task* t);
bool mask_update(Task* t);
void mask_post_update(Task* t);
bool mask_hit(Task* t);
void mask_draw(Task* t);

void mask_shot_create(Task* t);
bool mask_shot_update(Task* t);
void mask_shot_post_update(Task* t);
void mask_shot_draw(Task* t);
