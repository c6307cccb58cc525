/*
 * Picks at run time how later frames will sleep: it times short system sleeps and points
 * frame_sleep_fn at the matching function, skipping the measurement in full screen.
 */
#include "core/pacing.h"

#include "core/window_words.h"
#include "platform/clock.h"

FrameSleepFn frame_sleep_fn = game_frame_sleep_fine;
uint32_t play_frame_counter = 0;
int32_t play_time_ms = 0;
int32_t* slow_motion_frames = nullptr;

void pacing_reset()
{
    frame_sleep_fn = game_frame_sleep_fine;
}

void game_frame_sleep_fine(int32_t ms)
{
    // An overrun frame passes a negative ms; cast to unsigned, -1 would sleep for about 49 days.
    if (ms > 0)
        clock_sleep_ms(uint32_t(ms));
}

void game_frame_sleep_coarse(int32_t ms)
{
    // Where the system sleep overshoots, a short sleep would cost a whole frame.
    if (ms > FRAME_COARSE_MIN_MS)
        clock_sleep_ms(uint32_t(ms));
}

void world_calibrate_sleep()
{
    if (fullscreen.load()) {
        frame_sleep_fn = game_frame_sleep_fine;
        return;
    }
    int late = 0;
    for (int i = 0; i < FRAME_CALIBRATE_SLEEPS; i++) {
        uint32_t before = clock_ms();
        clock_sleep_ms(FRAME_CALIBRATE_SLEEP_MS);
        if (clock_ms() - before > uint32_t(FRAME_CALIBRATE_LATE_MS))
            late++;
    }
    // One late sleep is tolerated; a second selects the coarse function.
    frame_sleep_fn = late > 1 ? game_frame_sleep_coarse : game_frame_sleep_fine;
}
