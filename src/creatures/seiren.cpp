/*
 * Runs a winged singer that alternates between sitting on a floor and flying, together with the
 * notes it sends out. An update refreshes the scroll copy, checks the footing of a grounded
 * seiren, advances the timer and then runs the step of the current state. The states share their
 * work slots: one count holds idle time, songs, flight time or hover time in turn, so a step that
 * enters another state must leave the value that state starts from. Notes are tasks of their own,
 * given angle, speed level and damage through pushed arguments.
 */
#include "creatures/seiren.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;
constexpr int32_t LAYER = 101, NOTE_LAYER = 102;
constexpr int32_t PERIOD_BASE = 6;
// The speed gains 0.13 an update until it meets the top: at level 0 it runs 0.13, 0.26, 0.39,
// 0.45.
constexpr float TOP_STEP = 0.45f, SPEED_GAIN = 0.13f;
constexpr int DRAW_RANGE = 10;
constexpr int32_t FIRST_BLINK = 40, BLINK = 60, BLINK_STEP = 10, BLINK_SHUT = 2;
constexpr int32_t IDLE = 80, IDLE_RETRY = 20;
// Degrees with y growing downward: 270 is straight up, 315 up to the right, 225 up to the left.
constexpr int32_t TAKE_OFF = 270, LIFT_RIGHT = 315, LIFT_LEFT = 225;
constexpr int32_t TAKE_OFF_COUNT = 90;
constexpr float DUST_X = 20.0f, DUST_Y = 40.0f, DUST_WIDTH = 40.0f;
constexpr int32_t SONGS = 3, NOTES = 8, NOTE_STEP = 45;
constexpr float NOTE_X = 20.0f, NOTE_Y = 10.0f;
constexpr int SOUND_SONG = 90;
constexpr float RIGHT_EDGE = 600.0f, BOTTOM_EDGE = 440.0f;
constexpr int32_t TURN = 2;
constexpr int32_t LAND_AFTER = 300, LAND_RETRY = 60;
constexpr int32_t NEW_TARGET_AFTER = 120, NEW_TARGET_RETRY = 20;
constexpr int32_t HOVER = 60;
constexpr uint16_t CELL_BLINK = 1, CELL_SHUT = 2, CELL_SING = 3, CELL_SING_LAST_STEP = 5, CELL_RING = 6,
                   CELL_SING_END = 7, CELL_CROUCH = 8, CELL_FLY = 9, CELL_LAST_FLY = 11, CELL_LAND = 12;
constexpr CreatureRect BODY = {0.0f, 0.0f, 40.0f, 40.0f};
constexpr float DEFEAT_AT = 24.0f;
constexpr float DRAW_X = -4.0f, DRAW_Y = -8.0f;
// The floor under a perched seiren, the one it lands on, and the room its body needs.
constexpr CreatureRect PERCH_FLOOR = {2.0f, 0.0f, 36.0f, 40.0f};
// Only the middle 20 pixels of the body look for a floor to land on, against 36 when perched, so a
// floor that just touches its side does not count.
constexpr CreatureRect LAND_FLOOR = {10.0f, 0.0f, 20.0f, 40.0f};
// A floor up to 9.9 pixels below the feet still holds a grounded seiren, so a small gap does not
// send it into the air.
constexpr float FOOTING_LOST = 9.9f;
// The room ends 2 pixels above the feet of the 40 pixel body, which keeps the floor it stands on
// from counting as terrain inside it.
constexpr int32_t ROOM_WIDTH = 40, ROOM_HEIGHT = 38;

constexpr float NOTE_STEP_SPEED = 0.85f;
constexpr int32_t NOTE_PERIOD_BASE = 7;
constexpr int32_t WOBBLE = 20;
constexpr CreatureRect NOTE_BOX = {-5.0f, -10.0f, 10.0f, 20.0f};
constexpr float NOTE_DRAW = -10.0f;

// The slot counts must cover the highest indices in the header: work slot 8 (landing) and float
// slot 1 (speed). A new slot needs a higher count here.
const CreatureLook seiren_look = {
    .layer = LAYER,
    .anim_set = SEIREN_SET,
    .work_slots = 9,
    .float_slots = 2,
    .update = seiren_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = seiren_hit,
    .draw = seiren_draw,
    .post_update = seiren_register_hitboxes,
};

// A note has no placement parameters: its ints are angle, speed level and damage, so neither life
// nor facing is taken from them.
const CreatureLook note_look = {
    .front = true,
    .layer = NOTE_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 6,
    .float_slots = 2,
    .update = seiren_note_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = girtablilu_update_until_killed,
    .draw = seiren_note_draw,
    .post_update = seiren_note_post_update,
};

int32_t period(const Task* t)
{
    return t->work[SEIREN_WORK_PERIOD];
}

bool over(Task* t, int32_t delay)
{
    return creature_timer_over(t, delay);
}

// Steps through the flying cells 9, 10, 11 and back to 9. A cell outside that range also goes to
// 9, so flight can begin from another picture.
void flap(Task* t, int32_t delay)
{
    if (over(t, delay))
        t->anim_seq = t->anim_seq >= CELL_FLY && t->anim_seq < CELL_LAST_FLY ? uint16_t(t->anim_seq + 1) : CELL_FLY;
}

bool terrain_in_body(const Task* t)
{
    return creature_terrain(coll_rect_solid(creature_screen_x(t), creature_screen_y(t), ROOM_WIDTH, ROOM_HEIGHT));
}

// The result is negative when the floor lies above the bottom of r; try_landing adds it to y as it
// is.
float floor_below(Task* t, const CreatureRect& r)
{
    return coll_floor_distance(nullptr, t, r.x, r.y, int32_t(r.width), int32_t(r.height));
}

// A perched, crouching, singing or landed seiren whose floor went or that finds
// terrain in its body rises where it is and hovers.
void lose_footing(Task* t)
{
    if (floor_below(t, PERCH_FLOOR) <= FOOTING_LOST && !terrain_in_body(t))
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    // The heading keeps the way it was facing. Target equals heading and the turn is 0, so no bend
    // is left over from an earlier flight.
    const int32_t heading = (t->orient & CREATURE_MIRROR) ? LIFT_RIGHT : LIFT_LEFT;
    t->work[SEIREN_WORK_HEADING] = heading;
    t->work[SEIREN_WORK_TARGET] = heading;
    t->work[SEIREN_WORK_COUNT] = 0;
    t->work[SEIREN_WORK_TURN] = 0;
    creature_set_depth(t, foreground_depth);
    t->anim_seq = CELL_FLY;
    t->state = SEIREN_HOVERING;
}

// Once idle passes 80, a draw of ten decides: three values crouch for take-off, three start
// singing, and the other four take 20 off, so 81 becomes 61 and the next draw comes 20 updates
// later.
void perched(Task* t)
{
    int32_t& idle = t->work[SEIREN_WORK_COUNT];
    if (++idle > IDLE) {
        const int r = rng_below(DRAW_RANGE);
        if (creature_draw_among(r, {2, 4, 8})) {
            // The blink steps below still run in this update, and the crouching cell falls into
            // their last branch, which puts cell 0 back when the timer is over. Zeroing the timer
            // here also starts the crouch's own wait.
            t->work[CREATURE_WORK_TIMER] = 0;
            t->anim_seq = CELL_CROUCH;
            t->state = SEIREN_CROUCHING;
        } else if (creature_draw_among(r, {3, 6, 7})) {
            t->work[CREATURE_WORK_TIMER] = 0;
            // Singing counts its songs in this same slot, so the idle time must not stay in it.
            idle = 0;
            t->anim_seq = CELL_SING;
            t->state = SEIREN_SINGING;
        } else {
            idle -= IDLE_RETRY;
        }
    }
    int32_t& blink = t->work[SEIREN_WORK_BLINK];
    if (t->anim_seq == 0) {
        if (over(t, blink))
            t->anim_seq = CELL_BLINK;
    } else if (t->anim_seq == CELL_BLINK) {
        if (over(t, BLINK_SHUT))
            t->anim_seq = CELL_SHUT;
    } else if (over(t, BLINK_SHUT)) {
        t->anim_seq = 0;
        // The next interval is 60 to 150 in steps of 10; the first one, set at creation, is 40 to
        // 130.
        blink = BLINK + BLINK_STEP * rng_below(DRAW_RANGE);
    }
}

void crouching(Task* t)
{
    if (!over(t, 2 * period(t)))
        return;
    t->floats[SEIREN_FLOAT_SPEED] = 0.0f;
    t->work[SEIREN_WORK_HEADING] = TAKE_OFF;
    t->work[SEIREN_WORK_TARGET] = TAKE_OFF;
    creature_set_depth(t, foreground_depth);
    // Starting at 90 instead of 0 brings the first draw for a new target after 31 flying updates
    // rather than 121, so it soon leaves the straight climb.
    t->work[SEIREN_WORK_COUNT] = TAKE_OFF_COUNT;
    t->work[SEIREN_WORK_TURN] = 0;
    t->work[SEIREN_WORK_LANDING] = 0;
    fx_spawn_dust_burst(t, 1, t->x + DUST_X, t->y + DUST_Y, DUST_WIDTH);
    t->state = SEIREN_FLYING;
    t->anim_seq = CELL_FLY;
}

// Eight notes leave one point at 0, 45 and so on to 315 degrees, all with the speed level and
// damage of the singer's placement.
void ring_of_notes(Task* t)
{
    creature_play_pitched(SOUND_SONG, 0.0f);
    for (int i = 0; i < NOTES; i++) {
        // The pushes must keep this order, since the note reads them back as ints 0, 1 and 2, and
        // they must come before the spawn.
        task_push_int(i * NOTE_STEP);
        task_push_int(t->ints[6]);
        task_push_int(t->ints[7]);
        creature_spawn_at(t->x + NOTE_X, t->y + NOTE_Y);
        Task* note = slot_spawn(t->list, seiren_note_create);
        if (creature_made(note))
            note->view = t->view;
    }
}

// One song holds cells 3, 4 and 5 for a period each, cell 6 for three periods and cell 7 for six.
// The notes leave at the change from 6 to 7, where the song is counted; after the third, the end
// of cell 7 leads back to the perch with the count at 0, ready to serve as idle time.
void singing(Task* t)
{
    const uint16_t cell = t->anim_seq;
    if (cell >= CELL_SING && cell <= CELL_SING_LAST_STEP) {
        if (over(t, period(t)))
            t->anim_seq = uint16_t(cell + 1);
    } else if (cell == CELL_RING) {
        if (over(t, 3 * period(t))) {
            t->anim_seq = CELL_SING_END;
            ring_of_notes(t);
            t->work[SEIREN_WORK_COUNT]++;
        }
    } else if (over(t, 6 * period(t))) {
        if (t->work[SEIREN_WORK_COUNT] >= SONGS) {
            t->work[SEIREN_WORK_COUNT] = 0;
            t->anim_seq = 0;
            t->state = SEIREN_PERCHED;
        } else {
            t->anim_seq = CELL_SING;
        }
    }
}

void landed(Task* t)
{
    if (!over(t, 2 * period(t)))
        return;
    t->floats[SEIREN_FLOAT_SPEED] = 0.0f;
    t->anim_seq = 0;
    t->state = SEIREN_PERCHED;
}

void try_landing(Task* t)
{
    int32_t& landing = t->work[SEIREN_WORK_LANDING];
    // Cheap test first: more than 300 flying updates must have passed before terrain is looked at.
    // A ceiling reaching into the body or terrain inside it rules the spot out.
    if (landing <= LAND_AFTER || coll_ceiling_distance(t, 0.0f, 0.0f, ROOM_WIDTH) > 0.0f || terrain_in_body(t))
        return;
    const float d = floor_below(t, LAND_FLOOR);
    if (d >= 0.0f)
        return;
    // Four draws in ten land. A refusal takes 60 off, so 301 becomes 241 and it flies on for 60
    // updates before it may try again.
    if (!creature_draw_among(rng_below(DRAW_RANGE), {0, 3, 6, 8})) {
        landing -= LAND_RETRY;
        return;
    }
    t->anim_seq = CELL_LAND;
    t->work[CREATURE_WORK_TIMER] = 0;
    // d is below 0 here, so this lifts the body onto the floor: with d at -3 it rises 3 pixels.
    t->y += d;
    t->work[SEIREN_WORK_COUNT] = 0;
    landing = 0;
    t->state = SEIREN_LANDED;
}

float heading_radians(const Task* t)
{
    return float(t->work[SEIREN_WORK_HEADING]) * DEG;
}

// Moves along the heading one axis at a time, bends the heading toward its target, and only then
// tries to land or draws a new target.
void flying(Task* t)
{
    t->work[SEIREN_WORK_LANDING]++;
    t->work[SEIREN_WORK_COUNT]++;
    float& speed = t->floats[SEIREN_FLOAT_SPEED];
    speed = std::min(speed + SPEED_GAIN, t->floats[SEIREN_FLOAT_TOP]);

    const float step_x = std::cos(heading_radians(t)) * speed;
    t->x += step_x;
    if (step_x >= 0.0f) {
        t->orient = CREATURE_MIRROR;
        if (creature_screen_x(t) > RIGHT_EDGE) {
            // The limits are in screen pixels, so the scroll is added back to get the room
            // position. Putting it exactly on the edge keeps the same edge from triggering again
            // on the next update.
            t->x = t->draw_x + RIGHT_EDGE;
            seiren_bounce(SeirenEdge::right, t);
        }
    } else {
        t->orient = 0;
        if (creature_screen_x(t) < 0.0f) {
            t->x = t->draw_x;
            seiren_bounce(SeirenEdge::left, t);
        }
    }
    // speed refers to the float slot, so a bounce off a side has already set it to 0 and there is
    // no vertical step in that update.
    const float step_y = std::sin(heading_radians(t)) * speed;
    t->y += step_y;
    if (step_y >= 0.0f) {
        if (creature_screen_y(t) > BOTTOM_EDGE) {
            t->y = t->draw_y + BOTTOM_EDGE;
            seiren_bounce(SeirenEdge::bottom, t);
        }
    } else if (creature_screen_y(t) < 0.0f) {
        t->y = t->draw_y;
        seiren_bounce(SeirenEdge::top, t);
    }

    int32_t& heading = t->work[SEIREN_WORK_HEADING];
    int32_t& turn = t->work[SEIREN_WORK_TURN];
    heading += turn;
    if (heading < 0)
        heading += 360;
    else if (heading > 360)
        heading -= 360;
    // The turn goes in steps of 2, so an odd difference never reaches 0: 135 shrinks to 1 and then
    // to -1. Accepting a difference of 1 and snapping to the target stops the turn for odd and
    // even differences alike.
    if (std::abs(heading - t->work[SEIREN_WORK_TARGET]) <= 1) {
        heading = t->work[SEIREN_WORK_TARGET];
        turn = 0;
    }

    try_landing(t);
    // After a landing the count is the idle time and the cell is the landing one; going on would
    // draw a target and flap over both.
    if (t->state != SEIREN_FLYING)
        return;
    int32_t& count = t->work[SEIREN_WORK_COUNT];
    // Four draws in ten pick a new target; otherwise 121 drops to 101 and the next draw comes 20
    // updates later.
    if (count > NEW_TARGET_AFTER) {
        if (creature_draw_among(rng_below(DRAW_RANGE), {1, 5, 6, 9})) {
            seiren_pick_turn(t);
            count = 0;
        } else {
            count -= NEW_TARGET_RETRY;
        }
    }
    flap(t, period(t));
}

// Beats its wings at twice the flying rate without moving for 60 updates; the 61st picks a target
// and starts the flight from speed 0.
void hovering(Task* t)
{
    flap(t, period(t) / 2);
    if (++t->work[SEIREN_WORK_COUNT] <= HOVER)
        return;
    seiren_pick_turn(t);
    t->floats[SEIREN_FLOAT_SPEED] = 0.0f;
    t->work[SEIREN_WORK_COUNT] = 0;
    t->work[SEIREN_WORK_LANDING] = 0;
    t->state = SEIREN_FLYING;
}

}  // namespace

void seiren_create(Task* t)
{
    creature_init(t, seiren_look);
    t->work[SEIREN_WORK_BLINK] = FIRST_BLINK + BLINK_STEP * rng_below(DRAW_RANGE);
    // Below level 0 the speed would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    t->work[SEIREN_WORK_PERIOD] = PERIOD_BASE - s;
    t->floats[SEIREN_FLOAT_TOP] = TOP_STEP * float(s + 1);
}

void seiren_bounce(SeirenEdge edge, Task* t)
{
    // Indexed by SeirenEdge, so the entries must stay in its order: top, right, bottom, left.
    static constexpr float axes[] = {PI, 1.5f * PI, 0.0f, 0.5f * PI};
    const float reflected = coll_reflect_angle(heading_radians(t), axes[int(edge)]);
    // Whole degrees, to the nearest: the trip through radians leaves a whole
    // heading a hair below itself.
    const int32_t heading = int32_t(std::lround(reflected / DEG));
    t->floats[SEIREN_FLOAT_SPEED] = 0.0f;
    t->work[SEIREN_WORK_HEADING] = heading;
    t->work[SEIREN_WORK_TARGET] = heading;
    t->work[SEIREN_WORK_TURN] = 0;
}

void seiren_pick_turn(Task* t)
{
    static constexpr int16_t offsets[21] = {45,  135, 180, 180, 270, 135, 315, 90,  90,  135, 90,
                                            45,  315, 45,  225, 225, 270, 225, 315, 270, 315};
    int32_t& target = t->work[SEIREN_WORK_TARGET];
    // No offset is 0 or 360, so the target always changes. One subtraction is enough, since a
    // target of at most 360 plus at most 315 stays below 720: 270 + 135 = 405 becomes 45.
    target += offsets[rng_below(21)];
    if (target > 360)
        target -= 360;
    t->work[SEIREN_WORK_TURN] = std::abs(target - t->work[SEIREN_WORK_HEADING]) <= 180 ? TURN : -TURN;
}

bool seiren_update(Task* t)
{
    obj_refresh_scroll(t);
    // This relies on the grounded states being numbered 0 to 3. Done before the switch, it lets a
    // seiren that lost its floor hover in this same update.
    if (t->state <= SEIREN_LANDED)
        lose_footing(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case SEIREN_PERCHED:
        perched(t);
        return true;
    case SEIREN_CROUCHING:
        crouching(t);
        return true;
    case SEIREN_SINGING:
        singing(t);
        return true;
    case SEIREN_LANDED:
        landed(t);
        return true;
    case SEIREN_FLYING:
        flying(t);
        return true;
    case SEIREN_HOVERING:
        hovering(t);
        return true;
    default: {
        // True only on the first dying update, because the dead cell is set right after and stays.
        const bool first = t->anim_seq != SEIREN_CELL_DEAD;
        t->anim_seq = SEIREN_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void seiren_register_hitboxes(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, BODY, t->ints[4]);
}

bool seiren_hit(Task* t)
{
    // A block's blow counts only while it is perched, crouching or singing.
    const HitRule rule = {.spark = BODY,
                          .ignore_block = t->state >= SEIREN_LANDED && t->state <= SEIREN_HOVERING,
                          .dying_state = SEIREN_DYING,
                          .point_x = DEFEAT_AT,
                          .point_y = DEFEAT_AT,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

void seiren_draw(Task* t)
{
    creature_draw_cell(t, SEIREN_SET, 0.0f, 0.0f, DRAW_X, DRAW_Y);
}

void seiren_note_create(Task* t)
{
    creature_init(t, note_look);
    // Three of the nine draws go to each base, so the three kinds of note are equally likely.
    const int r = rng_below(9);
    t->work[SEIREN_NOTE_WORK_BASE] = creature_draw_among(r, {0, 1, 4}) ? 16 : creature_draw_among(r, {2, 5, 6}) ? 15 : 14;
    t->work[SEIREN_NOTE_WORK_DOWN] = rng_below(2);
    t->work[SEIREN_NOTE_WORK_WOBBLE] = 0;
    // Below level 0 the speed would run backwards.
    const int32_t level = std::max(t->ints[1], 0);
    t->work[SEIREN_NOTE_WORK_PERIOD] = NOTE_PERIOD_BASE - level;
    int32_t angle = t->ints[0];
    if (angle < 0)
        angle += 360;
    else if (angle > 360)
        angle -= 360;
    t->ints[0] = angle;
    const float speed = NOTE_STEP_SPEED * float(level + 1);
    // The velocity is set once and the update never bends it; only the picture sways.
    t->floats[0] = std::cos(float(angle) * DEG) * speed;
    t->floats[1] = std::sin(float(angle) * DEG) * speed;
}

bool seiren_note_update(Task* t)
{
    if (!creature_shot_fly(t))
        return false;
    t->work[CREATURE_WORK_TIMER]++;
    if (over(t, t->work[SEIREN_NOTE_WORK_PERIOD]))
        t->anim_seq ^= 1;
    int32_t& wobble = t->work[SEIREN_NOTE_WORK_WOBBLE];
    int32_t& down = t->work[SEIREN_NOTE_WORK_DOWN];
    // The sway moves one degree an update between -20 and 20, 40 updates from end to end. It
    // starts at 0, in a direction drawn at creation.
    wobble += down ? 1 : -1;
    if (wobble >= WOBBLE)
        down = 0;
    else if (wobble <= -WOBBLE)
        down = 1;
    return true;
}

void seiren_note_post_update(Task* t)
{
    creature_register_shot_box(t, NOTE_BOX, t->ints[2]);
}

void seiren_note_draw(Task* t)
{
    gx_set_blend_preset(4);
    const int32_t wobble = t->work[SEIREN_NOTE_WORK_WOBBLE];
    // The rotation is unsigned, so a negative sway is carried round the circle: -5 becomes 355.
    const uint16_t rotation = uint16_t(wobble < 0 ? wobble + 360 : wobble);
    anim_draw_cell(SEIREN_SET, uint16_t(t->anim_seq + t->work[SEIREN_NOTE_WORK_BASE]), t, rotation, 1.0f, 1.0f, 0.0f,
                   0.0f, NOTE_DRAW, NOTE_DRAW);
}
