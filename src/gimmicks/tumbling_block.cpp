#include "gimmicks/tumbling_block.h"

#include <cmath>
#include <cstdint>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "render/view.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

enum : int {
    F_TILT = 0,
    F_SPEED = 1,
    F_VX = 2,
    F_VY = 3,
    F_TARGET_TILT = 4,
    F_LOAD = 5,
    W_PUSH = 0,
    P_FIXED = 0,
};

enum : int {
    PUSH_FRAMES = 30,  // pushed for more than this many frames in a row, it starts
    SE_TUMBLE = 150,
    TUMBLE_VOLUME = 122,
    LANDING_GLOWS = 3,
    CRUSH_DAMAGE = 50,
    SOLIDBOX_KIND_PUSHABLE = 1,
};

constexpr float PI = 3.14159265358979f;
constexpr float RAD_TO_DEG = 180.0f / PI;
constexpr float DEG_TO_RAD = PI / 180.0f;
constexpr float START_PITCH = -100.0f;
constexpr float SLIDE_ACCEL = 0.25f;
constexpr float SLIDE_MAX = 5.0f;
constexpr float SLIDE_TILT_RATE = 0.25f;
constexpr float FALL_ACCEL = 0.5f;
constexpr float FALL_MAX = 9.0f;
constexpr float FALL_TILT_RATE = 0.115f;
constexpr float FALL_TILT_MAX = 20.0f;
constexpr float LEDGE_GAP = 9.9f;
constexpr float OFF_SCREEN_X = 620.0f;
constexpr float OFF_SCREEN_Y = 460.0f;
constexpr float PLAYER_LOAD = 10.0f;
constexpr int32_t CRUSH_ATTRIBUTE = 0x200000;  // a pushed or falling block's blow

// The picture: a texel rectangle of the field's second area picture.
constexpr float PICTURE_X = 580.0f, PICTURE_Y = 240.0f, PICTURE_W = 50.0f, PICTURE_H = 40.0f;

// The floor below a box at an offset from the block, its own boxes not counted.
float block_floor(Task* t, float ox, float oy, int32_t w, int32_t h)
{
    return coll_floor_distance(nullptr, t, ox, oy, w, h);
}

// A direction in degrees, 0 .. 360.
float block_heading(float dy, float dx)
{
    float a = std::atan2(dy, dx) * RAD_TO_DEG;
    return a < 0.0f ? a + 360.0f : a;
}

void block_turn_toward_target(Task* t, float rate)
{
    // Only forward: the tilt comes back only on a landing or a stop at a rise.
    if (t->floats[F_TARGET_TILT] > t->floats[F_TILT])
        t->floats[F_TILT] += (t->floats[F_TARGET_TILT] - t->floats[F_TILT]) * rate;
}

void block_slide(Task* t)
{
    float* f = t->floats;
    f[F_SPEED] += SLIDE_ACCEL;
    if (f[F_SPEED] > SLIDE_MAX)
        f[F_SPEED] = SLIDE_MAX;
    block_turn_toward_target(t, SLIDE_TILT_RATE);
    const float kept_x = t->x, kept_y = t->y;
    coll_move(t, 1, f[F_SPEED], 10.0f, 10.0f, 20.0f, 30.0f, 1, 0);
    const float dx = t->x - kept_x, dy = t->y - kept_y;
    if (dx == 0.0f) {
        t->state = TUMBLING_RESTING;  // against a wall: tilt and speed kept
        return;
    }
    if (dy < 0.0f) {
        // A rise stops it where it stood, upright.
        t->state = TUMBLING_RESTING;
        t->x = kept_x;
        t->y = kept_y;
        f[F_TILT] = 0.0f;
        f[F_SPEED] = 0.0f;
        return;
    }
    if (block_floor(t, 15.0f, 10.0f, 10, 30) > LEDGE_GAP) {
        // The front hangs over a ledge: it tips along its tilt instead of the move.
        t->state = TUMBLING_FALLING;
        const float a = f[F_TILT] * DEG_TO_RAD;
        const float c = std::cos(a) * f[F_SPEED], s = std::sin(a) * f[F_SPEED];
        t->x = kept_x + c;
        t->y = kept_y + s;
        f[F_VY] = s;
        f[F_VX] = c * 0.25f;
        f[F_TARGET_TILT] = block_heading(f[F_VY], f[F_VX]);
        return;
    }
    float a = std::atan2(dy, dx);
    if (a < 0.0f)
        a += 2.0f * PI;
    f[F_TARGET_TILT] = a * RAD_TO_DEG;
    f[F_VX] = std::cos(a) * f[F_SPEED];
    f[F_VY] = std::sin(a) * f[F_SPEED];
}

void block_land(Task* t, float depth)
{
    float* f = t->floats;
    t->y += depth;
    f[F_TILT] = f[F_TARGET_TILT] = 0.0f;
    se_play(SE_TUMBLE, GIM_SE_PRIORITY);
    for (int i = 0; i < LANDING_GLOWS; i++) {
        const int r = rng_below(101);
        // Back and up, 190 to 235 degrees.
        const float degrees = 190.0f + 45.0f * float(r) / 100.0f;
        fx_spawn_glow_particle(t->x + 5.0f, t->y, f[F_VX] * 1.2f, degrees * DEG_TO_RAD);
    }
    t->state = TUMBLING_SLIDING;  // on at the speed it had
}

// False when it fell out of the screen (ended with life 0).
bool block_fall(Task* t)
{
    float* f = t->floats;
    f[F_VY] += FALL_ACCEL;
    if (f[F_VY] > FALL_MAX)
        f[F_VY] = FALL_MAX;
    block_turn_toward_target(t, FALL_TILT_RATE);
    t->x += f[F_VX];
    t->y += f[F_VY];
    if (t->x - t->draw_x > OFF_SCREEN_X) {
        t->life = 0;
        return false;
    }
    const float wall = coll_wall_distance(nullptr, t, 0.0f, 10.0f, 1, 40, 30);
    if (wall < 0.0f)
        t->x += wall;
    if (t->y - t->draw_y > OFF_SCREEN_Y) {
        t->life = 0;
        return false;
    }
    const float floor = block_floor(t, 15.0f, 10.0f, 10, 30);
    if (floor < 0.0f) {
        block_land(t, floor);
        return true;
    }
    f[F_TARGET_TILT] = block_heading(f[F_VY], f[F_VX]);
    if (f[F_TARGET_TILT] > FALL_TILT_MAX)
        f[F_TARGET_TILT] = FALL_TILT_MAX;
    return true;
}

Task* block_follower(Task* t)
{
    return static_cast<Task*>(t->ptrs[0]);
}

void block_push(Task* t, Task* player)
{
    const Task* follower = block_follower(t);
    const bool pushed = player && follower && follower->box_contact == 1 && gim_player_facing_right() &&
                        gim_player_pushing(player);
    if (!pushed) {
        t->work[W_PUSH] = 0;
        return;
    }
    if (t->ints[P_FIXED] != 0 || ++t->work[W_PUSH] <= PUSH_FRAMES)
        return;
    t->state = TUMBLING_SLIDING;
    t->floats[F_SPEED] = 1.0f;
    t->work[W_PUSH] = 0;
    gim_play(SE_TUMBLE, TUMBLE_VOLUME, START_PITCH);
}

// What a player standing on it adds to the block's weight: more when landing.
void block_load(Task* t, const Task* player)
{
    const float dx = player->base_x - t->x;
    if (t->box_contact <= 1 || dx <= -20.0f || dx >= 20.0f || player->base_y + 48.0f > t->y + 30.0f)
        return;
    const float dy = gim_player_prev_dy();
    t->floats[F_LOAD] = dy > 0.0f ? PLAYER_LOAD + PLAYER_LOAD * dy : PLAYER_LOAD;
}

}  // namespace

void gim_tumbling_block_create(Task* t)
{
    gim_set_depth(t, GIM_DEPTH_OFFSET);
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->life = 1;
    for (int i = F_TILT; i <= F_LOAD; i++)
        t->floats[i] = 0.0f;
    t->state = TUMBLING_RESTING;
    t->work[W_PUSH] = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->orient = 0;
    t->update_fn = gim_tumbling_block_update;
    t->post_update_fn = gim_tumbling_block_post_update;
    t->queue_draw_fn = gim_tumbling_block_queue_draw;
    t->draw_fn = gim_tumbling_block_draw;
    t->after_hit_fn = gim_hit_clink;
    t->destroy_fn = obj_destroy_release_slot;
    t->ptrs[0] = obj_attach_follower(t);
}

bool gim_tumbling_block_update(Task* t)
{
    if (!flag_run_conditions(t))
        return false;  // life 1: the placement stays
    obj_refresh_scroll(t);
    switch (t->state) {
    case TUMBLING_RESTING: {
        const float d = block_floor(t, 10.0f, 10.0f, 20, 30);
        if (d > 0.0f && d < 10.0f)
            t->y += d;
        break;
    }
    case TUMBLING_SLIDING: block_slide(t); break;
    case TUMBLING_FALLING: return block_fall(t);
    default: break;
    }
    return true;
}

void gim_tumbling_block_post_update(Task* t)
{
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    if (t->state != TUMBLING_RESTING) {
        // Moving, it is neither solid nor a target: it crushes what lies ahead.
        const int32_t id = hitbox_next_id();
        hitbox_register(HITBOX_PLAYER_ATTACK, CRUSH_DAMAGE, sx + 25.0f, sy + 10.0f, 60.0f, 40.0f, t, id,
                        CRUSH_ATTRIBUTE, 0);
        return;
    }
    const float tilt = t->floats[F_TILT], vx = t->floats[F_VX], vy = t->floats[F_VY];
    coll_solidbox_add(sx, sy + 30.0f, 40.0f, 10.0f, tilt, 20.0f, 20.0f, t, vx, vy, 0);
    coll_solidbox_add(sx + 20.0f, sy + 10.0f, 39.0f, 30.0f, tilt, -20.0f, 30.0f, t, vx, vy, 0);
    coll_solidbox_add(sx - 15.0f, sy + 10.0f, 10.0f, 30.0f, tilt, 35.0f, 30.0f, block_follower(t), vx, vy,
                      SOLIDBOX_KIND_PUSHABLE);
    coll_solidbox_add(sx - 5.0f, sy + 10.0f, 19.0f, 30.0f, tilt, 35.0f, 30.0f, t, vx, vy, SOLIDBOX_KIND_PUSHABLE);
    hitbox_register(HITBOX_WEAPON_TARGET, 1, sx - 5.0f, sy, 50.0f, 40.0f, t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, sx, sy, 40.0f, 40.0f, t, 0, 0, 0);
}

// The player's collision writes the contact words during its update, which runs
// after the block's: push and load are read here, after every update.
void gim_tumbling_block_queue_draw(Task* t)
{
    t->floats[F_LOAD] = 0.0f;
    if (t->state == TUMBLING_RESTING) {
        Task* player = gim_player();
        block_push(t, player);
        if (player)
            block_load(t, player);
    }
    drawq_enqueue_self(t);
}

void gim_tumbling_block_draw(Task* t)
{
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_rect(&t->sprite, PICTURE_X, PICTURE_Y, PICTURE_W, PICTURE_H);
    math_set_rotation_about(t->floats[F_TILT], sx + 20.0f, sy + 40.0f);
    sprite_emit_quad_transformed(&t->sprite, sx - 5.0f, sy, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
