/*
 * Moves, tilts and draws a floating plank that the player can stand on. The update applies the
 * swing and vertical speeds kept in the task's floats and reads the liquid cell, and the
 * post-update registers the solid box at the new place. The queue-draw step then sets the speeds
 * for the next update, from the player's weight or from the pull back to level and the water, so a
 * landing moves the raft one frame later. draw_x and draw_y hold the scroll after
 * obj_refresh_scroll but the screen position after obj_screen_position, so the order of those
 * calls matters.
 */
#include "gimmicks/tilting_raft.h"

#include <cmath>
#include <cstdint>

#include "core/drawq.h"
#include "core/maths.h"
#include "render/view.h"
#include "world/objects.h"
#include "core/task.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

// F_ names index floats, W_ names work and P_ names ints, so F_VSPEED and W_IN_WATER share the
// number 1 but not a slot.
enum : int {
    F_ANGLE = 0,
    F_VSPEED = 1,
    F_SWING = 2,
    F_THRESHOLD = 3,
    F_SWING_MAX = 4,
    F_LIMIT = 5,
    F_MOVED = 6,
    W_IN_WATER = 1,
    P_THRESHOLD = 0,
    P_SWING_MAX = 1,
};

enum : uint8_t {
    WATER_FIRST = 5,  // the first liquid medium
    WATER_LAST = 13,
};

constexpr float LEVEL = 180.0f;
constexpr float DAMPING = 0.75f;        // of the swing limit at each passage through level
constexpr float LOWEST_ROW = 410.0f;
constexpr float ENTER_WATER = 0.85f;
constexpr float LEAVE_WATER = 0.75f;
// The threshold p0 is in the same unit. A player who is not moving down presses at most 10, so a
// threshold of 10 or more is passed only by a landing.
constexpr float PLAYER_LOAD = 10.0f;
constexpr float TILT_PER_LOAD = 0.002f;
constexpr float END_RELIEF = 0.01f;     // a player near an end presses less
constexpr float SINK_RATE = 0.014f;
constexpr float SPEED_MAX = 3.0f;
constexpr float RISE_MAX = -1.0f;
constexpr float SWING_BACK = 0.25f;
constexpr float BUOYANCY = 0.125f;

// The plank: a texel rectangle of the field's second area picture.
constexpr float PICTURE_X = 480.0f, PICTURE_Y = 40.0f, PICTURE_W = 100.0f, PICTURE_H = 20.0f;

// Turns the raft by one frame of swing. The old angle tells which side it was on, and so whether
// it passed level. Each passage shrinks the limit, 4 to 3 to 2.25, which makes the swing die out;
// without a passage the angle is clamped to the limit on its side.
void raft_swing(Task* t)
{
    float* f = t->floats;
    const float was = f[F_ANGLE];
    f[F_ANGLE] += f[F_SWING];
    if (was < LEVEL) {
        if (f[F_ANGLE] > LEVEL)
            f[F_LIMIT] *= DAMPING;
        else if (f[F_ANGLE] < LEVEL - f[F_LIMIT])
            f[F_ANGLE] = LEVEL - f[F_LIMIT];
    } else {
        if (f[F_ANGLE] < LEVEL)
            f[F_LIMIT] *= DAMPING;
        else if (f[F_ANGLE] > LEVEL + f[F_LIMIT])
            f[F_ANGLE] = LEVEL + f[F_LIMIT];
    }
}

// The player's weight on the raft: its swing, and true when it presses the raft
// down past its buoyancy.
bool raft_carry(Task* t, const Task* player, float sx)
{
    float* f = t->floats;
    const float dy = gim_player_prev_dy();
    const float d = dy > 0.0f ? PLAYER_LOAD + PLAYER_LOAD * dy : PLAYER_LOAD;
    // Leverage about the raft's middle, positive to the right. Thirty pixels off at load 10 gives
    // 300, which adds 0.6 to the swing.
    const float e = d * ((player->x + 20.0f) - (sx + 50.0f));
    const float most = f[F_SWING_MAX];
    f[F_SWING] += TILT_PER_LOAD * e;
    if (f[F_SWING] > most) {
        f[F_SWING] = most;
        f[F_LIMIT] = most;
    } else if (f[F_SWING] < -most) {
        f[F_SWING] = -most;
        f[F_LIMIT] = most;
    } else {
        f[F_LIMIT] = most - f[F_SWING];
    }
    // In the same example m is 10 - 3 = 7; over a threshold of 5 the speed grows by 0.014 * 2 =
    // 0.028 a frame. At 100 pixels off nothing is left.
    float m = d - END_RELIEF * std::fabs(e);
    if (m < 0.0f)
        m = 0.0f;
    // The swing is already changed here, so a player too light to sink the raft still tilts it,
    // and the caller runs raft_float on top.
    if (m <= f[F_THRESHOLD])
        return false;
    f[F_VSPEED] += SINK_RATE * (m - f[F_THRESHOLD]);
    if (f[F_VSPEED] > SPEED_MAX)
        f[F_VSPEED] = SPEED_MAX;
    return true;
}

// Unloaded: back toward level, up in water, down out of it.
void raft_float(Task* t)
{
    float* f = t->floats;
    // At exactly 180 the swing is left alone, so a level raft without swing stays still.
    if (f[F_ANGLE] < LEVEL) {
        f[F_SWING] += SWING_BACK;
        if (f[F_SWING] > f[F_LIMIT])
            f[F_SWING] = f[F_LIMIT];
    } else if (f[F_ANGLE] > LEVEL) {
        f[F_SWING] -= SWING_BACK;
        if (f[F_SWING] < -f[F_LIMIT])
            f[F_SWING] = -f[F_LIMIT];
    }
    // From rest it takes 8 frames to reach the full rising speed of 1 and 24 to reach the full
    // falling speed of 3.
    if (t->work[W_IN_WATER]) {
        f[F_VSPEED] -= BUOYANCY;
        if (f[F_VSPEED] < RISE_MAX)
            f[F_VSPEED] = RISE_MAX;
    } else {
        f[F_VSPEED] += BUOYANCY;
        if (f[F_VSPEED] > SPEED_MAX)
            f[F_VSPEED] = SPEED_MAX;
    }
}

}  // namespace

void gim_pendulum_create(Task* t)
{
    float* f = t->floats;
    f[F_ANGLE] = LEVEL;
    f[F_VSPEED] = f[F_SWING] = f[F_MOVED] = 0.0f;
    f[F_THRESHOLD] = float(t->ints[P_THRESHOLD]);
    // p1 bounds both the swing speed and, at first, the angle: 4 means 4 degrees a frame and 176
    // to 184.
    f[F_SWING_MAX] = f[F_LIMIT] = float(t->ints[P_SWING_MAX]);
    t->work[W_IN_WATER] = 1;
    t->state = 0;
    t->anim_seq = 0;
    t->life = 1;
    t->orient = GIM_MIRRORED;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    gim_set_depth(t, GIM_DEPTH_OFFSET);
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->update_fn = gim_pendulum_update;
    t->post_update_fn = gim_pendulum_post_update;
    t->queue_draw_fn = gim_pendulum_queue_draw;
    t->draw_fn = gim_pendulum_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
}

bool gim_pendulum_update(Task* t)
{
    obj_refresh_scroll(t);
    const float scroll_x = t->draw_x, scroll_y = t->draw_y;
    raft_swing(t);

    const float old_y = t->y;
    t->y += t->floats[F_VSPEED];
    const float sy = t->y - scroll_y;  // the water is read here, before the lowest row holds it
    if (sy > LOWEST_ROW)
        t->y = scroll_y + LOWEST_ROW;
    // Taken after the clamp, so it is the real movement: from row 409 at speed 3 it is 1, then 0.
    // The speed itself is not reset.
    t->floats[F_MOVED] = t->y - old_y;

    const uint8_t cell = coll_cell_at(t->x - scroll_x + 50.0f, sy + 5.0f);
    const bool water = cell >= WATER_FIRST && cell <= WATER_LAST;
    // The factors apply only on the frame the medium changes, which is why the last answer is kept
    // in work.
    if (water) {
        if (!t->work[W_IN_WATER])
            t->floats[F_VSPEED] *= ENTER_WATER;
        t->work[W_IN_WATER] = 1;
    } else {
        if (t->work[W_IN_WATER])
            t->floats[F_VSPEED] *= LEAVE_WATER;
        t->work[W_IN_WATER] = 0;
    }
    return true;
}

void gim_pendulum_post_update(Task* t)
{
    obj_screen_position(t);
    const float angle = t->floats[F_ANGLE];
    // Moves level from a half turn to a whole one: 184 becomes 4, 176 becomes 356 and 180 becomes
    // 360.
    const float turn = angle > LEVEL ? angle - LEVEL : angle + LEVEL;
    coll_solidbox_add(t->draw_x + 10.0f, t->draw_y, 89.0f, 22.0f, turn, 40.0f, 1.0f, t, 0.0f, t->floats[F_MOVED], 0);
}

// The player's collision writes the contact word during its update, which runs
// after the raft's: its weight is read here, after every update.
void gim_pendulum_queue_draw(Task* t)
{
    // While either flag is set the speeds keep their values, since neither load nor float runs.
    if (!(flag_words[0] & (uint32_t(FW0_SCROLL_HELD) | uint32_t(GIM_FW0_MENU_OPEN)))) {
        obj_screen_position(t);
        const Task* player = gim_player();
        const bool loaded = player && t->box_contact > 1 && raft_carry(t, player, t->draw_x);
        if (!loaded)
            raft_float(t);
    }
    // Drawn while the field is held too.
    drawq_enqueue_self(t);
}

void gim_pendulum_draw(Task* t)
{
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    gx_set_blend_preset(2);
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_rect(&t->sprite, PICTURE_X, PICTURE_Y, PICTURE_W, PICTURE_H);
    math_set_rotation_about(t->floats[F_ANGLE], sx + 50.0f, sy + 10.0f);
    sprite_emit_quad_transformed(&t->sprite, sx, sy, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
