/*
 * Creates and destroys the player task and keeps PlayerState in step with it. player_create takes
 * life, maximum life and position from the creation slots, starts the helper tasks, installs the
 * callbacks, and only then zeroes the slots for their running use, so its order matters. The six
 * animation instances hang on PlayerState, not on the task, and player_destroy gives them back.
 * The small routines after that change the same shared state: pushes gather there, a new pose
 * restarts its key and timer, and the two guarded requests return false when the player or the
 * flag words do not allow them.
 */
#include "player/player.h"

#include <cstring>

#include "core/maths.h"
#include "core/task.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "effects/fx.h"
#include "events/popup.h"
#include "events/talk.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player_damage.h"
#include "player/player_pose.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "screens/exstage.h"
#include "screens/hud.h"
#include "world/flags.h"

int32_t menu_effect_choice = -1;
uint8_t options_fw0_bit15 = 0;

namespace {

enum : int {
    FLAG_PLAYER_STARTED = 842,
    FLAG_PLAYER_STARTED_B = 824,
    TINT_TEXT = 4,
    TINT_NORMAL_LINE = 202,
    TINT_SPECIAL_LINE = 203,
    EXSTAGE_WATCHER_LIST = 0,
    HUD_LIST = 59,
    TALK_WINDOW_FIRST = 26,
    TALK_WINDOW_END = 51,
    ANIM_SET_BODY = 0,
    ANIM_SET_HAND_BACK = 1,
    ANIM_SET_HAND_FRONT = 2,
    ANIM_SET_WEAPON = 3,
    ANIM_SET_AFTERIMAGE = 4,
    FLAG_FIELD_NONE = 2,  // the player belongs to no field buffer, view or object list
};

void player_set_flag_logged(int32_t flag)
{
    game_flags[flag] = 1;
    scriptdata_log_flag(flag);
}

// Values 1..3 of a line of the base text 4; 0 where the line has none.
void player_read_tint(int32_t line, uint16_t out[3])
{
    for (int v = 0; v < 3; v++)
        scriptdata_get_number(text_get_line(TINT_TEXT, line), v + 1, &out[v]);
}

}  // namespace

// Only forgets: the animation pointers in PlayerState are overwritten without anim_free, so a live
// player has to go through player_destroy first. options_fw0_bit15 keeps its value.
void player_reset()
{
    player_state = PlayerState{};
    player_task = nullptr;
    player_ref = nullptr;
    player_ref_valid = 0;
    player_max_life = 1;
    player_exp = 0;
    menu_effect_choice = -1;
}

void player_create(Task* task)
{
    PlayerState& ps = player_state;
    task_create(POPUP_WATCHER_LIST, popup_watcher_create);
    player_set_flag_logged(FLAG_PLAYER_STARTED);
    player_task = task;
    // Life and maximum life have to be read here, because ints[0] and ints[1] are cleared further
    // down and then serve as the ladder request and step counter.
    task->life = task->ints[0];
    player_max_life = task->ints[1];
    player_set_flag_logged(FLAG_PLAYER_STARTED_B);
    if (options_fw0_bit15)
        flag_words[0] |= FW0_INSTANT_SCROLL;
    task_create(EXSTAGE_WATCHER_LIST, exstage_end_watcher_create);
    // Pushed values are the arguments of the next task_create, so these two must stay directly
    // before the HUD's creation.
    task_push_ptr(task);
    task_push_int(task->life);
    task_create(HUD_LIST, hud_create);
    player_read_tint(TINT_NORMAL_LINE, ps.tint_normal);
    player_read_tint(TINT_SPECIAL_LINE, ps.tint_special);

    for (int32_t v : {0, 5, 60, 2, 2, 0})
        task_push_int(v);
    for (float v : {19.0f, 28.0f, 1.0f, 1.0f, 255.0f, 255.0f})
        task_push_float(v);
    task_push_ptr(task);
    // The overlay goes one list above the player's own, 6 for a player in list 5. ptrs[1] is not
    // cleared below, unlike ptrs[0], so the link survives the slot reset.
    task->ptrs[1] = task_create(int16_t(task->list + 1), fx_child_overlay_create);

    task->state = PLAYER_FALLING;
    ps.anim_body = anim_create(ANIM_SET_BODY);
    ps.anim_hand_back = anim_create(ANIM_SET_HAND_BACK);
    ps.anim_hand_front = anim_create(ANIM_SET_HAND_FRONT);
    ps.anim_weapon = anim_create(ANIM_SET_WEAPON);
    ps.anim_afterimage = anim_create(ANIM_SET_AFTERIMAGE);
    // A second instance of the weapon set, with a sequence and key of its own beside anim_weapon.
    ps.anim_weapon_extra = anim_create(ANIM_SET_WEAPON);

    task->update_fn = player_update;
    task->queue_draw_fn = player_queue_draw;
    task->draw_fn = player_draw;
    task->after_hit_fn = player_after_hit;
    task->post_update_fn = player_post_update;
    task->destroy_fn = player_destroy;
    sprite_init_on_system_texture0(&task->sprite);

    // Position is taken before floats[0] and floats[1] are zeroed; from then on they hold the fall
    // speed and the vertical speed.
    task->x = task->floats[0];
    task->y = task->floats[1];
    player_ref = task;
    player_ref_valid = 1;

    // Slots 28 and 31 keep what the record held: nothing of the player reads them.
    std::memset(task->ints, 0, sizeof(int32_t) * 28);
    task->ints[29] = task->ints[30] = 0;
    task->ptrs[0] = nullptr;
    std::memset(task->work, 0, sizeof(int32_t) * 12);
    task->floats[0] = task->floats[1] = task->floats[2] = 0.0f;
    task->floats[7] = task->floats[9] = task->floats[10] = task->floats[11] = 0.0f;
    ps.fall_dist = ps.push_x = ps.push_y = 0.0f;
    task->floats[5] = 1.0f;
    task->floats[6] = PLAYER_WALK_SPEED;
    task->floats[8] = 1.0f;
    // The constant 30 is the least wait before the first bubble; the random part varies it from
    // one creation to the next.
    task->work[12] = rng_below(180) + 30;

    ps.facing = 0;
    ps.pose_timer = 0;
    ps.attack_kind = 0;
    ps.item_action = 0;
    ps.move_dir = 0;
    ps.invuln = 0;
    task->orient = 0;
    ps.pose_key = 0;
    ps.on_box = 0;
    task->anim_seq = 0;
    ps.item_pose = 0;

    ps.prev_x = task->x;
    ps.prev_y = task->y;
    // The first update replaces these with real movements.
    ps.last_dx = ps.older_dx = task->x;
    ps.last_dy = ps.older_dy = task->y;
    // Has to follow the clearing of ints, since the pose variants it reads sit in ints[15] and
    // ints[26].
    player_set_pose_frame(task, 0);

    ps.walk_vel = ps.sink_x = ps.sink_y = 0.0f;
    task->field_buf = task->view = task->slot_list = FLAG_FIELD_NONE;
    ps.prompt_shown = 0;
    ps.last_contact_dir = PLAYER_NO_CONTACT;
}

void player_destroy(Task*)
{
    PlayerState& ps = player_state;
    // Freed in the reverse of the creation order. PlayerState outlives the task, so each pointer
    // is nulled to keep later code from reaching a freed instance.
    for (AnimInstance** a : {&ps.anim_weapon_extra, &ps.anim_afterimage, &ps.anim_weapon, &ps.anim_hand_front,
                             &ps.anim_hand_back, &ps.anim_body}) {
        anim_free(*a);
        *a = nullptr;
    }
    // An item action cut short by the destruction would otherwise leave its bit set with nobody to
    // clear it.
    flag_words[3] &= ~FW3_ITEM_ACTION;
    input_lock_mask = -1;
}

void player_add_push(float dx, float dy)
{
    // Adds instead of storing, so several sources in one frame combine: 1.0 from a conveyor and
    // -0.5 from wind leave 0.5.
    player_state.push_x += dx;
    player_state.push_y += dy;
}

void player_set_pose(uint16_t pose, Task* task)
{
    // The sequence belongs to the given task, but key and timer are the player's shared ones, so
    // the player's pose restarts whichever task is passed.
    task->anim_seq = pose;
    player_state.pose_key = 0;
    player_state.pose_timer = 0;
}

bool player_begin_state12()
{
    PlayerState& ps = player_state;
    Task* p = player_task;
    // The null test must come first. A swing, item pose or item action in progress refuses the
    // request, as does having no ITEM_LIFE left; a refusal changes nothing.
    if (!p || p->state != PLAYER_GROUND || ps.attack_kind || ps.item_pose || ps.item_action ||
        inv_count(ITEM_LIFE) <= 0)
        return false;
    player_set_pose(POSE_KEY_ITEM, p);
    p->state = PLAYER_LOCK_ITEM;
    return true;
}

bool player_start_talk(int32_t a, int32_t b, int32_t c, float f0, float f1, float f2, float f3, float f4,
                       float f5)
{
    // Cleared before the refusal test, so a refused call also leaves 0 and no result of an earlier
    // talk.
    talk_result = 0;
    if ((flag_words[0] & FW0_TALK_REFUSED) || (flag_words[0] & FW0_SCROLL_HELD))
        return false;
    flag_words[0] |= FW0_TALK | uint32_t(FW0_BACKDROP_CAPTURE);
    // Arguments are pushed only once the talk is certain; pushed before a refusal, they would be
    // left for the next task created.
    for (int32_t v : {a, b, c})
        task_push_int(v);
    for (float v : {f0, f1, f2, f3, f4, f5})
        task_push_float(v);
    task_request_run_window(TALK_WINDOW_FIRST, TALK_WINDOW_END);
    task_create(TALK_LIST, talk_create);
    return true;
}
