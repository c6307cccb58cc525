// Guardian 1's body boxes (armour nearly everywhere, a weak point under the
// plate, solid ground once the player has stepped clear) and its drawing (the
// flashing plate, the falling plate, the core glow, the silhouette).
#include "core/maths.h"
#include "core/task.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

enum : int {
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_MODULATE = 2,
    STAGE_SUBTRACT = 4,
    // The ranges passed to the draw calls run from the first position up to, but not including,
    // the last. So 0 to 3 followed by 4 to 5 draws positions 0, 1, 2 and 4 and leaves out the
    // plate at 3. Moving the plate in the draw order means changing this value.
    PLATE_POSITION = 3,  // in draw order
    FIGURE_PARTS = 5,
};

constexpr float SOLID_CARRY = 2.0f;

struct Rect {
    float x, y, w, h;
    // The overlap test compares this rectangle directly with the player's recorded one, so both
    // must be in the same space. The callers build theirs with the room scroll already taken off.
    bool player_clear() const
    {
        const float* r = player_state.body_rect;
        return !math_rects_overlap(x, y, w, h, r[0], r[1], r[2], r[3]);
    }
};

// A body part on the screen: its centre P, its cell's size and the corner X, Y.
struct Part {
    // Null when the model or the part is missing; drawable() must be checked before the pose or
    // cell is used through it.
    const AnimPartState* p;
    float px, py, w, h, x, y;
};

// A missing part gives a zero-sized rectangle at the origin passed in, and a part without a cell
// keeps its true centre but has no size, so callers can do arithmetic on the result without
// checking. With ox 100, a part at 20 and a cell 60 wide, the centre is 120 and the left edge 90.
Part part_at(Task* b, int id, float ox, float oy)
{
    const AnimInstance* m = static_cast<AnimInstance*>(b->ptrs[GUARDIAN1_PTR_MODEL]);
    const AnimPartState* p = m ? m->parts_by_id[id] : nullptr;
    Part r{p, ox, oy, 0.0f, 0.0f, ox, oy};
    if (!p)
        return r;
    r.px = ox + p->x;
    r.py = oy + p->y;
    if (p->pose && p->pose->cell) {
        r.w = p->pose->cell->width;
        r.h = p->pose->cell->height;
    }
    r.x = r.px - r.w / 2.0f;
    // The top part's upper edge sits a fixed distance above its centre instead of half the cell's
    // height, so a change of cell height moves its lower edge and not its upper one.
    r.y = id == GUARDIAN1_PART_TOP ? r.py - GUARDIAN1_TOP_ABOVE : r.py - r.h / 2.0f;
    return r;
}

void box(int32_t category, int32_t value, Rect r, Task* owner)
{
    hitbox_register(category, value, r.x, r.y, r.w, r.h, owner, 0, 0, 0);
}

// Registers one rectangle twice, so the same area both hurts on contact, with the strength in
// ints[2], and can be struck by weapons.
void pair(Task* b, Rect r)
{
    box(HITBOX_CREATURE_ATTACK, b->ints[2], r, b);
    box(HITBOX_WEAPON_TARGET, 1, r, b);
}

void solid(Task* b, Rect r)
{
    coll_solidbox_add(r.x, r.y, r.w, r.h, 0.0f, 0.0f, 0.0f, b, SOLID_CARRY, 0.0f, 0);
}

AnimInstance* model(Task* b)
{
    return static_cast<AnimInstance*>(b->ptrs[GUARDIAN1_PTR_MODEL]);
}

void draw_range(Task* b, int32_t first, int32_t last)
{
    anim_draw_part_range_plain(b, model(b), 0.0f, 0.0f, first, last);
}

// One quad of the part's cell with its top-left at (x, y), turned by the part's
// angle about (ax, ay), into the batch the caller has begun.
void cell_quad(Task* b, const AnimPartState* p, float x, float y, float ax, float ay)
{
    const AnimCell* c = p->pose->cell;
    sprite_set_uv_rect(&b->sprite, c->x, c->y, c->width, c->height);
    math_set_rotation_about(p->angle, ax, ay);
    anim_draw_quad_snapped_rotated(&b->sprite, x, y, b->z, b->sprite.corner_colours[0][3], 0);
}

bool drawable(const Part& q)
{
    return q.p && q.p->pose && q.p->pose->cell;
}

// The plate tinted with the flash level, and the shoulder over it.
void draw_flashing_plate(Task* b, float ox, float oy)
{
    draw_range(b, 0, PLATE_POSITION);
    const Part plate = part_at(b, GUARDIAN1_PART_PLATE, ox, oy);
    const Part shoulder = part_at(b, GUARDIAN1_PART_SHOULDER, ox, oy);
    // gx_begin is told the number of vertices in advance, so the count uses the same drawable()
    // tests as the two quads below. Both present gives 8 vertices, one gives 4, and with none the
    // batch is not opened.
    const uint32_t quads = uint32_t(drawable(plate)) + uint32_t(drawable(shoulder));
    if (quads == 0 || !b->sprite.valid)
        return;
    sprite_bind_texture(&b->sprite);
    gx_begin(GX_QUADS, 4 * quads);
    if (drawable(plate)) {
        // The shoulder shares this sprite and batch, so the plate's first colour channel is saved
        // for the four corners and put back before the shoulder is drawn. Without that the
        // shoulder, and later draws of the sprite, would keep the flash tint.
        uint8_t red[4];
        for (int i = 0; i < 4; i++) {
            red[i] = b->sprite.corner_colours[i][0];
            b->sprite.corner_colours[i][0] = uint8_t(b->work[GUARDIAN1_WORK_FLASH]);
        }
        cell_quad(b, plate.p, plate.x, plate.py - plate.h / 2.0f, plate.px, plate.py);
        for (int i = 0; i < 4; i++)
            b->sprite.corner_colours[i][0] = red[i];
    }
    if (drawable(shoulder))
        cell_quad(b, shoulder.p, shoulder.x, shoulder.y, shoulder.px, shoulder.py);
    gx_end();
}

// The plate falling off: centred on floats 5, 6, turned about its bottom centre.
void draw_falling_plate(Task* b, float ox, float oy)
{
    draw_range(b, 0, PLATE_POSITION);
    // Only the cell, its size and the angle are used from here; the place on the screen comes from
    // the two floats, which have no scroll taken off because they go straight into screen
    // coordinates.
    const Part plate = part_at(b, GUARDIAN1_PART_PLATE, ox, oy);
    // Once the LAST work value is set the plate is no longer drawn, while the remaining parts
    // still are.
    if (b->work[GUARDIAN1_WORK_LAST] == 0 && drawable(plate) && b->sprite.valid) {
        const float cx = b->floats[GUARDIAN1_FLOAT_PLATE_X], cy = b->floats[GUARDIAN1_FLOAT_PLATE_Y];
        sprite_bind_texture(&b->sprite);
        gx_begin(GX_QUADS, 4);
        // A 40 by 60 plate centred on (200, 100) has its corner at (180, 70) and turns about (200,
        // 130).
        cell_quad(b, plate.p, cx - plate.w / 2.0f, cy - plate.h / 2.0f, cx, cy + plate.h / 2.0f);
        gx_end();
    }
    draw_range(b, PLATE_POSITION + 1, FIGURE_PARTS);
}

}  // namespace

void guardian1_register_hitboxes(Task* b)
{
    // No boxes exist during these two states, so the guardian can neither hurt, be hit nor block
    // the player through this method.
    if (b->state == GUARDIAN1_INTRO || b->state == GUARDIAN1_EMERGE)
        return;
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    const float ox = b->x - sx, oy = b->y - sy;
    Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN1_PTR_PROXY]);
    const int32_t contact = b->ints[2];
    const Part top = part_at(b, GUARDIAN1_PART_TOP, ox, oy);
    const Part shoulder = part_at(b, GUARDIAN1_PART_SHOULDER, ox, oy);
    const Part core = part_at(b, GUARDIAN1_PART_CORE, ox, oy);
    const Part plate = part_at(b, GUARDIAN1_PART_PLATE, ox, oy);

    pair(b, {top.x, top.y, top.w - 10.0f, top.h});
    // The solid part starts 30 below the top edge, so the upper strip hurts without blocking. For
    // a top at (100, 50) and 80 wide, the attack box spans x 100 to 170, and the solid spans x 95
    // to 184 and y 80 to 120.
    solid(b, {top.x - 5.0f, top.y + 30.0f, top.w + 9.0f, 40.0f});
    box(HITBOX_CREATURE_ATTACK, contact, {shoulder.x + 10.0f, shoulder.y, shoulder.w - 19.0f, shoulder.h}, b);
    // Weapons meet an L shape: a strip 20 high along the top and one 30 wide down the left side.
    // The rest of the shoulder is covered by the attack box alone.
    const Rect shoulder_top{shoulder.x, shoulder.y, shoulder.w, 20.0f};
    const Rect shoulder_side{shoulder.x, shoulder.y + 20.0f, 30.0f, shoulder.h - 20.0f};
    box(HITBOX_WEAPON_TARGET, 1, shoulder_top, b);
    box(HITBOX_WEAPON_TARGET, 1, shoulder_side, b);
    // A latch: at 0 the shoulder waits until the player is outside both strips, then it turns
    // solid and this method does not undo it. Making it solid at once could trap a player standing
    // inside it.
    int32_t& top_solid = b->work[GUARDIAN1_WORK_TOP_SOLID];
    if (top_solid == 0 && shoulder_top.player_clear() && shoulder_side.player_clear())
        top_solid = 1;
    if (top_solid > 0)
        solid(b, {shoulder.x, shoulder.y + 12.0f, shoulder.w - 20.0f, shoulder.h - 12.0f});

    const Rect plate_rect{plate.x, plate.y, plate.w, plate.h};
    switch (b->work[GUARDIAN1_WORK_PHASE]) {
    case 0: {
        box(HITBOX_CREATURE_ATTACK, contact, {core.x, core.y, core.w, core.h}, b);
        // This box is registered to the proxy task, not to the guardian, and covers the left half
        // of the core. The attack box above covers the whole core and belongs to the guardian.
        box(HITBOX_CREATURE_BODY, 0, {core.x, core.y, core.w / 2.0f, 40.0f}, proxy);
        box(HITBOX_CREATURE_ATTACK, contact, plate_rect, b);
        // The same latch as the shoulder's, tested against the full plate rectangle.
        int32_t& plate_solid = b->work[GUARDIAN1_WORK_PLATE_SOLID];
        if (plate_solid == 0 && plate_rect.player_clear())
            plate_solid = 1;
        if (plate_solid > 0)
            solid(b, plate_rect);
        break;
    }
    // This phase has no body box for the proxy and no solid plate; weapon targets are strips 20
    // high on top of the core and the plate.
    case 1:
        box(HITBOX_CREATURE_ATTACK, contact, {core.x, core.y, core.w - 20.0f, core.h}, b);
        box(HITBOX_WEAPON_TARGET, 1, {core.x, core.y, core.w, 20.0f}, b);
        box(HITBOX_CREATURE_ATTACK, contact, plate_rect, b);
        box(HITBOX_WEAPON_TARGET, 1, {plate.x, plate.y, plate.w, 20.0f}, b);
        break;
    // The plate has no boxes from here on. Both core boxes start at the same left edge, but the
    // proxy's is 10 wider than the core and the attack box 20 narrower, so the proxy's reaches 30
    // further right.
    default:
        box(HITBOX_CREATURE_ATTACK, contact, {core.x, core.y, core.w - 20.0f, core.h}, b);
        box(HITBOX_CREATURE_BODY, 0, {core.x, core.y, core.w + 10.0f, 40.0f}, proxy);
        break;
    }
}

void guardian1_draw(Task* b)
{
    AnimInstance* m = model(b);
    if (!m)
        return;
    gx_set_blend_preset(BLEND_ALPHA);
    if (b->state == GUARDIAN1_INTRO || b->state == GUARDIAN1_EMERGE) {
        anim_draw_parts(b, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        return;
    }
    if (b->state == GUARDIAN1_SILHOUETTE) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        anim_draw_part_range(b, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, PLATE_POSITION);
        anim_draw_part_range(b, m, 0.0f, 0.0f, 0.0f, 0.0f, PLATE_POSITION + 1, FIGURE_PARTS);
        // The stage preset and texture factor are put back before returning, or whatever is drawn
        // next would inherit the silhouette's settings.
        gx_set_texture_stage_preset(STAGE_MODULATE);
        gx_set_texture_factor(0);
        return;
    }
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    const float ox = b->x - sx, oy = b->y - sy;
    switch (b->work[GUARDIAN1_WORK_PHASE]) {
    case 0:
        if (b->work[GUARDIAN1_WORK_FLASH] > 0)
            draw_flashing_plate(b, ox, oy);
        else
            draw_range(b, 0, FIGURE_PARTS);
        break;
    case 1:
        // The plate is drawn from its own floats only while the phase change runs; otherwise phase
        // 1 draws it in its normal place with the figure.
        if (b->state == GUARDIAN1_PHASE_CHANGE)
            draw_falling_plate(b, ox, oy);
        else
            draw_range(b, 0, FIGURE_PARTS);
        break;
    default:
        draw_range(b, 0, PLATE_POSITION);
        draw_range(b, PLATE_POSITION + 1, FIGURE_PARTS);
        // Drawn last because it switches to additive blending and does not switch back.
        guardian1_draw_core_glow(b, m->parts_by_id[GUARDIAN1_PART_GLOW], b->work[GUARDIAN1_WORK_GLOW_VARIANT],
                                 b->work[GUARDIAN1_WORK_GLOW_ALPHA], false);
        break;
    }
}

void guardian1_draw_core_glow(Task* t, const AnimPartState* part, int32_t variant, int32_t alpha, bool long_form)
{
    if (!part || !t->sprite.valid)
        return;
    struct Glow {
        float u, v, w, h, left, top;
    };
    // The last two numbers of an entry are half its width and height, so the quad is centred on
    // the glow point: 52 by 54 gives 26 and 27. A new entry must keep this or the glow will sit
    // off centre and turn unevenly.
    static const Glow glows[2][2] = {{{634, 94, 52, 54, 26, 27}, {686, 94, 46, 50, 23, 25}},
                                     {{982, 0, 18, 72, 9, 36}, {982, 72, 18, 66, 9, 33}}};
    const Glow& g = glows[long_form ? 1 : 0][variant != 0 ? 1 : 0];
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float gx = t->x - sx + part->x + t->floats[GUARDIAN1_FLOAT_GLOW_X];
    const float gy = t->y - sy + part->y + t->floats[GUARDIAN1_FLOAT_GLOW_Y];
    gx_set_blend_preset(BLEND_ADD);
    const uint16_t orient = part->pose && (part->pose->flags & ANIM_POSE_MIRRORED) ? SPRITE_MIRROR : 0;
    sprite_bind_texture(&t->sprite);
    sprite_set_uv_rect(&t->sprite, g.u, g.v, g.w, g.h);
    // Clamped before the narrowing cast, which would otherwise wrap: 300 becomes 255 here but
    // would become 44.
    const uint8_t a = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    gx_begin(GX_QUADS, 4);
    if (part->angle == 0.0f) {
        anim_draw_quad_snapped(&t->sprite, gx - g.left, gy - g.top, t->z, a, orient);
    } else {
        math_set_rotation_about(part->angle, gx, gy);
        anim_draw_quad_snapped_rotated(&t->sprite, gx - g.left, gy - g.top, t->z, a, orient);
    }
    gx_end();
}
