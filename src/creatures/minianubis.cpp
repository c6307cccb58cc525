/*
 * Moves a bobbing walker that stops when the player is in front of it and holds a beam until the
 * player leaves, with the beam running as a task of its own. The walker's states lead from walking
 * through raising the arms to holding and back, or aside into a turn, all timed by one counter
 * that the update advances once a frame. The walker keeps a pointer and serial for its beam and
 * ends it by setting the beam's state. The beam's callbacks pass their work to the shared row beam
 * code with one common look.
 */
#include "creatures/minianubis.h"

#include <cmath>

#include "core/drawq.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/inventory.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float SPEED_STEP = 0.38f;
constexpr int32_t PERIOD_BASE = 10, PERIOD_STEP = 2;
constexpr int32_t BOB_STEP = 3;  // degrees a frame
constexpr float BOB_HEIGHT = 5.0f;
constexpr float DEG = 3.14159265358979f / 180.0f;
constexpr float SCREEN_LEFT = 0.0f, SCREEN_RIGHT = 600.0f;
constexpr CreatureRect WALL_PROBE = {5, 20, 29, 40};
constexpr uint8_t TERRAIN = 0x80;
constexpr CreatureRect BOX = {5, 10, 30, 60};
constexpr float AHEAD_ABOVE = -48.0f, AHEAD_BELOW = 80.0f;
constexpr float DEFEAT_X = 20.0f, DEFEAT_Y = 40.0f;
constexpr float BEAM_RIGHT_START = 40.0f;
constexpr int32_t PROTECTING_ITEM = 54;

// Four rows out of the 80-texel band under the emitter's two pictures.
constexpr RowBeamLook BEAM = {
    .rows = MINIANUBIS_BEAM_ROWS,
    .band = 80.0f,
    .start_u = 840.0f,
    .start_v = 280.0f,
    .start_w = 20.0f,
    .start_h = 80.0f,
    .row_u = 760.0f,
    .row_v = 280.0f,
    .hum_pitch = -100.0f,
};

constexpr CreatureParentLink BEAM_LINK = {MINIANUBIS_PTR_BEAM, MINIANUBIS_WORK_BEAM_SERIAL};

const CreatureLook look = {
    .front = true,
    .sheet = CreatureSheet::system2,
    .work_slots = 6,
    .float_slots = 2,
    .update = minianubis_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = minianubis_hit,
    .draw = minianubis_draw,
    .post_update = minianubis_post_update,
};

const CreatureLook beam_look = {
    .front = true,
    .layer = 1,
    .sheet = CreatureSheet::system2,
    .colour = {0, 0, 0, 0},  // it fades in
    .life_param = -1,
    .work_slots = ROW_BEAM_WORK_SLOTS,
    .float_slots = ROW_BEAM_FLOAT_SLOTS,
    .update = minianubis_beam_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = minianubis_beam_hit,
    .draw = minianubis_beam_draw,
    .destroy = minianubis_beam_destroy,
};

float bob(const Task* t)
{
    return t->floats[MINIANUBIS_FLOAT_BOB];
}

bool next_cell_due(Task* t)
{
    return creature_timer_over(t, t->work[MINIANUBIS_WORK_PERIOD]);
}

// Lets a running beam fade out and forgets it.
void let_beam_go(Task* t)
{
    // The pointer is followed only after creature_child_done has said the beam still runs. The
    // beam is not destroyed here; it fades out by itself, no longer tied to the walker.
    if (!creature_child_done(t, BEAM_LINK))
        static_cast<Task*>(t->ptrs[MINIANUBIS_PTR_BEAM])->state = ROW_BEAM_FADING_OUT;
    t->ptrs[MINIANUBIS_PTR_BEAM] = nullptr;
}

// Leaves the timer running, so the first arm cell can be cut short by frames already counted. The
// cleared flag makes holding() begin with the beam on.
void raise_arms(Task* t)
{
    t->anim_seq = MINIANUBIS_CELL_ARMS;
    t->state = MINIANUBIS_RAISING;
    t->work[MINIANUBIS_WORK_LOWERING] = 0;
}

void start_turn(Task* t)
{
    t->state = MINIANUBIS_TURNING;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->anim_seq = MINIANUBIS_CELL_TURN;
}

void cast_beam(Task* t)
{
    t->anim_seq = MINIANUBIS_CELL_ARMS_UP;
    t->state = MINIANUBIS_HOLDING;
    t->work[MINIANUBIS_WORK_LOWERING] = 0;
    // The beam's creation arguments, in order: facing, then ints 6 and 7. They and the position
    // must be set before slot_spawn.
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    creature_spawn_at(t->x, t->y);
    Task* beam = slot_spawn(t->list, minianubis_beam_create);
    beam->view = t->view;
    // A beam that could not be made is held as null, and the walker still goes into its holding
    // state.
    creature_hold_child(t, creature_made(beam) ? beam : nullptr, BEAM_LINK);
}

void walking(Task* t)
{
    const bool right = creature_facing_right(t);
    const float speed = t->floats[MINIANUBIS_FLOAT_SPEED];
    // Moves first, so the tests below see the new place. Their order is their priority: screen
    // edge, wall, player, next cell. A turn at the edge therefore wins over a player ahead.
    t->x += right ? speed : -speed;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (right && sx > SCREEN_RIGHT) {
        t->x = t->draw_x + SCREEN_RIGHT;
        start_turn(t);
    } else if (!right && sx < SCREEN_LEFT) {
        t->x = t->draw_x + SCREEN_LEFT;
        start_turn(t);
    } else if (coll_rect_solid(sx + WALL_PROBE.x, sy + WALL_PROBE.y, int32_t(WALL_PROBE.width),
                               int32_t(WALL_PROBE.height)) &
               TERRAIN) {
        // The step into the wall is not taken back. Once turned, the next step has the same length
        // the other way and returns it to the place before.
        start_turn(t);
    } else if (minianubis_player_ahead(t)) {
        raise_arms(t);
    } else if (next_cell_due(t)) {
        t->anim_seq = t->anim_seq >= MINIANUBIS_CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
    }
}

void turning(Task* t)
{
    // The cell advances only when its time is up. Going past the last turn cell ends the turn, and
    // only then does the facing change.
    if (!next_cell_due(t) || ++t->anim_seq <= MINIANUBIS_CELL_TURN_LAST)
        return;
    creature_turn(t);
    t->state = MINIANUBIS_WALKING;
    t->anim_seq = 0;
}

void raising(Task* t)
{
    if (next_cell_due(t) && ++t->anim_seq >= MINIANUBIS_CELL_ARMS_UP)
        cast_beam(t);
}

void holding(Task* t)
{
    // Two phases share this state. With the flag at 0 the arms stay up while the player is ahead;
    // with 1 they come down cell by cell.
    if (t->work[MINIANUBIS_WORK_LOWERING] == 0) {
        if (minianubis_player_ahead(t))
            return;
        // The timer ran on during the hold, so without this the first lowering cell would end at
        // once.
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[MINIANUBIS_WORK_LOWERING] = 1;
        let_beam_go(t);
        return;
    }
    if (!next_cell_due(t) || --t->anim_seq >= MINIANUBIS_CELL_ARMS)
        return;
    // The player is looked for again only with the arms fully down, so coming back midway does not
    // stop the lowering.
    if (minianubis_player_ahead(t)) {
        raise_arms(t);
        return;
    }
    t->anim_seq = 0;
    t->state = MINIANUBIS_WALKING;
}

}  // namespace

void minianubis_create(Task* t)
{
    creature_init(t, look);
    const int32_t level = t->ints[2];
    t->floats[MINIANUBIS_FLOAT_SPEED] = SPEED_STEP * float(level + 1);
    // Level 2 gives 6 frames a cell and 1.14 pixels a frame. The period stays positive only for
    // levels below 5.
    t->work[MINIANUBIS_WORK_PERIOD] = PERIOD_BASE - PERIOD_STEP * level;
    // Both phases start at a bob of zero, but one facing right sinks first and one facing left
    // rises first.
    t->work[MINIANUBIS_WORK_PHASE] = creature_facing_right(t) ? 0 : 180;
    t->ptrs[MINIANUBIS_PTR_BEAM] = nullptr;
}

bool minianubis_player_ahead(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    // Ahead means a height difference strictly between -48 and 80 and any distance on the facing
    // side. A player at exactly the same x is not ahead for either facing.
    const float dy = player_ref->base_y - t->y, dx = player_ref->base_x - t->x;
    if (!(dy > AHEAD_ABOVE && dy < AHEAD_BELOW))
        return false;
    return creature_facing_right(t) ? dx > 0.0f : dx < 0.0f;
}

bool minianubis_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    // Relies on the states up to holding being the living ones. Three degrees a frame make a full
    // bob of 5 pixels each way last 120 frames; in defeat the last offset stays.
    if (t->state <= MINIANUBIS_HOLDING) {
        int32_t& phase = t->work[MINIANUBIS_WORK_PHASE];
        phase += BOB_STEP;
        if (phase > 360)
            phase -= 360;
        t->floats[MINIANUBIS_FLOAT_BOB] = BOB_HEIGHT * std::sin(float(phase) * DEG);
    }
    switch (t->state) {
    case MINIANUBIS_WALKING:
        walking(t);
        return true;
    case MINIANUBIS_TURNING:
        turning(t);
        return true;
    case MINIANUBIS_RAISING:
        raising(t);
        return true;
    case MINIANUBIS_HOLDING:
        holding(t);
        return true;
    default: {
        // Read before the cell is overwritten: a cell other than the defeated one marks the first
        // frame of dying.
        const bool first = t->anim_seq != MINIANUBIS_CELL_DEFEATED;
        t->anim_seq = MINIANUBIS_CELL_DEFEATED;
        return creature_dying_step(t, first);
    }
    }
}

void minianubis_post_update(Task* t)
{
    // The box takes the same bob as the drawing, so the two stay together.
    if (t->life > 0)
        creature_register_pair(t, {BOX.x, BOX.y + bob(t), BOX.width, BOX.height}, t->ints[4]);
}

bool minianubis_hit(Task* t)
{
    const CreatureHit hit = creature_after_hit(t, HitRule{.spark = BOX,
                                                          .ignore_block = true,
                                                          .dying_state = MINIANUBIS_DYING,
                                                          .point_x = DEFEAT_X,
                                                          .point_y = DEFEAT_Y,
                                                          .drop_kind = uint8_t(t->ints[1]),
                                                          .drop_flag = t->ints[5],
                                                          .keep_boxes = true});
    // Once defeated, holding() no longer runs to release the beam, so it has to be let go here.
    if (hit == CreatureHit::defeated)
        let_beam_go(t);
    return true;
}

void minianubis_draw(Task* t)
{
    creature_draw_cell(t, MINIANUBIS_SET, 0.0f, 0.0f, 0.0f, bob(t));
}

// ---- the beam ----

void minianubis_beam_create(Task* t)
{
    creature_init(t, beam_look);
    obj_refresh_scroll(t);
    // Facing right, the beam starts 40 pixels further right than the walker's position; facing
    // left, at the position itself. The shift comes before row_beam_start.
    if (creature_facing_right(t))
        t->x += BEAM_RIGHT_START;
    row_beam_start(t, BEAM);
    row_beam_hum(BEAM);
}

bool minianubis_beam_update(Task* t)
{
    return row_beam_update(t, BEAM);
}

bool minianubis_beam_hit(Task* t)
{
    // Carrying at least one of the protecting item ends the beam's hazard; without it the touch
    // drains the player.
    if (inv_count(PROTECTING_ITEM) != 0)
        row_beam_end_hazard(t);
    else
        row_beam_drain(t, BEAM);
    return true;
}

void minianubis_beam_destroy(Task* t)
{
    row_beam_destroy(t);
}

void minianubis_beam_draw(Task* t)
{
    row_beam_draw(t, BEAM, 0.0f, 0.0f);
}
