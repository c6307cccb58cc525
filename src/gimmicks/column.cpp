/*
 * Runs a column task through a fall, a landing and an optional turning animation, plus a second
 * task that walks in from the left and jumps to the column's foot. The column's first update
 * decides by its first flag action whether to send a walker, and that mark alone later chooses
 * between resting and turning. Landing, the start of turning and its end apply flag actions 1, 2
 * and 3. The walker receives the column as a pushed pointer, remembers its serial, and stops when
 * the column can no longer be found. Otherwise the two advance independently of each other.
 */
#include "gimmicks/column.h"

#include <cstdint>

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"
#include "world/world.h"

namespace {

enum : int {
    F_ACCEL = 2,
    COLUMN_DEPTH_OFFSET = 8,
    COLUMN_LAYER = 50,
    WALKER_LAYER = 49,
    BOX_WIDTH = 59,
    BOX_HEIGHT_DROPPED = 360,
    BOX_HEIGHT_TURNING = 340,
    DROP_CELL = 9,
    LAST_KEY = 4,
    // The walker.
    W_FRAMES = 0,
    W_COLUMN_SERIAL = 1,
    WF_TARGET_X = 0,
    WF_TARGET_Y = 1,
    WF_A = 2,
    WF_C = 3,
    WF_APEX = 5,
    WF_SPEED = 6,
    WALK_LAST_CELL = 3,
    JUMP_CELL = 4,
    LANDED_CELL = 6,
    FLOOR_PROBE_FIRST = 2,
    FLOOR_PROBE_LAST = 21,
};

// Offsets added to the drawn position during the fall. Speed grows before it is added, so after n
// frames the column has moved DROP_ACCEL * n * (n + 1) / 2: 324.5 at frame 59 and 335.5 at frame
// 60, which passes the 330 between start and end.
constexpr float DROP_START = -150.0f;
constexpr float DROP_END = 180.0f;
constexpr float DROP_ACCEL = 0.18333334f;
constexpr float WALK_IN_STEP = 4.78f;
constexpr float WALK_FRAMES = 55.0f;
constexpr float APEX_SHARE = 0.12f;
constexpr uint32_t FW0_TIME_STOPPED = 0x800;

AnimInstance* column_anim(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[0]);
}

// The sent mark is set before the spawn is tried, so the column goes on to turn even if no walker
// task is obtained. The pointer push and the position must come before slot_spawn, because the
// walker's create function reads its column from ptrs[0].
void column_send_walker(Task* t)
{
    t->work[COLUMN_WORK_WALKER_SENT] = 1;
    task_push_ptr(t);
    world_spawn_at(t->x, t->y);
    Task* w = slot_spawn(t->list, gim_column_walker_create);
    if (w && w != game_root_task)
        w->view = t->view;
}

// Rolls each frame of the fall, with four results in ten giving a spark, and only while the
// FW0_TIME_STOPPED bit is set. The caller passes the offset before clamping it, so the landing
// frame throws none.
void column_drop_sparks(const Task* t, float offset)
{
    if (!(flag_words[0] & FW0_TIME_STOPPED) || offset > DROP_END)
        return;
    const int r = rng_below(10);
    if (r != 2 && r != 4 && r != 7 && r != 9)
        return;
    const int down = rng_below(20);
    const int across = rng_below(10);
    fx_spawn_spark_k4(t->x + 2.0f + 4.0f * float(across), t->y + offset - 140.0f + 18.0f * float(down));
}

// Pairs the stored pointer with the serial saved at creation, so that a slot since given to
// another task is not taken for the column.
Task* walker_column(const Task* w)
{
    return TaskRef(w->ptrs[0], w->work[W_COLUMN_SERIAL]).get();
}

}  // namespace

void gim_turn_mechanism_create(Task* t)
{
    t->state = COLUMN_START;
    t->floats[COLUMN_FLOAT_OFFSET] = DROP_START;
    t->floats[COLUMN_FLOAT_SPEED] = 0.0f;
    t->floats[F_ACCEL] = DROP_ACCEL;
    t->work[COLUMN_WORK_STARTED] = 0;
    t->work[COLUMN_WORK_WALKER_SENT] = 0;
    AnimInstance* a = anim_create(COLUMN_ANIM_SET);
    t->ptrs[0] = a;
    if (a) {
        anim_set_key(0, a);
        anim_tween_next_key(a, 1.0f);
    }
    gim_set_depth(t, COLUMN_DEPTH_OFFSET);
    t->layer = COLUMN_LAYER;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->update_fn = gim_turn_mechanism_update;
    t->post_update_fn = gim_turn_mechanism_post_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = gim_turn_mechanism_draw;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_free_anim_p0;
}

bool gim_turn_mechanism_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case COLUMN_START:
        // Asked only on the first update; an action that becomes done later sends no walker.
        if (flag_action_done_first(t))
            column_send_walker(t);
        t->state = COLUMN_DROPPING;
        break;
    case COLUMN_DROPPING: {
        float& offset = t->floats[COLUMN_FLOAT_OFFSET];
        t->floats[COLUMN_FLOAT_SPEED] += t->floats[F_ACCEL];
        offset += t->floats[COLUMN_FLOAT_SPEED];
        column_drop_sparks(t, offset);
        if (offset > DROP_END) {
            offset = DROP_END;
            flag_apply(flag_action_at(t, 1));
            // Tests only the sent mark, not where the walker has got to. Clearing the started mark
            // lets the next state apply action 2 exactly once.
            if (t->work[COLUMN_WORK_WALKER_SENT]) {
                t->work[COLUMN_WORK_STARTED] = 0;
                t->state = COLUMN_ANIMATING;
            } else {
                t->state = COLUMN_PLACED;
            }
        }
        break;
    }
    case COLUMN_ANIMATING: {
        if (!t->work[COLUMN_WORK_STARTED]) {
            t->work[COLUMN_WORK_STARTED] = 1;
            flag_apply(flag_action_at(t, 2));
        }
        AnimInstance* a = column_anim(t);
        if (a && anim_tween_step(a)) {
            // Creation set key 0, so the fourth finished tween reaches LAST_KEY. The state change
            // then ends the stepping, and action 3 is applied once.
            anim_set_key(uint16_t(a->key + 1), a);
            if (a->key == LAST_KEY) {
                t->state = COLUMN_FINISHED;
                flag_apply(flag_action_at(t, 3));
            }
            anim_tween_next_key(a, 1.0f);
        }
        break;
    }
    default: break;
    }
    return true;
}

void gim_turn_mechanism_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const AnimInstance* a = column_anim(t);
    // While turning, the box top follows the first animated part. Before that it stays at the
    // object's own position and ignores the fall offset, so the column is solid at its resting
    // place from its first frames, ahead of the picture.
    if ((t->state == COLUMN_ANIMATING || t->state == COLUMN_FINISHED) && a && a->parts) {
        coll_solidbox_add(sx - 10.0f, sy + a->parts[0].y - 180.0f, float(BOX_WIDTH), float(BOX_HEIGHT_TURNING), 0.0f,
                          0.0f, 0.0f, t, 0.0f, 0.0f, 0);
    } else {
        coll_solidbox_add(sx - 10.0f, sy, float(BOX_WIDTH), float(BOX_HEIGHT_DROPPED), 0.0f, 0.0f, 0.0f, t, 0.0f,
                          0.0f, 0);
    }
}

void gim_turn_mechanism_draw(Task* t)
{
    gx_set_blend_preset(2);
    gx_set_viewport(0, 0, 640, 480);
    AnimInstance* a = column_anim(t);
    if ((t->state == COLUMN_ANIMATING || t->state == COLUMN_FINISHED) && a)
        anim_draw_parts(t, a, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    else
        anim_draw_cell(COLUMN_ANIM_SET, DROP_CELL, t, 270, 1.0f, 1.0f, 0.0f, 0.0f, -160.0f,
                       t->floats[COLUMN_FLOAT_OFFSET]);
}

// ---------------------------------------------------------------- the walker

void gim_column_walker_create(Task* w)
{
    const Task* column = static_cast<const Task*>(w->ptrs[0]);
    w->work[W_FRAMES] = 0;
    w->work[W_COLUMN_SERIAL] = column ? int32_t(column->serial) : 0;
    w->work[COLUMN_WALKER_WORK_ON_SCREEN] = 0;
    w->state = COLUMN_WALKER_WALK;
    w->anim_seq = 0;
    float scroll_x = 0.0f, scroll_y = 0.0f;
    // Uses the column's view, since column_send_walker assigns the walker's own only after
    // slot_spawn returns.
    room_get_scroll(column ? column->view : w->view, &scroll_x, &scroll_y);
    const float start_x = scroll_x - 40.0f;
    // Feet on the first floor of the screen's left column, else the screen's top.
    float y = scroll_y;
    for (int i = FLOOR_PROBE_FIRST; i <= FLOOR_PROBE_LAST; i++)
        if (coll_rect_solid(10.0f, float(20 * i + 1), 10, 5) & 0x80) {
            y = float(20 * i - 40) + scroll_y;
            break;
        }
    w->x = start_x;
    w->y = y;
    w->floats[WF_TARGET_X] = column ? column->x : start_x;
    w->floats[WF_TARGET_Y] = column ? column->y + 340.0f : y;
    // The sign carries the walking direction. A column 400 to the right of the scroll position is
    // 440 from the start, giving a speed of 8 per frame.
    w->floats[WF_SPEED] = (w->floats[WF_TARGET_X] - start_x) / WALK_FRAMES;
    gim_set_depth(w, COLUMN_DEPTH_OFFSET);
    w->layer = WALKER_LAYER;
    w->life = 1;
    w->pause_mask = TASK_PAUSE_TRANSITION;
    room_init_tile_sprite2(&w->sprite, w->field_buf);
    w->update_fn = gim_column_walker_update;
    w->queue_draw_fn = drawq_enqueue_layered;
    w->draw_fn = gim_column_walker_draw;
    w->after_hit_fn = nullptr;
    w->post_update_fn = nullptr;
    w->destroy_fn = obj_destroy_release_slot;
}

bool gim_column_walker_update(Task* w)
{
    const Task* column = walker_column(w);
    if (!column)
        return false;
    obj_refresh_scroll(w);
    float* f = w->floats;
    const float speed = f[WF_SPEED];
    switch (w->state) {
    case COLUMN_WALKER_WALK:
        // The entry from 40 left of the screen uses a fixed step and no collision test. With a
        // still view it takes five frames, as 5 * 4.78 = 23.9 is the first sum above 20.
        if (!w->work[COLUMN_WALKER_WORK_ON_SCREEN]) {
            w->x += WALK_IN_STEP;
            if (w->x - w->draw_x + 20.0f > 0.0f)
                w->work[COLUMN_WALKER_WORK_ON_SCREEN] = 1;
            break;
        }
        // A zero result means the walk goes on; the first nonzero one starts the jump from the
        // current position.
        if (coll_move_simple(speed >= 0.0f, w, speed >= 0.0f ? speed : -speed, 10.0f, 0.0f, 19.0f, 40.0f) == 0) {
            if (++w->work[W_FRAMES] >= 3) {
                w->work[W_FRAMES] = 0;
                w->anim_seq = uint16_t(w->anim_seq >= WALK_LAST_CELL ? 0 : w->anim_seq + 1);
            }
            break;
        }
        {
            // The jump: a parabola through here and the column's foot, its top
            // a little way along.
            const float x = w->x, y = w->y - w->draw_y;
            const float tx = f[WF_TARGET_X], ty = f[WF_TARGET_Y] - w->draw_y;
            const float apex = x + (tx - x) * APEX_SHARE;
            // Solves y = a * (x - apex)^2 + c for both end points, with heights relative to
            // draw_y. From (100, 300) to (200, 376) the apex is 112, a is 76 / 7600 = 0.01 and c
            // is 298.56.
            const float a = (ty - y) / ((x - tx) * 2.0f * apex + tx * tx - x * x);
            f[WF_APEX] = apex;
            f[WF_A] = a;
            f[WF_C] = y - a * (x - apex) * (x - apex);
            w->state = COLUMN_WALKER_JUMP;
            w->anim_seq = JUMP_CELL;
            w->work[W_FRAMES] = 0;
        }
        break;
    case COLUMN_WALKER_JUMP:
        if (++w->work[W_FRAMES] >= 2) {
            w->work[W_FRAMES] = 0;
            w->anim_seq = uint16_t(w->anim_seq == JUMP_CELL ? JUMP_CELL + 1 : JUMP_CELL);
        }
        w->x += speed;
        // A step rarely ends exactly on the target, so passing it in the direction of travel
        // counts as arrival and the position is snapped to it.
        if ((speed >= 0.0f && w->x > f[WF_TARGET_X]) || (speed < 0.0f && w->x < f[WF_TARGET_X])) {
            w->state = COLUMN_WALKER_LANDED;
            w->anim_seq = LANDED_CELL;
            w->x = f[WF_TARGET_X];
            w->y = f[WF_TARGET_Y];
        } else {
            const float d = f[WF_APEX] - w->x;
            w->y = f[WF_A] * d * d + f[WF_C] + w->draw_y;
        }
        break;
    default: break;
    }
    return true;
}

void gim_column_walker_draw(Task* w)
{
    if (!w->work[COLUMN_WALKER_WORK_ON_SCREEN])
        return;
    gx_set_blend_preset(2);
    anim_draw_cell(COLUMN_ANIM_SET, w->anim_seq, w, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, -10.0f);
}
