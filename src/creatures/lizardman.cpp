/*
 * Runs a shield-bearing walker that patrols, jumps, climbs, throws and swings, and the shot it
 * throws. Each update keeps standing states on their floor and then hands over to the current
 * state's code, which picks the next state and its first cell. The walker's waits share one count,
 * compared with multiples of a period set by the level, so whoever starts a wait clears it. Boxes,
 * hit handling and drawing go by the state and cell the update left, and the queueing step can
 * still take the creature over when a zone swallows it.
 */
#include "creatures/lizardman.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "gimmicks/zones.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"
#include "world/walker.h"

namespace {

// The terrain boxes: walking and walls, landing and ceilings.
constexpr float MOVE_X = 5.0f, MOVE_Y = 2.0f, MOVE_W = 29.0f, MOVE_H = 38.0f;
constexpr CreatureRect MOVE_BOX = {MOVE_X, MOVE_Y, MOVE_W, MOVE_H};
constexpr float FEET_X = 7.0f;
constexpr int32_t FEET_W = 25;
constexpr float CLIMB_BOX = 40.0f;
constexpr float LOOK_X = 4.0f, LOOK_Y = 2.0f;
constexpr int32_t LOOK_W = 32, LOOK_H = 38;

constexpr float SCREEN_BOTTOM = 440.0f;
constexpr float EDGE_LEFT = 121.0f, EDGE_RIGHT = 480.0f;
constexpr float JUMP_BELOW = 100.0f, JUMP_LEFT_OF = 480.0f, JUMP_RIGHT_OF = 120.0f;
constexpr float WALK_STEP = 0.6f, JUMP_STEP = 0.9f;
constexpr int32_t PERIOD_BASE = 9;
// With 0.12 added before each move, a step jump from -5 rises for 41 frames and about 102 pixels,
// a gap jump from -2.2 for 18 frames and about 19.
constexpr float STEP_JUMP = -5.0f, GAP_JUMP = -2.2f;
constexpr float FALL_STEP = 0.12f, FALL_MAX = 4.5f;
constexpr int32_t CROUCH_COOLDOWN = 40, COOLDOWN = 20;
constexpr float LADDER_TOP_STEP = 20.0f;
constexpr float KNOCK = 1.75f, KNOCK_SLOW = 0.25f;
constexpr int32_t STAGGER_PERIODS = 10, THROW_PERIODS = 2, THROW_REST_PERIODS = 10, SWING_PERIODS = 2;
constexpr int32_t WINDOW = 60;
constexpr float SIDE_AT = 20.0f;
constexpr uint8_t BLADE_FADE = 15;

// The attack: a player level with it (room y + 8, within 20) and in front.
constexpr float LEVEL = 20.0f, LEVEL_AT = 8.0f, REACH_EXTRA = 19.0f, PLAYER_W = 20.0f;
constexpr int32_t LINE_H = 38;
constexpr float THROW_FROM = 90.0f;
constexpr float DRAW_X = -6.0f, DRAW_Y = -8.0f, SWING_DRAW_Y = -14.0f, SWING_LEFT_X1 = -24.0f, SWING_LEFT_X2 = -34.0f;
constexpr float HAND_Y = 5.0f, HAND_RIGHT_X = 40.0f;

// The swallowing zone: its body box over this spot of the creature.
constexpr CreatureRect SWALLOW_SPOT = {17, 20, 5, 20};
constexpr int32_t SWALLOWING_ZONE = 1;
constexpr int WHITEN_STEP = 5, SHRINK_FADE = 5;
constexpr float SHRINK_X = 0.95f, GROW_Y = 1.05f;
constexpr float CELL_W = 52.0f, CELL_H = 48.0f, BOX = 40.0f;

enum : uint8_t { DUST_LAND = 0, DUST_PUSH = 1 };
constexpr float DUST_X = 20.0f, DUST_Y = 40.0f, DUST_W = 40.0f;
constexpr CreatureSound SOUND_LANDS = {161, 118.0f / 127.0f, -225.0f};
constexpr CreatureSound SOUND_THROW = {9, 1.0f, 250.0f};
constexpr CreatureSound SOUND_SWING = {157, 1.0f, 150.0f};
constexpr CreatureSound SOUND_SWALLOWED = {138, 1.0f, 75.0f};

// The shot.
constexpr float SHOT_STEP = 1.75f;
constexpr int32_t SHOT_PERIOD_BASE = 6;
constexpr CreatureRect SHOT_BOX = {-10, -8, 20, 16};
constexpr int32_t SHOT_ATTRIBUTE = 2;
constexpr float SCREEN_W = 640.0f;

// Cells, facing left; facing right adds the offset.
enum : uint16_t {
    CELL_WALK = 0,  // + 6
    CELL_WALK_COUNT = 6,
    CELL_TURN_LEFT = 12,  // toward facing right
    CELL_TURN_RIGHT = 13,
    CELL_CLIMB = 14,
    CELL_CLIMB_LAST = 17,
    CELL_LADDER = 18,
    CELL_THROW = 19,  // + 2
    CELL_SWING = 23,  // + 3
    CELL_STAGGER = 29,  // + 2
    CELL_CROUCH = 33,  // + 3
    CELL_RISE = 34,
    CELL_FALL = 35,
    CELL_DEAD = 39,  // + 1
    CELL_SHOT = 41,
    CELL_SHOT_LAST = 43,
};

const CreatureLook lizardman_look = {
    .layer = -5,
    .anim_set = LIZARDMAN_SET,
    .second_look_cell = 24,
    .shift_slot = LIZARDMAN_FLOAT_SHIFT_U,
    .cells_face = true,
    .work_slots = 10,
    .float_slots = 13,
    .update = lizardman_update,
    .queue_draw = lizardman_queue_draw,
    .after_hit = lizardman_hit,
    .draw = lizardman_draw,
    .post_update = lizardman_post_update,
};

const CreatureLook shot_look = {
    .life_param = -1,
    .work_slots = 3,
    .update = lizardman_shot_update,
    .after_hit = girtablilu_update_until_killed,
    .draw = lizardman_shot_draw,
    .post_update = lizardman_shot_post_update,
};

int32_t facing(const Task* t)
{
    return t->work[LIZARDMAN_WORK_FACING];
}

bool right(const Task* t)
{
    return facing(t) == 1;
}

// The right-facing cells follow the left ones by the step: a throw starts at 19 facing left and at
// 19 + 2 = 21 facing right.
uint16_t by_facing(const Task* t, uint16_t left, uint16_t step)
{
    return uint16_t(left + (right(t) ? step : 0));
}

int32_t period(const Task* t)
{
    return t->work[LIZARDMAN_WORK_PERIOD];
}

bool period_over(Task* t, int32_t periods = 1)
{
    return creature_timer_over(t, periods * period(t));
}

void rest_pose(Task* t)
{
    t->floats[LIZARDMAN_FLOAT_DRAW_X] = DRAW_X;
    t->floats[LIZARDMAN_FLOAT_DRAW_Y] = DRAW_Y;
}

// Handed to creature_follow_floor by the update, for a standing creature that loses its floor. It
// resets the drawing offsets because the fall may cut a swing short.
void start_falling(Task* t)
{
    t->anim_seq = by_facing(t, CELL_FALL, 3);
    rest_pose(t);
    t->floats[LIZARDMAN_FLOAT_VY] = 0.0f;
    t->work[LIZARDMAN_WORK_COUNT] = 0;
    t->state = LIZARDMAN_FALLING;
}

// Leaves the count to the caller: the crouch in jumping is timed from it, so it must be 0 by now.
void start_jump(Task* t, float vy)
{
    t->floats[LIZARDMAN_FLOAT_VY] = vy;
    t->anim_seq = by_facing(t, CELL_CROUCH, 3);
    t->state = LIZARDMAN_JUMPING;
}

void start_turning(Task* t)
{
    t->state = LIZARDMAN_TURNING;
    t->anim_seq = right(t) ? CELL_TURN_RIGHT : CELL_TURN_LEFT;
}

// Picks the cell by facing, so a new facing has to be stored before the call.
void walk_again(Task* t)
{
    t->state = LIZARDMAN_WALKING;
    t->anim_seq = by_facing(t, CELL_WALK, CELL_WALK_COUNT);
}

bool step_ahead(Task* t)
{
    return coll_lookahead_step(t, right(t), LOOK_X, LOOK_Y, LOOK_W);
}

bool gap_ahead(Task* t)
{
    return coll_lookahead_drop(t, right(t), LOOK_X, LOOK_Y, LOOK_W, LOOK_H);
}

// Stopped: near the edge it turns; elsewhere the draw picks what to try.
void stopped(Task* t)
{
    t->work[LIZARDMAN_WORK_COUNT] = 0;
    const float sx = creature_screen_x(t);
    if (right(t) ? sx > EDGE_RIGHT : sx < EDGE_LEFT) {
        start_turning(t);
        return;
    }
    // A draw for the gap looks for a gap and then for a step, the other one the reverse, each with
    // its own jump speed. When neither is there, or the draw is to turn, it turns.
    const CreatureHopTry tries = creature_hop_draw(right(t));
    if (tries != CreatureHopTry::turn) {
        const bool gap_first = tries == CreatureHopTry::drop_first;
        if (gap_first ? gap_ahead(t) : step_ahead(t)) {
            start_jump(t, gap_first ? GAP_JUMP : STEP_JUMP);
            return;
        }
        if (gap_first ? step_ahead(t) : gap_ahead(t)) {
            start_jump(t, gap_first ? STEP_JUMP : GAP_JUMP);
            return;
        }
    }
    start_turning(t);
}

// True when the step ran to its end (its motion is then reported).
bool walking(Task* t)
{
    t->work[LIZARDMAN_WORK_WALKED]++;
    if (coll_move_simple(uint8_t(right(t)), t, t->floats[LIZARDMAN_FLOAT_SPEED], MOVE_X, MOVE_Y, MOVE_W, MOVE_H) !=
        0) {
        stopped(t);
        return true;
    }
    // An attack begun here returns at once, since the ladder and jump tests below could overwrite
    // the state it has just set.
    if (lizardman_try_attack(t, facing(t)))
        return false;
    if (period_over(t)) {
        const uint16_t first = by_facing(t, CELL_WALK, CELL_WALK_COUNT);
        t->anim_seq = t->anim_seq + 1 >= first + CELL_WALK_COUNT ? first : uint16_t(t->anim_seq + 1);
    }
    if (!creature_ladder_half(t))
        return true;
    switch (creature_ladder_choice(t, t->work[LIZARDMAN_WORK_WALKED])) {
    case CreatureLadder::up:
        t->anim_seq = CELL_CLIMB;
        t->work[LIZARDMAN_WORK_COUNT] = 0;
        t->state = LIZARDMAN_CLIMBING_UP;
        return false;
    case CreatureLadder::down:
        t->anim_seq = CELL_LADDER;
        t->work[LIZARDMAN_WORK_COUNT] = 0;
        t->state = LIZARDMAN_STEPPING_DOWN;
        return false;
    case CreatureLadder::none:
        break;
    }
    int32_t& cooldown = t->work[LIZARDMAN_WORK_COOLDOWN];
    // The cooldown falls only on frames that get this far. A refused draw sets it to 20 and it
    // must drop below 0, so the next try can come on the 21st such frame.
    cooldown--;
    const float sx = creature_screen_x(t);
    // Only away from a near side: facing right it must be left of screen x 480, facing left right
    // of 120. Screen y must exceed 100, about the height of a step jump, so that the leap fits
    // under the top of the screen.
    if (creature_screen_y(t) > JUMP_BELOW && cooldown < 0 && (right(t) ? sx < JUMP_LEFT_OF : sx > JUMP_RIGHT_OF) &&
        step_ahead(t)) {
        if (creature_jump_up_draw(right(t))) {
            t->work[LIZARDMAN_WORK_COUNT] = 0;
            start_jump(t, STEP_JUMP);
        } else {
            cooldown = COOLDOWN;
        }
    }
    return true;
}

void turning(Task* t)
{
    if (!period_over(t))
        return;
    // Cells 12 and 13 are played upward for a turn to the right and downward for one to the left,
    // a period each. The step past the end finishes the turn, and walk_again replaces that cell at
    // once.
    if (!right(t)) {
        if (++t->anim_seq > CELL_TURN_RIGHT) {
            t->work[LIZARDMAN_WORK_FACING] = 1;
            walk_again(t);
        }
    } else if (--t->anim_seq < CELL_TURN_LEFT) {
        t->work[LIZARDMAN_WORK_FACING] = 0;
        walk_again(t);
    }
}

void fall_faster(Task* t)
{
    // The test comes before the addition, so a fall from 0 goes past 4.5 once and stays at about
    // 4.56.
    float& vy = t->floats[LIZARDMAN_FLOAT_VY];
    if (vy < FALL_MAX)
        vy += FALL_STEP;
    t->floats[LIZARDMAN_FLOAT_RIDE_VY] = vy;
}

float feet_floor(Task* t)
{
    return coll_floor_distance(nullptr, t, FEET_X, MOVE_Y, FEET_W, int32_t(MOVE_H));
}

void land(Task* t, float d)
{
    t->y += d;
    t->state = LIZARDMAN_LANDED;
    t->work[LIZARDMAN_WORK_COUNT] = 0;
    t->anim_seq = by_facing(t, CELL_CROUCH, 3);
    fx_spawn_dust_burst(t, DUST_LAND, t->x + DUST_X, t->y + DUST_Y, DUST_W);
}

bool jumping(Task* t)
{
    const int32_t n = t->work[LIZARDMAN_WORK_COUNT];
    // Up to the period it still crouches: before it the cooldown is held at 40, and on it the dust
    // of the push appears. Only a count beyond the period lets it fly.
    if (n <= period(t)) {
        if (n == period(t))
            fx_spawn_dust_burst(t, DUST_PUSH, t->x + DUST_X, t->y + DUST_Y, DUST_W);
        else
            t->work[LIZARDMAN_WORK_COOLDOWN] = CROUCH_COOLDOWN;
        return true;
    }
    fall_faster(t);
    creature_walker_drift(t, t->floats[LIZARDMAN_FLOAT_JUMP_SPEED], right(t), MOVE_BOX);
    const float vy = t->floats[LIZARDMAN_FLOAT_VY];
    t->y += vy;
    if (vy <= 0.0f) {
        t->anim_seq = by_facing(t, CELL_RISE, 3);
        if (creature_screen_y(t) < 0.0f)
            t->y = t->draw_y;
    } else {
        t->anim_seq = by_facing(t, CELL_FALL, 3);
        if (creature_screen_y(t) > SCREEN_BOTTOM)
            return false;
    }
    const float f = feet_floor(t);
    if (f < 0.0f) {
        land(t, f);
        creature_play(SOUND_LANDS);
        return true;
    }
    // A ceiling pushes it down but leaves the speed alone, so it slides along underneath until
    // gravity takes over.
    const float c = coll_ceiling_distance(t, FEET_X, MOVE_Y, FEET_W);
    if (c > 0.0f)
        t->y += c;
    return creature_screen_y(t) <= SCREEN_BOTTOM;
}

bool falling(Task* t)
{
    fall_faster(t);
    t->y += t->floats[LIZARDMAN_FLOAT_VY];
    if (creature_screen_y(t) > SCREEN_BOTTOM)
        return false;
    const float f = feet_floor(t);
    if (f < 0.0f)
        land(t, f);
    return true;
}

void climbing(Task* t)
{
    const bool down = t->state == LIZARDMAN_CLIMBING_DOWN;
    // Here STOPPED is the case that goes on climbing and cycles the four cells, forward going up
    // and backward going down. LANDED ends the ladder, HELD turns the climb round, and anything
    // else drops it into a fall.
    switch (coll_vertical_probe(t, down, t->floats[LIZARDMAN_FLOAT_SPEED], 0, 0, int32_t(CLIMB_BOX),
                                int32_t(CLIMB_BOX))) {
    case COLL_VPROBE_STOPPED:
        if (period_over(t)) {
            if (down)
                t->anim_seq = t->anim_seq <= CELL_CLIMB ? uint16_t(CELL_CLIMB_LAST) : uint16_t(t->anim_seq - 1);
            else
                t->anim_seq = t->anim_seq >= CELL_CLIMB_LAST ? uint16_t(CELL_CLIMB) : uint16_t(t->anim_seq + 1);
        }
        break;
    case COLL_VPROBE_LANDED:
        t->work[LIZARDMAN_WORK_COOLDOWN] = COOLDOWN;
        t->work[LIZARDMAN_WORK_WALKED] = 0;
        if (down) {
            walk_again(t);
        } else {
            // The top needs one more cell, after which the update lifts it 20 pixels off the
            // ladder; at the bottom it walks at once.
            t->work[LIZARDMAN_WORK_COUNT] = 0;
            t->anim_seq = CELL_LADDER;
            t->state = LIZARDMAN_LEAVING_TOP;
        }
        break;
    case COLL_VPROBE_HELD:
        t->work[LIZARDMAN_WORK_COUNT] = 0;
        t->state = down ? LIZARDMAN_CLIMBING_UP : LIZARDMAN_CLIMBING_DOWN;
        break;
    default:
        t->work[LIZARDMAN_WORK_COOLDOWN] = COOLDOWN;
        t->work[LIZARDMAN_WORK_WALKED] = 0;
        t->floats[LIZARDMAN_FLOAT_VY] = 0.0f;
        t->state = LIZARDMAN_FALLING;
        t->anim_seq = by_facing(t, CELL_FALL, 3);
        break;
    }
}

void staggering(Task* t, float x0)
{
    float& knock = t->floats[LIZARDMAN_FLOAT_KNOCK];
    // The knock falls by 0.25 a frame from 1.75, so a broken shield pushes it back for 7 frames, 7
    // pixels in all if nothing is in the way. The update doesn't count this state as moved, so the
    // x motion is recorded here.
    if (knock > 0.0f) {
        coll_move(t, uint8_t(!right(t)), knock, MOVE_X, MOVE_Y, MOVE_W, MOVE_H, 1, 0);
        knock = std::max(knock - KNOCK_SLOW, 0.0f);
        t->floats[LIZARDMAN_FLOAT_DX] = t->x - x0;
    }
    const uint16_t cell = t->anim_seq;
    // The first cell lasts one period and the second ten: at level 0, counts of 9 and 90. The
    // shield is given back in full only at the end of the second.
    if (cell == CELL_STAGGER || cell == CELL_STAGGER + 2) {
        if (period_over(t))
            t->anim_seq++;
    } else if (period_over(t, STAGGER_PERIODS)) {
        t->state = LIZARDMAN_WALKING;
        t->work[LIZARDMAN_WORK_SHIELD] = t->ints[6];
        t->anim_seq = cell == CELL_STAGGER + 1 ? CELL_WALK : CELL_WALK + CELL_WALK_COUNT;
    }
}

void spawn_shot(Task* t)
{
    world_spawn_at(t->x + (right(t) ? HAND_RIGHT_X : 0.0f), t->y + HAND_Y);
    // The pushes are read back in order: ints[0] facing, ints[1] the shot's level and ints[2] its
    // damage, then the floats, where the 0 keeps the slot that the shot's creation fills with its
    // speed.
    task_push_int(facing(t));
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    task_push_float(0.0f);  // the shot's speed goes here
    task_push_float(t->floats[LIZARDMAN_FLOAT_SHIFT_U]);
    task_push_float(t->floats[LIZARDMAN_FLOAT_SHIFT_V]);
    Task* shot = slot_spawn(t->list, lizardman_shot_create);
    if (creature_made(shot))
        shot->view = t->view;
}

// After an attack: another at once, or walking again.
void attack_over(Task* t)
{
    t->work[LIZARDMAN_WORK_COUNT] = 0;
    if (lizardman_try_attack(t, facing(t)))
        return;
    t->state = LIZARDMAN_WALKING;
    rest_pose(t);
    t->anim_seq = by_facing(t, CELL_WALK, CELL_WALK_COUNT);
}

void throwing(Task* t)
{
    t->work[LIZARDMAN_WORK_COUNT]++;  // twice as fast here
    if (t->anim_seq == by_facing(t, CELL_THROW, 2)) {
        if (period_over(t, THROW_PERIODS)) {
            t->anim_seq++;
            spawn_shot(t);
            creature_play(SOUND_THROW);
        }
    } else if (period_over(t, THROW_REST_PERIODS)) {
        attack_over(t);
    }
}

void swinging(Task* t)
{
    const uint16_t cell = uint16_t(t->anim_seq - by_facing(t, CELL_SWING, 3));
    if (cell == 0) {
        if (period_over(t, SWING_PERIODS)) {
            // The first cell is drawn 14 pixels up, the later two 8. Facing left they also move
            // out to the left, by 24 and then 34, and body_box adds the same x offset to its
            // boxes.
            t->floats[LIZARDMAN_FLOAT_DRAW_Y] = DRAW_Y;
            t->anim_seq++;
            if (!right(t))
                t->floats[LIZARDMAN_FLOAT_DRAW_X] = SWING_LEFT_X1;
            creature_play(SOUND_SWING);
        }
    } else if (cell == 1) {
        coll_move_simple(uint8_t(right(t)), t, t->floats[LIZARDMAN_FLOAT_SPEED], MOVE_X, MOVE_Y, MOVE_W, MOVE_H);
        if (period_over(t)) {
            t->anim_seq++;
            if (!right(t))
                t->floats[LIZARDMAN_FLOAT_DRAW_X] = SWING_LEFT_X2;
        }
    } else {
        int32_t& blade = t->work[LIZARDMAN_WORK_BLADE_ALPHA];
        // The blade fades by 15 from 255, so the last cell lasts 17 frames of fading and the
        // attack ends on the next one.
        if (blade > 0)
            blade = std::max(blade - BLADE_FADE, 0);
        else
            attack_over(t);
    }
}

// Turned white by the zone that swallowed it, then shrunk away.
bool swallowed(Task* t)
{
    rest_pose(t);
    t->anim_seq = by_facing(t, CELL_DEAD, 1);
    auto& corners = t->sprite.corner_colours;
    // Blue is the gauge, since swallow_test set it to 0 in every corner: 51 updates of + 5 bring
    // it to 255, and the other colours are capped there.
    if (corners[0][2] != 255) {
        for (auto& c : corners)
            for (int i = 0; i < 3; i++)
                c[i] = uint8_t(std::min(c[i] + WHITEN_STEP, 255));
        if (corners[0][2] == 255) {
            // The zone may have ended during the whitening, so it is looked up by pointer and
            // serial together and left alone when nothing comes back.
            if (Task* zone = TaskRef(t->ptrs[LIZARDMAN_PTR_ZONE], uint32_t(t->work[LIZARDMAN_WORK_ZONE_SERIAL])).get())
                zone->state = 1;  // it ends and runs its actions
            t->ptrs[LIZARDMAN_PTR_ZONE] = nullptr;
            // Done on the one update that completes the whitening, so the slot is released once;
            // the shrinking goes on after it.
            t->life = 0;
            slot_release(t, 0);
        }
        return true;
    }
    if (creature_alpha(t) == 0)
        return false;
    for (auto& c : corners)
        c[3] = uint8_t(c[3] < SHRINK_FADE ? 0 : c[3] - SHRINK_FADE);
    // Alpha falls by 5 an update, so from 255 the fading takes 51. By then the width is down to
    // about 7 percent and the height up about twelvefold.
    t->floats[LIZARDMAN_FLOAT_SCALE_X] *= SHRINK_X;
    t->floats[LIZARDMAN_FLOAT_SCALE_Y] *= GROW_Y;
    return true;
}

// The states that stand on a floor without testing for it themselves. A jump counts only during
// its crouch: held to the floor in flight, it could not leave the ground.
bool follows_floor(const Task* t)
{
    switch (t->state) {
    case LIZARDMAN_TURNING:
    case LIZARDMAN_LANDED:
    case LIZARDMAN_STAGGERING:
    case LIZARDMAN_THROWING:
    case LIZARDMAN_SWINGING:
        return true;
    case LIZARDMAN_JUMPING:
        return t->work[LIZARDMAN_WORK_COUNT] <= t->work[LIZARDMAN_WORK_PERIOD];  // the crouch
    default:
        return false;
    }
}

bool on_ladder(const Task* t)
{
    const int32_t s = t->state;
    return s == LIZARDMAN_CLIMBING_UP || s == LIZARDMAN_CLIMBING_DOWN || s == LIZARDMAN_STEPPING_DOWN ||
           s == LIZARDMAN_LEAVING_TOP;
}

// The shield's height on a ladder, by the climbing cell.
float ladder_shield_y(const Task* t)
{
    switch (t->anim_seq) {
    case CELL_CLIMB:
        return 2.0f;
    case CELL_CLIMB + 1:
        return -6.0f;
    case CELL_CLIMB + 2:
        return -4.0f;
    default:
        return -8.0f;
    }
}

constexpr float SHIELD_LEFT = -6.0f, SHIELD_RIGHT = 38.0f, SHIELD_W = 8.0f, SHIELD_H = 30.0f, THROW_SHIELD_Y = 10.0f;

// The shield box of this frame (none: false).
bool shield_box(const Task* t, CreatureRect& r)
{
    r = {right(t) ? SHIELD_RIGHT : SHIELD_LEFT, 0.0f, SHIELD_W, SHIELD_H};
    switch (t->state) {
    case LIZARDMAN_CLIMBING_UP:
    case LIZARDMAN_CLIMBING_DOWN:
        // The climbing cells are the same for either facing, so the shield's place depends on the
        // cell and not on the facing.
        r.x = SHIELD_RIGHT;
        r.y = ladder_shield_y(t);
        return true;
    case LIZARDMAN_LEAVING_TOP:
        r.x = SHIELD_RIGHT;
        return true;
    case LIZARDMAN_THROWING:
        r.y = THROW_SHIELD_Y;
        return true;
    case LIZARDMAN_STAGGERING:
    case LIZARDMAN_SWINGING:
    case LIZARDMAN_SWALLOWED:
        return false;
    default:
        return true;
    }
}

// The body (and contact) rectangle, and the blade's in the swing cells.
CreatureRect body_box(const Task* t, CreatureRect* blade = nullptr)
{
    // In a swing both boxes move with the drawing offset. Facing left in the second cell it is
    // -24, so the blade spans x -24 to -4 and the body 2 to 32; facing right it is -6, giving 41
    // to 61 and 5 to 35.
    const float dx = t->floats[LIZARDMAN_FLOAT_DRAW_X];
    if (t->state == LIZARDMAN_LEAVING_TOP)
        return {0, 0, 40, 40};
    if (t->state != LIZARDMAN_SWINGING)
        return {0, -4, 40, 44};
    switch (t->anim_seq) {
    case CELL_SWING + 1:
        if (blade)
            *blade = {dx, -18, 20, 30};
        return {26 + dx, -8, 30, 48};
    case CELL_SWING + 2:
        if (blade)
            *blade = {dx, 16, 30, 24};
        return {28 + dx, 0, 30, 40};
    case CELL_SWING + 4:
        if (blade)
            *blade = {47 + dx, -18, 20, 30};
        return {11 + dx, -8, 30, 48};
    case CELL_SWING + 5:
        if (blade)
            *blade = {57 + dx, 16, 30, 24};
        return {11 + dx, 0, 30, 40};
    default:
        return {dx, -10, 40, 50};
    }
}

// A weapon the shield box stopped, from the side the shield faces (the left on
// a ladder): the shield wears, or breaks into a stagger. True when it took it.
bool shield_takes(Task* t)
{
    if (t->attack_hit != 1 || t->state == LIZARDMAN_STAGGERING)
        return false;
    const int side = obj_hit_side(t, SIDE_AT);
    // The blow has to come from the shield's side: the one it faces, or side 0 on a ladder
    // whatever the facing. Sides from 2 up never count.
    if (side >= 2 || side != (on_ladder(t) ? 0 : facing(t)))
        return false;
    CreatureRect spark = {right(t) ? SHIELD_RIGHT : SHIELD_LEFT, 0.0f, SHIELD_W, SHIELD_H};
    if (on_ladder(t)) {
        spark.x = SHIELD_RIGHT;
        if (t->state == LIZARDMAN_CLIMBING_UP || t->state == LIZARDMAN_CLIMBING_DOWN)
            spark.y = ladder_shield_y(t);
    }
    // False means the shield is worn but holds. Either way the blow is reported as taken, so even
    // the one that breaks it does no damage.
    if (!creature_guard_wear(t, t->work[LIZARDMAN_WORK_SHIELD], spark))
        return true;
    t->floats[LIZARDMAN_FLOAT_KNOCK] = KNOCK;
    t->work[LIZARDMAN_WORK_COUNT] = 0;
    if (on_ladder(t)) {
        // Off a ladder it staggers with the cell of the right-facing stagger, facing left.
        t->anim_seq = CELL_STAGGER + 2;
        t->work[LIZARDMAN_WORK_FACING] = 0;
    } else {
        t->anim_seq = by_facing(t, CELL_STAGGER, 2);
    }
    t->state = LIZARDMAN_STAGGERING;
    return true;
}

int32_t no_damage(Task*, int32_t)
{
    return 0;
}

int32_t body_damage(Task* t, int32_t)
{
    return creature_direction_window(t, t->work[LIZARDMAN_WORK_WINDOW], WINDOW, t->floats[LIZARDMAN_FLOAT_DX],
                                     t->floats[LIZARDMAN_FLOAT_DY]);
}

// Finds swallowing zones among the creature body boxes by their create function and a first
// parameter of 1, and compares in screen coordinates. The zone has to touch a narrow spot of the
// creature, 5 wide and reaching from 20 to 40 below its top, and not just its body.
void swallow_test(Task* t)
{
    hitbox_publish_lists();
    const HitBox* boxes = hitbox_arrays[HITBOX_CREATURE_BODY];
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    for (int32_t i = 0; boxes && i < hitbox_counts[HITBOX_CREATURE_BODY]; i++) {
        const HitBox& b = boxes[i];
        Task* zone = b.owner;
        if (!zone || zone->create_fn != gim_hit_box_zone_create || zone->ints[0] != SWALLOWING_ZONE)
            continue;
        if (!math_rects_overlap(b.x, b.y, b.width, b.height, sx + SWALLOW_SPOT.x, sy + SWALLOW_SPOT.y,
                                SWALLOW_SPOT.width, SWALLOW_SPOT.height))
            continue;
        t->state = LIZARDMAN_SWALLOWED;
        creature_play(SOUND_SWALLOWED);
        if (!creature_time_stopped()) {
            rest_pose(t);
            t->anim_seq = by_facing(t, CELL_DEAD, 1);
        }
        t->ptrs[LIZARDMAN_PTR_ZONE] = zone;
        t->work[LIZARDMAN_WORK_ZONE_SERIAL] = int32_t(zone->serial);
        for (auto& c : t->sprite.corner_colours)
            c[2] = 0;
        // From here on it registers no boxes and has no hit handler, so no blow can interrupt the
        // whitening.
        t->after_hit_fn = nullptr;
        t->post_update_fn = nullptr;
    }
}

}  // namespace

void lizardman_create(Task* t)
{
    creature_init(t, lizardman_look);
    const int32_t level = t->ints[2];
    // Level 0 has a period of 9 and walks 0.6 a frame; level 2 has a period of 7, walks 1.8 and
    // jumps at 2.7.
    t->work[LIZARDMAN_WORK_PERIOD] = PERIOD_BASE - level;
    t->work[LIZARDMAN_WORK_SHIELD] = t->ints[6];
    t->work[LIZARDMAN_WORK_ZONE_SERIAL] = -1;
    t->ptrs[LIZARDMAN_PTR_ZONE] = nullptr;
    t->floats[LIZARDMAN_FLOAT_SPEED] = WALK_STEP * float(level + 1);
    t->floats[LIZARDMAN_FLOAT_JUMP_SPEED] = JUMP_STEP * float(level + 1);
    t->floats[LIZARDMAN_FLOAT_SCALE_X] = 1.0f;
    t->floats[LIZARDMAN_FLOAT_SCALE_Y] = 1.0f;
    rest_pose(t);
    t->anim_seq = by_facing(t, CELL_WALK, CELL_WALK_COUNT);
}

bool lizardman_try_attack(Task* t, int32_t side)
{
    if (!creature_player_here())
        return false;
    const float rx = player_ref->base_x, ry = player_ref->base_y;
    // The window isn't even: with the creature at y 300, a player's y between 272 and 312, bounds
    // excluded, counts as level.
    const float d = ry - t->y + LEVEL_AT;
    if (!(d > -LEVEL && d < LEVEL))
        return false;
    const float dist = side == 0 ? t->x - rx : rx - t->x;
    const float sy = creature_screen_y(t);
    // Both line tests use screen coordinates. Facing left at 300 with the player at 200 and no
    // scroll, solid boxes are looked for from 200 to 319 and terrain from 220 to 320, past the
    // player's own 20 pixels.
    const float left = side == 0 ? player_ref->x : creature_screen_x(t);
    if (!(dist > 0.0f) || coll_solidbox_hit_rect(left, sy, dist + REACH_EXTRA, float(LINE_H), t, 0))
        return false;
    const float left2 = side == 0 ? player_ref->x + PLAYER_W : creature_screen_x(t);
    if (coll_rect_solid(left2, sy, int32_t(dist), LINE_H) >= COLL_TERRAIN_BIT)
        return false;
    // Nothing is written before all the tests have passed: walking and attack_over carry on after
    // a false result and rely on that. From 90 pixels away it throws, nearer it swings.
    t->work[LIZARDMAN_WORK_COUNT] = 0;
    t->floats[LIZARDMAN_FLOAT_DRAW_X] = DRAW_X;
    if (dist >= THROW_FROM) {
        t->floats[LIZARDMAN_FLOAT_DRAW_Y] = DRAW_Y;
        t->anim_seq = by_facing(t, CELL_THROW, 2);
        t->state = LIZARDMAN_THROWING;
    } else {
        t->floats[LIZARDMAN_FLOAT_DRAW_Y] = SWING_DRAW_Y;
        t->work[LIZARDMAN_WORK_BLADE_ALPHA] = 255;
        t->anim_seq = by_facing(t, CELL_SWING, 3);
        t->state = LIZARDMAN_SWINGING;
    }
    return true;
}

bool lizardman_update(Task* t)
{
    const float x0 = t->x, y0 = t->y;
    creature_walker_frame(t, LIZARDMAN_FLOAT_DX, LIZARDMAN_WORK_WINDOW);
    if (follows_floor(t)) {
        const CreatureFloor f = creature_follow_floor(t, MOVE_BOX, SCREEN_BOTTOM, start_falling);
        // Not held, the update ends here: a fall keeps the creature, with start_falling passed in
        // to set it up, and the remaining outcome removes it.
        if (f != CreatureFloor::held)
            return f == CreatureFloor::falls;
    }
    bool moved = false;
    switch (t->state) {
    case LIZARDMAN_WALKING:
        moved = walking(t);
        break;
    case LIZARDMAN_TURNING:
        turning(t);
        break;
    case LIZARDMAN_JUMPING:
        if (!jumping(t))
            return false;
        moved = true;
        break;
    case LIZARDMAN_FALLING:
        if (!falling(t))
            return false;
        moved = true;
        break;
    case LIZARDMAN_CLIMBING_UP:
    case LIZARDMAN_CLIMBING_DOWN:
        climbing(t);
        break;
    case LIZARDMAN_LANDED:
        t->floats[LIZARDMAN_FLOAT_RIDE_VY] = 0.0f;
        if (period_over(t)) {
            t->work[LIZARDMAN_WORK_WALKED] = 0;
            // A stagger cut short by a fall lands here with the shield still gone, and is taken up
            // again because only the stagger's end restores it. One placed with a shield of 0
            // staggers after every landing.
            if (t->work[LIZARDMAN_WORK_SHIELD] < 1) {
                t->state = LIZARDMAN_STAGGERING;
                t->anim_seq = by_facing(t, CELL_STAGGER, 2);
            } else {
                walk_again(t);
            }
        }
        break;
    case LIZARDMAN_STAGGERING:
        staggering(t, x0);
        break;
    case LIZARDMAN_STEPPING_DOWN:
        if (period_over(t)) {
            t->anim_seq = CELL_CLIMB_LAST;
            t->state = LIZARDMAN_CLIMBING_DOWN;
        }
        break;
    case LIZARDMAN_LEAVING_TOP:
        if (period_over(t)) {
            t->work[LIZARDMAN_WORK_COOLDOWN] = COOLDOWN;
            t->work[LIZARDMAN_WORK_WALKED] = 0;
            t->y -= LADDER_TOP_STEP;
            walk_again(t);
        }
        break;
    case LIZARDMAN_THROWING:
        throwing(t);
        moved = true;
        break;
    case LIZARDMAN_SWINGING:
        swinging(t);
        moved = true;
        break;
    case LIZARDMAN_SWALLOWED:
        return swallowed(t);
    default: {
        rest_pose(t);
        // Facing 2 marks that the dying has begun. The cell is chosen before the mark is written,
        // since by_facing could no longer tell left from right after it.
        const bool first = facing(t) != 2;
        if (first) {
            t->anim_seq = by_facing(t, CELL_DEAD, 1);
            t->work[LIZARDMAN_WORK_FACING] = 2;
        }
        return creature_dying_step(t, first);
    }
    }
    if (moved) {
        t->floats[LIZARDMAN_FLOAT_DX] = t->x - x0;
        t->floats[LIZARDMAN_FLOAT_DY] = t->y - y0;
    }
    return true;
}

void lizardman_post_update(Task* t)
{
    if (t->life < 1)
        return;
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    CreatureRect shield;
    // The shield's box carries no damage of its own. It is left out once the shield is used up or
    // time is stopped, and then the body box stands alone.
    if (t->work[LIZARDMAN_WORK_SHIELD] > 0 && !creature_time_stopped() && shield_box(t, shield))
        hitbox_add(0, t, sx + shield.x, sy + shield.y, shield.width, shield.height, 0, HITBOX_WEAPON_TARGET);
    if (t->state == LIZARDMAN_SWALLOWED)
        return;
    CreatureRect blade = {0, 0, 0, 0};
    creature_register_pair(t, body_box(t, &blade), t->ints[4]);
    if (blade.width > 0.0f)
        hitbox_add(0, t, sx + blade.x, sy + blade.y, blade.width, blade.height, t->ints[9], HITBOX_CREATURE_ATTACK);
}

bool lizardman_hit(Task* t)
{
    // Comes first because it decides which damage function the rule gets and may change the state
    // that body_box reads for the spark.
    const bool shielded = shield_takes(t);
    const HitRule rule = {
        .spark = body_box(t),
        .flash = CREATURE_BLUE,
        .before_damage = shielded ? no_damage : body_damage,
        .dying_state = LIZARDMAN_DYING,
        .point_x = 20.0f,
        .point_y = 16.0f,
        .drop_kind = uint8_t(t->ints[1]),
        .drop_flag = t->ints[5],
    };
    // The turn follows only a hit that hurt and left it walking; in other states start_turning
    // would break off a jump, a climb or an attack.
    if (creature_after_hit(t, rule) != CreatureHit::hurt || t->state != LIZARDMAN_WALKING ||
        !(t->hit_flags & 0x08) || !creature_player_here())
        return true;
    // Struck from behind while walking: it turns round.
    const bool behind = right(t) ? t->x > player_ref->base_x : t->x < player_ref->base_x;
    if (behind) {
        t->work[LIZARDMAN_WORK_COUNT] = 0;
        start_turning(t);
    }
    return true;
}

void lizardman_queue_draw(Task* t)
{
    // Tested before the draw is queued, so a creature caught this frame is queued with its new
    // state. A defeated one can't be caught.
    if (t->life >= 1 && t->state != LIZARDMAN_SWALLOWED) {
        obj_refresh_scroll(t);
        swallow_test(t);
    }
    drawq_enqueue_layered(t);
}

void lizardman_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const float su = t->floats[LIZARDMAN_FLOAT_SHIFT_U], sv = t->floats[LIZARDMAN_FLOAT_SHIFT_V];
    gx_set_blend_preset(2);
    if (t->state == LIZARDMAN_SWALLOWED) {
        // At scale 1 the offsets come to (40 - 52) / 2 = -6 and 40 - 48 = -8, the usual ones, so
        // entering this branch doesn't shift the picture.
        const float scale_x = t->floats[LIZARDMAN_FLOAT_SCALE_X], scale_y = t->floats[LIZARDMAN_FLOAT_SCALE_Y];
        // The cell keeps its centre column and its bottom edge.
        anim_draw_cell(LIZARDMAN_SET, t->anim_seq, t, 0, scale_x, scale_y, su, sv, (BOX - CELL_W * scale_x) / 2.0f,
                       BOX - CELL_H * scale_y);
        return;
    }
    const float dx = t->floats[LIZARDMAN_FLOAT_DRAW_X];
    anim_draw_cell(LIZARDMAN_SET, t->anim_seq, t, 0, 1.0f, 1.0f, su, sv, dx, t->floats[LIZARDMAN_FLOAT_DRAW_Y]);
    // The blade's flash in the swing cells.
    struct Flash {
        uint16_t cell;
        float u, v, w, h, x, y;
    };
    // The offsets are those of the blade boxes in body_box, so the flash starts at the corner of
    // the area that hurts; change them together.
    static constexpr Flash flashes[] = {
        {CELL_SWING + 1, 392, 270, 20, 24, 0, -18},
        {CELL_SWING + 2, 392, 294, 22, 24, 0, 16},
        {CELL_SWING + 4, 392, 270, 20, 24, 47, -18},
        {CELL_SWING + 5, 392, 294, 22, 24, 57, 16},
    };
    for (const Flash& f : flashes) {
        if (f.cell != t->anim_seq)
            continue;
        SpriteRecord& s = t->sprite;
        gx_set_blend_preset(4);
        sprite_bind_texture(&s);
        gx_begin(0x80, 4);
        sprite_set_uv_rect(&s, f.u + su, f.v + sv, f.w, f.h);
        sprite_emit_quad(&s, sx + dx + f.x, sy + f.y, t->z, uint8_t(t->work[LIZARDMAN_WORK_BLADE_ALPHA]), 0);
        gx_end();
    }
}

// ---- the shot ----

void lizardman_shot_create(Task* t)
{
    creature_init(t, shot_look);
    const int32_t level = t->ints[1];
    t->anim_seq = CELL_SHOT;
    // A cell lasts period + 1 updates: level 0 changes every 7 and flies 1.75 a frame, level 1
    // every 6 and flies 3.5.
    t->work[LIZARDMAN_SHOT_WORK_PERIOD] = SHOT_PERIOD_BASE - level;
    t->floats[LIZARDMAN_SHOT_FLOAT_SPEED] = SHOT_STEP * float(level + 1);
}

bool lizardman_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state != 0)
        return false;  // a frame after striking a wall
    const float speed = t->floats[LIZARDMAN_SHOT_FLOAT_SPEED];
    const bool to_right = t->work[LIZARDMAN_SHOT_WORK_FACING] != 0;
    t->x += to_right ? speed : -speed;
    const float sx = creature_screen_x(t);
    if (to_right ? sx > SCREEN_W : sx < 0.0f)
        return false;
    const float w = coll_wall_distance(nullptr, t, SHOT_BOX.x, SHOT_BOX.y, uint8_t(to_right), int32_t(SHOT_BOX.width),
                                       int32_t(SHOT_BOX.height));
    // The sign tells whether it is in the wall: below 0 flying right, above 0 flying left. It is
    // set back by that distance and stays for this frame; the next update removes it.
    if (to_right ? w < 0.0f : w > 0.0f) {
        t->x += w;
        t->state = 1;
    }
    if (++t->work[LIZARDMAN_SHOT_WORK_TIMER] > t->work[LIZARDMAN_SHOT_WORK_PERIOD]) {
        t->work[LIZARDMAN_SHOT_WORK_TIMER] = 0;
        t->anim_seq = t->anim_seq >= CELL_SHOT_LAST ? uint16_t(CELL_SHOT) : uint16_t(t->anim_seq + 1);
    }
    return true;
}

void lizardman_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[2], creature_screen_x(t) + SHOT_BOX.x,
                    creature_screen_y(t) + SHOT_BOX.y, SHOT_BOX.width, SHOT_BOX.height, t, 0, SHOT_ATTRIBUTE, 0);
}

void lizardman_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    // The picture hangs from the same corner as the hit box, 10 left of and 8 above the shot's
    // position, which is the box's centre.
    anim_draw_cell(LIZARDMAN_SET, t->anim_seq, t, 0, 1.0f, 1.0f, t->floats[LIZARDMAN_SHOT_FLOAT_SHIFT_U],
                   t->floats[LIZARDMAN_SHOT_FLOAT_SHIFT_V], SHOT_BOX.x, SHOT_BOX.y);
}
