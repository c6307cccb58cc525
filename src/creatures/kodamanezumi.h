// The kodamanezumi (object type 6): a small runner that brakes and turns before
// walls and gaps and, with the player ahead within its reach, skids to a stop,
// shakes faster and faster for 120 frames and bursts into four shards that fly
// off diagonally and hurt the player. A burst gives no drop and spends nothing:
// only a defeat by blows does. Cells on the common enemy picture (in fields
// 19..21 on the creature sheet, shifted by (-260, 40)): 0..3 running, 4 and 5
// shaking, 6 braking, 7 defeated; the shards' cells 10..15. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 drop kind, p2 strength,
// p3 life, p4 contact damage, p5 each shard's damage, p6 the drop's extra flag.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t { KODAMANEZUMI_SET = 8 };  // "kodamanezumi.mdd"

enum : int {
    KODAMANEZUMI_WORK_DELAY = 2,
    KODAMANEZUMI_WORK_BRAKING = 3,
    KODAMANEZUMI_FLOAT_SPEED = 0,     // e = 1.5 (s + 1)
    KODAMANEZUMI_FLOAT_REACH = 1,
    KODAMANEZUMI_FLOAT_CURRENT = 2,
    KODAMANEZUMI_FLOAT_BRAKE = 3,
    KODAMANEZUMI_FLOAT_LOOK = 4,
    KODAMANEZUMI_FLOAT_TURN = 5,      // the speed below which the sprite faces the way back
    KODAMANEZUMI_FLOAT_SHIFT = 10,    // 10, 11
    // A shard.
    KODAMANEZUMI_SHARD_WORK_AGE = 0,
    KODAMANEZUMI_SHARD_WORK_ANGLE = 1,
    KODAMANEZUMI_SHARD_FLOAT_SPEED = 0,
};

enum : int32_t {
    KODAMANEZUMI_RUNNING = 0,
    KODAMANEZUMI_SHAKING = 1,
    KODAMANEZUMI_BURST = 2,
    KODAMANEZUMI_DEFEATED = 3,
};

void kodamanezumi_create(Task* t);
bool kodamanezumi_update(Task* t);
void kodamanezumi_post_update(Task* t);
bool kodamanezumi_hit(Task* t);
void kodamanezumi_draw(Task* t);
// A wall or a gap ahead within the distance, looked for every 5 px.
bool kodamanezumi_lookahead(Task* t, int32_t direction, float distance, float sx, float sy);

// A shard: int arguments its corner k (0 up-right, 1 down-right, 2 down-left,
// 3 up-left) and its damage.
void kodamanezumi_shard_create(Task* t);
bool kodamanezumi_shard_update(Task* t);
void kodamanezumi_shard_post_update(Task* t);
bool kodamanezumi_shard_hit(Task* t);
void kodamanezumi_shard_draw(Task* t);
