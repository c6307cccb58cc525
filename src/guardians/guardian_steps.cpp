/*
 * Gives guardians shared steps for starting a fight, ending it in defeat and victory, and leaving
 * the room. The steps work through global flag words, the input lock and slow motion, and keep no
 * state between calls. After the defeat steps a caller runs guardian_victory_start, then
 * guardian_victory_wait and guardian_victory_end in turn, repeating each until it returns true. It
 * holds the frame count and the action's reference itself.
 */
#include "guardians/guardian_steps.h"

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "guardians/bossroom.h"
#include "input/bindings.h"
#include "player/player_action.h"
#include "render/anim.h"
#include "render/fade.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

enum : int32_t {
    SE_PRIORITY = 15,
    SE_BEATEN = 134,
    MUSIC_FADE_FRAMES = 60,
    DEFEAT_SLOW_MOTION = 50,
    MARK_IDLE_ABOVE = 4,
    MARK_END = 6,
    ACTION_LET_GO = 3,
    MUSIC_VICTORY = 9,
    VICTORY_FRAMES = 450,
    FADE_LEVEL = 255,
    FADE_STEP = 5,
    POINTER_SLOTS = 16,
};

void set_slow_motion(int32_t frames)
{
    if (slow_motion_frames)
        *slow_motion_frames = frames;
}

}  // namespace

void guardian_start_free()
{
    flag_words[2] &= ~ACTION_FW2_SCENE;
    flag_words[1] &= ~ACTION_FW1_NO_MENU;
    input_lock_mask = -1;
}

void guardian_defeat_blow()
{
    task_kill_tracked_flagged();
    se_play(SE_BEATEN, SE_PRIORITY);
}

void guardian_defeat_music()
{
    bgm_request(0, BGM_MODE_STOP, MUSIC_FADE_FRAMES);
}

void guardian_defeat_lock()
{
    flag_words[2] |= ACTION_FW2_SCENE;
    flag_words[1] |= ACTION_FW1_NO_MENU;
    flag_words[3] |= ACTION_FW3_NO_BODY_BOX;
    input_lock_mask = 0;
    set_slow_motion(DEFEAT_SLOW_MOTION);
}

void guardian_defeat_slow()
{
    set_slow_motion(1);
}

bool guardian_children_done(int32_t signals, int32_t needed, const TaskRef* children, int count)
{
    int32_t made = 0;
    bool any_alive = false;
    for (int i = 0; i < count; i++) {
        made += children[i].serial != 0;
        any_alive = any_alive || children[i].alive();
    }
    // Children that were not made are not waited for: with 4 needed and 3 made, 3 signals are
    // enough. With none alive it is done whatever the signals.
    return signals >= (made < needed ? made : needed) || !any_alive;
}

bool guardian_mark_idle(TaskRef mark)
{
    const Task* m = mark.get();
    return !m || m->state > MARK_IDLE_ABOVE;
}

GuardianVictory guardian_victory(int32_t action_mode, int32_t banner, int32_t music_fade)
{
    return {action_mode, banner, MUSIC_VICTORY, BGM_MODE_PLAY, music_fade, VICTORY_FRAMES};
}

Task* guardian_victory_start(TaskRef mark, const GuardianVictory& v)
{
    if (Task* m = mark.get())
        m->state = MARK_END;
    set_slow_motion(0);
    Task* action = player_action_start(v.action_mode);
    // A negative track or banner leaves that part out.
    if (v.music_track >= 0)
        bgm_request(v.music_track, v.music_mode, v.music_fade);
    if (v.banner >= 0)
        bossroom_banner_show(v.banner);
    return action;
}

bool guardian_victory_wait(int32_t& frames, const GuardianVictory& v)
{
    // With 450 frames the 451st call returns true. A further call would start the fade again, so
    // the caller must move on.
    if (++frames <= v.wait_frames)
        return false;
    bossroom_banner_remove();
    fade_start(FADE_LEVEL, FADE_LEVEL, FADE_LEVEL, 0, FADE_STEP);
    return true;
}

bool guardian_victory_end(TaskRef action)
{
    if (!fade_resume())
        return false;
    guardian_let_go(action);
    return true;
}

void guardian_let_go(TaskRef action)
{
    if (Task* a = action.get()) {
        a->state = ACTION_LET_GO;
    } else {
        // No action holds the player (the pool could not give one, or it has
        // ended): nothing else lifts the defeat's lock on the menu and the body.
        flag_words[1] &= ~ACTION_FW1_NO_MENU;
        flag_words[3] &= ~ACTION_FW3_NO_BODY_BOX;
    }
}

void guardian_release(Task* t, uint32_t models)
{
    for (int i = 0; i < POINTER_SLOTS; i++) {
        // Bit i stands for pointer slot i: a mask of 5 frees slots 0 and 2.
        if ((models & (1u << i)) == 0)
            continue;
        anim_free(static_cast<AnimInstance*>(t->ptrs[i]));
        t->ptrs[i] = nullptr;
    }
    // Leaves the room while the task still has its life; slot_release comes last.
    bossroom_exit();
    flag_words[2] &= ~ACTION_FW2_SCENE;
    flag_words[3] &= ~FW3_NO_DUST;
    input_lock_mask = -1;
    slot_release(t, t->life);
}

GuardianPartPose guardian_part_pose(const AnimInstance* m, int id)
{
    // An id outside 0..255 or a missing part gives a pose of zeros.
    const AnimPartState* p = m && id >= 0 && id < 256 ? m->parts_by_id[id] : nullptr;
    return p ? GuardianPartPose{p->x, p->y, p->angle} : GuardianPartPose{0.0f, 0.0f, 0.0f};
}
