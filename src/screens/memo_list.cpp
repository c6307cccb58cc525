/*
 * Draws a scrolling list of the entries in marker_records and a single opened entry, and moves the
 * list's cursor. memo_list_choose turns key input into the first row, cursor row, option and thumb
 * position kept in the task, and menu_draw_entry_list reads those to draw the frame, the rows and
 * the option strip. Both screen drawers turn text_ready off while they draw and on again at the
 * end. Text colour and pen position are globals, so the order of the text calls decides where a
 * text lands and how it is coloured.
 */
#include "screens/memo_list.h"

#include <algorithm>

#include "audio/se.h"
#include "input/bindings.h"
#include "input/keyboard.h"

#include "core/task.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "screens/menu_draw.h"
#include "player/progress.h"
#include "render/view.h"
#include "world/world.h"

namespace {

constexpr int32_t STEREO_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;
constexpr int SYSTEM_TEXT = 4;
constexpr int NAME_TEXT = 1;
constexpr int KEY_TEXT = 8;   // key pictures and the names of their actions
constexpr uint8_t LANG_PLACE_LINE_AS_IS = 1;  // "jp" names its places on the place line itself
constexpr uint32_t RESULT_BOX_FULL = 0x40000000u;

enum : int32_t {
    LINE_SEPARATOR = 38,
    LINE_LABEL_COLOUR = 85,
    LINE_RECORDED_COLOUR = 86,
    LINE_NUMBER_LABEL = 87,
    LINE_EMPTY = 88,
    LINE_OVERFLOW = 89,
    LINE_HELP_BACK = 90,
    LINE_HELP_SCROLL = 94,
    LINE_TITLE = 89,       // of text 1
    LINE_TITLE_ALL = 90,   // of text 1
};

// A texel rectangle of a sheet.
struct Cell {
    float x, y, w, h;
};

constexpr Cell FRAME_CORNER = {780, 520, 20, 20};
constexpr Cell FRAME_MIDDLE = {800, 520, 20, 20};
constexpr Cell TRACK_TOP = {20, 130, 12, 12};
constexpr Cell TRACK_BOTTOM = {20, 168, 12, 12};
constexpr Cell TRACK = {20, 142, 12, 26};
constexpr Cell STRIPE_EVEN = {600, 42, 20, 20};
constexpr Cell STRIPE_ODD = {600, 62, 20, 20};
constexpr Cell CURSOR_ROW = {600, 100, 20, 20};
constexpr Cell HELP_BAR = {560, 60, 20, 24};
constexpr Cell THUMB = {20, 182, 12, 30};
constexpr Cell ARROW = {302, 62, 16, 16};  // of the item sheet
constexpr float STRIP_PIECE_W = 10.0f, STRIP_ROW_H = 17.0f;
constexpr float STRIP_UPPER_V = 42.0f, STRIP_LOWER_V = 89.0f;
constexpr float STRIP_CAP_LEFT_U = 540.0f, STRIP_MIDDLE_U = 560.0f, STRIP_CAP_RIGHT_U = 590.0f;
constexpr float GLOW_U = 530.0f, GLOW_SIZE = 30.0f;
// The glow's sheet row by its frame: brighter toward the middle of the cycle.
constexpr float glow_rows[8] = {110, 140, 170, 200, 230, 200, 170, 140};

constexpr float LIST_TOP = 74.0f, ROW_PITCH = 50.0f, ROW_X = 16.0f, ROW_W = 596.0f;
constexpr float HELP_RIGHT = 624.0f;

float depth()
{
    return float(object_depth_base + STEREO_DEPTH);
}

// The sheet's sprite, bound, in normal blending.
SpriteRecord* sheet_sprite(int system_texture)
{
    // Two records let the menu sheet and the item sheet be held at once, as menu_draw_choice_strip
    // does. The texture bound is the one asked for last, so a caller going back to the other must
    // bind it again.
    static SpriteRecord sheets[2];
    SpriteRecord* s = &sheets[system_texture == 4 ? 0 : 1];
    sprite_init_on_system_texture(s, system_texture);
    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_NORMAL);
    return s;
}

// A piece at its own size (0.4 smaller than its cell).
void piece(SpriteRecord* s, const Cell& c, float x, float y, float z, uint16_t orientation = 0)
{
    sprite_set_uv_rect(s, c.x, c.y, c.w, c.h);
    sprite_emit_quad(s, x, y, z, 255, orientation);
}

// A piece stretched to exactly w x h.
void stretched(SpriteRecord* s, const Cell& c, float w, float h, float x, float y, float z)
{
    // The size is set after the cell, so the quad's size does not depend on it.
    sprite_set_uv_keep_size(s, c.x, c.y, c.w, c.h);
    s->width = w;
    s->height = h;
    sprite_emit_quad(s, x, y, z, 255, 0);
}

const TextLine* line_of(int32_t text, int32_t line)
{
    return text_get_line(text, line);
}

float width_of(int32_t text, int32_t line, float size)
{
    return text_measure_line(line_of(text, line), size);
}

// Returns where the text ended, so calls can be chained, each part starting at the last one's pen.
float draw_at(int32_t text, int32_t line, float x, float y, float size)
{
    text_draw_in_box(line_of(text, line), nullptr, 640, 480, x, y, depth(), size);
    return text_pen_x;
}

void set_plain_colour()
{
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
}

uint16_t value_of(const TextLine* line, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(line, v, &value);
    return value;
}

// The slate picture a recorded conversation text names on its line 1, drawn
// in the current colour; false when it names none (or one that does not exist).
bool draw_recorded_picture(int32_t text, TextAvoidRect* area)
{
    // Pictures are numbered from 1, so 0 means none. The area is written only when there is a
    // picture, so the caller must heed the result.
    const uint16_t picture = value_of(line_of(text, 1), 2);
    if (picture < 1 || picture > 2)
        return false;
    const TextLine* region = line_of(text, 2);
    const TextLine* at = line_of(text, 3);
    area->x = float(value_of(at, 1) + 18);
    area->y = float(value_of(at, 2) + 40);
    area->width = float(value_of(region, 3));
    area->height = float(value_of(region, 4));
    world_draw_tinted_region(picture - 1, float(value_of(region, 1)), float(value_of(region, 2)), area->width,
                             area->height, area->x, area->y, depth(), text_colour[0], text_colour[1], text_colour[2]);
    return true;
}

}  // namespace

// The colour is data: the line's first three numbers, each cut to 8 bits. It stays in text_colour
// until another call changes it.
void menu_set_line_colour(int32_t line)
{
    const TextLine* l = line_of(SYSTEM_TEXT, line);
    for (int i = 0; i < 3; i++)
        text_colour[i] = uint8_t(value_of(l, i + 1));
    text_colour[3] = 255;
}

void menu_draw_entry_list(Task* t, int32_t variant)
{
    text_ready = 0;  // colour codes inside the texts keep the colours chosen here
    const float z = depth();
    SpriteRecord* s = sheet_sprite(4);
    // 17 quads: six for frame and track, eight stripes, the cursor row, the help bar and the
    // thumb. The count must match the calls before gx_end.
    gx_begin(GX_QUADS, 4 * 17);
    piece(s, FRAME_CORNER, 16.0f, 54.0f, z);
    stretched(s, FRAME_MIDDLE, 570.0f, 20.0f, 36.0f, 54.0f, z);
    piece(s, FRAME_CORNER, 604.0f, 54.0f, z, SPRITE_MIRROR);
    piece(s, TRACK_TOP, 612.0f, 74.0f, z);
    piece(s, TRACK_BOTTOM, 612.0f, 412.0f, z);
    stretched(s, TRACK, 12.0f, 326.0f, 612.0f, 86.0f, z);
    // The stripes follow the entry numbers, so scrolling by one swaps them.
    for (int i = 0; i < 8; i++)
        stretched(s, (t->work[MEMO_WORK_FIRST_ROW] + i) % 2 == 0 ? STRIPE_EVEN : STRIPE_ODD, ROW_W, ROW_PITCH, ROW_X,
                  LIST_TOP + ROW_PITCH * float(i), z);
    stretched(s, CURSOR_ROW, ROW_W, ROW_PITCH, ROW_X, LIST_TOP + ROW_PITCH * float(t->work[MEMO_WORK_CURSOR_ROW]), z);
    stretched(s, HELP_BAR, 608.0f, 24.0f, 16.0f, 424.0f, z);
    piece(s, THUMB, 612.0f, t->floats[MEMO_FLOAT_THUMB_Y], z);
    gx_end();

    menu_set_line_colour(LINE_LABEL_COLOUR);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    float pen = draw_at(NAME_TEXT, LINE_TITLE, 23.0f, 57.0f, 14.0f);
    if (menu_item_equipped(MEMO_ITEM_ALL_ENTRIES)) {
        pen = draw_at(SYSTEM_TEXT, LINE_SEPARATOR, pen, 57.0f, 14.0f);
        draw_at(NAME_TEXT, LINE_TITLE_ALL, pen, 57.0f, 14.0f);
    }
    gx_set_texture_stage_preset(STAGE_ADD);

    for (int i = 0; i < MEMO_LIST_ROWS; i++)
        menu_draw_memo_row(t->work[MEMO_WORK_FIRST_ROW] + i, LIST_TOP + ROW_PITCH * float(i));

    // The help line, right-aligned: each part a key picture and its action's name.
    set_plain_colour();
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const float a = width_of(KEY_TEXT, 7, 14.0f) + width_of(KEY_TEXT, 0, 18.0f);
    const float b = width_of(SYSTEM_TEXT, LINE_HELP_BACK, 14.0f) + width_of(KEY_TEXT, 1, 18.0f);
    t->floats[MEMO_FLOAT_HELP_A] = a;
    t->floats[MEMO_FLOAT_HELP_B] = b;
    // Placed back from the right edge, with 14 between the parts and 2 after the last. With a =
    // 100 and b = 80 the first runs from 428 to 528 and the second from 542 to 622.
    pen = draw_at(KEY_TEXT, 7, HELP_RIGHT - (b + a + 2.0f + 14.0f), 430.0f, 14.0f);
    draw_at(KEY_TEXT, 0, pen, 426.0f, 18.0f);
    pen = draw_at(SYSTEM_TEXT, LINE_HELP_BACK, HELP_RIGHT - (b + 2.0f), 430.0f, 14.0f);
    draw_at(KEY_TEXT, 1, pen, 426.0f, 18.0f);
    gx_set_texture_stage_preset(STAGE_ADD);

    // The glow moves on one frame every three draws, so its eight frames take 24. The count
    // advances here, so it follows draws and not input.
    if (++t->work[MEMO_WORK_GLOW_COUNT] >= 3) {
        t->work[MEMO_WORK_GLOW_COUNT] = 0;
        t->work[MEMO_WORK_GLOW_FRAME] = (t->work[MEMO_WORK_GLOW_FRAME] + 1) % 8;
    }
    menu_draw_choice_strip(s, t->work[MEMO_WORK_CURSOR_ROW], t->work[MEMO_WORK_OPTION], variant,
                           t->work[MEMO_WORK_GLOW_FRAME]);
    text_ready = 1;
}

void menu_draw_memo_row(int32_t index, float y)
{
    if (index < 0 || index >= MARKER_RECORD_COUNT)
        return;
    const MarkerRecord& r = marker_records[index];
    const float z = depth();
    menu_set_line_colour(LINE_LABEL_COLOUR);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const float pen = draw_at(SYSTEM_TEXT, LINE_NUMBER_LABEL, 24.0f, y + 7.0f, 14.0f);
    // The entry's number, 01 to 20.
    const uint16_t digits[3] = {world_script_shorts[(index + 1) / 10], world_script_shorts[(index + 1) % 10],
                                TEXT_CODE_NEWLINE};
    TextLine number;
    text_line_from_codes(digits, &number);
    text_draw_in_box(&number, nullptr, 640, 480, pen, y + 7.0f, z, 14.0f);
    if (r.id == MARKER_FREE) {
        draw_at(SYSTEM_TEXT, LINE_EMPTY, 81.0f, y + 7.0f, 14.0f);
        gx_set_texture_stage_preset(STAGE_ADD);
        return;
    }
    // Where it was recorded: the place, the separator and the area.
    const int32_t place_line = language_index == LANG_PLACE_LINE_AS_IS ? r.use : r.use + 1;
    text_draw_in_box_passive(line_of(r.a, place_line), nullptr, 640, 480, 81.0f, y + 3.0f, z, 18.0f);
    // The separator starts where the place name left the pen, so no other text may be drawn
    // between the two.
    const float after_place = draw_at(SYSTEM_TEXT, LINE_SEPARATOR, text_pen_x, y + 3.0f, 18.0f);
    text_draw_in_box_passive(line_of(r.b, r.c), nullptr, 640, 480, after_place, y + 3.0f, z, 18.0f);
    // Its first line, cut to one line of the row; a cut one ends with the mark twice.
    menu_set_line_colour(LINE_RECORDED_COLOUR);
    // The box is 21 high, room for one line. When the result has the box-full bit, the pen stands
    // where the cut text stopped, so the marks follow straight on.
    const int32_t result = text_draw_lines(line_of(r.d, r.e), 0, 0, nullptr, 546, 21, 23.0f, y + 26.0f, z, 21.0f,
                                           30.0f, 0.0f, 0.0f, 0, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
    if (uint32_t(result) & RESULT_BOX_FULL) {
        const float mark = draw_at(SYSTEM_TEXT, LINE_OVERFLOW, text_pen_x, y + 26.0f, 14.0f);
        draw_at(SYSTEM_TEXT, LINE_OVERFLOW, mark, y + 26.0f, 14.0f);
    }
    gx_set_texture_stage_preset(STAGE_ADD);
}

void menu_draw_choice_strip(SpriteRecord* s, int32_t row, int32_t selected, int32_t variant, int32_t frame)
{
    const float z = depth();
    // Rows start at 74, so the strip begins 12 pixels above the cursor's row.
    const float y0 = ROW_PITCH * float(row) + 62.0f;
    const int32_t option_lines[2] = {variant == MEMO_LIST_MENU ? 2 : 3, 4};
    const float w[2] = {float(int32_t(width_of(KEY_TEXT, option_lines[0], 17.0f))),
                        float(int32_t(width_of(KEY_TEXT, option_lines[1], 17.0f)))};
    // The strip grows to the left with its texts and always ends at x 610.
    const float length = w[0] + w[1] + 56.0f;
    const float x0 = 590.0f - length;
    // With texts of 60 and 45 the length is 161 and x0 is 429: 16 tiles run from 439 to 599, a
    // rest of 1 reaches 600, and the right cap ends at 610.
    const int32_t tiles = int32_t(length / STRIP_PIECE_W);
    const float rest = length - STRIP_PIECE_W * float(tiles);

    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_NORMAL);
    // Two rows, each with two caps, the tiles and the rest if there is one: 2 x 19 x 4 = 152
    // vertices in that example. The test for the rest must agree with the one in the loop, or the
    // count is wrong.
    gx_begin(GX_QUADS, uint32_t(4 * 2 * (2 + tiles + (rest > 0.0f ? 1 : 0))));
    for (const float v : {STRIP_UPPER_V, STRIP_LOWER_V}) {
        const float y = v == STRIP_UPPER_V ? y0 : y0 + STRIP_ROW_H;
        piece(s, Cell{STRIP_CAP_LEFT_U, v, STRIP_PIECE_W, STRIP_ROW_H}, x0, y, z);
        for (int32_t k = 1; k <= tiles; k++)
            piece(s, Cell{STRIP_MIDDLE_U, v, STRIP_PIECE_W, STRIP_ROW_H}, x0 + STRIP_PIECE_W * float(k), y, z);
        if (rest > 0.0f)
            piece(s, Cell{STRIP_MIDDLE_U, v, rest, STRIP_ROW_H}, x0 + STRIP_PIECE_W * float(tiles + 1), y, z);
        piece(s, Cell{STRIP_CAP_RIGHT_U, v, STRIP_PIECE_W, STRIP_ROW_H}, x0 + STRIP_PIECE_W + length, y, z);
    }
    gx_end();

    SpriteRecord* item_sheet = sheet_sprite(3);
    gx_begin(GX_QUADS, 8);
    // The left arrow moves with the strip while the right one stays at x 590, as x0 + length is
    // constant.
    piece(item_sheet, ARROW, x0 + 4.0f, y0 + 8.0f, z, SPRITE_TURN_QUARTER);
    piece(item_sheet, ARROW, x0 + length, y0 + 8.0f, z, SPRITE_TURN_THREE_QUARTERS);
    gx_end();

    // The second option starts 12 after the first ends and itself ends 12 before the right arrow:
    // widths of 60 and 45 give 461 to 521 and 533 to 578.
    const float x[2] = {x0 + 32.0f, x0 + 44.0f + w[0]};
    const int chosen = selected == 0 ? 0 : 1;
    // The glow behind the chosen option, once each way round.
    const float glow_row = glow_rows[frame & 7];
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_ADD);
    // The arrows left the item sheet bound, so the strip's own sheet is bound again.
    sprite_bind_texture(s);
    gx_begin(GX_QUADS, 8);
    // The two pieces reach from 8 before the text to about 6 after it, whatever its width.
    piece(s, Cell{GLOW_U, glow_row, GLOW_SIZE, GLOW_SIZE}, x[chosen] - 8.0f, y0 + 2.0f, z);
    piece(s, Cell{GLOW_U, glow_row, GLOW_SIZE, GLOW_SIZE}, x[chosen] + w[chosen] - 24.0f, y0 + 2.0f, z,
          SPRITE_TURN_HALF);
    gx_end();
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    for (int i = 0; i < 2; i++) {
        if (i == chosen)
            text_reset_colour();
        else
            set_plain_colour();
        draw_at(KEY_TEXT, option_lines[i], x[i], y0 + 8.0f, 17.0f);
    }
    gx_set_texture_stage_preset(STAGE_ADD);
}

void menu_draw_memo_entry(Task* menu)
{
    text_ready = 0;
    const float z = depth();
    const int32_t first_line = menu->work[MEMO_WORK_FIRST_LINE];
    SpriteRecord* s = sheet_sprite(4);
    gx_begin(GX_QUADS, 4 * 16);
    // The stripes scroll with the text's lines.
    stretched(s, first_line % 2 == 0 ? STRIPE_ODD : STRIPE_EVEN, 608.0f, 20.0f, 16.0f, 22.0f, z);
    // The stripes are 30 high like the text's line step. The 20 pixel one above takes the opposite
    // colour of the first, so the pattern runs on upward.
    for (int i = 0; i < 14; i++)
        stretched(s, (first_line + i) % 2 == 0 ? STRIPE_EVEN : STRIPE_ODD, 608.0f, 30.0f, 16.0f,
                  42.0f + 30.0f * float(i), z);
    stretched(s, HELP_BAR, 608.0f, 24.0f, 16.0f, 424.0f, z);
    gx_end();

    set_plain_colour();
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const float help = width_of(SYSTEM_TEXT, LINE_HELP_BACK, 14.0f) + width_of(SYSTEM_TEXT, LINE_HELP_SCROLL, 18.0f);
    // Here the slot holds the help line's x, while menu_draw_entry_list stores a width in it.
    menu->floats[MEMO_FLOAT_HELP_A] = HELP_RIGHT - (help + 2.0f);
    const float pen = draw_at(SYSTEM_TEXT, LINE_HELP_BACK, menu->floats[MEMO_FLOAT_HELP_A], 430.0f, 14.0f);
    draw_at(SYSTEM_TEXT, LINE_HELP_SCROLL, pen, 426.0f, 18.0f);

    const int32_t n = menu->work[MEMO_WORK_OPEN_ENTRY];
    // An entry number outside the table leaves only the stripes and the help line.
    if (n >= 0 && n < MARKER_RECORD_COUNT) {
        const MarkerRecord& r = marker_records[n];
        menu_set_line_colour(LINE_LABEL_COLOUR);
        const TextLine* text = line_of(r.d, r.e);
        if (r.f == 1) {
            // Recorded from a conversation: with its slate picture, the text flowing around it.
            TextAvoidRect area{};
            const bool picture = draw_recorded_picture(r.d, &area);
            // This call passes 0 where the other branch passes first_line, and it drops the
            // result, so MEMO_WORK_RESULT keeps its former value.
            text_draw_lines(text, 0, 0, nullptr, 580, 380, 30.0f, 44.0f, z, 21.0f, 30.0f, 0.0f, 0.0f, 0, 0,
                            picture ? &area : nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
        } else {
            menu->work[MEMO_WORK_RESULT] = text_draw_lines(text, 0, 0, nullptr, 580, 380, 30.0f, 44.0f, z, 21.0f,
                                                           30.0f, 0.0f, 0.0f, 0, 0, nullptr, 0.0f, 0.0f,
                                                           BLEND_NORMAL, first_line, 0, 0);
        }
    }
    gx_set_texture_stage_preset(STAGE_ADD);
    text_ready = 1;
}

namespace {

constexpr int32_t CHOOSE_FIRST_ROW_MAX_ALL = 13, CHOOSE_FIRST_ROW_MAX = 3;
constexpr float CHOOSE_THUMB_BOTTOM = 394.0f, CHOOSE_THUMB_STEP_ALL = 24.6f, CHOOSE_THUMB_STEP = 106.7f;
constexpr int CHOOSE_SOUND_MOVE = 18, CHOOSE_SOUND_PRIORITY = 15;

}  // namespace

// Left and right change the option, up and down the row. The option does not wrap, and sounds play
// only on a change, so pressing against an end is silent.
void memo_list_choose(Task* t)
{
    int32_t& option = t->work[MEMO_WORK_OPTION];
    const int32_t option_before = option;
    if (option == 0 && action_test_system(KEY_PRESSED, SYSTEM_RIGHT))
        option = 1;
    else if (option == 1 && action_test_system(KEY_PRESSED, SYSTEM_LEFT))
        option = 0;
    if (option != option_before)
        se_play(CHOOSE_SOUND_MOVE, CHOOSE_SOUND_PRIORITY);

    int32_t& row = t->work[MEMO_WORK_CURSOR_ROW];
    int32_t& first = t->work[MEMO_WORK_FIRST_ROW];
    const int32_t row_before = row, first_before = first;
    const int32_t last_first =
        menu_item_equipped(MEMO_ITEM_ALL_ENTRIES) ? CHOOSE_FIRST_ROW_MAX_ALL : CHOOSE_FIRST_ROW_MAX;
    // The cursor moves inside the window first, and the list scrolls only from its edge. Up wins
    // when both directions are held, as the branches exclude each other.
    if (action_test_system(KEY_REPEAT, SYSTEM_UP)) {
        if (row > 0)
            row--;
        else
            first--;
    } else if (action_test_system(KEY_REPEAT, SYSTEM_DOWN)) {
        if (row < MEMO_LIST_ROWS - 1)
            row++;
        else
            first++;
    }
    // Undoes a step past either end. It also pulls the window back when the limit is smaller: a
    // first row of 9 becomes 3 without the item that raises the limit to 13.
    first = std::clamp(first, 0, last_first);
    if (row != row_before || first != first_before)
        se_play(CHOOSE_SOUND_MOVE, CHOOSE_SOUND_PRIORITY);

    float& thumb = t->floats[MEMO_FLOAT_THUMB_Y];
    // Both ends are set directly, since 13 x 24.6 = 319.8 and 3 x 106.7 = 320.1 do not meet at one
    // place. In between, first row 4 of the longer list puts the thumb 98.4 below its top.
    if (first == 0)
        thumb = MEMO_THUMB_TOP;
    else if (first == last_first)
        thumb = CHOOSE_THUMB_BOTTOM;
    else
        thumb = float(first) * (last_first == CHOOSE_FIRST_ROW_MAX_ALL ? CHOOSE_THUMB_STEP_ALL : CHOOSE_THUMB_STEP) +
                MEMO_THUMB_TOP;
}

// An index into marker_records, from 0: first row 4 and cursor row 2 give 6, which the list shows
// as 07.
int32_t memo_list_chosen_entry(const Task* t)
{
    return t->work[MEMO_WORK_FIRST_ROW] + t->work[MEMO_WORK_CURSOR_ROW];
}
