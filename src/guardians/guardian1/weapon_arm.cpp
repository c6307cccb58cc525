// Guardian 1's weapon arm: it holds the arm model and the weapon model, aims the
// weapon and launches orbs in the armoured phases, and from the phase change is a
// cannon that throws the weapon itself and catches it again.
#include <cmath>
#include <initializer_list>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    SE_STEP = 94,
    SE_CATCH = 139,
    BLEND_ALPHA = 2,
    STAGE_MODULATE = 2,
    STAGE_SUBTRACT = 4,
    LAYER = 5,
    // These are part ids, used to look a part up in the model. The numbers given to range are
    // positions in the draw order and need not match them.
    PART_HAND = 4,
    PART_MUZZLE = 5,
    PART_CANNON_GLOW = 6,
    PART_GLOW = 7,
    WEAPON_PART_TIP = 2,
    ORB_KEY = 2,
    SWING_AFTER = 40,
    AIM_KEY = 3,
    HOLD_KEY = 6,
    CATCH_LAST_KEY = 5,
    THROW_AFTER = 40,
    TARGET_EVERY = 5,
    CANNON_PLAYS = 8,  // the sequence that shows the cannon's own glow part
    AIM_MIN = 224,
    AIM_MAX = 322,
    GLOW_LOW = 220,
    GLOW_HIGH = 252,
    GLOW_TOP = 255,
    GLOW_STEP = 3,
    GLOW_FADE = 15,
    ROOT_PARTS = 4,  // draw-order positions 0..3
};

// Arm states of the cannon cycle the body never writes, and the defeat's.
enum : int32_t {
    ARMR_WAIT_WEAPON = 5,
    ARMR_CALL_WEAPON = 6,
    ARMR_CATCH = 7,
    ARMR_COLLAPSE = 9,
    ARMR_SILHOUETTE = 11,
};

// Floats 8 and 9 are also read by the thrown weapon, under its own names for them, to find the
// hand. Work 10 keeps which glow part was last drawn, 0 for none, and the collapse goes by it.
enum : int {
    PTR_PROJECTILE = 3,
    WORK_PROJECTILE_SERIAL = 6,
    WORK_SHOWN = 10,
    FLOAT_WEAPON_X = 1,
    FLOAT_WEAPON_Y = 2,
    FLOAT_CANNON = 4,
    FLOAT_ROOT_DISTANCE = 5,
    FLOAT_ROOT_ANGLE = 6,
    FLOAT_DRAW_X = 8,
    FLOAT_DRAW_Y = 9,
    FLOAT_CANNON_TARGET = 10,
};

constexpr float WEAPON_FROM_HAND_X = 32.0f, WEAPON_FROM_HAND_Y = 50.0f;
constexpr float AIM_BASE = 289.0f;  // the weapon model's t of a rightward aim
constexpr float AIM_TURN = 6.0f, CANNON_TURN = 2.0f;
constexpr float TIP_REACH = 20.0f;
constexpr float CANNON_START = 14.0f;
// The cannon may point from 30 degrees above rightward, written 330, to 30 below.
constexpr float CANNON_LOW = 30.0f, CANNON_HIGH = 330.0f;
constexpr float MUZZLE_X = 86.0f, MUZZLE_Y = 28.0f;
constexpr float PLAYER_AIM_X = 20.0f, PLAYER_AIM_Y = 24.0f;
constexpr float G1_PI = 3.14159265358979f;

// Null when the model could not be made. The update and the drawing test both models first, so the
// steps they call use them untested.
AnimInstance* arm_model(Task* a)
{
    return static_cast<AnimInstance*>(a->ptrs[GUARDIAN1_LIMB_PTR_MODEL]);
}

AnimInstance* weapon_model(Task* a)
{
    return static_cast<AnimInstance*>(a->ptrs[GUARDIAN1_ARMR_PTR_WEAPON]);
}

// One slot serves for both the orb and the thrown weapon, as the arm has only one of them out at a
// time. Null means that it has ended.
Task* projectile(Task* a)
{
    return TaskRef(a->ptrs[PTR_PROJECTILE], a->work[WORK_PROJECTILE_SERIAL]).get();
}

void forget_projectile(Task* a)
{
    a->ptrs[PTR_PROJECTILE] = nullptr;
    a->work[WORK_PROJECTILE_SERIAL] = -1;
}

void keep_projectile(Task* a, Task* p)
{
    a->ptrs[PTR_PROJECTILE] = p;
    a->work[WORK_PROJECTILE_SERIAL] = int32_t(p->serial);
}

uint16_t first_sequence(const AnimInstance* m)
{
    return m->set && m->set->sequence_count > 1 ? 1 : 0;
}

// Takes y first, as atan2 does, and gives -180 to 180. Callers that need 0 to 360 add the turn
// themselves.
float degrees(float y, float x)
{
    return std::atan2(y, x) * 180.0f / G1_PI;
}

float rad(float deg)
{
    return deg * G1_PI / 180.0f;
}

const AnimPartState& part_or_zero(const AnimInstance* m, int id)
{
    static const AnimPartState none{};
    const AnimPartState* p = m ? m->parts_by_id[id] : nullptr;
    return p ? *p : none;
}

// The model's move is still waiting out its key's hold.
bool holding(const AnimInstance* m)
{
    return m->counter < m->hold;
}

// The aim step: the weapon's t turned at most 6 degrees toward the player, kept
// within 224..322. Without a player to aim at the aim stays.
float aim_step(Task* a)
{
    // The new aim is only returned. The caller needs the old one to turn the model by the
    // difference, and stores the new one afterwards.
    const float t = a->floats[GUARDIAN1_ARMR_FLOAT_AIM];
    obj_refresh_scroll(a);
    if (!player_ref_valid || !player_ref)
        return t;
    float sx, sy;
    room_get_scroll(a->view, &sx, &sy);
    const AnimPartState& hand = part_or_zero(arm_model(a), PART_HAND);
    // The player's x and y are compared on the screen, so the scroll is taken off the arm's
    // position. A player straight right gives 289, and one 45 degrees below gives 334.
    float target = degrees((player_ref->y + PLAYER_AIM_Y) - (a->y - sy + hand.y),
                           (player_ref->x + PLAYER_AIM_X) - (a->x - sx + hand.x)) +
                   AIM_BASE;
    if (target >= 360.0f)
        target -= 360.0f;
    else if (target < 0.0f)
        target += 360.0f;
    // From an aim of 300 toward 334 this gives 306. A player behind the arm gives 109, and an aim
    // already at 224 is then held there by the lower bound.
    float r = math_turn_angle_toward(t, target, AIM_TURN);
    if (r < float(AIM_MIN))
        r = float(AIM_MIN);
    if (r > float(AIM_MAX))
        r = float(AIM_MAX);
    return r;
}

// Adds to the turn the model already has, so the caller has to know whether the model is still
// turned from the frame before.
void turn_weapon(Task* a, float by)
{
    anim_scale_rotate(weapon_model(a), 1.0f, by);
}

// The weapon's tip T, where the orb grows.
void tip(Task* a, float t, float& x, float& y)
{
    // From the tip part another 20 px along the aim, in world coordinates, which the orb's x and y
    // take as they are.
    const AnimPartState& p = part_or_zero(weapon_model(a), WEAPON_PART_TIP);
    const float d = rad(t - AIM_BASE);
    x = a->x + a->floats[FLOAT_WEAPON_X] + p.x + TIP_REACH * std::cos(d);
    y = a->y + a->floats[FLOAT_WEAPON_Y] + p.y + TIP_REACH * std::sin(d);
}

void spawn_orb(Task* a, const Task* b, float t)
{
    float x, y;
    tip(a, t, x, y);
    world_spawn_at(x, y);
    // The body's ints 3 to 5 become the orb's ints 0 to 2: speed level, damage and growth frames.
    // The arm goes in as the owner, because the orb reads the aim from it at the launch.
    for (int i : {3, 4, 5})
        task_push_int(b->ints[i]);
    task_push_ptr(a);
    Task* orb = slot_spawn(15, guardian1_orb_create);
    keep_projectile(a, orb);
}

// State 3: the weapon turns toward the player, grows the orb on its tip, lets it
// go and swings back.
void aim_and_throw(Task* a, const Task* b)
{
    AnimInstance* w = weapon_model(a);
    float& aim = a->floats[GUARDIAN1_ARMR_FLOAT_AIM];
    int32_t& frames = a->work[GUARDIAN1_LIMB_WORK_FRAMES];
    const float tempo = a->floats[GUARDIAN1_LIMB_FLOAT_TEMPO];
    if (w->key != ORB_KEY) {
        const float t = aim_step(a);
        if (!anim_tween_step(w)) {
            // During a key's hold the model keeps its last turn and needs only the change. Once
            // the tween moves, the pose is treated as unturned and gets the whole angle. Going
            // from 300 to 306, that is 6 degrees in the first case and 17 in the second.
            turn_weapon(a, holding(w) ? t - aim : t - AIM_BASE);
            aim = t;
            return;
        }
        anim_set_key(uint16_t(w->key + 1), w);
        anim_tween_next_key(w, tempo);
        turn_weapon(a, t - AIM_BASE);
        aim = t;
        // The orb is made in the one update that reaches key 2, since later ones skip this branch.
        if (w->key == ORB_KEY)
            spawn_orb(a, b, t);
        frames = 0;
        return;
    }
    // At key 2 a frame count of 0 means that the orb is still on the tip. Any other value means
    // that it was let go or lost, and counts the wait before the swing back.
    if (frames == 0) {
        Task* orb = projectile(a);
        // An orb that has ended counts as thrown, or the arm would wait for it for good.
        if (!orb) {
            forget_projectile(a);
            frames = 1;
        } else if (orb->state == GUARDIAN1_ORB_GROWN) {
            // This write is the launch order. The orb takes its direction from the aim in its own
            // update, so the aim must not change between the two, and the steps below leave it
            // alone.
            orb->state = GUARDIAN1_ORB_LAUNCH;
            frames = 1;
            forget_projectile(a);
        } else {
            const float t = aim_step(a);
            turn_weapon(a, t - aim);
            aim = t;
            // The orb does not move itself while it grows, so it is carried along with the tip
            // here.
            tip(a, t, orb->x, orb->y);
        }
        return;
    }
    // The count enters at 1, so the weapon stands still for 39 updates and the swing starts in the
    // 40th.
    if (++frames <= SWING_AFTER)
        return;
    if (!anim_tween_step(w)) {
        // The aim is fixed now, so a held pose needs no turn, while a tweened one needs the whole
        // angle again.
        if (!holding(w))
            turn_weapon(a, aim - AIM_BASE);
        return;
    }
    anim_set_key(0, w);
    anim_tween_next_key(w, tempo);
    turn_weapon(a, aim - AIM_BASE);
    if (AnimPartState* hand = arm_model(a)->parts_by_id[PART_HAND])
        hand->angle = aim;
    // Leaving the throw state marks the attack as over, which the body waits for.
    a->state = GUARDIAN1_ARMR_AIM;
    frames = 0;
    guardian1_play(SE_STEP, -100.0f);
}

void next_key_tween(Task* a, AnimInstance* m)
{
    const uint16_t n = anim_current_key_count(m);
    // Wraps from the last key to the first. A sequence without keys stays at 0, which also avoids
    // a division by zero.
    anim_set_key(uint16_t(n ? (m->key + 1) % n : 0), m);
    anim_tween_next_key(m, a->floats[GUARDIAN1_LIMB_FLOAT_TEMPO]);
}

// The push order is the slot order that guardian1_weapon_create reads, so the two must change
// together. The cannon's angle becomes the first heading.
void throw_weapon(Task* a, const Task* b, const AnimPartState& muzzle)
{
    world_spawn_at(a->x + a->floats[FLOAT_DRAW_X] + muzzle.x - MUZZLE_X,
                   a->y + a->floats[FLOAT_DRAW_Y] + muzzle.y - MUZZLE_Y);
    task_push_int(b->ints[9]);
    task_push_int(b->ints[10]);
    task_push_float(a->floats[FLOAT_CANNON]);
    task_push_ptr(const_cast<Task*>(b));
    task_push_ptr(a);
    // The thrown weapon draws with the arm's own model, so the arm must not draw or move that
    // model during the flight.
    task_push_ptr(weapon_model(a));
    keep_projectile(a, slot_spawn(15, guardian1_weapon_create));
    // While this hold is set, weapon_cycle does not call the weapon back.
    a->work[GUARDIAN1_ARMR_WORK_HOLD] = 1;
    a->state = GUARDIAN1_ARMR_CANNON_FIRED;
}

// State 4: the cannon's cycle: raise, aim for 41 frames and throw, hold at key 7.
void cannon(Task* a, const Task* b)
{
    AnimInstance* m = arm_model(a);
    // The wanted sequence differs from the one playing: the current move is finished first, so the
    // arm does not jump to the new pose.
    if (a->anim_seq != m->sequence) {
        if (anim_tween_step(m)) {
            anim_set_sequence(uint16_t(a->anim_seq), m, 0);
            anim_tween_next_key(m, a->floats[GUARDIAN1_LIMB_FLOAT_TEMPO]);
        }
        return;
    }
    if (a->work[GUARDIAN1_ARMR_WORK_HOLD] != 0)
        return;
    int32_t& frames = a->work[GUARDIAN1_LIMB_WORK_FRAMES];
    float& angle = a->floats[FLOAT_CANNON];
    float& target = a->floats[FLOAT_CANNON_TARGET];
    if (m->key == AIM_KEY) {
        // A reference into the model, so the throw below sees the part as it is after this
        // update's turn.
        const AnimPartState& muzzle = part_or_zero(m, PART_MUZZLE);
        // The count starts at 0, so the target is renewed at counts 1, 6, 11 and on to 36, eight
        // times before the throw. The first update still aims at the starting angle.
        if (frames % TARGET_EVERY == 1 && player_ref_valid && player_ref) {
            obj_refresh_scroll(a);
            float sx, sy;
            room_get_scroll(a->view, &sx, &sy);
            target = degrees((player_ref->y + PLAYER_AIM_Y) - (a->y - sy + muzzle.y),
                             (player_ref->x + PLAYER_AIM_X) - (a->x - sx + muzzle.x));
            if (target < 0.0f)
                target += 360.0f;
        }
        float t = math_turn_angle_toward(angle, target, CANNON_TURN);
        // The allowed arc runs across 0, so each half has its own bound: from 28 toward 90 the
        // angle goes to 30 and stays there, and from 332 toward 270 it stops at 330.
        if (t > 180.0f && t < CANNON_HIGH)
            t = CANNON_HIGH;
        else if (t > CANNON_LOW && t < 180.0f)
            t = CANNON_LOW;
        anim_scale_rotate(m, 1.0f, t - angle);
        frames++;
        angle = t;
        // The count is raised first, so the throw comes in the 41st update at this key.
        if (frames > THROW_AFTER) {
            frames = 0;
            throw_weapon(a, b, muzzle);
        }
        return;
    }
    if (!anim_tween_step(m))
        return;
    // Read before the key moves on: finishing key 6 leads into key 7, where the cycle stops until
    // the hold is cleared.
    const bool hold_next = m->key == HOLD_KEY;
    next_key_tween(a, m);
    if (hold_next) {
        a->work[GUARDIAN1_ARMR_WORK_HOLD] = 1;
    } else if (m->key == AIM_KEY) {
        // On reaching the aiming key both angles start at 14, so the turn measured there begins
        // from the same value each time.
        frames = 0;
        angle = CANNON_START;
        target = CANNON_START;
    }
}

// States 5..7: the weapon's flight, its return and the catch.
void weapon_cycle(Task* a)
{
    Task* w = projectile(a);
    AnimInstance* m = arm_model(a);
    switch (a->state) {
    case ARMR_WAIT_WEAPON:
        // The weapon has ended without coming back. The hold is cleared so that the cannon's cycle
        // goes on instead of standing still.
        if (!w) {
            forget_projectile(a);
            a->work[GUARDIAN1_ARMR_WORK_HOLD] = 0;
            a->state = GUARDIAN1_ARMR_CANNON;
        } else if (w->state == GUARDIAN1_WEAPON_AWAY && a->work[GUARDIAN1_ARMR_WORK_HOLD] == 0) {
            a->state = ARMR_CALL_WEAPON;
            guardian1_play(SE_STEP, -25.0f);
        }
        break;
    case ARMR_CALL_WEAPON:
        if (!w) {
            forget_projectile(a);
            a->work[GUARDIAN1_ARMR_WORK_HOLD] = 0;
            a->state = GUARDIAN1_ARMR_CANNON;
            guardian1_play(SE_STEP, -55.0f, 120.0f / 127.0f);
        } else if (w->state == GUARDIAN1_WEAPON_AWAY) {
            // The arm finishes its own move before it orders the return. The order is the write to
            // the weapon's state, given only while the weapon waits above the screen.
            if (anim_tween_step(m)) {
                next_key_tween(a, m);
                w->state = GUARDIAN1_WEAPON_RETURNING;
            }
        } else if (w->state == GUARDIAN1_WEAPON_RETURNING && w->work[0] > 1) {
            // Work 0 above 1 is the weapon's arrival at the hand. The weapon is told to end and is
            // no longer drawn, and the arm shows it as part of the cannon from the catch on.
            w->state = GUARDIAN1_WEAPON_END;
            forget_projectile(a);
            guardian1_play(SE_CATCH, 42.5f);
            a->state = ARMR_CATCH;
        }
        break;
    default:
        if (anim_tween_step(m)) {
            // Read before the key moves on, so the catch ends when key 5 has been played and not
            // when it is reached.
            const bool last = m->key == CATCH_LAST_KEY;
            next_key_tween(a, m);
            if (last) {
                a->state = GUARDIAN1_ARMR_CANNON;
                guardian1_play(SE_STEP, 37.5f);
            }
        }
        break;
    }
}

// Keeps the weapon model in the hand. The throw does not call this, so the weapon stays at the
// offset of the last update before it.
void follow_hand(Task* a)
{
    const AnimPartState& hand = part_or_zero(arm_model(a), PART_HAND);
    a->floats[FLOAT_WEAPON_X] = hand.x - WEAPON_FROM_HAND_X;
    a->floats[FLOAT_WEAPON_Y] = hand.y - WEAPON_FROM_HAND_Y;
}

// From the phase change: the root hangs √41 from the body's part 1, and the glow
// pulses.
void glow(Task* a, const Task* b)
{
    if (a->work[GUARDIAN1_LIMB_WORK_PHASE] <= 0)
        return;
    if (a->work[GUARDIAN1_LIMB_WORK_PHASE] > 1) {
        const AnimPartState& root = part_or_zero(arm_model(a), 0);
        const AnimPartState& hip =
            part_or_zero(static_cast<const AnimInstance*>(b->ptrs[GUARDIAN1_PTR_MODEL]), 1);
        // The arm's root is placed around the body's part at a fixed distance and turns with its
        // own angle. At angle 0 it lies at 141.3 degrees and √41 px, which is 5 left and 4 down.
        // Taking off the root's own position leaves the offset to draw with.
        float d = root.angle + a->floats[FLOAT_ROOT_ANGLE];
        while (d >= 360.0f)
            d -= 360.0f;
        while (d < 0.0f)
            d += 360.0f;
        const float r = a->floats[FLOAT_ROOT_DISTANCE];
        a->floats[FLOAT_DRAW_X] = hip.x + r * std::cos(rad(d)) - root.x;
        a->floats[FLOAT_DRAW_Y] = hip.y + r * std::sin(rad(d)) - root.y;
    }
    // The two glow pictures change places every second update.
    if (++a->work[GUARDIAN1_LIMB_WORK_GLOW_COUNT] > 1) {
        a->work[GUARDIAN1_LIMB_WORK_GLOW_COUNT] = 0;
        a->work[GUARDIAN1_LIMB_WORK_GLOW_VARIANT] ^= 1;
    }
    int32_t& alpha = a->work[GUARDIAN1_LIMB_WORK_GLOW_ALPHA];
    int32_t& dir = a->work[GUARDIAN1_LIMB_WORK_GLOW_DIR];
    // After the defeat the glow only dims: from 255 it is gone in 17 updates.
    if (b->life < 1) {
        alpha = alpha > GLOW_FADE ? alpha - GLOW_FADE : 0;
    } else if (dir == 0) {
        // Falling, the alpha goes from 255 by 3 and is set to 220 in the 12th update. Rising, it
        // passes 252 in the 11th and jumps to 255, so a whole pulse takes 23 updates.
        alpha -= GLOW_STEP;
        if (alpha < GLOW_LOW) {
            alpha = GLOW_LOW;
            dir = 1;
        }
    } else {
        alpha += GLOW_STEP;
        if (alpha > GLOW_HIGH) {
            alpha = GLOW_TOP;
            dir = 0;
        }
    }
}

// The offset is asked for only while it is not yet part of the arm's own position. The last
// position is not drawn.
void range(Task* a, AnimInstance* m, int32_t first, int32_t last, bool offset)
{
    anim_draw_part_range(a, m, offset ? a->floats[FLOAT_DRAW_X] : 0.0f, offset ? a->floats[FLOAT_DRAW_Y] : 0.0f,
                         0.0f, 0.0f, first, last);
}

void draw_glow(Task* a, AnimInstance* m, int id, bool offset)
{
    const AnimPartState* p = m->parts_by_id[id];
    if (!p)
        return;
    // The shift goes onto a copy, because added to the model's own part it would build up with
    // each frame drawn.
    AnimPartState moved = *p;
    if (offset) {
        moved.x += a->floats[FLOAT_DRAW_X];
        moved.y += a->floats[FLOAT_DRAW_Y];
    }
    guardian1_draw_core_glow(a, &moved, a->work[GUARDIAN1_LIMB_WORK_GLOW_VARIANT],
                             a->work[GUARDIAN1_LIMB_WORK_GLOW_ALPHA], true);
    gx_set_blend_preset(BLEND_ALPHA);
}

}  // namespace

void guardian1_armr_create(Task* a)
{
    Task* b = static_cast<Task*>(a->ptrs[GUARDIAN1_LIMB_PTR_BODY]);
    guardian1_init_object(a, LAYER);
    a->update_fn = guardian1_armr_update;
    a->post_update_fn = nullptr;
    a->after_hit_fn = nullptr;
    a->queue_draw_fn = drawq_enqueue_layered;
    a->draw_fn = guardian1_armr_draw;
    a->destroy_fn = obj_destroy_free_anims_p1_p2;
    a->anim_seq = 0;
    a->state = GUARDIAN1_INTRO;
    const float tempo = a->floats[GUARDIAN1_LIMB_FLOAT_TEMPO];
    // Either model may fail to be made. The null is kept, and the update and the drawing then do
    // without both.
    for (int slot : {GUARDIAN1_LIMB_PTR_MODEL, GUARDIAN1_ARMR_PTR_WEAPON}) {
        AnimInstance* m = anim_create(slot == GUARDIAN1_LIMB_PTR_MODEL ? GUARDIAN1_SET_ARM_WEAPON : GUARDIAN1_SET_WEAPON);
        if (m) {
            anim_set_sequence(first_sequence(m), m, 0);
            anim_tween_next_key(m, tempo);
        }
        a->ptrs[slot] = m;
    }
    forget_projectile(a);
    a->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    // Work 6 is not in this list because it holds the -1 that forget_projectile has just written.
    for (int w : {0, 2, 3, 4, 5, 7, 8, 10})
        a->work[w] = 0;
    a->work[GUARDIAN1_LIMB_WORK_SERIAL] = b ? int32_t(b->serial) : 0;
    for (int f : {1, 2, 3, 4, 8, 9, 10})
        a->floats[f] = 0.0f;
    a->floats[FLOAT_ROOT_DISTANCE] = std::sqrt(41.0f);
    // Together with the distance √41 this is the offset (-5, 4) in polar form, so that glow can
    // turn it with the root.
    float root = degrees(4.0f, -5.0f);
    if (root < 0.0f)
        root += 360.0f;
    a->floats[FLOAT_ROOT_ANGLE] = root;
}

bool guardian1_armr_update(Task* a)
{
    Task* b = guardian1_body_of(a);
    if (!b)
        return false;
    if (!arm_model(a) || !weapon_model(a)) {
        // A heap without room for the models: a weapon attack ends at once so
        // that the body does not wait on it.
        if (a->state == GUARDIAN1_ARMR_THROW)
            a->state = GUARDIAN1_ARMR_AIM;
        return true;
    }
    if (b->life < 1) {
        // Runs once at the defeat. The drawing offset is added to the position here, and from this
        // state on the arm is drawn without it, or it would be shifted twice.
        if (a->state == GUARDIAN1_LIMB_FREEZE) {
            guardian1_limb_freeze_pose(a);
            a->state = ARMR_COLLAPSE;
            a->x += a->floats[FLOAT_DRAW_X];
            a->y += a->floats[FLOAT_DRAW_Y];
        } else if (a->state == ARMR_COLLAPSE) {
            obj_refresh_scroll(a);
            guardian1_armr_collapse_step(a);
        }
    } else {
        switch (a->state) {
        case 0:
        case GUARDIAN1_LIMB_FIGHT:
            follow_hand(a);
            break;
        // At rest the weapon follows the hand's angle. The model is turned by the change, and the
        // stored aim is where the next throw starts from.
        case GUARDIAN1_ARMR_AIM: {
            follow_hand(a);
            const float hand = part_or_zero(arm_model(a), PART_HAND).angle;
            turn_weapon(a, hand - a->floats[GUARDIAN1_ARMR_FLOAT_AIM]);
            a->floats[GUARDIAN1_ARMR_FLOAT_AIM] = hand;
            break;
        }
        case GUARDIAN1_ARMR_THROW:
            aim_and_throw(a, b);
            break;
        case GUARDIAN1_ARMR_CANNON:
            cannon(a, b);
            break;
        case ARMR_WAIT_WEAPON:
        case ARMR_CALL_WEAPON:
        case ARMR_CATCH:
            weapon_cycle(a);
            break;
        default:
            break;
        }
    }
    // The arm takes the body's colour and alpha each update, so the two change together.
    const uint8_t* c = b->sprite.corner_colours[0];
    sprite_set_colours(&a->sprite, c[0], c[1], c[2], c[3]);
    // Comes after the state's step so that the offset is worked out from the pose just reached.
    glow(a, b);
    return true;
}

void guardian1_armr_draw(Task* a)
{
    AnimInstance* m = arm_model(a);
    AnimInstance* w = weapon_model(a);
    if (a->state == GUARDIAN1_INTRO || !m || !w)
        return;
    int32_t& shown = a->work[WORK_SHOWN];
    gx_set_blend_preset(BLEND_ALPHA);
    switch (a->state) {
    case GUARDIAN1_ARMR_AIM:
    case GUARDIAN1_ARMR_THROW:
        range(a, m, 0, ROOT_PARTS, false);
        // The weapon is a model of its own, drawn over the arm at the offset that follow_hand
        // worked out.
        anim_draw(a, w, a->floats[FLOAT_WEAPON_X], a->floats[FLOAT_WEAPON_Y]);
        break;
    case GUARDIAN1_ARMR_CANNON:
    case ARMR_CATCH: {
        const bool own = m->sequence == CANNON_PLAYS;
        range(a, m, 0, ROOT_PARTS, true);
        // The glow goes between the two ranges, so parts 5 and 6 of the draw order cover it.
        // Sequence 8 has its own glow part.
        draw_glow(a, m, own ? PART_CANNON_GLOW : PART_GLOW, true);
        range(a, m, 5, 7, true);
        shown = own ? PART_CANNON_GLOW : PART_GLOW;
        break;
    }
    case ARMR_WAIT_WEAPON:
    case ARMR_CALL_WEAPON:
        range(a, m, 0, ROOT_PARTS, true);
        // With the weapon away the cannon's front is not drawn, and 0 makes a collapse that starts
        // now leave it out as well.
        shown = 0;
        break;
    case GUARDIAN1_LIMB_FREEZE:
    case ARMR_COLLAPSE:
    case ARMR_SILHOUETTE:
        if (a->state == ARMR_SILHOUETTE)
            gx_set_texture_stage_preset(STAGE_SUBTRACT);
        range(a, m, 0, ROOT_PARTS, false);
        if (shown != 0)
            range(a, m, 5, 7, false);
        if (a->state == ARMR_SILHOUETTE) {
            // The subtracting stage is only for the silhouette and is put back for whatever is
            // drawn next.
            gx_set_texture_stage_preset(STAGE_MODULATE);
            gx_set_texture_factor(0);
        }
        break;
    default: {
        // Before the phase change there is no glow and no offset. At stage 1 the glow joins in,
        // and above 1 the arm hangs by its offset and the last draw position is dropped.
        const int32_t stage = a->work[GUARDIAN1_LIMB_WORK_PHASE];
        const bool offset = stage > 1;
        range(a, m, 0, ROOT_PARTS, offset);
        if (stage > 0)
            draw_glow(a, m, PART_GLOW, offset);
        range(a, m, 5, stage > 1 ? 7 : 8, offset);
        shown = PART_GLOW;
        break;
    }
    }
}

bool guardian1_armr_collapse_step(Task* a)
{
    AnimInstance* m = arm_model(a);
    const int n = anim_current_part_count(m);
    float sx, sy;
    room_get_scroll(a->view, &sx, &sy);
    const float v = a->y - sy;
    int32_t& frames = a->work[GUARDIAN1_LIMB_WORK_FRAMES];
    // One more part is let go with each call, up to the number the model has.
    if (frames < n)
        frames++;
    bool moved = false;
    const auto drop = [&](int id) {
        // The cannon's own glow part does not fall, and an id without a part is passed over.
        AnimPartState* p = id != PART_CANNON_GLOW ? m->parts_by_id[id] : nullptr;
        if (p && guardian1_part_fall_step(a, p, v))
            moved = true;
    };
    if (a->work[WORK_SHOWN] != 0) {
        // The highest id goes first: with 8 parts, part 7 falls from a count of 1, part 6 is
        // skipped at 2 and part 5 joins at 3. Parts already falling are stepped again in each
        // call.
        for (int k = 1; k <= n; k++)
            if (frames >= k)
                drop(n - k);
    } else {
        // Without the cannon's front only the four root parts were drawn, so only these fall, from
        // part 3 down to part 0.
        const int most = frames < 4 ? frames : 4;
        static const int order[4] = {3, 2, 1, 0};
        for (int i = 0; i < most; i++)
            drop(order[i]);
    }
    // True once a call has moved no part, which means that the collapse is over.
    return !moved;
}
