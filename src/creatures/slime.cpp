/*
 * A floor crawler leaps at a nearby player through a cycle of states: crawling, squishing, winding
 * up, flying, landing, then squishing again before it crawls on. Outside flight and death,
 * slime_update first settles it on the floor, and a missing floor switches it to flight within the
 * same frame. Its position is the point at its feet. place_of gives the box and picture offset for
 * the current cell, so hits and drawing follow the shape shown. A work slot records whether a
 * squish ends in a leap or in crawling.
 */
#include "creatures/slime.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr int32_t PERIOD_BASE = 10, PERIOD_STEP = 2;
constexpr double SPEED_STEP = 0.31;
constexpr float REACH_FRAMES = 60.0f;
constexpr float PLACE_SHIFT = 20.0f;  // from the placement's corner to the bottom middle
constexpr float LEDGE_STEP = 8.0f, LANDING_STEP = 10.0f;
constexpr float LEAP_RISE = 40.0f, LEAP_SPEED = -1.27f;
constexpr float FALL_GAIN = 0.073f, FALL_TOP = 4.0f;
constexpr float FLOOR_KEEP = 9.999f;  // a floor this near is followed; farther, it drops
constexpr float SEE_BAND = 20.0f;     // the player's feet within this of its own
constexpr float PLAYER_FEET = 48.0f, PLAYER_MIDDLE = 20.0f;
constexpr float SCREEN_WIDTH = 640.0f, SCREEN_HEIGHT = 480.0f;
constexpr int32_t SQUISH_CYCLES = 2;
constexpr CreatureRect FLOOR_PROBE = {-14, -20, 27, 20};
constexpr CreatureRect CRAWL_BOX = {-15, -20, 29, 20};
constexpr CreatureRect WALL_PROBE = {-15, -20, 30, 20};
// The flight's ceiling and floor probes: 9 wide at its leading side.
constexpr float AIR_PROBE_RIGHT = 5.0f, AIR_PROBE_LEFT = -15.0f, AIR_PROBE_Y = -20.0f;
constexpr int32_t AIR_PROBE_WIDTH = 9, AIR_PROBE_HEIGHT = 40;
constexpr float DEFEAT_Y = -10.0f;

// The boxes and the cell's screen offset by the cell shown.
struct CellPlace {
    CreatureRect box;
    float offset_x, offset_y;
};
constexpr CellPlace PLACE_CRAWL = {{-15, -10, 30, 10}, -20, -20};  // 0..3 and 13
constexpr CellPlace PLACE_SQUISH = {{-10, -10, 20, 10}, -10, -20};  // 4..7
// Indexed by the cell minus SLIME_CELL_WIND_UP, so the rows must stay in cell order.
constexpr CellPlace PLACE_BY_CELL[] = {
    {{-10, -30, 20, 30}, -10, -30},  // 8
    {{-10, -40, 20, 40}, -10, -44},  // 9
    {{-15, -60, 30, 20}, -20, -60},  // 10
    {{-10, -10, 20, 20}, -20, -20},  // 11
    {{-10, -32, 20, 32}, -10, -32},  // 12
};

const CreatureLook slime_look = {
    .sheet = CreatureSheet::system2,
    .work_slots = 6,
    .float_slots = 3,
    .update = slime_update,
    .after_hit = slime_hit,
    .draw = slime_draw,
    .post_update = slime_post_update,
};

const CellPlace& place_of(uint16_t cell)
{
    if (cell >= SLIME_CELL_SQUISH && cell < SLIME_CELL_WIND_UP)
        return PLACE_SQUISH;
    if (cell >= SLIME_CELL_WIND_UP && cell <= SLIME_CELL_LANDING)
        return PLACE_BY_CELL[cell - SLIME_CELL_WIND_UP];
    return PLACE_CRAWL;
}

float speed(const Task* t)
{
    return t->floats[SLIME_FLOAT_SPEED];
}

int32_t period(const Task* t)
{
    return t->work[SLIME_WORK_PERIOD];
}

float ahead(const Task* t, float step)
{
    return creature_facing_right(t) ? step : -step;
}

int32_t travel_angle(float vx, float vy)
{
    // atan2 gives angles from -180 to 180 degrees; negative ones gain a full turn and the fraction
    // is cut off. A velocity of (0.31, -1.27) is about -76.3 degrees and returns 283.
    double a = std::atan2(double(vy), double(vx));
    if (a < 0.0)
        a += 2.0 * M_PI;
    return int32_t(a * 180.0 / M_PI);
}

void face(Task* t, bool right)
{
    t->work[CREATURE_WORK_FACING] = right;
    t->orient = right ? CREATURE_MIRROR : 0;
}

// The squish count is not reset here; landed clears it first to get two full cycles.
void start_squish(Task* t, int32_t leap)
{
    t->anim_seq = SLIME_CELL_SQUISH;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SLIME_WORK_LEAP] = leap;
    t->state = SLIME_SQUISHING;
}

// A floor under it is followed; one that is gone drops it.
void keep_to_floor(Task* t)
{
    const CreatureRect& p = FLOOR_PROBE;
    const float d = coll_floor_distance(nullptr, t, p.x, p.y, int32_t(p.width), int32_t(p.height));
    // The probe's bottom edge is level with the position, so the distance can be added to y as it
    // is: a floor 3 px lower moves it down 3, and a negative distance lifts it.
    if (d <= FLOOR_KEEP) {
        t->y += d;
        return;
    }
    t->floats[SLIME_FLOAT_VY] = 0.0f;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->state = SLIME_FLYING;
    t->x += ahead(t, LEDGE_STEP);
    t->work[SLIME_WORK_ROTATION] = slime_rotation(t, 0.0f);
}

// A player whose feet are level with it within its reach, either way.
bool look(Task* t)
{
    if (!creature_player_here())
        return false;
    const float dy = player_ref->base_y + PLAYER_FEET - t->y;
    if (!(dy > -SEE_BAND && dy < SEE_BAND))
        return false;
    const float dx = player_ref->base_x + PLAYER_MIDDLE - t->x;
    if (!(std::fabs(dx) < t->floats[SLIME_FLOAT_REACH]))
        return false;
    start_squish(t, 1);
    // A dx of 0 counts as right. This fixes the direction of the leap, because neither the squish
    // nor the wind-up looks for the player again.
    face(t, dx >= 0.0f);
    return true;
}

void crawl(Task* t)
{
    if (creature_timer_over(t, period(t)))
        t->anim_seq = uint16_t((t->anim_seq + 1) % SLIME_CELL_SQUISH);
    // Cell 0 is a rest: the slime neither moves nor looks for the player until the next cell.
    if (t->anim_seq == 0)
        return;
    const CreatureRect& m = CRAWL_BOX;
    if (coll_move_simple(uint8_t(creature_facing_right(t)), t, speed(t), m.x, m.y, m.width, m.height))
        creature_turn(t);
    else
        look(t);
}

void wind_up(Task* t)
{
    if (!creature_timer_over(t, period(t)))
        return;
    t->anim_seq++;
    if (t->anim_seq < SLIME_CELL_FLIGHT)
        return;
    // The box of wind-up cell 10 ends 40 px above the position; raising y by the same 40 brings
    // the position up to the body for the flight.
    t->y -= LEAP_RISE;
    t->floats[SLIME_FLOAT_VY] = LEAP_SPEED;
    t->x += ahead(t, LEDGE_STEP);
    t->work[SLIME_WORK_ROTATION] = slime_rotation(t, LEAP_SPEED);
    t->state = SLIME_FLYING;
}

bool fly(Task* t)
{
    float& vy = t->floats[SLIME_FLOAT_VY];
    // Gravity is added before the move. After a leap at -1.27 the speed is still -0.029 on the
    // 17th update and turns downward on the 18th.
    if (vy < FALL_TOP)
        vy += FALL_GAIN;
    const bool right = creature_facing_right(t);
    const CreatureRect& w = WALL_PROBE;
    t->x += ahead(t, speed(t));
    const float sx = creature_screen_x(t);
    // At the side of the screen the position is pinned to the edge and the wall probe is skipped;
    // elsewhere only a distance against the direction of travel is applied, pushing it back out of
    // the wall.
    if (right ? sx > SCREEN_WIDTH : sx < 0.0f) {
        t->x = t->draw_x + (right ? SCREEN_WIDTH : 0.0f);
    } else {
        const float d = coll_wall_distance(nullptr, t, w.x, w.y, uint8_t(right), int32_t(w.width), int32_t(w.height));
        if (right ? d < 0.0f : d > 0.0f)
            t->x += d;
    }
    t->y += vy;
    const float probe_x = right ? AIR_PROBE_RIGHT : AIR_PROBE_LEFT;
    if (creature_screen_y(t) < 0.0f) {
        t->y = t->draw_y;
    } else {
        const float c = coll_ceiling_distance(t, probe_x, AIR_PROBE_Y, AIR_PROBE_WIDTH);
        if (c > 0.0f)
            t->y += c;
    }
    // Falling past the bottom ends it at once, without the dying steps.
    if (creature_screen_y(t) > SCREEN_HEIGHT)
        return false;
    const float f = coll_floor_distance(nullptr, t, probe_x, AIR_PROBE_Y, AIR_PROBE_WIDTH, AIR_PROBE_HEIGHT);
    if (f >= 0.0f) {
        t->work[SLIME_WORK_ROTATION] = slime_rotation(t, vy);
        return true;
    }
    t->anim_seq = SLIME_CELL_LANDING;
    // The probe reaches 20 px below the position, so the floor lies at y + 20 + f. With f = -3, y
    // moves down 17 and the feet rest on the floor.
    t->y += f + PLACE_SHIFT;
    t->x += ahead(t, LANDING_STEP);
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SLIME_WORK_ROTATION] = 0;
    t->state = SLIME_LANDED;
    return true;
}

void landed(Task* t)
{
    if (!creature_timer_over(t, period(t)))
        return;
    t->work[SLIME_WORK_SQUISHES] = 0;
    start_squish(t, 0);
}

void squish(Task* t)
{
    if (!creature_timer_over(t, period(t)))
        return;
    t->anim_seq = uint16_t(t->anim_seq + 1);
    if (t->anim_seq < SLIME_CELL_WIND_UP)
        return;
    t->anim_seq = SLIME_CELL_SQUISH;
    // The count restarts only at creation and on landing: a later squish before
    // a leap finds it already at 2 and lasts one cycle.
    if (++t->work[SLIME_WORK_SQUISHES] < SQUISH_CYCLES)
        return;
    if (t->work[SLIME_WORK_LEAP]) {
        t->anim_seq = SLIME_CELL_WIND_UP;
        t->state = SLIME_WINDING_UP;
    } else {
        t->anim_seq = 0;
        t->state = SLIME_CRAWLING;
    }
}

bool die(Task* t)
{
    // Full alpha marks the first dying step, so that the flash appears once; this depends on the
    // alpha dropping from that step on.
    const bool first = creature_alpha(t) == 255;
    if (first)
        fx_spawn_ray_flash(0, t->x, t->y + DEFEAT_Y, SLIME_SET, SLIME_CELL_FLASH, int16_t(t->orient));
    return creature_dying_step(t, first);
}

}  // namespace

int32_t slime_rotation(const Task* t, float vy)
{
    if (creature_facing_right(t))
        return travel_angle(speed(t), vy);
    // The unmirrored picture faces left, so a leftward angle is turned by half a circle. At speed
    // 0.31 and vy -1.27 the angle 256 becomes 76, where the same leap to the right gives 283.
    const int32_t a = travel_angle(-speed(t), vy);
    return a <= 180 ? a + 180 : a - 180;
}

void slime_create(Task* t)
{
    creature_init(t, slime_look);
    // Below level 0 the speeds would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    // Level 2 gives a period of 6, a speed of 0.93 and a reach of 55.8 px.
    t->work[SLIME_WORK_PERIOD] = PERIOD_BASE - PERIOD_STEP * s;
    t->floats[SLIME_FLOAT_SPEED] = float(SPEED_STEP * double(s + 1));
    t->floats[SLIME_FLOAT_REACH] = t->floats[SLIME_FLOAT_SPEED] * REACH_FRAMES;
    t->x += PLACE_SHIFT;
    t->y += PLACE_SHIFT;
}

bool slime_update(Task* t)
{
    obj_refresh_scroll(t);
    // Flight tests the floor itself. Dying is left out because keep_to_floor could set the flying
    // state and so undo the death.
    if (t->state != SLIME_FLYING && t->state != SLIME_DYING)
        keep_to_floor(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case SLIME_CRAWLING:
        crawl(t);
        return true;
    case SLIME_WINDING_UP:
        wind_up(t);
        return true;
    case SLIME_FLYING:
        return fly(t);
    case SLIME_LANDED:
        landed(t);
        return true;
    case SLIME_SQUISHING:
        squish(t);
        return true;
    default:
        return die(t);
    }
}

void slime_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    creature_register_pair(t, place_of(t->anim_seq).box, t->ints[4]);
}

bool slime_hit(Task* t)
{
    const HitRule rule = {.spark = place_of(t->anim_seq).box,
                          .dying_state = SLIME_DYING,
                          .defeat_kind = 1,
                          .point_y = DEFEAT_Y,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    // The result is not needed: the drop goes through the rule, and a blow the slime survives does
    // not change its state here.
    creature_after_hit(t, rule);
    return true;
}

void slime_draw(Task* t)
{
    const CellPlace& p = place_of(t->anim_seq);
    gx_set_blend_preset(2);
    anim_draw_cell(SLIME_SET, t->anim_seq, t, uint16_t(t->work[SLIME_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   p.offset_x, p.offset_y);
}
