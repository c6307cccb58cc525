/*
 * Drives a creature that idles on its floor and then crouches into one of four leaps: a low hop, a
 * jump up, a drop, or an aimed leap at the player. The leap is chosen when the crouch begins and
 * kept in the LEAP work slot, which becomes the state when the crouch ends; landings lead back to
 * idling. The update counts the shared timer up before the states run, so a state that needs a
 * fresh wait sets it to 0 on entry. In a low hop y stays at floor level and a separate offset
 * carries the height, which the probe, boxes and drawing add.
 */
#include "creatures/monocoli.h"

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr uint16_t MONOCOLI_SET = 60;
constexpr uint16_t CELL_LAST_IDLE = 2, CELL_CROUCH = 3, CELL_AIR = 4, CELL_TURN = 5, CELL_COMING_DOWN = 6,
                   CELL_LEAP_LANDED = 7, CELL_DEFEATED = 8;
constexpr int32_t DELAY_BASE = 8, WAIT_BASE = 220, WAIT_STEP = 45;
constexpr float HOLD_LIMIT = 9.9f;
constexpr float FALL_STEP = 0.25f, FALL_MAX = 8.0f;
constexpr float HOP_SPEED = 0.95f;
constexpr float VIEW_RIGHT = 600.0f, DROP_END = 420.0f;
constexpr float ROOM_PROBE = 80.0f;
constexpr CreatureRect BOX = {5, 0, 30, 40};
constexpr CreatureSound SOUND_AIM = {160, 1.0f, 50.0f};
constexpr CreatureSound SOUND_LAND = {161, 118.0f / 127.0f, -125.0f};
constexpr CreatureSound SOUND_COME_DOWN = {17, 1.0f, 150.0f};

float& hop(Task* t)
{
    return t->floats[MONOCOLI_FLOAT_HOP];
}

float floor_probe(Task* t)
{
    // The probe's feet are at y + hop + 40, so the same test serves the low hop and the states
    // where the offset is 0.
    return coll_floor_distance(nullptr, t, 11.0f, t->floats[MONOCOLI_FLOAT_HOP], 18, 40);
}

void fall_faster(Task* t)
{
    float& vy = t->floats[MONOCOLI_FLOAT_VY];
    // The leaps start at multiples of 0.25, so the speed reaches 8 exactly and stays there.
    if (vy < FALL_MAX)
        vy += FALL_STEP;
}

// A level's drop of the view: no terrain in the 38 x 38 rectangle `dy` away.
bool room_at(const Task* t, float dy)
{
    return !(coll_rect_solid(t->x - t->draw_x + 1.0f, t->y - t->draw_y + dy, 38, 38) & COLL_TERRAIN_BIT);
}

void leap(Task* t, float vy, int32_t leap)
{
    t->floats[MONOCOLI_FLOAT_VY] = vy;
    t->work[MONOCOLI_WORK_LEAP] = leap;
}

void choose_leap(Task* t)
{
    // Draws 1, 2, 5 and 7 prefer going up, 0, 3, 4 and 6 prefer going down, and 8 and 9 go
    // straight to the low hop. A preferred way without room gives place to the other: draw 5 with
    // terrain above and room below becomes a drop. With no room either way it hops.
    const int r = rng_below(10);
    const bool above = room_at(t, -ROOM_PROBE), below = room_at(t, ROOM_PROBE);
    const bool up_first = r == 1 || r == 2 || r == 5 || r == 7;
    const bool down_first = r == 0 || r == 3 || r == 4 || r == 6;
    if (up_first && above)
        leap(t, -6.0f, MONOCOLI_JUMP_UP);
    else if ((up_first || down_first) && below)
        leap(t, 0.0f, MONOCOLI_DROP);
    else if (down_first && above)
        leap(t, -6.0f, MONOCOLI_JUMP_UP);
    else
        leap(t, -4.0f, MONOCOLI_HOP);
}

void land(Task* t, float f)
{
    // The caller passes a negative distance, which lifts the feet onto the floor. The timer
    // restarts so that the crouched cell is held for delay + 1 updates.
    t->y += f;
    t->anim_seq = CELL_CROUCH;
    t->state = MONOCOLI_LANDING;
    t->work[CREATURE_WORK_TIMER] = 0;
    creature_play(SOUND_LAND);
    fx_spawn_dust_burst(t, 0, t->x + 20.0f, t->y + 40.0f, 40.0f);
}

// The player test: true when it aims a leap at the player.
bool aim(Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float px = player_ref->base_x, py = player_ref->base_y;
    // Positive ty means the player is higher. The leap needs the player 46 to 120 above or 60 to
    // 120 below, and less than 80 ahead on the side it faces, so a player at about its own level
    // sets nothing off.
    const float ty = t->y - py;
    const float o = t->work[CREATURE_WORK_FACING] ? px - t->x : t->x - px;
    if (!((ty > 46.0f && ty < 120.0f) || (ty > -120.0f && ty < -60.0f)) || !(o > 0.0f && o < 80.0f))
        return false;
    t->state = MONOCOLI_CROUCH;
    t->anim_seq = CELL_CROUCH;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[MONOCOLI_WORK_LEAP] = MONOCOLI_LEAP;
    creature_play(SOUND_AIM);
    const float sy = t->y - t->draw_y, psy = py - t->draw_y;
    const bool below = ty <= 0.0f;
    // h is the fall from the top of the arc to the player's height. The arc is taken as 7 pixels
    // high for a player below and 124 for one above, and its top is held at the view's upper edge
    // because leap_at_player stops y there.
    const float h = below ? psy - (sy - 7.0f > 0.0f ? sy - 7.0f : 0.0f) : psy - (sy - 124.0f > 0.0f ? sy - 124.0f : 0.0f);
    const int32_t rise = below ? 8 : 32;
    t->floats[MONOCOLI_FLOAT_VY] = below ? -2.0f : -8.0f;
    int32_t n = 32;
    for (int32_t i = 0; i < 32; i++) {
        // i(i + 1) / 8 is the distance fallen in i frames at 0.25 a frame. With screen y 300 and
        // the player 100 above, h is 200 - 176 = 24, and i = 14 is the first to pass it with
        // 26.25; if none does, n stays 32.
        if (float(i * (i + 1)) / 8.0f > h) {
            n = i;
            break;
        }
    }
    // The sideways speed spreads the distance over rise and fall together: in the same example 32
    // + 14 = 46 frames, so a player 46 pixels ahead gives 1 pixel a frame.
    const float vx = o / float(n + rise);
    t->floats[MONOCOLI_FLOAT_VX] = t->x > px ? -vx : vx;
    t->floats[MONOCOLI_FLOAT_LANDING] = py - 20.0f;
    return true;
}

void idle(Task* t)
{
    // The player test comes before the wait, so an aimed leap can start at any point of the
    // idling.
    if (aim(t))
        return;
    if (++t->work[MONOCOLI_WORK_IDLE] > t->work[MONOCOLI_WORK_WAIT]) {
        choose_leap(t);
        t->anim_seq = CELL_CROUCH;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[MONOCOLI_WORK_IDLE] = 0;
        t->state = MONOCOLI_CROUCH;
        return;
    }
    if (t->work[CREATURE_WORK_TIMER] > t->work[MONOCOLI_WORK_DELAY]) {
        t->work[CREATURE_WORK_TIMER] = 0;
        if (++t->anim_seq > CELL_LAST_IDLE)
            t->anim_seq = 0;
    }
}

void low_hop(Task* t)
{
    const int32_t d = t->work[MONOCOLI_WORK_DELAY];
    hop(t) += t->floats[MONOCOLI_FLOAT_VY];
    fall_faster(t);
    int32_t& facing = t->work[CREATURE_WORK_FACING];
    // The walls and the floor's edge are tested at floor level, without the hop offset. The facing
    // turns at once, while the picture turns later through the phases below, which borrow the idle
    // counter; the crouch has set it to 0 for that.
    if (coll_move_simple(uint8_t(facing != 0), t, HOP_SPEED, 10.0f, 0.0f, 20.0f, 40.0f) != COLL_MOVE_FREE) {
        facing = facing ? 0 : 1;
        t->work[MONOCOLI_WORK_IDLE] = 1;
        t->anim_seq = CELL_TURN;
        t->work[CREATURE_WORK_TIMER] = 0;
    }
    int32_t& phase = t->work[MONOCOLI_WORK_IDLE];
    if (phase == 1 && t->work[CREATURE_WORK_TIMER] > d) {
        t->orient ^= CREATURE_MIRROR;
        phase = 2;
    } else if (phase == 2 && t->work[CREATURE_WORK_TIMER] > d) {
        t->anim_seq = CELL_AIR;
        phase = 0;
    }
    if (t->floats[MONOCOLI_FLOAT_VY] > 0.0f) {
        if (const float f = floor_probe(t); f < 0.0f) {
            // Taking the offset into y keeps the feet in place when hop goes to 0. On a level
            // floor the hop ends with an offset of 4.25 and f of -4.25, so y does not change.
            const float offset = hop(t);
            hop(t) = 0.0f;
            // The hop may land before the turn has run its phases, so the mirror is set from the
            // facing here.
            t->orient = facing ? CREATURE_MIRROR : 0;
            land(t, f + offset);
        }
    }
}

// States 3 and 4; false when a drop left the bottom of the view.
bool fall(Task* t)
{
    t->y += t->floats[MONOCOLI_FLOAT_VY];
    fall_faster(t);
    const float vy = t->floats[MONOCOLI_FLOAT_VY];
    if (t->state == MONOCOLI_JUMP_UP) {
        if (t->y - t->draw_y < 0.0f)
            t->y = t->draw_y;
    } else if (t->y - t->draw_y > DROP_END) {
        // Only a drop can leave through the bottom; a jump up is instead held at the top of the
        // view.
        return false;
    }
    // A jump up probes as soon as it descends. A drop waits until its speed is above 4, after 17
    // updates and 34 pixels, so that the floor it stood on does not catch it again.
    if (vy > (t->state == MONOCOLI_JUMP_UP ? 0.0f : 4.0f)) {
        if (const float f = floor_probe(t); f < 0.0f)
            land(t, f);
    }
    return true;
}

void leap_at_player(Task* t)
{
    t->x += t->floats[MONOCOLI_FLOAT_VX];
    if (t->x < t->draw_x)
        t->x = t->draw_x;
    if (t->x > t->draw_x + VIEW_RIGHT)
        t->x = t->draw_x + VIEW_RIGHT;
    t->y += t->floats[MONOCOLI_FLOAT_VY];
    fall_faster(t);
    if (t->y < t->draw_y)
        t->y = t->draw_y;
    if (t->floats[MONOCOLI_FLOAT_VY] <= 0.0f)
        return;
    t->anim_seq = CELL_COMING_DOWN;
    if (t->y <= t->floats[MONOCOLI_FLOAT_LANDING])
        return;
    if (const float f = floor_probe(t); f < 0.0f) {
        t->y += f;
        t->anim_seq = CELL_LEAP_LANDED;
        t->state = MONOCOLI_LEAP_LANDING;
        hop(t) = 0.0f;
        t->work[CREATURE_WORK_TIMER] = 0;
        creature_play(SOUND_COME_DOWN);
        fx_spawn_dust_burst(t, 2, t->x + 20.0f, t->y + 40.0f, 40.0f);
    }
}

}  // namespace

void monocoli_create(Task* t)
{
    const CreatureLook look = {
        .work_slots = 6,
        .float_slots = 4,
        .update = monocoli_update,
        .after_hit = monocoli_hit,
        .draw = monocoli_draw,
        .post_update = monocoli_post_update,
    };
    creature_init(t, look);
    // The level is taken as it comes: below 0 it only lengthens the waits.
    const int32_t s = t->ints[2];
    // Level 0 gives a delay of 8 and a wait of 220, level 2 gives 6 and 130. From level 5 the wait
    // is negative, so a leap is chosen on the first idle update.
    t->work[MONOCOLI_WORK_DELAY] = DELAY_BASE - s;
    t->work[MONOCOLI_WORK_WAIT] = WAIT_BASE - WAIT_STEP * s;
}

bool monocoli_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    const int32_t d = t->work[MONOCOLI_WORK_DELAY];
    switch (t->state) {
    case MONOCOLI_IDLE:
    case MONOCOLI_CROUCH:
    case MONOCOLI_LANDING:
    case MONOCOLI_LEAP_LANDING:
        // On the ground it follows the floor by up to 9.9 pixels up to a gap; beyond that it
        // drops, and a leap chosen during a crouch is given up. The new state already runs in the
        // second switch of this update.
        if (const float f = floor_probe(t); f > HOLD_LIMIT) {
            t->floats[MONOCOLI_FLOAT_VY] = 0.0f;
            t->state = MONOCOLI_DROP;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[MONOCOLI_WORK_IDLE] = 0;
        } else {
            t->y += f;
        }
        break;
    default:
        break;
    }
    switch (t->state) {
    case MONOCOLI_IDLE:
        idle(t);
        break;
    case MONOCOLI_CROUCH:
        if (t->work[CREATURE_WORK_TIMER] > d) {
            // The idle slot must be 0 here because the low hop reads it as its turn phase.
            t->state = t->work[MONOCOLI_WORK_LEAP];
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[MONOCOLI_WORK_IDLE] = 0;
            t->anim_seq = CELL_AIR;
            fx_spawn_dust_burst(t, 1, t->x + 20.0f, t->y + 40.0f, 40.0f);
        }
        break;
    case MONOCOLI_HOP:
        low_hop(t);
        break;
    case MONOCOLI_JUMP_UP:
    case MONOCOLI_DROP:
        return fall(t);
    case MONOCOLI_LEAP:
        leap_at_player(t);
        break;
    case MONOCOLI_LANDING:
    case MONOCOLI_LEAP_LANDING:
        if (t->work[CREATURE_WORK_TIMER] > d) {
            t->state = MONOCOLI_IDLE;
            t->anim_seq = 0;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[MONOCOLI_WORK_IDLE] = 0;
        }
        break;
    default: {
        // The defeated cell doubles as the mark that dying has begun, so first is true on a single
        // update.
        const bool first = t->anim_seq != CELL_DEFEATED;
        t->anim_seq = CELL_DEFEATED;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

void monocoli_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    const bool coming_down = t->state == MONOCOLI_LEAP && t->floats[MONOCOLI_FLOAT_VY] > 0.0f;
    // The descending half of an aimed leap has its own contact damage, int 5; otherwise int 4
    // applies. The box moves with the hop offset, as the picture does.
    creature_register_pair(t, {BOX.x, hop(t), BOX.width, BOX.height}, coming_down ? t->ints[5] : t->ints[4]);
}

void monocoli_draw(Task* t)
{
    obj_refresh_scroll(t);
    gx_set_blend_preset(2);
    anim_draw_cell(MONOCOLI_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, hop(t));
}

bool monocoli_hit(Task* t)
{
    const HitRule rule = {.spark = {BOX.x, hop(t), BOX.width, BOX.height},
                          .dying_state = MONOCOLI_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 20.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[6]};
    creature_after_hit(t, rule);
    return true;
}
