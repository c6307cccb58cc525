/*
 * Draws the parts that menu pages share: header strip with tabs and play time, window frame,
 * darkened screen behind it, numbers, item icons and the help line. Both headers first rebuild the
 * tab flags from the equipment, then send bar, tabs and clock as one primitive whose vertex count
 * is announced in advance. The header and frame code gets the menu sheet, bound, from one helper
 * with a single static record. Some helpers only emit quads and need a primitive already open,
 * while others open their own. Frame and backdrop load a scale about the screen centre before
 * emitting transformed quads.
 */
#include "screens/menu_draw.h"

#include <cstring>

#include "core/maths.h"
#include "data/text_draw.h"
#include "events/fieldctl.h"
#include "events/item_icons.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/flags.h"
#include "render/view.h"

// One flag per page, strictly 0 or 1, because the tab header adds them up to learn how many quads
// to announce.
uint8_t menu_tabs[MENU_PAGE_COUNT] = {};
uint8_t menu_page_current = 0;
uint8_t menu_light_on = 0;
uint8_t menu_frame_on = 0;
int32_t menu_restart_on = 0;
// Alpha of the black veil over the frame, used while menu_restart_on is set; it is meant to run
// from 0 to 255.
float menu_restart_fade = 0.0f;
FadeState menu_saved_fade = {};

namespace {

// A texel rectangle of a sheet.
struct Cell {
    float x, y, w, h;
};

constexpr int32_t HEADER_DEPTH = 15;  // above object_depth_base: headers, digits
constexpr int32_t FRAME_DEPTH = 20;   // the window frame and its veil
constexpr int32_t LIGHT_DEPTH = 16;
constexpr float SCREEN_CENTRE_X = 320.0f;
constexpr float SCREEN_CENTRE_Y = 240.0f;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_FLAT = 3;
constexpr int STAGE_SUBTRACT = 4;
constexpr int STAGE_ADD_COLOUR = 5;
constexpr uint8_t TAB_SHOWN = 255;
constexpr uint8_t TAB_DIMMED = 128;
constexpr uint8_t ICON_TRANSLUCENT = 100;
constexpr uint32_t FW1_SWITCH_ICONS = 0x100000;  // word 1: items 40, 82, 83 show translucent

constexpr Cell HEADER_BAR = {20, 84, 508, 24};
constexpr Cell HEADER_CORNER = {520, 18, 100, 24};
constexpr Cell COLON = {460, 0, 6, 16};
// Digit n starts at 466 + 10n, so a 7 is taken from texel column 536.
constexpr float DIGIT_2_COLUMN = 466.0f;  // the header's digits: 10 texels each
constexpr float DIGIT_3_COLUMN = 0.0f;    // the caller's digit strip
constexpr float TIME_Y = 36.0f;
constexpr float HEADER_Y = 32.0f;

// Tab cells of pages 0..7, and how far on the next tab starts.
constexpr Cell tab_cells[MENU_PAGE_COUNT] = {{20, 108, 78, 20},  {100, 108, 78, 20}, {180, 108, 38, 20},
                                             {220, 108, 38, 20}, {260, 108, 38, 20}, {300, 108, 38, 20},
                                             {340, 108, 38, 20}, {380, 108, 78, 20}};
// Each step is the tab's width plus 2. It is taken only for tabs that are shown, so the rest close
// up without gaps.
constexpr float tab_advance[MENU_PAGE_COUNT] = {80, 80, 40, 40, 40, 40, 40, 80};
constexpr float TAB_FIRST_X = 22.0f;
// The items whose pages 2..6 they open.
constexpr uint8_t tab_items[5] = {86, 89, 94, 91, 93};

// The window frame: nine pieces of the menu sheet, two of them chosen by state.
struct FramePiece {
    Cell cell;
    float x, y;
    bool mirrored;
};
// The order matters: pieces 5 and 8 are swapped by index, and the small mark has to come after the
// corner it lies on. Mirrored pieces reuse the left side's texels, and the bottom centre overlaps
// its neighbours by 2 on each side.
constexpr FramePiece frame_pieces[9] = {
    {{18, 0, 322, 40}, 0, 0, false},    {{18, 0, 318, 40}, 322, 0, true},   {{0, 0, 18, 404}, 0, 36, false},
    {{0, 0, 18, 404}, 622, 36, true},   {{18, 40, 262, 40}, 0, 440, false}, {{340, 0, 120, 40}, 260, 440, false},
    {{18, 40, 262, 40}, 378, 440, true}, {{280, 40, 40, 40}, 600, 440, false}, {{320, 60, 20, 20}, 612, 448, false},
};
constexpr int FRAME_CENTRE_PIECE = 5;
constexpr int FRAME_MARK_PIECE = 8;
// Same size as the cell it replaces, as is MARK_ON, so the position in the table holds for both
// states.
constexpr Cell CENTRE_WITH_CAPACITY = {340, 40, 120, 40};
constexpr Cell MARK_ON = {320, 40, 20, 20};
constexpr Cell LIGHT = {0, 0, 640, 296};

constexpr int32_t HELP_BOX_W = 588;
constexpr int32_t HELP_BOX_H = 480;
constexpr float HELP_X = 27.0f;
constexpr float HELP_Y = 398.0f;
constexpr float HELP_SIZE = 21.0f;
constexpr float HELP_PITCH = 23.0f;

constexpr uint16_t NO_TURN = 0;
constexpr uint16_t MIRRORED = SPRITE_MIRROR;

void set_cell(SpriteRecord* s, const Cell& c)
{
    sprite_set_uv_rect(s, c.x, c.y, c.w, c.h);
}

float depth(int32_t above)
{
    return float(object_depth_base + above);
}

// The menu sheet, bound, in normal blending.
SpriteRecord* menu_sheet()
{
    // A single record for all callers: a second call resets the texels the first caller had set,
    // so finish with one use before asking again.
    static SpriteRecord sheet;
    sprite_init_on_system_texture4(&sheet);
    sprite_bind_texture(&sheet);
    gx_set_blend_preset(BLEND_NORMAL);
    return &sheet;
}

// Emits only; the caller must have opened the primitive and counted this quad.
void emit_cell(SpriteRecord* s, const Cell& c, float x, float y, float z, uint8_t alpha)
{
    set_cell(s, c);
    sprite_emit_quad(s, x, y, z, alpha, NO_TURN);
}

// The header strip: the bar and its corner piece.
void emit_header_bar(SpriteRecord* s, float z)
{
    emit_cell(s, HEADER_BAR, 16.0f, HEADER_Y, z, 255);
    emit_cell(s, HEADER_CORNER, 524.0f, HEADER_Y, z, 255);
}

// hh:mm:ss of the play time, eight quads.
void emit_play_time(SpriteRecord* s, float z)
{
    // For 3725000 ms this gives 1 hour, then 125000 / 60000 = 2 minutes, then 3725 - 62 * 60 = 5
    // seconds, drawn as 01:02:05.
    const int32_t ms = play_time_ms;
    const int32_t hours = ms / 3600000;
    const int32_t minutes = (ms - hours * 3600000) / 60000;
    const int32_t seconds = ms / 1000 - (ms / 60000) * 60;
    menu_draw_number2(s, 554.0f, TIME_Y, z, hours);
    emit_cell(s, COLON, 572.0f, TIME_Y, z, 255);
    menu_draw_number2(s, 578.0f, TIME_Y, z, minutes);
    emit_cell(s, COLON, 596.0f, TIME_Y, z, 255);
    menu_draw_number2(s, 601.0f, TIME_Y, z, seconds);
}

// These two must match what emit_header_bar and emit_play_time emit: two pieces, and six digits
// with two colons.
constexpr uint32_t HEADER_QUADS = 2;
constexpr uint32_t TIME_QUADS = 8;

}  // namespace

void menu_draw_reset()
{
    std::memset(menu_tabs, 0, sizeof menu_tabs);
    menu_page_current = 0;
    menu_light_on = 0;
    menu_frame_on = 0;
    menu_restart_on = 0;
    menu_restart_fade = 0.0f;
    menu_saved_fade = FadeState{};
}

// Pages 0, 1 and 7 are always there; page 2 + k needs item tab_items[k] equipped. Both headers
// call this on each draw, so a change of equipment shows at the next one.
void menu_update_tabs()
{
    std::memset(menu_tabs, 0, sizeof menu_tabs);
    menu_tabs[0] = menu_tabs[1] = menu_tabs[7] = 1;
    for (int k = 0; k < 5; k++)
        if (menu_item_equipped(tab_items[k]))
            menu_tabs[2 + k] = 1;
}

// The list ends at the first 0, so entries after a gap are not seen and asking for item 0 gives
// false.
bool menu_item_equipped(uint8_t item)
{
    for (int i = 0; i < EQUIP_ITEM_COUNT && equip_list[i] != 0; i++)
        if (equip_list[i] == item)
            return true;
    return false;
}

int32_t menu_cfg_fullscreen()
{
    return fullscreen.load() ? 1 : 0;
}

void menu_draw_status_header()
{
    menu_update_tabs();
    const float z = depth(HEADER_DEPTH);
    SpriteRecord* s = menu_sheet();
    gx_begin(GX_QUADS, 4 * (HEADER_QUADS + TIME_QUADS));
    emit_header_bar(s, z);
    emit_play_time(s, z);
    gx_end();
}

void menu_draw_tab_header()
{
    menu_update_tabs();
    // The optional tabs are counted beforehand because gx_begin needs the exact number of
    // vertices. With two of them, and the three fixed tabs, it is 4 * (2 + 3 + 2 + 8) = 60.
    uint32_t optional = 0;
    for (int page = 2; page <= 6; page++)
        optional += menu_tabs[page];
    const float z = depth(HEADER_DEPTH);
    SpriteRecord* s = menu_sheet();
    gx_begin(GX_QUADS, 4 * (HEADER_QUADS + 3 + optional + TIME_QUADS));
    emit_header_bar(s, z);
    float x = TAB_FIRST_X;
    for (int page = 0; page < MENU_PAGE_COUNT; page++) {
        if (!menu_tabs[page])
            continue;
        emit_cell(s, tab_cells[page], x, HEADER_Y, z, page == menu_page_current ? TAB_SHOWN : TAB_DIMMED);
        x += tab_advance[page];
    }
    emit_play_time(s, z);
    gx_end();
}

void menu_draw_number2(SpriteRecord* sprite, float x, float y, float z, int32_t value)
{
    // Always two places, so 5 is drawn as 05. The value must lie within 0 to 99, since a larger
    // one would give a first digit beyond 9 and texels outside the digit strip.
    const int32_t digits[2] = {value / 10, value % 10};
    for (int i = 0; i < 2; i++) {
        set_cell(sprite, Cell{DIGIT_2_COLUMN + 10.0f * float(digits[i]), 0, 10, 16});
        sprite_emit_quad_snapped(sprite, x + 8.0f * float(i), y, z, NO_TURN);
    }
}

void menu_draw_number3(SpriteRecord* sprite, float x, float y, float z, int32_t value)
{
    // Three places: a count past them would announce more quads than it draws.
    const int32_t v = value < 0 ? 0 : value > 999 ? 999 : value;
    const int32_t n = math_digit_count(v);
    // Binds the caller's strip and opens its own primitive, so unlike menu_draw_number2 it cannot
    // be called between gx_begin and gx_end.
    sprite_bind_texture(sprite);
    gx_begin(GX_QUADS, uint32_t(4 * n));
    int32_t rest = v;
    for (int place = 0; place < n; place++, rest /= 10) {
        set_cell(sprite, Cell{DIGIT_3_COLUMN + 10.0f * float(rest % 10), 0, 10, 16});
        // Right-aligned, lowest digit first: for 42 the 2 goes to x + 16 and the 4 to x + 8.
        sprite_emit_quad(sprite, x + 16.0f - 8.0f * float(place), y, z, 255, NO_TURN);
    }
    gx_end();
}

void menu_draw_window_frame(float scale, int32_t mark)
{
    // Set before the light and the frame, whose transformed quads both depend on it. The veil at
    // the end uses plain vertices and so covers the full screen at any scale.
    math_set_rotation_scale_about(0.0f, scale, SCREEN_CENTRE_X, SCREEN_CENTRE_Y);
    if (menu_light_on) {
        static SpriteRecord light;
        sprite_init_on_system_texture(&light, SYSTEM_TEXTURE_MENU_LIGHT);
        set_cell(&light, LIGHT);
        sprite_bind_texture(&light);
        gx_set_blend_preset(BLEND_NORMAL);
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad_transformed(&light, 0.0f, 0.0f, depth(LIGHT_DEPTH), 255, NO_TURN);
        gx_end();
    }
    const float z = depth(FRAME_DEPTH);
    // Fetched only after the light is drawn, because the light binds another texture.
    SpriteRecord* s = menu_sheet();
    gx_begin(GX_QUADS, 4 * 9);
    for (int i = 0; i < 9; i++) {
        const FramePiece& p = frame_pieces[i];
        Cell cell = p.cell;
        if (i == FRAME_CENTRE_PIECE && inv_count(ITEM_CAPACITY_UP) != 0)
            cell = CENTRE_WITH_CAPACITY;
        if (i == FRAME_MARK_PIECE && mark != 0)
            cell = MARK_ON;
        set_cell(s, cell);
        sprite_emit_quad_transformed(s, p.x, p.y, z, 255, p.mirrored ? MIRRORED : NO_TURN);
    }
    gx_end();

    if (menu_restart_on) {
        // Goes through an integer, so a fade past the byte range wraps (300 becomes 44) where a
        // direct conversion from float would be undefined.
        const uint8_t alpha = uint8_t(int32_t(menu_restart_fade));
        gx_set_texture_stage_preset(STAGE_FLAT);
        gx_set_blend_preset(BLEND_NORMAL);
        gx_begin(GX_QUADS, 4);
        const float xs[4] = {0.0f, 640.0f, 640.0f, 0.0f};
        const float ys[4] = {0.0f, 0.0f, 480.0f, 480.0f};
        for (int i = 0; i < 4; i++) {
            gx_vertex_pos(xs[i], ys[i], z);
            gx_vertex_colour(alpha, 0, 0, 0);
            gx_vertex_uv(0.0f, 0.0f);
        }
        gx_end();
        // The flat preset was only for the veil; later sprites expect the additive one.
        gx_set_texture_stage_preset(STAGE_ADD);
    }
}

void menu_draw_backdrop(float x, float y, float z, float w, float h, float scale, uint8_t darkness)
{
    static SpriteRecord screen;
    sprite_init_on_screen_texture1(&screen);
    // Takes the whole 640 by 480 screen, which the next two lines scale to w by h.
    sprite_set_uv_keep_size(&screen, 0.0f, 0.0f, 640.0f, 480.0f);
    screen.width = w;
    screen.height = h;
    math_set_rotation_scale_about(0.0f, scale, SCREEN_CENTRE_X, SCREEN_CENTRE_Y);
    // While a fade is running, its saved overlay colour and mode replace `darkness`, so the
    // picture behind the menu keeps the look of the fade.
    if (flag_words[0] & FADE_FW0_BUSY) {
        const FadeState& f = menu_saved_fade;
        sprite_set_colours(&screen, f.overlay_red, f.overlay_green, f.overlay_blue, 255);
        gx_set_texture_stage_preset(f.overlay_mode != 0 ? STAGE_ADD_COLOUR : STAGE_SUBTRACT);
    } else {
        sprite_set_colours(&screen, darkness, darkness, darkness, 255);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    }
    sprite_bind_texture(&screen);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(&screen, x, y, z, 255, NO_TURN);
    gx_end();
    gx_set_texture_stage_preset(STAGE_ADD);
}

void menu_draw_item_icon(SpriteRecord* sprite, float x, float y, float z, uint8_t item)
{
    const TexelPos at = shop_item_icon_texel_pos(item);
    sprite_set_uv_rect(sprite, at.u, at.v, 40.0f, 40.0f);
    const bool switch_item = item == 40 || item == 82 || item == 83;
    // Needs an open primitive with the sprite's texture bound. With the flag set, the three switch
    // items are drawn at alpha 100 through the call that takes an alpha; the rest are snapped.
    if (switch_item && (flag_words[1] & FW1_SWITCH_ICONS))
        sprite_emit_quad(sprite, x, y, z, ICON_TRANSLUCENT, NO_TURN);
    else
        sprite_emit_quad_snapped(sprite, x, y, z, NO_TURN);
}

// Position, size and line pitch are fixed, so callers choose only the text and its depth.
void menu_draw_help_line(const TextLine* line, float z)
{
    text_draw_lines(line, 0, 0, nullptr, HELP_BOX_W, HELP_BOX_H, HELP_X, HELP_Y, z, HELP_SIZE, HELP_PITCH, 0.0f,
                    0.0f, 0, 0, nullptr, 0.0f, 0.0f, BLEND_NORMAL, 0, 0, 0);
}
