/*
 * Runs a creature that fades in, watches the player, strikes or lunges by distance, raises a guard
 * against weapons, and goes under to come up again near the player or swim in a pool. laham_create
 * scales its speeds and move lengths by a level; laham_update then runs one state handler per
 * call, laham_post_update lays out the boxes for that state, and laham_queue_draw looks for player
 * weapons and raises the guards. The handlers share the facing, the sequence number in anim_seq
 * and one timer slot whose meaning changes with the state. Damage is read from a proxy task, and
 * on defeat the creature pays its drops while its parts fall away.
 */
#include "creatures/laham.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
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
#include "world/player_record.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEGREE = PI / 180.0f;
constexpr float START_RISE = 20.0f;
constexpr float SWIM_LINE = 233.0f;
// Added to the swim line this gives the screen height of the water surface, 233 + 87 = 320, where
// the wake and most splashes are placed.
constexpr float SURFACE_BELOW_LINE = 87.0f;
constexpr float LUNGE_STEP = 1.16f, SWIM_STEP = 3.76f;
constexpr int32_t NEAR_DEPTH = 6, FAR_DEPTH = 3;
// A mark in the timer slot rather than a duration: laham_hit sets it on defeat and struck_down
// clears it after playing the dying sound once.
constexpr int32_t DEATH_SOUND_DUE = 255;
constexpr int32_t UNDER_FRAMES = 120;
constexpr int32_t GUARD_FRAMES = 60;
constexpr int32_t GUARD_TWEEN = 3;
constexpr float EASE = 0.25f;
// Has to divide 255 evenly, because emerging ends the fade on a channel being exactly 0: from 255,
// 51 steps of 5 land on it, while a step of 4 would jump past it and wrap.
constexpr int EMERGE_STEP = 5;  // the colours' step from white to the picture's own
constexpr uint8_t POOL_FIRST = 5, POOL_LAST = 13, SOLID_FROM = 0x80;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
// The player's centre from its screen base.
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;

// Where the head is, by facing: the strike and lunge reach from it.
constexpr float HEAD_X[2] = {165.0f, 95.0f};
constexpr float STRIKE_REACH = 180.0f, LUNGE_REACH = 280.0f;
constexpr float BELOW_REACH = 220.0f;
// The re-emergence beside the player.
constexpr float RISE_PROBE = 60.0f, RISE_SOLID_BELOW = 400.0f, RISE_Y = 260.0f;
constexpr float SPOT_X[2] = {20.0f, -280.0f};
// Dust of the strike and the lunge: particles, kind by facing, width.
constexpr int16_t STRIKE_DUST = 24, LUNGE_DUST = 32;
constexpr uint8_t DUST_KIND[2] = {4, 3};
constexpr float DUST_Y = 220.0f, STRIKE_DUST_W = 120.0f, LUNGE_DUST_W = 60.0f;
// The lunge's terrain box by facing.
constexpr float LUNGE_BOX_X[2] = {30.0f, 201.0f};
constexpr float LUNGE_BOX_Y = 170.0f, LUNGE_BOX_W = 59.0f, LUNGE_BOX_H = 50.0f;
// Swimming.
constexpr float SWIM_GAIN = 0.25f, SWIM_FALL = 0.125f, SWIM_FALL_TOP = 4.0f, SWIM_PUSH = 0.5f;
constexpr float SWIM_PROBE = 84.0f, SWIM_BELOW_PLAYER = 130.0f, SWIM_LOW = 330.0f;
constexpr float SWIM_LEFT = -200.0f, SWIM_RIGHT = 580.0f;
constexpr float WAKE_BELOW = 27.0f;
constexpr float WAKE_X[2] = {155.0f, 105.0f};
constexpr int32_t WAKE_VARIANTS = 3;
// The parts' fall in the dissolve.
constexpr float FALL_GAIN = 0.08f, FALL_UNTIL = 500.0f;
// Drops.
constexpr float DROP_X = -10.0f, DROP_WIDTH = 20.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
// Splashes.
constexpr int SPLASH_PIECES = 40;

constexpr CreatureSound SOUND_EMERGE_A = {139, 1.0f, 150.0f};
constexpr CreatureSound SOUND_EMERGE_B = {147, 1.0f, 325.0f};
constexpr CreatureSound SOUND_EMERGE_C = {157, 123.0f / 127.0f, -125.0f};
constexpr CreatureSound SOUND_DIVE = {139, 1.0f, 225.0f};
constexpr CreatureSound SOUND_STRIKE = {157, 1.0f, 50.0f};
constexpr CreatureSound SOUND_LUNGE = {125, 1.0f, -225.0f};
constexpr CreatureSound SOUND_LUNGE_ROAR = {157, 1.0f, -100.0f};
constexpr CreatureSound SOUND_RISE_A = {139, 1.0f, 75.0f};
constexpr CreatureSound SOUND_RISE_B = {157, 123.0f / 127.0f, -200.0f};
constexpr CreatureSound SOUND_SWIM = {148, 1.0f, 125.0f};
constexpr CreatureSound SOUND_DIVE_UNDER = {139, 1.0f, 200.0f};
constexpr CreatureSound SOUND_FALL_A = {139, 120.0f / 127.0f, 75.0f};
constexpr CreatureSound SOUND_FALL_B = {138, 1.0f, -75.0f};
constexpr CreatureSound SOUND_SPLASH = {12, 1.0f, 50.0f};
constexpr int SOUND_DYING = 8;

// Boxes: a rectangle from a part.
struct PartRect {
    // The part's position is the origin of the rectangle, so negative offsets reach left and up
    // from it.
    int8_t part;
    CreatureRect rect;
    bool deflects;
};
// The head's weak spot sits at part 1's x and part 0's y.
constexpr CreatureRect HEAD = {-20, -37, 40, 50};
constexpr CreatureRect NECK_GUARD = {-15, -33, 30, 66}, NECK = {-33, -15, 66, 30};
// part_boxes gets the length of these tables as a plain number (2 here, 3 for BODY_REST and SWIM),
// so a row added here also needs the call changed.
constexpr PartRect BODY[] = {
    {2, {-18, -18, 36, 36}, true},
    {10, {-10, -10, 20, 20}, false},
};
constexpr PartRect BODY_REST[] = {
    {3, {-15, -15, 30, 30}, true},
    {8, {-15, -15, 30, 30}, true},
    {9, {-20, -11, 40, 22}, true},
};
constexpr PartRect SWIM[] = {
    {3, {-36, -37, 71, 50}, true},
    {7, {-60, -10, 120, 27}, true},
    {4, {-20, -40, 40, 40}, true},
};
constexpr CreatureRect SWIM_WEAK = {-20, -5, 40, 40};
constexpr int8_t LIMB_PART = 7;
constexpr float LIMB_GAP = 40.0f;
constexpr CreatureRect LIMB_SQUARE = {-20, -20, 40, 40}, LIMB_TALL = {-20, -60, 40, 80};
// The guard zones.
constexpr float ZONE_Y = 80.0f, ZONE_SIZE = 200.0f, REAR_SHIFT = 201.0f;

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[LAHAM_PTR_MODEL]);
}

float pace(const Task* t)
{
    return t->floats[LAHAM_FLOAT_PACE];
}

int32_t facing(const Task* t)
{
    // Folds any value other than 1 to 0, so the result can index the two-entry tables. 0 is left
    // and 1 is right.
    return t->work[LAHAM_WORK_FACING] == 1 ? 1 : 0;
}

// One slot with several uses: a count while watching, guarding or under, a phase flag (0 moving, 1
// arrived) while returning or rising, the wake's picture while swimming, and the dying sound's
// mark. A state therefore depends on the value the previous one left here.
int32_t& timer(Task* t)
{
    return t->work[LAHAM_WORK_TIMER];
}

// Sequences come in pairs, left then right, so this holds for either facing. It stays false while
// the model is still tweening in from another sequence, which the handlers use to tell the
// approach from the sequence itself.
bool plays(const Task* t, uint16_t first)
{
    const AnimInstance* m = model(t);
    return m && (m->sequence == first || m->sequence == first + 1);
}

uint16_t key_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

// True when the current move has finished. Without a model it is true at once, so the states still
// run through instead of waiting for an animation.
bool step(Task* t)
{
    AnimInstance* m = model(t);
    return !m || anim_tween_step(m);
}

void next_key(Task* t)
{
    const AnimInstance* m = model(t);
    creature_model_set_key(model(t), uint16_t(m ? m->key + 1 : 0), pace(t));
}

// Makes seq the model's own sequence and starts the move to its next key. After a tween_to this is
// the second half of a change of sequence, and from here plays() recognises it.
void back_to(Task* t, uint16_t seq)
{
    AnimInstance* m = model(t);
    creature_play_sequence(m, seq);
    if (m)
        anim_tween_next_key(m, pace(t));
}

void tween_to(Task* t, uint16_t seq, uint16_t key, int32_t frames)
{
    creature_model_tween_to(model(t), seq, key, frames);
}

void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    // z goes through 16 bits while depth keeps the full value, so a depth outside the signed
    // 16-bit range would make the two differ.
    t->z = float(int16_t(depth));
}

const AnimPartState* part(const Task* t, int id)
{
    const AnimInstance* m = model(t);
    return m ? m->parts_by_id[id] : nullptr;
}

// A part's x and y relative to the creature (0 for a part the model lacks).
float part_x(const Task* t, int id)
{
    const AnimPartState* p = part(t, id);
    return p ? p->x : 0.0f;
}
float part_y(const Task* t, int id)
{
    const AnimPartState* p = part(t, id);
    return p ? p->y : 0.0f;
}

float player_centre_x()
{
    return player_ref->x + PLAYER_CENTRE_X;
}
float player_centre_y()
{
    return player_ref->y + PLAYER_CENTRE_Y;
}

bool pool_cell(uint8_t c)
{
    return c >= POOL_FIRST && c <= POOL_LAST;
}

// Called when the fade-in is over, so laham_hit and laham_post_update take no part before then.
void with_boxes(Task* t)
{
    t->after_hit_fn = laham_hit;
    t->post_update_fn = laham_post_update;
}

// The sounds of each key of coming up: a splash, a roar, the water's rush.
void emerge_sounds(CreatureSound splash, CreatureSound roar)
{
    creature_play(splash);
    creature_play(roar);
    creature_play(SOUND_EMERGE_B);
}

// ---- states ----

void emerging(Task* t)
{
    const AnimInstance* m = model(t);
    // The fade and the animation run side by side. Three channels fall by 5 as the fourth rises by
    // 5, and the test on one channel of one corner is enough because the corners change in step.
    if (t->sprite.corner_colours[0][2] != 0) {
        for (auto& c : t->sprite.corner_colours) {
            c[3] = uint8_t(c[3] + EMERGE_STEP);
            for (int k = 0; k < 3; k++)
                c[k] = uint8_t(c[k] - EMERGE_STEP);
        }
    } else if (!m || m->sequence != LAHAM_SEQ_DIVE) {
        with_boxes(t);
        t->state = LAHAM_WATCHING;
    }
    // Once the emerging sequence has been left, the keys simply run on until the fade lets the
    // state change.
    if (!m || m->sequence != LAHAM_SEQ_EMERGE) {
        if (step(t))
            next_key(t);
        return;
    }
    if (!step(t))
        return;
    // The keys arrive as 0, 1, 2. Key 0 ends with the move to the near depth and the sounds. At
    // key 1 the key number is advanced first, so the next pass lands in case 2, while the tween
    // already heads for the idle pose. Case 2 then makes idle the real sequence.
    switch (m->key) {
    case 1:
        next_key(t);
        tween_to(t, LAHAM_SEQ_IDLE, 0, t->work[LAHAM_WORK_T10]);
        break;
    case 2:
        back_to(t, LAHAM_SEQ_IDLE);
        break;
    default:
        next_key(t);
        set_depth(t, object_depth_base + NEAR_DEPTH);
        creature_play(SOUND_EMERGE_A);
        creature_play(SOUND_EMERGE_B);
        creature_play(SOUND_EMERGE_C);
        break;
    }
}

// Enters the dive sequence at key 1, and under() goes on to key 0. returning() plays the same pair
// the other way, from key 0 to key 1, to come back up.
void dive(Task* t)
{
    timer(t) = 0;
    t->anim_seq = uint16_t(LAHAM_SEQ_DIVE + facing(t));
    tween_to(t, t->anim_seq, 1, t->work[LAHAM_WORK_T5]);
    creature_play(SOUND_DIVE);
    t->state = LAHAM_DIVING;
}

// Only starts the move into the attack; entering() holds the new state's handler back until that
// move is over. The facing is fixed into anim_seq here.
void attack(Task* t, uint16_t seq, int32_t state)
{
    t->anim_seq = uint16_t(seq + facing(t));
    tween_to(t, t->anim_seq, 0, t->work[LAHAM_WORK_T20]);
    t->state = state;
}

void decide(Task* t)
{
    // Uses base_x, the player's room position, because t->x is a room position too.
    // player_centre_x() is on the screen and would not match once the room has scrolled.
    const float c = player_ref->base_x + PLAYER_CENTRE_X;
    const float h = t->x + HEAD_X[facing(t)];
    if (t->y + BELOW_REACH < player_ref->base_y) {
        dive(t);
    } else if (facing(t) == 0) {
        // Facing left at x 300 the head is at 465. A player centred at 300 is 165 away and is
        // struck, one at 200 is 265 away and draws a lunge, and one at 150 is 315 away, so the
        // creature dives to come up closer.
        if (c < h && h - c < STRIKE_REACH)
            attack(t, LAHAM_SEQ_STRIKE, LAHAM_STRIKING);
        else if (c < h && h - c < LUNGE_REACH)
            attack(t, LAHAM_SEQ_LUNGE, LAHAM_LUNGING);
        else
            dive(t);
    } else {
        if (c > h && c - h < STRIKE_REACH)
            attack(t, LAHAM_SEQ_STRIKE, LAHAM_STRIKING);
        else if (c - h < LUNGE_REACH)
            attack(t, LAHAM_SEQ_LUNGE, LAHAM_LUNGING);
        else
            dive(t);
    }
}

void watching(Task* t)
{
    laham_depth_by_player(t);
    // Checked on each update before the count, so a player in the pool sends the creature under
    // without waiting for the next decision.
    if (pool_cell(coll_cell_at(player_centre_x(), player_centre_y()))) {
        dive(t);
        return;
    }
    // At level 0 the wait is 30, so the decision falls on the 31st update. A raised guard takes
    // the state away from here before the count is full.
    if (++timer(t) > t->work[LAHAM_WORK_T20]) {
        timer(t) = 0;
        decide(t);
        return;
    }
    const AnimInstance* m = model(t);
    // Above the idle pair the model is still in the sequence of whatever came before, so its move
    // is finished first and then the sequence in anim_seq takes over.
    if (m && m->sequence > LAHAM_SEQ_IDLE + 1) {
        if (step(t))
            back_to(t, t->anim_seq);
    } else if (step(t)) {
        next_key(t);
    }
}

// Before an attack's own sequence: the move into it, then the sequence itself.
bool entering(Task* t, uint16_t first)
{
    if (plays(t, first))
        return false;
    // Still returns true on the update that switches the sequence, so the attack's own keys are
    // handled from the next update on.
    if (step(t))
        back_to(t, t->anim_seq);
    return true;
}

// anim_seq must already name the idle sequence, which is the facing itself (0 or 1). The callers
// set it before coming here, often one key earlier, when they start the tween back.
void to_watching(Task* t)
{
    back_to(t, t->anim_seq);
    timer(t) = 0;
    t->state = LAHAM_WATCHING;
}

void striking(Task* t)
{
    laham_depth_by_player(t);
    if (entering(t, LAHAM_SEQ_STRIKE))
        return;
    const uint16_t key = key_of(t);
    if (!step(t))
        return;
    // Keys 0 to 2 pass through the default, which plays the strike's sound on entering key 3. The
    // end of key 3 throws dust below the limb, the end of key 4 starts the tween back to idle, and
    // key 5 is that tween finishing.
    switch (key) {
    case 3:
        next_key(t);
        fx_spawn_dust_burst_n(t, STRIKE_DUST, DUST_KIND[facing(t)], t->x + part_x(t, LIMB_PART), t->y + DUST_Y,
                              STRIKE_DUST_W);
        break;
    case 4:
        t->anim_seq = uint16_t(facing(t));
        next_key(t);
        tween_to(t, t->anim_seq, 0, t->work[LAHAM_WORK_T10]);
        break;
    case 5:
        to_watching(t);
        break;
    default:
        next_key(t);
        // Asks the model again instead of using the saved key, since next_key has just moved it
        // on.
        if (key_of(t) == 3)
            creature_play(SOUND_STRIKE);
        break;
    }
}

void lunging(Task* t)
{
    laham_depth_by_player(t);
    if (entering(t, LAHAM_SEQ_LUNGE))
        return;
    const uint16_t key = key_of(t);
    const int32_t f = facing(t);
    // The ground is covered during key 2 alone, the same key in which laham_post_update adds the
    // limb's boxes. The step is 1.16 times level + 1 per update, so 3.48 at level 2.
    if (key == 2)
        coll_move(t, uint8_t(f), t->floats[LAHAM_FLOAT_LUNGE], LUNGE_BOX_X[f], LUNGE_BOX_Y, LUNGE_BOX_W, LUNGE_BOX_H,
                  1, 0);
    if (!step(t))
        return;
    switch (key) {
    case 0:
        next_key(t);
        break;
    case 1:
        next_key(t);
        fx_spawn_dust_burst_n(t, LUNGE_DUST, DUST_KIND[f], t->x + part_x(t, 0), t->y + DUST_Y, LUNGE_DUST_W);
        creature_play(SOUND_LUNGE);
        creature_play(SOUND_LUNGE_ROAR);
        break;
    case 2:
        t->anim_seq = uint16_t(f);
        next_key(t);
        tween_to(t, t->anim_seq, 0, t->work[LAHAM_WORK_T30]);
        break;
    default:
        to_watching(t);
        break;
    }
}

void guarding(Task* t)
{
    laham_depth_by_player(t);
    if (key_of(t) == 1) {
        if (step(t))
            to_watching(t);
        return;
    }
    // Counts updates since the last threat: laham_queue_draw sets the timer back to 0 while a
    // weapon stays on the guarded side. The guard drops once the count is past 60 and the current
    // move is over.
    ++timer(t);
    if (step(t) && timer(t) > GUARD_FRAMES) {
        t->anim_seq = uint16_t(facing(t));
        next_key(t);
        tween_to(t, t->anim_seq, 0, t->work[LAHAM_WORK_T10]);
    }
}

void re_emerge(Task* t)
{
    // laham_pick_spot also writes the facing and the target, so it has to run before anim_seq is
    // built from the facing. True leads to rising and then swimming, false to returning and the
    // idle watch.
    if (laham_pick_spot(t)) {
        t->state = LAHAM_RISING;
        set_depth(t, object_depth_base + NEAR_DEPTH);
        t->anim_seq = uint16_t(LAHAM_SEQ_UNDER + facing(t));
        laham_probe_parts(t);
    } else {
        t->state = LAHAM_RETURNING;
        set_depth(t, foreground_depth);
        t->anim_seq = uint16_t(LAHAM_SEQ_DIVE + facing(t));
        // The first LAHAM_PARTS work slots hold the area each part was last in. This path sets
        // them without probing, while the rising path needs true values because rising() compares
        // against them for splashes.
        for (int k = 0; k < LAHAM_PARTS; k++)
            t->work[k] = LAHAM_AREA_OPEN;
    }
    tween_to(t, t->anim_seq, 0, t->work[LAHAM_WORK_T30]);
    // Comes after anim_seq is set, because the poses are looked up in that sequence.
    laham_snap_poses(t);
}

// Down and under: into the sequence at key 1 and on toward its key 0, then the
// parts spin for 120 updates (splashing, when told) before it comes up again.
void under(Task* t, uint16_t first, bool splash)
{
    // This branch covers the approach. When it ends, the sequence is set at key 1 and a tween to
    // key 0 starts; from the next update plays() is true and the spinning below takes over.
    if (!plays(t, first)) {
        if (step(t)) {
            AnimInstance* m = model(t);
            if (m)
                anim_set_sequence(creature_model_sequence(m, t->anim_seq), m, 1);
            tween_to(t, t->anim_seq, 0, t->work[LAHAM_WORK_T6]);
        }
        return;
    }
    anim_spin_step(model(t));
    if (splash)
        laham_splash(t, creature_screen_x(t), creature_screen_y(t), 0.0f, 0.0f);
    // The timer is put back to 0 before re_emerge because returning and rising read 0 as still on
    // the way to the target.
    if (++timer(t) > UNDER_FRAMES) {
        timer(t) = 0;
        re_emerge(t);
    }
}

// A quarter of the way to the target; the move made.
void ease(Task* t, float& dx, float& dy)
{
    // Three quarters of the distance is left after each update: 80, 60, 45 and so on. This does
    // not land exactly, so the callers finish with to_target when the tween is over.
    dx = (t->floats[LAHAM_FLOAT_TARGET_X] - t->x) * EASE;
    dy = (t->floats[LAHAM_FLOAT_TARGET_Y] - t->y) * EASE;
    t->x += dx;
    t->y += dy;
}

void to_target(Task* t)
{
    t->x = t->floats[LAHAM_FLOAT_TARGET_X];
    t->y = t->floats[LAHAM_FLOAT_TARGET_Y];
}

void returning(Task* t)
{
    // With the timer at 0 the creature is moving to its spot and laham_post_update gives it no
    // boxes. Setting it to 1 on arrival turns the boxes on and starts the keys below.
    if (timer(t) != 1) {
        float dx, dy;
        ease(t, dx, dy);
        if (step(t)) {
            back_to(t, t->anim_seq);
            to_target(t);
            set_depth(t, foreground_depth);
            timer(t) = 1;
        }
        return;
    }
    if (!step(t))
        return;
    // The first finished move advances the key and plays the sounds of coming up; the second, at
    // key 1, brings the depth back among the objects and hands over to the watch.
    if (key_of(t) != 1) {
        next_key(t);
        emerge_sounds(SOUND_EMERGE_A, SOUND_EMERGE_C);
        return;
    }
    set_depth(t, object_depth_base + NEAR_DEPTH);
    t->anim_seq = uint16_t(facing(t));
    to_watching(t);
}

void rising(Task* t)
{
    if (timer(t) != 1) {
        float dx, dy;
        ease(t, dx, dy);
        laham_splash(t, creature_screen_x(t), creature_screen_y(t), dx, dy);
        if (step(t)) {
            back_to(t, t->anim_seq);
            timer(t) = 1;
            // The last jump is measured before to_target closes it, so that the splash still gets
            // the distance covered in this update.
            dx = t->floats[LAHAM_FLOAT_TARGET_X] - t->x;
            dy = t->floats[LAHAM_FLOAT_TARGET_Y] - t->y;
            to_target(t);
            laham_splash(t, creature_screen_x(t), creature_screen_y(t), dx, dy);
        }
        return;
    }
    if (!step(t))
        return;
    if (key_of(t) != 1) {
        next_key(t);
        emerge_sounds(SOUND_RISE_A, SOUND_RISE_B);
        return;
    }
    t->anim_seq = uint16_t(LAHAM_SEQ_SWIM + facing(t));
    back_to(t, t->anim_seq);
    timer(t) = 0;
    t->state = LAHAM_SWIMMING;
    creature_play(SOUND_SWIM);
    // The swim speeds persist in their slots, so they are cleared here to start each swim from
    // rest.
    t->floats[LAHAM_FLOAT_SWIM_VX] = 0.0f;
    t->floats[LAHAM_FLOAT_SWIM_VY] = 0.0f;
}

void swimming(Task* t)
{
    const float line = t->floats[LAHAM_FLOAT_SWIM_LINE];
    const float px = player_centre_x(), py = player_centre_y();
    // Ends the swim when there is no pool cell 84 below the player's centre and the player is
    // clear of the line: with the line at 233, a centre above 209 on the screen.
    if (!pool_cell(coll_cell_at(px, py + SWIM_PROBE)) && py + PLAYER_CENTRE_Y < line) {
        t->state = LAHAM_DIVING_UNDER;
        timer(t) = 0;
        t->anim_seq = uint16_t(LAHAM_SEQ_UNDER + facing(t));
        tween_to(t, t->anim_seq, 1, t->work[LAHAM_WORK_T5]);
        // Records where the parts are now, so that the splashes of the dive come from real
        // crossings and not from old slot values.
        laham_probe_parts(t);
        creature_play(SOUND_DIVE_UNDER);
        return;
    }
    const float limit = t->floats[LAHAM_FLOAT_SWIM_LIMIT];
    float& vx = t->floats[LAHAM_FLOAT_SWIM_VX];
    // Speeds up by 0.25 an update to a limit of 3.76 times level + 1. At level 0 the limit is
    // reached on the 16th update.
    vx = facing(t) == 0 ? std::max(vx - SWIM_GAIN, -limit) : std::min(vx + SWIM_GAIN, limit);
    t->x += vx;
    const float sx = creature_screen_x(t);
    // The turn comes well past the screen's edge, and the speed restarts from 0 on the way back.
    // Testing the facing along with the side keeps it from turning again while it is still
    // outside.
    if ((facing(t) == 0 && sx < SWIM_LEFT) || (facing(t) == 1 && sx > SWIM_RIGHT)) {
        t->work[LAHAM_WORK_FACING] = 1 - facing(t);
        t->anim_seq = uint16_t(LAHAM_SEQ_SWIM + facing(t));
        creature_play(SOUND_SWIM);
        vx = 0.0f;
        back_to(t, t->anim_seq);
    } else if (step(t)) {
        next_key(t);
    }
    float& vy = t->floats[LAHAM_FLOAT_SWIM_VY];
    // Drifts toward the player's height by changing the speed 0.125 at a time, to at most 4 either
    // way, so it overshoots and swings instead of stopping level.
    if (t->y + SWIM_BELOW_PLAYER <= player_ref->base_y + PLAYER_CENTRE_Y)
        vy = std::min(vy + SWIM_FALL, SWIM_FALL_TOP);
    else
        vy = std::max(vy - SWIM_FALL, -SWIM_FALL_TOP);
    t->y += vy;
    const float sy = creature_screen_y(t);
    // Keeps the creature between the line and 330 on the screen. The push of 0.5 outweighs the
    // 0.125 above, and as y has already moved it acts from the next update.
    if (sy < line)
        vy = std::min(vy + SWIM_PUSH, SWIM_FALL_TOP);
    else if (sy > SWIM_LOW)
        vy = std::max(vy - SWIM_PUSH, -SWIM_FALL_TOP);
    // A wake is left only near the surface, less than 27 below the line. The timer steps through
    // 0, 1, 2 to vary its picture.
    if (sy - line < WAKE_BELOW) {
        fx_spawn_fading_sprite(uint16_t(timer(t)), t->depth, t->view, creature_screen_x(t) + WAKE_X[facing(t)],
                               line + SURFACE_BELOW_LINE);
        timer(t) = timer(t) + 1 >= WAKE_VARIANTS ? 0 : timer(t) + 1;
    }
}

void struck_down(Task* t)
{
    if (timer(t) == DEATH_SOUND_DUE) {
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        timer(t) = 0;
    }
    if (t->sprite.corner_colours[0][2] != 0)
        return;
    // Clears the speeds the parts still carry, because dissolving() builds up their fall in step_y
    // and has to start from 0.
    if (AnimInstance* m = model(t))
        for (int k = 0; k < m->set->largest_part_count; k++) {
            AnimPartState& p = m->parts[k];
            p.step_x = p.step_y = p.step_angle = 0.0f;
        }
    t->state = LAHAM_DISSOLVING;
    creature_play(SOUND_FALL_A);
    creature_play(SOUND_FALL_B);
}

void pay_out(Task* t)
{
    creature_item63_release(t);
    // The drops appear at the head, which takes its x from part 1 and its y from part 0 as the
    // head's box does. The -10 centres the width of 20.
    const float x = t->x + part_x(t, 1) + DROP_X, y = t->y + part_y(t, 0);
    drop_spawn(t, t->ints[1], t->ints[0], 0, x, y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], x, y, DROP_WIDTH);
}

bool dissolving(Task* t)
{
    // Read before the fade call, which works on the colours, so the fall goes by the state at the
    // start of the update.
    const bool late = t->sprite.corner_colours[0][1] == 255;
    // False from here is passed straight out of laham_update; the other states return true.
    if (!creature_long_fade_paying(t, CREATURE_RED | CREATURE_GREEN, CREATURE_BLUE, pay_out))
        return false;
    if (!late)
        return true;
    const float oy = creature_screen_y(t);
    for (int k = 1; k <= LAHAM_PARTS; k++) {
        AnimPartState* p = model(t) ? model(t)->parts_by_id[k - 1] : nullptr;
        if (!p || oy + p->y >= FALL_UNTIL)
            continue;
        // The pull grows with the part's number, so the body comes apart: part 0 gains 0.08 an
        // update and part 4 gains 0.4. A part stops once it is at 500 on the screen, below the
        // visible 480.
        p->step_y += FALL_GAIN * float(k);
        p->y += p->step_y;
    }
    laham_splash(t, creature_screen_x(t), oy, 0.0f, 0.0f);
    return true;
}

// ---- boxes ----

void pair(Task* t, float x, float y, CreatureRect r, int32_t value, bool deflects)
{
    // The attack box is added in either case; a deflecting part gets a second box of the same size
    // in the weapon target list.
    hitbox_add(0, t, x + r.x, y + r.y, r.width, r.height, value, HITBOX_CREATURE_ATTACK);
    if (deflects)
        hitbox_add(0, t, x + r.x, y + r.y, r.width, r.height, 1, HITBOX_WEAPON_TARGET);
}

// The box belongs to the proxy, not to the creature, which is why laham_hit takes its damage from
// the proxy. Without a proxy no box is added.
void weak_spot(Task* t, float x, float y, CreatureRect r)
{
    if (Task* proxy = creature_proxy(t, LAHAM_PTR_PROXY))
        hitbox_add(0, proxy, x + r.x, y + r.y, r.width, r.height, 0, HITBOX_CREATURE_BODY);
}

// Boxes on parts the model has, from the creature's screen position.
void part_boxes(Task* t, float ox, float oy, const PartRect* rects, int n, int32_t value)
{
    for (int i = 0; i < n; i++)
        if (const AnimPartState* p = part(t, rects[i].part))
            pair(t, ox + p->x, oy + p->y, rects[i].rect, value, rects[i].deflects);
}

void body_boxes(Task* t, float ox, float oy)
{
    const int32_t a = t->ints[4];
    // While guarding, the head deflects and has no weak spot, and the neck's box changes from wide
    // (66 by 30) to upright (30 by 66).
    const bool guard = t->state == LAHAM_GUARD_A || t->state == LAHAM_GUARD_B;
    part_boxes(t, ox, oy, BODY, 2, a);
    if (part(t, 1) && part(t, 0)) {
        const float hx = ox + part_x(t, 1), hy = oy + part_y(t, 0);
        pair(t, hx, hy, HEAD, a, guard);
        if (!guard)
            weak_spot(t, hx, hy, HEAD);
    }
    if (const AnimPartState* p = part(t, 4))
        pair(t, ox + p->x, oy + p->y, guard ? NECK_GUARD : NECK, a, true);
    part_boxes(t, ox, oy, BODY_REST, 3, a);
}

void swim_boxes(Task* t, float ox, float oy)
{
    const int32_t b = t->ints[6];
    part_boxes(t, ox, oy, SWIM, 3, b);
    if (const AnimPartState* p = part(t, 1)) {
        pair(t, ox + p->x, oy + p->y, SWIM_WEAK, b, false);
        weak_spot(t, ox + p->x, oy + p->y, SWIM_WEAK);
    }
}

void limb_boxes(Task* t, float ox, float oy, CreatureRect r, int32_t value)
{
    const AnimPartState* p = part(t, LIMB_PART);
    if (!p)
        return;
    // Lays three boxes in a row along the limb, 40 apart. At angle 0 the 40 wide squares meet edge
    // to edge and cover 120 by 40; at 90 degrees the row stands upright.
    const float ux = std::cos(p->angle * DEGREE) * LIMB_GAP, uy = std::sin(p->angle * DEGREE) * LIMB_GAP;
    for (int k : {0, 1, -1})
        pair(t, ox + p->x + float(k) * ux, oy + p->y + float(k) * uy, r, value, true);
}

// Tells that the creature is already down in its dive. During the approach plays() is false, so
// the boxes stay until the dive sequence itself begins.
bool at_first_keys(const Task* t, uint16_t first)
{
    return plays(t, first) && key_of(t) <= 1;
}

// The guard the player's weapon in a zone raises (true: a weapon box was there).
bool weapon_in(float x, float y)
{
    for (int i = 0; i < hitbox_counts[HITBOX_PLAYER_ATTACK]; i++) {
        // Overlap with a single weapon box is enough. x and y are the zone's top-left corner, not
        // its centre.
        const HitBox& w = hitbox_arrays[HITBOX_PLAYER_ATTACK][i];
        if (math_rects_overlap(w.x, w.y, w.width, w.height, x, y, ZONE_SIZE, ZONE_SIZE))
            return true;
    }
    return false;
}

void raise_guard(Task* t, uint16_t seq, int32_t state)
{
    t->anim_seq = seq;
    tween_to(t, seq, 0, GUARD_TWEEN);
    t->state = state;
}

// The hit and post-update handlers are not set here, because with_boxes adds them after the
// fade-in.
const CreatureLook look = {
    .front = true,
    .colour = {255, 255, 255, 0},
    .facing_param = -1,
    .work_slots = LAHAM_WORK_SLOTS,
    .float_slots = LAHAM_FLOAT_SLOTS,
    .update = laham_update,
    .queue_draw = laham_queue_draw,
    .draw = laham_draw,
    .destroy = obj_destroy_free_anim_p0,
};

}  // namespace

void laham_create(Task* t)
{
    t->ptrs[LAHAM_PTR_MODEL] = anim_create(LAHAM_SET);
    creature_init(t, look);
    t->y -= START_RISE;
    const int32_t level = std::max(t->ints[2], 0);
    // The factor scales the move lengths, so a lower one is quicker. Level 0 gives 1.5 and a T20
    // of 30, level 2 gives 1.0 and 20. From level 6 it is held at 0, and a negative level counts
    // as 0.
    const float f = std::max(1.75f - 0.25f * float(level + 1), 0.0f);
    t->floats[LAHAM_FLOAT_PACE] = f;
    t->work[LAHAM_WORK_T10] = int32_t(10.0f * f);
    t->work[LAHAM_WORK_T20] = int32_t(20.0f * f);
    t->work[LAHAM_WORK_T5] = int32_t(5.0f * f);
    t->work[LAHAM_WORK_T6] = int32_t(6.0f * f);
    t->work[LAHAM_WORK_T30] = int32_t(30.0f * f);
    t->floats[LAHAM_FLOAT_LUNGE] = float(level + 1) * LUNGE_STEP;
    t->floats[LAHAM_FLOAT_SWIM_LIMIT] = float(level + 1) * SWIM_STEP;
    // Taken after START_RISE has been applied, so a later return ends at the raised height and not
    // at the placed one.
    t->floats[LAHAM_FLOAT_HOME_Y] = t->y;
    t->floats[LAHAM_FLOAT_SWIM_LINE] = SWIM_LINE;
    AnimInstance* m = model(t);
    anim_set_sequence(creature_model_sequence(m, LAHAM_SEQ_EMERGE), m, 0);
    anim_tween_next_key(m, f);
    t->ptrs[LAHAM_PTR_PROXY] = nullptr;
    creature_proxy(t, LAHAM_PTR_PROXY);
}

bool laham_update(Task* t)
{
    obj_refresh_scroll(t);
    // Depends on the order of the state values: the states from WATCHING to SWIMMING stand still
    // while creature_player_here() is false, and those outside that range run on.
    if (t->state >= LAHAM_WATCHING && t->state <= LAHAM_SWIMMING && !creature_player_here())
        return true;
    switch (t->state) {
    case LAHAM_EMERGING:
        emerging(t);
        break;
    case LAHAM_WATCHING:
        watching(t);
        break;
    case LAHAM_STRIKING:
        striking(t);
        break;
    case LAHAM_LUNGING:
        lunging(t);
        break;
    case LAHAM_GUARD_A:
    case LAHAM_GUARD_B:
        guarding(t);
        break;
    case LAHAM_DIVING:
        under(t, LAHAM_SEQ_DIVE, false);
        break;
    case LAHAM_RETURNING:
        returning(t);
        break;
    case LAHAM_DIVING_UNDER:
        if (!plays(t, LAHAM_SEQ_UNDER))
            t->x += t->floats[LAHAM_FLOAT_SWIM_VX];
        under(t, LAHAM_SEQ_UNDER, true);
        break;
    case LAHAM_RISING:
        rising(t);
        break;
    case LAHAM_SWIMMING:
        swimming(t);
        break;
    case LAHAM_STRUCK_DOWN:
        struck_down(t);
        break;
    default:
        return dissolving(t);
    }
    return true;
}

bool laham_pick_spot(Task* t)
{
    obj_refresh_scroll(t);
    const float px = player_centre_x(), py = player_centre_y();
    const float qy = py + RISE_PROBE;
    const uint8_t c = coll_cell_at(px, qy);
    // The probe is 60 below the player's centre. Past the bottom of the screen or in a pool cell
    // it chooses coming up from below; a solid cell does so only when the probe is lower than 400.
    const bool under_player = qy > SCREEN_H || pool_cell(c) || (c >= SOLID_FROM && qy > RISE_SOLID_BELOW);
    t->floats[LAHAM_FLOAT_TARGET_Y] = under_player ? t->draw_y + RISE_Y : t->floats[LAHAM_FLOAT_HOME_Y];
    t->work[LAHAM_WORK_FACING] = px < SCREEN_W / 2.0f ? 0 : 1;
    // Puts the head 185 from the player's centre, facing the player, from either side: facing left
    // 20 + 165, facing right -280 + 95. That is just outside the strike's 180 and inside the
    // lunge's 280. The creature takes the side of the screen with more room.
    t->floats[LAHAM_FLOAT_TARGET_X] = t->draw_x + px + SPOT_X[facing(t)];
    return under_player;
}

void laham_probe_parts(Task* t)
{
    const float ox = creature_screen_x(t), oy = creature_screen_y(t);
    for (int k = 0; k < LAHAM_PARTS; k++) {
        const AnimPartState* p = part(t, k);
        if (!p)
            continue;
        const float x = ox + p->x, y = oy + p->y;
        const uint8_t c = coll_cell_at(x, y);
        // The order of the tests matters. Below the screen counts as pool, above it as open even
        // when also off to a side, and off to a side at a visible height as solid.
        if (y > SCREEN_H || (y >= 0.0f && x >= 0.0f && x <= SCREEN_W && pool_cell(c)))
            t->work[k] = LAHAM_AREA_POOL;
        else if (y < 0.0f)
            t->work[k] = LAHAM_AREA_OPEN;
        else if (x < 0.0f || x > SCREEN_W || c >= SOLID_FROM)
            t->work[k] = LAHAM_AREA_SOLID;
        else
            t->work[k] = LAHAM_AREA_OPEN;
    }
}

void laham_snap_poses(Task* t)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    const uint16_t seq = creature_model_sequence(m, t->anim_seq);
    for (int id = 0; id < LAHAM_PARTS; id++)
        if (AnimPartState* p = m->parts_by_id[id])
            p->pose = anim_find_pose(seq, m, uint8_t(id), 0);
}

void laham_depth_by_player(Task* t)
{
    const float c = player_ref->base_x + PLAYER_CENTRE_X;
    // Near once the player is level with or past the head on the body's side, far while the player
    // is ahead of it.
    const bool near = facing(t) == 0 ? c >= t->x + HEAD_X[0] : c < t->x + HEAD_X[1];
    set_depth(t, object_depth_base + (near ? NEAR_DEPTH : FAR_DEPTH));
}

void laham_splash(Task* t, float ox, float oy, float dx, float dy)
{
    const float surface = t->floats[LAHAM_FLOAT_SWIM_LINE] + SURFACE_BELOW_LINE;
    for (int k = 0; k < LAHAM_PARTS; k++) {
        const AnimPartState* p = part(t, k);
        if (!p)
            continue;
        const float x = ox + p->x, y = oy + p->y;
        // A part off the screen is skipped and keeps its old area, so a crossing made out of sight
        // shows when the part is next on the screen.
        if (x < 0.0f || x > SCREEN_W || y < 0.0f || y > SCREEN_H)
            continue;
        const uint8_t c = coll_cell_at(x, y);
        int32_t& s = t->work[k];
        bool splash = false;
        float at_y = surface;
        // Splashes come from a change of area since the last call. Entering from the open or
        // leaving to the open splashes at the surface; coming out of solid ground does so only
        // when moving down, at the part's own height; going into solid ground does so only above
        // the surface.
        if (pool_cell(c)) {
            if (s == LAHAM_AREA_OPEN) {
                splash = true;
            } else if (s == LAHAM_AREA_SOLID && p->step_y + dy > 0.0f) {
                splash = true;
                at_y = y;
            }
            s = LAHAM_AREA_POOL;
        } else if (c < SOLID_FROM) {
            splash = s == LAHAM_AREA_POOL;
            s = LAHAM_AREA_OPEN;
        } else {
            splash = s == LAHAM_AREA_POOL && y < surface;
            s = LAHAM_AREA_SOLID;
        }
        if (!splash)
            continue;
        creature_play(SOUND_SPLASH);
        // The creature's own move is added to the part's step, so the debris follows the part's
        // whole movement on the screen.
        fx_spawn_debris_burst(SPLASH_PIECES, t->depth, t->view, 0, x, at_y, p->step_x + dx, p->step_y + dy);
    }
}

bool laham_hit(Task* t)
{
    Task* proxy = creature_proxy(t, LAHAM_PTR_PROXY);
    const bool swimming = t->state >= LAHAM_DIVING_UNDER && t->state <= LAHAM_SWIMMING;
    const float hx = part_x(t, 1);
    // The spark rectangle matches the weak spot in use: part 1 alone while swimming, otherwise the
    // head from part 1's x and part 0's y. The state range again depends on the order of the state
    // values.
    const CreatureRect spark = swimming ? CreatureRect{hx - 20, part_y(t, 1) - 5, 40, 40}
                                        : CreatureRect{hx + HEAD.x, part_y(t, 0) + HEAD.y, HEAD.width, HEAD.height};
    const HitRule rule = {
        .spark = spark,
        .spark_kind = 1,
        .flash = CREATURE_BLUE,
        .damage_from = proxy ? proxy : task_inert(),
        .guard_sound = true,
        .dying_state = LAHAM_STRUCK_DOWN,
        .defeat_kind = -1,
        .item63 = true,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        timer(t) = DEATH_SOUND_DUE;
    return true;
}

void laham_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float ox = creature_screen_x(t), oy = creature_screen_y(t);
    const uint16_t key = key_of(t);
    switch (t->state) {
    case LAHAM_STRIKING:
        body_boxes(t, ox, oy);
        if (!plays(t, LAHAM_SEQ_STRIKE))
            break;
        // The limb hurts with the larger damage value from key 2 through the start of key 4. Key 3
        // uses the tall boxes, which reach 60 up and 20 down.
        if (key == 2 || (key == 4 && model(t)->counter <= 2))
            limb_boxes(t, ox, oy, LIMB_SQUARE, t->ints[6]);
        else if (key == 3)
            limb_boxes(t, ox, oy, LIMB_TALL, t->ints[6]);
        break;
    case LAHAM_LUNGING:
        body_boxes(t, ox, oy);
        if (plays(t, LAHAM_SEQ_LUNGE) && key == 2)
            limb_boxes(t, ox, oy, LIMB_SQUARE, t->ints[6]);
        break;
    case LAHAM_GUARD_A:
    case LAHAM_GUARD_B:
        body_boxes(t, ox, oy);
        limb_boxes(t, ox, oy, LIMB_SQUARE, t->ints[4]);
        break;
    case LAHAM_DIVING:
        if (!at_first_keys(t, LAHAM_SEQ_DIVE))
            body_boxes(t, ox, oy);
        break;
    case LAHAM_RETURNING:
        if (timer(t) != 0)
            body_boxes(t, ox, oy);
        break;
    case LAHAM_DIVING_UNDER:
        if (!at_first_keys(t, LAHAM_SEQ_UNDER))
            swim_boxes(t, ox, oy);
        break;
    case LAHAM_RISING:
        if (timer(t) != 0)
            swim_boxes(t, ox, oy);
        break;
    case LAHAM_SWIMMING:
        swim_boxes(t, ox, oy);
        break;
    default:
        body_boxes(t, ox, oy);
        break;
    }
}

void laham_queue_draw(Task* t)
{
    drawq_enqueue_self(t);
    const int32_t state = t->state;
    if (state != LAHAM_WATCHING && state != LAHAM_GUARD_A && state != LAHAM_GUARD_B)
        return;
    // Has to come before weapon_in, which reads the published player attack list.
    hitbox_publish_lists();
    obj_refresh_scroll(t);
    const int32_t f = facing(t);
    // The first zone runs 200 to the right from the head whichever way the creature faces. The
    // second is shifted 201 left, so the two lie side by side without overlapping.
    const float x = creature_screen_x(t) + HEAD_X[f], y = creature_screen_y(t) + ZONE_Y;
    // A threat in front raises guard B facing left and guard A facing right; from
    // behind the other way round. A guard is held by threats on its own side.
    const bool front = weapon_in(x, y);
    // The left zone is tested only when the right one is empty, so with weapons on both sides the
    // right one decides.
    if (!front && !weapon_in(x - REAR_SHIFT, y))
        return;
    // Facing left, a weapon right of the head gives guard B and one on the left gives guard A;
    // facing right it is the reverse.
    const bool guard_b = front == (f == 0);
    if (state == LAHAM_WATCHING) {
        if (guard_b)
            raise_guard(t, uint16_t(LAHAM_SEQ_GUARD_B + f), LAHAM_GUARD_B);
        else
            raise_guard(t, uint16_t(LAHAM_SEQ_GUARD_A + f), LAHAM_GUARD_A);
    } else if ((state == LAHAM_GUARD_B) == guard_b) {
        timer(t) = 0;
    }
}

void laham_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool dissolve = t->state == LAHAM_DISSOLVING;
    // The dissolve needs its own texture stage preset, and preset 2 is set again afterwards so
    // that it does not carry over into later drawing.
    if (dissolve)
        gx_set_texture_stage_preset(4);
    anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    if (dissolve)
        gx_set_texture_stage_preset(2);
}
