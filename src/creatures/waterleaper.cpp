/*
 * Runs a spawner that keeps a creature in play, and the creature itself, which drifts in water
 * cells, follows the player's height and leaps. The spawner hands its parameters over through the
 * task push calls, and a pointer with a serial links the two: the creature reports its end into
 * the spawner's alive slot, which the spawner reads to decide what comes next. The creature moves
 * between wandering and chasing by the player's distance, and a leap takes it through a one-frame
 * leaving state into a flight that ends with the task. Its boxes are registered after the update,
 * according to the state reached.
 */
#include "creatures/waterleaper.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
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
#include "world/slot.h"

namespace {

constexpr CreatureParentLink SPAWNER_LINK = {WATERLEAPER_PTR_SPAWNER, WATERLEAPER_WORK_SPAWNER_SERIAL};
constexpr CreatureRect CHASE_BOX = {10, 0, 20, 40};
constexpr CreatureRect BODY = {5, 5, 30, 30};
constexpr CreatureRect BITE = {5, 10, 30, 20};
constexpr float VIEW_H = 480.0f, LOW_EDGE = 440.0f, RIGHT_EDGE = 600.0f;
constexpr float PROBE_X = 20.0f, PROBE_BOTTOM = 39.0f, GRID = 10.0f;
constexpr float DRIFT_STEP = 0.022f, DRIFT_PER_LEVEL = 0.45f, LEAP_PER_LEVEL = 1.75f;
constexpr float PLAYER_MID = 22.0f, MID = 20.0f;
// NEAR and LEAP_REACH are squared distances: 32000 is about 179 pixels and 25600 is 160.
// LEAP_ABOVE is a plain height.
constexpr float NEAR = 32000.0f, LEAP_REACH = 25600.0f, LEAP_ABOVE = 60.0f;
constexpr float GRAVITY = 0.125f, FALL_MAX = 7.0f;
constexpr float HEADING_RIGHT = 6.108652f, HEADING_LEFT = 3.3161256f;  // 350 and 190 degrees
constexpr int32_t ROTATION_RIGHT = 35, ROTATION_LEFT = 315;
constexpr float TILT_LEFT = 135.0f, TILT_RIGHT = 45.0f;
constexpr int32_t WANDER_CHECK = 90, WANDER_BACK = 30, CELL_DELAY = 6;
constexpr int SPLASH_SIZE = 40;
constexpr int SOUND_LEAP = 12, SOUND_BLOCKED = 6;
constexpr uint16_t CELL_LEAP = 2, CELL_DEFEATED = 3;

const CreatureLook leaper_look = {
    .life_param = 2,
    .facing_param = -1,
    .work_slots = 10,
    .float_slots = 4,
    .update = waterleaper_leaper_update,
    .after_hit = waterleaper_leaper_hit,
    .draw = waterleaper_leaper_draw,
    .destroy = waterleaper_leaper_destroy,
    .post_update = waterleaper_leaper_post_update,
};

int32_t& down(Task* t)
{
    return t->work[WATERLEAPER_WORK_DOWN];
}
float& vy(Task* t)
{
    return t->floats[WATERLEAPER_FLOAT_VY];
}

// The spawner's ints 2..6 and the first drift, the spawner last; the creature
// when the pool made one.
Task* send(Task* spawner, int32_t first_down, float y)
{
    // The order of the pushes fixes the numbering: the spawner's ints 2..6 become the creature's
    // 0..4, and first_down becomes its int 5.
    for (int i = 2; i <= 6; i++)
        task_push_int(spawner->ints[i]);
    task_push_int(first_down);
    task_push_ptr(spawner);
    creature_spawn_at(spawner->x, y);
    Task* c = slot_spawn(spawner->list, waterleaper_leaper_create);
    // The null tells the caller to leave the alive slot at 0, as there is no creature that could
    // report its end later.
    if (!creature_made(c))
        return nullptr;
    c->view = spawner->view;
    return c;
}

// Changes the speed by 0.022 a frame up to the limit, so a turn first brakes and then speeds up.
// With a limit of 0.45, going from full speed down to full speed up takes 41 frames.
void drift(Task* t, bool downward)
{
    const float limit = t->floats[WATERLEAPER_FLOAT_DRIFT];
    vy(t) = downward ? std::min(vy(t) + DRIFT_STEP, limit) : std::max(vy(t) - DRIFT_STEP, -limit);
}

enum class Water : uint8_t { in, top_dry, bottom_dry };

// Out of the water it is set on the 10-pixel grid (a row lower when the cell at
// its new top is dry) and stops.
Water water_test(Task* t)
{
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // The top is tested first, so a creature dry at both ends counts as top_dry.
    Water w = Water::top_dry;
    if (coll_cell_at(sx + PROBE_X, sy) == WATERLEAPER_WATER)
        w = coll_cell_at(sx + PROBE_X, sy + PROBE_BOTTOM) == WATERLEAPER_WATER ? Water::in : Water::bottom_dry;
    if (w == Water::in)
        return w;
    t->y = coll_floor10(float(int32_t(t->y)));
    // The screen height is worked out again from the snapped y, because sy was taken before the
    // snap.
    if (coll_cell_at(sx + PROBE_X, t->y - t->draw_y) != WATERLEAPER_WATER)
        t->y += GRID;
    vy(t) = 0.0f;
    return w;
}

// Steps 0, 1, 2 show cells 0, 1, 0, and each return to step 0 flips the mirroring, so a whole
// swimming cycle takes six steps. Both callers raise the cell timer first.
void cell_step(Task* t)
{
    if (!creature_timer_over(t, t->work[WATERLEAPER_WORK_CELL_DELAY]))
        return;
    int32_t& step = t->work[WATERLEAPER_WORK_STEP];
    step = step == 2 ? 0 : step + 1;
    if (step == 0)
        t->orient ^= CREATURE_MIRROR;
    t->anim_seq = step == 1 ? 1 : 0;
}

// The player's distance, squared, with its parts: dx to the player's left edge,
// dy from the creature's middle up to the player's.
struct Reach {
    float dx, dy, d2;
};
Reach reach(const Task* t)
{
    // With no player the distance is put just beyond NEAR, so a wanderer does not start a chase
    // and a chaser gives up.
    if (!creature_player_here())
        return {0.0f, 0.0f, NEAR + 1.0f};
    const float dx = player_ref->base_x - t->x;
    const float dy = player_ref->base_y + PLAYER_MID - (t->y + MID);
    return {dx, dy, dx * dx + dy * dy};
}

bool wandering(Task* t)
{
    t->work[WATERLEAPER_WORK_CELL_TIMER]++;
    int32_t& wander = t->work[WATERLEAPER_WORK_WANDER];
    wander++;
    cell_step(t);
    drift(t, down(t) != 0);
    if (wander > WANDER_CHECK) {
        if (creature_draw_among(rng_below(10), {0, 3, 4})) {
            down(t) ^= 1;
            wander = 0;
        } else {
            // A lost draw sets the count back from 91 to 61, so the next draw comes 30 frames
            // later.
            wander -= WANDER_BACK;
        }
    }
    t->y += vy(t);
    const float sy = creature_screen_y(t);
    if (sy > 0.0f && sy < LOW_EDGE) {
        const Water w = water_test(t);
        if (w != Water::in) {
            wander = 0;
            // A dry top sends it down and a dry bottom sends it up, back toward the water in
            // either case.
            down(t) = w == Water::top_dry ? 1 : 0;
        }
        if (reach(t).d2 < NEAR)
            t->state = WATERLEAPER_CHASING;
        return true;
    }
    // At the view's edge it turns back.
    if (sy < 0.0f) {
        wander = 0;
        // The speed is cleared only while it still drifts outward; a creature already on its way
        // back keeps the speed it has gained.
        if (down(t) == 0) {
            vy(t) = 0.0f;
            down(t) = 1;
        }
    }
    if (sy > LOW_EDGE) {
        wander = 0;
        if (down(t) != 0) {
            vy(t) = 0.0f;
            down(t) = 0;
        }
    }
    return true;
}

void leap(Task* t, float dx)
{
    // Nothing moves yet: the splash, the sound and the first step come with the next update, in
    // leaving().
    t->state = WATERLEAPER_LEAVING;
    t->anim_seq = CELL_LEAP;
    const bool right = dx > 0.0f;
    t->work[WATERLEAPER_WORK_ROTATION] = right ? ROTATION_RIGHT : ROTATION_LEFT;
    // A plain assignment, so it discards whatever mirroring cell_step() had left.
    t->orient = right ? CREATURE_MIRROR : 0;
    const float heading = right ? HEADING_RIGHT : HEADING_LEFT;
    const float speed = t->floats[WATERLEAPER_FLOAT_LEAP_SPEED];
    vy(t) = std::cos(heading) * speed;  // the leap's vx
    t->floats[WATERLEAPER_FLOAT_LEAP_VY] = std::sin(heading) * speed;
}

bool chasing(Task* t)
{
    t->work[WATERLEAPER_WORK_CELL_TIMER]++;
    drift(t, creature_player_here() && t->y <= player_ref->base_y);
    t->y += vy(t);
    const float sy = creature_screen_y(t);
    if (sy <= 0.0f || sy >= LOW_EDGE) {
        // Clamped exactly to the edge: a screen height of -3 adds 3 to y, and 445 takes 5 off. On
        // such a frame the water and the player's distance are not looked at, so it neither leaps
        // nor gives up.
        if (sy < 0.0f)
            t->y -= sy;
        if (sy > LOW_EDGE)
            t->y = t->y - sy + LOW_EDGE;
        return true;
    }
    water_test(t);
    const Reach r = reach(t);
    if (r.d2 > NEAR) {
        t->state = WATERLEAPER_WANDERING;
        // Wandering goes on in the present direction. A speed that water_test() has just cleared
        // counts as downward.
        down(t) = vy(t) >= 0.0f ? 1 : 0;
        t->work[WATERLEAPER_WORK_WANDER] = 0;
    } else if (r.dy > 0.0f && r.dy < LEAP_ABOVE && r.d2 < LEAP_REACH) {
        leap(t, r.dx);
    } else {
        cell_step(t);
    }
    return true;
}

// Lasts a single frame and makes the first step at the launch speeds, before any gravity. Those
// speeds are also given to the debris.
void leaving(Task* t)
{
    creature_set_depth(t, foreground_depth);
    const float vx = vy(t), lvy = t->floats[WATERLEAPER_FLOAT_LEAP_VY];
    fx_spawn_debris_burst(SPLASH_SIZE, t->depth, t->view, 0, creature_screen_x(t) + MID, creature_screen_y(t) + MID, vx,
                          lvy);
    se_play(SOUND_LEAP, CREATURE_SOUND_PRIORITY);
    t->state = WATERLEAPER_LEAPING;
    t->x += vx;
    t->y += lvy;
}

bool leaping(Task* t)
{
    float& lvy = t->floats[WATERLEAPER_FLOAT_LEAP_VY];
    const float vx = vy(t);
    // The cap is tested before gravity is added, so the final fall speed can pass 7 by less than
    // one step of 0.125.
    if (lvy < FALL_MAX)
        lvy += GRAVITY;
    t->x += vx;
    t->y += lvy;
    const float sy = creature_screen_y(t);
    // At the top it is held at the edge but keeps its upward speed, and slides along until gravity
    // turns it. Passing the bottom, or the side it is flying toward, ends the task.
    if (sy < 0.0f)
        t->y -= sy;
    else if (sy > LOW_EDGE)
        return false;
    const float sx = creature_screen_x(t);
    if (vx < 0.0f ? sx < 0.0f : sx > RIGHT_EDGE)
        return false;
    // The body tilts along its path.
    float path = std::atan2(lvy, vx) * 180.0f / float(M_PI);
    if (path < 0.0f)
        path += 360.0f;
    // A path of 350 degrees to the right gives 45 + 350 = 395, brought back to 35, which is the
    // rotation leap() starts with.
    int32_t rotation = int32_t((vx < 0.0f ? TILT_LEFT : TILT_RIGHT) + path);
    if (rotation > 360)
        rotation -= 360;
    t->work[WATERLEAPER_WORK_ROTATION] = rotation;
    return true;
}

}  // namespace

// ---- the spawner ----

void waterleaper_create(Task* t)
{
    creature_spawner_init(t, waterleaper_spawner_update);
    const int32_t mode = t->ints[0];
    t->state = mode == 0 || mode == 1 ? WATERLEAPER_SPAWNER_LIVES : WATERLEAPER_SPAWNER_ONE;
    t->work[WATERLEAPER_SPAWNER_WORK_WAIT] = 0;
    // A first creature the pool did not make counts as gone.
    t->work[WATERLEAPER_SPAWNER_WORK_ALIVE] = send(t, rng_below(2), t->y) ? 1 : 0;
}

bool waterleaper_spawner_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& alive = t->work[WATERLEAPER_SPAWNER_WORK_ALIVE];
    int32_t& wait = t->work[WATERLEAPER_SPAWNER_WORK_WAIT];
    switch (t->state) {
    case WATERLEAPER_SPAWNER_LIVES:
        if (alive == 0) {
            t->state = WATERLEAPER_SPAWNER_WAITING;
            wait = 0;
        }
        return true;
    case WATERLEAPER_SPAWNER_WAITING: {
        if (++wait <= t->ints[1])
            return true;
        const bool from_top = t->ints[0] == 0;
        // One the pool did not make: the wait starts again.
        wait = 0;
        // One from the top starts downward, and one from the bottom, 480 pixels lower, starts
        // upward, so both head into the view.
        if (send(t, from_top ? 1 : 0, from_top ? t->draw_y : t->draw_y + VIEW_H)) {
            t->state = WATERLEAPER_SPAWNER_LIVES;
            alive = 1;
        }
        return true;
    }
    default:
        if (alive != 0)
            return true;
        // The life is set to 0 before the task ends, so that the end runs the placement's actions.
        t->life = 0;
        return false;
    }
}

// ---- the creature ----

void waterleaper_leaper_create(Task* t)
{
    creature_init(t, leaper_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[WATERLEAPER_PTR_SPAWNER]), SPAWNER_LINK);
    // Level 1 gives 2 steps: a cell delay of 5, a drift limit of 0.9 and a leap speed of 3.5.
    const float steps = float(t->ints[1] + 1);
    t->work[WATERLEAPER_WORK_CELL_DELAY] = CELL_DELAY - t->ints[1];
    t->work[WATERLEAPER_WORK_BITE] = 1;
    down(t) = t->ints[5] != 0 ? 1 : 0;
    t->floats[WATERLEAPER_FLOAT_DRIFT] = steps * DRIFT_PER_LEVEL;
    t->floats[WATERLEAPER_FLOAT_LEAP_SPEED] = steps * LEAP_PER_LEVEL;
    t->state = WATERLEAPER_WANDERING;
}

bool waterleaper_leaper_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case WATERLEAPER_WANDERING:
        return wandering(t);
    case WATERLEAPER_CHASING:
        return chasing(t);
    case WATERLEAPER_LEAVING:
        leaving(t);
        return true;
    case WATERLEAPER_LEAPING:
        return leaping(t);
    default: {
        t->anim_seq = CELL_DEFEATED;
        // Full alpha marks the first frame of dying. It is read before the dying step, so that the
        // spawner's actions run just once.
        const bool first = creature_alpha(t) == 255;
        const bool on = creature_dying_step(t, first);
        if (first)
            creature_parent_actions(t, SPAWNER_LINK);
        return on;
    }
    }
}

bool waterleaper_leaper_hit(Task* t)
{
    HitRule rule = {
        .spark = t->state == WATERLEAPER_CHASING ? CHASE_BOX : BODY,
        .dying_state = WATERLEAPER_DYING,
        .point_x = MID,
        .point_y = MID,
        .drop_kind = uint8_t(t->ints[0]),
        .drop_flag = t->ints[4],
    };
    // The shield stopped the bite: no blow counts this frame, and the bite is gone.
    if (t->attack_hit == 1) {
        se_play(SOUND_BLOCKED, CREATURE_SOUND_PRIORITY);
        t->work[WATERLEAPER_WORK_BITE] = 0;
        rule.before_damage = [](Task*, int32_t) { return 0; };
    }
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        t->work[WATERLEAPER_WORK_DEFEATED] = 1;
        // A creature defeated in mid-leap would otherwise keep its tilt in the defeated cell.
        t->work[WATERLEAPER_WORK_ROTATION] = 0;
    }
    return true;
}

void waterleaper_leaper_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    // The chase uses one box for both roles and does not look at the bite flag.
    if (t->state == WATERLEAPER_CHASING) {
        creature_register_pair(t, CHASE_BOX, t->ints[3]);
        return;
    }
    if (t->work[WATERLEAPER_WORK_BITE] != 0) {
        creature_register_pair(t, {.body = BODY,
                                   .contact = BITE,
                                   .contact_value = t->ints[3],
                                   .contact_category = HITBOX_BLOCKABLE_SHOT});
        return;
    }
    obj_refresh_scroll(t);
    // With the bite gone only the body box remains: the creature can still be struck, but carries
    // no contact damage here.
    hitbox_add(0, t, creature_screen_x(t) + BODY.x, creature_screen_y(t) + BODY.y, BODY.width, BODY.height, 0,
               HITBOX_CREATURE_BODY);
}

void waterleaper_leaper_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(WATERLEAPER_SET, t->anim_seq, t, uint16_t(t->work[WATERLEAPER_WORK_ROTATION]), 1.0f, 1.0f, 0.0f,
                   0.0f, 0.0f, 0.0f);
}

void waterleaper_leaper_destroy(Task* t)
{
    // Reported before the release, while the task's slots still hold the link to the spawner.
    creature_report_to_parent(t, SPAWNER_LINK, WATERLEAPER_SPAWNER_WORK_ALIVE, false);
    slot_release(t, t->life);
}
