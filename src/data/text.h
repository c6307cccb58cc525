// Languages, text tables and fonts: the language list, the current language's
// text table ("script_code.dat"), its glyph placement bytes ("grif.dat"), its
// glyph atlases and picture sheet, the active extra pack's text table, and the
// lookup of a line by text id and line number.
// Game thread only.
#pragma once
#include <cstdint>
#include <string>

#include "core/sprite_record.h"
#include "render/texture.h"

enum : int {
    LANG_MAX = 8,
    LANG_NAME_MAX = 32,
    TEXT_PACK_ID_FIRST = 10000,  // text ids from here name entries of the pack table
    TEXT_CODE_GLYPH = 256,       // codes from here are glyphs (index = code - 256)
    TEXT_CODE_NEWLINE = 10,
    TEXT_CODE_SPACE = 32,
    TEXT_CODE_NUMBERS = 78,      // a count n, then n values
    GLYPH_CELL = 21,             // atlas cell size in pixels
    GLYPH_CELLS_PER_ROW = 48,
    FONT_SPRITE_ATLAS0 = 0,
    FONT_SPRITE_ATLAS1 = 1,
    FONT_SPRITE_SHEET = 2,       // "font02", the picture sheet
};

// One line of an entry: its codes run up to and including its closing 10.
struct TextLine {
    const uint16_t* first;  // null for an empty line
    int32_t code_count;     // code words, parameter words and the closing 10 included
    int32_t glyph_count;
};

// One text id of a table.
struct TextEntry {
    const uint16_t* entry;  // the entry's byte-length word; its codes follow
    uint32_t word_count;    // code words of the entry that lie inside the file
    int32_t line_count;     // 1 + the code 10s outside parameters
    int32_t glyph_count;
    TextLine* lines;        // line_count + 1 records, the last all zero; null when none
};

struct TextTable {
    int32_t count;         // entries
    TextEntry* entries;
    uint16_t* image;       // the loaded file, in host order
    uint32_t image_bytes;
};

extern TextTable text_base_table;
extern TextTable text_pack_table;
// The loaded "grif.dat": byte 2 + 2j the left offset of glyph j in its cell, byte
// 3 + 2j its width.
extern uint8_t* glyph_widths;
extern uint32_t glyph_widths_size;
// The extra pack whose table text_load_set_table reads ("ex/<folder>" in the data
// tree), null while no pack owns the texts. Set by entering and leaving a pack.
extern const char* text_table_owner;

// The "Language" setting: index into the language list (0 "en", 1 "jp", ...).
extern uint8_t language_index;
extern char lang_names[LANG_MAX][LANG_NAME_MAX + 1];
extern uint8_t lang_count;
extern TextureRecord lang_banners[LANG_MAX];

// The two glyph atlases and the picture sheet, and their 21 x 21 sprite records.
extern TextureRecord text_font_textures[3];
extern SpriteRecord text_font_sprites[3];

// Text state shared with the drawer.
extern uint8_t text_colour[4];           // red, green, blue, alpha
extern uint16_t text_default_colour[3];  // red, green, blue
extern uint8_t text_ready;

// Value v (from 1) of the number list that opens the line (code 78, a count,
// the values); false with 0 when there is none.
bool scriptdata_get_number(const TextLine* line, int32_t v, uint16_t* value);

// The first code of lines 20 to 29 of text 4 (the digit glyphs), taken whenever
// the base texts load; the world's data reset clears them.
extern uint16_t world_script_shorts[10];
void world_copy_script_shorts();

// Start-up state (tables and textures are forgotten, not freed), for tests.
void text_reset();

// Builds the language list and chooses the current language as lang_init does;
// true when that language's text table lies in the data tree.
bool lang_texts_present();
// Builds the language list, loads the banners and fonts, then the base tables,
// and reads the default text colour. False when the base table cannot be read.
bool lang_init();
// The glyph atlases, then every language's banner.
void lang_load_banners();
bool text_load_base_tables();
void text_load_set_table();
void text_load_fonts();
void text_load_font02();
// An extra pack's own picture sheet: a host path.
void text_load_font02_from(const char* path);
void text_release_textures();

// The current language's name ("en" while there is no language list), and
// "language/<that name>/<file>" in the data tree.
const char* text_lang_name();
std::string text_lang_file(const char* file);
// Reads a table file of the data tree (big-endian words) and indexes it; false,
// with the table left empty, when the file is missing, empty or cannot be indexed.
bool text_table_load(TextTable& table, const std::string& name);
// Frees the entries and the image and empties the table.
void text_table_clear(TextTable& table);

// Indexes a table image of `bytes` bytes (host-order words). Entries that claim
// more bytes than the file holds are cut at its end and the file is named on
// stderr. False, with nothing built, when the system is stopping or the heap is full.
bool text_index_entries(const uint16_t* image, uint32_t bytes, int32_t* out_count, TextEntry** out_entries,
                        const char* name);
// Builds the entry's lines from its first word_count codes; returns its glyph count.
int32_t text_index_lines(TextEntry* entry);
void text_table_free(int32_t count, TextEntry* entries);

// The line, or an empty line for an unknown text or line number.
const TextLine* text_get_line(int32_t text_id, int32_t line);
// The same in a table of its own (an extra pack's title or start settings), by entry index.
const TextLine* text_table_line(const TextTable& table, int32_t index, int32_t line);
// 0 for an unknown text.
int32_t text_get_line_count(int32_t text_id);

// Parameter words of a control code (0 for a glyph); next is the word after it,
// read by code 78 only.
int32_t text_code_params(uint16_t code, uint16_t next);
// Code words that follow a control code as its parameters, as far as they lie
// before end (a glyph has none).
int32_t text_param_words(const uint16_t* code, const uint16_t* end);
// Left offset and width of glyph j; false (0 and 0) for a glyph past "grif.dat".
bool text_glyph_metrics(int32_t j, int32_t* left, int32_t* width);

void lang_banner_sprite_init(SpriteRecord* sprite, int32_t language);
void text_font_sprite_init(SpriteRecord* sprite);
void text_font_sprite_init_ex(SpriteRecord* sprite, int32_t second_atlas);

// The ASCII drawer's work block, from the main heap at start-up.
struct TextAsciiWork {
    uint8_t red, green, blue;
    uint32_t colorref;  // the same colour, blue in the high byte, red in the low one
};
extern TextAsciiWork* text_ascii_work;
void text_alloc_work_block();
