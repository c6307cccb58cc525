/*
 * Drives a floor walker of three sizes and the beam its large form casts. Creation draws a size
 * and copies that size's figures into the task's slots, which movement, hits and drawing then
 * read. The update walks, turns, holds the beam or plays the defeat. The beam is a task of its
 * own, which the walker holds by pointer and serial and ends only by setting its state to fading
 * out; its rows, drain and drawing are left to the shared row beam functions.
 */
#include "creatures/senounoshi.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

struct SenounoshiSize {
    // Multiplies both the life and the contact damage from the placement.
    int32_t factor;
    int32_t delay_base;  // the frame delay is this - 2L
    float speed_step;    // the speed is (L + 1) times this
    float scale;
    float draw_x, draw_y;
    // In pixels at the size's own scale; the drawing scale is not applied to it again.
    CreatureRect box;
};
// Every box ends 60 below the position (46 + 14, 32 + 28, 10 + 50), so all three sizes stand on
// the same floor from the same placement. Keep that sum when changing a box.
constexpr SenounoshiSize SIZES[3] = {
    {1, 8, 0.78f, 0.25f, 27, 46, {27, 46, 26, 14}},
    {2, 10, 0.48f, 0.5f, 25, 32, {35, 32, 30, 28}},
    {3, 12, 0.24f, 1.0f, 0, 4, {10, 10, 80, 50}},
};
// The size each draw of rng_below(10) gives.
constexpr int32_t SIZE_OF_DRAW[10] = {1, 0, 1, 2, 0, 0, 2, 1, 0, 1};

// The two masks share no bit and together fill the low 16, so an attack with a single one of those
// bits is shrugged off by either the small or the medium one, never by both.
constexpr uint32_t SMALL_SHRUGS_OFF = 0x7F00;  // attack attributes a small one ignores
constexpr uint32_t MEDIUM_SHRUGS_OFF = 0x80FF;
constexpr float BAND_ABOVE = -48.0f;  // the player's band against its position
constexpr float BAND_BELOW = 50.0f;
// Equal to the distance at which a beam cast to the right starts, so a player nearer than the
// beam's start does not set it off.
constexpr float AHEAD_RIGHT = 100.0f;
constexpr float BEAM_DROP = 4.0f;  // the beam starts this far below the walker

constexpr float BEAM_RIGHT_START = 100.0f;
// The beam's pictures: the start piece (two cells side by side) and the rows'
// 40-texel bands, one under the other.
constexpr RowBeamLook BEAM = {
    .rows = SENOUNOSHI_BEAM_ROWS,
    .band = 40.0f,
    .start_u = 460.0f,
    .start_v = 120.0f,
    .start_w = 20.0f,
    .start_h = 40.0f,
    .row_u = 420.0f,
    .row_v = 120.0f,
    .hum_pitch = 275.0f,
};

enum : uint16_t {
    SENOUNOSHI_CELL_WALK_LAST = 5,
    SENOUNOSHI_CELL_TURN = 6,
    SENOUNOSHI_CELL_TURN_LAST = 8,
    SENOUNOSHI_CELL_DEFEATED = 9,
};

// The serial is kept beside the pointer because a task record can be used again; the pointer alone
// would not show that the beam has ended.
constexpr CreatureParentLink BEAM_LINK = {SENOUNOSHI_PTR_BEAM, SENOUNOSHI_WORK_BEAM_SERIAL};

// The ten float slots end with the box in 6 to 9; the texel shift follows in 10 and 11, named
// through shift_slot.
const CreatureLook senounoshi_look = {
    .anim_set = SENOUNOSHI_SET,
    .second_look_cell = SENOUNOSHI_SECOND_LOOK_CELL,
    .shift_slot = SENOUNOSHI_FLOAT_SHIFT,
    .work_slots = 6,
    .float_slots = 10,
    .update = senounoshi_update,
    .after_hit = senounoshi_hit,
    .draw = senounoshi_draw,
    .destroy = senounoshi_destroy,
    .post_update = senounoshi_post_update,
};

const CreatureLook beam_look = {
    .colour = {0, 0, 0, 0},  // it fades in
    .life_param = -1,
    .work_slots = ROW_BEAM_WORK_SLOTS,
    .float_slots = ROW_BEAM_FLOAT_SLOTS,
    .update = senounoshi_beam_update,
    .after_hit = senounoshi_beam_hit,
    .draw = senounoshi_beam_draw,
    .destroy = senounoshi_beam_destroy,
};

CreatureRect box_of(const Task* t)
{
    const float* b = &t->floats[SENOUNOSHI_FLOAT_BOX];
    return {b[0], b[1], b[2], b[3]};
}

// The beam still runs: the same task in its record.
Task* live_beam(Task* t)
{
    return creature_child_done(t, BEAM_LINK) ? nullptr : static_cast<Task*>(t->ptrs[SENOUNOSHI_PTR_BEAM]);
}

// Lets a running beam fade out and forgets it.
void let_beam_go(Task* t)
{
    // Only the state is changed, so the beam fades and ends by itself. The check matters: writing
    // through an old pointer could change the state of another task in that record.
    if (Task* beam = live_beam(t))
        beam->state = SENOUNOSHI_BEAM_FADING_OUT;
    t->ptrs[SENOUNOSHI_PTR_BEAM] = nullptr;
}

void cast_beam(Task* t)
{
    t->state = SENOUNOSHI_BEAMING;
    // The order is the beam's own: ints direction, drain period and drain, then the two shift
    // floats. All are pushed before the spawn that takes them.
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_float(t->floats[SENOUNOSHI_FLOAT_SHIFT]);
    task_push_float(t->floats[SENOUNOSHI_FLOAT_SHIFT + 1]);
    creature_spawn_at(t->x, t->y + BEAM_DROP);
    Task* beam = slot_spawn(t->list, senounoshi_beam_create);
    beam->view = t->view;
    // If no beam could be made, null is held and the walker still stands in its beaming state
    // until the player is no longer ahead.
    creature_hold_child(t, creature_made(beam) ? beam : nullptr, BEAM_LINK);
}

// Moves every update, but changes cell only when the timer passes the delay: at level 0 a large
// one, with delay 12, takes 13 updates a cell.
void walking(Task* t)
{
    const CreatureRect b = box_of(t);
    if (coll_move(t, uint8_t(creature_facing_right(t)), t->floats[SENOUNOSHI_FLOAT_SPEED], b.x, b.y, b.width, b.height, 0,
                  1) != COLL_MOVE_FREE) {
        t->state = SENOUNOSHI_TURNING;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = SENOUNOSHI_CELL_TURN;
        return;
    }
    if (t->work[CREATURE_WORK_TIMER] <= t->work[SENOUNOSHI_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->anim_seq = t->anim_seq >= SENOUNOSHI_CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
    // Tested only as the cycle returns to cell 0, so once in six cells, or 78 updates for a large
    // one at level 0. The beaming state leaves the cell alone, so the walker stands in cell 0
    // while the beam runs.
    if (t->work[SENOUNOSHI_WORK_SIZE] == SENOUNOSHI_LARGE && t->anim_seq == 0 && senounoshi_player_ahead(t))
        cast_beam(t);
}

void turning(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] <= t->work[SENOUNOSHI_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    // The facing flips only after cell 8 has had its full time. The step past it reaches 9, the
    // defeated cell, but 0 replaces it before anything is drawn.
    if (++t->anim_seq > SENOUNOSHI_CELL_TURN_LAST) {
        creature_turn(t);
        t->anim_seq = 0;
        t->state = SENOUNOSHI_WALKING;
    }
}

bool shrugs_off(const Task* t)
{
    switch (t->work[SENOUNOSHI_WORK_SIZE]) {
    case SENOUNOSHI_SMALL:
        return (t->hit_kind & SMALL_SHRUGS_OFF) != 0;
    case SENOUNOSHI_MEDIUM:
        return (t->hit_kind & MEDIUM_SHRUGS_OFF) != 0;
    default:
        return false;
    }
}

}  // namespace

void senounoshi_create(Task* t)
{
    creature_init(t, senounoshi_look);
    // A level below 0 would walk it backwards.
    const int32_t level = std::max(t->ints[2], 0);
    const int32_t size = SIZE_OF_DRAW[rng_below(10)];
    const SenounoshiSize& s = SIZES[size];
    t->work[SENOUNOSHI_WORK_SIZE] = size;
    // Each level takes 2 off the delay and adds one speed step: a large one has delay 12 and speed
    // 0.24 at level 0, 10 and 0.48 at level 1.
    t->work[SENOUNOSHI_WORK_DELAY] = s.delay_base - 2 * level;
    t->floats[SENOUNOSHI_FLOAT_SPEED] = float(level + 1) * s.speed_step;
    t->floats[SENOUNOSHI_FLOAT_SCALE] = s.scale;
    t->floats[SENOUNOSHI_FLOAT_DRAW] = s.draw_x;
    t->floats[SENOUNOSHI_FLOAT_DRAW + 1] = s.draw_y;
    t->floats[SENOUNOSHI_FLOAT_BOX] = s.box.x;
    t->floats[SENOUNOSHI_FLOAT_BOX + 1] = s.box.y;
    t->floats[SENOUNOSHI_FLOAT_BOX + 2] = s.box.width;
    t->floats[SENOUNOSHI_FLOAT_BOX + 3] = s.box.height;
    // Set after creature_init so that the scaled life is the one that stays: a placement life of
    // 10 gives a large one 30.
    t->life = t->ints[3] * s.factor;
    // Scaled in place, because the post-update passes this slot on as the contact damage.
    t->ints[4] *= s.factor;
    t->ptrs[SENOUNOSHI_PTR_BEAM] = nullptr;
}

bool senounoshi_player_ahead(const Task* t)
{
    // Without a player the answer is false, which also makes a beaming walker end its beam.
    if (!player_ref_valid || !player_ref)
        return false;
    const float dy = player_ref->base_y - t->y, dx = player_ref->base_x - t->x;
    if (!(dy > BAND_ABOVE && dy < BAND_BELOW))
        return false;
    return creature_facing_right(t) ? dx > AHEAD_RIGHT : dx < 0.0f;
}

bool senounoshi_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case SENOUNOSHI_WALKING:
        walking(t);
        return true;
    case SENOUNOSHI_TURNING:
        turning(t);
        return true;
    case SENOUNOSHI_BEAMING:
        if (!senounoshi_player_ahead(t)) {
            // The timer kept counting during the beam; without this reset the first walking update
            // could change the cell at once.
            t->work[CREATURE_WORK_TIMER] = 0;
            let_beam_go(t);
            t->state = SENOUNOSHI_WALKING;
        }
        return true;
    default: {
        const bool first = t->anim_seq != SENOUNOSHI_CELL_DEFEATED;
        t->anim_seq = SENOUNOSHI_CELL_DEFEATED;
        return creature_dying_step(t, first);
    }
    }
}

bool senounoshi_hit(Task* t)
{
    const CreatureRect box = box_of(t);
    if (t->damage > 0 && t->life > 0 && shrugs_off(t)) {
        // Shrugged off: a spark and a clink, no flash.
        fx_spawn_hit_spark(t, t->x + box.x, t->y + box.y, box.width, box.height, 0);
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        // Cleared before creature_after_hit runs, so the shared handling finds no damage left to
        // take from the life.
        t->damage = 0;
    }
    // The defeat point is the middle of the box, (50, 35) from the position for the large size.
    // Int 6 serves twice, as the drop's value here and as the drain's period in cast_beam, so the
    // two cannot be set apart.
    creature_after_hit(t, HitRule{.spark = box,
                                  .dying_state = SENOUNOSHI_DEFEATED,
                                  .point_x = box.x + box.width / 2.0f,
                                  .point_y = box.y + box.height / 2.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[6]});
    return true;
}

void senounoshi_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, box_of(t), t->ints[4]);
}

void senounoshi_draw(Task* t)
{
    gx_set_blend_preset(2);
    const float scale = t->floats[SENOUNOSHI_FLOAT_SCALE];
    anim_draw_cell(SENOUNOSHI_SET, t->anim_seq, t, 0, scale, scale, t->floats[SENOUNOSHI_FLOAT_SHIFT],
                   t->floats[SENOUNOSHI_FLOAT_SHIFT + 1], t->floats[SENOUNOSHI_FLOAT_DRAW],
                   t->floats[SENOUNOSHI_FLOAT_DRAW + 1]);
}

void senounoshi_destroy(Task* t)
{
    // A walker defeated while beaming never returns to the beaming step, so this is where its beam
    // is told to fade.
    let_beam_go(t);
    slot_release(t, t->life);
}

// ---- the beam ----

void senounoshi_beam_create(Task* t)
{
    // The shift arrives in the float slots that the rows take over.
    t->ints[3] = int32_t(t->floats[0]);
    // The cast drops the fraction, so 12.9 becomes 12; the drawing turns these ints back into
    // floats.
    t->ints[4] = int32_t(t->floats[1]);
    creature_init(t, beam_look);
    obj_refresh_scroll(t);
    // Facing right, the beam begins beyond the walker's body, 100 from its position; facing left,
    // it begins at the position itself. The move has to precede the start of the rows.
    if (creature_facing_right(t))
        t->x += BEAM_RIGHT_START;
    row_beam_start(t, BEAM);
}

bool senounoshi_beam_update(Task* t)
{
    return row_beam_update(t, BEAM);
}

bool senounoshi_beam_hit(Task* t)
{
    // The player is drained in the after-hit step, not in the beam's update.
    row_beam_drain(t, BEAM);
    return true;
}

void senounoshi_beam_destroy(Task* t)
{
    row_beam_destroy(t);
}

void senounoshi_beam_draw(Task* t)
{
    row_beam_draw(t, BEAM, float(t->ints[3]), float(t->ints[4]));
}
