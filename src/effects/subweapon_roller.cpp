// Kind 9, the roller: thrown low, it falls until it meets a floor, rolls along
// floors and over solid boxes, splashes crossing between media, throws off sparks
// while it rolls in the open, and springs back, tumbles and fades like the blade
// when its blow lands or it meets a wall.
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/subweapon.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

enum : int32_t {
    ROLLER_ROLLING = 0,
    ROLLER_FALLING = 1,
};

constexpr int SE_LAND = 79;
constexpr float ON_FLOOR = 9.99f;  // a floor farther below than this is air
constexpr float SIT = 10.0f;       // a floor nearer than this (either way) is sat on
constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;
constexpr int SPLASH_SIZE = 14;
constexpr uint16_t MIRRORED = 0x2000;

// Gravity by medium: the pull and the fastest fall.
constexpr struct {
    float pull, fall_max;
} gravity[3] = {{0.35f, 8.0f}, {0.125f, 5.0f}, {0.09f, 3.0f}};

// The draws below 100 that throw a spark: one frame in ten.
constexpr int32_t spark_draws[] = {3, 17, 23, 31, 43, 53, 61, 71, 83, 97};

const SubweaponValues roller_values = {
    1, 2, -7.0f, -7.0f, 14.0f, 14.0f, -9.0f, -9.0f, {2, 2}, {2, 3}, {2.3f, 2.9f}, {15, 30}, subweapon_k9_update,
};

void roller_start(Task* t, bool counted)
{
    subweapon_frame_start(t, 9, roller_values, counted);
    t->orient = t->work[SW_WORK_DIRECTION] ? 0 : MIRRORED;
    t->floats[SW_FLOAT_PREV_X] = t->x;
    t->floats[SW_FLOAT_PREV_Y] = t->y;
}

bool throws_spark(int32_t r)
{
    for (int32_t d : spark_draws)
        if (d == r)
            return true;
    return false;
}

// A spark thrown backward off the roll: away from the way it came by 10 to 30
// degrees, tilted upward.
void throw_spark(Task* t)
{
    float d = std::atan2(t->floats[SW_FLOAT_PREV_Y] - t->y, t->floats[SW_FLOAT_PREV_X] - t->x) * 180.0f / FX_PI;
    if (d < 0.0f)
        d += 360.0f;
    const float jitter = float(rng_below(101)) * 0.2f;
    float a;
    if (d < 90.0f || d >= 270.0f) {
        a = d - 10.0f - jitter;
        if (a < 0.0f)
            a += 360.0f;
    } else {
        a = d + 10.0f + jitter;
        if (a > 360.0f)
            a -= 360.0f;
    }
    fx_spawn_glow_particle(t->x, t->y + 5.0f, t->floats[SW_FLOAT_SPEED], a * FX_DEG_TO_RAD);
}

// One frame of the roll; false when it has left the screen.
bool roll(Task* t)
{
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    float& vy = t->floats[SW_FLOAT_VSPEED];
    const int32_t medium = t->work[SW_WORK_MEDIUM];
    t->floats[SW_FLOAT_SPEED] = t->floats[SW_FLOAT_BASE_SPEED] * subweapon_medium_factor(medium);

    const float floor = coll_floor_distance(nullptr, t, -3.0f, 0.0f, 6, 6);
    if (floor > ON_FLOOR) {
        const auto& g = gravity[medium >= 0 && medium <= 2 ? medium : 0];
        vy = fminf(vy + g.pull, g.fall_max);
        t->y += vy;
        if (t->y - t->draw_y > SCREEN_H)
            return false;
    } else {
        t->x += arena_drift.x;
        if (floor > -SIT && floor < SIT)
            t->y += floor;
        if (vy != 0.0f) {
            fx_play(SE_LAND);
            vy = 0.0f;
            fx_spawn_particle_fan(t->x, t->y + 5.0f, 90, 0);
        }
    }

    if (coll_move(t, right, t->floats[SW_FLOAT_SPEED], -4.0f, 0.0f, 8.0f, 6.0f, 0, 0) == COLL_MOVE_BLOCKED) {
        t->work[SW_WORK_HIT] = SUBWEAPON_HIT_WALL;
        return true;
    }
    subweapon_spin(t, right, t->work[SW_WORK_SPIN]);
    const float sx = t->x - t->draw_x;
    if (sx < 0.0f || sx > SCREEN_W)
        return false;
    coll_snap_onto_solidbox(t, -5.0f, -5.0f, 10.0f, 5.0f);
    const float wall = coll_wall_distance(nullptr, t, -5.0f, -5.0f, right ? 1 : 0, 10, 5);
    if (right ? wall < 0.0f : wall > 0.0f) {
        t->x += wall;
        t->work[SW_WORK_HIT] = SUBWEAPON_HIT_WALL;
    } else if (vy == 0.0f && medium == SUBWEAPON_MEDIUM_OPEN && throws_spark(rng_below(100))) {
        throw_spark(t);
    }
    return true;
}

// Crossing into a medium from the air takes some of its fall away.
void cross_media(Task* t)
{
    float& vy = t->floats[SW_FLOAT_VSPEED];
    const float speed = t->floats[SW_FLOAT_SPEED];
    const uint8_t code = coll_cell_at(t->x - t->draw_x, t->y - t->draw_y);
    const float vx = t->work[SW_WORK_DIRECTION] ? speed : -speed;
    const int32_t from = subweapon_cross_media(t, code, SPLASH_SIZE, vx, vy);
    const int32_t to = t->work[SW_WORK_MEDIUM];
    if (from == SUBWEAPON_MEDIUM_OPEN && to != SUBWEAPON_MEDIUM_OPEN)
        vy = fmaxf(vy - (to == SUBWEAPON_MEDIUM_FIRST ? 3.0f : 6.0f), 0.0f);
}

}  // namespace

void subweapon_k9_create(Task* task)
{
    roller_start(task, true);
}

void subweapon_free_k9_create(Task* task)
{
    roller_start(task, false);
}

bool subweapon_k9_update(Task* t)
{
    if (subweapon_frozen())
        return true;
    obj_refresh_scroll(t);
    if (t->work[SW_WORK_HIT] > 0)
        subweapon_bounce_off(t);
    switch (t->state) {
    case ROLLER_ROLLING:
        if (!roll(t))
            return false;
        cross_media(t);
        t->floats[SW_FLOAT_PREV_X] = t->x;
        t->floats[SW_FLOAT_PREV_Y] = t->y;
        return true;
    case ROLLER_FALLING:
        subweapon_tumble(t);
        if (t->y - t->draw_y > SCREEN_H)
            return false;
        t->work[SW_WORK_DAMAGE] = 0;
        return subweapon_fade(t);
    default:
        return false;
    }
}
