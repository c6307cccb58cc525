/*
 * Moves a gate up through waiting, shaking, rising and settling, and rebuilds its link count from
 * its height after each move. The update works in room coordinates and takes the scroll from
 * draw_y, while the post update and the draw overwrite draw_y with the screen position. The scroll
 * therefore has to be refreshed before the update reads it. The post update adds the solid box at
 * the new place, and the draw hangs as many links above the gate as the update counted.
 */
#include "gimmicks/rising_gate.h"

#include <cstdint>

#include "core/drawq.h"
#include "core/maths.h"
#include "render/view.h"
#include "world/objects.h"
#include "core/task.h"
#include "gimmicks/gimmick.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

enum : int {
    P_ROW = 0,
    W_COUNTER = 0,
    W_LINKS = 1,
    F_ANGLE = 0,
    F_UNUSED = 1,
    F_SPEED = 2,
    SHAKE_FRAMES = 40,   // shakes while the counter is at most this: 41 frames
    SETTLE_FRAMES = 5,   // settles while the counter is at most this: 6 frames
    SCREEN_HEIGHT = 480,
    LINK_STEP = 40,
    CELL_GATE = 0,
    CELL_LINK = 1,
    ACTION_RISEN_A = 1,
    ACTION_RISEN_B = 2,
};

// Speeds are negative because y grows downwards; the limit of one pixel per update is reached
// after about 50 updates.
constexpr float RISE_ACCEL = 0.02f;
constexpr float RISE_MAX = -1.0f;

// y as the 16-bit whole number the gate's screen arithmetic uses.
int32_t gate_whole_y(const Task* t)
{
    return int16_t(int32_t(t->y));
}

// Gives null when the set is not there or has too few cells, and the draw then leaves the whole
// gate out.
const AnimCell* gate_cell(int cell)
{
    const AnimSet* set = anim_set_by_id(RISING_GATE_ANIM_SET);
    return set && set->cells && cell < set->cell_count ? &set->cells[cell] : nullptr;
}

void gate_use_cell(Task* t, const AnimCell& c)
{
    sprite_set_uv_rect(&t->sprite, c.x, c.y, c.width, c.height);
}

}  // namespace

// The extra link covers the remainder below 40. At y 610 the gate is 130 pixels down its screen,
// so 130 / 40 + 1 = 4 links reach from 90 to 30 pixels above the top. A y of -100 gives -1, which
// the draw takes as none.
int gim_rising_gate_links(const Task* t)
{
    return gate_whole_y(t) % SCREEN_HEIGHT / LINK_STEP + 1;
}

void gim_rising_gate_create(Task* t)
{
    t->x -= 10.0f;
    t->work[W_COUNTER] = 0;
    t->floats[F_ANGLE] = t->floats[F_UNUSED] = t->floats[F_SPEED] = 0.0f;
    t->life = 1;
    t->orient = 0;
    t->pause_mask = 0;
    gim_set_depth(t, GIM_DEPTH_OFFSET);
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->update_fn = gim_rising_gate_update;
    t->post_update_fn = gim_rising_gate_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_rising_gate_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    if (flag_actions_done(t)) {
        // Already opened: it hangs at its row from the start.
        t->state = RISING_GATE_RISEN;
        // Whole division finds the top of the gate's screen: y 700 with row 60 becomes 480 + 60 =
        // 540. The two risen actions are not applied on this path.
        t->y = float(gate_whole_y(t) / SCREEN_HEIGHT * SCREEN_HEIGHT + t->ints[P_ROW]);
    } else {
        t->state = RISING_GATE_WAITING;
    }
    t->work[W_LINKS] = gim_rising_gate_links(t);
}

bool gim_rising_gate_update(Task* t)
{
    if (!flag_run_conditions(t))
        return false;
    obj_refresh_scroll(t);
    // Must be read right after the refresh, while draw_y still holds the scroll.
    const float scroll_y = t->draw_y;
    int32_t& counter = t->work[W_COUNTER];
    switch (t->state) {
    case RISING_GATE_WAITING:
        if (flag_actions_done(t))
            t->state = RISING_GATE_SHAKING;
        break;
    case RISING_GATE_SHAKING:
        if (++counter > SHAKE_FRAMES) {
            counter = 0;
            t->state = RISING_GATE_RISING;
        }
        // Odd counts move the gate down a pixel and even ones up. The 41st update resets the
        // counter to 0 and still moves up, so the shake leaves the gate one pixel higher than it
        // began.
        t->y += counter % 2 == 0 ? -1.0f : 1.0f;
        break;
    case RISING_GATE_RISING:
        t->floats[F_SPEED] -= RISE_ACCEL;
        if (t->floats[F_SPEED] < RISE_MAX)
            t->floats[F_SPEED] = RISE_MAX;
        t->y += t->floats[F_SPEED];
        if (t->y - scroll_y < float(t->ints[P_ROW])) {
            t->state = RISING_GATE_SETTLING;
            counter = 0;
        }
        break;
    case RISING_GATE_SETTLING:
        if (++counter > SETTLE_FRAMES) {
            counter = 0;
            t->state = RISING_GATE_RISEN;
            // Rising stops only once the gate is above its row, so this puts it back exactly on
            // the row before the actions run.
            t->y = float(t->ints[P_ROW]) + scroll_y;
            flag_apply(flag_action_at(t, ACTION_RISEN_A));
            flag_apply(flag_action_at(t, ACTION_RISEN_B));
        }
        break;
    default: break;
    }
    t->work[W_LINKS] = gim_rising_gate_links(t);
    return true;
}

void gim_rising_gate_post_update(Task* t)
{
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    // The pivot is passed as a point, not an offset; the box never turns, so it is never used.
    coll_solidbox_add(sx - 10.0f, sy + 20.0f, 99.0f, 40.0f, t->floats[F_ANGLE], sx + 40.0f, sy + 10.0f, t, 0.0f,
                      0.0f, 0);
}

void gim_rising_gate_draw(Task* t)
{
    const AnimCell* gate = gate_cell(CELL_GATE);
    const AnimCell* link = gate_cell(CELL_LINK);
    if (!gate || !link)
        return;
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    // A gate placed above its screen's top has no links to draw.
    const int links = t->work[W_LINKS] > 0 ? t->work[W_LINKS] : 0;
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    gx_set_blend_preset(2);
    sprite_bind_texture(&t->sprite);
    // The vertex count has to match the quads sent below: one for the gate and one per link, so 4
    // links need 20 vertices.
    gx_begin(GX_QUADS, uint32_t(1 + links) * 4u);
    gate_use_cell(t, *gate);
    math_set_rotation_about(t->floats[F_ANGLE], sx + 40.0f, sy + 10.0f);
    sprite_emit_quad_transformed(&t->sprite, sx, sy, t->z, alpha, t->orient);
    gate_use_cell(t, *link);
    for (int k = 1; k <= links; k++)
        sprite_emit_quad(&t->sprite, sx + 30.0f, sy - float(LINK_STEP * k), t->z, alpha, t->orient);
    gx_end();
}
