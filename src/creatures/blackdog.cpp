/*
 * Moves the dog by a state machine: blackdog_update refreshes the scroll and calls the function
 * for the state, and running, skidding and leaping pass control on by setting it. A blocked
 * running step goes to stopped, which picks a leap or a skid, while a wall seen ahead leads
 * straight to a skid. The speed has no sign and the facing word gives the direction, so the facing
 * changes only once a skid is over. A finished skid and a landing both return to running below top
 * speed, and running eases it up again.
 */
#include "creatures/blackdog.h"

#include <algorithm>

#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

// The body, and the box every terrain query uses.
constexpr CreatureRect BLACKDOG_BODY = {0, 20, 40, 20};
constexpr float BLACKDOG_SPEED_STEP = 1.75f;  // top speed per strength level + 1
constexpr float BLACKDOG_EASE = 0.25f;
// A skid from speed v covers just under 3v (0.75v + 0.5625v + ...), which fits inside the
// look-ahead of 5v: at 1.75 that is about 5 pixels against 8.75.
constexpr float BLACKDOG_SKID_BRAKE = 0.75f;
constexpr float BLACKDOG_SKID_TURN_BELOW = 0.75f;  // of the top speed: the picture turns
constexpr float BLACKDOG_SKID_STOP = 0.01f;
constexpr float BLACKDOG_RESTART = 0.25f;  // of the top speed, after a skid
constexpr float BLACKDOG_LANDING = 0.5f;   // of the top speed, after a leap
constexpr float BLACKDOG_LOOK_AHEAD = 5.0f;  // speeds of look-ahead before a wall
constexpr int32_t BLACKDOG_LOOK_WIDTH = 42;
constexpr float BLACKDOG_LEAP_SPAN = 100.0f;  // how far a leap may reach
constexpr int32_t BLACKDOG_LEAP_CLEAR = 30;   // open height needed ahead
constexpr int32_t BLACKDOG_LEAP_FLOOR = 20;   // depth of floor looked for beyond
constexpr float BLACKDOG_LEAP_UP = -2.5f;
// From -2.5 the leap climbs 13.75 pixels in ten updates and is back at its starting height after
// 21.
constexpr float BLACKDOG_GRAVITY = 0.25f;
constexpr float BLACKDOG_FALL_CAP = 7.0f;
constexpr float BLACKDOG_RIGHT_EDGE = 600.0f;  // where running right stops on screen
constexpr float BLACKDOG_LEAP_LEFT = 4.0f;     // a leap keeps to 4..592 across
constexpr float BLACKDOG_LEAP_RIGHT = 592.0f;
constexpr float BLACKDOG_LOST_BELOW = 460.0f;
constexpr uint16_t BLACKDOG_LAST_RUN_CELL = 3;

enum : uint8_t {
    BLACKDOG_DUST_LAND = 0,
    BLACKDOG_DUST_LEAP = 1,
    BLACKDOG_DUST_RIGHT = 3,
    BLACKDOG_DUST_LEFT = 4,
};

const CreatureLook blackdog_look = {
    .work_slots = 4,
    .float_slots = 3,
    .update = blackdog_update,
    .after_hit = blackdog_hit,
    .draw = blackdog_draw,
    .post_update = blackdog_post_update,
};

bool running_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] != 0;
}

float& speed(Task* t)
{
    return t->floats[BLACKDOG_FLOAT_SPEED];
}

float top_speed(const Task* t)
{
    return t->floats[BLACKDOG_FLOAT_TOP];
}

// Centred under the body: half its width of 40 across, and at its lower edge, 20 + 20 down.
void dust(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + 20.0f, t->y + 40.0f, 40.0f);
}

// Kind 3 to the right, 4 to the left.
void side_dust(Task* t)
{
    dust(t, running_right(t) ? BLACKDOG_DUST_RIGHT : BLACKDOG_DUST_LEFT);
}

uint8_t run(Task* t, float distance)
{
    const CreatureRect& b = BLACKDOG_BODY;
    return coll_move(t, uint8_t(running_right(t)), distance, b.x, b.y, b.width, b.height, 0, 1);
}

float wall_ahead(Task* t, float x_offset)
{
    return coll_wall_distance(nullptr, t, x_offset, BLACKDOG_BODY.y, uint8_t(running_right(t)), BLACKDOG_LOOK_WIDTH,
                              int32_t(BLACKDOG_BODY.height));
}

// Both words must be cleared: the flag lets the picture turn once in this skid, and the count
// starts the next run's first cell afresh.
void start_skid(Task* t)
{
    t->work[BLACKDOG_WORK_COUNT] = 0;
    t->work[BLACKDOG_WORK_SKID_TURNED] = 0;
    t->state = BLACKDOG_SKIDDING;
    t->anim_seq = BLACKDOG_CELL_SKID;
    side_dust(t);
}

// Stopped by a wall, a ledge or the screen's side: a leap when the span ahead is
// open and has floor beyond, else a skid.
void stopped(Task* t)
{
    const bool right = running_right(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (right ? sx < BLACKDOG_RIGHT_EDGE : sx > 0.0f) {
        // The span starts at the body's leading edge. Running right at screen 200, 300, the area
        // 240..340 by 300..330 must be free of terrain, and some terrain must lie in 240..340 by
        // 340..360, just below the feet.
        const float ahead = right ? sx + 40.0f : sx - BLACKDOG_LEAP_SPAN;
        const int32_t span = int32_t(BLACKDOG_LEAP_SPAN);
        if (!(coll_rect_solid(ahead, sy, span, BLACKDOG_LEAP_CLEAR) & COLL_TERRAIN_BIT) &&
            (coll_rect_solid(ahead, sy + 40.0f, span, BLACKDOG_LEAP_FLOOR) & COLL_TERRAIN_BIT)) {
            t->floats[BLACKDOG_FLOAT_VY] = BLACKDOG_LEAP_UP;
            t->anim_seq = BLACKDOG_CELL_CROUCH;
            t->state = BLACKDOG_LEAPING;
            dust(t, BLACKDOG_DUST_LEAP);
            return;
        }
    }
    start_skid(t);
}

void running(Task* t)
{
    // The move comes first, at the speed left by the last update; a blocked step leaves the cell
    // and the speed as they are.
    if (run(t, speed(t)) != COLL_MOVE_FREE) {
        stopped(t);
        return;
    }
    if (++t->work[BLACKDOG_WORK_COUNT] > t->work[BLACKDOG_WORK_DELAY]) {
        t->work[BLACKDOG_WORK_COUNT] = 0;
        t->anim_seq = uint16_t(t->anim_seq >= BLACKDOG_LAST_RUN_CELL ? 0 : t->anim_seq + 1);
    }
    speed(t) += (top_speed(t) - speed(t)) * BLACKDOG_EASE;
    // The right-hand look starts 40 pixels further out than the left-hand one.
    if (running_right(t) ? wall_ahead(t, 40.0f + BLACKDOG_LOOK_AHEAD * speed(t)) < 0.0f
                         : wall_ahead(t, -BLACKDOG_LOOK_AHEAD * speed(t)) > 0.0f)
        start_skid(t);
}

void skidding(Task* t)
{
    speed(t) *= BLACKDOG_SKID_BRAKE;
    // From a top speed of 1.75 the first update gives 1.3125, not yet below the limit, and the
    // second 0.98, which turns the picture. The flag stops it from flipping back on the next
    // update.
    if (t->work[BLACKDOG_WORK_SKID_TURNED] == 0 && speed(t) < BLACKDOG_SKID_TURN_BELOW * top_speed(t)) {
        t->orient ^= CREATURE_MIRROR;
        t->work[BLACKDOG_WORK_SKID_TURNED] = 1;
    }
    if (speed(t) >= BLACKDOG_SKID_STOP) {
        run(t, speed(t));
        return;
    }
    // Only the facing is changed here, since the picture has been mirrored already; until now the
    // dog slid on in its old direction. The dust below uses the new facing.
    t->work[CREATURE_WORK_FACING] ^= 1;
    t->anim_seq = 0;
    t->state = BLACKDOG_RUNNING;
    speed(t) = BLACKDOG_RESTART * top_speed(t);
    side_dust(t);
}

// False once it has fallen below the screen.
bool leaping(Task* t)
{
    if (t->anim_seq == BLACKDOG_CELL_CROUCH) {
        // The dog stays in place while crouching. The count goes on from the run, so this lasts at
        // most delay + 1 updates.
        if (++t->work[BLACKDOG_WORK_COUNT] <= t->work[BLACKDOG_WORK_DELAY])
            return true;
        t->anim_seq = BLACKDOG_CELL_RISE;
    }
    if (running_right(t)) {
        // In the air it moves at the full top speed, whatever speed the run had reached.
        t->x += top_speed(t);
        if (t->x - t->draw_x > BLACKDOG_LEAP_RIGHT) {
            t->x = t->draw_x + BLACKDOG_LEAP_RIGHT;
        } else {
            const float d = wall_ahead(t, -1.0f);
            if (d < 0.0f)
                t->x += d;
        }
    } else {
        t->x -= top_speed(t);
        if (t->x - t->draw_x < BLACKDOG_LEAP_LEFT) {
            t->x = t->draw_x + BLACKDOG_LEAP_LEFT;
        } else {
            const float d = wall_ahead(t, -1.0f);
            if (d > 0.0f)
                t->x += d;
        }
    }
    float& vy = t->floats[BLACKDOG_FLOAT_VY];
    t->y += vy;
    if (vy > 0.0f)
        t->anim_seq = BLACKDOG_CELL_FALL;
    if (t->y - t->draw_y < 0.0f) {
        t->y = t->draw_y;
        return true;
    }
    if (t->y - t->draw_y > BLACKDOG_LOST_BELOW)
        return false;  // undefeated: its placement stays
    const CreatureRect& b = BLACKDOG_BODY;
    // The ceiling is corrected before the floor, so the floor's correction is the last word on the
    // height.
    const float ceiling = coll_ceiling_distance(t, b.x, b.y, int32_t(b.width));
    if (ceiling > 0.0f)
        t->y += ceiling;
    const float floor = coll_floor_distance(nullptr, t, b.x, b.y, int32_t(b.width), int32_t(b.height));
    // Negative means the feet are in the floor by that much; adding it lifts them out, and the run
    // restarts at half speed.
    if (floor < 0.0f) {
        t->y += floor;
        t->anim_seq = 0;
        t->state = BLACKDOG_RUNNING;
        t->work[BLACKDOG_WORK_COUNT] = 0;
        speed(t) = BLACKDOG_LANDING * top_speed(t);
        dust(t, BLACKDOG_DUST_LAND);
    } else if (vy < BLACKDOG_FALL_CAP) {
        vy += BLACKDOG_GRAVITY;
    }
    return true;
}

}  // namespace

void blackdog_create(Task* t)
{
    creature_init(t, blackdog_look);
    // A level below 0 would run it backwards.
    const int32_t n = std::max(t->ints[2], 0);
    // Level 2 gives a delay of 4, so a cell each five updates, and a top speed of 5.25. From level
    // 6 on, the cell steps on every update.
    t->work[BLACKDOG_WORK_DELAY] = 6 - n;
    t->floats[BLACKDOG_FLOAT_TOP] = float(n + 1) * BLACKDOG_SPEED_STEP;
    speed(t) = top_speed(t);
}

bool blackdog_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case BLACKDOG_RUNNING:
        running(t);
        return true;
    case BLACKDOG_SKIDDING:
        skidding(t);
        return true;
    case BLACKDOG_LEAPING:
        return leaping(t);
    default: {
        // True only on the first dying update, because the next line sets the cell it is tested
        // against.
        const bool first = t->anim_seq != BLACKDOG_CELL_DEAD;
        t->anim_seq = BLACKDOG_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void blackdog_post_update(Task* t)
{
    // Without life it registers no boxes, so a dying dog deals no contact damage.
    if (t->life > 0)
        creature_register_pair(t, BLACKDOG_BODY, t->ints[4]);
}

bool blackdog_hit(Task* t)
{
    creature_after_hit(t, HitRule{.spark = BLACKDOG_BODY,
                                  .dying_state = BLACKDOG_DYING,
                                  .point_x = 20.0f,
                                  .point_y = 27.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[5]});
    return true;
}

void blackdog_draw(Task* t)
{
    creature_draw_cell(t, BLACKDOG_SET, 0.0f, 0.0f, -4.0f, 14.0f);
}
