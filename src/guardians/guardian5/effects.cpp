// Guardian 5's damage marks: the burst sprites that swell and fade at points of
// the machine, and the smoke emitters bound to a part of one of its models that
// let out a puff every fourth frame and outlive the body until the last has faded.
#include "guardians/guardian5/guardian5.h"

#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/spawn_at.h"

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

enum : int32_t {
    BLEND_SMOKE = 11,
    BURST_CELL = 51,
    SMOKE_CELL = 92,
    PUFFS = 128,
    // A puff is live for 51 updates, so with one start in four about 13 are in use at a time, far
    // fewer than the pool holds.
    PUFF_PERIOD = 4,
    // Burst slots.
    BURST_WORK_ALPHA = 1,
    BURST_FLOAT_SCALE = 0,
    BURST_FLOAT_ROTATION = 1,
    BURST_SWELLING = 0,
    BURST_FADING = 1,
    BURST_ALPHA_UP = 51,
    // Both alpha steps divide 255 evenly, so alpha lands exactly on 255 and on 0. Other steps
    // could carry it outside that range before the tests in guardian5_burst_update stop it.
    BURST_ALPHA_DOWN = 15,
    // Smoke emitter slots.
    SMOKE_PTR_BODY = 0,
    SMOKE_PTR_PUFFS = 1,
    SMOKE_INT_MODEL = 0,
    SMOKE_INT_PART = 1,
    SMOKE_FLOAT_DISTANCE = 0,
    SMOKE_FLOAT_OFFSET_ANGLE = 1,
    SMOKE_FLOAT_PUFF_ANGLE = 2,
    SMOKE_WORK_FRAMES = 0,
    SMOKE_WORK_LIVE = 1,
    SMOKE_WORK_BODY_SERIAL = 10,
    SMOKE_BOUND = 0,
    SMOKE_ORPHANED = 1,
    // Puff sub-slot.
    PUFF_PTR_EMITTER = 0,
    PUFF_FLOAT_ANGLE = 0,
    PUFF_VAR_VX = 0,
    PUFF_VAR_VY = 1,
    PUFF_VAR_SIZE = 2,
    PUFF_VAR_SPIN = 3,
    PUFF_VAR_ALPHA = 4,
    PUFF_VAR_STATE = 5,
    PUFF_FREE = 0,
    PUFF_STARTING = 1,
    PUFF_DRIFTING = 2,
    PUFF_FADE = 5,
};

constexpr float BURST_SIDE = 80.0f, BURST_GROW = 0.02f, BURST_GROW_FADING = 0.1f;
constexpr float PUFF_SPEED = 1.4f, PUFF_DRIFT_SHARE = 0.02f, PUFF_SPIN = 0.025f, PUFF_GROW = 0.0125f;

// Corrects by one turn at most, so the input must lie within a turn of the range: -2 gives 358.
float wrap_degrees(float a)
{
    if (a < 0.0f)
        return a + 360.0f;
    return a >= 360.0f ? a - 360.0f : a;
}

SubSlotPool* puffs_of(const Task* s)
{
    return static_cast<SubSlotPool*>(s->ptrs[SMOKE_PTR_PUFFS]);
}

}  // namespace

// ================================================================ bursts

void guardian5_burst_create(Task* t)
{
    // Scale and rotation are not set here; they must already be in the float slots from the spawn.
    t->work[BURST_WORK_ALPHA] = 0;
    t->state = BURST_SWELLING;
    t->anim_seq = BURST_CELL;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture1(&t->sprite);
    t->life = 1;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian5_burst_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian5_burst_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

// Alpha reaches 255 in five updates and the sixth switches to fading; 17 more bring it to 0, and
// the one after that ends the burst. The scale grows five times as fast while fading.
bool guardian5_burst_update(Task* t)
{
    int32_t& alpha = t->work[BURST_WORK_ALPHA];
    if (t->state == BURST_SWELLING) {
        t->floats[BURST_FLOAT_SCALE] += BURST_GROW;
        if (alpha < 255)
            alpha += BURST_ALPHA_UP;
        else
            t->state = BURST_FADING;
        return true;
    }
    t->floats[BURST_FLOAT_SCALE] += BURST_GROW_FADING;
    if (alpha <= 0)
        return false;
    alpha -= BURST_ALPHA_DOWN;
    return true;
}

void guardian5_burst_draw(Task* t)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    guardian5_effect_quad(t, t->x - vx, t->y - vy, t->floats[BURST_FLOAT_SCALE] * BURST_SIDE,
                          t->work[BURST_WORK_ALPHA], true, t->floats[BURST_FLOAT_ROTATION]);
}

// ================================================================ smoke

void guardian5_smoke_create(Task* s)
{
    const Task* body = static_cast<Task*>(s->ptrs[SMOKE_PTR_BODY]);
    // The serial is kept beside the pointer so that guardian5_smoke_update can tell when this body
    // is gone.
    s->work[SMOKE_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    s->work[SMOKE_WORK_FRAMES] = 0;
    s->work[SMOKE_WORK_LIVE] = 0;
    s->state = SMOKE_BOUND;
    s->anim_seq = SMOKE_CELL;
    s->depth = object_depth_base + 6;
    s->z = float(int16_t(s->depth));
    s->layer = 0;
    guardian5_init_sprite(s);
    s->life = 1;
    s->orient = 0;
    s->pause_mask = TASK_PAUSE_TRANSITION;
    s->update_fn = guardian5_smoke_update;
    s->queue_draw_fn = drawq_enqueue_self;
    s->draw_fn = guardian5_smoke_draw;
    s->destroy_fn = obj_destroy_free_pool_p1;
    s->after_hit_fn = nullptr;
    s->post_update_fn = nullptr;
    SubSlotPool* pool = task_subslot_pool_create(PUFFS);
    // Stored before the size test, so the task holds its pool even when it is too small and the
    // emitter ends at once.
    s->ptrs[SMOKE_PTR_PUFFS] = pool;
    if (!pool || pool->count < PUFFS) {
        // The heap could not give the puffs: the emitter ends at once.
        s->update_fn = obj_callback_false;
        return;
    }
    // The puffs are started once and then lie free until the emitter picks them. Their update
    // returns true in each state, so the slots stay in the pool for reuse. Position, angle and
    // emitter are pushed again before each start.
    for (int i = 0; i < PUFFS; i++) {
        world_spawn_at(s->x, s->y);
        task_push_float(s->floats[SMOKE_FLOAT_PUFF_ANGLE]);
        task_push_ptr(s);
        task_subslot_start(pool, guardian5_puff_init);
    }
}

bool guardian5_smoke_update(Task* s)
{
    // Recounted on each update: live puffs add themselves during the pool run, and both the ending
    // test and the drawing rely on the sum. The reset therefore has to come before the run.
    s->work[SMOKE_WORK_LIVE] = 0;
    SubSlotPool* pool = puffs_of(s);
    if (s->state == SMOKE_BOUND) {
        const Task* body = TaskRef(s->ptrs[SMOKE_PTR_BODY], s->work[SMOKE_WORK_BODY_SERIAL]).get();
        if (body) {
            const GuardianPartPose p =
                guardian_part_pose(guardian5_model(body, s->ints[SMOKE_INT_MODEL]), s->ints[SMOKE_INT_PART]);
            const float a = s->floats[SMOKE_FLOAT_OFFSET_ANGLE] * DEG, d = s->floats[SMOKE_FLOAT_DISTANCE];
            // The source follows the part with a fixed offset: distance 10 at 90 degrees adds 10
            // to y.
            s->x = body->x + p.x + std::cos(a) * d;
            s->y = body->y + p.y + std::sin(a) * d;
            // The counter goes through 0, 1, 2 and 3, so the first puff leaves on the fourth
            // update.
            if (s->work[SMOKE_WORK_FRAMES] >= PUFF_PERIOD - 1) {
                s->work[SMOKE_WORK_FRAMES] = 0;
                // Marks the first free slot. The pool run below starts that puff in the same
                // update, from the position just worked out; with no slot free, this puff is
                // skipped.
                for (int32_t i = 0; i < pool->count; i++)
                    if (pool->slots[i].vars[PUFF_VAR_STATE].i == PUFF_FREE) {
                        pool->slots[i].vars[PUFF_VAR_STATE].i = PUFF_STARTING;
                        break;
                    }
            } else {
                s->work[SMOKE_WORK_FRAMES]++;
            }
            task_subslot_pool_run(pool);
            return true;
        }
        // Control falls through to the run below, where puffs already out finish their fade but no
        // new ones start. The emitter ends on the first update that counts none live.
        s->state = SMOKE_ORPHANED;
    }
    task_subslot_pool_run(pool);
    return s->work[SMOKE_WORK_LIVE] > 0;
}

void guardian5_puff_init(SubSlot* p)
{
    p->vars[PUFF_VAR_STATE].i = PUFF_FREE;
    p->vars[PUFF_VAR_ALPHA].i = 0;
    p->vars[PUFF_VAR_VX].f = 0.0f;
    p->vars[PUFF_VAR_VY].f = 0.0f;
    p->vars[PUFF_VAR_SIZE].f = 0.0f;
    p->vars[PUFF_VAR_SPIN].f = 0.0f;
    p->update_fn = guardian5_puff_update;
}

bool guardian5_puff_update(SubSlot* p)
{
    Task* s = static_cast<Task*>(p->ptrs[PUFF_PTR_EMITTER]);
    int32_t& state = p->vars[PUFF_VAR_STATE].i;
    int32_t& alpha = p->vars[PUFF_VAR_ALPHA].i;
    if (state == PUFF_STARTING) {
        p->x = s->x;
        p->y = s->y;
        // The roll spreads the angle by up to 3 degrees either way: for 180, roll 0 gives 177,
        // roll 16 gives 180 and roll 32 gives 183.
        const float d =
            wrap_degrees(p->floats[PUFF_FLOAT_ANGLE] - 3.0f + float(rng_below(33)) * 6.0f / 32.0f) * DEG;
        p->vars[PUFF_VAR_VX].f = std::cos(d) * PUFF_SPEED;
        p->vars[PUFF_VAR_VY].f = std::sin(d) * PUFF_SPEED;
        p->vars[PUFF_VAR_SIZE].f = 0.68f + float(rng_below(101)) * 0.0008f;
        alpha = 255;
        p->vars[PUFF_VAR_SPIN].f = 0.0f;
        s->work[SMOKE_WORK_LIVE]++;
        state = PUFF_DRIFTING;
    } else if (state == PUFF_DRIFTING) {
        // Alpha falls from 255 to 5 in 50 updates while the size gains 0.625 in total. The next
        // update frees the slot and leaves it out of the live count.
        if (alpha > PUFF_FADE) {
            alpha -= PUFF_FADE;
            p->x += p->vars[PUFF_VAR_VX].f + arena_drift.x * PUFF_DRIFT_SHARE;
            p->y += p->vars[PUFF_VAR_VY].f + arena_drift.y * PUFF_DRIFT_SHARE;
            // The spin follows the horizontal speed, so puffs drifting left and right turn
            // opposite ways, by at most 0.035 degrees per update.
            p->vars[PUFF_VAR_SPIN].f = wrap_degrees(p->vars[PUFF_VAR_SPIN].f + p->vars[PUFF_VAR_VX].f * PUFF_SPIN);
            p->vars[PUFF_VAR_SIZE].f += PUFF_GROW;
            s->work[SMOKE_WORK_LIVE]++;
        } else {
            alpha = 0;
            state = PUFF_FREE;
        }
    }
    return true;
}

void guardian5_smoke_draw(Task* s)
{
    const SubSlotPool* pool = puffs_of(s);
    const AnimSet* set = anim_set_by_id(GUARDIAN5_SET_FIRST);
    if (s->work[SMOKE_WORK_LIVE] == 0 || !pool || !set || SMOKE_CELL >= set->cell_count)
        return;
    float vx, vy;
    room_get_scroll(s->view, &vx, &vy);
    gx_set_blend_preset(BLEND_SMOKE);
    const float width = float(set->cells[SMOKE_CELL].width);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& p = pool->slots[i];
        // A starting puff turns into a drifting one within the pool run that follows its marking,
        // so what is skipped at drawing time are free slots.
        if (p.vars[PUFF_VAR_STATE].i != PUFF_DRIFTING)
            continue;
        // The quad is square, sized by the cell's width alone, and is centred on the puff so that
        // it spins in place.
        const float side = p.vars[PUFF_VAR_SIZE].f * width, px = p.x - vx, py = p.y - vy;
        guardian5_cell_quad(s, SMOKE_CELL, px - side / 2.0f, py - side / 2.0f, side, side,
                            uint8_t(p.vars[PUFF_VAR_ALPHA].i), 0, true, p.vars[PUFF_VAR_SPIN].f, px, py);
    }
}
