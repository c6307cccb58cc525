// Guardian 1's orb, grown on the weapon's tip and launched along its aim, and the
// horizontal homing shot that shares its pulse and box.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/caster.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "guardians/guardian1/shot.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

enum : int {
    SE_ORB = 113,
    SE_LAUNCH = 126,
    BLEND_ALPHA = 2,
    BLEND_ADDITIVE = 4,
    LAYER = 6,
    ORB_CELL = 57,
    ALPHA_LOW = 165,
    ALPHA_HIGH = 255,
    ALPHA_STEP = 3,
    ORB_FADE = 5,
    SHOT_FADE = 15,
    SHOT_FIELD_SET = 277,
    SHOT_FIELD_CELL = 4,
    SHOT_AREA_SET = 278,
    SHOT_AREA_CELL = 3,
    SOLID_CELL = 128,
    BOX_ATTRIBUTE = 8,
    SHOT_FLYING = 0,
    SHOT_FADING = 1,
};

// The orb and the homing shot share these slots because both go through common_create,
// guardian1_shot_pulse and guardian1_shot_register_hitbox. Float 0 is the exception: the orb keeps
// its speed there, the shot the limit of its vertical speed.
enum : int {
    PTR_OWNER = 0,
    WORK_OWNER_SERIAL = 1,
    WORK_ALPHA = 2,
    WORK_ALPHA_DIR = 3,
    WORK_SCALE_DIR = 4,
    WORK_SET = 5,
    FLOAT_SPEED = 0,
    FLOAT_VX = 1,
    FLOAT_VY = 2,
    FLOAT_GROW_ALPHA = 3,
    FLOAT_GROW_ALPHA_STEP = 4,
    FLOAT_SCALE = 5,
    FLOAT_GROW_SCALE_STEP = 6,
    SHOT_FLOAT_LIMIT = 0,
};

constexpr float ORB_SPEED = 3.85f;
constexpr float SHOT_SPEED = 3.15f, SHOT_CLIMB = 2.45f, SHOT_EASE = 0.0325f, SHOT_BAND = 20.0f;
constexpr float SHOT_AIM_Y = 20.0f;
constexpr float SCALE_LOW = 0.8f, SCALE_HIGH = 1.0f, SCALE_STEP = 0.01f, SCALE_START = 0.2f;
constexpr float BOX_SIDE = 20.0f, PICTURE_HALF = 20.0f;
constexpr float SCREEN_W = 640.0f, FLOOR_Y = 440.0f;
constexpr float AIM_BASE = 289.0f;
constexpr float G1_PI = 3.14159265358979f;

// The updates move the task before they call this, so their edge tests see the new position.
void screen_of(Task* t, float& sx, float& sy)
{
    obj_refresh_scroll(t);
    room_screen_of(t, &sx, &sy);
}

// Added to a screen row this gives a world y: with the view scrolled to 100, the floor row 440 is
// world y 540.
float view_y(const Task* t)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    return vy;
}

// The serial noted at creation goes with the pointer, so a lost owner comes back as null and the
// callers test for that.
Task* orb_owner(Task* o)
{
    return TaskRef(o->ptrs[PTR_OWNER], o->work[WORK_OWNER_SERIAL]).get();
}

void set_alpha(Task* t, int32_t alpha)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(alpha);
}

// The owner has to be in pointer 0 before this runs, since its serial is taken here. The
// directions make the first pulse raise the alpha and lower the scale.
void common_create(Task* t, int16_t layer)
{
    guardian1_init_object(t, layer);
    t->state = 0;
    t->post_update_fn = guardian1_shot_register_hitbox;
    t->after_hit_fn = mage_shot_hit;
    t->destroy_fn = obj_destroy_release_slot;
    const Task* owner = static_cast<const Task*>(t->ptrs[PTR_OWNER]);
    t->work[0] = 0;
    t->work[WORK_OWNER_SERIAL] = owner ? int32_t(owner->serial) : 0;
    t->work[WORK_ALPHA_DIR] = 0;
    t->work[WORK_SCALE_DIR] = 1;
    // The orb grows by 0.8 in all from this 0.2 to full size. The homing shot does not grow: its
    // first pulse finds 0.19, below the low bound, and puts the scale at 0.8.
    t->floats[FLOAT_SCALE] = SCALE_START;
}

// The speed level, below 0 taken as 0 so that every shot moves off the screen.
float level_factor(int32_t n)
{
    return float(n < 0 ? 0 : n) + 1.0f;
}

}  // namespace

// ================================================================ orb

void guardian1_orb_create(Task* o)
{
    common_create(o, LAYER);
    o->anim_seq = 0;
    o->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    o->update_fn = guardian1_orb_update;
    o->queue_draw_fn = drawq_enqueue_layered;
    o->draw_fn = guardian1_orb_draw;
    // At least one frame of growth, because both steps below divide by it.
    const int32_t g = o->ints[2] < 1 ? 1 : o->ints[2];
    o->floats[FLOAT_SPEED] = level_factor(o->ints[0]) * ORB_SPEED;
    o->floats[FLOAT_VX] = o->floats[FLOAT_VY] = o->floats[FLOAT_GROW_ALPHA] = 0.0f;
    // With 40 growth frames the alpha rises 6.375 and the scale 0.02 an update, so they reach 255
    // and 1.0 together.
    o->floats[FLOAT_GROW_ALPHA_STEP] = 255.0f / float(g);
    o->floats[FLOAT_GROW_SCALE_STEP] = 0.8f / float(g);
    o->work[WORK_ALPHA] = 0;
    guardian1_play(SE_ORB, -87.5f);
}

bool guardian1_orb_update(Task* o)
{
    // The owner matters only up to the launch. GROWING and GROWN must not be numbered above
    // LAUNCH, or they would find no owner here and fade at once.
    Task* owner = o->state <= GUARDIAN1_ORB_LAUNCH ? orb_owner(o) : nullptr;
    switch (o->state) {
    case GUARDIAN1_ORB_GROWING:
        if (!owner) {
            o->state = GUARDIAN1_ORB_FADING;
            return true;
        }
        o->floats[FLOAT_GROW_ALPHA] += o->floats[FLOAT_GROW_ALPHA_STEP];
        o->floats[FLOAT_SCALE] += o->floats[FLOAT_GROW_SCALE_STEP];
        o->work[WORK_ALPHA] = int32_t(o->floats[FLOAT_GROW_ALPHA]);
        // The test is strict: with 40 growth frames the sum is exactly 255 after 40 updates, and
        // the orb counts as grown in the 41st. Setting the scale to 1 removes the overshoot of
        // that extra step.
        if (o->floats[FLOAT_GROW_ALPHA] > 255.0f) {
            o->floats[FLOAT_GROW_ALPHA] = 255.0f;
            o->floats[FLOAT_SCALE] = 1.0f;
            o->state = GUARDIAN1_ORB_GROWN;
        }
        return true;
    case GUARDIAN1_ORB_GROWN:
        if (owner)
            guardian1_shot_pulse(o);
        else
            o->state = GUARDIAN1_ORB_FADING;
        return true;
    // The arm writes this state once it finds the orb grown. The flight direction is the arm's aim
    // less 289, so an aim of 322 flies 33 degrees below rightward and one of 224 gives -65, taken
    // as 295, up and right. The orb first moves in the next update.
    case GUARDIAN1_ORB_LAUNCH:
        if (owner) {
            float a = owner->floats[GUARDIAN1_ARMR_FLOAT_AIM] - AIM_BASE;
            if (a < 0.0f)
                a += 360.0f;
            o->floats[FLOAT_VX] = std::cos(a * G1_PI / 180.0f) * o->floats[FLOAT_SPEED];
            o->floats[FLOAT_VY] = std::sin(a * G1_PI / 180.0f) * o->floats[FLOAT_SPEED];
            // From here the orb flies on its own, whatever becomes of the arm.
            o->ptrs[PTR_OWNER] = nullptr;
            guardian1_play(SE_LAUNCH, 50.0f);
            o->state = GUARDIAN1_ORB_FLYING;
        } else {
            o->state = GUARDIAN1_ORB_FADING;
        }
        guardian1_shot_pulse(o);
        return true;
    case GUARDIAN1_ORB_FLYING: {
        o->x += o->floats[FLOAT_VX];
        o->y += o->floats[FLOAT_VY];
        float sx, sy;
        screen_of(o, sx, sy);
        guardian1_shot_pulse(o);
        // Leaving by the left, right or top ends the orb. The bottom is no exit, as the floor
        // turns the flight into a roll.
        if (sx < 0.0f || sx > SCREEN_W || sy < 0.0f)
            return false;
        if (sy > FLOOR_Y) {
            // Put exactly on the floor row, then sent right at its full speed, whatever share of
            // it was horizontal before.
            o->y = view_y(o) + FLOOR_Y;
            o->floats[FLOAT_VX] = o->floats[FLOAT_SPEED];
            o->floats[FLOAT_VY] = 0.0f;
            o->state = GUARDIAN1_ORB_ROLLING;
        }
        return true;
    }
    case GUARDIAN1_ORB_ROLLING: {
        o->x += o->floats[FLOAT_VX];
        guardian1_shot_pulse(o);
        float sx, sy;
        screen_of(o, sx, sy);
        return sx >= 0.0f && sx <= SCREEN_W;
    }
    // Fading: an alpha of 255 loses 5 an update and the orb ends in the 50th, when 5 is left. One
    // that starts at 5 or less ends at once.
    default:
        if (o->work[WORK_ALPHA] > ORB_FADE)
            o->work[WORK_ALPHA] -= ORB_FADE;
        return o->work[WORK_ALPHA] > ORB_FADE;
    }
}

void guardian1_orb_draw(Task* o)
{
    gx_set_blend_preset(BLEND_ADDITIVE);
    set_alpha(o, o->work[WORK_ALPHA]);
    const float s = o->floats[FLOAT_SCALE];
    // The offset shrinks with the scale so that the picture stays centred on the orb: -20 at full
    // size, -16 at 0.8.
    anim_draw_cell(GUARDIAN1_SET_BODY, ORB_CELL, o, 0, s, s, 0.0f, 0.0f, -PICTURE_HALF * s, -PICTURE_HALF * s);
    gx_set_blend_preset(BLEND_ALPHA);
}

// ================================================================ shared pulse and box

void guardian1_shot_pulse(Task* t)
{
    // A value that passes a bound is set to the bound and the direction flips, so it stays there
    // for one frame. The alpha takes 31 updates each way between 165 and 255.
    int32_t& alpha = t->work[WORK_ALPHA];
    int32_t& adir = t->work[WORK_ALPHA_DIR];
    if (adir == 1) {
        alpha -= ALPHA_STEP;
        if (alpha < ALPHA_LOW) {
            alpha = ALPHA_LOW;
            adir = 0;
        }
    } else {
        alpha += ALPHA_STEP;
        if (alpha > ALPHA_HIGH) {
            alpha = ALPHA_HIGH;
            adir = 1;
        }
    }
    // The scale swings by its own direction and over a shorter time than the alpha, so the two do
    // not keep step.
    float& scale = t->floats[FLOAT_SCALE];
    int32_t& sdir = t->work[WORK_SCALE_DIR];
    if (sdir == 1) {
        scale -= SCALE_STEP;
        if (scale < SCALE_LOW) {
            scale = SCALE_LOW;
            sdir = 0;
        }
    } else {
        scale += SCALE_STEP;
        if (scale > SCALE_HIGH) {
            scale = SCALE_HIGH;
            sdir = 1;
        }
    }
}

void guardian1_shot_register_hitbox(Task* t)
{
    float sx, sy;
    screen_of(t, sx, sy);
    // The state is not looked at, so a growing orb has a box too: 4 px wide at scale 0.2, 20 px at
    // full size.
    const float s = t->floats[FLOAT_SCALE] * BOX_SIDE;
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[1], sx - s / 2.0f, sy - s / 2.0f, s, s, t, 0, BOX_ATTRIBUTE, 0);
}

// ================================================================ homing shot

void guardian1_shot_create(Task* t)
{
    // The task's own layer is handed back in, so the one it was spawned with is kept, while the
    // orb has a fixed one.
    common_create(t, t->layer);
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian1_shot_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian1_shot_draw;
    if (t->ints[3] != 0) {
        t->sprite.valid = 0;
        room_init_tile_sprite(&t->sprite, t->field_buf);
        // The alpha must start at 255 here because the fade counts down from the corner colours
        // themselves.
        sprite_set_colours(&t->sprite, 0, 0, 0, 255);
        t->work[WORK_SET] = SHOT_AREA_SET;
        t->anim_seq = SHOT_AREA_CELL;
    } else {
        t->work[WORK_SET] = SHOT_FIELD_SET;
        t->anim_seq = SHOT_FIELD_CELL;
    }
    const float n = level_factor(t->ints[0]);
    t->floats[SHOT_FLOAT_LIMIT] = SHOT_CLIMB * n;
    t->floats[FLOAT_VX] = t->ints[2] != 0 ? SHOT_SPEED * n : -SHOT_SPEED * n;
    t->floats[FLOAT_VY] = 0.0f;
    guardian1_play(SE_LAUNCH, 50.0f);
}

bool guardian1_shot_update(Task* t)
{
    if (t->state == SHOT_FADING) {
        // One corner stands for all four, as they fade together. From 255 the alpha is 15 after 16
        // updates and the shot ends in the 17th.
        const uint8_t a = t->sprite.corner_colours[0][3];
        if (a <= SHOT_FADE)
            return false;
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(c[3] - SHOT_FADE);
        return true;
    }
    t->x += t->floats[FLOAT_VX];
    t->y += t->floats[FLOAT_VY];
    float sx, sy;
    screen_of(t, sx, sy);
    if (sx < 0.0f || sx > SCREEN_W || sy < 0.0f)
        return false;
    if (sy > FLOOR_Y)
        t->y = view_y(t) + FLOOR_Y;
    // A solid cell stops the shot where it is: from the next update on it only fades and no longer
    // moves.
    if (coll_cell_at(sx, sy) >= SOLID_CELL) {
        t->state = SHOT_FADING;
        guardian1_shot_pulse(t);
        return true;
    }
    float& vy = t->floats[FLOAT_VY];
    const float limit = t->floats[SHOT_FLOAT_LIMIT];
    // Without a player to follow the climb dies away.
    const float dy = player_ref_valid && player_ref ? (player_ref->base_y + SHOT_AIM_Y) - t->y : 0.0f;
    // The vertical speed covers 3.25% of the way to its goal each update, so it nears the limit
    // without passing it. At level 0 a shot in level flight with the player far above gets -0.08
    // px in the first step. Within 20 px of the aimed height it eases back to level. The new speed
    // counts from the next update's move.
    if (dy < -SHOT_BAND)
        vy += (-limit - vy) * SHOT_EASE;
    else if (dy > SHOT_BAND)
        vy += (limit - vy) * SHOT_EASE;
    else
        vy -= vy * SHOT_EASE;
    guardian1_shot_pulse(t);
    return true;
}

// The pulse's alpha is not copied to the corners as it is for the orb. Only the fade changes them,
// and a copy here would undo it.
void guardian1_shot_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADDITIVE);
    const float s = t->floats[FLOAT_SCALE];
    anim_draw_cell(uint16_t(t->work[WORK_SET]), uint16_t(t->anim_seq), t, 0, s, s, 0.0f, 0.0f, -PICTURE_HALF * s,
                   -PICTURE_HALF * s);
    gx_set_blend_preset(BLEND_ALPHA);
}
