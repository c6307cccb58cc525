#include "gimmicks/push_block.h"

#include <cmath>
#include <cstdint>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    P_PUSH_DAMAGE = 0,
    P_FALL_DAMAGE = 1,
    F_SPEED = 0,
    F_FALL = 1,
    F_ROLLED = 2,
    F_MOVE_X = 3,
    F_MOVE_Y = 4,
    F_TILT = 6,
    F_PUSHED = 15,
    W_LEFT_COUNT = 2,
    W_RIGHT_COUNT = 3,
    W_DIR = 4,
    W_STACKED = 5,
    W_ARMED = 6,
    W_SETTLE = 7,
    PTR_HINT = 0,
    DIR_LEFT = 0,
    DIR_RIGHT = 1,
};

enum : int {
    SE_PUSH = 41,
    SE_LAND = 17,
    TIP_VOLUME = 120,
    EVENT_SET = 27,  // the field's event pictures
    EFFECT_SET = 26,
    BLOCK_CELL = 1,
    SWITCH_CELL = 17,
    HINT_CELL = 24,
    BLOCK_DEPTH = 7,
    SOLIDBOX_KIND_PUSHABLE = 1,
    SOLIDBOX_KIND_PLAIN = 0,
    PUSH_ITEM = 39,  // eases pushing
    DUST_FALL = 2,
    DUST_RIGHT = 3,
    DUST_LEFT = 4,
};

constexpr float TIP_PITCH = 30.0f;
constexpr float UNSUPPORTED = 9.9f;
constexpr float SCREEN_RIGHT = 600.0f;
constexpr float FALL_END_Y = 460.0f;
constexpr int32_t CRUSH_ATTRIBUTE = 0x200000;  // a pushed or falling block's blow

float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}
float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

float floor_at(Task* t, float ox, float oy, int32_t w, int32_t h)
{
    return coll_floor_distance(nullptr, t, ox, oy, w, h);
}

// How far below the block the top of another solid box lies, under its two
// inner columns; 10 when none is there.
float box_floor_distance(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    float best = 10.0f;
    for (float column : {10.0f, 29.0f}) {
        if (!coll_solidbox_hit_rect_any(sx + column, sy + 30.0f, 0.0f, 20.0f, t))
            continue;
        const float d = coll_result()->slot[CQ_HIT_CORNERS + 1].f - (sy + 40.0f);
        if (d < best)
            best = d;
    }
    return best;
}

bool unsupported(Task* t)
{
    return floor_at(t, 0.0f, 0.0f, 39, 40) > UNSUPPORTED && box_floor_distance(t) > UNSUPPORTED;
}

Task* block_hint(Task* t)
{
    return static_cast<Task*>(t->ptrs[PTR_HINT]);
}

void set_hint(Task* t, int32_t state)
{
    if (Task* h = block_hint(t))
        h->state = state;
}

// A fraction above one half rounds up.
float round_half_up(float v)
{
    const float f = std::floor(v);
    return v - f > 0.5f ? f + 1.0f : f;
}

void start_tipping(Task* t, int32_t dir, bool arm)
{
    t->state = PUSH_BLOCK_TIPPING;
    if (arm)
        t->work[W_ARMED] = 1;
    t->y += 2.0f;
    if (t->work[W_DIR] != dir)
        t->floats[F_SPEED] = 0.0f;
    t->work[W_DIR] = dir;
    t->floats[F_ROLLED] = 0.0f;
}

// Moving right, a box met ahead sets the block back to its edge; moving left, the
// same against a box behind its left edge.
void push_out(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    if (t->work[W_DIR] == DIR_RIGHT) {
        if (coll_solidbox_hit_rect_any(sx + 28.0f, sy + 1.0f, 4.0f, 36.0f, t)) {
            const float d = coll_result()->slot[CQ_HIT_CORNERS].f - (sx + 29.0f);
            if (d < 0.0f)
                t->x += d;
        }
    } else if (coll_solidbox_hit_rect_any(sx + 8.0f, sy + 1.0f, 4.0f, 36.0f, t)) {
        const float d = coll_result()->slot[CQ_HIT_CORNERS].f - (sx + 9.0f);
        if (d > 0.0f)
            t->x += d;
    }
}

void lock_on_switch(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    if (!coll_solidbox_hit_rect_any(sx + 18.0f, sy + 38.0f, 4.0f, 4.0f, t))
        return;
    Task* sw = static_cast<Task*>(coll_result()->ref[CQ_OWNER_REF]);
    if (!sw || sw->create_fn != gim_push_block_switch_create || sw->state != PUSH_SWITCH_RAISED)
        return;
    const float dx = sw->x - t->x;
    if (!(dx > -1.5f && dx < 1.5f))
        return;
    t->x = sw->x;
    t->y = sw->y - 40.0f;
    sw->state = PUSH_SWITCH_PRESSED;
    t->floats[F_TILT] = t->floats[F_MOVE_X] = t->floats[F_MOVE_Y] = 0.0f;
    t->floats[F_FALL] = t->floats[F_SPEED] = 0.0f;
    t->state = PUSH_BLOCK_LOCKED;
    set_hint(t, PUSH_HINT_ON_BLOCK);
}

// Where a tipped block starts its fall: against the block it rolled off, or on
// the cell edge of the ledge.
void align_fall(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    const CollQueryResult* r = coll_result();
    if (t->work[W_DIR] == DIR_RIGHT) {
        if (coll_solidbox_hit_point(sx - 2.5f, sy + 40.0f, t))
            t->x = r->slot[CQ_POINT_CORNERS + 2].f - 9.0f + t->draw_x;
        else if (coll_rect_solid(sx - 2.0f, sy + 40.0f, 3, 2) & COLL_TERRAIN_BIT)
            t->x = std::floor(t->x / 10.0f) * 10.0f;
    } else {
        if (coll_solidbox_hit_point(sx + 41.5f, sy + 40.0f, t)) {
            t->x = r->slot[CQ_POINT_CORNERS].f - 30.0f + t->draw_x;
        } else if (coll_rect_solid(sx + 40.0f, sy + 40.0f, 3, 2) & COLL_TERRAIN_BIT) {
            const float f = std::floor(t->x / 10.0f) * 10.0f;
            t->x = t->x - f > 4.0f ? f + 10.0f : f;
        }
    }
}

void dust_burst(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + 20.0f, t->y + 40.0f, 40.0f);
}

// The angle of the movement, turned half round when it points backward, so the
// block leans with the slope it slides on.
float movement_tilt(float dx, float dy)
{
    float a = std::atan2(dy, dx) * 180.0f / 3.14159265358979f;
    if (a < 0.0f)
        a += 360.0f;
    if (a > 90.0f && a < 270.0f)
        a -= 180.0f;
    return a < 0.0f ? a + 360.0f : a;
}

// The end of a frame's move: what it moved, and a move against the push undone.
void take_movement(Task* t, float old_x, float old_y)
{
    float mx = t->x - old_x;
    if ((t->work[W_DIR] == DIR_RIGHT && mx < 0.0f) || (t->work[W_DIR] == DIR_LEFT && mx > 0.0f)) {
        t->x = old_x;
        mx = 0.0f;
    }
    t->floats[F_MOVE_X] = mx;
    t->floats[F_MOVE_Y] = t->y - old_y;
}

void step_pushed(Task* t)
{
    float* f = t->floats;
    const bool right = t->work[W_DIR] == DIR_RIGHT;
    const float old_x = t->x, old_y = t->y;
    coll_move(t, right ? 1 : 0, f[F_SPEED], 0.0f, 0.0f, 40.0f, 40.0f, 1, 0);
    push_out(t);
    if (screen_x(t) < 0.0f)
        t->x = t->draw_x;
    else if (screen_x(t) > SCREEN_RIGHT)
        t->x = t->draw_x + SCREEN_RIGHT;
    take_movement(t, old_x, old_y);
    const float mx = f[F_MOVE_X];
    if (t->work[W_ARMED] && std::fabs(mx) > 0.2f) {
        t->work[W_ARMED] = 0;
        se_play(SE_PUSH, GIM_SE_PRIORITY);
        dust_burst(t, right ? DUST_RIGHT : DUST_LEFT);
        fx_spawn_dust_cloud_at(t, t->x, t->y + 20.0f, 40.0f, 20.0f);
    } else {
        f[F_PUSHED] += mx;
    }
    if (floor_at(t, right ? 15.0f : 0.0f, 0.0f, 24, 40) > UNSUPPORTED) {
        t->state = PUSH_BLOCK_TIPPING;
        t->y += 2.0f;
        f[F_ROLLED] = 0.0f;
        t->work[W_ARMED] = 1;
    } else if (right ? f[F_PUSHED] > 19.0f : f[F_PUSHED] < -19.0f) {
        f[F_PUSHED] = 0.0f;
        t->work[W_ARMED] = 1;
    }
    f[F_TILT] = movement_tilt(mx, f[F_MOVE_Y]);
}

void step_tipping(Task* t)
{
    float* f = t->floats;
    const bool right = t->work[W_DIR] == DIR_RIGHT;
    f[F_SPEED] += 0.125f;
    if (f[F_SPEED] > 2.0f)
        f[F_SPEED] = 2.0f;
    const float old_x = t->x, old_y = t->y;
    coll_move(t, right ? 1 : 0, f[F_SPEED], right ? 19.0f : 0.0f, 0.0f, 20.0f, 50.0f, 1, 0);
    push_out(t);
    take_movement(t, old_x, old_y);
    const float mx = f[F_MOVE_X];
    if (t->work[W_ARMED] && std::fabs(mx) > 0.2f) {
        t->work[W_ARMED] = 0;
        gim_play(SE_PUSH, TIP_VOLUME, TIP_PITCH);
        dust_burst(t, right ? DUST_RIGHT : DUST_LEFT);
    }
    f[F_ROLLED] += mx;
    // 0.75 degree per pixel rolled, held at 15 degrees either way.
    float lean = std::fabs(f[F_ROLLED]) * 0.75f;
    if (lean > 15.0f)
        lean = 15.0f;
    f[F_TILT] = right ? lean : (lean > 0.0f ? 360.0f - lean : 0.0f);
    if (unsupported(t)) {
        align_fall(t);
        t->state = PUSH_BLOCK_FALLING;
        f[F_FALL] = 0.0f;
        f[F_MOVE_X] = 0.0f;
    }
}

void land(Task* t)
{
    float* f = t->floats;
    t->state = PUSH_BLOCK_RESTING;
    f[F_FALL] = f[F_ROLLED] = f[F_SPEED] = f[F_TILT] = 0.0f;
}

// False when it fell out of the screen.
bool step_falling(Task* t)
{
    float* f = t->floats;
    const float old_x = t->x, old_y = t->y;
    if (t->work[W_DIR] == DIR_RIGHT) {
        if (f[F_TILT] < 15.0f)
            f[F_TILT] = f[F_TILT] + 0.5f > 15.0f ? 15.0f : f[F_TILT] + 0.5f;
    } else {
        const float from = f[F_TILT] == 0.0f ? 360.0f : f[F_TILT];
        if (from > 345.0f)
            f[F_TILT] = from - 0.5f < 345.0f ? 345.0f : from - 0.5f;
    }
    f[F_FALL] += 0.75f;
    if (f[F_FALL] > 8.0f)
        f[F_FALL] = 8.0f;
    t->y += f[F_FALL];
    if (screen_y(t) > FALL_END_Y)
        return false;
    const float d = floor_at(t, 0.0f, 0.0f, 39, 40);
    if (d < 0.0f) {
        t->y += d;
        if (f[F_FALL] > 2.0f) {
            dust_burst(t, DUST_FALL);
            fx_spawn_dust_cloud_at(t, t->x, t->y, 40.0f, 40.0f);
            se_play(SE_LAND, GIM_SE_PRIORITY);
        }
        land(t);
    } else {
        const float b = box_floor_distance(t);
        if (b < 0.0f) {
            t->y += b;
            land(t);
            t->x = round_half_up(t->x);
            dust_burst(t, DUST_FALL);
            se_play(SE_LAND, GIM_SE_PRIORITY);
        }
    }
    f[F_MOVE_X] = t->x - old_x;
    f[F_MOVE_Y] = t->y - old_y;
    return true;
}

bool check_stacked(Task* t)
{
    const float sx = screen_x(t), sy = screen_y(t);
    bool stacked = false;
    if (coll_solidbox_hit_rect_any(sx + 10.0f, sy - 4.0f, 19.0f, 8.0f, t)) {
        const Task* owner = static_cast<const Task*>(coll_result()->ref[CQ_OWNER_REF]);
        stacked = owner && owner->create_fn == gim_push_block_create;
    }
    t->work[W_STACKED] = stacked ? 1 : 0;
    return stacked;
}

void stop_counting(Task* t)
{
    t->work[W_LEFT_COUNT] = t->work[W_RIGHT_COUNT] = 0;
    set_hint(t, PUSH_HINT_HIDDEN);
}

// The player walks against the block facing it: counts, and starts the push.
void count_push(Task* t, Task* player)
{
    const bool facing_right = gim_player_facing_right();
    int32_t dir;
    float hint_x;
    if (facing_right && player->base_x < t->x) {
        dir = DIR_RIGHT;
        hint_x = player->base_x + 30.0f;
    } else if (!facing_right && player->base_x > t->x) {
        dir = DIR_LEFT;
        hint_x = player->base_x + 8.0f;
    } else {
        stop_counting(t);
        return;
    }
    int32_t& count = t->work[dir == DIR_RIGHT ? W_RIGHT_COUNT : W_LEFT_COUNT];
    t->work[dir == DIR_RIGHT ? W_LEFT_COUNT : W_RIGHT_COUNT] = 0;
    count++;
    if (count == 1)
        fx_spawn_dust_cloud_at(t, t->x, t->y, 40.0f, 40.0f);
    const bool eased = inv_count(PUSH_ITEM) > 0;
    Task* hint = block_hint(t);
    if (eased && hint) {
        hint->state = PUSH_HINT_AT_HANDS;
        hint->x = hint_x;
        hint->y = player->base_y + 24.0f;
    } else {
        set_hint(t, PUSH_HINT_HIDDEN);
    }
    if (count <= (eased ? 30 : 60))
        return;
    count = 30;
    t->work[W_DIR] = dir;
    t->floats[F_SPEED] = eased ? 1.0f : 0.5f;
    t->floats[F_PUSHED] = 0.0f;
    t->state = PUSH_BLOCK_PUSHED;
    t->work[W_ARMED] = 1;
    se_play(SE_PUSH, GIM_SE_PRIORITY);
    fx_spawn_dust_cloud_at(t, t->x, t->y, 40.0f, 40.0f);
}

const AnimCell* event_cell(uint16_t n)
{
    const AnimSet* set = anim_set_by_id(EVENT_SET);
    return set && set->cells && n < set->cell_count ? &set->cells[n] : nullptr;
}

}  // namespace

// ---- the block ----

void gim_push_block_create(Task* t)
{
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->anim_seq = BLOCK_CELL;
    t->layer = 0;
    gim_set_depth(t, BLOCK_DEPTH);
    t->life = 1;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = PUSH_BLOCK_RESTING;
    for (int i = F_SPEED; i <= F_PUSHED; i++)
        t->floats[i] = 0.0f;
    for (int i = W_LEFT_COUNT; i <= W_ARMED; i++)
        t->work[i] = 0;
    t->work[W_SETTLE] = 1;
    t->update_fn = gim_push_block_update;
    t->post_update_fn = gim_push_block_post_update;
    t->queue_draw_fn = gim_push_block_queue_draw;
    t->draw_fn = gim_push_block_draw;
    t->destroy_fn = obj_destroy_release_slot;
    world_spawn_at(t->x, t->y);
    task_push_ptr(t);
    Task* hint = slot_spawn(t->list, gim_push_block_hint_create);
    t->ptrs[PTR_HINT] = task_is_inert(hint) || !hint->active ? nullptr : hint;
}

bool gim_push_block_update(Task* t)
{
    obj_refresh_scroll(t);
    float* f = t->floats;
    const int32_t start_state = t->state;
    if (t->state == PUSH_BLOCK_RESTING || t->state == PUSH_BLOCK_PUSHED) {
        if (floor_at(t, 0.0f, 0.0f, 39, 40) > UNSUPPORTED) {
            if (box_floor_distance(t) > UNSUPPORTED)
                t->state = PUSH_BLOCK_FALLING;
        } else {
            const float d = floor_at(t, 10.0f, 0.0f, 19, 40);
            if (d > -10.0f && d < 10.0f)
                t->y += d;  // follows slopes and steps
        }
    }
    if (t->state == PUSH_BLOCK_RESTING || t->state == PUSH_BLOCK_PUSHED) {
        if (floor_at(t, 0.0f, 0.0f, 24, 40) > UNSUPPORTED)
            start_tipping(t, DIR_LEFT, true);
        else if (floor_at(t, 15.0f, 0.0f, 24, 40) > UNSUPPORTED)
            start_tipping(t, DIR_RIGHT, true);
    }
    if (t->state == PUSH_BLOCK_RESTING || t->state == PUSH_BLOCK_PUSHED)
        lock_on_switch(t);
    if (start_state == PUSH_BLOCK_TIPPING && unsupported(t))
        t->state = PUSH_BLOCK_FALLING;
    switch (t->state) {
    case PUSH_BLOCK_RESTING: f[F_SPEED] = f[F_ROLLED] = f[F_MOVE_X] = f[F_MOVE_Y] = 0.0f; break;
    case PUSH_BLOCK_PUSHED: step_pushed(t); break;
    case PUSH_BLOCK_TIPPING: step_tipping(t); break;
    case PUSH_BLOCK_FALLING: return step_falling(t);
    case PUSH_BLOCK_LOCKED: {
        const float d = floor_at(t, 0.0f, 0.0f, 39, 40);
        t->y += d;
        f[F_MOVE_Y] = d;
        break;
    }
    default: break;
    }
    return true;
}

// The player's collision writes the contact word during its update, after the
// block's: the push is read here, after every update of the frame.
void gim_push_block_queue_draw(Task* t)
{
    obj_refresh_scroll(t);
    if (t->work[W_SETTLE]) {
        t->work[W_SETTLE] = 0;
        const float d = floor_at(t, 0.0f, 0.0f, 39, 40);
        if (d > -10.0f && d < 10.0f)
            t->y += d;
    }
    Task* player = gim_player();
    const bool pushing = player && t->box_contact == 1 && gim_player_pushing(player);
    switch (t->state) {
    case PUSH_BLOCK_RESTING:
        if (check_stacked(t) || !pushing)
            stop_counting(t);
        else
            count_push(t, player);
        break;
    case PUSH_BLOCK_PUSHED:
        if (check_stacked(t) || !pushing) {
            stop_counting(t);
            t->state = PUSH_BLOCK_RESTING;
            t->x = round_half_up(t->x);
        }
        break;
    case PUSH_BLOCK_LOCKED: set_hint(t, PUSH_HINT_ON_BLOCK); break;
    default: set_hint(t, PUSH_HINT_HIDDEN); break;
    }
    drawq_enqueue_layered(t);
}

void gim_push_block_post_update(Task* t)
{
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    const float* f = t->floats;
    hitbox_register(HITBOX_CREATURE_ATTACK, 0, sx, sy, 40.0f, 40.0f, t, 0, 0, 0);
    switch (t->state) {
    case PUSH_BLOCK_RESTING:
    case PUSH_BLOCK_PUSHED:
    case PUSH_BLOCK_TIPPING: {
        CollTileBox box{int32_t(sx), int32_t(sy), 40, 40};
        coll_trim_box_to_tiles(&box);
        coll_solidbox_add(sx + float(box.x), sy, 39.0f + float(box.width), 40.0f, f[F_TILT], 20.0f - float(box.x),
                          40.0f, t, f[F_MOVE_X], 0.0f, SOLIDBOX_KIND_PUSHABLE);
        break;
    }
    case PUSH_BLOCK_FALLING:
        coll_solidbox_add(sx - 10.0f, sy, 59.0f, 40.0f, f[F_TILT], 30.0f, 40.0f, t, f[F_MOVE_X], f[F_MOVE_Y],
                          SOLIDBOX_KIND_PLAIN);
        break;
    case PUSH_BLOCK_LOCKED:
        coll_solidbox_add(sx - 10.0f, sy, 59.0f, 40.0f, 0.0f, 30.0f, 40.0f, t, 0.0f, f[F_MOVE_Y], SOLIDBOX_KIND_PLAIN);
        break;
    default: break;
    }
    if (t->state == PUSH_BLOCK_PUSHED || t->state == PUSH_BLOCK_TIPPING) {
        const float x = t->work[W_DIR] == DIR_RIGHT ? sx + 15.0f : sx;
        hitbox_register(HITBOX_PLAYER_ATTACK, t->ints[P_PUSH_DAMAGE], x, sy + 10.0f, 24.0f, 30.0f, t, hitbox_next_id(),
                        CRUSH_ATTRIBUTE, 0);
    } else if (t->state == PUSH_BLOCK_FALLING) {
        const int32_t damage = t->ints[P_FALL_DAMAGE];
        hitbox_register(HITBOX_PLAYER_ATTACK, damage, sx, sy + 20.0f, 40.0f, 20.0f, t, hitbox_next_id(), 0, 0);
        hitbox_register(HITBOX_CREATURE_ATTACK, damage, sx + 12.0f, sy + 30.0f, 16.0f, 20.0f, t, 0, 0, 0);
    }
}

void gim_push_block_draw(Task* t)
{
    const AnimCell* c = event_cell(uint16_t(t->anim_seq));
    if (!c)
        return;
    obj_screen_position(t);
    const float sx = t->draw_x, sy = t->draw_y;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    sprite_set_uv_rect(&t->sprite, c->x, c->y, c->width, c->height);
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    gx_begin(GX_QUADS, 4);
    if (t->floats[F_TILT] != 0.0f) {
        math_set_rotation_about(t->floats[F_TILT], sx + 20.0f, sy + 40.0f);
        anim_draw_quad_snapped_rotated(&t->sprite, sx, sy, t->z, alpha, t->orient);
    } else {
        anim_draw_quad_snapped(&t->sprite, sx, sy, t->z, alpha, t->orient);
    }
    gx_end();
}

// ---- the switch ----

void gim_push_block_switch_create(Task* t)
{
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->anim_seq = SWITCH_CELL;
    t->depth = foreground_depth + t->ints[2];
    t->z = float(int16_t(t->depth));
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[0] = t->floats[1] = 0.0f;
    t->update_fn = gim_push_block_switch_update;
    t->post_update_fn = gim_push_block_switch_post_update;
    t->draw_fn = gim_push_block_switch_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    if (flag_action_done_first(t)) {
        t->state = PUSH_SWITCH_RAISED;
        return;
    }
    t->state = PUSH_SWITCH_LOWERED;
    t->y += 5.0f;
    if (t->ints[1] == 0)
        return;
    world_spawn_at(t->x, t->y - 40.0f);
    task_push_int(0);
    task_push_int(0);
    Task* block = slot_spawn(t->list, gim_push_block_create);
    block->state = PUSH_BLOCK_LOCKED;
}

bool gim_push_block_switch_update(Task* t)
{
    obj_refresh_scroll(t);
    float& speed = t->floats[0];
    float& travel = t->floats[1];
    switch (t->state) {
    case PUSH_SWITCH_RAISED:
        if (!flag_action_done_first(t)) {
            t->state = PUSH_SWITCH_SINKING;
            travel = speed = 0.0f;
        }
        break;
    case PUSH_SWITCH_LOWERED:
        if (flag_action_done_first(t)) {
            t->state = PUSH_SWITCH_RISING;
            // The count of the way down would end the rise before it moved.
            travel = speed = 0.0f;
        }
        break;
    case PUSH_SWITCH_RISING:
        travel += 0.5f;
        if (travel > 5.0f) {
            t->state = PUSH_SWITCH_RAISED;
            travel = speed = 0.0f;
        } else {
            speed = -0.5f;
            t->y -= 0.5f;
        }
        break;
    case PUSH_SWITCH_SINKING:
        travel += 0.5f;
        if (travel > 5.0f) {
            t->state = PUSH_SWITCH_LOWERED;
            speed = 0.0f;
        } else {
            speed = 0.5f;
            t->y += 0.5f;
        }
        break;
    default:  // pressed by a block
        travel += 0.5f;
        if (travel > 5.0f) {
            speed = 0.0f;
            t->state = PUSH_SWITCH_LOWERED;
            if (t->ints[0] >= 0)
                se_play(t->ints[0], GIM_SE_PRIORITY);
            flag_run_actions(flag_placement(t), 1);
        } else {
            speed = 0.5f;
            t->y += 0.5f;
        }
        break;
    }
    return true;
}

void gim_push_block_switch_post_update(Task* t)
{
    obj_screen_position(t);
    coll_solidbox_add(t->draw_x - 10.0f, t->draw_y, 59.0f, 20.0f, 0.0f, 30.0f, 10.0f, t, 0.0f, t->floats[0],
                      SOLIDBOX_KIND_PLAIN);
}

void gim_push_block_switch_draw(Task* t)
{
    const AnimCell* c = event_cell(uint16_t(t->anim_seq));
    if (!c)
        return;
    obj_screen_position(t);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    sprite_set_uv_rect(&t->sprite, c->x, c->y, c->width, c->height);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}

// ---- the hint ----

void gim_push_block_hint_create(Task* t)
{
    Task* block = static_cast<Task*>(t->ptrs[0]);
    t->work[1] = block ? int32_t(block->serial) : 0;
    sprite_init_on_system_texture4(&t->sprite);
    t->anim_seq = HINT_CELL;
    gim_set_depth(t, BLOCK_DEPTH);
    t->layer = 1;
    t->state = PUSH_HINT_HIDDEN;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->x += 20.0f;
    t->y += 15.0f;
    t->update_fn = gim_push_block_hint_update;
    t->draw_fn = gim_push_block_hint_draw;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
}

bool gim_push_block_hint_update(Task* t)
{
    const Task* block = static_cast<const Task*>(t->ptrs[0]);
    if (!block || !block->active || int32_t(block->serial) != t->work[1])
        return false;
    obj_refresh_scroll(t);
    if (t->state == PUSH_HINT_AT_HANDS) {
        Task* player = gim_player();
        if (!player) {
            t->state = PUSH_HINT_HIDDEN;
        } else if (gim_player_facing_right()) {
            if (block->x > player->base_x)
                t->x = player->base_x + 30.0f;
            else
                t->state = PUSH_HINT_HIDDEN;
        } else {
            if (block->x < player->base_x)
                t->x = player->base_x + 8.0f;
            else
                t->state = PUSH_HINT_HIDDEN;
        }
        if (player)
            t->y = player->base_y + 24.0f;
    } else if (t->state == PUSH_HINT_ON_BLOCK) {
        t->x = block->x + 20.0f;
        t->y = block->y + 15.0f;
    }
    return true;
}

void gim_push_block_hint_draw(Task* t)
{
    if (t->state == PUSH_HINT_HIDDEN)
        return;
    obj_screen_position(t);
    gx_set_blend_preset(4);
    anim_draw_cell(EFFECT_SET, uint16_t(t->anim_seq), t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -8.0f, -8.0f);
}
