/*
 * Runs a large creature that fades in, walks until a wall turns it, charges up a glow, flies
 * between changing target points and lands again, until defeat makes it collapse, dissolve and pay
 * out its drops. The update function dispatches on the state, and the state functions choose the
 * next state and sequence themselves. One work slot serves in turn as the walking idle count, the
 * flight phase and the defeat mark, so a state change has to leave in it what the next state
 * expects. The glow level ties the rest together: it gates take-off, selects which hitboxes are
 * posted and decides whether the glow is drawn.
 */
#include "creatures/kuusarikku.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr uint8_t FULL = 255;
// Must divide 255 exactly: the fades step unsigned bytes and test for exactly 255 and 0, so 51
// steps cover the range without wrapping.
constexpr int FADE_STEP = 5;
constexpr int GLOW_UP = 5, GLOW_DOWN = 15;
constexpr int32_t GLOW_CHARGED = 254;  // takes off once the glow exceeds this
constexpr int32_t GLOW_CELL_HOLD = 2, GLOW_CELLS = 4;
constexpr float GLOW_TURN = 14.0f;
constexpr int32_t WING_HOLD = 3, WING_KEYS = 3;
// Taken off the idle count after a failed draw, so the next draw comes 30 walking updates later.
constexpr int32_t MISS_BACK = 30;
constexpr int32_t BLOWS_HURRY = 20;
constexpr uint16_t KEY_TURNED = 5, KEY_FLIGHT_AFTER_TURN = 3, KEY_WIND_TOP = 2, KEY_SLIDE_END = 2;
constexpr float STEP_X = 0.35f, STEP_Y_APPROACH = 0.35f, STEP_Y_ROAM = 0.75f;
// A squared distance: the target counts as reached within 50 units.
constexpr float NEAR_TARGET = 2500.0f;
constexpr int32_t TARGET_EVERY = 60;
// The low limit serves both the left and the top edge of the screen.
constexpr float HELD_LOW = -55.0f, HELD_RIGHT = 595.0f, HELD_BOTTOM = 425.0f;
constexpr float SLIDE_LOSS = 0.085f;
constexpr int32_t DEFEAT_TWEEN = 60;
constexpr int32_t DEFEAT_MARK = 255;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr int16_t DUST_COUNT = 32;

// The walking box, and the box of the blows.
constexpr float WALK_X = 27, WALK_Y = 70, WALK_W = 56, WALK_H = 40;
// The left offset mirrors the right one about x + 55: the right-facing box spans 17 to 80, and 110
// - 80 = 30.
constexpr float BOX_RIGHT = 17, BOX_LEFT = 30, BOX_Y = 60, BOX_W = 63, BOX_H = 50;
constexpr CreatureRect SPARK = {30, 50, 60, 66};
constexpr float CENTRE_X = 55, CENTRE_Y = 68;

constexpr CreatureSound SOUND_APPEAR = {135, 1.0f, -100.0f};
constexpr CreatureSound SOUND_APPEAR_LOW = {78, 1.0f, -550.0f};
constexpr CreatureSound SOUND_WIND = {113, 1.0f, -175.0f};
constexpr CreatureSound SOUND_TAKE_OFF = {126, 1.0f, -325.0f};
constexpr CreatureSound SOUND_WINGS = {126, 125.0f / 127.0f, -100.0f};
constexpr CreatureSound SOUND_AIR = {40, 120.0f / 127.0f, -175.0f};
constexpr CreatureSound SOUND_LAND = {125, 1.0f, -325.0f};
constexpr CreatureSound SOUND_TURN = {157, 1.0f, -225.0f};
constexpr CreatureSound SOUND_FADE = {135, 1.0f, -225.0f};
constexpr int SOUND_ROAR = 135;
constexpr int SOUND_DEFEAT = 8;

// Sequences, the left-facing one first.
enum : uint16_t {
    SEQ_WALK = 0,
    SEQ_TURN = 2,
    SEQ_WIND = 4,
    SEQ_FLY = 6,
    SEQ_DEFEAT = 8,
    SEQ_WINGS = 10,
};

// The glow's pictures on the area picture.
constexpr float RAY_U = 120, RAY_V = 360, RAY_W = 120, RAY_H = 60;
constexpr float RING_U = 620, RING_V = 270, RING_SIZE = 100;

// The rising sprites of the payout, facing right (the left ones mirrored about x + 55).
struct Rising {
    float dx, dy;
    uint8_t variant;
};
constexpr Rising RISING[8] = {{85, 63, 0}, {52, 68, 2}, {40, 66, 3}, {25, 62, 1},
                              {53, 78, 0}, {25, 79, 1}, {60, 94, 3}, {29, 101, 2}};
// Twice the mirror axis of 55, so a sprite at dx 85 facing right appears at 110 - 85 = 25 facing
// left.
constexpr float MIRROR_SUM = 110.0f;
constexpr float DROP_RIGHT = 49, DROP_LEFT = 61, DROP_Y = 73, DROP_W = 20;

// The target's screen height by the row of the screen height and the draw's group.
constexpr float TARGET_Y[5][4] = {
    {90, 10, 250, 170}, {90, 10, 330, 170}, {330, 10, 250, 90}, {330, 250, 10, 170}, {90, 170, 250, 330}};

const CreatureLook look = {
    .colour = {255, 255, 255, 0},
    .facing_param = -1,
    .work_slots = KUUSARIKKU_WORK_SLOTS,
    .float_slots = KUUSARIKKU_FLOAT_SLOTS,
    .update = kuusarikku_update,
    .draw = kuusarikku_draw,
    .destroy = obj_destroy_free_anim_p0,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[KUUSARIKKU_PTR_MODEL]);
}
bool right(const Task* t)
{
    return t->work[KUUSARIKKU_WORK_FACING] != 0;
}
float pace(const Task* t)
{
    return t->floats[KUUSARIKKU_FLOAT_PACE];
}
// Relies on the sequences coming in pairs, left then right: winding up is 4 facing left and 5
// facing right.
uint16_t facing_seq(const Task* t, uint16_t left)
{
    return uint16_t(left + (right(t) ? 1 : 0));
}
uint16_t sequence(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->sequence : 0;
}
// Tests the sequence the model is really playing, not anim_seq, which is set ahead while a blend
// toward it is still running.
bool in(const Task* t, uint16_t left)
{
    const uint16_t s = sequence(t);
    return s == left || s == left + 1;
}
uint16_t key(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}
// Also advances the tween by one step, so call it at most once per update. Without a model it
// reports completion, so waiting states don't stall here.
bool tween_done(Task* t)
{
    AnimInstance* m = model(t);
    return !m || anim_tween_step(m);
}
// Sequence `seq` (or 0) from key 0, moving on at the speed.
void start(Task* t, uint16_t seq, float speed)
{
    creature_play_sequence(model(t), seq);
    if (AnimInstance* m = model(t))
        anim_tween_next_key(m, speed);
}
// On a completed tween, the next key and the move toward the one after.
bool animation_step(Task* t, float speed)
{
    if (!tween_done(t))
        return false;
    creature_model_set_key(model(t), uint16_t(key(t) + 1), speed);
    return true;
}

// Keeps the sorting depth and the drawing z in step; the z goes through 16 bits, as draw_glow
// passes it straight to the quads.
void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}

void glow_down(Task* t)
{
    int32_t& g = t->work[KUUSARIKKU_WORK_GLOW];
    g = std::max(g - GLOW_DOWN, 0);
}

float step_toward(float v, float step, bool up, float limit)
{
    return up ? std::min(v + step, limit) : std::max(v - step, -limit);
}

// Two fades in a row: alpha climbs from 0 to 255, then the three colour channels fall from 255 to
// 0. Corner 0 stands for all four corners, since they are changed together.
void appearing(Task* t)
{
    uint8_t(&c)[4] = t->sprite.corner_colours[0];
    if (c[3] < FULL) {
        // True on the first update alone, because alpha rises straight after; this makes the
        // sounds play once.
        if (c[3] == 0) {
            creature_play(SOUND_APPEAR);
            creature_play(SOUND_APPEAR_LOW);
        }
        for (auto& k : t->sprite.corner_colours)
            k[3] = uint8_t(k[3] + FADE_STEP);
        return;
    }
    if (c[0] == 0)
        return;
    for (auto& k : t->sprite.corner_colours)
        for (int ch = 0; ch < 3; ch++)
            k[ch] = uint8_t(k[ch] - FADE_STEP);
    if (c[0] != 0)
        return;
    // Installed only now, so while it appears it posts no hitboxes from here and runs no hit
    // handling.
    t->post_update_fn = kuusarikku_post_update;
    t->after_hit_fn = kuusarikku_hit;
    t->state = KUUSARIKKU_WALKING;
    sprite_set_colours(&t->sprite, 0, 0, 0, FULL);
}

// Counts idle updates and, past the wait, draws one of ten numbers: three of them start the
// wind-up, the others postpone the next draw. An update that draws does not walk. Otherwise it
// moves ahead, and a nonzero result from the move starts a turn.
void walking(Task* t)
{
    glow_down(t);
    int32_t& idle = t->work[KUUSARIKKU_WORK_IDLE];
    if (++idle > t->work[KUUSARIKKU_WORK_IDLE_WAIT]) {
        switch (rng_below(10)) {
        case 1:
        case 3:
        case 8:
            idle = 0;
            t->state = KUUSARIKKU_WINDING_UP;
            creature_play(SOUND_WIND);
            // Remembered here because the model first blends toward the wind-up; winding_up starts
            // this sequence once the blend is done.
            t->anim_seq = facing_seq(t, SEQ_WIND);
            t->floats[KUUSARIKKU_FLOAT_GLOW_ANGLE] = 0.0f;
            for (int w : {2, 3, 4, 5, 9})
                t->work[w] = 0;
            creature_model_tween_to(model(t), t->anim_seq, 0, t->work[KUUSARIKKU_WORK_BLEND]);
            set_depth(t, foreground_depth);
            break;
        default:
            idle -= MISS_BACK;
            break;
        }
        return;
    }
    if (coll_move_simple(uint8_t(right(t)), t, t->floats[KUUSARIKKU_FLOAT_WALK], WALK_X, WALK_Y, WALK_W, WALK_H) != 0) {
        // The turn sequence is chosen by the old facing, so it must be picked before the facing is
        // flipped. In flight the flip comes at the end of the turn instead.
        creature_play_sequence(model(t), facing_seq(t, SEQ_TURN));
        t->work[KUUSARIKKU_WORK_FACING] ^= 1;
        t->state = KUUSARIKKU_TURNING;
        if (AnimInstance* m = model(t))
            anim_tween_next_key(m, pace(t));
        return;
    }
    animation_step(t, pace(t));
}

void turning(Task* t)
{
    if (!tween_done(t))
        return;
    if (key(t) == KEY_TURNED) {
        // No new move: the walk's first key holds until the old move's length runs out.
        creature_play_sequence(model(t), facing_seq(t, SEQ_WALK));
        t->state = KUUSARIKKU_WALKING;
        return;
    }
    creature_model_set_key(model(t), uint16_t(key(t) + 1), pace(t));
}

// Resets the whole flight: speeds, target timer, sound count and phase. The idle slot becomes the
// flight phase, and 0 means the run-up in the direction it faces.
void take_off(Task* t)
{
    t->state = KUUSARIKKU_FLYING;
    se_play(SOUND_ROAR, CREATURE_SOUND_PRIORITY);
    creature_play(SOUND_TAKE_OFF);
    t->anim_seq = facing_seq(t, SEQ_FLY);
    creature_play_sequence(model(t), t->anim_seq);
    t->floats[KUUSARIKKU_FLOAT_VX] = 0.0f;
    t->floats[KUUSARIKKU_FLOAT_VY] = 0.0f;
    t->work[KUUSARIKKU_WORK_TARGET_TIMER] = 0;
    t->work[KUUSARIKKU_WORK_IDLE] = 0;
    t->work[KUUSARIKKU_WORK_FLIGHT_SOUND] = 0;
    kuusarikku_pick_target(t);
}

// The glow climbs by 5 per update, 51 updates from 0 to 255, while the animation goes to key 2 and
// holds there. Take-off needs both the full glow and a finished tween.
void winding_up(Task* t)
{
    int32_t& glow = t->work[KUUSARIKKU_WORK_GLOW];
    glow = std::min(glow + GLOW_UP, 255);
    if (!in(t, SEQ_WIND)) {
        if (tween_done(t))
            start(t, t->anim_seq, pace(t));
        return;
    }
    if (key(t) < KEY_WIND_TOP) {
        animation_step(t, pace(t));
        kuusarikku_beat_wings(t);
        return;
    }
    // Returns before stepping the tween, so at the top key the pose and the wings stand still
    // until the glow is full.
    if (glow <= GLOW_CHARGED)
        return;
    if (tween_done(t))
        take_off(t);
    else
        kuusarikku_beat_wings(t);
}

// Three phases. Phase 0 speeds up sideways as it faces until the limit; at level 0 that takes 9
// steps of 0.35 to reach 2.89. Phase 1 steers to the first target. Phase 2 roams with a stronger
// vertical pull, taking a new target on every 61st update; landing is possible only then.
void flight_velocity(Task* t)
{
    float& vx = t->floats[KUUSARIKKU_FLOAT_VX];
    float& vy = t->floats[KUUSARIKKU_FLOAT_VY];
    const float lx = t->floats[KUUSARIKKU_FLOAT_LIMIT_X], ly = t->floats[KUUSARIKKU_FLOAT_LIMIT_Y];
    const float tx = t->floats[KUUSARIKKU_FLOAT_TARGET_X], ty = t->floats[KUUSARIKKU_FLOAT_TARGET_Y];
    int32_t& phase = t->work[KUUSARIKKU_WORK_IDLE];
    switch (phase) {
    case 0:
        vx = step_toward(vx, STEP_X, right(t), lx);
        // An exact comparison works because step_toward clamps to the limit itself.
        if (std::fabs(vx) >= lx)
            phase = 1;
        return;
    case 1: {
        vx = step_toward(vx, STEP_X, tx >= t->x, lx);
        vy = step_toward(vy, STEP_Y_APPROACH, ty >= t->y, ly);
        const float dx = tx - t->x, dy = ty - t->y;
        if (dx * dx + dy * dy < NEAR_TARGET) {
            kuusarikku_pick_target(t);
            phase = 2;
        }
        return;
    }
    default:
        vx = step_toward(vx, STEP_X, tx >= t->x, lx);
        vy = step_toward(vy, STEP_Y_ROAM, ty >= t->y, ly);
        if (++t->work[KUUSARIKKU_WORK_TARGET_TIMER] > TARGET_EVERY) {
            t->work[KUUSARIKKU_WORK_TARGET_TIMER] = 0;
            kuusarikku_pick_target(t);
        }
        return;
    }
}

// The landing test: true when it landed.
bool try_landing(Task* t, float sx, float sy)
{
    // Landing needs the roaming phase, a downward speed and a position well inside the screen, so
    // it can't settle during the run-up or at an edge.
    const float vy = t->floats[KUUSARIKKU_FLOAT_VY];
    if (t->work[KUUSARIKKU_WORK_IDLE] < 2 || !(vy > 0.0f) || !(sx > 40.0f && sx < 530.0f) ||
        !(sy > 10.0f && sy < 340.0f))
        return false;
    // A negative distance means the feet, 110 below y, have sunk into the floor; adding it to y
    // later lifts them back onto the surface.
    const float d = coll_floor_distance(nullptr, t, 50.0f, 70.0f, 9, 40);
    if (!(d < 0.0f))
        return false;
    // Both tests are made at the lifted position: a strip of 20 by 5 under the feet must be solid,
    // and the body box must be free. That box ends at 108, two units above the feet, so the floor
    // itself does not count as an obstacle.
    const bool floor = (coll_rect_solid(sx + 45.0f, sy + d + 110.0f, 20, 5) & 0x80) != 0;
    const bool room = (coll_rect_solid(sx + 27.0f, sy + d + 70.0f, 56, 38) & 0x80) == 0;
    if (!floor || !room) {
        // A poor landing place sends it off to another target instead of letting it try the same
        // spot again.
        kuusarikku_pick_target(t);
        return false;
    }
    t->y += d;
    if (AnimInstance* m = model(t))
        anim_tween_next_key(m, pace(t));
    kuusarikku_beat_wings(t);
    set_depth(t, object_depth_base + 6);
    float& vx = t->floats[KUUSARIKKU_FLOAT_VX];
    if (vx < 0.0f)
        fx_spawn_dust_burst_n(t, DUST_COUNT, 4, t->x + 75.0f, t->y + 110.0f, 60.0f);
    else
        fx_spawn_dust_burst_n(t, DUST_COUNT, 3, t->x + 35.0f, t->y + 110.0f, 60.0f);
    // The slide passes direction and speed separately to the collision move, so the sign is
    // dropped, but only after the dust has used it to choose its side.
    vx = std::fabs(vx);
    t->state = KUUSARIKKU_LANDING;
    creature_play(SOUND_LAND);
    return true;
}

// Moves first and animates afterwards, so it keeps steering while it turns. The flight sequence
// itself is not stepped in the air; the motion comes from the borrowed wing pictures.
void flying(Task* t)
{
    const int32_t n = ++t->work[KUUSARIKKU_WORK_FLIGHT_SOUND];
    if (n % 10 == 0)
        creature_play(SOUND_WINGS);
    if (n % 25 == 0)
        creature_play(SOUND_AIR);
    flight_velocity(t);
    t->x += t->floats[KUUSARIKKU_FLOAT_VX];
    t->y += t->floats[KUUSARIKKU_FLOAT_VY];
    // Clamped in screen coordinates and converted back, which keeps it near the view even when the
    // view scrolls.
    const float sx = std::clamp(t->x - t->draw_x, HELD_LOW, HELD_RIGHT);
    const float sy = std::clamp(t->y - t->draw_y, HELD_LOW, HELD_BOTTOM);
    t->x = sx + t->draw_x;
    t->y = sy + t->draw_y;

    if (in(t, SEQ_TURN)) {
        if (!tween_done(t))
            return;
        if (key(t) < KEY_TURNED) {
            creature_model_set_key(model(t), uint16_t(key(t) + 1), 0.5f * pace(t));
            return;
        }
        // Flipped when the turn ends, so the turn keeps its old facing throughout; the flight
        // sequence then resumes at key 3.
        t->work[KUUSARIKKU_WORK_FACING] ^= 1;
        t->anim_seq = facing_seq(t, SEQ_FLY);
        creature_play_sequence(model(t), t->anim_seq);
        anim_set_key(KEY_FLIGHT_AFTER_TURN, model(t));
        return;
    }
    if (!in(t, SEQ_FLY))
        return;
    if (try_landing(t, sx, sy))
        return;
    const float vx = t->floats[KUUSARIKKU_FLOAT_VX];
    // Compares the speed with the facing: steering toward a target behind it reverses the speed
    // first, and the turn follows.
    if ((right(t) && vx < 0.0f) || (!right(t) && vx > 0.0f)) {
        creature_play_sequence(model(t), facing_seq(t, SEQ_TURN));
        if (AnimInstance* m = model(t))
            anim_tween_next_key(m, 0.5f * pace(t));
        creature_play(SOUND_TURN);
    }
    kuusarikku_beat_wings(t);
}

// Slides to a stop while the glow fades. The speed drops by 0.085 per update, so the level 0 limit
// of 2.89 lasts about 34 updates. Key 2 is held until the slide is over, and then walking starts
// with a fresh idle count.
void landing(Task* t)
{
    glow_down(t);
    float& vx = t->floats[KUUSARIKKU_FLOAT_VX];
    vx -= SLIDE_LOSS;
    if (vx < 0.0f)
        vx = 0.0f;
    else
        coll_move_simple(uint8_t(right(t)), t, vx, WALK_X, WALK_Y, WALK_W, WALK_H);
    if (key(t) != KEY_SLIDE_END) {
        animation_step(t, pace(t));
        return;
    }
    if (vx == 0.0f && tween_done(t)) {
        t->anim_seq = facing_seq(t, SEQ_WALK);
        start(t, t->anim_seq, pace(t));
        t->work[KUUSARIKKU_WORK_IDLE] = 0;
        t->state = KUUSARIKKU_WALKING;
    }
}

void collapsing(Task* t)
{
    // The mark left by kuusarikku_hit; clearing it at once makes the defeat sound play a single
    // time.
    if (t->work[KUUSARIKKU_WORK_IDLE] == DEFEAT_MARK) {
        t->work[KUUSARIKKU_WORK_IDLE] = 0;
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
    }
    // A defeat in mid-turn lets the turn finish first, so that the defeat sequence starts from a
    // proper side pose.
    if (in(t, SEQ_TURN)) {
        if (!tween_done(t))
            return;
        if (key(t) < KEY_TURNED) {
            creature_model_set_key(model(t), uint16_t(key(t) + 1), pace(t));
            return;
        }
        t->work[KUUSARIKKU_WORK_FACING] ^= 1;
        t->anim_seq = facing_seq(t, SEQ_DEFEAT);
        start(t, t->anim_seq, 1.0f);
        return;
    }
    if (in(t, SEQ_DEFEAT)) {
        // Waits until the red in the corner colours has gone before the dissolve begins.
        if (t->sprite.corner_colours[0][0] != 0)
            return;
        t->state = KUUSARIKKU_DISSOLVING;
        creature_play(SOUND_FADE);
        t->after_hit_fn = nullptr;
        for (auto& c : t->sprite.corner_colours)
            c[0] = 0;
        return;
    }
    if (tween_done(t))
        start(t, t->anim_seq, 1.0f);
}

// Handed to creature_model_long_fade as a callback. Each sprite gets the current view index, and a
// failed spawn is skipped.
void pay_out(Task* t)
{
    creature_item63_release(t);
    const bool r = right(t);
    const float x = t->x + (r ? DROP_RIGHT : DROP_LEFT), y = t->y + DROP_Y;
    drop_spawn(t, t->ints[1], t->ints[0], 0, x, y, DROP_W);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], x, y, DROP_W);
    for (const Rising& s : RISING)
        if (Task* sprite = fx_spawn_rising_sprite(s.variant, t->list, t->x + (r ? s.dx : MIRROR_SUM - s.dx), t->y + s.dy))
            sprite->view = view_index;
}

// Parts from list position `first` up to `last` (exclusive), unblended ones over preset 2.
void draw_range(Task* t, int32_t first, int32_t last)
{
    if (first >= last)
        return;
    gx_set_blend_preset(2);
    anim_draw_part_range(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, first, last);
}

void draw_wing(Task* t, uint8_t part, float sx, float sy)
{
    gx_set_blend_preset(4);
    anim_draw_part(part, model(t), t, sx, sy);
}

// A turn draws every part in list order, the wings among them additively.
void draw_in_turn(Task* t, float sx, float sy)
{
    const AnimInstance* m = model(t);
    if (!m)
        return;
    const int32_t n = std::min<int32_t>(anim_current_part_count(m), 13);
    int32_t back = -1, front = -1;
    for (int32_t i = 0; i < n; i++) {
        const AnimPose* p = m->parts[i].pose;
        if (!p)
            continue;
        if (p->part_id == KUUSARIKKU_PART_WING_BACK && back < 0)
            back = i;
        else if (p->part_id == KUUSARIKKU_PART_WING_FRONT && back >= 0 && front < 0)
            front = i;
    }
    if (back < 0) {
        draw_range(t, 0, 13);
        return;
    }
    draw_range(t, 0, back);
    draw_wing(t, KUUSARIKKU_PART_WING_BACK, sx, sy);
    if (front < 0)
        return;
    draw_range(t, back + 1, front);
    draw_wing(t, KUUSARIKKU_PART_WING_FRONT, sx, sy);
    draw_range(t, front + 1, 13);
}

// Draws four crossed rays at 0, 45, 90 and 135 degrees and a spinning ring, with the glow level as
// alpha.
void draw_glow(Task* t, float sx, float sy)
{
    const int32_t glow = t->work[KUUSARIKKU_WORK_GLOW];
    SpriteRecord& s = t->sprite;
    uint8_t reds[4];
    for (int c = 0; c < 4; c++) {
        // The red is saved and zeroed so that it does not tint the glow, and put back at the end
        // for the sprite's other users.
        reds[c] = s.corner_colours[c][0];
        s.corner_colours[c][0] = 0;
    }
    const uint8_t alpha = uint8_t(std::min(glow, 255));
    const float cx = sx + CENTRE_X, cy = sy + CENTRE_Y;
    gx_set_blend_preset(4);
    sprite_bind_texture(&s);
    // Five quads of four vertices: one plain ray, three turned ones and the ring. The count has to
    // change with them.
    gx_begin(GX_QUADS, 20);
    sprite_set_uv_rect(&s, RAY_U * float(t->work[KUUSARIKKU_WORK_GLOW_CELL]), RAY_V, RAY_W, RAY_H);
    const float rx = cx - RAY_W / 2.0f, ry = cy - RAY_H / 2.0f;
    sprite_emit_quad(&s, rx, ry, t->z, alpha, 0);
    const struct {
        float angle;
        uint16_t orient;
    } rays[3] = {{45.0f, 0}, {90.0f, CREATURE_MIRROR}, {135.0f, CREATURE_MIRROR}};
    for (const auto& r : rays) {
        math_set_rotation_about(r.angle, cx, cy);
        sprite_emit_quad_transformed(&s, rx, ry, t->z, alpha, r.orient);
    }
    sprite_set_uv_rect(&s, RING_U, RING_V, RING_SIZE, RING_SIZE);
    math_set_rotation_about(t->floats[KUUSARIKKU_FLOAT_GLOW_ANGLE], cx, cy);
    sprite_emit_quad_transformed(&s, cx - RING_SIZE / 2.0f, cy - RING_SIZE / 2.0f, t->z, alpha, 0);
    gx_end();
    for (int c = 0; c < 4; c++)
        s.corner_colours[c][0] = reds[c];
}

}  // namespace

void kuusarikku_create(Task* t)
{
    t->ptrs[KUUSARIKKU_PTR_MODEL] = anim_create(KUUSARIKKU_SET);
    t->y -= 10.0f;
    creature_init(t, look);
    t->work[6] = 1;
    // From level 7 the pace is below 0 and the key holds wrap round.
    const int32_t s = std::clamp(t->ints[2], 0, int32_t(KUUSARIKKU_LEVEL_MAX));
    // Higher levels lower the pace and raise the speeds. Level 0 gives e = 1, pace 1.5, a wait of
    // 360 and a blend of 22; level 3 gives e = 4, pace 0.75, a wait of 180 and a blend of 11.
    const float e = float(s + 1);
    const float f = 1.75f - 0.25f * e;
    t->floats[KUUSARIKKU_FLOAT_PACE] = f;
    t->floats[KUUSARIKKU_FLOAT_WALK] = 0.32f * e;
    t->floats[KUUSARIKKU_FLOAT_LIMIT_X] = 2.89f * e;
    t->floats[KUUSARIKKU_FLOAT_LIMIT_Y] = 2.54f * e;
    t->work[KUUSARIKKU_WORK_IDLE_WAIT] = int32_t(240.0f * f);
    t->work[KUUSARIKKU_WORK_BLEND] = int32_t(15.0f * f);
    creature_model_set_key(model(t), 0, f);
    t->ptrs[KUUSARIKKU_PTR_FOLLOWER] = nullptr;
    creature_proxy(t, KUUSARIKKU_PTR_FOLLOWER);
}

// Runs the current state, then the glow's animation. Dissolving falls to the default case, where a
// false result from the long fade is passed on to the caller.
bool kuusarikku_update(Task* t)
{
    obj_refresh_scroll(t);
    creature_proxy(t, KUUSARIKKU_PTR_FOLLOWER);
    switch (t->state) {
    case KUUSARIKKU_APPEARING:
        appearing(t);
        break;
    case KUUSARIKKU_WALKING:
        walking(t);
        break;
    case KUUSARIKKU_TURNING:
        turning(t);
        break;
    case KUUSARIKKU_WINDING_UP:
        winding_up(t);
        break;
    case KUUSARIKKU_FLYING:
        flying(t);
        break;
    case KUUSARIKKU_LANDING:
        landing(t);
        break;
    case KUUSARIKKU_COLLAPSING:
        collapsing(t);
        break;
    default:
        if (!creature_model_long_fade(t, model(t), pay_out))
            return false;
        break;
    }
    if (t->work[KUUSARIKKU_WORK_GLOW] > 0) {
        // Each cell lasts three updates, so the four cells repeat every twelve.
        if (++t->work[KUUSARIKKU_WORK_GLOW_COUNT] > GLOW_CELL_HOLD) {
            t->work[KUUSARIKKU_WORK_GLOW_COUNT] = 0;
            t->work[KUUSARIKKU_WORK_GLOW_CELL] = (t->work[KUUSARIKKU_WORK_GLOW_CELL] + 1) % GLOW_CELLS;
        }
        float& a = t->floats[KUUSARIKKU_FLOAT_GLOW_ANGLE];
        a += GLOW_TURN;
        if (a > 360.0f)
            a -= 360.0f;
    }
    return true;
}

// Chooses a height from the table by the present screen height and a draw, and a side by
// reflecting the creature's centre about the middle of the screen. For example, screen height 260
// is row 1, and group 2 there gives 330.
void kuusarikku_pick_target(Task* t)
{
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const int row = sy >= 330.0f ? 0 : sy >= 250.0f ? 1 : sy >= 170.0f ? 2 : sy >= 90.0f ? 3 : 4;
    int group;
    switch (rng_below(10)) {
    case 0:
    case 7:
        group = 0;
        break;
    case 1:
    case 4:
        group = 1;
        break;
    case 3:
    case 5:
    case 9:
        group = 2;
        break;
    default:
        group = 3;
        break;
    }
    const float c = sx + CENTRE_X;
    // The mirrored move, 640 - 2c, is lengthened by 200 when shorter than 200. A centre of 350
    // gives -60, so -260 and a target centre of 90; a centre of 200 gives 240 and is kept.
    float m = (640.0f - c) - c;
    if (m > -200.0f && m < 0.0f)
        m -= 200.0f;
    else if (m >= 0.0f && m < 200.0f)
        m += 200.0f;
    // Back from the centre to the left edge and from screen to world coordinates, the form
    // flight_velocity compares with t->x.
    t->floats[KUUSARIKKU_FLOAT_TARGET_X] = c + m - CENTRE_X + t->draw_x;
    t->floats[KUUSARIKKU_FLOAT_TARGET_Y] = TARGET_Y[row][group] + t->draw_y;
}

// Puts pictures of the separate wing sequence on the two wing parts, leaving the body's pose
// alone. Each key lasts four calls, so a beat takes twelve; states that don't call it leave the
// wings as they are.
void kuusarikku_beat_wings(Task* t)
{
    int32_t& wing_key = t->work[KUUSARIKKU_WORK_WING_KEY];
    if (++t->work[KUUSARIKKU_WORK_WING_COUNT] > WING_HOLD) {
        t->work[KUUSARIKKU_WORK_WING_COUNT] = 0;
        wing_key = (wing_key + 1) % WING_KEYS;
    }
    AnimInstance* m = model(t);
    const uint16_t seq = creature_model_sequence(m, facing_seq(t, SEQ_WINGS));
    for (uint8_t part : {KUUSARIKKU_PART_WING_BACK, KUUSARIKKU_PART_WING_FRONT})
        anim_borrow_part_picture(m, part, seq, uint16_t(wing_key));
}

bool kuusarikku_hit(Task* t)
{
    // Read before creature_after_hit, which is given the collapsing state as its dying state and
    // may change t->state.
    const int32_t state = t->state;
    const HitRule rule = {
        .spark = SPARK,
        .spark_kind = 1,
        .damage_from = creature_proxy(t, KUUSARIKKU_PTR_FOLLOWER),
        .guard_sound = true,
        .dying_state = KUUSARIKKU_COLLAPSING,
        .defeat_kind = -1,
        .item63 = true,
    };
    // A weapon the guard box turned aside: its sound, and nothing more.
    if (t->attack_hit == 1) {
        HitRule guard = rule;
        // A copy of the rule whose damage is forced to 0, so a turned-aside blow still goes
        // through the common hit handling.
        guard.before_damage = [](Task*, int32_t) { return 0; };
        creature_after_hit(t, guard);
        return true;
    }
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::hurt:
        // Blows bring the next take-off draw closer, 20 updates each. The state test matters: in
        // flight the same slot holds the phase, and adding 20 would skip the run-up and the
        // approach.
        if (state == KUUSARIKKU_WALKING || state == KUUSARIKKU_TURNING)
            t->work[KUUSARIKKU_WORK_IDLE] += BLOWS_HURRY;
        break;
    case CreatureHit::defeated:
        // When it is turning, the sequence is left alone; collapsing finishes the turn and picks
        // the defeat sequence by the new facing.
        if (!in(t, SEQ_TURN)) {
            t->anim_seq = facing_seq(t, SEQ_DEFEAT);
            creature_model_tween_to(model(t), t->anim_seq, 0, DEFEAT_TWEEN);
        }
        t->work[KUUSARIKKU_WORK_IDLE] = DEFEAT_MARK;
        break;
    default:
        break;
    }
    return true;
}

// While any glow is left, contact does p7 damage and weapons meet a target box instead of the
// body. Without glow, contact does p4 damage and the body box is posted on the follower, the same
// task kuusarikku_hit names as its damage source.
void kuusarikku_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x + (right(t) ? BOX_RIGHT : BOX_LEFT), y = t->y - t->draw_y + BOX_Y;
    if (t->work[KUUSARIKKU_WORK_GLOW] > 0) {
        hitbox_add(0, t, x, y, BOX_W, BOX_H, t->ints[7], HITBOX_CREATURE_ATTACK);
        hitbox_add(0, t, x, y, BOX_W, BOX_H, 1, HITBOX_WEAPON_TARGET);
        return;
    }
    hitbox_add(0, t, x, y, BOX_W, BOX_H, t->ints[4], HITBOX_CREATURE_ATTACK);
    if (Task* follower = creature_proxy(t, KUUSARIKKU_PTR_FOLLOWER))
        hitbox_add(0, follower, x, y, BOX_W, BOX_H, 0, HITBOX_CREATURE_BODY);
}

void kuusarikku_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    sprite_bind_texture(&t->sprite);
    if (in(t, SEQ_TURN)) {
        draw_in_turn(t, sx, sy);
    } else {
        const bool dissolving = t->state == KUUSARIKKU_DISSOLVING;
        if (dissolving)
            gx_set_texture_stage_preset(4);
        // The order is the layering: back wing, list positions 1 to 11, front wing. The wings use
        // a different blend preset, so they are drawn apart from the body range.
        draw_wing(t, KUUSARIKKU_PART_WING_BACK, sx, sy);
        draw_range(t, 1, 12);
        draw_wing(t, KUUSARIKKU_PART_WING_FRONT, sx, sy);
        // Set back before the glow and later drawing, which would otherwise inherit the dissolve's
        // texture stage.
        if (dissolving)
            gx_set_texture_stage_preset(2);
    }
    if (t->work[KUUSARIKKU_WORK_GLOW] > 0)
        draw_glow(t, sx, sy);
}
