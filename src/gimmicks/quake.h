// Screen shakes placed in rooms. The pulse trigger (type 164) shakes the screen
// once its conditions have held a number of frames, then applies its actions;
// the quake object (type 199) starts the quake task, which repeats quiet spells
// with a light tremor and strong shakes that break rocks off the screen's
// ceilings, until a game flag takes a chosen value. Game thread only.
//
// Pulse slots: ints p0..p12 (p10 holds the amplitude once created); work[0] the
//   frame counter.
// Quake task slots: ints[0..1] end flag and value; work[0] countdown; work[1]
//   strength; work[2] rocks; work[3] amplitude.
// Rock slots: anim_seq the cell of set 27; floats[0..1] its size; floats[2] fall
//   speed; work[0] start delay; work[2] rotation in degrees; work[10] its dust's
//   depth class.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_PULSE_COUNTING = 0,
    GIM_PULSE_WAITING = 1,
    GIM_PULSE_SHAKING = 2,
    GIM_PULSE_FIRED = 3,
    GIM_QUAKE_NEW_CYCLE = 0,
    GIM_QUAKE_QUIET = 1,
    GIM_QUAKE_QUAKING = 2,
    GIM_QUAKE_LIST = 15,
    GIM_QUAKE_SOUND = 17,
    GIM_ROCK_WAITING = 0,
    GIM_ROCK_FALLING = 1,
    GIM_ROCK_LANDED = 2,
    GIM_ROCK_ANIM_SET = 27,
    GIM_ROCK_SOUND = 102,
};

enum : int {
    GIM_QUAKE_WORK_COUNTDOWN = 0,
    GIM_QUAKE_WORK_STRENGTH = 1,
    GIM_QUAKE_WORK_ROCKS = 2,
    GIM_QUAKE_WORK_AMPLITUDE = 3,
    GIM_ROCK_WORK_DELAY = 0,
    GIM_ROCK_WORK_ROTATION = 2,
    GIM_ROCK_WORK_DUST_CLASS = 10,
    GIM_ROCK_FLOAT_SPEED = 2,
};

// Flag word 0 bit 0x1: quakes drop no rocks.
constexpr uint32_t GIM_FW0_NO_ROCKS = 0x1;

// Type 164.
void gim_pulse_trigger_create(Task* task);
bool gim_pulse_trigger_update(Task* task);

// Type 199: the placed object hands its flag and value to the quake task and
// ends; a quake task already running is the one the room gets.
void gim_random_spawner_create(Task* task);
void gim_quake_create(Task* task);
bool gim_quake_update(Task* task);
// One rock at screen x under the first solid-then-open cell of a scan; none
// when the scan finds no such place.
void gim_quake_drop_rock(float x, int32_t index);
// Ends every quake task: a quake never outlives its game.
void gim_quake_clear();

void gim_falling_rock_create(Task* task);
bool gim_falling_rock_update(Task* task);
void gim_falling_rock_draw(Task* task);
