// The sphinx (object type 43): a statue of animation set 29 facing left that
// cannot be hurt. Its first update makes its body solid ground; a player on its
// left within a mouth's height band wakes it, and from then on it shifts its pose
// now and then, raising dust, and each of its two mouths charges a glow and fires
// a long shot to the left whenever the player stands in that mouth's band. Its
// shot lives in this file too. Game thread only.
//
// Placement parameters: p0 a mouth's cool-down after its glow has faded, p1 the
// shot's speed level S, p2 the shot's damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    SPHINX_SET = 29,
    SPHINX_PART_MOUTH1 = 1,
    SPHINX_PART_MOUTH2 = 2,
    SPHINX_CELL_SHOT_SPENT = 5,
    SPHINX_CELL_SHOT = 6,
    SPHINX_PTR_MODEL = 0,
};

// Work slots; the current pose (0, 1 or 2) is kept in anim_seq.
enum : int {
    SPHINX_WORK_POSE_WAIT = 0,
    SPHINX_WORK_POSE_LENGTH = 2,
    SPHINX_WORK_MOUTH = 3,  // the mouth's state, mouths 1 and 2
    SPHINX_WORK_GLOW = 5,   // 0..255, mouths 1 and 2
    SPHINX_WORK_COOL = 7,   // the cool-down count, mouths 1 and 2
    SPHINX_WORK_GLOW_VERTICES = 9,
    SPHINX_WORK_FIRST = 10,
    SPHINX_WORK_SLOTS = 11,
};

enum : int32_t {
    SPHINX_ASLEEP = 0,
    SPHINX_AWAKE = 1,
};

enum : int32_t {
    SPHINX_MOUTH_READY = 0,
    SPHINX_MOUTH_CHARGING = 1,
    SPHINX_MOUTH_FADING = 2,
    SPHINX_MOUTH_COOLING = 3,
};

// The shot's slots: ints speed level, damage.
enum : int32_t {
    SPHINX_SHOT_FLYING = 0,
    SPHINX_SHOT_SPENT = 1,
};
enum : int {
    SPHINX_SHOT_FLOAT_SPEED = 0,
    SPHINX_SHOT_FLOAT_DRAW_X = 1,
    SPHINX_SHOT_FLOAT_DRAW_Y = 2,
};

void sphinx_create(Task* t);
bool sphinx_update(Task* t);
void sphinx_draw(Task* t);
// The new pose is already in anim_seq: its dust, the move toward its key, the
// next wait and the sound.
void sphinx_change_pose(Task* t);
void sphinx_spawn_dust(Task* t, float offset_x, float offset_y, int32_t width, int32_t height);

void sphinx_shot_create(Task* t);
bool sphinx_shot_update(Task* t);
void sphinx_shot_post_update(Task* t);
void sphinx_shot_draw(Task* t);
