/*
 * Drives a large creature through a loop between water and land: it swims to and fro, leaps out,
 * and on reaching a floor waits, spits four jets and dives again, while a fall back into water
 * leads straight into the dive. Pose changes go through tweens: a state starts one, reads the
 * model's current sequence to tell whether it has arrived, and sets the new sequence when the
 * tween ends. The in-water flag selects the collision boxes, the colour fades and the drawing
 * mode. One counter serves the wait on land, the swim and the defeat sound. The jets are separate
 * tasks that leave fading trail tasks behind them as they fall.
 */
#include "creatures/kulullu.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr uint8_t FULL = 255;
constexpr float FALL_MAX = 8.0f, GRAVITY = 0.25f;
constexpr float START_VY = -12.0f, SPIT_VY = -7.0f, LEAP_HIGH = -14.0f, LEAP_LOW = -12.0f;
constexpr float SCREEN_W = 640.0f;
constexpr float LOST_BELOW = 520.0f;  // out of the water over no water: gone past this screen y
constexpr float CENTRE_X = 60.0f;
constexpr float PROBE_X = 70.0f, PROBE_HEAD_Y = 60.0f, PROBE_FEET_Y = 143.0f;
constexpr int32_t DEFEAT_TWEEN = 30;
constexpr int32_t BUBBLE_SWIM = 15, BUBBLE_BUSY = 3;
constexpr CreatureSound SOUND_EDGE_TURN = {60, 1.0f, 150.0f};
constexpr CreatureSound SOUND_WALL_TURN = {74, 120.0f / 127.0f, -100.0f};
constexpr CreatureSound SOUND_SPIT = {119, 1.0f, 175.0f};
constexpr CreatureSound SOUND_LAND = {161, 1.0f, -150.0f};
constexpr CreatureSound SOUND_GUARD = {CREATURE_SOUND_GUARD, 100.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_JET_BACK = {126, 1.0f, 50.0f};
constexpr int SOUND_SPLASH = 60, SPLASH_PRIORITY = 21;
constexpr int SOUND_DEFEAT = 138, SOUND_DYING = 8;

// Sequences of set 163.
enum : uint16_t {
    SEQ_LANDED = 0,
    SEQ_SPIT = 1,
    SEQ_JUMP = 2,
    SEQ_SWIM_LEFT = 3,
    SEQ_SWIM_RIGHT = 4,
    SEQ_DIVE_LEFT = 5,
    SEQ_DIVE_RIGHT = 6,
    SEQ_TURN_LEFT = 7,  // facing left: turning right or leaping out
    SEQ_TURN_RIGHT = 8,
    SEQ_DEAD = 9,
    SEQ_PART2_POSES = 10,
};
constexpr uint16_t KEY_FALLING = 4;
constexpr int PART_HEAD = 0, PART_CYCLING = 2;

// Where the ripples look: the parts and how far above them.
struct Ripple {
    int part;
    float dy;
};
// Each entry keeps its next sprite kind in its own work slot from KULULLU_WORK_RIPPLE on, and
// kulullu_splash_ripples() loops over a fixed three, so a new entry needs a slot and a change to
// that loop.
constexpr Ripple RIPPLES[] = {{2, -15.0f}, {3, -8.0f}, {5, -8.0f}};

// The leap from land by the screen x of its middle: below `below`, this facing and speed.
struct LeapBand {
    float below;
    int32_t facing;
    float vx;
};
// The rows are tried in order, so each begins where the one before ends. A middle at 200 takes the
// second row: it faces right yet drifts left at 1 px per update. The bound 480.0001 keeps exactly
// 480 in the last row; beyond it LEAP_FAR_RIGHT applies.
constexpr LeapBand LEAP_BANDS[] = {
    {160, 1, 1.0f}, {240, 1, -1.0f}, {320, 1, 1.0f}, {400, 0, -1.0f}, {480.0001f, 0, 0.5f},
};
constexpr LeapBand LEAP_FAR_RIGHT = {0, 0, -1.0f};

// Boxes on parts, centred offsets; submerged the guard boxes stand in for the body.
struct PartBox {
    int part;
    CreatureRect contact, guard;  // guard width 0: none
};
constexpr CreatureRect SMALL = {-10, -10, 19, 20}, LARGE = {-15, -15, 29, 30}, NONE = {0, 0, 0, 0};
// The offsets count from a part's current position, so the boxes follow the animated pose. On land
// there are no guards, and HEAD_BODY is registered instead.
constexpr PartBox WATER_BOXES[] = {
    {0, SMALL, SMALL}, {1, SMALL, SMALL}, {2, SMALL, SMALL}, {8, LARGE, LARGE}, {9, LARGE, SMALL}, {10, SMALL, SMALL},
};
constexpr PartBox LAND_BOXES[] = {
    {0, {-15, -30, 29, 60}, NONE}, {1, SMALL, NONE}, {2, SMALL, NONE},
    {8, LARGE, NONE},              {9, LARGE, NONE}, {10, SMALL, NONE},
};
constexpr CreatureRect HEAD_BODY = {-20, -15, 39, 29};

// The defeat's drops and rising sprites.
constexpr float DROP_X = 62.0f, DROP_Y = 65.0f, DROP_WIDTH = 20.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
struct Rising {
    uint8_t variant;
    float dx, dy;
};
constexpr Rising RISING[] = {{0, 72, 43}, {1, 45, 60}, {3, 94, 60}, {2, 71, 71}, {0, 70, 92}, {1, 68, 114}, {3, 80, 131}};

// Jets.
constexpr float JET_X = 53.0f, JET_Y = 13.0f;
constexpr int JET_COUNT = 4;
// Jets 0..3 leave at 261, 267, 273 and 279 degrees, evenly about 270, which is straight up because
// y grows downward.
constexpr float JET_SPEED = 15.0f, JET_HEADING = 261.0f, JET_SPREAD = 6.0f;
constexpr int32_t JET_SOUNDING = 2, JET_LAYER = 11, TRAIL_LAYER = 10;
constexpr float JET_TURN_BACK = -50.0f, JET_BACK_IN_VIEW = 2.0f;
constexpr float JET_LEFT = -20.0f, JET_RIGHT = 660.0f, JET_BOTTOM = 530.0f;
constexpr CreatureRect JET_BOX = {-4, -50, 8, 100};
constexpr float JET_DRAW_X = -57.0f, JET_DRAW_Y = -7.0f;
constexpr uint8_t TRAIL_FADE = 10;
constexpr float DEG = 3.14159265358979f / 180.0f;

const CreatureLook kulullu_look = {
    .layer = 10,
    .colour = {0, 0, 0, 0},
    .facing_param = -1,
    .cells_face = true,
    .work_slots = 12,
    .float_slots = 6,
    .update = kulullu_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = kulullu_hit,
    .draw = kulullu_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = kulullu_post_update,
};

const CreatureLook jet_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .update = kulullu_jet_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = kulullu_jet_draw,
    .post_update = kulullu_jet_post_update,
};

const CreatureLook trail_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = kulullu_trail_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = kulullu_jet_draw,
};

// The model may be null. The helpers below then report sequence 0, key 0 and an unfinished tween,
// and their setters do nothing.
AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[KULULLU_PTR_ANIM]);
}

bool right(const Task* t)
{
    return t->work[CREATURE_WORK_FACING] == 1;
}

bool in_water(const Task* t)
{
    return t->work[KULULLU_WORK_IN_WATER] != 0;
}

float sx(const Task* t)
{
    return t->x - t->draw_x;
}
float sy(const Task* t)
{
    return t->y - t->draw_y;
}

bool water_cell(uint8_t c)
{
    return c >= 5 && c <= 13;
}
bool water_at(const Task* t, float dy)
{
    return water_cell(coll_cell_at(sx(t) + PROBE_X, sy(t) + dy));
}

uint16_t sequence(Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->sequence : 0;
}
uint16_t key(Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}
bool tween_step(Task* t)
{
    AnimInstance* m = model(t);
    return m && anim_tween_step(m);
}
void next_key(Task* t)
{
    if (AnimInstance* m = model(t))
        anim_tween_next_key(m, t->floats[KULULLU_FLOAT_TWEEN_SPEED]);
}
void set_key(Task* t, uint16_t k)
{
    if (AnimInstance* m = model(t))
        anim_set_key(k, m);
}
void set_sequence(Task* t, uint16_t s)
{
    if (AnimInstance* m = model(t))
        anim_set_sequence(s, m, 0);
}
// Only starts the tween. The states call set_sequence() once tween_step() reports the end, and
// until then take the old sequence number as the sign that the tween is still running.
void tween_to(Task* t, uint16_t s)
{
    if (AnimInstance* m = model(t))
        anim_tween_to_key(m, s, 0, t->work[KULULLU_WORK_TWEEN]);
}
// A tween step; when complete, the next key and the tween toward the one after.
void advance(Task* t)
{
    if (!tween_step(t))
        return;
    set_key(t, uint16_t(key(t) + 1));
    next_key(t);
}
void reset_subkey(Task* t)
{
    t->work[KULULLU_WORK_SUBKEY_COUNT] = 0;
    t->work[KULULLU_WORK_SUBKEY] = 0;
}

// Callers differ in order: diving() adds gravity before it moves, while airborne() and landing()
// move first.
void fall(Task* t)
{
    float& vy = t->floats[KULULLU_FLOAT_VY];
    vy = std::min(vy + GRAVITY, FALL_MAX);
}
// Sinking or rising slows to a stop.
void slow(Task* t)
{
    // A negative speed becomes 0 in one step. Entering at the full 8.0, the body sinks through
    // 7.75, 7.5 and so on, 124 px in all, before it rests.
    float& vy = t->floats[KULULLU_FLOAT_VY];
    vy = std::max(vy - GRAVITY, 0.0f);
    t->y += vy;
}

void enter_water(Task* t)
{
    // The flag and the colours change together. From this black start kulullu_update() raises the
    // first two components step by step while the flag is set.
    t->work[KULULLU_WORK_IN_WATER] = 1;
    sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
}

void bubble_roll(Task* t, int32_t every)
{
    // The test passes on update every + 1: each 16th update while swimming, each 4th while turning
    // or leaping out. Three of the ten draws then give a bubble at the cycling part.
    if (++t->work[KULULLU_WORK_BUBBLES] <= every)
        return;
    t->work[KULULLU_WORK_BUBBLES] = 0;
    const int r = rng_below(10);
    if (r == 2 || r == 5 || r == 6) {
        const GuardianPartPose p = guardian_part_pose(model(t), PART_CYCLING);
        fx_spawn_bubble(t, t->x + p.x, t->y + p.y);
    }
}

// The facing changes at once but the speed does not: turning() coasts on with the old vx, and the
// swim that follows accelerates against it. anim_seq holds the turn's sequence for turning() to
// set when the tween ends.
void turn(Task* t, int32_t facing, uint16_t seq)
{
    t->work[CREATURE_WORK_FACING] = facing;
    t->state = KULULLU_TURNING;
    t->anim_seq = seq;
    tween_to(t, seq);
}

void leap_out(Task* t, uint16_t seq)
{
    t->state = KULULLU_LEAPING_OUT;
    // The next swim counts from 0 again, even when the leap falls straight back into the water.
    t->work[KULULLU_WORK_COUNTER] = 0;
    t->anim_seq = seq;
    tween_to(t, seq);
}

bool leap_room(const Task* t)
{
    return !(coll_rect_solid(sx(t) + 50.0f, sy(t) + 65.0f, 39, 39) & COLL_TERRAIN_BIT);
}

void swim_right(Task* t)
{
    const float reach = t->floats[KULULLU_FLOAT_REACH];
    float& vx = t->floats[KULULLU_FLOAT_VX];
    vx = std::min(vx + t->floats[KULULLU_FLOAT_ACCEL], t->floats[KULULLU_FLOAT_TOP_SPEED]);
    t->x += vx;
    // The turn starts a reach early, which is 20 updates of travel at top speed, because the body
    // coasts on during it. Returning here also keeps advance() from stepping the tween that turn()
    // has just begun.
    if (sx(t) + reach > SCREEN_W) {
        creature_play(SOUND_EDGE_TURN);
        turn(t, 0, SEQ_TURN_RIGHT);
        return;
    }
    // Only updates faster than 2 px count, so the slow stretch after a turn does not bring the
    // next leap closer.
    if (vx > 2.0f)
        t->work[KULULLU_WORK_COUNTER]++;
    if (coll_wall_distance(nullptr, t, CENTRE_X, 70.0f, 1, int32_t(reach), 20) < 0.0f) {
        creature_play(SOUND_WALL_TURN);
        turn(t, 0, SEQ_TURN_RIGHT);
        return;
    }
    advance(t);
    if (t->work[KULULLU_WORK_COUNTER] > t->work[KULULLU_WORK_WAIT]) {
        // With a wait of 75 the first draw comes at a count of 76, which falls to 56, so the next
        // comes 20 fast updates later. Three of ten draws leap if there is room, and leap_out()
        // then clears the counter.
        t->work[KULULLU_WORK_COUNTER] -= 20;
        const int r = rng_below(10);
        if ((r == 2 || r == 5 || r == 8) && leap_room(t))
            leap_out(t, SEQ_TURN_RIGHT);
    }
}

void swim_left(Task* t)
{
    const float reach = t->floats[KULULLU_FLOAT_REACH];
    float& vx = t->floats[KULULLU_FLOAT_VX];
    vx = std::max(vx - t->floats[KULULLU_FLOAT_ACCEL], -t->floats[KULULLU_FLOAT_TOP_SPEED]);
    t->x += vx;
    if (sx(t) + CENTRE_X - reach < 0.0f) {
        turn(t, 1, SEQ_TURN_LEFT);
        return;
    }
    if (vx < -2.0f)
        t->work[KULULLU_WORK_COUNTER]++;
    if (coll_wall_distance(nullptr, t, CENTRE_X - reach, 70.0f, 0, int32_t(reach), 20) > 0.0f) {
        turn(t, 1, SEQ_TURN_LEFT);
        return;
    }
    advance(t);
    if (t->work[KULULLU_WORK_COUNTER] > t->work[KULULLU_WORK_WAIT]) {
        const int r = rng_below(10);
        if (r == 2 || r == 5 || r == 8) {
            // A winning draw without room costs only 10, so the next try comes sooner than after a
            // losing draw, which costs 20.
            if (leap_room(t))
                leap_out(t, SEQ_TURN_LEFT);
            else
                t->work[KULULLU_WORK_COUNTER] -= 10;
        } else {
            t->work[KULULLU_WORK_COUNTER] -= 20;
        }
    }
}

void spit_jets(Task* t)
{
    creature_play(SOUND_SPIT);
    for (int i = 0; i < JET_COUNT; i++) {
        // The jet reads these by position as its ints 0, 1 and 2: its index, its strength and its
        // damage. The order here must match kulullu_jet_create() and the jet's hitbox.
        task_push_int(i);
        task_push_int(t->ints[6]);
        task_push_int(t->ints[7]);
        creature_spawn_at(t->x + JET_X, t->y + JET_Y);
        slot_spawn(t->list, kulullu_jet_create);
    }
}

void leap_from_land(Task* t)
{
    const float c = sx(t) + CENTRE_X;
    LeapBand band = LEAP_FAR_RIGHT;
    for (const LeapBand& b : LEAP_BANDS) {
        if (c < b.below) {
            band = b;
            break;
        }
    }
    t->work[CREATURE_WORK_FACING] = band.facing;
    t->floats[KULULLU_FLOAT_VX] = band.vx;
    t->anim_seq = band.facing ? SEQ_DIVE_RIGHT : SEQ_DIVE_LEFT;
    tween_to(t, t->anim_seq);
    t->state = KULULLU_DIVING;
    // The dive begins with a small hop at -7. diving() already applies gravity while the tween to
    // the dive pose is still running.
    t->floats[KULULLU_FLOAT_VY] = SPIT_VY;
}

void waiting(Task* t)
{
    kulullu_splash_ripples(t);
    if (++t->work[KULULLU_WORK_COUNTER] > t->work[KULULLU_WORK_WAIT]) {
        // Clearing the counter here also gives the swim after the dive a fresh count.
        t->work[KULULLU_WORK_COUNTER] = 0;
        t->state = KULULLU_SPITTING;
        tween_to(t, SEQ_SPIT);
        return;
    }
    advance(t);
}

void spitting(Task* t)
{
    kulullu_splash_ripples(t);
    if (sequence(t) != SEQ_SPIT) {
        if (tween_step(t)) {
            set_sequence(t, SEQ_SPIT);
            next_key(t);
        }
        return;
    }
    if (!tween_step(t))
        return;
    // Each case runs when the tween out of that key ends: key 0 leads to 1, key 1 leads to 2 and
    // releases the jets, and key 2 ends in the leap, so the jets come out once per spit.
    switch (key(t)) {
    case 0:
        set_key(t, 1);
        next_key(t);
        break;
    case 1:
        set_key(t, 2);
        next_key(t);
        spit_jets(t);
        break;
    default:
        leap_from_land(t);
        break;
    }
}

bool diving(Task* t)
{
    t->x += t->floats[KULULLU_FLOAT_VX];
    const uint16_t s = sequence(t);
    // A dive from land passes three stages: falling while the tween to the dive pose runs, falling
    // in that pose until the feet probe meets water, and slowing down under water. A dive from
    // airborne() has its sequence and water flag set already and enters at the third.
    if (s != SEQ_DIVE_LEFT && s != SEQ_DIVE_RIGHT) {
        fall(t);
        t->y += t->floats[KULULLU_FLOAT_VY];
        kulullu_splash_ripples(t);
        if (tween_step(t)) {
            set_sequence(t, uint16_t(t->anim_seq));
            next_key(t);
        }
        return true;
    }
    if (!in_water(t)) {
        fall(t);
        t->y += t->floats[KULULLU_FLOAT_VY];
        kulullu_splash_ripples(t);
        if (water_at(t, PROBE_FEET_Y)) {
            // The splash needs the falling speed, so it comes before slow() starts to reduce it on
            // the next update.
            enter_water(t);
            kulullu_splash(t);
        }
        return true;
    }
    slow(t);
    if (key(t) == 0) {
        advance(t);
    } else if (tween_step(t)) {
        t->anim_seq = right(t) ? SEQ_SWIM_RIGHT : SEQ_SWIM_LEFT;
        set_sequence(t, uint16_t(t->anim_seq));
        next_key(t);
        reset_subkey(t);
        t->state = KULULLU_SWIMMING;
    }
    return true;
}

void swimming(Task* t)
{
    slow(t);
    bubble_roll(t, BUBBLE_SWIM);
    if (right(t))
        swim_right(t);
    else
        swim_left(t);
    // Comes after the swim step so that the cycling part's pose is the last one written in this
    // update.
    kulullu_cycle_part(t);
}

void turning(Task* t)
{
    slow(t);
    bubble_roll(t, BUBBLE_BUSY);
    t->x += t->floats[KULULLU_FLOAT_VX];
    const uint16_t s = sequence(t);
    // A turn takes three tweens: from the swim to the turn sequence (the end of this function),
    // through its key 0, and from key 1 to the swim sequence. right() already gives the new facing
    // here, so it picks the swim to end in.
    if (s == SEQ_TURN_LEFT || s == SEQ_TURN_RIGHT) {
        if (!tween_step(t))
            return;
        if (key(t) == 0) {
            t->anim_seq = right(t) ? SEQ_SWIM_RIGHT : SEQ_SWIM_LEFT;
            set_key(t, 1);
            tween_to(t, uint16_t(t->anim_seq));
        } else {
            set_sequence(t, uint16_t(t->anim_seq));
            next_key(t);
            t->state = KULULLU_SWIMMING;
        }
        return;
    }
    if (tween_step(t)) {
        set_sequence(t, uint16_t(t->anim_seq));
        next_key(t);
        reset_subkey(t);
    } else {
        kulullu_cycle_part(t);
    }
}

void leaping_out(Task* t)
{
    bubble_roll(t, BUBBLE_BUSY);
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::min(c[3] + CREATURE_FADE_STEP, int(FULL)));
    slow(t);
    t->x += t->floats[KULULLU_FLOAT_VX];
    if (!tween_step(t)) {
        kulullu_cycle_part(t);
        return;
    }
    set_sequence(t, uint16_t(t->anim_seq));
    // The vertical speed chosen below has no effect until airborne() finds SEQ_JUMP set, so the
    // body hangs still while this tween runs.
    tween_to(t, SEQ_JUMP);
    t->floats[KULULLU_FLOAT_VX] = 0.0f;
    reset_subkey(t);
    const int r = rng_below(10);
    // Half of the ten draws leap high. At 0.25 per update, -14 climbs about 399 px in 56 updates
    // and -12 about 294 px in 48.
    t->floats[KULULLU_FLOAT_VY] = (r == 2 || r == 3 || r == 4 || r == 6 || r == 8) ? LEAP_HIGH : LEAP_LOW;
    t->state = KULULLU_AIRBORNE;
}

// False: it fell into water and the update ends at once.
bool airborne(Task* t)
{
    if (sequence(t) != SEQ_JUMP) {
        if (tween_step(t)) {
            set_sequence(t, SEQ_JUMP);
            next_key(t);
            reset_subkey(t);
        }
        return true;
    }
    t->y += t->floats[KULULLU_FLOAT_VY];
    fall(t);
    const bool falling = t->floats[KULULLU_FLOAT_VY] > 0.0f;
    if (in_water(t)) {
        // On the way up the water is left only when the head probe, 60 px down, is clear of it; on
        // the way down the feet probe at 143 px decides the entry.
        if (!water_at(t, PROBE_HEAD_Y)) {
            t->work[KULULLU_WORK_IN_WATER] = 0;
            sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
            kulullu_splash(t);
        }
    } else if (falling && water_at(t, PROBE_FEET_Y)) {
        enter_water(t);
        const float c = sx(t) + CENTRE_X;
        bool left;
        // Right of 280 it dives to the left and left of 200 to the right; in between, five of the
        // ten draws go left.
        if (c > 280.0f) {
            left = true;
        } else if (c < 200.0f) {
            left = false;
        } else {
            const int r = rng_below(10);
            left = r == 0 || r == 1 || r == 3 || r == 5 || r == 8;
        }
        t->work[CREATURE_WORK_FACING] = left ? 0 : 1;
        t->anim_seq = left ? SEQ_DIVE_LEFT : SEQ_DIVE_RIGHT;
        kulullu_splash(t);
        set_sequence(t, uint16_t(t->anim_seq));
        next_key(t);
        t->state = KULULLU_DIVING;
        // Ending the update here skips the colour step, so the black set by enter_water() lasts
        // for this frame.
        return false;
    }
    kulullu_splash_ripples(t);
    switch (key(t)) {
    // Key 2 may run on to key 3, which is then held with only the cycling part moving until the
    // fall begins. That moves the model to KEY_FALLING, where the floor is looked for.
    case 2:
    case 3:
        if (falling) {
            set_key(t, KEY_FALLING);
            next_key(t);
        } else {
            if (key(t) == 2)
                advance(t);
            kulullu_cycle_part(t);
        }
        break;
    case KEY_FALLING:
        // The probe uses 160 where landing() uses 112, so the landing begins while the floor is
        // still up to 48 px away. The tween started on entering this key is not stepped here;
        // landing() runs it.
        if (coll_floor_distance(nullptr, t, 63.0f, 0.0f, 23, 160) < 0.0f) {
            creature_play(SOUND_LAND);
            t->state = KULULLU_LANDING;
        }
        break;
    default:
        advance(t);
        break;
    }
    return true;
}

void landing(Task* t)
{
    float& vy = t->floats[KULULLU_FLOAT_VY];
    // The overlap d is negative, so adding it lifts the body back onto the floor. Setting vy to
    // exactly 0 is what lets the test below hand over to the wait, once the landed pose has also
    // been reached.
    if (vy > 0.0f) {
        t->y += vy;
        fall(t);
        const float d = coll_floor_distance(nullptr, t, 63.0f, 0.0f, 23, 112);
        if (d < 0.0f) {
            t->y += d;
            vy = 0.0f;
        }
    }
    if (sequence(t) != SEQ_LANDED) {
        if (tween_step(t)) {
            set_sequence(t, SEQ_LANDED);
            next_key(t);
        }
    } else if (vy == 0.0f) {
        t->work[KULULLU_WORK_COUNTER] = 0;
        t->state = KULULLU_WAITING;
    }
}

void defeated(Task* t)
{
    if (tween_step(t)) {
        set_sequence(t, SEQ_DEAD);
        if (AnimInstance* m = model(t))
            anim_tween_next_key(m, 1.0f);
        t->state = KULULLU_FADING;
        // With the hook cleared, further blows no longer reach kulullu_hit() during the fade.
        t->after_hit_fn = nullptr;
        for (auto& c : t->sprite.corner_colours)
            c[0] = 0;
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
    }
}

void pay_out(Task* t)
{
    // Runs on the single payout step of the fade, not at the moment of defeat, so a creature that
    // drops out of view below gives none of this.
    creature_item63_release(t);
    const float x = t->x + DROP_X, y = t->y + DROP_Y;
    drop_spawn(t, t->ints[1] & 0xFF, t->ints[0] & 0xFF, 0, x, y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], x, y, DROP_WIDTH);
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
}

bool fading(Task* t)
{
    // Read before the fade step, which may change this very component. Only when it was already
    // full does the dead pose move on from key 0 to 1, and it then stays there.
    const bool late = t->sprite.corner_colours[0][1] == FULL;
    switch (creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED)) {
    case CreatureFade::over:
        return false;
    case CreatureFade::payout:
        pay_out(t);
        return true;
    case CreatureFade::runs:
        break;
    }
    if (late && key(t) == 0 && tween_step(t))
        set_key(t, 1);
    return true;
}

void hit_box(Task* t, int part, const CreatureRect& r, int32_t value, int32_t category)
{
    // A width of 0 marks an absent box, as in NONE, and registers nothing.
    if (r.width <= 0.0f)
        return;
    const GuardianPartPose p = guardian_part_pose(model(t), part);
    hitbox_add(0, t, sx(t) + p.x + r.x, sy(t) + p.y + r.y, r.width, r.height, value, category);
}

}  // namespace

void kulullu_splash_ripples(Task* t)
{
    const AnimInstance* m = model(t);
    for (int i = 0; i < 3; i++) {
        const Ripple& r = RIPPLES[i];
        const GuardianPartPose p = guardian_part_pose(m, r.part);
        const float x = sx(t) + p.x, y = sy(t) + p.y + r.dy;
        const uint8_t cell = coll_cell_at(x, y);
        // A ripple appears only where the probe point lies on one of these two cell codes. Each of
        // the three probes steps through kinds 0..3 by itself, and only when it has spawned one.
        if (cell != 32 && cell != 195)
            continue;
        int32_t& kind = t->work[KULULLU_WORK_RIPPLE + i];
        fx_spawn_fading_sprite(uint16_t(kind), t->depth, t->view, x, y);
        kind = (kind + 1) & 3;
    }
}

void kulullu_cycle_part(Task* t)
{
    // The subkey changes on every fourth call and runs 0, 1, 2, so a full cycle takes 12 calls.
    // The pose is written straight into the part, over whatever the sequence gave it.
    if (++t->work[KULULLU_WORK_SUBKEY_COUNT] > 3) {
        t->work[KULULLU_WORK_SUBKEY_COUNT] = 0;
        t->work[KULULLU_WORK_SUBKEY] = (t->work[KULULLU_WORK_SUBKEY] + 1) % 3;
    }
    AnimInstance* m = model(t);
    if (!m || !m->parts_by_id[PART_CYCLING])
        return;
    m->parts_by_id[PART_CYCLING]->pose =
        anim_find_pose(SEQ_PART2_POSES, m, PART_CYCLING, uint16_t(t->work[KULULLU_WORK_SUBKEY]));
}

void kulullu_splash(Task* t)
{
    const float vy = t->floats[KULULLU_FLOAT_VY];
    const bool falling = vy > 0.0f;
    se_play_entry(se_entry_for_id(SOUND_SPLASH), SOUND_SPLASH, SPLASH_PRIORITY, 1.0f, falling ? 50.0f : 150.0f, 0.5f);
    // The spray starts on a 10 px row: falling with a screen y of 200, the feet are at 343 and the
    // row is 340. If the cell there is not water, the surface is taken to be one row lower, at
    // 350.
    float row = float(int32_t((sy(t) + (falling ? PROBE_FEET_Y : PROBE_HEAD_Y)) / 10.0f)) * 10.0f;
    if (!water_cell(coll_cell_at(sx(t) + PROBE_X, row)))
        row += 10.0f;
    fx_spawn_debris_burst(50, t->depth, t->view, 0, sx(t) + 75.0f, row, 0.0f, vy);
}

void kulullu_create(Task* t)
{
    creature_init(t, kulullu_look);
    t->ptrs[KULULLU_PTR_ANIM] = anim_create(KULULLU_SET);
    // Level 0 gives a tween speed of 1.5, a top speed of 2.36, a reach of 47.2, tweens of 7 and a
    // wait of 75. Level 2 gives 1.0, 7.08, 141.6, 5 and 50, so a higher level is quicker in
    // everything but must turn earlier.
    const int32_t n = std::clamp(t->ints[2], 0, int32_t(KULULLU_LEVEL_MAX));
    const float speed = 1.5f - 0.25f * float(n);
    const float top = float(n + 1) * 2.36f;
    t->floats[KULULLU_FLOAT_TWEEN_SPEED] = speed;
    t->floats[KULULLU_FLOAT_TOP_SPEED] = top;
    t->floats[KULULLU_FLOAT_ACCEL] = 0.1f * top;
    t->floats[KULULLU_FLOAT_REACH] = 20.0f * top;
    t->floats[KULULLU_FLOAT_VY] = START_VY;
    t->work[KULULLU_WORK_IN_WATER] = 1;
    t->work[KULULLU_WORK_TWEEN] = int32_t(speed * 5.0f);
    t->work[KULULLU_WORK_WAIT] = int32_t(speed * 50.0f);
    t->state = KULULLU_AIRBORNE;
    AnimInstance* m = model(t);
    if (m) {
        // Starting in the jump at key 2, under water and with an upward speed, makes the
        // creature's first act a leap out of the water, without the tween that a later leap waits
        // for.
        anim_set_sequence(m->set && m->set->sequence_count > 2 ? SEQ_JUMP : 0, m, 0);
        anim_set_key(2, m);
        next_key(t);
    }
}

bool kulullu_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case KULULLU_WAITING:
        waiting(t);
        break;
    case KULULLU_SPITTING:
        spitting(t);
        break;
    case KULULLU_DIVING:
        diving(t);
        break;
    case KULULLU_SWIMMING:
        swimming(t);
        break;
    case KULULLU_TURNING:
        turning(t);
        break;
    case KULULLU_LEAPING_OUT:
        leaping_out(t);
        break;
    case KULULLU_AIRBORNE:
        if (!airborne(t))
            return true;
        break;
    case KULULLU_LANDING:
        landing(t);
        break;
    case KULULLU_DEFEATED:
        defeated(t);
        break;
    default:
        if (!fading(t))
            return false;
        break;
    }
    // kulullu_hit() leaves this marker in the counter. The state test keeps an ordinary swim or
    // wait count of the same value from playing the sound, and the reset makes it play once.
    if (t->state >= KULULLU_DEFEATED && t->work[KULULLU_WORK_COUNTER] == KULULLU_COUNTER_DEFEAT_SOUND) {
        t->work[KULULLU_WORK_COUNTER] = 0;
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
    }
    if (in_water(t)) {
        for (auto& c : t->sprite.corner_colours) {
            c[0] = uint8_t(std::min(c[0] + CREATURE_FADE_STEP, int(FULL)));
            c[1] = uint8_t(std::min(c[1] + CREATURE_FADE_STEP, int(FULL)));
            // Fades the body out under water while it dives, swims or turns; leaping_out() raises
            // the same component again. The comparison depends on the order of the state values,
            // so a new state must be placed with care.
            if (t->state <= KULULLU_TURNING)
                c[3] = uint8_t(std::max(c[3] - CREATURE_FADE_STEP, 0));
        }
    } else if (t->state < KULULLU_DEFEATED && sy(t) > LOST_BELOW) {
        return false;  // out of the water with nothing below: gone, unspent
    }
    return true;
}

void kulullu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const int32_t contact = t->ints[4];
    // Under water no body box is registered, only guard boxes, so a blow there meets a guard. On
    // land the head's box is the only one that takes damage.
    if (in_water(t)) {
        for (const PartBox& b : WATER_BOXES) {
            hit_box(t, b.part, b.contact, contact, HITBOX_CREATURE_ATTACK);
            hit_box(t, b.part, b.guard, 1, HITBOX_WEAPON_TARGET);
        }
        return;
    }
    for (const PartBox& b : LAND_BOXES)
        hit_box(t, b.part, b.contact, contact, HITBOX_CREATURE_ATTACK);
    hit_box(t, PART_HEAD, HEAD_BODY, 0, HITBOX_CREATURE_BODY);
}

bool kulullu_hit(Task* t)
{
    // Out of the water a hit also brings c[3] nearer to full and lets the flash decay; under water
    // both are left alone so that the fade there is not disturbed.
    const bool out = !in_water(t);
    if (out)
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(std::min(c[3] + CREATURE_FADE_STEP, int(FULL)));
    if (t->attack_hit == 1)
        creature_play(SOUND_GUARD);
    const GuardianPartPose head = guardian_part_pose(model(t), PART_HEAD);
    const HitRule rule = {
        .spark = {head.x + HEAD_BODY.x, head.y + HEAD_BODY.y, HEAD_BODY.width, HEAD_BODY.height},
        .spark_kind = 1,
        .flash_decay = uint8_t(out ? CREATURE_FLASH_CHANNELS : 0),
        // A frame whose blow met a guard box (or was stopped) does no damage.
        .before_damage = [](Task* c, int32_t damage) { return c->attack_hit != 0 ? 0 : damage; },
        .dying_state = KULULLU_DEFEATED,
        .defeat_kind = -1,
        .item63 = true,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        // kulullu_cycle_part() has been writing this part's pose directly, so the part is given
        // its pose from SEQ_DEAD before the tween starts. If that sequence has none for it, the
        // old pose stays.
        AnimInstance* m = model(t);
        if (m && m->parts_by_id[PART_CYCLING])
            if (const AnimPose* pose = anim_find_pose(SEQ_DEAD, m, PART_CYCLING, 0))
                m->parts_by_id[PART_CYCLING]->pose = pose;
        t->work[KULULLU_WORK_COUNTER] = KULULLU_COUNTER_DEFEAT_SOUND;
        if (m)
            anim_tween_to_key(m, SEQ_DEAD, 0, DEFEAT_TWEEN);
    }
    return true;
}

void kulullu_draw(Task* t)
{
    gx_set_blend_preset(2);
    AnimInstance* m = model(t);
    if (in_water(t) || t->state == KULULLU_FADING) {
        // The special texture stage is used under water and during the final fade. The factor and
        // the stage are put back afterwards so that later draws are not affected.
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        gx_set_texture_factor(0);
        gx_set_texture_stage_preset(2);
    } else {
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
}

// ---- the jets and their trail ----

void kulullu_jet_create(Task* t)
{
    creature_init(t, jet_look);
    const int32_t i = t->ints[0], j = t->ints[1];
    t->layer = JET_LAYER + i;
    const float a = JET_HEADING + JET_SPREAD * float(i);
    t->work[KULULLU_JET_WORK_HEADING] = int32_t(a);
    t->floats[KULULLU_JET_FLOAT_HEADING] = a;
    t->floats[KULULLU_JET_FLOAT_VX] = std::cos(a * DEG) * JET_SPEED;
    t->floats[KULULLU_JET_FLOAT_VY] = std::sin(a * DEG) * JET_SPEED;
    // Strength 0 falls with 0.25 per update up to 10; strength 4 with 1.25 up to 18.
    t->floats[KULULLU_JET_FLOAT_ACCEL] = float(j + 1) * 0.25f;
    t->floats[KULULLU_JET_FLOAT_TOP] = 18.0f - 2.0f * float(4 - j);
    t->work[KULULLU_JET_WORK_SOUNDS] = i == JET_SOUNDING ? 1 : 0;
}

bool kulullu_jet_update(Task* t)
{
    obj_refresh_scroll(t);
    float& vx = t->floats[KULULLU_JET_FLOAT_VX];
    float& vy = t->floats[KULULLU_JET_FLOAT_VY];
    if (t->state == KULULLU_JET_RISING) {
        t->x += vx;
        t->y += vy;
        // The jet rises at constant speed until it is 50 px above the view, then changes to the
        // foreground depth for its way down. Gravity applies only from then on, so it climbs
        // further out of sight before it returns.
        if (t->y - t->draw_y < JET_TURN_BACK) {
            t->state = KULULLU_JET_FALLING;
            t->depth = foreground_depth;
            t->z = float(int16_t(foreground_depth));
        }
        return true;
    }
    vy = std::min(vy + t->floats[KULULLU_JET_FLOAT_ACCEL], t->floats[KULULLU_JET_FLOAT_TOP]);
    // The trail piece is spawned before the move and with the previous heading, so it marks the
    // place the jet is leaving.
    task_push_int(t->work[KULULLU_JET_WORK_HEADING]);
    task_push_int(t->layer);
    creature_spawn_at(t->x, t->y);
    slot_spawn(t->list, kulullu_trail_create);
    t->x += vx;
    t->y += vy;
    const float jx = t->x - t->draw_x, jy = t->y - t->draw_y;
    // Only jet 2 carries this flag, so the four returning jets make one sound between them, as
    // that jet comes back into view.
    if (t->work[KULULLU_JET_WORK_SOUNDS] && jy > JET_BACK_IN_VIEW) {
        t->work[KULULLU_JET_WORK_SOUNDS] = 0;
        creature_play(SOUND_JET_BACK);
    }
    // There is no limit at the top, because a jet turns back above the view and must survive
    // there.
    if (jx < JET_LEFT || jx > JET_RIGHT || jy > JET_BOTTOM)
        return false;
    // atan2 gives -180..180, and the correction moves it to 0..360 for the draw. With vx at -2.35
    // and vy at 10 the heading is 103, down and slightly left.
    float heading = std::atan2(vy, vx) / DEG;
    if (heading < 0.0f)
        heading += 360.0f;
    t->work[KULULLU_JET_WORK_HEADING] = int32_t(heading);
    return true;
}

void kulullu_jet_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // The box stays upright, 8 by 100 px around the jet's position, whatever the heading.
    hitbox_add(0, t, t->x - t->draw_x + JET_BOX.x, t->y - t->draw_y + JET_BOX.y, JET_BOX.width, JET_BOX.height,
               t->ints[2], HITBOX_CREATURE_ATTACK);
}

void kulullu_jet_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(KULULLU_SET, KULULLU_CELL_JET, t, uint16_t(t->work[KULULLU_JET_WORK_HEADING]), 1.0f, 1.0f, 0.0f,
                   0.0f, JET_DRAW_X, JET_DRAW_Y);
}

void kulullu_trail_create(Task* t)
{
    const int32_t heading = t->ints[0], layer = t->ints[1];
    creature_init(t, trail_look);
    // Jets use layers 11..14, so their trails lie on 21..24.
    t->layer = layer + TRAIL_LAYER;
    // Kept in the same work entry as a jet's heading, because both are drawn by
    // kulullu_jet_draw().
    t->work[KULULLU_JET_WORK_HEADING] = heading;
}

bool kulullu_trail_update(Task* t)
{
    // Stopping below 11 keeps the subtraction of 10 from wrapping round. From 255 the piece fades
    // 25 times, down to 5, and ends on the next update.
    if (creature_alpha(t) < 11)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] - TRAIL_FADE);
    return true;
}
