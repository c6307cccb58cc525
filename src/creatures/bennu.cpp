/*
 * Runs the bird as a state machine held in its task: bennu_update refreshes the scroll, counts two
 * timers and calls the function for the current state, which moves the bird, steps its cell and
 * sets the next state. Walking leads through a crouch and a rise into flight, and no state leads
 * back to the ground from there. Once airborne, an offset and a bob shift the picture and the hit
 * box without moving the position itself. Each shot is a task of its own, given its damage, facing
 * and level as pushed ints.
 */
#include "creatures/bennu.h"

#include "audio/bank.h"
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
#include "world/slot.h"

namespace {

// The walker's terrain box from its position.
constexpr CreatureRect FEET = {10, 20, 20, 60};
// Used for blows and contact, not for terrain. Both boxes end 80 below the position (20 + 60 and
// 12 + 68), the height at which the take-off dust appears.
constexpr CreatureRect GROUND_BOX = {10, 12, 20, 68};
// The flight box, from (x + offset, y + bob).
constexpr CreatureRect FLIGHT_BOX = {5, 30, 50, 30};
constexpr float DRAW_Y = 12.0f;
// Keeps the hit box centred through a take-off: -10 + 5 + 50 / 2 and 10 + 20 / 2 both give 20.
constexpr float AIR_OFFSET_X = -10.0f;

constexpr int32_t TAKE_OFF_AFTER = 600;  // walk updates before the first take-off draw
constexpr int32_t TAKE_OFF_RETRY = 100;
constexpr int32_t RISE_UPDATES = 180;  // rising ends when the count exceeds this
constexpr int32_t SHOT_BEAT = 35;      // the walk timer's multiples that may drop a shot

constexpr float RISE_TOP = 2.7f;
constexpr float RISE_CLOSE = 0.5f;
constexpr float DRIFT_BACK = 0.5f;  // of the flying speed, while rising
// Bob grows down the screen, so taking BOB_DOWN off lifts the body and adding BOB_UP lowers it.
// Cells 7 and 8 add 0.15 an update and cell 9 takes 0.3, so over a beat of equal cells the sum is
// 0 and the bird keeps its height.
constexpr float BOB_DOWN = 0.3f, BOB_UP = 0.15f;
constexpr float GLIDE_LOSS = 0.123f;
// Screen margins.
constexpr float RISE_RIGHT = 580.0f;
constexpr float SINK_BELOW = 410.0f;
constexpr float TURN_RIGHT = 560.0f, TURN_LEFT = 80.0f;

constexpr float DUST_X = 20.0f, DUST_Y = 80.0f, DUST_WIDTH = 60.0f;
constexpr float DEFEAT_X = 20.0f, DEFEAT_Y = 46.0f;
constexpr float AIR_DEFEAT_X = 30.0f;

// Sounds: id, volume, pitch.
struct Sound {
    int id;
    float volume, pitch;
};
constexpr Sound SOUND_TAKE_OFF = {28, 1.0f, -175.0f};
constexpr Sound SOUND_SHOT = {53, 120.0f / 127.0f, -75.0f};

// Where the shot leaves the bird, by wing-beat cell 7, 8, 9.
struct Offset {
    float x, y;
};
constexpr Offset SHOT_FROM[] = {{-8, 24}, {-6, 18}, {-6, 20}};

// With the view still, a shot starting at the top of the screen passes the bottom after about 253
// updates at a speed of about 3.8, just before the cap, which takes 260.
constexpr float SHOT_FALL_STEP = 0.015f, SHOT_FALL_CAP = 3.9f;
constexpr int32_t SHOT_PERIOD = 5;  // a cell lasts 6 updates
constexpr CreatureRect SHOT_BOX = {2, -8, 10, 12};
constexpr float SHOT_PROBE_X = 7.0f, SHOT_PROBE_Y = 6.0f;
constexpr float SHOT_DRAW_Y = -12.0f;
constexpr uint8_t SOLID = 0x80;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr int SHOT_BLEND = 4;
constexpr int32_t SHOT_ATTACKER = 2;  // the struck player's attacker word: a blockable shot

const CreatureLook bennu_look = {
    .layer = BENNU_LAYER,
    .life_param = 4,
    .facing_param = 1,
    .work_slots = BENNU_WORK_SLOTS,
    .float_slots = BENNU_FLOAT_SLOTS,
    .update = bennu_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = bennu_hit,
    .draw = bennu_draw,
    .post_update = bennu_post_update,
};

const CreatureLook shot_look = {
    .layer = BENNU_SHOT_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .float_slots = 2,
    .update = bennu_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = fx_update_until_end_request,
    .draw = bennu_shot_draw,
    .post_update = bennu_shot_post_update,
};

void play(Sound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, CREATURE_SOUND_PRIORITY, s.volume, s.pitch, 0.5f);
}

// Lists the ground states, so any state added later counts as airborne until it is named here.
bool airborne(const Task* t)
{
    return t->state != BENNU_WALKING && t->state != BENNU_TURNING && t->state != BENNU_CROUCHING;
}

float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}
float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// The z value keeps only the low 16 bits of the depth, read as signed: 40000 would become -25536.
void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}

// True when the timer has passed the period: the timer starts again.
bool period_over(Task* t, int32_t period)
{
    // The update functions count the timer before this test, so a period of 8 passes on the ninth
    // update: a cell lasts period + 1 updates.
    if (t->work[CREATURE_WORK_TIMER] <= period)
        return false;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// Cells first..last in a loop, one step when the period is over.
void cycle(Task* t, int32_t period, uint16_t first, uint16_t last)
{
    if (period_over(t, period))
        t->anim_seq = t->anim_seq >= last ? first : uint16_t(t->anim_seq + 1);
}

// The box of the moment, relative to the position.
CreatureRect body_box(const Task* t)
{
    if (!airborne(t))
        return GROUND_BOX;
    // Follows the drawn bird: at a bob of 3 the box starts 33 below the position and 5 to its
    // left.
    return {t->floats[BENNU_FLOAT_OFFSET_X] + FLIGHT_BOX.x, t->floats[BENNU_FLOAT_BOB] + FLIGHT_BOX.y,
            FLIGHT_BOX.width, FLIGHT_BOX.height};
}

void walking(Task* t)
{
    cycle(t, t->work[BENNU_WORK_GROUND_PERIOD], 0, 5);
    // A non-zero result means the step was stopped. Clearing the timer gives the first turning
    // cell its full time, and the return skips the take-off draw for this update.
    if (coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING]), t, t->floats[BENNU_FLOAT_WALK_SPEED], FEET.x, FEET.y,
                         FEET.width, FEET.height) != 0) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = BENNU_CELL_GROUND_TURN;
        t->state = BENNU_TURNING;
        return;
    }
    int32_t& walked = t->work[BENNU_WORK_WALK_TIMER];
    if (walked <= TAKE_OFF_AFTER)
        return;
    // Four of the ten values start a take-off. The others take 100 off the count, so 601 drops to
    // 501 and the next draw comes 100 updates later.
    switch (rng_below(10)) {
    case 2: case 3: case 7: case 9:
        t->work[CREATURE_WORK_TIMER] = 0;
        walked = 0;
        t->anim_seq = BENNU_CELL_CROUCH;
        t->state = BENNU_CROUCHING;
        break;
    default:
        walked -= TAKE_OFF_RETRY;
    }
}

void turning(Task* t)
{
    if (!period_over(t, t->work[BENNU_WORK_GROUND_PERIOD]))
        return;
    // Plays the cells downward: 11 becomes 10 and stays for another period, then 9 ends the turn
    // before it can be drawn.
    if (--t->anim_seq >= BENNU_CELL_GROUND_TURN - 1)
        return;
    creature_turn(t);
    t->anim_seq = 0;
    t->state = BENNU_WALKING;
}

void crouching(Task* t)
{
    if (!period_over(t, t->work[BENNU_WORK_GROUND_PERIOD]))
        return;
    t->anim_seq = BENNU_CELL_BEAT;
    t->state = BENNU_RISING;
    play(SOUND_TAKE_OFF);
    fx_spawn_dust_burst(t, 1, t->x + DUST_X, t->y + DUST_Y, DUST_WIDTH);
    // The picture and the hit box change to their flight placing here. The glide slot serves as
    // the rising speed, so it has to start from 0, as does the count that limits the rise.
    t->floats[BENNU_FLOAT_OFFSET_X] = AIR_OFFSET_X;
    t->floats[BENNU_FLOAT_GLIDE] = 0.0f;
    t->work[BENNU_WORK_RISING] = 0;
    set_depth(t, foreground_depth);
}

void rising(Task* t)
{
    cycle(t, t->work[BENNU_WORK_GROUND_PERIOD], BENNU_CELL_BEAT, BENNU_CELL_BEAT_LAST);
    float& speed = t->floats[BENNU_FLOAT_GLIDE];
    // Closes half the gap to the top speed each update: 1.35, 2.025, 2.3625 and so on towards 2.7.
    speed += (RISE_TOP - speed) * RISE_CLOSE;
    const float back = DRIFT_BACK * t->floats[BENNU_FLOAT_FLY_SPEED];
    if (creature_facing_right(t)) {
        t->x -= back;
        if (screen_x(t) < 0.0f)
            t->x = t->draw_x;
    } else {
        t->x += back;
        if (screen_x(t) > RISE_RIGHT)
            t->x = t->draw_x + RISE_RIGHT;
    }
    t->y -= speed;
    if (screen_y(t) < 0.0f) {
        t->y = t->draw_y;
        t->floats[BENNU_FLOAT_BOB] = 0.0f;
        t->state = BENNU_FLYING;
    } else if (++t->work[BENNU_WORK_RISING] > RISE_UPDATES) {
        // With the view still, 180 updates cover about 486 pixels, more than the screen's height,
        // so this limit matters when the view moves up along with the bird.
        t->floats[BENNU_FLOAT_BOB] = 0.0f;
        t->state = BENNU_FLYING;
        t->work[BENNU_WORK_RISING] = 0;
    }
}

// The glide carries a sign, negative to the left, because air_turning adds it to x without looking
// at the facing.
void start_air_turn(Task* t, float glide)
{
    t->floats[BENNU_FLOAT_GLIDE] = glide;
    t->anim_seq = BENNU_CELL_AIR_TURN;
    t->state = BENNU_AIR_TURNING;
    t->work[CREATURE_WORK_TIMER] = 0;
}

void drop_shot(Task* t)
{
    // The walk timer runs on in every state, so in flight it serves as a shot clock: one chance
    // each 35 updates, taken by six of the ten values.
    if (t->work[BENNU_WORK_WALK_TIMER] % SHOT_BEAT != 0)
        return;
    switch (rng_below(10)) {
    case 1: case 2: case 3: case 5: case 6: case 8:
        break;
    default:
        return;
    }
    // Keeps the index inside the three offsets; a cell outside the wing beat uses the first.
    const int beat = t->anim_seq >= BENNU_CELL_BEAT && t->anim_seq <= BENNU_CELL_BEAT_LAST
                         ? t->anim_seq - BENNU_CELL_BEAT
                         : 0;
    // The order fixes the shot's ints: 0 is damage, 1 facing, 2 level. All three, and the
    // position, must be set before slot_spawn.
    task_push_int(t->ints[6]);
    task_push_int(t->work[CREATURE_WORK_FACING]);
    task_push_int(t->ints[2]);
    creature_spawn_at(t->x + SHOT_FROM[beat].x, t->y + t->floats[BENNU_FLOAT_BOB] + SHOT_FROM[beat].y);
    Task* shot = slot_spawn(t->list, bennu_shot_create);
    // The spawn can fail, so the shot is touched only after this check.
    if (creature_made(shot))
        shot->view = t->view;
}

void flying(Task* t)
{
    cycle(t, t->work[BENNU_WORK_FLIGHT_PERIOD], BENNU_CELL_BEAT, BENNU_CELL_BEAT_LAST);
    float& bob = t->floats[BENNU_FLOAT_BOB];
    bob += t->anim_seq == BENNU_CELL_BEAT_LAST ? -BOB_DOWN : BOB_UP;
    const float h = screen_y(t) + bob;
    if (h < 0.0f) {
        // Takes the bob into account so that the drawn height, not the bare position, rests at the
        // top of the screen.
        t->y = t->draw_y - bob;
    } else if (h > SINK_BELOW) {
        // Too low on the screen, it is held at the limit and climbs again through the rising
        // state; the return skips this update's flight step and shot.
        t->y = t->draw_y + SINK_BELOW;
        bob = 0.0f;
        t->work[CREATURE_WORK_TIMER] = 0;
        t->state = BENNU_RISING;
        return;
    }
    const float speed = t->floats[BENNU_FLOAT_FLY_SPEED];
    if (creature_facing_right(t)) {
        t->x += speed;
        // Only the side it is flying towards is tested, so a bird that has just turned beyond the
        // limit does not turn again.
        if (screen_x(t) > TURN_RIGHT)
            return start_air_turn(t, speed);
    } else {
        t->x -= speed;
        if (screen_x(t) < TURN_LEFT)
            return start_air_turn(t, -speed);
    }
    drop_shot(t);
}

void air_turning(Task* t)
{
    float& glide = t->floats[BENNU_FLOAT_GLIDE];
    t->x += glide;
    t->floats[BENNU_FLOAT_BOB] = 0.0f;
    // Cell 14 only marks the end: it is replaced below in the same update, so 12 and 13 are the
    // cells shown. At level 0 that is 30 updates, in which a glide of 0.75 fades and carries the
    // bird about 6 pixels.
    cycle(t, t->work[BENNU_WORK_FLIGHT_PERIOD], BENNU_CELL_AIR_TURN, BENNU_CELL_AIR_TURN + 2);
    glide -= GLIDE_LOSS * glide;
    if (t->anim_seq < BENNU_CELL_AIR_TURN + 2)
        return;
    creature_turn(t);
    glide = 0.0f;
    t->anim_seq = BENNU_CELL_BEAT;
    t->state = BENNU_FLYING;
}

}  // namespace

void bennu_create(Task* t)
{
    creature_init(t, bennu_look);
    const int32_t level = t->ints[2];
    if (t->ints[0] != 0) {
        // Cancels the airborne offset of -10, so the bird is drawn where it was placed.
        t->x += 10.0f;
        t->anim_seq = BENNU_CELL_BEAT;
        set_depth(t, foreground_depth);
        t->floats[BENNU_FLOAT_OFFSET_X] = AIR_OFFSET_X;
        t->state = BENNU_FLYING;
    }
    // Level 1 gives periods 6 and 11 and speeds 0.48 and 1.5; level 4 brings the ground period to
    // 0, a step on every update.
    t->work[BENNU_WORK_GROUND_PERIOD] = 8 - 2 * level;
    t->work[BENNU_WORK_FLIGHT_PERIOD] = 14 - 3 * level;
    t->floats[BENNU_FLOAT_WALK_SPEED] = float(0.24 * double(level + 1));
    t->floats[BENNU_FLOAT_FLY_SPEED] = float(0.75 * double(level + 1));
}

bool bennu_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    t->work[BENNU_WORK_WALK_TIMER]++;
    switch (t->state) {
    case BENNU_WALKING:
        walking(t);
        break;
    case BENNU_TURNING:
        turning(t);
        break;
    case BENNU_CROUCHING:
        crouching(t);
        break;
    case BENNU_RISING:
        rising(t);
        break;
    case BENNU_FLYING:
        flying(t);
        break;
    case BENNU_AIR_TURNING:
        air_turning(t);
        break;
    case BENNU_DYING_GROUND:
    case BENNU_DYING_AIR: {
        const uint16_t dead = t->state == BENNU_DYING_GROUND ? BENNU_CELL_GROUND_DEAD : BENNU_CELL_AIR_DEAD;
        // The cell doubles as a memory: it differs from the dead cell only on the first dying
        // update.
        const bool first = t->anim_seq != dead;
        t->anim_seq = dead;
        return creature_dying_step(t, first);
    }
    default:
        break;
    }
    return true;
}

void bennu_post_update(Task* t)
{
    // A defeated bird registers no boxes, so it neither hurts nor is struck while dying.
    if (t->life <= 0)
        return;
    creature_register_pair(t, body_box(t), t->ints[5]);
}

bool bennu_hit(Task* t)
{
    // Read before creature_after_hit, which is handed the dying state and may change the state. In
    // the air -10 + 30 gives the same defeat point, 20, as on the ground.
    const bool air = airborne(t);
    const HitRule rule = {.spark = body_box(t),
                          .ignore_block = air,
                          .dying_state = air ? BENNU_DYING_AIR : BENNU_DYING_GROUND,
                          .point_x = air ? t->floats[BENNU_FLOAT_OFFSET_X] + AIR_DEFEAT_X : DEFEAT_X,
                          .point_y = DEFEAT_Y,
                          .drop_kind = uint8_t(t->ints[3]),
                          .drop_flag = t->ints[7]};
    creature_after_hit(t, rule);
    return true;
}

void bennu_draw(Task* t)
{
    creature_draw_cell(t, BENNU_SET, 0.0f, 0.0f, t->floats[BENNU_FLOAT_OFFSET_X], t->floats[BENNU_FLOAT_BOB] + DRAW_Y);
}

void bennu_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->anim_seq = BENNU_CELL_SHOT;
    // A draw of 0..100 scales to at most 0.25 a level step: up to 0.25 at level 0, 0.5 at level 1.
    // The sign is set against the bird's facing.
    const float drift = float(double(rng_below(101)) * double(t->ints[2] + 1) * 0.25 / 100.0);
    t->floats[BENNU_SHOT_FLOAT_DRIFT] = t->ints[1] != 0 ? -drift : drift;
    play(SOUND_SHOT);
}

bool bennu_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    cycle(t, SHOT_PERIOD, BENNU_CELL_SHOT, BENNU_CELL_SHOT_LAST);
    float& fall = t->floats[BENNU_SHOT_FLOAT_FALL];
    fall = fall < SHOT_FALL_CAP ? fall + SHOT_FALL_STEP : SHOT_FALL_CAP;
    t->x += t->floats[BENNU_SHOT_FLOAT_DRIFT];
    t->y += fall;
    const float sx = screen_x(t), sy = screen_y(t);
    // One point near the shot's middle decides a terrain hit. After that it ends past the bottom
    // or either side, but not above the top.
    if (coll_cell_at(sx + SHOT_PROBE_X, sy + SHOT_PROBE_Y) >= SOLID)
        return false;
    return sy <= SCREEN_H && sx >= 0.0f && sx <= SCREEN_W;
}

void bennu_shot_post_update(Task* t)
{
    // The box is registered in screen coordinates, so the scroll is refreshed before they are
    // worked out.
    obj_refresh_scroll(t);
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[0], screen_x(t) + SHOT_BOX.x, screen_y(t) + SHOT_BOX.y,
                    SHOT_BOX.width, SHOT_BOX.height, t, 0, SHOT_ATTACKER, 0);
}

void bennu_shot_draw(Task* t)
{
    gx_set_blend_preset(SHOT_BLEND);
    anim_draw_cell(BENNU_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, SHOT_DRAW_Y);
}
