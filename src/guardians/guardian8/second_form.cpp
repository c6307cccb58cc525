// The final guardian's second form: the body and jointed tail of the last form
// at full size. It flickers in, glides between two screen columns while it
// bobs, and by a draw of ten glides on, sends a strip wave along the floor or
// drops and dashes through the middle; beaten, it releases five spark orbs and
// brightens away, signalling the controller.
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
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Ranges of these values are tested, so their order matters: up to SHOWN the glow is drawn, CHOOSE
// to CHARGE may bob, and charge steps up to BRAKE set the height themselves. WAIT and WAIT_RISING
// lie above those so that the bob goes on.
enum : int32_t {
    PTR_PROXY = 3,
    WORK_FLICKER = 0,
    WORK_GLOW = 2,
    WORK_WAY = 3,
    WORK_STRUCK = 4,
    WORK_PROXY_SERIAL = 5,
    FLOAT_X = 0,
    FLOAT_Y = 1,
    FLOAT_VX = 2,
    FLOAT_VY = 3,
    FLOAT_AX = 4,
    FLOAT_AY = 5,
    FLOAT_GLOW_SCALE = 6,
    // States.
    APPEARING = 0,
    SHOWN = 1,
    CHOOSE = 2,
    GLIDE = 3,
    GROUND_ATTACK = 4,
    CHARGE = 5,
    DEFEAT = 6,
    FADE = 7,
    // Ways (work 3).
    IDLE = 0,
    RIGHT = 1,
    LEFT = 2,
    TURNING = 3,
    // Charge steps (frame word).
    DESCENT = 0,
    DASH = 1,
    BRAKE = 2,
    RECOVER = 3,
    WAIT = 100,
    WAIT_RISING = 101,
    INT_CONTACT = 3,
    INT_LIFE = 4,
    INT_WAVE = 5,
    INT_DASH_CONTACT = 6,
    SE_APPEAR = 114,
    SE_GLOW = 156,
    SE_MOVE = 157,
    SE_WOUNDED = 19,
    SE_BEATEN = 137,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    BODY_CELL = 13,
    FADE_STEP = 15,
    GLOW_STEP = 5,
    WHITEN_STEP = 5,
};

constexpr float GLOW_START = 0.7f, GLOW_GROWTH = 0.0125f;
constexpr float BOB_LOW = 190.0f, BOB_HIGH = 220.0f, BOB_SPEED = 2.0f, BOB_ACCEL = 0.075f;
constexpr float GLIDE_ACCEL = 0.125f, GLIDE_SPEED = 4.0f, TURN_RIGHT = 390.0f, TURN_LEFT = 250.0f;
constexpr float IDLE_BRAKE = 0.45f, ATTACK_BRAKE = 0.25f, DASH_FACTOR = 1.5f, DASH_SPEED = 8.0f;
constexpr float CHARGE_FLOOR = 280.0f, MIDDLE = 320.0f, EDGE_LEFT = 30.0f, EDGE_RIGHT = 610.0f;
constexpr float WAVE_REACH = 80.0f, WAVE_Y = 440.0f, SHIFT = -160.0f;

AnimInstance* body(const Task* t)
{
    return guardian8_form_body(t);
}

AnimInstance* tail(const Task* t)
{
    return guardian8_form_tail(t);
}

uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

uint16_t sequence_of(const AnimInstance* m)
{
    return m ? m->sequence : 0;
}

void move_sound(float pitch)
{
    guardian8_form_sound(SE_MOVE, 1.0f, pitch);
}

Task* proxy(const Task* t)
{
    return TaskRef(t->ptrs[PTR_PROXY], t->work[WORK_PROXY_SERIAL]).get();
}

// The speed toward 0 by `step`, stopping there.
void ease_to_rest(float& speed, float step)
{
    // Callers pass a signed acceleration, so its size is taken. From a glide speed of 4 at 0.125 *
    // 0.45 = 0.05625 a frame, rest is reached in about 72 frames.
    step = std::fabs(step);
    if (speed > step)
        speed -= step;
    else if (speed < -step)
        speed += step;
    else
        speed = 0.0f;
}

// Swings by flipping the acceleration, not the speed, when a limit is passed. Going down at 2 past
// 220, the form needs about 27 frames to stop and drops some 26 pixels more, so the real swing is
// wider than 190 to 220. The branch on ay keeps it from flipping again while it is still beyond
// the limit.
void bob(Task* t, float sy)
{
    float& vy = t->floats[FLOAT_VY];
    float& ay = t->floats[FLOAT_AY];
    vy += ay;
    t->y += vy;
    if (ay >= 0.0f) {
        if (vy > BOB_SPEED)
            vy = BOB_SPEED;
        if (t->y - sy > BOB_HIGH)
            ay = -ay;
    } else {
        if (vy < -BOB_SPEED)
            vy = -BOB_SPEED;
        if (t->y - sy < BOB_LOW)
            ay = -ay;
    }
    // A chosen charge waits here for the bob: first for it to rise, then for it to turn down
    // again. The descent thus begins at the top of the swing, with speed and acceleration both
    // downward.
    if (t->anim_seq == WAIT && vy < 0.0f) {
        t->anim_seq = WAIT_RISING;
    } else if (t->anim_seq == WAIT_RISING && vy > 0.0f) {
        t->anim_seq = 0;
        if (AnimInstance* b = body(t))
            anim_tween_to_key(b, uint16_t(t->work[WORK_WAY]), 1, 40);
    }
}

void flicker(Task* t)
{
    if ((++t->work[WORK_FLICKER] & 1) == 0)
        t->orient ^= SPRITE_MIRROR;
}

// The opening keys; true once key 3 is reached (then the move into the idle
// loop and the bobbing begin).
bool open_keys(Task* t)
{
    AnimInstance* b = body(t);
    if (key_of(b) >= 3)
        return true;
    if (!anim_tween_step(b))
        return false;
    anim_set_key(uint16_t(key_of(b) + 1), b);
    if (key_of(b) != 3) {
        anim_tween_next_key(b, 1.0f);
        return false;
    }
    anim_tween_to_key(b, 1, 0, 60);
    t->floats[FLOAT_AY] = -BOB_ACCEL;
    return true;
}

void appearing(Task* t, Task* c)
{
    t->floats[FLOAT_GLOW_SCALE] += GLOW_GROWTH;
    if (t->work[WORK_GLOW] < 255) {
        t->work[WORK_GLOW] += GLOW_STEP;
        if (t->work[WORK_GLOW] >= 255) {
            t->work[WORK_GLOW] = 255;
            guardian8_form_sound(SE_GLOW, 1.0f, -150.0f);
        }
    }
    // The create leaves the alpha at 0, so the test below is true in the first update alone and
    // the controller is told once.
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    if (alpha == 0)
        c->anim_seq = GUARDIAN8_SUB_SECOND_FORM;
    open_keys(t);
    flicker(t);
    // Tested before the step is added, so at 240 the corners are set to 255 instead of being
    // counted past it. The fade-in takes 17 updates.
    if (alpha + FADE_STEP >= 255) {
        guardian8_form_set_corners(t, 3, 255);
        t->work[WORK_FLICKER] = 0;
        t->state = SHOWN;
    } else {
        guardian8_form_add_to_corners(t, 3, FADE_STEP);
    }
}

void shown(Task* t)
{
    // The glow enters at 85, after 17 updates of 5, and needs 17 more to go. Its scale meanwhile
    // grows from 0.9125 to 1.125, unless the opening keys end first.
    if (t->work[WORK_GLOW] > 0) {
        t->work[WORK_GLOW] -= GLOW_STEP;
        t->floats[FLOAT_GLOW_SCALE] += GLOW_GROWTH;
    }
    flicker(t);
    if (open_keys(t)) {
        t->work[WORK_GLOW] = 0;
        t->state = CHOOSE;
        // Hitboxes are registered from here on; until then the form can neither touch nor be
        // struck.
        t->post_update_fn = guardian8_second_form_post_update;
    }
}

void choose_way(Task* t)
{
    if (!anim_tween_step(body(t)))
        return;
    const int r = rng_below(10);
    const bool right = r == 0 || r == 2 || r == 3 || r == 5 || r == 7;
    t->work[WORK_WAY] = right ? RIGHT : LEFT;
    t->floats[FLOAT_AX] = right ? GLIDE_ACCEL : -GLIDE_ACCEL;
    guardian8_form_start(body(t), right ? 3 : 2);
    move_sound(-325.0f);
    t->state = GLIDE;
}

void choose_move(Task* t)
{
    const int r = rng_below(10);
    // ax was turned round when the glide passed its column, so it already points back across the
    // screen and picks the way.
    const bool right = t->floats[FLOAT_AX] >= 0.0f;
    // Four values in ten. WORK_STRUCK bars a second ground attack until a charge clears it;
    // meanwhile these values fall through to the charge, raising its share from four in ten to
    // eight. Gliding on does not clear the mark.
    if ((r == 1 || r == 2 || r == 5 || r == 8) && t->work[WORK_STRUCK] != 1) {
        t->work[WORK_WAY] = right ? RIGHT : LEFT;
        guardian8_form_start(body(t), right ? 4 : 5);
        t->work[WORK_STRUCK] = 1;
        t->state = GROUND_ATTACK;
    } else if (r == 4 || r == 7) {
        t->work[WORK_WAY] = right ? RIGHT : LEFT;
        guardian8_form_start(body(t), right ? 3 : 2);
        move_sound(-325.0f);
    } else {
        const bool charge_right = t->floats[FLOAT_AX] > 0.0f;
        t->work[WORK_WAY] = charge_right ? RIGHT : LEFT;
        guardian8_form_start(body(t), charge_right ? 6 : 7);
        t->work[WORK_STRUCK] = 0;
        t->anim_seq = WAIT;
        t->state = CHARGE;
    }
}

void glide(Task* t, float sx)
{
    int32_t& way = t->work[WORK_WAY];
    float& vx = t->floats[FLOAT_VX];
    float& ax = t->floats[FLOAT_AX];
    if (way == IDLE)
        ease_to_rest(vx, ax * IDLE_BRAKE);
    AnimInstance* b = body(t);
    if (anim_tween_step(b)) {
        if (sequence_of(b) == 1 && way == IDLE)
            choose_move(t);
        else
            guardian8_form_next_key(b);
    }
    if (t->state != GLIDE)
        return;
    if (way == RIGHT || way == LEFT) {
        vx += ax;
        if (vx > GLIDE_SPEED)
            vx = GLIDE_SPEED;
        else if (vx < -GLIDE_SPEED)
            vx = -GLIDE_SPEED;
        t->x += vx;
        const float x = t->x - sx;
        if ((way == RIGHT && x > TURN_RIGHT) || (way == LEFT && x < TURN_LEFT)) {
            // Past the column the acceleration is reversed, so from here on it opposes the speed,
            // which the brake in ground_attack relies on. TURNING lasts one update and gives way
            // to IDLE, whose sequence ends in choose_move.
            way = TURNING;
            ax = -ax;
        }
    } else if (way == TURNING) {
        way = IDLE;
        guardian8_form_start(b, 1);
    }
}

void ground_attack(Task* t, Task* c, float sy)
{
    float& vx = t->floats[FLOAT_VX];
    if (vx != 0.0f) {
        // ax opposes the speed on entry, so the sum nears 0 and then crosses it. The change of
        // sign is taken as the stop, or the form would speed up the other way.
        const float was = vx;
        vx += t->floats[FLOAT_AX] * ATTACK_BRAKE;
        if ((was > 0.0f) != (vx > 0.0f))
            vx = 0.0f;
    }
    t->x += vx;
    AnimInstance* b = body(t);
    if (!anim_tween_step(b))
        return;
    const bool right = t->work[WORK_WAY] == RIGHT;
    switch (key_of(b)) {
    case 1:
        guardian8_form_next_key(b);
        // The wave starts 80 pixels ahead of the form on the side of its way, at screen height 440
        // whatever the bob is doing. Position and pushes belong to the slot_spawn that follows, so
        // no other spawn may come between.
        world_spawn_at(t->x + (right ? WAVE_REACH : -WAVE_REACH), sy + WAVE_Y);
        task_push_int(right ? 1 : 0);
        task_push_int(0);
        task_push_int(c->ints[INT_WAVE]);
        task_push_ptr(c);
        slot_spawn(int16_t(t->list + 1), guardian8_strip_wave_create);
        break;
    case 3:
        guardian8_form_start(b, right ? 3 : 2);
        move_sound(-325.0f);
        t->state = GLIDE;
        break;
    default:
        guardian8_form_next_key(b);
        break;
    }
}

// Both models on once the body's move ends.
void step_both(Task* t)
{
    anim_tween_step(tail(t));
    if (anim_tween_step(body(t)))
        guardian8_form_both_to_key(t, uint16_t(key_of(body(t)) + 1));
}

void charge(Task* t, float sx, float sy)
{
    float& vx = t->floats[FLOAT_VX];
    float& vy = t->floats[FLOAT_VY];
    float& ax = t->floats[FLOAT_AX];
    float& ay = t->floats[FLOAT_AY];
    AnimInstance* b = body(t);
    switch (t->anim_seq) {
    case WAIT:
    case WAIT_RISING:
        // Here the speed is merely spent; bob ends the wait by setting the frame word to 0, which
        // is DESCENT.
        ease_to_rest(vx, ax);
        return;
    case DESCENT:
        // bob does not run from here to BRAKE, so this step moves y. The downward speed is not
        // capped; the form is snapped to 280, which is what the equality test below looks for.
        vy += ay;
        t->y += vy;
        if (vy > 0.0f && t->y - sy >= CHARGE_FLOOR) {
            t->y = sy + CHARGE_FLOOR;
            vy = 0.0f;
        } else if (vy < 0.0f) {
            if (vy < -BOB_SPEED)
                vy = -BOB_SPEED;
            if (t->y - sy < BOB_LOW)
                ay = -ay;
        }
        if (key_of(b) == 0 && anim_tween_step(b)) {
            guardian8_form_sequence(tail(t), 1, key_of(tail(t)));
            guardian8_form_both_to_key(t, 1);
        }
        if (t->y - sy == CHARGE_FLOOR) {
            vx = 0.0f;
            t->anim_seq = DASH;
            move_sound(-150.0f);
        }
        return;
    case DASH: {
        vx += ax * DASH_FACTOR;
        if (vx > DASH_SPEED)
            vx = DASH_SPEED;
        else if (vx < -DASH_SPEED)
            vx = -DASH_SPEED;
        t->x += vx;
        const float x = t->x - sx;
        // Speeds up as far as the middle, then brakes. A dash to the right from 248 gains 0.1875 a
        // frame and passes 320 on frame 28 at speed 5.25; braking by 0.125 takes 42 frames to land
        // on 0, some 108 pixels further on, near 432.
        if (t->work[WORK_WAY] == RIGHT ? x >= MIDDLE : x <= MIDDLE) {
            t->anim_seq = BRAKE;
            ax = -ax;
        }
        return;
    }
    case BRAKE: {
        vx += ax;
        t->x += vx;
        // Stopped once the speed no longer points the way of the dash. A speed
        // that lands on exactly 0 has stopped too: the brake's steps divide
        // many dash speeds, and a form left braking there would speed off to
        // the far edge and never recover.
        if (t->work[WORK_WAY] == RIGHT ? vx <= 0.0f : vx >= 0.0f) {
            vx = 0.0f;
            t->anim_seq = RECOVER;
        }
        if (key_of(b) < 4)
            step_both(t);
        return;
    }
    default:
        ease_to_rest(vx, ax);
        // Recovery waits for two things: the charge poses running out, marked by the tail's return
        // to sequence 0, and the climb back from 280.
        if (sequence_of(tail(t)) != 0) {
            anim_tween_step(tail(t));
            if (!anim_tween_step(b))
                return;
            if (key_of(b) < 4) {
                guardian8_form_both_to_key(t, uint16_t(key_of(b) + 1));
                return;
            }
            guardian8_form_start(tail(t), 0);
            t->work[WORK_WAY] = IDLE;
            guardian8_form_start(b, 1);
        }
        // bob runs earlier in the update and turns ay upward on the first recovery frame, as 280
        // is past its lower limit. ay is therefore positive again only after the form has risen
        // above 190.
        if (ay > 0.0f) {
            vx = 0.0f;
            t->anim_seq = 0;
            move_sound(-325.0f);
            t->state = GLIDE;
        }
        return;
    }
}

// Five spark orbs from the parts of the beaten form, homing on the screen's
// upper middle.
void release_orbs(Task* t, Task* c)
{
    struct Orb {
        bool on_tail;
        int part;
        float angle;
    };
    static constexpr Orb orbs[5] = {
        {false, 0, 327.0f}, {false, 1, 216.0f}, {false, 3, 38.0f}, {true, 2, 195.0f}, {true, 4, 108.0f}};
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    for (const Orb& o : orbs) {
        const GuardianPartPose p = guardian_part_pose(o.on_tail ? tail(t) : body(t), o.part);
        // SHIFT is the offset draw_figure uses, so the orbs start on the parts as they are drawn.
        world_spawn_at(t->x + SHIFT + p.x, t->y + SHIFT + p.y);
        task_push_int(0);
        task_push_int(0);
        task_push_int(60);
        task_push_ptr(c);
        task_push_float(o.angle);
        task_push_float(sx + MIDDLE);
        task_push_float(sy + 160.0f);
        slot_spawn(t->list, guardian8_spark_orb_create);
    }
}

void defeat(Task* t, Task* c)
{
    if (!anim_tween_step(body(t)))
        return;
    // anim_seq was set by the last hit from the sequence playing then, so both models go on in the
    // sequences that hit began to tween to.
    const bool first = t->anim_seq == 0;
    guardian8_form_start(body(t), first ? 18 : 19);
    guardian8_form_start(tail(t), first ? 13 : 14);
    t->after_hit_fn = nullptr;
    // Takes out the red of the last hit. fade watches channel 0 for its end, and a leftover there
    // would finish it before the other two channels are full.
    guardian8_form_set_corners(t, 0, 0);
    release_orbs(t, c);
    t->state = FADE;
}

// False once the form has turned white and signalled.
bool fade(Task* t, Task* c)
{
    AnimInstance* b = body(t);
    if (key_of(b) == 0) {
        anim_tween_step(tail(t));
        if (anim_tween_step(b))
            guardian8_form_both_to_key(t, 1);
    }
    // Starts from 0 and gains 5 a frame, so the signal comes on frame 51.
    for (int ch = 0; ch < 3; ch++)
        guardian8_form_add_to_corners(t, ch, WHITEN_STEP);
    if (t->sprite.corner_colours[0][0] < 255)
        return true;
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
    return false;
}

void draw_figure(Task* t)
{
    // The tail goes first, so that the body is drawn over it.
    AnimInstance* m = tail(t);
    anim_draw_part_range_scaled(t, m, SHIFT, SHIFT, 0.0f, 0.0f, 0, anim_current_part_count(m), 0);
    AnimInstance* b = body(t);
    anim_draw_part_range_scaled(t, b, SHIFT, SHIFT, 0.0f, 0.0f, 0, anim_current_part_count(b), 0);
}

}  // namespace

void guardian8_second_form_create(Task* t)
{
    guardian8_form_models_create(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = int16_t(object_depth_base + 4);
    t->layer = 0;
    t->z = float(t->depth);
    // Must come before the glow scale and the proxy's serial are stored, or it would wipe them.
    for (int32_t& w : t->work)
        w = 0;
    for (float& f : t->floats)
        f = 0.0f;
    t->floats[FLOAT_GLOW_SCALE] = GLOW_START;
    guardian8_keep_owner(t);
    Task* p = obj_attach_follower(t);
    t->ptrs[PTR_PROXY] = p;
    t->work[WORK_PROXY_SERIAL] = p ? int32_t(p->serial) : 0;
    const Task* c = guardian8_owner(t);
    if (c)
        for (int i = 0; i < 32; i++)
            t->ints[i] = c->ints[i];
    t->life = t->ints[INT_LIFE];
    t->state = APPEARING;
    t->pause_mask = 2;
    t->anim_seq = 0;
    t->orient = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->update_fn = guardian8_second_form_update;
    t->after_hit_fn = guardian8_second_form_hit;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_second_form_draw;
    t->destroy_fn = obj_destroy_free_anims_p1_p2;
    guardian8_form_sound(SE_APPEAR, 1.0f, -500.0f);
}

bool guardian8_second_form_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    obj_refresh_scroll(t);
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    // bob goes first, since it moves a waiting charge on to its descent and turns ay for the
    // recovery. It is left out for DESCENT, DASH and BRAKE, where charge rules the height.
    if (t->state >= CHOOSE && t->state <= CHARGE && !(t->state == CHARGE && t->anim_seq <= BRAKE))
        bob(t, sy);
    switch (t->state) {
    case APPEARING:
        appearing(t, c);
        break;
    case SHOWN:
        shown(t);
        break;
    case CHOOSE:
        choose_way(t);
        guardian8_steer_tail(t);
        break;
    case GLIDE:
        glide(t, sx);
        break;
    case GROUND_ATTACK:
        ground_attack(t, c, sy);
        break;
    case CHARGE:
        charge(t, sx, sy);
        break;
    case DEFEAT:
        defeat(t, c);
        break;
    case FADE:
        if (!fade(t, c))
            return false;
        break;
    default:
        break;
    }
    // The clamp comes before the tail is steered, so the tail follows the final place. CHOOSE
    // steers for itself above, as it does not move sideways and needs no clamp.
    if (t->state >= GLIDE && t->state <= CHARGE) {
        if (t->x < sx + EDGE_LEFT)
            t->x = sx + EDGE_LEFT;
        else if (t->x > sx + EDGE_RIGHT)
            t->x = sx + EDGE_RIGHT;
        guardian8_steer_tail(t);
    }
    t->floats[FLOAT_X] = t->x;
    t->floats[FLOAT_Y] = t->y;
    return true;
}

void guardian8_second_form_post_update(Task* t)
{
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const float bx = t->x - sx + SHIFT, by = t->y - sy + SHIFT;
    const GuardianPartPose head = guardian_part_pose(body(t), 1);
    // The box that can be struck belongs to the proxy, whose damage the hit handler reads. It
    // reaches 5 pixels further to each side than the attack box below.
    if (Task* p = proxy(t))
        hitbox_register(HITBOX_CREATURE_BODY, 0, bx + head.x - 20.0f, by + head.y - 20.0f, 39.0f, 90.0f, p, 0, 0, 0);
    // The dash value applies to the head and the first tail segment; the segments behind keep the
    // ordinary one.
    const int32_t touch = t->state == CHARGE && t->anim_seq == DASH ? t->ints[INT_DASH_CONTACT] : t->ints[INT_CONTACT];
    hitbox_register(HITBOX_CREATURE_ATTACK, touch, bx + head.x - 15.0f, by + head.y - 20.0f, 29.0f, 90.0f, t, 0, 0, 0);
    struct Box {
        int part;
        float dx, dy, w, h;
    };
    static constexpr Box segments[5] = {{1, 15.0f, 20.0f, 29.0f, 39.0f},
                                        {2, 15.0f, 20.0f, 29.0f, 39.0f},
                                        {3, 10.0f, 15.0f, 19.0f, 29.0f},
                                        {4, 8.0f, 13.0f, 15.0f, 25.0f},
                                        {5, 7.0f, 12.0f, 13.0f, 23.0f}};
    for (const Box& s : segments) {
        const GuardianPartPose p = guardian_part_pose(tail(t), s.part);
        hitbox_register(HITBOX_CREATURE_ATTACK, s.part == 1 ? touch : t->ints[INT_CONTACT], bx + p.x - s.dx,
                        by + p.y - s.dy, s.w, s.h, t, 0, 0, 0);
    }
}

bool guardian8_second_form_hit(Task* t)
{
    // Runs down the red of an earlier hit by 15 a call, so a flash of 255 is gone after 17 calls.
    if (t->sprite.corner_colours[0][0] != 0)
        guardian8_form_add_to_corners(t, 0, -FADE_STEP);
    Task* p = proxy(t);
    const int32_t d = p ? p->damage : 0;
    if (d <= 0)
        return true;
    guardian8_form_set_corners(t, 0, 255);
    const GuardianPartPose head = guardian_part_pose(body(t), 1);
    fx_spawn_hit_spark(p, t->x + SHIFT + head.x - 20.0f, t->y + SHIFT + head.y - 20.0f, 39.0f, 90.0f, 1);
    guardian8_form_sound(SE_WOUNDED, 100.0f / 127.0f, 0.0f);
    t->life -= d;
    if (t->life >= 1)
        return true;
    // No more hitboxes are registered, so the beaten form neither hurts nor is hit while the
    // 20-frame tween plays.
    t->post_update_fn = nullptr;
    const uint16_t q = sequence_of(body(t));
    const bool first = q == 1 || q == 2 || q == 4 || q == 6;
    if (body(t))
        anim_tween_to_key(body(t), first ? 18 : 19, 0, 20);
    if (tail(t))
        anim_tween_to_key(tail(t), first ? 13 : 14, 0, 20);
    // Carries the choice to defeat: 0 for sequences 18 and 13, 1 for 19 and 14.
    t->anim_seq = first ? 0 : 1;
    t->state = DEFEAT;
    guardian8_form_sound(SE_BEATEN, 1.0f, 225.0f);
    return true;
}

void guardian8_second_form_draw(Task* t)
{
    if (!body(t) || !tail(t))
        return;
    gx_set_blend_preset(BLEND_ADD);
    if (t->state <= SHOWN) {
        // The glow: the body's cell, black but for its alpha.
        uint8_t kept[4][4];
        // The corners hold the fade-in alpha that appearing reads back and counts up, so they are
        // put back after the glow has borrowed them.
        for (int i = 0; i < 4; i++)
            for (int ch = 0; ch < 4; ch++)
                kept[i][ch] = t->sprite.corner_colours[i][ch];
        sprite_set_colours(&t->sprite, 0, 0, 0, uint8_t(t->work[WORK_GLOW]));
        const float s = t->floats[FLOAT_GLOW_SCALE];
        // The offset scales with the cell, -28 and -56 at 0.7 against -40 and -80 at 1, so the
        // glow grows about a fixed point.
        anim_draw_cell(GUARDIAN8_SET_LAST_BODY, BODY_CELL, t, 0, s, s, 0.0f, 0.0f, -40.0f * s, -80.0f * s);
        for (int i = 0; i < 4; i++)
            for (int ch = 0; ch < 4; ch++)
                t->sprite.corner_colours[i][ch] = kept[i][ch];
        draw_figure(t);
    } else if (t->state == FADE) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        draw_figure(t);
        gx_set_texture_stage_preset(STAGE_TEXTURE);
    } else {
        draw_figure(t);
    }
}
