/*
 * Drives the colour tint and the shake offset that are handed to the composition. A fade is a task
 * that counts raw levels up, waits at full colour for fade_resume, then ramps down or drops the
 * tint at once; its colours reach the overlay through fade_set_overlay_state. A shake is a task
 * that rewrites screen_shake_offset on its updates until its time is up or a stop is requested.
 * Requests and progress travel as bits in flag_words. The busy bit admits one fade at a time,
 * while shakes may overlap and share one offset, so the last to update decides it.
 */
#include "render/fade.h"

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "render/compose.h"
#include "render/texture.h"

// The same values stand in fade_reset, so change both together. Subtracting colour 0 leaves the
// picture as it is.
FadeState fade_state = {0.0f, 0.0f, 640.0f, 480.0f, 0, 0, 0, 0, 255};
ShakeOffset screen_shake_offset = {0.0f, 0.0f};
int32_t shake_paused_count = 0;

void fade_reset()
{
    fade_state = FadeState{0.0f, 0.0f, 640.0f, 480.0f, 0, 0, 0, 0, 255};
    screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    shake_paused_count = 0;
}

// Keeps fade_state and overlay_sprite in step. The sprite takes only the size and the colour;
// position and mode live in fade_state alone.
void fade_set_overlay_state(float x, float y, float width, float height, uint8_t mode, uint8_t red,
                            uint8_t green, uint8_t blue, uint8_t alpha)
{
    fade_state.overlay_x = x;
    fade_state.overlay_y = y;
    fade_state.overlay_width = width;
    fade_state.overlay_height = height;
    fade_state.overlay_mode = mode;
    fade_state.overlay_red = red;
    fade_state.overlay_green = green;
    fade_state.overlay_blue = blue;
    fade_state.overlay_alpha = alpha;
    // The hand-over reads the colour from this copy's first corner.
    overlay_sprite.width = width;
    overlay_sprite.height = height;
    for (auto& corner : overlay_sprite.corner_colours) {
        corner[0] = red;
        corner[1] = green;
        corner[2] = blue;
        corner[3] = alpha;
    }
}

// ---- colour fades ----

static void fade_write_current(const Task* task)
{
    // Only the colour is replaced, from the task's clamped values; position, size, mode and alpha
    // pass through unchanged.
    fade_set_overlay_state(fade_state.overlay_x, fade_state.overlay_y, fade_state.overlay_width,
                           fade_state.overlay_height, fade_state.overlay_mode,
                           uint8_t(task->work[FADE_WORK_VALUE_RED]), uint8_t(task->work[FADE_WORK_VALUE_RED + 1]),
                           uint8_t(task->work[FADE_WORK_VALUE_RED + 2]), fade_state.overlay_alpha);
}

// Moves every channel's raw level by delta and clamps level - delay into its value.
// Returns how many channels are at target (255 when rising, 0 when falling).
static int fade_step_levels(Task* task, int32_t delta, int32_t target)
{
    fade_state.overlay_mode = task->ints[FADE_ARG_MODE] != 0;
    int at_target = 0;
    for (int c = 0; c < 3; c++) {
        int32_t& level = task->work[FADE_WORK_LEVEL_RED + c];
        level += delta;
        // The raw level runs past 255 until the most delayed channel is full. With step 7 and
        // delays 0 and 70, the level stops at 329: the delayed channel has 259, clamped to 255. On
        // the way down it drops first, to 252, while the other stays at 255 until the level falls
        // below that.
        int32_t value = level - task->ints[FADE_ARG_DELAY_RED + c];
        if (value < 0)
            value = 0;
        if (value > 255)
            value = 255;
        task->work[FADE_WORK_VALUE_RED + c] = value;
        if (value == target)
            at_target++;
    }
    // This reaches fade_state only; the callers follow with fade_write_current to bring
    // overlay_sprite up to date.
    fade_state.overlay_red = uint8_t(task->work[FADE_WORK_VALUE_RED]);
    fade_state.overlay_green = uint8_t(task->work[FADE_WORK_VALUE_RED + 1]);
    fade_state.overlay_blue = uint8_t(task->work[FADE_WORK_VALUE_RED + 2]);
    return at_target;
}

static void fade_ramp_up(Task* task)
{
    // The levels move only in state 0. With step 7 and no delay, 36 steps give 252 and the 37th
    // gives 259, clamped to 255, which ends the ramp.
    if (task->state == 0 && fade_step_levels(task, task->ints[FADE_ARG_STEP], 255) == 3) {
        task->state = 1;
        flag_words[0] |= FADE_FW0_REACHED;
    }
}

bool fade_update(Task* task)
{
    // While held, the task stays alive and the overlay keeps its last colour.
    if (flag_words[0] & FADE_FW0_HOLD)
        return true;
    // The states follow each other within one frame: a fade resumed while holding
    // already ramps down in the frame that sees the resume.
    fade_ramp_up(task);
    if (task->state == 1 && (flag_words[0] & FADE_FW0_RESUME))
        task->state = 2;
    if (task->state == 2 && fade_step_levels(task, -task->ints[FADE_ARG_STEP], 0) == 3) {
        // The last write puts colour 0 into the overlay before the task ends, so no tint is left
        // behind.
        fade_write_current(task);
        return false;
    }
    fade_write_current(task);
    return true;
}

bool fade_default_update(Task* task)
{
    if (flag_words[0] & FADE_FW0_HOLD)
        return true;
    fade_ramp_up(task);
    if (task->state == 1 && (flag_words[0] & FADE_FW0_RESUME)) {
        // No ramp down: the tint goes at once.
        task->work[FADE_WORK_VALUE_RED] = 0;
        task->work[FADE_WORK_VALUE_RED + 1] = 0;
        task->work[FADE_WORK_VALUE_RED + 2] = 0;
        // Adding colour 0 changes nothing in the picture.
        fade_state.overlay_mode = 1;
        fade_write_current(task);
        return false;
    }
    fade_write_current(task);
    return true;
}

void fade_destroy(Task*)
{
    // Clearing the busy bit lets the next fade start.
    flag_words[0] &= ~(FADE_FW0_BUSY | FADE_FW0_RESUME);
}

static void fade_init_task(Task* task, TaskBoolFn update)
{
    task->state = 0;
    // Covers the three raw levels and the three clamped values that follow them.
    for (int i = 0; i < 6; i++)
        task->work[FADE_WORK_LEVEL_RED + i] = 0;
    task->update_fn = update;
    task->destroy_fn = fade_destroy;
}

void fade_create(Task* task)
{
    fade_init_task(task, fade_update);
}

void fade_default_create(Task* task)
{
    fade_init_task(task, fade_default_update);
}

static void fade_start_with(int32_t delay_red, int32_t delay_green, int32_t delay_blue, int32_t mode, int32_t step,
                            TaskFn creator)
{
    // A request made during a running fade is dropped, not queued.
    if (flag_words[0] & FADE_FW0_BUSY)
        return;
    // The push order must match the FADE_ARG indices 0 to 4.
    task_push_int(delay_red);
    task_push_int(delay_green);
    task_push_int(delay_blue);
    task_push_int(mode);
    task_push_int(step);
    task_create(FADE_TASK_LIST, creator);
    // A leftover resume bit would send the new fade down as soon as it reached full colour.
    flag_words[0] = (flag_words[0] | FADE_FW0_BUSY) & ~FADE_FW0_RESUME;
}

void fade_start(int32_t delay_red, int32_t delay_green, int32_t delay_blue, int32_t mode, int32_t step)
{
    fade_start_with(delay_red, delay_green, delay_blue, mode, step, fade_create);
}

void fade_start_default()
{
    // Mode 0 subtracts, so full strength in all three channels gives black.
    fade_start_with(0, 0, 0, 0, 7, fade_default_create);
}

bool fade_resume()
{
    // Before full strength the request is refused and not remembered, so the caller has to ask
    // again. Success swaps the reached bit for the resume bit, which the waiting task looks for.
    if (!(flag_words[0] & FADE_FW0_REACHED))
        return false;
    flag_words[0] = (flag_words[0] & ~FADE_FW0_REACHED) | FADE_FW0_RESUME;
    return true;
}

// ---- screen shake ----

void fade_shake_create(Task* task)
{
    // Counted here and uncounted in fade_shake_destroy by the same argument, which must therefore
    // not change while the shake runs.
    if (task->ints[SHAKE_ARG_PAUSED_OK] != 0)
        shake_paused_count++;
    task->work[SHAKE_WORK_FRAMES] = 0;
    task->update_fn = fade_shake_update;
    task->after_hit_fn = fade_shake_after_hit;
    task->destroy_fn = fade_shake_destroy;
}

bool fade_shake_update(Task* task)
{
    uint32_t frame = play_frame_counter;
    float sign = (frame & 1u) ? 1.0f : -1.0f;
    uint32_t amplitude = uint32_t(task->ints[SHAKE_ARG_AMPLITUDE]);
    // An amplitude of 0 would divide by zero: such a shake stands still.
    uint32_t magnitude = amplitude ? ((frame * 109u + 1021u) % 32767u) % amplitude : 0u;
    float m = float(magnitude) * sign;
    screen_shake_offset.x = m * task->floats[SHAKE_ARG_FACTOR_X];
    screen_shake_offset.y = m * task->floats[SHAKE_ARG_FACTOR_Y];

    int32_t duration = task->ints[SHAKE_ARG_DURATION];
    // A duration of 0 or less sets no time limit; such a shake runs until a stop request.
    if (duration > 0) {
        if ((flag_words[0] & (FADE_FW0_PLAY_HELD | FADE_FW0_HOLD)) == 0)
            task->work[SHAKE_WORK_FRAMES]++;
        // The comparison lets the shake show for its full duration: with 30, the 31st counted
        // update ends it.
        if (task->work[SHAKE_WORK_FRAMES] > duration)
            return false;
    }
    if (flag_words[0] & FADE_FW0_STOP_SHAKES) {
        flag_words[0] &= ~FADE_FW0_STOP_SHAKES;
        return false;
    }
    // The flag is shared, so while it is set an ordinary shake shows during a held screen too.
    if ((flag_words[0] & FADE_FW0_PLAY_HELD) && !(flag_words[4] & FADE_FW4_SCROLL_PROOF_SHAKE))
        screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    return true;
}

bool fade_shake_after_hit(Task*)
{
    // The offset lives from the update to the end of the frame's draw.
    screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    return true;
}

void fade_shake_destroy(Task* task)
{
    screen_shake_offset = ShakeOffset{0.0f, 0.0f};
    if (task->ints[SHAKE_ARG_PAUSED_OK] != 0) {
        shake_paused_count--;
        // The flag stays up until the last scroll-proof shake has gone.
        if (shake_paused_count <= 0)
            flag_words[4] &= ~FADE_FW4_SCROLL_PROOF_SHAKE;
    }
}

static void fade_start_shake_with(int32_t duration, float factor_x, float factor_y, int32_t amplitude,
                                  int32_t paused_ok)
{
    // Integers and floats are indexed separately, each from 0, so the order within each kind must
    // match the SHAKE_ARG indices.
    task_push_int(duration);
    task_push_int(amplitude);
    task_push_int(paused_ok);
    task_push_float(factor_x);
    task_push_float(factor_y);
    task_create(SHAKE_TASK_LIST, fade_shake_create);
    // An old stop request must not end the new shake.
    flag_words[0] &= ~FADE_FW0_STOP_SHAKES;
}

void fade_start_shake(int32_t duration)
{
    // Vertical only, by at most 4 either way.
    fade_start_shake_with(duration, 0.0f, 1.0f, 5, 0);
}

void fade_start_shake_xy(int32_t duration, float factor_x, float factor_y, int32_t amplitude)
{
    fade_start_shake_with(duration, factor_x, factor_y, amplitude, 0);
}

void fade_start_shake_xy_paused(int32_t duration, float factor_x, float factor_y, int32_t amplitude)
{
    fade_start_shake_with(duration, factor_x, factor_y, amplitude, 1);
    flag_words[4] |= FADE_FW4_SCROLL_PROOF_SHAKE;
}

// ---- the overlay drawer ----

void fade_overlay_create(Task* task)
{
    task->depth = task->ints[0];
    // The task queues itself for drawing, so its depth decides when in the walk the overlay is
    // handed over.
    task->queue_draw_fn = drawq_enqueue_self;
    task->draw_fn = fade_overlay_draw;
}

void fade_overlay_draw(Task*)
{
    gx_hand_over_overlay();
}
