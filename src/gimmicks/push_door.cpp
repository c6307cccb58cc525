/*
 * Runs a door that opens after the player has leaned on it long enough and shuts again once the
 * player is far away. The state moves from closed to opening, open, closing and back to closed.
 * Pushing is counted from the queue-draw step, while the update step drives the other three
 * states. One work counter serves both as the push count and as the frame timer of the animation,
 * so it is zeroed wherever one use hands over to the other. The door is solid only while closed.
 */
#include "gimmicks/push_door.h"

#include <algorithm>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

enum : int {
    F_TEXEL_X = 0,
    F_TEXEL_Y = 1,
    F_SHAKE_DIR = 3,
    DEPTH_CLOSED = 9,
    PUSH_FRAMES = 60,
    STEP_FRAMES = 3,
    CREAK_EVERY = 15,
    SE_OPEN = 31,
    SE_CLOSE = 11,
    SE_CREAK = 151,
    CREAK_VOLUME = 120,
    CLOSE_VOLUME = 100,
    DUST_CLASS = 6,
    DUST_GREY = 127,
    HEIGHT = 60,
    CONTACT_SIDE = 1,
    SOLID_KIND_PUSHABLE = 1,
};

constexpr float CREAK_PITCH = -175.0f;
constexpr float CLOSE_DISTANCE = 80.0f;

// The cells lie side by side in the texture, each starting where the previous one ends: 20 + 32 =
// 52, 52 + 40 = 92. The mirrored shift is the width less 20 in the first four cells, but 36 for
// the 58 wide last one, so it cannot be computed from the width.
struct DoorCell {
    float texel_x, width, mirrored_shift;
};
constexpr DoorCell door_cells[PUSH_DOOR_LAST_CELL + 1] = {
    {0.0f, 20.0f, 0.0f}, {20.0f, 32.0f, 12.0f}, {52.0f, 40.0f, 20.0f}, {92.0f, 52.0f, 32.0f}, {144.0f, 58.0f, 36.0f},
};

bool door_mirrored(const Task* t)
{
    return t->ints[PUSH_DOOR_P_MIRRORED] != 0;
}

void door_dust(Task* t)
{
    fx_spawn_dust_cloud(t->list, t->view, DUST_CLASS, t->x, t->y + 58.0f, 20.0f, 2.0f, DUST_GREY, DUST_GREY,
                        DUST_GREY);
}

// One frame of pushing: counted, or the count and shake reset when it does not count.
void door_push(Task* t)
{
    Task* p = gim_player();
    float& shake = t->floats[PUSH_DOOR_FLOAT_SHAKE];
    int32_t& counter = t->work[PUSH_DOOR_WORK_COUNTER];
    const bool facing_in = door_mirrored(t) ? !gim_player_facing_right() : gim_player_facing_right();
    if (!p || !gim_player_pushing(p) || !facing_in) {
        counter = 0;
        shake = 0.0f;
        return;
    }
    // The count is raised before the test, so 60 counted frames only shake the door and the 61st
    // opens it.
    if (++counter > PUSH_FRAMES) {
        t->state = PUSH_DOOR_OPENING;
        counter = 0;
        se_play(SE_OPEN, GIM_SE_PRIORITY);
        shake = 0.0f;
        t->floats[F_SHAKE_DIR] = 0.0f;
        gim_set_depth(t, 0);
        return;
    }
    // The shake changes on odd counts only, so each offset holds for two frames. From rest, count
    // 1 moves the door one unit, count 3 puts it back with a puff of dust, and count 5 moves it
    // again. A mirrored door shakes towards the left instead.
    if (counter % 2 == 1) {
        float& dir = t->floats[F_SHAKE_DIR];
        if (!door_mirrored(t)) {
            if (shake > 0.0f) {
                shake = 0.0f;
                dir = -1.0f;
                door_dust(t);
            } else {
                shake = 1.0f;
                dir = 1.0f;
            }
        } else if (shake >= 0.0f) {
            shake = -1.0f;
            dir = -1.0f;
        } else {
            shake = 0.0f;
            dir = 1.0f;
            door_dust(t);
        }
    }
    // Creaks fall on counts 1, 16, 31 and 46; count 61 has already returned above to open the
    // door.
    if (counter % CREAK_EVERY == 1)
        gim_play(SE_CREAK, CREAK_VOLUME, CREAK_PITCH);
}

}  // namespace

void gim_proximity_door_create(Task* t)
{
    t->state = PUSH_DOOR_CLOSED;
    t->anim_seq = 0;
    t->work[PUSH_DOOR_WORK_COUNTER] = 0;
    // Only the low 16 bits count, read as signed, so 65535 gives -1.
    t->floats[F_TEXEL_X] = float(int16_t(t->ints[PUSH_DOOR_P_TEXEL_X]));
    t->floats[F_TEXEL_Y] = float(int16_t(t->ints[PUSH_DOOR_P_TEXEL_Y]));
    t->floats[PUSH_DOOR_FLOAT_SHAKE] = 0.0f;
    t->floats[F_SHAKE_DIR] = 0.0f;
    t->orient = door_mirrored(t) ? GIM_MIRRORED : 0;
    gim_init_picture_sprite(t, t->ints[PUSH_DOOR_P_PICTURE]);
    gim_set_depth(t, DEPTH_CLOSED);
    t->life = 1;
    t->update_fn = gim_proximity_door_update;
    t->queue_draw_fn = gim_proximity_door_queue_draw;
    t->post_update_fn = gim_proximity_door_post_update;
    t->draw_fn = gim_proximity_door_draw;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_proximity_door_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& counter = t->work[PUSH_DOOR_WORK_COUNTER];
    switch (t->state) {
    case PUSH_DOOR_OPENING:
        if (++counter >= STEP_FRAMES) {
            counter = 0;
            // With five cells, the four steps of three frames each open the door in 12 updates.
            if (++t->anim_seq >= PUSH_DOOR_LAST_CELL)
                t->state = PUSH_DOOR_OPEN;
        }
        break;
    case PUSH_DOOR_OPEN:
        if (const Task* p = gim_player()) {
            // The two offsets add up to 30: with the player's base_x 50 to the right of the door's
            // x, d is exactly 80 and the door stays open. It closes beyond that, or more than 110
            // to the left. Without a player it stays open.
            const float d = p->base_x + 20.0f - (t->x - 10.0f);
            if (d > CLOSE_DISTANCE || d < -CLOSE_DISTANCE) {
                t->state = PUSH_DOOR_CLOSING;
                counter = 0;
                gim_play(SE_CLOSE, CLOSE_VOLUME, 0.0f);
            }
        }
        break;
    case PUSH_DOOR_CLOSING:
        if (++counter >= STEP_FRAMES) {
            counter = 0;
            if (t->anim_seq > 0)
                t->anim_seq--;
            if (t->anim_seq == 0) {
                t->state = PUSH_DOOR_CLOSED;
                // The depth set to 0 on opening is kept through the whole closing animation and
                // returns only with the last cell.
                gim_set_depth(t, DEPTH_CLOSED);
            }
        }
        break;
    default: break;
    }
    return true;
}

void gim_proximity_door_queue_draw(Task* t)
{
    if (t->state == PUSH_DOOR_CLOSED && t->box_contact == CONTACT_SIDE)
        door_push(t);
    drawq_enqueue_self(t);
}

void gim_proximity_door_post_update(Task* t)
{
    // Adding no box in the other states is what lets the player through, from the first opening
    // step until the door has fully shut.
    if (t->state != PUSH_DOOR_CLOSED)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // The pivot never turns the box (angle 0); it is given as the game gives it.
    coll_solidbox_add(sx - 10.0f, sy, 39.0f, float(HEIGHT), 0.0f, sx + 10.0f, sy + 30.0f, t, 0.0f, 0.0f,
                      SOLID_KIND_PUSHABLE);
}

void gim_proximity_door_draw(Task* t)
{
    obj_prepare_draw(t);
    const DoorCell& c = door_cells[std::min<int32_t>(t->anim_seq, PUSH_DOOR_LAST_CELL)];
    sprite_set_uv_rect(&t->sprite, t->floats[F_TEXEL_X] + c.texel_x, t->floats[F_TEXEL_Y], c.width, float(HEIGHT));
    float x = t->draw_x + t->floats[PUSH_DOOR_FLOAT_SHAKE];
    // Mirrored cells are moved left as they widen, so the door swings out to the other side; the
    // closed cell has no shift.
    if (door_mirrored(t))
        x -= c.mirrored_shift;
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, x, t->draw_y, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
