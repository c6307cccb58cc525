// Guardian 1's body: creation, the intro, the decisions, walks, slams, the
// weapon attack, the phase change, the after-hit, the landings and the defeat
// states that end in the victory.
#include <cmath>
#include <initializer_list>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "guardians/bossroom.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Runs the body as a state machine: guardian1_create builds the model, four limb tasks and a hit
// proxy, guardian1_update calls one handler for the current state, and guardian1_hit takes the
// proxy's damage. The body steps the left arm and the legs with its own keys and tweens, while the
// weapon arm joins in only as far as its own state allows. Walks, slams and the weapon attack end
// with a tween back to a stance, where stance() idles, asks guardian1_decide for the next action
// and lets the phase change begin. The handlers share the frame counter and WORK_LAST, so each
// must leave them as the next one expects.
enum : int {
    SE_PLAIN_PRIORITY = 15,
    SE_STEP = 94,
    SE_SWING = 95,
    SE_LANDING = 17,
    SE_CRASH = 83,
    SE_RISE = 93,
    SE_HEAVY = 139,
    SE_ARMOUR = 7,
    SE_THRESHOLD = 8,
    SE_ARMOURED_HIT = 105,
    SE_WOUNDED = 19,
    SE_PLATE_DOWN = 35,
    SE_GLOW = 78,
    INTRO_PARTS = 25,
    SHATTER_BODY = 2,
    SHATTER_PLATE = 1,
    SHATTER_WEAPON = 5,
    DUST_STYLE = 2,
    DUST_GREY = 127,
    DEPTH_OFFSET = 7,
    LAYER = 10,
    INITIAL_IDLE = 60,
    STANCE_SEQUENCE = 1,
    WEAPON_SEQUENCE = 5,
    SLAM_SHORT_SEQUENCE = 6,
    SLAM_LONG_SEQUENCE = 7,
    CANNON_FRAME = 8,
    CANNON_SEQUENCE = 10,
    RIGHT_LAST_KEY = 4,
    LEFT_LAST_KEY = 3,
    SLAM_LAST_KEY = 15,
    PLATE_STEPS_DONE = 30,
    WEAPON_SHATTER_AT = 30,
    PHASE_CHANGE_END = 60,
    ROCK = 0,
    PIECE = 1,
    RUMBLE_LIST = 16,
};

constexpr float BODY_X = 100.0f, BODY_Y = 40.0f;
constexpr float TEMPO_MIN = 0.25f;  // guardian 0's: a higher level would stop every move
constexpr float PLATE_FALL_STEP = 0.25f, PLATE_FALL_MAX = 8.0f;
constexpr float PLATE_TURN = 0.75f, PLATE_TURN_MAX = 70.0f;
constexpr float G1_PI = 3.14159265358979f;

AnimInstance* body_model(Task* b)
{
    return static_cast<AnimInstance*>(b->ptrs[GUARDIAN1_PTR_MODEL]);
}

uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

void play_pitched(int id, float pitch, float volume = 1.0f)
{
    se_play_entry(se_entry_for_id(id), id, SE_PLAIN_PRIORITY, volume, pitch, 0.5f);
}

void rumble(int16_t list, int32_t frames)
{
    task_push_int(0);
    task_push_int(frames);
    slot_spawn(list, rumble_create);
}

// A whole-frame tween length of the tempo, never below one frame.
int32_t frames_of(float tempo, float frames)
{
    // Truncates, so 30 frames at tempo 1.25 give 37, not 38. At the lowest tempo, 0.25, 60 frames
    // give 15.
    const int32_t n = int32_t(std::trunc(frames * tempo));
    return n < 1 ? 1 : n;
}

Task* weapon_arm(Task* b)
{
    return guardian1_limb(b, GUARDIAN1_PTR_ARM_WEAPON);
}

// The weapon arm's state; a weapon arm the pool could not give has finished
// whatever it was asked, so nothing waits on it.
int32_t armr_state(Task* b, int32_t absent)
{
    const Task* a = weapon_arm(b);
    return a ? a->state : absent;
}

// The weapon arm's model while its state is below `below`.
AnimInstance* armr_model(Task* b, int32_t below)
{
    Task* a = weapon_arm(b);
    return a && a->state < below ? guardian1_limb_model(a) : nullptr;
}

AnimInstance* weapon_model(Task* b)
{
    Task* a = weapon_arm(b);
    return a ? static_cast<AnimInstance*>(a->ptrs[GUARDIAN1_ARMR_PTR_WEAPON]) : nullptr;
}

// The left arm and the legs, the models the body poses with itself.
void posed(Task* b, AnimInstance* out[3])
{
    static const int slots[3] = {GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_PTR_LEG_LEFT, GUARDIAN1_PTR_LEG_RIGHT};
    for (int i = 0; i < 3; i++) {
        Task* l = guardian1_limb(b, slots[i]);
        out[i] = l ? guardian1_limb_model(l) : nullptr;
    }
}

// One tween step of every model, the body last; only the body's counts.
bool step_all(Task* b, AnimInstance* armr)
{
    AnimInstance* limbs[3];
    posed(b, limbs);
    anim_tween_step(limbs[0]);
    anim_tween_step(armr);
    anim_tween_step(limbs[1]);
    anim_tween_step(limbs[2]);
    // The handlers move on to the next key when the body's tween ends, whatever the limbs report.
    // That is why they start the tweens together, with one tempo or one frame count.
    return anim_tween_step(body_model(b));
}

// Key k and a tween to the next key on the body, the left arm and the legs.
void key_and_tween(Task* b, uint16_t key)
{
    AnimInstance* limbs[3];
    posed(b, limbs);
    // The weapon arm is left out on purpose of this list: its caller keys it separately, because
    // it may be busy with a state of its own.
    const float tempo = b->floats[GUARDIAN1_FLOAT_TEMPO];
    for (AnimInstance* m : {body_model(b), limbs[0], limbs[1], limbs[2]}) {
        anim_set_key(key, m);
        anim_tween_next_key(m, tempo);
    }
}

// The stance sequence s on the body, the left arm, the legs and `armr`.
void select(Task* b, uint16_t s, AnimInstance* armr)
{
    // Asking for the sequence already in use changes nothing, so it is not restarted at key 0. For
    // example, in stance 1 with the lead at 0, a walk to the right also asks for sequence 1 and
    // goes on from the pose it has.
    if (b->anim_seq == s)
        return;
    b->anim_seq = s;
    AnimInstance* limbs[3];
    posed(b, limbs);
    for (AnimInstance* m : {body_model(b), armr, limbs[0], limbs[1], limbs[2]})
        anim_set_sequence(s, m, 0);
}

// A tween over `frames` to the sequence's key 0 on the body, the left arm, the
// legs and `armr`.
void tween_to_stance(Task* b, uint16_t sequence, int32_t frames, AnimInstance* armr)
{
    AnimInstance* limbs[3];
    posed(b, limbs);
    for (AnimInstance* m : {body_model(b), limbs[0], limbs[1], limbs[2], armr})
        anim_tween_to_key(m, sequence, 0, frames);
}

GuardianPartPose part(Task* b, int id)
{
    return guardian_part_pose(body_model(b), id);
}

int part_limit(const AnimInstance* m)
{
    // Callers spawn one effect per part, so this also bounds the effects of one frame: a model of
    // 40 parts gives 25.
    const int n = anim_current_part_count(m);
    return n < INTRO_PARTS ? n : INTRO_PARTS;
}

// ---- intro ----

void intro(Task* b)
{
    const int n = part_limit(body_model(b));
    for (int id = 0; id < n; id++) {
        // The pose is an offset from the body's position, so b->x and b->y are added. Taking 10
        // off each axis roughly centres the 19 by 19 box on the part.
        const GuardianPartPose p = part(b, id);
        fx_spawn_shatter_pieces(b->list, b->view, SHATTER_BODY, b->x + p.x - 10.0f, b->y + p.y - 10.0f, 19.0f,
                                19.0f);
    }
    play_pitched(SE_CRASH, 30.0f);
    se_play(SE_RISE, SE_PLAIN_PRIORITY);
    // The flag number comes from the gate's data: one past the table is no flag.
    const int32_t flag = b->ints[11];
    if (flag >= 0 && flag < FLAG_COUNT)
        flag_op(uint8_t(b->ints[12]), FLAG_OP_SET, uint16_t(flag));
    b->state = GUARDIAN1_EMERGE;
}

// Reached from emerge() once its second tween is over. The loop needs the limb slots from the left
// arm to the right leg to stay consecutive. Both b->anim_seq and the model get sequence 1, so
// stance() starts with its idle count instead of waiting for a tween to a new stance.
void start_fight(Task* b)
{
    b->state = GUARDIAN1_STANCE;
    for (int slot = GUARDIAN1_PTR_ARM_LEFT; slot <= GUARDIAN1_PTR_LEG_RIGHT; slot++)
        guardian1_set_limb_state(b, slot, GUARDIAN1_LIMB_FIGHT);
    b->anim_seq = STANCE_SEQUENCE;
    guardian1_heavy_landing(b);
    AnimInstance* m = body_model(b);
    const int n = part_limit(m);
    for (int id = 0; id < n; id++) {
        const GuardianPartPose p = part(b, id);
        fx_spawn_dust_cloud(b->list, b->view, DUST_STYLE, b->x + p.x - 10.0f, b->y + p.y - 10.0f, 19.0f, 19.0f,
                            DUST_GREY, DUST_GREY, DUST_GREY);
    }
    anim_set_sequence(STANCE_SEQUENCE, m, 0);
    anim_tween_next_key(m, b->floats[GUARDIAN1_FLOAT_TEMPO]);
}

// Plays two tweens of sequence 0: the one guardian1_create started from key 0, then one from key
// 1. The fight starts when the tween that began at key 1 ends.
void emerge(Task* b)
{
    AnimInstance* m = body_model(b);
    if (!anim_tween_step(m))
        return;
    if (key_of(m) == 1) {
        start_fight(b);
        return;
    }
    anim_set_key(1, m);
    anim_tween_next_key(m, b->floats[GUARDIAN1_FLOAT_TEMPO]);
}

// ---- the stance and the decision ----

void start_phase_change(Task* b, float sx, float sy)
{
    // WORK_LAST changes its meaning here: outside the phase change it holds the last action,
    // inside it is the step counter of phase_change(), which has to begin at 0.
    b->work[GUARDIAN1_WORK_LAST] = 0;
    b->state = GUARDIAN1_PHASE_CHANGE;
    const GuardianPartPose plate = part(b, GUARDIAN1_PART_PLATE);
    // The plate's position is kept relative to the scroll, so the falling plate no longer depends
    // on the body's position. phase_change() adds the scroll back when it spawns the pieces.
    b->floats[GUARDIAN1_FLOAT_PLATE_X] = b->x - sx + plate.x;
    b->floats[GUARDIAN1_FLOAT_PLATE_Y] = b->y - sy + plate.y;
    // The part's own step fields serve as the fall speed from here on, so whatever the animation
    // left in them must be cleared first.
    if (AnimPartState* p = body_model(b)->parts_by_id[GUARDIAN1_PART_PLATE]) {
        p->step_x = 0.0f;
        p->step_y = 0.0f;
    }
}


// Starts action h: 1 and 2 walk right and left, 3 and 4 are the short and long slam, 5 is the
// weapon attack and 6 waits for the cannon. The order inside matters: the sequence is selected
// first, then the arm states are set, and the tweens at the end start from the newly selected key
// 0.
void act(Task* b, int32_t h)
{
    const int32_t L = b->work[GUARDIAN1_WORK_LEAD];
    Task* arm = weapon_arm(b);
    switch (h) {
    case 1:
        se_play(SE_STEP, SE_PLAIN_PRIORITY);
        // The lead picks which of two sequences is used for the same direction, 1 or 2 to the
        // right and 4 or 3 to the left. walk() flips the lead at its end, so successive walks
        // alternate.
        select(b, L == 1 ? 2 : 1, armr_model(b, GUARDIAN1_ARMR_AIM));
        b->state = GUARDIAN1_WALK_RIGHT;
        break;
    case 2:
        play_pitched(SE_STEP, -30.0f);
        select(b, L == 1 ? 3 : 4, armr_model(b, GUARDIAN1_ARMR_AIM));
        b->state = GUARDIAN1_WALK_LEFT;
        break;
    case 3:
    case 4:
        play_pitched(SE_STEP, -75.0f);
        select(b, h == 3 ? SLAM_SHORT_SEQUENCE : SLAM_LONG_SEQUENCE, armr_model(b, GUARDIAN1_ARMR_AIM));
        if (arm)
            arm->work[GUARDIAN1_ARMR_WORK_HOLD] = 0;
        guardian1_set_limb_state(b, GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_ARM_SLAM);
        b->state = h == 3 ? GUARDIAN1_SLAM_SHORT : GUARDIAN1_SLAM_LONG;
        break;
    case 5: {
        play_pitched(SE_STEP, -20.0f);
        // This bound lets the weapon arm's model through for practically any state, unlike the
        // other actions, which leave the arm alone once it is aiming or beyond.
        select(b, WEAPON_SEQUENCE, armr_model(b, 0x7FFFFFFF));
        AnimInstance* w = weapon_model(b);
        anim_set_sequence(0, w, 0);
        anim_tween_next_key(w, b->floats[GUARDIAN1_FLOAT_TEMPO]);
        if (arm) {
            // The angle of the weapon's part 0 is saved before the arm enters its aiming state, so
            // the value is there when that state first runs.
            arm->floats[GUARDIAN1_ARMR_FLOAT_AIM] = guardian_part_pose(w, 0).angle;
            arm->state = GUARDIAN1_ARMR_AIM;
        }
        b->state = GUARDIAN1_WEAPON_ATTACK;
        break;
    }
    case 6:
        if (arm)
            arm->work[GUARDIAN1_ARMR_WORK_HOLD] = 0;
        b->state = GUARDIAN1_CANNON_WAIT;
        break;
    default:
        break;
    }
    b->work[GUARDIAN1_WORK_LAST] = h;
    // Action 6 leaves the body in its pose, so no tween is started for it. The action is still
    // recorded above, as it is for a value outside 1 to 6.
    if (h < 1 || h > 5)
        return;
    AnimInstance* limbs[3];
    posed(b, limbs);
    const float tempo = b->floats[GUARDIAN1_FLOAT_TEMPO];
    for (AnimInstance* m : {body_model(b), armr_model(b, GUARDIAN1_ARMR_THROW), limbs[0], limbs[1], limbs[2]})
        anim_tween_next_key(m, tempo);
}

// Has two parts. While b->anim_seq differs from the model's sequence, a tween to a new stance is
// running and is stepped to its end. Once they agree, frames are counted up to the idle length and
// the next action is decided.
void stance(Task* b, float sx, float sy)
{
    AnimInstance* m = body_model(b);
    // tween_to_stance() leaves the model on its old sequence while b->anim_seq already names the
    // new one, and this mismatch marks the tween as unfinished. Setting the sequence on the models
    // below closes it.
    if (m && b->anim_seq != m->sequence) {
        if (!step_all(b, armr_model(b, GUARDIAN1_ARMR_THROW)))
            return;
        AnimInstance* limbs[3];
        posed(b, limbs);
        if (AnimInstance* a = armr_model(b, GUARDIAN1_ARMR_THROW)) {
            anim_set_sequence(b->anim_seq, a, 0);
            // The weapon arm returns to its fighting state only now, when the stance is reached,
            // and not when the attack handler hands over to this state.
            weapon_arm(b)->state = GUARDIAN1_LIMB_FIGHT;
        }
        for (AnimInstance* l : {m, limbs[0], limbs[1], limbs[2]})
            anim_set_sequence(b->anim_seq, l, 0);
        b->work[GUARDIAN1_WORK_FRAMES] = 0;
        // Tested only on the frame a stance is reached, so a life threshold crossed during an
        // attack or while idling waits for the next return to a stance. The defeat is tested first
        // and so wins over the phase change.
        if (b->life < 1)
            b->state = GUARDIAN1_DEFEAT;
        else if (b->work[GUARDIAN1_WORK_PHASE] == 1)
            start_phase_change(b, sx, sy);
        return;
    }
    // With an idle length of 60, the decision falls on the 61st frame in the stance.
    if (++b->work[GUARDIAN1_WORK_FRAMES] <= b->work[GUARDIAN1_WORK_IDLE])
        return;
    b->work[GUARDIAN1_WORK_FRAMES] = 0;
    act(b, guardian1_decide(b, sx));
}

// ---- walks ----

void walk(Task* b, bool right)
{
    AnimInstance* m = body_model(b);
    const uint16_t last = right ? RIGHT_LAST_KEY : LEFT_LAST_KEY;
    const float tempo = b->floats[GUARDIAN1_FLOAT_TEMPO];
    const float dir = right ? 1.0f : -1.0f;
    const uint16_t key = key_of(m);
    // Keys below the last one share one speed, and the body also moves on the frame a key ends.
    // The last key has a speed of its own and does not move the body on the frame it ends, since
    // the landing starts there.
    if (key < last) {
        AnimInstance* armr = armr_model(b, GUARDIAN1_ARMR_AIM);
        if (step_all(b, armr)) {
            key_and_tween(b, uint16_t(key + 1));
            anim_set_key(uint16_t(key + 1), armr);
            anim_tween_next_key(armr, tempo);
        }
        b->x += dir * b->floats[right ? GUARDIAN1_FLOAT_RIGHT_SPEED : GUARDIAN1_FLOAT_LEFT_SPEED];
        return;
    }
    if (!step_all(b, armr_model(b, right ? GUARDIAN1_ARMR_THROW : GUARDIAN1_ARMR_AIM))) {
        b->x += dir * b->floats[right ? GUARDIAN1_FLOAT_RIGHT_LAST : GUARDIAN1_FLOAT_LEFT_LAST];
        return;
    }
    const uint16_t end_key = uint16_t(last + 1);
    AnimInstance* limbs[3];
    posed(b, limbs);
    AnimInstance* armr = armr_model(b, GUARDIAN1_ARMR_AIM);
    for (AnimInstance* l : {m, limbs[0], limbs[1], limbs[2], armr})
        anim_set_key(end_key, l);
    int32_t& L = b->work[GUARDIAN1_WORK_LEAD];
    // Flipping the lead before choosing the stance makes the new sequence differ from the one just
    // walked, which stance() needs in order to see the tween. A walk right with lead 0 plays
    // sequence 1, sets the lead to 1 and lands in stance 2; a walk left with lead 0 plays 4 and
    // lands in 3.
    L = L == 1 ? 0 : 1;
    b->anim_seq = right ? (L == 1 ? 2 : 1) : (L == 1 ? 3 : 4);
    tween_to_stance(b, b->anim_seq, frames_of(tempo, right ? 60.0f : 30.0f), armr);
    if (right)
        guardian1_heavy_landing(b);
    else
        guardian1_light_landing(b);
    b->state = GUARDIAN1_STANCE;
}

// ---- slams ----

void slam_key_effects(Task* b, uint16_t k)
{
    switch (k) {
    case 3:
        play_pitched(SE_STEP, 100.0f);
        se_play(SE_SWING, SE_PLAIN_PRIORITY);
        break;
    case 4: {
        se_play(SE_LANDING, SE_PLAIN_PRIORITY);
        play_pitched(SE_CRASH, -37.5f);
        rumble(b->list, 20);
        guardian1_heavy_landing(b);
        Task* arm = guardian1_limb(b, GUARDIAN1_PTR_ARM_LEFT);
        const AnimInstance* am = arm ? guardian1_limb_model(arm) : nullptr;
        // The fist belongs to the left arm's model, so the debris is skipped when the arm or that
        // part is absent, while the sounds and the landing still happen.
        if (const AnimPartState* fist = am ? am->parts_by_id[GUARDIAN1_ARM_PART_FIST] : nullptr)
            guardian1_slam_debris(fist, b, b->ints[14]);
        break;
    }
    case 6:
        play_pitched(SE_STEP, 50.0f);
        break;
    case 7:
        se_play(SE_SWING, SE_PLAIN_PRIORITY);
        break;
    case 14:
        play_pitched(SE_HEAVY, 75.0f, 125.0f / 127.0f);
        break;
    default:
        break;
    }
}

// Serves both slams, which differ only in the sequence act() selected. Nothing changes until the
// body's tween ends; then every model takes the next key, up to key 16, from which the tween back
// to stance 1 starts.
void slam(Task* b)
{
    AnimInstance* m = body_model(b);
    const float tempo = b->floats[GUARDIAN1_FLOAT_TEMPO];
    AnimInstance* armr = armr_model(b, GUARDIAN1_ARMR_AIM);
    const uint16_t key = key_of(m);
    if (!step_all(b, armr))
        return;
    AnimInstance* limbs[3];
    posed(b, limbs);
    if (key >= SLAM_LAST_KEY) {
        for (AnimInstance* l : {m, limbs[0], limbs[1], limbs[2]})
            anim_set_key(SLAM_LAST_KEY + 1, l);
        b->anim_seq = STANCE_SEQUENCE;
        tween_to_stance(b, STANCE_SEQUENCE, frames_of(tempo, 60.0f), armr);
        guardian1_set_limb_state(b, GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_LIMB_FIGHT);
        b->state = GUARDIAN1_STANCE;
        return;
    }
    const uint16_t k = uint16_t(key + 1);
    anim_set_key(k, m);
    // The left arm takes key k before slam_key_effects() runs, because key 4 reads the arm's fist
    // part to place the debris.
    anim_set_key(k, limbs[0]);
    anim_tween_next_key(limbs[0], tempo);
    slam_key_effects(b, k);
    // While the arm is raised from the floor (keys 7..13) the defeat waits.
    if ((k < 7 || k > 13) && b->life < 1) {
        b->work[GUARDIAN1_WORK_FRAMES] = 0;
        b->state = GUARDIAN1_DEFEAT;
    }
    anim_set_key(k, armr);
    anim_tween_next_key(armr, tempo);
    for (AnimInstance* l : {limbs[1], limbs[2]})
        anim_set_key(k, l);
    for (AnimInstance* l : {m, limbs[1], limbs[2]})
        anim_tween_next_key(l, tempo);
}

// ---- the weapon attack ----

void weapon_attack(Task* b)
{
    AnimInstance* m = body_model(b);
    const float tempo = b->floats[GUARDIAN1_FLOAT_TEMPO];
    AnimInstance* armr = armr_model(b, 0x7FFFFFFF);
    AnimInstance* limbs[3];
    posed(b, limbs);
    const uint16_t key = key_of(m);
    if (key >= 2) {
        // From key 2 on the body holds still and waits for the weapon arm to come back from its
        // throw to the aiming state. If the arm is absent, AIM is returned as its state and the
        // body goes on at once.
        if (armr_state(b, GUARDIAN1_ARMR_AIM) != GUARDIAN1_ARMR_AIM)
            return;
        b->anim_seq = 2;
        tween_to_stance(b, 2, frames_of(tempo, 60.0f), armr);
        b->state = GUARDIAN1_STANCE;
        return;
    }
    if (!step_all(b, armr))
        return;
    for (AnimInstance* l : {m, armr, limbs[0], limbs[1], limbs[2]})
        anim_set_key(uint16_t(key + 1), l);
    if (key == 0) {
        for (AnimInstance* l : {m, armr, limbs[0], limbs[1], limbs[2]})
            anim_tween_next_key(l, tempo);
        return;
    }
    // Only the tween from key 1 to key 2 gets this far. The weapon's own tween and the throwing
    // state start together here, and from then on this handler waits at its top.
    anim_tween_next_key(weapon_model(b), tempo);
    if (Task* arm = weapon_arm(b))
        arm->state = GUARDIAN1_ARMR_THROW;
}

// ---- the phase change ----

void phase_change(Task* b, float sx, float sy)
{
    // Works through three steps: 0 drops the plate, 1 pauses, and any later value is the step that
    // breaks the weapon and brings in the cannon. Step and frame count are references into work,
    // so writing them is what moves the sequence on.
    int32_t& step = b->work[GUARDIAN1_WORK_LAST];
    int32_t& frames = b->work[GUARDIAN1_WORK_FRAMES];
    if (step == 0) {
        float& y = b->floats[GUARDIAN1_FLOAT_PLATE_Y];
        AnimPartState* plate = body_model(b)->parts_by_id[GUARDIAN1_PART_PLATE];
        if (plate) {
            // The speed grows by 0.25 a frame and reaches its limit of 8 after 32 frames, by which
            // time the plate has fallen 132 units. A turn that starts at 0 stops after 94 steps,
            // at 70.5.
            if (plate->step_y < PLATE_FALL_MAX)
                plate->step_y += PLATE_FALL_STEP;
            y += plate->step_y;
            if (y <= GUARDIAN1_FLOOR_Y && plate->angle < PLATE_TURN_MAX)
                plate->angle += PLATE_TURN;
        } else {
            // Without a plate part there is nothing to drop, so the height is put just past the
            // floor and the landing follows in the same frame.
            y = GUARDIAN1_FLOOR_Y + 1.0f;
        }
        if (y <= GUARDIAN1_FLOOR_Y)
            return;
        y = GUARDIAN1_FLOOR_Y;
        fx_spawn_shatter_pieces(BOSSROOM_GUARDIAN_LIST, b->view, SHATTER_PLATE,
                                b->floats[GUARDIAN1_FLOAT_PLATE_X] + sx - 15.0f, sy + 430.0f, 30.0f, 20.0f);
        play_pitched(SE_PLATE_DOWN, -75.0f);
        play_pitched(SE_CRASH, 125.0f, 122.0f / 127.0f);
        step = 1;
        frames = 0;
        return;
    }
    Task* arml = guardian1_limb(b, GUARDIAN1_PTR_ARM_LEFT);
    Task* armr = weapon_arm(b);
    if (step == 1) {
        if (++frames <= PLATE_STEPS_DONE)
            return;
        // Phase 2 is what makes glow_pulse() run and makes guardian1_hit() take life without the
        // lower limit, so the second half of the fight begins here, before the weapon has broken.
        b->work[GUARDIAN1_WORK_PHASE] = 2;
        frames = 0;
        b->work[GUARDIAN1_WORK_GLOW_ALPHA] = 255;
        for (Task* a : {arml, armr})
            if (a) {
                a->work[GUARDIAN1_LIMB_WORK_PHASE] = 1;
                a->work[GUARDIAN1_LIMB_WORK_GLOW_ALPHA] = 255;
            }
        play_pitched(SE_GLOW, -37.5f);
        step = 2;
        return;
    }
    ++frames;
    // The frame count was reset on entering this step, so the weapon breaks on frame 30 and the
    // step ends on frame 61.
    if (frames == WEAPON_SHATTER_AT) {
        if (armr) {
            armr->work[GUARDIAN1_LIMB_WORK_PHASE] = 2;
            anim_set_sequence(1, weapon_model(b), 0);
            const GuardianPartPose p = guardian_part_pose(guardian1_limb_model(armr), GUARDIAN1_ARMR_PART_WEAPON);
            fx_spawn_shatter_pieces(BOSSROOM_GUARDIAN_LIST, b->view, SHATTER_WEAPON, b->x + p.x - 19.0f,
                                    b->y + p.y - 29.0f, 38.0f, 58.0f);
        }
        se_play(SE_CRASH, SE_PLAIN_PRIORITY);
    }
    if (frames <= PHASE_CHANGE_END)
        return;
    frames = 0;
    float& tempo = b->floats[GUARDIAN1_FLOAT_TEMPO];
    // ints[8] is a percentage of the current tempo: 80 turns 1.25 into 1.0, which is faster. Zero
    // or less leaves the tempo as it is.
    if (b->ints[8] > 0)
        tempo *= float(b->ints[8]) / 100.0f;
    if (tempo < TEMPO_MIN)
        tempo = TEMPO_MIN;
    // The speeds and the idle length derive from the tempo, so they are worked out again before
    // the idle length is used below, for the arm's tween and the frame count.
    guardian1_apply_tempo(b);
    if (armr) {
        armr->anim_seq = CANNON_FRAME;
        armr->state = GUARDIAN1_ARMR_CANNON;
        armr->floats[GUARDIAN1_LIMB_FLOAT_TEMPO] = tempo;
        anim_tween_to_key(guardian1_limb_model(armr), CANNON_SEQUENCE, 0, b->work[GUARDIAN1_WORK_IDLE]);
    }
    play_pitched(SE_STEP, -100.0f, 115.0f / 127.0f);
    step = 6;
    // Filling the counter to the idle length makes the next frame in the stance decide at once: at
    // tempo 1.0 it goes from 60 to 61. WORK_LAST becomes 6, the code of the cannon action.
    frames = b->work[GUARDIAN1_WORK_IDLE];
    b->state = GUARDIAN1_STANCE;
}

// ---- the defeat ----

void glow_pulse(Task* b)
{
    if (b->work[GUARDIAN1_WORK_PHASE] <= 1)
        return;
    // The variant flips on every third frame.
    if (++b->work[GUARDIAN1_WORK_GLOW_COUNT] > 2) {
        b->work[GUARDIAN1_WORK_GLOW_VARIANT] ^= 1;
        b->work[GUARDIAN1_WORK_GLOW_COUNT] = 0;
    }
    int32_t& alpha = b->work[GUARDIAN1_WORK_GLOW_ALPHA];
    int32_t& dir = b->work[GUARDIAN1_WORK_GLOW_DIR];
    // Relies on the order of the state codes: any state numbered above the defeat fades the glow
    // out, from 255 to 0 in 17 frames. Otherwise the alpha swings between 255 and 200 in steps of
    // 5, 11 frames each way.
    if (b->state > GUARDIAN1_DEFEAT) {
        alpha = alpha > 15 ? alpha - 15 : 0;
    } else if (dir == 0) {
        alpha -= 5;
        if (alpha <= 200) {
            alpha = 200;
            dir = 1;
        }
    } else {
        alpha += 5;
        if (alpha > 250) {
            alpha = 255;
            dir = 0;
        }
    }
}

}  // namespace

// ================================================================ shared

Task* guardian1_limb(Task* b, int slot)
{
    // The serial stored at creation is paired with the pointer. The index slot - 1 matches what
    // guardian1_create wrote only while the left arm's slot is 1 and the serials lie in slot
    // order. Callers must expect null.
    return TaskRef(b->ptrs[slot], b->work[GUARDIAN1_WORK_LIMB_SERIAL + slot - 1]).get();
}

void guardian1_set_limb_state(Task* b, int slot, int32_t state)
{
    if (Task* l = guardian1_limb(b, slot))
        l->state = state;
}

AnimInstance* guardian1_limb_model(Task* l)
{
    return static_cast<AnimInstance*>(l->ptrs[GUARDIAN1_LIMB_PTR_MODEL]);
}

// The way back from a limb to its body, through the pointer and serial kept in the limb. It can be
// null, just as guardian1_limb() can.
Task* guardian1_body_of(Task* l)
{
    return TaskRef(l->ptrs[GUARDIAN1_LIMB_PTR_BODY], l->work[GUARDIAN1_LIMB_WORK_SERIAL]).get();
}

// ================================================================ body

void guardian1_create(Task* b)
{
    guardian_start_free();
    guardian1_init_sprite(b);
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    b->depth = object_depth_base + DEPTH_OFFSET;
    b->z = float(int16_t(b->depth));
    b->layer = LAYER;
    b->update_fn = guardian1_update;
    b->after_hit_fn = guardian1_hit;
    b->queue_draw_fn = drawq_enqueue_layered;
    b->draw_fn = guardian1_draw;
    b->post_update_fn = guardian1_register_hitboxes;
    b->destroy_fn = guardian7_release;
    b->life = b->ints[1];
    b->orient = 0;
    b->anim_seq = 0;
    b->state = GUARDIAN1_INTRO;

    // Level 2 gives 1.0 and level 5 gives 0.25; from there on the lower limit holds, so higher
    // levels are no faster.
    float tempo = 1.5f - 0.25f * float(b->ints[0]);
    if (tempo < TEMPO_MIN)
        tempo = TEMPO_MIN;
    b->floats[GUARDIAN1_FLOAT_TEMPO] = tempo;
    AnimInstance* m = anim_create(GUARDIAN1_SET_BODY);
    anim_set_sequence(0, m, 0);
    anim_tween_next_key(m, tempo);
    b->ptrs[GUARDIAN1_PTR_MODEL] = m;
    b->x = sx + BODY_X;
    b->y = sy + BODY_Y;

    // Has to come before the limbs and the proxy are made, since their serials are stored in this
    // array.
    for (int32_t& w : b->work)
        w = 0;
    // The order must match the pointer slots, which start at the left arm: left arm, weapon arm,
    // left leg, right leg.
    static const TaskFn limbs[4] = {guardian1_arml_create, guardian1_armr_create, guardian1_legl_create,
                                    guardian1_legr_create};
    for (int i = 0; i < 4; i++) {
        world_spawn_at(b->x, b->y);
        task_push_ptr(b);
        task_push_float(tempo);
        Task* l = slot_spawn(GUARDIAN1_LIMB_LIST, limbs[i]);
        b->ptrs[GUARDIAN1_PTR_ARM_LEFT + i] = l;
        b->work[GUARDIAN1_WORK_LIMB_SERIAL + i] = int32_t(l->serial);
    }
    Task* proxy = obj_attach_follower(b);
    b->ptrs[GUARDIAN1_PTR_PROXY] = proxy;
    b->work[GUARDIAN1_WORK_PROXY_SERIAL] = proxy ? int32_t(proxy->serial) : 0;
    guardian1_keep_in_slot6(b, nullptr);

    for (int f : {1, 2, 3, 4, 5, 6, 8, 9})
        b->floats[f] = 0.0f;
    b->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    b->work[GUARDIAN1_WORK_IDLE] = INITIAL_IDLE;
    guardian1_apply_tempo(b);
}

// Turns the tempo into walking speeds and the idle length, and must be called after each change of
// the tempo. Each speed is a distance over a frame count that grows with the tempo: at 1.0 the
// walk right makes 34 units in 22 frames, about 1.55 a frame, and at 0.5 twice that speed. The
// idle length is 60 at 1.0 and 75 at 1.25.
void guardian1_apply_tempo(Task* b)
{
    const float t = b->floats[GUARDIAN1_FLOAT_TEMPO];
    const auto per = [](float a, float d) { return a / (d <= 0.0f ? 1.0f : d); };
    b->floats[GUARDIAN1_FLOAT_RIGHT_SPEED] = per(34.0f, 22.0f * t);
    b->floats[GUARDIAN1_FLOAT_RIGHT_LAST] = per(40.0f, 5.0f * t);
    b->floats[GUARDIAN1_FLOAT_LEFT_SPEED] = per(53.0f, 32.0f * t);
    b->floats[GUARDIAN1_FLOAT_LEFT_LAST] = per(14.0f, 20.0f * t);
    b->work[GUARDIAN1_WORK_IDLE] = int32_t(int16_t(std::trunc(60.0f * t)));
}

bool guardian1_update(Task* b)
{
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    // guardian1_hit() only raises this flag; the switch to the defeat happens here, so the first
    // defeat step runs in this same update. The flag is cleared at once, which keeps the slow-down
    // from starting again.
    if (b->work[GUARDIAN1_WORK_DEFEAT] == 1) {
        guardian_defeat_slow();
        b->work[GUARDIAN1_WORK_DEFEAT] = 0;
        b->state = GUARDIAN1_DEFEAT;
        // Stops the body's hit boxes from being registered during the defeat; the left arm and the
        // legs lose their own post-update step as well.
        b->post_update_fn = nullptr;
        for (int slot : {GUARDIAN1_PTR_ARM_LEFT, GUARDIAN1_PTR_LEG_LEFT, GUARDIAN1_PTR_LEG_RIGHT})
            if (Task* l = guardian1_limb(b, slot))
                l->post_update_fn = nullptr;
    }
    switch (b->state) {
    case GUARDIAN1_INTRO: intro(b); break;
    case GUARDIAN1_EMERGE: emerge(b); break;
    case GUARDIAN1_STANCE: stance(b, sx, sy); break;
    case GUARDIAN1_WALK_RIGHT: walk(b, true); break;
    case GUARDIAN1_WALK_LEFT: walk(b, false); break;
    case GUARDIAN1_SLAM_SHORT:
    case GUARDIAN1_SLAM_LONG: slam(b); break;
    case GUARDIAN1_WEAPON_ATTACK: weapon_attack(b); break;
    case GUARDIAN1_PHASE_CHANGE: phase_change(b, sx, sy); break;
    case GUARDIAN1_CANNON_WAIT:
        if (armr_state(b, GUARDIAN1_ARMR_CANNON) == GUARDIAN1_ARMR_CANNON) {
            b->work[GUARDIAN1_WORK_FRAMES] = 0;
            b->state = GUARDIAN1_STANCE;
        }
        break;
    default:
        // When the defeat handler returns false, the update ends with false too and neither the
        // limbs nor the glow are touched again.
        if (!guardian1_defeat_update(b, sx))
            return false;
        break;
    }
    // Runs after the state handler, so the limbs take the x the body has moved to in this same
    // frame. Only x is passed on.
    for (int slot = GUARDIAN1_PTR_ARM_LEFT; slot <= GUARDIAN1_PTR_LEG_RIGHT; slot++)
        if (Task* l = guardian1_limb(b, slot))
            l->x = b->x;
    glow_pulse(b);
    return true;
}

// Damage is read from the proxy, not from the body. Before phase 2 a hit lights the plate's flash
// and life cannot pass below ints[7]; from phase 2 on it tints the body and can end the fight.
bool guardian1_hit(Task* b)
{
    uint8_t(&c)[4][4] = b->sprite.corner_colours;
    // A wound sets the four corners to 255 together, so the first one stands for them all. 255 is
    // 17 steps of 15, so the fade lands exactly on 0 and does not wrap.
    if (c[0][0] != 0)
        for (auto& corner : c)
            corner[0] = uint8_t(corner[0] - 15);
    int32_t& flash = b->work[GUARDIAN1_WORK_FLASH];
    if (flash > 0)
        flash -= 15;
    Task* proxy = TaskRef(b->ptrs[GUARDIAN1_PTR_PROXY], b->work[GUARDIAN1_WORK_PROXY_SERIAL]).get();
    // With no life left the damage counts as 0, so the defeat calls at the end cannot run a second
    // time.
    const int32_t d = b->life >= 1 && proxy ? proxy->damage : 0;
    if (d < 1) {
        if (b->attack_hit == 1)
            se_play(SE_ARMOUR, SE_PLAIN_PRIORITY);
        return true;
    }
    b->life -= d;
    if (b->work[GUARDIAN1_WORK_PHASE] < 2) {
        flash = 255;
        const GuardianPartPose p = part(b, GUARDIAN1_PART_PLATE);
        fx_spawn_hit_spark(proxy, b->x + p.x - 17.0f, b->y + p.y - 25.0f, 33.0f, 50.0f, 1);
        // With ints[7] at 50, a blow of 20 at life 60 gives 40, which is raised to 50 and sets
        // phase 1. Landing exactly on 50 does not; the next blow does. Phase 1 is only a request,
        // which stance() picks up.
        if (b->life < b->ints[7]) {
            b->life = b->ints[7];
            b->work[GUARDIAN1_WORK_PHASE] = 1;
            b->work[GUARDIAN1_WORK_LAST] = 0;
            se_play(SE_THRESHOLD, SE_PLAIN_PRIORITY);
        } else {
            se_play(SE_ARMOURED_HIT, SE_PLAIN_PRIORITY);
        }
        return true;
    }
    for (auto& corner : c)
        corner[0] = 255;
    const GuardianPartPose p = part(b, GUARDIAN1_PART_CORE);
    fx_spawn_hit_spark(proxy, b->x + b->floats[GUARDIAN1_FLOAT_RIGHT_SPEED] + p.x - 16.0f, b->y + p.y - 24.0f, 41.0f,
                       40.0f, 1);
    if (b->life >= 1) {
        se_play(SE_WOUNDED, SE_PLAIN_PRIORITY);
        return true;
    }
    guardian_defeat_blow();
    guardian_defeat_music();
    guardian_defeat_lock();
    b->work[GUARDIAN1_WORK_DEFEAT] = 1;
    return true;
}

// ================================================================ landings

namespace {

// n rocks spread over the screen's width in cells of 600 / n, from the right.
void rocks(Task* b, int32_t n)
{
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    // n must be at least 1. With n = 4 the cells are 150 wide: k = 4 starts at 620 from the scroll
    // and k = 1 at 170, and the random part moves a rock by up to one cell to the right.
    const int32_t c = 600 / n;
    for (int32_t k = n; k >= 1; k--) {
        const float x = sx + 20.0f + float(k * c) + float(rng_below(101) * c / 100);
        world_spawn_at(x, sy + 40.0f);
        task_push_int(ROCK);
        task_push_int(b->ints[13]);
        task_push_int(b->ints[14]);
        task_push_float(0.0f);
        task_push_float(0.0f);
        slot_spawn(BOSSROOM_GUARDIAN_LIST, guardian1_debris_create);
    }
}

// The generator's next draw before its final modulo.
int32_t draw_raw()
{
    return rng_hash_mod(rng_next(), 32767);
}

}  // namespace

// Shared by the start of the fight, the end of a walk right and a slam's blow. The two low bits of
// the draw add 0 to 3, so 3 to 6 rocks fall.
void guardian1_heavy_landing(Task* b)
{
    play_pitched(SE_HEAVY, -157.5f);
    fade_start_shake_xy(20, 0.0f, 1.0f, 5);
    rumble(RUMBLE_LIST, 20);
    rocks(b, 3 + (draw_raw() & 3));
}

// Ends a walk to the left, with a shake and rumble of 5 frames instead of 20 and only 1 or 2
// rocks.
void guardian1_light_landing(Task* b)
{
    play_pitched(SE_LANDING, -42.5f, 110.0f / 127.0f);
    play_pitched(SE_HEAVY, -142.5f, 122.0f / 127.0f);
    fade_start_shake_xy(5, 0.0f, 1.0f, 5);
    rumble(RUMBLE_LIST, 5);
    rocks(b, 1 + (draw_raw() & 1));
}

void guardian1_slam_debris(const AnimPartState* p, Task* b, int32_t damage)
{
    for (int i = 0; i < 4; i++) {
        // The angle lies between 285 and 315 degrees. As y grows downwards, the pieces fly up and
        // to the right: 300 degrees at speed 5 gives about 2.5 across and -4.33 down.
        const float a = (285.0f + float(rng_below(101)) * 0.3f) * G1_PI / 180.0f;
        world_spawn_at(b->x + p->x, b->y + p->y);
        task_push_int(PIECE);
        task_push_int(b->ints[14]);
        task_push_int(damage);
        task_push_float(5.0f * std::cos(a));
        task_push_float(5.0f * std::sin(a));
        slot_spawn(BOSSROOM_GUARDIAN_LIST, guardian1_debris_create);
    }
}
