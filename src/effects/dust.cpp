/*
 * Runs two kinds of dust as tasks: clouds of small sinking dots and bursts of particles thrown up
 * along a span. A spawner pushes the arguments, the create function finds them in the task's slots
 * and sets the callbacks, and the update then counts what is visible so that the draw can size its
 * batch. A burst probes for walls once at creation, spawning clouds there, then follows its parent
 * while it releases pooled particles. Particles add themselves to the burst's flying count, so it
 * is cleared before the pool runs and read after it.
 */
#include "effects/dust.h"

#include <algorithm>
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/sparks.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

// ---- dust cloud ----

enum : int {
    // The DC_INT numbers follow the order of the task_push_int calls in fx_spawn_dust_cloud;
    // change one and the other must change with it.
    DC_INT_MODE = 0,
    DC_INT_CLASS = 1,
    DC_INT_WIDTH = 2,
    DC_INT_HEIGHT = 3,
    DC_INT_PUFFS = 4,
    DC_INT_RED = 5,
    DC_INT_GREEN = 6,
    DC_INT_BLUE = 7,
    DC_INT_LAYER = 8,
    DC_WORK_PUFF = 2,   // size, alpha per puff
    DC_FLOAT_PUFF = 2,  // offset x, y per puff
    DC_MODE_ONCE = 0,
    DC_MODE_REPEAT = 1,
    DC_FADING = 0,
    DC_WAITING_FAIL = 1,
    DC_WAITING_HOLD = 2,
};

// Size and alpha alternate in work from slot 2 on, so puff 3 has its size in work[8] and its alpha
// in work[9]. The result is a reference, and callers write through it.
int32_t& dc_size(Task* t, int i)
{
    return t->work[DC_WORK_PUFF + 2 * i];
}
int32_t& dc_alpha(Task* t, int i)
{
    return t->work[DC_WORK_PUFF + 2 * i + 1];
}
float& dc_offset_x(Task* t, int i)
{
    return t->floats[DC_FLOAT_PUFF + 2 * i];
}
float& dc_offset_y(Task* t, int i)
{
    return t->floats[DC_FLOAT_PUFF + 2 * i + 1];
}

// ---- dust burst ----

enum : int {
    // The DB_INT numbers follow the push order in fx_spawn_dust_burst_ex. Among the work slots,
    // number 1 is taken by FX_DUST_BURST_WORK_FLYING in the header.
    DB_INT_KIND = 0,
    DB_INT_DEPTH = 1,
    DB_INT_LAYER = 2,
    DB_INT_COUNT = 3,
    DB_INT_ALPHA = 4,
    DB_FLOAT_WIDTH = 0,
    DB_FLOAT_X = 1,
    DB_FLOAT_Y = 2,
    DB_FLOAT_PARENT_X = 3,
    DB_FLOAT_PARENT_Y = 4,
    DB_PTR_PARENT = 0,
    DB_PTR_POOL = 1,
    DB_WORK_FRAMES = 0,
    DB_WORK_LENGTH = 2,
    DB_WORK_PER_FRAME = 3,
    DB_WORK_SERIAL = 10,
    DB_EMITTING = 0,
    DB_FINISHING = 1,
    // dust particle
    DP_FLOAT_WIDTH = 0,
    DP_FLOAT_VX = 1,
    DP_FLOAT_VY = 2,
    DP_FLOAT_SIZE = 3,
    DP_FLOAT_ROTATION = 4,
    DP_FLOAT_HALF = 5,
    // Kind and alpha match the order in which fx_dust_burst_create pushes them for each particle.
    DP_INT_KIND = 0,
    DP_INT_ALPHA = 1,
    DP_PTR_BURST = 0,
    DP_VAR_AGE = 0,
    DP_VAR_SERIAL = 1,
    DP_VAR_ALPHA = 2,
    DP_WAITING = 0,
    DP_RELEASED = 1,
    DP_FLYING = 2,
};

constexpr uint8_t DUST_CLOUD_GREY = 200;
constexpr int32_t DUST_ALPHA = 255;
// From alpha 255 a particle fades 36 times, down to 3, and stops flying on the update after that.
constexpr int32_t DP_FADE_STEP = 7;

// Particles per burst by kind (0, 1, 2; others as the last).
int16_t dust_burst_count(uint8_t kind)
{
    return kind == 0 ? 6 : kind == 1 ? 16 : kind == 2 ? 20 : 8;
}

void dust_wall_cloud(Task* burst, int32_t cls, float x)
{
    fx_spawn_dust_cloud(burst->list, burst->view, cls, x, burst->y - 2.0f, 2.0f, 4.0f, DUST_CLOUD_GREY,
                        DUST_CLOUD_GREY, DUST_CLOUD_GREY);
}

// Small clouds where the floor under the span ends at a wall edge, or one wide
// cloud along the span; the probes pass over the parent's own solid box.
void dust_burst_wall_scan(Task* t, uint8_t kind_scan, Task* parent, int32_t cls, float width)
{
    const float hw = width * 0.5f;
    const int32_t h = int16_t(fx_whole(hw));
    // Kinds 0 and 1 scan both halves, 3 the left and 4 the right; kind 2 scans neither and takes
    // the wide cloud below.
    const bool left = kind_scan == 0 || kind_scan == 1 || kind_scan == 3;
    const bool right = kind_scan == 0 || kind_scan == 1 || kind_scan == 4;
    if (!left && !right) {
        if (coll_floor_distance(parent, t, -hw, 26.0f, fx_whole(width), 2) > 10.0f)
            fx_spawn_dust_cloud(t->list, t->view, cls, t->x - hw, t->y, width, 15.0f, DUST_CLOUD_GREY,
                                DUST_CLOUD_GREY, DUST_CLOUD_GREY);
        return;
    }
    // One probe per 10 pixels, from the edge inward to about the middle: a width of 40 gives h =
    // 20 and 3 steps, at -20, -10 and 0 on the left and 20, 10 and 0 on the right.
    const int32_t steps = h / 10 + 1;
    for (int32_t i = 0, l = -h; left && i < steps; i++, l += 10) {
        const float d = coll_floor_distance(parent, t, float(l), 0.0f, 2, 6);
        // Floor within 10 pixels means the span is still supported here, so there is no edge to
        // look for.
        if (!(d > 10.0f))
            continue;
        // The drop just measured is passed on as the last size of the wall probe. With l = -20 and
        // w = -4 the cloud lands at t->x - 14.
        const float w = coll_wall_distance(parent, t, float(l), 0.0f, 1, 10, fx_whole(d));
        if (w > -10.0f && w < 0.0f)
            dust_wall_cloud(t, cls, t->x + float(l) + w + 10.0f);
    }
    for (int32_t i = 0, l = h; right && i < steps; i++, l -= 10) {
        const float d = coll_floor_distance(parent, t, float(l - 2), 0.0f, 2, 6);
        if (!(d > 10.0f))
            continue;
        // Mirror of the left side: the probe starts 10 pixels further in and the distance counts
        // the other way, so l = 20 and w = 4 put the cloud at t->x + 14.
        const float w = coll_wall_distance(parent, t, float(l - 10), 0.0f, 0, 10, fx_whole(d));
        if (w > 0.0f && w < 10.0f)
            dust_wall_cloud(t, cls, t->x + float(l) - 10.0f + w);
    }
}

// Puts a particle at the offset from the burst: onto the floor within 10 pixels,
// else against the wall it is in.
void dust_particle_place(SubSlot* s, Task* burst, float ox, float oy)
{
    const float e = coll_floor_distance(nullptr, burst, ox - 1.0f, oy - 1.0f, 2, 2);
    // The distance is signed, so adding it moves the particle down to a floor below it or up out
    // of one it has sunk into.
    if (e > -10.0f && e < 10.0f) {
        s->x = burst->x + ox;
        s->y = burst->y + oy + e;
        return;
    }
    // The side of the burst picks the probe direction, and an offset of 0 counts as right. An
    // offset of -12 with w = -3 gives burst->x - 5; 12 with w = 3 gives burst->x + 5.
    if (ox < 0.0f) {
        const float w = coll_wall_distance(nullptr, burst, ox, oy - 2.0f, 1, 10, 4);
        s->x = burst->x + ox + w + 10.0f;
    } else {
        const float w = coll_wall_distance(nullptr, burst, ox - 10.0f, oy - 2.0f, 0, 10, 4);
        s->x = burst->x + ox - 10.0f + w;
    }
    s->y = burst->y + oy;
}

// The launch of a particle by the burst's kind (others as the last): its angle
// (degrees, 0 right, growing toward down) from a draw below 33, where it starts
// along the span, its velocity times the angle's cosine and sine, and its size
// factor from a draw below 101.
enum class DustSide { centre, left, right };
// One row of launch numbers. The draw stops at 32, so the last angle is angle + 32 * angle_step,
// and the largest size is size + 100 * size_step.
struct DustLaunch {
    float angle, angle_step;
    DustSide side;
    float vx, vy;
    float size, size_step;
};
// The angles stay between 180 and 360, where the sine is not positive, so no particle starts
// downward. Row 0 sweeps 180 to 360, row 3 180 to 265 (up and left), row 4 275 to 360 (up and
// right).
constexpr DustLaunch dust_launches[5] = {
    {180.0f, 5.625f, DustSide::centre, 0.3f, 0.5f, 0.25f, 0.12f * 0.01f},
    {190.0f, 5.0f, DustSide::centre, 0.2f, 0.5f, 0.17f, 0.08f * 0.01f},
    {180.0f, 5.625f, DustSide::centre, 0.6f, 1.0f, 0.35f, 0.15f * 0.01f},
    {180.0f, 2.65625f, DustSide::left, 0.5f, 0.8f, 0.17f, 0.08f * 0.01f},
    {275.0f, 2.65625f, DustSide::right, 0.5f, 0.8f, 0.17f, 0.08f * 0.01f},
};

// Turns a released particle into a moving one by filling in position, velocity, size and alpha. It
// can run again on the same slot, so it resets alpha and rotation too.
void dust_particle_launch(SubSlot* s, Task* burst)
{
    const int32_t kind = s->ints[DP_INT_KIND];
    const DustLaunch& k = dust_launches[kind >= 0 && kind <= 3 ? kind : 4];
    const float angle = k.angle + k.angle_step * float(rng_below(33));
    const float c = std::cos(angle * FX_DEG_TO_RAD), sn = std::sin(angle * FX_DEG_TO_RAD);
    const float hw = s->floats[DP_FLOAT_HALF];
    // The age counts updates since the particle was created, waiting included, so this holds for
    // particles released from the third update on.
    if (kind == 1 && s->vars[DP_VAR_AGE].i > 2) {
        // Late particles of a long burst start beside the point, without a floor search.
        s->x = burst->x + 5.0f * c;
        s->y = burst->y;
    } else {
        // With hw = 20 a centre launch at 180 degrees starts at -20 and one at 270 in the middle.
        // A left launch runs from 0 at 180 degrees to about -18 at 265, and a right one mirrors
        // that, so the flattest launches start in the middle and the steepest near the end.
        const float ox = k.side == DustSide::centre ? hw * c : k.side == DustSide::left ? -hw - hw * c : hw - hw * c;
        dust_particle_place(s, burst, ox, 0.0f);
    }
    s->floats[DP_FLOAT_VX] = k.vx * c;
    s->floats[DP_FLOAT_VY] = k.vy * sn;
    s->floats[DP_FLOAT_SIZE] = k.size + k.size_step * float(rng_below(101));
    s->vars[DP_VAR_ALPHA].i = s->ints[DP_INT_ALPHA];
    s->floats[DP_FLOAT_ROTATION] = 0.0f;
}

}  // namespace

// ================================================================ dust cloud

void fx_spawn_dust_cloud(int16_t list, uint8_t view, int32_t cls, float x, float y, float width, float height,
                         uint8_t red, uint8_t green, uint8_t blue)
{
    // One puff is asked for per 160 square pixels, and the total is split over several tasks
    // because one task has slots for 15 puffs at most. A total of 30 becomes clouds of 13, 13 and
    // 4; a total of 0 spawns nothing.
    for (int32_t n = fx_spawn_count(width * height / 160.0f); n > 0; n -= FX_DUST_CLOUD_LIST_PUFFS) {
        // The layer slot is not pushed, since this mode makes the create function use layer 0.
        task_push_int(DC_MODE_ONCE);
        task_push_int(cls);
        task_push_int(int16_t(fx_whole(width)));
        task_push_int(int16_t(fx_whole(height)));
        task_push_int(std::min<int32_t>(n, FX_DUST_CLOUD_LIST_PUFFS));
        task_push_int(red);
        task_push_int(green);
        task_push_int(blue);
        world_spawn_at(x, y);
        fx_give_view(slot_spawn(list, fx_dust_cloud_create), view);
    }
}

void fx_spawn_dust_cloud_at(Task* object, float x, float y, float width, float height)
{
    fx_spawn_dust_cloud(object->list, object->view, fx_creature_class(), x, y, width, height, DUST_CLOUD_GREY,
                        DUST_CLOUD_GREY, DUST_CLOUD_GREY);
}

void fx_dust_cloud_create(Task* t)
{
    // Two words per puff: more than 15 would run past the work and float slots.
    int32_t& puffs = t->ints[DC_INT_PUFFS];
    // The count is written back through the reference, because the later loops read it from the
    // slot again. Puff 14, the last allowed, uses work[30] and work[31].
    puffs = std::clamp<int32_t>(puffs, 0, FX_DUST_CLOUD_MAX_PUFFS);
    const int32_t mode = t->ints[DC_INT_MODE];
    t->depth = fx_class_depth(t->ints[DC_INT_CLASS]);
    t->z = fx_depth_z(t->depth);
    t->layer = mode == DC_MODE_ONCE || mode == DC_MODE_REPEAT ? 0 : int16_t(t->ints[DC_INT_LAYER]);
    t->update_fn = mode == DC_MODE_REPEAT ? fx_dust_cloud_repeat_update : fx_dust_cloud_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_dust_cloud_draw;
    t->destroy_fn = obj_destroy_release_slot;
    fx_dust_cloud_init_puffs(t);
}

// Starts the whole cloud afresh; the create function uses it, and so does the repeating cloud each
// time it plays again.
void fx_dust_cloud_init_puffs(Task* t)
{
    const int32_t w = t->ints[DC_INT_WIDTH], h = t->ints[DC_INT_HEIGHT];
    for (int i = 0; i < t->ints[DC_INT_PUFFS]; i++) {
        dc_alpha(t, i) = 255;
        // Five of the ten draws give the larger dot, so about half the puffs are 2 pixels wide.
        switch (rng_below(10)) {
        case 1:
        case 3:
        case 6:
        case 7:
        case 8:
            dc_size(t, i) = 2;
            break;
        default:
            dc_size(t, i) = 1;
            break;
        }
        // Integer arithmetic gives whole pixel offsets from 0 to w inclusive. For w = 2, draws 0
        // to 49 give 0, 50 to 99 give 1 and 100 alone gives 2.
        dc_offset_x(t, i) = float(rng_below(101) * w / 100);
        dc_offset_y(t, i) = float(rng_below(101) * h / 100);
    }
    // Nothing is drawn until the first fade step has counted the puffs.
    t->work[FX_DUST_CLOUD_WORK_ALIVE] = 0;
    t->state = DC_FADING;
    t->pause_mask = FX_PAUSE_HELD_OR_STOPPED;
    t->life = 1;
}

// Fades and sinks the visible puffs by one step, stores how many remain for the draw, and returns
// false once none do, which ends a cloud that plays once. With no puffs that is the first call.
bool fx_dust_cloud_fade_step(Task* t)
{
    int32_t alive = 0;
    for (int i = 0; i < t->ints[DC_INT_PUFFS]; i++) {
        int32_t& alpha = dc_alpha(t, i);
        if (alpha <= 0)
            continue;
        // Small dots last 51 steps (255 / 5) and sink about 31 pixels; large ones last 85 (255 /
        // 3) and sink 68.
        if (dc_size(t, i) == 1) {
            alpha -= 5;
            dc_offset_y(t, i) += 0.6f;
        } else {
            alpha -= 3;
            dc_offset_y(t, i) += 0.8f;
        }
        if (alpha > 0)
            alive++;
        else
            alpha = 0;
    }
    t->work[FX_DUST_CLOUD_WORK_ALIVE] = alive;
    return alive > 0;
}

bool fx_dust_cloud_update(Task* t)
{
    return fx_dust_cloud_fade_step(t);
}

// Plays the cloud again on a rising edge: after the fade the conditions must first fail and then
// hold, so conditions that hold throughout give a single play. It keeps returning true, as the
// task has to stay to watch them.
bool fx_dust_cloud_repeat_update(Task* t)
{
    switch (t->state) {
    case DC_FADING:
        if (!fx_dust_cloud_fade_step(t))
            t->state = DC_WAITING_FAIL;
        break;
    case DC_WAITING_FAIL:
        if (!flag_run_conditions(t))
            t->state = DC_WAITING_HOLD;
        break;
    default:
        if (flag_run_conditions(t))
            fx_dust_cloud_init_puffs(t);
        break;
    }
    return true;
}

void fx_dust_cloud_draw(Task* t)
{
    // The batch holds as many squares as the update counted.
    const int32_t alive = t->work[FX_DUST_CLOUD_WORK_ALIVE];
    // Also covers the waiting states of a repeating cloud, whose last fade step left the count at
    // 0.
    if (alive < 1)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    gx_set_texture_stage_preset(FX_STAGE_COLOUR_ONLY);
    gx_set_blend_preset(FX_BLEND_NORMAL);
    gx_begin(GX_QUADS, uint32_t(alive) * 4u);
    int32_t emitted = 0;
    // Faded puffs are skipped in the same way as in the fade step, so the squares emitted match
    // the vertex count given to gx_begin.
    for (int i = 0; i < t->ints[DC_INT_PUFFS] && emitted < alive; i++) {
        const int32_t alpha = dc_alpha(t, i);
        if (alpha <= 0)
            continue;
        const float size = float(dc_size(t, i));
        const float left = t->x - sx + dc_offset_x(t, i), top = t->y - sy + dc_offset_y(t, i);
        fx_emit_rect(left, top, left + size, top + size, t->z, alpha, t->ints[DC_INT_RED], t->ints[DC_INT_GREEN],
                     t->ints[DC_INT_BLUE]);
        emitted++;
    }
    gx_end();
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
}

// ================================================================ dust burst

Task* fx_spawn_dust_burst(Task* object, uint8_t kind, float x, float y, float width)
{
    // The object is read for its depth here and in fx_spawn_dust_burst_n, so it must not be null;
    // fx_dust_burst_create itself copes with a null parent.
    return fx_spawn_dust_burst_ex(kind, x, y, width, object->depth + 1, FX_DUST_BURST_LAYER, dust_burst_count(kind),
                                  object);
}

Task* fx_spawn_dust_burst_n(Task* object, int16_t count, uint8_t kind, float x, float y, float width)
{
    return fx_spawn_dust_burst_ex(kind, x, y, width, object->depth + 1, FX_DUST_BURST_LAYER, count, object);
}

Task* fx_spawn_dust_burst_ex(uint8_t kind, float x, float y, float width, int32_t depth, int32_t layer,
                             int16_t count, Task* object)
{
    world_spawn_at(x, y - 3.0f);
    task_push_int(kind);
    task_push_int(depth);
    task_push_int(layer);
    task_push_int(count);
    task_push_int(DUST_ALPHA);
    task_push_float(width);
    task_push_ptr(object);
    return slot_spawn(FX_DUST_BURST_LIST, fx_dust_burst_create);
}

void fx_dust_burst_create(Task* t)
{
    sprite_init_on_system_texture1(&t->sprite);
    t->update_fn = fx_dust_burst_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_dust_burst_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->depth = t->ints[DB_INT_DEPTH];
    t->layer = t->ints[DB_INT_LAYER];
    t->z = fx_depth_z(t->depth);
    t->anim_seq = FX_DUST_CELL;
    t->orient = 0;
    const int32_t kind = t->ints[DB_INT_KIND];
    // Emission length in updates. The update that passes it still releases particles, so a length
    // of 6 gives 7 releasing updates.
    t->work[DB_WORK_LENGTH] = kind == 1 ? 16 : kind == 2 ? 13 : 6;
    fx_view_scroll(t, t->draw_x, t->draw_y);

    Task* parent = static_cast<Task*>(t->ptrs[DB_PTR_PARENT]);
    const float width = t->floats[DB_FLOAT_WIDTH];
    // Kinds past 4 scan as kind 2 does.
    dust_burst_wall_scan(t, kind >= 0 && kind <= 4 ? uint8_t(kind) : 2, parent, fx_creature_class(), width);

    const int32_t count = t->ints[DB_INT_COUNT];
    // The update releases up to one more than this. For 20 particles over 13 updates it is 20 / 13
    // + 1 = 2, so up to 3 go per update.
    t->work[DB_WORK_PER_FRAME] = count / t->work[DB_WORK_LENGTH] + 1;
    // Both starting positions are kept so the update can rebuild the offset: a burst made at 100
    // with its parent at 96 moves to 114 when the parent reaches 110.
    t->floats[DB_FLOAT_X] = t->x;
    t->floats[DB_FLOAT_Y] = t->y;
    t->floats[DB_FLOAT_PARENT_X] = parent ? parent->x : 0.0f;
    t->floats[DB_FLOAT_PARENT_Y] = parent ? parent->y : 0.0f;
    // The serial is checked along with the pointer later, so that a slot reused by another task is
    // not taken for the parent.
    t->work[DB_WORK_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->work[DB_WORK_FRAMES] = 0;
    t->work[FX_DUST_BURST_WORK_FLYING] = 0;
    t->state = DB_EMITTING;
    t->life = 1;
    t->pause_mask = FX_PAUSE_HELD;

    SubSlotPool* pool = task_subslot_pool_create(count);
    for (int32_t i = 0; i < count; i++) {
        world_spawn_at(t->x, t->y);
        task_push_ptr(t);
        task_push_int(kind);
        task_push_int(t->ints[DB_INT_ALPHA]);
        task_push_float(width);
        task_subslot_start(pool, fx_dust_particle_init);
    }
    t->ptrs[DB_PTR_POOL] = pool;
}

bool fx_dust_burst_update(Task* t)
{
    int32_t& flying = t->work[FX_DUST_BURST_WORK_FLYING];
    // Cleared before either pool run below, as the particles count themselves back in through
    // their burst pointer.
    flying = 0;
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[DB_PTR_POOL]);
    // No more releases and no more following: the burst lives on just until a pool run leaves
    // nothing flying.
    if (t->state == DB_FINISHING) {
        task_subslot_pool_run(pool);
        return flying != 0;
    }
    if (Task* parent = TaskRef(t->ptrs[DB_PTR_PARENT], t->work[DB_WORK_SERIAL]).get()) {
        t->x = parent->x + t->floats[DB_FLOAT_X] - t->floats[DB_FLOAT_PARENT_X];
        t->y = parent->y + t->floats[DB_FLOAT_Y] - t->floats[DB_FLOAT_PARENT_Y];
        if (++t->work[DB_WORK_FRAMES] > t->work[DB_WORK_LENGTH]) {
            t->work[DB_WORK_FRAMES] = 0;
            t->state = DB_FINISHING;
        }
    } else {
        // With the parent gone the burst stays where it is, makes one last release below and then
        // finishes.
        t->state = DB_FINISHING;
    }
    const int32_t count = pool ? pool->count : 0;
    // Released particles are launched by the pool run that follows, so they are counted and drawn
    // in this same frame.
    for (int32_t i = 0, released = 0; i < count && released < t->work[DB_WORK_PER_FRAME] + 1; i++) {
        SubSlot& s = pool->slots[i];
        if (s.active && s.t.i == DP_WAITING) {
            s.t.i = DP_RELEASED;
            released++;
        }
    }
    task_subslot_pool_run(pool);
    return true;
}

// Leaves the particle idle: it has no position of its own worth drawing until the burst releases
// it and the launch places it.
void fx_dust_particle_init(SubSlot* s)
{
    s->vars[DP_VAR_AGE].i = 0;
    const Task* burst = static_cast<const Task*>(s->ptrs[DP_PTR_BURST]);
    s->vars[DP_VAR_SERIAL].u = burst ? burst->serial : 0;
    s->vars[DP_VAR_ALPHA].i = 0;
    s->floats[DP_FLOAT_VX] = 0.0f;
    s->floats[DP_FLOAT_VY] = 0.0f;
    s->floats[DP_FLOAT_SIZE] = 0.0f;
    s->floats[DP_FLOAT_ROTATION] = 0.0f;
    s->floats[DP_FLOAT_HALF] = s->floats[DP_FLOAT_WIDTH] * 0.5f;
    s->t.i = DP_WAITING;
    s->update_fn = fx_dust_particle_update;
    s->destroy_fn = nullptr;
}

bool fx_dust_particle_update(SubSlot* s)
{
    s->vars[DP_VAR_AGE].i++;
    Task* burst = TaskRef(s->ptrs[DP_PTR_BURST], s->vars[DP_VAR_SERIAL].i).get();
    // The particle works on the burst's slots, so once the burst's serial no longer matches it
    // gives up instead of touching them.
    if (!burst) {
        s->t.i = DP_WAITING;
        return false;
    }
    switch (s->t.i) {
    case DP_RELEASED:
        dust_particle_launch(s, burst);
        burst->work[FX_DUST_BURST_WORK_FLYING]++;
        s->t.i = DP_FLYING;
        break;
    case DP_FLYING: {
        int32_t& alpha = s->vars[DP_VAR_ALPHA].i;
        // A particle that ends here is not counted and is no longer DP_FLYING, which keeps the
        // count and the draw loop in step.
        if (alpha <= DP_FADE_STEP) {
            // Faded: it waits to be released again while the burst still emits.
            alpha = 0;
            s->t.i = DP_WAITING;
            break;
        }
        alpha -= DP_FADE_STEP;
        const float vx = s->floats[DP_FLOAT_VX];
        float& vy = s->floats[DP_FLOAT_VY];
        // The drift moves the particle without entering its velocity, so it stops mattering as
        // soon as arena_drift is 0.
        s->x += vx + arena_drift.x;
        s->y += vy + arena_drift.y;
        float& rotation = s->floats[DP_FLOAT_ROTATION];
        // The turn follows the sideways speed: particles going right turn one way, those going
        // left the other. One wrap is enough for steps this small.
        rotation += vx * 0.025f;
        if (rotation > 360.0f)
            rotation -= 360.0f;
        else if (rotation < 0.0f)
            rotation += 360.0f;
        // Over the 36 moves of a fade from 255 this adds just 0.09, so a particle launched
        // straight up at -0.5 is still rising when it vanishes.
        vy += 0.0025f;
        if (vy > 6.0f)
            vy = 6.0f;
        s->floats[DP_FLOAT_SIZE] += 0.0065f;
        burst->work[FX_DUST_BURST_WORK_FLYING]++;
        break;
    }
    default:
        break;
    }
    return true;
}

void fx_dust_burst_draw(Task* t)
{
    // The batch holds as many quads as the update counted flying.
    const int32_t flying = t->work[FX_DUST_BURST_WORK_FLYING];
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[DB_PTR_POOL]);
    const AnimCell* cell = fx_cell(FX_EFFECT_SET, FX_DUST_CELL);
    // These checks come before gx_begin, so leaving early cannot leave a batch open.
    if (flying < 1 || !pool || !cell)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_NORMAL);
    gx_begin(GX_QUADS, uint32_t(flying) * 4u);
    // Set once, as the particles share one cell; the loop then changes just the width and height
    // of the sprite.
    sprite_set_uv_keep_size(&t->sprite, cell->x, cell->y, cell->width, cell->height);
    int32_t emitted = 0;
    for (int32_t i = 0; i < pool->count && emitted < flying; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i != DP_FLYING)
            continue;
        const float side = s.floats[DP_FLOAT_SIZE] * cell->width;
        t->sprite.width = t->sprite.height = side;
        const float px = s.x - sx, py = s.y - sy;
        // The rotation is set about the particle's centre before each quad, because the
        // transformed emit relies on it.
        math_set_rotation_about(s.floats[DP_FLOAT_ROTATION], px, py);
        float left = px - side * 0.5f, top = py - side * 0.5f;
        anim_snap_to_pixel(left, top);
        sprite_emit_quad_transformed(&t->sprite, left, top, t->z, uint8_t(s.vars[DP_VAR_ALPHA].i), t->orient);
        emitted++;
    }
    gx_end();
}
