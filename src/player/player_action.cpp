/*
 * Runs the scenes in which a separate task stands in for the player: entering a room by falling or
 * walking, dancing, being carried, riding, gliding and flashing. player_action_start spawns the
 * task at the player's room position, and player_action_create raises the flag-word bits and picks
 * the callbacks by mode. An entry ends when its update sets PLAYER_ACTION_DONE;
 * player_action_entry_after_hit then hands the position to the player and returns false.
 * player_action_destroy lowers the common bits and frees the instance in ptrs[0]. The pending shop
 * request and the switch into and out of flight are handled here too.
 */
#include "player/player_action.h"

#include <algorithm>

#include "audio/se.h"
#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "events/shop.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_hazard.h"
#include "player/player_pose.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

// Holds the zone's parameters 2, 3, 4 and 5 in that order; player_run_pending_shop passes them on
// rotated.
int32_t shop_request[4] = {};
float arena_drift_alt = 0.0f;

namespace {

enum : int {
    SOUND_LANDING = 106,
    SOUND_PRIORITY = 15,
    DUST_LANDING = 2,
    CELL_FALLING = 12,   // becomes 13 on landing
    CELL_WALKING = 11,
    FLASH_SEQUENCE = 2,  // 3 with the costume
    FLASH_KEY = 4,
    FLIGHT_POSE = 3,
    FLIGHT_KEY = 4,
    POSE_VARIANT_INT = 15,  // pose variants player_set_pose_frame reads
    POSE_VARIANT_INT_B = 26,
};

// The strip of the screen in which an entry hands its position to the player.
constexpr float STRIP_RIGHT = 600.0f;
constexpr float STRIP_BOTTOM = 432.0f;
constexpr float ENTRY_DROP_HEIGHT = 120.0f;
constexpr float ENTRY_FALL_SPEED = 8.0f;
constexpr float ENTRY_GRAVITY = 0.25f;
// Both walk-ins start outside the strip and move 1 per update: from 660 it takes 61 updates to get
// below 600, from -20 it takes 21 to get above 0.
constexpr float WALK_IN_START_RIGHT = 660.0f;
constexpr float WALK_IN_START_LEFT = -20.0f;
constexpr float WALK_IN_GAP = 10.0f;

bool in_strip(float sx, float sy)
{
    return sx > 0.0f && sx < STRIP_RIGHT && sy > 0.0f && sy < STRIP_BOTTOM;
}

// A child of the action at its position, the action as the child's pointer argument.
Task* spawn_child(Task* t, int16_t list, TaskFn creator)
{
    task_spawn_pos.x = t->x;
    task_spawn_pos.y = t->y;
    task_push_ptr(t);
    return slot_spawn(list, creator);
}

void create_entry(Task* t, int32_t mode)
{
    t->depth = object_depth_base + PLAYER_DEPTH_OFFSET;
    player_freeze();
    flag_words[2] |= ACTION_FW2_ITEMS_IDLE;
    // work[0] counts the frames before a button may end the entry, and work[3] is passed to
    // anim_draw_cell by the draw callback, so both must start at 0.
    for (int i = 0; i < 4; i++)
        t->work[i] = 0;
    // This relies on the numeric order of the modes: those up to ACTION_MODE_DROP_IN fall, the
    // later entries walk.
    if (mode <= ACTION_MODE_DROP_IN) {
        if (mode == ACTION_MODE_DROP_IN) {
            t->y = t->draw_y - ENTRY_DROP_HEIGHT;
            // Starts at the speed cap, so gravity adds nothing. With a still scroll, 120 at 8 per
            // update brings it to the screen's top after 15 updates, and floor tests begin on the
            // 16th.
            t->floats[0] = ENTRY_FALL_SPEED;
        } else {
            // A plain fall starts from rest where the task was spawned and gains 0.25 per update,
            // reaching the cap of 8 after 32 updates if no floor comes first.
            t->floats[0] = 0.0f;
        }
        t->anim_seq = CELL_FALLING;
        t->update_fn = player_action_fall_in_update;
    } else {
        // The name gives the walking direction, not the side: a walk to the left starts beyond the
        // right edge.
        if (mode == ACTION_MODE_WALK_IN_LEFT) {
            t->orient = 0;
            t->x = t->draw_x + WALK_IN_START_RIGHT;
            t->floats[0] = -1.0f;
        } else {
            t->orient = 0x2000;
            t->x = t->draw_x + WALK_IN_START_LEFT;
            t->floats[0] = 1.0f;
        }
        t->anim_seq = CELL_WALKING;
        t->update_fn = player_action_walk_in_update;
    }
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = player_action_draw_cell;
    t->after_hit_fn = player_action_entry_after_hit;
}

// The scene modes that start at the player's depth with an instance of set 274.
void create_scene_instance(Task* t, int32_t lock)
{
    input_lock_mask = lock;
    flag_words[2] |= ACTION_FW2_SCENE | ACTION_FW2_ITEMS_IDLE;
    t->ptrs[0] = anim_create(ANIM_SET_DANCE);
}

// Needs a player; the caller tests for one. The real player is put back to standing with attack,
// pose and flight speeds cleared, while this task shows the figure from the same position.
void create_carried(Task* t, Task* p)
{
    PlayerState& ps = player_state;
    player_freeze();
    p->state = PLAYER_GROUND;
    p->anim_seq = POSE_STAND;
    ps.fly_vx = ps.fly_vy = 0.0f;
    ps.attack_kind = 0;
    ps.pose_key = 0;
    ps.pose_timer = 0;
    ps.prompt_shown = 0;
    input_lock_mask = 0;
    flag_words[2] |= ACTION_FW2_ITEMS_IDLE;
    ps.facing = PLAYER_RIGHT;
    t->ptrs[0] = anim_create(ANIM_SET_DANCE);
    t->x = p->x;
    t->y = p->y;
    for (int i = 0; i < 3; i++) {
        t->floats[i] = 0.0f;
        t->work[i] = 0;
    }
    // Sequence 3 and key 4 equal FLIGHT_POSE and FLIGHT_KEY, the pose player_set_state15 gives the
    // player.
    t->anim_seq = 3;
    player_set_pose_frame(t, 4);
}

void create_ride(Task* t, Task* p)
{
    PlayerState& ps = player_state;
    player_freeze();
    flag_words[2] |= ACTION_FW2_ITEMS_IDLE;
    // Reduces facing to two values: 0 becomes PLAYER_LEFT, anything else PLAYER_RIGHT.
    ps.facing = ps.facing ? PLAYER_RIGHT : PLAYER_LEFT;
    t->x = p->x;
    t->y = p->y;
    t->floats[0] = 0.0f;
    for (int i = 0; i < 3; i++)
        t->work[i] = 0;
    t->anim_seq = 1;
    ps.pose_key = 0;
    ps.pose_timer = 0;
    player_set_pose_frame(t, 0);
}

void create_flash(Task* t)
{
    player_freeze();
    flag_words[1] |= ACTION_FW1_SHOWN | ACTION_FW1_NO_MENU;
    flag_words[2] |= ACTION_FW2_SCENE | ACTION_FW2_ITEMS_IDLE;
    game_start_input_lock();
    flag_words[3] &= ~FW3_ITEM_ACTION;
    AnimInstance* a = anim_create(ANIM_SET_DANCE);
    t->ptrs[0] = a;
    if (a) {
        uint16_t seq = player_action_costume() ? FLASH_SEQUENCE + 1 : FLASH_SEQUENCE;
        // Falls back to sequence 0 when the set is absent or too short. A set of three sequences
        // has numbers 0 to 2, so the costume's 3 would fail the test and give 0.
        if (!a->set || a->set->sequence_count <= seq)
            seq = 0;
        anim_set_sequence(seq, a, FLASH_KEY);
    }
    t->work[0] = 0;
    // Opacity of the second part as player_action_flash_draw applies it, starting at full.
    t->work[1] = 255;
}

}  // namespace

void player_action_reset()
{
    for (int32_t& v : shop_request)
        v = 0;
    arena_drift_alt = 0.0f;
}

void player_action_refresh_scroll(Task* t)
{
    // Stores the view's scroll in draw_x and draw_y. The updates here get a screen position as x -
    // draw_x, so they call this first to avoid using last frame's scroll.
    room_get_scroll(t->view, &t->draw_x, &t->draw_y);
}

bool player_action_costume()
{
    // Read from the inventory on each call: drawn cells follow a change at once, but the flash
    // chooses its sequence only at creation.
    return inv_count(ITEM_COSTUME) > 0;
}

Task* player_action_start(int32_t mode)
{
    // Without a player the caller still gets a task pointer, the inert task, and nothing is
    // spawned or pushed.
    if (!player_task)
        return task_inert();
    task_spawn_pos.x = player_task->base_x;
    task_spawn_pos.y = player_task->base_y;
    task_push_int(mode);
    return slot_spawn(PLAYER_ACTION_LIST, player_action_create);
}

void player_action_create(Task* t)
{
    Task* p = player_task;
    // ints[0] must keep the mode after creation, because player_action_walk_in_update reads it
    // again for its direction.
    const int32_t mode = t->ints[0];
    t->anim_seq = 0;
    t->life = 1;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->ptrs[0] = nullptr;
    t->layer = 0;
    sprite_init_on_system_texture0(&t->sprite);
    flag_words[1] |= ACTION_FW1_NO_MENU;
    flag_words[3] |= ACTION_FW3_NO_BODY_BOX;
    // Must come before create_entry, which places the drop and the walks relative to draw_x and
    // draw_y.
    player_action_refresh_scroll(t);
    t->destroy_fn = player_action_destroy;
    // Entry modes finish here, since create_entry has already set their depth and callbacks; the
    // other modes take the player's depth below.
    if (mode >= ACTION_MODE_FALL_IN && mode <= ACTION_MODE_WALK_IN_RIGHT) {
        create_entry(t, mode);
        if (mode <= ACTION_MODE_DROP_IN)
            t->ints[POSE_VARIANT_INT] = 0;
        t->z = float(int16_t(t->depth));
        return;
    }

    t->depth = p ? p->depth : object_depth_base + PLAYER_DEPTH_OFFSET;
    t->z = float(int16_t(t->depth));
    switch (mode) {
    case ACTION_MODE_DANCE_SPIN:
    case ACTION_MODE_DANCE_SINK:
        create_scene_instance(t, -1);
        if (mode == ACTION_MODE_DANCE_SINK)
            t->floats[1] = 0.0f;
        t->update_fn = mode == ACTION_MODE_DANCE_SPIN ? player_action_dance_spin_update
                                                       : player_action_dance_sink_update;
        break;
    case ACTION_MODE_CARRIED:
        // Cleared before the first pose is set, which reads them.
        t->ints[POSE_VARIANT_INT] = t->ints[POSE_VARIANT_INT_B] = 0;
        if (p)
            create_carried(t, p);
        t->update_fn = player_action_carried_update;
        t->queue_draw_fn = player_action_carried_queue_draw;
        t->draw_fn = player_draw;
        // The child receives this task as its pointer argument and goes one list above it, as the
        // mount does in the ride; the ride's pusher goes one list below.
        t->ptrs[1] = spawn_child(t, int16_t(t->list + 1), player_action_carrier_create);
        break;
    case ACTION_MODE_WALK_OFF:
        create_scene_instance(t, 0);
        t->floats[0] = 0.0f;
        for (int i = 0; i < 3; i++)
            t->work[i] = 0;
        t->ints[POSE_VARIANT_INT] = t->ints[POSE_VARIANT_INT_B] = 0;
        t->update_fn = player_action_walk_off_update;
        break;
    case ACTION_MODE_RIDE:
        t->ints[POSE_VARIANT_INT] = t->ints[POSE_VARIANT_INT_B] = 0;
        if (p)
            create_ride(t, p);
        t->update_fn = player_action_ride_update;
        t->queue_draw_fn = drawq_enqueue_layered;
        t->draw_fn = player_draw;
        t->ptrs[1] = spawn_child(t, int16_t(t->list + 1), player_action_mount_create);
        t->ptrs[2] = spawn_child(t, int16_t(t->list - 1), player_action_pusher_create);
        break;
    case ACTION_MODE_GLIDE:
        t->state = 100;
        for (int i = 0; i < 4; i++) {
            t->floats[i] = 0.0f;
            t->work[i] = 0;
        }
        t->ints[POSE_VARIANT_INT] = 0;
        t->update_fn = player_action_glide_update;
        break;
    case ACTION_MODE_FLASH:
        create_flash(t);
        t->update_fn = player_action_flash_update;
        t->queue_draw_fn = drawq_enqueue_self;
        t->draw_fn = player_action_flash_draw;
        t->after_hit_fn = player_action_flash_after_hit;
        // Replaces the player_action_destroy set above, so this mode's clean-up, including the
        // bits raised in create_flash, belongs to its own callback.
        t->destroy_fn = player_action_flash_destroy;
        task_spawn_pos.x = t->x + 6.0f;
        task_spawn_pos.y = t->y + 1.0f;
        slot_spawn(PLAYER_ACTION_LIST, spark_ring_create);
        break;
    // A mode with no case of its own, an unknown number included, becomes the plain dance.
    default:
        create_scene_instance(t, 0);
        t->update_fn = player_action_dance_update;
        break;
    }
}

bool player_action_release_pressed()
{
    bool pressed = false;
    // FW0_ACTIONS_OFF silences only jump and main weapon; the sub-weapon and item buttons still
    // count while it is set.
    if ((flag_words[0] & FW0_ACTIONS_OFF) == 0)
        pressed = action_bound_pressed(ACTION_JUMP) || action_bound_pressed(ACTION_MAIN_WEAPON);
    return pressed || action_pressed(0, ACTION_SUB_WEAPON) || action_pressed(0, ACTION_ITEM);
}

bool player_action_fall_in_update(Task* t)
{
    player_action_refresh_scroll(t);
    Task* p = player_task;
    // State 0 falls until a floor is met, state 1 stands and waits for a button. The hand-over of
    // position at the end runs in both.
    if (t->state == 0) {
        t->floats[0] = std::min(t->floats[0] + ENTRY_GRAVITY, ENTRY_FALL_SPEED);
        t->y += t->floats[0];
        if (p) {
            // Zeroed on each falling update, so the hidden player gathers no speed of its own
            // during the entry.
            p->floats[0] = p->floats[1] = 0.0f;
            player_state.walk_vel = 0.0f;
        }
        // Above the screen's top there is nothing to land on.
        if (t->y - t->draw_y > 0.0f) {
            const float d = coll_floor_distance(nullptr, t, 10.0f, 20.0f, 19, 28);
            // A negative distance means the feet are already below the floor, and adding it lifts
            // the figure back: -3 raises y by 3.
            if (d < 0.0f) {
                t->y += d;
                se_play(SOUND_LANDING, SOUND_PRIORITY);
                fx_spawn_dust_burst(t, DUST_LANDING, t->x + 20.0f, t->y + 48.0f, 40.0f);
                t->anim_seq++;
                t->state = 1;
                t->work[0] = 0;
            }
        }
    } else {
        t->work[0]++;
        // The first frame that accepts a button is the one after PLAYER_ACTION_RELEASE_FRAMES
        // frames of standing, so a press made on landing does not end the entry at once.
        if (t->work[0] > PLAYER_ACTION_RELEASE_FRAMES && player_action_release_pressed())
            t->state = PLAYER_ACTION_DONE;
    }
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Outside the strip the player keeps its last screen position, so it is not dragged above or
    // beside the screen with the entering figure.
    if (p && in_strip(sx, sy)) {
        p->x = sx;
        p->y = sy;
    }
    return true;
}

bool player_action_walk_in_update(Task* t)
{
    player_action_refresh_scroll(t);
    if (t->state == 0) {
        const float s = t->x - t->draw_x;
        if (s > 0.0f && s < STRIP_RIGHT) {
            // Collision applies only inside the strip; outside it the figure moves by floats[0]
            // alone, so walls beyond the edge cannot stop it. The second argument is 1 for a walk
            // to the right, 0 for one to the left.
            coll_move(t, t->ints[0] == ACTION_MODE_WALK_IN_RIGHT, 1.0f, 10.0f, 12.0f, 20.0f, 36.0f, 0, 0);
            // Walking over an edge ends the entry: with more than 10 down to the floor, the player
            // takes over and can fall by its own rules.
            if (coll_floor_distance(nullptr, t, 10.0f, 12.0f, 20, 36) > WALK_IN_GAP)
                t->state = PLAYER_ACTION_DONE;
        } else {
            t->x += t->floats[0];
        }
    }
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    Task* p = player_task;
    // Leaving here also skips the release counter, so the waiting frames count only while the
    // figure is in the strip.
    if (!in_strip(sx, sy))
        return true;
    if (p) {
        p->x = sx;
        p->y = sy;
        p->base_x = t->x;
        p->base_y = t->y;
    }
    if (t->work[0] < PLAYER_ACTION_RELEASE_FRAMES) {
        t->work[0]++;
        return true;
    }
    if (player_action_release_pressed())
        t->state = PLAYER_ACTION_DONE;
    return true;
}

bool player_action_entry_after_hit(Task* t)
{
    if (t->state != PLAYER_ACTION_DONE)
        return true;
    // The scroll is read again so that the room and screen positions given to the player agree:
    // room x 700 with scroll 640 gives screen x 60. Unlike the updates, this hand-over does not
    // depend on the strip.
    player_action_refresh_scroll(t);
    if (Task* p = player_task) {
        p->base_x = t->x;
        p->base_y = t->y;
        p->x = t->x - t->draw_x;
        p->y = t->y - t->draw_y;
    }
    return false;
}

void player_action_destroy(Task* t)
{
    if (Task* p = player_task) {
        // The player resumes from rest, without fall or walking speed left from before the action.
        p->floats[0] = p->floats[1] = 0.0f;
        player_state.walk_vel = 0.0f;
    }
    flag_words[3] &= ~ACTION_FW3_NO_BODY_BOX;
    flag_words[2] &= ~(ACTION_FW2_ITEMS_IDLE | ACTION_FW2_SCENE);
    flag_words[1] &= ~(ACTION_FW1_NO_MENU | ACTION_FW1_FROZEN);
    anim_free(static_cast<AnimInstance*>(t->ptrs[0]));
    t->ptrs[0] = nullptr;
    // Comes last because the lines above still use the task's fields.
    slot_release(t, t->life);
}

bool player_run_pending_shop()
{
    if ((flag_words[0] & ACTION_FW0_SHOP_PENDING) == 0)
        return false;
    task_request_run_window(SHOP_WINDOW_FIRST, SHOP_WINDOW_END);
    // The shop reads the zone's parameters 3, 4, 5, 2 as its ints 0..3.
    task_push_int(shop_request[1]);
    task_push_int(shop_request[2]);
    task_push_int(shop_request[3]);
    task_push_int(shop_request[0]);
    task_create(SHOP_LIST, shop_create);
    // Lowering the bit makes one request open one shop; the next call returns false until the bit
    // is raised again.
    flag_words[0] &= ~ACTION_FW0_SHOP_PENDING;
    return true;
}

// Speeds, attack and pose timer are cleared in both directions, and PlayerState changes even
// without a player task. Switching on turns the player to the right; switching off leaves the
// facing as it is.
void player_set_state15(bool on)
{
    PlayerState& ps = player_state;
    ps.fly_vx = ps.fly_vy = 0.0f;
    ps.attack_kind = 0;
    ps.pose_timer = 0;
    Task* p = player_task;
    if (on) {
        if (p) {
            p->state = PLAYER_FLYING;
            p->anim_seq = FLIGHT_POSE;
        }
        ps.pose_key = FLIGHT_KEY;
        ps.facing = PLAYER_RIGHT;
        ps.prompt_shown = 1;
    } else {
        if (p) {
            p->state = PLAYER_GROUND;
            p->anim_seq = POSE_STAND;
        }
        ps.pose_key = 0;
        ps.prompt_shown = 0;
    }
}

// ---- drawing ----

void player_action_draw_alpha(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw(t, static_cast<AnimInstance*>(t->ptrs[0]), 0.0f, 0.0f);
}

void player_action_draw_cell(Task* t)
{
    gx_set_blend_preset(2);
    // The costume's cell is worked out for this draw only; anim_seq keeps the plain number, which
    // the updates step and compare.
    const uint16_t cell = player_action_costume() ? uint16_t(t->anim_seq + COSTUME_CELL_SHIFT) : t->anim_seq;
    anim_draw_cell(ANIM_SET_DANCE, cell, t, uint16_t(t->work[3]), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void player_action_draw_screen_cell(Task* t)
{
    gx_set_blend_preset(2);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    // This task's x and y are screen positions, so the scroll is added just for the draw.
    // Restoring the saved copies, instead of subtracting, keeps float rounding from shifting the
    // figure over many frames.
    const float x = t->x, y = t->y;
    t->x += sx;
    t->y += sy;
    anim_draw_cell(ANIM_SET_RIDE, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, -2.0f);
    t->x = x;
    t->y = y;
}

void player_action_flash_draw(Task* t)
{
    gx_set_blend_preset(2);
    AnimInstance* a = static_cast<AnimInstance*>(t->ptrs[0]);
    anim_draw_part_range(t, a, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1);
    uint8_t saved[4];
    // Only the second part takes the opacity in work[1]. The old corner values are put back
    // because the first part uses the same sprite on the next draw. The cast keeps the low byte,
    // so 256 would draw as 0; work[1] has to stay within 0 to 255.
    for (int c = 0; c < 4; c++) {
        saved[c] = t->sprite.corner_colours[c][3];
        t->sprite.corner_colours[c][3] = uint8_t(t->work[1]);
    }
    anim_draw_part_range(t, a, 0.0f, 0.0f, 0.0f, 0.0f, 1, 2);
    for (int c = 0; c < 4; c++)
        t->sprite.corner_colours[c][3] = saved[c];
}

void player_action_mount_draw(Task* t)
{
    gx_set_blend_preset(2);
    // floats[0] shifts only the picture, so the mount can bob while its own x and y stay put.
    anim_draw_cell(ANIM_SET_RIDE, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -16.0f, t->floats[0]);
}

void player_action_pusher_draw(Task* t)
{
    gx_set_blend_preset(2);
    // Draws one fixed cell, so changing this task's anim_seq has no visible effect.
    anim_draw_cell(ANIM_SET_RIDE, 110, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}
