// The extra-stage screens' pieces of the demo tree: on the "font02" sheet the
// screens' title, the result's heading strip, the time digits and their
// separator; and a second pack beside "ex/demo" with a fuller start equipment.
#pragma once

#include <cstdint>
#include <vector>

#include "support/pack_writer.h"

struct GlyphAtlas;

// Paints the pieces into the sheet (RGBA rows sheet_width wide) from `atlas`
// (the demo's 18-pixel font), white on clear, in English or romanised Japanese.
void demo_exstage_sheet_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese);

// Paints the select's pieces into the menu sheet "01menu.png" (RGBA rows
// sheet_width wide): the panels' frame and tile, the header bars, the life gauge,
// the small digits, the scroll bar and the cursor bar's right column. False when
// the digits' font cannot be opened.
bool demo_exstage_menu_paint(std::vector<uint8_t>& rgba, int sheet_width);

// "ex/arsenal": the demo pack's stage with three hearts, two main weapons' worth of
// choices, five sub-weapons with ammunition (one beyond its cap), the staff, ropes,
// four flags and a use-item chosen at the start.
ExtraPackDesc demo_pack_arsenal();
