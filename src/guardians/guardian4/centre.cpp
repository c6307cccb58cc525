// Guardian 4's centre part and its tentacles. The centre follows the body up and
// down and draws the eye with its lid, the hand on its stalk, the centre model
// and three additive glows; at the defeat it drops the hand and fades the stalk.
// Each tentacle is a chain of eight segments on a joint of the centre model that
// waves by a sine; beaten, it is pulled in segment by segment, waits and grows
// out again.
#include "guardians/guardian4/guardian4.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr float G4_PI = 3.14159265358979f;

enum : int32_t {
    SE_PRIORITY = 15,
    SE_STRUCK = 21,
    SE_BEATEN = 8,
    SE_TENTACLE = 119,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_ADD = 2,
    STAGE_SUBTRACT = 4,
    TENTACLES = 4,
    SEGMENTS = 8,  // parts 1..8: seven segments and the tip
    TIP = 8,
    RISING_LIST = 15,
    HAND_CELL = 0,
    STALK_CELL = 1,
    MUZZLE_CELL = 32,
    GLOW_CELL = 34,
    CORE_FIRST = 35,
    CORE_LAST = 38,
    EYE_PART = 6,
    CENTRE_SHOWN_PARTS = 6,
    CENTRE_DEFEAT_PARTS = 12,
    GREEN_SPRITES = 150,
    // Tentacle slots.
    T_INT_ANCHOR = 0,
    T_INT_LIFE = 1,
    T_INT_CONTACT = 2,
    T_INT_WAIT = 4,
    T_FLOAT_ANCHOR_X = 0,
    T_FLOAT_ANCHOR_Y = 1,
    T_FLOAT_PULL = 2,
    T_FLOAT_PHASE = 3,
    T_FLOAT_WAVE = 4,
    T_FLOAT_POSE = 2,  // creation argument: the pose's turn
    T_PTR_CENTRE = 0,
    T_PTR_MODEL = 1,
    T_PTR_PROXY_FIRST = 2,  // 2..9
    T_WORK_WAIT = 0,
    T_WORK_CENTRE_SERIAL = 1,
    T_WORK_MOVING = 2,  // the first segment that still moves
    T_WORK_PROXY_SERIAL_FIRST = 4,  // 4..11
    T_WAVING = 0,
    T_PULLED = 1,
    T_GROWING = 2,
    T_IN = 3,
    T_FADING = 4,
    // Centre slots.
    C_WORK_PULSE = 0,
    // These slots sit in the same work array as the GUARDIAN4_CENTRE_WORK_ ones, so a new slot
    // must avoid both sets of names. guardian4_centre_create clears slots 0 to 8 in one loop.
    C_WORK_CORE = 3,
    C_WORK_GLOW = 4,
    C_WORK_RAMP = 7,
    C_WORK_STALK_ALPHA = 8,
    C_FLOAT_DROP_SPEED = 3,
};

// The pull runs from 0 to PULLED_IN. At 12 an update the sixteenth step reaches -192 and is held
// at -190; at 4 an update the way out takes 48 steps. A change to the range must keep pull_limits
// and grow_limits inside it, or the chain never gets to its last segment.
constexpr float PULLED_IN = -190.0f, PULL_STEP = 12.0f, GROW_STEP = 4.0f;
constexpr float MAX_BEND = 10.0f, SWING_GROWTH = 1.25f;
constexpr float WAVE_BEFORE = 4.0f, WAVE_FIGHT = 10.0f;
constexpr float GLOW_MAX = 2.2f, GLOW_SHRINK = 0.95f;
constexpr float DROP_END = 200.0f, DROP_PUSH = 0.25f, DROP_MAX = 8.0f, HAND_BACK = 18.0f;
constexpr float OFFSET_X = -40.0f, OFFSET_Y = -24.0f;

// The four tentacles: anchor joint, start offset and the pose's turn.
struct TentacleSpec {
    int32_t anchor;
    float x, y, angle;
};
constexpr TentacleSpec tentacles[TENTACLES] = {
    {6, 115.0f, 108.0f, 250.0f}, {7, 208.0f, 97.0f, 260.0f}, {8, 442.0f, 108.0f, 280.0f}, {9, 525.0f, 108.0f, 290.0f},
};

// Where a pull-in eases segment b toward straight, and where it moves on to b + 1.
struct PullLimits {
    float ease, next;
};
// Row 0 is only a filler, since pull_in raises its index to at least 1, and segment 7 has no row
// because pull_in handles it before the lookup.
constexpr PullLimits pull_limits[7] = {{0.0f, 0.0f},     {-10.0f, -25.0f},   {-29.0f, -54.0f},  {-69.0f, -94.0f},
                                       {-104.0f, -124.0f}, {-129.0f, -149.0f}, {-159.0f, -179.0f}};
// Growing out, segment b is let go above this.
constexpr float grow_limits[8] = {0.0f, 0.0f, -29.0f, -69.0f, -104.0f, -129.0f, -159.0f, -179.0f};

AnimInstance* model(const Task* t, int ptr)
{
    return static_cast<AnimInstance*>(t->ptrs[ptr]);
}

// Gives null without a model or for an id at or past the part count, so callers test the result
// before touching an angle.
AnimPartState* part(const Task* t, int id)
{
    const AnimInstance* m = model(t, T_PTR_MODEL);
    return m && id < anim_current_part_count(m) ? m->parts_by_id[id] : nullptr;
}

// Corrects by one turn at most, so the input must lie within one turn of the range 0 to 360: -10
// becomes 350 and 360 becomes 0.
float wrap(float a)
{
    if (a < 0.0f)
        a += 360.0f;
    else if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// The angle held within 10 degrees of its neighbour, measured the shorter way.
float hold_near(float a, float neighbour)
{
    // With a at 20 and the neighbour at 355 the plain difference is -335, which becomes 25; that
    // is over the limit, so the result is 355 + 10, wrapped to 5. Without the correction the joint
    // would be bent the wrong way across 0.
    float d = a - neighbour;
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    if (d < -MAX_BEND)
        return wrap(neighbour - MAX_BEND);
    if (d > MAX_BEND)
        return wrap(neighbour + MAX_BEND);
    return a;
}

void play(int id, float volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, volume, pitch, 0.5f);
}

// Looked up afresh from the pointer and the serial stored at creation. Callers take null to mean
// the body is gone: the update returns false and the draw does nothing.
Task* body_of(const Task* c)
{
    return TaskRef(c->ptrs[GUARDIAN4_CENTRE_PTR_BODY], c->work[GUARDIAN4_CENTRE_WORK_BODY_SERIAL]).get();
}

Task* centre_of(const Task* t)
{
    return TaskRef(t->ptrs[T_PTR_CENTRE], t->work[T_WORK_CENTRE_SERIAL]).get();
}

Task* proxy(const Task* t, int i)
{
    return TaskRef(t->ptrs[T_PTR_PROXY_FIRST + i], t->work[T_WORK_PROXY_SERIAL_FIRST + i]).get();
}

// Writes all corners alike, which is why the fades can read corner 0 alone and take it for the
// whole sprite.
void set_channel(Task* t, int channel, uint8_t v)
{
    for (auto& c : t->sprite.corner_colours)
        c[channel] = v;
}

// ---- centre ----

void pulse(Task* c)
{
    // The flag flips on each call, so the core's cell moves on every second call and the loop 35
    // to 38 takes eight calls. The range test also brings in the 0 that anim_seq has after
    // creation.
    c->work[C_WORK_PULSE] ^= 1;
    if (c->work[C_WORK_PULSE] == 0)
        c->anim_seq = uint16_t(c->anim_seq >= CORE_LAST || c->anim_seq < CORE_FIRST ? CORE_FIRST : c->anim_seq + 1);
}

// The core loses 51 a call and is gone from 255 in five calls; the glow loses 5 and takes 51. Each
// test is one above its step, so the last step lands on 0 and never below.
void fade_glows(Task* c)
{
    int32_t& core = c->work[C_WORK_CORE];
    int32_t& glow = c->work[C_WORK_GLOW];
    core = core < 52 ? 0 : core - 51;
    glow = glow < 6 ? 0 : glow - 5;
}

// Runs once per update while the body's life is below 1. It turns the body's own aim back to 0,
// since draw_defeat takes the hand's angle from there.
void drop_hand(Task* c, Task* b)
{
    float& aim = b->floats[GUARDIAN4_FLOAT_AIM];
    aim = math_turn_angle_toward(aim, 0.0f, HAND_BACK);
    float& drop = c->floats[GUARDIAN4_CENTRE_FLOAT_DROP];
    float& speed = c->floats[C_FLOAT_DROP_SPEED];
    // The speed gains 0.25 a call and reaches 8 after 32 calls, with the drop at 132. Nine more
    // calls bring it to 204, where it stays: the limit is tested before the step, so the hand
    // rests a little past DROP_END.
    if (drop < DROP_END) {
        if (speed < DROP_MAX)
            speed += DROP_PUSH;
        drop += speed;
    }
    int32_t& ramp = c->work[C_WORK_RAMP];
    int32_t& stalk = c->work[C_WORK_STALK_ALPHA];
    // The two fades run one after the other. The ramp needs 17 calls to go from 0 to 255, and only
    // then does the stalk's alpha start down from 255, taking 17 more.
    if (ramp <= 254)
        ramp += 15;
    else if (stalk > 0)
        stalk = stalk < 15 ? 0 : stalk - 15;
}

// A cell of set 250 on the centre's sprite; false when the set lacks it.
bool use_cell(Task* c, uint16_t n, bool keep_size = false)
{
    // All the quads of the centre share one sprite, so the cell must be chosen right before its
    // quad is drawn; the next call overwrites it. With keep_size the caller sets the width and
    // height itself, as the scaled glow does.
    const AnimSet* set = anim_set_by_id(GUARDIAN4_SET_REAR);
    if (!set || !set->cells || n >= set->cell_count)
        return false;
    const AnimCell& cell = set->cells[n];
    if (keep_size)
        sprite_set_uv_keep_size(&c->sprite, cell.x, cell.y, cell.width, cell.height);
    else
        sprite_set_uv_rect(&c->sprite, cell.x, cell.y, cell.width, cell.height);
    return true;
}

void emit_hand(Task* c, float aim, float px, float py)
{
    if (!use_cell(c, HAND_CELL))
        return;
    math_set_rotation_scale_about(aim, 1.0f, px, py);
    anim_draw_quad_snapped_rotated(&c->sprite, px - 38.0f, py - 38.0f, c->z, c->sprite.corner_colours[0][3], c->orient);
}

// The caller has already taken reach off py, so the quad's top rises as its height grows and its
// lower edge stays put. With reach at 50 the top is 50 higher and the quad 50 taller than at 0.
void emit_stalk(Task* c, float reach, float px, float py)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN4_SET_REAR);
    // This test comes before set is used below: it fails for a missing set or cell, so the pointer
    // is known to be good after it.
    if (!use_cell(c, STALK_CELL))
        return;
    gx_set_viewport(0, 0, 640, 480);
    c->sprite.width = set->cells[STALK_CELL].width;
    c->sprite.height = reach;
    anim_draw_quad_snapped(&c->sprite, px - 40.0f, py + 10.0f, c->z, c->sprite.corner_colours[0][3], c->orient);
}

void emit_eye(Task* c, uint16_t eyelid, float ex, float ey)
{
    // One height for each lid cell from GUARDIAN4_EYE_SHUT to GUARDIAN4_EYE_OPEN. The range test
    // below guards this index as well as the cell, so a lid added to that range needs an entry
    // here.
    static const float lid_offset[6] = {12.0f, 14.0f, 16.0f, 16.0f, 16.0f, 21.0f};
    if (eyelid < GUARDIAN4_EYE_SHUT || eyelid > GUARDIAN4_EYE_OPEN || !use_cell(c, eyelid))
        return;
    anim_draw_quad_snapped(&c->sprite, ex - 62.0f, ey - lid_offset[eyelid - GUARDIAN4_EYE_SHUT], c->z,
                           c->sprite.corner_colours[0][3], c->orient);
}

// Stands in for the whole normal picture during the defeat: the hand hangs at a fixed x offset of
// 320 and sinks with the drop, and the stalk keeps its cell's own size instead of being stretched
// to the reach. No eye or glow is drawn.
void draw_defeat(Task* c, Task* b, float sx, float sy)
{
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    gx_set_viewport(0, 0, 640, 480);
    const float hx = sx + 320.0f, hy = sy + c->floats[GUARDIAN4_CENTRE_FLOAT_DROP];
    gx_begin(GX_QUADS, 8);
    sprite_set_colours(&c->sprite, 0, 0, 0, 255);
    emit_hand(c, b->floats[GUARDIAN4_FLOAT_AIM], hx, hy);
    const uint8_t ramp = uint8_t(c->work[C_WORK_RAMP] > 255 ? 255 : c->work[C_WORK_RAMP]);
    sprite_set_colours(&c->sprite, 0, ramp, ramp, uint8_t(c->work[C_WORK_STALK_ALPHA]));
    if (use_cell(c, STALK_CELL))
        anim_draw_quad_snapped(&c->sprite, hx - 40.0f, hy + 10.0f, c->z, c->sprite.corner_colours[0][3], c->orient);
    gx_end();
    // The stage preset and factor are put back before the model is drawn, and the sprite gets the
    // body's colours again, because the hand and stalk have just overwritten them.
    gx_set_texture_stage_preset(STAGE_ADD);
    gx_set_texture_factor(0);
    const uint8_t* k = b->sprite.corner_colours[0];
    sprite_set_colours(&c->sprite, k[0], k[1], k[2], k[3]);
    anim_draw_part_range(c, model(c, GUARDIAN4_CENTRE_PTR_MODEL), 0.0f, 0.0f, 0.0f, 0.0f, 0, CENTRE_DEFEAT_PARTS);
}

void draw_glows(Task* c, Task* b, float px, float py)
{
    const int32_t glow = c->work[C_WORK_GLOW], core = c->work[C_WORK_CORE],
                  muzzle = c->work[GUARDIAN4_CENTRE_WORK_MUZZLE];
    // Leaves before the blend is changed when all three glows are out. Past this point the
    // additive blend must be set back to alpha at the end, or later drawing would inherit it.
    if (glow <= 0 && core <= 0 && muzzle <= 0)
        return;
    const AnimSet* set = anim_set_by_id(GUARDIAN4_SET_REAR);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 12);
    if (glow > 0 && use_cell(c, GLOW_CELL, true)) {
        const float scale = c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE];
        // Half the scaled size is taken off the position below, so the glow grows around a fixed
        // centre 50 above the hand's pivot.
        c->sprite.width = set->cells[GLOW_CELL].width * scale;
        c->sprite.height = set->cells[GLOW_CELL].height * scale;
        // The charge tests for 255 before it adds 15, so a glow that had faded to 250 goes to 265.
        // Without the cap the cast to eight bits would turn that into 9 and the glow would blink
        // out.
        anim_draw_quad_snapped(&c->sprite, px - c->sprite.width / 2.0f, py - 50.0f - c->sprite.height / 2.0f, c->z,
                               uint8_t(glow > 255 ? 255 : glow), c->orient);
    }
    if (core > 0 && use_cell(c, c->anim_seq))
        anim_draw_quad_snapped(&c->sprite, px - c->sprite.width / 2.0f, py - 36.0f - c->sprite.height / 2.0f, c->z,
                               uint8_t(core > 255 ? 255 : core), c->orient);
    if (muzzle > 0 && use_cell(c, MUZZLE_CELL)) {
        math_set_rotation_scale_about(b->floats[GUARDIAN4_FLOAT_AIM], 1.0f, px, py);
        anim_draw_quad_snapped_rotated(&c->sprite, px - 18.0f, py - 38.0f, c->z, uint8_t(muzzle), c->orient);
    }
    gx_end();
    gx_set_blend_preset(BLEND_ALPHA);
}

// ---- tentacles ----

// The swing of the first moving segment this frame (0 while not waving).
float swing(Task* t, const Task* centre, int b)
{
    // The phase stands still while the tentacle is pulled in or grows, and the 0 returned here
    // makes chain only enforce the bend limit.
    if (t->state != T_WAVING && t->state != T_IN)
        return 0.0f;
    float& phase = t->floats[T_FLOAT_PHASE];
    phase += t->floats[T_FLOAT_WAVE];
    if (phase > 360.0f)
        phase -= 360.0f;
    // The swing is 10 degrees once the centre's fight slot is 0 or less and 4 before that;
    // guardian4_centre_create starts the slot at 1.
    const float amplitude = centre->work[GUARDIAN4_CENTRE_WORK_FIGHT] <= 0 ? WAVE_FIGHT : WAVE_BEFORE;
    float target = std::sin(phase * G4_PI / 180.0f) * amplitude;
    if (target < 0.0f)
        target += 360.0f;
    AnimPartState* s = part(t, b);
    if (!s)
        return 0.0f;
    // What is returned is the change, not the angle, taken the shorter way: from 359 to 1 gives 2,
    // not -358. chain passes this change on down the segments.
    float u = target - s->angle;
    if (u > 180.0f)
        u -= 360.0f;
    else if (u < -180.0f)
        u += 360.0f;
    s->angle = target;
    return u;
}

// Each segment after b gets the change of the one before times 1.25, so a change of 1 degree at
// segment 1 is about 3.8 at segment 7, like a whip. Going from root to tip matters: each segment
// is held to a neighbour already moved in this update.
void chain(Task* t, int b, float u)
{
    for (int k = b + 1; k <= 7; k++) {
        AnimPartState* s = part(t, k);
        const AnimPartState* before = part(t, k - 1);
        u *= SWING_GROWTH;
        if (!s)
            continue;
        s->angle = wrap(s->angle + u);
        if (before)
            s->angle = hold_near(s->angle, before->angle);
    }
    // The tip keeps its angle in a frame turned by 90 degrees.
    AnimPartState* tip = part(t, TIP);
    const AnimPartState* last = part(t, 7);
    if (!tip)
        return;
    // A tip angle of 90 counts as 0 here, in line with the other segments, and 80 counts as 350.
    // The tip takes twice the last change, is held to segment 7 and is then turned back into its
    // own frame.
    float a = tip->angle < 90.0f ? tip->angle + 270.0f : tip->angle - 90.0f;
    a = wrap(a + 2.0f * u);
    if (last)
        a = hold_near(a, last->angle);
    tip->angle = a > 270.0f ? a - 270.0f : a + 90.0f;
}

void pull_in(Task* t, Task* centre)
{
    float& pull = t->floats[T_FLOAT_PULL];
    pull -= PULL_STEP;
    int32_t& b = t->work[T_WORK_MOVING];
    // By segment 7 the rest of the chain is straight, so only the distance is left. Reaching it
    // starts the wait from 0 and adds to the centre's count of tentacles that are in, which
    // wait_in takes off again.
    if (b >= 7) {
        if (pull < PULLED_IN) {
            pull = PULLED_IN;
            t->work[T_WORK_WAIT] = 0;
            centre->work[GUARDIAN4_CENTRE_WORK_PULLED_IN]++;
            t->state = T_IN;
        }
        return;
    }
    const PullLimits& l = pull_limits[b < 1 ? 1 : b];
    AnimPartState* s = part(t, b);
    // One segment at most is finished per call. For segment 1, pulls of -12 and -24 ease it, and
    // -36 is past -25, so it is set exactly straight and segment 2 takes over.
    if (pull < l.next) {
        if (s)
            s->angle = 0.0f;
        b++;
    } else if (pull < l.ease && s) {
        // Takes a quarter of the remaining angle each time, toward 0 or 360, whichever is nearer:
        // 40 goes to 30 and 320 to 330.
        s->angle = s->angle > 180.0f ? s->angle + (360.0f - s->angle) / 4.0f : s->angle - s->angle / 4.0f;
    }
}

// The reverse of pull_in, without easing: the moving index goes back from 7 to 1 as the pull
// passes each limit, which frees the segments from the tip toward the root. Waving resumes only
// with index 1 and the pull back at 0.
void grow_out(Task* t)
{
    float& pull = t->floats[T_FLOAT_PULL];
    pull += GROW_STEP;
    int32_t& b = t->work[T_WORK_MOVING];
    if (b <= 1) {
        if (pull > 0.0f) {
            pull = 0.0f;
            t->work[T_WORK_WAIT] = 0;
            t->state = T_WAVING;
        }
        return;
    }
    if (pull > grow_limits[b > 7 ? 7 : b])
        b--;
}

void wait_in(Task* t, Task* centre)
{
    // The wait lasts one update more than the slot's number, as the count must exceed it.
    if (++t->work[T_WORK_WAIT] <= t->ints[T_INT_WAIT])
        return;
    t->work[T_WORK_WAIT] = 0;
    t->state = T_GROWING;
    centre->work[GUARDIAN4_CENTRE_WORK_PULLED_IN]--;
    t->life = t->ints[T_INT_LIFE];
    float& phase = t->floats[T_FLOAT_PHASE];
    // The sine is 0 at both 0 and 180, so waving starts again from a straight first segment
    // without a jump. The half is kept, so the next swing goes to the side it was on.
    phase = phase > 180.0f ? 180.0f : 0.0f;
    play(SE_TENTACLE, 1.0f, -225.0f);
}

// The defeat's fade: red out, green and blue up, then the alpha down. False once
// it is done.
bool fade(Task* t, Task* centre)
{
    uint8_t* c0 = t->sprite.corner_colours[0];
    if (c0[0] != 0) {
        set_channel(t, 0, uint8_t(c0[0] < 15 ? 0 : c0[0] - 15));
        return true;
    }
    if (c0[1] < 255) {
        const uint8_t g = uint8_t(c0[1] > 240 ? 255 : c0[1] + 15);
        set_channel(t, 1, g);
        set_channel(t, 2, g);
        // Green climbs in steps of 15 from 0 and so meets 150 exactly once, on the tenth step;
        // this bursts the sprites a single time. Another step or start value could miss it.
        if (g == GREEN_SPRITES)
            for (int i = 0; i < SEGMENTS; i++) {
                const GuardianPartPose p = guardian_part_pose(model(t, T_PTR_MODEL), i);
                fx_spawn_rising_sprite(uint8_t(rng_below(4)), RISING_LIST,
                                       t->x + t->floats[T_FLOAT_ANCHOR_X] + OFFSET_X + p.x,
                                       t->y + t->floats[T_FLOAT_ANCHOR_Y] + OFFSET_Y + p.y);
            }
        return true;
    }
    if (c0[3] != 0) {
        set_channel(t, 3, uint8_t(c0[3] < 15 ? 0 : c0[3] - 15));
        return true;
    }
    centre->work[GUARDIAN4_CENTRE_WORK_PULLED_IN]++;
    return false;
}

}  // namespace

// ================================================================ centre

void guardian4_centre_create(Task* c)
{
    // The plain pointer is used here because the serial that body_of checks is only stored further
    // down.
    Task* b = static_cast<Task*>(c->ptrs[GUARDIAN4_CENTRE_PTR_BODY]);
    c->depth = object_depth_base + 4;
    c->z = float(int16_t(c->depth));
    c->layer = 2;
    c->sprite.valid = 0;
    sprite_set_colours(&c->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&c->sprite);
    c->life = 1;
    c->anim_seq = 0;
    c->orient = 0;
    c->state = 0;
    c->pause_mask = TASK_PAUSE_TRANSITION;
    c->update_fn = guardian4_centre_update;
    c->queue_draw_fn = drawq_enqueue_layered;
    c->draw_fn = guardian4_centre_draw;
    c->destroy_fn = obj_destroy_free_anim_p1;
    c->after_hit_fn = nullptr;
    c->post_update_fn = nullptr;
    c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE] = 1.0f;
    c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_RATE] = 0.0f;
    c->floats[GUARDIAN4_CENTRE_FLOAT_DROP] = 0.0f;
    c->floats[C_FLOAT_DROP_SPEED] = 0.0f;
    // Must come before the slots that start at something other than 0, and before the spawns,
    // which may raise the pulled-in count.
    for (int i = 0; i <= 8; i++)
        c->work[i] = 0;
    c->work[GUARDIAN4_CENTRE_WORK_FIGHT] = 1;
    c->work[C_WORK_STALK_ALPHA] = 255;
    c->work[GUARDIAN4_CENTRE_WORK_BODY_SERIAL] = b ? int32_t(b->serial) : 0;
    AnimInstance* m = anim_create(GUARDIAN4_SET_CENTRE);
    c->ptrs[GUARDIAN4_CENTRE_PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_tween_next_key(m, 1.0f);
    for (const TentacleSpec& s : tentacles) {
        // The push order sets the slot order in the new tentacle: the anchor goes to int 0 and the
        // body's ints 4 to 7 to ints 1 to 4, so life comes from 4, contact from 5 and the wait
        // from 7. Reordering the pushes would mix these up.
        task_push_ptr(c);
        task_push_int(s.anchor);
        for (int p = 4; p <= 7; p++)
            task_push_int(b ? b->ints[p] : 0);
        task_push_float(s.x);
        task_push_float(s.y);
        task_push_float(s.angle);
        world_spawn_at(c->x, c->y);
        // A tentacle the pool could not give counts as pulled in for good.
        if (slot_spawn(int16_t(c->list + 1), guardian4_tentacle_create)->serial == 0)
            c->work[GUARDIAN4_CENTRE_WORK_PULLED_IN]++;
    }
}

bool guardian4_centre_update(Task* c)
{
    Task* b = body_of(c);
    if (!b)
        return false;
    c->y = b->y;
    const uint8_t* k = b->sprite.corner_colours[0];
    sprite_set_colours(&c->sprite, k[0], k[1], k[2], k[3]);
    // While the body charges, the glows build up and the large one grows; while it fires, they
    // fade and shrink. In any other state they fade along with the muzzle flash, and a body out of
    // life also drops the hand.
    switch (b->state) {
    case GUARDIAN4_CHARGE: {
        pulse(c);
        for (int w : {C_WORK_CORE, C_WORK_GLOW})
            if (c->work[w] < 255)
                c->work[w] += 15;
        float& scale = c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE];
        scale += c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_RATE];
        if (scale > GLOW_MAX)
            scale = GLOW_MAX;
        break;
    }
    case GUARDIAN4_BEAM:
        pulse(c);
        fade_glows(c);
        c->floats[GUARDIAN4_CENTRE_FLOAT_GLOW_SCALE] *= GLOW_SHRINK;
        break;
    default: {
        fade_glows(c);
        int32_t& muzzle = c->work[GUARDIAN4_CENTRE_WORK_MUZZLE];
        muzzle = muzzle < 16 ? 0 : muzzle - 15;
        if (b->life < 1)
            drop_hand(c, b);
        break;
    }
    }
    return true;
}

void guardian4_centre_draw(Task* c)
{
    Task* b = body_of(c);
    if (!b)
        return;
    float sx, sy;
    room_get_scroll(c->view, &sx, &sy);
    sx = c->x - sx;
    sy = c->y - sy;
    gx_set_blend_preset(BLEND_ALPHA);
    sprite_bind_texture(&c->sprite);
    // This range test relies on the defeat states following one another in the body's state list.
    if (b->state >= GUARDIAN4_DEFEAT && b->state <= GUARDIAN4_DONE) {
        draw_defeat(c, b, sx, sy);
        return;
    }
    const AnimInstance* rear = static_cast<AnimInstance*>(b->ptrs[GUARDIAN4_PTR_REAR]);
    const GuardianPartPose p0 = guardian_part_pose(rear, 0), p6 = guardian_part_pose(rear, EYE_PART);
    const float reach = b->floats[GUARDIAN4_FLOAT_REACH], aim = b->floats[GUARDIAN4_FLOAT_AIM];
    const float px = sx + p0.x, py = sy + p0.y + 20.0f - reach;
    const uint16_t eyelid = b->anim_seq;
    // Order decides what covers what: from cell 7 up the eye is drawn before the hand and stalk,
    // so they lie over it; below that the lid is drawn last and lies over them.
    const bool eye_first = eyelid >= 7;
    gx_begin(GX_QUADS, 12);
    if (eye_first)
        emit_eye(c, eyelid, sx + p6.x, sy + p6.y);
    emit_hand(c, aim, px, py);
    emit_stalk(c, reach, px, py);
    if (!eye_first)
        emit_eye(c, eyelid, sx + p6.x, sy + p6.y);
    gx_end();
    anim_draw_part_range(c, model(c, GUARDIAN4_CENTRE_PTR_MODEL), 0.0f, 0.0f, 0.0f, 0.0f, 0, CENTRE_SHOWN_PARTS);
    draw_glows(c, b, px, py);
}

// ================================================================ tentacles

void guardian4_tentacle_create(Task* t)
{
    const Task* centre = static_cast<Task*>(t->ptrs[T_PTR_CENTRE]);
    t->depth = object_depth_base + 4;
    t->z = float(int16_t(t->depth));
    t->layer = 1;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->life = t->ints[T_INT_LIFE];
    t->anim_seq = 0;
    t->orient = 0;
    t->state = T_WAVING;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian4_tentacle_update;
    t->after_hit_fn = guardian4_tentacle_hit;
    t->post_update_fn = guardian4_tentacle_post_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian4_tentacle_draw;
    t->destroy_fn = obj_destroy_free_anim_p1;
    t->work[T_WORK_WAIT] = 0;
    t->work[T_WORK_CENTRE_SERIAL] = centre ? int32_t(centre->serial) : 0;
    AnimInstance* m = anim_create(GUARDIAN4_SET_TENTACLE);
    t->ptrs[T_PTR_MODEL] = m;
    anim_set_sequence(0, m, 0);
    anim_tween_next_key(m, 1.0f);
    // The pose's turn and the pull share float slot 2. The turn must be used here, before the next
    // line clears the slot for the pull.
    anim_scale_rotate(m, 1.0f, t->floats[T_FLOAT_POSE]);
    t->floats[T_FLOAT_PULL] = 0.0f;
    t->work[T_WORK_MOVING] = 1;
    t->work[3] = 0;
    const int32_t anchor = t->ints[T_INT_ANCHOR];
    // Anchors 6 and 8 start half a turn away from 7 and 9, so neighbouring tentacles swing
    // opposite ways.
    t->floats[T_FLOAT_PHASE] = anchor == 6 || anchor == 8 ? 180.0f : 0.0f;
    // Contact also sets the waving speed: with 2 the phase moves 2.61 degrees an update, about 138
    // updates for a full wave.
    t->floats[T_FLOAT_WAVE] = float(t->ints[T_INT_CONTACT] + 1) * 0.87f;
    for (int i = 0; i < SEGMENTS; i++) {
        Task* p = obj_attach_follower(t);
        t->ptrs[T_PTR_PROXY_FIRST + i] = p;
        t->work[T_WORK_PROXY_SERIAL_FIRST + i] = p ? int32_t(p->serial) : 0;
    }
}

bool guardian4_tentacle_update(Task* t)
{
    Task* centre = centre_of(t);
    if (!centre)
        return false;
    // The centre's end overrides whatever the tentacle is doing. Clearing both callbacks stops it
    // from registering boxes or taking damage while it fades.
    if (centre->life < 1 && t->state != T_FADING) {
        t->state = T_FADING;
        t->after_hit_fn = nullptr;
        t->post_update_fn = nullptr;
    }
    t->y = centre->y;
    AnimInstance* m = model(t, T_PTR_MODEL);
    anim_recompute_step(m);
    switch (t->state) {
    case T_PULLED:
        pull_in(t, centre);
        break;
    case T_GROWING:
        grow_out(t);
        break;
    case T_IN:
        wait_in(t, centre);
        break;
    case T_FADING:
        if (!fade(t, centre))
            return false;
        break;
    default:
        break;
    }
    // Read after the state has been handled, since pull_in and grow_out may just have moved the
    // index on.
    const int b = t->work[T_WORK_MOVING];
    chain(t, b, swing(t, centre, b));

    // The chain hangs from the root again, moved along x by the pull-in.
    const int parts = anim_current_part_count(m);
    if (parts > 1) {
        // Parts are attached from the root outward because each hangs from the one before. The
        // pull is the full distance, not this update's step, and goes in after part 1 is placed
        // and before the others, so the whole chain shifts with it.
        anim_attach_part(1, m);
        if (AnimPartState* s = part(t, 1))
            s->x += t->floats[T_FLOAT_PULL];
        for (int k = 2; k <= TIP && k < parts; k++)
            anim_attach_part(uint8_t(k), m);
    }
    const GuardianPartPose anchor =
        guardian_part_pose(model(centre, GUARDIAN4_CENTRE_PTR_MODEL), t->ints[T_INT_ANCHOR]);
    t->floats[T_FLOAT_ANCHOR_X] = anchor.x;
    t->floats[T_FLOAT_ANCHOR_Y] = anchor.y;
    anim_scale_rotate(m, 1.0f, anchor.angle);
    return true;
}

// Red works as the hit flash: it drops by 15 a call and jumps to 255 on a strike, so it takes 17
// calls to die away.
bool guardian4_tentacle_hit(Task* t)
{
    if (t->sprite.corner_colours[0][0] != 0)
        set_channel(t, 0, uint8_t(t->sprite.corner_colours[0][0] < 15 ? 0 : t->sprite.corner_colours[0][0] - 15));
    bool struck = false;
    for (int i = 0; i < SEGMENTS; i++) {
        Task* p = proxy(t, i);
        // Damage is gathered from the eight followers, and several struck at once all count.
        // Follower i stands for part i + 1, the pairing used where the boxes are registered; the
        // root has no follower, so damage to the tentacle's own task is not taken off life here.
        if (!p || p->damage <= 0)
            continue;
        struck = true;
        t->life -= p->damage;
        const GuardianPartPose s = guardian_part_pose(model(t, T_PTR_MODEL), i + 1);
        fx_spawn_hit_spark(p, t->x + t->floats[T_FLOAT_ANCHOR_X] + OFFSET_X + s.x - 10.0f,
                           t->y + t->floats[T_FLOAT_ANCHOR_Y] + OFFSET_Y + s.y - 10.0f, 19.0f, 19.0f, 0);
    }
    if (!struck)
        return true;
    set_channel(t, 0, 255);
    if (t->life >= 1) {
        play(SE_STRUCK, 100.0f / 127.0f, 0.0f);
    } else {
        t->state = T_PULLED;
        play(SE_BEATEN, 100.0f / 127.0f, 0.0f);
        play(SE_TENTACLE, 1.0f, -150.0f);
    }
    return true;
}

void guardian4_tentacle_post_update(Task* t)
{
    // A tentacle on its way in or waiting inside neither hurts nor can be hit; one growing out
    // already does both.
    if (t->state == T_PULLED || t->state == T_IN)
        return;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    // Boxes are placed with the scroll taken off, while the sparks and rising sprites are given
    // the position without that step.
    const float mx = t->x - sx + t->floats[T_FLOAT_ANCHOR_X] + OFFSET_X;
    const float my = t->y - sy + t->floats[T_FLOAT_ANCHOR_Y] + OFFSET_Y;
    const int32_t contact = t->ints[T_INT_CONTACT];
    const AnimInstance* m = model(t, T_PTR_MODEL);
    const GuardianPartPose root = guardian_part_pose(m, 0);
    hitbox_register(HITBOX_CREATURE_ATTACK, contact, mx + root.x - 15.0f, my + root.y - 25.0f, 29.0f, 49.0f, t, 0, 0, 0);
    hitbox_register(HITBOX_WEAPON_TARGET, 1, mx + root.x - 15.0f, my + root.y - 25.0f, 29.0f, 49.0f, t, 0, 0, 0);
    const int parts = anim_current_part_count(m);
    for (int i = 1; i <= SEGMENTS && i < parts; i++) {
        const GuardianPartPose s = guardian_part_pose(m, i);
        const float x = mx + s.x - 10.0f, y = my + s.y - 20.0f;
        hitbox_register(HITBOX_CREATURE_ATTACK, contact, x, y, 19.0f, 39.0f, t, 0, 0, 0);
        if (Task* p = proxy(t, i - 1))
            hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, 19.0f, 39.0f, p, 0, 0, 0);
    }
}

void guardian4_tentacle_draw(Task* t)
{
    AnimInstance* m = model(t, T_PTR_MODEL);
    gx_set_blend_preset(BLEND_ALPHA);
    const bool fading = t->state == T_FADING;
    if (fading)
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    anim_draw_part_range_scaled(t, m, t->floats[T_FLOAT_ANCHOR_X] + OFFSET_X, t->floats[T_FLOAT_ANCHOR_Y] + OFFSET_Y,
                                0.0f, 0.0f, 0, anim_current_part_count(m), 0);
    // The subtracting preset is shared drawing state, so it is put back for whatever is drawn
    // next.
    if (fading) {
        gx_set_texture_stage_preset(STAGE_ADD);
        gx_set_texture_factor(0);
    }
}
