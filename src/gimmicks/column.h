// The column mechanism (object type 187): a solid column that drops into place
// when its screen starts and, when its first action is already done, calls a
// small walker that jumps onto its foot and sets it turning. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    COLUMN_ANIM_SET = 206,
    COLUMN_START = 0,
    COLUMN_DROPPING = 1,
    COLUMN_PLACED = 2,
    COLUMN_ANIMATING = 3,
    COLUMN_FINISHED = 4,
    COLUMN_FLOAT_OFFSET = 0,
    COLUMN_FLOAT_SPEED = 1,
    COLUMN_WORK_STARTED = 0,
    COLUMN_WORK_WALKER_SENT = 1,
    COLUMN_WALKER_WALK = 0,
    COLUMN_WALKER_JUMP = 1,
    COLUMN_WALKER_LANDED = 2,
    COLUMN_WALKER_WORK_ON_SCREEN = 2,
};

void gim_turn_mechanism_create(Task* task);
bool gim_turn_mechanism_update(Task* task);
void gim_turn_mechanism_post_update(Task* task);
void gim_turn_mechanism_draw(Task* task);

// The walker; pointer argument 0 is its column.
void gim_column_walker_create(Task* task);
bool gim_column_walker_update(Task* task);
void gim_column_walker_draw(Task* task);
