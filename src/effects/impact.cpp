/*
 * Builds a splash from one column task and, for some strikes, several droplet tasks, which share a
 * list but run independently. The spawner turns the screen position into a world position, pushes
 * the arguments and spawns; the create functions read them back from their task slots and fill the
 * other slots from constant tables. Creation and every update store the view's scroll in draw_x
 * and draw_y, which later code subtracts from the world position to get back to the screen. An
 * update returns false once its column or droplet is spent.
 */
#include "effects/impact.h"

#include <cmath>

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
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"

namespace {

// The int and strength indices follow the order in which the spawner pushes its arguments, so a
// change to one side must be made on the other. The remaining float slots are filled at creation.
enum : int {
    IC_INT_KIND = 0,
    IC_INT_DEPTH = 1,
    IC_INT_SIZE = 2,
    IC_FLOAT_STRENGTH = 0,
    IC_FLOAT_WIDTH = 2,
    IC_FLOAT_GROWTH = 4,
    IC_FLOAT_FULL = 5,
    IC_FLOAT_SHRINK = 6,
    IC_FLOAT_TEXEL_X = 7,
    IC_GROWING = 0,
    IC_SINKING = 1,
    // droplet
    DR_INT_VARIANT = 0,
    DR_INT_DEPTH = 1,
    DR_INT_KIND = 2,
    DR_FLOAT_VX = 0,
    DR_FLOAT_VY = 1,
    DR_FLOAT_GRAVITY = 2,
    DR_FLOAT_OFFSET_Y = 3,
    DR_RISING = 0,
    DR_FALLING = 1,
};

// The column's picture on "01effect.png" and its growth, by kind (0; others).
struct ColumnKind {
    float texel_x;
    // Kind 0 at strength 2 grows 18 a frame towards a full height of 36. The growth is also the
    // starting height and the height at which sinking ends.
    float full, growth;  // times the strength
    // Not multiplied by the strength, so a stronger column takes longer to sink.
    float shrink;
};
constexpr ColumnKind column_kinds[2] = {{360.0f, 18.0f, 9.0f, 3.0f}, {440.0f, 10.0f, 3.0f, 0.35f}};
constexpr float COLUMN_TEXEL_W = 40.0f;
constexpr float COLUMN_TEXEL_H = 60.0f;
constexpr uint8_t COLUMN_FADE_STEP = 8;

// Droplets by variant (large, small) and kind (0; others).
struct DropletKind {
    uint16_t cell;
    float gravity;
    float speed_y;  // factor on the thrown vertical speed
    float offset_y;
};
constexpr DropletKind droplet_kinds[2][2] = {
    {{55, 0.087f, 1.0f, -20.0f}, {58, 0.032f, 0.64f, -20.0f}},
    {{54, 0.102f, 1.0f, -10.0f}, {57, 0.06f, 0.64f, -10.0f}},
};
constexpr uint8_t DROPLET_FADE_STEP = 15;

// The four drawn droplets, thrown to both sides of the spread: left ones first.
struct DropletThrow {
    int32_t variant;
    bool left;
    float base;     // least sideways speed
    // With a vertical draw of 0 to 20, a lift of 40 gives 40 to 60 percent of the throw speed and
    // a lift of 60 gives 60 to 80 percent.
    int32_t lift;   // added to the vertical draw
};
constexpr DropletThrow droplet_throws[4] = {{0, true, 0.4f, 40}, {1, true, 0.8f, 60}, {0, false, 0.4f, 40},
                                            {1, false, 0.8f, 60}};

// The caller must set the spawn position with world_spawn_at first. The depth pushed is the
// foreground's, not the strike's, so droplets do not follow the column's depth.
void spawn_droplet(int32_t variant, uint8_t kind, uint8_t view, float vx, float vy)
{
    task_push_int(variant);
    task_push_int(foreground_depth);
    task_push_int(kind);
    task_push_float(vx);
    task_push_float(vy);
    fx_give_view(slot_spawn(FX_IMPACT_LIST, fx_impact_sprite_create), view);
}

}  // namespace

// ================================================================ spawner

void fx_spawn_debris_burst(int size, int depth, uint8_t view, uint8_t kind, float x, float y, float spread, float v)
{
    // Written as two negated comparisons so that a NaN speed returns here as well as zero.
    if (!(v > 0.0f) && !(v < 0.0f))
        return;
    float sx, sy;
    room_get_scroll(view, &sx, &sy);
    const float bx = x + sx, by = y + sy;
    task_push_int(kind);
    task_push_int(depth + 1);
    task_push_int(size);
    // The column takes only the size of the speed; the sign matters further down, where it decides
    // about droplets.
    task_push_float(v > 0.0f ? v : -v);
    world_spawn_at(bx, by + 5.0f);
    fx_give_view(slot_spawn(FX_IMPACT_LIST, fx_impact_quad_create), view);
    // Only a strike up out of a wide surface throws droplets.
    if (v > 0.0f || size <= 20)
        return;
    // The speed is negative here, so the vertical speeds derived from it point up the screen. A
    // speed of -8 gives -6, and a lift of 40 then throws at -2.4 to -3.6.
    const float f = v * 0.75f;
    for (const DropletThrow& d : droplet_throws) {
        const int32_t a = rng_below(101), b = rng_below(21), c = rng_below(21);
        // The draw picks 30 to 50 percent of the spread. With spread 2 and b at 10 this is 0.8.
        const float side = float(b + 30) * spread * 0.01f;
        // Ranges from the base to twice the base. With base 0.4 and a at 50 it is 0.6, so a side
        // of 0.8 gives 0.2 for a left droplet and 1.4 for a right one; a strong spread can carry
        // even a left one to the right.
        const float least = d.base * float(a) * 0.01f + d.base;
        world_spawn_at(bx, by + 5.0f);
        spawn_droplet(d.variant, kind, view, d.left ? side - least : least + side, float(c + d.lift) * f * 0.01f);
    }
    // The fifth droplet follows the spread with no random part; without any spread it is left out.
    if (spread != 0.0f) {
        world_spawn_at(bx, by + 5.0f);
        spawn_droplet(0, kind, view, spread * 0.32f, f * 0.22f);
    }
}

// ================================================================ impact column

void fx_impact_quad_create(Task* t)
{
    t->update_fn = fx_impact_quad_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_impact_quad_draw;
    t->destroy_fn = obj_destroy_release_slot;
    const ColumnKind& k = column_kinds[t->ints[IC_INT_KIND] == 0 ? 0 : 1];
    const float v = t->floats[IC_FLOAT_STRENGTH];
    t->floats[IC_FLOAT_WIDTH] = float(int16_t(t->ints[IC_INT_SIZE]));
    t->floats[FX_IMPACT_FLOAT_HEIGHT] = k.growth * v;
    t->floats[IC_FLOAT_GROWTH] = k.growth * v;
    t->floats[IC_FLOAT_FULL] = k.full * v;
    t->floats[IC_FLOAT_SHRINK] = k.shrink;
    t->floats[IC_FLOAT_TEXEL_X] = k.texel_x;
    t->depth = t->ints[IC_INT_DEPTH];
    t->z = fx_depth_z(t->depth);
    t->orient = 0;
    sprite_init_on_system_texture1(&t->sprite);
    t->state = IC_GROWING;
    t->pause_mask = FX_PAUSE_HELD;
    fx_view_scroll(t, t->draw_x, t->draw_y);
}

bool fx_impact_quad_update(Task* t)
{
    fx_view_scroll(t, t->draw_x, t->draw_y);
    float& height = t->floats[FX_IMPACT_FLOAT_HEIGHT];
    const float growth = t->floats[IC_FLOAT_GROWTH];
    if (t->state == IC_GROWING) {
        // The test comes before the step, so the height can pass the full mark: the second kind at
        // strength 1 goes 3, 6, 9, 12 against a full height of 10. The frame that finds the height
        // reached only changes state.
        if (height < t->floats[IC_FLOAT_FULL])
            height += growth;
        else
            t->state = IC_SINKING;
        return true;
    }
    // Kind 0 at strength 2 sinks from 36 by 3 a frame and ends after six steps, at 18. A tall,
    // slow column may run out of alpha first.
    if (height <= growth)
        return false;
    height -= t->floats[IC_FLOAT_SHRINK];
    const uint8_t alpha = fx_alpha(t);
    // Tested before subtracting, because the 8-bit alpha would otherwise wrap round to a bright
    // value.
    if (alpha <= COLUMN_FADE_STEP)
        return false;
    fx_set_alpha(t, uint8_t(alpha - COLUMN_FADE_STEP));
    return true;
}

void fx_impact_quad_draw(Task* t)
{
    const float width = t->floats[IC_FLOAT_WIDTH], height = t->floats[FX_IMPACT_FLOAT_HEIGHT];
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_keep_size(&t->sprite, t->floats[IC_FLOAT_TEXEL_X], 0.0f, COLUMN_TEXEL_W, COLUMN_TEXEL_H);
    // The size is set after the texture rectangle, so the same 40 by 60 texels are stretched to
    // the column's current size.
    t->sprite.width = width;
    t->sprite.height = height;
    // Most of the column stands above the struck point.
    sprite_emit_quad(&t->sprite, t->x - t->draw_x - width * 0.5f, t->y - t->draw_y - height * 0.85f, t->z,
                     fx_alpha(t), t->orient);
    gx_end();
}

// ================================================================ droplet

void fx_impact_sprite_create(Task* t)
{
    t->update_fn = fx_impact_sprite_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_impact_sprite_draw;
    t->destroy_fn = obj_destroy_release_slot;
    const DropletKind& k = droplet_kinds[t->ints[DR_INT_VARIANT] == 0 ? 0 : 1][t->ints[DR_INT_KIND] == 0 ? 0 : 1];
    t->anim_seq = k.cell;
    t->floats[DR_FLOAT_GRAVITY] = k.gravity;
    // Scales the pushed speed in place, so this must run just once for each droplet.
    t->floats[DR_FLOAT_VY] *= k.speed_y;
    t->floats[DR_FLOAT_OFFSET_Y] = k.offset_y;
    t->depth = t->ints[DR_INT_DEPTH] + 1;
    t->z = fx_depth_z(t->depth);
    // Thrown to the right it is drawn mirrored.
    t->orient = t->floats[DR_FLOAT_VX] > 0.0f ? SPRITE_MIRROR : 0;
    t->work[FX_DROPLET_WORK_ROTATION] = 0;
    t->state = DR_RISING;
    t->pause_mask = FX_PAUSE_HELD;
    sprite_init_on_system_texture1(&t->sprite);
    fx_view_scroll(t, t->draw_x, t->draw_y);
}

bool fx_impact_sprite_update(Task* t)
{
    fx_view_scroll(t, t->draw_x, t->draw_y);
    const float vx = t->floats[DR_FLOAT_VX];
    float& vy = t->floats[DR_FLOAT_VY];
    t->x += vx;
    t->y += vy;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // There is no upper limit, since a droplet thrown off the top falls back. The lower limit
    // moves with the drawing offset: -20 makes it 460.
    if (sx < -20.0f || sx > 620.0f || sy > 480.0f + t->floats[DR_FLOAT_OFFSET_Y])
        return false;
    // Gravity stops once the fall reaches 2, so the speed passes that by less than one gravity
    // step.
    if (vy < 2.0f)
        vy += t->floats[DR_FLOAT_GRAVITY];
    // Turned along its flight, within the picture's limits of each side.
    float a = std::atan2(vy, vx) / FX_DEG_TO_RAD;
    // Brings the angle into 0 to 360, where 90 is down and 270 is up, because y grows downwards.
    if (a < 0.0f)
        a += 360.0f;
    float rotation;
    // The unmirrored picture is turned by half a circle from its flight: 200, up and to the left,
    // becomes 20. Steep falls between 90 and 165 are held at 345; the mirrored case holds 15 to 90
    // at 15.
    if (t->orient != SPRITE_MIRROR)
        rotation = a > 90.0f && a < 165.0f ? 345.0f : a <= 180.0f ? a + 180.0f : a - 180.0f;
    else
        rotation = a > 15.0f && a < 90.0f ? 15.0f : a;
    t->work[FX_DROPLET_WORK_ROTATION] = fx_whole(rotation);
    if (t->state == DR_RISING) {
        // Fading waits for the top of the arc, so a droplet keeps its alpha while it climbs.
        if (vy > 0.0f)
            t->state = DR_FALLING;
        return true;
    }
    const uint8_t alpha = fx_alpha(t);
    if (alpha == 0)
        return false;
    // Clamped at zero instead of wrapping; the droplet is then removed by the next update.
    fx_set_alpha(t, uint8_t(alpha < DROPLET_FADE_STEP ? 0 : alpha - DROPLET_FADE_STEP));
    return true;
}

void fx_impact_sprite_draw(Task* t)
{
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    anim_draw_cell(FX_EFFECT_SET, t->anim_seq, t, uint16_t(t->work[FX_DROPLET_WORK_ROTATION]), 1.0f, 1.0f, 0.0f,
                   0.0f, -20.0f, t->floats[DR_FLOAT_OFFSET_Y]);
}
