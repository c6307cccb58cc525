/*
 * Drives a large head that swings about a fixed pivot on a ten-joint neck, and the fireballs and
 * flame columns it shoots. The head's update keeps a neck length and an angle, turns them into a
 * position and steps the model's keys alongside. The neck is a task of its own that reads the
 * head's position and trails its joints after it. Hits on the head raise a phase, which picks the
 * swinging state an ended attack returns to. Head and neck refer to each other by pointer and
 * serial. Projectiles get their parameters from values pushed just before the spawn.
 */
#include "creatures/jyoka.h"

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
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;

// Geometry: the pivot from the placement, the drawing frame's reference point
// from the head's position, and the neck's length beyond its extension.
constexpr float PIVOT_X = 160.0f, PIVOT_Y = 24.0f;
constexpr float REF_X = 160.0f, REF_Y = 100.0f;
constexpr float NECK_BASE = 76.0f;
constexpr float N_MIN = 20.0f, N_MAX = 122.0f;
constexpr float THETA_MIN = 10.0f, THETA_MAX = 170.0f;
// With length 2 and angle 90, place_head would give y = placement + 24 + (2 + 76) - 100, the
// placement plus 2. START_DROP is that same 2, so the fall, which adds to y directly, and the
// later swing agree on where the head is.
constexpr float N_START = 2.0f, THETA_START = 90.0f;
constexpr float START_DROP = 2.0f;

// Speeds from the strength level.
constexpr float T_BASE = 1.75f, T_STEP = 0.25f;
constexpr float DN_MAX_STEP = 3.98f, DTHETA_MAX_STEP = 1.03f;
constexpr float CROSS = 0.025f;
constexpr float FRENZY_T = 0.8f, FRENZY_DN = 1.15f, FRENZY_DTHETA = 1.25f, FRENZY_CROSS_N = 0.1f;
constexpr float THRESHOLD_HIGH = 0.8f, THRESHOLD_LOW = 0.4f;

// Drop and bounce.
constexpr float DROP_GAIN = 0.55f, BOUNCE_GAIN = 0.25f;
constexpr float FIRST_REBOUND = -0.75f, SECOND_REBOUND = -0.85f;

// Swing plan.
constexpr float NECK_LONG = 120.0f, NECK_SHORT = 80.0f;
constexpr int32_t SPITS = 4;          // attacks after the counter was cleared (phases 2, 3)
constexpr int32_t TURN_WRAP = 8;
constexpr float FLAMES_NEAR = 80.0f;  // phase 3: flames within this of the centre
constexpr float FRENZY_NEAR = 110.0f;
constexpr int32_t FRENZY_WAIT = 60;
constexpr int32_t FRENZY_MISS = 20;
constexpr float FRENZY_NECK_LOW = 40.0f, FRENZY_NECK_HIGH = 90.0f;
constexpr float FRENZY_LEFT = 80.0f, FRENZY_RIGHT = 100.0f;
// Indexed by the swing slot: 0 speeds up to the right, 1 brakes that, 2 speeds up to the left, 3
// brakes that.
constexpr uint16_t POSE_OF_SWING[4] = {4, 0, 1, 3};
// Kept in the neck direction slot, whose working values are 0 and 1, to tell the first update
// after the defeat from later ones.
constexpr uint8_t FRESH_DEFEAT = 255;

enum : uint16_t { SEQ_DROP = 0, SEQ_SWING = 1, SEQ_SPIT = 2, SEQ_FLAMES = 3 };

// Attacks.
constexpr float MOUTH_X = 160.0f, MOUTH_Y = 195.0f;
constexpr int32_t SPIT_ANGLES[3] = {50, 130, 90};  // the third in phase 4
constexpr float FLAME_ROW = 440.0f;
constexpr float FLAME_PAIR = 40.0f;  // phase 4: two links this far either side
constexpr float SPIT_TWEEN = 10.0f, FLAMES_TWEEN = 20.0f;

// Sounds.
constexpr int SOUND_TURN = 157;
constexpr float SOUND_TURN_PITCH = -225.0f;
constexpr int SOUND_SPIT = 126, SOUND_SPIT_2 = 9;
constexpr float SOUND_SPIT_PITCH = 400.0f, SOUND_SPIT_2_PITCH = 200.0f;
constexpr int SOUND_FLAMES = 127, SOUND_FLAMES_2 = 95;
constexpr float SOUND_FLAMES_VOLUME = 125.0f / 127.0f, SOUND_FLAMES_PITCH = 200.0f, SOUND_FLAMES_2_PITCH = -275.0f;
constexpr int SOUND_DYING = 8, SOUND_FADE = 137, SOUND_FADE_2 = 85;
constexpr float SOUND_FADE_2_PITCH = -275.0f;

// Boxes.
constexpr CreatureRect HEAD_BOX = {120, 80, 80, 50};
constexpr CreatureRect HEAD_SPARK = {100, 60, 120, 80};
constexpr float JOINT_BOX = 40.0f;
constexpr int JOINTS_WITH_BOXES = 9;  // the head end carries none

// Defeat.
struct Rising {
    // Offsets from the head task's position, not from the screen.
    float dx, dy;
    uint8_t variant;
};
constexpr Rising RISING[] = {
    {141, 98, 0}, {110, 145, 2}, {140, 137, 1}, {171, 140, 3}, {89, 174, 0}, {198, 163, 1},
};
constexpr float DROP_X = 140.0f, DROP_Y = 100.0f, DROP_WIDTH = 40.0f;
constexpr int32_t SECOND_DROP_KIND = 12;

// The neck.
constexpr float NECK_X = -90.0f;
// The neck task stands 90 px left of the placement, so a root at 250 lies at placement + 160,
// which is PIVOT_X, and 24 equals PIVOT_Y. Change both pairs together, or the neck hangs from
// another point than the one the head swings about.
constexpr float ROOT_X = 250.0f, ROOT_Y = 24.0f;
constexpr float LINK = 20.0f;
constexpr float ATTACH = 17.0f, BACK = 23.0f;
constexpr float HEAD_SETTLE = 0.025f, LINK_SETTLE = 0.005f;
constexpr float SWAY_LOW = 20.0f, SWAY_HIGH = 340.0f;
constexpr CreatureParentLink HEAD_LINK = {0, 1};
constexpr uint8_t NECK_PTR_MODEL = 1;
constexpr int RISING_VARIANTS = 4;

// Screen.
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

const CreatureLook head_look = {
    .front = true,
    .life_param = 3,
    .facing_param = -1,
    .work_slots = JYOKA_WORK_SLOTS,
    .float_slots = JYOKA_FLOAT_SLOTS,
    .update = jyoka_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = jyoka_hit,
    .draw = jyoka_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = jyoka_post_update,
};

const CreatureLook neck_look = {
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .float_slots = 2,
    .update = jyoka_neck_update,
    .after_hit = jyoka_neck_hit,
    .draw = jyoka_neck_draw,
    .destroy = obj_destroy_free_anim_p1,
    .post_update = jyoka_neck_post_update,
};

AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[JYOKA_PTR_MODEL]);
}

Task* neck(const Task* t)
{
    // The serial goes with the pointer so that a slot reused by another task is not taken for the
    // neck. Callers have to allow for a null result.
    return TaskRef(t->ptrs[JYOKA_PTR_NECK], t->work[JYOKA_WORK_NECK_SERIAL]).get();
}

float& f(Task* t, int slot)
{
    return t->floats[slot];
}

int32_t& w(Task* t, int slot)
{
    return t->work[slot];
}

void play(int id, float pitch)
{
    creature_play_pitched(id, pitch);
}

// Sequence k when the set holds it, else sequence 0.
uint16_t seq_choice(const AnimInstance* m, uint16_t k)
{
    return m->set && m->set->sequence_count > k ? k : 0;
}

void set_reds(Task* t, uint8_t red)
{
    for (auto& c : t->sprite.corner_colours)
        c[0] = red;
}

// The player's centre against the head's centre, horizontally.
float player_dx(Task* t)
{
    // The huge distance makes both attack choices fall to spitting, since flames need the player
    // inside a band about the head.
    if (!player_ref_valid || !player_ref)
        return 1e9f;  // no player: out of every band
    obj_refresh_scroll(t);
    return player_ref->x + t->draw_x + 20.0f - (t->x + REF_X);
}

void swing_accelerate(Task* t)
{
    float& dth = f(t, JYOKA_FLOAT_DTHETA);
    const float dth_max = f(t, JYOKA_FLOAT_DTHETA_MAX);
    const int32_t swing = w(t, JYOKA_WORK_SWING);
    // Swings 1 and 2 push the angle up, which is leftward on the screen; 0 and 3 push it down.
    // Braking is therefore the same push as the following swing the other way.
    if (swing == 1 || swing == 2)
        dth = std::min(dth + f(t, JYOKA_FLOAT_A_THETA), dth_max);
    else
        dth = std::max(dth - f(t, JYOKA_FLOAT_A_THETA), -dth_max);
    float& dn = f(t, JYOKA_FLOAT_DN);
    const float dn_max = f(t, JYOKA_FLOAT_DN_MAX);
    const int32_t dir = w(t, JYOKA_WORK_NECK_DIR);
    if (dir == 1)
        dn = std::min(dn + f(t, JYOKA_FLOAT_A_N), dn_max);
    else if (dir == 0)
        dn = std::max(dn - f(t, JYOKA_FLOAT_A_N), -dn_max);
}

void place_head(Task* t)
{
    float& n = f(t, JYOKA_FLOAT_N);
    float& th = f(t, JYOKA_FLOAT_THETA);
    // Only the length and angle are held within limits here; the speeds are left alone. The
    // position is rebuilt from the pivot each time, so rounding does not pile up in x and y.
    n = std::clamp(n + f(t, JYOKA_FLOAT_DN), N_MIN, N_MAX);
    th = std::clamp(th + f(t, JYOKA_FLOAT_DTHETA), THETA_MIN, THETA_MAX);
    const float r = n + NECK_BASE;
    t->x = f(t, JYOKA_FLOAT_PIVOT_X) + r * std::cos(th * DEG) - REF_X;
    t->y = f(t, JYOKA_FLOAT_PIVOT_X + 1) + r * std::sin(th * DEG) - REF_Y;
}

// The head passes its keys one by one until it shows the pose of its swing.
void step_pose_key(Task* t)
{
    AnimInstance* m = model(t);
    const uint16_t wanted = POSE_OF_SWING[w(t, JYOKA_WORK_SWING) & 3];
    // A key moves on only when its tween has finished, so the model passes through the poses
    // between: going from swing 2 to swing 3 it steps 1, 2, 3.
    if (m && m->key != wanted && anim_tween_step(m)) {
        anim_set_key(uint16_t(m->key + 1), m);
        anim_tween_next_key(m, f(t, JYOKA_FLOAT_T));
    }
}

void start_attack(Task* t, int kind)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    t->state = kind == 1 ? JYOKA_FLAMING : JYOKA_SPITTING;
    // The tween into the attack is lengthened by what is left of the current one. With time factor
    // 1.75, tween length 12, hold 4 and counter 9, a spit gets 17.5 + (12 - 5) = 24.5, cut to 24
    // frames.
    const int32_t past = std::max(int32_t(m->counter) - int32_t(m->hold), 0);
    const float frames = f(t, JYOKA_FLOAT_T) * (kind == 1 ? FLAMES_TWEEN : SPIT_TWEEN) +
                         float(int32_t(m->tween_length) - past);
    anim_tween_to_key(m, kind == 1 ? SEQ_FLAMES : SEQ_SPIT, 0, int32_t(frames));
}

void neck_toward_target(Task* t)
{
    const float target = f(t, JYOKA_FLOAT_TARGET_N), n = f(t, JYOKA_FLOAT_N);
    // At exactly the target the direction keeps its last value. The neck carries its speed past
    // the target and is pulled back, so it sways about that length.
    if (target > n)
        w(t, JYOKA_WORK_NECK_DIR) = 1;
    else if (target < n)
        w(t, JYOKA_WORK_NECK_DIR) = 0;
}

// The swing key set afresh, and the move toward the next key.
void swing_key(Task* t, uint16_t key)
{
    AnimInstance* m = model(t);
    anim_set_key(key, m);
    anim_tween_next_key(m, f(t, JYOKA_FLOAT_T));
}

// ---- states ----

void dropping(Task* t)
{
    AnimInstance* m = model(t);
    float& dn = f(t, JYOKA_FLOAT_DN);
    float& n = f(t, JYOKA_FLOAT_N);
    dn = std::min(dn + DROP_GAIN, f(t, JYOKA_FLOAT_DN_MAX));
    n += dn;
    if (n <= N_MAX) {
        t->y += dn;
        if (m && m->key == 0 && anim_tween_step(m))
            swing_key(t, 1);
        return;
    }
    t->state = JYOKA_BOUNCING;
    // Only the part of the step up to the limit moves the head. From length 120 with speed 5 the
    // sum is 125, 3 too far, so y gains 2 and the length becomes 122.
    t->y += dn - (n - N_MAX);
    n = N_MAX;
    dn *= FIRST_REBOUND;
    if (m && m->key == 0)
        swing_key(t, 1);
}

void bouncing(Task* t)
{
    AnimInstance* m = model(t);
    float& dn = f(t, JYOKA_FLOAT_DN);
    float& n = f(t, JYOKA_FLOAT_N);
    if (m) {
        // Key 2 belongs to the rise and key 3 to the second fall. The "less than" test lets the
        // keys go forward only, each once the current tween is done.
        const uint16_t next = dn < 0.0f ? 2 : 3;
        if (m->key < next && anim_tween_step(m))
            swing_key(t, next);
    }
    dn = std::min(dn + BOUNCE_GAIN, f(t, JYOKA_FLOAT_DN_MAX));
    n += dn;
    if (n <= N_MAX) {
        t->y += dn;
        return;
    }
    t->y += dn - (n - N_MAX);
    n = N_MAX;
    dn *= SECOND_REBOUND;
    f(t, JYOKA_FLOAT_TARGET_N) = NECK_LONG;
    t->state = JYOKA_SWINGING;
    w(t, JYOKA_WORK_NECK_DIR) = 1;
    w(t, JYOKA_WORK_COUNTER) = 0;
    // Phases 2, 3 and 4 are also used as state values: end_attack copies the phase into the state.
    // The numbers of the three swinging states therefore have to match them.
    w(t, JYOKA_WORK_PHASE) = 2;
    const int r = rng_below(10);
    // Five of the ten rolls start to the right. Swing and plan must be set as a pair, 0 with 0 or
    // 2 with 3, because swing_plan acts only when the swing belongs to the side of the current
    // plan.
    const bool right_first = r == 0 || r == 2 || r == 4 || r == 7 || r == 9;
    w(t, JYOKA_WORK_SWING) = right_first ? 0 : 2;
    w(t, JYOKA_WORK_PLAN) = right_first ? 0 : 3;
    if (!m)
        return;
    m->sequence = seq_choice(m, SEQ_SWING);
    swing_key(t, right_first ? 3 : 0);
    play(SOUND_TURN, SOUND_TURN_PITCH);
    if (m->key == 0)
        anim_set_key(3, m);
}

// A swing's end: an attack while the counter allows one, else the pose.
void attack_or_pose(Task* t, int32_t next_plan, uint16_t pose)
{
    int32_t& counter = w(t, JYOKA_WORK_COUNTER);
    if (counter < SPITS) {
        counter++;
        // An attack moves the plan on at once, since end_attack starts the next swing straight
        // from it and the braking half of this row is skipped.
        w(t, JYOKA_WORK_PLAN) = next_plan;
        start_attack(t, 0);
    } else if (t->state == JYOKA_SWINGING) {
        // A swing without an attack leaves the plan where it is: the braking half still has to run
        // under the same row, and swing_plan moves on at the turn.
        AnimInstance* m = model(t);
        if (m && m->key != pose)
            swing_key(t, pose);
    } else {
        // Reached in the fast swing once the counter is 4 or more. The counter goes on rising
        // here, so each later swing's end attacks too, with flames when the player is near.
        w(t, JYOKA_WORK_PLAN) = next_plan;
        counter++;
        const float dx = player_dx(t);
        start_attack(t, dx > -FLAMES_NEAR && dx < FLAMES_NEAR ? 1 : 0);
    }
}

void turn(Task* t)
{
    int32_t& counter = w(t, JYOKA_WORK_COUNTER);
    // In the first phase four spits bring the counter from 0 to 4. The next five swings end in a
    // turn instead, 5, 6, 7, 8 and then 0, after which the spits begin again.
    counter = counter >= TURN_WRAP ? 0 : counter + 1;
    play(SOUND_TURN, SOUND_TURN_PITCH);
}

// One row of the plan, when it fires; false when none did.
bool swing_plan(Task* t)
{
    const int32_t plan = w(t, JYOKA_WORK_PLAN) & 3;
    int32_t& swing = w(t, JYOKA_WORK_SWING);
    float& dth = f(t, JYOKA_FLOAT_DTHETA);
    const float th = f(t, JYOKA_FLOAT_THETA);
    AnimInstance* m = model(t);
    const uint16_t key = m ? m->key : 0;
    // Plans 0 and 2 swing right (toward smaller angles) and back; 1 and 3 left.
    const bool rightward = (plan & 1) == 0;
    // The rows run in a circle: right past 30 degrees, left past 120, right past 60, left past
    // 150. The angle is measured from the right, with 90 straight down.
    const float end = plan == 0 ? 30.0f : plan == 1 ? 120.0f : plan == 2 ? 60.0f : 150.0f;
    const int32_t next = (plan + 1) & 3;
    if (swing == (rightward ? 0 : 2)) {
        if (rightward ? th >= end : th <= end)
            return false;
        // Past the end angle the swing turns to braking. It has to change before attack_or_pose,
        // because the attack's own movement goes by the braking swing.
        swing = rightward ? 1 : 3;
        attack_or_pose(t, next, rightward ? 4 : 1);
        return true;
    }
    if (swing != (rightward ? 1 : 3) || (rightward ? dth <= 0.0f : dth >= 0.0f))
        return false;
    // While the pose is awaited, swing_accelerate adds a little speed on each update before this
    // line clears it again. The head so hangs still at the end of its swing.
    dth = 0.0f;
    // The turn waits for the pose; until then the pose keys run on.
    if (key != (rightward ? 0 : 3))
        return false;
    // The length is chosen for the coming row: plans 1 and 2 swing on the short neck, 3 and 0 on
    // the long one. end_attack sets the same lengths from the plan already moved on.
    f(t, JYOKA_FLOAT_TARGET_N) = plan < 2 ? NECK_SHORT : NECK_LONG;
    w(t, JYOKA_WORK_PLAN) = next;
    swing = rightward ? 2 : 0;
    turn(t);
    return true;
}

void swinging(Task* t)
{
    swing_accelerate(t);
    neck_toward_target(t);
    // The pose keys step only when no row fired, so a key just set by the plan is not stepped
    // again in the same update.
    if (!swing_plan(t))
        step_pose_key(t);
    place_head(t);
}

void frenzy(Task* t)
{
    int32_t& counter = w(t, JYOKA_WORK_COUNTER);
    // The counter counts updates here. Four rolls in ten attack; a miss takes 61 back to 41, so
    // the next roll comes 20 updates later. An attack leaves the counter above 60, and the first
    // update back in this state rolls again.
    if (++counter > FRENZY_WAIT) {
        const int r = rng_below(10);
        if (r == 1 || r == 4 || r == 7 || r == 8) {
            const float dx = player_dx(t);
            start_attack(t, dx > -FRENZY_NEAR && dx < FRENZY_NEAR ? 1 : 0);
        } else {
            counter -= FRENZY_MISS;
        }
    }
    const float n = f(t, JYOKA_FLOAT_N);
    // Between 40 and 90 the direction stays as it is, so the neck keeps pumping in and out instead
    // of settling at one length.
    if (n < FRENZY_NECK_LOW)
        w(t, JYOKA_WORK_NECK_DIR) = 1;
    else if (n > FRENZY_NECK_HIGH)
        w(t, JYOKA_WORK_NECK_DIR) = 0;
    swing_accelerate(t);
    step_pose_key(t);
    int32_t& swing = w(t, JYOKA_WORK_SWING);
    const float th = f(t, JYOKA_FLOAT_THETA);
    const AnimInstance* m = model(t);
    const uint16_t key = m ? m->key : 0;
    // Swings 0 and 2 serve only as entries from end_attack; after the first change the head goes
    // to and fro between 1 and 3. Each change also waits for the pose key, so the picture keeps up
    // with the movement.
    if (swing == 0 && th < FRENZY_LEFT && key == 4)
        swing = 1;
    else if (swing == 1 && th > FRENZY_RIGHT && key == 0)
        swing = 3;
    else if (swing == 2 && th > FRENZY_RIGHT && key == 1)
        swing = 3;
    else if (swing == 3 && th < FRENZY_LEFT && key == 3)
        swing = 1;
    place_head(t);
}

void spit(Task* t)
{
    // Only the last phase reaches the third angle, straight down. The pushes below follow the
    // order in which the fireball reads its ints: direction, level, damage.
    const int count = w(t, JYOKA_WORK_PHASE) == 4 ? 3 : 2;
    for (int i = 0; i < count; i++) {
        creature_spawn_at(t->x + MOUTH_X, t->y + MOUTH_Y);
        task_push_int(SPIT_ANGLES[i]);
        task_push_int(t->ints[6]);
        task_push_int(t->ints[7]);
        slot_spawn(t->list, jyoka_fireball_create);
    }
    play(SOUND_SPIT, SOUND_SPIT_PITCH);
    play(SOUND_SPIT_2, SOUND_SPIT_2_PITCH);
}

void flame_link(Task* t, float x, float y)
{
    // The new link reads these as its direction (0 is straight up), variant, two passed-on values
    // with the damage second, and layer. The layer starts at 1 and grows by one with each link.
    creature_spawn_at(x, y);
    task_push_float(0.0f);
    task_push_int(0);
    task_push_int(t->ints[8]);
    task_push_int(t->ints[9]);
    task_push_int(1);
    slot_spawn(t->list, jyoka_flame_create);
}

void flames(Task* t)
{
    obj_refresh_scroll(t);
    // The row is fixed on the screen, so the scroll is refreshed first and added to turn it into a
    // room position.
    const float y = t->draw_y + FLAME_ROW;
    if (w(t, JYOKA_WORK_PHASE) == 4) {
        flame_link(t, t->x + REF_X - FLAME_PAIR, y);
        flame_link(t, t->x + REF_X + FLAME_PAIR, y);
    } else {
        flame_link(t, t->x + REF_X, y);
    }
    se_play_entry(se_entry_for_id(SOUND_FLAMES), SOUND_FLAMES, CREATURE_SOUND_PRIORITY, SOUND_FLAMES_VOLUME,
                  SOUND_FLAMES_PITCH, 0.5f);
    play(SOUND_FLAMES_2, SOUND_FLAMES_2_PITCH);
}

// The attack is over: back to swinging, from the pose its plan (or side) asks for.
void end_attack(Task* t)
{
    AnimInstance* m = model(t);
    const int32_t phase = w(t, JYOKA_WORK_PHASE);
    // A phase reached by a hit takes hold here: until an attack ends, the head stays in the
    // swinging state it had.
    t->state = phase;
    m->sequence = seq_choice(m, SEQ_SWING);
    uint16_t key;
    int32_t& swing = w(t, JYOKA_WORK_SWING);
    if (phase == 4) {
        // In the last phase the plan is not used. The head swings back toward the middle from
        // whichever side it is on, starting from that side's key.
        const bool left_side = f(t, JYOKA_FLOAT_THETA) > 90.0f;
        key = left_side ? 3 : 0;
        swing = left_side ? 0 : 2;
    } else {
        const int32_t plan = w(t, JYOKA_WORK_PLAN) & 3;
        key = (plan & 1) == 0 ? 3 : 0;
        swing = (plan & 1) == 0 ? 0 : 2;
        f(t, JYOKA_FLOAT_TARGET_N) = plan == 0 || plan == 3 ? NECK_LONG : NECK_SHORT;
    }
    anim_set_key(key, m);
    anim_tween_next_key(m, f(t, JYOKA_FLOAT_T));
}

void attacking(Task* t)
{
    int32_t& dir = w(t, JYOKA_WORK_NECK_DIR);
    const float dn = f(t, JYOKA_FLOAT_DN);
    if (w(t, JYOKA_WORK_PHASE) == 4) {
        // The push is set against the neck's present speed, so the length hovers about where the
        // attack began.
        if (dir == 0 && dn < 0.0f)
            dir = 1;
        else if (dir == 1 && dn > 0.0f)
            dir = 0;
    } else {
        neck_toward_target(t);
    }
    float& dth = f(t, JYOKA_FLOAT_DTHETA);
    const int32_t swing = w(t, JYOKA_WORK_SWING);
    // Speed that already runs the way the swing pushes is cleared before the push is added. The
    // head can still brake, but then creeps by one acceleration step per update, about 0.1 degree
    // at level 0.
    if ((swing == 0 || swing == 3) ? dth < 0.0f : dth > 0.0f)
        dth = 0.0f;
    swing_accelerate(t);
    place_head(t);

    AnimInstance* m = model(t);
    if (!m)
        return;
    const bool spitting = t->state == JYOKA_SPITTING;
    const uint16_t seq = spitting ? SEQ_SPIT : SEQ_FLAMES;
    // An attack has four stages: the tween into its sequence, key 0, key 1, whose end lets the
    // shot out, and key 2, which leads back to the swing.
    if (m->sequence != seq) {
        if (anim_tween_step(m)) {
            m->sequence = seq_choice(m, seq);
            swing_key(t, 0);
        }
        return;
    }
    if (!anim_tween_step(m))
        return;
    const float tf = f(t, JYOKA_FLOAT_T);
    if (m->key == 0) {
        swing_key(t, 1);
    } else if (m->key == 1) {
        if (spitting)
            spit(t);
        else
            flames(t);
        // Moving to key 2 straight after the shot is what limits an attack to one volley.
        anim_set_key(2, m);
        anim_tween_to_key(m, SEQ_SWING, 0, int32_t(tf * (spitting ? SPIT_TWEEN : FLAMES_TWEEN)));
    } else {
        end_attack(t);
    }
}

void defeated(Task* t)
{
    if (w(t, JYOKA_WORK_NECK_DIR) == FRESH_DEFEAT) {
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        w(t, JYOKA_WORK_NECK_DIR) = 0;
    }
    // The fade waits until the red of the first corner has run down to 0, so the flash of the last
    // blow ends first.
    if (t->sprite.corner_colours[0][0] != 0)
        return;
    t->after_hit_fn = nullptr;
    if (Task* nk = neck(t)) {
        // Both hit hooks are cleared before fading, and the neck's reds are zeroed to let it start
        // its fade from the same colours as the head.
        nk->after_hit_fn = nullptr;
        set_reds(nk, 0);
        nk->state = JYOKA_NECK_FADING;
    }
    t->state = JYOKA_FADING;
    se_play(SOUND_FADE, CREATURE_SOUND_PRIORITY);
    play(SOUND_FADE_2, SOUND_FADE_2_PITCH);
}

bool fading(Task* t)
{
    switch (creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED)) {
    case CreatureFade::payout:
        for (const Rising& r : RISING)
            fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
        drop_spawn(t, t->ints[1], t->ints[0], 0, t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
        drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
        // The slot is released at the payout while the task itself goes on until its fade is over.
        slot_release(t, t->life);
        return true;
    case CreatureFade::over:
        // The head's last act is to tell the neck to end; the neck also ends by itself when it no
        // longer finds the head.
        if (Task* nk = neck(t))
            nk->state = JYOKA_NECK_ENDS;
        return false;
    default:
        return true;
    }
}

}  // namespace

void jyoka_create(Task* t)
{
    t->ptrs[JYOKA_PTR_MODEL] = anim_create(JYOKA_HEAD_SET);
    creature_init(t, head_look);
    AnimInstance* m = model(t);
    anim_set_sequence(0, m, 0);
    anim_set_key(0, m);

    // The neck is placed from the position before START_DROP is added, and so is the pivot below.
    // Adding the drop earlier would shift both by 2 px against the head.
    creature_spawn_at(t->x, t->y);
    task_push_int(t->ints[4]);
    task_push_ptr(t);
    Task* nk = slot_spawn(t->list, jyoka_neck_create);
    // A failed spawn leaves a null pointer with serial 0, and the head then works without a neck.
    t->ptrs[JYOKA_PTR_NECK] = creature_made(nk) ? nk : nullptr;
    w(t, JYOKA_WORK_NECK_SERIAL) = creature_made(nk) ? int32_t(nk->serial) : 0;

    t->orient = 0;
    // 80 and 40 per cent of the starting life: 500 gives 400 and 200. creature_init has to come
    // first, as it sets up the life. The cast limits each threshold to 32767.
    w(t, JYOKA_WORK_THRESHOLD_HIGH) = int16_t(float(t->life) * THRESHOLD_HIGH);
    w(t, JYOKA_WORK_THRESHOLD_LOW) = int16_t(float(t->life) * THRESHOLD_LOW);
    f(t, JYOKA_FLOAT_PIVOT_X) = t->x + PIVOT_X;
    f(t, JYOKA_FLOAT_PIVOT_X + 1) = t->y + PIVOT_Y;
    t->y += START_DROP;
    // Below level 0 the neck would never move; past level 7 the time factor would
    // turn negative and the key holds wrap round to tens of thousands of frames.
    const float level = float(std::max(t->ints[2], 0));
    f(t, JYOKA_FLOAT_N) = N_START;
    f(t, JYOKA_FLOAT_THETA) = THETA_START;
    // The factor scales the key times: 1.75 at level 0, 1.0 at level 3, and 0 from level 7 on.
    f(t, JYOKA_FLOAT_T) = std::max(T_BASE - T_STEP * level, 0.0f);
    f(t, JYOKA_FLOAT_DN_MAX) = DN_MAX_STEP * (level + 1.0f);
    f(t, JYOKA_FLOAT_DTHETA_MAX) = DTHETA_MAX_STEP * (level + 1.0f);
    // Each acceleration is taken from the other movement's top speed. At level 0 the angle gains
    // 0.025 x 3.98 = 0.0995 and the length 0.025 x 1.03 = 0.02575 per update.
    f(t, JYOKA_FLOAT_A_THETA) = CROSS * f(t, JYOKA_FLOAT_DN_MAX);
    f(t, JYOKA_FLOAT_A_N) = CROSS * f(t, JYOKA_FLOAT_DTHETA_MAX);
    anim_tween_next_key(m, f(t, JYOKA_FLOAT_T));
}

bool jyoka_update(Task* t)
{
    switch (t->state) {
    case JYOKA_DROPPING:
        dropping(t);
        break;
    case JYOKA_BOUNCING:
        bouncing(t);
        break;
    case JYOKA_SWINGING:
    case JYOKA_SWINGING_FAST:
        swinging(t);
        break;
    case JYOKA_FRENZY:
        frenzy(t);
        break;
    case JYOKA_SPITTING:
    case JYOKA_FLAMING:
        attacking(t);
        break;
    case JYOKA_DEFEATED:
        defeated(t);
        break;
    default:
        return fading(t);
    }
    return true;
}

bool jyoka_hit(Task* t)
{
    const HitRule rule = {
        .spark = HEAD_SPARK,
        .spark_kind = 1,
        .dying_state = JYOKA_DEFEATED,
        .defeat_kind = -1,
    };
    const CreatureHit hit = creature_after_hit(t, rule);
    if (hit != CreatureHit::hurt && hit != CreatureHit::defeated)
        return true;
    Task* nk = neck(t);
    // The neck flashes with the head although it takes no damage itself.
    if (nk)
        set_reds(nk, 255);
    if (hit == CreatureHit::defeated) {
        w(t, JYOKA_WORK_NECK_DIR) = FRESH_DEFEAT;
        w(t, 0) = 0;
        if (nk) {
            // Frozen joints keep the shape they had at the blow, and without its post-update hook
            // the neck stops adding boxes that could hurt the player.
            nk->state = JYOKA_NECK_FROZEN;
            nk->post_update_fn = nullptr;
        }
        return true;
    }
    // A surviving blow steps the phase, one step at the most.
    int32_t& phase = w(t, JYOKA_WORK_PHASE);
    // A blow from full life to 30 per cent brings only phase 3; the next surviving one brings
    // phase 4. Life exactly at a threshold does not count as below it.
    if (phase == 2) {
        if (t->life < w(t, JYOKA_WORK_THRESHOLD_HIGH))
            phase = 3;
    } else if (phase == 3 && t->life < w(t, JYOKA_WORK_THRESHOLD_LOW)) {
        phase = 4;
        // Cleared so that the next swing's end is sure to find the counter below 4 and attack. The
        // end of that attack is what leads into the frenzy.
        w(t, JYOKA_WORK_COUNTER) = 0;
        f(t, JYOKA_FLOAT_T) *= FRENZY_T;
        f(t, JYOKA_FLOAT_DN_MAX) *= FRENZY_DN;
        f(t, JYOKA_FLOAT_DTHETA_MAX) *= FRENZY_DTHETA;
        // The accelerations are derived again after the top speeds rise. At level 0 the neck's
        // goes from 0.02575 to 0.12875, five times as much, because its factor also grows from
        // 0.025 to 0.1.
        f(t, JYOKA_FLOAT_A_THETA) = CROSS * f(t, JYOKA_FLOAT_DN_MAX);
        f(t, JYOKA_FLOAT_A_N) = FRENZY_CROSS_N * f(t, JYOKA_FLOAT_DTHETA_MAX);
    }
    return true;
}

void jyoka_post_update(Task* t)
{
    if (t->life > 0)
        creature_register_pair(t, HEAD_BOX, t->ints[4]);
}

void jyoka_draw(Task* t)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    const int32_t count = anim_current_part_count(m);
    // Finds the glow part so the parts before and after it keep their drawing order while it alone
    // gets the other blend. When no part matches, g equals the count and the first call draws
    // everything.
    int32_t g = 0;
    while (g < count && !(m->parts[g].pose && m->parts[g].pose->part_id == JYOKA_HEAD_GLOW_PART))
        g++;
    const bool fading = t->state >= JYOKA_FADING;
    if (fading)
        gx_set_texture_stage_preset(4);
    gx_set_blend_preset(2);
    anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, g);
    if (g < count) {
        gx_set_blend_preset(4);
        anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, g, g + 1);
        gx_set_blend_preset(2);
        anim_draw_part_range(t, m, 0.0f, 0.0f, 0.0f, 0.0f, g + 1, count);
    }
    if (fading)
        gx_set_texture_stage_preset(2);
}

// ---- the neck ----

namespace {

AnimPartState* joint(Task* t, int k)
{
    AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[NECK_PTR_MODEL]);
    return m ? m->parts_by_id[k] : nullptr;
}

// Degrees of the direction (dx, dy), in 0..360.
float direction(float dx, float dy)
{
    float a = std::atan2(dy, dx) / DEG;
    if (a < 0.0f)
        a += 360.0f;
    return a;
}

// A joint's angle from the direction of the rope through it.
float rope_angle(float a)
{
    // Takes 90 degrees off and keeps the result above 0: 91 gives 1, and 90, straight down, gives
    // 360 rather than 0. The sway limits in rope accept 360 as hanging straight.
    return a > 90.0f ? a - 90.0f : a + 270.0f;
}

float wrap360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// Pulled toward (tx, ty) when farther than a link: the velocity is the excess.
bool pull(AnimPartState* j, float tx, float ty, float from_x, float from_y)
{
    // The distance is measured from (from_x, from_y), which may be off the joint itself. With the
    // target 26 px away the joint moves 6 px toward it, and that step stays in step_x and step_y
    // as the speed it drifts on with later.
    const float dx = tx - from_x, dy = ty - from_y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d <= LINK)
        return false;
    float a = std::atan2(dy, dx);
    if (a < 0.0f)
        a += 2.0f * PI;
    j->step_x = (d - LINK) * std::cos(a);
    j->step_y = (d - LINK) * std::sin(a);
    j->x += j->step_x;
    j->y += j->step_y;
    return true;
}

// A velocity component runs down toward 0; one that would change sign stops there.
void settle(float& v, float& p, float step)
{
    // With 0.03 and a step of 0.025 the first call moves by 0.005; the second would reach -0.02,
    // so the speed becomes 0 and the position stays.
    const float was = v;
    v = v > 0.0f ? v - step : v < 0.0f ? v + step : 0.0f;
    if ((was > 0.0f && v < 0.0f) || (was < 0.0f && v > 0.0f)) {
        v = 0.0f;
        return;
    }
    p += v;
}

void link_step(AnimPartState* j, const AnimPartState* next, float ax, float ay, const AnimPartState* prev, float reach)
{
    if (!pull(j, next->x, next->y, j->x, j->y)) {
        settle(j->step_x, j->x, LINK_SETTLE);
        settle(j->step_y, j->y, LINK_SETTLE);
        // The drift may have carried the joint out of reach of its neighbour, so the pull is tried
        // once more.
        pull(j, next->x, next->y, j->x, j->y);
    }
    const float rx = j->x - ax, ry = j->y - ay;
    const float r = std::sqrt(rx * rx + ry * ry);
    // Joint k may lie no farther from the root than k links. Joint 3 at 75 px is brought back to
    // 60 along the same line, which keeps the neck from stretching.
    if (r > reach) {
        j->x = ax + rx * reach / r;
        j->y = ay + ry * reach / r;
    }
    j->angle = rope_angle(direction(next->x - prev->x, next->y - prev->y));
}

void rope(Task* t, const Task* head)
{
    AnimPartState* js[JYOKA_JOINTS];
    for (int k = 0; k < JYOKA_JOINTS; k++)
        if (!(js[k] = joint(t, k)))
            return;  // a body without its ten joints holds still
    AnimPartState* j9 = js[JYOKA_JOINTS - 1];
    // Two points on the joint's axis: the attachment 17 px toward the head and a back point 23 px
    // the other way. Both come from last update's angle, before the joint moves.
    const float a9 = wrap360(j9->angle);
    const float qx = j9->x + ATTACH * std::cos(wrap360(a9 + 90.0f) * DEG);
    const float qy = j9->y + ATTACH * std::sin(wrap360(a9 + 90.0f) * DEG);
    const float bx = j9->x + BACK * std::cos(wrap360(a9 + 270.0f) * DEG);
    const float by = j9->y + BACK * std::sin(wrap360(a9 + 270.0f) * DEG);
    const float tx = head->x + REF_X - t->x, ty = head->y + REF_Y - t->y;
    // The joint is pulled by the gap between its attachment point and the head.
    if (!pull(j9, tx, ty, qx, qy)) {
        settle(j9->step_x, j9->x, HEAD_SETTLE);
        settle(j9->step_y, j9->y, HEAD_SETTLE);
    }
    // The new angle runs from the old back point to the moved joint. A joint that did not move
    // gets its old angle again, and one that did turns toward its movement.
    float a = rope_angle(direction(j9->x - bx, j9->y - by));
    // Angles run through 0, so the allowed range is 340 to 360 and 0 to 20. Anything between goes
    // to the limit on its own side of 180.
    if (a > SWAY_LOW && a < SWAY_HIGH)
        a = a > 180.0f ? SWAY_HIGH : SWAY_LOW;
    j9->angle = a;
    const float ax = t->floats[0], ay = t->floats[1];
    // From the head end down to the root, so each joint follows a neighbour that has already moved
    // in this update. In the other order a pull would need one update per joint to travel along
    // the neck.
    for (int k = JYOKA_JOINTS - 2; k >= 1; k--)
        link_step(js[k], js[k + 1], ax, ay, js[k - 1], LINK * float(k));
    // The root joint is only turned; its position is never changed here.
    js[0]->angle = rope_angle(direction(js[1]->x - js[0]->x, js[1]->y - js[0]->y));
}

}  // namespace

void jyoka_neck_create(Task* t)
{
    Task* head = static_cast<Task*>(t->ptrs[0]);
    AnimInstance* m = anim_create(JYOKA_BODY_SET);
    // Pointer slot 0 carries the link to the head, so the model goes into slot 1.
    t->ptrs[NECK_PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_set_key(0, m);
    creature_init(t, neck_look);
    t->x += NECK_X;
    t->orient = 0;
    t->floats[0] = ROOT_X;
    t->floats[1] = ROOT_Y;
    creature_hold_parent(t, head, HEAD_LINK);
}

bool jyoka_neck_update(Task* t)
{
    // Looked up afresh on each update. With the head gone the neck ends at once, so no rope step
    // follows a dead target.
    const Task* head = TaskRef(t->ptrs[HEAD_LINK.ptr], t->work[HEAD_LINK.serial]).get();
    if (!head)
        return false;
    switch (t->state) {
    case JYOKA_NECK_ROPE:
        rope(t, head);
        return true;
    case JYOKA_NECK_FROZEN:
        return true;
    case JYOKA_NECK_FADING:
        if (creature_long_fade_step(t, CREATURE_GREEN | CREATURE_BLUE, CREATURE_RED) == CreatureFade::payout)
            for (int k = 0; k < JYOKA_JOINTS; k++)
                if (const AnimPartState* j = joint(t, k))
                    fx_spawn_rising_sprite(uint8_t(rng_below(RISING_VARIANTS)), t->list, t->x + j->x, t->y + j->y);
        // The neck stays after its payout and waits for the head, whose finished fade sets the
        // state that ends it.
        return true;
    default:
        return false;
    }
}

bool jyoka_neck_hit(Task* t)
{
    // The neck turns weapons aside: it rings and never loses life.
    const HitRule rule = {
        .spark = {},
        .spark_kind = -1,
        .guard_sound = true,
        .before_damage = [](Task*, int32_t) { return 0; },
    };
    creature_after_hit(t, rule);
    return true;
}

void jyoka_neck_post_update(Task* t)
{
    // The boxes go as soon as the neck is frozen or fading. While it moves, each joint adds one
    // box as a weapon target and one that hurts the player, both centred on the joint.
    if (t->state != JYOKA_NECK_ROPE)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    for (int k = 0; k < JOINTS_WITH_BOXES; k++) {
        const AnimPartState* j = joint(t, k);
        if (!j)
            continue;
        const float x = sx + j->x - JOINT_BOX / 2.0f, y = sy + j->y - JOINT_BOX / 2.0f;
        hitbox_add(0, t, x, y, JOINT_BOX, JOINT_BOX, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, t, x, y, JOINT_BOX, JOINT_BOX, t->ints[0], HITBOX_CREATURE_ATTACK);
    }
}

void jyoka_neck_draw(Task* t)
{
    AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[NECK_PTR_MODEL]);
    gx_set_blend_preset(2);
    if (t->state < JYOKA_NECK_FADING) {
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        return;
    }
    gx_set_texture_stage_preset(4);
    anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    // Texture factor and stage preset are put back after drawing, so the fade does not colour what
    // is drawn next.
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(2);
}

// ---- the fireball ----

namespace {

constexpr float FIREBALL_SPEED_STEP = 0.84f;
constexpr int32_t FIREBALL_HOLD_BASE = 8;
constexpr int32_t FIREBALL_LAST_CELL = 22;
constexpr int32_t FIREBALL_TURN_EVERY = 10;
constexpr float FIREBALL_TURN = 6.0f;
constexpr int32_t FIREBALL_LIFETIME = 600;
constexpr float FIREBALL_BOX = 24.0f;
constexpr CreatureRect FIREBALL_SPARK = {-15, -15, 30, 30};
constexpr float FIREBALL_DRAW = -20.0f;
constexpr int32_t FIREBALL_BOX_ATTRIBUTE = 2;
constexpr int32_t FIREBALL_LAYER = 2;

enum : int32_t { FIREBALL_FLYING = 0, FIREBALL_FADING = 1 };

const CreatureLook fireball_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 3,
    .float_slots = 3,
    .update = jyoka_fireball_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = jyoka_fireball_hit,
    .draw = jyoka_fireball_draw,
    .post_update = jyoka_fireball_post_update,
};

// The room point (x, y) lies off the screen of the task's scroll copy.
bool off_screen(const Task* t, float x, float y)
{
    const float sx = x - t->draw_x, sy = y - t->draw_y;
    return sx < 0.0f || sx > SCREEN_W || sy < 0.0f || sy > SCREEN_H;
}

}  // namespace

void jyoka_fireball_create(Task* t)
{
    creature_init(t, fireball_look);
    t->layer = FIREBALL_LAYER;
    t->orient = 0;
    t->anim_seq = JYOKA_FIREBALL_FIRST_CELL;
    const int32_t level = std::max(t->ints[1], 0);
    // Level 0 changes the cell once in nine updates. From level 4 on the hold is 0 or less and the
    // cell changes on each update.
    t->work[JYOKA_FIREBALL_WORK_HOLD] = FIREBALL_HOLD_BASE - 2 * level;
    t->floats[JYOKA_FIREBALL_FLOAT_SPEED] = float(level + 1) * FIREBALL_SPEED_STEP;
    t->floats[JYOKA_FIREBALL_FLOAT_DEGREES] = float(t->ints[0]);
    t->floats[JYOKA_FIREBALL_FLOAT_RADIANS] = float(t->ints[0]) * DEG;
}

bool jyoka_fireball_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& timer = t->work[JYOKA_FIREBALL_WORK_TIMER];
    const int32_t age = ++t->work[JYOKA_FIREBALL_WORK_AGE];
    if (++timer > t->work[JYOKA_FIREBALL_WORK_HOLD]) {
        timer = 0;
        t->anim_seq = t->anim_seq >= FIREBALL_LAST_CELL ? uint16_t(JYOKA_FIREBALL_FIRST_CELL) : uint16_t(t->anim_seq + 1);
    }
    float& degrees = t->floats[JYOKA_FIREBALL_FLOAT_DEGREES];
    float& radians = t->floats[JYOKA_FIREBALL_FLOAT_RADIANS];
    // Homing works in steps of 6 degrees, one in ten updates, so a quick sidestep can shake the
    // fireball off. Without a player it keeps its last direction.
    if (age % FIREBALL_TURN_EVERY == 0 && player_ref_valid && player_ref) {
        const float px = player_ref->x + t->draw_x + 20.0f, py = player_ref->y + t->draw_y + 24.0f;
        degrees = math_turn_angle_toward(degrees, direction(px - t->x, py - t->y), FIREBALL_TURN);
        radians = degrees * DEG;
    }
    const float s = t->floats[JYOKA_FIREBALL_FLOAT_SPEED];
    t->x += std::cos(radians) * s;
    t->y += std::sin(radians) * s;
    // Leaving the screen ends the fireball at once in either state, without a fade.
    if (off_screen(t, t->x, t->y))
        return false;
    if (t->state == FIREBALL_FLYING) {
        if (age > FIREBALL_LIFETIME)
            t->state = FIREBALL_FADING;
        return true;
    }
    // It flies on while it fades; a shot-down one released its slot already.
    return creature_dying_step(t, false);
}

bool jyoka_fireball_hit(Task* t)
{
    // Stopped by the shield (sound 6) or spent on the player.
    if (t->attack_hit == 1 || t->attack_hit == 2)
        return fx_update_until_end_request(t);
    const HitRule rule = {
        .spark = FIREBALL_SPARK,
        .spark_kind = 0,
        .dying_state = FIREBALL_FADING,
        .defeat_kind = 0,
    };
    // Shot down, it flies on while it fades.
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        slot_release(t, t->life);
    return true;
}

void jyoka_fireball_post_update(Task* t)
{
    // A fading fireball still moves but registers no boxes, so it neither hurts nor can be hit.
    if (t->state != FIREBALL_FLYING)
        return;
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x - FIREBALL_BOX / 2.0f, y = t->y - t->draw_y - FIREBALL_BOX / 2.0f;
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[2], x, y, FIREBALL_BOX, FIREBALL_BOX, t, 0,
                    FIREBALL_BOX_ATTRIBUTE, 0);
    hitbox_add(0, t, x, y, FIREBALL_BOX, FIREBALL_BOX, 0, HITBOX_CREATURE_BODY);
}

void jyoka_fireball_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(JYOKA_BODY_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, FIREBALL_DRAW, FIREBALL_DRAW);
}

// ---- the flame column ----

namespace {

constexpr float FLAME_SPACING = 46.0f;
constexpr int32_t FLAME_FRAME_HOLD = 1;
constexpr int32_t FLAME_GROW_STEPS = 4;
constexpr int32_t FLAME_HOLD = 60;
constexpr int32_t FLAME_RETRACT_STEPS = 3;
constexpr float FLAME_TURN = 5.0f;
constexpr float FLAME_LEAN = 30.0f;  // a link leans at most this far from straight up
constexpr float FLAME_BOX = 50.0f;
constexpr float FLAME_DRAW_X = -32.0f;
constexpr uint16_t FLAME_RETRACT_ORIENT = 8192;

// Cells by variant: the first growing cell, the held one, the first retracting one.
struct FlameCells {
    // Indices into the body set. Growing counts up from first and retracting counts down from
    // retract, so the cells next to them belong to the animation as well.
    uint16_t first, held, retract;
};
constexpr FlameCells FLAME_CELLS[2] = {{23, 36, 28}, {29, 35, 34}};

const CreatureLook flame_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 4,
    .update = jyoka_flame_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = jyoka_flame_draw,
    .post_update = jyoka_flame_post_update,
};

const FlameCells& flame_cells(const Task* t)
{
    // Any value other than 1 falls back to the first row, which keeps the index inside the table.
    return FLAME_CELLS[t->ints[0] == 1 ? 1 : 0];
}

// The next link's direction: a step either way, or none, within the lean.
float flame_sway(float d)
{
    const int r = rng_below(10);
    if (r == 2 || r == 3 || r == 6) {
        // Three rolls in ten turn by +5, three by -5 and four keep the direction. The result stays
        // in 0 to 360: 355 becomes 0 and 3 becomes 358 before the lean limits of 30 and 330 apply.
        d = d >= 360.0f - FLAME_TURN ? d + FLAME_TURN - 360.0f : d + FLAME_TURN;
        if (d > FLAME_LEAN && d < 180.0f)
            d = FLAME_LEAN;
    } else if (r == 1 || r == 4 || r == 5) {
        d = d < FLAME_TURN ? d + 360.0f - FLAME_TURN : d - FLAME_TURN;
        if (d > 180.0f && d < 360.0f - FLAME_LEAN)
            d = 360.0f - FLAME_LEAN;
    }
    return d;
}

void next_link(Task* t)
{
    obj_refresh_scroll(t);
    const float d = t->floats[0];
    // Since 0 degrees is straight up, sine gives the sideways part and cosine the rise. A straight
    // column from row 440 climbs 46 px at a time and ends after ten links, as the eleventh would
    // lie at -20.
    const float nx = t->x + FLAME_SPACING * std::sin(d * DEG), ny = t->y - FLAME_SPACING * std::cos(d * DEG);
    if (off_screen(t, nx, ny))
        return;  // the column stops at the screen's edge
    creature_spawn_at(nx, ny);
    task_push_float(flame_sway(d));
    // The variants alternate between 0 and 1 from link to link.
    task_push_int(1 - (t->ints[0] == 1 ? 1 : 0));
    task_push_int(t->ints[1]);
    task_push_int(t->ints[2]);
    task_push_int(t->ints[3] + 1);
    slot_spawn(t->list, jyoka_flame_create);
}

// The frame timer: true every second update.
bool flame_tick(Task* t)
{
    int32_t& timer = t->work[JYOKA_FLAME_WORK_TIMER];
    if (++timer <= FLAME_FRAME_HOLD)
        return false;
    timer = 0;
    t->work[JYOKA_FLAME_WORK_STEP]++;
    return true;
}

}  // namespace

void jyoka_flame_create(Task* t)
{
    creature_init(t, flame_look);
    t->layer = int16_t(t->ints[3]);
    t->orient = 0;
    t->anim_seq = flame_cells(t).first;
    t->work[JYOKA_FLAME_WORK_HOLD] = 1;
}

bool jyoka_flame_update(Task* t)
{
    const FlameCells& cells = flame_cells(t);
    int32_t& step = t->work[JYOKA_FLAME_WORK_STEP];
    switch (t->state) {
    case JYOKA_FLAME_GROWING:
        if (!flame_tick(t))
            return true;
        // Four ticks take the cell from 23 to 27, or from 29 to 33. The fifth, in the tenth
        // update, shows the held cell and sends out the next link, once per link because the state
        // changes with it.
        if (step <= FLAME_GROW_STEPS) {
            t->anim_seq++;
        } else {
            t->state = JYOKA_FLAME_HOLDING;
            t->anim_seq = cells.held;
            next_link(t);
        }
        return true;
    case JYOKA_FLAME_HOLDING:
        if (++t->work[JYOKA_FLAME_WORK_HELD] > FLAME_HOLD) {
            t->state = JYOKA_FLAME_RETRACTING;
            t->anim_seq = cells.retract;
            t->orient = FLAME_RETRACT_ORIENT;
            float& d = t->floats[0];
            // The half turn keeps the direction in 0 to 360: 350 becomes 170 and 0 becomes 180. It
            // goes together with the other orient, which the drawing checks for its offset.
            d = d > 180.0f ? d - 180.0f : d + 180.0f;
            // The step counter is shared with growing, so it has to restart for the retraction to
            // last its full length.
            step = 0;
        }
        return true;
    default:
        if (!flame_tick(t))
            return true;
        t->anim_seq--;
        // The fourth tick brings the step to 4 and ends the link, so a retraction takes eight
        // updates.
        return step <= FLAME_RETRACT_STEPS;
    }
}

void jyoka_flame_post_update(Task* t)
{
    // A link hurts while it grows and holds; once it retracts it is only a picture.
    if (t->state == JYOKA_FLAME_RETRACTING)
        return;
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x - FLAME_BOX / 2.0f, t->y - t->draw_y - FLAME_BOX / 2.0f, FLAME_BOX, FLAME_BOX,
               t->ints[2], HITBOX_CREATURE_ATTACK);
}

void jyoka_flame_draw(Task* t)
{
    const AnimSet* set = anim_set_by_id(JYOKA_BODY_SET);
    // The cell index is checked against the loaded set before it is used, so a missing or shorter
    // set draws nothing.
    if (!set || t->anim_seq >= set->cell_count)
        return;
    const AnimCell& cell = set->cells[t->anim_seq];
    obj_refresh_scroll(t);
    const float bx = t->x - t->draw_x, by = t->y - t->draw_y;
    float oy = 0.0f;
    if (t->orient == 0) {
        const uint16_t s = t->anim_seq;
        // The first two growing cells sit closer to the link's point than the later ones. The
        // offset applies only while orient is 0; a retracting link is placed at its point and
        // relies on its turned direction.
        oy = s == 23 || s == 29 ? -20.0f : s == 24 || s == 30 ? -32.0f : -56.0f;
    }
    SpriteRecord& sp = t->sprite;
    sprite_bind_texture(&sp);
    gx_set_blend_preset(4);
    sprite_set_uv_rect(&sp, cell.x, cell.y, cell.width, cell.height);
    math_set_rotation_about(t->floats[0], bx, by);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(&sp, bx + FLAME_DRAW_X, by + oy, t->z, creature_alpha(t), t->orient);
    gx_end();
}
