/*
 * Runs a pair of giant twins and the objects they throw. A controller spawns both, links them as
 * partners, widens the survivor's range when one goes, and ends when both are gone. The twins
 * share one set of state functions, with a constant record holding what differs. Between ordinary
 * strikes a timer can start a combined attack: each twin leaps home, then they wait for one
 * another by reading the partner's stage number. One jumps and slams, sending out shockwaves,
 * while the other throws a circling shot and stands still until that shot hands control back.
 */
#include "creatures/gozu_mezu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;
constexpr uint8_t FULL = 255;

constexpr CreatureSound SOUND_ARRIVE = {160, 1.0f, -200.0f};
constexpr CreatureSound SOUND_LAND_THUD = {17, 116.0f / 127.0f, -25.0f};
constexpr CreatureSound SOUND_LAND_BOOM = {159, 1.0f, -75.0f};
constexpr CreatureSound SOUND_SWING = {157, 1.0f, -25.0f};
constexpr CreatureSound SOUND_FOLLOW_UP = {157, 1.0f, 50.0f};
constexpr CreatureSound SOUND_ROAR_CALL = {157, 125.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_JUMP_MIDDLE = {160, 1.0f, -75.0f};
constexpr CreatureSound SOUND_SLAM = {52, 1.0f, -300.0f};
constexpr CreatureSound SOUND_SLAM_BOOM = {159, 1.0f, 75.0f};
constexpr CreatureSound SOUND_WHIRR = {157, 125.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_STOPPED = {6, 100.0f / 127.0f, 0.0f};
constexpr int SOUND_ROAR = 160;
constexpr int SOUND_DYING = 8;


// ---- the twins' numbers ----

constexpr float TEMPO_LEVELS = 3.0f;  // t = 3 / (n + 1)
constexpr float PAUSE_PER_TEMPO = 20.0f;
constexpr float HOLD_PER_TEMPO = 30.0f;  // the slam's hold
constexpr float RANGE = 80.0f, RANGE_ALONE = 540.0f;
// The full size is reached after 0.3 / 0.006 = 50 updates.
constexpr float SCALE_START = 0.7f, SCALE_STEP = 0.006f;
// The grey has to be a multiple of the step, because the darkening stops on exactly 0 and the
// bytes wrap. Here it takes 105 / 5 = 21 updates.
constexpr int ENTRANCE_GREY = 105, ENTRANCE_GREY_STEP = 5;
constexpr float GRAVITY = 0.25f, FALL_MAX = 9.0f;
constexpr int32_t LANDING_SHAKE = 30, SLAM_SHAKE = 10;
constexpr int32_t BURST_CLASS = 6;
constexpr float PLAYER_CENTRE = 20.0f;
constexpr float NEAR = 140.0f, MID = 200.0f, FAR = 250.0f, BACKED_OFF = 80.0f, FOLLOW_UP = 200.0f;
constexpr int32_t ROLL_OF = 10;
// The glide is matched to the jump: with -8 px at take-off and 0.25 px of gravity an update, the
// twin is back at its starting height after 65 updates.
constexpr int32_t MIDDLE_GLIDE = 63;
constexpr float MIDDLE_VY = -8.0f, SCREEN_MIDDLE = 320.0f, MIDDLE_FROM = 150.0f;
constexpr int32_t GLOW_UP = 51, GLOW_DOWN = 15;
constexpr int32_t DYING_MARK = 255, DYING_TWEEN = 20;
constexpr int32_t SECOND_DROP_KIND = 12;

enum : uint16_t { SEQ_IDLE = 1, SEQ_FAR = 2, SEQ_NEAR = 3 };
enum : uint16_t { KEY_SWING = 2, KEY_STRIKE_END = 5, KEY_FOLLOW_UP_END = 4, KEY_AIRBORNE = 4 };
// The roar repeats keys 2 to 7 until the gozu is ready. The end of key 9 releases the shot, key 10
// is held while it is out, and key 11 is set when it returns.
enum : uint16_t { KEY_ROAR_FIRST = 2, KEY_ROAR_LAST = 7, KEY_THROWN = 9, KEY_THROWING = 10, KEY_HANDED_BACK = 11 };
enum : uint16_t { KEY_SLAM = 6, KEY_SLAM_HOLD = 7 };

struct PartBox {
    int part;
    CreatureRect r;
};
struct Rising {
    float dx, dy;
    uint8_t variant;
};
struct Glow {
    float u, v, w, h;
    float reach;  // along the weapon's angle from part 14
};

// What one twin does differently; the gozu's numbers are the model.
struct Twin {
    uint16_t set;
    int32_t depth_offset;
    float dir;  // +1 the gozu (faces right, advances right), -1 the mezu
    float advance_k, back_k;
    float entrance_glide, entrance_limit;  // px a frame; the screen x it keeps to
    float leap_vy;
    CreatureRect floor;
    float centre;  // dx is taken from x + centre
    int32_t leap_glide;
    CreatureRect burst;
    int32_t entrance_shake;
    int32_t threshold, decrement;
    bool timer_alone;  // counts only while the partner is gone
    float roar_pitch;
    uint16_t seq_back, seq_advance, seq_leap, seq_combined;
    uint16_t seq_dying;  // the torso's dying pose is always this sequence's
    CreatureSound vanish;
    float drop_x, drop_y, drop_width;
    CreatureRect torso;  // the body box on part 1
    const PartBox* parts;
    int part_count;
    Rising sparkles[10];
    Glow glow;
};

constexpr PartBox GOZU_PARTS[] = {
    {0, {-35, -35, 70, 70}}, {5, {-25, -24, 50, 48}}, {7, {-17, -27, 34, 54}},
    {6, {-15, -23, 30, 46}}, {8, {-10, -26, 20, 52}},
};
// During the follow-up this part gets a larger box with weapon damage from FOLLOW_UP_BOXES at the
// striking keys.
constexpr int MEZU_PART_NOT_IN_FOLLOW_UP = 7;
constexpr PartBox MEZU_PARTS[] = {
    {1, {0, 0, 45, 34}},     {0, {-33, -35, 66, 70}}, {5, {-25, -25, 50, 50}},
    {8, {-16, -26, 32, 52}}, {6, {-15, -22, 30, 44}}, {7, {-10, -25, 20, 50}},
};

// The shared functions tell the twins apart by comparing a record's address with this one or MEZU.
// The records must therefore be passed by reference; a copy would match neither.
const Twin GOZU = {
    .set = GOZU_SET,
    .depth_offset = 2,
    .dir = 1.0f,
    .advance_k = 1.0f,
    .back_k = 0.7f,
    .entrance_glide = -2.07f,
    .entrance_limit = -100.0f,
    .leap_vy = -7.0f,
    .floor = {100, 175, 100, 100},
    .centre = 150.0f,
    .leap_glide = 55,
    .burst = {120, 265, 120, 40},
    .entrance_shake = LANDING_SHAKE,
    .threshold = 600,
    .decrement = 120,
    .timer_alone = true,
    .roar_pitch = -50.0f,
    .seq_back = 4,
    .seq_advance = 5,
    .seq_leap = 6,
    .seq_combined = 7,
    .seq_dying = 8,
    .vanish = {135, 1.0f, -200.0f},
    .drop_x = 130.0f,
    .drop_y = 148.0f,
    .drop_width = 40.0f,
    .torso = {-16, -24, 32, 44},
    .parts = GOZU_PARTS,
    .part_count = int(std::size(GOZU_PARTS)),
    .sparkles = {{141, 98, 0}, {110, 145, 2}, {140, 137, 1}, {171, 140, 3}, {89, 174, 0},
                 {120, 187, 2}, {170, 191, 3}, {198, 163, 1}, {107, 244, 1}, {196, 240, 0}},
    .glow = {900, 40, 40, 60, 63.0f},
};

// With dir at -1, distances and limits multiplied by it keep the same sense as for the gozu:
// positive means in front. The negative glow reach points the opposite way along the weapon's
// angle.
const Twin MEZU = {
    .set = MEZU_SET,
    .depth_offset = 3,
    .dir = -1.0f,
    .advance_k = 1.05f,
    .back_k = 1.1f,
    .entrance_glide = 1.62f,
    .entrance_limit = 670.0f,
    .leap_vy = -9.0f,
    .floor = {200, 250, 100, 100},
    .centre = 250.0f,
    .leap_glide = 72,
    .burst = {220, 330, 80, 40},
    .entrance_shake = 0,
    .threshold = 420,
    .decrement = 80,
    .timer_alone = false,
    .roar_pitch = -25.0f,
    .seq_back = 6,
    .seq_advance = 7,
    .seq_leap = 8,
    .seq_combined = 4,
    .seq_dying = 9,
    .vanish = {137, 1.0f, -225.0f},
    .drop_x = 230.0f,
    .drop_y = 235.0f,
    .drop_width = 40.0f,
    .torso = {-45, -34, 70, 48},
    .parts = MEZU_PARTS,
    .part_count = int(std::size(MEZU_PARTS)),
    .sparkles = {{258, 166, 1}, {229, 210, 2}, {254, 220, 0}, {291, 218, 3}, {208, 231, 0},
                 {296, 231, 1}, {230, 260, 2}, {283, 290, 3}, {196, 317, 2}, {283, 321, 0}},
    .glow = {608, 184, 58, 24, -82.0f},
};
constexpr uint16_t MEZU_SEQ_FOLLOW_UP = 5, MEZU_SEQ_DYING_THROWING = 10;

// The mezu's weapon and roar boxes.
constexpr float GOZU_WEAPON_REACH = 71.0f, MEZU_WEAPON_REACH = -89.0f;
constexpr CreatureRect WEAPON = {-20, -20, 40, 40};
constexpr CreatureRect ROAR = {188, 62, 100, 100};
constexpr PartBox FOLLOW_UP_BOXES[] = {{7, {-25, -25, 80, 50}}, {9, {-20, -20, 80, 80}}};

// The attack objects.
constexpr float WAVE_SPEED_STEP = 1.24f, WAVE_GAIN = 0.14f;
constexpr int32_t WAVE_CELL_EVERY = 3;
constexpr CreatureRect WAVE_BOX = {-20, -10, 40, 20};
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr int32_t FLASH_TURN = 12, FLASH_FADE = 15;
constexpr float ORBIT_RX = 200.0f, ORBIT_RY = 20.0f, ORBIT_SPIN_K = 4.0f;
constexpr float ORBIT_ANGLE_START = 360.0f, ORBIT_SPIN_START = 350.0f;
constexpr int32_t WHIRR_EVERY = 20;
constexpr float FLY_OFF_ANGLE = 285.0f;
constexpr CreatureRect ORBIT_BOX = {-65, -65, 129, 129};
constexpr CreatureParentLink ORBIT_MEZU = {MEZU_ORBIT_PTR_MEZU, MEZU_ORBIT_WORK_SERIAL};

// Spawn offsets from the controller, and the attack objects' from their twin.
constexpr float GOZU_AT_X = 90.0f, GOZU_AT_Y = 145.0f, MEZU_AT_X = 170.0f, MEZU_AT_Y = 70.0f;
constexpr float FLASH_AT_X = 134.0f, WAVE_LEFT_AT_X = 154.0f, WAVE_RIGHT_AT_X = 114.0f, SLAM_AT_Y = 275.0f;
constexpr float ORBIT_AT_X = 135.0f, ORBIT_AT_Y = 233.0f;

// ---- helpers ----

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[TWIN_PTR_MODEL]);
}

// A missing model reads as key 0, so code that has seen a higher key may use the model without
// checking it again.
uint16_t key_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

Task* partner(const Task* t)
{
    return static_cast<Task*>(t->ptrs[TWIN_PTR_PARTNER]);
}

float tempo(const Task* t)
{
    return t->floats[TWIN_FLOAT_TEMPO];
}

void select(Task* t, uint16_t sequence)
{
    if (AnimInstance* m = model(t)) {
        anim_set_sequence(sequence, m, 0);
        anim_tween_next_key(m, tempo(t));
    }
}

// The tween is complete: the next key and a tween toward the one after.
void jump_next(Task* t, float speed)
{
    // There is no null check, because the callers come here after a tween step on this same model.
    AnimInstance* m = model(t);
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, speed);
}

// One frame of the tween; when it completes, the next key. Whether it completed.
bool next_key(Task* t, float speed)
{
    AnimInstance* m = model(t);
    if (!m || !anim_tween_step(m))
        return false;
    jump_next(t, speed);
    return true;
}

bool next_key(Task* t)
{
    return next_key(t, tempo(t));
}

// The tween is complete: the next key, then a tween to the idle pose and the pause.
void recover_now(Task* t)
{
    // The tween to the idle pose is as long as the wait counted in pause(), so both run out
    // together.
    AnimInstance* m = model(t);
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_to_key(m, SEQ_IDLE, 0, t->work[TWIN_WORK_PAUSE]);
    t->state = TWIN_PAUSE;
    t->work[TWIN_WORK_COUNTER] = 0;
}

void recover(Task* t)
{
    AnimInstance* m = model(t);
    if (m && anim_tween_step(m))
        recover_now(t);
}

// Positive with the player in front of the twin's centre line; nothing without a
// player (then it neither strikes, steps back, advances nor leaps home by it).
std::optional<float> dx(const Task* t, const Twin& tw)
{
    // The gozu at x = 100 has its centre line at 250, so a player at base x 330, centre 350, is
    // 100 in front. For the mezu at x = 300 the line is 550 and the same player is 200 in front.
    if (!creature_player_here())
        return std::nullopt;
    return tw.dir * (player_ref->base_x + PLAYER_CENTRE - (t->x + tw.centre));
}

float advance_limit(const Task* t, const Twin& tw)
{
    // A gozu with its home at 300 may advance to 380, a mezu with its home at 500 to 420. Once the
    // partner is gone the same homes give 840 and -40.
    return t->floats[TWIN_FLOAT_HOME] + tw.dir * t->floats[TWIN_FLOAT_RANGE];
}

void colours(Task* t, int step)
{
    for (auto& c : t->sprite.corner_colours)
        for (int k = 0; k < 3; k++)
            c[k] = uint8_t(c[k] + step);
}

// leap_flight sets up speed and glide when it finds the LEAP slot at 0, so that slot has to be 0
// by the time the flight starts.
void leap(Task* t, const Twin& tw)
{
    t->state = TWIN_LEAP_HOME;
    select(t, tw.seq_leap);
}

// What an update step asks of the rest of the update.
enum class Go : uint8_t {
    on,     // the glow is adjusted
    early,  // the update ends here, the glow unchanged
    end,    // the update returns false
};

// ---- landing and flight ----

void land(Task* t, const Twin& tw, float floor, int32_t state, int32_t shake)
{
    // The distance is negative when the twin has sunk into the floor, so adding it lifts the twin
    // back onto the surface.
    t->y += floor;
    t->state = state;
    if (AnimInstance* m = model(t)) {
        // Setting the airborne key here makes the landing animation start from the same pose,
        // whichever key the fall was in.
        anim_set_key(KEY_AIRBORNE, m);
        anim_tween_next_key(m, tempo(t));
    }
    fx_spawn_burst_particles(GOZU_MEZU_TWIN_LIST, t->view, BURST_CLASS, t->x + tw.burst.x, t->y + tw.burst.y,
                             tw.burst.width, tw.burst.height);
    if (shake > 0)
        fade_start_shake(shake);
    creature_play(SOUND_LAND_THUD);
    creature_play(SOUND_LAND_BOOM);
}

// The fall and the floor test; true once landed in that state.
bool fall(Task* t, const Twin& tw, int32_t state, int32_t shake)
{
    // Moves first, then tests, and adds gravity last. The floor is looked for only on the way
    // down, so the ground being left cannot end a jump.
    float& vy = t->floats[TWIN_FLOAT_VY];
    t->y += vy;
    if (vy > 0.0f) {
        const float floor = coll_floor_distance(nullptr, t, tw.floor.x, tw.floor.y, int32_t(tw.floor.width),
                                                int32_t(tw.floor.height));
        if (floor < 0.0f) {
            land(t, tw, floor, state, shake);
            return true;
        }
    }
    vy = std::min(vy + GRAVITY, FALL_MAX);
    return false;
}

void leap_flight(Task* t, const Twin& tw)
{
    // The first flight update fixes a constant horizontal step from the distance to home. The
    // frames fit the jump: the gozu's -7 px is back at its starting height after 57 updates, and
    // its glide is set to 55.
    const float home = t->floats[TWIN_FLOAT_HOME];
    int32_t& glide = t->work[TWIN_WORK_GLIDE];
    if (t->work[TWIN_WORK_LEAP] == 0) {
        t->work[TWIN_WORK_LEAP] = 1;
        t->floats[TWIN_FLOAT_VY] = tw.leap_vy;
        glide = tw.leap_glide;
        t->floats[TWIN_FLOAT_GLIDE] = (home - t->x) / float(tw.leap_glide);
    } else {
        glide -= 1;
    }
    // The count is lowered before this test on later updates, and steps are taken while it is
    // above 1. A twin that gets behind its home is put exactly on it, and the cleared count stops
    // further steps.
    if (glide > 1) {
        t->x += t->floats[TWIN_FLOAT_GLIDE];
        if (tw.dir * (t->x - home) < 0.0f) {
            t->x = home;
            glide = 0;
        }
    }
    fall(t, tw, TWIN_LANDED, LANDING_SHAKE);
}

// ---- states ----

Go entrance(Task* t, const Twin& tw)
{
    // The entrance has no fixed length: darkening, growing and gliding go on side by side, and
    // finding the floor ends it.
    if (t->sprite.corner_colours[0][0] != 0)
        colours(t, -ENTRANCE_GREY_STEP);
    float& scale = t->floats[TWIN_FLOAT_SCALE];
    scale = std::min(scale + SCALE_STEP, 1.0f);
    AnimInstance* m = model(t);
    anim_scale_rotate(m, scale, 0.0f);
    const uint16_t key = key_of(t);
    // The airborne key is held until the floor is found; stepping beyond it would play the landing
    // in mid-air.
    if (key == 3)
        next_key(t);
    else if (key != KEY_AIRBORNE)
        next_key(t, 1.0f);

    t->x += tw.entrance_glide;
    const float sx = t->x - t->draw_x;
    // Holds the gozu at screen x -100 or more and the mezu at 670 or less, even while the view
    // scrolls.
    if (tw.dir * (tw.entrance_limit - sx) > 0.0f)  // beyond the limit on its side
        t->x = t->draw_x + tw.entrance_limit;

    if (fall(t, tw, TWIN_LANDED, tw.entrance_shake)) {
        // The landing place becomes home, the reference for the advance limit, the step back and
        // the leap. The handlers go in here too, so no box is registered during the entrance.
        t->floats[TWIN_FLOAT_HOME] = t->x;
        for (auto& c : t->sprite.corner_colours)
            c[0] = c[1] = c[2] = 0;
        const bool gozu = &tw == &GOZU;
        t->after_hit_fn = gozu ? gozu_hit : mezu_hit;
        t->post_update_fn = gozu ? gozu_post_update : mezu_post_update;
    }
    return Go::on;
}

Go decide(Task* t, const Twin& tw)
{
    // The tests go from near to far after a player behind the centre line has been ruled out. At d
    // = 120 a twin at home makes a near strike, while one standing 30 px ahead of home steps back
    // first. From 250 px on it advances, as long as its limit leaves room.
    const std::optional<float> seen = dx(t, tw);
    if (!seen) {
        jump_next(t, tempo(t));
        return Go::early;
    }
    const float d = *seen;
    const float home = t->floats[TWIN_FLOAT_HOME];
    if (d < 0.0f) {
        // Cleared here because the return below skips the common reset, and leap_flight needs 0
        // for its setup.
        t->work[TWIN_WORK_LEAP] = 0;
        leap(t, tw);
        return Go::early;
    }
    int32_t state;
    uint16_t sequence;
    if (d < NEAR && tw.dir * (t->x - home) > 0.0f) {
        state = TWIN_STEP_BACK, sequence = tw.seq_back;
    } else if (d < MID) {
        state = TWIN_NEAR_STRIKE, sequence = SEQ_NEAR;
    } else if (d < FAR) {
        state = TWIN_FAR_STRIKE, sequence = SEQ_FAR;
    } else if (tw.dir * (advance_limit(t, tw) - t->x) > 0.0f) {
        state = TWIN_ADVANCE, sequence = tw.seq_advance;
    } else {
        jump_next(t, tempo(t));
        return Go::early;
    }
    t->state = state;
    select(t, sequence);
    t->work[TWIN_WORK_COUNTER] = t->work[TWIN_WORK_LEAP] = t->work[TWIN_WORK_GLIDE] = 0;
    return Go::early;
}

Go idle(Task* t, const Twin& tw)
{
    AnimInstance* m = model(t);
    // The call and the timer are examined at the end of each idle key, but an ordinary move is
    // chosen only when key 1 ends.
    const uint16_t left = key_of(t);
    if (!m || !anim_tween_step(m))
        return Go::on;
    int32_t& stage = t->work[TWIN_WORK_STAGE];
    if (&tw == &GOZU) {
        // The gozu answers a call: a mezu with any stage above none makes it leap home as well.
        // This comes before its own timer, so the partner's attack has priority.
        const Task* p = partner(t);
        if (p && p->work[TWIN_WORK_STAGE] > TWIN_STAGE_NONE) {
            t->work[TWIN_WORK_LEAP] = 0;
            stage = TWIN_STAGE_CALLED;
            leap(t, tw);
            return Go::early;
        }
    }
    int32_t& timer = t->work[TWIN_WORK_TIMER];
    if (timer > tw.threshold) {
        // Three rolls in ten start the combined attack. A failed one sets the timer back: the
        // mezu's goes from 421 to 341, which leaves 80 updates until the next try.
        const int roll = rng_below(ROLL_OF);
        if (roll == 1 || roll == 3 || roll == 9) {
            stage = TWIN_STAGE_CALLED;
            leap(t, tw);
            return Go::early;
        }
        timer -= tw.decrement;
    }
    if (left == 1)
        return decide(t, tw);
    jump_next(t, tempo(t));
    return Go::on;
}

Go pause(Task* t, const Twin& tw)
{
    if (AnimInstance* m = model(t))
        anim_tween_step(m);
    if (++t->work[TWIN_WORK_COUNTER] <= t->work[TWIN_WORK_PAUSE])
        return Go::on;
    // A called twin reaches this point after landing at home and turns to the combined attack
    // instead of idling. The gozu reports ready here; the mezu does so later, out of its roar.
    if (t->work[TWIN_WORK_STAGE] > TWIN_STAGE_NONE) {
        t->state = TWIN_COMBINED;
        select(t, tw.seq_combined);
        if (&tw == &GOZU)
            t->work[TWIN_WORK_STAGE] = TWIN_STAGE_READY;
    } else {
        t->state = TWIN_IDLE;
        select(t, SEQ_IDLE);
    }
    t->work[TWIN_WORK_COUNTER] = t->work[TWIN_WORK_LEAP] = t->work[TWIN_WORK_GLIDE] = 0;
    return Go::on;
}

// The advance (toward the limit) and the step back (toward home): a stride over
// keys 0 and 1, then a look at the player at each later key.
Go stride(Task* t, const Twin& tw, bool forward)
{
    const float target = forward ? advance_limit(t, tw) : t->floats[TWIN_FLOAT_HOME];
    const float way = forward ? tw.dir : -tw.dir;
    if (key_of(t) <= 1) {
        next_key(t);
        t->x += way * t->floats[forward ? TWIN_FLOAT_ADVANCE : TWIN_FLOAT_BACK];
        // Clamping puts x on the target itself, which lets the exact comparison further down
        // succeed.
        if (way * (t->x - target) > 0.0f)
            t->x = target;
        return Go::on;
    }
    // Needs no null check, since a key above 1 proves that there is a model.
    AnimInstance* m = model(t);
    if (!anim_tween_step(m))
        return Go::on;
    const std::optional<float> d = dx(t, tw);
    // An advance stops once the player is within 250 px, a step back once the player is beyond 80
    // px. With no player, reaching the target is what ends either.
    if ((d && (forward ? *d < FAR : *d > BACKED_OFF)) || t->x == target) {
        t->state = TWIN_IDLE;
        select(t, SEQ_IDLE);
    } else {
        jump_next(t, tempo(t));
    }
    return Go::on;
}

Go leap_home(Task* t, const Twin& tw)
{
    const uint16_t key = key_of(t);
    // Keys 0 and 1 are played on the ground, and the roar sounds as key 1 ends. The flight runs
    // from key 2, with key 4 held until the landing.
    if (key == 0) {
        next_key(t);
        return Go::early;
    }
    if (key == 1) {
        if (next_key(t))
            creature_play_pitched(SOUND_ROAR, tw.roar_pitch);
        return Go::early;
    }
    if (key != KEY_AIRBORNE)
        next_key(t);
    leap_flight(t, tw);
    return Go::on;
}

// A strike's keys: the swing sound on reaching key 2, the recovery from the last.
Go strike(Task* t, const Twin& tw, uint16_t last, CreatureSound swing)
{
    // The key is compared again after next_key, so the sound plays in the one update that arrives
    // at key 2 and not while that key lasts.
    if (key_of(t) != last) {
        if (next_key(t) && key_of(t) == KEY_SWING)
            creature_play(swing);
        return Go::on;
    }
    AnimInstance* m = model(t);
    if (!anim_tween_step(m))
        return Go::on;
    const std::optional<float> d = dx(t, tw);
    // The mezu's far strike is chosen at 200 to 250 px; if the player is now nearer than 200 and
    // still in front, the follow-up comes without a pause. The follow-up has a state of its own,
    // so it cannot chain into another.
    if (&tw == &MEZU && t->state == TWIN_FAR_STRIKE && d && *d > 0.0f && *d < FOLLOW_UP) {
        t->state = TWIN_FOLLOW_UP;
        select(t, MEZU_SEQ_FOLLOW_UP);
        t->work[TWIN_WORK_COUNTER] = 0;
    } else {
        recover_now(t);
    }
    return Go::on;
}

// The gozu's jump to the screen's middle.
Go gozu_jump_middle(Task* t)
{
    int32_t& stage = t->work[TWIN_WORK_STAGE];
    // This block prepares the jump once, as the airborne stage keeps later updates out. It first
    // waits for the mezu to get beyond the called stage, which its roar does after seeing this
    // twin ready. A missing partner is not waited for.
    if (stage < TWIN_STAGE_AIRBORNE) {
        const Task* mezu = partner(t);
        if (mezu && mezu->work[TWIN_WORK_STAGE] <= TWIN_STAGE_CALLED)
            return Go::early;
        t->floats[TWIN_FLOAT_VY] = MIDDLE_VY;
        stage = TWIN_STAGE_AIRBORNE;
        t->work[TWIN_WORK_LEAP] = 1;
        t->work[TWIN_WORK_GLIDE] = MIDDLE_GLIDE;
        // Aims the point at x + 150 at the middle of the screen: with the view at 0 and x = 44
        // that is 320 - 194 = 126 px, or 2 px an update.
        t->floats[TWIN_FLOAT_GLIDE] = (t->draw_x + SCREEN_MIDDLE - (t->x + MIDDLE_FROM)) / float(MIDDLE_GLIDE);
        creature_play(SOUND_JUMP_MIDDLE);
    }
    const uint16_t key = key_of(t);
    if (key <= 3)
        next_key(t);
    // Keys 0 and 1 are still on the ground. The test uses the key from before next_key, so the
    // first movement comes one update after key 2 is reached.
    if (key < 2 || key > KEY_AIRBORNE)
        return Go::on;
    int32_t& glide = t->work[TWIN_WORK_GLIDE];
    glide -= 1;
    if (glide > 1) {
        t->x += t->floats[TWIN_FLOAT_GLIDE];
        if (t->x > t->draw_x + SCREEN_MIDDLE) {
            t->x = t->draw_x + SCREEN_MIDDLE;
            glide = 0;
        }
    }
    fall(t, GOZU, TWIN_COMBINED_END, LANDING_SHAKE);
    return Go::on;
}

void spawn_wave(Task* t, int32_t right, float x)
{
    // gozu_shockwave_create reads these in the same order: the side as integer 0, the speed level
    // as 1, the damage as 2.
    task_push_int(right);
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    creature_spawn_at(x, t->y + SLAM_AT_Y);
    slot_spawn(t->list, gozu_shockwave_create)->view = t->view;
}

Go gozu_slam(Task* t)
{
    AnimInstance* m = model(t);
    if (!m)
        return Go::on;
    // The landing left key 4 moving toward the next one. The keys play on from there, and the end
    // of key 6 is the impact.
    if (m->key < KEY_SLAM_HOLD) {
        if (!anim_tween_step(m))
            return Go::on;
        if (m->key != KEY_SLAM) {
            jump_next(t, tempo(t));
            return Go::on;
        }
        // Key 7 gets no tween, so the pose stands still while the counter runs. At tempo 3 the
        // hold lasts until the count passes 90.
        anim_set_key(KEY_SLAM_HOLD, m);
        t->work[TWIN_WORK_COUNTER] = 0;
        creature_spawn_at(t->x + FLASH_AT_X, t->y + SLAM_AT_Y);
        slot_spawn(t->list, gozu_slam_flash_create)->view = t->view;
        // The wave moving left starts 40 px to the right of the one moving right, so the two cross
        // each other at first.
        spawn_wave(t, 0, t->x + WAVE_LEFT_AT_X);
        spawn_wave(t, 1, t->x + WAVE_RIGHT_AT_X);
        fade_start_shake(SLAM_SHAKE);
        creature_play(SOUND_SLAM);
        creature_play(SOUND_SLAM_BOOM);
        return Go::on;
    }
    if (float(++t->work[TWIN_WORK_COUNTER]) > HOLD_PER_TEMPO * tempo(t)) {
        // The stage must be back at none before the leap; otherwise pause() would start the
        // combined attack again after the landing.
        t->work[TWIN_WORK_LEAP] = t->work[TWIN_WORK_TIMER] = t->work[TWIN_WORK_STAGE] = 0;
        leap(t, GOZU);
    }
    return Go::on;
}

// The mezu's roar and throw.
Go mezu_throw(Task* t)
{
    AnimInstance* m = model(t);
    if (!m || !anim_tween_step(m))
        return Go::on;
    if (m->key == KEY_ROAR_LAST) {
        creature_play(SOUND_ROAR_CALL);
        const Task* gozu = partner(t);
        // Goes back to key 2 and roars again while the gozu is not ready. Once it is, this twin's
        // own ready stage below releases the gozu's jump. A mezu without a partner goes straight
        // on.
        if (gozu && gozu->work[TWIN_WORK_STAGE] < TWIN_STAGE_READY) {
            anim_set_key(KEY_ROAR_FIRST, m);
            anim_tween_next_key(m, tempo(t));
            return Go::on;
        }
        t->work[TWIN_WORK_STAGE] = TWIN_STAGE_READY;
    }
    if (m->key != KEY_THROWN) {
        jump_next(t, tempo(t));
        return Go::on;
    }
    // After this the mezu's update no longer steps its animation. The shot has to end the waiting
    // by putting the mezu into its pause, so changes to the shot must keep that hand-back.
    jump_next(t, tempo(t));
    t->state = TWIN_COMBINED_END;
    t->work[TWIN_WORK_TIMER] = 0;
    // Speed level and damage become the shot's integers 0 and 1. The pointer names the twin it
    // returns to.
    task_push_int(t->ints[7]);
    task_push_int(t->ints[8]);
    task_push_ptr(t);
    creature_spawn_at(t->x + ORBIT_AT_X, t->y + ORBIT_AT_Y);
    slot_spawn(t->list, mezu_orbit_shot_create)->view = t->view;
    return Go::on;
}

Go dying(Task* t, const Twin& tw)
{
    AnimInstance* m = model(t);
    // A mezu defeated while its shot is out has a dying sequence of its own. The test reads the
    // model's current sequence and key, so it has to stand before anim_set_sequence below.
    const bool throwing = &tw == &MEZU && m && m->sequence == MEZU.seq_combined && m->key == KEY_THROWING;
    const uint16_t sequence = throwing ? MEZU_SEQ_DYING_THROWING : tw.seq_dying;
    int32_t& phase = t->work[TWIN_WORK_LEAP];
    // The LEAP slot is reused as the phase: 255 on the first dying update, 0 during the 20-frame
    // tween into the dying pose, and 1 while key 0 moves to key 1.
    if (phase == DYING_MARK) {
        phase = 0;
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        AnimPartState* torso = m ? m->parts_by_id[GOZU_MEZU_PART_TORSO] : nullptr;
        if (const AnimPose* pose = torso ? anim_find_pose(tw.seq_dying, m, GOZU_MEZU_PART_TORSO, 0) : nullptr)
            torso->pose = pose;
        anim_tween_to_key(m, sequence, 0, DYING_TWEEN);
    }
    if (!m || !anim_tween_step(m))
        return Go::on;
    if (phase == 0) {
        phase = 1;
        t->work[TWIN_WORK_COUNTER] = 0;
        anim_set_sequence(sequence, m, 0);
        anim_tween_next_key(m, 1.0f);
        return Go::on;
    }
    anim_set_key(1, m);
    t->state = TWIN_VANISHING;
    t->after_hit_fn = nullptr;
    creature_play(tw.vanish);
    return Go::on;
}

Go vanishing(Task* t, const Twin& tw)
{
    switch (creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED)) {
    case CreatureFade::over:
        return Go::end;
    case CreatureFade::payout:
        // Sparkles and drops belong to the one step that the fade reports as the payout, while the
        // twin goes on fading until the fade reports its end.
        for (const Rising& r : tw.sparkles)
            fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
        drop_spawn(t, t->ints[1], t->ints[0], 0, t->x + tw.drop_x, t->y + tw.drop_y, tw.drop_width);
        drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x + tw.drop_x, t->y + tw.drop_y, tw.drop_width);
        slot_release(t, t->life);
        break;
    case CreatureFade::runs:
        break;
    }
    return Go::on;
}

bool twin_update(Task* t, const Twin& tw)
{
    // While both live, the gozu's timer stands still, so the mezu is the one to start a combined
    // attack and the gozu joins it. A gozu left alone counts for itself.
    if (!tw.timer_alone || partner(t) == nullptr)
        t->work[TWIN_WORK_TIMER] += 1;
    obj_refresh_scroll(t);
    Go go = Go::on;
    switch (t->state) {
    case TWIN_ENTERING:
        go = entrance(t, tw);
        break;
    case TWIN_LANDED:
        recover(t);
        break;
    case TWIN_IDLE:
        go = idle(t, tw);
        break;
    case TWIN_PAUSE:
        go = pause(t, tw);
        break;
    case TWIN_ADVANCE:
    case TWIN_STEP_BACK:
        go = stride(t, tw, t->state == TWIN_ADVANCE);
        break;
    case TWIN_LEAP_HOME:
        go = leap_home(t, tw);
        break;
    case TWIN_NEAR_STRIKE:
    case TWIN_FAR_STRIKE:
        go = strike(t, tw, KEY_STRIKE_END, SOUND_SWING);
        break;
    case TWIN_FOLLOW_UP:
        go = strike(t, tw, KEY_FOLLOW_UP_END, SOUND_FOLLOW_UP);
        break;
    case TWIN_COMBINED:
        go = &tw == &GOZU ? gozu_jump_middle(t) : mezu_throw(t);
        break;
    case TWIN_COMBINED_END:
        if (&tw == &GOZU)
            go = gozu_slam(t);
        break;
    case TWIN_DYING:
        go = dying(t, tw);
        break;
    default:
        go = vanishing(t, tw);
        break;
    }
    if (go == Go::end)
        return false;
    if (go == Go::on) {
        // The glow is full after 5 updates and gone again after 17. Steps that end early leave it
        // where it was for that update.
        int32_t& glow = t->work[TWIN_WORK_GLOW];
        glow = t->work[TWIN_WORK_GLOW_ON] ? std::min(glow + GLOW_UP, 255) : std::max(glow - GLOW_DOWN, 0);
    }
    return true;
}

CreatureLook twin_look(const Twin& tw, TaskBoolFn update, TaskFn draw)
{
    return {
        .depth_offset = tw.depth_offset,
        .colour = {ENTRANCE_GREY, ENTRANCE_GREY, ENTRANCE_GREY, FULL},
        .facing_param = -1,
        .work_slots = TWIN_WORK_SLOTS,
        .float_slots = TWIN_FLOAT_SLOTS,
        .update = update,
        .draw = draw,
        .destroy = obj_destroy_free_anim_p1,
    };
}

void twin_create(Task* t, const Twin& tw, TaskBoolFn update, TaskFn draw)
{
    AnimInstance* m = anim_create(tw.set);
    t->ptrs[TWIN_PTR_MODEL] = m;
    if (m) {
        // The entrance starts at key 2 of the leap, the first key at which leap_home flies, and so
        // skips the crouch on the ground.
        anim_set_sequence(tw.seq_leap, m, 2);
        anim_tween_next_key(m, 1.0f);
    }
    creature_init(t, twin_look(tw, update, draw));
    // Larger is slower, and a level below 0 counts as 0. Level 0 gives tempo 3, a pause of 60
    // frames and an advance of 0.33 px an update for the gozu; level 2 gives 1, 20 and 1 px.
    const float tempo = TEMPO_LEVELS / float(std::max(t->ints[2], 0) + 1);
    t->work[TWIN_WORK_PAUSE] = std::max(int32_t(PAUSE_PER_TEMPO * tempo), 1);
    t->floats[TWIN_FLOAT_TEMPO] = tempo;
    t->floats[TWIN_FLOAT_ADVANCE] = tw.advance_k / tempo;
    t->floats[TWIN_FLOAT_BACK] = tw.back_k / tempo;
    // The leap's upward speed is used for the entrance as well, so the twin first rises and then
    // falls into place.
    t->floats[TWIN_FLOAT_VY] = tw.leap_vy;
    t->floats[TWIN_FLOAT_RANGE] = RANGE;
    t->floats[TWIN_FLOAT_SCALE] = SCALE_START;
    t->ptrs[TWIN_PTR_PARTNER] = nullptr;
    t->ptrs[TWIN_PTR_PROXY] = nullptr;
    creature_proxy(t, TWIN_PTR_PROXY);
}

bool twin_hit(Task* t, const Twin& tw)
{
    Task* proxy = creature_proxy(t, TWIN_PTR_PROXY);
    const GuardianPartPose torso = guardian_part_pose(model(t), GOZU_MEZU_PART_TORSO);
    const HitRule rule = {
        .spark = {torso.x + tw.torso.x, torso.y + tw.torso.y, tw.torso.width, tw.torso.height},
        .spark_kind = 1,
        .damage_from = proxy,
        .guard_sound = true,
        .dying_state = TWIN_DYING,
        .defeat_kind = -1,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        t->work[TWIN_WORK_COUNTER] = 0;
        t->work[TWIN_WORK_LEAP] = DYING_MARK;
        // twin_post_update returns early once life is gone and would not clear this flag any more;
        // cleared here, the glow fades out during the dying.
        t->work[TWIN_WORK_GLOW_ON] = 0;
    }
    return true;
}

// A contact box and its guard box on one rectangle, owner the twin.
void guarded(Task* t, float x, float y, CreatureRect r, int32_t value)
{
    // Damage is taken from the follower's box, not from the twin's own. The target box therefore
    // stops a blow on this rectangle without costing life.
    hitbox_add(0, t, x + r.x, y + r.y, r.width, r.height, value, HITBOX_CREATURE_ATTACK);
    hitbox_add(0, t, x + r.x, y + r.y, r.width, r.height, 1, HITBOX_WEAPON_TARGET);
}

// Part 14's point that far along its angle (screen).
struct Point {
    float x, y;
};
Point along_weapon(const AnimInstance* m, float sx, float sy, float reach)
{
    // At angle 0 the gozu's reach of 71 lies 71 px to the right of the part, and the mezu's -89
    // lies 89 px to the left.
    const GuardianPartPose w = guardian_part_pose(m, GOZU_MEZU_PART_WEAPON);
    return {sx + w.x + reach * std::cos(w.angle * DEG), sy + w.y + reach * std::sin(w.angle * DEG)};
}

void twin_post_update(Task* t, const Twin& tw)
{
    if (t->life < 1)
        return;
    // Cleared on each pass and set again below only while the weapon box is registered, so the
    // glow marks the keys at which the weapon hurts.
    t->work[TWIN_WORK_GLOW_ON] = 0;
    obj_refresh_scroll(t);
    const AnimInstance* m = model(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    auto on_part = [&](int part) {
        const GuardianPartPose p = guardian_part_pose(m, part);
        return Point{sx + p.x, sy + p.y};
    };
    if (Task* proxy = creature_proxy(t, TWIN_PTR_PROXY)) {
        const Point p = on_part(GOZU_MEZU_PART_TORSO);
        hitbox_add(0, proxy, p.x + tw.torso.x, p.y + tw.torso.y, tw.torso.width, tw.torso.height, 0,
                   HITBOX_CREATURE_BODY);
    }
    const bool mezu = &tw == &MEZU;
    for (int i = 0; i < tw.part_count; i++) {
        const PartBox& b = tw.parts[i];
        if (mezu && t->state == TWIN_FOLLOW_UP && b.part == MEZU_PART_NOT_IN_FOLLOW_UP)
            continue;
        const Point p = on_part(b.part);
        guarded(t, p.x, p.y, b.r, t->ints[4]);
    }
    const uint16_t key = key_of(t);
    const int32_t weapon = t->ints[6];
    const bool striking = t->state == TWIN_NEAR_STRIKE || t->state == TWIN_FAR_STRIKE;
    // The weapon box exists during key 2 for the gozu and during keys 2 and 3 for the mezu.
    if (striking && (key == KEY_SWING || (mezu && key == KEY_SWING + 1))) {
        const Point p = along_weapon(m, sx, sy, mezu ? MEZU_WEAPON_REACH : GOZU_WEAPON_REACH);
        guarded(t, p.x, p.y, WEAPON, weapon);
        t->work[TWIN_WORK_GLOW_ON] = 1;
    }
    // The roar's box is placed from the twin's position, not from a part, so it stays put while
    // the keys repeat.
    if (mezu && t->state == TWIN_COMBINED && key >= KEY_ROAR_FIRST && key <= KEY_ROAR_LAST)
        guarded(t, sx, sy, ROAR, weapon);
    if (mezu && t->state == TWIN_FOLLOW_UP && (key == KEY_SWING || key == KEY_SWING + 1))
        for (const PartBox& b : FOLLOW_UP_BOXES) {
            const Point p = on_part(b.part);
            guarded(t, p.x, p.y, b.r, weapon);
        }
}

void twin_draw(Task* t, const Twin& tw)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    gx_set_blend_preset(2);
    // The entrance needs the scaled draw because the twin is still growing. Both special cases set
    // the texture stage preset back to 2 for whatever is drawn next.
    if (t->state == TWIN_ENTERING) {
        gx_set_texture_stage_preset(4);
        anim_draw_part_range_scaled(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, anim_current_part_count(m), 0);
        gx_set_texture_stage_preset(2);
    } else if (t->state == TWIN_VANISHING) {
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        gx_set_texture_stage_preset(2);
    } else {
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }

    const int32_t glow = t->work[TWIN_WORK_GLOW];
    if (glow <= 0)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const Point p = along_weapon(m, sx, sy, tw.glow.reach);
    const float px = std::trunc(p.x), py = std::trunc(p.y);
    const float a = guardian_part_pose(m, GOZU_MEZU_PART_WEAPON).angle;
    // The gozu's glow is turned a quarter further than its weapon and kept within 360 degrees: 100
    // becomes 190, and 300 becomes 30.
    const float turn = &tw == &MEZU ? a : (a > 270.0f ? a - 270.0f : a + 90.0f);
    gx_set_blend_preset(4);
    gx_begin(0x80, 4);
    sprite_set_uv_rect(&t->sprite, tw.glow.u, tw.glow.v, tw.glow.w, tw.glow.h);
    math_set_rotation_about(turn, px, py);
    sprite_emit_quad_transformed(&t->sprite, px - tw.glow.w / 2.0f, py - tw.glow.h / 2.0f, t->z,
                                 uint8_t(std::min(glow, 255)), 0);
    gx_end();
}

}  // namespace

// ---- the controller ----

void gozu_mezu_create(Task* t)
{
    // The controller has no picture, so its draw queueing is switched off; what it holds are the
    // links to the twins and the count of those gone.
    creature_init(t, {.life_param = -1,
                      .facing_param = -1,
                      .work_slots = 3,
                      .update = gozu_mezu_update,
                      .queue_draw = nullptr});
    Task* twins[2];
    const struct {
        TaskFn create;
        float x, y;
    } spawns[2] = {{gozu_create, GOZU_AT_X, GOZU_AT_Y}, {mezu_create, MEZU_AT_X, MEZU_AT_Y}};
    // The parameters form two runs of equal length, the gozu's first. Pushing one run before each
    // spawn lets both twins read theirs from integer 0 on.
    for (int i = 0; i < 2; i++) {
        for (int k = 0; k < GOZU_MEZU_TWIN_PARAMS; k++)
            task_push_int(t->ints[i * GOZU_MEZU_TWIN_PARAMS + k]);
        creature_spawn_at(t->x + spawns[i].x, t->y + spawns[i].y);
        twins[i] = slot_spawn(GOZU_MEZU_TWIN_LIST, spawns[i].create);
        twins[i]->view = t->view;
    }
    // Needs a second pass, because the gozu is spawned before the mezu exists.
    for (int i = 0; i < 2; i++) {
        // A twin the pool could not give counts as gone on the first update;
        // the other never points at the inert record.
        if (creature_made(twins[i]))
            twins[i]->ptrs[TWIN_PTR_PARTNER] = creature_made(twins[1 - i]) ? twins[1 - i] : nullptr;
        creature_hold_child(t, twins[i], {uint8_t(i), uint8_t(i)});
    }
    creature_play(SOUND_ARRIVE);
}

bool gozu_mezu_update(Task* t)
{
    for (int i = 0; i < 2; i++) {
        Task* twin = static_cast<Task*>(t->ptrs[i]);
        if (!twin || (!creature_child_done(t, {uint8_t(i), uint8_t(i)}) && twin->life >= 1))
            continue;
        // Clearing the pointer makes each twin count once. The survivor loses its partner link,
        // which starts a lone gozu's timer and frees either twin from waiting in the combined
        // attack, and it may now advance 540 px from home.
        t->work[GOZU_MEZU_WORK_GONE] += 1;
        t->ptrs[i] = nullptr;
        if (Task* other = static_cast<Task*>(t->ptrs[1 - i])) {
            other->floats[TWIN_FLOAT_RANGE] = RANGE_ALONE;
            other->ptrs[TWIN_PTR_PARTNER] = nullptr;
        }
    }
    if (t->work[GOZU_MEZU_WORK_GONE] > 1) {
        t->life = 0;
        return false;
    }
    return true;
}

// ---- the twins ----

void gozu_create(Task* t)
{
    twin_create(t, GOZU, gozu_update, gozu_draw);
}
bool gozu_update(Task* t)
{
    return twin_update(t, GOZU);
}
bool gozu_hit(Task* t)
{
    return twin_hit(t, GOZU);
}
void gozu_post_update(Task* t)
{
    twin_post_update(t, GOZU);
}
void gozu_draw(Task* t)
{
    twin_draw(t, GOZU);
}

void mezu_create(Task* t)
{
    twin_create(t, MEZU, mezu_update, mezu_draw);
}
bool mezu_update(Task* t)
{
    return twin_update(t, MEZU);
}
bool mezu_hit(Task* t)
{
    return twin_hit(t, MEZU);
}
void mezu_post_update(Task* t)
{
    twin_post_update(t, MEZU);
}
void mezu_draw(Task* t)
{
    twin_draw(t, MEZU);
}

// ---- the shockwave ----

void gozu_shockwave_create(Task* t)
{
    // Facing from p0: a wave moving right is mirrored and keeps 1 in work slot 1.
    creature_init(t, {.depth_offset = 8,
                      .life_param = -1,
                      .facing_param = 0,
                      .work_slots = 2,
                      .float_slots = 2,
                      .update = gozu_shockwave_update,
                      .after_hit = gozu_mezu_update_until_killed,
                      .draw = gozu_shockwave_draw,
                      .post_update = gozu_shockwave_post_update});
    t->anim_seq = GOZU_CELL_WAVE_FIRST;
    // The gain is added before each move, so a level 0 wave starts with 1.24 but takes a first
    // step of 1.38 px and a second of 1.52.
    t->floats[GOZU_WAVE_FLOAT_SPEED] = float(t->ints[1] + 1) * WAVE_SPEED_STEP;
}

bool gozu_shockwave_update(Task* t)
{
    obj_refresh_scroll(t);
    // The picture changes on every fourth update and starts over after the last cell.
    if (++t->work[GOZU_WAVE_WORK_TIMER] > WAVE_CELL_EVERY) {
        t->work[GOZU_WAVE_WORK_TIMER] = 0;
        t->anim_seq = t->anim_seq >= GOZU_CELL_WAVE_LAST ? uint16_t(GOZU_CELL_WAVE_FIRST) : uint16_t(t->anim_seq + 1);
    }
    float& speed = t->floats[GOZU_WAVE_FLOAT_SPEED];
    speed += WAVE_GAIN;
    // A wave is tested only against the edge it runs toward, so it may start beyond the other one
    // without ending at once.
    if (t->work[GOZU_WAVE_WORK_RIGHT]) {
        t->x += speed;
        return t->x - t->draw_x <= SCREEN_W;
    }
    t->x -= speed;
    return t->x - t->draw_x >= 0.0f;
}

void gozu_shockwave_post_update(Task* t)
{
    creature_register_shot_box(t, WAVE_BOX, t->ints[2]);
}

void gozu_shockwave_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(GOZU_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -30.0f, -10.0f);
}

// ---- the slam flash ----

void gozu_slam_flash_create(Task* t)
{
    // Without a post-update handler the flash registers no box; the harm comes from the two waves.
    creature_init(t, {.front = true,
                      .life_param = -1,
                      .facing_param = -1,
                      .work_slots = 1,
                      .update = gozu_slam_flash_update,
                      .draw = gozu_slam_flash_draw});
}

bool gozu_slam_flash_update(Task* t)
{
    int32_t& turn = t->work[0];
    turn += FLASH_TURN;
    if (turn > 360)
        turn -= 360;
    // Tested before the subtraction, so the flash stays for the update in which alpha arrives at
    // 0. The clamp below keeps the byte from wrapping back to bright.
    if (creature_alpha(t) == 0)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::max(c[3] - FLASH_FADE, 0));
    return true;
}

void gozu_slam_flash_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(GOZU_SET, GOZU_CELL_FLASH, t, uint16_t(t->work[0]), 1.0f, 1.0f, 0.0f, 0.0f, -48.0f, -48.0f);
}

// ---- the orbit shot ----

void mezu_orbit_shot_create(Task* t)
{
    creature_init(t, {.life_param = -1,
                      .facing_param = -1,
                      .work_slots = 2,
                      .float_slots = 8,
                      .update = mezu_orbit_shot_update,
                      .after_hit = gim_hit_clink,
                      .draw = mezu_orbit_shot_draw,
                      .post_update = mezu_orbit_shot_post_update});
    // The level sets the degrees per update on the orbit, 1 at level 0 and 3 at level 2. The
    // picture spins four times as fast.
    const float s1 = float(t->ints[0] + 1);
    t->floats[MEZU_ORBIT_FLOAT_STEP] = s1;
    t->floats[MEZU_ORBIT_FLOAT_SPIN_STEP] = ORBIT_SPIN_K * s1;
    t->floats[MEZU_ORBIT_FLOAT_ANGLE] = ORBIT_ANGLE_START;
    t->floats[MEZU_ORBIT_FLOAT_SPIN] = ORBIT_SPIN_START;
    // The centre lies one radius to the left, so the starting angle of 360 degrees, with cosine 1,
    // is exactly where the shot was spawned.
    t->floats[MEZU_ORBIT_FLOAT_CX] = t->x - ORBIT_RX;
    t->floats[MEZU_ORBIT_FLOAT_CY] = t->y;
    // A serial is kept beside the pointer, so that the end of the orbit can tell whether the
    // record still belongs to the same mezu.
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[MEZU_ORBIT_PTR_MEZU]), ORBIT_MEZU);
}

namespace {

void orbit_step(Task* t)
{
    float* f = t->floats;
    // Keeps the position before the move; the length of the last step sets the speed if the shot
    // has to fly off.
    f[MEZU_ORBIT_FLOAT_PX] = t->x;
    f[MEZU_ORBIT_FLOAT_PY] = t->y;
    const float a = f[MEZU_ORBIT_FLOAT_ANGLE] * DEG;
    t->x = f[MEZU_ORBIT_FLOAT_CX] + ORBIT_RX * std::cos(a);
    t->y = f[MEZU_ORBIT_FLOAT_CY] + ORBIT_RY * std::sin(a);
}

}  // namespace

bool mezu_orbit_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    float* f = t->floats;
    // The wrap keeps the spin from going negative, as the draw casts it to an unsigned angle.
    f[MEZU_ORBIT_FLOAT_SPIN] -= f[MEZU_ORBIT_FLOAT_SPIN_STEP];
    if (f[MEZU_ORBIT_FLOAT_SPIN] < 0.0f)
        f[MEZU_ORBIT_FLOAT_SPIN] += 360.0f;
    if (++t->work[MEZU_ORBIT_WORK_WHIRR] > WHIRR_EVERY) {
        t->work[MEZU_ORBIT_WORK_WHIRR] = 0;
        creature_play(SOUND_WHIRR);
    }
    // In this state the PX and PY slots hold the speed for each axis instead of the previous
    // position.
    if (t->state == MEZU_FLYING_OFF) {
        t->x += f[MEZU_ORBIT_FLOAT_PX];
        t->y += f[MEZU_ORBIT_FLOAT_PY];
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
        return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
    }
    float& angle = f[MEZU_ORBIT_FLOAT_ANGLE];
    angle -= f[MEZU_ORBIT_FLOAT_STEP];
    // Falling below 0 means a whole turn. An angle of exactly 0 does not count, so level 0 takes
    // 361 updates and level 2, with 3 degrees each, takes 121.
    const bool turned = angle < 0.0f;
    if (turned)
        angle += 360.0f;
    orbit_step(t);
    if (!turned)
        return true;
    Task* mezu = TaskRef(t->ptrs[MEZU_ORBIT_PTR_MEZU], t->work[MEZU_ORBIT_WORK_SERIAL]).get();
    if (mezu && mezu->life >= 1) {
        // Ends the mezu's waiting. With the stage at none its pause leads back to idling, and the
        // cleared counter gives that pause its whole length, the same as the tween to the idle
        // pose.
        mezu->work[TWIN_WORK_COUNTER] = mezu->work[TWIN_WORK_TIMER] = mezu->work[TWIN_WORK_STAGE] = 0;
        if (AnimInstance* m = model(mezu)) {
            anim_set_key(KEY_HANDED_BACK, m);
            anim_tween_to_key(m, SEQ_IDLE, 0, mezu->work[TWIN_WORK_PAUSE]);
        }
        mezu->state = TWIN_PAUSE;
        return false;
    }
    t->state = MEZU_FLYING_OFF;
    // With no living mezu to return to, the shot leaves at twice the length of its last orbit
    // step. The angle of 285 degrees points up and a little to the right; at level 0 the last step
    // is about 0.35 px, so it flies at about 0.7 px an update.
    const float d = std::hypot(t->x - f[MEZU_ORBIT_FLOAT_PX], t->y - f[MEZU_ORBIT_FLOAT_PY]);
    f[MEZU_ORBIT_FLOAT_PX] = 2.0f * d * std::cos(FLY_OFF_ANGLE * DEG);
    f[MEZU_ORBIT_FLOAT_PY] = 2.0f * d * std::sin(FLY_OFF_ANGLE * DEG);
    return true;
}

void mezu_orbit_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x + ORBIT_BOX.x, y = t->y - t->draw_y + ORBIT_BOX.y;
    // Both boxes share one rectangle, one to hurt and one to meet weapon blows, and they stay in
    // place while the shot flies off.
    hitbox_add(0, t, x, y, ORBIT_BOX.width, ORBIT_BOX.height, t->ints[1], HITBOX_CREATURE_ATTACK);
    hitbox_add(0, t, x, y, ORBIT_BOX.width, ORBIT_BOX.height, 1, HITBOX_WEAPON_TARGET);
}

void mezu_orbit_shot_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(MEZU_SET, MEZU_CELL_ORBIT, t, uint16_t(int32_t(t->floats[MEZU_ORBIT_FLOAT_SPIN])), 1.0f, 1.0f,
                   0.0f, 0.0f, -109.0f, -30.0f);
}

bool gozu_mezu_update_until_killed(Task* t)
{
    // Result 1 alone ends the wave. With any other result it runs on until its own update finds it
    // past the edge of the screen.
    if (t->attack_hit != 1)
        return true;
    creature_play(SOUND_STOPPED);
    return false;
}
