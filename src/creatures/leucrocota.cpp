/*
 * Walks a creature along its floor, turns it wherever a move is stopped and lets it fall when the
 * floor drops away. Each update first settles it on the floor, which may change the state, and
 * then runs that state, so a fall begins on the same update. One timer, counted up every update,
 * paces the cells and the pause after landing, and is cleared wherever such a wait starts.
 */
#include "creatures/leucrocota.h"

#include <algorithm>

#include "core/task.h"
#include "creatures/pattern.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr CreatureRect LEUCROCOTA_BODY = {5, 10, 50, 10};
constexpr CreatureRect LEUCROCOTA_CONTACT = {5, 5, 50, 15};
// The feet: the box that walks, and the narrower one that lands.
constexpr CreatureRect LEUCROCOTA_FEET = {10, 0, 40, 20};
constexpr CreatureRect LEUCROCOTA_LANDING = {11, 0, 38, 20};
constexpr float LEUCROCOTA_FALL_START = 9.9f;  // a floor further down than this is a drop
constexpr float LEUCROCOTA_GRAVITY = 0.25f;
constexpr float LEUCROCOTA_FALL_CAP = 7.0f;
constexpr float LEUCROCOTA_LOST_BELOW = 450.0f;  // screen y past which a falling one is gone
constexpr uint16_t LEUCROCOTA_LAST_WALK_CELL = 5;
constexpr uint16_t LEUCROCOTA_FIRST_TURN_CELL = 6;
constexpr uint16_t LEUCROCOTA_DEAD_CELL = 9;

const CreatureLook leucrocota_look = {
    .work_slots = 4,
    .float_slots = 2,
    .update = leucrocota_update,
    .after_hit = leucrocota_hit,
    .draw = leucrocota_draw,
    .post_update = leucrocota_post_update,
};

float floor_below(Task* t, const CreatureRect& box)
{
    return coll_floor_distance(nullptr, t, box.x, box.y, int32_t(box.width), int32_t(box.height));
}

// Clears the timer only when it reports true, so a state that keeps asking gets one true in every
// period + 1 updates.
bool period_over(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] <= t->work[LEUCROCOTA_WORK_PERIOD])
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

}  // namespace

void leucrocota_create(Task* t)
{
    creature_init(t, leucrocota_look);
    // No level is too high: a period at or below 0 is only compared, and means a
    // new cell every update.
    const int32_t s = std::max(t->ints[2], 0);
    // Level 0 gives a new cell every 13 updates at speed 0.21, level 3 every 7 updates at 0.84;
    // from level 6 on the period is 0 or less.
    t->work[LEUCROCOTA_WORK_PERIOD] = 12 - 2 * s;
    t->floats[LEUCROCOTA_FLOAT_SPEED] = float(double(s + 1) * 0.21);
}

bool leucrocota_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    // Relies on the grounded states coming first in the enum. A floor up to 9.9 below is followed
    // down and one above lifts it; anything further starts a fall from speed 0.
    if (t->state <= LEUCROCOTA_LANDED) {
        const float d = floor_below(t, LEUCROCOTA_FEET);
        if (d > LEUCROCOTA_FALL_START) {
            t->floats[LEUCROCOTA_FLOAT_FALL] = 0.0f;
            t->state = LEUCROCOTA_FALLING;
            // A fall cuts a turn short without turning it, so it lands with its old facing.
            t->anim_seq = 0;
        } else if (d != 0.0f) {
            t->y += d;
        }
    }
    switch (t->state) {
    case LEUCROCOTA_WALKING: {
        const CreatureRect& f = LEUCROCOTA_FEET;
        if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[LEUCROCOTA_FLOAT_SPEED], f.x, f.y, f.width,
                      f.height, 0, 1) != COLL_MOVE_FREE) {
            t->anim_seq = LEUCROCOTA_FIRST_TURN_CELL;
            t->state = LEUCROCOTA_TURNING;
            t->work[CREATURE_WORK_TIMER] = 0;
        } else if (period_over(t)) {
            t->anim_seq = t->anim_seq >= LEUCROCOTA_LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
        }
        break;
    }
    case LEUCROCOTA_TURNING:
        // Turning shows cells 6, 7 and 8. Reaching 9, the defeated cell, ends the turn before that
        // cell is drawn, and only then does the facing change.
        if (period_over(t) && ++t->anim_seq == LEUCROCOTA_DEAD_CELL) {
            creature_turn(t);
            t->anim_seq = 0;
            t->state = LEUCROCOTA_WALKING;
        }
        break;
    case LEUCROCOTA_LANDED:
        if (period_over(t))
            t->state = LEUCROCOTA_WALKING;
        break;
    case LEUCROCOTA_FALLING: {
        float& fall = t->floats[LEUCROCOTA_FLOAT_FALL];
        // Grows by 0.25 an update and reaches the cap of 7 after 28.
        fall = std::min(fall + LEUCROCOTA_GRAVITY, LEUCROCOTA_FALL_CAP);
        t->y += fall;
        if (t->y - t->draw_y > LEUCROCOTA_LOST_BELOW)
            return false;  // undefeated: the placement stays and the creature comes back
        const float d = floor_below(t, LEUCROCOTA_LANDING);
        if (d < 0.0f) {
            t->y += d;
            t->state = LEUCROCOTA_LANDED;
            t->work[CREATURE_WORK_TIMER] = 0;
        }
        break;
    }
    default:
        if (t->work[LEUCROCOTA_WORK_DEAD_POSE])
            t->anim_seq = LEUCROCOTA_DEAD_CELL;
        return creature_dying_step(t, creature_alpha(t) == 255);
    }
    return true;
}

void leucrocota_post_update(Task* t)
{
    // A defeated one registers no boxes, so it doesn't hurt by contact while it fades.
    if (t->life <= 0)
        return;
    creature_register_pair(t, CreatureBoxes{.body = LEUCROCOTA_BODY,
                                            .contact = LEUCROCOTA_CONTACT,
                                            .contact_value = t->ints[4]});
}

bool leucrocota_hit(Task* t)
{
    // Taken before creature_after_hit, which is given the dying state and may have changed
    // t->state by the time the pose is chosen.
    const int32_t state = t->state;
    const HitRule rule = {.spark = LEUCROCOTA_BODY,
                          .dying_state = LEUCROCOTA_DYING,
                          .point_x = 30.0f,
                          .point_y = 10.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    // Struck down mid-turn it keeps its turning cell while it fades.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[LEUCROCOTA_WORK_DEAD_POSE] = state != LEUCROCOTA_TURNING;
    return true;
}

void leucrocota_draw(Task* t)
{
    creature_draw_cell(t, LEUCROCOTA_SET, 0.0f, 0.0f, 0.0f, 0.0f);
}
