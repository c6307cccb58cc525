// Guardian 2's body: the beast of three models (legs, body, head) that runs in,
// leaps out of the screen, crashes down, runs off and comes back, then keeps pace
// while the scene scrolls, changes its stance with the floor level, spits burning
// shots and lunges to bite; its phases, defeat and victory.
#include "guardians/guardian2/guardian2.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/bossroom.h"
#include "guardians/guardian_steps.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr float G2_PI = 3.14159265358979f;

// Sequence numbers count within one model's set: SEQ_DROP and SEQ_DYING_HEAD are both 3, but the
// first is used on the body and the second on the head.
enum : int32_t {
    SE_PRIORITY = 15,
    SE_STEP = 159,
    SE_ROAR = 87,
    SE_ARMOUR = 7,
    SE_WOUNDED = 19,
    SE_FALLEN = 20,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    RISING_LIST = 15,
    ENTRY_CONTACT = 352,
    ARMOUR = 1,
    SEQ_ENTRY = 5,
    SEQ_LEAP = 6,
    SEQ_DROP = 3,
    SEQ_DYING_BODY = 4,
    SEQ_DYING_HEAD = 3,
    SEQ_DYING_LEGS = 1,
    SEQ_SPIT = 1,
    SEQ_BITE = 2,
    LEG_KEYS = 14,
    DYING_FRAMES = 17,
    SHAKE_FRAMES = 30,
    VICTORY_ACTION = 6,
    BANNER = 2,
    // The victory's music comes in without a fade length of its own: over one
    // frame, as the room's music does.
    VICTORY_MUSIC_FADE = 1,
    BANNER_FRAMES = 450,
    GLOW_START = 255,
    GLOW_STEP = 15,
    RED_SPRITES = 75,
    ALPHA_STEP = 15,
    // Slots beyond the documented ones.
    WORK_LEG_KEY = 12,   // the legs' key last frame, for the footfalls
    WORK_BODY_KEY = 13,  // the body's, for the entry's footfalls
};

constexpr float TEMPO_MIN = 0.25f;  // guardian 0's smallest tempo: never 0 or below
constexpr float FLOOR_LINE = 80.0f;
constexpr float ENTRY_DRIFT = 0.15f, LEAP_DRIFT = 0.25f, LEAP_SPEED = -24.0f;
constexpr float LEAP_TOP = -140.0f, DROP_Y = -1480.0f, DROP_X = -60.0f, DROP_DRIFT = 1.2f;
constexpr float DROP_STEP = 0.25f, DROP_MAX = 20.0f;
constexpr float ENTRY_SCREEN_X = 420.0f, RUN_OFF_X = -480.0f, RETURN_SPEED = 1.25f, RETURN_SLOW = 0.125f;
constexpr float RETURN_EDGE = -80.0f, RETURN_TEMPO = 0.87f, LUNGE_TEMPO = 0.58f, LUNGE_LIMIT = 150.0f;
constexpr float CATCH_UP = 1.42f, PLAYER_SIDE = 380.0f, BITE_REACH = 60.0f;
// AIM_ANEW lies outside the circle on purpose: fire_spit takes a stored aim above 360 to mean that
// none has been taken yet.
constexpr float AIM_ANEW = 400.0f, AIM_X = 60.0f, AIM_Y = 10.0f;
constexpr float DYING_DRIFT = 0.0125f, BREAK_DRIFT = 0.65f, BREAK_LIMIT = -640.0f;
constexpr float PUSH = 260.0f, MARK_X = 320.0f, MARK_Y = 200.0f;
// Where the models hang on each other.
constexpr float BODY_ON_LEGS_X = 170.0f, BODY_ON_LEGS_Y = 150.0f, HEAD_ON_BODY = 160.0f;

enum : int {
    LEG_ROOT = 0,
    BODY_NECK = 16,
    HEAD_MOUTH = 1,
    HEAD_SPOUT = 9,
};

AnimInstance* model(const Task* t, int n)
{
    return static_cast<AnimInstance*>(t->ptrs[n]);
}

// Pointer and serial are resolved together each time, and callers leave off when the result is
// null. Helpers that take an arena argument read it without a test, so they must be given one that
// was resolved first.
Task* arena_of(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN2_BODY_PTR_ARENA], t->work[GUARDIAN2_BODY_WORK_ARENA_SERIAL]).get();
}

Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

// A missing model reads as key 0, which is also a real key, so the result alone does not tell the
// two apart. The same holds for seq_of.
uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

uint16_t seq_of(const AnimInstance* m)
{
    return m ? m->sequence : 0;
}

bool has_sequence(const AnimInstance* m, int n)
{
    return m && m->set && m->set->sequence_count > n;
}

// Starts the sequence on key 0 and at once begins the move to the following key. The tween has to
// be set up after the sequence, since it starts from the key just selected.
void select(AnimInstance* m, uint16_t sequence, float speed)
{
    anim_set_sequence(sequence, m, 0);
    anim_tween_next_key(m, speed);
}

// One frame of a model's move; at its end the next key and its move. True then.
bool step(AnimInstance* m, float speed)
{
    // A missing model counts as one whose move is still under way, so a state that waits for true
    // does not go on because of it.
    if (!m || !anim_tween_step(m))
        return false;
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, speed);
    return true;
}

// Scales a length by the tempo, so a smaller tempo means fewer frames. At 1.5, five frames become
// 7.5 and round to 8; the floor of 1 keeps a tween from being given no length.
int32_t frames_of(float tempo, float frames)
{
    const int32_t n = int32_t(std::lround(tempo * frames));
    return n < 1 ? 1 : n;
}

// The three models' points: legs at the body's position, the body on leg part 0,
// the head on body part 16.
struct Frame {
    float lx, ly, bx, by, hx, hy;
};
// Works down the chain, since the body needs the legs' root and the head needs the body. With the
// root at x + 200 the body lies at x + 30. The result is in whatever space the caller passes:
// world or screen, with or without the floor line added.
Frame frame_of(const Task* t, float x, float y)
{
    const GuardianPartPose root = guardian_part_pose(model(t, GUARDIAN2_BODY_PTR_LEGS), LEG_ROOT);
    const GuardianPartPose neck = guardian_part_pose(model(t, GUARDIAN2_BODY_PTR_BODY), BODY_NECK);
    Frame f{x, y, x + root.x - BODY_ON_LEGS_X, y + root.y - BODY_ON_LEGS_Y, 0.0f, 0.0f};
    f.hx = f.bx + neck.x - HEAD_ON_BODY;
    f.hy = f.by + neck.y - HEAD_ON_BODY;
    return f;
}

float offset_of(const Task* arena)
{
    return arena->floats[GUARDIAN2_FLOAT_OFFSET];
}

// Alpha, the fourth byte, is left alone because break_up fades it separately.
void set_rgb(Task* t, uint8_t v)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = c[1] = c[2] = v;
}

void footfalls(Task* t)
{
    const bool entry = t->state == GUARDIAN2_ENTRY;
    AnimInstance* m = model(t, entry ? GUARDIAN2_BODY_PTR_BODY : GUARDIAN2_BODY_PTR_LEGS);
    // The two walks keep separate last keys, so going from the entry to a later state does not
    // compare the legs' key with one of the body's.
    int32_t& last = t->work[entry ? WORK_BODY_KEY : WORK_LEG_KEY];
    const int32_t key = key_of(m);
    // A key lasts several frames; sounding only on a change gives one step for each footfall. As
    // this runs before the state moves the models, the sound comes on the update after the key was
    // reached.
    if (key != last) {
        const int32_t first = entry ? 1 : 3, second = entry ? 4 : 11;
        const float volume = entry ? 0.906f : 1.0f;
        if (key == first)
            guardian2_play(SE_STEP, volume, -25.0f);
        else if (key == second)
            guardian2_play(SE_STEP, volume, -75.0f);
    }
    last = key;
}

// The arguments are pushed in the order 0, then the length, and must be on the stack before the
// spawn that uses them.
void rumble(Task* t, int32_t frames)
{
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(t->list, rumble_create);
}

// ---- the states ----

void leap(Task* t, const Task* arena, float S, float sx, float sy)
{
    AnimInstance* body = model(t, GUARDIAN2_BODY_PTR_BODY);
    const float tempo = t->floats[GUARDIAN2_BODY_FLOAT_TEMPO];
    float& vy = t->floats[GUARDIAN2_BODY_FLOAT_VY];
    t->x -= S * LEAP_DRIFT;
    if (seq_of(body) == SEQ_LEAP && has_sequence(body, SEQ_LEAP)) {
        const uint16_t key = key_of(body);
        if (key == 2 || key == 3) {
            t->x += 0.3f;
            step(body, tempo);
            t->y += vy;
            vy += 0.025f;
        } else if (key == 4) {
            // Key 4 is not stepped: the pose is held for the rest of the rise, and only the height
            // test below ends the state.
            t->x += 0.2125f;
            t->y += vy;
            vy += 0.25f;
        } else {
            step(body, tempo);
        }
    } else if (step(body, tempo) && key_of(body) == 4) {
        select(body, has_sequence(body, SEQ_LEAP) ? SEQ_LEAP : 0, tempo);
    }
    if (!(t->y - sy + FLOOR_LINE + offset_of(arena) < LEAP_TOP))
        return;
    // Out of sight above, the body is placed anew relative to the scroll, so where the leap ended
    // has no effect on where it comes down.
    t->y = sy + DROP_Y;
    t->x = sx + DROP_X;
    vy = 0.0f;
    select(body, SEQ_DROP, tempo);
    set_rgb(t, 0);
    // The fall is drawn at the foreground's depth; z has to be written along with depth, as it was
    // at creation, to agree with it.
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    // Boxes and the hit handler are attached only now. During the entry and the leap the beast
    // registers no boxes, so it neither hurts nor can be struck.
    t->post_update_fn = guardian2_register_hitboxes;
    t->after_hit_fn = guardian2_hit;
    t->work[GUARDIAN2_BODY_WORK_FRAMES] = 1;
    t->state = GUARDIAN2_DROP;
}

// Speed grows by 0.25 a frame from 0. With no floor offset the fall is 1400 units: the first 81
// frames cover 810, then 30 frames at 20 cover 600, which passes the floor on frame 111.
void drop(Task* t, const Task* arena, float sy)
{
    float& vy = t->floats[GUARDIAN2_BODY_FLOAT_VY];
    t->x += DROP_DRIFT;
    t->y += vy;
    vy += DROP_STEP;
    if (vy > DROP_MAX) {
        vy = DROP_MAX;
        // After the cap, vy passes 20 again on each frame, so the flag is what keeps the roar to
        // one.
        if (t->work[GUARDIAN2_BODY_WORK_CAPPED] == 0)
            guardian2_play(SE_ROAR, 1.0f, 200.0f);
        t->work[GUARDIAN2_BODY_WORK_CAPPED] = 1;
    }
    if (!(t->y - sy + FLOOR_LINE + offset_of(arena) > 0.0f))
        return;
    // At up to 20 units a frame the body can end well below the floor, so it is set back exactly
    // on it before running off.
    t->y = sy - FLOOR_LINE - offset_of(arena);
    fade_start_shake_xy(SHAKE_FRAMES, 0.0f, 1.0f, 5);
    rumble(t, SHAKE_FRAMES);
    guardian2_play(SE_STEP, 1.0f, -100.0f);
    t->state = GUARDIAN2_RUN_OFF;
}

// The body follows the wanted stance: it tweens into that sequence at the legs'
// next key over what is left of the legs' key.
void blend_stance(Task* t, float tempo)
{
    AnimInstance* body = model(t, GUARDIAN2_BODY_PTR_BODY);
    AnimInstance* legs = model(t, GUARDIAN2_BODY_PTR_LEGS);
    int32_t& stance = t->work[GUARDIAN2_BODY_WORK_STANCE];
    const int32_t wanted = t->work[GUARDIAN2_BODY_WORK_WANTED];
    if (stance == wanted) {
        step(body, tempo);
        return;
    }
    if (!body || !legs)
        return;
    // After the return the body already plays sequence 0 while the stance still reads 2. If 0 is
    // then wanted, only the record has to change and no blend is made.
    if (seq_of(body) == uint16_t(wanted)) {
        stance = wanted;
        return;
    }
    // With a hold of 4, a tween of 10 and a counter of 6, 8 frames are left. The callers step the
    // legs before this, so the counter is this frame's.
    const int32_t left = int32_t(legs->hold) + int32_t(legs->tween_length) - int32_t(legs->counter);
    // The legs' cycle has 14 keys, so key 13 is followed by key 0.
    const uint16_t next = uint16_t(legs->key + 1 >= LEG_KEYS ? 0 : legs->key + 1);
    // A key just begun (counter 0) starts the blend; a blend or a key under way
    // is stepped, and at its end the body takes the wanted sequence.
    if (body->counter == 0 || anim_tween_step(body)) {
        if (body->counter > 1) {
            anim_set_sequence(uint16_t(wanted), body, next);
            anim_tween_next_key(body, tempo);
            stance = wanted;
            return;
        }
        // The legs may be at the very end of their key, which leaves 0 frames; the blend still
        // gets one.
        anim_tween_to_key(body, uint16_t(wanted), next, left < 1 ? 1 : left);
    }
}

// Keeps pace at float 3: a body ahead of it closes in by what it runs faster.
void keep_pace(Task* t, const Task* arena, float sx)
{
    const float pace = sx + t->floats[GUARDIAN2_BODY_FLOAT_PACE_X];
    if (t->x <= pace)
        return;
    // The gain is the chase speed less the top scroll speed, 0.42 of the latter: at a top speed of
    // 5, 7.1 - 5 = 2.1 units a frame.
    t->x -= t->floats[GUARDIAN2_BODY_FLOAT_CATCH_UP] - arena->floats[GUARDIAN2_FLOAT_TOP_SPEED];
    // The clamp puts the body exactly on the pace line. The pace state compares the two for
    // equality before it attacks, so stopping merely near the line would hold the attack back.
    if (t->x < pace)
        t->x = pace;
}

// Picks the next attack from the floor level, the current stance and how far right the player
// stands. It only records the wanted stance; blend_stance brings the body there while the attack
// is already running.
void choose_attack(Task* t, const Task* arena)
{
    t->work[GUARDIAN2_BODY_WORK_FRAMES] = 0;
    const int32_t band = arena->work[GUARDIAN2_WORK_LEVEL];
    const int32_t stance = t->work[GUARDIAN2_BODY_WORK_STANCE];
    int32_t& wanted = t->work[GUARDIAN2_BODY_WORK_WANTED];
    // By the band: 0 and 1 lunge one stance lower, 2 spits.
    const auto by_band = [&](int32_t low_spit_stance) {
        if (band == 0 || band == 1) {
            wanted = band + 1;
            return GUARDIAN2_LUNGE;
        }
        wanted = low_spit_stance;
        return GUARDIAN2_SPIT;
    };
    int32_t next;
    const Task* p = player();
    // A player at 380 or further right on the screen brings in chance: five of the ten remainders
    // follow the floor level, the others spit from stance 0. A nearer or absent player gets the
    // choice by band alone.
    if (p && p->x >= PLAYER_SIDE) {
        const int32_t r = rng_next() % 10;
        if (r == 1 || r == 2 || r == 5 || r == 7 || r == 9) {
            // When the stance does not match the level, the body first takes the level's own
            // stance and attacks from there: a lunge at 0 or 1, a spit at 2.
            if (stance != band) {
                wanted = band;
                next = band == 0 || band == 1 ? GUARDIAN2_LUNGE : GUARDIAN2_SPIT;
            } else {
                next = by_band(0);
            }
        } else {
            wanted = 0;
            next = GUARDIAN2_SPIT;
        }
    } else {
        next = by_band(2);
    }
    const float tempo = t->floats[GUARDIAN2_BODY_FLOAT_TEMPO];
    if (next == GUARDIAN2_LUNGE) {
        anim_tween_to_key(model(t, GUARDIAN2_BODY_PTR_HEAD), SEQ_BITE, 0, frames_of(tempo, 5.0f));
        guardian2_play(SE_ROAR, 1.0f, 200.0f);
    } else {
        // Each spitting attack takes a fresh aim; without this the angle left by the last attack
        // would be used again.
        t->floats[GUARDIAN2_BODY_FLOAT_AIM] = AIM_ANEW;
        anim_tween_to_key(model(t, GUARDIAN2_BODY_PTR_HEAD), SEQ_SPIT, 0, frames_of(tempo, 10.0f));
    }
    t->state = next;
}

// Corrects by one turn at most, which is enough for atan2's range: -45 becomes 315 and 400 becomes
// 40. Exactly 360 stays 360, and the clamp in fire_spit then makes it 0.
float into_circle(float a)
{
    if (a < 0.0f)
        a += 360.0f;
    else if (a > 360.0f)
        a -= 360.0f;
    return a;
}

void fire_spit(Task* t, Task* arena, float sx, float sy)
{
    const Frame f = frame_of(t, t->x, t->y);
    const GuardianPartPose spout = guardian_part_pose(model(t, GUARDIAN2_BODY_PTR_HEAD), HEAD_SPOUT);
    // This point is in world space and leaves out the floor line and offset. They are added below
    // only to compare it with the player, whose x and y are on the screen.
    const float x = f.hx + spout.x, y = f.hy + spout.y;
    float& relative = t->floats[GUARDIAN2_BODY_FLOAT_AIM];
    float a;
    if (relative > 360.0f) {
        // The first spit of the attack aims at the player; without one, level.
        a = 0.0f;
        if (const Task* p = player()) {
            const float dx = p->x + AIM_X - (x - sx);
            const float dy = p->y + AIM_Y - (y - sy + FLOOR_LINE + offset_of(arena));
            a = into_circle(std::atan2(dy, dx) * 180.0f / G2_PI);
        }
        // Kept relative to the spout so that later shots swing with the head: a first aim of 40
        // with the spout at 10 stores 30, and with the spout at 15 the next shot goes at 45. It is
        // stored before the clamp, so each shot is limited anew.
        relative = a - spout.angle;
    } else {
        a = into_circle(spout.angle + relative);
    }
    // Since y grows downwards, 0 is level to the right and 75 is steeply down. Angles above 270
    // point up and right and become level, so 300 gives 0; those between 75 and 270 become 75, so
    // 120 gives 75.
    if (a > 270.0f)
        a = 0.0f;
    else if (a > 75.0f)
        a = 75.0f;
    // The arena, the angle and the three settings go on the stack in this order, and the place is
    // set last, before the spawn that uses them all.
    task_push_ptr(arena);
    task_push_float(a);
    task_push_int(t->ints[3]);
    task_push_int(t->ints[4]);
    task_push_int(t->ints[5]);
    world_spawn_at(x, y);
    slot_spawn(int16_t(t->list), guardian2_spit_create);
}

void spit(Task* t, Task* arena, float sx, float sy)
{
    AnimInstance* head = model(t, GUARDIAN2_BODY_PTR_HEAD);
    const float tempo = t->floats[GUARDIAN2_BODY_FLOAT_TEMPO];
    if (seq_of(head) == SEQ_SPIT) {
        const uint16_t key = key_of(head);
        // Shots leave only during keys 5 to 7. The count was zeroed when the attack was chosen, so
        // the first one goes out on the first frame of key 5.
        if (key >= 5 && key <= 7) {
            int32_t& n = t->work[GUARDIAN2_BODY_WORK_FRAMES];
            if (++n == 1) {
                fire_spit(t, arena, sx, sy);
                t->work[GUARDIAN2_BODY_WORK_GLOW] = GLOW_START;
            }
            // The count passes the gap by one before it returns to 0, so a gap of 30 puts 31
            // frames between shots.
            if (n > t->work[GUARDIAN2_BODY_WORK_SPIT_GAP])
                n = 0;
        }
        // Key 11 is held until the legs finish a key too; the update then sends the head back and
        // returns to the pace.
        if (key != 11)
            step(head, tempo);
    } else if (head && anim_tween_step(head)) {
        select(head, SEQ_SPIT, tempo);
    }
}

bool near_mouth(const Task* t, const Task* arena, float sx, float sy)
{
    const Task* p = player();
    if (!p)
        return false;
    const Frame f = frame_of(t, t->x, t->y);
    const GuardianPartPose mouth = guardian_part_pose(model(t, GUARDIAN2_BODY_PTR_HEAD), HEAD_MOUTH);
    const float mx = f.hx + mouth.x - sx, my = f.hy + mouth.y - sy + FLOOR_LINE + offset_of(arena);
    const float dx = p->x + 20.0f - mx, dy = p->y + 24.0f - my;
    // Squares are compared, so no root is needed. A player 36 across and 48 down gives 1296 + 2304
    // = 3600, exactly 60 away, and still counts as near.
    return dx * dx + dy * dy <= BITE_REACH * BITE_REACH;
}

void lunge(Task* t, const Task* arena, float S, float sx, float sy)
{
    // The body gains on the scene by its own speed less the current scroll speed, so it closes in
    // faster while the scroll is slow.
    t->x += t->floats[GUARDIAN2_BODY_FLOAT_CATCH_UP] - S;
    if (t->x > sx + LUNGE_LIMIT)
        t->x = sx + LUNGE_LIMIT;
    // Run up to its limit it closes in no further: there it bites wherever the
    // player is, so that a player out of the mouth's reach does not hold the
    // chase for ever.
    const bool at_limit = t->x >= sx + LUNGE_LIMIT;
    AnimInstance* head = model(t, GUARDIAN2_BODY_PTR_HEAD);
    const float tempo = t->floats[GUARDIAN2_BODY_FLOAT_TEMPO];
    if (seq_of(head) != SEQ_BITE) {
        if (head && anim_tween_step(head))
            select(head, SEQ_BITE, tempo);
        return;
    }
    const uint16_t key = key_of(head);
    // The last key of the bite is held, because the update ends the lunge only when the legs
    // finish a key with the head at 4.
    if (key == 4)
        return;
    // The bite starts only with the player close to the mouth, or at the limit.
    if (key == 1 && !at_limit && !near_mouth(t, arena, sx, sy))
        return;
    step(head, tempo);
}

// The head goes back to the legs' key of the first sequence.
void head_back(Task* t)
{
    AnimInstance* head = model(t, GUARDIAN2_BODY_PTR_HEAD);
    select(head, 0, t->floats[GUARDIAN2_BODY_FLOAT_TEMPO]);
    // The sequence was selected at key 0; the head must be moved to the legs' key and its tween
    // started again from there, or it would run out of step with them through the pace.
    anim_set_key(key_of(model(t, GUARDIAN2_BODY_PTR_LEGS)), head);
    anim_tween_next_key(head, t->floats[GUARDIAN2_BODY_FLOAT_TEMPO]);
}

// Waits for each model to finish the move it is in, gives it its dying sequence, and starts the
// break-up once head and body have theirs. The legs are not waited for.
void dying(Task* t, Task* arena, float S, float sx, float sy)
{
    // guardian2_hit clears this flag on the killing blow, so the music and the slowing are started
    // once, on the first frame of this state.
    if (t->work[GUARDIAN2_BODY_WORK_MUSIC] == 0) {
        guardian_defeat_music();
        guardian_defeat_slow();
        t->work[GUARDIAN2_BODY_WORK_MUSIC] = 1;
    }
    static const struct {
        int ptr;
        uint16_t sequence;
    } targets[3] = {{GUARDIAN2_BODY_PTR_BODY, SEQ_DYING_BODY},
                    {GUARDIAN2_BODY_PTR_HEAD, SEQ_DYING_HEAD},
                    {GUARDIAN2_BODY_PTR_LEGS, SEQ_DYING_LEGS}};
    for (const auto& target : targets) {
        AnimInstance* m = model(t, target.ptr);
        // A model already in its dying sequence is not stepped here; it rests on its first move
        // until break_up steps all three.
        if (!m || seq_of(m) == target.sequence || !anim_tween_step(m))
            continue;
        select(m, target.sequence, 1.0f);
    }
    if (seq_of(model(t, GUARDIAN2_BODY_PTR_LEGS)) == SEQ_DYING_LEGS)
        t->x -= S * DYING_DRIFT;
    if (seq_of(model(t, GUARDIAN2_BODY_PTR_HEAD)) != SEQ_DYING_HEAD ||
        seq_of(model(t, GUARDIAN2_BODY_PTR_BODY)) != SEQ_DYING_BODY)
        return;
    t->state = GUARDIAN2_BREAK_UP;
    arena->state = GUARDIAN2_ARENA_DEFEAT;
    // With the handler gone, the red fade of guardian2_hit cannot disturb the colour count in
    // break_up, and the player is no longer shoved.
    t->after_hit_fn = nullptr;
    set_rgb(t, 0);
    Task* mark = fx_spawn_defeat_mark(MARK_X, MARK_Y, foreground_depth);
    t->ptrs[GUARDIAN2_BODY_PTR_MARK] = mark;
    t->work[GUARDIAN2_BODY_WORK_MARK_SERIAL] = int32_t(mark->serial);
    se_play(SE_FALLEN, SE_PRIORITY);
    // Taken in screen space, as the mark is placed there too; the sparks run from six parts of the
    // beast to it.
    const Frame f = frame_of(t, t->x - sx, t->y - sy + FLOOR_LINE + offset_of(arena));
    static const struct {
        int ptr, part;
    } sparks[6] = {{GUARDIAN2_BODY_PTR_HEAD, 1}, {GUARDIAN2_BODY_PTR_BODY, 4},  {GUARDIAN2_BODY_PTR_BODY, 6},
                   {GUARDIAN2_BODY_PTR_BODY, 11}, {GUARDIAN2_BODY_PTR_LEGS, 2}, {GUARDIAN2_BODY_PTR_LEGS, 10}};
    for (const auto& s : sparks) {
        const GuardianPartPose p = guardian_part_pose(model(t, s.ptr), s.part);
        const float ox = s.ptr == GUARDIAN2_BODY_PTR_HEAD ? f.hx : s.ptr == GUARDIAN2_BODY_PTR_BODY ? f.bx : f.lx;
        const float oy = s.ptr == GUARDIAN2_BODY_PTR_HEAD ? f.hy : s.ptr == GUARDIAN2_BODY_PTR_BODY ? f.by : f.ly;
        fx_spawn_converging_spark(mark, ox + p.x, oy + p.y);
    }
}

// One sprite for each part in the three ranges: 7 from the head, 15 from the body and 13 from the
// legs, 35 in all. The points stay in world space, with the floor line and offset added.
void rising_sprites(Task* t, const Task* arena)
{
    const Frame f = frame_of(t, t->x, t->y + FLOOR_LINE + offset_of(arena));
    const auto rise = [&](int ptr, int first, int last, float ox, float oy) {
        for (int id = first; id <= last; id++) {
            const GuardianPartPose p = guardian_part_pose(model(t, ptr), id);
            fx_spawn_rising_sprite(uint8_t(rng_next() % 4), RISING_LIST, ox + p.x, oy + p.y);
        }
    };
    rise(GUARDIAN2_BODY_PTR_HEAD, 1, 7, f.hx, f.hy);
    rise(GUARDIAN2_BODY_PTR_BODY, 1, 15, f.bx, f.by);
    rise(GUARDIAN2_BODY_PTR_LEGS, 0, 12, f.lx, f.ly);
}

// Brightens the colours once the legs leave key 0, plays the collapse up to the legs' key 4, then
// fades the beast out, and starts the victory when both the fade and the mark are done.
void break_up(Task* t, const Task* arena, float S, float sx)
{
    AnimInstance* body = model(t, GUARDIAN2_BODY_PTR_BODY);
    AnimInstance* legs = model(t, GUARDIAN2_BODY_PTR_LEGS);
    if (t->x - sx > BREAK_LIMIT)
        t->x -= S * (seq_of(body) == SEQ_DYING_BODY && key_of(body) > 2 ? BREAK_DRIFT : DYING_DRIFT);
    uint8_t(&c)[4][4] = t->sprite.corner_colours;
    // Colours start at 0 and rise by 5, so they reach 255 exactly after 51 frames and stop. A step
    // that does not divide 255 would run past it and wrap round.
    if (key_of(legs) != 0 && c[0][0] != 255) {
        for (auto& corner : c)
            for (int k = 0; k < 3; k++)
                corner[k] = uint8_t(corner[k] + 5);
        // The equality holds on one frame only, the fifteenth of the rise, so the sprites are
        // released once. The value has to stay a multiple of the colour step.
        if (c[0][0] == RED_SPRITES)
            rising_sprites(t, arena);
    }
    if (key_of(legs) < 4) {
        step(legs, 1.0f);
        step(body, 1.0f);
        step(model(t, GUARDIAN2_BODY_PTR_HEAD), 1.0f);
        return;
    }
    // Alpha falls by 15 a frame and is stopped at 0 rather than wrapping; from 255 that takes 17
    // frames.
    for (auto& corner : c)
        corner[3] = uint8_t(corner[3] > ALPHA_STEP ? corner[3] - ALPHA_STEP : 0);
    const TaskRef mark(t->ptrs[GUARDIAN2_BODY_PTR_MARK], t->work[GUARDIAN2_BODY_WORK_MARK_SERIAL]);
    if (c[0][3] != 0 || !guardian_mark_idle(mark))
        return;
    t->work[GUARDIAN2_BODY_WORK_FRAMES] = 0;
    Task* action = guardian_victory_start(mark, guardian_victory(VICTORY_ACTION, BANNER, VICTORY_MUSIC_FADE));
    // The mark's slot now holds the victory action, whose serial goes into a slot of its own. From
    // here the old mark serial must not be paired with this pointer.
    t->ptrs[GUARDIAN2_BODY_PTR_MARK] = action;
    t->work[GUARDIAN2_BODY_WORK_ACTION_SERIAL] = int32_t(action->serial);
    t->state = GUARDIAN2_BANNER;
}

// A box of a part: the part's point in the model's frame plus the rectangle.
struct PartBox {
    int ptr, part;
    float dx, dy, w, h;
};
// The head's part 1, the mouth, is left out: guardian2_register_hitboxes gives it a box of its own
// that changes as it opens and shuts.
constexpr PartBox armour_boxes[] = {
    {GUARDIAN2_BODY_PTR_BODY, 11, -20, -20, 39, 39}, {GUARDIAN2_BODY_PTR_BODY, 12, -20, -20, 39, 39},
    {GUARDIAN2_BODY_PTR_LEGS, 3, -31, -106, 61, 211}, {GUARDIAN2_BODY_PTR_LEGS, 2, -31, -51, 61, 101},
    {GUARDIAN2_BODY_PTR_LEGS, 4, -30, -30, 59, 59},   {GUARDIAN2_BODY_PTR_LEGS, 7, -30, -30, 59, 59},
    {GUARDIAN2_BODY_PTR_LEGS, 5, -30, -30, 59, 59},   {GUARDIAN2_BODY_PTR_LEGS, 6, -20, -30, 39, 59},
    {GUARDIAN2_BODY_PTR_HEAD, 3, -20, -40, 39, 79},   {GUARDIAN2_BODY_PTR_HEAD, 4, -30, -40, 59, 79},
    {GUARDIAN2_BODY_PTR_HEAD, 5, -20, -30, 39, 59},   {GUARDIAN2_BODY_PTR_HEAD, 6, -40, -40, 79, 79},
    {GUARDIAN2_BODY_PTR_HEAD, 7, -40, -20, 79, 39},   {GUARDIAN2_BODY_PTR_HEAD, 8, -40, -25, 79, 49},
};

// Decides by sequence and key whether a blow to the mouth can wound. In a sequence not listed,
// such as the dying one, it counts as shut.
bool mouth_open(const AnimInstance* head)
{
    const uint16_t k = key_of(head);
    switch (seq_of(head)) {
    case 0: return true;
    case SEQ_SPIT: return k == 0 || k == 5 || k == 6 || k == 7 || k == 11;
    case SEQ_BITE: return k == 0 || k == 1 || k == 4;
    default: return false;
    }
}

void draw_parts(Task* t, int ptr, int first, int last, float x, float y)
{
    for (int id = first; id <= last; id++)
        anim_draw_part(uint8_t(id), model(t, ptr), t, x, y);
}

}  // namespace

// ================================================================ body

void guardian2_body_create(Task* t)
{
    Task* arena = static_cast<Task*>(t->ptrs[GUARDIAN2_BODY_PTR_ARENA]);
    t->depth = object_depth_base - 29;
    t->z = float(int16_t(t->depth));
    t->layer = 1;
    // The clearing must come before the serials, stances and spit gap are stored, as they live in
    // the same slots.
    for (int i = 0; i < 32; i++)
        t->work[i] = 0;
    t->work[GUARDIAN2_BODY_WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;
    t->ptrs[GUARDIAN2_BODY_PTR_BODY] = anim_create(GUARDIAN2_SET_BODY);
    t->ptrs[GUARDIAN2_BODY_PTR_HEAD] = anim_create(GUARDIAN2_SET_HEAD);
    t->ptrs[GUARDIAN2_BODY_PTR_LEGS] = anim_create(GUARDIAN2_SET_LEGS);
    // The follower stands for the open mouth: blows on it collect damage there, apart from those
    // on the armour, which belong to the body's own task.
    Task* proxy = obj_attach_follower(t);
    t->ptrs[GUARDIAN2_BODY_PTR_PROXY] = proxy;
    t->work[GUARDIAN2_BODY_WORK_PROXY_SERIAL] = proxy ? int32_t(proxy->serial) : 0;
    t->ptrs[GUARDIAN2_BODY_PTR_MARK] = nullptr;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->update_fn = guardian2_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian2_draw;
    t->destroy_fn = guardian2_body_release;
    guardian2_init_sprite(t);
    t->life = t->ints[1];
    t->anim_seq = 0;
    t->state = GUARDIAN2_ENTRY;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[GUARDIAN2_BODY_WORK_STANCE] = 2;
    t->work[GUARDIAN2_BODY_WORK_WANTED] = 2;
    // A setting of 0 gives 1.5, 2 gives 1.0 and 5 gives 0.25. From 6 on the result would be 0 or
    // less, and the minimum takes its place.
    float tempo = 1.75f - float(t->ints[0] + 1) * 0.25f;
    if (tempo < TEMPO_MIN)
        tempo = TEMPO_MIN;
    t->floats[GUARDIAN2_BODY_FLOAT_TEMPO] = tempo;
    // A tempo of 1.5 gives a gap of 30 frames. The fraction is dropped.
    t->work[GUARDIAN2_BODY_WORK_SPIT_GAP] = int32_t(tempo * 100.0f / 5.0f);
    for (int i = 1; i <= 3; i++)
        t->floats[i] = 0.0f;
    t->floats[GUARDIAN2_BODY_FLOAT_CATCH_UP] = arena ? arena->floats[GUARDIAN2_FLOAT_TOP_SPEED] * CATCH_UP : 0.0f;
    t->floats[GUARDIAN2_BODY_FLOAT_AIM] = AIM_ANEW;
    AnimInstance* body = model(t, GUARDIAN2_BODY_PTR_BODY);
    select(body, has_sequence(body, SEQ_ENTRY) ? SEQ_ENTRY : 0, tempo);
    select(model(t, GUARDIAN2_BODY_PTR_HEAD), 0, tempo);
    select(model(t, GUARDIAN2_BODY_PTR_LEGS), 0, tempo);
}

// Runs one state a frame. The glow and the footfalls are dealt with first, so both work from what
// the previous frame left. It gives false when the arena is gone or has moved past its victory
// state.
bool guardian2_update(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    Task* arena = arena_of(t);
    if (!arena)
        return false;
    int32_t& glow = t->work[GUARDIAN2_BODY_WORK_GLOW];
    // From 255 the glow lasts 17 frames, unless another shot sets it back to full.
    if (glow > 0)
        glow = glow > GLOW_STEP ? glow - GLOW_STEP : 0;
    footfalls(t);

    const float S = arena->floats[GUARDIAN2_FLOAT_SPEED];
    const float tempo = t->floats[GUARDIAN2_BODY_FLOAT_TEMPO];
    AnimInstance* body = model(t, GUARDIAN2_BODY_PTR_BODY);
    AnimInstance* head = model(t, GUARDIAN2_BODY_PTR_HEAD);
    AnimInstance* legs = model(t, GUARDIAN2_BODY_PTR_LEGS);
    switch (t->state) {
    case GUARDIAN2_ENTRY:
        step(body, tempo);
        t->x -= S * ENTRY_DRIFT;
        // The screen position decides, not the world one, so the leap starts at the same place on
        // the screen whatever the scroll.
        if (t->x - sx < ENTRY_SCREEN_X) {
            t->floats[GUARDIAN2_BODY_FLOAT_VY] = LEAP_SPEED;
            t->state = GUARDIAN2_LEAP;
        }
        break;
    case GUARDIAN2_LEAP:
        leap(t, arena, S, sx, sy);
        break;
    case GUARDIAN2_DROP:
        drop(t, arena, sy);
        break;
    case GUARDIAN2_RUN_OFF:
        // Key 2 is held as the running pose while the scroll speed carries the body off to the
        // left.
        if (key_of(body) != 2)
            step(body, tempo);
        t->x -= S;
        if (t->x - sx < RUN_OFF_X) {
            t->floats[GUARDIAN2_BODY_FLOAT_RETURN] = RETURN_SPEED;
            select(body, 0, tempo);
            t->state = GUARDIAN2_RETURN;
        }
        break;
    case GUARDIAN2_RETURN: {
        float& speed = t->floats[GUARDIAN2_BODY_FLOAT_RETURN];
        t->x += speed;
        const bool behind = t->x - sx <= RETURN_EDGE;
        // While still behind the edge the keys are shortened to 0.87 of their length, so the three
        // models run faster until the beast is in view.
        for (AnimInstance* m : {body, head, legs})
            step(m, behind ? tempo * RETURN_TEMPO : tempo);
        if (!behind)
            speed -= RETURN_SLOW;
        // Past the edge the speed falls by 0.125 a frame from 1.25: it is exactly 0 after ten
        // frames and below on the eleventh, which ends the return. The place reached then becomes
        // the pace line, and the arena is told to start the chase.
        if (speed < 0.0f) {
            speed = 0.0f;
            t->floats[GUARDIAN2_BODY_FLOAT_PACE_X] = t->x - sx;
            t->work[GUARDIAN2_BODY_WORK_FRAMES] = 0;
            arena->state = GUARDIAN2_ARENA_CHASE;
            t->state = GUARDIAN2_PACE;
        }
        break;
    }
    case GUARDIAN2_PACE: {
        t->work[GUARDIAN2_BODY_WORK_FRAMES]++;
        // The legs go first: blend_stance reads their key and counter to time the body's blend.
        const bool legs_done = step(legs, tempo);
        step(head, tempo);
        blend_stance(t, tempo);
        keep_pace(t, arena, sx);
        // An attack needs the legs at the end of a key, no stance change under way, the body back
        // on its pace line and more than the set number of frames since the last attack.
        if (legs_done && t->work[GUARDIAN2_BODY_WORK_STANCE] == t->work[GUARDIAN2_BODY_WORK_WANTED] &&
            t->x == sx + t->floats[GUARDIAN2_BODY_FLOAT_PACE_X] && t->work[GUARDIAN2_BODY_WORK_FRAMES] > t->ints[7])
            choose_attack(t, arena);
        break;
    }
    case GUARDIAN2_SPIT: {
        spit(t, arena, sx, sy);
        const bool legs_done = step(legs, tempo);
        blend_stance(t, tempo);
        keep_pace(t, arena, sx);
        if (legs_done && seq_of(head) == SEQ_SPIT && key_of(head) == 11) {
            head_back(t);
            t->work[GUARDIAN2_BODY_WORK_FRAMES] = 0;
            t->state = GUARDIAN2_PACE;
        }
        break;
    }
    case GUARDIAN2_LUNGE: {
        lunge(t, arena, S, sx, sy);
        // The legs and body run on 0.58 of the tempo during the lunge, while lunge steps the head
        // at the full one.
        const bool legs_done = step(legs, tempo * LUNGE_TEMPO);
        blend_stance(t, tempo * LUNGE_TEMPO);
        if (legs_done && seq_of(head) == SEQ_BITE && key_of(head) == 4) {
            head_back(t);
            t->work[GUARDIAN2_BODY_WORK_FRAMES] = 0;
            t->state = GUARDIAN2_PACE;
        }
        break;
    }
    case GUARDIAN2_DYING:
        dying(t, arena, S, sx, sy);
        break;
    case GUARDIAN2_BREAK_UP:
        break_up(t, arena, S, sx);
        break;
    case GUARDIAN2_BANNER:
        if (++t->work[GUARDIAN2_BODY_WORK_FRAMES] > BANNER_FRAMES) {
            bossroom_banner_remove();
            // The action and its serial are handed over before the arena's state changes, so that
            // the arena finds them when it enters its victory.
            arena->ptrs[GUARDIAN2_PTR_ACTION] = t->ptrs[GUARDIAN2_BODY_PTR_MARK];
            arena->work[GUARDIAN2_WORK_ACTION_SERIAL] = t->work[GUARDIAN2_BODY_WORK_ACTION_SERIAL];
            arena->state = GUARDIAN2_ARENA_VICTORY;
            t->state = GUARDIAN2_DONE;
        }
        break;
    case GUARDIAN2_DONE:
        // The body stays alive, though faded out, until the arena has left its victory state.
        if (arena->state > GUARDIAN2_ARENA_VICTORY)
            return false;
        break;
    default:
        break;
    }
    return true;
}

// Fades the red flash, reads the damage gathered by the mouth's follower, and from it drives the
// wounds, the second phase and the death. At the end it keeps the player in front of the beast.
bool guardian2_hit(Task* t)
{
    uint8_t& red = t->sprite.corner_colours[0][0];
    // The fade comes before the damage is read, so a new wound in the same frame shows at full
    // red. From 255 the flash takes 17 frames to go.
    if (red != 0)
        for (auto& c : t->sprite.corner_colours)
            c[0] = uint8_t(c[0] > 15 ? c[0] - 15 : 0);
    if (t->attack_hit == 1)
        se_play(SE_ARMOUR, SE_PRIORITY);
    Task* arena = arena_of(t);
    Task* proxy = TaskRef(t->ptrs[GUARDIAN2_BODY_PTR_PROXY], t->work[GUARDIAN2_BODY_WORK_PROXY_SERIAL]).get();
    const int32_t d = proxy ? proxy->damage : 0;
    if (d >= 1 && arena) {
        for (auto& c : t->sprite.corner_colours)
            c[0] = 255;
        const Frame f = frame_of(t, t->x, t->y + FLOOR_LINE + offset_of(arena));
        const GuardianPartPose mouth = guardian_part_pose(model(t, GUARDIAN2_BODY_PTR_HEAD), HEAD_MOUTH);
        fx_spawn_hit_spark(proxy, f.hx + mouth.x - 30.0f, f.hy + mouth.y, 50.0f, 29.0f, 1);
        t->life -= d;
        if (t->work[GUARDIAN2_BODY_WORK_PHASE2] == 0) {
            // The change of phase happens once. With a setting of 50, a tempo of 1.5 becomes 0.75
            // and the top scroll speed grows by half.
            if (t->life < t->ints[11]) {
                t->work[GUARDIAN2_BODY_WORK_PHASE2] = 1;
                float& tempo = t->floats[GUARDIAN2_BODY_FLOAT_TEMPO];
                tempo = tempo * float(100 - t->ints[12]) / 100.0f;
                if (tempo < TEMPO_MIN)
                    tempo = TEMPO_MIN;
                float& top = arena->floats[GUARDIAN2_FLOAT_TOP_SPEED];
                top = top * float(100 + t->ints[12]) / 100.0f;
                // Has to be worked out again from the new top speed; with the old value the beast
                // would lose part of its lead over the faster scroll.
                t->floats[GUARDIAN2_BODY_FLOAT_CATCH_UP] = top * CATCH_UP;
                // The divisor is 6 here, not 5 as at creation, so the shots come closer together
                // than the tempo alone would make them: 0.75 gives 12 frames instead of 15.
                t->work[GUARDIAN2_BODY_WORK_SPIT_GAP] = int32_t(tempo * 100.0f / 6.0f);
            }
            // The first phase cannot kill: it only ends at the threshold.
            if (t->life < 1)
                t->life = 1;
            se_play(SE_WOUNDED, SE_PRIORITY);
        } else if (t->life < 1) {
            // No more boxes are registered from here, so the dying beast takes no further blows
            // and hurts no one.
            t->post_update_fn = nullptr;
            // Body and head blend into their dying moves over 17 frames. The legs finish their
            // current key instead, and dying changes them over after it.
            anim_tween_to_key(model(t, GUARDIAN2_BODY_PTR_BODY), SEQ_DYING_BODY, 0, DYING_FRAMES);
            anim_tween_to_key(model(t, GUARDIAN2_BODY_PTR_HEAD), SEQ_DYING_HEAD, 0, DYING_FRAMES);
            t->state = GUARDIAN2_DYING;
            t->work[GUARDIAN2_BODY_WORK_MUSIC] = 0;
            guardian_defeat_lock();
            guardian_defeat_blow();
        } else {
            se_play(SE_WOUNDED, SE_PRIORITY);
        }
    }
    // From the return on it shoves the player ahead of it.
    Task* p = player();
    if (t->state >= GUARDIAN2_RETURN && p && t->x + PUSH > p->base_x) {
        float sx, sy;
        room_get_scroll(t->view, &sx, &sy);
        // Both of the player's positions are written, the world one and the one on the screen.
        // With the beast at 100 a player at 300 is put at 360; one already beyond that is left
        // alone.
        p->base_x = t->x + PUSH;
        p->x = t->x + PUSH - sx;
    }
    return true;
}

void guardian2_register_hitboxes(Task* t)
{
    const Task* arena = arena_of(t);
    if (!arena)
        return;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float X = t->x - sx, Y = t->y - sy + FLOOR_LINE + offset_of(arena);
    // Until it returns, only the body model is shown, and one large contact box serves for it.
    // Nothing is registered for weapons, so the beast cannot be struck yet.
    if (t->state <= GUARDIAN2_RUN_OFF) {
        hitbox_register(HITBOX_CREATURE_ATTACK, ENTRY_CONTACT, X + 140.0f, Y + 90.0f, 165.0f, 380.0f, t, 0, 0, 0);
        return;
    }
    const Frame f = frame_of(t, X, Y);
    const auto origin = [&](int ptr, float& ox, float& oy) {
        ox = ptr == GUARDIAN2_BODY_PTR_HEAD ? f.hx : ptr == GUARDIAN2_BODY_PTR_BODY ? f.bx : f.lx;
        oy = ptr == GUARDIAN2_BODY_PTR_HEAD ? f.hy : ptr == GUARDIAN2_BODY_PTR_BODY ? f.by : f.ly;
    };
    const int32_t contact = t->ints[2];
    for (const PartBox& b : armour_boxes) {
        float ox, oy;
        origin(b.ptr, ox, oy);
        const GuardianPartPose p = guardian_part_pose(model(t, b.ptr), b.part);
        const float x = ox + p.x + b.dx, y = oy + p.y + b.dy;
        // Each part gets two boxes of the same size: one that stops weapons as armour and one that
        // hurts the player on contact.
        hitbox_register(HITBOX_WEAPON_TARGET, ARMOUR, x, y, b.w, b.h, t, 0, 0, 0);
        hitbox_register(HITBOX_CREATURE_ATTACK, contact, x, y, b.w, b.h, t, 0, 0, 0);
    }
    const AnimInstance* head = model(t, GUARDIAN2_BODY_PTR_HEAD);
    const GuardianPartPose mouth = guardian_part_pose(head, HEAD_MOUTH);
    const float mx = f.hx + mouth.x - 30.0f, my = f.hy + mouth.y - 10.0f;
    Task* proxy = TaskRef(t->ptrs[GUARDIAN2_BODY_PTR_PROXY], t->work[GUARDIAN2_BODY_WORK_PROXY_SERIAL]).get();
    const bool open = mouth_open(head);
    // An open mouth registers for the follower, whose damage guardian2_hit takes off the life. A
    // shut one, or one whose follower is gone, registers as armour of the body itself.
    if (open && proxy)
        hitbox_register(HITBOX_CREATURE_BODY, 0, mx, my, 50.0f, 49.0f, proxy, 0, 0, 0);
    else
        hitbox_register(HITBOX_WEAPON_TARGET, ARMOUR, mx, my, 50.0f, 49.0f, t, 0, 0, 0);
    // In the bite the attack box reaches 80 across instead of 50, and a shut mouth deals its own
    // separate damage.
    if (seq_of(head) == SEQ_BITE)
        hitbox_register(HITBOX_CREATURE_ATTACK, open ? contact : t->ints[6], mx, my, 80.0f, 49.0f, t, 0, 0, 0);
    else
        hitbox_register(HITBOX_CREATURE_ATTACK, contact, mx, my + 10.0f, 50.0f, 29.0f, t, 0, 0, 0);
}

void guardian2_draw(Task* t)
{
    const Task* arena = arena_of(t);
    if (!arena)
        return;
    anim_begin_object_draw(t);
    gx_set_blend_preset(BLEND_ALPHA);
    const float X = t->draw_x, Y = t->draw_y + FLOOR_LINE + offset_of(arena);
    // As with the boxes, only the body model is drawn until the return; legs and head would
    // otherwise hang beside a pose not made for them.
    if (t->state <= GUARDIAN2_RUN_OFF) {
        anim_draw_parts(t, model(t, GUARDIAN2_BODY_PTR_BODY), 0.0f, offset_of(arena) + FLOOR_LINE, 0.0f, 0.0f, 0);
        return;
    }
    const bool fading = t->state >= GUARDIAN2_BREAK_UP;
    if (fading)
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const Frame f = frame_of(t, X, Y);
    // Later parts cover earlier ones, so the order is the layering: legs 10 to 12 and body 14 and
    // 15 are kept back to be drawn over the head.
    draw_parts(t, GUARDIAN2_BODY_PTR_LEGS, 0, 9, f.lx, f.ly);
    draw_parts(t, GUARDIAN2_BODY_PTR_BODY, 0, 13, f.bx, f.by);
    draw_parts(t, GUARDIAN2_BODY_PTR_HEAD, 0, 8, f.hx, f.hy);
    draw_parts(t, GUARDIAN2_BODY_PTR_LEGS, 10, 12, f.lx, f.ly);
    draw_parts(t, GUARDIAN2_BODY_PTR_BODY, 14, 15, f.bx, f.by);
    const int32_t glow = t->work[GUARDIAN2_BODY_WORK_GLOW];
    if (glow > 0) {
        gx_set_blend_preset(BLEND_ADD);
        // The glow borrows the alpha of all four corners for one part and puts back the first
        // corner's value. This relies on the four being equal, which break_up keeps by fading them
        // alike.
        const uint8_t alpha = t->sprite.corner_colours[0][3];
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(glow);
        // The spout is drawn only here; the head's ordinary range ends at part 8.
        draw_parts(t, GUARDIAN2_BODY_PTR_HEAD, HEAD_SPOUT, HEAD_SPOUT, f.hx, f.hy);
        for (auto& c : t->sprite.corner_colours)
            c[3] = alpha;
        gx_set_blend_preset(BLEND_ALPHA);
    }
    // The stage setting outlasts this call, so it is put back for whatever is drawn next.
    if (fading)
        gx_set_texture_stage_preset(STAGE_ADD);
}

void guardian2_body_release(Task* t)
{
    // The loop relies on the slots from the body's to the legs' holding the three models and
    // nothing else. Each is cleared after it is freed, so no pointer to a freed model remains.
    for (int i = GUARDIAN2_BODY_PTR_BODY; i <= GUARDIAN2_BODY_PTR_LEGS; i++) {
        anim_free(model(t, i));
        t->ptrs[i] = nullptr;
    }
    slot_release(t, t->life);
}
