/*
 * Runs one creature and the waves it summons. It forms out of an aura, rests, dashes at the player
 * three times, then calls up to four waves. The update picks a handler by state, the handlers
 * choose the next state themselves, and the aura is stepped after them. The aura's strength
 * decides in the post-update which boxes are laid down, and the hit handler takes its damage from
 * the proxy, so a dash or a summon, which lowers the aura, opens the creature to harm. Waves poll
 * the summoner's release flag and report their end through its wave count, which gates the next
 * summon and the aura's return.
 */
#include "creatures/umu_dabrutu.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

constexpr double PI = 3.141592653589793;

// The pace from the strength level, kept within 0..6 (below 0 the speeds run
// backwards; above 6 the pace, every tween's speed, would fall below 0).
constexpr float PACE_BASE = 1.75f, PACE_STEP = 0.25f;
constexpr int32_t LEVEL_TOP = 6;
constexpr float DASH_WAIT = 60.0f, TWEEN_FRAMES = 8.0f, SUMMON_WAIT = 120.0f;
constexpr float WALK_STEP = 1.78f, DASH_STEP = 3.92f, WALK_GAIN = 0.25f, DASH_GAIN = 0.75f;

// Its centre and its hurt rectangle from its position.
constexpr float CENTRE_X = 90.0f, CENTRE_Y = 80.0f;
constexpr CreatureRect HURT_RIGHT = {64, 60, 60, 65};
constexpr CreatureRect HURT_LEFT = {55, 60, 60, 65};
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr float SCREEN_MIDDLE_X = 320.0f;

// Keeping away: screen lines of its centre and the player's place.
constexpr float LOW_CENTRE = 320.0f, PLAYER_LOW = 360.0f, PLAYER_HIGH = 120.0f;
constexpr float GO_HIGH = 60.0f, GO_LOW = 260.0f;
constexpr float PLAYER_LEFT = 200.0f, PLAYER_RIGHT = 440.0f, GO_RIGHT = 400.0f, GO_LEFT = 60.0f;
constexpr float PLAYER_MIDDLE_Y = 240.0f;

// The aura.
constexpr int AURA_FULL = 255, AURA_APPEAR_STEP = 3, AURA_STEP = 15, AURA_BRIGHT = 100;
constexpr int32_t AURA_DASH_DIM = 60, AURA_SUMMON_DIM = 180, AURA_CELL_EVERY = 2;
constexpr int APPEAR_ALPHA_STEP = 5, APPEAR_WHITE_STEP = 5;
constexpr float ANGLES_START[4] = {340, 10, 350, 20};
constexpr int32_t SWINGS_START[4] = {1, 1, 0, 1};
// Bars 1 and 4 swing 4 degrees a frame about 16 either side, bars 2 and 3 by 2 about 8.
struct Swing {
    // Degrees in 0..360, so the side below 0 is written from 360 downward: up_from 344 means 16
    // degrees the other way. swing() turns a bar round once it reaches either limit.
    float step, up_from, down_from;
};
constexpr Swing BAR_SWING[4] = {{4, 344, 16}, {2, 352, 8}, {2, 352, 8}, {4, 344, 16}};
struct AuraBar {
    // Offsets from the anchor. In the table below pivot_y is top_y + 20, half of ROW_H, so a bar
    // turns about its own middle; keep the two in step when moving a bar.
    float w, pivot_y, top_y;
    int angle;  // which of the four angles
};
// Quads 1..4 from the aura's anchor (screen x + 90, screen y).
constexpr AuraBar AURA_BARS[4] = {{96, 45, 25, 0}, {96, 125, 105, 3}, {160, 70, 50, 1}, {160, 92, 72, 2}};
// Indexed by the aura's cell first, then by the quad. A line holds 0..3 once each, so the four
// bars never show the same texture row together, and over four cells a bar passes through all four
// rows.
constexpr int AURA_ROWS[4][4] = {{0, 3, 1, 2}, {1, 2, 0, 3}, {2, 1, 3, 0}, {3, 0, 2, 1}};
constexpr float ROW_W = 120.0f, ROW_H = 40.0f;

// The summon.
constexpr float WAVE_HEIGHTS[UMU_WAVES] = {5, 125, 245, 365};
constexpr float HOP_VX = 0.25f, HOP_VY = -3.0f, HOP_GRAVITY = 0.045f, HOP_FALL_TOP = 6.0f;
constexpr int32_t HUM_EVERY = 20;

constexpr int32_t DYING_TWEEN = 30, DYING_HOLD = 30;
constexpr float DROP_Y = 83.0f, DROP_WIDTH = 190.0f, RISING_MIRROR = 190.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
struct Rising {
    float dx, dy;
    uint8_t variant;  // facing left
};
constexpr Rising RISING[10] = {{56, 38, 0}, {78, 50, 1},  {30, 46, 2}, {108, 36, 3}, {138, 40, 1},
                               {74, 77, 0}, {61, 94, 2}, {112, 92, 3}, {78, 106, 2}, {101, 112, 1}};

// Sequences of set 160.
enum : uint16_t {
    // Sequences come in pairs, facing left and then right, so code adds the facing (0 left, 1
    // right) to the first number. The two turns are numbered by where they start: 4 ends facing
    // right, 5 facing left.
    SEQ_REST = 0,
    SEQ_MOVE = 2,
    SEQ_TURN_RIGHT = 4,
    SEQ_TURN_LEFT = 5,
    SEQ_SUMMON = 6,
    SEQ_DYING = 8,
};
constexpr uint16_t TURN_LAST_KEY = 5;

struct Sound {
    int id;
    float pitch;
};
constexpr Sound SOUND_ARRIVE = {158, -150.0f};
constexpr Sound SOUND_HUM = {158, -200.0f};
constexpr Sound SOUND_POSE = {157, -75.0f};
constexpr Sound SOUND_TURN = {157, -125.0f};
constexpr Sound SOUND_SUMMON = {157, -175.0f};
constexpr Sound SOUND_DASH = {119, 100.0f};
constexpr Sound SOUND_AURA_BACK = {119, -175.0f};
constexpr Sound SOUND_FADE_LOW = {138, 100.0f};
constexpr Sound SOUND_FADE_DEEP = {158, -300.0f};
constexpr int SOUND_DYING = 8;

void play(Sound s)
{
    creature_play_pitched(s.id, s.pitch);
}

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[UMU_PTR_MODEL]);
}
float pace(const Task* t)
{
    return t->floats[UMU_FLOAT_PACE];
}
// Waits and tweens shrink as the level rises. At level 0 the pace is 1.5 and a dash wait of 60
// becomes 90 frames; at level 3 it is 0.75 and the wait is 45; at level 6 it is 0 and so is the
// wait.
int32_t frames_of(const Task* t, float base)
{
    return int32_t(base * pace(t));
}
int32_t facing(const Task* t)
{
    return t->work[UMU_WORK_FACING];
}
// The clamp keeps the result at one step or more, which step_toward() needs: with a speed of 0 it
// would never pass its target. For walking, level 0 gives 1.78 and level 3 gives 7.12.
float level_speed(const Task* t, float step)
{
    return step * float(std::clamp(t->ints[2], 0, LEVEL_TOP) + 1);
}

// True for either facing of a pair. With SEQ_TURN_RIGHT it therefore covers both turns, 4 and 5.
bool plays(const AnimInstance* m, uint16_t first)
{
    return m && (m->sequence == first || m->sequence == first + 1);
}
bool has_sequence(const AnimInstance* m, uint16_t n)
{
    return m && m->set && m->set->sequence_count > n;
}

// When the tween has finished, the next key; with `pose_sound`, the step from key
// 1 into key 2 plays the pose sound.
void step_on(Task* t, bool pose_sound)
{
    AnimInstance* m = model(t);
    if (!anim_tween_step(m))
        return;
    // Taken before the key changes, since the sound needs to know which key was left as well as
    // which one was reached.
    const uint16_t from = m->key;
    anim_set_key(uint16_t(from + 1), m);
    anim_tween_next_key(m, pace(t));
    if (pose_sound && from == 1 && m->key == 2)
        play(SOUND_POSE);
}

// Straight to a key of a sequence, moving on at the pace.
void play_sequence(Task* t, uint16_t seq, uint16_t key)
{
    anim_set_sequence(seq, model(t), key);
    anim_tween_next_key(model(t), pace(t));
}

void each_corner(Task* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    for (auto& c : t->sprite.corner_colours) {
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
    }
}

// One step toward the target at the speed: true when it passed the target on
// either axis (`y_even` counts a level step on the y axis as downward).
bool step_toward(Task* t, bool y_even)
{
    // The heading is worked out afresh on each call, straight at the target, and the position is
    // not snapped to it: the caller decides what an overshoot means. Standing exactly on the
    // target, atan2(0, 0) gives 0, so it steps right by the speed and reports a pass at once.
    const float tx = t->floats[UMU_FLOAT_TARGET_X], ty = t->floats[UMU_FLOAT_TARGET_Y];
    float h = std::atan2(ty - t->y, tx - t->x);
    if (h < 0.0f)
        h += float(2.0 * PI);
    const float speed = t->floats[UMU_FLOAT_SPEED];
    const float dx = std::cos(h) * speed, dy = std::sin(h) * speed;
    t->x += dx;
    t->y += dy;
    return (dx > 0.0f && t->x > tx) || (dx < 0.0f && t->x < tx) || ((y_even ? dy >= 0.0f : dy > 0.0f) && t->y > ty) ||
           (dy < 0.0f && t->y < ty);
}

// Facing the screen's middle after a move: a turn (its sequence, sound 157) when
// it faces away, else a tween into the sequence `base` + facing.
void face_the_middle(Task* t, uint16_t base)
{
    // The centre in screen coordinates, the scroll taken off. At exactly 320 neither test holds
    // and it keeps its facing.
    const float cx = t->x - t->draw_x + CENTRE_X;
    const int32_t f = facing(t);
    if ((f == 1 && cx > SCREEN_MIDDLE_X) || (f == 0 && cx < SCREEN_MIDDLE_X)) {
        t->work[UMU_WORK_FACING] = f ^ 1;
        // anim_seq names the sequence that is to follow, not the turn being played;
        // turn_runs_out() switches to it at the turn's last key, so it has to be set before the
        // turn starts.
        t->anim_seq = uint16_t(base + (f ^ 1));
        const uint16_t turn = f == 0 ? SEQ_TURN_RIGHT : SEQ_TURN_LEFT;
        play_sequence(t, has_sequence(model(t), turn) ? turn : 0, 0);
        play(SOUND_TURN);
        return;
    }
    // Here the old sequence goes on playing until the tween ends. The state handler sees that
    // plays() is still false for the new one and switches when anim_tween_step() reports the end.
    t->anim_seq = uint16_t(base + f);
    anim_tween_to_key(model(t), t->anim_seq, 0, frames_of(t, TWEEN_FRAMES));
}

// Three stages in a row: the aura climbs by 3 a frame (85 frames from 0 to 255), then the body's
// alpha by 5 (51 frames), then its white sinks by 5 (51 frames). The pose stands still during the
// first stage, because that one returns early.
void appearing(Task* t)
{
    int32_t& aura = t->work[UMU_WORK_AURA];
    if (aura < AURA_FULL) {
        aura = std::min(aura + AURA_APPEAR_STEP, AURA_FULL);
        return;
    }
    uint8_t(&first)[4] = t->sprite.corner_colours[0];
    if (first[3] < 255) {
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(std::min(c[3] + APPEAR_ALPHA_STEP, 255));
    } else {
        for (auto& c : t->sprite.corner_colours)
            for (int k = 0; k < 3; k++)
                c[k] = uint8_t(std::max(c[k] - APPEAR_WHITE_STEP, 0));
        if (first[0] == 0) {
            // The boxes and the hit handler are installed only now, so until it has fully formed
            // it neither hurts nor can be hurt.
            t->post_update_fn = umu_dabrutu_post_update;
            t->after_hit_fn = umu_dabrutu_hit;
            t->state = UMU_RESTING;
            each_corner(t, 0, 0, 0, 255);
        }
    }
    step_on(t, true);
}

void start_summon(Task* t)
{
    // The rest timer is not touched while summoning, so the rest that follows counts from 0.
    // Clearing the dash count starts a new round of three.
    t->work[UMU_WORK_TIMER] = 0;
    t->work[UMU_WORK_DASHES] = 0;
    t->state = UMU_SUMMONING;
    t->anim_seq = uint16_t(SEQ_SUMMON + facing(t));
    anim_tween_to_key(model(t), t->anim_seq, 0, frames_of(t, TWEEN_FRAMES));
}

void start_dash(Task* t)
{
    t->work[UMU_WORK_TIMER] = 0;
    t->work[UMU_WORK_DASHES]++;
    t->state = UMU_DASHING;
    t->work[UMU_WORK_PHASE] = 0;
    t->work[UMU_WORK_AURA_RISING] = 0;
    // The aura starts to fall in this same update, as aura_step() runs after the state handler.
    // From 255 by 15 it is at 90 on the 11th frame, below AURA_BRIGHT; with no waves out, the
    // timer lets it rise again after 60 frames.
    t->work[UMU_WORK_AURA_TIMER] = AURA_DASH_DIM;
    t->anim_seq = uint16_t(SEQ_MOVE + facing(t));
    t->floats[UMU_FLOAT_SPEED] = 0.0f;
    // Its centre at the player's centre; without a player it dashes where it is.
    t->floats[UMU_FLOAT_TARGET_X] = creature_player_here() ? player_ref->base_x + PLAYER_CENTRE_X - CENTRE_X : t->x;
    // The target is a position, not a centre, hence the difference of the two centres: a player at
    // base (300, 400) has its centre at (320, 424), and the target is (230, 344). It is fixed here
    // and does not follow the player during the dash.
    t->floats[UMU_FLOAT_TARGET_Y] = creature_player_here() ? player_ref->base_y + PLAYER_CENTRE_Y - CENTRE_Y : t->y;
    play(SOUND_DASH);
    anim_tween_to_key(model(t), t->anim_seq, 3, frames_of(t, TWEEN_FRAMES));
}

// Keeps to the side away from the player: true when it sets out.
bool keep_away(Task* t)
{
    if (!creature_player_here())
        return false;
    // These are compared with screen lines, whereas the dash takes base_x and base_y for a target
    // in the same coordinates as t->x.
    const float px = player_ref->x, py = player_ref->y;
    const float cy = t->y - t->draw_y + CENTRE_Y;
    bool go = false;
    if (cy > LOW_CENTRE && py > PLAYER_LOW) {
        // Only the axis that asks for a move gets a new target; the other keeps its last one.
        // Since an earlier move ended exactly there, that axis normally stays put, apart from a
        // summon's hop, which such a move takes back.
        t->floats[UMU_FLOAT_TARGET_Y] = t->draw_y + GO_HIGH;
        go = true;
    } else if (cy <= LOW_CENTRE && py < PLAYER_HIGH) {
        t->floats[UMU_FLOAT_TARGET_Y] = t->draw_y + GO_LOW;
        go = true;
    }
    // At rest it normally faces the middle, so facing right means it stands in the left half. A
    // player whose centre is left of 200 is then on its side, and it crosses over to 400.
    if (facing(t) == 1 && px + PLAYER_CENTRE_X < PLAYER_LEFT) {
        t->floats[UMU_FLOAT_TARGET_X] = t->draw_x + GO_RIGHT;
        go = true;
    } else if (facing(t) == 0 && px + PLAYER_CENTRE_X > PLAYER_RIGHT) {
        t->floats[UMU_FLOAT_TARGET_X] = t->draw_x + GO_LEFT;
        go = true;
    }
    return go;
}

void resting(Task* t)
{
    int32_t& timer = t->work[UMU_WORK_TIMER];
    timer++;
    // No dash starts at a count of 3, so the count cannot run past it. While waves are still out
    // it just keeps away from the player; the timer goes on counting, so the summon may follow as
    // soon as the last wave has gone.
    if (t->work[UMU_WORK_DASHES] == 3) {
        if (t->work[UMU_WORK_WAVES] == 0 && timer > frames_of(t, SUMMON_WAIT)) {
            start_summon(t);
            return;
        }
    } else if (timer > frames_of(t, DASH_WAIT)) {
        start_dash(t);
        return;
    }
    // The timer is kept through a move, so keeping away delays the next attack but does not start
    // its wait again.
    if (keep_away(t)) {
        t->state = UMU_MOVING;
        t->anim_seq = uint16_t(SEQ_MOVE + facing(t));
        t->floats[UMU_FLOAT_SPEED] = 0.0f;
        anim_tween_to_key(model(t), t->anim_seq, 0, frames_of(t, TWEEN_FRAMES));
        return;
    }
    // A tween begun by an earlier state may still be running here. The second branch finishes it
    // and then enters the rest sequence for the current facing, or sequence 0 if the set has no
    // second one.
    AnimInstance* m = model(t);
    if (plays(m, SEQ_REST)) {
        step_on(t, true);
    } else if (anim_tween_step(m)) {
        play_sequence(t, facing(t) == 1 && has_sequence(m, 1) ? 1 : 0, 0);
    }
}

void moving(Task* t)
{
    float& speed = t->floats[UMU_FLOAT_SPEED];
    // Both ways into this state leave the speed at 0, so it speeds up from a standstill: at level
    // 0 it reaches 1.78 on the 8th step.
    speed = std::min(speed + WALK_GAIN, level_speed(t, WALK_STEP));
    const bool passed = step_toward(t, true);
    AnimInstance* m = model(t);
    if (t->anim_seq == SEQ_MOVE || t->anim_seq == SEQ_MOVE + 1) {
        if (plays(m, SEQ_MOVE))
            step_on(t, true);
        else if (anim_tween_step(m))
            play_sequence(t, t->anim_seq, 0);
    }
    if (!passed)
        return;
    t->state = UMU_SETTLING;
    // Snapping removes the overshoot. It must come before face_the_middle(), which judges the side
    // from the position, and it leaves position and target equal for the next keep_away().
    t->x = t->floats[UMU_FLOAT_TARGET_X];
    t->y = t->floats[UMU_FLOAT_TARGET_Y];
    face_the_middle(t, SEQ_REST);
}

// The turn's sequence: true when it has run out (at its last key the sequence
// `anim_seq` takes over from key 0), else it steps on.
bool turn_runs_out(Task* t, bool then_next_key)
{
    AnimInstance* m = model(t);
    if (!anim_tween_step(m))
        return false;
    // Keys 0..5 make up a turn. Before the last one it moves on a key at a time; callers must not
    // change anim_seq meanwhile, as it is what gets played next.
    if (m->key == TURN_LAST_KEY) {
        anim_set_sequence(t->anim_seq, m, 0);
        if (then_next_key)
            anim_tween_next_key(m, pace(t));
        return true;
    }
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, pace(t));
    return false;
}

void settling(Task* t)
{
    AnimInstance* m = model(t);
    if (plays(m, SEQ_MOVE)) {
        if (anim_tween_step(m))
            play_sequence(t, t->anim_seq, 3);
        // The state changes whether or not the tween has ended; resting() carries an unfinished
        // one to its end. A turn, in contrast, is played out here before it may rest or attack
        // again.
        t->state = UMU_RESTING;
    } else if (plays(m, SEQ_TURN_RIGHT)) {
        if (turn_runs_out(t, true))
            t->state = UMU_RESTING;
    } else if (anim_tween_step(m)) {
        play_sequence(t, t->anim_seq, 0);
        t->state = UMU_RESTING;
    }
}

// Phase 0 speeds up toward the fixed target, phase 1 coasts past it and slows down, and phase 2
// turns to the middle and picks a retreat, which moving() then carries out.
void dashing(Task* t)
{
    AnimInstance* m = model(t);
    int32_t& phase = t->work[UMU_WORK_PHASE];
    float& speed = t->floats[UMU_FLOAT_SPEED];
    // Once the move sequence is reached nothing here steps it on until phase 2, so the body holds
    // this pose through the dash.
    if (phase < 2 && !plays(m, SEQ_MOVE) && anim_tween_step(m))
        play_sequence(t, t->anim_seq, 3);
    switch (phase) {
    case 0:
        speed = std::min(speed + DASH_GAIN, level_speed(t, DASH_STEP));
        if (step_toward(t, false))
            phase = 1;
        return;
    case 1: {
        // The line from the target to the creature now points the way it was flying, so it glides
        // on in the same direction. From 3.92 at level 0 it covers 3.17, 2.42, 1.67, 0.92 and
        // 0.17, about 8 pixels, and stops on the sixth frame.
        speed -= DASH_GAIN;
        if (speed >= 0.0f) {
            // On past the target, away from it.
            const float a = std::atan2(t->y - t->floats[UMU_FLOAT_TARGET_Y], t->x - t->floats[UMU_FLOAT_TARGET_X]);
            t->x += std::cos(a) * speed;
            t->y += std::sin(a) * speed;
            return;
        }
        // The negative remainder is dropped, as moving() builds its speed up from this value.
        speed = 0.0f;
        phase = 2;
        face_the_middle(t, SEQ_MOVE);
        return;
    }
    default:
        break;
    }
    if (plays(m, SEQ_TURN_RIGHT)) {
        // At its last key the turn hands over to the move sequence without starting a tween, and
        // the next update goes through the branch below, which chooses the retreat.
        turn_runs_out(t, false);
    } else if (plays(m, SEQ_MOVE)) {
        if (!anim_tween_step(m))
            return;
        play_sequence(t, t->anim_seq, 3);
        // Away from the player, to the other half on both axes.
        const bool left = creature_player_here() && player_ref->x + PLAYER_CENTRE_X < SCREEN_MIDDLE_X;
        // Without a player both tests are false and it retreats to the upper left, (60, 60) on the
        // screen.
        const bool high = creature_player_here() && player_ref->y + PLAYER_CENTRE_Y < PLAYER_MIDDLE_Y;
        t->floats[UMU_FLOAT_TARGET_X] = t->draw_x + (left ? GO_RIGHT : GO_LEFT);
        t->floats[UMU_FLOAT_TARGET_Y] = t->draw_y + (high ? GO_LOW : GO_HIGH);
        t->state = UMU_MOVING;
    } else if (anim_tween_step(m)) {
        play_sequence(t, t->anim_seq, 0);
    }
}

void summon_waves(Task* t)
{
    int32_t made = 0;
    for (float h : WAVE_HEIGHTS) {
        // The order of the pushes fixes what a wave reads: ints 0..2 are p6 (speed), p7 (life) and
        // p8 (contact damage), int 3 is the facing, and pointer 0 is the summoner.
        for (int p = 6; p <= 8; p++)
            task_push_int(t->ints[p]);
        task_push_int(facing(t));
        task_push_ptr(t);
        creature_spawn_at(t->x + CENTRE_X, t->draw_y + h);
        // Only waves really made are counted. One that failed to spawn would never report its end,
        // and the count would stay above 0, holding back the next summon and the aura.
        made += creature_made(slot_spawn(t->list, umu_dabrutu_wave_create)) ? 1 : 0;
    }
    t->work[UMU_WORK_WAVES] = made;
}

void summoning(Task* t)
{
    AnimInstance* m = model(t);
    float& vx = t->floats[UMU_FLOAT_HOP_VX];
    float& vy = t->floats[UMU_FLOAT_HOP_VY];
    if (!plays(m, SEQ_SUMMON)) {
        if (!anim_tween_step(m))
            return;
        play_sequence(t, t->anim_seq, 0);
        t->work[UMU_WORK_AURA_RISING] = 0;
        t->work[UMU_WORK_AURA_TIMER] = AURA_SUMMON_DIM;
        // Must be cleared before the waves exist: they set off as soon as they see this flag, and
        // it is still 1 from the previous summon.
        t->work[UMU_WORK_RELEASE] = 0;
        play(SOUND_SUMMON);
        summon_waves(t);
        vx = vy = 0.0f;
        return;
    }
    t->x += vx;
    t->y += vy;
    // Gravity works from the start of the sequence, so it sinks a little before the leap. After
    // the leap's -3 the fall begins after about 67 frames (3 / 0.045), some 100 pixels higher.
    vy = std::min(vy + HOP_GRAVITY, HOP_FALL_TOP);
    if (m->key == 1) {
        if (!anim_tween_step(m))
            return;
        anim_set_key(2, m);
        anim_tween_next_key(m, pace(t));
        // The end of key 1 is the moment of release: the waiting waves begin their sweep, and the
        // creature leaps up and slightly backward, against its facing.
        t->work[UMU_WORK_RELEASE] = 1;
        vx = facing(t) == 1 ? -HOP_VX : HOP_VX;
        vy = HOP_VY;
    } else if (m->key == 4) {
        // It waits in this key until it is falling, so the rest cannot begin while it is still on
        // the way up, even if the tween has long ended.
        if (vy > 0.0f && anim_tween_step(m)) {
            t->anim_seq = uint16_t(facing(t));
            play_sequence(t, t->anim_seq, 0);
            t->state = UMU_RESTING;
        }
    } else {
        step_on(t, false);
    }
}

void dying(Task* t)
{
    int32_t& timer = t->work[UMU_WORK_TIMER];
    if (timer == 0)
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
    timer++;
    AnimInstance* m = model(t);
    if (!plays(m, SEQ_DYING) && anim_tween_step(m))
        play_sequence(t, t->anim_seq, 0);
    // The dying sequence must have been reached as well as the time, so the fade does not cut off
    // the tween that leads into it.
    if (plays(m, SEQ_DYING) && timer >= DYING_HOLD) {
        t->state = UMU_FADING;
        each_corner(t, 0, 0, 0, 255);
        play(SOUND_FADE_LOW);
        play(SOUND_FADE_DEEP);
    }
}

void pay_out(Task* t)
{
    creature_item63_release(t);
    drop_spawn(t, t->ints[1] & 0xFF, t->ints[0] & 0xFF, 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    const bool right = facing(t) == 1;
    // The table is for facing left. Facing right, a place is mirrored across 190 pixels (dx 56
    // becomes 134) and the low bit of the variant is flipped, which swaps 0 with 1 and 2 with 3.
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(uint8_t(right ? r.variant ^ 1 : r.variant), t->list,
                               t->x + (right ? RISING_MIRROR - r.dx : r.dx), t->y + r.dy);
}

// One frame of a bar's swing about 0: up (clockwise) until it lies within
// down_from..90, then down until within 270..up_from.
void swing(float& a, int32_t& up, const Swing& s)
{
    // Traced for step 4 with limits 344 and 16: from 340 it climbs through 360 to 4, 8, 12 and 16
    // and turns; then it falls through 0 to 356, 352, 348 and 344 and turns again. The bounds 90
    // and 270 tell the two sides apart, otherwise 340 would already count as past 16.
    if (up) {
        a += s.step;
        if (a > 360.0f)
            a -= 360.0f;
        if (a >= s.down_from && a <= 90.0f)
            up = 0;
    } else {
        a -= s.step;
        if (a < 0.0f)
            a += 360.0f;
        if (a >= 270.0f && a <= s.up_from)
            up = 1;
    }
}

void swing_bars(Task* t)
{
    int32_t& cell_timer = t->work[UMU_WORK_AURA_CELL_TIMER];
    // The test is "greater than", so the cell changes every third frame.
    if (++cell_timer > AURA_CELL_EVERY) {
        cell_timer = 0;
        t->work[UMU_WORK_AURA_CELL] = (t->work[UMU_WORK_AURA_CELL] + 1) % 4;
    }
    for (int i = 0; i < 4; i++)
        swing(t->floats[UMU_FLOAT_ANGLE + i], t->work[UMU_WORK_SWING + i], BAR_SWING[i]);
}

// Appearing raises the aura itself, so it is left alone then. Otherwise the rising flag decides,
// in steps of 15: 17 frames from one end to the other.
void aura_step(Task* t)
{
    int32_t& aura = t->work[UMU_WORK_AURA];
    if (t->state != UMU_APPEARING) {
        if (t->work[UMU_WORK_AURA_RISING]) {
            aura = std::min(aura + AURA_STEP, AURA_FULL);
        } else {
            aura = std::max(aura - AURA_STEP, 0);
            // The order of the conditions matters: the timer counts down only when no wave is
            // left, so after a summon the full 180 frames begin once the last wave has gone. From
            // dying on the aura does not come back.
            if (t->state < UMU_DYING && t->work[UMU_WORK_WAVES] == 0 && --t->work[UMU_WORK_AURA_TIMER] < 1) {
                t->work[UMU_WORK_AURA_TIMER] = 0;
                t->work[UMU_WORK_AURA_RISING] = 1;
                play(SOUND_AURA_BACK);
            }
        }
    }
    if (aura > 0)
        swing_bars(t);
}

CreatureRect hurt_rect(const Task* t)
{
    return facing(t) == 1 ? HURT_RIGHT : HURT_LEFT;
}

const CreatureLook look = {
    .front = true,
    .layer = 11,
    .colour = {255, 255, 255, 0},
    .facing_param = -1,
    .work_slots = UMU_WORK_SLOTS,
    .float_slots = UMU_FLOAT_SLOTS,
    .update = umu_dabrutu_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = umu_dabrutu_draw,
    .destroy = obj_destroy_free_anim_p0,
};

}  // namespace

void umu_dabrutu_create(Task* t)
{
    creature_init(t, look);
    t->ptrs[UMU_PTR_MODEL] = anim_create(UMU_SET);
    // Level 0 gives 1.5, level 6 gives 0. It is worked out once here and does not follow later
    // changes of the parameter.
    const float e = PACE_BASE - PACE_STEP * float(std::clamp(t->ints[2], 0, LEVEL_TOP) + 1);
    t->floats[UMU_FLOAT_PACE] = e;
    t->work[UMU_WORK_AURA_RISING] = 1;
    for (int i = 0; i < 4; i++) {
        t->floats[UMU_FLOAT_ANGLE + i] = ANGLES_START[i];
        t->work[UMU_WORK_SWING + i] = SWINGS_START[i];
    }
    // keep_away() may set just one axis, so both targets need a valid start; otherwise the first
    // move could head for a coordinate nobody chose.
    t->floats[UMU_FLOAT_TARGET_X] = t->x;
    t->floats[UMU_FLOAT_TARGET_Y] = t->y;
    play_sequence(t, SEQ_REST, 0);
    t->ptrs[1] = nullptr;
    t->ptrs[UMU_PTR_PROXY] = nullptr;
    creature_proxy(t, UMU_PTR_PROXY);
    play(SOUND_ARRIVE);
}

bool umu_dabrutu_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& hum = t->work[UMU_WORK_HUM];
    // The hum sounds on every 21st frame while waves are out; clearing the counter gives the next
    // summon a full wait before its first hum.
    if (t->work[UMU_WORK_WAVES] >= 1) {
        if (++hum > HUM_EVERY) {
            hum = 0;
            play(SOUND_HUM);
        }
    } else {
        hum = 0;
    }
    switch (t->state) {
    case UMU_APPEARING:
        appearing(t);
        break;
    case UMU_RESTING:
        resting(t);
        break;
    case UMU_MOVING:
        moving(t);
        break;
    case UMU_DASHING:
        dashing(t);
        break;
    case UMU_SUMMONING:
        summoning(t);
        break;
    case UMU_SETTLING:
        settling(t);
        break;
    case UMU_DYING:
        dying(t);
        break;
    default:
        // The remaining state is the fade. pay_out goes along as its callback, and a false result
        // ends the update before the aura is stepped.
        if (!creature_model_long_fade(t, model(t), pay_out))
            return false;
        break;
    }
    aura_step(t);
    return true;
}

bool umu_dabrutu_hit(Task* t)
{
    Task* proxy = creature_proxy(t, UMU_PTR_PROXY);
    const HitRule rule = {
        .spark = hurt_rect(t),
        .spark_kind = 1,
        .damage_from = proxy ? proxy : task_inert(),
        .guard_sound = true,
        .dying_state = UMU_DYING,
        .defeat_kind = -1,
        .item63 = true,
    };
    if (creature_after_hit(t, rule) != CreatureHit::defeated)
        return true;
    // Lets the aura sink during the dying; aura_step() will not set this flag again in that state.
    t->work[UMU_WORK_AURA_RISING] = 0;
    t->anim_seq = uint16_t(SEQ_DYING + facing(t));
    AnimInstance* m = model(t);
    if (plays(m, SEQ_TURN_RIGHT)) {
        play_sequence(t, t->anim_seq, 0);
        t->work[UMU_WORK_TIMER] = 0;
    } else {
        anim_tween_to_key(m, t->anim_seq, 0, DYING_TWEEN);
        // The face takes its dying cell at once; the tween still moves it.
        AnimPartState* face = m ? m->parts_by_id[UMU_PART_FACE] : nullptr;
        if (const AnimPose* pose = face ? anim_find_pose(t->anim_seq, m, UMU_PART_FACE, 0) : nullptr)
            face->pose = pose;
    }
    return true;
}

void umu_dabrutu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const CreatureRect r = hurt_rect(t);
    const float x = t->x - t->draw_x + r.x, y = t->y - t->draw_y + r.y;
    hitbox_add(0, t, x, y, r.width, r.height, t->ints[4], HITBOX_CREATURE_ATTACK);
    // The rectangle is the same either way and only its owner and kind change: under a bright aura
    // the creature itself is the weapon target, under a dim one the proxy offers the body. The
    // contact attack above stays in both cases.
    if (t->work[UMU_WORK_AURA] > AURA_BRIGHT) {
        hitbox_add(0, t, x, y, r.width, r.height, 1, HITBOX_WEAPON_TARGET);
    } else if (Task* proxy = creature_proxy(t, UMU_PTR_PROXY)) {
        hitbox_add(0, proxy, x, y, r.width, r.height, 0, HITBOX_CREATURE_BODY);
    }
}

void umu_dabrutu_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool fading = t->state == UMU_FADING;
    if (fading)
        gx_set_texture_stage_preset(4);
    anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    if (fading)
        gx_set_texture_stage_preset(2);
    const int32_t aura = t->work[UMU_WORK_AURA];
    if (aura < 1)
        return;
    // The bars without the body's colours, which come back afterwards.
    SpriteRecord* s = &t->sprite;
    // Only corner 0 is kept and later copied to all four, which relies on the corners sharing one
    // colour, as appearing() and each_corner() leave them. Alpha is not touched, since the bars
    // take theirs from the aura.
    uint8_t kept[3];
    std::copy(s->corner_colours[0], s->corner_colours[0] + 3, kept);
    for (auto& c : s->corner_colours)
        c[0] = c[1] = c[2] = 0;
    obj_refresh_scroll(t);
    const float ax = t->x - t->draw_x + CENTRE_X, ay = t->y - t->draw_y;
    gx_set_blend_preset(4);
    sprite_bind_texture(s);
    // Sixteen vertices for the four quads of the loop; the number must change with the number of
    // bars.
    gx_begin(GX_QUADS, 16);
    const int* rows = AURA_ROWS[t->work[UMU_WORK_AURA_CELL] & 3];
    for (int q = 0; q < 4; q++) {
        const AuraBar& b = AURA_BARS[q];
        sprite_set_uv_keep_size(s, float(UMU_AURA_ROW_U) + ROW_W * float(rows[q]), float(UMU_AURA_ROW_V), ROW_W, ROW_H);
        s->width = b.w;
        s->height = ROW_H;
        math_set_rotation_about(t->floats[UMU_FLOAT_ANGLE + b.angle], ax, ay + b.pivot_y);
        sprite_emit_quad_transformed(s, ax - b.w / 2.0f, ay + b.top_y, t->z, uint8_t(aura), 0);
    }
    gx_end();
    for (auto& c : s->corner_colours)
        std::copy(kept, kept + 3, c);
}

// ---- the waves ----

namespace {

constexpr float WAVE_SPEED_STEP = 0.43f;
constexpr int WAVE_FADE_STEP = 3;
constexpr int32_t WAVE_CELL_DELAY_BASE = 5;
constexpr Swing WAVE_SWING = {2, 348, 8};  // about 12 degrees either side
constexpr float WAVE_LEFT_END = 200.0f, WAVE_RIGHT_END = 440.0f;
constexpr CreatureRect WAVE_CONTACT = {-50, 0, 100, 100};
constexpr CreatureRect WAVE_BODY = {-35, 0, 69, 100};
constexpr CreatureRect WAVE_SOLID = {-45, 0, 89, 100};
constexpr float WAVE_SOLID_PIVOT_X = 65.0f, WAVE_SOLID_PIVOT_Y = 50.0f;
constexpr CreatureParentLink SUMMONER = {0, UMU_WAVE_WORK_SERIAL};
struct WaveBar {
    // In the table left is minus half of w, which centres a bar on the wave's x. The tops lie 20
    // apart and a bar is 40 high, so neighbours overlap by half. Unlike the aura's table, rows is
    // indexed by the cell alone.
    float w, pivot_y, left, top;
    int rows[4];
};
constexpr WaveBar WAVE_BARS[UMU_WAVE_BARS] = {
    {100, 0, -50, -20, {0, 1, 2, 3}}, {120, 30, -60, 0, {1, 0, 3, 2}},  {160, 60, -80, 20, {2, 3, 0, 1}},
    {140, 90, -70, 40, {3, 2, 1, 0}}, {120, 90, -60, 60, {2, 3, 0, 1}}, {90, 90, -45, 80, {1, 0, 3, 2}},
};

const CreatureLook wave_look = {
    .front = true,
    .layer = 15,
    .colour = {0, 0, 0, 0},
    .life_param = 1,
    .facing_param = -1,
    .work_slots = 3,
    .update = umu_dabrutu_wave_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = umu_dabrutu_wave_hit,
    .draw = umu_dabrutu_wave_draw,
    .destroy = umu_dabrutu_wave_destroy,
    .post_update = umu_dabrutu_wave_post_update,
};

void wave_alpha(Task* t, int step)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(std::clamp(c[3] + step, 0, 255));
}

}  // namespace

void umu_dabrutu_wave_create(Task* t)
{
    creature_init(t, wave_look);
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[0]), SUMMONER);
    const float speed = float(t->ints[0] + 1) * WAVE_SPEED_STEP;
    t->floats[UMU_WAVE_FLOAT_SPEED] = t->ints[3] == 0 ? -speed : speed;
    // A cell lasts one frame more than this delay: 6 frames at speed parameter 0, 1 frame at 5. A
    // higher parameter makes the delay negative, which still changes the cell each frame.
    t->work[UMU_WAVE_WORK_DELAY] = WAVE_CELL_DELAY_BASE - t->ints[0];
    for (int i = 0; i < UMU_WAVE_BARS; i++) {
        t->floats[UMU_WAVE_FLOAT_ANGLE + i] = 0.0f;
        // Even bars start upward and odd ones downward, so neighbours swing against each other.
        t->work[UMU_WAVE_WORK_SWING + i] = i % 2 == 0 ? 1 : 0;
    }
}

bool umu_dabrutu_wave_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->ptrs[0] && !creature_parent_alive(t, SUMMONER)) {
        // Its summoner is gone: it no longer hurts, nor can it be hurt.
        t->ptrs[0] = nullptr;
        t->after_hit_fn = nullptr;
        t->post_update_fn = nullptr;
    }
    const Task* summoner = t->ptrs[0] ? static_cast<const Task*>(t->ptrs[0]) : nullptr;
    switch (t->state) {
    case UMU_WAVE_WAITING:
        // Waves brighten where they were made, by 3 a frame, and go on brightening in the sweep if
        // the release comes before the 85 frames are over.
        wave_alpha(t, WAVE_FADE_STEP);
        if (!summoner)
            t->state = UMU_WAVE_FADING;
        else if (summoner->work[UMU_WORK_RELEASE])
            t->state = UMU_WAVE_SWEEPING;
        break;
    case UMU_WAVE_SWEEPING: {
        wave_alpha(t, WAVE_FADE_STEP);
        t->x += t->floats[UMU_WAVE_FLOAT_SPEED];
        const float sx = t->x - t->draw_x;
        // The end is a screen line, 200 going left or 440 going right, so scrolling affects when
        // it is reached. The wave keeps moving while it fades.
        if (!summoner || (t->ints[3] == 0 ? sx < WAVE_LEFT_END : sx > WAVE_RIGHT_END))
            t->state = UMU_WAVE_FADING;
        break;
    }
    default:
        t->x += t->floats[UMU_WAVE_FLOAT_SPEED];
        // Tested before the fade step, so a wave that reaches alpha 0 lives until the next update
        // and is removed there.
        if (creature_alpha(t) == 0)
            return false;
        wave_alpha(t, -WAVE_FADE_STEP);
        break;
    }
    int32_t& timer = t->work[UMU_WAVE_WORK_CELL_TIMER];
    if (++timer > t->work[UMU_WAVE_WORK_DELAY]) {
        timer = 0;
        t->work[UMU_WAVE_WORK_CELL] = (t->work[UMU_WAVE_WORK_CELL] + 1) % 4;
    }
    for (int i = 0; i < UMU_WAVE_BARS; i++)
        swing(t->floats[UMU_WAVE_FLOAT_ANGLE + i], t->work[UMU_WAVE_WORK_SWING + i], WAVE_SWING);
    return true;
}

void umu_dabrutu_wave_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    hitbox_add(0, t, sx + WAVE_CONTACT.x, sy, WAVE_CONTACT.width, WAVE_CONTACT.height, t->ints[2],
               HITBOX_CREATURE_ATTACK);
    hitbox_add(0, t, sx + WAVE_BODY.x, sy, WAVE_BODY.width, WAVE_BODY.height, 0, HITBOX_CREATURE_BODY);
    // Waiting and fading waves have no solid box; they can be touched but do not block.
    if (t->state == UMU_WAVE_SWEEPING)
        coll_solidbox_add(sx + WAVE_SOLID.x, sy, WAVE_SOLID.width, WAVE_SOLID.height, 0.0f, WAVE_SOLID_PIVOT_X,
                          WAVE_SOLID_PIVOT_Y, t, t->floats[UMU_WAVE_FLOAT_SPEED], 0.0f, 0);
}

bool umu_dabrutu_wave_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    t->life -= t->damage;
    if (t->life >= 1) {
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        return true;
    }
    fx_spawn_hit_spark(t, t->x + WAVE_BODY.x, t->y, WAVE_BODY.width, WAVE_BODY.height, 0);
    se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
    t->state = UMU_WAVE_FADING;
    // With both handlers gone a beaten wave lays down no more boxes and cannot be beaten twice
    // while it fades. It still counts as out until it is destroyed.
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    return true;
}

void umu_dabrutu_wave_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(4);
    gx_begin(GX_QUADS, 4 * UMU_WAVE_BARS);
    const int cell = t->work[UMU_WAVE_WORK_CELL] & 3;
    for (int q = 0; q < UMU_WAVE_BARS; q++) {
        const WaveBar& b = WAVE_BARS[q];
        sprite_set_uv_rect(s, float(UMU_AURA_ROW_U) + ROW_W * float(b.rows[cell]), float(UMU_AURA_ROW_V), ROW_W,
                           ROW_H);
        s->width = b.w;
        s->height = ROW_H;
        math_set_rotation_about(t->floats[UMU_WAVE_FLOAT_ANGLE + q], sx, sy + b.pivot_y);
        sprite_emit_quad_transformed(s, sx + b.left, sy + b.top, t->z, creature_alpha(t), 0);
    }
    gx_end();
}

void umu_dabrutu_wave_destroy(Task* t)
{
    // Lowers the summoner's wave count, the counterpart of the count set in summon_waves(). An
    // orphaned wave has cleared its pointer and skips this.
    if (t->ptrs[0])
        creature_report_to_parent(t, SUMMONER, UMU_WORK_WAVES, false);
    slot_release(t, t->life);
}
