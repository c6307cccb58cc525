/*
 * Runs a walking enemy as a small state machine driven by its task's work and float slots.
 * Creation fills a table of delays and speeds, one entry per rage level; each update picks the
 * entry for the current rage, so a surviving blow changes pace and animation together from the
 * next update on. Walking gives way to turning when a move is blocked, and to falling when the
 * floor drops away. A fall ends in a short landing pause before walking resumes. Drawing combines
 * rage and animation cell into one sprite index.
 */
#include "creatures/xingtian.h"

#include <algorithm>

#include "core/task.h"
#include "creatures/jiang_shi.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr CreatureRect XINGTIAN_BODY = {5.0f, 0.0f, 30.0f, 40.0f};
constexpr CreatureRect XINGTIAN_FEET = {10.0f, 0.0f, 20.0f, 40.0f};
constexpr CreatureRect XINGTIAN_LANDING = {11.0f, 0.0f, 18.0f, 40.0f};
constexpr float XINGTIAN_FALL_START = 9.9f;
constexpr float XINGTIAN_GRAVITY = 0.25f;
constexpr float XINGTIAN_FALL_CAP = 7.0f;
constexpr float XINGTIAN_LOST_BELOW = 440.0f;
constexpr int32_t XINGTIAN_TOP_RAGE = 2;
constexpr int32_t XINGTIAN_ROW = 5;  // cells per rage level
constexpr uint16_t XINGTIAN_LAST_WALK_CELL = 3;
constexpr uint16_t XINGTIAN_TURN_CELL = 4;
constexpr uint16_t XINGTIAN_DEAD_CELL = 15;
constexpr float XINGTIAN_DRAW_Y = -12.0f;
constexpr double XINGTIAN_SPEED[3] = {0.51, 1.11, 1.81};
constexpr int32_t XINGTIAN_DELAY[3] = {8, 6, 4};

// The slot counts must cover the highest indices used: work slot 6 for the turn phase and float
// slot 3 for the fall speed.
const CreatureLook xingtian_look = {
    .work_slots = 7,
    .float_slots = 4,
    .update = xingtian_update,
    .after_hit = xingtian_hit,
    .draw = xingtian_draw,
    .post_update = jiang_shi_register_hitboxes,
};

float floor_below(Task* t, const CreatureRect& f)
{
    return coll_floor_distance(nullptr, t, f.x, f.y, int32_t(f.width), int32_t(f.height));
}

}  // namespace

void xingtian_create(Task* t)
{
    creature_init(t, xingtian_look);
    // Negative strength counts as 0. Strength 2 gives delays 6, 4, 2 and speeds 1.53, 3.33, 5.43.
    const int32_t s = std::max(t->ints[2], 0);
    for (int level = 0; level <= XINGTIAN_TOP_RAGE; level++) {
        t->work[XINGTIAN_WORK_DELAYS + level] = XINGTIAN_DELAY[level] - s;
        t->floats[XINGTIAN_FLOAT_SPEEDS + level] = float(XINGTIAN_SPEED[level] * double(s + 1));
    }
}

bool xingtian_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    // A defeated one stays where it fell while it fades.
    if (t->state < XINGTIAN_FALLING) {
        const float d = floor_below(t, XINGTIAN_FEET);
        if (d > XINGTIAN_FALL_START) {
            t->floats[XINGTIAN_FLOAT_FALL] = 0.0f;
            t->state = XINGTIAN_FALLING;
            t->anim_seq = 0;
        } else if (d != 0.0f) {
            t->y += d;
        }
    }
    const int32_t rage = t->work[XINGTIAN_WORK_RAGE];
    const int32_t delay = t->work[XINGTIAN_WORK_DELAYS + rage];
    switch (t->state) {
    case XINGTIAN_WALKING: {
        const CreatureRect& f = XINGTIAN_FEET;
        if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[XINGTIAN_FLOAT_SPEEDS + rage], f.x, f.y,
                      f.width, f.height, 0, 1) != COLL_MOVE_FREE) {
            t->state = XINGTIAN_TURNING;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[XINGTIAN_WORK_TURN] = 0;
            t->anim_seq = XINGTIAN_TURN_CELL;
        } else if (creature_timer_over(t, delay)) {
            t->anim_seq = t->anim_seq >= XINGTIAN_LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
        }
        break;
    }
    // The turn cell is held for two delays: facing flips after the first, and walking resumes
    // after the second.
    case XINGTIAN_TURNING:
        if (creature_timer_over(t, delay)) {
            const int32_t phase = ++t->work[XINGTIAN_WORK_TURN];
            if (phase == 1) {
                creature_turn(t);
            } else if (phase == 2) {
                t->anim_seq = 0;
                t->state = XINGTIAN_WALKING;
            }
        }
        break;
    case XINGTIAN_LANDED:
        if (creature_timer_over(t, delay))
            t->state = XINGTIAN_WALKING;
        break;
    case XINGTIAN_FALLING: {
        float& fall = t->floats[XINGTIAN_FLOAT_FALL];
        // Speed grows before the move, so the first frame falls 0.25 and the cap of 7 is reached
        // on the 28th.
        fall = std::min(fall + XINGTIAN_GRAVITY, XINGTIAN_FALL_CAP);
        t->y += fall;
        if (t->y - t->draw_y > XINGTIAN_LOST_BELOW)
            return false;  // undefeated: the placement comes back
        const float d = floor_below(t, XINGTIAN_LANDING);
        // A negative distance means the feet have sunk into the floor, and adding it lifts them
        // back onto the surface.
        if (d < 0.0f) {
            t->y += d;
            t->state = XINGTIAN_LANDED;
            t->work[CREATURE_WORK_TIMER] = 0;
        }
        break;
    }
    default: {
        // True only on the first defeated frame, since the next line sets the cell that later
        // frames find.
        const bool first = t->anim_seq != XINGTIAN_DEAD_CELL;
        t->anim_seq = XINGTIAN_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

bool xingtian_hit(Task* t)
{
    const HitRule rule = {.spark = XINGTIAN_BODY,
                          .dying_state = XINGTIAN_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 8.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    int32_t& rage = t->work[XINGTIAN_WORK_RAGE];
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::hurt:
        rage = std::min(rage + 1, XINGTIAN_TOP_RAGE);
        break;
    case CreatureHit::defeated:
        // Drawing adds five cells per rage level, so rage must be 0 for cell 15 to come out as 15;
        // at rage 2 it would be 25.
        rage = 0;
        break;
    default:
        break;
    }
    return true;
}

void xingtian_draw(Task* t)
{
    gx_set_blend_preset(2);
    // Rage 2 with turn cell 4 gives 14, the last cell before the defeated pose.
    const uint16_t cell = uint16_t(XINGTIAN_ROW * t->work[XINGTIAN_WORK_RAGE] + t->anim_seq);
    anim_draw_cell(XINGTIAN_SET, cell, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, XINGTIAN_DRAW_Y);
}
