/*
 * Runs the short-lived lights of blows and defeats. An effect task is spawned by setting a
 * position, pushing its creation values in slot order and passing a create callback, which
 * installs the update, draw and destroy functions; an update that returns false ends it. Smaller
 * pieces keep their parent's pointer and serial, stop when it is gone, and report through its work
 * array: fan particles add the dots to draw, falling sparks add to a counter chosen by their
 * creation values, and converging sparks add their arrivals, which the defeat mark awaits before
 * it appears. Counts that size a draw batch must match what the draw emits.
 */
#include "effects/sparks.h"

#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/pacing.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "player/drops.h"
#include "player/player.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/bossroom_state.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

// A blow from the player's side; other attackers carry 0x7F00.
constexpr uint32_t FX_HIT_KIND_PLAYER_SIDE = 0x80FF;

// Colours of the fan particle and the falling spark, drawn in red, green, blue
// order: 0 orange, 1 blue, other a white of one draw.
void fx_scheme_colour(int32_t scheme, SubSlotWord& red, SubSlotWord& green, SubSlotWord& blue)
{
    // Strong channels start at 235 to 255 and the orange or blue tint takes 105 to 155 of green.
    // The fan particle's update fades from these ranges.
    if (scheme == 0) {
        red.i = 235 + rng_below(21);
        green.i = 105 + rng_below(51);
        blue.i = 0;
    } else if (scheme == 1) {
        red.i = 0;
        green.i = 105 + rng_below(51);
        blue.i = 235 + rng_below(21);
    } else {
        // One draw for the three channels keeps them equal, so the white has no tint.
        red.i = green.i = blue.i = 235 + rng_below(21);
    }
}

// ---- hit spark ----

struct HitSparkKind {
    uint16_t first_cell;
    float offset_x, offset_y;
};
// Indexed by the spark's kind: its first cell, then the offset at which the cell is drawn from the
// spark's position. The update holds the matching end of each run, so a changed first cell needs a
// change there too.
constexpr HitSparkKind hit_spark_kinds[5] = {
    {72, -10.0f, -10.0f}, {75, -20.0f, -20.0f}, {78, -20.0f, -20.0f}, {27, -20.0f, -20.0f}, {99, -26.0f, -12.0f},
};
// For kinds 0 to 2 only; kinds 3 and 4 have their own cases in the update.
constexpr uint16_t HIT_SPARK_LAST_CELL[3] = {74, 77, 80};
constexpr uint16_t HIT_SPARK_K4_LAST_CELL = 102;

enum : int {
    SPARK_WORK_TIMER = 0,
    SPARK_WORK_ROTATION = 1,
};

// ---- glow particle ----

enum : int {
    GLOW_FLOAT_SPEED = 0,
    GLOW_FLOAT_ANGLE = 1,
    GLOW_FLOAT_VX = 2,
    GLOW_FLOAT_VY = 3,
    GLOW_WORK_COUNT = 0,
    GLOW_WORK_RED = 1,
    GLOW_WORK_GREEN = 2,
    GLOW_WORK_ALPHA = 3,
    GLOW_WORK_HOLD = 9,
};

// ---- particle fan ----

enum : int {
    FAN_INT_DIRECTION = 0,
    FAN_INT_SCHEME = 1,
    FAN_PTR_POOL = 0,
    FAN_FLOAT_ROTATION = 0,
    FAN_FLOAT_SCALE = 1,
    FAN_WORK_VERTICES = 1,
    // fan particle
    FP_FLOAT_VX = 0,
    FP_FLOAT_VY = 1,
    FP_FLOAT_TRAIL1_X = 2,
    FP_FLOAT_TRAIL1_Y = 3,
    FP_FLOAT_TRAIL2_X = 4,
    FP_FLOAT_TRAIL2_Y = 5,
    FP_INT_ANGLE = 0,
    FP_INT_SCHEME = 1,
    FP_PTR_FAN = 0,
    FP_VAR_COUNT = 0,
    FP_VAR_RED = 1,
    FP_VAR_GREEN = 2,
    FP_VAR_BLUE = 3,
    FP_VAR_ALPHA = 4,
    FP_VAR_HOLD = 5,
    FP_VAR_SERIAL = 6,
    FP_MOVING = 0,
    FP_FINISHED = 1,
};

// The five particles' angle jitter by a draw below 10.
constexpr int32_t fan_jitter[10] = {6, -6, 0, 18, 12, -6, 18, 12, 6, 0};
constexpr int32_t FAN_SPREAD = 35;
// Must divide the glow's starting alpha exactly, because the fade stops only at 0 and the 8-bit
// value would otherwise wrap round. From 255 it takes 15 steps.
constexpr int32_t FAN_ALPHA_STEP = 17;

// ---- falling spark ----

enum : int {
    FS_FLOAT_VX = 0,
    FS_FLOAT_VY = 1,
    FS_FLOAT_GRAVITY = 2,
    FS_INT_SCHEME = 0,
    FS_INT_HOLD = 1,
    FS_INT_GRAVITY = 2,
    FS_PTR_PARENT = 0,
    FS_VAR_COUNT = 0,
    FS_VAR_RED = 1,
    FS_VAR_GREEN = 2,
    FS_VAR_BLUE = 3,
    FS_VAR_ALPHA = 4,
    FS_VAR_SERIAL = 5,
    FS_HOLDING = 0,
    FS_FADING = 1,
    FS_FINISHED = 2,
};
constexpr float FS_FALL_CAP = 6.0f;

// ---- defeat effect ----

enum : int {
    DEFEAT_INT_DEPTH = 0,
    DEFEAT_INT_KIND = 1,
    DEFEAT_INT_DROP_KIND = 2,
    DEFEAT_INT_DROP_VARIANT = 3,
    DEFEAT_INT_DROP_FLAG = 4,
    DEFEAT_FLOAT_AREA_X = 0,
    DEFEAT_FLOAT_AREA_Y = 1,
    DEFEAT_FLOAT_AREA_W = 2,
    DEFEAT_WORK_COUNT = 1,
};
constexpr uint16_t DEFEAT_LAST_CELL = 5;
constexpr float DEFEAT_CELL = 60.0f;  // texels of one picture of "01effect.png"
constexpr float DEFEAT_SMALL = 30.0f;

// ---- defeat mark ----

enum : int {
    MARK_INT_DEPTH = 0,
    MARK_INT_AWAITED = 1,
    MARK_FLOAT_SPEED = 0,
    MARK_FLOAT_X = 1,
    MARK_FLOAT_Y = 2,
    MARK_WORK_TIMER = 0,
    MARK_LAYER = 50,
    MARK_WAITING = 1,
    MARK_SHOWING = 2,
    MARK_HOLDING = 3,
    MARK_RISING = 4,
    MARK_RISEN = 5,
    MARK_END = 6,
};
// Above the top edge of the screen. The mark stops rising here and a rising spark ends here, both
// measured in screen pixels.
constexpr float MARK_GONE_Y = -120.0f;

// ---- converging spark ----

enum : int {
    CS_PTR_PARENT = 0,
    CS_WORK_COUNT = 0,
    CS_WORK_SERIAL = 1,
    CS_WORK_ALPHA = 2,
    CS_WORK_DELAY = 3,
    CS_FLOAT_TURN = 0,
    CS_FLOAT_ANGLE = 1,
    CS_FLOAT_RADIUS = 2,
    CS_FLOAT_TRAIL = 3,  // five x, y pairs, newest first
    CS_TRAIL_POINTS = 5,
    CS_LAYER = 40,
    CS_WAITING = 0,
    CS_CLOSING = 1,
    CS_RISING = 2,
};
// The delay by a draw below 10.
constexpr int32_t converging_delay[10] = {40, 10, 30, 0, 10, 20, 0, 20, 40, 30};
// In radians per update: 6 degrees, a full circle in 60 updates until the rising phase speeds it
// up.
constexpr float CS_TURN = 6.0f * FX_DEG_TO_RAD;

}  // namespace

// ================================================================ hit spark

void fx_spawn_hit_spark(Task* struck, float x, float y, float width, float height, uint8_t kind)
{
    // The spark goes on an ellipse around the middle of the struck box, drawn in from the edges by
    // an amount that depends on the kind. A box of 100 by 60 with kind 1 gives radii of 35 and 15.
    const float hw = width * 0.5f, hh = height * 0.5f;
    const float cx = x + hw, cy = y + hh;
    float rx, ry;
    if (kind == 0) {
        rx = hw - 10.0f;
        ry = hh - 10.0f;
    } else if (kind == 4) {
        rx = hw - 26.0f;
        ry = hh - 12.0f;
    } else {
        rx = hw - 15.0f;
        ry = hh - 15.0f;
    }
    // A box smaller than the inset would turn the radius negative and put the spark on the far
    // side. A width of 20 with kind 1 gives 10 - 15 = -5, replaced by 5.
    if (rx < 0.0f)
        rx = 5.0f;
    if (ry < 0.0f)
        ry = 5.0f;

    float t;
    // Without a player there is no side to face: the blow's angle places the
    // spark as for any other attacker.
    if ((struck->hit_kind & FX_HIT_KIND_PLAYER_SIDE) && player_ref_valid && player_ref) {
        // The angle runs from the player's middle to the middle of the box. Because the position
        // below subtracts its cosine and sine, the spark lands on the side facing the player: with
        // the player straight to the left the angle is 0 and the spark sits at cx - rx.
        t = std::atan2(cy - (player_ref->base_y + 24.0f), cx - (player_ref->base_x + 20.0f));
        if (t < 0.0f)
            t += FX_TWO_PI;
    } else {
        t = struck->hit_angle * FX_PI / 180.0f;
    }
    world_spawn_at(cx - std::cos(t) * rx, cy - std::sin(t) * ry);
    task_push_int(kind);
    slot_spawn(FX_SPARK_LIST, fx_hit_spark_create);
}

void fx_spawn_spark_k4(float x, float y)
{
    world_spawn_at(x, y);
    task_push_int(4);
    slot_spawn(FX_SPARK_LIST, fx_hit_spark_create);
}

void fx_hit_spark_create(Task* t)
{
    sprite_init_on_system_texture1(&t->sprite);
    t->update_fn = fx_hit_spark_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_hit_spark_draw;
    t->destroy_fn = obj_destroy_release_slot;
    // The kind serves as the state and never changes afterwards; the update uses it to pick the
    // cell sequence.
    t->state = t->ints[0];
    t->work[SPARK_WORK_TIMER] = 0;
    t->work[SPARK_WORK_ROTATION] = 0;
    t->orient = 0;
    const HitSparkKind* k = t->state >= 0 && t->state <= 4 ? &hit_spark_kinds[t->state] : nullptr;
    // Other kinds end in their first update without a cell of their own.
    t->anim_seq = k ? k->first_cell : 0;
    t->floats[0] = k ? k->offset_x : 0.0f;
    t->floats[1] = k ? k->offset_y : 0.0f;
    if (t->state == 4) {
        // Kind 4 is varied by a turn of 0 to 340 degrees in steps of 20, and five of the ten draws
        // mirror it.
        t->work[SPARK_WORK_ROTATION] = rng_below(18) * 20;
        switch (rng_below(10)) {
        case 2:
        case 3:
        case 5:
        case 7:
        case 8:
            t->orient = SPRITE_MIRROR;
            break;
        default:
            break;
        }
    }
    t->depth = FX_HIT_SPARK_DEPTH;
    // z comes from the foreground depth and not from the fixed depth above it, so changing one
    // does not move the other.
    t->z = fx_depth_z(foreground_depth);
    t->pause_mask = FX_PAUSE_MASK_SPARK;
}

bool fx_hit_spark_update(Task* t)
{
    int32_t& timer = t->work[SPARK_WORK_TIMER];
    timer++;
    switch (t->state) {
    case 0:
    case 1:
    case 2:
        if (timer > 4) {
            // A cell lasts five updates. Kind 0 shows 72, 73 and 74, and the fifteenth update
            // steps past 74 and ends it.
            timer = 0;
            if (++t->anim_seq > HIT_SPARK_LAST_CELL[t->state])
                return false;
        }
        return true;
    case 3:
        if (timer > 4) {
            timer = 0;
            // The cells of this kind are not consecutive, 27, 28, then 65, so the sequence is
            // spelled out instead of counted up.
            if (t->anim_seq == 27)
                t->anim_seq = 28;
            else if (t->anim_seq == 28)
                t->anim_seq = 65;
            else
                return false;
        }
        return true;
    case 4:
        // One update shorter per cell than the other kinds: four cells of four updates, ending on
        // the sixteenth.
        if (timer > 3) {
            timer = 0;
            if (t->anim_seq == HIT_SPARK_K4_LAST_CELL)
                return false;
            t->anim_seq++;
        }
        return true;
    default:
        return false;
    }
}

void fx_hit_spark_draw(Task* t)
{
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    anim_draw_cell(FX_EFFECT_SET, t->anim_seq, t, uint16_t(t->work[SPARK_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[0], t->floats[1]);
}

// ================================================================ glow particle

void fx_spawn_glow_particle(float x, float y, float speed, float angle)
{
    world_spawn_at(x, y);
    task_push_float(speed);
    task_push_float(angle);
    slot_spawn(FX_SPARK_LIST, fx_glow_particle_create);
}

void fx_glow_particle_create(Task* t)
{
    t->update_fn = fx_glow_particle_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_glow_particle_draw;
    t->destroy_fn = obj_destroy_release_slot;
    // Speed and angle, in radians, arrive in the first two floats; the velocity gets slots of its
    // own, so both stay readable.
    const float speed = t->floats[GLOW_FLOAT_SPEED], angle = t->floats[GLOW_FLOAT_ANGLE];
    t->floats[GLOW_FLOAT_VX] = speed * std::cos(angle);
    t->floats[GLOW_FLOAT_VY] = speed * std::sin(angle);
    t->work[GLOW_WORK_COUNT] = 0;
    t->work[GLOW_WORK_RED] = 235;
    t->work[GLOW_WORK_GREEN] = 150;
    t->work[GLOW_WORK_ALPHA] = 255;
    // The single-precision hundredth times a whole number, taken wider: a draw of
    // 100 holds 14 frames, not 15.
    t->work[GLOW_WORK_HOLD] = int32_t(double(rng_below(101) * 15) * double(0.01f));
    t->state = 0;
    t->depth = foreground_depth;
    t->z = fx_depth_z(foreground_depth);
    t->pause_mask = FX_PAUSE_MASK_SPARK;
    t->life = 1;
    // The draw reads the scroll the update keeps; before the first update, now's.
    fx_view_scroll(t, t->draw_x, t->draw_y);
}

bool fx_glow_particle_update(Task* t)
{
    // Kept in draw_x and draw_y so that the off-screen test below and the draw use the same
    // scroll.
    fx_view_scroll(t, t->draw_x, t->draw_y);
    int32_t& red = t->work[GLOW_WORK_RED];
    int32_t& green = t->work[GLOW_WORK_GREEN];
    int32_t& alpha = t->work[GLOW_WORK_ALPHA];
    // Green loses more than red and from a lower start, so the orange dot turns redder as it ages.
    if (red > 3)
        red = red - 3 < 0 ? 0 : red - 3;
    if (green > 0)
        green = green - 5 < 0 ? 0 : green - 5;
    if (t->state == 0) {
        // The hold is 0 to 14, and the update that exceeds it only switches the state. The fade
        // then takes five steps of 51 and the sixth update finds 0, so a particle ends between its
        // 7th and 21st update unless it leaves the screen first.
        if (++t->work[GLOW_WORK_COUNT] > t->work[GLOW_WORK_HOLD])
            t->state = 1;
    } else {
        if (alpha < 1)
            return false;
        alpha -= 51;
    }
    // The arena's drift is added to the particle's own motion, so it keeps its place relative to a
    // drifting arena.
    t->x += t->floats[GLOW_FLOAT_VX] + arena_drift.x;
    t->y += t->floats[GLOW_FLOAT_VY] + arena_drift.y;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    return !(sx < 0.0f || sx > 640.0f || sy < 0.0f || sy > 480.0f);
}

void fx_glow_particle_draw(Task* t)
{
    gx_set_texture_stage_preset(FX_STAGE_COLOUR_ONLY);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_begin(GX_QUADS, 4);
    fx_emit_dot(t->x - t->draw_x, t->y - t->draw_y, t->z, t->work[GLOW_WORK_ALPHA], t->work[GLOW_WORK_RED],
                t->work[GLOW_WORK_GREEN], 0);
    gx_end();
    // Puts the textured preset back after the plain-colour dots; without it, whatever is drawn
    // next would inherit the colour-only stage.
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
}

// ================================================================ particle fan

void fx_spawn_particle_fan(float x, float y, int16_t direction, uint8_t scheme)
{
    world_spawn_at(x, y);
    task_push_int(direction);
    task_push_int(scheme);
    slot_spawn(FX_FAN_LIST, fx_particle_fan_create);
}

void fx_particle_fan_create(Task* t)
{
    sprite_init_on_system_texture1(&t->sprite);
    t->anim_seq = 0;
    t->orient = 0;
    t->update_fn = fx_particle_fan_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_particle_fan_draw;
    t->destroy_fn = obj_destroy_pool_and_slot;
    t->state = 0;
    t->work[FAN_WORK_VERTICES] = 0;
    t->depth = foreground_depth;
    t->layer = 0;
    t->z = fx_depth_z(foreground_depth);
    t->pause_mask = FX_PAUSE_MASK_SPARK;

    SubSlotPool* pool = task_subslot_pool_create(FX_FAN_PARTICLES);
    t->ptrs[FAN_PTR_POOL] = pool;
    const int32_t direction = t->ints[FAN_INT_DIRECTION];
    t->floats[FAN_FLOAT_ROTATION] = float(direction);
    // The particles fly opposite to the given direction. Their spread is 0 to 140 degrees in steps
    // of 35, with a middle of 70, and the jitter table averages 6, so taking off 76 centres the
    // fan: direction 0 gives 180 - 76 = 104, and 104 + 70 + 6 is 180 again.
    int32_t base = direction > 180 ? direction - 180 : direction + 180;
    base -= 76;
    for (int32_t k = 0; k < FX_FAN_PARTICLES; k++) {
        const int32_t jitter = fan_jitter[rng_below(10)];
        world_spawn_at(t->x, t->y);
        // Angle and scheme land in ints[0] and ints[1] and the fan in ptrs[0], the slots the
        // particle's init reads, so the order of the two ints matters.
        task_push_int(base + FAN_SPREAD * k + jitter);
        task_push_int(t->ints[FAN_INT_SCHEME]);
        task_push_ptr(t);
        task_subslot_start(pool, fx_fan_particle_init);
    }
    t->floats[FAN_FLOAT_SCALE] = 0.9f;
}

void fx_fan_particle_init(SubSlot* s)
{
    s->vars[FP_VAR_COUNT].i = 0;
    int32_t& angle = s->ints[FP_INT_ANGLE];
    // For a direction of 0 to 360 the angle lies between -81 and 442, so one correction is enough.
    if (angle < 0)
        angle += 360;
    else if (angle > 360)
        angle -= 360;
    const float speed = 0.9f + 0.12f * float(rng_below(5));
    const float a = float(angle) * FX_PI / 180.0f;
    s->floats[FP_FLOAT_VX] = std::cos(a) * speed;
    s->floats[FP_FLOAT_VY] = std::sin(a) * speed;
    // Both trail points start on the particle, so its tail grows out of the origin and never shows
    // old slot contents.
    s->floats[FP_FLOAT_TRAIL1_X] = s->floats[FP_FLOAT_TRAIL2_X] = s->x;
    s->floats[FP_FLOAT_TRAIL1_Y] = s->floats[FP_FLOAT_TRAIL2_Y] = s->y;
    s->t.i = FP_MOVING;
    fx_scheme_colour(s->ints[FP_INT_SCHEME], s->vars[FP_VAR_RED], s->vars[FP_VAR_GREEN], s->vars[FP_VAR_BLUE]);
    s->vars[FP_VAR_ALPHA].i = 255;
    s->vars[FP_VAR_HOLD].i = 5 + rng_below(3);
    const Task* fan = static_cast<const Task*>(s->ptrs[FP_PTR_FAN]);
    s->vars[FP_VAR_SERIAL].u = fan ? fan->serial : 0;
    s->update_fn = fx_fan_particle_update;
    s->destroy_fn = nullptr;
}

bool fx_particle_fan_update(Task* t)
{
    // Cleared before the pool runs, since moving particles add to it. The name says vertices, but
    // it counts quads: the draw multiplies it by four.
    t->work[FAN_WORK_VERTICES] = 0;
    t->x += arena_drift.x;
    t->y += arena_drift.y;
    if (t->state != 0)
        return false;
    t->floats[FAN_FLOAT_ROTATION] += 0.1f;
    // The glow's fade is the clock of the whole fan. From 255 it reaches 0 after 15 updates, the
    // 16th sets the state and the 17th ends the task. A particle with the longest hold of 7
    // finishes in the 16th, so none is cut off while still visible.
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    if (alpha != 0)
        fx_set_alpha(t, uint8_t(alpha - FAN_ALPHA_STEP));
    else
        t->state = 1;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[FAN_PTR_POOL]));
    return true;
}

bool fx_fan_particle_update(SubSlot* s)
{
    // Looked up by pointer and serial, so a particle whose fan has ended stops here instead of
    // writing its count into a reused task.
    Task* fan = TaskRef(s->ptrs[FP_PTR_FAN], s->vars[FP_VAR_SERIAL].i).get();
    if (!fan)
        return false;
    // A finished particle keeps its slot but no longer moves or counts.
    if (s->t.i != FP_MOVING)
        return true;
    int32_t& red = s->vars[FP_VAR_RED].i;
    int32_t& green = s->vars[FP_VAR_GREEN].i;
    int32_t& blue = s->vars[FP_VAR_BLUE].i;
    const int32_t scheme = s->ints[FP_INT_SCHEME];
    if (scheme == 0) {
        if (red > 155)
            red -= 7;
    } else if (scheme == 1) {
        if (blue > 155)
            blue -= 7;
    } else if (blue > 12) {
        // White takes its new value from blue for the three channels, which keeps them equal as
        // they darken.
        red = green = blue = blue - 12;
    }
    if ((scheme == 0 || scheme == 1) && green > 45)
        green -= 12;

    int32_t& alpha = s->vars[FP_VAR_ALPHA].i;
    // Full alpha lasts 5 to 7 updates. Then 255 falls by 30 eight times to 15, and the ninth
    // fading update finishes the particle before it is counted.
    if (s->vars[FP_VAR_COUNT].i < s->vars[FP_VAR_HOLD].i) {
        s->vars[FP_VAR_COUNT].i++;
    } else if (alpha < 31) {
        alpha = 0;
        s->t.i = FP_FINISHED;
        return true;
    } else {
        alpha -= 30;
    }
    const float shift_x = arena_drift.x, shift_y = arena_drift.y;
    // Oldest point first: trail 2 must take trail 1 before trail 1 takes the current position. The
    // drift is added to both, so the tail moves with the arena and not only the head.
    s->floats[FP_FLOAT_TRAIL2_X] = s->floats[FP_FLOAT_TRAIL1_X] + shift_x;
    s->floats[FP_FLOAT_TRAIL2_Y] = s->floats[FP_FLOAT_TRAIL1_Y] + shift_y;
    s->floats[FP_FLOAT_TRAIL1_X] = s->x + shift_x;
    s->floats[FP_FLOAT_TRAIL1_Y] = s->y + shift_y;
    s->x += s->floats[FP_FLOAT_VX] + shift_x;
    s->y += s->floats[FP_FLOAT_VY] + shift_y;
    // One quad for the particle and one for each of its two trail points.
    fan->work[FAN_WORK_VERTICES] += 3;
    return true;
}

void fx_particle_fan_draw(Task* t)
{
    const int32_t scheme = t->ints[FAN_INT_SCHEME];
    // These steps equal the colour the update takes off each frame, so an older dot gets back
    // roughly the colour the particle had when it was there. Alpha goes the other way: a particle
    // at 255 draws its dots at 255, 204 and 153.
    const int32_t step_red = scheme == 1 ? 0 : scheme == 0 ? 7 : 12;
    const int32_t step_blue = scheme == 0 ? 0 : scheme == 1 ? 7 : 12;
    constexpr int32_t step_green = 12, step_alpha = -51;
    float scroll_x, scroll_y;
    fx_view_scroll(t, scroll_x, scroll_y);
    const float sx = t->x - scroll_x, sy = t->y - scroll_y;

    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    // A set without the glow's cell (a damaged or missing file) shows the particles only.
    if (const AnimCell* cell = fx_cell(FX_EFFECT2_SET, FX_FAN_GLOW_CELL)) {
        gx_begin(GX_QUADS, 4);
        // Keeps the whole cell as the texture area while the drawn width and height are set by
        // hand to the scaled size.
        sprite_set_uv_keep_size(&t->sprite, cell->x, cell->y, cell->width, cell->height);
        const float scale = t->floats[FAN_FLOAT_SCALE];
        t->sprite.width = cell->width * scale;
        t->sprite.height = cell->height * scale;
        math_set_rotation_about(t->floats[FAN_FLOAT_ROTATION], sx, sy);
        float left = sx - t->sprite.width / 2.0f, top = sy - t->sprite.height / 2.0f;
        anim_snap_to_pixel(left, top);
        sprite_emit_quad_transformed(&t->sprite, left, top, t->z, t->sprite.corner_colours[0][3], t->orient);
        gx_end();
    }

    const int32_t vertices = t->work[FAN_WORK_VERTICES];
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[FAN_PTR_POOL]);
    if (vertices <= 0 || !pool)
        return;
    gx_set_texture_stage_preset(FX_STAGE_COLOUR_ONLY);
    // Sized by what the update counted, so the test in the loop must accept the same particles the
    // update counted: active and still moving.
    gx_begin(GX_QUADS, uint32_t(vertices) * 4u);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i != FP_MOVING)
            continue;
        const float px[3] = {s.x, s.floats[FP_FLOAT_TRAIL1_X], s.floats[FP_FLOAT_TRAIL2_X]};
        const float py[3] = {s.y, s.floats[FP_FLOAT_TRAIL1_Y], s.floats[FP_FLOAT_TRAIL2_Y]};
        for (int32_t k = 0; k < 3; k++) {
            auto cap = [](int32_t v) { return v > 255 ? 255 : v; };
            const int32_t alpha = s.vars[FP_VAR_ALPHA].i + step_alpha * k;
            fx_emit_dot(px[k] - scroll_x, py[k] - scroll_y, t->z, alpha < 0 ? 0 : alpha,
                        cap(s.vars[FP_VAR_RED].i + step_red * k), cap(s.vars[FP_VAR_GREEN].i + step_green * k),
                        cap(s.vars[FP_VAR_BLUE].i + step_blue * k));
        }
    }
    gx_end();
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
}

// ================================================================ falling spark

void fx_falling_spark_init(SubSlot* s)
{
    s->vars[FS_VAR_COUNT].i = 0;
    // The first two floats arrive as angle and speed and are overwritten by the velocity, so both
    // have to be read before either is written.
    const float angle = s->floats[FS_FLOAT_VX], speed = s->floats[FS_FLOAT_VY];
    s->floats[FS_FLOAT_VX] = std::cos(angle) * speed;
    s->floats[FS_FLOAT_VY] = std::sin(angle) * speed;
    // Gravity is given in thousandths of a pixel per update: 150 adds 0.15 to the fall speed each
    // time.
    s->floats[FS_FLOAT_GRAVITY] = float(int16_t(s->ints[FS_INT_GRAVITY])) * 0.001f;
    s->t.i = FS_HOLDING;
    fx_scheme_colour(s->ints[FS_INT_SCHEME], s->vars[FS_VAR_RED], s->vars[FS_VAR_GREEN], s->vars[FS_VAR_BLUE]);
    s->vars[FS_VAR_ALPHA].i = 255;
    const Task* parent = static_cast<const Task*>(s->ptrs[FS_PTR_PARENT]);
    s->vars[FS_VAR_SERIAL].u = parent ? parent->serial : 0;
    s->update_fn = fx_falling_spark_update;
    s->destroy_fn = nullptr;
}

bool fx_falling_spark_update(SubSlot* s)
{
    Task* parent = TaskRef(s->ptrs[FS_PTR_PARENT], s->vars[FS_VAR_SERIAL].i).get();
    if (!parent)
        return false;
    float& vy = s->floats[FS_FLOAT_VY];
    s->x += s->floats[FS_FLOAT_VX] + arena_drift.x;
    s->y += vy + arena_drift.y;
    // The cap is tested before gravity is added, so the speed can pass it for one step: 5.9 plus
    // 0.3 moves the spark by 6.2 once, and from then on by 6.
    if (vy < FS_FALL_CAP)
        vy += s->floats[FS_FLOAT_GRAVITY];
    else
        vy = FS_FALL_CAP;
    // The creation values name the parent's work word to count in. Sparks only add to it here, so
    // the parent has to clear it before running its pool.
    int32_t& counted = parent->work[s->ints[FX_FALLING_INT_COUNTER]];
    switch (s->t.i) {
    case FS_HOLDING:
        if (s->vars[FS_VAR_COUNT].i < s->ints[FS_INT_HOLD]) {
            s->vars[FS_VAR_COUNT].i++;
        } else {
            s->vars[FS_VAR_COUNT].i = 0;
            s->t.i = FS_FADING;
        }
        counted++;
        break;
    case FS_FADING: {
        int32_t& alpha = s->vars[FS_VAR_ALPHA].i;
        // From 255, sixteen steps of 15 leave 15 and the next update finishes the spark. That
        // update does not count it, matching fx_falling_spark_emit, which refuses finished sparks.
        if (alpha <= 15) {
            alpha = 0;
            s->t.i = FS_FINISHED;
        } else {
            counted++;
            alpha -= 15;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

bool fx_falling_spark_emit(const SubSlot* s, float scroll_x, float scroll_y, float z)
{
    // Emits one quad into a batch the caller must already have begun, and returns whether it did,
    // so the caller can keep its total.
    if (!s->active || s->t.i == FS_FINISHED)
        return false;
    fx_emit_dot(s->x - scroll_x, s->y - scroll_y, z, s->vars[FS_VAR_ALPHA].i, s->vars[FS_VAR_RED].i,
                s->vars[FS_VAR_GREEN].i, s->vars[FS_VAR_BLUE].i);
    return true;
}

// ================================================================ defeat effect

void fx_spawn_defeat_effect(int32_t kind, Task* object, uint8_t drop_kind, uint8_t drop_variant, float x, float y,
                            int32_t drop_flag)
{
    const bool small = kind == 2;
    const float half = small ? 15.0f : 30.0f;
    // The position is the top left corner of the picture: 30 off the centre for the 60-pixel
    // picture, 15 for the small one of kind 2.
    world_spawn_at(x - half, y - half);
    task_push_int(object->depth);
    task_push_int(kind);
    task_push_int(drop_kind);
    task_push_int(drop_variant);
    task_push_int(drop_flag);
    // Left edge, top and width of the drop area, measured from the given centre and not from the
    // corner set above. The floats and the five ints before them must keep the order of the DEFEAT
    // slots.
    task_push_float(small ? x - 5.0f : x - 20.0f);
    task_push_float(small ? y + 15.0f : y);
    task_push_float(small ? 30.0f : 40.0f);
    slot_spawn(FX_SPARK_LIST, fx_defeat_effect_create);
}

void fx_defeat_effect_create(Task* t)
{
    t->update_fn = fx_defeat_effect_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_defeat_effect_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->state = 0;
    t->work[DEFEAT_WORK_COUNT] = 0;
    t->anim_seq = 0;
    t->depth = t->ints[DEFEAT_INT_DEPTH];
    t->z = fx_depth_z(t->depth);
    sprite_init_on_system_texture1(&t->sprite);
    t->pause_mask = FX_PAUSE_MASK_DEFEAT;
    t->life = 0;
}

bool fx_defeat_effect_update(Task* t)
{
    const int32_t kind = t->ints[DEFEAT_INT_KIND];
    // The state only counts updates. It is 1 exactly once, so sound and drop happen a single time,
    // and while it is 0 the draw shows nothing.
    if (++t->state == 1) {
        fx_play(kind == 0 ? FX_SE_DEFEAT_0 : kind == 1 ? FX_SE_DEFEAT_1 : FX_SE_DEFEAT_OTHER);
        if (kind == 0 || kind == 2)
            drop_spawn(t, t->ints[DEFEAT_INT_DROP_KIND], t->ints[DEFEAT_INT_DROP_VARIANT],
                       t->ints[DEFEAT_INT_DROP_FLAG], t->floats[DEFEAT_FLOAT_AREA_X], t->floats[DEFEAT_FLOAT_AREA_Y],
                       t->floats[DEFEAT_FLOAT_AREA_W]);
    }
    // The picture advances only on every fourth update, because the second test is not evaluated
    // otherwise. Six pictures of four updates end the effect on the 24th.
    if (++t->work[DEFEAT_WORK_COUNT] % 4 == 0 && ++t->anim_seq > DEFEAT_LAST_CELL)
        return false;
    return true;
}

void fx_defeat_effect_draw(Task* t)
{
    if (t->state == 0)
        return;
    obj_prepare_draw(t);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    // The pictures lie side by side from the left edge of the texture: picture 3 starts at 180.
    const float u = DEFEAT_CELL * float(t->anim_seq);
    if (t->ints[DEFEAT_INT_KIND] == 2) {
        sprite_set_uv_keep_size(&t->sprite, u, 0.0f, DEFEAT_CELL, DEFEAT_CELL);
        t->sprite.width = t->sprite.height = DEFEAT_SMALL;
    } else {
        sprite_set_uv_rect(&t->sprite, u, 0.0f, DEFEAT_CELL, DEFEAT_CELL);
    }
    sprite_draw_quad(&t->sprite, t->draw_x, t->draw_y, t->z, 0);
}

// ================================================================ defeat mark

Task* fx_spawn_defeat_mark(float x, float y, int32_t depth)
{
    world_spawn_at(x, y);
    task_push_int(depth);
    // The number of arrivals the mark waits for. Each has to be delivered by a converging spark
    // with this task as parent, or taken off with fx_defeat_mark_excuse.
    task_push_int(FX_DEFEAT_MARK_SPARKS);
    return slot_spawn(FX_DEFEAT_MARK_LIST, fx_defeat_mark_create);
}

void fx_defeat_mark_create(Task* t)
{
    sprite_init_on_system_texture1(&t->sprite);
    t->update_fn = fx_defeat_mark_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_defeat_mark_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->floats[MARK_FLOAT_SPEED] = 0.0f;
    // The creation position is kept as a screen position; x and y are rebuilt from it with the
    // scroll on every update.
    t->floats[MARK_FLOAT_X] = t->x;
    t->floats[MARK_FLOAT_Y] = t->y;
    t->anim_seq = FX_DEFEAT_MARK_FIRST_CELL;
    t->state = 0;
    t->work[MARK_WORK_TIMER] = 0;
    t->work[FX_MARK_WORK_ARRIVED] = 0;
    t->orient = 0;
    t->depth = t->ints[MARK_INT_DEPTH];
    t->layer = MARK_LAYER;
    t->z = fx_depth_z(t->depth);
    t->pause_mask = FX_PAUSE_MASK_DEFEAT;
}

bool fx_defeat_mark_update(Task* t)
{
    int32_t& timer = t->work[MARK_WORK_TIMER];
    switch (t->state) {
    case 0:
        t->work[FX_MARK_WORK_ARRIVED] = 0;
        t->state = MARK_WAITING;
        break;
    case MARK_WAITING:
        // At least, not exactly, because excused sparks lower the awaited number while others
        // arrive.
        if (t->work[FX_MARK_WORK_ARRIVED] >= t->ints[MARK_INT_AWAITED]) {
            t->state = MARK_SHOWING;
            fx_play(FX_SE_MARK_FULL);
            // Lets time run normally again once the sparks are in; the pointer may be null.
            if (slow_motion_frames)
                *slow_motion_frames = 0;
        }
        break;
    case MARK_SHOWING:
        if (++timer > 4) {
            timer = 0;
            if (++t->anim_seq >= FX_DEFEAT_MARK_LAST_CELL)
                t->state = MARK_HOLDING;
        }
        break;
    case MARK_HOLDING:
        if (++timer > 30) {
            timer = 0;
            t->state = MARK_RISING;
            fx_play(FX_SE_MARK_RISE);
        }
        break;
    case MARK_RISING: {
        float& speed = t->floats[MARK_FLOAT_SPEED];
        // Upward speed builds by 0.4 an update and reaches its limit of 12 after 30.
        speed -= 0.4f;
        if (speed < -12.0f)
            speed = -12.0f;
        t->floats[MARK_FLOAT_Y] += speed;
        if (t->floats[MARK_FLOAT_Y] < MARK_GONE_Y)
            t->state = MARK_RISEN;
        break;
    }
    case MARK_RISEN:
        // The mark stays alive but undrawn, which keeps it as parent for sparks still on their way
        // up. A state beyond this one, such as MARK_END, ends it through the default case.
        break;
    default:
        return false;
    }
    // Fixed on the screen whatever the view's scroll does.
    float scroll_x, scroll_y;
    fx_view_scroll(t, scroll_x, scroll_y);
    t->x = t->floats[MARK_FLOAT_X] + scroll_x;
    t->y = t->floats[MARK_FLOAT_Y] + scroll_y;
    return true;
}

void fx_defeat_mark_draw(Task* t)
{
    if (t->state < MARK_SHOWING || t->state > MARK_RISING)
        return;
    gx_set_blend_preset(FX_BLEND_NORMAL);
    anim_draw_cell(FX_EFFECT_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -40.0f, -20.0f);
}

// ================================================================ converging spark

void fx_spawn_converging_spark(Task* parent, float x, float y)
{
    world_spawn_at(x, y);
    task_push_float(parent ? parent->z : 0.0f);
    task_push_ptr(parent);
    // A spark the full pool could not make would never arrive, and the mark would
    // hold the slow motion for ever.
    if (task_is_inert(slot_spawn(FX_DEFEAT_MARK_LIST, fx_converging_spark_create)))
        fx_defeat_mark_excuse(parent, 1);
}

void fx_defeat_mark_excuse(Task* mark, int32_t sparks)
{
    // Lowers the number the mark waits for: with 8 awaited and 1 excused, 7 arrivals are enough. A
    // null or inert mark has nothing to adjust.
    if (mark && !task_is_inert(mark))
        mark->ints[MARK_INT_AWAITED] -= sparks;
}

void fx_converging_spark_create(Task* t)
{
    t->update_fn = fx_converging_spark_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_converging_spark_draw;
    t->destroy_fn = obj_destroy_release_slot;
    const Task* parent = static_cast<const Task*>(t->ptrs[CS_PTR_PARENT]);
    t->work[CS_WORK_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->work[CS_WORK_COUNT] = 0;
    t->work[CS_WORK_ALPHA] = 0;
    // A delay of 0 to 40 updates, so sparks spawned together do not set off together.
    t->work[CS_WORK_DELAY] = converging_delay[rng_below(10)];
    t->state = CS_WAITING;
    t->floats[CS_FLOAT_TURN] = 0.0f;
    t->floats[CS_FLOAT_ANGLE] = 180.0f;
    t->floats[CS_FLOAT_RADIUS] = 0.0f;
    // The whole trail starts on the spark, so no point shows what the slots held before.
    for (int i = 0; i < CS_TRAIL_POINTS; i++) {
        t->floats[CS_FLOAT_TRAIL + 2 * i] = t->x;
        t->floats[CS_FLOAT_TRAIL + 2 * i + 1] = t->y;
    }
    t->depth = parent ? parent->depth : 0;
    t->layer = CS_LAYER;
    t->z = fx_depth_z(t->depth);
    t->anim_seq = 0;
    t->orient = 0;
    sprite_init_on_system_texture1(&t->sprite);
    t->life = 1;
    t->pause_mask = FX_PAUSE_MASK_DEFEAT;
}

bool fx_converging_spark_update(Task* t)
{
    Task* parent = TaskRef(t->ptrs[CS_PTR_PARENT], t->work[CS_WORK_SERIAL]).get();
    if (!parent)
        return false;
    fx_view_scroll(t, t->draw_x, t->draw_y);
    // The mark's x and y include the scroll while the spark's are screen pixels, so the scroll is
    // taken off before the two are compared.
    const float px = parent->x - t->draw_x, py = parent->y - t->draw_y;
    // Runs from the oldest pair down so that a point is copied before it is overwritten; the last
    // position then becomes the newest point.
    for (int i = CS_TRAIL_POINTS - 1; i > 0; i--) {
        t->floats[CS_FLOAT_TRAIL + 2 * i] = t->floats[CS_FLOAT_TRAIL + 2 * (i - 1)];
        t->floats[CS_FLOAT_TRAIL + 2 * i + 1] = t->floats[CS_FLOAT_TRAIL + 2 * (i - 1) + 1];
    }
    t->floats[CS_FLOAT_TRAIL] = t->x;
    t->floats[CS_FLOAT_TRAIL + 1] = t->y;

    float& turn = t->floats[CS_FLOAT_TURN];
    float& angle = t->floats[CS_FLOAT_ANGLE];
    float& radius = t->floats[CS_FLOAT_RADIUS];
    switch (t->state) {
    case CS_WAITING: {
        // A delay of 0 sets off on the first update, one of 40 on the 41st. Alpha is still 0 until
        // then, so the waiting spark is not drawn.
        if (++t->work[CS_WORK_COUNT] <= t->work[CS_WORK_DELAY])
            return true;
        t->state = CS_CLOSING;
        t->work[CS_WORK_COUNT] = 0;
        switch (rng_below(10)) {
        case 0:
        case 1:
        case 3:
        case 5:
        case 8:
            turn = -CS_TURN;
            break;
        default:
            turn = CS_TURN;
            break;
        }
        const float dx = px - t->x, dy = py - t->y;
        angle = std::atan2(dy, dx);
        if (angle < 0.0f)
            angle += FX_TWO_PI;
        radius = std::sqrt(dx * dx + dy * dy);
        break;
    }
    case CS_CLOSING:
        if (t->work[CS_WORK_ALPHA] < 255)
            t->work[CS_WORK_ALPHA] += 51;
        // Closes 4.75 percent of the gap to 5 each update. The target must stay below the arrival
        // limit of 10, or the spark would never arrive; from a radius of 100 it takes 61 updates.
        radius += (5.0f - radius) * 0.0475f;
        if (radius < 10.0f) {
            t->state = CS_RISING;
            // Reported once per spark, because the state changes in the same step.
            parent->work[FX_MARK_WORK_ARRIVED]++;
            se_play_random_pitch(FX_SE_SPARK_ARRIVES, 127);
        }
        break;
    default:
        // The turn grows toward 2 radians an update in whichever direction it already has, while
        // the radius tightens toward 2, so the spark whirls ever faster around the rising mark.
        if (turn >= 0.0f)
            turn += (2.0f - turn) * 0.0125f;
        else
            turn -= (turn + 2.0f) * 0.0125f;
        radius += (2.0f - radius) * 0.00215f;
        // Circling the mark carries the spark up with it, and above this height it is done.
        if (t->y < MARK_GONE_Y)
            return false;
        break;
    }
    // The turn stays within 2 radians either way, less than a full circle, so one correction
    // brings the angle back into range.
    angle += turn;
    if (angle >= FX_TWO_PI)
        angle -= FX_TWO_PI;
    else if (angle < 0.0f)
        angle += FX_TWO_PI;
    t->x = px + std::cos(angle) * radius;
    t->y = py + std::sin(angle) * radius;
    return true;
}

void fx_converging_spark_draw(Task* t)
{
    const int32_t alpha = t->work[CS_WORK_ALPHA];
    const AnimCell* cell = fx_cell(FX_EFFECT_SET, FX_CONVERGING_CELL);
    if (alpha <= 0 || !cell)
        return;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    // Six quads, the spark and its five trail points. Faded points are still emitted with alpha 0,
    // so the count stays fixed.
    gx_begin(GX_QUADS, 24);
    sprite_set_uv_keep_size(&t->sprite, cell->x, cell->y, cell->width, cell->height);
    for (int i = 0; i <= CS_TRAIL_POINTS; i++) {
        const float x = i == 0 ? t->x : t->floats[CS_FLOAT_TRAIL + 2 * (i - 1)];
        const float y = i == 0 ? t->y : t->floats[CS_FLOAT_TRAIL + 2 * (i - 1) + 1];
        // Sizes run 60, 50, 40 down to 10, and at full alpha the points get 255, 215, 175, 135, 95
        // and 55.
        const float size = 60.0f - 10.0f * float(i);
        const int32_t a = alpha - 40 * i;
        t->sprite.width = t->sprite.height = size;
        anim_draw_quad_snapped(&t->sprite, x - size / 2.0f, y - size / 2.0f, t->z, uint8_t(a < 0 ? 0 : a), t->orient);
    }
    gx_end();
}
