/*
 * Moves a creature that runs back and forth on land, leaps into water it meets, swims there after
 * the player and leaps out again. hippocamp_update refreshes the scroll, counts the timer and
 * calls the handler of the current state, which moves the creature, corrects it against screen and
 * terrain and may change the state. HIPPOCAMP_WORK_STEP holds the puff kind when running, the
 * phase when leaping and the chase flag when swimming, so a change between these uses resets it to
 * 0.
 */
#include "creatures/hippocamp.h"

#include <algorithm>
#include <cmath>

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

// Speeds change by 1/40 of the top per update, so braking from top speed v takes 40 updates and
// covers 19.5 v. Looking 20 v ahead is just enough: at level 4 the run is 3.2, the look-ahead 64
// px and the braking way 62.4 px.
constexpr double RUN_SPEED_EXACT = 0.64, SWIM_SPEED_EXACT = 1.45, AHEAD_PER_SPEED = 20.0;
constexpr float RUN_SPEED = float(RUN_SPEED_EXACT), SWIM_SPEED = float(SWIM_SPEED_EXACT), ACCEL_PER_SPEED = 0.025f;
constexpr float CHASE_EXTRA = 14400.0f, STEER = 0.123f, STEER_MAX = 1.25f;
constexpr float LEAP_TURN = 2.4f, LEVEL_TURN = 3.2f;
constexpr int32_t RUN_BASE_DELAY = 5, SWIM_BASE_DELAY = 4, PUFF_KINDS = 5;
// The right edge is 640 less 60 px, the same width that ahead_clear adds to reach the creature's
// front.
constexpr float RIGHT_EDGE = 580.0f, BOTTOM_EDGE = 440.0f;
constexpr uint16_t LAST_RUN_CELL = 3, SWIM_CELL = 4, LAST_SWIM_CELL = 7, BRAKE_CELL = 8, SLOW_BRAKE_CELL = 9;
constexpr int SPLASH_SIZE = 56;
constexpr float SPLASH_PITCH = 200.0f;
constexpr CreatureRect RUN_BOX = {2, 10, 56, 30}, SWIM_BOX = {1, 10, 58, 30}, BODY = {7, 10, 40, 30};

const CreatureLook hippocamp_look = {
    .life_param = 4,
    .work_slots = 8,
    .float_slots = 9,
    .update = hippocamp_update,
    .after_hit = hippocamp_hit,
    .draw = hippocamp_draw,
    .post_update = hippocamp_register_hitboxes,
};

bool right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] == 1;
}

uint8_t cell_at(const Task* t, float dx, float dy)
{
    return coll_cell_at(creature_screen_x(t) + dx, creature_screen_y(t) + dy);
}

bool water_code(uint8_t c)
{
    return c >= 5 && c <= 9;
}

// The wall query along the facing with the box; true when it pushed it back.
bool wall_push(Task* t, CreatureRect box)
{
    const bool r = right(t);
    const float w = coll_wall_distance(nullptr, t, box.x, box.y, r ? 1 : 0, int32_t(box.width), int32_t(box.height));
    // The distance is signed by direction: an overlap is negative facing right and positive facing
    // left. Adding it moves the creature back out, so -3 facing right takes 3 px off x.
    if (r ? w < 0.0f : w > 0.0f) {
        t->x += w;
        return true;
    }
    return false;
}

// Held to screen x 0..580, else pushed out of a wall ahead; true when a wall pushed it.
bool hold_on_screen(Task* t, CreatureRect box)
{
    // A screen edge gives false, as just a wall counts as a push. The turn at an edge comes from
    // ahead_clear, which fails when the look-ahead leaves the screen.
    if (!right(t) && creature_screen_x(t) < 0.0f) {
        t->x = t->draw_x;
        return false;
    }
    if (right(t) && creature_screen_x(t) > RIGHT_EDGE) {
        t->x = t->draw_x + RIGHT_EDGE;
        return false;
    }
    return wall_push(t, box);
}

void move_along_facing(Task* t)
{
    const float v = t->floats[HIPPOCAMP_FLOAT_SPEED];
    t->x += right(t) ? v : -v;
}

// Tests a strip of the given length in front of the creature, 30 px high. Facing right with ahead
// 64, screen x 516 still fits (576 + 64 = 640) and 517 does not.
bool ahead_clear(const Task* t, int32_t ahead)
{
    const float x = right(t) ? creature_screen_x(t) + 60.0f : creature_screen_x(t) - float(ahead);
    if (x < 0.0f || x + float(ahead) > 640.0f)
        return false;
    return (coll_rect_hits_terrain(x, creature_screen_y(t) + 10.0f, ahead, 30) & 0x80) == 0;
}

void grow(float& v, float by, float top)
{
    v = std::min(v + by, top);
}

// Stops at exactly 0, which braking tests for with ==.
void brake(Task* t, float by)
{
    float& v = t->floats[HIPPOCAMP_FLOAT_SPEED];
    v = std::max(v - by, 0.0f);
}

void start_braking(Task* t, int32_t state)
{
    t->work[CREATURE_WORK_TIMER] = 0;
    t->anim_seq = BRAKE_CELL;
    t->state = state;
}

// The cool-down keeps running and swimming from braking again at once, while the creature is still
// close to what made it turn.
void turn(Task* t, int32_t state, uint16_t cell)
{
    t->work[CREATURE_WORK_TIMER] = 0;
    creature_turn(t);
    t->work[HIPPOCAMP_WORK_COOL] = HIPPOCAMP_TURN_COOL;
    t->state = state;
    t->anim_seq = cell;
}

void cool_down(Task* t)
{
    if (t->work[HIPPOCAMP_WORK_COOL] > 0)
        t->work[HIPPOCAMP_WORK_COOL]--;
}

bool cooled(const Task* t)
{
    return t->work[HIPPOCAMP_WORK_COOL] < 1;
}

// The leap angle toward its target by the step; true once it is there.
bool turn_leap(Task* t, float step)
{
    float& a = t->floats[HIPPOCAMP_FLOAT_LEAP];
    const float target = t->floats[HIPPOCAMP_FLOAT_TARGET];
    // The clamp lands exactly on the target, so the equality below is met even when the way is no
    // whole number of steps.
    a = a < target ? std::min(a + step, target) : std::max(a - step, target);
    return a == target;
}

// y grows downward, so 45 degrees points down to the right, 135 down to the left, 315 up to the
// right and 225 up to the left.
void leap_velocity(Task* t)
{
    const float a = t->floats[HIPPOCAMP_FLOAT_LEAP] * float(M_PI) / 180.0f;
    const float v = t->floats[HIPPOCAMP_FLOAT_SPEED];
    t->floats[HIPPOCAMP_FLOAT_VX] = std::cos(a) * v;
    t->floats[HIPPOCAMP_FLOAT_VY] = std::sin(a) * v;
}

void splash(Task* t, float row)
{
    fx_spawn_debris_burst(SPLASH_SIZE, t->depth, t->view, 0, creature_screen_x(t) + 2.0f, row,
                          t->floats[HIPPOCAMP_FLOAT_VX], t->floats[HIPPOCAMP_FLOAT_VY]);
    creature_play_pitched(HIPPOCAMP_SOUND_SPLASH, SPLASH_PITCH);
}

// The leap takes on the full swimming speed at once, even from a slow run. The velocity is not set
// here; the leap's handler derives it from the angle on each update.
void start_leap(Task* t, int32_t state, float right_from, float right_to, float left_from, float left_to)
{
    t->floats[HIPPOCAMP_FLOAT_SPEED] = t->floats[HIPPOCAMP_FLOAT_SWIM];
    t->state = state;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[HIPPOCAMP_WORK_STEP] = 0;
    t->anim_seq = SWIM_CELL;
    t->floats[HIPPOCAMP_FLOAT_LEAP] = right(t) ? right_from : left_from;
    t->floats[HIPPOCAMP_FLOAT_TARGET] = right(t) ? right_to : left_to;
}

void push_up_from_floor(Task* t)
{
    const float f = coll_floor_distance(nullptr, t, RUN_BOX.x, RUN_BOX.y, int32_t(RUN_BOX.width),
                                        int32_t(RUN_BOX.height));
    if (f < 0.0f)
        t->y += f;
}

bool push_down_from_ceiling(Task* t, float y_offset)
{
    const float c = coll_ceiling_distance(t, 2.0f, y_offset, 56);
    if (c > 0.0f)
        t->y += c;
    return c > 0.0f;
}

void running(Task* t)
{
    cool_down(t);
    grow(t->floats[HIPPOCAMP_FLOAT_SPEED], t->floats[HIPPOCAMP_FLOAT_RUN] * ACCEL_PER_SPEED,
         t->floats[HIPPOCAMP_FLOAT_RUN]);
    move_along_facing(t);
    if (wall_push(t, RUN_BOX) && cooled(t)) {
        start_braking(t, HIPPOCAMP_BRAKING);
        return;
    }
    if (!ahead_clear(t, t->work[HIPPOCAMP_WORK_RUN_AHEAD]) && cooled(t)) {
        start_braking(t, HIPPOCAMP_BRAKING);
    } else if (creature_timer_over(t, t->work[HIPPOCAMP_WORK_RUN_DELAY])) {
        t->anim_seq = t->anim_seq >= LAST_RUN_CELL ? 0 : uint16_t(t->anim_seq + 1);
        int32_t& kind = t->work[HIPPOCAMP_WORK_STEP];
        fx_spawn_fading_sprite(uint16_t(kind), t->depth, t->view, creature_screen_x(t) + (right(t) ? 2.0f : 58.0f),
                               creature_screen_y(t) + 30.0f);
        kind = (kind + 1) % PUFF_KINDS;
    }
    // The state is tested again because a brake may have begun just above; a creature that is
    // already braking does not leap.
    if (t->state == HIPPOCAMP_RUNNING && hippocamp_in_water(t)) {
        start_leap(t, HIPPOCAMP_LEAPING_IN, 20.0f, 45.0f, 160.0f, 135.0f);
        t->work[HIPPOCAMP_WORK_COOL] = 0;
    }
}

// Both braking states: slower until it stops and turns.
void braking(Task* t, float accel, CreatureRect box, int32_t next_state, uint16_t next_cell)
{
    brake(t, accel);
    move_along_facing(t);
    hold_on_screen(t, box);
    if (t->floats[HIPPOCAMP_FLOAT_SPEED] == 0.0f)
        turn(t, next_state, next_cell);
    else if (t->floats[HIPPOCAMP_FLOAT_SPEED] < float(t->work[HIPPOCAMP_WORK_RUN_DELAY]) * 0.5f)
        t->anim_seq = SLOW_BRAKE_CELL;
}

// Phase 0 dives until the point (30, 20) is in water, phase 1 finishes the turn to the dive angle,
// and phase 2 levels out and starts the swim. Levelling from 45 degrees at 3.2 a step takes 15
// updates.
void leaping_in(Task* t)
{
    int32_t& phase = t->work[HIPPOCAMP_WORK_STEP];
    if (phase < 2) {
        // turn_leap has to stand first: it must also turn the angle in phase 0, when the second
        // test fails.
        if (turn_leap(t, LEAP_TURN) && phase == 1) {
            t->floats[HIPPOCAMP_FLOAT_TARGET] = right(t) ? 0.0f : 180.0f;
            phase = 2;
        }
    } else if (turn_leap(t, LEVEL_TURN)) {
        t->state = HIPPOCAMP_SWIMMING;
        t->work[CREATURE_WORK_TIMER] = 0;
        phase = 0;
    }
    leap_velocity(t);
    t->x += t->floats[HIPPOCAMP_FLOAT_VX];
    t->y += t->floats[HIPPOCAMP_FLOAT_VY];
    hold_on_screen(t, SWIM_BOX);
    if (t->floats[HIPPOCAMP_FLOAT_VY] > 0.0f) {
        if (creature_screen_y(t) > BOTTOM_EDGE)
            t->y = t->draw_y + BOTTOM_EDGE;
        else
            push_up_from_floor(t);
    }
    // Only while still leaping: the update that levels it out into the swim has
    // phase 0 again, and would splash a second time and start a chase.
    if (t->state == HIPPOCAMP_LEAPING_IN && phase == 0 && cell_at(t, 30.0f, 20.0f) == HIPPOCAMP_WATER) {
        phase = 1;
        splash(t, coll_floor10(creature_screen_y(t) + 20.0f));
    }
}

// Changes the vertical speed: toward the player when chasing, by 0.123 an update up to 1.25, else
// back to 0 without passing it. swimming adds the speed to y before it calls this, so a change
// acts from the next update.
void steer(Task* t)
{
    float& vy = t->floats[HIPPOCAMP_FLOAT_VY];
    if (t->work[HIPPOCAMP_WORK_STEP] != 0 && player_ref_valid && player_ref) {
        vy += player_ref->base_y < t->y ? -STEER : STEER;
        vy = std::clamp(vy, -STEER_MAX, STEER_MAX);
    } else {
        vy = vy > 0.0f ? std::max(vy - STEER, 0.0f) : std::min(vy + STEER, 0.0f);
    }
    if (vy < 0.0f) {
        if (creature_screen_y(t) < 0.0f)
            t->y = t->draw_y;
        else
            push_down_from_ceiling(t, 10.0f);
    } else if (vy > 0.0f) {
        if (creature_screen_y(t) > BOTTOM_EDGE)
            t->y = t->draw_y + BOTTOM_EDGE;
        else
            push_up_from_floor(t);
    }
}

void swimming(Task* t)
{
    grow(t->floats[HIPPOCAMP_FLOAT_SPEED], t->floats[HIPPOCAMP_FLOAT_SWIM] * ACCEL_PER_SPEED,
         t->floats[HIPPOCAMP_FLOAT_SWIM]);
    cool_down(t);
    move_along_facing(t);
    const bool pushed = hold_on_screen(t, SWIM_BOX);
    if (cooled(t) && (pushed || !ahead_clear(t, t->work[HIPPOCAMP_WORK_SWIM_AHEAD])))
        start_braking(t, HIPPOCAMP_BRAKING_IN_WATER);
    t->y += t->floats[HIPPOCAMP_FLOAT_VY];
    // Kept at the surface: a little above the water, it sinks onto the surface row.
    if (cell_at(t, 30.0f, 20.0f) != HIPPOCAMP_WATER) {
        for (int k = 1; k <= 9; k++) {
            if (cell_at(t, 0.0f, 20.0f + float(k)) == HIPPOCAMP_WATER) {
                t->y = coll_floor10(t->y + float(k));
                break;
            }
        }
    }
    steer(t);
    // Braking may have begun above. The cell, the leap and the chase are then left alone, but the
    // vertical correction has already run.
    if (t->state != HIPPOCAMP_SWIMMING)
        return;
    if (creature_timer_over(t, t->work[HIPPOCAMP_WORK_SWIM_DELAY]))
        t->anim_seq = t->anim_seq >= LAST_SWIM_CELL ? SWIM_CELL : uint16_t(t->anim_seq + 1);
    if (!hippocamp_in_water(t)) {
        t->work[HIPPOCAMP_WORK_STEP] = 0;
        // With ints[1] set the creature does not leap out; hippocamp_create also starts it
        // swimming.
        if (t->ints[1] == 0)
            start_leap(t, HIPPOCAMP_LEAPING_OUT, 340.0f, 315.0f, 200.0f, 225.0f);
        return;
    }
    // During the cool-down the chase flag keeps its last value.
    if (t->work[HIPPOCAMP_WORK_COOL] != 0 || !player_ref_valid || !player_ref)
        return;
    const float px = player_ref->base_x + 20.0f, py = player_ref->base_y + 24.0f;
    const float dx = px - (t->x + 30.0f), dy = py - (t->y + 20.0f);
    // Both sides are squared, which saves the root. At level 0 the limit is 29 x 29 + 14400 =
    // 15241, about 123 px. A player who is near but behind makes the creature brake and turn.
    const bool near = dx * dx + dy * dy < t->floats[HIPPOCAMP_FLOAT_CHASE];
    t->work[HIPPOCAMP_WORK_STEP] = near ? 1 : 0;
    if (near && (right(t) ? dx < 0.0f : dx > 0.0f))
        start_braking(t, HIPPOCAMP_BRAKING_IN_WATER);
}

// The vertical speed is not applied while braking, but it is kept, and the swim goes on with it
// after the turn.
void braking_in_water(Task* t)
{
    const float f = coll_floor_distance(nullptr, t, RUN_BOX.x, RUN_BOX.y, int32_t(RUN_BOX.width),
                                        int32_t(RUN_BOX.height));
    if (f < 0.0f)
        t->y += f;
    else
        push_down_from_ceiling(t, 10.0f);
    braking(t, t->floats[HIPPOCAMP_FLOAT_SWIM] * ACCEL_PER_SPEED, SWIM_BOX, HIPPOCAMP_SWIMMING, SWIM_CELL);
}

// The vertical speed counts just in phase 0. Once the point (30, 20) is out of the water, y is set
// by the surface row, and the remaining phases move the creature sideways while the angle levels
// out.
void leaping_out(Task* t)
{
    grow(t->floats[HIPPOCAMP_FLOAT_SPEED], t->floats[HIPPOCAMP_FLOAT_SWIM] * ACCEL_PER_SPEED,
         t->floats[HIPPOCAMP_FLOAT_SWIM]);
    int32_t& phase = t->work[HIPPOCAMP_WORK_STEP];
    if (phase < 2) {
        if (turn_leap(t, LEAP_TURN) && phase == 1) {
            // The target is 360 and not 0: from 315 the angle then rises by 45 degrees, where 0
            // would send it the long way round through the downward angles.
            t->floats[HIPPOCAMP_FLOAT_TARGET] = right(t) ? 360.0f : 180.0f;
            phase = 2;
        }
    } else if (turn_leap(t, LEVEL_TURN)) {
        t->state = HIPPOCAMP_RUNNING;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->floats[HIPPOCAMP_FLOAT_SPEED] = t->floats[HIPPOCAMP_FLOAT_RUN];
        phase = 0;
        t->anim_seq = 0;
    }
    leap_velocity(t);
    t->x += t->floats[HIPPOCAMP_FLOAT_VX];
    if (phase == 0)
        t->y += t->floats[HIPPOCAMP_FLOAT_VY];
    hold_on_screen(t, SWIM_BOX);
    if (t->floats[HIPPOCAMP_FLOAT_VY] < 0.0f) {
        if (creature_screen_y(t) < 0.0f)
            t->y = t->draw_y;
        else
            push_down_from_ceiling(t, 9.0f);
    }
    if (t->state == HIPPOCAMP_LEAPING_OUT && phase == 0 && !water_code(cell_at(t, 30.0f, 20.0f))) {
        phase = 1;
        const float row = coll_floor10(creature_screen_y(t) + 20.0f);
        splash(t, row + 10.0f);
        t->y = t->draw_y + row - 20.0f;
    }
}

}  // namespace

bool hippocamp_in_water(Task* t)
{
    obj_refresh_scroll(t);  // the draw leaves the screen position in the scroll copy
    return water_code(cell_at(t, 20.0f, 24.0f));
}

void hippocamp_create(Task* t)
{
    creature_init(t, hippocamp_look);
    // A negative level would bring the speeds to 0 or below.
    const int32_t level = std::max(t->ints[3], 0);
    const float run = float(level + 1) * RUN_SPEED, swim = float(level + 1) * SWIM_SPEED;
    t->floats[HIPPOCAMP_FLOAT_RUN] = run;
    t->floats[HIPPOCAMP_FLOAT_SWIM] = swim;
    // In doubles, so that 20R and 20W cut to the whole pixels they are (3.2 x 20 = 64).
    t->work[HIPPOCAMP_WORK_RUN_AHEAD] = int32_t(double(level + 1) * double(RUN_SPEED_EXACT) * AHEAD_PER_SPEED);
    t->work[HIPPOCAMP_WORK_SWIM_AHEAD] = int32_t(double(level + 1) * double(SWIM_SPEED_EXACT) * AHEAD_PER_SPEED);
    const float swim_ahead = float(t->work[HIPPOCAMP_WORK_SWIM_AHEAD]);
    t->floats[HIPPOCAMP_FLOAT_CHASE] = swim_ahead * swim_ahead + CHASE_EXTRA;
    t->work[HIPPOCAMP_WORK_RUN_DELAY] = RUN_BASE_DELAY - level;
    t->work[HIPPOCAMP_WORK_SWIM_DELAY] = SWIM_BASE_DELAY - level;
    if (t->ints[1] != 0) {
        t->anim_seq = SWIM_CELL;
        t->state = HIPPOCAMP_SWIMMING;
        t->floats[HIPPOCAMP_FLOAT_SPEED] = swim;
    } else {
        t->floats[HIPPOCAMP_FLOAT_SPEED] = run;
        t->y += 10.0f;
    }
}

bool hippocamp_update(Task* t)
{
    obj_refresh_scroll(t);
    // Counted before the handler runs, so the delay tests see this update included; state changes
    // set it back to 0.
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case HIPPOCAMP_RUNNING: running(t); break;
    case HIPPOCAMP_BRAKING:
        braking(t, t->floats[HIPPOCAMP_FLOAT_RUN] * ACCEL_PER_SPEED, RUN_BOX, HIPPOCAMP_RUNNING, 0);
        break;
    case HIPPOCAMP_LEAPING_IN: leaping_in(t); break;
    case HIPPOCAMP_SWIMMING: swimming(t); break;
    case HIPPOCAMP_BRAKING_IN_WATER: braking_in_water(t); break;
    case HIPPOCAMP_LEAPING_OUT: leaping_out(t); break;
    default: {
        // The cell doubles as the mark of the first dying update.
        const bool first = t->anim_seq != HIPPOCAMP_DEAD_CELL;
        t->anim_seq = HIPPOCAMP_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    if (t->state == HIPPOCAMP_LEAPING_IN || t->state == HIPPOCAMP_LEAPING_OUT) {
        const float a = std::trunc(t->floats[HIPPOCAMP_FLOAT_LEAP]);
        // Facing left, the angle is turned by half a circle for drawing: 160 becomes 340 and 200
        // becomes 20.
        t->floats[HIPPOCAMP_FLOAT_DRAW_ANGLE] = right(t) ? a : (a <= 180.0f ? a + 180.0f : a - 180.0f);
    }
    return true;
}

bool hippocamp_hit(Task* t)
{
    const HitRule rule = {
        .spark = BODY,
        .dying_state = HIPPOCAMP_DYING,
        .point_x = 20.0f,
        .point_y = 20.0f,
        .drop_kind = uint8_t(t->ints[2]),
        .drop_flag = t->ints[6],
    };
    // Defeated while tilted, it is drawn upright, facing as it faced.
    if (creature_after_hit(t, rule) == CreatureHit::defeated && t->floats[HIPPOCAMP_FLOAT_DRAW_ANGLE] > 0.0f)
        t->floats[HIPPOCAMP_FLOAT_DRAW_ANGLE] = 0.0f;
    return true;
}

void hippocamp_register_hitboxes(Task* t)
{
    // Without life left no boxes are registered, so the dying creature takes no further part in
    // hits.
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[5]);
}

void hippocamp_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(HIPPOCAMP_SET, t->anim_seq, t, uint16_t(int32_t(t->floats[HIPPOCAMP_FLOAT_DRAW_ANGLE])), 1.0f, 1.0f,
                   0.0f, 0.0f, 2.0f, 0.0f);
}
