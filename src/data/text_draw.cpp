#include "data/text_draw.h"

#include <cmath>
#include <cstring>

#include "core/game_flags.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/sysfont.h"

float text_pen_x = 0.0f;
float text_pen_y = 0.0f;
int32_t text_last_item_given = 0;
void (*text_flag_logger)(int32_t flag) = nullptr;
int32_t (*text_item_giver)(int32_t id, int32_t delta, int32_t notify) = nullptr;
uint8_t text_follow_up_pending = 0;
int32_t text_follow_up_value = 0;
int32_t popup_pending = -1;
uint8_t marker_table[TEXT_MARKER_COUNT] = {};

void text_draw_reset()
{
    text_pen_x = text_pen_y = 0.0f;
    text_last_item_given = 0;
    text_follow_up_pending = 0;
    text_follow_up_value = 0;
    popup_pending = -1;
    std::memset(marker_table, 0, sizeof marker_table);
}

namespace {

constexpr uint32_t FW3_ENDING = 0x20000;
constexpr uint16_t GLYPH_QUAD_MIRRORED = 0x2000;
constexpr uint8_t LANG_PER_GLYPH = 1;  // "jp": wrapped glyph by glyph, not by word
// Lines inserted by code 77 in one call, all depths together: a table whose
// lines insert each other many times over must not multiply the work.
constexpr int32_t TEXT_INSERT_MAX = 64;

// One pass over a line, for drawing or for layout.
struct TextWalk {
    const uint16_t* codes;
    int32_t count;
    int32_t index;
    int32_t* progress;
    // The caller's arguments, passed on to inserted lines.
    int32_t skip, raw_limit;
    float x, y, depth, size, pitch;
    int32_t font;
    const TextAvoidRect* avoid;
    float offset_x, offset_y;
    int32_t blend, first_line;
    uint8_t page_mode;
    int32_t raw_hidden;

    float scale, right, bottom;
    float pen_x, pen_y;
    float last_x, last_y;  // the pen after the last glyph, the box origin before any
    int32_t limit, hidden;
    int32_t line_counter, glyph_count;
    uint8_t apply;
    SpriteRecord* sprite;
    uint16_t quad_flag;

    bool layout;
    int32_t* layout_lines;  // the caller's line counter (layout only)
    uint32_t wrap_result;   // TEXT_BOX_FULL when drawing, TEXT_PAGE_END in a layout
    int32_t nesting;
    int32_t* inserts;       // inserted lines so far in the outermost call
};

int32_t text_result(const TextWalk& w, uint32_t bits)
{
    return int32_t(uint32_t(w.glyph_count) | bits);
}

void text_raise_progress(TextWalk& w, int32_t to)
{
    if (to > *w.progress)
        *w.progress = to;
}

int32_t text_span(const TextWalk& w, int32_t index)
{
    return 1 + text_param_words(w.codes + index, w.codes + w.count);
}

uint16_t text_param(const TextWalk& w, int32_t k)
{
    return k < text_span(w, w.index) - 1 ? w.codes[w.index + 1 + k] : 0;
}

// The rectangle test of the wrap: a run `width` wide at the pen's line.
bool text_overlaps_avoid(const TextWalk& w, float pen_x, float pen_y, float width)
{
    const TextAvoidRect* r = w.avoid;
    return r && pen_y + 21.0f * w.scale >= r->y && pen_y <= r->y + r->height && pen_x + width >= r->x &&
           pen_x <= r->x + r->width;
}

// Starts a new line; true when it starts at or below the box bottom. Lines
// before the first line take no space. around_avoid: the new line starts right
// of the avoid rectangle when it lies on it.
bool text_new_line(TextWalk& w, float width, bool around_avoid)
{
    w.line_counter++;
    if (w.layout_lines)
        (*w.layout_lines)++;
    w.pen_x = w.x;
    if (w.line_counter <= w.first_line)
        return false;
    w.pen_y += w.pitch;
    if (around_avoid && text_overlaps_avoid(w, w.x, w.pen_y, width) && w.avoid->x <= w.x)
        w.pen_x = w.avoid->x + w.avoid->width + 1.0f;
    return w.pen_y >= w.bottom;
}

// The sprite on glyph j: its span of its atlas cell, inset by 0.4 texel, as a
// quad of the given size.
void text_set_glyph_window(SpriteRecord* s, int32_t j, int32_t left, int32_t width, float quad_width,
                           float quad_height)
{
    const float column = float(GLYPH_CELL * (j % GLYPH_CELLS_PER_ROW) + left);
    const float row = float(GLYPH_CELL * (j / GLYPH_CELLS_PER_ROW));
    s->u_left = (column + 0.4f) * s->inv_tex_width;
    s->u_right = (column + float(width) - 0.4f) * s->inv_tex_width;
    s->v_top = (row + 0.4f) * s->inv_tex_height;
    s->v_bottom = (row + 20.6f) * s->inv_tex_height;
    s->width = quad_width;
    s->height = quad_height;
}

void text_draw_glyph(TextWalk& w, int32_t j, int32_t left, int32_t width, bool per_word)
{
    SpriteRecord* s = w.sprite;
    text_set_glyph_window(s, j, left, width, float(width) * w.scale, 21.0f * w.scale);
    // Every quad puts the full viewport back.
    if (gx_clip_enabled)
        gx_set_viewport(gx_clip_rect.x, gx_clip_rect.y, gx_clip_rect.width, gx_clip_rect.height);
    if (per_word)
        sprite_draw_quad(s, w.pen_x, w.pen_y, w.depth, w.quad_flag);
    else
        sprite_draw_quad(s, w.pen_x + w.offset_x, w.pen_y + w.offset_y, w.depth, w.quad_flag);
}

// The start of a call: the box (x, y and size already in the walk), the pen at
// the first line's start, nothing counted yet.
void text_walk_setup(TextWalk& w, const TextLine* line, int32_t box_width, int32_t box_height, float indent_x,
                     float indent_y)
{
    w.codes = line && line->first ? line->first : nullptr;
    w.count = w.codes && line->code_count > 0 ? line->code_count : 0;
    w.index = 0;
    w.scale = w.size / 21.0f;
    w.right = std::trunc(w.x + float(box_width));
    w.bottom = std::trunc(w.y + float(box_height));
    w.pen_x = w.x + indent_x;
    w.pen_y = w.y + indent_y;
    w.last_x = w.x;
    w.last_y = w.y;
    w.line_counter = 0;
    w.glyph_count = 0;
}

int32_t text_walk(TextWalk& w);
int32_t text_draw_run(TextWalk& w, const TextLine* line, int32_t box_width, int32_t box_height, float indent_x,
                      float indent_y);
int32_t text_layout_run(TextWalk& w, const TextLine* line, int32_t box_width, int32_t box_height, float indent_x,
                        float indent_y);

// A box extent back in whole pixels; a pen far outside any box gives none.
int32_t text_extent(float v)
{
    return v > -2147483520.0f && v < 2147483520.0f ? int32_t(v) : 0;
}

// Code 77: line n of text 1 inline, from where the pen stands, in the same box,
// with a progress of its own and its commands off; the pen goes on where the
// inserted line left it.
void text_insert_line(TextWalk& w, int32_t n)
{
    // A line that names itself, or lines that name each other, end here.
    if (w.nesting >= TEXT_INSERT_DEPTH || *w.inserts >= TEXT_INSERT_MAX)
        return;
    (*w.inserts)++;
    int32_t own_progress = 0;
    TextWalk sub = w;
    sub.progress = &own_progress;
    sub.nesting = w.nesting + 1;
    sub.apply = 0;
    const TextLine* line = text_get_line(1, n);
    const int32_t box_width = text_extent(w.right - w.x), box_height = text_extent(w.bottom - w.y);
    if (w.layout)
        text_layout_run(sub, line, box_width, box_height, w.pen_x - w.x + 1.0f, w.pen_y - w.y);
    else
        text_draw_run(sub, line, box_width, box_height, w.pen_x - w.x + 1.0f, w.pen_y - w.y);
    w.pen_x = sub.last_x;
    w.pen_y = sub.last_y;
}

// Carries out the control code at the walk's index; true when the call ends with *result.
bool text_control(TextWalk& w, uint16_t code, int32_t* result)
{
    const int32_t index = w.index;
    const bool fresh = index + 1 > *w.progress;
    switch (code) {
    case TEXT_CODE_NEWLINE:
        *result = 0;
        return true;
    case TEXT_CODE_SPACE:
        w.pen_x += w.size * 0.5f;
        if (w.pen_x >= w.right && text_new_line(w, 0.0f, false)) {
            *w.progress = index + 1;
            *result = text_result(w, TEXT_PAGE_END);
            return true;
        }
        break;
    case 64:
    case 65:
        if (!w.layout && w.apply && fresh) {
            uint16_t flag = text_param(w, 0);
            // A flag number past the table is ignored.
            if (flag < FLAG_COUNT) {
                game_flags[flag] = uint8_t(text_param(w, 1));
                if (text_flag_logger)
                    text_flag_logger(flag);
            }
        }
        break;
    case 66:
        if (!w.layout && w.apply && fresh) {
            int32_t item = text_param(w, 0);
            if (text_item_giver)
                text_item_giver(item, 1, 0);
            text_last_item_given = item;
        }
        break;
    case 68:
        if (w.layout && index < *w.progress)
            break;  // a page already shown
        if (w.layout || w.page_mode == 0) {
            *w.progress = index + 1;
            *result = text_result(w, TEXT_PAGE_END);
            return true;
        }
        [[fallthrough]];
    case 69:
        if (text_new_line(w, 0.0f, true)) {
            *w.progress = index + 1;
            *result = text_result(w, TEXT_PAGE_END);
            return true;
        }
        break;
    case 70:
        if (!w.layout && fresh) {
            text_follow_up_pending = 1;
            text_follow_up_value = text_param(w, 0);
        }
        break;
    case 71:
        if (!w.layout && w.font == 0) {
            // Only the pop-ups the marker table has room for.
            uint16_t popup = text_param(w, 0);
            if (popup < TEXT_MARKER_COUNT) {
                if (marker_table[popup] != 1)
                    popup_pending = popup;
                marker_table[popup] = 1;
            }
        }
        break;
    case 74:
        if (!w.layout && text_ready) {
            for (int i = 0; i < 3; i++)
                text_colour[i] = uint8_t(text_param(w, i));
            for (auto& corner : w.sprite->corner_colours) {
                corner[0] = text_colour[0];
                corner[1] = text_colour[1];
                corner[2] = text_colour[2];
            }
        }
        break;
    case 77:
        text_insert_line(w, text_param(w, 0));
        break;
    case 79:
        if (!w.layout)
            flag_words[3] |= FW3_ENDING;
        break;
    default:
        break;
    }
    return false;
}

// One code at the walk's index, then the index moves past it; true when the
// call ends with *result.
bool text_step(TextWalk& w, bool per_word, int32_t* result)
{
    const uint16_t code = w.codes[w.index];
    if (code >= TEXT_CODE_GLYPH) {
        if (!w.layout && w.glyph_count >= w.limit) {
            *result = w.glyph_count;
            return true;
        }
        int32_t left, width;
        const int32_t j = code - TEXT_CODE_GLYPH;
        // A glyph past "grif.dat" takes no room and is not drawn.
        const bool known = text_glyph_metrics(j, &left, &width);
        if (!per_word && (w.pen_x + float(width) + 1.0f >= w.right ||
                          text_overlaps_avoid(w, w.pen_x, w.pen_y, float(width) * w.scale))) {
            if (text_new_line(w, float(width) * w.scale, true)) {
                text_raise_progress(w, w.index);
                *result = text_result(w, w.wrap_result);
                return true;
            }
        }
        if (!w.layout) {
            const bool on_line = w.line_counter >= w.first_line;
            if (on_line || !per_word)
                w.hidden--;
            if (on_line && w.hidden < 0 && known)
                text_draw_glyph(w, j, left, width, per_word);
        }
        w.glyph_count++;
        w.pen_x += float(width) * w.scale;
        w.last_x = w.pen_x;
        w.last_y = w.pen_y;
        if (!w.layout) {
            text_pen_x = w.pen_x;
            text_pen_y = w.pen_y;
        }
    } else if (text_control(w, code, result)) {
        return true;
    }
    w.index += text_span(w, w.index);
    text_raise_progress(w, w.index);
    if (code >= TEXT_CODE_GLYPH && w.layout && w.glyph_count >= w.limit) {
        *result = w.glyph_count;
        return true;
    }
    return false;
}

bool text_ends_word(uint16_t code)
{
    return code == TEXT_CODE_SPACE || code == TEXT_CODE_NEWLINE || code == 68 || code == 69;
}

// Per-word mode: the word at the index goes to a new line while it does not fit
// or lies on the avoid rectangle; true when that leaves the box.
bool text_fit_word(TextWalk& w, int32_t* result)
{
    const float width = text_measure_word(w.codes + w.index, w.codes + w.count);
    for (int wraps = 0;; wraps++) {
        if (w.pen_x + width + 1.0f < w.right && !text_overlaps_avoid(w, w.pen_x, w.pen_y, width))
            return false;
        // Lines that never move down would take the word on forever.
        const bool stuck = wraps > 0 && w.line_counter >= w.first_line && !(w.pitch > 0.0f);
        if (stuck || text_new_line(w, 0.0f, false)) {
            text_raise_progress(w, w.index);
            *result = text_result(w, w.wrap_result);
            return true;
        }
    }
}

int32_t text_walk(TextWalk& w)
{
    int32_t result = 0;
    if (language_index == LANG_PER_GLYPH) {
        while (w.index < w.count)
            if (text_step(w, false, &result))
                return result;
        return 0;
    }
    if (w.index < w.count && w.codes[w.index] == TEXT_CODE_SPACE) {
        w.index++;
        text_raise_progress(w, w.index);
    }
    while (w.index < w.count) {
        if (text_fit_word(w, &result))
            return result;
        while (w.index < w.count) {
            const uint16_t code = w.codes[w.index];
            if (text_step(w, true, &result))
                return result;
            if (text_ends_word(code))
                break;
        }
    }
    return 0;
}

// Skip: the glyphs a caller already showed are passed over with the commands
// among them, then the commands carried out before, and a page or line break
// that starts the rest.
void text_skip(TextWalk& w)
{
    int32_t passed = 0;
    while (w.index < w.count && passed < w.skip) {
        if (w.codes[w.index] >= TEXT_CODE_GLYPH)
            passed++;
        w.index += text_span(w, w.index);
        text_raise_progress(w, w.index);
    }
    w.glyph_count = passed;
    while (w.index < w.count && w.codes[w.index] < TEXT_CODE_GLYPH && w.index < *w.progress) {
        w.index += text_span(w, w.index);
        text_raise_progress(w, w.index);
    }
    if (w.index < w.count && (w.codes[w.index] == 68 || w.codes[w.index] == 69)) {
        w.index++;
        text_raise_progress(w, w.index);
    }
}

int32_t text_draw_run(TextWalk& w, const TextLine* line, int32_t box_width, int32_t box_height, float indent_x,
                      float indent_y)
{
    text_walk_setup(w, line, box_width, box_height, indent_x, indent_y);
    text_pen_x = w.x;
    text_pen_y = w.y;
    const int32_t line_glyphs = line ? line->glyph_count : 0;
    w.limit = w.raw_limit ? int32_t(uint32_t(w.raw_limit) & ~TEXT_LIMIT_IGNORED_BIT) : line_glyphs;
    w.hidden = w.raw_hidden;
    w.sprite = &text_font_sprites[w.font <= 0 ? FONT_SPRITE_ATLAS0 : FONT_SPRITE_ATLAS1];
    w.quad_flag = w.font >= 2 ? GLYPH_QUAD_MIRRORED : 0;
    if (w.skip)
        text_skip(w);
    gx_set_blend_preset(w.blend);
    sprite_set_colours(w.sprite, text_colour[0], text_colour[1], text_colour[2], text_colour[3]);
    sprite_bind_texture(w.sprite);
    gx_set_sampler_states(true);
    const int32_t result = text_walk(w);
    gx_set_sampler_states(false);
    return result;
}

int32_t text_layout_run(TextWalk& w, const TextLine* line, int32_t box_width, int32_t box_height, float indent_x,
                        float indent_y)
{
    text_walk_setup(w, line, box_width, box_height, indent_x, indent_y);
    w.limit = line ? line->glyph_count : 0;
    w.hidden = 0;
    if (w.count > 0 && w.codes[0] == 69) {
        w.index = 1;
        text_raise_progress(w, 1);
    }
    return text_walk(w);
}

// A walk over the caller's box and progress (own_progress when none is kept).
TextWalk text_walk_start(int32_t* progress, int32_t* own_progress, int32_t* inserts, float x, float y, float depth,
                         float size, float pitch)
{
    TextWalk w{};
    w.progress = progress ? progress : own_progress;
    w.inserts = inserts;
    w.x = x;
    w.y = y;
    w.depth = depth;
    w.size = size;
    w.pitch = pitch;
    return w;
}

}  // namespace

int32_t text_draw_lines(const TextLine* line, int32_t skip, int32_t limit, int32_t* progress, int32_t box_width,
                        int32_t box_height, float x, float y, float depth, float size, float pitch, float indent_x,
                        float indent_y, uint8_t apply, int32_t font, const TextAvoidRect* avoid, float offset_x,
                        float offset_y, int32_t blend, int32_t first_line, uint8_t page_mode, int32_t hidden)
{
    int32_t own_progress = 0, inserts = 0;
    TextWalk w = text_walk_start(progress, &own_progress, &inserts, x, y, depth, size, pitch);
    w.skip = skip;
    w.raw_limit = limit;
    w.apply = apply;
    w.font = font;
    w.avoid = avoid;
    w.offset_x = offset_x;
    w.offset_y = offset_y;
    w.blend = blend;
    w.first_line = first_line;
    w.page_mode = page_mode;
    w.raw_hidden = hidden;
    w.wrap_result = TEXT_BOX_FULL;
    return text_draw_run(w, line, box_width, box_height, indent_x, indent_y);
}

int32_t text_layout_lines(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height, float x,
                          float y, float depth, float size, float pitch, float indent_x, float indent_y,
                          int32_t* line_counter)
{
    int32_t own_progress = 0, own_lines = 0, inserts = 0;
    TextWalk w = text_walk_start(progress, &own_progress, &inserts, x, y, depth, size, pitch);
    w.layout = true;
    w.layout_lines = line_counter ? line_counter : &own_lines;
    w.wrap_result = TEXT_PAGE_END;
    return text_layout_run(w, line, box_width, box_height, indent_x, indent_y);
}

// ---- wrappers ----

int32_t text_draw_in_box(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height, float x,
                         float y, float depth, float size)
{
    return text_draw_lines(line, 0, 0, progress, box_width, box_height, x, y, depth, size, 30.0f, 0.0f, 0.0f, 1, 0,
                           nullptr, 0.0f, 0.0f, 2, 0, 0, 0);
}

int32_t text_draw_in_box_passive(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height,
                                 float x, float y, float depth, float size)
{
    return text_draw_lines(line, 0, 0, progress, box_width, box_height, x, y, depth, size, 30.0f, 0.0f, 0.0f, 0, 0,
                           nullptr, 0.0f, 0.0f, 2, 0, 0, 0);
}

int32_t text_draw_on_screen(const TextLine* line, int32_t* progress, int32_t limit, float x, float y, float depth,
                            float size)
{
    return text_draw_lines(line, 0, limit, progress, 640, 480, x, y, depth, size, 30.0f, 0.0f, 0.0f, 1, 0, nullptr,
                           0.0f, 0.0f, 4, 0, 0, 0);
}

int32_t text_draw_in_width(const TextLine* line, int32_t* progress, int32_t box_width, float x, float y, float depth,
                           float size, float pitch)
{
    return text_draw_lines(line, 0, 0, progress, box_width, 480, x, y, depth, size, pitch, 0.0f, 0.0f, 1, 0, nullptr,
                           0.0f, 0.0f, 2, 0, 0, 0);
}

int32_t text_draw_with_layout(const TextLine* line, int32_t* progress, int32_t box_width, int32_t box_height, float x,
                              float y, float depth, float size, float pitch, float indent_x, float indent_y,
                              uint8_t apply, int32_t font, const TextAvoidRect* avoid, float offset_x, float offset_y)
{
    return text_draw_lines(line, 0, 0, progress, box_width, box_height, x, y, depth, size, pitch, indent_x, indent_y,
                           apply, font, avoid, offset_x, offset_y, 2, 0, 0, 0);
}

// ---- colours ----

void text_set_colour(uint8_t red, uint8_t green, uint8_t blue, uint8_t transparency)
{
    text_colour[0] = red;
    text_colour[1] = green;
    text_colour[2] = blue;
    text_colour[3] = uint8_t(255 - transparency);
}

void text_reset_colour()
{
    for (int i = 0; i < 3; i++)
        text_colour[i] = uint8_t(text_default_colour[i]);
    text_colour[3] = 255;
}

void text_set_ascii_colour(uint8_t red, uint8_t green, uint8_t blue)
{
    if (!text_ascii_work)
        return;
    text_ascii_work->red = red;
    text_ascii_work->green = green;
    text_ascii_work->blue = blue;
    text_ascii_work->colorref = uint32_t(blue) << 16 | uint32_t(green) << 8 | red;
}

// ---- the plain-string drawer ----

namespace {

constexpr int32_t ASCII_ADVANCE = 16;
constexpr int32_t ASCII_WORD_ADVANCE = 14;
constexpr int32_t ASCII_SPACE_ADVANCE = 8;

// One walk for drawing and measuring: measuring advances 16 for every character.
int32_t text_ascii_walk(int32_t x, int32_t y, const char* text, bool draw)
{
    const int32_t right = int32_t(gx_clip_rect.x) + gx_clip_rect.width;
    const int32_t line_height = gx_font_cell_height;
    int32_t pen_x = x, pen_y = y;
    if (!text)
        return pen_y + line_height;
    if (draw) {
        if (text_ascii_work)
            gx_font_colour = 0xFF000000u | uint32_t(text_ascii_work->red) << 16 |
                             uint32_t(text_ascii_work->green) << 8 | text_ascii_work->blue;
    }
    auto put = [&](char c) {
        if (draw) {
            const char16_t glyph[2] = {char16_t(uint8_t(c)), 0};
            gx_draw_font_glyph(pen_x, pen_y, glyph);
        }
    };
    if (language_index == LANG_PER_GLYPH) {
        for (const char* p = text; *p; p++) {
            if (*p == '\n') {
                pen_x = x;
                pen_y += line_height;
                continue;
            }
            if (pen_x + ASCII_ADVANCE > right) {
                pen_x = x;
                pen_y += line_height;
            }
            put(*p);
            pen_x += ASCII_ADVANCE;
        }
        return pen_y + line_height;
    }
    for (const char* p = text; *p;) {
        int32_t letters = 0;
        while (p[letters] && p[letters] != ' ' && p[letters] != '\n')
            letters++;
        if (pen_x + ASCII_ADVANCE * letters + ASCII_ADVANCE > right) {
            pen_x = x;
            pen_y += line_height;
        }
        for (int32_t i = 0; i < letters; i++, p++) {
            put(*p);
            pen_x += draw ? ASCII_WORD_ADVANCE : ASCII_ADVANCE;
        }
        if (*p == ' ') {
            pen_x += draw ? ASCII_SPACE_ADVANCE : ASCII_ADVANCE;
            p++;
        } else if (*p == '\n') {
            pen_x = x;
            pen_y += line_height;
            p++;
        }
    }
    return pen_y + line_height;
}

}  // namespace

int32_t text_draw_ascii(int32_t x, int32_t y, const char* text)
{
    return text_ascii_walk(x, y, text, true);
}

int32_t text_measure_ascii(const char* text, int32_t x, int32_t y)
{
    return text_ascii_walk(x, y, text, false);
}

// ---- glyph runs ----

float text_draw_glyph_run(const uint16_t* codes, int32_t count, float x, float y, float depth, float size)
{
    SpriteRecord* s = &text_font_sprites[FONT_SPRITE_ATLAS0];
    int32_t left, width, drawn = 0;
    for (int32_t i = 0; codes && i < count; i++)
        drawn += text_glyph_metrics(int32_t(codes[i]) - TEXT_CODE_GLYPH, &left, &width);
    // The batch is announced with exactly the quads it gets: a lone quad batch
    // would draw its four vertices whether they were written or not.
    const bool draw = drawn > 0 && s->valid;
    const float scale = size / 21.0f;
    if (draw) {
        sprite_set_colours(s, 0, 0, 0, 255);
        sprite_bind_texture(s);
        gx_begin(GX_QUADS, uint32_t(drawn) * 4);
    }
    for (int32_t i = 0; codes && i < count; i++) {
        const int32_t j = int32_t(codes[i]) - TEXT_CODE_GLYPH;
        if (!text_glyph_metrics(j, &left, &width))
            continue;
        text_set_glyph_window(s, j, left, width, float(width) * scale, size);
        if (draw)
            sprite_emit_quad(s, x, y, depth, 255, 0);
        x += s->width;
    }
    if (draw)
        gx_end();
    return x;
}
