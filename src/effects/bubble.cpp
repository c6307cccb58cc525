/*
 * Spawns, moves and draws bubbles that rise through water, drift with its currents and fade once
 * they leave it. The creator draws one random size, from which rise speed, scale and wobble all
 * follow. Each update moves the bubble first, then drops it if it is off the screen or at a
 * ceiling, pushes it out of walls, and only then looks up the medium at the corrected position.
 * The sideways wobble is kept apart from the task's x, so the checks and the draw each add it
 * themselves.
 */
#include "effects/bubble.h"

#include "core/drawq.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/sparks.h"
#include "player/player.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

// Negative is upward: sizes 1 to 5 aim for -0.65 to -3.25 per update.
constexpr float RISE_PER_SIZE = -0.65f;
constexpr float SCALE_PER_SIZE = 0.3f;
constexpr float WOBBLE_AMPLITUDE = 5.0f;  // divided by the size class
constexpr float WOBBLE_PHASE_SPEED = 7.0f;
constexpr float DRAG = 1.0f - 0.0025f;
constexpr float RISE_EASE = 0.0025f;
constexpr float CURRENT_EASE = 0.025f;
constexpr float CURRENT_SPEED = 4.0f;
constexpr float SURFACED_SLOWDOWN = 0.125f;
constexpr uint8_t SURFACED_FADE = 17;
constexpr int32_t PULSE_ALPHA_STEP = 5;
constexpr int32_t PULSE_ALPHA_LOW = 205;
constexpr float PULSE_SIZE_STEP = 0.025f;
constexpr float PULSE_SIZE_TOP = 0.3f;
constexpr float HALF_CELL = -4.0f;  // the bubble's cell is 8 texels square

// Area codes of the first medium, and the currents among them.
enum : uint8_t {
    WATER_FIRST = 5,
    WATER_LAST = 13,
    CURRENT_UP = 6,
    CURRENT_RIGHT = 7,
    CURRENT_DOWN = 8,
    CURRENT_LEFT = 9,
};

// The amplitude's change each time the phase goes round, by a draw below 10.
constexpr float amplitude_factors[10] = {0.94f, 0.98f, 1.02f, 1.06f, 1.0f, 0.94f, 1.0f, 0.98f, 1.02f, 1.06f};

// Closes a fortieth of the gap per call: from 0 towards 4 the speed goes 0.1, then 0.1975. This is
// ten times RISE_EASE, so a current soon outweighs the bubble's own rise.
void ease(float& speed, float target)
{
    speed += (target - speed) * CURRENT_EASE;
}

}  // namespace

void fx_spawn_bubble(Task* object, float x, float y)
{
    world_spawn_at(x, y);
    // Depth before layer, as the creator reads them back by index.
    task_push_int(object->depth + 1);
    task_push_int(object->layer);
    slot_spawn(FX_BUBBLE_LIST, fx_bubble_create);
}

void fx_spawn_player_bubble()
{
    // The reference is used only while it is marked valid; otherwise no bubble appears.
    Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p)
        return;
    fx_spawn_bubble(p, p->base_x + (p->orient != 0 ? 27.0f : 13.0f), p->base_y + 20.0f);
}

void fx_bubble_create(Task* t)
{
    t->depth = t->ints[FX_BUBBLE_INT_DEPTH];
    t->z = fx_depth_z(t->depth);
    t->layer = t->ints[FX_BUBBLE_INT_LAYER];
    sprite_init_on_system_texture1(&t->sprite);
    t->anim_seq = FX_BUBBLE_CELL;
    t->orient = 0;
    t->pause_mask = FX_PAUSE_HELD;
    t->life = 1;
    // One draw from 1 to 5 sets everything: size 1 is small and slow with a wide, quick wobble
    // (amplitude 5, 7 degrees per update), size 5 is large and fast with a narrow, slow one (1 and
    // 1.4).
    const float size = float(rng_below(5) + 1);
    float* f = t->floats;
    f[FX_BUBBLE_FLOAT_VX] = 0.0f;
    f[FX_BUBBLE_FLOAT_RISE] = RISE_PER_SIZE * size;
    f[FX_BUBBLE_FLOAT_VY] = 0.0f;
    f[FX_BUBBLE_FLOAT_SCALE] = SCALE_PER_SIZE * size;
    f[FX_BUBBLE_FLOAT_PULSE] = 0.0f;
    // Starts at 0 or 180 degrees, so bubbles set off to either side, yet from a sine of zero and
    // without a jump.
    f[FX_BUBBLE_FLOAT_PHASE] = float(fx_draw_masked(1) * 180);
    f[FX_BUBBLE_FLOAT_AMPLITUDE] = WOBBLE_AMPLITUDE / size;
    f[FX_BUBBLE_FLOAT_PHASE_SPEED] = WOBBLE_PHASE_SPEED / size;
    f[FX_BUBBLE_FLOAT_WOBBLE] = 0.0f;
    t->work[FX_BUBBLE_WORK_AGE] = 0;
    t->work[FX_BUBBLE_WORK_ALPHA_UP] = 0;
    t->work[FX_BUBBLE_WORK_PULSE_DOWN] = 0;
    t->update_fn = fx_bubble_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_bubble_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool fx_bubble_update(Task* t)
{
    float* f = t->floats;
    if (++t->work[FX_BUBBLE_WORK_AGE] > FX_BUBBLE_LIFETIME)
        return false;
    float& phase = f[FX_BUBBLE_FLOAT_PHASE];
    phase += f[FX_BUBBLE_FLOAT_PHASE_SPEED];
    if (phase > 360.0f) {
        phase -= 360.0f;
        // Changed just after the phase wraps, while the sine is near zero, so the new amplitude
        // causes little visible jump.
        f[FX_BUBBLE_FLOAT_AMPLITUDE] *= amplitude_factors[rng_below(10)];
    }
    float& vx = f[FX_BUBBLE_FLOAT_VX];
    float& vy = f[FX_BUBBLE_FLOAT_VY];
    vx *= DRAG;
    vy += (f[FX_BUBBLE_FLOAT_RISE] - vy) * RISE_EASE;
    t->x += vx;
    t->y += vy;
    const float wobble = math_sin_deg(phase) * f[FX_BUBBLE_FLOAT_AMPLITUDE];
    f[FX_BUBBLE_FLOAT_WOBBLE] = wobble;

    // The scroll is stored in draw_x and draw_y, which the screen checks and the cell lookup below
    // rely on.
    fx_view_scroll(t, t->draw_x, t->draw_y);
    const float sy = t->y - t->draw_y;
    if (sy < -5.0f || sy > 485.0f || coll_ceiling_distance(t, -2.0f, -2.0f, 4) > 0.0f)
        return false;
    const float sx = t->x - t->draw_x + wobble;
    if (sx < -5.0f || sx > 645.0f)
        return false;

    // The probe includes the wobble because that is where the bubble is seen, but the push moves x
    // itself. The other side is tried only when this one is clear.
    const float left = coll_wall_distance(nullptr, t, wobble - 3.0f, -3.0f, 0, 6, 6);
    if (left > 0.0f) {
        t->x += left;
    } else {
        const float right = coll_wall_distance(nullptr, t, wobble - 3.0f, -3.0f, 1, 6, 6);
        if (right < 0.0f)
            t->x += right;
    }

    // Looks 10 above the bubble, so it counts as surfaced shortly before it reaches the top of the
    // water.
    const uint8_t cell = coll_cell_at(t->x - t->draw_x + wobble, t->y - t->draw_y - 10.0f);
    int32_t alpha = fx_alpha(t);
    if (cell >= WATER_FIRST && cell <= WATER_LAST) {
        if (cell == CURRENT_UP)
            ease(vy, -CURRENT_SPEED);
        else if (cell == CURRENT_RIGHT)
            ease(vx, CURRENT_SPEED);
        else if (cell == CURRENT_DOWN)
            ease(vy, CURRENT_SPEED);
        else if (cell == CURRENT_LEFT)
            ease(vx, -CURRENT_SPEED);
    } else {
        // Out of the water: it stops rising and fades.
        f[FX_BUBBLE_FLOAT_RISE] = 0.0f;
        vy *= SURFACED_SLOWDOWN;
        // Tested before subtracting, so alpha cannot drop to 0 or below and wrap in the cast
        // further down. The pulse still runs in the same update: the net loss is 22 while it dims
        // and 12 while it brightens.
        if (alpha <= SURFACED_FADE)
            return false;
        alpha -= SURFACED_FADE;
    }

    int32_t& alpha_up = t->work[FX_BUBBLE_WORK_ALPHA_UP];
    if (alpha_up) {
        // Saturating: a bubble back in the water after fading climbs from any value.
        if (alpha < 255)
            alpha = alpha + PULSE_ALPHA_STEP > 255 ? 255 : alpha + PULSE_ALPHA_STEP;
        else
            alpha_up = 0;
    } else if (alpha > PULSE_ALPHA_LOW) {
        alpha -= PULSE_ALPHA_STEP;
    } else {
        // Turning round takes an update without a change. In the water alpha swings between 255
        // and 205 in steps of 5.
        alpha_up = 1;
    }
    fx_set_alpha(t, uint8_t(alpha));

    float& pulse = f[FX_BUBBLE_FLOAT_PULSE];
    // The size pulses the same way, adding up to about 0.3 to the scale, on its own rhythm
    // independent of alpha.
    int32_t& pulse_down = t->work[FX_BUBBLE_WORK_PULSE_DOWN];
    if (pulse_down) {
        if (pulse > 0.0f)
            pulse -= PULSE_SIZE_STEP;
        else
            pulse_down = 0;
    } else if (pulse < PULSE_SIZE_TOP) {
        pulse += PULSE_SIZE_STEP;
    } else {
        pulse_down = 1;
    }
    return true;
}

void fx_bubble_draw(Task* t)
{
    const float s = t->floats[FX_BUBBLE_FLOAT_SCALE] + t->floats[FX_BUBBLE_FLOAT_PULSE];
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    // The offset grows with the scale, so the bubble swells around its centre: at scale 1.5 it is
    // -6. Only x gets the wobble.
    anim_draw_cell(FX_EFFECT2_SET, FX_BUBBLE_CELL, t, 0, s, s, 0.0f, 0.0f, HALF_CELL * s + t->floats[FX_BUBBLE_FLOAT_WOBBLE],
                   HALF_CELL * s);
}
