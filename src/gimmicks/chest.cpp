/*
 * Moves a chest into and out of the floor by one sink offset, 0 when closed and larger the deeper
 * it is. Each update refreshes the scroll, runs one state function and then derives from the
 * offset how much of the picture the floor hides; the draw uses both values. An opened chest
 * spawns a second task for the item picture and hands it the offset while sinking, so the two go
 * down together. The chest holds that task by pointer and serial, which are set and cleared as a
 * pair.
 */
#include "gimmicks/chest.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "world/scriptdata.h"
#include "effects/fx.h"
#include "input/bindings.h"
#include "player/player.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

enum : int {
    CH_INT_DUST = 0,
    CH_INT_SINK_TIME = 1,
    CH_INT_FLAG = 2,
    CH_INT_SOURCE = 3,
    CH_INT_TEXEL_X = 5,
    CH_INT_TEXEL_Y = 6,
    CH_INT_WIDE = 7,
    CH_INT_RISE_TIME = 9,
    CH_FLOAT_TEXEL_X = 0,
    CH_FLOAT_TEXEL_Y = 1,
    ITEM_INT_WIDE = 0,
    ITEM_PTR_CHEST = 0,
};

constexpr float CH_HEIGHT = 20.0f;
constexpr float CH_TRAVEL = 40.0f;  // the sink offset moves this far over the sinking or rising time
constexpr float CH_FLOOR_HIDES = 5.0f;  // the picture's lower edge stays this far below the chest's foot
constexpr float CH_RISE_START = 25.0f;  // a chest created in view starts this far down, out of sight
constexpr int32_t CH_DEPTH_OFFSET = 7, CH_LAYER = 10;
constexpr int32_t CH_EXAMINE_FRAMES = 4;  // the chest opens on the frame after these
constexpr float CH_REACH = 16.0f;         // the player's x within this of the chest's
constexpr float CH_FOOT = 28.0f;          // from the player's top to the chest's top when on one floor
constexpr uint32_t CH_PAUSE = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
constexpr int32_t CH_SE_PRIORITY = 15;
constexpr int32_t CH_OPEN_SOUND = 68;
constexpr int32_t CH_RUMBLE_SOUND = 41;
constexpr float CH_RUMBLE_VOLUME = 123.0f / 127.0f;
constexpr float CH_SINK_PITCH = 25.0f, CH_RISE_PITCH = 50.0f;
constexpr float CH_END_ITEM = 100.0f;  // handed to the item picture, it ends

constexpr int32_t ITEM_DEPTH_OFFSET = 8, ITEM_LAYER = 5;
// Centres the 12 pixel wide picture on the chest: (40 - 12) / 2 = 14 and (20 - 12) / 2 = 4. Raised
// by its own height of 16, it starts on the chest's top edge.
constexpr float ITEM_WIDE_X = 14.0f, ITEM_NARROW_X = 4.0f, ITEM_RAISE = 16.0f;
constexpr float ITEM_U = 320.0f, ITEM_V = 62.0f, ITEM_W = 12.0f, ITEM_H = 16.0f;
// Here the picture's lower edge meets the line where the chest is cut off, 20 + 5 below the
// chest's top. Its 16 rows are gone at 25 + 16 = 41, which is GIM_CHEST_SUNK_OFFSET, so these
// values must change together.
constexpr float ITEM_FLOOR = 25.0f;  // the offset from which the picture goes into the floor

// Dust colours by the placement's choice: reddish, purple, grey.
struct DustColour {
    uint8_t r, g, b;
};
constexpr DustColour dust_colours[3] = {{184, 127, 127}, {184, 127, 184}, {127, 127, 127}};

// The burst particles' creation ints after speed and life (alpha, peak, scales,
// spin, depth class, run-ahead and layer).
constexpr int32_t DUST_PARTICLE_TAIL[8] = {80, 200, 30, 80, 0, 0, 0, 10};

bool chest_wide(const Task* t)
{
    return t->ints[CH_INT_WIDE] != 0;
}

float& chest_offset(Task* t)
{
    return t->floats[GIM_CHEST_FLOAT_OFFSET];
}

// The chest's flag, or none: a flag past the table reads 0.
bool chest_flag_set(const Task* t)
{
    const int32_t flag = t->ints[CH_INT_FLAG];
    return flag >= 0 && scriptdata_read_flag(flag) != 0;
}

void chest_rumble(int32_t pitch)
{
    se_play_entry(se_entry_for_id(CH_RUMBLE_SOUND), CH_RUMBLE_SOUND, CH_SE_PRIORITY, CH_RUMBLE_VOLUME, float(pitch),
                  0.5f);
}

// Creation and chest_sunk only mark the rumble as due; the next rising update plays it, and
// clearing the mark keeps it to one sound per rise.
void chest_play_due_rumble(Task* t)
{
    if (!t->work[GIM_CHEST_WORK_RUMBLE])
        return;
    t->work[GIM_CHEST_WORK_RUMBLE] = 0;
    chest_rumble(int32_t(CH_RISE_PITCH));
}

Task* chest_item(Task* t)
{
    return TaskRef(t->ptrs[GIM_CHEST_PTR_ITEM], t->work[GIM_CHEST_WORK_ITEM_SERIAL]).get();
}

void chest_forget_item(Task* t)
{
    t->ptrs[GIM_CHEST_PTR_ITEM] = nullptr;
    t->work[GIM_CHEST_WORK_ITEM_SERIAL] = 0;
}

// The offset of 100 is past the 41 at which the picture's update returns false, so the picture
// ends itself and the link can be dropped.
void chest_end_item(Task* t)
{
    if (Task* item = chest_item(t))
        item->floats[GIM_CHEST_ITEM_FLOAT_OFFSET] = CH_END_ITEM;
    chest_forget_item(t);
}

// The item picture over the chest; a full object pool gives none.
void chest_make_item(Task* t)
{
    // The pushed values and the spawn position are the new task's input, so they must be set
    // before the spawn.
    task_push_int(t->ints[CH_INT_WIDE]);
    task_push_ptr(t);
    task_spawn_pos.x = t->x;
    task_spawn_pos.y = t->y;
    Task* item = slot_spawn(t->list, gim_chest_item_create);
    if (item->create_fn != gim_chest_item_create) {
        chest_forget_item(t);
        return;
    }
    item->view = t->view;
    t->ptrs[GIM_CHEST_PTR_ITEM] = item;
    t->work[GIM_CHEST_WORK_ITEM_SERIAL] = int32_t(item->serial);
}

void chest_run_pending_actions(Task* t)
{
    if (!t->work[GIM_CHEST_WORK_ACTIONS])
        return;
    // Cleared first, so that gim_chest_destroy does not run the actions again after a finished
    // sinking.
    t->work[GIM_CHEST_WORK_ACTIONS] = 0;
    flag_run_actions(flag_placement(t), 0);
}

// Whether the player stands on the chest's floor line within reach and asks to open it.
bool chest_examined(Task* t)
{
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p)
        return false;
    // During the update draw_x and draw_y hold the view's scroll, so these are distances on
    // screen. dy is 0 when the player's top is 28 above the chest's. The bounds are strict: a dx
    // of exactly 16 is out of reach.
    const float dx = (t->x - t->draw_x) - p->x;
    const float dy = p->y + CH_FOOT - (t->y - t->draw_y);
    // player_begin_state12 stands last because it acts on the player: it is called only when
    // position, state and key all fit, and a refusal leaves the chest closed.
    return dx > -CH_REACH && dx < CH_REACH && dy > -1.0f && dy < 1.0f && p->state == PLAYER_GROUND &&
           action_pressed(0, ACTION_MENU_DOWN) && player_begin_state12();
}

// Sets the flag at once but only marks the actions, which wait for the end of the sinking or the
// chest's destruction. chest_sink does not read the flag, so a change to it takes effect only once
// the chest is sunk.
void chest_open(Task* t)
{
    const int32_t flag = t->ints[CH_INT_FLAG];
    if (flag > 0 && flag < FLAG_COUNT)
        flag_op(1, FLAG_OP_SET, uint16_t(flag));
    t->work[GIM_CHEST_WORK_ACTIONS] = 1;
    chest_make_item(t);
    t->state = GIM_CHEST_SINKING;
    se_play(CH_OPEN_SOUND, CH_SE_PRIORITY);
    gim_chest_spawn_dust(t);
}

void chest_closed(Task* t)
{
    if (chest_flag_set(t)) {
        t->state = GIM_CHEST_SINKING;
        chest_end_item(t);
        gim_chest_spawn_dust(t);
        return;
    }
    if (chest_examined(t)) {
        t->work[GIM_CHEST_WORK_EXAMINED] = 0;
        t->state = GIM_CHEST_EXAMINED;
    }
}

void chest_wait_for_pose(Task* t)
{
    const Task* p = player_ref_valid ? player_ref : nullptr;
    // Losing the player or the pose before the count is up closes the chest again, and the next
    // examine counts from 0.
    if (!p || p->state != PLAYER_LOCK_ITEM) {
        t->state = GIM_CHEST_CLOSED;
        return;
    }
    if (t->work[GIM_CHEST_WORK_EXAMINED] < CH_EXAMINE_FRAMES)
        t->work[GIM_CHEST_WORK_EXAMINED]++;
    else
        chest_open(t);
}

void chest_sink(Task* t)
{
    float& offset = chest_offset(t);
    // True on the first update of a sinking from the closed position; a chest turned back part way
    // up makes no sinking rumble.
    if (offset == 0.0f)
        chest_rumble(int32_t(CH_SINK_PITCH));
    offset += t->floats[GIM_CHEST_FLOAT_SINK_STEP];
    Task* item = chest_item(t);
    if (item)
        item->floats[GIM_CHEST_ITEM_FLOAT_OFFSET] = offset;
    // The item already has this last offset, which also ends it, so the link can go.
    if (offset >= GIM_CHEST_SUNK_OFFSET) {
        chest_run_pending_actions(t);
        t->state = GIM_CHEST_SUNK;
        chest_forget_item(t);
    }
}

void chest_sunk(Task* t)
{
    const int32_t flag = t->ints[CH_INT_FLAG];
    // A chest with a negative flag has nothing to be cleared and stays sunk.
    if (flag >= 0 && scriptdata_read_flag(flag) == 0) {
        t->state = GIM_CHEST_RISING;
        t->work[GIM_CHEST_WORK_RUMBLE] = 1;
        gim_chest_spawn_dust(t);
    }
}

void chest_rise(Task* t)
{
    if (chest_flag_set(t)) {
        t->state = GIM_CHEST_SINKING;
        chest_end_item(t);
        chest_play_due_rumble(t);
        gim_chest_spawn_dust(t);
        return;
    }
    float& offset = chest_offset(t);
    offset -= t->floats[GIM_CHEST_FLOAT_RISE_STEP];
    // With both steps at 2, a chest sunk at 42 is back at 0 after 21 updates and closes on the
    // 22nd, when the offset would fall below 0.
    if (offset < 0.0f) {
        offset = 0.0f;
        t->state = GIM_CHEST_CLOSED;
    }
    chest_play_due_rumble(t);
}

// A time of 20 gives a step of 2; as sinking ends at 41, not 40, it takes 21 updates and stops at
// 42. A time of zero or less gives 40, so the chest is sunk on the second update.
float chest_step(int32_t frames)
{
    return frames > 0 ? CH_TRAVEL / float(frames) : CH_TRAVEL;
}

}  // namespace

// ================================================================ the chest

void gim_chest_create(Task* t)
{
    t->floats[CH_FLOAT_TEXEL_X] = float(t->ints[CH_INT_TEXEL_X]);
    t->floats[CH_FLOAT_TEXEL_Y] = float(t->ints[CH_INT_TEXEL_Y]);
    t->floats[GIM_CHEST_FLOAT_WIDTH] = chest_wide(t) ? 40.0f : 20.0f;
    t->floats[GIM_CHEST_FLOAT_SINK_STEP] = chest_step(t->ints[CH_INT_SINK_TIME]);
    t->floats[GIM_CHEST_FLOAT_RISE_STEP] = chest_step(t->ints[CH_INT_RISE_TIME]);
    t->work[GIM_CHEST_WORK_EXAMINED] = 0;
    t->work[GIM_CHEST_WORK_ACTIONS] = 0;
    t->work[GIM_CHEST_WORK_RUMBLE] = 0;
    chest_forget_item(t);
    t->life = 1;
    t->pause_mask = CH_PAUSE;
    t->depth = object_depth_base + CH_DEPTH_OFFSET;
    t->z = float(int16_t(t->depth));
    t->layer = CH_LAYER;
    t->orient = 0;
    const int32_t source = t->ints[CH_INT_SOURCE];
    if (source == 0 || source == 1)
        room_init_tile_sprite(&t->sprite, t->field_buf);
    else if (source == 2 || source == 3)
        room_init_tile_sprite2(&t->sprite, t->field_buf);
    else
        sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ENEMY);
    t->update_fn = gim_chest_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = gim_chest_draw;
    t->destroy_fn = gim_chest_destroy;

    room_get_scroll(t->view, &t->draw_x, &t->draw_y);
    // Only the top left corner counts: a chest at sx = -1 is out of view and starts closed. If the
    // flag is already set, the first update sends the chest down from either state, without the
    // actions.
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (sx >= 0.0f && sx < 640.0f && sy >= 0.0f && sy < 480.0f) {
        // Come into view: it rises out of the floor.
        t->state = GIM_CHEST_RISING;
        chest_offset(t) = CH_RISE_START;
        t->floats[GIM_CHEST_FLOAT_HIDDEN] = CH_HEIGHT;
        t->work[GIM_CHEST_WORK_RUMBLE] = 1;
        gim_chest_spawn_dust(t);
    } else {
        t->state = GIM_CHEST_CLOSED;
        chest_offset(t) = 0.0f;
        t->floats[GIM_CHEST_FLOAT_HIDDEN] = 0.0f;
    }
}

bool gim_chest_update(Task* t)
{
    // Must come before the state functions, as chest_examined takes draw_x and draw_y for the
    // scroll.
    room_get_scroll(t->view, &t->draw_x, &t->draw_y);
    switch (t->state) {
    case GIM_CHEST_CLOSED: chest_closed(t); break;
    case GIM_CHEST_EXAMINED: chest_wait_for_pose(t); break;
    case GIM_CHEST_SINKING: chest_sink(t); break;
    case GIM_CHEST_SUNK: chest_sunk(t); break;
    case GIM_CHEST_RISING: chest_rise(t); break;
    default: break;
    }
    const float offset = chest_offset(t);
    // An offset of 15 hides 10 rows, and the 10 left are drawn from 15 to 25 below the chest's
    // resting top. At 25 all 20 are hidden and the draw stops.
    t->floats[GIM_CHEST_FLOAT_HIDDEN] = offset > CH_FLOOR_HIDES ? offset - CH_FLOOR_HIDES : 0.0f;
    return true;
}

void gim_chest_draw(Task* t)
{
    const float hidden = t->floats[GIM_CHEST_FLOAT_HIDDEN];
    if (t->state == GIM_CHEST_SUNK || hidden >= CH_HEIGHT)
        return;
    obj_prepare_draw(t);
    sprite_set_uv_rect(&t->sprite, t->floats[CH_FLOAT_TEXEL_X], t->floats[CH_FLOAT_TEXEL_Y],
                       t->floats[GIM_CHEST_FLOAT_WIDTH], CH_HEIGHT - hidden);
    gx_begin(GX_QUADS, 4);
    anim_draw_quad_snapped(&t->sprite, t->draw_x, t->draw_y + chest_offset(t), t->z, t->sprite.corner_colours[0][3],
                           t->orient);
    gx_end();
}

void gim_chest_destroy(Task* t)
{
    // Taken away while sinking (its screen left behind): the opening still counts.
    chest_run_pending_actions(t);
    slot_release(t, t->life);
}

void gim_chest_spawn_dust(Task* t)
{
    const bool wide = chest_wide(t);
    const float width = wide ? 40.0f : 20.0f;
    const int32_t choice = t->ints[CH_INT_DUST];
    // A choice other than 0 or 1 takes the grey, so the index stays within the table.
    const DustColour& c = dust_colours[choice == 0 ? 0 : choice == 1 ? 1 : 2];
    // One step above the room's creature depth.
    const int32_t cls = (foreground_depth - object_depth_base - 10) / 2 + 1;
    for (int32_t v : {0, cls, int32_t(width), int32_t(CH_HEIGHT), 10, int32_t(c.r), int32_t(c.g), int32_t(c.b)})
        task_push_int(v);
    task_spawn_pos.x = t->x;
    task_spawn_pos.y = t->y + CH_HEIGHT;
    Task* cloud = slot_spawn(t->list, fx_dust_cloud_create);
    // The view is set only on the task asked for; if the spawn gave none, the chest goes on
    // without the effect.
    if (cloud->create_fn == fx_dust_cloud_create)
        cloud->view = t->view;

    // Right, left, right, left.
    int32_t spread = wide ? 70 : 50;
    for (int n = wide ? 4 : 2; n > 0; n--, spread = -spread) {
        // A draw of 50 on a wide chest gives a vx of 35, or -35 on the next round. Speeds are
        // truncated to whole numbers, so a draw of 0 to 3 gives a vy of 0, and 99 gives -20.
        const int32_t vx = rng_below(101) * spread / 100;
        const int32_t vy = int32_t(float(rng_below(100) + 1) * -0.2f);
        const int32_t life = 20 + rng_below(30);
        // Sixteen values go in by position, these eight and then the tail, so adding or moving one
        // shifts those after it.
        for (int32_t v : {0, 0, 0, vx, vy, 0, 0, life})
            task_push_int(v);
        for (int32_t v : DUST_PARTICLE_TAIL)
            task_push_int(v);
        task_spawn_pos.x = t->x + width / 2.0f;
        task_spawn_pos.y = t->y + CH_HEIGHT;
        Task* particle = slot_spawn(t->list, fx_burst_particle_create);
        if (particle->create_fn == fx_burst_particle_create)
            particle->view = t->view;
    }
}

// ================================================================ the item picture

void gim_chest_item_create(Task* t)
{
    t->x += t->ints[ITEM_INT_WIDE] != 0 ? ITEM_WIDE_X : ITEM_NARROW_X;
    t->y -= ITEM_RAISE;
    t->floats[GIM_CHEST_ITEM_FLOAT_HIDDEN] = 0.0f;
    t->floats[GIM_CHEST_ITEM_FLOAT_OFFSET] = 0.0f;
    t->life = 1;
    t->state = 0;
    t->orient = 0;
    t->pause_mask = CH_PAUSE;
    t->depth = object_depth_base + ITEM_DEPTH_OFFSET;
    t->z = float(int16_t(t->depth));
    t->layer = ITEM_LAYER;
    // The item's small picture sits among the item sheet's icons.
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ITEM);
    t->update_fn = gim_chest_item_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = gim_chest_item_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_chest_item_update(Task* t)
{
    const float offset = t->floats[GIM_CHEST_ITEM_FLOAT_OFFSET];
    // Covers both ends: the last offset of a sinking and the 100 from chest_end_item.
    if (offset >= GIM_CHEST_SUNK_OFFSET) {
        t->life = 0;
        return false;
    }
    // Cut at the same line as the chest: an offset of 30 hides 5 rows, and the 11 left run from 14
    // to 25 below the chest's resting top.
    t->floats[GIM_CHEST_ITEM_FLOAT_HIDDEN] = offset >= ITEM_FLOOR ? offset - ITEM_FLOOR : 0.0f;
    return true;
}

void gim_chest_item_draw(Task* t)
{
    const float height = ITEM_H - t->floats[GIM_CHEST_ITEM_FLOAT_HIDDEN];
    if (height <= 0.0f)
        return;
    obj_prepare_draw(t);
    sprite_set_uv_rect(&t->sprite, ITEM_U, ITEM_V, ITEM_W, height);
    gx_begin(GX_QUADS, 4);
    anim_draw_quad_snapped(&t->sprite, t->draw_x, t->draw_y + t->floats[GIM_CHEST_ITEM_FLOAT_OFFSET], t->z,
                           t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
