// A beam of stacked 20-pixel rows of light that a creature casts along a line
// (the senounoshi's and the minianubis's): each row, measured once at the cast,
// reaches from the beam's place to the far edge of the 20-pixel tile holding the
// first solid cell ahead, or to the screen's side. It fades in, then while the
// player's body overlaps a lit row it keeps one drain hazard alive; it flickers,
// its pattern flows outward and it hums until its caster lets it fade out. Its
// destroy always ends the drain. Drawn additively: a start piece (two pictures
// side by side, by the flicker), then each row laid outward in pieces of a band.
//
// A beam's ints: 0 its direction (1 right), 1 the drain's period, 2 the life a
// period takes. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// What tells one creature's beam from another's.
struct RowBeamLook {
    int rows;                   // 1..ROW_BEAM_MAX_ROWS
    float band;                 // the band's length in texels, the pattern's period
    float start_u, start_v;     // the start piece's first picture; the second beside it
    float start_w, start_h;
    float row_u, row_v;         // the first row's band; the others under it, a row apart
    float hum_pitch;            // sound 153's pitch offset
};

enum : int {
    ROW_BEAM_MAX_ROWS = 4,
    ROW_BEAM_ROW = 20,                // a row's height
    ROW_BEAM_FLOAT_ROWS = 0,          // per row: start (screen x) and width
    ROW_BEAM_FLOAT_PHASE = 8,         // the pattern's flow, 0..band
    ROW_BEAM_FLOAT_SLOTS = 9,
    ROW_BEAM_WORK_HAZARD_SERIAL = 5,
    ROW_BEAM_WORK_HUM = 10,
    ROW_BEAM_WORK_SLOTS = 11,
    ROW_BEAM_PTR_HAZARD = 0,
};

enum : int32_t {
    ROW_BEAM_FADING_IN = 0,
    ROW_BEAM_ON = 1,
    ROW_BEAM_FADING_OUT = 2,
};

// After creature_init and the beam's own move: no hazard yet, and the rows
// measured from the beam's screen place in its facing.
void row_beam_start(Task* t, const RowBeamLook& look);
// The update: the flicker, the flow, the fades and the hum. False once faded out.
bool row_beam_update(Task* t, const RowBeamLook& look);
// Sound 153 at the beam's pitch.
void row_beam_hum(const RowBeamLook& look);
// The after-hit's drain, lit only: a hazard while the player overlaps a row (one
// at a time; a hazard the pool could not give is asked for again next frame),
// none once the player has left every row or has no life.
void row_beam_drain(Task* t, const RowBeamLook& look);
// Ends a living hazard (its destroy runs) and forgets it.
void row_beam_end_hazard(Task* t);
// The destroy: the drain ends, the slot is released.
void row_beam_destroy(Task* t);
// The draw, every picture shifted by (shift_u, shift_v) texels.
void row_beam_draw(Task* t, const RowBeamLook& look, float shift_u, float shift_v);
