// The spark trails of kinds 10 and 11: one object per projectile with a pool of
// 31 sparks, each waiting, flying off the projectile, fading and starting again
// for as long as the projectile lives; once it is gone, the sparks showing
// finish and the trail ends in the first frame none shows. Drawn as one batch of
// plain 2 x 2 squares.
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx_internal.h"
#include "effects/subweapon.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    TRAIL_FOLLOWING = 0,
    TRAIL_RUNNING_OUT = 1,
    SPARK_WAITING = 0,
    SPARK_SHOWING = 1,
    SPARK_FINISHED = 2,
};

constexpr int32_t TRAIL_LAYER = 22;
constexpr int32_t K10_FIRST_ANGLE = 225;
constexpr int32_t K10_ANGLE_STEP = 3;
constexpr int32_t FADE_STEP = 17;
constexpr float K10_BELOW = 18.0f;  // the drop's sparks leave from its lower end

// The kind-10 spark's turn off its base angle by a draw below 10.
constexpr int32_t k10_jitter[10] = {0, -2, -1, 2, 1, -2, 2, 1, 0, -1};

// Spark words.
enum : int {
    SK_FLOAT_VX = 0,
    SK_FLOAT_VY = 1,
    SK_INT_ANGLE = 0,
    SK_PTR_TRAIL = 0,
    SK_VAR_PHASE = 0,
    SK_VAR_COUNTDOWN = 1,
    SK_VAR_RED = 2,
    SK_VAR_GREEN = 3,
    SK_VAR_BLUE = 4,
    SK_VAR_ALPHA = 5,
    SK_VAR_SERIAL = 6,
};

void trail_start(Task* t, bool k10)
{
    t->orient = 0;
    t->anim_seq = 0;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->update_fn = subweapon_trail_update;
    t->draw_fn = subweapon_trail_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->depth = foreground_depth;
    t->layer = TRAIL_LAYER;
    t->z = fx_depth_z(t->depth);
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = TRAIL_FOLLOWING;
    t->work[SW_TRAIL_WORK_SHOWING] = 0;

    const Task* projectile = static_cast<const Task*>(t->ptrs[0]);
    t->work[SW_TRAIL_WORK_SERIAL] = projectile ? int32_t(projectile->serial) : 0;
    // Without a pool (the heap full) the trail follows with no sparks and ends
    // once the projectile is gone.
    SubSlotPool* pool = task_subslot_pool_create(SW_TRAIL_SPARKS);
    t->ptrs[SW_TRAIL_PTR_POOL] = pool;
    for (int32_t n = 0; pool && n < SW_TRAIL_SPARKS; n++) {
        world_spawn_at(t->x, t->y);
        if (k10)
            task_push_int(K10_FIRST_ANGLE + K10_ANGLE_STEP * n);
        task_push_ptr(t);
        task_subslot_start(pool, k10 ? subweapon_k10_trail_init : subweapon_k11_trail_init);
    }
}

void spark_start(SubSlot* s)
{
    s->vars[SK_VAR_PHASE].i = SPARK_WAITING;
    s->vars[SK_VAR_COUNTDOWN].i = rng_below(40);
    s->vars[SK_VAR_ALPHA].i = 0;
    const Task* trail = static_cast<const Task*>(s->ptrs[SK_PTR_TRAIL]);
    s->vars[SK_VAR_SERIAL].u = trail ? trail->serial : 0;
    s->destroy_fn = nullptr;
}

// The trail a spark belongs to, while it is still the same object.
Task* trail_of(const SubSlot* s)
{
    return TaskRef(s->ptrs[SK_PTR_TRAIL], s->vars[SK_VAR_SERIAL].i).get();
}

void colour(SubSlot* s)
{
    s->vars[SK_VAR_RED].i = 235 + rng_below(21);
    s->vars[SK_VAR_GREEN].i = 105 + rng_below(51);
    s->vars[SK_VAR_BLUE].i = 0;
    s->vars[SK_VAR_ALPHA].i = 255;
}

// The shared life of a spark: waiting out its countdown (true when it is to be
// emitted now, by the caller), showing and fading, and starting again while the
// projectile lives. A showing spark counts itself on its trail.
bool spark_due(SubSlot* s, Task* trail)
{
    int32_t& phase = s->vars[SK_VAR_PHASE].i;
    int32_t& countdown = s->vars[SK_VAR_COUNTDOWN].i;
    switch (phase) {
    case SPARK_WAITING:
        if (trail->state != TRAIL_FOLLOWING) {
            phase = SPARK_FINISHED;
            return false;
        }
        return --countdown < 1;
    case SPARK_SHOWING: {
        s->x += s->floats[SK_FLOAT_VX];
        s->y += s->floats[SK_FLOAT_VY];
        int32_t& alpha = s->vars[SK_VAR_ALPHA].i;
        if (countdown > 0) {
            countdown--;
        } else if (alpha > 0) {
            alpha -= FADE_STEP;
        } else {
            // Gone from sight: again while the projectile lives.
            if (trail->state == TRAIL_FOLLOWING) {
                alpha = 0;
                phase = SPARK_WAITING;
                countdown = rng_below(5);
            } else {
                phase = SPARK_FINISHED;
            }
            return false;
        }
        trail->work[SW_TRAIL_WORK_SHOWING]++;
        return false;
    }
    default:
        return false;
    }
}

void show(SubSlot* s, Task* trail)
{
    s->vars[SK_VAR_PHASE].i = SPARK_SHOWING;
    trail->work[SW_TRAIL_WORK_SHOWING]++;
}

}  // namespace

// ================================================================ the trail

void subweapon_trail_attach(Task* projectile, TaskFn create)
{
    world_spawn_at(projectile->x, projectile->y);
    task_push_ptr(projectile);
    slot_spawn(projectile->list, create);
}

void subweapon_k10_trail_create(Task* task)
{
    trail_start(task, true);
}

void subweapon_k11_trail_create(Task* task)
{
    trail_start(task, false);
}

bool subweapon_trail_update(Task* t)
{
    if (subweapon_frozen())
        return true;
    t->work[SW_TRAIL_WORK_SHOWING] = 0;
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[SW_TRAIL_PTR_POOL]);
    if (t->state == TRAIL_FOLLOWING) {
        if (const Task* projectile = TaskRef(t->ptrs[0], t->work[SW_TRAIL_WORK_SERIAL]).get()) {
            t->x = projectile->x;
            t->y = projectile->y;
        } else {
            t->ptrs[0] = nullptr;
            t->state = TRAIL_RUNNING_OUT;
        }
        task_subslot_pool_run(pool);
        return true;
    }
    task_subslot_pool_run(pool);
    return t->work[SW_TRAIL_WORK_SHOWING] > 0;
}

void subweapon_trail_draw(Task* t)
{
    obj_refresh_scroll(t);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[SW_TRAIL_PTR_POOL]);
    int32_t left = t->work[SW_TRAIL_WORK_SHOWING];
    if (!pool || left < 1)
        return;
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_set_texture_stage_preset(FX_STAGE_COLOUR_ONLY);
    gx_begin(GX_QUADS, uint32_t(left) * 4u);
    // As many squares as the update counted, never more than the batch holds.
    for (int32_t i = 0; i < pool->count && left > 0; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.vars[SK_VAR_PHASE].i != SPARK_SHOWING)
            continue;
        fx_emit_dot(s.x - t->draw_x, s.y - t->draw_y, t->z, s.vars[SK_VAR_ALPHA].i, s.vars[SK_VAR_RED].i,
                    s.vars[SK_VAR_GREEN].i, s.vars[SK_VAR_BLUE].i);
        left--;
    }
    gx_end();
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
}

// ================================================================ sparks

void subweapon_k10_trail_init(SubSlot* s)
{
    int32_t& angle = s->ints[SK_INT_ANGLE];
    angle %= 360;
    if (angle < 0)
        angle += 360;
    spark_start(s);
    s->update_fn = subweapon_k10_trail_step;
}

bool subweapon_k10_trail_step(SubSlot* s)
{
    Task* trail = trail_of(s);
    if (!trail)
        return false;
    if (spark_due(s, trail)) {
        s->vars[SK_VAR_COUNTDOWN].i = rng_below(10);
        const float a = float(s->ints[SK_INT_ANGLE] + k10_jitter[rng_below(10)]) * FX_DEG_TO_RAD;
        const float speed = float(rng_below(5)) * 0.12f + 0.75f;
        s->floats[SK_FLOAT_VX] = std::cos(a) * speed;
        s->floats[SK_FLOAT_VY] = std::sin(a) * speed;
        s->x = trail->x;
        s->y = trail->y + K10_BELOW;
        colour(s);
        show(s, trail);
    }
    return true;
}

void subweapon_k11_trail_init(SubSlot* s)
{
    spark_start(s);
    s->update_fn = subweapon_k11_trail_step;
}

bool subweapon_k11_trail_step(SubSlot* s)
{
    Task* trail = trail_of(s);
    if (!trail)
        return false;
    if (spark_due(s, trail)) {
        s->vars[SK_VAR_COUNTDOWN].i = rng_below(10);
        s->floats[SK_FLOAT_VX] = 0.0f;
        s->floats[SK_FLOAT_VY] = float(rng_below(5)) * 0.12f + 0.25f;
        colour(s);
        s->x = trail->x - 5.0f + float(rng_below(101)) * 0.1f;
        s->y = trail->y;
        show(s, trail);
    }
    return true;
}
