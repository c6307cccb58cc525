/*
 * Runs a large armoured creature that idles, walks, throws and burns away, together with the tasks
 * for the things it throws. The creature's update plays a keyed animation, and decisions and
 * actions happen as a move between two keys finishes. Its post-update registers the boxes of its
 * parts, with the head and guard on proxy tasks, and the after-hit reads the results back from
 * those proxies to flinch, stagger or lose life. A thrown object starts in state 0, following a
 * part of its parent; the attack sets it to state 1 to release it, and its own update then moves
 * it to flight. Objects keep their box, speed, damage and pending hit in the sub-weapon slots, and
 * an update that returns false ends its task.
 */
#include "creatures/chi_you.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "audio/se.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/miniboss.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "effects/subweapon.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

// ---------------------------------------------------------------- chi-you

constexpr float PACE_BASE = 1.5f, PACE_STEP = 0.25f, STEP_PER_LEVEL = 1.85f, LEFT_SHARE = 0.75f;
// The blend back to the idle pose lasts 10 - 2 * level frames: 10 at level 0, 4 at level 3. The
// burn uses the same value for its move from key 0 to key 1.
constexpr int32_t RECOVERY_BASE = 10, RECOVERY_STEP = 2;
constexpr int32_t HOLD_FRAMES = 60;  // a flinch or stagger holds its pose until the timer passes this
constexpr int32_t DYING_FRAMES = 17;
// Put in the armour slot when the creature is killed, so that dying() plays the killed sound once
// and then clears it.
constexpr int32_t DEFEAT_MARK = 255;

// The decisions: screen edges of the walk, the player's side of its middle.
constexpr float MIDDLE_X = 130.0f, PLAYER_MIDDLE_X = 20.0f;
// These are compared with the creature's screen x, while the distances below are compared with its
// lead over the player.
constexpr float NEAR_LEFT_EDGE = 100.0f, NEAR_RIGHT_EDGE = 320.0f;
constexpr float CLOSE = 70.0f, STAGGER_CLOSE = 150.0f, FAR = 400.0f;
constexpr float WALK_RIGHT_LIMIT = 420.0f;

// The footfall.
constexpr int16_t BURST_LIST = 16;
constexpr int32_t BURST_CLASS = 6;
constexpr CreatureRect DUST = {80, 220, 120, 40};
constexpr int32_t SHAKE_FRAMES = 15;
constexpr int SOUND_STEP = 159, SOUND_SWING = 157, SOUND_RETURN_SWING = 103, SOUND_FAR_SHOT = 64;
constexpr int SOUND_KILLED = 8, SOUND_BURN = 138;
constexpr float STEP_PITCH = 125.0f, FAR_SHOT_PITCH = 75.0f, BURN_PITCH = 50.0f;

// The player is held left of this line, unless near the top of the screen.
constexpr float PUSH_LINE = 90.0f, PUSH_FREE_ABOVE = 100.0f;

// An offset from the creature's own position, not from a part, since this shot is never held.
constexpr float FAR_SHOT_X = 40.0f, FAR_SHOT_Y = 190.0f;

// One attack kind: the part it is held by, its damage parameter, its creator
// and its launch sound.
struct Throw {
    uint8_t part;
    // An index into the creature's ints, not the damage itself; attacking() looks the value up
    // when it throws.
    uint8_t damage_param;
    TaskFn creator;
    int sound;
    float pitch;
    uint16_t sequence;
    int item;  // the sub-weapon item that allows it (0: always)
};
// The row number is what the work slot stores as the attack kind, so the order of the rows
// matters. The first row needs no item, which is why it can stand in for a row whose item is
// missing.
constexpr Throw THROWS[] = {
    {21, 6, chi_you_arc_blade_create, SOUND_SWING, 50.0f, 4, 0},
    {17, 7, chi_you_spin_blade_create, SOUND_SWING, 250.0f, 5, 8},
    {11, 8, chi_you_roll_ball_create, SOUND_SWING, 250.0f, 6, 9},
    {5, 10, chi_you_bomb_create, SOUND_SWING, 250.0f, 8, 12},
    {8, 9, chi_you_return_blade_create, SOUND_RETURN_SWING, 75.0f, 7, 13},
};
constexpr int ITEM_FAR_SHOT = 15;
constexpr uint8_t FAR_SHOT_DAMAGE_PARAM = 11;
constexpr TaskFn FAR_SHOT_CREATOR = chi_you_far_shot_create;

// Boxes about their parts: the head, the guard, then the armour pairs.
constexpr CreatureRect HEAD_BOX = {-25, -14, 50, 48};
constexpr CreatureRect GUARD_BOX = {-5, -41, 22, 82};
struct ArmourBox {
    uint8_t part;
    CreatureRect box;
};
constexpr ArmourBox ARMOUR[] = {
    {0, {-36, -24, 72, 48}}, {1, {-36, -18, 72, 36}}, {25, {-29, -20, 58, 40}},
    {22, {-28, -21, 56, 42}}, {26, {-11, -22, 22, 54}}, {23, {-12, -21, 24, 52}},
};

// The burn-away's rising sprites: (dx, dy, variant).
struct Rising {
    float dx, dy;
    uint8_t variant;
};
constexpr Rising RISING[] = {
    {89, 65, 0},   {188, 75, 1},  {90, 88, 3},   {175, 97, 2},  {124, 90, 0},  {76, 120, 1},
    {197, 118, 0}, {213, 109, 2}, {110, 124, 3}, {88, 146, 0},  {171, 156, 1}, {116, 135, 0},
    {110, 171, 2}, {174, 176, 3}, {97, 209, 0},  {143, 148, 1}, {207, 211, 3},
};
constexpr float DROP_X = 145.0f, DROP_Y = 120.0f, DROP_WIDTH = 20.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr int BURN_STEP = 5, DARKEN_STEP = 15, FLASH_STEP = 15;

// The model can be null, so code that hands it to the key calls tests it first or goes through a
// helper that does.
AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[CHI_YOU_PTR_MODEL]);
}
// The length given to each move between two keys: 1.5 at level 0 and 0.25 less per level, down to
// 0 at level 6.
float pace(const Task* t)
{
    return t->floats[CHI_YOU_FLOAT_PACE];
}
uint16_t key_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}
bool tween_done(Task* t)
{
    return anim_tween_step(model(t));
}
// Key k at once, then a move toward the next one at the pace.
void set_key(Task* t, uint16_t key)
{
    creature_model_set_key(model(t), key, pace(t));
}
// Counts on from the model's current key, so it must not be used where key 3 should end the move;
// move_on() handles that case.
void next_key(Task* t)
{
    set_key(t, uint16_t(key_of(t) + 1));
}
// Sequence s from key 0 with a move toward key 1 at the pace.
void restart(Task* t, uint16_t seq)
{
    AnimInstance* m = model(t);
    creature_play_sequence(m, seq);
    if (m)
        anim_tween_next_key(m, pace(t));
}
void idle(Task* t)
{
    restart(t, CHI_YOU_SEQ_IDLE);
    t->state = CHI_YOU_IDLE;
}
// The kind is stored for walks too, but only attacking() looks it up in THROWS, so its value in
// the two walk choices has no effect on the walk.
void go(Task* t, ChiYouChoice c)
{
    t->work[CHI_YOU_WORK_KIND] = c.kind;
    restart(t, c.sequence);
    t->state = c.state;
}

// Past the keys that act: key 3 ends the move in the idle pose, others go on.
void move_on(Task* t, uint16_t key)
{
    if (key == 3)
        idle(t);
    else
        next_key(t);
}

constexpr ChiYouChoice WALK_RIGHT = {CHI_YOU_WALK_RIGHT, CHI_YOU_KIND_ARC_BLADE, CHI_YOU_SEQ_WALK_RIGHT};
constexpr ChiYouChoice WALK_LEFT = {CHI_YOU_WALK_LEFT, CHI_YOU_KIND_ARC_BLADE, CHI_YOU_SEQ_WALK_LEFT};

// Chi-you's screen x, and its middle less the player's (0 without a player).
float screen_x(const Task* t)
{
    // Depends on draw_x being current, so the update and post-update refresh the scroll before
    // anything asks for this.
    return t->x - t->draw_x;
}
// Positive while the player is to the left. With x 500 and the player's base_x at 400 it is (500 +
// 130) - (400 + 20) = 210. Without a player the 0 counts as close, not as far.
float lead(const Task* t)
{
    if (!creature_player_here())
        return 0.0f;
    return (t->x + MIDDLE_X) - (player_ref->base_x + PLAYER_MIDDLE_X);
}

// All corners move together, so other code reads corner 0 as the colour of the whole sprite. The
// clamp lets a step overshoot: -255 always empties a channel and 255 always fills it.
void colours(Task* t, int channel, int step)
{
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(std::clamp(int(c[channel]) + step, 0, 255));
}

// Blends from whatever pose is current into the first dying key over 17 frames; dying() waits for
// that blend. The armour slot is left alone because it may carry the defeat mark.
void start_dying(Task* t)
{
    t->work[CHI_YOU_WORK_TIMER] = 0;
    t->work[CHI_YOU_WORK_SUB] = 0;
    creature_model_tween_to(model(t), CHI_YOU_SEQ_DYING, 0, DYING_FRAMES);
    t->state = CHI_YOU_DYING;
}

void idling(Task* t)
{
    if (!tween_done(t))
        return;
    // Decisions are taken only when the move to key 1 has finished; at other keys the idle pose
    // simply goes on.
    if (key_of(t) != 1) {
        next_key(t);
        return;
    }
    // Of the ten draws, 1 and 8 stay idle, 0, 4, 7 and 9 walk, and 2, 3, 5 and 6 attack: 20, 40
    // and 40 percent. A chosen attack can still turn into a walk inside its decision.
    const int r = rng_below(10);
    if (creature_draw_among(r, {1, 8}))
        set_key(t, 2);
    else if (creature_draw_among(r, {0, 4, 7, 9}))
        go(t, chi_you_walk_decision(screen_x(t), lead(t)));
    else
        go(t, chi_you_attack_decision(lead(t)));
}

void walking(Task* t)
{
    // Read before the animation advances, so the movement and the key handling below work from the
    // same key.
    const uint16_t key = key_of(t);
    // The body moves only during keys 1 and 2; at keys 0 and 3 it stands. At level 0 a frame moves
    // it 1.85 to the right or 1.3875 to the left.
    if (key != 0 && key != 3) {
        if (t->state == CHI_YOU_WALK_LEFT) {
            t->x -= t->floats[CHI_YOU_FLOAT_LEFT_STEP];
            // Held at the edge instead of ending the walk, so the animation and its footfall still
            // play out.
            if (screen_x(t) < 0.0f)
                t->x = t->draw_x;
        } else {
            t->x += t->floats[CHI_YOU_FLOAT_RIGHT_STEP];
            if (screen_x(t) > WALK_RIGHT_LIMIT)
                t->x = t->draw_x + WALK_RIGHT_LIMIT;
        }
    }
    if (!tween_done(t))
        return;
    // The end of key 2 is the footfall. Key 3 is set at once so that dust, shake and sound
    // coincide with the landed pose, and the move onward starts after them.
    if (key == 2) {
        if (AnimInstance* m = model(t))
            anim_set_key(3, m);
        fx_spawn_burst_particles(BURST_LIST, t->view, BURST_CLASS, t->x + DUST.x, t->y + DUST.y, DUST.width,
                                 DUST.height);
        fade_start_shake(SHAKE_FRAMES);
        creature_play_pitched(SOUND_STEP, STEP_PITCH);
        if (AnimInstance* m = model(t))
            anim_tween_next_key(m, pace(t));
    } else {
        move_on(t, key);
    }
}

// The flinch and the stagger: the pose holds, then a blend back to the idle
// pose over the recovery time, then idle (a flinch) or a walk (a stagger).
void recovering(Task* t)
{
    int32_t& timer = t->work[CHI_YOU_WORK_TIMER];
    int32_t& sub = t->work[CHI_YOU_WORK_SUB];
    const int32_t recovery = t->work[CHI_YOU_WORK_RECOVERY];
    timer++;
    if (sub == 0) {
        // The timer is reset when the hit lands, so the pose holds for 60 updates and the blend
        // starts on the 61st. The reset here lets the same timer count the blend.
        if (timer > HOLD_FRAMES) {
            sub = 1;
            timer = 0;
            creature_model_tween_to(model(t), CHI_YOU_SEQ_IDLE, 0, recovery);
        }
        return;
    }
    // With a recovery of 10, timer values 1 to 10 step the blend and the 11th update leaves the
    // state. A recovery of 0 or less leaves on the first update after the hold.
    if (timer <= recovery) {
        anim_tween_step(model(t));
        return;
    }
    if (t->state == CHI_YOU_FLINCH) {
        idle(t);
        return;
    }
    sub = 0;
    // A stagger always ends in a walk. At screen x 200 with a lead of 120 it goes left, since 120
    // is under 150; with a lead of 200 it goes right. Below screen x 100 it goes right whatever
    // the lead.
    const float d = screen_x(t), v = lead(t);
    if (d < NEAR_LEFT_EDGE)
        go(t, WALK_RIGHT);
    else if (d > NEAR_RIGHT_EDGE || v < STAGGER_CLOSE)
        go(t, WALK_LEFT);
    else
        go(t, WALK_RIGHT);
}

// The object of a throw, made at the point of its part with (part, damage, chi-you).
Task* hurl(Task* t, TaskFn creator, float x, float y, int32_t part, int32_t damage)
{
    // The order of the pushes is the contract with the creators: the part arrives as ints[0], the
    // damage as ints[1] and the creature as the parent pointer that the object links to.
    creature_spawn_at(x, y);
    task_push_int(part);
    task_push_int(damage);
    task_push_ptr(t);
    return slot_spawn(t->list, creator);
}

void attacking(Task* t)
{
    if (!tween_done(t))
        return;
    AnimInstance* m = model(t);
    const uint16_t key = key_of(t);
    // The end of key 1 is the grab: the object appears on its part while the arm moves on, and the
    // pointer is kept so that the end of key 2 can release it.
    if (key == 1) {
        anim_set_key(2, m);
        // The clamp keeps a kind outside the table from reading past it; such a kind throws the
        // first or last row instead.
        const Throw& w = THROWS[std::clamp(t->work[CHI_YOU_WORK_KIND], 0, int32_t(std::size(THROWS)) - 1)];
        const GuardianPartPose p = guardian_part_pose(m, w.part);
        t->ptrs[CHI_YOU_PTR_HELD] = hurl(t, w.creator, t->x + p.x, t->y + p.y, w.part, t->ints[w.damage_param]);
        creature_play_pitched(w.sound, w.pitch);
        anim_tween_next_key(m, pace(t));
    } else if (key == 2) {
        anim_set_key(3, m);
        // Release is only a state change. The object sees state 1 in its own update, cuts its link
        // there and starts flying from where it is.
        if (Task* held = static_cast<Task*>(t->ptrs[CHI_YOU_PTR_HELD])) {
            held->state = 1;  // it lets go of the hand
            t->ptrs[CHI_YOU_PTR_HELD] = nullptr;
        }
        anim_tween_next_key(m, pace(t));
    } else {
        move_on(t, key);
    }
}

// Same key scheme as attacking(), but the shot leaves at once and nothing is kept, so key 2 needs
// no release step. Part 0 is only a filler, as the shot's update never follows a part.
void far_shot(Task* t)
{
    if (!tween_done(t))
        return;
    AnimInstance* m = model(t);
    const uint16_t key = key_of(t);
    if (key == 1) {
        anim_set_key(2, m);
        hurl(t, FAR_SHOT_CREATOR, t->x + FAR_SHOT_X, t->y + FAR_SHOT_Y, 0, t->ints[FAR_SHOT_DAMAGE_PARAM]);
        creature_play_pitched(SOUND_FAR_SHOT, FAR_SHOT_PITCH);
        anim_tween_next_key(m, pace(t));
    } else {
        move_on(t, key);
    }
}

void dying(Task* t)
{
    int32_t& armour = t->work[CHI_YOU_WORK_ARMOUR];
    // This waits for the dying state, so a creature killed in mid-walk sounds its defeat when the
    // walk is over, not at the blow.
    if (armour == DEFEAT_MARK) {
        se_play(SOUND_KILLED, CREATURE_SOUND_PRIORITY);
        armour = 0;
    }
    if (!tween_done(t))
        return;
    t->work[CHI_YOU_WORK_TIMER] = 0;
    t->work[CHI_YOU_WORK_SUB] = 0;
    AnimInstance* m = model(t);
    creature_play_sequence(m, CHI_YOU_SEQ_DYING);
    // The move from key 0 to key 1 that burning() steps while the colours change.
    if (m)
        anim_tween_next_key(m, float(t->work[CHI_YOU_WORK_RECOVERY]));
    t->state = CHI_YOU_BURNING;
    // The after-hit lowers red and green by 15 a call. Left running, it would outpace the rise of
    // 5 in green and undo the burn.
    t->after_hit_fn = nullptr;
    // Red has to start from nothing, because burning() fills it only in its second part and a hit
    // flash may have left it high.
    colours(t, 0, -255);
    creature_play_pitched(SOUND_BURN, BURN_PITCH);
}

// Runs once: burning() calls it in the one update where blue reaches 255, and later updates take
// the other path. The task itself lives on after the slot release to finish its fade.
void pay_out(Task* t)
{
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
    drop_spawn(t, t->ints[1], t->ints[0], 0, t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x + DROP_X, t->y + DROP_Y, DROP_WIDTH);
    slot_release(t, t->life);
}

// Green and blue rise until blue is full (the payout); then the model finishes
// its move to key 1, red rises by 15 and the alpha falls by 5 to the end.
bool burning(Task* t)
{
    // A pointer into the live colours, not a copy, so the test after the two steps sees the new
    // blue. From 0, blue needs 51 updates of 5.
    const uint8_t* first = t->sprite.corner_colours[0];
    if (first[2] < 255) {
        colours(t, 1, BURN_STEP);
        colours(t, 2, BURN_STEP);
        if (first[2] == 255)
            pay_out(t);
        return true;
    }
    // Once key 1 is set this test fails for good, so the model holds that pose for the rest of the
    // fade.
    if (key_of(t) == 0 && tween_done(t))
        anim_set_key(1, model(t));
    if (first[0] < 255)
        colours(t, 0, DARKEN_STEP);
    // Tested before the step, so the frame with alpha 0 still counts as alive and the next one
    // ends the task. From 255 in steps of 5 that is 51 updates of fading, while red is full after
    // 17.
    if (first[3] == 0)
        return false;
    colours(t, 3, -BURN_STEP);
    return true;
}

// Pushes only to the left, and not once the creature's life is gone, so a defeated one no longer
// blocks the way.
void push_player(Task* t)
{
    if (t->life <= 0 || !creature_player_here() || player_ref->y <= PUSH_FREE_ABOVE)
        return;
    // The line is worked out in screen coordinates and written back in both systems. With x 700
    // and draw_x 400 the player is held at screen x 390 and base_x 790; changing only one would
    // leave the two out of step.
    const float px = t->x + PUSH_LINE - t->draw_x;
    if (px < player_ref->x) {
        player_ref->x = px;
        player_ref->base_x = px + t->draw_x;
    }
}

const CreatureLook look = {
    .depth_offset = 3,
    .facing_param = -1,
    .work_slots = CHI_YOU_WORK_SLOTS,
    .float_slots = CHI_YOU_FLOAT_SLOTS,
    .update = chi_you_update,
    .after_hit = chi_you_hit,
    .draw = chi_you_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = chi_you_post_update,
};

Task* proxy(const Task* t, int slot)
{
    return static_cast<Task*>(t->ptrs[slot]);
}

// Works in world coordinates, unlike add_box(), which is given the creature's screen position. The
// task passed as the source is the proxy that was hit, while the place comes from the creature's
// model.
void spark(Task* t, Task* from, uint8_t part, CreatureRect box, uint8_t kind)
{
    const GuardianPartPose p = guardian_part_pose(model(t), part);
    fx_spawn_hit_spark(from, t->x + p.x + box.x, t->y + p.y + box.y, box.width, box.height, kind);
}

// The part's pose is relative to the creature, so the caller passes the creature's screen position
// as sx and sy, not the part's.
void add_box(Task* owner, const GuardianPartPose& p, float sx, float sy, CreatureRect box, int32_t value,
             int32_t category)
{
    hitbox_add(0, owner, sx + p.x + box.x, sy + p.y + box.y, box.width, box.height, value, category);
}

// ---------------------------------------------------------------- the thrown objects

constexpr CreatureParentLink PARENT = {CHI_YOU_ATTACK_PTR_PARENT, CHI_YOU_ATTACK_WORK_PARENT_SERIAL};

// A held object on its part of chi-you, turned with the part (plus `offset`
// degrees); false once chi-you is gone (the link is cut).
bool follow(Task* t, int32_t offset)
{
    // The parent may have ended since the last frame, so this comes before any read through the
    // pointer.
    if (!creature_parent_alive(t, PARENT)) {
        t->ptrs[CHI_YOU_ATTACK_PTR_PARENT] = nullptr;
        return false;
    }
    const Task* parent = static_cast<const Task*>(t->ptrs[CHI_YOU_ATTACK_PTR_PARENT]);
    const GuardianPartPose p = guardian_part_pose(model(parent), t->ints[0]);
    t->x = parent->x + p.x;
    t->y = parent->y + p.y;
    // The bomb's offset of 220 is what makes the fold needed: a part at 200 gives 420, drawn at
    // 60. One subtraction is enough for sums up to 720, and exactly 360 is kept.
    int32_t angle = int32_t(p.angle + float(offset));
    if (angle > 360)
        angle -= 360;
    t->work[SW_WORK_ROTATION] = angle;
    return true;
}

constexpr int32_t BOMB_CELL = 11, BOMB_BLEND = 2, BOMB_TURN = 220;
constexpr float BOMB_VX = -3.2f, BOMB_VY = -5.0f;
constexpr CreatureRect BOMB_BOX = {-5, -5, 10, 10};
constexpr float BOMB_DRAW_X = -4.0f, BOMB_DRAW_Y = -10.0f;

// Returns false so that a caller can end the bomb and leave the explosion in its place with a
// single return.
bool explode(Task* t)
{
    creature_spawn_at(t->x, t->y);
    task_push_int(0);
    slot_spawn(t->list, chi_you_bomb_explosion_create);
    return false;
}

// What a thrown object or shot starts with; the pairs are with item 47, then without.
struct Thrown {
    // Offsets from the object's position. The draw offset is separate, so the picture and the
    // harmful box can be tuned apart.
    CreatureRect box;
    float draw_x, draw_y;
    int32_t blend;
    float speed[2];
    int32_t spin[2], blows[2];
};

constexpr int32_t SHOT_CELL = 28, GLOW_BLEND = 4;
constexpr Thrown FAR_SHOT = {{-15, -3, 23, 6}, -18.0f, -5.0f, GLOW_BLEND, {17.8f, 12.2f}, {30, 15}, {1, 1}};
constexpr float SHOT_BURSTS_AT = 20.0f;
constexpr int32_t BURST_FIRST_CELL = 7, BURST_LAST_CELL = 9, BURST_CELL_UPDATES = 3;
constexpr float BURST_DRAW_Y = -10.0f;
constexpr int SOUND_BLOCKED = 6;

const CreatureLook far_shot_look = {
    .depth_offset = 8,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = chi_you_far_shot_update,
    .after_hit = chi_you_attack_hit,
    .draw = chi_you_glow_shot_draw,
    .post_update = chi_you_attack_post_update,
};

// The values every thrown object and shot starts with.
void start_attack_object(Task* t, CreatureRect box, float draw_x, float draw_y, int32_t blend)
{
    // Clears the pending hit and both fall values, so it has to run before start_thrown() and the
    // creators write their own speeds.
    t->work[SW_WORK_COUNTER] = 0;
    t->work[SW_WORK_HIT] = 0;
    t->work[SW_WORK_ROTATION] = 0;
    t->work[SW_WORK_BLEND] = blend;
    t->floats[SW_FLOAT_BOX_X] = box.x;
    t->floats[SW_FLOAT_BOX_Y] = box.y;
    t->floats[SW_FLOAT_BOX_W] = box.width;
    t->floats[SW_FLOAT_BOX_H] = box.height;
    t->floats[SW_FLOAT_DRAW_X] = draw_x;
    t->floats[SW_FLOAT_DRAW_Y] = draw_y;
    t->floats[SW_FLOAT_VSPEED] = 0.0f;
    t->floats[SW_FLOAT_FALL] = 0.0f;
}

// A copy of a sub-weapon: on system texture 0 at the object depth plus the
// offset, upright, life 1, state 0, drawn by the sub-weapon draw.
struct CopyLook {
    int32_t depth_offset;
    uint32_t pause_mask;
    int32_t cell;
    TaskBoolFn update, after_hit;
    TaskFn post_update;
};
void start_copy(Task* t, const CopyLook& look)
{
    // The depth is set as a whole number first, and z is taken from its low 16 bits so that the
    // two agree.
    t->depth = object_depth_base + look.depth_offset;
    t->z = float(int16_t(t->depth));
    t->pause_mask = look.pause_mask;
    sprite_init_on_system_texture0(&t->sprite);
    t->anim_seq = look.cell;
    t->orient = 0;
    t->life = 1;
    t->state = 0;
    t->update_fn = look.update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = look.after_hit;
    t->draw_fn = subweapon_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = look.post_update;
}

// Asked when an object is created, and the results are copied into its slots, so gaining or losing
// the item does not change one already in the air.
bool strong()
{
    return inv_count(SUBWEAPON_ITEM_POWER) != 0;
}

// Linked to chi-you, its box and draw offset, harmful by its damage argument,
// with the speed, spin and blows that item 47 decides.
void start_thrown(Task* t, const Thrown& w)
{
    // An index into the pairs: 0 with the item, 1 without. The spinning blade therefore flies at
    // 7.8 with it and 5.2 without.
    const int plain = strong() ? 0 : 1;
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[CHI_YOU_ATTACK_PTR_PARENT]), PARENT);
    start_attack_object(t, w.box, w.draw_x, w.draw_y, w.blend);
    t->work[SW_WORK_DIRECTION] = 0;
    t->work[SW_WORK_DAMAGE] = t->ints[1];
    t->work[SW_WORK_DURABILITY] = w.blows[plain];
    t->work[SW_WORK_SPIN] = w.spin[plain];
    t->floats[SW_FLOAT_SPEED] = w.speed[plain];
}

constexpr int32_t BLADE_CELL = 0;
constexpr Thrown SPIN_BLADE = {{-7, -7, 14, 14}, -9.0f, -9.0f, 2, {7.8f, 5.2f}, {30, 15}, {1, 1}};
constexpr float DEFLECT_SLOW = 0.35f, FALL_PULL = 0.25f, FALL_MAX = 8.0f;
constexpr int32_t OBJECT_FADE = 15;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

// A thrown object whose blow landed (slot 2: false, it ends) or that met a wall
// or the shield (slot 1): a fan thrown back, 0.35 of its speed, the other way,
// and harmless from now on (state 3).
bool deflect(Task* t)
{
    // The after-hit or a wall test leaves its result here, and this handles it at the start of the
    // next update.
    int32_t& slot = t->work[SW_WORK_HIT];
    if (slot == 2)
        return false;
    if (slot != 1)
        return true;
    slot = 0;
    int32_t& direction = t->work[SW_WORK_DIRECTION];
    // The fan needs the direction from before the flip below, so it is spawned first.
    fx_spawn_particle_fan(t->x, t->y, int16_t(direction == 0 ? 180 : 0), 0);
    // A speed of 5.2 becomes 1.82, and 7.8 becomes 2.73.
    t->floats[SW_FLOAT_SPEED] *= DEFLECT_SLOW;
    direction ^= 1;
    t->state = 3;
    // Without the post-update no more boxes are registered, and without the after-hit no second
    // result can restart the deflection.
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    return true;
}

// Let go: no parent, upright, in flight.
void let_go(Task* t)
{
    // The link has to go here, since a flying object must not depend on whether its thrower is
    // still alive.
    t->ptrs[CHI_YOU_ATTACK_PTR_PARENT] = nullptr;
    t->work[SW_WORK_ROTATION] = 0;
    t->state = 2;
}

// The drawn angle turned by `by` degrees, kept within 0..360.
void turn(Task* t, int32_t by)
{
    int32_t& angle = t->work[SW_WORK_ROTATION];
    angle += by;
    if (angle < 0)
        angle += 360;
    else if (angle > 360)
        angle -= 360;
}

// The frame's start of the spinning blade and the rolling ball: false once
// their blow has landed; deflected by a block; free of the hand once let go.
bool start_frame(Task* t)
{
    obj_refresh_scroll(t);
    // The deflection comes before the release: if a block and the release fall in the same update,
    // the state is already 3 and the object does not enter normal flight.
    if (!deflect(t))
        return false;
    if (t->state == 1)
        let_go(t);
    return true;
}

// Falling a little faster each frame.
void fall(Task* t)
{
    float& speed = t->floats[SW_FLOAT_VSPEED];
    // From rest, the limit of 8 is reached after 32 frames.
    speed = std::min(speed + FALL_PULL, FALL_MAX);
    t->y += speed;
}

// Onward by its speed, turning by its spin.
void spin_left(Task* t)
{
    t->x -= t->floats[SW_FLOAT_SPEED];
    turn(t, -t->work[SW_WORK_SPIN]);
}

bool far_shot_burst(Task* t)
{
    creature_spawn_at(t->x, t->y);
    slot_spawn(t->list, chi_you_far_shot_burst_create);
    return false;
}

// Fading by 15 a frame: false once the alpha was already 0.
bool fade_out(Task* t)
{
    // From full alpha the object lasts 17 more updates, and the 18th returns false.
    if (creature_alpha(t) == 0)
        return false;
    colours(t, 3, -OBJECT_FADE);
    return true;
}

bool off_screen(float sx, float sy)
{
    return sx < 0.0f || sx > SCREEN_W || sy < 0.0f || sy > SCREEN_H;
}

// The arc blade: chi-you's own glowing cells 39..42, fading in, a sweep of the
// heading, then straight on.
constexpr int32_t ARC_CELL = 39, ARC_LAST_CELL = 42, ARC_CELL_UPDATES = 4;
constexpr Thrown ARC_BLADE = {{-20, -20, 40, 40}, -40.0f, -20.0f, GLOW_BLEND, {7.8f, 7.8f}, {30, 30}, {1, 1}};
// The sweep adds or takes this many degrees a frame. Downward it runs from 310 to below 5 in 81
// frames, upward from 110 to above 350 in 64. Both pass through 180, which is left on the screen,
// and end pointing back to the right.
constexpr float ARC_TURN = 3.78f;
constexpr float ARC_HEADING_DOWN = 310.0f, ARC_HEADING_UP = 110.0f, ARC_DOWN_ENDS = 5.0f, ARC_UP_ENDS = 350.0f;
constexpr int32_t ARC_FADE_IN = 15;
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;

const CreatureLook arc_blade_look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = chi_you_arc_blade_update,
    .after_hit = chi_you_attack_hit,
    .draw = chi_you_glow_shot_draw,
    .post_update = chi_you_attack_post_update,
};

// The rolling ball.
constexpr int32_t BALL_CELL = 1;
constexpr Thrown ROLL_BALL = {{-7, -7, 14, 14}, -9.0f, -9.0f, 2, {2.9f, 2.3f}, {30, 15}, {3, 2}};
constexpr uint16_t BALL_MIRRORED = 0x2000;
// A floor more than 9.99 away counts as air. Nearer than that the ball snaps to it, but only from
// less than 10 in either direction, so a floor far above does not pull it up.
constexpr float BALL_IN_AIR = 9.99f, BALL_SITS = 10.0f, BALL_PULL = 0.35f;
constexpr int SOUND_LAND = 79;
constexpr float BALL_LAND_FAN_Y = 5.0f;
constexpr int16_t FAN_UP = 90;
constexpr int32_t ROLL_SPARK_EVERY = 2;
constexpr int32_t SPARK_DRAWS[] = {3, 17, 23, 31, 43, 53, 61, 71, 83, 97};
constexpr float SPARK_JITTER = 0.45f, SPARK_SPEED_SHARE = 1.2f;

// A glow spark thrown back off the roll, tilted from the way the ball came.
void roll_spark(Task* t)
{
    // The angle points from the ball back to its last position. Rolling left on flat ground gives
    // 0, so the spark takes 0 - 45 - s with s from 0 to 45, which folds to 315 down to 270: up and
    // to the right, behind the ball.
    float a = std::atan2(t->floats[CHI_YOU_ATTACK_FLOAT_PREV_Y] - t->y, t->floats[CHI_YOU_ATTACK_FLOAT_PREV_X] - t->x) /
              DEGREES_TO_RADIANS;
    if (a < 0.0f)
        a += 360.0f;
    const float s = float(rng_below(101)) * SPARK_JITTER;
    float spark;
    if (a >= 90.0f && a < 270.0f) {
        spark = a + 30.0f + s;
        if (spark > 360.0f)
            spark -= 360.0f;
    } else {
        spark = a - 45.0f - s;
        if (spark < 0.0f)
            spark += 360.0f;
    }
    fx_spawn_glow_particle(t->x, t->y, t->floats[SW_FLOAT_SPEED] * SPARK_SPEED_SHARE, spark * DEGREES_TO_RADIANS);
}

// One frame of the roll (held or let go): it falls to a floor, lands with a
// thud and a fan, rolls left, and now and then throws a spark; false off the screen.
bool roll(Task* t)
{
    float& vy = t->floats[SW_FLOAT_VSPEED];
    float& counter = t->floats[CHI_YOU_ATTACK_FLOAT_ROLL];
    const float d = coll_floor_distance(nullptr, t, -3.0f, 0.0f, 6, 6);
    if (d > BALL_IN_AIR) {
        vy = std::min(vy + BALL_PULL, FALL_MAX);
        // Sparks belong to the floor: the counter restarts on each airborne frame and so cannot
        // reach 2 there.
        counter = 0.0f;
        t->y += vy;
        if (t->y - t->draw_y > SCREEN_H)
            return false;
    } else {
        if (d > -BALL_SITS && d < BALL_SITS)
            t->y += d;
        // Only a ball that was falling still has a vertical speed here, so the thud and the fan
        // come once per landing and not on each frame of the roll.
        if (vy != 0.0f) {
            se_play(SOUND_LAND, CREATURE_SOUND_PRIORITY);
            vy = 0.0f;
            fx_spawn_particle_fan(t->x, t->y + BALL_LAND_FAN_Y, FAN_UP, 0);
        }
    }
    coll_move(t, 0, t->floats[SW_FLOAT_SPEED], -4.0f, 0.0f, 8.0f, 6.0f, 0, 0);
    turn(t, -t->work[SW_WORK_SPIN]);
    if (t->x - t->draw_x < 0.0f)
        return false;
    const float wall = coll_wall_distance(nullptr, t, -5.0f, -5.0f, 0, 10, 5);
    // A positive distance means the ball is inside the wall. It is pushed out and marked as
    // blocked, which start_frame() turns into a deflection on the next update.
    if (wall > 0.0f) {
        t->x += wall;
        t->work[SW_WORK_HIT] = 1;
    }
    counter += 1.0f;
    // Every second frame on the floor one number out of 100 is drawn, and the ten listed numbers
    // give a spark: a chance of one in ten.
    if (counter >= float(ROLL_SPARK_EVERY)) {
        counter = 0.0f;
        const int32_t r = rng_below(100);
        if (std::find(std::begin(SPARK_DRAWS), std::end(SPARK_DRAWS), r) != std::end(SPARK_DRAWS))
            roll_spark(t);
    }
    return true;
}

// Has to run after the roll. If it ran before, the last and current positions would be equal and
// roll_spark() would have no direction to work from.
void keep_position(Task* t)
{
    t->floats[CHI_YOU_ATTACK_FLOAT_PREV_X] = t->x;
    t->floats[CHI_YOU_ATTACK_FLOAT_PREV_Y] = t->y;
}

// The returning blade.
constexpr int32_t RETURN_CELL = 12, RETURN_OTHER_CELL = 13, RETURN_CELL_UPDATES = 2;
constexpr Thrown RETURN_BLADE = {{-9, -5, 18, 10}, -11.0f, -6.0f, GLOW_BLEND, {7.0f, 5.0f}, {0, 0}, {255, 5}};
constexpr float RETURN_FAN_SIDE = 8.0f;
constexpr float RETURN_SLOWING = 0.04f, RETURN_SPEEDING = 0.06f;
constexpr float TRACK_BELOW = 24.0f;

// Out to the left (held or flying), slowing: at the screen's left edge it waits,
// let go again each update, until its speed runs out; a wall turns it back.
void outward(Task* t)
{
    float& now = t->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED];
    int32_t& flag = t->work[SW_WORK_DIRECTION];
    // Taken before the edge test, which sets state 1. A blade waiting at the edge still counts as
    // flying in this update and keeps losing speed.
    const bool flying = t->state == 2;
    t->x -= now;
    if (t->x - t->draw_x < 0.0f) {
        t->x = t->draw_x;
        flag ^= 1;
        t->state = 1;
    } else {
        const float d = coll_wall_distance(nullptr, t, -10.0f, -4.0f, 0, 20, 4);
        if (d > 0.0f) {
            t->x += d;
            flag ^= 1;
            t->state = 3;
        }
    }
    // A blade waiting at the edge slows too, or it would wait there for ever.
    if (flying && t->state != 3) {
        // A blade starting at 5.0 turns back after about 125 frames, and one starting at 7.0 after
        // about 175.
        now -= RETURN_SLOWING;
        if (now < 0.0f) {
            flag ^= 1;
            now = 0.0f;
            t->state = 3;
        }
    }
}

// Back to the right, speeding up to its start speed; false off the screen.
bool homeward(Task* t)
{
    float& now = t->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED];
    // The start speed stays untouched in its own slot to serve as the limit here. From rest, 5.0
    // is reached in about 84 frames.
    now = std::min(now + RETURN_SPEEDING, t->floats[SW_FLOAT_SPEED]);
    t->x += now;
    if (t->x - t->draw_x > SCREEN_W)
        return false;
    const float d = coll_wall_distance(nullptr, t, -10.0f, -4.0f, 1, 20, 4);
    // State 4 has no case in the update, so the blade stays for this frame, set against the wall,
    // and ends on the next.
    if (d < 0.0f) {
        t->x += d;
        t->state = 4;
    }
    return true;
}

// Up or down toward the player's height (as the player's returning blade homes
// in on its thrower).
void track_height(Task* t)
{
    const bool here = creature_player_here();
    subweapon_return_home(t, here, here ? player_ref->base_y + TRACK_BELOW : 0.0f);
}

// ---------------------------------------------------------------- the bomb's explosion

using Kind = SubweaponParticle;
using Run = SubweaponExplosionRun;

// With item 47: three puffs, four flames, two late flames, four debris pieces.
constexpr Run strong_runs[] = {
    {Kind::puff, 1, false, 240, 0, 0.25f, {60}, {20}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, false, 275, 0, 0.25f, {60}, {20}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, true, 0, 0, 0, {30}, {30}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::flame, 4, false, 210, 30, 0.3f, {30, 10, 10, 30}, {10, 30, 30, 10}, 0, &subweapon_flame_divisors,
     0.76f, 0.0012f, 0.54f, 0.0026f},
    {Kind::flame, 2, false, 200, 95, 0.45f, {30, 30}, {30, 30}, 4, &subweapon_late_flame_divisors, 0.5f, 0.002f,
     0.54f, 0.008f},
    {Kind::debris, 4, false, 210, 40, 0.4f, {15, 15, 15, 15}, {15, 15, 15, 15}, 0,
     &subweapon_debris_divisors_large, 4.18f, 0.007f, 0.02f, 0.0004f},
};
// Without: two puffs, three flames, one late flame, two debris pieces.
constexpr Run plain_runs[] = {
    {Kind::puff, 1, false, 240, 0, 0.25f, {40}, {10}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, false, 275, 0, 0.25f, {40}, {10}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::flame, 3, false, 210, 40, 0.4f, {25, 25, 25}, {10, 10, 10}, 0, &subweapon_flame_divisors, 0.42f,
     0.0008f, 0.54f, 0.0026f},
    {Kind::flame, 1, false, 260, 0, 0.2f, {15}, {15}, 4, &subweapon_late_flame_divisors, 0.5f, 0.002f, 0.54f,
     0.008f},
    {Kind::debris, 2, false, 210, 70, 0.5f, {15, 15}, {15, 15}, 0, &subweapon_debris_divisors_small, 3.58f,
     0.004f, 0.02f, 0.0004f},
};
// The sums of the counts in the run tables: 1 + 1 + 1 + 4 + 2 + 4 = 13 and 1 + 1 + 3 + 1 + 2 = 8.
// A run added or resized above has to be matched here, since the setup is asked for this many.
constexpr int32_t STRONG_PARTICLES = 13, PLAIN_PARTICLES = 8;
constexpr float STRONG_SCALE = 0.9f, PLAIN_SCALE = 0.7f;
constexpr int32_t STRONG_FACTOR = 4, PLAIN_FACTOR = 2;
// Multiplied by the factor, this gives the setup a value of 16 with the item and 8 without.
constexpr int32_t VALUE_PER_FACTOR = 4;
constexpr float STRONG_LIFT = -30.0f, PLAIN_LIFT = -15.0f;
// Multiplied by the scale, this gives -54 with the item and -42 without.
constexpr float HALF_PER_SCALE = -60.0f;
constexpr int SE_EXPLOSION = 54;

}  // namespace

// ================================================================ chi-you

ChiYouChoice chi_you_walk_decision(float d, float v)
{
    // The edges come before the player: near an edge the creature turns inward, and only between
    // screen x 100 and 320 does the lead count. There a lead under 70 makes it back off to the
    // right, and otherwise the two ways are equally likely.
    if (d < NEAR_LEFT_EDGE)
        return WALK_RIGHT;
    if (d > NEAR_RIGHT_EDGE)
        return WALK_LEFT;
    if (v < CLOSE)
        return WALK_RIGHT;
    return creature_draw_among(rng_below(10), {1, 2, 3, 5, 8}) ? WALK_LEFT : WALK_RIGHT;
}

ChiYouChoice chi_you_attack_decision(float v)
{
    // A player who has got past its middle is not attacked; the creature walks right instead.
    if (v < 0.0f)
        return WALK_RIGHT;
    constexpr ChiYouChoice plain = {CHI_YOU_ATTACK, CHI_YOU_KIND_ARC_BLADE, CHI_YOU_SEQ_ATTACK};
    // Beyond 400 there is no draw: the far shot if its item is held, otherwise the plain throw.
    if (v > FAR)
        return inv_count(ITEM_FAR_SHOT) != 0
                   ? ChiYouChoice{CHI_YOU_FAR_SHOT, CHI_YOU_KIND_FAR_SHOT, CHI_YOU_SEQ_FAR_SHOT}
                   : plain;
    // The five kinds are equally likely, but a kind whose item is not held falls back to the plain
    // one. With none of the items each draw ends as the arc blade, so holding more of them makes
    // the attacks more varied.
    const Throw& w = THROWS[rng_below(5)];
    if (w.item != 0 && inv_count(w.item) == 0)
        return plain;
    return {CHI_YOU_ATTACK, int32_t(&w - THROWS), w.sequence};
}

void chi_you_create(Task* t)
{
    t->ptrs[CHI_YOU_PTR_MODEL] = anim_create(CHI_YOU_SET);
    creature_init(t, look);
    // A level below 0 would step backwards, off the screen edge the walk does
    // not guard; a pace below 0 would wrap the key holds.
    const int32_t level = std::max(t->ints[2], 0);
    // Level 2 gives steps of 5.55 to the right and 4.1625 to the left, a pace of 1.0 and a
    // recovery of 6.
    const float right = float(level + 1) * STEP_PER_LEVEL;
    t->floats[CHI_YOU_FLOAT_PACE] = std::max(PACE_BASE - PACE_STEP * float(level), 0.0f);
    t->floats[CHI_YOU_FLOAT_RIGHT_STEP] = right;
    t->floats[CHI_YOU_FLOAT_LEFT_STEP] = LEFT_SHARE * right;
    t->work[CHI_YOU_WORK_RECOVERY] = RECOVERY_BASE - RECOVERY_STEP * level;
    if (AnimInstance* m = model(t)) {
        anim_set_sequence(CHI_YOU_SEQ_IDLE, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, pace(t));
    }
    t->ptrs[CHI_YOU_PTR_HEAD] = nullptr;
    t->ptrs[CHI_YOU_PTR_GUARD] = nullptr;
    // Starts empty because attacking() takes a non-null pointer here for an object still to be
    // released.
    t->ptrs[CHI_YOU_PTR_HELD] = nullptr;
    creature_proxy(t, CHI_YOU_PTR_HEAD);
    creature_proxy(t, CHI_YOU_PTR_GUARD);
}

bool chi_you_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case CHI_YOU_IDLE:
        // Death is noticed here for a creature killed while walking: the after-hit leaves the walk
        // running, the walk ends in idle, and this starts the dying.
        if (t->life < 1) {
            start_dying(t);
            return true;
        }
        idling(t);
        break;
    case CHI_YOU_WALK_LEFT:
    case CHI_YOU_WALK_RIGHT: walking(t); break;
    case CHI_YOU_FLINCH:
    case CHI_YOU_STAGGER: recovering(t); break;
    case CHI_YOU_ATTACK: attacking(t); break;
    case CHI_YOU_FAR_SHOT: far_shot(t); break;
    case CHI_YOU_DYING: dying(t); break;
    // The burning state comes here, and it is the one state whose end ends the task.
    default:
        if (!burning(t))
            return false;
        break;
    }
    push_player(t);
    return true;
}

bool chi_you_hit(Task* t)
{
    // The hit flash wears off by 15 a call, so a full red is gone after 17.
    if (t->sprite.corner_colours[0][0] != 0)
        colours(t, 0, -FLASH_STEP);
    if (t->sprite.corner_colours[0][1] != 0)
        colours(t, 1, -FLASH_STEP);
    Task* head = proxy(t, CHI_YOU_PTR_HEAD);
    Task* guard = proxy(t, CHI_YOU_PTR_GUARD);
    // The order of the tests decides which result counts, as each returns: a blow stopped at the
    // head, then one on the guard, then damage to the head. A guarded blow therefore costs no life
    // even if the head was also hurt in that frame.
    if (head && head->attack_hit > 0) {
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        creature_play_sequence(model(t), CHI_YOU_SEQ_FLINCH);
        t->state = CHI_YOU_FLINCH;
        t->work[CHI_YOU_WORK_TIMER] = 0;
        t->work[CHI_YOU_WORK_SUB] = 0;
        spark(t, head, CHI_YOU_PART_GUARD, GUARD_BOX, 0);
        return true;
    }
    if (guard && guard->attack_hit > 0) {
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
        int32_t& armour = t->work[CHI_YOU_WORK_ARMOUR];
        // The guard wears down over several blows and in any state that gets here, but it breaks
        // only in idle. With a limit of 10, blows of 6 and 6 add up to 12: the second staggers an
        // idle creature, while a walking one keeps the 12 until a guard blow finds it idle.
        armour += guard->damage;
        uint8_t kind = 0;
        if (armour > t->ints[12] && t->state == CHI_YOU_IDLE) {
            creature_play_sequence(model(t), CHI_YOU_SEQ_FLINCH);
            if (AnimInstance* m = model(t))
                anim_set_key(1, m);
            t->state = CHI_YOU_STAGGER;
            t->work[CHI_YOU_WORK_TIMER] = 0;
            t->work[CHI_YOU_WORK_SUB] = 0;
            armour = 0;
            kind = 1;
        }
        spark(t, guard, CHI_YOU_PART_GUARD, GUARD_BOX, kind);
        return true;
    }
    if (head && head->damage > 0) {
        t->life -= head->damage;
        colours(t, 0, 255);
        spark(t, head, CHI_YOU_PART_HEAD, HEAD_BOX, 1);
        if (t->life >= 1) {
            se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
            return true;
        }
        // A dead creature registers no more boxes, so it neither hurts the player nor takes
        // further blows while it dies.
        t->post_update_fn = nullptr;
        // A walk is left to finish so that the step and its footfall complete; the idle state then
        // finds the life gone.
        if (t->state == CHI_YOU_IDLE || t->state > CHI_YOU_WALK_RIGHT)
            start_dying(t);
        // Replaces whatever wear the guard had collected, which no longer matters once the
        // creature is dead.
        t->work[CHI_YOU_WORK_ARMOUR] = DEFEAT_MARK;
        // The killed sound has to wait for dying() to run, so while time is stopped the hurt sound
        // marks the blow at once.
        if (creature_time_stopped())
            se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        return true;
    }
    if (t->damage > 0 && t->attack_hit != 0)
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    return true;
}

void chi_you_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = screen_x(t), sy = t->y - t->draw_y;
    const AnimInstance* m = model(t);
    const int32_t contact = t->ints[4];
    if (Task* head = creature_proxy(t, CHI_YOU_PTR_HEAD)) {
        // The head changes category with the state, and the after-hit tells the outcomes apart by
        // the proxy's attack_hit and damage.
        const bool exposed = creature_draw_among(t->state, {1, 2, 4, 5, 6});
        add_box(head, guardian_part_pose(m, CHI_YOU_PART_HEAD), sx, sy, HEAD_BOX, 0,
                exposed ? HITBOX_CREATURE_BODY : HITBOX_WEAPON_TARGET);
    }
    const GuardianPartPose g = guardian_part_pose(m, CHI_YOU_PART_GUARD);
    // Past the walking states the box is owned by the creature itself, so blows on the guard do
    // not reach the proxy's record and add no wear.
    Task* guard = t->state <= CHI_YOU_WALK_RIGHT ? creature_proxy(t, CHI_YOU_PTR_GUARD) : t;
    if (guard)
        add_box(guard, g, sx, sy, GUARD_BOX, 1, HITBOX_WEAPON_TARGET);
    // Each solid part is registered twice over the same area: once to stop weapons and once to
    // hurt the player by the contact damage.
    add_box(t, g, sx, sy, GUARD_BOX, contact, HITBOX_CREATURE_ATTACK);
    for (const ArmourBox& a : ARMOUR) {
        const GuardianPartPose p = guardian_part_pose(m, a.part);
        add_box(t, p, sx, sy, a.box, 1, HITBOX_WEAPON_TARGET);
        add_box(t, p, sx, sy, a.box, contact, HITBOX_CREATURE_ATTACK);
    }
}

void chi_you_draw(Task* t)
{
    gx_set_blend_preset(2);
    const bool burning = t->state == CHI_YOU_BURNING;
    if (burning)
        gx_set_texture_stage_preset(4);
    anim_draw(t, model(t), 0.0f, 0.0f);
    // The stage preset is put back, since it would otherwise carry over to whatever is drawn next.
    if (burning)
        gx_set_texture_stage_preset(2);
}

// ================================================================ the bomb

void chi_you_bomb_create(Task* t)
{
    start_copy(t, {6, TASK_PAUSE_TRANSITION, BOMB_CELL, chi_you_bomb_update, chi_you_bomb_hit,
                   miniboss_register_shot_hitbox});
    creature_hold_parent(t, static_cast<Task*>(t->ptrs[CHI_YOU_ATTACK_PTR_PARENT]), PARENT);
    start_attack_object(t, BOMB_BOX, BOMB_DRAW_X, BOMB_DRAW_Y, BOMB_BLEND);
    t->work[SW_WORK_BOMB_FUSE] = 0;
    t->floats[SW_FLOAT_SPEED] = BOMB_VX;
    t->floats[SW_FLOAT_VSPEED] = BOMB_VY;
    // The screen position used for the collision cell below depends on the scroll values, so they
    // are refreshed first.
    obj_refresh_scroll(t);
    t->work[SW_WORK_BOMB_CELL] = coll_cell_at(creature_screen_x(t), creature_screen_y(t));
    t->work[SW_WORK_MEDIUM] = subweapon_medium_at(t);
}

bool chi_you_bomb_update(Task* t)
{
    obj_refresh_scroll(t);
    // A bomb is not deflected, so a pending result is dropped here; contact is dealt with in its
    // after-hit.
    if (t->work[SW_WORK_HIT] > 0)
        t->work[SW_WORK_HIT] = 0;
    // The fuse comes before the state, so a bomb can go off while still held.
    if (subweapon_bomb_fuse(t))
        return explode(t);
    if (t->state == 1) {
        t->ptrs[CHI_YOU_ATTACK_PTR_PARENT] = nullptr;
        t->state = 2;
    }
    if (t->state == 0)
        return follow(t, BOMB_TURN) || explode(t);
    if (t->state != 2)
        return true;
    switch (subweapon_bomb_fly(t, false)) {
    case SubweaponBombFlight::bursts: return explode(t);
    case SubweaponBombFlight::gone: return false;
    default: return true;
    }
}

bool chi_you_bomb_hit(Task* t)
{
    if (t->attack_hit > 0 || t->damage > 0)
        return explode(t);
    return true;
}

// ================================================================ shared by the thrown objects

bool chi_you_attack_hit(Task* t)
{
    obj_refresh_scroll(t);
    // A block is only recorded here and is acted on in the object's next update. Otherwise a blow
    // that did damage uses up durability: a ball with 2 blows survives the first and ends on the
    // second.
    if (t->attack_hit != 0) {
        if (t->attack_hit == 1)
            se_play(SOUND_BLOCKED, CREATURE_SOUND_PRIORITY);
        t->work[SW_WORK_HIT] = t->attack_hit;
    } else if (t->damage > 0 && --t->work[SW_WORK_DURABILITY] < 1) {
        return false;
    }
    return true;
}

void chi_you_attack_post_update(Task* t)
{
    obj_refresh_scroll(t);
    // Setting the damage slot to 0 is enough to make an object harmless, as no box is then
    // registered.
    const int32_t damage = t->work[SW_WORK_DAMAGE];
    if (damage > 0)
        creature_register_shot_box(t,
                                   {t->floats[SW_FLOAT_BOX_X], t->floats[SW_FLOAT_BOX_Y], t->floats[SW_FLOAT_BOX_W],
                                    t->floats[SW_FLOAT_BOX_H]},
                                   damage, false);
}

void chi_you_glow_shot_draw(Task* t)
{
    gx_set_blend_preset(GLOW_BLEND);
    anim_draw_cell(CHI_YOU_SET, t->anim_seq, t, uint16_t(t->work[SW_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f,
                   t->floats[SW_FLOAT_DRAW_X], t->floats[SW_FLOAT_DRAW_Y]);
}

// ================================================================ the spinning blade

void chi_you_spin_blade_create(Task* t)
{
    start_copy(t, {2, CREATURE_PAUSE_MASK, BLADE_CELL, chi_you_spin_blade_update, chi_you_attack_hit,
                   chi_you_attack_post_update});
    start_thrown(t, SPIN_BLADE);
}

bool chi_you_spin_blade_update(Task* t)
{
    if (!start_frame(t))
        return false;
    switch (t->state) {
    case 0: return follow(t, 0);
    case 2: {
        spin_left(t);
        if (t->x - t->draw_x < 0.0f)
            return false;
        // As with the ball, a wall counts as a block: the blade is pushed out and deflected at the
        // start of the next update.
        const float d = coll_wall_distance(nullptr, t, -2.0f, -2.0f, 0, 4, 4);
        if (d > 0.0f) {
            t->x += d;
            t->work[SW_WORK_HIT] = 1;
        }
        return true;
    }
    case 3:
        spin_left(t);
        fall(t);
        // Below the screen the blade is no longer drawn, but the task goes on until its fade is
        // over.
        if (t->y - t->draw_y > SCREEN_H)
            t->draw_fn = nullptr;
        t->work[SW_WORK_DAMAGE] = 0;
        return fade_out(t);
    default: return false;
    }
}

// ================================================================ the far shot

void chi_you_far_shot_create(Task* t)
{
    creature_init(t, far_shot_look);
    t->anim_seq = SHOT_CELL;
    t->orient = 0;
    start_thrown(t, FAR_SHOT);
}

bool chi_you_far_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    // Both kinds of result end the shot in a burst, unlike the thrown blades, which bounce off a
    // block.
    if (t->work[SW_WORK_HIT] >= 1) {
        t->work[SW_WORK_HIT] = 0;
        t->state = 1;
        return far_shot_burst(t);
    }
    if (t->state != 0)
        return false;
    t->x -= t->floats[SW_FLOAT_SPEED];
    // The shot does not leave the screen on the left: it is set at screen x 20 and bursts there.
    if (t->x - t->draw_x < SHOT_BURSTS_AT) {
        t->x = t->draw_x + SHOT_BURSTS_AT;
        return far_shot_burst(t);
    }
    return true;
}

void chi_you_far_shot_burst_create(Task* t)
{
    start_copy(t, {6, CREATURE_PAUSE_MASK, BURST_FIRST_CELL, chi_you_far_shot_burst_update, nullptr, nullptr});
    start_attack_object(t, {0, 0, 0, 0}, 0.0f, BURST_DRAW_Y, GLOW_BLEND);
    se_play(SOUND_FAR_SHOT, CREATURE_SOUND_PRIORITY);
}

bool chi_you_far_shot_burst_update(Task* t)
{
    // Cells 7, 8 and 9 are shown for three updates each; on the ninth the cell becomes 10 and the
    // burst ends.
    if (++t->work[SW_WORK_COUNTER] < BURST_CELL_UPDATES)
        return true;
    t->work[SW_WORK_COUNTER] = 0;
    return ++t->anim_seq <= BURST_LAST_CELL;
}

// ================================================================ the arc blade

void chi_you_arc_blade_create(Task* t)
{
    creature_init(t, arc_blade_look);
    t->anim_seq = ARC_CELL;
    t->orient = 0;
    start_thrown(t, ARC_BLADE);
    // Chosen at creation, but it only matters after the release, when it picks the start and the
    // sense of the sweep.
    t->work[SW_WORK_DIRECTION] = rng_below(2);
    t->floats[CHI_YOU_ATTACK_FLOAT_HEADING] = 0.0f;
}

bool chi_you_arc_blade_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->work[SW_WORK_HIT] > 0) {
        t->work[SW_WORK_HIT] = 0;
        t->state = 4;
    }
    // The counter has to pass 4, so each cell lasts five updates and the cycle of four cells lasts
    // 20.
    if (++t->work[SW_WORK_COUNTER] > ARC_CELL_UPDATES) {
        t->work[SW_WORK_COUNTER] = 0;
        t->anim_seq = t->anim_seq >= ARC_LAST_CELL ? ARC_CELL : t->anim_seq + 1;
    }
    // The look starts the blade fully transparent, so it appears over 17 updates. State 4 is left
    // out because it fades the other way.
    if (t->state < 4 && creature_alpha(t) < 255)
        colours(t, 3, ARC_FADE_IN);
    const bool down = t->work[SW_WORK_DIRECTION] == 1;
    float& heading = t->floats[CHI_YOU_ATTACK_FLOAT_HEADING];
    if (t->state == 1) {
        let_go(t);
        heading = down ? ARC_HEADING_DOWN : ARC_HEADING_UP;
    }
    switch (t->state) {
    // Returns before the movement below, as a held blade takes its place from the part alone.
    case 0: return follow(t, 0);
    case 2: {
        heading += down ? -ARC_TURN : ARC_TURN;
        if (down ? heading < ARC_DOWN_ENDS : heading > ARC_UP_ENDS)
            t->state = 3;
        const int32_t whole = int32_t(heading);
        // The drawn angle is the heading turned by half a circle and kept within 0 to 360: 310 is
        // drawn at 130 and 110 at 290.
        t->work[SW_WORK_ROTATION] = heading <= 180.0f ? whole + 180 : whole - 180;
        break;
    }
    case 3:
        // The screen test applies only to the straight flight, so the sweep may pass outside and
        // come back.
        if (off_screen(t->x - t->draw_x, t->y - t->draw_y))
            return false;
        break;
    default:
        if (!fade_out(t))
            return false;
        break;
    }
    const float radians = heading * DEGREES_TO_RADIANS;
    t->x += std::cos(radians) * t->floats[SW_FLOAT_SPEED];
    t->y += std::sin(radians) * t->floats[SW_FLOAT_SPEED];
    return true;
}

// ================================================================ the rolling ball

void chi_you_roll_ball_create(Task* t)
{
    start_copy(t, {6, CREATURE_PAUSE_MASK, BALL_CELL, chi_you_roll_ball_update, chi_you_attack_hit,
                   chi_you_attack_post_update});
    // Has to follow start_copy(), which sets the orientation to 0.
    t->orient = BALL_MIRRORED;
    start_thrown(t, ROLL_BALL);
    t->floats[CHI_YOU_ATTACK_FLOAT_ROLL] = 0.0f;
    keep_position(t);
}

bool chi_you_roll_ball_update(Task* t)
{
    if (!start_frame(t))
        return false;
    switch (t->state) {
    case 0:
        // A held ball is put back on its part each update and then rolled from there, so it
        // already falls, turns and meets walls in the hand.
        if (!follow(t, 0))
            return false;
        [[fallthrough]];
    case 2:
        if (!roll(t))
            return false;
        keep_position(t);
        return true;
    case 3: {
        // Bounced: back to the right, falling and fading.
        turn(t, t->work[SW_WORK_SPIN]);
        t->x += t->floats[SW_FLOAT_SPEED];
        fall(t);
        if (t->y - t->draw_y > SCREEN_H)
            return false;
        t->work[SW_WORK_DAMAGE] = 0;
        if (!fade_out(t))
            return false;
        keep_position(t);
        return true;
    }
    default: return false;
    }
}

// ================================================================ the returning blade

void chi_you_return_blade_create(Task* t)
{
    start_copy(t, {6, CREATURE_PAUSE_MASK, RETURN_CELL, chi_you_return_blade_update, chi_you_attack_hit,
                   chi_you_attack_post_update});
    start_thrown(t, RETURN_BLADE);
    // The current speed changes through the flight, while the start speed stays as the limit for
    // the way home.
    t->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED] = t->floats[SW_FLOAT_SPEED];
}

bool chi_you_return_blade_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& slot = t->work[SW_WORK_HIT];
    if (slot == 2)
        return false;
    if (slot == 1) {
        // Blocked: a blue fan; the first block turns it back, a second ends it.
        slot = 0;
        const bool flag = t->work[SW_WORK_DIRECTION] != 0;
        fx_spawn_particle_fan(flag ? t->x + RETURN_FAN_SIDE : t->x - RETURN_FAN_SIDE, t->y, int16_t(flag ? 0 : 180),
                              1);
        // Still held, the blade only shows the fan. State 4 falls to the default case below, so a
        // second block ends it in this same update.
        if (t->state == 2) {
            t->work[SW_WORK_DIRECTION] ^= 1;
            t->state = 3;
        } else if (t->state == 3) {
            t->state = 4;
        }
    }
    // The two cells change places every third update.
    if (++t->work[SW_WORK_COUNTER] > RETURN_CELL_UPDATES) {
        t->work[SW_WORK_COUNTER] = 0;
        t->anim_seq = t->anim_seq == RETURN_CELL ? RETURN_OTHER_CELL : RETURN_CELL;
    }
    if (t->state == 1)
        let_go(t);
    switch (t->state) {
    case 0:
        // A held blade also goes through outward(), so a wall can turn it back, or the left edge
        // release it, before the throw does.
        if (!follow(t, 0))
            return false;
        [[fallthrough]];
    case 2: outward(t); break;
    case 3:
        if (!homeward(t))
            return false;
        break;
    default: return false;
    }
    track_height(t);
    return true;
}

// ================================================================ the bomb's explosion

void chi_you_bomb_explosion_create(Task* t)
{
    const bool strong = inv_count(SUBWEAPON_ITEM_POWER) > 0;
    const float scale = strong ? STRONG_SCALE : PLAIN_SCALE;
    const int32_t factor = strong ? STRONG_FACTOR : PLAIN_FACTOR;
    SubSlotPool* pool = miniboss_blast_setup(t, strong ? STRONG_PARTICLES : PLAIN_PARTICLES, scale * HALF_PER_SCALE,
                                             strong ? STRONG_LIFT : PLAIN_LIFT, factor * VALUE_PER_FACTOR);
    t->floats[SW_EXPL_FLOAT_SIZE] = scale;
    t->destroy_fn = subweapon_explosion_destroy;
    // Without a pool there are no particles to start, but the explosion task and its sound go on.
    if (pool) {
        if (strong)
            subweapon_explosion_start(t, pool, strong_runs, std::size(strong_runs));
        else
            subweapon_explosion_start(t, pool, plain_runs, std::size(plain_runs));
    }
    se_play(SE_EXPLOSION, CREATURE_SOUND_PRIORITY);
}
