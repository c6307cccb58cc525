/*
 * Runs a ground creature that stands, preens, looks about and walks until it sees the player, then
 * winds up, leaps backwards and swoops along a parabola through the place where the player was.
 * The update advances a shared counter and calls one function per state; those functions change
 * state themselves, mostly through enter, which restarts the counter and the animation. Sight
 * checks in the ground states lead to the wind-up, and from there the attack runs its course until
 * the creature leaves the screen or is defeated. Speeds and durations come from one level, set at
 * creation.
 */
#include "creatures/cockatrice.h"

#include <algorithm>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"

namespace {

constexpr CreatureRect BODY = {5, 5, 30, 30};
constexpr CreatureRect FEET = {10, 10, 20, 30};
constexpr float LATE_SHIFT = 320.0f;
constexpr int32_t STAND_FRAMES = 120;
constexpr int32_t WALK_FRAMES = 80;
constexpr int32_t WIND_UP_FRAMES = 5;
// The counter gains 2 per frame in these states. At level 0 the factor is 1.25, so the climb lasts
// 100 counts (50 frames) and the swoop starts once 200 counts are passed.
constexpr float LEAP_FRAMES = 160.0f, HANG_FRAMES = 80.0f;  // times the duration factor, in counts
// Bounds on the cockatrice's y minus the player's: the player may be less than 10 px lower or less
// than 28 px higher.
constexpr float SIGHT_ABOVE = -10.0f, SIGHT_BELOW = 28.0f;
constexpr float SIGHT_X = 20.0f, SIGHT_LOW_Y = 10.0f;
constexpr int32_t SIGHT_STRIP = 8;
constexpr float DRAW_OFFSET = -10.0f;
constexpr float FALL_GRAVITY = 0.35f, FALL_MAX = 10.0f;
constexpr float DRIFT_RIGHT_MAX = 580.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 440.0f;
constexpr CreatureSound LEAP_SOUND = {28, 1.0f, -30.0f};

const CreatureLook cockatrice_look = {
    .late_shift_u = LATE_SHIFT,
    .shift_slot = COCKATRICE_FLOAT_SHIFT,
    .cells_face = true,
    .work_slots = 4,
    .float_slots = 15,
    .update = cockatrice_update,
    .after_hit = cockatrice_hit,
    .draw = cockatrice_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = cockatrice_post_update,
};

AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[COCKATRICE_PTR_ANIM]);
}

int32_t facing(const Task* t)
{
    return t->work[CREATURE_WORK_FACING];
}

// Sequence `left` + the facing, or 0 when the set lacks it, from key 0.
void play(Task* t, uint16_t left)
{
    creature_play_sequence(model(t), uint16_t(left + (facing(t) == 1 ? 1 : 0)));
}

// A missing model reads as key 0, so callers need no null test of their own.
uint16_t key(Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

void step_anim(Task* t)
{
    if (AnimInstance* m = model(t))
        anim_frame_timer(m, t->floats[COCKATRICE_FLOAT_ANIM]);
}

// A new state on a sequence from its start, counter and loop flag cleared.
void enter(Task* t, int32_t state, uint16_t seq)
{
    t->work[COCKATRICE_WORK_COUNTER] = 0;
    t->work[COCKATRICE_WORK_LOOPED] = 0;
    play(t, seq);
    t->state = state;
}

void wind_up(Task* t)
{
    enter(t, COCKATRICE_WINDING_UP, COCKATRICE_SEQ_WIND_UP);
}

// Turns to the other side when the player is seen there, and winds up.
bool turn_on_sight(Task* t)
{
    if (!cockatrice_sees_player(t, !facing(t)))
        return false;
    // The facing must change before wind_up, because play picks the left or right sequence from
    // it.
    t->work[CREATURE_WORK_FACING] = !facing(t);
    wind_up(t);
    return true;
}

bool wind_up_on_sight(Task* t)
{
    if (!cockatrice_sees_player(t, facing(t)))
        return false;
    wind_up(t);
    return true;
}

void standing(Task* t)
{
    // The frame on which the time runs out neither looks for the player nor steps the animation;
    // it only draws what comes next.
    if (t->work[COCKATRICE_WORK_COUNTER] <= STAND_FRAMES) {
        if (!wind_up_on_sight(t))
            step_anim(t);
        return;
    }
    // Out of ten: two stand on, three preen, two walk and three look about. Standing on takes the
    // counter from 121 to 61, which gives 60 more frames.
    switch (rng_below(10)) {
    case 1:
    case 3:
        t->work[COCKATRICE_WORK_COUNTER] -= 60;
        break;
    case 2:
    case 5:
    case 7:
        enter(t, COCKATRICE_PREENING, COCKATRICE_SEQ_PREEN);
        break;
    case 6:
    case 8:
        enter(t, COCKATRICE_WALKING, COCKATRICE_SEQ_WALK);
        break;
    default:
        enter(t, COCKATRICE_LOOKING, COCKATRICE_SEQ_LOOK);
        break;
    }
}

// Unlike enter, this leaves the counter running, so time spent preening or looking counts towards
// the next stand. After 50 frames of preening about 70 remain.
void stand(Task* t)
{
    t->work[COCKATRICE_WORK_LOOPED] = 0;
    play(t, COCKATRICE_SEQ_STAND);
    t->state = COCKATRICE_STANDING;
}

void preening(Task* t)
{
    step_anim(t);
    // The sequence starts on key 0, so key 0 alone can't mean the end. Passing key 1 sets the
    // flag, and the next key 0 then marks one full loop.
    if (key(t) == 1)
        t->work[COCKATRICE_WORK_LOOPED] = 1;
    else if (key(t) == 0 && t->work[COCKATRICE_WORK_LOOPED])
        stand(t);
}

void looking(Task* t)
{
    step_anim(t);
    const uint16_t k = key(t);
    if (k == 0 && t->work[COCKATRICE_WORK_LOOPED]) {
        stand(t);
    } else if (k == 0 || k == 2) {
        // Keys 0 and 2 look ahead and key 1 looks behind, so one loop checks both sides.
        wind_up_on_sight(t);
    } else if (k == 1) {
        // Set before the sight check, because a wind-up started there clears the flag again for
        // its own state.
        t->work[COCKATRICE_WORK_LOOPED] = 1;
        turn_on_sight(t);
    }
}

void winding_up(Task* t)
{
    // The counter goes 2, 4, 6, so the leap starts on the third frame.
    if (t->work[COCKATRICE_WORK_COUNTER] <= WIND_UP_FRAMES)
        return;
    play(t, COCKATRICE_SEQ_LEAP);
    t->floats[COCKATRICE_FLOAT_DRIFT] = t->floats[COCKATRICE_FLOAT_WALK];
    // Besides the leap this serves the dying state, which lets the body fall only when this speed
    // isn't zero.
    t->floats[COCKATRICE_FLOAT_VX] = t->floats[COCKATRICE_FLOAT_WALK];
    t->work[COCKATRICE_WORK_LOOPED] = 0;
    t->work[COCKATRICE_WORK_COUNTER] = 0;
    t->depth = foreground_depth;
    t->z = float(int16_t(foreground_depth));
    t->floats[COCKATRICE_FLOAT_RISE] = 0.0f;
    t->floats[COCKATRICE_FLOAT_VY] = 0.0f;
    t->floats[COCKATRICE_FLOAT_DRAW_X] = DRAW_OFFSET;
    t->floats[COCKATRICE_FLOAT_DRAW_Y] = DRAW_OFFSET;
    creature_play(LEAP_SOUND);
    fx_spawn_dust_burst(t, 0, t->x + 20.0f, t->y + 40.0f, 40.0f);
    t->state = COCKATRICE_LEAPING;
}

// Aims at the player's position at this moment and doesn't follow later moves. Height above or
// below the target is curve x d x d, where d is the horizontal distance left. Starting 96 px to
// the side and 100 px above, halfway at d = 48 it is only 25 px above.
void begin_swoop(Task* t)
{
    t->work[COCKATRICE_WORK_COUNTER] = 0;
    t->floats[COCKATRICE_FLOAT_RISE] = 0.0f;
    t->state = COCKATRICE_SWOOPING;
    // base_x and base_y are room positions like the creature's own x and y, whereas the sight
    // check uses the player's screen position. With no player the creature's own position is the
    // target.
    const float px = player_ref_valid && player_ref ? player_ref->base_x : t->x;
    const float py = player_ref_valid && player_ref ? player_ref->base_y : t->y;
    t->floats[COCKATRICE_FLOAT_TARGET_X] = px;
    t->floats[COCKATRICE_FLOAT_TARGET_Y] = py;
    const float d = t->x - px;
    t->floats[COCKATRICE_FLOAT_DISTANCE] = d;
    // Divides by the swoop length, so d reaches 0 after that many frames: 96 px over 48 frames is
    // -2 px per frame.
    const float step = -d / float(t->work[COCKATRICE_WORK_SWOOP]);
    t->floats[COCKATRICE_FLOAT_STEP] = step;
    t->floats[COCKATRICE_FLOAT_VX] = step;
    // Chosen so that the curve passes through the present position. The test avoids dividing by
    // zero when the player is at the same x.
    t->floats[COCKATRICE_FLOAT_CURVE] = d != 0.0f ? (t->y - py) / (d * d) : 0.0f;
    play(t, COCKATRICE_SEQ_SWOOP);
}

void leaping(Task* t)
{
    step_anim(t);
    const float factor = t->floats[COCKATRICE_FLOAT_ANIM];
    const int32_t counter = t->work[COCKATRICE_WORK_COUNTER];
    if (counter > int32_t(factor * LEAP_FRAMES)) {
        begin_swoop(t);
        return;
    }
    if (counter > int32_t(factor * HANG_FRAMES)) {
        t->floats[COCKATRICE_FLOAT_VY] = 0.0f;
        return;
    }
    float& rise = t->floats[COCKATRICE_FLOAT_RISE];
    // Closes half the gap to the top speed each frame: with a top of 1.25 the rise goes 0.625,
    // 0.9375, 1.09 and so on.
    rise += (t->floats[COCKATRICE_FLOAT_RISE_TOP] - rise) * 0.5f;
    t->floats[COCKATRICE_FLOAT_VY] = -rise;
    t->y -= rise;
    // At the top of the screen the height is held, and the return also skips the sideways drift
    // for that frame.
    if (t->y - t->draw_y < 0.0f) {
        t->y = t->draw_y;
        return;
    }
    const float drift = t->floats[COCKATRICE_FLOAT_DRIFT];
    // Moves against the facing, so it backs away from the player it has seen, held within the
    // screen.
    if (facing(t) == 1)
        t->x = std::max(t->x - drift, t->draw_x);
    else
        t->x = std::min(t->x + drift, t->draw_x + DRIFT_RIGHT_MAX);
}

bool swooping(Task* t)
{
    float& d = t->floats[COCKATRICE_FLOAT_DISTANCE];
    // Nothing stops d at 0: it changes sign and the square makes the path climb again on the far
    // side, mirroring the dive, until the screen test ends it.
    d += t->floats[COCKATRICE_FLOAT_STEP];
    t->x = t->floats[COCKATRICE_FLOAT_TARGET_X] + d;
    const float height = t->floats[COCKATRICE_FLOAT_CURVE] * d * d;
    t->floats[COCKATRICE_FLOAT_HEIGHT] = height;
    const float y = t->floats[COCKATRICE_FLOAT_TARGET_Y] + height;
    t->floats[COCKATRICE_FLOAT_VY] = y - t->y;
    t->y = y;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (sy < 0.0f || sy > SCREEN_H || sx < 0.0f || sx > SCREEN_W)
        return false;
    if (!t->work[COCKATRICE_WORK_LOOPED]) {
        // At 2 counts per frame this comes after half the swoop length, 24 frames out of 48,
        // midway to the target. Until then the swoop pose isn't stepped; afterwards the leap
        // sequence plays.
        if (t->work[COCKATRICE_WORK_COUNTER] >= t->work[COCKATRICE_WORK_SWOOP]) {
            t->work[COCKATRICE_WORK_COUNTER] = 0;
            t->work[COCKATRICE_WORK_LOOPED] = 1;
            creature_play(LEAP_SOUND);
            play(t, COCKATRICE_SEQ_LEAP);
        }
    } else {
        step_anim(t);
    }
    return true;
}

bool dying(Task* t)
{
    // The released facing marks that the death has begun. play must come before it is set, since
    // it still needs the real facing to choose the sequence.
    const bool first = facing(t) != COCKATRICE_FACING_RELEASED;
    if (first) {
        play(t, COCKATRICE_SEQ_DEAD);
        t->work[CREATURE_WORK_FACING] = COCKATRICE_FACING_RELEASED;
    }
    float& vy = t->floats[COCKATRICE_FLOAT_VY];
    const float vx = t->floats[COCKATRICE_FLOAT_VX];
    // Before the first leap the horizontal speed hasn't been set, so a cockatrice defeated on the
    // ground stays where it is. In the air the fall gains 0.35 per frame and stops gaining once it
    // reaches 10.
    if (vx != 0.0f && vy < FALL_MAX)
        vy += FALL_GRAVITY;
    t->x += vx;
    t->y += vy;
    return creature_dying_step(t, first);
}

void walking(Task* t)
{
    // Moves first and reacts to the result; a blocked step leads to a look at both sides before
    // turning back.
    if (coll_move_simple(uint8_t(facing(t) == 1), t, t->floats[COCKATRICE_FLOAT_WALK], FEET.x, FEET.y, FEET.width,
                         FEET.height) != COLL_MOVE_FREE) {
        t->state = COCKATRICE_LOOKING_AT_WALL;
        t->work[COCKATRICE_WORK_COUNTER] = 0;
        play(t, COCKATRICE_SEQ_LOOK);
        return;
    }
    if (wind_up_on_sight(t))
        return;
    // Half the draws stop to stand with a fresh counter. The others take it from 81 to 41, which
    // gives 40 more frames of walking.
    if (t->work[COCKATRICE_WORK_COUNTER] > WALK_FRAMES) {
        switch (rng_below(10)) {
        case 0:
        case 4:
        case 6:
        case 8:
        case 9:
            enter(t, COCKATRICE_STANDING, COCKATRICE_SEQ_STAND);
            return;
        default:
            t->work[COCKATRICE_WORK_COUNTER] -= 40;
            break;
        }
    }
    step_anim(t);
}

void looking_at_wall(Task* t)
{
    step_anim(t);
    const uint16_t k = key(t);
    if (k == 0) {
        wind_up_on_sight(t);
    } else if (k == 1) {
        turn_on_sight(t);
    } else {
        // Past key 1 both sides have been checked without a sighting, so it turns and walks away
        // from the wall.
        t->work[CREATURE_WORK_FACING] = !facing(t);
        enter(t, COCKATRICE_WALKING, COCKATRICE_SEQ_WALK);
    }
}

}  // namespace

bool cockatrice_sees_player(const Task* t, int32_t side)
{
    if (!player_ref_valid || !player_ref)
        return false;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Signed distance in whole pixels; at 0 the player counts as seen from either side.
    const int16_t d = int16_t(int32_t(player_ref->x - sx));
    if (side ? d < 0 : d > 0)
        return false;
    const float dy = sy - player_ref->y;
    if (!(dy > SIGHT_ABOVE && dy < SIGHT_BELOW))
        return false;
    // Two strips 8 px high, 10 px apart, run from the creature to the player. One free of terrain
    // is enough, so a low obstacle across just one of them doesn't hide the player.
    return !(coll_rect_hits_terrain(sx + SIGHT_X, sy, d, SIGHT_STRIP) & COLL_TERRAIN_BIT) ||
           !(coll_rect_hits_terrain(sx + SIGHT_X, sy + SIGHT_LOW_Y, d, SIGHT_STRIP) & COLL_TERRAIN_BIT);
}

void cockatrice_create(Task* t)
{
    creature_init(t, cockatrice_look);
    // The clamp also protects the formulas below: begin_swoop divides by 48 - 4n, so the highest
    // level must stay under 12, and the duration factor needs it under 10. Level 2 gives a swoop
    // of 40, walking speed 1.5, factor 1.0 and top rise 3.75.
    const int32_t n = std::clamp(t->ints[2], 0, int32_t(COCKATRICE_LEVEL_MAX));
    t->ptrs[COCKATRICE_PTR_ANIM] = anim_create(COCKATRICE_SET);
    play(t, COCKATRICE_SEQ_STAND);
    t->work[COCKATRICE_WORK_SWOOP] = 48 - 4 * n;
    t->floats[COCKATRICE_FLOAT_WALK] = float(n + 1) * 0.5f;
    t->floats[COCKATRICE_FLOAT_ANIM] = 1.25f - 0.125f * float(n);
    t->floats[COCKATRICE_FLOAT_RISE_TOP] = float(n + 1) * 1.25f;
    t->floats[COCKATRICE_FLOAT_DRIFT] = float(n + 1) * 0.5f;
}

bool cockatrice_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[COCKATRICE_WORK_COUNTER]++;
    // Relies on the wind-up, leap and swoop states having consecutive values; a state added
    // between them would also count double.
    if (t->state >= COCKATRICE_WINDING_UP && t->state <= COCKATRICE_SWOOPING)
        t->work[COCKATRICE_WORK_COUNTER]++;
    switch (t->state) {
    case COCKATRICE_STANDING:
        standing(t);
        break;
    case COCKATRICE_PREENING:
        preening(t);
        break;
    case COCKATRICE_LOOKING:
        looking(t);
        break;
    case COCKATRICE_WINDING_UP:
        winding_up(t);
        break;
    case COCKATRICE_LEAPING:
        leaping(t);
        break;
    case COCKATRICE_SWOOPING:
        return swooping(t);
    case COCKATRICE_DYING:
        return dying(t);
    case COCKATRICE_WALKING:
        walking(t);
        break;
    case COCKATRICE_LOOKING_AT_WALL:
        looking_at_wall(t);
        break;
    default:
        break;
    }
    return true;
}

void cockatrice_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    // Contact during the swoop uses its own damage, int 5; the other living states use int 4.
    const int32_t damage = t->ints[t->state == COCKATRICE_SWOOPING ? 5 : 4];
    creature_register_pair(t, {.body = BODY, .contact = BODY, .contact_value = damage,
                               .contact_category = HITBOX_BLOCKABLE_SHOT});
}

bool cockatrice_hit(Task* t)
{
    HitRule rule;
    rule.spark = BODY;
    // Covers the states from leaping to dying by their numeric order, so the order of the state
    // values matters here too.
    rule.ignore_block = t->state >= COCKATRICE_LEAPING && t->state <= COCKATRICE_DYING;
    rule.dying_state = COCKATRICE_DYING;
    rule.point_x = 20.0f;
    rule.point_y = 20.0f;
    rule.drop_kind = uint8_t(t->ints[1]);
    rule.drop_flag = t->ints[6];
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        // Removes the offset set at the leap, so the dead pose is drawn at the creature's own
        // position.
        t->floats[COCKATRICE_FLOAT_DRAW_X] = 0.0f;
        t->floats[COCKATRICE_FLOAT_DRAW_Y] = 0.0f;
    }
    return true;
}

// The offset moves only the picture; the boxes registered in cockatrice_post_update stay at the
// unshifted position.
void cockatrice_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_parts(t, model(t), t->floats[COCKATRICE_FLOAT_DRAW_X], t->floats[COCKATRICE_FLOAT_DRAW_Y],
                    t->floats[COCKATRICE_FLOAT_SHIFT], 0.0f, 0);
}
