/*
 * Runs a floating creature's body as a state machine (fade-in, active, struck down, paling,
 * sinking), together with the tasks it spawns. The body makes a set of hands when its hand count
 * falls below one. A hand finds the body by pointer and serial, circles it, then flies off,
 * leaving an afterimage at each step; its end lowers the count while the body lives. Defeat spawns
 * the streaks, which copy the body's position and colour until it is gone. The body's states share
 * one timer slot, so a state change must leave in it the value that the next state expects.
 */
#include "creatures/hekaton.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/walking_villager.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr uint8_t FULL = 255;
// 255 is 51 steps of 5, so a full ramp ends exactly on 0 or 255. channel_add keeps just the low 8
// bits, so a step that does not divide 255 could wrap round.
constexpr int RAMP_STEP = 5;

// Body.
constexpr float CENTRE_FROM_PLACEMENT = 50.0f;
constexpr float TOP_STEP = 1.25f;
constexpr float SPEED_STEP = 0.25f;
constexpr float CRUISE_SHARE = 0.5f;
constexpr int32_t FIRST_DRAW = 600;  // the counter at the end of the fade-in: the first draw is due
constexpr int32_t DRAW_AFTER = 50;
constexpr int32_t MISS_BACK = 10;
constexpr int32_t HANDS_NOT_DUE = 100;
constexpr int32_t FALL_TWEEN = 30;
constexpr float SINK_STEP = 0.46f;
constexpr int32_t TREMBLE_EVERY = 2;
constexpr float HALO_TURN = 2.0f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr CreatureRect BODY = {-40, -40, 80, 80};
constexpr float DRAW_X = -56.0f, DRAW_Y = -50.0f;
// The halo cell is 112 x 100, twice DRAW_X and DRAW_Y, so the quad is centred on the body's
// position and turns in place.
constexpr float HALO_U = 448, HALO_V = 180, HALO_W = 112, HALO_H = 100;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float DROP_X = -10.0f, DROP_WIDTH = 20.0f;

constexpr CreatureSound SOUND_APPEAR = {111, 1.0f, -326.25f};
constexpr CreatureSound SOUND_PALE = {138, 1.0f, -175.0f};
constexpr int SOUND_DEFEAT = 8;

// Hands.
constexpr float ORBIT_U = 65.0f, ORBIT_V = 15.0f;
constexpr float ORBIT_STEP = 1.23f, TILT_STEP = 0.31f;
// A hand orbits for (5 - level) x 120 updates: 600 at level 0, 120 at level 4. From level 5 on it
// is flung on its first orbiting update.
constexpr int32_t ORBIT_TIME_STEP = 120, ORBIT_LEVELS = 5;
constexpr float FLIGHT_TOP_STEP = 1.98f, FLIGHT_START = 0.32f, FLIGHT_GAIN = 0.21f;
constexpr int32_t TURN_STEP = 6;
constexpr CreatureRect HAND = {-10, -10, 20, 20};
constexpr float HAND_DRAW = -16.0f;
constexpr CreatureSound SOUND_FLING = {127, 1.0f, 175.0f};
constexpr int SOUND_BLOCKED = 6;
constexpr CreatureParentLink BODY_LINK = {0, 0};

// orbit_dir 0 makes angle a grow and 1 makes it shrink; b is the tilt of the orbit's long axis;
// orient picks the way the tilt and the cell turn.
struct HandStart {
    int32_t orbit_dir;
    float a, b;
    uint16_t orient;
};
// With a at 90 or 270 and b at a multiple of 90, both orbit terms are zero: the hands begin at the
// body's centre and swing out from there.
constexpr HandStart HAND_STARTS[HEKATON_HANDS] = {
    {0, 90, 0, 0}, {0, 90, 90, CREATURE_MIRROR}, {1, 270, 180, 0}, {1, 270, 270, CREATURE_MIRROR}};

// Afterimages.
constexpr int AFTERIMAGE_STEP = 17;
constexpr float AFTERIMAGE_SHRINK = 0.01f;
enum : int { AFTERIMAGE_FLOAT_SCALE = 0, AFTERIMAGE_WORK_TURN = 0 };

// Streaks.
constexpr int32_t STREAKS_LAYER = 20;
constexpr float STREAK_GROWTH[3] = {0.35f, 0.278f, 0.41f};
constexpr float STREAK_WIDTH = 2.0f;
struct Streak {
    float x, y;
    int height;
};
// x and y are offsets from the model's drawing corner; height picks one of the three shared
// heights. hekaton_streaks_draw announces 4 x 12 vertices, so another number of entries needs a
// change there too.
constexpr Streak STREAKS[12] = {
    {20, 30, 0}, {58, 97, 1}, {99, 67, 2}, {77, 86, 0}, {37, 87, 1}, {66, 60, 2},
    {94, 25, 0}, {50, 11, 1}, {42, 41, 2}, {28, 84, 0}, {80, 41, 1}, {67, 73, 2},
};
// Starts at 1 because work[0] holds the body's serial (STREAKS_LINK).
enum : int { STREAKS_WORK_COLOUR = 1 };  // 1..4: the body's first corner colour

// There is no after_hit or post_update here: fade_in installs both once the body is fully visible,
// so until then it registers no hitboxes.
const CreatureLook body_look = {
    .front = true,
    .layer = HEKATON_LAYER,
    .colour = {255, 255, 255, 0},
    .facing_param = -1,
    .work_slots = HEKATON_WORK_SLOTS,
    .float_slots = HEKATON_FLOAT_SLOTS,
    .update = hekaton_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = hekaton_draw,
    .destroy = people1_destroy,
};

const CreatureLook hand_look = {
    .front = true,
    .layer = HEKATON_LAYER_BEHIND,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = HEKATON_HAND_WORK_SLOTS,
    .float_slots = HEKATON_HAND_FLOAT_SLOTS,
    .update = hekaton_hand_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = hekaton_hand_hit,
    .draw = hekaton_hand_draw,
    .destroy = hekaton_hand_destroy,
    .post_update = hekaton_hand_register_hitboxes,
};

const CreatureLook afterimage_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = hekaton_afterimage_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = hekaton_afterimage_draw,
};

const CreatureLook streaks_look = {
    .front = true,
    .layer = STREAKS_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = hekaton_streaks_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = hekaton_streaks_draw,
};

AnimInstance* body_model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[HEKATON_PTR_BODY]);
}
AnimInstance* hand_model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[HEKATON_PTR_HAND_MODEL]);
}

void channel_add(Task* t, int channel, int step)
{
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(c[channel] + step);
}

// Held on the screen: false when the position had left it and was put back on its edge.
bool keep_on_screen(Task* t)
{
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const float cx = std::clamp(sx, 0.0f, SCREEN_W), cy = std::clamp(sy, 0.0f, SCREEN_H);
    t->x = cx + t->draw_x;
    t->y = cy + t->draw_y;
    return cx == sx && cy == sy;
}

void drift_move(Task* t)
{
    const float speed = t->floats[HEKATON_FLOAT_SPEED];
    t->x += t->floats[HEKATON_FLOAT_DIR_X] * speed;
    t->y += t->floats[HEKATON_FLOAT_DIR_Y] * speed;
    if (!keep_on_screen(t))
        t->work[HEKATON_WORK_PHASE] = HEKATON_BRAKING;
}

// Fixes the direction and length of one burst; neither is corrected on the way. The player's
// position is on the screen, so the scroll is added before the two are compared.
void aim(Task* t)
{
    const float dx = player_ref->x + t->draw_x + PLAYER_CENTRE_X - t->x;
    const float dy = player_ref->y + t->draw_y + PLAYER_CENTRE_Y - t->y;
    const float a = std::atan2(dy, dx);
    t->floats[HEKATON_FLOAT_DIR_X] = std::cos(a);
    t->floats[HEKATON_FLOAT_DIR_Y] = std::sin(a);
    t->floats[HEKATON_FLOAT_SPEED] = 0.0f;
    // Half of the updates that the way would take at top speed. With top 1.25 and 200 px to go
    // this is 200 / 1.25 x 0.5 = 80; with speeding up and braking the burst covers 107.5 px.
    t->work[HEKATON_WORK_CRUISE] = int32_t(std::sqrt(dx * dx + dy * dy) / t->floats[HEKATON_FLOAT_TOP] * CRUISE_SHARE);
    t->work[CREATURE_WORK_TIMER] = 0;
    t->work[HEKATON_WORK_PHASE] = HEKATON_ACCELERATING;
}

// One burst runs through waiting, accelerating, a cruise at top speed (still in the accelerating
// phase) and braking back to waiting. Speed changes by 0.25 an update and is held between 0 and
// the top.
void drift(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    float& speed = t->floats[HEKATON_FLOAT_SPEED];
    const float top = t->floats[HEKATON_FLOAT_TOP];
    switch (t->work[HEKATON_WORK_PHASE]) {
    case HEKATON_WAITING:
        // After a full cruise the timer is 0 and the first draw comes on the 51st update; a miss
        // sets it back to 41, so the next comes 10 updates later. Starting from FIRST_DRAW, it
        // stays above 50 through many misses and draws on every update.
        if (++counter <= DRAW_AFTER)
            return;
        switch (rng_below(10)) {
        case 1:
        case 2:
        case 7:
            if (creature_player_here())
                aim(t);
            break;
        default:
            counter -= MISS_BACK;
            break;
        }
        return;
    case HEKATON_ACCELERATING:
        if (speed < top) {
            speed = std::min(speed + SPEED_STEP, top);
        } else if (++counter > t->work[HEKATON_WORK_CRUISE]) {
            t->work[HEKATON_WORK_PHASE] = HEKATON_BRAKING;
            counter = 0;
        }
        drift_move(t);
        return;
    default:
        speed -= SPEED_STEP;
        if (speed < 0.0f) {
            speed = 0.0f;
            t->work[HEKATON_WORK_PHASE] = HEKATON_WAITING;
        } else {
            drift_move(t);
        }
        return;
    }
}

// The pushed index and body become ints[0] and ptrs[0] of hekaton_hand_create. If no hand could be
// made, the count is 0 and hekaton_update tries again next time.
void spawn_hands(Task* t)
{
    int32_t made = 0;
    for (int32_t i = 0; i < HEKATON_HANDS; i++) {
        task_push_int(i);
        task_push_ptr(t);
        creature_spawn_at(t->x, t->y);
        made += creature_made(slot_spawn(HEKATON_HAND_LIST, hekaton_hand_create));
    }
    t->work[HEKATON_WORK_HANDS] = made;
}

// Alpha climbs from 0 to 255 in 51 updates while the white corners fall to black; it is 0 just on
// the first, so the sound plays once. Setting the hand count to 0 brings the first hands on the
// next update, since hekaton_update has already made its check in this one.
void fade_in(Task* t)
{
    hekaton_step_models(t);
    if (creature_alpha(t) == 0)
        creature_play(SOUND_APPEAR);
    if (creature_alpha(t) < FULL) {
        channel_add(t, 3, RAMP_STEP);
        for (int c = 0; c < 3; c++)
            channel_add(t, c, -RAMP_STEP);
    }
    if (creature_alpha(t) < FULL)
        return;
    sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
    t->state = HEKATON_ACTIVE;
    t->work[CREATURE_WORK_TIMER] = FIRST_DRAW;
    t->work[HEKATON_WORK_PHASE] = HEKATON_WAITING;
    t->work[HEKATON_WORK_HANDS] = 0;
    t->after_hit_fn = hekaton_hit;
    t->post_update_fn = hekaton_register_hitboxes;
}

// Relies on hekaton_hit having zeroed the timer: 0 plays the defeat sound once, and 30 updates
// tween both models to the key set there. The 31st removes the hit and hitbox handlers and spawns
// the streaks with the body as parent.
void struck_down(Task* t)
{
    int32_t& counter = t->work[CREATURE_WORK_TIMER];
    if (counter == 0)
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
    if (++counter <= FALL_TWEEN) {
        anim_tween_step(body_model(t));
        anim_tween_step(hand_model(t));
        return;
    }
    t->floats[HEKATON_FLOAT_SINK_X] = t->x;
    t->work[HEKATON_WORK_TREMBLE] = 0;
    counter = 0;
    t->state = HEKATON_PALING;
    creature_play(SOUND_PALE);
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    slot_spawn(t->list, hekaton_streaks_create);
}

void paling(Task* t)
{
    // The state leaves paling in the same update as the payout, so the drops and the slot release
    // happen once.
    if (creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, 0) != CreatureFade::payout)
        return;
    t->state = HEKATON_SINKING;
    drop_spawn(t, t->ints[1], t->ints[2], 0, t->x + DROP_X, t->y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x + DROP_X, t->y, DROP_WIDTH);
    slot_release(t, t->life);
}

// Every third update x is set to 1 px on alternate sides of the stored x, not moved from where it
// was, so the tremble cannot drift. Two full ramps of 51 steps sink the body about 47 px before it
// returns false.
bool sinking(Task* t)
{
    t->y += SINK_STEP;
    if (++t->work[CREATURE_WORK_TIMER] > TREMBLE_EVERY) {
        t->work[CREATURE_WORK_TIMER] = 0;
        int32_t& side = t->work[HEKATON_WORK_TREMBLE];
        t->x = t->floats[HEKATON_FLOAT_SINK_X] + (side ? -1.0f : 1.0f);
        side ^= 1;
    }
    // Red comes up first, then the body fades: two ramps one after the other.
    if (t->sprite.corner_colours[0][0] < FULL) {
        channel_add(t, 0, RAMP_STEP);
        return true;
    }
    if (creature_alpha(t) == 0)
        return false;
    channel_add(t, 3, -RAMP_STEP);
    return true;
}

// The dark halo behind the body, turned by the halo angle; the corner colours
// are put back afterwards.
void draw_halo(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    SpriteRecord& s = t->sprite;
    uint8_t kept[4][4];
    // hekaton_draw draws the body with these corners right after the halo, and the streaks read
    // the first one, so the black set below must not stay. The halo takes the body's alpha and
    // fades with it.
    std::copy(&s.corner_colours[0][0], &s.corner_colours[0][0] + 16, &kept[0][0]);
    const uint8_t alpha = creature_alpha(t);
    gx_set_blend_preset(9);
    sprite_set_colours(&s, 0, 0, 0, alpha);
    sprite_bind_texture(&s);
    sprite_set_uv_rect(&s, HALO_U, HALO_V, HALO_W, HALO_H);
    math_set_rotation_about(t->floats[HEKATON_FLOAT_HALO], sx, sy);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(&s, sx + DRAW_X, sy + DRAW_Y, t->z, alpha, 0);
    gx_end();
    gx_set_blend_preset(2);
    std::copy(&kept[0][0], &kept[0][0] + 16, &s.corner_colours[0][0]);
}

// Is the hand's body still alive: the same task in its record, with life left.
Task* living_body(const Task* hand)
{
    Task* b = TaskRef(hand->ptrs[BODY_LINK.ptr], hand->work[BODY_LINK.serial]).get();
    return b && b->life > 0 ? b : nullptr;
}

void afterimage(Task* hand)
{
    task_push_int(hand->layer);
    task_push_int(hand->work[HEKATON_HAND_WORK_TURN]);
    creature_spawn_at(hand->x, hand->y);
    slot_spawn(hand->list, hekaton_afterimage_create);
}

// Keeps the turn within 0 to 360, so the draw's cast to uint16_t loses nothing. Upward it runs
// 354, 360, 6: 360 and 0 look alike, so 0 is left out.
void turn_cell(Task* hand)
{
    int32_t& turn = hand->work[HEKATON_HAND_WORK_TURN];
    if (hand->orient == 0)
        turn = turn > 360 - TURN_STEP ? TURN_STEP : turn + TURN_STEP;
    else
        turn = turn < TURN_STEP ? 360 : turn - TURN_STEP;
}

// Moves the hand round an ellipse whose long half-axis of 65 px is tilted by b. The other
// half-axis is 15 x sin(2b), so the orbit is a line at multiples of 90 degrees and widest halfway
// between. The body's position is added each time, so the hands follow its drift.
void orbit(Task* hand, const Task* body)
{
    float& a = hand->floats[HEKATON_HAND_FLOAT_A];
    float& b = hand->floats[HEKATON_HAND_FLOAT_B];
    const float orbit_speed = hand->floats[HEKATON_HAND_FLOAT_ORBIT_SPEED];
    const float tilt = hand->floats[HEKATON_HAND_FLOAT_TILT_SPEED];
    if (hand->work[HEKATON_HAND_WORK_ORBIT_DIR] == 0) {
        a += orbit_speed;
        // The layer changes where a passes 0 or 180: there the hand is at an end of the long axis,
        // farthest from the body's centre, and not in the middle of a crossing.
        if (a > 360.0f) {
            a -= 360.0f;
            hand->layer = HEKATON_LAYER_BEHIND;
        }
        if (hand->layer == HEKATON_LAYER_BEHIND && a > 180.0f)
            hand->layer = HEKATON_LAYER_FRONT;
    } else {
        a -= orbit_speed;
        if (a < 0.0f) {
            a += 360.0f;
            hand->layer = HEKATON_LAYER_FRONT;
        }
        if (hand->layer == HEKATON_LAYER_FRONT && a < 180.0f)
            hand->layer = HEKATON_LAYER_BEHIND;
    }
    if (hand->orient == 0) {
        b -= tilt;
        if (b < 0.0f)
            b += 360.0f;
    } else {
        b += tilt;
        if (b > 360.0f)
            b -= 360.0f;
    }
    turn_cell(hand);

    const float old_x = hand->x, old_y = hand->y;
    const float u = ORBIT_U * std::cos(a * DEG);
    const float v = ORBIT_V * std::sin(2.0f * b * DEG) * std::sin(a * DEG);
    const float cb = std::cos(b * DEG), sb = std::sin(b * DEG);
    hand->x = body->x + u * cb - v * sb;
    hand->y = body->y + u * sb + v * cb;

    // The last orbiting update still moves the hand, and the step just made gives its flight
    // direction. That step includes the body's own movement, so with a drifting body it is not the
    // pure tangent.
    if (--hand->work[HEKATON_HAND_WORK_ORBIT_TIME] >= 1)
        return;
    hand->state = HEKATON_HAND_FLYING;
    const float d = std::atan2(hand->y - old_y, hand->x - old_x);
    hand->floats[HEKATON_HAND_FLOAT_DIR_X] = std::cos(d);
    hand->floats[HEKATON_HAND_FLOAT_DIR_Y] = std::sin(d);
    creature_play(SOUND_FLING);
}

bool fly(Task* hand)
{
    turn_cell(hand);
    float& speed = hand->floats[HEKATON_HAND_FLOAT_SPEED];
    // The test comes before the gain, so the speed can end a little over the top. At level 0 the
    // top is 1.98: from 0.634, seven gains of 0.21 take it to 2.10, where it stays.
    if (speed < hand->floats[HEKATON_HAND_FLOAT_TOP])
        speed += FLIGHT_GAIN;
    hand->x += hand->floats[HEKATON_HAND_FLOAT_DIR_X] * speed;
    hand->y += hand->floats[HEKATON_HAND_FLOAT_DIR_Y] * speed;
    const float sx = hand->x - hand->draw_x, sy = hand->y - hand->draw_y;
    return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
}

}  // namespace

void hekaton_create(Task* t)
{
    t->ptrs[HEKATON_PTR_BODY] = anim_create(HEKATON_SET_BODY);
    t->ptrs[HEKATON_PTR_HAND_MODEL] = anim_create(HEKATON_SET_HANDS);
    creature_init(t, body_look);
    // The cruise divides by the top speed: a level below 0 would stop it at 0.
    t->ints[2] = std::max(t->ints[2], 0);
    for (AnimInstance* m : {body_model(t), hand_model(t)})
        creature_model_set_key(m, 0, 1.0f);
    t->ptrs[HEKATON_PTR_FOLLOWER] = nullptr;
    creature_proxy(t, HEKATON_PTR_FOLLOWER);
    t->work[HEKATON_WORK_HANDS] = HANDS_NOT_DUE;
    t->floats[HEKATON_FLOAT_TOP] = float(t->ints[2] + 1) * TOP_STEP;
    // The placement gives a point 50 px up and left of the centre that the rest of the code works
    // with.
    t->x += CENTRE_FROM_PLACEMENT;
    t->y += CENTRE_FROM_PLACEMENT;
}

// Runs just while fading in and active, so from the defeat on the halo stands still.
void hekaton_step_models(Task* t)
{
    for (AnimInstance* m : {body_model(t), hand_model(t)})
        if (m && anim_tween_step(m))
            creature_model_set_key(m, uint16_t(m->key + 1), 1.0f);
    float& halo = t->floats[HEKATON_FLOAT_HALO];
    halo += HALO_TURN;
    if (halo > 360.0f)
        halo -= 360.0f;
}

bool hekaton_update(Task* t)
{
    obj_refresh_scroll(t);
    creature_proxy(t, HEKATON_PTR_FOLLOWER);
    if (t->life > 0 && t->work[HEKATON_WORK_HANDS] < 1)
        spawn_hands(t);
    switch (t->state) {
    case HEKATON_FADING_IN:
        fade_in(t);
        break;
    case HEKATON_ACTIVE:
        hekaton_step_models(t);
        drift(t);
        break;
    case HEKATON_STRUCK_DOWN:
        struck_down(t);
        break;
    case HEKATON_PALING:
        paling(t);
        break;
    default:
        return sinking(t);
    }
    return true;
}

// The rule takes the damage from the follower, which owns the body box. A defeat zeroes the timer
// for struck_down and starts tweens of the same 30 updates that struck_down counts; the two must
// agree.
bool hekaton_hit(Task* t)
{
    const HitRule rule = {
        .spark = BODY,
        .spark_kind = 1,
        .damage_from = creature_proxy(t, HEKATON_PTR_FOLLOWER),
        .dying_state = HEKATON_STRUCK_DOWN,
        .defeat_kind = -1,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        t->work[CREATURE_WORK_TIMER] = 0;
        for (AnimInstance* m : {body_model(t), hand_model(t)})
            if (m)
                anim_tween_to_key(m, 0, 0, FALL_TWEEN);
    }
    return true;
}

void hekaton_register_hitboxes(Task* t)
{
    if (t->life <= 0)
        return;
    creature_register_pair(t, CreatureBoxes{.body = BODY,
                                            .contact = BODY,
                                            .contact_value = t->ints[4],
                                            .body_owner = creature_proxy(t, HEKATON_PTR_FOLLOWER),
                                            .body_by_proxy = true});
}

void hekaton_draw(Task* t)
{
    gx_set_blend_preset(2);
    if (t->state == HEKATON_FADING_IN) {
        // The white corners subtract: the silhouette starts dark.
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, hand_model(t), DRAW_X, DRAW_Y, 0.0f, 0.0f, 0);
        anim_draw_parts(t, body_model(t), DRAW_X, DRAW_Y, 0.0f, 0.0f, 0);
        gx_set_texture_stage_preset(2);
        return;
    }
    // Relies on the order of the states: paling and sinking have the two highest values.
    const bool pale = t->state >= HEKATON_PALING;
    if (pale)
        gx_set_texture_stage_preset(4);
    anim_draw(t, hand_model(t), DRAW_X, DRAW_Y);
    if (pale)
        gx_set_texture_stage_preset(2);
    // The halo lies between the hand model and the body and uses stage preset 2, so the paling
    // preset is dropped and set again around it.
    draw_halo(t);
    if (pale)
        gx_set_texture_stage_preset(4);
    anim_draw(t, body_model(t), DRAW_X, DRAW_Y);
    if (pale)
        gx_set_texture_stage_preset(2);
}

// ---- the hands ----

void hekaton_hand_create(Task* t)
{
    Task* body = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, hand_look);
    t->view = view_index;
    creature_hold_parent(t, body, BODY_LINK);
    const int32_t i = std::clamp(t->ints[0], 0, HEKATON_HANDS - 1);
    const HandStart& h = HAND_STARTS[i];
    const int32_t level = body ? body->ints[6] : 0;
    t->life = body ? body->ints[7] : 1;
    t->work[HEKATON_HAND_WORK_DAMAGE] = body ? body->ints[8] : 0;
    t->work[HEKATON_HAND_WORK_ORBIT_DIR] = h.orbit_dir;
    t->work[HEKATON_HAND_WORK_ORBIT_TIME] = (ORBIT_LEVELS - level) * ORBIT_TIME_STEP;
    t->orient = h.orient;
    t->floats[HEKATON_HAND_FLOAT_A] = h.a;
    t->floats[HEKATON_HAND_FLOAT_B] = h.b;
    t->floats[HEKATON_HAND_FLOAT_ORBIT_SPEED] = float(level + 1) * ORBIT_STEP;
    t->floats[HEKATON_HAND_FLOAT_TILT_SPEED] = float(level + 1) * TILT_STEP;
    const float top = float(level + 1) * FLIGHT_TOP_STEP;
    t->floats[HEKATON_HAND_FLOAT_TOP] = top;
    t->floats[HEKATON_HAND_FLOAT_SPEED] = FLIGHT_START * top;
}

bool hekaton_hand_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->state == HEKATON_HAND_FADING)
        return creature_dying_step(t, false);
    const Task* body = living_body(t);
    if (!body) {
        // The body's defeat: fade out without counting down its hands.
        t->ptrs[BODY_LINK.ptr] = nullptr;
        t->state = HEKATON_HAND_FADING;
        return true;
    }
    // Spawned before the hand moves, so the image keeps the place, turn and layer of the last
    // update.
    afterimage(t);
    if (t->state == HEKATON_HAND_ORBITING) {
        orbit(t, body);
        return true;
    }
    return fly(t);
}

// Attack results 1 and 2 skip the hit rule. A hand defeated here keeps its link to the body, so
// hekaton_hand_destroy still counts it off, unlike one that fades because the body fell.
bool hekaton_hand_hit(Task* t)
{
    switch (t->attack_hit) {
    case 1:
        se_play(SOUND_BLOCKED, CREATURE_SOUND_PRIORITY);
        return false;
    case 2:
        return false;
    default:
        break;
    }
    const HitRule rule = {
        .spark = HAND,
        .dying_state = HEKATON_HAND_FADING,
        .defeat_kind = -1,
        .quiet_kill = true,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        slot_release(t, t->life);
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
    }
    return true;
}

void hekaton_hand_register_hitboxes(Task* t)
{
    if (t->life <= 0)
        return;
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x + HAND.x, y = t->y - t->draw_y + HAND.y;
    const int32_t damage = t->work[HEKATON_HAND_WORK_DAMAGE];
    // While it orbits, the hand has an attack box and no body box. Once flung it has two boxes
    // over the same rectangle: the body box carries 0 and the blockable one the damage.
    if (t->state == HEKATON_HAND_ORBITING) {
        hitbox_add(0, t, x, y, HAND.width, HAND.height, damage, HITBOX_CREATURE_ATTACK);
        return;
    }
    hitbox_add(0, t, x, y, HAND.width, HAND.height, 0, HITBOX_CREATURE_BODY);
    hitbox_add(0, t, x, y, HAND.width, HAND.height, damage, HITBOX_BLOCKABLE_SHOT);
}

void hekaton_hand_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(HEKATON_SET_BODY, HEKATON_CELL_HAND, t, uint16_t(t->work[HEKATON_HAND_WORK_TURN]), 1.0f, 1.0f, 0.0f,
                   0.0f, HAND_DRAW, HAND_DRAW);
}

void hekaton_hand_destroy(Task* t)
{
    creature_report_to_parent(t, BODY_LINK, HEKATON_WORK_HANDS, false);
    slot_release(t, t->life);
}

// ---- the afterimage ----

void hekaton_afterimage_create(Task* t)
{
    creature_init(t, afterimage_look);
    t->layer = t->ints[0];
    t->work[AFTERIMAGE_WORK_TURN] = t->ints[1];
    t->view = view_index;
    t->floats[AFTERIMAGE_FLOAT_SCALE] = 1.0f;
}

// Testing for 18 leaves at least 1 after the step, so alpha cannot wrap below 0. From 255 it would
// take 14 steps, down to 17 at scale 0.86, and end on the next update.
bool hekaton_afterimage_update(Task* t)
{
    if (creature_alpha(t) < AFTERIMAGE_STEP + 1)
        return false;
    channel_add(t, 3, -AFTERIMAGE_STEP);
    t->floats[AFTERIMAGE_FLOAT_SCALE] -= AFTERIMAGE_SHRINK;
    return true;
}

void hekaton_afterimage_draw(Task* t)
{
    gx_set_blend_preset(4);
    const float scale = t->floats[AFTERIMAGE_FLOAT_SCALE];
    anim_draw_cell(HEKATON_SET_BODY, HEKATON_CELL_HAND, t, uint16_t(t->work[AFTERIMAGE_WORK_TURN]), scale, scale, 0.0f,
                   0.0f, HAND_DRAW * scale, HAND_DRAW * scale);
}

// ---- the streaks ----

namespace {

constexpr CreatureParentLink STREAKS_LINK = {0, 0};

void copy_colour(Task* s, const Task* body)
{
    for (int k = 0; k < 4; k++)
        s->work[STREAKS_WORK_COLOUR + k] = body->sprite.corner_colours[0][k];
}

}  // namespace

void hekaton_streaks_create(Task* t)
{
    Task* body = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, streaks_look);
    t->view = view_index;
    creature_hold_parent(t, body, STREAKS_LINK);
    for (int k = 0; k < 3; k++)
        t->floats[HEKATON_STREAKS_FLOAT_H0 + k] = 0.0f;
    if (body)
        copy_colour(t, body);
}

bool hekaton_streaks_update(Task* t)
{
    const Task* body = TaskRef(t->ptrs[STREAKS_LINK.ptr], t->work[STREAKS_LINK.serial]).get();
    if (!body)
        return false;
    t->x = body->x + DRAW_X;
    t->y = body->y + DRAW_Y;
    for (int k = 0; k < 3; k++)
        t->floats[HEKATON_STREAKS_FLOAT_H0 + k] += STREAK_GROWTH[k];
    copy_colour(t, body);
    return true;
}

void hekaton_streaks_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Inverted: the streaks are fully red while the body's red is 0 and lose it as sinking raises
    // the body's to 255. After that their alpha falls with the body's.
    const uint8_t red = uint8_t(255 - t->work[STREAKS_WORK_COLOUR]);
    const uint8_t alpha = uint8_t(t->work[STREAKS_WORK_COLOUR + 3]);
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(3);
    gx_begin(GX_QUADS, 4 * 12);
    for (const Streak& s : STREAKS)
        hekaton_draw_streak(sx + s.x, sy + s.y, t->z, t->floats[HEKATON_STREAKS_FLOAT_H0 + s.height], red, alpha);
    gx_end();
    gx_set_texture_stage_preset(2);
}

// Emits four vertices without a gx_begin of its own, so it has to be called inside an open
// GX_QUADS batch that has counted them.
void hekaton_draw_streak(float x, float y, float depth, float height, uint8_t red, uint8_t alpha)
{
    const float px[4] = {x, x + STREAK_WIDTH, x + STREAK_WIDTH, x};
    const float py[4] = {y, y, y + height, y + height};
    for (int k = 0; k < 4; k++) {
        gx_vertex_pos(px[k], py[k], depth);
        gx_vertex_colour(alpha, red, 0, 0);
        gx_vertex_uv(0.0f, 0.0f);
    }
}
