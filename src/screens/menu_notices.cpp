/*
 * Lets the player choose one of the notices met so far, and draws the page. Entering places the
 * row and the bar from the stored menu_effect_choice. Each input frame then moves the row over the
 * available entries, eases the bar towards it and, once the bar is at rest, lets confirm write the
 * choice back. Drawing reads the same slots and the same choice and changes neither. Rows are
 * numbered one above notices because row 0 stands for none, so the code converts between the two
 * in several places.
 */
#include "screens/menu_notices.h"

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "player/player.h"
#include "player/progress.h"
#include "render/gx.h"
#include "render/view.h"
#include "screens/memo_list.h"
#include "screens/menu.h"
#include "screens/menu_pages.h"

namespace {

constexpr int32_t STEREO_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;
constexpr int SYSTEM_TEXT = 4;
constexpr int32_t LINE_TITLE = 55, LINE_TITLE_COLOUR = 56, LINE_HEADING = 57, LINE_FIRST_NAME = 58;
constexpr int32_t LINE_CHOSEN_COLOUR = 50;
constexpr int32_t NOTICES = 10;
constexpr float BAR_TOP = 100.0f, ROW_PITCH = 28.0f;
constexpr float ANGLE_STEP = 10.0f, ANGLE_END = 90.0f;

constexpr MenuCell BORDER_TOP = {914, 578, 70, 40};
constexpr MenuCell BORDER_TOP_END = {914, 578, 48, 40};
constexpr MenuCell BORDER_SIDE = {984, 572, 40, 70};
constexpr MenuCell BORDER_SIDE_END = {984, 572, 40, 34};
constexpr MenuCell FILL = {874, 578, 40, 40};
constexpr MenuCell FILL_EDGE = {874, 578, 8, 40};
constexpr MenuCell FILL_BOTTOM = {874, 578, 40, 34};
constexpr MenuCell FILL_CORNER = {874, 578, 8, 34};
constexpr MenuCell TITLE_PLATE = {826, 618, 158, 24};
constexpr MenuCell HIGHLIGHT = {600, 100, 20, 20};
constexpr int FRAME_QUADS = 9 + 9 + 5 + 5 + 13 * 7 + 7 + 13 + 1 + 1 + 1;  // and the highlight

float depth()
{
    return float(object_depth_base + STEREO_DEPTH);
}

// Row 0 is available whatever has been met, which is what ends the upward search. The range test
// comes before the lookup, so no marker index outside 0..9 is read.
bool available(int32_t row)
{
    return row == 0 || (row > 0 && row < MENU_NOTICE_ROWS && world_marker_value(row - 1) != 0);
}

float rest_y(int32_t row)
{
    return BAR_TOP + ROW_PITCH * float(row);
}

void set_plain_colour()
{
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
}

void draw_line(int32_t line, float x, float y, float size)
{
    text_draw_in_box(text_get_line(SYSTEM_TEXT, line), nullptr, 640, 480, x, y, depth(), size);
}

}  // namespace

void menu_notices_enter(Task* t)
{
    // A choice from outside the ten notices (a damaged save) stands for none.
    const int32_t choice = menu_effect_choice >= -1 && menu_effect_choice < NOTICES ? menu_effect_choice : -1;
    // A choice of -1 lands on row 0, and notice 4 on row 5.
    t->work[MENU_NOTICE_WORK_ROW] = choice + 1;
    t->work[21] = 1;
    t->work[MENU_NOTICE_WORK_AT_REST] = 1;
    // The bar starts on its row. The distance stored here is replaced at the first move, before it
    // is used.
    t->floats[MENU_NOTICE_FLOAT_BAR_Y] = t->floats[MENU_NOTICE_FLOAT_DISTANCE] = rest_y(choice + 1);
    t->floats[MENU_NOTICE_FLOAT_ANGLE] = t->floats[MENU_NOTICE_FLOAT_START_Y] = 0.0f;
}

void menu_notices_input(Task* t)
{
    if (menu_key_cancel()) {
        menu_close(t);
        return;
    }
    int32_t& row = t->work[MENU_NOTICE_WORK_ROW];
    const int32_t before = row;
    if (menu_key_repeat(SYSTEM_UP) && row > 0) {
        t->work[MENU_NOTICE_WORK_PREVIOUS] = row;
        // Row 0 stops this loop at the latest. With only notice 6 met, up from row 7 goes straight
        // to row 0.
        do
            row--;
        while (!available(row));
    } else if (menu_key_repeat(SYSTEM_DOWN)) {
        t->work[MENU_NOTICE_WORK_PREVIOUS] = row;
        // The search uses its own index, so the row stays where it is when nothing below is
        // available.
        for (int32_t r = row + 1; r < MENU_NOTICE_ROWS; r++)
            if (available(r)) {
                row = r;
                break;
            }
    }
    float* f = t->floats;
    if (row != before) {
        // From wherever the bar is, also in the middle of a move.
        f[MENU_NOTICE_FLOAT_DISTANCE] = rest_y(row) - f[MENU_NOTICE_FLOAT_BAR_Y];
        f[MENU_NOTICE_FLOAT_START_Y] = f[MENU_NOTICE_FLOAT_BAR_Y];
        f[MENU_NOTICE_FLOAT_ANGLE] = 0.0f;
        t->work[MENU_NOTICE_WORK_AT_REST] = 0;
        se_play(MENU_SOUND_MOVE, MENU_SOUND_PRIORITY);
    }
    // This also runs in the frame of the key press. From row 0 to row 1 the distance is 28, so
    // after three steps, at 30 degrees, the bar is 14 lower, at 114. The sine makes it start fast
    // and settle softly.
    if (t->work[MENU_NOTICE_WORK_AT_REST] == 0) {
        f[MENU_NOTICE_FLOAT_ANGLE] += ANGLE_STEP;
        if (f[MENU_NOTICE_FLOAT_ANGLE] < ANGLE_END) {
            f[MENU_NOTICE_FLOAT_BAR_Y] = f[MENU_NOTICE_FLOAT_START_Y] +
                                         math_sin_deg(f[MENU_NOTICE_FLOAT_ANGLE]) * f[MENU_NOTICE_FLOAT_DISTANCE];
        } else {
            // The end position is set outright, so no rounding from the sine remains and a second
            // move starts from an exact row.
            f[MENU_NOTICE_FLOAT_BAR_Y] = rest_y(row);
            t->work[MENU_NOTICE_WORK_AT_REST] = 1;
        }
    }
    // Confirm already counts in the frame the bar arrives. Row 0 stores -1, which means none.
    if (t->work[MENU_NOTICE_WORK_AT_REST] == 1 && menu_key_confirm()) {
        menu_effect_choice = row - 1;
        se_play(MENU_SOUND_CONFIRM, MENU_SOUND_PRIORITY);
    }
}

void menu_page6_draw(Task* t)
{
    const float z = depth();
    static SpriteRecord s;
    sprite_init_on_system_texture(&s, 4);
    sprite_bind_texture(&s);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 4 * FRAME_QUADS);
    for (int k = 0; k < 8; k++)
        menu_piece(&s, BORDER_TOP, 16.0f + 70.0f * float(k), 54.0f, z);
    menu_piece(&s, BORDER_TOP_END, 576.0f, 54.0f, z);
    for (float x : {16.0f, 584.0f}) {
        const uint16_t o = x < 100.0f ? 0 : SPRITE_MIRROR;
        for (int k = 0; k < 4; k++)
            menu_piece(&s, BORDER_SIDE, x, 94.0f + 70.0f * float(k), z, o);
        menu_piece(&s, BORDER_SIDE_END, x, 374.0f, z, o);
    }
    for (int k = 0; k < 8; k++)
        menu_piece(&s, BORDER_TOP, 16.0f + 70.0f * float(k), 408.0f, z, SPRITE_TURN_HALF);
    menu_piece(&s, BORDER_TOP_END, 576.0f, 408.0f, z, SPRITE_TURN_HALF);
    for (int n = 0; n < 7; n++) {
        for (int m = 0; m < 13; m++)
            menu_piece(&s, FILL, 56.0f + 40.0f * float(m), 94.0f + 40.0f * float(n), z);
        menu_piece(&s, FILL_EDGE, 576.0f, 94.0f + 40.0f * float(n), z);
    }
    for (int m = 0; m < 13; m++)
        menu_piece(&s, FILL_BOTTOM, 56.0f + 40.0f * float(m), 374.0f, z);
    menu_piece(&s, FILL_CORNER, 576.0f, 374.0f, z);
    menu_piece(&s, TITLE_PLATE, 20.0f, 62.0f, z);
    menu_stretched(&s, HIGHLIGHT, 200.0f, 26.0f, 60.0f, t->floats[MENU_NOTICE_FLOAT_BAR_Y], z);
    gx_end();

    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    menu_set_line_colour(LINE_TITLE_COLOUR);
    draw_line(LINE_TITLE, 26.0f, 66.0f, 16.0f);
    set_plain_colour();
    draw_line(LINE_HEADING, 103.0f, 102.0f, 21.0f);
    for (int32_t n = 0; n < NOTICES; n++) {
        // The row of a notice not met stays blank but keeps its place, matching the rows the
        // cursor skips.
        if (world_marker_value(n) == 0)
            continue;
        // Two lower than the bar at rest on row n + 1: notice 0 is written at 130, with its bar at
        // 128.
        const float y = 130.0f + ROW_PITCH * float(n);
        if (n == menu_effect_choice)
            menu_set_line_colour(LINE_CHOSEN_COLOUR);
        else
            set_plain_colour();
        text_draw_font02_rect(320.0f + 20.0f * float(n), 164.0f, 20.0f, 20.0f, 70.0f, y, z, 255);
        draw_line(LINE_FIRST_NAME + n, 103.0f, y, 21.0f);
    }
    gx_set_texture_stage_preset(STAGE_ADD);
}
