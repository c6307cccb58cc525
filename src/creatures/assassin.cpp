/*
 * Runs two kinds of task tied by one counter: a spawner that waits out an interval and sends
 * attackers, and the attacker, whose update is a state machine. Undisturbed, an attacker is
 * placed, fades in, leaps and lands, then either fades away or hops back first and may lunge
 * before fading. send() raises the spawner's live count, and the attacker reports its end through
 * its parent link, which is what lets a spent spawner finish. A state that times itself relies on
 * the state before it to zero the attacker's frame count. The post-update offers the hit boxes,
 * and a blow comes back through assassin_striker_hit.
 */
#include "creatures/assassin.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

// The two slots that tie an attacker to its spawner. Creation, the death report and the destroy
// function all pass this same link, so neither slot can be put to another use.
constexpr CreatureParentLink SPAWNER_LINK = {ASSASSIN_PTR_SPAWNER, ASSASSIN_WORK_SPAWNER_SERIAL};
constexpr CreatureRect BOX = {5, 10, 30, 30};  // struck and striking
constexpr float MOVE_X = 10.0f, MOVE_Y = 10.0f;
constexpr int32_t MOVE_W = 20, MOVE_H = 30;
// The feet probe spans x 11 to 29, one unit inside the moving box's 10 to 30 on each side. Its
// height counts from MOVE_Y, so the soles are at y + 40 and the near-floor probe reaches y + 70.
constexpr float FEET_X = 11.0f;
constexpr int32_t FEET_W = 18, FEET_H = 30, NEAR_FLOOR_H = 60;

constexpr float SPEED_STEP = 1.08f;
constexpr int32_t PACE_BASE = 8;
constexpr int32_t LEAP_DEPTH = 4;  // the leap is drawn this much deeper
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;

// Where it appears: a free 80 x 120 beside the player, then the place drawn.
constexpr float SIDE = 80.0f, ABOVE = 72.0f, STEP = 10.0f;
constexpr float RIGHT_SIDE_X = 40.0f;
constexpr int32_t PLACE_W = 80, PLACE_H = 120;

constexpr float SCREEN_RIGHT = 600.0f, SCREEN_BOTTOM = 420.0f;
constexpr float LEAP_FALL = 0.15f, LEAP_FALL_MAX = 7.0f;
constexpr float HOP_FALL = 0.25f, HOP_FALL_MAX = 8.0f;
// With HOP_FALL added each frame the rise is 2 + 1.75 + ... + 0.25, so a hop lifts it 9 units over
// 8 frames before it starts down.
constexpr float HOP_RISE = -2.0f;
constexpr float LEVEL = 20.0f, LEVEL_AT = 8.0f;  // |y - base_y - 8| below 20: level with the player
constexpr float HOP_RANGE = 90.0f;
constexpr int32_t LANDED_WAIT = 5;  // paces on the ground before it fades away
constexpr float LUNGE_SLOW = 0.25f;
constexpr float REBOUND = -0.85f;

struct Sound {
    int id;
    float pitch;
};
constexpr float LOUD = 118.0f / 127.0f;
constexpr Sound SOUND_LEAP = {157, 425.0f};
constexpr Sound SOUND_LAND = {161, 125.0f};
constexpr Sound SOUND_LUNGE = {157, -225.0f};

enum : uint8_t { DUST_LAND = 0, DUST_PUSH = 1, DUST_LUNGE_RIGHT = 3, DUST_LUNGE_LEFT = 4 };

enum : uint16_t {
    CELL_LEAP = 1,
    CELL_LEAP_LOW = 2,
    CELL_STAND = 3,
    CELL_HOP = 4,
    CELL_RISE = 5,
    CELL_FALL = 6,
    CELL_LUNGE = 7,
    CELL_LUNGE_LAST = 9,
    CELL_DEAD = 11,
};

// The colour starts at alpha 0, from which fade_in climbs. The slot counts must cover the highest
// index used: work 3 holds the spawner's serial and float 2 the speed down.
const CreatureLook striker_look = {
    .depth_offset = 3,
    .sheet = CreatureSheet::system2,
    .colour = {0, 0, 0, 0},
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 3,
    .update = assassin_striker_update,
    .after_hit = assassin_striker_hit,
    .draw = assassin_striker_draw,
    .destroy = assassin_striker_destroy,
    .post_update = assassin_striker_post_update,
};


void play(Sound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, CREATURE_SOUND_PRIORITY, LOUD, s.pitch, 0.5f);
}

// dy counts from the top of the sprite: 40 puts the dust at the soles, 20 at the middle.
void dust(Task* t, uint8_t kind, float dy, float width)
{
    fx_spawn_dust_burst(t, kind, t->x + 20.0f, t->y + dy, width);
}

void send(Task* spawner)
{
    creature_spawn_at(player_ref->base_x, player_ref->base_y);
    // The order decides the attacker's ints 0 to 5: p3, the drop kind, becomes int 1 and p4, the
    // level, int 2. Moving an entry shifts everything the striker reads after it.
    for (int i : {1, 3, 4, 5, 6, 7})
        task_push_int(spawner->ints[i]);
    task_push_ptr(spawner);
    Task* a = slot_spawn(spawner->list, assassin_striker_create);
    if (!creature_made(a))
        return;  // a full pool: nothing to count
    a->view = spawner->view;
    spawner->work[ASSASSIN_SPAWNER_WORK_LIVE]++;
    int32_t& budget = spawner->work[ASSASSIN_SPAWNER_WORK_BUDGET];
    // A budget of 0 fails the first test, so sending has no end. A budget of 3 goes 2, 1, 0 and
    // the third attacker made turns the spawner spent; a failed spawn has returned before this and
    // costs nothing.
    if (budget > 0 && --budget < 1)
        spawner->state = ASSASSIN_SPAWNER_SPENT;
}

void place(Task* t)
{
    const bool left = player_ref->orient != 0;
    const float px = player_ref->x, py = player_ref->y;
    // The side follows the player's orient: non-zero tests x - 80 to x, zero tests x + 40 to x +
    // 120. Any terrain in that space leaves the state at placing, still at alpha 0.
    if (coll_rect_solid(left ? px - SIDE : px + RIGHT_SIDE_X, py - ABOVE, PLACE_W, PLACE_H) >= COLL_TERRAIN_BIT)
        return;  // tried again next frame
    t->anim_seq = 0;
    t->orient = left ? CREATURE_MIRROR : 0;
    t->work[ASSASSIN_WORK_FACING] = left ? 1 : 0;
    t->work[ASSASSIN_WORK_COUNT] = 0;
    t->state = ASSASSIN_FADING_IN;
    const int r3 = rng_below(3);
    const int r5 = rng_below(5);
    // The draws shift it 0 to 20 down and 0 to 40 right of the corner point, so on the left it
    // starts 80 to 40 before the player and on the right 80 to 120 past it.
    t->y = player_ref->base_y - ABOVE + STEP * float(r3);
    t->x = player_ref->base_x + (left ? -SIDE : SIDE) + STEP * float(r5);
}

void fade_in(Task* t)
{
    // The frame that brings alpha to 255 still returns here, so the leap starts one frame later.
    // Only that later part reads the player, which is why the update may call this without one
    // while alpha is lower.
    if (creature_alpha(t) < 255) {
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(std::min(c[3] + CREATURE_FADE_STEP, 255));
        return;
    }
    dust(t, DUST_PUSH, 20.0f, 20.0f);
    t->depth += LEAP_DEPTH;
    t->z = float(int16_t(t->depth));
    t->state = ASSASSIN_LEAPING;
    // The aim is taken once, from its own middle to the player's; after this the leap only gains
    // speed down and does not follow the player.
    float heading = std::atan2(player_ref->base_y + PLAYER_CENTRE_Y - (t->y + 20.0f),
                               player_ref->base_x + PLAYER_CENTRE_X - (t->x + 20.0f));
    if (heading < 0.0f)
        heading += 2.0f * 3.14159265358979f;
    t->floats[ASSASSIN_FLOAT_VX] = t->floats[ASSASSIN_FLOAT_SPEED] * std::cos(heading);
    t->floats[ASSASSIN_FLOAT_VY] = t->floats[ASSASSIN_FLOAT_SPEED] * std::sin(heading);
    t->anim_seq = CELL_LEAP;
    play(SOUND_LEAP);
}

// What a flight step tells its caller: go on to the floor test, stop for this frame but stay
// alive, or end the task. Callers turn the last two into the update's result with f != gone.
enum class Flight { on, frame_over, gone };

// The airborne steps: across (held on the screen and out of walls), down (held
// under the screen's top; gone below 420) and out of a ceiling.
Flight fly(Task* t)
{
    t->x += t->floats[ASSASSIN_FLOAT_VX];
    const float sx = t->x - t->draw_x;
    if (sx < 0.0f) {
        t->x = t->draw_x;
    } else if (sx > SCREEN_RIGHT) {
        t->x = t->draw_x + SCREEN_RIGHT;
    } else {
        // A left wall gives a positive distance and a right wall a negative one, so adding either
        // pushes it out. Walls are tested only when the screen's edge has not already moved it.
        const float left = coll_wall_distance(nullptr, t, MOVE_X, MOVE_Y, 0, MOVE_W, MOVE_H);
        if (left > 0.0f)
            t->x += left;
        const float right = coll_wall_distance(nullptr, t, MOVE_X, MOVE_Y, 1, MOVE_W, MOVE_H);
        if (right < 0.0f)
            t->x += right;
    }
    t->y += t->floats[ASSASSIN_FLOAT_VY];
    const float sy = t->y - t->draw_y;
    if (sy < 0.0f) {
        t->y = t->draw_y;
        // Held at the top it skips the ceiling and, in the callers, the floor test and the gain in
        // speed down for this frame.
        return Flight::frame_over;
    }
    if (sy > SCREEN_BOTTOM)
        return Flight::gone;
    const float ceiling = coll_ceiling_distance(t, FEET_X, MOVE_Y, FEET_W);
    if (ceiling > 0.0f)
        t->y += ceiling;
    return Flight::on;
}

// Below 0 the floor is that far above the probe's lower end, so adding the result to y sets the
// soles on it.
float feet_floor(Task* t, int32_t height)
{
    return coll_floor_distance(nullptr, t, FEET_X, MOVE_Y, FEET_W, height);
}

bool level_with_player(const Task* t)
{
    // Has to come first, as the next line reads the player. The band is open at both ends: y may
    // be from 12 above to 28 below the player's base_y.
    if (!creature_player_here())
        return false;
    const float d = t->y - player_ref->base_y - LEVEL_AT;
    return d > -LEVEL && d < LEVEL;
}

bool leaping(Task* t)
{
    const Flight f = fly(t);
    if (f != Flight::on)
        return f != Flight::gone;
    if (t->anim_seq == CELL_LEAP && feet_floor(t, NEAR_FLOOR_H) < 0.0f)
        t->anim_seq = CELL_LEAP_LOW;
    const float d = feet_floor(t, FEET_H);
    if (d < 0.0f) {
        t->y += d;
        t->state = ASSASSIN_LANDED;
        t->floats[ASSASSIN_FLOAT_VY] = 0.0f;
        t->anim_seq = CELL_STAND;
        t->work[ASSASSIN_WORK_COUNT] = 0;
        dust(t, DUST_LAND, 40.0f, 40.0f);
        play(SOUND_LAND);
    } else {
        t->floats[ASSASSIN_FLOAT_VY] = std::min(t->floats[ASSASSIN_FLOAT_VY] + LEAP_FALL, LEAP_FALL_MAX);
    }
    return true;
}

bool hopping(Task* t)
{
    // This also delays a rebound, which enters the same state with the count at 0. At pace 6 the
    // first six frames stand still and the seventh flies.
    if (++t->work[ASSASSIN_WORK_COUNT] <= t->work[ASSASSIN_WORK_PACE])
        return true;  // the pause before the hop
    const Flight f = fly(t);
    if (f != Flight::on)
        return f != Flight::gone;
    const float d = feet_floor(t, FEET_H);
    if (d >= 0.0f) {
        float& vy = t->floats[ASSASSIN_FLOAT_VY];
        vy = std::min(vy + HOP_FALL, HOP_FALL_MAX);
        t->anim_seq = vy > 0.0f ? CELL_FALL : CELL_RISE;
        return true;
    }
    t->y += d;
    t->floats[ASSASSIN_FLOAT_VY] = 0.0f;
    dust(t, DUST_LAND, 40.0f, 40.0f);
    t->anim_seq = CELL_LUNGE;
    // The player may have left or changed height during the hop, so the level test is made again
    // before the lunge is committed to.
    if (!level_with_player(t)) {
        t->state = ASSASSIN_FADING_OUT;
        return true;
    }
    // From here the speed is a plain amount toward the facing, no longer signed left or right as
    // in the hop, because the lunge passes its direction separately.
    t->floats[ASSASSIN_FLOAT_VX] = t->floats[ASSASSIN_FLOAT_SPEED];
    t->state = ASSASSIN_LUNGING;
    t->work[ASSASSIN_WORK_COUNT] = 0;
    dust(t, t->work[ASSASSIN_WORK_FACING] == 1 ? DUST_LUNGE_RIGHT : DUST_LUNGE_LEFT, 40.0f, 40.0f);
    play(SOUND_LUNGE);
    return true;
}

// Moving left means the player is on the right, so it faces right and the lunge that follows goes
// back at the player.
void hop_back(Task* t, bool to_left)
{
    t->anim_seq = CELL_HOP;
    t->floats[ASSASSIN_FLOAT_VX] = to_left ? -t->floats[ASSASSIN_FLOAT_SPEED] : t->floats[ASSASSIN_FLOAT_SPEED];
    t->floats[ASSASSIN_FLOAT_VY] = HOP_RISE;
    t->orient = to_left ? CREATURE_MIRROR : 0;  // it faces the player it hops away from
    t->work[ASSASSIN_WORK_FACING] = to_left ? 1 : 0;
    t->work[ASSASSIN_WORK_COUNT] = 0;
    t->state = ASSASSIN_HOPPING;
    dust(t, DUST_PUSH, 40.0f, 40.0f);
}

void landed(Task* t)
{
    const int32_t n = ++t->work[ASSASSIN_WORK_COUNT], pace = t->work[ASSASSIN_WORK_PACE];
    // At level 2 the pace is 6: frames 1 to 6 only wait, 7 to 30 look for the player and 31 gives
    // up. A player at exactly the same x starts no hop.
    if (n > LANDED_WAIT * pace) {
        t->state = ASSASSIN_FADING_OUT;
        t->work[ASSASSIN_WORK_COUNT] = 0;
        return;
    }
    if (n <= pace || !level_with_player(t))
        return;
    const float dx = t->x - player_ref->base_x;
    if (dx > -HOP_RANGE && dx < 0.0f)
        hop_back(t, true);
    else if (dx > 0.0f && dx < HOP_RANGE)
        hop_back(t, false);
}

void lunging(Task* t)
{
    int32_t& n = t->work[ASSASSIN_WORK_COUNT];
    n++;
    if (t->anim_seq >= CELL_LUNGE && t->anim_seq <= CELL_LUNGE_LAST) {
        if (n > t->work[ASSASSIN_WORK_PACE]) {
            // Each lunge cell lasts pace + 1 frames at full speed. Leaving the last one for the
            // standing cell is also the switch to slowing down, since the outer test goes by the
            // cell.
            t->anim_seq = t->anim_seq == CELL_LUNGE_LAST ? uint16_t(CELL_STAND) : uint16_t(t->anim_seq + 1);
            n = 0;
        }
    } else {
        t->floats[ASSASSIN_FLOAT_VX] -= LUNGE_SLOW;
    }
    // At level 0 the speed runs 1.08, 0.83, 0.58, 0.33, 0.08 and then falls below 0, which ends
    // the lunge on the fifth slowing frame.
    if (t->floats[ASSASSIN_FLOAT_VX] < 0.0f) {
        t->state = ASSASSIN_FADING_OUT;
        return;
    }
    coll_move_simple(uint8_t(t->work[ASSASSIN_WORK_FACING]), t, t->floats[ASSASSIN_FLOAT_VX], MOVE_X, MOVE_Y,
                     float(MOVE_W), float(MOVE_H));
}

// A blow stopped by the shield's rebound counts for nothing.
int32_t no_damage(Task*, int32_t)
{
    return 0;
}

}  // namespace

// ---- the spawner ----

void assassin_create(Task* t)
{
    creature_spawner_init(t, assassin_spawner_update);
    t->state = ASSASSIN_SPAWNER_SENDING;
    t->work[ASSASSIN_SPAWNER_WORK_COUNT] = 0;
    t->work[ASSASSIN_SPAWNER_WORK_LIVE] = 0;
    // Counted down in a work slot, so p1 itself keeps the placement's value.
    t->work[ASSASSIN_SPAWNER_WORK_BUDGET] = t->ints[1];
}

bool assassin_spawner_update(Task* t)
{
    int32_t& count = t->work[ASSASSIN_SPAWNER_WORK_COUNT];
    switch (t->state) {
    case ASSASSIN_SPAWNER_SENDING:
        if (!flag_run_conditions(t)) {
            t->state = ASSASSIN_SPAWNER_PAUSED;
        } else if (t->work[ASSASSIN_SPAWNER_WORK_LIVE] >= t->ints[2]) {
            // Holding the count at 0 while full makes the whole interval run again once an
            // attacker has gone. With no player it keeps counting instead, and one is sent as soon
            // as the player is back.
            count = 0;
        } else if (++count > t->ints[0] && creature_player_here()) {
            count = 0;
            send(t);
        }
        return true;
    case ASSASSIN_SPAWNER_PAUSED:
        if (flag_run_conditions(t)) {
            t->state = ASSASSIN_SPAWNER_SENDING;
            count = 0;
        }
        return true;
    default:
        // Spent no longer looks at the run conditions; it stays only while attackers still need it
        // as their parent.
        return t->work[ASSASSIN_SPAWNER_WORK_LIVE] >= 1;
    }
}

// ---- an assassin ----

void assassin_striker_create(Task* t)
{
    creature_init(t, striker_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[ASSASSIN_PTR_SPAWNER]), SPAWNER_LINK);
    const int32_t level = t->ints[2];
    t->floats[ASSASSIN_FLOAT_SPEED] = SPEED_STEP * float(level + 1);
    // Level 2 gives speed 3.24 and pace 6. The level must stay below 8, or the pace reaches 0 and
    // the landed state gives up on its first frame.
    t->work[ASSASSIN_WORK_PACE] = PACE_BASE - level;
}

bool assassin_striker_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case ASSASSIN_PLACING:
        if (creature_player_here())
            place(t);
        return true;
    case ASSASSIN_FADING_IN:
        if (creature_player_here() || creature_alpha(t) < 255)
            fade_in(t);
        return true;
    case ASSASSIN_LEAPING:
        return leaping(t);
    case ASSASSIN_HOPPING:
        return hopping(t);
    case ASSASSIN_LANDED:
        landed(t);
        return true;
    case ASSASSIN_LUNGING:
        lunging(t);
        return true;
    case ASSASSIN_FADING_OUT:
        return creature_dying_step(t, false);
    default: {
        // The cell doubles as the mark that this death has been reported, so the report with true
        // is made on the first dying frame only.
        const bool first = t->anim_seq != CELL_DEAD;
        if (first)
            creature_report_to_parent(t, SPAWNER_LINK, ASSASSIN_SPAWNER_WORK_LIVE, true);
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void assassin_striker_post_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->life <= 0)
        return;
    // Only the leap goes out as a blockable shot, which is what lets the shield turn it. The range
    // below depends on hopping, landed and lunging being consecutive values; placing and both
    // fades offer no box.
    if (t->state == ASSASSIN_LEAPING)
        creature_register_pair(t, {.body = BOX,
                                   .contact = BOX,
                                   .contact_value = t->ints[4],
                                   .contact_category = HITBOX_BLOCKABLE_SHOT});
    else if (t->state >= ASSASSIN_HOPPING && t->state <= ASSASSIN_LUNGING)
        creature_register_pair(t, BOX, t->ints[4]);
}

bool assassin_striker_hit(Task* t)
{
    const bool rebound = t->attack_hit == 1;
    const HitRule rule = {.spark = BOX,
                          .before_damage = rebound ? no_damage : nullptr,
                          .dying_state = ASSASSIN_DYING,
                          .point_x = 20.0f,
                          .point_y = 40.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    if (rebound) {
        // Done after the common hit handling so that this state is the one that stays. A speed
        // across of 4 becomes -3.4, while the speed down is kept and grows by the hop's rule.
        t->floats[ASSASSIN_FLOAT_VX] *= REBOUND;
        t->anim_seq = CELL_LUNGE;
        t->state = ASSASSIN_HOPPING;
        t->work[ASSASSIN_WORK_COUNT] = 0;
    }
    return true;
}

void assassin_striker_draw(Task* t)
{
    creature_draw_cell(t, ASSASSIN_SET, 0.0f, 0.0f, 0.0f, 0.0f);
}

void assassin_striker_destroy(Task* t)
{
    creature_report_to_parent(t, SPAWNER_LINK, ASSASSIN_SPAWNER_WORK_LIVE, false);
    slot_release(t, t->life);
}
