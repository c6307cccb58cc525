/*
 * Moves a figure along its floor and keeps its drawn cell in step. creature26_create turns the
 * pace level into a step delay and a speed; people2_update walks until coll_move reports anything
 * but free, plays a short turn and walks back the other way. One counter and one step slot serve
 * both states, so both have to be 0 when a state begins.
 */
#include "creatures/ambient_walker.h"

#include "core/task.h"
#include "creatures/pattern.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr CreatureRect PEOPLE2_FEET = {7, 19, 26, 21};
constexpr float PEOPLE2_SPEED_STEP = 0.75f;
constexpr int32_t PEOPLE2_DELAY_BASE = 5;
constexpr int32_t PEOPLE2_TURN_WAIT = 1;  // a turn step once the counter exceeds this
constexpr uint16_t PEOPLE2_TURN_CELL = 3;
// The walking cells by step index: the middle cell between the two strides.
constexpr uint16_t PEOPLE2_STEP_CELLS[4] = {1, 2, 0, 2};

const CreatureLook people2_look = {
    .depth_offset = 5,
    .late_shift_u = 320.0f,
    .shift_slot = PEOPLE2_FLOAT_SHIFT,
    .life_param = -1,
    .work_slots = 4,
    .float_slots = 1,
    .update = people2_update,
    .draw = people2_draw,
};

uint16_t facing_orient(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] ? CREATURE_MIRROR : 0;
}

}  // namespace

void creature26_create(Task* t)
{
    creature_init(t, people2_look);
    const int32_t n = t->ints[1];
    // Level 1 gives delay 4 and speed 1.5, with a new walking cell on every fifth update.
    t->work[PEOPLE2_WORK_DELAY] = PEOPLE2_DELAY_BASE - n;
    t->floats[PEOPLE2_FLOAT_SPEED] = float(n + 1) * PEOPLE2_SPEED_STEP;
}

bool people2_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    int32_t& step = t->work[PEOPLE2_WORK_STEP];
    counter++;
    if (t->state == PEOPLE2_WALKING) {
        const CreatureRect& f = PEOPLE2_FEET;
        if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[PEOPLE2_FLOAT_SPEED], f.x, f.y, f.width,
                      f.height, 0, 1) != COLL_MOVE_FREE) {
            counter = 0;
            step = 0;
            t->state = PEOPLE2_TURNING;
            t->anim_seq = PEOPLE2_TURN_CELL;
        } else if (counter > t->work[PEOPLE2_WORK_DELAY]) {
            // From step 0 the cells shown are 2, 0, 2, 1, and then round again.
            step = (step + 1) % 4;
            counter = 0;
            t->anim_seq = PEOPLE2_STEP_CELLS[step];
        }
        return true;
    }
    // A turn step takes 2 updates, so the figure stands for 4: the look is mirrored after 2, and
    // after 4 the facing itself flips and walking resumes.
    if (counter > PEOPLE2_TURN_WAIT) {
        step++;
        counter = 0;
    }
    if (step == 1) {
        // The look goes the coming way first.
        t->orient = t->work[CREATURE_WORK_FACING] ? 0 : CREATURE_MIRROR;
    } else if (step == 2) {
        t->work[CREATURE_WORK_FACING] ^= 1;
        t->anim_seq = 0;
        step = 0;
        t->state = PEOPLE2_WALKING;
        t->orient = facing_orient(t);
    }
    return true;
}

void people2_draw(Task* t)
{
    creature_draw_cell(t, PEOPLE2_SET, t->floats[PEOPLE2_FLOAT_SHIFT], 0.0f, 0.0f, 0.0f);
}
