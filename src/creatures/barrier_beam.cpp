#include "creatures/barrier_beam.h"

#include <algorithm>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

constexpr float SCREEN_W = 640.0f;
constexpr float SCREEN_H = 480.0f;
constexpr int32_t SCREEN_ROWS = 480;
constexpr uint8_t SOLID_CELL = 0x80;
constexpr float PROBE_STEP = 10.0f;
constexpr float PROBE_FIRST = 5.0f;   // above the base, and right of x for column 0
constexpr float PROBE_SPACING = 10.0f;
constexpr float CUT_WIDTH = 40.0f;    // the span the cutting boxes are looked for in
constexpr int32_t FADE_STEP = 5;
constexpr int32_t GLOW_HIGH = 180;
constexpr int32_t GLOW_LOW = 85;
constexpr int32_t GLOW_SCROLLED_IN = 125;
constexpr int32_t CELL_PERIOD = 3;
constexpr uint16_t CELL_COUNT = 3;
constexpr float PITCH_OFF = -100.0f;
constexpr float PITCH_ON = 200.0f;

// Texels of "01effect.png": the base cells in a row at (760, 100), 20 x 20; the
// column picture in rows 60..100 and the caps above it in rows 40..60.
constexpr float BASE_U = 760.0f, BASE_V = 100.0f, BASE_SIZE = 20.0f;
constexpr float BODY_TOP_V = 60.0f, BODY_BOTTOM_V = 100.0f;
constexpr float CAP_V = 40.0f, CAP_H = 20.0f;

// The strips of the column primitive, in drawing order: each column's core, and
// a wide glow beside the outer two.
struct BeamStrip {
    int column;
    float dx;              // from the screen position
    float body_u, cap_u;   // texel x of the pieces and of the cap
    float width;
    bool glow;             // alpha of the glows, else of the cores
};
constexpr BeamStrip beam_strips[] = {
    {0, 0.0f, 760.0f, 780.0f, 5.0f, false},   {0, -20.0f, 780.0f, 760.0f, 20.0f, true},
    {1, 5.0f, 765.0f, 785.0f, 5.0f, false},   {2, 10.0f, 770.0f, 790.0f, 5.0f, false},
    {3, 15.0f, 775.0f, 795.0f, 5.0f, false},  {3, 20.0f, 800.0f, 800.0f, 20.0f, true},
};

float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}
float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

bool on_current_screen(const Task* t)
{
    return t->field_no == cur_field && t->room_no == cur_room && t->screen_no == cur_screen;
}

// The pattern scrolls a pixel an update and the base steps through its cells.
void beam_animate(Task* t)
{
    int32_t& scroll = t->work[BEAM_WORK_SCROLL];
    if (--scroll < 0)
        scroll = BEAM_TILE - 1;
    if (++t->work[BEAM_WORK_CELL_TIMER] >= CELL_PERIOD) {
        t->work[BEAM_WORK_CELL_TIMER] = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % CELL_COUNT);
    }
}

void glow_pulse(Task* t)
{
    int32_t& glow = t->work[BEAM_WORK_GLOW_ALPHA];
    int32_t& falling = t->work[BEAM_WORK_GLOW_FALLING];
    if (falling == 0) {
        glow += FADE_STEP;
        if (glow > GLOW_HIGH - 1) {
            glow = GLOW_HIGH;
            falling = 1;
        }
    } else {
        glow -= FADE_STEP;
        if (glow < GLOW_LOW + 1) {
            glow = GLOW_LOW;
            falling = 0;
        }
    }
}

// Free cells above the base, in whole probe steps, while the probe stays on the screen.
float probe_height(const Task* t, int k)
{
    const float x = t->x + PROBE_FIRST + PROBE_SPACING * float(k);
    float y = t->y - PROBE_FIRST;
    int32_t h = int32_t(t->y) % SCREEN_ROWS - int32_t(PROBE_FIRST);
    int32_t free = 0;
    for (; h > 0; h -= int32_t(PROBE_STEP), y -= PROBE_STEP) {
        if (coll_cell_at_room_point(x, y) >= SOLID_CELL)
            break;
        free++;
    }
    return PROBE_STEP * float(free);
}

// The zero-value category-4 boxes over the beam (blocks pushed into it) cut the
// columns whose centres they cover down to their bottoms, or away when they reach
// below the base.
void cut_by_blocks(Task* t, float sx, float sy, float tallest)
{
    hitbox_publish_lists();
    const CollQueryResult* r = coll_result();
    constexpr int ATTACKS = 8;  // the category-4 list's place among the published ones
    const HitBox* boxes = static_cast<const HitBox*>(r->ref[ATTACKS]);
    for (int i = 0; boxes && i < r->word[ATTACKS]; i++) {
        const HitBox& b = boxes[i];
        if (b.value != 0 || !math_rects_overlap(b.x, b.y, b.width, b.height, sx, sy - tallest, CUT_WIDTH, tallest))
            continue;
        const float bottom = b.y + b.height;
        for (int k = 0; k < BEAM_COLUMNS; k++) {
            const float centre = sx + float(BEAM_COLUMN_W) / 2.0f + float(BEAM_COLUMN_W * k);
            if (!(centre > b.x && centre < b.x + b.width))
                continue;
            float& height = t->floats[BEAM_FLOAT_HEIGHT + k];
            if (bottom > sy)
                height = 0.0f;
            else if (bottom > sy - height)
                height = sy - bottom;
        }
    }
}

// Pieces of a column below its cap: one of the scroll phase's height at the
// bottom, whole tiles above it and the rest on top; a column shorter than the
// phase is one piece.
int32_t body_pieces(float height, float phase, float top)
{
    if (height >= phase)
        return 1 + int32_t((height - phase) / float(BEAM_TILE)) + (top >= 1.0f ? 1 : 0);
    return height >= 1.0f ? 1 : 0;
}

void count_pieces(Task* t, float sy)
{
    const float phase = t->floats[BEAM_FLOAT_PHASE];
    for (int k = 0; k < BEAM_COLUMNS; k++) {
        const float height = t->floats[BEAM_FLOAT_HEIGHT + k];
        if (height >= phase) {
            const float above = height - phase;
            t->floats[BEAM_FLOAT_TOP + k] = above - float(BEAM_TILE) * float(int32_t(above / float(BEAM_TILE)));
        }
        int32_t pieces = body_pieces(height, phase, t->floats[BEAM_FLOAT_TOP + k]);
        if (sy - height > 0.0f)
            pieces++;  // the cap
        t->work[BEAM_WORK_PIECES + k] = pieces;
    }
}

// One strip of the picture, rows v .. v + h, at (x, y).
void emit_piece(SpriteRecord* s, float u, float v, float w, float h, float x, float y, float z, int32_t alpha)
{
    sprite_set_uv_rect(s, u, v, w, h);
    sprite_emit_quad(s, x, y, z, uint8_t(alpha), 0);
}

// A strip of a column from its bottom up, as many quads as were counted for it.
void emit_strip(Task* t, SpriteRecord* s, const BeamStrip& strip, float sx, float sy)
{
    int32_t left = t->work[BEAM_WORK_PIECES + strip.column];
    const float height = t->floats[BEAM_FLOAT_HEIGHT + strip.column];
    const float phase = t->floats[BEAM_FLOAT_PHASE];
    const float top = t->floats[BEAM_FLOAT_TOP + strip.column];
    const float x = sx + strip.dx;
    const int32_t alpha = t->work[strip.glow ? BEAM_WORK_GLOW_ALPHA : BEAM_WORK_CORE_ALPHA];
    const auto piece = [&](float v, float h, float y, float u, int32_t a) {
        if (left-- > 0)
            emit_piece(s, u, v, strip.width, h, x, y, t->z, a);
    };
    if (height >= phase) {
        piece(BODY_TOP_V, phase, sy - phase, strip.body_u, alpha);
        const int32_t whole = int32_t((height - phase) / float(BEAM_TILE));
        for (int32_t i = 1; i <= whole; i++)
            piece(BODY_TOP_V, float(BEAM_TILE), sy - phase - float(BEAM_TILE * i), strip.body_u, alpha);
        if (top >= 1.0f)
            piece(BODY_BOTTOM_V - top, top, sy - height, strip.body_u, alpha);
    } else if (height >= 1.0f) {
        // Shorter than the phase: one strip continuing the taller columns' pattern.
        piece(BODY_TOP_V + phase - height, height, sy - height, strip.body_u, alpha);
    }
    piece(CAP_V, CAP_H, sy - height - CAP_H, strip.cap_u, t->work[BEAM_WORK_GLOW_ALPHA]);
}

}  // namespace

void creature171_create(Task* t)
{
    t->depth = foreground_depth - 1;
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_EFFECT);
    t->orient = 0;
    t->anim_seq = 0;
    t->update_fn = creature171_update;
    t->post_update_fn = creature171_post_update;
    t->queue_draw_fn = creature171_queue_draw;
    t->draw_fn = creature171_draw;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->state = BEAM_ON;
    obj_refresh_scroll(t);
    const float sx = screen_x(t), sy = screen_y(t);
    // Made while its screen scrolls in, it stands at full strength at once.
    const bool inside = sx > 0.0f && sx < SCREEN_W && sy > 0.0f && sy < SCREEN_H;
    t->work[BEAM_WORK_CORE_ALPHA] = inside ? 0 : 255;
    t->work[BEAM_WORK_GLOW_ALPHA] = inside ? 0 : GLOW_SCROLLED_IN;
    t->work[BEAM_WORK_SCROLL] = BEAM_TILE;
    std::fill(t->work + BEAM_WORK_PIECES, t->work + BEAM_WORK_CELL_TIMER + 1, 0);
    std::fill(t->floats, t->floats + BEAM_FLOAT_PHASE + 1, 0.0f);
}

bool creature171_update(Task* t)
{
    switch (t->state) {
    case BEAM_ON:
        beam_animate(t);
        glow_pulse(t);
        if (!flag_run_conditions(t)) {
            creature_play_pitched(BEAM_SOUND_OFF, PITCH_OFF);
            t->state = BEAM_SWITCHING_OFF;
        } else if (t->work[BEAM_WORK_CORE_ALPHA] < 255) {
            t->work[BEAM_WORK_CORE_ALPHA] += FADE_STEP;
        }
        break;
    case BEAM_SWITCHING_OFF:
        beam_animate(t);
        if (t->work[BEAM_WORK_GLOW_ALPHA] > 0)
            t->work[BEAM_WORK_GLOW_ALPHA] -= FADE_STEP;
        if (t->work[BEAM_WORK_CORE_ALPHA] > 0)
            t->work[BEAM_WORK_CORE_ALPHA] -= FADE_STEP;
        if (t->work[BEAM_WORK_CORE_ALPHA] <= 0)
            t->state = BEAM_OFF;
        break;
    default:
        if (flag_run_conditions(t)) {
            t->work[BEAM_WORK_GLOW_ALPHA] = BEAM_GLOW_ON;
            t->state = BEAM_ON;
            creature_play_pitched(BEAM_SOUND_ON, PITCH_ON);
            t->work[BEAM_WORK_CELL_TIMER] = 0;
            t->anim_seq = 0;
        }
        break;
    }
    return true;
}

void creature171_queue_draw(Task* t)
{
    if (t->state != BEAM_OFF && on_current_screen(t)) {
        obj_refresh_scroll(t);
        const float sx = screen_x(t), sy = screen_y(t);
        float tallest = 0.0f;
        for (int k = 0; k < BEAM_COLUMNS; k++) {
            t->floats[BEAM_FLOAT_HEIGHT + k] = probe_height(t, k);
            tallest = std::max(tallest, t->floats[BEAM_FLOAT_HEIGHT + k]);
        }
        t->floats[BEAM_FLOAT_PHASE] = float(BEAM_TILE - t->work[BEAM_WORK_SCROLL]);
        if (tallest > 0.0f) {
            cut_by_blocks(t, sx, sy, tallest);
            count_pieces(t, sy);
        } else {
            std::fill(t->work + BEAM_WORK_PIECES, t->work + BEAM_WORK_PIECES + BEAM_COLUMNS, 0);
        }
        const int32_t* pieces = t->work + BEAM_WORK_PIECES;
        // The outer columns' glows repeat their pieces.
        t->work[BEAM_WORK_QUADS] = pieces[0] + pieces[1] + pieces[2] + pieces[3] + pieces[0] + pieces[3];
    }
    drawq_enqueue_self(t);
}

void creature171_post_update(Task* t)
{
    if (t->state != BEAM_ON)
        return;
    obj_refresh_scroll(t);
    const float sx = screen_x(t), sy = screen_y(t);
    const int32_t amount = t->ints[1];
    const int32_t value =
        int16_t(t->ints[0] != 0 ? amount : int32_t(int64_t(player_max_life) * 32 * amount / 100));
    for (int k = 0; k < BEAM_COLUMNS; k++) {
        const float height = t->floats[BEAM_FLOAT_HEIGHT + k];
        if (height < 1.0f)
            continue;
        const float x = sx + float(BEAM_COLUMN_W * k), y = sy - height;
        hitbox_register(HITBOX_CONTACT_DAMAGE, value, x, y, float(BEAM_COLUMN_W), height, t, 0, 0, 0);
        coll_solidbox_add(x, y, float(BEAM_COLUMN_W), height, 0.0f, 0.0f, 0.0f, t, 0.0f, 0.0f, 0);
    }
}

void creature171_draw(Task* t)
{
    if (t->state == BEAM_OFF)
        return;
    const float sx = screen_x(t), sy = screen_y(t);
    SpriteRecord s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(2);
    gx_begin(0x80, 4);
    emit_piece(&s, BASE_U + BASE_SIZE * float(t->anim_seq), BASE_V, BASE_SIZE, BASE_SIZE, sx, sy, t->z,
               creature_alpha(t));
    gx_end();
    if (t->work[BEAM_WORK_QUADS] <= 0)
        return;
    gx_set_blend_preset(4);
    gx_begin(0x80, uint32_t(4 * t->work[BEAM_WORK_QUADS]));
    for (const BeamStrip& strip : beam_strips)
        emit_strip(t, &s, strip, sx, sy);
    gx_end();
}
