/*
 * Releases flyers one at a time from an unseen spawner and carries each across the screen on a
 * sine wave. The spawner's update counts frames and calls release, which hands the flyer its
 * arguments and raises the live count that holds back further releases. A flyer keeps a link to
 * its spawner and reports through it when defeated. Its x and y follow a straight line, while the
 * wave is a separate offset that the update works out and the hit box, spark, defeat point and
 * drawing add.
 */
#include "creatures/chonchon.h"

#include <cmath>
#include <initializer_list>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/skyfish.h"
#include "render/anim.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
constexpr CreatureParentLink SPAWNER_LINK = {CHONCHON_PTR_SPAWNER, CHONCHON_WORK_SPAWNER_SERIAL};

// Release: from the edge away from the player, at its height +-60.
constexpr float SPLIT_X = 320.0f;
// Both starts lie outside the end limits below (-40 against -20, 640 against 620), so a flyer may
// test only the edge it is heading for.
constexpr float START_LEFT = -40.0f, START_RIGHT = 640.0f;
constexpr float START_DY = 60.0f;
constexpr float WAVE_BOTTOM = 440.0f;

constexpr float SPEED_STEP = 0.85f;
// Degrees added per frame for strengths 0 to 3: a step of 2 takes 180 frames for a full wave, the
// step of 9 for other strengths takes 40.
constexpr int32_t PHASE_STEPS[4] = {2, 3, 4, 6};
constexpr int32_t PHASE_STEP_ELSE = 9;
constexpr int32_t AMPLITUDE_DRAW = 4;
constexpr float END_LEFT = -20.0f, END_RIGHT = 620.0f;

// The cell by the wave's phase: above each bound (degrees) the cell beside it.
struct PhaseCell {
    int32_t above;
    uint16_t cell;
};
// The first bound the phase exceeds wins, so the bounds must stay in descending order. Phase 200
// fails 330, 300, 240 and 210, passes 150 and gives cell 0.
constexpr PhaseCell PHASE_CELLS[] = {{330, 4}, {300, 3}, {240, 2}, {210, 1}, {150, 0},
                                     {120, 1}, {60, 2},  {30, 3},  {-1, 4}};

constexpr CreatureRect BOX = {5, 10, 30, 20};
constexpr float DEFEAT_POINT = 20.0f;

const CreatureLook flyer_look = {
    .front = true,
    .layer = CHONCHON_LAYER,
    .work_slots = 6,
    .float_slots = 2,
    .update = chonchon_flyer_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = chonchon_flyer_hit,
    .draw = chonchon_flyer_draw,
    .destroy = skyfish_child_destroy,
    .post_update = chonchon_flyer_post_update,
};

float wave(const Task* t)
{
    return t->floats[CHONCHON_FLOAT_WAVE];
}

CreatureRect waved_box(const Task* t)
{
    return {BOX.x, BOX.y + wave(t), BOX.width, BOX.height};
}

void draw_amplitude(Task* t)
{
    // Draws only ever lower the amplitude, so int 6 stays its upper limit, which the height clamp
    // in chonchon_flyer_create relies on.
    t->work[CHONCHON_WORK_AMPLITUDE] = t->ints[6] - rng_below(AMPLITUDE_DRAW);
}

uint16_t cell_for(int32_t phase)
{
    for (const PhaseCell& pc : PHASE_CELLS)
        if (phase > pc.above)
            return pc.cell;
    return PHASE_CELLS[0].cell;
}

void release(Task* t)
{
    float sx = 0.0f, sy = 0.0f;
    room_get_scroll(t->view, &sx, &sy);
    // Cleared before the spawn, so an attempt that fails on a full pool also waits the whole
    // interval again.
    t->work[CHONCHON_SPAWNER_WORK_COUNT] = 0;
    const bool player = player_ref_valid && player_ref;
    const float px = player ? player_ref->base_x : 0.0f, py = player ? player_ref->base_y : 0.0f;
    const int32_t right = px - sx > SPLIT_X ? 1 : 0;
    const float x = sx + (right ? START_LEFT : START_RIGHT);
    const float y = py + START_DY - 2.0f * START_DY * float(rng_below(2));
    // The push order sets the flyer's int slots: 0 side, 1 drop kind, 2 strength, 3 life, 4
    // contact damage, 5 drop flag, 6 amplitude. A change here must be matched in the flyer's code.
    for (int32_t v : {right, t->ints[4], t->ints[5], t->ints[6], t->ints[7], t->ints[8], t->ints[3]})
        task_push_int(v);
    task_push_ptr(t);
    creature_spawn_at(x, y);
    Task* c = slot_spawn(t->list, chonchon_flyer_create);
    if (!creature_made(c))
        return;  // a full pool: nothing to count
    c->view = t->view;
    t->work[CHONCHON_SPAWNER_WORK_LIVE]++;
    // A budget that starts at 0 never counts down and so sets no limit. A budget of 1 finishes the
    // spawner on its first successful release.
    int32_t& budget = t->work[CHONCHON_SPAWNER_WORK_BUDGET];
    if (budget > 0 && --budget == 0)
        t->state = CHONCHON_SPAWNER_FINISHED;
}

}  // namespace

// ---- the spawner ----

void chonchon_create(Task* t)
{
    creature_init(t, {.life_param = -1,
                      .facing_param = -1,
                      .work_slots = 3,
                      .update = chonchon_spawner_update,
                      .queue_draw = nullptr});
}

bool chonchon_spawner_update(Task* t)
{
    int32_t& count = t->work[CHONCHON_SPAWNER_WORK_COUNT];
    switch (t->state) {
    case CHONCHON_SPAWNER_ACTIVE:
        if (!flag_run_conditions(t))
            t->state = CHONCHON_SPAWNER_DORMANT;
        else if (t->work[CHONCHON_SPAWNER_WORK_LIVE] >= t->ints[2])
            count = 0;
        else if (++count > t->ints[0])
            release(t);
        return true;
    case CHONCHON_SPAWNER_DORMANT:
        if (flag_run_conditions(t)) {
            t->state = CHONCHON_SPAWNER_ACTIVE;
            count = 0;
        }
        return true;
    default:
        // A finished spawner stays until its last flyer is gone, since flyers still report to it.
        return t->work[CHONCHON_SPAWNER_WORK_LIVE] >= 1;
    }
}

// ---- a chonchon ----

void chonchon_flyer_create(Task* t)
{
    obj_refresh_scroll(t);
    creature_init(t, flyer_look);
    t->state = t->ints[0] != 0 ? CHONCHON_FLYING_RIGHT : CHONCHON_FLYING_LEFT;
    const int32_t level = t->ints[2];
    t->floats[CHONCHON_FLOAT_SPEED] = SPEED_STEP * float(level + 1);
    t->work[CHONCHON_WORK_PHASE_STEP] = level >= 0 && level < 4 ? PHASE_STEPS[level] : PHASE_STEP_ELSE;
    // Moves the flight line so that the widest wave fits between screen heights 0 and 440. With
    // amplitude 50 the line ends up between 50 and 390. The top test comes second and wins if both
    // apply.
    const float a = float(t->ints[6]);
    if (t->y + a - t->draw_y > WAVE_BOTTOM)
        t->y = t->draw_y + WAVE_BOTTOM - a;
    if (t->y - a - t->draw_y < 0.0f)
        t->y = t->draw_y + a;
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[CHONCHON_PTR_SPAWNER]), SPAWNER_LINK);
    rng_next();
    draw_amplitude(t);
}

bool chonchon_flyer_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == CHONCHON_DEFEATED) {
        // The dead cell doubles as the mark that the report was made, so this must be read before
        // anim_seq is set below.
        const bool first = t->anim_seq != CHONCHON_CELL_DEAD;
        if (first)
            creature_report_to_parent(t, SPAWNER_LINK, CHONCHON_SPAWNER_WORK_LIVE, true);
        t->anim_seq = CHONCHON_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    int32_t& phase = t->work[CHONCHON_WORK_PHASE];
    phase += t->work[CHONCHON_WORK_PHASE_STEP];
    // The amplitude changes only here, where the sine is close to zero, so the flyer doesn't jump.
    // The phase stays within 0 to 360, as cell_for expects.
    if (phase > 360) {
        phase -= 360;
        draw_amplitude(t);
    }
    const float speed = t->floats[CHONCHON_FLOAT_SPEED];
    if (t->state == CHONCHON_FLYING_LEFT) {
        t->x -= speed;
        if (t->x - t->draw_x < END_LEFT)
            return false;
    } else {
        t->x += speed;
        if (t->x - t->draw_x > END_RIGHT)
            return false;
    }
    t->floats[CHONCHON_FLOAT_WAVE] = std::sin(float(phase) * DEG_TO_RAD) * float(t->work[CHONCHON_WORK_AMPLITUDE]);
    t->anim_seq = cell_for(phase);
    return true;
}

bool chonchon_flyer_hit(Task* t)
{
    const HitRule rule = {
        .spark = waved_box(t),
        .ignore_block = true,
        .dying_state = CHONCHON_DEFEATED,
        .point_x = DEFEAT_POINT,
        .point_y = DEFEAT_POINT + wave(t),
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[5],
    };
    creature_after_hit(t, rule);
    return true;
}

void chonchon_flyer_post_update(Task* t)
{
    // A defeated flyer registers no boxes, so it can neither hurt nor be hit while dying.
    if (t->life > 0)
        creature_register_pair(t, waved_box(t), t->ints[4]);
}

void chonchon_flyer_draw(Task* t)
{
    obj_refresh_scroll(t);
    creature_draw_cell(t, CHONCHON_SET, 0.0f, 0.0f, 0.0f, wave(t));
}
