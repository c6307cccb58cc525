/*
 * Runs a guarded walking creature as a state machine kept in the task's work and float slots. Each
 * update counts a frame, holds the grounded states to the floor, then runs the step for the
 * current state. Walking can lead to a turn, a ladder or a hop at the player; hops and falls end
 * in a landing, unless they leave the screen's bottom. A hit meets the guard before it reaches
 * life, and a broken guard starts a stagger whose end refills it. Creation must come first, since
 * it sets the period, speed and guard that the steps read.
 */
#include "creatures/behemoth.h"

#include <algorithm>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/walker.h"

namespace {

constexpr CreatureRect BODY = {5, 15, 30, 45};
constexpr float MOVE_X = 10.0f, MOVE_Y = 10.0f, MOVE_W = 20.0f, MOVE_H = 50.0f;
constexpr float FEET_X = 11.0f;
// The feet span x 11 to 29, one pixel inside each side of the 10 to 30 movement box.
constexpr int32_t FEET_W = 18, FEET_H = 50;
constexpr float LOW_FEET_Y = 50.0f;  // the second floor test: about to land
constexpr float DRAW_Y = 10.0f;
constexpr float SPEED_STEP = 0.32f;
constexpr int32_t PERIOD_BASE = 6;

constexpr float SNAP = 10.0f;
constexpr float SCREEN_SNAP_BOTTOM = 460.0f, SCREEN_AIR_BOTTOM = 440.0f, SCREEN_RIGHT = 600.0f;

// Ladders: looked for in the left half of a 20-pixel column after 120 walked frames.
constexpr int32_t LADDER_COLUMN = 20, LADDER_HALF = 10, LADDER_AFTER = 120;
constexpr float LADDER_BELOW = 82.0f, LADDER_STEP_DOWN = 20.0f, LADDER_TOP_STEP = 20.0f;
constexpr int32_t LEFT_LADDER = 20;

// The hop at a player close ahead.
constexpr float HOP_ABOVE = -30.0f, HOP_BELOW = 40.0f, HOP_REACH = 60.0f;  // times the speed
// The hop starts at -6 and gains 0.25 a frame, so it climbs for 24 frames and peaks 75 pixels up
// if no ceiling stops it.
constexpr float HOP_RISE = -6.0f, FALL_STEP = 0.25f, FALL_MAX = 8.5f, HOP_DRIFT = 1.5f;
constexpr int32_t CROUCH_PERIODS = 2, LANDING_PERIODS = 5, PAUSE_PERIODS = 2, STAGGER_PERIODS = 10;
constexpr int32_t SHAKE_FRAMES = 10;
constexpr int32_t WINDOW = 60;

// The guard.
constexpr CreatureRect GUARD_RIGHT = {30, 15, 10, 30}, GUARD_LEFT = {0, 15, 10, 30};
// Compared with the whole hit kind, not tested as a bit, so a kind that combines 0x20 with other
// bits spends guard points in the ordinary way.
constexpr uint32_t GUARD_BREAKER = 0x20;
constexpr float STAGGER_SPEED = 1.5f, STAGGER_SLOW = 0.25f;
constexpr float SIDE_AT = 20.0f;

struct Sound {
    int id;
    float volume, pitch;
};
constexpr float LOUD = 120.0f / 127.0f;
constexpr Sound SOUND_HOP = {160, LOUD, 0.0f};
constexpr Sound SOUND_HOP_LANDS = {159, 1.0f, -50.0f};
constexpr Sound SOUND_FALL_LANDS = {17, LOUD, 75.0f};
constexpr Sound SOUND_FALL_THUD = {106, 1.0f, -175.0f};
constexpr int SOUND_GUARD_BROKEN = 88;

enum : uint8_t { DUST_LAND = 2, DUST_PUSH = 1 };
constexpr float DUST_X = 20.0f, DUST_Y = 60.0f, DUST_W = 40.0f;

// Walking (0 to 5), climbing (9 to 11) and landing (16 to 19) are stepped by adding or subtracting
// one, so each run must stay contiguous.
enum : uint16_t {
    CELL_WALK_LAST = 5,
    CELL_CROUCH = 6,
    CELL_RISE = 7,
    CELL_FALL = 8,
    CELL_CLIMB = 9,
    CELL_CLIMB_LAST = 11,
    CELL_STAGGER = 12,
    CELL_LADDER_END = 13,
    CELL_TURN = 14,
    CELL_ABOUT_TO_LAND = 15,
    CELL_LANDING = 16,
    CELL_LANDING_LAST = 19,
    CELL_DEAD = 16,
};

const CreatureLook behemoth_look = {
    .layer = -5,
    .work_slots = 8,
    .float_slots = 11,
    .update = behemoth_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = behemoth_hit,
    .draw = behemoth_draw,
    .post_update = behemoth_post_update,
};

void play(Sound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, CREATURE_SOUND_PRIORITY, s.volume, s.pitch, 0.5f);
}

void orient_by_facing(Task* t)
{
    t->orient = creature_facing_right(t) ? CREATURE_MIRROR : 0;
}

// The wait ends when the count exceeds the limit, not when it equals it: with a period of 6 a
// single wait takes 7 frames. The count is cleared only on success, so a state that begins a wait
// must zero it first or it inherits frames from the state before.
bool period_over(Task* t, int32_t periods = 1)
{
    if (t->work[BEHEMOTH_WORK_COUNT] <= periods * t->work[BEHEMOTH_WORK_PERIOD])
        return false;
    t->work[BEHEMOTH_WORK_COUNT] = 0;
    return true;
}

void dust(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + DUST_X, t->y + DUST_Y, DUST_W);
}

void start_falling(Task* t)
{
    t->work[BEHEMOTH_WORK_COUNT] = 0;
    t->anim_seq = CELL_FALL;
    t->floats[BEHEMOTH_FLOAT_VY] = 0.0f;
    t->state = BEHEMOTH_FALLING;
}

// Walked off a ladder or a turn: the ladder count starts again.
void off_ladder(Task* t)
{
    t->work[BEHEMOTH_WORK_LEFT_LADDER] = LEFT_LADDER;
    t->work[BEHEMOTH_WORK_WALKED] = 0;
}

// Expects a negative d, the depth the feet have sunk into the floor, so adding it lifts the
// creature back onto the surface. The landing sounds are left to the callers because a hop and a
// fall differ there.
void land(Task* t, float d)
{
    t->y += d;
    t->state = BEHEMOTH_LANDED;
    t->work[BEHEMOTH_WORK_COUNT] = 0;
    t->anim_seq = CELL_LANDING;
    dust(t, DUST_LAND);
    fade_start_shake(SHAKE_FRAMES);
}

float feet_floor(Task* t, float y_offset)
{
    return coll_floor_distance(nullptr, t, FEET_X, y_offset, FEET_W, FEET_H);
}

// Steps of 0.25 from either starting speed, -6 or 0, hit 8.5 exactly, so the test before the
// addition never lets the speed overshoot the limit.
void fall_faster(Task* t)
{
    float& vy = t->floats[BEHEMOTH_FLOAT_VY];
    if (vy < FALL_MAX)
        vy += FALL_STEP;
}

// The ladder in this 20-pixel column, taken by chance: true when it got on.
bool ladder_choice(Task* t)
{
    const int32_t n = int16_t(t->x);
    // With x at 247 the remainder is 7, so the test passes; at 253 it is 13 and fails. The walked
    // count restarts after a ladder or a landing, which keeps the creature from climbing straight
    // back onto the ladder it has just left.
    if (n % LADDER_COLUMN >= LADDER_HALF || t->work[BEHEMOTH_WORK_WALKED] <= LADDER_AFTER)
        return false;
    const float column = float(n - n % LADDER_COLUMN);
    if (coll_area_one_at_feet_ahead(t, 0, 0, 40, 60)) {
        // Two values out of ten take the ladder. The draw is repeated on each walking frame that
        // gets this far, so a slow creature has more chances per column. A refused way up also
        // ends the search, without trying the way down.
        const int r = rng_below(10);
        if (r != 3 && r != 7)
            return false;
        t->anim_seq = CELL_CLIMB;
        t->orient = 0;
        t->state = BEHEMOTH_CLIMBING_UP;
        t->work[BEHEMOTH_WORK_COUNT] = 0;
        // Aligns x with the ladder: from 247 it becomes 240 if the cell at that column reads 1,
        // else 260.
        t->x = coll_cell_at(column - t->draw_x, t->y - t->draw_y) == 1 ? column : column + LADDER_COLUMN;
        return true;
    }
    if (!coll_area_one_below_ahead(t, 0, 0, 40, 60))
        return false;
    const int r = rng_below(10);
    if (r != 5 && r != 9)
        return false;
    t->anim_seq = CELL_LADDER_END;
    t->orient = 0;
    t->state = BEHEMOTH_MOUNTING_DOWN;
    t->work[BEHEMOTH_WORK_COUNT] = 0;
    // The cell is probed from the old y, so this has to come before the 20-pixel step down.
    t->x = coll_cell_at(column - t->draw_x, t->y - t->draw_y + LADDER_BELOW) == 1 ? column : column + LADDER_COLUMN;
    t->y += LADDER_STEP_DOWN;
    return true;
}

bool hop_at_player(Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float d = player_ref->base_y - t->y;
    if (!(d > HOP_ABOVE && d < HOP_BELOW))
        return false;
    const float a = creature_facing_right(t) ? player_ref->base_x - t->x : t->x - player_ref->base_x;
    // The reach grows with speed: 19.2 pixels at 0.32 and 57.6 at 0.96. A player behind, or at
    // exactly the same x, doesn't set off a hop.
    if (!(a > 0.0f && a < HOP_REACH * t->floats[BEHEMOTH_FLOAT_SPEED]))
        return false;
    // Stored now but not applied until the crouch is over, as the hop step leaves y alone while
    // the crouch cell shows.
    t->floats[BEHEMOTH_FLOAT_VY] = HOP_RISE;
    t->state = BEHEMOTH_HOPPING;
    t->work[BEHEMOTH_WORK_COUNT] = 0;
    t->anim_seq = CELL_CROUCH;
    return true;
}

void walking(Task* t)
{
    const uint8_t r = coll_move_simple(uint8_t(creature_facing_right(t)), t, t->floats[BEHEMOTH_FLOAT_SPEED], MOVE_X, MOVE_Y,
                                       MOVE_W, MOVE_H);
    t->work[BEHEMOTH_WORK_WALKED]++;
    if (r != 0) {
        t->anim_seq = CELL_TURN;
        t->state = BEHEMOTH_TURNING;
        t->work[BEHEMOTH_WORK_COUNT] = 0;
        t->work[BEHEMOTH_WORK_TURN_STEP] = 0;
        return;
    }
    // The ladder is tried first, so one that is taken rules out a hop in the same frame. Either
    // choice sets its own cell, hence the return before the walk cycle can change it.
    if (ladder_choice(t) || hop_at_player(t))
        return;
    if (period_over(t))
        t->anim_seq = t->anim_seq >= CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
}

// Takes two periods. The picture flips after the first and the facing word after the second, so
// the guard still covers the old side while the creature already looks the other way.
void turning(Task* t)
{
    if (!period_over(t))
        return;
    if (++t->work[BEHEMOTH_WORK_TURN_STEP] == 1) {
        t->orient ^= CREATURE_MIRROR;
    } else if (t->work[BEHEMOTH_WORK_TURN_STEP] == 2) {
        t->work[CREATURE_WORK_FACING] ^= 1;
        t->anim_seq = 0;
        t->state = BEHEMOTH_WALKING;
    }
}

// Forward while airborne, held on the screen and out of walls.
void drift(Task* t)
{
    const float step = HOP_DRIFT * t->floats[BEHEMOTH_FLOAT_SPEED];
    if (creature_facing_right(t)) {
        t->x += step;
        if (t->x - t->draw_x > SCREEN_RIGHT) {
            t->x = t->draw_x + SCREEN_RIGHT;
        } else {
            // The wall distance is signed by side: negative pushes back from a wall on the right,
            // positive from one on the left. A creature just clamped to the screen edge skips this
            // test.
            const float w = coll_wall_distance(nullptr, t, MOVE_X, MOVE_Y, 1, int32_t(MOVE_W), int32_t(MOVE_H));
            if (w < 0.0f)
                t->x += w;
        }
    } else {
        t->x -= step;
        if (t->x - t->draw_x < 0.0f) {
            t->x = t->draw_x;
        } else {
            const float w = coll_wall_distance(nullptr, t, MOVE_X, MOVE_Y, 0, int32_t(MOVE_W), int32_t(MOVE_H));
            if (w > 0.0f)
                t->x += w;
        }
    }
}

bool hopping(Task* t)
{
    if (t->anim_seq == CELL_CROUCH) {
        if (period_over(t, CROUCH_PERIODS)) {
            t->anim_seq = CELL_RISE;
            dust(t, DUST_PUSH);
            play(SOUND_HOP);
        }
        return true;
    }
    // This frame moves with the speed from before gravity is added, and the tests below use the
    // same value.
    const float vy = t->floats[BEHEMOTH_FLOAT_VY];
    t->y += vy;
    t->floats[BEHEMOTH_FLOAT_RIDE_VY] = vy;
    if (t->y - t->draw_y > SCREEN_AIR_BOTTOM)
        return false;
    if (t->y - t->draw_y < 0.0f) {
        t->y = t->draw_y;
    } else {
        // A ceiling pushes the body down but leaves the speed alone, so the creature stays pressed
        // against it until gravity turns the speed positive.
        const float c = coll_ceiling_distance(t, FEET_X, MOVE_Y, FEET_W);
        if (c > 0.0f)
            t->y += c;
        // The floor is tested only on the way down; otherwise the floor it jumps from could end
        // the hop at once.
        if (vy > 0.0f) {
            if (t->anim_seq == CELL_RISE)
                t->anim_seq = CELL_FALL;
            const float d = feet_floor(t, MOVE_Y);
            if (d < 0.0f) {
                land(t, d);
                play(SOUND_HOP_LANDS);
                return true;
            }
            // The same feet box 40 pixels lower: a floor found there changes the picture, not the
            // state.
            if (feet_floor(t, LOW_FEET_Y) < 0.0f)
                t->anim_seq = CELL_ABOUT_TO_LAND;
        }
    }
    fall_faster(t);
    drift(t);
    return true;
}

// Unlike the hop, this adds gravity before moving, so the first frame drops 0.25 pixels, and there
// is no sideways drift.
bool falling(Task* t)
{
    fall_faster(t);
    t->floats[BEHEMOTH_FLOAT_RIDE_VY] = t->floats[BEHEMOTH_FLOAT_VY];
    t->y += t->floats[BEHEMOTH_FLOAT_VY];
    if (t->y - t->draw_y > SCREEN_AIR_BOTTOM)
        return false;
    const float d = feet_floor(t, MOVE_Y);
    if (d < 0.0f) {
        land(t, d);
        play(SOUND_FALL_LANDS);
        play(SOUND_FALL_THUD);
    } else if (feet_floor(t, LOW_FEET_Y) < 0.0f) {
        t->anim_seq = CELL_ABOUT_TO_LAND;
    }
    return true;
}

void climbing(Task* t)
{
    const bool down = t->state == BEHEMOTH_CLIMBING_DOWN;
    switch (coll_vertical_probe(t, down, t->floats[BEHEMOTH_FLOAT_SPEED], 0, 0, 40, 60)) {
    case COLL_VPROBE_STOPPED:
        // Cells 9 to 11 cycle forwards on the way up and backwards on the way down.
        if (period_over(t)) {
            if (down)
                t->anim_seq = t->anim_seq <= CELL_CLIMB ? uint16_t(CELL_CLIMB_LAST) : uint16_t(t->anim_seq - 1);
            else
                t->anim_seq = t->anim_seq >= CELL_CLIMB_LAST ? uint16_t(CELL_CLIMB) : uint16_t(t->anim_seq + 1);
        }
        break;
    case COLL_VPROBE_LANDED:
        off_ladder(t);
        // Climbing clears the mirror bit, so it has to be rebuilt from the facing word on leaving
        // the ladder.
        orient_by_facing(t);
        if (down) {
            t->anim_seq = 0;
            t->state = BEHEMOTH_WALKING;
        } else {
            t->work[BEHEMOTH_WORK_COUNT] = 0;
            t->anim_seq = CELL_LADDER_END;
            t->state = BEHEMOTH_LEAVING_TOP;
        }
        break;
    case COLL_VPROBE_HELD:
        t->work[BEHEMOTH_WORK_COUNT] = 0;
        // A blocked climb reverses instead of waiting, and the creature goes back the way it came.
        t->state = down ? BEHEMOTH_CLIMBING_UP : BEHEMOTH_CLIMBING_DOWN;
        break;
    default:
        orient_by_facing(t);
        off_ladder(t);
        t->anim_seq = CELL_FALL;
        t->floats[BEHEMOTH_FLOAT_VY] = 0.0f;
        t->state = BEHEMOTH_FALLING;
        break;
    }
}

void landed(Task* t)
{
    // The first landing cell holds for five periods and the other three for one each. With a
    // period of 6 that is 31 + 3 * 7 = 52 frames.
    if (!period_over(t, t->anim_seq == CELL_LANDING ? LANDING_PERIODS : 1))
        return;
    if (t->anim_seq < CELL_LANDING_LAST) {
        t->anim_seq++;
        return;
    }
    off_ladder(t);
    if (t->work[BEHEMOTH_WORK_GUARD] > 0) {
        t->state = BEHEMOTH_WALKING;
        t->anim_seq = 0;
    } else {
        t->anim_seq = CELL_STAGGER;
        t->state = BEHEMOTH_STAGGERING;
    }
}

void staggering(Task* t, float start_x)
{
    float& speed = t->floats[BEHEMOTH_FLOAT_STAGGER];
    if (speed > 0.0f) {
        // Slides away from the side it faces at 1.5, 1.25 and so on down to 0.25: 5.25 pixels over
        // six frames without a wall.
        coll_move(t, uint8_t(!creature_facing_right(t)), speed, MOVE_X, MOVE_Y, MOVE_W, MOVE_H, 1, 0);
        speed = std::max(speed - STAGGER_SLOW, 0.0f);
        // The update returns straight after this state, past the common exit, so the displacement
        // has to be written here.
        t->floats[BEHEMOTH_FLOAT_DX] = t->x - start_x;
    }
    t->anim_seq = CELL_STAGGER;
    if (!period_over(t, STAGGER_PERIODS))
        return;
    t->state = BEHEMOTH_WALKING;
    t->work[BEHEMOTH_WORK_GUARD] = t->ints[6];
    t->anim_seq = 0;
    // A guard broken in mid-turn may leave the picture flipped and the facing word not; taking the
    // facing from the picture makes them agree again.
    t->work[CREATURE_WORK_FACING] = (t->orient & CREATURE_MIRROR) != 0 ? 1 : 0;
}

// The floor under a creature on the ground: followed within 10 pixels, else it
// falls. False when that took it off the screen's bottom.
enum class Snap { on_floor, falls, gone };
Snap floor_snap(Task* t)
{
    const float d = coll_floor_distance(nullptr, t, MOVE_X, MOVE_Y, int32_t(MOVE_W), int32_t(MOVE_H));
    // A floor 4 pixels lower is followed by adding 4; one 12 pixels lower starts a fall.
    if (!(d > -SNAP && d < SNAP)) {
        start_falling(t);
        return Snap::falls;
    }
    t->y += d;
    const float sy = t->y - t->draw_y;
    if (sy < 0.0f) {
        t->y = t->draw_y;
        start_falling(t);
        return Snap::falls;
    }
    return sy > SCREEN_SNAP_BOTTOM ? Snap::gone : Snap::on_floor;
}

// Used as the rule's before_damage hook when the guard took the blow; it gives 0 whatever the
// damage was.
int32_t no_damage(Task*, int32_t)
{
    return 0;
}

// A blow on the guard from the side it faces spends guard points; the last one
// breaks it and the creature staggers. True when the guard took the blow.
bool guard_takes(Task* t)
{
    if (t->attack_hit != 1 || t->state == BEHEMOTH_STAGGERING)
        return false;
    const int side = obj_hit_side(t, SIDE_AT);
    if (side != (creature_facing_right(t) ? 1 : 0))
        return false;
    int32_t& guard = t->work[BEHEMOTH_WORK_GUARD];
    // With 10 points left, a blow of 4 leaves 6 and the guard holds; a blow of 10 or more breaks
    // it. The breaking blow still counts as taken, so its excess isn't passed on to life.
    if (t->hit_kind == GUARD_BREAKER)
        guard = 0;
    else
        guard -= t->damage;
    const CreatureRect& g = creature_facing_right(t) ? GUARD_RIGHT : GUARD_LEFT;
    if (guard > 0) {
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        fx_spawn_hit_spark(t, t->x + g.x, t->y + g.y, g.width, g.height, 0);
        return true;
    }
    se_play(SOUND_GUARD_BROKEN, CREATURE_SOUND_PRIORITY);
    fx_spawn_hit_spark(t, t->x + g.x, t->y + g.y, g.width, g.height, 2);
    t->work[BEHEMOTH_WORK_COUNT] = 0;
    t->state = BEHEMOTH_STAGGERING;
    t->floats[BEHEMOTH_FLOAT_STAGGER] = STAGGER_SPEED;
    return true;
}

}  // namespace

void behemoth_create(Task* t)
{
    creature_init(t, behemoth_look);
    const int32_t level = t->ints[2];
    // Level 0 gives a period of 6 and speed 0.32, level 2 a period of 4 and speed 0.96: higher
    // levels both move and animate faster.
    t->work[BEHEMOTH_WORK_PERIOD] = PERIOD_BASE - level;
    t->work[BEHEMOTH_WORK_GUARD] = t->ints[6];
    t->floats[BEHEMOTH_FLOAT_SPEED] = SPEED_STEP * float(level + 1);
    t->opt_bits = 0;  // no damage zone meets its body
}

bool behemoth_update(Task* t)
{
    obj_refresh_scroll(t);
    const float x0 = t->x, y0 = t->y;
    // Cleared first because several states return before the common exit and would otherwise leave
    // last frame's displacement standing.
    t->floats[BEHEMOTH_FLOAT_DX] = 0.0f;
    t->floats[BEHEMOTH_FLOAT_DY] = 0.0f;
    t->work[BEHEMOTH_WORK_COUNT]++;
    if (t->work[BEHEMOTH_WORK_WINDOW] > 0)
        t->work[BEHEMOTH_WORK_WINDOW]--;
    const int32_t state = t->state;
    // Airborne, climbing and staggering states skip the floor test; it would pull a rising hop
    // back to the ground or drop a climber off its ladder.
    if (state == BEHEMOTH_WALKING || state == BEHEMOTH_TURNING || state == BEHEMOTH_LANDED) {
        const Snap s = floor_snap(t);
        if (s == Snap::gone)
            return false;
        if (s == Snap::falls) {
            if (state == BEHEMOTH_WALKING) {
                t->floats[BEHEMOTH_FLOAT_DX] = t->x - x0;
                t->floats[BEHEMOTH_FLOAT_DY] = t->y - y0;
            }
            return true;
        }
    }
    bool alive = true;
    switch (state) {
    case BEHEMOTH_WALKING:
        walking(t);
        break;
    case BEHEMOTH_TURNING:
        turning(t);
        return true;
    case BEHEMOTH_HOPPING:
        alive = hopping(t);
        break;
    case BEHEMOTH_FALLING:
        alive = falling(t);
        break;
    case BEHEMOTH_CLIMBING_UP:
    case BEHEMOTH_CLIMBING_DOWN:
        climbing(t);
        return true;
    case BEHEMOTH_LANDED:
        landed(t);
        return true;
    case BEHEMOTH_STAGGERING:
        staggering(t, x0);
        return true;
    case BEHEMOTH_MOUNTING_DOWN:
        if (period_over(t, PAUSE_PERIODS)) {
            t->state = BEHEMOTH_CLIMBING_DOWN;
            t->anim_seq = CELL_CLIMB;
            t->orient = 0;
        }
        return true;
    case BEHEMOTH_LEAVING_TOP:
        if (period_over(t, PAUSE_PERIODS)) {
            t->y -= LADDER_TOP_STEP;
            off_ladder(t);
            t->state = BEHEMOTH_WALKING;
            t->anim_seq = 0;
            orient_by_facing(t);
        }
        return true;
    default: {
        const bool first = t->anim_seq != CELL_DEAD;
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
    // The common exit: the displacement a rider is carried by.
    t->floats[BEHEMOTH_FLOAT_DX] = t->x - x0;
    t->floats[BEHEMOTH_FLOAT_DY] = t->y - y0;
    return alive;
}

void behemoth_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    int32_t contact = t->ints[4];
    // The crouch counts as a hop but still holds a negative speed, so ints[7] replaces ints[4]
    // only once the creature is on its way down.
    const bool coming_down = (t->state == BEHEMOTH_HOPPING && t->floats[BEHEMOTH_FLOAT_VY] > 0.0f) ||
                             t->state == BEHEMOTH_FALLING;
    if (coming_down)
        contact = t->ints[7];
    creature_register_pair(t, BODY, contact);
    // The guard box exists only in these grounded states, on the faced side and in screen
    // coordinates.
    if (t->state == BEHEMOTH_WALKING || t->state == BEHEMOTH_TURNING || t->state == BEHEMOTH_LANDED) {
        const CreatureRect& g = creature_facing_right(t) ? GUARD_RIGHT : GUARD_LEFT;
        hitbox_add(0, t, t->x - t->draw_x + g.x, t->y - t->draw_y + g.y, g.width, g.height, 0, HITBOX_WEAPON_TARGET);
    }
}

bool behemoth_hit(Task* t)
{
    // While the window runs, the direction test isn't even called. An accepted hit sets it to 60,
    // and the update counts it down by one a frame.
    if (t->work[BEHEMOTH_WORK_WINDOW] < 1 &&
        obj_accept_hit_from_direction(t, t->floats[BEHEMOTH_FLOAT_DX], t->floats[BEHEMOTH_FLOAT_DY]))
        t->work[BEHEMOTH_WORK_WINDOW] = WINDOW;
    // Must run before the general hit handling, because its answer decides whether the rule
    // cancels the damage.
    const bool guarded = guard_takes(t);
    const HitRule rule = {.spark = BODY,
                          .before_damage = guarded ? no_damage : nullptr,
                          .dying_state = BEHEMOTH_DYING,
                          .point_x = 20.0f,
                          .point_y = 35.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

void behemoth_draw(Task* t)
{
    creature_draw_cell(t, BEHEMOTH_SET, 0.0f, 0.0f, 0.0f, DRAW_Y);
}
