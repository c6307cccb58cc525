// The final guardian's last form: a floating body with a jointed tail, both at
// half scale, that fades in, wanders, strikes the floor and lunges while its
// first life lasts, then takes its attack stance; after its tenth life it
// glides aside, drops, writhes and whitens with the screen, and signals the
// controller as the fade completes.
#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// The groups reuse the same small numbers because they live in different fields: the states in
// state, the travel steps in work[3], the lunge's words in anim_seq. RIGHT and LEFT are also used
// directly as the tail's sequence numbers in a lunge, so they can't be renumbered alone.
enum : int32_t {
    // States of the first stance and the defeat.
    FADE_IN = 0,
    SETTLE = 1,
    PICK = 2,
    WANDER = 3,
    STRIKE = 4,
    LUNGE = 5,
    FALL = 6,
    WRITHE = 7,
    WHITEN = 8,
    // Travel steps of the first stance.
    STANDING = 0,
    RIGHT = 1,
    LEFT = 2,
    BRAKING = 3,
    // Frame words of the lunge.
    LUNGE_RISE = 0,
    LUNGE_DASH = 1,
    LUNGE_STOP = 2,
    LUNGE_RECOVER = 3,
    // The two waiting words lie above 2 on purpose: guardian8_last_form_update keeps the hover
    // running in a lunge while anim_seq is over 2, and the hover itself moves 100 to 101 and then
    // to LUNGE_RISE.
    LUNGE_WAIT = 100,
    LUNGE_WAIT_RISING = 101,
    // Controller values it reads.
    INT_CONTACT = 3,
    INT_FIRST_LIVES = 4,
    INT_STRIKE = 5,
    INT_LATER_LIFE = 14,
    SE_PRIORITY = 15,
    SE_WOUNDED = 19,
    SE_SHIELDED = 165,
    SE_DROP = 132,
    SE_LANDED = 159,
    SE_WRITHE = 133,
    SE_BURST = 72,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    TAIL_DRAWN = 7,
    FLASH_STEP = 15,
    WHITEN_STEP = 5,
    LIVES = 10,
    CONTROLLER_WAITS = 5,
};

// DRAW_SHIFT goes into the drawing, the hit boxes, the hit spark and the spark orbs alike, so a
// change here moves them together; replacing it in one place would part the boxes from the
// picture.
constexpr float HALF = 0.5f, DRAW_SHIFT = -160.0f;
constexpr float HOVER_LOW = 270.0f, HOVER_BAND = 30.0f, HOVER_ACCEL = 0.075f;
constexpr float WANDER_ACCEL = 0.125f, WANDER_SPEED = 2.0f, WANDER_LEFT = 200.0f, WANDER_RIGHT = 440.0f;
constexpr float STRIKE_REACH = 80.0f, STRIKE_Y = 440.0f;
constexpr float LUNGE_FLOOR = 360.0f, LUNGE_SPEED = 4.0f, LUNGE_RIGHT = 360.0f, LUNGE_LEFT = 280.0f;
constexpr float GLIDE = 0.0325f, GLIDE_AWAY = 160.0f, GLIDE_LEFT = 40.0f, GLIDE_RIGHT = 600.0f, GLIDE_Y = 240.0f;
constexpr float DROP_ACCEL = 0.038f, DROP_SPEED = 4.0f, DROP_FLOOR = 290.0f, WRITHE_STEP = 0.23f, MIDDLE = 320.0f;
constexpr float BOX_X = 10.0f, BOX_Y = 50.0f, BOX_W = 19.0f, BOX_H = 64.0f;

AnimInstance* body(const Task* t)
{
    return guardian8_form_body(t);
}

AnimInstance* tail(const Task* t)
{
    return guardian8_form_tail(t);
}

void start(AnimInstance* m, uint16_t sequence)
{
    guardian8_form_start(m, sequence);
}

void next_key(AnimInstance* m)
{
    guardian8_form_next_key(m);
}

void both_to_key(Task* t, uint16_t key)
{
    guardian8_form_both_to_key(t, key);
}

void play_pitched(int id, float pitch)
{
    guardian8_form_sound(id, 1.0f, pitch);
}

void add_to_corners(Task* t, int channel, int amount)
{
    guardian8_form_add_to_corners(t, channel, amount);
}

void set_corners(Task* t, int channel, uint8_t value)
{
    guardian8_form_set_corners(t, channel, value);
}

// The hit proxy is a separate task, so its pointer is checked against the serial kept at creation.
// Callers must allow for null.
Task* proxy(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN8_LAST_PTR_PROXY], t->work[GUARDIAN8_LAST_WORK_PROXY_SERIAL]).get();
}

// A missing model reads as key 0, which looks the same as a model standing at its first key.
uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

uint16_t sequence_of(const AnimInstance* m)
{
    return m ? m->sequence : 0;
}

// An acceleration of zero counts as right. Because braking has already turned the acceleration
// round, a form that stopped at the right edge answers false here and its next move heads left.
bool right_of(const Task* t)
{
    return t->floats[GUARDIAN8_LAST_FLOAT_AX] >= 0.0f;
}

// Velocity x grows by the acceleration; true when its sign has passed the
// acceleration's and it stops.
bool brake(Task* t)
{
    float& vx = t->floats[GUARDIAN8_LAST_FLOAT_VX];
    const float ax = t->floats[GUARDIAN8_LAST_FLOAT_AX];
    vx += ax;
    // The acceleration must already oppose the motion when braking starts, or the first call would
    // stop the form dead. From 2.0 at -0.125, sixteen calls bring the speed to exactly 0, which
    // does not count yet; the seventeenth gives -0.125, and that is set to 0 and reported.
    if ((ax >= 0.0f && vx > 0.0f) || (ax < 0.0f && vx < 0.0f)) {
        vx = 0.0f;
        return true;
    }
    return false;
}

// The opening keys; true in the frame key 3 is reached, which starts the move
// into the idle loop and the hover.
bool rise_to_hover(Task* t)
{
    AnimInstance* b = body(t);
    if (!anim_tween_step(b))
        return false;
    next_key(b);
    if (key_of(b) != 3)
        return false;
    // The body takes 60 frames to blend into key 0 of sequence 1, and the upward acceleration is
    // set here so that the hover has a direction when PICK begins. Until now both acceleration
    // values are zero.
    if (b)
        anim_tween_to_key(b, 1, 0, 60);
    t->floats[GUARDIAN8_LAST_FLOAT_AY] = -HOVER_ACCEL;
    return true;
}

void pick_way(Task* t)
{
    if (!anim_tween_step(body(t)))
        return;
    const int r = rng_below(10);
    // Five of the ten draws go right and five left. This choice is made once, after the form has
    // settled; later directions come from the sign of the acceleration.
    const bool right = r == 0 || r == 2 || r == 3 || r == 5 || r == 7;
    t->work[GUARDIAN8_LAST_WORK_STEP] = right ? RIGHT : LEFT;
    t->floats[GUARDIAN8_LAST_FLOAT_AX] = right ? WANDER_ACCEL : -WANDER_ACCEL;
    start(body(t), right ? 3 : 2);
    t->state = WANDER;
}

// A standing form's next move, by a draw of ten.
void choose_move(Task* t)
{
    const int r = rng_below(10);
    const bool right = right_of(t);
    t->work[GUARDIAN8_LAST_WORK_STEP] = right ? RIGHT : LEFT;
    // Of ten draws, 1, 2, 5 and 8 strike, 4 and 7 walk on, and 0, 3, 6 and 9 lunge. The walk
    // leaves the state at WANDER, so wander carries on moving in the same frame.
    if (r == 1 || r == 2 || r == 5 || r == 8) {
        start(body(t), right ? 4 : 5);
        t->state = STRIKE;
    } else if (r == 4 || r == 7) {
        start(body(t), right ? 3 : 2);
    } else {
        start(body(t), right ? 6 : 7);
        // The lunge does not start at once. It waits in lunge's default case until the hover has
        // risen and begun to sink again.
        t->anim_seq = LUNGE_WAIT;
        t->state = LUNGE;
    }
}

void wander(Task* t)
{
    int32_t& step = t->work[GUARDIAN8_LAST_WORK_STEP];
    float& vx = t->floats[GUARDIAN8_LAST_FLOAT_VX];
    float& ax = t->floats[GUARDIAN8_LAST_FLOAT_AX];
    // While walking the speed builds up here and is capped further down; while braking, brake runs
    // it down to zero and the step becomes STANDING.
    if (step == RIGHT || step == LEFT)
        vx += ax;
    else if (step == BRAKING && brake(t))
        step = STANDING;
    AnimInstance* b = body(t);
    const bool idle_loop = sequence_of(b) == 1;
    // Standing still in the idle loop, the form plays key 0 and then the key after it, and draws
    // its next move when that second one ends. Outside the idle loop it must first finish the
    // walking sequence.
    if (step == STANDING && idle_loop) {
        if (key_of(b) == 0) {
            if (anim_tween_step(b))
                next_key(b);
        } else if (anim_tween_step(b)) {
            choose_move(t);
        }
    } else if (idle_loop) {
        if (anim_tween_step(b))
            next_key(b);
    } else if (anim_tween_step(b)) {
        // Standing, walking or braking in another sequence: its key 1 leads
        // back into the idle loop.
        if (key_of(b) == 1)
            start(b, 1);
        else
            next_key(b);
    }
    // A strike or lunge just chosen must not also move the form here, and a standing form has no
    // speed to apply.
    if (t->state != WANDER || step == STANDING)
        return;
    // The move comes before the cap, so at full pace the form covers 2.125 px a frame: 2.0 plus
    // 0.125 is applied to x and then cut back to 2.0.
    t->x += vx;
    float sx, sy;
    room_screen_of(t, &sx, &sy);
    if (ax < 0.0f) {
        if (vx < -WANDER_SPEED)
            vx = -WANDER_SPEED;
        // Turning the acceleration round is what makes the form brake, and the BRAKING test keeps
        // it from being turned twice. From a speed of 2.0 it coasts about 15 px beyond the limit
        // before it stops.
        if (sx < WANDER_LEFT && step != BRAKING) {
            step = BRAKING;
            ax = -ax;
        }
    } else {
        if (vx > WANDER_SPEED)
            vx = WANDER_SPEED;
        if (sx > WANDER_RIGHT && step != BRAKING) {
            step = BRAKING;
            ax = -ax;
        }
    }
}

void strike(Task* t, Task* c)
{
    AnimInstance* b = body(t);
    if (!anim_tween_step(b))
        return;
    const bool right = t->work[GUARDIAN8_LAST_WORK_STEP] == RIGHT;
    // The key tested is the one whose move has just ended. The end of key 1 sends out the wave,
    // and the end of key 3 returns to the walk with step and acceleration untouched, so the form
    // goes on in the direction it struck.
    switch (key_of(b)) {
    case 1: {
        next_key(b);
        float sx, sy;
        guardian8_screen_base(t, sx, sy);
        world_spawn_at(t->x + (right ? STRIKE_REACH : -STRIKE_REACH), sy + STRIKE_Y);
        // The arguments are pushed in the order guardian8_strip_wave_create documents: side, kind,
        // damage, then the controller. They must stand between world_spawn_at and slot_spawn, and
        // keep that order.
        task_push_int(right ? 1 : 0);
        task_push_int(1);
        task_push_int(c->ints[INT_STRIKE]);
        task_push_ptr(c);
        slot_spawn(int16_t(t->list + 1), guardian8_strip_wave_create);
        break;
    }
    case 3:
        start(b, right ? 3 : 2);
        t->state = WANDER;
        break;
    default:
        next_key(b);
        break;
    }
}

// Body and tail on to their next keys together once the body's move ends.
void advance_both(Task* t)
{
    // The tail is stepped each frame but its own end is not waited for; the body's timing moves
    // both, which keeps their keys equal.
    anim_tween_step(tail(t));
    if (anim_tween_step(body(t)))
        both_to_key(t, uint16_t(key_of(body(t)) + 1));
}

// True when the lunge ended this frame.
bool lunge(Task* t)
{
    float sx, sy;
    float& vx = t->floats[GUARDIAN8_LAST_FLOAT_VX];
    float& vy = t->floats[GUARDIAN8_LAST_FLOAT_VY];
    float& ax = t->floats[GUARDIAN8_LAST_FLOAT_AX];
    float& ay = t->floats[GUARDIAN8_LAST_FLOAT_AY];
    const int32_t step = t->work[GUARDIAN8_LAST_WORK_STEP];
    AnimInstance* b = body(t);
    // The steps run in order: fall to the floor line, dash past the middle, brake, then climb back
    // while the closing keys play. The waiting words reach the default case and do nothing here,
    // since the hover is in charge then.
    switch (t->anim_seq) {
    case LUNGE_RISE: {
        t->y += vy;
        vy += ay;
        room_screen_of(t, &sx, &sy);
        if (ay < 0.0f) {
            if (vy < -1.0f)
                vy = -1.0f;
            if (sy < HOVER_LOW)
                ay = -ay;
        } else if (ay > 0.0f && sy >= LUNGE_FLOOR) {
            vy = 0.0f;
            t->y += LUNGE_FLOOR - sy;
        }
        if (key_of(b) == 0) {
            anim_tween_step(tail(t));
            if (anim_tween_step(b)) {
                // The step doubles as the tail's sequence, 1 for right and 2 for left. The tail
                // goes straight to key 1 so that it keeps pace with the body, which leaves key 0
                // in the same frame.
                guardian8_form_sequence(tail(t), uint16_t(step), 1);
                anim_tween_next_key(tail(t), 1.0f);
                next_key(b);
            }
        }
        // The screen point is read again because landing has just changed y. The sideways speed is
        // cleared so that the dash starts from rest.
        room_screen_of(t, &sx, &sy);
        if (sy == LUNGE_FLOOR) {
            vx = 0.0f;
            t->anim_seq = LUNGE_DASH;
        }
        return false;
    }
    case LUNGE_DASH:
        if (key_of(b) < 3)
            advance_both(t);
        // Here the cap comes before the move, so x never changes by more than 4 a frame. From rest
        // at 0.125 a frame, full speed takes 32 frames.
        vx += ax;
        if (vx > LUNGE_SPEED)
            vx = LUNGE_SPEED;
        else if (vx < -LUNGE_SPEED)
            vx = -LUNGE_SPEED;
        t->x += vx;
        room_screen_of(t, &sx, &sy);
        // Passing 360 going right or 280 going left ends the dash. The reversed acceleration
        // brakes the form now and later tells choose_move to head back the other way.
        if (step == RIGHT ? sx > LUNGE_RIGHT : sx < LUNGE_LEFT) {
            t->anim_seq = LUNGE_STOP;
            ax = -ax;
        }
        return false;
    case LUNGE_STOP: {
        const bool stopped = brake(t);
        t->x += vx;
        // Reaching key 4 ends this step even if the form still slides; the recovery goes on
        // braking what speed is left.
        if (stopped || key_of(b) >= 4)
            t->anim_seq = LUNGE_RECOVER;
        else
            advance_both(t);
        return false;
    }
    case LUNGE_RECOVER: {
        if (vx != 0.0f) {
            brake(t);
            t->x += vx;
        }
        // The tail's sequence shows whether the closing keys are still playing: it is 1 or 2 until
        // they end after key 4, then 0. From that frame steers_tail lets the tail swing freely
        // again.
        if (sequence_of(tail(t)) != 0) {
            anim_tween_step(tail(t));
            if (!anim_tween_step(b))
                return false;
            if (key_of(b) != 4) {
                both_to_key(t, uint16_t(key_of(b) + 1));
                return false;
            }
            start(tail(t), 0);
            start(b, 1);
            t->work[GUARDIAN8_LAST_WORK_STEP] = STANDING;
        }
        // The hover runs during the recovery. Below its band it turns the acceleration upward, and
        // it makes it positive again once the form has climbed past the band's top. That turn is
        // the sign that the form is back at hovering height and may wander.
        if (ay > 0.0f) {
            vx = 0.0f;
            t->anim_seq = 0;
            t->state = WANDER;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void fall(Task* t)
{
    // Slow motion is asked for again on each frame of the fall and stays set until writhe clears
    // it on entering WHITEN.
    if (slow_motion_frames)
        *slow_motion_frames = 1;
    AnimInstance* b = body(t);
    int32_t& step = t->work[GUARDIAN8_LAST_WORK_STEP];
    float& vy = t->floats[GUARDIAN8_LAST_FLOAT_VY];
    float sx, sy;
    switch (step) {
    case 0: {
        // Each frame covers 0.0325 of what is left, so a gap of 160 px shrinks by 5.2 px in the
        // first frame and more slowly after. The glide ends with the body's keys, not on arrival.
        t->x += (t->floats[GUARDIAN8_LAST_FLOAT_TX] - t->x) * GLIDE;
        t->y += (t->floats[GUARDIAN8_LAST_FLOAT_TY] - t->y) * GLIDE;
        const uint16_t q = sequence_of(b);
        if (q == 18 || q == 19) {
            anim_tween_step(tail(t));
            if (anim_tween_step(b)) {
                both_to_key(t, 1);
                step = 1;
                vy = 0.0f;
                t->work[GUARDIAN8_LAST_WORK_TRAIL] = 0;
                se_play(SE_DROP, SE_PRIORITY);
            }
        } else if (anim_tween_step(b)) {
            // The defeat may begin from any sequence, so the body first finishes its blend; the
            // paired body and tail sequences then start together, 18 with 13 or 19 with 14.
            start(b, t->anim_seq == 0 ? 18 : 19);
            start(tail(t), t->anim_seq == 0 ? 13 : 14);
        }
        return;
    }
    case 1:
        // The speed grows by 0.038 a frame, so a drop of 50 px takes 51 frames and ends at about
        // 1.94 a frame, well short of the cap.
        vy += DROP_ACCEL;
        if (vy > DROP_SPEED)
            vy = DROP_SPEED;
        t->y += vy;
        room_screen_of(t, &sx, &sy);
        if (sy > DROP_FLOOR) {
            t->y += DROP_FLOOR - sy;
            // A short drop can land before the falling keys are through, so both models are
            // brought to key 2 here; the last step starts from that key.
            if (key_of(b) < 2)
                both_to_key(t, 2);
            step = 2;
        } else if (key_of(b) <= 1 && anim_tween_step(b)) {
            both_to_key(t, 2);
        }
        return;
    default:
        anim_tween_step(tail(t));
        if (!anim_tween_step(b))
            return;
        if (key_of(b) == 2) {
            both_to_key(t, 3);
            play_pitched(SE_LANDED, -300.0f);
        } else if (key_of(b) == 3) {
            room_screen_of(t, &sx, &sy);
            const bool first = sequence_of(b) == 18;
            uint16_t q;
            // The side of the screen and the pose together choose the turning sequence and the
            // writhing one kept in anim_seq. At screen x 300 in sequence 18, that is 20 and then
            // 26. Numbers 24 and 26 later mean drifting right, 25 and 27 left, so the form always
            // heads for the middle.
            if (sx < MIDDLE) {
                q = first ? 20 : 23;
                t->anim_seq = first ? 26 : 24;
            } else {
                q = first ? 22 : 21;
                t->anim_seq = first ? 27 : 25;
            }
            // The step tells writhe how long the turning sequence is: 1 ends after key 6, 0 after
            // key 2.
            step = first ? 1 : 0;
            start(b, q);
            vy = 0.0f;
            t->work[GUARDIAN8_LAST_WORK_FRAMES] = 0;
            t->state = WRITHE;
        } else {
            both_to_key(t, uint16_t(key_of(b) + 1));
        }
        return;
    }
}

void spawn_spark_orbs(Task* t, Task* c)
{
    struct Orb {
        float dx, dy;
        int32_t fade, wander;
        float angle;
    };
    static constexpr Orb orbs[3] = {{1.0f, -5.0f, 5, 45, 280.0f}, {-35.0f, -1.0f, 15, 60, 241.0f},
                                    {22.0f, -2.0f, 0, 110, 312.0f}};
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const GuardianPartPose part = guardian_part_pose(body(t), 0);
    for (const Orb& o : orbs) {
        // An orb's x is offset from the form's own x, while its y follows the drawn height of body
        // part 0. The target is the screen point (320, 160), turned into room coordinates.
        world_spawn_at(t->x + o.dx, t->y + DRAW_SHIFT + part.y + o.dy);
        task_push_int(0);
        task_push_int(o.fade);
        task_push_int(o.wander);
        task_push_ptr(c);
        task_push_float(o.angle);
        task_push_float(sx + MIDDLE);
        task_push_float(sy + 160.0f);
        slot_spawn(t->list, guardian8_spark_orb_create);
    }
}

void writhe(Task* t, Task* c)
{
    AnimInstance* b = body(t);
    int32_t& step = t->work[GUARDIAN8_LAST_WORK_STEP];
    switch (step) {
    case 0:
    case 1: {
        if (!anim_tween_step(b))
            return;
        if (key_of(b) == (step == 0 ? 2 : 6)) {
            start(b, uint16_t(t->anim_seq));
            step = 2;
        } else {
            next_key(b);
        }
        return;
    }
    case 2: {
        float sx, sy;
        room_screen_of(t, &sx, &sy);
        // The drift is 0.23 px a frame, with the last step cut to land exactly on 320: from 319.9
        // it moves 0.1. Afterwards the form stays there.
        if (t->anim_seq == 24 || t->anim_seq == 26)
            t->x += sx + WRITHE_STEP > MIDDLE ? MIDDLE - sx : WRITHE_STEP;
        else
            t->x -= sx - WRITHE_STEP < MIDDLE ? sx - MIDDLE : WRITHE_STEP;
        if (!anim_tween_step(b))
            return;
        // The key is kept before next_key changes it, because both the sounds and the burst depend
        // on the key that has just ended. The end of key 1 releases the orbs and starts the fade
        // that whiten waits for.
        const uint16_t key = key_of(b);
        if (key == 0)
            play_pitched(SE_WRITHE, -50.0f);
        else if (key == 1)
            se_play(SE_WRITHE, SE_PRIORITY);
        next_key(b);
        if (key == 1) {
            spawn_spark_orbs(t, c);
            play_pitched(SE_BURST, -600.0f);
            fade_start(230, 230, 230, 1, 2);
            step = 3;
        }
        return;
    }
    default:
        if (key_of(b) > 3) {
            // The hit handler takes 15 off red on each call while whiten adds only 5, so it has to
            // be removed before the whitening or red could not climb. Any red left from a flash is
            // cleared too, as red is what whiten measures by.
            t->after_hit_fn = nullptr;
            set_corners(t, 0, 0);
            if (slow_motion_frames)
                *slow_motion_frames = 0;
            t->state = WHITEN;
        } else if (anim_tween_step(b)) {
            next_key(b);
        }
        return;
    }
}

// False once the white fade has completed and the controller has its signal.
bool whiten(Task* t, Task* c)
{
    AnimInstance* b = body(t);
    // Both models move to key 1 once and then hold it, since nothing steps them at a later key.
    if (key_of(b) == 0) {
        anim_tween_step(tail(t));
        if (anim_tween_step(b))
            for (AnimInstance* m : {b, tail(t)})
                if (m)
                    anim_set_key(1, m);
    }
    // Red stands for all three channels here. Starting from 0 in steps of 5, it reaches 255 after
    // 51 frames and the adding stops.
    if (t->sprite.corner_colours[0][0] != 255)
        for (int ch = 0; ch < 3; ch++)
            add_to_corners(t, ch, WHITEN_STEP);
    if (!fade_resume())
        return true;
    // The signal is raised in the same frame that the update returns false, so the controller has
    // it before the form goes.
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    return false;
}

bool steers_tail(const Task* t)
{
    switch (t->state) {
    case PICK:
    case WANDER:
    case STRIKE:
        return true;
    // During a lunge the tail is steered while the form waits, and again once the tail is back in
    // sequence 0. In between it plays fixed keys, which steering would override.
    case LUNGE:
        return t->anim_seq == LUNGE_WAIT || t->anim_seq == LUNGE_WAIT_RISING ||
               (t->anim_seq == LUNGE_RECOVER && sequence_of(tail(t)) == 0);
    default:
        return false;
    }
}

// A life orb (or the offspring) for the life just spent.
void call_life_orb(Task* t, int32_t kind)
{
    // Life is refilled before the orb flies. The count of pending orbs then holds off damage, and
    // each orb's spark lowers it again when it fades out in the form. The controller must exist,
    // as it is used unchecked.
    t->life = guardian8_owner(t)->ints[INT_LATER_LIFE];
    world_spawn_at(320.0f, 240.0f);
    task_push_ptr(t);
    task_push_int(kind);
    slot_spawn(t->list, guardian8_life_orb_create);
    t->work[GUARDIAN8_LAST_WORK_PENDING]++;
}

bool listed_pose(uint16_t q)
{
    // This splits the body's sequences into two sets, each with its own follow-up: sequence 6 is
    // listed and falls in 18, while 7 is not and falls in 19.
    return q == 1 || q == 2 || q == 4 || q == 6 || q == 8 || q == 10 || q == 12 || q == 14 || q == 16;
}

void enter_attack_stance(Task* t, Task* c)
{
    t->life = c->ints[INT_LATER_LIFE];
    t->floats[GUARDIAN8_LAST_FLOAT_VX] = t->floats[GUARDIAN8_LAST_FLOAT_VY] = 0.0f;
    t->work[GUARDIAN8_LAST_WORK_LIVES] = 1;
    t->anim_seq = 0;
    t->post_update_fn = nullptr;
    // The form stays the same task and trades its functions, so state, step and anim_seq are reset
    // for the new stance to read in its own way.
    t->update_fn = guardian8_last_form_attack_update;
    t->draw_fn = guardian8_last_form_attack_draw;
    t->work[GUARDIAN8_LAST_WORK_FRAMES] = t->work[GUARDIAN8_LAST_WORK_STEP] = 0;
    t->state = 0;
    t->work[GUARDIAN8_LAST_WORK_GROUP0] = 1;
    // The loop relies on these slots being numbered in a row, 5 to 8. It also clears the unsettled
    // mark that spend_life has just set, because this life is counted directly as 1 with no orb to
    // wait for.
    for (int slot = GUARDIAN8_LAST_WORK_GROUP1; slot <= GUARDIAN8_LAST_WORK_HOVER; slot++)
        t->work[slot] = 0;
    t->work[GUARDIAN8_LAST_WORK_IDLE] = 10;
    AnimInstance* b = body(t);
    anim_recompute_step(b);
    anim_recompute_step(tail(t));
    if (b)
        anim_tween_to_key(b, listed_pose(b->sequence) ? 2 : 3, 0, 20);
    if (tail(t))
        anim_tween_to_key(tail(t), 0, 0, 20);
    for (AnimInstance* m : {b, tail(t)})
        if (m)
            anim_scale_rotate(m, HALF, 0.0f);
}

void begin_defeat(Task* t)
{
    t->work[GUARDIAN8_LAST_WORK_LIVES] = LIVES;
    t->work[GUARDIAN8_LAST_WORK_UNSETTLED] = 0;
    t->work[GUARDIAN8_LAST_WORK_STEP] = 0;
    // The attack stance had its own functions, so this stance's are put back to run the fall. With
    // no post-update the form stops registering boxes, so it neither hurts by contact nor offers a
    // body to hit.
    t->post_update_fn = nullptr;
    t->update_fn = guardian8_last_form_update;
    t->draw_fn = guardian8_last_form_draw;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const float x = t->x - sx;
    Task* p = proxy(t);
    // A nonzero hit side sends the form left and anything else, a lost proxy included, sends it
    // right. The target is held within the screen: from 150 going left, -10 becomes 40; from 500
    // going right, 660 becomes 600.
    if (p && obj_hit_side(p, 0.0f) != 0)
        t->floats[GUARDIAN8_LAST_FLOAT_TX] = sx + (x - GLIDE_AWAY < GLIDE_LEFT ? GLIDE_LEFT : x - GLIDE_AWAY);
    else
        t->floats[GUARDIAN8_LAST_FLOAT_TX] = sx + (x + GLIDE_AWAY > GLIDE_RIGHT ? GLIDE_RIGHT : x + GLIDE_AWAY);
    t->floats[GUARDIAN8_LAST_FLOAT_TY] = sy + GLIDE_Y;
    guardian_defeat_blow();
    guardian_defeat_music();
    guardian_defeat_lock();
    const bool first = listed_pose(sequence_of(body(t)));
    if (body(t))
        anim_tween_to_key(body(t), first ? 18 : 19, 0, 20);
    if (tail(t))
        anim_tween_to_key(tail(t), first ? 13 : 14, 0, 20);
    t->anim_seq = first ? 0 : 1;
    t->state = FALL;
}

void spend_life(Task* t, Task* c)
{
    int32_t& spent = t->work[GUARDIAN8_LAST_WORK_LIVES];
    if (spent < 9)
        se_play(SE_WOUNDED, SE_PRIORITY);
    t->work[GUARDIAN8_LAST_WORK_UNSETTLED] = 1;
    // The count chooses what the lost life brings: 0 changes stance, 1 to 7 call an orb and from 3
    // on also reset an attack group, 8 brings the offspring, and 9 or more is the defeat.
    switch (spent) {
    case 0:
        enter_attack_stance(t, c);
        return;
    case 1:
    case 2:
        call_life_orb(t, spent);
        break;
    case 3:
    case 6:
        call_life_orb(t, spent);
        t->work[GUARDIAN8_LAST_WORK_GROUP0] = 0;
        break;
    case 4:
        call_life_orb(t, spent);
        t->work[GUARDIAN8_LAST_WORK_GROUP1] = 0;
        break;
    case 5:
    case 7:
        call_life_orb(t, spent);
        t->work[GUARDIAN8_LAST_WORK_GROUP2] = 0;
        t->work[GUARDIAN8_LAST_WORK_IDLE] = spent == 5 ? 30 : 15;
        break;
    case 8:
        t->life = c->ints[INT_LATER_LIFE];
        t->work[GUARDIAN8_LAST_WORK_UNSETTLED] = 0;
        // No orb flies for this life, so it is counted and settled at once. The next life lost
        // then reaches the defeat.
        spent = 9;
        world_spawn_at(0.0f, 0.0f);
        task_push_ptr(c);
        t->ptrs[GUARDIAN8_LAST_PTR_OFFSPRING] = slot_spawn(int16_t(t->list + 1), guardian8_baby_create);
        return;
    default:
        begin_defeat(t);
        return;
    }
    // The stance counts the life once its orb has arrived.
}

}  // namespace

void guardian8_last_form_create(Task* t)
{
    guardian8_form_models_create(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = int16_t(object_depth_base + 4);
    t->layer = 0;
    // Clearing must come before guardian8_keep_owner and the proxy's serial, which are stored in
    // these same slots.
    for (int32_t& w : t->work)
        w = 0;
    for (float& f : t->floats)
        f = 0.0f;
    guardian8_keep_owner(t);
    t->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW] = HOVER_LOW;
    // Zero is a valid attack group, so -1 stands for none chosen yet.
    t->work[GUARDIAN8_LAST_WORK_LAST_GROUP] = -1;
    t->ptrs[GUARDIAN8_LAST_PTR_OFFSPRING] = nullptr;
    Task* p = obj_attach_follower(t);
    t->ptrs[GUARDIAN8_LAST_PTR_PROXY] = p;
    t->work[GUARDIAN8_LAST_WORK_PROXY_SERIAL] = p ? int32_t(p->serial) : 0;
    const Task* c = guardian8_owner(t);
    // The halving is whole-number division, so 401 gives 200. Without a controller the life is 1,
    // and the first update ends the form.
    t->life = c ? c->ints[INT_FIRST_LIVES] / 2 : 1;
    t->state = FADE_IN;
    t->orient = 0;
    t->anim_seq = 0;
    t->pause_mask = 2;
    t->update_fn = guardian8_last_form_update;
    t->after_hit_fn = guardian8_last_form_hit;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_last_form_draw;
    t->destroy_fn = obj_destroy_free_anims_p1_p2;
    // Alpha starts at 0 so the form begins unseen, and FADE_IN takes that zero as the mark of its
    // first frame.
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    world_spawn_at(0.0f, 0.0f);
    task_push_ptr(t);
    slot_spawn(int16_t(t->list - 1), guardian8_last_form_trail_create);
}

void guardian8_last_form_hover(Task* t)
{
    float& vy = t->floats[GUARDIAN8_LAST_FLOAT_VY];
    float& ay = t->floats[GUARDIAN8_LAST_FLOAT_AY];
    vy += ay;
    t->y += vy;
    float sx, sy;
    room_screen_of(t, &sx, &sy);
    // Speed is held to 1 either way, and the turn comes after the edge is passed. Leaving the top
    // at -1, the form rises about 6 px more over 13 frames and starts down on the 14th.
    if (ay < 0.0f) {
        if (vy < -1.0f)
            vy = -1.0f;
        if (sy < t->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW])
            ay = -ay;
        return;
    }
    if (vy > 1.0f)
        vy = 1.0f;
    if (sy > t->floats[GUARDIAN8_LAST_FLOAT_HOVER_LOW] + HOVER_BAND)
        ay = -ay;
    // These tests are reached only while the acceleration points down. The first sees the form
    // still rising and the second sees it start to sink, so a lunge always begins from the top of
    // a hover.
    if (t->anim_seq == LUNGE_WAIT && vy < 0.0f) {
        t->anim_seq = LUNGE_WAIT_RISING;
    } else if (t->anim_seq == LUNGE_WAIT_RISING && vy > 0.0f) {
        t->anim_seq = 0;
        if (AnimInstance* m = tail(t))
            anim_tween_to_key(m, uint16_t(t->work[GUARDIAN8_LAST_WORK_STEP]), 1, 40);
    }
}

void guardian8_last_form_end_frame(Task* t)
{
    for (AnimInstance* m : {body(t), tail(t)})
        if (m)
            anim_scale_rotate(m, HALF, 0.0f);
    // This comes after the tail has been steered, so until then the two slots still hold the
    // previous frame's position.
    t->floats[GUARDIAN8_LAST_FLOAT_X] = t->x;
    t->floats[GUARDIAN8_LAST_FLOAT_Y] = t->y;
}

bool guardian8_last_form_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    anim_recompute_step(body(t));
    anim_recompute_step(tail(t));
    obj_refresh_scroll(t);
    // The hover runs before the state's own code, so a lunge released by it begins in the same
    // frame. The fall, dash and stop of a lunge (0 to 2) handle y themselves and are left out.
    if ((t->state >= PICK && t->state <= STRIKE) || (t->state == LUNGE && t->anim_seq > 2))
        guardian8_last_form_hover(t);
    AnimInstance* b = body(t);
    switch (t->state) {
    case FADE_IN:
        if (t->sprite.corner_colours[0][3] == 0)
            c->anim_seq = CONTROLLER_WAITS;
        // Alpha climbs by 2 from 0 to 252 in 126 frames, and the next frame sets it to 255.
        if (t->sprite.corner_colours[0][3] + 2 > 252) {
            set_corners(t, 3, 255);
            t->work[GUARDIAN8_LAST_WORK_FRAMES] = 0;
            t->state = SETTLE;
        } else {
            add_to_corners(t, 3, 2);
        }
        if (key_of(b) < 3)
            rise_to_hover(t);
        break;
    case SETTLE:
        // The opening keys may have ended during the fade, in which case key 3 is already there.
        // Hit boxes start from this point, so the form can't be struck through them while it
        // appears.
        if (key_of(b) == 3 || rise_to_hover(t)) {
            t->work[GUARDIAN8_LAST_WORK_LIVES] = 0;
            t->state = PICK;
            t->post_update_fn = guardian8_last_form_post_update;
        }
        break;
    case PICK:
        pick_way(t);
        break;
    case WANDER:
        wander(t);
        break;
    case STRIKE:
        strike(t, c);
        break;
    case LUNGE:
        lunge(t);
        break;
    case FALL:
        fall(t);
        break;
    case WRITHE:
        writhe(t, c);
        break;
    case WHITEN:
        if (!whiten(t, c))
            return false;
        break;
    default:
        break;
    }
    if (steers_tail(t))
        guardian8_steer_tail(t);
    guardian8_last_form_end_frame(t);
    return true;
}

bool guardian8_last_form_hit(Task* t)
{
    // A flash of 255 fades by 15 a call and is gone after 17.
    if (t->sprite.corner_colours[0][0] != 0)
        add_to_corners(t, 0, -FLASH_STEP);
    Task* p = proxy(t);
    const int32_t d = p ? p->damage : 0;
    if (d <= 0)
        return true;
    Task* c = guardian8_owner(t);
    if (!c)
        return true;
    set_corners(t, 0, 255);
    const GuardianPartPose part = guardian_part_pose(body(t), 0);
    fx_spawn_hit_spark(p, t->x + DRAW_SHIFT + part.x - BOX_X, t->y + DRAW_SHIFT + part.y - BOX_Y, BOX_W, BOX_H, 1);
    // While an orb is on its way the blow still flashes and sparks but takes no life.
    if (t->work[GUARDIAN8_LAST_WORK_PENDING] > 0) {
        guardian8_form_sound(SE_SHIELDED, 100.0f / 127.0f, 0.0f);
    } else {
        t->life -= d;
    }
    if (t->life > 0) {
        guardian8_form_sound(SE_WOUNDED, 100.0f / 127.0f, 0.0f);
        return true;
    }
    // Damage beyond the remaining life is lost: with 3 left, a blow of 10 gives -7, and the next
    // life starts from its full value.
    spend_life(t, c);
    return true;
}

void guardian8_last_form_post_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return;
    float sx, sy;
    room_screen_of(t, &sx, &sy);
    const GuardianPartPose part = guardian_part_pose(body(t), 0);
    const float x = sx + DRAW_SHIFT + part.x - BOX_X;
    const float y = sy + DRAW_SHIFT + part.y - BOX_Y;
    // One rectangle serves twice. The proxy owns the body box, so blows land in the proxy's
    // damage, which guardian8_last_form_hit reads; the form owns the attack box. These are screen
    // coordinates, unlike the room coordinates of the hit spark.
    if (Task* p = proxy(t))
        hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, BOX_W, BOX_H, p, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_ATTACK, c->ints[INT_CONTACT], x, y, BOX_W, BOX_H, t, 0, 0, 0);
}

void guardian8_last_form_draw_tail_then_body(Task* t)
{
    AnimInstance* b = body(t);
    AnimInstance* m = tail(t);
    const int32_t n = anim_current_part_count(m);
    // The tail goes first so that the body covers its root.
    anim_draw_part_range_scaled(t, m, DRAW_SHIFT, DRAW_SHIFT, 0.0f, 0.0f, 0, n < TAIL_DRAWN ? n : TAIL_DRAWN, 0);
    anim_draw_part_range_scaled(t, b, DRAW_SHIFT, DRAW_SHIFT, 0.0f, 0.0f, 0, anim_current_part_count(b), 0);
}

void guardian8_last_form_draw(Task* t)
{
    AnimInstance* b = body(t);
    if (!b || !tail(t))
        return;
    gx_set_blend_preset(BLEND_ADD);
    // The tail stays hidden until the form has settled.
    if (t->state <= SETTLE) {
        anim_draw_part_range_scaled(t, b, DRAW_SHIFT, DRAW_SHIFT, 0.0f, 0.0f, 0, anim_current_part_count(b), 0);
    } else if (t->state == WRITHE) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        const int32_t n = anim_current_part_count(tail(t));
        anim_draw_part_range_scaled(t, tail(t), DRAW_SHIFT, DRAW_SHIFT, 0.0f, 0.0f, 0, n < TAIL_DRAWN ? n : TAIL_DRAWN,
                                    0);
        anim_draw_scaled(t, b, DRAW_SHIFT, DRAW_SHIFT, 0.0f, 0.0f);
        // The texture stage is set back so the subtracting look ends with this form.
        gx_set_texture_stage_preset(STAGE_TEXTURE);
    } else {
        guardian8_last_form_draw_tail_then_body(t);
    }
}

void guardian8_last_form_attack_draw(Task* t)
{
    if (!body(t) || !tail(t))
        return;
    gx_set_blend_preset(BLEND_ADD);
    guardian8_last_form_draw_tail_then_body(t);
}
