// The hakutaku (object type 102): a walker that takes blows only from certain
// sides until one gets through, and that, with the player above it, rears up and
// fires a fan of five shots upward toward the player. Drawn from animation set
// 70: cells 0..4 walking, 5 turning, 6 rearing, 7 and 8 charging, 9 firing, 10
// defeated, 11 the shot. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength
// level L (walk (L + 1) x 0.5, delay D = 7 - L), p3 life, p4 contact damage, p5
// the drop's flag, p6 walk frames before the first attack draw, p7 shot speed
// level S, p8 shot damage.
//
// Shot creation arguments: ints speed level S, angle (degrees from +x toward +y),
// damage. Its position is its centre.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HAKUTAKU_SET = 70,
    HAKUTAKU_WORK_DELAY = 2,     // D
    HAKUTAKU_WORK_WALKED = 3,    // the walk timer
    HAKUTAKU_WORK_STEP = 4,      // attack step 0..13, also the turn's
    HAKUTAKU_WORK_ANGLE = 5,     // the attack angle, degrees
    HAKUTAKU_WORK_GUARD = 6,     // updates left in which every blow counts
    HAKUTAKU_FLOAT_SPEED = 0,
    HAKUTAKU_FLOAT_DX = 1,       // the last update's displacement
    HAKUTAKU_FLOAT_DY = 2,
    HAKUTAKU_GUARD_OPEN = 60,
    HAKUTAKU_SOUND_FAN = 149,
    HAKUTAKU_DEAD_CELL = 10,
    HAKUTAKU_SHOT_CELL = 11,
};

enum : int32_t {
    HAKUTAKU_WALKING = 0,
    HAKUTAKU_TURNING = 1,
    HAKUTAKU_ATTACKING = 2,
    HAKUTAKU_DYING = 6,
};

void hakutaku_create(Task* t);
bool hakutaku_update(Task* t);
bool hakutaku_hit(Task* t);
void hakutaku_register_hitboxes(Task* t);
void hakutaku_draw(Task* t);

void hakutaku_shot_create(Task* t);
bool hakutaku_shot_update(Task* t);
void hakutaku_shot_draw(Task* t);
