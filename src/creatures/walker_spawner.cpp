/*
 * Runs an unseen spawner and the figures it releases. The create function picks one of two update
 * loops, and each loop pushes position, facing, field and room before it makes a figure, which
 * reads them back as its ints. A walker reports success by zeroing its spawner's life, which the
 * spawner reads once the walker is gone. A faller needs nothing from its spawner after creation
 * and can outlive it; on landing in view it makes a splash and later raises the drop counters of
 * the chi-you rows. Each task moves through its states in its update, mostly paced by one shared
 * timer slot.
 */
#include "creatures/walker_spawner.h"

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/chi_you_row.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// A link pairs a pointer slot with the work slot for the linked task's serial. Both links use
// pointer 0 and work 2, which do not clash because one pair lives on the figure and the other on
// the spawner.
constexpr CreatureParentLink SPAWNER_LINK = {SISTER_PTR_SPAWNER, SISTER_WORK_SERIAL};
constexpr CreatureParentLink FIGURE_LINK = {SISTER_PTR_FIGURE, SISTER_WORK_SERIAL};
constexpr int16_t WALKER_LIST = 16;
constexpr uint32_t SISTER_PAUSE_MASK = TASK_PAUSE_TRANSITION;

constexpr int32_t FIRST_WAIT = 600, FIRST_SPREAD = 200, RELEASE_AFTER = 1000;
constexpr CreatureSound SOUND_RELEASED = {166, 1.0f, 50.0f};
constexpr CreatureSound SOUND_ARRIVED = {166, 1.0f, -25.0f};
constexpr CreatureSound SOUND_SPLASH = {73, 1.0f, -175.0f};

constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float DRAW_DY = -6.0f;
constexpr int ALPHA_STEP = 5;

// The walker.
constexpr int32_t WALK_CELL_WAIT = 7;
constexpr float WALK_SPEED = 0.75f;
constexpr CreatureRect WALK_BOX = {10, 10, 20, 30};
constexpr float EDGE_RIGHT = 550.0f, EDGE_LEFT = 50.0f;
constexpr float WALL_AHEAD_RIGHT = 40.0f, WALL_AHEAD_LEFT = -50.0f;
constexpr int32_t WALL_W = 50, WALL_H = 30;

// The faller.
constexpr int32_t FALLER_CELL_WAIT = 8, PAUSE_FRAMES = 30, JUMP_WAIT = 5, JUMP_WAIT_SHORT = 3, FALL_CELL_WAIT = 3;
constexpr float FALLER_SPEED = 0.5f;
constexpr float FEET_RIGHT = 20.0f, FEET_LEFT = 19.0f, FEET_Y = 42.0f;
constexpr float JUMP_OFF = 10.0f, JUMP_STEP = 5.0f;
// From 0.5 the speed gains 0.012 an update, so it reaches the cap of 2.0 after about 125 updates.
constexpr float FALL_START = 0.5f, FALL_GAIN = 0.012f, FALL_MAX = 2.0f;
// LAND_BELOW is a room coordinate: 960 is 48 tiles of 20. Terrain higher up does not stop a fall.
constexpr float LAND_BELOW = 960.0f, LAND_X = 20.0f, LAND_Y = 60.0f, SPLASH_Y = 70.0f, SEEN_AT = 20.0f;
constexpr int SINK_FADE = 15;
constexpr int32_t ROW_FEED = 32;  // drops given to every chi-you row each frame while unseen
constexpr uint16_t PAUSE_CELL = 3, FALL_CELL = 7;
constexpr float ROOM_TILE = 20.0f;

// The splash.
constexpr int32_t SPLASH_CELL_WAIT = 3, SPLASH_SCAN = 10, SPLASH_LAST_CELL = 5;
constexpr float SPLASH_DX = -24.0f, SPLASH_DY = -40.0f;
// The draw offset after each cell shown: a coordinate left as it was is kept.
struct SplashShift {
    bool set_x, set_y;
    float dx, dy;
};
// Starting from (-24, -40), the offsets after cells 0 to 4 are (-24, -44), (-27, -60), (-28, -60),
// (-25, -60) and (-26, -20). A zero beside a false flag is ignored.
constexpr SplashShift SPLASH_SHIFTS[SPLASH_LAST_CELL] = {
    {false, true, 0, -44}, {true, true, -27, -60}, {true, false, -28, 0}, {true, false, -25, 0}, {true, true, -26, -20},
};

const CreatureLook spawner_look = {
    .pause_mask = SISTER_PAUSE_MASK,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .update = sister_walker_spawner_update,
};

// The slot counts must cover the highest index used: work 4 is the faller's jump step and float 2
// its fall speed, so both figures ask for five and three.
const CreatureLook walker_look = {
    .colour = {0, 0, 0, 0},
    .pause_mask = SISTER_PAUSE_MASK,
    .life_param = -1,
    .work_slots = 5,
    .float_slots = 3,
    .update = sister_walker_update,
    .draw = sister_draw,
};

const CreatureLook faller_look = {
    .colour = {0, 0, 0, 0},
    .pause_mask = SISTER_PAUSE_MASK,
    .life_param = -1,
    .work_slots = 5,
    .float_slots = 3,
    .update = sister_faller_update,
    .draw = sister_draw,
    .destroy = nullptr,
};

const CreatureLook splash_look = {
    .front = true,
    .pause_mask = SISTER_PAUSE_MASK,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .float_slots = 2,
    .update = sister_splash_update,
    .draw = sister_splash_draw,
};

void set_alpha(Task* t, int alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = uint8_t(alpha);
}

// Alpha toward 255 (step above 0) or 0 (below 0): the alpha after the step.
int fade_alpha(Task* t, int step)
{
    int a = creature_alpha(t) + step;
    // The clamp lets callers test for exactly 255 or 0 whatever the step. A full fade takes 51
    // updates at step 5 and 17 at step 15.
    a = a > 255 ? 255 : (a < 0 ? 0 : a);
    set_alpha(t, a);
    return a;
}

// The frame timer counts on; cells first..first + 2 in turn, one each time it
// passes the wait.
void step_cells(Task* t, int32_t wait, uint16_t first)
{
    t->work[CREATURE_WORK_TIMER]++;
    // With first at 7 the cells run 7, 8, 9, 7. A cell outside that range goes to first, so a
    // state may start from whatever cell the last one left.
    if (creature_timer_over(t, wait))
        t->anim_seq = uint16_t(t->anim_seq >= first + 2 || t->anim_seq < first ? first : t->anim_seq + 1);
}

bool on_screen_strict(float x, float y)
{
    return x > 0.0f && x < SCREEN_W && y > 0.0f && y < SCREEN_H;
}
bool on_screen_inclusive(float x, float y)
{
    return x >= 0.0f && x <= SCREEN_W && y >= 0.0f && y <= SCREEN_H;
}

// The push order fixes the figure's ints: facing, field, room. The walker's screen must follow
// directly as int 3, and the spawner pointer is pushed after the ints.
void push_release_args(Task* spawner)
{
    creature_spawn_at(spawner->x, spawner->y);
    task_push_int(spawner->ints[0]);
    task_push_int(cur_field);
    task_push_int(cur_room);
}

void figure_init(Task* t, const CreatureLook& look)
{
    creature_init(t, look);
    t->floats[SISTER_FLOAT_DY] = DRAW_DY;
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[SISTER_PTR_SPAWNER]), SPAWNER_LINK);
}

// Room height is counted in tiles, so 48 tiles give 960. A view of 2 or more has no record here
// and gives 0, which ends a fall without a landing as soon as y is positive.
float room_bottom(const Task* t)
{
    return t->view < 2 ? view_records[t->view].room_height * ROOM_TILE : 0.0f;
}

}  // namespace

// ---- the spawner ----

void sister_walker_spawner_create(Task* t)
{
    creature_init(t, spawner_look);
    t->ptrs[SISTER_PTR_FIGURE] = nullptr;
    if (t->ints[1] == 0)
        return;
    t->update_fn = sister_walker_spawner_timed_update;
    const float f = float(rng_below(101)) * 0.01f;
    // The timer starts between 600 and 800 and a release needs it above 1000, so the first faller
    // comes after 201 to 401 updates, and later ones every 1001.
    t->work[CREATURE_WORK_TIMER] = FIRST_WAIT + int32_t(float(FIRST_SPREAD) * f);
}

// Alternates between idle and out, with at most one walker at a time. Failed conditions end the
// spawner in either state.
bool sister_walker_spawner_update(Task* t)
{
    obj_refresh_scroll(t);
    if (!flag_run_conditions(t))
        return false;
    if (t->state == SISTER_SPAWNER_OUT) {
        if (!creature_child_done(t, FIGURE_LINK))
            return true;
        if (t->life == 0)
            return false;  // the figure arrived: the placement is spent
        // The walker ended without arriving, for example by leaving the screen vertically, so the
        // spawner goes idle and may release another from the next update.
        t->state = SISTER_SPAWNER_IDLE;
        t->ptrs[SISTER_PTR_FIGURE] = nullptr;
        return true;
    }
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    if (sx < 0.0f || sx >= SCREEN_W || sy < 0.0f || sy >= SCREEN_H)
        return true;
    push_release_args(t);
    task_push_int(cur_screen);
    task_push_ptr(t);
    Task* figure = slot_spawn(WALKER_LIST, sister_walker_create);
    creature_hold_child(t, figure, FIGURE_LINK);
    t->state = SISTER_SPAWNER_OUT;
    creature_play(SOUND_RELEASED);
    return true;
}

// Keeps no link to its fallers, so several may be out at once. The out state here only marks that
// the spawner is ending.
bool sister_walker_spawner_timed_update(Task* t)
{
    if (t->state == SISTER_SPAWNER_OUT)
        return false;
    // The rest of this update still runs, so a faller due now is released; the next update ends
    // the spawner.
    if (!flag_run_conditions(t))
        t->state = SISTER_SPAWNER_OUT;
    if (++t->work[CREATURE_WORK_TIMER] <= RELEASE_AFTER)
        return true;
    push_release_args(t);
    task_push_ptr(t);
    Task* faller = task_create(t->list, sister_faller_create);
    if (!creature_made(faller)) {
        t->work[CREATURE_WORK_TIMER] = RELEASE_AFTER;  // asked for again next frame
        return true;
    }
    t->work[CREATURE_WORK_TIMER] = 0;
    // The faller works in room coordinates and looks up the room height through its view, so it
    // takes both from the spawner.
    faller->field_buf = t->field_buf;
    faller->view = t->view;
    creature_play(SOUND_RELEASED);
    return true;
}

// ---- the walker ----

void sister_walker_create(Task* t)
{
    figure_init(t, walker_look);
}

// Movement and cell stepping come before the state switch, so the walker keeps walking through
// both fades: 51 updates of fading in cover up to 38.25 px at 0.75 each.
bool sister_walker_update(Task* t)
{
    obj_refresh_scroll(t);
    if (!creature_parent_alive(t, SPAWNER_LINK) || cur_field != t->ints[1] || cur_room != t->ints[2] ||
        cur_screen != t->ints[3])
        return false;
    step_cells(t, WALK_CELL_WAIT, 0);
    const CreatureRect& b = WALK_BOX;
    coll_move(t, uint8_t(creature_facing_right(t)), WALK_SPEED, b.x, b.y, b.width, b.height, 0, 0);
    switch (t->state) {
    case SISTER_FADING_IN:
        if (fade_alpha(t, ALPHA_STEP) == 255)
            t->state = SISTER_WALKING_OUT;
        return true;
    case SISTER_WALKING_OUT: {
        const float sx = creature_screen_x(t), sy = creature_screen_y(t);
        // Leaving by the top or bottom is not an arrival: the spawner's life is untouched and it
        // can release again.
        if (sy < 0.0f || sy > SCREEN_H)
            return false;
        // The wall distance is signed by direction: below 0 counts as reached when facing right,
        // above 0 when facing left, and exactly 0 does not count.
        const bool arrived =
            creature_facing_right(t)
                ? sx > EDGE_RIGHT || coll_wall_distance(nullptr, t, WALL_AHEAD_RIGHT, 0, 1, WALL_W, WALL_H) < 0.0f
                : sx < EDGE_LEFT || coll_wall_distance(nullptr, t, WALL_AHEAD_LEFT, 0, 0, WALL_W, WALL_H) > 0.0f;
        if (arrived) {
            t->state = SISTER_FADING_OUT;
            // The pointer was checked by the parent test at the top of this same update. The
            // spawner acts on the 0 only after this walker has faded out and ended.
            static_cast<Task*>(t->ptrs[SISTER_PTR_SPAWNER])->life = 0;
            creature_play(SOUND_ARRIVED);
        }
        return true;
    }
    default:
        return fade_alpha(t, -ALPHA_STEP) > 0;
    }
}

// ---- the faller ----

void sister_faller_create(Task* t)
{
    figure_init(t, faller_look);
}

// Walks, pauses, jumps, falls and sinks in that order. One timer serves all the states, so each
// change of state must leave it at 0 for the next. Leaving the field or room ends the faller in
// any state.
bool sister_faller_update(Task* t)
{
    obj_refresh_scroll(t);
    if (cur_field != t->ints[1] || cur_room != t->ints[2])
        return false;
    // Unlike the walker, a faller carries on without its spawner; only the stale pointer is
    // dropped.
    if (!creature_parent_alive(t, SPAWNER_LINK))
        t->ptrs[SISTER_PTR_SPAWNER] = nullptr;
    const float ahead = creature_facing_right(t) ? 1.0f : -1.0f;
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    switch (t->state) {
    case SISTER_FALLER_WALKING:
        fade_alpha(t, ALPHA_STEP);
        step_cells(t, FALLER_CELL_WAIT, 0);
        t->x += FALLER_SPEED * ahead;
        // Tests one point at foot level, 20 px right of x facing right or 19 px facing left. The
        // first spot without terrain is the ledge. Walls are not tested, since x is moved
        // directly.
        if (!creature_terrain(coll_cell_at_room_point(t->x + (creature_facing_right(t) ? FEET_RIGHT : FEET_LEFT), t->y + FEET_Y))) {
            t->state = SISTER_FALLER_PAUSING;
            t->anim_seq = PAUSE_CELL;
            timer = 0;
        }
        return true;
    case SISTER_FALLER_PAUSING:
        if (++timer > PAUSE_FRAMES) {
            timer = 0;
            t->state = SISTER_FALLER_JUMPING;
            t->anim_seq = PAUSE_CELL;
            t->x += JUMP_OFF * ahead;
            t->y += 2.0f;
        }
        return true;
    // Six steps, 0 to 5, each moving 5 px ahead. Steps wait 6 updates, step 4 only 4, so the jump
    // lasts 34 updates. With the 10 px and 2 px of the take-off it covers 40 px ahead and 6 px
    // down. The cell rises on steps 0, 2, 4 and 5, from 3 to 7, which is the first falling cell.
    case SISTER_FALLER_JUMPING: {
        int32_t& step = t->work[SISTER_WORK_JUMP_STEP];
        if (++timer <= (step == 4 ? JUMP_WAIT_SHORT : JUMP_WAIT))
            return true;
        timer = 0;
        t->x += JUMP_STEP * ahead;
        int32_t& rotation = t->work[SISTER_WORK_ROTATION];
        switch (step) {
        case 0:
            t->anim_seq++;
            break;
        case 1:
            rotation = 354;
            t->y += 1.0f;
            break;
        case 2:
            t->anim_seq++;
            rotation = 0;
            break;
        case 3:
            rotation = 337;
            t->y += 1.0f;
            break;
        case 4:
            t->anim_seq++;
            rotation = 0;
            t->y += 1.0f;
            t->floats[SISTER_FLOAT_DX] = -5.0f;
            break;
        default:
            t->floats[SISTER_FLOAT_FALL] = FALL_START;
            t->anim_seq++;
            rotation = 0;
            t->y += 1.0f;
            t->state = SISTER_FALLER_FALLING;
            break;
        }
        step++;
        return true;
    }
    case SISTER_FALLER_FALLING: {
        float& fall = t->floats[SISTER_FLOAT_FALL];
        fall = fall + FALL_GAIN > FALL_MAX ? FALL_MAX : fall + FALL_GAIN;
        step_cells(t, FALL_CELL_WAIT, FALL_CELL);
        t->y += fall;
        // Height is tested first, so the faller drops through any terrain until its y passes 960.
        if (t->y > LAND_BELOW && creature_terrain(coll_cell_at_room_point(t->x + LAND_X, t->y + LAND_Y))) {
            t->state = SISTER_FALLER_SINKING;
            timer = 0;
            // The splash is only made when it could be seen; the faller sinks either way.
            if (on_screen_strict(creature_screen_x(t) + SEEN_AT, creature_screen_y(t) + SEEN_AT)) {
                creature_spawn_at(t->x + LAND_X, t->y + SPLASH_Y);
                Task* s = slot_spawn(t->list, sister_splash_create);
                if (creature_made(s))
                    s->view = t->view;
            }
            return true;
        }
        // No floor below: gone once under the room.
        return t->y <= room_bottom(t);
    }
    default:
        step_cells(t, FALL_CELL_WAIT, FALL_CELL);
        t->y += t->floats[SISTER_FLOAT_FALL] * 0.5f;
        // Alpha reaches 0 within 17 updates and then stays there, so each later update falls
        // through to the code below while y keeps growing.
        if (fade_alpha(t, -SINK_FADE) > 0)
            return true;
        // The invisible faller lives on while its position is on screen, so this test sets how
        // long the rows are fed.
        if (!on_screen_inclusive(creature_screen_x(t), creature_screen_y(t)))
            return false;
        t->ptrs[SISTER_PTR_SPAWNER] = nullptr;
        // Replacing the draw-queue hook makes the feeding happen once each time the faller is
        // queued for drawing.
        t->queue_draw_fn = sister_faller_feed_rows;
        return true;
    }
}

// Finds the rows through the weapon-target hit boxes, so a row without a box in that list gets
// nothing.
void sister_faller_feed_rows(Task* t)
{
    hitbox_publish_lists();
    const HitBox* boxes = hitbox_arrays[HITBOX_WEAPON_TARGET];
    // The drops are added per box, not per row: a row with two boxes listed would gain 64. The
    // create function identifies the owner's type before its work slot is touched.
    for (int32_t i = 0; boxes && i < hitbox_counts[HITBOX_WEAPON_TARGET]; i++)
        if (boxes[i].owner->create_fn == chi_you_row_create)
            boxes[i].owner->work[CHI_YOU_ROW_WORK_DROPS] += ROW_FEED;
    drawq_enqueue_self(t);
}

void sister_draw(Task* t)
{
    obj_refresh_scroll(t);
    // Tests a point 20 px in from the position on both axes, so a figure slightly past the left or
    // top edge is still drawn.
    if (!on_screen_inclusive(creature_screen_x(t) + SEEN_AT, creature_screen_y(t) + SEEN_AT))
        return;
    gx_set_blend_preset(4);
    anim_draw_cell(SISTER_SET, t->anim_seq, t, uint16_t(t->work[SISTER_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[SISTER_FLOAT_DX], t->floats[SISTER_FLOAT_DY]);
}

// ---- the splash ----

void sister_splash_create(Task* t)
{
    creature_init(t, splash_look);
    t->floats[SISTER_FLOAT_DX] = SPLASH_DX;
    t->floats[SISTER_FLOAT_DY] = SPLASH_DY;
    creature_play(SOUND_SPLASH);
}

// State 0 finds the floor, state 1 plays cells 0 to 5 and state 2 fades out and ends the task.
bool sister_splash_update(Task* t)
{
    switch (t->state) {
    case 0: {
        t->state = 1;
        obj_refresh_scroll(t);
        const float sx = creature_screen_x(t);
        int32_t y = int32_t(creature_screen_y(t));
        // Rounds down to a multiple of 10, also for negative values, where a plain remainder would
        // round toward zero: 437 becomes 430 and -7 becomes -10.
        y -= ((y % SPLASH_SCAN) + SPLASH_SCAN) % SPLASH_SCAN;
        // Scans down in screen coordinates. With no terrain found it stops at 480, the bottom of
        // the screen, which also bounds the loop.
        while (y < int32_t(SCREEN_H) && !creature_terrain(coll_cell_at(sx, float(y))))
            y += SPLASH_SCAN;
        // Adding the scroll offset turns the screen height back into a room coordinate.
        t->y = float(y) + t->draw_y;
        return true;
    }
    case 1:
        t->work[CREATURE_WORK_TIMER]++;
        if (creature_timer_over(t, SPLASH_CELL_WAIT)) {
            // This check must precede the table lookup: the table has five entries, for cells 0 to
            // 4, and cell 5 has none.
            if (t->anim_seq >= SPLASH_LAST_CELL) {
                t->state = 2;
                return true;
            }
            // Indexed by the cell just shown, before the increment, so the new offset applies from
            // the next cell.
            const SplashShift& s = SPLASH_SHIFTS[t->anim_seq];
            if (s.set_x)
                t->floats[SISTER_FLOAT_DX] = s.dx;
            if (s.set_y)
                t->floats[SISTER_FLOAT_DY] = s.dy;
            t->anim_seq++;
        }
        return true;
    default:
        return fade_alpha(t, -SINK_FADE) > 0;
    }
}

void sister_splash_draw(Task* t)
{
    gx_set_blend_preset(4);
    // The splash counts its own cells from 0; the set holds them from cell 10, so they are drawn
    // as 10 to 15.
    anim_draw_cell(SISTER_SET, uint16_t(t->anim_seq + SISTER_SPLASH_CELL), t, 0, 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[SISTER_FLOAT_DX], t->floats[SISTER_FLOAT_DY]);
}
