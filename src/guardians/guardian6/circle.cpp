/*
 * Drives the guardian's magic circle, two rings that turn against each other. In the intro it
 * fades in, spins up with clicks, shrinks and vanishes; later it reappears, follows and fires
 * volleys of bolts in eight directions. The guardian and the circle signal through the circle's
 * state, which is written from both sides. The circle finds its guardian by pointer and serial and
 * ends when that guardian is gone.
 */
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task_ref.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"

using namespace guardian6;

namespace {

enum : int {
    OPENING = 1,
    SPINNING_UP = 3,
    SHRINKING = 4,
    CLOSING = 5,
    REAPPEARING = 6,
    APPEARING = 7,
    FOLLOWING = 8,
    FIRING = 9,
    ENDING = GUARDIAN6_CIRCLE_ENDING,
    WORK_SMALL_ALPHA = 3,
    WORK_LARGE_ALPHA = 4,
    WORK_CLICK_PITCH = 6,
    FLOAT_SMALL_ANGLE = 1,
    FLOAT_LARGE_ANGLE = 2,
    FLOAT_SCALE = 3,
    FLOAT_SPEED = GUARDIAN6_CIRCLE_FLOAT_SPEED,
    // One slot with two meanings: REAPPEARING overwrites the leftover acceleration with a target
    // speed before ease_speed first reads it.
    FLOAT_TARGET = GUARDIAN6_CIRCLE_FLOAT_TARGET,  // the acceleration while spinning up
    FLOAT_TURNED = 6,
    SE_OPEN = 115,
    SE_CLICK = 160,
    SE_VOLLEY = 49,
    CLICK_PITCH = 1300,
    CLICK_FALL = 50,
    VOLLEYS = 3,
    BOLTS = 8,
    CELL_SMALL = 52,
    CELL_LARGE = 53,
};

constexpr float ACCEL_STEP = 0.00015f, ACCEL_TOP = 0.015f;
constexpr float SCALE_STEP = 0.015f;
constexpr float GATE_OUT = 75.0f, TARGET_OUT = 640.0f;

// Corrects by a single turn, which is enough while the angle moves by less than 360 degrees per
// update.
float wrap(float a)
{
    if (a >= 360.0f)
        return a - 360.0f;
    if (a < 0.0f)
        return a + 360.0f;
    return a;
}

int32_t& small_alpha(Task* t)
{
    return t->work[WORK_SMALL_ALPHA];
}

int32_t& large_alpha(Task* t)
{
    return t->work[WORK_LARGE_ALPHA];
}

void fade_rings(Task* t, int step)
{
    for (int32_t* a : {&small_alpha(t), &large_alpha(t)}) {
        *a += step;
        *a = *a < 0 ? 0 : *a > 255 ? 255 : *a;
    }
}

// Moves the small ring alone. The large one is derived from it at the end of
// guardian6_circle_update.
void turn(Task* t)
{
    t->floats[FLOAT_SMALL_ANGLE] = wrap(t->floats[FLOAT_SMALL_ANGLE] + t->floats[FLOAT_SPEED]);
}

// The acceleration itself grows and reaches its top after about 100 updates. The speed is then
// near 0.76 and gains 0.015 per update, so reaching 4 takes a little over 300 updates in all.
void accelerate(Task* t)
{
    float& accel = t->floats[FLOAT_TARGET];
    accel += ACCEL_STEP;
    if (accel > ACCEL_TOP)
        accel = ACCEL_TOP;
    t->floats[FLOAT_SPEED] += accel;
}

// Closes a fixed share of the gap per call: from 20 towards 4 with a share of 0.05 gives 19.2. The
// steps keep getting smaller, so fire has to snap to the target at the end.
void ease_speed(Task* t, float share)
{
    float& speed = t->floats[FLOAT_SPEED];
    speed += (t->floats[FLOAT_TARGET] - speed) * share;
}

void shrink(Task* t, float least)
{
    float& scale = t->floats[FLOAT_SCALE];
    scale -= SCALE_STEP;
    if (scale < least)
        scale = least;
}

// A click every 60 degrees turned, higher the sooner it comes.
void click(Task* t, bool closing)
{
    float& turned = t->floats[FLOAT_TURNED];
    int32_t& pitch = t->work[WORK_CLICK_PITCH];
    turned += t->floats[FLOAT_SPEED];
    // Pitch falls by 50 for each update without a click. At speed 4 the turn reaches exactly 60
    // after 15 updates, which is not enough, so the click comes on the 16th with 1300 - 750 = 550.
    if (turned <= 60.0f) {
        pitch -= CLICK_FALL;
        return;
    }
    float volume = 1.0f;
    if (closing) {
        const int32_t h = small_alpha(t) / 2;
        // Keeps the closing clicks audible while the rings fade. Full alpha gives 127 and so
        // volume 1; alpha 200 gives 100 + 2000 / 120 = 116, about 0.91; alpha 0 still gives 100,
        // about 0.79.
        int32_t v = h < 120 ? 100 + 20 * h / 120 : h;
        v = v < 0 ? 0 : v > 127 ? 127 : v;
        volume = float(v) / 127.0f;
    }
    play(SE_CLICK, float(int16_t(pitch)) * 0.25f, volume);
    turned = 0.0f;
    pitch = CLICK_PITCH;
}

// Sends eight bolts outwards, 45 degrees apart, with gate and target on the same ray. The view's
// origin is subtracted here because guardian6_spawn_bolt adds it back. The guardian is the
// spawner, so class and damage come from its ints.
void volley(Task* t, Task* g)
{
    const Base b = screen_base(g);
    for (int k = 0; k < BOLTS; k++) {
        float d = float(k * 45) + t->floats[FLOAT_LARGE_ANGLE];
        if (d > 360.0f)
            d -= 360.0f;
        const float c = std::cos(d * DEG), s = std::sin(d * DEG);
        guardian6_spawn_bolt(g, GUARDIAN6_BOLT_GATE_AT_ONCE, t->x + GATE_OUT * c - b.x, t->y + GATE_OUT * s - b.y,
                             t->x + TARGET_OUT * c - b.x, t->y + TARGET_OUT * s - b.y);
    }
    play(SE_VOLLEY, 100.0f);
}

// Works in two phases, told apart by the volleys left. At 0 the speed is eased to its target and
// three volleys are loaded; after that they go out on a timer. The last one leaves the count at 0,
// so the next round starts with the easing again.
void fire(Task* t, Task* g)
{
    turn(t);
    int32_t& left = t->work[GUARDIAN6_CIRCLE_WORK_VOLLEYS];
    if (left < 1) {
        ease_speed(t, 0.05f);
        float& speed = t->floats[FLOAT_SPEED];
        if (std::fabs(speed - t->floats[FLOAT_TARGET]) >= 0.1f)
            return;
        speed = t->floats[FLOAT_TARGET];
        left = VOLLEYS;
        // The rings settle on a multiple of 45 degrees, so the bolts leave square.
        const int32_t a = int32_t(t->floats[FLOAT_SMALL_ANGLE]), r = a % 45;
        t->floats[FLOAT_SMALL_ANGLE] = float(r < 23 ? a - r : a + 45 - r);
        t->floats[FLOAT_LARGE_ANGLE] = 360.0f - t->floats[FLOAT_SMALL_ANGLE];
        return;
    }
    int32_t& timer = t->work[GUARDIAN6_CIRCLE_WORK_VOLLEY_TIMER];
    // Volleys are one update further apart than int 11 says: a value of 30 fires on the 31st.
    if (++timer <= g->ints[11])
        return;
    timer = 0;
    // The state changes before the third volley is sent, but that volley still goes out below.
    if (--left <= 0)
        t->state = FOLLOWING;
    volley(t, g);
}

}  // namespace

void guardian6_circle_create(Task* t)
{
    Task* g = static_cast<Task*>(t->ptrs[GUARDIAN6_CIRCLE_PTR_PARENT]);
    // The serial is saved so that the update can tell when this guardian is gone.
    t->work[GUARDIAN6_CIRCLE_WORK_PARENT] = g ? int32_t(g->serial) : 0;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 5;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = GUARDIAN6_CIRCLE_HIDDEN;
    t->update_fn = guardian6_circle_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian6_circle_draw;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    // Cleared slot by slot, because clearing them all would wipe the parent's serial stored above.
    for (int i : {0, 3, 4, 5})
        t->work[i] = 0;
    t->work[WORK_CLICK_PITCH] = CLICK_PITCH;
    t->floats[FLOAT_SMALL_ANGLE] = 0.0f;
    t->floats[FLOAT_LARGE_ANGLE] = 360.0f;
    t->floats[FLOAT_SCALE] = 2.0f;
    for (int i : {int(FLOAT_SPEED), int(FLOAT_TARGET), int(FLOAT_TURNED)})
        t->floats[i] = 0.0f;
}

bool guardian6_circle_update(Task* t)
{
    Task* g = TaskRef(t->ptrs[GUARDIAN6_CIRCLE_PTR_PARENT], t->work[GUARDIAN6_CIRCLE_WORK_PARENT]).get();
    if (!g)
        return false;
    switch (t->state) {
    // Nothing happens in these states; the circle waits for its state to be set from outside, as
    // the guardian's intro does to open it.
    case GUARDIAN6_CIRCLE_HIDDEN:
    case 2:
        break;
    case OPENING:
        // The small ring comes in alone, over 51 updates. The large one waits for the spin-up and
        // then takes 17.
        small_alpha(t) += 5;
        if (small_alpha(t) > 254) {
            small_alpha(t) = 255;
            t->state = SPINNING_UP;
            play(SE_OPEN, -175.0f);
        }
        break;
    case SPINNING_UP:
        large_alpha(t) = large_alpha(t) + 15 > 255 ? 255 : large_alpha(t) + 15;
        accelerate(t);
        turn(t);
        click(t, false);
        if (t->floats[FLOAT_SPEED] > 4.0f) {
            t->floats[FLOAT_SPEED] = 4.0f;
            t->state = SHRINKING;
        }
        break;
    // The guardian's intro waits for this state before fading in. The scale needs 34 updates to
    // get from 2 to below 1.5, so the state lasts long enough to be seen.
    case SHRINKING:
        accelerate(t);
        if (t->floats[FLOAT_SPEED] > 5.0f)
            t->floats[FLOAT_SPEED] = 5.0f;
        turn(t);
        click(t, false);
        t->floats[FLOAT_SCALE] -= SCALE_STEP;
        if (t->floats[FLOAT_SCALE] < 1.5f)
            t->state = CLOSING;
        break;
    case CLOSING:
        turn(t);
        click(t, true);
        t->floats[FLOAT_SCALE] -= SCALE_STEP;
        // The fade starts only once the scale is below 1, and from full alpha it takes 17 updates.
        // The rings keep shrinking meanwhile, since this state has no lower limit on the scale.
        if (t->floats[FLOAT_SCALE] < 1.0f) {
            fade_rings(t, -15);
            if (small_alpha(t) < 1) {
                small_alpha(t) = large_alpha(t) = 0;
                t->state = GUARDIAN6_CIRCLE_HIDDEN;
            }
        }
        break;
    // Sets up the second appearance in one update. Resetting the scale to 1.6 gives the next
    // states 40 updates of shrinking, and the new depth is the one the guardian's body uses.
    case REAPPEARING:
        t->floats[FLOAT_SPEED] = 20.0f;
        t->floats[FLOAT_TARGET] = 20.0f;
        t->floats[FLOAT_SCALE] = 1.6f;
        small_alpha(t) = large_alpha(t) = 0;
        t->depth = object_depth_base + 3;
        t->z = float(int16_t(t->depth));
        t->state = APPEARING;
        break;
    case APPEARING:
        shrink(t, 1.0f);
        if (small_alpha(t) < 255)
            fade_rings(t, 5);
        ease_speed(t, 0.025f);
        turn(t);
        break;
    case FOLLOWING:
        shrink(t, 1.0f);
        ease_speed(t, 0.05f);
        turn(t);
        break;
    case FIRING:
        fire(t, g);
        break;
    // The ending, and any state not named above. It turns the large ring itself because it returns
    // before the line that derives its angle. At 3 per update, full alpha lasts 85 updates before
    // the circle goes.
    default:
        ease_speed(t, 0.05f);
        turn(t);
        t->floats[FLOAT_LARGE_ANGLE] = wrap(t->floats[FLOAT_LARGE_ANGLE] - t->floats[FLOAT_SPEED]);
        fade_rings(t, -3);
        return large_alpha(t) >= 1;
    }
    // Keeps the rings mirrored. It runs after the state's step, so a volley aims by the large
    // ring's angle from the update before.
    t->floats[FLOAT_LARGE_ANGLE] = 360.0f - t->floats[FLOAT_SMALL_ANGLE];
    return true;
}

void guardian6_circle_draw(Task* t)
{
    if (t->state == GUARDIAN6_CIRCLE_HIDDEN)
        return;
    const Base b = screen_base(t);
    const float cx = t->x - b.x, cy = t->y - b.y, scale = t->floats[FLOAT_SCALE];
    gx_set_blend_preset(BLEND_ADD);
    const struct {
        uint16_t cell;
        float size, angle;
        // Listed in drawing order, large ring first. At scale 2 they are 400 and 360 across, and
        // both are centred on the circle's point and turned about it.
        int32_t alpha;
    } rings[2] = {{CELL_LARGE, 200.0f * scale, t->floats[FLOAT_LARGE_ANGLE], large_alpha(t)},
                  {CELL_SMALL, 180.0f * scale, t->floats[FLOAT_SMALL_ANGLE], small_alpha(t)}};
    for (const auto& r : rings)
        draw_cell_quad(t, r.cell, cx - r.size / 2.0f, cy - r.size / 2.0f, r.size, r.size,
                       uint8_t(r.alpha < 0 ? 0 : r.alpha > 255 ? 255 : r.alpha), r.angle, cx, cy);
}
