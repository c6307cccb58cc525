/*
 * Runs a short burst as one task that owns a pool of sub-slots: the task itself is the fading
 * centre, and the sub-slots are the puffs that fly off it. A spawner sets the position and pushes
 * the depth; the create callback fills the task and starts the puffs, which keep the task's
 * pointer and serial. An update clears the task's quad count, runs the pool, where a puff still
 * visible adds one, and then adds one for the centre. The draw sizes its batch from that count, so
 * both must agree on what is visible. The task ends when nothing is counted.
 */
#include "effects/puff.h"

#include "core/drawq.h"
#include "world/objects.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "effects/sparks.h"
#include "player/player.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/slot.h"

namespace {

constexpr float FEET_X = 20.0f, FEET_Y = 45.0f;  // the middle of the bottom of the player's box
constexpr uint8_t CENTRE_FADE = 5;
constexpr float RIGHT_HEADING = 350.0f, LEFT_HEADING = 170.0f;
constexpr float HEADING_STEP = 0.625f;  // times a draw below 33
constexpr float SPEED = 2.0f;
constexpr float SPEED_STEP = 0.01875f;
constexpr int32_t FLYING_FRAMES = 10;
constexpr float FLYING_TURN = 1.85f;
constexpr float FADING_TURN = 1.25f;
constexpr float FADING_SLOWDOWN = 0.97f;
constexpr int32_t PUFF_FADE = 5;

// The first puff heads right for a draw below 10 of 0, 2, 5, 6 or 9.
constexpr bool first_heads_right[10] = {true, false, true, false, false, true, true, false, false, true};

void puff_count(SubSlot* s)
{
    static_cast<Task*>(s->ptrs[0])->work[FX_PUFF_WORK_QUADS]++;
}

// Moves along the heading and turns it: toward smaller headings for the puffs
// that head right (so both curl upward), each way round once.
void puff_move_and_turn(SubSlot* s, float turn)
{
    // The step follows the old heading, and the turn shapes the next step. y grows downward, so up
    // is 270: a right-hand puff sinks from about 360 toward it and a left-hand one climbs from
    // about 180. One correction is enough because a turn is under 2 degrees: 1.0 less 1.85 becomes
    // 359.15.
    float& heading = s->floats[FX_PUFF_FLOAT_HEADING];
    const float speed = s->floats[FX_PUFF_FLOAT_SPEED];
    s->x += speed * math_cos_deg(heading);
    s->y += speed * math_sin_deg(heading);
    if (s->vars[FX_PUFF_VAR_TURN].i == 1) {
        heading -= turn;
        if (heading < 0.0f)
            heading += 360.0f;
    } else {
        heading += turn;
        if (heading > 360.0f)
            heading -= 360.0f;
    }
}

}  // namespace

void fx_spawn_burst3(float x, float y, float depth)
{
    world_spawn_at(x, y);
    task_push_int(fx_whole(depth + 1.0f));
    slot_spawn(FX_PUFF_LIST, fx_burst3_create);
}

void fx_spawn_player_burst3()
{
    // Position and depth both come from the player, so without a valid reference there is no
    // burst.
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p)
        return;
    world_spawn_at(p->base_x + FEET_X, p->base_y + FEET_Y);
    task_push_int(p->depth + 1);
    slot_spawn(FX_PUFF_LIST, fx_burst3_create);
}

void fx_burst3_create(Task* t)
{
    t->depth = t->ints[FX_PUFF_INT_DEPTH];
    t->z = fx_depth_z(t->depth);
    t->layer = FX_PUFF_LAYER;
    t->state = FX_PUFF_CENTRE_FADING;
    sprite_init_on_system_texture1(&t->sprite);
    // The centre plus the three puffs, so the count already fits a draw that comes before the
    // first update.
    t->work[FX_PUFF_WORK_QUADS] = FX_PUFF_COUNT + 1;
    t->pause_mask = FX_PAUSE_HELD;
    t->life = 1;
    t->orient = 0;
    t->update_fn = fx_burst3_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = fx_burst3_draw;
    t->destroy_fn = obj_destroy_pool_and_slot;
    SubSlotPool* pool = task_subslot_pool_create(FX_PUFF_COUNT);
    t->ptrs[FX_PUFF_PTR_POOL] = pool;
    // The chosen side gets two puffs and the other side one: a first of 1 gives right, left,
    // right.
    const int32_t first = first_heads_right[rng_below(10)] ? 1 : 0;
    for (int32_t side : {first, 1 - first, first}) {
        world_spawn_at(t->x, t->y);
        task_push_int(side);
        task_push_ptr(t);
        task_subslot_start(pool, fx_burst3_puff_init);
    }
}

void fx_burst3_puff_init(SubSlot* s)
{
    s->t.i = FX_PUFF_FLYING;
    s->vars[FX_PUFF_VAR_FRAMES].i = 0;
    s->vars[FX_PUFF_VAR_ALPHA].i = 255;
    const Task* burst = static_cast<const Task*>(s->ptrs[0]);
    s->vars[FX_PUFF_VAR_SERIAL].u = burst ? burst->serial : 0;
    float& heading = s->floats[FX_PUFF_FLOAT_HEADING];
    if (s->ints[FX_PUFF_INT_SIDE] == 1) {
        s->vars[FX_PUFF_VAR_TURN].i = 1;
        // The draw runs from 0 to 32, which spreads the heading over 350 to 370, ten degrees
        // either side of level: a draw of 24 gives 365, wrapped to 5. The left side gets 170 to
        // 190 and needs no wrap.
        heading = RIGHT_HEADING + float(rng_below(33)) * HEADING_STEP;
        if (heading > 360.0f)
            heading -= 360.0f;
    } else {
        s->vars[FX_PUFF_VAR_TURN].i = 0;
        heading = LEFT_HEADING + float(rng_below(33)) * HEADING_STEP;
    }
    s->floats[FX_PUFF_FLOAT_SPEED] = SPEED + float(rng_below(33)) * SPEED_STEP;
    s->update_fn = fx_burst3_puff_update;
    s->destroy_fn = nullptr;
}

bool fx_burst3_puff_update(SubSlot* s)
{
    // The pointer alone could lead to another task that has taken over the record, so the serial
    // is compared too. puff_count writes through the same pointer and relies on this test.
    if (!TaskRef(s->ptrs[0], s->vars[FX_PUFF_VAR_SERIAL].i).alive())
        return false;
    switch (s->t.i) {
    case FX_PUFF_FLYING:
        // The eleventh update switches the state but still makes a full flying step, so the flight
        // turns the puff by 11 times 1.85, or 20.35 degrees.
        if (s->vars[FX_PUFF_VAR_FRAMES].i < FLYING_FRAMES)
            s->vars[FX_PUFF_VAR_FRAMES].i++;
        else
            s->t.i = FX_PUFF_FADING;
        puff_move_and_turn(s, FLYING_TURN);
        puff_count(s);
        break;
    case FX_PUFF_FADING: {
        int32_t& alpha = s->vars[FX_PUFF_VAR_ALPHA].i;
        // From 255, fifty updates take 5 each and leave 5; the next one finishes the puff. It adds
        // no quad in that update, and the draw skips the finished state, which keeps count and
        // batch equal.
        if (alpha <= PUFF_FADE) {
            alpha = 0;
            s->t.i = FX_PUFF_FINISHED;
            break;
        }
        alpha -= PUFF_FADE;
        s->floats[FX_PUFF_FLOAT_SPEED] *= FADING_SLOWDOWN;
        puff_move_and_turn(s, FADING_TURN);
        puff_count(s);
        break;
    }
    default:
        break;
    }
    return true;
}

bool fx_burst3_update(Task* t)
{
    // Must come before the pool runs, because the puffs only ever add to it.
    t->work[FX_PUFF_WORK_QUADS] = 0;
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[FX_PUFF_PTR_POOL]));
    if (t->state != FX_PUFF_CENTRE_FADING)
        return t->work[FX_PUFF_WORK_QUADS] != 0;
    const uint8_t alpha = fx_alpha(t);
    if (alpha > 0) {
        // The centre still counts a quad in the update that brings its alpha to 0; the next one
        // finds 0 and changes the state. The clamp keeps an alpha below 5 from wrapping round in 8
        // bits.
        fx_set_alpha(t, uint8_t(alpha < CENTRE_FADE ? 0 : alpha - CENTRE_FADE));
        t->work[FX_PUFF_WORK_QUADS]++;
    } else {
        fx_set_alpha(t, 0);
        t->state = FX_PUFF_CENTRE_GONE;
    }
    return true;
}

void fx_burst3_draw(Task* t)
{
    const int32_t quads = t->work[FX_PUFF_WORK_QUADS];
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[FX_PUFF_PTR_POOL]);
    const AnimCell* puff = fx_cell(FX_EFFECT2_SET, FX_PUFF_CELL);
    const AnimCell* centre = fx_cell(FX_EFFECT2_SET, FX_PUFF_CENTRE_CELL);
    if (quads < 1 || !pool || !puff || !centre)
        return;
    float sx, sy;
    fx_view_scroll(t, sx, sy);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(FX_BLEND_ADDITIVE);
    // The batch announces four vertices a quad in advance, so the loop stops at that number and
    // the centre is drawn only if there is room left.
    gx_begin(GX_QUADS, uint32_t(quads) * 4u);
    int32_t emitted = 0;
    sprite_set_uv_rect(&t->sprite, puff->x, puff->y, puff->width, puff->height);
    for (int32_t i = 0; i < pool->count && emitted < quads; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i == FX_PUFF_FINISHED)
            continue;
        const float px = s.x - sx, py = s.y - sy;
        math_set_rotation_about(s.floats[FX_PUFF_FLOAT_HEADING], px, py);
        float left = px - puff->width * 0.5f, top = py - puff->height * 0.5f;
        anim_snap_to_pixel(left, top);
        sprite_emit_quad_transformed(&t->sprite, left, top, t->z, uint8_t(s.vars[FX_PUFF_VAR_ALPHA].i), 0);
        emitted++;
    }
    if (t->state == FX_PUFF_CENTRE_FADING && emitted < quads) {
        sprite_set_uv_rect(&t->sprite, centre->x, centre->y, centre->width, centre->height);
        float left = t->x - sx - centre->width * 0.5f, top = t->y - sy - centre->height * 0.5f;
        anim_snap_to_pixel(left, top);
        sprite_emit_quad(&t->sprite, left, top, t->z, fx_alpha(t), 0);
    }
    gx_end();
}
