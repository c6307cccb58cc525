// The keselanpatharan wisp (object type 101): a glowing wisp that drifts from
// side to side across the screen, bobbing, and darts straight away from a
// player's weapon box that comes into its 120 x 120 zone. Drawn additively from
// set 69, never mirrored. Defeated, it bursts into seven groups of four glowing
// particles. Blows of pushed blocks pass it by. Game thread only.
//
// Placement parameters: p0 direction (non-zero right), p1 drop kind, p2 strength
// level s (drift 0.12 (s + 1), dodge 0.86 (s + 1) px a frame), p3 life, p4
// contact damage, p5 the drop's extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    KESELANPATHARAN_SET = 69,
    KESELANPATHARAN_WORK_COUNTER = 0,
    KESELANPATHARAN_WORK_DIRECTION = 1,
    KESELANPATHARAN_WORK_PHASE = 3,
    KESELANPATHARAN_FLOAT_DRIFT = 0,
    KESELANPATHARAN_FLOAT_DODGE = 1,
    KESELANPATHARAN_FLOAT_DODGE_NOW = 3,
    KESELANPATHARAN_FLOAT_BOB = 4,
    KESELANPATHARAN_FLOAT_ANGLE = 5,
    KESELANPATHARAN_FLOAT_SLOW = 6,
    KESELANPATHARAN_FLOAT_HOME = 7,
    // A shard.
    KESELANPATHARAN_SHARD_WORK_AGE = 0,
    KESELANPATHARAN_SHARD_WORK_SHOWN = 1,
    KESELANPATHARAN_SHARD_WORK_ON_SCREEN = 2,  // one flag per particle
    KESELANPATHARAN_SHARD_FLOAT_TEXEL = 0,
    KESELANPATHARAN_SHARD_FLOAT_PARTICLES = 2,  // x, y, vx, vy, angle for each
    KESELANPATHARAN_SHARDS = 7,
    KESELANPATHARAN_PARTICLES = 4,
};

enum : int32_t {
    KESELANPATHARAN_DRIFTING = 0,
    KESELANPATHARAN_DODGING = 1,
    KESELANPATHARAN_DEFEATED = 2,
};

void keselanpatharan_create(Task* t);
bool keselanpatharan_update(Task* t);
void keselanpatharan_queue_draw(Task* t);
void keselanpatharan_post_update(Task* t);
bool keselanpatharan_hit(Task* t);
void keselanpatharan_draw(Task* t);
void keselanpatharan_defeat_burst(Task* t);

void keselanpatharan_shard_create(Task* t);
bool keselanpatharan_shard_update(Task* t);
void keselanpatharan_shard_draw(Task* t);
