/*
 * Drives a ground walker with a breakable guard as a state machine on t->state. Each update runs
 * the shared walker frame, tests the floor in the states follows_floor names, then hands over to
 * the state's handler, which moves the task and picks its cell. Post-update registers the mask and
 * body boxes at the new position, and the hit callback first offers a blow to the mask, then
 * passes the outcome to the common hit code. The handlers share one frame count,
 * MASKMAN_WORK_COUNT, which times the cells and the crouch before a jump. The motion kept in the
 * DX and DY floats is what a later blow on the body is judged by.
 */
#include "creatures/maskman.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/walker.h"

namespace {

constexpr CreatureRect BODY = {5, 0, 30, 40};
// Offsets from the position, as for BODY. The body spans x 5 to 35 and a mask 0 to 10 or 30 to 40,
// so the mask overlaps it by 5 pixels and stands out 5 in front.
constexpr CreatureRect MASK_LEFT = {0, 0, 10, 30}, MASK_RIGHT = {30, 0, 10, 30}, MASK_LADDER = {30, 5, 10, 30};
constexpr float MOVE_X = 8.0f, MOVE_W = 24.0f, MOVE_H = 40.0f;
constexpr CreatureRect FLOOR_BOX = {10, 6, 20, 34};
constexpr float FEET_X = 11.0f;
constexpr int32_t FEET_W = 18, FEET_H = 40;
constexpr CreatureRect WALL_BOX = {8, 7, 24, 38};
constexpr float CEILING_Y = 5.0f;
constexpr float LOOK_X = 10.0f, LOOK_Y = 5.0f;
constexpr int32_t LOOK_W = 20, LOOK_DROP_H = 35;

constexpr float SCREEN_SNAP_BOTTOM = 460.0f, SCREEN_AIR_BOTTOM = 440.0f;
constexpr float EDGE_LEFT = 121.0f, EDGE_RIGHT = 480.0f;  // blocked nearer the edge it turns
constexpr float JUMP_BELOW = 100.0f, JUMP_LEFT_OF = 480.0f, JUMP_RIGHT_OF = 120.0f;
constexpr float SPEED_STEP = 0.45f;
constexpr int32_t KEY_BASE = 9;
// Starting speeds, negative being up. With 0.12 added before each frame's move, -5 rises for 41
// frames and about 102 pixels, and -1.4 for 11 frames and about 7.5 pixels.
constexpr float STEP_JUMP = -5.0f, DROP_HOP = -1.4f;
constexpr float FALL_STEP = 0.12f, FALL_MAX = 4.5f;
constexpr int32_t CROUCH_TIMER = 40, JUMP_AFTER_MISS = 20, JUMP_AFTER_LADDER = 20;
constexpr float LADDER_TOP_STEP = 20.0f, CLIMB_BOX = 40.0f;
constexpr float KNOCK = 2.0f, KNOCK_SLOW = 0.25f;
constexpr int32_t STAGGER_PERIODS = 10;
constexpr int32_t WINDOW = 30;
constexpr float SIDE_AT = 20.0f;
constexpr float LATE_SHIFT_V = 70.0f, SYSTEM_OFFSET_Y = -8.0f;

enum : uint8_t { DUST_LAND = 0, DUST_PUSH = 1 };
constexpr float DUST_X = 20.0f, DUST_Y = 40.0f, DUST_W = 40.0f;
constexpr CreatureSound SOUND_LANDS = {161, 118.0f / 127.0f, 200.0f};

// Cells, facing left; facing right adds the second number.
enum : uint16_t {
    CELL_WALK_LEFT = 0,
    CELL_WALK_RIGHT = 6,
    CELL_WALK_COUNT = 6,
    CELL_CROUCH = 12,  // + 3 facing right
    CELL_RISE = 13,
    CELL_FALL = 14,
    CELL_AIR_RIGHT = 3,
    CELL_CLIMB = 18,
    CELL_CLIMB_LAST = 21,
    CELL_DEAD = 22,  // + 1 facing right
    CELL_STAGGER_LEFT = 24,
    CELL_STAGGER_RIGHT = 26,
    CELL_TURN_FIRST = 28,  // also stepping on or off a ladder
    CELL_TURN_LAST = 31,
};

// shift_slot names the first of two adjacent floats, u then v, and maskman_draw reads v from the
// second, so the pair must stay together.
const CreatureLook maskman_look = {
    .layer = -5,
    .sheet = CreatureSheet::system2,
    .late_sheet = CreatureSheet::area2,
    .late_shift_v = LATE_SHIFT_V,
    .shift_slot = MASKMAN_FLOAT_SHIFT_U,
    .cells_face = true,
    .work_slots = 8,
    .float_slots = 11,
    .update = maskman_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = maskman_hit,
    .draw = maskman_draw,
    .post_update = maskman_post_update,
};

bool right(const Task* t)
{
    return t->work[MASKMAN_WORK_DIRECTION] != 0;
}

int32_t key_step(const Task* t)
{
    return t->work[MASKMAN_WORK_KEY_STEP];
}

uint16_t air_cell(const Task* t, uint16_t left)
{
    return uint16_t(left + (right(t) ? CELL_AIR_RIGHT : 0));
}

uint16_t walk_cell(const Task* t)
{
    return right(t) ? CELL_WALK_RIGHT : CELL_WALK_LEFT;
}

// Also handed to creature_follow_floor as the action for a floor that ends. The speed starts from
// zero, so nothing left over from an earlier jump is carried into the fall.
void start_falling(Task* t)
{
    t->anim_seq = air_cell(t, CELL_FALL);
    t->floats[MASKMAN_FLOAT_VY] = 0.0f;
    t->state = MASKMAN_FALLING;
    t->work[MASKMAN_WORK_COUNT] = 0;
}

// Clearing the count starts the crouch. The speed is only stored here; jumping() leaves it
// untouched until the count has passed the key step.
void start_jump(Task* t, float vy)
{
    t->work[MASKMAN_WORK_COUNT] = 0;
    t->floats[MASKMAN_FLOAT_VY] = vy;
    t->state = MASKMAN_JUMPING;
    t->anim_seq = air_cell(t, CELL_CROUCH);
}

// The turn cells form one strip, run upward from the right-facing side and downward from the left.
// A turn to the left shows 29 then 30, a turn to the right 30 then 29; reaching 31 or 28 ends it
// before that cell is drawn.
void start_turning(Task* t)
{
    t->state = MASKMAN_TURNING;
    t->anim_seq = right(t) ? CELL_TURN_FIRST + 1 : CELL_TURN_FIRST + 2;
}

bool step_ahead(Task* t)
{
    return coll_lookahead_step(t, right(t), LOOK_X, LOOK_Y, LOOK_W);
}

bool drop_ahead(Task* t)
{
    return coll_lookahead_drop(t, right(t), LOOK_X, LOOK_Y, LOOK_W, LOOK_DROP_H);
}

// Back to walking, the walked frames counted again.
void walk_again(Task* t)
{
    t->work[MASKMAN_WORK_WALKED] = 0;
    t->state = MASKMAN_WALKING;
    t->anim_seq = walk_cell(t);
}

// Blocked: near the edge it turns; elsewhere the draw picks the hop down, the
// jump up, or a turn. False when the frame ends without its motion.
bool blocked(Task* t)
{
    t->work[MASKMAN_WORK_COUNT] = 0;
    const float sx = creature_screen_x(t);
    if (right(t) ? sx > EDGE_RIGHT : sx < EDGE_LEFT) {
        start_turning(t);
        return false;
    }
    // The draw settles which way is tried first, and the other is the fallback. With drop_first it
    // looks for a ledge to hop off (-1.4), then a step to jump on (-5); otherwise the reverse. If
    // neither is there it turns, as when the draw says turn.
    const CreatureHopTry tries = creature_hop_draw(right(t));
    if (tries != CreatureHopTry::turn) {
        const bool drop_first = tries == CreatureHopTry::drop_first;
        if (drop_first ? drop_ahead(t) : step_ahead(t)) {
            start_jump(t, drop_first ? DROP_HOP : STEP_JUMP);
            return true;
        }
        if (drop_first ? step_ahead(t) : drop_ahead(t)) {
            start_jump(t, drop_first ? STEP_JUMP : DROP_HOP);
            return true;
        }
    }
    start_turning(t);
    return true;
}

// False when the frame ends without its motion.
bool walking(Task* t)
{
    // Handed to creature_ladder_choice as the frames walked. Landings and ladder exits restart it
    // through walk_again or directly, but a turn or a stagger lets it run on.
    t->work[MASKMAN_WORK_WALKED]++;
    if (coll_move_simple(uint8_t(right(t)), t, t->floats[MASKMAN_FLOAT_SPEED], MOVE_X, 0.0f, MOVE_W, MOVE_H) != 0)
        return blocked(t);
    if (creature_timer_over(t, key_step(t))) {
        const uint16_t first = walk_cell(t);
        // Wraps within the six cells of the current side: 5 goes back to 0, and 11 to 6.
        t->anim_seq = t->anim_seq + 1 >= first + CELL_WALK_COUNT ? first : uint16_t(t->anim_seq + 1);
    }
    // This return also skips the jump timer, which therefore counts only the frames that get past
    // this test without taking a ladder.
    if (!creature_ladder_half(t))
        return true;
    switch (creature_ladder_choice(t, t->work[MASKMAN_WORK_WALKED])) {
    case CreatureLadder::up:
        t->anim_seq = CELL_CLIMB;
        t->work[MASKMAN_WORK_COUNT] = 0;
        t->state = MASKMAN_CLIMBING_UP;
        return false;
    case CreatureLadder::down:
        t->anim_seq = CELL_TURN_FIRST;
        t->work[MASKMAN_WORK_COUNT] = 0;
        t->state = MASKMAN_STEPPING_DOWN;
        return false;
    case CreatureLadder::none:
        break;
    }
    // A jump needs the timer below zero, so a value of 20 allows one at the 21st count. It keeps
    // falling below zero until a draw is made.
    int32_t& timer = t->work[MASKMAN_WORK_JUMP_TIMER];
    timer--;
    const float sx = creature_screen_x(t);
    // The look ahead comes last and the draw follows only when all of this holds, so a draw is
    // spent only where a step can really be jumped. The height limit applies to this jump alone;
    // blocked() has none.
    if (creature_screen_y(t) > JUMP_BELOW && timer < 0 && (right(t) ? sx < JUMP_LEFT_OF : sx > JUMP_RIGHT_OF) &&
        step_ahead(t)) {
        if (creature_jump_up_draw(right(t)))
            start_jump(t, STEP_JUMP);
        else
            timer = JUMP_AFTER_MISS;
    }
    return true;
}

void turning(Task* t)
{
    if (!creature_timer_over(t, key_step(t)))
        return;
    if (right(t)) {
        if (++t->anim_seq >= CELL_TURN_LAST) {
            // The direction changes only at the end of the strip. right(t) decides which way the
            // cells run, so changing it sooner would send the turn backward; until then the mask
            // also stays on the old side.
            t->work[MASKMAN_WORK_DIRECTION] = 0;
            t->anim_seq = CELL_WALK_LEFT;
            t->state = MASKMAN_WALKING;
        }
    } else if (--t->anim_seq <= CELL_TURN_FIRST) {
        t->work[MASKMAN_WORK_DIRECTION] = 1;
        t->anim_seq = CELL_WALK_RIGHT;
        t->state = MASKMAN_WALKING;
    }
}

// Expects a negative d, the depth below the floor, so adding it lifts the feet back onto it. The
// crouch cell then stays for the landed state's key step, timed from the cleared count.
void land(Task* t, float d)
{
    t->y += d;
    t->state = MASKMAN_LANDED;
    t->work[MASKMAN_WORK_COUNT] = 0;
    t->anim_seq = air_cell(t, CELL_CROUCH);
    fx_spawn_dust_burst(t, DUST_LAND, t->x + DUST_X, t->y + DUST_Y, DUST_W);
    creature_play(SOUND_LANDS);
}

void fall_faster(Task* t)
{
    float& vy = t->floats[MASKMAN_FLOAT_VY];
    // The limit is tested before the addition, so the speed can end slightly above 4.5: a fall
    // from rest goes 4.44, 4.56 and stays there.
    if (vy < FALL_MAX)
        vy += FALL_STEP;
    t->floats[MASKMAN_FLOAT_RIDE_VY] = vy;
}

// The count splits the jump in three: crouch below k, a puff of dust at exactly k, flight beyond
// it. With e = 2, k is 7, so flight starts at count 8. Nothing here clears the count in flight, so
// the crouch cannot come back. The result is false once it drops past the lower screen limit.
bool jumping(Task* t)
{
    const int32_t n = t->work[MASKMAN_WORK_COUNT], k = key_step(t);
    if (n <= k) {
        if (n < k)
            t->work[MASKMAN_WORK_JUMP_TIMER] = CROUCH_TIMER;
        else
            fx_spawn_dust_burst(t, DUST_PUSH, t->x + DUST_X, t->y + DUST_Y, DUST_W);
        return true;
    }
    fall_faster(t);
    creature_walker_drift(t, t->floats[MASKMAN_FLOAT_JUMP_SPEED], right(t), WALL_BOX);
    const float vy = t->floats[MASKMAN_FLOAT_VY];
    t->y += vy;
    if (vy > 0.0f) {
        t->anim_seq = air_cell(t, CELL_FALL);
        if (creature_screen_y(t) > SCREEN_AIR_BOTTOM)
            return false;
    } else {
        t->anim_seq = air_cell(t, CELL_RISE);
        // draw_y is the level height of the screen's top. Only the position is held there; the
        // upward speed stays and wears off through fall_faster, so it hangs at the top until the
        // speed turns downward.
        if (creature_screen_y(t) < 0.0f)
            t->y = t->draw_y;
    }
    // The floor is probed on the way up as well, and before the ceiling: a landing returns at
    // once, so the ceiling push cannot shift a figure just set on its floor.
    const float d = coll_floor_distance(nullptr, t, FEET_X, 0.0f, FEET_W, FEET_H);
    if (d < 0.0f) {
        land(t, d);
        return true;
    }
    // A positive distance is the depth into the ceiling and is pushed out downward. The speed is
    // not cut, so it may press against the ceiling for several frames.
    const float c = coll_ceiling_distance(t, FEET_X, CEILING_Y, FEET_W);
    if (c > 0.0f)
        t->y += c;
    return creature_screen_y(t) <= SCREEN_AIR_BOTTOM;
}

// Straight down, with no sideways drift and no ceiling test, unlike jumping(). The screen limit is
// tested before the floor, so a floor below it is not landed on.
bool falling(Task* t)
{
    fall_faster(t);
    t->y += t->floats[MASKMAN_FLOAT_VY];
    if (creature_screen_y(t) > SCREEN_AIR_BOTTOM)
        return false;
    const float d = coll_floor_distance(nullptr, t, FEET_X, 0.0f, FEET_W, FEET_H);
    if (d < 0.0f)
        land(t, d);
    return true;
}

// One probe both moves the climber and says what it met; each result maps to one follow-up. The
// same code serves both directions, which differ in the order of the cells and in how the ladder's
// end is left.
void climbing(Task* t)
{
    const bool down = t->state == MASKMAN_CLIMBING_DOWN;
    switch (coll_vertical_probe(t, down, t->floats[MASKMAN_FLOAT_SPEED], 0, 0, int32_t(CLIMB_BOX),
                                int32_t(CLIMB_BOX))) {
    case COLL_VPROBE_STOPPED:
        if (creature_timer_over(t, key_step(t))) {
            // Cells 18 to 21 loop, backward on the way down: 18 is followed by 21 going down, and
            // 21 by 18 going up.
            if (down)
                t->anim_seq = t->anim_seq <= CELL_CLIMB ? uint16_t(CELL_CLIMB_LAST) : uint16_t(t->anim_seq - 1);
            else
                t->anim_seq = t->anim_seq >= CELL_CLIMB_LAST ? uint16_t(CELL_CLIMB) : uint16_t(t->anim_seq + 1);
        }
        break;
    case COLL_VPROBE_LANDED:
        t->work[MASKMAN_WORK_JUMP_TIMER] = JUMP_AFTER_LADDER;
        if (down) {
            walk_again(t);
        } else {
            // At the top it does not walk yet: cell 28 shows for a key step, and maskman_update
            // then lifts it onto the upper floor.
            t->work[MASKMAN_WORK_WALKED] = 0;
            t->work[MASKMAN_WORK_COUNT] = 0;
            t->anim_seq = CELL_TURN_FIRST;
            t->state = MASKMAN_LEAVING_TOP;
        }
        break;
    case COLL_VPROBE_HELD:
        t->work[MASKMAN_WORK_COUNT] = 0;
        // Held up on the ladder, it climbs back the other way.
        t->state = down ? MASKMAN_CLIMBING_UP : MASKMAN_CLIMBING_DOWN;
        break;
    default:
        // No ladder to hold any more, so it falls. The count needs no clearing here, as falling()
        // does not read it and land() clears it.
        t->work[MASKMAN_WORK_JUMP_TIMER] = JUMP_AFTER_LADDER;
        t->work[MASKMAN_WORK_WALKED] = 0;
        t->floats[MASKMAN_FLOAT_VY] = 0.0f;
        t->state = MASKMAN_FALLING;
        t->anim_seq = air_cell(t, CELL_FALL);
        break;
    }
}

void staggering(Task* t, float x0)
{
    float& knock = t->floats[MASKMAN_FLOAT_KNOCK];
    // Pushed away from the side it faces, at 2, 1.75 and so on down to 0.25: at most 9 pixels in 8
    // frames. DX is written here because maskman_update does not record motion for this state.
    if (knock > 0.0f) {
        coll_move(t, uint8_t(!right(t)), knock, MOVE_X, 0.0f, MOVE_W, MOVE_H, 1, 0);
        knock = std::max(knock - KNOCK_SLOW, 0.0f);
        t->floats[MASKMAN_FLOAT_DX] = t->x - x0;
    }
    const uint16_t cell = t->anim_seq;
    // The first stagger cell lasts one key step, the second ten: with k = 7, about 7 and then 70
    // frames. The second cell, 25 or 27, also tells which walk to return to.
    if (cell == CELL_STAGGER_LEFT || cell == CELL_STAGGER_RIGHT) {
        if (creature_timer_over(t, key_step(t)))
            t->anim_seq++;
    } else if (creature_timer_over(t, STAGGER_PERIODS * key_step(t))) {
        t->state = MASKMAN_WALKING;
        t->anim_seq = cell == CELL_STAGGER_LEFT + 1 ? CELL_WALK_LEFT : CELL_WALK_RIGHT;
    }
}

bool follows_floor(const Task* t)
{
    switch (t->state) {
    case MASKMAN_TURNING:
    case MASKMAN_LANDED:
    case MASKMAN_STAGGERING:
        return true;
    case MASKMAN_JUMPING:
        // The same bound as the crouch in jumping(). Were it larger, the floor test would still
        // run in the first frames of flight.
        return t->work[MASKMAN_WORK_COUNT] <= key_step(t);  // the crouch
    default:
        return false;
    }
}

// Where the mask is, and the stagger cell of a blow that breaks it; none
// (false) while it is jumping, falling, landing or staggering.
bool mask_place(const Task* t, CreatureRect& rect, uint16_t& stagger_cell)
{
    switch (t->state) {
    case MASKMAN_CLIMBING_UP:
    case MASKMAN_CLIMBING_DOWN:
        rect = MASK_LADDER;
        stagger_cell = CELL_STAGGER_LEFT;
        return true;
    case MASKMAN_JUMPING:
    case MASKMAN_FALLING:
    case MASKMAN_LANDED:
    case MASKMAN_STAGGERING:
        return false;
    default:
        rect = right(t) ? MASK_RIGHT : MASK_LEFT;
        stagger_cell = right(t) ? CELL_STAGGER_RIGHT : CELL_STAGGER_LEFT;
        return true;
    }
}

bool on_ladder(const Task* t)
{
    const int32_t s = t->state;
    return s == MASKMAN_CLIMBING_UP || s == MASKMAN_CLIMBING_DOWN || s == MASKMAN_STEPPING_DOWN ||
           s == MASKMAN_LEAVING_TOP;
}

// A weapon the mask box deflected, from the side the mask faces (the left on a
// ladder): the mask wears, or breaks into a stagger. True when it took the blow.
bool mask_takes(Task* t)
{
    if (t->attack_hit != 1 || t->state == MASKMAN_STAGGERING)
        return false;
    const int side = obj_hit_side(t, SIDE_AT);
    if (side >= 2)
        return false;
    CreatureRect rect;
    uint16_t stagger_cell = 0;
    if (on_ladder(t)) {
        if (side != 0)
            return false;
        rect = MASK_LADDER;
        stagger_cell = CELL_STAGGER_LEFT;
    } else {
        if (side != (right(t) ? 1 : 0))
            return false;
        mask_place(t, rect, stagger_cell);
    }
    // A reference to the slot, so creature_guard_wear changes the stored strength. While the mask
    // holds, the blow ends here with no change of state.
    int32_t& strength = t->work[MASKMAN_WORK_MASK];
    if (!creature_guard_wear(t, strength, rect))
        return true;
    // The broken mask is refilled at once to the placed strength. mask_place gives no box during
    // the stagger, so the new mask counts only once it walks again.
    strength = t->ints[6];
    // Must come before the state changes, since on_ladder reads it. A ladder blow staggers with
    // the left-facing cells, so the direction has to match them.
    if (on_ladder(t))
        t->work[MASKMAN_WORK_DIRECTION] = 0;
    t->work[MASKMAN_WORK_COUNT] = 0;
    t->floats[MASKMAN_FLOAT_KNOCK] = KNOCK;
    t->anim_seq = stagger_cell;
    t->state = MASKMAN_STAGGERING;
    return true;
}

int32_t no_damage(Task*, int32_t)
{
    return 0;
}

// Passes on the motion stored by the last update, so a blow is judged by how the body really moved
// and not by its facing alone.
int32_t body_damage(Task* t, int32_t)
{
    return creature_direction_window(t, t->work[MASKMAN_WORK_WINDOW], WINDOW, t->floats[MASKMAN_FLOAT_DX],
                                     t->floats[MASKMAN_FLOAT_DY]);
}

}  // namespace

void maskman_create(Task* t)
{
    creature_init(t, maskman_look);
    const bool late = t->field_no >= CREATURE_LATE_FIELD_FIRST && t->field_no <= CREATURE_LATE_FIELD_LAST;
    t->floats[MASKMAN_FLOAT_OFFSET_Y] = late ? 0.0f : SYSTEM_OFFSET_Y;
    const int32_t e = t->ints[2];
    // With e = 2 a cell lasts 7 frames, the walk is 1.35 pixels a frame and the jump 3 across. The
    // key step stays positive only for e below 9.
    t->work[MASKMAN_WORK_KEY_STEP] = KEY_BASE - e;
    t->work[MASKMAN_WORK_MASK] = t->ints[6];
    t->floats[MASKMAN_FLOAT_SPEED] = SPEED_STEP * float(e + 1);
    t->floats[MASKMAN_FLOAT_JUMP_SPEED] = float(e + 1);
    t->anim_seq = walk_cell(t);
}

bool maskman_update(Task* t)
{
    // Taken before anything in this frame can move it, so the differences below cover the whole
    // frame's motion.
    const float x0 = t->x, y0 = t->y;
    creature_walker_frame(t, MASKMAN_FLOAT_DX, MASKMAN_WORK_WINDOW);
    if (follows_floor(t)) {
        const CreatureFloor f = creature_follow_floor(t, FLOOR_BOX, SCREEN_SNAP_BOTTOM, start_falling);
        // Anything but held ends the frame here, before the state's handler: true when it starts
        // to fall, false otherwise.
        if (f != CreatureFloor::held)
            return f == CreatureFloor::falls;
    }
    bool moved = false;
    switch (t->state) {
    case MASKMAN_WALKING:
        moved = walking(t);
        break;
    case MASKMAN_TURNING:
        turning(t);
        break;
    case MASKMAN_JUMPING:
        if (!jumping(t))
            return false;
        moved = true;
        break;
    case MASKMAN_FALLING:
        if (!falling(t))
            return false;
        moved = true;
        break;
    case MASKMAN_CLIMBING_UP:
    case MASKMAN_CLIMBING_DOWN:
        climbing(t);
        break;
    case MASKMAN_LANDED:
        t->floats[MASKMAN_FLOAT_RIDE_VY] = 0.0f;
        if (creature_timer_over(t, key_step(t)))
            walk_again(t);
        break;
    case MASKMAN_STAGGERING:
        staggering(t, x0);
        break;
    case MASKMAN_STEPPING_DOWN:
        if (creature_timer_over(t, key_step(t))) {
            t->state = MASKMAN_CLIMBING_DOWN;
            t->anim_seq = CELL_CLIMB_LAST;
        }
        break;
    case MASKMAN_LEAVING_TOP:
        if (creature_timer_over(t, key_step(t))) {
            // The climb ends with the figure 20 pixels below its standing height, so it is raised
            // before it walks.
            t->y -= LADDER_TOP_STEP;
            t->work[MASKMAN_WORK_JUMP_TIMER] = JUMP_AFTER_LADDER;
            walk_again(t);
        }
        break;
    default: {
        // Full opacity marks the first frame of the defeat; it is read before creature_dying_step
        // runs.
        const bool first = creature_alpha(t) == 255;
        t->anim_seq = uint16_t(CELL_DEAD + (right(t) ? 1 : 0));
        return creature_dying_step(t, first);
    }
    }
    if (moved) {
        t->floats[MASKMAN_FLOAT_DX] = t->x - x0;
        t->floats[MASKMAN_FLOAT_DY] = t->y - y0;
    }
    return true;
}

void maskman_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    // The boxes below are placed in screen coordinates, so the scroll copy has to be current
    // first.
    obj_refresh_scroll(t);
    CreatureRect mask;
    uint16_t cell;
    // While time is stopped the mask has no box, but the body pair is still registered.
    if (!creature_time_stopped() && mask_place(t, mask, cell))
        hitbox_add(0, t, creature_screen_x(t) + mask.x, creature_screen_y(t) + mask.y, mask.width, mask.height, 0,
                   HITBOX_WEAPON_TARGET);
    creature_register_pair(t, BODY, t->ints[4]);
}

bool maskman_hit(Task* t)
{
    // Runs before the rule is built because its answer picks the damage hook: a blow the mask took
    // costs no life, even when it broke the mask.
    const bool masked = mask_takes(t);
    const HitRule rule = {
        .spark = BODY,
        .before_damage = masked ? no_damage : body_damage,
        .dying_state = MASKMAN_DEFEATED,
        .point_x = 20.0f,
        .point_y = 20.0f,
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[5],
    };
    creature_after_hit(t, rule);
    return true;
}

void maskman_draw(Task* t)
{
    creature_draw_cell(t, MASKMAN_SET, 0.0f, t->floats[MASKMAN_FLOAT_SHIFT_V], 0.0f,
                       t->floats[MASKMAN_FLOAT_OFFSET_Y]);
}
