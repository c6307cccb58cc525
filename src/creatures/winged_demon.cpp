/*
 * Drives a flying demon with separate body and wing models, the stone blocks it summons, lifts and
 * throws, and the dust puffs around its appearance and defeat. The demon's update is a state
 * machine that hovers around a home point, summons blocks when none are left, and otherwise swoops
 * on one, carries it home, charges it and throws it. Control passes both ways: the demon sets a
 * held block's state, while the block reads the demon's position and pose and reports its own end
 * into the demon's slots. Either may end first, so each checks the other by pointer and serial.
 */
#include "creatures/winged_demon.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/walking_villager.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "input/rumble.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

constexpr float TWO_PI = 6.28318530717959f;
constexpr float DEG = 0.0174532925199433f;
// The demon's position differs from its placement point by this much on both axes. Drawing and the
// puffs take it off again.
constexpr float MODEL = float(DEMON_MODEL_OFFSET);

// Rates per speed level (L + 1).
constexpr float BOB_STEP = 2.83f, HOVER_Y_STEP = 0.23f, HOVER_X_STEP = 1.23f, TRAVEL = 1.56f;
constexpr float BOB_HEIGHT = 20.0f, HOVER_HEIGHT = 120.0f, HOVER_WIDTH = 60.0f;
constexpr float ACCELERATE = 0.37f, BRAKE = 0.12f, BRAKE_WITHIN = 5.0f, ARRIVE_WITHIN = 2.0f;
// 273 degrees: with y growing downward this is almost straight up, leaning 3 degrees to the right.
constexpr float UPWARD = 4.76474857f;
constexpr float SWOOP_SHARE = 0.2f;
constexpr float LIFT = 2.4f;

constexpr uint8_t ALPHA_STEP = 5;
constexpr int32_t READY_AFTER = 60;
constexpr float READY_PHASE = 10.0f;
constexpr int32_t SUMMON_DRAW_AFTER = 240, SUMMON_DRAW_DELAY = 30;
constexpr int32_t GRAB_DRAW_AFTER = 120, GRAB_DRAW_DELAY = 60, EMPTY_SLOT_PUSH = 300;
constexpr float SUMMON_Y = 90.0f;
constexpr int32_t SHAKE = 60;
constexpr int32_t ROAR_MOVE_FROM = 61, ROAR_END = 80;
constexpr int32_t SUMMON_TWEEN = 20, THROW_TWEEN = 20, DEATH_TWEEN = 20, WING_FOLD = 10, WINGS_HIDDEN = 7;
constexpr int32_t GRAB_LIFT_AFTER = 10;
// Left in the timer by pazuzu_hit, so that dying() sets up the death move once.
constexpr int32_t DYING_MARK = 255;
constexpr float RISE_PACE = 0.6f;

constexpr uint16_t SEQ_HOVER = 1, SEQ_GRAB = 2, SEQ_CARRY = 3, SEQ_CHARGE = 4, SEQ_THROW = 5, SEQ_SUMMON = 6,
                   SEQ_DEATH = 7;
constexpr uint16_t WING_SEQ_FOLDED = 3;
constexpr uint16_t KEY_SUMMON = 3, KEY_FOLD = 3, KEY_RELEASE = 3, KEY_THROW_END = 5;
constexpr int PART_DROP = 0, PART_DEATH = 2, PART_HAND = 5;

constexpr CreatureSound SOUND_APPEAR = {149, 1.0f, 25.0f};
constexpr CreatureSound SOUND_APPEAR_LOW = {61, 1.0f, -175.0f};
constexpr CreatureSound SOUND_WINGS = {160, 124.0f / 127.0f, -200.0f};
constexpr CreatureSound SOUND_WIND_UP = {157, 124.0f / 127.0f, -25.0f};
constexpr CreatureSound SOUND_SWING = {157, 1.0f, -75.0f};
constexpr CreatureSound SOUND_HURL = {148, 1.0f, 150.0f};
constexpr CreatureSound SOUND_FADE = {138, 1.0f, -25.0f};
constexpr CreatureSound SOUND_FADE_LOW = {149, 1.0f, -175.0f};
constexpr int SOUND_SUMMON = 17, SOUND_DEFEAT = 8;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float DROP_X = 85.0f, DROP_WIDTH = 30.0f;

// Boxes from the position: in the swoop, the grab, and every other state.
constexpr CreatureRect SWOOP_BOX = {-15, -35, 50, 40};
constexpr CreatureRect GRAB_CONTACT = {-15, -35, 50, 60};
constexpr CreatureRect GRAB_GUARD = {-15, 5, 50, 20};
constexpr CreatureRect CONTACT = {-24, -40, 50, 90};
constexpr CreatureRect BODY = {-24, -40, 50, 40};
constexpr CreatureRect GUARD = {-24, 0, 50, 50};
constexpr int32_t CONTACT_ATTRIBUTE = 2;  // the struck player's hit_kind

// The dust cloud: offsets from the model's origin and the start delays at
// creation and at the defeat.
struct Puff {
    int16_t x, y;
    uint8_t delay_appear, delay_defeat;
};
constexpr Puff PUFFS[DEMON_PUFFS] = {
    {64, 130, 0, 0}, {85, 115, 0, 0}, {65, 103, 3, 0}, {94, 94, 3, 3}, {45, 81, 3, 3},   {69, 79, 6, 6},
    {97, 75, 6, 6},  {51, 60, 6, 6},  {76, 60, 6, 9},  {94, 57, 9, 9}, {89, 44, 9, 10},  {77, 65, 9, 10},
    {54, 120, 0, 0}, {95, 105, 0, 0}, {55, 103, 2, 0}, {104, 94, 2, 2}, {35, 81, 2, 2},  {79, 89, 2, 2},
    {107, 75, 4, 4}, {41, 50, 4, 4},  {76, 70, 4, 6},  {84, 57, 8, 6}, {99, 54, 8, 8},   {67, 75, 8, 8},
};

// Starts white with alpha 0, which materialising() fades in, and without hit or box callbacks,
// which that state installs when it ends. people1_destroy frees the models, so the body and wings
// have to sit in pointer slots 0 and 1.
const CreatureLook demon_look = {
    .layer = 100,
    .colour = {255, 255, 255, 0},
    .life_param = 3,
    .facing_param = -1,
    .work_slots = DEMON_WORK_SLOTS,
    .float_slots = DEMON_FLOAT_SLOTS,
    .update = pazuzu_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = pazuzu_draw,
    .destroy = people1_destroy,
};

AnimInstance* body(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[DEMON_PTR_BODY]);
}
AnimInstance* wings(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[DEMON_PTR_WINGS]);
}
float level(const Task* t)
{
    // A negative parameter counts as 0, so the rates multiplied by this never fall to zero or
    // change sign.
    return float(std::max(t->ints[0], 0) + 1);
}
float& f(Task* t, int slot)
{
    return t->floats[slot];
}
// Keeps z in step with depth, because the quads pazuzu_block_draw emits itself take their depth
// from z.
void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}
// The sum wraps at 8 bits and is not clamped, so a caller fading to 0 or 255 needs a step that
// divides the distance evenly.
void each_channel(Task* t, int channel, int step)
{
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(c[channel] + step);
}
float wrap_degrees(float a)
{
    // Takes off one turn at most, so the step added by the caller has to stay below 360 degrees.
    return a > 360.0f ? a - 360.0f : a;
}
float direction_to(const Task* t, float x, float y)
{
    float a = std::atan2(y - t->y, x - t->x);
    if (a < 0.0f)
        a += TWO_PI;
    return a;
}
float direction_home(Task* t)
{
    return direction_to(t, f(t, DEMON_FLOAT_HOME_X), f(t, DEMON_FLOAT_HOME_Y));
}

// The block in pointer slot i while it is still the task the demon made.
Task* block_at(const Task* t, int i)
{
    // The range test lets DEMON_WORK_CHOSEN use 0 for no block. A block's serial sits in the work
    // slot with the same number as its pointer slot.
    if (i < DEMON_PTR_BLOCK0 || i >= DEMON_PTR_BLOCK0 + DEMON_BLOCKS)
        return nullptr;
    return TaskRef(t->ptrs[i], t->work[i]).get();
}
Task* chosen_block(const Task* t)
{
    return block_at(t, t->work[DEMON_WORK_CHOSEN]);
}

// One frame of a model's move; at its end the next key and a move toward the one after.
bool step_model(AnimInstance* m, float pace = 1.0f)
{
    // A null model counts as still moving, so callers may pass a model slot untested.
    if (!m || !anim_tween_step(m))
        return false;
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, pace);
    return true;
}
void select_sequence(AnimInstance* m, uint16_t seq)
{
    if (!m)
        return;
    creature_play_sequence(m, seq);
    anim_tween_next_key(m, 1.0f);
}

// Two sines of different pace around home, 120 pixels up and down and 60 to the sides. At level 0
// the height takes about 1565 frames for a cycle and the sideways swing about 293.
void hover_move(Task* t)
{
    float& py = f(t, DEMON_FLOAT_PHASE_Y);
    float& px = f(t, DEMON_FLOAT_PHASE_X);
    py = wrap_degrees(py + f(t, DEMON_FLOAT_HOVER_Y));
    px = wrap_degrees(px + f(t, DEMON_FLOAT_HOVER_X));
    t->y = f(t, DEMON_FLOAT_HOME_Y) + HOVER_HEIGHT * std::sin(py * DEG);
    t->x = f(t, DEMON_FLOAT_HOME_X) + HOVER_WIDTH * std::sin(px * DEG);
}

// Toward home along the heading taken: true on the frame it arrives.
bool homing(Task* t)
{
    const float v = f(t, DEMON_FLOAT_SPEED_V);
    float& speed = f(t, DEMON_FLOAT_SPEED);
    const float d = std::hypot(f(t, DEMON_FLOAT_HOME_X) - t->x, f(t, DEMON_FLOAT_HOME_Y) - t->y);
    bool arrived = false;
    // The distances grow with the travel speed. At level 0 that is 1.56, so it brakes within 7.8
    // pixels and arrives within 3.12, or earlier if braking takes the speed below zero.
    if (d <= BRAKE_WITHIN * v) {
        speed -= BRAKE;
        arrived = speed < 0.0f || d < ARRIVE_WITHIN * v;
    } else {
        speed = std::min(speed + ACCELERATE, v);
    }
    if (arrived) {
        // With the speed at 0 the move below adds nothing, and the demon stays exactly at home.
        speed = 0.0f;
        t->x = f(t, DEMON_FLOAT_HOME_X);
        t->y = f(t, DEMON_FLOAT_HOME_Y);
    }
    // The heading is not renewed on the way, so every route into a homing state has to set it from
    // the present position first.
    t->x += std::cos(f(t, DEMON_FLOAT_HEADING)) * speed;
    t->y += std::sin(f(t, DEMON_FLOAT_HEADING)) * speed;
    return arrived;
}

// The speed given is where homing() starts: 0 gathers pace from rest, and the travel speed flies
// at full pace at once.
void head_home(Task* t, float speed)
{
    f(t, DEMON_FLOAT_PHASE_Y) = 0.0f;
    f(t, DEMON_FLOAT_SPEED) = speed;
    f(t, DEMON_FLOAT_HEADING) = direction_home(t);
    t->work[DEMON_WORK_SUB] = 0;
    t->state = DEMON_HOMING;
}

void spawn_puffs(Task* t, float x, float y, bool defeat)
{
    for (const Puff& p : PUFFS) {
        // The delay arrives as the puff's int 0, which its update counts down. The point passed in
        // must be the model's origin, not the demon's position.
        task_push_int(defeat ? p.delay_defeat : p.delay_appear);
        creature_spawn_at(x + p.x, y + p.y);
        slot_spawn(t->list, pazuzu_puff_create);
    }
}

void materialising(Task* t)
{
    pazuzu_bob(t);
    pazuzu_wing_step(wings(t));
    step_model(body(t));
    // Alpha climbs from 0 while the colours fall from 255, so the figure turns from clear white to
    // solid black in 51 frames. The step of 5 divides 255, which lets alpha meet this test
    // exactly.
    if (creature_alpha(t) != 255) {
        each_channel(t, 3, ALPHA_STEP);
        for (int c = 0; c < 3; c++)
            each_channel(t, c, -ALPHA_STEP);
        return;
    }
    // After 60 frames it still waits for the bob to start a new cycle. Below 10 degrees the demon
    // is less than 3.5 pixels from its home height, so homing has little left to do.
    if (++t->work[DEMON_WORK_TIMER] <= READY_AFTER || f(t, DEMON_FLOAT_PHASE_Y) >= READY_PHASE)
        return;
    for (auto& c : t->sprite.corner_colours)
        c[0] = c[1] = c[2] = 0, c[3] = 255;
    f(t, DEMON_FLOAT_SPEED) = f(t, DEMON_FLOAT_SPEED_V);
    t->after_hit_fn = pazuzu_hit;
    t->post_update_fn = pazuzu_post_update;
    f(t, DEMON_FLOAT_HEADING) = direction_home(t);
    t->state = DEMON_HOMING;
}

void returning(Task* t)
{
    if (homing(t)) {
        // Both phases have a sine of 0, so the hover starts at home without a jump: from 0 it
        // sinks first, from 180 it rises first.
        f(t, DEMON_FLOAT_PHASE_Y) = rng_below(2) == 1 ? 180.0f : 0.0f;
        f(t, DEMON_FLOAT_PHASE_X) = 0.0f;
        t->work[DEMON_WORK_TIMER] = 0;
        set_depth(t, object_depth_base + 6);
        t->state = DEMON_HOVERING;
    }
    pazuzu_wing_step(wings(t));
    step_model(body(t));
}

bool lucky_draw()
{
    const int r = rng_below(10);
    // Three of the ten values win.
    return r == 6 || r == 8 || r == 9;
}

void choose_block(Task* t)
{
    int32_t& timer = t->work[DEMON_WORK_TIMER];
    if (!lucky_draw()) {
        // The timer gains 2 a frame in hovering(), so taking off 60 puts the next draw 30 frames
        // later.
        timer -= GRAB_DRAW_DELAY;
        return;
    }
    const int i = DEMON_PTR_BLOCK0 + rng_below(DEMON_BLOCKS);
    // Stored even if the slot proves empty or stale; pazuzu_update looks at it only from the swoop
    // to the throw.
    t->work[DEMON_WORK_CHOSEN] = i;
    if (!t->ptrs[i]) {
        // Raising the timer keeps it over the limit, so draws follow on each frame until lost
        // ones, at 60 apiece, bring it down again.
        timer += EMPTY_SLOT_PUSH;
        return;
    }
    Task* b = block_at(t, i);
    if (!b)
        return;
    select_sequence(body(t), SEQ_GRAB);
    timer = 0;
    f(t, DEMON_FLOAT_TARGET_X) = b->x + 5.0f;
    f(t, DEMON_FLOAT_TARGET_Y) = b->y - 2.0f;
    f(t, DEMON_FLOAT_HEADING) = direction_to(t, f(t, DEMON_FLOAT_TARGET_X), f(t, DEMON_FLOAT_TARGET_Y));
    set_depth(t, foreground_depth);
    // Up from the block's own layer of ints[0] + 10 to one above the demon's 100.
    // back_to_falling() restores it if the block is dropped.
    b->layer = 101;
    t->state = DEMON_SWOOPING;
}

void hovering(Task* t)
{
    int32_t& timer = t->work[DEMON_WORK_TIMER];
    timer++;
    hover_move(t);
    pazuzu_wing_step(wings(t));
    step_model(body(t));
    // The second count of the frame: from 0 the timer passes 240 on frame 121 and 120 on frame 61.
    timer++;
    // A thrown block still counts until its task is destroyed, so no new set is summoned while one
    // is in flight.
    if (t->work[DEMON_WORK_BLOCKS] < 1) {
        if (timer <= SUMMON_DRAW_AFTER)
            return;
        if (!lucky_draw()) {
            timer -= SUMMON_DRAW_DELAY;
            return;
        }
        timer = 0;
        select_sequence(body(t), SEQ_SUMMON);
        f(t, DEMON_FLOAT_HEADING) = UPWARD;
        t->state = DEMON_RISING;
    } else if (timer > GRAB_DRAW_AFTER) {
        choose_block(t);
    }
}

void rising(Task* t)
{
    AnimInstance* m = body(t);
    // Until the body reaches the summoning key the demon goes on hovering; only then does it
    // climb, at twice the travel speed.
    if (m && m->key < KEY_SUMMON) {
        step_model(m);
        pazuzu_wing_step(wings(t));
        hover_move(t);
        return;
    }
    step_model(m, RISE_PACE);
    const float run = 2.0f * f(t, DEMON_FLOAT_SPEED_V);
    t->x += std::cos(f(t, DEMON_FLOAT_HEADING)) * run;
    t->y += std::sin(f(t, DEMON_FLOAT_HEADING)) * run;
    // Measured from the top of the view, so the climb ends 90 pixels below it wherever the demon
    // started.
    if (t->y - t->draw_y >= SUMMON_Y)
        return;
    t->y = t->draw_y + SUMMON_Y;
    se_play(SOUND_SUMMON, CREATURE_SOUND_PRIORITY);
    fade_start_shake(SHAKE);
    task_push_int(0);
    task_push_int(10);
    slot_spawn(t->list, rumble_create);
    pazuzu_summon_blocks(t);
    t->state = DEMON_ROARING;
    t->work[DEMON_WORK_TIMER] = 0;
    if (m)
        anim_tween_to_key(m, SEQ_HOVER, 0, SUMMON_TWEEN);
}

void roaring(Task* t)
{
    int32_t& timer = t->work[DEMON_WORK_TIMER];
    timer++;
    pazuzu_wing_step(wings(t));
    // The body holds its pose until frame 61, then makes the 20 steps of the tween that rising()
    // set up. They are done by frame 80, and frame 81 leaves the state.
    if (timer >= ROAR_MOVE_FROM && body(t))
        anim_tween_step(body(t));
    if (timer > ROAR_END) {
        timer = 0;
        select_sequence(body(t), SEQ_HOVER);
        head_home(t, 0.0f);
    }
}

void swooping(Task* t)
{
    // Each frame covers a fifth of what is left: 100 pixels become 80, then 64. The target is only
    // approached this way, so the last phase sets the position outright.
    t->x += (f(t, DEMON_FLOAT_TARGET_X) - t->x) * SWOOP_SHARE;
    t->y += (f(t, DEMON_FLOAT_TARGET_Y) - t->y) * SWOOP_SHARE;
    AnimInstance* m = body(t);
    AnimInstance* w = wings(t);
    int32_t& timer = t->work[DEMON_WORK_TIMER];
    // Here the timer is a phase number, not a count: 0 plays the body up to the folding key, 1
    // waits, and 2 finishes the move into the carrying sequence.
    switch (timer) {
    case 0:
        step_model(m);
        if (m && m->key == KEY_FOLD) {
            // With 0 here pazuzu_draw leaves out both models. The next phase sets it back to 1 on
            // its eighth frame.
            t->anim_seq = 0;
            if (w) {
                anim_set_key(0, w);
                anim_tween_to_key(w, WING_SEQ_FOLDED, 0, WING_FOLD);
            }
            t->work[DEMON_WORK_SUB] = 0;
            timer = 1;
        } else if (m && m->key < KEY_FOLD) {
            step_model(w);  // the wing beat without its sound
        }
        break;
    case 1:
        if (++t->work[DEMON_WORK_SUB] > WINGS_HIDDEN) {
            t->anim_seq = 1;
            select_sequence(m, SEQ_CARRY);
            timer = 2;
            t->work[DEMON_WORK_SUB] = 0;
        }
        break;
    default:
        if (m && anim_tween_step(m)) {
            t->x = f(t, DEMON_FLOAT_TARGET_X);
            t->y = f(t, DEMON_FLOAT_TARGET_Y);
            // grabbing() acts on keys 1 and 2 only, so the sequence has to stand on key 1 when
            // that state begins.
            anim_set_key(1, m);
            anim_tween_next_key(m, 1.0f);
            t->state = DEMON_GRABBING;
        }
        break;
    }
}

void grabbing(Task* t, Task* block)
{
    AnimInstance* m = body(t);
    if (!m)
        return;
    if (m->key == 1) {
        // The block hangs from the hand from this moment; until then it stands where it was.
        if (step_model(m))
            block->state = DEMON_BLOCK_HELD;
    } else if (m->key == 2) {
        // The lift starts partway through the key and raises the demon 2.4 pixels a frame, and the
        // held block follows.
        if (m->counter > GRAB_LIFT_AFTER)
            t->y -= LIFT;
        if (step_model(m)) {
            f(t, DEMON_FLOAT_SPEED) = 0.0f;
            t->work[DEMON_WORK_TIMER] = 0;
            // Taken after the lift, as homing() will keep this heading all the way.
            f(t, DEMON_FLOAT_HEADING) = direction_home(t);
            t->work[DEMON_WORK_SUB] = 0;
            t->state = DEMON_CARRYING;
        }
    }
}

// The body while the block is carried and charged: once into the charging
// sequence, then on from key to key.
void carry_body(Task* t)
{
    AnimInstance* m = body(t);
    if (t->work[DEMON_WORK_SUB] == 0) {
        if (m && anim_tween_step(m)) {
            select_sequence(m, SEQ_CHARGE);
            t->work[DEMON_WORK_SUB] = 1;
        }
    } else {
        step_model(m);
    }
}

void carrying(Task* t, Task* block)
{
    pazuzu_wing_step(wings(t));
    if (homing(t)) {
        // Home is where both sines are 0, so the bobbing of the next states starts without a jump.
        f(t, DEMON_FLOAT_PHASE_Y) = 0.0f;
        f(t, DEMON_FLOAT_PHASE_X) = 0.0f;
        block->state = DEMON_BLOCK_CHARGING;
        t->state = DEMON_CHARGING;
    }
    // The second wing step of the frame, which doubles the pace of the beat while the demon
    // carries.
    pazuzu_wing_step(wings(t));
    carry_body(t);
}

void charging(Task* t, const Task* block)
{
    pazuzu_bob(t);
    pazuzu_wing_step(wings(t));
    carry_body(t);
    // The block raises its charge by 5 a frame, so from 0 the demon waits here for 51 of the
    // block's updates.
    if (block->work[DEMON_BLOCK_WORK_CHARGE] < 255)
        return;
    t->state = DEMON_THROWING;
    if (body(t))
        anim_tween_to_key(body(t), SEQ_THROW, 0, THROW_TWEEN);
    t->work[DEMON_WORK_TIMER] = 0;
    t->work[DEMON_WORK_SUB] = 0;
}

void throwing(Task* t)
{
    pazuzu_bob(t);
    pazuzu_wing_step(wings(t));
    AnimInstance* m = body(t);
    int32_t& sub = t->work[DEMON_WORK_SUB];
    // Three stages: sub counts the 20 tween steps into the throwing pose, then timer 0 plays the
    // sequence key by key, and timer 1 blends back to hovering.
    if (sub < THROW_TWEEN) {
        sub++;
        if (m)
            anim_tween_step(m);
        if (sub == THROW_TWEEN) {
            select_sequence(m, SEQ_THROW);
            creature_play(SOUND_WIND_UP);
        }
        return;
    }
    if (!m)
        return;
    int32_t& timer = t->work[DEMON_WORK_TIMER];
    if (timer == 0) {
        if (!step_model(m))
            return;
        // step_model() has already moved on, so this is the key just reached and each case runs
        // once on arrival.
        switch (m->key) {
        case 0:
            creature_play(SOUND_SWING);
            break;
        case KEY_RELEASE: {
            const int i = t->work[DEMON_WORK_CHOSEN];
            if (Task* b = block_at(t, i)) {
                // The block launches itself in its own update when it finds this state. Clearing
                // the pointer keeps the demon from choosing it again.
                b->state = DEMON_BLOCK_RELEASED;
                creature_play(SOUND_HURL);
                t->ptrs[i] = nullptr;
            }
            // With 0 here pazuzu_update stops checking for a lost block, so the rest of the throw
            // can play out after the block has left.
            t->work[DEMON_WORK_CHOSEN] = 0;
            break;
        }
        case KEY_THROW_END:
            anim_tween_to_key(m, SEQ_HOVER, 0, 1);
            timer = 1;
            break;
        default:
            break;
        }
    } else if (anim_tween_step(m)) {
        timer = 0;
        creature_play_sequence(m, SEQ_HOVER);
        head_home(t, f(t, DEMON_FLOAT_SPEED_V));
    }
}

// A block that is gone while the demon holds it: the demon goes home with empty hands.
void lose_block(Task* t)
{
    // The block may vanish while the models are hidden in the swoop, so they are shown again.
    t->anim_seq = 1;
    t->work[DEMON_WORK_CHOSEN] = 0;
    t->work[DEMON_WORK_TIMER] = 0;
    select_sequence(body(t), SEQ_HOVER);
    head_home(t, 0.0f);
}

void dying(Task* t)
{
    AnimInstance* m = body(t);
    AnimInstance* w = wings(t);
    // The mark is cleared at once, so the sound and the tweens start on the first frame of dying
    // only.
    if (t->work[DEMON_WORK_TIMER] == DYING_MARK) {
        t->work[DEMON_WORK_TIMER] = 0;
        se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
        if (m) {
            AnimPartState* part = m->parts_by_id[PART_DEATH];
            if (const AnimPose* pose = part ? anim_find_pose(SEQ_DEATH, m, PART_DEATH, 0) : nullptr)
                part->pose = pose;
            creature_play_sequence(m, SEQ_DEATH);
            anim_tween_to_key(m, SEQ_DEATH, 1, DEATH_TWEEN);
        }
        // A defeat during the swoop can come while the models are hidden.
        t->anim_seq = 1;
        if (w)
            anim_tween_to_key(w, 0, 0, DEATH_TWEEN);
    }
    if (w)
        anim_tween_step(w);
    // Without a body there is no move to wait for, and the fade starts straight away.
    if (!m || anim_tween_step(m)) {
        t->state = DEMON_DISSOLVING;
        // No further blow is handled while it fades. The boxes need no such step, as
        // pazuzu_post_update does nothing once the life is below 1.
        t->after_hit_fn = nullptr;
        creature_play(SOUND_FADE);
        creature_play(SOUND_FADE_LOW);
    }
}

void pay_out(Task* t)
{
    // The drops appear at part 0 of the body as it is posed now, so the body model must still
    // exist when the fade calls this.
    const GuardianPartPose p = guardian_part_pose(body(t), PART_DROP);
    const float px = p.x + t->x - DROP_X, py = p.y + t->y - MODEL;
    drop_spawn(t, t->ints[1], t->ints[2], 0, px, py, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], px, py, DROP_WIDTH);
    slot_release(t, t->life);
    // The puff offsets count from the model's origin, so the shift added at creation is taken off.
    spawn_puffs(t, t->x - MODEL, t->y - MODEL, true);
}

}  // namespace

// Moves only the height, 20 pixels either side of home. At level 0 the phase gains 2.83 degrees a
// frame, about 127 frames for a cycle.
void pazuzu_bob(Task* t)
{
    float& phase = f(t, DEMON_FLOAT_PHASE_Y);
    phase = wrap_degrees(phase + f(t, DEMON_FLOAT_BOB));
    t->y = f(t, DEMON_FLOAT_HOME_Y) + BOB_HEIGHT * std::sin(phase * DEG);
}

void pazuzu_wing_step(AnimInstance* wing)
{
    // step_model() answers false for a null wing, which is what guards the read of its key.
    if (step_model(wing) && wing->key == 0)
        creature_play(SOUND_WINGS);
}

// Overwrites each block slot without looking at it, so it must run only when no blocks are left,
// as hovering() sees to.
void pazuzu_summon_blocks(Task* t)
{
    int32_t made = 0;
    for (int j = 0; j < DEMON_BLOCKS; j++) {
        const int i = DEMON_PTR_BLOCK0 + j;
        // Columns 100 pixels apart with a random shift of 0 or 40: the first block starts at 140
        // or 180 and the second at 240 or 280, so blocks 40 wide cannot overlap.
        const float x = t->draw_x + 140.0f + 100.0f * float(j) + 40.0f * float(rng_below(2));
        // The block gets its own slot number, from which it takes its layer and finds the demon's
        // slot when it is destroyed.
        task_push_int(i);
        task_push_int(t->ints[6]);
        task_push_int(t->ints[7]);
        task_push_int(t->ints[8]);
        task_push_ptr(t);
        creature_spawn_at(x, t->draw_y + 20.0f);
        Task* b = slot_spawn(t->list, pazuzu_block_create);
        // Only a block the pool really gave counts: the inert record never ends.
        if (creature_made(b)) {
            b->view = t->view;
            t->ptrs[i] = b;
            t->work[i] = int32_t(b->serial);
            made++;
        } else {
            t->ptrs[i] = nullptr;
            t->work[i] = -1;
        }
    }
    t->work[DEMON_WORK_BLOCKS] = made;
}

void pazuzu_create(Task* t)
{
    t->ptrs[DEMON_PTR_BODY] = anim_create(DEMON_SET);
    t->ptrs[DEMON_PTR_WINGS] = anim_create(DEMON_WING_SET);
    creature_init(t, demon_look);
    t->state = DEMON_MATERIALISING;
    t->anim_seq = 1;
    for (int i = DEMON_PTR_BLOCK0; i < DEMON_PTR_BLOCK0 + DEMON_BLOCKS; i++)
        t->ptrs[i] = nullptr;
    // Parameter 1 gives 2, and so a travel speed of 3.12 and a bob of 5.66 degrees a frame.
    const float n = level(t);
    f(t, DEMON_FLOAT_BOB) = n * BOB_STEP;
    f(t, DEMON_FLOAT_HOVER_Y) = n * HOVER_Y_STEP;
    f(t, DEMON_FLOAT_HOVER_X) = n * HOVER_X_STEP;
    f(t, DEMON_FLOAT_SPEED_V) = n * TRAVEL;
    // Kept from before the shift, because the puffs are placed from the unshifted point.
    const float x0 = t->x, y0 = t->y;
    t->x += MODEL;
    t->y += MODEL;
    f(t, DEMON_FLOAT_HOME_X) = t->x;
    f(t, DEMON_FLOAT_HOME_Y) = t->y;
    select_sequence(body(t), SEQ_HOVER);
    if (AnimInstance* w = wings(t)) {
        anim_set_sequence(0, w, 0);
        anim_set_key(0, w);
        anim_tween_next_key(w, 1.0f);
    }
    t->ptrs[DEMON_PTR_PROXY] = nullptr;
    creature_proxy(t, DEMON_PTR_PROXY);
    spawn_puffs(t, x0, y0, false);
    creature_play(SOUND_APPEAR);
    creature_play(SOUND_APPEAR_LOW);
}

bool pazuzu_update(Task* t)
{
    obj_refresh_scroll(t);
    creature_proxy(t, DEMON_PTR_PROXY);
    // A block held, charged or thrown is looked at every frame: one that is gone
    // sends the demon home rather than be written through a stale pointer.
    if (t->state >= DEMON_SWOOPING && t->state <= DEMON_THROWING && t->work[DEMON_WORK_CHOSEN] != 0 &&
        !chosen_block(t)) {
        lose_block(t);
        return true;
    }
    switch (t->state) {
    case DEMON_MATERIALISING:
        materialising(t);
        break;
    case DEMON_HOMING:
        returning(t);
        break;
    case DEMON_HOVERING:
        hovering(t);
        break;
    case DEMON_RISING:
        rising(t);
        break;
    case DEMON_ROARING:
        roaring(t);
        break;
    case DEMON_SWOOPING:
        swooping(t);
        break;
    case DEMON_GRABBING:
        // This state and the next two use the block without a null test; the check before the
        // switch is what allows it.
        grabbing(t, chosen_block(t));
        break;
    case DEMON_CARRYING:
        carrying(t, chosen_block(t));
        break;
    case DEMON_CHARGING:
        charging(t, chosen_block(t));
        break;
    case DEMON_THROWING:
        throwing(t);
        break;
    case DEMON_DYING:
        dying(t);
        break;
    case DEMON_DISSOLVING:
        if (!creature_model_long_fade(t, nullptr, pay_out, CREATURE_RED | CREATURE_GREEN, CREATURE_BLUE))
            return false;
        break;
    default:
        break;
    }
    return true;
}

namespace {
// A deflected frame takes no damage, whatever else the swing struck.
int32_t unless_deflected(Task* t, int32_t damage)
{
    return t->attack_hit == 1 ? 0 : damage;
}
bool swooping_boxes(const Task* t)
{
    return t->state == DEMON_SWOOPING || t->state == DEMON_GRABBING;
}
}  // namespace

bool pazuzu_hit(Task* t)
{
    Task* proxy = creature_proxy(t, DEMON_PTR_PROXY);
    // pazuzu_post_update registers the body box with the proxy as its owner, so damage is read
    // from there. Without a proxy the inert task takes its place.
    const HitRule rule = {
        .spark = swooping_boxes(t) ? SWOOP_BOX : BODY,
        .spark_kind = 1,
        .flash = CREATURE_BLUE,
        .damage_from = proxy ? proxy : task_inert(),
        .guard_sound = true,
        .before_damage = unless_deflected,
        .dying_state = DEMON_DYING,
        .defeat_kind = -1,
    };
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[DEMON_WORK_TIMER] = DYING_MARK;
    return true;
}

void pazuzu_post_update(Task* t)
{
    if (t->life < 1)
        return;
    // Normally the body fills the upper 40 pixels of the 90-pixel contact box and the guard the
    // lower 50, so the height of a blow decides which of them it meets.
    CreatureRect contact = CONTACT, body_box = BODY;
    const CreatureRect* guard = &GUARD;
    if (t->state == DEMON_SWOOPING) {
        contact = body_box = SWOOP_BOX;
        // In the swoop there is no guard box, and one small box serves as both body and contact.
        guard = nullptr;
    } else if (t->state == DEMON_GRABBING) {
        contact = GRAB_CONTACT;
        body_box = SWOOP_BOX;
        guard = &GRAB_GUARD;
    }
    creature_register_pair(t, CreatureBoxes{.body = body_box,
                                            .contact = contact,
                                            .contact_value = t->ints[4],
                                            .body_owner = static_cast<Task*>(t->ptrs[DEMON_PTR_PROXY]),
                                            .contact_attribute = CONTACT_ATTRIBUTE,
                                            .body_by_proxy = true});
    if (guard)
        hitbox_add(0, t, creature_screen_x(t) + guard->x, creature_screen_y(t) + guard->y, guard->width,
                   guard->height, 1, HITBOX_WEAPON_TARGET);
}

void pazuzu_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool silhouette = t->state == DEMON_MATERIALISING || t->state == DEMON_DISSOLVING;
    gx_set_texture_stage_preset(silhouette ? 4 : 2);
    if (t->anim_seq != 0) {
        anim_draw_parts(t, wings(t), -MODEL, -MODEL, 0.0f, 0.0f, 0);
        anim_draw_parts(t, body(t), -MODEL, -MODEL, 0.0f, 0.0f, 0);
    }
    // The preset would carry over into later drawing, so the usual one is put back after a
    // silhouette.
    gx_set_texture_stage_preset(2);
}

// ---- the blocks ----

namespace {

constexpr float FALL_STEP = 0.45f, FALL_MAX = 9.0f, THROW_STEP = 2.87f;
constexpr int32_t GLOW_STEP = 15, CHARGE_STEP = 5, FULL = 255;
constexpr int32_t LAND_FROM = 10, STAND_GAP = 10;
constexpr CreatureRect FEET = {10, 10, 20, 30};
constexpr float BELOW_SCREEN = 460.0f, OFF_LEFT = -20.0f, OFF_RIGHT = 620.0f;
constexpr float HAND_X = 90.0f, HAND_Y = 100.0f, RELEASE_X = 33.0f, RELEASE_Y = -11.0f;
constexpr CreatureRect SOLID = {0, 5, 39, 35};
constexpr CreatureRect BLOCK_BOX = {0, 0, 40, 40};
constexpr int16_t BURST_LIST = 16;
constexpr int32_t BURST_SIZE = 1;
constexpr uint16_t CELL_PLAIN = 27, CELL_CHARGED = 28, CELL_GLOW = 24;
constexpr int32_t CHARGE_FRAME_EVERY = 3, FLIGHT_FRAME_EVERY = 4;
constexpr CreatureSound SOUND_CHARGE = {149, 1.0f, -200.0f};
constexpr CreatureSound SOUND_RELEASE = {149, 1.0f, 25.0f};
constexpr int SOUND_LAND = 17;
// The stone's two pictures side by side, and the three trail pictures, on the creature sheet.
constexpr float STONE_U = 712.0f, STONE_V = 80.0f, STONE_W = 42.0f, STONE_H = 40.0f;
constexpr float TRAIL_U = 560.0f, TRAIL_V = 80.0f, TRAIL_W = 50.0f, TRAIL_H = 64.0f;

const CreatureLook block_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 7,
    .update = pazuzu_block_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = pazuzu_block_hit,
    .draw = pazuzu_block_draw,
    .destroy = pazuzu_block_destroy,
    .post_update = pazuzu_block_post_update,
};

Task* demon_of(const Task* b)
{
    return static_cast<Task*>(b->ptrs[DEMON_BLOCK_PTR_DEMON]);
}

void back_to_falling(Task* b)
{
    b->state = DEMON_BLOCK_FALLING;
    // Undoes the layer of 101 that choose_block() gave it.
    b->layer = b->ints[0] + 10;
}

// Runs while a block falls or stands, so one dropped in mid-charge loses it gradually: from 255
// the glow is gone in 17 frames and the charge in 51.
void cool(Task* b)
{
    int32_t& glow = b->work[DEMON_BLOCK_WORK_GLOW];
    int32_t& charge = b->work[DEMON_BLOCK_WORK_CHARGE];
    glow = std::max(glow - GLOW_STEP, 0);
    charge = std::max(charge - CHARGE_STEP, 0);
}

float floor_gap(Task* b)
{
    // Callers read a positive result as room left above the floor and a negative one as the depth
    // sunk into it.
    return coll_floor_distance(nullptr, b, FEET.x, FEET.y, int32_t(FEET.width), int32_t(FEET.height));
}

// Needs a demon: pazuzu_block_update drops the block before this can be reached without one.
// Called every frame, it makes the block follow the hand through the animation.
void hang(Task* b, const Task* demon)
{
    const GuardianPartPose hand = guardian_part_pose(static_cast<const AnimInstance*>(demon->ptrs[DEMON_PTR_BODY]),
                                                     PART_HAND);
    b->x = hand.x + demon->x - HAND_X;
    b->y = hand.y + demon->y - HAND_Y;
}

bool falling(Task* b)
{
    cool(b);
    b->work[DEMON_BLOCK_WORK_TIMER]++;
    float& speed = b->floats[DEMON_BLOCK_FLOAT_FALL];
    // From rest the cap of 9 is reached in 20 frames.
    speed = std::min(speed + FALL_STEP, FALL_MAX);
    b->y += speed;
    if (creature_screen_y(b) > BELOW_SCREEN)
        return false;
    // Floors are ignored for the first 10 frames, in which a block starting from rest falls 24.75
    // pixels.
    if (b->work[DEMON_BLOCK_WORK_TIMER] <= LAND_FROM)
        return true;
    const float gap = floor_gap(b);
    if (gap >= 0.0f)
        return true;
    speed = 0.0f;
    b->work[DEMON_BLOCK_WORK_TIMER] = 0;
    // The gap is negative here, so adding it lifts the block back onto the floor.
    b->y += gap;
    b->state = DEMON_BLOCK_STANDING;
    fx_spawn_burst_particles(BURST_LIST, b->view, BURST_SIZE, b->x, b->y + 30.0f, 42.0f, 10.0f);
    se_play(SOUND_LAND, CREATURE_SOUND_PRIORITY);
    set_depth(b, foreground_depth);
    return true;
}

void charging_block(Task* b, const Task* demon)
{
    hang(b, demon);
    // The count is raised before the test, so the picture changes every fourth frame.
    if (++b->work[DEMON_BLOCK_WORK_TIMER] > CHARGE_FRAME_EVERY) {
        b->work[DEMON_BLOCK_WORK_TIMER] = 0;
        b->anim_seq = uint16_t((b->anim_seq + 1) % 3);
    }
    int32_t& glow = b->work[DEMON_BLOCK_WORK_GLOW];
    int32_t& charge = b->work[DEMON_BLOCK_WORK_CHARGE];
    // Tested before the glow is raised, so the sound plays once as charging begins, and not at all
    // for a block that still glows from an earlier charge.
    if (glow == 0)
        creature_play(SOUND_CHARGE);
    if (glow < FULL)
        glow += GLOW_STEP;
    // The glow is full after 17 frames from 0, the charge after 51; it is the charge that the
    // demon waits for.
    if (charge < FULL)
        charge += CHARGE_STEP;
}

void release(Task* b, const Task* demon)
{
    b->x = demon->x + RELEASE_X;
    b->y = demon->y + RELEASE_Y;
    b->state = DEMON_BLOCK_FLYING;
    // Aimed from the block's middle, 20 pixels in on both axes, after the block has been moved to
    // its release point. The direction is fixed here, and the flight does not follow the player.
    const float a = std::atan2(player_ref->base_y - (b->y + 20.0f), player_ref->base_x - (b->x + 20.0f));
    // The slot that held the fall speed now holds the x part of the direction.
    b->floats[DEMON_BLOCK_FLOAT_FALL] = std::cos(a);
    b->floats[DEMON_BLOCK_FLOAT_DIR_Y] = std::sin(a);
    // Both remembered positions start at the release point, so the trail does not stretch back to
    // some earlier place. The slot after each x holds its y.
    for (int k : {DEMON_BLOCK_FLOAT_PREV, DEMON_BLOCK_FLOAT_OLDER}) {
        b->floats[k] = b->x;
        b->floats[k + 1] = b->y;
    }
    creature_play(SOUND_RELEASE);
}

bool flying(Task* b)
{
    if (++b->work[DEMON_BLOCK_WORK_TIMER] % FLIGHT_FRAME_EVERY == 0)
        b->anim_seq = uint16_t((b->anim_seq + 1) % 3);
    float* p = b->floats;
    // The older position is taken before the previous one is overwritten; the other way round both
    // would be the same.
    p[DEMON_BLOCK_FLOAT_OLDER] = p[DEMON_BLOCK_FLOAT_PREV];
    p[DEMON_BLOCK_FLOAT_OLDER + 1] = p[DEMON_BLOCK_FLOAT_PREV + 1];
    p[DEMON_BLOCK_FLOAT_PREV] = b->x;
    p[DEMON_BLOCK_FLOAT_PREV + 1] = b->y;
    b->x += p[DEMON_BLOCK_FLOAT_FALL] * p[DEMON_BLOCK_FLOAT_THROW];
    b->y += p[DEMON_BLOCK_FLOAT_DIR_Y] * p[DEMON_BLOCK_FLOAT_THROW];
    const float sx = creature_screen_x(b), sy = creature_screen_y(b);
    // The left limit of -20 serves for the top as well.
    return sx >= OFF_LEFT && sx <= OFF_RIGHT && sy >= OFF_LEFT && sy <= BELOW_SCREEN;
}

}  // namespace

void pazuzu_block_create(Task* t)
{
    creature_init(t, block_look);
    t->layer = t->ints[0] + 10;
    t->life = 6;
    // Parameter 0 or below gives 2.87 pixels a frame, and 1 gives 5.74.
    t->floats[DEMON_BLOCK_FLOAT_THROW] = float(std::max(t->ints[1], 0) + 1) * THROW_STEP;
    Task* demon = static_cast<Task*>(t->ptrs[DEMON_BLOCK_PTR_DEMON]);
    // Kept beside the pointer so that later updates can tell whether the task there is still the
    // same demon.
    t->work[DEMON_BLOCK_WORK_SERIAL] = demon ? int32_t(demon->serial) : 0;
}

bool pazuzu_block_update(Task* t)
{
    obj_refresh_scroll(t);
    Task* demon = TaskRef(demon_of(t), t->work[DEMON_BLOCK_WORK_SERIAL]).get();
    // A demon out of life counts as gone at once, though its task still plays its death. Clearing
    // the pointer also keeps the block from reporting to it later.
    if (!demon || demon->life < 1) {
        t->ptrs[DEMON_BLOCK_PTR_DEMON] = nullptr;
        demon = nullptr;
    }
    // Those states use the demon without a null test, so a block in one of them has to leave it
    // before the switch.
    if (!demon && t->state >= DEMON_BLOCK_HELD && t->state <= DEMON_BLOCK_RELEASED)
        back_to_falling(t);
    switch (t->state) {
    case DEMON_BLOCK_FALLING:
        return falling(t);
    case DEMON_BLOCK_STANDING:
        // A gap of up to 10 pixels is tolerated before the block starts to fall again.
        if (floor_gap(t) > STAND_GAP)
            back_to_falling(t);
        cool(t);
        return true;
    case DEMON_BLOCK_HELD:
        hang(t, demon);
        t->work[DEMON_BLOCK_WORK_TIMER] = 0;
        return true;
    case DEMON_BLOCK_CHARGING:
        charging_block(t, demon);
        return true;
    case DEMON_BLOCK_RELEASED:
        release(t, demon);
        return true;
    default:
        return flying(t);
    }
}

bool pazuzu_block_hit(Task* t)
{
    // Nothing is taken from the life here, and the answer is always true, so a blow does not end
    // the block.
    obj_refresh_scroll(t);
    return true;
}

void pazuzu_block_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    int32_t& solid = t->work[DEMON_BLOCK_WORK_SOLID];
    switch (t->state) {
    case DEMON_BLOCK_FALLING:
        // A falling block hurts with ints[2] and a thrown one with ints[3]; a standing or held one
        // has no attack box.
        hitbox_add(0, t, sx, sy, BLOCK_BOX.width, BLOCK_BOX.height, t->ints[2], HITBOX_CREATURE_ATTACK);
        solid = 0;
        break;
    case DEMON_BLOCK_STANDING:
        if (solid == 0) {
            const float* r = player_state.body_rect;
            // A block becomes solid only once the player is clear of it, so it does not turn solid
            // around someone it landed on. The flag then holds until the block leaves the standing
            // state.
            if (!math_rects_overlap(sx + SOLID.x, sy + SOLID.y, SOLID.width, SOLID.height, r[0], r[1], r[2], r[3]))
                solid = 1;
        }
        if (solid == 1)
            coll_solidbox_add(sx + SOLID.x, sy + SOLID.y, SOLID.width, SOLID.height, 0.0f, 20.0f, 20.0f, t, 0.0f,
                              0.0f, 0);
        break;
    case DEMON_BLOCK_HELD:
    case DEMON_BLOCK_CHARGING:
        solid = 0;
        break;
    default:
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[3], sx, sy, BLOCK_BOX.width, BLOCK_BOX.height, t, 0,
                        CONTACT_ATTRIBUTE, 0);
        solid = 0;
        break;
    }
}

void pazuzu_block_draw(Task* t)
{
    obj_refresh_scroll(t);
    // The cell drawer overwrites the scroll copy: the scroll is kept first.
    const float scroll_x = t->draw_x, scroll_y = t->draw_y;
    const float sx = t->x - scroll_x, sy = t->y - scroll_y;
    const int32_t charge = t->work[DEMON_BLOCK_WORK_CHARGE];
    const int32_t glow = t->work[DEMON_BLOCK_WORK_GLOW];
    SpriteRecord& s = t->sprite;
    gx_set_blend_preset(2);
    // At either end of the charge a single cell is enough. In between, the first stone picture is
    // drawn opaque and the second over it with the charge as its alpha, so 128 shows about half of
    // each.
    if (charge <= 0 || charge >= FULL) {
        anim_draw_cell(DEMON_SET, charge <= 0 ? CELL_PLAIN : CELL_CHARGED, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f);
    } else {
        sprite_bind_texture(&s);
        // The count has to match what follows: two quads of four vertices each.
        gx_begin(0x80, 8);
        sprite_set_uv_rect(&s, STONE_U, STONE_V, STONE_W, STONE_H);
        sprite_emit_quad(&s, sx - 1.0f, sy, t->z, 255, 0);
        sprite_set_uv_rect(&s, STONE_U + STONE_W, STONE_V, STONE_W, STONE_H);
        sprite_emit_quad(&s, sx - 1.0f, sy, t->z, uint8_t(charge), 0);
        gx_end();
    }
    if (glow < 1)
        return;
    gx_set_blend_preset(4);
    if (t->state == DEMON_BLOCK_CHARGING) {
        creature_draw_cell_alpha(t, DEMON_SET, uint16_t(CELL_GLOW + t->anim_seq), 0, 1.0f, 0.0f, 0.0f, -5.0f, -20.0f,
                                 uint8_t(std::min(glow, FULL)));
        return;
    }
    const float* p = t->floats;
    struct Image {
        float x, y, width, height, back_x, back_y;
        uint8_t alpha;
    };
    // Oldest position first, growing in size and alpha, so the present picture lies over the
    // smaller, fainter ones behind it.
    const Image trail[] = {
        {p[DEMON_BLOCK_FLOAT_OLDER] - scroll_x, p[DEMON_BLOCK_FLOAT_OLDER + 1] - scroll_y, 25, 32, 2.5f, 10, 128},
        {p[DEMON_BLOCK_FLOAT_PREV] - scroll_x, p[DEMON_BLOCK_FLOAT_PREV + 1] - scroll_y, 37, 48, 3.5f, 15, 187},
        {sx, sy, TRAIL_W, TRAIL_H, 5, 20, 255},
    };
    sprite_bind_texture(&s);
    gx_begin(0x80, 12);
    sprite_set_uv_rect(&s, TRAIL_U + TRAIL_W * float(t->anim_seq), TRAIL_V, TRAIL_W, TRAIL_H);
    for (const Image& i : trail) {
        s.width = i.width;
        s.height = i.height;
        sprite_emit_quad(&s, i.x - i.back_x, i.y - i.back_y, t->z, i.alpha, 0);
    }
    gx_end();
}

void pazuzu_block_destroy(Task* t)
{
    const int i = t->ints[0];
    // The serial test keeps the block from writing into a task that has taken the demon's place.
    if (Task* demon = TaskRef(demon_of(t), t->work[DEMON_BLOCK_WORK_SERIAL]).get();
        demon && i >= DEMON_PTR_BLOCK0 && i < DEMON_PTR_BLOCK0 + DEMON_BLOCKS) {
        demon->work[i] = -1;
        demon->ptrs[i] = nullptr;
        // Lowered for thrown blocks too, whose pointer the demon had already cleared. When it
        // reaches 0, hovering() may summon again.
        demon->work[DEMON_WORK_BLOCKS]--;
    }
    slot_release(t, t->life);
}

// ---- the dust puffs ----

namespace {
constexpr float PUFF_RISE = 0.48f, PUFF_RISE_STEP = 0.27f, PUFF_SCALE = 0.8f;
constexpr int32_t PUFF_PICTURE_EVERY = 2, PUFF_RISING = 11, PUFF_FADE = 15;
constexpr uint16_t CELL_PUFF = 24;
enum : int { PUFF_WORK_AGE = 0, PUFF_WORK_PICTURE = 1 };

const CreatureLook puff_look = {
    .front = true,
    .layer = 120,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 0,
    .update = pazuzu_puff_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = pazuzu_puff_draw,
};
}  // namespace

void pazuzu_puff_create(Task* t)
{
    creature_init(t, puff_look);
    t->view = view_index;
    // One of four speeds, 0.48, 0.75, 1.02 or 1.29 pixels a frame, so puffs that start together
    // drift apart.
    t->floats[0] = PUFF_RISE + PUFF_RISE_STEP * float(rng_below(4));
}

bool pazuzu_puff_update(Task* t)
{
    // Until its delay has run out a puff neither moves nor ages, and pazuzu_puff_draw leaves it
    // out.
    if (t->ints[0] > 0) {
        t->ints[0]--;
        return true;
    }
    if (++t->work[PUFF_WORK_PICTURE] > PUFF_PICTURE_EVERY) {
        t->work[PUFF_WORK_PICTURE] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % 3);
    }
    t->y -= t->floats[0];
    // It rises for 11 frames before it begins to fade, and goes on rising while it does.
    if (t->work[PUFF_WORK_AGE] < PUFF_RISING) {
        t->work[PUFF_WORK_AGE]++;
        return true;
    }
    // From 255 the fade takes 17 frames. The task ends on an alpha of exactly 0, so the step has
    // to divide the starting value.
    each_channel(t, 3, -PUFF_FADE);
    return creature_alpha(t) != 0;
}

void pazuzu_puff_draw(Task* t)
{
    if (t->ints[0] > 0)
        return;
    gx_set_blend_preset(4);
    anim_draw_cell(DEMON_SET, uint16_t(CELL_PUFF + t->anim_seq), t, 0, PUFF_SCALE, PUFF_SCALE, 0.0f, 0.0f, -20.0f,
                   -40.0f);
}
