/*
 * Runs a creature that walks its floor, stops to look about, or curls into a ball that rolls over
 * floors, walls and ceilings before it drops, slides and uncurls. hedge_update runs the step for
 * the current state once a call, and the steps pick the next state themselves. While rolling,
 * hedge_roll_step spends the velocity left by the call before, fits the ball to its surface and
 * then sets the velocity for the next call. Facing, the surface slot and the roll speed decide
 * that velocity between them, so a surface must be stored before run_along is called. The
 * animation cell is shared state too: it times several changes and selects the hit box and the way
 * of drawing.
 */
#include "creatures/hedge.h"

#include <algorithm>
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

// The two speeds are multiplied by level + 1, the gain is not. At level 0 the roll goes 0.55,
// 0.80, 1.05, 1.30, 1.55, 1.65, so five calls of grow_roll reach the top. SPIN_PER_SPEED is
// degrees for each pixel of speed: 1.65 turns the ball about 9.4 degrees a frame.
constexpr float WALK_SPEED = 0.55f, TOP_SPEED = 1.65f, ROLL_GAIN = 0.25f, SPIN_PER_SPEED = 5.7f;
constexpr float SLIDE_LOSS = 0.35f, DROP_GRAVITY = 0.23f, DROP_FALL_MAX = 9.0f;
constexpr float AIR_GRAVITY = 0.35f, AIR_FALL_MAX = 7.8f;
constexpr int32_t BASE_DELAY = 7;
constexpr int32_t WALK_DRAW_AFTER = 180, ROLL_DRAW_AFTER = 300, DRAW_RETRY = 30, LOOK_STEP = 30;
// Limits for the object's left and top on the screen, not its far sides: a 40-pixel ball at 600
// ends at 640. A flying ball may go 40 pixels further right than a rolling one.
constexpr float RIGHT_EDGE = 600.0f, BOTTOM_EDGE = 440.0f, AIR_RIGHT_EDGE = 640.0f;
constexpr uint16_t LAST_WALK_CELL = 5, LOOK_CELL = 6, LOOK_CELL_2 = 7, LOOK_BASE_CELL = 8, TURN_CELL = 10;
constexpr uint16_t CURL_CELL = 11, DROP_CELL = 13;
constexpr float ROLL_PITCH = 200.0f;
constexpr CreatureRect BALL = {0, 0, 40, 40}, WALKER = {5, 0, 30, 40};

// Six work and six float slots are what the code below uses, so a further slot needs a higher
// count here.
const CreatureLook hedge_look = {
    .sheet = CreatureSheet::system2,
    .work_slots = 6,
    .float_slots = 6,
    .update = hedge_update,
    .after_hit = hedge_hit,
    .draw = hedge_draw,
    .post_update = hedge_register_hitboxes,
};

bool in(uint8_t c, uint8_t lo, uint8_t hi)
{
    return c >= lo && c <= hi;
}

// These are exactly the cells for which floor_slope gives 120, 135 or 150, and rising_left holds
// those for 210, 225 and 240. flat_edges uses both to tell a slope ahead from a wall, so a cell
// added to one table belongs in the other as well.
bool rising_right(uint8_t c)
{
    return c == 0x81 || c == 0x83 || c == 0x84 || c == 0x87 || c == 0x88 || c == 0x8D || c == 0x8F || c == 0x90 ||
           c == 0x93 || c == 0x94 || c == 0xA0 || c == 0xA1 || in(c, 0xA4, 0xA7) || in(c, 0xAC, 0xAF);
}

bool rising_left(uint8_t c)
{
    return c == 0x82 || c == 0x85 || c == 0x86 || c == 0x89 || c == 0x8A || c == 0x8E || c == 0x91 || c == 0x92 ||
           c == 0x95 || c == 0x96 || c == 0xA2 || c == 0xA3 || in(c, 0xA8, 0xAB) || in(c, 0xB0, 0xB3);
}

// The slope angle in degrees for a facing-left ball; -1 on flat ground.
int32_t floor_slope(uint8_t c)
{
    // y grows downward, so 135 points left and down: a ball facing left descends this slope, and
    // one facing right climbs it at 315 once hedge_surface_angle has reversed the angle.
    if (c == 0x81 || c == 0x8D || c == 0xA0 || c == 0xA1) return 135;
    if (c == 0x82 || c == 0x8E || c == 0xA2 || c == 0xA3) return 225;
    if (c == 0x83 || c == 0x84 || c == 0x8F || c == 0x90 || in(c, 0xA4, 0xA7)) return 150;
    if (c == 0x85 || c == 0x86 || c == 0x91 || c == 0x92 || in(c, 0xA8, 0xAB)) return 210;
    if (c == 0x87 || c == 0x88 || c == 0x93 || c == 0x94 || in(c, 0xAC, 0xAF)) return 120;
    if (c == 0x89 || c == 0x8A || c == 0x95 || c == 0x96 || in(c, 0xB0, 0xB3)) return 240;
    return -1;
}

// Like floor_slope, for facing 0 and with -1 for a cell not listed. Under a ceiling facing 0 runs
// to the right, so 315 is right and up, and 45 right and down.
int32_t ceiling_slope(uint8_t c)
{
    switch (c) {
    case 0xB5: return 315;
    case 0xB6: return 45;
    case 0xB7: case 0xB8: return 330;
    case 0xB9: case 0xBA: return 30;
    case 0xBB: case 0xBC: return 300;
    case 0xBD: case 0xBE: return 60;
    default: return -1;
    }
}

float radians(float degrees)
{
    return degrees * float(M_PI) / 180.0f;
}

void set_velocity(Task* t, float vx, float vy)
{
    t->floats[HEDGE_FLOAT_VX] = vx;
    t->floats[HEDGE_FLOAT_VY] = vy;
}

// Splits the roll speed over the two axes, so a slope doesn't change the speed along it: 1.65 at
// 135 degrees gives about -1.17 across and 1.17 down.
void run_at(Task* t, float radians_angle)
{
    const float roll = t->floats[HEDGE_FLOAT_ROLL];
    set_velocity(t, std::cos(radians_angle) * roll, std::sin(radians_angle) * roll);
}

// Samples one cell at an offset from the ball's screen position and points the velocity along it.
// Meant for floor and ceiling only: hedge_surface_angle reads any mode but the floor as a ceiling.
void run_along(Task* t, float cell_x, float cell_y)
{
    const uint8_t cell = coll_cell_at(creature_screen_x(t) + cell_x, creature_screen_y(t) + cell_y);
    run_at(t, hedge_surface_angle(cell, t->work[CREATURE_WORK_FACING], t->work[HEDGE_WORK_SURFACE]));
}

// Facing is a sense of travel round the room: 1 runs right on the floor, up a right wall, left
// under the ceiling and down a left wall, and 0 the reverse. A corner therefore keeps it and only
// a screen edge flips it. The orientation is left alone.
void flip(Task* t)
{
    t->work[CREATURE_WORK_FACING] ^= 1;
}

void roll_sound()
{
    creature_play_pitched(HEDGE_SOUND_ROLL, ROLL_PITCH);
}

void dust(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + 20.0f, t->y + 40.0f, 40.0f);
}

void grow_roll(Task* t)
{
    t->floats[HEDGE_FLOAT_ROLL] = std::min(t->floats[HEDGE_FLOAT_ROLL] + ROLL_GAIN, t->floats[HEDGE_FLOAT_TOP]);
}

// The sense follows facing. fmod keeps the sign, so a negative angle is lifted by a full turn: 4
// less 9.4 becomes 354.6. hedge_draw relies on this, as it casts the angle to an unsigned type.
void spin(Task* t)
{
    float& a = t->floats[HEDGE_FLOAT_SPIN];
    const float turn = t->floats[HEDGE_FLOAT_ROLL] * SPIN_PER_SPEED;
    a += t->work[CREATURE_WORK_FACING] == 1 ? turn : -turn;
    a = std::fmod(a, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
}

void next_walk_cell(Task* t)
{
    t->anim_seq = t->anim_seq >= LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
}

void facing_from_orientation(Task* t)
{
    t->work[CREATURE_WORK_FACING] = (t->orient & CREATURE_MIRROR) ? 1 : 0;
}

// The roll starts from walking speed. Facing is read back from the orientation because looking()
// mirrors only the latter. HEDGE_WORK_WALKED isn't cleared: coming from walking it stands at 181,
// so the first draw in rolling() falls on its 120th counted frame, against the 301st after
// looking.
void curl_up(Task* t)
{
    t->work[CREATURE_WORK_TIMER] = 0;
    t->floats[HEDGE_FLOAT_ROLL] = t->floats[HEDGE_FLOAT_WALK];
    t->anim_seq = CURL_CELL;
    t->state = HEDGE_CURLING;
    facing_from_orientation(t);
}

// A 10-pixel column edge: down to x's own, or up to the next one (10 further on an edge).
float column_down(float x)
{
    return std::floor(x / 10.0f) * 10.0f;
}
float column_up(float x)
{
    return column_down(x) + 10.0f;
}

// The floor or ceiling has ended: the ball wraps round the edge onto the wall
// below or above it.
void wrap(Task* t, bool down_to_column, int32_t mode, float vy_sign)
{
    // The ball goes down or up by as many pixels as it is shifted sideways. Facing right off a
    // floor at x = 127.6: x is cut to 127 and set to 120, y grows by 7, and the ball runs down a
    // wall on its left.
    const float x = std::trunc(t->x);
    const float nx = down_to_column ? column_down(x) : column_up(x);
    t->x = nx;
    t->y += vy_sign * std::fabs(nx - x);
    t->work[HEDGE_WORK_SURFACE] = mode;
    set_velocity(t, 0.0f, vy_sign * t->floats[HEDGE_FLOAT_ROLL]);
}

// On the floor or the ceiling: the screen's edges turn it, a wall ahead takes it.
void flat_edges(Task* t, int32_t mode)
{
    const bool floor = mode == HEDGE_FLOOR;
    if (creature_screen_y(t) < 0.0f) {
        t->y = t->draw_y;
        flip(t);
    } else if (creature_screen_y(t) > BOTTOM_EDGE) {
        t->y = t->draw_y + BOTTOM_EDGE;
        flip(t);
    }
    // wrap() may already have put the ball on a wall in this same step; the wall tests below would
    // then act on the wrong surface.
    if (t->work[HEDGE_WORK_SURFACE] != mode)
        return;
    // Despite the name this is the sign of vy on the new wall: up when coming from the floor, down
    // when coming from the ceiling.
    const float up_wall = floor ? -1.0f : 1.0f;
    const bool right = (t->work[CREATURE_WORK_FACING] == 1) == floor;
    if (right) {
        if (creature_screen_x(t) > RIGHT_EDGE) {
            t->x = t->draw_x + RIGHT_EDGE;
            flip(t);
        } else if (!rising_right(coll_cell_at(creature_screen_x(t) + 41.0f, creature_screen_y(t) + 2.0f))) {
            // A right wall reports overlap as a negative distance and a left wall as a positive
            // one, so adding the distance pushes the ball out in both cases.
            const float w = coll_wall_distance(nullptr, t, floor ? 10.0f : 11.0f, 10.0f, 1, 20, 20);
            if (w < 0.0f) {
                t->x += w;
                set_velocity(t, 0.0f, up_wall * t->floats[HEDGE_FLOAT_ROLL]);
                t->work[HEDGE_WORK_SURFACE] = HEDGE_WALL_RIGHT;
                if (floor)
                    roll_sound();
            }
        }
    } else {
        if (creature_screen_x(t) < 0.0f) {
            t->x = t->draw_x;
            flip(t);
        } else if (!rising_left(coll_cell_at(creature_screen_x(t) - 1.0f, creature_screen_y(t) + 2.0f))) {
            const float w = coll_wall_distance(nullptr, t, 10.0f, 10.0f, 0, 20, 20);
            if (w > 0.0f) {
                t->x += w;
                set_velocity(t, 0.0f, up_wall * t->floats[HEDGE_FLOAT_ROLL]);
                t->work[HEDGE_WORK_SURFACE] = HEDGE_WALL_LEFT;
                if (floor)
                    roll_sound();
            }
        }
    }
}

// On a wall: the screen's top and bottom turn it, a ceiling or floor takes it;
// true when the wall has ended and it leaves diagonally.
bool on_wall(Task* t, int32_t mode)
{
    // Facing means opposite directions on the two walls: facing 1 climbs the right one and
    // descends the left one.
    const bool wall_left = mode == HEDGE_WALL_LEFT;
    const bool up = (t->work[CREATURE_WORK_FACING] == 1) != wall_left;
    const float roll = t->floats[HEDGE_FLOAT_ROLL];
    if (up) {
        if (creature_screen_y(t) < 0.0f) {
            t->y = t->draw_y;
            flip(t);
            // Needed beside the flip: on a wall no later step works out the velocity again, as
            // run_along does on floors and ceilings, so the old one would carry the ball back over
            // the edge.
            set_velocity(t, 0.0f, roll);
        } else {
            const float c = coll_ceiling_distance(t, 11.0f, 10.0f, 18);
            if (c > 0.0f) {
                t->y += c;
                t->work[HEDGE_WORK_SURFACE] = HEDGE_CEILING;
                if (wall_left)
                    roll_sound();
            }
        }
    } else {
        if (creature_screen_y(t) > BOTTOM_EDGE) {
            t->y = t->draw_y + BOTTOM_EDGE;
            flip(t);
            set_velocity(t, 0.0f, -roll);
        } else {
            const float f = coll_floor_distance(nullptr, t, 11.0f, 10.0f, 18, 20);
            if (f < 0.0f) {
                t->y += f;
                t->work[HEDGE_WORK_SURFACE] = HEDGE_FLOOR;
                if (wall_left)
                    roll_sound();
            }
        }
    }
    if (t->work[HEDGE_WORK_SURFACE] != mode)
        return false;
    const bool facing_right = t->work[CREATURE_WORK_FACING] == 1;
    bool ended;
    float angle;
    // The probe sits one pixel nearer the wall than the usual offset of 10, so a ball that touches
    // the wall still reads an overlap of 1. Less means the wall has run out, and the angle leads
    // past its end toward the wall's side: climbing a left wall leaves at 225, left and up.
    if (wall_left) {
        ended = coll_wall_distance(nullptr, t, 9.0f, 10.0f, 0, 20, 20) < 1.0f;
        angle = facing_right ? 135.0f : 225.0f;
    } else {
        ended = coll_wall_distance(nullptr, t, 11.0f, 10.0f, 1, 20, 20) > -1.0f;
        angle = facing_right ? 315.0f : 45.0f;
    }
    if (ended)
        run_at(t, radians(angle));
    return ended;
}

void walking(Task* t)
{
    t->work[HEDGE_WORK_WALKED]++;
    if (coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING]), t, t->floats[HEDGE_FLOAT_WALK], 10.0f, 0.0f, 20.0f,
                         40.0f) != 0) {
        t->state = HEDGE_TURNING;
        t->anim_seq = TURN_CELL;
        t->work[CREATURE_WORK_TIMER] = 0;
        return;
    }
    if (creature_timer_over(t, t->work[HEDGE_WORK_DELAY]))
        next_walk_cell(t);
    if (t->work[HEDGE_WORK_WALKED] <= WALK_DRAW_AFTER)
        return;
    // Drawn once the count passes 180. 1 and 2 look around, 5 to 7 take the count from 181 to 151
    // and so draw again 30 frames later, and the other five values curl up.
    const int32_t r = rng_below(10);
    if (r == 1 || r == 2) {
        t->state = HEDGE_LOOKING;
        t->anim_seq = LOOK_CELL;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[HEDGE_WORK_WALKED] = 0;
    } else if (r >= 5 && r <= 7) {
        t->work[HEDGE_WORK_WALKED] -= DRAW_RETRY;
    } else {
        curl_up(t);
    }
}

void turning(Task* t)
{
    if (!creature_timer_over(t, t->work[HEDGE_WORK_DELAY]))
        return;
    // Cells 10 and 9 are shown. Reaching 8 makes the turn and goes to cell 0 in the same call, so
    // cell 8 isn't drawn here, where hedge_draw would take it for looking around.
    if (--t->anim_seq > LOOK_BASE_CELL)
        return;
    creature_turn(t);
    t->anim_seq = 0;
    t->state = HEDGE_WALKING;
}

// HEDGE_WORK_WALKED serves as a step count here, which is why walking() clears it on the way in.
// One round is four steps: wait, cell 7, mirrored, then cell 6 and a draw.
void looking(Task* t)
{
    if (!creature_timer_over(t, LOOK_STEP))
        return;
    const int32_t n = ++t->work[HEDGE_WORK_WALKED];
    if (n == 2) {
        t->anim_seq = LOOK_CELL_2;
    } else if (n == 3) {
        t->orient ^= CREATURE_MIRROR;
        t->anim_seq = LOOK_CELL_2;
    } else if (n == 4) {
        t->anim_seq = LOOK_CELL;
        t->work[HEDGE_WORK_WALKED] = 0;
        // 2 and 7 curl up, 8 and 9 walk off the way it now looks. The other six values start a new
        // round with the mirroring kept, so the next round ends looking the opposite way.
        const int32_t r = rng_below(10);
        if (r == 2 || r == 7) {
            curl_up(t);
        } else if (r >= 8) {
            t->state = HEDGE_WALKING;
            t->anim_seq = 0;
            facing_from_orientation(t);
            t->work[CREATURE_WORK_TIMER] = 0;
        }
    }
}

void curling(Task* t)
{
    if (creature_timer_over(t, t->work[HEDGE_WORK_DELAY]) && ++t->anim_seq == HEDGE_BALL_CELL) {
        t->floats[HEDGE_FLOAT_SPIN] = 0.0f;
        t->work[HEDGE_WORK_SURFACE] = HEDGE_FLOOR;
        // The walker is tested 40 pixels high from y, the ball 20 high from y + 10, so its foot is
        // 10 higher; the shift brings it to the floor. The cell read at 30 below is then the same
        // point as 40 below before the shift.
        t->y += 10.0f;
        t->state = HEDGE_ROLLING;
        run_along(t, 20.0f, 30.0f);
        dust(t, 1);
        roll_sound();
    }
    grow_roll(t);
    // The creature keeps moving while it curls, gaining speed. The result is unused, so a wall
    // doesn't turn it here as it does in walking().
    coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING]), t, t->floats[HEDGE_FLOAT_ROLL], 10.0f, 0.0f, 20.0f,
                     40.0f);
}

void rolling(Task* t)
{
    grow_roll(t);
    spin(t);
    // True means a wall has ended under the ball; the velocity it leaves with is already set, and
    // airborne() carries on from it.
    if (hedge_roll_step(t)) {
        t->state = HEDGE_AIRBORNE;
        return;
    }
    if (++t->work[HEDGE_WORK_WALKED] <= ROLL_DRAW_AFTER)
        return;
    // Two values in ten end the roll on whatever surface it is, with the velocity kept for
    // dropping(). Otherwise the count falls from 301 to 271 and the next draw is 30 counted frames
    // away.
    const int32_t r = rng_below(10);
    if (r == 2 || r == 7) {
        t->anim_seq = DROP_CELL;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[HEDGE_WORK_WALKED] = 0;
        t->state = HEDGE_DROPPING;
        dust(t, 1);
    } else {
        t->work[HEDGE_WORK_WALKED] -= DRAW_RETRY;
    }
}

void dropping(Task* t)
{
    // Plays the curling cells backward, from 13 to 11; sliding() takes it on to 10.
    if (t->anim_seq > CURL_CELL && creature_timer_over(t, t->work[HEDGE_WORK_DELAY]))
        t->anim_seq--;
    float& vx = t->floats[HEDGE_FLOAT_VX];
    float& vy = t->floats[HEDGE_FLOAT_VY];
    vy = std::min(vy + DROP_GRAVITY, DROP_FALL_MAX);
    t->y += vy;
    if (vy < 0.0f) {
        const float c = coll_ceiling_distance(t, 10.0f, 9.0f, 20);
        if (c > 0.0f)
            t->y += c;
        t->y = std::max(t->y, t->draw_y);
    } else {
        const float f = coll_floor_distance(nullptr, t, 11.0f, 0.0f, 18, 40);
        if (f < 0.0f) {
            t->y += f;
            // Probes again from the lifted place with a body one pixel shorter. If that still
            // overlaps, it is lifted until one pixel of overlap is left: g = -3 moves it up 2
            // more.
            const float g = coll_floor_distance(nullptr, t, 11.0f, 0.0f, 18, 39);
            if (g < 0.0f)
                t->y += g + 1.0f;
            vy = 0.0f;
            t->state = HEDGE_SLIDING;
            // From here the roll slot holds the speed of the slide and its direction has a slot of
            // its own, so facing isn't disturbed. vx must stay as it is, since it still moves the
            // creature below in this call.
            t->floats[HEDGE_FLOAT_ROLL] = std::fabs(vx);
            t->work[HEDGE_WORK_SLIDE] = vx >= 0.0f ? 1 : 0;
            dust(t, 0);
        }
    }
    t->y = std::min(t->y, t->draw_y + BOTTOM_EDGE);
    t->x += vx;
    if (vx < 0.0f) {
        const float w = coll_wall_distance(nullptr, t, 10.0f, 9.0f, 0, 20, 31);
        if (w > 0.0f)
            t->x += w;
        t->x = std::max(t->x, t->draw_x);
    } else {
        const float w = coll_wall_distance(nullptr, t, 11.0f, 9.0f, 1, 20, 31);
        if (w < 0.0f)
            t->x += w;
        t->x = std::min(t->x, t->draw_x + RIGHT_EDGE);
    }
}

void sliding(Task* t)
{
    if (t->anim_seq > TURN_CELL && creature_timer_over(t, t->work[HEDGE_WORK_DELAY]))
        t->anim_seq--;
    float& roll = t->floats[HEDGE_FLOAT_ROLL];
    // A slide begun at 1.65 moves by 1.30, 0.95, 0.60 and 0.25 and stops on the fifth call. If
    // cell 10 isn't reached by then, the speed is held at 0 until it is.
    roll -= SLIDE_LOSS;
    if (roll >= 0.0f) {
        coll_move_simple(uint8_t(t->work[HEDGE_WORK_SLIDE]), t, roll, 10.0f, 0.0f, 20.0f, 40.0f);
        return;
    }
    roll = 0.0f;
    if (t->anim_seq != TURN_CELL)
        return;
    t->state = HEDGE_UNCURLED;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[HEDGE_WORK_WALKED] = 0;
    creature_play_pitched(HEDGE_SOUND_UNCURL, 0.0f);
}

// A surface caught the flying ball: it rolls on along it.
void land(Task* t, int32_t mode, float cell_y)
{
    // The surface goes in first because run_along reads it. The new direction comes from facing,
    // not from the flight: a ball facing right that meets a flat ceiling runs left.
    t->work[HEDGE_WORK_SURFACE] = mode;
    t->state = HEDGE_ROLLING;
    run_along(t, 20.0f, cell_y);
    dust(t, 1);
    roll_sound();
}

bool airborne(Task* t)
{
    grow_roll(t);
    spin(t);
    const float vx = t->floats[HEDGE_FLOAT_VX];
    float& vy = t->floats[HEDGE_FLOAT_VY];
    // vx stays the same through the flight, while the roll speed goes on growing for the landing.
    // Leaving at 225 degrees with a roll of 4.95, vy starts at -3.5 and takes about ten frames to
    // reach 0.
    vy = std::min(vy + AIR_GRAVITY, AIR_FALL_MAX);
    t->x += vx;
    t->y += vy;
    if (vx < 0.0f) {
        if (creature_screen_x(t) < 0.0f) {
            t->x = t->draw_x;
        } else {
            const float w = coll_wall_distance(nullptr, t, 10.0f, 10.0f, 0, 20, 20);
            if (w > 0.0f)
                t->x += w;
        }
    } else if (creature_screen_x(t) > AIR_RIGHT_EDGE) {
        t->x = t->draw_x + AIR_RIGHT_EDGE;
    } else {
        const float w = coll_wall_distance(nullptr, t, 10.0f, 10.0f, 1, 20, 20);
        if (w < 0.0f)
            t->x += w;
    }
    // Only a ceiling can catch a rising ball and only a floor a falling one, so the ground it has
    // just left can't take it back on the way up. Walls push it out but don't catch it.
    if (vy < 0.0f) {
        if (creature_screen_y(t) < 0.0f) {
            t->y = t->draw_y;
        } else {
            const float c = coll_ceiling_distance(t, 10.0f, 10.0f, 20);
            if (c > 0.0f) {
                t->y += c;
                land(t, HEDGE_CEILING, -1.0f);
            }
        }
        return true;
    }
    if (creature_screen_y(t) > BOTTOM_EDGE)
        return false;  // gone below the screen undefeated: the placement stays spawnable
    const float f = coll_floor_distance(nullptr, t, 10.0f, 10.0f, 20, 20);
    if (f < 0.0f) {
        t->y += f;
        land(t, HEDGE_FLOOR, 40.0f);
    }
    return true;
}

// Cell 8 under the looking-around cell, in one batch.
void draw_looking(Task* t)
{
    const AnimSet* set = anim_set_by_id(HEDGE_SET);
    // Both cells must exist, since both are read from the set directly below.
    if (set == nullptr || set->cell_count <= LOOK_BASE_CELL || t->anim_seq >= set->cell_count)
        return;
    anim_begin_object_draw(t);
    if (t->sprite.valid == 0)
        return;
    const uint8_t alpha = creature_alpha(t);
    const AnimCell* cells[2] = {&set->cells[LOOK_BASE_CELL], &set->cells[t->anim_seq]};
    const float x = t->draw_x, y = t->draw_y;
    // The lower cell is placed by its foot, 41 below y whatever its height: 30 high, it starts at
    // y + 11. The upper one is placed by its top and alone takes the orientation, so only it turns
    // when looking() mirrors the creature.
    const float tops[2] = {y + 41.0f - cells[0]->height, y - 8.0f};
    const uint16_t orient[2] = {0, t->orient};
    gx_part_batch = 1;
    gx_part_counter = 0;
    // Two quads of four corners; the number must change with the loop's count.
    gx_begin(GX_QUADS, 8);
    for (int i = 0; i < 2; i++) {
        const AnimCell* c = cells[i];
        sprite_set_uv_keep_size(&t->sprite, c->x, c->y, c->width, c->height);
        t->sprite.width = c->width;
        t->sprite.height = c->height;
        anim_draw_quad_snapped(&t->sprite, x, tops[i], t->z, alpha, orient[i]);
    }
    gx_end();
}

}  // namespace

float hedge_surface_angle(uint8_t cell, int32_t facing, int32_t mode)
{
    const int32_t slope = mode == HEDGE_FLOOR ? floor_slope(cell) : ceiling_slope(cell);
    if (slope < 0) {
        // Flat: left along the floor or right along the ceiling for facing 0.
        const bool leftward = (facing == 1) != (mode == HEDGE_FLOOR);
        return radians(leftward ? 180.0f : 0.0f);
    }
    float a = float(slope);
    // Facing 1 runs the same slope the other way: 135 becomes 315 and 225 becomes 45, which keeps
    // the angle between 0 and 360.
    if (facing == 1)
        a = a <= 180.0f ? a + 180.0f : a - 180.0f;
    return radians(a);
}

// True only when a wall has ended. The order matters: move, hold to the surface, test edges and
// walls, then aim the next move along the surface now held.
bool hedge_roll_step(Task* t)
{
    t->x += t->floats[HEDGE_FLOAT_VX];
    t->y += t->floats[HEDGE_FLOAT_VY];
    const int32_t mode = t->work[HEDGE_WORK_SURFACE];
    const bool facing_right = t->work[CREATURE_WORK_FACING] == 1;
    if (mode == HEDGE_FLOOR) {
        // Probed one pixel low, so a resting ball reads 1 and stays put. A reading of 4 lowers it
        // 3 and -2 raises it 3, which follows slopes; over 10 the floor has ended.
        const float d = coll_floor_distance(nullptr, t, 10.0f, 11.0f, 20, 20);
        if (d > 10.0f)
            wrap(t, facing_right, facing_right ? HEDGE_WALL_LEFT : HEDGE_WALL_RIGHT, 1.0f);
        else
            t->y += d - 1.0f;
    } else if (mode == HEDGE_CEILING) {
        // Signs are reversed under a ceiling: a negative reading is a gap. -4 lifts the ball 3,
        // and -10 or less means the ceiling has ended. An overlap is pushed out only while the
        // ball moves up.
        const float d = coll_ceiling_distance(t, 10.0f, 9.0f, 20);
        if (d <= -10.0f)
            wrap(t, !facing_right, facing_right ? HEDGE_WALL_RIGHT : HEDGE_WALL_LEFT, -1.0f);
        else if (d < 0.0f)
            t->y += d + 1.0f;
        else if (d > 1.0f && t->floats[HEDGE_FLOAT_VY] < 0.0f && d < 10.0f)
            t->y += d - 1.0f;
    } else if (on_wall(t, mode)) {
        return true;
    }
    if (mode == HEDGE_FLOOR || mode == HEDGE_CEILING)
        flat_edges(t, mode);
    // Read again because the steps above may have changed it. A ball now on a wall keeps the
    // vertical velocity it was given there.
    const int32_t now = t->work[HEDGE_WORK_SURFACE];
    if (now == HEDGE_FLOOR || now == HEDGE_CEILING)
        run_along(t, 20.0f, 40.0f);
    return false;
}

void hedge_create(Task* t)
{
    creature_init(t, hedge_look);
    // A negative level counts as 0. Level 2 gives a delay of 5, a walk of 1.65 and a top roll of
    // 4.95.
    const int32_t level = std::max(t->ints[1], 0);
    t->work[HEDGE_WORK_DELAY] = BASE_DELAY - level;
    t->floats[HEDGE_FLOAT_WALK] = float(level + 1) * WALK_SPEED;
    t->floats[HEDGE_FLOAT_TOP] = float(level + 1) * TOP_SPEED;
}

bool hedge_update(Task* t)
{
    // Comes first because the states use draw_x and draw_y as the scroll: setting x to draw_x puts
    // the creature at the screen's left side.
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case HEDGE_WALKING: walking(t); break;
    case HEDGE_TURNING: turning(t); break;
    case HEDGE_LOOKING: looking(t); break;
    case HEDGE_CURLING: curling(t); break;
    case HEDGE_ROLLING: rolling(t); break;
    case HEDGE_DROPPING: dropping(t); break;
    case HEDGE_SLIDING: sliding(t); break;
    case HEDGE_AIRBORNE: return airborne(t);
    case HEDGE_UNCURLED:
        if (creature_timer_over(t, t->work[HEDGE_WORK_DELAY])) {
            t->state = HEDGE_WALKING;
            // The walk goes the way the orientation points, whatever flips the ball made. The cell
            // is still 10 here, and next_walk_cell sends it to 0 on its next step.
            t->work[CREATURE_WORK_FACING] = t->orient != 0 ? 1 : 0;
        }
        break;
    default: {
        // Must be tested before the cell is overwritten: it is true only on the first call after
        // defeat. A state with no case above ends up here as well.
        const bool first = t->anim_seq != HEDGE_DEAD_CELL;
        t->anim_seq = HEDGE_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

bool hedge_hit(Task* t)
{
    const HitRule rule = {
        .spark = t->anim_seq == HEDGE_BALL_CELL ? BALL : WALKER,
        .dying_state = HEDGE_DYING,
        .point_x = 20.0f,
        .point_y = 16.0f,
        .drop_kind = uint8_t(t->ints[2]),
        .drop_flag = t->ints[6],
    };
    creature_after_hit(t, rule);
    return true;
}

void hedge_register_hitboxes(Task* t)
{
    if (t->life <= 0)
        return;
    // The ball has its own damage value, int 5 against int 4. Box and value follow the cell, not
    // the state, so curling, dropping and sliding still count as the walker.
    if (t->anim_seq == HEDGE_BALL_CELL)
        creature_register_pair(t, BALL, t->ints[5]);
    else
        creature_register_pair(t, WALKER, t->ints[4]);
}

void hedge_draw(Task* t)
{
    gx_set_blend_preset(2);
    // The ball alone is rotated, by whole degrees: 354.6 is drawn at 354. The other cells are
    // drawn 8 pixels higher, as is the upper cell in draw_looking.
    if (t->anim_seq == HEDGE_BALL_CELL)
        anim_draw_cell(HEDGE_SET, HEDGE_BALL_CELL, t, uint16_t(int32_t(t->floats[HEDGE_FLOAT_SPIN])), 1.0f, 1.0f, 0.0f,
                       0.0f, 0.0f, 0.0f);
    else if (t->anim_seq >= LOOK_CELL && t->anim_seq <= LOOK_BASE_CELL)
        draw_looking(t);
    else
        anim_draw_cell(HEDGE_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, -8.0f);
}
