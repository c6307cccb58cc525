/*
 * Runs one task that is either a walking body, whose blows only wear a guard, or a flying eye that
 * loses life. cyclops_update steps one state a frame: walking and turning alternate until
 * wear_guard starts the leaving, flying and pausing alternate until cyclops_find_landing succeeds,
 * and landing, re-forming and standing up lead back to walking. The task's x and y are the body's
 * corner on the ground and the eye's corner in the air; leave and fly_to_landing convert between
 * the two. The states share one frame counter, and the screen positions depend on a freshly read
 * scroll.
 */
#include "creatures/cyclops.h"

#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;
// Collision results are compared with >= against this value, so any result below it counts as free
// space and not as floor.
constexpr uint8_t TERRAIN = 0x80;

// ---- walking ----
constexpr int32_t DELAY_BASE = 8;
constexpr float WALK_STEP = 0.35f;
constexpr CreatureRect BODY = {10, 10, 40, 50};
constexpr uint16_t CELL_WALK_LAST = 9, CELL_TURN_FIRST = 10, CELL_TURN_LAST = 11;

// ---- the eye leaving and the body re-forming ----
constexpr uint16_t CELL_DISSOLVE_FIRST = 12, CELL_DISSOLVE_LAST = 17;
constexpr uint16_t CELL_STAND_FIRST = 18, CELL_STAND_LAST = 19;
constexpr int32_t DISSOLVE_EVERY = 3;
constexpr int SOUND_LEAVE = 8;
constexpr CreatureSound SOUND_LAND = {149, 1.0f, -150.0f};
// The eye's place in the body, facing right and left.
constexpr float EYE_RIGHT_X = 28.0f, EYE_LEFT_X = 12.0f, EYE_Y = 6.0f;
constexpr CreatureRect EYE = {5, 5, 10, 10};

// ---- the flight ----
constexpr float FLIGHT_STEP = 0.84f;
constexpr int32_t FIRST_LEG = 60;
constexpr uint16_t CELL_EYE_LEFTMOST = 20, CELL_EYE_RIGHTMOST = 26;
constexpr uint16_t CELL_EYE_LEFT = 21, CELL_EYE_RIGHT = 25;
constexpr float EASE = 0.05f;
constexpr float STOPPED = 0.001f;
constexpr int32_t PAUSE_WAIT = 5;         // times the delay
constexpr int32_t LOOK_AFTER = 180;       // frames of legs before it may land
constexpr int32_t FAILED_LOOK = 80;       // taken off the flight time after a pause without landing
// Draws run 0..100 and serve as percentages. A later leg lasts 40 to 120 frames: a draw of 50
// gives 50 x 80 x 0.01 + 40 = 80.
constexpr int LEG_DRAW = 101;
constexpr float LEG_SPAN = 80.0f, LEG_MIN = 40.0f;
constexpr float RIGHTMOST = 620.0f, LOWEST = 460.0f;
constexpr float MIDDLE_X = 320.0f, MIDDLE_Y = 240.0f;

// ---- the landing search, in screen pixels ----
constexpr int32_t SPOT_GRID = 20;
constexpr float SPOT_FROM_RIGHT = 2.0f, SPOT_FROM_LEFT = -12.0f;
constexpr int ROWS = 20;
constexpr float ROW_STEP = 20.0f, LOW_EYE = 200.0f;
constexpr int32_t FREE_W = 60, FREE_H = 59;
constexpr float FOOT_Y = 60.0f;
constexpr float FOOT_X[3] = {2, 22, 42};
constexpr int32_t FOOT_W = 15, FOOT_H = 5;
constexpr float SPOT_DROP = 7.0f;

// ---- the two-part draw of the dissolving body ----
constexpr float EYE_TEXELS = 20.0f, EYE_V = 220.0f, EYE_U_RIGHT = 520.0f, EYE_U_LEFT = 440.0f;
constexpr float BODY_U = 360.0f, BODY_W = 60.0f;
constexpr float LOWER_V = 308.0f, LOWER_H = 40.0f, LOWER_Y = 20.0f;  // cell 16
constexpr float FEET_V = 348.0f, FEET_H = 20.0f, FEET_Y = 40.0f;     // cell 17
constexpr float WHOLE_U = 120.0f, WHOLE_V = 310.0f;                  // the other cells, 60 apart

int32_t& counter(Task* t)
{
    return t->work[CYCLOPS_WORK_COUNTER];
}

bool facing_right(const Task* t)
{
    return t->work[CYCLOPS_WORK_DIRECTION] != 0;
}

float eye_x(const Task* t)
{
    return facing_right(t) ? EYE_RIGHT_X : EYE_LEFT_X;
}

void set_depth(Task* t, int32_t depth)
{
    // Depth and z are set together so that they agree. z goes through a signed 16-bit value, so a
    // depth above 32767 would come out negative.
    t->depth = depth;
    t->z = float(int16_t(depth));
}

float& speed(Task* t)
{
    return t->floats[CYCLOPS_FLOAT_SPEED];
}

void ease_toward_top(Task* t)
{
    // Each call closes a twentieth of the gap, so the speed nears the top without passing it. From
    // rest with a top speed of 0.84 it is 0.042 after one frame and 0.0819 after two.
    speed(t) += (t->floats[CYCLOPS_FLOAT_TOP_SPEED] - speed(t)) * EASE;
}

void move_along_heading(Task* t)
{
    t->x += speed(t) * t->floats[CYCLOPS_FLOAT_HEADING_X];
    t->y += speed(t) * t->floats[CYCLOPS_FLOAT_HEADING_Y];
}

// The flight cell counter has passed the delay: it restarts.
bool flight_cell_over(Task* t)
{
    int32_t& n = t->work[CYCLOPS_WORK_FLIGHT_CELL];
    n += 1;
    // The count has to pass the delay, not just reach it: with a delay of 8 the ninth call returns
    // true.
    if (n <= t->work[CYCLOPS_WORK_DELAY])
        return false;
    n = 0;
    return true;
}

void walk(Task* t)
{
    counter(t) += 1;
    // A non-zero result starts the turn, and the walking cell does not advance in that frame. The
    // counter restarts so that the time already spent on the walking cell does not shorten the
    // first turning cell.
    if (coll_move_simple(uint8_t(facing_right(t)), t, t->floats[CYCLOPS_FLOAT_WALK], BODY.x, BODY.y, BODY.width,
                         BODY.height) != 0) {
        t->state = CYCLOPS_TURNING;
        counter(t) = 0;
        t->anim_seq = CELL_TURN_FIRST;
    } else if (creature_timer_over(t, t->work[CYCLOPS_WORK_DELAY])) {
        t->anim_seq = t->anim_seq >= CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
    }
}

void turn(Task* t)
{
    counter(t) += 1;
    if (!creature_timer_over(t, t->work[CYCLOPS_WORK_DELAY]))
        return;
    t->anim_seq += 1;
    if (t->anim_seq > CELL_TURN_LAST) {
        // The facing flips only after both turning cells have been shown, so walk still sees the
        // old direction until the state changes.
        creature_turn(t);
        t->state = CYCLOPS_WALKING;
        t->anim_seq = 0;
    }
}

void leave(Task* t)
{
    // wear_guard changes the state but not the cell, so a cell below 12 marks the first step here.
    // Walking and turning use cells 0..11, which makes the sound play once for each leaving.
    if (t->anim_seq < CELL_DISSOLVE_FIRST) {
        t->anim_seq = CELL_DISSOLVE_FIRST;
        se_play(SOUND_LEAVE, CREATURE_SOUND_PRIORITY);
    }
    counter(t) += 1;
    if (!creature_timer_over(t, DISSOLVE_EVERY))
        return;
    t->anim_seq += 1;
    if (t->anim_seq <= CELL_DISSOLVE_LAST)
        return;
    // From here the position is the eye's own: facing right it moves 28 px across and 6 down from
    // the body's corner. The heading is picked after this, because it depends on where the eye is.
    t->y += EYE_Y;
    t->x += eye_x(t);
    t->anim_seq = facing_right(t) ? CELL_EYE_RIGHT : CELL_EYE_LEFT;
    set_depth(t, foreground_depth);
    cyclops_pick_heading(t);
    speed(t) = 0.0f;
    // The eye looks left or right by its choice of cell, so the mirroring is dropped. The
    // direction slot keeps the body's facing through the whole flight, and fly_to_landing restores
    // the mirroring from it.
    t->orient = 0;
    t->work[CYCLOPS_WORK_FLIGHT_CELL] = 0;
    t->work[CYCLOPS_WORK_FLIGHT_TIME] = 0;
    t->state = CYCLOPS_FLYING;
    counter(t) = FIRST_LEG;
}

void pause_in_air(Task* t)
{
    counter(t) += 1;
    if (counter(t) <= PAUSE_WAIT * t->work[CYCLOPS_WORK_DELAY])
        return;
    int32_t& flown = t->work[CYCLOPS_WORK_FLIGHT_TIME];
    if (flown > LOOK_AFTER) {
        const int r = rng_below(10);
        // Three draws in ten allow a landing, and the search runs only after such a draw. On
        // success it has already set the heading and the spot that fly_to_landing uses.
        if ((r == 4 || r == 7 || r == 9) && cyclops_find_landing(t)) {
            counter(t) = 0;
            flown = 0;
            t->work[CYCLOPS_WORK_FLIGHT_CELL] = 0;
            t->state = CYCLOPS_LANDING;
            return;
        }
        // Both an unlucky draw and a fruitless search cost flight time. A total of 200 falls to
        // 120, so at least 61 more frames of flying must pass before the next try.
        flown -= FAILED_LOOK;
    }
    cyclops_pick_heading(t);
    speed(t) = 0.0f;
    t->state = CYCLOPS_FLYING;
    t->work[CYCLOPS_WORK_FLIGHT_CELL] = 0;
    counter(t) = int32_t(float(rng_below(LEG_DRAW)) * LEG_SPAN * 0.01f + LEG_MIN);
}

void fly_leg(Task* t)
{
    t->work[CYCLOPS_WORK_FLIGHT_TIME] += 1;
    counter(t) -= 1;
    if (counter(t) >= 1) {
        ease_toward_top(t);
    } else {
        // Once the leg's frames are used up the eye loses a twentieth of its speed each frame and
        // pauses below 0.001. From 0.84 px a frame that takes 132 frames, and they count as flight
        // time as well.
        speed(t) -= speed(t) * EASE;
        if (speed(t) < STOPPED) {
            speed(t) = 0.0f;
            t->state = CYCLOPS_PAUSING;
            counter(t) = 0;
            t->work[CYCLOPS_WORK_FLIGHT_CELL] = 0;
        }
    }
    const bool next_cell = flight_cell_over(t);
    move_along_heading(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Only the edge that the eye is heading for is checked, after the move, and the position is
    // held there. The cell follows the same sign: it steps down toward 20 going left and up toward
    // 26 going right, then stays at that end.
    if (t->floats[CYCLOPS_FLOAT_HEADING_X] < 0.0f) {
        if (sx < 0.0f)
            t->x = t->draw_x;
        if (next_cell && t->anim_seq > CELL_EYE_LEFTMOST)
            t->anim_seq -= 1;
    } else {
        if (sx > RIGHTMOST)
            t->x = t->draw_x + RIGHTMOST;
        if (next_cell && t->anim_seq < CELL_EYE_RIGHTMOST)
            t->anim_seq += 1;
    }
    if (t->floats[CYCLOPS_FLOAT_HEADING_Y] < 0.0f) {
        if (sy < 0.0f)
            t->y = t->draw_y;
    } else if (sy > LOWEST) {
        t->y = t->draw_y + LOWEST;
    }
}

void fly_to_landing(Task* t)
{
    ease_toward_top(t);
    move_along_heading(t);
    const float spot_x = t->floats[CYCLOPS_FLOAT_SPOT_X], spot_y = t->floats[CYCLOPS_FLOAT_SPOT_Y];
    const float dx = spot_x - t->x, dy = spot_y - t->y;
    const float top = t->floats[CYCLOPS_FLOAT_TOP_SPEED];
    // Arrival is judged by squared distance, which needs no root. The eye covers at most the top
    // speed in a frame and aims at the spot, so it cannot step over a circle of that radius.
    if (dx * dx + dy * dy < top * top) {
        t->state = CYCLOPS_REFORMING;
        t->anim_seq = CELL_DISSOLVE_LAST;
        counter(t) = 0;
        t->work[CYCLOPS_WORK_FLIGHT_CELL] = 0;
        // This undoes the shift made in leave and gives the body's corner again. It starts from
        // the spot and not from the eye's present place, so the last fraction of a step leaves no
        // error.
        t->y = spot_y - EYE_Y;
        t->x = spot_x - eye_x(t);
        t->orient = facing_right(t) ? CREATURE_MIRROR : 0;
        set_depth(t, object_depth_base + 6);
        creature_play(SOUND_LAND);
        return;
    }
    if (!flight_cell_over(t))
        return;
    // The cell moves one at a time toward the one that matches the body's facing, whichever way
    // the eye is flying.
    const uint16_t toward = facing_right(t) ? CELL_EYE_RIGHT : CELL_EYE_LEFT;
    if (t->anim_seq < toward)
        t->anim_seq += 1;
    else if (t->anim_seq > toward)
        t->anim_seq -= 1;
}

void reform(Task* t)
{
    counter(t) += 1;
    if (!creature_timer_over(t, DISSOLVE_EVERY))
        return;
    // The dissolve runs backwards here, from cell 17 down to 12. The step below 12 jumps to cell
    // 18, where standing up begins.
    t->anim_seq -= 1;
    if (t->anim_seq < CELL_DISSOLVE_FIRST) {
        t->anim_seq = CELL_STAND_FIRST;
        t->state = CYCLOPS_STANDING_UP;
    }
}

void stand_up(Task* t)
{
    counter(t) += 1;
    if (!creature_timer_over(t, 2 * t->work[CYCLOPS_WORK_DELAY]))
        return;
    t->anim_seq += 1;
    if (t->anim_seq > CELL_STAND_LAST) {
        t->state = CYCLOPS_WALKING;
        t->anim_seq = 0;
    }
}

// A blow on the walking body wears the guard, never the life; the one that uses
// it up sends the eye off.
int32_t wear_guard(Task* t, int32_t damage)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = 255;
    fx_spawn_hit_spark(t, t->x + BODY.x, t->y + BODY.y, BODY.width, BODY.height, 0);
    int32_t& guard = t->work[CYCLOPS_WORK_GUARD];
    guard -= damage;
    if (guard < 1) {
        // The guard is refilled at once, so the body has it whole when it next walks. Damage
        // beyond what was left is not carried over.
        guard = t->ints[3];
        t->state = CYCLOPS_LEAVING;
        counter(t) = 0;
        // leave plays its own sound at its first step, so the last blow plays the hurt sound only
        // while time is stopped.
        if (creature_time_stopped())
            se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    } else {
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
    }
    return 0;
}

const CreatureLook cyclops_look = {
    .life_param = 7,
    .work_slots = 6,
    .float_slots = 7,
    .update = cyclops_update,
    .after_hit = cyclops_hit,
    .draw = cyclops_draw,
    .post_update = cyclops_post_update,
};

}  // namespace

void cyclops_create(Task* t)
{
    creature_init(t, cyclops_look);
    const int32_t level = t->ints[2];
    // A level of 3 gives a delay of 5 frames and a walk of 4 x 0.35 = 1.4 px a frame. The same
    // delay also sets the pace of turning, the pauses, the eye's cells and standing up.
    t->work[CYCLOPS_WORK_DELAY] = DELAY_BASE - level;
    t->work[CYCLOPS_WORK_GUARD] = t->ints[3];
    t->floats[CYCLOPS_FLOAT_WALK] = float(level + 1) * WALK_STEP;
    t->floats[CYCLOPS_FLOAT_TOP_SPEED] = float(t->ints[6] + 1) * FLIGHT_STEP;
}

bool cyclops_update(Task* t)
{
    // The states treat draw_x and draw_y as the scroll, but cyclops_draw may have left a screen
    // position in them. They have to be read anew before any state runs.
    obj_refresh_scroll(t);
    switch (t->state) {
    case CYCLOPS_WALKING:
        walk(t);
        return true;
    case CYCLOPS_TURNING:
        turn(t);
        return true;
    case CYCLOPS_LEAVING:
        leave(t);
        return true;
    case CYCLOPS_PAUSING:
        pause_in_air(t);
        return true;
    case CYCLOPS_FLYING:
        fly_leg(t);
        return true;
    case CYCLOPS_LANDING:
        fly_to_landing(t);
        return true;
    case CYCLOPS_REFORMING:
        reform(t);
        return true;
    case CYCLOPS_STANDING_UP:
        stand_up(t);
        return true;
    default:
        return creature_dying_step(t, creature_alpha(t) == 255);
    }
}

void cyclops_pick_heading(Task* t)
{
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // The draw gives 0..90 degrees, and the quarter turns it inward; y grows downward, so 270..360
    // points right and up. At screen (100, 400) a draw of 50 gives 45 + 270 = 315 degrees, a
    // heading of about (0.71, -0.71).
    const int32_t d = int32_t(float(rng_below(LEG_DRAW)) * 90.0f * 0.01f);
    int32_t quarter;
    if (sx < MIDDLE_X)
        quarter = sy < MIDDLE_Y ? 0 : 270;
    else
        quarter = sy < MIDDLE_Y ? 90 : 180;
    const float angle = float(d + quarter) * DEG;
    t->floats[CYCLOPS_FLOAT_HEADING_X] = std::cos(angle);
    t->floats[CYCLOPS_FLOAT_HEADING_Y] = std::sin(angle);
}

bool cyclops_find_landing(Task* t)
{
    const int32_t from = int32_t(t->x + (facing_right(t) ? SPOT_FROM_RIGHT : SPOT_FROM_LEFT));
    // The column is rounded to the nearest multiple of 20 in room pixels, a remainder of exactly
    // 10 going down. With the eye at x 135 facing right, 137 leaves 17 and becomes 140; facing
    // left, 123 leaves 3 and becomes 120.
    const int32_t rest = from % SPOT_GRID;
    const int32_t spot_x = rest <= SPOT_GRID / 2 ? from - rest : from - rest + SPOT_GRID;
    t->floats[CYCLOPS_FLOAT_SPOT_X] = float(spot_x);
    const float column = float(spot_x) - t->draw_x;
    const bool from_bottom = t->y - t->draw_y > LOW_EYE;
    for (int i = 0; i < ROWS; i++) {
        // An eye lower than 200 px on the screen tries the rows from 380 up to 0, a higher one
        // from 0 down to 380. The first row that fits is taken, not the nearest.
        const float h = ROW_STEP * float(from_bottom ? ROWS - 1 - i : i);
        if (coll_rect_solid(column, h, FREE_W, FREE_H) >= TERRAIN)
            continue;
        bool floor = true;
        // All three foot boxes just below the free space must meet terrain, so a ledge that
        // carries only part of the width is refused.
        for (float fx : FOOT_X)
            floor = floor && coll_rect_solid(column + fx, h + FOOT_Y, FOOT_W, FOOT_H) >= TERRAIN;
        if (!floor)
            continue;
        // This is the eye's height, not the body's. fly_to_landing takes 6 off again, so the
        // body's corner ends 1 px below the tested row.
        const float spot_y = h + t->draw_y + SPOT_DROP;
        t->floats[CYCLOPS_FLOAT_SPOT_Y] = spot_y;
        const float angle = std::atan2(spot_y - t->y, float(spot_x) - t->x);
        t->floats[CYCLOPS_FLOAT_HEADING_X] = std::cos(angle);
        t->floats[CYCLOPS_FLOAT_HEADING_Y] = std::sin(angle);
        return true;
    }
    // The spot's x has been overwritten by now, but its y and the heading are untouched. The
    // caller picks a new heading and does not use the spot.
    return false;
}

bool cyclops_hit(Task* t)
{
    // While walking or turning, wear_guard takes the damage. In the other states the blow goes by
    // the rule below, which can end in the dying state and the drop.
    if (t->state == CYCLOPS_WALKING || t->state == CYCLOPS_TURNING) {
        creature_after_hit(t, HitRule{.spark = {}, .before_damage = wear_guard});
        return true;
    }
    creature_after_hit(t, HitRule{.spark = EYE,
                                  .ignore_block = true,
                                  .dying_state = CYCLOPS_DYING,
                                  .point_x = 10.0f,
                                  .point_y = 10.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[5]});
    return true;
}

void cyclops_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    const int32_t damage = t->ints[4];
    switch (t->state) {
    case CYCLOPS_WALKING:
    case CYCLOPS_TURNING:
    case CYCLOPS_STANDING_UP:
        creature_register_pair(t, BODY, damage);
        return;
    case CYCLOPS_LEAVING:
    case CYCLOPS_REFORMING:
        // No body while it comes apart or together: only the eye hurts.
        obj_refresh_scroll(t);
        // Only an attack box is added, at the eye's place within the body: facing right it starts
        // 28 + 5 = 33 px across and 6 + 5 = 11 down. When the eye flies off, its moved position
        // puts the box below at the same place.
        hitbox_add(0, t, t->x - t->draw_x + eye_x(t) + EYE.x, t->y - t->draw_y + EYE_Y + EYE.y, EYE.width,
                   EYE.height, damage, HITBOX_CREATURE_ATTACK);
        return;
    default:
        creature_register_pair(
            t, CreatureBoxes{.body = EYE, .contact = EYE, .contact_value = damage, .contact_category = HITBOX_BLOCKABLE_SHOT});
        return;
    }
}

void cyclops_draw(Task* t)
{
    if (t->state != CYCLOPS_LEAVING && t->state != CYCLOPS_REFORMING) {
        creature_draw_cell(t, CYCLOPS_SET, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    gx_set_blend_preset(2);
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // These now hold a screen position in place of the scroll, so code that needs the scroll
    // afterwards must refresh it first.
    t->draw_x = sx;
    t->draw_y = sy;
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    // Eight vertices are announced, so exactly two quads must follow before gx_end: the eye, then
    // what is left of the body.
    gx_begin(0x80, 8);
    const uint8_t alpha = creature_alpha(t);
    sprite_set_uv_rect(&s, facing_right(t) ? EYE_U_RIGHT : EYE_U_LEFT, EYE_V, EYE_TEXELS, EYE_TEXELS);
    sprite_emit_quad(&s, sx + eye_x(t), sy + EYE_Y, t->z, alpha, 0);
    float y = sy;
    // Cells 12..15 are whole 60 x 60 pictures side by side: cell 14 starts at 2 x 60 + 120 = 240.
    // The last two are shorter, and their y offsets keep the lower edge at 60, as 20 + 40 and 40 +
    // 20.
    switch (t->anim_seq) {
    case CELL_DISSOLVE_LAST - 1:
        sprite_set_uv_rect(&s, BODY_U, LOWER_V, BODY_W, LOWER_H);
        y += LOWER_Y;
        break;
    case CELL_DISSOLVE_LAST:
        sprite_set_uv_rect(&s, BODY_U, FEET_V, BODY_W, FEET_H);
        y += FEET_Y;
        break;
    default:
        sprite_set_uv_rect(&s, float(t->anim_seq - CELL_DISSOLVE_FIRST) * BODY_W + WHOLE_U, WHOLE_V, BODY_W, BODY_W);
        break;
    }
    sprite_emit_quad(&s, sx, y, t->z, alpha, t->orient);
    gx_end();
}
