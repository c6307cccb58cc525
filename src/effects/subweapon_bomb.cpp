// Kind 12, the bomb: thrown in an arc (flat while down is held), it falls,
// bounces off floors and walls, rides the currents of the two media and rolls
// with a turning picture; once it lies upright it lights a fuse, blinks and
// explodes. A ceiling it rises against, or a blow it takes, explodes it at once.
// Its own box does no damage: it is only a contact for weapon targets.
#include "core/task.h"
#include "effects/subweapon.h"
#include "render/sprite.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    FUSE_UNLIT = 0,
    FUSE_LYING = 1,
    FUSE_DARK = 2,
    FUSE_RED = 3,
};

constexpr int32_t FUSE_LIE = 30;    // counts lying untinted
constexpr int32_t FUSE_BLINK = 5;   // the tint turns on every 5th count
constexpr int32_t FUSE_END = 60;    // a count above it explodes
constexpr float THROW_SPEED = 3.2f;
constexpr float THROW_RISE = -5.0f;
constexpr float BOUNCE = -0.35f;
constexpr float FLOOR_GRIP = 0.98f;
constexpr float WALL_BOUNCE = -0.85f;
constexpr float SETTLE_SPEED = 0.5f;  // slower than this on a floor, it settles
constexpr float TIP_SPEED = 0.5f;
constexpr float ROLL_STEP = 3.0f;
constexpr int32_t ROLL_TURN = 18;
constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;
constexpr int SPLASH_SIZE = 10;

// Gravity and currents of a medium: the fall's pull and its fastest, and the
// pushes of the four current codes from `first` on (up, right, down, left), all
// held within `limit`.
struct Medium {
    float pull, fall_max;
    uint8_t first;
    float up, right, down, left, limit;
};
constexpr float OPEN_PULL = 0.25f;
constexpr float OPEN_FALL_MAX = 8.0f;
constexpr Medium media[2] = {
    {0.125f, 5.0f, 6, 0.25f, 0.25f, 0.25f, 0.25f, 5.0f},
    {0.09f, 3.0f, 17, 0.18f, 0.18f, 0.09f, 0.18f, 3.0f},
};

const SubweaponValues bomb_values = {
    11, 2, -5.0f, -5.0f, 10.0f, 10.0f, -4.0f, -10.0f, {0, 0}, {0, 0}, {THROW_SPEED, THROW_SPEED}, {0, 0},
    subweapon_k12_update,
};

float at_most(float v, float limit)
{
    return v > limit ? limit : v;
}

float at_least(float v, float limit)
{
    return v < limit ? limit : v;
}

void bomb_start(Task* t, bool counted)
{
    subweapon_frame_start(t, 12, bomb_values, counted);
    // Arguments 0 and 1 throw upward, 2 and on flat (down held); 0 and 2 to the left.
    const int32_t arg = t->ints[0];
    const bool right = arg == 1 || arg >= 3;
    t->floats[SW_FLOAT_SPEED] = right ? THROW_SPEED : -THROW_SPEED;
    t->floats[SW_FLOAT_VSPEED] = arg >= 2 ? 0.0f : THROW_RISE;
    t->work[SW_WORK_BOMB_CELL] = coll_cell_at(t->x - t->draw_x, t->y - t->draw_y);
    t->after_hit_fn = subweapon_k12_hit;
    t->post_update_fn = subweapon_k12_register_hitbox;
}

// The explosion takes the count over. With the object pool full no explosion
// is made, and the bomb keeps its kind word so that its own end gives the count
// back: otherwise the bomb could never be thrown again in this game.
bool explode(Task* t)
{
    world_spawn_at(t->x, t->y);
    task_push_int(t->work[SW_WORK_KIND]);
    if (!task_is_inert(slot_spawn(t->list, subweapon_explosion_create)))
        t->work[SW_WORK_KIND] = 0;
    return false;
}

void settle(Task* t)
{
    t->floats[SW_FLOAT_SPEED] = 0.0f;
    t->work[SW_WORK_BOMB_FUSE] = FUSE_LYING;
    t->work[SW_WORK_COUNTER] = 0;
}

// On a floor and nearly still: an upright bomb settles, one on its tip tips
// over, any other turn comes to the nearest quarter.
void try_settle(Task* t)
{
    float& vx = t->floats[SW_FLOAT_SPEED];
    int32_t& rotation = t->work[SW_WORK_ROTATION];
    if (rotation == 0 || rotation == 360) {
        if (vx == 0.0f) {
            settle(t);
        } else if (vx < 0.0f) {
            rotation = 312;
            vx -= TIP_SPEED;
        } else {
            rotation = 48;
            vx += TIP_SPEED;
        }
    } else if (rotation == 90 || rotation == 180 || rotation == 270) {
        settle(t);
    } else {
        const int32_t rest = rotation % 90;
        rotation += rest > 45 ? 90 - rest : -rest;
    }
}

// The fuse's count and blinking; true when it has burnt down.
bool burn_fuse(Task* t)
{
    int32_t& phase = t->work[SW_WORK_BOMB_FUSE];
    if (phase == FUSE_UNLIT)
        return false;
    const int32_t count = ++t->work[SW_WORK_COUNTER];
    switch (phase) {
    case FUSE_LYING:
        if (count > FUSE_LIE)
            phase = FUSE_DARK;
        break;
    case FUSE_DARK:
        if (count % FUSE_BLINK == 0) {
            phase = FUSE_RED;
            sprite_set_colours(&t->sprite, 200, 0, 0, 255);
        }
        break;
    default:
        if (count % FUSE_BLINK == 0) {
            phase = FUSE_DARK;
            sprite_set_colours(&t->sprite, 0, 0, 0, 255);
        }
        break;
    }
    return count > FUSE_END;
}

void fall_and_drift(Task* t)
{
    float& vx = t->floats[SW_FLOAT_SPEED];
    float& vy = t->floats[SW_FLOAT_VSPEED];
    const int32_t medium = t->work[SW_WORK_MEDIUM];
    if (medium != SUBWEAPON_MEDIUM_FIRST && medium != SUBWEAPON_MEDIUM_SECOND) {
        vy = at_most(vy + OPEN_PULL, OPEN_FALL_MAX);
        return;
    }
    const Medium& m = media[medium - SUBWEAPON_MEDIUM_FIRST];
    vy = at_most(vy + m.pull, m.fall_max);
    const int32_t current = t->work[SW_WORK_BOMB_CELL] - m.first;
    switch (current) {
    case 0: vy = at_least(vy - m.up, -m.limit); break;
    case 1: vx = at_most(vx + m.right, m.limit); break;
    case 2: vy = at_most(vy + m.down, m.limit); break;
    case 3: vx = at_least(vx - m.left, -m.limit); break;
    default: break;
    }
}

}  // namespace

void subweapon_k12_create(Task* task)
{
    bomb_start(task, true);
}

void subweapon_free_k12_create(Task* task)
{
    bomb_start(task, false);
}

bool subweapon_k12_update(Task* t)
{
    if (subweapon_frozen())
        return true;
    obj_refresh_scroll(t);
    t->y += arena_drift.y;
    if (t->work[SW_WORK_HIT] > 0)
        t->work[SW_WORK_HIT] = 0;
    if (subweapon_bomb_fuse(t))
        return explode(t);
    switch (subweapon_bomb_fly(t, true)) {
    case SubweaponBombFlight::bursts: return explode(t);
    case SubweaponBombFlight::gone: return false;
    default: return true;
    }
}

bool subweapon_bomb_fuse(Task* t)
{
    return burn_fuse(t);
}

SubweaponBombFlight subweapon_bomb_fly(Task* t, bool players)
{
    fall_and_drift(t);
    float& vx = t->floats[SW_FLOAT_SPEED];
    float& vy = t->floats[SW_FLOAT_VSPEED];
    t->y += vy;
    if (vy < 0.0f) {
        const float ceiling = coll_ceiling_distance(t, -4.0f, -5.0f, 8);
        if (ceiling > 0.0f) {
            t->y += ceiling;
            if (players)
                t->x += arena_drift.x;
            return SubweaponBombFlight::bursts;
        }
    } else {
        const float floor = coll_floor_distance(nullptr, t, -4.0f, -5.0f, 8, 10);
        if (floor < 0.0f) {
            t->y += floor;
            if (players)
                t->x += arena_drift.x;
            vy *= BOUNCE;
            vx *= FLOOR_GRIP;
            if (t->work[SW_WORK_BOMB_FUSE] == FUSE_UNLIT && vx > -SETTLE_SPEED && vx < SETTLE_SPEED)
                try_settle(t);
        } else if (t->y - t->draw_y > SCREEN_H) {
            return SubweaponBombFlight::gone;
        }
    }

    t->x += vx;
    const bool left = vx < 0.0f;
    const float wall = coll_wall_distance(nullptr, t, -5.0f, -5.0f, left ? 0 : 1, 10, 5);
    if (left ? wall > 0.0f : wall < 0.0f) {
        t->x += wall;
        if (players)
            t->work[SW_WORK_HIT] = 1;
        vx *= WALL_BOUNCE;
    } else if (t->x - t->draw_x < 0.0f || t->x - t->draw_x > SCREEN_W) {
        return SubweaponBombFlight::gone;
    }

    float& roll = t->floats[SW_FLOAT_FALL];
    int32_t& rotation = t->work[SW_WORK_ROTATION];
    roll += vx;
    if (roll > ROLL_STEP) {
        rotation += ROLL_TURN;
        if (rotation > 360)
            rotation -= 360;
        roll = 0.0f;
    } else if (roll < -ROLL_STEP) {
        rotation -= ROLL_TURN;
        if (rotation < 0)
            rotation += 360;
        roll = 0.0f;
    }

    const uint8_t code = coll_cell_at(t->x - t->draw_x, t->y - t->draw_y);
    t->work[SW_WORK_BOMB_CELL] = code;
    const int32_t from = subweapon_cross_media(t, code, SPLASH_SIZE, vx, vy);
    const int32_t to = t->work[SW_WORK_MEDIUM];
    // Falling into a deeper medium brakes it.
    if (from == SUBWEAPON_MEDIUM_OPEN && to == SUBWEAPON_MEDIUM_SECOND) {
        vy *= 0.3f;
        vx *= 0.1f;
    } else if (to == from + 1) {
        vy *= 0.6f;
        vx *= 0.4f;
    }
    return SubweaponBombFlight::flies;
}

bool subweapon_k12_hit(Task* t)
{
    if (!subweapon_blow_landed(t) && t->damage > 0)
        return explode(t);
    return true;
}

void subweapon_k12_register_hitbox(Task* t)
{
    obj_refresh_scroll(t);
    if (subweapon_frozen())
        return;
    float x = t->x - t->draw_x + t->floats[SW_FLOAT_BOX_X];
    float width = t->floats[SW_FLOAT_BOX_W];
    // Widened behind it: toward the wall it has just bounced off.
    if (t->work[SW_WORK_HIT] != 0) {
        if (t->floats[SW_FLOAT_SPEED] >= 0.0f) {
            x -= 11.0f;
            width += 11.0f;
        } else {
            width += 10.0f;
        }
    }
    hitbox_register(HITBOX_PLAYER_ATTACK, 0, x, t->y - t->draw_y + t->floats[SW_FLOAT_BOX_Y], width,
                    t->floats[SW_FLOAT_BOX_H], t, t->work[SW_WORK_ATTACK_ID], t->work[SW_WORK_ATTRIBUTE], 0);
}
