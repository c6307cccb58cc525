/*
 * Runs a creature that appears under a falling beam, leaps between fixed perches away from the
 * player, then breathes a fan of fireballs and vanishes to reappear elsewhere. Each update runs
 * one handler for the current state, which moves the model and picks the next state. Blows come in
 * through the after-hit step, which can start a leap or the defeat. The creature commands its beam
 * by writing the beam's state, and the beam's cell number in turn holds back the creature's
 * shimmer. Fireballs get their values when spawned and then fly alone. The scroll copy must be
 * refreshed before screen positions are worked out, because drawing overwrites it.
 */
#include "creatures/urmahlullu.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

// Screen positions of the creature's origin, not of its centre, which lies 60 right and 65 down.
// Perches 0 and 5 put the centre at 260 + 60 = 320, the middle of the 640 wide screen, and 1 and
// 2, 3 and 4, 6 and 7 mirror each other about it. The index also selects a row of NEXT_PERCH, so
// the two tables must keep the same order.
const UrmahlulluPerch urmahlullu_perches[URMAHLULLU_PERCHES] = {
    {260, 4}, {60, 84}, {460, 84}, {140, 164}, {380, 164}, {260, 244}, {100, 324}, {420, 324},
};

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float FAN = 1.0471976f;  // 60 degrees
// From 0.2 and from 1.8 it takes 16 steps of 0.05 to reach 1, so width and height settle together.
constexpr float SCALE_STEP = 0.05f;
constexpr float SCALE_X_START = 0.2f;
constexpr float SCALE_Y_START = 1.8f;
constexpr float RING_TURN = 8.25f;  // degrees a frame
// Glow and ring grow while below 255, in 255 / 15 = 17 and 255 / 5 = 51 updates. Both steps divide
// 255, so the values stop exactly on it.
constexpr int GLOW_STEP = 15;
constexpr int RING_STEP = 5;
constexpr int RING_DYING_STEP = 15;
constexpr int32_t AWAY_FRAMES = 30;  // out of sight until the timer exceeds this
constexpr int32_t SHOT_GAP = 7;      // a fireball when the timer exceeds this
constexpr float NEAR_SQUARED = 10000.0f;
constexpr int32_t DYING_FIRST = 255;  // the timer's mark of the first dying update
constexpr int32_t DYING_TWEEN = 30;
constexpr int32_t BEAM_WAITS_FROM = 3;  // the creature waits while the beam shows this cell or later
constexpr int32_t DEPTH_OFFSET = 6;
constexpr int32_t LAYER = 10;
constexpr float ARRIVAL_DROP = 4.0f;
constexpr uint8_t FULL = 255;

// Reference points from its position.
constexpr float CENTRE_X = 60.0f, CENTRE_Y = 65.0f;
constexpr float MOUTH_X = 60.0f, MOUTH_Y = 58.0f;
constexpr CreatureRect HURT = {30, 50, 60, 66};
// The player's centre from its room position.
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;

// The silhouette and the overlays on the area picture.
constexpr float SILHOUETTE_U = 110, SILHOUETTE_V = 530, SILHOUETTE_W = 82, SILHOUETTE_H = 110;
constexpr float SILHOUETTE_BOX = 120.0f;  // centred in this width
constexpr float SILHOUETTE_TOP = 6.0f;
constexpr float GLOW_U = 192, GLOW_V = 580, GLOW_W = 44, GLOW_H = 52;
constexpr float RING_U = 0, RING_V = 642, RING_SIZE = 116;

// Leap and landing.
constexpr float APEX_LOWER = 0.3f;  // the apex's share of the way when the target lies lower
constexpr float APEX_HIGHER = 0.7f;
constexpr float DUST_X = 30.0f, DUST_Y = 116.0f, DUST_WIDTH = 60.0f;

// Sounds: id, pitch (all at volume 1).
struct Sound {
    int id;
    float pitch;
};
constexpr Sound SOUND_SHIMMER = {127, 150.0f};
constexpr Sound SOUND_CHARGE = {149, -200.0f};
constexpr Sound SOUND_LEAP = {157, 75.0f};
constexpr Sound SOUND_LAND = {159, 50.0f};
constexpr Sound SOUND_BREATH = {141, -100.0f};
constexpr Sound SOUND_SHOT = {123, -200.0f};
constexpr Sound SOUND_FADE_LOW = {141, 25.0f};
constexpr Sound SOUND_FADE_DEEP = {138, -225.0f};
constexpr int SOUND_DYING = 8;

// Animation sequences: the left-facing one, the right-facing one follows it.
enum : uint16_t {
    SEQ_REST = 0,
    SEQ_LEAP = 2,
    SEQ_BREATH = 6,
    SEQ_DYING = 8,
};
// KEY_AIR belongs to the leap, the other three to the breath. Charging plays the breath up to key
// 2 and firing goes on from key 3 in the same sequence, so the change of state needs no new
// sequence.
constexpr uint16_t KEY_AIR = 1, KEY_CHARGED = 2, KEY_FIRE = 3, KEY_FIRE_LAST = 4;

// Drops and the rising sprites of the defeat.
constexpr float DROP_Y = 65.0f, DROP_WIDTH = 120.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float RISING_MIRROR_WIDTH = 120.0f;
struct Rising {
    float dx, dy;
    uint8_t variant;  // facing left
};
// Offsets from the creature's position for the left-facing model. Facing right, x becomes 120 - dx
// and the variant's lowest bit flips: {40, 75, 2} is spawned at 80, 75 with variant 3.
constexpr Rising RISING[] = {
    {44, 41, 0}, {40, 75, 2}, {58, 68, 3}, {34, 105, 1}, {73, 97, 0}, {80, 21, 1}, {78, 48, 3}, {85, 82, 2},
};

// Fireballs.
constexpr float SHOT_SCALE_START = 0.5f, SHOT_GROWTH = 0.02f, SHOT_HALF = 55.0f, SHOT_BOX = 80.0f;
constexpr float SHOT_SPEED_STEP = 2.45f;
constexpr int32_t SHOT_LAYER = 15;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float WIDE_ABOVE = -110.0f, WIDE_BELOW = 590.0f;

// The beam's four cells: offsets at the start of each.
struct Offset {
    float x, y;
};
// These are added to the beam's own position, which is the creature's x and 116 below its y. For a
// creature at screen y 4, the falling cell starts at 4 + 116 - 596 = -476, above the screen.
constexpr Offset BEAM_TOP = {45, -596};
constexpr Offset BEAM_HIGH = {41, -220};
constexpr Offset BEAM_MID = {32, -192};
constexpr Offset BEAM_LOW = {29, -114};
constexpr float BEAM_SPEED = 26.0f;
constexpr int32_t BEAM_HOLD = 2;  // a middle cell shows until its timer exceeds this
constexpr int32_t BEAM_LAYER = 12;
constexpr float BEAM_Y = 116.0f;
// Slot 0 of the beam's pointers holds the creature and slot 0 of its work holds the creature's
// serial, so the beam's timer has to live in another work slot.
constexpr CreatureParentLink BEAM_PARENT = {0, 0};

const CreatureLook urmahlullu_look = {
    .layer = LAYER,
    .colour = {255, 255, 255, 0},
    .life_param = 3,
    .facing_param = -1,
    .work_slots = URMAHLULLU_WORK_SLOTS,
    .float_slots = URMAHLULLU_FLOAT_SLOTS,
    .update = urmahlullu_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = urmahlullu_draw,
    .destroy = obj_destroy_free_anim_p0,
};

const CreatureLook shot_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = urmahlullu_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = urmahlullu_shot_draw,
    .post_update = urmahlullu_shot_post_update,
};

const CreatureLook beam_look = {
    .front = true,
    .layer = BEAM_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = urmahlullu_beam_update,
    .queue_draw = nullptr,
};

void play(Sound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, CREATURE_SOUND_PRIORITY, 1.0f, s.pitch, 0.5f);
}

AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[URMAHLULLU_PTR_MODEL]);
}

bool facing_right(const Task* t)
{
    return (t->orient & CREATURE_MIRROR) != 0;
}

// The sequence of that use for the facing.
uint16_t facing_seq(const Task* t, uint16_t left)
{
    return uint16_t(left + (facing_right(t) ? 1 : 0));
}

// Tells whether the model has reached a sequence in either facing. The creature's anim_seq changes
// as soon as a move is planned, but the model keeps its old sequence until the tween ends, so
// handlers use this to tell the lead-in from the sequence itself.
bool plays(const AnimInstance* m, uint16_t left)
{
    return m && (m->sequence == left || m->sequence == left + 1);
}

float pace(const Task* t)
{
    return t->floats[URMAHLULLU_FLOAT_PACE];
}

// When the move is over, the next key and a move toward the one after.
void animation_step(Task* t)
{
    AnimInstance* m = model(t);
    if (m && anim_tween_step(m)) {
        anim_set_key(uint16_t(m->key + 1), m);
        anim_tween_next_key(m, pace(t));
    }
}

// The sequence the creature heads for, from its first key.
void start_sequence(Task* t)
{
    anim_set_sequence(t->anim_seq, model(t), 0);
    anim_tween_next_key(model(t), pace(t));
}

// The pointer is only followed together with the serial taken at the spawn, so a slot since reused
// by another task doesn't pass for the beam.
Task* beam(const Task* t)
{
    return TaskRef(t->ptrs[URMAHLULLU_PTR_BEAM], t->work[URMAHLULLU_WORK_BEAM_SERIAL]).get();
}

// The beam's cell; a beam the pool never gave holds nothing up.
int32_t beam_cell(const Task* t)
{
    const Task* b = beam(t);
    return b ? b->anim_seq : 0;
}

void beam_start(Task* t, int32_t state)
{
    if (Task* b = beam(t))
        b->state = state;
}

// The sum wraps at a byte, so callers have to stop at 0 or 255 themselves.
void alphas(Task* t, int step)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] + step);
}

void whites(Task* t, int step)
{
    for (auto& c : t->sprite.corner_colours)
        for (int k = 0; k < 3; k++)
            c[k] = uint8_t(c[k] + step);
}

// The ring turns one way facing right and the other way facing left, and the angle is brought back
// by a whole turn so that it stays within 0 to 360.
void turn_ring(Task* t)
{
    float& a = t->floats[URMAHLULLU_FLOAT_RING_ANGLE];
    if (facing_right(t)) {
        a += RING_TURN;
        if (a > 360.0f)
            a -= 360.0f;
    } else {
        a -= RING_TURN;
        if (a < 0.0f)
            a += 360.0f;
    }
}

// The creature's look sets neither callback, so during its first arrival it registers no boxes and
// takes no blows. Later arrivals already have both, because away() turns them on before the
// shimmer starts.
void with_boxes(Task* t, bool on)
{
    t->post_update_fn = on ? urmahlullu_post_update : nullptr;
    t->after_hit_fn = on ? urmahlullu_hit : nullptr;
}

// The player's centre (from its room position) less the point (x, y) + (px, py).
float player_dx(const Task* t, float px)
{
    return player_ref->base_x + PLAYER_CENTRE_X - (t->x + px);
}
float player_dy(const Task* t, float py)
{
    return player_ref->base_y + PLAYER_CENTRE_Y - (t->y + py);
}

// ---- states ----

// Arriving (shrink true) or leaving: the silhouette stretches toward its shape or
// away from it while the colours trade white for the picture's own.
void shimmer(Task* t, bool arriving)
{
    // On arrival this holds the silhouette back until the beam has left cell 3. Leaving must end
    // before the rising beam gets back to cell 3, since a finished rise keeps that cell and the
    // shimmer would then stand still for good. It does end in time: both fade by the same step,
    // and the beam still has two middle cells of three updates each to show.
    if (beam_cell(t) >= BEAM_WAITS_FROM)
        return;
    float& sx = t->floats[URMAHLULLU_FLOAT_SCALE_X];
    float& sy = t->floats[URMAHLULLU_FLOAT_SCALE_Y];
    if (arriving) {
        sx = std::min(sx + SCALE_STEP, 1.0f);
        sy = std::max(sy - SCALE_STEP, 1.0f);
    } else {
        sx = std::max(sx - SCALE_STEP, SCALE_X_START);
        sy = std::min(sy + SCALE_STEP, SCALE_Y_START);
    }
    const uint8_t from = arriving ? 0 : FULL, to = arriving ? FULL : 0;
    // Alpha equals the starting value only before the first step of the fade, so the sound plays
    // once.
    if (creature_alpha(t) == from)
        play(SOUND_SHIMMER);
    // The end is tested by equality, so CREATURE_FADE_STEP must divide 255. Alpha and colour move
    // by the same step in opposite directions and finish together: an arrival runs from white at
    // alpha 0 to black at alpha 255.
    if (creature_alpha(t) != to) {
        alphas(t, arriving ? CREATURE_FADE_STEP : -CREATURE_FADE_STEP);
        whites(t, arriving ? -CREATURE_FADE_STEP : CREATURE_FADE_STEP);
        return;
    }
    t->work[CREATURE_WORK_TIMER] = 0;
    if (arriving) {
        t->state = URMAHLULLU_RESTING;
        with_boxes(t, true);
        start_sequence(t);
    } else {
        t->state = URMAHLULLU_AWAY;
        with_boxes(t, false);
    }
}

void away(Task* t)
{
    // The timer is 0 on entry, so the creature returns on the 31st update.
    if (++t->work[CREATURE_WORK_TIMER] <= AWAY_FRAMES)
        return;
    t->work[URMAHLULLU_WORK_PERCH] = rng_below(URMAHLULLU_PERCHES);
    with_boxes(t, true);
    urmahlullu_set_perch(t);
    // Adding the scroll turns the perch's screen position into a room position. The move must come
    // before the side test below, which measures from the new place, and the orientation before
    // facing_seq, which reads it.
    t->x = t->floats[URMAHLULLU_FLOAT_TARGET_X] + t->draw_x;
    t->y = t->floats[URMAHLULLU_FLOAT_TARGET_Y] + t->draw_y;
    beam_start(t, URMAHLULLU_BEAM_FALL);
    const bool right = player_dx(t, CENTRE_X) > 0.0f;
    t->orient = right ? CREATURE_MIRROR : 0;
    t->anim_seq = facing_seq(t, SEQ_REST);
    t->work[CREATURE_WORK_TIMER] = 0;
    sprite_set_colours(&t->sprite, FULL, FULL, FULL, 0);
    t->state = URMAHLULLU_ARRIVING;
}

void resting(Task* t)
{
    // A leap doesn't reset this timer, so rest adds up over several perches and a player who keeps
    // it leaping only delays the breath. With strength level 2 the limit is 150 - 30 = 120, and
    // charging begins on the 121st resting update since the arrival.
    if (++t->work[CREATURE_WORK_TIMER] > t->work[URMAHLULLU_WORK_REST]) {
        t->work[CREATURE_WORK_TIMER] = 0;
        t->anim_seq = facing_seq(t, SEQ_BREATH);
        anim_tween_to_key(model(t), t->anim_seq, 0, uint16_t(t->work[URMAHLULLU_WORK_TWEEN]));
        t->state = URMAHLULLU_CHARGING;
        play(SOUND_CHARGE);
        return;
    }
    // The leap is set off at less than 100 pixels between the centres, compared as squares.
    // Offsets of 60 and 70 give 8500 and start it; 60 and 80 give exactly 10000 and don't.
    const float dx = player_dx(t, CENTRE_X), dy = player_dy(t, CENTRE_Y);
    if (dx * dx + dy * dy < NEAR_SQUARED)
        urmahlullu_plan_jump(t);
    else
        animation_step(t);
}

void leaping(Task* t)
{
    AnimInstance* m = model(t);
    // The creature stays on its perch while the model tweens into the leap. Only when that is done
    // does it move to the foreground depth, which it keeps until it lands.
    if (!plays(m, SEQ_LEAP)) {
        if (m && anim_tween_step(m)) {
            start_sequence(t);
            t->depth = foreground_depth;
            t->z = float(int16_t(t->depth));
        }
        return;
    }
    if (m->key == 0) {
        // The result can be ignored here. If the target is reached before key 0 ends, each further
        // step passes it again and snaps back onto it, so the landing is still reported under the
        // next key.
        urmahlullu_jump_step(t);
        animation_step(t);
    } else if (m->key == KEY_AIR) {
        // The in-air pose holds, frozen, until the landing.
        if (m->counter != 0) {
            animation_step(t);
        } else if (urmahlullu_jump_step(t)) {
            // Until now the model wasn't stepped in this pose, so its counter stayed at 0 and this
            // branch kept running the arc. The animation step below starts the move out of the
            // pose.
            t->depth = object_depth_base + DEPTH_OFFSET;
            t->z = float(int16_t(t->depth));
            animation_step(t);
            play(SOUND_LAND);
            fx_spawn_dust_burst(t, 0, t->x + DUST_X, t->y + DUST_Y, DUST_WIDTH);
        }
    } else if (anim_tween_step(m)) {
        t->anim_seq = facing_seq(t, SEQ_REST);
        start_sequence(t);
        t->state = URMAHLULLU_RESTING;
    }
}

void charging(Task* t)
{
    AnimInstance* m = model(t);
    if (!plays(m, SEQ_BREATH)) {
        if (m && anim_tween_step(m)) {
            start_sequence(t);
            t->floats[URMAHLULLU_FLOAT_RING_ANGLE] = 0.0f;
            // The aim is taken once, when the breath sequence starts, so the fan doesn't follow a
            // player who moves during the charge. Since y grows downward, a player straight above
            // gives -pi/2, which becomes 3 pi/2: urmahlullu_shot_angle sorts angles by quarters
            // from 0 to 2 pi.
            float g = std::atan2(player_dy(t, MOUTH_Y), player_dx(t, MOUTH_X));
            if (g < 0.0f)
                g += TWO_PI;
            t->floats[URMAHLULLU_FLOAT_AIM] = g;
        }
        return;
    }
    int32_t& glow = t->work[URMAHLULLU_WORK_GLOW];
    int32_t& ring = t->work[URMAHLULLU_WORK_RING];
    if (glow < FULL)
        glow += GLOW_STEP;
    if (ring < FULL)
        ring += RING_STEP;
    turn_ring(t);
    if (m->key != KEY_CHARGED) {
        animation_step(t);
    } else if (anim_tween_step(m)) {
        t->work[CREATURE_WORK_TIMER] = 0;
        glow = 0;
        anim_set_key(KEY_FIRE, m);
        anim_tween_next_key(m, pace(t));
        t->work[URMAHLULLU_WORK_SHOTS] = 0;
        play(SOUND_BREATH);
        t->state = URMAHLULLU_FIRING;
    }
}

void fire(Task* t)
{
    const int32_t shot = t->work[URMAHLULLU_WORK_SHOTS];
    // The order of the pushes is the order in which the fireball reads its ints: 0 for its layer,
    // 1 for its speed, 2 for its damage. The angle is its float.
    task_push_int(shot);
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_float(urmahlullu_shot_angle(shot, t->floats[URMAHLULLU_FLOAT_AIM], t->floats[URMAHLULLU_FLOAT_FAN]));
    creature_spawn_at(t->x + MOUTH_X, t->y + MOUTH_Y);
    slot_spawn(t->list, urmahlullu_shot_create);
    play(SOUND_SHOT);
    t->work[URMAHLULLU_WORK_SHOTS] = shot + 1;
}

void firing(Task* t)
{
    int32_t& ring = t->work[URMAHLULLU_WORK_RING];
    if (ring > 0) {
        ring -= RING_STEP;
        turn_ring(t);
    }
    // The shot count is tested first, so the timer stops once the last fireball is out. Counting
    // from 0 until it exceeds 7 puts a shot on every eighth update, the first of them on the
    // eighth.
    if (t->work[URMAHLULLU_WORK_SHOTS] < URMAHLULLU_SHOTS && ++t->work[CREATURE_WORK_TIMER] > SHOT_GAP) {
        t->work[CREATURE_WORK_TIMER] = 0;
        fire(t);
    }
    AnimInstance* m = model(t);
    // Keys 3 and 4 play through. At the key after them the handler waits for one more move to
    // finish and then leaves; without a model it leaves at once, so the state can't get stuck.
    if (m && (m->key == KEY_FIRE || m->key == KEY_FIRE_LAST)) {
        animation_step(t);
    } else if (!m || anim_tween_step(m)) {
        // The breath decides the end: fireballs not yet out stay unfired.
        beam_start(t, URMAHLULLU_BEAM_RISE);
        t->state = URMAHLULLU_LEAVING;
        t->work[CREATURE_WORK_TIMER] = 0;
        ring = 0;
        // Black at full alpha is where the leaving shimmer starts, and it is also what makes the
        // shimmer play its sound.
        sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
    }
}

void dying(Task* t)
{
    // The after-hit step sets this mark at the defeat, so the sound belongs to the first dying
    // update and the timer is then cleared.
    if (t->work[CREATURE_WORK_TIMER] == DYING_FIRST) {
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        t->work[CREATURE_WORK_TIMER] = 0;
    }
    int32_t& ring = t->work[URMAHLULLU_WORK_RING];
    if (ring > RING_DYING_STEP) {
        ring -= RING_DYING_STEP;
        turn_ring(t);
    } else {
        ring = 0;
    }
    AnimInstance* m = model(t);
    if (!plays(m, SEQ_DYING)) {
        if (m && anim_tween_step(m))
            start_sequence(t);
        return;
    }
    // The red byte carries the flash of the last blow. The fade waits until it has died away, and
    // only then are the colours overwritten and the after-hit step removed.
    if (t->sprite.corner_colours[0][0] != 0)
        return;
    sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
    ring = 0;
    t->after_hit_fn = nullptr;
    t->state = URMAHLULLU_FADING;
    play(SOUND_FADE_LOW);
    play(SOUND_FADE_DEEP);
}

void pay_out(Task* t)
{
    creature_item63_release(t);
    // ints[1] goes in the place of the kind and ints[0] in the one after it, each cut to its low
    // byte. The second drop has a fixed kind and passes its value in a different argument.
    drop_spawn(t, t->ints[1] & 0xFF, t->ints[0] & 0xFF, 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    const bool right = facing_right(t);
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(uint8_t(right ? r.variant ^ 1 : r.variant), t->list,
                               right ? t->x + RISING_MIRROR_WIDTH - r.dx : t->x + r.dx, t->y + r.dy);
}

bool fading(Task* t)
{
    return creature_model_long_fade(t, model(t), pay_out);
}

// The next perch away from the player: [perch][right * 2 + above], each a pair
// (A, B); A == B draws no random number.
struct PerchChoice {
    int8_t a, b;
};
constexpr PerchChoice NEXT_PERCH[URMAHLULLU_PERCHES][4] = {
    // right below, right above, left below, left above
    {{3, 1}, {3, 1}, {4, 2}, {4, 2}},
    {{0, 0}, {6, 3}, {0, 0}, {6, 3}},
    {{0, 0}, {7, 4}, {0, 0}, {7, 4}},
    {{1, 1}, {6, 6}, {0, 0}, {6, 5}},
    {{0, 0}, {7, 5}, {2, 2}, {7, 7}},
    {{3, 1}, {6, 6}, {4, 2}, {7, 7}},
    {{1, 1}, {1, 1}, {4, 5}, {4, 5}},
    {{3, 5}, {3, 5}, {2, 2}, {2, 2}},
};

int32_t next_perch(int32_t perch, bool right, bool below)
{
    // Columns 0 and 1 are for a player on the right, 2 and 3 for one on the left, with below
    // before above in each pair. From perch 0 with the player at lower left, column 2 gives {4,
    // 2}, both on the right. The clamp keeps a bad perch number inside the table.
    const PerchChoice c = NEXT_PERCH[std::clamp(perch, 0, URMAHLULLU_PERCHES - 1)][(right ? 0 : 2) + (below ? 0 : 1)];
    if (c.a == c.b)
        return c.a;
    // Five of the ten values lead to a and five to b, so the two perches are equally likely.
    switch (rng_below(10)) {
    case 0:
    case 2:
    case 5:
    case 7:
    case 9:
        return c.a;
    default:
        return c.b;
    }
}

// The sequence of the facing, at the model's current key.
void turn_model(Task* t, uint16_t sequence)
{
    AnimInstance* m = model(t);
    if (!m || m->sequence == sequence)
        return;
    // Setting the sequence starts it from key 0, so the key is saved first and put back. This
    // needs both facings to have matching keys.
    const uint16_t key = m->key;
    anim_set_sequence(sequence, m, 0);
    anim_set_key(key, m);
}

// One turn is enough, because an aim from 0 to 2 pi moves by no more than the fan's 60 degrees.
float wrap(float a)
{
    if (a < 0.0f)
        return a + TWO_PI;
    if (a > TWO_PI)
        return a - TWO_PI;
    return a;
}

}  // namespace

float urmahlullu_shot_angle(int shot, float g, float f)
{
    if (shot == 0 || shot == 3)
        return wrap(g);
    // Shots 1 and 5 take the side toward the nearer horizontal, 2 and 4 the other.
    const bool first_side = shot == 1 || shot == 5;
    // True in the quarters where the nearer horizontal lies at a smaller angle. With g = 0.5, shot
    // 1 gets 0.5 - 1.047 = -0.547, wrapped to 5.736, and shot 2 gets 1.547. With g = 2.0 the
    // nearer horizontal is pi, so shot 1 gets 3.047 and shot 2 gets 0.953.
    const bool minus_first = g < PI / 2.0f || (g >= PI && g <= 3.0f * PI / 2.0f);
    return wrap(first_side == minus_first ? g - f : g + f);
}

void urmahlullu_create(Task* t)
{
    t->ptrs[URMAHLULLU_PTR_MODEL] = anim_create(URMAHLULLU_SET);
    creature_init(t, urmahlullu_look);
    t->y += ARRIVAL_DROP;
    const int32_t s = t->ints[2];
    // A smaller pace means shorter moves. Level 2 gives 1.75 - 0.75 = 1, so a lead-in of 5 and a
    // leap of 30 updates. From level 6 on it is held at 0, and the leap's minimum of 1 keeps
    // plan_jump from dividing by zero.
    const float e = std::max(1.75f - 0.25f * float(s + 1), 0.0f);
    t->floats[URMAHLULLU_FLOAT_PACE] = e;
    t->floats[URMAHLULLU_FLOAT_SCALE_X] = SCALE_X_START;
    t->floats[URMAHLULLU_FLOAT_SCALE_Y] = SCALE_Y_START;
    t->floats[URMAHLULLU_FLOAT_FAN] = FAN;
    t->work[URMAHLULLU_WORK_REST] = 150 - 15 * s;
    t->work[URMAHLULLU_WORK_TWEEN] = uint16_t(int32_t(5.0f * e));
    t->work[URMAHLULLU_WORK_LEAP] = std::max(int32_t(30.0f * e), 1);
    // The creature starts where it was placed, but its first leap is chosen from the row of perch
    // 5.
    t->work[URMAHLULLU_WORK_PERCH] = 5;

    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* b = slot_spawn(t->list, urmahlullu_beam_create);
    t->ptrs[URMAHLULLU_PTR_BEAM] = b;
    t->work[URMAHLULLU_WORK_BEAM_SERIAL] = int32_t(b->serial);
    // This has to follow the spawn, because the beam's own create leaves it idle.
    beam_start(t, URMAHLULLU_BEAM_FALL);

    AnimInstance* m = model(t);
    anim_set_sequence(0, m, 0);
    anim_set_key(0, m);
    anim_tween_next_key(m, e);
}

bool urmahlullu_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case URMAHLULLU_ARRIVING:
        shimmer(t, true);
        break;
    case URMAHLULLU_LEAVING:
        shimmer(t, false);
        break;
    case URMAHLULLU_AWAY:
        away(t);
        break;
    case URMAHLULLU_RESTING:
        resting(t);
        break;
    case URMAHLULLU_LEAPING:
        leaping(t);
        break;
    case URMAHLULLU_CHARGING:
        charging(t);
        break;
    case URMAHLULLU_FIRING:
        firing(t);
        break;
    case URMAHLULLU_DYING:
        dying(t);
        break;
    default:
        if (!fading(t))
            return false;
        break;
    }
    // The draw sizes its vertex batch from this count at four vertices an overlay, so it is taken
    // after the state's handler has changed glow and ring.
    t->work[URMAHLULLU_WORK_OVERLAYS] = (t->work[URMAHLULLU_WORK_GLOW] > 0) + (t->work[URMAHLULLU_WORK_RING] > 0);
    return true;
}

void urmahlullu_set_perch(Task* t)
{
    const UrmahlulluPerch& p = urmahlullu_perches[std::clamp(t->work[URMAHLULLU_WORK_PERCH], 0,
                                                             URMAHLULLU_PERCHES - 1)];
    t->floats[URMAHLULLU_FLOAT_TARGET_X] = p.x;
    t->floats[URMAHLULLU_FLOAT_TARGET_Y] = p.y;
}

void urmahlullu_plan_jump(Task* t)
{
    // A blow plans the leap after the draw, which leaves the screen position in
    // the scroll copy: the arc needs the scroll itself.
    obj_refresh_scroll(t);
    const bool right = player_dx(t, CENTRE_X) > 0.0f;
    const bool below = player_dy(t, CENTRE_Y) > 0.0f;
    t->orient = right ? CREATURE_MIRROR : 0;
    t->work[URMAHLULLU_WORK_PERCH] = next_perch(t->work[URMAHLULLU_WORK_PERCH], right, below);
    urmahlullu_set_perch(t);

    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const float tx = t->floats[URMAHLULLU_FLOAT_TARGET_X], ty = t->floats[URMAHLULLU_FLOAT_TARGET_Y];
    const float d = tx - sx;
    float& apex_x = t->floats[URMAHLULLU_FLOAT_APEX_X];
    float& apex_y = t->floats[URMAHLULLU_FLOAT_APEX_Y];
    float& a = t->floats[URMAHLULLU_FLOAT_CURVE];
    if (std::fabs(d) < 1.0f) {
        // No width to arc over: it lands on the target at its first step.
        apex_x = tx;
        apex_y = ty;
        a = 0.0f;
        t->floats[URMAHLULLU_FLOAT_STEP_X] = 0.0f;
    } else {
        // The arc is y = a (x - apex_x)^2 + apex_y through both start and target, with the apex
        // nearer the higher end. From perch 0 (260, 4) to perch 3 (140, 164), d is -120, apex_x is
        // 260 - 36 = 224, a is 160 / (7056 - 1296) = 0.0278 and apex_y is 4 - 36 = -32. The
        // divisor is 0.4 d^2 in size, so it can't be zero here.
        apex_x = sx + (ty > sy ? APEX_LOWER : APEX_HIGHER) * d;
        a = (ty - sy) / ((tx - apex_x) * (tx - apex_x) - (sx - apex_x) * (sx - apex_x));
        apex_y = sy - a * (sx - apex_x) * (sx - apex_x);
        t->floats[URMAHLULLU_FLOAT_STEP_X] = d / float(t->work[URMAHLULLU_WORK_LEAP]);
    }

    t->anim_seq = facing_seq(t, SEQ_LEAP);
    // The model first takes the resting sequence of the new facing, so that the tween into the
    // leap starts from a pose already turned the right way.
    turn_model(t, facing_seq(t, SEQ_REST));
    anim_tween_to_key(model(t), t->anim_seq, 0, uint16_t(t->work[URMAHLULLU_WORK_TWEEN]));
    play(SOUND_LEAP);
    t->state = URMAHLULLU_LEAPING;
}

bool urmahlullu_jump_step(Task* t)
{
    const float vx = t->floats[URMAHLULLU_FLOAT_STEP_X];
    const float tx = t->floats[URMAHLULLU_FLOAT_TARGET_X];
    t->x += vx;
    const float sx = t->x - t->draw_x;
    // The landing comes on the step that passes the target, and the position is then set exactly
    // so that rounding doesn't build up over many leaps. A zero step lands at once.
    if (vx == 0.0f || (vx > 0.0f && sx > tx) || (vx < 0.0f && sx < tx)) {
        t->x = t->draw_x + tx;
        t->y = t->draw_y + t->floats[URMAHLULLU_FLOAT_TARGET_Y];
        return true;
    }
    const float off = t->floats[URMAHLULLU_FLOAT_APEX_X] - sx;
    t->y = t->floats[URMAHLULLU_FLOAT_CURVE] * off * off + t->floats[URMAHLULLU_FLOAT_APEX_Y] + t->draw_y;
    return false;
}

bool urmahlullu_hit(Task* t)
{
    // The state is saved before the blow is handled, since a defeat changes it. Only a creature
    // that was resting answers a blow with a leap.
    const int32_t state = t->state;
    const HitRule rule = {
        .spark = HURT,
        .spark_kind = 1,
        // The silhouette's white lives in the colour bytes: no flash fades there.
        .flash_decay = uint8_t(state >= URMAHLULLU_AWAY ? CREATURE_FLASH_CHANNELS : 0),
        .guard_sound = true,
        // A blow on the weapon target of the silhouette only rings.
        .before_damage = [](Task* c, int32_t damage) { return c->attack_hit == 1 ? 0 : damage; },
        .dying_state = URMAHLULLU_DYING,
        .defeat_kind = -1,
        .item63 = true,
    };
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::hurt:
        if (state == URMAHLULLU_RESTING)
            urmahlullu_plan_jump(t);
        break;
    case CreatureHit::defeated: {
        t->anim_seq = facing_seq(t, SEQ_DYING);
        AnimInstance* m = model(t);
        // The mouth takes its dying pose at once, while the other parts tween there over 30
        // frames. If no such pose is found, the mouth keeps its present one.
        AnimPartState* mouth = m ? m->parts_by_id[URMAHLULLU_PART_MOUTH] : nullptr;
        if (const AnimPose* pose = mouth ? anim_find_pose(t->anim_seq, m, URMAHLULLU_PART_MOUTH, 0) : nullptr)
            mouth->pose = pose;
        anim_tween_to_key(m, t->anim_seq, 0, DYING_TWEEN);
        t->work[CREATURE_WORK_TIMER] = DYING_FIRST;
        // The glow goes out at once; the ring is left for the dying state to fade.
        t->work[URMAHLULLU_WORK_GLOW] = 0;
        break;
    }
    default:
        break;
    }
    return true;
}

void urmahlullu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const int32_t contact = t->ints[4];
    switch (t->state) {
    case URMAHLULLU_ARRIVING:
    case URMAHLULLU_LEAVING: {
        // An invisible silhouette registers nothing. Once it shows, the same rectangle is both a
        // weapon target and an attack, so it can hurt the player while blows on it do no damage.
        if (creature_alpha(t) == 0)
            return;
        const float x = t->x - t->draw_x + HURT.x, y = t->y - t->draw_y + HURT.y;
        hitbox_add(0, t, x, y, HURT.width, HURT.height, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, t, x, y, HURT.width, HURT.height, contact, HITBOX_CREATURE_ATTACK);
        return;
    }
    case URMAHLULLU_AWAY:
        return;
    default:
        creature_register_pair(t, HURT, contact);
    }
}

void urmahlullu_draw(Task* t)
{
    AnimInstance* m = model(t);
    // This relies on arriving and leaving being the two lowest states, as does the flash test in
    // urmahlullu_hit.
    if (t->state <= URMAHLULLU_LEAVING) {
        if (creature_alpha(t) == 0)
            return;
        obj_refresh_scroll(t);
        SpriteRecord& s = t->sprite;
        sprite_bind_texture(&s);
        gx_set_blend_preset(4);
        gx_begin(0x80, 4);
        sprite_set_uv_keep_size(&s, SILHOUETTE_U, SILHOUETTE_V, SILHOUETTE_W, SILHOUETTE_H);
        // The scaled picture stays centred in the 120 wide box and keeps its lower edge at 6 + 110
        // = 116, where the beam and the landing dust also sit. At height scale 1.8 it is 198 high
        // and starts at -82.
        s.width = SILHOUETTE_W * t->floats[URMAHLULLU_FLOAT_SCALE_X];
        s.height = SILHOUETTE_H * t->floats[URMAHLULLU_FLOAT_SCALE_Y];
        sprite_emit_quad(&s, t->x - t->draw_x + (SILHOUETTE_BOX - s.width) / 2.0f,
                         t->y - t->draw_y + SILHOUETTE_TOP + SILHOUETTE_H - s.height, t->z, creature_alpha(t),
                         t->orient);
        gx_end();
        return;
    }
    gx_set_blend_preset(2);
    if (t->state == URMAHLULLU_FADING) {
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        // The fade's stage settings are replaced here so that they don't carry over to what is
        // drawn next.
        gx_set_texture_factor(0);
        gx_set_texture_stage_preset(2);
    } else {
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }

    const int32_t overlays = t->work[URMAHLULLU_WORK_OVERLAYS];
    if (overlays < 1)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    SpriteRecord& s = t->sprite;
    // The overlays share the sprite whose red holds the blow's flash. Red is set to 0 for them and
    // restored afterwards, because the dying state waits for the real value to run out.
    const uint8_t red = s.corner_colours[0][0];
    for (auto& c : s.corner_colours)
        c[0] = 0;
    gx_set_blend_preset(4);
    gx_begin(0x80, uint32_t(4 * overlays));
    if (const int32_t glow = t->work[URMAHLULLU_WORK_GLOW]; glow > 0) {
        const GuardianPartPose mouth = guardian_part_pose(m, URMAHLULLU_PART_MOUTH);
        sprite_set_uv_rect(&s, GLOW_U, GLOW_V, GLOW_W, GLOW_H);
        math_set_rotation_about(mouth.angle, mouth.x + sx, mouth.y + sy);
        sprite_emit_quad_transformed(&s, mouth.x + sx - GLOW_W / 2.0f, mouth.y + sy - GLOW_H / 2.0f, t->z,
                                     uint8_t(std::min(glow, 255)), t->orient);
    }
    if (const int32_t ring = t->work[URMAHLULLU_WORK_RING]; ring > 0) {
        const bool right = facing_right(t);
        sprite_set_uv_rect(&s, RING_U, RING_V, RING_SIZE, RING_SIZE);
        // The pivot is the middle of the 116 wide ring: 7 + 58 = 65 facing right, -3 + 58 = 55
        // facing left.
        math_set_rotation_about(t->floats[URMAHLULLU_FLOAT_RING_ANGLE], sx + (right ? 65.0f : 55.0f), sy + 65.0f);
        sprite_emit_quad_transformed(&s, sx + (right ? 7.0f : -3.0f), sy + 7.0f, t->z, uint8_t(std::min(ring, 255)),
                                     0);
    }
    gx_end();
    for (auto& c : s.corner_colours)
        c[0] = red;
}

// ---- the fireball ----

void urmahlullu_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->layer = SHOT_LAYER + t->ints[0];
    t->floats[URMAHLULLU_SHOT_FLOAT_SCALE] = SHOT_SCALE_START;
    t->floats[URMAHLULLU_SHOT_FLOAT_HALF] = SHOT_HALF;
    // Level 2 gives 3 x 2.45 = 7.35 pixels an update.
    t->floats[URMAHLULLU_SHOT_FLOAT_SPEED] = float(t->ints[1] + 1) * SHOT_SPEED_STEP;
}

bool urmahlullu_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    const float angle = t->floats[URMAHLULLU_SHOT_FLOAT_ANGLE], speed = t->floats[URMAHLULLU_SHOT_FLOAT_SPEED];
    t->x += std::cos(angle) * speed;
    t->y += std::sin(angle) * speed;
    float& scale = t->floats[URMAHLULLU_SHOT_FLOAT_SCALE];
    scale += SHOT_GROWTH;
    // The half size follows the growing scale, so the fireball ends only when its whole picture is
    // off the screen. After the first update the scale is 0.52 and the half size 28.6.
    const float half = t->floats[URMAHLULLU_SHOT_FLOAT_HALF] = SHOT_HALF * scale;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    return sx >= -half && sx <= SCREEN_W + half && sy >= -half && sy <= SCREEN_H + half;
}

void urmahlullu_shot_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // The attack box is 80 wide at full scale against the picture's 110, so the rim of the flame
    // doesn't hurt.
    const float side = SHOT_BOX * t->floats[URMAHLULLU_SHOT_FLOAT_SCALE];
    hitbox_add(0, t, t->x - t->draw_x - side / 2.0f, t->y - t->draw_y - side / 2.0f, side, side, t->ints[2],
               HITBOX_CREATURE_ATTACK);
}

void urmahlullu_shot_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float half = t->floats[URMAHLULLU_SHOT_FLOAT_HALF];
    const float sy = t->y - t->draw_y;
    if (sy - half < WIDE_ABOVE || sy + half > WIDE_BELOW)
        gx_set_viewport(0, 0, int16_t(SCREEN_W), int16_t(SCREEN_H));
    gx_set_blend_preset(4);
    const float scale = t->floats[URMAHLULLU_SHOT_FLOAT_SCALE];
    anim_draw_cell(URMAHLULLU_SET, URMAHLULLU_CELL_SHOT, t, 0, scale, scale, 0.0f, 0.0f, -half, -half);
}

// ---- the beam ----

namespace {

// The beam's look has no queue function, so the beam stays undrawn until this sets both callbacks.
void beam_show(Task* b, bool on)
{
    b->queue_draw_fn = on ? drawq_enqueue_layered : nullptr;
    b->draw_fn = on ? urmahlullu_beam_draw : nullptr;
}

void beam_cell_at(Task* b, uint16_t cell, Offset at)
{
    b->anim_seq = cell;
    b->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_X] = at.x;
    b->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_Y] = at.y;
    b->work[URMAHLULLU_BEAM_WORK_TIMER] = 0;
}

// A middle cell held for three updates, then the next one.
void beam_hold(Task* b, uint16_t next, Offset at)
{
    if (++b->work[URMAHLULLU_BEAM_WORK_TIMER] > BEAM_HOLD)
        beam_cell_at(b, next, at);
}

void beam_falling(Task* b)
{
    float& oy = b->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_Y];
    switch (b->anim_seq) {
    case 3:
        oy += BEAM_SPEED;
        // From -596 at 26 an update, the 15th step reaches -206 and passes -220. The change to
        // cell 2 also lets the waiting creature start its shimmer.
        if (oy > BEAM_HIGH.y)
            beam_cell_at(b, 2, BEAM_HIGH);
        break;
    case 2:
        beam_hold(b, 1, BEAM_MID);
        break;
    case 1:
        beam_hold(b, 0, BEAM_LOW);
        break;
    default:
        if (creature_alpha(b) > 0)
            alphas(b, -CREATURE_FADE_STEP);
        else
            b->state = URMAHLULLU_BEAM_DONE;
        break;
    }
}

void beam_rising(Task* b)
{
    float& oy = b->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_Y];
    switch (b->anim_seq) {
    case 0:
        if (creature_alpha(b) < FULL)
            alphas(b, CREATURE_FADE_STEP);
        else
            beam_cell_at(b, 1, BEAM_MID);
        break;
    case 1:
        beam_hold(b, 2, BEAM_HIGH);
        break;
    case 2:
        // The top cell takes over at the present height, -220, and not at its falling start, so it
        // climbs from there. It passes -596 on the 15th step, at -610.
        beam_hold(b, 3, {BEAM_TOP.x, oy});
        break;
    default:
        oy -= BEAM_SPEED;
        if (oy < BEAM_TOP.y)
            b->state = URMAHLULLU_BEAM_DONE;
        break;
    }
}

void beam_place(Task* b, const Task* c)
{
    b->x = c->x;
    b->y = c->y + BEAM_Y;
}

}  // namespace

void urmahlullu_beam_create(Task* t)
{
    Task* creature = static_cast<Task*>(t->ptrs[0]);
    creature_init(t, beam_look);
    t->anim_seq = 3;
    t->state = URMAHLULLU_BEAM_IDLE;
    creature_hold_parent(t, creature, BEAM_PARENT);
}

bool urmahlullu_beam_update(Task* t)
{
    // The beam ends itself when its creature is gone, so the creature needn't destroy it.
    const Task* c = TaskRef(t->ptrs[BEAM_PARENT.ptr], t->work[BEAM_PARENT.serial]).get();
    if (!c)
        return false;
    switch (t->state) {
    case URMAHLULLU_BEAM_FALL:
        // The position is copied only when a fall or rise begins, so a beam already under way
        // stays where it started even if the creature moves.
        beam_place(t, c);
        sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
        beam_cell_at(t, 3, BEAM_TOP);
        beam_show(t, true);
        t->state = URMAHLULLU_BEAM_FALLING;
        break;
    case URMAHLULLU_BEAM_RISE:
        beam_place(t, c);
        sprite_set_colours(&t->sprite, 0, 0, 0, 0);
        beam_cell_at(t, 0, BEAM_LOW);
        beam_show(t, true);
        t->state = URMAHLULLU_BEAM_RISING;
        break;
    case URMAHLULLU_BEAM_FALLING:
        beam_falling(t);
        break;
    case URMAHLULLU_BEAM_RISING:
        beam_rising(t);
        break;
    case URMAHLULLU_BEAM_DONE:
        beam_show(t, false);
        t->state = URMAHLULLU_BEAM_IDLE;
        break;
    default:
        break;
    }
    return true;
}

void urmahlullu_beam_draw(Task* t)
{
    gx_set_blend_preset(4);
    gx_set_viewport(0, 0, int16_t(SCREEN_W), int16_t(SCREEN_H));
    anim_draw_cell(URMAHLULLU_SET, uint16_t(URMAHLULLU_CELL_BEAM + t->anim_seq), t, 0, 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_X], t->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_Y]);
}
