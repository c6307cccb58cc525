/*
 * Flies a creature to and fro between the screen sides and lets it release shots that run as
 * separate tasks. Cruising speeds up to the top speed and hands over to braking near a side;
 * braking reverses the facing and hands back. Defeat switches to a fall that reuses the
 * acceleration slot as the fall speed. A shot waits while spinning, fixes its velocity once, spins
 * on to its heading and then flies. Both tasks keep their numbers in work and float slots, whose
 * meaning differs between the body and the shot.
 */
#include "creatures/halpas.h"

#include <algorithm>
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TOP_STEP = 0.82f;
constexpr float ACCEL_SHARE = 0.085f;
constexpr int32_t PERIOD_BASE = 6;
constexpr float BOB_HEIGHT = 30.0f;
constexpr int32_t SHOT_DUE = 180;
constexpr int32_t SHOT_RETRY = 60;
constexpr int DRAW_RANGE = 10;
constexpr float MUZZLE_X = 30.0f, MUZZLE_Y = 20.0f;
constexpr float SIDE_RIGHT = 600.0f;
// Acceleration is 0.085 of the top speed, so a stop from full speed covers about 5.4 top speeds at
// any level, well inside this margin.
constexpr float TURN_MARGIN = 20.0f;  // top speeds from the side at which the braking starts
constexpr float MIRROR_BELOW = 0.7f;  // of the top speed
constexpr uint16_t CELL_LAST_CRUISE = 2, CELL_BRAKE = 3, CELL_FALLING = 4;
constexpr float DRIFT_LOSS = 0.025f;
constexpr float FALL_GAIN = 0.125f;
constexpr float LOST_BELOW = 460.0f;
constexpr CreatureRect BOX = {5, 10, 30, 20};  // y below the bob
constexpr float DEFEAT_X = 20.0f, DEFEAT_Y = 20.0f;

constexpr float SHOT_SPEED_STEP = 1.35f;
constexpr int32_t SHOT_WAIT_BASE = 160, SHOT_WAIT_STEP = 20;
constexpr int32_t SHOT_SPIN = 12;
constexpr int16_t LAUNCH_AHEAD = 14, LAUNCH_BEHIND = -346;
constexpr CreatureSound SOUND_LAUNCH = {157, 122.0f / 127.0f, 425.0f};
constexpr float SHOT_DRAW_X = -17.0f, SHOT_DRAW_Y = -5.0f;
constexpr CreatureRect SHOT_BOX = {-10, -10, 20, 20};

const CreatureLook halpas_look = {
    .front = true,
    .layer = 5,
    .anim_set = HALPAS_SET,
    .second_look_cell = HALPAS_SECOND_LOOK_CELL,
    .shift_slot = HALPAS_FLOAT_SHIFT,
    .work_slots = 7,
    .float_slots = 4,
    .update = halpas_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = halpas_hit,
    .draw = halpas_draw,
    .post_update = halpas_post_update,
};

// The float arguments 3 and 4 (the texel shift) are kept.
const CreatureLook shot_look = {
    .front = true,
    .layer = 10,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 3,
    .update = halpas_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = girtablilu_update_until_killed,
    .draw = halpas_shot_draw,
    .post_update = halpas_register_shot_hitbox,
};

bool moving_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] != 0;
}

// The angle wraps only above 360; at level 0 the step of 2 makes a cycle last 180 updates. The
// offset is kept out of t->y, so the base height does not drift.
void bob(Task* t)
{
    int32_t& a = t->work[HALPAS_WORK_BOB_ANGLE];
    a += t->work[HALPAS_WORK_BOB_STEP];
    if (a > 360)
        a -= 360;
    t->floats[HALPAS_FLOAT_BOB] = BOB_HEIGHT * std::sin(float(a) * (PI / 180.0f));
}

void move(Task* t)
{
    const float v = t->floats[HALPAS_FLOAT_SPEED];
    t->x += moving_right(t) ? v : -v;
}

// Arguments are pushed before the spawn, in the order of the shot's slots. The three zeros stand
// in for the velocity and speed, which the shot works out itself, and so place the texel shift in
// floats 3 and 4.
void fire(Task* t)
{
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    for (int i = 0; i < 3; i++)
        task_push_float(0.0f);
    task_push_float(t->floats[HALPAS_FLOAT_SHIFT]);
    task_push_float(t->floats[HALPAS_FLOAT_SHIFT + 1]);
    creature_spawn_at(t->x + MUZZLE_X, t->y + MUZZLE_Y);
    Task* shot = slot_spawn(t->list, halpas_shot_create);
    if (creature_made(shot))
        shot->view = t->view;
}

void cruise(Task* t)
{
    // Counts only while cruising, so braking delays a shot. Three draws in ten fire; a miss takes
    // 181 back to 121, and the next draw comes 60 cruising updates later.
    int32_t& shot_timer = t->work[HALPAS_WORK_SHOT_TIMER];
    shot_timer++;
    t->work[CREATURE_WORK_TIMER]++;
    if (shot_timer > SHOT_DUE) {
        const int r = rng_below(DRAW_RANGE);
        if (r == 0 || r == 2 || r == 3) {
            fire(t);
            shot_timer = 0;
        } else {
            shot_timer -= SHOT_RETRY;
        }
    }
    if (creature_timer_over(t, t->work[HALPAS_WORK_PERIOD]))
        t->anim_seq = t->anim_seq >= CELL_LAST_CRUISE ? 0 : uint16_t(t->anim_seq + 1);
    bob(t);
    float& v = t->floats[HALPAS_FLOAT_SPEED];
    const float top = t->floats[HALPAS_FLOAT_TOP];
    // From rest the top speed is reached on the 12th update, since 12 x 0.085 exceeds 1.
    v = std::min(v + t->floats[HALPAS_FLOAT_ACCEL], top);
    move(t);
    const float sx = creature_screen_x(t);
    // The side tested follows the facing, so a creature that has just turned near the right side
    // heads left and does not brake again at once.
    if (moving_right(t) ? sx > SIDE_RIGHT - TURN_MARGIN * top : sx < TURN_MARGIN * top) {
        t->state = HALPAS_BRAKING;
        t->anim_seq = CELL_BRAKE;
        t->work[HALPAS_WORK_TURNED] = 0;
    }
}

// From top speed the picture mirrors on the 4th update, with 0.66 of the speed left, and the
// facing flips on the 12th, when the speed would drop below 0. In between it glides on, already
// mirrored.
void brake(Task* t)
{
    bob(t);
    float& v = t->floats[HALPAS_FLOAT_SPEED];
    v -= t->floats[HALPAS_FLOAT_ACCEL];
    if (v < 0.0f) {
        t->work[CREATURE_WORK_FACING] ^= 1;
        v = 0.0f;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[HALPAS_WORK_TURNED] = 0;
        t->anim_seq = 0;
        t->state = HALPAS_CRUISING;
    } else if (!t->work[HALPAS_WORK_TURNED] && v < MIRROR_BELOW * t->floats[HALPAS_FLOAT_TOP]) {
        // It turns round before the movement reverses.
        t->orient ^= CREATURE_MIRROR;
        // Needed because the mirror is an exclusive or: a second one in the same braking would
        // undo it.
        t->work[HALPAS_WORK_TURNED] = 1;
    }
    // On the update that reverses the facing v is 0, so the new direction moves nothing yet.
    move(t);
    const float sx = creature_screen_x(t);
    if (moving_right(t) && sx > SIDE_RIGHT)
        t->x = t->draw_x + SIDE_RIGHT;
    else if (!moving_right(t) && sx < 0.0f)
        t->x = t->draw_x;
}

bool fall(Task* t)
{
    // The cell marks the first falling update, so the slot is released once.
    if (t->anim_seq != CELL_FALLING) {
        slot_release(t, t->life);
        t->anim_seq = CELL_FALLING;
    }
    float& v = t->floats[HALPAS_FLOAT_SPEED];
    v -= v * DRIFT_LOSS;
    // halpas_hit zeroes this slot at defeat; the fall therefore starts at 0.125 and gains as much
    // on each update. Left alone, it would start from the old acceleration.
    float& fall_speed = t->floats[HALPAS_FLOAT_ACCEL];
    fall_speed += FALL_GAIN;
    move(t);
    const float sx = creature_screen_x(t);
    if (moving_right(t) ? sx > SIDE_RIGHT : sx < 0.0f)
        return false;
    t->y += fall_speed;
    if (creature_screen_y(t) > LOST_BELOW)
        return false;
    return creature_dying_step(t, false);
}

// Used for both the hit boxes and the spark, so they follow the body as drawn and not its base
// height.
CreatureRect box(const Task* t)
{
    return {BOX.x, BOX.y + t->floats[HALPAS_FLOAT_BOB], BOX.width, BOX.height};
}

void spin(Task* t)
{
    int32_t& a = t->work[HALPAS_SHOT_WORK_SPIN];
    if (t->ints[0]) {
        a += SHOT_SPIN;
        if (a > 360)
            a -= 360;
    } else {
        a -= SHOT_SPIN;
        if (a < 0)
            a += 360;
    }
}

// The heading toward the player's place, fixed once: the velocity follows it.
void aim(Task* t)
{
    // Without a player the heading stays 0 and the shot flies straight to the right.
    float a = 0.0f;
    if (creature_player_here())
        a = std::atan2(player_ref->base_y - t->y, player_ref->base_x - t->x);
    // A player above gives a negative angle; a full turn brings it into the range that spin keeps
    // to.
    if (a < 0.0f)
        a += 2.0f * PI;
    const float speed = t->floats[HALPAS_SHOT_FLOAT_SPEED];
    t->floats[0] = std::cos(a) * speed;
    t->floats[1] = std::sin(a) * speed;
    t->work[HALPAS_SHOT_WORK_HEADING] = int32_t(a * (180.0f / PI));
}

void turn_to_heading(Task* t)
{
    spin(t);
    const int32_t heading = t->work[HALPAS_SHOT_WORK_HEADING];
    int32_t& a = t->work[HALPAS_SHOT_WORK_SPIN];
    const int16_t d = int16_t(t->ints[0] ? heading - a : a - heading);
    if ((d > 0 && d < LAUNCH_AHEAD) || (d > LAUNCH_BEHIND && d < 0)) {
        // Lines the drawn rotation up with the heading; the matching velocity was already stored
        // by aim.
        a = heading;
        t->state = HALPAS_SHOT_FLYING;
        creature_play(SOUND_LAUNCH);
    }
}

}  // namespace

void halpas_create(Task* t)
{
    creature_init(t, halpas_look);
    // Below level 0 the speeds would run backwards.
    const int32_t l = std::max(t->ints[2], 0);
    // Level 1 gives a top speed of 1.64, an acceleration of 0.1394, a cell period of 5 and a bob
    // step of 4.
    const float top = TOP_STEP * float(l + 1);
    t->floats[HALPAS_FLOAT_TOP] = top;
    t->floats[HALPAS_FLOAT_ACCEL] = ACCEL_SHARE * top;
    t->work[HALPAS_WORK_PERIOD] = PERIOD_BASE - l;
    t->work[HALPAS_WORK_BOB_STEP] = 2 * l + 2;
}

bool halpas_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case HALPAS_CRUISING:
        cruise(t);
        return true;
    case HALPAS_BRAKING:
        brake(t);
        return true;
    default:
        return fall(t);
    }
}

void halpas_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, box(t), t->ints[4]);
}

bool halpas_hit(Task* t)
{
    const float b = t->floats[HALPAS_FLOAT_BOB];
    const HitRule rule = {.spark = box(t),
                          .dying_state = HALPAS_DYING,
                          .point_x = DEFEAT_X,
                          .point_y = DEFEAT_Y + b,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->floats[HALPAS_FLOAT_ACCEL] = 0.0f;  // now the fall speed
    return true;
}

void halpas_draw(Task* t)
{
    // Drawn turned by its cell period in degrees.
    gx_set_blend_preset(2);
    anim_draw_cell(HALPAS_SET, t->anim_seq, t, uint16_t(t->work[HALPAS_WORK_PERIOD]), 1.0f, 1.0f,
                   t->floats[HALPAS_FLOAT_SHIFT], t->floats[HALPAS_FLOAT_SHIFT + 1], 0.0f, t->floats[HALPAS_FLOAT_BOB]);
}

void halpas_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->orient = CREATURE_MIRROR;
    // Below level 0 the speed would run backwards.
    const int32_t s = std::max(t->ints[1], 0);
    t->floats[HALPAS_SHOT_FLOAT_SPEED] = SHOT_SPEED_STEP * float(s + 1);
    t->work[HALPAS_SHOT_WORK_WAIT] = SHOT_WAIT_BASE - SHOT_WAIT_STEP * s;
}

bool halpas_shot_update(Task* t)
{
    switch (t->state) {
    case HALPAS_SHOT_WAITING:
        if (++t->work[CREATURE_WORK_TIMER] > t->work[HALPAS_SHOT_WORK_WAIT]) {
            t->work[CREATURE_WORK_TIMER] = 0;
            t->state = HALPAS_SHOT_TURNING;
            aim(t);
        }
        // Runs on the aiming update too, so the rotation does not pause between the states.
        spin(t);
        return true;
    case HALPAS_SHOT_TURNING:
        turn_to_heading(t);
        return true;
    default:
        return creature_shot_fly(t);
    }
}

void halpas_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(HALPAS_SET, HALPAS_SHOT_CELL, t, uint16_t(t->work[HALPAS_SHOT_WORK_SPIN]), 1.0f, 1.0f,
                   t->floats[HALPAS_SHOT_FLOAT_SHIFT], t->floats[HALPAS_SHOT_FLOAT_SHIFT + 1], SHOT_DRAW_X,
                   SHOT_DRAW_Y);
}

void halpas_register_shot_hitbox(Task* t)
{
    creature_register_shot_box(t, SHOT_BOX, t->ints[2]);
}
