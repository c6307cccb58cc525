/*
 * Runs a creature through a cycle of hiding, trembling, springing up, screaming and sinking until
 * a strike defeats it. Each update counts the timer that paces the cells, while the STEPS slot
 * measures the state's length and must be 0 on entering the next. The WAIT slot serves two uses in
 * turn, the hidden wait and the scream's direction. Whether boxes are registered follows from the
 * state's number, so the order of the states matters.
 */
#include "creatures/mandragora.h"

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "world/objects.h"

namespace {

constexpr CreatureRect MANDRAGORA_BOX = {5.0f, 10.0f, 30.0f, 30.0f};
constexpr float MANDRAGORA_GROUND = 20.0f;
constexpr int32_t MANDRAGORA_WAIT_BASE = 120;
constexpr int32_t MANDRAGORA_WAIT_STEP = 45;
constexpr int MANDRAGORA_WAIT_DRAWS = 5;
constexpr int32_t MANDRAGORA_HIDDEN_STEP = 6;  // a step when the timer exceeds it
constexpr int32_t MANDRAGORA_TREMBLE_STEP = 3;
constexpr int32_t MANDRAGORA_TREMBLE_FOR = 60;
constexpr int32_t MANDRAGORA_SPRING_STEP = 1;
constexpr int32_t MANDRAGORA_RISEN_FOR = 10;  // steps at cell 7 before the scream
constexpr int32_t MANDRAGORA_SCREAM_STEP = 4;
constexpr int32_t MANDRAGORA_SCREAMS = 4;     // the fifth return to cell 7 ends it
constexpr int32_t MANDRAGORA_SINK_STEP = 4;
constexpr uint16_t MANDRAGORA_LAST_HIDDEN_CELL = 3;
constexpr uint16_t MANDRAGORA_RISING_CELL = 4;
constexpr uint16_t MANDRAGORA_CRY_CELL = 5;
constexpr uint16_t MANDRAGORA_RISEN_CELL = 7;
constexpr uint16_t MANDRAGORA_TOP_SCREAM_CELL = 10;  // above it the scream falls back
constexpr uint16_t MANDRAGORA_FIRST_SCREAM_CELL = 8;
constexpr uint16_t MANDRAGORA_SINK_CELL = 12;
constexpr uint16_t MANDRAGORA_LAST_SINK_CELL = 15;
constexpr uint16_t MANDRAGORA_DEAD_CELL = 16;
constexpr CreatureSound MANDRAGORA_CRY = {137, 122.0f / 127.0f, 325.0f};

const CreatureLook mandragora_look = {
    .sheet = CreatureSheet::system2,
    .life_param = 1,
    .facing_param = -1,
    .work_slots = 3,
    .update = mandragora_update,
    .after_hit = mandragora_hit,
    .draw = mandragora_draw,
    .post_update = mandragora_post_update,
};

// Draws the next hidden wait, 120, 165, 210, 255 or 300 updates, and puts the picture back in the
// ground.
void hide(Task* t)
{
    t->floats[MANDRAGORA_FLOAT_GROUND] = MANDRAGORA_GROUND;
    t->work[MANDRAGORA_WORK_WAIT] = MANDRAGORA_WAIT_BASE + MANDRAGORA_WAIT_STEP * rng_below(MANDRAGORA_WAIT_DRAWS);
}

void cycle_hidden_cells(Task* t, int32_t step)
{
    if (creature_timer_over(t, step))
        t->anim_seq = t->anim_seq >= MANDRAGORA_LAST_HIDDEN_CELL ? 0 : uint16_t(t->anim_seq + 1);
}

// One call is one cell step. From cell 7 it climbs through 8, 9 and 10 to 11, turns, and comes
// back to 7, where STEPS counts one scream: eight steps in all, with the direction back at 0 for
// the next.
void scream(Task* t)
{
    int32_t& falling = t->work[MANDRAGORA_WORK_WAIT];
    if (!falling) {
        if (++t->anim_seq > MANDRAGORA_TOP_SCREAM_CELL)
            falling = 1;
    } else if (--t->anim_seq < MANDRAGORA_FIRST_SCREAM_CELL) {
        t->work[MANDRAGORA_WORK_STEPS]++;
        falling = 0;
    }
}

}  // namespace

void mandragora_create(Task* t)
{
    creature_init(t, mandragora_look);
    // y is the place of the risen creature; the 20 px taken off here are given back by the ground
    // offset, so the hidden root is drawn at the placement's own y.
    t->y -= MANDRAGORA_GROUND;
    hide(t);
}

bool mandragora_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    int32_t& steps = t->work[MANDRAGORA_WORK_STEPS];
    switch (t->state) {
    case MANDRAGORA_HIDDEN:
        t->floats[MANDRAGORA_FLOAT_GROUND] = MANDRAGORA_GROUND;
        if (++steps > t->work[MANDRAGORA_WORK_WAIT]) {
            t->state = MANDRAGORA_TREMBLING;
            steps = 0;
            // scream() reads this slot as its direction, so the old wait must not remain: a
            // nonzero value would send the first scream downward from cell 7 and count it at once.
            t->work[MANDRAGORA_WORK_WAIT] = 0;
        } else {
            cycle_hidden_cells(t, MANDRAGORA_HIDDEN_STEP);
        }
        break;
    case MANDRAGORA_TREMBLING:
        t->floats[MANDRAGORA_FLOAT_GROUND] = MANDRAGORA_GROUND;
        if (++steps > MANDRAGORA_TREMBLE_FOR) {
            t->floats[MANDRAGORA_FLOAT_GROUND] = 0.0f;
            steps = 0;
            t->anim_seq = MANDRAGORA_RISING_CELL;
            t->state = MANDRAGORA_SPRINGING;
        } else {
            cycle_hidden_cells(t, MANDRAGORA_TREMBLE_STEP);
        }
        break;
    case MANDRAGORA_SPRINGING:
        if (creature_timer_over(t, MANDRAGORA_SPRING_STEP)) {
            if (t->anim_seq < MANDRAGORA_RISEN_CELL) {
                if (++t->anim_seq == MANDRAGORA_CRY_CELL)
                    creature_play(MANDRAGORA_CRY);
            } else {
                // Cell 7 is held for eleven more timer steps before the scream.
                steps++;
            }
        }
        if (steps > MANDRAGORA_RISEN_FOR) {
            steps = 0;
            t->state = MANDRAGORA_SCREAMING;
        }
        break;
    case MANDRAGORA_SCREAMING:
        if (creature_timer_over(t, MANDRAGORA_SCREAM_STEP))
            scream(t);
        if (steps > MANDRAGORA_SCREAMS) {
            steps = 0;
            t->anim_seq = MANDRAGORA_SINK_CELL;
            t->state = MANDRAGORA_SINKING;
        }
        break;
    case MANDRAGORA_SINKING:
        // The step past 15 reaches 16, the defeated cell, but 0 replaces it in the same update;
        // the defeat test below relies on that.
        if (creature_timer_over(t, MANDRAGORA_SINK_STEP) && ++t->anim_seq > MANDRAGORA_LAST_SINK_CELL) {
            t->anim_seq = 0;
            t->state = MANDRAGORA_HIDDEN;
            steps = 0;
            hide(t);
        }
        break;
    default: {
        // The cell doubles as the mark of the first dying frame, as no other state leaves 16
        // standing.
        const bool first = t->anim_seq != MANDRAGORA_DEAD_CELL;
        t->anim_seq = MANDRAGORA_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

void mandragora_post_update(Task* t)
{
    // Relies on the enum's order: the states from SPRINGING on are out of the ground, and the life
    // test rules out a defeated one.
    if (t->life > 0 && t->state >= MANDRAGORA_SPRINGING)
        creature_register_pair(t, MANDRAGORA_BOX, t->ints[2]);
}

bool mandragora_hit(Task* t)
{
    const HitRule rule = {.spark = MANDRAGORA_BOX,
                          .dying_state = MANDRAGORA_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 20.0f,
                          .drop_kind = uint8_t(t->ints[0]),
                          .drop_flag = t->ints[3],
                          .effect_first = true};
    creature_after_hit(t, rule);
    return true;
}

void mandragora_draw(Task* t)
{
    creature_draw_cell(t, MANDRAGORA_SET, 0.0f, 0.0f, 0.0f, t->floats[MANDRAGORA_FLOAT_GROUND]);
}
