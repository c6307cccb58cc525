/*
 * Runs a floating creature as a state machine over its task's work and float slots. abaoaqu_create
 * derives periods, speeds and distances from the level once; abaoaqu_update then ages the flash,
 * raises the alpha and hands over to the current state. abaoaqu_draw looks at both the state and
 * the body cell to choose between tile sheet and animation set, so a change of state has to leave
 * a fitting cell. The scroll must be refreshed before a move, since the screen limits are worked
 * out from it.
 */
#include "creatures/abaoaqu.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/player_record.h"

namespace {

constexpr CreatureRect ABAOAQU_BODY = {5, 5, 30, 30};
constexpr uint8_t ABAOAQU_DIM_ALPHA = 30;  // all a player without item 46 sees
constexpr float ABAOAQU_WAKE_RANGE_SQ = 57600.0f;  // 240 px
constexpr float ABAOAQU_SLOW_RANGE_SQ = 900.0f;    // 30 px from the lurking point
constexpr float ABAOAQU_TURN_RANGE_SQ = 6400.0f;   // 80 px: a turning player makes it pause
constexpr float ABAOAQU_ARRIVED_SQ = 200.0f;
constexpr float ABAOAQU_SPEED_UP = 0.25f;
constexpr float ABAOAQU_SLOW_DOWN = 0.5f;
constexpr float ABAOAQU_LURK_BELOW = 40.0f;
constexpr float ABAOAQU_FLASH_DY = 24.0f;
constexpr float ABAOAQU_MAX_SX = 600.0f, ABAOAQU_MAX_SY = 440.0f;
constexpr float ABAOAQU_WAKE_VOLUME = 120.0f / 127.0f;
constexpr float ABAOAQU_WAKE_PITCH = -125.0f;
constexpr int32_t ABAOAQU_SPIN_STEP = 15;
constexpr uint16_t ABAOAQU_LAST_LURK_CELL = 3;
constexpr uint16_t ABAOAQU_FIRST_CHARGE_CELL = 12;
constexpr uint16_t ABAOAQU_LAST_CHARGE_CELL = 14;
constexpr uint16_t ABAOAQU_PAUSE_CELL = 19;
constexpr uint16_t ABAOAQU_SPIN_CELL = 20;
constexpr uint16_t ABAOAQU_DEAD_CELL = 21;

// The wing by wing cell: height and lift; the body's bob by lurking cell.
constexpr float WING_HEIGHT[8] = {20, 22, 24, 22, 20, 22, 24, 22};
constexpr float WING_LIFT[8] = {0, -2, -4, -2, 0, -2, -4, -2};
constexpr float BODY_BOB[4] = {1, 2, 3, 2};
constexpr float CHARGE_BOB = 2.0f;

// The slot counts are one more than the highest slots in use, work slot 8 and float slot 14. The
// alpha starts at 0 and abaoaqu_update raises it.
const CreatureLook abaoaqu_look = {
    .front = true,
    .layer = 5,
    .sheet = CreatureSheet::area1,
    .colour = {0, 0, 0, 0},
    .work_slots = 9,
    .float_slots = 15,
    .update = abaoaqu_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = abaoaqu_hit,
    .draw = abaoaqu_draw,
    .post_update = abaoaqu_post_update,
};

// The player faces the way the creature does: the charge holds.
bool player_matches(const Task* t)
{
    return (player_ref->orient != 0) == creature_facing_right(t);
}

// Fixes the flash's place in the level, so it stays behind as the creature moves on. At 4 updates
// a step, its four steps last 16 updates; a flash still running starts over.
void start_flash(Task* t)
{
    t->work[ABAOAQU_WORK_FLASH] = 0;
    t->work[ABAOAQU_WORK_FLASH_TIMER] = 0;
    t->floats[ABAOAQU_FLOAT_FLASH_X] = t->x;
    t->floats[ABAOAQU_FLOAT_FLASH_Y] = t->y + ABAOAQU_FLASH_DY;
}

// The distance is 30 times the charge cap, so at level 0 the point lies 40.2 px to the side of the
// player. Reads player_ref untested: callers check it first.
void lurk_point(const Task* t, float& px, float& py)
{
    const float d = t->floats[ABAOAQU_FLOAT_LURK_DISTANCE];
    px = player_ref->base_x + (creature_facing_right(t) ? -d : d);
    py = player_ref->base_y + ABAOAQU_LURK_BELOW;
}

// atan2 gives -pi to pi, and negative angles are lifted by a full turn: dx 0, dy -1 (straight up)
// gives 3pi/2 instead of -pi/2.
float heading(float dx, float dy)
{
    float a = std::atan2(dy, dx);
    if (a < 0.0f)
        a += 2.0f * float(M_PI);
    return a;
}

// Moves by the speed along the heading; the corner stays on the screen.
void move_along(Task* t, float angle, float v)
{
    t->x += std::cos(angle) * v;
    t->y += std::sin(angle) * v;
    // The limits are checked after the step and for each axis alone, so at a screen side the
    // creature still slides along the other axis.
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (sx < 0.0f)
        t->x = t->draw_x;
    else if (sx > ABAOAQU_MAX_SX)
        t->x = t->draw_x + ABAOAQU_MAX_SX;
    if (sy < 0.0f)
        t->y = t->draw_y;
    else if (sy > ABAOAQU_MAX_SY)
        t->y = t->draw_y + ABAOAQU_MAX_SY;
}

void body_step(Task* t, uint16_t first, uint16_t last)
{
    if (++t->work[CREATURE_WORK_TIMER] <= t->work[ABAOAQU_WORK_PERIOD])
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    // A cell outside the range goes to the first one, as the last cell does: charging runs 12, 13,
    // 14, 12.
    t->anim_seq = t->anim_seq >= last || t->anim_seq < first ? first : uint16_t(t->anim_seq + 1);
}

void wing_step(Task* t)
{
    if (++t->work[ABAOAQU_WORK_WING_TIMER] <= t->work[ABAOAQU_WORK_WING_PERIOD])
        return;
    t->work[ABAOAQU_WORK_WING_TIMER] = 0;
    t->work[ABAOAQU_WORK_WING] = (t->work[ABAOAQU_WORK_WING] + 1) % 8;
}

void pause(Task* t)
{
    t->state = ABAOAQU_PAUSING;
    t->anim_seq = ABAOAQU_PAUSE_CELL;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[ABAOAQU_WORK_WING_TIMER] = 0;
}

void lurk(Task* t)
{
    body_step(t, 0, ABAOAQU_LAST_LURK_CELL);
    wing_step(t);
    if (!player_ref_valid || !player_ref)
        return;
    // The charge begins with the next update; this one still finishes the lurking move, and the
    // speed reached is carried over.
    if (player_matches(t)) {
        t->state = ABAOAQU_CHARGING;
        t->anim_seq = ABAOAQU_FIRST_CHARGE_CELL;
        start_flash(t);
    }
    float px, py;
    lurk_point(t, px, py);
    const float dx = px - t->x, dy = py - t->y;
    float& speed = t->floats[ABAOAQU_FLOAT_SPEED];
    // Near the point it brakes twice as fast as it gains speed, down to a standstill. Farther out
    // the cap cuts a speed left from a charge at once, at level 0 from 1.34 to 0.8.
    if (dx * dx + dy * dy < ABAOAQU_SLOW_RANGE_SQ)
        speed = std::fmax(speed - ABAOAQU_SLOW_DOWN, 0.0f);
    else
        speed = std::fmin(speed + ABAOAQU_SPEED_UP, t->floats[ABAOAQU_FLOAT_LURK_CAP]);
    if (speed > 0.0f)
        move_along(t, heading(dx, dy), speed);
}

void charge(Task* t)
{
    body_step(t, ABAOAQU_FIRST_CHARGE_CELL, ABAOAQU_LAST_CHARGE_CELL);
    wing_step(t);
    if (!player_ref_valid || !player_ref)
        return;
    const float dx = player_ref->base_x + 20.0f - (t->x + 20.0f);
    const float dy = player_ref->base_y + 24.0f - (t->y + 20.0f);
    const float d2 = dx * dx + dy * dy;
    // Neither branch returns, so the speed change and the move below still run in this update,
    // even when a pause has begun.
    if (!player_matches(t)) {
        if (d2 < ABAOAQU_TURN_RANGE_SQ) {
            pause(t);
        } else {
            t->state = ABAOAQU_LURKING;
            t->anim_seq = 0;
        }
    }
    float& speed = t->floats[ABAOAQU_FLOAT_SPEED];
    if (d2 < ABAOAQU_ARRIVED_SQ)
        pause(t);
    else
        speed = std::fmin(speed + ABAOAQU_SPEED_UP, t->floats[ABAOAQU_FLOAT_CHARGE_CAP]);
    if (speed > 0.0f)
        move_along(t, heading(dx, dy), speed);
}

// Spin and glide run side by side, and both must be over before it lurks again. The glide starts
// at the charge cap and loses a thirtieth of it per update, so it takes about 30 updates and
// covers some 15.5 times the cap, 20.8 px at level 0, unless a screen side stops it.
void recoil(Task* t)
{
    int32_t& spin = t->work[ABAOAQU_WORK_SPIN];
    if (t->anim_seq == ABAOAQU_SPIN_CELL) {
        int32_t end;
        // The end angle is met by equality, so start, step and end must stay multiples of 15.
        // Facing right, 45 falls to 0, wraps to 345 and reaches 90 after 21 steps; facing left,
        // 315 rises to 360, wraps to 15 and reaches 270 after 21 as well.
        if (creature_facing_right(t)) {
            spin -= ABAOAQU_SPIN_STEP;
            if (spin < 0)
                spin += 360;
            end = 90;
        } else {
            spin += ABAOAQU_SPIN_STEP;
            if (spin > 360)
                spin -= 360;
            end = 270;
        }
        if (spin == end) {
            t->anim_seq = ABAOAQU_LAST_CHARGE_CELL;
            spin = 0;
        }
    } else {
        wing_step(t);
    }
    float& speed = t->floats[ABAOAQU_FLOAT_SPEED];
    if (speed <= 0.0f) {
        if (spin == 0) {
            t->anim_seq = 0;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[ABAOAQU_WORK_WING] = 0;
            t->state = ABAOAQU_LURKING;
        }
        return;
    }
    move_along(t, t->floats[ABAOAQU_FLOAT_HEADING], speed);
    speed = std::fmax(speed - t->floats[ABAOAQU_FLOAT_BRAKE], 0.0f);
}

}  // namespace

void abaoaqu_create(Task* t)
{
    creature_init(t, abaoaqu_look);
    const int32_t level = t->ints[2];
    // Level 2 gives periods 6 and 4, a lurk cap of 2.4, a charge cap of 4.02, a lurk distance of
    // 120.6 and a brake of 0.134.
    t->work[ABAOAQU_WORK_PERIOD] = 8 - level;
    t->work[ABAOAQU_WORK_WING_PERIOD] = 6 - level;
    t->work[ABAOAQU_WORK_FLASH] = -1;
    const float charge = 1.34f * float(level + 1);
    t->floats[ABAOAQU_FLOAT_LURK_CAP] = 0.8f * float(level + 1);
    t->floats[ABAOAQU_FLOAT_CHARGE_CAP] = charge;
    t->floats[ABAOAQU_FLOAT_LURK_DISTANCE] = 30.0f * charge;
    t->floats[ABAOAQU_FLOAT_BRAKE] = charge / 30.0f;
}

bool abaoaqu_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& flash = t->work[ABAOAQU_WORK_FLASH];
    if (flash >= 0 && ++t->work[ABAOAQU_WORK_FLASH_TIMER] > 3) {
        t->work[ABAOAQU_WORK_FLASH_TIMER] = 0;
        if (++flash > 3)
            flash = -1;
    }
    if (t->state != ABAOAQU_RECOILING && t->life > 0) {
        // The limit is read afresh each time: gaining item 46 lets the alpha climb on from the dim
        // level, while nothing in this step lowers it once the item is gone.
        const uint8_t limit = inv_count(ABAOAQU_ITEM_SIGHT) != 0 ? 255 : ABAOAQU_DIM_ALPHA;
        if (creature_alpha(t) < limit)
            for (auto& corner : t->sprite.corner_colours)
                corner[3] = uint8_t(corner[3] + CREATURE_FADE_STEP);
    }
    switch (t->state) {
    case ABAOAQU_WAITING: {
        body_step(t, 0, ABAOAQU_LAST_LURK_CELL);
        wing_step(t);
        if (!player_ref_valid || !player_ref)
            break;
        const float dx = player_ref->base_x - t->x, dy = player_ref->base_y - t->y;
        const bool on_side = creature_facing_right(t) ? dx > 0.0f : dx < 0.0f;
        if (on_side && dx * dx + dy * dy < ABAOAQU_WAKE_RANGE_SQ) {
            t->state = ABAOAQU_LURKING;
            start_flash(t);
            se_play_entry(se_entry_for_id(ABAOAQU_SOUND_WAKE), ABAOAQU_SOUND_WAKE, CREATURE_SOUND_PRIORITY,
                          ABAOAQU_WAKE_VOLUME, ABAOAQU_WAKE_PITCH, 0.5f);
        }
        break;
    }
    case ABAOAQU_LURKING:
        lurk(t);
        break;
    case ABAOAQU_CHARGING:
        charge(t);
        break;
    case ABAOAQU_PAUSING:
        if (++t->work[CREATURE_WORK_TIMER] > t->work[ABAOAQU_WORK_PERIOD]) {
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[ABAOAQU_WORK_WING_TIMER] = 0;
            t->state = ABAOAQU_RECOILING;
            t->anim_seq = ABAOAQU_SPIN_CELL;
            start_flash(t);
            t->floats[ABAOAQU_FLOAT_SPEED] = t->floats[ABAOAQU_FLOAT_CHARGE_CAP];
            t->work[ABAOAQU_WORK_SPIN] = creature_facing_right(t) ? 45 : 315;
            // The heading is fixed here, so the recoil does not follow the player. Without a
            // player the point is its own corner, and measured from x + 20 the heading comes out
            // as pi, to the left.
            float px = t->x, py = t->y;
            if (player_ref_valid && player_ref)
                lurk_point(t, px, py);
            t->floats[ABAOAQU_FLOAT_HEADING] = heading(px - (t->x + 20.0f), py - t->y);
        }
        break;
    case ABAOAQU_RECOILING:
        recoil(t);
        break;
    default: {
        // Tested before the cell is overwritten, so it is true on the first dying update and false
        // afterwards.
        const bool first = t->anim_seq != ABAOAQU_DEAD_CELL;
        t->anim_seq = ABAOAQU_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

void abaoaqu_post_update(Task* t)
{
    if (t->life > 0 && t->state != ABAOAQU_RECOILING)
        creature_register_pair(t, ABAOAQU_BODY, t->ints[4]);
}

bool abaoaqu_hit(Task* t)
{
    creature_after_hit(t, HitRule{.spark = ABAOAQU_BODY,
                                  .ignore_block = true,
                                  .dying_state = ABAOAQU_DYING,
                                  .point_x = 20.0f,
                                  .point_y = 20.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[5]});
    return true;
}

void abaoaqu_draw(Task* t)
{
    gx_set_blend_preset(2);
    const uint16_t cell = t->anim_seq;
    // Once its spin is done, the recoil shows cell 14 and so falls through to the tile sheet
    // drawing.
    if (t->state == ABAOAQU_PAUSING || t->state >= ABAOAQU_DYING || cell == ABAOAQU_PAUSE_CELL ||
        cell == ABAOAQU_SPIN_CELL) {
        const bool turned = t->state != ABAOAQU_PAUSING && t->state < ABAOAQU_DYING;
        anim_draw_cell(ABAOAQU_SET, cell, t, uint16_t(turned ? t->work[ABAOAQU_WORK_SPIN] : 0), 1.0f, 1.0f, 0.0f,
                       0.0f, 0.0f, 0.0f);
    } else {
        obj_refresh_scroll(t);
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
        SpriteRecord& s = t->sprite;
        const uint8_t alpha = creature_alpha(t);
        const int32_t wing = t->work[ABAOAQU_WORK_WING] & 7;
        const bool charging = cell >= ABAOAQU_FIRST_CHARGE_CELL;
        // The bob shifts the wing quad alone; the body quad stays at sy.
        const float bob = charging ? CHARGE_BOB : BODY_BOB[cell & 3];
        sprite_bind_texture(&s);
        gx_begin(0x80, 8);
        sprite_set_uv_rect(&s, 240.0f + 20.0f * float(wing), 40.0f, 20.0f, WING_HEIGHT[wing]);
        // The wing is 20 wide on a body 40 wide and sits on the half away from the facing.
        sprite_emit_quad(&s, sx + (creature_facing_right(t) ? 0.0f : 20.0f), sy + WING_LIFT[wing] + bob, t->z, alpha,
                         t->orient);
        // Charging cells follow the four lurking ones on the sheet: cell 12 becomes column 4, at u
        // 160.
        sprite_set_uv_rect(&s, 40.0f * float(charging ? cell - 8 : cell), 0.0f, 40.0f, 40.0f);
        sprite_emit_quad(&s, sx, sy, t->z, alpha, t->orient);
        gx_end();
    }
    const int32_t flash = t->work[ABAOAQU_WORK_FLASH];
    if (flash < 0)
        return;
    obj_refresh_scroll(t);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(4);
    gx_begin(0x80, 4);
    sprite_set_uv_rect(&s, 240.0f + 40.0f * float(flash), 64.0f, 40.0f, 16.0f);
    // Alpha 255 rather than the creature's own, so the flash shows at full strength while the
    // creature is dim.
    sprite_emit_quad(&s, t->floats[ABAOAQU_FLOAT_FLASH_X] - t->draw_x, t->floats[ABAOAQU_FLOAT_FLASH_Y] - t->draw_y,
                     t->z, 255, t->orient);
    gx_end();
}
