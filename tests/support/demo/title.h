// The title screen's pieces of the demo tree: the title scene map
// ("mapdata/title.msd"), whose rooms 0 and 1 are the two logo layers; the second
// title picture ("title01.png"), whose tiles those rooms show and which holds
// the sparkle cells; and the menu's labels, heading and help line on the
// "font02" sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/map_writer.h"

struct GlyphAtlas;

enum : int {
    DEMO_TITLE_SHEET_WIDTH = 1024,
    DEMO_TITLE_SHEET_HEIGHT = 1024,
};

// Two rooms of one screen: room 0 the name in large letters, room 1 a gold
// ornament under it.
MapFieldDesc demo_title_scene();
// The title's pieces of "title01.png" (RGBA rows DEMO_TITLE_SHEET_WIDTH wide):
// the logos' tiles, drawn from `atlas` (the larger the font, the larger the
// letters), and the five sparkle cells.
void demo_title_sheet_paint(std::vector<uint8_t>& rgba, const GlyphAtlas& atlas);
// The menu's six labels, its heading and its help line written into the
// "font02" sheet (RGBA rows sheet_width wide) at the places the title cuts
// them from, white on clear, in English or in romanised Japanese.
// A line of white text centred in the w x h rectangle at (x, y) of a sheet.
void demo_title_paint_label(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, const std::string& text,
                            int x, int y, int w, int h);
// A field's name picture, white on clear over the whole w x h rectangle at
// (x, y): the caption banner shows it a texel a pixel, the warp ring at 0.7 and
// the slot screen at 0.6 of its size, and the sampler keeps one texel of each
// it steps over there, so a stroke or a gap one texel thick can vanish
// ("MEADOW" read "VLADOW"), and on the banner a stroke drawn only in part-clear
// texels shows grey. The letters (capitals, digits and "?") are pixel letters
// at full white, every stroke and every gap two texels or more. A name that
// does not fit is cut at the edges, and a letter without a picture left out;
// either is said on stderr (false).
bool demo_paint_field_name(std::vector<uint8_t>& rgba, int sheet_width, const std::string& text, int x, int y, int w,
                           int h);
void demo_title_menu_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese);
// Glyph c of the atlas at `scale` times its size, its ink in the colour (the
// ink's coverage as alpha), from (x, y) of a sheet; the texels without ink
// keep theirs.
void demo_paint_glyph(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, char c, int x, int y,
                      int scale, uint8_t r, uint8_t g, uint8_t b);
// The slot screen's labels (the title's Load opens it) written into the "font02"
// sheet the same way: its two titles, the empty slot's label and the play
// time's.
void demo_slot_screen_labels_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& atlas, bool japanese);
// The game-over screen's pictures (its heading, continue and title) written
// into the "font02" sheet the same way; the heading in the larger letters of
// `large`.
void demo_gameover_paint(std::vector<uint8_t>& rgba, int sheet_width, const GlyphAtlas& labels, const GlyphAtlas& large,
                         bool japanese);
