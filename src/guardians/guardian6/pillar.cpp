/*
 * Runs a pillar that erupts from the floor, and a rain task that drops a series of them at the
 * player's position. A base task shows a marker and a pulsing glow, opens a flash, then raises six
 * segment tasks that climb out of the view on their own. The base keeps references to the top and
 * bottom segments, and each frame their positions give the vertical extent of the one hitbox that
 * stands for the whole column. Base and segments share one creator, told apart by the first int
 * pushed before the spawn.
 */
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"

using namespace guardian6;

namespace {

// The INT_ values follow the order in which the ints are pushed. Base and segment are different
// tasks, so their pointer and work slots overlap: slot 0 of the pointers is the top segment in a
// base but the base in a segment.
enum : int {
    INT_KIND = 0,
    INT_LEVEL = 1,
    INT_DAMAGE = 2,
    INT_SHAPE = 3,
    INT_CLASS = 4,
    PTR_TOP = 0,
    PTR_BOTTOM = 1,
    PTR_BASE = 0,
    // Base states.
    WAITING = 0,
    WARNING = 1,
    OPENING = 2,
    COLUMN = 3,
    NARROW = 4,
    GLOW_STEP = 15,
    FADE_IN = 17,
    FADE_OUT = 15,
    COLUMN_ATTRIBUTE = 2,
    SE_ERUPT = 61,
    SE_ERUPT_LOW = 149,
    SEGMENTS = 6,
    // Segments.
    SEG_WORK_TIMER = 0,
    SEG_WORK_BASE = 1,
    SEG_WORK_ALPHA = 2,
    SEG_WORK_NEXT_ALPHA = 3,
    SEG_WORK_PERIOD = 4,
    SEG_WORK_NEXT_CELL = 5,
    CROSS_FADE = 51,
    // The rain.
    RAIN_INT_LEVEL = 0,
    RAIN_INT_LEFT = 1,
    RAIN_INT_PILLAR_LEVEL = 2,
    RAIN_INT_PILLAR_DAMAGE = 3,
    RAIN_WORK_INTERVAL = 0,
    RAIN_WORK_COUNTER = 1,
};

constexpr float FLOOR_Y = 440.0f;
constexpr float NO_PLAYER_X = 320.0f;

// The level divides by 6 - level.
int32_t level_of(const Task* t)
{
    // Clamping to 0..5 keeps 6 - level between 1 and 6, so the growth division in base_create
    // never meets zero.
    const int32_t l = t->ints[INT_LEVEL];
    return l < 0 ? 0 : l > 5 ? 5 : l;
}

struct SizeClass {
    float rise, wobble_rate, wobble, scale;
};
// The rise falls from the first class to the last, so a column stretches as it climbs: at level 0
// the top segment gains 5.78 a frame and the bottom one 4.78.
constexpr SizeClass size_classes[5] = {
    {5.78f, 20.0f, 2.0f, 0.7f}, {5.52f, 18.0f, 3.0f, 0.7f}, {5.18f, 14.0f, 4.0f, 0.8f},
    {4.85f, 12.0f, 5.0f, 1.0f}, {4.78f, 10.0f, 5.0f, 1.0f},
};

// The small sideways jitters of the column: d(9) picks the left, the middle or
// the right.
float jitter(float size)
{
    // Three of the nine draws go to each result: 0, 5, 8 left, 2, 4, 7 middle, and 1, 3, 6 right.
    const int r = rng_below(9);
    if (r == 0 || r == 5 || r == 8)
        return -size;
    if (r == 2 || r == 4 || r == 7)
        return 0.0f;
    return size;
}

float jitter_wide()
{
    const int r = rng_below(9);
    return r == 2 || r == 3 || r == 6 || r == 7 ? 10.0f : -10.0f;
}

Task* raise_segment(Task* base, float dx, float height, int32_t shape, int32_t size_class)
{
    // The order must match INT_KIND to INT_CLASS, since the new segment reads its ints by those
    // positions.
    for (int32_t v : {int32_t(GUARDIAN6_PILLAR_SEGMENT), base->ints[INT_LEVEL], base->ints[INT_DAMAGE], shape, size_class})
        task_push_int(v);
    task_push_ptr(base);
    return spawn_child(base, base->list, base->x + dx, base->y - height, guardian6_pillar_create);
}

void keep(Task* base, int ptr, int serial_slot, Task* segment)
{
    base->ptrs[ptr] = segment;
    // The serial lets segment_of tell the kept segment from a later task that reuses the same
    // record; -1 marks that there is none.
    base->work[serial_slot] = task_is_inert(segment) ? -1 : int32_t(segment->serial);
}

void raise_column(Task* t)
{
    keep(t, PTR_TOP, GUARDIAN6_PILLAR_WORK_TOP_SERIAL, raise_segment(t, jitter(2.0f), 250.0f, 0, 0));
    raise_segment(t, jitter(5.0f), 210.0f, 1, 1);
    raise_segment(t, jitter(7.0f), 150.0f, 2, 2);
    // Drawn once and used with both signs, so these two segments lean to opposite sides of the
    // column.
    const float side = jitter_wide();
    raise_segment(t, side, 80.0f, 0, 3);
    raise_segment(t, -side, 55.0f, 1, 4);
    keep(t, PTR_BOTTOM, GUARDIAN6_PILLAR_WORK_BOTTOM_SERIAL, raise_segment(t, jitter(7.0f), 30.0f, 2, 4));
    play(SE_ERUPT, 0.0f);
    play(SE_ERUPT_LOW, 0.0f);
}

// A kept segment while its record still holds it; a gone one is dropped.
Task* segment_of(Task* t, int ptr, int serial_slot)
{
    Task* s = TaskRef(t->ptrs[ptr], t->work[serial_slot]).get();
    if (!s)
        t->ptrs[ptr] = nullptr;
    return s;
}

// The column spans the kept segments by their half-spans; false once both are gone.
bool span_column(Task* t, int half_span)
{
    // An edge is rewritten only while its segment lives. Once the top one has left the view its
    // last edge stays, and the column shortens from below as the bottom one climbs. With the tall
    // span and the segments at their spawn heights, the top edge is 250 + 63 above the base and
    // the bottom edge 90 - 30 below it, a height of 373.
    Task* top = segment_of(t, PTR_TOP, GUARDIAN6_PILLAR_WORK_TOP_SERIAL);
    Task* bottom = segment_of(t, PTR_BOTTOM, GUARDIAN6_PILLAR_WORK_BOTTOM_SERIAL);
    if (top)
        t->floats[GUARDIAN6_PILLAR_FLOAT_TOP] = top->y - top->floats[half_span] * 0.5f;
    if (bottom)
        t->floats[GUARDIAN6_PILLAR_FLOAT_BOTTOM] = bottom->y + bottom->floats[half_span] * 0.5f;
    t->floats[GUARDIAN6_PILLAR_FLOAT_HEIGHT] =
        t->floats[GUARDIAN6_PILLAR_FLOAT_BOTTOM] - t->floats[GUARDIAN6_PILLAR_FLOAT_TOP];
    return top || bottom;
}

void lower_glow(Task* t, int32_t below)
{
    int32_t& glow = t->work[GUARDIAN6_PILLAR_WORK_GLOW];
    glow -= GLOW_STEP;
    if (glow < below)
        glow = below;
}

void pulse(Task* t)
{
    // Four phases make a shallow dip and then a deep one. From 255 the glow falls to 150 in 7
    // frames, returns to 255 in 7, falls to 0 in 17 and returns in 17, after which phase 0 starts
    // again.
    int32_t& glow = t->work[GUARDIAN6_PILLAR_WORK_GLOW];
    int32_t& phase = t->work[GUARDIAN6_PILLAR_WORK_PULSE];
    const bool rising = phase == 1 || phase == 3;
    glow += rising ? GLOW_STEP : -GLOW_STEP;
    if ((phase == 0 && glow < 165) || (phase == 2 && glow < 15) || (rising && glow > 240))
        phase = (phase + 1) % 4;
}

// The floor marker fades out once the warning has begun; the draw phase is one
// higher in every frame it still shows.
void fade_marker(Task* t)
{
    // The callers set the draw phase afresh before each call, so the increments do not add up from
    // frame to frame. The step that brings the alpha to 0 no longer counts as showing.
    if (alpha_of(t) != 0 && fade_alpha(t, -FADE_OUT) > 0)
        t->work[GUARDIAN6_PILLAR_WORK_PHASE]++;
}

void base_create(Task* t)
{
    const int32_t level = level_of(t);
    const bool at_once = t->ints[INT_KIND] == GUARDIAN6_PILLAR_AT_ONCE;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 0);
    t->depth = foreground_depth;
    t->layer = 8;
    t->update_fn = guardian6_pillar_base_update;
    t->post_update_fn = guardian6_pillar_post_update;
    t->draw_fn = guardian6_pillar_draw;
    t->anim_seq = GUARDIAN6_CELL_PILLAR_GLYPH;
    t->floats[GUARDIAN6_PILLAR_FLOAT_OPENING] = 0.35f;
    // The opening goes from 0.35 to 1 in about 6 - level frames: six at level 0, a single one at
    // level 5.
    t->floats[GUARDIAN6_PILLAR_FLOAT_GROWTH] = 0.65f / float(6 - level);
    t->work[0] = 0;
    // Higher levels shorten both waits: the delay runs from 40 down to 5 frames and the warning
    // from 30 down to 5. A pillar made at once skips the marker and the delay and starts in the
    // warning with its glow already full.
    t->work[GUARDIAN6_PILLAR_WORK_DELAY] = at_once ? 0 : 40 - 7 * level;
    t->work[GUARDIAN6_PILLAR_WORK_WARNING] = (6 - level) * 5;
    t->work[GUARDIAN6_PILLAR_WORK_PULSE] = 0;
    t->work[GUARDIAN6_PILLAR_WORK_GLOW] = at_once ? 255 : 0;
    t->work[GUARDIAN6_PILLAR_WORK_PHASE] = at_once ? 1 : 0;
    t->state = at_once ? WARNING : WAITING;
    t->work[GUARDIAN6_PILLAR_WORK_TOP_SERIAL] = -1;
    t->work[GUARDIAN6_PILLAR_WORK_BOTTOM_SERIAL] = -1;
    t->ptrs[PTR_TOP] = nullptr;
    t->ptrs[PTR_BOTTOM] = nullptr;
    for (int i = GUARDIAN6_PILLAR_FLOAT_TOP; i <= GUARDIAN6_PILLAR_FLOAT_HEIGHT; i++)
        t->floats[i] = 0.0f;
}

void segment_create(Task* t)
{
    const int32_t level = level_of(t);
    const int32_t shape = t->ints[INT_SHAPE];
    const int32_t c = t->ints[INT_CLASS] < 0 ? 0 : t->ints[INT_CLASS] > 4 ? 4 : t->ints[INT_CLASS];
    const SizeClass& k = size_classes[c];
    const Task* base = static_cast<const Task*>(t->ptrs[PTR_BASE]);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->depth = object_depth_base + 6;
    t->layer = 0;
    t->update_fn = guardian6_segment_update;
    t->post_update_fn = nullptr;
    t->draw_fn = guardian6_segment_draw;
    t->anim_seq = uint16_t(GUARDIAN6_CELL_SEGMENT + shape);
    t->work[SEG_WORK_TIMER] = 0;
    t->work[SEG_WORK_BASE] = base ? int32_t(base->serial) : 0;
    t->work[SEG_WORK_ALPHA] = 255;
    t->work[SEG_WORK_NEXT_ALPHA] = 0;
    // At level 5 this is -1, so the first cell starts to cross-fade on the first update.
    t->work[SEG_WORK_PERIOD] = 4 - level;
    // The cells form a ring of three, so shape 2 is followed by the first one.
    t->work[SEG_WORK_NEXT_CELL] = shape < 2 ? t->anim_seq + 1 : GUARDIAN6_CELL_SEGMENT;
    const float l1 = float(level + 1);
    t->floats[GUARDIAN6_SEGMENT_FLOAT_RISE] = l1 * k.rise;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_WOBBLE_RATE] = l1 * k.wobble_rate;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_WOBBLE] = k.wobble;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_SCALE] = k.scale;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_NARROW] = 40.0f * k.scale;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_TALL] = 180.0f * k.scale;
    // A random starting angle, in steps of 3.6 degrees, keeps the segments of one column from
    // swaying together.
    const float phase = float(rng_below(101)) * 0.01f * 360.0f;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_PHASE] = phase;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_OFFSET] = std::sin(phase * DEG) * k.wobble;
}

}  // namespace

void guardian6_pillar_create(Task* t)
{
    t->z = 0.0f;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    // Set before the kind is handled, because base_create may replace it with WARNING.
    t->state = 0;
    t->after_hit_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
    if (t->ints[INT_KIND] == GUARDIAN6_PILLAR_SEGMENT)
        segment_create(t);
    else
        base_create(t);
    // The depth is chosen by the two creators above, so z can be taken from it only now.
    t->z = float(int16_t(t->depth));
}

bool guardian6_pillar_base_update(Task* t)
{
    int32_t& timer = t->work[0];
    int32_t& glow = t->work[GUARDIAN6_PILLAR_WORK_GLOW];
    int32_t& phase = t->work[GUARDIAN6_PILLAR_WORK_PHASE];
    switch (t->state) {
    case WAITING:
        // The marker first fades in, 15 frames at 17 a frame, and the delay starts counting once
        // it is fully opaque.
        if (alpha_of(t) != 255) {
            fade_alpha(t, FADE_IN);
        } else if (++timer > t->work[GUARDIAN6_PILLAR_WORK_DELAY]) {
            t->state = WARNING;
            timer = 0;
            glow = 255;
            phase = 2;
        }
        return true;
    case WARNING:
        if (++timer > t->work[GUARDIAN6_PILLAR_WORK_WARNING]) {
            timer = 0;
            t->work[GUARDIAN6_PILLAR_WORK_PULSE] = 0;
            glow = 255;
            phase = 2;
            t->state = OPENING;
        } else {
            pulse(t);
            phase = 1;
        }
        fade_marker(t);
        return true;
    case OPENING: {
        phase = 2;
        float& opening = t->floats[GUARDIAN6_PILLAR_FLOAT_OPENING];
        opening += t->floats[GUARDIAN6_PILLAR_FLOAT_GROWTH];
        // At full width the glow drops from 255 by 15 a frame, beginning in this same frame. The
        // third such frame brings it to 210, below 225, and the column goes up.
        if (opening >= 1.0f) {
            opening = 1.0f;
            glow -= GLOW_STEP;
            if (glow < 225) {
                t->state = COLUMN;
                phase = 3;
                raise_column(t);
            }
        }
        fade_marker(t);
        return true;
    }
    case COLUMN:
        // The result is ignored here, so the base stays until the glow is out even if both
        // segments have gone. The glow enters at 210 and takes 14 frames to reach 0; after that
        // the column counts with its narrow span.
        span_column(t, GUARDIAN6_SEGMENT_FLOAT_TALL);
        lower_glow(t, 0);
        if (glow < 1)
            t->state = NARROW;
        phase = 3;
        fade_marker(t);
        return true;
    default:
        // The base lasts exactly as long as one of its two kept segments does; the four between
        // them are not asked.
        return span_column(t, GUARDIAN6_SEGMENT_FLOAT_NARROW);
    }
}

void guardian6_pillar_post_update(Task* t)
{
    // The warning and the opening do no harm: the hitbox exists from the state in which the
    // segments are raised.
    if (t->state < COLUMN)
        return;
    const Base b = screen_base(t);
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_DAMAGE], t->x - b.x - 30.0f,
                    t->floats[GUARDIAN6_PILLAR_FLOAT_TOP] - b.y, 59.0f, t->floats[GUARDIAN6_PILLAR_FLOAT_HEIGHT], t,
                    0, COLUMN_ATTRIBUTE, 0);
}

void guardian6_pillar_draw(Task* t)
{
    const Base b = screen_base(t);
    const float x = t->x - b.x, y = t->y - b.y;
    gx_set_blend_preset(BLEND_ADD);
    float w, h;
    if (alpha_of(t) > 0) {
        cell_size(GUARDIAN6_CELL_PILLAR_MARK, w, h);
        draw_cell_quad(t, GUARDIAN6_CELL_PILLAR_MARK, x - 30.0f, y - 30.0f, w, h, alpha_of(t));
    }
    const int32_t glow = t->work[GUARDIAN6_PILLAR_WORK_GLOW];
    if (glow > 0 && t->work[GUARDIAN6_PILLAR_WORK_PHASE] > 0) {
        cell_size(GUARDIAN6_CELL_PILLAR_GLYPH, w, h);
        // The pivot is the centre of the quad, so the turn by 270 degrees leaves the glyph in
        // place, 10 above the base's point.
        draw_cell_quad(t, GUARDIAN6_CELL_PILLAR_GLYPH, x - w / 2.0f, y - 10.0f - h / 2.0f, w, h,
                       uint8_t(glow > 255 ? 255 : glow), 270.0f, x, y - 10.0f);
    }
    if (t->state == OPENING) {
        cell_size(GUARDIAN6_CELL_PILLAR_FLASH, w, h);
        // The flash widens from its centre, from 35 % of the cell's width to all of it, while its
        // height stays the same.
        const float stretched = w * t->floats[GUARDIAN6_PILLAR_FLOAT_OPENING];
        draw_cell_quad(t, GUARDIAN6_CELL_PILLAR_FLASH, x - stretched / 2.0f, y - h / 2.0f, stretched, h,
                       uint8_t(glow < 0 ? 0 : glow > 255 ? 255 : glow));
    }
}

bool guardian6_segment_update(Task* t)
{
    const Base b = screen_base(t);
    t->y -= t->floats[GUARDIAN6_SEGMENT_FLOAT_RISE];
    // The tall half-span is used in every state of the base, so the segment goes once its full
    // height is above the top of the view.
    if (t->y + t->floats[GUARDIAN6_SEGMENT_FLOAT_TALL] * 0.5f < b.y)
        return false;
    float& phase = t->floats[GUARDIAN6_SEGMENT_FLOAT_PHASE];
    phase += t->floats[GUARDIAN6_SEGMENT_FLOAT_WOBBLE_RATE];
    // One subtraction is enough: the fastest rate is 6 * 20 = 120 degrees a frame, well below a
    // full turn.
    if (phase >= 360.0f)
        phase -= 360.0f;
    t->floats[GUARDIAN6_SEGMENT_FLOAT_OFFSET] = std::sin(phase * DEG) * t->floats[GUARDIAN6_SEGMENT_FLOAT_WOBBLE];
    t->work[SEG_WORK_TIMER]++;
    if (t->state == 0) {
        // The count runs on: only the first cell waits its period.
        if (t->work[SEG_WORK_TIMER] > t->work[SEG_WORK_PERIOD])
            t->state = 1;
        return true;
    }
    // The two alphas always add up to 255. After five steps of 51 the next cell has fully taken
    // over and becomes the current one. The timer is past its period by then, so state 0 lasts a
    // single frame from here on.
    t->work[SEG_WORK_ALPHA] -= CROSS_FADE;
    t->work[SEG_WORK_NEXT_ALPHA] += CROSS_FADE;
    if (t->work[SEG_WORK_ALPHA] < 1) {
        t->anim_seq = uint16_t(t->work[SEG_WORK_NEXT_CELL]);
        t->work[SEG_WORK_ALPHA] = 255;
        t->work[SEG_WORK_NEXT_ALPHA] = 0;
        int32_t& next = t->work[SEG_WORK_NEXT_CELL];
        next = next >= GUARDIAN6_CELL_SEGMENT + 2 ? GUARDIAN6_CELL_SEGMENT : next + 1;
        t->state = 0;
    }
    return true;
}

void guardian6_segment_draw(Task* t)
{
    const Base b = screen_base(t);
    const float s = t->floats[GUARDIAN6_SEGMENT_FLOAT_SCALE];
    const float x = t->x - b.x + t->floats[GUARDIAN6_SEGMENT_FLOAT_OFFSET], y = t->y - b.y;
    gx_set_blend_preset(BLEND_ADD);
    const struct {
        uint16_t cell;
        int32_t alpha;
    } layers[2] = {{t->anim_seq, t->work[SEG_WORK_ALPHA]},
                   {uint16_t(t->work[SEG_WORK_NEXT_CELL]), t->work[SEG_WORK_NEXT_ALPHA]}};
    // Both layers are scaled about the same centre, so cells of different sizes cross-fade without
    // shifting.
    for (const auto& l : layers) {
        if (l.alpha <= 0)
            continue;
        float w, h;
        cell_size(l.cell, w, h);
        draw_cell_quad(t, l.cell, x - w * s / 2.0f, y - h * s / 2.0f, w * s, h * s,
                       uint8_t(l.alpha > 255 ? 255 : l.alpha));
    }
}

void guardian6_pillar_rain_create(Task* t)
{
    t->sprite.valid = 0;
    t->update_fn = guardian6_pillar_rain_update;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->state = 0;
    // The update raises a pillar before it tests the count, so one is taken off here. A count of 3
    // becomes 2, and the tests see 2, 1 and 0, which makes three pillars; a count of 0 still
    // raises one.
    t->ints[RAIN_INT_LEFT] -= 1;
    int32_t level = t->ints[RAIN_INT_LEVEL];
    level = level < 0 ? 0 : level > 5 ? 5 : level;
    t->work[RAIN_WORK_INTERVAL] = (6 - level) * 10;
    // Starting halfway makes the first pillar come sooner: at level 2 the interval is 40, so it
    // comes on the 21st update and the later ones 41 updates apart.
    t->work[RAIN_WORK_COUNTER] = t->work[RAIN_WORK_INTERVAL] / 2;
}

bool guardian6_pillar_rain_update(Task* t)
{
    if (++t->work[RAIN_WORK_COUNTER] <= t->work[RAIN_WORK_INTERVAL])
        return true;
    t->work[RAIN_WORK_COUNTER] = 0;
    const Base b = screen_base(t);
    const Task* p = player_ref_valid ? player_ref : nullptr;
    // The player's room position is its base.
    const float x = p ? p->base_x + 20.0f : b.x + NO_PLAYER_X;
    // Shape and size class are left out, since a base does not read them.
    for (int32_t v : {int32_t(GUARDIAN6_PILLAR_AT_ONCE), t->ints[RAIN_INT_PILLAR_LEVEL], t->ints[RAIN_INT_PILLAR_DAMAGE]})
        task_push_int(v);
    spawn_child(t, int16_t(t->list - 1), x, b.y + FLOOR_Y, guardian6_pillar_create);
    return t->ints[RAIN_INT_LEFT]-- > 0;
}
