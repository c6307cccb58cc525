/*
 * Runs a cat and the ball it rides as two tasks that point at each other, each link checked by a
 * serial number. The cat's update picks a state function: it walks, turns at walls, climbs the
 * ball on reaching it, rides it, or falls and lands when it leaves it. While riding, the cat only
 * sets the ball's speed; the ball's update applies friction, slopes and bounces and then places
 * the cat on top. When the ball bursts or is lost it clears the cat's pointer, and the cat finds
 * this out in its own next update.
 */
#include "creatures/cait_sith.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr float WALK_STEP = 0.25f;  // walking speed per strength level + 1
constexpr float TOP_STEP = 0.85f;   // top rolling speed per strength level + 1
constexpr float LEVEL_BAND = 1.5f;  // how level the ball must lie for a climb
constexpr float GRAVITY = 0.15f;
constexpr float FALL_CAP = 6.5f;
constexpr float HOP_UP = -1.2f;
constexpr float KICK = 2.5f;        // of the walking speed
constexpr float RIDE_START = 0.71f;
constexpr float RIDE_GAIN = 0.12f;
// 600 keeps a 40-wide cat inside a 640-wide screen, as 616 does for the 24-wide ball.
constexpr float RIGHT_EDGE = 600.0f;
constexpr float LOST_BELOW = 440.0f;
constexpr int32_t LANDED_FRAMES = 30;
// At |vx| = 0.85 the counter must pass 6.15, so a cell lasts 7 frames; at 2.55 it must pass 4.45,
// so 5.
constexpr float RIDE_CELL_BASE = 7.0f;  // a riding cell every 7 - |vx| frames
constexpr uint16_t LAST_WALK_CELL = 3;
constexpr float BALL_DROP = 16.0f;  // the ball's spawn below the cat
constexpr float BALL_AHEAD_RIGHT = 100.0f;
constexpr float BALL_AHEAD_LEFT = -60.0f;
constexpr float BALL_UNDER = 8.0f;
constexpr float ON_BALL_X = -8.0f;  // the cat carried on the ball, from the ball
constexpr float ON_BALL_Y = -37.0f;
constexpr float RIDE_Y = -40.0f;
constexpr CreatureRect CAT_BOX = {8, 14, 24, 26};

constexpr float BALL_SIZE = 24.0f;
constexpr float BALL_FRICTION = 0.02f;
constexpr float BALL_BOUNCE = 0.4f;
constexpr float BALL_G_CARRYING = 0.2f;
constexpr float BALL_G_FREE = 0.25f;
constexpr float BALL_AIR_GRAVITY = 0.25f;
constexpr float BALL_FALL_CLAMP = 4.9f;
constexpr float BALL_FALL_CAP = 5.0f;
constexpr float BALL_AIRBORNE = 0.7f;  // floor distance that lifts a free ball off
constexpr float BALL_SETTLE = -1.0f;
constexpr float BALL_SPIN = 11.3f;
constexpr float BALL_MOVING = 0.15f;  // speed above which it hurts
constexpr float BALL_SCREEN_RIGHT = 616.0f;
constexpr float BALL_LOST_BELOW = 456.0f;
constexpr int32_t BALL_BURST_DELAY = 4;
constexpr CreatureRect BALL_BOX = {2, 2, 20, 20};
constexpr int BALL_SOUND_BURST = 64;
constexpr float BALL_BURST_PITCH = 350.0f;

constexpr float DEG = 3.14159265358979f / 180.0f;

const CreatureLook cat_look = {
    .layer = CAIT_SITH_LAYER,
    .life_param = 4,
    .facing_param = 1,
    .work_slots = 5,
    .float_slots = 4,
    .update = cait_sith_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = cait_sith_hit,
    .draw = cait_sith_draw,
    .post_update = cait_sith_post_update,
};

const CreatureLook ball_look = {
    .layer = CAIT_SITH_BALL_LAYER,
    .life_param = 0,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 0,  // the pointer argument arrives in pointer slot 0; floats set below
    .update = cait_sith_ball_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = cait_sith_ball_hit,
    .draw = cait_sith_ball_draw,
    .post_update = cait_sith_ball_post_update,
};

// ---- the cat ----

float walk_speed(const Task* t)
{
    return t->floats[CAIT_SITH_FLOAT_WALK];
}

// The cat's ball while it is the same task that was made for it.
Task* ball_of(Task* cat)
{
    // The slot may have gone to another task since, so the pointer and the active flag are not
    // enough: the serial stored at creation must match too. Ask anew in each update instead of
    // keeping the result.
    Task* ball = static_cast<Task*>(cat->ptrs[CAIT_SITH_PTR_BALL]);
    if (!ball || !ball->active || ball->serial != uint32_t(cat->work[CAIT_SITH_WORK_BALL_SERIAL]))
        return nullptr;
    return ball;
}

void drop_ball(Task* cat)
{
    // Only the pointer is cleared. ball_of() tests it first, so the old serial is not compared any
    // more.
    cat->ptrs[CAIT_SITH_PTR_BALL] = nullptr;
}

float& vy_of(Task* t)
{
    return t->floats[CAIT_SITH_FLOAT_VY];
}

void fall_speed(Task* t)
{
    // The cap is tested before the gain, so the last step may pass it: from rest the speed goes
    // from 6.45 to about 6.6 and stays there.
    if (vy_of(t) < FALL_CAP)
        vy_of(t) += GRAVITY;
}

void land_dust(Task* t)
{
    fx_spawn_dust_burst(t, 0, t->x + 20.0f, t->y + 40.0f, 30.0f);
}

// Moves x by dx, stopped by a wall on that side and the screen's side.
void drift(Task* t, float dx, bool leftward)
{
    // The wall distance is signed: a wall on the left gives a positive push back to the right, one
    // on the right a negative push to the left. leftward must agree with the sign of dx, because
    // only that side is tested.
    t->x += dx;
    const float wall = coll_wall_distance(nullptr, t, 10.0f, 0.0f, uint8_t(!leftward), 20, 40);
    if (leftward) {
        if (wall > 0.0f)
            t->x += wall;
        if (t->x < t->draw_x)
            t->x = t->draw_x;
    } else {
        if (wall < 0.0f)
            t->x += wall;
        if (t->x - t->draw_x > RIGHT_EDGE)
            t->x = t->draw_x + RIGHT_EDGE;
    }
}

// y by the vertical speed; true when it met the floor (y set on it).
bool fall(Task* t)
{
    // Moves first and measures afterwards. A negative distance is the depth the feet have sunk, so
    // adding it lifts the cat back onto the floor.
    t->y += vy_of(t);
    const float floor = coll_floor_distance(nullptr, t, 12.0f, 0.0f, 16, 40);
    if (floor >= 0.0f)
        return false;
    t->y += floor;
    return true;
}

// A blocked step starts a turn, but the ball test further down can still replace it with a climb
// in the same frame; both begin in the same cell. The walking cells run downward: 0, 3, 2, 1.
void walk(Task* t)
{
    if (coll_move_simple(uint8_t(creature_facing_right(t)), t, walk_speed(t), 10.0f, 0.0f, 20.0f, 40.0f) != 0) {
        t->anim_seq = CAIT_SITH_CELL_TURN;
        t->state = CAIT_SITH_TURN;
        t->work[CAIT_SITH_WORK_COUNT] = 0;
    } else if (t->work[CAIT_SITH_WORK_COUNT] > t->work[CAIT_SITH_WORK_DELAY]) {
        t->work[CAIT_SITH_WORK_COUNT] = 0;
        t->anim_seq = uint16_t(t->anim_seq == 0 ? LAST_WALK_CELL : t->anim_seq - 1);
    }
    const Task* ball = ball_of(t);
    if (!ball)
        return;
    // The cat is 40 high and the ball 24, so on the same ground y + 16 equals the ball's y. gap is
    // the space between the facing sides: with the cat at x 100 facing right and the ball at 140.2
    // it is 0.2, below a walking speed of 0.25, and the climb starts.
    const float level = t->y + BALL_DROP - ball->y;
    const float gap = creature_facing_right(t) ? ball->x - (t->x + 40.0f) : t->x - (ball->x + 24.0f);
    if (level > -LEVEL_BAND && level < LEVEL_BAND && gap < walk_speed(t)) {
        t->anim_seq = CAIT_SITH_CELL_TURN;
        t->state = CAIT_SITH_CLIMB;
        t->work[CAIT_SITH_WORK_COUNT] = 0;
        t->work[CAIT_SITH_WORK_STEP] = 0;
    }
}

// Where each climb step puts the cat, from the ball (facing right / left).
struct ClimbPlace {
    // left_x is right_x mirrored. With a 40-wide cat and a 24-wide ball it equals -16 - right_x,
    // so -32 gives 16 and -26 gives 10; the two must change together.
    float right_x, left_x, y;
    uint16_t cell;
};
constexpr ClimbPlace CLIMB_PLACES[5] = {
    {0, 0, 0, 0},  // step 0 stays where it is
    {-32, 16, -18, CAIT_SITH_CELL_CLIMB},
    {-30, 14, -22, CAIT_SITH_CELL_CLIMB + 1},
    {-32, 16, -18, CAIT_SITH_CELL_CLIMB},
    {-26, 10, -26, CAIT_SITH_CELL_CLIMB + 1},
};

// A step lasts 2 * delay + 1 frames, 23 at level 0. The place is taken from the ball anew each
// frame, so the cat stays with a ball that moves. Step 5 has no place of its own: it decides
// between riding and jumping off, and leaves this state in the same frame.
void climb(Task* t)
{
    Task* ball = ball_of(t);
    if (!ball) {
        t->state = CAIT_SITH_FALL;
        t->anim_seq = CAIT_SITH_CELL_AIR;
        return;
    }
    if (t->work[CAIT_SITH_WORK_COUNT] > 2 * t->work[CAIT_SITH_WORK_DELAY]) {
        t->work[CAIT_SITH_WORK_STEP]++;
        t->work[CAIT_SITH_WORK_COUNT] = 0;
    }
    const int32_t step = t->work[CAIT_SITH_WORK_STEP];
    const bool right = creature_facing_right(t);
    if (step > 0 && step < 5) {
        const ClimbPlace& p = CLIMB_PLACES[step];
        t->x = ball->x + (right ? p.right_x : p.left_x);
        t->y = ball->y + p.y;
        t->anim_seq = p.cell;
        return;
    }
    if (step < 5)
        return;
    float& ball_vx = ball->floats[CAIT_SITH_BALL_FLOAT_VX];
    const int r = rng_below(10);
    // Two draws of ten make the cat jump off backwards and kick the ball ahead, at 0.625 for a
    // walking speed of 0.25. The other eight mount it.
    if (r == 7 || r == 9) {
        vy_of(t) = 0.0f;
        t->anim_seq = CAIT_SITH_CELL_AIR;
        t->state = CAIT_SITH_JUMP_OFF;
        ball_vx = (right ? KICK : -KICK) * walk_speed(t);
        return;
    }
    // From now on the ball's update moves the cat along; the position set below only serves until
    // that runs.
    ball->state = CAIT_SITH_BALL_CARRYING;
    t->anim_seq = 0;
    t->x = ball->x + ON_BALL_X;
    t->y = ball->y + RIDE_Y;
    t->state = CAIT_SITH_RIDE;
    ball_vx = right ? RIDE_START : -RIDE_START;
}

// The ball gains speed in the direction it already has, at level 0 from 0.71 to 0.83 and then the
// top of 0.85. After a bounce the cat therefore rides back without turning round, and its cells
// run the other way. Rolling the way it faces, the cells count up, the reverse of walk(). If the
// ball is gone, the cat hops up from where it is.
void ride(Task* t)
{
    Task* ball = ball_of(t);
    if (!ball) {
        vy_of(t) = HOP_UP;
        t->state = CAIT_SITH_HOP_OFF;
        t->work[CAIT_SITH_WORK_COUNT] = 0;
        t->anim_seq = CAIT_SITH_CELL_AIR;
        return;
    }
    float& vx = ball->floats[CAIT_SITH_BALL_FLOAT_VX];
    const float top = t->floats[CAIT_SITH_FLOAT_TOP];
    vx = vx >= 0.0f ? fminf(vx + RIDE_GAIN, top) : fmaxf(vx - RIDE_GAIN, -top);
    if (float(t->work[CAIT_SITH_WORK_COUNT]) > RIDE_CELL_BASE - fabsf(vx)) {
        t->work[CAIT_SITH_WORK_COUNT] = 0;
        if ((vx >= 0.0f) == creature_facing_right(t))
            t->anim_seq = uint16_t(t->anim_seq >= LAST_WALK_CELL ? 0 : t->anim_seq + 1);
        else
            t->anim_seq = uint16_t(t->anim_seq == 0 ? LAST_WALK_CELL : t->anim_seq - 1);
    }
}

void jump_off(Task* t)
{
    fall_speed(t);
    // Backwards, away from the ball: a cat facing right drifts left, so its facing also serves as
    // the leftward flag.
    drift(t, creature_facing_right(t) ? -walk_speed(t) : walk_speed(t), creature_facing_right(t));
    if (fall(t)) {
        t->anim_seq = CAIT_SITH_CELL_LANDED;
        t->state = CAIT_SITH_LANDED;
        t->work[CAIT_SITH_WORK_COUNT] = 0;
        vy_of(t) = 0.0f;
        land_dust(t);
    }
}

void hop_off(Task* t)
{
    fall_speed(t);
    // Set by cait_sith_ball_hit() when the ball bursts under a riding cat and 0 otherwise, so a
    // ball lost off the screen gives a straight hop.
    float& dx = t->floats[CAIT_SITH_FLOAT_DRIFT];
    drift(t, dx, dx < 0.0f);
    if (fall(t)) {
        // The air cell is kept, which makes falling() choose the landed pose when it next meets
        // the floor.
        t->state = CAIT_SITH_FALL;
        t->work[CAIT_SITH_WORK_COUNT] = 0;
        vy_of(t) = 0.0f;
        dx = 0.0f;
        land_dust(t);
    }
}

void turn(Task* t)
{
    if (t->work[CAIT_SITH_WORK_COUNT] <= t->work[CAIT_SITH_WORK_DELAY])
        return;
    t->work[CAIT_SITH_WORK_COUNT] = 0;
    // The turning cells end where the climbing cells begin. The facing changes only after the last
    // of them.
    if (++t->anim_seq < CAIT_SITH_CELL_CLIMB)
        return;
    creature_turn(t);
    t->anim_seq = 0;
    t->state = CAIT_SITH_WALK;
}

void falling(Task* t)
{
    fall_speed(t);
    if (!fall(t))
        return;
    t->work[CAIT_SITH_WORK_COUNT] = 0;
    vy_of(t) = 0.0f;
    if (t->anim_seq == CAIT_SITH_CELL_AIR) {
        t->state = CAIT_SITH_LANDED;
        t->anim_seq = CAIT_SITH_CELL_LANDED;
    } else {
        t->state = CAIT_SITH_WALK;
    }
    land_dust(t);
}

void landed(Task* t)
{
    if (t->work[CAIT_SITH_WORK_COUNT] > LANDED_FRAMES) {
        t->work[CAIT_SITH_WORK_COUNT] = 0;
        t->state = CAIT_SITH_WALK;
        t->anim_seq = 0;
    }
}

// ---- the ball ----

// The cat while it is the task that made the ball.
Task* cat_of(Task* ball)
{
    Task* cat = static_cast<Task*>(ball->ptrs[CAIT_SITH_BALL_PTR_CAT]);
    if (!cat || cat->serial != uint32_t(ball->work[CAIT_SITH_BALL_WORK_CAT_SERIAL]))
        return nullptr;
    return cat;
}

void carry(Task* ball, Task* cat)
{
    cat->x = ball->x + ON_BALL_X;
    cat->y = ball->y + ON_BALL_Y;
}

float& ball_vx(Task* t)
{
    return t->floats[CAIT_SITH_BALL_FLOAT_VX];
}

float& ball_vy(Task* t)
{
    return t->floats[CAIT_SITH_BALL_FLOAT_VY];
}

// What a surface does to the ball: turn the velocity about an axis (degrees),
// turn back the component across it, or (the rolling push only) nothing.
constexpr int16_t REVERSE = -1;
// Both marks are negative and the angles run from 30 to 330, so the sign alone tells them apart.
constexpr int16_t FRICTION = -2;

enum : uint8_t { PUSH, WALL_RIGHT, WALL_LEFT, CEILING, FLOOR };

struct SurfaceGroup {
    uint8_t codes[8];
    uint8_t count;
    int16_t angle[5];  // by PUSH .. FLOOR
};

// The first six rows are slopes underfoot: they push a rolling ball and give an angle for the
// floor. The last six slope overhead instead, with friction underfoot and an angle for the
// ceiling. In every row one wall side has an angle and the other turns the ball straight back.
constexpr SurfaceGroup SURFACE_GROUPS[] = {
    {{0x81, 0x8D, 0xA0, 0xA1}, 4, {135, 315, REVERSE, REVERSE, 315}},
    {{0x82, 0x8E, 0xA2, 0xA3}, 4, {45, REVERSE, 45, REVERSE, 45}},
    {{0x83, 0x84, 0x8F, 0x90, 0xA4, 0xA5, 0xA6, 0xA7}, 8, {150, 330, REVERSE, REVERSE, 330}},
    {{0x85, 0x86, 0x91, 0x92, 0xA8, 0xA9, 0xAA, 0xAB}, 8, {30, REVERSE, 30, REVERSE, 30}},
    {{0x87, 0x88, 0x93, 0x94, 0xAC, 0xAD, 0xAE, 0xAF}, 8, {120, 300, REVERSE, REVERSE, 300}},
    {{0x89, 0x8A, 0x95, 0x96, 0xB0, 0xB1, 0xB2, 0xB3}, 8, {60, REVERSE, 60, REVERSE, 60}},
    {{0xB5}, 1, {FRICTION, REVERSE, 135, 135, REVERSE}},
    {{0xB6}, 1, {FRICTION, 225, REVERSE, 225, REVERSE}},
    {{0xB7, 0xB8}, 2, {FRICTION, REVERSE, 150, 150, REVERSE}},
    {{0xB9, 0xBA}, 2, {FRICTION, 210, REVERSE, 210, REVERSE}},
    {{0xBB, 0xBC}, 2, {FRICTION, REVERSE, 120, 120, REVERSE}},
    {{0xBD, 0xBE}, 2, {FRICTION, 240, REVERSE, 240, REVERSE}},
};
constexpr int16_t OTHER_CELL[5] = {FRICTION, REVERSE, REVERSE, REVERSE, REVERSE};

// The angle (or REVERSE / FRICTION) a cell code gives in a column.
int16_t surface(uint8_t code, uint8_t column)
{
    // Unused entries of codes are 0, so the scan must stop at count. A code in no group gets the
    // plain values.
    for (const SurfaceGroup& g : SURFACE_GROUPS)
        for (int i = 0; i < g.count; i++)
            if (g.codes[i] == code)
                return g.angle[column];
    return OTHER_CELL[column];
}

// The cell at a point relative to the ball.
uint8_t cell_at(const Task* t, float dx, float dy)
{
    return coll_cell_at(t->x - t->draw_x + dx, t->y - t->draw_y + dy);
}

// The surface met at (dx, dy) decides: a reflection about its axis at `speed`,
// or the component across it turned back (walls: x, else y).
void bounce(Task* t, float dx, float dy, uint8_t column, float speed)
{
    // Without an angle only the component across the surface changes and speed is ignored: falling
    // at 5 becomes rising at 2. With an angle the whole velocity is rebuilt from the reflected
    // direction and the given speed.
    const int16_t axis = surface(cell_at(t, dx, dy), column);
    if (axis < 0) {
        float& v = (column == WALL_RIGHT || column == WALL_LEFT) ? ball_vx(t) : ball_vy(t);
        v = -BALL_BOUNCE * v;
        return;
    }
    const float r = coll_reflect_angle(atan2f(ball_vy(t), ball_vx(t)), float(axis) * DEG);
    ball_vx(t) = speed * cosf(r);
    ball_vy(t) = speed * sinf(r);
}

// On a slope g acts along the push angle: 0.25 at 45 degrees adds about 0.18 to vx and sets vy to
// the same. vy does not move the ball here, but the post-update tests it and in_air() starts from
// it.
void on_ground(Task* t, bool carrying)
{
    const float g = carrying ? BALL_G_CARRYING : BALL_G_FREE;
    ball_vy(t) = g;
    const int16_t push = surface(cell_at(t, 12.0f, 24.0f), PUSH);
    float& vx = ball_vx(t);
    if (push >= 0) {
        vx += g * cosf(float(push) * DEG);
        ball_vy(t) = g * sinf(float(push) * DEG);
    } else {
        const float f = t->floats[CAIT_SITH_BALL_FLOAT_FRICTION];
        // Friction stops at 0 and never crosses it: 0.01 less 0.02 gives 0, not a roll the other
        // way.
        vx = vx > 0.0f ? fmaxf(vx - f, 0.0f) : fminf(vx + f, 0.0f);
        ball_vy(t) = 0.0f;
    }
    if (coll_move(t, uint8_t(vx >= 0.0f), fabsf(vx), 0.0f, 0.0f, BALL_SIZE, BALL_SIZE, 1, uint8_t(carrying)) != 0)
        vx = -t->floats[CAIT_SITH_BALL_FLOAT_BOUNCE] * vx;
    // Only a free ball leaves the ground mode here, so a carrying one is not sent into bounces by
    // a gap below it.
    if (!carrying && coll_floor_distance(nullptr, t, 0.0f, 0.0f, int32_t(BALL_SIZE), int32_t(BALL_SIZE)) > BALL_AIRBORNE)
        t->work[CAIT_SITH_BALL_WORK_AIR] = 1;
}

void in_air(Task* t)
{
    // These are references, so a wall bounce already changes the vertical move made later in the
    // same frame. Sideways movement is settled first, and only the side ahead is tested; after
    // that the ceiling when rising or the floor when falling.
    float& vx = ball_vx(t);
    float& vy = ball_vy(t);
    vy += BALL_AIR_GRAVITY;
    if (vy > BALL_FALL_CLAMP)
        vy = BALL_FALL_CAP;
    float s = sqrtf(vx * vx + vy * vy);
    const float bounce_of = t->floats[CAIT_SITH_BALL_FLOAT_BOUNCE];

    t->x += vx;
    if (vx >= 0.0f) {
        const float wall = coll_wall_distance(nullptr, t, 0.0f, 0.0f, 1, int32_t(BALL_SIZE), int32_t(BALL_SIZE));
        if (wall < 0.0f) {
            t->x += wall;
            bounce(t, 26.0f, 12.0f, WALL_RIGHT, s);
        }
    } else {
        const float wall = coll_wall_distance(nullptr, t, 0.0f, 0.0f, 0, int32_t(BALL_SIZE), int32_t(BALL_SIZE));
        if (wall > 0.0f) {
            t->x += wall;
            s *= bounce_of;
            bounce(t, -2.0f, 12.0f, WALL_LEFT, s);
        }
    }

    t->y += vy;
    if (vy < 0.0f) {
        const float ceiling = coll_ceiling_distance(t, 0.0f, 0.0f, int32_t(BALL_SIZE));
        if (ceiling > 0.0f) {
            t->y += ceiling;
            s *= bounce_of;
            bounce(t, 12.0f, -0.5f, CEILING, s);
        }
        return;
    }
    const float floor = coll_floor_distance(nullptr, t, 2.0f, 0.0f, 20, int32_t(BALL_SIZE));
    if (floor >= 0.0f)
        return;
    t->y += floor;
    s *= bounce_of;
    bounce(t, 12.0f, 24.0f, FLOOR, s);
    // A weak rebound ends the flight. Landing at 5 on flat ground gives -2 and another hop;
    // landing at 2 gives -0.8, above the limit of -1, and the ball goes back to on_ground().
    if (vy > BALL_SETTLE) {
        fx_spawn_dust_burst(t, 0, t->x + 11.0f, t->y + 24.0f, 22.0f);
        vy = 0.0f;
        t->work[CAIT_SITH_BALL_WORK_COUNT] = 0;
        t->work[CAIT_SITH_BALL_WORK_AIR] = 0;
    }
}

}  // namespace

// ---- the cat ----

void cait_sith_create(Task* t)
{
    creature_init(t, cat_look);
    const bool right = creature_facing_right(t);
    // The order is what the ball reads: its life as int 0, its attack value as int 1, then the
    // cat's own ints 0 and 1 as its ints 3 and 4, and the cat as pointer 0. All must be pushed
    // before the spawn.
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    task_push_int(t->ints[9]);
    task_push_int(t->ints[0]);
    task_push_int(t->ints[1]);
    task_push_ptr(t);
    const bool rides = t->ints[0] == 0;
    // 8 centres the ball under the cat: (40 - 24) / 2.
    const float ahead = rides ? BALL_UNDER : right ? BALL_AHEAD_RIGHT : BALL_AHEAD_LEFT;
    t->state = rides ? CAIT_SITH_RIDE : CAIT_SITH_WALK;
    creature_spawn_at(t->x + ahead, t->y + BALL_DROP);
    Task* ball = slot_spawn(t->list, cait_sith_ball_create);
    if (creature_made(ball)) {
        t->ptrs[CAIT_SITH_PTR_BALL] = ball;
        t->work[CAIT_SITH_WORK_BALL_SERIAL] = int32_t(ball->serial);
    } else {
        // A cat that should ride then finds no ball in its first ride() and hops off.
        drop_ball(t);
    }
    // A level below 0 would walk it backwards and stall its cells.
    const int32_t n = t->ints[2] > 0 ? t->ints[2] : 0;
    t->work[CAIT_SITH_WORK_STEP] = 0;
    // Level 0 gives delay 11, walking speed 0.25 and top speed 0.85; level 2 gives 7, 0.75 and
    // 2.55.
    t->work[CAIT_SITH_WORK_DELAY] = 11 - 2 * n;
    t->floats[CAIT_SITH_FLOAT_WALK] = float(n + 1) * WALK_STEP;
    t->floats[CAIT_SITH_FLOAT_TOP] = float(n + 1) * TOP_STEP;
    vy_of(t) = 0.0f;
    t->floats[CAIT_SITH_FLOAT_DRIFT] = 0.0f;
}

// The counter goes up before the state function runs, so a state that zeroes it sees 1 in the next
// frame. Airborne states break out of the switch to reach the test for falling off the screen; the
// others return at once.
bool cait_sith_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CAIT_SITH_WORK_COUNT]++;
    switch (t->state) {
    case CAIT_SITH_WALK:
        walk(t);
        return true;
    case CAIT_SITH_CLIMB:
        climb(t);
        return true;
    case CAIT_SITH_JUMP_OFF:
        jump_off(t);
        break;
    case CAIT_SITH_RIDE:
        ride(t);
        return true;
    case CAIT_SITH_HOP_OFF:
        hop_off(t);
        break;
    case CAIT_SITH_TURN:
        turn(t);
        return true;
    case CAIT_SITH_FALL:
        falling(t);
        break;
    case CAIT_SITH_LANDED:
        landed(t);
        return true;
    case CAIT_SITH_DEFEATED:
        // The after-hit zeroed the counter: the first update here counts 1.
        t->anim_seq = CAIT_SITH_CELL_AIR;
        return creature_dying_step(t, t->work[CAIT_SITH_WORK_COUNT] == 1);
    default:
        return true;
    }
    return t->y - t->draw_y <= LOST_BELOW;  // fallen out of the screen: undefeated
}

void cait_sith_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, CAT_BOX, t->ints[5]);
}

bool cait_sith_hit(Task* t)
{
    // Read before creature_after_hit(), which may replace the state with the defeated one.
    const bool riding = t->state == CAIT_SITH_RIDE;
    const CreatureHit hit = creature_after_hit(t, HitRule{.spark = CAT_BOX,
                                                          .dying_state = CAIT_SITH_DEFEATED,
                                                          .point_x = 20.0f,
                                                          .point_y = 20.0f,
                                                          .drop_kind = uint8_t(t->ints[3]),
                                                          .drop_flag = t->ints[6]});
    if (hit != CreatureHit::defeated)
        return true;
    t->work[CAIT_SITH_WORK_COUNT] = 0;
    // The ball under a defeated cat is set free, or its update would go on placing the cat on top
    // of it.
    if (Task* ball = ball_of(t); riding && ball) {
        ball->state = CAIT_SITH_BALL_FREE;
        drop_ball(t);
    }
    return true;
}

void cait_sith_draw(Task* t)
{
    creature_draw_cell(t, CAIT_SITH_SET, 0.0f, 0.0f, 0.0f, t->anim_seq == CAIT_SITH_CELL_LANDED ? 20.0f : 0.0f);
}

// ---- the ball ----

void cait_sith_ball_create(Task* t)
{
    creature_init(t, ball_look);
    Task* cat = static_cast<Task*>(t->ptrs[CAIT_SITH_BALL_PTR_CAT]);
    if (t->ints[3] == 0 && cat) {
        t->state = CAIT_SITH_BALL_CARRYING;
        // The ball was made 8 right of and 16 below the cat, so this leaves the cat's x as it was
        // and raises it by 21.
        carry(t, cat);
        // Gives ride() a direction: it speeds the ball up the way vx points and counts 0 as right.
        ball_vx(t) = t->ints[4] != 0 ? 0.01f : -0.01f;
    } else {
        t->state = CAIT_SITH_BALL_FREE;
        ball_vx(t) = 0.0f;
    }
    ball_vy(t) = 0.0f;
    t->floats[CAIT_SITH_BALL_FLOAT_FRICTION] = BALL_FRICTION;
    t->floats[CAIT_SITH_BALL_FLOAT_BOUNCE] = BALL_BOUNCE;
    t->floats[CAIT_SITH_BALL_FLOAT_SPIN] = 0.0f;
    t->work[CAIT_SITH_BALL_WORK_CAT_SERIAL] = cat ? int32_t(cat->serial) : 0;
    t->anim_seq = CAIT_SITH_CELL_BALL;
}

// False means that the ball has dropped below the screen. At the sides vx is turned back only when
// it points outward, so a ball already on its way in keeps its direction.
bool cait_sith_ball_physics(Task* t, bool carrying)
{
    if (t->work[CAIT_SITH_BALL_WORK_AIR] == 0)
        on_ground(t, carrying);
    else
        in_air(t);

    obj_refresh_scroll(t);
    if (t->y - t->draw_y < 0.0f)
        t->y = t->draw_y;
    else if (t->y - t->draw_y > BALL_LOST_BELOW)
        return false;
    float& vx = ball_vx(t);
    if (t->x - t->draw_x < 0.0f) {
        t->x = t->draw_x;
        if (vx < 0.0f)
            vx = -BALL_BOUNCE * vx;
    } else if (t->x - t->draw_x > BALL_SCREEN_RIGHT) {
        t->x = t->draw_x + BALL_SCREEN_RIGHT;
        if (vx > 0.0f)
            vx = -BALL_BOUNCE * vx;
    }
    return true;
}

bool cait_sith_ball_update(Task* t)
{
    obj_refresh_scroll(t);
    Task* cat = cat_of(t);
    switch (t->state) {
    case CAIT_SITH_BALL_FREE:
        if (!cait_sith_ball_physics(t, false)) {
            if (cat)
                drop_ball(cat);
            return false;
        }
        break;
    case CAIT_SITH_BALL_CARRYING: {
        // The ball moves first and the cat is placed afterwards, or it would trail by a frame.
        // This holds for a lost ball too, so the cat hops off from the last place.
        const bool kept = cait_sith_ball_physics(t, true);
        if (cat)
            carry(t, cat);
        if (!kept) {
            if (cat)
                drop_ball(cat);
            return false;
        }
        break;
    }
    default:
        // In the burst state the air slot is the mark of the first frame, set by
        // cait_sith_ball_hit(): the slot release, the first burst cell and the sound happen once.
        // After that each cell lasts 5 frames.
        if (t->work[CAIT_SITH_BALL_WORK_AIR] != 0) {
            t->work[CAIT_SITH_BALL_WORK_AIR] = 0;
            slot_release(t, t->life);
            t->anim_seq = CAIT_SITH_CELL_BURST;
            se_play_entry(se_entry_for_id(BALL_SOUND_BURST), BALL_SOUND_BURST, CREATURE_SOUND_PRIORITY, 1.0f,
                          BALL_BURST_PITCH, 0.5f);
        }
        if (++t->work[CAIT_SITH_BALL_WORK_COUNT] > BALL_BURST_DELAY) {
            t->work[CAIT_SITH_BALL_WORK_COUNT] = 0;
            if (++t->anim_seq > CAIT_SITH_CELL_BURST_LAST)
                return false;
        }
        break;
    }
    float& spin = t->floats[CAIT_SITH_BALL_FLOAT_SPIN];
    spin += ball_vx(t) * BALL_SPIN;
    // One correction is enough while a frame turns the ball by less than 360 degrees; 0.85 * 11.3
    // is about 9.6. The draw casts the angle to an unsigned value, so it must not stay negative.
    if (spin < 0.0f)
        spin += 360.0f;
    else if (spin > 360.0f)
        spin -= 360.0f;
    return true;
}

void cait_sith_ball_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x + BALL_BOX.x, sy = t->y - t->draw_y + BALL_BOX.y;
    // A living ball can be struck at any time, but gets an attack box only when either speed
    // passes 0.15, so one lying still does not hurt.
    hitbox_add(0, t, sx, sy, BALL_BOX.width, BALL_BOX.height, 0, HITBOX_CREATURE_BODY);
    if (fabsf(ball_vx(t)) > BALL_MOVING || fabsf(ball_vy(t)) > BALL_MOVING)
        hitbox_add(0, t, sx, sy, BALL_BOX.width, BALL_BOX.height, t->ints[1], HITBOX_CREATURE_ATTACK);
}

bool cait_sith_ball_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    fx_spawn_hit_spark(t, t->x + BALL_BOX.x, t->y + BALL_BOX.y, BALL_BOX.width, BALL_BOX.height, 0);
    t->life -= t->damage;
    if (t->life >= 1) {
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        return true;
    }
    t->state = CAIT_SITH_BALL_BURST;
    t->work[CAIT_SITH_BALL_WORK_COUNT] = 0;
    // The burst sound waits for the ball's update; with the time-stopped flag set, the hurt sound
    // marks the blow here.
    if (flag_words[0] & FW0_TIME_STOPPED)
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    t->work[CAIT_SITH_BALL_WORK_AIR] = 1;
    // The cat's next ride() finds no ball and hops off, carrying 0.4 of the ball's speed as drift:
    // 0.34 a frame from 0.85.
    if (Task* cat = cat_of(t)) {
        drop_ball(cat);
        if (cat->state == CAIT_SITH_RIDE)
            cat->floats[CAIT_SITH_FLOAT_DRIFT] = 0.4f * ball_vx(t);
    }
    return true;
}

void cait_sith_ball_draw(Task* t)
{
    // The ball turns with its spin, while the highlight is drawn over it at angle 0 and so stays
    // in place as the ball rolls.
    if (t->anim_seq == CAIT_SITH_CELL_BALL) {
        gx_set_blend_preset(2);
        anim_draw_cell(CAIT_SITH_SET, CAIT_SITH_CELL_BALL, t, uint16_t(int32_t(t->floats[CAIT_SITH_BALL_FLOAT_SPIN])),
                       1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        gx_set_blend_preset(4);
        anim_draw_cell(CAIT_SITH_SET, CAIT_SITH_CELL_HIGHLIGHT, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    creature_draw_cell(t, CAIT_SITH_SET, 0.0f, 0.0f, -8.0f, -16.0f);
}
