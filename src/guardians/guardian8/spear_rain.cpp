// The third form's rain of spears: 128 spears, one launched a frame, drop from
// above the screen toward the floor below the form's column and relaunch as
// they leave it, until the form stops the rain. Each spear has a follower task
// of its own that owns its box, so that the spear whose box met the player's
// shield is taken out alone.
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/third_form.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Drives a pool of spears from one task, whose update zeroes the falling count and runs the pool,
// where the spears in the air add themselves back. A spear goes from WAITING to LAUNCH to FALLING,
// then round to LAUNCH again or to RETIRED for good. Post-update registers the boxes under the
// followers, after-hit reads the results from them, and draw sends what is still falling as one
// batch. A nonzero state on the rain stops the relaunches, and the task ends once nothing falls.
enum : int32_t {
    SPEARS = 128,
    PTR_POOL = 1,
    WORK_FALLING = 2,
    FLOAT_COLUMN = 0,
    INT_DAMAGE = 0,
    INT_LIFE = 1,
    // A spear.
    SPEAR_INT_INDEX = 0,
    SPEAR_INT_DAMAGE = 1,
    SPEAR_PTR_RAIN = 0,
    SPEAR_PTR_FOLLOWER = 1,
    VAR_STATE = 0,
    VAR_DELAY = 1,
    VAR_CELL = 2,
    VAR_FOLLOWER_SERIAL = 3,
    FLOAT_VX = 0,
    FLOAT_VY = 1,
    FLOAT_ANGLE = 2,
    WAITING = 100,
    LAUNCH = 0,
    FALLING = 1,
    RETIRED = 2,
    FIRST_CELL = 40,
    SE_LAUNCH = 71,
    SE_LAUNCH_VOLUME = 82,
    SE_BLOCKED = 6,
    BLEND_ADD = 4,
};

constexpr float PI = 3.14159265358979f;
constexpr float SPEED = 15.0f, TOP = -40.0f, DROP = 480.0f, GONE = 520.0f;
constexpr float START_STEP = 20.0f, START_LEFT = 320.0f, AIM_STEP = 5.0f, AIM_LEFT = 80.0f;
constexpr float BOX_DX = 10.0f, BOX_DY = 20.0f, BOX_W = 19.0f, BOX_H = 39.0f;
constexpr float QUAD_DX = 16.0f, QUAD_DY = 40.0f;

SubSlotPool* pool_of(const Task* rain)
{
    return static_cast<SubSlotPool*>(rain->ptrs[PTR_POOL]);
}

Task* rain_of(const SubSlot* s)
{
    return static_cast<Task*>(s->ptrs[SPEAR_PTR_RAIN]);
}

// The spear's follower while it lives; null for a spear made without one.
Task* follower_of(const SubSlot* s)
{
    return TaskRef(s->ptrs[SPEAR_PTR_FOLLOWER], s->vars[VAR_FOLLOWER_SERIAL].i).get();
}

bool falling(const SubSlot& s)
{
    return s.active && s.vars[VAR_STATE].i == FALLING;
}

void launch(SubSlot* s, Task* rain)
{
    const float column = rain->floats[FLOAT_COLUMN];
    // Starts spread over 640 units centred on the column, aims over 80 units either side of it.
    // With the column at 320, starts run from 0 to 640 and aims from 240 to 400.
    s->x = float(rng_below(33)) * START_STEP + (column - START_LEFT);
    s->y = TOP;
    const float target = float(rng_below(33)) * AIM_STEP + (column - AIM_LEFT);
    float heading = std::atan2(DROP, target - s->x);
    if (heading < 0.0f)
        heading += 2.0f * PI;
    s->floats[FLOAT_VX] = std::cos(heading) * SPEED;
    s->floats[FLOAT_VY] = std::sin(heading) * SPEED;
    const float degrees = heading * 180.0f / PI;
    // Turns the heading into a drawing angle: straight down, 90 degrees, is drawn at 0, and 60
    // gives 330.
    s->floats[FLOAT_ANGLE] = degrees < 90.0f ? degrees + 270.0f : degrees - 90.0f;
    s->vars[VAR_STATE].i = FALLING;
    // Counted at launch as well as in flight: the rain's update has already zeroed the count, and
    // without this a stopped rain could end under a spear launched in the same update.
    rain->work[WORK_FALLING]++;
    se_play_random_pitch(SE_LAUNCH, SE_LAUNCH_VOLUME);
}

}  // namespace

void guardian8_spear_rain_create(Task* t)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 5;
    t->z = float(t->depth);
    t->layer = 0;
    t->work[0] = t->work[WORK_FALLING] = 0;
    guardian8_keep_owner(t);
    const Task* c = guardian8_owner(t);
    t->life = c ? c->ints[INT_LIFE] : 0;
    t->state = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = 2;
    t->update_fn = guardian8_spear_rain_update;
    t->after_hit_fn = guardian8_spear_rain_hit;
    t->post_update_fn = guardian8_spear_rain_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_spear_rain_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    SubSlotPool* pool = task_subslot_pool_create(SPEARS);
    t->ptrs[PTR_POOL] = pool;
    if (!pool)
        return;  // the update ends it
    const int16_t list = int16_t(t->list < 2 ? 0 : t->list - 1);
    for (int32_t i = 0; i < SPEARS; i++) {
        world_spawn_at(t->x, t->y);
        task_push_ptr(t);
        Task* f = task_create(list, obj_follower_create);
        if (f && task_is_inert(f))
            f = nullptr;
        world_spawn_at(0.0f, 0.0f);
        // The spear finds these by order of pushing: index and damage as ints 0 and 1, rain and
        // follower as pointers 0 and 1. The follower takes a push of its own, so it has to be
        // created before them.
        task_push_int(i);
        task_push_int(t->ints[INT_DAMAGE]);
        task_push_ptr(t);
        task_push_ptr(f);
        task_subslot_start(pool, guardian8_spear_init);
    }
}

void guardian8_spear_init(SubSlot* s)
{
    const Task* f = static_cast<const Task*>(s->ptrs[SPEAR_PTR_FOLLOWER]);
    s->vars[VAR_FOLLOWER_SERIAL].i = f ? int32_t(f->serial) : 0;
    s->vars[VAR_DELAY].i = s->ints[SPEAR_INT_INDEX];
    s->vars[VAR_STATE].i = WAITING;
    // Three cells in rotation: spears 0, 1 and 2 take 40, 41 and 42, and spear 3 takes 40 again.
    s->vars[VAR_CELL].i = s->ints[SPEAR_INT_INDEX] % 3 + FIRST_CELL;
    s->floats[FLOAT_VX] = s->floats[FLOAT_VY] = s->floats[FLOAT_ANGLE] = 0.0f;
    s->update_fn = guardian8_spear_update;
}

bool guardian8_spear_update(SubSlot* s)
{
    Task* rain = rain_of(s);
    int32_t& state = s->vars[VAR_STATE].i;
    switch (state) {
    case WAITING:
        // The index serves as the delay, which spaces the launches one update apart: spear 0
        // launches on its second update, spear 10 on its twelfth.
        if (s->vars[VAR_DELAY].i > 0)
            s->vars[VAR_DELAY].i--;
        else
            state = LAUNCH;
        return true;
    case LAUNCH:
        launch(s, rain);
        return true;
    case FALLING:
        s->x += s->floats[FLOAT_VX];
        s->y += s->floats[FLOAT_VY];
        // The stop takes effect here, as a spear leaves the screen, so those in the air finish
        // their fall. A straight drop from -40 passes 520 on its 38th step.
        if (s->y > GONE)
            state = rain->state != 0 ? RETIRED : LAUNCH;
        else
            rain->work[WORK_FALLING]++;
        return true;
    default:
        return true;
    }
}

bool guardian8_spear_rain_update(Task* t)
{
    SubSlotPool* pool = pool_of(t);
    if (!pool || !guardian8_owner(t))
        return false;
    t->work[WORK_FALLING] = 0;
    task_subslot_pool_run(pool);
    // While the rain runs, a count of 0 is normal, as on its first update; after the stop it means
    // that the last spear has gone.
    return t->state == 0 || t->work[WORK_FALLING] > 0;
}

void guardian8_spear_rain_post_update(Task* t)
{
    // Spear positions are already screen positions, so no scroll is taken off. Naming the follower
    // as the box's owner lets after-hit tell one spear's result from another's.
    const SubSlotPool* pool = pool_of(t);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!falling(s))
            continue;
        // A spear whose follower could not be made falls without a box.
        if (Task* f = follower_of(&s))
            hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], s.x - BOX_DX, s.y - BOX_DY, BOX_W, BOX_H, f,
                            0, 0, 0);
    }
}

bool guardian8_spear_rain_hit(Task* t)
{
    SubSlotPool* pool = pool_of(t);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        SubSlot& s = pool->slots[i];
        if (!falling(s))
            continue;
        const Task* f = follower_of(&s);
        if (f && f->attack_hit == 1) {
            guardian8_form_sound(SE_BLOCKED, 100.0f / 127.0f, 0.0f);
            // Final: a blocked spear is not relaunched, so each block thins the rain for the rest
            // of its run.
            s.vars[VAR_STATE].i = RETIRED;
        }
    }
    return true;
}

void guardian8_spear_rain_draw(Task* t)
{
    const SubSlotPool* pool = pool_of(t);
    const AnimSet* set = anim_set_by_id(GUARDIAN8_SET_THIRD);
    if (!pool || !set || t->work[WORK_FALLING] < 1 || t->sprite.valid == 0)
        return;
    // Spears retired by the after-hit since the update are not drawn.
    uint32_t n = 0;
    // The vertex count must be known before gx_begin, so this loop and the drawing loop have to
    // apply the same two tests; otherwise the batch would hold more or fewer vertices than
    // announced.
    for (int32_t i = 0; i < pool->count; i++)
        n += falling(pool->slots[i]) && pool->slots[i].vars[VAR_CELL].i < set->cell_count;
    if (n == 0)
        return;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 4 * n);
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!falling(s) || s.vars[VAR_CELL].i >= set->cell_count)
            continue;
        const AnimCell& cell = set->cells[s.vars[VAR_CELL].i];
        sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
        // The rotation is set afresh for each spear, about its own position, before its quad is
        // emitted into the shared batch.
        math_set_rotation_about(s.floats[FLOAT_ANGLE], s.x, s.y);
        float x = s.x - QUAD_DX, y = s.y - QUAD_DY;
        anim_snap_to_pixel(x, y);
        sprite_emit_quad_transformed(&t->sprite, x, y, t->z, alpha, t->orient);
    }
    gx_end();
}
