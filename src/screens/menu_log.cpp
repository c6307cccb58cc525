#include "screens/menu_log.h"

#include "audio/se.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "render/gx.h"
#include "render/view.h"
#include "screens/menu.h"
#include "screens/menu_pages.h"
#include "screens/memo_list.h"
#include "world/flags.h"
#include "world/scriptdata.h"

namespace {

constexpr int32_t STEREO_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;
constexpr int SYSTEM_TEXT = 4;
constexpr int32_t LINE_TIME_SEPARATOR = 38;
constexpr int32_t LINE_TITLE = 37;
constexpr int32_t LINE_TITLE_COLOUR = 42;
constexpr int32_t NO_FLAG = 0xFFFF;
constexpr int32_t FLAG_NEW = 1;
constexpr int32_t FLAG_READ = 2;

constexpr MenuCell STRIPE_A = {600, 42, 20, 20};
constexpr MenuCell STRIPE_B = {600, 62, 20, 20};
constexpr MenuCell CURSOR_BAR = {600, 100, 20, 20};
constexpr MenuCell FRAME_CORNER = {780, 520, 20, 20};
constexpr MenuCell FRAME_MIDDLE = {800, 520, 20, 20};
constexpr MenuCell FRAME_BOTTOM = {760, 530, 20, 10};
constexpr MenuCell TRACK_TOP = {20, 130, 12, 12};
constexpr MenuCell TRACK = {20, 142, 12, 26};
constexpr MenuCell TRACK_BOTTOM = {20, 168, 12, 12};
constexpr MenuCell THUMB = {20, 182, 12, 30};
constexpr MenuCell ICON_NEW = {846, 526, 22, 14};
constexpr MenuCell ICON_READ = {822, 526, 22, 14};
constexpr MenuCell SEPARATOR = {600, 82, 10, 16};

constexpr float LIST_TOP = 74.0f, ROW_PITCH = 20.0f;

float depth()
{
    return float(object_depth_base + STEREO_DEPTH);
}

SpriteRecord* sheet()
{
    static SpriteRecord s;
    sprite_init_on_system_texture(&s, 4);
    sprite_bind_texture(&s);
    gx_set_blend_preset(BLEND_NORMAL);
    return &s;
}

void play(int id)
{
    se_play(id, MENU_SOUND_PRIORITY);
}

// The flag that marks a message new or read; a message without one reads as read.
int32_t flag_of(int32_t message)
{
    const int32_t flag = scriptdata_flag_for_message(message);
    if (flag == NO_FLAG || flag < 0 || flag >= FLAG_COUNT)
        return FLAG_READ;
    return game_flags[flag];
}

// Two digits of value (0..99) as glyphs at (x, y); the pen after them.
float draw_two_digits(int32_t value, float x, float y, float size)
{
    const uint16_t codes[3] = {world_script_shorts[(value / 10) % 10], world_script_shorts[value % 10],
                               TEXT_CODE_NEWLINE};
    TextLine line;
    text_line_from_codes(codes, &line);
    text_draw_in_box(&line, nullptr, 640, 480, x, y, depth(), size);
    return text_pen_x;
}

float draw_line(int32_t text, int32_t line, float x, float y, float size)
{
    text_draw_in_box(text_get_line(text, line), nullptr, 640, 480, x, y, depth(), size);
    return text_pen_x;
}

}  // namespace

void menu_log_enter(Task* t)
{
    uint16_t* ids = nullptr;
    int32_t* times = nullptr;
    int32_t* lines = nullptr;
    const int32_t count = scriptdata_get_log(&ids, &times, &lines);
    t->ptrs[MENU_LOG_PTR_IDS] = ids;
    t->ptrs[MENU_LOG_PTR_TIMES] = times;
    t->ptrs[MENU_LOG_PTR_LINES] = lines;
    t->ints[MENU_LOG_INT_COUNT] = count;
    t->ints[MENU_LOG_INT_ROW] = count != 0 ? 0 : -1;
    t->ints[MENU_LOG_INT_SCROLL] = 0;
    t->ints[MENU_LOG_INT_OPEN] = -1;
}

void menu_log_input(Task* t)
{
    int32_t& row = t->ints[MENU_LOG_INT_ROW];
    int32_t& scroll = t->ints[MENU_LOG_INT_SCROLL];
    const int32_t count = t->ints[MENU_LOG_INT_COUNT];
    if (menu_key_repeat(SYSTEM_UP)) {
        if (--row >= 0) {
            play(MENU_SOUND_MOVE);
        } else {
            row = 0;
            if (scroll > 0) {
                scroll--;
                play(MENU_SOUND_MOVE);
            }
        }
    } else if (menu_key_repeat(SYSTEM_DOWN)) {
        if (++row > MENU_LOG_ROWS - 1) {
            row = MENU_LOG_ROWS - 1;
            if (count > scroll + MENU_LOG_ROWS) {
                scroll++;
                play(MENU_SOUND_MOVE);
            }
        } else if (row > count - 1) {
            row = count - 1;
        } else {
            play(MENU_SOUND_MOVE);
        }
    }
    if (menu_key_confirm()) {
        uint16_t* ids = nullptr;
        int32_t* times = nullptr;
        int32_t* lines = nullptr;
        const int32_t n = scriptdata_get_log(&ids, &times, &lines);
        const int32_t k = n - row - scroll - 1;
        if (n == 0 || !ids || k < 0 || k >= n)
            return;
        const int32_t message = ids[k];
        const int32_t flag = scriptdata_flag_for_message(message);
        if (flag != NO_FLAG)
            flag_op(FLAG_READ, FLAG_OP_SET, uint16_t(flag));
        t->ints[MENU_LOG_INT_OPEN] = message;
        play(MENU_SOUND_CONFIRM);
    } else if (menu_key_cancel()) {
        menu_close(t);
    }
}

void menu_page2_draw(Task* t)
{
    const float z = depth();
    const int32_t n = t->ints[MENU_LOG_INT_COUNT];
    const int32_t s = t->ints[MENU_LOG_INT_SCROLL];
    SpriteRecord* sprite = sheet();
    gx_begin(GX_QUADS, 4 * MENU_LOG_ROWS);
    for (int r = 0; r < MENU_LOG_ROWS; r++)
        menu_stretched(sprite, (s + r) % 2 != 0 ? STRIPE_A : STRIPE_B, 610.0f, 20.0f, 16.0f,
                       LIST_TOP + ROW_PITCH * float(r), z);
    gx_end();
    if (n > 0) {
        gx_begin(GX_QUADS, 4);
        menu_stretched(sprite, CURSOR_BAR, 610.0f, 20.0f, 16.0f,
                       LIST_TOP + ROW_PITCH * float(t->ints[MENU_LOG_INT_ROW]), z);
        gx_end();
    }
    gx_begin(GX_QUADS, 4 * 5);
    menu_piece(sprite, FRAME_CORNER, 16.0f, 54.0f, z);
    menu_stretched(sprite, FRAME_MIDDLE, 570.0f, 20.0f, 36.0f, 54.0f, z);
    menu_piece(sprite, FRAME_CORNER, 604.0f, 54.0f, z, SPRITE_MIRROR);
    menu_stretched(sprite, FRAME_BOTTOM, 608.0f, 10.0f, 16.0f, 168.0f, z);
    menu_stretched(sprite, STRIPE_A, 608.0f, 300.0f, 16.0f, 178.0f, z);
    gx_end();
    if (n > MENU_LOG_ROWS) {
        gx_begin(GX_QUADS, 4 * 4);
        menu_piece(sprite, TRACK_TOP, 612.0f, 74.0f, z);
        menu_stretched(sprite, TRACK, 12.0f, 76.0f, 612.0f, 86.0f, z);
        menu_piece(sprite, TRACK_BOTTOM, 612.0f, 162.0f, z);
        menu_piece(sprite, THUMB, 612.0f, 74.0f + 70.0f * float(s) / float(n - MENU_LOG_ROWS), z);
        gx_end();
    }

    menu_set_line_colour(LINE_TITLE_COLOUR);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    draw_line(SYSTEM_TEXT, LINE_TITLE, 23.0f, 57.0f, 14.0f);
    gx_set_texture_stage_preset(STAGE_ADD);

    const auto* ids = static_cast<const uint16_t*>(t->ptrs[MENU_LOG_PTR_IDS]);
    const auto* times = static_cast<const int32_t*>(t->ptrs[MENU_LOG_PTR_TIMES]);
    const auto* lines = static_cast<const int32_t*>(t->ptrs[MENU_LOG_PTR_LINES]);
    if (ids && times && lines) {
        int32_t k = n - 1 - s;
        for (int r = 0; r < MENU_LOG_ROWS && k >= 0; r++, k--)
            menu_page2_draw_row(times[k], sprite, r, ids[k], lines[k], flag_of(ids[k]));
    }

    if (t->ints[MENU_LOG_INT_OPEN] >= 0) {
        text_colour[0] = text_colour[1] = text_colour[2] = 0;
        text_colour[3] = 255;
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        text_draw_lines(text_get_line(t->ints[MENU_LOG_INT_OPEN], 1), 0, 0, nullptr, 600, 480, 20.0f, 182.0f, z,
                        21.0f, 24.0f, 0.0f, 0.0f, 0, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
        gx_set_texture_stage_preset(STAGE_ADD);
    }
}

void menu_page2_draw_row(int32_t time, SpriteRecord* sprite, int32_t row, int32_t message, int32_t number,
                         int32_t flag)
{
    if (flag == 0)
        return;
    const float y = ROW_PITCH * float(row);
    const float z = depth();
    sprite_bind_texture(sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 4 * 4);
    menu_piece(sprite, flag == FLAG_NEW ? ICON_NEW : ICON_READ, 20.0f, 76.0f + y, z);
    for (float x : {42.0f, 72.0f, 520.0f})
        menu_piece(sprite, SEPARATOR, x, 76.0f + y, z);
    gx_end();

    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    if (number >= 0)
        draw_two_digits(number % 100, 52.0f, 77.0f + y, 14.0f);
    draw_line(message, 0, 81.0f, 75.0f + y, 18.0f);
    const uint32_t ms = uint32_t(time);
    float pen = draw_two_digits(int32_t((ms / 3600000u) % 100u), 531.0f, 77.0f + y, 14.0f);
    pen = draw_line(SYSTEM_TEXT, LINE_TIME_SEPARATOR, pen, 77.0f + y, 14.0f);
    pen = draw_two_digits(int32_t((ms % 3600000u) / 60000u), pen, 77.0f + y, 14.0f);
    pen = draw_line(SYSTEM_TEXT, LINE_TIME_SEPARATOR, pen, 77.0f + y, 14.0f);
    draw_two_digits(int32_t((ms / 1000u) % 60u), pen, 77.0f + y, 14.0f);
    gx_set_texture_stage_preset(STAGE_ADD);
}
