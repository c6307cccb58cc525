/*
 * Drives a walking creature made of a front body, a head and a separate rear task, and the beam
 * its head fires. It stands until hits use up its life, makes one opening step and attacks with
 * its head; after a beam it walks, unless blocked, and attacks again when the player is in reach
 * in front. The front task does the timing: it steps both models and writes its position into the
 * rear on each update, and either half ends when the other is gone. The beam moves by itself while
 * the front waits for its end.
 */
#include "creatures/spriggans.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/walking_villager.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

constexpr float PI = 3.14159265358979f;
// Each link pairs the pointer slot of a held task with the work slot of its serial; the hold and
// the later check must use the same link.
constexpr CreatureParentLink REAR_LINK = {SPRIGGANS_PTR_REAR, SPRIGGANS_WORK_REAR_SERIAL};
constexpr CreatureParentLink BEAM_LINK = {SPRIGGANS_PTR_BEAM, SPRIGGANS_WORK_BEAM_SERIAL};
constexpr CreatureParentLink MAIN_LINK = {SPRIGGANS_REAR_PTR_MAIN, SPRIGGANS_REAR_WORK_MAIN_SERIAL};

enum : uint16_t {
    SEQ_FIRST_LEFT = 0,
    SEQ_LATER_LEFT = 1,
    SEQ_FIRST_RIGHT = 2,
    SEQ_LATER_RIGHT = 3,
    SEQ_HEAD_RIGHT = 1,
};
enum : uint16_t { HEAD_GLOW_1 = 11, HEAD_AIM = 12, HEAD_FIRE = 13 };
// A timer has to exceed its count, so an ordinary head key lasts 2 updates, the aim 16, and the
// rest after a beam 31. A head attack from key 0 through key 13 takes 12 x 2 + 16 + 2 = 42
// updates.
constexpr int32_t AIM_FRAMES = 15, HEAD_KEY_FRAMES = 1, BEAM_REST = 30;

constexpr float PACE = 3.0f, PAUSE_FRAMES = 40.0f;
// Distances per update for f = 1; spriggans_create divides them by the real f.
constexpr float LIFT = 23.0f / 20.0f, SWING = 3.0f, LAST_1 = 0.75f, LAST_2 = 2.0f;
constexpr float START_X = -40.0f;
constexpr float SCREEN_RIGHT_STOP = 520.0f;
constexpr float WALL_X = 30.0f, WALL_Y = 20.0f;
constexpr int32_t WALL_W = 60, WALL_H = 99;
constexpr float REACH = 240.0f, FRONT_RIGHT = 70.0f, FRONT_LEFT = 50.0f, PLAYER_MIDDLE = 20.0f, PLAYER_FEET = 48.0f;

constexpr CreatureSound SOUND_ROAR = {93, 1.0f, 175.0f};
constexpr CreatureSound SOUND_PROVOKED = {93, 1.0f, 225.0f};
constexpr CreatureSound SOUND_FIRE = {128, 1.0f, -25.0f};
constexpr float STEP_PITCH_FRONT = 50.0f, STEP_PITCH_REAR = 100.0f;
constexpr int SOUND_STEP = 139;

// Footfalls.
constexpr int16_t DUST_PUFFS = 16;
constexpr float DUST_Y = 160.0f, DUST_W = 40.0f;
constexpr int FOOT_PART = 4, NECK_PART = 1;
struct Cloud {
    int32_t cls;
    float x, y, w, h;
};
constexpr Cloud CLOUDS[2][3] = {
    {{1, 30, 30, 40, 90}, {1, 10, 130, 30, 30}, {0, 50, 130, 30, 30}},
    {{1, 50, 30, 40, 90}, {1, 80, 130, 30, 30}, {0, 40, 130, 30, 30}},
};
constexpr int16_t CLOUD_LIST = 16;
constexpr uint8_t CLOUD_GREY = 127;

// Boxes.
constexpr CreatureRect BODY_LEFT = {29, 30, 46, 130}, BODY_RIGHT = {39, 30, 46, 130};
// The lifted boxes reach 15 higher but keep the same bottom edge: 15 + 145 = 30 + 130 = 160.
constexpr CreatureRect LIFTED_LEFT = {35, 15, 46, 145}, LIFTED_RIGHT = {45, 15, 46, 145};

// The head and the eye.
constexpr float NECK_REACH = 14.0f, HEAD_X_LEFT = 59.0f, HEAD_X_RIGHT = 61.0f, HEAD_Y = 24.0f;
// The two firing positions are left edges, while the tables below hold the eye's middle: 40 - 7 =
// 33 and 79 - 7 = 72.
constexpr float EYE_FIRE_LEFT = 33.0f, EYE_FIRE_RIGHT = 72.0f, EYE_Y = 6.0f, EYE_HALF = 7.0f;
constexpr float EYE_U = 524.0f, EYE_V = 64.0f, EYE_SIZE = 14.0f;
constexpr float EYE_LEFT[11] = {40, 44, 47, 50, 53, 56, 53, 50, 47, 44, 40};
constexpr float EYE_RIGHT[11] = {79, 74, 71, 68, 65, 62, 65, 68, 71, 74, 79};

// The beam.
constexpr float BEAM_AT_RIGHT = 90.0f, BEAM_AT_LEFT = 30.0f, BEAM_AT_Y = 23.0f;
constexpr int32_t BEAM_DEPTH = 9, BEAM_FRAME_EVERY = 4, BEAM_FRAMES = 3;
constexpr float BEAM_START_RIGHT = 65.0f, BEAM_START_LEFT = 115.0f, BEAM_TURN = 0.64f;
constexpr float BEAM_END_RIGHT = 10.0f, BEAM_END_LEFT = 170.0f;
constexpr float TRACE_STEP = 10.0f, SCREEN_BOTTOM = 480.0f;
constexpr float BEAM_BOX = 10.0f;
constexpr float BEAM_U = 552.0f, BEAM_V = 80.0f, BEAM_TEX_W = 48.0f, BEAM_TEX_H = 6.0f;
constexpr float BEAM_EXTRA = 4.0f, BEAM_HALF_H = 3.0f;
constexpr float FLASH_U = 606.0f, FLASH_V = 80.0f, FLASH_ROW = 20.0f, FLASH_W = 40.0f, FLASH_H = 20.0f;
constexpr float FLASH_MIRROR_X = 40.0f, FLASH_Y = 20.0f;

AnimInstance* body(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[SPRIGGANS_PTR_BODY]);
}
AnimInstance* head(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[SPRIGGANS_PTR_HEAD]);
}
Task* rear(const Task* t)
{
    return static_cast<Task*>(t->ptrs[SPRIGGANS_PTR_REAR]);
}
AnimInstance* rear_body(const Task* t)
{
    const Task* r = rear(t);
    return r ? static_cast<AnimInstance*>(r->ptrs[SPRIGGANS_REAR_PTR_BODY]) : nullptr;
}
bool right(const Task* t)
{
    return t->ints[4] != 0;
}
float& value(Task* t, int i)
{
    return t->floats[i];
}
int32_t& work(Task* t, int i)
{
    return t->work[i];
}
float f_of(const Task* t)
{
    return t->floats[SPRIGGANS_FLOAT_F];
}

// Both bodies to their next key, moving at the pace.
void advance(Task* t)
{
    // Front and rear go on in the same call, which keeps their legs in step. Each counts from its
    // own key, so this holds only while both are on the same one.
    for (AnimInstance* m : {body(t), rear_body(t)})
        if (m)
            creature_model_set_key(m, uint16_t(m->key + 1), f_of(t));
}
// One frame of both moves, rear first: true when the front's is complete.
bool step_both(Task* t)
{
    // The rear is stepped first because the return below ends the function. Its own completion is
    // ignored: the front alone decides when a key is over, and without a front body the answer
    // stays false.
    if (AnimInstance* r = rear_body(t))
        anim_tween_step(r);
    return body(t) && anim_tween_step(body(t));
}

void clouds(Task* t)
{
    for (const Cloud& c : CLOUDS[right(t) ? 1 : 0])
        fx_spawn_dust_cloud(CLOUD_LIST, t->view, c.cls, t->x + c.x, t->y + c.y, c.w, c.h, CLOUD_GREY, CLOUD_GREY,
                            CLOUD_GREY);
}

// The dust rises at the foot's present x but at a fixed 160 below the creature's y, the bottom
// edge of the body boxes.
void footfall(Task* t, const AnimInstance* foot, float pitch)
{
    fx_spawn_dust_burst_n(t, DUST_PUFFS, 0, t->x + guardian_part_pose(foot, FOOT_PART).x, t->y + DUST_Y, DUST_W);
    creature_play({SOUND_STEP, 1.0f, pitch});
}

// True from creation until last_step changes the sequence, so the roar and the opening step come
// once in the creature's life.
bool first_walk(const Task* t)
{
    const AnimInstance* m = body(t);
    return m && (m->sequence == SEQ_FIRST_LEFT || m->sequence == SEQ_FIRST_RIGHT);
}

// A walking move with its limits: the screen's side or a wall holds it and
// marks the creature blocked.
void walk_by(Task* t, float distance)
{
    if (right(t)) {
        t->x += distance;
        if (creature_screen_x(t) > SCREEN_RIGHT_STOP) {
            // Placed from the scroll so that the screen x becomes exactly 520. The wall test is
            // then left out for this update.
            t->x = t->draw_x + SCREEN_RIGHT_STOP;
            work(t, SPRIGGANS_WORK_BLOCKED) = 1;
            return;
        }
        const float o = coll_wall_distance(t, t, WALL_X, WALL_Y, 1, WALL_W, WALL_H);
        // Facing right an overlap is negative, facing left it is positive; adding it backs the
        // creature out of the wall either way.
        if (o < 0.0f) {
            t->x += o;
            work(t, SPRIGGANS_WORK_BLOCKED) = 1;
        }
        return;
    }
    t->x -= distance;
    if (creature_screen_x(t) < 0.0f) {
        t->x = t->draw_x;
        work(t, SPRIGGANS_WORK_BLOCKED) = 1;
        return;
    }
    const float o = coll_wall_distance(t, t, WALL_X, WALL_Y, 0, WALL_W, WALL_H);
    if (o > 0.0f) {
        t->x += o;
        work(t, SPRIGGANS_WORK_BLOCKED) = 1;
    }
}

// The player within reach in front.
bool player_in_front(const Task* t)
{
    if (!creature_player_here())
        return false;
    // Both sides are measured so that a positive d means in front. Facing left at x = 300 with the
    // player's base_x at 100, d is 350 - 120 = 230, just within the reach of 240. Height plays no
    // part here; head_attack tests it separately.
    const float px = player_ref->base_x + PLAYER_MIDDLE;
    const float d = right(t) ? px - (t->x + FRONT_RIGHT) : (t->x + FRONT_LEFT) - px;
    return d > 0.0f && d < REACH;
}

// Chooses what follows an action. Being blocked does not stop the walk itself, but none of the
// states clears the mark, so after its next attack the creature stays standing, and from then on
// it takes hits to make it attack.
int32_t rest_state(const Task* t, int32_t otherwise)
{
    return t->work[SPRIGGANS_WORK_BLOCKED] != 0 ? SPRIGGANS_STANDING : otherwise;
}

void standing(Task* t)
{
    // Life here is the number of hits still needed to provoke the creature, as spriggans_hit takes
    // off 1 whatever the blow. It is refilled below, so the next provocation needs the full number
    // again.
    if (t->life >= 1)
        return;
    if (first_walk(t)) {
        creature_play(SOUND_ROAR);
        t->state = SPRIGGANS_LAST_STEP;
    } else {
        t->state = SPRIGGANS_HEAD_ATTACK;
    }
    creature_play(SOUND_PROVOKED);
    work(t, SPRIGGANS_WORK_TIMER) = 0;
    t->life = t->ints[1];
}

// The opening step, on keys 0, 1 and 2 of the first sequence. It changes x directly, without the
// screen and wall limits of walk_by. The switch reads the key before advance raises it, so the
// update that completes a key still makes that key's move.
void last_step(Task* t)
{
    if (!first_walk(t)) {
        t->state = rest_state(t, SPRIGGANS_HEAD_ATTACK);
        return;
    }
    const bool done = step_both(t);
    const float dir = right(t) ? 1.0f : -1.0f;
    switch (body(t)->key) {
    case 0:
        if (done)
            advance(t);
        t->x += dir * value(t, SPRIGGANS_FLOAT_LAST_1);
        return;
    case 1:
        if (done) {
            advance(t);
            footfall(t, rear_body(t), STEP_PITCH_FRONT);
            clouds(t);
        }
        t->x += dir * value(t, SPRIGGANS_FLOAT_LAST_2);
        return;
    default:
        if (!done)
            return;
        for (AnimInstance* m : {body(t), rear_body(t)}) {
            if (!m)
                continue;
            // Both models change to the later sequence in the same update and start again from key
            // 0, which keeps them in step for the walk. From here first_walk answers false.
            anim_set_sequence(creature_model_sequence(m, right(t) ? SEQ_LATER_RIGHT : SEQ_LATER_LEFT), m, 0);
            anim_tween_next_key(m, f_of(t));
        }
        t->state = rest_state(t, SPRIGGANS_HEAD_ATTACK);
        return;
    }
}

// The walk has two steps of three keys: 0 and 3 pause and then lift, 1 and 4 swing and end in a
// footfall, and the remaining ones settle. The key is read once, before a completed move can
// change it.
void walking(Task* t)
{
    const int32_t timer = ++work(t, SPRIGGANS_WORK_TIMER);
    const uint16_t key = body(t)->key;
    switch (key) {
    case 0:
    case 3:
        if (timer <= work(t, SPRIGGANS_WORK_PAUSE)) {
            // Hits are acted on only during a pause, so a creature whose life runs out in mid-step
            // finishes the step first. The refill also wipes out hits beyond the last one needed,
            // which would otherwise leave life below 0.
            if (t->life < 1) {
                t->life = t->ints[1];
                t->state = SPRIGGANS_STANDING;
                work(t, SPRIGGANS_WORK_TIMER) = 0;
                for (AnimInstance* m : {body(t), rear_body(t)})
                    if (m)
                        creature_model_set_key(m, m->key, f_of(t));
            }
            return;
        }
        // The timer keeps counting during the lift and so stays above the pause length. The keys
        // that follow zero it, which gives the next step its own pause.
        walk_by(t, value(t, SPRIGGANS_FLOAT_LIFT));
        if (step_both(t))
            advance(t);
        return;
    case 1:
    case 4:
        work(t, SPRIGGANS_WORK_TIMER) = 0;
        walk_by(t, value(t, SPRIGGANS_FLOAT_SWING));
        if (step_both(t)) {
            // The foot's place is taken before advance starts the model toward its next key.
            if (key == 1)
                footfall(t, body(t), STEP_PITCH_FRONT);
            else
                footfall(t, rear_body(t), STEP_PITCH_REAR);
            advance(t);
            clouds(t);
        }
        return;
    default:
        work(t, SPRIGGANS_WORK_TIMER) = 0;
        if (!step_both(t))
            return;
        advance(t);
        // A walking creature turns to attack only at the end of a step. The sight mark is cleared
        // here, so the player must be seen again during the attack itself for a beam to follow.
        if (player_in_front(t)) {
            t->state = SPRIGGANS_HEAD_ATTACK;
            work(t, SPRIGGANS_WORK_TARGET_SEEN) = 0;
        }
        return;
    }
}

// Starts the beam and enters the waiting state even if no beam could be made: the null pointer
// then lets beaming go straight to its rest. The two pushed ints become the beam's ints[0], the
// strength of its boxes, and ints[1], its facing.
void fire_beam(Task* t)
{
    t->state = SPRIGGANS_BEAMING;
    creature_play(SOUND_FIRE);
    creature_spawn_at(t->x + (right(t) ? BEAM_AT_RIGHT : BEAM_AT_LEFT), t->y + BEAM_AT_Y);
    task_push_int(t->ints[3]);
    task_push_int(t->ints[4]);
    Task* beam = slot_spawn(SPRIGGANS_BEAM_LIST, spriggans_beam_create);
    work(t, SPRIGGANS_WORK_TIMER) = 0;
    if (!creature_made(beam)) {
        t->ptrs[SPRIGGANS_PTR_BEAM] = nullptr;
        return;
    }
    beam->view = t->view;
    creature_hold_child(t, beam, BEAM_LINK);
}

void head_attack(Task* t)
{
    const int32_t timer = ++work(t, SPRIGGANS_WORK_TIMER);
    // One sighting at any moment of the attack is enough; the mark stays even if the player moves
    // away. The creature's y must also be less than the player's plus 48: at y = 300 a player at
    // 260 counts (308), one at 250 does not (298).
    if (work(t, SPRIGGANS_WORK_TARGET_SEEN) == 0 && player_in_front(t) && t->y < player_ref->base_y + PLAYER_FEET)
        work(t, SPRIGGANS_WORK_TARGET_SEEN) = 1;
    AnimInstance* h = head(t);
    if (!h)
        return;
    const uint16_t key = h->key;
    if (timer <= (key == HEAD_AIM ? AIM_FRAMES : HEAD_KEY_FRAMES))
        return;
    work(t, SPRIGGANS_WORK_TIMER) = 0;
    if (key != HEAD_FIRE) {
        anim_set_key(uint16_t(key + 1), h);
        return;
    }
    // The head returns to key 0 whatever the outcome, so the next attack starts from the first
    // key.
    anim_set_key(0, h);
    if (work(t, SPRIGGANS_WORK_TARGET_SEEN) != 0)
        fire_beam(t);
    else
        t->state = SPRIGGANS_STANDING;
}

void beaming(Task* t)
{
    // Clearing the pointer lets the rest begin in the same update in which the beam is found to be
    // over, and later updates skip the check.
    if (t->ptrs[SPRIGGANS_PTR_BEAM]) {
        if (!creature_child_done(t, BEAM_LINK))
            return;
        t->ptrs[SPRIGGANS_PTR_BEAM] = nullptr;
    }
    if (++work(t, SPRIGGANS_WORK_TIMER) <= BEAM_REST)
        return;
    work(t, SPRIGGANS_WORK_TIMER) = 0;
    t->state = rest_state(t, SPRIGGANS_WALKING);
}

// The life and facing parameters, 1 and 4, are the same ints that standing and walking refill life
// from and that right reads, so they must change together.
const CreatureLook spriggans_look = {
    .life_param = 1,
    .facing_param = 4,
    .cells_face = true,
    .work_slots = SPRIGGANS_WORK_SLOTS,
    .float_slots = SPRIGGANS_FLOAT_SLOTS,
    .update = spriggans_update,
    .queue_draw = spriggans_queue_draw,
    .after_hit = spriggans_hit,
    .draw = spriggans_draw,
    .destroy = people1_destroy,
    .post_update = spriggans_post_update,
};

const CreatureLook rear_look = {
    .depth_offset = 4,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 1,
    .update = spriggans_rear_update,
    .draw = spriggans_rear_draw,
    .destroy = obj_destroy_free_anim_p1,
};

const CreatureLook beam_look = {
    .depth_offset = BEAM_DEPTH,
    .life_param = -1,
    .facing_param = -1,
    .cells_face = true,
    .work_slots = SPRIGGANS_BEAM_WORK_SLOTS,
    .float_slots = SPRIGGANS_BEAM_FLOAT_SLOTS,
    .update = spriggans_beam_update,
    .after_hit = spriggans_beam_hit,
    .draw = spriggans_beam_draw,
    .post_update = spriggans_beam_post_update,
};

}  // namespace

void spriggans_create(Task* t)
{
    creature_init(t, spriggans_look);
    AnimInstance* b = anim_create(SPRIGGANS_BODY_SET);
    AnimInstance* h = anim_create(SPRIGGANS_HEAD_SET);
    t->ptrs[SPRIGGANS_PTR_BODY] = b;
    t->ptrs[SPRIGGANS_PTR_HEAD] = h;
    t->ptrs[SPRIGGANS_PTR_BEAM] = nullptr;
    if (b)
        anim_set_sequence(creature_model_sequence(b, right(t) ? SEQ_FIRST_RIGHT : SEQ_FIRST_LEFT), b, 0);
    if (h)
        anim_set_sequence(creature_model_sequence(h, right(t) ? SEQ_HEAD_RIGHT : 0), h, 0);
    // The shift comes before the rear is spawned and before the previous x is stored, as both take
    // t->x.
    t->x += START_X;
    // A level below 0 is taken as 0: f divides by it plus 1.
    const float f = PACE / float(std::max(t->ints[0], 0) + 1);
    // f is 3 at level 0, 1.5 at level 1 and 1 at level 2. The pause grows with f while the
    // distances shrink: level 0 pauses for 120 updates and swings 1 pixel an update, level 2
    // pauses for 40 and swings 3.
    value(t, SPRIGGANS_FLOAT_F) = f;
    if (b)
        anim_tween_next_key(b, f);
    work(t, SPRIGGANS_WORK_PAUSE) = int32_t(PAUSE_FRAMES * f);
    value(t, SPRIGGANS_FLOAT_LIFT) = LIFT / f;
    value(t, SPRIGGANS_FLOAT_SWING) = SWING / f;
    value(t, SPRIGGANS_FLOAT_LAST_1) = LAST_1 / f;
    value(t, SPRIGGANS_FLOAT_LAST_2) = LAST_2 / f;
    creature_spawn_at(t->x, t->y);
    // The rear reads these as its floats[0] and its main pointer, so both must be pushed before
    // the spawn.
    task_push_float(f);
    task_push_ptr(t);
    Task* r = slot_spawn(SPRIGGANS_REAR_LIST, spriggans_rear_create);
    t->ptrs[SPRIGGANS_PTR_REAR] = nullptr;
    if (creature_made(r)) {
        r->view = t->view;
        creature_hold_child(t, r, REAR_LINK);
    }
    // The motion is counted from where it stands (from 0 its first frame would
    // carry a standing player by its whole x).
    value(t, SPRIGGANS_FLOAT_DX) = 0.0f;
    value(t, SPRIGGANS_FLOAT_PREV_X) = t->x;
}

bool spriggans_update(Task* t)
{
    obj_refresh_scroll(t);
    // The rear is written to further down without a null test, so this check has to stay ahead of
    // the states.
    if (creature_child_done(t, REAR_LINK))
        return false;
    switch (t->state) {
    case SPRIGGANS_STANDING:
        standing(t);
        break;
    case SPRIGGANS_LAST_STEP:
        last_step(t);
        break;
    case SPRIGGANS_WALKING:
        walking(t);
        break;
    case SPRIGGANS_HEAD_ATTACK:
        head_attack(t);
        break;
    default:
        beaming(t);
        break;
    }
    Task* r = rear(t);
    // Copied after the state has moved the creature, so the two halves are drawn at the same place
    // and do not drift apart.
    r->x = t->x;
    r->y = t->y;
    value(t, SPRIGGANS_FLOAT_DX) = t->x - value(t, SPRIGGANS_FLOAT_PREV_X);
    value(t, SPRIGGANS_FLOAT_PREV_X) = t->x;
    return true;
}

void spriggans_queue_draw(Task* t)
{
    // Carries a player in contact along by the distance of this update. Both of the player's x
    // values get the same amount, which keeps the difference between them.
    if (t->box_contact > 1 && creature_player_here()) {
        player_ref->x += value(t, SPRIGGANS_FLOAT_DX);
        player_ref->base_x += value(t, SPRIGGANS_FLOAT_DX);
    }
    drawq_enqueue_self(t);
}

void spriggans_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const CreatureRect r = right(t) ? BODY_RIGHT : BODY_LEFT;
    const bool moving = t->state == SPRIGGANS_LAST_STEP || t->state == SPRIGGANS_WALKING;
    // The body hurts on touch only while the creature is not stepping. The weapon target and the
    // solid box below are registered in every state.
    if (!moving)
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[2], sx + r.x, sy + r.y, r.width, r.height, t, 0, 0, 0);
    const AnimInstance* b = body(t);
    const bool lifted = moving && b && b->sequence == 0 && b->key == 0;
    const CreatureRect box = lifted ? (right(t) ? LIFTED_RIGHT : LIFTED_LEFT) : r;
    hitbox_register(HITBOX_WEAPON_TARGET, 1, sx + box.x, sy + box.y, box.width, box.height, t, 0, 0, 0);
    // The solid box has the same shape as the target box, and it is given this update's movement
    // along with its place.
    coll_solidbox_add(sx + box.x, sy + box.y, box.width, box.height, 0.0f, 0.0f, 0.0f, t,
                      value(t, SPRIGGANS_FLOAT_DX), 0.0f, 0);
}

bool spriggans_hit(Task* t)
{
    // The return is true either way, so hits do not end the creature; they only bring standing or
    // walking to their next decision.
    if (t->attack_hit == 1) {
        t->life -= 1;
        se_play(CREATURE_SOUND_GUARD, CREATURE_SOUND_PRIORITY);
    }
    return true;
}

void spriggans_draw(Task* t)
{
    // A copy, so that the texture rectangle of the eye does not change the task's own record.
    SpriteRecord s = t->sprite;
    sprite_bind_texture(&s);
    obj_refresh_scroll(t);
    const bool r = right(t);
    // The head hangs 14 pixels from the neck part, a quarter turn back from the neck's angle. At
    // angle 0 facing left, a is 270, so the cosine is 0 and the sine -1: hx = neck.x - 59 and hy =
    // neck.y - 14 - 24. An angle of 100 gives 370, brought back to 10.
    const GuardianPartPose neck = guardian_part_pose(body(t), NECK_PART);
    float a = neck.angle + 270.0f;
    if (a > 360.0f)
        a -= 360.0f;
    const float hx = std::cos(a * PI / 180.0f) * NECK_REACH + neck.x - (r ? HEAD_X_RIGHT : HEAD_X_LEFT);
    const float hy = std::sin(a * PI / 180.0f) * NECK_REACH + neck.y - HEAD_Y;
    AnimInstance* h = head(t);
    const uint16_t key = h ? h->key : 0;
    // The eye glows drawn unturned: the record's orientation is no setting of this creature's.
    const auto eye = [&](float x, float y) {
        const float sx = creature_screen_x(t), sy = creature_screen_y(t);
        gx_set_blend_preset(4);
        gx_begin(0x80, 4);
        sprite_set_uv_rect(&s, EYE_U, EYE_V, EYE_SIZE, EYE_SIZE);
        sprite_emit_quad(&s, sx + hx + x, sy + hy + y, t->z, creature_alpha(t), 0);
        gx_end();
    };
    if (h) {
        // Standing and aiming show no glow. On the two keys named next the glow has a fixed place
        // and is drawn before the head; on all others it is drawn over the head and moves with the
        // key.
        if (t->state == SPRIGGANS_STANDING || key == HEAD_AIM) {
            gx_set_blend_preset(2);
            anim_draw(t, h, hx, hy);
        } else if (key == HEAD_GLOW_1 || key == HEAD_FIRE) {
            obj_refresh_scroll(t);
            eye(r ? EYE_FIRE_RIGHT : EYE_FIRE_LEFT, EYE_Y);
            gx_set_blend_preset(2);
            anim_draw_parts(t, h, hx, hy, 0.0f, 0.0f, 0);
        } else {
            gx_set_blend_preset(2);
            anim_draw(t, h, hx, hy);
            obj_refresh_scroll(t);
            // The tables have 11 entries, for keys 0 to 10, and the limit keeps the index inside
            // them. Facing left on key 5 the middle is 56, so the glow's left edge is 56 - 7 = 49.
            const int k = std::min<int>(key, 10);
            const float e = r ? EYE_RIGHT[k] : EYE_LEFT[k];
            eye(e - EYE_HALF, EYE_Y);
            gx_set_blend_preset(2);
        }
    }
    // The front body is drawn after the head and its glow.
    obj_refresh_scroll(t);
    if (body(t))
        anim_draw_uv_shift(t, body(t), 0.0f, 0.0f, 0.0f, 0.0f);
}

// ---- the rear object ----

void spriggans_rear_create(Task* t)
{
    Task* main = static_cast<Task*>(t->ptrs[SPRIGGANS_REAR_PTR_MAIN]);
    const float f = t->floats[0];
    creature_init(t, rear_look);
    creature_hold_parent(t, main, MAIN_LINK);
    AnimInstance* m = anim_create(SPRIGGANS_REAR_SET);
    t->ptrs[SPRIGGANS_REAR_PTR_BODY] = m;
    if (m) {
        // With no main task the rear falls back to facing left. Otherwise it starts on the same
        // kind of sequence and with the same f as the front, which advance and step_both need to
        // keep the pair together.
        const bool r = main && main->ints[4] != 0;
        anim_set_sequence(creature_model_sequence(m, r ? SEQ_FIRST_RIGHT : SEQ_FIRST_LEFT), m, 0);
        anim_tween_next_key(m, f);
    }
}

bool spriggans_rear_update(Task* t)
{
    // The rear does nothing by itself: the front sets its position and steps its model, and here
    // it only checks that the front still lives.
    return t->state == 0 && creature_parent_alive(t, MAIN_LINK);
}

void spriggans_rear_draw(Task* t)
{
    gx_set_blend_preset(2);
    if (AnimInstance* m = static_cast<AnimInstance*>(t->ptrs[SPRIGGANS_REAR_PTR_BODY]))
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
}

// ---- the beam ----

void spriggans_beam_create(Task* t)
{
    creature_init(t, beam_look);
    const bool r = t->ints[1] != 0;
    // Angles are in degrees with y pointing down, so the beam starts steeply downward, at 65 to
    // the right or 115 to the left, and rises toward the horizontal.
    t->floats[SPRIGGANS_BEAM_FLOAT_ANGLE] = r ? BEAM_START_RIGHT : BEAM_START_LEFT;
    t->orient = r ? CREATURE_MIRROR : 0;
}

bool spriggans_beam_update(Task* t)
{
    obj_refresh_scroll(t);
    // The frame changes every fourth update and runs 0, 1, 2, 0; it picks the picture of the
    // impact flash.
    if (++t->work[SPRIGGANS_BEAM_WORK_TIMER] % BEAM_FRAME_EVERY == 0)
        t->anim_seq = uint16_t((t->anim_seq + 1) % BEAM_FRAMES);
    const bool r = t->ints[1] != 0;
    float& angle = t->floats[SPRIGGANS_BEAM_FLOAT_ANGLE];
    angle += r ? -BEAM_TURN : BEAM_TURN;
    // The sweep covers 55 degrees at 0.64 an update: after 85 updates it has turned 54.4, and the
    // 86th, at 55.04, ends the beam.
    if (r ? angle < BEAM_END_RIGHT : angle > BEAM_END_LEFT)
        return false;
    const float dx = std::cos(angle * PI / 180.0f), dy = std::sin(angle * PI / 180.0f);
    t->floats[SPRIGGANS_BEAM_FLOAT_DIR_X] = dx;
    t->floats[SPRIGGANS_BEAM_FLOAT_DIR_Y] = dy;
    // The trace: 10-px steps to the first terrain cell, the screen's left side or its bottom.
    t->work[SPRIGGANS_BEAM_WORK_IMPACT] = 2;
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    float length = 0.0f;
    // sy does not change in the loop, so this only keeps out a beam that starts below the screen.
    // The breaks end the trace: with the angle between 10 and 170 dy is at least about 0.17, so py
    // is bound to reach the bottom.
    while (sy < SCREEN_BOTTOM) {
        float px = sx + dx * (length + TRACE_STEP), py = sy + dy * (length + TRACE_STEP);
        if (px < 0.0f || py >= SCREEN_BOTTOM)
            break;
        length += TRACE_STEP;
        if (!creature_terrain(coll_cell_at(px, py)))
            continue;
        t->work[SPRIGGANS_BEAM_WORK_IMPACT] = 0;
        // The point found may lie up to a whole step inside the terrain, so it is moved back one
        // pixel at a time, at most ten, until it is clear. The length is left alone: with terrain
        // met at 120 and 4 pixels deep, the flash sits at 116 and the beam still reaches 120.
        for (int n = 0; n < int(TRACE_STEP) && creature_terrain(coll_cell_at(px, py)); n++) {
            px -= dx;
            py -= dy;
        }
        // Kept with the scroll added, and the draw takes the scroll off again, so the flash stays
        // on its spot in the room if the view moves.
        t->floats[SPRIGGANS_BEAM_FLOAT_IMPACT_X] = px + t->draw_x;
        t->floats[SPRIGGANS_BEAM_FLOAT_IMPACT_Y] = py + t->draw_y;
        break;
    }
    t->floats[SPRIGGANS_BEAM_FLOAT_LENGTH] = length;
    return true;
}

void spriggans_beam_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    const float dx = t->floats[SPRIGGANS_BEAM_FLOAT_DIR_X], dy = t->floats[SPRIGGANS_BEAM_FLOAT_DIR_Y];
    const float length = t->floats[SPRIGGANS_BEAM_FLOAT_LENGTH];
    const float half = BEAM_BOX / 2.0f;
    // The box at the tip. The loop below covers the rest from the origin, so a length of 120 gives
    // 12 boxes at 0 to 110 and this one at 120; with a length of 0 this is the only one.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[0], sx + dx * length - half, sy + dy * length - half, BEAM_BOX,
                    BEAM_BOX, t, 0, 0, 0);
    // The length is built from whole steps of 10, so this division leaves no remainder.
    const int boxes = int(length / TRACE_STEP);
    for (int i = 0; i < boxes; i++) {
        const float at = TRACE_STEP * float(i);
        hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[0], sx + dx * at - half, sy + dy * at - half, BEAM_BOX,
                        BEAM_BOX, t, 0, 0, 0);
    }
}

bool spriggans_beam_hit(Task* t)
{
    // A hit turns the flash on and leaves the beam running; the next spriggans_beam_update sets
    // the mark afresh from its own trace.
    t->work[SPRIGGANS_BEAM_WORK_IMPACT] = 0;
    return true;
}

void spriggans_beam_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    SpriteRecord s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(4);
    const bool impact = t->work[SPRIGGANS_BEAM_WORK_IMPACT] == 0;
    // The count must fit what is emitted: four vertices for the beam and four more for the flash,
    // both decided by the same flag.
    gx_begin(0x80, impact ? 8u : 4u);
    sprite_set_uv_rect(&s, BEAM_U, BEAM_V, BEAM_TEX_W, BEAM_TEX_H);
    // The size is set after the texture rectangle, so the picture is stretched to the length of
    // the beam, with 4 pixels added.
    s.width = t->floats[SPRIGGANS_BEAM_FLOAT_LENGTH] + BEAM_EXTRA;
    s.height = BEAM_TEX_H;
    math_set_rotation_about(t->floats[SPRIGGANS_BEAM_FLOAT_ANGLE], sx, sy);
    // The strip is 6 high and starts 3 above the point it is turned about, so the beam's middle
    // line passes through its origin, as the trace and the boxes assume.
    sprite_emit_quad_transformed(&s, sx, sy - BEAM_HALF_H, t->z, creature_alpha(t), 0);
    if (impact) {
        sprite_set_uv_rect(&s, FLASH_U, FLASH_V + FLASH_ROW * float(t->anim_seq), FLASH_W, FLASH_H);
        const bool mirrored = (t->orient & CREATURE_MIRROR) != 0;
        // The flash stands with its bottom edge on the impact point. Mirrored, for a beam to the
        // right, it is moved left by its full width of 40, so it lies on the side the beam comes
        // from.
        sprite_emit_quad(&s, t->floats[SPRIGGANS_BEAM_FLOAT_IMPACT_X] - t->draw_x - (mirrored ? FLASH_MIRROR_X : 0.0f),
                         t->floats[SPRIGGANS_BEAM_FLOAT_IMPACT_Y] - t->draw_y - FLASH_Y, t->z, creature_alpha(t),
                         t->orient);
    }
    gx_end();
}
