// The segmented wall (object type 7): a wall one block wide, built up and taken
// down segment by segment as the flag of its first spawn condition asks (0 no
// wall, 1 build it, 2 standing, 3 remove it); it writes 2 or 0 back when done.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    WALL_ABSENT = 0,
    WALL_BUILDING = 1,
    WALL_STANDING = 2,
    WALL_REMOVING = 3,
    WALL_P_SWEEP = 0,
    WALL_P_SEGMENTS = 1,
    WALL_P_PICTURE = 2,
    WALL_P_TEXEL_X = 4,
    WALL_P_TEXEL_Y = 5,
    WALL_P_FAST = 6,
    WALL_P_SOLID_TOP = 7,
    WALL_WORK_COUNTER = 0,
    WALL_WORK_SEGMENT = 1,
    WALL_WORK_STEP_FRAMES = 2,
    WALL_WORK_FOUND = 3,
    WALL_WORK_MARK_ALL = 10,
};

void gim_wall_create(Task* task);
bool gim_wall_update(Task* task);
void gim_wall_step_effect(Task* task);
void gim_wall_destroy(Task* task);
void gim_wall_draw(Task* task);
