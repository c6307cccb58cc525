// Frame pacing: the sleep that pads a frame to 16 ms, chosen by calibration
// (a coarse system sleep only pays where sleeping overshoots), and the running
// game's clocks.
#pragma once
#include <cstdint>

enum : int32_t {
    FRAME_MS = 16,
    FRAME_COARSE_MIN_MS = 10,  // the coarse wait only sleeps more than this
    FRAME_CALIBRATE_SLEEPS = 60,
    FRAME_CALIBRATE_SLEEP_MS = 5,
    FRAME_CALIBRATE_LATE_MS = 6,
};

// Sleeps the rest of a frame; ms is 16 minus the time the frame took (may be negative).
using FrameSleepFn = void (*)(int32_t ms);

// Chosen by world_calibrate_sleep.
extern FrameSleepFn frame_sleep_fn;

// The running game's clocks, kept by the field-mode controller and put back by
// its reset (fieldctl_reset): the frame counter, advanced by the controller
// unless the world is paused, which the world's animated gimmicks and tiles read
// to keep their phases in step and effects that want a cheap varying value read
// (the screen shake); and the play time in milliseconds, 0 to 359999000.
extern uint32_t play_frame_counter;
extern int32_t play_time_ms;

// The idle-frame count of slow motion (every game frame is followed by that many
// frames of input and sound only), set by the game thread once it runs frames;
// null before. Guardians raise it at a defeat and the defeat mark clears it.
extern int32_t* slow_motion_frames;

void world_calibrate_sleep();
void game_frame_sleep_fine(int32_t ms);
void game_frame_sleep_coarse(int32_t ms);

// Start-up state (the fine sleep), for tests.
void pacing_reset();
