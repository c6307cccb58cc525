/*
 * Runs a ring of flying members, the controller that spawns them and the shots they fire. The
 * controller passes its parameters and itself to the members, then watches for the first one lost
 * and runs the ring's flag actions once. Members circle a shared centre on an ellipse that itself
 * turns, fire at intervals, and leave when the ring's flag becomes 1 or 2. Member and controller
 * hold each other by pointer and serial, so either can tell that the other has ended. A shot is
 * aimed once, at creation, and then flies straight.
 */
#include "creatures/rusalii.h"

#include <cmath>

#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/scriptdata.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float SPAWN_OFFSET = 20.0f;  // the members' centre from the controller's point
// Spreads the members along the ellipse: 53, 104, 155 degrees and so on.
constexpr int32_t FIRST_THETA = 53, THETA_APART = 51;
constexpr int32_t CELL_EVERY = 4;  // the cell steps once the counter is above it
constexpr uint16_t LAST_CELL = 14;
constexpr int32_t SHOT_EVERY = 300;
constexpr int16_t EFFECT_LIST = 14;
constexpr int SOUND_SHOT = 72;
constexpr float SOUND_SHOT_PITCH = 350.0f;
constexpr CreatureRect BODY = {-10, -15, 20, 30};
constexpr float DRAW_X = -20.0f, DRAW_Y = -23.0f;
// The shot: its speed, the player's aim point from its room position, its box
// (attribute word 32) and the screen it ends outside of.
constexpr float SHOT_SPEED = 3.14f;
constexpr float AIM_X = 20.0f, AIM_Y = 24.0f;
constexpr CreatureRect SHOT_BOX = {-10, -10, 20, 20};
constexpr int32_t SHOT_ATTRIBUTE = 32;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr int32_t SHOT_PHASES = 5;
constexpr uint16_t SHOT_CELLS[SHOT_PHASES] = {16, 17, 18, 17, 17};

// The member's hold on its controller.
constexpr CreatureParentLink RING = {0, RUSALII_WORK_RING_SERIAL};

const CreatureLook controller_look = {
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = RUSALII_MEMBERS,
    .update = rusalii_update,
    .queue_draw = nullptr,
};

const CreatureLook member_look = {
    .front = true,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .facing_param = -1,
    .work_slots = 9,
    .float_slots = 3,
    .update = rusalii_member_update,
    .after_hit = rusalii_member_hit,
    .draw = rusalii_member_draw,
    .destroy = rusalii_member_destroy,
    .post_update = rusalii_member_post_update,
};

const CreatureLook shot_look = {
    .front = true,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = rusalii_shot_update,
    .after_hit = fx_update_until_end_request,
    .draw = rusalii_shot_draw,
    .post_update = rusalii_shot_post_update,
};

float radians(int32_t degrees)
{
    return float(degrees) * (PI / 180.0f);
}

// A child of the member, where the member is, in its view.
void spawn_here(Task* t, int16_t list, TaskFn creator)
{
    // The position is set first because the spawn that follows takes it.
    creature_spawn_at(t->x, t->y);
    slot_spawn(list, creator)->view = t->view;
}

void flying_glow(Task* t)
{
    task_push_int(0);
    spawn_here(t, EFFECT_LIST, fx_flying_glow_create);
}

// The ring's flag at 1 or 2 sends the member away.
void watch_flag(Task* t)
{
    const uint8_t v = creature_watch_flag(t, t->ints[8], 0.0f, 0.0f);
    if (v != 1 && v != 2)
        return;
    t->state = v == 1 ? RUSALII_VANISHING : RUSALII_BURSTING;
    // The vanishing fade counts from here, so it must start at 0.
    t->work[RUSALII_WORK_GLOW_COUNT] = 0;
}

// One frame round the tilted ellipse, with the cell stepping every 5 frames.
void circle(Task* t)
{
    if (t->work[RUSALII_WORK_CELL_TIMER] > CELL_EVERY) {
        t->work[RUSALII_WORK_CELL_TIMER] = 0;
        t->anim_seq = t->anim_seq >= LAST_CELL ? 0 : uint16_t(t->anim_seq + 1);
    }
    int32_t& theta = t->work[RUSALII_WORK_THETA];
    // One subtraction is enough for steps up to 360: 359 plus 3 becomes 2. The tilt below can also
    // run backwards, so it is wrapped at both ends.
    theta += t->work[RUSALII_WORK_ORBIT_STEP];
    if (theta > 360)
        theta -= 360;
    int32_t& phi = t->work[RUSALII_WORK_PHI];
    phi += t->work[RUSALII_WORK_TILT_STEP];
    if (phi < 0)
        phi += 360;
    else if (phi > 360)
        phi -= 360;
    // Finds the point on an upright ellipse, then rotates it by phi. With radii 100 and 50 and
    // both angles at 90, a is 0 and b is 50, which lands 50 left of the centre. Working from the
    // stored centre keeps rounding from building up.
    const float a = float(t->ints[6]) * std::cos(radians(theta));
    const float b = float(t->ints[7]) * std::sin(radians(theta));
    const float c = std::cos(radians(phi)), s = std::sin(radians(phi));
    t->x = t->floats[RUSALII_FLOAT_CENTRE_X] + a * c - b * s;
    t->y = t->floats[RUSALII_FLOAT_CENTRE_Y] + a * s + b * c;
}

void shoot(Task* t)
{
    // Fires on the 301st update, then counts from 0 again.
    if (++t->work[RUSALII_WORK_SHOT_TIMER] <= SHOT_EVERY)
        return;
    t->work[RUSALII_WORK_SHOT_TIMER] = 0;
    task_push_int(0);
    spawn_here(t, t->list, rusalii_shot_create);
    creature_play_pitched(SOUND_SHOT, SOUND_SHOT_PITCH);
}

}  // namespace

// ---- the controller ----

void rusalii_create(Task* t)
{
    creature_init(t, controller_look);
    for (int i = 0; i < RUSALII_MEMBERS; i++) {
        // The order sets the member's ints: 0 its index, 1 to 5 the controller's 2 to 6, 6 and 7
        // the radii from the controller's 0 and 1, and 8 the ring's flag from the controller's 7.
        // Change it together with the code that reads them.
        for (int32_t v : {int32_t(i), t->ints[2], t->ints[3], t->ints[4], t->ints[5], t->ints[6], t->ints[0],
                          t->ints[1], t->ints[7]})
            task_push_int(v);
        task_push_ptr(t);
        creature_spawn_at(t->x + SPAWN_OFFSET, t->y + SPAWN_OFFSET);
        Task* member = slot_spawn(t->list, rusalii_member_create);
        // A member the pool did not give is not watched (serial 0): it was never there to be lost.
        if (creature_made(member)) {
            member->view = t->view;
            // Member i uses pointer slot i and work slot i, the same pair the update checks.
            creature_hold_child(t, member, {uint8_t(i), uint8_t(i)});
        } else {
            creature_hold_child(t, nullptr, {uint8_t(i), uint8_t(i)});
        }
    }
}

bool rusalii_update(Task* t)
{
    if (t->state != RUSALII_WATCHING)
        return true;
    for (int i = 0; i < RUSALII_MEMBERS; i++) {
        const CreatureParentLink member = {uint8_t(i), uint8_t(i)};
        // A serial of 0 means this member was not made, so its absence is no loss.
        if (t->work[i] == 0 || !creature_child_done(t, member))
            continue;
        t->ptrs[i] = nullptr;
        // Ends the watch, so later losses run nothing. If the actions set the ring's flag to 1 or
        // 2, the remaining members leave through watch_flag.
        t->state = RUSALII_DONE;
        // The ring is one foe: its actions run once, unless they have already set its flag.
        if (scriptdata_read_flag(t->ints[7]) == 0)
            flag_run_actions(flag_placement(t), 0);
        break;
    }
    return true;
}

// ---- a member ----

void rusalii_member_create(Task* t)
{
    creature_init(t, member_look);
    const int32_t i = t->ints[0];
    t->anim_seq = uint16_t(2 * i);
    t->work[RUSALII_WORK_THETA] = FIRST_THETA + THETA_APART * i;
    t->work[RUSALII_WORK_ORBIT_STEP] = t->ints[2] + 1;
    const bool odd = (i & 1) != 0;
    // Odd members turn their ellipse the other way and are mirrored.
    t->work[RUSALII_WORK_TILT_STEP] = odd ? -1 : 1;
    t->orient = odd ? CREATURE_MIRROR : 0;
    // The centre must be saved before the position moves out onto the ellipse.
    t->floats[RUSALII_FLOAT_CENTRE_X] = t->x;
    t->floats[RUSALII_FLOAT_CENTRE_Y] = t->y;
    const int32_t theta = t->work[RUSALII_WORK_THETA];
    t->x += float(t->ints[6]) * std::cos(radians(theta));
    t->y += float(t->ints[7]) * std::sin(radians(theta));
    t->floats[RUSALII_FLOAT_GHOST_SCALE] = 1.0f;
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[0]), RING);
    t->work[RUSALII_WORK_GHOST_ALPHA] = 255;
}

bool rusalii_member_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[RUSALII_WORK_CELL_TIMER]++;
    // Read before moving, so a change counts in the same frame: a vanishing member keeps circling,
    // a bursting one stops at once.
    if (t->state == RUSALII_WATCHING)
        watch_flag(t);
    if (t->state == RUSALII_WATCHING || t->state == RUSALII_VANISHING)
        circle(t);
    switch (t->state) {
    case RUSALII_WATCHING:
        shoot(t);
        return true;
    case RUSALII_VANISHING:
        return creature_flag_fade_green(t, ++t->work[RUSALII_WORK_GLOW_COUNT], flying_glow);
    case RUSALII_BURSTING:
        // This timer can serve as the fade's count because circle, which resets it, no longer runs
        // in this state.
        return creature_flag_fade_red(t, t->work[RUSALII_WORK_CELL_TIMER], flying_glow);
    default: {
        // The cell itself marks the first update of the defeat: it differs once, and setting it
        // makes later updates see false.
        const bool first = t->anim_seq != RUSALII_CELL_DEFEATED;
        t->anim_seq = RUSALII_CELL_DEFEATED;
        return creature_glow_fade_step(t, first, t->work[RUSALII_WORK_GHOST_ALPHA],
                                       t->floats[RUSALII_FLOAT_GHOST_SCALE]);
    }
    }
}

bool rusalii_member_hit(Task* t)
{
    const HitRule rule = {.spark = BODY,
                          .dying_state = RUSALII_DEFEATED,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

// A body box only: a member does not hurt by contact.
void rusalii_member_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    // Refreshed here because the box is placed on the screen, by subtracting the scroll.
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x + BODY.x, t->y - t->draw_y + BODY.y, BODY.width, BODY.height, 0,
               HITBOX_CREATURE_BODY);
}

void rusalii_member_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(RUSALII_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, DRAW_X, DRAW_Y);
    if (t->state != RUSALII_DEFEATED)
        return;
    const float s = t->floats[RUSALII_FLOAT_GHOST_SCALE];
    // The offset is scaled with the picture so the ghost keeps the same centre: at a scale of 1.5
    // it is drawn from -30, -34.5 instead of -20, -23.
    creature_draw_cell_alpha(t, RUSALII_SET, t->anim_seq, 0, s, 0.0f, 0.0f, DRAW_X * s, DRAW_Y * s,
                             uint8_t(t->work[RUSALII_WORK_GHOST_ALPHA]));
}

void rusalii_member_destroy(Task* t)
{
    // The controller may have ended first, so it is checked before being written to. Clearing its
    // pointer keeps it from holding an ended task; its serial for this member stays, which still
    // marks the member as one that existed.
    if (creature_parent_alive(t, RING)) {
        const int32_t i = t->ints[0];
        if (i >= 0 && i < RUSALII_MEMBERS)
            static_cast<Task*>(t->ptrs[0])->ptrs[i] = nullptr;
    }
    t->ptrs[0] = nullptr;
    slot_release(t, t->life);
}

// ---- the shot ----

void rusalii_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = SHOT_CELLS[0];
    // Without a player it flies straight right, to the view's edge.
    float angle = 0.0f;
    if (player_ref_valid && player_ref) {
        // Both points are room positions, so the scroll does not matter. Adding a full turn to a
        // negative angle leaves the direction unchanged.
        angle = std::atan2(player_ref->base_y + AIM_Y - t->y, player_ref->base_x + AIM_X - t->x);
        if (angle < 0.0f)
            angle += TWO_PI;
    }
    // The speed is the same in any direction: a target 30 right and 40 below gives 1.884 across
    // and 2.512 down.
    t->floats[RUSALII_FLOAT_SHOT_VX] = SHOT_SPEED * std::cos(angle);
    t->floats[RUSALII_FLOAT_SHOT_VY] = SHOT_SPEED * std::sin(angle);
}

bool rusalii_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (++t->work[RUSALII_WORK_CELL_TIMER] > CELL_EVERY) {
        t->work[RUSALII_WORK_CELL_TIMER] = 0;
        int32_t& phase = t->work[RUSALII_WORK_SHOT_PHASE];
        // Keeps the index inside the five phases; a full cycle takes 25 updates.
        phase = phase >= SHOT_PHASES - 1 ? 0 : phase + 1;
        t->anim_seq = SHOT_CELLS[phase];
    }
    t->x += t->floats[RUSALII_FLOAT_SHOT_VX];
    t->y += t->floats[RUSALII_FLOAT_SHOT_VY];
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Returning false ends the shot once its centre leaves the screen; the edges themselves still
    // count as inside.
    return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
}

// Value 0: it neither hurts the player nor is stopped by the shield.
void rusalii_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_register(HITBOX_BLOCKABLE_SHOT, 0, t->x - t->draw_x + SHOT_BOX.x, t->y - t->draw_y + SHOT_BOX.y,
                    SHOT_BOX.width, SHOT_BOX.height, t, 0, SHOT_ATTRIBUTE, 0);
}

void rusalii_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    // Drawn from the corner of its hit box, so picture and box start at the same point.
    anim_draw_cell(RUSALII_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, SHOT_BOX.x, SHOT_BOX.y);
}
