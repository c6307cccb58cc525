/*
 * Measures, animates and draws a beam made of stacked rows, and keeps a hazard on a player
 * standing in it. The start stores a left edge and a width for each row, which both the overlap
 * test and the draw read. The update moves the state from fading in to lit and advances the flow
 * phase the draw lays its pieces by. The drain acts in the lit state, and the destroy ends a
 * hazard still held.
 */
#include "creatures/row_beam.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/player_hazard.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float ROW = float(ROW_BEAM_ROW);
constexpr int32_t PROBE_STEP = 10;
constexpr int32_t TILE = 20;  // a row ends at the far edge of the tile holding the wall
constexpr float PROBE_Y = 5.0f;
constexpr int32_t PROBE_LAST = 630;
constexpr float SCREEN_RIGHT = 640.0f;
constexpr uint8_t SOLID = 0x80;
constexpr int32_t CELL_HOLD = 5;
constexpr float FLOW = 0.45f;  // pixels a frame the pattern flows outward
constexpr int32_t HUM_EVERY = 40;
constexpr int SOUND_HUM = 153;
constexpr int16_t HAZARD_LIST = 16;
// The player's body against the rows.
constexpr CreatureRect PLAYER_BODY = {10, 8, 20, 40};

// Pairs the pointer slot with the work slot for its serial; holding the hazard and asking whether
// it is done must use this same pair.
constexpr CreatureParentLink HAZARD_LINK = {ROW_BEAM_PTR_HAZARD, ROW_BEAM_WORK_HAZARD_SERIAL};

// Rows take two slots apiece, so row 2 uses 4 and 5. Four rows fill 0 to 7 and the phase follows
// at 8; a fifth row would overwrite it.
float& row_start(Task* t, int k)
{
    return t->floats[ROW_BEAM_FLOAT_ROWS + 2 * k];
}
float& row_width(Task* t, int k)
{
    return t->floats[ROW_BEAM_FLOAT_ROWS + 2 * k + 1];
}

// A row's extent from the beam's screen x along the probe line: to the far edge
// of the 20-pixel tile that holds the first solid cell, or to the screen's side.
void measure_row(Task* t, int k, float sx, float probe_y)
{
    if (creature_facing_right(t)) {
        float end = SCREEN_RIGHT;
        for (float px = sx + PROBE_STEP;; px += PROBE_STEP) {
            if (px > PROBE_LAST)
                break;
            if (coll_cell_at(px, probe_y) >= SOLID) {
                // From x 100 with the first solid probe at 250, the tile is 240 to 260, so the row
                // ends at 260 and is 160 wide.
                const int32_t p = int32_t(px);
                end = float(p - p % TILE + TILE);
                break;
            }
        }
        row_start(t, k) = sx;
        row_width(t, k) = end - sx;
        return;
    }
    float start = 0.0f;
    for (float px = sx - PROBE_STEP;; px -= PROBE_STEP) {
        if (px < 0.0f)
            break;
        if (coll_cell_at(px, probe_y) >= SOLID) {
            const int32_t p = int32_t(px);
            start = float(p - p % TILE);
            break;
        }
    }
    // Stored by its left edge here too, so the overlap test needs no case for the facing.
    row_start(t, k) = start;
    row_width(t, k) = sx - start;
}

bool player_in_beam(Task* t, int rows)
{
    if (!player_ref_valid || !player_ref || player_ref->life <= 0)
        return false;
    const float px = player_ref->x + PLAYER_BODY.x, py = player_ref->y + PLAYER_BODY.y;
    // Uses the scroll as last refreshed, which is why the drain refreshes before calling.
    const float top = t->y - t->draw_y;
    for (int k = 0; k < rows; k++)
        if (math_rects_overlap(px, py, PLAYER_BODY.width, PLAYER_BODY.height, row_start(t, k), top + ROW * float(k),
                               row_width(t, k), ROW))
            return true;
    return false;
}

// The pieces of a row's flowing pattern, from the start piece outward: a piece
// of the phase's length, whole bands, then the rest. Each piece is its length
// and the first texel of the band it shows.
template <typename Fn>
void each_row_piece(float length, float phase, float band, Fn fn)
{
    // With a band of 64, a phase of 10 and a length of 150 the pieces are 10, 64, 64 and 12, the
    // last from texel 52. As the phase grows the whole bands start further out, which makes the
    // flow. The band must be above 0 or the loop would not end.
    if (length <= 0.0f)
        return;
    if (length <= phase) {
        fn(length, phase - length);
        return;
    }
    if (phase > 0.0f)
        fn(phase, 0.0f);
    float left = length - phase;
    for (; left >= band; left -= band)
        fn(band, 0.0f);
    if (left > 0.0f)
        fn(left, band - left);
}

}  // namespace

void row_beam_start(Task* t, const RowBeamLook& look)
{
    t->ptrs[ROW_BEAM_PTR_HAZARD] = nullptr;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    for (int k = 0; k < look.rows; k++)
        measure_row(t, k, sx, sy + PROBE_Y + ROW * float(k));
}

void row_beam_hum(const RowBeamLook& look)
{
    se_play_entry(se_entry_for_id(SOUND_HUM), SOUND_HUM, CREATURE_SOUND_PRIORITY, 1.0f, look.hum_pitch, 0.5f);
}

bool row_beam_update(Task* t, const RowBeamLook& look)
{
    // The picture flips between 0 and 1 every 6 updates; the draw multiplies it by the picture's
    // width.
    if (++t->work[CREATURE_WORK_TIMER] > CELL_HOLD) {
        t->anim_seq ^= 1;
        t->work[CREATURE_WORK_TIMER] = 0;
    }
    float& phase = t->floats[ROW_BEAM_FLOAT_PHASE];
    phase += FLOW;
    // Subtracting keeps the excess, so the pattern does not jump: with a band of 64, 64.35 becomes
    // 0.35.
    if (phase > look.band)
        phase -= look.band;
    if (t->state >= ROW_BEAM_FADING_OUT)
        return creature_dying_step(t, false);
    if (t->state == ROW_BEAM_FADING_IN) {
        // The sum is cut to 8 bits, so the steps have to land on 255 exactly; a step past it would
        // wrap to a low alpha and the beam would not become lit.
        if (creature_alpha(t) < 255)
            for (auto& c : t->sprite.corner_colours)
                c[3] = uint8_t(c[3] + CREATURE_FADE_STEP);
        else
            t->state = ROW_BEAM_ON;
    }
    if (++t->work[ROW_BEAM_WORK_HUM] > HUM_EVERY) {
        t->work[ROW_BEAM_WORK_HUM] = 0;
        row_beam_hum(look);
    }
    return true;
}

void row_beam_end_hazard(Task* t)
{
    if (!creature_child_done(t, HAZARD_LINK))
        task_kill_with_destroy(static_cast<Task*>(t->ptrs[ROW_BEAM_PTR_HAZARD]));
    t->ptrs[ROW_BEAM_PTR_HAZARD] = nullptr;
}

void row_beam_drain(Task* t, const RowBeamLook& look)
{
    // While the beam fades, this neither starts nor ends a hazard.
    if (t->state != ROW_BEAM_ON)
        return;
    obj_refresh_scroll(t);
    if (!player_in_beam(t, look.rows)) {
        row_beam_end_hazard(t);
        return;
    }
    if (!creature_child_done(t, HAZARD_LINK))
        return;
    // The arguments go on the stack before the task that takes them is created, and their order
    // matters.
    task_push_int(t->ints[1]);
    task_push_int(HAZARD_TIMED);
    task_push_int(t->ints[2]);
    Task* hazard = task_create(HAZARD_LIST, player_hazard_create);
    // A hazard the pool could not give is not remembered: the next frame asks again.
    creature_hold_child(t, creature_made(hazard) ? hazard : nullptr, HAZARD_LINK);
}

void row_beam_destroy(Task* t)
{
    row_beam_end_hazard(t);
    slot_release(t, t->life);
}

void row_beam_draw(Task* t, const RowBeamLook& look, float shift_u, float shift_v)
{
    obj_refresh_scroll(t);
    const bool right = creature_facing_right(t);
    const int rows = look.rows;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y, phase = t->floats[ROW_BEAM_FLOAT_PHASE];
    // The vertex count is needed before drawing, so the pieces are counted in a first pass,
    // beginning at 1 for the start piece. Both passes must use the same length, phase and band or
    // the count would not match the quads emitted.
    uint32_t quads = 1;
    for (int k = 0; k < rows; k++)
        each_row_piece(row_width(t, k) - ROW, phase, look.band, [&](float, float) { quads++; });
    SpriteRecord& s = t->sprite;
    const uint8_t alpha = creature_alpha(t);
    sprite_bind_texture(&s);
    gx_set_blend_preset(4);
    gx_begin(0x80, 4 * quads);
    sprite_set_uv_rect(&s, look.start_u + shift_u + look.start_w * float(t->anim_seq), look.start_v + shift_v,
                       look.start_w, look.start_h);
    sprite_emit_quad(&s, right ? sx : sx - look.start_w, sy, t->z, alpha, t->orient);
    for (int k = 0; k < rows; k++) {
        // From a row's height out of the beam's place, away from it.
        float at = right ? sx + ROW : sx - ROW;
        const float v = look.row_v + shift_v + ROW * float(k), y = sy + ROW * float(k);
        each_row_piece(row_width(t, k) - ROW, phase, look.band, [&](float length, float first) {
            sprite_set_uv_rect(&s, look.row_u + shift_u + first, v, length, ROW);
            if (right) {
                sprite_emit_quad(&s, at, y, t->z, alpha, t->orient);
                at += length;
            } else {
                // Quads are placed by their left edge, so leftward the position moves first: from
                // 280 a piece of 10 covers 270 to 280.
                at -= length;
                sprite_emit_quad(&s, at, y, t->z, alpha, t->orient);
            }
        });
    }
    gx_end();
}
