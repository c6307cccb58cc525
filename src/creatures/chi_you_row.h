// The chi-you row (object type 166): an unseen 320 x 20 strip in chi-you's room,
// made of 16 parts 20 px apart that crack open at random times, each letting a
// drop fall straight down. Game thread only.
//
// On its first queue-for-draw the row finds chi-you among the owners of this
// frame's weapon-target boxes and raises its life to its placement life x 100,
// once, found or not. The row holds a budget of drops the parts share; the
// walker spawner's faller adds to it. A drop hurts the player and the shield
// stops it; one that falls onto a living chi-you heals it to the raised life
// with a green flash and bursts in a glowing shatter. The row lives while its
// placement's conditions hold; nothing of it can be defeated.
//
// Placement parameter p0: each drop's damage (every part and drop keeps it in
// int argument 0). Parts and drops are drawn from chi-you's set 125 (cells 29..35
// a cracking part, 36 a falling drop) and the shatter from two texel windows of
// the area picture.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    CHI_YOU_ROW_PARTS = 16,
    CHI_YOU_ROW_BUDGET = 32,    // drops at creation
    CHI_YOU_ROW_WORK_DROPS = 0,  // the row: drops left to release
    CHI_YOU_ROW_PART_PTR_ROW = 0,
    CHI_YOU_ROW_PART_WORK_TIMER = 0,
    CHI_YOU_ROW_PART_WORK_SERIAL = 2,  // the row's serial at creation
    CHI_YOU_ROW_PART_IDLE_CELL = 7,    // anim_seq of a part not cracking (unseen)
    CHI_YOU_ROW_FIRST_CELL = 29,
    CHI_YOU_ROW_DROP_CELL = 36,
};

// Part states.
enum : int32_t {
    CHI_YOU_ROW_PART_WAITING = 0,
    CHI_YOU_ROW_PART_CRACKING = 1,
    CHI_YOU_ROW_PART_RESTING = 2,
};

// Drop states.
enum : int32_t {
    CHI_YOU_ROW_DROP_FALLING = 0,
    CHI_YOU_ROW_DROP_SHATTERING = 1,
};

// A drop's work slots: the shatter counter, two rays and five sparks.
enum : int {
    CHI_YOU_ROW_DROP_WORK_COUNTER = 0,
    CHI_YOU_ROW_DROP_WORK_RAY_ALPHA = 1,    // 2 slots
    CHI_YOU_ROW_DROP_WORK_SPARK_ALPHA = 3,  // 5 slots
    CHI_YOU_ROW_DROP_WORK_SPARK_PHASE = 8,  // 5 slots
    CHI_YOU_ROW_DROP_WORK_SLOTS = 13,
    CHI_YOU_ROW_DROP_FLOAT_FALL = 0,
    CHI_YOU_ROW_DROP_FLOAT_RAY_ANGLE = 1,    // 2 slots
    CHI_YOU_ROW_DROP_FLOAT_RAY_REACH = 3,    // 2 slots
    CHI_YOU_ROW_DROP_FLOAT_SPARK_ANGLE = 5,  // 5 slots
    CHI_YOU_ROW_DROP_FLOAT_SPARK_REACH = 10,  // 5 slots
    CHI_YOU_ROW_DROP_FLOAT_SLOTS = 15,
};

// Chi-you's life raised by the row: p3 x 100, held within the int range.
int32_t chi_you_row_raised_life(int32_t placement_life);

void chi_you_row_create(Task* t);
void chi_you_row_post_update(Task* t);
void chi_you_row_find_chi_you(Task* t);

void chi_you_row_part_create(Task* t);
bool chi_you_row_part_update(Task* t);
void chi_you_row_part_draw(Task* t);

void chi_you_row_drop_create(Task* t);
bool chi_you_row_drop_update(Task* t);
bool chi_you_row_drop_hit(Task* t);
void chi_you_row_drop_post_update(Task* t);
void chi_you_row_drop_queue_draw(Task* t);
void chi_you_row_drop_draw(Task* t);
