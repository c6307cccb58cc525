// Kind 14, the volley: a centre shot and two side shots (three with item 47)
// thrown backward at different upward angles. Each arcs, turns back from walls,
// slides along the floor until friction stops it, lies there for a while as a
// hazard to creatures and the player alike, and fades. Only the centre shot of a
// counted volley holds the live count.
#include <cmath>

#include "audio/se.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/subweapon.h"
#include "player/inventory.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    SHOT_THROWN = 0,
    SHOT_LYING = 1,
    SHOT_FADING = 2,
};

constexpr int SE_LAND = 102;
constexpr float FRICTION = 0.075f;
constexpr float SPIN_STEP = 1.5f;  // pixels travelled per turn of the picture
constexpr int32_t SPIN_TURN = 60;
constexpr float WALL_BOUNCE = 0.82f;
constexpr float ON_FLOOR = 9.99f;  // a floor farther below than this is air
constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;
constexpr int SPLASH_SIZE = 10;
constexpr int32_t CENTRE_DEPTH = 3;  // above the room's depth base; side shots 6
constexpr int32_t SIDE_DEPTH = 6;

const SubweaponValues shot_values = {
    15, 2, -5.0f, -5.0f, 10.0f, 10.0f, -5.0f, -5.0f, {2, 2}, {1, 1}, {2.4f, 3.6f}, {240, 360}, subweapon_k14_update,
};

// The side shots by index; 3 and on (never thrown by a volley) take the last row.
constexpr struct {
    uint16_t cell;
    int32_t depth;
    float angle;
} sides[4] = {{14, SIDE_DEPTH, 318.0f}, {14, SIDE_DEPTH, 298.0f}, {15, CENTRE_DEPTH, 329.0f}, {14, SIDE_DEPTH, 340.0f}};
constexpr float CENTRE_ANGLE = 308.0f;

// Gravity by medium: the pull and the fastest fall.
constexpr struct {
    float pull, fall_max;
} gravity[3] = {{0.25f, 8.0f}, {0.125f, 5.0f}, {0.09f, 3.0f}};

// Every shot, counted or not, ends through the counted release: only the centre
// shot of a counted volley carries a kind word that gives something back. The
// centre shot sounds the throw.
void shot_start(Task* t, bool centre, bool counted, uint16_t cell, int32_t depth, float angle)
{
    if (centre)
        subweapon_frame_start(t, 14, shot_values, counted);
    else
        subweapon_frame_fill(t, 14, shot_values, false);
    t->destroy_fn = subweapon_release_counted;
    t->post_update_fn = subweapon_k14_register_hitbox;
    t->anim_seq = cell;
    t->depth = object_depth_base + depth;
    t->z = fx_depth_z(t->depth);
    const float speed = t->floats[SW_FLOAT_SPEED];
    const float a = angle * FX_DEG_TO_RAD;
    t->floats[SW_FLOAT_VSPEED] = std::sin(a) * speed;
    t->floats[SW_FLOAT_SPEED] = std::cos(a) * speed;
}

void volley_start(Task* t, bool counted)
{
    shot_start(t, true, counted, 15, CENTRE_DEPTH, CENTRE_ANGLE);
    const int32_t count = inv_count(SUBWEAPON_ITEM_POWER) > 0 ? 3 : 2;
    for (int32_t i = 0; i < count; i++) {
        world_spawn_at(t->x, t->y);
        task_push_int(t->ints[0]);
        task_push_int(i);
        slot_spawn(t->list, subweapon_k14_side_create);
    }
}

float pull(int32_t medium, float vy)
{
    const auto& g = gravity[medium >= 0 && medium <= 2 ? medium : 0];
    return fminf(vy + g.pull, g.fall_max);
}

bool thrown(Task* t)
{
    float& speed = t->floats[SW_FLOAT_SPEED];
    float& vy = t->floats[SW_FLOAT_VSPEED];
    coll_push_out_solidboxes(t, -4.0f, -5.0f, 8.0f, 10.0f);
    const float floor = coll_floor_distance(nullptr, t, -4.0f, -5.0f, 8, 9);
    if (floor > ON_FLOOR) {
        // No ceiling: a shot may leave the top of the screen and fall back.
        t->work[SW_WORK_VOLLEY_AIRBORNE] = 1;
        vy = pull(t->work[SW_WORK_MEDIUM], vy);
        t->y += vy;
        if (t->y - t->draw_y > SCREEN_H)
            return false;
    } else {
        if (t->work[SW_WORK_VOLLEY_AIRBORNE]) {
            t->work[SW_WORK_VOLLEY_AIRBORNE] = 0;
            fx_spawn_particle_fan(t->x, t->y + 5.0f, 90, 0);
            se_play(SE_LAND, 15);
        }
        // Its fall speed stays for when it leaves the floor again.
        t->x += arena_drift.x;
        speed -= FRICTION;
        if (speed < 0.0f) {
            speed = 0.0f;
            t->work[SW_WORK_ROTATION] = 0;
            t->state = SHOT_LYING;
        }
    }

    bool right = t->work[SW_WORK_DIRECTION] == 1;
    coll_move(t, right, speed, -4.0f, right ? -4.0f : -5.0f, 8.0f, right ? 8.0f : 10.0f, 1, 0);
    float& travelled = t->floats[SW_FLOAT_FALL];
    travelled += speed;
    if (travelled > SPIN_STEP) {
        travelled = 0.0f;
        int32_t& rotation = t->work[SW_WORK_ROTATION];
        rotation += right ? SPIN_TURN : -SPIN_TURN;
        if (rotation > 360)
            rotation -= 360;
        else if (rotation < 0)
            rotation += 360;
    }
    const float sx = t->x - t->draw_x;
    if (right ? sx > SCREEN_W : sx < 0.0f)
        return false;

    // Turned back, not pushed out: the box reaches into the wall this frame.
    const float wall = coll_wall_distance(nullptr, t, -5.0f, -5.0f, right ? 1 : 0, 10, 5);
    if (right ? wall < 0.0f : wall > 0.0f) {
        fx_spawn_particle_fan(right ? t->x + 2.0f : t->x - 2.0f, t->y, int16_t(right ? 0 : 180), 0);
        right = !right;
        t->work[SW_WORK_DIRECTION] = right ? 1 : 0;
        speed *= WALL_BOUNCE;
        t->work[SW_WORK_HIT] = SUBWEAPON_HIT_TURN_BACK;
        se_play(SE_LAND, 15);
    }

    const uint8_t code = coll_cell_at(t->x - t->draw_x, t->y - t->draw_y);
    const int32_t from = subweapon_cross_media(t, code, SPLASH_SIZE, right ? speed : -speed, vy);
    const int32_t to = t->work[SW_WORK_MEDIUM];
    // Into a medium from the open it loses fall speed; out of one it loses
    // headway (more leaving the second for the open), but not going deeper.
    if (from == SUBWEAPON_MEDIUM_OPEN && to != SUBWEAPON_MEDIUM_OPEN)
        vy = fmaxf(vy - (to == SUBWEAPON_MEDIUM_FIRST ? 3.0f : 6.0f), 0.0f);
    else if (to != SUBWEAPON_MEDIUM_SECOND && to != from)
        speed *= from == SUBWEAPON_MEDIUM_SECOND && to == SUBWEAPON_MEDIUM_OPEN ? 0.4f : 0.65f;
    return true;
}

bool lying(Task* t)
{
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Set in terrain or in a block it does not move with the floor.
    if (!(coll_cell_at(sx, sy) & COLL_TERRAIN_BIT) && !coll_solidbox_hit_point(sx, sy, t)) {
        if (coll_solidbox_hit_rect(sx, sy, 0.0f, 10.0f, t, 0)) {
            const CollQueryResult* r = coll_result();
            t->x += r->slot[CQ_CARRY_X].f;
            t->y += r->slot[CQ_CARRY_Y].f;
        }
        coll_push_out_solidboxes(t, -4.0f, -5.0f, 8.0f, 10.0f);
        const float floor = coll_floor_distance(nullptr, t, -4.0f, -5.0f, 8, 10);
        if (floor > ON_FLOOR) {
            // Its lying time waits for where it lands.
            float& vy = t->floats[SW_FLOAT_VSPEED];
            vy = pull(SUBWEAPON_MEDIUM_OPEN, vy);
            t->y += vy;
            if (t->y - t->draw_y > SCREEN_H)
                return false;
            t->state = SHOT_THROWN;
            return true;
        }
        t->x += arena_drift.x;
        if (floor != 0.0f) {
            t->y += floor;
            const float y = t->y - t->draw_y;
            if (y > SCREEN_H || y < 0.0f)
                return false;
        }
    }
    if (--t->work[SW_WORK_SPIN] < 0)
        t->state = SHOT_FADING;
    return true;
}

bool fading(Task* t)
{
    coll_push_out_solidboxes(t, -4.0f, -5.0f, 8.0f, 10.0f);
    const float floor = coll_floor_distance(nullptr, t, -4.0f, -5.0f, 8, 10);
    t->x += arena_drift.x;
    if (floor > -10.0f && floor < 10.0f)
        t->y += floor;
    return subweapon_fade(t);
}

}  // namespace

void subweapon_k14_create(Task* task)
{
    volley_start(task, true);
}

void subweapon_free_k14_create(Task* task)
{
    volley_start(task, false);
}

void subweapon_k14_side_create(Task* t)
{
    const int32_t index = t->ints[1];
    const auto& side = sides[index >= 0 && index < 3 ? index : 3];
    shot_start(t, false, false, side.cell, side.depth, side.angle);
}

bool subweapon_k14_update(Task* t)
{
    if (subweapon_frozen())
        return true;
    obj_refresh_scroll(t);
    // Its blow landed in the last frame: spent.
    if (t->work[SW_WORK_HIT] != 0)
        return false;
    bool alive;
    switch (t->state) {
    case SHOT_THROWN: alive = thrown(t); break;
    case SHOT_LYING: alive = lying(t); break;
    case SHOT_FADING: alive = fading(t); break;
    default: return false;
    }
    const float sx = t->x - t->draw_x;
    return alive && sx >= 0.0f && sx <= SCREEN_W;
}

void subweapon_k14_register_hitbox(Task* t)
{
    subweapon_register_hitbox(t);
    if (subweapon_frozen() || t->work[SW_WORK_DAMAGE] <= 0 || (t->state != SHOT_LYING && t->state != SHOT_FADING))
        return;
    // Lying, it strikes whoever walks over it, the player too.
    hitbox_register(HITBOX_CREATURE_ATTACK, t->work[SW_WORK_DAMAGE], t->x - t->draw_x + t->floats[SW_FLOAT_BOX_X],
                    t->y - t->draw_y + t->floats[SW_FLOAT_BOX_Y], t->floats[SW_FLOAT_BOX_W],
                    t->floats[SW_FLOAT_BOX_H], t, t->work[SW_WORK_ATTACK_ID], t->work[SW_WORK_ATTRIBUTE], 0);
}
