// The final guardian's ring tunnel: before the last form comes, rings made of
// the glowing tiles of the guardian map's room 9 rise into view from below,
// raising the door halves with them, and keep growing toward the viewer, one
// launched every 29 frames; plumes of the last form's sheet drift out of the
// floor beside them and fade. Game thread only.
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/tilegfx.h"

namespace {

// The slots for the left and right door halves, pointers and serials alike, must stay next to each
// other in that order, because the code reaches them as the left slot plus side 0 or 1.
enum : int32_t {
    ROOM_RINGS = 9,
    RINGS = 32,
    RING_EVERY = 28,  // the countdown after a launch: one ring every 29 frames
    // Tunnel slots.
    TUNNEL_PTR_LEFT = 1,
    TUNNEL_PTR_RIGHT = 2,
    TUNNEL_PTR_POOL = 3,
    TUNNEL_PTR_ROOM = 4,
    TUNNEL_WORK_COUNTDOWN = 0,
    TUNNEL_WORK_TILES = 2,
    TUNNEL_WORK_LEFT_SERIAL = 3,
    TUNNEL_WORK_RIGHT_SERIAL = 4,
    TUNNEL_WORK_VISIBLE = 5,
    TUNNEL_WORK_LAST = 6,
    TUNNEL_FLOAT_RISE = 4,
    RISING = 0,
    RISEN = 1,
    // The door halves' state and rise slot.
    HALF_BACK = 6,
    HALF_FLOAT_RISE = 5,
    // Ring and plume records.
    RECORD_INT_INDEX = 0,
    RECORD_PTR_OWNER = 0,
    // Rings and plumes must both keep their state in this slot with the same IDLE, LAUNCHED and
    // GROWING values, since launch_next and each_growing work on either pool.
    VAR_STATE = 0,
    IDLE = 0,
    LAUNCHED = 1,
    GROWING = 2,
    RING_FLOAT_GROWTH = 0,
    RING_FLOAT_SCALE = 1,
    RING_VAR_GREY = 2,
    GREY_STEP = 5,
    // Drift slots.
    DRIFT_PTR_TUNNEL = 0,
    DRIFT_PTR_POOL = 1,
    DRIFT_WORK_COUNTDOWN = 0,
    DRIFT_WORK_SERIAL = 1,
    DRIFT_WORK_VISIBLE = 2,
    DRIFT_WORK_LAST = 3,
    DRIFT_FLOAT_RISE = 0,
    PLUMES = 32,
    PLUME_EVERY = 8,  // one plume every 9 frames
    PLUME_CELL = 41,
    PLUME_LAYER = 10,
    PLUME_FLOAT_ANGLE = 0,
    PLUME_FLOAT_SCALE = 1,
    PLUME_FLOAT_BASE = 2,
    PLUME_FLOAT_VX = 3,
    PLUME_FLOAT_VY = 4,
    PLUME_FLOAT_TARGET = 5,
    PLUME_VAR_FADING = 1,
    PLUME_VAR_ALPHA = 2,
    PLUME_VAR_ORIENT = 3,
    // Drawing.
    BLEND_NORMAL = 2,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
};

// The rise goes from 480 to exactly 0 in 192 updates; the 193rd would make it negative, so it is
// clamped and the tunnel becomes RISEN.
constexpr float RISE_START = 480.0f, RISE_STEP = 2.5f;
// Growth climbs from 0.0008 to its cap of 0.0032 in 30 updates, and a ring needs about 387 updates
// to pass scale 1.7. At one launch every 29 frames some 14 rings grow at once, well within the
// pool of 32.
constexpr float RING_GROWTH_START = 0.0016f, RING_GROWTH = 0.0008f, RING_GROWTH_STEP = 0.00008f,
                RING_GROWTH_MAX = 0.0032f, RING_SCALE = 0.5f, RING_SCALE_END = 1.7f, RING_DEPTH_SPAN = 35.0f;
// The pivot is the fixed point of the scaling: tiles above it move up and those beside it move
// outward as a ring grows.
constexpr float RING_PIVOT_X = 320.0f, RING_PIVOT_Y = 580.0f, RING_TILES_Y = 40.0f;
constexpr float PLUME_X = 220.0f, PLUME_Y = 408.0f, PLUME_TURN = 0.0125f, PLUME_GROWTH = 0.003f;
constexpr float PLUME_SPEED_X = 2.03f, PLUME_SPEED_Y = 0.609f;
constexpr float DEG = 3.14159265358979f / 180.0f;

// The plumes by index mod 6.
struct PlumeKind {
    bool mirrored;
    float base_scale, target, heading;
};
// The fields are mirroring, starting scale, target angle and heading, both angles in degrees.
// Targets of 340 and 350 stand for small turns the other way, which guardian8_plume_update handles
// by starting them from 360.
constexpr PlumeKind plume_kinds[6] = {
    {false, 1.0f, 0.0f, 90.0f},  {false, 1.3f, 340.0f, 10.0f}, {true, 1.0f, 10.0f, 135.0f},
    {true, 1.0f, 0.0f, 90.0f},   {false, 1.0f, 350.0f, 45.0f}, {true, 1.3f, 20.0f, 170.0f},
};

Task* owner_of(const SubSlot* s)
{
    return static_cast<Task*>(s->ptrs[RECORD_PTR_OWNER]);
}

SubSlotPool* pool_of(const Task* t, int slot)
{
    return static_cast<SubSlotPool*>(t->ptrs[slot]);
}

// Gives null when the half no longer matches the serial stored at creation, so callers test the
// result before writing into it.
Task* half_of(const Task* t, int side)
{
    return TaskRef(t->ptrs[TUNNEL_PTR_LEFT + side], t->work[TUNNEL_WORK_LEFT_SERIAL + side]).get();
}

// Launches the next record of the pool (its index after the last, from 0 after
// the pool's end) once the countdown has run out.
void launch_next(Task* t, SubSlotPool* pool, int countdown_slot, int last_slot, int32_t every)
{
    int32_t& countdown = t->work[countdown_slot];
    // A countdown of 28 takes 28 calls to reach 0 and the next call launches, which makes 29
    // frames from launch to launch. It starts at 0, so the first call launches at once.
    if (countdown >= 1) {
        countdown--;
        return;
    }
    int32_t& last = t->work[last_slot];
    // From the initial -1 this gives record 0, and after record 31 of 32 it wraps to 0 again.
    last = last + 1 >= pool->count ? 0 : last + 1;
    // The record restarts whatever its state. Rings are long idle by then, as their turn comes
    // round after 928 frames, but a plume's comes after 288, when it is still fading at alpha 19.
    pool->slots[last].vars[VAR_STATE].i = LAUNCHED;
    countdown = every;
}

// Hands each growing record to draw(record) from the one after the last
// launched (the oldest) or from the last launched down, as the caller asks.
template <typename Draw>
void each_growing(const SubSlotPool* pool, int32_t last, bool oldest_first, Draw draw)
{
    for (int32_t k = 0; k < pool->count; k++) {
        // With last 3 and 32 records, oldest first visits 4, 5 up to 31, then 0 to 3; the other
        // order visits 3, 2, 1, 0, then 31 down to 4. Adding the count keeps the remainder from
        // going negative. Records not yet launched are skipped by the state test.
        const int32_t i = oldest_first ? (last + 1 + k) % pool->count : (last - k + pool->count) % pool->count;
        const SubSlot& s = pool->slots[i];
        if (s.active && s.vars[VAR_STATE].i == GROWING)
            draw(s);
    }
}

}  // namespace

// ---- the ring tunnel ----

void guardian8_ring_tunnel_create(Task* t)
{
    guardian8_child_start(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->sprite.width = t->sprite.height = float(TILE_PIXELS);
    t->depth = int16_t(object_depth_base - 1);
    t->z = float(t->depth);
    t->layer = 0;
    t->work[TUNNEL_WORK_COUNTDOWN] = 0;
    t->update_fn = guardian8_ring_tunnel_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_ring_tunnel_draw;
    // This function frees the pool in pointer slot 3, so TUNNEL_PTR_POOL must keep that number.
    t->destroy_fn = guardian8_destroy_free_pool_p3;
    for (int side = 0; side < 2; side++) {
        const Task* half = static_cast<const Task*>(t->ptrs[TUNNEL_PTR_LEFT + side]);
        // The serials have to be stored before half_of is used further down, because it compares
        // against them.
        t->work[TUNNEL_WORK_LEFT_SERIAL + side] = half ? int32_t(half->serial) : 0;
    }
    SubSlotPool* pool = task_subslot_pool_create(RINGS);
    t->ptrs[TUNNEL_PTR_POOL] = pool;
    if (!pool) {
        // A pool the heap cannot give: the tunnel shows nothing and ends.
        t->update_fn = [](Task*) { return false; };
        t->draw_fn = nullptr;
        return;
    }
    // Starting the records overwrites the global spawn position with 0, 0, so it is saved here and
    // put back after the loop.
    const TaskSpawnPos spawn = task_spawn_pos;
    for (int32_t i = 0; i < RINGS; i++) {
        world_spawn_at(0.0f, 0.0f);
        task_push_int(i);
        task_push_ptr(t);
        task_subslot_start(pool, guardian8_ring_init);
    }
    task_spawn_pos = spawn;
    guardian8_screen_base(t, t->x, t->y);
    RoomMap* room = guardian8_map_room(ROOM_RINGS);
    t->ptrs[TUNNEL_PTR_ROOM] = room;
    int32_t counts[3] = {0, 0, 0};
    guardian8_count_tile_kinds(room, counts);
    // The draw function multiplies this by the number of visible rings to announce its vertices,
    // so it must agree with the tiles that guardian8_draw_glow_tiles emits for one ring.
    t->work[TUNNEL_WORK_TILES] = counts[0];
    t->work[TUNNEL_WORK_VISIBLE] = 0;
    t->work[TUNNEL_WORK_LAST] = -1;
    t->floats[TUNNEL_FLOAT_RISE] = RISE_START;
    for (int side = 0; side < 2; side++)
        if (Task* half = half_of(t, side)) {
            // The halves get the same starting rise as the rings, and the update then writes one
            // shared value to both, so they come up in step.
            half->state = HALF_BACK;
            half->floats[HALF_FLOAT_RISE] = RISE_START;
        }
    world_spawn_at(0.0f, 0.0f);
    task_push_ptr(t);
    slot_spawn(int16_t(t->list + 1), guardian8_plume_drift_create);
}

// The order matters: launching first lets the new record turn from LAUNCHED to GROWING in this
// same update, and clearing the counter just before the run leaves it equal to the number of
// growing rings.
bool guardian8_ring_tunnel_update(Task* t)
{
    if (!guardian8_owner(t))
        return false;
    SubSlotPool* pool = pool_of(t, TUNNEL_PTR_POOL);
    launch_next(t, pool, TUNNEL_WORK_COUNTDOWN, TUNNEL_WORK_LAST, RING_EVERY);
    t->work[TUNNEL_WORK_VISIBLE] = 0;
    task_subslot_pool_run(pool);
    // The halves are written only while the tunnel rises. The final 0 still reaches them, because
    // the loop runs after the clamp; from then on their rise slot is left alone.
    if (t->state == RISING) {
        float& rise = t->floats[TUNNEL_FLOAT_RISE];
        rise -= RISE_STEP;
        if (rise < 0.0f) {
            rise = 0.0f;
            t->state = RISEN;
        }
        for (int side = 0; side < 2; side++)
            if (Task* half = half_of(t, side))
                half->floats[HALF_FLOAT_RISE] = rise;
    }
    return true;
}

void guardian8_ring_tunnel_draw(Task* t)
{
    const int32_t visible = t->work[TUNNEL_WORK_VISIBLE];
    const RoomMap* room = static_cast<const RoomMap*>(t->ptrs[TUNNEL_PTR_ROOM]);
    if (visible <= 0 || t->work[TUNNEL_WORK_TILES] <= 0)
        return;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    // The depth is saved because each ring draws through the tunnel's own z, which is changed per
    // ring below.
    const float rise = t->floats[TUNNEL_FLOAT_RISE], kept = t->z;
    gx_begin(GX_QUADS, uint32_t(t->work[TUNNEL_WORK_TILES]) * uint32_t(visible) * 4u);
    // Goes from the oldest and largest ring to the newest and smallest.
    each_growing(pool_of(t, TUNNEL_PTR_POOL), t->work[TUNNEL_WORK_LAST], true, [&](const SubSlot& ring) {
        const float scale = ring.floats[RING_FLOAT_SCALE];
        // There is no rotation, only scaling. The pivot moves by half the rise, from 820 at the
        // start to 580, while the tiles move by all of it, from 520 to 40.
        math_set_rotation_scale_about(0.0f, scale, RING_PIVOT_X, RING_PIVOT_Y + 0.5f * rise);
        const uint8_t grey = uint8_t(ring.vars[RING_VAR_GREY].i);
        sprite_set_colours(&t->sprite, grey, grey, grey, 255);
        // Depth follows size: a new ring at scale 0.5 lies 42 below the tunnel's depth, and one at
        // 1.7 reaches it.
        t->z = float(t->depth) - (RING_SCALE_END - scale) * RING_DEPTH_SPAN;
        // Without a room or its layers the start value is -1 and the loop draws nothing. Layers go
        // from the last to the first.
        for (int32_t l = (room && room->layers ? room->layer_count : 0) - 1; l >= 0; l--)
            guardian8_draw_glow_tiles(t, 0.0f, rise + RING_TILES_Y, &room->layers[l]);
    });
    gx_end();
    // Puts the texture factor, the stage preset and the tunnel's depth back, so that later draws
    // don't inherit the ring settings.
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_TEXTURE);
    t->z = kept;
}

// The record stays IDLE, neither counted nor drawn, until launch_next picks it; the launch then
// sets its growth, scale and grey anew.
void guardian8_ring_init(SubSlot* s)
{
    s->floats[RING_FLOAT_GROWTH] = RING_GROWTH_START;
    s->floats[RING_FLOAT_SCALE] = RING_SCALE;
    s->vars[RING_VAR_GREY].i = 0;
    s->vars[VAR_STATE].i = IDLE;
    s->update_fn = guardian8_ring_update;
}

// Only the paths that leave the record GROWING reach the counter at the end. IDLE records and a
// ring that has just outgrown its limit return early, which keeps the count equal to what
// each_growing hands out.
bool guardian8_ring_update(SubSlot* s)
{
    Task* tunnel = owner_of(s);
    switch (s->vars[VAR_STATE].i) {
    case LAUNCHED:
        // Records are reused, so a launch must reset what the last flight changed.
        s->vars[RING_VAR_GREY].i = 255;
        s->floats[RING_FLOAT_GROWTH] = RING_GROWTH;
        s->floats[RING_FLOAT_SCALE] = RING_SCALE;
        s->vars[VAR_STATE].i = GROWING;
        break;
    case GROWING: {
        float& growth = s->floats[RING_FLOAT_GROWTH];
        s->floats[RING_FLOAT_SCALE] += growth;
        growth = std::fmin(growth + RING_GROWTH_STEP, RING_GROWTH_MAX);
        if (s->floats[RING_FLOAT_SCALE] > RING_SCALE_END) {
            s->vars[VAR_STATE].i = IDLE;
            return true;
        }
        int32_t& grey = s->vars[RING_VAR_GREY].i;
        // Falls by 5 a frame from 255 to 0 in 51 updates, and the test keeps it from going below
        // 0, which the cast to uint8_t would wrap.
        grey = grey > GREY_STEP ? grey - GREY_STEP : 0;
        break;
    }
    default: return true;
    }
    tunnel->work[TUNNEL_WORK_VISIBLE]++;
    return true;
}

// ---- the plume drift ----

void guardian8_plume_drift_create(Task* t)
{
    const Task* tunnel = static_cast<const Task*>(t->ptrs[DRIFT_PTR_TUNNEL]);
    // The plumes get a depth two above that of the tunnel, which uses the base minus 1.
    t->depth = int16_t(object_depth_base + 1);
    t->z = float(t->depth);
    t->layer = PLUME_LAYER;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->orient = 0;
    t->life = 1;
    t->state = 0;
    t->anim_seq = PLUME_CELL;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[DRIFT_WORK_COUNTDOWN] = 0;
    // Stored so that the update notices when the tunnel has ended, even if its memory holds
    // another task by then.
    t->work[DRIFT_WORK_SERIAL] = tunnel ? int32_t(tunnel->serial) : 0;
    t->work[DRIFT_WORK_VISIBLE] = 0;
    t->work[DRIFT_WORK_LAST] = -1;
    t->floats[DRIFT_FLOAT_RISE] = 0.0f;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->update_fn = guardian8_plume_drift_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian8_plume_drift_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    SubSlotPool* pool = task_subslot_pool_create(PLUMES);
    t->ptrs[DRIFT_PTR_POOL] = pool;
    if (!pool) {
        t->update_fn = [](Task*) { return false; };
        t->draw_fn = nullptr;
        return;
    }
    // Saved and restored for the same reason as in the tunnel: the loop changes the global spawn
    // position.
    const TaskSpawnPos spawn = task_spawn_pos;
    for (int32_t i = 0; i < PLUMES; i++) {
        world_spawn_at(0.0f, 0.0f);
        task_push_int(i);
        task_push_ptr(t);
        task_subslot_start(pool, guardian8_plume_init);
    }
    task_spawn_pos = spawn;
}

bool guardian8_plume_drift_update(Task* t)
{
    const Task* tunnel = TaskRef(t->ptrs[DRIFT_PTR_TUNNEL], t->work[DRIFT_WORK_SERIAL]).get();
    // The drift has no end of its own; it lives exactly as long as its tunnel can be found.
    if (!tunnel)
        return false;
    SubSlotPool* pool = pool_of(t, DRIFT_PTR_POOL);
    launch_next(t, pool, DRIFT_WORK_COUNTDOWN, DRIFT_WORK_LAST, PLUME_EVERY);
    t->work[DRIFT_WORK_VISIBLE] = 0;
    task_subslot_pool_run(pool);
    // Taking over the tunnel's rise makes the plumes come up together with the rings.
    t->floats[DRIFT_FLOAT_RISE] = tunnel->floats[TUNNEL_FLOAT_RISE];
    return true;
}

void guardian8_plume_drift_draw(Task* t)
{
    const int32_t visible = t->work[DRIFT_WORK_VISIBLE];
    const AnimSet* set = anim_set_by_id(GUARDIAN8_SET_LAST_BODY);
    // The cell number is checked against the set before it is used as an index, so a missing or
    // shorter set draws nothing.
    if (visible <= 0 || !set || t->anim_seq >= set->cell_count)
        return;
    const AnimCell& cell = set->cells[t->anim_seq];
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    const float rise = t->floats[DRIFT_FLOAT_RISE];
    gx_begin(GX_QUADS, uint32_t(visible) * 4u);
    // Goes from the newest plume to the oldest, the reverse of the rings.
    each_growing(pool_of(t, DRIFT_PTR_POOL), t->work[DRIFT_WORK_LAST], false, [&](const SubSlot& plume) {
        // A plume's own position is only its drift since launch; the fixed origin and the current
        // rise are added here. Rotation and scale then turn about that same point.
        const float x = plume.x + PLUME_X, y = plume.y + rise + PLUME_Y;
        math_set_rotation_scale_about(plume.floats[PLUME_FLOAT_ANGLE], plume.floats[PLUME_FLOAT_SCALE], x, y);
        anim_draw_quad_snapped_rotated(&t->sprite, x, y, t->z, uint8_t(plume.vars[PLUME_VAR_ALPHA].i),
                                       uint16_t(plume.vars[PLUME_VAR_ORIENT].i));
    });
    gx_end();
}

void guardian8_plume_init(SubSlot* s)
{
    // The kind is tied to the index, so a record keeps its base scale, target and speed through
    // every launch. Index 7 gives kind 1: heading 10 degrees, about 2.0 sideways and 0.11 down per
    // frame.
    const PlumeKind& k = plume_kinds[s->ints[RECORD_INT_INDEX] % 6];
    s->floats[PLUME_FLOAT_ANGLE] = 0.0f;
    s->floats[PLUME_FLOAT_SCALE] = 1.0f;
    s->floats[PLUME_FLOAT_BASE] = k.base_scale;
    s->floats[PLUME_FLOAT_TARGET] = k.target;
    s->floats[PLUME_FLOAT_VX] = PLUME_SPEED_X * std::cos(k.heading * DEG);
    s->floats[PLUME_FLOAT_VY] = PLUME_SPEED_Y * std::sin(k.heading * DEG);
    s->vars[PLUME_VAR_ORIENT].i = k.mirrored ? SPRITE_MIRROR : 0;
    s->vars[PLUME_VAR_FADING].i = 0;
    s->vars[PLUME_VAR_ALPHA].i = 0;
    s->vars[VAR_STATE].i = IDLE;
    s->update_fn = guardian8_plume_update;
}

bool guardian8_plume_update(SubSlot* s)
{
    switch (s->vars[VAR_STATE].i) {
    case LAUNCHED:
        s->x = s->y = 0.0f;
        // Targets above 180 start from 360, so a target of 340 turns back by 20 degrees instead of
        // sweeping through 340.
        s->floats[PLUME_FLOAT_ANGLE] = s->floats[PLUME_FLOAT_TARGET] > 180.0f ? 360.0f : 0.0f;
        s->vars[PLUME_VAR_FADING].i = 0;
        s->vars[PLUME_VAR_ALPHA].i = 0;
        s->floats[PLUME_FLOAT_SCALE] = s->floats[PLUME_FLOAT_BASE];
        s->vars[VAR_STATE].i = GROWING;
        break;
    case GROWING: {
        float& angle = s->floats[PLUME_FLOAT_ANGLE];
        // Covers 1/80 of the remaining angle each frame, so the turn slows as it nears the target;
        // from 360 towards 340 the first step is a quarter of a degree.
        angle += (s->floats[PLUME_FLOAT_TARGET] - angle) * PLUME_TURN;
        s->floats[PLUME_FLOAT_SCALE] += PLUME_GROWTH;
        s->x += s->floats[PLUME_FLOAT_VX];
        s->y += s->floats[PLUME_FLOAT_VY];
        int32_t& alpha = s->vars[PLUME_VAR_ALPHA].i;
        // Alpha climbs by 5 to 255 in 51 updates, then drops by 1 each update, so the fade-out is
        // about five times as long as the fade-in.
        if (!s->vars[PLUME_VAR_FADING].i) {
            alpha += 5;
            if (alpha > 254)
                s->vars[PLUME_VAR_FADING].i = 1;
        } else if (--alpha < 1) {
            s->vars[VAR_STATE].i = IDLE;
            return true;
        }
        break;
    }
    default: return true;
    }
    // Reached just by plumes left GROWING, so the draw function can size its vertex batch from the
    // counter.
    owner_of(s)->work[DRIFT_WORK_VISIBLE]++;
    return true;
}
