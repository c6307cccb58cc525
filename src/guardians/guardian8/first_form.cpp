// The final guardian's first form: it fades in between the opening door halves,
// throws a bounce shot every cycle, and after its defeat rewinds its pose and
// either transforms into the screen centre (the fight goes on) or takes its
// victory poses while the player is drawn in and the screen fades to black.
#include <cmath>

#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/girtablilu.h"
#include "effects/fx.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian_steps.h"
#include "input/bindings.h"
#include "player/player_action.h"
#include "render/anim.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Pointer 0 and work 1 are left out of the slot numbers because the shared child start keeps the
// owner and its serial there.
enum : int32_t {
    // First form slots beyond the shared ones.
    PTR_LEFT = 1,
    PTR_RIGHT = 2,
    PTR_MODEL = 3,
    PTR_ACTION = 4,
    WORK_FRAMES = 0,
    WORK_SHOTS = 2,
    WORK_OPENING_SOUND = 3,
    // The right half's pointer and serial slots must directly follow the left's, because half()
    // and the create function index them as left + side.
    WORK_LEFT_SERIAL = 4,
    WORK_RIGHT_SERIAL = 5,
    WORK_ACTION_SERIAL = 6,
    FLOAT_ANGLE = 0,
    FLOAT_SCALE = 1,
    // States.
    APPEARING = 0,
    ARMING = 1,
    IDLE = 2,
    ATTACK = 3,
    REWIND = 4,
    DECIDING = 5,
    VICTORY = 6,
    TRANSFORMING = 7,
    // Door half states it reads and writes.
    HALF_CLOSED = 0,
    HALF_OPENING = 1,
    // The order of these values matters: appearing() accepts a left half at HALF_OPEN or any later
    // state.
    HALF_OPEN = 2,
    HALF_SPIN_AWAY = 3,
    FADE_IN_AFTER = 80,
    FADE_STEP = 5,
    IDLE_FRAMES = 60,
    STEP_FRAMES = 10,
    VICTORY_LOCK_FRAMES = 360,
    ACTION_VICTORY = 14,
    ACTION_DRAWN_IN = 2,
    MUSIC_TRANSFORM = 41,
    SE_PRIORITY = 15,
    SE_OPENING = 96,
    SE_SHOT = 51,
    SE_WOUNDED = 19,
    SE_BEATEN = 8,
    SE_TRANSFORM = 83,
    SE_POSE = 17,
    SE_PULL = 158,
    SE_REBOUND = 52,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    // Bounce shot slots.
    SHOT_INT_KIND = 0,
    SHOT_INT_SPEED = 1,
    SHOT_INT_DAMAGE = 2,
    SHOT_INT_REBOUNDS = 3,
    SHOT_WORK_REBOUNDS = 0,
    SHOT_FLOAT_VX = 0,
    SHOT_FLOAT_VY = 1,
    SHOT_FLOAT_SPIN = 2,
    SHOT_BOUNCING = 0,
    SHOT_LEAVING = 1,
    // The shot leaves only when its count exceeds this, so it rebounds three times freely and
    // turns to leaving on the fourth.
    SHOT_ALLOWANCE = 3,
    SHOT_ATTRIBUTE = 2,
};

constexpr uint32_t FW2_OVERLAY_HIDDEN = 0x80000;
constexpr float PI = 3.14159265358979f;
constexpr float START_X = 260.0f, START_Y = 100.0f;
constexpr float HAND_X = 60.0f, HAND_Y = 187.0f;
constexpr float PIVOT_X = 60.0f, PIVOT_Y = 170.0f;
constexpr float CENTRE_X = 320.0f, CENTRE_Y = 240.0f, PULL = 0.085f;
constexpr float SHRINK = 0.986f, TURN = 0.35f;
constexpr float BOX_X = 40.0f, BOX_Y = 160.0f, BOX_W = 39.0f, BOX_H = 79.0f;
constexpr float SHOT_SPEED = 1.65f, SPIN_FACTOR = 0.3f;
constexpr float WALL_LEFT = 20.0f, WALL_RIGHT = 620.0f, WALL_TOP = 40.0f, WALL_BOTTOM = 440.0f;
constexpr float GONE_LEFT = -20.0f, GONE_RIGHT = 660.0f, GONE_TOP = -20.0f, GONE_BOTTOM = 500.0f;

// The shot kinds by the shot counter; any other count starts the round again.
constexpr int32_t shot_kinds[8] = {0, 1, 2, 3, 1, 3, 0, 2};

// A direction in degrees and the sprite orientation that goes with it. Screen y grows downward, so
// an angle between 0 and 180 throws the shot down.
struct ShotAim {
    float degrees;
    uint16_t orient;
};
// Indexed by shot kind. Kinds 0 and 2 head down and left with orientation 0; kinds 1 and 3 head
// down and right with orientation 8192.
constexpr ShotAim shot_aims[4] = {{135.0f, 0}, {20.0f, 8192}, {160.0f, 0}, {45.0f, 8192}};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[PTR_MODEL]);
}

void set_key(Task* t, uint16_t key)
{
    if (AnimInstance* m = model(t))
        anim_set_key(key, m);
}

// A form without a model reads as key 0, so rewind() then goes straight on to the decision.
uint16_t key_of(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

// Resolves a door half through its stored serial instead of the bare pointer, so a half that has
// ended gives null. Side is 0 for left and 1 for right.
Task* half(const Task* t, int side)
{
    return TaskRef(t->ptrs[PTR_LEFT + side], t->work[WORK_LEFT_SERIAL + side]).get();
}

// A half that could not be made or has gone stands open.
int32_t half_state(const Task* t, int side)
{
    const Task* h = half(t, side);
    return h ? h->state : HALF_OPEN;
}

// Writes the state straight into both door tasks, which keeps them in step; a half that has gone
// is skipped.
void set_halves(Task* t, int32_t state)
{
    for (int side = 0; side < 2; side++)
        if (Task* h = half(t, side))
            h->state = state;
}

void play_pitched(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

uint8_t red_of(const Task* t)
{
    return t->sprite.corner_colours[0][0];
}

// Throws the next shot of an eight-shot round, with kinds 0, 1, 2, 3, 1, 3, 0, 2. The counter is
// raised after the throw, so it stands at 8 after the last one and the range test at the top takes
// it back to 0 before it indexes the table.
void throw_shot(Task* t, const Task* c)
{
    int32_t& count = t->work[WORK_SHOTS];
    if (count < 1 || count > 7)
        count = 0;
    const int32_t kind = shot_kinds[count];
    world_spawn_at(t->x + HAND_X, t->y + HAND_Y);
    // The push order is the shot's parameter layout: kind, speed level, damage and rebound
    // allowance land in its ints 0 to 3. The pushes must come before slot_spawn.
    task_push_int(kind);
    task_push_int(c->ints[GUARDIAN8_INT_SHOT_SPEED]);
    task_push_int(c->ints[GUARDIAN8_INT_SHOT_DAMAGE]);
    task_push_int(SHOT_ALLOWANCE);
    // The shot's owner is this form, not the controller, so the shot can tell when the form has
    // ended.
    task_push_ptr(t);
    slot_spawn(int16_t(t->list + 1), guardian8_bounce_shot_create);
    play_pitched(SE_SHOT, 1.0f, -75.0f);
    count++;
}

// Runs the fade and the door opening side by side and moves on only when both are done. The left
// half's state drives the opening for the pair.
void appearing(Task* t)
{
    // The fade starts on frame 81 and adds 5 a frame. Alpha starts at 0 and 255 is a multiple of
    // 5, so it lands on exactly 255 after 51 steps and the byte does not wrap.
    if (++t->work[WORK_FRAMES] > FADE_IN_AFTER && guardian8_alpha(t) < 255)
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(corner[3] + FADE_STEP);
    switch (half_state(t, 0)) {
    case HALF_CLOSED:
        set_halves(t, HALF_OPENING);
        break;
    case HALF_OPENING: {
        // The counter runs from 0 to 15 and the sound plays at 0, so it repeats every 16 frames
        // while the left half is opening.
        int32_t& sound = t->work[WORK_OPENING_SOUND];
        if (sound == 0)
            se_play(SE_OPENING, SE_PRIORITY);
        if (++sound > 15)
            sound = 0;
        break;
    }
    default:
        break;
    }
    if (half_state(t, 0) >= HALF_OPEN && guardian8_alpha(t) > 250 && half_state(t, 1) == HALF_OPEN)
        t->state = ARMING;
}

// Plays one step every 11 frames, with anim_seq as the step: key 1, key 2, the throw, key 1, then
// key 0 and back to idle. The shot leaves on the 33rd frame and the attack ends on the 55th; with
// the 61 idle frames before it, a full cycle takes 116 frames.
void attack(Task* t, const Task* c)
{
    if (++t->work[WORK_FRAMES] <= STEP_FRAMES)
        return;
    t->work[WORK_FRAMES] = 0;
    switch (t->anim_seq) {
    case 0: set_key(t, 1); break;
    case 1: set_key(t, 2); break;
    case 2: throw_shot(t, c); break;
    case 3: set_key(t, 1); break;
    default:
        set_key(t, 0);
        t->anim_seq = 0;
        t->state = IDLE;
        return;
    }
    t->anim_seq++;
}

// Steps the pose back one key every 11 frames, then waits 11 more at key 0 before it hands over to
// the controller. A form beaten at key 2 reaches key 1 on frame 11, key 0 on frame 22 and the
// decision on frame 33.
void rewind(Task* t, Task* c)
{
    if (++t->work[WORK_FRAMES] <= STEP_FRAMES)
        return;
    t->work[WORK_FRAMES] = 0;
    const uint16_t key = key_of(t);
    if (key == 0) {
        t->state = DECIDING;
        // The form sets the controller's state itself; deciding() then watches that same field for
        // the outcome.
        c->state = GUARDIAN8_DECISION;
    } else if (key <= 2) {
        set_key(t, uint16_t(key - 1));
    }
}

// Polls the controller's state and does nothing until it becomes GUARDIAN8_TRANSFORM or
// GUARDIAN8_UNBEATEN.
void deciding(Task* t, Task* c)
{
    if (c->state == GUARDIAN8_TRANSFORM) {
        // The signal is raised as the transformation begins, so the controller can go on while
        // this form is still shrinking away.
        c->work[GUARDIAN8_WORK_SIGNAL] = 1;
        set_halves(t, HALF_SPIN_AWAY);
        t->state = TRANSFORMING;
        play_pitched(SE_TRANSFORM, 1.0f, -425.0f);
        guardian8_rumble(t, 30);
        bgm_request(MUSIC_TRANSFORM, BGM_MODE_PLAY, 0);
    } else if (c->state == GUARDIAN8_UNBEATEN) {
        // The count starts from the 0 that rewind() left behind, so the victory begins on the
        // 361st frame of this wait.
        if (++t->work[WORK_FRAMES] <= VICTORY_LOCK_FRAMES)
            return;
        t->work[WORK_FRAMES] = 0;
        t->state = VICTORY;
        flag_words[2] |= FW2_OVERLAY_HIDDEN;
        input_lock_mask = 0;
    }
}

// The victory poses; false once the fade has reached black and the controller
// has its signal.
bool victory(Task* t, Task* c)
{
    // The model's key serves as the step of the sequence, and the frame counter is cleared at each
    // change of key so that the next step starts from 0.
    int32_t& frames = t->work[WORK_FRAMES];
    switch (key_of(t)) {
    case 0:
        if (++frames > STEP_FRAMES) {
            frames = 0;
            set_key(t, 1);
            play_pitched(SE_POSE, 1.0f, -50.0f);
        }
        return true;
    case 1:
        if (++frames > STEP_FRAMES) {
            frames = 0;
            set_key(t, 2);
            Task* a = player_action_start(ACTION_VICTORY);
            t->ptrs[PTR_ACTION] = a;
            // The serial is kept beside the pointer so that the later lookup can tell an action
            // that has ended from a live one.
            t->work[WORK_ACTION_SERIAL] = int32_t(a->serial);
            play_pitched(SE_PULL, 1.0f, -775.0f);
        }
        return true;
    default: {
        // At key 2 the frame counter becomes a flag: 0 while waiting for the player to be drawn
        // in, 1 once the fade has been started. This keeps fade_start from being called again each
        // frame.
        if (frames == 0) {
            // An action the pool could not give draws nothing in: the fade goes on.
            const Task* a = TaskRef(t->ptrs[PTR_ACTION], t->work[WORK_ACTION_SERIAL]).get();
            if (!a || a->state == ACTION_DRAWN_IN) {
                fade_start(255, 255, 255, 0, 5);
                frames = 1;
            }
        }
        if (frames == 1 && fade_resume()) {
            // The signal has to be set before returning false, as the form ends with that return
            // and has no later chance to report.
            c->work[GUARDIAN8_WORK_SIGNAL] = 1;
            return false;
        }
        return true;
    }
    }
}

// False once the form has darkened and faded away.
bool transforming(Task* t)
{
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    // Each frame closes 8.5% of the remaining distance between the pivot and the screen centre, so
    // the move slows as it nears. From the starting place at screen (260, 100) the pivot is at
    // (320, 270): x is already centred and y first moves by -30 * 0.085 = -2.55.
    t->x += (CENTRE_X - (t->x - sx + PIVOT_X)) * PULL;
    t->y += (CENTRE_Y - (t->y - sy + PIVOT_Y)) * PULL;
    float& scale = t->floats[FLOAT_SCALE];
    float& angle = t->floats[FLOAT_ANGLE];
    scale *= SHRINK;
    angle -= TURN;
    if (angle < 0.0f)
        angle += 360.0f;
    if (AnimInstance* m = model(t)) {
        anim_recompute_step(m);
        anim_scale_rotate(m, scale, angle);
    }
    auto& corners = t->sprite.corner_colours;
    // The colour climbs by 2 from 0 and stops at 254, short of wrapping. Through the subtracting
    // stage preset used in the draw, brighter corners make the form darker.
    if (red_of(t) < 253)
        for (auto& corner : corners)
            for (int ch = 0; ch < 3; ch++)
                corner[ch] = uint8_t(corner[ch] + 2);
    // Red passes 150 on frame 76, and from then on alpha drops by 5 a frame while the colour still
    // climbs. Alpha reaches 0 on frame 126 and the next frame ends the form, so the fully
    // transparent state is drawn before it goes.
    if (red_of(t) > 150) {
        if (guardian8_alpha(t) == 0)
            return false;
        for (auto& corner : corners)
            corner[3] = uint8_t(corner[3] - FADE_STEP);
    }
    return true;
}

}  // namespace

// Builds the form invisible at its starting place, with neither a hitbox nor a hit callback; the
// ARMING state installs those once the form has fully appeared.
void guardian8_first_form_create(Task* t)
{
    AnimInstance* m = anim_create(GUARDIAN8_SET_FIRST);
    if (m) {
        anim_set_sequence(0, m, 0);
        anim_set_key(0, m);
    }
    t->ptrs[PTR_MODEL] = m;
    t->ptrs[PTR_ACTION] = nullptr;
    t->work[WORK_ACTION_SERIAL] = 0;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 1;
    t->layer = 0;
    t->z = float(object_depth_base + 3);
    // This resets life, state and the callbacks, so the form's own values must be set after it.
    guardian8_child_start(t);
    for (int side = 0; side < 2; side++) {
        // The raw door pointers are read directly only here, at creation, to record their serials;
        // later access goes through half().
        const Task* h = static_cast<const Task*>(t->ptrs[PTR_LEFT + side]);
        t->work[WORK_LEFT_SERIAL + side] = h ? int32_t(h->serial) : 0;
    }
    t->work[WORK_FRAMES] = 0;
    t->work[WORK_SHOTS] = 0;
    t->work[WORK_OPENING_SOUND] = 0;
    t->floats[FLOAT_ANGLE] = 0.0f;
    t->floats[FLOAT_SCALE] = 1.0f;
    const Task* c = static_cast<const Task*>(t->ptrs[GUARDIAN8_CHILD_PTR_OWNER]);
    t->life = c ? c->ints[GUARDIAN8_INT_FIRST_LIFE] : 1;
    t->update_fn = guardian8_first_form_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian8_first_form_draw;
    t->destroy_fn = guardian8_first_form_destroy;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->x = sx + START_X;
    t->y = sy + START_Y;
    // Alpha 0 is where the fade in appearing() starts from.
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
}

// Dispatches on the state. Returning false ends the form, which happens when the controller has
// gone, when the victory fade is over or when the transformation has faded out.
bool guardian8_first_form_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    switch (t->state) {
    case APPEARING:
        appearing(t);
        return true;
    case ARMING:
        // From here on the form can be hit; the hit handler takes both callbacks away again at the
        // defeat.
        t->post_update_fn = guardian8_first_form_post_update;
        t->after_hit_fn = guardian8_first_form_hit;
        t->work[WORK_FRAMES] = 0;
        t->state = IDLE;
        return true;
    case IDLE:
        if (++t->work[WORK_FRAMES] > IDLE_FRAMES) {
            t->anim_seq = 0;
            t->work[WORK_FRAMES] = 0;
            t->state = ATTACK;
        }
        return true;
    case ATTACK:
        attack(t, c);
        return true;
    case REWIND:
        rewind(t, c);
        return true;
    case DECIDING:
        deciding(t, c);
        return true;
    case VICTORY:
        return victory(t, c);
    case TRANSFORMING:
        return transforming(t);
    default:
        return true;
    }
}

// Registers the body box afresh in screen coordinates, with 0 in the place where the bounce shot
// passes its damage.
void guardian8_first_form_post_update(Task* t)
{
    float x, y;
    room_screen_of(t, &x, &y);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x + BOX_X, y + BOX_Y, BOX_W, BOX_H, t, 0, 0, 0);
}

// Takes the damage off the life and starts the defeat when less than 1 is left. It returns true
// even then, because the beaten form still has to rewind and act out its ending.
bool guardian8_first_form_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    t->life -= t->damage;
    fx_spawn_hit_spark(t, t->x + BOX_X, t->y + BOX_Y, BOX_W, BOX_H, 1);
    if (t->life >= 1) {
        se_play(SE_WOUNDED, SE_PRIORITY);
        return true;
    }
    se_play(SE_BEATEN, SE_PRIORITY);
    guardian_defeat_music();
    t->state = REWIND;
    if (AnimInstance* m = model(t)) {
        // The current key is carried over into sequence 1, so the rewind starts from the pose the
        // form was beaten in. A set with a single sequence stays on sequence 0.
        const uint16_t key = m->key;
        anim_set_sequence(m->set && m->set->sequence_count > 1 ? 1 : 0, m, key);
        anim_set_key(key, m);
    }
    // Dropping both callbacks removes the body box and keeps a further hit from starting the
    // defeat a second time.
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->work[WORK_FRAMES] = 0;
    return true;
}

// Draws the plain model except while transforming, when it uses the scaled part draw under the
// subtracting preset.
void guardian8_first_form_draw(Task* t)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    gx_set_blend_preset(BLEND_ALPHA);
    if (t->state != TRANSFORMING) {
        anim_draw_parts(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        return;
    }
    const float kept = t->z;
    // The depth shifts with the fade: no change at alpha 255, down to -31.875 at alpha 0. The
    // field is changed only for this draw and put back afterwards.
    t->z = float(guardian8_alpha(t) - 255) * 0.125f + float(object_depth_base + 3);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    anim_draw_part_range_scaled(t, m, 0.0f, 0.0f, 0.0f, 0.0f, 0, anim_current_part_count(m), 0);
    // The stage preset and texture factor are shared render state, so they are set back here for
    // whatever is drawn next.
    gx_set_texture_stage_preset(STAGE_TEXTURE);
    gx_set_texture_factor(0);
    t->z = kept;
}

void guardian8_first_form_destroy(Task* t)
{
    // The model is freed while the task still holds it, and the slot is released last because the
    // task is written to until then.
    anim_free(model(t));
    t->ptrs[PTR_MODEL] = nullptr;
    slot_release(t, t->life);
}

// ---- the bounce shot ----

void guardian8_bounce_shot_create(Task* t)
{
    t->depth = object_depth_base + 6;
    t->z = float(t->depth);
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->work[SHOT_WORK_REBOUNDS] = 0;
    // This must come before the callbacks and the orientation are set, as it clears them. It also
    // records the serial of the first form, the shot's owner.
    guardian8_child_start(t);
    t->anim_seq = GUARDIAN8_CELL_SHOT;
    t->update_fn = guardian8_bounce_shot_update;
    t->after_hit_fn = girtablilu_update_until_killed;
    t->post_update_fn = guardian8_bounce_shot_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_bounce_shot_draw;
    const int32_t kind = t->ints[SHOT_INT_KIND];
    // A kind outside 0 to 3 falls back to the first aim instead of reading past the table.
    const ShotAim& aim = shot_aims[kind >= 0 && kind < 4 ? kind : 0];
    t->orient = aim.orient;
    // Level 0 gives 1.65 pixels a frame and level 1 gives 3.3. For kind 0 at level 0 the velocity
    // is about (-1.17, 1.17).
    const float speed = float(t->ints[SHOT_INT_SPEED] + 1) * SHOT_SPEED;
    const float a = aim.degrees * PI / 180.0f;
    t->floats[SHOT_FLOAT_VX] = std::cos(a) * speed;
    t->floats[SHOT_FLOAT_VY] = std::sin(a) * speed;
    t->floats[SHOT_FLOAT_SPIN] = 0.0f;
}

// Moves and spins the shot, then either bounces it inside the walls or, once it is leaving, lets
// it fly until it is 20 pixels outside the 640 by 480 screen.
bool guardian8_bounce_shot_update(Task* t)
{
    float& vx = t->floats[SHOT_FLOAT_VX];
    float& vy = t->floats[SHOT_FLOAT_VY];
    t->x += vx;
    t->y += vy;
    float& spin = t->floats[SHOT_FLOAT_SPIN];
    // The spin follows the horizontal speed, so it turns the other way after a side wall. A single
    // correction keeps it from 0 up to 360, as a step is far smaller than a full turn.
    spin += vx * SPIN_FACTOR;
    if (spin < 0.0f)
        spin += 360.0f;
    else if (spin >= 360.0f)
        spin -= 360.0f;
    float bx, by;
    guardian8_screen_base(t, bx, by);
    const float sx = t->x - bx, sy = t->y - by;
    // A leaving shot skips the wall tests below, otherwise it would be turned back at the edge and
    // stay.
    if (t->state == SHOT_LEAVING)
        return !(sx < GONE_LEFT || sx > GONE_RIGHT || sy < GONE_TOP || sy > GONE_BOTTOM);
    const bool form_lives = guardian8_owner(t) != nullptr;
    if (form_lives) {
        int rebounds = 0;
        if (sx < WALL_LEFT || sx > WALL_RIGHT) {
            // The shot is put back on the wall before its speed flips; left outside, it could be
            // flipped again on the next frame. At screen x 19 it is set to 20 and then moves
            // right.
            t->x = bx + (sx < WALL_LEFT ? WALL_LEFT : WALL_RIGHT);
            vx = -vx;
            rebounds++;
        }
        if (sy < WALL_TOP || sy > WALL_BOTTOM) {
            t->y = by + (sy < WALL_TOP ? WALL_TOP : WALL_BOTTOM);
            vy = -vy;
            rebounds++;
        }
        // A corner hit crosses two walls in one frame, so it uses up two rebounds and plays the
        // sound twice.
        for (int i = 0; i < rebounds; i++) {
            t->work[SHOT_WORK_REBOUNDS]++;
            play_pitched(SE_REBOUND, 122.0f / 127.0f, 0.0f);
        }
    }
    // The shot also stops bouncing as soon as the first form has ended, whatever its count.
    if (t->work[SHOT_WORK_REBOUNDS] > t->ints[SHOT_INT_REBOUNDS] || !form_lives)
        t->state = SHOT_LEAVING;
    return true;
}

void guardian8_bounce_shot_post_update(Task* t)
{
    float x, y;
    room_screen_of(t, &x, &y);
    // A 19 by 19 box around the shot's position. It is registered while the shot is leaving too,
    // so the shot can still hit on its way out.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[SHOT_INT_DAMAGE], x - 10.0f, y - 10.0f, 19.0f, 19.0f, t, 0,
                    SHOT_ATTRIBUTE, 0);
}

void guardian8_bounce_shot_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    // The spin is cut to whole degrees; the range kept by the update makes it fit the unsigned
    // 16-bit value.
    anim_draw_cell(GUARDIAN8_SET_FIRST, t->anim_seq, t, uint16_t(int32_t(t->floats[SHOT_FLOAT_SPIN])), 1.0f, 1.0f,
                   0.0f, 0.0f, -20.0f, -20.0f);
}
