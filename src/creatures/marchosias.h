// The marchosias (object type 83): a model-animated walker from set 65
// ("marchosias.mdd") that turns at walls, ledges and the view's edges and now and
// then stands to spit a fan of seven shots sweeping from behind over its head to
// the front and down. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 speed level e
// (walk 0.87 (e + 1) px a frame, animation speed 3 / (e + 1), key step
// 4 x 3 / (e + 1) frames); p4 life; p5 contact damage; p6 the drop's flag; p7 the
// shots' speed level; p8 their damage.
//
// Shot creation arguments: ints speed level s, damage, angle (degrees from +x
// toward +y); floats 0, 0 and the texel shift. The shot's position is its centre.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    MARCHOSIAS_SET = 65,
    MARCHOSIAS_SECOND_LOOK_CELL = 25,  // of set 278
    MARCHOSIAS_PTR_MODEL = 0,
    MARCHOSIAS_WORK_STEP = 0,       // frames since the last key step
    MARCHOSIAS_WORK_DIRECTION = 1,  // 1 right, 0 left; 2 once the defeat pose is set
    MARCHOSIAS_WORK_SHOT_TIMER = 2,
    MARCHOSIAS_WORK_KEY_STEP = 3,   // k
    MARCHOSIAS_FLOAT_SPEED = 0,
    MARCHOSIAS_FLOAT_ANIM_SPEED = 1,
    MARCHOSIAS_FLOAT_SHIFT = 2,     // texel shift u, v (2 and 3)
    MARCHOSIAS_FAN_SHOTS = 7,
    // Shot slots.
    MARCHOSIAS_SHOT_INT_ANGLE = 2,
    MARCHOSIAS_SHOT_WORK_STEP = 0,
    MARCHOSIAS_SHOT_WORK_LENGTH = 1,
    MARCHOSIAS_SHOT_FLOAT_SHIFT = 2,
    MARCHOSIAS_SHOT_CELL = 16,      // cells 16, 17, 18
};

enum : int32_t {
    MARCHOSIAS_WALKING = 0,
    MARCHOSIAS_TURNING = 1,
    MARCHOSIAS_FAN = 2,
    MARCHOSIAS_DEFEATED = 3,
};

// The fan's shots, by step: the angle and start point from the position.
struct MarchosiasFanShot {
    int32_t angle;
    float x, y;
};
extern const MarchosiasFanShot marchosias_fan_right[MARCHOSIAS_FAN_SHOTS];
extern const MarchosiasFanShot marchosias_fan_left[MARCHOSIAS_FAN_SHOTS];

void marchosias_create(Task* t);
bool marchosias_update(Task* t);
void marchosias_post_update(Task* t);
bool marchosias_hit(Task* t);
void marchosias_draw(Task* t);

void marchosias_shot_create(Task* t);
bool marchosias_shot_update(Task* t);
void marchosias_shot_draw(Task* t);

// The shot's post-update, also another creature's shots': with the scroll copy
// refreshed, one 10 x 10 box the shield stops (category 5) centred on the
// position, value int slot 1 (the damage), owner the shot. No life or state test.
void marchosias_register_shot_hitbox(Task* t);
