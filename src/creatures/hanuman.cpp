/*
 * Walks a creature between obstacles and makes it throw a burst, followed by a chain of segments
 * that bends toward the player. The walker, the burst and each chain segment are separate tasks; a
 * child gets its damage and texel shift as pushed arguments and does not look back at its parent.
 * Each segment checks the terrain ahead, then makes either a final burst or the next segment, and
 * fades. hanuman_aim_at_player links the tasks: it leaves the place and direction that the next
 * spawn takes up. The walker's count is raised once per update and zeroed at each change of cell
 * or state.
 */
#include "creatures/hanuman.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect HANUMAN_BODY = {10, 0, 20, 40};
constexpr float HANUMAN_SPEED_STEP = 0.35f;  // walk speed per strength level + 1
constexpr int32_t HANUMAN_DELAY_BASE = 8;    // the delay is 8 - L
constexpr int32_t HANUMAN_THROW_CHECK = 120;  // frames walked between throw checks
constexpr int32_t HANUMAN_THROW_RETRY = 20;   // a missed check comes again this much later
constexpr int32_t HANUMAN_WIND_UP = 5;        // delays the wind-up cell is held
constexpr int32_t HANUMAN_RELEASE = 10;       // delays the release cell is held
constexpr float HANUMAN_DRAW_Y = -4.0f;
constexpr float HANUMAN_THROW_DRAW_Y = -20.0f;
constexpr float HANUMAN_HAND_X = 20.0f;  // where the throw leaves the hand
constexpr float HANUMAN_HAND_Y = -16.0f;
constexpr float HANUMAN_AIM_LIMIT = 30.0f;
constexpr float HANUMAN_LINK = 40.0f;      // a chain advances this far per generation
constexpr float HANUMAN_LOOK_AHEAD = 30.0f;
constexpr int32_t HANUMAN_LOOK_SQUARE = 30;
constexpr uint8_t HANUMAN_BURST_HIT_ABOVE = 200;  // its first three updates from 255
constexpr int HANUMAN_SOUND_THROW = 49;
constexpr float HANUMAN_THROW_VOLUME = 118.0f / 127.0f;
constexpr float HANUMAN_THROW_PITCH = 42.5f;
constexpr float HANUMAN_PI = 3.14159265358979f;

// The order matters: cells advance by adding 1, so each walk or turn run must stay unbroken and
// each release cell must follow its wind-up cell.
enum : uint16_t {
    HANUMAN_CELL_WALK_LEFT = 0,
    HANUMAN_CELL_WALK_LEFT_LAST = 5,
    HANUMAN_CELL_WALK_RIGHT = 6,
    HANUMAN_CELL_WALK_RIGHT_LAST = 11,
    HANUMAN_CELL_TURN_RIGHT = 12,  // from left to right
    HANUMAN_CELL_TURN_RIGHT_LAST = 13,
    HANUMAN_CELL_TURN_LEFT = 14,  // from right to left
    HANUMAN_CELL_TURN_LEFT_LAST = 15,
    HANUMAN_CELL_WIND_UP_LEFT = 16,
    HANUMAN_CELL_RELEASE_LEFT = 17,
    HANUMAN_CELL_WIND_UP_RIGHT = 18,
    HANUMAN_CELL_RELEASE_RIGHT = 19,
    HANUMAN_CELL_DEFEATED_LEFT = 20,
    HANUMAN_CELL_DEFEATED_RIGHT = 21,
    HANUMAN_CELL_BURST = 22,
    HANUMAN_CELL_CHAIN = 23,
};

const CreatureLook hanuman_look = {
    .anim_set = HANUMAN_SET,
    .second_look_cell = HANUMAN_SECOND_LOOK_CELL,
    .shift_slot = HANUMAN_FLOAT_SHIFT,
    .cells_face = true,
    .work_slots = 4,
    .float_slots = 2,
    .update = hanuman_update,
    .after_hit = hanuman_hit,
    .draw = hanuman_draw,
    .post_update = hanuman_register_hitboxes,
};

const CreatureLook hanuman_burst_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = hanuman_fade_out_update,
    .draw = hanuman_burst_draw,
    .post_update = hanuman_burst_register_hitbox,
};

const CreatureLook hanuman_chain_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = hanuman_chain_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = hanuman_chain_hit,
    .draw = hanuman_chain_draw,
    .post_update = hanuman_chain_register_hitbox,
};

// A child made on the thrower's list and given its view.
void spawn_child(Task* parent, TaskFn creator)
{
    Task* child = slot_spawn(parent->list, creator);
    child->view = parent->view;
}

void spawn_burst(Task* parent, float x, float y, int32_t damage, float shift_u, float shift_v)
{
    task_push_int(damage);
    task_push_float(shift_u);
    task_push_float(shift_v);
    creature_spawn_at(x, y);
    spawn_child(parent, hanuman_burst_create);
}

// The next chain segment after hanuman_aim_at_player pushed its direction.
void spawn_link(Task* parent, int32_t damage, int32_t generations, float shift_u, float shift_v)
{
    // The aim has already set the place and pushed the direction, so this may only follow an aim
    // that returned true, with nothing pushed in between.
    task_push_int(damage);
    task_push_int(generations);
    task_push_float(0.0f);
    task_push_float(0.0f);
    task_push_float(shift_u);
    task_push_float(shift_v);
    spawn_child(parent, hanuman_chain_create);
}

// The next cell once the counter exceeds the delay.
bool cell_due(Task* t)
{
    // Advances the cell and leaves the end of the run for the caller to check in the same update.
    // At level 0 the delay of 8 makes a cell last 9 updates.
    if (t->work[HANUMAN_WORK_COUNT] <= t->work[HANUMAN_WORK_DELAY])
        return false;
    t->anim_seq++;
    t->work[HANUMAN_WORK_COUNT] = 0;
    return true;
}

void walking(Task* t)
{
    // Counts walking updates alone and keeps its value through a turn. Three draws in ten start a
    // throw; a miss takes 121 back to 101, so the next draw comes 20 walking updates later.
    if (++t->work[HANUMAN_WORK_WALKED] > HANUMAN_THROW_CHECK) {
        const int r = rng_below(10);
        if (r == 0 || r == 3 || r == 5) {
            t->work[HANUMAN_WORK_COUNT] = 0;
            t->work[HANUMAN_WORK_WALKED] = 0;
            t->state = HANUMAN_THROWING;
            t->floats[HANUMAN_FLOAT_DRAW_Y] = HANUMAN_THROW_DRAW_Y;
            t->anim_seq = creature_facing_right(t) ? HANUMAN_CELL_WIND_UP_RIGHT : HANUMAN_CELL_WIND_UP_LEFT;
            return;
        }
        t->work[HANUMAN_WORK_WALKED] -= HANUMAN_THROW_RETRY;
    }
    const CreatureRect& b = HANUMAN_BODY;
    if (coll_move(t, uint8_t(creature_facing_right(t)), t->floats[HANUMAN_FLOAT_SPEED], b.x, b.y, b.width, b.height, 0, 1) !=
        COLL_MOVE_FREE) {
        t->state = HANUMAN_TURNING;
        t->work[HANUMAN_WORK_COUNT] = 0;
        // The facing changes only when the turn ends, so the old one picks the cells: a creature
        // facing right plays the turn to the left.
        t->anim_seq = creature_facing_right(t) ? HANUMAN_CELL_TURN_LEFT : HANUMAN_CELL_TURN_RIGHT;
        return;
    }
    if (!cell_due(t))
        return;
    // The advance may have left its run: left cell 5 becomes 6, the first cell of the right walk,
    // and must go back to 0 before it is drawn.
    if (creature_facing_right(t) && t->anim_seq > HANUMAN_CELL_WALK_RIGHT_LAST)
        t->anim_seq = HANUMAN_CELL_WALK_RIGHT;
    else if (!creature_facing_right(t) && t->anim_seq > HANUMAN_CELL_WALK_LEFT_LAST)
        t->anim_seq = HANUMAN_CELL_WALK_LEFT;
}

void turning(Task* t)
{
    if (!cell_due(t))
        return;
    const bool right = creature_facing_right(t);
    // A turn shows two cells; going left, 14 and 15 pass and 16 ends it. The facing flips here,
    // together with the walk cell for the new side.
    if (t->anim_seq > (right ? HANUMAN_CELL_TURN_LEFT_LAST : HANUMAN_CELL_TURN_RIGHT_LAST)) {
        t->work[CREATURE_WORK_FACING] = right ? 0 : 1;
        t->anim_seq = right ? HANUMAN_CELL_WALK_LEFT : HANUMAN_CELL_WALK_RIGHT;
        t->state = HANUMAN_WALKING;
    }
}

// The burst at the hand, and the chain when the hand is on the screen.
void throw_burst(Task* t)
{
    const float hx = t->x + HANUMAN_HAND_X, hy = t->y + HANUMAN_HAND_Y;
    const int32_t damage = t->ints[6];
    const float u = t->floats[HANUMAN_FLOAT_SHIFT], v = t->floats[HANUMAN_FLOAT_SHIFT + 1];
    // The burst appears at every throw, while the chain and the sound need an aim that succeeded.
    spawn_burst(t, hx, hy, damage, u, v);
    // The base angle depends on where the player stands, not on the facing, so the chain can start
    // out behind the creature. Without a player it is 0, but the aim then fails anyway.
    const bool behind = player_ref_valid && player_ref && player_ref->base_x < t->x;
    if (!hanuman_aim_at_player(behind ? 180 : 0, hx, hy, t->draw_x, t->draw_y))
        return;
    spawn_link(t, damage, HANUMAN_THROW_GENERATIONS, u, v);
    se_play_entry(se_entry_for_id(HANUMAN_SOUND_THROW), HANUMAN_SOUND_THROW, CREATURE_SOUND_PRIORITY,
                  HANUMAN_THROW_VOLUME, HANUMAN_THROW_PITCH, 0.5f);
}

void throwing(Task* t)
{
    const int32_t d = t->work[HANUMAN_WORK_DELAY];
    switch (t->anim_seq) {
    case HANUMAN_CELL_WIND_UP_LEFT:
    case HANUMAN_CELL_WIND_UP_RIGHT:
        // At level 0 the wind-up lasts 41 updates and the release 81.
        if (t->work[HANUMAN_WORK_COUNT] > HANUMAN_WIND_UP * d) {
            t->work[HANUMAN_WORK_COUNT] = 0;
            throw_burst(t);
            t->anim_seq++;
        }
        break;
    case HANUMAN_CELL_RELEASE_LEFT:
    case HANUMAN_CELL_RELEASE_RIGHT:
        if (t->work[HANUMAN_WORK_COUNT] > HANUMAN_RELEASE * d) {
            t->floats[HANUMAN_FLOAT_DRAW_Y] = HANUMAN_DRAW_Y;
            t->work[HANUMAN_WORK_COUNT] = 0;
            t->state = HANUMAN_WALKING;
            t->anim_seq = t->anim_seq == HANUMAN_CELL_RELEASE_RIGHT ? HANUMAN_CELL_WALK_RIGHT : HANUMAN_CELL_WALK_LEFT;
        }
        break;
    default:
        t->state = HANUMAN_WALKING;
        break;
    }
}

float to_radians(float degrees)
{
    return degrees * (HANUMAN_PI / 180.0f);
}

}  // namespace

void hanuman_create(Task* t)
{
    creature_init(t, hanuman_look);
    // A level below 0 would walk it backwards.
    const int32_t level = std::max(t->ints[2], 0);
    t->anim_seq = creature_facing_right(t) ? HANUMAN_CELL_WALK_RIGHT : HANUMAN_CELL_WALK_LEFT;
    // Level 1 gives a delay of 7 and a walk speed of 0.7.
    t->work[HANUMAN_WORK_DELAY] = HANUMAN_DELAY_BASE - level;
    t->floats[HANUMAN_FLOAT_SPEED] = float(level + 1) * HANUMAN_SPEED_STEP;
    t->floats[HANUMAN_FLOAT_DRAW_Y] = HANUMAN_DRAW_Y;
}

bool hanuman_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[HANUMAN_WORK_COUNT]++;
    switch (t->state) {
    case HANUMAN_WALKING:
        walking(t);
        return true;
    case HANUMAN_TURNING:
        turning(t);
        return true;
    case HANUMAN_THROWING:
        throwing(t);
        return true;
    default: {
        // The defeated cells record that the slot was released, so this test must come before the
        // cell is set.
        const bool first = t->anim_seq != HANUMAN_CELL_DEFEATED_LEFT && t->anim_seq != HANUMAN_CELL_DEFEATED_RIGHT;
        if (first)
            slot_release(t, t->life);
        t->anim_seq = creature_facing_right(t) ? HANUMAN_CELL_DEFEATED_RIGHT : HANUMAN_CELL_DEFEATED_LEFT;
        return hanuman_fade_out_update(t);
    }
    }
}

bool hanuman_hit(Task* t)
{
    const HitRule rule = {.spark = HANUMAN_BODY,
                          .dying_state = HANUMAN_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = 18.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    // A defeat in the middle of a throw would otherwise keep the throw's draw offset of -20.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->floats[HANUMAN_FLOAT_DRAW_Y] = HANUMAN_DRAW_Y;
    return true;
}

void hanuman_draw(Task* t)
{
    creature_draw_cell(t, HANUMAN_SET, t->floats[HANUMAN_FLOAT_SHIFT], t->floats[HANUMAN_FLOAT_SHIFT + 1], 0.0f,
                       t->floats[HANUMAN_FLOAT_DRAW_Y]);
}

// Prepares the next chain segment: turns from base toward the player by at most 30 degrees, sets
// the spawn place 40 along the resulting angle and pushes that angle. After true a spawn must
// follow to take these up. After false nothing was set or pushed, as there is no player or the
// point lies off the 640 x 480 screen.
bool hanuman_aim_at_player(int32_t base, float x, float y, float scroll_x, float scroll_y)
{
    if (!player_ref_valid || !player_ref)
        return false;  // the aim needs the player
    const float sx = x - scroll_x, sy = y - scroll_y;
    if (sx < 0.0f || sx > 640.0f || sy < 0.0f || sy > 480.0f)
        return false;
    // Uses the player's x and y against a screen point, whereas throw_burst compares base_x with a
    // position that still includes the scroll.
    float toward = std::atan2(player_ref->y + 23.0f - sy, player_ref->x + 20.0f - sx) * (180.0f / HANUMAN_PI);
    if (toward < 0.0f)
        toward += 360.0f;
    // Brings the difference into -180..180 so that the shorter way round is taken: base 0 and a
    // player at 350 give 350, then -10, and the angle ends as 350.
    int32_t turn = int32_t(toward) - base;
    while (turn > 180)
        turn -= 360;
    while (turn < -180)
        turn += 360;
    const int32_t limit = int32_t(HANUMAN_AIM_LIMIT);
    // With base 180 and the player at 240, the turn of 60 is cut to 30 and the angle becomes 210.
    turn = turn < -limit ? -limit : turn > limit ? limit : turn;
    int32_t a = base + turn;
    if (a < 0)
        a += 360;
    else if (a > 360)
        a -= 360;
    const float r = to_radians(float(a));
    creature_spawn_at(x + HANUMAN_LINK * std::cos(r), y + HANUMAN_LINK * std::sin(r));
    task_push_int(a);
    return true;
}

void hanuman_register_hitboxes(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, HANUMAN_BODY, t->ints[4]);
}

// The common ending: the walker once defeated, the burst from its first update, and a chain
// segment once it has linked or met terrain.
bool hanuman_fade_out_update(Task* t)
{
    return creature_dying_step(t, false);
}

// ---- the burst ----

void hanuman_burst_create(Task* t)
{
    creature_init(t, hanuman_burst_look);
}

void hanuman_burst_register_hitbox(Task* t)
{
    // The fade also times the attack: once the alpha is down to 200 the burst is only a picture.
    if (creature_alpha(t) <= HANUMAN_BURST_HIT_ABOVE)
        return;
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x - 20.0f, t->y - t->draw_y - 20.0f, 40.0f, 40.0f, t->ints[0],
               HITBOX_CREATURE_ATTACK);
}

void hanuman_burst_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(HANUMAN_SET, HANUMAN_CELL_BURST, t, 0, 1.0f, 1.0f, t->floats[0], t->floats[1], -30.0f, -30.0f);
}

// ---- the chain ----

void hanuman_chain_create(Task* t)
{
    const int32_t generations = t->ints[HANUMAN_CHAIN_INT_GENERATIONS];
    creature_init(t, hanuman_chain_look);
    // The count drops by one per segment, so the layer number falls along the chain and
    // neighbouring segments are mirrored in turn.
    t->layer = generations;
    t->orient = generations % 2 != 0 ? CREATURE_MIRROR : 0;
    const float r = to_radians(float(t->ints[HANUMAN_CHAIN_INT_DIRECTION]));
    // The next segment is placed from this point, not from the centre: 30 here and 40 in the aim
    // put the centres 70 apart on a straight chain.
    t->floats[HANUMAN_CHAIN_FLOAT_AHEAD] = t->x + HANUMAN_LOOK_AHEAD * std::cos(r);
    t->floats[HANUMAN_CHAIN_FLOAT_AHEAD + 1] = t->y + HANUMAN_LOOK_AHEAD * std::sin(r);
}

bool hanuman_chain_update(Task* t)
{
    obj_refresh_scroll(t);
    const float ax = t->floats[HANUMAN_CHAIN_FLOAT_AHEAD], ay = t->floats[HANUMAN_CHAIN_FLOAT_AHEAD + 1];
    const int32_t damage = t->ints[HANUMAN_CHAIN_INT_DAMAGE];
    const float u = t->floats[HANUMAN_CHAIN_FLOAT_SHIFT], v = t->floats[HANUMAN_CHAIN_FLOAT_SHIFT + 1];
    const float half = float(HANUMAN_LOOK_SQUARE) * 0.5f;
    switch (t->state) {
    case HANUMAN_CHAIN_LOOKING:
        if (coll_rect_solid(ax - t->draw_x - half, ay - t->draw_y - half, HANUMAN_LOOK_SQUARE, HANUMAN_LOOK_SQUARE) &
            COLL_TERRAIN_BIT) {
            // Terrain ahead: the chain ends in a burst.
            t->post_update_fn = nullptr;
            spawn_burst(t, ax, ay, damage, u, v);
            t->state = HANUMAN_CHAIN_FADING;
        } else {
            // Linking waits for the next update, so the contact box is still registered after this
            // one.
            t->state = HANUMAN_CHAIN_LINKING;
        }
        return true;
    case HANUMAN_CHAIN_LINKING: {
        t->post_update_fn = nullptr;
        const int32_t generations = t->ints[HANUMAN_CHAIN_INT_GENERATIONS];
        // This segment's own direction is the base, so the chain bends by at most 30 degrees at
        // each link. A starting count of 3 would give four segments, 3 down to 0, unless terrain,
        // the screen edge or a missing player ends it sooner.
        if (generations > 0 &&
            hanuman_aim_at_player(t->ints[HANUMAN_CHAIN_INT_DIRECTION], ax, ay, t->draw_x, t->draw_y))
            spawn_link(t, damage, generations - 1, u, v);
        t->state = HANUMAN_CHAIN_FADING;
        return true;
    }
    default:
        return hanuman_fade_out_update(t);
    }
}

bool hanuman_chain_hit(Task* t)
{
    // A segment that struck the player ends at once, silently.
    return t->attack_hit != 2;
}

void hanuman_chain_register_hitbox(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x - 30.0f, t->y - t->draw_y - 30.0f, 60.0f, 60.0f,
               t->ints[HANUMAN_CHAIN_INT_DAMAGE], HITBOX_CREATURE_ATTACK);
}

void hanuman_chain_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(HANUMAN_SET, HANUMAN_CELL_CHAIN, t, uint16_t(t->ints[HANUMAN_CHAIN_INT_DIRECTION]), 1.0f, 1.0f,
                   t->floats[HANUMAN_CHAIN_FLOAT_SHIFT], t->floats[HANUMAN_CHAIN_FLOAT_SHIFT + 1], -40.0f, -20.0f);
}
