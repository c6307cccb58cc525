// The assassin spawner (object type 108) and its assassins. The spawner is
// invisible: while its placement's conditions hold it sends an assassin every
// p0 + 1 frames, never more than p2 alive at once and p1 in all (0: without
// end); spent, it ends once none of its assassins is left, its placement kept.
// An assassin (animation set 89 "assassin" on "02comenemy.png") appears above
// and beside the player, fades in, leaps at it, lands, hops back when the
// player is level and near, lunges along the ground and fades away; its own
// leap stopped by the shield rebounds it. Every assassin killed runs the
// spawner placement's actions once. Cells: 0 placing and fading in, 1 leaping,
// 2 leaping near the floor, 3 standing, 4 starting a hop, 5 rising, 6 falling,
// 7..9 the lunge, 11 dead. Game thread only.
//
// Spawner parameters: p0 interval, p1 budget, p2 most alive at once, p3 drop
// kind, p4 strength level L, p5 an assassin's life, p6 its attack damage, p7
// drop flag. An assassin's ints: 1 drop kind, 2 L, 3 life, 4 damage, 5 drop flag.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ASSASSIN_SET = 89,
    // The spawner.
    ASSASSIN_SPAWNER_WORK_COUNT = 0,
    ASSASSIN_SPAWNER_WORK_LIVE = 1,
    ASSASSIN_SPAWNER_WORK_BUDGET = 2,
    // An assassin.
    ASSASSIN_WORK_COUNT = 0,
    ASSASSIN_WORK_FACING = 1,  // 1 right
    ASSASSIN_WORK_PACE = 2,    // 8 - L frames
    ASSASSIN_WORK_SPAWNER_SERIAL = 3,
    ASSASSIN_PTR_SPAWNER = 0,
    ASSASSIN_FLOAT_SPEED = 0,  // 1.08 (L + 1)
    ASSASSIN_FLOAT_VX = 1,     // while lunging: the speed toward the facing
    ASSASSIN_FLOAT_VY = 2,
};

enum : int32_t {
    ASSASSIN_SPAWNER_SENDING = 0,
    ASSASSIN_SPAWNER_PAUSED = 1,
    ASSASSIN_SPAWNER_SPENT = 2,
};

enum : int32_t {
    ASSASSIN_PLACING = 0,
    ASSASSIN_FADING_IN = 1,
    ASSASSIN_LEAPING = 2,
    ASSASSIN_HOPPING = 3,
    ASSASSIN_LANDED = 4,
    ASSASSIN_LUNGING = 5,
    ASSASSIN_FADING_OUT = 6,
    ASSASSIN_DYING = 7,
};

void assassin_create(Task* t);
bool assassin_spawner_update(Task* t);

void assassin_striker_create(Task* t);
bool assassin_striker_update(Task* t);
void assassin_striker_post_update(Task* t);
bool assassin_striker_hit(Task* t);
void assassin_striker_draw(Task* t);
void assassin_striker_destroy(Task* t);
