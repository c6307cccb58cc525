// Guardian 7's boxes (armour over the arms, shoulders and head, the core, and
// the limbs that turn solid once the player is clear of them) and its drawing.
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

// BLEND_ values go to gx_set_blend_preset and STAGE_ values to gx_set_texture_stage_preset; both
// use 2 and 4, so swapping them would compile unnoticed. ARMOUR is the second argument of the
// weapon target boxes.
enum : int {
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    ARMOUR = 1,
};

constexpr float DEG = GUARDIAN7_PI / 180.0f;
// Offsets from the task's own screen position, not from a model part, so the eye glows and the
// light don't follow the animation.
constexpr float EYE_Y = 216.0f, EYE_LEFT = 294.0f, EYE_RIGHT = 325.0f;
constexpr float LIGHT_X = 314.0f, LIGHT_FOOT = 420.0f;
constexpr float CORE_DROP = 7.0f;

struct Rect {
    float x, y, w, h;
};

// A part on the screen: its point P and angle a.
struct Part {
    float x = 0.0f, y = 0.0f, a = 0.0f;
};

Part part_at(const Task* t, const AnimInstance* m, int id, float sx, float sy)
{
    // Without a model or that part, the result is the task's own position at angle 0, so callers
    // need no null check.
    const AnimPartState* p = m ? m->parts_by_id[id] : nullptr;
    if (!p)
        return {t->x - sx, t->y - sy, 0.0f};
    return {t->x - sx + p->x, t->y - sy + p->y, p->angle};
}

// P moved d along the direction b (degrees from straight up, clockwise).
Part along(Part p, float d, float b)
{
    // Screen y grows downward, hence the minus on the cosine: b = 0 moves straight up, b = 90
    // moves right. A negative d goes the opposite way.
    p.x += d * std::sin(b * DEG);
    p.y -= d * std::cos(b * DEG);
    return p;
}

void pair(const Task* t, Part p, float dx, float dy, float w, float h)
{
    // The cast lets the box helpers take a const task while hitbox_register receives a plain owner
    // pointer.
    Task* owner = const_cast<Task*>(t);
    // dx and dy are the distances from P to the left and top edges, not half sizes: 25 with a
    // width of 49 spans P - 25 to P + 24. The same rectangle both hurts on contact and takes
    // weapon hits.
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[GUARDIAN7_INT_CONTACT], p.x - dx, p.y - dy, w, h, owner, 0, 0, 0);
    hitbox_register(HITBOX_WEAPON_TARGET, ARMOUR, p.x - dx, p.y - dy, w, h, owner, 0, 0, 0);
}

bool player_clear(const Rect* r, int n)
{
    const float* b = player_state.body_rect;
    for (int i = 0; i < n; i++)
        if (math_rects_overlap(r[i].x, r[i].y, r[i].w, r[i].h, b[0], b[1], b[2], b[3]))
            return false;
    return true;
}

// A limb waiting (1) turns solid (2) once the player is clear of its rectangles;
// a solid limb adds them as solid boxes.
void solid_limb(Task* t, int32_t& limb, const Rect* r, int n)
{
    // The change is written back through the reference and falls through to the boxes below, so
    // they are added in the same call. Once at 2 the player is no longer tested; waiting until
    // then keeps solid boxes from appearing around the player.
    if (limb == 1 && player_clear(r, n))
        limb = 2;
    if (limb != 2)
        return;
    for (int i = 0; i < n; i++)
        coll_solidbox_add(r[i].x, r[i].y, r[i].w, r[i].h, 0.0f, 0.0f, 0.0f, t, 0.0f, 0.0f, 0);
}

void arm_boxes(const Task* t, const AnimInstance* m, float sx, float sy, bool first)
{
    const int shoulder = first ? GUARDIAN7_PART_FIRST_SHOULDER : GUARDIAN7_PART_SECOND_SHOULDER;
    const Part s = part_at(t, m, shoulder, sx, sy);
    pair(t, s, 25.0f, 25.0f, 49.0f, 49.0f);
    // One box 27 up the shoulder's line and one 27 down it. The lower one reaches further outward,
    // to x - 45 on the first arm and x + 44 on the second.
    pair(t, along(s, 27.0f, s.a), 25.0f, 27.0f, 49.0f, 53.0f);
    pair(t, along(s, -27.0f, s.a), first ? 45.0f : 25.0f, 27.0f, 69.0f, 53.0f);
    // The shoulder boxes above stay whatever the arm's state; the forearm and hand count only
    // while it is positive.
    if (t->work[first ? GUARDIAN7_WORK_FIRST_ARM : GUARDIAN7_WORK_SECOND_ARM] <= 0)
        return;
    const Part f = part_at(t, m, first ? GUARDIAN7_PART_FIRST_FOREARM : GUARDIAN7_PART_SECOND_FOREARM, sx, sy);
    // The forearm's line leans 30 degrees from the part's angle, mirrored between arms. At angle 0
    // the first arm's upper box moves about 19.5 right and 33.8 up.
    const float b = first ? f.a + 30.0f : f.a - 30.0f;
    pair(t, f, 25.0f, 25.0f, 49.0f, 49.0f);
    pair(t, along(f, 39.0f, b), 25.0f, 25.0f, 49.0f, 49.0f);
    pair(t, along(f, -39.0f, b), 25.0f, 25.0f, 49.0f, 49.0f);
    pair(t, part_at(t, m, first ? GUARDIAN7_PART_FIRST_HAND : GUARDIAN7_PART_SECOND_HAND, sx, sy), 25.0f, 0.0f,
         49.0f, 21.0f);
}

void arm_solids(Task* t, const AnimInstance* m, float sx, float sy, bool first)
{
    const Part s = part_at(t, m, first ? GUARDIAN7_PART_FIRST_SHOULDER : GUARDIAN7_PART_SECOND_SHOULDER, sx, sy);
    const Part f = part_at(t, m, first ? GUARDIAN7_PART_FIRST_FOREARM : GUARDIAN7_PART_SECOND_FOREARM, sx, sy);
    // These rectangles follow the parts' points but ignore their angles. The left offsets swap
    // between arms to mirror them: the first arm's upper box spans x - 13 to x + 37, its lower one
    // x - 37 to x + 13.
    const float upper = first ? 13.0f : 37.0f, lower = first ? 37.0f : 13.0f;
    const Rect r[3] = {{s.x - 30.0f, s.y - 60.0f, 60.0f, 120.0f},
                       {f.x - upper, f.y - 54.0f, 50.0f, 54.0f},
                       {f.x - lower, f.y, 50.0f, 94.0f}};
    solid_limb(t, t->work[first ? GUARDIAN7_WORK_FIRST_ARM : GUARDIAN7_WORK_SECOND_ARM], r, 3);
}

// The cell's rectangle on the sprite (size less 0.4, window inset by 0.4).
void set_cell(Task* t, const AnimCell* cell)
{
    sprite_set_uv_rect(&t->sprite, cell->x, cell->y, cell->width, cell->height);
}

// One quad of the model: the cell at the root plus s times the offset, turned by
// the angle and scaled by s about that centre.
void model_quad(Task* t, const AnimCell* cell, float root_x, float root_y, float dx, float dy, float angle,
                float s, uint16_t orientation, float ox, float oy)
{
    set_cell(t, cell);
    float cx = root_x + ox, cy = root_y + oy;
    // The offset is scaled by s but not turned by the angle, which only spins the quad about its
    // centre. For dx = 3, dy = 4, s = 2 the length is 10 and the centre moves by 6 and 8.
    if (dx != 0.0f || dy != 0.0f) {
        float theta = std::atan2(dy, dx);
        if (theta < 0.0f)
            theta += 2.0f * GUARDIAN7_PI;
        const float r = std::sqrt(dx * dx + dy * dy) * s;
        cx += std::cos(theta) * r;
        cy += std::sin(theta) * r;
    }
    math_set_rotation_scale_about(angle, s, cx, cy);
    // The corner uses the cell's unscaled size because the transform set above already applies s
    // about the centre.
    float x = cx - cell->width / 2.0f, y = cy - cell->height / 2.0f;
    anim_snap_to_pixel(x, y);
    sprite_emit_quad_transformed(&t->sprite, x, y, t->z, t->sprite.corner_colours[0][3], orientation);
}

const AnimCell* set_cell_at(uint16_t cell)
{
    // Null when the set is missing or the index is past its end; callers then leave that quad out
    // of both the count and the drawing.
    const AnimSet* set = anim_set_by_id(GUARDIAN7_SET_BODY);
    return set && cell < set->cell_count ? &set->cells[cell] : nullptr;
}

}  // namespace

void guardian7_post_update(Task* t)
{
    if (t->state < GUARDIAN7_HOVER)
        return;
    obj_refresh_scroll(t);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const AnimInstance* m = guardian7_model(t);
    arm_boxes(t, m, sx, sy, true);
    arm_boxes(t, m, sx, sy, false);
    arm_solids(t, m, sx, sy, true);
    arm_solids(t, m, sx, sy, false);
    const Part crown = part_at(t, m, GUARDIAN7_PART_CROWN, sx, sy);
    const Rect crown_rect = {crown.x - 65.0f, crown.y - 105.0f, 129.0f, 90.0f};
    solid_limb(t, t->work[GUARDIAN7_WORK_CROWN], &crown_rect, 1);
    pair(t, part_at(t, m, GUARDIAN7_PART_FACE, sx, sy), 59.0f, 36.0f, 117.0f, 71.0f);
    pair(t, part_at(t, m, GUARDIAN7_PART_LEFT_KNOB, sx, sy), 40.0f, 40.0f, 39.0f, 39.0f);
    pair(t, part_at(t, m, GUARDIAN7_PART_RIGHT_KNOB, sx, sy), 0.0f, 40.0f, 39.0f, 39.0f);
    // The core gets boxes only while the crown's state is at least 1, whether it is still waiting
    // or already solid.
    if (t->work[GUARDIAN7_WORK_CROWN] < 1)
        return;
    const Part core = part_at(t, m, GUARDIAN7_PART_CORE, sx, sy);
    Task* proxy = static_cast<Task*>(t->ptrs[GUARDIAN7_PTR_PROXY]);
    // The body box belongs to the proxy task, so it is registered only if the stored pointer and
    // serial still name a live task. The attack box below belongs to the guardian and is 10
    // shorter at the bottom.
    if (TaskRef(proxy, t->work[GUARDIAN7_WORK_PROXY_SERIAL]).alive())
        hitbox_register(HITBOX_CREATURE_BODY, 0, core.x - 20.0f, core.y - 30.0f, 39.0f, 70.0f, proxy, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[GUARDIAN7_INT_CONTACT], core.x - 20.0f, core.y - 30.0f, 39.0f,
                    60.0f, t, 0, 0, 0);
}

void guardian7_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ALPHA);
    if (guardian7_subtracts(t)) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        guardian7_draw_model(t);
        // Put back so the glow quads below and later drawing don't inherit the subtracting stage.
        gx_set_texture_stage_preset(STAGE_ADD);
    } else {
        guardian7_draw_model(t);
    }
    const int32_t eye = t->work[GUARDIAN7_WORK_EYE], light = t->work[GUARDIAN7_WORK_LIGHT];
    const AnimCell* glow = set_cell_at(GUARDIAN7_CELL_EYE_GLOW);
    const AnimCell* column = set_cell_at(GUARDIAN7_CELL_LIGHT);
    // gx_begin needs the vertex count up front, so these conditions must match the ones around the
    // draws below. Eyes and light together make 3 quads, 12 vertices.
    const uint32_t quads = (eye > 0 && glow ? 2 : 0) + (light > 0 && column ? 1 : 0);
    if (quads == 0 || t->sprite.valid == 0)
        return;
    gx_set_blend_preset(BLEND_ADD);
    // The first three channels of each corner are zeroed for the glow and restored after gx_end;
    // the fourth is left alone. The early return comes before this, so it has nothing to restore.
    uint8_t saved[4][3];
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) {
            saved[i][k] = t->sprite.corner_colours[i][k];
            t->sprite.corner_colours[i][k] = 0;
        }
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float bx = t->x - sx, by = t->y - sy;
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, 4 * quads);
    if (eye > 0 && glow) {
        set_cell(t, glow);
        anim_draw_quad_snapped(&t->sprite, bx + EYE_LEFT, by + EYE_Y, t->z, uint8_t(eye), t->orient);
        anim_draw_quad_snapped(&t->sprite, bx + EYE_RIGHT, by + EYE_Y, t->z, uint8_t(eye), t->orient);
    }
    if (light > 0 && column) {
        set_cell(t, column);
        // This scales the height in place, so set_cell must come first on every draw or the factor
        // would build up.
        t->sprite.height *= t->floats[GUARDIAN7_FLOAT_RATE];
        // Subtracting half the height keeps the foot fixed while the column grows upward: a height
        // of 50 is centred at 395 and spans 370 to 420 below the task's y. Brightness is capped,
        // since 300 would otherwise wrap to 44.
        anim_draw_quad_snapped(&t->sprite, bx + LIGHT_X, by + LIGHT_FOOT - t->sprite.height / 2.0f, t->z,
                               uint8_t(light > 255 ? 255 : light), t->orient);
    }
    gx_end();
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            t->sprite.corner_colours[i][k] = saved[i][k];
}

void guardian7_draw_model(Task* t)
{
    AnimInstance* m = guardian7_model(t);
    const int32_t n = m ? anim_current_part_count(m) : 0;
    // Part 0 is the root, used only as the origin for the others, so a model with fewer than two
    // parts has nothing to draw.
    if (n < 2 || t->sprite.valid == 0)
        return;
    const int32_t phase = t->work[GUARDIAN7_WORK_PHASE];
    const AnimCell* core_cell =
        t->work[GUARDIAN7_WORK_CORE_OVERLAY] > 0 ? set_cell_at(uint16_t(GUARDIAN7_CELL_CORE_FIRST + phase)) : nullptr;
    // This pass must count exactly what the drawing loop emits, including the second quad for the
    // core's overlay.
    uint32_t quads = 0;
    for (int32_t i = 1; i < n; i++)
        if (m->parts[i].pose && m->parts[i].pose->cell) {
            quads++;
            if (core_cell && m->parts[i].pose->part_id == GUARDIAN7_PART_CORE)
                quads++;
        }
    if (quads == 0)
        return;
    sprite_bind_texture(&t->sprite);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float ox = t->x - sx, oy = t->y - sy;
    const AnimPartState& root = m->parts[0];
    const float s = m->scale;
    gx_begin(GX_QUADS, 4 * quads);
    for (int32_t i = 1; i < n; i++) {
        const AnimPartState& p = m->parts[i];
        if (!p.pose || !p.pose->cell)
            continue;
        const int id = p.pose->part_id;
        // Offsets are taken from the root because model_quad scales them before adding the root
        // back. The pupil's gaze shift is added first, so it scales with the model too.
        float dx = p.x - root.x, dy = p.y - root.y;
        if (id == GUARDIAN7_PART_PUPIL) {
            dx += t->floats[GUARDIAN7_FLOAT_GAZE_X];
            dy += t->floats[GUARDIAN7_FLOAT_GAZE_Y];
        }
        const bool core = id == GUARDIAN7_PART_CORE;
        // The core ignores its mirror flag, matching the overlay, which is drawn with orientation
        // 0.
        const uint16_t orientation = !core && (p.pose->flags & ANIM_POSE_MIRRORED) ? SPRITE_MIRROR : 0;
        model_quad(t, p.pose->cell, root.x, root.y, dx, dy, p.angle, s, orientation, ox, oy);
        // Emitted straight after the core and before the later parts. The drop is part of the
        // offset, so at scale 2 it becomes 14.
        if (core && core_cell)
            model_quad(t, core_cell, root.x, root.y, dx, dy + CORE_DROP, p.angle, s, 0, ox, oy);
    }
    gx_end();
}
