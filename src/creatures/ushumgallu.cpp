/*
 * Drives a hovering creature made of a body, a head and a tail, and the shots it fires: fireballs
 * from the head, a homing orb and a floor bomb from the tail. It glides in from above, makes three
 * attacks at a station, then turns and glides to the other side. The tail is a separate task that
 * the creature moves and animates. One work timer serves each state in turn, so a state zeroes it
 * before handing over. Shots get their parameters through values pushed just before the spawn, and
 * the tail's charges follow the tip until launch.
 */
#include "creatures/ushumgallu.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/gozu_mezu.h"
#include "creatures/pattern.h"
#include "creatures/walking_villager.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr float DEGREE = float(PI / 180.0);
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

// The pace from the strength level: a = 1.75 - 0.25 (s + 1); s above 5 would make
// it 0 or less, and the wing step divides by it.
constexpr float PACE_BASE = 1.75f, PACE_STEP = 0.25f;
constexpr int32_t LEVEL_TOP = 5;
constexpr float TURN_FRAMES = 10.0f, GAP_FRAMES = 12.0f, TAIL_WAIT_FRAMES = 10.0f, RECOVERY_FRAMES = 20.0f;
constexpr float WING_QUARTER = 90.0f, WING_PACE = 16.0f;
constexpr float PHASE_START = 180.0f, PHASE_CAP_RAISED = 270.0f, PHASE_CAP = 360.0f;
constexpr float BOB = 26.0f;

// The entry above the screen, the approach to a station.
constexpr float ENTRY_X = 380.0f, ENTRY_Y = -300.0f;
// Each step covers a 40th of the distance left, so the gap shrinks by a factor of 0.975 and would
// only creep toward 0. ARRIVED ends that: it is a squared distance, about 0.32 px. From 400 px
// away the approach takes about 283 frames.
constexpr float APPROACH = 0.025f, ARRIVED = 0.1f;
// It must differ from 0 and 1, the two values the timer takes while the defeat plays out.
constexpr int32_t DYING_FIRST = 255;  // the timer's mark of the first defeated update
constexpr int32_t DYING_TWEEN = 30;

struct Sound {
    int id, priority;
    float volume, pitch;
};
constexpr Sound SOUND_WINGS = {157, 15, 1.0f, -200.0f};
constexpr Sound SOUND_FADE_LOW = {138, 15, 1.0f, -175.0f};
constexpr Sound SOUND_FADE_ROAR = {85, 15, 120.0f / 127.0f, -175.0f};
constexpr Sound SOUND_BREATH = {9, 14, 87.0f / 127.0f, 50.0f};
constexpr Sound SOUND_BREATH_ROAR = {158, 14, 92.0f / 127.0f, -300.0f};
constexpr Sound SOUND_CHARGE = {113, 15, 1.0f, -75.0f};
constexpr Sound SOUND_ORB_LAUNCH = {52, 15, 1.0f, -325.0f};
constexpr Sound SOUND_BOMB_LAUNCH = {71, 15, 1.0f, -200.0f};
constexpr int SOUND_DEFEATED = 8, SOUND_SHIELD = 6;

// The armour: body parts that are weapon targets and hurt on contact.
struct PartBox {
    uint8_t part;
    CreatureRect rect;  // about the part
};
// Parts are looked up by id in the body model only, and a part absent from the current pose gives
// no box. Each rectangle is offset from the part's position, so {-20, -25, 39, 50} starts 20 px
// left of it and 25 px above.
constexpr PartBox ARMOUR[] = {
    {0, {-20, -25, 39, 50}}, {1, {-15, -25, 29, 50}}, {2, {-20, -15, 39, 30}},
    {3, {-20, -15, 39, 30}}, {10, {-15, -20, 30, 40}}, {13, {-15, -20, 30, 40}},
};
constexpr CreatureRect HEAD_BOX = {-30, -30, 60, 60};

// The payout.
constexpr float DROP_Y = 140.0f, DROP_WIDTH = 360.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr int BODY_RISING_LAST = 32, TAIL_RISING_FIRST = 2, TAIL_RISING_LAST = 7, RISING_VARIANTS = 4;

// The attacks.
constexpr float TIP_OUT = 20.0f, MOUTH_OUT = 40.0f;
constexpr float BREATH_SPEED_STEP = 2.28f, BREATH_SCALE = 0.8f, BREATH_GROWTH_STEP = 0.0035f;
constexpr float BREATH_SPIN = 18.0f, BREATH_HALF = 59.0f, BREATH_BOX = 60.0f;
constexpr int32_t BREATH_LAYER = 10, BREATH_ATTRIBUTE = 2;
constexpr float WIDE_ABOVE = -110.0f, WIDE_BELOW = 590.0f;
constexpr float ORB_SPEED_STEP = 1.05f, ORB_HEADING = 90.0f, ORB_TURN = 3.0f;
constexpr float CHARGE_SCALE = 0.5f, CHARGE_GROWTH = 0.015f, CHARGE_SPIN = 6.0f, CHARGE_HALF = 30.0f;
// SHOT_GONE_BELOW has to stay above SHOT_FADE: the fade subtracts 15 from a byte only when the
// alpha is at least 16, so the result is 1 or more and cannot wrap round to a high alpha.
constexpr int CHARGE_FADE_IN = 5, SHOT_FADE = 15, SHOT_GONE_BELOW = 16, ORB_BOXES_FROM = 100;
constexpr int32_t ORB_FLIGHT = 1200, ORB_LAYER = 3, ORB_ATTRIBUTE = 8;
constexpr int32_t BOMB_LAYER = 4, BOMB_LAUNCH_DEPTH = 6, CHARGE_DEPTH = 3;
constexpr float BOMB_SPEED_STEP = 3.45f;
constexpr CreatureRect CHARGE_BOX = {-20, -20, 39, 39};
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
// The floor columns: 20 px apart from screen x 60 on the floor line.
constexpr int32_t COLUMN_WIDTH = 20, COLUMN_FIRST_X = 60, COLUMN_LOW = 40, COLUMN_HIGH = 560, COLUMN_NEAR = 10;
constexpr float FLOOR_LINE = 440.0f;
constexpr int32_t FLAG_LAST = FLAG_COUNT - 1;

void play(Sound s)
{
    se_play_entry(se_entry_for_id(s.id), s.id, s.priority, s.volume, s.pitch, 0.5f);
}

AnimInstance* instance(const Task* t, int ptr)
{
    return static_cast<AnimInstance*>(t->ptrs[ptr]);
}

// The tail object while it lives (a full pool gave none).
Task* tail_of(const Task* t)
{
    // The pointer is paired with the serial stored at creation, so a tail that has ended is not
    // mistaken for whatever uses its place later. Callers ask again each time and must accept
    // null.
    return TaskRef(t->ptrs[USHUMGALLU_PTR_TAIL], t->work[USHUMGALLU_WORK_TAIL_SERIAL]).get();
}
AnimInstance* tail_model(const Task* t)
{
    const Task* tail = tail_of(t);
    return tail ? instance(tail, 1) : nullptr;
}

float pace(const Task* t)
{
    return t->floats[USHUMGALLU_FLOAT_PACE];
}
float bob(const Task* t)
{
    return t->floats[USHUMGALLU_FLOAT_BOB];
}
// Side 1 sends the next turn to the right station, side 0 to the left. It also picks the second
// family of each hover, lunge and turn pair, the fireball's spread and the direction the shots
// spin. It flips in the middle of a turn, not at its end.
int32_t side(const Task* t)
{
    return t->work[USHUMGALLU_WORK_SIDE];
}

// One key of an instance: when its move is over, the next key and a move toward
// the one after. True when the key changed.
bool key_step(AnimInstance* m, float speed)
{
    if (!anim_tween_step(m))
        return false;
    anim_set_key(uint16_t(m->key + 1), m);
    anim_tween_next_key(m, speed);
    return true;
}

// Straight to key 0 of a family, moving on at the pace.
void play_family(AnimInstance* m, uint16_t family, float speed)
{
    anim_set_sequence(family, m, 0);
    anim_tween_next_key(m, speed);
}

// The tail stands where the creature stands.
void tail_follows(Task* t)
{
    if (Task* tail = tail_of(t)) {
        tail->x = t->x;
        tail->y = t->y;
    }
}

// A 40th of the way home, the tail along.
void approach_home(Task* t)
{
    const float hx = t->floats[USHUMGALLU_FLOAT_HOME_X], hy = t->floats[USHUMGALLU_FLOAT_HOME_Y];
    t->x += (hx - t->x) * APPROACH;
    t->y += (hy - t->y) * APPROACH;
    tail_follows(t);
}
// Home is reached (snapped to, with the tail) once it lies within 0.1 squared.
bool at_home(Task* t)
{
    const float hx = t->floats[USHUMGALLU_FLOAT_HOME_X], hy = t->floats[USHUMGALLU_FLOAT_HOME_Y];
    const float dx = hx - t->x, dy = hy - t->y;
    if (dx * dx + dy * dy >= ARRIVED)
        return false;
    t->x = hx;
    t->y = hy;
    tail_follows(t);
    return true;
}

void start_attack(Task* t, UshumgalluAttack a)
{
    switch (a) {
    case UshumgalluAttack::lunge:
        ushumgallu_start_bite(t, instance(t, USHUMGALLU_PTR_HEAD));
        break;
    case UshumgalluAttack::orb:
        ushumgallu_fire_orb(tail_model(t), t);
        break;
    case UshumgalluAttack::bomb:
        ushumgallu_fire_bomb(tail_model(t), t);
        break;
    }
    // The count is how many attacks were started at this station; decide() reads it to pick the
    // next one, and start_turn() sets it back to 0.
    t->work[USHUMGALLU_WORK_COUNT]++;
}

// Sets the new home and starts all three models tweening to key 0 of the turn family; turning()
// does the rest. The family is chosen from the side before it flips and kept in anim_seq, because
// turning_step() compares the models with it after the side has changed.
void start_turn(Task* t)
{
    const bool right = side(t) == 1;
    const uint16_t family = uint16_t(USHUMGALLU_TURN + (right ? 1 : 0));
    t->anim_seq = family;
    t->floats[USHUMGALLU_FLOAT_HOME_X] = t->draw_x + float(right ? USHUMGALLU_STATION_RIGHT_X : USHUMGALLU_STATION_LEFT_X);
    t->floats[USHUMGALLU_FLOAT_HOME_Y] = t->draw_y + float(USHUMGALLU_STATION_Y);
    t->work[USHUMGALLU_WORK_COUNT] = 0;
    const int32_t frames = t->work[USHUMGALLU_WORK_TURN];
    anim_tween_to_key(instance(t, USHUMGALLU_PTR_HEAD), family, 0, frames);
    anim_tween_to_key(instance(t, USHUMGALLU_PTR_BODY), family, 0, frames);
    anim_tween_to_key(tail_model(t), family, 0, frames);
    t->state = USHUMGALLU_TURNING;
}

// Count 0 draws a pattern and makes its opening attack, counts 1 and 2 take the pattern's second
// and third attacks, and count 3 turns. Pattern 0 therefore gives orb, lunge, bomb, then the turn.
void decide(Task* t)
{
    const int32_t count = t->work[USHUMGALLU_WORK_COUNT];
    if (count == 0) {
        const UshumgalluOpening o = ushumgallu_opening(rng_below(10));
        t->work[USHUMGALLU_WORK_PATTERN] = o.pattern;
        start_attack(t, o.attack);
    } else if (count < 3) {
        start_attack(t, ushumgallu_next_attack(t->work[USHUMGALLU_WORK_PATTERN], count));
    } else {
        start_turn(t);
    }
}

void station(Task* t)
{
    t->work[USHUMGALLU_WORK_TIMER]++;
    AnimInstance* head = instance(t, USHUMGALLU_PTR_HEAD);
    // key_step() stands first so the head goes on animating while the gap runs. An attack can
    // start only on the frame the head comes back to key 0, so the pose it leaves from is the same
    // each time. With a gap of 18 the timer must reach at least 19, and the wait then lasts until
    // the hover loop closes.
    if (key_step(head, pace(t)) && head->key == 0 && t->work[USHUMGALLU_WORK_TIMER] > t->work[USHUMGALLU_WORK_GAP]) {
        // Cleared before decide(), because the state chosen there counts with the same timer from
        // 0.
        t->work[USHUMGALLU_WORK_TIMER] = 0;
        decide(t);
    }
}

bool in_family(const AnimInstance* m, uint16_t first)
{
    return m && (m->sequence == first || m->sequence == first + 1);
}

// The turn: the head steps through its turn family (the side flips at key 1, it
// stops at key 3), the body and tail through theirs (stopping at body key 2);
// each stop adds 1 to the timer.
void turning_step(Task* t)
{
    // The family held in anim_seq, not one worked out from the side, since the side changes at
    // head key 1 while the models are still in this family.
    const uint16_t family = t->anim_seq;
    const float speed = pace(t);
    int32_t& timer = t->work[USHUMGALLU_WORK_TIMER];
    AnimInstance* head = instance(t, USHUMGALLU_PTR_HEAD);
    if (head && head->sequence != family) {
        if (anim_tween_step(head))
            play_family(head, family, speed);
    } else if (head && head->key != 3 && key_step(head, speed)) {
        if (head->key == 1)
            t->work[USHUMGALLU_WORK_SIDE] ^= 1;
        else if (head->key == 3)
            timer++;
    }
    // The body's tween paces the tail as well: the tail's own tween is stepped, but its key
    // changes only when the body's does, which keeps the two in the same pose.
    AnimInstance* body = instance(t, USHUMGALLU_PTR_BODY);
    AnimInstance* tail = tail_model(t);
    if (body && body->sequence != family) {
        anim_tween_step(tail);
        if (anim_tween_step(body)) {
            play_family(body, family, speed);
            play_family(tail, family, speed);
        }
    } else if (body && body->key != 2) {
        anim_tween_step(tail);
        if (key_step(body, speed)) {
            if (tail) {
                anim_set_key(uint16_t(tail->key + 1), tail);
                anim_tween_next_key(tail, speed);
            }
            if (body->key == 2)
                timer++;
        }
    }
}

void turning(Task* t)
{
    approach_home(t);
    // The head and the body each add 1 when they stop, in either order, so 2 means both have
    // finished the turn. The glide toward home goes on meanwhile.
    if (t->work[USHUMGALLU_WORK_TIMER] < 2) {
        turning_step(t);
        return;
    }
    AnimInstance* head = instance(t, USHUMGALLU_PTR_HEAD);
    // True only on the first pass after the turn, since play_family() then moves the head out of
    // the turn family. The side has flipped by now, so the hover family is the one for the new
    // station.
    if (in_family(head, USHUMGALLU_TURN)) {
        const uint16_t family = uint16_t(USHUMGALLU_HOVER + side(t));
        t->anim_seq = family;
        for (AnimInstance* m : {head, instance(t, USHUMGALLU_PTR_BODY), tail_model(t)})
            play_family(m, family, pace(t));
    }
    key_step(head, pace(t));
    ushumgallu_step_body(t, instance(t, USHUMGALLU_PTR_BODY), tail_model(t));
    // The station state needs both the finished turn and the arrival. A creature that finishes
    // turning early hovers along the rest of the way.
    if (at_home(t)) {
        t->work[USHUMGALLU_WORK_TIMER] = 0;
        t->state = USHUMGALLU_STATION;
    }
}

void breathe_on_even(Task* t)
{
    if (t->work[USHUMGALLU_WORK_TIMER] % 2 == 0)
        ushumgallu_fire_breath(instance(t, USHUMGALLU_PTR_HEAD), t);
}

// The head alone plays the lunge while the body and tail go on hovering. It tweens into the
// family, passes keys 0 and 1, breathes through keys 2 and 3, then tweens back to the hover as key
// 4. The timer starts from 0 and is raised before each test, so the first fireball comes on the
// second breathing frame and then one every other frame.
void lunging(Task* t)
{
    ushumgallu_step_body(t, instance(t, USHUMGALLU_PTR_BODY), tail_model(t));
    AnimInstance* head = instance(t, USHUMGALLU_PTR_HEAD);
    if (!head)
        return;
    const float speed = pace(t);
    int32_t& timer = t->work[USHUMGALLU_WORK_TIMER];
    if (!in_family(head, USHUMGALLU_LUNGE)) {
        // The tween into the lunge was started by ushumgallu_start_bite(); the family itself is
        // set only when that tween ends, and until then the key still belongs to the hover.
        if (anim_tween_step(head))
            play_family(head, t->anim_seq, speed);
        return;
    }
    switch (head->key) {
    case 0:
    case 1:
        key_step(head, speed);
        break;
    case 2:
        timer++;
        key_step(head, speed);
        breathe_on_even(t);
        break;
    case 3:
        timer++;
        if (anim_tween_step(head)) {
            // Key 4 marks the recovery for the switch above: it leads to the default branch, which
            // waits for the tween back to the hover.
            anim_set_key(4, head);
            t->anim_seq = uint16_t(USHUMGALLU_HOVER + side(t));
            anim_tween_to_key(head, t->anim_seq, 0, t->work[USHUMGALLU_WORK_RECOVERY]);
        }
        breathe_on_even(t);
        break;
    default:
        if (anim_tween_step(head)) {
            play_family(head, t->anim_seq, speed);
            timer = 0;
            t->state = USHUMGALLU_STATION;
        }
        break;
    }
}

// Waits while the shot charges by itself. With a wait of 15 the timer climbs to 16 in 16 updates
// and the 17th returns to the station. That is sooner than the charge is ready, so the shot may
// still be on the tail when the creature starts its next move.
void tail_attack(Task* t)
{
    int32_t& timer = t->work[USHUMGALLU_WORK_TIMER];
    if (timer > t->work[USHUMGALLU_WORK_TAIL_WAIT]) {
        timer = 0;
        t->state = USHUMGALLU_STATION;
    } else {
        timer++;
    }
    key_step(instance(t, USHUMGALLU_PTR_HEAD), pace(t));
    ushumgallu_step_body(t, instance(t, USHUMGALLU_PTR_BODY), tail_model(t));
}

// Only the red channel is written, on all four corners of the creature and of its tail, if it has
// one. fading() passes red to the fade separately from green and blue, and the tail has to start
// from the same value.
void set_reds(Task* t, uint8_t red)
{
    for (Task* o : {t, tail_of(t)})
        if (o)
            for (auto& c : o->sprite.corner_colours)
                c[0] = red;
}

// Lets the 30-frame tweens begun by ushumgallu_hit() finish. The head only completes its move, and
// timer 1 stops it there. The end of the body's tween starts the collapse: body and tail play the
// family left in anim_seq and the fade takes over.
void defeated(Task* t)
{
    int32_t& timer = t->work[USHUMGALLU_WORK_TIMER];
    if (timer == DYING_FIRST) {
        se_play(SOUND_DEFEATED, CREATURE_SOUND_PRIORITY);
        timer = 0;
    }
    if (timer == 0 && anim_tween_step(instance(t, USHUMGALLU_PTR_HEAD)))
        timer = 1;
    AnimInstance* tail = tail_model(t);
    anim_tween_step(tail);
    AnimInstance* body = instance(t, USHUMGALLU_PTR_BODY);
    if (!anim_tween_step(body))
        return;
    play_family(body, t->anim_seq, pace(t));
    play_family(tail, t->anim_seq, pace(t));
    t->state = USHUMGALLU_FADING;
    // The fade must not be interrupted by another hit, which would run the defeat again.
    t->after_hit_fn = nullptr;
    set_reds(t, 0);
    play(SOUND_FADE_LOW);
    play(SOUND_FADE_ROAR);
}

// A rising sprite at each part of the range the model shows (a part the set
// lacks gives none).
void rise_from_parts(Task* t, const AnimInstance* m, int first, int last)
{
    // The part id picks the variant by remainder, so part 6 gives variant 2. Positions are the
    // part's offset added to the creature's own, without the wing bob.
    for (int id = first; m && id <= last; id++)
        if (const AnimPartState* p = m->parts_by_id[id])
            fx_spawn_rising_sprite(uint8_t(id % RISING_VARIANTS), t->list, t->x + p->x, t->y + p->y);
}

void pay_out(Task* t)
{
    creature_item63_release(t);
    drop_spawn(t, t->ints[1], t->ints[0], 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    rise_from_parts(t, instance(t, USHUMGALLU_PTR_BODY), 0, BODY_RISING_LAST);
    rise_from_parts(t, tail_model(t), TAIL_RISING_FIRST, TAIL_RISING_LAST);
}

// The long fade works on the creature's body and takes the tail's task and model along. pay_out()
// is handed over as a callback, so drops and rising sprites come at the moment the fade chooses.
// The value returned here is the creature's update result.
bool fading(Task* t)
{
    return creature_model_long_fade(t, instance(t, USHUMGALLU_PTR_BODY), pay_out, CREATURE_GREEN | CREATURE_BLUE,
                                    CREATURE_RED, {TaskRef(tail_of(t)), tail_model(t)});
}

const CreatureLook look = {
    .front = true,
    .layer = 1,
    .facing_param = -1,
    .work_slots = USHUMGALLU_WORK_SLOTS,
    .float_slots = USHUMGALLU_FLOAT_SLOTS,
    .update = ushumgallu_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = ushumgallu_hit,
    .draw = ushumgallu_draw,
    .destroy = people1_destroy,
    .post_update = ushumgallu_post_update,
};

// The tail takes no life and has no hit handler. It is a task of its own so that it can be queued
// at its own depth, 3 from the creature's.
const CreatureLook tail_look = {
    .depth_offset = 3,
    .layer = 1,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .update = ushumgallu_parent_alive,
    .queue_draw = drawq_enqueue_layered,
    .draw = ushumgallu_tail_draw,
    .destroy = obj_destroy_free_anim_p1,
};

}  // namespace

// Takes a draw from 0 to 9. Two draws lead to each of the five patterns, so each has one chance in
// five; the orb opens on four draws, the bomb on four and the lunge on two.
UshumgalluOpening ushumgallu_opening(int r)
{
    switch (r) {
    case 1: case 3: return {0, UshumgalluAttack::orb};
    case 2: case 9: return {1, UshumgalluAttack::bomb};
    case 4: case 7: return {2, UshumgalluAttack::lunge};
    case 0: case 5: return {3, UshumgalluAttack::orb};
    default: return {4, UshumgalluAttack::bomb};  // 6, 8
    }
}

// n is the number of attacks already made, 1 or 2. Patterns 0 to 2 use each attack once in
// different orders; patterns 3 and 4 follow their opening with two lunges.
UshumgalluAttack ushumgallu_next_attack(int32_t pattern, int32_t n)
{
    switch (pattern) {
    case 0: return n == 1 ? UshumgalluAttack::lunge : UshumgalluAttack::bomb;
    case 1: return n == 1 ? UshumgalluAttack::lunge : UshumgalluAttack::orb;
    case 2: return n == 1 ? UshumgalluAttack::bomb : UshumgalluAttack::orb;
    default: return UshumgalluAttack::lunge;  // 3 and 4
    }
}

void ushumgallu_create(Task* t)
{
    creature_init(t, look);
    t->ptrs[USHUMGALLU_PTR_BODY] = anim_create(USHUMGALLU_SET_BODY);
    t->ptrs[USHUMGALLU_PTR_HEAD] = anim_create(USHUMGALLU_SET_HEAD);
    // The pace is a duration factor, so a smaller one is faster. Level 0 gives 1.5 and level 5
    // gives 0.25, where the clamp holds it.
    const float a = PACE_BASE - PACE_STEP * float(std::min(t->ints[2], LEVEL_TOP) + 1);
    t->floats[USHUMGALLU_FLOAT_PACE] = a;
    t->floats[USHUMGALLU_FLOAT_PHASE] = PHASE_START;
    // A quarter wave of 90 degrees lasts 16 a updates: 3.75 degrees a step over 24 updates at pace
    // 1.5, 22.5 degrees over 4 at pace 0.25.
    t->floats[USHUMGALLU_FLOAT_STEP] = WING_QUARTER / (WING_PACE * a);
    // The placement is kept as the first home here, before the entry state moves the creature
    // above the screen.
    t->floats[USHUMGALLU_FLOAT_HOME_X] = t->x;
    t->floats[USHUMGALLU_FLOAT_HOME_Y] = t->y;
    // These four lengths are truncated to whole frames. Pace 1.5 gives 15, 18, 15 and 30; pace
    // 0.25 gives 2, 3, 2 and 5.
    t->work[USHUMGALLU_WORK_TURN] = int32_t(TURN_FRAMES * a);
    t->work[USHUMGALLU_WORK_GAP] = int32_t(GAP_FRAMES * a);
    t->work[USHUMGALLU_WORK_TAIL_WAIT] = int32_t(TAIL_WAIT_FRAMES * a);
    t->work[USHUMGALLU_WORK_RECOVERY] = int32_t(RECOVERY_FRAMES * a);
    // Bombs mark their columns only when all 27 flags exist.
    const int32_t first = t->ints[14];
    t->work[USHUMGALLU_WORK_COLUMNS] = first >= 0 && first + USHUMGALLU_COLUMNS - 1 <= FLAG_LAST ? first : -1;
    for (int p : {USHUMGALLU_PTR_BODY, USHUMGALLU_PTR_HEAD}) {
        anim_set_sequence(USHUMGALLU_HOVER, instance(t, p), 0);
        anim_tween_next_key(instance(t, p), a);
    }
    // The tail's creation reads these as floats[0] and ptrs[0], so both pushes and the position
    // must come before the spawn.
    task_push_float(a);
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* tail = slot_spawn(t->list, ushumgallu_tail_create);
    t->ptrs[USHUMGALLU_PTR_TAIL] = creature_made(tail) ? tail : nullptr;
    t->work[USHUMGALLU_WORK_TAIL_SERIAL] = creature_made(tail) ? int32_t(tail->serial) : 0;
    t->ptrs[USHUMGALLU_PTR_PROXY] = nullptr;
    creature_proxy(t, USHUMGALLU_PTR_PROXY);
}

// Advances one wingbeat for body and tail and derives the bob from it. The phase runs from 180 to
// 270 during keys 0 and 1, then on to 360, so the bob goes from 0 up to -26 px and back to 0. It
// is stored apart from t->y, which leaves the approach and the arrival test undisturbed.
void ushumgallu_step_body(Task* t, AnimInstance* body, AnimInstance* tail)
{
    float& phase = t->floats[USHUMGALLU_FLOAT_PHASE];
    // The cap stops the phase running ahead of the wings: until key 2 it may not pass the top of
    // the rise.
    const float cap = body && body->key >= 2 ? PHASE_CAP : PHASE_CAP_RAISED;
    phase = std::min(phase + t->floats[USHUMGALLU_FLOAT_STEP], cap);
    anim_tween_step(tail);
    if (anim_tween_step(body)) {
        // Snapping the phase at these two keys ties the bob to the animation again, since the
        // tween lengths and the phase step need not come out even.
        if (body->key == 1)
            phase = PHASE_CAP_RAISED;
        else if (body->key == 3)
            phase = PHASE_START;
        anim_set_key(uint16_t(body->key + 1), body);
        anim_tween_next_key(body, pace(t));
        if (tail) {
            anim_set_key(uint16_t(tail->key + 1), tail);
            anim_tween_next_key(tail, pace(t));
        }
        if (body->key == 0)
            play(SOUND_WINGS);
    }
    t->floats[USHUMGALLU_FLOAT_BOB] = BOB * std::sin(phase * DEGREE);
}

// Only starts the tween into the lunge family for the current side. The body and tail are left
// alone, so their wingbeat carries on unbroken.
void ushumgallu_start_bite(Task* t, AnimInstance* head)
{
    t->anim_seq = uint16_t(USHUMGALLU_LUNGE + (side(t) == 1 ? 1 : 0));
    anim_tween_to_key(head, t->anim_seq, 0, t->work[USHUMGALLU_WORK_TURN]);
    t->state = USHUMGALLU_LUNGING;
}

bool ushumgallu_update(Task* t)
{
    // Refreshed first because the states below turn screen positions into world ones with draw_x
    // and draw_y.
    obj_refresh_scroll(t);
    AnimInstance* head = instance(t, USHUMGALLU_PTR_HEAD);
    switch (t->state) {
    case USHUMGALLU_ENTRY:
        t->x = t->draw_x + ENTRY_X;
        t->y = t->draw_y + ENTRY_Y;
        tail_follows(t);
        t->state = USHUMGALLU_DESCENDING;
        break;
    case USHUMGALLU_DESCENDING:
        approach_home(t);
        if (at_home(t))
            t->state = USHUMGALLU_STATION;
        key_step(head, pace(t));
        ushumgallu_step_body(t, instance(t, USHUMGALLU_PTR_BODY), tail_model(t));
        break;
    case USHUMGALLU_STATION:
        station(t);
        // Runs even on the frame station() starts an attack or a turn, so a body tween begun there
        // takes its first step at once.
        ushumgallu_step_body(t, instance(t, USHUMGALLU_PTR_BODY), tail_model(t));
        break;
    case USHUMGALLU_TURNING:
        turning(t);
        break;
    case USHUMGALLU_LUNGING:
        lunging(t);
        break;
    case USHUMGALLU_TAIL_ATTACK:
        tail_attack(t);
        break;
    case USHUMGALLU_DEFEATED:
        defeated(t);
        break;
    default:
        return fading(t);
    }
    return true;
}

// Registers the boxes in screen coordinates, with the bob added so that they lie on the drawn
// model. The armour belongs to the creature itself, while the head's body box belongs to the
// proxy. That split lets ushumgallu_hit() tell a blow on the head from one on the armour.
void ushumgallu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float ox = t->x - t->draw_x, oy = t->y + bob(t) - t->draw_y;
    const int32_t contact = t->ints[5];
    const AnimInstance* body = instance(t, USHUMGALLU_PTR_BODY);
    for (const PartBox& a : ARMOUR) {
        const AnimPartState* p = body ? body->parts_by_id[a.part] : nullptr;
        if (!p)
            continue;
        const float x = ox + p->x + a.rect.x, y = oy + p->y + a.rect.y;
        hitbox_add(0, t, x, y, a.rect.width, a.rect.height, 1, HITBOX_WEAPON_TARGET);
        hitbox_add(0, t, x, y, a.rect.width, a.rect.height, contact, HITBOX_CREATURE_ATTACK);
    }
    const AnimInstance* head = instance(t, USHUMGALLU_PTR_HEAD);
    const AnimPartState* p = head ? head->parts_by_id[USHUMGALLU_PART_HEAD] : nullptr;
    if (!p)
        return;
    const float x = ox + p->x + HEAD_BOX.x, y = oy + p->y + HEAD_BOX.y;
    if (Task* proxy = creature_proxy(t, USHUMGALLU_PTR_PROXY))
        hitbox_add(0, proxy, x, y, HEAD_BOX.width, HEAD_BOX.height, 0, HITBOX_CREATURE_BODY);
    hitbox_add(0, t, x, y, HEAD_BOX.width, HEAD_BOX.height, contact, HITBOX_CREATURE_ATTACK);
}

bool ushumgallu_hit(Task* t)
{
    Task* proxy = creature_proxy(t, USHUMGALLU_PTR_PROXY);
    const GuardianPartPose mouth = guardian_part_pose(instance(t, USHUMGALLU_PTR_HEAD), USHUMGALLU_PART_HEAD);
    const HitRule rule = {
        .spark = {mouth.x + HEAD_BOX.x, mouth.y + HEAD_BOX.y, HEAD_BOX.width, HEAD_BOX.height},
        .spark_kind = 1,
        .damage_from = proxy ? proxy : task_inert(),
        .guard_sound = true,
        .dying_state = USHUMGALLU_DEFEATED,
        .defeat_kind = -1,
        .item63 = true,
    };
    const CreatureHit hit = creature_after_hit(t, rule);
    // The tail flashes and fades with the creature.
    if (Task* tail = tail_of(t))
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 3; k++)
                tail->sprite.corner_colours[c][k] = t->sprite.corner_colours[c][k];
    if (hit != CreatureHit::defeated)
        return true;
    // anim_seq is set to the lunge family for the body and tail, and defeated() plays it when
    // their tween ends. The head goes to its hover pose instead. The three tweens have the same
    // length, so they finish together.
    t->anim_seq = uint16_t(USHUMGALLU_LUNGE + (side(t) == 1 ? 1 : 0));
    anim_tween_to_key(instance(t, USHUMGALLU_PTR_HEAD), uint16_t(USHUMGALLU_HOVER + side(t)), 0, DYING_TWEEN);
    t->work[USHUMGALLU_WORK_TIMER] = DYING_FIRST;
    anim_tween_to_key(instance(t, USHUMGALLU_PTR_BODY), t->anim_seq, 0, DYING_TWEEN);
    anim_tween_to_key(tail_model(t), t->anim_seq, 0, DYING_TWEEN);
    return true;
}

void ushumgallu_draw(Task* t)
{
    // Until its first update the creature still stands at its placement, so drawing it now would
    // flash it there before it appears above the screen.
    if (t->state == USHUMGALLU_ENTRY)
        return;
    gx_set_blend_preset(2);
    // The head is left out of the fade; only the body is drawn here, and the tail draws itself.
    // The texture stage preset is put back to 2 for whatever is drawn next.
    if (t->state == USHUMGALLU_FADING) {
        gx_set_texture_stage_preset(4);
        anim_draw(t, instance(t, USHUMGALLU_PTR_BODY), 0.0f, bob(t));
        gx_set_texture_stage_preset(2);
        return;
    }
    anim_draw(t, instance(t, USHUMGALLU_PTR_BODY), 0.0f, bob(t));
    anim_draw(t, instance(t, USHUMGALLU_PTR_HEAD), 0.0f, bob(t));
}

// ---- the tail ----

void ushumgallu_tail_create(Task* t)
{
    // ptrs[0] and floats[0] are the creature and its pace, as pushed by ushumgallu_create(). The
    // parent's serial goes into work[0], the tail's only work slot.
    creature_init(t, tail_look);
    Task* parent = static_cast<Task*>(t->ptrs[0]);
    creature_hold_parent(t, parent, {0, 0});
    t->ptrs[1] = anim_create(USHUMGALLU_SET_TAIL);
    anim_set_sequence(USHUMGALLU_HOVER, instance(t, 1), 0);
    anim_tween_next_key(instance(t, 1), t->floats[0]);
}

// The tail's update does nothing but check its parent. Its position comes from tail_follows() and
// its keys from ushumgallu_step_body() and the turn.
bool ushumgallu_parent_alive(Task* t)
{
    return creature_parent_alive(t, {0, 0});
}

// Uses the parent's state and bob, so the tail hides during the entry, switches its texture stage
// for the fade and rises with the body, although it is drawn as a separate object.
void ushumgallu_tail_draw(Task* t)
{
    const Task* parent = TaskRef(t->ptrs[0], t->work[0]).get();
    if (!parent || parent->state == USHUMGALLU_ENTRY)
        return;
    gx_set_blend_preset(2);
    const bool fading = parent->state == USHUMGALLU_FADING;
    if (fading)
        gx_set_texture_stage_preset(4);
    anim_draw(t, instance(t, 1), 0.0f, bob(parent));
    if (fading)
        gx_set_texture_stage_preset(2);
}

// ---- the attacks ----

namespace {

// A part's angle + 90, kept within 360.
float out_angle(float part_angle)
{
    // An angle of 0 becomes 90, straight down since y grows downward; 300 becomes 390 and wraps to
    // 30.
    const float a = part_angle + 90.0f;
    return a > 360.0f ? a - 360.0f : a;
}

const CreatureLook breath_look = {
    .front = true,
    .layer = BREATH_LAYER,
    .life_param = -1,
    .work_slots = 0,
    .update = ushumgallu_breath_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = gozu_mezu_update_until_killed,
    .draw = ushumgallu_breath_draw,
    .post_update = ushumgallu_breath_post_update,
};

const CreatureLook orb_look = {
    .depth_offset = CHARGE_DEPTH,
    .layer = ORB_LAYER,
    .colour = {200, 0, 200, 0},
    .life_param = 2,
    .work_slots = 3,
    .update = ushumgallu_orb_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = ushumgallu_charge_hit,
    .draw = ushumgallu_orb_draw,
};

const CreatureLook bomb_look = {
    .depth_offset = CHARGE_DEPTH,
    .layer = BOMB_LAYER,
    .colour = {0, 0, 0, 0},
    .life_param = 2,
    .work_slots = 3,
    .update = ushumgallu_bomb_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = ushumgallu_charge_hit,
    .draw = ushumgallu_bomb_draw,
};

// The spin of a charge: turning against its side, 6 degrees a frame.
void spin(Task* t, float step)
{
    // The wrap keeps the spin between 0 and 360, which the draw functions need because they
    // convert it to an unsigned 16-bit angle. A spin of 4 turned back by 6 becomes 358 instead of
    // -2.
    float& s = t->floats[USHUMGALLU_SHOT_FLOAT_SPIN];
    if (t->ints[0] != 0) {
        s -= step;
        if (s < 0.0f)
            s += 360.0f;
    } else {
        s += step;
        if (s > 360.0f)
            s -= 360.0f;
    }
}

void set_depth(Task* t, int32_t depth)
{
    // Both fields must change together. z takes the depth through 16 bits, so a depth outside that
    // range would make the two disagree.
    t->depth = depth;
    t->z = float(int16_t(depth));
}

// Fading where it is: false once the alpha is below 16.
bool fade_in_place(Task* t)
{
    // Tested before the subtraction. From alpha 255, sixteen calls bring it down to 15 and the
    // seventeenth returns false.
    if (creature_alpha(t) < SHOT_GONE_BELOW)
        return false;
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(c[3] - SHOT_FADE);
    return true;
}

// One frame on the tail's tip; true when it is charged and launches now. A
// creature gone or defeated sends it to `left`.
bool charge(Task* t, int32_t left)
{
    const Task* creature = TaskRef(t->ptrs[0], t->work[USHUMGALLU_SHOT_WORK_SERIAL]).get();
    // Relies on the order of the creature's states: those after the tail attack are the defeat and
    // the fade. Only a shot still charging asks this, so one already launched flies on after the
    // creature falls.
    if (!creature || creature->state > USHUMGALLU_TAIL_ATTACK) {
        t->state = left;
        return false;
    }
    const Task* tail = tail_of(creature);
    const float lift = bob(creature);
    if (tail) {
        // The tip is found afresh each frame and pushed 20 px outward along its own angle, with
        // the creature's bob added because the tail's y does not contain it.
        const GuardianPartPose tip = guardian_part_pose(instance(tail, 1), USHUMGALLU_PART_TIP);
        const float a = out_angle(tip.angle) * DEGREE;
        t->x = tail->x + tip.x + std::cos(a) * TIP_OUT;
        t->y = lift + tail->y + tip.y + std::sin(a) * TIP_OUT;
    } else {
        t->x = creature->x;
        t->y = creature->y + lift;
    }
    float& scale = t->floats[USHUMGALLU_SHOT_FLOAT_SCALE];
    // The clamp gives exactly 1.0, which makes the equality test below reliable. From 0.5 in steps
    // of 0.015 that takes 34 frames.
    scale = std::min(scale + CHARGE_GROWTH, 1.0f);
    // The alpha is the slower of the two: from 0 in steps of 5 it needs 51 frames, and the launch
    // comes on the 52nd because this branch returns false even when it reaches 255.
    if (creature_alpha(t) < 255) {
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(std::min(c[3] + CHARGE_FADE_IN, 255));
        return false;
    }
    return scale == 1.0f;
}

// Two boxes on the same spot: one hurts the player with the damage in ints[3] and can be blocked,
// the other makes the shot itself something weapons can strike. Neither is registered before
// launch, when the post-update function is set.
void charge_boxes(Task* t, int32_t attribute)
{
    obj_refresh_scroll(t);
    const float x = t->x - t->draw_x + CHARGE_BOX.x, y = t->y - t->draw_y + CHARGE_BOX.y;
    hitbox_add_with_attr(attribute, 0, x, y, CHARGE_BOX.width, CHARGE_BOX.height, t, t->ints[3],
                         HITBOX_BLOCKABLE_SHOT);
    hitbox_add(0, t, x, y, CHARGE_BOX.width, CHARGE_BOX.height, 0, HITBOX_CREATURE_BODY);
}

// The offset is half the cell times the scale, so the charge grows about its centre rather than
// from a corner.
void draw_charge(Task* t)
{
    const float scale = t->floats[USHUMGALLU_SHOT_FLOAT_SCALE];
    anim_draw_cell(USHUMGALLU_SET_BODY, USHUMGALLU_CELL_CHARGE, t, uint16_t(int32_t(t->floats[USHUMGALLU_SHOT_FLOAT_SPIN])),
                   scale, scale, 0.0f, 0.0f, -CHARGE_HALF * scale, -CHARGE_HALF * scale);
}

// The charges' common creation: the creature held, speed, scale 0.5, no spin.
void charge_create(Task* t, const CreatureLook& l, float speed_step)
{
    // The creature must be held with its serial in the slot charge() reads. The speed is the step
    // times level + 1, so a level 2 orb flies at 3.15 px a frame.
    creature_init(t, l);
    t->anim_seq = USHUMGALLU_CELL_CHARGE;
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[0]), {0, USHUMGALLU_SHOT_WORK_SERIAL});
    t->floats[USHUMGALLU_SHOT_FLOAT_SPEED] = speed_step * float(t->ints[1] + 1);
    t->floats[USHUMGALLU_SHOT_FLOAT_SCALE] = CHARGE_SCALE;
    t->floats[USHUMGALLU_SHOT_FLOAT_SPIN] = 0.0f;
}


// A column's flag, read as the flag operations read it.
bool column_marked(int32_t first, int32_t c)
{
    return flag_op(0, FLAG_OP_READ, uint16_t(first + c)) != 0;
}

}  // namespace

// Gives the next spawned task a starting point at the tail's tip, or at the creature when it has
// no tail. charge() places the shot exactly from its first update on.
void ushumgallu_tail_tip(AnimInstance* tail, Task* creature)
{
    if (!tail) {
        creature_spawn_at(creature->x, creature->y);
        return;
    }
    const GuardianPartPose tip = guardian_part_pose(tail, USHUMGALLU_PART_TIP);
    const float a = out_angle(tip.angle) * DEGREE;
    creature_spawn_at(creature->x + tip.x + std::cos(a) * TIP_OUT, creature->y + tip.y + std::sin(a) * TIP_OUT);
}

void ushumgallu_fire_breath(AnimInstance* head, Task* creature)
{
    const GuardianPartPose mouth = guardian_part_pose(head, USHUMGALLU_PART_HEAD);
    const float a = out_angle(mouth.angle);
    // The spread by the draw, for side 0 and side 1.
    static constexpr float SPREAD[10][2] = {
        {-30, 10}, {-20, 40}, {-10, 30}, {0, 0}, {-10, 30}, {-20, 40}, {0, 0}, {-40, 20}, {-30, 10}, {-40, 20},
    };
    const int r = rng_below(10);
    const int32_t s = side(creature);
    // Spreads for side 0 are 0 or negative and those for side 1 are 0 or positive, so each side
    // needs only one wrap. With side 0, angle 10 and a spread of -20, the result is -10, turned
    // into 350.
    float d = a + SPREAD[r][s == 1 ? 1 : 0];
    if (s == 1 && d > 360.0f)
        d -= 360.0f;
    else if (s != 1 && d < 0.0f)
        d += 360.0f;
    // The start point uses the mouth's own angle without the spread, so fireballs leave from the
    // same place and only their courses differ.
    const float ar = a * DEGREE;
    creature_spawn_at(creature->x + mouth.x + std::cos(ar) * MOUTH_OUT, creature->y + mouth.y + std::sin(ar) * MOUTH_OUT);
    // The push order fixes the fireball's slots: side, level and damage in ints[0] to ints[2], the
    // heading in floats[0], in radians.
    task_push_int(s);
    task_push_int(creature->ints[6]);
    task_push_int(creature->ints[7]);
    task_push_float(d * DEGREE);
    slot_spawn(creature->list, ushumgallu_breath_create);
    play(SOUND_BREATH);
    play(SOUND_BREATH_ROAR);
}

// The pushes become ptrs[0] the creature, ints[0] the side, then level, life and damage from the
// creature's ints 8 to 10. The state changes here, so start_attack() needs to do nothing more for
// either tail shot.
void ushumgallu_fire_orb(AnimInstance* tail, Task* creature)
{
    ushumgallu_tail_tip(tail, creature);
    task_push_ptr(creature);
    task_push_int(side(creature));
    for (int p = 8; p <= 10; p++)
        task_push_int(creature->ints[p]);
    slot_spawn(creature->list, ushumgallu_orb_create);
    play(SOUND_CHARGE);
    creature->state = USHUMGALLU_TAIL_ATTACK;
}

void ushumgallu_fire_bomb(AnimInstance* tail, Task* creature)
{
    ushumgallu_tail_tip(tail, creature);
    task_push_ptr(creature);
    task_push_int(side(creature));
    for (int p = 11; p <= 13; p++)
        task_push_int(creature->ints[p]);
    // Arrives as ints[4], the first column flag, or -1 when the bomb is not to mark columns.
    task_push_int(creature->work[USHUMGALLU_WORK_COLUMNS]);
    slot_spawn(creature->list, ushumgallu_bomb_create);
    play(SOUND_CHARGE);
    creature->state = USHUMGALLU_TAIL_ATTACK;
}

// ---- the fireball ----

void ushumgallu_breath_create(Task* t)
{
    creature_init(t, breath_look);
    t->anim_seq = USHUMGALLU_CELL_FIREBALL;
    const float level = float(t->ints[1] + 1);
    t->floats[USHUMGALLU_SHOT_FLOAT_SPEED] = BREATH_SPEED_STEP * level;
    t->floats[USHUMGALLU_SHOT_FLOAT_SCALE] = BREATH_SCALE;
    t->floats[USHUMGALLU_SHOT_FLOAT_GROWTH] = BREATH_GROWTH_STEP * level;
    t->floats[USHUMGALLU_SHOT_FLOAT_SPIN] = 0.0f;
}

// Flies straight on, growing and spinning, and ends once its picture is wholly off the screen. The
// margin grows with it: 47.2 px at scale 0.8 and 59 px at scale 1.
bool ushumgallu_breath_update(Task* t)
{
    obj_refresh_scroll(t);
    spin(t, BREATH_SPIN);
    float& scale = t->floats[USHUMGALLU_SHOT_FLOAT_SCALE];
    scale += t->floats[USHUMGALLU_SHOT_FLOAT_GROWTH];
    const float d = t->floats[0], speed = t->floats[USHUMGALLU_SHOT_FLOAT_SPEED];
    t->x += std::cos(d) * speed;
    t->y += std::sin(d) * speed;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y, m = BREATH_HALF * scale;
    return !(sx < -m || sx > SCREEN_W + m || sy < -m || sy > SCREEN_H + m);
}

void ushumgallu_breath_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // The box is centred and scales with the picture, so a fireball that has grown also hits
    // wider: 48 px at scale 0.8.
    const float scale = t->floats[USHUMGALLU_SHOT_FLOAT_SCALE], half = BREATH_BOX / 2.0f * scale;
    hitbox_add_with_attr(BREATH_ATTRIBUTE, 0, t->x - t->draw_x - half, t->y - t->draw_y - half, BREATH_BOX * scale,
                         BREATH_BOX * scale, t, t->ints[2], HITBOX_BLOCKABLE_SHOT);
}

void ushumgallu_breath_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float scale = t->floats[USHUMGALLU_SHOT_FLOAT_SCALE], half = BREATH_HALF * scale;
    const float sy = t->y - t->draw_y;
    if (sy - half < WIDE_ABOVE || sy + half > WIDE_BELOW)
        gx_set_viewport(0, 0, int16_t(SCREEN_W), int16_t(SCREEN_H));
    gx_set_blend_preset(4);
    anim_draw_cell(USHUMGALLU_SET_BODY, USHUMGALLU_CELL_FIREBALL, t, uint16_t(int32_t(t->floats[USHUMGALLU_SHOT_FLOAT_SPIN])),
                   scale, scale, 0.0f, 0.0f, -half, -half);
}

// ---- the orb ----

void ushumgallu_orb_create(Task* t)
{
    charge_create(t, orb_look, ORB_SPEED_STEP);
    t->work[USHUMGALLU_SHOT_WORK_COUNT] = 0;
    // 90 degrees is straight down, the course it leaves the tail on before homing bends it. The
    // orb keeps its heading in degrees; the bomb keeps its own in radians.
    t->floats[USHUMGALLU_SHOT_FLOAT_HEADING] = ORB_HEADING;
}

bool ushumgallu_orb_update(Task* t)
{
    obj_refresh_scroll(t);
    spin(t, CHARGE_SPIN);
    switch (t->state) {
    case USHUMGALLU_CHARGING:
        if (charge(t, USHUMGALLU_ORB_LEFT)) {
            t->state = USHUMGALLU_ORB_FLYING;
            play(SOUND_ORB_LAUNCH);
            // From here on the orb has boxes. It also moves to the foreground depth, away from the
            // tail it was drawn with.
            t->post_update_fn = ushumgallu_orb_post_update;
            set_depth(t, foreground_depth);
        }
        return true;
    case USHUMGALLU_ORB_FLYING:
        break;
    default:
        return fade_in_place(t);
    }
    int32_t& flown = t->work[USHUMGALLU_SHOT_WORK_COUNT];
    // After 1201 counted frames the orb starts to fade but goes on homing and moving. Its boxes
    // are dropped once the alpha is under 100: from 255 that is the eleventh fading frame, at 90,
    // so a nearly invisible orb does not hurt.
    if (flown <= ORB_FLIGHT) {
        flown++;
    } else {
        if (!fade_in_place(t))
            return false;
        if (creature_alpha(t) < ORB_BOXES_FROM)
            t->post_update_fn = nullptr;
    }
    float& heading = t->floats[USHUMGALLU_SHOT_FLOAT_HEADING];
    // Without a player it keeps its last heading. The player's position is in screen coordinates,
    // so the scroll is taken off the orb's position before the two are compared.
    if (creature_player_here()) {
        const float dx = player_ref->x + PLAYER_CENTRE_X - (t->x - t->draw_x);
        const float dy = player_ref->y + PLAYER_CENTRE_Y - (t->y - t->draw_y);
        float target = std::atan2(dy, dx) / DEGREE;
        // atan2 gives -180 to 180 while the heading is kept from 0 to 360: a player straight above
        // gives -90, which becomes 270.
        if (target < 0.0f)
            target += 360.0f;
        heading = math_turn_angle_toward(heading, target, ORB_TURN);
    }
    const float speed = t->floats[USHUMGALLU_SHOT_FLOAT_SPEED];
    t->x += std::cos(heading * DEGREE) * speed;
    t->y += std::sin(heading * DEGREE) * speed;
    return true;
}

void ushumgallu_orb_post_update(Task* t)
{
    charge_boxes(t, ORB_ATTRIBUTE);
}

void ushumgallu_orb_draw(Task* t)
{
    gx_set_blend_preset(4);
    gx_set_texture_stage_preset(4);
    draw_charge(t);
    gx_set_texture_stage_preset(2);
}

// ---- the bomb ----

int32_t ushumgallu_bomb_column(float player_x, float bomb_screen_x, int32_t s, int32_t first)
{
    // The player's x is rounded down to a multiple of 20, then one column is added if the bomb is
    // more than 10 px to the right of it. A player at 213 gives 200; a bomb at 400 makes it 220,
    // column 9, which lands at x 240. A bomb at 100 leaves 200, column 8, landing at 220.
    int32_t h = int16_t(int32_t(player_x));
    h -= h % COLUMN_WIDTH;
    if (bomb_screen_x - float(h) > float(COLUMN_NEAR))
        h += COLUMN_WIDTH;
    int32_t c = h <= COLUMN_LOW ? 0 : h >= COLUMN_HIGH ? USHUMGALLU_COLUMNS - 1 : (h - COLUMN_LOW) / COLUMN_WIDTH;
    if (first < 0 || !column_marked(first, c))
        return c;
    constexpr int32_t LAST = USHUMGALLU_COLUMNS - 1;
    // The two end columns come first because each has neighbours on one side only; after them c -
    // 1 and c + 1 are both valid columns.
    if (c == 0)
        return column_marked(first, 1) ? 2 : 1;
    if (c == LAST)
        return column_marked(first, LAST - 1) ? LAST - 2 : LAST - 1;
    // The side decides which neighbour is tried first. If that one is marked too, the other is
    // returned without reading its flag, so a bomb can still fall on a marked column.
    if (s == 1)
        return column_marked(first, c - 1) ? c + 1 : c - 1;
    return column_marked(first, c + 1) ? c - 1 : c + 1;
}

void ushumgallu_bomb_create(Task* t)
{
    charge_create(t, bomb_look, BOMB_SPEED_STEP);
    t->work[USHUMGALLU_SHOT_WORK_COUNT] = 0;
    t->work[USHUMGALLU_SHOT_WORK_TARGET] = 0;
    t->floats[USHUMGALLU_SHOT_FLOAT_HEADING] = 0.0f;
    t->floats[USHUMGALLU_SHOT_FLOAT_LANDING_X] = 0.0f;
}

namespace {

void launch_bomb(Task* t)
{
    t->state = USHUMGALLU_BOMB_FALLING;
    play(SOUND_BOMB_LAUNCH);
    set_depth(t, object_depth_base + BOMB_LAUNCH_DEPTH);
    // Boxes exist only during the fall; the landing takes them away again.
    t->post_update_fn = ushumgallu_bomb_post_update;
    const float sx = t->x - t->draw_x;
    // Without a player it falls on the column below it.
    const float px = creature_player_here() ? player_ref->x : sx;
    const int32_t first = t->ints[4];
    const int32_t c = ushumgallu_bomb_column(px, sx, t->ints[0], first);
    // The flag is chosen now but set only after the landing. A second bomb launched in between
    // therefore does not see this column as marked.
    t->work[USHUMGALLU_SHOT_WORK_TARGET] = first < 0 ? -1 : first + c;
    // Column 0 lies at screen x 60 and column 26 at 580; the scroll is added because the bomb
    // moves in world coordinates.
    const float land_x = float(COLUMN_WIDTH * c + COLUMN_FIRST_X) + t->draw_x;
    t->floats[USHUMGALLU_SHOT_FLOAT_LANDING_X] = land_x;
    float d = std::atan2(t->draw_y + FLOOR_LINE - t->y, land_x - t->x);
    if (d < 0.0f)
        d += float(2.0 * PI);
    t->floats[USHUMGALLU_SHOT_FLOAT_HEADING] = d;
}

}  // namespace

bool ushumgallu_bomb_update(Task* t)
{
    obj_refresh_scroll(t);
    spin(t, CHARGE_SPIN);
    switch (t->state) {
    case USHUMGALLU_CHARGING:
        if (charge(t, USHUMGALLU_SHOT_FADING))
            launch_bomb(t);
        return true;
    case USHUMGALLU_BOMB_FALLING: {
        const float d = t->floats[USHUMGALLU_SHOT_FLOAT_HEADING], speed = t->floats[USHUMGALLU_SHOT_FLOAT_SPEED];
        t->x += std::cos(d) * speed;
        t->y += std::sin(d) * speed;
        // The last step usually passes the floor line, so the bomb is put back exactly on the
        // floor and on its column, where the marked flag belongs.
        if (t->y >= t->draw_y + FLOOR_LINE) {
            t->post_update_fn = nullptr;
            t->x = t->floats[USHUMGALLU_SHOT_FLOAT_LANDING_X];
            t->y = t->draw_y + FLOOR_LINE;
            t->state = USHUMGALLU_BOMB_LANDED;
        }
        return true;
    }
    case USHUMGALLU_BOMB_LANDED:
        // Holds the bomb on the floor for one more update before it marks the column and ends.
        t->state = USHUMGALLU_BOMB_MARKING;
        return true;
    case USHUMGALLU_BOMB_MARKING:
        if (t->work[USHUMGALLU_SHOT_WORK_TARGET] >= 0)
            flag_op(1, FLAG_OP_SET, uint16_t(t->work[USHUMGALLU_SHOT_WORK_TARGET]));
        return false;
    default:
        return fade_in_place(t);
    }
}

void ushumgallu_bomb_post_update(Task* t)
{
    charge_boxes(t, 0);
}

void ushumgallu_bomb_draw(Task* t)
{
    gx_set_blend_preset(4);
    draw_charge(t);
}

// Shared by the orb and the bomb. An attack_hit of 1 ends the shot at once with a sound, and other
// nonzero values leave it alone. At 0 weapon damage is worked out, and a shot whose life runs out
// goes to the fading state, which both update functions handle in their default branch.
bool ushumgallu_charge_hit(Task* t)
{
    if (t->attack_hit == 1) {
        se_play(SOUND_SHIELD, CREATURE_SOUND_PRIORITY);
        return false;
    }
    if (t->attack_hit != 0)
        return true;
    const HitRule rule = {.spark = CHARGE_BOX,
                          .flash = 0,
                          .dying_state = USHUMGALLU_SHOT_FADING,
                          .defeat_kind = -1,
                          .quiet_kill = true};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        se_play(SOUND_DEFEATED, CREATURE_SOUND_PRIORITY);
    return true;
}
