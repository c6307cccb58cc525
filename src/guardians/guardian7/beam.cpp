// Guardian 7's beam, fired from an arm segment's tip: it charges, grows from the
// tip until it leaves the screen or strikes terrain, holds while its segment's
// cool-down runs, then detaches and flies on while its tail catches up; where it
// strikes terrain a short impact of rising sparks. Its chain of contact boxes is
// also the final guardian's spit beam's.
#include "guardians/guardian7/guardian7.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {
// Box centres lie 10 px apart while a box is 7 px wide, so a horizontal beam has 3 px between
// neighbouring boxes. A larger step widens those gaps.
constexpr float BEAM_BOX_STEP = 10.0f;
constexpr float BEAM_BOX_WIDTH = 7.0f;
constexpr float BEAM_BOX_HEIGHT = 8.0f;
constexpr float BEAM_BOX_HALF = 4.0f;

void beam_box(Task* t, float x, float y)
{
    hitbox_add(0, t, x - BEAM_BOX_HALF, y - BEAM_BOX_HALF, BEAM_BOX_WIDTH, BEAM_BOX_HEIGHT,
               t->ints[GUARDIAN7_BEAM_INT_DAMAGE], HITBOX_CREATURE_ATTACK);
}
}  // namespace

void guardian7_beam_register_hitboxes(Task* t)
{
    // Boxes are laid along the beam at 0, 10, 20 and so on while short of the tip, then one
    // exactly at the tip: a length of 25 gives 0, 10, 20 and 25. A length of 20 gives 0, 10 and
    // 20, because the strict comparison leaves the tip's box to the last call. The distances are
    // in pixels as long as the direction has length 1.
    const float length = t->floats[GUARDIAN7_BEAM_FLOAT_LENGTH];
    // The length stays 0 while the beam charges, so a charging beam has no contact boxes.
    if (length <= 0.0f)
        return;
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    const float x0 = t->floats[GUARDIAN7_BEAM_FLOAT_START_X] - scroll_x;
    const float y0 = t->floats[GUARDIAN7_BEAM_FLOAT_START_Y] - scroll_y;
    const float dx = t->floats[GUARDIAN7_BEAM_FLOAT_DIR_X], dy = t->floats[GUARDIAN7_BEAM_FLOAT_DIR_Y];
    for (float d = 0.0f; d < length; d += BEAM_BOX_STEP)
        beam_box(t, x0 + d * dx, y0 + d * dy);
    beam_box(t, x0 + length * dx, y0 + length * dy);
}

namespace {

enum : int {
    PRIORITY = 15,
    SE_CHARGED = 128,
    SE_IMPACT = 9,
    BLEND_ADD = 4,
    SOLID = 128,
    BEAM_LAYER = 5,
    BEAM_FRAME = 100,
    IMPACT_LAYER = 8,
    IMPACT_PARTICLES = 8,
    IMPACT_DELAY_STEP = 2,
    IMPACT_ADVANCES = 7,
    CELL_FLARE = 56,
    CELL_BEAM = 59,
    CELL_IMPACT_FIRST = 51,
    // Beam slots.
    INT_CHARGE = 1,
    INT_COOL_SLOT = 2,
    WORK_CHARGE = 0,
    WORK_ARMS_SERIAL = 1,
    FLOAT_ANGLE = 0,
    FLOAT_DEGREES = 1,
    FLOAT_STEP = 5,
    FLOAT_FIRST_X = 8,  // where the beam left the tip
    FLOAT_FIRST_Y = 9,
    // Impact slots.
    IMPACT_PTR_BEAM = 0,
    IMPACT_PTR_POOL = 1,
    IMPACT_WORK_BEAM_SERIAL = 1,
    IMPACT_WORK_LIVE = 2,
    // Impact particle slots (a SubSlot).
    PART_INT_DELAY = 0,
    PART_PTR_IMPACT = 0,
    PART_VAR_STATE = 0,  // 0 waiting, 1 running, 2 stopped
    PART_VAR_WAIT = 1,
    PART_VAR_TICKS = 2,
    PART_VAR_FRAME = 3,
    PART_VAR_ADVANCES = 4,
    PART_FLOAT_X = 0,
    PART_FLOAT_Y = 1,
    PART_FLOAT_SPEED = 2,
};

constexpr float GROWTH = 10.0f, TWO_PI = 2.0f * GUARDIAN7_PI;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float FLARE_SIDE = 10.0f, FLARE_HALF = 5.0f, BEAM_HALF_HEIGHT = 3.0f;
constexpr float RISE_STEP = 0.87f;

// The pointer is kept with the serial read at creation, so callers go through this reference and
// test for null instead of using ptrs[0] directly once the arms may have ended.
TaskRef arms_ref(const Task* t)
{
    return TaskRef(t->ptrs[0], t->work[WORK_ARMS_SERIAL]);
}

// The arms part's work slot that holds this beam's segment cool-down.
int32_t cool_slot(const Task* t)
{
    // The index arrives as a creation argument and is used on another task's work array, so it is
    // clamped to 0..31: -1 reads slot 0 and 40 reads slot 31.
    const int32_t n = t->ints[INT_COOL_SLOT];
    return n < 0 ? 0 : n > 31 ? 31 : n;
}

void screen_of(const Task* t, float x, float y, float& sx, float& sy)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    sx = x - vx;
    sy = y - vy;
}

// The position and the beam pointer must be set before the spawn, as the new impact takes its beam
// from pointer slot 0. It watches that beam to know when to stop.
void spawn_impact(Task* beam, float x, float y)
{
    world_spawn_at(x, y);
    task_push_ptr(beam);
    slot_spawn(beam->list, guardian7_impact_create);
}

enum class Tip { inside, outside, struck };

// Where the tip lies: off the screen, on solid terrain within the window, or
// neither.
Tip test_tip(Task* t, float x0, float x1, float y0)
{
    float sx, sy;
    screen_of(t, t->floats[GUARDIAN7_BEAM_FLOAT_START_X], t->floats[GUARDIAN7_BEAM_FLOAT_START_Y], sx, sy);
    const float length = t->floats[GUARDIAN7_BEAM_FLOAT_LENGTH];
    // The start is kept in world coordinates, but the screen limits, the terrain window and the
    // cell lookup all use screen coordinates, so the scroll is taken off first.
    const float tx = sx + length * t->floats[GUARDIAN7_BEAM_FLOAT_DIR_X];
    const float ty = sy + length * t->floats[GUARDIAN7_BEAM_FLOAT_DIR_Y];
    // This comes before the terrain test, so a beam that runs off the screen ends its growth or
    // flight without an impact.
    if (tx < 0.0f || tx > SCREEN_W || ty < 0.0f || ty > SCREEN_H)
        return Tip::outside;
    if (tx >= x0 && tx <= x1 && ty >= y0 && ty <= 399.0f && coll_cell_at(tx, ty) >= SOLID) {
        // The impact is placed in world coordinates, so the tip is worked out again without the
        // scroll. Spawning is a side effect of this test: a caller must leave its state on a
        // strike, or each further update would add another impact.
        spawn_impact(t, t->floats[GUARDIAN7_BEAM_FLOAT_START_X] + length * t->floats[GUARDIAN7_BEAM_FLOAT_DIR_X],
                     t->floats[GUARDIAN7_BEAM_FLOAT_START_Y] + length * t->floats[GUARDIAN7_BEAM_FLOAT_DIR_Y]);
        return Tip::struck;
    }
    return Tip::inside;
}

void move_start(Task* t)
{
    const float step = t->floats[FLOAT_STEP];
    t->floats[GUARDIAN7_BEAM_FLOAT_START_X] += step * t->floats[GUARDIAN7_BEAM_FLOAT_DIR_X];
    t->floats[GUARDIAN7_BEAM_FLOAT_START_Y] += step * t->floats[GUARDIAN7_BEAM_FLOAT_DIR_Y];
}

// Gives null for a set that is not loaded or a cell beyond its count; the draw code then leaves
// that piece out.
const AnimCell* cell_of(uint16_t cell)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN7_SET_BODY);
    return set && cell < set->cell_count ? &set->cells[cell] : nullptr;
}

void particle_start(SubSlot* p)
{
    p->vars[PART_VAR_STATE].i = 1;
    // The offset runs from -10 to 10 px in steps of 0.2: a draw of 0 gives -10, 50 gives 0 and 100
    // gives 10. The speed is negative because y grows downward, and a draw of 0 rises 0.87 px an
    // update.
    p->floats[PART_FLOAT_X] = float(rng_below(101)) * 0.2f - 10.0f;
    p->floats[PART_FLOAT_Y] = 0.0f;
    p->floats[PART_FLOAT_SPEED] = -float(rng_below(5) + 1) * RISE_STEP;
    p->vars[PART_VAR_FRAME].i = 0;
    p->vars[PART_VAR_TICKS].i = 0;
    p->vars[PART_VAR_ADVANCES].i = 0;
}

bool particle_update(SubSlot* p)
{
    Task* impact = static_cast<Task*>(p->ptrs[PART_PTR_IMPACT]);
    switch (p->vars[PART_VAR_STATE].i) {
    case 0:
        // The test reads the count before lowering it, so a delay of 0 starts on the first update
        // and a delay of 4 on the fifth. The start falls through to the movement below, so a spark
        // moves in the update that starts it.
        if (p->vars[PART_VAR_WAIT].i-- > 0)
            return true;
        particle_start(p);
        break;
    case 1: break;
    default: return true;
    }
    p->floats[PART_FLOAT_Y] += p->floats[PART_FLOAT_SPEED];
    // The impact clears this count before it runs the pool, so it holds the sparks that moved in
    // the current update and decides whether a finished impact may end.
    impact->work[IMPACT_WORK_LIVE]++;
    // The picture changes on every second tick. The seventh change, on tick 14, ends the run, so
    // frames 0 to 6 are shown, which are cells 51 to 57.
    if (++p->vars[PART_VAR_TICKS].i % 2 != 0)
        return true;
    p->vars[PART_VAR_FRAME].i++;
    if (++p->vars[PART_VAR_ADVANCES].i < IMPACT_ADVANCES)
        return true;
    // While the beam lives, a finished spark starts again with a new offset and speed. After that
    // it stops, so sparks in flight finish their run and do not vanish at once.
    if (impact->state == 0)
        particle_start(p);
    else
        p->vars[PART_VAR_STATE].i = 2;
    return true;
}

void particle_init(SubSlot* p)
{
    p->vars[PART_VAR_STATE].i = 0;
    p->vars[PART_VAR_WAIT].i = p->ints[PART_INT_DELAY];
    p->update_fn = particle_update;
    p->destroy_fn = nullptr;
}

}  // namespace

// ================================================================ beam

void guardian7_beam_create(Task* t)
{
    Task* arms = static_cast<Task*>(t->ptrs[0]);
    t->work[WORK_CHARGE] = t->ints[INT_CHARGE];
    t->work[WORK_ARMS_SERIAL] = int32_t(arms ? arms->serial : 0);
    // Brings the angle into one turn, since fmod leaves a negative angle negative: -pi/2 becomes
    // 3pi/2, stored as 270 degrees for the draw's rotation.
    float a = std::fmod(t->floats[FLOAT_ANGLE], TWO_PI);
    if (a < 0.0f)
        a += TWO_PI;
    t->floats[FLOAT_ANGLE] = a;
    t->floats[FLOAT_DEGREES] = a * 180.0f / GUARDIAN7_PI;
    t->floats[GUARDIAN7_BEAM_FLOAT_LENGTH] = 0.0f;
    t->floats[GUARDIAN7_BEAM_FLOAT_DIR_X] = std::cos(a);
    t->floats[GUARDIAN7_BEAM_FLOAT_DIR_Y] = std::sin(a);
    t->floats[FLOAT_STEP] = GROWTH;
    // Two copies of the tip's position are needed: the start moves on once the beam detaches,
    // while the first position stays behind for the flare.
    t->floats[GUARDIAN7_BEAM_FLOAT_START_X] = t->floats[FLOAT_FIRST_X] = t->x;
    t->floats[GUARDIAN7_BEAM_FLOAT_START_Y] = t->floats[FLOAT_FIRST_Y] = t->y;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = BEAM_LAYER;
    t->anim_seq = BEAM_FRAME;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->life = 0;
    t->state = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_beam_update;
    t->post_update_fn = guardian7_beam_register_hitboxes;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_beam_draw;
    t->destroy_fn = guardian7_beam_destroy;
    t->after_hit_fn = nullptr;
}

bool guardian7_beam_update(Task* t)
{
    obj_refresh_scroll(t);
    // States 0 (charging and growing) and 1 (at full length) are still tied to the arms. Adding 2
    // detaches either one: 0 becomes 2 and flies on at its present length, 1 becomes 3 and its
    // tail closes in on the tip that has already stopped.
    if (t->state <= 1) {
        const Task* arms = arms_ref(t).get();
        if (!arms) {
            t->ptrs[0] = nullptr;
            t->state += 2;
        } else if (arms->work[cool_slot(t)] < 1) {
            // Growth adds 10 px at a time, so a length below 3 means the beam never left the tip.
            // It ends here, as there is nothing to detach.
            if (t->floats[GUARDIAN7_BEAM_FLOAT_LENGTH] < 3.0f)
                return false;
            t->state += 2;
        }
    }
    float& length = t->floats[GUARDIAN7_BEAM_FLOAT_LENGTH];
    switch (t->state) {
    case 0: {
        int32_t& charge = t->work[WORK_CHARGE];
        if (charge >= 1) {
            // A charge of 45 takes 45 updates without growth, the sound comes on the last of them,
            // and the first 10 px appear on the 46th. A charge of 0 grows at once, with no sound.
            if (--charge == 0)
                se_play_entry(se_entry_for_id(SE_CHARGED), SE_CHARGED, PRIORITY, 1.0f, 175.0f, 0.5f);
            return true;
        }
        length += t->floats[FLOAT_STEP];
        if (test_tip(t, 40.0f, 600.0f, -1.0e9f) != Tip::inside)
            t->state = 1;
        return true;
    }
    case 2:
        move_start(t);
        if (test_tip(t, 160.0f, 479.0f, 100.0f) != Tip::inside)
            t->state = 3;
        return true;
    case 3:
        // The length shrinks by the same step the start moves forward, so the tip stays where it
        // stopped. From 25 the length goes 15, 5, -5 and the third update ends the beam.
        length -= t->floats[FLOAT_STEP];
        move_start(t);
        return length >= 0.0f;
    default: return true;
    }
}

void guardian7_beam_destroy(Task* t)
{
    // The arms may have ended before the beam, and their count of fired beams must not fall below
    // 0, so both are checked before it is lowered.
    if (Task* arms = arms_ref(t).get())
        if (arms->work[GUARDIAN7_ARMS_WORK_FIRED] > 0)
            arms->work[GUARDIAN7_ARMS_WORK_FIRED]--;
    slot_release(t, t->life);
}

void guardian7_beam_draw(Task* t)
{
    const float length = t->floats[GUARDIAN7_BEAM_FLOAT_LENGTH];
    const AnimCell* body = cell_of(CELL_BEAM);
    const AnimCell* flare = t->state <= 1 ? cell_of(CELL_FLARE) : nullptr;
    if (length == 0.0f || !body || t->sprite.valid == 0)
        return;
    gx_set_blend_preset(BLEND_ADD);
    sprite_bind_texture(&t->sprite);
    const uint8_t alpha = t->sprite.corner_colours[0][3];
    // The vertex count must match what is emitted before gx_end: four for the beam, and four more
    // for the flare while the beam is attached.
    gx_begin(GX_QUADS, flare ? 8 : 4);
    if (flare) {
        float fx, fy;
        screen_of(t, t->floats[FLOAT_FIRST_X], t->floats[FLOAT_FIRST_Y], fx, fy);
        sprite_set_uv_rect(&t->sprite, flare->x, flare->y, flare->width, flare->height);
        t->sprite.width = FLARE_SIDE;
        t->sprite.height = FLARE_SIDE;
        anim_draw_quad_snapped(&t->sprite, fx - FLARE_HALF, fy - FLARE_HALF, t->z, alpha, 0);
    }
    float sx, sy;
    screen_of(t, t->floats[GUARDIAN7_BEAM_FLOAT_START_X], t->floats[GUARDIAN7_BEAM_FLOAT_START_Y], sx, sy);
    sprite_set_uv_rect(&t->sprite, body->x, body->y, body->width, body->height);
    // The cell is stretched to the beam's length as a horizontal quad that begins at the start
    // point, then turned about that point. The pivot must therefore be the start in screen
    // coordinates, not the quad's centre.
    t->sprite.width = length;
    float x = sx, y = sy - BEAM_HALF_HEIGHT;
    anim_snap_to_pixel(x, y);
    math_set_rotation_about(t->floats[FLOAT_DEGREES], sx, sy);
    sprite_emit_quad_transformed(&t->sprite, x, y, t->z, alpha, 0);
    gx_end();
}

// ================================================================ impact

void guardian7_impact_create(Task* t)
{
    Task* beam = static_cast<Task*>(t->ptrs[IMPACT_PTR_BEAM]);
    t->work[IMPACT_WORK_BEAM_SERIAL] = int32_t(beam ? beam->serial : 0);
    t->work[IMPACT_WORK_LIVE] = 0;
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = IMPACT_LAYER;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    t->update_fn = guardian7_impact_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_impact_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    // A pool the heap cannot give leaves the impact without sparks: it ends once
    // its beam has gone.
    SubSlotPool* pool = task_subslot_pool_create(IMPACT_PARTICLES);
    t->ptrs[IMPACT_PTR_POOL] = pool;
    for (int i = 0; pool && i < IMPACT_PARTICLES; i++) {
        // The pushed delay and impact pointer are the sparks' arguments, read in particle_init and
        // particle_update. The delays run 0, 2, 4 up to 14, which staggers the eight sparks over
        // one 14-tick run.
        task_push_int(i * IMPACT_DELAY_STEP);
        task_push_ptr(t);
        task_subslot_start(pool, particle_init);
    }
    se_play_entry(se_entry_for_id(SE_IMPACT), SE_IMPACT, PRIORITY, 120.0f / 127.0f, 125.0f, 0.5f);
}

bool guardian7_impact_update(Task* t)
{
    obj_refresh_scroll(t);
    // The order matters: the count is cleared, the beam is checked, then the pool runs, because
    // the sparks read the new state and add to the count. The impact lasts while its beam lives
    // and then until no spark moves.
    t->work[IMPACT_WORK_LIVE] = 0;
    if (!TaskRef(t->ptrs[IMPACT_PTR_BEAM], t->work[IMPACT_WORK_BEAM_SERIAL]).alive())
        t->state = 1;
    if (SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[IMPACT_PTR_POOL]))
        task_subslot_pool_run(pool);
    return t->state == 0 || t->work[IMPACT_WORK_LIVE] > 0;
}

void guardian7_impact_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[IMPACT_PTR_POOL]);
    if (!pool)
        return;
    gx_set_blend_preset(BLEND_ADD);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& p = pool->slots[i];
        if (!p.active || p.vars[PART_VAR_STATE].i != 1)
            continue;
        anim_draw_cell(GUARDIAN7_SET_BODY, uint16_t(CELL_IMPACT_FIRST + p.vars[PART_VAR_FRAME].i), t, 0, 1.0f, 1.0f,
                       0.0f, 0.0f, p.floats[PART_FLOAT_X], p.floats[PART_FLOAT_Y]);
    }
}
