/*
 * Drives a walker that turns at obstacles and sometimes stops to fire a fan of shots, each shot
 * being a task of its own. hakutaku_update counts the shared timer once, runs the step for the
 * current state, then stores how far the creature moved. hakutaku_hit depends on that stored
 * displacement to judge the side a blow came from. The attack is a numbered sequence of steps
 * whose lengths are multiples of one delay, so a higher level speeds up everything together.
 */
#include "creatures/hakutaku.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/gyojin.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect BODY = {6, 10, 28, 30};
constexpr float WALK_SPEED = 0.5f;
constexpr int32_t BASE_DELAY = 7;
constexpr uint16_t LAST_WALK_CELL = 4, TURN_CELL = 5, REAR_CELL = 6, FLAP_LOW = 7, FLAP_HIGH = 8, FIRE_CELL = 9;
constexpr int32_t DRAW_RETRY = 60;
constexpr float ABOVE_BY = 8.0f;
// y grows downward, so 270 is straight up and these limits leave 45 degrees on either side.
constexpr int32_t AIM_LOW = 225, AIM_HIGH = 315;
constexpr int32_t REAR_STEP = 0, CHARGE_STEP = 1, LAST_FLAP_STEP = 11, FIRE_STEP = 12, RECOVER_STEP = 13;
constexpr float FAN_PITCH = 275.0f;
constexpr float SHOT_SPEED = 1.35f;
constexpr float DRAW_OFFSET_X = -4.0f;

// The fan: angle offsets and spawn points, facing right and facing left.
struct FanShot {
    int32_t angle;
    float right_x, left_x, y;
};
constexpr FanShot FAN[] = {
    {-14, 0, 5, 20}, {-7, 14, 16, 10}, {0, 18, 22, 0}, {7, 24, 26, 10}, {14, 35, 40, 20},
};

const CreatureLook hakutaku_look = {
    .work_slots = 7,
    .float_slots = 3,
    .update = hakutaku_update,
    .after_hit = hakutaku_hit,
    .draw = hakutaku_draw,
    .post_update = hakutaku_register_hitboxes,
};

const CreatureLook shot_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = hakutaku_shot_update,
    .after_hit = fx_update_until_end_request,
    .draw = hakutaku_shot_draw,
    .post_update = gyojin_register_shot_hitbox,
};

// Resets the timer only when it fires, on the first update whose count exceeds the delay: a delay
// of 7 fires on the 8th update.
bool timer_over(Task* t, int32_t delay)
{
    if (t->work[CREATURE_WORK_TIMER] <= delay)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// The direction to the player in whole degrees, 0..359, limited to the upward fan.
int32_t aim(const Task* t)
{
    // The caller has already checked that the player exists. A player straight above gives -90,
    // which becomes 270; one 100 to the right and 10 above gives 354, which the clamp turns into
    // 315.
    double a = std::atan2(double(player_ref->base_y - t->y), double(player_ref->base_x - t->x)) * 180.0 / M_PI;
    if (a < 0.0)
        a += 360.0;
    return std::clamp(int32_t(a), AIM_LOW, AIM_HIGH);
}

void walking(Task* t)
{
    const int32_t d = t->work[HAKUTAKU_WORK_DELAY];
    t->work[HAKUTAKU_WORK_WALKED]++;
    if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[HAKUTAKU_FLOAT_SPEED], BODY.x, BODY.y,
                  BODY.width, BODY.height, 0, 1) != COLL_MOVE_FREE) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = HAKUTAKU_TURNING;
        t->anim_seq = TURN_CELL;
        t->work[HAKUTAKU_WORK_STEP] = 0;
        return;
    }
    if (timer_over(t, d))
        t->anim_seq = t->anim_seq >= LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
    if (t->work[HAKUTAKU_WORK_WALKED] <= t->ints[6])
        return;
    const int32_t r = rng_below(10);
    const bool drawn = r == 3 || r == 4 || r == 6 || r == 9;
    if (drawn && player_ref_valid && player_ref && player_ref->base_y <= t->y - ABOVE_BY) {
        t->work[HAKUTAKU_WORK_WALKED] = 0;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[HAKUTAKU_WORK_STEP] = 0;
        t->state = HAKUTAKU_ATTACKING;
        t->anim_seq = REAR_CELL;
        // Aimed once, before the charge: the fan goes toward where the player was now, not where
        // the player is when it fires.
        t->work[HAKUTAKU_WORK_ANGLE] = aim(t);
    } else {
        // A missed draw, or a player not high enough, puts the next draw 60 walking updates later:
        // with p6 at 100, the count goes from 101 back to 41.
        t->work[HAKUTAKU_WORK_WALKED] -= DRAW_RETRY;
    }
}

void turning(Task* t)
{
    if (!timer_over(t, t->work[HAKUTAKU_WORK_DELAY]))
        return;
    // A turn takes two delays: the facing changes after the first and walking resumes after the
    // second.
    const int32_t step = ++t->work[HAKUTAKU_WORK_STEP];
    if (step == 1) {
        creature_turn(t);
    } else if (step == 2) {
        t->state = HAKUTAKU_WALKING;
        t->anim_seq = 0;
    }
}

void fire_fan(Task* t)
{
    const bool right = t->work[CREATURE_WORK_FACING] == 1;
    const int32_t a = t->work[HAKUTAKU_WORK_ANGLE];
    for (const FanShot& s : FAN) {
        // Pushed in the order the shot reads its ints: speed level, angle, damage. The aim lies in
        // 225..315 and the offsets reach 14 either way, so the angles stay in 211..329 and need no
        // wrapping.
        task_push_int(t->ints[7]);
        task_push_int(a + s.angle);
        task_push_int(t->ints[8]);
        creature_spawn_at(t->x + (right ? s.right_x : s.left_x), t->y + s.y);
        Task* shot = slot_spawn(t->list, hakutaku_shot_create);
        shot->view = t->view;
    }
    creature_play_pitched(HAKUTAKU_SOUND_FAN, FAN_PITCH);
}

// At a delay of 7 the fan leaves on the 188th update of the attack: 71 rearing, 36 in the first
// charge step, ten flaps of 8, then the firing step.
void attacking(Task* t)
{
    const int32_t d = t->work[HAKUTAKU_WORK_DELAY];
    int32_t& step = t->work[HAKUTAKU_WORK_STEP];
    if (step == REAR_STEP || step == CHARGE_STEP) {
        if (timer_over(t, step == REAR_STEP ? 10 * d : 5 * d)) {
            t->anim_seq++;
            step++;
        }
    } else if (step <= LAST_FLAP_STEP) {
        if (timer_over(t, d)) {
            step++;
            t->anim_seq = t->anim_seq >= FLAP_HIGH ? FLAP_LOW : FLAP_HIGH;
        }
    } else if (step == FIRE_STEP) {
        step = RECOVER_STEP;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = FIRE_CELL;
        fire_fan(t);
    } else if (timer_over(t, 10 * d)) {
        // The recovery ends with the walk count at 0, so a full p6 of walking comes before the
        // next draw.
        t->work[HAKUTAKU_WORK_WALKED] = 0;
        step = 0;
        t->state = HAKUTAKU_WALKING;
        t->anim_seq = 0;
    }
}

}  // namespace

void hakutaku_create(Task* t)
{
    creature_init(t, hakutaku_look);
    const int32_t level = std::max(t->ints[2], 0);
    // Level 2 gives a delay of 5 and a speed of 1.5. Without the clamp, level -1 would stand still
    // and lower levels would have a negative speed.
    t->work[HAKUTAKU_WORK_DELAY] = BASE_DELAY - level;
    t->floats[HAKUTAKU_FLOAT_SPEED] = float(level + 1) * WALK_SPEED;
}

bool hakutaku_update(Task* t)
{
    // Taken before the state step, so the stored displacement covers the whole move of this
    // update.
    const float x = t->x, y = t->y;
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    if (t->work[HAKUTAKU_WORK_GUARD] > 0)
        t->work[HAKUTAKU_WORK_GUARD]--;
    bool alive = true;
    switch (t->state) {
    case HAKUTAKU_WALKING: walking(t); break;
    case HAKUTAKU_TURNING: turning(t); break;
    case HAKUTAKU_ATTACKING: attacking(t); break;
    default: {
        // True on one update only, because the dead cell is set straight after.
        const bool first = t->anim_seq != HAKUTAKU_DEAD_CELL;
        t->anim_seq = HAKUTAKU_DEAD_CELL;
        alive = creature_dying_step(t, first);
    }
    }
    t->floats[HAKUTAKU_FLOAT_DX] = t->x - x;
    t->floats[HAKUTAKU_FLOAT_DY] = t->y - y;
    return alive;
}

bool hakutaku_hit(Task* t)
{
    const HitRule rule = {
        .spark = BODY,
        // Until a blow gets through from a side it does not guard, blows from the
        // guarded sides are taken back; then every blow counts for 60 updates.
        .before_damage =
            [](Task* self, int32_t) {
                if (self->work[HAKUTAKU_WORK_GUARD] < 1 &&
                    obj_accept_hit_from_direction(self, self->floats[HAKUTAKU_FLOAT_DX],
                                                  self->floats[HAKUTAKU_FLOAT_DY]))
                    self->work[HAKUTAKU_WORK_GUARD] = HAKUTAKU_GUARD_OPEN;
                // Read after the direction test, so whatever that test does to the damage counts
                // here.
                return self->damage;
            },
        .dying_state = HAKUTAKU_DYING,
        .point_x = 20.0f,
        .point_y = 20.0f,
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[5],
    };
    creature_after_hit(t, rule);
    return true;
}

void hakutaku_register_hitboxes(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[4]);
}

void hakutaku_draw(Task* t)
{
    creature_draw_cell(t, HAKUTAKU_SET, 0.0f, 0.0f, DRAW_OFFSET_X, 0.0f);
}

// ---- the shot ----

void hakutaku_shot_create(Task* t)
{
    creature_init(t, shot_look);
    const double a = double(t->ints[1]) * M_PI / 180.0;
    const float speed = float(t->ints[0] + 1) * SHOT_SPEED;
    t->floats[0] = float(std::cos(a)) * speed;
    t->floats[1] = float(std::sin(a)) * speed;
}

bool hakutaku_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    t->x += t->floats[0];
    t->y += t->floats[1];
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // The bottom needs no test for the fan: its angles all point upward, so the shots leave by the
    // top or the sides.
    return sx >= 0.0f && sx <= 640.0f && sy >= 0.0f;
}

void hakutaku_shot_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(HAKUTAKU_SET, HAKUTAKU_SHOT_CELL, t, uint16_t(t->ints[1]), 1.0f, 1.0f, 0.0f, 0.0f, -10.0f, -3.0f);
}
