/*
 * Throws a bolt as a chain of short-lived tasks. A gate appears, aims at the target and spawns the
 * first segment; a segment then spawns the next from its own end until an end lies outside the
 * view. Gates and segments share one create function, which chooses by the first int, and the
 * class, damage and target are handed down through pushed arguments. A segment can hurt for a
 * brief moment only and then fades.
 */
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "gimmicks/bolt_trap.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "guardians/guardians.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"

using namespace guardian6;

namespace {

// These positions must match the push order in push_segment. A gate is given just the first three;
// it fills INT_SHAPE_KIND itself when it fires.
enum : int {
    INT_KIND = 0,
    INT_CLASS = 1,
    INT_DAMAGE = 2,
    INT_SHAPE_KIND = 3,
    INT_PREVIOUS = 4,
    INT_HEADING = 5,
    SE_GATE = 49,
    FADE_OUT = 5,
    SEGMENT_ATTRIBUTE = 8,
};

// The picture of each bolt cell, as the trap's; "other" shapes share the last.
struct BoltCell {
    float u, v, width, height, offset_x;
};
constexpr BoltCell bolt_cells[7] = {
    {480, 120, 40, 60, -20}, {520, 120, 60, 60, -40}, {580, 120, 60, 60, -20}, {480, 180, 80, 60, -60},
    {560, 180, 80, 60, -20}, {520, 180, 40, 40, -20}, {560, 180, 40, 40, -20},
};

// A higher class brings the gate in faster: 3 per update takes 85 updates and 17 takes 15, while a
// class out of range takes 5. The steps all divide 255 evenly, so alpha lands exactly on the value
// the gate waits for.
int32_t gate_fade_step(int32_t speed_class)
{
    static const int32_t steps[4] = {3, 5, 15, 17};
    return speed_class >= 0 && speed_class < 4 ? steps[speed_class] : 51;
}

void push_segment(const Task* t, int32_t previous, int32_t heading)
{
    for (int32_t v : {int32_t(GUARDIAN6_BOLT_SEGMENT), t->ints[INT_CLASS], t->ints[INT_DAMAGE],
                      t->ints[INT_SHAPE_KIND], previous, heading})
        task_push_int(v);
    task_push_float(t->floats[GUARDIAN6_BOLT_FLOAT_TARGET_X]);
    task_push_float(t->floats[GUARDIAN6_BOLT_FLOAT_TARGET_Y]);
}

void segment_create(Task* t)
{
    // Works out the segment from its kind, the previous direction and the heading. The last
    // argument says where its floats go, and guardian6_bolt_update reads the end point there to
    // place the next segment.
    gim_bolt_segment_lay(t, t->ints[INT_SHAPE_KIND], t->ints[INT_PREVIOUS], t->ints[INT_HEADING],
                         GUARDIAN6_BOLT_FLOAT_END_X);

    t->sprite.valid = 0;
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_EFFECT);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->update_fn = guardian6_bolt_update;
    t->post_update_fn = guardian6_bolt_post_update;
    t->draw_fn = guardian6_sprite_draw;
    t->after_hit_fn = nullptr;
}

void gate_create(Task* t)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->work[GUARDIAN6_BOLT_WORK_FADE_STEP] = gate_fade_step(t->ints[INT_CLASS]);
    t->anim_seq = 0;
    // This kind starts opaque and ready to fire, so it skips both the fade and the gate's sound.
    // The circle uses it for its volleys and plays one sound for all eight bolts.
    if (t->ints[INT_KIND] == GUARDIAN6_BOLT_GATE_AT_ONCE) {
        set_alpha(t, 255);
        t->state = 1;
    }
    t->update_fn = guardian6_bolt_gate_update;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->draw_fn = guardian6_bolt_gate_draw;
}

}  // namespace

void guardian6_bolt_create(Task* t)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    // Must come before gate_create, which may move the state on to 1.
    t->state = 0;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    if (t->ints[INT_KIND] == GUARDIAN6_BOLT_SEGMENT)
        segment_create(t);
    else
        gate_create(t);
}

// Fades in, fires once, then fades out at 5 per update, which takes 51 updates from full alpha.
// The return value turns false when alpha reaches 0.
bool guardian6_bolt_gate_update(Task* t)
{
    switch (t->state) {
    case 0:
        if (fade_alpha(t, t->work[GUARDIAN6_BOLT_WORK_FADE_STEP]) == 255) {
            play(SE_GATE, 0.0f);
            t->state = 1;
        }
        return true;
    case 1: {
        const int32_t h = gim_bolt_angle(t->x, t->y, t->floats[GUARDIAN6_BOLT_FLOAT_TARGET_X],
                                          t->floats[GUARDIAN6_BOLT_FLOAT_TARGET_Y]);
        // The sector of the heading names the bolt's kind and first direction.
        const BoltStart start = gim_bolt_start(h);
        // Note the crossing of names: the start's direction becomes the segments' kind, and its
        // heading goes in as the previous direction. The kind has to be stored first, because
        // push_segment reads it from this int.
        t->ints[INT_SHAPE_KIND] = start.direction;
        push_segment(t, start.heading, h);
        spawn_child(t, t->list, t->x, t->y, guardian6_bolt_create);
        t->state = 2;
        return true;
    }
    default:
        return fade_alpha(t, -FADE_OUT) != 0;
    }
}

void guardian6_bolt_gate_draw(Task* t)
{
    float w, h;
    cell_size(GUARDIAN6_CELL_GATE, w, h);
    const Base b = screen_base(t);
    gx_set_blend_preset(BLEND_ADD);
    draw_cell_quad(t, GUARDIAN6_CELL_GATE, t->x - b.x, t->y - b.y, w, h, alpha_of(t));
}

// The first update extends the chain and the later ones fade this segment out. Clearing the
// post-update hook ends the damage as soon as the fade starts.
bool guardian6_bolt_update(Task* t)
{
    const Base b = screen_base(t);
    if (t->state != 0) {
        t->post_update_fn = nullptr;
        return fade_alpha(t, -FADE_OUT) != 0;
    }
    t->state = 1;
    const float ex = t->floats[GUARDIAN6_BOLT_FLOAT_END_X], ey = t->floats[GUARDIAN6_BOLT_FLOAT_END_Y];
    const float vx = ex - b.x, vy = ey - b.y;
    // This is what ends the chain: a segment whose end lies outside the view spawns no successor.
    // With the view's origin at x 1000, an end at 990 gives -10 and stops it.
    if (vx < 0.0f || vx > float(VIEW_W) || vy < 0.0f || vy > float(VIEW_H))
        return true;
    const int32_t kind = t->ints[INT_SHAPE_KIND];
    // The heading is worked out afresh from this segment's end, so the chain bends towards the
    // target, while the clamp holds it to what the bolt's kind allows.
    const int32_t h = gim_bolt_clamp(kind, gim_bolt_angle(ex, ey, t->floats[GUARDIAN6_BOLT_FLOAT_TARGET_X],
                                                           t->floats[GUARDIAN6_BOLT_FLOAT_TARGET_Y]));
    push_segment(t, t->work[GUARDIAN6_BOLT_WORK_DIRECTION], h);
    spawn_child(t, t->list, ex, ey, guardian6_bolt_create);
    return true;
}

void guardian6_bolt_post_update(Task* t)
{
    const Base b = screen_base(t);
    // Four floats in a row: x and y in the world, then width and height. The view's origin is
    // taken off the position alone.
    const float* r = &t->floats[GUARDIAN6_BOLT_FLOAT_BOX];
    hitbox_register(HITBOX_CONTACT_DAMAGE, t->ints[INT_DAMAGE], r[0] - b.x, r[1] - b.y, r[2], r[3], t, 0,
                    SEGMENT_ATTRIBUTE, 0);
}

void guardian6_sprite_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    // The view position replaces the scroll copy: users refresh it before they
    // read it again.
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    const int32_t shape = t->work[1];
    // Shapes outside 0 to 5 all use the last entry, which also keeps the index inside the table.
    const BoltCell& c = bolt_cells[shape >= 0 && shape <= 5 ? shape : 6];
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_rect(&t->sprite, c.u, c.v, c.width, c.height);
    // The turn is about the segment's own point, not the quad's corner. Shape 0 is 40 wide with an
    // offset of -20, so that point lies midway across it.
    math_set_rotation_about(float(t->work[0]), sx, sy);
    sprite_emit_quad_transformed(&t->sprite, sx + c.offset_x, sy, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
