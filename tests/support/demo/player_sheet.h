// The whole figure on the demo tree's player sheet "00prof.png" (painted by
// make-demo-data's player writer): one 40 x 48 cell each of the figure standing,
// turned to the front and turned to the side, and the costume's copy of every
// cell of the sheet DEMO_PLAYER_COSTUME_ROWS texels lower. The player's body set
// and the scene set cut these cells.
#pragma once

#include "support/mdd_writer.h"

enum : int16_t { DEMO_PLAYER_COSTUME_ROWS = 360 };

enum DemoPlayerFigure { DEMO_FIGURE_STANDING, DEMO_FIGURE_FRONT, DEMO_FIGURE_SIDE, DEMO_FIGURE_COUNT };

// The figure's cell, on the costume's rows when `costume`.
inline MddCellDesc demo_player_figure(DemoPlayerFigure f, bool costume = false)
{
    return {int16_t(600 + 40 * int(f)), int16_t(96 + (costume ? DEMO_PLAYER_COSTUME_ROWS : 0)), 40, 48, {}};
}
