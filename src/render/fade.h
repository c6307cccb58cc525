// Whole-screen effects: the overlay state that the end-of-frame composition applies
// to the finished picture (position, size, a colour added or subtracted), the colour
// fades that drive it, the screen shake, and the overlay drawer that hands both to
// the composition from its place in the draw order.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

struct FadeState {
    float overlay_x, overlay_y;           // offset of the game picture (normally 0)
    float overlay_width, overlay_height;  // size of its copy before the layout scale (normally 640 x 480)
    uint8_t overlay_mode;                 // 0 subtract the colour, otherwise add it
    uint8_t overlay_red, overlay_green, overlay_blue, overlay_alpha;
};

struct ShakeOffset {
    float x, y;
};

extern FadeState fade_state;
// Added to the overlay position by the hand-over; lives from the shake's update to
// the end of that frame's draw.
extern ShakeOffset screen_shake_offset;
// Running shakes that were started scroll-proof.
extern int32_t shake_paused_count;

// Flag-word bits used here (word 0 and word 4).
enum : uint32_t {
    FADE_FW0_PLAY_HELD = 1u << 0,         // a screen scroll or the save screen holds play
    FADE_FW0_HOLD = 1u << 18,             // fades do not advance, shakes do not count
    FADE_FW0_STOP_SHAKES = 1u << 21,      // every shake ends (the first that sees it clears it)
    FADE_FW0_BUSY = 1u << 25,             // a fade is running
    FADE_FW0_REACHED = 1u << 26,          // the running fade is at full strength
    FADE_FW0_RESUME = 1u << 27,           // the running fade may ramp back
    FADE_FW4_SCROLL_PROOF_SHAKE = 1u << 14,  // shakes show during a scroll
};

enum : int16_t {
    FADE_TASK_LIST = 3,
    SHAKE_TASK_LIST = 0,
};

// Fade task: ints 0..4 the arguments, work 0..2 the raw levels, work 3..5 the
// clamped values; state 0 ramp up, 1 hold, 2 ramp down.
enum : int {
    FADE_ARG_DELAY_RED = 0,
    FADE_ARG_DELAY_GREEN = 1,
    FADE_ARG_DELAY_BLUE = 2,
    FADE_ARG_MODE = 3,
    FADE_ARG_STEP = 4,
    FADE_WORK_LEVEL_RED = 0,
    FADE_WORK_VALUE_RED = 3,
};
// Shake task: ints 0..2 duration, amplitude, scroll-proof; floats 0, 1 the factors;
// work 0 the counted frames.
enum : int {
    SHAKE_ARG_DURATION = 0,
    SHAKE_ARG_AMPLITUDE = 1,
    SHAKE_ARG_PAUSED_OK = 2,
    SHAKE_ARG_FACTOR_X = 0,
    SHAKE_ARG_FACTOR_Y = 1,
    SHAKE_WORK_FRAMES = 0,
};

// Writes fade_state and its copy in overlay_sprite.
void fade_set_overlay_state(float x, float y, float width, float height, uint8_t mode, uint8_t red,
                            uint8_t green, uint8_t blue, uint8_t alpha);

// A colour fade, unless one is running.
void fade_start(int32_t delay_red, int32_t delay_green, int32_t delay_blue, int32_t mode, int32_t step);
// To black in 37 frames; a resume takes the tint off at once.
void fade_start_default();
// True once, when the running fade is at full strength.
bool fade_resume();

void fade_start_shake(int32_t duration);
void fade_start_shake_xy(int32_t duration, float factor_x, float factor_y, int32_t amplitude);
// The same, but its offset also shows while a screen scroll runs.
void fade_start_shake_xy_paused(int32_t duration, float factor_x, float factor_y, int32_t amplitude);

// Task callbacks.
void fade_create(Task* task);
void fade_default_create(Task* task);
bool fade_update(Task* task);
bool fade_default_update(Task* task);
void fade_destroy(Task* task);
void fade_shake_create(Task* task);
bool fade_shake_update(Task* task);
bool fade_shake_after_hit(Task* task);
void fade_shake_destroy(Task* task);
// The overlay drawer: depth from its first int argument.
void fade_overlay_create(Task* task);
void fade_overlay_draw(Task* task);

// Start-up state, for tests: overlay 640 x 480 at (0, 0), colour 0 subtract, alpha
// 255; no shake offset, no scroll-proof shakes.
void fade_reset();
