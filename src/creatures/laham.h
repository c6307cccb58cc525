// The laham (object type 139): a large pool serpent of twelve model parts (set
// 162) living in a pool of area cells 5..13 whose surface lies at screen y 320.
// It emerges from white, faces the player, strikes or lunges in reach, guards
// against weapons swung into its zones, dives when the player is behind it, far
// below or in the pool, and re-emerges beside the player or rises under a player
// over the pool to swim the surface after it. Each part splashes as it crosses
// the surface. Defeated, it pays out under the item-63 rule while its parts fall.
// Only its weak spot (a follower's box) can be hurt. Game thread only.
//
// Placement parameters: p0 first drop's amount, p1 first drop's kind, p2 speed
// level L, p3 life, p4 contact damage in the open, p5 the second drop's value,
// p6 contact damage of the strikes and the swimming body.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    LAHAM_SET = 162,
    LAHAM_PARTS = 12,
    LAHAM_PTR_MODEL = 0,
    LAHAM_PTR_PROXY = 1,
};

// Sequences: pairs, the even one for facing 0 (left), the odd one for facing 1.
enum : uint16_t {
    LAHAM_SEQ_IDLE = 0,
    LAHAM_SEQ_STRIKE = 2,
    LAHAM_SEQ_LUNGE = 4,
    LAHAM_SEQ_GUARD_A = 6,
    LAHAM_SEQ_GUARD_B = 8,
    LAHAM_SEQ_DIVE = 10,
    LAHAM_SEQ_SWIM = 12,
    LAHAM_SEQ_UNDER = 14,
    LAHAM_SEQ_EMERGE = 16,
};

enum : int32_t {
    LAHAM_EMERGING = 0,
    LAHAM_WATCHING = 1,
    LAHAM_STRIKING = 2,
    LAHAM_LUNGING = 3,
    LAHAM_GUARD_A = 4,
    LAHAM_GUARD_B = 5,
    LAHAM_DIVING = 6,
    LAHAM_RETURNING = 7,
    LAHAM_DIVING_UNDER = 8,
    LAHAM_RISING = 9,
    LAHAM_SWIMMING = 10,
    LAHAM_STRUCK_DOWN = 11,
    LAHAM_DISSOLVING = 12,
};

// Slots: work 0..11 the parts' area states (0 open, 1 in the pool, 2 in solid
// terrain); anim_seq the sequence played or returned to.
enum : int {
    LAHAM_WORK_TIMER = 12,  // 255 after the killing blow: the death sound is due
    LAHAM_WORK_FACING = 13,
    LAHAM_WORK_T10 = 14,
    LAHAM_WORK_T20 = 15,
    LAHAM_WORK_T5 = 16,
    LAHAM_WORK_T6 = 17,
    LAHAM_WORK_T30 = 18,
    LAHAM_WORK_SLOTS = 19,
    LAHAM_FLOAT_PACE = 0,
    LAHAM_FLOAT_LUNGE = 1,
    LAHAM_FLOAT_TARGET_X = 2,
    LAHAM_FLOAT_TARGET_Y = 3,
    LAHAM_FLOAT_HOME_Y = 4,
    LAHAM_FLOAT_SWIM_LIMIT = 5,
    LAHAM_FLOAT_SWIM_VX = 6,
    LAHAM_FLOAT_SWIM_VY = 7,
    LAHAM_FLOAT_SWIM_LINE = 8,
    LAHAM_FLOAT_SLOTS = 9,
};

enum : uint8_t {
    LAHAM_AREA_OPEN = 0,
    LAHAM_AREA_POOL = 1,
    LAHAM_AREA_SOLID = 2,
};

void laham_create(Task* t);
bool laham_update(Task* t);
bool laham_hit(Task* t);
void laham_post_update(Task* t);
// Queues the draw, then lets the player's weapon boxes in its zones raise its guard.
void laham_queue_draw(Task* t);
void laham_draw(Task* t);

// The spot to come up at: true for a rise under the player (a player over the
// pool, in it or below the screen), false for an emergence at home height.
bool laham_pick_spot(Task* t);
// Each part's area state from the cell under it.
void laham_probe_parts(Task* t);
// Every part takes its pose of key 0 of the sequence anim_seq at once.
void laham_snap_poses(Task* t);
// In front of or behind the player by the side it stands on.
void laham_depth_by_player(Task* t);
// Splashes of the parts crossing the surface, the creature's screen position at
// (ox, oy), moving by (dx, dy) beyond their own steps.
void laham_splash(Task* t, float ox, float oy, float dx, float dy);
