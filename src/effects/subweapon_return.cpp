// Kind 13, the returning blade: it flies out level, slowing down, turns back when
// it stops, meets a wall or the screen edge or lands a blow, and flies back,
// homing on its thrower's height all the while. Caught by the player on its way
// back it gives one ammunition back; struck or stopped by a wall on the way back
// it drops a pickup instead. The companion's homes on the companion and gives
// and drops nothing.
#include "audio/se.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/subweapon.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

enum : int32_t {
    RETURN_OUT = 0,
    RETURN_BACK = 1,
    RETURN_ENDING = 2,
};

constexpr int SE_TURN = 103;
constexpr int SE_WALL = 104;
constexpr int32_t AMMUNITION = 112;
constexpr float SLOW = 0.04f;
constexpr float HASTEN = 0.06f;
constexpr float HOMING_STEP = 0.15f;
constexpr float HOMING_MAX = 2.0f;
constexpr int32_t CELL_FRAMES = 2;
constexpr uint16_t CELL_A = 12;
constexpr uint16_t CELL_B = 13;
constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;
constexpr int SPLASH_SIZE = 18;

const SubweaponValues return_values = {
    12, 4, -9.0f, -5.0f, 18.0f, 10.0f, -11.0f, -6.0f, {6, 12}, {3, 255}, {5.0f, 7.0f}, {0, 0}, subweapon_k13_update,
};

// Whom it flies back to: the height it homes on and the band that catches it
// (room pixels, open at every edge).
struct Thrower {
    bool known;
    float target_y;
    float left, right, top, bottom;
};

Thrower player_thrower()
{
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p)
        return {};
    return {true, p->base_y + 24.0f, p->base_x, p->base_x + 40.0f, p->base_y + 18.0f, p->base_y + 38.0f};
}

Thrower companion_thrower(const Task* t)
{
    const Task* c = static_cast<const Task*>(t->ptrs[0]);
    if (!c)
        return {};
    return {true, c->y + 20.0f, c->x + 10.0f, c->x + 30.0f, c->y + 10.0f, c->y + 30.0f};
}

void return_start(Task* t, bool counted)
{
    subweapon_frame_start(t, 13, return_values, counted);
    t->floats[SW_FLOAT_FALL] = t->floats[SW_FLOAT_SPEED];
    t->after_hit_fn = subweapon_k13_hit;
    if (!counted) {
        t->update_fn = subweapon_free_k13_update;
        t->after_hit_fn = subweapon_free_k13_hit;
        const Task* c = static_cast<const Task*>(t->ptrs[0]);
        t->work[SW_WORK_RETURN_SERIAL] = c ? int32_t(c->serial) : 0;
    }
}

void turn_back(Task* t)
{
    t->work[SW_WORK_DIRECTION] ^= 1;
    t->state = RETURN_BACK;
}

bool inside_wall(Task* t, bool right)
{
    const float wall = coll_wall_distance(nullptr, t, -10.0f, -4.0f, right ? 1 : 0, 20, 4);
    if (right ? wall < 0.0f : wall > 0.0f) {
        t->x += wall;
        t->work[SW_WORK_HIT] = SUBWEAPON_HIT_WALL;
        return true;
    }
    return false;
}

// Flying out: slower every frame until it turns, at the latest at the screen edge.
void fly_out(Task* t)
{
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    float& speed = t->floats[SW_FLOAT_FALL];
    t->x += right ? speed : -speed;
    const float sx = t->x - t->draw_x;
    if (sx > SCREEN_W || sx < 0.0f) {
        t->x = t->draw_x + (sx > SCREEN_W ? SCREEN_W : 0.0f);
        turn_back(t);
        se_play(SE_TURN, FX_SE_PRIORITY);
    } else if (inside_wall(t, right)) {
        se_play(SE_TURN, FX_SE_PRIORITY);
        se_play(SE_WALL, FX_SE_PRIORITY);
    }
    if (t->state != RETURN_OUT)
        return;
    speed -= SLOW;
    if (speed < 0.0f) {
        speed = 0.0f;
        turn_back(t);
        se_play(SE_TURN, FX_SE_PRIORITY);
    }
}

// Flying back, faster up to its base speed; false once it has left the screen.
// A wall met ends the companion's at once.
bool fly_back(Task* t, bool companion)
{
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    float& speed = t->floats[SW_FLOAT_FALL];
    speed = fminf(speed + HASTEN, t->floats[SW_FLOAT_SPEED]);
    t->x += right ? speed : -speed;
    const float sx = t->x - t->draw_x;
    if (right ? sx > SCREEN_W : sx < 0.0f)
        return false;
    if (inside_wall(t, right)) {
        se_play(SE_WALL, FX_SE_PRIORITY);
        if (companion)
            t->state = RETURN_ENDING;
    }
    return true;
}

// Crossing into a deeper medium takes some of its climb or sink away.
void cross_media(Task* t)
{
    float& vy = t->floats[SW_FLOAT_VSPEED];
    const float speed = t->floats[SW_FLOAT_FALL];
    const uint8_t code = coll_cell_at(t->x - t->draw_x, t->y - t->draw_y);
    const int32_t from =
        subweapon_cross_media(t, code, SPLASH_SIZE, t->work[SW_WORK_DIRECTION] ? speed : -speed, vy);
    const int32_t to = t->work[SW_WORK_MEDIUM];
    if (to > from)
        vy *= from == SUBWEAPON_MEDIUM_OPEN && to == SUBWEAPON_MEDIUM_SECOND ? 0.4f : 0.65f;
}

bool update(Task* t, bool companion)
{
    if (subweapon_frozen())
        return true;
    obj_refresh_scroll(t);
    if (companion && !TaskRef(t->ptrs[0], t->work[SW_WORK_RETURN_SERIAL]).alive())
        t->ptrs[0] = nullptr;

    if (t->work[SW_WORK_HIT] > 0) {
        t->work[SW_WORK_HIT] = 0;
        const bool right = t->work[SW_WORK_DIRECTION] == 1;
        fx_spawn_particle_fan(right ? t->x + 8.0f : t->x - 8.0f, t->y, int16_t(right ? 0 : 180), 1);
        if (t->state == RETURN_OUT) {
            turn_back(t);
            fx_play(SE_TURN);
        } else if (t->state == RETURN_BACK) {
            t->state = RETURN_ENDING;
        }
    }
    if (++t->work[SW_WORK_COUNTER] > CELL_FRAMES) {
        t->work[SW_WORK_COUNTER] = 0;
        t->anim_seq = t->anim_seq == CELL_A ? CELL_B : CELL_A;
    }

    switch (t->state) {
    case RETURN_OUT:
        fly_out(t);
        break;
    case RETURN_BACK:
        if (!fly_back(t, companion))
            return false;
        break;
    case RETURN_ENDING:
        if (!companion)
            drop_spawn(t, 8, 1, 0, t->work[SW_WORK_DIRECTION] ? t->x - 2.0f : t->x - 3.0f, t->y, 4.0f);
        return false;
    default:
        return false;
    }
    const Thrower thrower = companion ? companion_thrower(t) : player_thrower();
    subweapon_return_home(t, thrower.known, thrower.target_y);
    cross_media(t);
    return true;
}

// Caught on its way back: strictly inside the thrower's band.
bool caught(const Task* t, const Thrower& thrower)
{
    return t->state == RETURN_BACK && thrower.known && t->x > thrower.left && t->x < thrower.right &&
           t->y > thrower.top && t->y < thrower.bottom;
}

}  // namespace

void subweapon_return_home(Task* t, bool known, float target_y)
{
    float& vy = t->floats[SW_FLOAT_VSPEED];
    if (known)
        vy = target_y - t->y >= 0.0f ? fminf(vy + HOMING_STEP, HOMING_MAX) : fmaxf(vy - HOMING_STEP, -HOMING_MAX);
    t->y += vy;
    const float sy = t->y - t->draw_y;
    if (sy < 0.0f) {
        t->y = t->draw_y;
    } else if (sy > SCREEN_H) {
        t->y = t->draw_y + SCREEN_H;
    } else if (vy < 0.0f) {
        const float ceiling = coll_ceiling_distance(t, -9.0f, -5.0f, 18);
        if (ceiling > 0.0f) {
            t->y += ceiling;
            vy = 0.0f;
        }
    } else {
        const float floor = coll_floor_distance(nullptr, t, -9.0f, -5.0f, 18, 10);
        if (floor < 0.0f) {
            t->y += floor;
            vy = 0.0f;
        }
    }
}

void subweapon_k13_create(Task* task)
{
    return_start(task, true);
}

void subweapon_free_k13_create(Task* task)
{
    return_start(task, false);
}

bool subweapon_k13_update(Task* t)
{
    return update(t, false);
}

bool subweapon_free_k13_update(Task* t)
{
    return update(t, true);
}

bool subweapon_k13_hit(Task* t)
{
    if (!subweapon_hit_test(t))
        return false;
    if (caught(t, player_thrower())) {
        inv_add(AMMUNITION, 1, 1);
        return false;
    }
    return true;
}

bool subweapon_free_k13_hit(Task* t)
{
    return subweapon_hit_test(t) && !caught(t, companion_thrower(t));
}
