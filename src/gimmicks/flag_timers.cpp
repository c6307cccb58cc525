/*
 * Turns elapsed time, placement conditions and world mode bits into writes of flags, flag words
 * and music requests. The create functions install the callbacks and a starting state, and the
 * updates do the watching, returning true to stay and false to go. The flag-word and mode bits are
 * global, so objects of one type share a bit and can overwrite each other's value. The condition
 * bit, the screen-state holder and the music switch therefore have destroy callbacks of their own,
 * which take their bit back before the slot is released.
 */
#include "gimmicks/flag_timers.h"

#include "audio/bgm.h"
#include "world/objects.h"
#include "data/mapfile.h"
#include "world/flags.h"
#include "player/progress.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// Numbers repeat because each type reads its slots in its own way: ints[0] is the seconds of a
// timer but a mode, a mode bit or a track for the others.
enum : int {
    P_SECONDS = 0,
    P_FRAMES = 1,
    P_SWITCH_MODE = 0,  // type 183
    P_MODE_BIT = 0,     // type 194 and the holder
    P_TRACK = 0,        // type 193
    P_FADE = 1,
    TIMER_COUNT = 0,
    TIMER_PERIOD = 1,
    TIMER_NEXT = 2,
    TIMER_ACTIONS = 3,
    HOLDER_SET = 0,
    HOLDER_FIELD = 1,
    HOLDER_ROOM = 2,
    HOLDER_SCREEN = 3,
    MUSIC_PULSE = 0,
};

enum : int32_t {
    TRIGGER_ARMED = 0,
    TRIGGER_FIRED = 1,
    HOLDING = 0,
    RELEASED = 1,
    SWITCH_CLEARING = 2,
    MUSIC_WAITING = 0,
    MUSIC_SWITCHED = 1,
    MUSIC_REARMING = 2,
};

int32_t timer_period(const Task* t)
{
    // Seconds count as 60 frames: 2 and 30 give 150. The two users compare against it differently,
    // so the flag timer takes one update more than the timed trigger.
    return t->ints[P_SECONDS] * 60 + t->ints[P_FRAMES];
}

// A bit held while the conditions hold: set in state 0, clear in state 1, the
// state following the conditions.
void hold_bit_by_conditions(Task* t, uint32_t& word, uint32_t bit)
{
    // The word is written only when the state changes. The caller must therefore start with state
    // and bit in agreement, or the bit stays wrong until the conditions next change.
    if (t->state == HOLDING) {
        if (!flag_run_conditions(t)) {
            word &= ~bit;
            t->state = RELEASED;
        }
    } else if (flag_run_conditions(t)) {
        word |= bit;
        t->state = HOLDING;
    }
}

}  // namespace

// ================================================================ type 13

void gim_flag_timer_create(Task* t)
{
    t->update_fn = gim_flag_timer_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->work[TIMER_COUNT] = 0;
    t->work[TIMER_PERIOD] = timer_period(t);
    t->work[TIMER_NEXT] = 0;
    // The task has 16 pointer slots: a longer list cycles through its first 16.
    int n = flag_action_count(t);
    if (n > GIM_FLAG_TIMER_MAX_ACTIONS)
        n = GIM_FLAG_TIMER_MAX_ACTIONS;
    t->work[TIMER_ACTIONS] = n;
    // Slots past the kept count are filled through index -1. The update does not read them, since
    // its index wraps at the count.
    for (int i = 0; i < GIM_FLAG_TIMER_MAX_ACTIONS; i++)
        t->ptrs[i] = const_cast<PlacementFlagOp*>(flag_action_at(t, i < n ? i : -1));
}

bool gim_flag_timer_update(Task* t)
{
    // Without an action there is nothing to time; the timer stays with its screen.
    if (t->work[TIMER_ACTIONS] <= 0)
        return true;
    // The count has to pass the period: with 60, sixty updates return here and the 61st applies an
    // action. A period of 0 applies one at every update.
    if (++t->work[TIMER_COUNT] <= t->work[TIMER_PERIOD])
        return true;
    t->work[TIMER_COUNT] = 0;
    // A reference into the work slot, so the advance below is kept for the next round. Three
    // actions run 0, 1, 2, 0.
    int32_t& next = t->work[TIMER_NEXT];
    flag_apply(static_cast<const PlacementFlagOp*>(t->ptrs[next]));
    if (++next >= t->work[TIMER_ACTIONS])
        next = 0;
    return true;
}

// ================================================================ type 11

void gim_timed_trigger_create(Task* t)
{
    t->update_fn = gim_timed_trigger_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->work[TIMER_COUNT] = 0;
    t->work[TIMER_PERIOD] = timer_period(t);
    t->state = TRIGGER_ARMED;
}

bool gim_timed_trigger_update(Task* t)
{
    const bool hold = flag_run_conditions(t);
    if (t->state == TRIGGER_ARMED) {
        // One update with failing conditions throws the count away, so they must hold without a
        // break. A period of 60 fires at the 60th holding update, a period of 0 at the first.
        if (!hold) {
            t->work[TIMER_COUNT] = 0;
        } else if (++t->work[TIMER_COUNT] >= t->work[TIMER_PERIOD]) {
            flag_run_actions(flag_placement(t), 0);
            t->state = TRIGGER_FIRED;
        }
    } else if (!hold) {
        // The actions ran once on entering the fired state; only failing conditions lead back to
        // armed, with a full period to wait again.
        t->work[TIMER_COUNT] = 0;
        t->state = TRIGGER_ARMED;
    }
    return true;
}

// ================================================================ type 203

void gim_condition_bit_create(Task* t)
{
    t->update_fn = gim_condition_bit_update;
    t->destroy_fn = gim_condition_bit_destroy;
    t->pause_mask = 0;
    // The bit goes up before the conditions are tested; the first update takes it down again if
    // they fail.
    flag_words[4] |= GIM_FW4_CONDITION_BIT;
    t->state = HOLDING;
}

bool gim_condition_bit_update(Task* t)
{
    // Written again every update: another holder's release may have cleared it.
    if (t->state == HOLDING)
        flag_words[4] |= GIM_FW4_CONDITION_BIT;
    else
        flag_words[4] &= ~uint32_t(GIM_FW4_CONDITION_BIT);
    // Runs after the rewrite above, so a change of the conditions reaches the word in this same
    // update and has the last say.
    hold_bit_by_conditions(t, flag_words[4], GIM_FW4_CONDITION_BIT);
    return true;
}

void gim_condition_bit_destroy(Task* t)
{
    flag_words[4] &= ~uint32_t(GIM_FW4_CONDITION_BIT);
    slot_release(t, t->life);
}

// ================================================================ type 183

void gim_flag_switch_create(Task* t)
{
    t->update_fn = gim_flag_switch_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    // The bit is cleared right here. The clearing state only makes the first update end the object
    // before it can reach the condition test.
    if (t->ints[P_SWITCH_MODE] != 0) {
        flag_words[1] &= ~uint32_t(GIM_FW1_FLAG_SWITCH);
        t->state = SWITCH_CLEARING;
    } else {
        flag_words[1] |= GIM_FW1_FLAG_SWITCH;
        t->state = HOLDING;
    }
}

bool gim_flag_switch_update(Task* t)
{
    if (t->state == SWITCH_CLEARING)
        return false;
    hold_bit_by_conditions(t, flag_words[1], GIM_FW1_FLAG_SWITCH);
    return true;
}

// ================================================================ type 194

void gim_state_wait_create(Task* t)
{
    t->update_fn = gim_state_wait_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = 0;
}

bool gim_state_wait_update(Task* t)
{
    if (!world_test_mode_bit(t->ints[P_MODE_BIT]))
        return true;
    // Going with no life left spends the placement and applies its actions.
    t->life = 0;
    return false;
}

// ================================================================ screen-state holder

void gim_screen_state_create(Task* t)
{
    t->update_fn = gim_screen_state_update;
    t->destroy_fn = gim_screen_state_destroy;
    t->pause_mask = 0;
    if (world_test_mode_bit(t->ints[P_MODE_BIT])) {
        // Another holder has it: this one goes at its first update and leaves the bit.
        t->work[HOLDER_SET] = 0;
        return;
    }
    // The place is recorded before the bit is raised, as the update compares all three numbers; a
    // screen number alone could match in another room.
    t->work[HOLDER_FIELD] = cur_field;
    t->work[HOLDER_ROOM] = cur_room;
    t->work[HOLDER_SCREEN] = cur_screen;
    t->work[HOLDER_SET] = 1;
    world_set_mode_bit(t->ints[P_MODE_BIT], true);
}

bool gim_screen_state_update(Task* t)
{
    return t->work[HOLDER_SET] && t->work[HOLDER_FIELD] == cur_field && t->work[HOLDER_ROOM] == cur_room &&
           t->work[HOLDER_SCREEN] == cur_screen;
}

void gim_screen_state_destroy(Task* t)
{
    // Only the holder that raised the bit lowers it. Otherwise a second holder, gone at its first
    // update, would take the bit from the one still holding it.
    if (t->work[HOLDER_SET])
        world_set_mode_bit(t->ints[P_MODE_BIT], false);
    slot_release(t, t->life);
}

// ================================================================ type 193

void gim_music_switch_create(Task* t)
{
    t->update_fn = gim_music_switch_update;
    t->after_hit_fn = gim_music_switch_hit;
    t->destroy_fn = gim_music_switch_destroy;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[MUSIC_PULSE] = 0;
    t->state = MUSIC_WAITING;
}

bool gim_music_switch_update(Task* t)
{
    const bool hold = flag_run_conditions(t);
    switch (t->state) {
    case MUSIC_WAITING:
        // Waiting lasts a single update whether or not the conditions hold. After a re-arm the
        // switch thus comes one update after the one that found them holding again.
        if (hold) {
            t->work[MUSIC_PULSE] = 1;
            flag_words[4] |= GIM_FW4_MUSIC_SWITCHED;
            const int32_t track = t->ints[P_TRACK];
            // A track already playing is not requested again, though the pulse and the flag bit
            // still go up. A negative track stops the current one.
            if (track != bgm_current_track) {
                if (track < 0)
                    bgm_request(bgm_current_track, BGM_MODE_STOP, t->ints[P_FADE]);
                else
                    bgm_request(track, BGM_MODE_PLAY_KEEP, t->ints[P_FADE]);
            }
        }
        t->state = MUSIC_SWITCHED;
        break;
    case MUSIC_SWITCHED:
        if (!hold)
            t->state = MUSIC_REARMING;
        break;
    default:
        if (hold)
            t->state = MUSIC_WAITING;
        break;
    }
    return true;
}

// The pulse lasts from the switching update to this callback in the same frame.
bool gim_music_switch_hit(Task* t)
{
    if (t->work[MUSIC_PULSE]) {
        flag_words[4] &= ~uint32_t(GIM_FW4_MUSIC_SWITCHED);
        t->work[MUSIC_PULSE] = 0;
    }
    return true;
}

void gim_music_switch_destroy(Task* t)
{
    // Covers a task destroyed after its switching update but before its after-hit callback, which
    // would have lowered the bit.
    if (t->work[MUSIC_PULSE])
        flag_words[4] &= ~uint32_t(GIM_FW4_MUSIC_SWITCHED);
    slot_release(t, t->life);
}
