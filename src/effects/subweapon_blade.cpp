// Kind 8, the blade: flies straight at a constant height, spinning, until its
// blow lands, it meets a wall or it leaves the screen ahead; after a blow or a
// wall it springs back, tumbles down and fades.
#include "core/task.h"
#include "effects/subweapon.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

enum : int32_t {
    BLADE_FLYING = 0,
    BLADE_FALLING = 1,
};

constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;

const SubweaponValues blade_values = {
    0, 2, -7.0f, -7.0f, 14.0f, 14.0f, -9.0f, -9.0f, {1, 2}, {1, 1}, {5.2f, 7.8f}, {15, 30}, subweapon_k8_update,
};

// Moves by the current speed the way the blade travels and turns the cell with it.
void advance(Task* t, bool right)
{
    const float speed = t->floats[SW_FLOAT_SPEED];
    t->x += right ? speed : -speed;
    subweapon_spin(t, right, t->work[SW_WORK_SPIN]);
}

}  // namespace

void subweapon_k8_create(Task* task)
{
    subweapon_frame_start(task, 8, blade_values, true);
}

void subweapon_free_k8_create(Task* task)
{
    subweapon_frame_start(task, 8, blade_values, false);
}

bool subweapon_k8_update(Task* t)
{
    obj_refresh_scroll(t);
    if (subweapon_frozen())
        return true;
    if (t->work[SW_WORK_HIT] > 0)
        subweapon_bounce_off(t);
    const bool right = t->work[SW_WORK_DIRECTION] == 1;
    switch (t->state) {
    case BLADE_FLYING: {
        // The medium of the previous frame slows this one.
        t->floats[SW_FLOAT_SPEED] = t->floats[SW_FLOAT_BASE_SPEED] * subweapon_medium_factor(t->work[SW_WORK_MEDIUM]);
        advance(t, right);
        const float sx = t->x - t->draw_x;
        if (right ? sx > SCREEN_W : sx < 0.0f)
            return false;
        const float wall = coll_wall_distance(nullptr, t, -2.0f, -2.0f, right ? 1 : 0, 4, 4);
        if (right ? wall < 0.0f : wall > 0.0f) {
            t->x += wall;
            t->work[SW_WORK_HIT] = SUBWEAPON_HIT_WALL;
        }
        t->work[SW_WORK_MEDIUM] = subweapon_medium_at(t);
        return true;
    }
    case BLADE_FALLING: {
        subweapon_tumble(t);
        // Below the screen it is no longer drawn, but runs on until the fade ends it.
        if (t->y - t->draw_y > SCREEN_H)
            t->draw_fn = nullptr;
        t->work[SW_WORK_DAMAGE] = 0;
        return subweapon_fade(t);
    }
    default:
        return false;
    }
}
