/*
 * Moves a walker through a cycle of walking, winding up and throwing, and spawns its shots as
 * separate tasks. The update raises one shared timer before it runs the current state, so states
 * count by testing that timer and must zero it when they hand over. The phase and wait slots are
 * shared by several states as well, and mean different things in each. Hits arrive apart from the
 * update: the parry judges the blow's side and the present state, may force a recoil or a turn
 * round, and decides whether the common hit handling deals damage.
 */
#include "creatures/toujin.h"

#include <algorithm>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float WALK_STEP = 0.35f;
constexpr int32_t DELAY_BASE = 8;
// Some names share a cell: 5 both ends the walk and shows the turn, while 12 ends the turn round
// and is also the bound at which getting up stops, replaced there before it is shown.
constexpr uint16_t CELL_LAST_WALK = 5, CELL_TURN = 5, CELL_WIND_UP = 6, CELL_GLOW = 7, CELL_THROW = 8,
                   CELL_DOWN = 9, CELL_RECOIL = 11, CELL_UP = 12, CELL_ROUND_END = 12, CELL_ROUND = 16;
constexpr int32_t FLICKER_EVERY = 2, GLOW_STEP = 5, GLOW_FULL = 254;
constexpr int32_t BACK_EVERY = 2;
constexpr int32_t STUN = 61;
constexpr int SOUND_THROW = 52;
constexpr float HAND_RIGHT = 40.0f, HAND_Y = 20.0f;
constexpr float SIGHT_DY = 8.0f, SIGHT_BAND = 30.0f, STRIP_X = 20.0f, STRIP_Y = 10.0f;
constexpr int32_t STRIP_HEIGHT = 20;
constexpr float SIDE_AT = 20.0f;
constexpr CreatureRect WALK_BOX = {6.0f, 10.0f, 28.0f, 30.0f};
// UPPER covers y 0 to 33 and FEET 33 to 40, so they meet without overlapping and together fill
// CONTACT. Moving the shared edge means changing both.
constexpr CreatureRect UPPER = {5.0f, 0.0f, 30.0f, 33.0f};
constexpr CreatureRect FEET = {5.0f, 33.0f, 30.0f, 7.0f};
constexpr CreatureRect CONTACT = {5.0f, 0.0f, 30.0f, 40.0f};
constexpr float DEFEAT_AT = 20.0f;
constexpr float DRAW_Y = -4.0f;
// The spark at its hand: a 16-texel window from (360 + 16 x flicker, 360).
constexpr float SPARK_U = 360.0f, SPARK_V = 360.0f, SPARK_SIZE = 16.0f;
constexpr float SPARK_RIGHT = 16.0f, SPARK_LEFT = 8.0f, SPARK_Y = 14.0f;

constexpr float SHOT_STEP = 1.35f;
constexpr int32_t SHOT_DELAY_BASE = 5;
constexpr uint16_t SHOT_CELL = 18, SHOT_LAST_CELL = 20;
constexpr float SHOT_EDGE = 640.0f;
constexpr CreatureRect SHOT_BOX = {-15.0f, -10.0f, 30.0f, 20.0f};
constexpr float SHOT_DRAW_X = -17.0f, SHOT_DRAW_Y = -14.0f;

const CreatureLook toujin_look = {
    .sheet = CreatureSheet::system2,
    .anim_set = TOUJIN_SET,
    .work_slots = 7,
    .float_slots = 1,
    .update = toujin_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = toujin_hit,
    .draw = toujin_draw,
    .post_update = toujin_post_update,
};

const CreatureLook shot_look = {
    .layer = 10,
    .sheet = CreatureSheet::system2,
    .life_param = -1,
    .work_slots = 3,
    .float_slots = 1,
    .update = toujin_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = girtablilu_update_until_killed,
    .draw = toujin_shot_draw,
    .post_update = toujin_shot_post_update,
};

int32_t delay(const Task* t)
{
    return t->work[TOUJIN_WORK_DELAY];
}

// Leaves the shared timer and the cell alone: a caller must have zeroed the timer and must set
// CELL_WIND_UP itself, or the first wait would be cut short.
void wind_up(Task* t)
{
    t->state = TOUJIN_WINDING_UP;
    t->work[TOUJIN_WORK_PHASE] = 0;
    t->work[TOUJIN_WORK_WAIT] = 0;
    t->work[TOUJIN_WORK_GLOW] = 0;
}

void walk(Task* t)
{
    const CreatureRect& b = WALK_BOX;
    if (coll_move_simple(uint8_t(creature_facing_right(t)), t, t->floats[TOUJIN_FLOAT_WALK], b.x, b.y, b.width, b.height) !=
        COLL_MOVE_FREE) {
        // The timer restarts so that the turn cell gets its full delay, and the phase must be 0
        // because turn() counts its steps from there.
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[TOUJIN_WORK_PHASE] = 0;
        t->anim_seq = CELL_TURN;
        t->state = TOUJIN_TURNING;
        return;
    }
    if (creature_timer_over(t, delay(t)))
        t->anim_seq = t->anim_seq >= CELL_LAST_WALK ? 0 : uint16_t(t->anim_seq + 1);
    if (!toujin_sees_player(t))
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    wind_up(t);
    t->anim_seq = CELL_WIND_UP;
}

void turn(Task* t)
{
    if (!creature_timer_over(t, delay(t)))
        return;
    // Two delays make up a turn: the first ends with the change of facing, the second with the
    // return to walking at cell 0.
    if (++t->work[TOUJIN_WORK_PHASE] == 1) {
        creature_turn(t);
        return;
    }
    t->anim_seq = 0;
    t->state = TOUJIN_WALKING;
}

void winding_up(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    int32_t& glow = t->work[TOUJIN_WORK_GLOW];
    // Phase 0 holds the wind-up cell for the delay; phase 1 shows the glow cell until the spark is
    // full.
    if (t->work[TOUJIN_WORK_PHASE] == 0) {
        if (counter > delay(t)) {
            t->anim_seq = CELL_GLOW;
            counter = 0;
            glow = 0;
            t->work[TOUJIN_WORK_FLICKER] = 0;
            t->work[TOUJIN_WORK_PHASE] = 1;
        }
        return;
    }
    // The timer must pass 2, so the spark changes its picture on every third update.
    if (counter > FLICKER_EVERY) {
        t->work[TOUJIN_WORK_FLICKER] ^= 1;
        counter = 0;
    }
    // From 0 in steps of 5 the glow first passes 254 at 255, on the 51st update. The throw itself
    // comes one update later, from phase 0 of throwing().
    glow += GLOW_STEP;
    if (glow <= GLOW_FULL)
        return;
    t->work[TOUJIN_WORK_WAIT] = 0;
    t->work[TOUJIN_WORK_PHASE] = 0;
    t->anim_seq = CELL_THROW;
    t->state = TOUJIN_THROWING;
}

void throw_shot(Task* t)
{
    // These become the shot's ints 0, 1 and 2: facing, level and damage. The order has to match
    // what the shot's own functions read.
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[9]);
    creature_spawn_at(t->x + (creature_facing_right(t) ? HAND_RIGHT : 0.0f), t->y + HAND_Y);
    Task* shot = slot_spawn(t->list, toujin_shot_create);
    if (creature_made(shot))
        shot->view = t->view;
    se_play(SOUND_THROW, CREATURE_SOUND_PRIORITY);
}

void throwing(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    int32_t& phase = t->work[TOUJIN_WORK_PHASE];
    switch (phase) {
    case 0:
        throw_shot(t);
        phase = 1;
        counter = 0;
        return;
    case 1:
        // With p8 = 10 the timer passes on the 11th update after a throw, and the next shot leaves
        // on the 12th. The count is tested only after a throw, so even a p7 of 0 gives one shot.
        if (counter <= t->ints[8])
            return;
        counter = 0;
        if (++t->work[TOUJIN_WORK_WAIT] < t->ints[7]) {
            phase = 0;
            return;
        }
        // A player still in sight starts a new wind-up at once. Otherwise phase 2 holds this cell
        // for one more delay and looks again before the toujin walks on.
        t->anim_seq = CELL_WIND_UP;
        if (toujin_sees_player(t))
            wind_up(t);
        else
            phase = 2;
        return;
    default:
        if (counter <= delay(t))
            return;
        counter = 0;
        phase = 0;
        t->work[TOUJIN_WORK_WAIT] = 0;
        t->work[TOUJIN_WORK_GLOW] = 0;
        if (toujin_sees_player(t)) {
            t->state = TOUJIN_WINDING_UP;
        } else {
            t->state = TOUJIN_WALKING;
            t->anim_seq = 0;
        }
        return;
    }
}

// Cells stepped back, one every other update, from `top` to `bottom`: true on
// reaching the bottom.
bool step_back(Task* t, uint16_t bottom, uint16_t top)
{
    // A cell from another state lies outside the range and is moved to the top. Recoiling from 11
    // to 9 then takes two steps, or four updates; turning round from 16 to 12 takes four steps, or
    // eight updates.
    if (t->anim_seq < bottom || t->anim_seq > top)
        t->anim_seq = top;
    if (t->work[CREATURE_WORK_TIMER] < BACK_EVERY)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return --t->anim_seq == bottom;
}

void stunned_from(Task* t)
{
    t->state = TOUJIN_STUNNED;
    t->work[TOUJIN_WORK_WAIT] = 0;
}

void stunned(Task* t)
{
    if (++t->work[TOUJIN_WORK_WAIT] < STUN)
        return;
    t->work[TOUJIN_WORK_WAIT] = 0;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->anim_seq = CELL_DOWN;
    // Turning round flips only the facing slot, so the stunned picture keeps its old mirroring.
    // Here the mirroring is brought into line with the facing before the left-facing cells from 9
    // on are shown.
    t->orient = creature_facing_right(t) ? CREATURE_MIRROR : 0;
    t->state = TOUJIN_GETTING_UP;
}

void getting_up(Task* t)
{
    // At level 0 the delay is 8, so each of the cells 9, 10 and 11 stays for 17 updates, 51 in
    // all.
    if (t->work[CREATURE_WORK_TIMER] <= 2 * delay(t))
        return;
    t->work[CREATURE_WORK_TIMER] = 0;
    if (++t->anim_seq < CELL_UP)
        return;
    if (toujin_sees_player(t)) {
        wind_up(t);
        t->anim_seq = CELL_WIND_UP;
    } else {
        t->work[TOUJIN_WORK_WAIT] = 0;
        t->work[TOUJIN_WORK_PHASE] = 0;
        t->work[TOUJIN_WORK_GLOW] = 0;
        t->state = TOUJIN_WALKING;
        t->anim_seq = 0;
    }
}

int32_t no_damage(Task*, int32_t)
{
    return 0;
}

// The parry of an upper-body blow: true when it took the blow (no damage);
// `sparked` tells whether it threw the blow's spark.
bool parried(Task* t, bool& sparked)
{
    sparked = false;
    if (t->attack_hit != 1)
        return false;
    const int side = obj_hit_side(t, SIDE_AT);
    if (side == 2)
        return false;
    // The spark is thrown before the state is judged, so a blow that goes on to do damage has its
    // spark too. `sparked` then tells toujin_hit not to throw a second one.
    fx_spawn_hit_spark(t, t->x + UPPER.x, t->y + UPPER.y, UPPER.width, UPPER.height, 0);
    sparked = true;
    const bool front = side == (creature_facing_right(t) ? 1 : 0);
    switch (t->state) {
    case TOUJIN_WINDING_UP:
    case TOUJIN_THROWING:
        // While it winds up or throws, its front is open. A blow from behind is still parried, but
        // does not interrupt the attack.
        if (front)
            return false;
        break;
    case TOUJIN_RECOILING:
    case TOUJIN_TURNING_ROUND:
    case TOUJIN_STUNNED:
        // Clearing the wait restarts the stun, so repeated blows can hold the toujin stunned,
        // though none of them does damage.
        t->work[TOUJIN_WORK_WAIT] = 0;
        break;
    default:
        // With time stopped a blow from the front does damage. One from behind is still parried,
        // but changes no state.
        if (front && creature_time_stopped())
            return false;
        if (!creature_time_stopped())
            t->state = front ? TOUJIN_RECOILING : TOUJIN_TURNING_ROUND;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[TOUJIN_WORK_WAIT] = 0;
        break;
    }
    se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    return true;
}

}  // namespace

bool toujin_sees_player(Task* t)
{
    if (!creature_player_here())
        return false;
    const float px = player_ref->base_x, py = player_ref->base_y;
    // For y = 200 the player's base_y must lie between 162 and 222, both ends excluded.
    const float dy = (t->y - SIGHT_DY) - py;
    if (dy <= -SIGHT_BAND || dy >= SIGHT_BAND)
        return false;
    const float sy = creature_screen_y(t) + STRIP_Y;
    if (creature_facing_right(t)) {
        // A player level with it or behind gives d of 0 or less and is refused before the strip is
        // tested, so no negative width is passed on. With x = 100 and the player at 180 the strip
        // is 80 wide.
        const float d = px - t->x;
        return d > 0.0f && !creature_terrain(coll_rect_solid(creature_screen_x(t) + STRIP_X, sy, int32_t(d), STRIP_HEIGHT));
    }
    const float d = t->x - px;
    // Facing left, the strip has to start at the player's end. Subtracting draw_x turns the
    // player's world x into screen x, which the terrain test takes.
    return d > 0.0f && !creature_terrain(coll_rect_solid(px - t->draw_x + STRIP_X, sy, int32_t(d), STRIP_HEIGHT));
}

void toujin_create(Task* t)
{
    creature_init(t, toujin_look);
    t->opt_bits = 0;  // no damage zone meets its body
    // Below level 0 the speed would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    // Level 2 gives a cell delay of 6 and a walking speed of 1.05.
    t->work[TOUJIN_WORK_DELAY] = DELAY_BASE - s;
    t->floats[TOUJIN_FLOAT_WALK] = WALK_STEP * float(s + 1);
}

bool toujin_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case TOUJIN_WALKING:
        walk(t);
        return true;
    case TOUJIN_TURNING:
        turn(t);
        return true;
    case TOUJIN_WINDING_UP:
        winding_up(t);
        return true;
    case TOUJIN_THROWING:
        throwing(t);
        return true;
    case TOUJIN_RECOILING:
        if (step_back(t, CELL_DOWN, CELL_RECOIL))
            stunned_from(t);
        return true;
    case TOUJIN_TURNING_ROUND:
        if (step_back(t, CELL_ROUND_END, CELL_ROUND)) {
            t->work[CREATURE_WORK_FACING] ^= 1;
            stunned_from(t);
        }
        return true;
    case TOUJIN_STUNNED:
        stunned(t);
        return true;
    case TOUJIN_GETTING_UP:
        getting_up(t);
        return true;
    default: {
        // The cell itself marks the first dying update: it is compared before being set, so
        // `first` is true once.
        const bool first = t->anim_seq != TOUJIN_CELL_DEAD;
        t->anim_seq = TOUJIN_CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void toujin_post_update(Task* t)
{
    CreatureBoxes boxes;
    boxes.body = FEET;
    boxes.contact = CONTACT;
    boxes.contact_value = t->ints[4];
    creature_register_pair(t, boxes);
    hitbox_add(0, t, creature_screen_x(t) + UPPER.x, creature_screen_y(t) + UPPER.y, UPPER.width, UPPER.height, 0,
               HITBOX_WEAPON_TARGET);
}

bool toujin_hit(Task* t)
{
    bool sparked = false;
    // Only a living toujin may parry; otherwise a late blow could move it out of the dying state
    // into a recoil.
    const bool guarded = t->life >= 1 && parried(t, sparked);
    // Spark kind -1 stands for a spark that parried() has already thrown. A guarded blow still
    // goes through the common handling, with its damage turned to 0.
    HitRule rule = {.spark = CONTACT,
                    .spark_kind = int8_t(sparked ? -1 : 0),
                    .dying_state = TOUJIN_DYING,
                    .point_x = DEFEAT_AT,
                    .point_y = DEFEAT_AT,
                    .drop_kind = uint8_t(t->ints[1]),
                    .drop_flag = t->ints[5]};
    if (guarded)
        rule.before_damage = no_damage;
    creature_after_hit(t, rule);
    return true;
}

void toujin_draw(Task* t)
{
    creature_draw_cell(t, TOUJIN_SET, 0.0f, 0.0f, 0.0f, DRAW_Y);
    // The spark belongs to phase 1 of the wind-up only, the time in which this cell is shown and
    // the glow grows.
    if (t->anim_seq != CELL_GLOW)
        return;
    obj_refresh_scroll(t);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(4);
    gx_begin(0x80, 4);
    sprite_set_uv_rect(&s, SPARK_U + SPARK_SIZE * float(t->work[TOUJIN_WORK_FLICKER]), SPARK_V, SPARK_SIZE, SPARK_SIZE);
    sprite_emit_quad(&s, creature_screen_x(t) + (creature_facing_right(t) ? SPARK_RIGHT : SPARK_LEFT), creature_screen_y(t) + SPARK_Y,
                     t->z, uint8_t(std::clamp(t->work[TOUJIN_WORK_GLOW], 0, 255)), t->orient);
    gx_end();
}

void toujin_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = SHOT_CELL;
    // Below level 0 the speed would run backwards.
    const int32_t level = std::max(t->ints[1], 0);
    // Level 1 gives a cell delay of 4 and a speed of 2.7.
    t->work[TOUJIN_SHOT_WORK_DELAY] = SHOT_DELAY_BASE - level;
    t->floats[TOUJIN_SHOT_FLOAT_SPEED] = SHOT_STEP * float(level + 1);
}

bool toujin_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    // A wall sets state 1 and the update still returns true, so the shot stays for that frame and
    // ends on the next update.
    if (t->state != 0)
        return false;
    if (creature_timer_over(t, t->work[TOUJIN_SHOT_WORK_DELAY]))
        t->anim_seq = t->anim_seq >= SHOT_LAST_CELL ? SHOT_CELL : uint16_t(t->anim_seq + 1);
    const float speed = t->floats[TOUJIN_SHOT_FLOAT_SPEED];
    if (creature_facing_right(t)) {
        t->x += speed;
        if (creature_screen_x(t) > SHOT_EDGE)
            return false;
        // Flying right, a negative distance means the wall has been entered, and adding it pulls
        // the shot back to the surface. Flying left the sign is reversed.
        const float d = coll_wall_distance(nullptr, t, -10.0f, -10.0f, 1, 20, 10);
        if (d < 0.0f) {
            t->x += d;
            t->state = 1;
        }
    } else {
        t->x -= speed;
        if (creature_screen_x(t) < 0.0f)
            return false;
        const float d = coll_wall_distance(nullptr, t, -10.0f, -10.0f, 0, 20, 10);
        if (d > 0.0f) {
            t->x += d;
            t->state = 1;
        }
    }
    return true;
}

void toujin_shot_post_update(Task* t)
{
    // A shot stopped by a wall registers no box, so it cannot hurt in its last frame.
    if (t->state == 0)
        creature_register_shot_box(t, SHOT_BOX, t->ints[2]);
}

void toujin_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(TOUJIN_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, SHOT_DRAW_X, SHOT_DRAW_Y);
}
