/*
 * Drives a small ground creature that patrols, turns where its walk is blocked and attacks a
 * player ahead of it by coiling, hopping back, crouching and leaping forward. Each update first
 * probes the floor for the grounded states, which may turn them into a fall, and then runs the
 * state. Hop and leap share one airborne step, and all vertical motion goes through one fall
 * speed. The current cell does more than pick the picture: it selects the hit box, paces the turn
 * and marks the first dying update.
 */
#include "creatures/aspic.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr float ASPIC_FALL_START = 9.99f;  // a floor further down than this is a drop
constexpr float ASPIC_GRAVITY = 0.25f;
constexpr float ASPIC_FALL_CAP = 7.0f;
constexpr float ASPIC_LOST_BELOW = 460.0f;  // screen y past which it is gone
// Limit for the left side: at 600 the 40-pixel walking box ends at 640.
constexpr float ASPIC_RIGHT_EDGE = 600.0f;
// Gravity is added before the move, so on level ground a hop peaks 11.25 pixels up and lands on
// its 20th update; the leap's -4 gives 30 pixels and the 32nd.
constexpr float ASPIC_HOP_RISE = -2.5f;
constexpr float ASPIC_LEAP_RISE = -4.0f;
constexpr float ASPIC_LEAP_PITCH = 50.0f;
constexpr uint16_t ASPIC_LAST_WALK_CELL = 3;
constexpr uint16_t ASPIC_FIRST_TURN_CELL = 4;
constexpr uint16_t ASPIC_LAST_TURN_CELL = 5;
constexpr uint16_t ASPIC_COIL_CELL = 6;
constexpr uint16_t ASPIC_AIR_CELL = 7;
constexpr uint16_t ASPIC_LANDED_CELL = 8;
constexpr uint16_t ASPIC_LEAP_CELL = 9;
constexpr uint16_t ASPIC_DEAD_CELL = 10;
constexpr uint8_t ASPIC_DUST_LANDING = 0;
constexpr uint8_t ASPIC_DUST_LEAP = 1;
constexpr uint8_t ASPIC_DUST_HOP_LEFT = 3;
constexpr uint8_t ASPIC_DUST_HOP_RIGHT = 4;

const CreatureLook aspic_look = {
    .sheet = CreatureSheet::area1,
    .work_slots = 3,
    .float_slots = 5,
    .update = aspic_update,
    .after_hit = aspic_hit,
    .draw = aspic_draw,
    .post_update = aspic_post_update,
};

// The boxes by cell: walking, turning and coiling, airborne, landed; the leap's
// is built from the offset.
constexpr CreatureRect ASPIC_BOX_WALK = {0, 0, 40, 40};
constexpr CreatureRect ASPIC_BOX_LOW = {0, 10, 40, 30};
constexpr CreatureRect ASPIC_BOX_AIR = {10, 0, 20, 40};
constexpr CreatureRect ASPIC_BOX_LANDED = {10, 10, 20, 30};

void dust(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + 20.0f, t->y + 40.0f, 40.0f);
}

// The player ahead, within the sight range.
bool player_ahead(const Task* t)
{
    // Positive only on the side it faces, so a player behind or exactly level in x is not seen.
    // The caller must have checked player_ref.
    const float d = t->work[CREATURE_WORK_FACING] ? player_ref->base_x - t->x : t->x - player_ref->base_x;
    return d > 0.0f && d < t->floats[ASPIC_FLOAT_SIGHT];
}

bool sees_walking(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float dy = t->y - player_ref->base_y;
    return dy > -20.0f && dy < 20.0f && player_ahead(t);
}

bool sees_recovering(const Task* t)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float dy = (t->y - t->draw_y) - player_ref->y;
    // Looser than the walking test and measured on screen: the player may be up to 40 pixels above
    // or 30 below.
    return dy > -30.0f && dy < 40.0f && player_ahead(t);
}

void coil(Task* t)
{
    t->state = ASPIC_COILING;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->anim_seq = ASPIC_COIL_CELL;
}

// Gravity for one update; true once the aspic has fallen past the screen's
// bottom (it ends undefeated: the placement stays).
bool fall_step(Task* t)
{
    // The speed settles at exactly 7, and a negative value set at takeoff makes the same step a
    // rise.
    float& fall = t->floats[ASPIC_FLOAT_FALL];
    if (fall < ASPIC_FALL_CAP)
        fall += ASPIC_GRAVITY;
    t->y += fall;
    return t->y - t->draw_y > ASPIC_LOST_BELOW;
}

// Moves the airborne aspic one update, backward for the hop and forward for the
// leap. Returns 1 when it landed, 0 while in the air, -1 when it fell off the screen.
int airborne(Task* t, bool forward)
{
    // Facing right, a leap goes right and a hop goes left; facing left, the reverse.
    const bool right = (t->work[CREATURE_WORK_FACING] != 0) == forward;
    // The leap's box follows the drawn shift: it spans 10 to 40 facing right and, with a shift of
    // -10, 0 to 30 facing left.
    const float box_x = forward ? t->floats[ASPIC_FLOAT_LEAP_SHIFT] + 10.0f : 10.0f;
    const float box_w = forward ? 30.0f : 20.0f;
    t->x += right ? t->floats[ASPIC_FLOAT_JUMP] : -t->floats[ASPIC_FLOAT_JUMP];
    const float sx = t->x - t->draw_x;
    // At a screen edge the clamp replaces the wall probe for this update.
    if (sx < 0.0f) {
        t->x = t->draw_x;
    } else if (sx > ASPIC_RIGHT_EDGE) {
        t->x = t->draw_x + ASPIC_RIGHT_EDGE;
    } else {
        const float w = coll_wall_distance(nullptr, t, box_x, 0.0f, uint8_t(right), int32_t(box_w), 40);
        if (right ? w < 0.0f : w > 0.0f)
            t->x += w;
    }
    if (fall_step(t))
        return -1;
    const float sy = t->y - t->draw_y;
    // Held at the top of the screen, it skips the ceiling and floor probes, so it cannot land in
    // this update.
    if (sy < 0.0f) {
        t->y = t->draw_y;
        return 0;
    }
    const float up = coll_ceiling_distance(t, box_x + 1.0f, 0.0f, int32_t(box_w - 2.0f));
    if (up > 0.0f)
        t->y += up;
    // Probed one pixel in from each side of the wall box. Only a negative distance, feet below the
    // floor, counts as landing; touching it exactly is still airborne.
    const float down = coll_floor_distance(nullptr, t, box_x + 1.0f, 0.0f, int32_t(box_w - 2.0f), 40);
    if (down < 0.0f) {
        t->y += down;
        return 1;
    }
    return 0;
}

}  // namespace

void aspic_create(Task* t)
{
    // Higher levels animate faster, move faster and see further: level 1 gives a period of 5, a
    // walk of 1.56, a jump of 2.5 and a sight of 37.5 pixels.
    creature_init(t, aspic_look);
    const int32_t level = t->ints[2];
    t->work[ASPIC_WORK_PERIOD] = 6 - level;
    t->floats[ASPIC_FLOAT_WALK] = 0.78f * float(level + 1);
    t->floats[ASPIC_FLOAT_JUMP] = 1.25f * float(level + 1);
    t->floats[ASPIC_FLOAT_SIGHT] = 15.0f * t->floats[ASPIC_FLOAT_JUMP];
}

bool aspic_update(Task* t)
{
    obj_refresh_scroll(t);
    // A reference, so resets in the states below write the shared slot. Coiling, crouching and
    // recovering add one more themselves and so count two per update: at level 0 a coil passes 12
    // on its seventh update.
    int32_t& timer = t->work[CREATURE_WORK_TIMER];
    timer++;
    const int32_t period = t->work[ASPIC_WORK_PERIOD];
    switch (t->state) {
    case ASPIC_WALKING:
    case ASPIC_TURNING:
    case ASPIC_COILING:
    case ASPIC_CROUCHING:
    case ASPIC_RECOVERING: {
        const float d = coll_floor_distance(nullptr, t, 9.0f, 0.0f, 22, 40);
        if (d > ASPIC_FALL_START) {
            timer = 0;
            t->floats[ASPIC_FLOAT_FALL] = 0.0f;
            t->floats[ASPIC_FLOAT_LEAP_SHIFT] = 0.0f;
            t->anim_seq = ASPIC_AIR_CELL;
            t->state = ASPIC_FALLING;
        } else if (d != 0.0f) {
            // Small gaps and overlaps are closed at once, which keeps the feet on slopes and low
            // steps.
            t->y += d;
        }
        break;
    }
    default:
        break;
    }

    // Reads the state afresh, so a fall detected just above already takes its first step in this
    // update.
    switch (t->state) {
    case ASPIC_WALKING:
        if (coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING]), t, t->floats[ASPIC_FLOAT_WALK], 10.0f, 0.0f,
                             20.0f, 40.0f) != 0) {
            t->state = ASPIC_TURNING;
            timer = 0;
            t->anim_seq = ASPIC_FIRST_TURN_CELL;
        } else if (timer > period) {
            t->anim_seq = t->anim_seq >= ASPIC_LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
            timer = 0;
        }
        // The player seen ahead outranks a turn begun in this update.
        if (sees_walking(t))
            coil(t);
        break;
    case ASPIC_TURNING:
        // Each turning cell lasts two updates. Stepping past cell 5 reaches the coil cell's
        // number, but the check below replaces it with 0 before it can be drawn.
        if (timer > 1) {
            t->anim_seq++;
            timer = 0;
        }
        if (t->anim_seq > ASPIC_LAST_TURN_CELL) {
            creature_turn(t);
            t->anim_seq = 0;
            t->state = ASPIC_WALKING;
        }
        break;
    case ASPIC_COILING:
        if (++timer > 2 * period) {
            t->floats[ASPIC_FLOAT_FALL] = ASPIC_HOP_RISE;
            timer = 0;
            t->anim_seq = ASPIC_AIR_CELL;
            t->state = ASPIC_HOPPING;
            dust(t, t->work[CREATURE_WORK_FACING] ? ASPIC_DUST_HOP_RIGHT : ASPIC_DUST_HOP_LEFT);
        }
        break;
    case ASPIC_HOPPING: {
        const int r = airborne(t, false);
        if (r < 0)
            return false;
        if (r > 0) {
            // The counter runs on: the crouch is usually over at once.
            t->anim_seq = ASPIC_LANDED_CELL;
            t->state = ASPIC_CROUCHING;
        }
        break;
    }
    case ASPIC_CROUCHING:
        if (++timer > period) {
            t->floats[ASPIC_FLOAT_FALL] = ASPIC_LEAP_RISE;
            t->anim_seq = ASPIC_LEAP_CELL;
            timer = 0;
            t->state = ASPIC_LEAPING;
            dust(t, ASPIC_DUST_LEAP);
            t->floats[ASPIC_FLOAT_LEAP_SHIFT] = t->work[CREATURE_WORK_FACING] ? 0.0f : -10.0f;
            se_play_entry(se_entry_for_id(ASPIC_SOUND_LEAP), ASPIC_SOUND_LEAP, CREATURE_SOUND_PRIORITY, 1.0f,
                          ASPIC_LEAP_PITCH, 0.5f);
        }
        break;
    case ASPIC_LEAPING: {
        const int r = airborne(t, true);
        if (r < 0)
            return false;
        // The timer is not reset here, so the airborne updates count toward the recovery; a
        // landing from a plain fall does reset it and waits the full time.
        if (r > 0) {
            t->anim_seq = ASPIC_LANDED_CELL;
            t->state = ASPIC_RECOVERING;
            dust(t, ASPIC_DUST_LANDING);
        }
        break;
    }
    case ASPIC_RECOVERING:
        if (++timer > 2 * period) {
            if (sees_recovering(t)) {
                coil(t);
            } else {
                t->anim_seq = 0;
                timer = 0;
                t->state = ASPIC_WALKING;
            }
        }
        break;
    case ASPIC_FALLING: {
        if (fall_step(t))
            return false;
        // No sideways movement happens in a fall, so walls are not probed.
        const float d = coll_floor_distance(nullptr, t, 11.0f, 0.0f, 18, 40);
        if (d < 0.0f) {
            t->floats[ASPIC_FLOAT_FALL] = 0.0f;
            t->anim_seq = ASPIC_LANDED_CELL;
            timer = 0;
            t->state = ASPIC_RECOVERING;
            t->y += d;
            dust(t, ASPIC_DUST_LANDING);
        }
        break;
    }
    default: {
        // Must be read before the cell is overwritten, because the dead cell itself records that
        // dying has begun.
        const bool first = t->anim_seq != ASPIC_DEAD_CELL;
        t->floats[ASPIC_FLOAT_LEAP_SHIFT] = 0.0f;
        t->anim_seq = ASPIC_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

void aspic_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    CreatureBoxes boxes{.body = {}, .contact = {}, .contact_value = t->ints[4]};
    CreatureRect r = ASPIC_BOX_WALK;
    // Walking cells 0 to 3 keep the default box. The leap has its own damage and category, and its
    // 50-pixel box starts at -10 facing left, 0 facing right.
    switch (t->anim_seq) {
    case ASPIC_FIRST_TURN_CELL:
    case ASPIC_LAST_TURN_CELL:
    case ASPIC_COIL_CELL:
        r = ASPIC_BOX_LOW;
        break;
    case ASPIC_AIR_CELL:
        r = ASPIC_BOX_AIR;
        break;
    case ASPIC_LANDED_CELL:
        r = ASPIC_BOX_LANDED;
        break;
    case ASPIC_LEAP_CELL:
        r = {t->floats[ASPIC_FLOAT_LEAP_SHIFT], 10, 50, 20};
        boxes.contact_value = t->ints[5];
        boxes.contact_category = HITBOX_BLOCKABLE_SHOT;
        break;
    default:
        break;
    }
    boxes.body = boxes.contact = r;
    creature_register_pair(t, boxes);
}

// The outcome is not needed here: a defeat only moves the state to dying, and aspic_update ends
// the task from there.
bool aspic_hit(Task* t)
{
    creature_after_hit(t, HitRule{.spark = ASPIC_BOX_LOW,
                                  .dying_state = ASPIC_DYING,
                                  .point_x = 20.0f,
                                  .point_y = 20.0f,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[6]});
    return true;
}

void aspic_draw(Task* t)
{
    // Passes the same shift that places the leap's boxes, so picture and boxes stay together; it
    // must be 0 outside the leap's cell or the other poses would be drawn off their boxes.
    creature_draw_cell(t, ASPIC_SET, 0.0f, 0.0f, t->floats[ASPIC_FLOAT_LEAP_SHIFT], 0.0f);
}
