// Text tables ("script_code.dat", and "title.dat" and "stage.dat" of extra packs,
// which share the format), glyph placement bytes ("grif.dat") and glyph atlases,
// for fixtures and the demo data tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TextCodes = std::vector<uint16_t>;

// Where a glyph lies in its 21 x 21 atlas cell.
struct GlyphBox {
    uint8_t left = 0;
    uint8_t width = 0;
};

// A table file: the big-endian entry count, then each entry's byte length and codes.
std::vector<uint8_t> text_table_bytes(const std::vector<TextCodes>& entries);
// An entry of lines: each line's codes, a 10 after every line but the last.
TextCodes text_join_lines(const std::vector<TextCodes>& lines);
// ASCII as codes: ' ' is the space code 32, '\n' the line end 10, any other
// character c the glyph 256 + c (glyph index c).
TextCodes text_ascii_codes(std::string_view text);
// A number list: 78, the count, the values.
TextCodes text_number_list(const std::vector<uint16_t>& values);
// Concatenation, for composing lines from pieces.
TextCodes operator+(TextCodes a, const TextCodes& b);

// "grif.dat": two unused bytes, then the left offset and width of each glyph.
std::vector<uint8_t> text_grif_bytes(const std::vector<GlyphBox>& glyphs);

// A glyph atlas: 48 cells of 21 x 21 pixels per row, glyph j in cell (j mod 48,
// j / 48), rows of RGBA pixels top to bottom.
struct GlyphAtlas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::vector<GlyphBox> boxes;  // one per glyph index
};
// The printable ASCII characters rasterised with the system font at `pixels`
// high, white with the coverage as alpha; glyph j is character j, glyph 32 a
// blank a third of `pixels` wide, and the others are empty. False when the font cannot be opened.
bool text_make_ascii_atlas(GlyphAtlas& atlas, uint32_t pixels);
// Every glyph's strokes one row deeper (each row of a cell takes the larger
// coverage of itself and the row above, unless that would close a gap of one
// row), for the atlas the text drawer shrinks:
// a one-pixel bar drawn smaller than its cell (a heading at size 12) can fall
// between the rows the drawer samples and all but vanish ("Title" read "litle").
// Widths stay as they were.
void text_thicken_rows(GlyphAtlas& atlas);

// Writes a language of the data tree under data_folder: "language/<lang>/"
// "script_code.dat", "grif.dat", "font00.png" and "font01.png" (the same atlas).
bool text_write_language(const std::string& data_folder, const std::string& lang, const std::vector<TextCodes>& entries,
                         const GlyphAtlas& atlas);

// The sample texts of the demo tree: item names, a message that uses the control
// codes, the pop-ups' sentence pieces, the digits and the default colour, the
// notice names, the opening demo's numbers and text, the flag messages, a
// two-way switch and a shopkeeper's rules, the conversation window's lines and
// three conversations (text 15 kind 0 giving item 19, text 16 kind 1 with a slate
// picture, text 17 a kind 3 key text), in English or in romanised Japanese.
std::vector<TextCodes> text_demo_entries(bool japanese);
