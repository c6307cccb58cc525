// The falling sprite (object type 175): a harmless animated figure that walks
// the floor, drops off ledges, or climbs straight up or down until it leaves the
// screen; its life of 0 then spends its placement. Game thread only.
#pragma once

struct Task;

enum : int {
    GIM_FALLING_SPRITE_WALKING = 0,
    GIM_FALLING_SPRITE_FALLING = 1,
    GIM_FALLING_SPRITE_CLIMBING = 2,
    // p0: the mode.
    GIM_FALLING_SPRITE_WALK_LEFT = 0,
    GIM_FALLING_SPRITE_WALK_RIGHT = 1,
    GIM_FALLING_SPRITE_CLIMB_UP = 2,
    GIM_FALLING_SPRITE_WORK_STEP = 0,
    GIM_FALLING_SPRITE_WORK_DIRECTION = 1,  // walking 0 left, 1 right; climbing 0 up, 1 down
    GIM_FALLING_SPRITE_WORK_POSE = 2,
    GIM_FALLING_SPRITE_FLOAT_FALL = 0,
    GIM_FALLING_SPRITE_ANIM_SET = 26,
};

void gim_falling_sprite_create(Task* task);
bool gim_falling_sprite_update(Task* task);
void gim_falling_sprite_draw(Task* task);
