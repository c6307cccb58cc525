/*
 * Runs a walking beast as a state machine stepped once per update, along with the shots it fires
 * as tasks of their own. A blocked move leads from walking to a turn; a random draw leads to a
 * wind-up, a volley, a rest and back to walking. The states share task slots under changing
 * meanings: the count slot runs down while walking and up elsewhere, the shot slot becomes the
 * puff's phase, and the aim slots become the puff's drift. A transition therefore has to reset
 * what the next state reads.
 */
#include "creatures/bonnacon.h"

#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/seiren.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr float WALK_SPEED = 0.25f;
// The moving box spans x 5..35, 5 pixels less on both sides than the body rectangle used for hits.
constexpr CreatureRect FEET = {5, 0, 30, 40};
constexpr CreatureRect BODY = {0, 0, 40, 40};
constexpr uint16_t LAST_WALK_CELL = 5;
constexpr uint16_t FIRST_TURN_CELL = 6;
constexpr uint16_t TURN_END_CELL = 8;
constexpr uint16_t WIND_UP_CELL = 8;  // and 9
constexpr uint16_t FIRE_CELL = 10;    // and 11
constexpr uint16_t REST_CELL = 12;    // and 13
constexpr int32_t WIND_UP_FRAMES = 60;  // the wind-up ends when its count passes this
constexpr int32_t REST_FRAMES = 60;
constexpr int32_t SHAKE_DELAY = 2;
constexpr int32_t RETRY = 20;
constexpr float SOUND_SHOT_PITCH = 100.0f;
constexpr int32_t PUFF_RISE = 51, PUFF_FADE = 5, PUFF_FULL = 255;
constexpr float PUFF_U = 400.0f, PUFF_V = 40.0f, PUFF_SIZE = 20.0f;
constexpr float DRAW_X = -5.0f, DRAW_Y = -10.0f;

constexpr float SHOT_SPEED = 1.55f;
constexpr CreatureRect SHOT_BOX = {-5, -5, 10, 10};
constexpr int32_t SHOT_ATTRIBUTE = 2;
constexpr float SHOT_DRAW_X = -10.0f, SHOT_DRAW_Y = -10.0f;

// The slot counts must cover the highest index used: work slot 5 holds the puff's alpha and float
// slot 4 the second aim value.
const CreatureLook bonnacon_look = {
    .work_slots = 6,
    .float_slots = 5,
    .update = bonnacon_update,
    .after_hit = bonnacon_hit,
    .draw = bonnacon_draw,
    .post_update = seiren_register_hitboxes,
};

const CreatureLook shot_look = {
    .front = true,
    .life_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = bonnacon_shot_update,
    .after_hit = fx_update_until_end_request,
    .draw = bonnacon_shot_draw,
    .post_update = bonnacon_shot_post_update,
};

bool facing_right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] == 1;
}

// 60, 90, 120, 150 or 180 frames to the first volley draw.
int32_t volley_countdown()
{
    return (rng_below(5) + 2) * 30;
}

// Relies on bonnacon_update having raised the timer this frame. The test is strict, so a delay of
// 12 gives a step on the 13th frame.
bool period_over(Task* t)
{
    if (t->work[CREATURE_WORK_TIMER] <= t->work[BONNACON_WORK_DELAY])
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// The shaking of the wind-up and the firing: the counter runs at twice the pace
// and the cell swaps every second frame.
void shake(Task* t, uint16_t first_cell)
{
    // The update has already added one, so the timer reads 2 after the first frame and 4 after the
    // second, which passes the delay of 2.
    if (++t->work[CREATURE_WORK_TIMER] > SHAKE_DELAY) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = t->anim_seq == first_cell ? uint16_t(first_cell + 1) : first_cell;
    }
}

// The countdown runs before the move, and a turn leaves it untouched, so a draw that falls due on
// a blocked frame waits until the beast walks freely again.
void walking(Task* t)
{
    t->work[BONNACON_WORK_COUNT]--;
    if (coll_move(t, uint8_t(facing_right(t)), t->floats[BONNACON_FLOAT_SPEED], FEET.x, FEET.y, FEET.width,
                  FEET.height, 0, 1) != COLL_MOVE_FREE) {
        t->state = BONNACON_TURNING;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = FIRST_TURN_CELL;
        return;
    }
    if (t->work[BONNACON_WORK_COUNT] < 0) {
        // Three results in ten start the wind-up. Otherwise the count restarts at 20 and next
        // falls below zero 21 walking frames later.
        const int r = rng_below(10);
        if (r == 3 || r == 8 || r == 9) {
            t->state = BONNACON_WINDING_UP;
            t->anim_seq = WIND_UP_CELL;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->work[BONNACON_WORK_COUNT] = 0;
            // A rest ends with phase 2 in this slot; left there, it would count as two shots
            // already fired and shorten the volley.
            t->work[BONNACON_WORK_SHOTS] = 0;
            return;
        }
        t->work[BONNACON_WORK_COUNT] = RETRY;
    }
    if (period_over(t))
        t->anim_seq = t->anim_seq >= LAST_WALK_CELL ? 0 : uint16_t(t->anim_seq + 1);
}

void fire(Task* t)
{
    creature_play_pitched(BONNACON_SOUND_SHOT, SOUND_SHOT_PITCH);
    creature_spawn_at(t->x + t->floats[BONNACON_FLOAT_AIM], t->y + t->floats[BONNACON_FLOAT_AIM + 1]);
    // Out of its rear: away from the side it faces.
    task_push_int(t->work[CREATURE_WORK_FACING] ^ 1);
    // Pushed after the direction, these arrive in the shot as ints 1 (level) and 2 (damage), so
    // the order must match bonnacon_shot_create.
    task_push_int(t->ints[8]);
    task_push_int(t->ints[9]);
    Task* shot = slot_spawn(t->list, bonnacon_shot_create);
    shot->view = t->view;
}

void firing(Task* t)
{
    t->work[BONNACON_WORK_COUNT]++;
    shake(t, FIRE_CELL);
    // With p7 = 19 a shot leaves on every 20th frame. With p6 = 2 the third shot makes the total
    // exceed 2 and ends the volley on that same frame, with the count already back at 0 for the
    // rest.
    if (t->work[BONNACON_WORK_COUNT] > t->ints[7]) {
        t->work[BONNACON_WORK_SHOTS]++;
        t->work[BONNACON_WORK_COUNT] = 0;
        fire(t);
    }
    if (t->work[BONNACON_WORK_SHOTS] <= t->ints[6])
        return;
    const bool right = facing_right(t);
    t->state = BONNACON_RESTING;
    t->anim_seq = REST_CELL;
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[BONNACON_WORK_SHOTS] = 0;
    t->work[BONNACON_WORK_PUFF_ALPHA] = 0;
    t->floats[BONNACON_FLOAT_PUFF] = right ? 25.0f : -5.0f;
    t->floats[BONNACON_FLOAT_PUFF + 1] = 0.0f;
    // The aim slots change from shot origin to drift per frame, which is possible here because the
    // last shot has left.
    t->floats[BONNACON_FLOAT_AIM] = right ? 0.25f : -0.25f;
    t->floats[BONNACON_FLOAT_AIM + 1] = 0.112f;
}

// The puff brightens by 51 to 255, fades by 5 to 0 while it drifts, then the
// rest counts 61 frames.
void resting(Task* t)
{
    // Phase 0 takes 6 frames (five rises of 51, then the change), phase 1 takes 52 (51 fades of 5,
    // then the change). The drift stops on the frame that sets phase 2.
    int32_t& phase = t->work[BONNACON_WORK_SHOTS];
    int32_t& alpha = t->work[BONNACON_WORK_PUFF_ALPHA];
    if (phase == 0) {
        if (alpha < PUFF_FULL)
            alpha += PUFF_RISE;
        else
            phase = 1;
    } else if (phase == 1) {
        if (alpha > 0)
            alpha -= PUFF_FADE;
        else
            phase = 2;
    } else {
        t->work[BONNACON_WORK_COUNT]++;
    }
    if (phase < 2) {
        t->floats[BONNACON_FLOAT_PUFF] += t->floats[BONNACON_FLOAT_AIM];
        t->floats[BONNACON_FLOAT_PUFF + 1] += t->floats[BONNACON_FLOAT_AIM + 1];
    }
    // Unlike shake(), this adds nothing to the timer, so the cells swap every third frame.
    if (t->work[CREATURE_WORK_TIMER] > SHAKE_DELAY) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = t->anim_seq == REST_CELL ? uint16_t(REST_CELL + 1) : REST_CELL;
    }
    if (t->work[BONNACON_WORK_COUNT] > REST_FRAMES) {
        t->state = BONNACON_WALKING;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = 0;
        // The count still holds the 61 of the rest and must become a fresh countdown before
        // walking resumes.
        t->work[BONNACON_WORK_COUNT] = volley_countdown();
    }
}

}  // namespace

void bonnacon_create(Task* t)
{
    creature_init(t, bonnacon_look);
    const int32_t n = t->ints[2];
    // Level 2 gives a delay of 8, so a cell lasts 9 frames, and a speed of 0.75 per frame.
    t->work[BONNACON_WORK_DELAY] = 12 - 2 * n;
    t->floats[BONNACON_FLOAT_SPEED] = float(n + 1) * WALK_SPEED;
    t->work[BONNACON_WORK_COUNT] = volley_countdown();
}

bool bonnacon_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    switch (t->state) {
    case BONNACON_WALKING:
        walking(t);
        return true;
    case BONNACON_TURNING:
        // The cell advances only when the period is over. Reaching 8 ends the turn within the same
        // frame, so that cell is replaced by 0 before it can be drawn as part of the turn.
        if (period_over(t) && ++t->anim_seq == TURN_END_CELL) {
            creature_turn(t);
            t->state = BONNACON_WALKING;
            t->anim_seq = 0;
        }
        return true;
    case BONNACON_WINDING_UP:
        t->work[BONNACON_WORK_COUNT]++;
        shake(t, WIND_UP_CELL);
        if (t->work[BONNACON_WORK_COUNT] > WIND_UP_FRAMES) {
            t->work[BONNACON_WORK_COUNT] = 0;
            t->work[CREATURE_WORK_TIMER] = 0;
            t->state = BONNACON_FIRING;
            t->anim_seq = FIRE_CELL;
            // The shot origin lies at the end opposite the facing: x -5 when facing right, x 40
            // when facing left.
            t->floats[BONNACON_FLOAT_AIM] = facing_right(t) ? -5.0f : 40.0f;
            t->floats[BONNACON_FLOAT_AIM + 1] = 10.0f;
        }
        return true;
    case BONNACON_FIRING:
        firing(t);
        return true;
    case BONNACON_RESTING:
        resting(t);
        return true;
    default: {
        // The dead cell doubles as the marker of the first dying frame, so it must be tested
        // before it is set.
        const bool first = t->anim_seq != BONNACON_DEAD_CELL;
        t->anim_seq = BONNACON_DEAD_CELL;
        return creature_dying_step(t, first);
    }
    }
}

bool bonnacon_hit(Task* t)
{
    return creature_plain_hit(t, BODY, BONNACON_DYING, t->ints[1], t->ints[5]);
}

void bonnacon_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    creature_draw_cell(t, BONNACON_SET, 0.0f, 0.0f, DRAW_X, DRAW_Y);
    // Zero outside the rest's glow, so normally just the body is drawn; the puff comes second and
    // lies over it.
    const int32_t alpha = t->work[BONNACON_WORK_PUFF_ALPHA];
    if (alpha <= 0)
        return;
    gx_set_blend_preset(4);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_begin(GX_QUADS, 4);
    sprite_set_uv_rect(&s, PUFF_U, PUFF_V, PUFF_SIZE, PUFF_SIZE);
    sprite_emit_quad(&s, sx + t->floats[BONNACON_FLOAT_PUFF], sy + t->floats[BONNACON_FLOAT_PUFF + 1], t->z,
                     uint8_t(alpha > 255 ? 255 : alpha), t->orient);
    gx_end();
}

// ---- the shot ----

void bonnacon_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = BONNACON_SHOT_CELL;
    const int32_t m = t->ints[1];
    // Within 30 degrees of the horizontal, away from the walker's facing.
    const int r = rng_below(101);
    int32_t angle;
    // Flying right, r = 0 gives 330 degrees and r = 100 gives 390, wrapped to 30. Flying left, the
    // range is 150 to 210.
    if (t->ints[0] != 0) {
        angle = int32_t(330.0 + 0.6 * r);
        if (angle > 360)
            angle -= 360;
    } else {
        angle = int32_t(150.0 + 0.6 * r);
    }
    // Level 1 flies at 3.1 per frame; the angle divides that speed between the two velocity
    // floats.
    const double speed = double(m + 1) * SHOT_SPEED;
    const double a = angle / 180.0 * PI;
    t->floats[0] = float(std::cos(a) * speed);
    t->floats[1] = float(std::sin(a) * speed);
    t->work[BONNACON_SHOT_WORK_DELAY] = 6 - m;
}

bool bonnacon_shot_update(Task* t)
{
    // A flight that has ended returns at once, and the false result is passed on as the update's
    // own.
    if (!creature_shot_fly(t))
        return false;
    if (++t->work[CREATURE_WORK_TIMER] > t->work[BONNACON_SHOT_WORK_DELAY]) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = t->anim_seq == BONNACON_SHOT_CELL ? uint16_t(BONNACON_SHOT_CELL + 1) : uint16_t(BONNACON_SHOT_CELL);
    }
    return true;
}

void bonnacon_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // The box is centred on the shot's position, in screen coordinates, hence the scroll refresh
    // just before.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[2], t->x - t->draw_x + SHOT_BOX.x, t->y - t->draw_y + SHOT_BOX.y,
                    SHOT_BOX.width, SHOT_BOX.height, t, 0, SHOT_ATTRIBUTE, 0);
}

void bonnacon_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(BONNACON_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, SHOT_DRAW_X, SHOT_DRAW_Y);
}
