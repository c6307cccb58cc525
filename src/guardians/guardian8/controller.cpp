// The final guardian's controller: the phase sequence, the black backdrop, the
// arena's solid boxes and the closing scene.
#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "gimmicks/sound_objects.h"
#include "input/rumble.h"
#include "player/inventory.h"
#include "player/player_action.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    DEPTH_OFFSET = -10,
    SCENERY_BACK_LIST = 4,
    SCENERY_MID_LIST = 5,
    SCENERY_FRONT_LIST = 6,
    FORM_LIST = 15,
    THIRD_FORM_LIST = 3,
    BACKDROP_LIST = 7,
    CORE_LIST = 10,
    RING_LIST = 3,
    SOURCE_LIST = 59,
    READ_FRAMES = 60,
    FIGURE_FRAMES = 60,
    // The three STEP values are read against the frame counter in second_form, which goes up by
    // one a frame: the tunnel comes at 0, the second swarm 20 frames later and the third form 20
    // frames after that.
    STEP_TUNNEL = 0,
    STEP_SWARM = 20,
    STEP_THIRD_FORM = 40,
    RING_FRAMES = 80,
    LAST_FORM_FRAMES = 170,
    ITEM_SPIRIT_FIRST = 77,  // 77, 78, 79: the key items, one figure kind each
    ITEM_SPIRIT_PAIR = 83,   // with 77: the second figure
    ITEM_GRANT = 29,
    SECOND_FIGURE_KIND = 4,
    ACTION_ENDING = 12,
    ACTION_TIMED = 4,
    ACTION_WALKED_IN = 3,  // the ending's action holds its pose above this
    ACTION_TURN = 5,
    ACTION_OFF_SCREEN = 6, // above it the player has walked off
    ACTION_END = 9,
    MUSIC_CLOSING = 9,
    TIMED_FRAMES = 450,
    SE_PRIORITY = 15,
    SE_DIVE = 148,
    SE_TENTACLES = 130,
    SE_LOOP = 10,
    SE_LOOP_PRIORITY = 20,
    BLEND_ALPHA = 2,
    STAGE_TEXTURE = 2,
    STAGE_COLOUR = 3,
    // The ending's sound source: entry 255 (none), sound 92, priority 18,
    // volume 115, pan 64, pitch 0, fade 60.
    SOURCE_ARGS = 7,
};

// closing pushes these in array order, so the order is that of the sound source's int arguments
// and must not be changed.
constexpr int32_t source_args[SOURCE_ARGS] = {255, 92, 18, 115, 64, 0, 60};

struct Wall {
    float x, y, w, h;
    bool sideways;  // kind 11 before state 5: the player's sideways probe stops on it
};
// The boxes leave x 29..610 and y 40..440 open. They are handed on as they stand, with no scroll
// added.
constexpr Wall walls[4] = {
    {0.0f, 40.0f, 29.0f, 400.0f, true},
    {610.0f, 40.0f, 30.0f, 400.0f, true},
    {0.0f, 0.0f, 639.0f, 40.0f, false},
    {0.0f, 440.0f, 639.0f, 40.0f, false},
};

// A saved pointer alone cannot tell whether its child still exists, so it is always paired here
// with the serial saved by hold. The two indices must belong to the same child.
TaskRef held(const Task* t, int ptr, int serial)
{
    return TaskRef(t->ptrs[ptr], t->work[serial]);
}

// Overwriting a pair only forgets the earlier child and does not end it, so a child that has to
// stop must be given its state first. A null child is stored with serial 0.
void hold(Task* t, int ptr, int serial, Task* child)
{
    t->ptrs[ptr] = child;
    t->work[serial] = child ? int32_t(child->serial) : 0;
}

// A child made at the screen base + (x, y) with the controller as its pointer.
Task* spawn_child(Task* t, int16_t list, TaskFn creator, float x, float y)
{
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    world_spawn_at(sx + x, sy + y);
    task_push_ptr(t);
    return slot_spawn(list, creator);
}

// The same at a point given as it is (not moved by the screen base).
Task* spawn_child_at(Task* t, int16_t list, TaskFn creator, float x, float y)
{
    world_spawn_at(x, y);
    task_push_ptr(t);
    return slot_spawn(list, creator);
}

// The child waited on in the later states, and the sub-state it stands for in
// state 2.
void wait_on(Task* t, Task* child, int32_t sub_state = 0)
{
    hold(t, GUARDIAN8_PTR_CHILD, GUARDIAN8_WORK_CHILD_SERIAL, child);
    // Only the waiting sub-state of decision reads this; the later states go by the signal, so
    // they leave it at 0.
    t->work[GUARDIAN8_WORK_CHILD_SUB] = sub_state;
}

// The done signal, or a child that can no longer give it (the pool could not
// make it, or it has gone without it), which then counts as given.
bool signalled(Task* t, int ptr, int serial)
{
    // One signal word serves every phase. A state that goes on to another wait clears it first;
    // left set, the next wait would be over in its first frame. It is tested before the child, so
    // a child that signalled and then ended still counts.
    if (t->work[GUARDIAN8_WORK_SIGNAL] != 0)
        return true;
    if (held(t, ptr, serial).alive())
        return false;
    t->work[GUARDIAN8_WORK_SIGNAL] = 1;
    return true;
}

bool child_signalled(Task* t)
{
    return signalled(t, GUARDIAN8_PTR_CHILD, GUARDIAN8_WORK_CHILD_SERIAL);
}

bool first_form_signalled(Task* t)
{
    return signalled(t, GUARDIAN8_PTR_FIRST, GUARDIAN8_WORK_FIRST_SERIAL);
}

// Children are steered by writing their state directly. One that has already gone is skipped, so
// callers need no check of their own.
void set_state_of(Task* t, int ptr, int serial, int32_t state)
{
    if (Task* c = held(t, ptr, serial).get())
        c->state = state;
}

// A new carrier at screen height y; one still held is let go first, so that
// two never pull the player at once.
void new_carrier(Task* t, float y)
{
    set_state_of(t, GUARDIAN8_PTR_CARRIER, GUARDIAN8_WORK_CARRIER_SERIAL, 1);
    // The carrier reads only its y, the height it draws the player to: while the player is lower
    // its speed falls by 0.025 a frame, otherwise it rises by as much. That is why x is simply 0.
    hold(t, GUARDIAN8_PTR_CARRIER, GUARDIAN8_WORK_CARRIER_SERIAL,
         spawn_child_at(t, FORM_LIST, guardian8_player_carrier_create, 0.0f, y));
}

void release_carrier(Task* t)
{
    // State 1 does not end the carrier at once: its update first brings the speed to 0 by 0.25 a
    // frame. From a speed of 2.0 it ends in the 8th frame; from -2.0 it reaches 0 in the 8th,
    // rises to 0.25 in the 9th and ends in the 10th.
    set_state_of(t, GUARDIAN8_PTR_CARRIER, GUARDIAN8_WORK_CARRIER_SERIAL, 1);
    hold(t, GUARDIAN8_PTR_CARRIER, GUARDIAN8_WORK_CARRIER_SERIAL, nullptr);
}

void new_swarm(Task* t, int32_t kind, float x, float y, bool keep)
{
    world_spawn_at(x, y);
    task_push_int(kind);
    task_push_ptr(t);
    Task* s = slot_spawn(int16_t(t->list + 1), guardian8_light_swarm_create);
    // Without keep, the saved pair stays as it was and stop_swarm cannot reach the new swarm.
    if (keep)
        hold(t, GUARDIAN8_PTR_SWARM, GUARDIAN8_WORK_SWARM_SERIAL, s);
}

void stop_swarm(Task* t)
{
    set_state_of(t, GUARDIAN8_PTR_SWARM, GUARDIAN8_WORK_SWARM_SERIAL, 1);
    hold(t, GUARDIAN8_PTR_SWARM, GUARDIAN8_WORK_SWARM_SERIAL, nullptr);
}

void spirit(Task* t, int32_t kind, int32_t second, int32_t stands_for)
{
    task_push_int(kind);
    task_push_int(second);
    task_push_ptr(t);
    wait_on(t, slot_spawn(FORM_LIST, guardian8_spirit_create), stands_for);
}

void play_pitched(int id, int priority, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, priority, volume, pitch, 0.5f);
}

void stop_voice(Task* t)
{
    // A negative number means that no voice is held. Resetting it to -1 lets this run twice, as it
    // does when the reward has stopped the loop and the controller is destroyed later.
    int32_t& voice = t->work[GUARDIAN8_WORK_VOICE];
    if (voice >= 0)
        se_voice_stop(voice);
    voice = -1;
}

Task* action(const Task* t)
{
    return held(t, GUARDIAN8_PTR_ACTION, GUARDIAN8_WORK_ACTION_SERIAL).get();
}

// The closing action has passed the state; an action that could not be made or
// has ended holds nothing up.
bool action_past(const Task* t, int32_t state)
{
    const Task* a = action(t);
    return !a || a->state > state;
}

void set_action_state(Task* t, int32_t state)
{
    if (Task* a = action(t))
        a->state = state;
}

// The start of the timed victory and each frame of its wait both take these values; building them
// in one place keeps the two in agreement.
GuardianVictory timed_victory()
{
    return {ACTION_TIMED, -1, MUSIC_CLOSING, BGM_MODE_PLAY, 0, TIMED_FRAMES};
}

// ---- states ----

void start(Task* t)
{
    for (int side = 0; side < 2; side++) {
        task_push_int(side);
        task_push_ptr(t);
        // The side is added to both indices, so the left and right entries must stay next to each
        // other, left first, among the pointers and among the serials.
        hold(t, GUARDIAN8_PTR_LEFT + side, GUARDIAN8_WORK_LEFT_SERIAL + side,
             slot_spawn(int16_t(t->list + 1), guardian8_door_half_create));
    }
    // The door halves have to exist before this point, because the first form is given their
    // pointers. Either may be null when its spawn failed.
    task_push_ptr(t);
    task_push_ptr(t->ptrs[GUARDIAN8_PTR_LEFT]);
    task_push_ptr(t->ptrs[GUARDIAN8_PTR_RIGHT]);
    hold(t, GUARDIAN8_PTR_FIRST, GUARDIAN8_WORK_FIRST_SERIAL, slot_spawn(FORM_LIST, guardian8_first_form_create));
    guardian8_rumble(t, 60);
    t->state = GUARDIAN8_FIRST_FORM;
}

void decision(Task* t)
{
    int32_t& frames = t->work[GUARDIAN8_WORK_FRAMES];
    switch (t->anim_seq) {
    case GUARDIAN8_SUB_READ: {
        // The counter runs from 0 to 60 and the 61st call acts. It then goes back to 0, so the
        // wait after the first figure is full length too.
        if (frames < READ_FRAMES) {
            frames++;
            return;
        }
        frames = 0;
        int32_t kind = -1;
        // The lowest item wins: with 78 and 79 both held, kind becomes 1 and 79 is not looked at.
        for (int k = 0; k < 3 && kind < 0; k++)
            if (inv_count(ITEM_SPIRIT_FIRST + k) != 0)
                kind = k;
        if (kind < 0) {
            t->anim_seq = GUARDIAN8_SUB_NO_ITEMS;
            return;
        }
        t->anim_seq = GUARDIAN8_SUB_WAIT;
        spirit(t, kind, 0, GUARDIAN8_SUB_FIGURE_SHOWN);
        return;
    }
    case GUARDIAN8_SUB_NO_ITEMS:
        t->state = GUARDIAN8_UNBEATEN;
        // Clearing the signal makes the unbeaten state wait for the first form to signal from now
        // on, or to be gone.
        t->work[GUARDIAN8_WORK_SIGNAL] = 0;
        return;
    case GUARDIAN8_SUB_WAIT:
        // A spirit figure or the second form moves the sub-state on; one the pool
        // could not make, or gone without doing so, stands for what it would set.
        if (!held(t, GUARDIAN8_PTR_CHILD, GUARDIAN8_WORK_CHILD_SERIAL).alive())
            t->anim_seq = uint16_t(t->work[GUARDIAN8_WORK_CHILD_SUB]);
        return;
    case GUARDIAN8_SUB_FIGURE_SHOWN:
        if (frames < FIGURE_FRAMES) {
            frames++;
            return;
        }
        // The second figure needs both 83 and 77. Since the read picks the lowest item, it follows
        // figure kind 0 as long as the inventory has not changed in between. With 77 alone the
        // fight takes the same way out as with no item.
        if (inv_count(ITEM_SPIRIT_PAIR) != 0 && inv_count(ITEM_SPIRIT_FIRST) != 0) {
            spirit(t, SECOND_FIGURE_KIND, 1, GUARDIAN8_SUB_FIGURES_DONE);
            t->anim_seq = GUARDIAN8_SUB_WAIT;
        } else {
            t->anim_seq = GUARDIAN8_SUB_NO_ITEMS;
        }
        // The item is granted on either branch. Both have left this sub-state by now, so the next
        // frame does not grant it again.
        inv_add(ITEM_GRANT, 1, 0);
        return;
    case GUARDIAN8_SUB_FIGURES_DONE:
        // The second form is the waited-on child for two purposes: here it moves the sub-state on,
        // and later second_form waits for its done signal through the same pair. Nothing may
        // replace the pair in between.
        wait_on(t, spawn_child(t, CORE_LIST, guardian8_second_form_create, 320.0f, 220.0f),
                GUARDIAN8_SUB_SECOND_FORM);
        t->anim_seq = GUARDIAN8_SUB_WAIT;
        return;
    // Reached when the second form's sub-state is set. The signal is cleared because transform now
    // waits on the first form with the same word.
    default:
        t->work[GUARDIAN8_WORK_SIGNAL] = 0;
        t->state = GUARDIAN8_TRANSFORM;
        new_carrier(t, 310.0f);
        return;
    }
}

void transform(Task* t)
{
    if (!first_form_signalled(t))
        return;
    t->life = 0;
    // The figure wait left this counter at 60. second_form uses it as its step number, and
    // counting on from 60 it would miss 0, 20 and 40, so the third form would not be made.
    t->work[GUARDIAN8_WORK_FRAMES] = 0;
    t->work[GUARDIAN8_WORK_SIGNAL] = 0;
    t->state = GUARDIAN8_SECOND_FORM;
    new_swarm(t, 0, 320.0f, 240.0f, true);
    spawn_child_at(t, int16_t(t->list + 1), guardian8_floor_create, 320.0f, 240.0f);
}

void second_form(Task* t)
{
    // The signal stays set through all the steps and is cleared only at the last one. Cleared
    // earlier, it would stop the count here while the second form was still alive.
    if (!child_signalled(t))
        return;
    int32_t& step = t->work[GUARDIAN8_WORK_FRAMES];
    switch (step) {
    case STEP_TUNNEL:
        // The swarm made in transform must be stopped before step 20, where the next one takes
        // over its saved pair.
        stop_swarm(t);
        hold(t, GUARDIAN8_PTR_TUNNEL, GUARDIAN8_WORK_TUNNEL_SERIAL,
             spawn_child_at(t, int16_t(t->list + 1), guardian8_thunder_create, 0.0f, 0.0f));
        flag_words[3] |= GUARDIAN8_FW3_MOVE_RULE;
        new_carrier(t, 280.0f);
        guardian8_rumble(t, 30);
        play_pitched(SE_DIVE, SE_PRIORITY, 1.0f, -525.0f);
        // A step with its own case moves the counter on itself, or it would run again in the next
        // frame; the default branch adds one only between the steps.
        step = 1;
        return;
    case STEP_SWARM:
        new_swarm(t, 1, 320.0f, 240.0f, true);
        step = STEP_SWARM + 1;
        return;
    case STEP_THIRD_FORM: {
        t->state = GUARDIAN8_THIRD_FORM;
        // Cleared before the third form is made, so the second form's signal cannot be taken for
        // the new child's.
        t->work[GUARDIAN8_WORK_SIGNAL] = 0;
        float sx, sy;
        guardian8_screen_base(t, sx, sy);
        world_spawn_at(sx + 320.0f, sy + 160.0f);
        task_push_ptr(t);
        task_push_ptr(t->ptrs[GUARDIAN8_PTR_TUNNEL]);
        wait_on(t, slot_spawn(THIRD_FORM_LIST, guardian8_third_form_create));
        step = 0;
        return;
    }
    default:
        step++;
        return;
    }
}

void third_form(Task* t)
{
    if (!child_signalled(t))
        return;
    t->state = GUARDIAN8_TENTACLES;
    t->work[GUARDIAN8_WORK_SIGNAL] = 0;
    stop_swarm(t);
    set_state_of(t, GUARDIAN8_PTR_TUNNEL, GUARDIAN8_WORK_TUNNEL_SERIAL, 2);
    hold(t, GUARDIAN8_PTR_TUNNEL, GUARDIAN8_WORK_TUNNEL_SERIAL, nullptr);
    // The swarm's pair now holds the tentacle backdrop, which is why stop_swarm has to come first.
    // tentacles later gives this child state 2, not the 1 a swarm gets.
    hold(t, GUARDIAN8_PTR_SWARM, GUARDIAN8_WORK_SWARM_SERIAL,
         spawn_child(t, BACKDROP_LIST, guardian8_tentacle_backdrop_create, 0.0f, 0.0f));
    wait_on(t, spawn_child(t, CORE_LIST, guardian8_tentacle_core_create, 320.0f, 240.0f));
    guardian8_rumble(t, 15);
    play_pitched(SE_TENTACLES, SE_PRIORITY, 1.0f, -125.0f);
}

void tentacles(Task* t)
{
    if (!child_signalled(t))
        return;
    set_state_of(t, GUARDIAN8_PTR_SWARM, GUARDIAN8_WORK_SWARM_SERIAL, 2);
    hold(t, GUARDIAN8_PTR_SWARM, GUARDIAN8_WORK_SWARM_SERIAL, nullptr);
    // The sub-state was last set by decision. Without the reset, ring would not begin with its
    // first wait and could skip the tunnel and the last form.
    t->anim_seq = 0;
    t->work[GUARDIAN8_WORK_FRAMES] = 0;
    t->work[GUARDIAN8_WORK_SIGNAL] = 0;
    t->state = GUARDIAN8_RING;
    new_carrier(t, 240.0f);
}

void ring(Task* t)
{
    int32_t& frames = t->work[GUARDIAN8_WORK_FRAMES];
    switch (t->anim_seq) {
    case 0: {
        if (frames < RING_FRAMES) {
            frames++;
            return;
        }
        t->anim_seq = 1;
        frames = 0;
        float sx, sy;
        guardian8_screen_base(t, sx, sy);
        world_spawn_at(sx, sy);
        task_push_ptr(t);
        task_push_ptr(t->ptrs[GUARDIAN8_PTR_LEFT]);
        task_push_ptr(t->ptrs[GUARDIAN8_PTR_RIGHT]);
        slot_spawn(RING_LIST, guardian8_ring_tunnel_create);
        // The voice number is kept because the loop outlasts this state: it is stopped after the
        // reward or, at the latest, when the controller is destroyed.
        t->work[GUARDIAN8_WORK_VOICE] =
            se_play_entry(se_entry_for_id(SE_LOOP), SE_LOOP, SE_LOOP_PRIORITY, 124.0f / 127.0f, -200.0f, 0.5f);
        return;
    }
    case 1:
        if (frames < LAST_FORM_FRAMES) {
            frames++;
            return;
        }
        t->anim_seq = 2;
        // This also leaves the counter at 0 for the timed victory, whose wait is handed the same
        // word.
        frames = 0;
        wait_on(t, spawn_child(t, CORE_LIST, guardian8_last_form_create, 320.0f, 240.0f));
        release_carrier(t);
        // This swarm is not kept, so it runs without further control from here.
        new_swarm(t, 1, 320.0f, 470.0f, false);
        return;
    default:
        t->work[GUARDIAN8_WORK_SIGNAL] = 0;
        t->state = GUARDIAN8_LAST_FORM;
        return;
    }
}

void last_form(Task* t)
{
    if (!child_signalled(t))
        return;
    t->life = 0;
    t->work[GUARDIAN8_WORK_SIGNAL] = 0;
    if (flag_words[4] & GUARDIAN8_FW4_TIMED) {
        hold(t, GUARDIAN8_PTR_ACTION, GUARDIAN8_WORK_ACTION_SERIAL, guardian_victory_start(TaskRef(), timed_victory()));
        t->state = GUARDIAN8_TIMED_WAIT;
        return;
    }
    // The action and the orb start together but are waited on in turn: first the action has to
    // pass state 3, then the orb has to signal, and only then does closing move the action to
    // state 5.
    hold(t, GUARDIAN8_PTR_ACTION, GUARDIAN8_WORK_ACTION_SERIAL, player_action_start(ACTION_ENDING));
    wait_on(t, spawn_child_at(t, FORM_LIST, guardian8_reward_orb_create, 320.0f, 200.0f));
    t->state = GUARDIAN8_WALK_IN;
}

void closing(Task* t)
{
    set_action_state(t, ACTION_TURN);
    guardian8_rumble(t, 60);
    fade_start_shake_xy(60, 0.0f, 1.0f, 10);
    world_spawn_at(0.0f, 0.0f);
    for (int32_t v : source_args)
        task_push_int(v);
    // The rumbling sound plays on by itself: it belongs to no room slot.
    if (Task* s = task_create_unstarted(SOURCE_LIST, gim_sound_source_create)) {
        // The task is created unstarted so that these three fields are in place before its creator
        // runs and takes the pushed arguments.
        s->field_buf = t->field_buf;
        s->view = t->view;
        s->slot_list = t->slot_list;
        s->create_fn(s);
    } else {
        // With no task to take them, the seven pushed values would otherwise be left for the next
        // object spawned.
        slot_clear_args();
    }
    t->state = GUARDIAN8_WALK_OFF;
}

}  // namespace

// Gives null once the owner has gone, which children such as the carrier take as their cue to end.
// It relies on guardian8_keep_owner having saved the serial.
Task* guardian8_owner(const Task* child)
{
    return TaskRef(child->ptrs[GUARDIAN8_CHILD_PTR_OWNER], child->work[GUARDIAN8_CHILD_WORK_SERIAL]).get();
}

// The result is the room point at the screen's top left corner, so adding (320, 240) gives the
// middle of the screen.
void guardian8_screen_base(const Task* t, float& x, float& y)
{
    room_get_scroll(t->view, &x, &y);
}

void guardian8_rumble(Task* t, int32_t frames)
{
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(t->list, rumble_create);
}

// Belongs in the creator, while the owner that was just passed in still exists: its serial is read
// straight through the pointer.
void guardian8_keep_owner(Task* t)
{
    const Task* owner = static_cast<const Task*>(t->ptrs[GUARDIAN8_CHILD_PTR_OWNER]);
    t->work[GUARDIAN8_CHILD_WORK_SERIAL] = owner ? int32_t(owner->serial) : 0;
}

// Clears the callbacks, so a creator must call this before it sets its own, as the carrier does
// with its update. Apart from the owner's serial, the work slots are left alone.
void guardian8_child_start(Task* t)
{
    guardian8_keep_owner(t);
    t->life = 1;
    t->state = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

void guardian8_create(Task* t)
{
    t->depth = object_depth_base + DEPTH_OFFSET;
    t->z = float(t->depth);
    t->orient = 0;
    t->life = 1;
    t->state = GUARDIAN8_START;
    t->anim_seq = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian8_update;
    t->after_hit_fn = nullptr;
    t->post_update_fn = guardian8_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_draw;
    t->destroy_fn = guardian8_destroy;
    flag_words[2] |= GUARDIAN8_FW2_DYNAMIC_TERRAIN;

    for (int i = 0; i < 32; i++)
        t->work[i] = 0;
    for (int i = 0; i < 16; i++)
        t->ptrs[i] = nullptr;
    // Must follow the clearing loop: 0 counts as a real voice, and stop_voice would stop one the
    // controller never started.
    t->work[GUARDIAN8_WORK_VOICE] = -1;

    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    world_spawn_at(sx, sy);
    task_push_ptr(t);
    // The back layer is made first because the middle and front layers are given its pointer; only
    // the back layer gets the controller itself.
    Task* back = slot_spawn(SCENERY_BACK_LIST, guardian8_scenery_back_create);
    task_push_ptr(back);
    slot_spawn(SCENERY_MID_LIST, guardian8_scenery_mid_create);
    task_push_ptr(back);
    slot_spawn(SCENERY_FRONT_LIST, guardian8_scenery_front_create);

    guardian_start_free();
}

// Returning false ends the controller. That happens when the first form is lost, when the unbeaten
// first form signals or goes, when the closing fade is over, and when the timed victory has ended.
bool guardian8_update(Task* t)
{
    switch (t->state) {
    case GUARDIAN8_START:
        start(t);
        return true;
    case GUARDIAN8_FIRST_FORM:
        // A first form the pool could not make, or gone before its defeat:
        // the fight ends unbeaten.
        return held(t, GUARDIAN8_PTR_FIRST, GUARDIAN8_WORK_FIRST_SERIAL).alive();
    case GUARDIAN8_DECISION:
        decision(t);
        return true;
    case GUARDIAN8_TRANSFORM:
        transform(t);
        return true;
    case GUARDIAN8_UNBEATEN:
        return !first_form_signalled(t);
    case GUARDIAN8_SECOND_FORM:
        second_form(t);
        return true;
    case GUARDIAN8_THIRD_FORM:
        third_form(t);
        return true;
    case GUARDIAN8_TENTACLES:
        tentacles(t);
        return true;
    case GUARDIAN8_RING:
        ring(t);
        return true;
    case GUARDIAN8_LAST_FORM:
        last_form(t);
        return true;
    case GUARDIAN8_WALK_IN:
        if (action_past(t, ACTION_WALKED_IN))
            t->state = GUARDIAN8_REWARD;
        return true;
    case GUARDIAN8_REWARD:
        if (child_signalled(t)) {
            t->state = GUARDIAN8_CLOSING;
            // The loop is silenced before closing starts the rumbling source in the next frame.
            // The timed way out skips this state, so there the loop lasts until guardian8_destroy.
            stop_voice(t);
        }
        return true;
    case GUARDIAN8_CLOSING:
        closing(t);
        return true;
    case GUARDIAN8_WALK_OFF:
        if (action_past(t, ACTION_OFF_SCREEN)) {
            t->state = GUARDIAN8_CLOSING_FADE;
            fade_start(255, 255, 255, 0, 5);
        }
        return true;
    case GUARDIAN8_CLOSING_FADE:
        if (!fade_resume())
            return true;
        // The action gets its last state before the controller ends, since nothing here could pass
        // it on afterwards.
        set_action_state(t, ACTION_END);
        return false;
    case GUARDIAN8_TIMED_WAIT:
        if (guardian_victory_wait(t->work[GUARDIAN8_WORK_FRAMES], timed_victory())) {
            t->work[GUARDIAN8_WORK_FRAMES] = 0;
            t->state = GUARDIAN8_TIMED_FADE;
        }
        return true;
    case GUARDIAN8_TIMED_FADE:
        return !guardian_victory_end(held(t, GUARDIAN8_PTR_ACTION, GUARDIAN8_WORK_ACTION_SERIAL));
    default:
        return true;
    }
}

void guardian8_post_update(Task* t)
{
    // The comparison depends on the numeric order of the states. From the second form on, the side
    // walls are of kind 0 like the ceiling and floor.
    const int32_t side_kind = t->state < GUARDIAN8_SECOND_FORM ? SOLIDBOX_KIND_SPECIAL : 0;
    for (const Wall& w : walls)
        coll_solidbox_add(w.x, w.y, w.w, w.h, 0.0f, 0.0f, 0.0f, t, 0.0f, 0.0f, w.sideways ? side_kind : 0);
}

void guardian8_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ALPHA);
    // The quad has only positions and colours, so the colour stage is needed; the texture stage is
    // set again afterwards for whatever is drawn next.
    gx_set_texture_stage_preset(STAGE_COLOUR);
    gx_begin(GX_QUADS, 4);
    const float corners[4][2] = {{0.0f, 0.0f}, {640.0f, 0.0f}, {640.0f, 480.0f}, {0.0f, 480.0f}};
    for (const auto& c : corners) {
        gx_vertex_pos(c[0], c[1], t->z);
        gx_vertex_colour(255, 0, 0, 0);
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_TEXTURE);
    gx_set_texture_factor(0);
}

void guardian8_destroy(Task* t)
{
    // The controller can end while the loop still plays, for instance on the timed way out, so the
    // voice is stopped here as well.
    stop_voice(t);
    guardian_release(t, 0);
}
