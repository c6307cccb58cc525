// Guardian 1's thrown weapon: the cannon's weapon model in flight. It homes with a
// limited turn, pulls up when it dips low, waits above the screen and drops back
// into the hand when the arm calls it.
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    SE_THROW = 85,
    SE_WHIRL = 157,
    BLEND_ALPHA = 2,
    BLEND_ADDITIVE = 4,
    LAYER = 6,
    BLAST_SCALE = 100,
    BLAST_FRAMES = 2,
    TURN_EVERY = 2,  // a new heading once the counter passes this
    TIP_PART = 2,
    ARRIVED = 2,
};

// Work 0 and the two arm floats are shared with the arm's code: the arm reads work 0 to learn that
// the weapon is back in the hand, and floats 8 and 9 are its own drawing offset. Both sides must
// change together.
enum : int {
    PTR_BODY = 0,
    PTR_ARM = 1,
    PTR_MODEL = 2,
    WORK_STEP = 0,
    WORK_BODY_SERIAL = 1,
    WORK_ARM_SERIAL = 2,
    WORK_TURN_COUNT = 3,
    FLOAT_HEADING = 0,
    FLOAT_SPEED = 1,
    FLOAT_VX = 2,
    FLOAT_VY = 3,
    ARM_FLOAT_DRAW_X = 8,
    ARM_FLOAT_DRAW_Y = 9,
};

constexpr float SPEED = 4.28f;
constexpr float TURN = 2.0f;
constexpr float DOWN_RIGHT = 75.0f, UP_RIGHT = 285.0f;
constexpr float LOW_ROW = 280.0f, PULL_UP_ROW = 375.0f;
constexpr float WAIT_ABOVE = 140.0f, UPRIGHT = 270.0f;
constexpr float DROP = 6.25f;
constexpr float HAND_X = 63.0f, HAND_Y = 29.0f;
constexpr float PLAYER_AIM_X = 20.0f, PLAYER_AIM_Y = 24.0f;
constexpr float SCREEN_W = 640.0f;
constexpr float G1_PI = 3.14159265358979f;

// The reach is the distance from the part's position to the box's left and top edges: 20 with a
// width of 39 covers -20 to +19. An armoured part also gets a box that weapons can hit.
struct BoxSpec {
    float reach, w, h;
    bool armour;
};
const BoxSpec blade_boxes[3] = {{20.0f, 39.0f, 40.0f, true}, {15.0f, 29.0f, 30.0f, true}, {10.0f, 19.0f, 20.0f, false}};

// The model is the arm's, lent for the flight, and this task does not free it. It can be null, so
// callers test it.
AnimInstance* model(Task* w)
{
    return static_cast<AnimInstance*>(w->ptrs[PTR_MODEL]);
}

// A missing model or part reads as a zero state, so position sums fall back to the weapon's own x
// and y.
const AnimPartState& part(const Task* w, int id)
{
    static const AnimPartState none{};
    const AnimInstance* m = static_cast<const AnimInstance*>(w->ptrs[PTR_MODEL]);
    const AnimPartState* p = m ? m->parts_by_id[id] : nullptr;
    return p ? *p : none;
}

uint16_t flight_sequence(const AnimInstance* m)
{
    return m->set && m->set->sequence_count > 1 ? 1 : 0;
}

// The model back in its flight sequence at key 0, unturned.
void reset_model(AnimInstance* m)
{
    anim_set_sequence(flight_sequence(m), m, 0);
    anim_set_key(0, m);
}

void set_velocity(Task* w)
{
    const float h = w->floats[FLOAT_HEADING] * G1_PI / 180.0f;
    w->floats[FLOAT_VX] = std::cos(h) * w->floats[FLOAT_SPEED];
    w->floats[FLOAT_VY] = std::sin(h) * w->floats[FLOAT_SPEED];
}

// The turn is added to the one the model already has, so callers pass the change in heading and
// not the heading.
void turn_by(Task* w, float by)
{
    if (AnimInstance* m = model(w))
        anim_scale_rotate(m, 1.0f, by);
}

// Every third frame of the homing: toward the player, never down-left or steeply
// up. Without a player the heading stays.
void home(Task* w)
{
    if (!player_ref_valid || !player_ref)
        return;
    const AnimPartState& p0 = part(w, 0);
    // Measured from part 0 of the blade to a point inside the player, both in world coordinates.
    float a = std::atan2((player_ref->base_y + PLAYER_AIM_Y) - (w->y + p0.y),
                         (player_ref->base_x + PLAYER_AIM_X) - (w->x + p0.x)) *
              180.0f / G1_PI;
    if (a < 0.0f)
        a += 360.0f;
    if (a > DOWN_RIGHT && a < 180.0f)
        a = DOWN_RIGHT;
    else if (a > UP_RIGHT)
        a = UP_RIGHT;
    float& heading = w->floats[FLOAT_HEADING];
    // At most 2 degrees a call, so a player 60 degrees off the heading takes 30 calls, or 90
    // frames of homing.
    const float t = math_turn_angle_toward(heading, a, TURN);
    turn_by(w, t - heading);
    heading = t;
    set_velocity(w);
}

// The heading back toward 0 by 2; at 180 it turns up.
void pull_up(Task* w)
{
    float& heading = w->floats[FLOAT_HEADING];
    const float step = heading >= 180.0f ? TURN : -TURN;
    heading += step;
    // A step past either end lands on 0: a heading of 1 becomes -1 and then 0, so the test below
    // cannot be missed.
    if (heading > 360.0f || heading < 0.0f)
        heading = 0.0f;
    turn_by(w, step);
    // Level again: the model is reset instead of trusting the sum of its small turns, so picture
    // and heading both start the next homing at 0.
    if (heading == 0.0f || heading == 360.0f) {
        heading = 0.0f;
        if (AnimInstance* m = model(w))
            reset_model(m);
        w->state = GUARDIAN1_WEAPON_HOMING;
    }
    set_velocity(w);
}

// The blade's tip alternates its pose every frame of the flight.
void flicker(Task* w)
{
    // The sequence number serves here as a pose switch between 0 and 1. The pose is set on the
    // part directly, without moving the model's key.
    w->anim_seq ^= 1;
    AnimInstance* m = model(w);
    if (!m || !m->parts_by_id[TIP_PART])
        return;
    if (const AnimPose* pose = anim_find_pose(1, m, TIP_PART, uint16_t(w->anim_seq)))
        m->parts_by_id[TIP_PART]->pose = pose;
}

// Only the right edge and 140 px above the top count as gone, because downward the weapon is
// caught by the pull-up.
bool gone_off(float sx, float sy)
{
    return sx > SCREEN_W || sy < -WAIT_ABOVE;
}

}  // namespace

// The arm's throw_weapon pushes the values in slot order: ints 0 and 1 are the speed level and the
// damage of the boxes, float 0 the heading, pointers 0 to 2 the body, the arm and the model.
void guardian1_weapon_create(Task* w)
{
    const Task* b = static_cast<const Task*>(w->ptrs[PTR_BODY]);
    const Task* arm = static_cast<const Task*>(w->ptrs[PTR_ARM]);
    guardian1_init_object(w, LAYER);
    w->anim_seq = 0;
    w->state = GUARDIAN1_WEAPON_HOMING;
    w->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    w->update_fn = guardian1_weapon_update;
    w->post_update_fn = guardian1_weapon_register_hitboxes;
    w->after_hit_fn = guardian1_limb_hit;
    w->queue_draw_fn = drawq_enqueue_layered;
    w->draw_fn = guardian1_weapon_draw;
    w->destroy_fn = obj_destroy_release_slot;
    w->work[WORK_STEP] = 0;
    w->work[WORK_TURN_COUNT] = 0;
    w->work[WORK_BODY_SERIAL] = b ? int32_t(b->serial) : 0;
    w->work[WORK_ARM_SERIAL] = arm ? int32_t(arm->serial) : 0;
    // Must be set before set_velocity reads it. Level 1 gives 8.56 px a frame, and a level below 0
    // counts as 0.
    w->floats[FLOAT_SPEED] = (float(w->ints[0] < 0 ? 0 : w->ints[0]) + 1.0f) * SPEED;
    set_velocity(w);
    if (AnimInstance* m = model(w)) {
        anim_set_sequence(flight_sequence(m), m, 0);
        anim_set_key(0, m);
        anim_scale_rotate(m, 1.0f, w->floats[FLOAT_HEADING]);
    }
    guardian1_play(SE_THROW, 92.5f);
    guardian1_play(SE_WHIRL, -100.0f);
}

bool guardian1_weapon_update(Task* w)
{
    Task* b = TaskRef(w->ptrs[PTR_BODY], w->work[WORK_BODY_SERIAL]).get();
    if (!b)
        return false;
    // The body's defeat ends the weapon in this same update, with one blast at the blade if it was
    // in view. A weapon waiting above the screen, or already caught, goes without one.
    if (b->life < 1) {
        if (w->state != GUARDIAN1_WEAPON_AWAY && w->state < GUARDIAN1_WEAPON_END) {
            const AnimPartState& p0 = part(w, 0);
            task_push_int(0);
            task_push_int(BLAST_SCALE);
            task_push_int(BLAST_FRAMES);
            task_push_int(w->depth);
            world_spawn_at(w->x + p0.x, w->y + p0.y);
            slot_spawn(w->list, fx_blast_create)->view = w->view;
        }
        w->state = GUARDIAN1_WEAPON_END;
    }
    // The returning state reads the arm without a test of its own, so a lost arm has to send the
    // weapon to its end before the switch.
    Task* arm = TaskRef(w->ptrs[PTR_ARM], w->work[WORK_ARM_SERIAL]).get();
    if (!arm)
        w->state = GUARDIAN1_WEAPON_END;
    obj_refresh_scroll(w);
    float vx, vy;
    room_get_scroll(w->view, &vx, &vy);
    // Taken before this update's move, so the edge and row tests below look at the position the
    // weapon had on entry.
    const float sx = w->x - vx, sy = w->y - vy;
    switch (w->state) {
    case GUARDIAN1_WEAPON_HOMING:
        w->x += w->floats[FLOAT_VX];
        w->y += w->floats[FLOAT_VY];
        if (gone_off(sx, sy)) {
            // Step 0 makes the waiting state do its setup once.
            w->work[WORK_STEP] = 0;
            w->state = GUARDIAN1_WEAPON_AWAY;
            return true;
        }
        if (sy > LOW_ROW) {
            w->state = GUARDIAN1_WEAPON_PULLING_UP;
        } else if (++w->work[WORK_TURN_COUNT] > TURN_EVERY) {
            w->work[WORK_TURN_COUNT] = 0;
            home(w);
        }
        flicker(w);
        return true;
    case GUARDIAN1_WEAPON_PULLING_UP:
        w->x += w->floats[FLOAT_VX];
        w->y += w->floats[FLOAT_VY];
        if (gone_off(sx, sy)) {
            w->work[WORK_STEP] = 0;
            w->state = GUARDIAN1_WEAPON_AWAY;
            return true;
        }
        // Here vy is the view's scroll and not a speed: the weapon is held at screen row 375 while
        // its heading still points down.
        if (sy > PULL_UP_ROW)
            w->y = vy + PULL_UP_ROW;
        pull_up(w);
        flicker(w);
        return true;
    case GUARDIAN1_WEAPON_AWAY:
        // Done once on arrival: the blade is stood upright and parked above the screen. After that
        // the weapon waits until the arm writes the returning state.
        if (w->work[WORK_STEP] == 0) {
            if (AnimInstance* m = model(w)) {
                reset_model(m);
                anim_scale_rotate(m, 1.0f, UPRIGHT);
            }
            w->work[WORK_STEP] = 1;
            w->y = vy - WAIT_ABOVE;
            w->floats[FLOAT_VX] = w->floats[FLOAT_VY] = 0.0f;
        }
        return true;
    // The x follows the hand each update while the y falls 6.25. With the hand 375 px below the
    // waiting height the fall meets it after 60 updates and, the test being strict, step 2 is set
    // in the 61st. The arm takes that step as the catch.
    case GUARDIAN1_WEAPON_RETURNING: {
        w->x = arm->x + arm->floats[ARM_FLOAT_DRAW_X] + HAND_X;
        const float hand = arm->y + arm->floats[ARM_FLOAT_DRAW_Y] + HAND_Y;
        if (w->work[WORK_STEP] != ARRIVED) {
            w->y += DROP;
            if (w->y > hand) {
                w->y = hand;
                w->work[WORK_STEP] = ARRIVED;
            }
        } else {
            w->y = hand;
        }
        return true;
    }
    default:
        return false;
    }
}

void guardian1_weapon_register_hitboxes(Task* w)
{
    if (!model(w))
        return;
    obj_refresh_scroll(w);
    float vx, vy;
    room_get_scroll(w->view, &vx, &vy);
    for (int k = 0; k < 3; k++) {
        const AnimPartState& p = part(w, k);
        const BoxSpec& s = blade_boxes[k];
        const float x = w->x - vx + p.x - s.reach, y = w->y - vy + p.y - s.reach;
        hitbox_register(HITBOX_CREATURE_ATTACK, w->ints[1], x, y, s.w, s.h, w, 0, 0, 0);
        // Parts 0 and 1 can be struck as well as hurt. The tip, part 2, only hurts.
        if (s.armour)
            hitbox_register(HITBOX_WEAPON_TARGET, 1, x, y, s.w, s.h, w, 0, 0, 0);
    }
}

void guardian1_weapon_draw(Task* w)
{
    AnimInstance* m = model(w);
    if (!m || w->state == GUARDIAN1_WEAPON_AWAY || w->state >= GUARDIAN1_WEAPON_END)
        return;
    // On the way back the first draw position, additive in flight, is left out. The last index of
    // a range is not drawn, so 1 to 3 means positions 1 and 2.
    if (w->state == GUARDIAN1_WEAPON_RETURNING) {
        gx_set_blend_preset(BLEND_ALPHA);
        anim_draw_part_range(w, m, 0.0f, 0.0f, 0.0f, 0.0f, 1, 3);
        return;
    }
    gx_set_blend_preset(BLEND_ADDITIVE);
    anim_draw_part_range(w, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1);
    gx_set_blend_preset(BLEND_ALPHA);
    anim_draw_part_range(w, m, 0.0f, 0.0f, 0.0f, 0.0f, 1, 3);
}
