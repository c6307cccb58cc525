/*
 * Runs three short-lived effects as tasks: a sprite that fades in place, pieces thrown out of a
 * shattered area, and a flash of rays moving out from a point. It also spawns the rising sprite. A
 * spawner pushes its ints in a fixed order, sets the position and calls slot_spawn; the create
 * callback then reads those ints by index, so the pushes and the index enums must change together.
 * Create installs the other callbacks, update moves or fades the effect and returns false when it
 * is finished, and draw emits it in its own blend mode.
 */
#include "effects/spawners.h"

#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/sparks.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

// Flipped by each fading sprite whose kind is outside 0..2; kind 0 may play its step sound only
// while this is 0. Shared by all fading sprites until fx_reset clears it.
uint8_t fading_sprite_toggle = 0;

namespace {

// ---- fading sprite ----

enum : int {
    // Indices follow the push order in fx_spawn_fading_sprite. A nonzero quiet int suppresses the
    // step sound; that spawner pushes 0.
    FS_INT_KIND = 0,
    FS_INT_DEPTH = 1,
    FS_INT_QUIET = 2,
};

struct FadingKind {
    uint16_t cell;
    uint16_t orient;
};
// Kinds 0, 1, 2; the others as the last.
constexpr FadingKind fading_kinds[4] = {{0, 0}, {1, 0}, {1, SPRITE_MIRROR}, {0, SPRITE_MIRROR}};
// From full alpha the fade runs 255, 204, 153, 102, 51, 0.
constexpr uint8_t FS_FADE_STEP = 51;
constexpr int FS_SE_PRIORITY = 15;
constexpr float FS_SE_VOLUME = 90.0f / 127.0f;
constexpr float FS_SE_PITCH = 225.0f;

// ---- shatter sprite ----

enum : int {
    // Indices follow the push order in fx_spawn_shatter_sprites, whose first int, a 0, is not read
    // here. The velocity and acceleration ints are numerators, which create divides by random
    // amounts into the floats.
    SS_INT_FRAME = 1,
    SS_INT_DEPTH = 2,
    SS_INT_LAYER = 3,
    SS_INT_VX = 4,
    SS_INT_VY = 5,
    SS_INT_AX = 6,
    SS_INT_AY = 7,
    SS_WORK_BLEND = 1,
    SS_WORK_SET = 2,
    SS_WORK_ROTATION = 3,
    SS_FLOAT_OFFSET_X = 0,
    SS_FLOAT_OFFSET_Y = 1,
    SS_FLOAT_VX = 3,
    SS_FLOAT_VY = 4,
    SS_FLOAT_AX = 5,
    SS_FLOAT_AY = 6,
    SS_FLOAT_TRAVEL = 7,
};
constexpr int32_t SS_TURN = 6;
constexpr float SS_TRAVEL_PER_TURN = 3.0f;

// ---- ray flash ----

enum : int {
    RF_INT_TEXTURE = 0,
    RF_INT_SET = 1,
    RF_INT_CELL = 2,
    RF_INT_MIRROR = 3,
    RF_FULL = 0,
    RF_FADING = 1,
};

// Angles are in degrees. The mirrored angle is a table entry of its own, not computed from the
// first: 120 pairs with 210, but 160 with 70.
struct Ray {
    int32_t angle, mirrored_angle;
    uint16_t cell;  // from the first cell
    float reach;    // pixels per frame of age
};
constexpr Ray rays[FX_RAY_COUNT] = {
    {120, 210, 0, 1.72f}, {220, 310, 0, 1.72f}, {50, 140, 1, 1.2f}, {160, 70, 0, 1.44f}, {315, 225, 3, 1.36f},
};
constexpr float RF_DEG_TO_RAD = 0.017453292f;
// From 255, fourteen steps bring alpha down to 17, and the fifteenth fading update ends the flash,
// so it is not drawn at alpha 0.
constexpr uint8_t RF_FADE_STEP = 17;

}  // namespace

// Steps by 2 per class on both sides of the base, with a wide gap above class 0: class -1 gives
// base - 3, 0 gives base - 1, 1 gives base + 11 and 2 gives base + 13.
int32_t fx_class_depth(int32_t cls)
{
    if (cls == 0)
        return object_depth_base - 1;
    return cls < 0 ? object_depth_base + 2 * cls - 1 : object_depth_base + 2 * cls + 9;
}

void fx_reset()
{
    fading_sprite_toggle = 0;
}

// ================================================================ fading sprite

Task* fx_spawn_fading_sprite(uint16_t kind, int32_t depth, uint8_t view, float x, float y)
{
    // The caller's x and y are relative to the view, so its scroll is added to get the world
    // position that the task keeps.
    float sx, sy;
    room_get_scroll(view, &sx, &sy);
    task_push_int(kind);
    task_push_int(depth + 1);
    task_push_int(0);
    world_spawn_at(x + sx, y + sy);
    Task* t = slot_spawn(FX_FADING_LIST, fx_fading_sprite_create);
    fx_give_view(t, view);
    return t;
}

void fx_fading_sprite_create(Task* t)
{
    t->update_fn = fx_fading_sprite_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_fading_sprite_draw;
    t->destroy_fn = obj_destroy_release_slot;
    fx_view_scroll(t, t->draw_x, t->draw_y);
    const int32_t kind = t->ints[FS_INT_KIND];
    // Any kind outside 0..2 takes the last entry, which keeps the index inside the table.
    const FadingKind& k = fading_kinds[kind >= 0 && kind <= 2 ? kind : 3];
    t->anim_seq = k.cell;
    t->orient = k.orient;
    if (kind >= 3 || kind < 0)
        fading_sprite_toggle ^= 1;
    // The cell probed lies 15 pixels below the sprite's position, with the scroll taken off again.
    if (kind == 0 && t->ints[FS_INT_QUIET] == 0 && fading_sprite_toggle == 0 &&
        coll_cell_at(t->x - t->draw_x, t->y - t->draw_y + 15.0f) == FX_STEP_CELL)
        se_play_entry(se_entry_for_id(FX_SE_STEP), FX_SE_STEP, FS_SE_PRIORITY, FS_SE_VOLUME, FS_SE_PITCH, 0.5f);
    t->depth = t->ints[FS_INT_DEPTH];
    t->z = fx_depth_z(t->depth);
    t->state = 0;
    t->pause_mask = FX_PAUSE_HELD_OR_STOPPED;
    sprite_init_on_system_texture1(&t->sprite);
}

bool fx_fading_sprite_update(Task* t)
{
    // The first update only advances the state, so the sprite keeps its starting alpha for one
    // more frame.
    if (t->state == 0) {
        t->state = 1;
        return true;
    }
    const uint8_t alpha = fx_alpha(t);
    if (alpha == 0)
        return false;
    // Clamped because alpha is 8 bits: 30 - 51 would wrap to 235 and light the sprite up again.
    fx_set_alpha(t, uint8_t(alpha < FS_FADE_STEP ? 0 : alpha - FS_FADE_STEP));
    return true;
}

void fx_fading_sprite_draw(Task* t)
{
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    anim_draw_cell(FX_EFFECT_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -20.0f, -10.0f);
}

// ================================================================ rising sprite

Task* fx_spawn_rising_sprite(uint8_t variant, int16_t list, float x, float y)
{
    // Variants above 3 fall back to 0.
    task_push_int(variant > 3 ? 0 : variant);
    world_spawn_at(x, y);
    Task* t = slot_spawn(list, fx_rising_sprite_create);
    fx_give_view(t, view_index);
    return t;
}

// ================================================================ shatter sprite

void fx_spawn_shatter_sprites(int16_t depth, int16_t layer, float x, float y, float width, float height)
{
    // Called for each piece of the grid; t is the angle of its throw and d scales the speed.
    fx_shatter_grid(x, y, width, height, [&](float px, float py, float d, float t) {
        const int32_t frame = rng_below(5);
        const int32_t piece_layer = layer + rng_below(256);
        // The order must match the SS_INT indices. The last two values are the acceleration: none
        // sideways and 6 downwards, which create turns into about 0.05 to 0.075 pixels per frame
        // per frame.
        for (int32_t v : {0, frame, int32_t(depth), piece_layer, fx_whole(2.12f * d * std::cos(t)),
                          fx_whole(3.0f * d * std::sin(t)), 0, 6})
            task_push_int(v);
        world_spawn_at(px, py);
        slot_spawn(FX_SHATTER_SPRITE_LIST, fx_shatter_sprite_create);
    });
}

void fx_shatter_sprite_create(Task* t)
{
    t->update_fn = fx_shatter_sprite_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_shatter_sprite_draw;
    t->destroy_fn = obj_destroy_release_slot;
    const int32_t frame = t->ints[SS_INT_FRAME];
    t->anim_seq = uint16_t(frame);
    t->depth = t->ints[SS_INT_DEPTH];
    t->layer = t->ints[SS_INT_LAYER];
    t->z = fx_depth_z(t->depth);
    t->work[SS_WORK_BLEND] = FX_BLEND_ADDITIVE;
    t->work[SS_WORK_SET] = FX_SHATTER_SPRITE_SET;
    t->work[SS_WORK_ROTATION] = 0;
    // The pictures differ in width; each is drawn about its middle.
    t->floats[SS_FLOAT_OFFSET_X] = frame == 0 ? -17.0f : frame == 1 || frame == 2 ? -8.0f : -6.0f;
    t->floats[SS_FLOAT_OFFSET_Y] = -8.0f;
    // Each component draws its own divisor from 80 to 130, so equal numerators still scatter: 212
    // gives between 1.63 and 2.65 pixels per frame.
    t->floats[SS_FLOAT_VX] = float(t->ints[SS_INT_VX]) / float(80 + rng_below(51));
    t->floats[SS_FLOAT_VY] = float(t->ints[SS_INT_VY]) / float(80 + rng_below(51));
    t->floats[SS_FLOAT_AX] = float(t->ints[SS_INT_AX]) / float(80 + rng_below(51));
    t->floats[SS_FLOAT_AY] = float(t->ints[SS_INT_AY]) / float(80 + rng_below(51));
    t->floats[SS_FLOAT_TRAVEL] = 0.0f;
    t->orient = 0;
    t->state = 0;
    t->pause_mask = FX_PAUSE_HELD;
    t->life = 1;
    room_init_tile_sprite(&t->sprite, t->field_buf);
    fx_view_scroll(t, t->draw_x, t->draw_y);
}

// A piece has no timer or fade; it lives until its position leaves the 640 x 480 screen.
bool fx_shatter_sprite_update(Task* t)
{
    fx_view_scroll(t, t->draw_x, t->draw_y);
    float& vx = t->floats[SS_FLOAT_VX];
    float& vy = t->floats[SS_FLOAT_VY];
    t->x += vx;
    t->y += vy;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (sx < 0.0f || sx > 640.0f || sy < 0.0f || sy > 480.0f)
        return false;
    float& travel = t->floats[SS_FLOAT_TRAVEL];
    // Signed, so drift to the left cancels drift to the right. At 1.2 pixels per frame the sum
    // reaches 3.6 on the third update, the piece tips 6 degrees and the count restarts at 0,
    // dropping the extra 0.6.
    travel += vx;
    vx += t->floats[SS_FLOAT_AX];
    vy += t->floats[SS_FLOAT_AY];
    // It tips a step each time it has drifted 3 pixels sideways.
    int32_t& rotation = t->work[SS_WORK_ROTATION];
    if (travel < -SS_TRAVEL_PER_TURN) {
        rotation -= SS_TURN;
        // Keeps the angle from going negative, since draw casts it to uint16_t: 0 - 6 becomes 354.
        if (rotation < 0)
            rotation += 360;
        travel = 0.0f;
    } else if (travel > SS_TRAVEL_PER_TURN) {
        rotation += SS_TURN;
        if (rotation > 360)
            rotation -= 360;
        travel = 0.0f;
    }
    return true;
}

void fx_shatter_sprite_draw(Task* t)
{
    gx_set_blend_preset(t->work[SS_WORK_BLEND]);
    anim_draw_cell(uint16_t(t->work[SS_WORK_SET]), t->anim_seq, t, uint16_t(t->work[SS_WORK_ROTATION]), 1.0f, 1.0f,
                   0.0f, 0.0f, t->floats[SS_FLOAT_OFFSET_X], t->floats[SS_FLOAT_OFFSET_Y]);
}

// ================================================================ ray flash

Task* fx_spawn_ray_flash(int32_t texture_mode, float x, float y, int32_t set_id, int32_t cell, int16_t mirror)
{
    task_push_int(texture_mode);
    task_push_int(set_id);
    task_push_int(cell);
    task_push_int(mirror);
    world_spawn_at(x, y);
    return slot_spawn(FX_RAY_FLASH_LIST, fx_ray_flash_create);
}

void fx_ray_flash_create(Task* t)
{
    t->update_fn = fx_ray_flash_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_ray_flash_draw;
    t->destroy_fn = obj_destroy_release_slot;
    // Mode 0 takes its cells from system texture 2, any other mode from the room's tile texture.
    if (t->ints[RF_INT_TEXTURE] == 0)
        sprite_init_on_system_texture2(&t->sprite);
    else
        room_init_tile_sprite(&t->sprite, t->field_buf);
    const bool mirrored = t->ints[RF_INT_MIRROR] != 0;
    // Each angle is kept twice: degrees in work for the rotation, radians in floats for the
    // direction of travel.
    for (int i = 0; i < FX_RAY_COUNT; i++) {
        t->work[i] = mirrored ? rays[i].mirrored_angle : rays[i].angle;
        t->floats[i] = float(t->work[i]) * RF_DEG_TO_RAD;
    }
    t->work[FX_RAY_WORK_AGE] = 0;
    t->orient = mirrored ? SPRITE_MIRROR : 0;
    t->depth = foreground_depth;
    t->z = fx_depth_z(t->depth);
    t->view = view_index;
    t->state = RF_FULL;
    t->pause_mask = FX_PAUSE_HELD_OR_STOPPED;
    t->life = 1;
}

bool fx_ray_flash_update(Task* t)
{
    // Age goes on counting during the fade, so the rays keep moving out. Fading is chosen at age 3
    // and alpha first drops at age 4; from 255 the last frame drawn is age 17, with a ray of reach
    // 1.72 about 29 pixels out.
    const int32_t age = ++t->work[FX_RAY_WORK_AGE];
    if (t->state == RF_FULL) {
        if (age > 2)
            t->state = RF_FADING;
        return true;
    }
    const uint8_t alpha = fx_alpha(t);
    if (alpha <= RF_FADE_STEP)
        return false;
    fx_set_alpha(t, uint8_t(alpha - RF_FADE_STEP));
    return true;
}

void fx_ray_flash_draw(Task* t)
{
    const uint16_t set = uint16_t(t->ints[RF_INT_SET]);
    if (!anim_set_by_id(set))
        return;
    // A ray whose cell the set lacks is left out; the batch holds the others.
    const AnimCell* cells[FX_RAY_COUNT];
    // Counted in a pass of its own because gx_begin needs the vertex total before the first quad;
    // the drawing loop must skip exactly the same rays.
    uint32_t shown = 0;
    for (int i = 0; i < FX_RAY_COUNT; i++) {
        cells[i] = fx_cell(set, uint16_t(t->ints[RF_INT_CELL] + rays[i].cell));
        shown += cells[i] ? 1 : 0;
    }
    if (shown == 0)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_NORMAL);
    gx_begin(GX_QUADS, shown * 4u);
    const float age = float(t->work[FX_RAY_WORK_AGE]);
    for (int i = 0; i < FX_RAY_COUNT; i++) {
        const AnimCell* cell = cells[i];
        if (!cell)
            continue;
        sprite_set_uv_rect(&t->sprite, cell->x, cell->y, cell->width, cell->height);
        const float cx = t->x - sx + std::cos(t->floats[i]) * rays[i].reach * age;
        const float cy = t->y - sy + std::sin(t->floats[i]) * rays[i].reach * age;
        // Turns the ray about its own centre, not the flash's, so it has to be set again before
        // each quad.
        math_set_rotation_about(float(t->work[i]), cx, cy);
        sprite_emit_quad_transformed(&t->sprite, cx - cell->width * 0.5f, cy - cell->height * 0.5f, t->z,
                                     fx_alpha(t), t->orient);
    }
    gx_end();
}
