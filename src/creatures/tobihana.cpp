/*
 * Runs a creature that rests, looks about and hops along in sine-shaped arcs, at times jumping
 * high or dropping through terrain to another floor. tobihana_update holds the standing states to
 * the floor, then runs the handler of the current state; a false result from it means the creature
 * is finished. A hop or fall ends in landing, then resting, which leads to the next hop or, after
 * a full series, to looking and a random choice of move. The handlers share the timer, step and
 * pass slots with different meanings, so whoever changes the state must leave them reset for the
 * next one.
 */
#include "creatures/tobihana.h"

#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr float PI = 3.14159265358979f;
// Rests are counted in updates. Each strength level takes REST_STEP off both, so level 2 gives 120
// - 30 = 90 and 80 - 30 = 50.
constexpr int32_t LONG_REST = 120, SHORT_REST = 80, REST_STEP = 15;
constexpr int32_t REST_CELL_EVERY = 5;
constexpr uint16_t REST_CELLS[4] = {4, 3, 2, 3};
constexpr uint16_t HOP_CELLS[4] = {5, 6, 7, 8};
constexpr int32_t LOOK_EVERY = 3, LOOKS = 2;
constexpr uint16_t CELL_LOOK = 1, CELL_LOOK_BACK = 4, CELL_REST = 4, CELL_LAND = 5, CELL_TOP = 7, CELL_FALL = 8,
                   CELL_TURN = 9, CELL_TURN_2 = 10, CELL_TURN_3 = 11;
constexpr int32_t CROUCH = 4, CROUCH_DUST = 3, SERIES = 3;
constexpr float ARC_HEIGHT = 8.0f;
// Arc values are degrees fed to a sine: below 180 the creature rises, beyond 180 it sinks, and
// near 270 it sinks at the full 8 px an update. Hops step by 8 and so stop at 272, falls step by 5
// and stop at exactly 270.
constexpr int32_t HOP_ARC_STEP = 8, FALL_ARC_STEP = 5, ARC_END = 270, ARC_TOP = 180, FALL_FROM = 180,
                  HIGH_JUMP_FROM = 90, FALL_LOOK = 200, HIGH_JUMP_LOOK = 120, HOP_RISING = 170, HOP_TOP = 200;
constexpr int32_t HIGH_CROUCH = 6;
constexpr float HOP_STEP = 3.0f;
constexpr float RIGHT_EDGE = 600.0f, HOP_BOTTOM = 460.0f, FALL_BOTTOM = 480.0f;
constexpr int32_t TURN_CELL_2 = 4, TURN_CELL_3 = 8, TURN_FACE = 11, TURN_END = 14;
constexpr int32_t LANDING = 3;
constexpr float FOOTING_LOST = 9.9f;
constexpr float DUST_X = 15.0f, DUST_Y = 40.0f, DUST_WIDTH = 30.0f;
constexpr CreatureSound SOUND_LAND = {161, 118.0f / 127.0f, 200.0f};
constexpr int32_t DEPTH_OFFSET = 6;
constexpr CreatureRect BODY = {5.0f, 0.0f, 30.0f, 40.0f};
constexpr CreatureRect CONTACT = {5.0f, 0.0f, 30.0f, 30.0f};
constexpr float DEFEAT_AT = 20.0f;

const CreatureLook tobihana_look = {
    .depth_offset = DEPTH_OFFSET,
    .sheet = CreatureSheet::system2,
    .late_sheet = CreatureSheet::area2,
    .late_shift_v = 40.0f,
    .anim_set = TOBIHANA_SET,
    .shift_slot = TOBIHANA_FLOAT_SHIFT,
    .work_slots = 9,
    .float_slots = 2,
    .update = tobihana_update,
    .after_hit = tobihana_hit,
    .draw = tobihana_draw,
    .post_update = tobihana_post_update,
};

void face_as_facing(Task* t)
{
    t->orient = creature_facing_right(t) ? CREATURE_MIRROR : 0;
}

float ground(Task* t)
{
    return coll_floor_distance(nullptr, t, 10.0f, 0.0f, 20, 40);
}

void dust(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + DUST_X, t->y + DUST_Y, DUST_WIDTH);
}

// Starting the arc at 180 makes the drop begin with no speed. Clearing the hop count breaks off
// the series, so the rest after landing is the long one.
void start_fall(Task* t)
{
    t->state = TOBIHANA_FALLING;
    t->work[TOBIHANA_WORK_ARC] = FALL_FROM;
    t->work[TOBIHANA_WORK_PASS] = 0;
    t->work[TOBIHANA_WORK_STEP] = 0;
    t->work[TOBIHANA_WORK_HOPS] = 0;
}

// Down on a floor `d` below: the landing pose, dust and the thud.
void land(Task* t, float d)
{
    t->state = TOBIHANA_LANDING;
    t->work[TOBIHANA_WORK_STEP] = 0;
    t->anim_seq = CELL_LAND;
    t->work[TOBIHANA_WORK_PASS] = 0;
    t->work[CREATURE_WORK_TIMER] = 0;
    face_as_facing(t);
    // Both callers pass a negative distance, meaning the feet are inside the floor: -3 lifts the
    // creature by 3 px.
    t->y += d;
    dust(t, 0);
    creature_play(SOUND_LAND);
}

// The cell changes every 5 updates, a 20-update cycle. A hop count of zero marks the end of a
// series and selects the long rest and then a look round; otherwise the short rest leads straight
// to the next hop.
void rest(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    int32_t& step = t->work[TOBIHANA_WORK_STEP];
    if (++counter % REST_CELL_EVERY == 0) {
        step = step >= 3 ? 0 : step + 1;
        t->anim_seq = REST_CELLS[step];
    }
    const bool series_over = t->work[TOBIHANA_WORK_HOPS] == 0;
    if (counter <= t->work[series_over ? TOBIHANA_WORK_LONG_REST : TOBIHANA_WORK_SHORT_REST])
        return;
    t->state = series_over ? TOBIHANA_LOOKING : TOBIHANA_HOPPING;
    step = 0;
    t->anim_seq = 0;
    counter = 0;
}

// Called by look, which has already zeroed the timer and the step; the crouches of the hop and the
// high jump count from there.
void decide(Task* t)
{
    t->work[TOBIHANA_WORK_HOPS] = 0;
    t->work[TOBIHANA_WORK_PASS] = 0;
    // 1000 is a multiple of 4, so the mask favours none of the four moves.
    switch (rng_below(1000) & 3) {
    case 0:
        t->state = TOBIHANA_HOPPING;
        return;
    case 1:
        t->state = TOBIHANA_HIGH_JUMP;
        t->work[TOBIHANA_WORK_ARC] = HIGH_JUMP_FROM;
        creature_set_depth(t, foreground_depth);
        return;
    case 2:
        // Dropping through the floor is chosen only when there is ground further down to land on;
        // otherwise it becomes a plain hop.
        if (!coll_find_ground_below(t)) {
            t->state = TOBIHANA_HOPPING;
            return;
        }
        t->state = TOBIHANA_FALLING;
        t->work[TOBIHANA_WORK_ARC] = FALL_FROM;
        creature_set_depth(t, foreground_depth);
        return;
    default:
        // The fourth move is a hop the other way: pass 1 makes hop_cell play the turn, beginning
        // in the crouch.
        t->work[CREATURE_WORK_FACING] ^= 1;
        t->work[TOBIHANA_WORK_PASS] = 1;
        t->work[TOBIHANA_WORK_TURN] = 0;
        t->state = TOBIHANA_HOPPING;
        return;
    }
}

// The pass slot counts rounds here: 2 rounds of 3 steps, 3 updates each, so the choice comes on
// the 18th update.
void look(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    if (++counter < LOOK_EVERY)
        return;
    counter = 0;
    int32_t& step = t->work[TOBIHANA_WORK_STEP];
    step++;
    if (step == 1) {
        t->anim_seq = CELL_LOOK;
    } else if (step == 2) {
        t->anim_seq = CELL_LOOK_BACK;
    } else {
        step = 0;
        if (++t->work[TOBIHANA_WORK_PASS] >= LOOKS)
            decide(t);
    }
}

// A turn in the air: the facing now, the picture at the turn's end.
void turn_in_air(Task* t)
{
    t->work[CREATURE_WORK_FACING] ^= 1;
    t->work[TOBIHANA_WORK_PASS] = 1;
    t->work[TOBIHANA_WORK_TURN] = 0;
}

// The step is taken first and undone if it went into a wall: the distance has the sign opposite to
// the movement, so adding it backs the creature out.
void hop_along(Task* t)
{
    if (creature_facing_right(t)) {
        t->x += HOP_STEP;
        const float d = coll_wall_distance(nullptr, t, 7.0f, 12.0f, 1, 26, 28);
        if (d < 0.0f) {
            t->x += d;
            turn_in_air(t);
        } else if (creature_screen_x(t) + HOP_STEP > RIGHT_EDGE) {
            // The edge test looks one step ahead: at screen x 598, 598 + 3 passes 600, so the
            // creature is set on the edge itself and turned.
            t->x = t->draw_x + RIGHT_EDGE;
            turn_in_air(t);
        }
    } else {
        t->x -= HOP_STEP;
        const float d = coll_wall_distance(nullptr, t, 7.0f, 12.0f, 0, 26, 28);
        if (d > 0.0f) {
            t->x += d;
            turn_in_air(t);
        } else if (creature_screen_x(t) - HOP_STEP < 0.0f) {
            t->x = t->draw_x;
            turn_in_air(t);
        }
    }
}

// With pass at 1 a turn is playing: counts 0 to 3, 4 to 7 and 8 to 14 show its three cells, and
// the mirroring follows the facing only at 11. Movement has already reversed by then, and a
// landing in mid-turn sets the mirroring itself.
void hop_cell(Task* t)
{
    if (t->work[TOBIHANA_WORK_PASS] != 1) {
        t->anim_seq = HOP_CELLS[t->work[TOBIHANA_WORK_STEP] & 3];
        return;
    }
    int32_t& turn = t->work[TOBIHANA_WORK_TURN];
    t->anim_seq = turn < TURN_CELL_2 ? CELL_TURN : turn < TURN_CELL_3 ? CELL_TURN_2 : CELL_TURN_3;
    if (turn == TURN_FACE)
        face_as_facing(t);
    if (turn == TURN_END)
        t->work[TOBIHANA_WORK_PASS] = 0;
    turn++;
}

// False once it has fallen out of the screen.
bool hop(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    int32_t& arc = t->work[TOBIHANA_WORK_ARC];
    if (++counter < CROUCH) {
        // The arc still holds the end value of the previous flight, so the crouch has to clear it
        // before the take-off on the 4th update.
        arc = 0;
        t->work[TOBIHANA_WORK_STEP] = 0;
        if (ground(t) > FOOTING_LOST) {
            start_fall(t);
            return true;
        }
        if (counter == CROUCH_DUST)
            dust(t, 1);
        hop_cell(t);
        return true;
    }
    // Screen y grows downwards, so a positive sine lifts. Unhindered, a hop climbs about 115 px
    // while the arc goes from 0 to 176.
    t->y -= ARC_HEIGHT * std::sin(float(arc) * PI / 180.0f);
    if (arc < ARC_END)
        arc += HOP_ARC_STEP;
    t->work[TOBIHANA_WORK_STEP] = arc < HOP_RISING ? 1 : arc < HOP_TOP ? 2 : 3;
    // Ceilings matter only on the way up and floors only on the way down, so a rising hop passes
    // up through a floor without landing on it.
    if (arc <= ARC_TOP) {
        const float up = coll_ceiling_distance(t, 10.0f, 10.0f, 20);
        if (up > 0.0f)
            t->y += up;
        if (creature_screen_y(t) < 0.0f)
            t->y = t->draw_y;
    } else {
        const float d = coll_floor_distance(nullptr, t, 11.0f, 0.0f, 18, 40);
        if (d < 0.0f) {
            int32_t& hops = t->work[TOBIHANA_WORK_HOPS];
            // Successive landings leave 1, 2, 3 and then 0, so a series is four hops with short
            // rests between them.
            hops = hops >= SERIES ? 0 : hops + 1;
            land(t, d);
            return true;
        }
        if (creature_screen_y(t) > HOP_BOTTOM)
            return false;
    }
    hop_along(t);
    hop_cell(t);
    return true;
}

// Through terrain and out: landing only on a floor met once through.
void pass_through(Task* t)
{
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    int32_t& pass = t->work[TOBIHANA_WORK_PASS];
    switch (pass) {
    case 0:
        // Pass 0 waits for the feet to enter terrain, which after a drop is the floor being left;
        // pass 1 waits until the body is clear of it.
        if (creature_terrain(coll_rect_solid(sx + 10.0f, sy + 36.0f, 20, 2)))
            pass = 1;
        return;
    case 1:
        if (!creature_terrain(coll_rect_solid(sx + 10.0f, sy + 2.0f, 20, 36)))
            pass = 2;
        return;
    default: {
        const float d = coll_floor_distance(nullptr, t, 10.0f, 2.0f, 20, 37);
        // The upper body must be clear as well, or the creature would be set down inside a thick
        // block.
        if (d >= 0.0f || creature_terrain(coll_rect_solid(sx + 10.0f, sy + 2.0f, 20, 20)))
            return;
        t->work[TOBIHANA_WORK_HOPS] = 0;
        land(t, d);
        // A drop or high jump chosen in decide is drawn at the foreground depth; this puts the
        // creature back at its usual one.
        creature_set_depth(t, object_depth_base + DEPTH_OFFSET);
        return;
    }
    }
}

bool fall(Task* t)
{
    int32_t& arc = t->work[TOBIHANA_WORK_ARC];
    t->y -= ARC_HEIGHT * std::sin(float(arc) * PI / 180.0f);
    if (arc < ARC_END)
        arc += FALL_ARC_STEP;
    if (arc >= FALL_LOOK)
        t->work[TOBIHANA_WORK_STEP] = 1;
    t->anim_seq = t->work[TOBIHANA_WORK_STEP] == 0 ? CELL_TOP : CELL_FALL;
    const float sy = creature_screen_y(t);
    if (sy < 0.0f)
        t->y = t->draw_y;
    else if (sy > FALL_BOTTOM)
        return false;
    pass_through(t);
    return true;
}

// After a crouch of 7 updates the arc starts at 90, so the jump leaves at full speed and slows to
// nothing at 180. That is 18 updates and about 96 px, less if the top of the screen stops it.
void high_jump(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    counter++;
    int32_t& step = t->work[TOBIHANA_WORK_STEP];
    if (step == 0) {
        t->anim_seq = CELL_TOP;
        if (counter > HIGH_CROUCH) {
            step = 1;
            counter = 0;
            t->work[TOBIHANA_WORK_PASS] = 0;
            dust(t, 1);
        }
        return;
    }
    int32_t& arc = t->work[TOBIHANA_WORK_ARC];
    t->y -= ARC_HEIGHT * std::sin(float(arc) * PI / 180.0f);
    if (arc < ARC_TOP)
        arc += FALL_ARC_STEP;
    if (arc >= HIGH_JUMP_LOOK) {
        step = 2;
        t->anim_seq = CELL_FALL;
    }
    if (arc >= ARC_TOP) {
        step = 0;
        counter = 0;
        // At the top the fall takes over with the arc at 180. Pass 2 lets it land on the first
        // floor it meets instead of going through one.
        t->work[TOBIHANA_WORK_PASS] = 2;
        t->state = TOBIHANA_FALLING;
    }
    if (creature_screen_y(t) < 0.0f)
        t->y = t->draw_y;
    // This has to come after the change to falling, since it may itself land the creature and that
    // state must stand.
    pass_through(t);
}

void landing(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    counter++;
    if (ground(t) > FOOTING_LOST) {
        start_fall(t);
        return;
    }
    if (counter <= LANDING) {
        t->anim_seq = CELL_LAND;
        return;
    }
    t->state = TOBIHANA_RESTING;
    t->work[TOBIHANA_WORK_STEP] = 0;
    counter = 0;
    t->anim_seq = CELL_REST;
    t->work[TOBIHANA_WORK_PASS] = 0;
}

}  // namespace

void tobihana_create(Task* t)
{
    creature_init(t, tobihana_look);
    t->anim_seq = CELL_REST;
    // The level is taken as it comes: it sets only the rests.
    t->work[TOBIHANA_WORK_LONG_REST] = LONG_REST - REST_STEP * t->ints[2];
    // From level 6 on this is negative or zero, and the short rest then ends on its first update.
    t->work[TOBIHANA_WORK_SHORT_REST] = SHORT_REST - REST_STEP * t->ints[2];
}

bool tobihana_update(Task* t)
{
    obj_refresh_scroll(t);
    // Standing states are lifted out of a floor that has come up into them, and a gap of up to 9.9
    // px is tolerated. Beyond that the state becomes falling before the switch, so the fall begins
    // in this same update.
    if (t->state == TOBIHANA_RESTING || t->state == TOBIHANA_LOOKING || t->state == TOBIHANA_LANDING) {
        const float d = ground(t);
        if (d < 0.0f)
            t->y += d;
        else if (d > FOOTING_LOST)
            start_fall(t);
    }
    switch (t->state) {
    case TOBIHANA_RESTING:
        rest(t);
        return true;
    case TOBIHANA_LOOKING:
        look(t);
        return true;
    case TOBIHANA_HOPPING:
        return hop(t);
    case TOBIHANA_FALLING:
        return fall(t);
    case TOBIHANA_HIGH_JUMP:
        high_jump(t);
        return true;
    case TOBIHANA_LANDING:
        landing(t);
        return true;
    default:
        t->anim_seq = TOBIHANA_CELL_DEAD;
        return creature_dying_step(t, creature_alpha(t) == 255);
    }
}

// No boxes are registered once life is gone, even if the state has not yet changed to dying.
void tobihana_post_update(Task* t)
{
    if (t->state == TOBIHANA_DYING || t->life <= 0)
        return;
    CreatureBoxes boxes;
    boxes.body = BODY;
    boxes.contact = CONTACT;
    boxes.contact_value = t->ints[4];
    creature_register_pair(t, boxes);
}

bool tobihana_hit(Task* t)
{
    const HitRule rule = {.spark = BODY,
                          .fade_ends_here = true,
                          .dying_state = TOBIHANA_DYING,
                          .point_x = DEFEAT_AT,
                          .point_y = DEFEAT_AT,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    return creature_after_hit(t, rule) != CreatureHit::gone;
}

void tobihana_draw(Task* t)
{
    creature_draw_cell(t, TOBIHANA_SET, t->floats[TOBIHANA_FLOAT_SHIFT], t->floats[TOBIHANA_FLOAT_SHIFT + 1], 0.0f,
                       0.0f);
}
