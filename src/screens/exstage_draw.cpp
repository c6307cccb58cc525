// The extra-stage select's drawing and the time display it shares with the
// result screen.
#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "render/frame_window.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "screens/exstage.h"
#include "world/wipe.h"

namespace {

// A texel rectangle of a sheet.
struct Cell {
    float x, y, w, h;
};

constexpr float Z = -10.0f;
constexpr float FADE_Z = -90.0f;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2, STAGE_SUBTRACT = 4;
constexpr uint16_t NO_TURN = 0;
constexpr int SYSTEM_TEXT = 4, KEY_TEXT = 8;
constexpr int LINE_LIFE = 6;  // of text 8
constexpr int LINE_WEAPONS = 0, LINE_SUB_WEAPONS = 1, LINE_ITEMS = 3, LINE_YES = 48, LINE_NO = 49,
              LINE_BEST_TIME = 277;
constexpr int LINE_QUESTION = 5;  // of text 8

constexpr Cell SCREEN_TITLE = {0, 224, 245, 18};

// Panels A..E: outer rectangles.
struct Panel {
    // Two opposite corners, unlike Cell, which holds a corner and a size.
    float x0, y0, x1, y1;
};
// In order: the pack list, the description, the life gauge, the weapons and the items.
constexpr Panel panels[5] = {
    {20, 40, 400, 268}, {20, 270, 400, 374}, {412, 40, 620, 82}, {412, 84, 620, 268}, {412, 270, 620, 374},
};
// Side of the square border pieces; corners keep this size and edges are stretched between them.
constexpr float PIECE = 20.0f;
constexpr Cell CORNER_TL = {460, 20, 20, 20}, CORNER_TR = {500, 20, 20, 20}, CORNER_BL = {460, 60, 20, 20},
               CORNER_BR = {500, 60, 20, 20};
constexpr Cell EDGE_TOP = {480, 20, 20, 20}, EDGE_BOTTOM = {480, 60, 20, 20}, EDGE_LEFT = {460, 40, 20, 20},
               EDGE_RIGHT = {500, 40, 20, 20};
constexpr Cell PANEL_TILE = {408, 130, 40, 40};
constexpr Cell HEADER_BAR = {116, 128, 204, 16};
// Each bar lies 2 pixels below the top of panels C, D and E, with the one at 146 dividing D into
// weapons and sub-weapons. The captions sit 2 pixels lower still, so both tables move together.
constexpr float header_bar_y[4] = {42, 86, 146, 272};

struct Caption {
    int text, line;
    float y;
};
constexpr Caption captions[4] = {
    {KEY_TEXT, LINE_LIFE, 44}, {SYSTEM_TEXT, LINE_WEAPONS, 88}, {SYSTEM_TEXT, LINE_SUB_WEAPONS, 148},
    {SYSTEM_TEXT, LINE_ITEMS, 274},
};
constexpr float CAPTION_X = 418.0f, CAPTION_SIZE = 12.0f;

constexpr Cell GAUGE_FRAME = {448, 618, 180, 12};
// The bar sits 2 pixels inside the frame drawn at 416, 60. That leaves 176 of the frame's 180
// pixels, room for eleven levels of 16.
constexpr float GAUGE_X = 418.0f, GAUGE_Y = 62.0f, GAUGE_TX = 450.0f, GAUGE_TY = 630.0f;

// Digit d starts at 466 + 10 * d, so 7 is at 536.
constexpr float DIGIT_TX = 466.0f, DIGIT_W = 10.0f, DIGIT_H = 16.0f;

// The equipment preview: 25 icons, one column per x and one row per y.
constexpr float icon_x[5] = {416, 456, 496, 536, 576};
// The first three rows lie in the weapon panel, the last two in the item panel.
constexpr float icon_y[5] = {104, 164, 214, 290, 330};
constexpr uint8_t ICON_GRANTED = 255, ICON_NOT_GRANTED = 100, ICON_NO_PACK = 155;

// Which start setting grants each icon, and its pictures (index 0 stands for none).
struct Icon {
    // The same numbering as the SET_ values in exstage.cpp, which decide what is really granted.
    int setting;   // index into ExtraPack::item_settings
    int choices;   // 1 for a flag or an amount; 2 or 3 for a choice among pictures
    Cell cells[3];
};
// The place in this table sets the place on screen: icon 13 is in column 13 % 5 = 3 and row 13 / 5
// = 2. Reordering the rows moves the pictures.
constexpr Icon icons[25] = {
    {0, 3, {{620, 0, 40, 40}, {660, 0, 40, 40}, {700, 0, 40, 40}}},
    {1, 1, {{740, 0, 40, 40}}},
    {2, 2, {{780, 0, 40, 40}, {900, 0, 40, 40}}},
    {3, 1, {{820, 0, 40, 40}}},
    {4, 1, {{860, 0, 40, 40}}},
    {5, 1, {{940, 0, 40, 40}}},
    {6, 1, {{980, 0, 40, 40}}},
    {7, 1, {{620, 40, 40, 40}}},
    {8, 1, {{660, 40, 40, 40}}},
    {9, 1, {{700, 40, 40, 40}}},
    {10, 1, {{740, 40, 40, 40}}},
    {11, 1, {{780, 40, 40, 40}}},
    {12, 1, {{820, 40, 40, 40}}},
    {13, 3, {{860, 40, 40, 40}, {900, 40, 40, 40}, {940, 40, 40, 40}}},
    {14, 1, {{980, 40, 40, 40}}},
    {15, 1, {{900, 200, 40, 40}}},
    {16, 1, {{780, 160, 40, 40}}},
    {17, 1, {{740, 200, 40, 40}}},
    {18, 1, {{980, 160, 40, 40}}},
    {19, 1, {{900, 160, 40, 40}}},
    {20, 1, {{700, 240, 40, 40}}},
    {21, 1, {{820, 200, 40, 40}}},
    {22, 1, {{940, 160, 40, 40}}},
    {23, 1, {{780, 240, 40, 40}}},
    {24, 1, {{620, 320, 40, 40}}},
};
// Repeats values private to exstage.cpp; if the settings are laid out anew, both places must
// follow.
constexpr int SET_AMMO_FIRST = 5, SET_ITEM19_COUNT = 14, SUB_WEAPONS = 8;

constexpr Cell TRACK = {22, 142, 12, 26}, TRACK_TOP = {22, 130, 12, 12}, TRACK_BOTTOM = {22, 168, 12, 12};
constexpr Cell THUMB_TOP = {20, 182, 12, 14}, THUMB_MIDDLE = {20, 196, 12, 2}, THUMB_BOTTOM = {20, 198, 12, 14};
// The parts join without a gap: the top cap covers 42 to 54, the middle 54 to 254 and the bottom
// cap 254 to 266.
constexpr float BAR_X = 386.0f, BAR_TOP = 42.0f, TRACK_Y = 54.0f, TRACK_LENGTH = 200.0f, TRACK_END_Y = 254.0f;
// Height of the two thumb ends together, 14 + 14.
constexpr float THUMB_ENDS = 28.0f;

constexpr Cell CURSOR_BAR = {600, 100, 22, 22};
constexpr float ROW_Y = 47.0f, ROW_PITCH = 28.0f;

// The time display: digit cells and separators of the picture sheet.
constexpr float TIME_DIGIT_TX = 486.0f, TIME_DIGIT_W = 23.0f, TIME_TY = 188.0f, TIME_H = 36.0f;
constexpr float TIME_SEPARATOR_TX = 480.0f, TIME_SEPARATOR_W = 6.0f;
// Three pairs: 28 pixels from digit to digit within a pair, 44 across a separator.
constexpr float time_digit_x[6] = {417, 445, 489, 517, 561, 589};
constexpr float time_separator_x[2] = {475, 547};
struct TimePlace {
    // dx shifts the shared x positions, while y is the screen position itself.
    float dx, y;
};
constexpr TimePlace time_places[3] = {{-165, 282}, {-165, 174}, {15, 417}};

// The menu sheet, bound, in normal blending.
SpriteRecord* menu_sheet()
{
    // One record serves every caller and is set up afresh each time. Text drawing may bind another
    // texture, so each batch of menu pictures starts by calling this again.
    static SpriteRecord sheet;
    sprite_init_on_system_texture4(&sheet);
    sprite_bind_texture(&sheet);
    gx_set_blend_preset(BLEND_NORMAL);
    return &sheet;
}

// The cell stretched to w x h (0 keeps the cell's own size on that side).
void emit(SpriteRecord* s, const Cell& c, float x, float y, uint8_t alpha, float w = 0.0f, float h = 0.0f)
{
    // Comes before the size: the rectangle gives the record the cell's own width and height, which
    // the stretched sizes then replace.
    sprite_set_uv_rect(s, c.x, c.y, c.w, c.h);
    if (w > 0.0f)
        s->width = w;
    if (h > 0.0f)
        s->height = h;
    sprite_emit_quad(s, x, y, Z, alpha, NO_TURN);
}

void draw_line(const TextLine* line, float x, float y, float size, float pitch)
{
    int32_t progress = 0;
    text_draw_in_width(line, &progress, 640, x, y, Z, size, pitch);
}

// Null before the scan, with an empty list or when the selection lies outside it; callers then
// draw the empty preview.
const ExtraPack* selected_pack(const Task* t)
{
    auto** array = static_cast<ExtraPack**>(t->ptrs[EXSTAGE_PTR_PACKS]);
    const int32_t s = t->work[EXSTAGE_WORK_SELECTED];
    return array && s >= 0 && s < t->work[EXSTAGE_WORK_COUNT] ? array[s] : nullptr;
}

void draw_panel(SpriteRecord* s, const Panel& p)
{
    // The inside, tiled from its top-left corner; the last tiles cut to fit.
    const float ix1 = p.x1 - 2.0f, iy1 = p.y1 - 2.0f;
    // Panel A's inside is 376 x 224, so it takes 10 columns and 6 rows, the last column 16 wide
    // and the last row 24 high. The texel rectangle is cut along with the tile, so the pattern is
    // not squeezed.
    for (float y = p.y0 + 2.0f; y < iy1; y += PANEL_TILE.h)
        for (float x = p.x0 + 2.0f; x < ix1; x += PANEL_TILE.w) {
            const float w = std::fmin(PANEL_TILE.w, ix1 - x), h = std::fmin(PANEL_TILE.h, iy1 - y);
            emit(s, Cell{PANEL_TILE.x, PANEL_TILE.y, w, h}, x, y, 255);
        }
    // The border goes over the tiles' outer part. Both lengths must stay above 0, because emit
    // takes 0 or less as the cell's own size; panel C, 42 high, leaves just 2 for its side edges.
    const float across = p.x1 - p.x0 - 2.0f * PIECE, down = p.y1 - p.y0 - 2.0f * PIECE;
    emit(s, EDGE_TOP, p.x0 + PIECE, p.y0, 255, across);
    emit(s, EDGE_BOTTOM, p.x0 + PIECE, p.y1 - PIECE, 255, across);
    emit(s, EDGE_LEFT, p.x0, p.y0 + PIECE, 255, 0.0f, down);
    emit(s, EDGE_RIGHT, p.x1 - PIECE, p.y0 + PIECE, 255, 0.0f, down);
    emit(s, CORNER_TL, p.x0, p.y0, 255);
    emit(s, CORNER_TR, p.x1 - PIECE, p.y0, 255);
    emit(s, CORNER_BL, p.x0, p.y1 - PIECE, 255);
    emit(s, CORNER_BR, p.x1 - PIECE, p.y1 - PIECE, 255);
}

void draw_frames()
{
    SpriteRecord* s = menu_sheet();
    // Room for 200 quads. The five panels need 68, 38, 14, 38 and 26 and the header bars 4,
    // together 188, so a larger or further panel can outgrow it.
    gx_begin(GX_QUADS, 4 * 200);
    for (const Panel& p : panels)
        draw_panel(s, p);
    for (float y : header_bar_y)
        emit(s, HEADER_BAR, 414.0f, y, 255);
    gx_end();
    // Captions, titles and the description are drawn in opaque black (the sheet's own colours).
    text_set_colour(0, 0, 0, 0);
    for (const Caption& c : captions)
        draw_line(text_get_line(c.text, c.line), CAPTION_X, c.y, CAPTION_SIZE, 30.0f);
}

void draw_life_gauge(int32_t level)
{
    SpriteRecord* s = menu_sheet();
    gx_begin(GX_QUADS, 4);
    // Level 2 shows 16 * 3 = 48 pixels of the bar and the number 96.
    emit(s, Cell{GAUGE_TX, GAUGE_TY, 16.0f * float(level + 1), 8.0f}, GAUGE_X, GAUGE_Y, 255);
    gx_end();
    exstage_draw_number(590.0f, 64.0f, 32 * (level + 1));
}

void draw_equipment(const ExtraPack* pack)
{
    SpriteRecord* s = menu_sheet();
    gx_begin(GX_QUADS, 4 * 25);
    for (int i = 0; i < 25; i++) {
        const Icon& icon = icons[i];
        // Without a pack each value reads as 0 and the alpha alone marks the case.
        const int32_t value = pack ? pack->item_settings[icon.setting] : 0;
        int picture = 0;
        bool granted = value != 0;
        if (icon.choices > 1) {
            // A value outside the choices shows the first picture dimmed, in line with
            // grant_start_equipment, which gives nothing for it.
            granted = value >= 1 && value <= icon.choices;
            picture = granted ? value - 1 : 0;
        }
        const uint8_t alpha = !pack ? ICON_NO_PACK : granted ? ICON_GRANTED : ICON_NOT_GRANTED;
        emit(s, icon.cells[picture], icon_x[i % 5], icon_y[i / 5], alpha);
    }
    gx_end();
    // Comes after gx_end, since exstage_draw_number opens a batch of its own. Each number stands
    // 14 right of and 32 below its icon's corner: sub-weapons 1 to 5 in the second icon row, 6 to
    // 8 in the third.
    for (int k = 1; k <= SUB_WEAPONS; k++) {
        const int32_t ammo = pack ? pack->item_settings[SET_AMMO_FIRST + k - 1] : 0;
        if (k <= 5)
            exstage_draw_number(430.0f + 40.0f * float(k - 1), 196.0f, ammo);
        else
            exstage_draw_number(430.0f + 40.0f * float(k - 6), 246.0f, ammo);
    }
    // Unlike the ammunition, this count is left out without a pack instead of shown as 0.
    if (pack)
        exstage_draw_number(590.0f, 246.0f, pack->item_settings[SET_ITEM19_COUNT]);
}

void draw_preview(const Task* t)
{
    SpriteRecord* s = menu_sheet();
    gx_begin(GX_QUADS, 4);
    emit(s, GAUGE_FRAME, 416.0f, 60.0f, 255);
    gx_end();
    const ExtraPack* pack = selected_pack(t);
    if (pack)
        draw_life_gauge(pack->start_life);
    draw_equipment(pack);
}

void draw_scroll_bar(const Task* t)
{
    const float thumb = t->floats[EXSTAGE_FLOAT_THUMB];
    if (thumb <= 0.0f)
        return;
    SpriteRecord* s = menu_sheet();
    // The ends are drawn in full whatever the length, so a thumb shorter than 28, which takes more
    // than 64 packs, still appears 28 high.
    const float middle = thumb > THUMB_ENDS ? thumb - THUMB_ENDS : 0.0f;
    // With 10 packs the thumb is 179: the middle is 151, made of 75 pieces of 2 pixels and a rest
    // of 1.
    const int32_t pieces = int32_t(middle / 2.0f);
    const float rest = std::round(middle - 2.0f * float(pieces));
    // The six quads besides the pieces are three for the track, two thumb ends and one for the
    // rest, which may be absent.
    gx_begin(GX_QUADS, 4 * uint32_t(6 + pieces));
    emit(s, TRACK, BAR_X, TRACK_Y, 255, 0.0f, TRACK_LENGTH);
    emit(s, TRACK_TOP, BAR_X, BAR_TOP, 255);
    emit(s, TRACK_BOTTOM, BAR_X, TRACK_END_Y, 255);
    // Cut to a whole pixel, so the pieces below it stay on whole pixels too.
    float y = BAR_TOP + std::trunc(t->floats[EXSTAGE_FLOAT_OFFSET]);
    emit(s, THUMB_TOP, BAR_X, y, 255);
    y += THUMB_TOP.h;
    for (int32_t i = 0; i < pieces; i++, y += THUMB_MIDDLE.h)
        emit(s, THUMB_MIDDLE, BAR_X, y, 255);
    if (rest > 0.0f) {
        emit(s, Cell{THUMB_MIDDLE.x, THUMB_MIDDLE.y, THUMB_MIDDLE.w, rest}, BAR_X, y, 255);
        y += rest;
    }
    emit(s, THUMB_BOTTOM, BAR_X, y, 255);
    gx_end();
}

void draw_list(const Task* t)
{
    SpriteRecord* s = menu_sheet();
    const float bar = t->floats[EXSTAGE_FLOAT_THUMB] > 0.0f ? 380.0f : 400.0f;
    gx_begin(GX_QUADS, 4);
    // Drawn before the titles, so that the text of the chosen row lies over the bar.
    emit(s, CURSOR_BAR, 24.0f, ROW_Y + ROW_PITCH * float(t->work[EXSTAGE_WORK_ROW]), 255, bar);
    gx_end();
    auto** array = static_cast<ExtraPack**>(t->ptrs[EXSTAGE_PTR_PACKS]);
    const int32_t n = t->work[EXSTAGE_WORK_COUNT], top = t->work[EXSTAGE_WORK_TOP];
    // Fewer than eight packs leave the lower rows blank, and a null array draws no titles.
    for (int32_t i = 0; i < EXSTAGE_SELECT_ROWS && i < n && array; i++)
        if (top + i >= 0 && top + i < n)
            draw_line(text_table_line(array[top + i]->title, 0, 0), 30.0f, ROW_Y + ROW_PITCH * float(i), 21.0f, 30.0f);
    if (const ExtraPack* pack = selected_pack(t)) {
        draw_line(text_table_line(pack->title, 1, 0), 26.0f, 275.0f, 21.0f, 24.0f);
        // A record of 0 appears as 99 99 99.
        exstage_draw_time(pack->best_record, EXSTAGE_TIME_SELECT_BEST, 0);
    }
}

void draw_confirmation(const Task* t)
{
    // The sine scales the window about its centre. At 30 degrees s is 0.5: it is 250 wide from x =
    // 195 and 15 high from y = 207.5; at 90 degrees it has its full 500 x 30.
    const float s = math_sin_deg(t->floats[EXSTAGE_FLOAT_ANGLE]);
    winframe_draw(70.0f + (500.0f - 500.0f * s) / 2.0f, 200.0f + (30.0f - 30.0f * s) / 2.0f, Z, 500.0f * s,
                  30.0f * s);
    const int32_t choice = t->work[EXSTAGE_WORK_CHOICE];
    // The choice is set only once the window is fully open, so the text never shows in a half-open
    // one.
    if (choice >= EXSTAGE_CHOICE_NO) {
        const TextLine* question = text_get_line(KEY_TEXT, LINE_QUESTION);
        draw_line(question, 310.0f - text_measure_line(question, 21.0f) / 2.0f, 200.0f, 21.0f, 30.0f);
        winframe_draw(430.0f, 235.0f, Z, 125.0f, 40.0f);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        text_colour[3] = 255;
        const bool yes = choice == EXSTAGE_CHOICE_YES;
        const TextLine* chosen = text_get_line(SYSTEM_TEXT, yes ? LINE_YES : LINE_NO);
        const TextLine* other = text_get_line(SYSTEM_TEXT, yes ? LINE_NO : LINE_YES);
        // Yes keeps x = 459 and no keeps 515; the choice changes just the colours and the cursor's
        // place.
        const float chosen_x = yes ? 459.0f : 515.0f, other_x = yes ? 515.0f : 459.0f;
        text_reset_colour();
        draw_line(chosen, chosen_x, 250.0f, 21.0f, 30.0f);
        text_set_colour(0, 0, 0, 0);
        draw_line(other, other_x, 250.0f, 21.0f, 30.0f);
        text_draw_font02_frame_turned(t->work[EXSTAGE_WORK_CURSOR_FRAME], yes ? 442.0f : 499.0f, 252.0f, Z);
    }
    // Restored on every path, because the subtracting stage set for the answers would otherwise
    // stay on for later drawing.
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_ADD);
}

}  // namespace

void exstage_draw_fade(uint8_t alpha)
{
    // Has to be a named local: it must live until the veil is drawn, and an unnamed temporary
    // would be gone before the next statement.
    GxFlatInTwoEyes flat;
    wipe_draw_black_screen(alpha, FADE_Z);
}

// Draws from back to front: background, frames, preview, list, window and fade. It also runs
// before the scan, when the frames and the empty preview stand without a list.
void exstage_select_draw(Task* t)
{
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 8);
    sprite_emit_quad(&t->sprite, 0.0f, 0.0f, Z, 255, NO_TURN);
    sprite_emit_quad(&t->sprite, 320.0f, 0.0f, Z, 255, SPRITE_MIRROR);
    gx_end();
    text_draw_font02_rect_ex(SCREEN_TITLE.x, SCREEN_TITLE.y, SCREEN_TITLE.w, SCREEN_TITLE.h, 8.0f, 5.0f, Z, 255, 1.0f,
                             NO_TURN);
    draw_frames();
    draw_preview(t);
    // The two fading states, 99 and 100, pass this test as well, so the list stays visible under
    // the fade.
    if (t->state >= EXSTAGE_SELECT_SHOWN) {
        draw_line(text_get_line(SYSTEM_TEXT, LINE_BEST_TIME), 383.0f, 387.0f, 18.0f, 30.0f);
        draw_scroll_bar(t);
        draw_list(t);
    }
    if (t->floats[EXSTAGE_FLOAT_ANGLE] > 0.0f)
        draw_confirmation(t);
    // Last, so that it covers everything above; the fade never passes 255, so the cast loses
    // nothing.
    if (t->work[EXSTAGE_WORK_FADE] > 0)
        exstage_draw_fade(uint8_t(t->work[EXSTAGE_WORK_FADE]));
}

void exstage_draw_number(float x, float y, int32_t value)
{
    const uint32_t v = uint32_t(value < 0 ? 0 : value);
    SpriteRecord* s = menu_sheet();
    // At most three digits are drawn, taken from the right: 1234 would show as 234. A negative
    // value shows as 0.
    const int digits = v >= 100 ? 3 : v >= 10 ? 2 : 1;
    gx_begin(GX_QUADS, 4 * uint32_t(digits));
    uint32_t rest = v;
    // Goes from the units leftwards, 8 pixels a digit: 96 puts 6 at x + 16 and 9 at x + 8, which
    // keeps numbers right-aligned.
    for (int i = 0; i < digits; i++, rest /= 10)
        emit(s, Cell{DIGIT_TX + DIGIT_W * float(rest % 10), 0.0f, DIGIT_W, DIGIT_H}, x + 16.0f - 8.0f * float(i), y,
             255);
    gx_end();
}

void exstage_draw_time(int32_t frames, int32_t mode, int32_t shrink)
{
    // A shrink of 36 or more leaves no height and nothing is drawn.
    const float h = TIME_H - float(shrink);
    if (h <= 0.0f)
        return;
    // These nines stay for a time of 0, which stands for no time yet.
    int32_t digits[6] = {9, 9, 9, 9, 9, 9};
    if (frames != 0) {
        // A damaged negative time shows as zero rather than as pictures off the sheet.
        int64_t ms = frames < 0 ? 0 : int64_t(double(frames) * 16.6666);
        // Limited while still 64 bits wide, since a large frame count times 16.6666 does not fit
        // in 32. The limit shows as 99 59 99 and so differs from the nines of an absent time.
        if (ms > EXSTAGE_TIME_MAX_MS)
            ms = EXSTAGE_TIME_MAX_MS;
        const int32_t t = int32_t(ms);
        // 5000 frames make 83333 ms: 1 minute, 23 seconds and 33 hundredths, shown as 01 23 33.
        const int32_t sec = t % 60000 / 1000, hs = t % 60000 % 1000 / 10;
        const int32_t d[6] = {t / 600000, t / 60000 % 10, sec / 10, sec % 10, hs / 10, hs % 10};
        for (int i = 0; i < 6; i++)
            digits[i] = d[i];
    }
    // An unknown mode falls back to the select's place instead of reading past the table.
    const TimePlace& at = time_places[mode >= 0 && mode <= 2 ? mode : EXSTAGE_TIME_SELECT_BEST];
    for (int i = 0; i < 6; i++)
        text_draw_font02_rect(TIME_DIGIT_TX + TIME_DIGIT_W * float(digits[i]), TIME_TY, TIME_DIGIT_W, h,
                              time_digit_x[i] + at.dx, at.y, Z, 255);
    for (float x : time_separator_x)
        text_draw_font02_rect(TIME_SEPARATOR_TX, TIME_TY, TIME_SEPARATOR_W, h, x + at.dx, at.y, Z, 255);
}
