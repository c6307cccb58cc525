/*
 * Runs a swimmer through a loop of three states: it coasts until its speed is spent and an idle
 * count runs out, turns by a random angle, then winds up and takes a fresh jet speed along the new
 * heading. An update grows the sink, lets the state change speed, heading or cell, and then moves
 * x and y separately, correcting each against the view, the terrain and the water. The idle count
 * and the remaining turn share one work slot, so each state has to leave it ready for the next.
 */
#include "creatures/kraken.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr float JET_PER_LEVEL = 0.34f, GLIDE_DRAG = 0.012f;
constexpr float SINK_STEP = 0.002f, SINK_TOP = 2.0f;
constexpr float START_HEADING = 270.0f, TURN_STEP = 2.0f;
constexpr int32_t GLIDE_BASE_DELAY = 5, WIND_BASE_DELAY = 8, TURN_SPREAD = 10;
constexpr uint16_t LAST_WIND_CELL = 2, GLIDE_CELL = 3, OTHER_GLIDE_CELL = 4;
constexpr float RIGHT_EDGE = 600.0f, BOTTOM_EDGE = 440.0f;
constexpr CreatureRect CORE = {10, 10, 20, 20};

const CreatureLook kraken_look = {
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 5,
    .update = kraken_update,
    .after_hit = kraken_hit,
    .draw = kraken_draw,
    .post_update = kraken_post_update,
};

bool water_at(const Task* t, float dx, float dy)
{
    return coll_cell_at(creature_screen_x(t) + dx, creature_screen_y(t) + dy) == KRAKEN_WATER;
}

// Down to its 10-pixel line plus 3, in whole pixels.
float snapped(float v)
{
    // A positive v of 127.6 gives 127 - 7 + 3 = 123. From 123 a step of less than 3 px either way
    // lands on 123 again, which is what holds the creature in place.
    const int32_t p = int32_t(v);
    return float(p - p % 10 + 3);
}

void glide_cells(Task* t)
{
    if (creature_timer_over(t, t->work[KRAKEN_WORK_GLIDE_DELAY]))
        t->anim_seq = t->anim_seq == GLIDE_CELL ? OTHER_GLIDE_CELL : GLIDE_CELL;
}

void drag(Task* t)
{
    // The clamp ends on exactly 0, the value gliding() waits for before it counts idle updates. A
    // jet of 0.34 is spent after 29 updates.
    float& v = t->floats[KRAKEN_FLOAT_SPEED];
    v = std::max(v - GLIDE_DRAG, 0.0f);
}

void gliding(Task* t)
{
    glide_cells(t);
    int32_t& idle = t->work[KRAKEN_WORK_COUNT];
    if (t->floats[KRAKEN_FLOAT_SPEED] > 0.0f)
        drag(t);
    else
        idle++;
    // The turn starts on the 61st update without speed. The slot then changes meaning: a draw of
    // 0..20 becomes -10..10 steps, at 2 degrees each a turn of up to 20 degrees either way.
    if (idle > KRAKEN_IDLE_UPDATES) {
        t->state = KRAKEN_TURNING;
        idle = TURN_SPREAD - rng_below(2 * TURN_SPREAD + 1);
    }
}

void turning(Task* t)
{
    glide_cells(t);
    int32_t& n = t->work[KRAKEN_WORK_COUNT];
    float& heading = t->floats[KRAKEN_FLOAT_HEADING];
    // The slot is 0 at this point, and the next glide starts its idle count from that 0.
    if (n == 0) {
        t->state = KRAKEN_WINDING_UP;
        t->anim_seq = 0;
        return;
    }
    heading += n < 0 ? -TURN_STEP : TURN_STEP;
    n += n < 0 ? 1 : -1;
    // One correction is enough to keep the heading within 0..360, since a step is only 2 degrees.
    if (heading < 0.0f)
        heading += 360.0f;
    else if (heading >= 360.0f)
        heading -= 360.0f;
}

void winding_up(Task* t)
{
    if (!creature_timer_over(t, t->work[KRAKEN_WORK_WIND_DELAY]))
        return;
    if (t->anim_seq < LAST_WIND_CELL) {
        t->anim_seq++;
        return;
    }
    t->floats[KRAKEN_FLOAT_SPEED] = t->floats[KRAKEN_FLOAT_JET];
    // move() adds the sink to the vertical step, so clearing it lets an upward jet work at full
    // strength.
    t->floats[KRAKEN_FLOAT_SINK] = 0.0f;
    t->anim_seq = GLIDE_CELL;
    t->state = KRAKEN_GLIDING;
}

// Moves first and corrects afterwards. The view's edge comes first and ends the step; otherwise a
// wall overlap is pushed out, and only without an overlap does missing water at the leading side
// snap x back.
void move_across(Task* t, float dx)
{
    t->x += dx;
    const bool left = dx < 0.0f;
    if (left ? creature_screen_x(t) < 0.0f : creature_screen_x(t) > RIGHT_EDGE) {
        t->x = t->draw_x + (left ? 0.0f : RIGHT_EDGE);
        return;
    }
    const bool water = water_at(t, left ? 7.0f : 33.0f, 20.0f);
    const float w = coll_wall_distance(nullptr, t, left ? 5.0f : 4.0f, 10.0f, left ? 0 : 1, 30, 20);
    if (left ? w > 0.0f : w < 0.0f)
        t->x += w;
    else if (!water)
        t->x = snapped(t->x);
}

// The same order as in move_across(). As dy includes the sink, a creature heading up still moves
// down once the sink outweighs its speed.
void move_along(Task* t, float dy)
{
    t->y += dy;
    if (dy < 0.0f) {
        if (creature_screen_y(t) < 0.0f) {
            t->y = t->draw_y;
            return;
        }
        const bool water = water_at(t, 20.0f, 7.0f);
        const float c = coll_ceiling_distance(t, 10.0f, 5.0f, 20);
        if (c > 0.0f)
            t->y += c;
        else if (!water)
            t->y = snapped(t->y);
        return;
    }
    if (creature_screen_y(t) > BOTTOM_EDGE) {
        t->y = t->draw_y + BOTTOM_EDGE;
        return;
    }
    const bool water = water_at(t, 20.0f, 33.0f);
    const float f = coll_floor_distance(nullptr, t, 10.0f, 5.0f, 20, 30);
    if (f < 0.0f)
        t->y += f;
    else if (!water)
        t->y = snapped(t->y);
}

void move(Task* t)
{
    const float a = t->floats[KRAKEN_FLOAT_HEADING] * float(M_PI) / 180.0f;
    const float v = t->floats[KRAKEN_FLOAT_SPEED];
    move_across(t, std::cos(a) * v);
    move_along(t, std::sin(a) * v + t->floats[KRAKEN_FLOAT_SINK]);
    // A heading of 350 gives 80, and a heading of 0 gives -270, wrapped to 90.
    const int32_t r = int32_t(t->floats[KRAKEN_FLOAT_HEADING]) - 270;
    t->work[KRAKEN_WORK_ROTATION] = r < 0 ? r + 360 : r;
}

}  // namespace

void kraken_create(Task* t)
{
    creature_init(t, kraken_look);
    // Level 2 gives a glide delay of 3, a wind-up delay of 6 and a jet of 1.02.
    const int32_t level = std::max(t->ints[1], 0);
    t->work[KRAKEN_WORK_GLIDE_DELAY] = GLIDE_BASE_DELAY - level;
    t->work[KRAKEN_WORK_WIND_DELAY] = WIND_BASE_DELAY - level;
    t->floats[KRAKEN_FLOAT_HEADING] = START_HEADING;
    t->floats[KRAKEN_FLOAT_JET] = JET_PER_LEVEL * float(level + 1);
}

bool kraken_update(Task* t)
{
    obj_refresh_scroll(t);
    float& sink = t->floats[KRAKEN_FLOAT_SINK];
    if (sink < SINK_TOP)
        sink += SINK_STEP;
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case KRAKEN_GLIDING: gliding(t); break;
    case KRAKEN_TURNING: turning(t); break;
    case KRAKEN_WINDING_UP: winding_up(t); break;
    default:
        // A defeated kraken keeps coasting and sinking, because move() still runs until the dying
        // step reports its end.
        drag(t);
        if (!creature_dying_step(t, creature_alpha(t) == 255))
            return false;
        break;
    }
    move(t);
    return true;
}

bool kraken_hit(Task* t)
{
    const HitRule rule = {
        .spark = CORE,
        .dying_state = KRAKEN_DEFEATED,
        .point_x = 20.0f,
        .point_y = 20.0f,
        .drop_kind = uint8_t(t->ints[0]),
        .drop_flag = t->ints[4],
    };
    creature_after_hit(t, rule);
    return true;
}

void kraken_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, CORE, t->ints[3]);
}

void kraken_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(KRAKEN_SET, t->anim_seq, t, uint16_t(t->work[KRAKEN_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                   0.0f);
}
