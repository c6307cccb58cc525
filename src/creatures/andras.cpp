/*
 * Runs a rider and its mount as two linked tasks, plus the shot the rider casts. The rider's
 * create spawns the mount, and each keeps the other's pointer with its serial and resolves it
 * again at use, so either can outlive the other. Paired, they cycle by writing each other's state
 * and cell: the mount carries the rider until the player is in clear view, the rider hops off and
 * strikes, the strike sends the mount charging, and its return lets the rider jump back on.
 * Without a mount the rider flies, casts and swoops from then on; without a rider the mount
 * charges about alone.
 */
#include "creatures/andras.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float DEG = PI / 180.0f;

// Rider.
constexpr int32_t DEPTH_OFFSET = 6;
constexpr int32_t RIDER_LAYER = 5, MOUNT_LAYER = 2;
constexpr float SEAT = 10.0f;  // the rider sits this far above the mount
// Cells are stepped and compared as numbers, so the wing beat 17..19, the strike 24..26 and the
// cast 27..31 must each stay consecutive and in this order.
constexpr uint16_t CELL_RIDING = 14, CELL_RISING = 15, CELL_FALLING = 16, CELL_STANDING = 17;
constexpr uint16_t CELL_WING_LAST = 19, CELL_TURN = 20, CELL_TURN_SLOW = 21, CELL_DEAD = 22;
constexpr uint16_t CELL_MOUNT_TURN = 23;
constexpr uint16_t CELL_STRIKE = 24, CELL_STRIKE_HIT = 26;
constexpr uint16_t CELL_CAST = 27, CELL_CAST_GLOW = 29, CELL_CAST_SHOT = 30, CELL_CAST_END = 31;
// These cells are shared with other moves: 29 is also the casting glow, 19 the last wing cell and
// 20 the turn. Code that tests only the cell therefore cannot tell which move is running.
constexpr uint16_t CELL_SWOOP = 29, CELL_BRAKE = 19, CELL_BRAKE_LOW = 20;
constexpr float HOP_BACK = 0.25f, HOP_GRAVITY = 0.25f, HOP_CAP = 7.0f;  // also the mount's jump
constexpr float THROW_LIFT = -4.0f, THROW_GRAVITY = 0.112f, THROW_END = 1.5f;
// Limits in screen pixels; the scroll in draw_x and draw_y is added when they are applied to a
// position.
constexpr float EDGE = 6.0f, RIGHT_EDGE = 594.0f, TOP = 8.0f;
constexpr float WALK_RIGHT = 600.0f, LOST_BELOW = 460.0f, FLOOR_LINE = 440.0f;
constexpr float BOB = 20.0f, ARC = 10.0f;
// Degrees per frame: 3 makes one bob last 120 frames, and 9 takes the remounting arc from 180 to
// 270 degrees, its highest point, in 10 frames.
constexpr int32_t FLIGHT_PHASE_STEP = 3, ARC_PHASE_STEP = 9;
// cast() tests the glow for equality with 255, so GLOW_STEP must divide GLOW_FULL: steps of 5
// reach it exactly after 51 frames. GLOW_DROP must lie below it for the fade to begin; 240 in
// steps of 15 is gone after 16 frames.
constexpr int32_t GLOW_FULL = 255, GLOW_STEP = 5, GLOW_DROP = 240, GLOW_FADE = 15;
constexpr CreatureRect RIDER_BODY = {10, 0, 20, 40};  // its top moves with the bob
constexpr CreatureSound SOUND_LAND = {161, 118.0f / 127.0f, 125.0f};
constexpr int SOUND_STRIKE = 141;
constexpr float DUST_X = 20.0f, DUST_Y = 40.0f;

// Mount.
constexpr uint16_t MOUNT_LAST_WALK = 5, MOUNT_TURN_CELL = 6, MOUNT_RUN_FIRST = 7, MOUNT_RUN_LAST = 12;
constexpr uint16_t MOUNT_DEAD = 13;
constexpr CreatureRect MOUNT_FEET = {4, 10, 32, 30};
constexpr CreatureRect MOUNT_BODY = {4, 8, 32, 32};
// With gravity 0.25 a lift of -2.5 rises 13.75 pixels in 10 frames and is back at its starting
// height after 21.
constexpr float JUMP_SHARE = 0.75f, JUMP_LIFT = -2.5f;
constexpr float GAP_AHEAD = 40.0f, GAP_BEHIND = -100.0f, GAP_W = 100.0f;

// Shot.
constexpr float SHOT_SPEED_STEP = 1.95f;
constexpr float WEAVE = 10.0f;
constexpr int32_t WEAVE_STEP = 9;
constexpr float ORB = 20.0f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;

// Has to be asked before player_ref is dereferenced; each reader of the player's position here
// does so or calls a helper that does.
bool player_there()
{
    return player_ref_valid && player_ref;
}

bool right(const Task* t)
{
    return t->work[ANDRAS_WORK_FACING] != 0;
}

// Task positions include the scroll, the screen limits and the collision rectangles do not. The
// updates call obj_refresh_scroll first so that this subtraction uses the current scroll.
float sx_of(const Task* t)
{
    return t->x - t->draw_x;
}
float sy_of(const Task* t)
{
    return t->y - t->draw_y;
}

// Null means the mount is gone. Callers ask again each time instead of keeping the result, because
// the mount can end between two updates of the rider.
Task* mount_of(Task* rider)
{
    return TaskRef(rider->ptrs[0], rider->work[ANDRAS_WORK_MOUNT_SERIAL]).get();
}
Task* rider_of(Task* mount)
{
    return TaskRef(mount->ptrs[0], mount->work[ANDRAS_MOUNT_WORK_RIDER_SERIAL]).get();
}

void dust(Task* t, uint8_t kind, float width)
{
    fx_spawn_dust_burst(t, kind, t->x + DUST_X, t->y + DUST_Y, width);
}

// The player ahead of a rider facing its way.
bool player_ahead(const Task* t)
{
    if (!player_there())
        return false;
    return right(t) ? t->x < player_ref->base_x : t->x > player_ref->base_x;
}

// Level, ahead, and no solid cell in the strip between rider and player.
bool sees_over(Task* t, float top, int32_t height)
{
    if (!player_there())
        return false;
    // y grows downward, so this accepts a rider less than 30 pixels above the player and less than
    // 70 below.
    const float dy = t->y - player_ref->base_y;
    if (!(dy > -30.0f && dy < 70.0f))
        return false;
    const float gap = right(t) ? player_ref->base_x - t->x : t->x - player_ref->base_x;
    if (!(gap > 0.0f))
        return false;
    // The strip is given by its left end, which is the rider when it faces right and the player
    // when it faces left.
    const float from = right(t) ? sx_of(t) : player_ref->base_x - t->draw_x;
    return !coll_rect_solid(from, sy_of(t) + top, int32_t(gap), height);
}

// The frame counter (work slot 0 of rider and mount) passing the period starts again.
bool timer_over(Task* t, int32_t period)
{
    // The count must exceed the period, so a period of 6 fires on every 7th call, and one of zero
    // or less on every call.
    if (++t->work[ANDRAS_WORK_COUNT] <= period)
        return false;
    t->work[ANDRAS_WORK_COUNT] = 0;
    return true;
}

void wing_beat(Task* t)
{
    // Runs through 17, 18, 19 and back to 17. Any cell outside that range also goes to 17, so a
    // move may leave its own cell behind when flight resumes.
    if (timer_over(t, t->work[ANDRAS_WORK_PERIOD]))
        t->anim_seq = t->anim_seq >= CELL_WING_LAST || t->anim_seq < CELL_STANDING ? CELL_STANDING
                                                                                    : uint16_t(t->anim_seq + 1);
}

// The flight's bob, kept below the screen's top.
void bob(Task* t)
{
    int32_t& phase = t->work[ANDRAS_WORK_PHASE];
    phase += FLIGHT_PHASE_STEP;
    if (phase > 360)
        phase -= 360;
    // The bob is kept apart from y: drawing, hit box and shot add it themselves, while movement
    // and comparisons with the player use the plain y.
    float& b = t->floats[ANDRAS_FLOAT_BOB];
    b = BOB * std::sin(float(phase) * DEG);
    // Moves y itself so that y plus bob sits exactly at 8: with a bob of -20 the rider is held at
    // screen y 28.
    if (sy_of(t) + b < TOP)
        t->y = t->draw_y + TOP - b;
}

void hold_x(Task* t, float lo, float hi)
{
    t->x = std::clamp(t->x, t->draw_x + lo, t->draw_x + hi);
}

// The heading is in radians with y downward, so a quarter turn (pi / 2) points straight down.
void move_along(Task* t)
{
    const float a = t->floats[ANDRAS_FLOAT_HEADING], v = t->floats[ANDRAS_FLOAT_SWOOP];
    t->x += std::cos(a) * v;
    t->y += std::sin(a) * v;
}

// Takes dy before dx, as atan2 does, and returns 0 up to a full turn: straight up comes out as 3/2
// pi instead of -pi / 2.
float heading(float dy, float dx)
{
    float a = std::atan2(dy, dx);
    return a < 0.0f ? a + TWO_PI : a;
}

// Leaves the cell to the caller. The speed starts at zero because FLOAT_MOVE may hold a value from
// an earlier move, and fly() eases it up again.
void to_flight(Task* t)
{
    t->floats[ANDRAS_FLOAT_MOVE] = 0.0f;
    t->state = ANDRAS_FLYING;
}

// Called by the rider's strike. The mount starts from a standstill and gathers speed in charge().
void mount_charge(Task* m)
{
    m->floats[ANDRAS_MOUNT_FLOAT_SPEED] = 0.0f;
    m->floats[ANDRAS_MOUNT_FLOAT_FALL] = 0.0f;
    m->anim_seq = MOUNT_RUN_FIRST;
    m->work[ANDRAS_MOUNT_WORK_COUNT] = 0;
    m->work[ANDRAS_MOUNT_WORK_TURN_STEP] = 0;
    m->state = ANDRAS_MOUNT_CHARGING;
}

// Runs once when the mount is found gone: clearing the link keeps andras_update from calling it
// again on the next frame.
void thrown(Task* t)
{
    t->ptrs[0] = nullptr;
    t->work[ANDRAS_WORK_COUNT] = 0;
    t->floats[ANDRAS_FLOAT_BOB] = 0.0f;
    t->floats[ANDRAS_FLOAT_STEP] = 0.0f;
    // During the throw FLOAT_MOVE is the vertical speed, in flight the horizontal one. At level 1
    // the speed is 1, so the rider starts upward at 4 pixels a frame.
    t->floats[ANDRAS_FLOAT_MOVE] = THROW_LIFT * t->floats[ANDRAS_FLOAT_SPEED];
    t->anim_seq = CELL_RISING;
    t->state = ANDRAS_THROWN;
    t->work[ANDRAS_WORK_PHASE] = 180;
    // The rider leaves the mount's depth for the foreground; z is derived from depth and has to be
    // set along with it.
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    dust(t, 1, 40.0f);
}

// What an airborne step ended in.
enum class Air : uint8_t { held_at_top, lost, landed, falling };

// One step in the air of the rider's hop or the mount's jump: sideways by dx,
// kept on the screen (0..600) and pushed out of a wall, then down by vy, kept
// below the screen's top, lost below 460, pushed down from a ceiling and landed
// on a floor; vy gains 0.25 a step while below 7.
Air airborne(Task* t, bool rightward, float dx, float& vy)
{
    if (rightward) {
        t->x += dx;
        // The screen edge is tested first, and the wall only if the edge did not already place the
        // task. On this side a negative distance means overlap, on the left side a positive one.
        if (sx_of(t) > WALK_RIGHT)
            t->x = t->draw_x + WALK_RIGHT;
        else if (const float w = coll_wall_distance(nullptr, t, 4, 10, 1, 32, 30); w < 0.0f)
            t->x += w;
    } else {
        t->x -= dx;
        if (sx_of(t) < 0.0f)
            t->x = t->draw_x;
        else if (const float w = coll_wall_distance(nullptr, t, 4, 10, 0, 32, 30); w > 0.0f)
            t->x += w;
    }
    // Vertical movement follows the sideways correction, so the floor and ceiling are tested at
    // the column where the task really ends up.
    t->y += vy;
    if (sy_of(t) < 0.0f) {
        t->y = t->draw_y;
        return Air::held_at_top;
    }
    if (sy_of(t) > LOST_BELOW)
        return Air::lost;
    if (const float c = coll_ceiling_distance(t, 5, 10, 30); c > 0.0f)
        t->y += c;
    const float d = coll_floor_distance(nullptr, t, 5, 10, 30, 30);
    // A landing returns before gravity is added and leaves vy at its falling speed, so whoever
    // starts the next jump has to set vy again.
    if (d < 0.0f) {
        t->y += d;
        return Air::landed;
    }
    // Tested before the gain. The starts of -1 and -2.5 are whole multiples of 0.25, so vy ends at
    // exactly 7.
    if (vy < HOP_CAP)
        vy += HOP_GRAVITY;
    return Air::falling;
}

// The hop goes backward.
bool hop(Task* t)
{
    // A reference, so airborne() updates the stored speed. The hop starts at -1, rises 2.5 pixels
    // in four frames and then falls. FLOAT_STEP serves remount() later as its sideways step.
    float& vy = t->floats[ANDRAS_FLOAT_STEP];
    switch (airborne(t, !right(t), HOP_BACK, vy)) {
    // False is passed up through andras_update when the rider has dropped below the screen.
    case Air::lost:
        return false;
    case Air::landed:
        t->state = ANDRAS_STRIKING;
        t->work[ANDRAS_WORK_COUNT] = 0;
        t->anim_seq = CELL_STANDING;
        creature_play(SOUND_LAND);
        dust(t, 0, 20.0f);
        break;
    case Air::falling:
        t->anim_seq = vy >= 0.0f ? CELL_FALLING : CELL_RISING;
        break;
    default:
        break;
    }
    return true;
}

// Each step waits one period. From standing cell 17 the steps give 24, 25 and then the hit cell
// 26, at which the mount is sent off.
void strike(Task* t)
{
    if (!timer_over(t, t->work[ANDRAS_WORK_PERIOD]))
        return;
    // The lower bound lifts the standing cell 17 straight to 24; from then on the plain increment
    // is larger.
    t->anim_seq = std::max<uint16_t>(uint16_t(t->anim_seq + 1), CELL_STRIKE);
    if (t->anim_seq <= CELL_STRIKE + 1)
        return;
    t->anim_seq = CELL_STRIKE_HIT;
    // Tells remount() that its first frame is still to come, so that it looks for the player
    // before jumping.
    t->work[ANDRAS_WORK_REMOUNT] = 0;
    if (Task* m = mount_of(t))
        mount_charge(m);
    se_play(SOUND_STRIKE, CREATURE_SOUND_PRIORITY);
    t->state = ANDRAS_RECOVERING;
}

// Plays the strike backwards: 26 for 5p + 1 frames, then 25 and 24 for p + 1 frames each, then
// standing. Nothing here ends the state; mount_brake() does so when the mount has come back.
void recover(Task* t)
{
    const int32_t p = t->work[ANDRAS_WORK_PERIOD];
    switch (t->anim_seq) {
    case CELL_STRIKE_HIT:
        if (timer_over(t, 5 * p))
            t->anim_seq = CELL_STRIKE + 1;
        break;
    case CELL_STRIKE + 1:
        if (timer_over(t, p))
            t->anim_seq = CELL_STRIKE;
        break;
    case CELL_STRIKE:
        if (timer_over(t, p))
            t->anim_seq = CELL_STANDING;
        break;
    default:
        break;  // waits for the mount's return
    }
}

void remount(Task* t)
{
    Task* m = mount_of(t);
    if (!m)
        return;
    // The first frame chooses between a further strike and the jump; the flag keeps the later
    // frames of the jump from choosing again.
    if (t->work[ANDRAS_WORK_REMOUNT] == 0) {
        // With the player still in view the rider strikes again instead, which also sends the
        // waiting mount off on another charge.
        if (andras_sees_player(t)) {
            t->anim_seq = CELL_STANDING;
            t->state = ANDRAS_STRIKING;
            t->work[ANDRAS_WORK_COUNT] = 0;
            return;
        }
        t->work[ANDRAS_WORK_REMOUNT] = 1;
        t->work[ANDRAS_WORK_PHASE] = 180;
        // A tenth of the gap per frame, 5 pixels for a gap of 50. The step can be fixed because
        // the mount stands still while it waits.
        t->floats[ANDRAS_FLOAT_STEP] = (m->x - t->x) * 0.1f;
        t->anim_seq = CELL_FALLING;
    }
    t->work[ANDRAS_WORK_PHASE] += ARC_PHASE_STEP;
    const float step = t->floats[ANDRAS_FLOAT_STEP];
    t->x += step;
    // From 180 degrees on the sine is negative, which lifts the rider: 1.6 pixels on the first
    // frame, 10 on the tenth.
    t->floats[ANDRAS_FLOAT_BOB] = ARC * std::sin(float(t->work[ANDRAS_WORK_PHASE]) * DEG);
    // The sign of the step tells which side the rider came from, so passing the mount is
    // recognised in both directions. It is then set exactly on the seat, and the mount is told to
    // walk on.
    if ((step > 0.0f && t->x > m->x) || (step < 0.0f && t->x < m->x)) {
        t->x = m->x;
        t->y = m->y - SEAT;
        t->state = ANDRAS_RIDING;
        t->anim_seq = CELL_RIDING;
        t->floats[ANDRAS_FLOAT_BOB] = 0.0f;
        m->state = ANDRAS_MOUNT_CARRYING;
    }
}

// Drifts backward, against the facing, while the lift wears off. At speed 1 the vertical speed
// climbs from -4 past 1.5 in 50 frames, and flight begins without any floor test.
void fall_thrown(Task* t)
{
    const float speed = t->floats[ANDRAS_FLOAT_SPEED];
    if (right(t)) {
        t->x -= speed;
        t->x = std::max(t->x, t->draw_x + EDGE);
    } else {
        t->x += speed;
        t->x = std::min(t->x, t->draw_x + RIGHT_EDGE);
    }
    float& vy = t->floats[ANDRAS_FLOAT_MOVE];
    t->y = std::max(t->y + vy, t->draw_y + TOP);
    vy += THROW_GRAVITY;
    if (vy > THROW_END) {
        t->state = ANDRAS_FLYING;
        t->anim_seq = CELL_STANDING;
        // The same slot is the horizontal speed in flight, so the falling speed must not be left
        // in it.
        vy = 0.0f;
        t->work[ANDRAS_WORK_PHASE] = 0;
        t->floats[ANDRAS_FLOAT_BOB] = 0.0f;
    } else {
        t->anim_seq = vy >= -0.25f * speed ? CELL_FALLING : CELL_RISING;
    }
}

// Needs the player both lower and on the side the rider faces. Count and glow start at zero
// because cast() continues from whatever they hold.
void start_cast_if_below(Task* t)
{
    if (player_there() && t->y < player_ref->base_y && player_ahead(t)) {
        t->work[ANDRAS_WORK_COUNT] = 0;
        t->work[ANDRAS_WORK_GLOW] = 0;
        t->state = ANDRAS_CASTING;
        t->anim_seq = CELL_CAST;
    }
}

void fly(Task* t)
{
    wing_beat(t);
    float& v = t->floats[ANDRAS_FLOAT_MOVE];
    // The margin is ten times the full speed. At speed 1 the rider turns beyond 584 when facing
    // right and before 16 when facing left.
    const float margin = t->floats[ANDRAS_FLOAT_MARGIN];
    bool turn;
    if (right(t)) {
        t->x += v;
        turn = sx_of(t) > RIGHT_EDGE - margin;
    } else {
        t->x -= v;
        turn = sx_of(t) < margin + EDGE;
    }
    if (turn) {
        t->anim_seq = CELL_TURN;
        t->work[ANDRAS_WORK_COUNT] = 0;
        t->state = ANDRAS_TURNING;
    }
    // Closes an eighth of the gap to full speed each frame, so the start is quick and the approach
    // gentle.
    v += (t->floats[ANDRAS_FLOAT_SPEED] - v) * 0.125f;
    bob(t);
    // Runs last, so a cast replaces a turn begun a few lines above in the same frame.
    start_cast_if_below(t);
}

void turn_in_flight(Task* t)
{
    bob(t);
    float& v = t->floats[ANDRAS_FLOAT_MOVE];
    // Losing 15 percent a frame, the rider coasts about 5.7 times its starting speed before it
    // stops, which fits inside the margin of ten that fly() left.
    v -= 0.15f * v;
    t->x += right(t) ? v : -v;
    hold_x(t, EDGE, RIGHT_EDGE);
    // The facing changes only once the coasting is over, because the sign of the movement is taken
    // from it.
    if (v < 0.01f) {
        creature_turn(t);
        t->anim_seq = CELL_STANDING;
        t->state = ANDRAS_FLYING;
    } else if (v < 0.25f * t->floats[ANDRAS_FLOAT_SPEED]) {
        t->anim_seq = CELL_TURN_SLOW;
    }
}

// The pushes are the shot's parameters in the order andras_shot_create reads them: facing, the
// value for its hit box, its speed level, then the texel shift as floats 0 and 1. A change of
// order must be made in both places.
void cast_shot(Task* t)
{
    task_push_int(t->work[ANDRAS_WORK_FACING]);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[11]);
    task_push_float(t->floats[ANDRAS_FLOAT_SHIFT]);
    task_push_float(t->floats[ANDRAS_FLOAT_SHIFT + 1]);
    // The bob is added so that the shot leaves from where the rider is drawn.
    creature_spawn_at(right(t) ? t->x + 35.0f : t->x, t->y + t->floats[ANDRAS_FLOAT_BOB] + 30.0f);
    Task* s = slot_spawn(t->list, andras_shot_create);
    if (creature_made(s))
        s->view = t->view;
}

// The cell is the step of the cast: 27 and 28 for four frames each, 29 while the glow fills, 30
// for four frames until the shot leaves, then 31 while the glow fades and the rider pauses.
void cast(Task* t)
{
    bob(t);
    int32_t& count = t->work[ANDRAS_WORK_COUNT];
    int32_t& glow = t->work[ANDRAS_WORK_GLOW];
    count++;
    switch (t->anim_seq) {
    case CELL_CAST:
    case CELL_CAST + 1:
        if (count > 3) {
            t->anim_seq++;
            count = 0;
        }
        break;
    case CELL_CAST_GLOW:
        if (glow < GLOW_FULL) {
            glow += GLOW_STEP;
        } else {
            t->anim_seq = CELL_CAST_SHOT;
            count = 0;
        }
        break;
    case CELL_CAST_SHOT:
        if (count > 3) {
            t->anim_seq = CELL_CAST_END;
            count = 0;
            cast_shot(t);
        }
        break;
    default:
        // The glow's value marks the phases of the last cell: 255 holds the ball until the third
        // frame, lower values fade it, and 0 lets the pause run.
        if (glow == GLOW_FULL) {
            if (count > 2)
                glow = GLOW_DROP;
        } else if (glow > 0) {
            glow = std::max(glow - GLOW_FADE, 0);
            // Held at zero during the fade, so the pause of one period is counted only from the
            // moment the glow is gone.
            count = 0;
        } else if (count > t->work[ANDRAS_WORK_PERIOD]) {
            count = 0;
            // The player may have moved during the cast, so the conditions are checked again:
            // still lower and ahead leads to a swoop, anything else back to flight.
            if (player_there() && t->y < player_ref->base_y && player_ahead(t)) {
                t->state = ANDRAS_SWOOP_START;
                t->floats[ANDRAS_FLOAT_MOVE] = 0.0f;
                glow = 0;
            } else {
                t->anim_seq = CELL_STANDING;
                to_flight(t);
            }
        }
        break;
    }
}

// Lasts one frame and aims once. Heading and target height are not updated afterwards, so the
// player can step out of the swoop's way.
void swoop_start(Task* t)
{
    if (!player_there() || player_ref->base_y < t->y) {
        to_flight(t);
        t->anim_seq = CELL_STANDING;
        return;
    }
    t->floats[ANDRAS_FLOAT_SWOOP] = 0.0f;
    t->anim_seq = CELL_SWOOP;
    // climb() returns to this height, which keeps repeated swoops from lowering the rider's
    // flight.
    t->floats[ANDRAS_FLOAT_CRUISE_Y] = t->y;
    t->work[ANDRAS_WORK_COUNT] = 0;
    t->state = ANDRAS_SWOOPING;
    t->floats[ANDRAS_FLOAT_HEADING] = heading(player_ref->base_y - t->y, player_ref->base_x - t->x);
    t->floats[ANDRAS_FLOAT_TARGET_Y] = player_ref->base_y;
}

void swoop(Task* t)
{
    float& v = t->floats[ANDRAS_FLOAT_SWOOP];
    // Level 0 has a cap of 4.15, reached on the 12th frame.
    v = std::min(v + 0.35f, t->floats[ANDRAS_FLOAT_SWOOP_CAP]);
    move_along(t);
    // The swoop ends by height, not by distance: braking starts once the rider is lower than the
    // player was at the start.
    if (t->y > t->floats[ANDRAS_FLOAT_TARGET_Y]) {
        t->anim_seq = CELL_BRAKE;
        t->state = ANDRAS_BRAKING;
        return;
    }
    hold_x(t, 0.0f, WALK_RIGHT);
    if (sy_of(t) < 0.0f) {
        t->y = t->draw_y;
    } else if (sy_of(t) > FLOOR_LINE) {
        t->y = t->draw_y + FLOOR_LINE;
        t->state = ANDRAS_BRAKING;
        t->anim_seq = CELL_BRAKE_LOW;
    }
}

void start_climb(Task* t)
{
    creature_turn(t);
    t->work[ANDRAS_WORK_COUNT] = 0;
    t->anim_seq = CELL_STANDING;
    t->state = ANDRAS_CLIMBING;
}

// Coasts on along the swoop's heading, losing a quarter of the speed each frame, and turns to
// climb once below 0.25.
void brake(Task* t)
{
    float& v = t->floats[ANDRAS_FLOAT_SWOOP];
    if (v > 0.0f)
        v -= v * 0.25f;
    if (v < 0.25f) {
        v = 0.0f;
        start_climb(t);
        const float a = t->floats[ANDRAS_FLOAT_HEADING];
        // Reverses the vertical part and halves the sideways one: a dive at 45 degrees becomes a
        // climb at about 297, steeper but onward in the same direction. As start_climb() has
        // turned the rider, it climbs facing back toward where it came from.
        t->floats[ANDRAS_FLOAT_HEADING] = heading(-std::sin(a), 0.5f * std::cos(a));
        return;
    }
    move_along(t);
    hold_x(t, 0.0f, WALK_RIGHT);
    if (sy_of(t) < 0.0f) {
        t->y = t->draw_y;
        start_climb(t);
    } else if (sy_of(t) > FLOOR_LINE) {
        t->y = t->draw_y + FLOOR_LINE;
    }
}

void climb(Task* t)
{
    float& v = t->floats[ANDRAS_FLOAT_SWOOP];
    v = std::min(v + 0.35f, t->floats[ANDRAS_FLOAT_CLIMB_CAP]);
    wing_beat(t);
    move_along(t);
    hold_x(t, 0.0f, WALK_RIGHT);
    if (sy_of(t) < 0.0f) {
        t->y = t->draw_y;
        to_flight(t);
    } else if (sy_of(t) > FLOOR_LINE) {
        t->y = t->draw_y + FLOOR_LINE;
    }
    // Set exactly to the height stored by swoop_start(), so the overshoot of the last step is not
    // kept.
    if (t->y < t->floats[ANDRAS_FLOAT_CRUISE_Y]) {
        t->y = t->floats[ANDRAS_FLOAT_CRUISE_Y];
        to_flight(t);
    }
}

// The casting glow's pieces: texel rectangle and place from the screen position
// (with the bob), facing right and facing left.
struct Glow {
    // Two horizontal places are needed because the pieces are not centred on the rider, so
    // mirroring the picture alone would leave them on the wrong side.
    float u, v, w, h, right_x, left_x, y;
};
constexpr Glow GLOW_GATHER = {364, 80, 24, 10, 8, 8, -8};
constexpr Glow GLOW_HANDS = {364, 104, 20, 32, 12, 8, -4};
constexpr Glow GLOW_FULL_BALL = {384, 120, 20, 20, 22, -2, 20};
constexpr Glow GLOW_FADING_BALL = {388, 88, 16, 20, 28, -4, 20};

const CreatureLook rider_look = {
    .depth_offset = DEPTH_OFFSET,
    .layer = RIDER_LAYER,
    .sheet = CreatureSheet::area1,
    .anim_set = ANDRAS_SET,
    .second_look_cell = 32,
    .shift_slot = ANDRAS_FLOAT_SHIFT,
    .work_slots = 7,
    .float_slots = 11,
    .update = andras_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = andras_hit,
    .draw = andras_draw,
    .destroy = andras_destroy,
    .post_update = andras_post_update,
};

// No float slots or shift slot are named here, unlike for the rider; andras_mount_create fills the
// mount's floats itself.
const CreatureLook mount_look = {
    .depth_offset = DEPTH_OFFSET,
    .layer = MOUNT_LAYER,
    .sheet = CreatureSheet::area1,
    .work_slots = 6,
    .update = andras_mount_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = andras_mount_hit,
    .draw = andras_mount_draw,
    .destroy = andras_destroy,
    .post_update = andras_mount_post_update,
};

const CreatureLook shot_look = {
    .front = true,
    .layer = RIDER_LAYER,
    .sheet = CreatureSheet::area1,
    .life_param = -1,
    .work_slots = 4,
    .update = andras_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = fx_update_until_end_request,
    .draw = andras_shot_draw,
    .post_update = andras_register_shot_hitbox,
};

}  // namespace

// The mount is spawned before the rider is lifted by SEAT, so both positions come from the same
// spot and the pair starts out as seat() would place it.
void andras_create(Task* t)
{
    creature_init(t, rider_look);
    t->anim_seq = CELL_RIDING;
    const float level = float(t->ints[2] + 1);
    // For level 1 this gives a period of 6, speed 1, margin 10, climb cap 3.3 and swoop cap 8.3.
    t->work[ANDRAS_WORK_PERIOD] = 7 - t->ints[2];
    t->floats[ANDRAS_FLOAT_SPEED] = 0.5f * level;
    t->floats[ANDRAS_FLOAT_MARGIN] = 10.0f * t->floats[ANDRAS_FLOAT_SPEED];
    t->floats[ANDRAS_FLOAT_CLIMB_CAP] = 1.65f * level;
    t->floats[ANDRAS_FLOAT_SWOOP_CAP] = 4.15f * level;
    t->x += 6.0f;
    t->y += 20.0f;
    // The mount receives the facing, a drop kind of 0 and then the rider's parameters 7 to 10 as
    // its own 2 to 5, the first of them its level. The rider's pointer goes along for the link
    // back.
    task_push_int(t->ints[0]);
    task_push_int(0);
    for (int i = 7; i <= 10; i++)
        task_push_int(t->ints[i]);
    task_push_float(t->floats[ANDRAS_FLOAT_SHIFT]);
    task_push_float(t->floats[ANDRAS_FLOAT_SHIFT + 1]);
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* m = slot_spawn(t->list, andras_mount_create);
    // A failed spawn leaves the link null, and andras_update then takes the rider from riding
    // straight to the throw.
    t->ptrs[0] = m;
    t->work[ANDRAS_WORK_MOUNT_SERIAL] = m ? int32_t(m->serial) : 0;
    t->y -= SEAT;
}

bool andras_sees_player(Task* t)
{
    return sees_over(t, 0.0f, 39);
}

bool andras_can_hop(Task* t)
{
    if (!sees_over(t, 8.0f, 40))
        return false;
    // The hop goes backward, so there must be ground there. The seated rider's floor is 50 pixels
    // below it; the probe looks 10 deeper, at 60, over a strip 20 wide.
    const float behind = right(t) ? sx_of(t) - 20.0f : sx_of(t) + 20.0f;
    return coll_rect_solid(behind, sy_of(t) + 60.0f, 20, 5) != 0;
}

bool andras_update(Task* t)
{
    obj_refresh_scroll(t);
    // Death is tested first, so a rider that dies together with its mount is not thrown. The lost
    // mount is handled before the switch, and the new state already runs this frame.
    if (t->life < 1)
        t->state = ANDRAS_DYING;
    else if (t->ptrs[0] && !mount_of(t))
        thrown(t);
    switch (t->state) {
    case ANDRAS_RIDING:
        if (!t->ptrs[0]) {
            t->anim_seq = CELL_RISING;
            t->state = ANDRAS_THROWN;
            t->work[ANDRAS_WORK_COUNT] = 0;
        } else if (t->anim_seq == CELL_RIDING && andras_can_hop(t)) {
            t->floats[ANDRAS_FLOAT_BOB] = 0.0f;
            // The hop's upward start. The cell test above keeps the rider from hopping while the
            // mount turns, when it shows cell 23 instead.
            t->floats[ANDRAS_FLOAT_STEP] = -1.0f;
            t->anim_seq = CELL_RISING;
            // The mount has to leave its carrying state, or carry() would put the hopping rider
            // back on the seat each frame.
            if (Task* m = mount_of(t)) {
                m->anim_seq = 0;
                m->state = ANDRAS_MOUNT_STANDING;
            }
            t->state = ANDRAS_HOPPING;
        }
        return true;
    case ANDRAS_HOPPING:
        return hop(t);
    case ANDRAS_STRIKING:
        strike(t);
        return true;
    case ANDRAS_RECOVERING:
        recover(t);
        return true;
    case ANDRAS_REMOUNTING:
        remount(t);
        return true;
    case ANDRAS_THROWN:
        fall_thrown(t);
        return true;
    case ANDRAS_FLYING:
        fly(t);
        return true;
    case ANDRAS_TURNING:
        turn_in_flight(t);
        return true;
    case ANDRAS_CASTING:
        cast(t);
        return true;
    case ANDRAS_SWOOP_START:
        swoop_start(t);
        return true;
    case ANDRAS_SWOOPING:
        swoop(t);
        return true;
    case ANDRAS_BRAKING:
        brake(t);
        return true;
    case ANDRAS_CLIMBING:
        climb(t);
        return true;
    default: {
        // True only on the first dying frame, since the next line sets the cell it looks for.
        const bool first = t->anim_seq != CELL_DEAD;
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void andras_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    // A copy, because the body has to follow the bob while the constant keeps its resting place.
    CreatureRect body = RIDER_BODY;
    body.y += t->floats[ANDRAS_FLOAT_BOB];
    creature_register_pair(t, body, t->ints[4]);
}

bool andras_hit(Task* t)
{
    const float b = t->floats[ANDRAS_FLOAT_BOB];
    // ignore_block compares states by number: a state added to the enum must go on the proper side
    // of ANDRAS_REMOUNTING. Spark and hit point follow the bob like the body.
    const HitRule rule = {.spark = {RIDER_BODY.x, RIDER_BODY.y + b, RIDER_BODY.width, RIDER_BODY.height},
                          .ignore_block = t->state > ANDRAS_REMOUNTING,
                          .dying_state = ANDRAS_DYING,
                          .point_x = 20.0f,
                          .point_y = 16.0f + b,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->ptrs[0] = nullptr;
    return true;
}

void andras_draw(Task* t)
{
    const float u = t->floats[ANDRAS_FLOAT_SHIFT], v = t->floats[ANDRAS_FLOAT_SHIFT + 1];
    const float b = t->floats[ANDRAS_FLOAT_BOB];
    creature_draw_cell(t, ANDRAS_SET, u, v, -6.0f, b - 8.0f);
    const uint16_t cell = t->anim_seq;
    // The swoop shows cell 29 as well and passes this test, but its glow is 0 by then, so the
    // piece is drawn with alpha 0.
    if (cell < CELL_CAST_GLOW || cell > CELL_CAST_END)
        return;
    const int32_t glow = t->work[ANDRAS_WORK_GLOW];
    const Glow& g = cell == CELL_CAST_GLOW  ? GLOW_GATHER
                    : cell == CELL_CAST_SHOT ? GLOW_HANDS
                    : glow >= GLOW_FULL      ? GLOW_FULL_BALL
                                             : GLOW_FADING_BALL;
    obj_refresh_scroll(t);
    const float sx = sx_of(t), sy = sy_of(t) + b;
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(4);
    gx_begin(0x80, 4);
    sprite_set_uv_rect(&s, g.u + u, g.v + v, g.w, g.h);
    sprite_emit_quad(&s, sx + (right(t) ? g.right_x : g.left_x), sy + g.y, t->z, uint8_t(std::clamp(glow, 0, 255)),
                     t->orient);
    gx_end();
}

// Serves both rider and mount; only this task's own link is cleared, and the partner finds out
// through its serial check.
void andras_destroy(Task* t)
{
    t->ptrs[0] = nullptr;
    slot_release(t, t->life);
}

void andras_mount_create(Task* t)
{
    // Pointer and shift are taken before creature_init and before the float slots get their
    // working values.
    Task* rider = static_cast<Task*>(t->ptrs[0]);
    const float shift_u = t->floats[0], shift_v = t->floats[1];
    creature_init(t, mount_look);
    // Level 1 gives periods of 7 walking and 5 running, a walk of 0.82 and a charging cap of 3.5.
    const float level = float(t->ints[2] + 1);
    t->work[ANDRAS_MOUNT_WORK_WALK_PERIOD] = 8 - t->ints[2];
    t->work[ANDRAS_MOUNT_WORK_RUN_PERIOD] = 6 - t->ints[2];
    t->work[ANDRAS_MOUNT_WORK_RIDER_SERIAL] = rider ? int32_t(rider->serial) : 0;
    t->work[ANDRAS_MOUNT_WORK_TURN_STEP] = 0;
    t->floats[ANDRAS_MOUNT_FLOAT_WALK] = 0.41f * level;
    t->floats[ANDRAS_MOUNT_FLOAT_CAP] = 1.75f * level;
    t->floats[ANDRAS_MOUNT_FLOAT_SPEED] = t->floats[ANDRAS_MOUNT_FLOAT_WALK];
    t->floats[ANDRAS_MOUNT_FLOAT_FALL] = 0.0f;
    t->floats[ANDRAS_MOUNT_FLOAT_SHIFT] = shift_u;
    t->floats[ANDRAS_MOUNT_FLOAT_SHIFT + 1] = shift_v;
}

namespace {

bool mount_right(const Task* m)
{
    return m->work[ANDRAS_MOUNT_WORK_FACING] != 0;
}

// Moves in the direction of the facing; callers take any non-zero result as the way being blocked.
uint8_t mount_move(Task* m, float distance)
{
    const CreatureRect& f = MOUNT_FEET;
    return coll_move_simple(uint8_t(m->work[ANDRAS_MOUNT_WORK_FACING]), m, distance, f.x, f.y, f.width, f.height);
}

void seat(Task* m, Task* rider)
{
    rider->x = m->x;
    rider->y = m->y - SEAT;
}

void to_charge(Task* m, uint16_t cell)
{
    m->anim_seq = cell;
    m->work[ANDRAS_MOUNT_WORK_COUNT] = 0;
    m->state = ANDRAS_MOUNT_CHARGING;
}

// Kicked up at the front: kind 3 facing right, 4 facing left.
void front_dust(Task* m)
{
    dust(m, mount_right(m) ? 3 : 4, 40.0f);
}

bool gap_ahead(Task* m)
{
    const float sx = sx_of(m), sy = sy_of(m);
    float from;
    if (mount_right(m) && sx < WALK_RIGHT)
        from = sx + GAP_AHEAD;
    else if (!mount_right(m) && sx > 0.0f)
        from = sx + GAP_BEHIND;
    else
        return false;
    return !coll_rect_solid(from, sy, int32_t(GAP_W), 30) && coll_rect_solid(from, sy + 40.0f, int32_t(GAP_W), 20);
}

// The mount leads: it moves first and then places the rider, whose position is therefore never
// changed by its own riding state.
void carry(Task* m, Task* rider)
{
    if (!rider) {
        m->floats[ANDRAS_MOUNT_FLOAT_SPEED] = m->floats[ANDRAS_MOUNT_FLOAT_CAP];
        to_charge(m, MOUNT_RUN_FIRST);
        return;
    }
    if (mount_move(m, m->floats[ANDRAS_MOUNT_FLOAT_WALK]) != 0) {
        // This cell also bars the rider from hopping until the turn is over.
        rider->anim_seq = CELL_MOUNT_TURN;
        m->work[ANDRAS_MOUNT_WORK_COUNT] = 0;
        m->state = ANDRAS_MOUNT_TURNING;
        m->anim_seq = MOUNT_TURN_CELL;
        m->work[ANDRAS_MOUNT_WORK_TURN_STEP] = 0;
    } else {
        rider->anim_seq = CELL_RIDING;
        if (timer_over(m, m->work[ANDRAS_MOUNT_WORK_WALK_PERIOD]))
            m->anim_seq = m->anim_seq >= MOUNT_LAST_WALK ? 0 : uint16_t(m->anim_seq + 1);
    }
    seat(m, rider);
}

void turn_with_rider(Task* m, Task* rider)
{
    if (!rider) {
        m->floats[ANDRAS_MOUNT_FLOAT_SPEED] = 0.0f;
        m->floats[ANDRAS_MOUNT_FLOAT_FALL] = 0.0f;
        m->state = ANDRAS_MOUNT_WALL_TURN;
        m->anim_seq = MOUNT_RUN_FIRST;
        m->work[ANDRAS_MOUNT_WORK_COUNT] = 0;
        return;
    }
    if (timer_over(m, m->work[ANDRAS_MOUNT_WORK_WALK_PERIOD])) {
        const int32_t step = ++m->work[ANDRAS_MOUNT_WORK_TURN_STEP];
        // The first timeout turns both, so their facings stay equal, and the second resumes the
        // walk.
        if (step == 1) {
            creature_turn(m);
            creature_turn(rider);
        } else if (step == 2) {
            m->state = ANDRAS_MOUNT_CARRYING;
            m->anim_seq = 0;
            rider->anim_seq = CELL_RIDING;
        }
    }
    seat(m, rider);
}

// A run that ends in a jump, a turn at an obstacle or, on coming back to the rider, in braking.
void charge(Task* m)
{
    float& v = m->floats[ANDRAS_MOUNT_FLOAT_SPEED];
    const float cap = m->floats[ANDRAS_MOUNT_FLOAT_CAP];
    if (mount_move(m, v) != 0) {
        // Enough speed is needed as well as a landing place. From a standstill the quarter steps
        // give 0.68 of the cap after four frames and 0.76 after five, so five free frames must
        // come first.
        if (v > JUMP_SHARE * cap && gap_ahead(m)) {
            m->floats[ANDRAS_MOUNT_FLOAT_FALL] = JUMP_LIFT;
            m->anim_seq = MOUNT_RUN_FIRST;
            m->state = ANDRAS_MOUNT_JUMPING;
            dust(m, 1, 40.0f);
        } else {
            v = 0.0f;
            m->work[ANDRAS_MOUNT_WORK_COUNT] = 0;
            m->work[ANDRAS_MOUNT_WORK_TURN_STEP] = 0;
            m->state = ANDRAS_MOUNT_WALL_TURN;
            m->anim_seq = MOUNT_TURN_CELL;
            dust(m, mount_right(m) ? 4 : 3, 40.0f);
        }
        return;
    }
    if (timer_over(m, m->work[ANDRAS_MOUNT_WORK_RUN_PERIOD]))
        m->anim_seq = m->anim_seq >= MOUNT_RUN_LAST || m->anim_seq < MOUNT_RUN_FIRST ? MOUNT_RUN_FIRST
                                                                                     : uint16_t(m->anim_seq + 1);
    v += (cap - v) * 0.25f;
    if (andras_mount_near_rider(m)) {
        m->anim_seq = MOUNT_TURN_CELL;
        m->work[ANDRAS_MOUNT_WORK_COUNT] = 0;
        m->state = ANDRAS_MOUNT_BRAKING;
        m->work[ANDRAS_MOUNT_WORK_TURN_STEP] = 0;
        front_dust(m);
    }
}

// Each step takes one run period plus a frame: the first timeout turns the mount, the second sends
// it off. The step counter must be 0 on entry for a whole turn.
void wall_turn(Task* m)
{
    if (!timer_over(m, m->work[ANDRAS_MOUNT_WORK_RUN_PERIOD]))
        return;
    const int32_t step = ++m->work[ANDRAS_MOUNT_WORK_TURN_STEP];
    if (step == 1) {
        creature_turn(m);
    } else if (step == 2) {
        m->anim_seq = MOUNT_RUN_FIRST;
        m->state = ANDRAS_MOUNT_CHARGING;
        front_dust(m);
    }
}

// Losing an eighth a frame, the mount rolls on for about seven times its speed, within the ten
// that andras_mount_near_rider allows.
void mount_brake(Task* m, Task* rider)
{
    float& v = m->floats[ANDRAS_MOUNT_FLOAT_SPEED];
    v -= v * 0.125f;
    // The head turns first; the facing follows once it has stopped.
    if (m->work[ANDRAS_MOUNT_WORK_TURN_STEP] == 0 && v < 0.125f * m->floats[ANDRAS_MOUNT_FLOAT_CAP]) {
        // Only the picture is mirrored; the facing stays because mount_move() still needs the old
        // direction to roll on. The step counter keeps this from flipping back on the next frame.
        m->orient ^= CREATURE_MIRROR;
        m->work[ANDRAS_MOUNT_WORK_TURN_STEP] = 1;
    }
    if (v < 0.01f) {
        // The mount came back facing the rider, so after this flip both face the same way, as
        // carrying expects.
        m->work[ANDRAS_MOUNT_WORK_FACING] ^= 1;
        v = m->floats[ANDRAS_MOUNT_FLOAT_WALK];
        m->anim_seq = 0;
        m->state = ANDRAS_MOUNT_WAITING;
        if (rider)
            rider->state = ANDRAS_REMOUNTING;
    } else {
        mount_move(m, v);
    }
}

// Sideways speed stays that of the run-up. At level 1 and the full 3.5, the 21 frames back to the
// starting height cover about 73 pixels.
bool mount_jump(Task* m)
{
    switch (airborne(m, mount_right(m), m->floats[ANDRAS_MOUNT_FLOAT_SPEED], m->floats[ANDRAS_MOUNT_FLOAT_FALL])) {
    case Air::lost:
        return false;
    case Air::landed:
        to_charge(m, MOUNT_RUN_FIRST);
        dust(m, 0, 30.0f);
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

bool andras_mount_update(Task* m)
{
    obj_refresh_scroll(m);
    if (m->life < 1) {
        m->state = ANDRAS_MOUNT_DYING;
    } else if (m->ptrs[0] && !rider_of(m)) {
        // Cleared so that the loss is handled once.
        m->ptrs[0] = nullptr;
        if (m->state == ANDRAS_MOUNT_BRAKING) {
            m->state = ANDRAS_MOUNT_WALL_TURN;
        } else if (m->state != ANDRAS_MOUNT_CHARGING && m->state != ANDRAS_MOUNT_WALL_TURN &&
                   m->state != ANDRAS_MOUNT_JUMPING) {
            // Reached from carrying, turning, standing and waiting, where the mount has no run to
            // continue, so it starts one from rest. A charge, wall turn or jump already under way
            // is left alone.
            m->floats[ANDRAS_MOUNT_FLOAT_SPEED] = 0.0f;
            m->floats[ANDRAS_MOUNT_FLOAT_FALL] = 0.0f;
            m->work[ANDRAS_MOUNT_WORK_TURN_STEP] = 0;
            to_charge(m, MOUNT_RUN_FIRST);
        }
    }
    Task* rider = rider_of(m);
    switch (m->state) {
    case ANDRAS_MOUNT_CARRYING:
        carry(m, rider);
        return true;
    case ANDRAS_MOUNT_TURNING:
        turn_with_rider(m, rider);
        return true;
    // Both idle states are ended by the rider: standing by its strike, waiting by its remounting
    // or by another strike.
    case ANDRAS_MOUNT_STANDING:
    case ANDRAS_MOUNT_WAITING:
        return true;
    case ANDRAS_MOUNT_CHARGING:
        charge(m);
        return true;
    case ANDRAS_MOUNT_WALL_TURN:
        wall_turn(m);
        return true;
    case ANDRAS_MOUNT_BRAKING:
        mount_brake(m, rider);
        return true;
    case ANDRAS_MOUNT_JUMPING:
        return mount_jump(m);
    default: {
        const bool first = m->anim_seq != MOUNT_DEAD;
        m->anim_seq = MOUNT_DEAD;
        return creature_dying_step(m, first);
    }
    }
}

// They must face each other. On the way out both face the same way, so the mount does not brake
// beside the rider it has just left, only after turning back.
bool andras_mount_near_rider(Task* m)
{
    Task* rider = rider_of(m);
    if (!rider)
        return false;
    const float dy = m->y - rider->y;
    if (!(dy > -20.0f && dy < 20.0f))
        return false;
    // The reach grows with speed: 35 pixels at 3.5. Only the upper side is limited, so a mount
    // that has already run past the rider counts as near too.
    const float d = 10.0f * m->floats[ANDRAS_MOUNT_FLOAT_SPEED];
    if (mount_right(m))
        return !right(rider) && rider->x - m->x < d;
    return right(rider) && m->x - rider->x < d;
}

void andras_mount_post_update(Task* m)
{
    if (m->life > 0)
        creature_register_pair(m, MOUNT_BODY, m->ints[4]);
}

bool andras_mount_hit(Task* m)
{
    const HitRule rule = {.spark = MOUNT_BODY,
                          .dying_state = ANDRAS_MOUNT_DYING,
                          .point_x = 20.0f,
                          .point_y = 22.0f,
                          .drop_kind = uint8_t(m->ints[1]),
                          .drop_flag = m->ints[5]};
    if (creature_after_hit(m, rule) == CreatureHit::defeated)
        m->ptrs[0] = nullptr;
    return true;
}

void andras_mount_draw(Task* m)
{
    creature_draw_cell(m, ANDRAS_SET, m->floats[ANDRAS_MOUNT_FLOAT_SHIFT], m->floats[ANDRAS_MOUNT_FLOAT_SHIFT + 1],
                       -6.0f, 4.0f);
}

// Aims once at the player's middle and then limits the angle to the quarter between level and
// straight down on the side the rider faces.
void andras_shot_create(Task* t)
{
    obj_refresh_scroll(t);
    // Floats 0 and 1 bring the texel shift but later hold the velocity, so the shift is saved
    // first and stored in its own slots below.
    const float shift_u = t->floats[0], shift_v = t->floats[1];
    creature_init(t, shot_look);
    const bool facing_right = t->ints[0] != 0;
    int32_t deg = facing_right ? 0 : 180;
    if (player_there()) {
        // Whole degrees, with 90 pointing down. Without a player the shot flies level.
        deg = int32_t(std::atan2(player_ref->base_y + PLAYER_CENTRE_Y - t->y, player_ref->base_x + PLAYER_CENTRE_X - t->x) /
                      DEG);
        if (deg < 0)
            deg += 360;
    }
    // Facing right, a player above and ahead at 330 gives 0, and one behind at 120 gives 90.
    // Facing left, 300 becomes 180 and 45 becomes 90.
    if (facing_right) {
        if (deg > 270)
            deg = 0;
        else if (deg > 90)
            deg = 90;
    } else {
        if (deg > 180)
            deg = 180;
        else if (deg < 90)
            deg = 90;
    }
    t->work[ANDRAS_SHOT_WORK_HEADING] = deg;
    t->floats[ANDRAS_SHOT_FLOAT_SHIFT] = shift_u;
    t->floats[ANDRAS_SHOT_FLOAT_SHIFT + 1] = shift_v;
    const float v = SHOT_SPEED_STEP * float(t->ints[2] + 1);
    t->floats[0] = std::cos(float(deg) * DEG) * v;
    t->floats[1] = std::sin(float(deg) * DEG) * v;
    t->work[ANDRAS_SHOT_WORK_PHASE_A] = 0;
    // Half a turn apart, so the two orbs weave on opposite sides of the flight line.
    t->work[ANDRAS_SHOT_WORK_PHASE_B] = 180;
    // Clears the weave offsets and their history; the shift slots must lie outside 2 to 8, or the
    // values just stored would be lost.
    for (int i = 2; i <= 8; i++)
        t->floats[i] = 0.0f;
    creature_play_pitched(52, 50.0f);
    creature_play_pitched(13, -200.0f);
}

bool andras_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state != 0)
        return false;
    float* f = t->floats;
    // Offsets of the two orbs: slots 2 and 3 now, 4 and 5 one frame ago, 6 and 7 two frames ago.
    // The oldest pair is overwritten first; in the other order all three would become equal.
    f[6] = f[4];
    f[7] = f[5];
    f[4] = f[2];
    f[5] = f[3];
    t->x += f[0];
    t->y += f[1];
    const float sx = sx_of(t), sy = sy_of(t);
    // A shot beyond the screen is only marked here; the state test above ends it on the next
    // update.
    if (sx < 0.0f || sx > 640.0f || sy < 0.0f || sy > 480.0f)
        t->state = 2;
    for (int i : {ANDRAS_SHOT_WORK_PHASE_A, ANDRAS_SHOT_WORK_PHASE_B}) {
        t->work[i] += WEAVE_STEP;
        if (t->work[i] > 360)
            t->work[i] -= 360;
    }
    // 9 degrees a frame makes a weave of 40 frames. After 10 frames the phases are 90 and 270 and
    // the offsets +10 and -10.
    f[2] = WEAVE * std::sin(float(t->work[ANDRAS_SHOT_WORK_PHASE_A]) * DEG);
    f[3] = WEAVE * std::sin(float(t->work[ANDRAS_SHOT_WORK_PHASE_B]) * DEG);
    return true;
}

void andras_shot_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = sx_of(t), sy = sy_of(t);
    const float u = t->floats[ANDRAS_SHOT_FLOAT_SHIFT], v = t->floats[ANDRAS_SHOT_FLOAT_SHIFT + 1];
    SpriteRecord& s = t->sprite;
    gx_set_blend_preset(4);
    sprite_bind_texture(&s);
    // Three ages of two orbs with four corners each make 24; the count has to follow the loops
    // below.
    gx_begin(0x80, 24);
    // The offsets are stored as plain vertical ones, and turning by the heading sets them across
    // the flight line: for a shot going straight down they become sideways.
    math_set_rotation_about(float(t->work[ANDRAS_SHOT_WORK_HEADING]), sx, sy);
    // Oldest pair first: two frames old, one frame old, this frame.
    constexpr float COLUMN[3] = {460.0f, 440.0f, 420.0f};
    // The slot of each age's first orb; the second is in the slot after it. The older pairs use
    // their old offset around the present position.
    constexpr int PAIR[3] = {6, 4, 2};
    for (int k = 0; k < 3; k++) {
        sprite_set_uv_rect(&s, COLUMN[k] + u, 200.0f + v, ORB, ORB);
        for (int o = 0; o < 2; o++)
            sprite_emit_quad_transformed(&s, sx - ORB / 2.0f, sy - ORB / 2.0f + t->floats[PAIR[k] + o], t->z,
                                         creature_alpha(t), t->orient);
    }
    gx_end();
}

// A shot's x and y are its middle, unlike the rider's upper left corner, so the box reaches 10
// pixels to each side. It stays on the flight line and does not follow the weaving orbs.
void andras_register_shot_hitbox(Task* t)
{
    creature_register_shot_box(t, {-10.0f, -10.0f, 20.0f, 20.0f}, t->ints[1]);
}
