// Guardian 3's water effects: splashes of seven kinds (columns and drops that
// grow and fade), the wake ring's two halves that spread over the surface, and
// the surface wave that runs to one side and lifts the raft. All ride toward
// the front with the corridor and are drawn projected at their depth.
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian3/guardian3.h"
#include "input/rumble.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"

namespace {

constexpr float WATER_Y = 390.0f;

enum : int32_t {
    ELEMENTS = 3,
    COLUMN = 0,
    DROP = 1,
    // Element states.
    GROWING = 0,
    SECOND = 1,
    FADING = 2,
    IDLE = 3,
    WAITING = 4,
    COLUMN_CELL = 44,
    DROP_CELL = 43,
    WAKE_CELL = 54,
    WAVE_FIRST_CELL = 45,
    WAVE_SECOND_CELL = 46,
    BLEND_ALPHA = 2,
    BLEND_ADDITIVE = 4,
    BLEND_DEST_COLOUR = 9,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    CONTACT_CATEGORY = 4,
    SPLASH_BOX_KIND = 3,
};

// Element slots (a SubSlot): ints type, delay; floats nominal width and height.
enum : int {
    EL_INT_TYPE = 0,
    EL_INT_DELAY = 1,
    EL_FLOAT_WIDTH = 0,
    EL_FLOAT_HEIGHT = 1,
    EL_FLOAT_W = 2,  // the current size
    EL_FLOAT_H = 3,
    EL_FLOAT_W_STEP = 4,
    EL_FLOAT_H_STEP = 5,
    EL_VAR_ALPHA = 0,
    EL_VAR_TIMER = 1,
};

struct Element {
    int32_t type;
    float x, y, width, height;
    int32_t delay;
};
// One row of the table. Elements past the count are zero-filled, and type 0 is COLUMN, so a count
// set too high would add stray columns.
struct SplashKind {
    int count;
    Element elements[ELEMENTS];
    int sound;  // 0: none
    int pitch, volume;
    int rumble;  // frames, 0 none
};
// Indexed by splash kind, 0 to 6. Kind 1, for example, starts its 100 by 268 drop at once and two
// of 80 by 218 after delays of 1 and 2; it has no sound and a rumble of 15 frames.
constexpr SplashKind splash_kinds[7] = {
    {1, {{COLUMN, 0, 0, 0, 0, 0}}, 12, -1200, 112, 0},
    {3, {{DROP, -20, -15, 80, 218, 1}, {DROP, 20, 15, 80, 218, 2}, {DROP, 0, 0, 100, 268, 0}}, 0, 0, 0, 15},
    {1, {{DROP, 0, 0, 40, 100, 0}}, 12, 300, 115, 0},
    {3, {{DROP, 0, 0, 40, 140, 0}, {DROP, -5, -2, 30, 100, 0}, {DROP, 5, 2, 30, 100, 0}}, 85, 200, 115, 10},
    {1, {{DROP, 0, 0, 40, 120, 0}}, 12, 800, 115, 10},
    {1, {{DROP, 0, 0, 40, 120, 0}}, 60, -100, 115, 10},
    {1, {{DROP, 0, 0, 40, 120, 0}}, 12, 0, 115, 20},
};

// Common set-up of the three effects: the controller's serial, the sprite on
// the guardian picture, the end depth 50 past the front.
void effect_create(Task* t, int32_t depth)
{
    const Task* controller = static_cast<Task*>(t->ptrs[0]);
    t->work[1] = controller ? int32_t(controller->serial) : 0;
    t->work[GUARDIAN3_SPLASH_WORK_END] = int16_t(object_depth_base + 5) + 50;
    t->floats[GUARDIAN3_SPLASH_FLOAT_DEPTH] = float(depth);
    t->depth = depth;
    t->z = float(object_depth_base + 5);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->anim_seq = 0;
    t->orient = 0;
    t->state = 0;
    t->life = 1;
    t->layer = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    // Callers run this first and then replace what differs. The splash, which has a pool, sets
    // another destroy function afterwards, so the order matters.
    t->destroy_fn = obj_destroy_release_slot;
}

// The effect's depth moves by `step`; false once it has passed its end depth.
bool ride(Task* t, float step)
{
    float& depth = t->floats[GUARDIAN3_SPLASH_FLOAT_DEPTH];
    // The float keeps the running sum, so small steps are not lost: three steps of 0.4 move the
    // effect by 1.2, while adding each to the integer depth alone would leave it standing. A depth
    // equal to the end still counts as alive.
    depth += step;
    t->depth = int16_t(depth);
    return t->depth <= t->work[GUARDIAN3_SPLASH_WORK_END];
}

const AnimCell* cell_of(uint16_t n)
{
    const AnimSet* set = anim_set_by_id(GUARDIAN3_SET);
    return set && n < set->cell_count ? &set->cells[n] : nullptr;
}

// Opens the drawing of an effect: false when there is nothing to draw it with.
bool begin_draw(Task* t, int32_t blend)
{
    const Task* controller = guardian3_ride_of(t);
    const CorridorScenery* s = controller ? guardian3_corridor_of(controller) : nullptr;
    // All tests come before the first render call, so a false return leaves the presets as they
    // were. After true the subtract stage is set, and the caller has to go back to STAGE_TEXTURE
    // when it is done.
    if (!s || !anim_set_by_id(GUARDIAN3_SET))
        return false;
    guardian3_project_matrix(s, &t->sprite, float(t->depth));
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(blend);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    return true;
}

// One quad of a cell at its given size and top left, pixel-snapped.
void quad(Task* t, uint16_t n, float x, float y, float width, float height, uint8_t alpha, uint16_t orient)
{
    const AnimCell* cell = cell_of(n);
    if (!cell)
        return;
    sprite_set_uv_rect(&t->sprite, cell->x, cell->y, cell->width, cell->height);
    // Written after the UV rect, so the requested size is the one in the sprite when the quad is
    // drawn, while the texture still covers the whole cell.
    t->sprite.width = width;
    t->sprite.height = height;
    gx_begin(GX_QUADS, 4);
    anim_draw_quad_snapped_rotated(&t->sprite, x, y, guardian3_stereo_depth(float(t->depth)), alpha, orient);
    gx_end();
}

// ---- splash elements ----

void element_init(SubSlot* e);

int32_t& alpha_of(SubSlot* e)
{
    return e->vars[EL_VAR_ALPHA].i;
}

// A column: grows in, swells for 10 frames, then spreads as it fades.
void column_step(SubSlot* e)
{
    float* f = e->floats;
    int32_t& alpha = alpha_of(e);
    switch (e->t.i) {
    case GROWING:
        alpha += 25;
        f[EL_FLOAT_W] += 0.6f;
        f[EL_FLOAT_H] += 3.4f;
        // Alpha gets here on the eleventh step (25 x 11 = 275). The height has then reached 37.4
        // and is set back to 34, the value the next phase starts from.
        if (alpha >= 255) {
            alpha = 255;
            f[EL_FLOAT_H] = 34.0f;
            // Each step is a fifth of the way to 188 by 54, but the phase runs for ten frames, so
            // the column grows past that size. From 122.6 by 34 the steps are 13.08 and 4, which
            // end at 253.4 by 74.
            f[EL_FLOAT_W_STEP] = (188.0f - f[EL_FLOAT_W]) * 0.2f;
            f[EL_FLOAT_H_STEP] = (54.0f - 34.0f) * 0.2f;
            e->vars[EL_VAR_TIMER].i = 0;
            e->t.i = SECOND;
        }
        break;
    case SECOND:
        f[EL_FLOAT_W] += f[EL_FLOAT_W_STEP];
        f[EL_FLOAT_H] += f[EL_FLOAT_H_STEP];
        if (++e->vars[EL_VAR_TIMER].i >= 10) {
            // Taken from the size really reached, so the fade starts without a jump: from 253.4 by
            // 74 the steps are about 4.27 and -3.35. Alpha needs 17 steps of 15 to reach 0, and
            // the last of them goes idle without moving the size.
            f[EL_FLOAT_W_STEP] = (326.0f - f[EL_FLOAT_W]) / 17.0f;
            f[EL_FLOAT_H_STEP] = (17.0f - f[EL_FLOAT_H]) / 17.0f;
            e->t.i = FADING;
        }
        break;
    default:
        alpha -= 15;
        if (alpha > 14) {
            f[EL_FLOAT_W] += f[EL_FLOAT_W_STEP];
            f[EL_FLOAT_H] += f[EL_FLOAT_H_STEP];
        } else {
            e->t.i = IDLE;
        }
        break;
    }
}

// A drop: waits its delay, grows in, then falls wider and lower as it fades.
void drop_step(SubSlot* e)
{
    float* f = e->floats;
    int32_t& alpha = alpha_of(e);
    switch (e->t.i) {
    case WAITING:
        // The timer has to drop below zero, so a delay of 1 costs two updates and a delay of 2
        // costs three. A delay of 0 skips this state, because element_init starts it in GROWING.
        if (--e->vars[EL_VAR_TIMER].i < 0)
            e->t.i = GROWING;
        break;
    case GROWING:
        alpha += 51;
        // Alpha and height both rise by a fifth per step, so they are full together on the fifth.
        // Assigning the nominal height then removes any float rounding.
        f[EL_FLOAT_H] += 0.2f * f[EL_FLOAT_HEIGHT];
        if (alpha >= 255) {
            alpha = 255;
            f[EL_FLOAT_H] = f[EL_FLOAT_HEIGHT];
            f[EL_FLOAT_H_STEP] = f[EL_FLOAT_HEIGHT] / 30.0f;
            e->t.i = FADING;
        }
        break;
    default:
        // Twenty-five steps take alpha from 255 to 5. The width grows 6 percent a step, about 4.3
        // times in all, and the height loses a thirtieth of its nominal value each time, leaving a
        // sixth: a 40 by 120 drop ends near 172 by 20.
        if (alpha > 10) {
            alpha -= 10;
            f[EL_FLOAT_W] += f[EL_FLOAT_W] * 1.5f / 25.0f;
            f[EL_FLOAT_H] -= f[EL_FLOAT_H_STEP];
        } else {
            e->t.i = IDLE;
        }
        break;
    }
}

bool element_update(SubSlot* e)
{
    // An idle element keeps its slot, so the draw function has to skip it, but it is not counted.
    // The other states are counted, WAITING included, and that count keeps the splash alive.
    if (e->t.i == IDLE)
        return true;
    Task* splash = static_cast<Task*>(e->ptrs[0]);
    splash->work[GUARDIAN3_SPLASH_WORK_LIVE]++;
    if (e->ints[EL_INT_TYPE] == COLUMN)
        column_step(e);
    else
        drop_step(e);
    return true;
}

void element_init(SubSlot* e)
{
    e->update_fn = element_update;
    e->destroy_fn = nullptr;
    float* f = e->floats;
    // A column ignores the size and delay in the table: it starts 116 wide and goes straight to
    // GROWING.
    const bool column = e->ints[EL_INT_TYPE] == COLUMN;
    f[EL_FLOAT_W] = column ? 116.0f : f[EL_FLOAT_WIDTH];
    f[EL_FLOAT_H] = 0.0f;
    f[EL_FLOAT_W_STEP] = column ? 0.6f : 0.0f;
    f[EL_FLOAT_H_STEP] = column ? 3.4f : 0.0f;
    alpha_of(e) = 0;
    e->vars[EL_VAR_TIMER].i = e->ints[EL_INT_DELAY];
    e->t.i = column || e->ints[EL_INT_DELAY] == 0 ? GROWING : WAITING;
}

SubSlotPool* splash_pool(const Task* t)
{
    return static_cast<SubSlotPool*>(t->ptrs[GUARDIAN3_SPLASH_PTR_POOL]);
}

}  // namespace

// ================================================================ splash

void guardian3_splash_create(Task* t)
{
    const int32_t depth = t->ints[GUARDIAN3_SPLASH_INT_DEPTH];
    effect_create(t, depth);
    int32_t kind = t->ints[GUARDIAN3_SPLASH_INT_KIND];
    // The kind indexes the table below, so values outside 0 to 6 are moved to the nearest end.
    kind = kind < 0 ? 0 : kind > 6 ? 6 : kind;
    t->work[GUARDIAN3_SPLASH_WORK_HOLD] = kind == 0 ? 30 : 0;
    t->work[GUARDIAN3_SPLASH_WORK_LIVE] = 0;
    // Decided once, so a far splash stays in the behind queue even after it has ridden nearer.
    // With a base of 100 this covers depths of -45 and less, which are 200 or more short of the
    // end depth.
    t->work[GUARDIAN3_SPLASH_WORK_BEHIND] = int16_t(object_depth_base - depth + 55) >= 200 ? 1 : 0;
    t->floats[GUARDIAN3_SPLASH_FLOAT_RIDDEN] = 0.0f;
    t->floats[4] = 0.0f;
    t->anim_seq = 44;
    SubSlotPool* pool = task_subslot_pool_create(ELEMENTS);
    t->ptrs[GUARDIAN3_SPLASH_PTR_POOL] = pool;
    const SplashKind& k = splash_kinds[kind];
    // Kind 1's two small drops trade places on an odd draw.
    const bool swap = kind == 1 && rng_below(10) % 2 != 0;
    const TaskSpawnPos spawn = task_spawn_pos;
    for (int i = 0; i < k.count; i++) {
        Element e = k.elements[i];
        // Works on a copy of the table's element. The pair (-20, -15) with delay 1 and (20, 15)
        // with delay 2 becomes (20, -15) with delay 2 and (-20, 15) with delay 1, so the left drop
        // still starts first and the vertical offsets change sides.
        if (swap && i < 2) {
            e.x = -e.x;
            e.delay = 3 - e.delay;
        }
        // The shared spawn position carries the element's offset from the splash, which the draw
        // function adds to the splash's own position. The old value is put back after the loop.
        task_spawn_pos.x = e.x;
        task_spawn_pos.y = e.y;
        task_push_ptr(t);
        task_push_int(e.type);
        task_push_int(e.delay);
        task_push_float(e.width);
        task_push_float(e.height);
        task_subslot_start(pool, element_init);
    }
    task_spawn_pos = spawn;
    t->update_fn = guardian3_splash_update;
    t->queue_draw_fn = guardian3_splash_queue_draw;
    t->draw_fn = guardian3_splash_draw;
    t->post_update_fn = kind == SPLASH_BOX_KIND ? guardian3_splash_post_update : nullptr;
    t->destroy_fn = obj_destroy_free_pool_p1;
    if (const Task* controller = guardian3_ride_of(t)) {
        float x, y;
        room_screen_of(t, &x, &y);
        if (k.sound)
            guardian3_play_sound_at(guardian3_corridor_of(controller), k.sound, k.pitch, k.volume, x, WATER_Y, float(depth));
    }
    // Kind 1 rumbles only when it starts nearer than depth -105; the other kinds with a rumble do
    // so at any depth.
    if (k.rumble && (kind != 1 || depth > -105)) {
        task_push_int(0);
        task_push_int(k.rumble);
        slot_spawn(t->list, rumble_create);
    }
}

bool guardian3_splash_update(Task* t)
{
    const Task* controller = guardian3_ride_of(t);
    if (!controller)
        return false;
    // Has to be cleared before the pool runs, since the elements count themselves during the run.
    // Zero afterwards means that all are idle and the splash is over.
    t->work[GUARDIAN3_SPLASH_WORK_LIVE] = 0;
    task_subslot_pool_run(splash_pool(t));
    if (t->work[GUARDIAN3_SPLASH_WORK_LIVE] == 0)
        return false;
    // During the hold the elements go on animating while the depth stands still. Kind 0's column
    // lasts 11 + 10 + 17 = 38 updates, so it stays in place for 30 and rides for the last 8.
    if (t->work[GUARDIAN3_SPLASH_WORK_HOLD] > 0) {
        t->work[GUARDIAN3_SPLASH_WORK_HOLD]--;
        return true;
    }
    const float step = guardian3_scroll_speed(controller);
    t->floats[GUARDIAN3_SPLASH_FLOAT_RIDDEN] += step;
    t->floats[4] += step;
    return ride(t, step);
}

// Installed for kind 3 only. The box depends on the distance ridden, not on time: at a scroll
// speed of 4 it is placed at 4, 8 and 12 and no longer at 16. With no scroll it lasts as long as
// the splash does.
void guardian3_splash_post_update(Task* t)
{
    const Task* controller = guardian3_ride_of(t);
    if (!controller || !(t->floats[GUARDIAN3_SPLASH_FLOAT_RIDDEN] < 15.0f))
        return;
    float x, y;
    room_screen_of(t, &x, &y);
    hitbox_add(0, t, x - 20.0f, y - 27.0f, 39.0f, 39.0f, controller->ints[5], CONTACT_CATEGORY);
}

void guardian3_splash_queue_draw(Task* t)
{
    if (t->work[GUARDIAN3_SPLASH_WORK_BEHIND])
        drawq_enqueue_self_behind(t);
    else
        drawq_enqueue_self(t);
}

void guardian3_splash_draw(Task* t)
{
    if (!begin_draw(t, BLEND_ADDITIVE))
        return;
    gx_set_viewport(0, 0, 640, 480);
    float x, y;
    room_screen_of(t, &x, &y);
    const SubSlotPool* pool = splash_pool(t);
    for (int i = 0; pool && i < pool->count; i++) {
        SubSlot* e = &pool->slots[i];
        if (!e->active || e->t.i == IDLE || e->t.i == WAITING)
            continue;
        const float w = e->floats[EL_FLOAT_W], h = e->floats[EL_FLOAT_H];
        const bool column = e->ints[EL_INT_TYPE] == COLUMN;
        // Sinks the bottom edge below the element's y in proportion to its height, so the base
        // shifts smoothly as it grows. A drop 220 high reaches 30 below, one 110 high reaches 15;
        // a column gets 30 at a height of 48.
        const float lift = column ? h / 48.0f * 30.0f : h / 220.0f * 30.0f;
        quad(t, column ? COLUMN_CELL : DROP_CELL, x + e->x - w / 2.0f, y + e->y - h + lift, w, h,
             uint8_t(alpha_of(e) < 0 ? 0 : alpha_of(e) > 255 ? 255 : alpha_of(e)), 0);
    }
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

// ================================================================ wake ring

void guardian3_wake_create(Task* t)
{
    effect_create(t, t->ints[0]);
    const float w = t->floats[0];
    t->work[GUARDIAN3_WAKE_WORK_ALPHA] = 255;
    t->work[0] = 0;
    // Offsets of the two quads' left edges from the ring's position, each 30 to the left of half
    // the width: a width of 100 gives -80 and 20.
    t->floats[GUARDIAN3_WAKE_FLOAT_LEFT] = -30.0f - w / 2.0f;
    t->floats[GUARDIAN3_WAKE_FLOAT_RIGHT] = w / 2.0f - 30.0f;
    t->floats[4] = 15.0f;
    t->anim_seq = WAKE_CELL;
    t->update_fn = guardian3_wake_update;
    t->queue_draw_fn = drawq_enqueue_self_behind;
    t->draw_fn = guardian3_wake_draw;
}

bool guardian3_wake_update(Task* t)
{
    const Task* controller = guardian3_ride_of(t);
    if (!controller)
        return false;
    t->floats[GUARDIAN3_SPLASH_FLOAT_DEPTH] += guardian3_scroll_speed(controller);
    // Two updates pass at full alpha, then 15 comes off each time. The seventeenth step brings 255
    // to 0 and ends the ring, on update 19. The halves spread from the first update on, whatever
    // the state.
    if (t->state == 0) {
        if (++t->work[0] >= 2)
            t->state = 1;
    } else {
        int32_t& alpha = t->work[GUARDIAN3_WAKE_WORK_ALPHA];
        alpha -= 15;
        if (alpha < 1)
            return false;
    }
    const float depth = t->floats[GUARDIAN3_SPLASH_FLOAT_DEPTH];
    if (int16_t(depth) > t->work[GUARDIAN3_SPLASH_WORK_END])
        return false;
    float x, y;
    room_screen_of(t, &x, &y);
    float& left = t->floats[GUARDIAN3_WAKE_FLOAT_LEFT];
    float& right = t->floats[GUARDIAN3_WAKE_FLOAT_RIGHT];
    left -= t->floats[4];
    // The left half stops with its left edge at screen x 0 and the right half with its left edge
    // at 610. Both limits are worked out from the current screen position, so they hold if that
    // changes.
    if (x + left < 0.0f)
        left = -x;
    right += t->floats[4];
    if (x + right > 610.0f)
        right = 610.0f - x;
    t->depth = int16_t(depth);
    return true;
}

void guardian3_wake_draw(Task* t)
{
    const AnimCell* cell = cell_of(WAKE_CELL);
    // The cell is tested first, so begin_draw cannot set the subtract stage and then have the
    // function return without resetting it.
    if (!cell || !begin_draw(t, BLEND_ADDITIVE))
        return;
    float x, y;
    room_screen_of(t, &x, &y);
    const uint8_t alpha = uint8_t(t->work[GUARDIAN3_WAKE_WORK_ALPHA]);
    quad(t, WAKE_CELL, x + t->floats[GUARDIAN3_WAKE_FLOAT_LEFT], y, cell->width, cell->height, alpha, SPRITE_MIRROR);
    quad(t, WAKE_CELL, x + t->floats[GUARDIAN3_WAKE_FLOAT_RIGHT], y, cell->width, cell->height, alpha, 0);
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

// ================================================================ surface wave

void guardian3_wave_create(Task* t)
{
    const int32_t direction = t->ints[0], depth = t->ints[1];
    effect_create(t, depth);
    float* f = t->floats;
    t->work[GUARDIAN3_WAVE_WORK_ALPHA] = 0;
    t->work[GUARDIAN3_WAVE_WORK_FRONT] = object_depth_base + 5;
    // Set when the wave starts nearer than the front, and kept for its whole life. With a base of
    // 100 that means a depth above 105.
    t->work[GUARDIAN3_WAVE_WORK_NEAR] = int16_t(object_depth_base + 55 - depth) < 50 ? 1 : 0;
    f[GUARDIAN3_WAVE_FLOAT_SPEED] = 18.0f;
    f[GUARDIAN3_WAVE_FLOAT_SCALE_X] = f[GUARDIAN3_WAVE_FLOAT_SCALE_Y] = 0.0f;
    f[GUARDIAN3_WAVE_FLOAT_DISTANCE] = 0.0f;
    t->x += direction == 1 ? 40.0f : -40.0f;
    // The starting x, after the 40 shift to the side. The update places the wave at this x plus or
    // minus the distance run, so the distance has to start at 0.
    f[5] = t->x;
    // Left edge of the raft test box relative to the wave. The box is 60 wide, so 0 puts it to the
    // right and -60 to the left, always on the side the wave runs toward.
    f[6] = direction == 1 ? 0.0f : -60.0f;
    t->orient = direction == 1 ? SPRITE_MIRROR : 0;
    t->anim_seq = 54;
    t->update_fn = guardian3_wave_update;
    t->queue_draw_fn = guardian3_wave_queue_draw;
    t->draw_fn = guardian3_wave_draw;
}

bool guardian3_wave_update(Task* t)
{
    const Task* controller = guardian3_ride_of(t);
    // The wave takes only a quarter of the scroll, so it comes forward more slowly than the
    // splashes and the wake.
    if (!controller || !ride(t, guardian3_scroll_speed(controller) * 0.25f))
        return false;
    float* f = t->floats;
    int32_t& alpha = t->work[GUARDIAN3_WAVE_WORK_ALPHA];
    float& speed = f[GUARDIAN3_WAVE_FLOAT_SPEED];
    switch (t->state) {
    case 0:
        alpha += 51;
        f[GUARDIAN3_WAVE_FLOAT_SCALE_X] += 0.25f;
        f[GUARDIAN3_WAVE_FLOAT_SCALE_Y] += 0.25f;
        speed += 0.125f;
        if (speed > 4.0f)
            speed = 4.0f;
        // Alpha is 204 after four updates and 255 after the fifth, which ends the growth. The
        // scales have reached 1.25 by then and are set back to 1. Speed is held at 4 meanwhile, so
        // the wave has run 20 at the end of that update.
        if (alpha > 204) {
            t->state = 1;
            f[GUARDIAN3_WAVE_FLOAT_SCALE_X] = f[GUARDIAN3_WAVE_FLOAT_SCALE_Y] = 1.0f;
            alpha = 255;
        }
        break;
    case 1:
        if (f[GUARDIAN3_WAVE_FLOAT_DISTANCE] > 120.0f)
            t->state = 2;
        speed += 0.125f;
        if (speed > 20.0f)
            speed = 20.0f;
        break;
    default:
        // Height scale and speed close 3.75 percent of the gap to 0.3 and 1 on each update. Alpha
        // goes from 255 to 5 in 25 updates, so a full-size wave ends with a height scale of about
        // 0.57.
        f[GUARDIAN3_WAVE_FLOAT_SCALE_Y] += (0.3f - f[GUARDIAN3_WAVE_FLOAT_SCALE_Y]) * 0.0375f;
        speed += (1.0f - speed) * 0.0375f;
        if (alpha < 11)
            return false;
        alpha -= 10;
        break;
    }
    float& distance = f[GUARDIAN3_WAVE_FLOAT_DISTANCE];
    distance += speed;
    // The orientation also serves as the direction: nonzero runs right. Within 120 of its limit
    // (620 or 20) the wave starts to fade, even if it is still growing, in which case it fades
    // from the alpha and scale it has.
    if (t->orient) {
        t->x = f[5] + distance;
        if (t->x > 620.0f) {
            t->x = 620.0f;
            t->state = 2;
        } else if (t->x > 500.0f) {
            t->state = 2;
        }
    } else {
        t->x = f[5] - distance;
        if (t->x < 20.0f) {
            t->x = 20.0f;
            t->state = 2;
        } else if (t->x < 140.0f) {
            t->state = 2;
        }
    }
    return true;
}

void guardian3_wave_queue_draw(Task* t)
{
    const int32_t gap = t->depth - t->work[GUARDIAN3_WAVE_WORK_FRONT];
    // Only a full-grown wave lifts the raft, and only within 9 of the front either way.
    if (t->state == 1 && gap > -10 && gap < 10) {
        float x, y;
        room_screen_of(t, &x, &y);
        if (Task* raft = guardian3_raft_at(x + t->floats[6], y - 40.0f, 60.0f, 60.0f))
            raft->floats[GUARDIAN3_RAFT_FLOAT_VY] = -7.0f;
    }
    if (t->work[GUARDIAN3_WAVE_WORK_NEAR])
        drawq_enqueue_self(t);
    else
        drawq_enqueue_self_behind(t);
}

void guardian3_wave_draw(Task* t)
{
    if (!begin_draw(t, BLEND_DEST_COLOUR))
        return;
    float x, y;
    room_screen_of(t, &x, &y);
    const float sx = t->floats[GUARDIAN3_WAVE_FLOAT_SCALE_X], sy = t->floats[GUARDIAN3_WAVE_FLOAT_SCALE_Y];
    const float w = 150.0f * sx, h = 90.0f * sy;
    const uint8_t alpha = uint8_t(t->work[GUARDIAN3_WAVE_WORK_ALPHA] > 255 ? 255 : t->work[GUARDIAN3_WAVE_WORK_ALPHA]);
    // The bottom edge lies 30 below y at full height and less as the wave flattens. The second
    // cell is laid over the same rectangle with additive blending, so both calls need the same
    // position and size.
    quad(t, WAVE_FIRST_CELL, x - w / 2.0f, y - h + sy * 30.0f, w, h, alpha, t->orient);
    gx_set_blend_preset(BLEND_ADDITIVE);
    quad(t, WAVE_SECOND_CELL, x - w / 2.0f, y - h + sy * 30.0f, w, h, alpha, t->orient);
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}
