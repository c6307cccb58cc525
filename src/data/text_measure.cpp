/*
 * Measures runs of text codes without drawing, and draws pieces, digits and file dates from one
 * picture sheet. The measuring functions walk the codes from the front, stepping over each code
 * together with its parameters, and sum glyph widths until a breaking code or the end. Drawing
 * goes through one shared sprite record: a batch is opened for a known number of quads, pieces
 * rewrite the record and emit it one after another, and the batch is closed. Pieces take their
 * red, green and blue from the shared text colour, so whatever was set last applies unless the
 * function sets its own.
 */
#include <cstdint>

#include "data/text_draw.h"
#include "platform/files.h"
#include "render/gx.h"
#include "render/sprite.h"

namespace {

// Space is left out because a span runs across spaces; text_measure_word tests for it separately.
bool text_breaks_span(uint16_t code)
{
    return code == TEXT_CODE_NEWLINE || code == 68 || code == 69;
}

// Expects a code of at least TEXT_CODE_GLYPH, since the metrics are looked up by the distance from
// it.
int32_t text_glyph_width(uint16_t code)
{
    int32_t left, width;
    text_glyph_metrics(int32_t(code) - TEXT_CODE_GLYPH, &left, &width);
    return width;
}

}  // namespace

// ---- measuring ----

float text_measure_word(const uint16_t* codes, const uint16_t* end)
{
    float sum = 0.0f;
    // Parameters are skipped with their code; otherwise a parameter value could be counted as a
    // glyph or taken for a break. A null start gives width 0.
    for (const uint16_t* p = codes; p && p < end; p += 1 + text_param_words(p, end)) {
        if (*p == TEXT_CODE_SPACE || text_breaks_span(*p))
            break;
        if (*p >= TEXT_CODE_GLYPH)
            sum += float(text_glyph_width(*p));
    }
    return sum;
}

float text_measure_span(const uint16_t* codes, const uint16_t* end, float size)
{
    float sum = 0.0f;
    for (const uint16_t* p = codes; p && p < end; p += 1 + text_param_words(p, end)) {
        if (text_breaks_span(*p))
            break;
        // Widths scale by size / 21 and a space takes half the size: at size 42 a glyph of width
        // 10 adds 20 and a space adds 21. Other codes add nothing.
        if (*p >= TEXT_CODE_GLYPH)
            sum += float(text_glyph_width(*p)) * size / 21.0f;
        else if (*p == TEXT_CODE_SPACE)
            sum += size * 0.5f;
    }
    return sum;
}

float text_measure_line(const TextLine* line, float size)
{
    if (!line || !line->first || line->code_count <= 0)
        return 0.0f;
    return text_measure_span(line->first, line->first + line->code_count, size);
}

float text_measure_text_line(int32_t text_id, int32_t line, float size)
{
    return text_measure_line(text_get_line(text_id, line), size);
}

// The buffer must hold a 10 in code position, because nothing else ends the walk. The line keeps a
// pointer into the buffer, so the buffer has to outlive it.
void text_line_from_codes(const uint16_t* buffer, TextLine* out)
{
    int32_t glyphs = 0;
    for (const uint16_t* p = buffer; *p != TEXT_CODE_NEWLINE;) {
        if (*p >= TEXT_CODE_GLYPH)
            glyphs++;
        // For TEXT_CODE_NUMBERS the parameter count depends on the word after the code, so that
        // word is read only for this code.
        p += 1 + text_code_params(*p, *p == TEXT_CODE_NUMBERS ? p[1] : 0);
    }
    out->first = buffer;
    out->code_count = glyphs;
    out->glyph_count = glyphs;
}

// ---- the picture sheet ----

namespace {

constexpr float FRAME_CELL = 16.0f;
constexpr int32_t FRAME_STRIP_COLUMN = 60;
constexpr uint16_t FRAME_TURNED = 0xC000;

SpriteRecord* text_sheet()
{
    return &text_font_sprites[FONT_SPRITE_SHEET];
}

// One piece of the sheet into the open quad batch: the texel rectangle inset by
// 0.4 texel, drawn quad_width by quad_height in text_colour with the alpha.
void text_emit_piece(float texel_x, float texel_y, float width, float height, float quad_width, float quad_height,
                     float x, float y, float depth, uint8_t alpha, uint16_t orientation)
{
    SpriteRecord* s = text_sheet();
    sprite_set_uv_keep_size(s, texel_x, texel_y, width, height);
    // The quad size is set apart from the texel size, which lets one cell be drawn shrunk or
    // scaled. The record is shared, so these values last only until the next piece.
    s->width = quad_width;
    s->height = quad_height;
    sprite_set_colours(s, text_colour[0], text_colour[1], text_colour[2], alpha);
    sprite_emit_quad(s, x, y, depth, alpha, orientation);
}

// A batch of `quads` on the sheet, or false while the sheet has no picture (a
// batch of one quad would otherwise draw whatever the vertex buffer holds).
bool text_begin_sheet(uint32_t quads)
{
    // On true the caller must emit exactly `quads` pieces and then call gx_end; on false no batch
    // is open and gx_end must not be called.
    if (!text_sheet()->valid)
        return false;
    sprite_bind_texture(text_sheet());
    gx_begin(GX_QUADS, quads * 4);
    return true;
}

void text_draw_piece(float texel_x, float texel_y, float width, float height, float quad_width, float quad_height,
                     float x, float y, float depth, uint8_t alpha, uint16_t orientation)
{
    if (!text_begin_sheet(1))
        return;
    text_emit_piece(texel_x, texel_y, width, height, quad_width, quad_height, x, y, depth, alpha, orientation);
    gx_end();
}

// Right to left: digit d of the value from the cell at texel_x + cell_width x d.
int32_t text_emit_digits(int32_t value, float texel_x, float texel_y, float cell_width, float cell_height,
                         float draw_width, float draw_height, float x, float y, float depth, int32_t digits)
{
    // Only the low 16 bits count, so 65537 draws as 1. With 1234 and two digits, 4 goes to
    // position 1, 3 to position 0, and 12 is returned. Short values get leading zeros: 7 becomes
    // 07.
    uint32_t v = uint16_t(value);
    for (int32_t position = digits - 1; position >= 0; position--) {
        const uint32_t d = v % 10;
        v /= 10;
        text_emit_piece(texel_x + cell_width * float(d), texel_y, cell_width, cell_height, draw_width, draw_height,
                        x + cell_width * float(position), y, depth, 255, 0);
    }
    return int32_t(v);
}

// Four frames to a row from column 60: frame 3 starts at texel 1008, while frame 4 is back at 960
// and its caller moves one row down with n / 4.
int32_t text_frame_texel_x(int32_t n)
{
    return int32_t(FRAME_CELL) * (FRAME_STRIP_COLUMN + n % 4);
}

// Folds a count of 0 to 10 into frames that run up to 5 and back: 6 gives 4, 7 gives 3, 10 gives
// 0. Above 10 the result would be negative.
int32_t text_frame_number(int32_t n)
{
    return n > 5 ? 10 - n : n;
}

}  // namespace

// The quad is 0.4 smaller than the texel rectangle each way, so a 16 by 16 piece is drawn 15.6 by
// 15.6; the _ex variant applies only its scale.
void text_draw_font02_rect(float texel_x, float texel_y, float width, float height, float x, float y, float depth,
                           uint8_t alpha)
{
    text_draw_piece(texel_x, texel_y, width, height, width - 0.4f, height - 0.4f, x, y, depth, alpha, 0);
}

void text_draw_font02_rect_ex(float texel_x, float texel_y, float width, float height, float x, float y, float depth,
                              uint8_t alpha, float scale, uint16_t orientation)
{
    text_draw_piece(texel_x, texel_y, width, height, width * scale, height * scale, x, y, depth, alpha, orientation);
}

void text_draw_font02_rect_scaled(uint8_t alpha, float texel_x, float texel_y, float width, float height, float x,
                                  float y, float depth, float scale)
{
    text_draw_font02_rect_ex(texel_x, texel_y, width, height, x, y, depth, alpha, scale, 0);
}

void text_draw_font02_frame(int32_t n, float x, float y, float depth)
{
    // The text colour is not put back afterwards, so a caller that draws on in another colour has
    // to set it again.
    text_set_colour(0, 0, 0, 0);
    n = text_frame_number(n);
    text_draw_font02_rect(float(text_frame_texel_x(n)), FRAME_CELL * float(n / 4), FRAME_CELL, FRAME_CELL, x, y, depth,
                          255);
}

void text_draw_font02_frame_turned(int32_t n, float x, float y, float depth)
{
    text_set_colour(0, 0, 0, 0);
    n = text_frame_number(n);
    text_draw_font02_rect_ex(float(text_frame_texel_x(n)), FRAME_CELL * float(n / 4), FRAME_CELL, FRAME_CELL, x, y,
                             depth, 255, 1.0f, FRAME_TURNED);
}

int32_t text_draw_digits(int32_t value, float texel_x, float texel_y, float cell_width, float cell_height,
                         float draw_width, float draw_height, float x, float y, float depth, int32_t digits)
{
    if (digits <= 0)
        return value;
    // With no picture nothing is drawn, but the digits are still divided off, so the caller gets
    // the same remainder either way.
    if (!text_begin_sheet(uint32_t(digits))) {
        uint32_t v = uint16_t(value);
        for (int32_t i = 0; i < digits && v; i++)
            v /= 10;
        return int32_t(v);
    }
    const int32_t left = text_emit_digits(value, texel_x, texel_y, cell_width, cell_height, draw_width, draw_height,
                                          x, y, depth, digits);
    gx_end();
    return left;
}

void text_draw_file_time(const FileTime* time, float x, float y, float depth)
{
    FileLocalTime t;
    // Checked before any preset is touched, so a time that cannot be converted leaves the drawing
    // state alone.
    if (!time || !files_time_local(*time, t))
        return;
    const int32_t saved_blend = gx_blend_preset, saved_stage = gx_stage_preset;
    gx_set_blend_preset(2);
    // Sixteen quads: four separators plus 4 + 2 + 2 + 2 + 2 digits. A change to the fields or
    // separators must change this number too.
    if (!text_begin_sheet(16)) {
        // Only the blend preset needs restoring here, as no texture has been bound yet.
        gx_set_blend_preset(saved_blend);
        return;
    }
    for (float at : {32.0f, 53.0f, 74.0f})
        text_emit_piece(587.0f, 237.0f, 5.0f, 11.0f, 4.6f, 10.6f, x + at, y, depth, 255, 0);
    text_emit_piece(592.0f, 237.0f, 5.0f, 11.0f, 4.6f, 10.6f, x + 95.0f, y, depth, 255, 0);
    struct Field {
        int32_t value, digits;
        float at;
    };
    // Offsets follow from digits 8 wide and separators 5 wide: the year fills 0 to 32, a separator
    // 32 to 37, the month 37 to 53. The minute starts at 98, closer to its separator than the
    // other fields.
    const Field fields[] = {{t.year, 4, 0.0f}, {t.month, 2, 37.0f}, {t.day, 2, 58.0f}, {t.hour, 2, 79.0f},
                            {t.minute, 2, 98.0f}};
    for (const Field& f : fields)
        text_emit_digits(f.value, 507.0f, 237.0f, 8.0f, 11.0f, 8.0f, 11.0f, x + f.at, y, depth, f.digits);
    // The batch is closed before the caller's presets are put back, so its quads are drawn under
    // the ones set here.
    gx_end();
    gx_set_texture_stage_preset(saved_stage);
    gx_set_blend_preset(saved_blend);
}
