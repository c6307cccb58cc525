/*
 * Moves a flyer that alternates between waiting in place and gliding in a straight line, both
 * ended by random draws. A draw in the hover may bend the heading and turns it into a velocity;
 * the glide then moves one axis at a time, and a bounce reverses that axis and writes the heading
 * back for the drawing and the next glide. The creature timer is shared: it is the waiting clock
 * of the hover and paces the wing cells in the glide, so it is cleared on the way back to
 * hovering.
 */
#include "creatures/yowie.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int32_t DECIDE_AFTER = 120, DECIDE_RETRY = 60;
constexpr int32_t STOP_AFTER = 60, STOP_RETRY = 30;
constexpr int DRAW_RANGE = 10;
constexpr int32_t TURN_STEP = 5;
constexpr float SPEED_STEP = 1.18f;
constexpr int32_t DELAY_BASE = 5;
constexpr uint16_t CELL_LAST = 3;
constexpr float PROBE = 16.0f;
constexpr float RIGHT_EDGE = 608.0f, BOTTOM_EDGE = 448.0f;
constexpr int32_t GRID = 10;
constexpr CreatureRect BODY = {6.0f, 6.0f, 20.0f, 20.0f};
constexpr float DEFEAT_AT = 16.0f;

const CreatureLook yowie_look = {
    .depth_offset = 1,
    .anim_set = YOWIE_SET,
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 3,
    .update = yowie_update,
    .after_hit = yowie_hit,
    .draw = yowie_draw,
    .post_update = yowie_post_update,
};

int32_t first_heading(int32_t p0)
{
    switch (p0) {
    case 0:
        return 225;
    case 1:
        return 135;
    case 2:
        return 315;
    default:
        return 45;
    }
}

void hover(Task* t)
{
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    if (timer <= DECIDE_AFTER)
        return;
    int32_t& heading = t->work[YOWIE_WORK_HEADING];
    const int r = rng_below(DRAW_RANGE);
    // A draw of 1 keeps the heading, 2 and 3 bend it by 0 to 45 degrees in steps of 5, and the
    // other seven wait 60 more frames. The wrap keeps it within 0..360: 340 + 45 = 385 becomes 25.
    if (r == 2) {
        heading += TURN_STEP * rng_below(DRAW_RANGE);
        if (heading > 360)
            heading -= 360;
    } else if (r == 3) {
        heading -= TURN_STEP * rng_below(DRAW_RANGE);
        if (heading < 0)
            heading += 360;
    } else if (r != 1) {
        timer -= DECIDE_RETRY;
        return;
    }
    const float a = float(heading) / 180.0f * PI;
    t->floats[YOWIE_FLOAT_VX] = std::cos(a) * t->floats[YOWIE_FLOAT_SPEED];
    t->floats[YOWIE_FLOAT_VY] = std::sin(a) * t->floats[YOWIE_FLOAT_SPEED];
    t->work[YOWIE_WORK_GLIDE] = 0;
    t->state = YOWIE_GLIDING;
}

// A screen coordinate whose probe left the flight area: to the grid line it
// crossed (toward zero, one cell on when moving up or left), the velocity reversed.
float snap_back(float s, float& v)
{
    int32_t whole = int32_t(s);
    whole -= whole % GRID;
    // The direction must be read before the velocity is reversed. From 123.7 a move right or down
    // lands on 120, a move left or up on 130, each time back on the side it came from.
    if (v < 0.0f)
        whole += GRID;
    v = -v;
    return float(whole);
}

// The screen clamp of one axis: true when it turned the velocity back.
bool clamp_axis(float& pos, float& s, float& v, float high)
{
    if (s < 0.0f) {
        pos -= s;
        s = 0.0f;
        // The velocity turns only if it still points outward. After snap_back() has reversed it, a
        // second reversal here would send the yowie out again.
        if (v < 0.0f) {
            v = -v;
            return true;
        }
    } else if (s > high) {
        pos = pos - s + high;
        s = high;
        if (v > 0.0f) {
            v = -v;
            return true;
        }
    }
    return false;
}

void glide(Task* t)
{
    int32_t& count = t->work[YOWIE_WORK_GLIDE];
    if (++count > STOP_AFTER) {
        // Three draws in ten stop the glide, before the frame's move. Otherwise the count falls
        // from 61 to 31 and the question returns 30 frames later.
        if (creature_draw_among(rng_below(DRAW_RANGE), {2, 5, 6})) {
            t->state = YOWIE_HOVERING;
            t->work[CREATURE_WORK_TIMER] = 0;
            return;
        }
        count -= STOP_RETRY;
    }
    if (creature_timer_over(t, t->work[YOWIE_WORK_DELAY]))
        t->anim_seq = t->anim_seq >= CELL_LAST ? 0 : uint16_t(t->anim_seq + 1);

    float& vx = t->floats[YOWIE_FLOAT_VX];
    float& vy = t->floats[YOWIE_FLOAT_VY];
    bool bounced = false;
    // The vertical move is settled first and the horizontal probe uses the corrected sy, so each
    // test blames a single velocity component. The probe sits at (16, 16), the middle of the body
    // box.
    t->y += vy;
    float sy = creature_screen_y(t);
    if (coll_cell_at(creature_screen_x(t) + PROBE, sy + PROBE) != YOWIE_AREA) {
        sy = snap_back(sy, vy);
        t->y = t->draw_y + sy;
        bounced = true;
    }
    bounced |= clamp_axis(t->y, sy, vy, BOTTOM_EDGE);

    t->x += vx;
    float sx = creature_screen_x(t);
    if (coll_cell_at(sx + PROBE, sy + PROBE) != YOWIE_AREA) {
        sx = snap_back(sx, vx);
        t->x = t->draw_x + sx;
        bounced = true;
    }
    bounced |= clamp_axis(t->x, sx, vx, RIGHT_EDGE);

    if (!bounced)
        return;
    // The heading follows the reversed velocity, shifted from atan2's -180..180 to 0..360 and cut
    // to whole degrees. The glide itself keeps the uncut components.
    float degrees = std::atan2(vy, vx) * 180.0f / PI;
    if (degrees < 0.0f)
        degrees += 360.0f;
    t->work[YOWIE_WORK_HEADING] = int32_t(degrees);
}

}  // namespace

void yowie_create(Task* t)
{
    creature_init(t, yowie_look);
    // Starting at the limit lets the first update make a draw at once instead of waiting 120
    // frames.
    t->work[CREATURE_WORK_TIMER] = DECIDE_AFTER;
    t->work[YOWIE_WORK_HEADING] = first_heading(t->ints[0]);
    // Below level 0 the speed would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    t->work[YOWIE_WORK_DELAY] = DELAY_BASE - s;
    t->floats[YOWIE_FLOAT_SPEED] = SPEED_STEP * float(s + 1);
}

bool yowie_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case YOWIE_HOVERING:
        hover(t);
        return true;
    case YOWIE_GLIDING:
        glide(t);
        return true;
    default: {
        // The flying cells end at 3, so a cell other than 4 marks the first dying frame.
        const bool first = t->anim_seq != YOWIE_CELL_DEAD;
        t->anim_seq = YOWIE_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void yowie_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[4]);
}

bool yowie_hit(Task* t)
{
    const HitRule rule = {.spark = BODY,
                          .dying_state = YOWIE_DYING,
                          .point_x = DEFEAT_AT,
                          .point_y = DEFEAT_AT,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

void yowie_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(YOWIE_SET, t->anim_seq, t, uint16_t(t->work[YOWIE_WORK_HEADING]), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                   0.0f);
}
