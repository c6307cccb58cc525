// Guardian 7's both-arms sweep: seven glows that charge at the arm tips and at
// the body's centre, then each pour a stream of fast particles along the arms
// part's angle until the sweep ends.
#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/arms_internal.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {
using namespace guardian7_arms;
}  // namespace

// ================================================================ glows

namespace {

Task* arms_of(const SubSlot* g)
{
    return static_cast<Task*>(g->ptrs[GLOW_PTR_ARMS]);
}

// Position, arms, damage and angle are handed to the new task in this order. The serial lets step
// 3 tell a live stream from one that has ended. If the spawn fails, the pointer is null and step 3
// goes straight on to step 4, so the glow sits out the rest of the sweep.
void launch_stream(SubSlot* g, Task* arms, float x, float y)
{
    world_spawn_at(x, y);
    task_push_ptr(arms);
    task_push_int(g->ints[GLOW_INT_DAMAGE]);
    task_push_float(arms->floats[FLOAT_SWEEP]);
    Task* s = slot_spawn(STREAM_LIST, guardian7_sweep_create);
    g->ptrs[GLOW_PTR_STREAM] = s;
    g->vars[GLOW_VAR_STREAM_SERIAL].i = int32_t(s ? s->serial : 0);
    g->vars[GLOW_VAR_STEP].i = 3;
}

// Callers roll below 33, so the result covers 0 to 1 with both ends included.
float step_of_32(int32_t n)
{
    return float(n) / 32.0f;
}

// A state machine driven by the arms' WORK_SWEEP: above 0 starts the charge, 2 launches the
// stream, 3 ends it, and 0 makes the glow ready again. Step 0 waits, 1 charges at an arm tip, 2
// charges at the centre, 3 feeds a stream and 4 waits for the sweep to return to 0. Every path
// returns true, so the glow is reused from sweep to sweep.
bool glow_update(SubSlot* g)
{
    Task* arms = arms_of(g);
    const int32_t sweep = arms->work[WORK_SWEEP];
    const int32_t i = g->ints[GLOW_INT_INDEX];
    int32_t& step = g->vars[GLOW_VAR_STEP].i;
    switch (step) {
    case 0:
        if (sweep <= 0)
            return true;
        g->vars[GLOW_VAR_FRAME_0].i = rng_below(3);
        g->vars[GLOW_VAR_FRAME_1].i = rng_below(3);
        g->floats[GLOW_FLOAT_ANGLE_0] = step_of_32(rng_below(33)) * 360.0f;
        g->floats[GLOW_FLOAT_ANGLE_1] = step_of_32(rng_below(33)) * 360.0f;
        g->floats[GLOW_FLOAT_SPIN] = step_of_32(rng_below(33)) * 16.0f;
        g->floats[GLOW_FLOAT_PULSE] = 1.0f;
        g->vars[GLOW_VAR_TICKS].i = 0;
        g->vars[GLOW_VAR_ALPHA].i = 0;
        g->vars[GLOW_VAR_PULSE_ALPHA].i = 0;
        arms->work[WORK_GLOW_QUADS] += 3;
        // The last glow is the one at the body's centre. It takes step 2, which only waits to
        // launch and does no spinning or pulsing.
        step = i == GLOWS - 1 ? 2 : 1;
        return true;
    case 1: {
        // Both frames advance on every second tick and cycle through 0 to 3.
        if (++g->vars[GLOW_VAR_TICKS].i % 2 == 0)
            for (int k : {GLOW_VAR_FRAME_0, GLOW_VAR_FRAME_1})
                g->vars[k].i = g->vars[k].i >= 3 ? 0 : g->vars[k].i + 1;
        g->floats[GLOW_FLOAT_ANGLE_0] += g->floats[GLOW_FLOAT_SPIN];
        g->floats[GLOW_FLOAT_ANGLE_1] -= g->floats[GLOW_FLOAT_SPIN];
        int32_t& alpha = g->vars[GLOW_VAR_ALPHA].i;
        alpha = alpha + 15 > 255 ? 255 : alpha + 15;
        float& pulse = g->floats[GLOW_FLOAT_PULSE];
        int32_t& pulse_alpha = g->vars[GLOW_VAR_PULSE_ALPHA].i;
        // The pulse shrinks from 1.0 by 0.06 a tick while its alpha climbs by 17. After about
        // fifteen ticks it drops below 0.1 and both restart together, so the jump back to full
        // size happens at alpha 0.
        pulse -= 0.06f;
        if (pulse < 0.1f) {
            pulse = 1.0f;
            pulse_alpha = 0;
        } else {
            pulse_alpha = pulse_alpha + 17 > 255 ? 255 : pulse_alpha + 17;
        }
        arms->work[WORK_GLOW_QUADS] += 3;
        if (sweep >= 2) {
            // Tip coordinates are relative to the arms. With no tip part, the stream starts from
            // the arms' own position.
            const AnimPartState* tip = segment(arms, i)->parts_by_id[TIP];
            launch_stream(g, arms, arms->x + (tip ? tip->x : 0.0f), arms->y + (tip ? tip->y : 0.0f));
        }
        return true;
    }
    case 2:
        if (sweep >= 2)
            launch_stream(g, arms, arms->x + CENTRE_GLOW_X, arms->y + CENTRE_GLOW_Y);
        return true;
    case 3:
        if (Task* s = TaskRef(g->ptrs[GLOW_PTR_STREAM], g->vars[GLOW_VAR_STREAM_SERIAL].i).get()) {
            if (sweep < 3) {
                // Copied every frame so that the stream follows the arms. Particles read it when
                // they launch, so those already in flight keep their course.
                s->floats[STREAM_FLOAT_ANGLE] = arms->floats[FLOAT_SWEEP];
                return true;
            }
            s->state = 1;
        }
        // Reached when the sweep gets to 3 or when the stream has already gone. The second case
        // also covers a sweep that falls back to 0 early: the stream ends by itself and the glow
        // still gets out of step 3.
        g->ptrs[GLOW_PTR_STREAM] = nullptr;
        step = 4;
        return true;
    default:
        // Forgotten its stream: idle again once the next sweep begins afresh.
        if (sweep == 0)
            step = 0;
        return true;
    }
}

}  // namespace

void guardian7_glow_init(SubSlot* g)
{
    g->vars[GLOW_VAR_STEP].i = 0;
    g->ptrs[GLOW_PTR_STREAM] = nullptr;
    g->update_fn = glow_update;
    g->destroy_fn = nullptr;
}

// ================================================================ sweep streams

namespace {

// Step 0 is idle, 1 is set by the stream to request a launch, and 2 is flying. It returns true
// even when idle, so the slot stays in the pool for the next launch.
bool particle_update(SubSlot* p)
{
    Task* s = static_cast<Task*>(p->ptrs[PART_PTR_STREAM]);
    int32_t& step = p->vars[PART_VAR_STEP].i;
    if (step == 1) {
        float a = s->floats[STREAM_FLOAT_ANGLE];
        const float r = a * GUARDIAN7_PI / 180.0f;
        p->floats[PART_FLOAT_VX] = PARTICLE_SPEED * std::cos(r);
        p->floats[PART_FLOAT_VY] = PARTICLE_SPEED * std::sin(r);
        p->floats[PART_FLOAT_ANGLE] = a > 270.0f ? a - 90.0f : a + 90.0f;
        // The launch frame already includes one step of movement, so it returns before the flying
        // code can add another.
        p->x = s->x + p->floats[PART_FLOAT_VX];
        p->y = s->y + p->floats[PART_FLOAT_VY];
        se_play_entry(se_entry_for_id(SE_STREAM), SE_STREAM, STREAM_PRIORITY, 1.0f, -200.0f, 0.5f);
        step = 2;
        // The stream zeroes this count before running the pool, so each flying particle must add
        // itself again every frame. One that has left the screen returns without counting.
        s->work[STREAM_WORK_IN_FLIGHT]++;
        return true;
    }
    if (step != 2)
        return true;
    p->x += p->floats[PART_FLOAT_VX];
    p->y += p->floats[PART_FLOAT_VY];
    float vx, vy;
    room_get_scroll(s->view, &vx, &vy);
    const float x = p->x - vx, y = p->y - vy;
    if (x < -MARGIN || x > SCREEN_W + MARGIN || y < -MARGIN || y > SCREEN_H + MARGIN) {
        step = 0;
        return true;
    }
    s->work[STREAM_WORK_IN_FLIGHT]++;
    return true;
}

void particle_init(SubSlot* p)
{
    p->vars[PART_VAR_STEP].i = 0;
    p->update_fn = particle_update;
    p->destroy_fn = nullptr;
}

}  // namespace

void guardian7_sweep_create(Task* t)
{
    const Task* arms = static_cast<Task*>(t->ptrs[STREAM_PTR_ARMS]);
    set_depth(t, foreground_depth);
    t->layer = 0;
    t->work[STREAM_WORK_ARMS_SERIAL] = int32_t(arms ? arms->serial : 0);
    t->work[STREAM_WORK_IN_FLIGHT] = 0;
    // The update advances this before using it, so -1 makes slot 0 the first to launch.
    t->work[STREAM_WORK_LAST] = -1;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->update_fn = guardian7_sweep_update;
    t->post_update_fn = guardian7_sweep_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian7_sweep_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->after_hit_fn = nullptr;
    // A pool the heap cannot give leaves the stream without particles: it ends
    // on its first update.
    SubSlotPool* pool = task_subslot_pool_create(PARTICLES);
    t->ptrs[STREAM_PTR_POOL] = pool;
    if (!pool)
        t->state = 1;
    // Every slot is started once, idle, with a pointer back to this stream, from which it reads
    // the angle, origin and view.
    for (int i = 0; pool && i < PARTICLES; i++) {
        task_push_ptr(t);
        task_subslot_start(pool, particle_init);
    }
}

bool guardian7_sweep_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[STREAM_WORK_IN_FLIGHT] = 0;
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[STREAM_PTR_POOL]);
    // Once ending, the stream launches nothing more and lives until no particle is in flight. A
    // stream without a pool is put in this state at creation and never leaves it, so the code
    // below can use the pool unchecked.
    if (t->state != 0) {
        if (pool)
            task_subslot_pool_run(pool);
        return t->work[STREAM_WORK_IN_FLIGHT] > 0;
    }
    const Task* arms = TaskRef(t->ptrs[STREAM_PTR_ARMS], t->work[STREAM_WORK_ARMS_SERIAL]).get();
    if (arms && arms->work[WORK_SWEEP] == 2) {
        int32_t& last = t->work[STREAM_WORK_LAST];
        // One particle launches per frame, taking the slots in a ring. A slot is restarted even if
        // its particle is still flying, so PARTICLES has to cover the frames a particle needs to
        // leave the screen.
        last = (last + 1) % PARTICLES;
        pool->slots[last].vars[PART_VAR_STEP].i = 1;
    } else {
        // Arms that are gone, or a sweep at any value but 2, end the stream even if its glow has
        // not told it to. Particles already out fly on.
        t->state = 1;
    }
    task_subslot_pool_run(pool);
    return true;
}

void guardian7_sweep_post_update(Task* t)
{
    const SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[STREAM_PTR_POOL]);
    if (!pool)
        return;
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& p = pool->slots[i];
        // Particles launched in this frame's update are already at step 2, so they get a box at
        // once. Positions are stored in world coordinates, hence the scroll is subtracted.
        if (p.vars[PART_VAR_STEP].i == 2)
            hitbox_add_with_attr(8, 0, p.x - vx - STREAM_BOX_HALF, p.y - vy - STREAM_BOX_HALF, STREAM_BOX,
                                 STREAM_BOX, t, t->ints[STREAM_INT_DAMAGE], HITBOX_CREATURE_ATTACK);
    }
}

void guardian7_sweep_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[STREAM_PTR_POOL]);
    if (!pool)
        return;
    gx_set_blend_preset(BLEND_ADD);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& p = pool->slots[i];
        if (p.vars[PART_VAR_STEP].i != 2)
            continue;
        const float a = degrees_0_360(p.floats[PART_FLOAT_ANGLE]);
        // The cell is drawn relative to the stream task, so the particle's world position is
        // turned into an offset from t->x and t->y.
        anim_draw_cell(GUARDIAN7_SET_BODY, CELL_PARTICLE, t, uint16_t(a), 1.0f, 1.0f, 0.0f, 0.0f,
                       p.x - t->x - STREAM_BOX_HALF, p.y - t->y - PARTICLE_DRAW_Y);
    }
}
