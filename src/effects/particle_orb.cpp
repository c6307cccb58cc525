/*
 * Runs a launcher that cycles through a fixed ring of sub-slots and sends one out as a shot every
 * third update. The orb's update marks the next slot for launch; running the pool then lets each
 * particle launch or fly and add itself to a shared count. That count is cleared just before the
 * pool runs, and it tells the draw how many quads to announce and the next update whether a
 * stopped orb may end. The post-update gives flying particles their boxes through their proxies,
 * and the after-hit sends blocked ones back to waiting.
 */
#include "effects/particle_orb.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "effects/fx_internal.h"
#include "effects/shots.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

enum : int {
    PORB_PTR_PARENT = 0,
    PORB_PTR_POOL = 1,
    PORB_INT_SPEED = 0,
    PORB_INT_DAMAGE = 1,
    PORB_INT_SIDE = 2,
    PORB_INT_PICTURE = 3,
    PORB_INT_WORD = 4,
    PORB_FLOAT_OFFSET_X = 0,
    PORB_FLOAT_OFFSET_Y = 1,
    PORB_WORK_TIMER = 0,
    PORB_WORK_SERIAL = 1,
    PORB_WORK_COUNTED = 2,
    PORB_WORK_LAST = 3,
    PORB_WORK_FIRST_CELL = 5,
    PORB_LAUNCH_FRAMES = 3,
    PORB_STOPPED = 1,
    PORB_SE_START = 9,
    PORB_SE_START_PRIORITY = 14,
    PORB_SE_LAUNCH = 158,
    PORB_SE_BLOCKED = 6,
    PORB_SE_PRIORITY = 15,
    PORB_PICTURES = 4,
    PORB_PICTURE_FRAMES = 6,
};

// A particle (a sub-slot of the orb's pool): t the state word.
enum : int {
    PART_INT_SIDE = 0,
    PART_INT_INDEX = 1,
    PART_PTR_ORB = 0,
    PART_PTR_PROXY = 1,
    PART_FLOAT_SPEED = 0,
    PART_FLOAT_VX = 1,
    PART_FLOAT_VY = 2,
    PART_FLOAT_TRAVEL = 3,
    PART_FLOAT_SPIN = 4,
    PART_FLOAT_SCALE = 5,
    PART_VAR_TIMER = 0,
    PART_VAR_PICTURE = 1,
    PART_VAR_ORIENT = 2,
};

constexpr float PORB_SPEED_STEP = 4.25f;
constexpr float PART_START_SCALE = 0.5f;
constexpr float PART_GROWTH = 0.035f;
constexpr float PART_BOX = 39.0f;
constexpr float PART_BOX_HALF = 20.0f;
constexpr float PART_CELL_LEFT = 60.0f;
constexpr float PART_CELL_TOP = 20.0f;

SubSlotPool* orb_pool(const Task* t)
{
    return static_cast<SubSlotPool*>(t->ptrs[PORB_PTR_POOL]);
}

Task* part_proxy(const SubSlot& s)
{
    return static_cast<Task*>(s.ptrs[PART_PTR_PROXY]);
}

// The particle on the screen of the orb's view.
void part_screen(const SubSlot& s, const Task* orb, float& x, float& y)
{
    float sx, sy;
    room_get_scroll(orb->view, &sx, &sy);
    x = s.x - sx;
    y = s.y - sy;
}

// Starts a flight from the orb's present position. The particle counts at once but first moves in
// the next update; its picture and picture timer carry on from the previous flight.
void part_launch(SubSlot* s, Task* orb)
{
    s->t.i = PARTICLE_FLYING;
    s->x = orb->x;
    s->y = orb->y;
    switch (rng_below(10)) {
    case 0:
    case 1:
    case 3:
    case 5:
    case 8:
        s->vars[PART_VAR_ORIENT].i = 0;
        break;
    default:
        s->vars[PART_VAR_ORIENT].i = SPRITE_MIRROR;
        break;
    }
    const float base = s->ints[PART_INT_SIDE] != 0 ? 20.0f : 120.0f;
    // The largest draw, 32, adds 40 degrees to the base. Both resulting ranges have a positive
    // sine, so the particle goes down the screen on either side.
    const float heading = (base + 1.25f * float(rng_below(33))) * FX_DEG_TO_RAD;
    const float speed = s->floats[PART_FLOAT_SPEED];
    s->floats[PART_FLOAT_VX] = speed * std::cos(heading);
    s->floats[PART_FLOAT_VY] = speed * std::sin(heading);
    s->floats[PART_FLOAT_TRAVEL] = 0.0f;
    s->floats[PART_FLOAT_SPIN] = 11.25f * float(shot_masked_draw(31));
    s->floats[PART_FLOAT_SCALE] = PART_START_SCALE;
    orb->work[PORB_WORK_COUNTED]++;
    se_play_entry(se_entry_for_id(PORB_SE_LAUNCH), PORB_SE_LAUNCH, PORB_SE_PRIORITY, 87.0f / 127.0f, -225.0f, 0.5f);
}

// Flying: it grows, turns its picture, moves, and spins with its sideways
// travel; it waits again once it leaves the screen through its outer edges.
void part_fly(SubSlot* s, Task* orb)
{
    // From 0.5 the scale gains 0.035 a frame: 14 steps give 0.99 and the 15th is cut to 1.
    float& scale = s->floats[PART_FLOAT_SCALE];
    scale += PART_GROWTH;
    if (scale > 1.0f)
        scale = 1.0f;
    if (++s->vars[PART_VAR_TIMER].i > PORB_PICTURE_FRAMES - 1) {
        s->vars[PART_VAR_TIMER].i = 0;
        s->vars[PART_VAR_PICTURE].i = (s->vars[PART_VAR_PICTURE].i + 1) % PORB_PICTURES;
    }
    const float vx = s->floats[PART_FLOAT_VX];
    s->x += vx;
    s->y += s->floats[PART_FLOAT_VY];
    float& travel = s->floats[PART_FLOAT_TRAVEL];
    travel += vx;
    float px, py;
    part_screen(*s, orb, px, py);
    const bool right = s->ints[PART_INT_SIDE] != 0;
    // At the sides, the edge it flies towards is the one tested, so a particle launched beyond the
    // opposite edge can still come into view. Returning here leaves it out of this frame's count.
    if ((right ? px > 640.0f : px < 0.0f) || py < 0.0f || py > 480.0f) {
        s->t.i = PARTICLE_WAITING;
        return;
    }
    orb->work[PORB_WORK_COUNTED]++;
    float& spin = s->floats[PART_FLOAT_SPIN];
    // Passing 2 units turns the picture 10 degrees and drops the surplus, so a frame gives one
    // turn at most. From speed level 0 up the sideways speed is at least 4.25 x cos 60 = 2.125, so
    // each frame on screen turns it and a full circle takes 36.
    if (right && travel > 2.0f) {
        travel = 0.0f;
        spin += 10.0f;
        if (spin > 360.0f)
            spin -= 360.0f;
    } else if (!right && travel < -2.0f) {
        travel = 0.0f;
        spin -= 10.0f;
        if (spin < 0.0f)
            spin += 360.0f;
    }
}

// True even while waiting: the sub-slot must outlast its flight because the ring comes back to it.
bool part_update(SubSlot* s)
{
    Task* orb = static_cast<Task*>(s->ptrs[PART_PTR_ORB]);
    if (s->t.i == PARTICLE_LAUNCH)
        part_launch(s, orb);
    else if (s->t.i == PARTICLE_FLYING)
        part_fly(s, orb);
    return true;
}

// The parent's work word n; an index outside its 32 words reads as 0 (the stream stops).
int32_t orb_parent_word(const Task* parent, int32_t n)
{
    return n >= 0 && n < 32 ? parent->work[n] : 0;
}

}  // namespace

void shot_particle_orb_create(Task* t)
{
    Task* parent = static_cast<Task*>(t->ptrs[PORB_PTR_PARENT]);
    // Kept so that the update can tell this parent from a later task in the same record.
    t->work[PORB_WORK_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->orient = 0;
    t->state = 0;
    t->update_fn = shot_particle_orb_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = shot_particle_orb_hit;
    t->draw_fn = shot_particle_orb_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->post_update_fn = shot_particle_orb_register_box;
    t->anim_seq = shot_orb_picture(t, t->ints[PORB_INT_PICTURE]);
    t->work[PORB_WORK_FIRST_CELL] = t->anim_seq == SHOT_GUARDIAN_ATTACK_SET ? 14 : 13;
    t->work[PORB_WORK_TIMER] = 0;
    t->work[PORB_WORK_COUNTED] = 0;
    // The first launch steps on from here to slot 0.
    t->work[PORB_WORK_LAST] = -1;

    SubSlotPool* pool = task_subslot_pool_create(PARTICLE_ORB_COUNT);
    t->ptrs[PORB_PTR_POOL] = pool;
    const float speed = float(t->ints[PORB_INT_SPEED] + 1) * PORB_SPEED_STEP;
    for (int32_t i = 0; i < PARTICLE_ORB_COUNT; i++) {
        // The pushes fill the particle's slots in order: the orb as pointer 0, side and index as
        // ints 0 and 1, speed as float 0.
        task_push_ptr(t);
        task_push_int(t->ints[PORB_INT_SIDE]);
        task_push_int(i);
        task_push_float(speed);
        task_subslot_start(pool, shot_particle_orb_part_init);
    }
    se_play_entry(se_entry_for_id(PORB_SE_START), PORB_SE_START, PORB_SE_START_PRIORITY, 117.0f / 127.0f, 45.0f,
                  0.5f);
}

void shot_particle_orb_part_init(SubSlot* s)
{
    Task* proxy = obj_attach_follower(static_cast<Task*>(s->ptrs[PART_PTR_ORB]));
    s->ptrs[PART_PTR_PROXY] = proxy;
    // Starts past float 0, which holds the pushed speed, and relies on the velocity, travel and
    // spin slots being consecutive.
    for (int k = PART_FLOAT_VX; k <= PART_FLOAT_SPIN; k++)
        s->floats[k] = 0.0f;
    s->floats[PART_FLOAT_SCALE] = PART_START_SCALE;
    s->t.i = PARTICLE_WAITING;
    s->vars[PART_VAR_TIMER].i = 0;
    s->vars[PART_VAR_PICTURE].i = 0;
    s->vars[PART_VAR_ORIENT].i = 0;
    // Without a proxy (no task record was free) it could not be struck: it never
    // flies and registers no box.
    s->update_fn = proxy ? part_update : nullptr;
}

bool shot_particle_orb_update(Task* t)
{
    Task* parent = static_cast<Task*>(t->ptrs[PORB_PTR_PARENT]);
    if (!parent || !parent->active || int32_t(parent->serial) != t->work[PORB_WORK_SERIAL])
        return false;
    t->x = parent->x + t->floats[PORB_FLOAT_OFFSET_X];
    t->y = parent->y + t->floats[PORB_FLOAT_OFFSET_Y];
    if (t->state == PORB_STOPPED) {
        // This is the count of the previous update, so it must be read before the clearing below.
        if (t->work[PORB_WORK_COUNTED] == 0)
            return false;
    } else {
        // Two updates count up and the third launches. The ring of 64 comes round after 192
        // updates, and a slot is then started afresh from the orb even if it still flies.
        if (t->work[PORB_WORK_TIMER] < PORB_LAUNCH_FRAMES - 1) {
            t->work[PORB_WORK_TIMER]++;
        } else {
            t->work[PORB_WORK_TIMER] = 0;
            int32_t& last = t->work[PORB_WORK_LAST];
            last = last >= PARTICLE_ORB_COUNT - 1 ? 0 : last + 1;
            SubSlotPool* pool = orb_pool(t);
            if (pool)
                pool->slots[last].t.i = PARTICLE_LAUNCH;
        }
        // Checked after the launch, so the particle asked for in the stopping update still flies,
        // and its count keeps the orb going.
        if (orb_parent_word(parent, t->ints[PORB_INT_WORD]) < 1 || parent->life < 1)
            t->state = PORB_STOPPED;
    }
    // The pool must run after this: the particles count themselves anew, and a count left at 0
    // would end a stopped orb and skip the draw.
    t->work[PORB_WORK_COUNTED] = 0;
    task_subslot_pool_run(orb_pool(t));
    return true;
}

void shot_particle_orb_register_box(Task* t)
{
    const SubSlotPool* pool = orb_pool(t);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i != PARTICLE_FLYING || !part_proxy(s))
            continue;
        float px, py;
        part_screen(s, t, px, py);
        // The box reaches 20 units left of and above the point and 19 right and below. Its owner
        // is the proxy rather than the orb, so that a block can be traced to one particle.
        hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[PORB_INT_DAMAGE], px - PART_BOX_HALF, py - PART_BOX_HALF,
                        PART_BOX, PART_BOX, part_proxy(s), 0, 0, 0);
    }
}

// Waiting takes away a blocked particle's box and quad until the ring reaches its slot again; the
// other particles are left as they are.
bool shot_particle_orb_hit(Task* t)
{
    SubSlotPool* pool = orb_pool(t);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        SubSlot& s = pool->slots[i];
        if (s.active && part_proxy(s) && part_proxy(s)->attack_hit == 1) {
            se_play(PORB_SE_BLOCKED, PORB_SE_PRIORITY);
            s.t.i = PARTICLE_WAITING;
        }
    }
    return true;
}

void shot_particle_orb_draw(Task* t)
{
    const int32_t counted = t->work[PORB_WORK_COUNTED];
    const SubSlotPool* pool = orb_pool(t);
    if (counted < 1 || !pool)
        return;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_begin(GX_QUADS, uint32_t(counted) * 4u);
    int32_t emitted = 0;
    // The second condition keeps the loop from giving more quads than gx_begin announced.
    for (int32_t i = 0; i < pool->count && emitted < counted; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i != PARTICLE_FLYING)
            continue;
        const int32_t picture = t->work[PORB_WORK_FIRST_CELL] + s.vars[PART_VAR_PICTURE].i;
        const AnimCell* cell = fx_cell(t->anim_seq, uint16_t(picture));
        if (!cell)
            continue;
        sprite_set_uv_rect(&t->sprite, cell->x, cell->y, cell->width, cell->height);
        float px, py;
        part_screen(s, t, px, py);
        // Turns and scales about the particle's own point, which lies 60 right and 20 down inside
        // the cell, so the picture spins in place over its box.
        math_set_rotation_scale_about(s.floats[PART_FLOAT_SPIN], s.floats[PART_FLOAT_SCALE], px, py);
        anim_draw_quad_snapped_rotated(&t->sprite, px - PART_CELL_LEFT, py - PART_CELL_TOP, t->z, 255,
                                       uint16_t(s.vars[PART_VAR_ORIENT].i));
        emitted++;
    }
    gx_end();
}
