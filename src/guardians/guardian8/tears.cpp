// The third form's tears: a drop falls from each eye to the floor line and
// bursts there into a splash of 18 glowing droplets in three modes: a few that
// swell in place, four that arc out and settle on the floor, and a spray that
// rises and fades; they hurt while they are bright.
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/third_form.h"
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

// Moves a tear from eye to floor and then runs its splash. The drop falls until it passes the
// floor line, spawns the splash there with its side and damage, and ends. The splash owns a pool
// of droplets; on each update it zeroes a count, runs the pool, and ends when a count that was
// once above zero returns to it. A droplet's own update moves it by mode, after a shared part that
// handles its delay, its sound, the common animation step and the sideways drift. Boxes and quads
// are then made from the droplets left alive.
enum : int32_t {
    INT_SIDE = 0,
    INT_DAMAGE = 1,
    FLOAT_FALL = 0,
    TEAR_CELL = 37,
    SPLASH_LIST = 15,
    DROPLETS = 18,
    PTR_POOL = 0,
    WORK_ALIVE = 0,
    ATTRIBUTE = 2,
    SE_BLOCKED = 6,
    BLEND_ADD = 4,
    // A droplet: ints index, mode, side; the splash in pointer 0.
    D_INT_INDEX = 0,
    D_INT_MODE = 1,
    D_INT_SIDE = 2,
    D_INT_DELAY = 3,
    D_INT_STATE = 4,
    D_INT_CELL_COUNTER = 5,
    D_INT_CELL = 6,
    D_INT_ALPHA = 7,
    D_VAR_PHASE = 0,
    D_VAR_DESCENDING = 1,
    D_VAR_RISE = 2,
    D_VAR_FALL = 3,
    D_FLOAT_SCALE_X = 0,
    D_FLOAT_SCALE_Y = 1,
    D_FLOAT_SIZE = 2,
    D_FLOAT_ALPHA = 3,
    D_FLOAT_TARGET_X = 4,
    D_FLOAT_DRIP = 5,
    D_FLOAT_SPEED = 6,
    D_FLOAT_RATE = 7,
    WAITING = 0,
    ALIVE = 1,
    DONE = 2,
    POP = 0,
    DRIP = 1,
    FADE = 2,
    SPRAY = 0,
    ARC = 1,
    SWELL = 2,
    FIRST_CELL = 27,
    LAST_CELL = 29,
    CELL_FRAMES = 4,
    LIFETIME = 150,
    BRIGHT = 160,
};

constexpr float FALL_ACCEL = 0.25f, FALL_MAX = 8.0f, FLOOR = 440.0f;
constexpr float DROP_DX = 2.0f, DROP_DY = 20.0f, DROP_W = 3.0f, DROP_H = 30.0f;
constexpr float POP_GROWTH = 0.055f, POP_RISE = 2.5f, DRIP_ACCEL = 0.072f, DRIP_MAX = 6.0f, FADE_SHRINK = 0.0083f;
constexpr float SWELL_GROWTH = 0.0303f, SWELL_BRIGHTEN = 0.018182f, SWELL_TOP = 2.0f;
constexpr float SWELL_SPREAD = 0.007042f, SWELL_DIM = 0.00845f;
constexpr float BOX_HALF_W = 12.0f, BOX_H = 30.0f, QUAD_TOP = 0.7f;

// Despite the name it also holds the drift, the share of the remaining sideways distance covered
// in a frame. The table is indexed by mode, so its order must follow SPRAY, ARC, SWELL.
struct ModeSound {
    int id;
    float pitch;
    float drift;
};
// By mode: spray, arc, swell.
constexpr ModeSound MODES[3] = {{9, -50.0f, 0.0155f}, {61, -125.0f, 0.0125f}, {149, -150.0f, 0.0075f}};

Task* splash_of(const SubSlot* d)
{
    return static_cast<Task*>(d->ptrs[0]);
}

// 0.75 + r / 64 of a draw below 33, in single precision.
float spread()
{
    // The result lies between 0.75 and 1.25, so a distance of 100 becomes 75 to 125.
    return 0.75f + float(rng_below(33)) / 64.0f;
}

// Toward x - offset or x + offset: even numbers go left on side 0, right on side 1.
float aside(float x, float offset, int k, int side)
{
    const bool left = (k % 2 == 0) == (side == 0);
    return left ? x - offset : x + offset;
}

// A droplet must call this once in each frame it stays alive; a miss by the last one would end the
// splash early.
void counted(const SubSlot* d)
{
    splash_of(d)->work[WORK_ALIVE]++;
}

// Waiting and finished droplets keep active slots, so the state has to be tested too.
bool alive(const SubSlot& d)
{
    return d.active && d.ints[D_INT_STATE] == ALIVE;
}

// The part every mode shares; false when the droplet is not moving this frame
// (waiting, just started or done).
bool common(SubSlot* d)
{
    // On the starting frame this counts the droplet itself and answers false; on later frames
    // counting is left to the mode's update, so a droplet is not counted twice.
    int32_t& state = d->ints[D_INT_STATE];
    if (state == WAITING) {
        if (d->ints[D_INT_DELAY] > 0) {
            d->ints[D_INT_DELAY]--;
            return false;
        }
        const ModeSound& m = MODES[d->ints[D_INT_MODE]];
        guardian8_form_sound(m.id, 1.0f, m.pitch);
        if (guardian8_droplet_step(d)) {
            counted(d);
            state = ALIVE;
        } else {
            state = DONE;
        }
        return false;
    }
    if (state != ALIVE)
        return false;
    if (!guardian8_droplet_step(d)) {
        state = DONE;
        return false;
    }
    // An easing that slows as it nears the target: with 100 left, a spray droplet moves 1.55 and
    // then a little less. It does not overshoot.
    d->x += (d->floats[D_FLOAT_TARGET_X] - d->x) * MODES[d->ints[D_INT_MODE]].drift;
    return true;
}

// The rise of modes 0 and 1 ends once the rise frames are spent.
bool rise_over(SubSlot* d)
{
    // Decrements before testing, so a count of 5 is over on the fifth call; it must be called once
    // a frame.
    return --d->vars[D_VAR_RISE].i < 1;
}

}  // namespace

// ================================================================ tear drop

void guardian8_tear_drop_create(Task* t)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->floats[FLOAT_FALL] = 0.0f;
    t->anim_seq = TEAR_CELL;
    t->orient = t->ints[INT_SIDE] != 0 ? SPRITE_MIRROR : 0;
    t->work[0] = 0;
    t->depth = object_depth_base + 6;
    t->z = float(t->depth);
    t->layer = 0;
    t->life = 0;
    t->state = 0;
    t->pause_mask = 2;
    t->update_fn = guardian8_tear_drop_update;
    t->after_hit_fn = guardian8_tear_drop_hit;
    t->post_update_fn = guardian8_tear_drop_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_tear_drop_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool guardian8_tear_drop_update(Task* t)
{
    if (t->state != 0)
        return false;
    float& speed = t->floats[FLOAT_FALL];
    // The fall reaches its cap of 8 after 32 frames, some 132 down.
    speed += FALL_ACCEL;
    if (speed > FALL_MAX)
        speed = FALL_MAX;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->y += speed;
    if (t->y - sy <= FLOOR)
        return true;
    // The last step may overshoot by up to 8, so the drop is put back on the line for the splash
    // to start there.
    t->y = sy + FLOOR;
    // Position first, then the arguments in the order of INT_SIDE and INT_DAMAGE, then the spawn;
    // the splash reads them by those indices.
    world_spawn_at(t->x, t->y);
    task_push_int(t->ints[INT_SIDE]);
    task_push_int(t->ints[INT_DAMAGE]);
    slot_spawn(SPLASH_LIST, guardian8_tear_splash_create);
    return false;
}

void guardian8_tear_drop_post_update(Task* t)
{
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    // The box reaches from 2 left to 1 right of the drop and from 20 above to 10 below, in screen
    // coordinates.
    hitbox_register(HITBOX_BLOCKABLE_SHOT, t->ints[INT_DAMAGE], t->x - sx - DROP_DX, t->y - sy - DROP_DY, DROP_W,
                    DROP_H, t, 0, ATTRIBUTE, 0);
}

// An attack_hit of 1 plays the sound and answers false; other values leave the drop as it is.
bool guardian8_tear_drop_hit(Task* t)
{
    if (t->attack_hit != 1)
        return true;
    guardian8_form_sound(SE_BLOCKED, 100.0f / 127.0f, 0.0f);
    return false;
}

void guardian8_tear_drop_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    anim_draw_cell(GUARDIAN8_SET_THIRD, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -3.0f, -30.0f);
}

// ================================================================ splash

void guardian8_tear_splash_create(Task* t)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 6;
    t->z = float(t->depth);
    t->layer = 0;
    t->work[WORK_ALIVE] = 0;
    t->floats[0] = 0.0f;
    t->life = 0;
    t->state = 0;
    t->orient = t->ints[INT_SIDE] != 0 ? SPRITE_MIRROR : 0;
    t->pause_mask = 2;
    t->update_fn = guardian8_tear_splash_update;
    t->after_hit_fn = nullptr;
    t->post_update_fn = guardian8_tear_splash_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_tear_splash_draw;
    t->destroy_fn = obj_destroy_pool_and_slot;
    SubSlotPool* pool = task_subslot_pool_create(DROPLETS);
    t->ptrs[PTR_POOL] = pool;
    // Leaving early is fine here because the callbacks are already set and test for a null pool.
    if (!pool)
        return;  // the update ends it
    for (int32_t i = 0; i < DROPLETS; i++) {
        world_spawn_at(t->x, t->y);
        task_push_int(i);
        // Indices 0..2 swell, 3..6 arc and 7..17 spray. The init subtracts 3 or 7 to number a
        // droplet within its mode, so these limits and that code must change together.
        task_push_int(i < 3 ? SWELL : i < 7 ? ARC : SPRAY);
        task_push_int(t->ints[INT_SIDE]);
        // The droplets find their splash through this pointer, to count themselves and to read its
        // view.
        task_push_ptr(t);
        task_subslot_start(pool, guardian8_droplet_init);
    }
}

bool guardian8_tear_splash_update(Task* t)
{
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[PTR_POOL]);
    if (!pool)
        return false;
    t->work[WORK_ALIVE] = 0;
    task_subslot_pool_run(pool);
    // State 0 means that no droplet has started. Without it, a first frame on which they were all
    // still waiting would end the splash.
    if (t->state == 0) {
        if (t->work[WORK_ALIVE] > 0)
            t->state = 1;
        return true;
    }
    return t->work[WORK_ALIVE] > 0;
}

void guardian8_tear_splash_post_update(Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[PTR_POOL]);
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        const SubSlot& d = pool->slots[i];
        // Brightness is alpha times the mode's factor. An arc droplet, with its factor at 1, needs
        // an alpha above 160; a swelling one peaks near 0.62 x 255 = 158 and stays under the
        // limit.
        if (!alive(d) || float(d.ints[D_INT_ALPHA]) * d.floats[D_FLOAT_ALPHA] <= float(BRIGHT))
            continue;
        // w is half the width, and the box stands on the droplet's position: at scale and size 1
        // it is 23 wide and 30 high.
        const float w = d.floats[D_FLOAT_SCALE_X] * BOX_HALF_W * d.floats[D_FLOAT_SIZE];
        const float h = d.floats[D_FLOAT_SCALE_Y] * BOX_H * d.floats[D_FLOAT_SIZE];
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_DAMAGE], d.x - sx - w, d.y - sy - h, 2.0f * w - 1.0f, h, t,
                        0, ATTRIBUTE, 0);
    }
}

void guardian8_tear_splash_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[PTR_POOL]);
    const AnimSet* set = anim_set_by_id(GUARDIAN8_SET_THIRD);
    if (!pool || !set || t->work[WORK_ALIVE] < 1 || t->sprite.valid == 0)
        return;
    uint32_t n = 0;
    // The batch needs its vertex count beforehand, so the quads are counted first. The drawing
    // loop has to skip by the same test, or count and quads would differ.
    for (int32_t i = 0; i < pool->count; i++)
        n += alive(pool->slots[i]) && pool->slots[i].ints[D_INT_CELL] < set->cell_count;
    if (n == 0)
        return;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_begin(GX_QUADS, 4 * n);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& d = pool->slots[i];
        if (!alive(d) || d.ints[D_INT_CELL] >= set->cell_count)
            continue;
        const AnimCell& cell = set->cells[d.ints[D_INT_CELL]];
        sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
        const float w = d.floats[D_FLOAT_SCALE_X] * float(cell.width) * d.floats[D_FLOAT_SIZE];
        const float h = d.floats[D_FLOAT_SCALE_Y] * float(cell.height) * d.floats[D_FLOAT_SIZE];
        t->sprite.width = w;
        t->sprite.height = h;
        // Centred sideways, with 70 percent of the height above the droplet's position.
        float x = d.x - sx - w * 0.5f, y = d.y - sy - h * QUAD_TOP;
        anim_snap_to_pixel(x, y);
        // The factor stays within 0..1 for a living droplet, since the modes end it below zero, so
        // the product fits a byte.
        const uint8_t alpha = uint8_t(int32_t(float(d.ints[D_INT_ALPHA]) * d.floats[D_FLOAT_ALPHA]));
        sprite_emit_quad(&t->sprite, x, y, t->z, alpha, t->orient);
    }
    gx_end();
}

// ================================================================ droplets

void guardian8_droplet_init(SubSlot* d)
{
    // Index, mode, side and splash are already in place from the pushes; everything else is set
    // here, because the mode branches and the step read it.
    d->floats[D_FLOAT_SCALE_X] = d->floats[D_FLOAT_SCALE_Y] = 0.67f;
    d->floats[D_FLOAT_SIZE] = 1.0f;
    d->floats[D_FLOAT_ALPHA] = 0.0f;
    d->floats[D_FLOAT_TARGET_X] = d->floats[D_FLOAT_DRIP] = d->floats[D_FLOAT_SPEED] = d->floats[D_FLOAT_RATE] = 0.0f;
    d->ints[D_INT_STATE] = WAITING;
    d->ints[D_INT_CELL_COUNTER] = 0;
    d->ints[D_INT_ALPHA] = 45;
    // Spreads the droplets over cells 27, 28 and 29, so neighbours do not animate in step.
    d->ints[D_INT_CELL] = d->ints[D_INT_INDEX] % 3 + FIRST_CELL;
    d->vars[D_VAR_PHASE].i = POP;
    d->vars[D_VAR_DESCENDING].i = 0;
    d->vars[D_VAR_RISE].i = d->vars[D_VAR_FALL].i = 0;
    const int index = d->ints[D_INT_INDEX], side = d->ints[D_INT_SIDE];
    if (d->ints[D_INT_MODE] == SWELL) {
        static constexpr int32_t delays[3] = {0, 13, 22};
        static constexpr float offsets[3] = {0.0f, -30.0f, 40.0f};
        const int k = index < 3 ? index : 0;
        d->ints[D_INT_DELAY] = delays[k];
        // Side 1 mirrors the offsets. This mode returns early and so keeps its factor at 0, which
        // its update raises, and it has no use for the rise and fall counts.
        d->floats[D_FLOAT_TARGET_X] = d->x + (side == 0 ? offsets[k] : -offsets[k]);
        d->update_fn = guardian8_droplet_swell_update;
        return;
    }
    float h;
    if (d->ints[D_INT_MODE] == ARC) {
        const int k = index - 3;
        // k runs 0..3 and the draw adds 0 to 6 frames, so the first arc waits 10 to 16 frames and
        // the last 58 to 64.
        d->ints[D_INT_DELAY] = 16 * k + 10 + int32_t(0.1875f * float(rng_below(33)));
        // The earliest arc goes farthest: 120 before the spread for k = 0, down to 20 for k = 3.
        const float f = float((3 - k) * 100) / 3.0f + 20.0f;
        d->floats[D_FLOAT_TARGET_X] = aside(d->x, f * spread(), k, side);
        const float g = 6.8f * float(k + 1) + 25.0f;
        h = g * spread();
        const int r = rng_below(10);
        const bool fast = r == 0 || r == 1 || r == 2 || r == 5 || r == 8;
        // h is also the number of rise frames, so dividing by it fixes the totals: the fast half
        // climbs about 10 and grows by about 0.5, the others 5 and 0.2.
        d->floats[D_FLOAT_SPEED] = (fast ? 10.0f : 5.0f) / h;
        d->floats[D_FLOAT_RATE] = (fast ? 0.5f : 0.2f) / h;
        d->update_fn = guardian8_droplet_arc_update;
    } else {
        const int k = index - 7;
        d->ints[D_INT_DELAY] = 2 * k;
        const float f = 160.0f * float(k) / 11.0f + 10.0f;
        d->floats[D_FLOAT_TARGET_X] = aside(d->x, f * spread(), k, side);
        const float g = 1.5f * float(k) + 5.0f;
        h = g * spread();
        // The spread h is at most 25, so the speed stays positive. The total climb is about 28 -
        // h: for h = 5 it is 4.6 a frame, 23 in all.
        d->floats[D_FLOAT_SPEED] = (28.0f - h) / h;
        d->floats[D_FLOAT_RATE] = 0.0f;
        d->update_fn = guardian8_droplet_spray_update;
    }
    d->vars[D_VAR_RISE].i = int32_t(h);
    // The rise is at most 65 frames, so at least 85 are left; the updates divide by this and need
    // it above zero.
    d->vars[D_VAR_FALL].i = LIFETIME - d->vars[D_VAR_RISE].i;
    d->floats[D_FLOAT_ALPHA] = 1.0f;
}

// Animation common to the modes, run once a frame through the shared part. It gives 6 calls of
// popping, 84 of dripping and 64 of fading, and the 154th answers false, which caps any droplet's
// life.
bool guardian8_droplet_step(SubSlot* d)
{
    // The counter has to exceed 4, so a cell lasts five calls.
    if (++d->ints[D_INT_CELL_COUNTER] > CELL_FRAMES) {
        d->ints[D_INT_CELL_COUNTER] = 0;
        if (++d->ints[D_INT_CELL] > LAST_CELL)
            d->ints[D_INT_CELL] = FIRST_CELL;
    }
    int32_t& alpha = d->ints[D_INT_ALPHA];
    switch (d->vars[D_VAR_PHASE].i) {
    case POP: {
        float& s = d->floats[D_FLOAT_SCALE_X];
        s += POP_GROWTH;
        if (s > 1.0f)
            s = 1.0f;
        d->floats[D_FLOAT_SCALE_Y] = s;
        alpha += 35;
        d->y -= POP_RISE;
        // From 45 in steps of 35, alpha reaches 255 on the sixth call, just as the scale arrives
        // at 1.
        if (alpha >= 255) {
            d->floats[D_FLOAT_SCALE_X] = d->floats[D_FLOAT_SCALE_Y] = 1.0f;
            alpha = 255;
            d->vars[D_VAR_PHASE].i = DRIP;
        }
        return true;
    }
    case DRIP:
        d->floats[D_FLOAT_DRIP] += DRIP_ACCEL;
        if (d->floats[D_FLOAT_DRIP] <= DRIP_MAX)
            d->y += d->floats[D_FLOAT_DRIP];
        else
            d->vars[D_VAR_PHASE].i = FADE;
        return true;
    default:
        d->floats[D_FLOAT_SCALE_Y] -= FADE_SHRINK;
        // From 255, 63 steps of 4 leave 3, and the next call ends the droplet at 0.
        if (alpha > 4) {
            alpha -= 4;
            return true;
        }
        alpha = 0;
        return false;
    }
}

bool guardian8_droplet_spray_update(SubSlot* d)
{
    if (!common(d))
        return true;
    // Rate changes its meaning: during the rise it sums the height climbed, afterwards it is the
    // loss of brightness a frame.
    float& speed = d->floats[D_FLOAT_SPEED];
    float& rate = d->floats[D_FLOAT_RATE];
    if (d->vars[D_VAR_DESCENDING].i == 0) {
        d->y -= speed;
        rate += speed;  // the height risen
        counted(d);
        // Spreads the climbed height over the remaining frames: 23 risen in 5 frames comes down
        // over 145 at about 0.16 a frame, while the factor runs from 1 to 0. That ends the droplet
        // before the shared step would.
        if (rise_over(d)) {
            const float fall = float(d->vars[D_VAR_FALL].i);
            d->vars[D_VAR_DESCENDING].i = 1;
            speed = rate / fall;
            rate = 1.0f / fall;
        }
        return true;
    }
    d->y += speed;
    d->floats[D_FLOAT_ALPHA] -= rate;
    if (d->floats[D_FLOAT_ALPHA] >= 0.0f)
        counted(d);
    else
        d->ints[D_INT_STATE] = DONE;
    return true;
}

bool guardian8_droplet_arc_update(SubSlot* d)
{
    if (!common(d))
        return true;
    // Counted up front because this mode never ends itself; it lasts until the shared step reports
    // the fade is over.
    counted(d);
    float& speed = d->floats[D_FLOAT_SPEED];
    float& rate = d->floats[D_FLOAT_RATE];
    float& size = d->floats[D_FLOAT_SIZE];
    if (d->vars[D_VAR_DESCENDING].i == 0) {
        d->y -= speed;
        size += rate;
        if (rise_over(d)) {
            // Down to the floor line as its life ends.
            const float fall = float(d->vars[D_VAR_FALL].i);
            float scroll_x, scroll_y;
            // The droplet's y is in room coordinates and the floor line is on the screen, so the
            // scroll of the splash's view comes off first.
            room_get_scroll(splash_of(d)->view, &scroll_x, &scroll_y);
            d->vars[D_VAR_DESCENDING].i = 1;
            speed = (FLOOR - (d->y - scroll_y)) / fall;
            // Negative, since the droplet grew while rising; it brings the size back to 1 over the
            // fall.
            rate = (1.0f - size) / fall;
        }
        return true;
    }
    d->y += speed;
    size += rate;
    // The shared step runs a little longer than rise and fall together, so without this the size
    // would go on shrinking below 1.
    if (size < 1.0f)
        size = 1.0f;
    return true;
}

bool guardian8_droplet_swell_update(SubSlot* d)
{
    if (!common(d))
        return true;
    float& size = d->floats[D_FLOAT_SIZE];
    float& factor = d->floats[D_FLOAT_ALPHA];
    if (d->vars[D_VAR_DESCENDING].i == 0) {
        // The size passes 2 on the 34th frame, when the factor stands near 0.62.
        size += SWELL_GROWTH;
        factor += SWELL_BRIGHTEN;
        if (size > SWELL_TOP)
            d->vars[D_VAR_DESCENDING].i = 1;
        counted(d);
        return true;
    }
    // It keeps spreading, more slowly, while the factor takes about 74 frames to fall below zero;
    // that ends the droplet well before the shared step's limit.
    size += SWELL_SPREAD;
    factor -= SWELL_DIM;
    if (factor >= 0.0f)
        counted(d);
    else
        d->ints[D_INT_STATE] = DONE;
    return true;
}
