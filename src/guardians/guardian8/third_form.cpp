// The final guardian's third form: a weeping face that glows and fades in,
// sways side to side while it bobs, steers the thunder tunnel's strikes to the
// side it sways away from, and by its face's keys weeps, spits a beam or calls
// a rain of spears; beaten, it releases four spark orbs, fades, signals the
// controller and lingers as a whitening silhouette drifting to the centre.
#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/phase_effects.h"
#include "guardians/guardian8/third_form.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Runs the form as a state machine: update goes from glow through fade-in to the fight, the fight
// and the rain alternate by random draws, and a killing hit leads to fading and then the
// silhouette. In the fight the sway, the face steps and the body model's keys advance side by
// side, and the body's keys decide when an attack may start. One FRAMES word counts for the
// states, the face steps and the spit's idle wait, so a new wait relies on it being back at 0.
// Hits arrive through a proxy task that is given the hitbox and read for damage.
enum : int32_t {
    FLOAT_MOVE_X = 0,
    FLOAT_MOVE_Y = 1,
    FLOAT_LAST_X = 2,
    FLOAT_LAST_Y = 3,
    // The INT_ values index the controller's ints while the FLOAT_ values index the form's own
    // floats, so equal numbers do not clash.
    INT_RAIN_DAMAGE = 3,
    INT_LIFE = 7,
    INT_TEAR_DAMAGE = 8,
    INT_SPIT_DAMAGE = 10,
    ATTACK_LIST = 10,
    FACE_PART = 18,
    SE_SHOWN = 156,
    SE_ARMOUR = 7,
    SE_WOUNDED = 19,
    SE_BEATEN = 137,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    GLOW_WAIT = 90,
    FADE_WAIT = 60,
    GLOW_STEP = 5,
    FADE_STEP = 5,
    FLASH_STEP = 15,
    FACE_STEP = 20,
    FACE_HOLD = 40,
    RAIN_FRAMES = 180,
    SPIT_IDLE = 80,
    TEAR_DROP_KEY = 4,
    TEAR_END_KEY = 6,
    SPIT_KEY = 4,
    SPIT_END_KEY = 7,
    WHITEN_EVERY = 6,
    WHITEN_STEP = 2,
    SILHOUETTE_SHOWN = 40,
};

// At 0.025 a frame the sway takes 40 frames from rest to full speed. The left and right limits are
// screen positions, so the scroll base is added before they are compared with x.
constexpr float SWAY_ACCEL = 0.025f, SWAY_SPEED = 1.0f, SWAY_LEFT = 160.0f, SWAY_RIGHT = 480.0f;
constexpr float BOB_ACCEL = 0.05f, BOB_SPEED = 1.5f, BOB_MIDDLE = 180.0f;
constexpr float BRAKE = 0.75f, BRAKE_REST = 0.1f;
constexpr float AIM_RIGHT = 600.0f, AIM_LEFT = 40.0f, AIM_RAIN = 320.0f;
constexpr float TURN_STEP = 0.25f, SHRINK = 0.998f, EASE = 0.0085f;
constexpr float CENTRE_X = 320.0f, CENTRE_Y = 240.0f;
// Measured from part 0's point the box reaches 30 left and 29 right, 25 up and 24 down. The hitbox
// and the hit spark use the same four numbers and should change together.
constexpr float BOX_DX = 30.0f, BOX_DY = 25.0f, BOX_W = 59.0f, BOX_H = 49.0f;
constexpr float LEFT_EYE_X = 96.0f, RIGHT_EYE_X = 146.0f, EYE_Y = 135.0f;

AnimInstance* body(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[GUARDIAN8_THIRD_PTR_BODY]);
}

AnimInstance* tear(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[GUARDIAN8_THIRD_PTR_TEAR]);
}

Task* proxy(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN8_THIRD_PTR_PROXY], t->work[GUARDIAN8_THIRD_WORK_PROXY_SERIAL]).get();
}

// Each linked task is kept as a pointer with its serial, and the lookup can give null, so
// aim_thunder and rain test the result before writing to it.
Task* thunder(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN8_THIRD_PTR_THUNDER], t->work[GUARDIAN8_THIRD_WORK_THUNDER_SERIAL]).get();
}

void aim_thunder(const Task* t, float x)
{
    if (Task* th = thunder(t))
        th->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X] = x;
}

uint16_t key_of(const AnimInstance* m)
{
    return m ? m->key : 0;
}

// Counts the step's frames; true (and the count back to 0) on the n-th.
bool after(Task* t, int32_t n)
{
    // Going back to 0 lets the next step start its wait without any set-up. With n = 20, nineteen
    // calls return false and the twentieth returns true.
    int32_t& frames = t->work[GUARDIAN8_THIRD_WORK_FRAMES];
    if (++frames < n)
        return false;
    frames = 0;
    return true;
}

// After `frames` of the step: the face cell moved by `by` and the face on to
// step `next`; true then.
bool face_step(Task* t, int32_t frames, int by, int32_t next)
{
    if (!after(t, frames))
        return false;
    // The cell moves by relative amounts, so a sequence must begin at cell 1: it goes up by 1
    // twice and down by 1 once, and face_rests then writes 1 outright.
    t->anim_seq = uint16_t(t->anim_seq + by);
    t->work[GUARDIAN8_THIRD_WORK_FACE] = next;
    return true;
}

// The last step of a face sequence: the resting face, idle.
bool face_rests(Task* t)
{
    if (!after(t, FACE_STEP))
        return false;
    t->anim_seq = 1;
    t->work[GUARDIAN8_THIRD_WORK_FACE] = GUARDIAN8_THIRD_FACE_IDLE;
    return true;
}

// The running rain stopped and let go.
void stop_rain(Task* t)
{
    if (Task* rain = TaskRef(t->ptrs[GUARDIAN8_THIRD_PTR_RAIN], t->work[GUARDIAN8_THIRD_WORK_RAIN_SERIAL]).get())
        rain->state = 1;
    t->ptrs[GUARDIAN8_THIRD_PTR_RAIN] = nullptr;
}

void release_carrier(Task* c)
{
    if (Task* carrier = TaskRef(c->ptrs[GUARDIAN8_PTR_CARRIER], c->work[GUARDIAN8_WORK_CARRIER_SERIAL]).get())
        carrier->state = 1;
    c->ptrs[GUARDIAN8_PTR_CARRIER] = nullptr;
}

// A child of the form on the attack list, at a point of the model.
Task* spawn_attack(Task* t, float mx, float my, TaskFn creator)
{
    // Taking off the model's origin turns a point in model coordinates into a world position
    // around the form. The creator's arguments must be pushed before this helper is called,
    // because slot_spawn itself carries only the list and the creator.
    world_spawn_at(t->x - GUARDIAN8_THIRD_ORIGIN_X + mx, t->y - GUARDIAN8_THIRD_ORIGIN_Y + my);
    return slot_spawn(ATTACK_LIST, creator);
}

void weep(Task* t, const Task* c)
{
    for (int side = 0; side < 2; side++) {
        task_push_int(side);
        task_push_int(c->ints[INT_TEAR_DAMAGE]);
        spawn_attack(t, side == 0 ? LEFT_EYE_X : RIGHT_EYE_X, EYE_Y, guardian8_tear_drop_create);
    }
}

void glow(Task* t, Task* c)
{
    // After 90 frames of waiting, 51 steps of 5 bring GLOW to 255, which makes 141 frames in all.
    // GLOW then stays at 255 through the fight, and the silhouette counts the same word down as
    // its alpha.
    int32_t& frames = t->work[GUARDIAN8_THIRD_WORK_FRAMES];
    if (frames < GLOW_WAIT) {
        frames++;
        return;
    }
    int32_t& g = t->work[GUARDIAN8_THIRD_WORK_GLOW];
    g += GLOW_STEP;
    if (g < 255)
        return;
    g = 255;
    t->state = GUARDIAN8_THIRD_FADE_IN;
    frames = 0;
    release_carrier(c);
}

void loop_body(Task* t)
{
    if (anim_tween_step(body(t)))
        guardian8_form_next_key(body(t));
}

void fade_in(Task* t)
{
    loop_body(t);
    int32_t& frames = t->work[GUARDIAN8_THIRD_WORK_FRAMES];
    if (frames < FADE_WAIT) {
        frames++;
        return;
    }
    // The sum is tested as an int before the colour is touched. Fifty steps take alpha from 0 to
    // 250, and the next call finds 255 not below 255 and sets the end value exactly.
    const int alpha = t->sprite.corner_colours[0][3];
    if (alpha + FADE_STEP < 255) {
        guardian8_form_add_to_corners(t, 3, FADE_STEP);
        return;
    }
    guardian8_form_set_corners(t, 3, 255);
    // AY and VY were 0 until now, so bob left y alone. The negative value starts the bob towards
    // smaller y.
    t->floats[GUARDIAN8_THIRD_FLOAT_AY] = -BOB_ACCEL;
    t->state = GUARDIAN8_THIRD_FIGHT;
    frames = 0;
    // Installing the handler only now means that no body hitbox is registered while the form glows
    // or fades in.
    t->post_update_fn = guardian8_third_form_post_update;
    se_play(SE_SHOWN, 15);
    // Five of the ten values reverse the starting acceleration, so the first sway can go either
    // way.
    const int r = rng_below(10);
    if (r == 0 || r == 3 || r == 4 || r == 7 || r == 9)
        t->floats[GUARDIAN8_THIRD_FLOAT_AX] = -t->floats[GUARDIAN8_THIRD_FLOAT_AX];
}

void sway(Task* t, float sx)
{
    float& vx = t->floats[GUARDIAN8_THIRD_FLOAT_VX];
    float& ax = t->floats[GUARDIAN8_THIRD_FLOAT_AX];
    // Once the acceleration has turned at an edge, a speed of 1 needs about 40 frames to fall to
    // 0. Through those frames the clamp in update holds the form on the edge.
    vx = std::clamp(vx + ax, -SWAY_SPEED, SWAY_SPEED);
    t->x += vx;
    // Past an edge the acceleration turns back inward once: flipping it again on
    // every frame the form is still outside (the clamp holds it on the edge)
    // would keep it there for good.
    if ((vx < 0.0f && t->x < sx + SWAY_LEFT && ax < 0.0f) || (vx > 0.0f && t->x > sx + SWAY_RIGHT && ax > 0.0f))
        ax = -ax;
    // Moving right sets the target to 600 and moving left sets it to 40, while a speed of exactly
    // 0 keeps the last one. Only the fight calls sway, so the 320 set for the rain stands until
    // the rain is over.
    if (vx > 0.0f)
        aim_thunder(t, AIM_RIGHT);
    else if (vx < 0.0f)
        aim_thunder(t, AIM_LEFT);
}

// The tear model's keys while the tears fall: the drops at key 4, the end at 6.
void tears(Task* t, const Task* c)
{
    AnimInstance* m = tear(t);
    if (!anim_tween_step(m))
        return;
    // The key is saved before the model is moved on, so the tests below act on the key that was
    // current when the tween step returned true.
    const uint16_t k = key_of(m);
    guardian8_form_next_key(m);
    if (k == TEAR_DROP_KEY) {
        weep(t, c);
    } else if (k == TEAR_END_KEY) {
        t->work[GUARDIAN8_THIRD_WORK_FACE] = 3;
        t->work[GUARDIAN8_THIRD_WORK_FRAMES] = 0;
        t->work[GUARDIAN8_THIRD_WORK_TEARS] = 0;
    }
}

void face(Task* t, const Task* c)
{
    // Steps 0 to 4 show cells 1, 2, 3, 3 and 2, and idle shows cell 1 again. They last 20 frames,
    // 20, 20 plus the tear animation, 40 and 20. Create zeroes the step word, so the first round
    // of tears begins as soon as the fight does.
    switch (t->work[GUARDIAN8_THIRD_WORK_FACE]) {
    case 0:
        face_step(t, FACE_STEP, 1, 1);
        return;
    case 1:
        if (face_step(t, FACE_STEP, 1, 2))
            guardian8_form_next_key(tear(t));
        return;
    case 2:
        // TEARS is tested first so that the counter is left alone once the tears run. Setting it
        // also makes the draw function show the tear model.
        if (t->work[GUARDIAN8_THIRD_WORK_TEARS] == 0 && after(t, FACE_STEP))
            t->work[GUARDIAN8_THIRD_WORK_TEARS] = 1;
        if (t->work[GUARDIAN8_THIRD_WORK_TEARS] != 0)
            tears(t, c);
        return;
    case 3:
        face_step(t, FACE_HOLD, -1, 4);
        return;
    case GUARDIAN8_THIRD_FACE_IDLE:
        return;
    default:
        face_rests(t);
        return;
    }
}

// At body key 1 with the resting face: by a draw of ten, an attack (the rain or
// the spit) or, with the face idle, another round of tears.
void choose(Task* t)
{
    AnimInstance* b = body(t);
    if (!anim_tween_step(b))
        return;
    // Cell 1 is required because the rain's face steps move the cell relative to it. Cell 1 also
    // shows during face step 0, so an attack can be drawn when a round of tears has just begun:
    // the rain then restarts the face, while the spit lets it carry on.
    if (key_of(b) == 1 && t->anim_seq == 1) {
        const int r = rng_below(10);
        if (r == 1 || r == 4 || r == 7 || r == 9) {
            // Four values in ten lead to an attack and five in ten of those to the rain. That
            // gives 20% rain, 20% spit and 60% for the tears, which start only from an idle face.
            const int s = rng_below(10);
            t->work[GUARDIAN8_THIRD_WORK_FRAMES] = 0;
            if (s == 1 || s == 3 || s == 4 || s == 5 || s == 8) {
                t->work[GUARDIAN8_THIRD_WORK_FACE] = 0;
                t->state = GUARDIAN8_THIRD_RAIN;
                aim_thunder(t, AIM_RAIN);
            } else {
                // The spit is a flag and not a state, so the sway and the face keep running. From
                // the next frame fight calls spit in place of choose, and the body's keys are then
                // read as those of sequence 1.
                t->work[GUARDIAN8_THIRD_WORK_SPITTING] = 1;
                guardian8_form_sequence(b, 1, key_of(b));
            }
        } else if (t->work[GUARDIAN8_THIRD_WORK_FACE] == GUARDIAN8_THIRD_FACE_IDLE) {
            t->work[GUARDIAN8_THIRD_WORK_FACE] = 0;
        }
    }
    guardian8_form_next_key(b);
}

void spit(Task* t, const Task* c)
{
    int32_t& frames = t->work[GUARDIAN8_THIRD_WORK_FRAMES];
    // The idle test comes first because face_step needs the counter whenever the face is moving.
    // The first draw falls at 80 frames and a failed one puts the count back to 40, so later draws
    // come every 40 frames. Two values in ten start the tears.
    if (t->work[GUARDIAN8_THIRD_WORK_FACE] == GUARDIAN8_THIRD_FACE_IDLE && ++frames >= SPIT_IDLE) {
        const int r = rng_below(10);
        if (r == 2 || r == 9) {
            frames = 0;
            t->work[GUARDIAN8_THIRD_WORK_FACE] = 0;
        } else {
            frames -= SPIT_IDLE / 2;
        }
    }
    AnimInstance* b = body(t);
    if (!anim_tween_step(b))
        return;
    switch (key_of(b)) {
    case SPIT_KEY:
        guardian8_form_next_key(b);
        task_push_int(c->ints[INT_SPIT_DAMAGE]);
        task_push_ptr(t);
        spawn_attack(t, GUARDIAN8_THIRD_MOUTH_X, GUARDIAN8_THIRD_MOUTH_Y, guardian8_spit_beam_create);
        return;
    case SPIT_END_KEY:
        guardian8_form_sequence(b, 0, key_of(b));
        guardian8_form_next_key(b);
        // The face shares this counter, so a face step still waiting at this moment begins its
        // wait again.
        frames = 0;
        t->work[GUARDIAN8_THIRD_WORK_SPITTING] = 0;
        return;
    default:
        guardian8_form_next_key(b);
        return;
    }
}

void fight(Task* t, const Task* c, float sx)
{
    sway(t, sx);
    // The face runs before the choice, so a face that comes to rest in this frame already shows
    // cell 1 when choose looks at it.
    face(t, c);
    if (t->work[GUARDIAN8_THIRD_WORK_SPITTING] == 0)
        choose(t);
    else
        spit(t, c);
}

void brake(Task* t)
{
    float& vx = t->floats[GUARDIAN8_THIRD_FLOAT_VX];
    // From a speed of 1 the form moves 0.75, 0.56, 0.42 and 0.32, about 2 units in all. The fifth
    // value, 0.24, squares to less than 0.1 and becomes 0. AX is untouched, so the sway resumes
    // with the same acceleration after the rain.
    vx *= BRAKE;
    if (vx * vx < BRAKE_REST)
        vx = 0.0f;
    t->x += vx;
}

void rain(Task* t, Task* c, float sx)
{
    brake(t);
    loop_body(t);
    // The rain uses the same FACE word as the fight but gives the steps its own meaning. The waits
    // are 20, 20, 180, 20 and 20 frames, so the state lasts 260 frames, with the spears called
    // after the first 40.
    switch (t->work[GUARDIAN8_THIRD_WORK_FACE]) {
    case 0:
        face_step(t, FACE_STEP, 1, 1);
        return;
    case 1:
        if (face_step(t, FACE_STEP, 1, 2)) {
            world_spawn_at(0.0f, 0.0f);
            task_push_int(c->ints[INT_RAIN_DAMAGE]);
            task_push_ptr(c);
            // The rain task is placed at 0, 0 and learns the form's position only from this
            // argument, given as a screen x. Its serial is stored beside the pointer so that
            // stop_rain can find it.
            task_push_float(t->x - sx);
            Task* r = slot_spawn(ATTACK_LIST, guardian8_spear_rain_create);
            t->ptrs[GUARDIAN8_THIRD_PTR_RAIN] = r;
            t->work[GUARDIAN8_THIRD_WORK_RAIN_SERIAL] = r ? int32_t(r->serial) : 0;
        }
        return;
    case 2:
        if (face_step(t, RAIN_FRAMES, 0, 3))
            stop_rain(t);
        return;
    case 3:
        face_step(t, FACE_STEP, -1, 4);
        return;
    default:
        if (face_rests(t)) {
            t->state = GUARDIAN8_THIRD_FIGHT;
            if (Task* th = thunder(t))
                th->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS] = th->work[GUARDIAN8_THUNDER_WORK_STRIKES] = 0;
        }
        return;
    }
}

void fading(Task* t, Task* c)
{
    brake(t);
    const int alpha = t->sprite.corner_colours[0][3];
    // From 255, fifty steps bring alpha to 5 and the next call sets it to 0. The hit handler stays
    // on until then so that the hit flash can die away: 17 steps of 15 take it from 255 to 0.
    if (alpha > FADE_STEP) {
        guardian8_form_add_to_corners(t, 3, -FADE_STEP);
        return;
    }
    guardian8_form_set_corners(t, 3, 0);
    t->after_hit_fn = nullptr;
    t->state = GUARDIAN8_THIRD_SILHOUETTE;
    t->work[GUARDIAN8_THIRD_WORK_FRAMES] = 0;
    c->work[GUARDIAN8_WORK_SIGNAL] = 1;
}

// False once the silhouette's glow has gone.
bool silhouette(Task* t, float sx, float sy)
{
    // The remainder 1 makes the first call whiten, then every sixth one. Starting from 0, the
    // channel reaches 42 at call 121 and so passes 40. GLOW then loses 5 a call from 255 and
    // reaches 0 at call 171, where the function returns false.
    if (++t->work[GUARDIAN8_THIRD_WORK_FRAMES] % WHITEN_EVERY == 1) {
        if (t->sprite.corner_colours[0][0] < 255 - WHITEN_STEP)
            for (int ch = 0; ch < 3; ch++)
                guardian8_form_add_to_corners(t, ch, WHITEN_STEP);
        else
            for (int ch = 0; ch < 3; ch++)
                guardian8_form_set_corners(t, ch, 255);
    }
    float& turn = t->floats[GUARDIAN8_THIRD_FLOAT_TURN];
    turn += TURN_STEP;
    if (turn >= 360.0f)
        turn -= 360.0f;
    t->floats[GUARDIAN8_THIRD_FLOAT_SCALE] *= SHRINK;
    // Each frame covers 0.85% of the distance left, so the drift slows as it nears the centre: 160
    // units away it moves 1.36.
    t->x += (sx + CENTRE_X - t->x) * EASE;
    t->y += (sy + CENTRE_Y - t->y) * EASE;
    if (t->sprite.corner_colours[0][0] > SILHOUETTE_SHOWN)
        t->work[GUARDIAN8_THIRD_WORK_GLOW] -= GLOW_STEP;
    return t->work[GUARDIAN8_THIRD_WORK_GLOW] >= 1;
}

// The bob about screen y 180, turning only at full speed past the middle.
void bob(Task* t, float sy)
{
    float& vy = t->floats[GUARDIAN8_THIRD_FLOAT_VY];
    float& ay = t->floats[GUARDIAN8_THIRD_FLOAT_AY];
    // The clamp returns the limit itself, which is why the exact comparisons below can succeed.
    // After a flip the speed drops to 1.45 in the next frame, so the acceleration cannot flip back
    // at once.
    vy = std::clamp(vy + ay, -BOB_SPEED, BOB_SPEED);
    t->y += vy;
    const float y = t->y - sy;
    if ((vy == BOB_SPEED && y > BOB_MIDDLE) || (vy == -BOB_SPEED && y < BOB_MIDDLE))
        ay = -ay;
}

// Four spark orbs from the beaten face's parts, homing on the screen's middle.
void release_orbs(Task* t, Task* c)
{
    struct Orb {
        int part, kind;
        float angle;
    };
    static constexpr Orb orbs[4] = {{0, 0, 295.0f}, {14, 2, 162.0f}, {19, 4, 27.0f}, {15, 1, 348.0f}};
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    for (const Orb& o : orbs) {
        // The start point comes from the body's pose at the moment of the killing hit. The target
        // is given in world coordinates, hence the added screen base, and the orbs join the form's
        // own list, not the attack list.
        const GuardianPartPose p = guardian_part_pose(body(t), o.part);
        world_spawn_at(t->x - GUARDIAN8_THIRD_ORIGIN_X + p.x, t->y - GUARDIAN8_THIRD_ORIGIN_Y + p.y);
        task_push_int(o.kind);
        task_push_int(0);
        task_push_int(60);
        task_push_ptr(c);
        task_push_float(o.angle);
        task_push_float(sx + CENTRE_X);
        task_push_float(sy + CENTRE_Y);
        slot_spawn(t->list, guardian8_spark_orb_create);
    }
}

// Part states first..last-1 but the part with id `skip`, then `extra` when
// given, as one quad batch from the model's origin.
void draw_states(Task* t, const AnimInstance* m, int first, int last, int skip, const AnimPartState* extra,
                 float ox, float oy, uint8_t alpha)
{
    const int count = anim_current_part_count(m);
    if (last > count)
        last = count;
    // The quads are counted first because gx_begin needs the vertex count, four for each quad. The
    // pose and skip tests here must match those in the drawing loop, or the count and the quads
    // sent would differ.
    uint32_t n = extra && extra->pose ? 1 : 0;
    for (int i = first; i < last; i++)
        n += m->parts[i].pose && m->parts[i].pose->part_id != skip;
    if (n == 0 || t->sprite.valid == 0)
        return;
    gx_part_batch = 1;
    gx_part_counter = 0;
    gx_begin(GX_QUADS, 4 * n);
    for (int i = first; i < last; i++)
        if (m->parts[i].pose && m->parts[i].pose->part_id != skip)
            anim_draw_cell_at(&m->parts[i], t, ox, oy, alpha);
    if (extra && extra->pose)
        anim_draw_cell_at(extra, t, ox, oy, alpha);
    gx_end();
}

}  // namespace

void guardian8_third_form_create(Task* t)
{
    AnimInstance* models[2] = {anim_create(GUARDIAN8_SET_THIRD), anim_create(GUARDIAN8_SET_THIRD_TEAR)};
    for (AnimInstance* m : models)
        if (m) {
            anim_set_sequence(0, m, 0);
            anim_set_key(0, m);
            anim_tween_next_key(m, 1.0f);
        }
    t->ptrs[GUARDIAN8_THIRD_PTR_BODY] = models[0];
    t->ptrs[GUARDIAN8_THIRD_PTR_TEAR] = models[1];
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 3;
    t->z = float(t->depth);
    t->layer = 0;
    // Both arrays are cleared before anything is stored in them. The serials, the last position,
    // the sway acceleration and the scale set further down would be lost if the loops came later.
    for (int32_t& w : t->work)
        w = 0;
    for (float& f : t->floats)
        f = 0.0f;
    guardian8_keep_owner(t);
    const Task* th = static_cast<const Task*>(t->ptrs[GUARDIAN8_THIRD_PTR_THUNDER]);
    // The thunder pointer is not set here; only the serial that thunder() needs beside it is
    // recorded.
    t->work[GUARDIAN8_THIRD_WORK_THUNDER_SERIAL] = th ? int32_t(th->serial) : 0;
    t->ptrs[GUARDIAN8_THIRD_PTR_RAIN] = nullptr;
    Task* p = obj_attach_follower(t);
    t->ptrs[GUARDIAN8_THIRD_PTR_PROXY] = p;
    t->work[GUARDIAN8_THIRD_WORK_PROXY_SERIAL] = p ? int32_t(p->serial) : 0;
    const Task* c = guardian8_owner(t);
    // Without a controller the life falls back to 1, and update returns false at its first call.
    t->life = c ? c->ints[INT_LIFE] : 1;
    t->state = GUARDIAN8_THIRD_GLOW;
    t->pause_mask = 2;
    t->update_fn = guardian8_third_form_update;
    t->after_hit_fn = guardian8_third_form_hit;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_third_form_draw;
    t->destroy_fn = guardian8_third_form_destroy;
    t->anim_seq = 1;
    t->orient = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    // Starting from the current position keeps the first movement from being measured from 0, 0.
    t->floats[FLOAT_LAST_X] = t->x;
    t->floats[FLOAT_LAST_Y] = t->y;
    t->floats[GUARDIAN8_THIRD_FLOAT_AX] = SWAY_ACCEL;
    t->floats[GUARDIAN8_THIRD_FLOAT_SCALE] = 1.0f;
}

bool guardian8_third_form_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    obj_refresh_scroll(t);
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    switch (t->state) {
    case GUARDIAN8_THIRD_GLOW:
        glow(t, c);
        break;
    case GUARDIAN8_THIRD_FADE_IN:
        fade_in(t);
        break;
    case GUARDIAN8_THIRD_FIGHT:
        fight(t, c, sx);
        break;
    case GUARDIAN8_THIRD_RAIN:
        rain(t, c, sx);
        break;
    case GUARDIAN8_THIRD_FADING:
        fading(t, c);
        break;
    default:
        if (!silhouette(t, sx, sy))
            return false;
        break;
    }
    bob(t, sy);
    // The clamp comes before the movement is worked out, so MOVE_X holds the distance really
    // covered and not the part cut off at an edge.
    t->x = std::clamp(t->x, sx + SWAY_LEFT, sx + SWAY_RIGHT);
    t->floats[FLOAT_MOVE_X] = t->x - t->floats[FLOAT_LAST_X];
    t->floats[FLOAT_MOVE_Y] = t->y - t->floats[FLOAT_LAST_Y];
    t->floats[FLOAT_LAST_X] = t->x;
    t->floats[FLOAT_LAST_Y] = t->y;
    return true;
}

void guardian8_third_form_post_update(Task* t)
{
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const GuardianPartPose p = guardian_part_pose(body(t), 0);
    // The hitbox is given in screen coordinates, so the screen base is taken off here, while the
    // spark in the hit handler keeps world coordinates. The proxy is handed over as the task to
    // receive the damage.
    hitbox_register(HITBOX_CREATURE_BODY, 0, t->x - sx - GUARDIAN8_THIRD_ORIGIN_X + p.x - BOX_DX,
                    t->y - sy - GUARDIAN8_THIRD_ORIGIN_Y + p.y - BOX_DY, BOX_W, BOX_H, proxy(t), 0, 0, 0);
}

bool guardian8_third_form_hit(Task* t)
{
    // The old flash is lowered before the damage is read, so a new hit below puts it back to the
    // full 255.
    if (t->sprite.corner_colours[0][0] != 0)
        guardian8_form_add_to_corners(t, 0, -FLASH_STEP);
    Task* p = proxy(t);
    const int32_t d = p ? p->damage : 0;
    if (d <= 0) {
        if (t->attack_hit == 1)
            guardian8_form_sound(SE_ARMOUR, 100.0f / 127.0f, 0.0f);
        return true;
    }
    guardian8_form_set_corners(t, 0, 255);
    t->life -= d;
    const GuardianPartPose b = guardian_part_pose(body(t), 0);
    fx_spawn_hit_spark(p, t->x - GUARDIAN8_THIRD_ORIGIN_X + b.x - BOX_DX, t->y - GUARDIAN8_THIRD_ORIGIN_Y + b.y - BOX_DY,
                       BOX_W, BOX_H, 1);
    guardian8_form_sound(SE_WOUNDED, 100.0f / 127.0f, 0.0f);
    if (t->life > 0)
        return true;
    // Dropping the handler stops the hitbox at once, while the hit handler itself stays until the
    // fade is over.
    t->post_update_fn = nullptr;
    t->state = GUARDIAN8_THIRD_FADING;
    // The killing hit can land during the rain state, which would otherwise have ended the spears
    // itself.
    stop_rain(t);
    // Only the acceleration is cleared. VY keeps its value, so bob goes on moving the form at that
    // steady speed.
    t->floats[GUARDIAN8_THIRD_FLOAT_AY] = 0.0f;
    if (Task* c = guardian8_owner(t))
        release_orbs(t, c);
    guardian8_form_sound(SE_BEATEN, 1.0f, 50.0f);
    return true;
}

void guardian8_third_form_draw(Task* t)
{
    AnimInstance* b = body(t);
    if (!b)
        return;
    anim_begin_object_draw(t);
    const float ox = t->draw_x - GUARDIAN8_THIRD_ORIGIN_X, oy = t->draw_y - GUARDIAN8_THIRD_ORIGIN_Y;
    // The silhouette draws only part 0's cell, turned and scaled about that part's own point. GLOW
    // runs from 255 down and update returns false once it is below 1, so it fits the byte used as
    // alpha.
    if (t->state == GUARDIAN8_THIRD_SILHOUETTE) {
        const AnimPartState* part = b->parts_by_id[0];
        if (!part || !part->pose || t->sprite.valid == 0)
            return;
        const AnimCell* cell = part->pose->cell;
        gx_set_blend_preset(BLEND_ADD);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        sprite_set_uv_rect(&t->sprite, cell->x, cell->y, cell->width, cell->height);
        const float cx = ox + part->x, cy = oy + part->y;
        math_set_rotation_scale_about(t->floats[GUARDIAN8_THIRD_FLOAT_TURN], t->floats[GUARDIAN8_THIRD_FLOAT_SCALE],
                                      cx, cy);
        gx_begin(GX_QUADS, 4);
        anim_draw_quad_snapped_rotated(&t->sprite, cx - cell->width / 2.0f, cy - cell->height / 2.0f, t->z,
                                       uint8_t(t->work[GUARDIAN8_THIRD_WORK_GLOW]), t->orient);
        gx_end();
        gx_set_texture_stage_preset(STAGE_TEXTURE);
        return;
    }
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    gx_set_blend_preset(BLEND_ALPHA);
    // Part 0 is skipped in the run and passed as the extra, so it is drawn last, over the other
    // parts of this batch.
    draw_states(t, b, 0, 9, 0, b->parts_by_id[0], ox, oy, alpha);
    // The face: the cell of the frame word where part 18 stands, as part 18 turns.
    AnimPartState face_part{};
    // The pose is copied so that changing its cell leaves the model's own data alone. If the test
    // below fails, the copy has a null pose and draw_states draws no face. Both locals must
    // outlive the call that uses them.
    AnimPose face_pose{};
    const AnimPartState* on = b->parts_by_id[FACE_PART];
    if (on && on->pose && b->set && t->anim_seq < b->set->cell_count) {
        face_part = *on;
        face_pose = *on->pose;
        face_pose.cell = &b->set->cells[t->anim_seq];
        face_part.pose = &face_pose;
    }
    gx_set_blend_preset(BLEND_ADD);
    draw_states(t, b, 9, 14, FACE_PART, &face_part, ox, oy, alpha);
    gx_set_blend_preset(BLEND_ALPHA);
    draw_states(t, b, 14, 23, -1, nullptr, ox, oy, alpha);
    gx_set_blend_preset(BLEND_ADD);
    draw_states(t, b, 23, 27, -1, nullptr, ox, oy, alpha);
    if (t->work[GUARDIAN8_THIRD_WORK_TEARS] > 0)
        anim_draw_parts(t, tear(t), -GUARDIAN8_THIRD_ORIGIN_X, -GUARDIAN8_THIRD_ORIGIN_Y, 0.0f, 0.0f, 0);
}

void guardian8_third_form_destroy(Task* t)
{
    // The two models belong to the form and are freed here. The pointers are cleared before the
    // slot is released.
    anim_free(body(t));
    anim_free(tear(t));
    t->ptrs[GUARDIAN8_THIRD_PTR_BODY] = t->ptrs[GUARDIAN8_THIRD_PTR_TEAR] = nullptr;
    slot_release(t, t->life);
}
