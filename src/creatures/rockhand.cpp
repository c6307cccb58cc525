/*
 * Moves a hand to and fro with a small state machine: the update refreshes the scroll, then runs
 * one function for the current state. Creeping passes to a lunge when the player is seen, or to a
 * turn at a stop. A lunge ends in a turn when braked below zero, or in a shake at a wall, and the
 * shake leads on to the turn, which restores the creeping speed and flips the facing. Creep, lunge
 * and shake share one speed; turn and shake share one timer, which is cleared on entry to either.
 */
#include "creatures/rockhand.h"

#include <algorithm>

#include "audio/se.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr float CREEP_STEP = 0.75f;
constexpr float TOP_STEP = 1.98f;
constexpr int32_t TURN_PERIOD_BASE = 30;
constexpr int32_t TURN_PERIOD_STEP = 6;
constexpr float BRAKE_STEP = 0.1f;
constexpr float CLOSE_SHARE = 0.5f;  // of the gap to the top speed, each update
constexpr float SHAKE_LOSS = 0.25f;
// The player is level: dy (own y less the player's) within (LEVEL_ABOVE, LEVEL_BELOW).
constexpr float LEVEL_ABOVE = -35.0f, LEVEL_BELOW = 26.0f;
constexpr float REACH_RIGHT = 40.0f;  // the gap to the player's centre that a lunge right needs
constexpr float PLAYER_CENTRE = 20.0f;
constexpr float LINE_Y = 10.0f;
constexpr int32_t LINE_HEIGHT = 20;
constexpr uint8_t LINE_BLOCKED = 0x80;
constexpr float SIDE_RIGHT = 560.0f, SIDE_LEFT = 0.0f;  // screen x it is held within
constexpr float BRAKE_RIGHT = 480.0f, BRAKE_LEFT = 80.0f;
constexpr float SCREEN_WIDTH = 640.0f;
constexpr CreatureRect WALL_PROBE = {0, 10, 80, 20};
constexpr CreatureRect BODY = {5, 5, 70, 30};
constexpr CreatureRect BODY_NARROW = {25, 5, 30, 30};  // at the turn's middle cell
constexpr float NARROW_OFFSET = 20.0f;
constexpr CreatureRect BURST = {10, 5, 60, 30};
constexpr int32_t BURST_CLASS = 1;
constexpr float DROP_AT = 20.0f, DROP_WIDTH = 40.0f;
constexpr float DEFEAT_X = 40.0f, DEFEAT_Y = 20.0f;
constexpr CreatureSound SOUND_LUNGE = {157, 1.0f, -75.0f};
constexpr int SOUND_WALL = 17;
constexpr int SOUND_BURST = 8;

const CreatureLook rockhand_look = {
    .late_shift_v = 280.0f,
    .shift_slot = ROCKHAND_FLOAT_SHIFT,
    .cells_face = true,
    .work_slots = 3,
    .float_slots = 5,
    .update = rockhand_update,
    .after_hit = rockhand_hit,
    .draw = rockhand_draw,
    .post_update = rockhand_post_update,
};

// Chooses between two endings: inside the range the hit rule carries defeat kind 0, outside it die
// makes the burst and the drop. Both ask here, so they cannot disagree.
bool late_field(const Task* t)
{
    return t->field_no >= CREATURE_LATE_FIELD_FIRST && t->field_no <= CREATURE_LATE_FIELD_LAST;
}

// A magnitude without sign; the facing gives the direction. It carries over between states, so a
// lunge starts from the creeping speed and a shake from the speed of impact.
float& speed(Task* t)
{
    return t->floats[ROCKHAND_FLOAT_SPEED];
}

// Nothing solid in the strip from (x, y) of that width.
bool line_clear(float x, float y, float width)
{
    return coll_rect_hits_terrain(x, y, int32_t(width), LINE_HEIGHT) < LINE_BLOCKED;
}

// A player level with it, ahead, with a clear line between.
bool player_seen(Task* t, bool right)
{
    if (!creature_player_here())
        return false;
    // Both bounds are exclusive: with the hand at y 300, the player's base_y must lie between 274
    // and 335.
    const float dy = t->y - player_ref->base_y;
    if (!(dy > LEVEL_ABOVE && dy < LEVEL_BELOW))
        return false;
    const float sy = creature_screen_y(t) + LINE_Y;
    if (right) {
        const float d = player_ref->base_x + PLAYER_CENTRE - t->x;
        return d > REACH_RIGHT && line_clear(creature_screen_x(t), sy, d);
    }
    // The strip is given by its left end, so facing left it starts at the player's centre and runs
    // right to the hand.
    const float d = t->x - player_ref->base_x - PLAYER_CENTRE;
    return d > 0.0f && line_clear(player_ref->x + PLAYER_CENTRE, sy, d);
}

enum class Stop { none, side, wall };

// After a move: held at the screen's side, or stepped out of a wall ahead.
Stop side_or_wall(Task* t, bool right)
{
    const float sx = creature_screen_x(t);
    // The limits are strict, so a hand put exactly at 560 or 0 is not stopped again until it moves
    // further out.
    if (right ? sx > SIDE_RIGHT : sx < SIDE_LEFT) {
        t->x = t->draw_x + (right ? SIDE_RIGHT : SIDE_LEFT);
        return Stop::side;
    }
    const CreatureRect& p = WALL_PROBE;
    const float d = coll_wall_distance(nullptr, t, p.x, p.y, uint8_t(right), int32_t(p.width), int32_t(p.height));
    // The distance is signed: facing right, -3 means the probe is 3 pixels into the wall, and
    // adding it backs the hand out. Facing left the signs are reversed.
    if (right ? d < 0.0f : d > 0.0f) {
        t->x += d;
        return Stop::wall;
    }
    return Stop::none;
}

void start_turn(Task* t)
{
    t->work[CREATURE_WORK_TIMER] = 0;
    t->state = ROCKHAND_TURNING;
}

void creep(Task* t)
{
    const bool right = creature_facing_right(t);
    if (player_seen(t, right)) {
        t->floats[ROCKHAND_FLOAT_OFFSET + 1] = 0.0f;
        t->state = ROCKHAND_LUNGING;
        creature_play(SOUND_LUNGE);
        return;
    }
    t->x += right ? speed(t) : -speed(t);
    if (side_or_wall(t, right) != Stop::none)
        start_turn(t);
}

// The facing stays the old one until the last cell, so a hand facing right steps 4, 3, 2, 1, 0 and
// one facing left counts up. With the level 0 period of 30 that is 4 steps of 31 updates, 124 in
// all.
void turn(Task* t)
{
    t->work[CREATURE_WORK_TIMER]++;
    if (!creature_timer_over(t, t->work[ROCKHAND_WORK_TURN_PERIOD]))
        return;
    t->anim_seq = uint16_t(t->anim_seq + (creature_facing_right(t) ? -1 : 1));
    t->floats[ROCKHAND_FLOAT_OFFSET] = t->anim_seq == ROCKHAND_CELL_NARROW ? NARROW_OFFSET : 0.0f;
    // Tested after the step, so the end cell the turn began on does not finish it.
    if (t->anim_seq == ROCKHAND_CELL_LEFT || t->anim_seq == ROCKHAND_CELL_RIGHT) {
        // Braking and shaking leave the speed at 0; without this the hand would creep on the spot.
        speed(t) = t->floats[ROCKHAND_FLOAT_CREEP];
        t->work[CREATURE_WORK_FACING] ^= 1;
        t->state = ROCKHAND_CREEPING;
    }
}

void lunge(Task* t)
{
    const bool right = creature_facing_right(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t) + LINE_Y;
    // Near the side ahead the hand brakes, provided the strip to the screen's edge is clear. With
    // terrain in that strip neither branch below runs: the speed is kept and carried into the
    // wall.
    const bool near_side = right ? sx > BRAKE_RIGHT : sx < BRAKE_LEFT;
    float& v = speed(t);
    if (!near_side) {
        const float top = t->floats[ROCKHAND_FLOAT_TOP];
        // Halves the gap to the top speed: at level 0, from 0.75 towards 1.98 gives 1.365, then
        // 1.6725.
        v = v < top ? v + (top - v) * CLOSE_SHARE : top;
    } else if (right ? line_clear(sx, sy, SCREEN_WIDTH - sx) : line_clear(0.0f, sy, sx)) {
        // Braking; level 0 brakes by nothing and never stops.
        v -= BRAKE_STEP * float(std::max(t->ints[2], 0));
        // At level 1, from 3.96 and losing 0.1 an update, this comes on the 40th update, about 76
        // pixels after braking began.
        if (v < 0.0f) {
            v = 0.0f;
            start_turn(t);
        }
    }
    t->x += right ? v : -v;
    switch (side_or_wall(t, right)) {
    case Stop::side:
        t->work[CREATURE_WORK_TIMER] = 0;  // pressed against the side, the lunge goes on
        break;
    case Stop::wall:
        t->floats[ROCKHAND_FLOAT_OFFSET + 1] = 0.0f;
        // The shake uses this timer as its up or down toggle. The speed is left alone because it
        // sets how wide and how long the shake is.
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = ROCKHAND_SHAKING;
        se_play(SOUND_WALL, CREATURE_SOUND_PRIORITY);
        break;
    case Stop::none:
        break;
    }
}

// The speed doubles as the shake's height: striking at 1.98 gives offsets of 1.73, -1.48, 1.23 and
// so on, and the eighth update drops below zero and starts the turn.
void shake(Task* t)
{
    float& v = speed(t);
    if (v > 0.0f)
        v -= SHAKE_LOSS;
    float& offset_y = t->floats[ROCKHAND_FLOAT_OFFSET + 1];
    if (v <= 0.0f) {
        v = 0.0f;
        offset_y = 0.0f;
        start_turn(t);
        return;
    }
    int32_t& toggle = t->work[CREATURE_WORK_TIMER];
    offset_y = toggle ? -v : v;
    toggle ^= 1;
}

bool die(Task* t)
{
    // Full alpha marks the first dying update, so the burst and the drop happen once.
    const bool first = creature_alpha(t) == 255;
    if (first && !late_field(t)) {
        const CreatureRect& b = BURST;
        fx_spawn_burst_particles(t->list, t->view, BURST_CLASS, t->x + b.x, t->y + b.y, b.width, b.height);
        fx_spawn_shatter_pieces(t->list, t->view, BURST_CLASS, t->x + b.x, t->y + b.y, b.width, b.height);
        se_play(SOUND_BURST, CREATURE_SOUND_PRIORITY);
        drop_spawn(t, t->ints[1] & 0xFF, 0, t->ints[7], t->x + DROP_AT, t->y + DROP_AT, DROP_WIDTH);
    }
    return creature_dying_step(t, first);
}

// Gives the post-update and the hit rule the same box, so the spark appears where the hand can be
// struck.
CreatureRect body(const Task* t)
{
    return t->anim_seq == ROCKHAND_CELL_NARROW && t->state != ROCKHAND_LUNGING ? BODY_NARROW : BODY;
}

int32_t lunge_blow(Task* t, int32_t damage)
{
    return t->state == ROCKHAND_LUNGING ? damage * t->ints[6] : damage;
}

}  // namespace

void rockhand_create(Task* t)
{
    creature_init(t, rockhand_look);
    // Below level 0 the speeds would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    t->anim_seq = creature_facing_right(t) ? ROCKHAND_CELL_RIGHT : ROCKHAND_CELL_LEFT;
    // Level 2 gives a period of 18, a creeping speed of 2.25 and a top speed of 5.94.
    t->work[ROCKHAND_WORK_TURN_PERIOD] = TURN_PERIOD_BASE - TURN_PERIOD_STEP * s;
    t->floats[ROCKHAND_FLOAT_CREEP] = CREEP_STEP * float(s + 1);
    t->floats[ROCKHAND_FLOAT_SPEED] = t->floats[ROCKHAND_FLOAT_CREEP];
    t->floats[ROCKHAND_FLOAT_TOP] = TOP_STEP * float(s + 1);
}

bool rockhand_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case ROCKHAND_CREEPING:
        creep(t);
        return true;
    case ROCKHAND_TURNING:
        turn(t);
        return true;
    case ROCKHAND_LUNGING:
        lunge(t);
        return true;
    case ROCKHAND_SHAKING:
        shake(t);
        return true;
    default:
        return die(t);
    }
}

void rockhand_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    creature_register_pair(t, body(t), t->state == ROCKHAND_LUNGING ? t->ints[5] : t->ints[4]);
}

bool rockhand_hit(Task* t)
{
    const HitRule rule = {.spark = body(t),
                          .before_damage = lunge_blow,
                          .dying_state = ROCKHAND_DYING,
                          // Elsewhere the hand bursts on its first dying update instead.
                          .defeat_kind = int8_t(late_field(t) ? 0 : -1),
                          .point_x = DEFEAT_X,
                          .point_y = DEFEAT_Y,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[7]};
    creature_after_hit(t, rule);
    return true;
}

void rockhand_draw(Task* t)
{
    creature_draw_cell(t, ROCKHAND_SET, t->floats[ROCKHAND_FLOAT_SHIFT], t->floats[ROCKHAND_FLOAT_SHIFT + 1],
                       t->floats[ROCKHAND_FLOAT_OFFSET], t->floats[ROCKHAND_FLOAT_OFFSET + 1]);
}
