// Guardian 1's collapse: frozen poses, parts falling to the floor line, bouncing
// and raising dust, and the bursts where a part breaks away.
#include <cmath>

#include "audio/se.h"
#include "core/task.h"
#include "effects/fx.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    SE_LANDING = 17,
    BURST_CLASS = 5,
    WIDE_DUST_KIND = 2,
    WIDE_DUST_COUNT = 128,
    WIDE_DUST_DEPTH = 8,
};

// From rest a part gains 0.5 a step and reaches the limit of 9 after 18 steps.
constexpr float FALL_STEP = 0.5f, FALL_MAX = 9.0f;
constexpr float BOUNCE = -0.25f, BOUNCE_MIN = -0.1f;
constexpr float HARD_LANDING = 2.0f;
constexpr float TURN_TO_REST = 1.65f;
constexpr float BURST_SHARE = 0.6f, DUST_SHARE = 0.65f;
constexpr float CLOUD_X = 118.0f, CLOUD_Y = 400.0f, CLOUD_WIDTH = 180.0f;
constexpr float G1_TWO_PI = 6.28318530717959f;

// A part with no cell counts as zero wide, so its bursts and dust get no spread.
float cell_width(const AnimPartState* p)
{
    return p->pose && p->pose->cell ? p->pose->cell->width : 0.0f;
}

void hard_landing_shake()
{
    fade_start_shake_xy(5, 0.0f, 1.0f, 5);
}

// The bounce off the floor: a quarter of the speed back up, none when that is tiny.
void bounce(AnimPartState* p)
{
    p->step_y *= BOUNCE;
    if (p->step_y > BOUNCE_MIN)
        p->step_y = 0.0f;
    else
        p->y += p->step_y;
}

void fall(Task* t, AnimPartState* p)
{
    // A speed of exactly zero is taken to mean the part is just breaking away, so this test must
    // come before gravity is added.
    if (p->step_y == 0.0f)
        guardian1_part_burst(t, p);
    p->step_y += FALL_STEP;
    if (p->step_y > FALL_MAX)
        p->step_y = FALL_MAX;
    p->y += p->step_y;
}

// The left leg's first landing brings the rumble and the big dust.
void first_landing(Task* t)
{
    if (t->work[GUARDIAN1_WORK_LANDED] != 0)
        return;
    // Set before the leg test, so the flag marks a first landing on other tasks too, though the
    // effects below are for the left leg alone.
    t->work[GUARDIAN1_WORK_LANDED] = 1;
    if (t->create_fn != guardian1_legl_create)
        return;
    task_push_int(0);
    task_push_int(30);
    slot_spawn(t->list, rumble_create);
    fx_spawn_dust_burst_ex(WIDE_DUST_KIND, t->x + CLOUD_X, t->y + CLOUD_Y, CLOUD_WIDTH,
                           object_depth_base + WIDE_DUST_DEPTH, 0, WIDE_DUST_COUNT, t);
    // The spawn position and the pushed pointer must be set just before the spawn that uses them.
    // The cloud keeps the pointer to watch whether this leg is still alive.
    world_spawn_at(t->x + CLOUD_X, t->y + CLOUD_Y);
    task_push_ptr(t);
    slot_spawn(t->list, guardian1_dust_cloud_create);
}

}  // namespace

void guardian1_freeze_pose(Task* t, int slot)
{
    AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[slot]);
    const uint16_t n = anim_current_part_count(m);
    for (uint16_t i = 0; i < n; i++) {
        AnimPartState& p = m->parts[i];
        // With the speeds at zero the pose stops moving, and the next fall() treats the part as
        // newly broken away.
        p.step_x = p.step_y = p.step_angle = 0.0f;
    }
    t->work[GUARDIAN1_LIMB_WORK_FRAMES] = 0;
}

void guardian1_limb_freeze_pose(Task* t)
{
    guardian1_freeze_pose(t, GUARDIAN1_LIMB_PTR_MODEL);
}

// Returns true once a step begins with no part above the floor line. A part that lands during the
// step was already counted, so the collapse ends on a later call at the earliest.
bool guardian1_collapse_step(Task* t, int slot)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float v = t->y - sy;
    AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[slot]);
    const uint16_t n = anim_current_part_count(m);
    int counted = 0;
    for (uint16_t i = 0; i < n; i++) {
        AnimPartState* p = &m->parts[i];
        if (!(v + p->y < GUARDIAN1_FLOOR_Y))
            continue;
        counted++;
        fall(t, p);
        if (!(v + p->y > GUARDIAN1_FLOOR_Y))
            continue;
        // Placed exactly on the line before bouncing, so a part that does not rebound fails the
        // test above next time and is left at rest.
        p->y = GUARDIAN1_FLOOR_Y - v;
        // The landing speed must be read before bounce() overwrites it.
        if (p->step_y > HARD_LANDING) {
            hard_landing_shake();
            se_play_random_pitch(SE_LANDING, 127);
            fx_spawn_dust_burst(t, 0, t->x + p->x, t->y + p->y, DUST_SHARE * cell_width(p));
        }
        bounce(p);
        first_landing(t);
    }
    return counted == 0;
}

// v is the owner's height on the screen. Rest is an exact match with the floor line, so a change
// of v between calls makes a resting part count as off the floor again.
bool guardian1_part_fall_step(Task* t, AnimPartState* p, float v)
{
    const float row = v + p->y;
    if (row == GUARDIAN1_FLOOR_Y)
        return false;
    fall(t, p);
    // row was taken before fall() moved the part, so adding the new speed gives its present
    // height. The part turns towards level only while it stays above or on the line.
    if (row + p->step_y <= GUARDIAN1_FLOOR_Y) {
        p->angle = math_turn_angle_toward(p->angle, 0.0f, TURN_TO_REST);
        return true;
    }
    p->y = GUARDIAN1_FLOOR_Y - v;
    if (p->step_y > HARD_LANDING) {
        hard_landing_shake();
        se_play_random_pitch(SE_LANDING, 123);
        guardian1_part_dust(t, p);
    }
    bounce(p);
    return true;
}

void guardian1_part_burst(Task* t, const AnimPartState* p)
{
    const float s = BURST_SHARE * cell_width(p);
    float x = t->x + p->x, y = t->y + p->y;
    const AnimPartState* parent = p->parent;
    const AnimPose* pose = p->pose;
    const AnimPose* parent_pose = parent ? parent->pose : nullptr;
    // When the parent's attachment point can be found, the burst appears at that joint; otherwise
    // it stays at the part's own position.
    if (pose && parent_pose && parent_pose->cell && pose->parent_point < parent_pose->cell->point_count) {
        const AnimPoint& point = parent_pose->cell->points[pose->parent_point];
        const bool mirrored = (parent_pose->flags & ANIM_POSE_MIRRORED) != 0;
        // The parent's angle is in degrees and the point's in radians, so the first is converted
        // before adding. A parent at 90 with a point angle of 0 and distance 20 puts the joint 20
        // straight below the parent.
        float a = parent->angle * G1_TWO_PI / 360.0f + (mirrored ? point.mirrored_angle : point.angle);
        if (a < 0.0f)
            a += G1_TWO_PI;
        else if (a > G1_TWO_PI)
            a -= G1_TWO_PI;
        x = t->x + parent->x + std::cos(a) * point.distance;
        y = t->y + parent->y + std::sin(a) * point.distance;
    }
    fx_spawn_burst_particles(t->list, t->view, BURST_CLASS, x, y, s, s);
}

void guardian1_part_dust(Task* t, const AnimPartState* p)
{
    fx_spawn_dust_burst(t, 0, t->x + p->x, t->y + p->y, DUST_SHARE * cell_width(p));
}
