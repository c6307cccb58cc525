/*
 * Supplies callbacks and helpers that tasks share, for freeing resources, judging hits and turning
 * angles, along with a few small tasks. A create function installs the task's callbacks; an update
 * that returns false ends the task, and its destroy callback undoes the global state. The input
 * lock and the timed mode refuse a second start while their pointer or flag is set, so their
 * destroy callbacks must run before they can start again. The follower works on the damage fields
 * that the hit-box passes fill.
 */
#include "world/objects.h"

#include "audio/se.h"
#include "core/game_flags.h"
#include "core/subslot.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "input/bindings.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"

Task* tracked_task = nullptr;
Task* input_lock_task = nullptr;

namespace {

constexpr int16_t TIMED_MODE_LIST = 6;
constexpr int32_t TIMED_MODE_COUNTS = 18000;  // 288 s at one count per frame
constexpr uint32_t FW1_TIMED_MODE = 0x10;
constexpr uint32_t FW0_TIMED_MODE_HOLD = 0x40000 | 0x2000;
constexpr uint32_t FW4_TRACKED_KILLED = 0x400000;

constexpr int32_t FOLLOWER_COOLDOWN = 15;
constexpr uint32_t HIT_KIND_SECOND_TIMER = 0x2000;
constexpr int FOLLOWER_BLOCKED_SOUND = 165;

// The two masks share no bit and together cover the low 16 bits of hit_kind; obj_hit_side tests
// this one first, so it wins when both match.
constexpr uint32_t HIT_KIND_BY_POSITION = 0x80FF;
constexpr uint32_t HIT_KIND_BY_ANGLE = 0x7F00;

bool equipped(int item)
{
    return equip_flags[item - EQUIP_FIRST_ITEM] != 0;
}

}  // namespace

void objects_reset()
{
    // Only forgets the tasks; neither is killed and no destroy callback runs.
    tracked_task = nullptr;
    input_lock_task = nullptr;
}

// ---- generic callbacks ----

void obj_destroy_release_slot(Task* task)
{
    slot_release(task, task->life);
}

// The pointer is cast unchecked, so a task must install the variant that matches the ptrs entry
// where it keeps its animation.
void obj_destroy_free_anim_p0(Task* task)
{
    anim_free(static_cast<AnimInstance*>(task->ptrs[0]));
    obj_destroy_release_slot(task);
}

void obj_destroy_free_anim_p1(Task* task)
{
    anim_free(static_cast<AnimInstance*>(task->ptrs[1]));
    obj_destroy_release_slot(task);
}

void obj_destroy_free_anims_p1_p2(Task* task)
{
    anim_free(static_cast<AnimInstance*>(task->ptrs[1]));
    anim_free(static_cast<AnimInstance*>(task->ptrs[2]));
    obj_destroy_release_slot(task);
}

void obj_destroy_pool_and_slot(Task* task)
{
    task_subslot_pool_free(static_cast<SubSlotPool*>(task->ptrs[0]));
    obj_destroy_release_slot(task);
}

void obj_destroy_free_pool_p1(Task* task)
{
    task_subslot_pool_free(static_cast<SubSlotPool*>(task->ptrs[1]));
    obj_destroy_release_slot(task);
}

bool obj_callback_true(Task*)
{
    return true;
}

bool obj_callback_false(Task*)
{
    return false;
}

void obj_nop_callback(Task*) {}

// ---- shared routines ----

void obj_prepare_draw(Task* task)
{
    sprite_bind_texture(&task->sprite);
    gx_set_blend_preset(2);  // source alpha over inverse source alpha; cached by the renderer
    obj_screen_position(task);
}

Task* obj_attach_follower(Task* task)
{
    // One list below the task's own, but not under 0: list 5 gives 4, while 1 and 0 both give 0.
    int16_t list = static_cast<int16_t>(task->list - 1);
    if (list < 1)
        list = 0;
    // Only the within-screen position: the spawn origin stays as it was.
    task_spawn_pos.x = task->x;
    task_spawn_pos.y = task->y;
    // Pushed before task_create, because obj_follower_create reads it as ptrs[0].
    task_push_ptr(task);
    return task_create(list, obj_follower_create);
}

// Gives 1 for a hit from the right, 0 from the left and 2 when hit_kind matches neither mask. By
// position, a task at x 100 with dx 0 gives 1 for a player base_x of 90 (100 <= 110) and 0 for 70.
// By angle, a player attack at 180 degrees points left at the struck object, so it came from the
// right.
int obj_hit_side(Task* task, float dx)
{
    if (task->hit_kind & HIT_KIND_BY_POSITION) {
        float player_x = player_task ? player_task->base_x : 0.0f;
        return task->x + dx <= player_x + 20.0f ? 1 : 0;
    }
    if (task->hit_kind & HIT_KIND_BY_ANGLE)
        return task->hit_angle > 90.0f && task->hit_angle <= 270.0f ? 1 : 0;
    return 2;
}

// Accepts a zone hit only when the movement given goes against the zone's side, so with directions
// 0 to 3 a speed of 0 on the tested axis is refused. False also means that no zone struck, and
// then damage is left alone.
bool obj_accept_hit_from_direction(Task* task, float vx, float vy)
{
    if (!(task->hit_flags & 1u))
        return false;
    bool accept;
    switch (task->hit_dir) {
    case 0: accept = vy > 0.0f; break;
    case 1: accept = vx < 0.0f; break;
    case 2: accept = vy < 0.0f; break;
    case 3: accept = vx > 0.0f; break;
    default: accept = true; break;
    }
    if (accept)
        return true;
    // Struck from the side it guards.
    task->damage -= task->damage_sum;
    return false;
}

float math_turn_angle_toward(float angle, float target, float step)
{
    // Expects both angles within 0 to 360, and turns the shorter way without passing the target.
    // From 350 to 10, d is -340, so a step of 5 gives 355, while a step of 30 is cut to 20 and 370
    // wraps to 10.
    float d = target - angle;
    if (d == 0.0f)
        return angle;
    float r;
    if (d > 0.0f && d <= 180.0f)
        r = angle + (step < d ? step : d);
    else if (d > 180.0f)
        r = angle - (step < 360.0f - d ? step : 360.0f - d);
    else if (d >= -180.0f)
        r = angle - (step < -d ? step : -d);
    else
        r = angle + (step < d + 360.0f ? step : d + 360.0f);
    if (r > 360.0f)
        r -= 360.0f;
    else if (r < 0.0f)
        r += 360.0f;
    return r;
}

void math_snap10_add(float& value, int16_t offset)
{
    int32_t v = static_cast<int32_t>(value);  // truncation toward zero
    // With offset 5, 127.9 becomes 125 and -15 becomes -5. The sum must fit in 16 bits.
    value = static_cast<float>(static_cast<int16_t>(v / 10 * 10 + offset));
}

void math_snap10_plus2(float&, float& y)
{
    // Only y changes, for example from 47.8 to 42; the first argument is ignored.
    int32_t v = static_cast<int32_t>(y);
    y = static_cast<float>(v / 10 * 10 + 2);
}

void task_kill_tracked()
{
    // The destroy callback may forget the tracked task (the time stop does).
    Task* t = tracked_task;
    if (t && t->active)
        task_kill_with_destroy(t);
}

void task_kill_tracked_flagged()
{
    // Set before the kill, so the destroy callback already sees it. It is set for any remembered
    // task, even one no longer active.
    if (tracked_task)
        flag_words[4] |= FW4_TRACKED_KILLED;
    task_kill_tracked();
}

void game_set_language(uint8_t index)
{
    // Stored before the loaders run, as they are not passed the language.
    language_index = index;
    text_load_base_tables();
    text_load_fonts();
    char path[260];
    if (data_pack_font02_path(path, sizeof path))
        text_load_font02_from(path);
    else
        text_load_font02();
}

// ---- input lock ----

void game_start_input_lock()
{
    if (!input_lock_task)
        task_create(0, game_input_lock_create);
}

void game_input_lock_create(Task* task)
{
    input_lock_task = task;
    input_lock_mask = 0;
    task->update_fn = game_input_lock_update;
    task->destroy_fn = game_input_lock_destroy;
}

bool game_input_lock_update(Task*)
{
    // Code that ends the lock sets the mask non-zero.
    return input_lock_mask == 0;
}

void game_input_lock_destroy(Task*)
{
    // Replaces whatever non-zero value ended the lock with all bits set.
    input_lock_mask = -1;
    input_lock_task = nullptr;
}

// ---- timed mode ----

void game_start_timed_mode()
{
    if (flag_words[1] & FW1_TIMED_MODE)
        return;
    flag_words[1] |= FW1_TIMED_MODE;
    // Becomes ints[0], the limit that game_timed_mode_update counts up to.
    task_push_int(TIMED_MODE_COUNTS);
    task_create(TIMED_MODE_LIST, game_timed_mode_create);
}

void game_timed_mode_create(Task* task)
{
    task->update_fn = game_timed_mode_update;
    task->destroy_fn = game_timed_mode_destroy;
    task->work[0] = 0;
}

bool game_timed_mode_update(Task* task)
{
    if (flag_words[0] & FW0_TIMED_MODE_HOLD)
        return true;
    // Both items together double the count, so the mode ends after 9000 counted frames instead of
    // 18000. Frames with either hold bit set are not counted.
    task->work[0] += equipped(102) && equipped(96) ? 2 : 1;
    return task->work[0] < task->ints[0];
}

void game_timed_mode_destroy(Task*)
{
    flag_words[1] &= ~FW1_TIMED_MODE;
}

// ---- per-frame flag clearer and frame timer ----

void game_frame_clear_create(Task* task)
{
    task->update_fn = game_frame_clear_update;
}

bool game_frame_clear_update(Task*)
{
    flag_words[15] = 0;
    return true;
}

void task_frame_timer_create(Task* task)
{
    task->work[0] = 0;
    task->update_fn = task_frame_timer_update;
}

bool task_frame_timer_update(Task* task)
{
    task->work[0]++;
    // The limit itself still passes: with ints[1] at 3, three updates return true and the fourth
    // ends the task.
    return task->work[0] <= task->ints[1];
}

// ---- follower ----

void obj_follower_create(Task* task)
{
    task->update_fn = obj_follower_update;
    task->after_hit_fn = obj_follower_after_hit;
    task->destroy_fn = obj_destroy_release_slot;
    task->state = 0;
    task->life = 1;
    Task* followed = static_cast<Task*>(task->ptrs[0]);
    if (followed) {
        // The serial tells whether the pointer still leads to the same task; obj_follower_update
        // ends the follower once it differs.
        task->work[0] = static_cast<int32_t>(followed->serial);
    } else {
        task->work[0] = 0;
        task->state = 1;
    }
    task->work[1] = 0;
    task->work[2] = 0;
    task->pause_mask = TASK_PAUSE_TRANSITION;
}

bool obj_follower_update(Task* task)
{
    // Without a followed task it looks at itself, whose serial is never 0: it ends.
    Task* followed = task->ptrs[0] ? static_cast<Task*>(task->ptrs[0]) : task;
    if (static_cast<int32_t>(followed->serial) != task->work[0] || !followed->active)
        return false;
    task->x = followed->x;
    task->y = followed->y;
    if (task->work[1] > 0)
        task->work[1]--;
    if (task->work[2] > 0)
        task->work[2]--;
    return task->state == 0;
}

bool obj_follower_after_hit(Task* task)
{
    // An ordinary hit needs only work[1] at 0. A hit of the second-timer kind needs both timers at
    // 0, and when refused it restarts work[2], so repeated hits keep themselves blocked until a
    // pause of 15 updates. Refused hits never extend work[1].
    if (task->damage > 0) {
        if (task->hit_kind & HIT_KIND_SECOND_TIMER) {
            if (task->work[1] || task->work[2]) {
                task->damage = 0;
                task->work[2] = FOLLOWER_COOLDOWN;
            } else {
                task->work[1] = FOLLOWER_COOLDOWN;
                task->work[2] = FOLLOWER_COOLDOWN;
            }
        } else if (task->work[1] == 0) {
            task->work[1] = FOLLOWER_COOLDOWN;
        } else {
            task->damage = 0;
            se_play(FOLLOWER_BLOCKED_SOUND, 15);
        }
    }
    return true;
}

void obj_refresh_scroll(Task* t)
{
    // Uses the task's own view, which need not be the one being drawn.
    room_get_scroll(t->view, &t->draw_x, &t->draw_y);
}
