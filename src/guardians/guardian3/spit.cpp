// Guardian 3's spit and particle orb. A spit is thrown up in a fan during the
// skim, falls into the water, floats toward the front and bursts into a
// damaging splash when it touches the raft. The orb sits at the body's mouth
// while it hovers and launches the shared particle orb's particles.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/particle_orb.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float WATER_Y = 390.0f, THROW_SPEED = 13.0f;

enum : int32_t {
    SPLASH_LANDING = 2,
    SPLASH_BURST = 3,
    BLEND_ALPHA = 2,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    ORB_PART = 22,
    SE_ORB = 9,
    SE_ORB_PRIORITY = 14,
};

}  // namespace

// ================================================================ spit

void guardian3_spit_create(Task* t)
{
    const Task* controller = static_cast<Task*>(t->ptrs[GUARDIAN3_SPIT_PTR_CONTROLLER]);
    float* f = t->floats;
    t->work[GUARDIAN3_SPIT_WORK_SERIAL] = controller ? int32_t(controller->serial) : 0;
    t->work[GUARDIAN3_SPIT_WORK_FRONT] = int16_t(object_depth_base + 5);
    t->work[GUARDIAN3_SPIT_WORK_NEAR] = t->work[GUARDIAN3_SPIT_WORK_FRONT] - 4;
    const int32_t r = (rng_next() * 109 + 1021) % 32767;
    // For a non-negative r, r % 33 is 0 to 32 and the integer arithmetic turns it into steps of 5
    // degrees, giving 33 directions from 190 to 350. All of them have a negative sine, which is
    // upward here: 270 degrees gives vx 0 and vy -13.
    const float angle = float(190 + r % 33 * 160 / 32) * PI / 180.0f;
    f[GUARDIAN3_SPIT_FLOAT_VX] = THROW_SPEED * std::cos(angle);
    f[GUARDIAN3_SPIT_FLOAT_VY] = THROW_SPEED * std::sin(angle);
    // The depth is tracked as a float so that fractions of the scroll speed add up; t->depth only
    // holds its truncated copy. The update also reads GUARDIAN3_SPIT_FLOAT_DEPTH_SPEED, which is
    // not set here, so it has to be in the task's floats already.
    f[GUARDIAN3_SPIT_FLOAT_DEPTH] = float(t->ints[GUARDIAN3_SPIT_INT_DEPTH]);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->anim_seq = 0;
    t->orient = 0;
    t->z = float(object_depth_base + 5);
    t->depth = int16_t(t->ints[GUARDIAN3_SPIT_INT_DEPTH] + 1);
    t->layer = 0;
    t->state = GUARDIAN3_SPIT_FLYING;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian3_spit_update;
    t->queue_draw_fn = guardian3_spit_queue_draw;
    t->draw_fn = guardian3_spit_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

// Returns false to end the spit: when the controller is gone, when it bursts, or when its depth
// leaves the range tested on the last line. The change to FLOATING is made here and the change to
// BURST in the queue-draw function, so a contact is acted on at the next update.
bool guardian3_spit_update(Task* t)
{
    Task* controller = guardian3_ride_of(t);
    if (!controller)
        return false;
    float* f = t->floats;
    float& vy = f[GUARDIAN3_SPIT_FLOAT_VY];
    const float speed = guardian3_scroll_speed(controller);
    switch (t->state) {
    case GUARDIAN3_SPIT_FLYING:
        t->x += f[GUARDIAN3_SPIT_FLOAT_VX];
        t->y += vy;
        // In the air the spit's own depth speed is added to the scroll. Once it floats, only the
        // scroll carries it and x stays put.
        f[GUARDIAN3_SPIT_FLOAT_DEPTH] += f[GUARDIAN3_SPIT_FLOAT_DEPTH_SPEED] + speed;
        if (t->y > WATER_Y) {
            t->state = GUARDIAN3_SPIT_FLOATING;
            guardian3_spawn_splash(controller, SPLASH_LANDING, t->x, WATER_Y,
                                   int32_t(f[GUARDIAN3_SPIT_FLOAT_DEPTH]) + 4);
            // The spit keeps 35 percent of its fall speed and y is not snapped, so it dips under
            // the surface first. Landing at y 395 with vy 10, it goes on with 3.5, sinks to 401.75
            // and then rises, as floating takes 1.25 off vy each frame.
            vy *= 0.35f;
        } else {
            vy += 0.75f;
        }
        break;
    case GUARDIAN3_SPIT_FLOATING:
        t->y += vy;
        f[GUARDIAN3_SPIT_FLOAT_DEPTH] += speed;
        // The upward pull acts only below the surface. Once y is back at the water line it is
        // pinned there; vy keeps its last upward value, so later frames are pinned again and the
        // spit does not bob a second time.
        if (t->y > WATER_Y)
            vy -= 1.25f;
        else
            t->y = WATER_Y;
        break;
    default:
        // Reached in the BURST state. Splash kind 3 is the one that water.cpp gives a hitbox.
        guardian3_spawn_splash(controller, SPLASH_BURST, t->x, WATER_Y, t->depth);
        return false;
    }
    t->depth = int16_t(f[GUARDIAN3_SPIT_FLOAT_DEPTH]);
    // Both limits are inclusive: a spit that missed the raft rides up to 30 past the front before
    // it goes.
    return !(t->depth < -600 || t->depth > t->work[GUARDIAN3_SPIT_WORK_FRONT] + 30);
}

void guardian3_spit_queue_draw(Task* t)
{
    const int32_t front = t->work[GUARDIAN3_SPIT_WORK_FRONT];
    // The depth limits are exclusive, so with a front of 105 contact is possible at depths 91 to
    // 109. A spit still in the air cannot burst on the raft.
    if (t->state == GUARDIAN3_SPIT_FLOATING && t->depth > front - 15 && t->depth < front + 5 &&
        guardian3_raft_at(t->x - 15.0f, t->y - 10.0f, 29.0f, 19.0f))
        t->state = GUARDIAN3_SPIT_BURST;
    if (t->depth > t->work[GUARDIAN3_SPIT_WORK_NEAR])
        drawq_enqueue_self(t);
    else
        drawq_enqueue_self_behind(t);
}

void guardian3_spit_draw(Task* t)
{
    const Task* controller = guardian3_ride_of(t);
    const CorridorScenery* s = controller ? guardian3_corridor_of(controller) : nullptr;
    const AnimSet* set = anim_set_by_id(GUARDIAN3_SET);
    // These returns come before any render preset is changed, so nothing has to be restored on
    // them.
    if (!s || !set || GUARDIAN3_SPIT_CELL >= set->cell_count)
        return;
    const float depth = float(t->depth);
    guardian3_project_matrix(s, &t->sprite, depth);
    const AnimCell& cell = set->cells[GUARDIAN3_SPIT_CELL];
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ALPHA);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    gx_begin(GX_QUADS, 4);
    anim_draw_quad_snapped_rotated(&t->sprite, t->x - 20.0f, t->y - 20.0f, guardian3_stereo_depth(depth),
                                   t->sprite.corner_colours[0][3], t->orient);
    gx_end();
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

// ================================================================ orb

void guardian3_orb_create(Task* t)
{
    const Task* body = static_cast<Task*>(t->ptrs[0]);
    t->work[0] = 0;
    t->work[1] = body ? int32_t(body->serial) : 0;
    t->work[2] = 0;
    // Index of the last particle launched; -1 makes the first launch use slot 0.
    t->work[3] = -1;
    // The shared particles' picture: set 275 from cell 55.
    t->work[5] = GUARDIAN3_ORB_FIRST_CELL;
    t->anim_seq = GUARDIAN3_SET;
    // A speed level below 0 would throw the particles backward.
    if (t->ints[0] < 0)
        t->ints[0] = 0;
    t->depth = object_depth_base + 5 + 3;
    t->z = float(object_depth_base + 5);
    t->life = 1;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    SubSlotPool* pool = task_subslot_pool_create(GUARDIAN3_ORB_PARTICLES);
    t->ptrs[1] = pool;
    // The spawn position is shared, so it is saved, zeroed to start the particles at offset 0, 0,
    // and put back after the loop.
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = task_spawn_pos.y = 0.0f;
    for (int32_t i = 0; i < GUARDIAN3_ORB_PARTICLES; i++) {
        task_push_ptr(t);
        task_push_int(t->ints[2]);
        task_push_int(i);
        // Level 0 gives 4.25 and level 2 gives 12.75.
        task_push_float(float(t->ints[0] + 1) * 4.25f);
        task_subslot_start(pool, shot_particle_orb_part_init);
    }
    task_spawn_pos = spawn;
    t->update_fn = guardian3_orb_update;
    t->after_hit_fn = shot_particle_orb_hit;
    t->post_update_fn = shot_particle_orb_register_box;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian3_orb_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    se_play_entry(se_entry_for_id(SE_ORB), SE_ORB, SE_ORB_PRIORITY, 117.0f / 127.0f, 45.0f, 0.5f);
}

// Launches run only in state 0. State 1 is one-way: the orb still follows the mouth and runs its
// pool, but ends once work[2] is found at 0.
bool guardian3_orb_update(Task* t)
{
    const Task* body = TaskRef(t->ptrs[0], t->work[1]).get();
    if (!body)
        return false;
    const GuardianPartPose mouth = guardian_part_pose(static_cast<const AnimInstance*>(body->ptrs[1]), ORB_PART);
    t->x = body->x + mouth.x - 170.0f;
    t->y = body->y + mouth.y + 44.0f - 190.0f;
    if (t->state == 0) {
        // Every third frame: the timer counts 0, 1, 2, then launches.
        if (t->work[0] <= 1) {
            t->work[0]++;
        } else {
            t->work[0] = 0;
            // Slots are taken in rotation. The index moves on even if the slot is inactive, and
            // that turn then passes without a launch.
            t->work[3] = (t->work[3] + 1) % GUARDIAN3_ORB_PARTICLES;
            SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[1]);
            if (pool && t->work[3] < pool->count && pool->slots[t->work[3]].active)
                pool->slots[t->work[3]].t.i = PARTICLE_LAUNCH;
        }
        // Tested after the launch, so a particle due on this frame still goes out.
        if (body->work[GUARDIAN3_BODY_WORK_GLOW] < 240)
            t->state = 1;
    } else if (t->work[2] == 0) {
        return false;
    }
    // Cleared right before the pool runs and tested at the next update, so what one run leaves
    // here decides whether the orb lives on. Clearing it after the run would end the orb as soon
    // as state 1 was tested.
    t->work[2] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[1]));
    return true;
}

void guardian3_orb_draw(Task* t)
{
    shot_particle_orb_draw(t);
}
