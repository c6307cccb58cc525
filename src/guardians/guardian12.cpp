// The guardians of slots 12 to 14: a one-hit ceiling flyer (object type 2's
// update) with its own creation, boxes, blows, drawing and a destroy that leaves
// the guardian room. The gate's p0 starts it flying, p3 gives it the fast look
// (cells 380 px lower, quicker turns, a higher top speed), p1 is its defeat
// effect's drop.
#include "guardians/guardians.h"

#include "core/task.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/pattern.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"
#include "world/room.h"

namespace {

constexpr int32_t BOX_VALUE = 5;
constexpr int8_t DEFEAT_KIND = 1;  // the defeat effect rolls no drop of its own
constexpr float START_X = 300.0f, START_Y = 40.0f;  // on the screen

const CreatureLook guardian12_look = {
    .front = true,
    .layer = 100,
    .sheet = CreatureSheet::system2,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = creature2_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = guardian12_hit,
    .draw = creature2_draw,
    .destroy = guardian12_release,
    .post_update = guardian12_register_hitboxes,
};

}  // namespace

void guardian12_create(Task* t)
{
    guardian12_body_create(t);
}

void guardian12_body_create(Task* t)
{
    const int32_t rest = creature2_rest();
    // The gate's entry holds the player in a scene: let go of it, as every
    // guardian does.
    guardian_start_free();
    creature_init(t, guardian12_look);
    t->ints[CREATURE2_INT_COUNT] = 0;
    t->ints[CREATURE2_INT_TIME] = rest;
    const bool fast = t->ints[3] != 0;
    if (fast)
        t->draw_fn = creature2_draw_fast;
    for (int i = CREATURE2_FLOAT_TURN_RATE; i <= CREATURE2_FLOAT_HEADING; i++)
        t->floats[i] = 0.0f;
    t->floats[CREATURE2_FLOAT_SPEED] = 1.0f;
    t->floats[CREATURE2_FLOAT_ROW] = 0.0f;
    t->work[CREATURE2_WORK_WING_COUNT] = 0;
    t->work[CREATURE2_WORK_EDGES] = 0;
    t->work[CREATURE2_WORK_OUTSIDE] = 0;
    t->work[CREATURE2_WORK_WING_PERIOD] = 3;
    // A fixed place on the screen, not wherever the last spawn was.
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    t->x = scroll_x + START_X;
    t->y = scroll_y + START_Y;
    t->floats[CREATURE2_FLOAT_TURN_RATE] = fast ? 5.0f : 3.0f;
    t->work[CREATURE2_WORK_STRAIGHT] = fast ? 56 : 120;
    t->floats[CREATURE2_FLOAT_SPEED_CAP] = fast ? 3.0f : 1.5f;
    if (t->ints[0] == 0) {
        t->state = CREATURE2_HANGING;
        t->work[CREATURE2_WORK_WINGS] = CREATURE2_WINGS_FOLDED;
    } else {
        t->state = CREATURE2_FLYING;
        t->work[CREATURE2_WORK_WINGS] = CREATURE2_WINGS_FLAPPING;
        creature2_pick_heading(t);
        t->floats[CREATURE2_FLOAT_HEADING] = t->floats[CREATURE2_FLOAT_TARGET];
    }
}

void guardian12_register_hitboxes(Task* t)
{
    if (t->state == CREATURE2_DYING)
        return;
    const CreatureRect& box = t->state == CREATURE2_HANGING ? CREATURE2_HANGING_BOX : CREATURE2_FLYING_BOX;
    creature_register_pair(t, CreatureBoxes{.body = box, .contact = box, .contact_value = BOX_VALUE,
                                            .body_value = BOX_VALUE});
}

bool guardian12_hit(Task* t)
{
    return creature2_take_blow(t, DEFEAT_KIND, 0);
}

void guardian12_release(Task*)
{
    bossroom_exit();
}
