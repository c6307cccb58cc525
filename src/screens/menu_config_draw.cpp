// The configuration page's drawing: the main panel with its seven rows and
// their values, and the open sub-page's window on top (display, status
// position, sound, and the keys with their binding table).
#include <cmath>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/window_words.h"
#include "data/datafile.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "input/pad.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/stereo.h"
#include "render/texture.h"
#include "render/view.h"
#include "save/options.h"
#include "screens/menu_config.h"
#include "screens/menu_draw.h"
#include "world/wipe.h"
#include "world/world.h"

namespace {

// The panel, the sub-pages and the hands share this one depth, so only the order of the draw calls
// decides what covers what. A frame must be drawn before its texts, and the panel before a
// sub-page.
constexpr int32_t DEPTH_ABOVE_ROOM = 15;
constexpr int BLEND_NORMAL = 2, BLEND_ADD = 4;
constexpr int STAGE_ADD = 2, STAGE_SUBTRACT = 4;
constexpr uint16_t TURNED = 0x8000;
constexpr int32_t T4 = 4, T8 = 8;
constexpr int32_t LINE_SEPARATOR = 38, LINE_DIGIT_0 = 20;
constexpr float SIZE = 21.0f;

struct Cell {
    float x, y, w, h;
};
// The cells here and below are texel rectangles of the menu sheet, in x, y, width, height order.
// Most can be drawn as they are with piece() or scaled with stretched().
constexpr Cell HIGHLIGHT = {600, 100, 20, 20};
constexpr Cell BAR = {0, 634, 204, 8};
constexpr Cell KNOB = {0, 616, 4, 18};
constexpr Cell FILL = {408, 130, 40, 40};
constexpr Cell TITLE_STRIP = {0, 676, 480, 28};
constexpr Cell HEADING_PLATE = {116, 128, 204, 16};
constexpr Cell FOOTER_LEFT = {540, 42, 20, 64}, FOOTER_RIGHT = {580, 42, 20, 64}, FOOTER_MIDDLE = {560, 42, 20, 64};
// Left texel columns and top texel rows of a three by three grid of 20-texel frame pieces. The
// middle one is not used, because frame_box tiles FILL inside instead.
constexpr float FRAME_U[3] = {460, 480, 500}, FRAME_V[3] = {20, 40, 60};

// One record shared by the sheet quads of this page. menu_config_draw sets it up before anything
// else is drawn, and each quad then overwrites its texels and size, so nothing may count on values
// left from an earlier quad.
SpriteRecord sheet;

float depth()
{
    return float(object_depth_base + DEPTH_ABOVE_ROOM);
}

// text_colour is global and holds until the next change, so code that picks another colour calls
// this again before it goes on to ordinary labels.
void plain()
{
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
}

void dimmed()
{
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 135;
}

// Marks a value that is the one in force, such as the input device in use or a display setting
// that has not been altered.
void current()
{
    text_reset_colour();
}

// Quads of the menu sheet, each its own primitive.
void piece(const Cell& c, float x, float y, uint8_t alpha = 255, uint16_t orientation = 0)
{
    // Bound again for each quad, because a banner binds its own texture in between.
    sprite_bind_texture(&sheet);
    sprite_set_uv_rect(&sheet, c.x, c.y, c.w, c.h);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&sheet, x, y, depth(), alpha, orientation);
    gx_end();
}

void stretched(const Cell& c, float x, float y, float w, float h)
{
    sprite_bind_texture(&sheet);
    sprite_set_uv_keep_size(&sheet, c.x, c.y, c.w, c.h);
    // The size is set after the texels, so the cell is scaled to w by h instead of being drawn at
    // its own size.
    sheet.width = w;
    sheet.height = h;
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&sheet, x, y, depth(), 255, 0);
    gx_end();
}

Cell frame_cell(int column, int row)
{
    return {FRAME_U[column], FRAME_V[row], 20, 20};
}

// Corners, the edges stretched between them, and the fill tiled inside from
// (fx, fy), the last column and row cut.
void frame_box(float x, float y, float w, float h, float fx, float fy)
{
    // The sides start 20 in from the corners. A box only 20 high, such as a section heading, has
    // its top and bottom corners at the same y and side edges of zero height.
    gx_set_blend_preset(BLEND_NORMAL);
    piece(frame_cell(0, 0), x, y);
    piece(frame_cell(2, 0), x + w - 20, y);
    piece(frame_cell(0, 2), x, y + h - 20);
    piece(frame_cell(2, 2), x + w - 20, y + h - 20);
    stretched(frame_cell(1, 0), x + 20, y, w - 40, 20);
    stretched(frame_cell(1, 2), x + 20, y + h - 20, w - 40, 20);
    stretched(frame_cell(0, 1), x, y + 20, 20, h - 40);
    stretched(frame_cell(2, 1), x + w - 20, y + 20, 20, h - 40);
    // The inside ends 2 short of the right and bottom edges. For the first body, at (20, 72), 600
    // by 42, filled from (22, 74), it is 596 by 38: 14 whole columns and one 36 wide, no whole row
    // and one 38 high.
    const float iw = x + w - 2 - fx, ih = y + h - 2 - fy;
    const int columns = int(iw / FILL.w), rows = int(ih / FILL.h);
    const float rest_w = iw - float(columns) * FILL.w, rest_h = ih - float(rows) * FILL.h;
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++) {
            const float cw = c < columns ? FILL.w : rest_w, ch = r < rows ? FILL.h : rest_h;
            // The loops run one step past the whole tiles to reach the cut ones. When the inside
            // is an exact multiple of 40, that extra tile has no size and is skipped.
            if (cw <= 0 || ch <= 0)
                continue;
            // The texel rectangle is cut to the same size as the quad, so the pattern is cropped
            // at the edge and not squeezed.
            stretched({FILL.x, FILL.y, cw, ch}, fx + float(c) * FILL.w, fy + float(r) * FILL.h, cw, ch);
        }
}

// ---- texts ----

const TextLine* line_of(int32_t text, int32_t line)
{
    return text_get_line(text, line);
}

float width(int32_t text, int32_t line, float size = SIZE)
{
    return text_measure_line(line_of(text, line), size);
}

// Draws a line and returns where it ends.
float text(int32_t t, int32_t line, float x, float y, float size = SIZE)
{
    // Text is drawn under its own stage preset, and the additive one is put back afterwards for
    // the sheet quads. The preset is therefore always STAGE_ADD on return, whatever it was before.
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    text_draw_in_box_passive(line_of(t, line), nullptr, 640, 480, x, y, depth(), size);
    gx_set_texture_stage_preset(STAGE_ADD);
    return x + width(t, line, size);
}

// The decimal digits of a value (at least `digits` of them); returns the end.
float number(int32_t value, int digits, float x, float y, float size = SIZE)
{
    // Digits are collected lowest first and drawn from the end of the array. With two digits asked
    // for, 7 is stored as 7, 0 and drawn as 07. The do loop gives zero one digit. Values must not
    // be negative, since the remainder would pick a line below digit 0, so callers draw the sign
    // themselves and pass the magnitude; at most eight digits fit.
    int32_t d[8];
    int n = 0;
    do {
        d[n++] = value % 10;
        value /= 10;
    } while (value > 0 && n < 8);
    while (n < digits)
        d[n++] = 0;
    while (n > 0)
        x = text(T4, LINE_DIGIT_0 + d[--n], x, y, size);
    return x;
}

// Puts one hand at the upper left corner of the box and a turned one at the lower right, each
// reaching 6 outside it: the second starts at x + w - 24 and is 30 wide. Normal blending is
// restored for whatever is drawn next.
void hands_around(Task* owner, float x, float y, float w, float h)
{
    gx_set_blend_preset(BLEND_ADD);
    // The task's hand counter picks the animation frame; frames are stacked 30 texels apart, so
    // frame 2 starts at texel row 170.
    const Cell hand = {530, 110.0f + 30.0f * float(owner->work[CONFIG_WORK_HAND]), 30, 30};
    piece(hand, x - 6, y - 6);
    piece(hand, x + w - 24, y + h - 24, 255, TURNED);
    gx_set_blend_preset(BLEND_NORMAL);
}

// An arrow that leads nowhere stays visible at the `dim` alpha, so the pair keeps its place when a
// value reaches the end of its range.
void arrows(float left_x, float right_x, float y, bool can_left, bool can_right, uint8_t dim)
{
    gx_set_blend_preset(BLEND_NORMAL);
    text_draw_font02_rect(1008, 32, 16, 16, left_x, y, depth(), can_left ? 255 : dim);
    text_draw_font02_rect(1008, 16, 16, 16, right_x, y, depth(), can_right ? 255 : dim);
}

// A sprite that found no banner stays invalid and draws nothing.
void banner(SpriteRecord* s, float x, float y)
{
    if (!s->valid || !s->texture)
        return;
    gx_set_blend_preset(BLEND_NORMAL);
    // The size is fixed here, so each banner fills the same 128 by 32 area whatever size its
    // record held.
    s->width = 128.0f;
    s->height = 32.0f;
    sprite_bind_texture(s);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(s, x, y, depth(), 255, 0);
    gx_end();
}

// Only the knob moves; the bar starts at x 239 and is 204 wide. Callers turn their value into
// knob_x and have to keep it within that span.
void bar_with_knob(float bar_y, float knob_x, float knob_y)
{
    gx_set_blend_preset(BLEND_ADD);
    piece(BAR, 239, bar_y);
    piece(KNOB, knob_x, knob_y);
    gx_set_blend_preset(BLEND_NORMAL);
}

int32_t device_line(int32_t device)
{
    if (device == INPUT_KIND_XINPUT)
        return 114;
    return device == INPUT_KIND_KEYBOARD ? 117 : 113;
}

// ---- the main panel ----

void sections()
{
    // TABS holds the tops of the heading boxes, BODY the top and bottom of the box under each. A
    // heading is 20 high and its body starts 16 below its top, so they overlap by 4 and the body,
    // drawn second, covers the seam.
    constexpr float TABS[4] = {56, 116, 262, 320};
    constexpr float BODY[4][2] = {{72, 114}, {132, 260}, {278, 318}, {336, 376}};
    for (int s = 0; s < 4; s++) {
        frame_box(20, TABS[s], 208, 20, 22, TABS[s] + 2);
        stretched(HEADING_PLATE, 22, TABS[s] + 2, 204, 16);
        frame_box(20, BODY[s][0], 600, BODY[s][1] - BODY[s][0], 22, BODY[s][0] + 2);
    }
    piece(FOOTER_LEFT, 20, 382);
    stretched(FOOTER_MIDDLE, 40, 382, 560, 64);
    piece(FOOTER_RIGHT, 600, 382);
}

// The devices are ordered keyboard, other pads, XInput. From the keyboard any present pad is a
// step to the right; from the middle one only bit 0x2 of pads_present is. With pads_present equal
// to 1, the keyboard has a right neighbour but the middle device has none.
bool nothing_right_of_device()
{
    if (config_key_device == INPUT_KIND_XINPUT)
        return true;
    if (config_key_device == INPUT_KIND_KEYBOARD)
        return pads_present == 0;
    return (pads_present & 0x2) == 0;
}

void mask_value(Task* owner, float y)
{
    int32_t v = 0;
    if (owner->work[CONFIG_WORK_ROW] == CONFIG_ROW_MASK && config_editing)
        v = config_values[0];
    else if (gx_mask_present)
        v = gx_mask_index;
    if (v == 0) {
        text(T8, 50, 192, y);
        return;
    }
    number(v - 1, 2, text(T8, 191, 192, y), y);
}

}  // namespace

// Draws with the shared sheet record, not the sprite it is handed, so that record must already be
// set up. The sprite argument is ignored.
void menu_config_draw_main_list(SpriteRecord*, Task* owner)
{
    sections();
    plain();
    text(T4, 5, 29, 385, 12);
    text(T8, 8, 24, 60, 12);
    text(T8, 9, 24, 120, 12);
    text(T8, 10, 24, 266, 12);
    text(T8, config_from_title ? 98 : 11, 24, 324, 12);

    // Row 0: the device.
    text(T4, 100, 30, 84);
    // Unlike the arrows of the edited rows, these are drawn all the time, since the device is
    // changed without entering an edit.
    arrows(204, 456, 86, config_key_device != INPUT_KIND_KEYBOARD, !nothing_right_of_device(), 120);
    if (config_key_device == input_device_kind.load())
        current();
    text(T4, device_line(config_key_device), 224, 85, 19);
    plain();

    // Mask and language are the two rows edited in place, and both keep their pending value in
    // config_values[0]. The row therefore has to be tested along with config_editing. The
    // highlight goes down before the value so that it lies beneath it.
    const int32_t row = owner->work[CONFIG_WORK_ROW];
    if (config_editing && row == CONFIG_ROW_MASK) {
        arrows(169, 327, 200, config_values[0] > config_value_min, config_values[0] < config_value_max, 120);
        stretched(HIGHLIGHT, 189, 198, 134, 21);
    } else if (config_editing && row == CONFIG_ROW_LANGUAGE) {
        arrows(169, 327, 291, config_values[0] > config_value_min, config_values[0] < config_value_max, 120);
        stretched(HIGHLIGHT, 189, 282, 134, 32);
    }

    // Row 1: the graphics set and the screen mode.
    text(T8, 13, 30, 142);
    SpriteRecord b{};
    world_init_graphics_banner_sprite(&b, data_graphics_set_index);
    banner(&b, 192, 142);
    // The inner call draws the divider and returns its end, which becomes the x of the mode text.
    // menu_cfg_fullscreen gives 0 or 1, so the lines are 31 and 32.
    text(T8, menu_cfg_fullscreen() ? 32 : 31, text(T4, 282, 324, 142), 142);

    // Row 2: the status overlay's offset.
    text(T8, 14, 30, 170);
    const int32_t offset = options_status_word;
    float x = 192;
    // Zero gets no sign. The digits are drawn from the magnitude, so -7 appears as the minus line
    // followed by 07.
    if (offset < 0)
        x = text(T4, 126, x, 170) + 4;
    else if (offset > 0)
        x = text(T4, 193, x, 170) + 4;
    number(offset < 0 ? -offset : offset, 2, x, 170);

    text(T8, 15, 30, 198);
    mask_value(owner, 198);

    // Row 4: the music pack and both volumes.
    text(T8, 16, 30, 226);
    // Cleared before reuse, so a music pack without a banner draws nothing instead of repeating
    // the graphics banner above.
    b = SpriteRecord{};
    world_init_music_banner_sprite(&b, bgm_pack_index);
    banner(&b, 192, 226);
    // Each piece starts 4 past the end of the one before, because the widths of the texts and the
    // number of volume digits vary.
    x = text(T4, 282, 324, 226) + 4;
    x = text(T8, 51, x, 226) + 4;
    x = number(bgm_get_volume_percent(), 1, x, 226) + 4;
    x = text(T4, 282, x, 226) + 4;
    x = text(T8, 52, x, 226) + 4;
    number(se_get_volume_percent(), 1, x, 226);

    for (float y : {144.0f, 172.0f, 200.0f, 228.0f, 287.0f})
        text(T4, LINE_SEPARATOR, 148, y);

    // Row 5: the language.
    text(T8, 17, 30, 287);
    b = SpriteRecord{};
    // During the edit the banner previews the pending language; language_index is used at other
    // times.
    lang_banner_sprite_init(&b, config_editing && row == CONFIG_ROW_LANGUAGE ? config_values[0] : language_index);
    banner(&b, 192, 287);

    // Row 6.
    float question_x = 0;
    if (config_from_title) {
        text(T8, 99, 30, 345);
    } else {
        const float end = text(T8, 18, 30, 345);
        text(T4, LINE_SEPARATOR, end + 21, 345);
        // The label's width depends on its text, so the answers start from its measured end: the
        // separator at 21 past it, the first answer at 42.
        question_x = end + 42;
    }
    float choice_x[2] = {0, 0};
    if (restart_prompt_state == CONFIG_RESTART_ASKING) {
        choice_x[0] = question_x;
        const float e281 = text(T4, 281, question_x, 345);
        const float e282 = text(T4, 282, e281 + 21, 345);
        choice_x[1] = e282 + 21;
        text(T4, 283, choice_x[1], 345);
    }

    menu_draw_help_line(line_of(T8, 42 + row), depth());

    if (restart_prompt_state == CONFIG_RESTART_ASKING) {
        const int32_t line = restart_choice == 0 ? 281 : 283;
        hands_around(owner, choice_x[restart_choice == 0 ? 0 : 1], 345, width(T4, line), SIZE);
    } else {
        // The rectangle is kept in the task as left, top, right, bottom, so width and height are
        // differences. It is read here as it stands; while the restart question is open it is
        // passed over in favour of the chosen answer.
        const float* r = &owner->floats[CONFIG_FLOAT_ROW_RECT];
        hands_around(owner, r[0], r[1], r[2] - r[0], r[3] - r[1]);
    }
}

// Only the black veil follows `alpha`; frame and title strip are opaque from the first draw. The
// fill starts 30 below the top, just where the 28 high strip placed at y + 2 ends.
void menu_config_draw_subwindow(float x, float y, float w, float h, uint8_t alpha)
{
    wipe_draw_black_screen(alpha, depth());
    frame_box(x, y, w, h, x + 2, y + 30);
    stretched(TITLE_STRIP, x + 2, y + 2, w - 4, 28);
}

// The label is measured again, not remembered, so text, line, size and position must be the ones
// it was drawn with or the hands miss it. The unnamed float is not used: the hands take the page's
// own depth.
void menu_config_mark_label(int32_t text_id, int32_t line, float size, float x, float y, float, Task* owner)
{
    hands_around(owner, x, y, width(text_id, line, size), size);
}

namespace {

// ---- the sub-pages ----

void display_page(Task* owner)
{
    // The opening counter is narrowed to a byte and used as the veil's alpha, so it has to stay
    // within 0 to 255.
    menu_config_draw_subwindow(78, 108, 484, 264, uint8_t(owner->work[CONFIG_WORK_SUB_OPEN]));
    plain();
    text(T8, 13, 88, 113);
    const bool extra = cfg_extra_menu != 0, window = fullscreen.load() == 0;
    struct Row {
        int32_t t, line;
    };
    // The index is the cursor row, and for rows 0 to 6 also the slot in config_values, so the
    // order cannot change alone. Row 7 has no separator and no value.
    const Row labels[8] = {{T8, 25}, {T8, 26}, {T8, 27}, {T8, 28}, {T8, 29}, {T8, 189}, {T8, 190}, {T4, 161}};
    for (int r = 0; r < 8; r++) {
        // Rows 5 and 6 are left out without the extra menu, but the others keep their place: y
        // comes from r, so row 7 is at 339 either way.
        if ((r == 5 || r == 6) && !extra)
            continue;
        const bool dim = (r == 4 && !filter_available) || ((r == 5 || r == 6) && window);
        if (dim)
            dimmed();
        const float y = 143.0f + 28.0f * float(r);
        text(labels[r].t, labels[r].line, 92, y);
        if (r < 7)
            text(T4, LINE_SEPARATOR, 202, y);
        plain();
    }
    const int32_t row = owner->work[CONFIG_WORK_CURSOR];
    // Drawn before the values, so that the highlight lies under them. Row 0 holds a banner instead
    // of text and gets a taller one, 27 against 21.
    if (config_editing) {
        const float ay = 146.0f + 28.0f * float(row);
        arrows(215, 538, ay, config_values[row] > config_value_min, config_values[row] < config_value_max, 100);
        if (row == 0)
            stretched(HIGHLIGHT, 233, 141, 303, 27);
        else
            stretched(HIGHLIGHT, 233, 143.0f + 28.0f * float(row), 303, 21);
    }
    // Compares the pending value with the one in force, so a setting loses its mark as soon as it
    // is changed and regains it when it is set back.
    auto colour_for = [](int32_t r, int32_t now) {
        if (config_values[r] == now)
            current();
        else
            plain();
    };
    SpriteRecord b{};
    world_init_graphics_banner_sprite(&b, uint16_t(config_values[0]));
    banner(&b, 237, 143);
    colour_for(1, menu_cfg_fullscreen());
    text(T8, 31 + config_values[1], 233, 171);
    colour_for(2, gx_fit_mode);
    text(T8, 36 + config_values[2], 233, 199);
    colour_for(3, gx_mode_index);
    // The index is checked against the table before it is used; with no table or an index outside
    // it, the value is left blank.
    if (gx_mode_table && config_values[3] >= 0 && config_values[3] < gx_mode_count) {
        const DisplayMode& m = gx_mode_table[config_values[3]];
        float x = number(int32_t(m.mode_width), 1, 233, 227) + 10;
        x = text(T4, 124, x, 227) + 10;
        x = number(int32_t(m.mode_height), 1, x, 227) + 10;
        x = number(int32_t(m.refresh_rate), 1, x, 227) + 4;
        text(T8, 195, x, 229);
    }
    colour_for(4, gx_filter);
    // Has to follow colour_for, whose choice it overrides: an unavailable filter is dimmed even
    // when its value is the current one.
    if (!filter_available)
        dimmed();
    text(T8, 39 + config_values[4], 233, 255);
    if (extra) {
        // With stereo not requested the value in force counts as 0, whatever method is stored.
        colour_for(5, stereo_requested ? stereo_method : 0);
        if (window)
            dimmed();
        // No quad-buffer stereo is ever found here: value 2 reads as line 193.
        text(T8, config_values[5] == 0 ? 50 : config_values[5] == 1 ? 192 : 193, 233, 283);
        // Each step moves the knob by 38, so a value of 3 puts it at 358.
        bar_with_knob(316, 244.0f + 38.0f * float(config_values[6]), 311);
        window ? dimmed() : current();
        number(config_values[6], 1, 456, 311);
    }
    plain();
    // A cursor outside the table measures row 7's label instead of reading past the array.
    const Row& l = labels[row >= 0 && row < 8 ? row : 7];
    hands_around(owner, 86 + 6, 137.0f + 28.0f * float(row) + 6, width(l.t, l.line), SIZE);
}

void status_page(Task* owner)
{
    menu_config_draw_subwindow(78, 118, 484, 184, uint8_t(owner->work[CONFIG_WORK_SUB_OPEN]));
    plain();
    text(T4, 103, 88, 123);
    text(T4, 159, 92, 156);
    text(T4, 160, 260, 156);
    text(T4, 161, 92, 266);
    float x = text(T4, 164, 102, 210);
    x = text(T4, LINE_SEPARATOR, x, 210);
    const int32_t offset = options_status_word;
    // Zero draws no sign but still moves on by the width of the plus line, so the digits do not
    // jump when the offset goes from 0 to 1.
    if (offset < 0)
        x = text(T4, 126, x, 210);
    else if (offset > 0)
        x = text(T4, 193, x, 210);
    else
        x += width(T4, 193);
    x = number(offset < 0 ? -offset : offset, 2, x, 210);
    const float end = text(T4, 165, x + 21, 210);
    switch (owner->work[CONFIG_WORK_CURSOR]) {
    case CONFIG_STATUS_ADJUST: menu_config_mark_label(T4, 159, SIZE, 92, 156, depth(), owner); break;
    case CONFIG_STATUS_DEFAULT: menu_config_mark_label(T4, 160, SIZE, 260, 156, depth(), owner); break;
    case CONFIG_STATUS_BACK: menu_config_mark_label(T4, 161, SIZE, 92, 266, depth(), owner); break;
    // While the offset is being changed, the hands enclose the whole readout from x 102 to its
    // measured end and not a label.
    case CONFIG_STATUS_ADJUSTING: hands_around(owner, 102, 210, end - 102, SIZE); break;
    default: break;
    }
}

void sound_page(Task* owner)
{
    menu_config_draw_subwindow(78, 118, 484, 184, uint8_t(owner->work[CONFIG_WORK_SUB_OPEN]));
    plain();
    text(T8, 16, 88, 123);
    text(T8, 30, 92, 153);
    if (config_editing) {
        arrows(235, 530, 155, config_values[0] > config_value_min, config_values[0] < config_value_max, 100);
        stretched(HIGHLIGHT, 253, 151, 275, 27);
    }
    SpriteRecord b{};
    world_init_music_banner_sprite(&b, uint16_t(config_values[0]));
    banner(&b, 255, 153);
    // Both volumes are read from the players, not from config_values, so the knobs and numbers
    // show what is in effect.
    const int32_t music = bgm_get_volume_percent(), effects = se_get_volume_percent();
    // One percent is 1.96 wide, so 0 puts the knob at 244, 50 at 342 and 100 at 440.
    bar_with_knob(218, 244.0f + 1.96f * float(music), 212);
    bar_with_knob(242, 244.0f + 1.96f * float(effects), 236);
    plain();
    text(T4, 106, 92, 212);
    text(T4, 107, 92, 236);
    number(music, 1, 456, 212);
    number(effects, 1, 456, 236);
    for (float y : {153.0f, 212.0f, 236.0f})
        text(T4, LINE_SEPARATOR, 218, y);
    text(T4, 161, 92, 269);
    // Both tables repeat the labels drawn above, in cursor order, and have to be changed together
    // with them. A cursor outside 0 to 3 gets no hands.
    constexpr float HAND_Y[4] = {153, 212, 236, 269};
    constexpr int32_t LABEL[4][2] = {{T8, 30}, {T4, 106}, {T4, 107}, {T4, 161}};
    const int32_t r = owner->work[CONFIG_WORK_CURSOR];
    if (r >= 0 && r < 4)
        menu_config_mark_label(LABEL[r][0], LABEL[r][1], SIZE, 92, HAND_Y[r], depth(), owner);
}

void keys_page(Task* owner)
{
    menu_config_draw_subwindow(48, 68, 544, 344, uint8_t(owner->work[CONFIG_WORK_KEYS_OPEN]));
    plain();
    float x = text(T4, 100, 58, 73);
    x = text(T4, LINE_SEPARATOR, x, 73);
    text(T4, device_line(config_key_device), x, language_index == 1 ? 73 : 75);
    text(T4, 159, 62, 106);
    text(T4, 160, 230, 106);
    text(T4, 161, 62, 381);
    if (menu_config_vibration_offered()) {
        const float end = text(T4, 158, 62, 340);
        const float sep = text(T4, LINE_SEPARATOR, end + 52, 341, 18);
        // Shown as on only if the option bit is set and the device in use is not the keyboard.
        // That is the live device, which can differ from the one whose keys the page lists.
        const bool on = (input_options & INPUT_OPTION_VIBRATION) && input_device_kind.load() != INPUT_KIND_KEYBOARD;
        text(T4, on ? 111 : 112, sep + 2, 340, 18);
    }
    menu_config_draw_binding_table(owner);
    const int32_t c = owner->work[CONFIG_WORK_CURSOR];
    // Values not listed here draw no hands. During a capture the cursor is above 9, and the table
    // has already marked the row itself.
    switch (c) {
    case CONFIG_KEYS_ASSIGN: menu_config_mark_label(T4, 159, SIZE, 62, 106, depth(), owner); break;
    case CONFIG_KEYS_DEFAULTS: menu_config_mark_label(T4, 160, SIZE, 230, 106, depth(), owner); break;
    case CONFIG_KEYS_BACK: menu_config_mark_label(T4, 161, SIZE, 62, 381, depth(), owner); break;
    case CONFIG_KEYS_VIBRATION: menu_config_mark_label(T4, 158, SIZE, 62, 340, depth(), owner); break;
    default: break;
    }
}

// One row of the binding table: its label, the entry it shows, and where.
struct BindingRow {
    // `entry` is the number handed to action_entry_glyph to find what is bound, and is unrelated
    // to the row's place in the table.
    int32_t text_id, line, entry;
    // x must be exactly 72 or 340: the drawing picks a column's rows by comparing for equality,
    // and any other value would leave the row out.
    float x, y;
};

// clang-format off
constexpr BindingRow SHORT_ROWS[12] = {
    {T4, 169, 0, 72, 144}, {T4, 170, 1, 72, 165}, {T4, 171, 2, 72, 186}, {T4, 172, 3, 72, 207},
    {T8, 21, 10, 72, 228}, {T8, 22, 11, 72, 249}, {T8, 23, 12, 72, 270}, {T8, 24, 13, 72, 291},
    {T4, 185, 17, 340, 144}, {T4, 186, 16, 340, 165}, {T4, 181, 4, 340, 186}, {T4, 182, 5, 340, 207},
};
// The first four rows must stay first, because the drawing treats indices 0 to 3 apart from the
// rest. The capture slot is an index into the table in use as well, so the same slot means another
// row here than in SHORT_ROWS.
constexpr BindingRow LONG_ROWS[18] = {
    {T4, 188, 18, 72, 144}, {T4, 190, 19, 72, 165}, {T4, 189, 20, 72, 186}, {T4, 191, 21, 72, 207},
    {T4, 169, 0, 72, 228}, {T4, 170, 1, 72, 249}, {T4, 171, 2, 72, 270}, {T4, 172, 3, 72, 291},
    {T8, 21, 10, 340, 144}, {T8, 22, 11, 340, 165}, {T8, 23, 12, 340, 186}, {T8, 24, 13, 340, 207},
    {T4, 173, 8, 340, 228}, {T4, 174, 9, 340, 249}, {T4, 185, 17, 340, 270}, {T4, 186, 16, 340, 291},
    {T4, 181, 4, 340, 312}, {T4, 182, 5, 340, 333},
};
// clang-format on
constexpr float TABLE_SIZE = 18.0f;
constexpr uint8_t GREY_ADD = 120;

// With the bases in use, 0 and 55, grey gives 120 and 175, so the sum stays within a byte.
void base_colour(uint8_t base, bool grey)
{
    const uint8_t v = uint8_t(base + (grey ? GREY_ADD : 0));
    text_colour[0] = text_colour[1] = text_colour[2] = v;
    text_colour[3] = 255;
}

}  // namespace

void menu_config_draw_binding_rows(int32_t device, Task* owner)
{
    // A cursor above 9 means a key is being captured. The labels then take base 0 instead of 55,
    // and the values the current colour.
    const bool capturing = owner->work[CONFIG_WORK_CURSOR] > 9;
    const uint8_t base = capturing ? 0 : 55;
    const bool dinput = device != INPUT_KIND_XINPUT && device != INPUT_KIND_KEYBOARD;
    const BindingRow* rows = dinput ? LONG_ROWS : SHORT_ROWS;
    const int count = dinput ? 18 : 12;
    const bool axes = pad_has_dinput_axes();
    // Only the long table greys rows: the first four when the pad has axes, the others by button
    // count. With 8 buttons, entries 10 and 12 are normal while 11 and 13 are grey.
    auto greyed = [&](int i) {
        if (!dinput)
            return false;
        if (i < 4)
            return axes;
        const int32_t e = rows[i].entry;
        if (e == 10 || e == 12)
            return dinput_button_count < 8;
        if (e == 11 || e == 13)
            return dinput_button_count < 10;
        return false;
    };
    // Labels, then each column's separators after its widest label.
    for (float column : {72.0f, 340.0f}) {
        float widest = 0;
        for (int i = 0; i < count; i++)
            if (rows[i].x == column) {
                base_colour(base, greyed(i));
                const float end = text(rows[i].text_id, rows[i].line, column, rows[i].y, TABLE_SIZE);
                widest = widest > end ? widest : end;
            }
        base_colour(base, false);
        float value_x = widest + 2;
        for (int i = 0; i < count; i++)
            if (rows[i].x == column)
                value_x = text(T4, LINE_SEPARATOR, widest + 2, rows[i].y + 1, TABLE_SIZE) + 2;
        // The values.
        for (int i = 0; i < count; i++) {
            if (rows[i].x != column)
                continue;
            if (dinput && i < 4 && axes) {
                base_colour(base, true);
                text(T4, 285 + i, value_x, rows[i].y, TABLE_SIZE);
                continue;
            }
            if (capturing)
                current();
            else
                base_colour(base, false);
            const int32_t g = action_entry_glyph(dinput ? INPUT_KIND_DINPUT : device, rows[i].entry, capturing);
            text(T8, g, value_x, rows[i].y, TABLE_SIZE);
        }
    }
    plain();
    if (capturing) {
        // The slot is checked against the length of the table in use, 12 or 18, before it picks
        // the row whose label gets the hands.
        const int32_t slot = owner->work[CONFIG_WORK_CAPTURE];
        if (slot >= 0 && slot < count) {
            const BindingRow& r = rows[slot];
            menu_config_mark_label(r.text_id, r.line, TABLE_SIZE, r.x, r.y, depth(), owner);
        }
    }
}

void menu_config_draw_binding_table(Task* owner)
{
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    // Reduces the page's device to three kinds, so anything that is neither XInput nor keyboard
    // gets the long table.
    const int32_t device = config_key_device == INPUT_KIND_XINPUT    ? INPUT_KIND_XINPUT
                           : config_key_device == INPUT_KIND_KEYBOARD ? INPUT_KIND_KEYBOARD
                                                                       : INPUT_KIND_DINPUT;
    menu_config_draw_binding_rows(device, owner);
    gx_set_texture_stage_preset(STAGE_ADD);
}

// Entry point of the page's drawing. The sheet record is set up anew on each call, before the
// first quad needs it; then the panel is drawn whole, and the open sub-page last so that it covers
// the panel.
void menu_config_draw(Task* owner)
{
    sprite_init_on_system_texture(&sheet, 4);
    sprite_bind_texture(&sheet);
    gx_set_blend_preset(BLEND_NORMAL);
    menu_config_draw_main_list(&sheet, owner);
    switch (owner->work[CONFIG_WORK_SUBPAGE]) {
    case CONFIG_SUB_KEYS: keys_page(owner); break;
    case CONFIG_SUB_DISPLAY: display_page(owner); break;
    case CONFIG_SUB_STATUS: status_page(owner); break;
    case CONFIG_SUB_SOUND: sound_page(owner); break;
    default: break;
    }
}
