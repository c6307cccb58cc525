/*
 * Moves two kinds of floor piece by adding a travel offset to a picture whose own position stays
 * put: a plate that a load switches between two ends, and a platform whose speed follows the load
 * on it. Both split a frame in two. The update advances the state and the offset and applies
 * actions at the ends; the queue-draw step then tests the load and sets the state or speed the
 * next update works from. The platform also registers a solid box at the moved position, which the
 * plate does not.
 */
#include "gimmicks/pressure_plate.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "gimmicks/placed_blast.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

enum : int {
    F_TEXEL_X = 3,
    F_TEXEL_Y = 4,
    F_WIDTH = 5,
    F_HEIGHT = 6,
    F_END = 7,
    F_DOWN_SPEED = 8,   // the plate's; the platform's greatest sinking speed
    F_UP_SPEED = 9,     // the plate's; the platform's greatest rising speed (negative)
    F_BALANCE = 11,
    F_SINK_LOAD = 12,
    F_BOX_HEIGHT = 14,
    W_DUST_CLASS = 1,
    W_REST_STATE = 2,
    W_SOUND_COUNTER = 3,
    SE_PLATE = 17,
    PLATE_VOLUME = 100,
    DUST_GREY = 127,
    DUST_LIST = 16,
    PAN_CENTRE = '@',
};

bool first_action_holds(Task* t)
{
    return flag_action_done_first(t);
}

void mover_sprite(Task* t, int32_t source)
{
    if (source > 1)
        room_init_tile_sprite2(&t->sprite, t->field_buf);
    else
        room_init_tile_sprite(&t->sprite, t->field_buf);
}

// The picture and the dust class both types set the same way.
void mover_init(Task* t, int32_t source, int32_t u, int32_t v, int32_t w, int32_t h, int32_t span)
{
    float* f = t->floats;
    f[MOVER_FLOAT_INSET] = float((w - span) / 2);
    f[MOVER_FLOAT_SPAN] = float(span);
    f[F_TEXEL_X] = float(u);
    f[F_TEXEL_Y] = float(v);
    f[F_WIDTH] = float(w);
    f[F_HEIGHT] = float(h);
    t->work[W_DUST_CLASS] = (foreground_depth - object_depth_base - 10) / 2;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->anim_seq = 0;
    mover_sprite(t, source);
    t->draw_fn = gim_debris_block_draw;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

// A move of `travel` pixels in `frames` frames; a move without frames is done in one.
float move_speed(float travel, int32_t frames)
{
    return frames > 0 ? travel / float(frames) : travel;
}

void plate_dust(Task* t)
{
    fx_spawn_dust_cloud(t->list, t->view, t->work[W_DUST_CLASS], t->x, t->y, t->floats[F_WIDTH],
                        t->floats[F_HEIGHT], DUST_GREY, DUST_GREY, DUST_GREY);
}

void platform_dust(Task* t)
{
    fx_spawn_dust_cloud(DUST_LIST, t->view, t->work[W_DUST_CLASS], t->x + t->floats[MOVER_FLOAT_INSET],
                        t->y + t->floats[MOVER_FLOAT_OFFSET], t->floats[MOVER_FLOAT_SPAN], t->floats[F_BOX_HEIGHT],
                        DUST_GREY, DUST_GREY, DUST_GREY);
}

bool plate_pressed(Task* t)
{
    // draw_x and draw_y hold the scroll at this point, so obj_refresh_scroll must have run first.
    // The travel offset is left out: the tested line stays at the plate's placed height while the
    // picture moves.
    const float x = t->x - t->draw_x + t->floats[MOVER_FLOAT_INSET], y = t->y - t->draw_y;
    const float w = t->floats[MOVER_FLOAT_SPAN];
    const int32_t by = t->ints[PLATE_P_PRESSED_BY];
    if (by == PLATE_BY_BODY)
        return hitbox_body_on_line(x, y, w);
    if (by == PLATE_BY_EITHER)
        return coll_player_on_span(x, y, w) || hitbox_body_on_line(x, y, w);
    if (by >= PLATE_BY_BOTH)
        return coll_player_on_span(x, y, w) && hitbox_body_on_line(x, y, w);
    return coll_player_on_span(x, y, w);
}

void platform_show(Task* t, bool shown)
{
    t->draw_fn = shown ? gim_debris_block_draw : nullptr;
    t->queue_draw_fn = shown ? gim_debris_block_queue_draw : nullptr;
    // Without this callback no solid box is registered, so a hidden platform gives nothing to
    // stand on; without the queue-draw one its load is not read either.
    t->post_update_fn = shown ? gim_debris_block_post_update : nullptr;
}

// The moving sound of the platform: params id, interval, volume, pitch from `first`.
void platform_sound(Task* t, int first)
{
    const int32_t* p = &t->ints[first];
    if (p[0] < 0)
        return;
    // The counter must pass the interval before a sound plays, so an interval of 9 sounds on the
    // tenth call. Sinking and rising share the counter, and a change of direction does not restart
    // it.
    if (++t->work[W_SOUND_COUNTER] > p[1]) {
        se_play_ex(p[0], PAN_CENTRE, GIM_SE_PRIORITY, p[2], int16_t(p[3]));
        t->work[W_SOUND_COUNTER] = 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- the plate

void gim_debris_block_b_create(Task* t)
{
    const int32_t* p = t->ints;
    mover_init(t, p[5], p[6], p[7], p[8], p[9], p[10]);
    // The narrowing to 16 bits brings back a negative travel that was stored unsigned: 65530
    // becomes -6, an upward travel.
    const float raised = float(int16_t(p[PLATE_P_RAISED]));
    t->floats[F_END] = raised;
    // Raised at -6 with 3 frames each way, the plate goes down at +2 and up at -2 a frame.
    t->floats[F_DOWN_SPEED] = move_speed(-raised, p[PLATE_P_DOWN_FRAMES]);
    t->floats[F_UP_SPEED] = move_speed(raised, p[PLATE_P_UP_FRAMES]);
    t->depth = foreground_depth - 1;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    // The starting end is taken without dust, sound or actions. An unarmed plate starts in
    // RELEASED rather than DOWN, so it rises as soon as it is armed, with no load having to leave
    // first.
    if (first_action_holds(t)) {
        t->state = PLATE_RAISED;
        t->floats[MOVER_FLOAT_OFFSET] = raised;
    } else {
        t->state = PLATE_RELEASED;
        t->floats[MOVER_FLOAT_OFFSET] = 0.0f;
    }
    t->update_fn = gim_debris_block_b_update;
    t->queue_draw_fn = gim_debris_block_b_queue_draw;
    t->post_update_fn = nullptr;
}

bool gim_debris_block_b_update(Task* t)
{
    obj_refresh_scroll(t);
    float& offset = t->floats[MOVER_FLOAT_OFFSET];
    const float raised = t->floats[F_END];
    switch (t->state) {
    case PLATE_RAISED:
        // Losing the arming condition sends the plate down as a press would, but the sound and
        // dust are made here; a press seen in the queue-draw step changes the state without them.
        if (!first_action_holds(t)) {
            t->state = PLATE_GOING_DOWN;
            gim_play(SE_PLATE, PLATE_VOLUME, 0.0f);
            plate_dust(t);
        }
        break;
    case PLATE_GOING_DOWN: {
        // True on the first step from the raised end, which gives a pressed plate its dust; a
        // plate turned back while rising starts from in between and gets none.
        if (offset == raised)
            plate_dust(t);
        const float speed = t->floats[F_DOWN_SPEED];
        offset += speed;
        // The sign of the speed picks the comparison, because the raised end may lie above or
        // below. From -6 at +2 the offsets are -4, -2, 0, and the last ends the move.
        if (speed >= 0.0f ? offset >= 0.0f : offset <= 0.0f) {
            offset = 0.0f;
            gim_play(SE_PLATE, PLATE_VOLUME, 0.0f);
            // Tested again at the end, so a plate that went down for want of its arming condition
            // applies nothing.
            if (first_action_holds(t)) {
                flag_apply(flag_action_at(t, 1));
                flag_apply(flag_action_at(t, 3));
            }
            t->state = PLATE_DOWN;
        }
        break;
    }
    case PLATE_RELEASED:
        if (first_action_holds(t)) {
            t->state = PLATE_RISING;
            plate_dust(t);
        }
        break;
    case PLATE_RISING: {
        const float speed = t->floats[F_UP_SPEED];
        offset += speed;
        if (speed >= 0.0f ? offset >= raised : offset <= raised) {
            offset = raised;
            if (first_action_holds(t))
                flag_apply(flag_action_at(t, 2));
            t->state = PLATE_RAISED;
        }
        break;
    }
    default: break;
    }
    return true;
}

void gim_debris_block_b_queue_draw(Task* t)
{
    obj_refresh_scroll(t);
    const bool pressed = plate_pressed(t);
    // A press turns a rising plate back from wherever it is. Once going down it finishes that way
    // even if the load leaves, and the release is seen from DOWN.
    if ((t->state == PLATE_RAISED || t->state == PLATE_RISING) && pressed)
        t->state = PLATE_GOING_DOWN;
    else if (t->state == PLATE_DOWN && !pressed)
        t->state = PLATE_RELEASED;
    drawq_enqueue_layered(t);
}

// ---------------------------------------------------------------- the platform

void gim_debris_block_create(Task* t)
{
    const int32_t* p = t->ints;
    mover_init(t, p[7], p[8], p[9], p[10], p[11], p[PLATFORM_P_TOP_WIDTH]);
    float* f = t->floats;
    const float travel = float(int16_t(p[PLATFORM_P_TRAVEL]));
    f[F_END] = travel;
    f[F_DOWN_SPEED] = float(p[PLATFORM_P_SINK_MAX]) / 100.0f;
    // Negative because rising lowers the offset. The two limits and the balance are given in
    // hundredths, so 150 means 1.5; the sink load is used as it stands.
    f[F_UP_SPEED] = -float(p[PLATFORM_P_RISE_MAX]) / 100.0f;
    f[F_BALANCE] = float(p[PLATFORM_P_BALANCE]) / 100.0f;
    f[F_SINK_LOAD] = float(p[PLATFORM_P_SINK_LOAD]);
    f[PLATFORM_FLOAT_SPEED] = 0.0f;
    f[F_BOX_HEIGHT] = float(p[PLATFORM_P_BOX_HEIGHT]);
    t->work[W_REST_STATE] = 0;
    t->work[W_SOUND_COUNTER] = 0;
    t->depth = gim_placed_depth(p[PLATFORM_P_DEPTH_CLASS]);
    t->z = float(int16_t(t->depth));
    if (first_action_holds(t) || p[PLATFORM_P_REST_BOTTOM] == 0) {
        t->state = PLATFORM_TOP;
        f[MOVER_FLOAT_OFFSET] = 0.0f;
    } else {
        // The speed is still 0, so the first update moves nothing and enters MOVING. The
        // queue-draw step then gives an unarmed platform the speed +balance; if that is positive,
        // the next update overshoots the travel, is set back to it and settles in BOTTOM.
        t->state = PLATFORM_START_RISING;
        f[MOVER_FLOAT_OFFSET] = travel;
    }
    t->update_fn = gim_debris_block_update;
    platform_show(t, true);
}

bool gim_debris_block_update(Task* t)
{
    obj_refresh_scroll(t);
    float* f = t->floats;
    float& offset = f[MOVER_FLOAT_OFFSET];
    float& speed = f[PLATFORM_FLOAT_SPEED];
    switch (t->state) {
    case PLATFORM_TOP:
    case PLATFORM_BOTTOM:
        // It hides only at an end, never in the middle of a move.
        if (!flag_run_conditions(t)) {
            platform_show(t, false);
            t->work[W_SOUND_COUNTER] = 0;
            t->work[W_REST_STATE] = t->state;
            t->state = PLATFORM_HIDDEN;
        }
        break;
    case PLATFORM_HIDDEN:
        if (flag_run_conditions(t)) {
            platform_show(t, true);
            t->work[W_SOUND_COUNTER] = 0;
            t->state = t->work[W_REST_STATE];
        }
        break;
    case PLATFORM_START_SINKING:
        t->state = PLATFORM_MOVING;
        platform_dust(t);
        offset += speed;
        break;
    case PLATFORM_START_RISING:
        t->state = PLATFORM_MOVING;
        offset += speed;
        break;
    case PLATFORM_MOVING:
        // The queue-draw step sets the speed unlimited while moving, and the limits are put on
        // here: load 3 with balance 1 gives 2, cut to 1.5 when that is the greatest sinking speed.
        // A speed of exactly 0 takes the other branch and leaves the offset as it is.
        if (speed > 0.0f) {
            platform_sound(t, PLATFORM_P_SINK_SOUND);
            if (speed > f[F_DOWN_SPEED])
                speed = f[F_DOWN_SPEED];
            offset += speed;
            if (offset > f[F_END]) {
                offset = f[F_END];
                speed = 0.0f;
                if (first_action_holds(t)) {
                    flag_apply(flag_action_at(t, 1));
                    flag_apply(flag_action_at(t, 3));
                }
                platform_dust(t);
                t->state = PLATFORM_BOTTOM;
            }
        } else {
            platform_sound(t, PLATFORM_P_RISE_SOUND);
            if (speed < f[F_UP_SPEED])
                speed = f[F_UP_SPEED];
            offset += speed;
            if (offset < 0.0f) {
                offset = 0.0f;
                speed = 0.0f;
                if (first_action_holds(t))
                    flag_apply(flag_action_at(t, 2));
                platform_dust(t);
                t->state = PLATFORM_TOP;
            }
        }
        break;
    default: break;
    }
    return true;
}

void gim_debris_block_queue_draw(Task* t)
{
    obj_refresh_scroll(t);
    float* f = t->floats;
    float& speed = f[PLATFORM_FLOAT_SPEED];
    const float balance = f[F_BALANCE];
    // An unarmed platform resting at an end stays there whatever stands on it.
    if (first_action_holds(t)) {
        const float load = coll_player_on_object(t, t->x - t->draw_x + f[MOVER_FLOAT_INSET],
                                                 t->y - t->draw_y + f[MOVER_FLOAT_OFFSET], f[MOVER_FLOAT_SPAN]);
        // From the top it takes a load above the sink load to start; from the bottom, a load under
        // the balance. Between the two ends the speed is simply load minus balance, so an equal
        // load holds the platform where it is.
        if (t->state == PLATFORM_TOP) {
            const float v = load - f[F_SINK_LOAD];
            if (v > 0.0f) {
                t->state = PLATFORM_START_SINKING;
                speed = v < f[F_DOWN_SPEED] ? v : f[F_DOWN_SPEED];
            }
        } else if (t->state == PLATFORM_BOTTOM) {
            const float v = load - balance;
            if (v < 0.0f) {
                t->state = PLATFORM_START_RISING;
                speed = v > f[F_UP_SPEED] ? v : f[F_UP_SPEED];
            }
        } else {
            speed = load - balance;
        }
    } else if (t->state == PLATFORM_MOVING) {
        // Unarmed, it heads for its rest end.
        speed = t->ints[PLATFORM_P_REST_BOTTOM] != 0 ? balance : -balance;
    }
    drawq_enqueue_self(t);
}

void gim_debris_block_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float* f = t->floats;
    // The box starts 10 px left of the standing span and is 19 wider, so a span of 40 covers -10
    // to 49. The platform's speed goes with it as the box's vertical movement.
    coll_solidbox_add(t->x - t->draw_x + f[MOVER_FLOAT_INSET] - 10.0f, t->y - t->draw_y + f[MOVER_FLOAT_OFFSET],
                      f[MOVER_FLOAT_SPAN] + 19.0f, f[F_BOX_HEIGHT], 0.0f, 0.0f, 0.0f, t, 0.0f,
                      f[PLATFORM_FLOAT_SPEED], 0);
}

void gim_debris_block_draw(Task* t)
{
    obj_prepare_draw(t);
    const float* f = t->floats;
    sprite_set_uv_rect(&t->sprite, f[F_TEXEL_X], f[F_TEXEL_Y], f[F_WIDTH], f[F_HEIGHT]);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y + f[MOVER_FLOAT_OFFSET], t->z, t->sprite.corner_colours[0][3],
                     t->orient);
    gx_end();
}
