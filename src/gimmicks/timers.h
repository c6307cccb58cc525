// Countdown timers and stopwatches that show a running time as MM:SS:hh. The
// room timer (type 177) lives while its placement conditions hold and applies its
// placement's actions when its countdown runs out; the timer task (type 197) runs
// on task list 59 across rooms, steered by game flags: a hold flag, a time-up
// flag and a stop flag. Game thread only.
//
// Task slots (ints are the placement's parameters): ints[0..1] display x, y;
// [2..3] minutes and seconds of the countdown or the stopwatch's limit; [4] 0
// countdown, else stopwatch (type 197: 1 limit p2:p3, 2 or 3 the extra stage's
// best time, storing the result); [5] warning seconds; [6..8] tick, warning tick
// and last tick sounds (negative none); type 197 [9..11] hold, time-up and stop
// flags (negative none).
//   work[0] frame within the second; [1] frames left; [2] warning threshold in
//   frames; [3] warning phase begun (red digits); [4..6] minutes, seconds and
//   hundredths shown; [7] intro phase (1 grow, 2 slide, 0 done); [8] intro frames
//   left; [9] a stopwatch's elapsed frames
//   floats[0..1] display position; [2..3] its home; [4] display scale
//   the display alpha is the sprite's corner alpha
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_TIMER_RUNNING = 0,
    GIM_TIMER_FADING = 1,  // room countdown: fading; stopwatches: stopped
    GIM_TIMER_TIME_UP = 1,  // timer task countdown: holding 00:00:00
    GIM_TIMER_TASK_FADING = 2,
    GIM_TIMER_LIST = 59,  // the timer task's list
    GIM_TIMER_DEPTH = -12,
};

enum : int {
    GIM_TIMER_WORK_FRAME = 0,
    GIM_TIMER_WORK_LEFT = 1,
    GIM_TIMER_WORK_WARN_AT = 2,
    GIM_TIMER_WORK_WARNING = 3,
    GIM_TIMER_WORK_MINUTES = 4,
    GIM_TIMER_WORK_SECONDS = 5,
    GIM_TIMER_WORK_HUNDREDTHS = 6,
    GIM_TIMER_WORK_INTRO = 7,
    GIM_TIMER_WORK_INTRO_FRAMES = 8,
    GIM_TIMER_WORK_ELAPSED = 9,
    GIM_TIMER_FLOAT_X = 0,
    GIM_TIMER_FLOAT_Y = 1,
    GIM_TIMER_FLOAT_HOME_X = 2,
    GIM_TIMER_FLOAT_HOME_Y = 3,
    GIM_TIMER_FLOAT_SCALE = 4,
};

// A stopwatch counts no further than this (100 minutes).
constexpr int32_t GIM_STOPWATCH_MAX_FRAMES = 360000;

// Type 177.
void gim_countdown_timer_create(Task* task);
bool gim_countdown_timer_update(Task* task);
bool gim_stopwatch_update(Task* task);

// Type 197: the placed object hands its parameters to the timer task and ends.
void gim_timer_task_create(Task* task);
bool gim_timer_task_end(Task* task);
void gim_timer_task_init(Task* task);
bool gim_timer_task_countdown_update(Task* task);
bool gim_timer_task_stopwatch_update(Task* task);

// Both types.
void gim_timer_draw(Task* task);

// Ends every timer task without its destroy (it has none): a timer never
// outlives its game. A new game, a restart and a loaded game call it.
void gim_timer_task_clear();
