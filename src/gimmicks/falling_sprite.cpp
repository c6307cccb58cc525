/*
 * Moves one figure through a small state machine kept in its task. The create callback reads the
 * mode once to pick walking or climbing, a direction and a first cell; each update then refreshes
 * the scroll and runs the handler of the current state. Walking and falling lead into each other
 * by the measured floor distance, while climbing stays climbing to the end. A handler returns
 * false once the figure has left the screen on the side it heads for.
 */
#include "gimmicks/falling_sprite.h"

#include <algorithm>

#include "core/drawq.h"
#include "core/task.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr int32_t DEPTH_ABOVE_BASE = 6;
constexpr uint16_t WALK_FIRST = 81, WALK_LAST = 86, FALL_CELL = 90, CLIMB_FIRST = 87;
constexpr uint16_t MIRROR = 8192;
constexpr int32_t STEP_FRAMES = 5;
constexpr int32_t POSES = 6;
constexpr float WALK_SPEED = 2.0f;
constexpr float FALL_ACCEL = 0.15f, FALL_MAX = 6.0f;
constexpr float DROP = 10.0f;          // a floor further below than this is a drop
constexpr float DROP_TEST_RIGHT = 600.0f;  // screen x beyond which no drop is tested
// The terrain box, from the position.
constexpr float BOX_X = 10.0f, BOX_Y = 10.0f;
constexpr int32_t BOX_W = 19, BOX_H = 30;
// Where the sprite has left the screen.
constexpr float OFF_LEFT = -40.0f, OFF_RIGHT = 640.0f, OFF_TOP = -48.0f, OFF_BOTTOM = 488.0f;

struct Pose {
    uint16_t cell, orient;
};
// Six poses from three cells, the second half mirrored. The pose slot indexes this table directly,
// so it must stay within 0..5.
constexpr Pose CLIMB_POSES[POSES] = {{87, 0}, {88, 0}, {89, 0}, {87, MIRROR}, {88, MIRROR}, {89, MIRROR}};

// One more frame on the step counter; true when it wraps after five.
bool next_step(Task* t)
{
    int32_t& step = t->work[GIM_FALLING_SPRITE_WORK_STEP];
    // Four calls count and answer false, the fifth resets the counter and answers true, so a cell
    // lasts five updates.
    if (++step < STEP_FRAMES)
        return false;
    step = 0;
    return true;
}

float floor_distance(Task* t)
{
    return coll_floor_distance(nullptr, t, BOX_X, BOX_Y, BOX_W, BOX_H);
}

bool walk(Task* t)
{
    const float sx = t->x - t->draw_x;
    // Beyond these screen limits the figure walks on without a drop test. When a drop is found,
    // only the state, speed and cell change here; the first downward movement comes with the next
    // update.
    if (sx >= 0.0f && sx <= DROP_TEST_RIGHT && floor_distance(t) > DROP) {
        t->floats[GIM_FALLING_SPRITE_FLOAT_FALL] = 0.0f;
        t->state = GIM_FALLING_SPRITE_FALLING;
        t->anim_seq = FALL_CELL;
        return true;
    }
    const uint8_t right = t->work[GIM_FALLING_SPRITE_WORK_DIRECTION] != 0 ? 1 : 0;
    coll_move(t, right, WALK_SPEED, BOX_X, BOX_Y, float(BOX_W), float(BOX_H), 1, 0);
    const float moved = t->x - t->draw_x;
    // Only the side it walks towards ends it, so a figure placed beyond the opposite edge can
    // still walk in.
    if (right ? moved > OFF_RIGHT : moved < OFF_LEFT)
        return false;
    if (next_step(t))
        t->anim_seq = t->anim_seq >= WALK_LAST ? WALK_FIRST : uint16_t(t->anim_seq + 1);
    return true;
}

bool fall(Task* t)
{
    float& speed = t->floats[GIM_FALLING_SPRITE_FLOAT_FALL];
    speed = std::min(speed + FALL_ACCEL, FALL_MAX);
    t->y += speed;
    if (t->y - t->draw_y > OFF_BOTTOM)
        return false;
    const float d = floor_distance(t);
    // A negative distance means the box has sunk into the floor, and adding it lifts the figure
    // out: -2.5 moves it up 2.5 pixels.
    if (d < 0.0f) {
        t->y += d;
        t->state = GIM_FALLING_SPRITE_WALKING;
        t->anim_seq = WALK_FIRST;
        speed = 0.0f;
    }
    return true;
}

bool climb(Task* t)
{
    const bool down = t->work[GIM_FALLING_SPRITE_WORK_DIRECTION] != 0;
    t->y += down ? 1.0f : -1.0f;
    const float sy = t->y - t->draw_y;
    if (down ? sy > OFF_BOTTOM : sy < OFF_TOP)
        return false;
    int32_t& pose = t->work[GIM_FALLING_SPRITE_WORK_POSE];
    // Climbing down plays the poses backwards. Adding POSES - 1 keeps the remainder positive: pose
    // 0 goes to 5, where a plain -1 would index before the table.
    if (next_step(t))
        pose = down ? (pose + POSES - 1) % POSES : (pose + 1) % POSES;
    const Pose& p = CLIMB_POSES[pose];
    t->anim_seq = p.cell;
    t->orient = p.orient;
    return true;
}

}  // namespace

void gim_falling_sprite_create(Task* t)
{
    t->update_fn = gim_falling_sprite_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_falling_sprite_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->depth = object_depth_base + DEPTH_ABOVE_BASE;
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture1(&t->sprite);
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    const int32_t mode = t->ints[0];
    const bool walking = mode == GIM_FALLING_SPRITE_WALK_LEFT || mode == GIM_FALLING_SPRITE_WALK_RIGHT;
    t->state = walking ? GIM_FALLING_SPRITE_WALKING : GIM_FALLING_SPRITE_CLIMBING;
    // Any mode beyond the three named ones ends up climbing down.
    t->work[GIM_FALLING_SPRITE_WORK_DIRECTION] =
        mode == GIM_FALLING_SPRITE_WALK_LEFT || mode == GIM_FALLING_SPRITE_CLIMB_UP ? 0 : 1;
    t->anim_seq = walking ? WALK_FIRST : CLIMB_FIRST;
    // Walking and falling leave this orientation alone, so it is set for good here; climbing
    // rewrites it from the pose table at every update.
    t->orient = mode == GIM_FALLING_SPRITE_WALK_RIGHT ? MIRROR : 0;
    t->work[GIM_FALLING_SPRITE_WORK_STEP] = 0;
    t->work[GIM_FALLING_SPRITE_WORK_POSE] = 0;
    t->floats[GIM_FALLING_SPRITE_FLOAT_FALL] = 0.0f;
}

bool gim_falling_sprite_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case GIM_FALLING_SPRITE_WALKING:
        return walk(t);
    case GIM_FALLING_SPRITE_FALLING:
        return fall(t);
    default:
        return climb(t);
    }
}

void gim_falling_sprite_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(GIM_FALLING_SPRITE_ANIM_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, -8.0f);
}
