// The final guardian's reward orb: it fades in at the top middle of the screen
// in a cloud of golden sparkles, falls once the closing walk has begun, and on
// landing gives its items, stops the controller's looping sound and starts the
// victory music; 300 frames later it lets the controller go on.
#include <cmath>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// The groups index different arrays, so equal numbers don't clash: WORK_TIMER is a slot of work[],
// FLOAT_FALL one of floats[] and WAITING a value of state. The cloud and sparkle slots numbered 0
// for the orb, count, cloud and index must match the order in which the spawning code pushes its
// arguments.
enum : int32_t {
    ORB_SET = 277,  // "b08-attack"
    ORB_CELL = 29,
    WORK_TIMER = 0,
    FLOAT_FALL = 0,
    WAITING = 0,
    FALLING = 1,
    LANDED = 2,
    ALPHA_STEP = 5,
    ITEM_FIRST = 82,
    ITEM_SECOND = 84,
    MUSIC_VICTORY = 9,
    MUSIC_FADE = 30,
    SIGNAL_AFTER = 300,
    SPARKLES = 32,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_COLOUR_ONLY = 3,
    // Cloud slots.
    CLOUD_PTR_ORB = 0,
    CLOUD_PTR_POOL = 1,
    CLOUD_INT_COUNT = 0,
    CLOUD_WORK_SERIAL = 1,
    CLOUD_WORK_VISIBLE = 2,
    ATTACHED = 0,
    RELEASED = 1,
    // Sparkle slots.
    SPARKLE_INT_INDEX = 0,
    SPARKLE_PTR_CLOUD = 0,
    SPARKLE_FLOAT_HALF = 0,
    SPARKLE_FLOAT_VX = 1,
    SPARKLE_FLOAT_VY = 2,
    VAR_RED = 0,
    VAR_GREEN = 1,
    VAR_BLUE = 2,
    VAR_ALPHA = 3,
    VAR_COUNTDOWN = 4,
    VAR_BURST = 5,
    VAR_STATE = 6,
    SPARKLE_WAITING = 0,
    SPARKLE_VISIBLE = 1,
    SPARKLE_SPENT = 2,
    SPARKLE_FADE = 15,
};

// The fall speed gains 0.025 a frame and reaches its cap of 2.0 after 80 frames and 81 pixels.
// Getting from 160 to past 390 takes about 155 frames in all.
constexpr float ORB_X = 320.0f, ORB_Y = 160.0f, FALL_STEP = 0.025f, FALL_SPEED = 2.0f, FLOOR = 390.0f;
constexpr float PI = 3.14159265358979f;

// One appearance of a sparkle: how long it shows, its half-size and its speed,
// by a draw of ten.
struct Showing {
    int32_t frames;
    float half, speed;
};

// Negative speeds are used directly as vertical speed and rise, because y grows downward. The
// positive speeds of a released cloud are multiplied by a direction in appear(). Three draws in
// ten give the 15-frame showing, two the 60, one the 45 and the other four the 30.
Showing showing(bool released)
{
    switch (rng_below(10)) {
    case 0:
    case 5:
    case 9: return released ? Showing{15, 0.5f, 1.75f} : Showing{15, 1.0f, -1.75f};
    case 1:
    case 4: return released ? Showing{60, 1.0f, 0.75f} : Showing{60, 1.25f, -0.75f};
    case 7: return released ? Showing{45, 1.0f, 1.0f} : Showing{45, 1.25f, -1.0f};
    default: return released ? Showing{30, 0.5f, 1.5f} : Showing{30, 1.0f, -1.5f};
    }
}

Task* cloud_of(const SubSlot* s)
{
    return static_cast<Task*>(s->ptrs[SPARKLE_PTR_CLOUD]);
}

// Starts one showing, either rising from the orb or flying off from the cloud's last position. The
// cloud settles its state before it runs the pool, so a release already applies to sparkles that
// appear in that same frame.
void appear(SubSlot* s, Task* cloud)
{
    s->vars[VAR_COUNTDOWN].i = 0;
    s->vars[VAR_ALPHA].i = 255;
    // Counted at once, because the draw pass of this frame already includes the sparkle and sizes
    // its vertex batch by this counter.
    cloud->work[CLOUD_WORK_VISIBLE]++;
    s->vars[VAR_STATE].i = SPARKLE_VISIBLE;
    if (cloud->state == ATTACHED) {
        // With draws of 0 to 32 the start lies within 4 pixels to either side of the cloud and up
        // to 6 above it. The sideways speed keeps the 0 from guardian8_sparkle_init.
        s->x = cloud->x + float(rng_below(33)) * 0.25f - 4.0f;
        s->y = cloud->y - float(rng_below(33)) * 0.1875f;
        const Showing w = showing(false);
        s->vars[VAR_COUNTDOWN].i = w.frames;
        s->floats[SPARKLE_FLOAT_HALF] = w.half;
        s->floats[SPARKLE_FLOAT_VY] = w.speed;
        return;
    }
    s->x = cloud->x;
    s->y = cloud->y;
    // The 32 directions are 11.25 degrees apart and make a full circle; a draw of 8 gives 90
    // degrees, straight down the screen.
    const float a = float(rng_below(32)) * 11.25f * PI / 180.0f;
    const Showing w = showing(true);
    s->vars[VAR_COUNTDOWN].i = w.frames;
    s->floats[SPARKLE_FLOAT_HALF] = w.half;
    s->floats[SPARKLE_FLOAT_VX] = w.speed * std::cos(a);
    s->floats[SPARKLE_FLOAT_VY] = w.speed * std::sin(a);
    // Marks this as the sparkle's last showing: its fade will end in SPARKLE_SPENT instead of
    // going back to waiting.
    s->vars[VAR_BURST].i = 1;
}

}  // namespace

void guardian8_reward_orb_create(Task* t)
{
    t->depth = int16_t(foreground_depth);
    t->z = float(t->depth);
    t->layer = 0;
    guardian8_keep_owner(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->life = 1;
    t->state = WAITING;
    t->anim_seq = 0;
    t->orient = 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->pause_mask = 0;
    t->floats[FLOAT_FALL] = 0.0f;
    t->work[WORK_TIMER] = 0;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->x = sx + ORB_X;
    t->y = sy + ORB_Y;
    // The orb starts with alpha 0, and the WAITING state adds 5 a frame, so it is fully opaque
    // after 51 frames.
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->update_fn = guardian8_reward_orb_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_reward_orb_draw;
    t->destroy_fn = obj_destroy_release_slot;
    // The position and both arguments have to be set before slot_spawn, since the cloud's create
    // function reads the orb from its first pointer slot and the sparkle count from its first int
    // slot.
    world_spawn_at(t->x, t->y);
    task_push_ptr(t);
    task_push_int(SPARKLES);
    slot_spawn(int16_t(t->list + 1), guardian8_sparkle_cloud_create);
}

// Returning false ends the orb, either because the controller is gone or because the signal has
// been given.
bool guardian8_reward_orb_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    obj_refresh_scroll(t);
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    switch (t->state) {
    case WAITING:
        // The fade has to finish before the controller's state is looked at, so a walk that begins
        // early can't make a half-transparent orb fall.
        if (guardian8_alpha(t) < 255) {
            const int a = guardian8_alpha(t) + ALPHA_STEP;
            for (auto& corner : t->sprite.corner_colours)
                corner[3] = uint8_t(a > 255 ? 255 : a);
        } else if (c->state > GUARDIAN8_WALK_IN) {
            t->work[WORK_TIMER] = 0;
            t->state = FALLING;
        }
        return true;
    case FALLING: {
        float& fall = t->floats[FLOAT_FALL];
        fall += FALL_STEP;
        if (fall > FALL_SPEED)
            fall = FALL_SPEED;
        t->y += fall;
        // y is a world position, so the screen base is taken off before the comparison with the
        // floor, which is a height on the screen.
        if (t->y - sy > FLOOR) {
            t->state = LANDED;
            t->work[WORK_TIMER] = 0;
            inv_add(ITEM_FIRST, 1, 0);
            inv_add(ITEM_SECOND, 1, 1);
            // The voice belongs to the controller's work slots. Setting it to -1 after the stop
            // marks that no voice is held, so the same number isn't stopped again later.
            int32_t& voice = c->work[GUARDIAN8_WORK_VOICE];
            if (voice >= 0) {
                se_voice_stop(voice);
                voice = -1;
            }
            bgm_request(MUSIC_VICTORY, BGM_MODE_PLAY, MUSIC_FADE);
        }
        return true;
    }
    default:
        // The timer was zeroed on landing, so the test first holds on the 301st update after it.
        // The signal must be written before the return, as the orb ends there.
        if (++t->work[WORK_TIMER] > SIGNAL_AFTER) {
            c->work[GUARDIAN8_WORK_SIGNAL] = 1;
            return false;
        }
        return true;
    }
}

void guardian8_reward_orb_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    anim_draw_cell(ORB_SET, ORB_CELL, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, -9.0f, -10.0f);
}

// ---- the sparkle cloud ----

void guardian8_sparkle_cloud_create(Task* t)
{
    const Task* orb = static_cast<const Task*>(t->ptrs[CLOUD_PTR_ORB]);
    // One step away from the orb's depth, so that the two don't share a depth; without an orb the
    // foreground depth is the base.
    t->depth = int16_t((orb ? orb->depth : foreground_depth) + 1);
    t->z = float(t->depth);
    t->life = 1;
    t->state = ATTACHED;
    t->anim_seq = 0;
    t->orient = 0;
    t->work[0] = 0;
    t->work[CLOUD_WORK_VISIBLE] = 0;
    // The serial is kept beside the pointer so that the update can tell this orb from another task
    // that later occupies the same memory.
    t->work[CLOUD_WORK_SERIAL] = orb ? int32_t(orb->serial) : 0;
    t->pause_mask = 0;
    t->update_fn = guardian8_sparkle_cloud_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_sparkle_cloud_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    const int32_t n = t->ints[CLOUD_INT_COUNT];
    SubSlotPool* pool = task_subslot_pool_create(n);
    t->ptrs[CLOUD_PTR_POOL] = pool;
    if (!pool) {
        // A pool the heap cannot give: the cloud shows nothing and ends.
        t->update_fn = [](Task*) { return false; };
        return;
    }
    for (int32_t i = 0; i < n; i++) {
        world_spawn_at(t->x, t->y);
        task_push_int(i);
        task_push_ptr(t);
        task_subslot_start(pool, guardian8_sparkle_init);
    }
}

bool guardian8_sparkle_cloud_update(Task* t)
{
    const Task* orb = TaskRef(t->ptrs[CLOUD_PTR_ORB], t->work[CLOUD_WORK_SERIAL]).get();
    // A landed orb counts as gone even though its task lives on for the signal delay. Nothing sets
    // the state back to ATTACHED, so the release is final.
    if (!orb || orb->state > FALLING) {
        t->ptrs[CLOUD_PTR_ORB] = nullptr;
        orb = nullptr;
        t->state = RELEASED;
    }
    // Must be cleared before the pool runs, because each visible sparkle adds itself to the
    // counter during that run.
    t->work[CLOUD_WORK_VISIBLE] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[CLOUD_PTR_POOL]));
    if (orb) {
        // Copied after the pool has run, so new sparkles use the position from the previous
        // update. After a release the copy stops and the burst starts where the orb was last seen.
        t->x = orb->x;
        t->y = orb->y;
        return true;
    }
    // Once released, the cloud lives on only while some sparkle still shows.
    return t->work[CLOUD_WORK_VISIBLE] > 0;
}

void guardian8_sparkle_cloud_draw(Task* t)
{
    const int32_t visible = t->work[CLOUD_WORK_VISIBLE];
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[CLOUD_PTR_POOL]);
    if (visible <= 0 || !pool)
        return;
    obj_refresh_scroll(t);
    gx_set_blend_preset(BLEND_ADD);
    gx_set_texture_stage_preset(STAGE_COLOUR_ONLY);
    // The vertex count is announced up front, so it must equal what the loop emits. It does
    // because the counter rises exactly for sparkles left in SPARKLE_VISIBLE by this frame's run;
    // 32 of them give 128 vertices.
    gx_begin(GX_QUADS, uint32_t(visible) * 4u);
    int32_t emitted = 0;
    for (int32_t i = 0; i < pool->count && emitted < visible; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.vars[VAR_STATE].i != SPARKLE_VISIBLE)
            continue;
        const float x = s.x - t->draw_x, y = s.y - t->draw_y, h = s.floats[SPARKLE_FLOAT_HALF];
        const float xs[4] = {x - h, x + h, x + h, x - h};
        const float ys[4] = {y - h, y - h, y + h, y + h};
        for (int v = 0; v < 4; v++) {
            gx_vertex_pos(xs[v], ys[v], t->z);
            gx_vertex_colour(uint8_t(s.vars[VAR_ALPHA].i), uint8_t(s.vars[VAR_RED].i), uint8_t(s.vars[VAR_GREEN].i),
                             uint8_t(s.vars[VAR_BLUE].i));
            // The texture coordinates don't matter here, as the colour-only stage ignores the
            // texture.
            gx_vertex_uv(0.0f, 0.0f);
        }
        emitted++;
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

void guardian8_sparkle_init(SubSlot* s)
{
    s->floats[SPARKLE_FLOAT_HALF] = s->floats[SPARKLE_FLOAT_VX] = s->floats[SPARKLE_FLOAT_VY] = 0.0f;
    s->vars[VAR_RED].i = 220;
    s->vars[VAR_GREEN].i = 205;
    s->vars[VAR_BLUE].i = 0;
    s->vars[VAR_ALPHA].i = 255;
    // Staggers the first showings: index 0 appears on the first update, index 1 on the second,
    // index 2 on the fourth and index 31 on the 62nd.
    s->vars[VAR_COUNTDOWN].i = 2 * s->ints[SPARKLE_INT_INDEX];
    s->vars[VAR_BURST].i = 0;
    s->vars[VAR_STATE].i = SPARKLE_WAITING;
    s->update_fn = guardian8_sparkle_update;
}

bool guardian8_sparkle_update(SubSlot* s)
{
    Task* cloud = cloud_of(s);
    int32_t& countdown = s->vars[VAR_COUNTDOWN].i;
    switch (s->vars[VAR_STATE].i) {
    case SPARKLE_WAITING:
        if (--countdown < 1)
            appear(s, cloud);
        return true;
    case SPARKLE_VISIBLE: {
        if (countdown > 0) {
            countdown--;
        } else {
            // The fade takes 15 off per update, from 255 down to 15 in 16 updates, and the 17th
            // ends the showing. That last update returns before the counter is raised, so the
            // sparkle is not drawn.
            int32_t& alpha = s->vars[VAR_ALPHA].i;
            alpha -= SPARKLE_FADE;
            if (alpha < SPARKLE_FADE) {
                if (s->vars[VAR_BURST].i) {
                    s->vars[VAR_STATE].i = SPARKLE_SPENT;
                } else {
                    // With the countdown at 0 the sparkle appears again on the next update, as a
                    // burst if the cloud has been released meanwhile.
                    alpha = 0;
                    countdown = 0;
                    s->vars[VAR_STATE].i = SPARKLE_WAITING;
                }
                return true;
            }
        }
        // Reached during the countdown and the fade alike, so a sparkle keeps moving while it
        // dims.
        s->x += s->floats[SPARKLE_FLOAT_VX];
        s->y += s->floats[SPARKLE_FLOAT_VY];
        cloud->work[CLOUD_WORK_VISIBLE]++;
        return true;
    }
    default:
        return true;
    }
}
