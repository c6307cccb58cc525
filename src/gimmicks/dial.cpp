/*
 * Turns a dial by 60 degrees when a command flag takes one of two values. A turn goes from idle
 * through a starting shake, 60 one-degree steps and an ending shake, then clears the flag and
 * applies the action for the angle reached. The same actions are read at creation to restore the
 * angle, so the tables in dial_arrive and gim_shaking_panel_create must agree.
 */
#include "gimmicks/dial.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

enum : int {
    SHAKE_END = 15,
    SHAKE_SWING_END = 6,
    TURN_FRAMES = 60,
    DUST_GREY = 127,
    SIZE = 160,
};

// The command flag through the checked accessor: a number outside the flag
// table names no flag.
uint16_t dial_flag(const Task* t)
{
    const int32_t n = t->ints[DIAL_P_FLAG];
    return uint16_t(n >= 0 && n < FLAG_COUNT ? n : FLAG_COUNT);
}

// Negative means silent; 0 is passed on as a sound number.
void dial_sound(const Task* t, int param)
{
    if (t->ints[param] >= 0)
        se_play(t->ints[param], GIM_SE_PRIORITY);
}

// Saves the resting angle, which dial_shake swings around and finally restores, so it must run
// before each shake.
void dial_shake_start(Task* t, int sound_param)
{
    t->work[DIAL_WORK_SHAKE_STEP] = 0;
    t->work[DIAL_WORK_SHAKE_ANGLE] = t->work[DIAL_WORK_ANGLE];
    fx_spawn_dust_cloud(t->list, t->view, 0, t->x + 30.0f, t->y + 30.0f, 100.0f, 100.0f, DUST_GREY, DUST_GREY,
                        DUST_GREY);
    dial_sound(t, sound_param);
}

// One frame of a shake: true at its end, the angle back where it began.
bool dial_shake(Task* t)
{
    int32_t& s = t->work[DIAL_WORK_SHAKE_STEP];
    const int32_t base = t->work[DIAL_WORK_SHAKE_ANGLE];
    int32_t& angle = t->work[DIAL_WORK_ANGLE];
    if (s >= SHAKE_END) {
        angle = base;
        return true;
    }
    // Steps 0 to 5 alternate two degrees either side, so a base of 60 shows 58, 62, 58 and so on.
    // Steps 6 to 14 hold still, and the next call ends the shake.
    angle = s < SHAKE_SWING_END ? (s % 2 == 0 ? base - 2 : base + 2) : base;
    s++;
    return false;
}

void dial_turn(Task* t, int32_t step)
{
    int32_t& turned = t->work[DIAL_WORK_TURNED];
    int32_t& angle = t->work[DIAL_WORK_ANGLE];
    if (++turned <= TURN_FRAMES) {
        angle += step;
        // Keeps 360 as it is, so a turn up from 300 ends at 360 while a turn down from 60 ends at
        // 0. Both draw alike, and dial_arrive sends both to its default.
        if (angle > 360)
            angle -= 360;
        else if (angle < 0)
            angle += 360;
    }
    if (turned > TURN_FRAMES) {
        t->state = DIAL_ENDING;
        dial_shake_start(t, DIAL_P_END_SOUND);
    }
}

// Relies on whole 60-degree turns from a restored angle, which make exact matches possible. Angles
// other than 60, 180 and 300 apply action 3 without a sound.
void dial_arrive(Task* t)
{
    switch (t->work[DIAL_WORK_ANGLE]) {
    case 60:
        dial_sound(t, DIAL_P_MARK_SOUND);
        flag_apply(flag_action_at(t, 1));
        break;
    case 180:
        dial_sound(t, DIAL_P_MARK_SOUND);
        flag_apply(flag_action_at(t, 2));
        break;
    case 300:
        dial_sound(t, DIAL_P_MARK_SOUND);
        flag_apply(flag_action_at(t, 0));
        break;
    default: flag_apply(flag_action_at(t, 3)); break;
    }
}

}  // namespace

void gim_shaking_panel_create(Task* t)
{
    t->life = 1;
    t->orient = 0;
    t->anim_seq = 0;
    for (int i = DIAL_WORK_TURNED; i <= DIAL_WORK_SHAKE_ANGLE; i++)
        t->work[i] = 0;
    gim_set_depth(t, 1);
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->update_fn = gim_shaking_panel_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_shaking_panel_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    // dial_arrive uses actions 0 to 3, so fewer than four leaves the dial unusable and its first
    // update returns false.
    if (flag_action_count(t) <= 3) {
        t->state = DIAL_UNUSABLE;
        return;
    }
    // The position survives the room through the actions: start where one holds.
    int32_t angle = 0;
    // The first action that holds wins; if none does, the dial starts at 0.
    if (flag_holds(flag_action_at(t, 0)))
        angle = 300;
    else if (flag_holds(flag_action_at(t, 1)))
        angle = 60;
    else if (flag_holds(flag_action_at(t, 2)))
        angle = 180;
    t->work[DIAL_WORK_ANGLE] = angle;
    t->state = DIAL_IDLE;
}

bool gim_shaking_panel_update(Task* t)
{
    switch (t->state) {
    case DIAL_IDLE: {
        const int32_t v = flag_op(0, FLAG_OP_READ, dial_flag(t));
        // The down value is tested first, so it wins if both parameters are equal. The direction
        // is stored as the state to enter after the shake.
        if (v == t->ints[DIAL_P_DOWN_VALUE])
            t->work[DIAL_WORK_TURN_STATE] = DIAL_TURNING_DOWN;
        else if (v == t->ints[DIAL_P_UP_VALUE])
            t->work[DIAL_WORK_TURN_STATE] = DIAL_TURNING_UP;
        else
            break;
        t->state = DIAL_STARTING;
        dial_shake_start(t, DIAL_P_START_SOUND);
        break;
    }
    case DIAL_STARTING:
        if (dial_shake(t)) {
            t->work[DIAL_WORK_TURNED] = 0;
            t->state = t->work[DIAL_WORK_TURN_STATE];
            t->work[DIAL_WORK_SHAKE_STEP] = 1;
        }
        break;
    case DIAL_TURNING_UP: dial_turn(t, 1); break;
    case DIAL_TURNING_DOWN: dial_turn(t, -1); break;
    case DIAL_ENDING:
        if (dial_shake(t)) {
            t->state = DIAL_IDLE;
            // A command written during the turn is lost with it.
            flag_op(0, FLAG_OP_SET, dial_flag(t));
            t->work[DIAL_WORK_TURNED] = 0;
            dial_arrive(t);
        }
        break;
    case DIAL_UNUSABLE: return false;
    default: break;
    }
    return true;
}

void gim_shaking_panel_draw(Task* t)
{
    obj_prepare_draw(t);
    const float sx = t->draw_x, sy = t->draw_y;
    sprite_set_uv_rect(&t->sprite, 480.0f, 80.0f, float(SIZE), float(SIZE));
    gx_begin(GX_QUADS, 4);
    // The pivot is the middle of the 160-pixel square, and the rotation must be set before the
    // quad is emitted.
    math_set_rotation_about(float(t->work[DIAL_WORK_ANGLE]), sx + 80.0f, sy + 80.0f);
    sprite_emit_quad_transformed(&t->sprite, sx, sy, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
