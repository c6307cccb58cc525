#include "gimmicks/moving_panel.h"

#include <cstdint>
#include <initializer_list>

#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "gimmicks/gimmick.h"
#include "player/player.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/solid.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// Placement parameters.
enum : int {
    P_TEXTURE = 0,
    P_TEXEL_X = 1,
    P_TEXEL_Y = 2,
    P_PICTURE_W = 3,
    P_PICTURE_H = 4,
    P_BOX_X = 5,
    P_BOX_Y = 6,
    P_BOX_W = 7,  // the box is 20 wider
    P_BOX_H = 8,
    P_LEFT = 9,   // negative: x wraps around the room
    P_TOP = 10,   // negative: y wraps around the room
    P_RANGE_X = 11,
    P_RANGE_Y = 12,
    P_DIRECTION = 13,
    P_TURNS = 14,
    P_SPEED = 17,
};

enum : int {
    F_VX = 0,
    F_VY = 1,
    F_ROOM_W = 2,
    F_ROOM_H = 3,
    F_SPEED = 4,
    F_BOX_W = 5,
    F_BOX_H = 6,
    F_RETURN_Y = 7,
    F_LANDING_FALL = 8,
    W_COUNTER = 0,
    W_LAST_CONTACT = 1,
    W_SIDE = 2,
    W_BAND = 3,
};

enum : int {
    SIDE_LEFT = 1,
    SIDE_RIGHT = 2,
    SOLIDBOX_KIND_CARRIER = 2,
    SE_BOUNCE = 16,
    BOUNCE_VOLUME = 122,
    BOUNCE_SHAKES = 2,
    REST_FRAMES = 61,
    SECOND_AREA_TEXTURE = 2,  // p0 from here on: the field's second area picture
    SCREEN_HEIGHT = 480,
    SNAP_ROWS = 48,  // a panel this close under a screen's top is moved clear of it
    SNAP_Y = 49,
};

constexpr float BOUNCE_PITCH = -475.0f;
constexpr float VELOCITY_FACTOR = 1.005f;
constexpr float HARD_LANDING = 24.0f;
constexpr float BOX_X_BACK = 10.0f;  // the box starts 10 left of x + p5

int32_t param(const Task* t, int n)
{
    return t->ints[n];
}

// Each component is cut to whole pixels: hundredths truncated, then divided with
// the remainder dropped.
void panel_set_velocity(Task* t)
{
    const float direction = float(param(t, P_DIRECTION));
    const float vx = math_cos_deg(direction) * VELOCITY_FACTOR * t->floats[F_SPEED];
    const float vy = math_sin_deg(direction) * VELOCITY_FACTOR * t->floats[F_SPEED];
    t->floats[F_VX] = float(int32_t(vx) / 100);
    t->floats[F_VY] = float(int32_t(vy) / 100);
}

float panel_box_left(const Task* t, float sx)
{
    return sx - BOX_X_BACK + float(param(t, P_BOX_X));
}

// The player's body rows overlap the box's height band.
bool panel_player_in_band(const Task* t, const Task* player, float sy)
{
    const float top = sy + float(param(t, P_BOX_Y));
    return player->y + 12.0f <= top + float(param(t, P_BOX_H)) && player->y + 48.0f >= top;
}

// Leaving by more than its size on one side brings it back at the other.
void panel_wrap(float& v, float size, float room)
{
    if (v < -size)
        v = room;
    else if (v > room)
        v = -size;
}

void panel_start_bounce(Task* t, int32_t state, float scroll_x, float scroll_y)
{
    t->work[W_COUNTER] = 0;
    flag_words[0] |= GIM_FW0_EDGES_HELD;
    t->state = state;
    const float sx = t->x - scroll_x, sy = t->y - scroll_y;
    if (sx > 0.0f && sx < float(ROOM_SCREEN_WIDTH) && sy > 0.0f && sy < float(ROOM_SCREEN_HEIGHT))
        gim_play(SE_BOUNCE, BOUNCE_VOLUME, BOUNCE_PITCH);
}

// The fourth frame of a shake: twice round the shake, then the rest.
void panel_count_shake(Task* t, int32_t first)
{
    flag_words[0] &= ~GIM_FW0_EDGES_HELD;
    if (++t->work[W_COUNTER] >= BOUNCE_SHAKES) {
        t->work[W_COUNTER] = 0;
        t->state = PANEL_REST;
    } else {
        t->state = first;
    }
}

// The move of state 0 with its limits; true when a limit stopped it.
bool panel_travel(Task* t, float scroll_x, float scroll_y)
{
    t->aux[0] = t->x;
    t->aux[1] = t->y;
    t->aux[2] = t->z;
    t->x += t->floats[F_VX];
    t->y += t->floats[F_VY];
    bool hit = false;

    const int32_t left = param(t, P_LEFT);
    if (left >= 0) {
        const float right = float(left + param(t, P_RANGE_X) - param(t, P_BOX_W) - param(t, P_BOX_X));
        if (t->x < float(left)) {
            t->x = float(left);
            hit = true;
        } else if (t->x > right) {
            t->x = right;
            hit = true;
        }
    } else {
        panel_wrap(t->x, float(param(t, P_PICTURE_W)), t->floats[F_ROOM_W]);
    }

    const int32_t top = param(t, P_TOP);
    if (top >= 0) {
        const float bottom = float(top + param(t, P_RANGE_Y) - param(t, P_BOX_H) - param(t, P_BOX_Y));
        if (t->y < float(top)) {
            t->y = float(top);
            panel_start_bounce(t, PANEL_TOP_BOUNCE, scroll_x, scroll_y);
            hit = true;
        } else if (t->y > bottom) {
            t->y = bottom;
            panel_start_bounce(t, PANEL_BOTTOM_BOUNCE, scroll_x, scroll_y);
            hit = true;
        }
    } else {
        panel_wrap(t->y, float(param(t, P_PICTURE_H)), t->floats[F_ROOM_H]);
    }
    return hit;
}

// A player between the panel and terrain in the direction it moves would be
// crushed: the panel shakes or jolts instead. True when it did.
bool panel_squeeze(Task* t, const Task* player, float scroll_x, float scroll_y)
{
    const float bx = player->base_x + 10.0f, by = player->base_y + 12.0f;
    const float sx = t->x - scroll_x, sy = t->y - scroll_y;
    const float width = float(param(t, P_BOX_W));
    const bool rising = param(t, P_DIRECTION) > 180;
    const float strip_y = rising ? t->y - 20.0f : t->y + 20.0f;
    const float strip_h = rising ? 20.0f : 60.0f;
    if (!math_rects_overlap(bx, by, 20.0f, 36.0f, t->x, strip_y, width, strip_h))
        return false;
    const uint8_t cell = coll_rect_hits_terrain(sx, rising ? sy - 60.0f : sy + 60.0f, param(t, P_BOX_W), 20);
    if (!(cell & COLL_TERRAIN_BIT))
        return false;
    t->state = rising ? PANEL_BOTTOM_BOUNCE : PANEL_SQUEEZE_JOLT;
    t->floats[F_RETURN_Y] = t->y;
    return true;
}

// One frame of a bounce, the rest after it, or a jolt.
void panel_shake_step(Task* t)
{
    float& y = t->y;
    switch (t->state) {
    case PANEL_TOP_BOUNCE:
        t->floats[F_RETURN_Y] = y;
        y -= 1.0f;
        t->state = 102;
        break;
    case 102: y += 1.0f; t->state = 103; break;
    case 103: y += 1.0f; t->state = 104; break;
    case 104:
        y -= 1.0f;
        panel_count_shake(t, PANEL_TOP_BOUNCE);
        break;
    case PANEL_BOTTOM_BOUNCE:
        t->floats[F_RETURN_Y] = y;
        y += 1.0f;
        t->state = 107;
        break;
    case 107: y -= 1.0f; t->state = 108; break;
    case 108: y -= 1.0f; t->state = 109; break;
    case 109:
        y += 1.0f;
        panel_count_shake(t, PANEL_BOTTOM_BOUNCE);
        break;
    case PANEL_REST:
        if (++t->work[W_COUNTER] >= REST_FRAMES) {
            t->state = 0;
            y = t->floats[F_RETURN_Y];
        }
        break;
    case PANEL_JOLT:
        t->floats[F_RETURN_Y] = y;
        y += 2.0f;
        t->state = 201;
        break;
    case 201: y += 1.0f; t->state = 202; break;
    case 202: y += 0.5f; t->state = 203; break;
    case 203: t->state = 204; break;
    case 204: y -= 1.0f; t->state = 205; break;
    case PANEL_SQUEEZE_JOLT: y -= 1.5f; t->state = 206; break;
    case 206: y += 0.5f; t->state = 207; break;
    case 207:
        t->state = 0;
        flag_words[0] &= ~GIM_FW0_EDGES_HELD;
        y = t->floats[F_RETURN_Y];
        break;
    default: break;
    }
}

}  // namespace

void gim_moving_panel_create(Task* t)
{
    t->state = 0;
    t->floats[F_SPEED] = float(param(t, P_SPEED));
    panel_set_velocity(t);
    ViewRecord* view = t->view < 2 ? &view_records[t->view] : nullptr;
    t->ptrs[0] = view;
    t->floats[F_ROOM_W] = view ? view->room_width * float(MAP_TILE) : 0.0f;
    t->floats[F_ROOM_H] = view ? view->room_height * float(MAP_TILE) : 0.0f;
    t->floats[F_BOX_W] = float(param(t, P_BOX_W) + 20);
    t->floats[F_BOX_H] = float(param(t, P_BOX_H));
    t->floats[F_RETURN_Y] = t->y;
    t->floats[F_LANDING_FALL] = 0.0f;
    for (int w : {W_COUNTER, W_LAST_CONTACT, W_SIDE, W_BAND})
        t->work[w] = 0;
    gim_set_depth(t, GIM_DEPTH_OFFSET);
    t->aux[0] = t->x;
    t->aux[1] = t->y;
    t->aux[2] = t->z;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    if (param(t, P_TEXTURE) < SECOND_AREA_TEXTURE)
        room_init_tile_sprite(&t->sprite, t->field_buf);
    else
        room_init_tile_sprite2(&t->sprite, t->field_buf);
    sprite_set_uv_rect(&t->sprite, float(param(t, P_TEXEL_X)), float(param(t, P_TEXEL_Y)),
                       float(param(t, P_PICTURE_W)), float(param(t, P_PICTURE_H)));
    t->update_fn = gim_moving_panel_update;
    t->post_update_fn = gim_moving_panel_post_update;
    t->after_hit_fn = gim_moving_panel_after_hit;
    t->draw_fn = gim_moving_panel_draw;
    t->queue_draw_fn = gim_moving_panel_queue_draw;
    t->destroy_fn = gim_moving_panel_destroy;
}

bool gim_moving_panel_update(Task* t)
{
    Task* player = gim_player();
    obj_refresh_scroll(t);
    const float scroll_x = t->draw_x, scroll_y = t->draw_y;
    // A rider is carried by its own collision: the side tests are for a player beside it.
    const bool beside = player && t->work[W_LAST_CONTACT] == 0;
    if (beside) {
        const float sy = t->y - scroll_y;
        const float left = panel_box_left(t, t->x - scroll_x), right = left + t->floats[F_BOX_W];
        const float px = player->x + 19.0f;
        t->work[W_BAND] = panel_player_in_band(t, player, sy) ? 1 : 0;
        t->work[W_SIDE] = left > px ? SIDE_LEFT : px > right ? SIDE_RIGHT : 0;
    }

    bool hit = false;
    if (t->state == 0) {
        hit = panel_travel(t, scroll_x, scroll_y);
        if (player && panel_squeeze(t, player, scroll_x, scroll_y))
            hit = true;
    } else {
        panel_shake_step(t);
    }
    if (hit && param(t, P_TURNS) == 1) {
        t->ints[P_DIRECTION] = (param(t, P_DIRECTION) + 180) % 360;
        panel_set_velocity(t);
    }

    if (beside && t->work[W_SIDE] != 0) {
        const float sy = t->y - scroll_y;
        const float left = panel_box_left(t, t->x - scroll_x), right = left + t->floats[F_BOX_W];
        const float px = player->x + 19.0f;
        if (panel_player_in_band(t, player, sy) && px >= left && px <= right)
            player->x = t->work[W_SIDE] == SIDE_LEFT ? left - 20.0f : right - 18.0f;
    }
    return true;
}

void gim_moving_panel_post_update(Task* t)
{
    obj_screen_position(t);
    coll_solidbox_add(panel_box_left(t, t->draw_x), t->draw_y + float(param(t, P_BOX_Y)), t->floats[F_BOX_W],
                      t->floats[F_BOX_H], 0.0f, 0.0f, 0.0f, t, t->x - t->aux[0], t->y - t->aux[1],
                      SOLIDBOX_KIND_CARRIER);
}

// The player's collision writes the contact word during its own update, after
// the panel's: what it did this frame is read here, once every update has run.
void gim_moving_panel_queue_draw(Task* t)
{
    Task* player = gim_player();
    const int32_t contact = t->box_contact;
    if (player && contact != 0 && t->work[W_LAST_CONTACT] == 0) {
        t->floats[F_LANDING_FALL] = player_state.fall_dist;
        if (t->floats[F_LANDING_FALL] > HARD_LANDING && t->state == 0) {
            t->state = PANEL_JOLT;
            flag_words[0] |= GIM_FW0_EDGES_HELD;
        }
    }
    t->work[W_LAST_CONTACT] = contact;
    // While a scroll holds the field, a panel just inside the top of a screen
    // moves clear of the edge the player is crossing.
    if (player && contact == 0 && (flag_words[0] & FW0_SCROLL_HELD) &&
        (player->state == PLAYER_FALLING || player->state == PLAYER_AIR) && t->view == view_index &&
        player->ptrs[0] != t && player->base_y < t->y) {
        const int32_t whole = int32_t(t->y);
        if (whole % SCREEN_HEIGHT < SNAP_ROWS)
            t->y = float(whole - whole % SNAP_ROWS + SNAP_Y);
    }
    drawq_enqueue_self(t);
}

bool gim_moving_panel_after_hit(Task* t)
{
    return gim_moving_panel_conditions_hold(t);
}

bool gim_moving_panel_conditions_hold(Task* t)
{
    return flag_conditions_hold(t->gate_param, static_cast<const PlacementFlagOp*>(t->gate_ref));
}

void gim_moving_panel_draw(Task* t)
{
    // A picture of no size shows nothing.
    if (param(t, P_PICTURE_W) <= 0 || param(t, P_PICTURE_H) <= 0)
        return;
    obj_prepare_draw(t);
    sprite_draw_quad(&t->sprite, t->draw_x, t->draw_y, t->z, t->orient);
}

void gim_moving_panel_destroy(Task*)
{
    flag_words[0] &= ~GIM_FW0_EDGES_HELD;
}
