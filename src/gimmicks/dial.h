// The turning dial (object type 157): a large picture that turns 60 degrees one
// way or the other when its command flag asks, shaking at both ends of the
// turn, and applies the action of the position it comes to. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    DIAL_IDLE = 0,
    DIAL_STARTING = 1,
    DIAL_TURNING_UP = 2,
    DIAL_TURNING_DOWN = 3,
    DIAL_ENDING = 4,
    DIAL_UNUSABLE = 5,
    DIAL_P_FLAG = 0,
    DIAL_P_DOWN_VALUE = 1,
    DIAL_P_UP_VALUE = 2,
    DIAL_P_START_SOUND = 3,
    DIAL_P_END_SOUND = 4,
    DIAL_P_MARK_SOUND = 5,
    DIAL_WORK_TURNED = 0,
    DIAL_WORK_TURN_STATE = 1,
    DIAL_WORK_ANGLE = 2,
    DIAL_WORK_SHAKE_STEP = 3,
    DIAL_WORK_SHAKE_ANGLE = 4,
};

void gim_shaking_panel_create(Task* task);
bool gim_shaking_panel_update(Task* task);
void gim_shaking_panel_draw(Task* task);
