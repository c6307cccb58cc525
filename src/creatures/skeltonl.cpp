/*
 * A small state machine drives a ground walker and the objects it throws. Each frame
 * skeltonl_update advances one shared timer and runs the handler for the current state. Walking
 * and standing both call skeltonl_player_in_throw_range, which itself switches the creature into a
 * volley, and the volley spawns shots that live on as separate tasks. One work slot serves first
 * as the stand's countdown and then as the volley's throw count, so the range test clears it when
 * a volley starts.
 */
#include "creatures/skeltonl.h"

#include <algorithm>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/gyojin.h"
#include "creatures/pattern.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float WALK_STEP = 0.75f;
constexpr int32_t DELAY_BASE = 10, DELAY_STEP = 2;
constexpr float THROW_STEP = 1.7f;
constexpr int32_t THROW_EVERY = 15;  // a throw every 16 frames
constexpr CreatureRect MOVE_BOX = {4, 10, 52, 50};
constexpr CreatureRect BODY = {10, 10, 32, 50};
constexpr float PLAYER_MIDDLE = 20.0f;
constexpr float RANGE_ABOVE = -40.0f, RANGE_BELOW = 60.0f;
constexpr float STRIP_Y = 20.0f;
constexpr int32_t STRIP_HEIGHT = 20;
constexpr uint8_t SOLID = 0x80;
constexpr float HAND_RIGHT = 42.0f, HAND_LEFT = 10.0f, HAND_Y = 30.0f;
constexpr int SOUND_THROW = 52;
constexpr float THROW_PITCH = -175.0f;
constexpr float DEFEAT_AT = 30.0f;
constexpr float DROP_X = 20.0f, DROP_Y = 30.0f, DROP_WIDTH = 20.0f;
constexpr int32_t DROP_EXPERIENCE = 12;
constexpr float DRAW_X = 4.0f;
// The thrown object.
constexpr int32_t SPIN = 45;
constexpr CreatureRect SHOT_PROBE = {5, 5, 10, 10};
constexpr float SHOT_LEFT_END = 20.0f, SHOT_RIGHT_END = 620.0f;
constexpr float SHOT_DRAW = -10.0f;

const CreatureLook skeltonl_look = {
    .anim_set = SKELTONL_SET,
    .second_look_cell = 23,
    .shift_slot = SKELTONL_FLOAT_SHIFT,
    .life_param = 4,
    .work_slots = 4,
    .float_slots = 1,
    .update = skeltonl_update,
    .after_hit = skeltonl_hit,
    .draw = skeltonl_draw,
    .post_update = skeltonl_post_update,
};

const CreatureLook shot_look = {
    .depth_offset = 8,
    .life_param = -1,
    .work_slots = 4,
    .update = skeltonl_shot_update,
    .after_hit = girtablilu_update_until_killed,
    .draw = skeltonl_shot_draw,
    .post_update = gyojin_register_shot_hitbox,
};

int32_t delay(const Task* t)
{
    return t->work[SKELTONL_WORK_DELAY];
}

// The mirror bit and the facing are left alone until turn works through them, so a turn can
// interrupt a walk, a stand or a volley.
void start_turn(Task* t)
{
    t->state = SKELTONL_TURNING;
    t->anim_seq = SKELTONL_CELL_TURN;
    t->work[CREATURE_WORK_TIMER] = 0;
}

void walk_on(Task* t)
{
    t->state = SKELTONL_WALKING;
    t->work[CREATURE_WORK_TIMER] = 0;
}

// A stop of 20, 10 or 5 cell delays by a second draw.
int32_t stand_length(int32_t d)
{
    // One draw decides all three lengths: 3 of 10 values give 20 delays, 3 give 10 and the other 4
    // give 5. At level 0, with a delay of 10, that is 200, 100 or 50 frames.
    const int m = rng_below(10);
    if (creature_draw_among(m, {0, 2, 4}))
        return 20 * d;
    if (creature_draw_among(m, {1, 3, 5}))
        return 10 * d;
    return 5 * d;
}

void walk(Task* t)
{
    const CreatureRect& m = MOVE_BOX;
    if (coll_move(t, uint8_t(creature_facing_right(t)), t->floats[SKELTONL_FLOAT_SPEED], m.x, m.y, m.width, m.height, 0, 1)) {
        start_turn(t);
        return;
    }
    if (creature_timer_over(t, delay(t))) {
        t->anim_seq = uint16_t((t->anim_seq + 1) % SKELTONL_CELL_TURN);
        // Tested only when the cell has just changed, so a stand begins on cell 0 or 3 and holds
        // that cell throughout.
        if ((t->anim_seq == 0 || t->anim_seq == 3) && creature_draw_among(rng_below(10), {2, 7})) {
            t->state = SKELTONL_STANDING;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[SKELTONL_WORK_COUNT] = stand_length(delay(t));
        }
    }
    // This runs even when a stand was chosen just above; a success overwrites its state and
    // countdown, so throwing wins.
    skeltonl_player_in_throw_range(t);
}

void stand(Task* t)
{
    // The range test writes 0 to this same slot when it starts a volley, so the countdown must not
    // be touched after it succeeds.
    int32_t& countdown = t->work[SKELTONL_WORK_COUNT];
    if (--countdown >= 1) {
        skeltonl_player_in_throw_range(t);
        return;
    }
    countdown = 0;
    if (creature_draw_among(rng_below(10), {0, 2, 5}))
        start_turn(t);
    else
        walk_on(t);
}

// Two half-steps of the turn: the mirror bit changes, then the facing.
void turn(Task* t)
{
    if (!creature_timer_over(t, delay(t)))
        return;
    const bool mirrored = (t->orient & CREATURE_MIRROR) != 0;
    // Facing and mirror bit agree when a turn starts and differ halfway, which tells the two
    // halves apart without a counter. Facing right with the bit set, the first expiry clears the
    // bit and the second stores facing 0. In between, tests of the facing still see the old
    // direction.
    if (creature_facing_right(t) == mirrored) {
        t->orient ^= CREATURE_MIRROR;
        return;
    }
    t->work[CREATURE_WORK_FACING] = mirrored ? 1 : 0;
    t->anim_seq = 0;
    walk_on(t);
}

// The push order is the shot's parameter layout: facing, speed level and damage become ints 0 to
// 2. The 0 fills float 0, which skeltonl_shot_create overwrites with the speed, and so keeps the
// texel shift in floats 1 and 2.
void throw_one(Task* t)
{
    const bool right = creature_facing_right(t);
    task_push_int(right ? 1 : 0);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[8]);
    creature_spawn_at(t->x + (right ? HAND_RIGHT : HAND_LEFT), t->y + HAND_Y);
    task_push_float(0.0f);
    task_push_float(t->floats[SKELTONL_FLOAT_SHIFT]);
    task_push_float(t->floats[SKELTONL_FLOAT_SHIFT + 1]);
    slot_spawn(t->list, skeltonl_shot_create);
    creature_play_pitched(SOUND_THROW, THROW_PITCH);
}

void volley(Task* t)
{
    if (t->anim_seq == SKELTONL_CELL_WIND_UP) {
        if (creature_timer_over(t, delay(t)))
            t->anim_seq = SKELTONL_CELL_THROW;
        return;
    }
    if (!creature_timer_over(t, THROW_EVERY))
        return;
    // With 3 throws per volley, the first three expiries each throw and the fourth looks for the
    // player again. Success there restarts the wind-up with the count at 0.
    int32_t& thrown = t->work[SKELTONL_WORK_COUNT];
    if (thrown < t->ints[7]) {
        thrown++;
        throw_one(t);
        return;
    }
    if (!skeltonl_player_in_throw_range(t)) {
        t->state = SKELTONL_WALKING;
        t->anim_seq = 0;
    }
}

bool die(Task* t)
{
    // The defeat cell doubles as the mark that dying has begun, so creature_dying_step is told
    // "first" on one call only.
    const bool first = t->anim_seq != SKELTONL_CELL_DEAD;
    t->anim_seq = SKELTONL_CELL_DEAD;
    return creature_dying_step(t, first);
}

}  // namespace

void skeltonl_create(Task* t)
{
    creature_init(t, skeltonl_look);
    // Below level 0 the speed would run backwards.
    const int32_t level = std::max(t->ints[1], 0);
    // Level 2 gives a cell delay of 6 and a speed of 2.25 px a frame.
    t->work[SKELTONL_WORK_DELAY] = DELAY_BASE - DELAY_STEP * level;
    t->floats[SKELTONL_FLOAT_SPEED] = WALK_STEP * float(level + 1);
}

// A test with a side effect: success also puts the creature into the volley, so callers must leave
// the state alone afterwards. Failure changes nothing, and volley then picks the next state
// itself.
bool skeltonl_player_in_throw_range(Task* t)
{
    if (!creature_player_here())
        return false;
    const float dy = player_ref->base_y - t->y;
    if (!(dy > RANGE_ABOVE && dy < RANGE_BELOW))
        return false;
    float d, from;
    // d is the distance to the player's middle along the facing; zero or less means not ahead. The
    // strip extends rightwards from its start, so facing left it begins at the player: creature x
    // 300 and player x 100 give 300 - 100 - 20 = 180.
    if (creature_facing_right(t)) {
        d = player_ref->base_x + PLAYER_MIDDLE - t->x;
        from = creature_screen_x(t);
    } else {
        d = t->x - player_ref->base_x - PLAYER_MIDDLE;
        from = player_ref->x + PLAYER_MIDDLE;
    }
    if (!(d > 0.0f))
        return false;
    if (coll_rect_hits_terrain(from, creature_screen_y(t) + STRIP_Y, int32_t(d), STRIP_HEIGHT) >= SOLID)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SKELTONL_WORK_COUNT] = 0;
    t->state = SKELTONL_THROWING;
    t->anim_seq = SKELTONL_CELL_WIND_UP;
    return true;
}

bool skeltonl_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case SKELTONL_WALKING:
        walk(t);
        return true;
    case SKELTONL_STANDING:
        stand(t);
        return true;
    case SKELTONL_TURNING:
        turn(t);
        return true;
    case SKELTONL_THROWING:
        volley(t);
        return true;
    case SKELTONL_DYING:
        return die(t);
    default:
        return true;
    }
}

void skeltonl_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    creature_register_pair(t, BODY, t->ints[5]);
}

bool skeltonl_hit(Task* t)
{
    const HitRule rule = {.spark = BODY,
                          .spark_kind = 1,
                          .dying_state = SKELTONL_DYING,
                          .point_x = DEFEAT_AT,
                          .point_y = DEFEAT_AT,
                          .effect_first = true};
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::defeated: {
        const float x = t->x + DROP_X, y = t->y + DROP_Y;
        drop_spawn(t, t->ints[2] & 0xFF, t->ints[3] & 0xFF, 0, x, y, DROP_WIDTH);
        drop_spawn(t, DROP_EXPERIENCE, 0, t->ints[9], x, y, DROP_WIDTH);
        break;
    }
    case CreatureHit::hurt: {
        // A blow from behind turns it, unless it is turning already.
        if (t->state == SKELTONL_TURNING || !creature_player_here())
            break;
        const float px = player_ref->base_x;
        if (creature_facing_right(t) ? px < t->x : px > t->x)
            start_turn(t);
        break;
    }
    default:
        break;
    }
    return true;
}

void skeltonl_draw(Task* t)
{
    creature_draw_cell(t, SKELTONL_SET, t->floats[SKELTONL_FLOAT_SHIFT], t->floats[SKELTONL_FLOAT_SHIFT + 1], DRAW_X,
                       0.0f);
}

void skeltonl_shot_create(Task* t)
{
    creature_init(t, shot_look);
    // The sign has to follow the facing, because the update wraps the angle at 360 only for
    // rightward shots and at 0 only for leftward ones: 360 + 45 becomes 45, and 0 - 45 becomes
    // 315. That keeps the angle valid for the unsigned cast in skeltonl_shot_draw.
    t->work[SKELTONL_SHOT_WORK_SPIN] = creature_facing_right(t) ? SPIN : -SPIN;
    t->floats[SKELTONL_SHOT_FLOAT_SPEED] = float(t->ints[1] + 1) * THROW_STEP;
}

bool skeltonl_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& angle = t->work[SKELTONL_SHOT_WORK_ANGLE];
    angle += t->work[SKELTONL_SHOT_WORK_SPIN];
    const float speed = t->floats[SKELTONL_SHOT_FLOAT_SPEED];
    if (creature_facing_right(t)) {
        t->x += speed;
        if (angle > 360)
            angle -= 360;
    } else {
        t->x -= speed;
        if (angle < 0)
            angle += 360;
    }
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const CreatureRect& p = SHOT_PROBE;
    if (coll_rect_hits_terrain(sx + p.x, sy + p.y, int32_t(p.width), int32_t(p.height)) >= SOLID)
        return false;
    return sx >= SHOT_LEFT_END && sx <= SHOT_RIGHT_END;
}

void skeltonl_shot_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(SKELTONL_SET, SKELTONL_CELL_SHOT, t, uint16_t(t->work[SKELTONL_SHOT_WORK_ANGLE]), 1.0f, 1.0f,
                   t->floats[SKELTONL_SHOT_FLOAT_SHIFT], t->floats[SKELTONL_SHOT_FLOAT_SHIFT + 1], SHOT_DRAW, SHOT_DRAW);
}
