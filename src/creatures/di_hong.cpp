/*
 * Drives a creature through walking, turning, rising, flying, turning in the air and sinking, one
 * handler per update. The moving handlers change the position, ask the collision probes how far to
 * push it back, and let what was met pick the next state. In flight the visible height is y plus a
 * sine offset; drawing, boxes and probes add that offset, and it is folded into y whenever flight
 * ends. DI_HONG_FLOAT_CLIMB links rising and sinking: the one adds to it, the other takes from it,
 * and passing zero sends the creature up again.
 */
#include "creatures/di_hong.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float WALK_STEP = 0.07f, FLY_STEP = 0.1f;
constexpr int32_t DELAY_BASE = 16, DELAY_STEP = 2;
constexpr int DRAW_RANGE = 10;
// A failed draw subtracts the retry instead of clearing the count: 241 - 60 = 181, so the next
// draw comes 60 walking updates later.
constexpr int32_t TAKE_OFF_AFTER = 241, TAKE_OFF_RETRY = 60;
constexpr float TAKE_OFF_TOP = 50.0f;
constexpr int32_t SINK_AFTER = 361, SINK_RETRY_LOW = 60, SINK_RETRY = 120;
constexpr float SINK_LOWEST = 400.0f;
// A full sink goes 30 down and a full rise 20 up, so an undisturbed round ends about 10 lower than
// it began and brings the creature nearer the ground.
constexpr float CLIMB_STEP = 0.1f, CLIMB_TOP = 20.0f, SINK_DEPTH = 30.0f;
constexpr int32_t BEAT = 2, AIR_BEAT = 3;
constexpr int32_t WAVE_STEP = 2;
constexpr float WAVE_HEIGHT = 10.0f;
constexpr float RIGHT_EDGE = 600.0f, WAVE_BOTTOM = 440.0f, SINK_BOTTOM = 640.0f;
constexpr float LAND_LIFT = 2.0f;
// The beat and air-turn "last" cells are the last ones that step on by one, so cells 11 and 15 are
// still shown before the wrap.
constexpr uint16_t CELL_LAST_WALK = 5, CELL_TURN = 6, CELL_TURN_END = 8, CELL_BEAT = 8, CELL_LAST_BEAT = 10,
                   CELL_AIR_TURN = 12, CELL_LAST_AIR_TURN = 14, AIR_TURN_CELLS = 4;
// Probe boxes: the walk's, and the air's (their y rides the wave).
constexpr CreatureRect WALK_BOX = {6.0f, 10.0f, 28.0f, 30.0f};
constexpr float AIR_X = 11.0f, AIR_Y = 10.0f;
// The rising probe ends at 10 + 28 = 38, two short of the walk box's bottom at 40. That keeps the
// ground it is just leaving from counting as a landing.
constexpr int32_t AIR_WIDTH = 18, RISE_FLOOR_HEIGHT = 28, AIR_FLOOR_HEIGHT = 30;
constexpr float WALL_X = 10.0f, WALL_Y = 10.0f;
constexpr int32_t WALL_WIDTH = 20, WALL_HEIGHT = 30;
constexpr CreatureRect BODY = {5.0f, 10.0f, 30.0f, 30.0f};  // y below the wave's offset
constexpr float DEFEAT_AT = 20.0f;

const CreatureLook di_hong_look = {
    .anim_set = DI_HONG_SET,
    .work_slots = 7,
    .float_slots = 4,
    .update = di_hong_update,
    .after_hit = di_hong_hit,
    .draw = di_hong_draw,
    .post_update = di_hong_post_update,
};

// Cell steps use the shared timer that di_hong_update advances. DI_HONG_WORK_TIMER is a separate
// count that leads to the take-off and sink draws.
bool cell_due(Task* t)
{
    return creature_timer_over(t, t->work[DI_HONG_WORK_DELAY]);
}

void wing_beat(Task* t)
{
    if (++t->work[DI_HONG_WORK_BEAT] <= BEAT)
        return;
    t->work[DI_HONG_WORK_BEAT] = 0;
    // Steps every third update, 8, 9, 10, 11, 8. A cell left over from the air turn, such as 12,
    // also goes back to 8.
    t->anim_seq = t->anim_seq > CELL_LAST_BEAT ? CELL_BEAT : uint16_t(t->anim_seq + 1);
}

// Resets the walk's counters and cell only. The caller must already have put y on the floor and
// cleared the wave offset, or the walker would stay drawn off its position.
void to_walking(Task* t)
{
    t->work[CREATURE_WORK_TIMER] = 0;
    t->floats[DI_HONG_FLOAT_CLIMB] = 0.0f;
    t->anim_seq = 0;
    t->work[DI_HONG_WORK_TIMER] = 0;
    t->state = DI_HONG_WALKING;
}

// The callers read a positive result as the depth into a ceiling, to be added to y; floor_under
// answers negative when the probe is in the floor.
float ceiling(Task* t, float wave)
{
    return coll_ceiling_distance(t, AIR_X, AIR_Y + wave, AIR_WIDTH);
}
float floor_under(Task* t, float wave, int32_t height)
{
    return coll_floor_distance(nullptr, t, AIR_X, AIR_Y + wave, AIR_WIDTH, height);
}

void walk(Task* t)
{
    t->work[DI_HONG_WORK_TIMER]++;
    const CreatureRect& b = WALK_BOX;
    if (coll_move(t, uint8_t(creature_facing_right(t)), t->floats[DI_HONG_FLOAT_WALK], b.x, b.y, b.width, b.height, 0, 1) !=
        COLL_MOVE_FREE) {
        // Gives the first turning cell its full delay. DI_HONG_WORK_TIMER is left alone, so the
        // take-off count goes on after the turn.
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = CELL_TURN;
        t->state = DI_HONG_TURNING;
        return;
    }
    if (cell_due(t))
        t->anim_seq = t->anim_seq >= CELL_LAST_WALK ? 0 : uint16_t(t->anim_seq + 1);
    int32_t& timer = t->work[DI_HONG_WORK_TIMER];
    if (timer < TAKE_OFF_AFTER)
        return;
    // Take-off needs a 2 or an 8 and a screen height of at least 50, which leaves room for the
    // climb of 20.
    if (!creature_draw_among(rng_below(DRAW_RANGE), {2, 8}) || creature_screen_y(t) < TAKE_OFF_TOP) {
        timer -= TAKE_OFF_RETRY;
        return;
    }
    t->floats[DI_HONG_FLOAT_WAVE] = 0.0f;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->floats[DI_HONG_FLOAT_CLIMB] = 0.0f;
    timer = 0;
    t->work[DI_HONG_WORK_BEAT] = 0;
    t->work[DI_HONG_WORK_PHASE] = 0;
    t->anim_seq = CELL_BEAT;
    t->state = DI_HONG_RISING;
}

void turn(Task* t)
{
    if (!cell_due(t))
        return;
    // Cells 6 and 7 each last one delay. On reaching 8 the facing flips and cell 0 replaces it
    // within the same update.
    if (++t->anim_seq < CELL_TURN_END)
        return;
    creature_turn(t);
    t->anim_seq = 0;
    t->state = DI_HONG_WALKING;
}

void rise(Task* t)
{
    wing_beat(t);
    float& climb = t->floats[DI_HONG_FLOAT_CLIMB];
    climb += CLIMB_STEP;
    t->y -= CLIMB_STEP;
    const float sy = creature_screen_y(t);
    if (sy < 0.0f) {
        // Pushes it back to the screen's top and takes the same distance off the climb: with sy =
        // -0.1 and climb 5.0, y gains 0.1 and climb becomes 4.9. Sinking then returns it to the
        // height the climb started from.
        t->y -= sy;
        climb += sy;
        t->state = DI_HONG_SINKING;
        return;
    }
    const float up = ceiling(t, 0.0f);
    if (up > 0.0f) {
        t->y += up;
        climb -= up;
        t->state = DI_HONG_SINKING;
        return;
    }
    const float down = floor_under(t, 0.0f, RISE_FLOOR_HEIGHT);
    if (down < 0.0f) {
        // The extra 2 makes up for the shorter rising probe, so the walk box's bottom, not the
        // probe's, ends on the floor.
        t->y += down - LAND_LIFT;
        to_walking(t);
        return;
    }
    if (climb > CLIMB_TOP)
        t->state = DI_HONG_FLYING;
}

void start_air_turn(Task* t)
{
    t->anim_seq = CELL_AIR_TURN;
    t->state = DI_HONG_AIR_TURNING;
}

void fly_on(Task* t)
{
    const float wave = t->floats[DI_HONG_FLOAT_WAVE];
    const float speed = t->floats[DI_HONG_FLOAT_FLY];
    // The screen edge is tested before the wall, so one update starts at most one turn. Walls are
    // probed at the wave's height; the distance is negative going right and positive going left,
    // so adding it backs the creature out either way.
    if (creature_facing_right(t)) {
        t->x += speed;
        if (creature_screen_x(t) > RIGHT_EDGE) {
            t->x = t->draw_x + RIGHT_EDGE;
            start_air_turn(t);
        } else if (const float d = coll_wall_distance(nullptr, t, WALL_X, WALL_Y + wave, 1, WALL_WIDTH, WALL_HEIGHT);
                   d < 0.0f) {
            t->x += d;
            start_air_turn(t);
        }
    } else {
        t->x -= speed;
        if (creature_screen_x(t) < 0.0f) {
            t->x = t->draw_x;
            start_air_turn(t);
        } else if (const float d = coll_wall_distance(nullptr, t, WALL_X, WALL_Y + wave, 0, WALL_WIDTH, WALL_HEIGHT);
                   d > 0.0f) {
            t->x += d;
            start_air_turn(t);
        }
    }
}

// The wave and what it meets: true when a ceiling or a floor ended the flight.
// A ceiling sends it sinking (the air turn's cells back to the beat's first).
bool wave(Task* t, uint16_t ceiling_cells)
{
    int32_t& phase = t->work[DI_HONG_WORK_PHASE];
    phase += WAVE_STEP;
    if (phase > 360)
        phase -= 360;
    float& offset = t->floats[DI_HONG_FLOAT_WAVE];
    offset = WAVE_HEIGHT * std::sin(float(phase) * PI / 180.0f);
    // Keeps the visible height within 0 to 440 by moving y and leaving the sine untouched, so the
    // wave keeps its shape at the edge.
    const float low = creature_screen_y(t) + offset;
    if (low < 0.0f)
        t->y -= low;
    else if (low > WAVE_BOTTOM)
        t->y -= low - WAVE_BOTTOM;
    const float up = ceiling(t, offset);
    if (up > 0.0f) {
        t->y += offset + up;
        // Taking the offset off again makes the sink end 30 + up below the flight's centre line.
        // With offset -8 and up 3, y changes by -5 and the climb is 38, which ends at y + 33.
        t->floats[DI_HONG_FLOAT_CLIMB] = SINK_DEPTH - offset;
        offset = 0.0f;
        t->anim_seq = uint16_t(t->anim_seq - ceiling_cells);
        t->state = DI_HONG_SINKING;
        return true;
    }
    const float down = floor_under(t, offset, AIR_FLOOR_HEIGHT);
    if (down < 0.0f) {
        t->y += offset + down;
        offset = 0.0f;
        to_walking(t);
        return true;
    }
    return false;
}

void fly(Task* t)
{
    wing_beat(t);
    fly_on(t);
    // wave() runs after the sideways move, so a ceiling or a floor met now overrides an air turn
    // that fly_on has just started.
    if (wave(t, 0))
        return;
    int32_t& timer = t->work[DI_HONG_WORK_TIMER];
    if (++timer < SINK_AFTER)
        return;
    // A failed draw waits 120 more flying updates. A good draw below screen height 400 waits only
    // 60, since a sink from there would soon leave the screen.
    if (!creature_draw_among(rng_below(DRAW_RANGE), {2, 8})) {
        timer -= SINK_RETRY;
    } else if (creature_screen_y(t) > SINK_LOWEST) {
        timer -= SINK_RETRY_LOW;
    } else {
        // Makes the drawn height the real one before the offset is cleared; otherwise the picture
        // would jump by up to 10.
        t->y += t->floats[DI_HONG_FLOAT_WAVE];
        t->floats[DI_HONG_FLOAT_WAVE] = 0.0f;
        t->floats[DI_HONG_FLOAT_CLIMB] = SINK_DEPTH;
        t->work[CREATURE_WORK_TIMER] = 0;
        timer = 0;
        t->work[DI_HONG_WORK_PHASE] = 0;
        t->state = DI_HONG_SINKING;
    }
}

void air_turn(Task* t)
{
    // The creature bobs on but does not move sideways while turning, and the count towards the
    // next sink stands still.
    if (wave(t, AIR_TURN_CELLS))
        return;
    if (cell_due(t)) {
        int32_t& step = t->work[DI_HONG_WORK_AIR_TURN];
        // The first step flips the facing halfway through; the second returns to flight, mapping
        // cells 12..15 onto the beat's 8..11.
        if (++step == 1) {
            creature_turn(t);
        } else {
            t->anim_seq = uint16_t(t->anim_seq - AIR_TURN_CELLS);
            t->state = DI_HONG_FLYING;
            step = 0;
        }
    }
    int32_t& beat = t->work[DI_HONG_WORK_BEAT];
    if (++beat < AIR_BEAT)
        return;
    beat = 0;
    t->anim_seq = t->anim_seq > CELL_LAST_AIR_TURN ? CELL_AIR_TURN : uint16_t(t->anim_seq + 1);
}

void sink(Task* t)
{
    wing_beat(t);
    float& climb = t->floats[DI_HONG_FLOAT_CLIMB];
    climb -= CLIMB_STEP;
    t->y += CLIMB_STEP;
    // The depth is used up without meeting ground, so it rises again from a climb of about zero.
    if (climb < 0.0f) {
        t->state = DI_HONG_RISING;
        return;
    }
    const float sy = creature_screen_y(t);
    if (sy > SINK_BOTTOM) {
        t->y -= sy - SINK_BOTTOM;
        climb += sy - SINK_BOTTOM;
        t->state = DI_HONG_RISING;
        return;
    }
    const float up = ceiling(t, 0.0f);
    if (up > 0.0f) {
        // Being pushed down counts as sinking already done, so the level where the sink ends stays
        // the same.
        t->y += up;
        climb -= up;
    }
    const float down = floor_under(t, 0.0f, AIR_FLOOR_HEIGHT);
    if (down < 0.0f) {
        t->y += down;
        climb = 0.0f;
        t->anim_seq = 0;
        t->work[DI_HONG_WORK_TIMER] = 0;
        t->state = DI_HONG_WALKING;
    }
}

CreatureRect body(const Task* t)
{
    return {BODY.x, BODY.y + t->floats[DI_HONG_FLOAT_WAVE], BODY.width, BODY.height};
}

}  // namespace

void di_hong_create(Task* t)
{
    creature_init(t, di_hong_look);
    // Below level 0 the speeds would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    // The limit of 0 above also caps the delay at 16. Level 3 gives a delay of 10, a walk of 0.28
    // and a flight of 0.4.
    t->work[DI_HONG_WORK_DELAY] = DELAY_BASE - DELAY_STEP * s;
    t->floats[DI_HONG_FLOAT_WALK] = WALK_STEP * float(s + 1);
    t->floats[DI_HONG_FLOAT_FLY] = FLY_STEP * float(s + 1);
}

bool di_hong_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case DI_HONG_WALKING:
        walk(t);
        return true;
    case DI_HONG_TURNING:
        turn(t);
        return true;
    case DI_HONG_RISING:
        rise(t);
        return true;
    case DI_HONG_FLYING:
        fly(t);
        return true;
    case DI_HONG_AIR_TURNING:
        air_turn(t);
        return true;
    case DI_HONG_SINKING:
        sink(t);
        return true;
    default: {
        // The dead cell doubles as the mark: only the first dying update finds another cell, so
        // the first step runs once.
        const bool first = t->anim_seq != DI_HONG_CELL_DEAD;
        t->anim_seq = DI_HONG_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void di_hong_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, body(t), t->ints[4]);
}

bool di_hong_hit(Task* t)
{
    const HitRule rule = {.spark = body(t),
                          .dying_state = DI_HONG_DYING,
                          .point_x = DEFEAT_AT,
                          .point_y = DEFEAT_AT,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

void di_hong_draw(Task* t)
{
    creature_draw_cell(t, DI_HONG_SET, 0.0f, 0.0f, 0.0f, t->floats[DI_HONG_FLOAT_WAVE]);
}
