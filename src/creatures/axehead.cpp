/*
 * The walk goes on until coll_move reports anything but a free way; then two turning cells play,
 * the walker turns about and walks again, and the remaining state steps through its death. One
 * timer paces the walking and the turning cells and goes back to 0 whenever a cell changes or a
 * turn starts. axehead_create derives both speeds and the cell period from the strength level.
 * axehead_chase shifts the current speed between them after the move, so a new speed first counts
 * in the next update.
 */
#include "creatures/axehead.h"

#include "audio/se.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/seiren.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr CreatureRect AXEHEAD_BODY = {0, 0, 40, 40};
constexpr uint16_t AXEHEAD_LAST_WALK_CELL = 2;
constexpr uint16_t AXEHEAD_FIRST_TURN_CELL = 3;
constexpr uint16_t AXEHEAD_LAST_TURN_CELL = 4;
constexpr uint16_t AXEHEAD_DEAD_CELL = 5;
constexpr int32_t AXEHEAD_TURN_PERIOD = 1;  // a turning cell lasts two updates
// The run range: the player's top this far above (below 0) or below the walker's,
// and this far ahead of it.
constexpr float AXEHEAD_RANGE_ABOVE = -30.0f;
constexpr float AXEHEAD_RANGE_BELOW = 40.0f;
constexpr float AXEHEAD_RANGE_NEAR = 10.0f;
constexpr float AXEHEAD_RANGE_FAR = 200.0f;

// The highest slots used are work slot 3 and float slot 3, so a further field needs these counts
// raised.
const CreatureLook axehead_look = {
    .work_slots = 4,
    .float_slots = 4,
    .update = axehead_update,
    .after_hit = axehead_hit,
    .draw = axehead_draw,
    .post_update = seiren_register_hitboxes,
};

// The speed moves halfway to the run speed while the player stands ahead at about
// the walker's height, and halfway back to the walking speed while it stands at
// that height elsewhere; above or below, the speed stays as it was.
void axehead_chase(Task* t)
{
    if (!player_ref_valid || !player_ref)
        return;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Positive while the player's y is the smaller. With the walker at y 300, a player at 270
    // gives 30 and is in range; one at 340 gives -40 and is not.
    const float d = sy - player_ref->y;
    // Leaving here keeps the in-range mark too, so a player who jumps out of the height band and
    // comes back ahead sets off no second cry.
    if (!(AXEHEAD_RANGE_ABOVE < d && d < AXEHEAD_RANGE_BELOW))
        return;
    const float ahead = t->work[CREATURE_WORK_FACING] ? player_ref->x - sx : sx - player_ref->x;
    float target = t->floats[AXEHEAD_FLOAT_WALK];
    if (AXEHEAD_RANGE_NEAR < ahead && ahead < AXEHEAD_RANGE_FAR) {
        target = t->floats[AXEHEAD_FLOAT_RUN];
        if (t->work[AXEHEAD_WORK_IN_RANGE] == 0)
            se_play(AXEHEAD_SOUND_CRY, CREATURE_SOUND_PRIORITY);
        t->work[AXEHEAD_WORK_IN_RANGE] = 1;
    } else {
        t->work[AXEHEAD_WORK_IN_RANGE] = 0;
    }
    float& speed = t->floats[AXEHEAD_FLOAT_SPEED];
    // At level 1, walking at 1 and running at 2, the speed goes 1, 1.5, 1.75 and so on towards 2.
    speed += (target - speed) * 0.5f;
}

}  // namespace

void axehead_create(Task* t)
{
    creature_init(t, axehead_look);
    const int32_t level = t->ints[2];
    t->work[AXEHEAD_WORK_PERIOD] = 7 - level;
    t->floats[AXEHEAD_FLOAT_WALK] = 0.5f * float(level + 1);
    t->floats[AXEHEAD_FLOAT_RUN] = float(level + 1);
    t->floats[AXEHEAD_FLOAT_UNUSED] = 15.0f * float(level + 1);
    t->floats[AXEHEAD_FLOAT_SPEED] = t->floats[AXEHEAD_FLOAT_WALK];
}

bool axehead_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    timer++;
    switch (t->state) {
    case AXEHEAD_WALKING: {
        const CreatureRect& b = AXEHEAD_BODY;
        if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[AXEHEAD_FLOAT_SPEED], b.x, b.y, b.width,
                      b.height, 0, 1) != COLL_MOVE_FREE) {
            t->state = AXEHEAD_TURNING;
            timer = 0;
            t->anim_seq = AXEHEAD_FIRST_TURN_CELL;
            break;
        }
        if (timer > t->work[AXEHEAD_WORK_PERIOD]) {
            t->anim_seq = t->anim_seq >= AXEHEAD_LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
            timer = 0;
        }
        axehead_chase(t);
        break;
    }
    case AXEHEAD_TURNING:
        if (timer > AXEHEAD_TURN_PERIOD) {
            t->anim_seq++;
            timer = 0;
        }
        // The cells go 3, 4, 5, so a turn ends four updates after it began. Cell 5 is also the
        // dead cell, but 0 replaces it in the same update, so the dying state's first-update test
        // is not misled.
        if (t->anim_seq < AXEHEAD_FIRST_TURN_CELL || t->anim_seq > AXEHEAD_LAST_TURN_CELL) {
            creature_turn(t);
            t->anim_seq = 0;
            t->state = AXEHEAD_WALKING;
            t->floats[AXEHEAD_FLOAT_SPEED] = t->floats[AXEHEAD_FLOAT_WALK];
        }
        break;
    default: {
        const bool first = t->anim_seq != AXEHEAD_DEAD_CELL;
        t->anim_seq = AXEHEAD_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

bool axehead_hit(Task* t)
{
    creature_after_hit(t, HitRule{.spark = AXEHEAD_BODY,
                                  .dying_state = AXEHEAD_DYING,
                                  .point_x = 20.0f,
                                  .point_y = 20.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[5]});
    return true;
}

void axehead_draw(Task* t)
{
    creature_draw_cell(t, AXEHEAD_SET, 0.0f, 0.0f, 0.0f, 0.0f);
}
