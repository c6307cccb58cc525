/*
 * Runs a flying creature through a cycle of states: it hangs, drops, flies about the screen,
 * perches under terrain and hangs again, until a blow kills it. The update works in screen
 * coordinates and moves the state on. The queue-draw step can also break a hang when its support
 * goes, the post-update lays down the hit boxes, and the after-hit switches to the dying state.
 * Heading, target and wing pose are shared: movement sets them and drawing picks its cells from
 * them. The time and count slots change meaning with the state, so transitions reset them where
 * the next state needs a fresh value.
 */
#include "creatures/ceiling_flyer.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

constexpr int32_t CREATURE2_REST_BASE = 120;  // a rest lasts 120..239 frames
constexpr int32_t CREATURE2_DROP_FRAMES = 120;  // the drop ends on the frame after this
constexpr float CREATURE2_DROP_SPEED = 0.2f;
// Added per flying frame: from the starting speed of 1.0, the slow cap of 1.5 takes about 25
// frames and the fast cap of 3.0 about 100.
constexpr float CREATURE2_ACCELERATION = 0.02f;
constexpr int32_t CREATURE2_CRY_PERIOD = 60;
constexpr int32_t CREATURE2_CENTRING_AFTER = 60;  // frames outside the inner area
constexpr float CREATURE2_CENTRING_TURN = 3.0f;
constexpr int32_t CREATURE2_PERCH_AFTER = 600;
constexpr int32_t CREATURE2_SETTLE_AFTER = 60;
constexpr float CREATURE2_PERCH_RISE = 0.1f;
constexpr float CREATURE2_FALL_GAIN = 0.001f;
constexpr int32_t CREATURE2_LAST_WING_FRAME = 2;
constexpr int32_t CREATURE2_FAST_DROP_FLAG = 5;
constexpr int32_t CREATURE2_DROP_FLAG = 2;
constexpr int CREATURE2_ITEM_HARMLESS = 56;  // held, the flyer never hurts on contact
constexpr float CREATURE2_FAST_ROW = 380.0f;
constexpr float CREATURE2_SHEET_ROW_LATE = 40.0f;  // row on a late field's creature sheet

constexpr int CREATURE2_SOUND_CALL = 28;
constexpr int CREATURE2_SOUND_CRY = 29;
constexpr float CREATURE2_CALL_PITCH = 75.0f;

// The inner area of the screen (exclusive bounds) and the margins the bounces use.
constexpr float CREATURE2_INNER_LEFT = 40.0f;
constexpr float CREATURE2_INNER_RIGHT = 560.0f;
constexpr float CREATURE2_INNER_TOP = 40.0f;
constexpr float CREATURE2_INNER_BOTTOM = 400.0f;
// While alive the body's corner stays within these.
constexpr float CREATURE2_MAX_X = 600.0f;
// With a body 40 across, 600 and 440 keep its far edges at 640 and 480.
constexpr float CREATURE2_MAX_Y = 440.0f;
// A dead flyer past these has left the screen.
constexpr float CREATURE2_GONE_X = 620.0f;
// These lie 20 beyond the living limits, so a flyer killed at the right or bottom edge is not
// removed at once.
constexpr float CREATURE2_GONE_Y = 460.0f;

// Bits, so a corner can hold two edges at a time: left and top together give 5.
enum : int32_t {
    CREATURE2_EDGE_LEFT = 1,
    CREATURE2_EDGE_RIGHT = 2,
    CREATURE2_EDGE_TOP = 4,
    CREATURE2_EDGE_BOTTOM = 8,
};

// rng_below(12) to a heading: the diagonals have two values each.
constexpr float creature2_headings[12] = {0, 45, 90, 135, 180, 225, 270, 315, 45, 135, 225, 315};

const CreatureLook creature2_look = {
    .front = true,
    .layer = 100,
    .sheet = CreatureSheet::system2,
    .late_sheet = CreatureSheet::area2,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = creature2_update,
    .queue_draw = creature2_queue_draw,
    .after_hit = creature2_hit,
    .draw = creature2_draw,
    .post_update = creature2_post_update,
};

// Degrees, with 0 up, 90 right, 180 down and 270 left.
float& heading(Task* t) { return t->floats[CREATURE2_FLOAT_HEADING]; }
float& target(Task* t) { return t->floats[CREATURE2_FLOAT_TARGET]; }

void creature2_call()
{
    se_play_entry(se_entry_for_id(CREATURE2_SOUND_CALL), CREATURE2_SOUND_CALL, CREATURE_SOUND_PRIORITY, 1.0f,
                  CREATURE2_CALL_PITCH, 0.5f);
}

// The turn's direction is chosen once, here, from the heading at this moment; steering then
// repeats the same signed step. Changing the target without calling this would leave the old
// direction in force.
void creature2_aim(Task* t, float new_target, float rate)
{
    target(t) = new_target;
    t->floats[CREATURE2_FLOAT_TURN_STEP] = math_turn_sign(heading(t), new_target) * rate;
}

// Reached from the update when the rest runs out and from the queue-draw step when the support is
// lost. The heading of 180 also makes the draw use the cells for near-vertical flight.
void creature2_start_drop(Task* t)
{
    heading(t) = 180.0f;
    t->state = CREATURE2_DROPPING;
    t->work[CREATURE2_WORK_WINGS] = CREATURE2_WINGS_FLAPPING;
    // The hang counts poses 0..3 but flapping has frames 0..2; a leftover 3 would draw the first
    // side-view cell, since 3 * 40 = 120.
    t->anim_seq = 0;
    // The hang counted this slot down; the drop counts it up from 0.
    t->ints[CREATURE2_INT_TIME] = 0;
}

// One margin bounce: taken once per edge until the flyer is back inside.
void creature2_bounce(Task* t, bool at_edge, int32_t bit, float new_target)
{
    int32_t& edges = t->work[CREATURE2_WORK_EDGES];
    // The heading must have reached its target, so a turn under way is finished first. In a corner
    // the first edge's new target therefore holds back the second edge until that turn ends.
    if (!at_edge || (edges & bit) || heading(t) != target(t))
        return;
    edges |= bit;
    // A bounce starts a new straight run, so the next random heading is a full run away.
    t->ints[CREATURE2_INT_COUNT] = 0;
    creature2_aim(t, new_target, t->floats[CREATURE2_FLOAT_TURN_RATE]);
}

void creature2_fly(Task* t)
{
    t->ints[CREATURE2_INT_TIME]++;
    creature2_steer(t);
    math_move_by_angle(t->x, t->y, heading(t), t->floats[CREATURE2_FLOAT_SPEED]);

    // Bounces change the target and not the heading, so one copy serves all four. A heading that
    // still points at the edge is reflected; one that does not is sent straight inward, such as 90
    // at the left edge.
    const float h = heading(t);
    creature2_bounce(t, t->x <= CREATURE2_INNER_LEFT, CREATURE2_EDGE_LEFT,
                     h > 180.0f && h < 360.0f ? math_reflect_angle(h, 270.0f) : 90.0f);
    creature2_bounce(t, t->x >= CREATURE2_INNER_RIGHT, CREATURE2_EDGE_RIGHT,
                     h > 0.0f && h < 180.0f ? math_reflect_angle(h, 90.0f) : 270.0f);
    creature2_bounce(t, t->y <= CREATURE2_INNER_TOP, CREATURE2_EDGE_TOP,
                     h > 270.0f || h < 90.0f ? math_reflect_angle(h, 0.0f) : 180.0f);
    creature2_bounce(t, t->y >= CREATURE2_INNER_BOTTOM, CREATURE2_EDGE_BOTTOM,
                     h > 90.0f && h < 270.0f ? math_reflect_angle(h, 180.0f) : 0.0f);

    // Strict bounds, where the bounces use inclusive ones: at x = 40 exactly the flyer bounces and
    // counts as outside, so its edge bits are not cleared in the same frame.
    if (t->x > CREATURE2_INNER_LEFT && t->x < CREATURE2_INNER_RIGHT && t->y > CREATURE2_INNER_TOP &&
        t->y < CREATURE2_INNER_BOTTOM) {
        t->work[CREATURE2_WORK_EDGES] = 0;
        // Frames spent turning do not count, because the increment is skipped until the heading
        // matches. The test is for equality, so the count has to start below the run length of 120
        // or 56.
        if (heading(t) == target(t) && ++t->ints[CREATURE2_INT_COUNT] == t->work[CREATURE2_WORK_STRAIGHT]) {
            creature2_pick_heading(t);
            creature2_call();
            t->ints[CREATURE2_INT_COUNT] = 0;
        }
        t->work[CREATURE2_WORK_OUTSIDE] = 0;
    } else if (++t->work[CREATURE2_WORK_OUTSIDE] > CREATURE2_CENTRING_AFTER) {
        // Too long near the edges: the diagonal toward the screen's centre.
        const bool low = t->y > 240.0f, left = t->x <= 320.0f;
        // This overrides a turn in progress and ignores the edge bits, which breaks up long stays
        // in the margin. The rate is 3 degrees for the fast flyer too.
        creature2_aim(t, low ? (left ? 45.0f : 315.0f) : (left ? 135.0f : 225.0f), CREATURE2_CENTRING_TURN);
        creature2_call();
        t->work[CREATURE2_WORK_OUTSIDE] = 0;
    }

    if (t->ints[CREATURE2_INT_TIME] % CREATURE2_CRY_PERIOD == 0) {
        // Three values of ten: every 60 frames there is a 30 percent chance of a cry.
        const int r = rng_below(10);
        if (r == 2 || r == 5 || r == 6)
            se_play(CREATURE2_SOUND_CRY, CREATURE_SOUND_PRIORITY);
    }

    // Perching needs the 40 by 40 body clear of terrain and terrain above both upper corners, so a
    // ledge reaching only one side is refused. The time is left running on failure, so the test
    // repeats each frame.
    if (t->ints[CREATURE2_INT_TIME] > CREATURE2_PERCH_AFTER &&
        !(coll_rect_hits_terrain(t->x, t->y, 40, 40) & COLL_TERRAIN_BIT) &&
        (coll_rect_hits_terrain(t->x, t->y - 10.0f, 10, 10) & COLL_TERRAIN_BIT) &&
        (coll_rect_hits_terrain(t->x + 30.0f, t->y - 4.0f, 10, 10) & COLL_TERRAIN_BIT)) {
        // From here the slot times the settling.
        t->ints[CREATURE2_INT_TIME] = 0;
        heading(t) = 0.0f;
        t->state = CREATURE2_PERCHING;
        // The wings advance when their count exceeds the period, so 2 means a new frame every
        // third update, against every fourth at 3.
        t->work[CREATURE2_WORK_WING_PERIOD] = 2;
    }
}

// Rises to a whole cell row, then hangs again with a new rest.
void creature2_perch(Task* t)
{
    t->ints[CREATURE2_INT_TIME]++;
    // The truncated row stops the rise, so y halts a fraction below the cell row and is snapped
    // later. From y = 53.0 it climbs about 21 steps to just under 51, where the row reads 50, then
    // waits for the time to pass 60 and becomes 50.0.
    const int32_t n = int32_t(t->y);
    if (n % 10 != 0) {
        t->y -= CREATURE2_PERCH_RISE;
    } else if (t->ints[CREATURE2_INT_TIME] > CREATURE2_SETTLE_AFTER) {
        t->y = float(n);
        t->state = CREATURE2_HANGING;
        t->work[CREATURE2_WORK_WINGS] = CREATURE2_WINGS_FOLDED;
        t->work[CREATURE2_WORK_EDGES] = 0;
        t->ints[CREATURE2_INT_TIME] = creature2_rest();
        t->work[CREATURE2_WORK_WING_PERIOD] = 3;
    }
}

// False once the tumbling body has left the screen.
bool creature2_die(Task* t)
{
    // A flyer killed while hanging keeps its folded wings, so it skips the tumble and fades where
    // it hung.
    int32_t& wings = t->work[CREATURE2_WORK_WINGS];
    if (wings == CREATURE2_WINGS_FLAPPING)
        wings = CREATURE2_WINGS_FALLING;
    if (wings != CREATURE2_WINGS_FOLDED) {
        t->floats[CREATURE2_FLOAT_TUMBLE] += heading(t) < 180.0f ? 1.0f : -1.0f;
        if (t->x < 0.0f || t->x > CREATURE2_GONE_X || t->y < 0.0f || t->y > CREATURE2_GONE_Y)
            return false;
        // The turn-rate slot is reused as the fall speed. It still holds 3 or 5 when the flyer
        // dies, so the fall begins at about that many units a frame, on top of the movement along
        // the heading.
        float& fall = t->floats[CREATURE2_FLOAT_TURN_RATE];
        fall += CREATURE2_FALL_GAIN;
        math_move_by_angle(t->x, t->y, heading(t), t->floats[CREATURE2_FLOAT_SPEED]);
        t->y += fall;
    }
    // Only the first corner's alpha counts down; the after-hit ends the task at 0.
    uint8_t& alpha = t->sprite.corner_colours[0][3];
    // Full alpha marks the first dying frame, so the slot is released once, before the fade lowers
    // it.
    if (alpha == 255)
        slot_release(t, t->life);
    alpha = uint8_t(alpha - CREATURE_FADE_STEP);
    return true;
}

// The update's work in screen coordinates.
bool creature2_step(Task* t)
{
    switch (t->state) {
    case CREATURE2_HANGING:
        // The pose changes every 16 frames, so one breath of four poses takes 64.
        if ((++t->ints[CREATURE2_INT_COUNT] & 0xF) == 0)
            t->anim_seq = uint16_t((t->anim_seq + 1) % 4);
        if (--t->ints[CREATURE2_INT_TIME] < 1)
            creature2_start_drop(t);
        break;
    case CREATURE2_DROPPING:
        math_move_by_angle(t->x, t->y, heading(t), CREATURE2_DROP_SPEED);
        if (++t->ints[CREATURE2_INT_TIME] > CREATURE2_DROP_FRAMES) {
            t->state = CREATURE2_FLYING;
            creature2_call();
            // The hang used this slot for breathing and may have left it above the straight-run
            // length, which the equality test in flight would then miss.
            t->ints[CREATURE2_INT_COUNT] = 0;
            t->ints[CREATURE2_INT_TIME] = 0;
            creature2_pick_heading(t);
            t->y -= 2.0f;
        }
        break;
    case CREATURE2_FLYING:
        creature2_fly(t);
        break;
    case CREATURE2_PERCHING:
        creature2_perch(t);
        break;
    default:
        if (!creature2_die(t))
            return false;
        break;
    }
    if (t->work[CREATURE2_WORK_WINGS] == CREATURE2_WINGS_FLAPPING &&
        ++t->work[CREATURE2_WORK_WING_COUNT] > t->work[CREATURE2_WORK_WING_PERIOD]) {
        t->anim_seq = uint16_t(t->anim_seq >= CREATURE2_LAST_WING_FRAME ? 0 : t->anim_seq + 1);
        t->work[CREATURE2_WORK_WING_COUNT] = 0;
    }
    // A dead body is exempt, or the clamp would keep it from leaving the screen.
    if (t->life > 0) {
        t->x = t->x < 0.0f ? 0.0f : t->x > CREATURE2_MAX_X ? CREATURE2_MAX_X : t->x;
        t->y = t->y < 0.0f ? 0.0f : t->y > CREATURE2_MAX_Y ? CREATURE2_MAX_Y : t->y;
    }
    return true;
}

bool creature2_near_vertical(float h)
{
    return h <= 10.0f || h >= 350.0f || (h >= 170.0f && h <= 190.0f);
}

void creature2_mirror_by_heading(Task* t)
{
    if (heading(t) < 180.0f)
        t->orient |= CREATURE_MIRROR;
    else
        t->orient &= uint16_t(~CREATURE_MIRROR);
}

void creature2_draw_row(Task* t, float v)
{
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    const float dx = t->x - scroll_x, dy = t->y - scroll_y;
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(2);
    switch (t->work[CREATURE2_WORK_WINGS]) {
    case CREATURE2_WINGS_FLAPPING: {
        float u = float(t->anim_seq * 40);
        // Near-vertical flight leaves the mirror bit as it was. Otherwise the side cells start at
        // 120, so frame 2 is read from 80 + 120 = 200.
        if (!creature2_near_vertical(heading(t))) {
            creature2_mirror_by_heading(t);
            u += 120.0f;  // the side view
        }
        sprite_set_uv_rect(s, u, v, 40.0f, 40.0f);
        sprite_draw_quad(s, dx, dy, t->z, t->orient);
        break;
    }
    case CREATURE2_WINGS_FALLING:
        creature2_mirror_by_heading(t);
        if (creature2_near_vertical(heading(t))) {
            sprite_set_uv_rect(s, 0.0f, v, 40.0f, 40.0f);
            sprite_draw_quad(s, dx, dy, t->z, t->orient);
        } else {
            sprite_set_uv_rect(s, 280.0f, v, 40.0f, 40.0f);
            // Turns the body about its middle, 20 in from each side of the 40 by 40 cell.
            math_set_rotation_about(t->floats[CREATURE2_FLOAT_TUMBLE], dx + 20.0f, dy + 20.0f);
            gx_begin(GX_QUADS, 4);
            sprite_emit_quad_transformed(s, dx, dy, t->z, creature_alpha(t), t->orient);
            gx_end();
        }
        break;
    default: {
        // The hanging pose: a top piece and a body that bobs as it breathes,
        // both at one stereo depth.
        static const float bob[4] = {2, 4, 6, 4};
        gx_fixed_depth_on = 1;
        gx_fixed_depth = int16_t(t->z);
        // Eight vertices for the two quads below; adding or removing a piece must change this
        // count.
        gx_begin(GX_QUADS, 8);
        sprite_set_uv_rect(s, 240.0f, v, 40.0f, 10.0f);
        sprite_emit_quad_snapped(s, dx, dy - 2.0f, t->z, t->orient);
        sprite_set_uv_rect(s, 240.0f, v + 10.0f, 40.0f, 26.0f);
        // The top piece ends at dy + 8 and the body starts no lower than dy + 6, so the two
        // overlap in every pose and no gap opens.
        sprite_emit_quad_snapped(s, dx, dy + bob[t->anim_seq & 3], t->z, t->orient);
        gx_end();
        break;
    }
    }
}

}  // namespace

void creature2_create(Task* t)
{
    const int32_t rest = creature2_rest();
    creature_init(t, creature2_look);
    const bool late = t->field_no >= CREATURE_LATE_FIELD_FIRST && t->field_no <= CREATURE_LATE_FIELD_LAST;
    const bool fast = t->ints[3] != 0;
    // A flyer that starts in flight keeps this rest as a head start on the perch timer: with 120
    // it may perch from its 481st flying frame instead of the 601st.
    t->ints[CREATURE2_INT_TIME] = rest;
    t->ints[CREATURE2_INT_COUNT] = 0;
    t->floats[CREATURE2_FLOAT_ROW] = late ? CREATURE2_SHEET_ROW_LATE : 0.0f;
    // Has to follow creature_init, which is given a look that names the normal draw.
    if (fast)
        t->draw_fn = creature2_draw_fast;
    for (int i = CREATURE2_FLOAT_TURN_RATE; i <= CREATURE2_FLOAT_HEADING; i++)
        t->floats[i] = 0.0f;
    t->floats[CREATURE2_FLOAT_SPEED] = 1.0f;
    t->work[CREATURE2_WORK_WING_COUNT] = 0;
    t->work[CREATURE2_WORK_EDGES] = 0;
    t->work[CREATURE2_WORK_OUTSIDE] = 0;
    t->work[CREATURE2_WORK_WING_PERIOD] = 3;
    if (t->ints[0] != 0) {
        t->state = CREATURE2_FLYING;
        t->work[CREATURE2_WORK_WINGS] = CREATURE2_WINGS_FLAPPING;
        // The turn rate is still 0 here, so the turn step comes out 0. Copying the target into the
        // heading makes the flight start straight.
        creature2_pick_heading(t);
        heading(t) = target(t);  // no turn at the start
    } else {
        t->state = CREATURE2_HANGING;
        t->work[CREATURE2_WORK_WINGS] = CREATURE2_WINGS_FOLDED;
    }
    t->floats[CREATURE2_FLOAT_TURN_RATE] = fast ? 5.0f : 3.0f;
    t->work[CREATURE2_WORK_STRAIGHT] = fast ? 56 : 120;
    t->floats[CREATURE2_FLOAT_SPEED_CAP] = fast ? 3.0f : 1.5f;
}

int32_t creature2_rest()
{
    // The constant is both the modulus and the offset, so changing it moves both ends: 100 would
    // give 100..199.
    return rng_next() % CREATURE2_REST_BASE + CREATURE2_REST_BASE;
}

void creature2_pick_heading(Task* t)
{
    creature2_aim(t, creature2_headings[rng_below(12)], t->floats[CREATURE2_FLOAT_TURN_RATE]);
}

void creature2_steer(Task* t)
{
    float& speed = t->floats[CREATURE2_FLOAT_SPEED];
    speed += CREATURE2_ACCELERATION;
    if (speed > t->floats[CREATURE2_FLOAT_SPEED_CAP])
        speed = t->floats[CREATURE2_FLOAT_SPEED_CAP];
    float& h = heading(t);
    if (h == target(t))
        return;
    // The turn ends on an exact match, so the step must divide the gap: 90 to 135 takes 15 steps
    // at 3 degrees or 9 at 5.
    h += t->floats[CREATURE2_FLOAT_TURN_STEP];
    if (h > 360.0f)
        h -= 360.0f;
    else if (h < 0.0f)
        h += 360.0f;
}

// The limits and terrain probes of the step are in screen coordinates, so the scroll is taken off
// first and put back afterwards, even when the step reports the end.
bool creature2_update(Task* t)
{
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    t->x -= scroll_x;
    t->y -= scroll_y;
    const bool keep = creature2_step(t);
    t->x += scroll_x;
    t->y += scroll_y;
    return keep;
}

void creature2_queue_draw(Task* t)
{
    if (t->state == CREATURE2_HANGING && !(flag_words[0] & FW0_SCROLL_HELD)) {
        float scroll_x, scroll_y;
        room_get_scroll(t->view, &scroll_x, &scroll_y);
        const float sx = t->x - scroll_x, sy = t->y - scroll_y;
        // Both probes above the body must miss terrain before it lets go; one remaining cell is
        // enough to hold it. Terrain that has moved into the body's middle also shakes it loose.
        bool drop = coll_cell_at(sx + 15.0f, sy - 5.0f) < COLL_TERRAIN_BIT &&
                    coll_cell_at(sx + 25.0f, sy - 5.0f) < COLL_TERRAIN_BIT;
        if (!drop && (coll_rect_hits_terrain(sx + 10.0f, sy + 10.0f, 20, 20) & COLL_TERRAIN_BIT))
            drop = true;
        if (!drop && coll_solidbox_hit_rect(sx + 5.0f, sy - 3.0f, 30.0f, 5.0f, t, 0)) {
            // The box it hangs from moved this frame.
            const CollQueryResult* r = coll_result();
            drop = r->slot[CQ_CARRY_X].f != 0.0f || r->slot[CQ_CARRY_Y].f != 0.0f;
        }
        if (drop)
            creature2_start_drop(t);
    }
    drawq_enqueue_layered(t);
}

void creature2_post_update(Task* t)
{
    // No boxes while dying, so the falling body can neither be struck again nor hurt on contact.
    if (t->state == CREATURE2_DYING)
        return;
    obj_refresh_scroll(t);
    const CreatureRect& b = t->state == CREATURE2_HANGING ? CREATURE2_HANGING_BOX : CREATURE2_FLYING_BOX;
    const float x = t->x - t->draw_x + b.x, y = t->y - t->draw_y + b.y;
    hitbox_add(0, t, x, y, b.width, b.height, 1, HITBOX_CREATURE_BODY);
    // The item removes just the attack box; the body box above stays, so the flyer can still be
    // hit.
    if (inv_count(CREATURE2_ITEM_HARMLESS) < 1)
        hitbox_add(0, t, x, y, b.width, b.height, t->ints[4], HITBOX_CREATURE_ATTACK);
}

bool creature2_hit(Task* t)
{
    const bool fast = t->ints[3] != 0;
    return creature2_take_blow(t, 0, fast ? CREATURE2_FAST_DROP_FLAG : CREATURE2_DROP_FLAG);
}

bool creature2_take_blow(Task* t, int8_t defeat_kind, int32_t drop_flag)
{
    // The spark area follows the same choice of box as the post-update, so the two should change
    // together.
    const HitRule rule = {.spark = t->state == CREATURE2_HANGING ? CREATURE2_HANGING_BOX : CREATURE2_FLYING_BOX,
                          .flash_on = CreatureFlashOn::killing_blow,
                          // A pushed or falling block kills it only while it hangs.
                          .ignore_block = t->state != CREATURE2_HANGING,
                          .fade_ends_here = true,
                          .dying_state = CREATURE2_DYING,
                          .defeat_kind = defeat_kind,
                          .point_x = 20.0f,
                          .point_y = 20.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = drop_flag};
    const float h = heading(t);
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::gone:
        return false;
    case CreatureHit::defeated:
        // Both values draw upright. The dying step then counts up from 0 or down from 360,
        // according to the same test of the heading.
        t->floats[CREATURE2_FLOAT_TUMBLE] = h < 180.0f ? 0.0f : 360.0f;
        break;
    default:
        break;
    }
    return true;
}

void creature2_draw(Task* t)
{
    creature2_draw_row(t, t->floats[CREATURE2_FLOAT_ROW]);
}

void creature2_draw_fast(Task* t)
{
    creature2_draw_row(t, CREATURE2_FAST_ROW);
}
