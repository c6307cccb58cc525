/*
 * Runs a winged creature that fades in, hovers, moves between seven perches by arc, hop or drop,
 * and at times charges up and dashes from edge to edge with flames riding on its body.
 * ugallu_create turns the strength level into the pace values, and ugallu_update then runs one
 * handler for the current state; the handlers move the body, step the model's keys and choose the
 * next state. ugallu_hit and ugallu_post_update are hooked in when the fade-in ends, and they
 * handle blows and add the boxes. Several slots change meaning with the state: the speed float is
 * sideways in an arc and vertical in a hop or drop, while the hover counter and the arc's vertex
 * serve as sub-step and speed in the return. Each flame is a task of its own that follows the body
 * and fades once the dash is over or the body is gone.
 */
#include "creatures/ugallu.h"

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
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEGREE = PI / 180.0f;

// The pace: f = 1.75 - 0.25 (p2 + 1) (kept at 0 or more), d = (p2 + 1) x 5.25,
// h = (8 - p2) x 2; the arc time, which divides the arc, at 1 or more.
constexpr float F_BASE = 1.75f, F_STEP = 0.25f, DASH_STEP = 5.25f;
constexpr int32_t HOVER_BASE = 8, HOVER_STEP = 2;
// These counts are scaled by f, so a higher level moves faster. At level 0 f is 1.5, which gives a
// tween of 12 frames and an arc of 45; at level 2 f is 1.0, which gives 8 and 30.
constexpr float TWEEN_FRAMES = 8.0f, ARC_FRAMES = 30.0f, CHARGE_LOOP_FRAMES = 20.0f;
constexpr int32_t DEFEAT_TWEEN = 30;
constexpr float ARRIVAL_DROP = 10.0f;
constexpr float BODY = float(UGALLU_BODY_LENGTH);

struct Point {
    float x, y;
};
// Positions relative to draw_x and draw_y. Perches 0..2 are the middle column from top to bottom,
// 3 and 4 the left side, 5 and 6 the right side. ugallu_next_perch and arcing rely on this
// numbering, so the order must not change.
constexpr Point PERCH[UGALLU_PERCHES] = {{220, 30}, {220, 190}, {220, 350}, {60, 110},
                                         {60, 270}, {380, 110}, {380, 270}};
constexpr int32_t START_PERCH = 1;

// The hop's speed goes from -9 to 0 in 36 frames and lifts the body 157.5 pixels, just short of
// the 160 between two middle perches; the floor probe makes up the rest. A drop first tests for a
// floor at speed 4.25, after 17 frames and 38.25 pixels, so it gets clear of the floor it started
// on.
constexpr float GRAVITY = 0.25f, FALL_MAX = 8.0f, HOP_VY = -9.0f, DROP_TEST_VY = 4.0f;
constexpr float FLOOR_PROBE_X = 90.0f, FLOOR_PROBE_W = 20.0f, FLOOR_PROBE_H = 90.0f;
constexpr float DUST_LEFT_X = 10.0f, DUST_RIGHT_X = 110.0f, DUST_Y = 90.0f, DUST_W = 80.0f;
constexpr int32_t CHARGE_BLUE_TOP = 250, CHARGE_BLUE = 4, CHARGE_GREEN = 1;
constexpr uint8_t DASH_GREEN = 64;
constexpr float EDGE_LEFT = -250.0f, EDGE_RIGHT = 690.0f;
// The tighter pair holds the body when it turns at a side edge, the wider pair while it is
// crossing.
constexpr float EDGE_Y_TOP = 0.0f, EDGE_Y_BOTTOM = 370.0f, DASH_Y_TOP = -130.0f, DASH_Y_BOTTOM = 520.0f;
constexpr int32_t FLAME_STEPS = 6;
// The return flies at 0.85 of the dash speed and then brakes. At level 0 that is 4.46, then 3.89,
// 3.31, 2.74 and from there 2.5 until the body reaches the centre.
constexpr float SWOOP = 0.85f, SWOOP_BRAKE = 0.575f, SWOOP_LEAST = 2.5f, CENTRE_X = 220.0f;
constexpr float RETURN_LEFT_X = 340.0f, RETURN_RIGHT_X = 100.0f;
// Multiplied by h to give the hover counter a negative start. With h 16 it starts at -48, so the
// next decision comes on the 65th frame instead of the 17th.
constexpr int32_t LONG_HOVER = -3;
constexpr float AIM_Y = 45.0f, AIM_RIGHT_X = 199.0f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr int32_t CELL_STEP = 4, BODY_POSES = 3;
constexpr int32_t FADE_STEP = 5, FLASH_BLUE_STEP = 16, FLASH_GREEN_STEP = 4;

constexpr int SOUND_APPEAR = 136, SOUND_CHARGE = 48, SOUND_CHARGE_LOW = 113, SOUND_WINGS = 157, SOUND_LAND = 159;
constexpr int SOUND_DASH = 148, SOUND_SWOOP = 125, SOUND_SWOOP_LOW = 78, SOUND_FADE = 138;
constexpr int SOUND_KILLED = 8, SOUND_SHIELD = 6;

// Boxes.
constexpr CreatureRect DASH_BOX = {13, 22, 174, 50};
constexpr float PART_BOX = 40.0f, LIMB_BOX = 30.0f;
constexpr uint8_t LIMBS[] = {11, 12, 13, 14};

// The payout.
constexpr float DROP_Y = 60.0f, DROP_WIDTH = 200.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
struct Rising {
    float dx, dy;
    uint8_t left, right;  // the variant by facing
};
constexpr Rising RISING[] = {{23, 80, 0, 1},  {36, 51, 3, 2},  {65, 50, 2, 3},   {85, 45, 1, 0},   {58, 75, 1, 0},
                             {106, 66, 1, 0}, {112, 38, 0, 1}, {129, 38, 2, 3}, {156, 40, 1, 0}, {176, 37, 3, 2}};

// The flames of each dash step: (dx, dy, variant facing left, facing right).
struct Flame {
    float dx, dy;
    uint8_t left, right;
};
constexpr Flame FLAMES_0[] = {{30, 45, 0, 0}};
constexpr Flame FLAMES_1[] = {{49, 32, 1, 1}, {48, 50, 0, 0}, {54, 66, 2, 2}};
constexpr Flame FLAMES_2[] = {{75, 38, 1, 1}, {80, 62, 2, 0}};
constexpr Flame FLAMES_3[] = {{105, 65, 2, 2}, {104, 43, 0, 1}};
constexpr Flame FLAMES_4[] = {{132, 45, 1, 2}, {137, 63, 0, 0}};
constexpr Flame FLAMES_5[] = {{160, 54, 0, 0}};
struct FlameStep {
    const Flame* flames;
    int count;
};
constexpr FlameStep FLAME_STEP_TABLE[FLAME_STEPS] = {{FLAMES_0, 1}, {FLAMES_1, 3}, {FLAMES_2, 2},
                                                     {FLAMES_3, 2}, {FLAMES_4, 2}, {FLAMES_5, 1}};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[UGALLU_PTR_MODEL]);
}
float pace(const Task* t)
{
    return t->floats[UGALLU_FLOAT_F];
}
bool right(const Task* t)
{
    return (t->orient & CREATURE_MIRROR) != 0;
}
// Relies on each right-facing sequence being numbered one above its left-facing twin.
uint16_t facing(const Task* t, uint16_t seq)
{
    return uint16_t(seq + (right(t) ? 1 : 0));
}
// Overwrites the whole of orient, so no other flag in it survives a turn.
void face(Task* t, bool to_right)
{
    t->orient = to_right ? CREATURE_MIRROR : 0;
}
// Perches, edges, arcs and hitboxes are all worked out in this frame; draw_x has to be added back
// before a result is stored in x.
float sx_of(const Task* t)
{
    return t->x - t->draw_x;
}
float sy_of(const Task* t)
{
    return t->y - t->draw_y;
}
void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}
void perch_depth(Task* t)
{
    set_depth(t, object_depth_base + 6);
}

// States that begin with a tween test this first: while it is false they wait for the tween to
// finish and then call enter. With no model it is false.
bool in_sequence(const Task* t, uint16_t seq)
{
    const AnimInstance* m = model(t);
    return m && m->sequence == creature_model_sequence(m, seq);
}
uint16_t key_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}
// Sequence s from key k with a move toward the next key at the pace.
void enter(Task* t, uint16_t seq, uint16_t key = 0)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    anim_set_sequence(creature_model_sequence(m, seq), m, key);
    anim_set_key(key, m);
    anim_tween_next_key(m, pace(t));
}
void tween_to(Task* t, uint16_t seq, uint16_t key, int32_t frames)
{
    creature_model_tween_to(model(t), seq, key, frames);
}
// Uses the tween length fixed at creation, so a change of sequence also gets shorter at higher
// levels.
void tween_to_sequence(Task* t, uint16_t seq, uint16_t key = 0)
{
    tween_to(t, seq, key, t->work[UGALLU_WORK_TWEEN]);
}
bool tween_done(Task* t)
{
    return anim_tween_step(model(t));
}
void set_key(Task* t, uint16_t key)
{
    creature_model_set_key(model(t), key, pace(t));
}
void next_key(Task* t)
{
    set_key(t, uint16_t(key_of(t) + 1));
}
// The usual ending: when the move is over, the next key.
void step_keys(Task* t)
{
    if (tween_done(t))
        next_key(t);
}

void play(int id, float volume, float pitch)
{
    creature_play({id, volume, pitch});
}

void landing_noise(Task* t)
{
    play(SOUND_LAND, 122.0f / 127.0f, 175.0f);
    fx_spawn_dust_burst(t, 0, t->x + (right(t) ? DUST_RIGHT_X : DUST_LEFT_X), t->y + DUST_Y, DUST_W);
}

// The floor under the body: a landing (below 0) sets it there, perched.
bool landed(Task* t)
{
    const float d = coll_floor_distance(nullptr, t, FLOOR_PROBE_X, 0.0f, int32_t(FLOOR_PROBE_W), int32_t(FLOOR_PROBE_H));
    if (d >= 0.0f)
        return false;
    // d is negative here, so adding it lifts the body out of the floor: y 200 with d -3 becomes
    // 197. Success also sets the perched state, so a caller must not set another state after it.
    t->y += d;
    perch_depth(t);
    t->state = UGALLU_PERCHED;
    return true;
}

void fall(Task* t)
{
    float& vy = t->floats[UGALLU_FLOAT_SPEED];
    vy = std::min(vy + GRAVITY, FALL_MAX);
    t->y += vy;
}

// Channel 3 is alpha. The sum is clamped before it goes back into a byte, since 250 + 15 would
// otherwise wrap to 9 instead of stopping at 255.
void each_corner(Task* t, int channel, int32_t step)
{
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(std::clamp(int32_t(c[channel]) + step, 0, 255));
}

// Puts the body exactly on the target, because the last arc step may have carried it past.
void arrive(Task* t, bool noise)
{
    t->x = t->draw_x + t->floats[UGALLU_FLOAT_TX];
    t->y = t->draw_y + t->floats[UGALLU_FLOAT_TY];
    t->state = UGALLU_PERCHED;
    perch_depth(t);
    if (noise)
        landing_noise(t);
}

// The first key of the flight: the lift-off.
void lift_off(Task* t)
{
    // Callers come here only while the flight is at key 0. Leaving that key makes the depth change
    // and the wing sound happen once per lift-off, and the body stays where it is until then.
    if (!tween_done(t))
        return;
    next_key(t);
    set_depth(t, foreground_depth);
    play(SOUND_WINGS, 122.0f / 127.0f, 50.0f);
}

// Alpha climbs by 5 for 51 frames, then the colours sink from 255 to 0 for another 51, so a white
// shape appears and darkens. Alpha is 0 on the first frame alone, which is why the sound plays
// once.
void appearing(Task* t)
{
    if (creature_alpha(t) == 0)
        play(SOUND_APPEAR, 1.0f, -75.0f);
    if (creature_alpha(t) < 255) {
        each_corner(t, 3, FADE_STEP);
    } else {
        for (int c = 0; c < 3; c++)
            each_corner(t, c, -FADE_STEP);
        // One channel of one corner is enough to test, since all start at 255 and move by the same
        // step. The hooks are set only now, so during the fade-in no boxes are added and no blows
        // are handled.
        if (t->sprite.corner_colours[0][0] == 0) {
            t->after_hit_fn = ugallu_hit;
            t->post_update_fn = ugallu_post_update;
            t->state = UGALLU_HOVERING;
        }
    }
    step_keys(t);
}

void start_move(Task* t, UgalluPerchMove next)
{
    // The perch number changes at the start of the move, not on arrival; arcing reads it to know
    // which side the body is bound for.
    t->work[UGALLU_WORK_PERCH] = next.perch;
    const Point target = PERCH[next.perch];
    t->floats[UGALLU_FLOAT_TX] = target.x;
    t->floats[UGALLU_FLOAT_TY] = target.y;
    switch (next.move) {
    case UgalluMove::arc: {
        const float sx = sx_of(t), sy = sy_of(t), dx = target.x - sx;
        tween_to_sequence(t, facing(t, UGALLU_SEQ_FLIGHT));
        // Too short an arc would divide by nothing: it is there at once.
        if (std::fabs(dx) < 1.0f) {
            arrive(t, false);
            return;
        }
        const UgalluArc arc = ugallu_arc(sx, sy, target.x, target.y);
        t->floats[UGALLU_FLOAT_VERTEX] = arc.v;
        t->floats[UGALLU_FLOAT_A] = arc.a;
        t->floats[UGALLU_FLOAT_B] = arc.b;
        // The sign gives the direction, and arc_move uses it to tell when the target is passed.
        // For 160 pixels in 45 frames the step is about 3.6.
        t->floats[UGALLU_FLOAT_SPEED] = dx / float(t->work[UGALLU_WORK_ARC_TIME]);
        t->state = UGALLU_ARCING;
        break;
    }
    case UgalluMove::hop:
        t->floats[UGALLU_FLOAT_SPEED] = HOP_VY;
        tween_to_sequence(t, facing(t, UGALLU_SEQ_FLIGHT));
        t->state = UGALLU_HOPPING;
        break;
    case UgalluMove::drop:
        t->floats[UGALLU_FLOAT_SPEED] = 0.0f;
        // A drop has no lift-off, so it begins at key 2 and takes the foreground depth at once.
        tween_to_sequence(t, facing(t, UGALLU_SEQ_FLIGHT), 2);
        set_depth(t, foreground_depth);
        t->state = UGALLU_DROPPING;
        break;
    }
}

// With h 16 the body waits 16 frames and decides on the 17th. Two of the ten draws start a charge;
// the others pick a perch.
void hovering(Task* t)
{
    int32_t& counter = t->work[UGALLU_WORK_HOVER];
    if (++counter <= t->work[UGALLU_WORK_H]) {
        step_keys(t);
        return;
    }
    counter = 0;
    const int r = rng_below(10);
    if (r == 1 || r == 4) {
        tween_to_sequence(t, facing(t, UGALLU_SEQ_CHARGE));
        t->state = UGALLU_CHARGING;
        play(SOUND_CHARGE, 1.0f, 175.0f);
        play(SOUND_CHARGE_LOW, 1.0f, -200.0f);
        return;
    }
    const int32_t p = t->work[UGALLU_WORK_PERCH];
    // The range of the second draw sets the odds in ugallu_next_perch. For side perches the nine
    // values split three ways evenly, for perches 0 and 2 the ten values split in half, and perch
    // 1 has a draw of its own from 0 to 7.
    const int second = p == 1 ? ugallu_perch1_draw() : rng_below(p == 0 || p == 2 ? 10 : 9);
    start_move(t, ugallu_next_perch(p, second, right(t)));
}

// The arc's move: across by the speed, on the curve; true once it passed its target.
bool arc_move(Task* t)
{
    t->x += t->floats[UGALLU_FLOAT_SPEED];
    const float sx = sx_of(t), v = t->floats[UGALLU_FLOAT_VERTEX];
    t->y = t->draw_y + t->floats[UGALLU_FLOAT_A] * (v - sx) * (v - sx) + t->floats[UGALLU_FLOAT_B];
    const float tx = t->floats[UGALLU_FLOAT_TX];
    return t->floats[UGALLU_FLOAT_SPEED] >= 0.0f ? sx > tx : sx < tx;
}

// The body lifts off at key 0, moves on the curve from then on, and at key 2 either goes on in the
// flight or, when bound for a side perch, goes into a turn. The key is read once at the top, so
// the tests below see the key the frame began with.
void arcing(Task* t)
{
    const uint16_t key = key_of(t);
    const bool turning = in_sequence(t, UGALLU_SEQ_TURN_RIGHT) || in_sequence(t, UGALLU_SEQ_TURN_LEFT);
    if (!turning && !in_sequence(t, facing(t, UGALLU_SEQ_FLIGHT))) {
        if (tween_done(t))
            enter(t, facing(t, UGALLU_SEQ_FLIGHT));
        return;
    }
    if (!turning && key == 0) {
        lift_off(t);
        return;
    }
    // Arrival is held back during keys 0 and 2, so the body may run past the target for some
    // frames; arrive then sets it back. The landing noise goes with key 4 only.
    if (arc_move(t) && key != 0 && key != 2) {
        arrive(t, key == 4);
        step_keys(t);
        return;
    }
    if (!tween_done(t))
        return;
    // The facing changes only at the turn's key 4, and the flight is then taken up at the same
    // key, so the movement goes on without starting over.
    if (turning && key == 4) {
        const bool to_right = in_sequence(t, UGALLU_SEQ_TURN_RIGHT);
        face(t, to_right);
        enter(t, to_right ? UGALLU_SEQ_FLIGHT + 1 : UGALLU_SEQ_FLIGHT, 4);
    } else if (!turning && key == 2) {
        const int32_t p = t->work[UGALLU_WORK_PERCH];
        // Bound for the left side it turns right, and bound for the right side it turns left, so
        // it ends up facing the middle. ugallu_next_perch chooses the far side by this facing.
        if (p == 3 || p == 4)
            enter(t, UGALLU_SEQ_TURN_RIGHT);
        else if (p == 5 || p == 6)
            enter(t, UGALLU_SEQ_TURN_LEFT);
        else
            next_key(t);
    } else {
        next_key(t);
    }
}

void hopping(Task* t)
{
    const bool flight = in_sequence(t, facing(t, UGALLU_SEQ_FLIGHT));
    if (flight && key_of(t) == 0) {
        lift_off(t);
        return;
    }
    fall(t);
    // The floor counts only while the body is falling, so a rising hop passes up through the
    // platform above. Landing before key 4 starts the flight sequence again, and perched then
    // plays it through.
    if (t->floats[UGALLU_FLOAT_SPEED] > 0.0f && landed(t)) {
        if (flight && key_of(t) == 4) {
            landing_noise(t);
        } else {
            enter(t, facing(t, UGALLU_SEQ_FLIGHT));
            return;
        }
    }
    if (!flight) {
        if (tween_done(t))
            enter(t, facing(t, UGALLU_SEQ_FLIGHT));
        return;
    }
    step_keys(t);
}

void dropping(Task* t)
{
    const bool flight = in_sequence(t, facing(t, UGALLU_SEQ_FLIGHT));
    fall(t);
    // Until the speed is above DROP_TEST_VY no floor can stop it; testing from the start would
    // land it on the perch it is leaving.
    if (t->floats[UGALLU_FLOAT_SPEED] > DROP_TEST_VY && landed(t)) {
        enter(t, facing(t, UGALLU_SEQ_FLIGHT));
        landing_noise(t);
        return;
    }
    if (!flight) {
        if (tween_done(t))
            enter(t, facing(t, UGALLU_SEQ_FLIGHT));
        return;
    }
    // Key 4 is held until the landing, however long the fall takes.
    if (key_of(t) != 4 && tween_done(t)) {
        next_key(t);
        if (key_of(t) == 1)
            play(SOUND_WINGS, 122.0f / 127.0f, 50.0f);
    }
}

// Plays the remaining flight keys up to 5 before hovering again, and clears the counter so the
// next hover has its full length.
void perched(Task* t)
{
    if (!tween_done(t))
        return;
    if (key_of(t) == 5) {
        enter(t, facing(t, UGALLU_SEQ_HOVER));
        t->work[UGALLU_WORK_HOVER] = 0;
        t->state = UGALLU_HOVERING;
    } else {
        next_key(t);
    }
}

// The blue of the sprite is the charge's clock. From 0 it rises by 4 a frame and passes 250 at
// 252, on the 63rd frame; blue left over from an earlier dash makes the charge shorter.
void charging(Task* t)
{
    if (t->sprite.corner_colours[0][2] <= CHARGE_BLUE_TOP) {
        each_corner(t, 2, CHARGE_BLUE);
        each_corner(t, 1, CHARGE_GREEN);
    }
    const uint16_t seq = facing(t, UGALLU_SEQ_CHARGE);
    if (in_sequence(t, seq)) {
        if (tween_done(t)) {
            // Going back from key 2 to key 1 repeats the last part of the charge until the glow is
            // full; at f 1.5 the way back takes 30 frames.
            if (key_of(t) == 2)
                tween_to(t, seq, 1, int32_t(CHARGE_LOOP_FRAMES * pace(t)));
            else
                next_key(t);
        }
    } else if (tween_done(t)) {
        enter(t, seq);
    }
    if (t->sprite.corner_colours[0][2] <= CHARGE_BLUE_TOP)
        return;
    for (auto& c : t->sprite.corner_colours) {
        c[1] = DASH_GREEN;
        c[2] = 255;
    }
    tween_to_sequence(t, facing(t, UGALLU_SEQ_DASH));
    // The first crossing is level. Later ones are aimed at the player by ugallu_aim_dash at each
    // edge.
    t->floats[UGALLU_FLOAT_HEADING] = right(t) ? 0.0f : PI;
    t->work[UGALLU_WORK_FRAME] = 0;
    // These counters belong to a single dash; without the reset no flames would appear in the next
    // one, as the flame step would still be at its end.
    for (int w : {UGALLU_WORK_DASH_FRAMES, UGALLU_WORK_CROSSINGS, UGALLU_WORK_FLAME_STEP, UGALLU_WORK_FLAME_TIMER,
                  UGALLU_WORK_FLAMES})
        t->work[w] = 0;
    set_depth(t, foreground_depth);
    t->state = UGALLU_DASHING;
    play(SOUND_APPEAR, 1.0f, 50.0f);
    play(SOUND_DASH, 1.0f, 50.0f);
}

void start_return(Task* t)
{
    // Uses the current facing to pick the target's side, so dashing turns the body before it comes
    // here.
    ugallu_start_return(t);
    t->state = UGALLU_RETURNING;
    play(SOUND_DASH, 122.0f / 127.0f, -50.0f);
}

// The dash's move and its screen edges; `flames` in a dash the shield did not stop.
void dashing(Task* t, bool flames)
{
    const float d = t->floats[UGALLU_FLOAT_D], heading = t->floats[UGALLU_FLOAT_HEADING];
    t->x += std::cos(heading) * d;
    t->y += std::sin(heading) * d;
    if (flames && t->work[UGALLU_WORK_FLAME_STEP] < FLAME_STEPS) {
        t->work[UGALLU_WORK_DASH_FRAMES]++;
        // The timer is even on every other frame, so the six steps come on dash frames 1, 3, 5, 7,
        // 9 and 11. Each step's frame number goes to its flames as their fade delay.
        if (t->work[UGALLU_WORK_FLAME_TIMER]++ % 2 == 0)
            ugallu_spawn_flames(t, t->work[UGALLU_WORK_FLAME_STEP]++);
    }
    const float sx = sx_of(t);
    if (sx < EDGE_LEFT || sx > EDGE_RIGHT) {
        const bool left_edge = sx < EDGE_LEFT;
        // Only arrivals at the left edge are counted. With p8 at 2 the limit is 1, so the second
        // arrival there begins the return. A blocked dash returns from whichever edge it reaches
        // first.
        if (left_edge)
            t->work[UGALLU_WORK_CROSSINGS]++;
        t->x = t->draw_x + (left_edge ? EDGE_LEFT : EDGE_RIGHT);
        t->y = t->draw_y + std::clamp(sy_of(t), EDGE_Y_TOP, EDGE_Y_BOTTOM);
        face(t, left_edge);
        if (!flames || t->work[UGALLU_WORK_CROSSINGS] > t->work[UGALLU_WORK_CROSSINGS_MAX]) {
            start_return(t);
            return;
        }
        // Shows the charge sequence while turning back; the code below changes to the dash
        // sequence when the tween is done. The aim has to come after face, because it reads the
        // facing.
        enter(t, facing(t, UGALLU_SEQ_CHARGE));
        ugallu_aim_dash(t);
        play(SOUND_DASH, 1.0f, 50.0f);
        return;
    }
    t->y = t->draw_y + std::clamp(sy_of(t), DASH_Y_TOP, DASH_Y_BOTTOM);
    const uint16_t seq = facing(t, UGALLU_SEQ_DASH);
    if (in_sequence(t, seq))
        step_keys(t);
    else if (tween_done(t))
        enter(t, seq);
}

// Sub-step 0 flies along the heading to the target, 1 brakes on the way to the centre and 2 plays
// the sequence out. Key 2 is held through sub-step 0 and released in sub-step 1.
void returning(Task* t)
{
    int32_t& sub = t->work[UGALLU_WORK_HOVER];
    float& swoop = t->floats[UGALLU_FLOAT_VERTEX];
    const bool to_right = right(t);
    if (sub == 0) {
        const float heading = t->floats[UGALLU_FLOAT_HEADING];
        t->x += std::cos(heading) * swoop;
        t->y += std::sin(heading) * swoop;
        const float tx = t->floats[UGALLU_FLOAT_TX];
        // The target is passed in the direction of flight and then set exactly, so a fast step
        // cannot leave the body off the perch's height.
        if (to_right ? t->x >= tx : t->x <= tx) {
            t->x = tx;
            t->y = t->floats[UGALLU_FLOAT_TY];
            sub = 1;
            play(SOUND_SWOOP, 1.0f, -125.0f);
            play(SOUND_SWOOP_LOW, 1.0f, -125.0f);
            perch_depth(t);
            if (key_of(t) != 2)
                set_key(t, 2);
        } else if (key_of(t) != 2) {
            step_keys(t);
        }
        return;
    }
    if (sub == 1) {
        swoop = std::max(swoop - SWOOP_BRAKE, SWOOP_LEAST);
        if (key_of(t) == 2)
            step_keys(t);
        t->x += to_right ? swoop : -swoop;
        const float sx = sx_of(t);
        if (to_right ? sx >= CENTRE_X : sx <= CENTRE_X) {
            t->x = t->draw_x + CENTRE_X;
            sub = 2;
        }
        return;
    }
    if (!tween_done(t))
        return;
    if (key_of(t) == 3) {
        enter(t, facing(t, UGALLU_SEQ_HOVER));
        // This is the same slot as the sub-step, so the state has to change along with it, or the
        // negative count would be read as a sub-step.
        t->work[UGALLU_WORK_HOVER] = LONG_HOVER * t->work[UGALLU_WORK_H];
        t->state = UGALLU_HOVERING;
    } else {
        next_key(t);
    }
}

void defeated(Task* t)
{
    // The flag is set by ugallu_hit, so the sound plays on the first defeated frame only.
    if (t->work[UGALLU_WORK_FIRST]) {
        t->work[UGALLU_WORK_FIRST] = 0;
        se_play(SOUND_KILLED, CREATURE_SOUND_PRIORITY);
    }
    if (!in_sequence(t, facing(t, UGALLU_SEQ_DEFEAT))) {
        if (tween_done(t))
            enter(t, facing(t, UGALLU_SEQ_DEFEAT));
        return;
    }
    // Waits until red is back at 0, then sets the body to opaque black so that the long fade
    // starts from a known colour.
    if (t->sprite.corner_colours[0][0] != 0)
        return;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->after_hit_fn = nullptr;
    t->state = UGALLU_FADING;
    play(SOUND_FADE, 1.0f, -225.0f);
}

void pay_out(Task* t)
{
    creature_item63_release(t);
    drop_spawn(t, t->ints[1], t->ints[0], 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    const bool r = right(t);
    // The offsets are for a body facing left. Facing right they are measured back from the body's
    // other end, and the second variant is used.
    for (const Rising& s : RISING)
        fx_spawn_rising_sprite(r ? s.right : s.left, t->list, r ? t->x + BODY - s.dx : t->x + s.dx,
                               t->y + s.dy);
}

// The start colour is white with alpha 0, which the appearing state counts on for both its sound
// and its two fades.
const CreatureLook look = {
    .layer = 12,
    .colour = {255, 255, 255, 0},
    .facing_param = -1,
    .work_slots = UGALLU_WORK_SLOTS,
    .float_slots = UGALLU_FLOAT_SLOTS,
    .update = ugallu_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = ugallu_draw,
    .destroy = obj_destroy_free_anim_p0,
};


// Brings atan2's result into 0..360, which the limits in ugallu_aim_angle need: dy -1 with dx 1
// gives -45 and becomes 315. As y grows downward, 90 points down.
float degrees_of(float dy, float dx)
{
    float a = std::atan2(dy, dx) / DEGREE;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

}  // namespace

// Depends on its arguments alone. Each case ends in a plain return, so a draw in no list still
// gets a move: perch 0 with r 3 facing right gives an arc to perch 5, and perch 4 with r 5 a hop
// to perch 3.
UgalluPerchMove ugallu_next_perch(int32_t p, int r, bool to_right)
{
    auto in = [r](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), r) != set.end(); };
    const int32_t upper = to_right ? 5 : 3, lower = to_right ? 6 : 4;
    switch (p) {
    case 0: return in({2, 4, 5, 6, 7}) ? UgalluPerchMove{1, UgalluMove::drop} : UgalluPerchMove{upper, UgalluMove::arc};
    case 1:
        if (in({1, 4}))
            return {2, UgalluMove::drop};
        if (in({2, 6}))
            return {upper, UgalluMove::arc};
        if (in({5, 7}))
            return {0, UgalluMove::hop};
        return {lower, UgalluMove::arc};
    case 2: return in({2, 4, 5, 6, 7}) ? UgalluPerchMove{1, UgalluMove::hop} : UgalluPerchMove{lower, UgalluMove::arc};
    default: {
        // Perches 3..6: the one below or above on the same side, or an arc to the middle.
        const bool upper_perch = p == 3 || p == 5;
        if (in({1, 5, 7}))
            return {upper_perch ? p + 1 : p - 1, upper_perch ? UgalluMove::drop : UgalluMove::hop};
        if (in({2, 4, 6}))
            return {upper_perch ? 0 : 1, UgalluMove::arc};
        return {upper_perch ? 1 : 2, UgalluMove::arc};
    }
    }
}

// The mask keeps the result in 0..7, the eight values that the perch 1 case shares out in pairs.
// The sum is unsigned, so a large x wraps without harm. An x of 0 gives 1021, whose low three bits
// are 5: a hop to perch 0.
int ugallu_perch1_draw()
{
    const uint32_t x = uint32_t(rng_next());
    return int(((x * 109u + 1021u) % 32767u) & 7u);
}

// Finds y = a (v - x)^2 + b through both points, with the vertex v 70 percent of the way across
// for a target above or level, and 30 percent for one below. The divisor comes to 0.4 dx^2, so it
// is zero only when dx is, and the caller has to rule that out.
UgalluArc ugallu_arc(float sx, float sy, float tx, float ty)
{
    const float dx = tx - sx;
    if (ty <= sy) {
        // From (220, 190) to (380, 110): v is 332, a is 80 / 10240 = 0.0078125 and b is 92, so the
        // body rises 18 pixels above the target and comes down onto it.
        const float v = sx + 0.7f * dx;
        const float a = (sy - ty) / (2.0f * v * dx + sx * sx - tx * tx);
        return {v, a, ty - a * (tx - v) * (tx - v)};
    }
    // From (220, 190) to (60, 270): v is 172, a is again 0.0078125 and b is 172, so it rises 18
    // pixels before it sinks to the target.
    const float v = sx + 0.3f * dx;
    const float a = (ty - sy) / (2.0f * v * (sx - tx) + tx * tx - sx * sx);
    return {v, a, sy - a * (sx - v) * (sx - v)};
}

// Keeps the dash shallow, so that it always makes its way to the side edge it faces. Facing right,
// 40 becomes 15 and 300 becomes 345; facing left, 230 becomes 195 and 180 stays.
float ugallu_aim_angle(float dx, float dy, bool to_right)
{
    float a = degrees_of(dy, dx);
    if (!to_right) {
        if (a < 170.0f)
            a = 165.0f;
        else if (a > 195.0f)
            a = 195.0f;
    } else if (a > 15.0f && a < 180.0f) {
        a = 15.0f;
    } else if (a >= 180.0f && a < 345.0f) {
        a = 345.0f;
    }
    return a * DEGREE;
}

void ugallu_create(Task* t)
{
    t->ptrs[UGALLU_PTR_MODEL] = anim_create(UGALLU_SET);
    creature_init(t, look);
    t->y += ARRIVAL_DROP;
    // A level below 0 would stop the dash (d 0) short of its turning edge; f
    // below 0 would wrap the key holds, and the arc divides by its time.
    const int32_t level = std::max(t->ints[2], 0);
    const float f = std::max(F_BASE - F_STEP * float(level + 1), 0.0f);
    // Level 0 gives f 1.5, d 5.25 and h 16; level 2 gives 1.0, 15.75 and 12. From level 6 on f is
    // 0, so tweens last 0 frames and the arc time rests on its lower bound of 1.
    t->floats[UGALLU_FLOAT_F] = f;
    t->floats[UGALLU_FLOAT_D] = float(level + 1) * DASH_STEP;
    t->work[UGALLU_WORK_H] = (HOVER_BASE - level) * HOVER_STEP;
    t->work[UGALLU_WORK_TWEEN] = int32_t(TWEEN_FRAMES * f);
    t->work[UGALLU_WORK_ARC_TIME] = std::max(int32_t(ARC_FRAMES * f), 1);
    t->work[UGALLU_WORK_PERCH] = START_PERCH;
    t->work[UGALLU_WORK_CROSSINGS_MAX] = t->ints[8] - 1;
    if (AnimInstance* m = model(t)) {
        anim_set_sequence(0, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, f);
    }
    t->ptrs[UGALLU_PTR_PROXY] = nullptr;
    creature_proxy(t, UGALLU_PTR_PROXY);
}

// Runs after the state's handler, so part 2 cycles by itself whatever key the sequence is at. The
// timer passes 4 on every fifth call, which makes the three poses a loop of 15 frames.
void ugallu_pick_part2_pose(Task* t)
{
    if (++t->work[UGALLU_WORK_CELL_TIMER] > CELL_STEP) {
        t->work[UGALLU_WORK_CELL_TIMER] = 0;
        t->work[UGALLU_WORK_FRAME] = (t->work[UGALLU_WORK_FRAME] + 1) % BODY_POSES;
    }
    AnimInstance* m = model(t);
    if (AnimPartState* part = m ? m->parts_by_id[2] : nullptr)
        part->pose = anim_find_pose(facing(t, UGALLU_SEQ_BODY_POSES), m, 2, uint16_t(t->work[UGALLU_WORK_FRAME]));
}

bool ugallu_update(Task* t)
{
    // Comes before the handlers because they work out positions from draw_x and draw_y.
    obj_refresh_scroll(t);
    switch (t->state) {
    case UGALLU_APPEARING: appearing(t); break;
    case UGALLU_HOVERING: hovering(t); break;
    case UGALLU_ARCING: arcing(t); break;
    case UGALLU_HOPPING: hopping(t); break;
    case UGALLU_DROPPING: dropping(t); break;
    case UGALLU_PERCHED: perched(t); break;
    case UGALLU_CHARGING: charging(t); break;
    case UGALLU_DASHING: dashing(t, true); break;
    case UGALLU_RETURNING: returning(t); break;
    case UGALLU_BLOCKED: dashing(t, false); break;
    case UGALLU_DEFEATED: defeated(t); break;
    // Takes in the fading state. It returns before the part 2 pose is picked, and the fade's own
    // result decides what the update returns.
    default: return creature_model_long_fade(t, model(t), pay_out);
    }
    ugallu_pick_part2_pose(t);
    return true;
}

void ugallu_aim_dash(Task* t)
{
    const bool r = right(t);
    float dx = 0.0f, dy = 0.0f;
    if (creature_player_here()) {
        // Measured from the body's leading end, x facing left and x + 199 facing right. With no
        // player the heading is straight ahead.
        dy = player_ref->base_y + PLAYER_CENTRE_Y - (t->y + AIM_Y);
        dx = player_ref->base_x + PLAYER_CENTRE_X - (r ? t->x + AIM_RIGHT_X : t->x);
    } else {
        dx = r ? 1.0f : -1.0f;
    }
    t->floats[UGALLU_FLOAT_HEADING] = ugallu_aim_angle(dx, dy, r);
}

// Picks the middle perch whose height is nearest in rough bands: at height 200 it is perch 1 at
// 190. Recording the number lets the next hover choose a move as if the body had flown there.
void ugallu_start_return(Task* t)
{
    const float sy = sy_of(t);
    float ty;
    if (sy < 180.0f) {
        ty = 30.0f;
        t->work[UGALLU_WORK_PERCH] = 0;
    } else if (sy <= 340.0f) {
        ty = 190.0f;
        t->work[UGALLU_WORK_PERCH] = 1;
    } else {
        ty = 350.0f;
        t->work[UGALLU_WORK_PERCH] = 2;
    }
    const float tx = t->draw_x + (right(t) ? RETURN_RIGHT_X : RETURN_LEFT_X);
    // This target includes draw_x and draw_y, unlike the one start_move stores, and returning
    // compares it with x directly. Do not pass it to arrive, which would add them again.
    t->floats[UGALLU_FLOAT_TX] = tx;
    t->floats[UGALLU_FLOAT_TY] = t->draw_y + ty;
    enter(t, facing(t, UGALLU_SEQ_RETURN));
    t->floats[UGALLU_FLOAT_HEADING] = degrees_of(t->draw_y + ty - t->y, tx - t->x) * DEGREE;
    t->work[UGALLU_WORK_HOVER] = 0;
    t->floats[UGALLU_FLOAT_VERTEX] = SWOOP * t->floats[UGALLU_FLOAT_D];
}

bool ugallu_hit(Task* t)
{
    Task* proxy = creature_proxy(t, UGALLU_PTR_PROXY);
    // Outside the charge and the dash the glow drains with each call: blue 255 by 16 and green 64
    // by 4 both reach 0 after 16 calls. While charging, the drain would work against the clock
    // that starts the dash.
    if (t->state != UGALLU_CHARGING && t->state != UGALLU_DASHING) {
        each_corner(t, 2, -FLASH_BLUE_STEP);
        each_corner(t, 1, -FLASH_GREEN_STEP);
    }
    const GuardianPartPose body = guardian_part_pose(model(t), 2);
    const bool blocked = t->state == UGALLU_DASHING && proxy && proxy->attack_hit == 1;
    const HitRule rule = {
        .spark = {body.x - PART_BOX / 2.0f, body.y - PART_BOX / 2.0f, PART_BOX, PART_BOX},
        .spark_kind = 1,
        // The shield's stop takes no blow.
        .damage_from = proxy && !blocked ? proxy : task_inert(),
        .guard_sound = true,
        .dying_state = UGALLU_DEFEATED,
        .defeat_kind = -1,
        .item63 = true,
    };
    const CreatureHit hit = creature_after_hit(t, rule);
    // Returns ahead of the defeat test, so a blocked dash carries on to the edge and goes home
    // from there.
    if (blocked) {
        t->state = UGALLU_BLOCKED;
        se_play(SOUND_SHIELD, CREATURE_SOUND_PRIORITY);
        return true;
    }
    if (hit != CreatureHit::defeated)
        return true;
    AnimInstance* m = model(t);
    const uint16_t seq = facing(t, UGALLU_SEQ_DEFEAT);
    if (AnimPartState* part = m ? m->parts_by_id[2] : nullptr)
        part->pose = anim_find_pose(creature_model_sequence(m, seq), m, 2, 0);
    tween_to(t, seq, 0, DEFEAT_TWEEN);
    // The rule's dying_state has already named the new state; what is left is to start the move
    // into the defeat sequence and arm the sound.
    t->work[UGALLU_WORK_FIRST] = 1;
    return true;
}

void ugallu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = sx_of(t), sy = sy_of(t);
    Task* proxy = creature_proxy(t, UGALLU_PTR_PROXY);
    const int32_t contact = t->ints[5];
    if (t->state == UGALLU_DASHING || t->state == UGALLU_BLOCKED) {
        const float x = sx + DASH_BOX.x, y = sy + DASH_BOX.y;
        hitbox_add(0, t, x, y, DASH_BOX.width, DASH_BOX.height, 1, HITBOX_WEAPON_TARGET);
        // The proxy carries the dash's attack. Once blocked, this box is no longer added while the
        // weapon target stays, so the body can still be struck but its dash does no more harm.
        if (t->state == UGALLU_DASHING && proxy)
            hitbox_add(0, proxy, x, y, DASH_BOX.width, DASH_BOX.height, t->ints[7], HITBOX_BLOCKABLE_SHOT);
        return;
    }
    const AnimInstance* m = model(t);
    // Centres a square on the part: at 100 with size 40 it covers 80 to 120.
    auto at = [&](uint8_t part, float size, int32_t value, int category, Task* owner) {
        const GuardianPartPose p = guardian_part_pose(m, part);
        hitbox_add(0, owner, sx + p.x - size / 2.0f, sy + p.y - size / 2.0f, size, size, value, category);
    };
    if (proxy)
        at(2, PART_BOX, 0, HITBOX_CREATURE_BODY, proxy);
    at(2, PART_BOX, contact, HITBOX_CREATURE_ATTACK, t);
    for (uint8_t part : {0, 1}) {
        at(part, PART_BOX, 1, HITBOX_WEAPON_TARGET, t);
        at(part, PART_BOX, contact, HITBOX_CREATURE_ATTACK, t);
    }
    for (uint8_t part : LIMBS)
        at(part, LIMB_BOX, contact, HITBOX_CREATURE_ATTACK, t);
}

void ugallu_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool fading = t->state == UGALLU_FADING;
    if (fading)
        gx_set_texture_stage_preset(4);
    anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    // Puts the stage preset back so that the fade's setting does not carry over to whatever is
    // drawn next.
    if (fading)
        gx_set_texture_stage_preset(2);
}

// ---- the flames ----

namespace {

constexpr int32_t FLAME_LAYER = 12, FLAME_FADE_IN = 15, FLAME_FADE = 5, FLAME_ORPHAN_FADE = 15;
// An orphaned flame loses 15 a frame, so from 255 it is at 15 after 16 frames, below this limit,
// and goes.
constexpr int32_t FLAME_GONE_BELOW = 16, FLAME_CELL_STEP = 2, FLAME_CELLS = 3;
constexpr float FLAME_LEFT_X = -40.0f, FLAME_RIGHT_X = -20.0f, FLAME_Y = -20.0f;
constexpr CreatureParentLink FLAME_PARENT = {0, UGALLU_FLAME_WORK_SERIAL};

const CreatureLook flame_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 3,
    .update = ugallu_flame_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = ugallu_flame_draw,
};

}  // namespace

void ugallu_spawn_flames(Task* t, int32_t step)
{
    if (step < 0 || step >= FLAME_STEPS)
        return;
    const bool r = right(t);
    const FlameStep& s = FLAME_STEP_TABLE[step];
    for (int i = 0; i < s.count; i++) {
        const Flame& f = s.flames[i];
        creature_spawn_at(r ? t->x + BODY - f.dx : t->x + f.dx, t->y + f.dy);
        // The order of the pushes is what ugallu_flame_create reads: ints 0 is the flame's number,
        // 1 the fade delay, 2 the variant, and ptrs 0 the body. The number also sets the layer, so
        // the 11 flames of a dash take layers 12 to 22.
        task_push_int(t->work[UGALLU_WORK_FLAMES]);
        task_push_int(t->work[UGALLU_WORK_DASH_FRAMES]);
        task_push_int(r ? f.right : f.left);
        task_push_ptr(t);
        slot_spawn(t->list, ugallu_flame_create);
        t->work[UGALLU_WORK_FLAMES]++;
    }
}

void ugallu_flame_create(Task* t)
{
    creature_init(t, flame_look);
    t->layer = FLAME_LAYER + t->ints[0];
    t->work[UGALLU_FLAME_WORK_DELAY] = t->ints[1];
    t->anim_seq = uint16_t(UGALLU_CELL_FLAME + t->ints[2]);
    const Task* u = static_cast<const Task*>(t->ptrs[0]);
    creature_hold_parent(t, const_cast<Task*>(u), FLAME_PARENT);
    if (!u)
        return;
    t->orient = u->orient;
    t->floats[UGALLU_FLAME_FLOAT_DY] = t->y - u->y;
    const float dx = t->x - u->x;
    const bool r = (u->orient & CREATURE_MIRROR) != 0;
    // Both offsets are kept because the body turns at each edge. Facing right the spawn point was
    // BODY - dx, so taking it from BODY again gives back the table's own value for the left.
    t->floats[UGALLU_FLAME_FLOAT_LEFT] = r ? BODY - dx : dx;
    t->floats[UGALLU_FLAME_FLOAT_RIGHT] = r ? dx : BODY - dx;
}

void ugallu_flame_follow(Task* flame, const Task* u)
{
    flame->orient = u->orient;
    const bool r = (u->orient & CREATURE_MIRROR) != 0;
    flame->x = u->x + flame->floats[r ? UGALLU_FLAME_FLOAT_RIGHT : UGALLU_FLAME_FLOAT_LEFT];
    flame->y = u->y + flame->floats[UGALLU_FLAME_FLOAT_DY];
}

bool ugallu_flame_update(Task* t)
{
    const Task* u = TaskRef(t->ptrs[0], t->work[UGALLU_FLAME_WORK_SERIAL]).get();
    // Has to come before the switch: the first three states read the body through u, and only the
    // orphaned one does without it.
    if (t->state != UGALLU_FLAME_ORPHANED && !u)
        t->state = UGALLU_FLAME_ORPHANED;
    if (++t->work[UGALLU_FLAME_WORK_TIMER] > FLAME_CELL_STEP) {
        t->work[UGALLU_FLAME_WORK_TIMER] = 0;
        // The base is taken off before the remainder and added again after, so the cell stays
        // within its three: variant 2 goes on to 0, then 1.
        t->anim_seq = uint16_t(UGALLU_CELL_FLAME + (t->anim_seq - UGALLU_CELL_FLAME + 1) % FLAME_CELLS);
    }
    switch (t->state) {
    case UGALLU_FLAME_FADING_IN:
        ugallu_flame_follow(t, u);
        if (creature_alpha(t) < 255)
            each_corner(t, 3, FLAME_FADE_IN);
        else
            t->state = UGALLU_FLAME_RIDING;
        return true;
    case UGALLU_FLAME_RIDING:
        // Covers both a dash that ran its course and one the shield stopped, since either leaves
        // the dashing state.
        if (u->state != UGALLU_CHARGING && u->state != UGALLU_DASHING)
            t->state = UGALLU_FLAME_FADING;
        ugallu_flame_follow(t, u);
        return true;
    case UGALLU_FLAME_FADING:
        ugallu_flame_follow(t, u);
        // The delay runs from 1 for the flame at the leading end to 11 for the last, so they go
        // out one after another along the body. The fade itself then takes 51 frames from full
        // alpha.
        if (t->work[UGALLU_FLAME_WORK_DELAY] > 0) {
            t->work[UGALLU_FLAME_WORK_DELAY]--;
            return true;
        }
        each_corner(t, 3, -FLAME_FADE);
        return creature_alpha(t) != 0;
    default:
        each_corner(t, 3, -FLAME_ORPHAN_FADE);
        return creature_alpha(t) >= FLAME_GONE_BELOW;
    }
}

void ugallu_flame_draw(Task* t)
{
    gx_set_blend_preset(4);
    const bool r = (t->orient & CREATURE_MIRROR) != 0;
    anim_draw_cell(UGALLU_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, r ? FLAME_RIGHT_X : FLAME_LEFT_X, FLAME_Y);
}
