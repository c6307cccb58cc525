// The shooter (object type 128): a turret fixed in a wall that waits, opens with
// a sound and dust, holds open, fires one shot at where the player's centre is,
// and closes again with a burst of particles, for as long as its room is loaded.
// Game thread only.
#pragma once

struct Task;

enum : int {
    GIM_SHOOTER_CLOSED = 0,
    GIM_SHOOTER_OPENING = 1,
    GIM_SHOOTER_OPEN = 2,
    GIM_SHOOTER_FIRED = 3,
    GIM_SHOOTER_CLOSING = 4,
    GIM_SHOOTER_P_TURN = 0,
    GIM_SHOOTER_P_WAIT = 1,
    GIM_SHOOTER_P_SPEED = 2,
    GIM_SHOOTER_P_DAMAGE = 3,
    GIM_SHOOTER_WORK_COUNT = 0,
    GIM_SHOOTER_FLOAT_OFFSET = 0,
    GIM_SHOOTER_CLOSED_CELL = 14,
    GIM_SHOOTER_ANIM_SET = 99,
    // The shot: ints 0 the speed step, 1 the damage; floats 0, 1 its velocity.
    GIM_SHOOTER_SHOT_WORK_COUNT = 0,
    GIM_SHOOTER_SHOT_WORK_STEP = 1,
    GIM_SHOOTER_SHOT_FIRST_CELL = 16,
    GIM_SHOOTER_SOUND_DOOR = 96,
    GIM_SHOOTER_SOUND_STOP = 11,
    GIM_SHOOTER_SOUND_FIRE = 52,
};

void gim_shooter_create(Task* task);
bool gim_shooter_update(Task* task);
void gim_shooter_draw(Task* task);

void gim_shooter_shot_create(Task* task);
bool gim_shooter_shot_update(Task* task);
void gim_shooter_shot_draw(Task* task);
