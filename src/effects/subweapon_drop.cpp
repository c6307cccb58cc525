// Kind 10, the drop: let fall from the player's feet, it falls straight down at
// an even speed through floors and walls, trailing sparks, until it leaves the
// bottom of the screen; a landed blow bounces it up, after which it drifts to
// one side, falls again and fades.
#include "core/maths.h"
#include "core/task.h"
#include "effects/subweapon.h"
#include "world/objects.h"

namespace {

enum : int32_t {
    DROP_FALLING = 0,
    DROP_DRIFTING = 1,
};

constexpr float BOUNCE = -0.55f;
constexpr float DRIFT = 0.65f;
constexpr int32_t DRIFT_SPIN = 15;
constexpr float FALL_STEP = 0.25f;
constexpr float FALL_MAX = 3.0f;
constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;

const SubweaponValues drop_values = {
    2, 4, -3.0f, 9.0f, 6.0f, 10.0f, -3.0f, -19.0f, {2, 3}, {1, 2}, {5.2f, 7.8f}, {0, 0}, subweapon_k10_update,
};

void drop_start(Task* t, bool counted)
{
    subweapon_frame_fill(t, 10, drop_values, counted);
    subweapon_trail_attach(t, subweapon_k10_trail_create);
    subweapon_launch_sound(10, counted);
}

// The side a bounced drop drifts to, by a draw below 10: 1 left, 0 right.
int32_t drift_side()
{
    const int32_t r = rng_below(10);
    return r == 0 || r == 3 || r == 5 || r == 7 || r == 9 ? 1 : 0;
}

}  // namespace

void subweapon_k10_create(Task* task)
{
    drop_start(task, true);
}

void subweapon_free_k10_create(Task* task)
{
    drop_start(task, false);
}

bool subweapon_k10_update(Task* t)
{
    obj_refresh_scroll(t);
    if (subweapon_frozen())
        return true;
    float& speed = t->floats[SW_FLOAT_SPEED];
    if (t->work[SW_WORK_HIT] > 0) {
        speed *= BOUNCE;
        t->work[SW_WORK_SPIN] = drift_side();
        t->work[SW_WORK_HIT] = 0;
        t->state = DROP_DRIFTING;
        t->post_update_fn = nullptr;
        t->after_hit_fn = nullptr;
    }
    switch (t->state) {
    case DROP_FALLING:
        t->y += speed;
        return t->y - t->draw_y <= SCREEN_H;
    case DROP_DRIFTING: {
        const bool right = t->work[SW_WORK_SPIN] == 0;
        t->x += right ? DRIFT : -DRIFT;
        subweapon_spin(t, right, DRIFT_SPIN);
        const float sx = t->x - t->draw_x;
        if (sx < 0.0f || sx > SCREEN_W)
            return false;
        t->y += speed;
        speed = speed + FALL_STEP > FALL_MAX ? FALL_MAX : speed + FALL_STEP;
        const float sy = t->y - t->draw_y;
        if (sy > SCREEN_H || sy < 0.0f)
            return false;
        return subweapon_fade(t);
    }
    default:
        return false;
    }
}
