// The girtablilu (object type 136): a large model creature of animation set 154,
// a scorpion that backs toward the player and strikes behind it with its tail.
// It fades in out of white, decides every so often between walking back,
// advancing and striking; the tail throws a shot that sticks where it lands and
// puffs up. Its claws only clink; blows count on the torso, whose box a follower
// carries. Its tail shot lives in this file too. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 first drop's kind, p2 strength
// level n (tempo g = 1.75 - 0.25 (n + 1), n at most 5), p3 life, p5 contact
// damage and the second drop's value, p6 shot speed level, p7 shot damage.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    GIRTABLILU_SET = 154,
    GIRTABLILU_PTR_MODEL = 0,
    GIRTABLILU_PTR_PROXY = 1,
    GIRTABLILU_PART_CLAWS = 0,
    GIRTABLILU_PART_TORSO = 1,
    GIRTABLILU_PART_TAIL_FIRST = 14,
    GIRTABLILU_PART_TAIL_LAST = 17,
    GIRTABLILU_CELL_SHOT = 20,
    GIRTABLILU_CELL_PUFF = 21,
    GIRTABLILU_FACING_LEFT = 4,  // the frame number (first sequence) facing left
};

// Work slots.
enum : int {
    GIRTABLILU_WORK_COUNTER = 0,  // decision counter; 255 marks the first dying update
    GIRTABLILU_WORK_DECIDE = 1,   // frames between two decisions
    GIRTABLILU_WORK_REWIND = 2,   // frames of the tail's rewind
    GIRTABLILU_WORK_BACK = 3,     // backward direction (1 right)
    GIRTABLILU_WORK_AHEAD = 4,    // forward direction
    GIRTABLILU_WORK_SLOTS = 5,
};

// Float slots.
enum : int {
    GIRTABLILU_FLOAT_TEMPO = 0,
    GIRTABLILU_FLOAT_BACK_SPEED = 1,
    GIRTABLILU_FLOAT_AHEAD_SPEED = 2,
    GIRTABLILU_FLOAT_SLOTS = 3,
};

// States.
enum : int32_t {
    GIRTABLILU_FADING_IN = 0,
    GIRTABLILU_DECIDING = 1,
    GIRTABLILU_WALKING_BACK = 2,
    GIRTABLILU_ADVANCING = 3,
    GIRTABLILU_STRIKING = 4,
    GIRTABLILU_REWINDING = 5,
    GIRTABLILU_DYING = 6,
    GIRTABLILU_VANISHING = 7,
};

// The tail shot: work slot 0 the turn timer, 1 the picture's angle (degrees);
// float slots 0 heading, 1 and 2 the speeds, 3 the puff's scale.
enum : int32_t {
    GIRTABLILU_SHOT_FLYING = 0,
    GIRTABLILU_SHOT_STUCK = 1,
};
enum : int {
    GIRTABLILU_SHOT_WORK_TURN = 0,
    GIRTABLILU_SHOT_WORK_ANGLE = 1,
    GIRTABLILU_SHOT_FLOAT_VX = 1,
    GIRTABLILU_SHOT_FLOAT_VY = 2,
    GIRTABLILU_SHOT_FLOAT_SCALE = 3,
};

void girtablilu_create(Task* t);
bool girtablilu_update(Task* t);
bool girtablilu_hit(Task* t);
void girtablilu_post_update(Task* t);
void girtablilu_draw(Task* t);

// Int arguments speed level, damage, direction (non-zero: thrown right); float
// argument the heading in radians.
void girtablilu_shot_create(Task* t);
bool girtablilu_shot_update(Task* t);
void girtablilu_shot_draw(Task* t);

// The after-hit that ends a shot by its attack result: 1 (stopped by the shield,
// or another pairing the hit pass reports as 1) plays sound 6 and ends it, 2 (it
// struck the player) ends it silently, 0 keeps it. Installed by the shots and
// attack objects of many creatures.
bool girtablilu_update_until_killed(Task* t);
