/*
 * Runs two hopping creatures on one state machine, with a constant Hopper table for each supplying
 * waits, speeds, cells and sounds. An update refreshes the scroll, ticks the timer and settles a
 * standing creature on its floor before acting on the state. Idle picks a leap and stores its
 * speed, crouch starts it, the air states move and look for a floor, and landing leads back to
 * idle. A defeat ends in the update's default case. The timer and count slots serve several
 * states, so a change of state has to reset what the next one reads.
 */
#include "creatures/jiang_shi.h"

#include <algorithm>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/solid.h"

namespace {

constexpr CreatureRect HOPPER_BOX = {5.0f, 0.0f, 30.0f, 40.0f};
// The feet span x 11 to 29, one px inside the sides at 10 to 30, so a wall the sides rest against
// is not under the feet.
constexpr CreatureRect HOPPER_FEET = {11.0f, 0.0f, 18.0f, 40.0f};
constexpr CreatureRect HOPPER_SIDES = {10.0f, 0.0f, 20.0f, 40.0f};
// A floor up to 9.9 px lower is followed like a step; a deeper one starts a fall.
constexpr float HOPPER_FALL_START = 9.9f;
constexpr float HOPPER_GRAVITY = 0.25f;
constexpr float HOPPER_GRAVITY_UNTIL = 8.0f;
constexpr float HOPPER_DROP_LANDS_ABOVE = 4.0f;  // a drop first falls through the floor it stood on
constexpr float HOPPER_LOST_BELOW = 420.0f;
constexpr float HOPPER_HOP_RISE = -2.5f;
constexpr float HOPPER_VIEW_RIGHT = 600.0f;
constexpr float HOPPER_ROOM_ABOVE_FROM = 100.0f;  // screen y above which no jump up is tried
constexpr float HOPPER_ROOM_BELOW_UNTIL = 400.0f;
constexpr float HOPPER_ROOM_RECT_DY = 80.0f;
constexpr int32_t HOPPER_ROOM_RECT = 38;
constexpr int HOPPER_LEAP_DRAWS = 10;
constexpr int HOPPER_UP_FIRST = 5;  // the draw that tries up before down
constexpr int HOPPER_DOWN_FIRST = 6;
constexpr uint8_t HOPPER_DUST_LAND = 0;
constexpr uint8_t HOPPER_DUST_LEAP = 1;
constexpr float HOPPER_DUST_WIDTH = 40.0f;
constexpr int32_t HOPPER_TURN_WAITING = 1;
constexpr int32_t HOPPER_TURN_TURNED = 2;

// What the kui does differently.
struct Hopper {
    uint16_t set;
    float draw_y;
    int32_t delay_base;      // crouch, landing and turn wait: base - s
    int32_t idle_base, idle_step;  // idle wait: base - step * s
    bool solid_boxes;        // room above and below also wants no solid box there
    float jump_up, hop_speed;
    uint16_t idle_cell, crouch_cell, leap_cell, turn_cell, landing_cell, fall_cell, dead_cell;
    bool air_cells_by_speed;  // four air cells by the vertical speed, else rising / falling
    CreatureSound landing;
    float point_y;
    bool effect_first;  // the defeat effect before the time stop's sound 21
};

constexpr Hopper JIANG_SHI = {JIANG_SHI_SET, -6.0f, 8, 60, 10, false, -6.0f, 3.5f, 0, 1, 2, 4, 1, 3, 5, false,
                              {68, 1.0f, 250.0f}, 17.0f, false};
// Idle, crouch and leap share cell 0, so the kui's crouch is a pause without a change of picture.
constexpr Hopper KUI = {KUI_SET, 0.0f, 5, 5, 1, true, -6.25f, 4.0f, 0, 0, 0, 6, 5, 3, 8, true,
                        {161, 118.0f / 127.0f, 75.0f}, 20.0f, true};

// Six work slots reach JIANG_SHI_WORK_LEAP at 5, and four floats reach floats[3], which
// floor_below reads.
const CreatureLook hopper_look(TaskBoolFn update, TaskBoolFn hit, TaskFn draw)
{
    return {.work_slots = 6,
            .float_slots = 4,
            .update = update,
            .after_hit = hit,
            .draw = draw,
            .post_update = jiang_shi_register_hitboxes};
}

void hopper_create(Task* t, const Hopper& h, const CreatureLook& look)
{
    creature_init(t, look);
    // Negative strength counts as 0. For the jiang-shi, strength 3 gives a delay of 8 - 3 = 5 and
    // an idle wait of 60 - 30 = 30; from strength 6 the idle wait is 0 or less and ends on the
    // first idle update.
    const int32_t s = std::max(t->ints[2], 0);
    t->work[JIANG_SHI_WORK_DELAY] = h.delay_base - s;
    t->work[JIANG_SHI_WORK_IDLE_WAIT] = h.idle_base - h.idle_step * s;
}

uint16_t air_cell(const Hopper& h, float v)
{
    if (!h.air_cells_by_speed)
        return v < 0.0f ? 2 : 3;
    // In an unbroken hop from -2.5, gaining 0.25 an update, cell 1 shows for six updates, cell 2
    // for four, cell 3 for five, and then cell 4.
    if (v <= -1.25f)
        return 1;
    if (v < 0.0f)
        return 2;
    return v < 1.25f ? 3 : 4;
}

// Room for a leap into the 38 x 38 square 80 px above (dy < 0) or below.
bool room_toward(Task* t, const Hopper& h, float dy, float probe_dy)
{
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Refuses a leap whose target would be too near the view's top or bottom: at screen y 100 no
    // jump up is tried, at 101 the square's top would be at 21.
    if (dy < 0.0f ? sy <= HOPPER_ROOM_ABOVE_FROM : sy >= HOPPER_ROOM_BELOW_UNTIL)
        return false;
    if (coll_rect_solid(sx + 1.0f, sy + dy, HOPPER_ROOM_RECT, HOPPER_ROOM_RECT) & COLL_TERRAIN_BIT)
        return false;
    // The probed point lies 2 px below the square's bottom in both directions: -80 + 38 + 2 = -40
    // and 80 + 38 + 2 = 120.
    return !h.solid_boxes || !coll_solidbox_hit_point(sx + 19.0f, sy + probe_dy, t);
}

void choose_leap(Task* t, const Hopper& h)
{
    const int r = rng_below(HOPPER_LEAP_DRAWS);
    float& v = t->floats[JIANG_SHI_FLOAT_SPEED];
    int32_t leap = JIANG_SHI_HOP;
    // These run only when a draw of 5 or 6 asks for them, and the second only if the first finds
    // no room. Any other draw is a plain hop.
    const auto up = [&] { return room_toward(t, h, -HOPPER_ROOM_RECT_DY, -40.0f); };
    const auto down = [&] { return room_toward(t, h, HOPPER_ROOM_RECT_DY, 120.0f); };
    if (r == HOPPER_UP_FIRST)
        leap = up() ? JIANG_SHI_JUMP_UP : down() ? JIANG_SHI_DROP : JIANG_SHI_HOP;
    else if (r == HOPPER_DOWN_FIRST)
        leap = down() ? JIANG_SHI_DROP : up() ? JIANG_SHI_JUMP_UP : JIANG_SHI_HOP;
    // The speed is set before the crouch and must survive it, which is why rest leaves it alone. A
    // rise from -6 gains 75 px, the kui's -6.25 gains 81.25 and a hop's -2.5 gains 13.75.
    v = leap == JIANG_SHI_JUMP_UP ? h.jump_up : leap == JIANG_SHI_DROP ? 0.0f : HOPPER_HOP_RISE;
    t->work[JIANG_SHI_WORK_LEAP] = leap;
}

// The facing flips at once, so the next update already moves the other way; the mirrored picture
// follows later in hop, through the phase kept in the count slot.
void start_turn(Task* t, const Hopper& h)
{
    t->work[CREATURE_WORK_FACING] ^= 1;
    t->work[JIANG_SHI_WORK_COUNT] = HOPPER_TURN_WAITING;
    t->anim_seq = h.turn_cell;
}

void hop(Task* t, const Hopper& h)
{
    int32_t& phase = t->work[JIANG_SHI_WORK_COUNT];
    // The timer runs from the start of the hop, as start_turn does not reset it. With a delay of
    // 8, a turn begun on a late update is mirrored on the next one and shows an air cell again on
    // the one after.
    const bool waited = t->work[CREATURE_WORK_TIMER] > t->work[JIANG_SHI_WORK_DELAY];
    if (phase == HOPPER_TURN_WAITING) {
        if (waited) {
            t->orient ^= CREATURE_MIRROR;
            phase = HOPPER_TURN_TURNED;
        }
    } else if (phase == HOPPER_TURN_TURNED) {
        if (waited) {
            t->anim_seq = air_cell(h, t->floats[JIANG_SHI_FLOAT_SPEED]);
            phase = 0;
        }
    } else {
        t->anim_seq = air_cell(h, t->floats[JIANG_SHI_FLOAT_SPEED]);
    }

    const CreatureRect& s = HOPPER_SIDES;
    if (t->work[CREATURE_WORK_FACING]) {
        t->x += h.hop_speed;
        if (t->x - t->draw_x > HOPPER_VIEW_RIGHT) {
            t->x = t->draw_x + HOPPER_VIEW_RIGHT;
            start_turn(t, h);
        } else {
            // The distance is negative when the right side is inside a wall and positive for the
            // left side below, so adding it pushes the body back out in both cases.
            const float d = coll_wall_distance(nullptr, t, s.x, s.y, 1, int32_t(s.width), int32_t(s.height));
            if (d < 0.0f) {
                t->x += d;
                start_turn(t, h);
            }
        }
    } else {
        t->x -= h.hop_speed;
        if (t->x - t->draw_x < 0.0f) {
            t->x = t->draw_x;
            start_turn(t, h);
        } else {
            const float d = coll_wall_distance(nullptr, t, s.x, s.y, 0, int32_t(s.width), int32_t(s.height));
            if (d > 0.0f) {
                t->x += d;
                start_turn(t, h);
            }
        }
    }
}

float floor_below(Task* t)
{
    const CreatureRect& f = HOPPER_FEET;
    return coll_floor_distance(nullptr, t, f.x, f.y + t->floats[3], int32_t(f.width), int32_t(f.height));
}

// The fall of the three air states; false once a drop has left the view's bottom.
bool fall(Task* t, const Hopper& h)
{
    float& v = t->floats[JIANG_SHI_FLOAT_SPEED];
    // Moves by the old speed, then adds gravity up to 8 px an update.
    t->y += v;
    if (v < HOPPER_GRAVITY_UNTIL)
        v += HOPPER_GRAVITY;
    if (t->state == JIANG_SHI_DROP) {
        if (t->y - t->draw_y > HOPPER_LOST_BELOW)
            return false;  // undefeated: no actions, the placement comes back
        t->anim_seq = air_cell(h, v);
    } else if (t->y - t->draw_y < 0.0f) {
        t->y = t->draw_y;
    }
    // A hop is left out because hop picks its cell itself and may be showing the turn cell.
    if (t->state == JIANG_SHI_JUMP_UP)
        t->anim_seq = air_cell(h, v);
    // No floor is sought while rising, so a jump passes up through platforms. A drop from rest
    // first exceeds 4 on its 17th update, at 4.25, having fallen 34 px.
    if (v <= (t->state == JIANG_SHI_DROP ? HOPPER_DROP_LANDS_ABOVE : 0.0f))
        return true;
    const float d = floor_below(t);
    // A negative distance is how far the feet have sunk into the floor; adding it sets them on
    // top. Only the timer is cleared here, and rest clears the turn phase when idle begins.
    if (d < 0.0f) {
        t->y += d;
        t->anim_seq = h.landing_cell;
        t->state = JIANG_SHI_LANDING;
        t->work[CREATURE_WORK_TIMER] = 0;
        creature_play(h.landing);
        fx_spawn_dust_burst(t, HOPPER_DUST_LAND, t->x + 20.0f, t->y + 40.0f, HOPPER_DUST_WIDTH);
    }
    return true;
}

// Both counters restart here, so idle counts from 0 and a hop begins in phase 0 with no turn
// pending.
void rest(Task* t, int32_t state, uint16_t cell)
{
    t->state = state;
    t->anim_seq = cell;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[JIANG_SHI_WORK_COUNT] = 0;
}

bool hopper_update(Task* t, const Hopper& h)
{
    obj_refresh_scroll(t);
    // Ticking before the tests means a delay of 8 is exceeded on the ninth update after rest.
    t->work[CREATURE_WORK_TIMER]++;
    if (t->state == JIANG_SHI_IDLE || t->state == JIANG_SHI_CROUCH || t->state == JIANG_SHI_LANDING) {
        const float d = floor_below(t);
        // This comes before the switch, so a creature whose floor has gone starts falling in the
        // same update and any leap it was crouching for is abandoned.
        if (d > HOPPER_FALL_START) {
            t->floats[JIANG_SHI_FLOAT_SPEED] = 0.0f;
            rest(t, JIANG_SHI_DROP, h.fall_cell);
        } else if (d != 0.0f) {
            t->y += d;
        }
    }
    switch (t->state) {
    case JIANG_SHI_IDLE:
        if (++t->work[JIANG_SHI_WORK_COUNT] > t->work[JIANG_SHI_WORK_IDLE_WAIT]) {
            choose_leap(t, h);
            rest(t, JIANG_SHI_CROUCH, h.crouch_cell);
        }
        break;
    case JIANG_SHI_CROUCH:
        if (t->work[CREATURE_WORK_TIMER] > t->work[JIANG_SHI_WORK_DELAY]) {
            // The stored leap is itself a state number, so it goes in directly; the movement
            // starts on the next update.
            rest(t, t->work[JIANG_SHI_WORK_LEAP], h.leap_cell);
            fx_spawn_dust_burst(t, HOPPER_DUST_LEAP, t->x + 20.0f, t->y + 40.0f, HOPPER_DUST_WIDTH);
        }
        break;
    case JIANG_SHI_HOP:
        // The sideways move comes first so that fall looks for a floor at the new x.
        hop(t, h);
        return fall(t, h);
    case JIANG_SHI_JUMP_UP:
    case JIANG_SHI_DROP:
        return fall(t, h);
    case JIANG_SHI_LANDING:
        if (t->work[CREATURE_WORK_TIMER] > t->work[JIANG_SHI_WORK_DELAY])
            rest(t, JIANG_SHI_IDLE, h.idle_cell);
        break;
    default: {
        // The dead cell marks whether the defeat has begun, so it must differ from every other
        // cell the creature can show, or the first step would be missed.
        const bool first = t->anim_seq != h.dead_cell;
        t->anim_seq = h.dead_cell;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

bool hopper_hit(Task* t, const Hopper& h)
{
    const HitRule rule = {.spark = HOPPER_BOX,
                          .dying_state = JIANG_SHI_DEFEATED,
                          .point_x = 20.0f,
                          .point_y = h.point_y,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5],
                          .effect_first = h.effect_first};
    creature_after_hit(t, rule);
    return true;
}

}  // namespace

void jiang_shi_register_hitboxes(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, HOPPER_BOX, t->ints[4]);
}

// The callbacks receive only a Task, so each creature has its own thin set to bring in its table;
// create, update, hit and draw must all name the same one.
void jiang_shi_create(Task* t)
{
    hopper_create(t, JIANG_SHI, hopper_look(jiang_shi_update, jiang_shi_hit, jiang_shi_draw));
}
bool jiang_shi_update(Task* t)
{
    return hopper_update(t, JIANG_SHI);
}
bool jiang_shi_hit(Task* t)
{
    return hopper_hit(t, JIANG_SHI);
}
void jiang_shi_draw(Task* t)
{
    // The jiang-shi's -6 lifts only the picture; its boxes and floor tests keep the unshifted
    // position.
    creature_draw_cell(t, JIANG_SHI.set, 0.0f, 0.0f, 0.0f, JIANG_SHI.draw_y);
}

void kui_create(Task* t)
{
    hopper_create(t, KUI, hopper_look(kui_update, kui_hit, kui_draw));
}
bool kui_update(Task* t)
{
    return hopper_update(t, KUI);
}
bool kui_hit(Task* t)
{
    return hopper_hit(t, KUI);
}
void kui_draw(Task* t)
{
    creature_draw_cell(t, KUI.set, 0.0f, 0.0f, 0.0f, KUI.draw_y);
}
