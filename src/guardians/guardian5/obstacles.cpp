// Guardian 5's loose objects: the obstacles of the walls, carried by the scene,
// knocked flying by blows, a touch or the machine's hull and broken on the floor
// line; and the two plates the machine throws off when it unfolds, which bounce
// and roll away.
#include "guardians/guardian5/guardian5.h"

#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian1/guardian1.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

enum : int32_t {
    BLEND_ALPHA = 2,
    PTR_ARENA = 0,
    WORK_ARENA_SERIAL = 1,
    INT_INDEX = 0,
    INT_CONTACT = 1,
    FLOAT_VX = 0,
    FLOAT_VY = 1,
    FLOAT_OFFSET_X = 2,
    FLOAT_OFFSET_Y = 3,
    // Shares slot 3 with FLOAT_OFFSET_Y, which debris must therefore leave alone.
    FLOAT_ANGLE = 3,  // debris
    FLOAT_ROLL = 4,
    CARRIED = 0,
    KNOCKED = 1,
    BROKEN = 2,
    CELL_AT_REST = 87,
    FADE_STEP = 15,
};

constexpr float FLOOR = 440.0f;

// Look and attack box of a knocked obstacle. The offsets run from the cell's corner to the
// obstacle's point and are subtracted when drawing; the box values are added to that point.
struct Variant {
    uint16_t cell;
    float offset_x, offset_y;
    float box_x, box_y, box_w, box_h;
};
constexpr Variant variants[3] = {
    {89, 40.0f, 46.0f, -20.0f, -45.0f, 39.0f, 89.0f},
    {88, 38.0f, 44.0f, -23.0f, -44.0f, 45.0f, 87.0f},
    {90, 39.0f, 45.0f, -20.0f, -45.0f, 39.0f, 89.0f},
};
// Variant by rng_below(9): 0, 3, 6 the first, 1, 5, 8 the second, 2, 4, 7 the third.
constexpr int variant_of_roll[9] = {0, 1, 2, 0, 2, 1, 0, 2, 1};

// Looks the arena up by pointer and saved serial, so a null result tells the update methods that
// the arena is gone and the object must end.
Task* arena_of(const Task* t)
{
    return TaskRef(t->ptrs[PTR_ARENA], t->work[WORK_ARENA_SERIAL]).get();
}

// Sends the obstacle flying at the given sideways speed and rolls its new look. The vertical speed
// is left as it is, which is 0 for a carried obstacle, so it starts by simply falling.
void knock(Task* o, float speed)
{
    o->floats[FLOAT_VX] = speed;
    o->state = KNOCKED;
    // Replacing the draw hook also ends the hull test, which runs only inside
    // guardian5_obstacle_queue_draw.
    o->queue_draw_fn = drawq_enqueue_layered;
    const Variant& v = variants[variant_of_roll[rng_below(9)]];
    o->anim_seq = v.cell;
    o->floats[FLOAT_OFFSET_X] = v.offset_x;
    o->floats[FLOAT_OFFSET_Y] = v.offset_y;
}

// The knocked obstacle's variant, by its cell.
const Variant& variant_of(const Task* o)
{
    for (const Variant& v : variants)
        if (v.cell == o->anim_seq)
            return v;
    return variants[0];
}

}  // namespace

// ================================================================ obstacle

void guardian5_obstacle_create(Task* o)
{
    Task* arena = static_cast<Task*>(o->ptrs[PTR_ARENA]);
    // The raw pointer is read only here, at creation; later lookups go through arena_of with this
    // serial.
    o->work[WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    o->layer = o->ints[INT_INDEX];
    // Life comes from the arena's int 20, so all obstacles made by one arena start with the value
    // it holds at that moment.
    o->life = arena ? arena->ints[20] : 1;
    o->floats[FLOAT_VX] = 0.0f;
    o->floats[FLOAT_VY] = 0.0f;
    o->floats[FLOAT_OFFSET_X] = 30.0f;
    o->floats[FLOAT_OFFSET_Y] = 40.0f;
    o->anim_seq = CELL_AT_REST;
    o->depth = object_depth_base + 7;
    o->z = float(int16_t(o->depth));
    guardian5_init_sprite(o);
    o->orient = 0;
    o->state = CARRIED;
    o->pause_mask = TASK_PAUSE_TRANSITION;
    o->update_fn = guardian5_obstacle_update;
    o->after_hit_fn = guardian5_obstacle_hit;
    o->post_update_fn = guardian5_obstacle_post_update;
    o->queue_draw_fn = guardian5_obstacle_queue_draw;
    o->draw_fn = guardian5_obstacle_draw;
    o->destroy_fn = obj_destroy_release_slot;
}

// Moves the obstacle by its state: carried with the scene, knocked with its own speed on top, or
// broken and fading. It ends when the arena is gone.
bool guardian5_obstacle_update(Task* o)
{
    const Task* arena = arena_of(o);
    if (!arena)
        return false;
    float vx, vy;
    room_get_scroll(o->view, &vx, &vy);
    const float speed = arena->floats[GUARDIAN5_ARENA_FLOAT_SPEED];
    switch (o->state) {
    case CARRIED:
        o->x -= speed;
        return !(o->x - vx < -30.0f);
    case KNOCKED:
        // The scene's speed still pulls it left: knocked at 24 in a scene moving at 10, it gains
        // 14 px to the right each frame.
        o->x += o->floats[FLOAT_VX] - speed;
        o->y += o->floats[FLOAT_VY];
        // The limit is tested before the step is added, so the fall speed can end slightly above
        // 10.
        if (o->floats[FLOAT_VY] < 10.0f)
            o->floats[FLOAT_VY] += 0.37f;
        if (o->x - vx < -40.0f)
            return false;
        // The position is set back onto the floor line before the pieces are spawned, so they
        // cover the 80 px from 400 to 480 on the screen, centred on the obstacle.
        if (o->y - vy > FLOOR) {
            o->y = vy + FLOOR;
            o->floats[FLOAT_VY] *= -0.75f;
            o->floats[FLOAT_VX] -= o->floats[FLOAT_VX] * 0.75f;
            fx_spawn_shatter_pieces(o->list, o->view, 0, o->x - 30.0f, vy + 400.0f, 60.0f, 80.0f);
            guardian5_play(83, 1.0f, -50.0f);
            o->state = BROKEN;
        }
        return true;
    default: {
        // Broken, it drifts with the scene and loses 15 alpha a frame; from 255 it is gone on the
        // 17th update. The clamp to 0 keeps the byte from wrapping round to a bright value.
        o->x -= speed;
        const int32_t a = o->sprite.corner_colours[0][3] - FADE_STEP;
        for (auto& c : o->sprite.corner_colours)
            c[3] = uint8_t(a < 0 ? 0 : a);
        return a > 0;
    }
    }
}

// Handles blows first and the player's touch only in a frame without damage. It returns true even
// when life runs out, because a beaten obstacle has to go on flying and break on the floor.
bool guardian5_obstacle_hit(Task* o)
{
    float vx, vy;
    room_get_scroll(o->view, &vx, &vy);
    const float x = o->x - vx - 30.0f, y = o->y - vy - 40.0f;
    if (o->damage > 0) {
        fx_spawn_hit_spark(o, x + vx, y + vy, 59.0f, 79.0f, 1);
        o->life -= o->damage;
        if (o->life > 0) {
            guardian5_play(21, 100.0f / 127.0f, 0.0f);
            return true;
        }
        guardian5_play(44, 100.0f / 127.0f, 0.0f);
        knock(o, 24.0f);
        return true;
    }
    // The touch test uses a 19 by 39 box set 10 px inside the player's position, in screen
    // coordinates, and throws the obstacle more slowly than a blow does: 15 instead of 24.
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (o->state == CARRIED && p && math_rects_overlap(x, y, 59.0f, 79.0f, p->x + 10.0f, p->y + 10.0f, 19.0f, 39.0f))
        knock(o, 15.0f);
    return true;
}

// Besides queuing the picture, this looks for boxes on the weapon-target list that overlap the
// obstacle and knocks it away. It is the draw hook only until the first knock.
void guardian5_obstacle_queue_draw(Task* o)
{
    float vx, vy;
    room_get_scroll(o->view, &vx, &vy);
    const float x = o->x - vx - 30.0f, y = o->y - vy - 40.0f;
    hitbox_publish_lists();
    for (int i = 0; i < hitbox_counts[HITBOX_WEAPON_TARGET]; i++) {
        const HitBox& h = hitbox_arrays[HITBOX_WEAPON_TARGET][i];
        // Bombs are told apart by their create function and skipped, so a passing bomb does not
        // knock the wall loose. A box without an owner still counts.
        if (h.owner && h.owner->create_fn == guardian5_bomb_create)
            continue;
        if (!math_rects_overlap(x, y, 59.0f, 79.0f, h.x, h.y, h.width, h.height))
            continue;
        knock(o, 24.0f);
        guardian5_play(44, 1.0f, -300.0f);
    }
    // A knock above changes the hook for later frames only, so this frame's picture must still be
    // queued here.
    drawq_enqueue_layered(o);
}

void guardian5_obstacle_post_update(Task* o)
{
    float vx, vy;
    room_get_scroll(o->view, &vx, &vy);
    const float x = o->x - vx, y = o->y - vy;
    // At rest it has both an attack and a body box around the whole cell. Knocked, it keeps only
    // the attack box, fitted to its variant; broken, it registers none and can no longer hurt.
    if (o->state == CARRIED) {
        const float bx = x - o->floats[FLOAT_OFFSET_X], by = y - o->floats[FLOAT_OFFSET_Y];
        hitbox_register(HITBOX_CREATURE_ATTACK, o->ints[INT_CONTACT], bx, by, 59.0f, 79.0f, o, 0, 0, 0);
        hitbox_register(HITBOX_CREATURE_BODY, 0, bx, by, 59.0f, 79.0f, o, 0, 0, 0);
    } else if (o->state == KNOCKED) {
        const Variant& v = variant_of(o);
        hitbox_register(HITBOX_CREATURE_ATTACK, o->ints[INT_CONTACT], x + v.box_x, y + v.box_y, v.box_w, v.box_h, o,
                        0, 0, 0);
    }
}

void guardian5_obstacle_draw(Task* o)
{
    gx_set_blend_preset(BLEND_ALPHA);
    anim_draw_cell(GUARDIAN5_SET_FIRST, o->anim_seq, o, 0, 1.0f, 1.0f, 0.0f, 0.0f, -o->floats[FLOAT_OFFSET_X],
                   -o->floats[FLOAT_OFFSET_Y]);
}

// ================================================================ debris

void guardian5_debris_create(Task* d)
{
    Task* arena = static_cast<Task*>(d->ptrs[PTR_ARENA]);
    d->work[WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    const bool first = d->ints[INT_INDEX] == 0;
    // For debris this slot holds the vertical distance from the cell's top to its turning point,
    // 25 or 15, as the draw method shows.
    d->floats[FLOAT_OFFSET_X] = first ? 25.0f : 15.0f;
    d->anim_seq = first ? 14 : 15;
    d->layer = first ? 0 : 20;
    d->y += first ? 5.0f : -5.0f;
    d->depth = d->ints[INT_CONTACT];
    d->z = float(int16_t(d->depth));
    d->floats[FLOAT_VX] = -3.0f;
    d->floats[FLOAT_VY] = 0.0f;
    d->floats[FLOAT_ANGLE] = 0.0f;
    d->floats[FLOAT_ROLL] = 0.0f;
    guardian5_init_sprite(d);
    d->life = 0;
    d->orient = 0;
    d->state = 0;
    d->pause_mask = TASK_PAUSE_TRANSITION;
    d->update_fn = guardian5_debris_update;
    d->after_hit_fn = guardian1_limb_hit;
    d->post_update_fn = guardian5_debris_post_update;
    d->queue_draw_fn = drawq_enqueue_layered;
    d->draw_fn = guardian5_debris_draw;
    d->destroy_fn = obj_destroy_release_slot;
}

// Before the first floor contact the plate points along its flight; from then on it rolls while it
// goes on bouncing.
bool guardian5_debris_update(Task* d)
{
    const Task* arena = arena_of(d);
    if (!arena)
        return false;
    float vx, vy;
    room_get_scroll(d->view, &vx, &vy);
    float& fx = d->floats[FLOAT_VX];
    float& fy = d->floats[FLOAT_VY];
    if (fy < 10.0f)
        fy += 0.15f;
    d->x += fx;
    d->y += fy;
    if (d->x - vx < -45.0f)
        return false;
    const bool first = d->ints[INT_INDEX] == 0;
    if (d->y - vy > FLOOR) {
        d->y = vy + FLOOR;
        // Each bounce adds a quarter of the scene's speed to the leftward motion: at scene speed
        // 8, -3 becomes -5, then -7. The upward rebound keeps 85 percent of the fall speed.
        fx -= arena->floats[GUARDIAN5_ARENA_FLOAT_SPEED] * 0.25f;
        fy *= -0.85f;
        guardian5_play(139, 1.0f, first ? 125.0f : 25.0f);
        guardian5_play(17, 1.0f, first ? -50.0f : -150.0f);
        d->state = 1;
    }
    float& angle = d->floats[FLOAT_ANGLE];
    if (d->state == 0) {
        // Adding 180 turns the plate opposite to its direction of motion. Moving left and down
        // equally, atan2 gives 135 and the angle becomes 315.
        float a = std::atan2(fy, fx) / DEG + 180.0f;
        if (a < 0.0f)
            a += 360.0f;
        angle = a;
    } else {
        float& roll = d->floats[FLOAT_ROLL];
        // Roll gathers the horizontal travel, and passing 3 px to the left turns the plate by 3
        // degrees. The remainder is dropped, so it turns at most 3 degrees a frame however fast it
        // moves.
        roll += fx;
        if (roll < -3.0f) {
            roll = 0.0f;
            angle += 3.0f;
            if (angle > 357.0f)
                angle = 0.0f;
        }
    }
    return true;
}

void guardian5_debris_post_update(Task* d)
{
    float vx, vy;
    room_get_scroll(d->view, &vx, &vy);
    const float x = d->x - vx - 20.0f, y = d->y - vy - 20.0f;
    hitbox_register(HITBOX_CREATURE_ATTACK, d->ints[INT_CONTACT], x, y, 39.0f, 39.0f, d, 0, 0, 0);
    // This is the list that guardian5_obstacle_queue_draw searches, so a thrown plate can knock
    // away an obstacle it overlaps.
    hitbox_register(HITBOX_WEAPON_TARGET, 1, x, y, 39.0f, 39.0f, d, 0, 0, 0);
}

void guardian5_debris_draw(Task* d)
{
    gx_set_blend_preset(BLEND_ALPHA);
    float vx, vy;
    room_get_scroll(d->view, &vx, &vy);
    const float px = d->x - vx, py = d->y - vy;
    // The zero size keeps the cell's own, and the turning point is the plate's position, so it
    // spins in place while the corner offset stays fixed.
    guardian5_cell_quad(d, d->anim_seq, px - 45.0f, py - d->floats[FLOAT_OFFSET_X], 0.0f, 0.0f,
                        d->sprite.corner_colours[0][3], 0, true, d->floats[FLOAT_ANGLE], px, py);
}
