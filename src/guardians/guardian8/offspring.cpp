// The last form's offspring: a small figure in front of a tile backdrop that
// rises into view, grows while it turns, waits, pulses once the ending has
// begun and flies up out of the screen as the closing scene goes on.
#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/tilegfx.h"

namespace {

// The four colour slots of work must stay in a row, red to blue, because the growing state steps
// through them with a loop.
enum : int32_t {
    SET = 266,  // "b08-5_baby"
    GLOW_CELL = 40,
    BACKDROP_ROOM = 10,
    PTR_MODEL = 1,
    PTR_POOL = 2,
    WORK_RED = 2,
    WORK_GREEN = 3,
    WORK_BLUE = 4,
    WORK_ALPHA = 5,
    WORK_RISING = 6,
    FLOAT_ANGLE = 0,
    FLOAT_SCALE = 1,
    FLOAT_BACK_X = 2,
    FLOAT_BACK_Y = 3,
    FLOAT_LIFT = 4,
    FLOAT_LIFT_SPEED = 5,
    // States.
    RISING = 0,
    GROWING = 1,
    WAITING = 2,
    PULSING = 3,
    GONE = 4,
    FRAME_WORD = 40,
    BLEND_NORMAL = 2,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    PULSE_LOW = 185,
    PULSE_HIGH = 250,
};

constexpr float START_X = 320.0f, START_Y = 300.0f, TOP = 160.0f, START_ANGLE = 300.0f, START_SCALE = 0.4f;
// The lift gains 0.25 an update and reaches its limit of 8 px after 32. From screen y 160 the
// figure passes -30 on the 40th update, with a lift of -196.
constexpr float BACKDROP_BEHIND = 4.0f, GROW = 0.01f, LIFT_STEP = 0.25f, LIFT_LIMIT = -8.0f, OUT_OF_VIEW = -30.0f, SHIFT = -20.0f;

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[PTR_MODEL]);
}

// Gives null when the pool is absent or its one slot is not in use, and the draw then leaves the
// backdrop out.
SubSlot* backdrop(const Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[PTR_POOL]);
    return pool && pool->count > 0 && pool->slots[0].active ? &pool->slots[0] : nullptr;
}

// Steps the tween and, when the step reports true, moves the model on to its next key, which keeps
// the animation running.
void advance(AnimInstance* m)
{
    if (anim_tween_step(m))
        guardian8_form_next_key(m);
}

// The offspring's height relative to the screen base, so the limits in the update hold wherever
// the screen is in the room.
float screen_y(const Task* t)
{
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    return t->y - sy;
}

}  // namespace

void guardian8_baby_create(Task* t)
{
    AnimInstance* m = anim_create(SET);
    t->ptrs[PTR_MODEL] = m;
    if (m) {
        anim_set_sequence(0, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, 1.0f);
    }
    // The backdrop: room 10's tiles, a window over its whole main layer
    // centred on the offspring.
    SubSlotPool* pool = task_subslot_pool_create(1);
    t->ptrs[PTR_POOL] = pool;
    const SubSlot* window = guardian8_room_window(pool, BACKDROP_ROOM);
    const float w = window ? window->floats[TILELAYER_FLOAT_WIDTH] : 0.0f;
    const float h = window ? window->floats[TILELAYER_FLOAT_HEIGHT] : 0.0f;
    // Half the window's size to the left and up, which puts the middle of the tiles on the
    // offspring: a width of 640 gives -320. Without a window both offsets are 0.
    t->floats[FLOAT_BACK_X] = -0.5f * w;
    t->floats[FLOAT_BACK_Y] = -0.5f * h;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = int16_t(object_depth_base);
    t->z = float(t->depth);
    t->layer = 0;
    guardian8_keep_owner(t);
    t->work[WORK_RED] = t->work[WORK_GREEN] = t->work[WORK_BLUE] = t->work[WORK_ALPHA] = 255;
    t->work[WORK_RISING] = 0;
    t->floats[FLOAT_ANGLE] = START_ANGLE;
    t->floats[FLOAT_SCALE] = START_SCALE;
    t->floats[FLOAT_LIFT] = t->floats[FLOAT_LIFT_SPEED] = 0.0f;
    t->anim_seq = FRAME_WORD;
    t->orient = 0;
    t->life = 1;
    t->state = RISING;
    t->pause_mask = 2;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->update_fn = guardian8_baby_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_baby_draw;
    t->destroy_fn = guardian8_baby_release;
    // The corner colours belong to the backdrop and start transparent for its fade-in; the
    // figure's own colours are held in the work slots.
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->x = sx + START_X;
    t->y = sy + START_Y;
    // A model or a pool the heap cannot give: the offspring ends at once.
    if (!m || !pool)
        t->update_fn = obj_callback_false;
}

bool guardian8_baby_update(Task* t)
{
    const Task* c = guardian8_owner(t);
    if (!c)
        return false;
    obj_refresh_scroll(t);
    AnimInstance* m = model(t);
    switch (t->state) {
    case RISING: {
        // Fades in the backdrop, the one thing drawn in this state. It takes 51 updates, while the
        // climb from 300 to 160 px takes 140, so the fade is normally done first.
        const int a = t->sprite.corner_colours[0][3] + 5;
        guardian8_form_set_corners(t, 3, uint8_t(a > 255 ? 255 : a));
        t->y -= 1.0f;
        if (screen_y(t) < TOP) {
            // Pins the offspring at 160 px, so it can wait there if the fade still has to finish.
            t->y += TOP - screen_y(t);
            if (t->sprite.corner_colours[0][3] == 255) {
                // The model gets its first scale and angle here, before the state changes, because
                // the next draw already uses the scaled form.
                anim_scale_rotate(m, t->floats[FLOAT_SCALE], t->floats[FLOAT_ANGLE]);
                t->state = GROWING;
            }
        }
        return true;
    }
    case GROWING: {
        anim_recompute_step(m);
        advance(m);
        float& angle = t->floats[FLOAT_ANGLE];
        float& scale = t->floats[FLOAT_SCALE];
        angle += 1.0f;
        scale += GROW;
        // Red, green and blue fall together from 255 and reach 0 after 51 updates, before the
        // growth ends, so testing red alone is enough.
        if (t->work[WORK_RED] > 0)
            for (int slot = WORK_RED; slot <= WORK_BLUE; slot++)
                t->work[slot] -= 5;
        // About 60 steps of 0.01 take the scale from 0.4 to 1, and the same steps of 1 degree take
        // the angle from 300 to a full turn. The exact values are then set, so no rounding is left
        // over.
        if (scale > 1.0f) {
            t->work[WORK_RED] = t->work[WORK_GREEN] = t->work[WORK_BLUE] = 0;
            t->work[WORK_ALPHA] = 255;
            angle = 0.0f;
            scale = 1.0f;
            t->state = WAITING;
        } else {
            anim_scale_rotate(m, scale, angle);
        }
        return true;
    }
    case WAITING:
        advance(m);
        if (c->state > GUARDIAN8_LAST_FORM) {
            t->state = PULSING;
            t->pause_mask = 0;
        }
        return true;
    case PULSING: {
        int32_t& alpha = t->work[WORK_ALPHA];
        int32_t& rising = t->work[WORK_RISING];
        // Alpha turns only after it has passed a limit, so it swings between 180 and 255, 15
        // updates each way, and stays within a byte.
        if (rising) {
            alpha += 5;
            if (alpha > PULSE_HIGH)
                rising = 0;
        } else {
            alpha -= 5;
            if (alpha < PULSE_LOW)
                rising = 1;
        }
        // The lift is kept apart from y and is added only to the glow cell, so the figure flies
        // off while the backdrop stays where it is.
        if (c->state > GUARDIAN8_REWARD) {
            float& speed = t->floats[FLOAT_LIFT_SPEED];
            speed -= LIFT_STEP;
            if (speed < LIFT_LIMIT)
                speed = LIFT_LIMIT;
            t->floats[FLOAT_LIFT] += speed;
            if (screen_y(t) + t->floats[FLOAT_LIFT] < OUT_OF_VIEW)
                t->state = GONE;
        }
        return true;
    }
    // Once out of view the task lives on, with only its backdrop drawn, until its owner is gone.
    default:
        return true;
    }
}

void guardian8_baby_draw(Task* t)
{
    if (SubSlot* s = backdrop(t)) {
        const float z = t->z;
        // The tiles are drawn with the task's own z, so it is moved back for this call and
        // restored before the figure is drawn.
        t->z = z + BACKDROP_BEHIND;
        gx_set_blend_preset(BLEND_NORMAL);
        tilegfx_draw_chunks_transformed(s, t, &t->sprite, false, t->floats[FLOAT_BACK_X], t->floats[FLOAT_BACK_Y],
                                        0.0f, 1.0f, 0);
        t->z = z;
    }
    AnimInstance* m = model(t);
    if (!m)
        return;
    // The figure borrows the sprite's corner colours, so the backdrop's are saved and put back at
    // the end. Otherwise the update would read the figure's alpha of 255 while rising and the
    // fade-in would be over after one draw.
    uint8_t kept[4][4];
    for (int i = 0; i < 4; i++)
        for (int ch = 0; ch < 4; ch++)
            kept[i][ch] = t->sprite.corner_colours[i][ch];
    sprite_set_colours(&t->sprite, uint8_t(t->work[WORK_RED]), uint8_t(t->work[WORK_GREEN]),
                       uint8_t(t->work[WORK_BLUE]), uint8_t(t->work[WORK_ALPHA]));
    // Rising and gone have no case of their own: in those states the backdrop is all that shows.
    switch (t->state) {
    case GROWING:
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        anim_draw_scaled(t, m, SHIFT, SHIFT, 0.0f, 0.0f);
        gx_set_texture_stage_preset(STAGE_TEXTURE);
        break;
    case WAITING:
        anim_draw_parts(t, m, SHIFT, SHIFT, 0.0f, 0.0f, 0);
        break;
    case PULSING:
        gx_set_blend_preset(BLEND_ADD);
        anim_draw_cell(SET, GLOW_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -26.0f, t->floats[FLOAT_LIFT] - 28.0f);
        break;
    default:
        break;
    }
    for (int i = 0; i < 4; i++)
        for (int ch = 0; ch < 4; ch++)
            t->sprite.corner_colours[i][ch] = kept[i][ch];
}

// The model and the pool are freed while the task still holds their pointers; its slot is given up
// last.
void guardian8_baby_release(Task* t)
{
    anim_free(model(t));
    t->ptrs[PTR_MODEL] = nullptr;
    task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[PTR_POOL]));
    t->ptrs[PTR_POOL] = nullptr;
    slot_release(t, t->life);
}
