// The end-of-run watcher: the scripts end a run by setting game flag 1001 (the
// run failed) or 1000 (an extra stage cleared); a closing fade then tears the
// play down and opens the game-over screen or the result screen.
#include "audio/bgm.h"
#include "core/drawq.h"
#include "core/task.h"
#include "input/bindings.h"
#include "player/progress.h"
#include "screens/exstage.h"
#include "screens/gameover.h"
#include "world/flags.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/wipe.h"

namespace {

constexpr int16_t FADE_LIST = 0, NEXT_SCREEN_LIST = 1;
constexpr int32_t GAMEOVER_BLACK = 2;
constexpr float FADE_DEPTH = -11.0f;
constexpr int32_t MUSIC_FADE = 120;
constexpr uint32_t FW2_OVERLAY_OUT = 0x80000;
constexpr uint32_t FW1_FIELD_ACTIONS_OFF = 0x80 | 0x100;
constexpr uint32_t FW0_FAILED_FADE_DONE = 0x10000, FW0_CLEARED_FADE_DONE = 0x200;

struct FadeMode {
    int32_t length;
    float step, limit;
};
// Indexed by mode_of, so both mode constants have to be 0 or 1. Length and step are matched to the
// limit: 120 frames of 2.125 make 255, and 60 frames of 2.0 make 120. Change one number of a row
// and the darkness stops short or stands at its limit before the fade ends.
constexpr FadeMode fade_modes[2] = {{120, 2.125f, 255.0f}, {60, 2.0f, 120.0f}};

// Any argument other than the cleared value counts as a failed run, so a stray number cannot index
// past fade_modes.
int32_t mode_of(const Task* t)
{
    return t->ints[0] == EXSTAGE_END_CLEARED ? EXSTAGE_END_CLEARED : EXSTAGE_END_FAILED;
}

}  // namespace

void exstage_end_watcher_create(Task* t)
{
    t->update_fn = exstage_end_watcher_update;
}

// Polls the two flags once a frame. The failed flag is tested first, so it wins when both are set.
// Returning false ends the watcher, which keeps a second fade from starting while the flag is
// still 1.
bool exstage_end_watcher_update(Task*)
{
    int32_t mode;
    if (scriptdata_read_flag(EXSTAGE_FLAG_FAILED) == 1)
        mode = EXSTAGE_END_FAILED;
    else if (scriptdata_read_flag(EXSTAGE_FLAG_CLEARED) == 1)
        mode = EXSTAGE_END_CLEARED;
    else
        return true;
    // Pushed before the create because it becomes the fade's ints[0], which mode_of reads.
    task_push_int(mode);
    if (task_create(FADE_LIST, exstage_end_fade_create))
        return false;
    // No record for the fade: the next frame tries again.
    slot_clear_args();
    return true;
}

void exstage_end_fade_create(Task* t)
{
    const FadeMode& m = fade_modes[mode_of(t)];
    t->floats[EXSTAGE_END_FLOAT_ALPHA] = 0.0f;
    t->work[EXSTAGE_END_WORK_FRAMES] = 0;
    t->work[EXSTAGE_END_WORK_LENGTH] = m.length;
    t->floats[EXSTAGE_END_FLOAT_STEP] = m.step;
    t->floats[EXSTAGE_END_FLOAT_LIMIT] = m.limit;
    // Only a failed run pauses the music here; after a cleared run this fade leaves it alone.
    if (mode_of(t) == EXSTAGE_END_FAILED)
        bgm_request(-1, BGM_MODE_PAUSE, MUSIC_FADE);
    flag_words[2] |= FW2_OVERLAY_OUT;
    flag_words[1] |= FW1_FIELD_ACTIONS_OFF;
    t->depth = int32_t(FADE_DEPTH);
    t->floats[EXSTAGE_END_FLOAT_DEPTH] = FADE_DEPTH;
    t->state = 0;
    t->update_fn = exstage_end_fade_update;
    t->after_hit_fn = exstage_end_fade_hit;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = exstage_end_fade_draw;
}

bool exstage_end_fade_update(Task* t)
{
    // State 1 means the fade has finished: alpha stays at its limit and keeps the screen dark
    // until exstage_end_fade_hit acts.
    if (t->state != 0)
        return true;
    float& alpha = t->floats[EXSTAGE_END_FLOAT_ALPHA];
    alpha += t->floats[EXSTAGE_END_FLOAT_STEP];
    if (alpha >= t->floats[EXSTAGE_END_FLOAT_LIMIT])
        alpha = t->floats[EXSTAGE_END_FLOAT_LIMIT];
    // The frame count ends the fade, not the alpha, and the done bit is raised once, on the change
    // to state 1.
    if (++t->work[EXSTAGE_END_WORK_FRAMES] >= t->work[EXSTAGE_END_WORK_LENGTH]) {
        t->state = 1;
        flag_words[0] |= mode_of(t) == EXSTAGE_END_FAILED ? FW0_FAILED_FADE_DONE : FW0_CLEARED_FADE_DONE;
    }
    return true;
}

void exstage_end_fade_draw(Task* t)
{
    wipe_draw_black_screen(uint8_t(int32_t(t->floats[EXSTAGE_END_FLOAT_ALPHA])), t->floats[EXSTAGE_END_FLOAT_DEPTH]);
}

// Waits for state 1, then tears the play down before it creates the next screen, so the new task
// is not part of what the restart clears away.
bool exstage_end_fade_hit(Task* t)
{
    if (t->state != 1)
        return true;
    // Read before the restart, so the choice of screen does not depend on what the restart leaves
    // in the task.
    const int32_t mode = mode_of(t);
    world_restart_keeping_bit();
    if (mode == EXSTAGE_END_FAILED) {
        // The game-over screen reads this as its mode; 2 gives it a black ground under its veil.
        task_push_int(GAMEOVER_BLACK);
        if (!task_create(NEXT_SCREEN_LIST, menu_gameover_create))
            slot_clear_args();
    } else if (!task_create(NEXT_SCREEN_LIST, exstage_result_create)) {
        slot_clear_args();
    }
    input_lock_mask = -1;
    return false;
}
