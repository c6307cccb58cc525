// Guardian 3's body: one model living in the water of the corridor at a depth
// of its own. It leaps in from far away, then waits under water and chooses a
// leap across the channel, a rise that charges and spits the particle orb, or
// (in its second phase) a skim toward the raft throwing a volley of drops. It
// can be hit only above the water near the front; its defeat hands the ride's
// end to the controller.
#include <cmath>

#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/bossroom.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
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

// Names for the slots of the task's general arrays: WORK_ for work, FLOAT_ for floats, PTR_ for
// ptrs. Slot 0 of ptrs holds the controller. WORK_GLOW takes its index from guardian3.h, so the
// number is shared beyond this file and must not be changed here alone.
enum : int32_t {
    WORK_TIMER = 0,
    WORK_SERIAL = 1,
    WORK_UNDER = 2,
    WORK_LAST = 3,
    WORK_GLOW = GUARDIAN3_BODY_WORK_GLOW,
    WORK_SPITS = 5,
    WORK_STEP_WAIT = 6,
    WORK_WINDOW_LOW = 7,
    WORK_WINDOW_HIGH = 8,
    WORK_FLASH = 9,
    WORK_PHASE2 = 10,
    WORK_TRAIL = 11,
    WORK_PROXY_SERIAL = 12,
    FLOAT_TEMPO = 0,
    FLOAT_ROLL = 1,
    FLOAT_VX = 2,
    FLOAT_VY = 3,
    FLOAT_VDEPTH = 4,
    FLOAT_DEPTH = 5,
    FLOAT_WAKE = 6,
    PTR_MODEL = 1,
    PTR_PROXY = 2,
    // States.
    APPROACH = 0,
    UNDER_WATER = 1,
    LEAP_ACROSS = 2,
    RISE = 3,
    SKIM = 4,
    DEFEAT_START = 5,
    FALLING = 6,
    SPARKS = 7,
    HAND_OVER = 8,
    // Sequences.
    SEQ_LEAP_LEFT = 0,
    SEQ_LEAP_RIGHT = 1,
    SEQ_RISE_RIGHT = 2,  // at x 470
    SEQ_RISE_LEFT = 3,
    SEQ_HOVER_RIGHT = 4,
    SEQ_HOVER_LEFT = 5,
    SEQ_DIVE_RIGHT = 6,
    SEQ_DIVE_LEFT = 7,
    SEQ_DEFEAT_EVEN = 8,
    SEQ_DEFEAT_ODD = 9,
    SEQ_SKIM = 10,
    // Parts.
    PART_WEAK = 22,
    PART_GLOW = 32,
    // Lists.
    WAVE_LIST = 3,
    ORB_LIST = 10,
    SPIT_LIST = 13,
    WAKE_LIST = 15,
    // Splash kinds.
    SPLASH_RISE = 0,
    SPLASH_LEAP = 1,
    // Sounds.
    SE_PRIORITY = 15,
    SE_LEAP = 60,
    SE_SURFACE = 130,
    SE_SPIT = 71,
    SE_SPIT_DROP = 52,
    SE_ARMOUR = 7,
    SE_WOUNDED = 19,
    SE_FALLEN = 20,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    ARMOUR = 1,
    HOVER_FRAMES = 120,
    GLOW_FULL = 255,
    GLOW_STEP = 5,
    GLOW_FADE = 15,
    FLASH_STEP = 15,
    CONTROLLER_UNDER_WATER = 7,
    VICTORY_ACTION = 7,
    BANNER = 3,
    MARK_END = 6,
    TRAIL_UP = 7,
    TRAIL_DOWN = 14,
};

constexpr float TEMPO_MIN = 0.25f;  // guardian 0's smallest tempo: never 0 or below
constexpr float WATER_Y = 390.0f, SURFACE_LINE = 360.0f, MIDDLE_X = 320.0f, LEFT_X = 170.0f, RIGHT_X = 470.0f;
constexpr float START_Y = 540.0f, START_DEPTH = -600.0f, START_VX = 6.7f, START_VY = -12.0f,
                START_VDEPTH = -1.85f;
constexpr float LEAP_ROLL = 2.125f, DIVE_ROLL = 3.25f, GRAVITY = 0.5f, FALL_MAX = 20.0f;
constexpr float ORIGIN_X = 170.0f, ORIGIN_Y = 190.0f;

Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[PTR_MODEL]);
}

// Without a model this gives 0, which is also SEQ_LEAP_LEFT. In rise() that value falls through to
// the dive branch, where the first step from y 700 to 690 is already past 680, so the attack ends
// at once instead of hanging.
uint16_t seq_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->sequence : 0;
}

uint16_t key_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

// A sequence the set lacks falls back to the first.
void select(Task* t, uint16_t sequence, float speed)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    if (!m->set || m->set->sequence_count <= sequence)
        sequence = 0;
    anim_set_sequence(sequence, m, 0);
    anim_tween_next_key(m, speed);
}

// One frame of the model's move; at its end the next key and its move.
void run(Task* t, float speed)
{
    // The key moves on only when the tween reports its end, so speed takes effect from the next
    // key's move and not in the middle of the current one.
    AnimInstance* m = model(t);
    if (!m || !anim_tween_step(m))
        return;
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, speed);
}

// The pointer is paired with the serial noted at creation, so a task that has since ended is not
// taken for the proxy. Callers must handle null.
Task* proxy_of(const Task* t)
{
    return TaskRef(t->ptrs[PTR_PROXY], t->work[WORK_PROXY_SERIAL]).get();
}

float wrap_roll(float a)
{
    if (a < 0.0f)
        a += 360.0f;
    else if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

void roll_by(Task* t, float step)
{
    t->floats[FLOAT_ROLL] = wrap_roll(t->floats[FLOAT_ROLL] + step);
}

bool player_left()
{
    const Task* p = player();
    // Without a player the body takes the left bank.
    return p && p->x < MIDDLE_X;
}

// The leap's target across: the player's x held inside the channel, or its middle.
float target_x()
{
    const Task* p = player();
    if (!p)
        return MIDDLE_X;
    return p->x < LEFT_X ? LEFT_X : p->x > RIGHT_X ? RIGHT_X : p->x;
}

// The reference depth that the starting depths of the attacks are counted from; for example the
// rise sits at this minus 9, which is object_depth_base - 4.
int32_t depth_copy()
{
    return int16_t(object_depth_base + 5);
}

// The float is the real depth and t->depth its whole part. Adding up in the integer would lose the
// fraction each frame: -600 moved by -1.85 is kept as -601.85 while t->depth reads -601.
void set_depth(Task* t, float depth)
{
    t->floats[FLOAT_DEPTH] = depth;
    t->depth = int16_t(depth);
}

void leap_splash(Task* t, Task* controller)
{
    guardian3_spawn_splash(controller, SPLASH_LEAP, t->x, WATER_Y, t->depth);
    guardian3_play_sound_at(guardian3_corridor_of(controller), SE_LEAP, -4000, 115, t->x, WATER_Y, float(t->depth));
}

void fall(Task* t, float step, float most)
{
    float& vy = t->floats[FLOAT_VY];
    vy += step;
    if (vy > most)
        vy = most;
}

// Under water the body keeps a constant vertical speed and no sideways motion; gravity and x
// movement apply only in the air. The flag read here was set by surface_test at the end of the
// previous frame.
void leap_physics(Task* t, float scroll_speed)
{
    float* f = t->floats;
    set_depth(t, f[FLOAT_DEPTH] + f[FLOAT_VDEPTH] + scroll_speed);
    t->y += f[FLOAT_VY];
    run(t, f[FLOAT_TEMPO]);
    roll_by(t, seq_of(t) == SEQ_LEAP_LEFT ? -LEAP_ROLL : LEAP_ROLL);
    if (t->work[WORK_UNDER] == 0) {
        t->x += f[FLOAT_VX];
        fall(t, GRAVITY, FALL_MAX);
    }
}

// Repeats leaps from bank to bank until the body is near enough. Each leap ends when it is under
// water and below y 600, so the nearness test is made only between leaps. Depth changes by
// scroll_speed - 1.85 a frame, so it comes closer only while the scroll is faster than that.
void approach(Task* t, Task* controller, float scroll_speed)
{
    leap_physics(t, scroll_speed);
    if (!t->work[WORK_UNDER] || !(t->y > 600.0f))
        return;
    float* f = t->floats;
    // Near enough: park the body below the surface and clear the leap's motion. The wait that
    // follows counts from the zero left in WORK_TIMER by creation, as the approach does not use
    // that slot.
    if (f[FLOAT_DEPTH] > float(depth_copy() - 110)) {
        t->x = player_left() ? RIGHT_X : LEFT_X;
        t->y = 550.0f;
        f[FLOAT_ROLL] = 0.0f;
        f[FLOAT_VX] = 0.0f;
        f[FLOAT_VY] = -10.0f;
        f[FLOAT_VDEPTH] = 0.0f;
        set_depth(t, float(depth_copy() - 180));
        t->state = UNDER_WATER;
        return;
    }
    // Turning the sideways speed round also picks the bank and the sequence: after a leap at 6.7
    // the next runs at -6.7 from x 470 with SEQ_LEAP_LEFT. y is kept, so the climb starts from
    // just below 600.
    f[FLOAT_VX] = -f[FLOAT_VX];
    f[FLOAT_VY] = START_VY;
    const bool to_left = f[FLOAT_VX] < 0.0f;
    t->x = to_left ? RIGHT_X : LEFT_X;
    select(t, to_left ? SEQ_LEAP_LEFT : SEQ_LEAP_RIGHT, f[FLOAT_TEMPO]);
    leap_splash(t, controller);
}

// The attack after the wait, by the phase and the last attack.
int32_t choose(Task* t)
{
    const int32_t last = t->work[WORK_LAST];
    const bool phase2 = t->work[WORK_PHASE2] != 0;
    // The first attack is the rise. The second test keeps 1 - last from giving -1 in phase one,
    // where only 0 and 1 are valid.
    if (last < 0 || (!phase2 && last == 2))
        return 1;
    const int r = rng_below(10);
    // Five of the ten values, so an even split. In phase one it decides between repeating the last
    // attack and switching to the other.
    const bool a = r == 0 || r == 2 || r == 6 || r == 7 || r == 9;
    if (!phase2)
        return a ? last : 1 - last;
    // Phase two does not repeat an attack. After a leap (0), r = 2 gives the rise (1) and r = 3
    // gives the skim (2).
    static const int32_t by_last[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    return by_last[last][a ? 0 : 1];
}

// Places the body below the surface for the chosen attack and resets the values that attack reads.
// The caller has already zeroed WORK_TIMER and set WORK_UNDER; the leap and the rise start on the
// bank away from the player.
void start_attack(Task* t, Task* controller)
{
    const int32_t attack = choose(t);
    t->work[WORK_LAST] = attack;
    float* f = t->floats;
    const float tempo = f[FLOAT_TEMPO];
    f[FLOAT_ROLL] = 0.0f;
    const bool left = player_left();
    switch (attack) {
    case 0:
        t->state = LEAP_ACROSS;
        t->x = left ? RIGHT_X : LEFT_X;
        select(t, left ? SEQ_LEAP_LEFT : SEQ_LEAP_RIGHT, tempo);
        t->y = 550.0f;
        // 60 is close to the time spent in the air, the only time x moves. From y 550 at -15 a
        // frame the body surfaces on frame 13 at 355 and is back under 62 frames later. With the
        // player at x 200 the speed is (200 - 470) / 60 = -4.5, which lands it near 191.
        f[FLOAT_VX] = (target_x() - t->x) / 60.0f;
        f[FLOAT_VY] = -15.0f;
        f[FLOAT_VDEPTH] = 1.5f;
        set_depth(t, float(depth_copy() - 120));
        leap_splash(t, controller);
        break;
    case 1:
        t->state = RISE;
        t->x = left ? RIGHT_X : LEFT_X;
        select(t, left ? SEQ_RISE_RIGHT : SEQ_RISE_LEFT, tempo);
        t->y = 700.0f;
        t->work[WORK_GLOW] = 0;
        f[FLOAT_VX] = 0.0f;
        // The climb keeps this speed until the surface: 35 frames bring y from 700 to 350. Gravity
        // then takes 20 frames to stop it, at y 245, where it hovers.
        f[FLOAT_VY] = -10.0f;
        f[FLOAT_VDEPTH] = 0.0f;
        set_depth(t, float(depth_copy() - 9));
        guardian3_spawn_splash(controller, SPLASH_RISE, t->x, WATER_Y, t->depth);
        break;
    default:
        t->state = SKIM;
        // anim_seq serves as the step counter of skim(), not as the model's sequence, so it has to
        // start from 0 each time.
        t->anim_seq = 0;
        f[FLOAT_VY] = -5.75f;
        t->work[WORK_SPITS] = 0;
        select(t, SEQ_SKIM, tempo);
        t->x = MIDDLE_X;
        t->y = 550.0f;
        set_depth(t, float(depth_copy() - 110));
        break;
    }
}

void leap_across(Task* t)
{
    float* f = t->floats;
    set_depth(t, f[FLOAT_DEPTH] + f[FLOAT_VDEPTH]);
    t->y += f[FLOAT_VY];
    run(t, f[FLOAT_TEMPO]);
    if (t->work[WORK_UNDER] == 0) {
        t->x += f[FLOAT_VX];
        fall(t, GRAVITY, FALL_MAX);
        roll_by(t, seq_of(t) == SEQ_LEAP_LEFT ? -LEAP_ROLL : LEAP_ROLL);
    }
    // The flag guards the start: the body sets out from y 550 and must not end the leap on its way
    // up. WORK_TIMER is zeroed because the wait under water counts in it.
    if (t->work[WORK_UNDER] && t->y > 550.0f) {
        t->state = UNDER_WATER;
        t->work[WORK_TIMER] = 0;
    }
}

// The pushed values are arguments for guardian3_orb_create, so their order and types must match
// what it takes. The global spawn position is set to zero for this one spawn and then put back, so
// that later spawns are not moved.
void spawn_orb(Task* t, const Task* controller)
{
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = task_spawn_pos.y = 0.0f;
    task_push_ptr(t);
    task_push_int(controller->ints[3]);
    task_push_int(controller->ints[4]);
    task_push_int(seq_of(t) == SEQ_HOVER_RIGHT ? 0 : 1);
    slot_spawn(ORB_LIST, guardian3_orb_create);
    task_spawn_pos = spawn;
}

// Charge, drift, then drop. The glow gains 5 a frame and is full on frame 51, when the one orb is
// spawned; the other 69 of the 120 frames drift slowly upward and sideways. After that the body
// falls and the glow fades by 15 a frame.
void hover(Task* t, const Task* controller)
{
    float* f = t->floats;
    int32_t& glow = t->work[WORK_GLOW];
    if (++t->work[WORK_TIMER] <= HOVER_FRAMES) {
        run(t, f[FLOAT_TEMPO]);
        if (glow < GLOW_FULL) {
            glow += GLOW_STEP;
            if (glow >= GLOW_FULL) {
                glow = GLOW_FULL;
                spawn_orb(t, controller);
            }
        } else {
            t->x += f[FLOAT_VX];
            t->y += f[FLOAT_VY];
        }
        return;
    }
    t->x += f[FLOAT_VX];
    t->y += f[FLOAT_VY];
    fall(t, GRAVITY, FALL_MAX);
    if (key_of(t) > 0)
        run(t, f[FLOAT_TEMPO]);
    // The dive waits for both key 0 and a dark glow, because the glow part is drawn only in the
    // hover sequences and would otherwise vanish at once. From 255 the fade takes 17 frames, and
    // since this test comes before the fade, the dive starts on the 18th at the earliest.
    if (key_of(t) == 0 && glow == 0)
        select(t, seq_of(t) == SEQ_HOVER_RIGHT ? SEQ_DIVE_RIGHT : SEQ_DIVE_LEFT, f[FLOAT_TEMPO]);
    glow = glow > GLOW_FADE ? glow - GLOW_FADE : 0;
}

// The model's sequence tells which step the attack is in: rise, hover or dive. Changing the
// sequence with select() is therefore what moves the attack on, and only the dive leads back to
// UNDER_WATER.
void rise(Task* t, const Task* controller)
{
    float* f = t->floats;
    const uint16_t seq = seq_of(t);
    if (seq == SEQ_RISE_RIGHT || seq == SEQ_RISE_LEFT) {
        t->y += f[FLOAT_VY];
        if (t->work[WORK_UNDER] == 0) {
            f[FLOAT_VY] += GRAVITY;
            // Clamped to exactly zero, since the step below compares the speed with 0.0f and would
            // miss a value that jumped past it.
            if (f[FLOAT_VY] > 0.0f)
                f[FLOAT_VY] = 0.0f;
        }
        if (key_of(t) < 6)
            run(t, f[FLOAT_TEMPO]);
        // Both the pose and the climb must be finished, whichever takes longer. Key 6 is held
        // meanwhile, because run() is called only below it.
        if (key_of(t) == 6 && f[FLOAT_VY] == 0.0f) {
            const bool right = seq == SEQ_RISE_RIGHT;
            select(t, right ? SEQ_HOVER_RIGHT : SEQ_HOVER_LEFT, f[FLOAT_TEMPO]);
            f[FLOAT_VX] = right ? 0.325f : -0.325f;
            f[FLOAT_VY] = -0.25f;
            t->work[WORK_TIMER] = 0;
            t->work[WORK_GLOW] = 0;
        }
        return;
    }
    if (seq == SEQ_HOVER_RIGHT || seq == SEQ_HOVER_LEFT) {
        hover(t, controller);
        return;
    }
    t->x += f[FLOAT_VX];
    t->y += f[FLOAT_VY];
    fall(t, 0.25f, 10.0f);
    roll_by(t, seq == SEQ_DIVE_LEFT ? -DIVE_ROLL : DIVE_ROLL);
    // The dive's move runs to key 1 and holds there.
    if (key_of(t) < 1)
        run(t, f[FLOAT_TEMPO]);
    if (t->y > 680.0f) {
        t->state = UNDER_WATER;
        t->work[WORK_TIMER] = 0;
    }
}

void volley(Task* t, Task* controller, float scroll_speed)
{
    // The call past the limit spawns nothing but still counts, and skim() takes that as the end.
    // With ints[6] at 3, drops leave on frames 8, 16 and 24, and frame 32 closes the volley.
    if (++t->work[WORK_SPITS] > controller->ints[6])
        return;
    task_push_ptr(controller);
    task_push_int(controller->ints[5]);
    task_push_int(t->depth + 1);
    task_push_float(0.25f - scroll_speed);
    world_spawn_at(t->x, t->y);
    slot_spawn(SPIT_LIST, guardian3_spit_create);
    const CorridorScenery* s = guardian3_corridor_of(controller);
    guardian3_play_sound_at(s, SE_SPIT, -1200, 120, t->x, WATER_Y, float(t->depth));
    guardian3_play_sound_at(s, SE_SPIT_DROP, -2000, 120, t->x, WATER_Y, float(t->depth));
}

// Counts the step's wait; true (and the count restarted) once it is over.
bool step_waited(Task* t)
{
    // A wait of 15 is over on the 16th call. The restart lets the next step use the same counter
    // from zero.
    if (++t->work[WORK_TIMER] <= t->work[WORK_STEP_WAIT])
        return false;
    t->work[WORK_TIMER] = 0;
    return true;
}

// Runs in steps held in anim_seq: 0 climbs and waits, 1 and 2 advance the pose, 3 throws the
// volleys, and the last sinks. WORK_TIMER is shared by the steps, so each leaves it at zero for
// the next.
void skim(Task* t, Task* controller, float scroll_speed)
{
    float* f = t->floats;
    AnimInstance* m = model(t);
    if (t->y < 420.0f) {
        // Wakes are spaced by distance scrolled, not by time: one each time more than 7 units have
        // passed while the body is close to or above the surface.
        f[FLOAT_WAKE] += scroll_speed;
        if (f[FLOAT_WAKE] > 7.0f) {
            f[FLOAT_WAKE] = 0.0f;
            task_push_int(t->depth + 1);
            task_push_float(200.0f);
            task_push_ptr(controller);
            world_spawn_at(t->x, WATER_Y);
            slot_spawn(WAKE_LIST, guardian3_wake_create);
        }
    }
    switch (t->anim_seq) {
    case 0:
        // The climb of 5.75 a frame from 550 stops after 37 frames at 337.25. That is above the
        // 360 surface line, so surface_test clears the under-water flag.
        if (t->y >= 340.0f) {
            t->y += f[FLOAT_VY];
        } else if (step_waited(t)) {
            t->anim_seq = 1;
            if (m)
                anim_set_key(1, m);
        }
        break;
    case 1:
    case 2:
        if (step_waited(t)) {
            t->anim_seq++;
            if (m)
                anim_set_key(uint16_t(m->key + 1), m);
        }
        break;
    case 3:
        if (++t->work[WORK_TIMER] % 8 == 0)
            volley(t, controller, scroll_speed);
        if (t->work[WORK_SPITS] > controller->ints[6]) {
            t->anim_seq = 4;
            t->work[WORK_SPITS] = 0;
            t->work[WORK_TIMER] = 0;
            if (m)
                anim_set_key(2, m);
            // The upward speed is turned round for the sinking, so -5.75 becomes 5.75 and no
            // separate speed is needed.
            f[FLOAT_VY] = -f[FLOAT_VY];
        }
        break;
    default:
        t->y += f[FLOAT_VY];
        // The counter runs only while the key is above 0, because the test stops before the
        // increment. The pose goes back one key every 7 frames and then holds at 0.
        if (m && m->key > 0 && ++t->work[WORK_TIMER] % 7 == 0)
            anim_set_key(uint16_t(m->key - 1), m);
        if (t->y > 640.0f) {
            t->state = UNDER_WATER;
            f[FLOAT_WAKE] = 0.0f;
            t->work[WORK_TIMER] = 0;
        }
        break;
    }
}

void falling(Task* t, Task* controller)
{
    float* f = t->floats;
    t->work[WORK_TIMER]++;
    AnimInstance* m = model(t);
    // Plays the single move from key 0 to key 1. Once the key is 1 this no longer applies, so the
    // pose holds for the rest of the fall.
    if (m && m->key == 0 && anim_tween_step(m)) {
        anim_set_key(1, m);
        anim_tween_next_key(m, 1.0f);
    }
    t->x += f[FLOAT_VX];
    t->y += f[FLOAT_VY];
    fall(t, 1.45f, 30.0f);
    roll_by(t, seq_of(t) == SEQ_DIVE_LEFT ? -DIVE_ROLL : DIVE_ROLL);
    if (!(t->y > 680.0f))
        return;
    t->state = SPARKS;
    t->work[WORK_TIMER] = 0;
    // The mark goes to the controller together with its serial, 0 if none was made, because
    // sparks() and hand_over() look it up there.
    Task* mark = fx_spawn_defeat_mark(320.0f, 200.0f, foreground_depth);
    controller->ptrs[GUARDIAN3_PTR_MARK] = mark;
    controller->work[GUARDIAN3_WORK_MARK_SERIAL] = mark ? int32_t(mark->serial) : 0;
    se_play(SE_FALLEN, SE_PRIORITY);
}

// Lasts one frame. The x values are offsets from where the body fell, while the y values are
// absolute and lie below the 480 lines of the view, so the sparks come up from beneath.
void sparks(Task* t, Task* controller)
{
    Task* mark = static_cast<Task*>(controller->ptrs[GUARDIAN3_PTR_MARK]);
    static const float from[6][2] = {{-340.0f, 600.0f}, {-190.0f, 571.0f}, {-10.0f, 660.0f},
                                     {0.0f, 550.0f},    {97.0f, 690.0f},   {240.0f, 580.0f}};
    if (mark && mark->serial != 0)
        for (const auto& p : from)
            fx_spawn_converging_spark(mark, t->x + p[0], p[1]);
    t->state = HAND_OVER;
}

// The mark has risen and idles (or is gone): the victory and the controller's
// ending. False then: the body ends.
bool hand_over(Task* controller)
{
    const TaskRef mark(controller->ptrs[GUARDIAN3_PTR_MARK], controller->work[GUARDIAN3_WORK_MARK_SERIAL]);
    // True here means keep waiting; the update calls this every frame until the mark is idle.
    if (!guardian_mark_idle(mark))
        return true;
    const GuardianVictory v{VICTORY_ACTION, BANNER, 9, BGM_MODE_PLAY, 0, 0};
    Task* action = guardian_victory_start(mark, v);
    controller->state = GUARDIAN3_SPRINT;
    controller->ptrs[GUARDIAN3_PTR_ACTION] = action;
    controller->work[GUARDIAN3_WORK_ACTION_SERIAL] = int32_t(action->serial);
    return false;
}

// Run after the state's step, so a state sees a crossing one frame later. A y of exactly 360
// changes nothing, which prevents repeated splashes on the line. The skim surfaces without a
// splash but makes one when it sinks.
void surface_test(Task* t, Task* controller)
{
    int32_t& under = t->work[WORK_UNDER];
    if (under && t->y < SURFACE_LINE) {
        under = 0;
        if (t->state != SKIM) {
            guardian3_body_splash(t, controller);
            t->work[WORK_TRAIL] = TRAIL_UP;
        }
    } else if (!under && t->y > SURFACE_LINE) {
        under = 1;
        guardian3_body_splash(t, controller);
        t->work[WORK_TRAIL] = TRAIL_DOWN;
    }
}

void trailing_splashes(Task* t, Task* controller)
{
    int32_t& n = t->work[WORK_TRAIL];
    if (n <= 0)
        return;
    // Coming up sets the count to 7, giving one late splash; going down sets it to 14, giving two,
    // seven frames apart. The count is read before the state's step, so the first comes on the
    // frame after the crossing.
    if (n % 7 == 0) {
        guardian3_spawn_splash(controller, SPLASH_LEAP, t->x, WATER_Y, t->depth - 3);
        guardian3_play_sound_at(guardian3_corridor_of(controller), SE_LEAP, t->work[WORK_UNDER] ? -4000 : -2000, 115,
                                t->x, WATER_Y, float(t->depth));
    }
    n--;
}

void play(int id)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, 100.0f / 127.0f, 0.0f, 0.5f);
}

}  // namespace

// ================================================================ body

void guardian3_body_create(Task* t)
{
    const Task* controller = static_cast<Task*>(t->ptrs[0]);
    t->work[WORK_SERIAL] = controller ? int32_t(controller->serial) : 0;
    AnimInstance* m = anim_create(GUARDIAN3_SET);
    t->ptrs[PTR_MODEL] = m;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    Task* proxy = obj_attach_follower(t);
    t->ptrs[PTR_PROXY] = proxy;
    t->work[WORK_PROXY_SERIAL] = proxy ? int32_t(proxy->serial) : 0;
    t->depth = int16_t(START_DEPTH);
    t->z = float(depth_copy());
    t->layer = 0;
    t->life = controller ? controller->ints[1] : 1;
    t->state = APPROACH;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    // The two serials were stored above and are needed to check their tasks, so the clearing skips
    // them. Any other work value must be set after this loop.
    for (int i = 0; i < 32; i++)
        if (i != WORK_SERIAL && i != WORK_PROXY_SERIAL)
            t->work[i] = 0;
    t->work[WORK_UNDER] = 1;
    t->work[WORK_LAST] = -1;
    // ints[0] lowers the tempo: 0 gives 1.5 and a step wait of 15, 2 gives 1.0 and 10. From 5 on
    // it stays at 0.25, with a wait of 2 because 2.5 is cut to a whole number.
    float tempo = 1.5f - 0.25f * float(controller ? controller->ints[0] : 0);
    if (tempo < TEMPO_MIN)
        tempo = TEMPO_MIN;
    t->work[WORK_STEP_WAIT] = int16_t(tempo * 10.0f);
    t->work[WORK_WINDOW_LOW] = object_depth_base - 20;
    t->work[WORK_WINDOW_HIGH] = object_depth_base + 15;
    float* f = t->floats;
    f[FLOAT_TEMPO] = tempo;
    f[FLOAT_ROLL] = 0.0f;
    f[FLOAT_VX] = START_VX;
    f[FLOAT_VY] = START_VY;
    f[FLOAT_VDEPTH] = START_VDEPTH;
    f[FLOAT_DEPTH] = START_DEPTH;
    f[FLOAT_WAKE] = 0.0f;
    t->x = LEFT_X;
    t->y = START_Y;
    select(t, 0, tempo);
    t->update_fn = guardian3_body_update;
    t->post_update_fn = guardian3_body_post_update;
    t->after_hit_fn = guardian3_body_hit;
    t->queue_draw_fn = drawq_enqueue_self_behind;
    t->draw_fn = guardian3_body_draw;
    t->destroy_fn = obj_destroy_free_anim_p1;
}

// Returning false ends the body, either because its controller is gone or because the ending has
// been handed over. The state's step comes before surface_test, which needs the new y.
bool guardian3_body_update(Task* t)
{
    Task* controller = guardian3_ride_of(t);
    if (!controller)
        return false;
    if (AnimInstance* m = model(t))
        anim_recompute_step(m);
    trailing_splashes(t, controller);
    const float speed = guardian3_scroll_speed(controller);
    switch (t->state) {
    case APPROACH:
        approach(t, controller, speed);
        break;
    case UNDER_WATER:
        if (++t->work[WORK_TIMER] > controller->ints[CONTROLLER_UNDER_WATER]) {
            t->work[WORK_TIMER] = 0;
            // Attacks start below the surface line, at y 550 or 700, so the flag must say under
            // water for surface_test to notice the body coming out.
            t->work[WORK_UNDER] = 1;
            start_attack(t, controller);
        }
        break;
    case LEAP_ACROSS:
        leap_across(t);
        break;
    case RISE:
        rise(t, controller);
        break;
    case SKIM:
        skim(t, controller, speed);
        break;
    case DEFEAT_START:
        guardian_defeat_slow();
        guardian_defeat_music();
        controller->state = GUARDIAN3_DEFEAT;
        t->state = FALLING;
        break;
    case FALLING:
        falling(t, controller);
        break;
    case SPARKS:
        sparks(t, controller);
        break;
    default:
        if (!hand_over(controller))
            return false;
        break;
    }
    surface_test(t, controller);
    return true;
}

// Spawns two waves, one for each direction value. The pushes are arguments for
// guardian3_wave_create and must keep their order.
void guardian3_body_splash(Task* t, Task* controller)
{
    for (int32_t direction = 0; direction < 2; direction++) {
        task_push_ptr(controller);
        task_push_int(direction);
        task_push_int(t->depth + 3);
        world_spawn_at(t->x, WATER_Y);
        slot_spawn(WAVE_LIST, guardian3_wave_create);
    }
    guardian3_play_sound_at(guardian3_corridor_of(controller), SE_SURFACE, 250, 115, t->x, t->y,
                            float(t->depth + 3));
}

bool guardian3_body_hit(Task* t)
{
    int32_t& flash = t->work[WORK_FLASH];
    // The red flash loses 15 each call, so a full 255 is gone after 17 calls unless another wound
    // refills it.
    if (flash > 0)
        flash = flash > FLASH_STEP ? flash - FLASH_STEP : 0;
    if (t->attack_hit == 1)
        play(SE_ARMOUR);
    Task* proxy = proxy_of(t);
    Task* controller = guardian3_ride_of(t);
    // Damage is read from the proxy, as the weak point's box is registered in its name; blows on
    // the armour boxes go to the body itself and cost no life.
    const int32_t d = proxy ? proxy->damage : 0;
    if (d < 1 || !controller)
        return true;
    const GuardianPartPose weak = guardian_part_pose(model(t), PART_WEAK);
    fx_spawn_hit_spark(proxy, t->x + weak.x - ORIGIN_X - 45.0f, t->y + weak.y - ORIGIN_Y - 50.0f, 89.0f, 110.0f, 1);
    flash = 255;
    t->life -= d;
    // A wound taken in phase one leaves the body standing whatever life remains; only a wound in
    // phase two can reach the defeat below.
    if (t->work[WORK_PHASE2] == 0) {
        if (t->life < controller->ints[8]) {
            t->work[WORK_PHASE2] = 1;
            float& tempo = t->floats[FLOAT_TEMPO];
            // ints[9] is a percentage of the present tempo, and the wait is then multiplied by the
            // resulting tempo. With 50, a tempo of 1.5 becomes 0.75 and a wait of 60 becomes 45.
            // This happens once, as the phase flag is already set.
            tempo = float(controller->ints[9]) * tempo * 0.01f;
            if (tempo < TEMPO_MIN)
                tempo = TEMPO_MIN;
            controller->ints[CONTROLLER_UNDER_WATER] =
                int16_t(tempo * float(controller->ints[CONTROLLER_UNDER_WATER]));
        }
        play(SE_WOUNDED);
        return true;
    }
    if (t->life >= 1) {
        play(SE_WOUNDED);
        return true;
    }
    select(t, seq_of(t) % 2 == 0 ? SEQ_DEFEAT_EVEN : SEQ_DEFEAT_ODD, 1.0f);
    // Without the post-update no more boxes are registered, so the falling body neither takes
    // blows nor hurts the player.
    t->post_update_fn = nullptr;
    guardian_defeat_blow();
    t->work[WORK_TIMER] = 0;
    t->work[WORK_GLOW] = 0;
    t->state = DEFEAT_START;
    guardian_defeat_lock();
    return true;
}

void guardian3_body_post_update(Task* t)
{
    // Boxes exist only in the air and strictly inside the depth window. A leap starts 115 below
    // object_depth_base and gains 1.5 a frame, so it enters the window after about 64 frames, near
    // the end of its flight.
    if (t->work[WORK_UNDER] || !(t->depth > t->work[WORK_WINDOW_LOW] && t->depth < t->work[WORK_WINDOW_HIGH]))
        return;
    const Task* controller = guardian3_ride_of(t);
    AnimInstance* m = model(t);
    if (!controller)
        return;
    // The roll has to be applied before the part poses are read below, so that the boxes turn with
    // the model.
    if (m && t->floats[FLOAT_ROLL] != 0.0f)
        anim_scale_rotate(m, 1.0f, t->floats[FLOAT_ROLL]);
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float mx = t->x - sx - ORIGIN_X, my = t->y - sy - ORIGIN_Y;
    const int32_t contact = controller->ints[2];
    struct Box {
        int part;
        float dx, dy, w, h;
    };
    static const Box boxes[4] = {{PART_WEAK, -45.0f, -50.0f, 89.0f, 110.0f},
                                 {8, -50.0f, -40.0f, 99.0f, 79.0f},
                                 {1, -40.0f, -40.0f, 79.0f, 79.0f},
                                 {2, -40.0f, -40.0f, 79.0f, 79.0f}};
    Task* proxy = proxy_of(t);
    for (const Box& b : boxes) {
        const GuardianPartPose p = guardian_part_pose(m, b.part);
        const float x = mx + p.x + b.dx, y = my + p.y + b.dy;
        // The weak point takes blows through the proxy; the rest is armour.
        if (b.part != PART_WEAK)
            hitbox_register(HITBOX_WEAPON_TARGET, ARMOUR, x, y, b.w, b.h, t, 0, 0, 0);
        else if (proxy)
            hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, b.w, b.h, proxy, 0, 0, 0);
        // Every box, the weak point's included, also hurts on contact, with the strength from
        // ints[2].
        hitbox_register(HITBOX_CREATURE_ATTACK, contact, x, y, b.w, b.h, t, 0, 0, 0);
    }
}

void guardian3_body_draw(Task* t)
{
    if (t->state == UNDER_WATER)
        return;
    const Task* controller = guardian3_ride_of(t);
    const CorridorScenery* s = controller ? guardian3_corridor_of(controller) : nullptr;
    AnimInstance* m = model(t);
    if (!s || !m)
        return;
    anim_recompute_step(m);
    const float scale = guardian3_project_object(s, t);
    // Copied now because the hover branch adds them to draw_x and draw_y as they stand after
    // anim_begin_object_draw.
    const float ox = t->draw_x, oy = t->draw_y;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    const float x = t->x, y = t->y, z = t->z;
    // The task's position is changed only for the drawing calls and put back at the end; any
    // return added between here and there must restore it too.
    t->x += sx;
    t->y += sy;
    t->z = guardian3_stereo_depth(float(t->depth));
    gx_set_viewport(0, 0, 640, 480);
    gx_set_blend_preset(BLEND_ALPHA);
    const int32_t flash = t->work[WORK_FLASH];
    if (flash == 0)
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    else
        for (auto& c : t->sprite.corner_colours) {
            c[0] = uint8_t(flash);
            c[1] = c[2] = 0;
            c[3] = 255;
        }
    const uint16_t seq = m->sequence;
    if (seq == SEQ_HOVER_RIGHT || seq == SEQ_HOVER_LEFT) {
        anim_scale_rotate(m, scale, t->floats[FLOAT_ROLL]);
        anim_begin_object_draw(t);
        const float px = t->draw_x + ox - ORIGIN_X, py = t->draw_y + oy - ORIGIN_Y;
        for (int id = 0; id < PART_GLOW; id++)
            anim_draw_part(uint8_t(id), m, t, px, py);
        // The glow part is drawn last and additively over parts 0 to 31, with WORK_GLOW as its
        // alpha. The corner alphas are saved and restored so the charge does not leak into later
        // drawing.
        gx_set_blend_preset(BLEND_ADD);
        uint8_t alpha[4];
        for (int i = 0; i < 4; i++) {
            alpha[i] = t->sprite.corner_colours[i][3];
            t->sprite.corner_colours[i][3] = uint8_t(t->work[WORK_GLOW]);
        }
        anim_draw_part(PART_GLOW, m, t, px, py);
        for (int i = 0; i < 4; i++)
            t->sprite.corner_colours[i][3] = alpha[i];
    } else if (seq == SEQ_SKIM) {
        m->scale = scale * 1.75f;
        anim_draw_scaled(t, m, ox - 70.0f, oy - 71.0f, 0.0f, 0.0f);
    } else {
        anim_draw_parts(t, m, ox - ORIGIN_X, oy - ORIGIN_Y, 0.0f, 0.0f, 0);
    }
    if (flash == 0)
        gx_set_texture_stage_preset(STAGE_TEXTURE);
    t->x = x;
    t->y = y;
    t->z = z;
}
