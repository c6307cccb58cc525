/*
 * Drives a creature that walks upright or rolls as a ball, and that can pass through terrain
 * between levels. Walking leads by chance to curling and rolling; rolling leads to hops, falls
 * and, after a longer time, to uncurling. When a hop comes down, the two landing tests choose
 * between a leap up, a drop through the floor and rolling on. The step slot serves turning and
 * passing alike, so a state that uses it must be entered with the right value. The shown cell, not
 * the state, selects which hit boxes are registered.
 */
#include "creatures/troll.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/solid.h"

namespace {

constexpr float WALK_STEP = 0.08f;
constexpr float ROLL_STEP = 0.22f;
constexpr int32_t DELAY_BASE = 16, DELAY_STEP = 2;
constexpr float OFFSET_UPRIGHT = -12.0f, OFFSET_BALL = -3.0f;
constexpr int32_t WALK_DECIDE = 300, WALK_BACK = 60;
constexpr int32_t UNCURL_AFTER = 600, HOP_AFTER = 60;
constexpr int32_t TURN_WAIT = 10;
// With a gain of 0.25 an update a hop rises for 14 updates and 26.25 pixels in all, a leap for 26
// updates and 87.75 pixels, unless something stops it.
constexpr float HOP_SPEED = -3.5f, LEAP_SPEED = -6.5f;
constexpr float FALL_GAIN = 0.25f, FALL_TOP = 9.0f;
constexpr float FALL_GAP = 10.0f;  // floor this far below or more: it falls
constexpr float ROLL_TICK = 0.5f;  // distance rolled per angle step
constexpr int32_t ANGLE_STEP = 2;
constexpr float SCREEN_RIGHT = 594.0f, SCREEN_BOTTOM = 460.0f;
constexpr float REACH_FRAMES = 60.0f;
constexpr CreatureRect MOVE_BOX = {-2, 0, 44, 40};
constexpr CreatureRect BOX = {0, 0, 40, 40};
constexpr CreatureRect BALL = {0, 0, 39, 40};
constexpr CreatureRect BODY = {0, -6, 39, 46};
constexpr CreatureRect SPARK = {0, -6, 40, 46};
constexpr CreatureRect BURST = {0, -6, 40, 48};
constexpr int32_t BURST_CLASS = 1;
constexpr float DUST_X = 20.0f, DUST_Y = 40.0f, DUST_WIDTH = 40.0f;
constexpr float DROP_Y = 20.0f, DROP_WIDTH = 40.0f;
constexpr int SOUND_BOUNCE = 11, SOUND_BURST = 8;

// The landing tests' strips: above from screen y - 100, 40 clear of 100; below
// from screen y + 80, 35 clear of 100; a solid box must not cover the point 80
// above or 95 below.
constexpr float LEAP_TOP = 100.0f, LEAP_ROOM = 40.0f, LEAP_POINT = -80.0f, LEAP_LIMIT = 100.0f;
constexpr float DROP_TOP = 80.0f, DROP_ROOM = 35.0f, DROP_POINT = 95.0f, DROP_LIMIT = 380.0f;
constexpr int32_t STRIP_DEPTH = 100;

// Passing through: inside terrain while this box finds it, out once the taller one does not.
constexpr CreatureRect PASS_IN = {10, 10, 20, 30};
// This box starts 22 pixels higher than PASS_IN and ends at the same height, so the troll counts
// as through only when there is also room above its head.
constexpr CreatureRect PASS_OUT = {10, -12, 20, 52};

enum : int32_t { PASS_BEFORE = 0, PASS_INSIDE = 1, PASS_THROUGH = 2 };

const CreatureLook troll_look = {
    .work_slots = 7,
    .float_slots = 5,
    .update = troll_update,
    .after_hit = troll_hit,
    .draw = troll_draw,
    .post_update = troll_post_update,
};

int32_t delay(const Task* t)
{
    return t->work[TROLL_WORK_DELAY];
}

float roll_speed(const Task* t)
{
    return t->floats[TROLL_FLOAT_ROLL];
}

void dust(Task* t, uint8_t kind)
{
    fx_spawn_dust_burst(t, kind, t->x + DUST_X, t->y + DUST_Y, DUST_WIDTH);
}

void bounce_sound()
{
    se_play(SOUND_BOUNCE, CREATURE_SOUND_PRIORITY);
}

float floor_gap(Task* t)
{
    return coll_floor_distance(nullptr, t, BOX.x, BOX.y, int32_t(BOX.width), int32_t(BOX.height));
}

bool solid(const CreatureRect& r, float sx, float sy)
{
    return creature_terrain(coll_rect_solid(sx + r.x, sy + r.y, int32_t(r.width), int32_t(r.height)));
}

void hop(Task* t)
{
    t->floats[TROLL_FLOAT_VY] = HOP_SPEED;
    t->state = TROLL_HOPPING;
    dust(t, 0);
}

// The picture turns 2 degrees for every half pixel rolled, the way it rolls.
void turn_picture(Task* t)
{
    // At level 0 the speed is 0.22, so the sum goes 0.22, 0.44, 0.66 and the picture turns on the
    // third update. The remainder is dropped, and one update turns it by one step at most.
    float& rolled = t->floats[TROLL_FLOAT_ROLLED];
    int32_t& angle = t->work[TROLL_WORK_ANGLE];
    if (creature_facing_right(t)) {
        rolled += roll_speed(t);
        if (rolled > ROLL_TICK) {
            angle += ANGLE_STEP;
            if (angle > 360)
                angle -= 360;
            rolled = 0.0f;
        }
    } else {
        rolled -= roll_speed(t);
        if (rolled < -ROLL_TICK) {
            angle -= ANGLE_STEP;
            if (angle < 0)
                angle += 360;
            rolled = 0.0f;
        }
    }
}

// The sideways move in the air, held within the screen; a wall (when tested) turns it back.
void fly_across(Task* t, bool test_wall)
{
    const bool right = creature_facing_right(t);
    t->x += right ? roll_speed(t) : -roll_speed(t);
    const float sx = creature_screen_x(t);
    // At the screen's edge the troll is held in place without changing its facing, and no wall is
    // tested in that update.
    if (right ? sx > SCREEN_RIGHT : sx < 0.0f) {
        t->x = t->draw_x + (right ? SCREEN_RIGHT : 0.0f);
    } else if (test_wall) {
        // The box is one pixel wider on each side than BOX, so a wall is noticed at a touch.
        // Facing right a negative distance is an overlap, facing left a positive one; adding it
        // moves the troll clear.
        const float d = coll_wall_distance(nullptr, t, BOX.x - 1.0f, BOX.y, uint8_t(right), int32_t(BOX.width + 2.0f),
                                           int32_t(BOX.height));
        if (right ? d < 0.0f : d > 0.0f) {
            t->work[CREATURE_WORK_FACING] ^= 1;
            t->x += d;
            bounce_sound();
        }
    }
    turn_picture(t);
}

// The fall: false once below the screen's bottom (the troll ends undefeated).
bool fall(Task* t)
{
    float& vy = t->floats[TROLL_FLOAT_VY];
    // The move uses the speed from before the gain, so the first update of a hop rises by the full
    // 3.5 pixels. The speed stops growing at 9.
    t->y += vy;
    if (vy < FALL_TOP)
        vy += FALL_GAIN;
    const float sy = creature_screen_y(t);
    // The top of the screen stops the rise, but the speed is kept and gravity goes on working on
    // it.
    if (sy < 0.0f)
        t->y = t->draw_y;
    return sy <= SCREEN_BOTTOM;
}

void walk(Task* t)
{
    t->work[TROLL_WORK_WALKED]++;
    const CreatureRect& m = MOVE_BOX;
    if (coll_move_simple(uint8_t(creature_facing_right(t)), t, t->floats[TROLL_FLOAT_WALK], m.x, m.y, m.width, m.height)) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[TROLL_WORK_STEP] = 0;
        t->anim_seq = TROLL_CELL_TURN;
        t->state = TROLL_TURNING;
        return;
    }
    if (creature_timer_over(t, delay(t)))
        t->anim_seq = uint16_t((t->anim_seq + 1) % TROLL_CELL_TURN);
    // The first choice comes on update 301, with two numbers in ten leading to a curl. A refusal
    // sets the count back to 241, so the next choice follows 60 updates later.
    if (t->work[TROLL_WORK_WALKED] > WALK_DECIDE) {
        if (creature_draw_among(rng_below(10), {1, 7})) {
            t->work[CREATURE_WORK_TIMER] = 0;
            t->anim_seq = TROLL_CELL_CURL;
            t->state = TROLL_CURLING;
        } else {
            t->work[TROLL_WORK_WALKED] -= WALK_BACK;
        }
    }
}

void turn(Task* t)
{
    if (!creature_timer_over(t, delay(t)))
        return;
    // The first delay ends with the change of facing, the second with walking. walk() zeroes the
    // step on entry.
    const int32_t step = ++t->work[TROLL_WORK_STEP];
    if (step == 1) {
        creature_turn(t);
    } else if (step == 2) {
        t->anim_seq = 0;
        t->state = TROLL_WALKING;
    }
}

void curl(Task* t)
{
    if (!creature_timer_over(t, delay(t)))
        return;
    t->anim_seq++;
    // Three steps lead past the curling cells; the cell reached then stays on while the ball
    // rolls, with the ball's own drawing offset.
    if (t->anim_seq > TROLL_CELL_CURL + 2) {
        t->floats[TROLL_FLOAT_ROLLED] = 0.0f;
        t->floats[TROLL_FLOAT_OFFSET] = OFFSET_BALL;
        t->state = TROLL_ROLLING;
    }
}

void roll(Task* t)
{
    int32_t& wait = t->work[TROLL_WORK_TURN_WAIT];
    if (wait > 0)
        wait--;
    const int32_t counter = t->work[CREATURE_WORK_TIMER];
    const bool upright = t->work[TROLL_WORK_ANGLE] == 0;
    // The angle must be exactly 0, since the upright cells are drawn with the same angle slot.
    // This test stands before the hop because a count above 600 also passes the hop's limit.
    if (counter > UNCURL_AFTER && upright && creature_draw_among(rng_below(10), {1, 4, 7, 9})) {
        t->work[CREATURE_WORK_TIMER] = 0;
        // Bounces flip only the facing slot, not the mirroring, as a turning ball need not be
        // mirrored. Before it stands up again, the facing is taken from the mirroring so that it
        // walks the way it looks.
        t->work[CREATURE_WORK_FACING] = t->orient != 0;
        t->state = TROLL_UNCURLING;
        return;
    }
    // hop() does not reset the timer, so hopping does not put off the uncurling. Once past 600,
    // four numbers in ten uncurl, and four in ten of the rest hop: 24 in a hundred.
    if (counter > HOP_AFTER && upright && creature_draw_among(rng_below(10), {1, 4, 7, 9})) {
        hop(t);
        return;
    }
    // Rolling off an edge enters passing at its last phase, where walls and floor count at once,
    // and the troll keeps its ordinary depth. The speed starts at 0 so that nothing is left from
    // an earlier hop.
    if (floor_gap(t) >= FALL_GAP) {
        t->floats[TROLL_FLOAT_VY] = 0.0f;
        t->work[TROLL_WORK_STEP] = PASS_THROUGH;
        t->state = TROLL_PASSING;
        return;
    }
    const CreatureRect& m = MOVE_BOX;
    if (coll_move_simple(uint8_t(creature_facing_right(t)), t, roll_speed(t), m.x, m.y, m.width, m.height)) {
        // A second wall within the next nine updates means the ball is caught in a narrow place,
        // so it hops instead of turning back and forth.
        if (wait < 1) {
            t->work[CREATURE_WORK_FACING] ^= 1;
            t->floats[TROLL_FLOAT_ROLLED] = 0.0f;
            wait = TURN_WAIT;
        } else {
            hop(t);
        }
        return;
    }
    turn_picture(t);
}

void pass_at_front(Task* t, int32_t phase)
{
    t->work[TROLL_WORK_STEP] = phase;
    t->state = TROLL_PASSING;
    // Drawn in front while it crosses terrain; pass_through() restores the ordinary depth on
    // landing.
    creature_set_depth(t, foreground_depth);
}

void land(Task* t, float d)
{
    t->y += d;
    bounce_sound();
}

bool hop_on(Task* t)
{
    fly_across(t, true);
    if (!fall(t))
        return false;
    const float up = coll_ceiling_distance(t, BOX.x, BOX.y, int32_t(BOX.width));
    if (up > 0.0f)
        t->y += up;
    const float d = floor_gap(t);
    if (d >= 0.0f)
        return true;
    // Five numbers in ten try the way up first. The other way is tested only when the first is
    // closed, so either can happen whenever it is the only one open.
    const bool up_first = creature_draw_among(rng_below(10), {0, 2, 3, 6, 8});
    bool leap = false, drop = false;
    if (up_first) {
        leap = troll_can_leap_up(t);
        drop = !leap && troll_can_drop_down(t);
    } else {
        drop = troll_can_drop_down(t);
        leap = !drop && troll_can_leap_up(t);
    }
    if (leap) {
        // The troll is set back on the floor before the leap, so it starts from the surface and
        // not from inside it.
        land(t, d);
        t->floats[TROLL_FLOAT_VY] = LEAP_SPEED;
        pass_at_front(t, PASS_BEFORE);
        dust(t, 1);
    } else if (drop) {
        // Neither height nor speed is corrected here: the troll simply keeps falling, now without
        // a floor test until it is through.
        pass_at_front(t, PASS_BEFORE);
    } else {
        land(t, d);
        t->floats[TROLL_FLOAT_VY] = 0.0f;
        t->state = TROLL_ROLLING;
        dust(t, 1);
    }
    return true;
}

bool pass_through(Task* t)
{
    int32_t& phase = t->work[TROLL_WORK_STEP];
    // Walls are left untested before and inside the terrain, since the terrain being crossed would
    // itself turn the troll back.
    fly_across(t, phase > PASS_INSIDE);
    if (!fall(t))
        return false;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // The phases go one way and by one at most in an update. The floor counts only in the last, so
    // the terrain being crossed cannot catch the troll halfway.
    if (phase == PASS_BEFORE) {
        if (solid(PASS_IN, sx, sy))
            phase = PASS_INSIDE;
    } else if (phase == PASS_INSIDE) {
        if (!solid(PASS_OUT, sx, sy))
            phase = PASS_THROUGH;
    } else {
        const float d = floor_gap(t);
        if (d < 0.0f) {
            land(t, d);
            creature_set_depth(t, object_depth_base + troll_look.depth_offset);
            t->state = TROLL_ROLLING;
            dust(t, 0);
        }
    }
    return true;
}

void uncurl(Task* t)
{
    if (!creature_timer_over(t, delay(t)))
        return;
    // The curl played backwards. The upright offset returns with the first step, and once below
    // the first curling cell the walk starts with a fresh count.
    t->anim_seq--;
    t->floats[TROLL_FLOAT_OFFSET] = OFFSET_UPRIGHT;
    if (t->anim_seq < TROLL_CELL_CURL) {
        t->work[TROLL_WORK_WALKED] = 0;
        t->work[TROLL_WORK_STEP] = 0;
        t->anim_seq = 0;
        t->state = TROLL_WALKING;
    }
}

bool die(Task* t)
{
    // Full alpha marks the first dying update, so the burst, the sound and the drop happen before
    // the fade begins.
    const bool first = creature_alpha(t) == 255;
    if (first) {
        const CreatureRect& b = BURST;
        fx_spawn_burst_particles(t->list, t->view, BURST_CLASS, t->x + b.x, t->y + b.y, b.width, b.height);
        fx_spawn_shatter_pieces(t->list, t->view, BURST_CLASS, t->x + b.x, t->y + b.y, b.width, b.height);
        se_play(SOUND_BURST, CREATURE_SOUND_PRIORITY);
        drop_spawn(t, t->ints[1], 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    }
    return creature_dying_step(t, first);
}

// A weapon that struck the rolled-up ball's target only clanks.
int32_t glancing_blow(Task* t, int32_t damage)
{
    // 1 is also the value troll_post_update gives the ball's target box, so the curled troll takes
    // no damage from such a blow.
    return t->attack_hit == 1 ? 0 : damage;
}

// The strip a landing test looks along: ahead of the troll, reach wide.
struct Strip {
    float x, width;
};
Strip strip(const Task* t)
{
    // The reach is the distance rolled in 60 updates: 13.2 pixels at level 0, cut to a strip 13
    // wide, and 39.6 at level 2, cut to 39.
    const float reach = roll_speed(t) * REACH_FRAMES;
    const float sx = creature_screen_x(t);
    return {creature_facing_right(t) ? sx + float(BOX.width) : sx - reach, float(int32_t(reach))};
}

// Open room at the strip's top, terrain somewhere in its full depth, and no solid box at the point.
bool landing_clear(const Task* t, float top, float room, float point_y)
{
    const Strip s = strip(t);
    const int32_t w = int32_t(s.width);
    const float reach = roll_speed(t) * REACH_FRAMES;
    // For a leap from screen y 200, y 100 to 140 must be open and terrain must lie within 100 to
    // 200, hence below 140; the point tested is at 120. For a drop from there, 280 to 315 must be
    // open, with terrain above 380 and the point at 295.
    return !creature_terrain(coll_rect_solid(s.x, top, w, int32_t(room))) &&
           creature_terrain(coll_rect_solid(s.x, top, w, STRIP_DEPTH)) &&
           !coll_solidbox_hit_point(s.x + reach / 2.0f, point_y, nullptr);
}

}  // namespace

void troll_create(Task* t)
{
    creature_init(t, troll_look);
    // Below level 0 the speeds would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    if (t->ints[6] != 0) {
        t->state = TROLL_ROLLING;
        t->anim_seq = TROLL_CELL_BALL;
    }
    // Level 2 gives a cell delay of 12, a walking speed of 0.24 and a rolling speed of 0.66.
    t->work[TROLL_WORK_DELAY] = DELAY_BASE - DELAY_STEP * s;
    t->floats[TROLL_FLOAT_WALK] = WALK_STEP * float(s + 1);
    t->floats[TROLL_FLOAT_ROLL] = ROLL_STEP * float(s + 1);
    t->floats[TROLL_FLOAT_OFFSET] = OFFSET_UPRIGHT;
}

bool troll_can_leap_up(Task* t)
{
    const float sy = creature_screen_y(t);
    // Above this limit the strip starts below the screen's top edge, since it begins 100 pixels
    // higher than the troll.
    return sy > LEAP_LIMIT && landing_clear(t, sy - LEAP_TOP, LEAP_ROOM, sy + LEAP_POINT);
}

bool troll_can_drop_down(Task* t)
{
    const float sy = creature_screen_y(t);
    // At 380 the strip would start at 460, the height below which fall() ends the troll, so no
    // drop is begun that low.
    return sy < DROP_LIMIT && landing_clear(t, sy + DROP_TOP, DROP_ROOM, sy + DROP_POINT);
}

bool troll_update(Task* t)
{
    obj_refresh_scroll(t);
    // Counted before the state runs and in every state, so the time in the air also counts towards
    // the ball's next hop or uncurling.
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case TROLL_WALKING:
        walk(t);
        return true;
    case TROLL_TURNING:
        turn(t);
        return true;
    case TROLL_CURLING:
        curl(t);
        return true;
    case TROLL_ROLLING:
        roll(t);
        return true;
    case TROLL_HOPPING:
        return hop_on(t);
    case TROLL_PASSING:
        return pass_through(t);
    case TROLL_UNCURLING:
        uncurl(t);
        return true;
    case TROLL_DYING:
        return die(t);
    default:
        return true;
    }
}

void troll_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    // While curling or uncurling it still has the upright body and its contact value from ints[4].
    // Only the ball cell swaps these for a target that turns blows aside and an attack of its own,
    // with the value from ints[7].
    if (t->anim_seq != TROLL_CELL_BALL) {
        creature_register_pair(t, BODY, t->ints[4]);
        return;
    }
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t) + BALL.x, sy = creature_screen_y(t) + BALL.y;
    hitbox_add(0, t, sx, sy, BALL.width, BALL.height, 1, HITBOX_WEAPON_TARGET);
    hitbox_add(0, t, sx, sy, BALL.width, BALL.height, t->ints[7], HITBOX_CREATURE_ATTACK);
}

bool troll_hit(Task* t)
{
    // Defeat kind -1 goes with die(), which makes the burst and the drop itself.
    const HitRule rule = {.spark = SPARK,
                          .guard_sound = true,
                          .before_damage = glancing_blow,
                          .dying_state = TROLL_DYING,
                          .defeat_kind = -1};
    creature_after_hit(t, rule);
    return true;
}

void troll_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(TROLL_SET, t->anim_seq, t, uint16_t(t->work[TROLL_WORK_ANGLE]), 1.0f, 1.0f, 0.0f, 0.0f, -6.0f,
                   t->floats[TROLL_FLOAT_OFFSET]);
}
