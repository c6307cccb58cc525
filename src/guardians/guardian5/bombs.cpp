// Guardian 5's bombs: a stream from the second vehicle's bay, launched backward
// and up in a fan and falling; a bomb bursts into a blast at the flight area's
// limits or on an obstacle, and the blast drifts left with the scene and fades.
#include "guardians/guardian5/guardian5.h"

#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

// Carries one bomb from launch to fade-out as a single task, whose state picks the branch its
// callbacks take. Creation turns the spawner's angle, class and level into a velocity, update
// moves the bomb, and post-update registers boxes at the new position. A burst comes either from
// update, at the top or bottom limit, or from the draw-queue step, on overlap with an obstacle.
// After that update drifts, grows and fades the blast until it returns false. Positions stay in
// world coordinates; the room scroll is subtracted for limits, boxes and drawing.
constexpr float PI = 3.14159265358979f, DEG = PI / 180.0f;

enum : int32_t {
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    CELL_BOMB = 72,
    CELL_BLAST = 91,
    FLIGHT = 0,
    BLAST = 1,
    PTR_ARENA = 0,
    PTR_OBSTACLE = 1,
    INT_CLASS = 0,
    INT_LEVEL = 1,
    INT_DAMAGE = 2,
    INT_BLAST_DAMAGE = 3,
    WORK_ARENA_SERIAL = 1,
    WORK_HEADING = 2,
    WORK_OBSTACLE_SERIAL = 3,
    FLOAT_ANGLE = 0,  // the launch angle, then the blast's rotation
    FLOAT_SPEED = 1,
    FLOAT_VX = 2,
    FLOAT_VY = 3,
    FLOAT_SCALE = 4,
    FLOAT_GRAVITY = 5,
    ALPHA_STEP = 51,
};

constexpr float class_speed[3] = {1.95f, 2.35f, 3.85f};
// TOP and BOTTOM are screen heights, compared after the scroll is taken off; FALL_TOP is a
// downward speed per update.
constexpr float TOP = 40.0f, BOTTOM = 440.0f, FALL_TOP = 8.0f;

// Swapping queue_draw_fn ends the obstacle search for later frames. The launch angle is no longer
// needed once the velocity exists, so its slot takes the blast's rotation in degrees.
void burst(Task* t, float rotation)
{
    t->state = BLAST;
    t->floats[FLOAT_ANGLE] = rotation;
    guardian5_play(85, 120.0f / 127.0f, 62.5f);
    t->queue_draw_fn = drawq_enqueue_layered;
}

}  // namespace

void guardian5_bomb_create(Task* t)
{
    Task* arena = static_cast<Task*>(t->ptrs[PTR_ARENA]);
    // The serial is kept beside the pointer so that update can tell when the arena task has gone.
    t->work[WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    // Speed levels below 0 and classes outside the three would fault the table.
    const int32_t level = t->ints[INT_LEVEL] > 0 ? t->ints[INT_LEVEL] : 0;
    const int32_t c = t->ints[INT_CLASS] < 0 ? 0 : t->ints[INT_CLASS] > 2 ? 2 : t->ints[INT_CLASS];
    // Level 0 still moves, at the plain class speed. Level 2 with class 1 gives 3 * 2.35 = 7.05
    // per update.
    t->floats[FLOAT_SPEED] = float(level + 1) * class_speed[c];
    const float a = t->floats[FLOAT_ANGLE] * DEG;
    t->floats[FLOAT_VX] = std::cos(a) * t->floats[FLOAT_SPEED];
    t->floats[FLOAT_VY] = std::sin(a) * t->floats[FLOAT_SPEED];
    t->floats[FLOAT_SCALE] = 0.5f;
    t->floats[FLOAT_GRAVITY] = 0.25f;
    t->work[WORK_HEADING] = guardian5_heading(t->floats[FLOAT_VX], t->floats[FLOAT_VY]);
    t->ptrs[PTR_OBSTACLE] = nullptr;
    t->work[WORK_OBSTACLE_SERIAL] = 0;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 5;
    guardian5_init_sprite(t);
    t->life = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->state = FLIGHT;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian5_bomb_update;
    t->after_hit_fn = guardian5_bomb_hit;
    t->post_update_fn = guardian5_bomb_post_update;
    t->queue_draw_fn = guardian5_bomb_queue_draw;
    t->draw_fn = guardian5_bomb_draw;
    t->destroy_fn = obj_destroy_release_slot;
    guardian5_play(51, 1.0f, -25.0f);
}

bool guardian5_bomb_update(Task* t)
{
    const Task* arena = TaskRef(t->ptrs[PTR_ARENA], t->work[WORK_ARENA_SERIAL]).get();
    if (!arena)
        return false;
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    if (t->state == FLIGHT) {
        t->x += t->floats[FLOAT_VX];
        t->y += t->floats[FLOAT_VY];
        // The height is pulled back to the limit before the burst, so a fast bomb at screen height
        // 33 blasts at 40 and not beyond the edge.
        if (t->y - vy < TOP) {
            t->y = vy + TOP;
            burst(t, 180.0f);
        } else if (t->y - vy > BOTTOM) {
            t->y = vy + BOTTOM;
            burst(t, 0.0f);
        }
        // This also ends a bomb that burst a moment ago, if it is past the left edge.
        if (t->x - vx < 0.0f)
            return false;
        // The test comes before the addition, so the fall can slightly pass the limit: 7.9 becomes
        // 8.15 and then stays there.
        if (t->floats[FLOAT_VY] < FALL_TOP)
            t->floats[FLOAT_VY] += t->floats[FLOAT_GRAVITY];
        t->work[WORK_HEADING] = guardian5_heading(t->floats[FLOAT_VX], t->floats[FLOAT_VY]);
        return true;
    }
    // Subtracting the arena's speed moves the blast left with the scenery. It may go 40 pixels
    // past the edge, so that it doesn't vanish while partly visible.
    t->x -= arena->floats[GUARDIAN5_ARENA_FLOAT_SPEED];
    if (t->x - vx < -40.0f)
        return false;
    float& scale = t->floats[FLOAT_SCALE];
    // The blast first grows quickly from 0.5 to about full size at unchanged alpha, then grows
    // slowly while it fades.
    if (scale < 1.0f) {
        scale += 0.1f;
    } else {
        scale += 0.025f;
        // Worked out as a signed value so that it can't wrap below zero. From 255 the steps are
        // 204, 153, 102, 51 and 0, and the last one ends the task.
        const int32_t a = t->sprite.corner_colours[0][3] - ALPHA_STEP;
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(a < 0 ? 0 : a);
        if (a <= 0)
            return false;
    }
    // A blast on an obstacle goes with it once the obstacle is knocked.
    if (t->ptrs[PTR_OBSTACLE]) {
        const Task* o = TaskRef(t->ptrs[PTR_OBSTACLE], t->work[WORK_OBSTACLE_SERIAL]).get();
        if (!o || o->state != 0)
            return false;
    }
    return true;
}

bool guardian5_bomb_hit(Task* t)
{
    if (t->attack_hit != 1)
        return true;
    if (t->damage <= 0) {
        guardian5_play(6, 100.0f / 127.0f, 0.0f);
        return false;
    }
    guardian5_play(7, 100.0f / 127.0f, 0.0f);
    return true;
}

void guardian5_bomb_post_update(Task* t)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    const float x = t->x - vx, y = t->y - vy;
    if (t->state == FLIGHT) {
        // Both flight boxes share one rectangle: the first carries the bomb's damage, the second
        // lets weapons reach it.
        hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], x - 2.0f, y - 5.0f, 3.0f, 9.0f, t, 0, 0, 0);
        hitbox_register(HITBOX_WEAPON_TARGET, 1, x - 2.0f, y - 5.0f, 3.0f, 9.0f, t, 0, 0, 0);
    } else {
        // The blast's box keeps its 59 by 59 size around the centre, whatever the drawn scale or
        // alpha.
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_BLAST_DAMAGE], x - 30.0f, y - 30.0f, 59.0f, 59.0f, t, 0,
                        0, 0);
    }
}

void guardian5_bomb_queue_draw(Task* t)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    const float x = t->x - vx - 2.0f, y = t->y - vy - 5.0f;
    // Must come before the loop, which reads the published counts and arrays.
    hitbox_publish_lists();
    for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
        const HitBox& h = hitbox_arrays[HITBOX_CREATURE_BODY][i];
        // Obstacles are recognised by their create function, so other creature bodies don't set
        // off the bomb.
        if (!h.owner || h.owner->create_fn != guardian5_obstacle_create ||
            !math_rects_overlap(x, y, 4.0f, 5.0f, h.x, h.y, h.width, h.height))
            continue;
        burst(t, 270.0f);
        t->ptrs[PTR_OBSTACLE] = h.owner;
        // Update uses this serial to end the blast when the obstacle is gone or leaves state 0.
        t->work[WORK_OBSTACLE_SERIAL] = int32_t(h.owner->serial);
        t->x = h.owner->x - 30.0f;
    }
    // Still needed after a burst, since the swapped callback takes effect from the next frame.
    drawq_enqueue_layered(t);
}

void guardian5_bomb_draw(Task* t)
{
    if (t->state == FLIGHT) {
        gx_set_blend_preset(BLEND_ALPHA);
        anim_draw_cell(GUARDIAN5_SET_FIRST, CELL_BOMB, t, uint16_t(t->work[WORK_HEADING]), 1.0f, 1.0f, 0.0f, 0.0f,
                       -4.0f, -9.0f);
        return;
    }
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    if (!set || CELL_BLAST >= set->cell_count || t->sprite.valid == 0)
        return;
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    const float px = t->x - vx, py = t->y - vy, scale = t->floats[FLOAT_SCALE];
    const AnimCell* c = &set->cells[CELL_BLAST];
    sprite_set_uv_rect(&t->sprite, c->x, c->y, c->width, c->height);
    // The rectangle call above sets the cell's size afresh, so the scale doesn't build up from
    // frame to frame.
    t->sprite.width *= scale;
    t->sprite.height *= scale;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 4);
    math_set_rotation_about(t->floats[FLOAT_ANGLE], px, py);
    // The corner offset scales with the sprite to hold the blast on its centre: at scale 0.5 it is
    // 20 left and 22 up.
    float qx = px - 40.0f * scale, qy = py - 44.0f * scale;
    anim_snap_to_pixel(qx, qy);
    sprite_emit_quad_transformed(&t->sprite, qx, qy, t->z, t->sprite.corner_colours[0][3], 0);
    gx_end();
}
