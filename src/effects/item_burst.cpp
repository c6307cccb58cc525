/*
 * Runs a used item's picture and its ring of particles as one task with a sub-slot pool. The
 * spawner places it beside the player, creation fills the pool, and each update runs the particles
 * before moving the picture. Particles still showing add themselves to a counter in the burst's
 * work slots; the draw uses it as its triangle count, and the update uses it to decide when the
 * burst is over. Particle positions are offsets from the burst, so the ring's centre travels with
 * the picture for as long as that flies.
 */
#include "effects/item_burst.h"

#include <cmath>

#include "core/drawq.h"
#include "world/objects.h"
#include "core/subslot.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "player/player.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/slot.h"

namespace {

struct ItemBurstKind {
    uint16_t cell;  // of set 3; 0 shows no picture
    float offset_x, offset_y;
    int32_t particles;
    uint8_t red, green, blue;
};
// Kinds 0 and 1; every other kind shows the particles only.
constexpr ItemBurstKind item_burst_kinds[3] = {
    {21, -8.0f, -8.0f, 18, 240, 170, 60},
    {23, -9.0f, -10.0f, 30, 220, 220, 220},
    {0, 0.0f, 0.0f, 24, 200, 200, 255},
};

constexpr float THROW_X = 4.0f;
constexpr float THROW_Y = -5.0f;
constexpr float THROW_GRAVITY = 0.25f;
constexpr int32_t PICTURE_FADE_FROM = 6;
constexpr uint8_t PICTURE_FADE_STEP = 15;
constexpr float PLAYER_SIDE_X[2] = {30.0f, 10.0f};  // side 0 faces right
constexpr float PLAYER_Y = 16.0f;

constexpr float PARTICLE_ANGLE_STEP = 11.25f;  // degrees, times a draw of 0..31
constexpr float PARTICLE_RADIUS = 40.0f;
// With a draw of 0 to 31 the target radius lies between 40 and about 88.4.
constexpr float PARTICLE_RADIUS_STEP = 1.5625f;
constexpr float PARTICLE_EASE = 0.025f;
constexpr int32_t PARTICLE_FULL_FRAMES = 11;
constexpr int32_t PARTICLE_FADE_STEP = 15;

// Any kind but 0 and 1, negative ones included, maps to the last entry, so the table is never
// indexed out of range.
const ItemBurstKind& burst_kind(int32_t kind)
{
    return item_burst_kinds[kind == 0 ? 0 : kind == 1 ? 1 : 2];
}

}  // namespace

// Does nothing without a valid player. The position is taken once, so the burst does not follow
// the player afterwards.
void fx_spawn_player_item_burst(int32_t kind)
{
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p)
        return;
    const int32_t side = player_state.facing ? 0 : 1;
    world_spawn_at(p->base_x + PLAYER_SIDE_X[side], p->base_y + PLAYER_Y);
    task_push_int(kind);
    task_push_int(side);
    slot_spawn(FX_ITEM_BURST_LIST, fx_item_burst_create);
}

void fx_item_burst_create(Task* t)
{
    const int32_t kind = t->ints[FX_ITEM_BURST_INT_KIND];
    const ItemBurstKind& k = burst_kind(kind);
    t->anim_seq = k.cell;
    t->floats[FX_ITEM_BURST_FLOAT_OFFSET_X] = k.offset_x;
    t->floats[FX_ITEM_BURST_FLOAT_OFFSET_Y] = k.offset_y;
    // Thrown backwards: side 0, facing right, flies left, and side 1 flies right.
    t->floats[FX_ITEM_BURST_FLOAT_VX] = t->ints[FX_ITEM_BURST_INT_SIDE] == 1 ? THROW_X : -THROW_X;
    t->floats[FX_ITEM_BURST_FLOAT_VY] = THROW_Y;
    t->work[FX_ITEM_BURST_WORK_RED] = k.red;
    t->work[FX_ITEM_BURST_WORK_RED + 1] = k.green;
    t->work[FX_ITEM_BURST_WORK_RED + 2] = k.blue;
    t->work[FX_ITEM_BURST_WORK_FRAMES] = 0;
    t->work[FX_ITEM_BURST_WORK_COUNTED] = 0;
    // A kind without a picture starts in the waiting state, so it never moves and its ring stays
    // where it was spawned.
    t->state = k.cell ? FX_ITEM_BURST_FLYING : FX_ITEM_BURST_WAITING;
    // Every kind keeps the sheet in its sprite: the draw binds it again after the particles.
    sprite_init_on_system_texture0(&t->sprite);
    t->depth = foreground_depth;
    t->z = fx_depth_z(t->depth);
    t->layer = 0;
    t->pause_mask = FX_PAUSE_HELD;
    t->life = 0;
    t->orient = 0;
    t->update_fn = fx_item_burst_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_item_burst_draw;
    t->destroy_fn = obj_destroy_pool_and_slot;
    SubSlotPool* pool = task_subslot_pool_create(k.particles);
    t->ptrs[FX_ITEM_BURST_PTR_POOL] = pool;
    // Each particle gets the burst's pointer in ptrs[0], through which it reports itself every
    // frame.
    for (int32_t i = 0; i < k.particles; i++) {
        world_spawn_at(0.0f, 0.0f);
        task_push_ptr(t);
        task_push_int(kind);
        task_subslot_start(pool, fx_item_burst_particle_init);
    }
}

// Sets one of 32 evenly spaced directions, a size and a target radius. Particles may share a
// direction, as the draws are independent.
void fx_item_burst_particle_init(SubSlot* s)
{
    const int32_t a = fx_draw_masked(31);
    s->floats[FX_ITEM_PARTICLE_FLOAT_DIRECTION] = float(a) * PARTICLE_ANGLE_STEP * FX_DEG_TO_RAD;
    // Of ten equally likely draws, two give size 3, three give size 2 and five give size 1.
    switch (rng_below(10)) {
    case 1:
    case 5:
        s->floats[FX_ITEM_PARTICLE_FLOAT_SIZE] = 3.0f;
        break;
    case 3:
    case 4:
    case 7:
        s->floats[FX_ITEM_PARTICLE_FLOAT_SIZE] = 2.0f;
        break;
    default:
        s->floats[FX_ITEM_PARTICLE_FLOAT_SIZE] = 1.0f;
        break;
    }
    s->floats[FX_ITEM_PARTICLE_FLOAT_TARGET] = PARTICLE_RADIUS + PARTICLE_RADIUS_STEP * float(fx_draw_masked(31));
    s->floats[FX_ITEM_PARTICLE_FLOAT_RADIUS] = 0.0f;
    s->t.i = FX_ITEM_PARTICLE_FULL;
    s->vars[FX_ITEM_PARTICLE_VAR_TIMER].i = 0;
    s->vars[FX_ITEM_PARTICLE_VAR_ALPHA].i = 255;
    s->update_fn = fx_item_burst_particle_update;
    s->destroy_fn = nullptr;
}

// Keeps full alpha for 11 updates, then fades over 17, since 255 is 17 steps of 15. The next
// update marks the particle finished; it still returns true and keeps its slot, so others must go
// by the state.
bool fx_item_burst_particle_update(SubSlot* s)
{
    Task* burst = static_cast<Task*>(s->ptrs[0]);
    int32_t& alpha = s->vars[FX_ITEM_PARTICLE_VAR_ALPHA].i;
    if (s->t.i == FX_ITEM_PARTICLE_FULL) {
        // Counted in exactly the updates after which the draw will accept the particle. Counting
        // and drawing conditions must change together.
        burst->work[FX_ITEM_BURST_WORK_COUNTED]++;
        if (++s->vars[FX_ITEM_PARTICLE_VAR_TIMER].i >= PARTICLE_FULL_FRAMES)
            s->t.i = FX_ITEM_PARTICLE_FADING;
    } else if (s->t.i == FX_ITEM_PARTICLE_FADING) {
        if (alpha <= 0) {
            s->t.i = FX_ITEM_PARTICLE_FINISHED;
        } else {
            alpha -= PARTICLE_FADE_STEP;
            burst->work[FX_ITEM_BURST_WORK_COUNTED]++;
        }
    }
    if (s->t.i < FX_ITEM_PARTICLE_FINISHED) {
        float& radius = s->floats[FX_ITEM_PARTICLE_FLOAT_RADIUS];
        // Covers 2.5 percent of the remaining way each frame, fast at first and then slower. After
        // its 28 moving frames a particle is about halfway, so a target of 80 is left at roughly
        // 41.
        radius += (s->floats[FX_ITEM_PARTICLE_FLOAT_TARGET] - radius) * PARTICLE_EASE;
        const float direction = s->floats[FX_ITEM_PARTICLE_FLOAT_DIRECTION];
        s->x = radius * std::cos(direction);
        s->y = radius * std::sin(direction);
    }
    return true;
}

bool fx_item_burst_update(Task* t)
{
    // Must be cleared before the pool runs, because the particles only add to it.
    t->work[FX_ITEM_BURST_WORK_COUNTED] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[FX_ITEM_BURST_PTR_POOL]));
    // Once the picture is gone, the burst lives for as long as a particle was counted in this
    // frame.
    if (t->state != FX_ITEM_BURST_FLYING)
        return t->work[FX_ITEM_BURST_WORK_COUNTED] != 0;
    // The picture keeps its alpha for five updates and starts to fade on the sixth.
    if (++t->work[FX_ITEM_BURST_WORK_FRAMES] >= PICTURE_FADE_FROM) {
        const uint8_t alpha = fx_alpha(t);
        if (alpha == 0) {
            // Cell 0 tells the draw to skip the picture while the particles go on.
            t->anim_seq = 0;
            t->state = FX_ITEM_BURST_WAITING;
        } else {
            fx_set_alpha(t, uint8_t(alpha < PICTURE_FADE_STEP ? 0 : alpha - PICTURE_FADE_STEP));
        }
    }
    t->x += t->floats[FX_ITEM_BURST_FLOAT_VX];
    t->y += t->floats[FX_ITEM_BURST_FLOAT_VY];
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    const float px = t->x - sx, py = t->y - sy;
    // Leaving the 640 by 480 screen ends the picture early. The position then stops changing, so
    // the remaining particles finish around that point.
    if (px < 0.0f || px > 640.0f || py < 0.0f || py > 480.0f) {
        t->anim_seq = 0;
        t->state = FX_ITEM_BURST_WAITING;
    }
    // Added after the move, so the first step is the full -5. The picture climbs 52.5 in 20
    // frames, hangs for one and then falls.
    t->floats[FX_ITEM_BURST_FLOAT_VY] += THROW_GRAVITY;
    return true;
}

void fx_item_burst_draw(Task* t)
{
    if (t->anim_seq != 0) {
        gx_set_blend_preset(FX_BLEND_NORMAL);
        anim_draw_cell(FX_ITEM_PICTURE_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f,
                       t->floats[FX_ITEM_BURST_FLOAT_OFFSET_X], t->floats[FX_ITEM_BURST_FLOAT_OFFSET_Y]);
    }
    const int32_t counted = t->work[FX_ITEM_BURST_WORK_COUNTED];
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[FX_ITEM_BURST_PTR_POOL]);
    // With nothing counted no primitive is opened, and the blend and texture stage are left alone.
    if (counted < 1 || !pool)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    const float cx = t->x - sx, cy = t->y - sy;
    const uint8_t red = uint8_t(t->work[FX_ITEM_BURST_WORK_RED]);
    const uint8_t green = uint8_t(t->work[FX_ITEM_BURST_WORK_RED + 1]);
    const uint8_t blue = uint8_t(t->work[FX_ITEM_BURST_WORK_RED + 2]);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    gx_set_texture_stage_preset(FX_STAGE_COLOUR_ONLY);
    // The vertex count is announced before the pool is walked, so the loop must emit three
    // vertices for each counted particle.
    gx_begin(GX_TRIANGLES, uint32_t(counted) * 3u);
    int32_t emitted = 0;
    for (int32_t i = 0; i < pool->count && emitted < counted; i++) {
        const SubSlot& s = pool->slots[i];
        // Finished particles stay active in the pool, so the active flag alone is not enough.
        if (!s.active || s.t.i >= FX_ITEM_PARTICLE_FINISHED)
            continue;
        const float x = cx + s.x, y = cy + s.y, size = s.floats[FX_ITEM_PARTICLE_FLOAT_SIZE];
        const uint8_t alpha = uint8_t(s.vars[FX_ITEM_PARTICLE_VAR_ALPHA].i);
        // The triangle points down and spans twice the size each way: size 3 gives 6 by 6.
        const float xs[3] = {x - size, x + size, x};
        const float ys[3] = {y - size, y - size, y + size};
        for (int v = 0; v < 3; v++) {
            gx_vertex_pos(xs[v], ys[v], t->z);
            gx_vertex_colour(alpha, red, green, blue);
            gx_vertex_uv(0.0f, 0.0f);
        }
        emitted++;
    }
    gx_end();
    // Puts the textured stage back, since later drawing would otherwise show colours only.
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
}
