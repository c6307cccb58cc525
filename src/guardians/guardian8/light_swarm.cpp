// The light swarm of the final guardian's phase changes: 256 coloured motes that
// fly in from 800 px and converge on the swarm's point (kind 0) or burst out of
// it (kind 1), each starting again when it arrives or leaves the screen, until
// the swarm is told to stop.
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/phase_effects.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"

namespace {

enum : int32_t {
    INT_KIND = 0,
    KIND_BURST = 1,
    RUNNING = 0,
    STOPPING = 1,
    DEPTH_OFFSET = -1,
    MOTE_DEPTH_OFFSET = -10,
    BLEND_ALPHA = 2,
    STAGE_TEXTURE = 2,
    STAGE_COLOUR = 3,
};

// Each mote multiplies APPROACH or ACCELERATION by a draw of 1 to 3. A converging mote keeps 1 -
// factor of its distance each update, so from 800 px to under 10 takes 174 updates at 0.025 and 57
// at 0.075 if the swarm stays still.
constexpr float START_DISTANCE = 800.0f, APPROACH = 0.025f, ACCELERATION = 0.074f;
constexpr float ARRIVED = 100.0f;  // squared: within 10 px
constexpr float FADE_DISTANCE = 200.0f;
// A 64th of a full turn, so draws of 0 to 63 give 0 to 354.375 degrees.
constexpr float DIRECTION_STEP = 5.625f;
constexpr float LEFT = -20.0f, RIGHT = 660.0f, TOP = -20.0f, BOTTOM = 500.0f;

struct Colour {
    int32_t r, g, b;
};
// By a draw of eight: cyan, yellow, white, blue, blue, cyan, white, yellow.
constexpr Colour colours[8] = {{0, 255, 255}, {255, 255, 0},   {255, 255, 255}, {0, 80, 255},
                               {0, 80, 255},  {0, 255, 255},   {255, 255, 255}, {255, 255, 0}};
// Half-sizes by a draw of nine.
constexpr float halves[9] = {1.2f, 1.5f, 1.0f, 1.5f, 1.2f, 1.0f, 1.5f, 1.0f, 1.2f};

// The swarm is the pointer pushed for each mote in guardian8_light_swarm_create.
Task* swarm_of(const SubSlot* m)
{
    return static_cast<Task*>(m->ptrs[0]);
}

int32_t& state_of(SubSlot* m)
{
    return m->vars[GUARDIAN8_MOTE_VAR_STATE].i;
}

// Opaque beyond 200 px from the swarm's point, fading toward it.
int32_t alpha_by_distance(float d2)
{
    // The result falls in a straight line from 255 at 200 px to 0 at the point itself: 100 px
    // gives 127 and 10 px gives 12, so a converging mote has all but vanished when it arrives.
    const float d = std::sqrt(d2);
    if (d >= FADE_DISTANCE)
        return 255;
    return int32_t(255.0f - (FADE_DISTANCE - d) * 255.0f / FADE_DISTANCE);
}

// Arrived or gone: done while the swarm stops, else a new start next frame.
void finish(SubSlot* m, const Task* swarm)
{
    state_of(m) = swarm->state != RUNNING ? GUARDIAN8_MOTE_DONE : GUARDIAN8_MOTE_START;
}

// Draws a fresh look, direction and strength for each flight, so a mote that comes round again
// does not repeat its last path. Both kinds use the same direction: a burst flies along it from
// the swarm's point, a converging mote begins 800 px out on it.
void start(SubSlot* m, Task* swarm)
{
    m->floats[GUARDIAN8_MOTE_FLOAT_HALF] = halves[rng_below(9)];
    const Colour& c = colours[rng_below(8)];
    m->vars[GUARDIAN8_MOTE_VAR_RED].i = c.r;
    m->vars[GUARDIAN8_MOTE_VAR_GREEN].i = c.g;
    m->vars[GUARDIAN8_MOTE_VAR_BLUE].i = c.b;
    const float direction = float(rng_below(64)) * DIRECTION_STEP;
    const float n = float(rng_below(3) + 1);
    const float cs = math_cos_deg(direction), sn = math_sin_deg(direction);
    m->floats[GUARDIAN8_MOTE_FLOAT_COS] = cs;
    m->floats[GUARDIAN8_MOTE_FLOAT_SIN] = sn;
    if (m->ints[GUARDIAN8_MOTE_INT_KIND] == KIND_BURST) {
        m->vars[GUARDIAN8_MOTE_VAR_ALPHA].i = 0;
        m->x = swarm->x;
        m->y = swarm->y;
        // The factor is added to the speed each update: at 0.074 a mote has speed 0.74 after 10
        // updates and has covered about 4 px.
        m->floats[GUARDIAN8_MOTE_FLOAT_FACTOR] = n * ACCELERATION;
        m->floats[GUARDIAN8_MOTE_FLOAT_SPEED] = 0.0f;
        state_of(m) = GUARDIAN8_MOTE_BURSTING;
    } else {
        m->vars[GUARDIAN8_MOTE_VAR_ALPHA].i = 255;
        m->x = swarm->x + START_DISTANCE * cs;
        m->y = swarm->y + START_DISTANCE * sn;
        m->floats[GUARDIAN8_MOTE_FLOAT_FACTOR] = n * APPROACH;
        state_of(m) = GUARDIAN8_MOTE_CONVERGING;
    }
}

float distance2(const SubSlot* m, const Task* swarm)
{
    const float dx = swarm->x - m->x, dy = swarm->y - m->y;
    return dx * dx + dy * dy;
}

}  // namespace

void guardian8_light_swarm_create(Task* t)
{
    t->depth = object_depth_base + DEPTH_OFFSET;
    t->z = float(t->depth);
    guardian8_child_start(t);
    t->work[0] = 0;
    t->work[GUARDIAN8_SWARM_WORK_LIVE] = 0;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->anim_seq = 1;
    t->update_fn = guardian8_light_swarm_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_light_swarm_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    SubSlotPool* pool = task_subslot_pool_create(GUARDIAN8_SWARM_MOTES);
    t->ptrs[GUARDIAN8_SWARM_PTR_POOL] = pool;
    if (!pool) {
        // A pool the heap cannot give: the swarm shows nothing and ends.
        t->update_fn = obj_callback_false;
        t->queue_draw_fn = nullptr;
        return;
    }
    // The push order fixes the slots the mote reads: the swarm in ptrs[0], the kind in ints[0] and
    // the delay in ints[1]. The delays spread the starts out, up to 510 updates for the last mote.
    for (int32_t i = 0; i < GUARDIAN8_SWARM_MOTES; i++) {
        task_push_ptr(t);
        task_push_int(t->ints[INT_KIND]);
        task_push_int(2 * i);
        task_subslot_start(pool, guardian8_light_mote_init);
    }
}

bool guardian8_light_swarm_update(Task* t)
{
    // The count is rebuilt each update: cleared here, then raised by every mote that is in flight
    // after its own step. Clearing it after the pool has run would leave the draw with nothing.
    t->work[GUARDIAN8_SWARM_WORK_LIVE] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[GUARDIAN8_SWARM_PTR_POOL]));
    // While running, the swarm goes on even with no mote in flight, as in its first updates when
    // all still wait. Losing the owner only moves it to STOPPING, so the motes in flight can
    // finish.
    if (t->state == RUNNING) {
        if (!guardian8_owner(t))
            t->state = STOPPING;
        return true;
    }
    return t->work[GUARDIAN8_SWARM_WORK_LIVE] > 0;
}

void guardian8_light_swarm_draw(Task* t)
{
    const int32_t live = t->work[GUARDIAN8_SWARM_WORK_LIVE];
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[GUARDIAN8_SWARM_PTR_POOL]);
    if (live <= 0 || !pool)
        return;
    gx_set_blend_preset(BLEND_ALPHA);
    gx_set_texture_stage_preset(STAGE_COLOUR);
    // The vertex count is announced before the loop, so the quads written must match the live
    // count. They do because a mote adds to the count just when it ends its update converging or
    // bursting, the same two states the loop accepts.
    gx_begin(GX_QUADS, uint32_t(live) * 4u);
    int32_t emitted = 0;
    for (int32_t i = 0; i < pool->count && emitted < live; i++) {
        const SubSlot& m = pool->slots[i];
        const int32_t state = m.vars[GUARDIAN8_MOTE_VAR_STATE].i;
        if (!m.active || (state != GUARDIAN8_MOTE_CONVERGING && state != GUARDIAN8_MOTE_BURSTING))
            continue;
        const int32_t alpha = m.vars[GUARDIAN8_MOTE_VAR_ALPHA].i;
        const float h = m.floats[GUARDIAN8_MOTE_FLOAT_HALF];
        // Fainter motes get a lower z: alpha 255 gives the base depth - 10, alpha 127 gives - 26
        // and alpha 0 about - 42.
        const float z = float(alpha - 255) * 0.125f + float(object_depth_base + MOTE_DEPTH_OFFSET);
        const float xs[4] = {m.x - h, m.x + h, m.x + h, m.x - h};
        const float ys[4] = {m.y - h, m.y - h, m.y + h, m.y + h};
        for (int v = 0; v < 4; v++) {
            gx_vertex_pos(xs[v], ys[v], z);
            gx_vertex_colour(uint8_t(alpha), uint8_t(m.vars[GUARDIAN8_MOTE_VAR_RED].i),
                             uint8_t(m.vars[GUARDIAN8_MOTE_VAR_GREEN].i), uint8_t(m.vars[GUARDIAN8_MOTE_VAR_BLUE].i));
            gx_vertex_uv(0.0f, 0.0f);
        }
        emitted++;
    }
    gx_end();
    // Puts back the stage preset that was replaced for the untextured motes, so later draws find
    // their textures on.
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

void guardian8_light_mote_init(SubSlot* m)
{
    state_of(m) = GUARDIAN8_MOTE_WAITING;
    m->floats[GUARDIAN8_MOTE_FLOAT_SPEED] = m->floats[GUARDIAN8_MOTE_FLOAT_FACTOR] = 0.0f;
    m->floats[GUARDIAN8_MOTE_FLOAT_HALF] = 1.0f;
    m->vars[GUARDIAN8_MOTE_VAR_RED].i = m->vars[GUARDIAN8_MOTE_VAR_GREEN].i = m->vars[GUARDIAN8_MOTE_VAR_BLUE].i = 255;
    m->vars[GUARDIAN8_MOTE_VAR_ALPHA].i = 255;
    m->update_fn = guardian8_light_mote_update;
}

bool guardian8_light_mote_update(SubSlot* m)
{
    Task* swarm = swarm_of(m);
    int32_t& live = swarm->work[GUARDIAN8_SWARM_WORK_LIVE];
    switch (state_of(m)) {
    case GUARDIAN8_MOTE_WAITING: {
        int32_t& delay = m->ints[GUARDIAN8_MOTE_INT_DELAY];
        // A delay of 0 still spends one update here and starts on the next; a delay of 6 starts on
        // the eighth.
        if (delay >= 1)
            delay--;
        else
            state_of(m) = GUARDIAN8_MOTE_START;
        return true;
    }
    case GUARDIAN8_MOTE_START:
        start(m, swarm);
        live++;
        return true;
    case GUARDIAN8_MOTE_CONVERGING: {
        const float f = m->floats[GUARDIAN8_MOTE_FLOAT_FACTOR];
        m->x += (swarm->x - m->x) * f;
        m->y += (swarm->y - m->y) * f;
        const float d2 = distance2(m, swarm);
        // An arrived mote returns without adding to the live count and is left out of this frame's
        // draw; finish has already taken it out of the drawn states.
        if (d2 < ARRIVED) {
            finish(m, swarm);
            return true;
        }
        m->vars[GUARDIAN8_MOTE_VAR_ALPHA].i = alpha_by_distance(d2);
        live++;
        return true;
    }
    case GUARDIAN8_MOTE_BURSTING: {
        float& speed = m->floats[GUARDIAN8_MOTE_FLOAT_SPEED];
        speed += m->floats[GUARDIAN8_MOTE_FLOAT_FACTOR];
        m->x += speed * m->floats[GUARDIAN8_MOTE_FLOAT_COS];
        m->y += speed * m->floats[GUARDIAN8_MOTE_FLOAT_SIN];
        if (m->x < LEFT || m->x > RIGHT || m->y < TOP || m->y > BOTTOM) {
            finish(m, swarm);
            return true;
        }
        m->vars[GUARDIAN8_MOTE_VAR_ALPHA].i = alpha_by_distance(distance2(m, swarm));
        live++;
        return true;
    }
    // A finished mote keeps its slot but is neither counted nor drawn.
    default:
        return true;
    }
}
