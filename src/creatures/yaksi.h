// The yaksi (object type 121): a walker of animation set 96 that stands, walks,
// turns round and now and then throws a shot aimed at the player. It watches a
// game flag: at 1 it leaves the fight and dissolves, at 2 an aura wraps it and it
// reddens and fades. Its shot lives in this file too. Game thread only.
//
// Placement parameters: p0 starting direction (non-zero walks right), p1 drop
// kind, p2 life, p3 contact damage, p4 the drop's value, p5 the flag it watches.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    YAKSI_SET = 96,
    YAKSI_CELL_WALK = 5,    // 5..10
    YAKSI_CELL_THROW = 11,  // 11..21
    YAKSI_CELL_THROWN = 16,
    YAKSI_CELL_TURN = 22,   // 22..39
    YAKSI_CELL_SHOT = 40,   // 40..42
};

// Work slots (work[1], the pattern's facing, is its direction: 1 right).
enum : int {
    YAKSI_WORK_TIMER = 0,
    YAKSI_WORK_STATE_TIMER = 2,
    YAKSI_WORK_WALK_ON = 3,  // a turn begun while walking walks on
    YAKSI_WORK_GLOW = 4,     // the dying glow copy's alpha
    YAKSI_WORK_SLOTS = 5,
    YAKSI_FLOAT_GLOW_SCALE = 0,
};

enum : int32_t {
    YAKSI_STAND = 0,
    YAKSI_WALK = 1,
    YAKSI_TURN = 2,
    YAKSI_THROW = 3,
    YAKSI_DYING = 4,
    YAKSI_DISSOLVING = 100,  // its flag at 1
    YAKSI_AURA = 101,        // its flag at 2
};

// The shot's slots.
enum : int {
    YAKSI_SHOT_WORK_TIMER = 0,
    YAKSI_SHOT_WORK_STEP = 1,
    YAKSI_SHOT_FLOAT_VX = 0,
    YAKSI_SHOT_FLOAT_VY = 1,
};

void yaksi_create(Task* t);
bool yaksi_update(Task* t);
bool yaksi_hit(Task* t);
void yaksi_post_update(Task* t);
void yaksi_draw(Task* t);

void yaksi_shot_create(Task* t);
bool yaksi_shot_update(Task* t);
void yaksi_shot_post_update(Task* t);
void yaksi_shot_draw(Task* t);
