// The guardian gates' glow on "01effect.png" (the cell at texel (372, 60), 92 x
// 60, that a ready gate draws scaled to its glow size, 92 x 60 at full size,
// centred over the gate and standing on its floor). The probe opens a gate only
// when its line along the player's middle meets the gate's target, a column 15
// pixels wide in the gate's middle: the glow shows that column lit and the rest
// of it faint, so that a player standing on the light stands where the probe
// reaches the gate.
#pragma once

#include <cstdint>
#include <vector>

enum : int {
    DEMO_GATE_GLOW_X = 372,
    DEMO_GATE_GLOW_Y = 60,
    DEMO_GATE_GLOW_W = 92,
    DEMO_GATE_GLOW_H = 60,
    // The lit columns of the cell: at full size they span the player's middles
    // from 8.5 pixels left of the gate's middle to 7.5 right of it, where the
    // probe's line (2 pixels at the player's x + 19) meets the target (x + 12 to
    // x + 27 of the gate, whose middle is x + 20).
    DEMO_GATE_GLOW_LIT_FIRST = 37,
    DEMO_GATE_GLOW_LIT_END = 54,
};

// Paints the cell onto a sheet of `width` texels a row (RGBA).
void demo_paint_gate_glow(std::vector<uint8_t>& rgba, int width);
