/*
 * Runs a ground walker as a state machine on a task, together with the shot it throws. Each update
 * raises a shared cell timer, checks the watched flag in the fighting states, then runs the
 * function of the current state. Standing ends on a random draw, walking on a draw or an obstacle,
 * while a turn and a throw play their cells through. The hit callback moves a defeated yaksi to
 * its dying state, and the drop is made there. The shot is a task of its own that keeps no link to
 * its thrower.
 */
#include "creatures/yaksi.h"

#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr int32_t CELL_EVERY = 4;
constexpr uint16_t STAND_LAST = 4, WALK_LAST = 10, TURN_LAST = 39, THROW_END = 22;
constexpr int32_t STAND_DECIDES_AFTER = 240, WALK_DECIDES_AFTER = 300, DECIDE_AGAIN = 60;
constexpr float WALK_STEP = 0.82f;
constexpr CreatureRect FEET = {10, 12, 20, 48};
constexpr CreatureRect BODY = {0, 12, 40, 40};
constexpr float EFFECT_X = 20.0f, EFFECT_Y = 34.0f;
constexpr int32_t GLOW_TARGET = 1;
constexpr float THROW_FROM = 20.0f;
constexpr CreatureSound SOUND_THROW = {99, 1.0f, 875.0f};
constexpr int SOUND_DYING = 8;
constexpr float DROP_Y = 14.0f, DROP_WIDTH = 40.0f;
constexpr float DRAW_Y = 8.0f;
constexpr float COPY_W = 40.0f, COPY_H = 60.0f;

constexpr float SHOT_SPEED = 5.25f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr int32_t SHOT_STEPS = 5;
constexpr float SHOT_BOX = 14.0f;
constexpr int32_t SHOT_DAMAGE = 2, SHOT_ATTRIBUTE = 1;
constexpr float SHOT_DRAW = -10.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

const CreatureLook look = {
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = 2,
    .cells_face = true,
    .work_slots = YAKSI_WORK_SLOTS,
    .float_slots = 1,
    .update = yaksi_update,
    .after_hit = yaksi_hit,
    .draw = yaksi_draw,
    .post_update = yaksi_post_update,
};

const CreatureLook shot_look = {
    .front = true,
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = yaksi_shot_update,
    .after_hit = girtablilu_update_until_killed,
    .draw = yaksi_shot_draw,
    .post_update = yaksi_shot_post_update,
};

bool right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] == 1;
}

// The cell steps through first..last every 5 frames: true on a step.
bool cell_step(Task* t, uint16_t first, uint16_t last)
{
    // The timer is raised in yaksi_update() before this test, so a step falls on the frame it
    // reads 5. A cell outside the range, left by another state, restarts at first.
    if (t->work[YAKSI_WORK_TIMER] <= CELL_EVERY)
        return false;
    t->work[YAKSI_WORK_TIMER] = 0;
    t->anim_seq = t->anim_seq >= last || t->anim_seq < first ? first : uint16_t(t->anim_seq + 1);
    return true;
}

// Clears the state timer so the new state's wait counts from here. The cell timer needs no reset,
// because the callers come straight from a cell_step() that has just zeroed it.
void start(Task* t, int32_t state, uint16_t cell)
{
    t->work[YAKSI_WORK_STATE_TIMER] = 0;
    t->state = state;
    t->anim_seq = cell;
}
void start_turn(Task* t, int32_t walk_on)
{
    start(t, YAKSI_TURN, YAKSI_CELL_TURN);
    t->work[YAKSI_WORK_WALK_ON] = walk_on;
    t->orient = 0;
}
// Leaves the state timer alone: a walk resumed after a turn at an obstacle goes on counting toward
// its next draw. A walk begun from standing has the timer cleared by standing().
void start_walk(Task* t)
{
    t->state = YAKSI_WALK;
    t->anim_seq = YAKSI_CELL_WALK;
    t->orient = right(t) ? CREATURE_MIRROR : 0;
}

void standing(Task* t)
{
    int32_t& st = t->work[YAKSI_WORK_STATE_TIMER];
    st++;
    if (!cell_step(t, 0, STAND_LAST) || st <= STAND_DECIDES_AFTER)
        return;
    // With both timers started at 0 the first draw comes at 245. Three numbers in ten throw, three
    // walk and two turn; 1 and 6 take 60 off, 245 to 185, so the next draw is 60 frames away.
    switch (rng_below(10)) {
    case 0: case 4: case 7:
        start(t, YAKSI_THROW, YAKSI_CELL_THROW);
        return;
    case 2: case 3: case 8:
        st = 0;
        start_walk(t);
        return;
    case 5: case 9:
        start_turn(t, 0);
        return;
    default:  // 1, 6
        st -= DECIDE_AGAIN;
        return;
    }
}

void walking(Task* t)
{
    int32_t& st = t->work[YAKSI_WORK_STATE_TIMER];
    st++;
    // The move comes before the draw, so an obstacle wins over a decision due in the same frame.
    // The state timer is kept through this turn.
    if (coll_move(t, uint8_t(right(t)), WALK_STEP, FEET.x, FEET.y, FEET.width, FEET.height, 0, 1) !=
        COLL_MOVE_FREE) {
        // A wall, a ledge or the screen's edge: round, and on.
        t->work[YAKSI_WORK_WALK_ON] = 1;
        t->state = YAKSI_TURN;
        t->anim_seq = YAKSI_CELL_TURN;
        t->orient = 0;
        return;
    }
    if (!cell_step(t, YAKSI_CELL_WALK, WALK_LAST) || st <= WALK_DECIDES_AFTER)
        return;
    // Five numbers in ten just put the question off by 60 frames. A throw or a turn clears the
    // mirror flag that start_walk() may have set for walking right.
    switch (rng_below(10)) {
    case 0: case 4: case 7:
        start(t, YAKSI_THROW, YAKSI_CELL_THROW);
        t->orient = 0;
        return;
    case 5: case 9:
        start_turn(t, 0);
        return;
    default:
        st -= DECIDE_AGAIN;
        return;
    }
}

void turning(Task* t)
{
    int32_t& timer = t->work[YAKSI_WORK_TIMER];
    if (timer <= CELL_EVERY)
        return;
    timer = 0;
    // Cells 22 to 39 at five frames each take about 90 frames. One past the last is 40, the shot's
    // first cell, so both branches below replace it before returning.
    if (++t->anim_seq <= TURN_LAST)
        return;
    t->work[CREATURE_WORK_FACING] ^= 1;
    timer = 0;
    if (t->work[YAKSI_WORK_WALK_ON]) {
        start_walk(t);
    } else {
        t->state = YAKSI_STAND;
        t->anim_seq = 0;
    }
}

void throwing(Task* t)
{
    int32_t& timer = t->work[YAKSI_WORK_TIMER];
    if (timer <= CELL_EVERY)
        return;
    timer = 0;
    t->anim_seq++;
    // Counted from cell 11, the shot leaves on the fifth step, 25 frames in, and cell 22 ends the
    // throw after 55. The spawn position has to be set before the spawn.
    if (t->anim_seq == YAKSI_CELL_THROWN) {
        creature_spawn_at(t->x + THROW_FROM, t->y + THROW_FROM);
        slot_spawn(t->list, yaksi_shot_create)->view = t->view;
        creature_play(SOUND_THROW);
    } else if (t->anim_seq == THROW_END) {
        timer = 0;
        t->state = YAKSI_STAND;
        t->anim_seq = 0;
    }
}

void flying_glow(Task* t)
{
    task_push_int(GLOW_TARGET);
    creature_spawn_at(t->x + EFFECT_X, t->y + EFFECT_Y);
    slot_spawn(CREATURE_EFFECT_LIST, fx_flying_glow_create)->view = t->view;
}

bool dying(Task* t)
{
    // Full alpha marks the first dying frame. The drop and the sound hang on it, so they do not
    // repeat once the fade has lowered the alpha.
    const bool first = creature_alpha(t) == 255;
    if (first) {
        drop_spawn(t, t->ints[1] & 0xFF, 0, t->ints[4], t->x, t->y + DROP_Y, DROP_WIDTH);
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
    }
    return creature_glow_fade_step(t, first, t->work[YAKSI_WORK_GLOW], t->floats[YAKSI_FLOAT_GLOW_SCALE]);
}

}  // namespace

void yaksi_create(Task* t)
{
    creature_init(t, look);
    t->work[YAKSI_WORK_GLOW] = 255;
    t->floats[YAKSI_FLOAT_GLOW_SCALE] = 1.0f;
}

bool yaksi_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& timer = t->work[YAKSI_WORK_TIMER];
    timer++;
    // The range covers the four fighting states, so a yaksi already dying or fading is not sent to
    // another end. The timer restarts because the flag fades take it as their clock, and the
    // switch below runs the first fade step in this same frame.
    if (t->state >= YAKSI_STAND && t->state <= YAKSI_THROW) {
        const uint8_t v = creature_watch_flag(t, t->ints[5], EFFECT_X, EFFECT_Y);
        if (v == 1 || v == 2) {
            timer = 0;
            t->state = v == 1 ? YAKSI_DISSOLVING : YAKSI_AURA;
        }
    }
    switch (t->state) {
    case YAKSI_STAND:
        standing(t);
        return true;
    case YAKSI_WALK:
        walking(t);
        return true;
    case YAKSI_TURN:
        turning(t);
        return true;
    case YAKSI_THROW:
        throwing(t);
        return true;
    case YAKSI_DYING:
        return dying(t);
    case YAKSI_DISSOLVING:
        return creature_flag_fade_green(t, timer, flying_glow);
    default:
        return creature_flag_fade_red(t, timer, flying_glow);
    }
}

bool yaksi_hit(Task* t)
{
    const HitRule rule = {.spark = BODY, .dying_state = YAKSI_DYING, .defeat_kind = -1};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[YAKSI_WORK_TIMER] = 0;
    return true;
}

void yaksi_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    creature_register_pair(t, BODY, t->ints[3]);
}

void yaksi_draw(Task* t)
{
    creature_draw_cell(t, YAKSI_SET, 0.0f, 0.0f, 0.0f, DRAW_Y);
    if (t->state != YAKSI_DYING)
        return;
    // A glowing copy grows about the 40 x 60 cell as the body fades.
    const float s = t->floats[YAKSI_FLOAT_GLOW_SCALE];
    gx_set_blend_preset(4);
    // The offsets keep the copy centred: at scale 1.5 it measures 60 x 90, giving (40 - 60) / 2 =
    // -10 and (60 - 90) / 2 = -15.
    creature_draw_cell_alpha(t, YAKSI_SET, t->anim_seq, 0, s, 0.0f, 0.0f, (COPY_W - COPY_W * s) / 2.0f,
                             (COPY_H - COPY_H * s) / 2.0f, uint8_t(t->work[YAKSI_WORK_GLOW] & 0xFF));
}

// ---- the shot ----

void yaksi_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = YAKSI_CELL_SHOT;
    // Aimed once at the player's centre; without a player it flies right.
    float a = 0.0f;
    if (player_ref_valid && player_ref)
        a = std::atan2(player_ref->base_y + PLAYER_CENTRE_Y - t->y, player_ref->base_x + PLAYER_CENTRE_X - t->x);
    // Splits one fixed speed along the aim: a player centre 30 to the right and 40 below gives
    // 3.15 and 4.2. The update leaves both alone, so the shot does not home.
    t->floats[YAKSI_SHOT_FLOAT_VX] = std::cos(a) * SHOT_SPEED;
    t->floats[YAKSI_SHOT_FLOAT_VY] = std::sin(a) * SHOT_SPEED;
}

bool yaksi_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& timer = t->work[YAKSI_SHOT_WORK_TIMER];
    if (++timer > CELL_EVERY) {
        timer = 0;
        int32_t& step = t->work[YAKSI_SHOT_WORK_STEP];
        step = (step + 1) % SHOT_STEPS;
        // The five steps show cells 40, 41, 42, 41, 41, five frames each.
        t->anim_seq = step == 0 ? uint16_t(YAKSI_CELL_SHOT) : step == 2 ? uint16_t(YAKSI_CELL_SHOT + 2) : uint16_t(YAKSI_CELL_SHOT + 1);
    }
    t->x += t->floats[YAKSI_SHOT_FLOAT_VX];
    t->y += t->floats[YAKSI_SHOT_FLOAT_VY];
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
}

void yaksi_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_add_with_attr(SHOT_ATTRIBUTE, 0, t->x - t->draw_x - SHOT_BOX / 2.0f, t->y - t->draw_y - SHOT_BOX / 2.0f,
                         SHOT_BOX, SHOT_BOX, t, SHOT_DAMAGE, HITBOX_BLOCKABLE_SHOT);
}

void yaksi_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(YAKSI_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, SHOT_DRAW, SHOT_DRAW);
}
