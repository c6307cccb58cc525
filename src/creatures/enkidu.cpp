/*
 * Runs a walking creature that stops to breathe a stream of burning shots, and runs the shots
 * themselves. enkidu_update steps walking, turning or breathing on one shared timer, which
 * cell_due tests and clears. While breathing, spawn_shot pushes arguments that enkidu_shot_create
 * turns into speeds; from then on each shot is a task of its own that flies, lands, burns and
 * fades without its parent. The shot's layer doubles as its age, so it must be changed with care.
 */
#include "creatures/enkidu.h"

#include <cmath>

#include "core/task.h"
#include "creatures/hanuman.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect ENKIDU_BODY = {10, 0, 20, 40};
constexpr float ENKIDU_SPEED_STEP = 0.41f;  // per strength level + 1
constexpr int32_t ENKIDU_DELAY_BASE = 8;
// Sight: ahead, beyond 10 and within 1.25 x the reach, and dy = y - the player's y
// strictly inside (-30, 40).
constexpr float ENKIDU_SIGHT_NEAR = 10.0f;
// With a reach of 200 the player is seen from just beyond 10 up to just under 250.
constexpr float ENKIDU_SIGHT_SHARE = 1.25f;
constexpr float ENKIDU_SIGHT_ABOVE = -30.0f, ENKIDU_SIGHT_BELOW = 40.0f;
// The breath cell lasts 181 updates, but shots leave only below 120, so it holds the pose for
// about 60 more without firing.
constexpr int32_t ENKIDU_BREATH_LAST = 180;  // the breath's last counter
constexpr int32_t ENKIDU_SHOTS_BEFORE = 120;
constexpr int32_t ENKIDU_SHOT_EVERY = 3;
constexpr float ENKIDU_MOUTH_Y = 16.0f;
constexpr float ENKIDU_DRAW_Y = -6.0f;

enum : uint16_t {
    ENKIDU_CELL_WALK_LAST = 5,
    ENKIDU_CELL_TURN = 6,
    ENKIDU_CELL_WIND_UP = 7,
    ENKIDU_CELL_BREATH = 8,
    ENKIDU_CELL_RECOVER = 9,
    ENKIDU_CELL_DEFEATED = 10,
    ENKIDU_CELL_RECOVER_LAST = 11,
    ENKIDU_CELL_SHOT = 13,
    ENKIDU_CELL_SHOT_LAST = 15,
};

// The shot.
constexpr float ENKIDU_SHOT_RIGHT_X = 35.0f, ENKIDU_SHOT_LEFT_X = 5.0f;
constexpr float ENKIDU_SHOT_RIGHT_ANGLE = 0.8726647f;  // 50 degrees
constexpr float ENKIDU_SHOT_LEFT_ANGLE = 2.268928f;   // 130 degrees
constexpr float ENKIDU_SHOT_SPEED_SHARE = 30.0f;      // reach / 30
constexpr float ENKIDU_SHOT_GRAVITY = 0.25f;
constexpr float ENKIDU_SHOT_FALL_CAP = 6.0f;
constexpr float ENKIDU_SHOT_SNAP = 10.0f;  // a floor within this is landed on
constexpr CreatureRect ENKIDU_SHOT_FEET = {-5, -10, 10, 10};
constexpr CreatureRect ENKIDU_SHOT_BOX = {-5, -20, 10, 30};
constexpr int32_t ENKIDU_SHOT_CELL_UPDATES = 4;
constexpr int32_t ENKIDU_SHOT_BURNS = 20;    // the layer (age) past which it fades
constexpr uint8_t ENKIDU_SHOT_HURTS_ABOVE = 50;
constexpr float ENKIDU_SHOT_DRAW_X = -10.0f, ENKIDU_SHOT_DRAW_Y = -24.0f;
constexpr int ENKIDU_SOUND_SHOT = 9;
constexpr float ENKIDU_SHOT_PITCH = 125.0f;

// The boxes come from hanuman's function, so a change there also changes this creature.
const CreatureLook enkidu_look = {
    .anim_set = ENKIDU_SET,
    .second_look_cell = ENKIDU_SECOND_LOOK_CELL,
    .shift_slot = ENKIDU_FLOAT_SHIFT,
    .work_slots = 5,
    .float_slots = 1,
    .update = enkidu_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = enkidu_hit,
    .draw = enkidu_draw,
    .post_update = hanuman_register_hitboxes,
};

// Its arguments (direction, damage, reach; speeds, texel shift) are pushed by the enkidu.
const CreatureLook enkidu_shot_look = {
    .layer = 1,
    .life_param = -1,
    .update = enkidu_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = fx_update_until_end_request,
    .draw = enkidu_shot_draw,
    .post_update = enkidu_shot_post_update,
};

// The wait must be exceeded: a delay of 8 gives a step every 9 updates. The timer is cleared only
// when the step is due, so callers can ask on every update.
bool cell_due(Task* t, int32_t wait)
{
    if (t->work[CREATURE_WORK_TIMER] <= wait)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// Only a player ahead, level enough and within sight starts a breath.
bool sees_player(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float dy = t->y - player_ref->base_y;
    if (!(dy > ENKIDU_SIGHT_ABOVE && dy < ENKIDU_SIGHT_BELOW))
        return false;
    // The distance is signed by the facing, so a player behind gives a negative value and fails
    // the near limit.
    const float d = creature_facing_right(t) ? player_ref->base_x - t->x : t->x - player_ref->base_x;
    return d > ENKIDU_SIGHT_NEAR && d < ENKIDU_SIGHT_SHARE * float(t->ints[7]);
}

void walking(Task* t)
{
    // Sight comes before the move, so it stops on the spot. The timer is cleared to give the
    // wind-up its full length.
    if (sees_player(t)) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[ENKIDU_WORK_TURN_HALF] = 0;
        t->state = ENKIDU_BREATHING;
        t->anim_seq = ENKIDU_CELL_WIND_UP;
        return;
    }
    const CreatureRect& b = ENKIDU_BODY;
    if (coll_move(t, uint8_t(creature_facing_right(t)), t->floats[ENKIDU_FLOAT_SPEED], b.x, b.y, b.width, b.height, 0, 1) !=
        COLL_MOVE_FREE) {
        t->state = ENKIDU_TURNING;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[ENKIDU_WORK_TURN_HALF] = 0;
        t->anim_seq = ENKIDU_CELL_TURN;
        return;
    }
    if (cell_due(t, t->work[ENKIDU_WORK_DELAY]))
        t->anim_seq = t->anim_seq >= ENKIDU_CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
}

void turning(Task* t)
{
    if (!cell_due(t, t->work[ENKIDU_WORK_DELAY]))
        return;
    // One cell covers the whole turn. The facing flips after the first delay and the walk resumes
    // after the second, 18 updates in all at level 0.
    if (++t->work[ENKIDU_WORK_TURN_HALF] == 1) {
        creature_turn(t);
    } else {
        t->anim_seq = 0;
        t->state = ENKIDU_WALKING;
    }
}

void spawn_shot(Task* t)
{
    creature_spawn_at(t->x, t->y + ENKIDU_MOUTH_Y);
    // The pushing order is the shot's slot order: facing, damage and reach, then the floats. The
    // two zeros hold the places of the speeds, which enkidu_shot_create works out from the reach.
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_float(0.0f);
    task_push_float(0.0f);
    task_push_float(t->floats[ENKIDU_FLOAT_SHIFT]);
    task_push_float(t->floats[ENKIDU_FLOAT_SHIFT + 1]);
    Task* shot = slot_spawn(t->list, enkidu_shot_create);
    shot->view = t->view;
}

void breathing(Task* t)
{
    const int32_t delay = t->work[ENKIDU_WORK_DELAY];
    // A copy taken after enkidu_update has advanced the timer, so the breath's first value is 1.
    const int32_t counter = t->work[CREATURE_WORK_TIMER];
    switch (t->anim_seq) {
    case ENKIDU_CELL_WIND_UP:
        if (cell_due(t, 2 * delay))
            t->anim_seq = ENKIDU_CELL_BREATH;
        break;
    case ENKIDU_CELL_BREATH:
        if (counter > ENKIDU_BREATH_LAST) {
            t->anim_seq = ENKIDU_CELL_RECOVER;
            t->work[CREATURE_WORK_TIMER] = 0;
        } else if (counter < ENKIDU_SHOTS_BEFORE && counter % ENKIDU_SHOT_EVERY == 0) {
            spawn_shot(t);
        }
        break;
    default:
        // Covers the recovering cells 9, 10 and 11, one delay each, before the walk starts again
        // from cell 0. Cell 10 is also the one shown on defeat.
        if (!cell_due(t, delay))
            break;
        if (t->anim_seq >= ENKIDU_CELL_RECOVER_LAST) {
            t->anim_seq = 0;
            t->state = ENKIDU_WALKING;
        } else {
            t->anim_seq++;
        }
        break;
    }
}

}  // namespace

void enkidu_create(Task* t)
{
    creature_init(t, enkidu_look);
    const int32_t n = t->ints[2];
    // A higher level shortens the wind-up and the turn as well as the cells, since all of them
    // wait on this delay; the shot rate stays the same.
    t->work[ENKIDU_WORK_DELAY] = ENKIDU_DELAY_BASE - n;
    t->floats[ENKIDU_FLOAT_SPEED] = float(n + 1) * ENKIDU_SPEED_STEP;
}

bool enkidu_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case ENKIDU_WALKING:
        walking(t);
        return true;
    case ENKIDU_TURNING:
        turning(t);
        return true;
    case ENKIDU_BREATHING:
        breathing(t);
        return true;
    default: {
        // The mark set by enkidu_hit is read once and cleared, so only the first dying update sets
        // the cell and passes true.
        const bool first = t->work[ENKIDU_WORK_DEFEAT_MARK] != 0;
        t->work[ENKIDU_WORK_DEFEAT_MARK] = 0;
        if (first)
            t->anim_seq = ENKIDU_CELL_DEFEATED;
        return creature_dying_step(t, first);
    }
    }
}

bool enkidu_hit(Task* t)
{
    const HitRule rule = {.spark = ENKIDU_BODY,
                          .dying_state = ENKIDU_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 17.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[ENKIDU_WORK_DEFEAT_MARK] = 1;
    return true;
}

void enkidu_draw(Task* t)
{
    creature_draw_cell(t, ENKIDU_SET, t->floats[ENKIDU_FLOAT_SHIFT], t->floats[ENKIDU_FLOAT_SHIFT + 1], 0.0f,
                       ENKIDU_DRAW_Y);
}

// ---- the shot ----

void enkidu_shot_create(Task* t)
{
    creature_init(t, enkidu_shot_look);
    t->anim_seq = ENKIDU_CELL_SHOT;
    const bool right = creature_facing_right(t);
    // The parent's x is the base; the offset depends on the facing, 35 to the right and 5 to the
    // left.
    t->x += right ? ENKIDU_SHOT_RIGHT_X : ENKIDU_SHOT_LEFT_X;
    const float angle = right ? ENKIDU_SHOT_RIGHT_ANGLE : ENKIDU_SHOT_LEFT_ANGLE;
    const float s = float(t->ints[ENKIDU_SHOT_INT_REACH]) / ENKIDU_SHOT_SPEED_SHARE;
    t->floats[ENKIDU_SHOT_FLOAT_SPEED] = s;
    // Only the fall uses the angle; the sideways speed is the full s. 50 and 130 degrees have the
    // same sine, so both sides fall alike: a reach of 180 gives s = 6 and a fall of about 4.6.
    t->floats[ENKIDU_SHOT_FLOAT_FALL] = std::sin(angle) * s;
    creature_play_pitched(ENKIDU_SOUND_SHOT, ENKIDU_SHOT_PITCH);
}

bool enkidu_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    // The timer is advanced near the end of this update, so cells change every fifth update,
    // running 13, 14, 15, 13.
    if (t->work[CREATURE_WORK_TIMER] > ENKIDU_SHOT_CELL_UPDATES) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = t->anim_seq >= ENKIDU_CELL_SHOT_LAST ? uint16_t(ENKIDU_CELL_SHOT) : uint16_t(t->anim_seq + 1);
    }
    const CreatureRect& f = ENKIDU_SHOT_FEET;
    const float s = t->floats[ENKIDU_SHOT_FLOAT_SPEED];
    if (creature_facing_right(t)) {
        t->x += s;
        // Leaving the screen at the side it flies towards, or below 480, ends the shot at once
        // without a fade.
        if (t->x - t->draw_x > 640.0f)
            return false;
        const float wall = coll_wall_distance(nullptr, t, f.x, f.y, 1, int32_t(f.width), int32_t(f.height));
        // A wall only pushes it back by the overlap. The speed stays, so it presses against the
        // wall until it burns out.
        if (wall < 0.0f)
            t->x += wall;
    } else {
        t->x -= s;
        if (t->x - t->draw_x < 0.0f)
            return false;
        const float wall = coll_wall_distance(nullptr, t, f.x, f.y, 0, int32_t(f.width), int32_t(f.height));
        if (wall > 0.0f)
            t->x += wall;
    }
    float& fall = t->floats[ENKIDU_SHOT_FLOAT_FALL];
    t->y += fall;
    if (t->y - t->draw_y > 480.0f)
        return false;
    const float floor = coll_floor_distance(nullptr, t, f.x, f.y, int32_t(f.width), int32_t(f.height));
    if (floor > 0.0f) {
        // Gravity is added for the next update and stops at the cap. It never slows a shot that
        // starts faster: a reach of 240 gives about 6.1 and stays there.
        if (fall < ENKIDU_SHOT_FALL_CAP)
            fall += ENKIDU_SHOT_GRAVITY;
    } else {
        // Overlaps under 10 are lifted onto the floor; deeper ones only lose their fall. Sideways
        // motion goes on, and past a ledge the shot falls again from 0.
        if (floor > -ENKIDU_SHOT_SNAP && floor < ENKIDU_SHOT_SNAP)
            t->y += floor;
        fall = 0.0f;
    }
    // Starts at 1 from the look, so it reaches 21 on the 20th update, and fading begins then. Each
    // update also raises the drawing layer, and fading does not stop the count.
    t->layer++;
    t->work[CREATURE_WORK_TIMER]++;
    if (t->state == ENKIDU_SHOT_BURNING) {
        if (t->layer > ENKIDU_SHOT_BURNS)
            t->state = ENKIDU_SHOT_FADING;
        return true;
    }
    // False because nothing special is asked of the first step; the fade's own answer decides when
    // the shot ends.
    return creature_dying_step(t, false);
}

void enkidu_shot_post_update(Task* t)
{
    // A shot that has faded to alpha 50 or less is still drawn but no longer hurts.
    if (creature_alpha(t) > ENKIDU_SHOT_HURTS_ABOVE)
        creature_register_shot_box(t, ENKIDU_SHOT_BOX, t->ints[ENKIDU_SHOT_INT_DAMAGE]);
}

void enkidu_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(ENKIDU_SET, t->anim_seq, t, 0, 1.0f, 1.0f, t->floats[ENKIDU_SHOT_FLOAT_SHIFT],
                   t->floats[ENKIDU_SHOT_FLOAT_SHIFT + 1], ENKIDU_SHOT_DRAW_X, ENKIDU_SHOT_DRAW_Y);
}
