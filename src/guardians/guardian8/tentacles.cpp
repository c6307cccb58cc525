// The final guardian's tentacle stage: a floating core with a great eye fades
// in, lets out three jointed arms and chases the player, turning slowly and
// braking to reverse when the player falls far behind it. The arms turn about
// it with its sway, lashing stiffly or in waves by turns; a weapon that beats an
// arm leaves it limp for a while, and only the core's own life ends the stage.
// Beaten, the core drifts to rest, throws out three spark orbs, tells the
// controller and fades, the arms with it. Game thread only.
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    SET_TENTACLE = 263,  // "b08-4_tentacle"
    DEPTH = 6,
    CORE_LAYER = 5,
    // The controller's values.
    P_CONTACT = 3,
    P_LIFE = 11,
    P_ARM_LIFE = 12,
    P_ARM_DAMAGE = 13,
    // Core slots.
    CORE_INT_DAMAGE = 2,
    CORE_WORK_TIMER = 0,
    CORE_WORK_SWAY_MODE = 3,
    CORE_FLOAT_HOME_X = 0,
    CORE_FLOAT_HOME_Y = 1,
    CORE_FLOAT_SPEED = 2,
    CORE_FLOAT_HEADING = 3,
    CORE_FLOAT_ACCEL = 4,
    CORE_FLOAT_SWAY = 5,
    CORE_FLOAT_SWAY_RATE = 6,
    CORE_FLOAT_SWAY_TARGET = 7,
    CORE_FLOAT_GAZE_X = 8,
    CORE_FLOAT_GAZE_Y = 9,
    CORE_FLOAT_GAZE_TX = 10,
    CORE_FLOAT_GAZE_TY = 11,
    // Core states and sway modes.
    WAKING = 0,
    CHASING = 1,
    DYING = 2,
    FADING = 3,
    SWAY_STILL = 0,
    SWAY_STARTING = 1,
    SWAY_DYING = 2,
    SWAY_FAST = 3,
    SWAY_SLOW = 4,
    WAKE_FRAMES = 80,
    SWAY_FRAMES = 300,
    ALPHA_STEP = 5,
    FLASH_STEP = 15,
    // Arm slots.
    ARM_PTR_MODEL = 1,
    ARM_INT_INDEX = 0,
    ARM_INT_DAMAGE = 1,
    ARM_INT_LIFE = 2,
    ARM_WORK_LIMP = 0,
    ARM_WORK_MODE = 2,
    ARM_FLOAT_ROOT_X = 0,
    ARM_FLOAT_ROOT_Y = 1,
    ARM_FLOAT_TURN = 2,
    ARM_FLOAT_PHASE = 3,
    ARM_FLOAT_WAVE_SPEED = 4,
    ARM_PARTS = 9,
    ARM_JOINTS_LAST = 10,
    LIMP_FRAMES = 600,
    // Arm pose modes.
    FOLLOWING = 0,
    TWEENING = 1,
    GOING_LIMP = 2,
    STIFF = 3,
    WAVY = 4,
    // Sounds.
    SE_WAKE = 111,
    SE_STRUCK = 19,
    SE_BEATEN = 8,
    SE_LIMP = 138,
    SE_ARM_STRUCK = 21,
    SE_DEFLECTED = 7,
    BLEND_NORMAL = 2,
};

constexpr float PI = 3.14159265358979f, DEG = PI / 180.0f;
// At ACCEL the core needs 84 updates from rest to TOP_SPEED. TURN is in degrees an update,
// REVERSE_BEYOND in degrees between its heading and the player.
constexpr float ACCEL = 0.015f, TOP_SPEED = 1.25f, TURN = 0.8f, REVERSE_BEYOND = 130.0f;
constexpr float KNOCK = 1.5f, KNOCK_TOP = 9.0f, SLOWED = 0.25f, DRIFT = 0.985f, SWAY_DECAY = 0.975f;
constexpr float SWAY_START = 6.0f, SWAY_RATE_SLOW = 0.015f, SWAY_RATE_FAST = 0.25f, SWAY_SLOW_SIZE = 0.5f, SWAY_FAST_SIZE = 2.0f;
constexpr float AIM_DX = 20.0f, AIM_DY = 24.0f, GAZE_X = 18.0f, GAZE_Y = 20.0f, GAZE_EASE = 0.0125f,
                GAZE_CLOSE = 0.25f;
// JOINT_REACH limits each part against the one before it, so over the eight parts after the root
// an arm can bend by 160 degrees at most.
constexpr float STIFF_FOLLOW = -0.75f, JOINT_REACH = 20.0f, WAVE = 60.0f, WAVE_SPEED = 2.0f;
constexpr float SOUND_VOLUME = 100.0f / 127.0f;

// Degrees from the first point to the second, wrapped. The callers count on 0 to 360: the chase,
// for one, reads headings above 270 or below 90 as rightward.
float angle_to(float x, float y, float tx, float ty)
{
    return guardian8_wrap_angle(std::atan2(ty - y, tx - x) / DEG);
}

void add_alpha(Task* t, int step)
{
    int a = guardian8_alpha(t) + step;
    // Clamped before the narrowing to a byte: 0 less 5 would otherwise be stored as 251 and the
    // faded sprite would flash back.
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = uint8_t(a);
}

// A channel of every corner down by the step while corner 0's is not 0.
void fade_channel(Task* t, int channel, int step)
{
    if (t->sprite.corner_colours[0][channel] == 0)
        return;
    for (auto& corner : t->sprite.corner_colours)
        corner[channel] = uint8_t(corner[channel] > step ? corner[channel] - step : 0);
}

// ---- the core ----

Task* core_of(const Task* arm)
{
    // Null once the core this arm was spawned by no longer matches the stored serial; the arm's
    // update ends the arm then.
    return TaskRef(arm->ptrs[0], arm->work[GUARDIAN8_CHILD_WORK_SERIAL]).get();
}

void wake(Task* t, const Task* c)
{
    // The first 80 updates only count. The alpha then climbs by 5, so the rest of the function
    // first runs on the 131st update.
    int32_t& timer = t->work[CORE_WORK_TIMER];
    if (timer < WAKE_FRAMES) {
        timer++;
        return;
    }
    add_alpha(t, ALPHA_STEP);
    if (guardian8_alpha(t) < 255)
        return;
    t->state = CHASING;
    // The hitboxes are registered by this function, so the core can neither hurt nor be hit
    // through them before it is fully visible.
    t->post_update_fn = guardian8_tentacle_core_post_update;
    guardian8_form_sound(SE_WAKE, 1.0f, 0.0f);
    t->work[CORE_WORK_SWAY_MODE] = SWAY_STARTING;
    for (int32_t k = 0; k < 3; k++) {
        world_spawn_at(t->x, t->y);
        // The push order fixes where the arm finds its values: the core in ptrs[0], then index,
        // damage and life in ints 0, 1 and 2, as the ARM_INT constants expect.
        task_push_ptr(t);
        task_push_int(k);
        task_push_int(c->ints[P_ARM_DAMAGE]);
        task_push_int(c->ints[P_ARM_LIFE]);
        slot_spawn(int16_t(t->list + 1), guardian8_tentacle_arm_create);
    }
    t->floats[CORE_FLOAT_SWAY_RATE] = SWAY_RATE_SLOW;
    t->floats[CORE_FLOAT_SWAY_TARGET] = 1.0f;
    t->work[CORE_WORK_TIMER] = 0;
    t->floats[CORE_FLOAT_SPEED] = 0.0f;
    const Task* p = player_task;
    t->floats[CORE_FLOAT_HEADING] = p ? angle_to(t->x, t->y, p->base_x + AIM_DX, p->base_y + AIM_DY) : 0.0f;
    t->floats[CORE_FLOAT_ACCEL] = ACCEL;
}

void move_along_heading(Task* t)
{
    const float h = t->floats[CORE_FLOAT_HEADING] * DEG, v = t->floats[CORE_FLOAT_SPEED];
    t->x += v * std::cos(h);
    t->y += v * std::sin(h);
}

// Steers, moves, then works out the sway that the arms read from this task. Without a player the
// speed and heading stay as they are and the core drifts on.
void chase(Task* t)
{
    float& speed = t->floats[CORE_FLOAT_SPEED];
    float& heading = t->floats[CORE_FLOAT_HEADING];
    if (const Task* p = player_task) {
        const float to = angle_to(t->x, t->y, p->base_x + AIM_DX, p->base_y + AIM_DY);
        const float accel = t->floats[CORE_FLOAT_ACCEL];
        if (std::fabs(guardian8_angle_difference(heading, to)) > REVERSE_BEYOND) {
            // The core brakes while it goes on turning. A speed that falls below 0 is turned into
            // a positive one on the opposite heading, which leaves the motion unchanged: -0.005 at
            // heading 0 becomes 0.005 at 180. A player at 170 is then only 10 degrees off, and the
            // next update speeds up again.
            speed -= accel;
            if (speed < 0.0f) {
                speed = -speed;
                heading = guardian8_wrap_angle(heading + 180.0f);
            } else {
                heading = math_turn_angle_toward(heading, to, TURN);
            }
        } else {
            // The cap also ends a knock-back. A speed of up to 9 lasts only in the braking branch;
            // once the heading has turned to within 130 degrees of the player it drops to 1.25 at
            // once.
            speed = std::fmin(speed + accel, TOP_SPEED);
            heading = math_turn_angle_toward(heading, to, TURN);
        }
    }
    move_along_heading(t);
    float& sway = t->floats[CORE_FLOAT_SWAY];
    sway += (t->floats[CORE_FLOAT_SWAY_TARGET] - sway) * t->floats[CORE_FLOAT_SWAY_RATE];
    int32_t& mode = t->work[CORE_WORK_SWAY_MODE];
    int32_t& timer = t->work[CORE_WORK_TIMER];
    // SWAY_STARTING lasts until the first chase update. After that slow and fast alternate, each
    // counting 300 updates and changing on the next one.
    if (mode == SWAY_STARTING) {
        timer = 0;
        t->floats[CORE_FLOAT_SWAY_RATE] = SWAY_RATE_SLOW;
        mode = SWAY_SLOW;
    } else if (mode == SWAY_SLOW || mode == SWAY_FAST) {
        if (timer < SWAY_FRAMES) {
            timer++;
        } else {
            timer = 0;
            // The new rate belongs to the mode being entered, so it is chosen before the mode is
            // changed.
            t->floats[CORE_FLOAT_SWAY_RATE] = mode == SWAY_SLOW ? SWAY_RATE_FAST : SWAY_RATE_SLOW;
            mode = mode == SWAY_SLOW ? SWAY_FAST : SWAY_SLOW;
        }
    }
    if (mode == SWAY_SLOW || mode == SWAY_FAST) {
        // The target is in degrees an update and its sign follows the direction of travel, so the
        // arms turn one way when the core heads right and the other when it heads left. At the
        // fast size of 2 a full turn takes 180 updates.
        const bool right = heading > 270.0f || heading < 90.0f;
        const float size = mode == SWAY_SLOW ? SWAY_SLOW_SIZE : SWAY_FAST_SIZE;
        t->floats[CORE_FLOAT_SWAY_TARGET] = right ? size : -size;
    }
}

void die_away(Task* t, Task* c)
{
    t->floats[CORE_FLOAT_SPEED] *= DRIFT;
    move_along_heading(t);
    t->floats[CORE_FLOAT_SWAY] *= SWAY_DECAY;
    // The last hit set the red to 255 and the hit function fades it by 15 a call. That function
    // therefore has to stay in place until the red is 0, or this wait would not end.
    if (t->sprite.corner_colours[0][0] != 0)
        return;
    t->after_hit_fn = nullptr;
    // Leaving DYING here makes the orbs and the signal to the controller happen once.
    t->state = FADING;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    struct Orb {
        int32_t k;
        float angle;
    };
    for (const Orb& o : {Orb{0, 283.0f}, Orb{2, 159.0f}, Orb{1, 38.0f}}) {
        world_spawn_at(t->x, t->y);
        task_push_int(o.k);
        task_push_int(0);
        task_push_int(240);
        // The orbs are handed the controller, not the core, which ends itself when its alpha runs
        // out.
        task_push_ptr(c);
        task_push_float(o.angle);
        task_push_float(sx + 320.0f);
        task_push_float(sy + 200.0f);
        slot_spawn(t->list, guardian8_spark_orb_create);
    }
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
}

// Moves the eye towards a point on an ellipse, 18 across and 20 down from the centre, in the
// player's direction. Without a player the last target stands. Once the life is gone the target is
// the one set by the fatal hit, approached twenty times faster.
void gaze(Task* t)
{
    float& tx = t->floats[CORE_FLOAT_GAZE_TX];
    float& ty = t->floats[CORE_FLOAT_GAZE_TY];
    float ease = GAZE_CLOSE;
    if (t->life > 0) {
        ease = GAZE_EASE;
        if (const Task* p = player_task) {
            const float a = angle_to(t->x, t->y, p->base_x, p->base_y) * DEG;
            tx = std::cos(a) * GAZE_X;
            ty = std::sin(a) * GAZE_Y;
        }
    }
    t->floats[CORE_FLOAT_GAZE_X] += (tx - t->floats[CORE_FLOAT_GAZE_X]) * ease;
    t->floats[CORE_FLOAT_GAZE_Y] += (ty - t->floats[CORE_FLOAT_GAZE_Y]) * ease;
}

// ---- the arms ----

AnimInstance* model_of(const Task* arm)
{
    return static_cast<AnimInstance*>(arm->ptrs[ARM_PTR_MODEL]);
}

void tween_to(Task* arm, uint16_t sequence, int32_t frames, int32_t mode)
{
    anim_tween_to_key(model_of(arm), sequence, 0, frames);
    // The destination is noted here because the pose function switches the model to that sequence
    // only when the tween has finished.
    arm->anim_seq = sequence;
    arm->work[ARM_WORK_MODE] = mode;
}

void relax(Task* arm)
{
    tween_to(arm, 0, 30, TWEENING);
}

void go_limp(Task* arm)
{
    tween_to(arm, 1, 10, GOING_LIMP);
}

bool in_sequence_0(const Task* arm)
{
    return model_of(arm)->sequence == 0;
}

// The arm's next pose mode by the core's sway mode.
void choose_mode(Task* arm, int32_t sway_mode)
{
    int32_t& mode = arm->work[ARM_WORK_MODE];
    int32_t& limp = arm->work[ARM_WORK_LIMP];
    // An arm that is TWEENING or GOING_LIMP matches neither branch, so a tween runs to its end
    // before a new mode is chosen. The limp count goes down only while FOLLOWING, once an update;
    // at 0 the arm relaxes into sequence 0, and from there it can turn stiff or wavy.
    if (mode == FOLLOWING) {
        switch (sway_mode) {
        case SWAY_STARTING:
            if (limp < 1)
                relax(arm);
            else
                limp--;
            break;
        case SWAY_FAST:
            if (limp > 0)
                limp--;
            else if (in_sequence_0(arm))
                mode = STIFF;
            else
                relax(arm);
            break;
        case SWAY_SLOW:
            if (limp < 1) {
                if (in_sequence_0(arm)) {
                    mode = WAVY;
                    // Both phases give a root angle of 0, so the wave starts without a jump, but
                    // arm 0 swings one way first and the other two the opposite way.
                    arm->floats[ARM_FLOAT_PHASE] = arm->ints[ARM_INT_INDEX] == 0 ? 0.0f : 180.0f;
                    arm->floats[ARM_FLOAT_WAVE_SPEED] = WAVE_SPEED;
                } else {
                    relax(arm);
                }
            } else {
                limp--;
            }
            break;
        default: break;
        }
    } else if (mode == STIFF || mode == WAVY) {
        switch (sway_mode) {
        case SWAY_STILL: mode = FOLLOWING; break;
        case SWAY_STARTING: relax(arm); break;
        case SWAY_DYING: go_limp(arm); break;
        case SWAY_FAST: mode = STIFF; break;
        case SWAY_SLOW:
            // A stiff arm returns to sequence 0 through a tween before it waves, while a wavy one
            // turns stiff directly.
            if (mode == STIFF)
                relax(arm);
            else
                mode = WAVY;
            break;
        default: break;
        }
    }
}

// Part id `id` turned by `turn`, then held within the reach of the part before it.
void turn_joint(AnimInstance* m, int id, float turn)
{
    AnimPartState* part = m->parts_by_id[id];
    const AnimPartState* before = m->parts_by_id[id - 1];
    if (!part || !before)
        return;
    part->angle = guardian8_wrap_angle(part->angle + turn);
    // The difference is signed, from the part before to this one. With the part before at 350 and
    // this one at 15 it is 25, so this part is set back to 370, wrapped to 10.
    const float d = guardian8_angle_difference(before->angle, part->angle);
    if (d > JOINT_REACH)
        part->angle = guardian8_wrap_angle(before->angle + JOINT_REACH);
    else if (d < -JOINT_REACH)
        part->angle = guardian8_wrap_angle(before->angle - JOINT_REACH);
}

void pose_stiff(AnimInstance* m, float sway)
{
    AnimPartState* root = m->parts_by_id[0];
    // The root uses the step it holds on entry; the loop below then gives all parts the step for
    // this sway.
    root->angle = guardian8_wrap_angle(root->angle + root->step_angle);
    // The parts turn against the sway, so the arm trails behind the rotation. A positive sway
    // takes the root down from 0 through 359, and it is held at 300; a negative one is held at 60.
    // The root thus lags by 60 degrees at most.
    if (sway > 0.0f && root->angle > 180.0f && root->angle < 300.0f)
        root->angle = 300.0f;
    else if (sway < 0.0f && root->angle > 60.0f && root->angle < 180.0f)
        root->angle = 60.0f;
    for (int id = 0; id < ARM_PARTS; id++)
        if (AnimPartState* part = m->parts_by_id[id])
            part->step_angle = STIFF_FOLLOW * sway;
    // Rising ids matter: each part is held to the one before it, which must already have its angle
    // for this update.
    for (int id = 1; id < ARM_PARTS; id++)
        if (const AnimPartState* part = m->parts_by_id[id])
            turn_joint(m, id, part->step_angle);
}

void pose_wavy(Task* arm, AnimInstance* m)
{
    float& phase = arm->floats[ARM_FLOAT_PHASE];
    // At 2 degrees an update a wave takes 180 updates. A phase of 30 puts the root at 30 degrees,
    // a phase of 210 at -30, wrapped to 330.
    phase = std::fmod(phase + arm->floats[ARM_FLOAT_WAVE_SPEED], 360.0f);
    AnimPartState* root = m->parts_by_id[0];
    const float angle = guardian8_wrap_angle(std::sin(phase * DEG) * WAVE);
    // The root's step is the change since its old angle, so it has to be taken before the angle is
    // overwritten. Part 1 turns by that step, and each later part by the step its predecessor
    // holds.
    root->step_angle = guardian8_angle_difference(root->angle, angle);
    root->angle = angle;
    for (int id = 1; id < ARM_PARTS; id++)
        if (const AnimPartState* before = m->parts_by_id[id - 1])
            turn_joint(m, id, before->step_angle);
}

void pose(Task* arm, float sway)
{
    AnimInstance* m = model_of(arm);
    int32_t& mode = arm->work[ARM_WORK_MODE];
    // The tween is advanced only in these two modes. When it reports its end, the model is put on
    // the first key of the noted sequence and the arm is FOLLOWING again.
    if ((mode == TWEENING || mode == GOING_LIMP) && anim_tween_step(m)) {
        anim_set_sequence(arm->anim_seq, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, 1.0f);
        mode = FOLLOWING;
    }
    if (mode == STIFF || mode == WAVY) {
        if (!m->parts_by_id[0])
            return;
        if (mode == STIFF)
            pose_stiff(m, sway);
        else
            pose_wavy(arm, m);
        // Only angles were changed above, so the parts are attached again, in rising id order,
        // before the whole arm is turned.
        for (int id = 1; id <= ARM_JOINTS_LAST; id++)
            anim_attach_part(uint8_t(id), m);
        arm->floats[ARM_FLOAT_ROOT_X] = m->parts_by_id[0]->x;
        arm->floats[ARM_FLOAT_ROOT_Y] = m->parts_by_id[0]->y;
    }
    // The arm's turn about the core is applied last and kept out of the part angles, so the joint
    // limits work on the bend alone.
    anim_scale_rotate(m, 1.0f, arm->floats[ARM_FLOAT_TURN]);
}

bool limp(const Task* arm)
{
    const int32_t mode = arm->work[ARM_WORK_MODE];
    // Covers the tween into sequence 1 and the rest in it. An arm that is relaxing counts as
    // active from the first frame of its tween.
    return mode == GOING_LIMP || (mode == FOLLOWING && model_of(arm)->sequence == 1);
}

}  // namespace

// ---- the core ----

void guardian8_tentacle_core_create(Task* t)
{
    const Task* c = static_cast<const Task*>(t->ptrs[0]);
    guardian8_child_start(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->depth = int16_t(object_depth_base + DEPTH);
    t->z = float(t->depth);
    t->layer = CORE_LAYER;
    // Without a controller the core gets no damage and a life of 1; the update ends the task when
    // it finds no owner.
    t->ints[CORE_INT_DAMAGE] = c ? c->ints[P_CONTACT] : 0;
    t->life = c ? c->ints[P_LIFE] : 1;
    t->work[CORE_WORK_TIMER] = 0;
    t->work[CORE_WORK_SWAY_MODE] = SWAY_STILL;
    t->floats[CORE_FLOAT_HOME_X] = t->x;
    t->floats[CORE_FLOAT_HOME_Y] = t->y;
    t->floats[CORE_FLOAT_SPEED] = 0.0f;
    t->floats[CORE_FLOAT_HEADING] = 0.0f;
    t->floats[CORE_FLOAT_ACCEL] = ACCEL;
    t->floats[CORE_FLOAT_SWAY] = 0.0f;
    t->floats[CORE_FLOAT_SWAY_RATE] = 0.0f;
    t->floats[CORE_FLOAT_SWAY_TARGET] = SWAY_START;
    for (int f = CORE_FLOAT_GAZE_X; f <= CORE_FLOAT_GAZE_TY; f++)
        t->floats[f] = 0.0f;
    t->update_fn = guardian8_tentacle_core_update;
    t->after_hit_fn = guardian8_tentacle_core_hit;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian8_tentacle_core_draw;
}

bool guardian8_tentacle_core_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    switch (t->state) {
    case WAKING: wake(t, c); break;
    case CHASING: chase(t); break;
    case DYING: die_away(t, c); break;
    default:
        // Tested before the step down, so the core stays for the update that brings the alpha to 0
        // and ends on the next.
        if (guardian8_alpha(t) == 0)
            return false;
        add_alpha(t, -ALPHA_STEP);
        break;
    }
    gaze(t);
    return true;
}

void guardian8_tentacle_core_post_update(Task* t)
{
    float x, y;
    room_screen_of(t, &x, &y);
    // Two boxes of the same size on the same spot: one lets the core be hit, the other deals its
    // contact damage.
    hitbox_register(HITBOX_CREATURE_BODY, 1, x - 30.0f, y - 30.0f, 59.0f, 59.0f, t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[CORE_INT_DAMAGE], x - 30.0f, y - 30.0f, 59.0f, 59.0f, t, 0, 0, 0);
}

bool guardian8_tentacle_core_hit(Task* t)
{
    // Runs on calls without damage too, which is how the red flash dies away between hits and
    // after the fatal one.
    fade_channel(t, 0, FLASH_STEP);
    const int32_t d = t->damage;
    if (d <= 0)
        return true;
    t->life -= d;
    guardian8_form_set_corners(t, 0, 255);
    fx_spawn_hit_spark(t, t->x - 30.0f, t->y - 30.0f, 59.0f, 59.0f, 1);
    if (t->life > 0) {
        float& speed = t->floats[CORE_FLOAT_SPEED];
        const Task* p = player_task;
        // A hit of nonzero kind turns the heading straight away from the player and adds 1.5, so
        // 1.25 becomes 2.75. Other hits only take 0.25 off, down to a standstill.
        if (t->hit_kind != 0 && p) {
            t->floats[CORE_FLOAT_HEADING] = angle_to(p->base_x, p->base_y, t->x, t->y);
            speed = std::fmin(speed + KNOCK, KNOCK_TOP);
        } else {
            speed = std::fmax(speed - SLOWED, 0.0f);
        }
        guardian8_form_sound(SE_STRUCK, SOUND_VOLUME, 0.0f);
        return true;
    }
    t->state = DYING;
    // No more hitboxes from here on: the beaten core neither hurts nor takes further hits through
    // them while it drifts.
    t->post_update_fn = nullptr;
    guardian8_form_sound(SE_BEATEN, SOUND_VOLUME, 0.0f);
    guardian8_form_sound(SE_STRUCK, SOUND_VOLUME, 0.0f);
    t->floats[CORE_FLOAT_GAZE_TX] = 0.0f;
    t->floats[CORE_FLOAT_GAZE_TY] = -GAZE_Y;
    t->work[CORE_WORK_SWAY_MODE] = SWAY_DYING;
    return true;
}

void guardian8_tentacle_core_draw(Task* t)
{
    // Cell 11 is the highest one used, so a set with fewer than 12 cells draws nothing.
    const AnimSet* set = anim_set_by_id(SET_TENTACLE);
    if (!set || set->cell_count < 12)
        return;
    float x, y;
    room_screen_of(t, &x, &y);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    struct Quad {
        int cell;
        float x, y;
    };
    // The order counts: the eye is emitted between cell 0 and cell 1 at the same z. Only the eye
    // moves with the gaze.
    const Quad quads[3] = {{0, x - 40.0f, y - 40.0f},
                           {11, x + t->floats[CORE_FLOAT_GAZE_X] - 14.0f, y + t->floats[CORE_FLOAT_GAZE_Y] - 14.0f},
                           {1, x - 40.0f, y - 40.0f}};
    // Four vertices for each of the three quads; the count has to follow the array.
    gx_begin(GX_QUADS, 12);
    for (const Quad& q : quads) {
        const AnimCell& cell = set->cells[q.cell];
        sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
        sprite_emit_quad(&t->sprite, q.x, q.y, t->z, guardian8_alpha(t), 0);
    }
    gx_end();
}

// ---- the arms ----

void guardian8_tentacle_arm_create(Task* t)
{
    const Task* core = static_cast<const Task*>(t->ptrs[0]);
    guardian8_child_start(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = core ? core->depth : int16_t(object_depth_base + DEPTH);
    t->z = float(t->depth);
    const int32_t k = t->ints[ARM_INT_INDEX];
    t->layer = k;
    AnimInstance* m = anim_create(SET_TENTACLE);
    t->ptrs[ARM_PTR_MODEL] = m;
    if (m) {
        // The arm starts in sequence 1 when the set has one, and so counts as limp, without
        // hitboxes, until the core's sway mode lets it relax.
        anim_set_sequence(m->set && m->set->sequence_count > 1 ? 1 : 0, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, 1.0f);
    }
    // Arms 0, 1 and 2 start at 0, 120 and 240 degrees, evenly spread. They share the same sway, so
    // the spacing holds.
    t->floats[ARM_FLOAT_TURN] = 120.0f * float(k);
    t->floats[ARM_FLOAT_PHASE] = t->floats[ARM_FLOAT_WAVE_SPEED] = 0.0f;
    t->life = t->ints[ARM_INT_LIFE];
    t->work[ARM_WORK_LIMP] = 0;
    t->work[ARM_WORK_MODE] = FOLLOWING;
    t->destroy_fn = obj_destroy_free_anim_p1;
    if (!m) {
        // A model the heap cannot give: the arm is not there.
        t->update_fn = [](Task*) { return false; };
        return;
    }
    t->update_fn = guardian8_tentacle_arm_update;
    t->after_hit_fn = guardian8_tentacle_arm_hit;
    t->post_update_fn = guardian8_tentacle_arm_post_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian8_tentacle_arm_draw;
}

bool guardian8_tentacle_arm_update(Task* t)
{
    const Task* core = core_of(t);
    if (!core)
        return false;
    // The arms begin to fade as soon as the core's life is gone, while the core itself is still
    // drifting. They go on following and posing until the alpha is 0.
    if (core->life <= 0) {
        if (guardian8_alpha(t) == 0)
            return false;
        add_alpha(t, -ALPHA_STEP);
    }
    const float sway = core->floats[CORE_FLOAT_SWAY];
    t->floats[ARM_FLOAT_TURN] = guardian8_wrap_angle(t->floats[ARM_FLOAT_TURN] + sway);
    t->x = core->x;
    t->y = core->y;
    // The steps are brought up to date before a mode is chosen and posed, since both moving poses
    // read step_angle.
    anim_recompute_step(model_of(t));
    choose_mode(t, core->work[CORE_WORK_SWAY_MODE]);
    pose(t, sway);
    return true;
}

void guardian8_tentacle_arm_post_update(Task* t)
{
    // A limp arm registers no boxes at all, so it can be neither struck nor hurtful until it
    // relaxes.
    if (limp(t))
        return;
    struct Box {
        float size, corner;
    };
    // One box for each part, shrinking towards the tip. The corner is half the size rounded up, 15
    // for 29, and centres the box on the part.
    static constexpr Box boxes[ARM_PARTS] = {{29, 15}, {23, 12}, {23, 12}, {19, 10}, {19, 10},
                                             {13, 7},  {13, 7},  {11, 6},  {9, 5}};
    float x, y;
    room_screen_of(t, &x, &y);
    const AnimInstance* m = model_of(t);
    for (int id = 0; id < ARM_PARTS; id++) {
        if (!m->parts_by_id[id])
            continue;
        const GuardianPartPose p = guardian_part_pose(m, id);
        // The 40 matches the offset used when the arm is drawn, so the boxes stay on the picture:
        // a part at 40 has its first box start 15 left of the core.
        const float bx = x - 40.0f + p.x - boxes[id].corner, by = y - 40.0f + p.y - boxes[id].corner;
        hitbox_register(HITBOX_WEAPON_TARGET, 1, bx, by, boxes[id].size, boxes[id].size, t, 0, 0, 0);
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[ARM_INT_DAMAGE], bx, by, boxes[id].size, boxes[id].size, t, 0,
                        0, 0);
    }
}

bool guardian8_tentacle_arm_hit(Task* t)
{
    fade_channel(t, 0, FLASH_STEP);
    // Green and blue are lit only by a deflected hit; together with the red they make that flash
    // white, while a hit that counts flashes red.
    if (t->sprite.corner_colours[0][1] != 0) {
        fade_channel(t, 1, FLASH_STEP);
        fade_channel(t, 2, FLASH_STEP);
    }
    const int32_t d = t->damage;
    if (d <= 0)
        return true;
    guardian8_form_set_corners(t, 0, 255);
    // A hit of kind 0 is deflected: it flashes and sounds but takes no life.
    if (t->hit_kind == 0) {
        guardian8_form_set_corners(t, 1, 255);
        guardian8_form_set_corners(t, 2, 255);
        guardian8_form_sound(SE_DEFLECTED, SOUND_VOLUME, 0.0f);
        return true;
    }
    t->life -= d;
    if (t->life > 0) {
        guardian8_form_sound(SE_ARM_STRUCK, SOUND_VOLUME, 0.0f);
        return true;
    }
    go_limp(t);
    // The life is refilled at once, so the arm can be beaten again after it recovers. The 600 limp
    // updates start counting only when the tween into the limp pose is over.
    t->life = t->ints[ARM_INT_LIFE];
    t->work[ARM_WORK_LIMP] = LIMP_FRAMES;
    guardian8_form_sound(SE_BEATEN, SOUND_VOLUME, 0.0f);
    guardian8_form_sound(SE_LIMP, 1.0f, -150.0f);
    return true;
}

void guardian8_tentacle_arm_draw(Task* t)
{
    gx_set_blend_preset(BLEND_NORMAL);
    anim_draw_part_range(t, model_of(t), -40.0f, -40.0f, 0.0f, 0.0f, 0, ARM_PARTS);
}
