/*
 * Plays the player's death, drowning and sinking as one task whose first int picks the kind.
 * Creation prepares the player's pose and the kind's counters, then each update hands over to the
 * stepper of that kind. The steppers share one frame counter and report the end through the done
 * slot, which the after-hit callback tests; it then restarts the world, creates the game-over
 * screen and lets the task go. Pose changes are skipped while the player reference is not valid,
 * and the counting goes on.
 */
#include "player/player_end.h"

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "input/bindings.h"
#include "player/player.h"
#include "player/player_pose.h"
#include "screens/gameover.h"
#include "world/flags.h"
#include "player/progress.h"

namespace {

constexpr int32_t SEQUENCE_DEPTH = -9;
constexpr int32_t POSE_STEP_FIRST = 3;   // the pose sequences count their steps from 3
constexpr int32_t POSE_STEP_END = 12;    // after the ninth step
constexpr int32_t FINAL_WAIT = 200;
constexpr int32_t SINK_PAUSE_AT = 60;
constexpr int32_t SINK_END_AFTER = 240;
constexpr float SINK_PUSH = 0.35f;
// The pose frames the two sinking deaths hold.
constexpr uint16_t SINK_DOWN_FRAME = 17;
constexpr uint16_t SINK_RIGHT_FRAME = 18;

Task* live_player()
{
    return player_ref_valid ? player_ref : nullptr;
}

void show_pose_frame(uint16_t frame)
{
    if (Task* p = live_player())
        player_set_pose_frame(p, frame);
}

void finish(Task* t)
{
    t->work[SEQUENCE_WORK_DONE] = 1;
    flag_words[0] |= FW0_SEQUENCE_ENDING;
}

// Pose frame i is held for holds[i] updates. The step index starts at 3 and the pose frame at 0,
// so the two stay 3 apart. Each hold must be at least 1: pose_step counts up before it compares,
// so a 0 would not match.
void set_holds(Task* t, const int32_t (&holds)[9])
{
    for (int i = 0; i < 9; i++)
        t->work[SEQUENCE_WORK_HOLDS + i] = holds[i];
    t->work[SEQUENCE_WORK_STEP_INDEX] = POSE_STEP_FIRST;
    t->anim_seq = 0;
}

// Kind 0: the death poses 0..14, four frames each but for the longer steps.
void death_step(Task* t)
{
    const int32_t step = t->state;
    show_pose_frame(uint16_t(step));
    // Counted from state 0, the steps take 11 * 4 + 2 * 15 + 80 = 154 updates.
    const int32_t length = step == 13 ? 80 : (step == 6 || step == 12) ? 15 : 4;
    if (++t->work[SEQUENCE_WORK_FRAMES] < length)
        return;
    t->work[SEQUENCE_WORK_FRAMES] = 0;
    if (step == 13)
        flag_words[0] |= FW0_SEQUENCE_ENDING;
    t->state = step + 1;
    if (t->state >= 14) {
        // Pose 14 is set here and not by a further step, since the done mark lets the after-hit
        // callback end the task first.
        show_pose_frame(14);
        t->work[SEQUENCE_WORK_DONE] = 1;
    }
}

// Kinds 1 and 2: the player sinks while the pose frames follow the hold lengths.
void pose_step(Task* t)
{
    player_add_push(0.0f, SINK_PUSH);
    int32_t& index = t->work[SEQUENCE_WORK_STEP_INDEX];
    int32_t& frames = t->work[SEQUENCE_WORK_FRAMES];
    // Index 3 reads the first hold. The drowning holds add up to 90 updates, the deep ones to 85.
    if (++frames != t->work[SEQUENCE_WORK_HOLDS + index - POSE_STEP_FIRST])
        return;
    frames = 0;
    index += 1;
    if (index >= POSE_STEP_END) {
        // The next update takes the waiting branch. The counter was just zeroed, so the wait ends
        // on its 201st update, and the push stops with the change of kind.
        t->ints[SEQUENCE_INT_KIND] = SEQUENCE_FINAL_WAIT;
        return;
    }
    t->anim_seq = uint16_t(t->anim_seq + 1);
    show_pose_frame(t->anim_seq);
}

void sink_step(Task* t, bool down)
{
    // The offset grows by 1 an update, so from 0 it is full after 44 updates down or 38 aside,
    // before the pause bit is set at 60. The end follows at update 241.
    const int32_t frames = ++t->work[SEQUENCE_WORK_FRAMES];
    if (down) {
        if (player_state.sink_y < 44.0f)
            player_state.sink_y += 1.0f;
        show_pose_frame(SINK_DOWN_FRAME);
    } else {
        if (player_state.sink_x < 38.0f)
            player_state.sink_x += 1.0f;
        show_pose_frame(SINK_RIGHT_FRAME);
    }
    if (frames == SINK_PAUSE_AT)
        task_pause_bits |= TASK_PAUSE_TRANSITION;
    if (frames > SINK_END_AFTER)
        finish(t);
}

}  // namespace

void player_sequence_create(Task* t)
{
    t->depth = SEQUENCE_DEPTH;
    t->update_fn = player_sequence_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = obj_nop_callback;
    t->after_hit_fn = player_sequence_end;
    t->work[SEQUENCE_WORK_FRAMES] = 0;
    t->work[SEQUENCE_WORK_DONE] = 0;
    Task* p = live_player();
    switch (t->ints[SEQUENCE_INT_KIND]) {
    case SEQUENCE_DEATH:
        player_state.pose_key = 0;
        player_state.pose_timer = 0;
        if (p)
            p->anim_seq = POSE_DYING;
        break;
    case SEQUENCE_DROWN:
        set_holds(t, {5, 5, 5, 5, 5, 25, 5, 5, 30});
        player_state.pose_key = 0;
        player_state.pose_timer = 0;
        if (p)
            p->anim_seq = POSE_DROWN;
        break;
    case SEQUENCE_DROWN_DEEP:
        set_holds(t, {5, 5, 5, 5, 5, 5, 5, 5, 45});
        if (p)
            p->anim_seq = POSE_DROWN_DEEP;
        break;
    case SEQUENCE_SINK_DOWN:
        player_state.sink_y = 0.0f;
        flag_words[4] |= FW4_SINKING_DOWN;
        [[fallthrough]];
    case SEQUENCE_SINK_ASIDE:
        player_state.sink_x = 0.0f;
        player_state.pose_key = 0;
        player_state.pose_timer = 0;
        flag_words[4] |= FW4_SINKING;
        if (p) {
            p->anim_seq = POSE_SINK;
            player_state.sink_pos_x = p->x;
            player_state.sink_pos_y = p->y;
        }
        input_lock_mask = 0;
        break;
    default: break;
    }
}

bool player_sequence_update(Task* t)
{
    switch (t->ints[SEQUENCE_INT_KIND]) {
    case SEQUENCE_DEATH: death_step(t); break;
    case SEQUENCE_DROWN:
    case SEQUENCE_DROWN_DEEP: pose_step(t); break;
    case SEQUENCE_SINK_DOWN: sink_step(t, true); break;
    case SEQUENCE_SINK_ASIDE: sink_step(t, false); break;
    case SEQUENCE_FINAL_WAIT:
        if (++t->work[SEQUENCE_WORK_FRAMES] > FINAL_WAIT)
            finish(t);
        break;
    default: break;  // any other kind never ends
    }
    return true;
}

bool player_sequence_end(Task* t)
{
    if (!t->work[SEQUENCE_WORK_DONE])
        return true;
    world_restart_keeping_bit();
    // The pushed int goes to the task created next, so no other creation may come between.
    task_push_int(GAMEOVER_AFTER_SEQUENCE);
    task_create(GAMEOVER_LIST, menu_gameover_create);
    input_lock_mask = -1;
    return false;
}
