/*
 * Circles a bird on a flat ellipse round its placement point, sends it diving at the player,
 * brings it back and tumbles it once defeated. While circling, the position follows from one
 * offset along the ellipse and the current arc; after a random number of half-circles, a player
 * ahead and below sets off the dive. The dive is a straight line fixed at its start, and the climb
 * is another one back to the ellipse at the home x, where circling resumes. The velocity is stored
 * in all three flying states because the dying fall carries on with it.
 */
#include "creatures/condor.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/player_record.h"

namespace {

constexpr float CIRCLE_PER_LEVEL = 1.25f, POSE_SHARE = 0.75f, ARC_HEIGHT_SQ = 100.0f, ARC_HEIGHT = 10.0f;
constexpr float DIVE_STEP = 0.35f, DIVE_TOP = 10.0f, FALL_STEP = 0.35f, FALL_TOP = 15.0f;
constexpr float DIVE_OFFSET_Y = -10.0f;
constexpr int32_t FLAP_BASE_DELAY = 8, HALF_CIRCLE_SPREAD = 5;
constexpr float SCREEN_WIDTH = 640.0f, RIGHT_LIMIT = 580.0f;
constexpr uint16_t FLAP_SOUND_CELL = 5, LAST_CLIMB_CELL = 6;
constexpr CreatureSound FLAP_SOUND = {CONDOR_SOUND_FLAP, 120.0f / 127.0f, 25.0f};
constexpr CreatureRect DIVE_BOX = {20, 10, 40, 40}, FLIGHT_BOX = {10, 10, 60, 20};

const CreatureLook condor_look = {
    .front = true,
    .life_param = 4,
    .work_slots = 7,
    .float_slots = 15,
    .update = condor_update,
    .after_hit = condor_hit,
    .draw = condor_draw,
    .post_update = condor_post_update,
};

bool moving_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] == 1;
}

bool upper_arc(const Task* t)
{
    return t->work[CONDOR_WORK_UPPER_ARC] != 0;
}

// The end of a half-circle: onto the other arc, one fewer left, the other way.
void half_circle_done(Task* t, float end)
{
    // Setting the offset to the exact end keeps the value under the square root in circling() from
    // going below zero.
    t->floats[CONDOR_FLOAT_ALONG] = end;
    t->work[CONDOR_WORK_UPPER_ARC] ^= 1;
    t->work[CONDOR_WORK_HALF_CIRCLES]--;
    t->work[CREATURE_WORK_FACING] ^= 1;
}

bool start_dive(Task* t)
{
    // The count may fall below 1 while no player qualifies, so the dive stays possible on later
    // frames.
    if (t->work[CONDOR_WORK_HALF_CIRCLES] >= 1 || !player_ref_valid || !player_ref)
        return false;
    const float px = player_ref->base_x, py = player_ref->base_y;
    // The player must be ahead and strictly below. Being below makes the sine of the angle
    // positive, so the dive heads downwards and passes the target height.
    if (!(moving_right(t) ? px > t->x : px < t->x) || !(py > t->y))
        return false;
    t->floats[CONDOR_FLOAT_TARGET_Y] = py;
    const float a = std::atan2(py - t->y, px - t->x);
    t->floats[CONDOR_FLOAT_ANGLE] = a;
    t->floats[CONDOR_FLOAT_DIVE_SPEED] = 0.0f;
    // Lies between 0 and 180 because the player is below, so the unsigned cast in condor_draw
    // keeps its value.
    t->work[CONDOR_WORK_ROTATION] = int32_t(a * 180.0f / float(M_PI));
    t->floats[CONDOR_FLOAT_OFFSET_X] = 0.0f;
    t->floats[CONDOR_FLOAT_OFFSET_Y] = DIVE_OFFSET_Y;
    // The rotation already gives the direction of the dive, so the mirror is taken off.
    t->orient = 0;
    t->state = CONDOR_DIVING;
    t->anim_seq = CONDOR_DIVE_CELL;
    return true;
}

// The pose by the offset along the ellipse: the cells and mirror of the table
// the placement's facing picks.
void pose(Task* t)
{
    const float f = t->floats[CONDOR_FLOAT_ALONG], edge = t->floats[CONDOR_FLOAT_POSE_EDGE];
    const bool placed_right = t->ints[0] != 0, upper = upper_arc(t);
    const uint16_t ahead = placed_right ? 1 : 2, behind = placed_right ? 2 : 1;
    // With a half-width of 100 the edge is 75: a bird placed facing right shows cell 1 at offset
    // 80, cell 0 at 0 and cell 2 at -80.
    t->anim_seq = f > edge ? ahead : f > -edge ? 0 : behind;
    t->orient = placed_right == upper ? 0 : CREATURE_MIRROR;
}

void circling(Task* t)
{
    const float w = float(t->ints[3]), speed = t->floats[CONDOR_FLOAT_SPEED];
    float& f = t->floats[CONDOR_FLOAT_ALONG];
    if (moving_right(t)) {
        f += speed;
        if (f > w)
            half_circle_done(t, w);
    } else {
        f -= speed;
        if (f < -w)
            half_circle_done(t, -w);
    }
    // Circling moves by the offset, not by this velocity; it is stored for dying() to carry on
    // with.
    t->floats[CONDOR_FLOAT_VX] = moving_right(t) ? speed : -speed;
    t->x = t->floats[CONDOR_FLOAT_HOME_X] + f;
    // Returns at once, as the arc height and pose() below would overwrite the position and picture
    // of the dive.
    if (start_dive(t))
        return;
    t->floats[CONDOR_FLOAT_VY] = 0.0f;
    // With a half-width of 100 and an offset of 60 this is sqrt(100 x 0.64) = 8 pixels. It is 10
    // in the middle and 0 at both ends, where the arcs meet.
    const float rise = std::sqrt(ARC_HEIGHT_SQ * (1.0f - f * f / float(t->work[CONDOR_WORK_HALF_WIDTH_SQ])));
    t->y = t->floats[CONDOR_FLOAT_HOME_Y] + (upper_arc(t) ? -rise : rise);
    pose(t);
}

// The height of the current arc at offset 0, so that circling takes over from the climb without a
// jump.
float return_height(const Task* t)
{
    return t->floats[CONDOR_FLOAT_HOME_Y] + (upper_arc(t) ? -ARC_HEIGHT : ARC_HEIGHT);
}

void diving(Task* t)
{
    float& speed = t->floats[CONDOR_FLOAT_DIVE_SPEED];
    // 29 steps bring the speed to 10.15, where it stays.
    if (speed < DIVE_TOP)
        speed += DIVE_STEP;
    float a = t->floats[CONDOR_FLOAT_ANGLE];
    t->floats[CONDOR_FLOAT_VX] = std::cos(a) * speed;
    t->floats[CONDOR_FLOAT_VY] = std::sin(a) * speed;
    t->x += t->floats[CONDOR_FLOAT_VX];
    t->y += t->floats[CONDOR_FLOAT_VY];
    // Height alone ends the dive. The target is where the player's base was at the start; later
    // moves are not followed.
    if (!(t->floats[CONDOR_FLOAT_TARGET_Y] < t->y))
        return;
    t->state = CONDOR_CLIMBING;
    t->floats[CONDOR_FLOAT_OFFSET_X] = 0.0f;
    t->floats[CONDOR_FLOAT_OFFSET_Y] = 0.0f;
    t->anim_seq = CONDOR_CLIMB_CELL;
    t->work[CONDOR_WORK_ROTATION] = 0;
    // The climb leads to the home x, which is offset 0 on the ellipse.
    t->floats[CONDOR_FLOAT_ALONG] = 0.0f;
    t->work[CONDOR_WORK_HALF_CIRCLES] = rng_below(HALF_CIRCLE_SPREAD) + 1;
    t->orient = upper_arc(t) ? CREATURE_MIRROR : 0;
    a = std::atan2(return_height(t) - t->y, t->floats[CONDOR_FLOAT_HOME_X] - t->x);
    if (a < 0.0f)
        a += t->floats[CONDOR_FLOAT_FULL_TURN];
    t->floats[CONDOR_FLOAT_ANGLE] = a;
    t->floats[CONDOR_FLOAT_VX] = std::cos(a) * t->floats[CONDOR_FLOAT_SPEED];
    t->floats[CONDOR_FLOAT_VY] = std::sin(a) * t->floats[CONDOR_FLOAT_SPEED];
}

void climbing(Task* t)
{
    t->x += t->floats[CONDOR_FLOAT_VX];
    t->y += t->floats[CONDOR_FLOAT_VY];
    if (creature_timer_over(t, t->work[CONDOR_WORK_FLAP_DELAY])) {
        t->anim_seq = t->anim_seq >= LAST_CLIMB_CELL ? uint16_t(CONDOR_CLIMB_CELL) : uint16_t(t->anim_seq + 1);
        if (t->anim_seq == FLAP_SOUND_CELL)
            creature_play(FLAP_SOUND);
    }
    const float back = return_height(t);
    // The last step may overshoot, so the bird is put exactly on the ellipse before circling
    // resumes.
    if (t->y < back) {
        t->x = t->floats[CONDOR_FLOAT_HOME_X];
        t->y = back;
        t->state = CONDOR_CIRCLING;
        t->anim_seq = 0;
        t->work[CREATURE_WORK_TIMER] = 0;
    }
}

// Tumbles on with its last velocity, falling faster while it has any sideways speed.
bool dying(Task* t)
{
    // The picture doubles as the mark of the first dying frame, which creature_dying_step is told
    // about.
    const bool first = t->anim_seq != CONDOR_DEAD_CELL;
    if (first) {
        t->floats[CONDOR_FLOAT_OFFSET_X] = 0.0f;
        t->floats[CONDOR_FLOAT_OFFSET_Y] = 0.0f;
        t->anim_seq = CONDOR_DEAD_CELL;
    }
    float& vy = t->floats[CONDOR_FLOAT_VY];
    if (t->floats[CONDOR_FLOAT_VX] != 0.0f && vy < FALL_TOP)
        vy += FALL_STEP;
    t->x += t->floats[CONDOR_FLOAT_VX];
    t->y += vy;
    return creature_dying_step(t, first);
}

// Used for both the hit spark and the registered boxes, so the two agree in each state.
CreatureRect boxes_now(const Task* t)
{
    return t->state == CONDOR_DIVING ? DIVE_BOX : FLIGHT_BOX;
}

}  // namespace

// Shrinks the half-width to keep the ellipse within 0 to 580 of its 640-pixel screen. At x 300, a
// width of 400 becomes 300 by the left test and 280 by the right one. The result is at least 1
// even where there is no room, because circling() divides by its square.
int32_t condor_fit_half_width(float x, int32_t w)
{
    float at = std::fmod(x, SCREEN_WIDTH);
    // fmod keeps the sign of x, so a negative remainder is moved up by one screen.
    if (at < 0.0f)
        at += SCREEN_WIDTH;
    if (at - float(w) < 0.0f)
        w = int32_t(at);
    if (at + float(w) > RIGHT_LIMIT)
        w = int32_t(std::floor(RIGHT_LIMIT - at));
    return std::max(w, 1);
}

void condor_create(Task* t)
{
    creature_init(t, condor_look);
    const int32_t level = std::max(t->ints[2], 0);
    const int32_t w = condor_fit_half_width(t->x, t->ints[3]);
    // circling() reads the half-width from this parameter, so the fitted value must replace the
    // placed one.
    t->ints[3] = w;
    // Level 0 gives a delay of 8 and a speed of 1.25; level 3 gives 5 and 5.0.
    t->work[CONDOR_WORK_FLAP_DELAY] = FLAP_BASE_DELAY - level;
    t->work[CONDOR_WORK_HALF_WIDTH_SQ] = w * w;
    t->work[CONDOR_WORK_HALF_CIRCLES] = rng_below(HALF_CIRCLE_SPREAD) + 1;
    t->floats[CONDOR_FLOAT_SPEED] = CIRCLE_PER_LEVEL * float(level + 1);
    t->floats[CONDOR_FLOAT_HOME_X] = t->x;
    t->floats[CONDOR_FLOAT_HOME_Y] = t->y;
    t->floats[CONDOR_FLOAT_POSE_EDGE] = POSE_SHARE * float(w);
    t->floats[CONDOR_FLOAT_POSE_EDGE_LEFT] = -POSE_SHARE * float(w);
    t->floats[CONDOR_FLOAT_FULL_TURN] = 2.0f * float(M_PI);
    // Done after the home height is stored, so home stays the centre of the ellipse and the bird
    // starts 10 pixels below it.
    t->y += ARC_HEIGHT;
}

bool condor_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case CONDOR_CIRCLING: circling(t); break;
    case CONDOR_DIVING: diving(t); break;
    case CONDOR_CLIMBING:
        // The timer runs during the climb alone, where it paces the wing beats.
        t->work[CREATURE_WORK_TIMER]++;
        climbing(t);
        break;
    default: return dying(t);
    }
    return true;
}

bool condor_hit(Task* t)
{
    // Filled in before creature_after_hit, so the spark box belongs to the state in which the hit
    // landed.
    const HitRule rule = {
        .spark = boxes_now(t),
        .dying_state = CONDOR_DEFEATED,
        .point_x = 20.0f,
        .point_y = 20.0f,
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[7],
    };
    creature_after_hit(t, rule);
    return true;
}

void condor_post_update(Task* t)
{
    // A bird without life registers no boxes. Parameter 6 is passed during the dive and parameter
    // 5 otherwise.
    if (t->life > 0)
        creature_register_pair(t, boxes_now(t), t->ints[t->state == CONDOR_DIVING ? 6 : 5]);
}

void condor_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(CONDOR_SET, t->anim_seq, t, uint16_t(t->work[CONDOR_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[CONDOR_FLOAT_OFFSET_X], t->floats[CONDOR_FLOAT_OFFSET_Y]);
}
