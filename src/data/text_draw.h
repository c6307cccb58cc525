// Text drawing: lines of the text tables drawn from the glyph atlas with their
// control codes (flags, items, pop-ups, colours, inserted lines), the small
// colour setters, the glyph-run drawer and the plain-string drawer; measuring
// and laying lines out; pieces, digits and file dates from the picture sheet.
// Game thread only.
#pragma once
#include <cstdint>

#include "data/text.h"

struct FileTime;

enum : int {
    TEXT_MARKER_COUNT = 10,  // pop-up markers
    TEXT_INSERT_DEPTH = 4,   // lines inserted into inserted lines, at most
};

// What text_draw_lines and text_layout_lines return besides 0 (the line ended)
// and the glyph count k (the limit was reached): k | TEXT_PAGE_END when a page
// ended, k | TEXT_BOX_FULL when a wrap left the box.
constexpr uint32_t TEXT_PAGE_END = 0x80000000u;
constexpr uint32_t TEXT_BOX_FULL = 0xC0000000u;
constexpr uint32_t TEXT_LIMIT_IGNORED_BIT = 0x40000000u;

// A rectangle that text flows around.
struct TextAvoidRect {
    float width, height, x, y;
};

// Pen position after the last glyph drawn (the box origin before any).
extern float text_pen_x;
extern float text_pen_y;
extern int32_t text_last_item_given;
extern uint8_t text_follow_up_pending;
extern int32_t text_follow_up_value;
// The notice a text asked for (-1 none), taken by the pop-up watcher.
extern int32_t popup_pending;
// 1 marks a pop-up already asked for in this game.
extern uint8_t marker_table[TEXT_MARKER_COUNT];

// The game's side of the codes that act on it: a flag that codes 64 and 65 set
// has its message logged (the world's scriptdata_log_flag), and code 66 gives
// its item (the inventory's inv_add, as inv_add(item, 1, 0)). The game installs
// both at start-up (game_install_callbacks); unset, the flag is set without a
// log and no item is given.
extern void (*text_flag_logger)(int32_t flag);
extern int32_t (*text_item_giver)(int32_t id, int32_t delta, int32_t notify);

// Start-up state of the drawer's shared words, for tests.
void text_draw_reset();

// Draws one line into a box. progress is the code index up to which the line's
// commands have been carried out (the caller keeps it, 0 at first). font: 0 the
// first atlas, 1 the second, 2 the second mirrored. first_line: lines before it
// are laid out but neither drawn nor given space. page_mode 0: code 68 ends the
// page. hidden: glyphs laid out and counted but not drawn.
int32_t text_draw_lines(const TextLine* line, int32_t skip, int32_t limit, int32_t* progress, int32_t box_width,
                        int32_t box_height, float x, float y, float depth, float size, float pitch, float indent_x,
                        float indent_y, uint8_t apply, int32_t font, const TextAvoidRect* avoid, float offset_x,
                        float offset_y, int32_t blend, int32_t first_line, uint8_t page_mode, int32_t hidden);

int32_t text_draw_in_box(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height, float x,
                         float y, float depth, float size);
int32_t text_draw_in_box_passive(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height,
                                 float x, float y, float depth, float size);
int32_t text_draw_on_screen(const TextLine* line, int32_t* progress, int32_t limit, float x, float y, float depth,
                            float size);
int32_t text_draw_in_width(const TextLine* line, int32_t* progress, int32_t box_width, float x, float y, float depth,
                           float size, float pitch);
int32_t text_draw_with_layout(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height, float x,
                              float y, float depth, float size, float pitch, float indent_x, float indent_y,
                              uint8_t apply, int32_t font, const TextAvoidRect* avoid, float offset_x, float offset_y);

// Lays the line out as text_draw_lines would (first line 0, nothing hidden, no
// avoid rectangle, page mode 0) without drawing or carrying out commands, adding
// 1 to *line_counter for every wrap and line break. A full box ends a page.
int32_t text_layout_lines(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height, float x,
                          float y, float depth, float size, float pitch, float indent_x, float indent_y,
                          int32_t* line_counter);

// alpha = 255 - transparency.
void text_set_colour(uint8_t red, uint8_t green, uint8_t blue, uint8_t transparency);
void text_reset_colour();
void text_set_ascii_colour(uint8_t red, uint8_t green, uint8_t blue);
// Single-byte strings in the system font, wrapped at the clip rectangle's right
// edge; both return the y below the last line.
int32_t text_draw_ascii(int32_t x, int32_t y, const char* text);
int32_t text_measure_ascii(const char* text, int32_t x, int32_t y);
// Glyph codes in black from the first atlas as one quad batch; returns the x
// after the last glyph.
float text_draw_glyph_run(const uint16_t* codes, int32_t count, float x, float y, float depth, float size);

// ---- measuring ----
// Atlas widths (unscaled) of the glyphs up to the next 10, 32, 68 or 69.
float text_measure_word(const uint16_t* codes, const uint16_t* end);
// Width at a glyph size of the codes up to the next 10, 68 or 69, spaces counted.
float text_measure_span(const uint16_t* codes, const uint16_t* end, float size);
float text_measure_line(const TextLine* line, float size);
float text_measure_text_line(int32_t text_id, int32_t line, float size);
// A line over a buffer of glyph codes ended by 10.
void text_line_from_codes(const uint16_t* buffer, TextLine* out);

// ---- the picture sheet ----
void text_draw_font02_rect(float texel_x, float texel_y, float width, float height, float x, float y, float depth,
                           uint8_t alpha);
void text_draw_font02_rect_ex(float texel_x, float texel_y, float width, float height, float x, float y, float depth,
                              uint8_t alpha, float scale, uint16_t orientation);
void text_draw_font02_rect_scaled(uint8_t alpha, float texel_x, float texel_y, float width, float height, float x,
                                  float y, float depth, float scale);
void text_draw_font02_frame(int32_t n, float x, float y, float depth);
void text_draw_font02_frame_turned(int32_t n, float x, float y, float depth);
// The low `digits` decimal digits of a 16-bit value; returns what is left of the
// value above them (the value itself when digits is 0).
int32_t text_draw_digits(int32_t value, float texel_x, float texel_y, float cell_width, float cell_height,
                         float draw_width, float draw_height, float x, float y, float depth, int32_t digits);
// The file's local date and time; nothing for a null time.
void text_draw_file_time(const FileTime* time, float x, float y, float depth);
