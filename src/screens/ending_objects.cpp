// The objects of the ending's scenes: the background's colour and scroll
// changes, the walkers, the actors and their thrown item and music cue, the
// guests, the rising light, the message, the staff roll and the finale up to
// the clear time. Each times itself by the scene clock: dt is the change of
// seq_clock_ms since its last update. Sprites come from "title01.png".
#include <algorithm>

#include "audio/bgm.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/attract.h"
#include "screens/ending.h"
#include "world/bg.h"
#include "world/scriptdata.h"
#include "world/slot.h"

namespace {

// Moves and draws the things the two ending scenes put on screen, as small state machines sharing
// one layout of work and float slots. Creators fill the slots; updates mostly measure time against
// seq_clock_ms, poll the signal bits of flag word 3 and change state through enter(), which
// restarts the state's timer. Sprites made through live_sprite() are counted, and both the first
// scene's wash and the finale wait for that count to reach 0. The finale is a chain of walker,
// flyer and clear time, whose last step sets the bit that lets confirm close the ending.
constexpr int32_t TITLE01 = 1;
constexpr int BLEND_NORMAL = 2, BLEND_ADD = 4;
constexpr float CELL_W = 40.0f, CELL_H = 48.0f;
constexpr float SCREEN_W = 640.0f;
constexpr float FULL = 255.0f;
// The clock moves about 16.67 ms a frame, so a step of 64 ms comes on every fourth frame.
constexpr int32_t STEP_MS = 64;
constexpr uint16_t NO_TURN = 0;

uint32_t signals()
{
    return flag_words[3];
}

bool leaving()
{
    return flag_words[3] & SEQ_FW3_LEAVING;
}

// Milliseconds since the object's last update.
int32_t tick(Task* t)
{
    // Uses up the elapsed time: a second call in the same frame returns 0. Creators note the clock
    // so that the first update does not take the scene's whole age as dt.
    const int32_t dt = seq_clock_ms - t->work[SEQ_OBJ_WORK_LAST];
    t->work[SEQ_OBJ_WORK_LAST] = seq_clock_ms;
    return dt;
}

int32_t since(const Task* t)
{
    return seq_clock_ms - t->work[SEQ_OBJ_WORK_SINCE];
}

void enter(Task* t, int32_t state)
{
    // Restarts the time that since() measures. Code that wants to keep an earlier start, such as
    // the message's hold, assigns t->state directly.
    t->state = state;
    t->work[SEQ_OBJ_WORK_SINCE] = seq_clock_ms;
}

// The frame number one on, 0 after 5 (and after the posed frames above it).
void next_frame(Task* t)
{
    int32_t& f = t->work[SEQ_OBJ_WORK_FRAME];
    f = f >= 5 ? 0 : f + 1;
}

// Every n ms of the scene clock.
void animate_ms(Task* t, int32_t n)
{
    // The step time is set to now rather than moved on by n, so steps fall on whole frames: n = 80
    // gives a step after 5 frames, about 83 ms.
    if (seq_clock_ms - t->work[SEQ_OBJ_WORK_STEP] >= n) {
        next_frame(t);
        t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
    }
}

// Every n frames.
void animate_frames(Task* t, int32_t n)
{
    // Here the step slot counts frames, while animate_ms keeps a clock time in it. An object has
    // to stay with one of the two and start the slot to match.
    if (++t->work[SEQ_OBJ_WORK_STEP] >= n) {
        t->work[SEQ_OBJ_WORK_STEP] = 0;
        next_frame(t);
    }
}

// The common set-up of a sprite object on "title01.png": black opaque corners,
// its depth, the clock noted.
void sprite_object(Task* t, float depth)
{
    sprite_init_on_texture(&t->sprite, &title_textures[TITLE01]);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->z = depth;
    t->depth = int32_t(depth);
    for (int w : {SEQ_OBJ_WORK_FRAME, SEQ_OBJ_WORK_STEP, SEQ_OBJ_WORK_RETURN, SEQ_OBJ_WORK_ALT, SEQ_OBJ_WORK_ONCE})
        t->work[w] = 0;
    t->work[SEQ_OBJ_WORK_LAST] = t->work[SEQ_OBJ_WORK_SINCE] = t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
    t->floats[SEQ_OBJ_FLOAT_V] = t->floats[SEQ_OBJ_FLOAT_VY] = 0.0f;
    t->state = 0;
    t->queue_draw_fn = drawq_enqueue_self;
}

// A walker, actor or guest: one more live sprite until its destroy.
void live_sprite(Task* t, float depth)
{
    sprite_object(t, depth);
    // Counted up here and down in the destroy. A creator that replaces destroy_fn must choose one
    // that also takes the sprite off the count, or those waiting for 0 would not go on.
    seq_live_sprites++;
    t->destroy_fn = seq_sprite_destroy;
}

void set_cells(Task* t, float x, float y)
{
    t->floats[SEQ_OBJ_FLOAT_CELL_X] = x;
    t->floats[SEQ_OBJ_FLOAT_CELL_Y] = y;
}

// One cell of the sheet at (x, y) of the screen.
void draw_cell(Task* t, float u, float v, float w, float h, float x, float y)
{
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    sprite_set_uv_rect(s, u, v, w, h);
    sprite_draw_quad(s, x, y, t->z, NO_TURN);
}

// The 40 x 48 cell of the object's current frame.
void draw_frame(Task* t)
{
    gx_set_blend_preset(BLEND_NORMAL);
    // The cells of a row lie side by side, so frame 2 of the row starting at x 360 is read from x
    // 440.
    draw_cell(t, t->floats[SEQ_OBJ_FLOAT_CELL_X] + CELL_W * float(t->work[SEQ_OBJ_WORK_FRAME]),
              t->floats[SEQ_OBJ_FLOAT_CELL_Y], CELL_W, CELL_H, t->x, t->y);
}

BgLayerSet* set_of(const Task* t)
{
    return static_cast<BgLayerSet*>(t->ptrs[SEQ_OBJ_PTR_SET]);
}

void colour_layer(BgLayerSet* set, int32_t i, uint8_t grey, uint8_t alpha)
{
    // A missing set, missing layers or an index past the count is passed over, so a colour task
    // can run its course without a background.
    if (!set || !set->layers || i >= set->layer_count)
        return;
    uint8_t* c = set->layers[i].colour;
    c[0] = c[1] = c[2] = grey;
    c[3] = alpha;
}

void set_speed(BgLayerSet* set, float speed)
{
    if (!set)
        return;
    set->speed_x = speed;
    set->speed_y = 0.0f;
}

// Moves value by rate x dt toward `to`; true once there (held there).
bool ramp(float& value, float rate, int32_t dt, float to)
{
    // A step that would pass the goal is cut to it, so callers end on the exact value. From 255 to
    // 0 at 0.51 per ms takes 500 ms. A value already at the goal takes the else branch and is done
    // at once.
    if (to > value) {
        value += rate * float(dt);
        if (value < to)
            return false;
    } else {
        value -= rate * float(dt);
        if (value > to)
            return false;
    }
    value = to;
    return true;
}

// A child made on the object's own list (the arguments pushed before).
Task* sibling(Task* t, TaskFn creator)
{
    Task* c = task_create(t->list, creator);
    if (!c)
        slot_clear_args();
    return c;
}

// ---- background colour ----

void colour_task(Task* t, float start, float rate)
{
    t->floats[SEQ_OBJ_FLOAT_VALUE] = start;
    t->floats[SEQ_OBJ_FLOAT_RATE] = rate;
    t->work[SEQ_OBJ_WORK_LAST] = seq_clock_ms;
    t->state = 0;
}

// These are the four layers of the first scene, so the wash covers its whole background.
constexpr int32_t washed_layers[] = {0, 1, 2, 3};
// The layers that second_layers sets to colour add; with the two dark layers they make up the
// nine.
constexpr int32_t white_layers[] = {0, 2, 4, 5, 6, 7, 8};
constexpr int32_t dark_layers[] = {1, 3};

template <size_t N>
void colour_layers(Task* t, const int32_t (&layers)[N], bool grey)
{
    // With grey the value goes into the colour at full alpha; without it the colour stays 0 and
    // the value becomes the alpha. The adding layers thus change in brightness and the subtracting
    // ones in strength.
    const uint8_t v = uint8_t(t->floats[SEQ_OBJ_FLOAT_VALUE]);
    for (int32_t i : layers)
        colour_layer(set_of(t), i, grey ? v : 0, grey ? 255 : v);
}

// ---- walkers ----

constexpr float WALKER_DEPTH = -85.0f;
constexpr float WALKER_Y = 272.0f;
// Pixels per frame. The walkers count frames throughout and do not use dt.
constexpr float WALKER_SPEED = 3.0f;
constexpr int32_t WALKER_STEP_FRAMES = 4;
constexpr float WALKER_GRAVITY = 0.15f, WALKER_FALL_MAX = 9.0f;

bool walk_on(Task* t)
{
    // Returning false past x 640 ends the task, and its destroy lowers the live count. From x -160
    // that takes 267 frames, from x -40 it takes 227.
    t->x += WALKER_SPEED;
    animate_frames(t, WALKER_STEP_FRAMES);
    return t->x <= SCREEN_W;
}

int32_t jump_frame(float vy)
{
    // Frames 0 to 2 follow the rise as it slows, 3 is the brief moment after the top and 4 the
    // fall: -4.3 gives 0, -2 gives 1 and -1 gives 2.
    if (vy > 0.0f)
        return vy < 0.15f ? 3 : 4;
    if (vy < -3.9f)
        return 0;
    return vy < -1.5f ? 1 : 2;
}

void fall(float& vy)
{
    vy = std::min(vy + WALKER_GRAVITY, WALKER_FALL_MAX);
}

// ---- actors ----

struct ActorKind {
    // walk and slow are speeds in px per frame and stop is the x at which the actor holds. The
    // depths differ by one, so overlapping actors have different depths.
    float depth, walk, slow, stop;
    int32_t arrive_frame;
};
constexpr ActorKind actor_kinds[2] = {
    {-50.0f, 1.0f, 0.1f, 280.0f, 9},
    {-49.0f, 1.2f, 0.12f, 234.0f, 8},
};
// Added to the speed once a frame, whereas the jump speeds on the next line are px per ms and get
// multiplied by dt.
constexpr float ACCEL = 0.03f, RETURN_ACCEL = 0.12f;
constexpr float JUMP_UP = -0.2f, JUMP_DOWN = 0.05f, JUMP_HEIGHT = 60.0f;
constexpr int32_t POSE_JUMP_A = 6, POSE_JUMP_B = 7, POSE_TURNED = 8;

const ActorKind& actor_kind(const Task* t)
{
    return actor_kinds[t->ints[2] != 0 ? 1 : 0];
}

void start_jump(Task* t, int32_t pose, int32_t up_state, int32_t back_to)
{
    // Notes the height to land on and the state to go back to. The walking speed in
    // SEQ_OBJ_FLOAT_V is left alone, so it is still there after the landing.
    t->work[SEQ_OBJ_WORK_FRAME] = pose;
    t->work[SEQ_OBJ_WORK_RETURN] = back_to;
    t->floats[SEQ_OBJ_FLOAT_BASE_Y] = t->y;
    t->floats[SEQ_OBJ_FLOAT_VY] = JUMP_UP;
    enter(t, up_state);
}

// A jump on signal A or B; true when one started.
bool signal_jump(Task* t, int32_t up_state, int32_t back_to)
{
    // Signal A wins when both bits are up in the same frame.
    if (signals() & SEQ_FW3_SIGNAL_A) {
        start_jump(t, POSE_JUMP_A, up_state, back_to);
        return true;
    }
    if (signals() & SEQ_FW3_SIGNAL_B) {
        start_jump(t, POSE_JUMP_B, up_state, back_to);
        return true;
    }
    return false;
}

// Up 60 px at -0.2 px per ms, then down at 0.05 to where it started; true on landing.
bool jump_step(Task* t, int32_t dt, int32_t up_state)
{
    // 60 px at 0.2 px per ms take about 300 ms up, and at 0.05 about 1200 ms down. The falling
    // state must be numbered directly after up_state, as it is for actors (7, 8) and guests (2,
    // 3). Landing puts y back on the noted height, so an overshoot does not carry into the next
    // jump.
    float& vy = t->floats[SEQ_OBJ_FLOAT_VY];
    const float base = t->floats[SEQ_OBJ_FLOAT_BASE_Y];
    t->y += vy * float(dt);
    if (t->state == up_state) {
        if (t->y <= base - JUMP_HEIGHT) {
            vy = JUMP_DOWN;
            enter(t, up_state + 1);
        }
        return false;
    }
    if (t->y < base)
        return false;
    t->y = base;
    return true;
}

// ---- guests ----

struct SheetCell {
    int32_t picture;
    float x, y;
};
// Where each picture's row of frames starts on the sheet. Pictures 8, 11, 16, 19 and 20 are not
// listed because guest_rules gives them to animated guests.
constexpr SheetCell guest_cells[] = {
    {2, 0, 448},   {3, 360, 448}, {4, 0, 496},   {5, 360, 496}, {6, 0, 544},   {7, 360, 544},
    {9, 0, 592},   {10, 360, 592}, {12, 0, 640}, {13, 360, 640}, {14, 0, 688}, {15, 360, 688},
    {17, 0, 736},  {21, 360, 736}, {23, 360, 784},
};
constexpr float GUEST_OTHER_X = 0.0f, GUEST_OTHER_Y = 784.0f;

float sprite_guest_top_speed(float y)
{
    // The lower a guest stands on the screen, the faster it walks: y 300 gives 1.0, 330 gives 1.2
    // and 400 gives 1.4.
    if (y < 312.0f)
        return 1.0f;
    return y < 352.0f ? 1.2f : 1.4f;
}

float anim_guest_top_speed(float y)
{
    // Continues the steps for the lowest places. The five speeds equal the scroll factors of
    // layers 4 to 8 in the second scene.
    if (y < 312.0f)
        return 1.0f;
    if (y < 352.0f)
        return 1.2f;
    if (y < 390.0f)
        return 1.4f;
    return y < 423.0f ? 1.7f : 2.0f;
}

int32_t face_variant(int32_t picture)
{
    // The animated guests share one animation, and this number picks the row of the part that
    // differs, 40 px further down the sheet per step. Picture 8 takes the default, 0.
    switch (picture) {
    case 11:
        return 1;
    case 16:
        return 2;
    case 19:
        return 3;
    case 20:
        return 4;
    default:
        return 0;
    }
}

AnimInstance* anim_of(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[SEQ_OBJ_PTR_ANIM]);
}

void show_key(Task* t, uint16_t sequence, uint16_t key)
{
    if (AnimInstance* a = anim_of(t))
        anim_set_sequence(sequence, a, key);
}

// Sequence s when the set has it, else `fallback`.
uint16_t sequence_or(const Task* t, uint16_t s, uint16_t fallback)
{
    const AnimInstance* a = anim_of(t);
    // Sequences are numbered from 0, so the count has to be greater than s. Without an animation
    // the fallback is returned, and show_key then does nothing.
    return a && a->set && a->set->sequence_count > s ? s : fallback;
}

void guest_common(Task* t, float start_x)
{
    // The spawn position is where the guest is to end up: its x becomes the target and the guest
    // starts beyond the left edge. y stays as given, and the creators of the walking guests take
    // their top speed from it.
    const float depth = t->floats[0];
    t->floats[SEQ_OBJ_FLOAT_TARGET] = t->x;
    t->x = start_x;
    live_sprite(t, depth);
}

bool is_anim_guest(const Task* t)
{
    // The creator function tells the kinds apart, so the shared guest code can choose between
    // sheet frames and animation keys without a slot of its own.
    return t->create_fn == seq_guest_anim_create;
}

// The animated guest's walking keys, or its jumping sequence.
void anim_walk_step(Task* t)
{
    if (seq_clock_ms - t->work[SEQ_OBJ_WORK_STEP] < STEP_MS)
        return;
    t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
    // Uses the same 0 to 5 counter as the sprite guests and passes it on as the key of sequence 1.
    next_frame(t);
    show_key(t, 1, uint16_t(t->work[SEQ_OBJ_WORK_FRAME]));
}

void guest_walk(Task* t, float top, float accel, bool rising)
{
    float& v = t->floats[SEQ_OBJ_FLOAT_V];
    // The speed gains or loses accel per frame, but one already beyond top is cut at once: a guest
    // at 1.0 that enters SEQ_GUEST_CREEP with a top of 0.1 moves at 0.1 on its first frame there.
    v = rising ? std::min(v + accel, top) : std::max(v - accel, top);
    t->x += v;
    if (is_anim_guest(t))
        anim_walk_step(t);
    else
        animate_ms(t, STEP_MS);
}

bool guest_jump(Task* t, int32_t back_to)
{
    if (!signal_jump(t, SEQ_GUEST_JUMP_UP, back_to))
        return false;
    if (is_anim_guest(t)) {
        // Signal A's pose leads to sequence 2 and B's to sequence 3. Until the landing, the once
        // slot counts the keys and the step slot times them.
        show_key(t, t->work[SEQ_OBJ_WORK_FRAME] == POSE_JUMP_A ? 2 : 3, 0);
        t->work[SEQ_OBJ_WORK_ONCE] = 0;  // the jump's key
        t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
    }
    return true;
}

bool guest_update(Task* t)
{
    // Called in every state, even those that do not use dt, so that the first frame of a jump
    // moves by one frame's time and not by the time since the last jump.
    const int32_t dt = tick(t);
    const float target = t->floats[SEQ_OBJ_FLOAT_TARGET];
    const float vm = t->floats[SEQ_OBJ_FLOAT_TOP];
    const uint32_t s = signals();
    switch (t->state) {
    case SEQ_GUEST_WALK_IN:
        if (guest_jump(t, SEQ_GUEST_WALK_IN))
            return true;
        if (s & SEQ_FW3_SIGNAL_C) {
            t->work[SEQ_OBJ_WORK_FRAME] = POSE_TURNED;
            enter(t, SEQ_GUEST_BACK_AWAY);
            return true;
        }
        guest_walk(t, vm, ACCEL, true);
        // With the leaving bit up the guest is not caught at its target; it walks on until x
        // passes 640, which ends the task.
        if (t->x >= target - 20.0f && !leaving())
            enter(t, SEQ_GUEST_SETTLE);
        return t->x <= SCREEN_W;
    case SEQ_GUEST_SETTLE:
        if (guest_jump(t, SEQ_GUEST_SETTLE))
            return true;
        if (s & SEQ_FW3_SIGNAL_C) {
            enter(t, SEQ_GUEST_BACK_AWAY);
            return true;
        }
        // SETTLE and CREEP hand over to each other, which makes the guest sway. With target 300
        // and vm 1.0, x wanders between about 280 and 290. In between, the states alternate and
        // the direction holds; beyond 290 SETTLE stays and turns the speed toward -0.1, below 280
        // CREEP stays and turns it toward +0.1.
        guest_walk(t, -vm / 10.0f, ACCEL, false);
        if (t->x <= target - 10.0f)
            enter(t, SEQ_GUEST_CREEP);
        if (leaving())
            enter(t, SEQ_GUEST_WALK_IN);
        return true;
    case SEQ_GUEST_CREEP:
        if (guest_jump(t, SEQ_GUEST_WALK_IN))
            return true;
        if (s & SEQ_FW3_SIGNAL_C) {
            enter(t, SEQ_GUEST_BACK_AWAY);
            return true;
        }
        guest_walk(t, vm / 10.0f, ACCEL, true);
        if (t->x >= target - 20.0f && !leaving())
            enter(t, SEQ_GUEST_SETTLE);
        if (t->x > SCREEN_W)
            return false;
        // Comes last, so it overrides a change to SETTLE made just above.
        if (leaving())
            enter(t, SEQ_GUEST_WALK_IN);
        return true;
    case SEQ_GUEST_JUMP_UP:
    case SEQ_GUEST_JUMP_DOWN:
        // In the air an animated guest loops through keys 0, 1 and 2 of the jump sequence, while a
        // sprite guest keeps its single pose frame.
        if (is_anim_guest(t) && seq_clock_ms - t->work[SEQ_OBJ_WORK_STEP] >= STEP_MS) {
            t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
            int32_t& key = t->work[SEQ_OBJ_WORK_ONCE];
            key = key >= 2 ? 0 : key + 1;
            if (AnimInstance* a = anim_of(t))
                anim_set_key(uint16_t(key), a);
        }
        if (jump_step(t, dt, SEQ_GUEST_JUMP_UP)) {
            enter(t, t->work[SEQ_OBJ_WORK_RETURN]);
            if (is_anim_guest(t))
                show_key(t, 1, 0);
        }
        return true;
    case SEQ_GUEST_BACK_AWAY:
        // Retreats 2 px a frame to at most 320 px left of the target and stays there until signal
        // F.
        t->x = std::max(t->x - 2.0f, target - 320.0f);
        if (is_anim_guest(t))
            animate_ms(t, STEP_MS);
        if (s & SEQ_FW3_SIGNAL_F)
            enter(t, SEQ_GUEST_RETURN);
        return true;
    case SEQ_GUEST_RETURN:
        if (guest_jump(t, SEQ_GUEST_WALK_IN))
            return true;
        if (s & SEQ_FW3_SIGNAL_C) {
            enter(t, SEQ_GUEST_BACK_AWAY);
            return true;
        }
        // Four times the usual top speed, with the stronger acceleration, so a guest that was
        // driven back closes the gap quickly.
        guest_walk(t, 4.0f * vm, RETURN_ACCEL, true);
        if (t->x >= target - 20.0f)
            enter(t, SEQ_GUEST_SETTLE);
        return true;
    default:
        return true;
    }
}

// All parts of the current key as one batch, with one part's cell moved on the sheet.
void draw_figure(Task* t, uint8_t part_id, float shift_u, float shift_v)
{
    AnimInstance* a = anim_of(t);
    if (!a)
        return;
    gx_set_blend_preset(BLEND_NORMAL);
    anim_draw_parts_shifting_one(t, a, part_id, shift_u, shift_v);
}

// ---- the swinging guest ----

constexpr float SWING_X = 190.0f, SWING_Y = 150.0f, SWING_REACH = 96.0f;
constexpr int32_t SWING_REST_MS = 3000;

void swing_from(Task* t, float x)
{
    // Angle 0 puts the guest at the foot of a new arc. State 0 is entered here, so a caller that
    // wants another state has to enter it afterwards.
    t->x = x;
    t->y = SWING_Y;
    t->floats[SEQ_OBJ_FLOAT_ANGLE] = 0.0f;
    enter(t, 0);
}

// ---- roll ----

constexpr float ROLL_DEPTH = -20.0f;
constexpr float ROLL_TEXT_HEIGHT = 21.0f;
// An item whose first number has one of these values is a picture; with another value it is a
// text, and that number is its x offset.
constexpr int32_t ROLL_PAIR = 10000, ROLL_PICTURE = 20000;
// Milliseconds for the whole roll, 204.6 s. The rate is the length divided by this, so a longer
// roll moves faster rather than lasting longer.
constexpr float ROLL_RATE_DIVISOR = 204600.0f;

uint16_t roll_value(const Task* t, int32_t v)
{
    return demo_attract_value(text_get_line(SEQ_TEXT_ROLL, t->ints[0]), v);
}

float roll_signed(const Task* t, int32_t v)
{
    return float(int16_t(roll_value(t, v)));
}

// ---- finale ----

struct FlyerCell {
    float x, y, h;
};
constexpr FlyerCell flyer_cells[5] = {
    {640, 320, 20}, {820, 860, 20}, {860, 856, 22}, {880, 518, 22}, {920, 518, 22},
};

// ---- clear time ----

constexpr int32_t PLAY_TIME_CAP = 359999000;
constexpr float CLEAR_X = 36.4f, CLEAR_Y = 408.6f, CLEAR_SIZE = 21.0f, CLEAR_DEPTH = -20.0f;
constexpr int32_t CLEAR_FULL = 30;

// Two digits of n (0..99) from the digit glyphs, at x; the pen after them.
float draw_two_digits(int32_t n, float x)
{
    // Pads with a zero, so 7 is drawn as 07. The tens are reduced modulo 10 as well, which keeps
    // the table index within 0 to 9.
    uint16_t codes[3] = {world_script_shorts[(n / 10) % 10], world_script_shorts[n % 10], 10};
    TextLine line{};
    text_line_from_codes(codes, &line);
    text_draw_on_screen(&line, nullptr, 0, x, CLEAR_Y, CLEAR_DEPTH, CLEAR_SIZE);
    return text_pen_x;
}

float draw_word(int32_t line_no, float x)
{
    text_draw_on_screen(text_get_line(SEQ_TEXT_WORDS, line_no), nullptr, 0, x, CLEAR_Y, CLEAR_DEPTH, CLEAR_SIZE);
    return text_pen_x;
}

}  // namespace

// ---- background colour and scroll ----

void seq_layers_unwash_create(Task* t)
{
    // 255 / 0.51 is 500 ms from white to the picture's own colours.
    colour_task(t, FULL, 0.51f);
    t->update_fn = seq_layers_unwash_update;
}

bool seq_layers_unwash_update(Task* t)
{
    if (t->state != 0)
        return false;
    // Reaching 0 does not end the task yet: the final colour is written below and the next update
    // returns false.
    if (ramp(t->floats[SEQ_OBJ_FLOAT_VALUE], t->floats[SEQ_OBJ_FLOAT_RATE], tick(t), 0.0f))
        t->state = 1;
    colour_layers(t, washed_layers, true);
    return true;
}

void seq_layers_wash_create(Task* t)
{
    colour_task(t, 0.0f, 0.51f);
    // The scene's serial is noted with its pointer, so the report at the end reaches the scene
    // that asked and not a later task in the same record.
    t->work[SEQ_OBJ_WORK_ONCE] = t->ptrs[1] ? int32_t(static_cast<Task*>(t->ptrs[1])->serial) : 0;
    t->update_fn = seq_layers_wash_update;
}

bool seq_layers_wash_update(Task* t)
{
    const bool white = ramp(t->floats[SEQ_OBJ_FLOAT_VALUE], t->floats[SEQ_OBJ_FLOAT_RATE], tick(t), FULL);
    colour_layers(t, washed_layers, true);
    if (!white)
        return true;
    // Reported after the layers have received the full 255, so the scene changes under a white
    // picture.
    if (Task* scene = TaskRef(t->ptrs[1], t->work[SEQ_OBJ_WORK_ONCE]).get())
        scene->work[SEQ_WORK_WASHED] = 1;
    return false;
}

void seq_scene_unwash_create(Task* t)
{
    // Half the rate of the first scene's unwash, so this one takes 1000 ms.
    colour_task(t, FULL, 0.255f);
    t->update_fn = seq_scene_unwash_update;
}

bool seq_scene_unwash_update(Task* t)
{
    const bool done = ramp(t->floats[SEQ_OBJ_FLOAT_VALUE], t->floats[SEQ_OBJ_FLOAT_RATE], tick(t), 0.0f);
    colour_layers(t, white_layers, true);
    return !done;
}

void seq_scene_darken_create(Task* t)
{
    // 255 / 0.012878788 makes 19800 ms, so the darkening is spread over nearly 20 seconds.
    colour_task(t, 0.0f, 0.012878788f);
    t->update_fn = seq_scene_darken_update;
}

bool seq_scene_darken_update(Task* t)
{
    const bool done = ramp(t->floats[SEQ_OBJ_FLOAT_VALUE], t->floats[SEQ_OBJ_FLOAT_RATE], tick(t), FULL);
    colour_layers(t, dark_layers, false);
    return !done;
}

void seq_scroll_ramp_create(Task* t)
{
    t->floats[SEQ_OBJ_FLOAT_TARGET] = -t->floats[0];
    // The ramp starts from 0 whatever speed the set has at the moment.
    t->floats[SEQ_OBJ_FLOAT_V] = 0.0f;
    t->state = 0;
    t->update_fn = seq_scroll_ramp_update;
}

bool seq_scroll_ramp_update(Task* t)
{
    if (t->state != 0)
        return false;
    float& v = t->floats[SEQ_OBJ_FLOAT_V];
    const float target = t->floats[SEQ_OBJ_FLOAT_TARGET];
    // Changes by 0.05 a frame, so a target of -2 takes about 40 frames. min and max return the
    // target itself at the end, which makes the equality test below dependable.
    v = target < v ? std::max(v - 0.05f, target) : std::min(v + 0.05f, target);
    set_speed(set_of(t), v);
    if (v == target)
        t->state = 1;
    return true;
}

void seq_scroll_stop_create(Task* t)
{
    // Expects the set to be moving at -2, as seq_ending_part2_create starts it; from another speed
    // the scroll would jump here.
    t->floats[SEQ_OBJ_FLOAT_V] = -2.0f;
    t->state = 0;
    t->update_fn = seq_scroll_stop_update;
}

bool seq_scroll_stop_update(Task* t)
{
    if (t->state != 0)
        return false;
    float& v = t->floats[SEQ_OBJ_FLOAT_V];
    // From -2 to 0 this takes about 125 frames, a little over 2 s.
    v = std::min(v + 0.016f, 0.0f);
    set_speed(set_of(t), v);
    if (v == 0.0f)
        t->state = 1;
    return true;
}

// ---- walkers ----

void seq_walker_a_create(Task* t)
{
    live_sprite(t, WALKER_DEPTH);
    t->x = -160.0f;
    t->y = WALKER_Y;
    // sprite_object left a clock time in this slot, but walk_on counts frames in it.
    t->work[SEQ_OBJ_WORK_STEP] = 0;
    // seq_actor_create tests the same flag and picks the same rows for the first actor, so the
    // character looks alike in both scenes.
    if (scriptdata_read_flag(262) == 2)
        set_cells(t, 360, 832);
    else
        set_cells(t, 0, 400);
    t->state = SEQ_WALKER_WALK;
    t->update_fn = seq_walker_a_update;
    t->draw_fn = seq_walker_draw;
}

bool seq_walker_a_update(Task* t)
{
    return walk_on(t);
}

void seq_walker_b_create(Task* t)
{
    live_sprite(t, WALKER_DEPTH);
    t->work[SEQ_OBJ_WORK_STEP] = 0;
    // With this flag set the walker waits, leaps, leaps again and lands before it walks. It starts
    // at x -140, so the wait of 60 frames happens outside the screen.
    if (scriptdata_read_flag(874) != 0) {
        set_cells(t, 0, 784);
        t->x = -140.0f;
        t->y = 200.0f;
        t->floats[SEQ_OBJ_FLOAT_VY] = -5.8f;
        // The states of this walker count frames here, so the clock time noted by sprite_object
        // has to go.
        t->work[SEQ_OBJ_WORK_SINCE] = 0;
        t->state = SEQ_WALKER_WAIT;
    } else {
        set_cells(t, 360, 400);
        t->x = -40.0f;
        t->y = WALKER_Y;
        t->state = SEQ_WALKER_WALK;
    }
    t->update_fn = seq_walker_b_update;
    t->draw_fn = seq_walker_draw;
}

bool seq_walker_b_update(Task* t)
{
    float& vy = t->floats[SEQ_OBJ_FLOAT_VY];
    int32_t& frames = t->work[SEQ_OBJ_WORK_SINCE];
    switch (t->state) {
    case SEQ_WALKER_WAIT:
        if (++frames >= 60)
            t->state = SEQ_WALKER_FALL;
        return true;
    case SEQ_WALKER_FALL:
        // From -5.8 with 0.15 added per frame, vy reaches 4.0 on frame 66, at y of about 139. That
        // is still in the air: the walker gets a burst under its feet and a new push of -4.3.
        t->y += vy;
        fall(vy);
        if (vy >= 4.0f) {
            fx_spawn_burst3(t->x + 20.0f, t->y + 48.0f, t->z);
            vy = -4.3f;
            t->state = SEQ_WALKER_BOUNCE;
        }
        t->work[SEQ_OBJ_WORK_FRAME] = jump_frame(vy);
        t->x += 5.0f;
        return true;
    case SEQ_WALKER_BOUNCE:
        t->y += vy;
        // About 81 frames after the second push y passes 272 and is set onto the walking line.
        // Rise and fall together are 147 frames of 5 px, from x -140 to 595.
        if (t->y >= WALKER_Y) {
            t->y = WALKER_Y;
            t->work[SEQ_OBJ_WORK_FRAME] = 5;
            frames = 0;
            t->state = SEQ_WALKER_LANDED;
        } else {
            fall(vy);
            t->work[SEQ_OBJ_WORK_FRAME] = jump_frame(vy);
        }
        t->x += 5.0f;
        return true;
    case SEQ_WALKER_LANDED:
        // Slides back 1 px a frame for 15 frames, then changes to the row the second actor also
        // uses with this flag and walks off.
        t->x -= 1.0f;
        if (++frames >= 15) {
            set_cells(t, 0, 832);
            t->work[SEQ_OBJ_WORK_STEP] = 0;
            t->state = SEQ_WALKER_WALK;
        }
        return true;
    default:
        return walk_on(t);
    }
}

void seq_walker_draw(Task* t)
{
    draw_frame(t);
}

void seq_sprite_destroy(Task*)
{
    seq_live_sprites--;
}

void seq_anim_sprite_destroy(Task* t)
{
    anim_free(anim_of(t));
    t->ptrs[SEQ_OBJ_PTR_ANIM] = nullptr;
    seq_live_sprites--;
}

// ---- actors ----

void seq_actor_create(Task* t)
{
    const ActorKind& k = actor_kind(t);
    live_sprite(t, k.depth);
    if (t->ints[2] == 0) {
        t->work[SEQ_OBJ_WORK_ALT] = scriptdata_read_flag(262) == 2;
        if (t->work[SEQ_OBJ_WORK_ALT])
            set_cells(t, 360, 832);
        else
            set_cells(t, 0, 400);
    } else if (scriptdata_read_flag(874) != 0) {
        set_cells(t, 0, 832);
    } else {
        set_cells(t, 360, 400);
    }
    // A walk-in time under a second counts as one.
    const int32_t seconds = std::max<int32_t>(t->ints[0], 1);
    // The distance from x -40 over the walk-in time, raised by a fifth: target 160 in 5 s gives
    // 200 / 5000 * 1.2 = 0.048 px per ms.
    t->floats[SEQ_OBJ_FLOAT_ENTRY] = (float(t->ints[1]) - (-40.0f)) / float(seconds * 1000) * 1.2f;
    t->floats[SEQ_OBJ_FLOAT_ANGLE] = 0.0f;
    t->update_fn = seq_actor_update;
    t->draw_fn = seq_actor_draw;
}

bool seq_actor_update(Task* t)
{
    const ActorKind& k = actor_kind(t);
    const bool first = t->ints[2] == 0;
    const float target = float(t->ints[1]);
    const int32_t dt = tick(t);
    float& v = t->floats[SEQ_OBJ_FLOAT_V];
    const uint32_t s = signals();
    int32_t& frame = t->work[SEQ_OBJ_WORK_FRAME];
    // The finale walker raises this bit when it catches up. Taking it down makes it act once, and
    // handling it before the switch overrides whatever state the actor was in.
    if (first && (flag_words[3] & SEQ_FW3_ARRIVED)) {
        flag_words[3] &= ~SEQ_FW3_ARRIVED;
        enter(t, SEQ_ACTOR_WALK_BACK);
        t->floats[SEQ_OBJ_FLOAT_ANGLE] = 90.0f;
        // The middle of the 40 x 48 cell.
        task_set_spawn_pos(int16_t(t->x + 20.0f), int16_t(t->y + 24.0f));
        sibling(t, seq_thrown_item_create);
    }
    bool keep = true;
    switch (t->state) {
    case SEQ_ACTOR_WALK_IN:
        animate_ms(t, STEP_MS);
        t->x += t->floats[SEQ_OBJ_FLOAT_ENTRY] * float(dt);
        // The scroll begins to brake 60 px before the target, while the actor is still coming in.
        if (t->x >= target - 60.0f) {
            task_push_ptr(set_of(t));
            sibling(t, seq_scroll_stop_create);
            enter(t, SEQ_ACTOR_ARRIVE);
        }
        break;
    case SEQ_ACTOR_ARRIVE: {
        animate_ms(t, 80);
        // g stays at 1 until 15 px are left and then shrinks with the distance: 6 px give 0.4. At
        // 4.5 px it is 0.3 and the actor is put on the target; without that cut the approach would
        // only get slower.
        const float g = std::min(1.0f, (target - t->x) / 60.0f * 4.0f);
        t->x += t->floats[SEQ_OBJ_FLOAT_ENTRY] * float(dt) * g;
        if (g <= 0.3f) {
            t->x = target;
            frame = k.arrive_frame;
            task_push_int(200);
            task_push_int(43);
            sibling(t, seq_music_cue_create);
            enter(t, SEQ_ACTOR_POSED);
        }
        break;
    }
    case SEQ_ACTOR_POSED:
        // The poses are timed one after the other: 100 ms here, 1000 ms shown, then a wait of up
        // to 7300 ms. Frame 10 belongs to the first actor; the second keeps its arrival frame.
        if (since(t) >= 100) {
            if (first)
                frame = 10;
            enter(t, SEQ_ACTOR_SHOWN);
        }
        break;
    case SEQ_ACTOR_SHOWN:
        if (since(t) >= 1000)
            enter(t, SEQ_ACTOR_WAIT);
        break;
    case SEQ_ACTOR_WAIT:
        if (since(t) >= 7300 || (flag_words[4] & SEQ_FW4_SCROLLING)) {
            frame = 0;
            enter(t, SEQ_ACTOR_WALK);
        }
        break;
    case SEQ_ACTOR_WALK:
    case SEQ_ACTOR_CATCH_UP:
        if (signal_jump(t, SEQ_ACTOR_JUMP_UP, SEQ_ACTOR_WALK))
            break;
        if (s & SEQ_FW3_SIGNAL_C) {
            frame = POSE_TURNED;
            enter(t, SEQ_ACTOR_BACK_AWAY);
            break;
        }
        animate_ms(t, STEP_MS);
        v = std::min(v + ACCEL, t->state == SEQ_ACTOR_WALK ? k.walk : k.slow);
        t->x += v;
        // Once everybody is leaving the stop no longer holds the actor, and it walks on until it
        // is past 640.
        if (t->x > k.stop && !leaving())
            enter(t, SEQ_ACTOR_HOLD);
        keep = t->x <= SCREEN_W;
        break;
    case SEQ_ACTOR_HOLD:
        if (signal_jump(t, SEQ_ACTOR_JUMP_UP, SEQ_ACTOR_HOLD))
            break;
        if (s & SEQ_FW3_SIGNAL_C) {
            frame = POSE_TURNED;
            enter(t, SEQ_ACTOR_BACK_AWAY);
            break;
        }
        animate_ms(t, STEP_MS);
        if (v > -k.walk) {
            v -= ACCEL;
            if (v < -k.slow) {
                v = -k.slow;
                enter(t, SEQ_ACTOR_WALK);
            }
        }
        t->x += 0.03f;
        if (t->x < k.stop - 5.0f)
            enter(t, SEQ_ACTOR_CATCH_UP);
        if (leaving())
            enter(t, SEQ_ACTOR_WALK);
        break;
    case SEQ_ACTOR_JUMP_UP:
    case SEQ_ACTOR_JUMP_DOWN:
        if (jump_step(t, dt, SEQ_ACTOR_JUMP_UP))
            enter(t, t->work[SEQ_OBJ_WORK_RETURN]);
        break;
    case SEQ_ACTOR_BACK_AWAY:
        // The limit lies at -40 for the first actor and -86 for the second, both outside the
        // screen.
        t->x = std::max(t->x - 2.0f, k.stop - 320.0f);
        if (s & SEQ_FW3_SIGNAL_F) {
            frame = 0;
            enter(t, SEQ_ACTOR_RETURN);
        }
        break;
    case SEQ_ACTOR_RETURN:
        if (signal_jump(t, SEQ_ACTOR_JUMP_UP, SEQ_ACTOR_WALK))
            break;
        if (s & SEQ_FW3_SIGNAL_C) {
            enter(t, SEQ_ACTOR_BACK_AWAY);
            break;
        }
        animate_ms(t, STEP_MS);
        // At most 6.0 px a frame for the first actor and 7.2 for the second, until it is past its
        // stop again.
        v = std::min(v + RETURN_ACCEL, 6.0f * k.walk);
        t->x += v;
        if (t->x > k.stop)
            enter(t, SEQ_ACTOR_HOLD);
        break;
    case SEQ_ACTOR_WALK_BACK:
        animate_ms(t, STEP_MS);
        t->x -= 2.0f;
        if (t->x < -40.0f) {
            // The angle is a mark, not a turn: seq_actor_draw shows one special cell while it is
            // exactly 90. Back at 0, the actor is drawn with its walking frames again.
            t->floats[SEQ_OBJ_FLOAT_ANGLE] = 0.0f;
            enter(t, SEQ_ACTOR_LEAVE);
        }
        break;
    case SEQ_ACTOR_LEAVE:
        animate_ms(t, STEP_MS);
        t->x += 6.0f;
        // The leaving bit is outside the one-frame mask, so it stays up. Actors and guests that
        // held their places then walk off to the right, which brings the live count toward the 0
        // the finale waits for.
        if (t->x > k.stop)
            flag_words[3] |= SEQ_FW3_LEAVING;
        keep = t->x <= SCREEN_W;
        break;
    default:
        break;
    }
    // Published after the move; the finale walker compares its own right edge with it.
    if (first)
        seq_lead_x = t->x;
    return keep;
}

void seq_actor_draw(Task* t)
{
    gx_set_blend_preset(BLEND_NORMAL);
    const bool alt = t->work[SEQ_OBJ_WORK_ALT] != 0;
    const int32_t frame = t->work[SEQ_OBJ_WORK_FRAME];
    if (t->floats[SEQ_OBJ_FLOAT_ANGLE] == 90.0f) {
        draw_cell(t, alt ? 320.0f : 280.0f, 784.0f, CELL_W, CELL_H, t->x, t->y);
    } else if (frame == 9) {
        draw_cell(t, alt ? 640.0f : 960.0f, alt ? 270.0f : 460.0f, CELL_W, CELL_H, t->x, t->y);
    } else if (frame == 10) {
        draw_cell(t, alt ? 820.0f : 960.0f, alt ? 810.0f : 508.0f, CELL_W, CELL_H, t->x, t->y);
        // This cell sits at a fixed point of the screen and not relative to t->x, so it does not
        // follow if the actor's target is changed.
        draw_cell(t, 942.0f, 740.0f, 16.0f, 20.0f, 138.0f, 244.0f);
    } else {
        draw_frame(t);
    }
}

void seq_thrown_item_create(Task* t)
{
    sprite_object(t, -49.0f);
    t->floats[SEQ_OBJ_FLOAT_V] = 7.6f;
    t->floats[SEQ_OBJ_FLOAT_VY] = -7.5f;
    t->floats[SEQ_OBJ_FLOAT_BASE_Y] = t->y;
    t->update_fn = seq_thrown_item_update;
    t->draw_fn = seq_thrown_item_draw;
}

bool seq_thrown_item_update(Task* t)
{
    float& vx = t->floats[SEQ_OBJ_FLOAT_V];
    float& vy = t->floats[SEQ_OBJ_FLOAT_VY];
    // Sideways speed falls by 0.1 and downward speed grows by 0.3 each frame. The arc lasts about
    // 49 frames and comes back to the throwing height about 250 px to the right.
    vx -= 0.1f;
    vy += 0.3f;
    t->x += vx;
    t->y += vy;
    return !(vy > 0.0f && t->y >= t->floats[SEQ_OBJ_FLOAT_BASE_Y]);
}

void seq_thrown_item_draw(Task* t)
{
    gx_set_blend_preset(BLEND_NORMAL);
    draw_cell(t, 942.0f, 740.0f, 16.0f, 20.0f, t->x, t->y);
}

void seq_music_cue_create(Task* t)
{
    t->work[SEQ_OBJ_WORK_SINCE] = seq_clock_ms;
    t->update_fn = seq_music_cue_update;
}

bool seq_music_cue_update(Task* t)
{
    if (since(t) < t->ints[0])
        return true;
    bgm_request(t->ints[1], BGM_MODE_PLAY, 6);
    return false;
}

// ---- sprite and animated guests ----

void seq_guest_sprite_create(Task* t)
{
    guest_common(t, -40.0f);
    set_cells(t, GUEST_OTHER_X, GUEST_OTHER_Y);
    // A picture number that is not in the table keeps the fallback cell set just above.
    for (const SheetCell& c : guest_cells)
        if (c.picture == t->ints[0])
            set_cells(t, c.x, c.y);
    // Set after guest_common, because sprite_object zeroes the speed. The guest thus enters at its
    // full pace.
    t->floats[SEQ_OBJ_FLOAT_TOP] = t->floats[SEQ_OBJ_FLOAT_V] = sprite_guest_top_speed(t->y);
    t->update_fn = seq_guest_sprite_update;
    t->draw_fn = seq_guest_sprite_draw;
}

bool seq_guest_sprite_update(Task* t)
{
    return guest_update(t);
}

void seq_guest_sprite_draw(Task* t)
{
    draw_frame(t);
}

void seq_guest_anim_create(Task* t)
{
    guest_common(t, -40.0f);
    t->work[SEQ_OBJ_WORK_ALT] = face_variant(t->ints[0]);
    t->ptrs[SEQ_OBJ_PTR_ANIM] = anim_create(SEQ_ANIM_GUESTS);
    show_key(t, sequence_or(t, 1, 0), 0);
    t->floats[SEQ_OBJ_FLOAT_TOP] = t->floats[SEQ_OBJ_FLOAT_V] = anim_guest_top_speed(t->y);
    // Replaces the destroy set by live_sprite, as the animation has to be freed too; the count is
    // still lowered once.
    t->destroy_fn = seq_anim_sprite_destroy;
    t->update_fn = seq_guest_anim_update;
    t->draw_fn = seq_guest_anim_draw;
}

bool seq_guest_anim_update(Task* t)
{
    return guest_update(t);
}

void seq_guest_anim_draw(Task* t)
{
    const float variant = float(t->work[SEQ_OBJ_WORK_ALT]);
    // Backing away is drawn without the animation: two sheet cells are laid over each other, the
    // first chosen by the variant, the second running through three cells with the frame. In the
    // other states part 1 alone is shifted by the variant.
    if (t->state != SEQ_GUEST_BACK_AWAY) {
        draw_figure(t, 1, 0.0f, 40.0f * variant);
        return;
    }
    gx_set_blend_preset(BLEND_NORMAL);
    const int32_t f = t->work[SEQ_OBJ_WORK_FRAME] % 3;
    draw_cell(t, 720.0f, 540.0f + 40.0f * variant, 40.0f, 40.0f, t->x, t->y);
    draw_cell(t, 760.0f + 40.0f * float(f), 500.0f, 40.0f, 40.0f, t->x, t->y);
}

// ---- the waving guest ----

void seq_guest_wave_create(Task* t)
{
    guest_common(t, -180.0f);
    t->ptrs[SEQ_OBJ_PTR_ANIM] = anim_create(SEQ_ANIM_GUESTS);
    show_key(t, sequence_or(t, 4, 0), 0);
    if (AnimInstance* a = anim_of(t))
        anim_tween_next_key(a, 1.0f);
    t->destroy_fn = seq_anim_sprite_destroy;
    t->update_fn = seq_guest_wave_update;
    t->draw_fn = seq_guest_wave_draw;
}

bool seq_guest_wave_update(Task* t)
{
    tick(t);
    // Runs whatever the state: when a key is reached the tween to the next one begins, so the
    // motion goes on while the guest stands, smiles or drifts.
    if (AnimInstance* a = anim_of(t))
        if (anim_tween_step(a))
            anim_tween_next_key(a, 1.0f);
    const float target = t->floats[SEQ_OBJ_FLOAT_TARGET];
    const uint32_t s = signals();
    if (t->state != SEQ_WAVE_DRIFT && (s & SEQ_FW3_SIGNAL_E)) {
        enter(t, SEQ_WAVE_DRIFT);
        return true;
    }
    if ((t->state == SEQ_WAVE_WALK_IN || t->state == SEQ_WAVE_STAND || t->state == SEQ_WAVE_RETURN) &&
        (s & (SEQ_FW3_SIGNAL_A | SEQ_FW3_SIGNAL_B))) {
        // A smile that interrupts the fast return resumes at walking pace, as WALK_IN replaces
        // RETURN. The smile state is not in the test above, so a new A or B does not restart its
        // 2000 ms.
        t->work[SEQ_OBJ_WORK_RETURN] = t->state == SEQ_WAVE_RETURN ? SEQ_WAVE_WALK_IN : t->state;
        enter(t, SEQ_WAVE_SMILE);
        return true;
    }
    switch (t->state) {
    case SEQ_WAVE_WALK_IN:
    case SEQ_WAVE_RETURN:
        if (t->x >= target && !leaving()) {
            enter(t, SEQ_WAVE_STAND);
            return true;
        }
        t->x += t->state == SEQ_WAVE_RETURN ? 4.0f : 1.0f;
        // Everybody walks off at the end: past the screen it is gone.
        return t->x <= SCREEN_W;
    case SEQ_WAVE_STAND:
        if (leaving())
            enter(t, SEQ_WAVE_WALK_IN);
        return true;
    case SEQ_WAVE_SMILE:
        if (since(t) >= 2000)
            enter(t, t->work[SEQ_OBJ_WORK_RETURN]);
        return true;
    case SEQ_WAVE_DRIFT:
        // Drifts half a pixel a frame to x -200, outside the left edge, and stays there until
        // signal F.
        t->x = std::max(t->x - 0.5f, -200.0f);
        if (s & SEQ_FW3_SIGNAL_F)
            enter(t, SEQ_WAVE_RETURN);
        return true;
    default:
        return true;
    }
}

void seq_guest_wave_draw(Task* t)
{
    float shift = 0.0f;
    if (t->state == SEQ_WAVE_SMILE) {
        // The smiling cell is taken from right beside the normal one, so part 11 is shifted by its
        // own width. If the part, its pose or its cell is missing, the shift stays 0.
        const AnimInstance* a = anim_of(t);
        const AnimPartState* p = a ? a->parts_by_id[11] : nullptr;
        if (p && p->pose && p->pose->cell)
            shift = p->pose->cell->width;
    }
    draw_figure(t, 11, shift, 0.0f);
}

// ---- the big guest ----

void seq_guest_big_create(Task* t)
{
    guest_common(t, -90.0f);
    t->floats[SEQ_OBJ_FLOAT_BASE_Y] = t->y;
    t->floats[SEQ_OBJ_FLOAT_ANGLE] = 0.0f;
    t->ptrs[SEQ_OBJ_PTR_ANIM] = anim_create(SEQ_ANIM_GUESTS);
    show_key(t, sequence_or(t, 5, 0), 0);
    t->destroy_fn = seq_anim_sprite_destroy;
    t->update_fn = seq_guest_big_update;
    t->draw_fn = seq_guest_big_draw;
}

bool seq_guest_big_update(Task* t)
{
    tick(t);
    float& phase = t->floats[SEQ_OBJ_FLOAT_ANGLE];
    // 2 degrees a frame make a full bob in 180 frames, about 3 s, up to 8 px above and below the
    // spawn height. It goes on in both states.
    phase += 2.0f;
    if (phase >= 360.0f)
        phase -= 360.0f;
    t->y = t->floats[SEQ_OBJ_FLOAT_BASE_Y] + 8.0f * math_sin_deg(phase);
    const uint32_t s = signals();
    if (t->state == SEQ_BIG_WALK) {
        if (s & SEQ_FW3_SIGNAL_E) {
            enter(t, SEQ_BIG_DRIFT);
            return true;
        }
        if (seq_clock_ms - t->work[SEQ_OBJ_WORK_STEP] >= STEP_MS) {
            t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
            // Switches between keys 0 and 1 every 64 ms.
            t->work[SEQ_OBJ_WORK_FRAME] ^= 1;
            if (AnimInstance* a = anim_of(t))
                anim_set_key(uint16_t(t->work[SEQ_OBJ_WORK_FRAME]), a);
        }
        // The guest stops at its target until the leaving bit lets it pass; beyond 640 the task
        // ends.
        if (leaving() || t->x < t->floats[SEQ_OBJ_FLOAT_TARGET])
            t->x += 2.0f;
        return t->x <= SCREEN_W;
    }
    t->x = std::max(t->x - 0.5f, -200.0f);
    if (s & SEQ_FW3_SIGNAL_F)
        enter(t, SEQ_BIG_WALK);
    return true;
}

void seq_guest_big_draw(Task* t)
{
    draw_figure(t, 0, 0.0f, 0.0f);
}

// ---- the swinging guest ----

void seq_guest_swing_create(Task* t)
{
    live_sprite(t, -93.0f);
    t->floats[SEQ_OBJ_FLOAT_TILT] = 0.0f;
    swing_from(t, SWING_X);
    t->update_fn = seq_guest_swing_update;
    t->draw_fn = seq_guest_swing_draw;
}

bool seq_guest_swing_update(Task* t)
{
    const float dt = float(tick(t));
    float& angle = t->floats[SEQ_OBJ_FLOAT_ANGLE];
    float& tilt = t->floats[SEQ_OBJ_FLOAT_TILT];
    const uint32_t s = signals();
    switch (t->state) {
    case 0:
        // One arc is 180 degrees in 1000 ms: x moves 40 px, from 190 to 230, y rises from 150 to
        // 54 half way, and the tilt swings from -45 to 45 degrees.
        t->x += 0.04f * dt;
        angle = std::min(angle + 0.18f * dt, 180.0f);
        tilt = (angle - 90.0f) / 2.0f;
        if (angle >= 180.0f)
            enter(t, 1);
        break;
    case 1:
        // Signal D is taken down by hand because the scene's per-frame clearing leaves it
        // standing. Raised in the middle of an arc, it waits for this rest.
        if (s & SEQ_FW3_SIGNAL_D) {
            flag_words[3] &= ~SEQ_FW3_SIGNAL_D;
            enter(t, 2);
        } else if (s & SEQ_FW3_SIGNAL_C) {
            enter(t, 5);
        } else {
            if (leaving())
                t->x += 0.04f * dt;
            // After 3 s at rest the next arc starts at x 190 again. When leaving it starts from
            // the present x, so the arcs add up and carry the guest off to the right.
            if (since(t) >= SWING_REST_MS)
                swing_from(t, leaving() ? t->x : SWING_X);
        }
        break;
    case 2:
        if (s & (SEQ_FW3_SIGNAL_A | SEQ_FW3_SIGNAL_B)) {
            // Resets the position and the angle but also enters state 0, so the state wanted here
            // has to be entered after it.
            swing_from(t, SWING_X);
            enter(t, 3);
        } else if (leaving()) {
            swing_from(t, SWING_X);
        }
        break;
    case 3:
        // The quick half: 90 degrees and 20 px in 100 ms. State 4 takes 1400 ms for the other 90
        // degrees and 20 px, so this arc ends at 230 as well.
        t->x += 0.2f * dt;
        angle = std::min(angle + 0.9f * dt, 90.0f);
        tilt = std::min(0.0f, (angle - 90.0f) / 2.0f);
        if (angle >= 90.0f)
            enter(t, 4);
        break;
    case 4:
        tilt = 0.0f;
        t->x += 0.0142857f * dt;
        angle = std::min(angle + 0.0642857f * dt, 180.0f);
        if (angle >= 180.0f)
            enter(t, 1);
        break;
    case 5:
        if ((s & SEQ_FW3_SIGNAL_F) || leaving())
            swing_from(t, SWING_X);
        break;
    default:
        break;
    }
    // Worked out from the angle in every state; at 180 degrees the sine is 0 and the guest rests
    // at y 150.
    t->y = SWING_Y - SWING_REACH * math_sin_deg(angle);
    return t->x <= SCREEN_W;
}

void seq_guest_swing_draw(Task* t)
{
    SpriteRecord* s = &t->sprite;
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(s);
    sprite_set_uv_rect(s, 720.0f, 500.0f, 40.0f, 40.0f);
    math_set_rotation_about(t->floats[SEQ_OBJ_FLOAT_TILT], t->x + 20.0f, t->y + 24.0f);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(s, t->x, t->y, t->z, 255, NO_TURN);
    gx_end();
}

// ---- rising light ----

void seq_rising_light_create(Task* t)
{
    sprite_object(t, -97.0f);
    t->x = 300.0f;
    t->y = 100.0f;
    t->update_fn = seq_rising_light_update;
    t->draw_fn = seq_rising_light_draw;
}

bool seq_rising_light_update(Task* t)
{
    const float dt = float(tick(t));
    // Two speeds: 14 px up to y 86 in about 8.4 s, then 18 px to y 68 in about 27 s. The first leg
    // is cut to exactly 86, which switches this test to the slower one.
    if (t->y > 86.0f)
        t->y = std::max(t->y - 0.0016667f * dt, 86.0f);
    else
        t->y = std::max(t->y - 0.00066176f * dt, 68.0f);
    return true;
}

void seq_rising_light_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    draw_cell(t, 960.0f, 420.0f, 40.0f, 40.0f, t->x, t->y);
}

// ---- message ----

void seq_message_create(Task* t)
{
    t->x = 207.0f;
    t->y = 72.0f;
    t->z = -20.0f;
    t->depth = -20;
    t->floats[SEQ_OBJ_FLOAT_VALUE] = FULL;
    t->work[SEQ_OBJ_WORK_SINCE] = t->work[SEQ_OBJ_WORK_STEP] = t->work[SEQ_OBJ_WORK_LAST] = seq_clock_ms;
    t->work[SEQ_OBJ_WORK_FRAME] = 1;   // glyphs shown
    t->work[SEQ_OBJ_WORK_ONCE] = -1;   // what the drawer reported last
    t->state = SEQ_MESSAGE_TYPING;
    t->update_fn = seq_message_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = seq_message_draw;
    t->after_hit_fn = seq_message_after_hit;
}

bool seq_message_update(Task* t)
{
    const int32_t dt = tick(t);
    switch (t->state) {
    case SEQ_MESSAGE_TYPING:
        if (seq_clock_ms - t->work[SEQ_OBJ_WORK_STEP] >= 80) {
            t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
            t->work[SEQ_OBJ_WORK_FRAME]++;
        }
        return true;
    case SEQ_MESSAGE_HOLDING:
        if (since(t) >= 7300)
            t->state = SEQ_MESSAGE_FADING;
        return true;
    default:
        // The fade takes 255 / 0.15 = 1700 ms, and the text rises 40 px in that time.
        t->y -= 0.0235294f * float(dt);
        return !ramp(t->floats[SEQ_OBJ_FLOAT_VALUE], 0.15f, dt, 0.0f);
    }
}

void seq_message_draw(Task* t)
{
    const uint8_t alpha = uint8_t(t->floats[SEQ_OBJ_FLOAT_VALUE]);
    // Passed the other way round: the full value 255 becomes 0, the same number the roll and the
    // clear time pass for their text.
    text_set_colour(0, 0, 0, uint8_t(255 - alpha));
    t->work[SEQ_OBJ_WORK_ONCE] =
        text_draw_on_screen(text_get_line(SEQ_TEXT_WORDS, SEQ_LINE_MESSAGE), nullptr, t->work[SEQ_OBJ_WORK_FRAME],
                            t->x, t->y, t->z, 21.0f);
}

// Once the drawer has shown the whole text, the message holds (the hold counts
// from its creation).
bool seq_message_after_hit(Task* t)
{
    // The once slot starts at -1, so a 0 here can only come from a drawing that has taken place.
    if (t->state == SEQ_MESSAGE_TYPING && t->work[SEQ_OBJ_WORK_ONCE] == 0)
        t->state = SEQ_MESSAGE_HOLDING;
    return true;
}

// ---- staff roll ----

void seq_staff_roll_create(Task* t)
{
    t->floats[SEQ_OBJ_FLOAT_VALUE] = 0.0f;
    // A length of 10230 gives -0.05 px per ms, about 0.8 px upward per frame.
    t->floats[SEQ_OBJ_FLOAT_RATE] = -float(t->ints[1]) / ROLL_RATE_DIVISOR;
    t->work[SEQ_OBJ_WORK_FRAME] = 1;  // the next item's line
    t->work[SEQ_OBJ_WORK_LAST] = seq_clock_ms;
    t->state = 0;
    t->update_fn = seq_staff_roll_update;
}

bool seq_staff_roll_update(Task* t)
{
    float& r = t->floats[SEQ_OBJ_FLOAT_VALUE];
    r += t->floats[SEQ_OBJ_FLOAT_RATE] * float(tick(t));
    int32_t& next = t->work[SEQ_OBJ_WORK_FRAME];
    // An item is a number list and the line after it.
    if (next + 1 < text_get_line_count(SEQ_TEXT_ROLL)) {
        const TextLine* line = text_get_line(SEQ_TEXT_ROLL, next);
        // An item stands at y = r + 480 + its offset, so this is the moment it reaches the bottom
        // edge: offset 300 is due when r comes down to -300. At most one item is made per frame.
        if (r + float(int16_t(demo_attract_value(line, 2))) <= 0.0f) {
            const int32_t kind = demo_attract_value(line, 1);
            task_push_int(next);
            task_push_int(t->ints[0]);
            // The item gets the present position and rate and scrolls itself from then on, staying
            // in step because both follow the same clock.
            task_push_float(r);
            task_push_float(t->floats[SEQ_OBJ_FLOAT_RATE]);
            sibling(t, kind == ROLL_PAIR      ? seq_staff_picture_pair_create
                       : kind == ROLL_PICTURE ? seq_staff_picture_create
                                              : seq_staff_text_create);
            next += 2;
        }
        return true;
    }
    // With the last item out, the roll task lives on until r has covered the whole length.
    return r > -float(t->ints[1]);
}

void seq_staff_picture_pair_create(Task* t)
{
    // Uses the text's set-up, but a picture's first number is its kind, so x is taken again from
    // number 3.
    seq_staff_text_create(t);
    t->x = float(t->ints[1]) + roll_signed(t, 3);
}

void seq_staff_picture_create(Task* t)
{
    seq_staff_text_create(t);
    t->x = float(t->ints[1]) + roll_signed(t, 3);
}

void seq_staff_text_create(Task* t)
{
    // Also called by the two picture creators. create_fn still names the creator the task was made
    // with, and the update and the drawing go by that to tell the kinds apart.
    t->floats[SEQ_OBJ_FLOAT_VALUE] = t->floats[0];
    t->floats[SEQ_OBJ_FLOAT_RATE] = t->floats[1];
    t->floats[SEQ_OBJ_FLOAT_TARGET] = roll_signed(t, 2);
    t->x = float(t->ints[1]) + roll_signed(t, 1);
    t->y = t->floats[SEQ_OBJ_FLOAT_VALUE] + 480.0f + t->floats[SEQ_OBJ_FLOAT_TARGET];
    t->z = ROLL_DEPTH;
    t->depth = int32_t(ROLL_DEPTH);
    t->work[SEQ_OBJ_WORK_LAST] = seq_clock_ms;
    t->update_fn = seq_staff_item_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = seq_staff_item_draw;
}

bool seq_staff_item_update(Task* t)
{
    float& r = t->floats[SEQ_OBJ_FLOAT_VALUE];
    r += t->floats[SEQ_OBJ_FLOAT_RATE] * float(tick(t));
    t->y = r + 480.0f + t->floats[SEQ_OBJ_FLOAT_TARGET];
    // The item ends when its lower edge has left the top of the screen; for a pair the taller
    // picture decides.
    float height = ROLL_TEXT_HEIGHT;
    if (t->create_fn == seq_staff_picture_create)
        height = roll_signed(t, 7);
    else if (t->create_fn == seq_staff_picture_pair_create)
        height = std::max(roll_signed(t, 7), roll_signed(t, 11));
    return t->y > -height;
}

void seq_staff_item_draw(Task* t)
{
    text_set_colour(0, 0, 0, 0);
    if (t->create_fn == seq_staff_text_create) {
        text_draw_lines(text_get_line(SEQ_TEXT_ROLL, t->ints[0] + 1), 0, 0, nullptr, 640, 480, t->x, t->y, t->z,
                        roll_signed(t, 3), 30.0f, 0.0f, 0.0f, 0, 0, nullptr, 0.0f, 0.0f, BLEND_ADD, 0, 0, 0);
        return;
    }
    gx_set_blend_preset(BLEND_NORMAL);
    // Numbers 4 to 7 are the first picture's place and size on its sheet and 8 to 11 the second's,
    // which stands 4 px to the right of the first.
    const float w1 = roll_signed(t, 6);
    text_draw_font02_rect(roll_signed(t, 4), roll_signed(t, 5), w1, roll_signed(t, 7), t->x, t->y, t->z, 255);
    if (t->create_fn == seq_staff_picture_pair_create)
        text_draw_font02_rect(roll_signed(t, 8), roll_signed(t, 9), roll_signed(t, 10), roll_signed(t, 11),
                              t->x + w1 + 4.0f, t->y, t->z, 255);
}

// ---- finale ----

void seq_finale_walker_create(Task* t)
{
    // Not made through live_sprite: state 1 waits for the live count to reach 0, and a counted
    // walker would wait for itself.
    sprite_object(t, -49.0f);
    set_cells(t, 720, 448);
    t->x = -40.0f;
    t->y = 262.0f;
    t->update_fn = seq_finale_walker_update;
    t->draw_fn = seq_finale_walker_draw;
}

bool seq_finale_walker_update(Task* t)
{
    switch (t->state) {
    case 0:
        animate_ms(t, STEP_MS);
        t->x += 6.0f;
        // True when the right edge of the 40 px cell reaches the first actor. The once slot keeps
        // the bit from being raised again after the actor has taken it down.
        if (!t->work[SEQ_OBJ_WORK_ONCE] && t->x + 40.0f >= seq_lead_x) {
            t->work[SEQ_OBJ_WORK_ONCE] = 1;
            flag_words[3] |= SEQ_FW3_ARRIVED;
        }
        if (t->x >= SCREEN_W)
            t->state = 1;
        return true;
    case 1:
        if (seq_live_sprites == 0)
            enter(t, 2);
        return true;
    default:
        if (since(t) < 3000)
            return true;
        // The walker ends only when the flyer exists; with no record free it tries again on the
        // next frame.
        return sibling(t, seq_finale_flyer_create) == nullptr;
    }
}

void seq_finale_walker_draw(Task* t)
{
    draw_frame(t);
}

void seq_finale_flyer_create(Task* t)
{
    sprite_object(t, -50.0f);
    t->x = 640.0f;
    t->y = 232.0f;
    t->update_fn = seq_finale_flyer_update;
    t->draw_fn = seq_finale_flyer_draw;
}

bool seq_finale_flyer_update(Task* t)
{
    // Moves 2 px a frame in every state. Frame 0 lasts until x 480, 80 frames from the start,
    // frame 1 for 64 ms and frame 2 until x 320; then 3 and 4 alternate until the flyer is off the
    // left side.
    t->x -= 2.0f;
    int32_t& frame = t->work[SEQ_OBJ_WORK_FRAME];
    switch (t->state) {
    case 0:
        if (t->x <= 480.0f) {
            frame = 1;
            enter(t, 1);
        }
        return true;
    case 1:
        if (since(t) >= STEP_MS) {
            frame = 2;
            enter(t, 2);
        }
        return true;
    case 2:
        if (t->x <= 320.0f) {
            frame = 3;
            t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
            enter(t, 3);
        }
        return true;
    case 3:
        if (seq_clock_ms - t->work[SEQ_OBJ_WORK_STEP] >= STEP_MS) {
            t->work[SEQ_OBJ_WORK_STEP] = seq_clock_ms;
            frame = frame == 3 ? 4 : 3;
        }
        if (t->x <= -40.0f)
            enter(t, 4);
        return true;
    default:
        if (since(t) < 2000)
            return true;
        // The same hand-over as from the walker: stay until the next task has been made.
        return sibling(t, seq_clear_time_create) == nullptr;
    }
}

void seq_finale_flyer_draw(Task* t)
{
    const FlyerCell& c = flyer_cells[std::clamp(t->work[SEQ_OBJ_WORK_FRAME], 0, 4)];
    gx_set_blend_preset(BLEND_NORMAL);
    // A cell taller than 20 px is raised by the difference, so the lower edges stay level: a 22 px
    // cell is drawn 2 px higher.
    draw_cell(t, c.x, c.y, CELL_W, c.h, t->x, t->y - (c.h - 20.0f));
}

void seq_clear_time_create(Task* t)
{
    t->z = CLEAR_DEPTH;
    t->depth = int32_t(CLEAR_DEPTH);
    t->work[SEQ_OBJ_WORK_FRAME] = 1;  // the reveal height
    t->work[SEQ_OBJ_WORK_STEP] = 0;
    t->update_fn = seq_clear_time_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = seq_clear_time_draw;
}

bool seq_clear_time_update(Task* t)
{
    int32_t& h = t->work[SEQ_OBJ_WORK_FRAME];
    // One more pixel every 4 frames, from 1 to 30, takes 116 frames, nearly 2 s. Reaching 30 sets
    // the bit that seq_timeline_update needs before it accepts confirm, and the first condition
    // then keeps this from running again.
    if (h < CLEAR_FULL && ++t->work[SEQ_OBJ_WORK_STEP] >= 4) {
        t->work[SEQ_OBJ_WORK_STEP] = 0;
        if (++h >= CLEAR_FULL)
            flag_words[3] |= SEQ_FW3_CLOSABLE;
    }
    return true;
}

void seq_clear_time_draw(Task* t)
{
    // The play time never shows more than its cap, 99:59:59.
    const int32_t ms = std::clamp(play_time_ms, 0, PLAY_TIME_CAP);
    // The text is drawn whole each time; the clip opens it downward from y 408 as the height
    // grows.
    gx_set_clip_rect(30.0f, 408.0f, 320.0f, float(t->work[SEQ_OBJ_WORK_FRAME]));
    text_set_colour(0, 0, 0, 0);
    // Each piece starts where the pen stopped after the one before. 5025000 ms comes out as 01, 23
    // and 45.
    float x = draw_word(SEQ_LINE_CLEAR_LABEL, CLEAR_X);
    x = draw_two_digits(ms / 3600000, x + 8.0f);
    x = draw_word(SEQ_LINE_SEPARATOR, x);
    x = draw_two_digits((ms % 3600000) / 60000, x);
    x = draw_word(SEQ_LINE_SEPARATOR, x);
    draw_two_digits((ms % 60000) / 1000, x);
    // The clip would otherwise still apply to whatever is drawn next.
    gx_reset_clip_rect();
}
