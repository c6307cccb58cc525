/*
 * Drives a creature that walks a floor, takes off, chases the player's position, and then either
 * lands on a perch or brakes to fire waves of shots from a turning ring. satan_update counts the
 * shared timer and hands the update to the handler for the current state; the handlers change
 * state themselves. Walking leads to turning or flying, flying to perching or firing, perching
 * back to walking and firing back to flying. The restless count paces these choices, and one spin
 * slot serves as both turn step and ring angle, so it is zeroed before each use. Shots are
 * separate tasks with their own create, update and draw.
 */
#include "creatures/satan.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/halpas.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int32_t PERIOD_BASE = 9;
constexpr float WALK_STEP = 0.33f, FLY_STEP = 0.78f;
constexpr CreatureRect FEET = {10, 10, 20, 30};
constexpr CreatureRect BODY = {5, 8, 30, 32};
// Updates on the restless count before a draw is made. A failed draw takes RETRY or PERCH_RETRY
// off the count instead of clearing it, so the next draw comes that many updates later.
constexpr int32_t RESTLESS_AFTER = 120;
constexpr int32_t FLY_AFTER = 400;
constexpr int32_t RETRY = 60, PERCH_RETRY = 30;
constexpr int DRAW_RANGE = 10;
constexpr uint16_t CELL_LAST_WALK = 5, CELL_FLY = 6, CELL_LAST_FLY = 8, CELL_TURN = 9, CELL_AGAINST = 10;
constexpr uint16_t CELL_TAKE_OFF = 11, CELL_STOP = 12, CELL_STOP_2 = 13, CELL_FIRE = 14;
constexpr int32_t RING_FIRST = 16, RING_SECOND = 17, RING_LAST = 18;
// Shares of the remaining gap closed per step by close_on, not speeds in pixels.
constexpr float SPEED_CLOSE = 0.024f;
constexpr float PERCH_SPEED = 0.4f;
constexpr float SETTLED = 25.0f;  // squared distance
constexpr int32_t FOLLOW_PERIOD = 5;
constexpr float FACING_SHARE = 0.35f;
constexpr float SMOOTHING = 0.0378f;
constexpr float HOLD_RIGHT = 600.0f, HOLD_BOTTOM = 440.0f;
constexpr float STOPPED = 0.1f;
constexpr float STOP_LOSS = 0.124f;
constexpr int32_t RING_FADE_IN = 15, RING_HALF = 100, RING_HALF_SET = 115, RING_FULL = 255, RING_FADE_OUT = 5;
// Timer limits for the ring cells. The timer gains 2 per update during the waves, so 21 lasts 11
// updates and 4 lasts 2.
constexpr int32_t RING_FIRST_UNTIL = 21, RING_NEXT_UNTIL = 4;
constexpr float MUZZLE = 20.0f, MUZZLE_RADIUS = 30.0f;
constexpr CreatureSound SOUND_WAVE = {128, 1.0f, 225.0f};
constexpr float DUST_X = 20.0f, DUST_Y = 40.0f, DUST_WIDTH = 40.0f;
constexpr float DEFEAT_AT = 20.0f;
constexpr float DRAW_Y = -2.0f;
constexpr float RING_WIDE = -20.0f, RING_NARROW = -10.0f;
// The perch search: 20 px steps, rows within 140..420, spots within -1..620.
constexpr int PERCH_STEP = 20, PERCH_REACH = 7, PERCH_ROWS = 4;
constexpr int PERCH_TOP = 140, PERCH_BOTTOM = 420, PERCH_LEFT = -1, PERCH_RIGHT = 620;

constexpr float SHOT_TOP_STEP = 1.24f;
constexpr float SHOT_CLOSE = 0.075f;
constexpr float SHOT_DRAW_X = -15.0f, SHOT_DRAW_Y = -3.0f;

const CreatureLook satan_look = {
    .anim_set = SATAN_SET,
    .second_look_cell = SATAN_SECOND_LOOK_CELL,
    .shift_slot = SATAN_FLOAT_SHIFT,
    .work_slots = 9,
    .float_slots = 7,
    .update = satan_update,
    .after_hit = satan_hit,
    .draw = satan_draw,
    .post_update = satan_post_update,
};

// The float arguments 3 and 4 (the texel shift) are kept.
const CreatureLook shot_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .float_slots = 3,
    .update = satan_shot_update,
    .after_hit = girtablilu_update_until_killed,
    .draw = satan_shot_draw,
    .post_update = halpas_register_shot_hitbox,
};

// Sets the logical facing and the drawn mirroring together. Movement reads the first and drawing
// the second, so they must agree outside the middle of a turn.
void face(Task* t, bool right)
{
    t->work[CREATURE_WORK_FACING] = right ? 1 : 0;
    t->orient = right ? CREATURE_MIRROR : 0;
}

// Closes a fixed share of the gap, so the value slows as it nears the goal and does not pass it
// with the shares used here. From 0 towards 0.78 with share 0.024 the first step gives about
// 0.019.
void close_on(float& v, float goal, float share)
{
    v += (goal - v) * share;
}

// Cycles cells 6, 7, 8. Any later cell also falls back to 6, which is how the take-off cell 11 and
// the against cell 10 give way to flapping at the next beat.
void flap(Task* t)
{
    if (creature_timer_over(t, t->work[SATAN_WORK_PERIOD]))
        t->anim_seq = t->anim_seq < CELL_LAST_FLY ? uint16_t(t->anim_seq + 1) : CELL_FLY;
}

// Steps along the floor in the facing direction, and turns as soon as the move is not free. The
// restless count survives a turn, so pacing a short floor does not hold off the take-off.
void walk(Task* t)
{
    const CreatureRect& f = FEET;
    if (coll_move(t, uint8_t(creature_facing_right(t)), t->floats[SATAN_FLOAT_WALK], f.x, f.y, f.width, f.height, 0, 1) !=
        COLL_MOVE_FREE) {
        t->state = SATAN_TURNING;
        t->anim_seq = CELL_TURN;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[SATAN_WORK_SPIN] = 0;
        return;
    }
    if (creature_timer_over(t, t->work[SATAN_WORK_PERIOD]))
        t->anim_seq = t->anim_seq >= CELL_LAST_WALK ? 0 : uint16_t(t->anim_seq + 1);
    int32_t& restless = t->work[SATAN_WORK_RESTLESS];
    if (++restless <= RESTLESS_AFTER)
        return;
    // At 121 a failed draw puts the count back to 61, so the next draw falls 60 updates later.
    if (!creature_draw_among(rng_below(DRAW_RANGE), {4, 6, 8})) {
        restless -= RETRY;
        return;
    }
    // Flight builds up from zero towards its top speed in follow.
    t->floats[SATAN_FLOAT_FLY] = 0.0f;
    t->state = SATAN_FLYING;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SATAN_WORK_SPIN] = 0;
    t->work[SATAN_WORK_RING_ALPHA] = 0;
    restless = 0;
    t->anim_seq = CELL_TAKE_OFF;
}

// Takes two timer periods: the first flips only the picture, the second flips the facing and
// resumes walking. Both are toggles, so the turn must run to its end for the two to match again.
void turn(Task* t)
{
    if (!creature_timer_over(t, t->work[SATAN_WORK_PERIOD]))
        return;
    const int32_t step = ++t->work[SATAN_WORK_SPIN];
    if (step == 1) {
        t->orient ^= CREATURE_MIRROR;
    } else if (step == 2) {
        t->work[CREATURE_WORK_FACING] ^= 1;
        t->anim_seq = 0;
        t->state = SATAN_WALKING;
    }
}

// Chases the player's base position. While the player is not here the last target stays, so flight
// goes on towards that point.
void follow(Task* t)
{
    int32_t& restless = t->work[SATAN_WORK_RESTLESS];
    restless++;
    flap(t);
    close_on(t->floats[SATAN_FLOAT_FLY], t->floats[SATAN_FLOAT_FLY_TOP], SPEED_CLOSE);
    if (creature_player_here()) {
        t->floats[SATAN_FLOAT_TARGET_X] = player_ref->base_x;
        t->floats[SATAN_FLOAT_TARGET_Y] = player_ref->base_y;
    }
    satan_fly_toward(t, true, FOLLOW_PERIOD);
    if (restless <= FLY_AFTER)
        return;
    const int r = rng_below(DRAW_RANGE);
    if (creature_draw_among(r, {1, 2})) {
        // The restless count is left high on success, since perch clears it on landing. A failed
        // search keeps the chase going and draws again 30 updates later.
        if (satan_find_perch(t))
            t->state = SATAN_PERCHING;
        else
            restless -= PERCH_RETRY;
    } else if (creature_draw_among(r, {6, 8, 9})) {
        t->state = SATAN_FIRING;
        t->work[SATAN_WORK_SPIN] = 0;
        t->work[SATAN_WORK_RING_ALPHA] = 0;
        t->work[SATAN_WORK_RING_CELL] = RING_FIRST;
        restless = 0;
    } else {
        restless -= RETRY;
    }
}

// Glides to the spot satan_find_perch stored, easing the speed towards 0.4. Within 5 px it snaps
// to the spot, settles on the floor and starts walking with fresh counts.
void perch(Task* t)
{
    flap(t);
    satan_fly_toward(t, false, 0);
    close_on(t->floats[SATAN_FLOAT_FLY], PERCH_SPEED, SPEED_CLOSE);
    const float dx = t->floats[SATAN_FLOAT_TARGET_X] - t->x, dy = t->floats[SATAN_FLOAT_TARGET_Y] - t->y;
    if (dx * dx + dy * dy >= SETTLED)
        return;
    t->x = t->floats[SATAN_FLOAT_TARGET_X];
    t->y = t->floats[SATAN_FLOAT_TARGET_Y];
    const CreatureRect& f = FEET;
    // The perch test only asks for floor somewhere in a strip under the spot, so the remaining
    // distance is added here.
    t->y += coll_floor_distance(nullptr, t, f.x, f.y, int32_t(f.width), int32_t(f.height));
    t->anim_seq = 0;
    creature_set_depth(t, object_depth_base + satan_look.depth_offset);
    t->state = SATAN_WALKING;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SATAN_WORK_RESTLESS] = 0;
    fx_spawn_dust_burst(t, 0, t->x + DUST_X, t->y + DUST_Y, DUST_WIDTH);
}

// Fires one wave, its shots 90 degrees apart, starting at the ring's current angle. Each starts 30
// px from the point 20 px right of and below the position, already on its own heading.
void fire_wave(Task* t)
{
    int32_t v = t->work[SATAN_WORK_SPIN];
    for (int k = 0; k < SATAN_WAVE_SHOTS; k++) {
        const float a = float(v) * (PI / 180.0f);
        // Arguments are pushed before the spawn, and their order fixes the shot's slots: integer 0
        // is the heading in degrees and integer 1 the speed level. The three zero floats fill
        // slots 0 to 2 so that the texel shift lands in 3 and 4.
        task_push_int(v);
        task_push_int(t->ints[6]);
        task_push_int(t->ints[7]);
        for (int i = 0; i < 3; i++)
            task_push_float(0.0f);
        task_push_float(t->floats[SATAN_FLOAT_SHIFT]);
        task_push_float(t->floats[SATAN_FLOAT_SHIFT + 1]);
        creature_spawn_at(t->x + MUZZLE + MUZZLE_RADIUS * std::cos(a), t->y + MUZZLE + MUZZLE_RADIUS * std::sin(a));
        Task* shot = slot_spawn(t->list, satan_shot_create);
        if (creature_made(shot))
            shot->view = t->view;
        // Keeps the angle within 0..360: 200 is followed by 290, then 20.
        v = v < 271 ? v + 90 : v - 270;
    }
    creature_play(SOUND_WAVE);
}

// One step of the ring's cycle while waves remain: true when it moved on.
bool ring_step(Task* t, int32_t until)
{
    if (t->work[CREATURE_WORK_TIMER] < until)
        return false;
    // Restarting the timer makes each cell's time count from its own start.
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// Runs in phases told apart by the cell shown: brake, fade the ring in over two cells, fire the
// waves, fade the ring out and fly again. The flying cells left over from the chase match no case,
// so they start the sequence.
void fire(Task* t)
{
    float& speed = t->floats[SATAN_FLOAT_FLY];
    // Braking loses 12.4 percent of the speed per update while still steering for the last target.
    // From 0.78 it takes 16 updates to drop to 0.1 or less, after which the position is no longer
    // moved.
    if (speed > STOPPED) {
        flap(t);
        satan_fly_toward(t, false, 0);
        speed -= speed * STOP_LOSS;
        return;
    }
    int32_t& spin = t->work[SATAN_WORK_SPIN];
    // The ring turns one degree per update, downwards when facing right and upwards when facing
    // left. The wraps hold it within 0..360, the range fire_wave starts from.
    if (creature_facing_right(t)) {
        if (--spin < 0)
            spin += 360;
    } else if (++spin > 360) {
        spin -= 360;
    }
    int32_t& alpha = t->work[SATAN_WORK_RING_ALPHA];
    int32_t& ring = t->work[SATAN_WORK_RING_CELL];
    int32_t& waves = t->work[SATAN_WORK_WAVES];
    switch (t->anim_seq) {
    case CELL_STOP:
        alpha += RING_FADE_IN;
        // Seven steps of 15 reach 105, which is then set to 115. The next cell needs ten more
        // steps and is capped at 255, so the value still fits the byte used for drawing.
        if (alpha >= RING_HALF) {
            alpha = RING_HALF_SET;
            t->anim_seq = CELL_STOP_2;
        }
        return;
    case CELL_STOP_2:
        alpha += RING_FADE_IN;
        if (alpha >= RING_FULL) {
            alpha = RING_FULL;
            t->anim_seq = CELL_FIRE;
            t->work[SATAN_WORK_RESTLESS] = 0;
            t->work[CREATURE_WORK_TIMER] = 0;
            waves = 0;
        }
        return;
    case CELL_FIRE:
        break;
    default:
        t->anim_seq = CELL_STOP;
        t->work[CREATURE_WORK_TIMER] = 0;
        spin = 0;
        alpha = 0;
        t->work[SATAN_WORK_RESTLESS] = 0;
        ring = RING_FIRST;
        return;
    }
    if (waves < SATAN_WAVES) {
        // satan_update has already counted once, so the timer gains 2 per update. One wave cycle
        // takes 11 + 2 + 2 = 15 updates, and the shots leave as the second ring cell ends.
        t->work[CREATURE_WORK_TIMER]++;  // twice as fast here
        if (ring == RING_FIRST && ring_step(t, RING_FIRST_UNTIL)) {
            ring = RING_SECOND;
        } else if (ring == RING_SECOND && ring_step(t, RING_NEXT_UNTIL)) {
            fire_wave(t);
            ring = RING_LAST;
        } else if (ring == RING_LAST && ring_step(t, RING_NEXT_UNTIL)) {
            waves++;
            ring = RING_FIRST;
        }
        return;
    }
    // Fading from 255 by 5 takes 51 updates. The state changes only at zero, so no ring is left
    // showing in flight.
    alpha -= RING_FADE_OUT;
    if (alpha >= 1)
        return;
    alpha = 0;
    t->state = SATAN_FLYING;
    t->anim_seq = CELL_FLY;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SATAN_WORK_RESTLESS] = 0;
    waves = 0;
}

// A spot qualifies: free 40 x 40, with floor under its middle.
bool perch_free(float x, float y)
{
    return !creature_terrain(coll_rect_solid(x, y, 39, 39)) && creature_terrain(coll_rect_solid(x + 10.0f, y + 39.0f, 19, 9));
}

// Rounds to the nearest multiple of 20, with a tie going down: 30 gives 20 and 31 gives 40.
int to_grid(float v)
{
    const int p = int(v);
    const int rem = p % PERCH_STEP;
    return rem <= PERCH_STEP / 2 ? p - rem : p + (PERCH_STEP - rem);
}

}  // namespace

// Steers towards the target with inertia: the wanted velocity has length SATAN_FLOAT_FLY, while
// the real one only drifts towards it. The position moves on every call, but the velocity is
// corrected only once the count passes the period.
void satan_fly_toward(Task* t, bool show_turning, int32_t period)
{
    int32_t& smoothing = t->work[SATAN_WORK_SMOOTHING];
    smoothing++;
    float a = std::atan2(t->floats[SATAN_FLOAT_TARGET_Y] - t->y, t->floats[SATAN_FLOAT_TARGET_X] - t->x);
    if (a < 0.0f)
        a += 2.0f * PI;
    const float speed = t->floats[SATAN_FLOAT_FLY];
    const float gx = std::cos(a) * speed, gy = std::sin(a) * speed;
    float& vx = t->floats[SATAN_FLOAT_VX];
    float& vy = t->floats[SATAN_FLOAT_VY];
    bool against = false;
    if (!creature_facing_right(t)) {
        if (gx > 0.0f) {
            against = true;
            // The body turns right only once its real speed has caught up with 35 percent of the
            // wanted one. With a wanted 0.78 that means above 0.273, which prevents flicker when
            // the target changes sides briefly.
            if (vx > FACING_SHARE * gx)
                face(t, true);
        } else {
            against = vx > -FACING_SHARE * gx;
        }
    } else if (gx >= 0.0f) {
        against = vx < FACING_SHARE * gx;
    } else {
        against = true;
        if (vx < -FACING_SHARE * gx)
            face(t, false);
    }
    // Callers flap first, so this cell replaces the wing cell for the update.
    if (against && show_turning)
        t->anim_seq = CELL_AGAINST;
    // Period 5 corrects the velocity on every sixth call, period 0 on each call.
    if (smoothing > period) {
        smoothing = 0;
        close_on(vx, gx, SMOOTHING);
        close_on(vy, gy, SMOOTHING);
    }
    t->x += vx;
    t->y += vy;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // The limits are in screen space, so the clamped value gets the draw offset added back. The
    // velocity is kept, so a body held at an edge must first lose it before moving away.
    t->x = t->draw_x + std::clamp(sx, 0.0f, HOLD_RIGHT);
    t->y = t->draw_y + std::clamp(sy, 0.0f, HOLD_BOTTOM);
}

// Searches outwards on a 20 px grid, from one to seven columns to either side and up to four rows
// up, then down. A near column is tried with all its rows before a farther one, and the creature's
// own column is never tried. On failure the stored target is untouched.
bool satan_find_perch(Task* t)
{
    const int gx = to_grid(creature_screen_x(t)), gy = to_grid(creature_screen_y(t));
    auto found = [&](int x, int y) {
        if (x <= PERCH_LEFT || x >= PERCH_RIGHT || !perch_free(float(x), float(y)))
            return false;
        // The search works in screen coordinates but the target is kept in the same space as the
        // position, hence the added offset.
        t->floats[SATAN_FLOAT_TARGET_X] = float(x) + t->draw_x;
        t->floats[SATAN_FLOAT_TARGET_Y] = float(y) + t->draw_y;
        return true;
    };
    for (int i = 1; i <= PERCH_REACH; i++) {
        const int step = PERCH_STEP * i;
        for (int j = 0; j <= PERCH_ROWS; j++) {
            const int y = gy - PERCH_STEP * j;
            if (y < PERCH_TOP)
                break;
            if (found(gx + step, y) || found(gx - step, y))
                return true;
        }
        for (int j = 0; j <= PERCH_ROWS; j++) {
            const int y = gy + PERCH_STEP * j;
            if (y > PERCH_BOTTOM)
                break;
            if (found(gx - step, y) || found(gx + step, y))
                return true;
        }
    }
    return false;
}

// Level 2, for instance, gives a cell period of 7, a walking speed of 0.99 and a top flying speed
// of 2.34. A non-zero parameter 10 starts the creature in the air.
void satan_create(Task* t)
{
    creature_init(t, satan_look);
    // Below level 0 the speeds would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    t->work[SATAN_WORK_PERIOD] = PERIOD_BASE - s;
    t->floats[SATAN_FLOAT_WALK] = WALK_STEP * float(s + 1);
    t->floats[SATAN_FLOAT_FLY_TOP] = FLY_STEP * float(s + 1);
    t->work[SATAN_WORK_RING_CELL] = RING_FIRST;
    if (t->ints[10]) {
        t->anim_seq = CELL_FLY;
        creature_set_depth(t, foreground_depth);
        t->state = SATAN_FLYING;
    }
}

bool satan_update(Task* t)
{
    obj_refresh_scroll(t);
    // Counted once before the handler runs; a handler that sets the timer to 0 therefore sees 1 on
    // the next update.
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case SATAN_WALKING:
        walk(t);
        return true;
    case SATAN_TURNING:
        turn(t);
        return true;
    case SATAN_FLYING:
        follow(t);
        return true;
    case SATAN_PERCHING:
        perch(t);
        return true;
    case SATAN_FIRING:
        fire(t);
        return true;
    default:
        // Any state not listed above is treated as dying, and only here can the result differ from
        // true.
        return creature_dying_step(t, creature_alpha(t) == 255);
    }
}

void satan_post_update(Task* t)
{
    // A defeated body is no longer registered while it goes through its dying state.
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[4]);
}

// The block rule compares state numbers, so the ground states must stay numbered up to
// SATAN_TURNING and the airborne ones above it.
bool satan_hit(Task* t)
{
    // A block's blow counts only on the ground.
    const HitRule rule = {.spark = BODY,
                          .ignore_block = t->state > SATAN_TURNING,
                          .dying_state = SATAN_DYING,
                          .point_x = DEFEAT_AT,
                          .point_y = DEFEAT_AT,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    // The dying state begins with a fresh timer, whatever the interrupted state had counted.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// Draws the body, then the ring over it with its own blend and the spin as its angle. The last
// ring cell uses a larger offset than the other two.
void satan_draw(Task* t)
{
    const float u = t->floats[SATAN_FLOAT_SHIFT], v = t->floats[SATAN_FLOAT_SHIFT + 1];
    creature_draw_cell(t, SATAN_SET, u, v, 0.0f, DRAW_Y);
    const int32_t alpha = t->work[SATAN_WORK_RING_ALPHA];
    if (alpha < 1)
        return;
    const int32_t ring = t->work[SATAN_WORK_RING_CELL];
    const float offset = ring == RING_LAST ? RING_WIDE : RING_NARROW;
    gx_set_blend_preset(4);
    creature_draw_cell_alpha(t, SATAN_SET, uint16_t(ring), uint16_t(t->work[SATAN_WORK_SPIN]), 1.0f, u, v, offset,
                             offset, uint8_t(alpha));
}

void satan_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = SATAN_SHOT_CELL;
    // The heading is stored in radians for movement, while integer 0 stays in degrees for drawing
    // the rotated cell. Speed level 2 gives a top speed of 3.72.
    t->floats[SATAN_SHOT_FLOAT_HEADING] = float(t->ints[0]) * (PI / 180.0f);
    // Below level 0 the speed would run backwards.
    t->floats[SATAN_SHOT_FLOAT_TOP] = SHOT_TOP_STEP * float(std::max(t->ints[1], 0) + 1);
}

// Flies along a fixed heading while the speed closes 7.5 percent of its gap to the top per update.
// The velocity must be in float slots 0 and 1 before creature_shot_fly is called. A shot no longer
// in state 0 returns false at once.
bool satan_shot_update(Task* t)
{
    if (t->state != 0)
        return false;
    float& speed = t->floats[SATAN_SHOT_FLOAT_SPEED];
    close_on(speed, t->floats[SATAN_SHOT_FLOAT_TOP], SHOT_CLOSE);
    const float heading = t->floats[SATAN_SHOT_FLOAT_HEADING];
    t->floats[0] = std::cos(heading) * speed;
    t->floats[1] = std::sin(heading) * speed;
    return creature_shot_fly(t);
}

void satan_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(SATAN_SET, t->anim_seq, t, uint16_t(t->ints[0]), 1.0f, 1.0f, t->floats[SATAN_SHOT_FLOAT_SHIFT],
                   t->floats[SATAN_SHOT_FLOAT_SHIFT + 1], SHOT_DRAW_X, SHOT_DRAW_Y);
}
