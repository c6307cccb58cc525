/*
 * Runs a wall emitter on its timers and flies the four kinds of shot it spawns. Each spawn pushes
 * seven values that the shot reads back as ints 0 to 6: facing, speed level, damage, two texel
 * shifts, cell set and first cell. A shot's creator calls shot_init first, since the spread and
 * homer set-ups read the speed it stores, then fills slots whose meaning differs by kind. Updates
 * move the shot, post-updates register its boxes at the new place, and evegxx_shot_hit hands a
 * destroyed roller or homer over to the fade in its update.
 */
#include "creatures/evegxx.h"

#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr uint8_t FULL = 255;
constexpr float DEG = 3.14159265358979f / 180.0f;
constexpr int32_t MUZZLE_FRAMES = 4;  // the bolt shows its muzzle cell 5 updates
constexpr int32_t CYCLE_FRAMES = 4;
constexpr uint16_t CYCLE[] = {19, 20, 21, 20, 19, 18};
// Pixels per update at speed level 0. shot_init multiplies them by s + 1, so a bolt at level 3
// moves 4 x 1.75 = 7 px.
constexpr float BOLT_STEP = 1.75f, SPREAD_STEP = 1.75f, ROLLER_STEP = 0.45f, HOMER_STEP = 0.78f;
constexpr int SPREAD_DIRECTIONS = 17;
// A fan of 30 degrees centred on the facing. Facing right, step 0 gives 345 and step 16 gives 345
// + 30 = 375, wrapped to 15; facing left it runs from 165 to 195.
constexpr float SPREAD_FIRST_RIGHT = 345.0f, SPREAD_FIRST_LEFT = 165.0f, SPREAD_APART = 1.875f;
constexpr float SHOT_LOWER = 10.0f, ROLLER_LEFT = -10.0f, ROLLER_RIGHT = 30.0f;
// A gap below 10 px does not start a fall. The fall speed gains 0.25 an update, so it takes 16
// updates from 0 to the limit of 4.
constexpr float ROLLER_FALL_MAX = 4.0f, ROLLER_GRAVITY = 0.25f, ROLLER_NO_FLOOR = 10.0f;
constexpr float HOMER_ACCEL = 0.025f, HOMER_TURN = 3.0f;
constexpr int32_t HOMER_TURN_BASE = 10;
// The bolt's limits apply to its x, while BOLT_BOX lies 10 to 30 px to the right of that: at x 620
// the box spans 630 to 650, at x -20 it spans -10 to 10.
constexpr float BOLT_LEFT = -20.0f, BOLT_RIGHT = 620.0f, SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr CreatureRect BOLT_BOX = {10, 5, 20, 10};
constexpr CreatureRect SHOT_BOX = {-7, -7, 13, 13};
constexpr float SHOT_DRAW = -10.0f;
constexpr float QUIET = 100.0f / 127.0f;
constexpr CreatureSound SOUND_BOLT = {71, 1.0f, 75.0f}, SOUND_SPREAD = {71, 1.0f, 50.0f},
                        SOUND_HOMER = {9, 1.0f, 75.0f}, SOUND_LAND = {36, 1.0f, -75.0f},
                        SOUND_CLANG = {7, QUIET, 0.0f}, SOUND_BLOCKED = {6, QUIET, 0.0f},
                        SOUND_HURT = {CREATURE_SOUND_HURT, QUIET, 0.0f};

// The all-zero colour means alpha 0, so evegxx_draw shows nothing until the first shot raises it.
const CreatureLook emitter_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .life_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = evegxx_update,
    .draw = evegxx_draw,
    .destroy = obj_destroy_release_slot,
};

// Five work and eight float slots cover the highest shot indexes, 4 and 7; a new index needs a
// larger count here.
CreatureLook shot_look(bool front, TaskBoolFn update, TaskFn post_update, TaskFn draw)
{
    return {
        .front = front,
        .life_param = -1,
        .work_slots = 5,
        .float_slots = 8,
        .update = update,
        .after_hit = evegxx_shot_hit,
        .draw = draw,
        .post_update = post_update,
    };
}

// Work slot 1 is a shot's drawing rotation: the facing is read from its argument.
bool right(const Task* t)
{
    return t->ints[0] != 0;
}
// World x less the scroll held in draw_x, which is why the updates call obj_refresh_scroll before
// they test the screen edges.
float sx(const Task* t)
{
    return t->x - t->draw_x;
}
float sy(const Task* t)
{
    return t->y - t->draw_y;
}
bool off_screen(const Task* t)
{
    return sx(t) < 0.0f || sx(t) > SCREEN_W || sy(t) < 0.0f || sy(t) > SCREEN_H;
}

// The common set-up of a shot from its seven arguments; its speed is this step
// times (s + 1).
void shot_init(Task* t, const CreatureLook& look, float step)
{
    creature_init(t, look);
    t->work[EVEGXX_SHOT_WORK_ROTATION] = 0;
    t->anim_seq = uint16_t(t->ints[6]);
    t->floats[EVEGXX_SHOT_FLOAT_SPEED] = float(t->ints[1] + 1) * step;
    // The shift is a signed 16-bit value carried in a wider int; the cast restores its sign, so
    // 65526 becomes -10.
    t->floats[EVEGXX_SHOT_FLOAT_SHIFT] = float(int16_t(t->ints[3]));
    t->floats[EVEGXX_SHOT_FLOAT_SHIFT + 1] = float(int16_t(t->ints[4]));
}

// A destroyed or stopped shot: the slot released at the first step, then the fade.
bool fade_step(Task* t)
{
    // Alpha is 255 only before the first subtraction, which keeps the release to a single call.
    if (creature_alpha(t) == FULL)
        slot_release(t, t->life);
    if (creature_alpha(t) == 0)
        return false;
    // There is no clamp as in the emitter's flash: the fade step has to divide 255 evenly, or the
    // byte would wrap past 0 and miss the end test above.
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] - CREATURE_FADE_STEP);
    return true;
}

// The projectile box and a second box (category, value) on the shot's rectangle.
void shot_boxes(Task* t, int32_t second_category, int32_t second_value)
{
    // Both boxes share one rectangle. A negative category leaves the second out, as the spread
    // shot does; the roller and the homer each pass their own.
    creature_register_shot_box(t, SHOT_BOX, t->ints[2]);
    if (second_category >= 0)
        hitbox_add(0, t, sx(t) + SHOT_BOX.x, sy(t) + SHOT_BOX.y, SHOT_BOX.width, SHOT_BOX.height, second_value,
                   second_category);
}

// d is negative, the depth sunk into the floor, so adding it lifts the roller: d = -3 moves it up
// 3 px. The start state doubles as rolling, so landing returns to it.
void roller_land(Task* t, float d)
{
    creature_play(SOUND_LAND);
    t->state = EVEGXX_SHOT_START;
    t->y += d;
}

float roller_floor(Task* t)
{
    return coll_floor_distance(nullptr, t, -5.0f, 2.0f, 9, 8);
}

}  // namespace

void evegxx_create(Task* t)
{
    creature_init(t, emitter_look);
    t->anim_seq = EVEGXX_CELL_FLASH;
    // The count starts high so that the first shot already passes p4. With p4 = 2 it becomes 13
    // and the volley ends after one shot; later volleys count 1, 2, 3 and fire three.
    t->work[EVEGXX_WORK_FIRED] = EVEGXX_FIRST_VOLLEY_COUNT;
    t->floats[EVEGXX_FLOAT_SHIFT] = float(int16_t(t->ints[7]));
    t->floats[EVEGXX_FLOAT_SHIFT + 1] = float(int16_t(t->ints[8]));
}

bool evegxx_update(Task* t)
{
    // The flash fades in whatever state the emitter is, so it dies away during the delay as well
    // as between shots.
    if (creature_alpha(t) != 0)
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(c[3] < CREATURE_FADE_STEP ? 0 : c[3] - CREATURE_FADE_STEP);
    int32_t& counter = t->work[EVEGXX_WORK_COUNTER];
    switch (t->state) {
    case EVEGXX_WAITING:
        if (flag_run_conditions(t)) {
            counter = 0;
            t->state = EVEGXX_DELAY;
        }
        return true;
    case EVEGXX_DELAY:
        if (!flag_run_conditions(t))
            t->state = EVEGXX_WAITING;
        // The counter has to pass p2: with p2 = 0 the delay ends on its first update, with p2 = 30
        // on the 31st.
        if (++counter > t->ints[2]) {
            counter = 0;
            t->state = EVEGXX_FIRING;
        }
        return true;
    case EVEGXX_FIRING: {
        // The placement's conditions are not tested here, so a volley once begun runs to its last
        // shot even if they lapse.
        if (++counter <= t->ints[3])
            return true;
        t->work[EVEGXX_WORK_FIRED]++;
        for (auto& c : t->sprite.corner_colours)
            c[3] = FULL;
        counter = 0;
        const int32_t kind = t->ints[1];
        // This order fixes the shot's argument indexes, with the set and cell following as 5 and
        // 6. Changing it means changing shot_init, right and the code that reads the damage and
        // the set.
        for (int slot : {0, 5, 6, 7, 8})
            task_push_int(t->ints[slot]);
        task_push_int(EVEGXX_SET);
        task_push_int(kind == 0 ? EVEGXX_CELL_BOLT_MUZZLE : EVEGXX_CELL_SHOT);
        creature_spawn_at(t->x, t->y);
        slot_spawn(t->list, kind == 0   ? evegxx_bolt_create
                            : kind == 1 ? evegxx_spread_create
                            : kind == 2 ? evegxx_roller_create
                                        : evegxx_homer_create);
        // Control returns to the delay with the counter already at 0, so p2 also separates one
        // volley from the next.
        if (t->work[EVEGXX_WORK_FIRED] > t->ints[4]) {
            t->work[EVEGXX_WORK_FIRED] = 0;
            t->state = EVEGXX_DELAY;
        }
        return true;
    }
    default:
        return false;
    }
}

void evegxx_draw(Task* t)
{
    if (creature_alpha(t) == 0)
        return;
    gx_set_blend_preset(4);
    anim_draw_cell(EVEGXX_SET, t->anim_seq, t, 0, 1.0f, 1.0f, t->floats[EVEGXX_FLOAT_SHIFT],
                   t->floats[EVEGXX_FLOAT_SHIFT + 1], 0.0f, 0.0f);
}

void evegxx_shot_cycle_cell(Task* t)
{
    if (++t->work[EVEGXX_SHOT_WORK_COUNTER] <= CYCLE_FRAMES)
        return;
    t->work[EVEGXX_SHOT_WORK_COUNTER] = 0;
    int32_t& i = t->work[EVEGXX_SHOT_WORK_CYCLE];
    // The index names the next cell, not the current one: a new shot keeps cell 18 for four
    // updates and takes 19 on the fifth. Six entries make a round of 30 updates.
    t->anim_seq = CYCLE[i];
    i = (i + 1) % int32_t(sizeof CYCLE / sizeof CYCLE[0]);
}

// ---- the bolt ----

void evegxx_bolt_create(Task* t)
{
    shot_init(t, shot_look(false, evegxx_bolt_update, evegxx_bolt_post_update, evegxx_bolt_draw), BOLT_STEP);
    creature_play(SOUND_BOLT);
}

bool evegxx_bolt_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == EVEGXX_SHOT_START) {
        // The bolt stands still at the muzzle; movement, the wall test and the edge test start on
        // the update after the change of state.
        if (++t->work[EVEGXX_SHOT_WORK_COUNTER] > MUZZLE_FRAMES) {
            t->anim_seq = EVEGXX_CELL_BOLT;
            t->state = EVEGXX_SHOT_FLYING;
        }
        return true;
    }
    const float speed = t->floats[EVEGXX_SHOT_FLOAT_SPEED];
    t->x += right(t) ? speed : -speed;
    const float wall = coll_wall_distance(nullptr, t, 0.0f, 5.0f, uint8_t(right(t)), 40, 10);
    // The sign of the distance depends on the side probed: past a wall it is negative to the right
    // and positive to the left. The bolt then ends at once, without a fade.
    if (right(t) ? wall < 0.0f : wall > 0.0f)
        return false;
    return sx(t) >= BOLT_LEFT && sx(t) <= BOLT_RIGHT;
}

void evegxx_bolt_post_update(Task* t)
{
    // This also runs during the muzzle stage, so the box exists before the bolt moves.
    creature_register_shot_box(t, BOLT_BOX, t->ints[2]);
}

void evegxx_bolt_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(uint16_t(t->ints[5]), t->anim_seq, t, 0, 1.0f, 1.0f, t->floats[EVEGXX_SHOT_FLOAT_SHIFT],
                   t->floats[EVEGXX_SHOT_FLOAT_SHIFT + 1], 0.0f, 0.0f);
}

// ---- the spread shot ----

void evegxx_spread_create(Task* t)
{
    shot_init(t, shot_look(true, evegxx_spread_update, evegxx_spread_post_update, evegxx_shot_draw), SPREAD_STEP);
    t->y += SHOT_LOWER;
    const float k = float(rng_below(SPREAD_DIRECTIONS));
    float heading = (right(t) ? SPREAD_FIRST_RIGHT : SPREAD_FIRST_LEFT) + SPREAD_APART * k;
    if (heading >= 360.0f)
        heading -= 360.0f;
    const float speed = t->floats[EVEGXX_SHOT_FLOAT_SPEED];
    // The velocity is fixed here and added unchanged by each update. y grows downwards, so a
    // heading of 345 has a negative sine and climbs, while 15 sinks.
    t->floats[EVEGXX_SHOT_FLOAT_VX] = std::cos(heading * DEG) * speed;
    t->floats[EVEGXX_SHOT_FLOAT_VY] = std::sin(heading * DEG) * speed;
    creature_play(SOUND_SPREAD);
}

bool evegxx_spread_update(Task* t)
{
    evegxx_shot_cycle_cell(t);
    obj_refresh_scroll(t);
    t->x += t->floats[EVEGXX_SHOT_FLOAT_VX];
    t->y += t->floats[EVEGXX_SHOT_FLOAT_VY];
    // Walls are not tested, so in flight the spread shot passes over them until it leaves the
    // screen.
    return !off_screen(t);
}

void evegxx_spread_post_update(Task* t)
{
    shot_boxes(t, -1, 0);
}

// ---- the roller ----

void evegxx_roller_create(Task* t)
{
    shot_init(t, shot_look(false, evegxx_roller_update, evegxx_roller_post_update, evegxx_shot_draw), ROLLER_STEP);
    t->y += SHOT_LOWER;
    t->x += right(t) ? ROLLER_RIGHT : ROLLER_LEFT;
    // Degrees turned per update, rising with the speed level: level 1 gives 0.25 + 0.75 = 1.
    t->floats[EVEGXX_SHOT_FLOAT_SPIN] = float(t->ints[1]) * 0.25f + 0.75f;
    t->work[EVEGXX_SHOT_WORK_DIRECTION] = right(t) ? 1 : 0;
}

bool evegxx_roller_update(Task* t)
{
    obj_refresh_scroll(t);
    evegxx_shot_cycle_cell(t);
    // The floor is probed before the switch so that a change of state acts in the same update. The
    // fall speed is cleared on each new fall, or the roller would start with the speed of its last
    // one.
    if (t->state == EVEGXX_SHOT_START || t->state == EVEGXX_SHOT_FLYING) {
        const float d = roller_floor(t);
        if (t->state == EVEGXX_SHOT_START && d >= ROLLER_NO_FLOOR) {
            t->state = EVEGXX_SHOT_FLYING;
            t->floats[EVEGXX_SHOT_FLOAT_FALL] = 0.0f;
        } else if (t->state == EVEGXX_SHOT_FLYING && d < 0.0f) {
            roller_land(t, d);
        }
    }
    // The angle is kept as a float because the step can be a fraction: 0.75 added to the
    // whole-degree rotation slot would be cut off every time and the ball would never turn.
    float& spin = t->floats[EVEGXX_SHOT_FLOAT_VX];
    switch (t->state) {
    case EVEGXX_SHOT_START: {
        const uint8_t dir = uint8_t(t->work[EVEGXX_SHOT_WORK_DIRECTION]);
        coll_move(t, dir, t->floats[EVEGXX_SHOT_FLOAT_SPEED], -5.0f, -8.0f, 9.0f, 18.0f, 0, 0);
        const float step = t->floats[EVEGXX_SHOT_FLOAT_SPIN];
        if (right(t)) {
            spin += step;
            if (spin > 360.0f)
                spin -= 360.0f;
            // Tested after the move, with the same signs as for the bolt. A stopped roller stays
            // in place and fades from the next update.
            if (coll_wall_distance(nullptr, t, -5.0f, -8.0f, 1, 10, 18) < 0.0f)
                t->state = EVEGXX_SHOT_STOPPED;
        } else {
            spin -= step;
            if (spin < 0.0f)
                spin += 360.0f;
            if (coll_wall_distance(nullptr, t, -6.0f, -8.0f, 0, 10, 18) > 0.0f)
                t->state = EVEGXX_SHOT_STOPPED;
        }
        t->work[EVEGXX_SHOT_WORK_ROTATION] = int32_t(spin);
        break;
    }
    case EVEGXX_SHOT_FLYING: {
        float& fall = t->floats[EVEGXX_SHOT_FLOAT_FALL];
        if (fall < ROLLER_FALL_MAX)
            fall += ROLLER_GRAVITY;
        t->y += fall;
        const float d = roller_floor(t);
        if (d < 0.0f)
            roller_land(t, d);
        break;
    }
    // Stopped and destroyed rollers both come here and end when the fade reaches alpha 0.
    default:
        if (!fade_step(t))
            return false;
        break;
    }
    return !off_screen(t);
}

void evegxx_roller_post_update(Task* t)
{
    shot_boxes(t, HITBOX_WEAPON_TARGET, 1);
}

// ---- the homing shot ----

void evegxx_homer_create(Task* t)
{
    shot_init(t, shot_look(true, evegxx_homer_update, evegxx_homer_post_update, evegxx_shot_draw), HOMER_STEP);
    t->y += SHOT_LOWER;
    const float heading = right(t) ? 0.0f : 180.0f;
    // The homer starts at a fortieth of its full speed and gains as much each update, so it needs
    // about 40 updates to reach it at any level.
    const float accel = t->floats[EVEGXX_SHOT_FLOAT_SPEED] * HOMER_ACCEL;
    t->floats[EVEGXX_SHOT_FLOAT_VX] = heading;
    t->floats[EVEGXX_SHOT_FLOAT_FALL] = accel;
    t->floats[EVEGXX_SHOT_FLOAT_VY] = accel;
    t->floats[EVEGXX_SHOT_FLOAT_SPIN] = std::cos(heading * DEG);
    t->floats[EVEGXX_SHOT_FLOAT_DIR_Y] = std::sin(heading * DEG);
    // Updates counted between two corrections of the heading: level 0 steers on every 11th update,
    // level 5 gives 0 and steers on every one.
    t->work[EVEGXX_SHOT_WORK_TURN_EVERY] = HOMER_TURN_BASE - 2 * t->ints[1];
    creature_play(SOUND_HOMER);
}

bool evegxx_homer_update(Task* t)
{
    obj_refresh_scroll(t);
    // A destroyed homer no longer steers or moves; it fades where it was hit.
    if (t->state != EVEGXX_SHOT_START)
        return fade_step(t);
    evegxx_shot_cycle_cell(t);
    float& speed = t->floats[EVEGXX_SHOT_FLOAT_VY];
    if (speed < t->floats[EVEGXX_SHOT_FLOAT_SPEED])
        speed += t->floats[EVEGXX_SHOT_FLOAT_FALL];
    int32_t& turn = t->work[EVEGXX_SHOT_WORK_DIRECTION];
    if (turn < t->work[EVEGXX_SHOT_WORK_TURN_EVERY]) {
        turn++;
    } else {
        turn = 0;
        // Without a valid player the homer keeps its last heading and flies straight on.
        if (player_ref_valid && player_ref) {
            float target = std::atan2(player_ref->base_y - t->y, player_ref->base_x - t->x) / DEG;
            // atan2 gives -180 to 180, while the heading starts at 0 or 180 and is kept on a 0 to
            // 360 scale: -90 becomes 270.
            if (target < 0.0f)
                target += 360.0f;
            float& heading = t->floats[EVEGXX_SHOT_FLOAT_VX];
            heading = math_turn_angle_toward(heading, target, HOMER_TURN);
            t->floats[EVEGXX_SHOT_FLOAT_SPIN] = std::cos(heading * DEG);
            t->floats[EVEGXX_SHOT_FLOAT_DIR_Y] = std::sin(heading * DEG);
        }
    }
    t->x += t->floats[EVEGXX_SHOT_FLOAT_SPIN] * speed;
    t->y += t->floats[EVEGXX_SHOT_FLOAT_DIR_Y] * speed;
    return !off_screen(t);
}

void evegxx_homer_post_update(Task* t)
{
    shot_boxes(t, HITBOX_CREATURE_BODY, 0);
}

// ---- shared ----

void evegxx_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    // Only the roller changes the rotation slot; the spread shot and the homer are drawn with the
    // 0 from shot_init.
    anim_draw_cell(EVEGXX_SET, t->anim_seq, t, uint16_t(t->work[EVEGXX_SHOT_WORK_ROTATION]), 1.0f, 1.0f,
                   t->floats[EVEGXX_SHOT_FLOAT_SHIFT], t->floats[EVEGXX_SHOT_FLOAT_SHIFT + 1], SHOT_DRAW, SHOT_DRAW);
}

bool evegxx_shot_hit(Task* t)
{
    if (t->sprite.corner_colours[0][0] != 0)
        for (auto& c : t->sprite.corner_colours)
            c[0] = uint8_t(c[0] < CREATURE_FADE_STEP ? 0 : c[0] - CREATURE_FADE_STEP);
    // With attack_hit 1 the shot survives if damage was dealt and reports false if not; 2 reports
    // false without a sound. Other hits destroy it when the damage is above 0, whatever its life.
    if (t->attack_hit == 1) {
        if (t->damage > 0) {
            creature_play(SOUND_CLANG);
            return true;
        }
        creature_play(SOUND_BLOCKED);
        return false;
    }
    if (t->attack_hit == 2)
        return false;
    if (t->damage <= 0)
        return true;
    fx_spawn_hit_spark(t, t->x + SHOT_BOX.x, t->y + SHOT_BOX.y, SHOT_BOX.width, SHOT_BOX.height, 0);
    for (auto& c : t->sprite.corner_colours)
        c[0] = FULL;
    t->life = 0;
    t->state = EVEGXX_SHOT_DESTROYED;
    if (flag_words[0] & 0x800)
        creature_play(SOUND_HURT);
    fx_spawn_defeat_effect(0, t, 0, 0, t->x, t->y, 0);
    // Dropping the post-update stops the boxes from being registered, so the shot neither hits nor
    // can be hit while it fades.
    t->post_update_fn = nullptr;
    return true;
}
