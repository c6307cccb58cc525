/*
 * Runs a creature along the ground, turning it at walls and ledges, until the player is close in
 * front; it then slides to a stop, shakes ever faster and bursts into four shards. The creature's
 * update only changes state and always asks to go on, while the after-hit callback ends the task,
 * both after a burst and after a defeat. The shards are separate tasks that use their index to
 * find their row in the corner table. Facing and orientation are kept apart, because during
 * braking the creature already looks back while still sliding forward.
 */
#include "creatures/kodamanezumi.h"

#include <algorithm>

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

constexpr CreatureRect KODAMA_SPARK = {4.0f, 0.0f, 40.0f, 40.0f};
constexpr float KODAMA_SIZE = 40.0f;
constexpr float KODAMA_LEVEL_STEP = 1.5f;
constexpr float KODAMA_REACH = 30.0f;
// Braking is a share of the speed, so stopping from a full run takes about 20 updates at any
// level.
constexpr float KODAMA_BRAKE_PARTS = 20.0f;  // braking e / 20 a frame
constexpr float KODAMA_LOOK = 10.0f;
constexpr float KODAMA_TURN = 0.75f;
constexpr int32_t KODAMA_DELAY_BASE = 5;
constexpr float KODAMA_LOOK_STEP = 5.0f;
constexpr float KODAMA_LOOK_Y = 5.0f;
constexpr int32_t KODAMA_LOOK_W = 52, KODAMA_LOOK_H = 30;
constexpr float KODAMA_GROUND_Y = 42.0f;
constexpr float KODAMA_TRIGGER_ABOVE = -100.0f, KODAMA_TRIGGER_BELOW = 110.0f;
constexpr int32_t KODAMA_SHAKE_FOR = 120;
// The shaking quickens in three stages: below 40 the cell changes every 10 updates, from 40 every
// 5 and from 80 every 2, which makes 3, 8 and 20 changes before the burst.
constexpr int32_t KODAMA_SLOW_UNTIL = 40, KODAMA_FAST_FROM = 80;
constexpr int32_t KODAMA_SLOW_EVERY = 10, KODAMA_MIDDLE_EVERY = 5, KODAMA_FAST_EVERY = 2;
constexpr uint8_t KODAMA_DUST_WAS_RIGHT = 4, KODAMA_DUST_WAS_LEFT = 3;
constexpr float KODAMA_DUST_WIDTH = 40.0f;
constexpr CreatureSound KODAMA_BURST_SOUNDS[2] = {{46, 1.0f, 200.0f}, {86, 1.0f, -175.0f}};
constexpr uint16_t KODAMA_LAST_RUN_CELL = 3;
constexpr uint16_t KODAMA_SHAKE_CELL = 4, KODAMA_STOP_CELL = 5;
constexpr uint16_t KODAMA_BRAKE_CELL = 6;
constexpr uint16_t KODAMA_DEAD_CELL = 7;
constexpr int KODAMA_SHARDS = 4;
// One shard's start: its offset from the creature's corner, the rotation it is drawn with and the
// signs of its diagonal movement.
struct Corner {
    float x, y;
    int32_t angle;
    float dx, dy;
};
// The order is upper right, lower right, lower left, upper left. SHARD_TOP is indexed the same
// way, so the two tables must be reordered together.
constexpr Corner KODAMA_CORNERS[KODAMA_SHARDS] = {
    {30.0f, 10.0f, 315, 1.0f, -1.0f},
    {30.0f, 30.0f, 45, 1.0f, 1.0f},
    {10.0f, 30.0f, 135, -1.0f, 1.0f},
    {10.0f, 10.0f, 225, -1.0f, -1.0f},
};
// Where a shard leaves the view, by corner: the screen point taken before its move.
constexpr float SHARD_TOP[KODAMA_SHARDS] = {30.0f, -1e9f, -1e9f, 0.0f};
constexpr float SHARD_BOTTOM = 450.0f, SHARD_RIGHT = 630.0f, SHARD_LEFT = 30.0f;
constexpr float SHARD_SPEED = 2.5f;
constexpr float SHARD_SLOWING = 0.025f;
constexpr float SHARD_HALF = 7.5f;
constexpr int32_t SHARD_FADE_FROM = 13;
// Each of 10, 12 and 14 appears twice, so they are equally likely. All are even, because the
// shard's update flickers between a cell and the odd one after it.
constexpr uint16_t SHARD_CELLS[6] = {12, 14, 10, 14, 10, 12};

const CreatureLook kodama_look = {
    .sheet = CreatureSheet::system2,
    .late_sheet = CreatureSheet::area2,
    .late_shift_u = -260.0f,
    .late_shift_v = 40.0f,
    .shift_slot = KODAMANEZUMI_FLOAT_SHIFT,
    .work_slots = 4,
    .float_slots = 6,
    .update = kodamanezumi_update,
    .after_hit = kodamanezumi_hit,
    .draw = kodamanezumi_draw,
    .post_update = kodamanezumi_post_update,
};

const CreatureLook shard_look = {
    .front = true,
    .sheet = CreatureSheet::system2,
    .late_sheet = CreatureSheet::area2,
    .late_shift_u = -260.0f,
    .late_shift_v = 40.0f,
    .shift_slot = KODAMANEZUMI_FLOAT_SHIFT,
    .life_param = -1,
    .facing_param = -1,
    .update = kodamanezumi_shard_update,
    .after_hit = kodamanezumi_shard_hit,
    .draw = kodamanezumi_shard_draw,
    .post_update = kodamanezumi_shard_post_update,
};

bool moving_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] != 0;
}

// Slows the run and, once the speed is used up, reverses it at full speed within the same update.
// The facing drives the movement and changes only at that point; the orientation changes earlier,
// so the body turns while it still slides the old way.
void brake(Task* t)
{
    float& speed = t->floats[KODAMANEZUMI_FLOAT_CURRENT];
    t->anim_seq = KODAMA_BRAKE_CELL;
    speed -= t->floats[KODAMANEZUMI_FLOAT_BRAKE];
    // Kept from before the facing is flipped, since the orientation and the dust below depend on
    // the old direction.
    const bool was_right = moving_right(t);
    if (speed <= 0.0f) {
        t->work[CREATURE_WORK_FACING] = was_right ? 0 : 1;
        t->anim_seq = 0;
        speed = t->floats[KODAMANEZUMI_FLOAT_SPEED];
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[KODAMANEZUMI_WORK_BRAKING] = 0;
        t->orient = was_right ? 0 : CREATURE_MIRROR;
        fx_spawn_dust_burst(t, was_right ? KODAMA_DUST_WAS_RIGHT : KODAMA_DUST_WAS_LEFT, t->x + 20.0f, t->y + 40.0f,
                            KODAMA_DUST_WIDTH);
    } else if (speed <= t->floats[KODAMANEZUMI_FLOAT_TURN]) {
        t->orient = was_right ? 0 : CREATURE_MIRROR;  // already facing the way back
    }
}

// Tells whether the player is within reach on the side the creature looks to. It goes by the
// orientation, so a creature that has turned its body while braking already watches the way back.
// Without a player it is false.
bool player_ahead(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    // The differences are creature minus player, so a positive dy means the player is higher. The
    // player counts from less than 110 px above to less than 100 px below.
    const float dy = creature_screen_y(t) - player_ref->y;
    const float dx = creature_screen_x(t) - player_ref->x;
    const float reach = t->floats[KODAMANEZUMI_FLOAT_REACH];
    if (dy <= KODAMA_TRIGGER_ABOVE || dy >= KODAMA_TRIGGER_BELOW)
        return false;
    // Orientation 0 looks left, where a player gives a positive dx. At level 0 the reach is 45, so
    // dx must lie between 0 and 45, both ends excluded.
    return t->orient == 0 ? dx > 0.0f && dx < reach : dx > -reach && dx < 0.0f;
}

void run(Task* t)
{
    if (t->work[KODAMANEZUMI_WORK_BRAKING]) {
        brake(t);
    } else {
        t->work[CREATURE_WORK_TIMER]++;
        if (creature_timer_over(t, t->work[KODAMANEZUMI_WORK_DELAY]))
            t->anim_seq = t->anim_seq >= KODAMA_LAST_RUN_CELL ? 0 : uint16_t(t->anim_seq + 1);
        // Finding an obstacle only sets the braking flag; this update still moves at full speed
        // and the slowing starts with the next one.
        if (kodamanezumi_lookahead(t, t->work[CREATURE_WORK_FACING], t->floats[KODAMANEZUMI_FLOAT_LOOK],
                                   creature_screen_x(t), creature_screen_y(t))) {
            t->work[KODAMANEZUMI_WORK_BRAKING] = 1;
            t->work[CREATURE_WORK_TIMER] = 0;
        }
    }
    // The move comes after the braking step, so it uses the new speed and, after a reversal, the
    // new facing.
    coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING]), t->floats[KODAMANEZUMI_FLOAT_CURRENT], 0.0f, 0.0f,
              KODAMA_SIZE, KODAMA_SIZE, 0, 1);
    // Tested last, so a player in reach stops the creature in the middle of braking too. The
    // braking flag may stay set, which does no harm because shaking does not lead back to running.
    if (player_ahead(t)) {
        t->state = KODAMANEZUMI_SHAKING;
        t->anim_seq = KODAMA_STOP_CELL;
        t->work[CREATURE_WORK_TIMER] = 0;
    }
}

void burst(Task* t)
{
    t->state = KODAMANEZUMI_BURST;
    t->work[CREATURE_WORK_TIMER] = 0;
    for (const CreatureSound& s : KODAMA_BURST_SOUNDS)
        creature_play(s);
    for (int k = 0; k < KODAMA_SHARDS; k++) {
        // The corner index and then the shard damage are pushed; the shard reads them as ints[0]
        // and ints[1].
        task_push_int(k);
        task_push_int(t->ints[5]);
        creature_spawn_at(t->x + KODAMA_CORNERS[k].x, t->y + KODAMA_CORNERS[k].y);
        Task* shard = slot_spawn(t->list, kodamanezumi_shard_create);
        // The view is copied only to a shard that was really made.
        if (creature_made(shard))
            shard->view = t->view;
    }
}

// First lets the remaining speed run out at half the normal braking, about 40 updates from a full
// run, and starts the shake count only when the creature stands. The burst comes on the 120th
// standing update.
void shake(Task* t)
{
    float& speed = t->floats[KODAMANEZUMI_FLOAT_CURRENT];
    if (speed > 0.0f) {
        speed -= t->floats[KODAMANEZUMI_FLOAT_BRAKE] / 2.0f;
        // The last braking step can take the speed below zero; the limit keeps that from becoming
        // a move backwards. An obstacle ends the slide at once, and the shaking starts in the same
        // update.
        if (coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING]), t, std::max(speed, 0.0f), 0.0f, 0.0f,
                             KODAMA_SIZE, KODAMA_SIZE) != COLL_MOVE_FREE)
            speed = 0.0f;
    }
    if (speed > 0.0f)
        return;
    const int32_t v = ++t->work[CREATURE_WORK_TIMER];
    if (v >= KODAMA_SHAKE_FOR) {
        burst(t);
        return;
    }
    const int32_t every = v < KODAMA_SLOW_UNTIL ? KODAMA_SLOW_EVERY
                          : v < KODAMA_FAST_FROM ? KODAMA_MIDDLE_EVERY
                                                 : KODAMA_FAST_EVERY;
    if (v % every == 0)
        t->anim_seq = t->anim_seq == KODAMA_STOP_CELL ? KODAMA_SHAKE_CELL : KODAMA_STOP_CELL;
}

}  // namespace

void kodamanezumi_create(Task* t)
{
    creature_init(t, kodama_look);
    // A negative level counts as 0. The speed e sets the other distances: at level 2 it is 4.5,
    // with a reach of 135, a look-ahead of 45, braking of 0.225 and a cell delay of 3.
    const int32_t s = std::max(t->ints[2], 0);
    const float e = KODAMA_LEVEL_STEP * float(s + 1);
    t->work[KODAMANEZUMI_WORK_DELAY] = KODAMA_DELAY_BASE - s;
    t->floats[KODAMANEZUMI_FLOAT_SPEED] = e;
    t->floats[KODAMANEZUMI_FLOAT_REACH] = KODAMA_REACH * e;
    t->floats[KODAMANEZUMI_FLOAT_CURRENT] = e;
    t->floats[KODAMANEZUMI_FLOAT_BRAKE] = e / KODAMA_BRAKE_PARTS;
    t->floats[KODAMANEZUMI_FLOAT_LOOK] = KODAMA_LOOK * e;
    t->floats[KODAMANEZUMI_FLOAT_TURN] = KODAMA_TURN * e;
}

// Probes ahead in steps of 5 px and reports the first wall or missing floor. The distance itself
// is not probed: at level 0 it is 15, so only 5 and 10 are tested. With a distance of 5 or less
// nothing is tested and the answer is false.
bool kodamanezumi_lookahead(Task* t, int32_t direction, float distance, float sx, float sy)
{
    for (float d = KODAMA_LOOK_STEP; d < distance; d += KODAMA_LOOK_STEP) {
        if (direction) {
            // The floor is probed 42 px down, 2 px below the 40 px body, in front of the leading
            // edge: sx + 40 + d to the right and sx - d to the left. A cell value below the
            // terrain bit counts as a ledge.
            if (coll_wall_distance(nullptr, t, d, KODAMA_LOOK_Y, 1, KODAMA_LOOK_W, KODAMA_LOOK_H) < 0.0f ||
                coll_cell_at(sx + KODAMA_SIZE + d, sy + KODAMA_GROUND_Y) < COLL_TERRAIN_BIT)
                return true;
        } else if (coll_wall_distance(nullptr, t, -d, KODAMA_LOOK_Y, 0, KODAMA_LOOK_W, KODAMA_LOOK_H) > 0.0f ||
                   coll_cell_at(sx - d, sy + KODAMA_GROUND_Y) < COLL_TERRAIN_BIT) {
            return true;
        }
    }
    return false;
}

bool kodamanezumi_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case KODAMANEZUMI_RUNNING:
        run(t);
        break;
    case KODAMANEZUMI_SHAKING:
        shake(t);
        break;
    case KODAMANEZUMI_BURST:
        break;  // the after-hit of this frame ends it
    default: {
        // The after-hit ends it once the alpha is 0.
        const bool first = t->anim_seq != KODAMA_DEAD_CELL;
        // The cell doubles as the mark of the first dying update, so it has to be read before it
        // is overwritten here.
        t->anim_seq = KODAMA_DEAD_CELL;
        creature_dying_step(t, first);
        break;
    }
    }
    return true;
}

void kodamanezumi_post_update(Task* t)
{
    if (t->life <= 0 || t->state > KODAMANEZUMI_SHAKING)
        return;
    // The box shifts sideways with the cell shown: 1 px for braking, 4 for standing and shaking, 6
    // for the rest.
    const float c = t->anim_seq == KODAMA_BRAKE_CELL ? 1.0f
                    : t->anim_seq == KODAMA_SHAKE_CELL || t->anim_seq == KODAMA_STOP_CELL ? 4.0f
                                                                                          : 6.0f;
    creature_register_pair(t, {c, 0.0f, KODAMA_SIZE, KODAMA_SIZE}, t->ints[4]);
}

// Ends the creature by returning false, either right after the burst or when the shared step
// reports it gone. The burst is tested first so that the shared step, with its drop, is skipped.
bool kodamanezumi_hit(Task* t)
{
    if (t->state == KODAMANEZUMI_BURST)
        return false;  // burst: no drop, no actions, life as it was
    const HitRule rule = {.spark = KODAMA_SPARK,
                          .fade_ends_here = true,
                          .dying_state = KODAMANEZUMI_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 20.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[6]};
    return creature_after_hit(t, rule) != CreatureHit::gone;
}

void kodamanezumi_draw(Task* t)
{
    if (t->state != KODAMANEZUMI_BURST)
        creature_draw_cell(t, KODAMANEZUMI_SET, t->floats[KODAMANEZUMI_FLOAT_SHIFT],
                           t->floats[KODAMANEZUMI_FLOAT_SHIFT + 1], 0.0f, 0.0f);
}

void kodamanezumi_shard_create(Task* t)
{
    creature_init(t, shard_look);
    // The limited index is written back because every update uses it on the corner tables without
    // another test.
    const int32_t k = std::clamp(t->ints[0], 0, KODAMA_SHARDS - 1);
    t->ints[0] = k;
    t->work[KODAMANEZUMI_SHARD_WORK_ANGLE] = KODAMA_CORNERS[k].angle;
    t->anim_seq = SHARD_CELLS[rng_below(6)];
    t->floats[KODAMANEZUMI_SHARD_FLOAT_SPEED] = SHARD_SPEED;
    t->floats[1] = -SHARD_HALF;
    t->floats[2] = -SHARD_HALF;
}

// Moves the shard diagonally, slows it and fades it. It ends here only on leaving the view; a
// shard that has faded out is ended by its after-hit.
bool kodamanezumi_shard_update(Task* t)
{
    obj_refresh_scroll(t);
    const int32_t age = ++t->work[KODAMANEZUMI_SHARD_WORK_AGE];
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const Corner& c = KODAMA_CORNERS[t->ints[0]];
    float& speed = t->floats[KODAMANEZUMI_SHARD_FLOAT_SPEED];
    // The speed applies to both axes, so at 2.5 the shard really covers about 3.5 px per update.
    t->x += c.dx * speed;
    t->y += c.dy * speed;
    // Upward shards use their own row of SHARD_TOP, and downward ones share the bottom limit, so
    // the two huge negative entries are not read.
    if (c.dy < 0.0f ? sy < SHARD_TOP[t->ints[0]] : sy > SHARD_BOTTOM)
        return false;
    if (c.dx > 0.0f ? sx > SHARD_RIGHT : sx < SHARD_LEFT)
        return false;
    if (speed > 0.0f)
        speed = std::max(speed - SHARD_SLOWING, 0.0f);
    if (age >= SHARD_FADE_FROM)
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(std::max(corner[3] - CREATURE_FADE_STEP, 0));
    // Flipping the lowest bit on every second update swaps the cell with its neighbour, such as 12
    // with 13.
    if (age % 2 == 0)
        t->anim_seq ^= 1;
    // Life is put back to 1 each update, so damage from one frame does not carry over to the next.
    t->life = 1;
    return true;
}

void kodamanezumi_shard_post_update(Task* t)
{
    creature_register_shot_box(t, {-SHARD_HALF, -SHARD_HALF, 2.0f * SHARD_HALF, 2.0f * SHARD_HALF}, t->ints[1]);
}

// Ends the shard once it is fully transparent; until then the shared effect step decides.
bool kodamanezumi_shard_hit(Task* t)
{
    if (creature_alpha(t) == 0)
        return false;
    return fx_update_until_end_request(t);
}

void kodamanezumi_shard_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(KODAMANEZUMI_SET, t->anim_seq, t, uint16_t(t->work[KODAMANEZUMI_SHARD_WORK_ANGLE]), 1.0f, 1.0f,
                   t->floats[KODAMANEZUMI_FLOAT_SHIFT], t->floats[KODAMANEZUMI_FLOAT_SHIFT + 1], -SHARD_HALF,
                   -SHARD_HALF);
}
