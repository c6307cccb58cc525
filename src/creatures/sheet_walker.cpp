/*
 * Drives a creature drawn as single cells of a texture row through a small state machine: walking
 * left or right, turning, resting and dying. creature1_update moves it and chooses both t->state
 * and the cell in t->anim_seq; creature1_draw only turns that cell into sheet coordinates.
 * creature1_post_update registers the contact box until it is defeated, and creature1_hit moves it
 * into the defeated state, after which the update runs the dying step. The counters live in four
 * slots of t->ints, which creature1_create fills before the update reads them.
 */
#include "creatures/sheet_walker.h"

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr float CREATURE1_SPEED = 0.5f;
constexpr CreatureRect CREATURE1_BOX = {0, 0, 40, 40};
// Inset by 5 at the left, right and top, and reaching down to 5 + 35 = 40, the bottom edge of the
// cell.
constexpr CreatureRect CREATURE1_FEET = {5, 5, 30, 35};  // what walking tests the terrain with
constexpr int32_t CREATURE1_REST_BASE = 180;             // walks 180 + r mod 180 updates between rests
constexpr int32_t CREATURE1_REST_END = -90;              // a rest lasts while the countdown is not below this
constexpr int32_t CREATURE1_CELL_UPDATES = 5;            // a walking cell shows for 5 + 1 updates
constexpr int32_t CREATURE1_TURN_UPDATES = 8;            // a turning cell changes every 8 of the turn counter
constexpr uint16_t CREATURE1_LAST_WALK_CELL = 5;
constexpr uint16_t CREATURE1_FIRST_TURN_CELL = 6;
constexpr uint16_t CREATURE1_REST_CELL = 1;
// Also the end mark of a turn: creature1_turn shows 6 and 7 and leaves on getting to 8, so the
// turning cells must stop right before this one.
constexpr uint16_t CREATURE1_DEAD_CELL = 8;
constexpr int32_t CREATURE1_DROP_FLAG = 2;
constexpr int32_t CREATURE1_DEPTH_OFFSET = 4;
constexpr uint8_t CREATURE1_DEAD_CELL_BEFORE_FIELD = 19;

const CreatureLook creature1_look = {
    .depth_offset = CREATURE1_DEPTH_OFFSET,
    .life_param = -1,
    .work_slots = 0,
    .update = creature1_update,
    .after_hit = creature1_hit,
    .draw = creature1_draw,
    .destroy = creature1_destroy,
    .post_update = creature1_post_update,
};

int32_t creature1_rest_countdown()
{
    return CREATURE1_REST_BASE + rng_next() % CREATURE1_REST_BASE;
}

void creature1_walk(Task* t, bool right, int32_t turn_state)
{
    t->orient = right ? CREATURE_MIRROR : 0;
    const CreatureRect& f = CREATURE1_FEET;
    // Any result but free starts the turn. The old facing stays until creature1_turn hands over to
    // the other walk.
    if (coll_move(t, right, CREATURE1_SPEED, f.x, f.y, f.width, f.height, 0, 1) != COLL_MOVE_FREE) {
        t->state = turn_state;
        t->anim_seq = CREATURE1_FIRST_TURN_CELL;
    }
}

// The counter is not reset, but a turn ends on a multiple of 8, so the next one starts in step: 8
// updates on cell 6, 8 on cell 7, and the 16th resumes the walk. The cell advances only when the
// first condition holds, so the two must keep their order.
void creature1_turn(Task* t, int32_t walk_state)
{
    if (++t->ints[CREATURE1_INT_TURN_COUNT] % CREATURE1_TURN_UPDATES == 0 && ++t->anim_seq == CREATURE1_DEAD_CELL) {
        t->state = walk_state;
        t->anim_seq = 0;
        t->orient = walk_state == CREATURE1_WALK_RIGHT ? CREATURE_MIRROR : 0;
    }
}

bool creature1_walking(const Task* t)
{
    return t->state == CREATURE1_WALK_LEFT || t->state == CREATURE1_WALK_RIGHT;
}

}  // namespace

void creature1_create(Task* t)
{
    creature_init(t, creature1_look);
    t->state = t->work[CREATURE_WORK_FACING] ? CREATURE1_WALK_RIGHT : CREATURE1_WALK_LEFT;
    t->ints[CREATURE1_INT_CELL_COUNT] = 0;
    t->ints[CREATURE1_INT_REST] = creature1_rest_countdown();
    // Not cleared by the task system, and read before they are written.
    t->ints[CREATURE1_INT_TURN_COUNT] = 0;
    t->ints[CREATURE1_INT_SAVED_STATE] = t->state;
}

bool creature1_update(Task* t)
{
    t->ints[CREATURE1_INT_CELL_COUNT]++;
    obj_refresh_scroll(t);
    switch (t->state) {
    case CREATURE1_WALK_LEFT:
        creature1_walk(t, false, CREATURE1_TURN_RIGHT);
        break;
    case CREATURE1_WALK_RIGHT:
        creature1_walk(t, true, CREATURE1_TURN_LEFT);
        break;
    case CREATURE1_RESTING:
        // The rest began at 0 and the countdown drops by one at the end of an update, so it first
        // reads -91 here on the 92nd update after that.
        if (t->ints[CREATURE1_INT_REST] < CREATURE1_REST_END) {
            t->state = t->ints[CREATURE1_INT_SAVED_STATE];
            t->anim_seq = 0;
            t->ints[CREATURE1_INT_REST] = creature1_rest_countdown();
        }
        break;
    case CREATURE1_TURN_RIGHT:
        creature1_turn(t, CREATURE1_WALK_RIGHT);
        break;
    case CREATURE1_TURN_LEFT:
        creature1_turn(t, CREATURE1_WALK_LEFT);
        break;
    default:
        // The after-hit ends it once the alpha is 0.
        creature_dying_step(t, creature_alpha(t) == 255);
        break;
    }
    // The count runs on through turns and rests, so a walk that has just resumed at cell 0 is
    // already past 5 and moves to cell 1 in the same update.
    if (creature1_walking(t) && t->ints[CREATURE1_INT_CELL_COUNT] > CREATURE1_CELL_UPDATES) {
        t->ints[CREATURE1_INT_CELL_COUNT] = 0;
        if (++t->anim_seq > CREATURE1_LAST_WALK_CELL)
            t->anim_seq = 0;
    }
    // The countdown runs on below 0 while it rests; one that reaches 0 in a turn
    // starts no rest and never reaches 0 again.
    if (--t->ints[CREATURE1_INT_REST] == 0 && creature1_walking(t)) {
        t->ints[CREATURE1_INT_SAVED_STATE] = t->state;
        t->state = CREATURE1_RESTING;
        t->anim_seq = CREATURE1_REST_CELL;
    }
    return true;
}

void creature1_post_update(Task* t)
{
    // A defeated one no longer hurts by touch while it fades.
    if (t->state < CREATURE1_DEFEATED)
        creature_register_pair(t, CREATURE1_BOX, t->ints[3]);
}

void creature1_draw(Task* t)
{
    obj_refresh_scroll(t);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    // Cell 7, for example, starts 7 x 40 = 280 across, in the top row of the sheet.
    sprite_set_uv_rect(&t->sprite, float(CREATURE1_CELL * t->anim_seq), 0.0f, float(CREATURE1_CELL),
                       float(CREATURE1_CELL));
    sprite_draw_quad(&t->sprite, t->x - t->draw_x, t->y - t->draw_y, float(t->depth), t->orient);
}

bool creature1_hit(Task* t)
{
    const HitRule rule = {.spark = CREATURE1_BOX,
                          .fade_ends_here = true,
                          .dying_state = CREATURE1_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 20.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = CREATURE1_DROP_FLAG};
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::gone:
        return false;
    case CreatureHit::defeated:
        // In later fields the cell of the moment stays.
        if (t->field_no < CREATURE1_DEAD_CELL_BEFORE_FIELD)
            t->anim_seq = CREATURE1_DEAD_CELL;
        break;
    default:
        break;
    }
    return true;
}

void creature1_destroy(Task* t)
{
    // A defeated one released its slot on its first dying update.
    if (t->state < CREATURE1_DEFEATED)
        slot_release(t, t->life);
}
