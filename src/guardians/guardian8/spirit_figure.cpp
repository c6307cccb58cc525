// The spirit figures of the key items: after the first form's defeat a figure
// rises beside the screen centre with a tinted glow and sparks dropping from its
// feet, holds, and fades. The first tells the controller when it is fully shown,
// the second (mirrored, for the pair of items) when it has gone.
#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/phase_effects.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

// Runs a figure as a small state machine with a pool of sparks: create places it and fills the
// pool, update takes it through appearing, rising, stopping, holding and fading, draw emits the
// body, two glow quads and the lit sparks, and destroy frees the pool before the slot. Update
// zeroes the live count and then runs the pool, whose sparks add themselves back; draw sizes its
// batch from that count, so the two must agree. Sparks reach the figure's position and state
// through a pointer and stop repeating once they see it fading. The owner is told of progress
// through its anim_seq.
enum : int32_t {
    DEPTH_OFFSET = 4,
    SE_RISE = 98,
    SE_PRIORITY = 15,
    CELL_GLOW_HIGH = 13,
    CELL_GLOW_LOW = 14,
    CELL_SPARK = 15,
    SPARK_SIZE = 20,
    ALPHA_STEP = 5,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    SPARK_DELAY = 32,
    SPARK_HOLD = 60,
    // Spark states beyond waiting and done.
    SPARK_IN = 0,
    SPARK_FALLING = 1,
    SPARK_OUT = 2,
};

constexpr float START_Y = 170.0f, TOP_Y = 80.0f;
constexpr float RISE_STEP = 0.0125f, RISE_SPEED = -0.5f, BRAKE = 0.125f;
constexpr float SPIN = 3.25f;
constexpr float SPARK_ACCEL = 0.0125f, SPARK_START_ACCEL = 0.0135f, SPARK_MIN_SPEED = 0.15f;

struct Look {
    uint8_t r, g, b;
    uint16_t cell;
};
// Kinds 0..2 (items 77, 78, 79); the second figure's kind 4 has no tint and its
// cell comes from its flag.
constexpr Look looks[3] = {{40, 25, 255, 9}, {240, 80, 115, 10}, {80, 240, 195, 11}};
constexpr Look second_look = {0, 0, 0, 12};

// Where a figure stands and how long it holds. x is a screen position, while glow_x and spark_x
// are offsets from the figure's own x; create copies the glow's into the task, but a starting
// spark reads its own straight from these tables.
struct Placing {
    float x;
    uint16_t orient;
    int32_t hold;
    float glow_x;
    float spark_x;
};
constexpr Placing first_placing = {335.0f, 0, 80, 4.0f, 6.0f};
constexpr Placing second_placing = {265.0f, 8192, 20, 28.0f, 33.0f};

// The glow's two y offsets on a three-frame cycle.
constexpr float pulse[3][2] = {{13.0f, 32.0f}, {14.0f, 34.0f}, {14.0f, 30.0f}};

// This flag picks the placing, the cell, the sparks' spin and which of the two messages the owner
// gets.
bool second(const Task* t)
{
    return t->ints[GUARDIAN8_SPIRIT_INT_SECOND] != 0;
}

SubSlotPool* sparks_of(const Task* t)
{
    return static_cast<SubSlotPool*>(t->ptrs[GUARDIAN8_SPIRIT_PTR_POOL]);
}

// Create pushes the figure's pointer before it starts a spark, which is how it lands in ptrs[0];
// the pool must therefore not outlive the figure.
Task* figure_of(const SubSlot* s)
{
    return static_cast<Task*>(s->ptrs[0]);
}

// One cell of the figures' set into the open batch, its top left at (x, y),
// turned by `angle` degrees about its centre.
void emit_cell(Task* t, const AnimSet* set, uint16_t cell, float x, float y, uint8_t alpha, float angle)
{
    const AnimCell& c = set->cells[cell];
    sprite_set_uv_keep_size(&t->sprite, c.x, c.y, c.width, c.height);
    t->sprite.width = c.width;
    t->sprite.height = c.height;
    if (angle == 0.0f) {
        sprite_emit_quad(&t->sprite, x, y, t->z, alpha, 0);
        return;
    }
    // The pivot is the middle of the cell: a 20 by 20 cell at (100, 60) turns about (110, 70). It
    // must be set anew for a turned quad, since the pivot moves with the cell.
    math_set_rotation_about(angle, x + c.width / 2.0f, y + c.height / 2.0f);
    sprite_emit_quad_transformed(&t->sprite, x, y, t->z, alpha, 0);
}

// Must accept exactly the states a spark has after adding itself to the live count, because draw
// reserves vertices by that count and picks the slots with this test.
bool lit(const SubSlot& s)
{
    const int32_t state = s.vars[GUARDIAN8_SPARK_VAR_STATE].i;
    return s.active && (state == SPARK_IN || state == SPARK_FALLING || state == SPARK_OUT);
}

}  // namespace

void guardian8_spirit_create(Task* t)
{
    guardian8_child_start(t);
    t->depth = object_depth_base + DEPTH_OFFSET;
    t->z = float(t->depth);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->work[0] = t->work[GUARDIAN8_SPIRIT_WORK_LIVE] = t->work[GUARDIAN8_SPIRIT_WORK_PULSE] = 0;
    t->update_fn = guardian8_spirit_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_spirit_draw;
    t->destroy_fn = guardian8_spirit_destroy;

    const int32_t kind = t->ints[GUARDIAN8_SPIRIT_INT_KIND];
    // A kind outside 0..2 would index past the table, so it falls back to the untinted look.
    const Look& look = kind >= 0 && kind < 3 ? looks[kind] : second_look;
    t->work[GUARDIAN8_SPIRIT_WORK_TINT] = look.r;
    t->work[GUARDIAN8_SPIRIT_WORK_TINT + 1] = look.g;
    t->work[GUARDIAN8_SPIRIT_WORK_TINT + 2] = look.b;
    t->anim_seq = second(t) ? second_look.cell : look.cell;
    const Placing& at = second(t) ? second_placing : first_placing;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    // The screen base is added once here, so the position is in room coordinates; update and draw
    // take the current base off again wherever they need screen coordinates.
    t->x = sx + at.x;
    t->y = sy + START_Y;
    t->orient = at.orient;
    t->work[GUARDIAN8_SPIRIT_WORK_HOLD] = at.hold;
    t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_X] = at.glow_x;

    se_play_entry(se_entry_for_id(SE_RISE), SE_RISE, SE_PRIORITY, 1.0f, -125.0f, 0.5f);

    t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_Y] = 14.0f;
    t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_Y + 1] = 30.0f;
    SubSlotPool* pool = task_subslot_pool_create(GUARDIAN8_SPIRIT_SPARKS);
    t->ptrs[GUARDIAN8_SPIRIT_PTR_POOL] = pool;
    for (int32_t i = 0; i < GUARDIAN8_SPIRIT_SPARKS && pool; i++) {
        // The push order is the layout the spark reads: the figure as its pointer, then its delay.
        // Delays of 0, 32, 64 and so on stagger the sparks.
        task_push_ptr(t);
        task_push_int(SPARK_DELAY * i);
        task_subslot_start(pool, guardian8_spirit_spark_init);
    }
    // Alpha starts at zero, which the appearing state counts up from.
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->floats[GUARDIAN8_SPIRIT_FLOAT_SPEED] = 0.0f;
}

bool guardian8_spirit_update(Task* t)
{
    Task* c = guardian8_owner(t);
    // Without its owner the figure ends at once, with no fade.
    if (!c)
        return false;
    // Zeroed before the pool runs, since the sparks count themselves during the run; the fading
    // state below relies on this frame's figure.
    t->work[GUARDIAN8_SPIRIT_WORK_LIVE] = 0;
    task_subslot_pool_run(sparks_of(t));
    int32_t& phase = t->work[GUARDIAN8_SPIRIT_WORK_PULSE];
    t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_Y] = pulse[phase][0];
    t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_Y + 1] = pulse[phase][1];
    phase = (phase + 1) % 3;

    float& speed = t->floats[GUARDIAN8_SPIRIT_FLOAT_SPEED];
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    switch (t->state) {
    case GUARDIAN8_SPIRIT_APPEARING:
        // Speed goes from 0 to -0.5 in about 40 frames, while alpha needs 51 steps of 5 to reach
        // 255, so the figure is at full speed before it leaves this state.
        if (speed > RISE_SPEED)
            speed -= RISE_STEP;
        t->y += speed;
        if (guardian8_alpha(t) != 255)
            guardian8_set_alpha(t, guardian8_alpha(t) + ALPHA_STEP > 255 ? 255 : guardian8_alpha(t) + ALPHA_STEP);
        // The state changes in the same frame, so the message is written once.
        if (guardian8_alpha(t) == 255) {
            if (!second(t))
                c->anim_seq = GUARDIAN8_SUB_FIGURE_SHOWN;
            t->state = GUARDIAN8_SPIRIT_RISING;
        }
        return true;
    case GUARDIAN8_SPIRIT_RISING:
        t->y += speed;
        // Compared on the screen, so scrolling does not shift the height at which the figure
        // brakes.
        if (t->y - sy < TOP_Y)
            t->state = GUARDIAN8_SPIRIT_STOPPING;
        return true;
    case GUARDIAN8_SPIRIT_STOPPING:
        // From -0.5 the brake gives -0.375, -0.25 and -0.125, which still move the figure, and
        // then 0, which starts the hold.
        speed += BRAKE;
        if (speed < 0.0f)
            t->y += speed;
        else
            t->state = GUARDIAN8_SPIRIT_HOLDING;
        return true;
    case GUARDIAN8_SPIRIT_HOLDING:
        if (--t->work[GUARDIAN8_SPIRIT_WORK_HOLD] <= 0)
            t->state = GUARDIAN8_SPIRIT_FADING;
        return true;
    default:
        guardian8_set_alpha(t, guardian8_alpha(t) > ALPHA_STEP ? guardian8_alpha(t) - ALPHA_STEP : 0);
        // The figure stays until its own alpha is zero and no spark is live, so sparks still
        // falling can finish after it has vanished.
        return guardian8_alpha(t) != 0 || t->work[GUARDIAN8_SPIRIT_WORK_LIVE] > 0;
    }
}

void guardian8_spirit_draw(Task* t)
{
    // Cleared just for the body's cell and put back at once; the quads below pass an orient of 0
    // themselves.
    const uint16_t orient = t->orient;
    t->orient = 0;
    gx_set_blend_preset(BLEND_ALPHA);
    anim_draw_cell(GUARDIAN8_SET_FIRST, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    t->orient = orient;

    const AnimSet* set = anim_set_by_id(GUARDIAN8_SET_FIRST);
    // Spark is the highest cell used below, so this one test covers the glow cells too.
    if (!set || set->cell_count <= CELL_SPARK || t->sprite.valid == 0)
        return;
    const SubSlotPool* pool = sparks_of(t);
    const int32_t live = pool ? t->work[GUARDIAN8_SPIRIT_WORK_LIVE] : 0;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const uint8_t alpha = guardian8_alpha(t);
    sprite_set_colours(&t->sprite, uint8_t(t->work[GUARDIAN8_SPIRIT_WORK_TINT]),
                       uint8_t(t->work[GUARDIAN8_SPIRIT_WORK_TINT + 1]),
                       uint8_t(t->work[GUARDIAN8_SPIRIT_WORK_TINT + 2]), alpha);
    gx_set_blend_preset(BLEND_ADD);
    gx_set_texture_stage_preset(STAGE_TEXTURE);
    sprite_bind_texture(&t->sprite);
    // The vertex count is fixed before the quads are known: 8 for the two glows and 4 a spark, so
    // 3 live sparks make 20. The loop below has to emit exactly that many.
    gx_begin(GX_QUADS, uint32_t(8 + 4 * live));
    const float gx = t->x - sx + t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_X];
    emit_cell(t, set, CELL_GLOW_HIGH, gx, t->y - sy + t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_Y], alpha, 0.0f);
    emit_cell(t, set, CELL_GLOW_LOW, gx, t->y - sy + t->floats[GUARDIAN8_SPIRIT_FLOAT_GLOW_Y + 1], alpha, 0.0f);
    int32_t emitted = 0;
    for (int32_t i = 0; pool && i < pool->count && emitted < live; i++) {
        const SubSlot& s = pool->slots[i];
        if (!lit(s))
            continue;
        // A spark's position is its centre, hence the step back by 10, half its size.
        emit_cell(t, set, CELL_SPARK, s.x - sx - SPARK_SIZE / 2, s.y - sy - SPARK_SIZE / 2,
                  uint8_t(s.vars[GUARDIAN8_SPARK_VAR_ALPHA].i), s.floats[GUARDIAN8_SPARK_FLOAT_ANGLE]);
        emitted++;
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_TEXTURE);
    // The tint comes off but the alpha is kept, so the next body draw is untinted at the same fade
    // level.
    sprite_set_colours(&t->sprite, 0, 0, 0, alpha);
}

void guardian8_spirit_destroy(Task* t)
{
    // Sent from here rather than from the fading state, so the owner hears of it however the
    // second figure ended, provided the owner still exists.
    if (second(t))
        if (Task* c = guardian8_owner(t))
            c->anim_seq = GUARDIAN8_SUB_FIGURES_DONE;
    task_subslot_pool_free(sparks_of(t));
    t->ptrs[GUARDIAN8_SPIRIT_PTR_POOL] = nullptr;
    slot_release(t, t->life);
}

// The pushed pointer and delay are already in place when this runs, so it may ask the figure for
// its side, which sets the direction of spin.
void guardian8_spirit_spark_init(SubSlot* s)
{
    s->floats[GUARDIAN8_SPARK_FLOAT_SPEED] = 0.0f;
    s->floats[GUARDIAN8_SPARK_FLOAT_ACCEL] = SPARK_ACCEL;
    s->floats[GUARDIAN8_SPARK_FLOAT_ANGLE] = 0.0f;
    s->floats[GUARDIAN8_SPARK_FLOAT_SPIN] = second(figure_of(s)) ? SPIN : -SPIN;
    s->vars[GUARDIAN8_SPARK_VAR_STATE].i = GUARDIAN8_SPARK_WAITING;
    s->vars[GUARDIAN8_SPARK_VAR_ALPHA].i = 0;
    s->vars[GUARDIAN8_SPARK_VAR_HOLD].i = 0;
    s->update_fn = guardian8_spirit_spark_update;
}

// Returns true on every path: a finished spark keeps its slot and idles until the figure frees the
// pool.
bool guardian8_spirit_spark_update(SubSlot* s)
{
    Task* figure = figure_of(s);
    float& angle = s->floats[GUARDIAN8_SPARK_FLOAT_ANGLE];
    angle += s->floats[GUARDIAN8_SPARK_FLOAT_SPIN];
    if (angle >= 360.0f)
        angle -= 360.0f;
    else if (angle < 0.0f)
        angle += 360.0f;
    int32_t& state = s->vars[GUARDIAN8_SPARK_VAR_STATE].i;
    int32_t& alpha = s->vars[GUARDIAN8_SPARK_VAR_ALPHA].i;
    float& speed = s->floats[GUARDIAN8_SPARK_FLOAT_SPEED];
    float& accel = s->floats[GUARDIAN8_SPARK_FLOAT_ACCEL];
    int32_t& live = figure->work[GUARDIAN8_SPIRIT_WORK_LIVE];
    switch (state) {
    case GUARDIAN8_SPARK_WAITING: {
        int32_t& delay = s->ints[GUARDIAN8_SPARK_INT_DELAY];
        // The delay is never refilled, so it staggers the first round; later rounds start on the
        // next frame. A round is 1 + 51 + 61 + 51 = 164 frames for each spark, which keeps the
        // spacing.
        if (delay > 0) {
            delay--;
            return true;
        }
        speed = 0.0f;
        s->vars[GUARDIAN8_SPARK_VAR_HOLD].i = 0;
        accel = SPARK_START_ACCEL;
        alpha = 0;
        state = SPARK_IN;
        s->y = figure->y + 30.0f;
        const float foot = second(figure) ? second_placing.spark_x : first_placing.spark_x;
        // The draw of 0..5 times 1.6 spans 0 to 8, and the -4 centres it: for the first figure, 2
        // to 10 right of its x.
        s->x = figure->x + foot - 4.0f + float(rng_below(6)) * 1.6f;
        live++;
        return true;
    }
    case SPARK_IN:
        alpha += ALPHA_STEP;
        speed += accel;
        s->y += speed;
        // In steps of 5 from zero, 250 does not pass and 255 does, on the 51st frame.
        if (alpha >= 251) {
            alpha = 255;
            accel = -SPARK_ACCEL;
            state = SPARK_FALLING;
        }
        live++;
        return true;
    case SPARK_FALLING:
        // The acceleration is now negative: from about 0.69 the speed drops to its floor of 0.15
        // in some 44 frames, so the spark slows but never turns upward.
        speed += accel;
        if (speed < SPARK_MIN_SPEED)
            speed = SPARK_MIN_SPEED;
        s->y += speed;
        if (++s->vars[GUARDIAN8_SPARK_VAR_HOLD].i > SPARK_HOLD) {
            s->vars[GUARDIAN8_SPARK_VAR_HOLD].i = 0;
            state = SPARK_OUT;
        }
        live++;
        return true;
    case SPARK_OUT:
        alpha -= ALPHA_STEP;
        s->y += speed;
        // At alpha 0 the spark leaves the count and the lit states together. It goes round again
        // unless the figure is already fading.
        if (alpha >= ALPHA_STEP)
            live++;
        else
            state = figure->state == GUARDIAN8_SPIRIT_FADING ? GUARDIAN8_SPARK_DONE : GUARDIAN8_SPARK_WAITING;
        return true;
    default:
        return true;
    }
}
