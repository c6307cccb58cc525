/*
 * Moves a creature that crawls along floors, walls and ceilings, turns where a surface ends or is
 * blocked, and leaps at a player within reach on its open side. Each update first holds it to the
 * surface it is on, then runs its state; a lost surface turns into a fall within the same update.
 * The surface slot decides what is probed and which crawl follows a turn or a landing, so it must
 * say "air" during a leap. The leap's velocity is set before the wind-up, which then picks its
 * pose.
 */
#include "creatures/pan.h"

#include <cmath>
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr uint16_t PAN_SET = 66;
constexpr int32_t PAN_SECOND_LOOK_CELL = 34;
constexpr uint16_t CELL_LAST_CRAWL = 5, CELL_TURN = 6, CELL_WIND_UP = 7, CELL_LAST_WIND_UP = 8, CELL_FLY = 9,
                   CELL_ATTACHED = 10, CELL_FALL = 11, CELL_DEFEATED = 12;
constexpr float SPEED_STEP = 0.95f;
constexpr int32_t DELAY_BASE = 6;
constexpr float HOLD_LIMIT = 9.9f;   // a surface farther than this is lost
constexpr float NEAR = 10.0f;        // probe results within this are followed
constexpr float FALL_STEP = 0.25f, FALL_MAX = 7.0f;
constexpr float VIEW_RIGHT = 600.0f, VIEW_BOTTOM_CRAWL = 440.0f, VIEW_BOTTOM = 460.0f;
constexpr int32_t LEAP_READY = 81;
constexpr int32_t LEAP_REDRAW = 10, LEAP_RETRY = 60;
constexpr float LEAP_REACH_SQ = 32400.0f;  // 180 px
constexpr float KNOCK_BACK = -0.85f;
constexpr uint8_t TERRAIN_SOLID = 0x80;
constexpr CreatureSound SOUND_LEAP = {160, 1.0f, 100.0f};
constexpr CreatureSound SOUND_KNOCKED = {6, 100.0f / 127.0f, 0.0f};

// Indexed by the surface slot, so the order must be ceiling, right wall, floor, left wall.
constexpr int32_t crawl_state_of[4] = {PAN_CRAWL_CEILING, PAN_CRAWL_RIGHT_WALL, PAN_CRAWL_FLOOR,
                                       PAN_CRAWL_LEFT_WALL};

// Pose rectangles by surface (0 ceiling .. 3 left wall), and the leaping ones by
// rotation / 90, not mirrored then mirrored.
constexpr CreatureRect SURFACE_POSE[4] = {
    {10, 0, 20, 34}, {6, 10, 34, 20}, {10, 6, 20, 34}, {0, 10, 34, 20}};
constexpr CreatureRect LEAP_POSE[4][2] = {
    {{10, 0, 30, 40}, {0, 0, 30, 40}},
    {{0, 10, 40, 30}, {0, 0, 40, 30}},
    {{0, 0, 30, 40}, {10, 0, 30, 40}},
    {{0, 0, 40, 30}, {0, 10, 40, 30}},
};

// The listed flag tells an empty table entry from a real pose with rotation 0; without it, an
// empty entry would reset the look.
struct Pose {
    bool listed;
    int32_t rotation;
    float offset_x, offset_y;
    bool mirrored;
};
// The leap pose by the surface left and the direction (0 up-left, 1 down-left,
// 2 up-right, 3 down-right): horizontal, then vertical. Directions a surface
// never leaps in are not listed.
constexpr Pose LEAP_POSES[4][4][2] = {
    // ceiling
    {{},
     {{true, 180, 0, 0, true}, {true, 90, -2, 0, true}},
     {},
     {{true, 180, 0, 0, false}, {true, 270, -2, 0, false}}},
    // right wall
    {{{true, 180, 0, 0, true}, {true, 270, -2, 0, true}},
     {{true, 0, 0, -4, false}, {true, 270, -2, 0, false}},
     {},
     {}},
    // floor
    {{{true, 0, 0, -4, false}, {true, 90, -2, 0, false}},
     {},
     {{true, 0, 0, -4, true}, {true, 270, -2, 0, true}},
     {}},
    // left wall
    {{},
     {},
     {{true, 180, 0, 0, false}, {true, 90, -2, 0, false}},
     {{true, 0, 0, -4, true}, {true, 90, -2, 0, true}}},
};

bool mirrored(const Task* t)
{
    return (t->orient & CREATURE_MIRROR) != 0;
}

void set_mirrored(Task* t, bool on)
{
    t->orient = uint16_t(on ? (t->orient | CREATURE_MIRROR) : (t->orient & ~CREATURE_MIRROR));
}

float scroll_x(const Task* t)
{
    return t->draw_x;
}

// The probes return a signed move along the axis. A ceiling that has been run into gives a
// positive value and a floor a negative one, so adding the result puts the creature against the
// surface.
float ceiling_probe(Task* t, float dx = 11.0f, int32_t width = 18)
{
    return coll_ceiling_distance(t, dx, 0.0f, width);
}

float floor_probe(Task* t)
{
    return coll_floor_distance(nullptr, t, 11.0f, 6.0f, 18, 34);
}

float right_wall_probe(Task* t)
{
    return coll_wall_distance(nullptr, t, 6.0f, 10.0f, 1, 35, 20);
}

float left_wall_probe(Task* t)
{
    return coll_wall_distance(nullptr, t, -1.0f, 10.0f, 0, 34, 20);
}

// Both ends are excluded: 9.9 is near and 10 is not.
bool near(float v)
{
    return v > -NEAR && v < NEAR;
}

void set_offset(Task* t, float x, float y)
{
    t->floats[PAN_FLOAT_OFFSET_X] = x;
    t->floats[PAN_FLOAT_OFFSET_Y] = y;
}

// The facing is left alone here, so the crawl code can still finish its correction; pan_update()
// turns it round halfway through the turning state.
void begin_turn(Task* t)
{
    t->state = PAN_TURNING;
    t->anim_seq = CELL_TURN;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[PAN_WORK_TURN] = 0;
}

// The surface slot isn't changed here. falling() sets it to air on its first step that finds no
// floor.
void begin_fall(Task* t)
{
    set_offset(t, 0.0f, -4.0f);
    t->work[PAN_WORK_ROTATION] = 0;
    t->floats[PAN_FLOAT_VY] = 0.0f;
    t->anim_seq = CELL_FALL;
    t->state = PAN_FALLING;
}

// A fall from the view's edge during a leap or a knock-back.
void fall_from_edge(Task* t, bool mirror, int32_t facing)
{
    // Adds what begin_fall() leaves alone: the timer, the mirror bit and the facing.
    begin_fall(t);
    t->work[CREATURE_WORK_TIMER] = 0;
    set_mirrored(t, mirror);
    t->work[CREATURE_WORK_FACING] = facing;
}

// Chooses the crawl state from the surface slot. A value outside the four surfaces, such as air,
// starts a fall, which also keeps the table index in range.
void resume_crawl(Task* t)
{
    const int32_t s = t->work[PAN_WORK_SURFACE];
    if (s < PAN_CEILING || s > PAN_LEFT_WALL)
        begin_fall(t);
    else
        t->state = crawl_state_of[s];
}

// Lands on the floor after a fall or a knock-back.
void land(Task* t, float f)
{
    // The overlap is negative, so this lifts the creature onto the floor. It then rests in the
    // attached state before it crawls, facing the way its mirror bit shows.
    t->y += f;
    t->floats[PAN_FLOAT_VY] = 0.0f;
    t->anim_seq = CELL_ATTACHED;
    t->state = PAN_ATTACHED;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[PAN_WORK_SURFACE] = PAN_FLOOR;
    t->work[CREATURE_WORK_FACING] = mirrored(t) ? 1 : 0;
    fx_spawn_dust_burst(t, 0, t->x + 20.0f, t->y + 40.0f, 40.0f);
}

// Keeps the creature on its surface; false when it lost it and fell.
void hold_surface(Task* t)
{
    // Runs before the state's own step. Small gaps and overlaps are closed by moving onto the
    // surface, and a gap above 9.9 starts a fall. In the air no case matches, so nothing pulls it
    // back.
    switch (t->work[PAN_WORK_SURFACE]) {
    case PAN_CEILING: {
        const float c = ceiling_probe(t);
        // A ceiling out of reach lies above, so the lost case is the negative one; an overlap of
        // any size is just corrected.
        if (c != 0.0f && c < -HOLD_LIMIT) {
            // Its cell is turned by 180 degrees on the ceiling and by 0 in a fall. The half turn
            // also swaps left and right, so the mirror bit is flipped to keep its look.
            set_mirrored(t, !mirrored(t));
            begin_fall(t);
        } else {
            t->y += c;
        }
        break;
    }
    case PAN_RIGHT_WALL: {
        const float w = right_wall_probe(t);
        // Otherwise it is set 1 pixel into the wall. A probe of -1 then moves it by -1 + 1 = 0, so
        // it rests there without jitter. The left wall does the same with the signs reversed.
        if (w != 0.0f && w > HOLD_LIMIT)
            begin_fall(t);
        else
            t->x += w + 1.0f;
        break;
    }
    case PAN_FLOOR: {
        const float f = floor_probe(t);
        if (f != 0.0f && f > HOLD_LIMIT)
            begin_fall(t);
        else
            t->y += f;
        break;
    }
    case PAN_LEFT_WALL: {
        const float w = left_wall_probe(t);
        if (w != 0.0f && w < -HOLD_LIMIT) {
            set_mirrored(t, !mirrored(t));
            begin_fall(t);
        } else {
            t->x += w - 1.0f;
        }
        break;
    }
    default:
        break;
    }
}

// Follows the ceiling probe at (dx, 0): 0 nothing, near moves y; false when far.
bool follow_ceiling(Task* t, float dx, int32_t width)
{
    // A result of 0 counts as still attached but moves nothing; one of 10 or more means the
    // ceiling has ended.
    const float c = ceiling_probe(t, dx, width);
    if (c != 0.0f && near(c))
        t->y += c;
    return c == 0.0f || near(c);
}

// Crawling on the ceiling; true when a turn began.
bool crawl_ceiling(Task* t)
{
    // A nonzero facing crawls right, zero left. The view's side is tested before the ceiling's
    // end, and both cases correct the position before the turn plays.
    const float speed = t->floats[PAN_FLOAT_SPEED];
    if (t->work[CREATURE_WORK_FACING]) {
        t->x += speed;
        if (t->x - scroll_x(t) > VIEW_RIGHT) {
            begin_turn(t);
            t->x = scroll_x(t) + VIEW_RIGHT;
            // The clamped position may hang past the ceiling's end; then it goes back 10 pixels,
            // against its heading, and probes once more.
            if (!follow_ceiling(t, 20.0f, 10)) {
                t->x -= 10.0f;
                follow_ceiling(t, 20.0f, 10);
            }
            return true;
        }
        if (!follow_ceiling(t, 20.0f, 10)) {
            begin_turn(t);
            // Steps back onto the last 10-pixel cell: moving right, x 347 becomes 340. Moving
            // left, the same x would become 350.
            t->x = std::floor(t->x / 10.0f) * 10.0f;
            follow_ceiling(t, 20.0f, 10);
            return true;
        }
        return false;
    }
    t->x -= speed;
    if (t->x - scroll_x(t) < 0.0f) {
        t->x = scroll_x(t);
        begin_turn(t);
        if (!follow_ceiling(t, 10.0f, 20)) {
            t->x += 10.0f;
            follow_ceiling(t, 10.0f, 20);
        }
        return true;
    }
    if (!follow_ceiling(t, 10.0f, 10)) {
        begin_turn(t);
        t->x = std::floor(t->x / 10.0f) * 10.0f + 10.0f;
        follow_ceiling(t, 10.0f, 10);
        return true;
    }
    return false;
}

// Crawling on a wall (the left one unless `right`); true when a turn began.
bool crawl_wall(Task* t, bool right)
{
    // One routine serves both walls: the probe, its box and the 1-pixel push into the wall depend
    // on the side, while the facing picks down (nonzero) or up.
    const float box_x = right ? 6.0f : 11.0f;
    const float fix = right ? 1.0f : -1.0f;
    auto probe = [&] { return right ? right_wall_probe(t) : left_wall_probe(t); };
    auto wall_fix = [&] {
        const float w = probe();
        if (near(w))
            t->x += w + fix;
    };
    // 0: nothing; near: follow; false when the wall is far.
    auto follow = [&] {
        const float w = probe();
        if (w != 0.0f && near(w))
            t->x += w + fix;
        return w == 0.0f || near(w);
    };
    const float speed = t->floats[PAN_FLOAT_SPEED];
    const float sy = t->draw_y;
    const bool down = t->work[CREATURE_WORK_FACING] != 0;
    // Points against the movement, so a failed probe can be answered by going one 10-pixel cell
    // back.
    const float back = down ? -10.0f : 10.0f;
    if (down) {
        t->y += speed;
        if (t->y - sy > VIEW_BOTTOM_CRAWL) {
            begin_turn(t);
            t->y = sy + VIEW_BOTTOM_CRAWL;
            if (!follow()) {
                t->y += back;
                wall_fix();
            }
            return true;
        }
        const float f = coll_floor_distance(nullptr, t, box_x, 10.0f, 23, 20);
        // Reaching a floor makes it turn on the wall instead of crawling on round the corner. The
        // sideways fix follows the vertical one because it probes at the new height.
        if (f < 0.0f) {
            begin_turn(t);
            t->y += f;
            wall_fix();
            return true;
        }
    } else {
        t->y -= speed;
        if (t->y - sy < 0.0f) {
            begin_turn(t);
            t->y = sy;
            if (!follow()) {
                t->y += back;
                wall_fix();
            }
            return true;
        }
        const float c = coll_ceiling_distance(t, box_x, 10.0f, 23);
        if (c > 0.0f) {
            begin_turn(t);
            t->y += c;
            wall_fix();
            return true;
        }
    }
    if (follow())
        return false;
    // The wall has ended.
    begin_turn(t);
    // Rounds back to the wall: moving down, y 347 becomes 340, and moving up, 350. If the wall
    // still isn't near there, it goes back 10 more.
    t->y = std::floor(t->y / 10.0f) * 10.0f + (down ? 0.0f : 10.0f);
    const float w = probe();
    if (near(w))
        t->x += w + fix;
    else
        t->y += back;
    return true;
}

// Steps through cells 0 to 5 at the crawl's pace and then lets the creature consider a leap. It is
// skipped on the update a turn begins, so a leap can't replace that turn.
void crawl_animation(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] > t->work[PAN_WORK_DELAY]) {
        t->work[CREATURE_WORK_TIMER] = 0;
        if (++t->anim_seq > CELL_LAST_CRAWL)
            t->anim_seq = 0;
    }
    pan_consider_leap(t);
}

CreatureRect pose_rect(const Task* t)
{
    // A leap is the one state whose rectangle depends on the rotation and the mirror bit. Rotation
    // 270 picks row 3.
    if (t->state == PAN_LEAPING)
        return LEAP_POSE[(t->work[PAN_WORK_ROTATION] / 90) & 3][mirrored(t) ? 1 : 0];
    switch (t->state) {
    case PAN_CRAWL_FLOOR:
    case PAN_FALLING:
        return SURFACE_POSE[PAN_FLOOR];
    case PAN_CRAWL_CEILING:
        return SURFACE_POSE[PAN_CEILING];
    case PAN_CRAWL_LEFT_WALL:
        return SURFACE_POSE[PAN_LEFT_WALL];
    case PAN_CRAWL_RIGHT_WALL:
        return SURFACE_POSE[PAN_RIGHT_WALL];
    default:
        break;
    }
    const int32_t s = t->work[PAN_WORK_SURFACE];
    // Turning, winding up and resting use the surface's rectangle. In the air, where no surface
    // applies, this falls back to the left wall's.
    return SURFACE_POSE[s >= PAN_CEILING && s <= PAN_LEFT_WALL ? s : PAN_LEFT_WALL];
}

// Packs the signs into the index used by the pose table: right adds 2 and down adds 1, so up-right
// is 2. A speed of 0 counts as right or down.
int direction(const Task* t)
{
    return (t->floats[PAN_FLOAT_VX] >= 0.0f ? 2 : 0) + (t->floats[PAN_FLOAT_VY] >= 0.0f ? 1 : 0);
}

// Shows two wind-up cells for delay + 1 updates each, 14 in all at level 0, then starts the flight
// with the velocity already stored.
void wind_up(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] <= t->work[PAN_WORK_DELAY])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    if (++t->anim_seq <= CELL_LAST_WIND_UP)
        return;
    t->anim_seq = CELL_FLY;
    t->state = PAN_LEAPING;
    // The surface is read before it is replaced by air, because the pose depends on where the leap
    // began. Air is needed so hold_surface() doesn't drag it back during the flight.
    const int32_t left = t->work[PAN_WORK_SURFACE];
    t->work[PAN_WORK_SURFACE] = PAN_AIR;
    const float avx = std::fabs(t->floats[PAN_FLOAT_VX]), avy = std::fabs(t->floats[PAN_FLOAT_VY]);
    const int dir = direction(t);
    // Whether the leap is mainly sideways picks between two poses; a tie counts as sideways going
    // up but not going down. From the floor with velocity (1.5, -1), the direction is 2 and it is
    // sideways, giving rotation 0, mirrored.
    bool horizontal = false;
    switch (dir) {
    case 0:
        fx_spawn_dust_burst(t, 1, t->x + 40.0f, t->y + 20.0f, 10.0f);
        horizontal = avx >= avy;
        break;
    case 1:
        fx_spawn_dust_burst(t, 1, t->x + 20.0f, t->y, 40.0f);
        horizontal = avx > avy;
        break;
    case 2:
        fx_spawn_dust_burst(t, 1, t->x, t->y + 20.0f, 10.0f);
        horizontal = avx >= avy;
        break;
    default:
        fx_spawn_dust_burst(t, 1, t->x + 20.0f, t->y + 40.0f, 40.0f);
        horizontal = avx > avy;
        break;
    }
    if (left < PAN_CEILING || left > PAN_LEFT_WALL)
        return;
    const Pose& p = LEAP_POSES[left][dir][horizontal ? 0 : 1];
    if (!p.listed)
        return;
    t->work[PAN_WORK_ROTATION] = p.rotation;
    set_offset(t, p.offset_x, p.offset_y);
    set_mirrored(t, p.mirrored);
}

// Clings to the surface reached; `rotation` is the leap pose's.
void attach(Task* t, int32_t surface, int32_t rotation)
{
    // The cell's rotation and drawing offset on each surface, the leap rotation
    // that flips the mirror bit (-1 never), and the facing when mirrored.
    struct Arrival {
        int32_t rotation;
        float offset_x, offset_y;
        int32_t flip_at;
        int32_t facing_mirrored;
    };
    static constexpr Arrival arrivals[4] = {
        {180, 0, 0, 0, 0}, {270, -2, -2, 90, 0}, {0, 0, -4, 180, 1}, {90, 2, -2, -1, 1}};
    // Takes over the look of the new surface and stops the motion.
    const Arrival& a = arrivals[surface];
    t->work[PAN_WORK_ROTATION] = a.rotation;
    set_offset(t, a.offset_x, a.offset_y);
    t->work[PAN_WORK_SURFACE] = surface;
    // Between some rotations the cell's sides swap, and the mirror bit makes up for it. A sideways
    // leap up-right from the floor has rotation 0, mirrored; on the ceiling the bit is cleared and
    // the facing becomes 1, so it goes on to the right.
    if (rotation == a.flip_at)
        set_mirrored(t, !mirrored(t));
    t->work[CREATURE_WORK_FACING] = mirrored(t) ? a.facing_mirrored : 1 - a.facing_mirrored;
    t->anim_seq = CELL_ATTACHED;
    t->floats[PAN_FLOAT_VX] = 0.0f;
    t->floats[PAN_FLOAT_VY] = 0.0f;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->state = PAN_ATTACHED;
}

float left_test(Task* t)
{
    // Reaches 0.3 to the left of the creature, which is why fly() and knocked_back() add 0.3 back
    // to the correction.
    return coll_wall_distance(nullptr, t, -0.3f, 11.0f, 0, 40, 18);
}

float right_test(Task* t)
{
    return coll_wall_distance(nullptr, t, 6.0f, 11.0f, 1, 34, 18);
}

// The flight; false when it left the bottom of the view.
bool fly(Task* t)
{
    // Kept from before the move, because attach() overwrites the slot and a second contact in the
    // same update still needs the leap's rotation.
    const int32_t rotation = t->work[PAN_WORK_ROTATION];
    const float sx = scroll_x(t), sy = t->draw_y;
    // The flight is straight, with no gravity. The sideways move and its contacts come first; an
    // attachment or an edge fall clears the velocities, so the vertical part then adds nothing.
    t->x += t->floats[PAN_FLOAT_VX];
    if (t->floats[PAN_FLOAT_VX] < 0.0f) {
        if (t->x - sx < 0.0f) {
            t->x = sx;
            fall_from_edge(t, true, 1);
        } else if (const float w = left_test(t); w > 0.0f) {
            t->x += w + 0.3f;
            attach(t, PAN_LEFT_WALL, rotation);
        }
    } else if (t->x - sx > VIEW_RIGHT) {
        t->x = sx + VIEW_RIGHT;
        fall_from_edge(t, false, 0);
    } else if (const float w = right_test(t); w < 0.0f) {
        t->x += w;
        attach(t, PAN_RIGHT_WALL, rotation);
    }
    t->y += t->floats[PAN_FLOAT_VY];
    if (t->floats[PAN_FLOAT_VY] >= 0.0f) {
        if (t->y - sy > VIEW_BOTTOM)
            return false;
        if (const float f = floor_probe(t); f < 0.0f) {
            t->y += f;
            attach(t, PAN_FLOOR, rotation);
        }
    } else if (t->y - sy < 0.0f) {
        t->y = sy;
        // At the view's top it just falls and keeps its mirror bit, with the facing set to match.
        fall_from_edge(t, mirrored(t), mirrored(t) ? 1 : 0);
    } else if (const float c = ceiling_probe(t); c > 0.0f) {
        t->y += c;
        attach(t, PAN_CEILING, rotation);
    }
    return true;
}

// Falls and lands upright on the floor; false when it left the bottom of the view.
bool falling(Task* t)
{
    // Gains 0.25 an update and stops gaining at 7, after 28 updates from rest. A knock-back may
    // start with an upward speed, which this gradually turns round.
    float& vy = t->floats[PAN_FLOAT_VY];
    if (vy < FALL_MAX)
        vy += FALL_STEP;
    t->y += vy;
    if (t->y - t->draw_y > VIEW_BOTTOM)
        return false;
    if (const float f = floor_probe(t); f < 0.0f) {
        t->work[PAN_WORK_ROTATION] = 0;
        set_offset(t, 0.0f, -4.0f);
        land(t, f);
    } else {
        // Marks it as airborne, so the next update's hold_surface() doesn't probe the surface it
        // left and restart the fall.
        t->work[PAN_WORK_SURFACE] = PAN_AIR;
    }
    return true;
}

// Thrown back off a shield; false when it left the bottom of the view.
bool knocked_back(Task* t)
{
    // Keeps the sideways speed of the blow and leaves the vertical motion and the landing to
    // falling(). A wall just pushes it out; it doesn't cling as it would after a leap.
    const float sx = scroll_x(t);
    t->anim_seq = CELL_FALL;
    t->x += t->floats[PAN_FLOAT_VX];
    if (t->floats[PAN_FLOAT_VX] < 0.0f) {
        if (t->x - sx < 0.0f) {
            t->x = sx;
            fall_from_edge(t, false, 0);
        } else if (const float w = left_test(t); w > 0.0f) {
            t->x += w + 0.3f;
        }
    } else if (t->x - sx > VIEW_RIGHT) {
        t->x = sx + VIEW_RIGHT;
        fall_from_edge(t, true, 1);
    } else if (const float w = right_test(t); w < 0.0f) {
        t->x += w;
    }
    // Also runs after an edge fall has begun above, so gravity acts in that same update.
    return falling(t);
}

// Whether the player (dx, dy from the creature) is on the open side ahead.
bool on_open_side(int32_t surface, bool forward, float dx, float dy)
{
    // The player must be away from the surface and on the side the creature faces. On a wall,
    // forward means down. An offset of exactly 0 counts as neither side.
    switch (surface) {
    case PAN_CEILING:
        return dy > 0.0f && (forward ? dx > 0.0f : dx < 0.0f);
    case PAN_RIGHT_WALL:
        return dx < 0.0f && (forward ? dy > 0.0f : dy < 0.0f);
    case PAN_FLOOR:
        return dy < 0.0f && (forward ? dx > 0.0f : dx < 0.0f);
    case PAN_LEFT_WALL:
        return dx > 0.0f && (forward ? dy > 0.0f : dy < 0.0f);
    default:
        return false;
    }
}

}  // namespace

void pan_create(Task* t)
{
    const CreatureLook look = {
        .anim_set = PAN_SET,
        .second_look_cell = PAN_SECOND_LOOK_CELL,
        .shift_slot = PAN_FLOAT_SHIFT,
        .work_slots = 7,
        .float_slots = 7,
        .update = pan_update,
        .after_hit = pan_hit,
        .draw = pan_draw,
        .post_update = pan_post_update,
    };
    creature_init(t, look);
    // A level below 0 would leave it without speed, hanging in its leap.
    const int32_t level = t->ints[2] < 0 ? 0 : t->ints[2];
    // Level 0 gives a speed of 0.95 and a delay of 6. From level 6 on, the delay is 0 or less, so
    // the timed cells change at every update.
    t->floats[PAN_FLOAT_SPEED] = float(level + 1) * SPEED_STEP;
    t->work[PAN_WORK_DELAY] = DELAY_BASE - level;
    t->work[PAN_WORK_SURFACE] = PAN_FLOOR;
    set_offset(t, 0.0f, -4.0f);
}

// Counts calls made while crawling and starts the wind-up once the count, a draw and the player's
// position all allow it.
void pan_consider_leap(Task* t)
{
    int32_t& timer = t->work[PAN_WORK_LEAP];
    if (++timer < LEAP_READY)
        return;
    // Four of the ten values go on. A miss takes the count from 81 to 71, so the next draw comes
    // 10 calls later.
    const int r = rng_below(10);
    if (r != 4 && r != 5 && r != 6 && r != 8) {
        timer -= LEAP_REDRAW;
        return;
    }
    if (!player_ref_valid || !player_ref)
        return;
    // The distance is compared squared, without a root, and the limit is excluded: offsets of 108
    // and 144 give exactly 32400 and are refused. Being out of reach leaves the count ready, so
    // the next call draws again.
    const float dx = player_ref->base_x - t->x, dy = player_ref->base_y - t->y;
    if (dx * dx + dy * dy >= LEAP_REACH_SQ)
        return;
    // The terrain test spans from the creature's middle by the offset to the player, so solid
    // ground between them rules out the leap.
    if (on_open_side(t->work[PAN_WORK_SURFACE], t->work[CREATURE_WORK_FACING] != 0, dx, dy) &&
        !(coll_rect_hits_terrain(t->x + 20.0f, t->y + 20.0f, int32_t(dx), int32_t(dy)) & TERRAIN_SOLID))
        timer = 0;
    // A nonzero count means the test above failed. Taking off 60 brings 81 down to 21, so the next
    // try is 60 calls away.
    if (timer != 0) {
        timer -= LEAP_RETRY;
        return;
    }
    // The direction is fixed now and isn't corrected during the wind-up or the flight. The leap is
    // twice as fast as the crawl, 1.9 pixels an update at level 0.
    const float heading = std::atan2(dy, dx);
    const float v = 2.0f * t->floats[PAN_FLOAT_SPEED];
    t->floats[PAN_FLOAT_VX] = v * std::cos(heading);
    t->floats[PAN_FLOAT_VY] = v * std::sin(heading);
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[PAN_WORK_TURN] = 0;
    t->anim_seq = CELL_WIND_UP;
    t->state = PAN_WIND_UP;
    creature_play(SOUND_LEAP);
}

bool pan_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    // Must come before the switch: a fall begun here is carried out by the falling case at once,
    // which also clears the old surface before the next probe.
    hold_surface(t);
    switch (t->state) {
    case PAN_CRAWL_FLOOR: {
        const CreatureRect& b = SURFACE_POSE[PAN_FLOOR];
        if (coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING] != 0), t, t->floats[PAN_FLOAT_SPEED], b.x, b.y,
                             b.width, b.height) != COLL_MOVE_FREE)
            begin_turn(t);
        else
            crawl_animation(t);
        break;
    }
    case PAN_TURNING:
        if (t->work[CREATURE_WORK_TIMER] > t->work[PAN_WORK_DELAY]) {
            t->work[CREATURE_WORK_TIMER] = 0;
            // The turn has two steps of delay + 1 updates each. The first turns the creature
            // round, the second brings back the crawl cell and the surface's crawl state.
            if (++t->work[PAN_WORK_TURN] == 1) {
                creature_turn(t);
            } else if (t->work[PAN_WORK_TURN] == 2) {
                t->anim_seq = 0;
                t->work[PAN_WORK_TURN] = 0;
                resume_crawl(t);
            }
        }
        break;
    case PAN_CRAWL_CEILING:
        if (!crawl_ceiling(t))
            crawl_animation(t);
        break;
    case PAN_CRAWL_LEFT_WALL:
    case PAN_CRAWL_RIGHT_WALL:
        if (!crawl_wall(t, t->state == PAN_CRAWL_RIGHT_WALL))
            crawl_animation(t);
        break;
    case PAN_WIND_UP:
        wind_up(t);
        break;
    case PAN_LEAPING:
        return fly(t);
    case PAN_ATTACHED:
        // Rests for twice the delay plus 1 after a landing, 13 updates at level 0, before it
        // crawls.
        if (t->work[CREATURE_WORK_TIMER] > 2 * t->work[PAN_WORK_DELAY]) {
            t->anim_seq = 0;
            t->work[CREATURE_WORK_TIMER] = 0;
            resume_crawl(t);
        }
        break;
    case PAN_KNOCKED_BACK:
        return knocked_back(t);
    case PAN_FALLING:
        return falling(t);
    default: {
        // The defeated cell doubles as a memory: the first update finds another cell and tells the
        // dying step that it has just begun.
        const bool first = t->anim_seq != CELL_DEFEATED;
        t->anim_seq = CELL_DEFEATED;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

// Outside a leap one rectangle serves for the usual pair of boxes with the contact damage. Once
// its life is gone, it registers none.
void pan_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    const CreatureRect r = pose_rect(t);
    if (t->state != PAN_LEAPING) {
        creature_register_pair(t, r, t->ints[4]);
        return;
    }
    // In a leap the whole 40 by 40 cell hurts, with its own damage parameter, while the box that
    // can be hit follows the pose.
    creature_register_shot_box(t, {0, 0, 40, 40}, t->ints[5]);
    hitbox_add(0, t, t->x - t->draw_x + r.x, t->y - t->draw_y + r.y, r.width, r.height, 0, HITBOX_CREATURE_BODY);
}

void pan_draw(Task* t)
{
    obj_refresh_scroll(t);
    gx_set_blend_preset(2);
    anim_draw_cell(PAN_SET, t->anim_seq, t, uint16_t(t->work[PAN_WORK_ROTATION]), 1.0f, 1.0f,
                   t->floats[PAN_FLOAT_SHIFT], t->floats[PAN_FLOAT_SHIFT + 1], t->floats[PAN_FLOAT_OFFSET_X],
                   t->floats[PAN_FLOAT_OFFSET_Y]);
}

bool pan_hit(Task* t)
{
    if (t->attack_hit == 1) {
        // Sends it back the way it came at 85 percent of its sideways speed. The state is set
        // before the blow is resolved, so a defeat can still replace it with the dying state.
        t->floats[PAN_FLOAT_VX] *= KNOCK_BACK;
        creature_play(SOUND_KNOCKED);
        t->state = PAN_KNOCKED_BACK;
    }
    const HitRule rule = {.spark = pose_rect(t),
                          .flash = CREATURE_BLUE,
                          .dying_state = PAN_DEFEATED,
                          .point_x = 20.0f + t->floats[PAN_FLOAT_OFFSET_X] / 2.0f,
                          .point_y = 20.0f + t->floats[PAN_FLOAT_OFFSET_Y] / 2.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[6]};
    // With the surface set to air, hold_surface() leaves a defeated creature alone and can't start
    // a fall in place of its dying state.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[PAN_WORK_SURFACE] = PAN_AIR;
    return true;
}
