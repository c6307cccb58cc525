/*
 * Runs a small ground creature as a state machine in which choosing a move and making it are
 * separate. While it walks, a bump, boredom or the player's nearness calls wind_up, which stores
 * the action, its first cell and its starting speed; start_action later turns the stored action
 * into a state. From there leap_step or climb_step moves it until land puts it back on a floor.
 * Several locals change meaning with the state, so a change of state has to leave them as the next
 * one expects. sakushi_update advances the timer and holds the feet to the floor before the
 * state's own step.
 */
#include "creatures/sakushi.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/jiang_shi.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/solid.h"

namespace {

constexpr float SPEED_STEP = 0.78f;
constexpr int32_t PERIOD_BASE = 8;
constexpr int32_t WIND_UP_BASE = 4;
constexpr float REACH_BASE = 40.0f;
constexpr float CELL_Y_GROUND = -16.0f;
constexpr CreatureRect FEET = {10, 0, 20, 40};
constexpr CreatureRect SPARK = {5, 0, 30, 40};
// A gap to the floor above this starts a fall; up to it the creature is simply moved onto the
// floor, so small steps do not interrupt the walk.
constexpr float FALL_START = 9.9f;
constexpr int32_t BORED_AFTER = 120;
constexpr int32_t BORED_RETRY = 30;
constexpr int32_t BUMP_WINDOW = 3;
constexpr int32_t RESTART_COUNT = 30;  // an unknown action walks on with this boredom
constexpr int DRAW_RANGE = 10;
// The player's place: dy = own y less the player's, `ahead` toward the facing.
constexpr float LEVEL_LOW = -40.0f, LEVEL_HIGH = 20.0f;
constexpr float ABOVE_HIGH = 96.0f;
constexpr float BELOW_LOW = -100.0f;
constexpr float SOMERSAULT_LOW_Y = 80.0f;    // screen y above which the first draws somersault
constexpr float SOMERSAULT_HIGH_Y = 390.0f;  // and the others
// Gravity is added before each move, so the first rise is 6.75 px and the whole rise 94.5 px, just
// under ABOVE_HIGH. The high jump below rises about 187 px.
constexpr float LEAP_VY = -7.0f;
constexpr float HIGH_JUMP_VY = -9.8f;
constexpr float LEAP_FALL = 20.0f;  // fallen this far, a leap looks for its floor
constexpr float GRAVITY = 0.25f, FALL_CAP = 7.0f;
constexpr int32_t LEAP_CELL_AT = 5;  // the timer's update on which the leap shows its next cell
constexpr int32_t LEAP_SPIN = 18, CLIMB_SPIN = 15;
constexpr float SIDE_RIGHT = 600.0f;
constexpr float LEAP_LOST_BELOW = 460.0f, CLIMB_LOST_BELOW = 480.0f;
constexpr float LIFT = 20.0f;
constexpr uint8_t TERRAIN = 0x80;
// The drop ahead of a hop: 40..79 px below the feet, over the reach.
constexpr float DROP_GAP = 40.0f, DROP_TOP = 80.0f;
constexpr int32_t DROP_HEIGHT = 39;
constexpr float DROP_POINT_Y = 99.9f;
constexpr float DROP_SHIFT_LEFT = 12.0f, DROP_SHIFT_RIGHT = 24.0f;
constexpr float SCREEN_WIDTH = 640.0f;
constexpr uint16_t CELL_TURN = 4, CELL_LEAP = 5, CELL_HOP = 7, CELL_DEAD = 9;
constexpr uint16_t CELL_LANDED = 1;
constexpr float DUST_X = 20.0f, DUST_Y = 40.0f, DUST_WIDTH = 40.0f;
constexpr CreatureSound SOUND_THUD = {161, 118.0f / 127.0f, 200.0f};
constexpr float DEFEAT_AT = 20.0f;

// The slot counts must stay above the highest index used: 8 for the bump window, 4 for the fallen
// distance.
const CreatureLook sakushi_look = {
    .work_slots = 9,
    .float_slots = 5,
    .update = sakushi_update,
    .after_hit = sakushi_hit,
    .draw = sakushi_draw,
    .post_update = jiang_shi_register_hitboxes,
};

void dust(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + DUST_X, t->y + DUST_Y, DUST_WIDTH);
}

// An action chosen: it starts when the wind-up is over.
void wind_up(Task* t, int32_t action, uint16_t next, float vy)
{
    // The speed is stored already, but it moves nothing until start_action has run; the timer
    // restarts so that the wait is counted from here.
    t->state = SAKUSHI_WINDING_UP;
    t->work[SAKUSHI_WORK_ACTION] = action;
    t->work[SAKUSHI_WORK_NEXT] = next;
    t->floats[SAKUSHI_FLOAT_VY] = vy;
    t->work[CREATURE_WORK_TIMER] = 0;
}

// A jump up or a drop through a platform, from a bump or from boredom.
void climb(Task* t, int32_t action)
{
    if (action == SAKUSHI_ACT_DROP)
        wind_up(t, SAKUSHI_ACT_DROP, CELL_HOP, 0.0f);
    else
        wind_up(t, SAKUSHI_ACT_HIGH_JUMP, CELL_LEAP, HIGH_JUMP_VY);
    t->anim_seq = 0;
}

// The leaps of a player near: the rotation starts from the facing.
void leap(Task* t, int32_t action, uint16_t next, float vy, float fall, bool rotation_full)
{
    wind_up(t, action, next, vy);
    // With upward speed the distance starts at the threshold, so the floor search begins as soon
    // as it descends. A flat hop starts at 0 and must first fall more than 20 px, reached on its
    // 13th update (0.25 x 91 = 22.75), or it could land again on the ledge it leaves.
    t->floats[SAKUSHI_FLOAT_FALL] = fall;
    // Both values draw upright; a spin that counts down starts from 360, one that counts up from
    // 0.
    t->work[SAKUSHI_WORK_ROTATION] = rotation_full ? 360 : 0;
}

void somersault(Task* t)
{
    leap(t, SAKUSHI_ACT_SOMERSAULT, CELL_LEAP, LEAP_VY, LEAP_FALL, creature_facing_right(t));
}

void flat_hop_away(Task* t, uint16_t next)
{
    leap(t, SAKUSHI_ACT_SOMERSAULT, next, 0.0f, 0.0f, creature_facing_right(t));
}

// The band around its own level is tested first, so a player up to 20 px higher makes it retreat,
// and from there to 96 px higher makes it leap ahead.
void player_near(Task* t)
{
    if (!creature_player_here())
        return;
    const bool right = creature_facing_right(t);
    const float dy = t->y - player_ref->base_y;
    const float ahead = right ? player_ref->base_x - t->x : t->x - player_ref->base_x;
    if (!(ahead > 0.0f && ahead < t->floats[SAKUSHI_FLOAT_REACH]))
        return;
    // A side as sakushi_drop_clear takes it: facing right, the side behind is 0, the left.
    const int behind = right ? 0 : 1;
    if (dy > LEVEL_LOW && dy < LEVEL_HIGH) {
        const int r = rng_below(DRAW_RANGE);
        const float sy = creature_screen_y(t);
        // 4 draws in 10 hop flat only at screen y 80 or less, where a rise of 94.5 px would meet
        // the top of the view; the other 6 hop flat down to 390. A blocked drop makes it a
        // somersault in both cases.
        if (creature_draw_among(r, {0, 4, 7, 8})) {
            if (sy > SOMERSAULT_LOW_Y || !sakushi_drop_clear(t, behind))
                somersault(t);
            else
                flat_hop_away(t, CELL_LEAP);
        } else if (sy > SOMERSAULT_HIGH_Y || !sakushi_drop_clear(t, behind)) {
            somersault(t);
        } else {
            flat_hop_away(t, CELL_HOP);
        }
    } else if (dy > 0.0f && dy < ABOVE_HIGH) {
        leap(t, SAKUSHI_ACT_LEAP, CELL_LEAP, LEAP_VY, LEAP_FALL, !right);
    } else if (dy > BELOW_LOW && dy < 0.0f && sakushi_drop_clear(t, right ? 1 : 0)) {
        leap(t, SAKUSHI_ACT_LEAP, CELL_HOP, 0.0f, 0.0f, !right);
    }
}

void walk(Task* t)
{
    // Counts boredom here. climb and player_near overwrite the same slot with an action from 4 to
    // 7, so the test at the end of this function then sees a small number and returns.
    t->work[SAKUSHI_WORK_ACTION]++;
    int32_t& bump = t->work[SAKUSHI_WORK_BUMP];
    const CreatureRect& f = FEET;
    if (coll_move_simple(uint8_t(creature_facing_right(t)), t, t->floats[SAKUSHI_FLOAT_SPEED], f.x, f.y, f.width, f.height) !=
        COLL_MOVE_FREE) {
        // Boxed in soon after a turn: up or down instead of turning for ever.
        int r = -1;
        // Outside the window r stays -1, which is in neither list, so the creature turns.
        if (bump > 0)
            r = rng_below(DRAW_RANGE);
        // A drop needs ground further down. Without it the draw does not become a jump, since the
        // second list holds other numbers, and the creature turns.
        if (creature_draw_among(r, {0, 1, 4}) && coll_find_ground_below(t)) {
            climb(t, SAKUSHI_ACT_DROP);
            bump = 0;
        } else if (creature_draw_among(r, {5, 7, 8})) {
            climb(t, SAKUSHI_ACT_HIGH_JUMP);
            bump = 0;
        } else {
            t->state = SAKUSHI_TURNING;
            t->anim_seq = CELL_TURN;
            t->work[CREATURE_WORK_TIMER] = 0;
            // turn counts its two steps in this slot, so it has to start from 0.
            t->work[SAKUSHI_WORK_NEXT] = 0;
            // A free walking update takes 1 off, so another bump counts as boxed in only on the
            // first three walking updates after the turn.
            bump = BUMP_WINDOW;
        }
    } else {
        if (bump > 0)
            bump--;
        if (creature_timer_over(t, t->work[SAKUSHI_WORK_PERIOD]))
            t->anim_seq = uint16_t((t->anim_seq + 1) % 4);
        player_near(t);
    }
    int32_t& bored = t->work[SAKUSHI_WORK_ACTION];
    // Starting from 0, this is first passed on the 121st walking update; a draw that picks nothing
    // takes the count back to 91, so the next comes 30 updates later. It also runs on the update
    // of a bump, where a climb replaces the turn just begun.
    if (bored <= BORED_AFTER)
        return;
    const int r = rng_below(DRAW_RANGE);
    if (creature_draw_among(r, {0, 1, 4}) && coll_find_ground_below(t))
        climb(t, SAKUSHI_ACT_DROP);
    else if (creature_draw_among(r, {5, 7, 8}))
        climb(t, SAKUSHI_ACT_HIGH_JUMP);
    else
        bored -= BORED_RETRY;
}

// Two equal waits on one cell: the facing flips after the first and walking resumes after the
// second. At level 0 that is 9 + 9 updates.
void turn(Task* t)
{
    if (!creature_timer_over(t, t->work[SAKUSHI_WORK_PERIOD]))
        return;
    const int32_t step = ++t->work[SAKUSHI_WORK_NEXT];
    if (step == 1) {
        creature_turn(t);
    } else if (step == 2) {
        t->anim_seq = 0;
        t->state = SAKUSHI_WALKING;
    }
}

void start_action(Task* t)
{
    if (!creature_timer_over(t, t->work[SAKUSHI_WORK_WIND_UP]))
        return;
    // Read now because the slot is reused below as the countdown to a climb's second cell.
    const int32_t action = t->work[SAKUSHI_WORK_ACTION];
    t->work[SAKUSHI_WORK_PROBE] = 0;
    if (action < SAKUSHI_ACT_LEAP || action > SAKUSHI_ACT_DROP) {
        t->work[SAKUSHI_WORK_ACTION] = RESTART_COUNT;
        t->state = SAKUSHI_WALKING;
        return;
    }
    t->anim_seq = uint16_t(t->work[SAKUSHI_WORK_NEXT]);
    t->work[SAKUSHI_WORK_NEXT] = 0;
    t->work[SAKUSHI_WORK_ACTION] = t->work[SAKUSHI_WORK_PERIOD];
    switch (action) {
    case SAKUSHI_ACT_LEAP:
        t->state = SAKUSHI_LEAPING;
        dust(t, 1);
        break;
    case SAKUSHI_ACT_SOMERSAULT:
        t->state = SAKUSHI_SOMERSAULTING;
        dust(t, creature_facing_right(t) ? 4 : 3);
        break;
    case SAKUSHI_ACT_HIGH_JUMP:
        t->state = SAKUSHI_JUMPING_UP;
        dust(t, 1);
        // Stays in front for the whole climb; climb_step sets the ordinary depth again on landing.
        creature_set_depth(t, foreground_depth);
        break;
    default:
        t->state = SAKUSHI_DROPPING;
        dust(t, 0);
        creature_set_depth(t, foreground_depth);
        creature_play(SOUND_THUD);
        break;
    }
}

// d is the signed floor distance, negative with the feet below the floor, so adding it lifts the
// creature onto it. The rotation is cleared too, or it would walk on tilted.
void land(Task* t, float d, int32_t state)
{
    t->floats[SAKUSHI_FLOAT_VY] = 0.0f;
    t->floats[SAKUSHI_FLOAT_CELL_Y] = CELL_Y_GROUND;
    t->state = state;
    t->anim_seq = 0;
    t->work[SAKUSHI_WORK_PROBE] = 0;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[SAKUSHI_WORK_NEXT] = 0;
    t->work[SAKUSHI_WORK_ROTATION] = 0;
    t->y += d;
}

void thud(Task* t)
{
    dust(t, 0);
    creature_play(SOUND_THUD);
}

// Keeps the rotation within 0..360: at 350 a step of 18 gives 368, stored as 8.
void spin(Task* t, bool clockwise, int32_t step)
{
    int32_t& r = t->work[SAKUSHI_WORK_ROTATION];
    if (clockwise) {
        r += step;
        if (r > 360)
            r -= 360;
    } else {
        r -= step;
        if (r < 0)
            r += 360;
    }
}

// The cap is tested before the addition, so the speed can settle a little above it: a high jump
// from -9.8 reaches 6.95, then 7.2, and stays there.
void fall_faster(Task* t)
{
    float& vy = t->floats[SAKUSHI_FLOAT_VY];
    if (vy < FALL_CAP)
        vy += GRAVITY;
}

// States 4 and 5: false once it has fallen out of the view.
bool leap_step(Task* t)
{
    fall_faster(t);
    const bool right = creature_facing_right(t);
    // A leap goes the way it faces, a somersault the other way: facing left in state 5 compares
    // false with false, so it moves right.
    const bool moving_right = (t->state == SAKUSHI_LEAPING) == right;
    const int32_t timer = t->work[CREATURE_WORK_TIMER];
    if (timer == LEAP_CELL_AT) {
        // The second cell follows the first in the set, 5 to 6 or 7 to 8. The drawing offset
        // changes with it, and the spin begins one update later.
        t->anim_seq++;
        t->floats[SAKUSHI_FLOAT_CELL_Y] = 0.0f;
    } else if (timer > LEAP_CELL_AT) {
        spin(t, moving_right, LEAP_SPIN);
    }
    const float speed = t->floats[SAKUSHI_FLOAT_SPEED];
    t->x += moving_right ? speed : -speed;
    const float sx = creature_screen_x(t);
    if (moving_right ? sx > SIDE_RIGHT : sx < 0.0f) {
        // Held at the side of the view and turned. The direction is derived from the facing, so
        // the turn also sends it back on the next update with the state unchanged.
        t->x = t->draw_x + (moving_right ? SIDE_RIGHT : 0.0f);
        creature_turn(t);
    } else if (!creature_terrain(coll_rect_solid(sx + 18.0f, creature_screen_y(t) + 1.0f, 4, 27))) {
        // The distance is negative inside a wall on the right and positive inside one on the left,
        // so adding it pushes the creature out. This is skipped while the strip through its middle
        // is itself in terrain.
        const float w = coll_wall_distance(nullptr, t, 9.0f, 0.0f, uint8_t(moving_right), 21, 40);
        if (moving_right ? w < 0.0f : w > 0.0f)
            t->x += w;
    }
    const float vy = t->floats[SAKUSHI_FLOAT_VY];
    t->y += vy;
    // While rising it cannot land and counts no fallen distance; it is only held at the top of the
    // view.
    if (vy <= 0.0f) {
        if (creature_screen_y(t) < 0.0f)
            t->y = t->draw_y;
        return true;
    }
    float& fall = t->floats[SAKUSHI_FLOAT_FALL];
    fall += vy;
    if (creature_screen_y(t) > LEAP_LOST_BELOW)
        return false;  // undefeated: the placement stays
    if (fall <= LEAP_FALL)
        return true;
    const int32_t h = t->state == SAKUSHI_LEAPING ? 37 : 38;
    const float d = coll_floor_distance(nullptr, t, 11.0f, 2.0f, 18, h);
    const float fx = creature_screen_x(t) + 10.0f, sy = creature_screen_y(t);
    // Landing needs the feet below a floor and a free space of 19 x 36 px at the corrected height,
    // so it does not settle inside terrain.
    if (d < 0.0f && !creature_terrain(coll_rect_solid(fx, sy + d + 2.0f, 19, 36))) {
        land(t, d, SAKUSHI_LANDED);
        // sy was read before land moved the creature, so sy + d is its present height.
        if (coll_rect_solid(fx, sy + d + 22.0f, 19, 10) > TERRAIN)
            t->y -= LIFT;
        thud(t);
    }
    return true;
}

// States 6 and 7: through a platform, up or down. False once out of the view.
bool climb_step(Task* t)
{
    const bool up = t->state == SAKUSHI_JUMPING_UP;
    fall_faster(t);
    float& vy = t->floats[SAKUSHI_FLOAT_VY];
    int32_t& probe = t->work[SAKUSHI_WORK_PROBE];
    // Past the top of the jump it looks for a floor at once, even if it met no platform on the way
    // up.
    if (up && vy > 0.0f)
        probe = 2;
    t->y += vy;
    // Starts as the walking period, 8 at level 0: the eighth update in the air shows the next cell
    // and the ninth begins the spin.
    int32_t& countdown = t->work[SAKUSHI_WORK_ACTION];
    if (countdown > 0) {
        if (--countdown == 0) {
            t->anim_seq++;
            t->floats[SAKUSHI_FLOAT_CELL_Y] = 0.0f;
            t->work[SAKUSHI_WORK_ROTATION] = 0;
        }
    } else {
        spin(t, creature_facing_right(t) == up, CLIMB_SPIN);
    }
    if (up && creature_screen_y(t) < 0.0f)
        t->y = t->draw_y;
    if (creature_screen_y(t) > CLIMB_LOST_BELOW)
        return false;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Stage 0 waits for terrain at the feet, stage 1 for the whole body to be free again. No floor
    // is looked for before stage 2, so a drop does not land back on the platform it is sinking
    // through.
    switch (probe) {
    case 0:
        if (creature_terrain(coll_rect_solid(sx + 10.0f, sy + 36.0f, 20, 2)))
            probe = 1;
        break;
    case 1:
        if (!creature_terrain(coll_rect_solid(sx + 10.0f, sy + 2.0f, 20, 36)))
            probe = 2;
        break;
    default: {
        // After a drop has landed, the next update raises the zeroed speed to 0.25, which counts
        // as past the top of a jump and sets the probe to 2; that leads to this search again and
        // to the landed state.
        const float d = coll_floor_distance(nullptr, t, 11.0f, 2.0f, 18, 37);
        if (d < 0.0f && !creature_terrain(coll_rect_solid(sx + 11.0f, sy + 2.0f, 18, 20))) {
            // A drop lands into a jump of speed 0, which lands again at once.
            land(t, d, up ? SAKUSHI_LANDED : SAKUSHI_JUMPING_UP);
            creature_set_depth(t, object_depth_base + 6);
            thud(t);
        }
        break;
    }
    }
    return true;
}

}  // namespace

bool sakushi_drop_clear(Task* t, int side)
{
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const float reach = t->floats[SAKUSHI_FLOAT_REACH];
    float x0;
    int32_t w;
    // At screen x 100 with a reach of 40 the right strip covers 140..180 and the left one 60..100.
    // A strip is cut at the edge of the screen: at x 20 the left one is 0..20.
    if (side == 1) {
        x0 = sx + DROP_GAP;
        if (x0 > SCREEN_WIDTH)
            return false;
        w = int32_t(std::min(reach, SCREEN_WIDTH - x0));
    } else {
        x0 = std::max(sx - reach, 0.0f);
        w = int32_t(sx - x0);
    }
    const float y0 = sy + DROP_TOP;
    if (creature_terrain(coll_rect_solid(x0, y0, w, DROP_HEIGHT)))
        return false;
    if (coll_solidbox_hit_point(x0 + float(w) / 2.0f, sy + DROP_POINT_Y, nullptr))
        return false;
    for (float shift : {0.0f, -DROP_SHIFT_LEFT, DROP_SHIFT_RIGHT})
        if (coll_solidbox_hit_rect_any(x0 + shift, y0, float(w), float(DROP_HEIGHT), nullptr))
            return false;
    return true;
}

void sakushi_create(Task* t)
{
    creature_init(t, sakushi_look);
    // Below level 0 the speed would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    const float speed = SPEED_STEP * float(s + 1);
    t->floats[SAKUSHI_FLOAT_SPEED] = speed;
    t->work[SAKUSHI_WORK_PERIOD] = PERIOD_BASE - s;
    t->work[SAKUSHI_WORK_WIND_UP] = WIND_UP_BASE - s;
    // Level 0 reaches 40 px. Level 2 has speed 2.34 and reaches 2.34 x 4 + 40 = 49.36 px.
    t->floats[SAKUSHI_FLOAT_REACH] = speed * float(2 * s) + REACH_BASE;
    t->floats[SAKUSHI_FLOAT_CELL_Y] = CELL_Y_GROUND;
}

bool sakushi_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    // States 0 to 3 stand on a floor, so the order of the enum matters here. A fall started here
    // reaches the switch below in the same update and makes its first step at once.
    if (t->state <= SAKUSHI_LANDED) {
        const CreatureRect& f = FEET;
        const float d = coll_floor_distance(nullptr, t, f.x, f.y, int32_t(f.width), int32_t(f.height));
        if (d > FALL_START) {
            t->floats[SAKUSHI_FLOAT_VY] = 0.0f;
            t->state = SAKUSHI_DROPPING;
            t->anim_seq = CELL_HOP;
        } else if (d != 0.0f) {
            t->y += d;
        }
    }
    switch (t->state) {
    case SAKUSHI_WALKING:
        walk(t);
        return true;
    case SAKUSHI_TURNING:
        turn(t);
        return true;
    case SAKUSHI_WINDING_UP:
        start_action(t);
        return true;
    case SAKUSHI_LANDED:
        if (creature_timer_over(t, t->work[SAKUSHI_WORK_PERIOD])) {
            t->work[SAKUSHI_WORK_ACTION] = 0;
            t->state = SAKUSHI_WALKING;
            t->anim_seq = CELL_LANDED;
        }
        return true;
    case SAKUSHI_LEAPING:
    case SAKUSHI_SOMERSAULTING:
        return leap_step(t);
    case SAKUSHI_JUMPING_UP:
    case SAKUSHI_DROPPING:
        return climb_step(t);
    default: {
        // The other states do not show the dead cell, so it tells the first dying update from the
        // later ones.
        const bool first = t->anim_seq != CELL_DEAD;
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

bool sakushi_hit(Task* t)
{
    const HitRule rule = {.spark = SPARK,
                          .dying_state = SAKUSHI_DYING,
                          .point_x = DEFEAT_AT,
                          .point_y = DEFEAT_AT,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    creature_after_hit(t, rule);
    return true;
}

void sakushi_draw(Task* t)
{
    gx_set_blend_preset(2);
    // spin and land keep the rotation from going negative, so the cast to unsigned keeps its
    // value.
    anim_draw_cell(SAKUSHI_SET, t->anim_seq, t, uint16_t(t->work[SAKUSHI_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                   t->floats[SAKUSHI_FLOAT_CELL_Y]);
}
