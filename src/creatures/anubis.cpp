/*
 * Runs a large jointed creature that drops in, stands, picks an attack from where the player is
 * and returns to standing, together with the orb it casts. The update refreshes the scroll copy
 * and steps one state; states mostly move on when the running key tween ends, and the key number
 * says how far the attack has come. The post-update then builds the hit boxes from the pose, and
 * the hit handler starts the defeat, which a leap puts off until it lands. The orb holds its
 * caster by serial and lives on only while the caster is channelling.
 */
#include "creatures/anubis.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

// Angles are kept in degrees here: multiplied by this on the way into cos and sin, and divided by
// it after atan2.
constexpr float DEGREE = 3.14159265358979f / 180.0f;

// The pace: f = 1.5 - 0.25 p2 (kept at 0 or more), charge speed c = (p2 + 1) x 1.87.
constexpr float F_BASE = 1.5f, F_STEP = 0.25f, CHARGE_STEP = 1.87f;
constexpr float PAUSE_FRAMES = 40.0f, LANDING_FRAMES = 6.0f, CAST_FRAMES = 10.0f, RECOVER_FRAMES = 20.0f;
constexpr float CHARGE_END_FRAMES = 40.0f, DEFEAT_FRAMES = 20.0f;

constexpr float ENTRY_ABOVE = 220.0f, SCREEN_H = 480.0f;
// The floor is a fixed height below the top of the view, not looked up in the map. The landing key
// is tried at 100, well above it, so that the pose can change before contact.
constexpr float FLOOR_SY = 220.0f, DROP_KEY_SY = 100.0f;
constexpr float GRAVITY = 0.25f, FALL_MAX = 8.0f, BRAKE = 0.25f;
constexpr float CHARGE_STOP_SX = -20.0f, LEAP_LEFT_STOP_SX = 0.0f, LEAP_RIGHT_STOP_SX = 360.0f;
constexpr float LEAP_LEFT_VY = -10.0f, LEAP_RIGHT_VY = -8.0f;
constexpr int32_t LAND_SHAKE = 30, LEAP_SHAKE = 15;
constexpr int32_t CHANNEL_FRAMES = 600, CHANNEL_STEP = 7, BODY_POSES = 3;
constexpr int32_t DEFEAT_MARK = 255;
constexpr int32_t GLOW_STEP = 51;

// The bands of the choice.
constexpr float HIGH_DY = -30.0f, LOW_DY = 50.0f, REACH_X = 195.0f;
// Limits on dx, which grows as the player stands further left of the point REACH_X inside the
// creature. A creature at x 600 and a player centred on 675 give 600 + 195 - 675 = 120, between
// CLOSE_DX and MID_DX.
constexpr float NEAR_DX = 40.0f, CLOSE_DX = 80.0f, MID_DX = 150.0f, FAR_DX = 320.0f;
constexpr float HIGH_LEAP_SX = 300.0f, STEP_SX = 320.0f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;

constexpr float ORB_X = 131.0f, ORB_Y = 85.0f;
constexpr int16_t BURST_LIST = 16;
constexpr int32_t BURST_CLASS = 6;

constexpr int SOUND_SWING = 157, SOUND_THUD = 159, SOUND_QUAKE = 17, SOUND_CAST = 111, SOUND_FADE = 138;
constexpr int SOUND_KILLED = 8;

// Boxes: the body (the proxy's), the head, the large and small limb joints.
constexpr CreatureRect BODY_BOX = {-20, -15, 40, 30};
struct LimbBox {
    uint8_t part;
    float size;
};
// Part number and side of a square centred on that part's joint. Part 0 is told apart in
// anubis_post_update: it keeps its usual contact value during the left leap, while the others
// change theirs.
constexpr LimbBox LIMBS[] = {{0, 50}, {11, 30}, {14, 30}, {12, 20}, {15, 20}, {13, 20}, {16, 20}};
constexpr float WEAPON_REACH = 30.0f, WEAPON_SIZE = 80.0f;

// The glow: a window of the area picture about part 20.
constexpr float GLOW_U = 880.0f, GLOW_V = 0.0f, GLOW_W = 104.0f, GLOW_H = 56.0f;
constexpr float GLOW_LEFT = 52.0f, GLOW_ABOVE = 28.0f;

// The fade's debris: (dx, dy, variant).
struct Rising {
    float dx, dy;
    uint8_t variant;
};
constexpr Rising RISING[] = {{150, 122, 0}, {212, 110, 1}, {183, 97, 3},  {192, 129, 2}, {236, 141, 0},
                             {183, 156, 1}, {220, 164, 0}, {162, 197, 2}, {241, 193, 3}};
constexpr float DROP_X = 190.0f, DROP_Y = 120.0f, DROP_WIDTH = 20.0f;
constexpr int32_t SECOND_DROP_KIND = 12;

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[ANUBIS_PTR_MODEL]);
}
float pace(const Task* t)
{
    return t->floats[ANUBIS_FLOAT_F];
}
// Cuts the scaled count down to a whole number: 10 frames at pace 1.25 are 12.5 and give 12.
int32_t frames(const Task* t, float n)
{
    return int32_t(n * pace(t));
}
// World position less the scroll copy in draw_x, so it is only as fresh as the last
// obj_refresh_scroll.
float sx_of(const Task* t)
{
    return t->x - t->draw_x;
}
float sy_of(const Task* t)
{
    return t->y - t->draw_y;
}
// Sequence s from key 0 with a move toward key 1 at the pace.
void enter(Task* t, uint16_t seq)
{
    AnimInstance* m = model(t);
    creature_play_sequence(m, seq);
    if (m)
        anim_tween_next_key(m, pace(t));
}
void tween_to(Task* t, uint16_t seq, uint16_t key, int32_t n)
{
    creature_model_tween_to(model(t), seq, key, n);
}
// Key k at once, then a move toward the next one.
void set_key(Task* t, uint16_t key)
{
    creature_model_set_key(model(t), key, pace(t));
}
// Counts from the key the model holds now. Callers that branch on the key read it before calling
// this.
void next_key(Task* t)
{
    if (const AnimInstance* m = model(t))
        set_key(t, uint16_t(m->key + 1));
}
bool tween_done(Task* t)
{
    return anim_tween_step(model(t));
}
// Without a model this gives 0, the same answer as the first key.
uint16_t key_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

void swing(float volume, float pitch)
{
    creature_play({SOUND_SWING, volume, pitch});
}

// Speed is raised before the move, so a leap starting at -10 moves 9.75 up on its first update,
// climbs 195 in all and turns on its 40th. A start of -8 climbs 124 and turns on its 32nd.
void fall(Task* t)
{
    float& vy = t->floats[ANUBIS_FLOAT_VY];
    vy = std::min(vy + GRAVITY, FALL_MAX);
    t->y += vy;
}

// The position is snapped to the floor first, because the burst is placed from it and the fall may
// have gone up to 8 past. The depth set at the end also undoes set_front, so a leap that skipped
// this would leave the creature in the foreground.
void land(Task* t, int32_t shake)
{
    t->y = t->draw_y + FLOOR_SY;
    fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + 136.0f, t->y + 200.0f, 100.0f, 40.0f);
    fade_start_shake(shake);
    creature_play_pitched(SOUND_QUAKE, 0.0f);
    creature_play_pitched(SOUND_THUD, 0.0f);
    t->depth = object_depth_base + 3;
    t->z = float(int16_t(t->depth));
}

// Used once a leap leaves key 0; land puts the usual depth back.
void set_front(Task* t)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
}

// Frame 3 lies outside the 0..2 that channelling cycles through, so the body gets a pose of its
// own. The mark in the sub slot tells the first update of defeated to apply that pose once, after
// the tween has been set up here.
void start_defeat(Task* t)
{
    t->work[ANUBIS_WORK_FRAME] = 3;
    t->work[ANUBIS_WORK_STEP] = 0;
    t->work[ANUBIS_WORK_SUB] = DEFEAT_MARK;
    t->state = ANUBIS_DEFEATED;
    tween_to(t, ANUBIS_SEQ_DEFEAT, 0, frames(t, DEFEAT_FRAMES));
}

// A leap's end: the defeat that waited, else the stand.
void leap_over(Task* t)
{
    if (t->life < 1) {
        start_defeat(t);
        return;
    }
    enter(t, ANUBIS_SEQ_STAND);
    t->state = ANUBIS_STANDING;
}

void stand(Task* t)
{
    enter(t, ANUBIS_SEQ_STAND);
    t->state = ANUBIS_STANDING;
}


// Clears the speeds and counters of the last attack before the new one is set up, so the sub value
// of the choice and the leap speed must be written after the clearing. The leap speed has no
// effect until key 1, when leap_move first runs.
void choose(Task* t)
{
    t->floats[ANUBIS_FLOAT_VY] = 0.0f;
    t->floats[ANUBIS_FLOAT_SPEED] = 0.0f;
    t->work[ANUBIS_WORK_STEP] = 0;
    t->work[ANUBIS_WORK_SUB] = 0;
    // With no player both stay 0, and anubis_choose(0, 0, sx) then gives a step at sx 320 or less
    // and a wind-up beyond it.
    float dx = 0.0f, dy = 0.0f;
    if (creature_player_here()) {
        dy = player_ref->base_y + PLAYER_CENTRE_Y - t->y;
        dx = t->x + REACH_X - (player_ref->base_x + PLAYER_CENTRE_X);
    }
    const AnubisChoice c = anubis_choose(dx, dy, sx_of(t));
    t->state = c.state;
    t->work[ANUBIS_WORK_SUB] = c.sub;
    uint16_t seq = ANUBIS_SEQ_STAND;
    switch (c.state) {
    case ANUBIS_CASTING: seq = ANUBIS_SEQ_CAST; break;
    case ANUBIS_LEAPING_LEFT:
        seq = ANUBIS_SEQ_LEAP_LEFT;
        t->floats[ANUBIS_FLOAT_VY] = LEAP_LEFT_VY;
        break;
    case ANUBIS_LEAPING_RIGHT:
        seq = ANUBIS_SEQ_LEAP_RIGHT;
        t->floats[ANUBIS_FLOAT_VY] = LEAP_RIGHT_VY;
        break;
    case ANUBIS_STEPPING: seq = ANUBIS_SEQ_STEP; break;
    case ANUBIS_WINDING_UP: seq = ANUBIS_SEQ_WIND_UP; break;
    default: seq = c.sub == 1 ? ANUBIS_SEQ_STRIKE_LOW : ANUBIS_SEQ_STRIKE_HIGH; break;
    }
    enter(t, seq);
}

// Falls on each update but changes key only when a tween ends. If key 2 ends while still at 100 or
// above, the sequence simply goes on and the test is made again at a later key 2.
void dropping(Task* t)
{
    fall(t);
    if (!tween_done(t))
        return;
    if (key_of(t) == 2 && sy_of(t) > DROP_KEY_SY) {
        t->state = ANUBIS_LANDING;
        tween_to(t, ANUBIS_SEQ_LANDING, 0, frames(t, LANDING_FRAMES));
        t->work[ANUBIS_WORK_STEP] = 0;
    } else {
        next_key(t);
    }
}

// The fall and the landing pose run side by side, and either may finish first. Step 0 is the tween
// into the sequence, step 1 its key 0, and step 2 means the keys are already moving on. Floor
// contact alone ends the state.
void landing(Task* t)
{
    fall(t);
    int32_t& step = t->work[ANUBIS_WORK_STEP];
    if (tween_done(t)) {
        if (step == 0) {
            enter(t, ANUBIS_SEQ_LANDING);
            step = 1;
        } else if (step == 1) {
            next_key(t);
            step = 2;
        }
    }
    if (sy_of(t) <= FLOOR_SY)
        return;
    land(t, LAND_SHAKE);
    // Contact came before the pose had caught up, so the model jumps straight to key 2. Settling
    // counts on from there and stands up after key 4.
    if (step < 2) {
        if (AnimInstance* m = model(t)) {
            anim_set_sequence(creature_model_sequence(m, ANUBIS_SEQ_LANDING), m, 2);
            anim_tween_next_key(m, pace(t));
        }
    }
    step = 0;
    t->state = ANUBIS_SETTLING;
}

// The low strike ends after key 3, the high one after key 5. The swing sounds as key 1 ends, just
// as key 2, the first key with a weapon box, begins.
void striking(Task* t)
{
    if (!tween_done(t))
        return;
    const uint16_t last = t->work[ANUBIS_WORK_SUB] == 1 ? 3 : 5;
    const uint16_t key = key_of(t);
    if (key == 1)
        swing(1.0f, -25.0f);
    if (key == last)
        stand(t);
    else
        next_key(t);
}

// Keys 1, 2, 6 and 7 lose 0.25 of speed per update down to 0; the others jump back to the full
// charge speed, so the run goes in lunges. The move is to the left only and stops 20 beyond the
// left edge of the view.
void charging(Task* t)
{
    const uint16_t key = key_of(t);
    float& speed = t->floats[ANUBIS_FLOAT_SPEED];
    if (key == 1 || key == 2 || key == 6 || key == 7)
        speed = std::max(speed - BRAKE, 0.0f);
    else
        speed = t->floats[ANUBIS_FLOAT_CHARGE];
    t->x = std::max(t->x - speed, t->draw_x + CHARGE_STOP_SX);
    if (!tween_done(t))
        return;
    // Sub counts the passes: 0 until key 1 first ends, 1 until key 1 ends again, 2 during the
    // closing tween to the stand. The weapon box asks for 1 or less, so it is gone in that last
    // tween.
    int32_t& sub = t->work[ANUBIS_WORK_SUB];
    if (sub >= 2) {
        stand(t);
        sub = 0;
    } else if (key == 1 && sub == 0) {
        set_key(t, 2);
        sub = 1;
    } else if (key == 1) {
        tween_to(t, ANUBIS_SEQ_STAND, 0, frames(t, CHARGE_END_FRAMES));
        sub = 2;
    } else {
        if (key == 2 || key == 6)
            swing(1.0f, 25.0f);
        next_key(t);
    }
}

// Moves right at the charge speed during keys 1 and 2. There is no stop at the screen side here;
// the limit lies in the choice, which starts a step only at sx 320 or less.
void stepping(Task* t)
{
    const uint16_t key = key_of(t);
    if (key == 1 || key == 2)
        t->x += t->floats[ANUBIS_FLOAT_CHARGE];
    if (!tween_done(t))
        return;
    switch (key) {
    case 1:
        swing(122.0f / 127.0f, 75.0f);
        next_key(t);
        break;
    case 2:
        // Key 3 is set by hand rather than through next_key, so that the burst and the thud come
        // with the foot-down pose and before the tween toward key 4 begins.
        if (AnimInstance* m = model(t))
            anim_set_key(3, m);
        fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + 136.0f, t->y + 220.0f, 100.0f, 20.0f);
        creature_play({SOUND_THUD, 124.0f / 127.0f, 50.0f});
        if (AnimInstance* m = model(t))
            anim_tween_next_key(m, pace(t));
        break;
    case 4:
        stand(t);
        break;
    default:
        next_key(t);
        break;
    }
}

// A leap's move: across at half the charge speed up to its screen side, and the fall.
void leap_move(Task* t, bool left, bool hold)
{
    const float step = t->floats[ANUBIS_FLOAT_LEAP];
    if (left)
        t->x = std::max(t->x - step, t->draw_x + LEAP_LEFT_STOP_SX);
    else
        t->x = std::min(t->x + step, t->draw_x + LEAP_RIGHT_STOP_SX);
    fall(t);
    if (hold)
        t->y = std::min(t->y, t->draw_y + FLOOR_SY);
}

// The leaps: the moving keys (held above the floor), the landing key, the last key.
struct Leap {
    bool left;
    uint16_t last_moving;  // keys 1..last_moving move; so do keys above `last`
    uint16_t landing, last;
};
// For the left leap, keys 1 to 7 move, key 8 waits for the floor, key 9 just plays and key 10 ends
// the leap. The right leap does the same with keys 1 to 4, 5, 6 and 7.
constexpr Leap LEAP_LEFT = {true, 7, 8, 10};
constexpr Leap LEAP_RIGHT = {false, 4, 5, 7};

// Movement runs on every update of a moving key, while key changes wait for the tween. Sub is 0
// until the floor is met and 1 afterwards, which stops both the fall and a second landing.
void leaping(Task* t, const Leap& l)
{
    const uint16_t key = key_of(t);
    int32_t& sub = t->work[ANUBIS_WORK_SUB];
    if ((key >= 1 && key <= l.last_moving) || key > l.last) {
        leap_move(t, l.left, true);
    } else if (key == l.landing && sub == 0) {
        // The hold must be off here. It caps the position at exactly the floor, and the contact
        // test asks for more than the floor, so a held creature would never land.
        leap_move(t, l.left, false);
        if (sy_of(t) > FLOOR_SY) {
            land(t, LEAP_SHAKE);
            // A defeat that came in the air is taken up at contact. One that comes after contact,
            // in the remaining keys, is caught by leap_over instead.
            if (t->life < 1) {
                start_defeat(t);
                return;
            }
            sub = 1;
        }
    }
    if (!tween_done(t))
        return;
    // Key 0 is the crouch without movement; the creature comes to the foreground only as it takes
    // off.
    if (key == 0) {
        next_key(t);
        set_front(t);
    } else if (key <= l.last_moving) {
        if (key == 1)
            swing(122.0f / 127.0f, l.left ? 125.0f : 75.0f);
        else if (l.left && key % 2 == 0)
            swing(1.0f, 225.0f);
        next_key(t);
    } else if (key == l.landing) {
        // Until the floor is met the landing key is kept, however long its tween has been over.
        if (sub != 0)
            next_key(t);
    } else if (key == l.last) {
        leap_over(t);
    } else {
        next_key(t);
    }
}

// Two tweens pass through here, told apart by the key. When key 0 ends, key 1 is set and the model
// eases into the channel pose; when that tween ends the key is no longer 0, and the orb is made.
void casting(Task* t)
{
    if (!tween_done(t))
        return;
    if (key_of(t) == 0) {
        if (AnimInstance* m = model(t))
            anim_set_key(1, m);
        tween_to(t, ANUBIS_SEQ_CHANNEL, 0, frames(t, CAST_FRAMES));
        return;
    }
    enter(t, ANUBIS_SEQ_CHANNEL);
    // Needed before the orb's first update: an orb that finds its caster in another state lets go
    // of it and fades out.
    t->state = ANUBIS_CHANNELLING;
    t->work[ANUBIS_WORK_STEP] = 0;
    t->work[ANUBIS_WORK_SUB] = 0;
    creature_spawn_at(t->x + ORB_X, t->y + ORB_Y);
    // The orb's five parameters, followed by the caster as its owner pointer. They are the
    // arguments of the spawn below, so nothing else may be pushed in between.
    for (int p = 7; p <= 11; p++)
        task_push_int(t->ints[p]);
    task_push_ptr(t);
    slot_spawn(t->list, anubis_orb_create);
    creature_play_pitched(SOUND_CAST, -300.0f);
}

// Step counts updates and sub times the body pose, which changes on every 8th update through
// frames 0, 1 and 2. The pose is picked again after a key change so that the new key does not lose
// it.
void channelling(Task* t)
{
    int32_t& step = t->work[ANUBIS_WORK_STEP];
    int32_t& sub = t->work[ANUBIS_WORK_SUB];
    step++;
    if (++sub > CHANNEL_STEP) {
        sub = 0;
        t->work[ANUBIS_WORK_FRAME] = (t->work[ANUBIS_WORK_FRAME] + 1) % BODY_POSES;
        anubis_pick_part2_pose(t);
    }
    if (!tween_done(t))
        return;
    // Looked at only when a tween ends, so the channel lasts at least 601 updates and then up to
    // the end of the running key. Leaving the state is also what tells the orb to fade.
    if (step > CHANNEL_FRAMES) {
        step = 0;
        t->state = ANUBIS_RECOVERING;
        if (AnimInstance* m = model(t))
            anim_set_key(uint16_t(m->key + 1), m);
        tween_to(t, ANUBIS_SEQ_STAND, 0, frames(t, RECOVER_FRAMES));
    } else {
        next_key(t);
        anubis_pick_part2_pose(t);
    }
}

// Waits out the tween into the defeat pose, then hands over to the long fade that step_state runs
// by default. The hit handler is taken off at that point, so anubis_hit cannot start the defeat
// again during the fade.
void defeated(Task* t)
{
    if (t->work[ANUBIS_WORK_SUB] == DEFEAT_MARK) {
        anubis_pick_part2_pose(t);
        t->work[ANUBIS_WORK_SUB] = 0;
    }
    if (!tween_done(t))
        return;
    enter(t, ANUBIS_SEQ_DEFEAT);
    t->after_hit_fn = nullptr;
    t->state = ANUBIS_FADING;
    creature_play_pitched(SOUND_FADE, 100.0f);
    for (auto& c : t->sprite.corner_colours)
        c[0] = 0;
}

// Handed to creature_model_long_fade as a callback. Both drops start from the same point, x + 190
// and y + 120; the first takes its kind from the parameters, the second has a fixed kind.
void pay_out(Task* t)
{
    slot_release(t, t->life);
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
    drop_spawn(t, t->ints[1], t->ints[0], 0, t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[6], t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
}

// Returns true for as long as the creature is to live on. The false can come only from the long
// fade, which takes the states that have no case of their own.
bool step_state(Task* t)
{
    switch (t->state) {
    case ANUBIS_DROPPING: dropping(t); break;
    case ANUBIS_LANDING: landing(t); break;
    case ANUBIS_SETTLING:
        if (tween_done(t)) {
            if (key_of(t) == 4)
                stand(t);
            else
                next_key(t);
        }
        break;
    case ANUBIS_STANDING:
        // stand does not clear this count. It relies on choose, landing and channelling, each of
        // which leaves it at 0 before the stand is reached; a new state that uses the slot must do
        // the same.
        t->work[ANUBIS_WORK_STEP]++;
        if (tween_done(t)) {
            // The choice falls only at the end of key 4, so the pause is a minimum. If the count
            // is still short there, the stand plays on until key 4 ends again.
            if (key_of(t) == 4 && t->work[ANUBIS_WORK_STEP] > t->work[ANUBIS_WORK_PAUSE])
                choose(t);
            else
                next_key(t);
        }
        break;
    case ANUBIS_STRIKING: striking(t); break;
    case ANUBIS_WINDING_UP:
        if (tween_done(t)) {
            if (key_of(t) == 1) {
                enter(t, ANUBIS_SEQ_CHARGE);
                t->floats[ANUBIS_FLOAT_SPEED] = t->floats[ANUBIS_FLOAT_CHARGE];
                t->work[ANUBIS_WORK_SUB] = 0;
                t->state = ANUBIS_CHARGING;
                swing(1.0f, 25.0f);
            } else {
                next_key(t);
            }
        }
        break;
    case ANUBIS_CHARGING: charging(t); break;
    case ANUBIS_STEPPING: stepping(t); break;
    case ANUBIS_LEAPING_LEFT: leaping(t, LEAP_LEFT); break;
    case ANUBIS_CASTING: casting(t); break;
    case ANUBIS_CHANNELLING: channelling(t); break;
    case ANUBIS_RECOVERING:
        if (tween_done(t))
            stand(t);
        break;
    case ANUBIS_LEAPING_RIGHT: leaping(t, LEAP_RIGHT); break;
    case ANUBIS_DEFEATED: defeated(t); break;
    default: return creature_model_long_fade(t, model(t), pay_out, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED);
    }
    return true;
}

const CreatureLook look = {
    .front = true,
    .facing_param = -1,
    .work_slots = ANUBIS_WORK_SLOTS,
    .float_slots = ANUBIS_FLOAT_SLOTS,
    .update = anubis_update,
    .after_hit = anubis_hit,
    .draw = anubis_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = anubis_post_update,
};

// A blow without item 54: a blue clang on the body, no damage.
int32_t clang(Task* t, int32_t)
{
    const GuardianPartPose body = guardian_part_pose(model(t), ANUBIS_PART_BODY);
    Task* proxy = static_cast<Task*>(t->ptrs[ANUBIS_PTR_PROXY]);
    fx_spawn_hit_spark(proxy ? proxy : t, t->x + body.x + BODY_BOX.x, t->y + body.y + BODY_BOX.y, BODY_BOX.width,
                       BODY_BOX.height, 0);
    se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    for (auto& c : t->sprite.corner_colours)
        c[2] = 255;
    return 0;
}

bool blade_held()
{
    return inv_count(ANUBIS_ITEM_BLADE) != 0;
}

}  // namespace

// Height is tested first: a player more than 30 above gets a leap or a cast. Otherwise the bands
// of dx are tried from small to large, so each test may assume that the ones before it failed. At
// dx 120, dy 50 gives the low strike and dy 49 the high one; at dx 200 it is the wind-up, at 320
// the cast. The position on screen matters only close in, where it rules out moving right when
// already far to the right.
AnubisChoice anubis_choose(float dx, float dy, float sx)
{
    if (dy < HIGH_DY) {
        if (dx < NEAR_DX)
            return {sx <= HIGH_LEAP_SX ? ANUBIS_LEAPING_RIGHT : ANUBIS_CASTING, 0};
        return {dx < MID_DX ? ANUBIS_LEAPING_LEFT : ANUBIS_CASTING, 0};
    }
    if (dx < 0.0f)
        return {ANUBIS_LEAPING_RIGHT, 0};
    if (dx < CLOSE_DX)
        return {sx <= STEP_SX ? ANUBIS_STEPPING : ANUBIS_WINDING_UP, 0};
    if (dx < MID_DX)
        return {ANUBIS_STRIKING, dy >= LOW_DY ? 1 : 0};
    return {dx < FAR_DX ? ANUBIS_WINDING_UP : ANUBIS_CASTING, 0};
}

void anubis_create(Task* t)
{
    t->ptrs[ANUBIS_PTR_MODEL] = anim_create(ANUBIS_SET);
    creature_init(t, look);
    // A level below 0 would carry the charge and the leaps backwards, off the
    // side they do not guard; f below 0 would wrap the key holds.
    const int32_t level = std::max(t->ints[2], 0);
    // At level 2 the pace is 1.0, the charge 5.61 and the leap 2.805 per update. From level 6 the
    // pace stays at 0, while the speeds keep growing.
    const float f = std::max(F_BASE - F_STEP * float(level), 0.0f);
    const float c = float(level + 1) * CHARGE_STEP;
    t->floats[ANUBIS_FLOAT_F] = f;
    t->floats[ANUBIS_FLOAT_CHARGE] = c;
    t->floats[ANUBIS_FLOAT_LEAP] = c / 2.0f;
    t->work[ANUBIS_WORK_PAUSE] = int32_t(PAUSE_FRAMES * f);
    // Rounds down to the top of a 480-high screen and starts 220 above it: a y of 700 becomes 480
    // and then 260.
    const int32_t top = int32_t(t->y);
    t->y = float(top - top % int32_t(SCREEN_H)) - ENTRY_ABOVE;
    if (AnimInstance* m = model(t)) {
        anim_set_sequence(creature_model_sequence(m, ANUBIS_SEQ_DROP), m, 0);
        anim_tween_next_key(m, f);
    }
    t->ptrs[ANUBIS_PTR_PROXY] = nullptr;
    creature_proxy(t, ANUBIS_PTR_PROXY);
}

// The glow follows the wish that the post-update left behind, 51 per update, so it needs five
// updates from dark to full. It is left alone on the update that ends the creature.
bool anubis_update(Task* t)
{
    obj_refresh_scroll(t);
    if (!step_state(t))
        return false;
    int32_t& glow = t->work[ANUBIS_WORK_GLOW];
    glow = t->work[ANUBIS_WORK_GLOW_WANTED] ? std::min(glow + GLOW_STEP, 255) : std::max(glow - GLOW_STEP, 0);
    return true;
}

// Replaces the pose of the body part alone and leaves the other parts to the running key. Without
// a model or that part nothing happens.
void anubis_pick_part2_pose(Task* t)
{
    AnimInstance* m = model(t);
    AnimPartState* part = m ? m->parts_by_id[ANUBIS_PART_BODY] : nullptr;
    if (!part)
        return;
    part->pose = anim_find_pose(ANUBIS_SEQ_BODY_POSES, m, ANUBIS_PART_BODY, uint16_t(t->work[ANUBIS_WORK_FRAME]));
}

// Damage is taken from the proxy, which carries the body box, while attack_hit on the creature
// itself reports blows on the limb and weapon boxes. Without a proxy the inert task stands in, so
// the rule has a task to read.
bool anubis_hit(Task* t)
{
    Task* proxy = creature_proxy(t, ANUBIS_PTR_PROXY);
    Task* from = proxy ? proxy : task_inert();
    const bool held = blade_held();
    const GuardianPartPose body = guardian_part_pose(model(t), ANUBIS_PART_BODY);
    // Read before creature_after_hit works on the same hit, and used after it. A blow that also
    // damaged the proxy does not count as a mere clang.
    const bool struck_target = from->damage < 1 && t->attack_hit == 1;
    const HitRule rule = {
        .spark = {body.x + BODY_BOX.x, body.y + BODY_BOX.y, BODY_BOX.width, BODY_BOX.height},
        .spark_kind = 1,
        .flash = CREATURE_RED,
        .flash_decay = CREATURE_RED | CREATURE_BLUE,
        .damage_from = from,
        .before_damage = held ? nullptr : clang,
        .dying_state = t->state,
        .defeat_kind = -1,
    };
    const CreatureHit hit = creature_after_hit(t, rule);
    // A weapon on a target box clangs (and flashes blue without the item), after the flash faded.
    if (struck_target) {
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        if (!held)
            for (auto& c : t->sprite.corner_colours)
                c[2] = 255;
    }
    if (hit != CreatureHit::defeated)
        return true;
    if (!creature_time_stopped())
        se_play(SOUND_KILLED, CREATURE_SOUND_PRIORITY);
    // dying_state keeps the current state, so a leap carries on with its life below 1 and starts
    // the defeat itself on the ground. Starting it here would leave the creature hanging in the
    // air.
    if (t->state != ANUBIS_LEAPING_LEFT && t->state != ANUBIS_LEAPING_RIGHT) {
        t->work[ANUBIS_WORK_GLOW_WANTED] = 0;
        start_defeat(t);
    }
    return true;
}

// Rebuilds the boxes from the pose on each call. A creature with no life left registers none, so
// it neither hurts nor can be struck while it finishes a leap or fades.
void anubis_post_update(Task* t)
{
    // Cleared before the life test, so that a defeat in the middle of a glowing leap still lets
    // the glow die down.
    t->work[ANUBIS_WORK_GLOW_WANTED] = 0;
    if (t->life < 1)
        return;
    obj_refresh_scroll(t);
    const float sx = sx_of(t), sy = sy_of(t);
    const AnimInstance* m = model(t);
    const GuardianPartPose body = guardian_part_pose(m, ANUBIS_PART_BODY);
    if (Task* proxy = creature_proxy(t, ANUBIS_PTR_PROXY))
        hitbox_add(0, proxy, sx + body.x + BODY_BOX.x, sy + body.y + BODY_BOX.y, BODY_BOX.width, BODY_BOX.height, 0,
                   HITBOX_CREATURE_BODY);
    const bool leap_left = t->state == ANUBIS_LEAPING_LEFT;
    const uint16_t key = key_of(t);
    if (leap_left && key >= 3 && key <= 7)
        t->work[ANUBIS_WORK_GLOW_WANTED] = 1;
    for (const LimbBox& l : LIMBS) {
        const GuardianPartPose p = guardian_part_pose(m, l.part);
        const float x = sx + p.x - l.size / 2.0f, y = sy + p.y - l.size / 2.0f;
        // In the left leap the limbs other than part 0 carry int 5 in place of int 4. Each square
        // is entered twice, once to be struck and once to hurt.
        const int32_t contact = l.part != 0 && leap_left ? t->ints[5] : t->ints[4];
        hitbox_add(0, t, x, y, l.size, l.size, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, t, x, y, l.size, l.size, contact, HITBOX_CREATURE_ATTACK);
    }
    // The weapon counts only in the keys where it swings: 2 and 3 of a strike, and 0, 1, 3 and 4
    // of a charge before its closing tween.
    const bool swinging = (t->state == ANUBIS_STRIKING && (key == 2 || key == 3)) ||
                          (t->state == ANUBIS_CHARGING && (key <= 1 || key == 3 || key == 4) &&
                           t->work[ANUBIS_WORK_SUB] <= 1);
    if (!swinging)
        return;
    const GuardianPartPose w = guardian_part_pose(m, ANUBIS_PART_WEAPON);
    const AnimPartState* wp = m ? m->parts_by_id[ANUBIS_PART_WEAPON] : nullptr;
    const bool mirrored = wp && wp->pose && (wp->pose->flags & ANIM_POSE_MIRRORED);
    // A mirrored pose points the other way, hence the half turn. At angle 0 the box is centred 30
    // to the right of the joint and spans -10 to 70; mirrored, it spans -70 to 10.
    const float a = (w.angle + (mirrored ? 180.0f : 0.0f)) * DEGREE;
    const float x = sx + w.x + WEAPON_REACH * std::cos(a) - WEAPON_SIZE / 2.0f;
    const float y = sy + w.y + WEAPON_REACH * std::sin(a) - WEAPON_SIZE / 2.0f;
    hitbox_add(0, t, x, y, WEAPON_SIZE, WEAPON_SIZE, 1, HITBOX_WEAPON_TARGET);
    hitbox_add(0, t, x, y, WEAPON_SIZE, WEAPON_SIZE, t->ints[12], HITBOX_CREATURE_ATTACK);
}

// Outside the fade the drawn range is bounded by the glow part, and the glow is laid over it as a
// separate quad, so that it can have its own blend and strength.
void anubis_draw(Task* t)
{
    AnimInstance* m = model(t);
    gx_set_blend_preset(2);
    if (t->state == ANUBIS_FADING) {
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        gx_set_texture_stage_preset(2);
    } else {
        anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, ANUBIS_PART_GLOW);
    }
    const int32_t glow = t->work[ANUBIS_WORK_GLOW];
    // The part count is checked because a sequence with fewer parts has no glow part to place the
    // quad on.
    if (glow < 1 || !m || anim_current_part_count(m) < ANUBIS_GLOW_PARTS)
        return;
    obj_refresh_scroll(t);
    const GuardianPartPose p = guardian_part_pose(m, ANUBIS_PART_GLOW);
    const float px = sx_of(t) + p.x, py = sy_of(t) + p.y;
    SpriteRecord& s = t->sprite;
    gx_set_blend_preset(4);
    sprite_set_uv_rect(&s, GLOW_U, GLOW_V, GLOW_W, GLOW_H);
    math_set_rotation_about(p.angle, px, py);
    // Half of the 104 x 56 window is taken off each way, which centres the quad on the point it
    // turns about.
    float x = px - GLOW_LEFT, y = py - GLOW_ABOVE;
    anim_snap_to_pixel(x, y);
    gx_begin(0x80, 4);
    sprite_emit_quad_transformed(&s, x, y, t->z, uint8_t(glow), t->orient);
    gx_end();
}

// ---- the orb ----

namespace {

constexpr float ORB_SCALE_START = 0.5f, ORB_GROWTH = 0.05f, ORB_SPEED_STEP = 0.61f, ORB_ACCELERATION = 0.125f;
constexpr float ORB_TURN = 6.0f, ORB_HALF = 40.0f, ORB_DRAW_HALF = 60.0f;
constexpr int32_t ORB_TURN_EVERY = 6, ORB_FADE_IN = 5, ORB_FADE_OUT = 15, ORB_SOUND_EVERY = 21;
constexpr int SOUND_ORB = 153;
constexpr int16_t HAZARD_LIST = 16;
constexpr float PLAYER_BOX_X = 10.0f, PLAYER_BOX_Y = 8.0f, PLAYER_BOX_W = 20.0f, PLAYER_BOX_H = 40.0f;

const CreatureLook orb_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .life_param = -1,
    .facing_param = -1,
    .work_slots = ANUBIS_ORB_WORK_SLOTS,
    .float_slots = ANUBIS_ORB_FLOAT_SLOTS,
    .update = anubis_orb_update,
    .after_hit = anubis_orb_hit,
    .draw = anubis_orb_draw,
    .destroy = anubis_orb_destroy,
    .post_update = anubis_orb_post_update,
};

float orb_scale(const Task* t)
{
    return t->floats[ANUBIS_ORB_FLOAT_SCALE];
}

// The direction from the orb to the player's centre, degrees 0..360.
float toward_player(const Task* t)
{
    if (!creature_player_here())
        return t->floats[ANUBIS_ORB_FLOAT_HEADING];
    float a = std::atan2(player_ref->base_y + PLAYER_CENTRE_Y - t->y, player_ref->base_x + PLAYER_CENTRE_X - t->x) /
              DEGREE;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

// Pointer and serial are checked together, so a task that has since taken over the same place is
// not mistaken for the hazard.
Task* hazard_of(const Task* t)
{
    return TaskRef(t->ptrs[ANUBIS_ORB_PTR_HAZARD], t->work[ANUBIS_ORB_WORK_HAZARD_SERIAL]).get();
}

// May be called at any time, also with no hazard held. The old serial stays in its slot, and a new
// hazard overwrites it.
void end_hazard(Task* t)
{
    if (Task* h = hazard_of(t))
        task_kill_with_destroy(h);
    t->ptrs[ANUBIS_ORB_PTR_HAZARD] = nullptr;
}

void orb_alphas(Task* t, int32_t step)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::clamp(int32_t(c[3]) + step, 0, 255));
}

// Moves by 0.125 per call and stops exactly at the target, from above or below.
void speed_toward(Task* t, float top)
{
    float& speed = t->floats[ANUBIS_ORB_FLOAT_SPEED];
    speed = speed < top ? std::min(speed + ORB_ACCELERATION, top) : std::max(speed - ORB_ACCELERATION, top);
}

}  // namespace

// Turns by at most 6 degrees the short way round. From 350 to 10, d is -340, so the heading rises
// to 356, then to 362, which wraps to 2, then to 8 and to 10. A gap of exactly 180 turns upward
// when d is positive and downward when it is negative.
float anubis_orb_turn(float heading, float target)
{
    const float d = target - heading;
    float h = heading;
    if (d >= 0.0f && d <= 180.0f)
        h += std::min(d, ORB_TURN);
    else if (d > 180.0f)
        h -= std::min(360.0f - d, ORB_TURN);
    else if (d >= -180.0f)
        h -= std::min(-d, ORB_TURN);
    else
        h += std::min(d + 360.0f, ORB_TURN);
    if (h > 360.0f)
        h -= 360.0f;
    else if (h < 0.0f)
        h += 360.0f;
    return h;
}

void anubis_orb_create(Task* t)
{
    creature_init(t, orb_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[ANUBIS_ORB_PTR_OWNER]), {ANUBIS_ORB_PTR_OWNER,
                                                                               ANUBIS_ORB_WORK_OWNER_SERIAL});
    t->ptrs[ANUBIS_ORB_PTR_HAZARD] = nullptr;
    t->anim_seq = ANUBIS_CELL_ORB;
    // At a first parameter of 2 the spin is 6 degrees per update and the top speed 1.83.
    t->work[ANUBIS_ORB_WORK_SPIN_STEP] = t->ints[0] * 2 + 2;
    t->floats[ANUBIS_ORB_FLOAT_SCALE] = ORB_SCALE_START;
    t->floats[ANUBIS_ORB_FLOAT_TOP] = float(t->ints[0] + 1) * ORB_SPEED_STEP;
}

// The heading is corrected on every sixth call only, while the move is made on each one, so the
// orb flies in short straight pieces and can be sidestepped.
void anubis_orb_home(Task* t)
{
    float& heading = t->floats[ANUBIS_ORB_FLOAT_HEADING];
    if (++t->work[ANUBIS_ORB_WORK_HOMING] >= ORB_TURN_EVERY) {
        t->work[ANUBIS_ORB_WORK_HOMING] = 0;
        heading = anubis_orb_turn(heading, toward_player(t));
    }
    const float speed = t->floats[ANUBIS_ORB_FLOAT_SPEED];
    t->x += std::cos(heading * DEGREE) * speed;
    t->y += std::sin(heading * DEGREE) * speed;
}

bool anubis_orb_update(Task* t)
{
    obj_refresh_scroll(t);
    // The pointer doubles as a flag. Once the caster is gone or has left the channel it is set to
    // null, so the change to fading out is made a single time, whatever state the orb was in.
    if (t->ptrs[ANUBIS_ORB_PTR_OWNER]) {
        const Task* owner =
            TaskRef(t->ptrs[ANUBIS_ORB_PTR_OWNER], t->work[ANUBIS_ORB_WORK_OWNER_SERIAL]).get();
        if (!owner || owner->state != ANUBIS_CHANNELLING) {
            t->state = ANUBIS_ORB_FADING_OUT;
            t->ptrs[ANUBIS_ORB_PTR_OWNER] = nullptr;
        }
    }
    // An orb without an owner keeps no hazard going, even while it is still visible.
    if (!t->ptrs[ANUBIS_ORB_PTR_OWNER])
        end_hazard(t);
    int32_t& spin = t->work[ANUBIS_ORB_WORK_SPIN];
    spin += t->work[ANUBIS_ORB_WORK_SPIN_STEP];
    if (spin > 360)
        spin -= 360;
    const float top = t->floats[ANUBIS_ORB_FLOAT_TOP];
    switch (t->state) {
    case ANUBIS_ORB_FADING_IN:
        // Alpha starts at 0 and gains 5 per update, so it is full after 51. The orb does not move
        // until then, and its first heading is taken at the moment growth begins.
        if (creature_alpha(t) < 255) {
            orb_alphas(t, ORB_FADE_IN);
        } else {
            t->state = ANUBIS_ORB_GROWING;
            t->work[ANUBIS_ORB_WORK_HOMING] = 0;
            t->floats[ANUBIS_ORB_FLOAT_HEADING] = toward_player(t);
        }
        break;
    case ANUBIS_ORB_GROWING: {
        float& s = t->floats[ANUBIS_ORB_FLOAT_SCALE];
        s += ORB_GROWTH;
        if (s > 1.0f) {
            s = 1.0f;
            t->state = ANUBIS_ORB_HUNTING;
        }
        t->floats[ANUBIS_ORB_FLOAT_SPEED] = std::min(t->floats[ANUBIS_ORB_FLOAT_SPEED] + ORB_ACCELERATION, top);
        anubis_orb_home(t);
        break;
    }
    case ANUBIS_ORB_HUNTING:
        if (t->floats[ANUBIS_ORB_FLOAT_SPEED] < top)
            speed_toward(t, top);
        anubis_orb_home(t);
        break;
    default:
        // The orb glides on while it slows down. Alpha falls by 15 per update, so a full orb is
        // gone after 17, and the false returned at 0 ends the task.
        if (t->floats[ANUBIS_ORB_FLOAT_SPEED] > 0.0f)
            speed_toward(t, 0.0f);
        anubis_orb_home(t);
        orb_alphas(t, -ORB_FADE_OUT);
        if (creature_alpha(t) == 0)
            return false;
        break;
    }
    if (++t->work[ANUBIS_ORB_WORK_SOUND] >= ORB_SOUND_EVERY) {
        t->work[ANUBIS_ORB_WORK_SOUND] = 0;
        const bool fading = t->state == ANUBIS_ORB_FADING_IN || t->state == ANUBIS_ORB_FADING_OUT;
        // The volume follows alpha while the orb fades either way: 255 / 2 is 127 and gives 1.0,
        // while 100 gives 50 / 127, about 0.39.
        const float volume = fading ? float(std::min(creature_alpha(t) / 2, 127)) / 127.0f : 1.0f;
        creature_play({SOUND_ORB, volume, 50.0f});
    }
    return true;
}

// Keeps at most one timed hazard, for as long as the orb overlaps a living player. Stepping out of
// the orb ends it at once, and one that has run out is made anew on the next overlap.
bool anubis_orb_hit(Task* t)
{
    if (t->attack_hit == 1)
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    obj_refresh_scroll(t);
    const float s = orb_scale(t);
    // The orb is brought into screen coordinates to meet the player's x and y. Its box grows with
    // the picture, from 40 x 40 at scale 0.5 to 80 x 80 at full size.
    const bool touching = creature_player_here() && player_ref->life >= 1 &&
                          math_rects_overlap(t->x - t->draw_x - ORB_HALF * s, t->y - t->draw_y - ORB_HALF * s,
                                             2.0f * ORB_HALF * s, 2.0f * ORB_HALF * s, player_ref->x + PLAYER_BOX_X,
                                             player_ref->y + PLAYER_BOX_Y, PLAYER_BOX_W, PLAYER_BOX_H);
    if (!touching) {
        end_hazard(t);
        return true;
    }
    if (hazard_of(t))
        return true;
    // Holding the blade item swaps in the second pair of hazard parameters, ints 3 and 4 in place
    // of 1 and 2.
    const bool gentle = inv_count(ANUBIS_ITEM_BLADE) != 0;
    task_push_int(t->ints[gentle ? 3 : 1]);
    task_push_int(HAZARD_TIMED);
    task_push_int(t->ints[gentle ? 4 : 2]);
    Task* h = task_create(HAZARD_LIST, player_hazard_create);
    // A full pool gives none: the next frame of the overlap asks again.
    t->ptrs[ANUBIS_ORB_PTR_HAZARD] = creature_made(h) ? h : nullptr;
    t->work[ANUBIS_ORB_WORK_HAZARD_SERIAL] = creature_made(h) ? int32_t(h->serial) : 0;
    return true;
}

void anubis_orb_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float s = orb_scale(t);
    hitbox_add(0, t, t->x - t->draw_x - ORB_HALF * s, t->y - t->draw_y - ORB_HALF * s, 2.0f * ORB_HALF * s,
               2.0f * ORB_HALF * s, 1, HITBOX_WEAPON_TARGET);
}

// The picture reaches 60 from the centre at full scale and the boxes only 40, so its rim neither
// hurts nor can be struck.
void anubis_orb_draw(Task* t)
{
    const float s = orb_scale(t);
    gx_set_blend_preset(4);
    anim_draw_cell(ANUBIS_SET, ANUBIS_CELL_ORB, t, uint16_t(t->work[ANUBIS_ORB_WORK_SPIN]), s, s, 0.0f, 0.0f,
                   -ORB_DRAW_HALF * s, -ORB_DRAW_HALF * s);
}

// The hazard is a task of its own and would outlive the orb if it were not ended here.
void anubis_orb_destroy(Task* t)
{
    end_hazard(t);
    slot_release(t, t->life);
}
