// Kind 11, the flare: let go above the player's head, it rises ever faster,
// glowing and trailing sparks, for 51 frames and then bursts; the burst carries
// its live count on. Its blows do not stop it; a blow it takes bursts it at once,
// and leaving the top of the screen ends it without a burst.
#include <initializer_list>

#include "core/task.h"
#include "effects/fx.h"
#include "effects/subweapon.h"
#include "player/inventory.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    FLARE_RISING = 0,
};

constexpr int32_t FUSE = 50;         // frames before the burst, less one
constexpr int32_t CELL_FRAMES = 3;   // each cell shows for 4 frames
constexpr uint16_t FIRST_CELL = 3;
constexpr uint16_t LAST_CELL = 5;
constexpr float START_RISE = 0.35f;
constexpr float RISE_MAX = 8.0f;

const SubweaponValues flare_values = {
    3, 4, -6.0f, -14.0f, 12.0f, 20.0f, -6.0f, -14.0f, {1, 2}, {1, 1}, {0.12f, 0.25f}, {0, 0}, subweapon_k11_update,
};

void flare_start(Task* t, bool counted)
{
    subweapon_frame_fill(t, 11, flare_values, counted);
    t->after_hit_fn = subweapon_k11_hit;
    t->floats[SW_FLOAT_VSPEED] = START_RISE;
    t->work[SW_WORK_FLARE_FUSE] = FUSE;
    // The companion's flare glows smaller.
    if (counted)
        subweapon_attach_light(t, 0, 3, 60, 1.2f, 1.4f, 255.0f, 200.0f);
    else
        subweapon_attach_light(t, 0, 3, 60, 0.5f, 0.8f, 255.0f, 200.0f);
    subweapon_trail_attach(t, subweapon_k11_trail_create);
    subweapon_launch_sound(11, counted);
}

// The burst takes the count over. With the object pool full no burst is made,
// and the flare keeps its kind word so that its own end gives the count back.
bool burst(Task* t)
{
    world_spawn_at(t->x, t->y);
    task_push_int(t->work[SW_WORK_KIND]);
    if (!task_is_inert(slot_spawn(t->list, subweapon_k11_effect_create)))
        t->work[SW_WORK_KIND] = 0;
    return false;
}

}  // namespace

void subweapon_attach_light(Task* parent, int32_t lifetime, int32_t scale_frames, int32_t alpha_frames,
                            float scale_from, float scale_to, float alpha_from, float alpha_to)
{
    for (int32_t v : {lifetime, scale_frames, alpha_frames, 2, 2, 0})
        task_push_int(v);
    for (float v : {0.0f, 0.0f, scale_from, scale_to, alpha_from, alpha_to})
        task_push_float(v);
    task_push_ptr(parent);
    // With the task pool full there is no light, and its arguments go unused.
    if (!task_create(int16_t(parent->list + 1), fx_child_overlay_create))
        slot_clear_args();
}

void subweapon_k11_create(Task* task)
{
    flare_start(task, true);
}

void subweapon_free_k11_create(Task* task)
{
    flare_start(task, false);
}

bool subweapon_k11_update(Task* t)
{
    obj_refresh_scroll(t);
    if (subweapon_frozen())
        return true;
    if (t->state != FLARE_RISING)
        return false;
    if (++t->work[SW_WORK_COUNTER] > CELL_FRAMES) {
        t->work[SW_WORK_COUNTER] = 0;
        t->anim_seq = t->anim_seq >= LAST_CELL ? FIRST_CELL : uint16_t(t->anim_seq + 1);
    }
    float& rise = t->floats[SW_FLOAT_VSPEED];
    rise += t->floats[SW_FLOAT_SPEED];
    if (rise > RISE_MAX)
        rise = RISE_MAX;
    t->y -= rise;
    if (t->y - t->draw_y < 0.0f)
        return false;
    if (--t->work[SW_WORK_FLARE_FUSE] < 0)
        return burst(t);
    return true;
}

bool subweapon_k11_hit(Task* t)
{
    if (!subweapon_blow_landed(t) && t->damage > 0)
        return burst(t);
    return true;
}
