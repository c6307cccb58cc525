// The time stop of item 25: a task that holds the world still for its length
// while the player moves on (pause bit TASK_PAUSE_TIME_STOP, flag word 0 bit
// 0x800), pauses the music and brings it back, ticks once a second; and the
// colour-inverting ring that bursts out from the player as it starts.
// Game thread only.
//
// Time-stop task (task_create on list 1, no room slot):
//   ints[0]  its length in frames
//   work[0]  frames counted (none while the menu holds the game)
//   work[3]  the music request that was pending at the start (-1 none)
//
// Ring (task_create; the spawn position its centre on the screen):
//   ints[0..3]  start colour red, green, blue, alpha; ints[4..7] end colour
//   ints[8]     0 keeps it as it is until it is killed, other values grow it
//   floats[0]   draw depth; floats[1], floats[2] start and end radius (0 is 1)
//   floats[3]   growth of the acceleration a frame; floats[4] acceleration,
//               which is also the first speed
//   floats[5]   direction (1 growing, -1 shrinking); floats[6] end - start radius
//   floats[7]   speed; floats[8] radius
//   floats[9..12]   end - start of each colour component; floats[13..16] the start
//   work[1]     the view current at creation (its scroll made x, y room pixels)
//   work[4..7]  the colour now: red, green, blue, alpha
//   state       1 once the colour has reached its end
#pragma once
#include <cstdint>

struct Task;

// Flag-word bits the time stop holds and answers to.
enum : uint32_t {
    TIME_STOP_FW0_STOPPED = 0x800,     // word 0: the world stands
    TIME_STOP_FW0_MENU = 0x40000,      // word 0: the in-game menu holds the count
    TIME_STOP_FW0_HELD = 0x2000,       // word 0: also holds the count
    TIME_STOP_FW3_END = 0x200,         // word 3: a creature asks it to end now
    TIME_STOP_FW4_MUSIC_HELD = 0x100,  // word 4: music requests are only recorded
    TIME_STOP_FW4_KILLED = 0x400000,   // word 4: ended from outside, music stays
};

// Creation callback: the caller pushes the length and calls task_create(1, ...).
void fx_time_stop_create(Task* task);
bool fx_time_stop_update(Task* task);
// However it ends: the bits cleared, the music brought back unless it was killed
// from outside, the player is dead or the tasks are being cleared.
void fx_time_stop_destroy(Task* task);

// Creation callback of the ring: ten ints and five floats pushed, the spawn
// position its centre in screen pixels.
void fx_time_stop_ring_create(Task* task);
bool fx_time_stop_ring_update(Task* task);
// One step of the growth: false once it reached its end radius.
bool fx_time_stop_ring_step(Task* task);
void fx_time_stop_ring_draw(Task* task);
