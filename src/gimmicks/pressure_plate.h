// The pressure plate (object type 50), which goes down while what it waits for
// stands on it and applies actions when fully down and fully up, and the
// sinking platform (object type 51), which sinks under a load and rises when
// the load leaves. Both move a picture by a travel offset and draw alike; both
// use their first action as an arming condition. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    PLATE_RAISED = 0,
    PLATE_GOING_DOWN = 1,
    PLATE_DOWN = 2,
    PLATE_RELEASED = 3,
    PLATE_RISING = 4,
    PLATE_P_RAISED = 1,
    PLATE_P_DOWN_FRAMES = 2,
    PLATE_P_UP_FRAMES = 3,
    PLATE_P_PRESSED_BY = 4,
    PLATFORM_TOP = 0,
    PLATFORM_START_SINKING = 1,
    PLATFORM_BOTTOM = 2,
    PLATFORM_START_RISING = 3,
    PLATFORM_MOVING = 4,
    PLATFORM_HIDDEN = 5,
    PLATFORM_P_REST_BOTTOM = 1,
    PLATFORM_P_SINK_LOAD = 2,
    PLATFORM_P_TRAVEL = 3,
    PLATFORM_P_BALANCE = 4,
    PLATFORM_P_SINK_MAX = 5,
    PLATFORM_P_RISE_MAX = 6,
    PLATFORM_P_TOP_WIDTH = 12,
    PLATFORM_P_BOX_HEIGHT = 13,
    PLATFORM_P_DEPTH_CLASS = 14,
    PLATFORM_P_SINK_SOUND = 15,
    PLATFORM_P_RISE_SOUND = 19,
    // Shared float slots.
    MOVER_FLOAT_INSET = 0,
    MOVER_FLOAT_SPAN = 1,
    MOVER_FLOAT_OFFSET = 2,
    PLATFORM_FLOAT_SPEED = 13,
    // What presses a plate (p4).
    PLATE_BY_PLAYER = 0,
    PLATE_BY_BODY = 1,
    PLATE_BY_EITHER = 2,
    PLATE_BY_BOTH = 3,
};

void gim_debris_block_b_create(Task* task);
bool gim_debris_block_b_update(Task* task);
// The press test, after every update of the frame.
void gim_debris_block_b_queue_draw(Task* task);

void gim_debris_block_create(Task* task);
bool gim_debris_block_update(Task* task);
// The load and the speed it gives, after every update of the frame.
void gim_debris_block_queue_draw(Task* task);
void gim_debris_block_post_update(Task* task);

// The picture of either, moved by the travel offset.
void gim_debris_block_draw(Task* task);
