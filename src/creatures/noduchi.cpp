/*
 * Moves a creature that rolls along the floor and leaps when the player comes into sight ahead of
 * it. Creation chooses one of two rolling styles by field number: a smooth turn by some degrees
 * each frame, or quarter turns with a wait between them. Update runs either the ground or the air
 * step; the ground step hands over by setting the vertical speed and the state, and landing hands
 * back. Both steps share one angle, which rolling advances, the air step brings back to 0 and the
 * draw passes on.
 */
#include "creatures/noduchi.h"

#include <algorithm>

#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr CreatureRect NODUCHI_BOX = {5.0f, 5.0f, 30.0f, 30.0f};
constexpr CreatureRect NODUCHI_FEET = {5.0f, 5.0f, 30.0f, 35.0f};
// One pixel narrower on each side than the feet box, with the same bottom edge at 40. A wall
// touching the feet box's side therefore lies outside the box that looks for a landing.
constexpr CreatureRect NODUCHI_LANDING = {6.0f, 5.0f, 28.0f, 35.0f};
constexpr float NODUCHI_SPEED_STEP = 0.75f;
constexpr float NODUCHI_SIGHT_BASE = 55.0f, NODUCHI_SIGHT_STEP = 12.5f;
constexpr int32_t NODUCHI_TOP_LEVEL = 3;  // stronger ones use the last column
constexpr int32_t NODUCHI_ROLL_STEP[4] = {4, 6, 9, 12};
constexpr int32_t NODUCHI_QUARTER_DELAY[4] = {11, 8, 5, 3};
constexpr int32_t NODUCHI_CELL_DELAY[4] = {10, 5, 4, 3};
constexpr float NODUCHI_SIGHT_ABOVE = -60.0f, NODUCHI_SIGHT_BELOW = 26.0f;  // its y less the player's
// Gravity is added before the first move, so the leap rises for 18 frames and about 57 pixels.
constexpr float NODUCHI_LEAP = -6.499f;
constexpr float NODUCHI_GRAVITY = 0.35f;
constexpr float NODUCHI_FALL_CAP = 9.999f;
constexpr float NODUCHI_FALL_START = 10.0f;
constexpr float NODUCHI_LOST_BELOW = 440.0f;
constexpr float NODUCHI_VIEW_RIGHT = 600.0f;
constexpr CreatureSound NODUCHI_LEAP_SOUND = {124, 1.0f, -100.0f};
constexpr uint8_t NODUCHI_DUST_LAND = 0, NODUCHI_DUST_LEAP = 1;
constexpr float NODUCHI_DUST_WIDTH = 40.0f;
constexpr int32_t NODUCHI_QUARTER = 90;
constexpr int32_t NODUCHI_TURN = 360;
constexpr uint16_t NODUCHI_LAST_CELL = 2;
constexpr uint16_t NODUCHI_DEAD_CELL = 3;

const CreatureLook noduchi_look = {
    .late_shift_u = 360.0f,
    .late_shift_v = 240.0f,
    .shift_slot = NODUCHI_FLOAT_SHIFT,
    .work_slots = 7,
    .float_slots = 3,
    .update = noduchi_update,
    .after_hit = noduchi_hit,
    .draw = noduchi_draw,
    .post_update = noduchi_post_update,
};

bool quarters(const Task* t)
{
    return t->work[NODUCHI_WORK_QUARTERS] != 0;
}

// Cells run 0, 1, 2 and back to 0. The caller must step the timer first; the defeated cell is left
// as it is.
void cycle_cells(Task* t)
{
    if (t->anim_seq < NODUCHI_DEAD_CELL && creature_timer_over(t, t->work[NODUCHI_WORK_DELAY]))
        t->anim_seq = t->anim_seq >= NODUCHI_LAST_CELL ? 0 : uint16_t(t->anim_seq + 1);
}

bool player_in_sight(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    // Positive when the player is higher. With the creature at y 100, the player's y must lie
    // between 74 and 160, both excluded.
    const float dy = t->y - player_ref->base_y;
    // Mirrored by facing, so a positive value means ahead in both directions.
    const float dx = creature_facing_right(t) ? player_ref->base_x - t->x : t->x - player_ref->base_x;
    return dy > NODUCHI_SIGHT_ABOVE && dy < NODUCHI_SIGHT_BELOW && dx > 0.0f && dx < t->floats[NODUCHI_FLOAT_SIGHT];
}

// A quarter turn is due: the counter passed the wait and restarts.
bool quarter_due(Task* t, int32_t wait)
{
    // A wait of 5 lets every sixth call through. The counter is shared by rolling and righting, so
    // a count built up on the ground carries over into a leap.
    if (++t->work[NODUCHI_WORK_QUARTER_COUNT] <= wait)
        return false;
    t->work[NODUCHI_WORK_QUARTER_COUNT] = 0;
    return true;
}

void roll(Task* t)
{
    int32_t& angle = t->work[NODUCHI_WORK_ANGLE];
    // The same slot holds degrees per frame in the smooth style and a wait in frames in the
    // quarter style, where the step is replaced below.
    int32_t step = t->work[NODUCHI_WORK_ROLL];
    int32_t top = NODUCHI_TURN;
    if (quarters(t)) {
        if (!quarter_due(t, t->work[NODUCHI_WORK_ROLL]))
            return;
        step = NODUCHI_QUARTER;
        // Lowering the limit to 359 makes 270 + 90 wrap to 0, so the quarter style keeps to 0, 90,
        // 180 and 270. The smooth style may rest on 360: with a step of 9, 351 becomes 360 and
        // then 9.
        top = NODUCHI_TURN - 1;
    }
    if (creature_facing_right(t)) {
        angle += step;
        if (angle > top)
            angle -= NODUCHI_TURN;
    } else {
        angle -= step;
        if (angle < 0)
            angle += NODUCHI_TURN;
    }
}

void on_ground(Task* t)
{
    // Sight comes first: on the frame of a leap it neither rolls nor moves, and the air step
    // begins on the next update.
    if (player_in_sight(t)) {
        t->floats[NODUCHI_FLOAT_VY] = NODUCHI_LEAP;
        t->state = NODUCHI_AIR;
        fx_spawn_dust_burst(t, NODUCHI_DUST_LEAP, t->x + 20.0f, t->y + 40.0f, NODUCHI_DUST_WIDTH);
        creature_play(NODUCHI_LEAP_SOUND);
        return;
    }
    roll(t);
    const CreatureRect& f = NODUCHI_FEET;
    if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[NODUCHI_FLOAT_SPEED], f.x, f.y, f.width,
                  f.height, 0, 1) == COLL_MOVE_FREE)
        return;
    // The move was stopped. A drop of more than 10 pixels at the feet means a ledge, which it
    // falls from at zero speed; anything else turns it round.
    if (coll_floor_distance(nullptr, t, f.x, f.y, int32_t(f.width), int32_t(f.height)) > NODUCHI_FALL_START) {
        t->floats[NODUCHI_FLOAT_VY] = 0.0f;
        t->state = NODUCHI_AIR;
    } else {
        creature_turn(t);
    }
}

// Back to upright in the air: twice the roll step a frame, or a quarter turn
// every half delay.
void right_itself(Task* t)
{
    int32_t& angle = t->work[NODUCHI_WORK_ANGLE];
    if (angle != 0) {
        int32_t step = 2 * t->work[NODUCHI_WORK_ROLL];
        int32_t top = NODUCHI_TURN;
        if (quarters(t)) {
            // Integer division: a wait of 5 becomes 2, so a quarter turn comes every third frame
            // in the air instead of every sixth.
            if (!quarter_due(t, t->work[NODUCHI_WORK_ROLL] / 2))
                return;
            step = NODUCHI_QUARTER;
            top = NODUCHI_TURN - 1;
        }
        // It keeps turning the way it was rolling and stops at 0 on passing a full turn. Facing
        // right at 300 with a roll step of 9, it goes 318, 336, 354, then 0.
        if (creature_facing_right(t)) {
            angle += step;
            if (angle > top)
                angle = 0;
        } else {
            angle -= step;
            if (angle < 0)
                angle = 0;
        }
    } else if (quarters(t)) {
        // In the quarter style the update leaves timer and cells alone, so they advance only here,
        // in the air and once upright.
        t->work[CREATURE_WORK_TIMER]++;
        cycle_cells(t);
    }
}

// False once it has fallen out of the view.
bool in_air(Task* t)
{
    float& vy = t->floats[NODUCHI_FLOAT_VY];
    vy = vy < NODUCHI_FALL_CAP ? vy + NODUCHI_GRAVITY : NODUCHI_FALL_CAP;
    t->y += vy;
    // The floor is tested only on the way down, otherwise the leap could end on the floor it
    // starts from.
    if (vy >= 0.0f) {
        const CreatureRect& l = NODUCHI_LANDING;
        const float d = coll_floor_distance(nullptr, t, l.x, l.y, int32_t(l.width), int32_t(l.height));
        if (d <= 0.0f) {
            t->y += d;
            t->state = NODUCHI_GROUND;
            fx_spawn_dust_burst(t, NODUCHI_DUST_LAND, t->x + 20.0f, t->y + 40.0f, NODUCHI_DUST_WIDTH);
        } else if (t->y - t->draw_y > NODUCHI_LOST_BELOW) {
            return false;  // undefeated: the placement comes back
        }
    } else {
        // A positive distance pushes it down out of the ceiling. The upward speed is kept, so it
        // stays pressed there until gravity turns it.
        const float c = coll_ceiling_distance(t, NODUCHI_FEET.x, NODUCHI_FEET.y, int32_t(NODUCHI_FEET.width));
        if (c > 0.0f)
            t->y += c;
        else if (t->y - t->draw_y < 0.0f)
            t->y = t->draw_y;
    }
    const bool right = creature_facing_right(t);
    const float speed = t->floats[NODUCHI_FLOAT_SPEED];
    t->x += right ? speed : -speed;
    const CreatureRect& f = NODUCHI_FEET;
    // Measured after the vertical move, so the wall test uses this frame's height. At a wall or a
    // side of the view it is held in place without turning round.
    const float wall = coll_wall_distance(nullptr, t, f.x, f.y, right, int32_t(f.width), int32_t(f.height));
    if (right ? wall < 0.0f : wall > 0.0f)
        t->x += wall;
    else if (right && t->x - t->draw_x > NODUCHI_VIEW_RIGHT)
        t->x = t->draw_x + NODUCHI_VIEW_RIGHT;
    else if (!right && t->x - t->draw_x < 0.0f)
        t->x = t->draw_x;
    right_itself(t);
    return true;
}

}  // namespace

void noduchi_create(Task* t)
{
    creature_init(t, noduchi_look);
    const int32_t e = std::max(t->ints[2], 0);
    // Only the table column is capped; speed and sight go on growing with strength. Strength 5
    // uses the last column but moves 4.5 pixels a frame and sees 117.5 ahead.
    const int32_t column = std::min(e, NODUCHI_TOP_LEVEL);
    const bool late = t->field_no >= CREATURE_LATE_FIELD_FIRST && t->field_no <= CREATURE_LATE_FIELD_LAST;
    t->work[NODUCHI_WORK_QUARTERS] = late ? 1 : 0;
    t->work[NODUCHI_WORK_ROLL] = late ? NODUCHI_QUARTER_DELAY[column] : NODUCHI_ROLL_STEP[column];
    t->work[NODUCHI_WORK_DELAY] = NODUCHI_CELL_DELAY[column];
    t->floats[NODUCHI_FLOAT_SPEED] = float(e + 1) * NODUCHI_SPEED_STEP;
    t->floats[NODUCHI_FLOAT_SIGHT] = NODUCHI_SIGHT_BASE + NODUCHI_SIGHT_STEP * float(e);
}

bool noduchi_update(Task* t)
{
    obj_refresh_scroll(t);
    // The quarter style is left out because right_itself steps its timer, and a second step here
    // would double the rate.
    if (!quarters(t) && t->anim_seq < NODUCHI_DEAD_CELL) {
        t->work[CREATURE_WORK_TIMER]++;
        cycle_cells(t);
    }
    switch (t->state) {
    case NODUCHI_GROUND:
        on_ground(t);
        return true;
    case NODUCHI_AIR:
        return in_air(t);
    default: {
        // True only on the first defeated frame; setting the cell also stops the cycling above
        // from then on.
        const bool first = t->anim_seq != NODUCHI_DEAD_CELL;
        t->anim_seq = NODUCHI_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
}

void noduchi_post_update(Task* t)
{
    // Body and contact share one fixed box that ignores the roll angle, and both end with its
    // life.
    if (t->life > 0)
        creature_register_pair(t, CreatureBoxes{.body = NODUCHI_BOX,
                                                .contact = NODUCHI_BOX,
                                                .contact_value = t->ints[4],
                                                .contact_category = HITBOX_BLOCKABLE_SHOT});
}

bool noduchi_hit(Task* t)
{
    const HitRule rule = {.spark = NODUCHI_BOX,
                          .flash = CREATURE_BLUE,
                          .dying_state = NODUCHI_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 20.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

void noduchi_draw(Task* t)
{
    gx_set_blend_preset(2);
    // The cast needs an angle that is not negative, which the wrapping in roll and right_itself
    // keeps.
    anim_draw_cell(NODUCHI_SET, t->anim_seq, t, uint16_t(t->work[NODUCHI_WORK_ANGLE]), 1.0f, 1.0f,
                   t->floats[NODUCHI_FLOAT_SHIFT], t->floats[NODUCHI_FLOAT_SHIFT + 1], 0.0f, 0.0f);
}
