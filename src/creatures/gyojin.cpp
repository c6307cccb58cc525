/*
 * Runs a walking creature in two variants and the bubble that one of them spits. gyojin_create
 * picks the update and draw callbacks from the first parameter; both variants share the walking,
 * turning, hit and box code, but one pauses by random draw and the other stops to spit when the
 * player is close ahead. Their updates advance a common timer before the state code, and
 * timer_over paces pictures and steps from it. The bubble is a separate task, started with three
 * pushed integers, that rises and sways until it passes the top of the view.
 */
#include "creatures/gyojin.h"

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float WALK_SPEED = 1.35f;
constexpr CreatureRect BODY = {5, 0, 30, 40};
constexpr uint16_t LAST_WALK_CELL = 3;
constexpr uint16_t TURN_CELL = 5;
constexpr uint16_t PAUSE_CELL = 4;
constexpr uint16_t SPIT_CELL = 2;
constexpr uint16_t PAUSE_SWAP = 6;  // 4 <-> 2
constexpr int32_t PAUSE_CELL_DELAY = 2;
constexpr int32_t DRAW_AFTER = 90;
constexpr int32_t WALK_RETRY = 60, PAUSE_RETRY = 30;
constexpr int32_t SPIT_STEP_DELAY = 4;
constexpr int32_t SPIT_OPEN = 1, SPIT_RELEASE = 2, SPIT_END = 8;
constexpr float SPIT_AHEAD_RIGHT = 50.0f, SPIT_AHEAD_LEFT = -10.0f, SPIT_DOWN = 5.0f;
constexpr float REACH_ABOVE = -64.0f, REACH_BELOW = 20.0f, REACH_AHEAD = 80.0f;

constexpr float BUBBLE_TOP_RISE = 0.45f;
constexpr float BUBBLE_RISE_STEP = 0.05f;
constexpr float BUBBLE_WOBBLE_STEP = 0.1f;
constexpr float BUBBLE_WOBBLE = 1.0f;
constexpr int32_t BUBBLE_CELL_DELAY = 4;
constexpr float BUBBLE_SOUND_PITCH = 250.0f;
constexpr float SCREEN_W = 640.0f;

// The variant only changes the update and draw callbacks, so both use the same slot layout and
// both read life from p4 and facing from p1.
constexpr CreatureLook gyojin_look(bool shooter)
{
    return {
        .life_param = 4,
        .facing_param = 1,
        .work_slots = 6,
        .float_slots = 1,
        .update = shooter ? gyojin_shooter_update : gyojin_walker_update,
        .after_hit = gyojin_hit,
        .draw = shooter ? gyojin_shooter_draw : gyojin_walker_draw,
        .post_update = gyojin_post_update,
    };
}

const CreatureLook bubble_look = {
    .front = true,
    .colour = {0, 0, 0, GYOJIN_BUBBLE_ALPHA},
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 3,
    .update = gyojin_shot_update,
    .after_hit = fx_update_until_end_request,
    .draw = gyojin_shot_draw,
    .post_update = gyojin_register_shot_hitbox,
};

bool facing_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] == 1;
}

// Fires every delay + 1 updates, since the caller has already advanced the timer: a delay of 2
// fires on the third. The timer is reset only when it fires.
bool timer_over(Task* t, int32_t delay)
{
    if (t->work[CREATURE_WORK_TIMER] <= delay)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// A walking step; false when it met a wall, a ledge or the screen's side.
bool walk(Task* t)
{
    return coll_move(t, uint8_t(facing_right(t)), t->floats[GYOJIN_FLOAT_SPEED], BODY.x, BODY.y, BODY.width,
                     BODY.height, 0, 1) == COLL_MOVE_FREE;
}

void walking_cells(Task* t)
{
    if (timer_over(t, t->work[GYOJIN_WORK_DELAY]))
        t->anim_seq = t->anim_seq >= LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
}

// The caller names the slot that counts turn steps. The walker passes its own, so the time counted
// toward its next pause survives a turn; the shooter has no such count and reuses
// GYOJIN_WORK_COUNT.
void start_turn(Task* t, int count_slot)
{
    t->state = GYOJIN_TURNING;
    t->anim_seq = TURN_CELL;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[count_slot] = 0;
}

// Two steps of the step delay + 1 frames, the flip halfway.
void turning(Task* t, int count_slot)
{
    if (!timer_over(t, t->work[GYOJIN_WORK_DELAY]))
        return;
    // With a delay of 5 the flip comes after 6 updates and walking resumes after 12. Both variants
    // must pass the same slot here as to start_turn, which zeroed it.
    if (++t->work[count_slot] == 1) {
        creature_turn(t);
    } else if (t->work[count_slot] == 2) {
        t->work[count_slot] = 0;
        t->state = GYOJIN_WALKING;
        t->anim_seq = 0;
    }
}

// A draw of 10 past 90 frames: 2, 5, 6 or 8 changes what it does.
bool draw_says_change(Task* t, int32_t retry)
{
    // A change of state restarts the count, so the new state lasts at least 91 updates. Four draws
    // in ten succeed. A failed one takes `retry` off the count: from 91, walking drops to 31 and
    // draws again 60 updates later, pausing to 61 and again after 30.
    if (t->work[GYOJIN_WORK_COUNT] <= DRAW_AFTER)
        return false;
    const int d = rng_below(10);
    if (d == 2 || d == 5 || d == 6 || d == 8) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[GYOJIN_WORK_COUNT] = 0;
        return true;
    }
    t->work[GYOJIN_WORK_COUNT] -= retry;
    return false;
}

bool player_in_reach(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float dy = player_ref->base_y - t->y;
    // Measured along the facing, so a player behind gives a negative value and is out of reach.
    // Facing left at x 200, a player at 150 is 50 ahead and in reach; one at 250 gives -50.
    const float ahead = facing_right(t) ? player_ref->base_x - t->x : t->x - player_ref->base_x;
    return dy > REACH_ABOVE && dy < REACH_BELOW && ahead > 0.0f && ahead < REACH_AHEAD;
}

void spit_bubble(Task* t)
{
    const bool right = facing_right(t);
    // The push order fixes the bubble's integer slots: 0 the first sway direction, 1 the speed
    // level, 2 the damage.
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    // The body box spans x 5 to 35, so 50 and -10 both put the bubble 15 outside it, on the side
    // faced.
    creature_spawn_at(t->x + (right ? SPIT_AHEAD_RIGHT : SPIT_AHEAD_LEFT), t->y + SPIT_DOWN);
    Task* bubble = slot_spawn(t->list, gyojin_shot_create);
    bubble->view = t->view;
}

void spitting(Task* t)
{
    if (!timer_over(t, SPIT_STEP_DELAY))
        return;
    // A step takes 5 updates: the cell changes after 5, the bubble leaves after 10, and walking
    // resumes after 40. The steps between release and end only hold the pose.
    const int32_t step = ++t->work[GYOJIN_WORK_COUNT];
    if (step == SPIT_OPEN) {
        t->anim_seq = PAUSE_CELL;
    } else if (step == SPIT_RELEASE) {
        spit_bubble(t);
    } else if (step == SPIT_END) {
        t->state = GYOJIN_WALKING;
        t->work[GYOJIN_WORK_COUNT] = 0;
        t->anim_seq = 0;
        // Without this rest a player who stays in reach would set off the next spit at once.
        t->work[GYOJIN_WORK_REST] = GYOJIN_SPIT_REST;
    }
}

}  // namespace

void gyojin_create(Task* t)
{
    creature_init(t, gyojin_look(t->ints[0] != 0));
    const int32_t n = t->ints[3];
    // Strength quickens both the steps and the pictures: n = 2 gives a picture every 4 updates and
    // a speed of 4.05.
    t->work[GYOJIN_WORK_DELAY] = 5 - n;
    t->floats[GYOJIN_FLOAT_SPEED] = float(n + 1) * WALK_SPEED;
}

bool gyojin_walker_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case GYOJIN_WALKING:
        t->work[GYOJIN_WORK_COUNT]++;
        if (!walk(t)) {
            // The early return skips the draw, so a pause can't replace the turn just begun.
            start_turn(t, GYOJIN_WORK_TURN);
            return true;
        }
        walking_cells(t);
        if (draw_says_change(t, WALK_RETRY)) {
            t->state = GYOJIN_PAUSING;
            t->anim_seq = PAUSE_CELL;
        }
        return true;
    case GYOJIN_TURNING:
        turning(t, GYOJIN_WORK_TURN);
        return true;
    case GYOJIN_PAUSING:
        t->work[GYOJIN_WORK_COUNT]++;
        // The swap works because pausing is entered on cell 4; from another cell the exclusive-or
        // would give a picture outside the pair.
        if (timer_over(t, PAUSE_CELL_DELAY))
            t->anim_seq ^= PAUSE_SWAP;
        if (draw_says_change(t, PAUSE_RETRY)) {
            t->state = GYOJIN_WALKING;
            t->anim_seq = 0;
        }
        return true;
    default:
        // The slot is released by the destroy callback once the fade is over:
        // the placement's actions run then.
        t->anim_seq = GYOJIN_DEAD_CELL;
        return creature_dying_step(t, false);
    }
}

bool gyojin_shooter_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case GYOJIN_WALKING:
        if (!walk(t)) {
            start_turn(t, GYOJIN_WORK_COUNT);
            return true;
        }
        walking_cells(t);
        // The rest runs down only on updates that walk freely, so time spent turning doesn't count
        // toward it.
        if (t->work[GYOJIN_WORK_REST] >= 1) {
            t->work[GYOJIN_WORK_REST]--;
        } else if (player_in_reach(t)) {
            t->state = GYOJIN_PAUSING;
            t->anim_seq = SPIT_CELL;
            // Both counters restart because spitting measures its steps from zero, and walking or
            // a turn may have left values in them.
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[GYOJIN_WORK_COUNT] = 0;
        }
        return true;
    case GYOJIN_TURNING:
        turning(t, GYOJIN_WORK_COUNT);
        return true;
    case GYOJIN_PAUSING:
        spitting(t);
        return true;
    default: {
        // Must be read before the cell is overwritten. No living state uses the dead cell, so this
        // is true on the first dying update only.
        const bool first = t->anim_seq != GYOJIN_DEAD_CELL;
        t->anim_seq = GYOJIN_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
}

bool gyojin_hit(Task* t)
{
    return creature_plain_hit(t, BODY, GYOJIN_DYING, t->ints[2], t->ints[6]);
}

void gyojin_post_update(Task* t)
{
    // Once life is gone no boxes are registered, so the fading body neither takes blows nor deals
    // contact damage.
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[5]);
}

void gyojin_walker_draw(Task* t)
{
    creature_draw_cell(t, GYOJIN_WALKER_SET, 0.0f, 0.0f, 0.0f, 0.0f);
}

void gyojin_shooter_draw(Task* t)
{
    creature_draw_cell(t, GYOJIN_SHOOTER_SET, 0.0f, 0.0f, 0.0f, 0.0f);
}

// ---- the bubble ----

void gyojin_shot_create(Task* t)
{
    creature_init(t, bubble_look);
    // Sets the limit the rise speeds up to, not the starting speed: level 0 gives 0.45, level 2
    // gives 1.35.
    t->floats[GYOJIN_BUBBLE_FLOAT_TOP_RISE] = float(t->ints[1] + 1) * BUBBLE_TOP_RISE;
    t->work[GYOJIN_BUBBLE_WORK_WOBBLE] = t->ints[0];
    t->anim_seq = GYOJIN_BUBBLE_CELL;
    creature_play_pitched(GYOJIN_SOUND_BUBBLE, BUBBLE_SOUND_PITCH);
}

bool gyojin_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (++t->work[CREATURE_WORK_TIMER] > BUBBLE_CELL_DELAY) {
        t->anim_seq = t->anim_seq == GYOJIN_BUBBLE_CELL ? uint16_t(GYOJIN_BUBBLE_CELL + 1) : uint16_t(GYOJIN_BUBBLE_CELL);
        t->work[CREATURE_WORK_TIMER] = 0;
    }
    float& sideways = t->floats[GYOJIN_BUBBLE_FLOAT_SIDEWAYS];
    float& rise = t->floats[GYOJIN_BUBBLE_FLOAT_RISE];
    t->y -= rise;
    t->x += sideways;
    // The sides of the view hold the bubble in place, while passing the top ends it. The scroll
    // copy refreshed at the start makes both tests relative to the current view.
    if (t->x - t->draw_x < 0.0f)
        t->x = t->draw_x;
    else if (t->x - t->draw_x > SCREEN_W)
        t->x = t->draw_x + SCREEN_W;
    if (t->y - t->draw_y < 0.0f)
        return false;
    // Position has already moved by the old speeds, so changes from here on show in the next
    // update. The last step may carry the rise slightly past its limit.
    if (rise < t->floats[GYOJIN_BUBBLE_FLOAT_TOP_RISE])
        rise += BUBBLE_RISE_STEP;
    int32_t& wobble = t->work[GYOJIN_BUBBLE_WORK_WOBBLE];
    // The sideways speed swings between about +1 and -1 in steps of 0.1. The update that reverses
    // the direction leaves the speed alone, which holds each extreme a little longer.
    if (wobble == 1) {
        if (sideways < BUBBLE_WOBBLE)
            sideways += BUBBLE_WOBBLE_STEP;
        else
            wobble = 0;
    } else if (sideways > -BUBBLE_WOBBLE) {
        sideways -= BUBBLE_WOBBLE_STEP;
    } else {
        wobble = 1;
    }
    return true;
}

void gyojin_shot_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(GYOJIN_SHOOTER_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -10.0f, -10.0f);
}

void gyojin_register_shot_hitbox(Task* t)
{
    // Any other shot that registers through this function must also keep its damage in integer
    // slot 2.
    creature_register_shot_box(t, {-5.0f, -5.0f, 10.0f, 10.0f}, t->ints[2]);
}
