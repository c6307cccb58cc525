// Guardian 4's ledges: rows of eight blocks sticking out of the shaft's walls,
// moved down by the shaft's whole-pixel step and sent back up 640 px, whole
// again, once they leave the screen. A heavy player-weapon box crumbles the
// whole blocks it covers from the free end inward; the ledge's solid box covers
// the whole blocks next to the wall.
#include "guardians/guardian4/guardian4.h"

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/solid.h"

namespace {

// Runs one ledge as a task with a pool of eight blocks. Update moves the ledge and then runs the
// blocks, which count themselves into the ledge's drawn and whole totals. Post-update turns the
// whole total into a solid box, queue-draw tests the player's published boxes and sets blocks
// crumbling, and draw emits a quad for each block still shown. A strike reaches the totals, and so
// the solid box, only when the blocks next run. That box needs the whole blocks to form an
// unbroken run from the wall, which striking from the free end inward preserves.
enum : int32_t {
    BLEND_ALPHA = 2,
    SOLID_LEDGE = 11,
    HEAVY_ABOVE = 99,
    PUBLISHED_PLAYER_ATTACK = 5,  // the player's weapons in the published lists
    FIRST_BREAK_CELL = 61,
    LAST_BREAK_CELL = 63,
    CELL_NEAR_WALL = 60,
    CELL_FREE_END = 53,
    BREAK_STEP_FRAMES = 5,  // a step lasts while the timer has not passed this
    BREAK_STEPS = 4,
};

// The hit width is one pixel less than the block pitch, so the hit areas of neighbouring blocks do
// not touch.
constexpr float BLOCK_W = 20.0f, BLOCK_H = 20.0f, BLOCK_HIT_W = 19.0f;
constexpr float CYCLE = 640.0f, SCREEN_BOTTOM = 480.0f, ABOVE_SCREEN = -30.0f;
constexpr float FALL_STEP = 0.125f;

Task* ledge_of(SubSlot* b)
{
    return static_cast<Task*>(b->ptrs[GUARDIAN4_BLOCK_PTR_LEDGE]);
}

SubSlotPool* blocks_of(const Task* t)
{
    return static_cast<SubSlotPool*>(t->ptrs[GUARDIAN4_LEDGE_PTR_POOL]);
}

int32_t& var(SubSlot& b, int n)
{
    return b.vars[n].i;
}

bool whole(const SubSlot& b)
{
    return b.active && b.vars[GUARDIAN4_BLOCK_VAR_STATE].i == GUARDIAN4_BLOCK_WHOLE;
}

// Where a cell is drawn from the block's place.
void cell_offset(int32_t frame, bool right_side, float& dx, float& dy)
{
    dx = 0.0f;
    dy = -4.0f;
    if (frame == CELL_FREE_END)
        return;
    if (frame == FIRST_BREAK_CELL) {
        dy = -17.0f;
        return;
    }
    if (frame == FIRST_BREAK_CELL + 1 || frame == LAST_BREAK_CELL) {
        dy = -20.0f;
        return;
    }
    // Cells 54 to 60 get here. On the right side they shift 10 pixels left, while the free-end and
    // break cells keep a dx of 0 on both sides.
    dx = right_side ? -10.0f : 0.0f;
}

// One heavy box against the blocks, from the free end inward: it stops at the
// first whole block it does not touch.
void strike(Task* t, const HitBox& box, float sx, float sy)
{
    SubSlotPool* pool = blocks_of(t);
    // The highest slot is taken as the free end, so slot order has to match block index. A missing
    // pool gives a start of -1 and the loop does not run.
    for (int i = (pool ? pool->count : 0) - 1; i >= 0; i--) {
        SubSlot& b = pool->slots[i];
        if (!whole(b))
            continue;
        // Returning here, not continuing, keeps a box that touches only inner blocks from breaking
        // them behind an untouched outer one. A gap like that would make the whole count useless
        // for placing the solid box.
        if (!math_rects_overlap(b.x + sx, sy, BLOCK_HIT_W, BLOCK_H, box.x, box.y, box.width, box.height))
            return;
        var(b, GUARDIAN4_BLOCK_VAR_STATE) = GUARDIAN4_BLOCK_CRUMBLING;
    }
}

}  // namespace

void guardian4_ledge_create(Task* t)
{
    const Task* shaft = static_cast<Task*>(t->ptrs[GUARDIAN4_LEDGE_PTR_SHAFT]);
    t->depth = object_depth_base + 3;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->update_fn = guardian4_ledge_update;
    t->post_update_fn = guardian4_ledge_post_update;
    t->queue_draw_fn = guardian4_ledge_queue_draw;
    t->draw_fn = guardian4_ledge_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->after_hit_fn = nullptr;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->life = 1;
    t->state = GUARDIAN4_LEDGE_STEADY;
    t->anim_seq = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[0] = 0;
    t->work[GUARDIAN4_LEDGE_WORK_SHAFT_SERIAL] = shaft ? int32_t(shaft->serial) : 0;
    t->work[GUARDIAN4_LEDGE_WORK_DRAWN] = t->work[GUARDIAN4_LEDGE_WORK_WHOLE] = 0;
    const int32_t side = t->ints[GUARDIAN4_LEDGE_INT_SIDE];
    t->orient = side == 0 ? SPRITE_MIRROR : 0;

    SubSlotPool* pool = task_subslot_pool_create(GUARDIAN4_LEDGE_BLOCKS);
    t->ptrs[GUARDIAN4_LEDGE_PTR_POOL] = pool;
    // The spawn position is shared, so it is saved, held at zero while the blocks start, and put
    // back afterwards.
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = task_spawn_pos.y = 0.0f;
    for (int i = 0; i < GUARDIAN4_LEDGE_BLOCKS; i++) {
        task_push_ptr(t);
        // Side goes before index because the block reads them back as ints 0 and 1.
        task_push_int(side);
        task_push_int(i);
        task_subslot_start(pool, guardian4_ledge_block_init);
    }
    task_spawn_pos = spawn;
}

void guardian4_ledge_block_init(SubSlot* b)
{
    const int32_t i = b->ints[GUARDIAN4_BLOCK_INT_INDEX];
    // Index 0 is next to the wall on both sides: left blocks run from 0 to 140, right blocks from
    // 140 down to 0.
    b->x = b->ints[GUARDIAN4_BLOCK_INT_SIDE] == 0 ? BLOCK_W * float(i) : 140.0f - BLOCK_W * float(i);
    b->y = 0.0f;
    var(*b, GUARDIAN4_BLOCK_VAR_STATE) = GUARDIAN4_BLOCK_WHOLE;
    b->vars[GUARDIAN4_BLOCK_VAR_FALL].f = 0.0f;
    var(*b, GUARDIAN4_BLOCK_VAR_TIMER) = var(*b, GUARDIAN4_BLOCK_VAR_STEP) = 0;
    // Index 0 takes cell 60 and index 7 takes cell 53, the free-end cell. The base frame keeps
    // this value so that a wrap can restore it after the break cells have replaced the current
    // frame.
    var(*b, GUARDIAN4_BLOCK_VAR_BASE_FRAME) = CELL_NEAR_WALL - i;
    var(*b, GUARDIAN4_BLOCK_VAR_FRAME) = CELL_NEAR_WALL - i;
    const Task* ledge = ledge_of(b);
    var(*b, GUARDIAN4_BLOCK_VAR_LEDGE_SERIAL) = ledge ? int32_t(ledge->serial) : 0;
    b->update_fn = guardian4_ledge_block_update;
}

bool guardian4_ledge_update(Task* t)
{
    const Task* shaft = guardian4_shaft_of(t, GUARDIAN4_LEDGE_PTR_SHAFT, GUARDIAN4_LEDGE_WORK_SHAFT_SERIAL);
    if (!shaft)
        return false;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    t->y += float(shaft->work[GUARDIAN4_SHAFT_WORK_STEP]);
    if (t->y - sy > SCREEN_BOTTOM) {
        t->state = GUARDIAN4_LEDGE_WRAPPED;
        // Subtracting the full cycle keeps the overshoot: a ledge at screen height 483 goes to
        // -157, not to a fixed place, so its spacing from other ledges survives the wrap.
        t->y -= CYCLE;
    }
    // Cleared before the pool runs, since each block adds itself; otherwise the totals would grow
    // from frame to frame.
    t->work[GUARDIAN4_LEDGE_WORK_DRAWN] = t->work[GUARDIAN4_LEDGE_WORK_WHOLE] = 0;
    task_subslot_pool_run(blocks_of(t));
    // The wrapped state lasts for exactly one pool run. Cleared earlier, the blocks would miss
    // their reset; left set, they would be made whole again on each update.
    t->state = GUARDIAN4_LEDGE_STEADY;
    return true;
}

bool guardian4_ledge_block_update(SubSlot* b)
{
    Task* t = ledge_of(b);
    // The reset comes before the switch, so a block that was gone is counted as whole in this same
    // run.
    if (t->state == GUARDIAN4_LEDGE_WRAPPED) {
        b->vars[GUARDIAN4_BLOCK_VAR_FALL].f = 0.0f;
        var(*b, GUARDIAN4_BLOCK_VAR_TIMER) = 0;
        b->y = 0.0f;
        var(*b, GUARDIAN4_BLOCK_VAR_FRAME) = var(*b, GUARDIAN4_BLOCK_VAR_BASE_FRAME);
        var(*b, GUARDIAN4_BLOCK_VAR_STEP) = 0;
        var(*b, GUARDIAN4_BLOCK_VAR_STATE) = GUARDIAN4_BLOCK_WHOLE;
    }
    switch (var(*b, GUARDIAN4_BLOCK_VAR_STATE)) {
    case GUARDIAN4_BLOCK_WHOLE:
        t->work[GUARDIAN4_LEDGE_WORK_DRAWN]++;
        t->work[GUARDIAN4_LEDGE_WORK_WHOLE]++;
        break;
    case GUARDIAN4_BLOCK_CRUMBLING: {
        int32_t& timer = var(*b, GUARDIAN4_BLOCK_VAR_TIMER);
        // Each step takes six updates, as the timer must reach 6 to pass 5. Steps 1 to 3 show
        // cells 61 to 63 and step 4 removes the block, 24 updates after crumbling began. Until the
        // first step the block keeps its ordinary cell.
        if (++timer > BREAK_STEP_FRAMES) {
            timer = 0;
            const int32_t step = ++var(*b, GUARDIAN4_BLOCK_VAR_STEP);
            if (step >= BREAK_STEPS) {
                var(*b, GUARDIAN4_BLOCK_VAR_STATE) = GUARDIAN4_BLOCK_GONE;
                break;
            }
            var(*b, GUARDIAN4_BLOCK_VAR_FRAME) = FIRST_BREAK_CELL - 1 + step;
        }
        t->work[GUARDIAN4_LEDGE_WORK_DRAWN]++;
        float& fall = b->vars[GUARDIAN4_BLOCK_VAR_FALL].f;
        // The speed grows before it is applied, so the block's offset from the ledge runs -0.125,
        // -0.375, -0.75 and so on.
        fall += FALL_STEP;
        b->y -= fall;
        break;
    }
    default:
        break;
    }
    return true;
}

void guardian4_ledge_post_update(Task* t)
{
    const int32_t n = t->work[GUARDIAN4_LEDGE_WORK_WHOLE];
    if (n < 1)
        return;
    const Task* shaft = guardian4_shaft_of(t, GUARDIAN4_LEDGE_PTR_SHAFT, GUARDIAN4_LEDGE_WORK_SHAFT_SERIAL);
    obj_refresh_scroll(t);
    const float d = t->y - t->draw_y;
    if (!(d > ABOVE_SCREEN && d < guardian4_ledge_limit(shaft)))
        return;
    const float x0 = t->x - t->draw_x - 10.0f;
    // On the right side the box starts further in by the width of the lost blocks. With five
    // whole, it starts 60 pixels later and is 119 wide, reaching 10 pixels before the first
    // remaining block and 9 past the last.
    const float x = t->ints[GUARDIAN4_LEDGE_INT_SIDE] == 0 ? x0 : x0 + float(GUARDIAN4_LEDGE_BLOCKS - n) * BLOCK_W;
    coll_solidbox_add(x, d, float(n) * BLOCK_W + 19.0f, BLOCK_H, 0.0f, 0.0f, 0.0f, t, 0.0f,
                      shaft ? shaft->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] : 0.0f, SOLID_LEDGE);
}

void guardian4_ledge_queue_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Published before the result is read, so that the loop below sees the current lists. A null
    // list ends the loop at once.
    hitbox_publish_lists();
    const CollQueryResult* r = coll_result();
    const auto* boxes = static_cast<const HitBox*>(r->ref[PUBLISHED_PLAYER_ATTACK]);
    for (int i = 0; boxes && i < r->word[PUBLISHED_PLAYER_ATTACK]; i++)
        if (boxes[i].value > HEAVY_ABOVE)
            strike(t, boxes[i], sx, sy);
    drawq_enqueue_self(t);
}

void guardian4_ledge_draw(Task* t)
{
    SubSlotPool* pool = blocks_of(t);
    const AnimSet* set = anim_set_by_id(GUARDIAN4_SET_REAR);
    if (t->work[GUARDIAN4_LEDGE_WORK_DRAWN] < 1 || !pool || !set || !set->cells)
        return;
    // A set without a block's cell draws that block not at all.
    const auto shown = [&](const SubSlot& b) {
        const int32_t frame = b.vars[GUARDIAN4_BLOCK_VAR_FRAME].i;
        return b.active && b.vars[GUARDIAN4_BLOCK_VAR_STATE].i != GUARDIAN4_BLOCK_GONE && frame >= 0 &&
               frame < set->cell_count;
    };
    // Counted first because gx_begin is told the vertex count up front. Both passes must use the
    // same test, or the quads emitted would not match that count.
    uint32_t drawn = 0;
    for (int i = 0; i < pool->count; i++)
        drawn += shown(pool->slots[i]);
    if (drawn == 0)
        return;
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    const bool right_side = t->ints[GUARDIAN4_LEDGE_INT_SIDE] != 0;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ALPHA);
    gx_begin(GX_QUADS, drawn * 4u);
    for (int i = 0; i < pool->count; i++) {
        SubSlot& b = pool->slots[i];
        if (!shown(b))
            continue;
        const int32_t frame = var(b, GUARDIAN4_BLOCK_VAR_FRAME);
        const AnimCell& cell = set->cells[frame];
        sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
        float dx, dy;
        cell_offset(frame, right_side, dx, dy);
        float x = b.x + sx + dx, y = b.y + sy + dy;
        // Snapped after the cell offset and scroll are added, so it is the final position that
        // lands on a pixel, and the transform below is set about that same point.
        anim_snap_to_pixel(x, y);
        math_set_rotation_scale_about(0.0f, 1.0f, x, y);
        sprite_emit_quad(&t->sprite, x, y, t->z, t->sprite.corner_colours[0][3], t->orient);
    }
    gx_end();
}
