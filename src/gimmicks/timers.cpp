/*
 * Counts time down or up by frames and shows it as eight textured cells. Both kinds of timer are
 * set up by timer_init and share the step, fade and draw helpers, so they differ mainly in what
 * ends them: placement conditions for the room timer, game flags for the timer task. Work holds
 * the frame within the second, the frames left and the shown digits, which are stepped separately
 * and must advance together. The update functions test for fading and stopping before they count,
 * so a timer that is ending no longer changes its time.
 */
#include "gimmicks/timers.h"

#include <algorithm>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "world/scriptdata.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/slot.h"

namespace {

// The TM_INT_ values index ints, while the three TM_INTRO_ values at the end are phases kept in a
// work slot.
enum : int {
    TM_INT_X = 0,
    TM_INT_Y = 1,
    TM_INT_MINUTES = 2,
    TM_INT_SECONDS = 3,
    TM_INT_MODE = 4,
    TM_INT_WARNING = 5,
    TM_INT_TICK_SOUND = 6,
    TM_INT_WARNING_SOUND = 7,
    TM_INT_LAST_SOUND = 8,
    TM_INT_HOLD_FLAG = 9,
    TM_INT_TIME_UP_FLAG = 10,
    TM_INT_STOP_FLAG = 11,
    TM_INTRO_DONE = 0,
    TM_INTRO_GROW = 1,
    TM_INTRO_SLIDE = 2,
};

constexpr int32_t TM_FRAMES_PER_SECOND = 60;
constexpr int32_t TM_FRAMES_PER_MINUTE = 3600;
// The shortest time the growing phase can last; the scale usually takes longer to settle.
constexpr int32_t TM_INTRO_FRAMES = 60;
constexpr float TM_INTRO_X = 264.0f;   // the countdown's intro stands centred on the screen
constexpr float TM_INTRO_DROP = 70.0f;  // below its home
constexpr float TM_INTRO_SCALE = 2.0f;
constexpr float TM_INTRO_EASE = 0.075f;
constexpr uint8_t TM_FADE_STEP = 5;
constexpr uint8_t TM_WARNING_RED = 200;
// Turns frames into hundredths and is cut to a whole number: 30 frames give 49 and 59 give 98, so
// the result stays below 100.
constexpr float TM_HUNDREDTHS_PER_FRAME = 1.666f;
constexpr int32_t TM_SE_PRIORITY = 15;

// Mode 2 and 3 stopwatches race the extra stage's best time and keep their result.
constexpr int32_t TM_MODE_RECORD = 2;
constexpr int32_t TM_MODE_RECORD_B = 3;

constexpr uint32_t TM_FW0_HELD = 0x2000;        // word 0: the timer tasks neither count nor fade
constexpr uint32_t TM_FW1_STOPWATCH_HELD = 0x100;  // word 1: stopwatches stand still
constexpr uint32_t TM_FW4_STOPWATCH = 0x800;    // word 4: a stopwatch task runs

// The digit cells of the effect sheet: digit d at (48 + 16 d, 220), 16 x 20; the
// colon at (40, 220), 8 x 20. The display's centre is 56, 10 from its corner.
constexpr float TM_DIGIT_U = 48.0f, TM_DIGIT_STEP = 16.0f, TM_CELL_V = 220.0f;
constexpr float TM_DIGIT_W = 16.0f, TM_COLON_U = 40.0f, TM_COLON_W = 8.0f, TM_CELL_H = 20.0f;
constexpr float TM_CENTRE_X = 56.0f, TM_CENTRE_Y = 10.0f;
constexpr int TM_COLON = -1;

uint8_t timer_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

void timer_set_alpha(Task* t, uint8_t alpha)
{
    // The corner alpha is the only store of the display's opacity, so the fades read their
    // progress back from corner 0 and all corners must stay equal.
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = alpha;
}

void timer_sound(int32_t id)
{
    if (id >= 0)
        se_play(id, TM_SE_PRIORITY);
}

// A flag named by a placement: outside the table it reads 0 and takes nothing.
uint8_t timer_flag(int32_t flag)
{
    return flag >= 0 ? scriptdata_read_flag(flag) : 0;
}

void timer_raise_flag(int32_t flag)
{
    // The upper bound is tested before the cast, which would turn 65536 into flag 0.
    if (flag >= 0 && flag < FLAG_COUNT)
        flag_op(1, FLAG_OP_SET, uint16_t(flag));
}

// A new timer: a countdown grows in from the middle of the screen below its
// home; a stopwatch stands at home showing 00:00:00.
void timer_init(Task* t, bool countdown, int32_t frames, int32_t first_frame)
{
    const float home_x = float(t->ints[TM_INT_X]), home_y = float(t->ints[TM_INT_Y]);
    // Decides when the first second ends: from 0 it takes 60 frames, from 60 it ends on the first
    // frame.
    t->work[GIM_TIMER_WORK_FRAME] = first_frame;
    t->work[GIM_TIMER_WORK_LEFT] = frames;
    // Seconds to frames, so that it can be compared with the frames left: 10 becomes 600.
    t->work[GIM_TIMER_WORK_WARN_AT] = t->ints[TM_INT_WARNING] * TM_FRAMES_PER_SECOND;
    t->work[GIM_TIMER_WORK_WARNING] = 0;
    t->work[GIM_TIMER_WORK_MINUTES] = countdown ? t->ints[TM_INT_MINUTES] : 0;
    t->work[GIM_TIMER_WORK_SECONDS] = countdown ? t->ints[TM_INT_SECONDS] : 0;
    t->work[GIM_TIMER_WORK_HUNDREDTHS] = 0;
    t->work[GIM_TIMER_WORK_INTRO] = countdown ? TM_INTRO_GROW : TM_INTRO_DONE;
    t->work[GIM_TIMER_WORK_INTRO_FRAMES] = TM_INTRO_FRAMES;
    t->work[GIM_TIMER_WORK_ELAPSED] = 0;
    t->floats[GIM_TIMER_FLOAT_X] = countdown ? TM_INTRO_X : home_x;
    t->floats[GIM_TIMER_FLOAT_Y] = countdown ? home_y + TM_INTRO_DROP : home_y;
    t->floats[GIM_TIMER_FLOAT_HOME_X] = home_x;
    t->floats[GIM_TIMER_FLOAT_HOME_Y] = home_y;
    t->floats[GIM_TIMER_FLOAT_SCALE] = countdown ? TM_INTRO_SCALE : 1.0f;
    t->state = GIM_TIMER_RUNNING;
    t->depth = GIM_TIMER_DEPTH;
    t->z = float(GIM_TIMER_DEPTH);
    sprite_init_on_system_texture1(&t->sprite);
    // A countdown starts unseen and timer_intro fades it in. A stopwatch skips the intro and keeps
    // the alpha its sprite was given.
    if (countdown)
        timer_set_alpha(t, 0);
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_timer_draw;
}

int32_t timer_length(const Task* t)
{
    // The time in frames: 1 minute and 30 seconds give 3600 + 1800 = 5400.
    return t->ints[TM_INT_MINUTES] * TM_FRAMES_PER_MINUTE + t->ints[TM_INT_SECONDS] * TM_FRAMES_PER_SECOND;
}

// The countdown's grow-and-slide entrance, one frame.
void timer_intro(Task* t)
{
    float& scale = t->floats[GIM_TIMER_FLOAT_SCALE];
    int32_t& phase = t->work[GIM_TIMER_WORK_INTRO];
    if (phase == TM_INTRO_GROW) {
        int32_t& left = t->work[GIM_TIMER_WORK_INTRO_FRAMES];
        if (left > 0)
            left--;
        // Five a frame reaches 255 after 51 frames, before this phase can end. The sum is an int,
        // so it is capped before it could wrap in eight bits.
        timer_set_alpha(t, uint8_t(std::min(255, timer_alpha(t) + 5)));
        if (scale > 1.0f) {
            // The part above 1 shrinks by 7.5 percent a frame. From scale 2 it needs about 119
            // frames to fall under 0.0001, where it is set to exactly 1 so that the phase can end.
            scale += (1.0f - scale) * TM_INTRO_EASE;
            if (scale < 1.0001f)
                scale = 1.0f;
        }
        if (scale <= 1.0f && left == 0)
            phase = TM_INTRO_SLIDE;
    } else if (phase == TM_INTRO_SLIDE) {
        float& x = t->floats[GIM_TIMER_FLOAT_X];
        float& y = t->floats[GIM_TIMER_FLOAT_Y];
        const float hx = t->floats[GIM_TIMER_FLOAT_HOME_X], hy = t->floats[GIM_TIMER_FLOAT_HOME_Y];
        x += (hx - x) * TM_INTRO_EASE;
        y += (hy - y) * TM_INTRO_EASE;
        const float dx = hx - x, dy = hy - y;
        // Easing alone would only creep toward home, so it snaps there once it is less than a
        // pixel away.
        if (dx * dx + dy * dy < 1.0f) {
            x = hx;
            y = hy;
            phase = TM_INTRO_DONE;
        }
    }
}

void timer_begin_warning(Task* t)
{
    // A latch that only timer_init clears. The countdown uses it to change its sounds and the
    // stopwatch to stop using up its limit.
    t->work[GIM_TIMER_WORK_WARNING] = 1;
    for (auto& corner : t->sprite.corner_colours)
        corner[0] = TM_WARNING_RED;
}

// One frame of a countdown; true once no frames are left.
bool timer_countdown_step(Task* t)
{
    int32_t& frame = t->work[GIM_TIMER_WORK_FRAME];
    int32_t& left = t->work[GIM_TIMER_WORK_LEFT];
    // The end is reported on the call after the last frame was used, so a length of 600 returns
    // false 600 times first. A length of zero ends at once.
    if (left <= 0)
        return true;
    frame++;
    left--;
    // Within a second only the hundredths change, running downward: frame 1 shows 98 and frame 59
    // shows 1. Sounds, warning and seconds are handled at the end of a second.
    if (frame < TM_FRAMES_PER_SECOND) {
        t->work[GIM_TIMER_WORK_HUNDREDTHS] = int32_t(float(TM_FRAMES_PER_SECOND - frame) * TM_HUNDREDTHS_PER_FRAME);
        return false;
    }
    frame = 0;
    t->work[GIM_TIMER_WORK_HUNDREDTHS] = 0;
    if (t->work[GIM_TIMER_WORK_WARNING]) {
        timer_sound(left == 0 ? t->ints[TM_INT_LAST_SOUND] : t->ints[TM_INT_WARNING_SOUND]);
    } else if (left < t->work[GIM_TIMER_WORK_WARN_AT]) {
        // The warning can begin only at the end of a second and only below the threshold. With 600
        // frames, a second that ends with exactly 600 left still ticks normally and the next one,
        // at 540, warns.
        timer_begin_warning(t);
        timer_sound(t->ints[TM_INT_WARNING_SOUND]);
    } else {
        timer_sound(t->ints[TM_INT_TICK_SOUND]);
    }
    int32_t& minutes = t->work[GIM_TIMER_WORK_MINUTES];
    int32_t& seconds = t->work[GIM_TIMER_WORK_SECONDS];
    // Borrows from the minutes, so 2:00 goes to 1:59. With no minutes left the seconds stay at 0
    // and do not turn negative.
    if (--seconds < 0) {
        if (minutes == 0) {
            seconds = 0;
        } else {
            seconds = 59;
            minutes--;
        }
    }
    return false;
}

void timer_show_zero(Task* t)
{
    t->work[GIM_TIMER_WORK_MINUTES] = 0;
    t->work[GIM_TIMER_WORK_SECONDS] = 0;
    t->work[GIM_TIMER_WORK_HUNDREDTHS] = 0;
}

// A stopwatch's frame counts until the elapsed time reaches its maximum.
void stopwatch_count(Task* t)
{
    // At the maximum the frame stops too, and the shown time stands still with it, since
    // stopwatch_show advances only by the frame.
    if (t->work[GIM_TIMER_WORK_ELAPSED] < GIM_STOPWATCH_MAX_FRAMES) {
        t->work[GIM_TIMER_WORK_FRAME]++;
        t->work[GIM_TIMER_WORK_ELAPSED]++;
    }
}

// Until the warning phase the limit is used up frame by frame; true when this
// frame used its last frame and the warning phase began.
bool stopwatch_use_frame(Task* t)
{
    // Because of the latch the limit is reported once, and the frames left are not lowered any
    // further.
    if (t->work[GIM_TIMER_WORK_WARNING])
        return false;
    // A limit of 600 returns true on the 600th call; a limit of 0 does so on the first.
    if (--t->work[GIM_TIMER_WORK_LEFT] >= 1)
        return false;
    timer_begin_warning(t);
    return true;
}

// The shown time counts up.
void stopwatch_show(Task* t)
{
    int32_t& frame = t->work[GIM_TIMER_WORK_FRAME];
    if (frame < TM_FRAMES_PER_SECOND) {
        t->work[GIM_TIMER_WORK_HUNDREDTHS] = int32_t(float(frame) * TM_HUNDREDTHS_PER_FRAME);
        return;
    }
    // Reached on the 60th frame, which counts as a full second: 00:59 becomes 01:00.
    if (++t->work[GIM_TIMER_WORK_SECONDS] > 59) {
        t->work[GIM_TIMER_WORK_MINUTES]++;
        t->work[GIM_TIMER_WORK_SECONDS] = 0;
    }
    frame = 0;
    t->work[GIM_TIMER_WORK_HUNDREDTHS] = 0;
}

// Five alpha a frame; false once nothing is left to see.
bool timer_fade(Task* t)
{
    // From 255 the alpha reaches 0 on the 51st call, which returns false. Update functions pass
    // that result on, so the task ends with its fade. A countdown stopped early in its intro has
    // less alpha and ends sooner.
    const uint8_t alpha = timer_alpha(t);
    const uint8_t next = alpha > TM_FADE_STEP ? uint8_t(alpha - TM_FADE_STEP) : 0;
    timer_set_alpha(t, next);
    return next > 0;
}

bool timer_task_held()
{
    return (flag_words[0] & TM_FW0_HELD) != 0;
}

}  // namespace

// ================================================================ room timer

void gim_countdown_timer_create(Task* t)
{
    const bool countdown = t->ints[TM_INT_MODE] == 0;
    // The countdown starts on the last frame of a second, so its first frame ticks.
    timer_init(t, countdown, timer_length(t), countdown ? TM_FRAMES_PER_SECOND : 0);
    t->update_fn = countdown ? gim_countdown_timer_update : gim_stopwatch_update;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_countdown_timer_update(Task* t)
{
    // Tested first, so after the end neither the conditions nor the step run again and the slot is
    // released once.
    if (t->state == GIM_TIMER_FADING)
        return timer_fade(t);
    // Failed conditions only fade the timer out; the release below belongs to time that has run
    // out.
    if (!flag_run_conditions(t)) {
        t->state = GIM_TIMER_FADING;
        return true;
    }
    // The time already runs during the entrance.
    timer_intro(t);
    if (timer_countdown_step(t)) {
        timer_show_zero(t);
        t->state = GIM_TIMER_FADING;
        t->life = 0;
        slot_release(t, 0);
    }
    return true;
}

bool gim_stopwatch_update(Task* t)
{
    // A stopped stopwatch does not fade here: it returns true and stays on the screen with its
    // last time.
    if (t->state != GIM_TIMER_RUNNING)
        return true;
    if (!flag_run_conditions(t)) {
        t->state = GIM_TIMER_FADING;
        return true;
    }
    // Once the limit is used up the count stands still, while the conditions above are still
    // tested. The frame that used it up was still counted and shown, so a limit of 10 seconds
    // stops at 00:10:00.
    if (t->work[GIM_TIMER_WORK_LEFT] <= 0 || (flag_words[1] & TM_FW1_STOPWATCH_HELD))
        return true;
    stopwatch_count(t);
    stopwatch_use_frame(t);
    stopwatch_show(t);
    return true;
}

// ================================================================ timer task

void gim_timer_task_create(Task* t)
{
    // Every int is passed on in order, so the new task finds its parameters at the same indexes as
    // the placed object.
    for (int i = 0; i < TASK_INT_ARG_MAX; i++)
        task_push_int(t->ints[i]);
    task_spawn_pos.x = 0.0f;
    task_spawn_pos.y = 0.0f;
    // If no task could be made, the arguments pushed above are cleared again.
    if (!task_create(GIM_TIMER_LIST, gim_timer_task_init))
        slot_clear_args();
    t->update_fn = gim_timer_task_end;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_timer_task_end(Task*)
{
    return false;
}

void gim_timer_task_init(Task* t)
{
    const int32_t mode = t->ints[TM_INT_MODE];
    if (mode == 0) {
        timer_init(t, true, timer_length(t), 0);
        t->update_fn = gim_timer_task_countdown_update;
        return;
    }
    int32_t limit = timer_length(t);
    // The two record modes ignore the placed minutes and seconds. A best time of 0 counts as none,
    // and the limit is then the longest time a stopwatch can count.
    if (mode == TM_MODE_RECORD || mode == TM_MODE_RECORD_B)
        limit = exstage_best_frames != 0 ? exstage_best_frames : GIM_STOPWATCH_MAX_FRAMES;
    timer_init(t, false, limit, 0);
    t->update_fn = gim_timer_task_stopwatch_update;
    flag_words[4] |= TM_FW4_STOPWATCH;
}

bool gim_timer_task_countdown_update(Task* t)
{
    // Comes before everything else, so a held timer neither counts nor fades and does not react to
    // its stop flag until it is released.
    if (timer_task_held())
        return true;
    if (t->state == GIM_TIMER_TASK_FADING)
        return timer_fade(t);
    const bool stop = timer_flag(t->ints[TM_INT_STOP_FLAG]) != 0;
    // After the end it keeps showing zeros until the stop flag is set. State 1 means time up here
    // but fading in the stopwatch, so the countdown fades in state 2.
    if (t->state == GIM_TIMER_TIME_UP) {
        if (stop)
            t->state = GIM_TIMER_TASK_FADING;
        return true;
    }
    // Tested before the hold flag, so a timer on hold can still be stopped.
    if (stop) {
        t->state = GIM_TIMER_TASK_FADING;
        return true;
    }
    if (timer_flag(t->ints[TM_INT_HOLD_FLAG]) != 0)
        return true;
    timer_intro(t);
    if (timer_countdown_step(t)) {
        timer_show_zero(t);
        // Raised once, since the state set next keeps later updates from getting here.
        timer_raise_flag(t->ints[TM_INT_TIME_UP_FLAG]);
        t->state = GIM_TIMER_TIME_UP;
        t->life = 0;
    }
    return true;
}

bool gim_timer_task_stopwatch_update(Task* t)
{
    if (timer_task_held())
        return true;
    if (t->state == GIM_TIMER_FADING)
        return timer_fade(t);
    if (timer_flag(t->ints[TM_INT_STOP_FLAG]) != 0) {
        t->state = GIM_TIMER_FADING;
        const int32_t mode = t->ints[TM_INT_MODE];
        // The result is stored as the fade begins, before this frame is counted, and the state
        // change keeps it from being written again.
        if (mode == TM_MODE_RECORD || mode == TM_MODE_RECORD_B)
            exstage_clear_frames = t->work[GIM_TIMER_WORK_ELAPSED];
        return true;
    }
    if ((flag_words[1] & TM_FW1_STOPWATCH_HELD) || timer_flag(t->ints[TM_INT_HOLD_FLAG]) != 0)
        return true;
    stopwatch_count(t);
    // Passing the limit raises the flag and turns on the warning colour, but this stopwatch goes
    // on counting, unlike the room's.
    if (stopwatch_use_frame(t))
        timer_raise_flag(t->ints[TM_INT_TIME_UP_FLAG]);
    stopwatch_show(t);
    return true;
}

void gim_timer_task_clear()
{
    for (int i = 0; task_pool && i < task_capacity; i++) {
        Task* t = &task_pool[i];
        // Tasks are recognised by their create function, so other tasks in the pool are left
        // alone. The placed object was made by a different one and does not match either.
        if (t->active && t->create_fn == gim_timer_task_init)
            task_kill(t);
    }
}

// ================================================================ the display

void gim_timer_draw(Task* t)
{
    const float px = t->floats[GIM_TIMER_FLOAT_X], py = t->floats[GIM_TIMER_FLOAT_Y];
    const float sx = screen_shake_offset.x, sy = screen_shake_offset.y;
    // Keeps the texel column inside the ten digit cells whatever the number is.
    auto digit = [](int32_t v) { return std::clamp(v, 0, 9); };
    const int32_t m = t->work[GIM_TIMER_WORK_MINUTES], s = t->work[GIM_TIMER_WORK_SECONDS];
    const int32_t h = t->work[GIM_TIMER_WORK_HUNDREDTHS];
    // The offsets add up the cell widths, 16 for a digit and 8 for a colon, to 112 in all, so the
    // middle is at 56.
    const struct {
        float dx;
        int value;  // a digit, or TM_COLON
    } cells[8] = {{0, digit(m / 10)},  {16, digit(m % 10)}, {32, TM_COLON},       {40, digit(s / 10)},
                  {56, digit(s % 10)}, {72, TM_COLON},      {80, digit(h / 10)}, {96, digit(h % 10)}};
    obj_prepare_draw(t);
    // The pivot takes the same shake offset as the cells, so the display grows about its own
    // centre even while the screen shakes.
    math_set_rotation_scale_about(0.0f, t->floats[GIM_TIMER_FLOAT_SCALE], px + TM_CENTRE_X - sx,
                                  py + TM_CENTRE_Y - sy);
    const uint8_t alpha = timer_alpha(t);
    // Four corners for each of the eight cells; the number must follow the table above.
    gx_begin(GX_QUADS, 4 * 8);
    for (const auto& c : cells) {
        if (c.value == TM_COLON)
            sprite_set_uv_rect(&t->sprite, TM_COLON_U, TM_CELL_V, TM_COLON_W, TM_CELL_H);
        else
            sprite_set_uv_rect(&t->sprite, TM_DIGIT_U + TM_DIGIT_STEP * float(c.value), TM_CELL_V, TM_DIGIT_W,
                               TM_CELL_H);
        sprite_emit_quad_transformed(&t->sprite, px + c.dx - sx, py - sy, t->z, alpha, 0);
    }
    gx_end();
}
