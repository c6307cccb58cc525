/*
 * Runs the equipment page: a cursor walks a grid of pieces, confirm puts a piece on or takes it
 * off, and a horizontal bar shows how much weight is used. Entering the page builds a new segment
 * pool and replays the equip list into it; input then adds segments or marks them as shrinking,
 * and drawing advances them. The segments form a doubly linked list whose newest end is
 * menu_weightbar_head, and each begins where the older one ends, so they must be updated oldest
 * first. The weight preview starts at the bar's end and therefore has to be drawn after that
 * update.
 */
#include "screens/menu_equip.h"

#include <algorithm>

#include "audio/se.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/progress.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "screens/menu.h"
#include "screens/menu_draw.h"
#include "screens/menu_items.h"

namespace {

constexpr int INPUT_BANK = 0;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_MOVE = 18;
constexpr int SOUND_CONFIRM = 120;
constexpr int SOUND_BACK = 121;
constexpr int32_t HEADER_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int BLEND_ADD = 4;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;
constexpr int STAGE_ADD_COLOUR = 5;
constexpr int32_t PIECE_TEXT = 5;      // line 3k: the number list (weight, class); 3k + 1, 3k + 2 the cell's lines
constexpr int32_t DESCRIPTION_TEXT = 2;
constexpr int32_t NAME_TEXT = 1;
constexpr int32_t SYSTEM_TEXT = 4;

constexpr float CELL_PITCH_X = 148.0f, CELL_PITCH_Y = 40.0f;
constexpr float BAR_X = 34.0f, BAR_Y = 334.0f, BAR_LENGTH = 400.0f;
constexpr float BAR_CLIP_X = 442.0f;  // the capacity icon: the overflow marker stops short of it
// A segment's width follows the sine of an angle that changes by 10 degrees per update, so it
// takes nine updates from 0 to 90. Growth is fast at first and slows towards the end: after three
// updates (30 degrees) the segment has half its width.
constexpr float ANGLE_STEP = 10.0f, ANGLE_FULL = 90.0f;

struct Cell {
    float x, y, w, h;
};

float depth()
{
    return float(object_depth_base + HEADER_DEPTH);
}

// The range test lets callers pass the cursor's piece unchecked: MENU_EQUIP_NONE is -1 and simply
// counts as not owned. k is a piece number from 0, while the inventory is asked by item id.
bool owned(int32_t k)
{
    return k >= 0 && k < EQUIP_ITEM_COUNT && inv_count(EQUIP_FIRST_ITEM + k) != 0;
}

bool equipped(int32_t k)
{
    return k >= 0 && k < EQUIP_ITEM_COUNT && equip_flags[k] != 0;
}

// Read anew at each use, so a change in the ITEM_CAPACITY_UP count rescales the segments at their
// next update. It is a float so that weight / capacity() keeps its fraction.
float capacity()
{
    return inv_count(ITEM_CAPACITY_UP) != 0 ? float(EQUIP_CAPACITY_RAISED) : float(EQUIP_CAPACITY);
}

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

bool repeat(int system_action)
{
    return action_test_system(KEY_REPEAT, system_action) != 0;
}

// The first owned piece in `row` from `column` on by `step`, within the row.
int32_t scan_row(int32_t row, int32_t column, int32_t step)
{
    // The starting column is itself a candidate, so a caller that wants to leave the present piece
    // passes the neighbouring column. The row must already be valid; menu_equip_find_slot checks
    // it.
    for (int32_t c = column; c >= 0 && c < MENU_EQUIP_COLUMNS; c += step)
        if (owned(row * MENU_EQUIP_COLUMNS + c))
            return row * MENU_EQUIP_COLUMNS + c;
    return MENU_EQUIP_NONE;
}

// A row searched nearest to the column first: c, c + 1, c - 1, c + 2, c - 2, ...
int32_t scan_row_nearest(int32_t row, int32_t c)
{
    // The column must be tested before it is turned into a piece number. Without that, row 1,
    // column 4 would give piece 8, which is the first piece of row 2.
    const auto at = [row](int32_t column) {
        return column >= 0 && column < MENU_EQUIP_COLUMNS && owned(row * MENU_EQUIP_COLUMNS + column);
    };
    if (at(c))
        return row * MENU_EQUIP_COLUMNS + c;
    // Runs until both sides have left the row. From column 1 it tries 2, then 0, then 3, so at
    // equal distance the right-hand piece wins.
    for (int32_t i = 1; c - i >= 0 || c + i < MENU_EQUIP_COLUMNS; i++) {
        if (at(c + i))
            return row * MENU_EQUIP_COLUMNS + c + i;
        if (at(c - i))
            return row * MENU_EQUIP_COLUMNS + c - i;
    }
    return MENU_EQUIP_NONE;
}

// Adds a segment for piece k at the new end of the bar. The pushed head, piece number and weight
// supply the OLDER, PIECE and WEIGHT slots, which menu_weightbar_init leaves alone, so they have
// to be pushed before the sub-slot starts.
void start_bar(int32_t k)
{
    if (!menu_weightbars)
        return;
    task_push_ptr(menu_weightbar_head);
    task_push_int(k);
    task_push_float(float(equip_weight[k]));
    SubSlot* bar = task_subslot_start(menu_weightbars, menu_weightbar_init);
    // With every segment in use the piece shows no segment until the page is
    // entered again.
    if (!bar)
        return;
    // The old head gets its link to the new segment before the head moves on. run_bars walks back
    // along these NEWER links, so a segment left unlinked here would not be updated or drawn.
    if (menu_weightbar_head)
        menu_weightbar_head->ptrs[MENU_WEIGHTBAR_PTR_NEWER] = bar;
    menu_weightbar_head = bar;
}

// Searches from the newest segment to the oldest. A piece taken off and quickly put on again can
// have two segments, one still shrinking and one growing; the newer one is found first, and that
// is the one the next take-off has to shrink.
SubSlot* bar_of(int32_t k)
{
    for (SubSlot* b = menu_weightbar_head; b; b = static_cast<SubSlot*>(b->ptrs[MENU_WEIGHTBAR_PTR_OLDER]))
        if (b->ints[MENU_WEIGHTBAR_INT_PIECE] == k)
            return b;
    return nullptr;
}

SubSlot* older(const SubSlot* b)
{
    return static_cast<SubSlot*>(b->ptrs[MENU_WEIGHTBAR_PTR_OLDER]);
}

SubSlot* newer(const SubSlot* b)
{
    return static_cast<SubSlot*>(b->ptrs[MENU_WEIGHTBAR_PTR_NEWER]);
}

// The x where the next segment would start, as the last update left it. A segment that has not
// been updated yet still reports BAR_X, so this is meaningful only after run_bars.
float bar_end()
{
    return menu_weightbar_head ? menu_weightbar_head->floats[MENU_WEIGHTBAR_FLOAT_END_X] : BAR_X;
}

// The piece number changes at once while the cursor is sent to its new place, so a confirm during
// the slide already acts on the destination. k must be a real piece, since -1 would give a
// position outside the grid.
void move_to(Task* m, int32_t k)
{
    m->work[MENU_EQUIP_WORK_PIECE] = k;
    menu_equip_slot_pos(k, &m->floats[MENU_FLOAT_CURSOR_X], &m->floats[MENU_FLOAT_CURSOR_Y]);
    menu_cursor_move_to(m->floats[MENU_FLOAT_CURSOR_X], m->floats[MENU_FLOAT_CURSOR_Y]);
    se_play(SOUND_MOVE, SOUND_PRIORITY);
}

// Taking a piece off only marks its segment as shrinking; the segment stays linked and drawn until
// its update reports the end. Putting one on needs both the capacity test and inv_equip to
// succeed, and a refusal changes nothing and plays no sound.
void toggle(Task* m, bool during_move)
{
    const int32_t k = m->work[MENU_EQUIP_WORK_PIECE];
    if (!owned(k))
        return;
    const int32_t id = EQUIP_FIRST_ITEM + k;
    if (equipped(k)) {
        inv_unequip(id);
        // There may be no segment to shrink, because start_bar adds none when the pool is missing
        // or full.
        if (SubSlot* bar = bar_of(k))
            bar->t.i = MENU_WEIGHTBAR_SHRINKING;
        se_play(during_move ? SOUND_CONFIRM : SOUND_BACK, SOUND_PRIORITY);
    } else if (inv_equip_fits(id) && inv_equip(id)) {
        start_bar(k);
        world_queue_notices(k);
        se_play(SOUND_CONFIRM, SOUND_PRIORITY);
    }
}

// ---- drawing ----

SpriteRecord* menu_sheet()
{
    // Every call returns the same static record, set up afresh and bound. A pointer kept from an
    // earlier call therefore sees the settings of later users. Callers fetch the sheet before they
    // open a quad batch.
    static SpriteRecord sheet;
    sprite_init_on_system_texture4(&sheet);
    sprite_bind_texture(&sheet);
    return &sheet;
}

// Adds one quad at the cell's own size to the batch the caller has open. Each call is four
// vertices, so adding or removing one means changing the count given to gx_begin.
void emit(SpriteRecord* s, const Cell& c, float x, float y, float z)
{
    sprite_set_uv_rect(s, c.x, c.y, c.w, c.h);
    sprite_emit_quad(s, x, y, z, 255, 0);
}

// Takes the texture area from the cell but the size on screen from w and h, which are set by hand
// after the coordinates. The panel's top edge, for example, stretches a 20-pixel cell over 560
// pixels.
void emit_stretched(SpriteRecord* s, const Cell& c, float x, float y, float w, float h, float z, uint8_t alpha = 255)
{
    sprite_set_uv_keep_size(s, c.x, c.y, c.w, c.h);
    s->width = w;
    s->height = h;
    sprite_emit_quad(s, x, y, z, alpha, 0);
}

constexpr Cell CORNERS[4] = {{460, 20, 20, 20}, {500, 20, 20, 20}, {460, 60, 20, 20}, {500, 60, 20, 20}};
constexpr Cell EDGE_ACROSS_TOP = {480, 20, 20, 20};
constexpr Cell EDGE_ACROSS_BOTTOM = {480, 60, 20, 20};
constexpr Cell EDGE_DOWN_LEFT = {460, 40, 20, 20};
constexpr Cell EDGE_DOWN_RIGHT = {500, 40, 20, 20};
constexpr Cell FILL = {408, 130, 40, 40};
constexpr Cell HEADING_PLATE = {116, 128, 204, 16};
constexpr Cell FOOTER_LEFT = {540, 42, 20, 64}, FOOTER_MIDDLE = {560, 42, 20, 64}, FOOTER_RIGHT = {580, 42, 20, 64};
constexpr Cell WEIGHT_PANEL = {620, 440, 404, 44};
constexpr Cell CAPACITY_RAISED_ICON = {860, 280, 40, 40}, CAPACITY_ICON = {820, 120, 40, 40};
constexpr int FILL_COLUMNS = 14, FILL_ROWS = 7;

// The panel: the box with its name tab and heading plate, the fill tiles, the
// footer strip, the weight panel and the capacity icon.
void draw_panel(float z)
{
    SpriteRecord* s = menu_sheet();
    gx_set_blend_preset(BLEND_NORMAL);
    // 8 box parts, the name tab and heading plate, 15 x 8 fill tiles, 3 footer parts, the weight
    // panel and the icon make 135 quads, or 540 vertices. The sum must follow any change to the
    // emits below.
    constexpr uint32_t quads = 8 + 2 + (FILL_COLUMNS + 1) * (FILL_ROWS + 1) + 3 + 1 + 1;
    gx_begin(GX_QUADS, 4 * quads);
    const float x0 = 20.0f, y0 = 56.0f, x1 = 620.0f, y1 = 380.0f;
    emit(s, CORNERS[0], x0, y0, z);
    emit(s, CORNERS[1], x1 - 20.0f, y0, z);
    emit(s, CORNERS[2], x0, y1 - 20.0f, z);
    emit(s, CORNERS[3], x1 - 20.0f, y1 - 20.0f, z);
    emit_stretched(s, EDGE_ACROSS_TOP, x0 + 20.0f, y0, x1 - x0 - 40.0f, 20.0f, z);
    emit_stretched(s, EDGE_ACROSS_BOTTOM, x0 + 20.0f, y1 - 20.0f, x1 - x0 - 40.0f, 20.0f, z);
    emit_stretched(s, EDGE_DOWN_LEFT, x0, y0 + 20.0f, 20.0f, y1 - y0 - 40.0f, z);
    emit_stretched(s, EDGE_DOWN_RIGHT, x1 - 20.0f, y0 + 20.0f, 20.0f, y1 - y0 - 40.0f, z);
    emit_stretched(s, EDGE_ACROSS_TOP, x0, y0, 228.0f - x0, 20.0f, z);  // the name tab
    emit(s, HEADING_PLATE, 22.0f, 58.0f, z);
    for (int r = 0; r <= FILL_ROWS; r++)
        for (int c = 0; c <= FILL_COLUMNS; c++) {
            // The last column and row are cut short instead of squeezed. Fourteen tiles of 40 and
            // one of 36 reach from x 22 to 618, and seven of 40 and one of 24 from y 74 to 378,
            // two pixels inside the box.
            const float w = c < FILL_COLUMNS ? 40.0f : 36.0f, h = r < FILL_ROWS ? 40.0f : 24.0f;
            sprite_set_uv_rect(s, FILL.x, FILL.y, w, h);
            sprite_emit_quad(s, 22.0f + 40.0f * float(c), 74.0f + 40.0f * float(r), z, 255, 0);
        }
    emit(s, FOOTER_LEFT, 20.0f, 382.0f, z);
    emit_stretched(s, FOOTER_MIDDLE, 40.0f, 382.0f, 560.0f, 64.0f, z);
    emit(s, FOOTER_RIGHT, 600.0f, 382.0f, z);
    emit(s, WEIGHT_PANEL, 32.0f, 332.0f, z);
    emit(s, inv_count(ITEM_CAPACITY_UP) != 0 ? CAPACITY_RAISED_ICON : CAPACITY_ICON, 442.0f, 335.0f, z);
    gx_end();
}

void plain_colour()
{
    text_set_colour(0, 0, 0, 0);
}

void draw_line(int32_t text, int32_t line, float x, float y, float z, float size)
{
    text_draw_in_box(text_get_line(text, line), nullptr, 640, 480, x, y, z, size);
}

// A number's digits (as many as it has) as a line of glyphs.
TextLine digits_line(int32_t value, uint16_t (&buffer)[INV_DIGITS_MAX + 1])
{
    // The digits are counted without the sign and limited to INV_DIGITS_MAX, so the copy below
    // cannot run past the caller's buffer. Each number gets its own buffer, which lets the total
    // and the room left exist side by side.
    const int32_t n = std::min<int32_t>(math_digit_count(value < 0 ? -value : value), INV_DIGITS_MAX);
    const uint16_t* glyphs = inv_format_digits(n, value);
    for (int32_t i = 0; i < n; i++)
        buffer[i] = glyphs[i];
    // The closing code 10 takes the extra place that makes the buffer one longer than
    // INV_DIGITS_MAX.
    buffer[n] = 10;
    TextLine line;
    text_line_from_codes(buffer, &line);
    return line;
}

// Lines drawn one after another so that the last ends at x `right`.
void draw_right_aligned(const TextLine* const* lines, int count, float right, float y, float z, float size)
{
    // The whole width is needed before the first line can be placed. Widths of 20, 10 and 30 with
    // right at 479 start the lines at 419, 439 and 449.
    float width = 0.0f;
    for (int i = 0; i < count; i++)
        width += text_measure_line(lines[i], size);
    float x = right - width;
    for (int i = 0; i < count; i++) {
        text_draw_in_box(lines[i], nullptr, 640, 480, x, y, z, size);
        x += text_measure_line(lines[i], size);
    }
}

void draw_weight_texts(float z)
{
    const bool raised = inv_count(ITEM_CAPACITY_UP) != 0;
    const int32_t cap = int32_t(capacity());
    draw_line(SYSTEM_TEXT, 14, 33.0f, 315.0f, z, 14.0f);
    draw_line(SYSTEM_TEXT, 15, 202.0f, 313.0f, z, 18.0f);
    uint16_t total_codes[INV_DIGITS_MAX + 1];
    const TextLine total = digits_line(equip_weight_total, total_codes);
    // The third part is a fixed line of text picked by raised, whereas the room left is computed
    // from capacity(). A changed capacity constant would reach the computed number but not this
    // text.
    const TextLine* left[3] = {&total, text_get_line(SYSTEM_TEXT, 17), text_get_line(SYSTEM_TEXT, raised ? 35 : 34)};
    draw_right_aligned(left, 3, 479.0f, 313.0f, z, 18.0f);
    const TextLine* caption[1] = {text_get_line(SYSTEM_TEXT, raised ? 19 : 18)};
    draw_right_aligned(caption, 1, 592.0f, 351.0f, z, 14.0f);
    draw_line(SYSTEM_TEXT, 16, 501.0f, 313.0f, z, 18.0f);
    uint16_t room_codes[INV_DIGITS_MAX + 1];
    const TextLine room = digits_line(cap - equip_weight_total, room_codes);
    const TextLine* right[2] = {&room, text_get_line(SYSTEM_TEXT, 17)};
    draw_right_aligned(right, 2, 612.0f, 313.0f, z, 18.0f);
}

// Class labels 1..4: their line of text 4 and colour.
struct ClassLabel {
    int32_t line;
    uint8_t red, green, blue;
};
constexpr ClassLabel class_labels[4] = {{30, 0, 20, 100}, {31, 50, 50, 100}, {32, 100, 20, 100}, {33, 150, 100, 50}};

void draw_piece_under_cursor(int32_t k, float z)
{
    menu_draw_help_line(text_get_line(DESCRIPTION_TEXT, EQUIP_FIRST_ITEM + k), z);
    draw_line(NAME_TEXT, EQUIP_FIRST_ITEM + k, 30.0f, 77.0f, z, 21.0f);
    uint16_t piece_class = 0;
    scriptdata_get_number(text_get_line(PIECE_TEXT, 3 * k), 2, &piece_class);
    if (piece_class < 1 || piece_class > 4)
        return;
    const ClassLabel& label = class_labels[piece_class - 1];
    text_set_colour(label.red, label.green, label.blue, 0);
    // The label continues where the name left the text pen, so nothing that draws text may come
    // between the two.
    draw_line(SYSTEM_TEXT, label.line, text_pen_x, text_pen_y, z, 21.0f);
    plain_colour();
}

// Walks back to the oldest segment, then updates towards the newest, because each one reads the
// end its older neighbour has just computed. A segment whose update returns false is unlinked and
// its sub-slot marked inactive.
void run_bars()
{
    SubSlot* b = menu_weightbar_head;
    while (b && older(b))
        b = older(b);
    while (b) {
        SubSlot* next = newer(b);
        if (!menu_weightbar_update(b)) {
            if (b->destroy_fn)
                b->destroy_fn(b);
            b->active = 0;
        }
        b = next;
    }
}

constexpr Cell OVERFLOW_HEAD = {384, 156, 10, 40}, OVERFLOW_REST = {396, 156, 10, 40};

// The weight the piece under the cursor would add, pulsing.
void draw_preview(Task* m, int32_t k, float z)
{
    // The piece's share of the 400-pixel bar: a weight of 15 against a capacity of 100 would give
    // 60 pixels.
    const float length = float(equip_weight[k]) / capacity() * BAR_LENGTH;
    const uint8_t alpha = uint8_t(m->work[MENU_WORK_PULSE]);
    const float x = bar_end();
    SpriteRecord* s = menu_sheet();
    sprite_set_colours(s, 0, 0, 0, alpha);
    gx_set_blend_preset(BLEND_NORMAL);
    if (inv_equip_fits(EQUIP_FIRST_ITEM + k)) {
        gx_begin(GX_QUADS, 4);
        emit_stretched(s, Cell{139.0f + 12.0f * float(k), 156, 10, 40}, x, BAR_Y, length, 40.0f, z, alpha);
        gx_end();
    } else {
        // A piece that does not fit gets a two-part marker that stops at x 442. From x 400 with
        // length 80 the end is cut from 480 to 442, giving a head of 10 and a rest of 32. From x
        // 438 the head is 4 wide, and the clamp keeps the rest at 0 instead of negative.
        const float end = std::min(x + length, BAR_CLIP_X);
        const float head = std::max(0.0f, std::min(10.0f, end - x));
        const float rest = std::max(0.0f, end - (x + 10.0f));
        gx_begin(GX_QUADS, 4 * 2);
        emit_stretched(s, OVERFLOW_HEAD, x, BAR_Y, head, 40.0f, z, alpha);
        emit_stretched(s, OVERFLOW_REST, x + 10.0f, BAR_Y, rest, 40.0f, z, alpha);
        gx_end();
    }
    sprite_set_colours(s, 0, 0, 0, 255);
}

}  // namespace

void menu_equip_slot_pos(int32_t k, float* x, float* y)
{
    *x = 22.0f + CELL_PITCH_X * float(k % MENU_EQUIP_COLUMNS);
    *y = 102.0f + CELL_PITCH_Y * float(k / MENU_EQUIP_COLUMNS);
}

// The given cell is itself a candidate, so callers pass the neighbour of the present one. Left and
// right stay in the row; up and down take the nearest owned piece of the first row that has one.
// Nothing wraps around the grid's edges.
int32_t menu_equip_find_slot(int32_t direction, int32_t row, int32_t column)
{
    if (row < 0 || row >= MENU_EQUIP_ROWS || column < 0 || column >= MENU_EQUIP_COLUMNS)
        return MENU_EQUIP_NONE;
    switch (direction) {
    case MENU_DIR_RIGHT:
        return scan_row(row, column, 1);
    case MENU_DIR_LEFT:
        return scan_row(row, column, -1);
    case MENU_DIR_UP:
    case MENU_DIR_DOWN: {
        const int32_t step = direction == MENU_DIR_UP ? -1 : 1;
        for (int32_t r = row; r >= 0 && r < MENU_EQUIP_ROWS; r += step)
            if (const int32_t k = scan_row_nearest(r, column); k != MENU_EQUIP_NONE)
                return k;
        return MENU_EQUIP_NONE;
    }
    default:
        return MENU_EQUIP_NONE;
    }
}

void menu_equip_enter(Task* m)
{
    m->floats[MENU_FLOAT_CURSOR_X] = 22.0f;
    m->floats[MENU_FLOAT_CURSOR_Y] = 102.0f;
    // Searching down from the first cell finds the leftmost owned piece of the topmost row that
    // has any. With none owned no cursor is spawned, and input then reacts to cancel alone.
    const int32_t k = menu_equip_find_slot(MENU_DIR_DOWN, 0, 0);
    m->work[MENU_EQUIP_WORK_PIECE] = k;
    if (k != MENU_EQUIP_NONE) {
        menu_equip_slot_pos(k, &m->floats[MENU_FLOAT_CURSOR_X], &m->floats[MENU_FLOAT_CURSOR_Y]);
        menu_cursor_spawn(m, m->floats[MENU_FLOAT_CURSOR_X], m->floats[MENU_FLOAT_CURSOR_Y]);
    }
    // Must be cleared before the first start_bar, which would otherwise link the new segments to
    // the list of an earlier visit.
    menu_weightbar_head = nullptr;
    menu_weightbars = task_subslot_pool_create(MENU_WEIGHTBAR_COUNT);
    // The list's order becomes the bar's order from left to right. It ends at the first 0, and
    // entries outside the equipment range get no segment.
    for (int i = 0; i < EQUIP_ITEM_COUNT && equip_list[i] != 0; i++)
        if (equip_list[i] >= EQUIP_FIRST_ITEM && equip_list[i] <= EQUIP_LAST_ITEM)
            start_bar(equip_list[i] - EQUIP_FIRST_ITEM);
}

void menu_equip_input(Task* m)
{
    if (pressed(ACTION_CANCEL)) {
        menu_close(m);
        return;
    }
    const int32_t k = m->work[MENU_EQUIP_WORK_PIECE];
    if (k == MENU_EQUIP_NONE)
        return;
    // Confirm is accepted while the cursor still slides; this flag merely changes which sound a
    // take-off plays.
    const bool during_move = menu_cursor && !menu_cursor_idle();
    if (menu_cursor_idle()) {
        const int32_t c = k % MENU_EQUIP_COLUMNS, r = k / MENU_EQUIP_COLUMNS;
        int32_t found = MENU_EQUIP_NONE;
        // A direction that passes its edge test uses up this frame's input even when no piece is
        // found, so a confirm in the same frame is ignored. At the grid's edge the test fails and
        // confirm still counts.
        bool tested = true;
        if (repeat(SYSTEM_LEFT) && c > 0)
            found = menu_equip_find_slot(MENU_DIR_LEFT, r, c - 1);
        else if (repeat(SYSTEM_RIGHT) && c < MENU_EQUIP_COLUMNS - 1)
            found = menu_equip_find_slot(MENU_DIR_RIGHT, r, c + 1);
        else if (repeat(SYSTEM_UP) && r > 0)
            found = menu_equip_find_slot(MENU_DIR_UP, r - 1, c);
        else if (repeat(SYSTEM_DOWN) && r < MENU_EQUIP_ROWS - 1)
            found = menu_equip_find_slot(MENU_DIR_DOWN, r + 1, c);
        else
            tested = false;
        if (found != MENU_EQUIP_NONE)
            move_to(m, found);
        if (tested)
            return;
    }
    if (pressed(ACTION_CONFIRM))
        toggle(m, during_move);
}

void menu_weightbar_init(SubSlot* b)
{
    b->t.i = MENU_WEIGHTBAR_GROWING;
    b->floats[MENU_WEIGHTBAR_FLOAT_ANGLE] = 0.0f;
    b->floats[MENU_WEIGHTBAR_FLOAT_WIDTH] = 0.0f;
    b->floats[MENU_WEIGHTBAR_FLOAT_END_X] = BAR_X;
    b->ptrs[MENU_WEIGHTBAR_PTR_NEWER] = nullptr;
    b->update_fn = menu_weightbar_update;
    b->destroy_fn = menu_weightbar_destroy;
}

bool menu_weightbar_update(SubSlot* b)
{
    const int32_t k = b->ints[MENU_WEIGHTBAR_INT_PIECE];
    const float full = b->floats[MENU_WEIGHTBAR_FLOAT_WEIGHT] / capacity() * BAR_LENGTH;
    float& angle = b->floats[MENU_WEIGHTBAR_FLOAT_ANGLE];
    if (b->t.i == MENU_WEIGHTBAR_GROWING) {
        if (angle < ANGLE_FULL)
            angle += ANGLE_STEP;
    } else {
        // Tested before the step down, so the segment is drawn once more at zero width and removed
        // on the update after. One taken off while still growing shrinks from the angle it had
        // reached.
        if (angle <= 0.0f)
            return false;
        angle -= ANGLE_STEP;
    }
    const float width = math_sin_deg(angle) * full;
    b->floats[MENU_WEIGHTBAR_FLOAT_WIDTH] = width;
    // The older segment has already moved in this frame, so as it shrinks, the ones to its right
    // slide left without a gap.
    const SubSlot* before = older(b);
    const float x0 = before ? before->floats[MENU_WEIGHTBAR_FLOAT_END_X] : BAR_X;
    b->floats[MENU_WEIGHTBAR_FLOAT_END_X] = x0 + width;

    // The end cap covers the last two pixels. A growing segment goes without it until it is wider
    // than that, or the cap would start left of the segment; the quad count follows the same
    // condition.
    const bool cap = b->t.i == MENU_WEIGHTBAR_SHRINKING || width > 2.0f;
    const float z = depth();
    SpriteRecord* s = menu_sheet();
    gx_set_blend_preset(BLEND_NORMAL);
    gx_begin(GX_QUADS, 4 * (cap ? 3 : 2));
    emit_stretched(s, Cell{139.0f + 12.0f * float(k), 156, 10, 40}, x0, BAR_Y, width, 40.0f, z);
    if (cap)
        emit(s, Cell{379, 156, 2, 40}, x0 + width - 2.0f, BAR_Y, z);
    emit(s, Cell{824.0f + 20.0f * float(k % 10), 484.0f + 20.0f * float(k / 10), 20, 20}, x0 + 2.0f, BAR_Y + 2.0f, z);
    gx_end();
    return true;
}

// Joins the two neighbours to each other and, if this was the newest segment, hands the head to
// the older one, which is null for the last segment. The segment's own links stay as they were.
void menu_weightbar_destroy(SubSlot* b)
{
    SubSlot* before = older(b);
    SubSlot* after = newer(b);
    if (before)
        before->ptrs[MENU_WEIGHTBAR_PTR_NEWER] = after;
    if (after)
        after->ptrs[MENU_WEIGHTBAR_PTR_OLDER] = before;
    if (menu_weightbar_head == b)
        menu_weightbar_head = before;
}

// The glow goes first, in its own batch because it needs additive blending, so that the icon lies
// over it. The colour stage set here lets the flash brighten the icon, and the usual stage is
// restored before returning.
void menu_equip_draw_cell(int32_t id, Task* m)
{
    if (id < EQUIP_FIRST_ITEM || id > EQUIP_LAST_ITEM)
        return;
    const int32_t k = id - EQUIP_FIRST_ITEM;
    const float c = float(k % MENU_EQUIP_COLUMNS), r = float(k / MENU_EQUIP_COLUMNS);
    const float z = depth();
    SpriteRecord* s = menu_sheet();
    gx_set_texture_stage_preset(STAGE_ADD_COLOUR);
    const bool on = equipped(k);
    if (on) {
        gx_set_blend_preset(BLEND_ADD);
        gx_begin(GX_QUADS, 4);
        emit(s, Cell{560.0f, 120.0f + 60.0f * float(m->work[MENU_WORK_BLINK_SLOW]), 60, 60}, 14.0f + CELL_PITCH_X * c,
             96.0f + CELL_PITCH_Y * r, z);
        gx_end();
    }
    gx_set_blend_preset(BLEND_NORMAL);
    const float icon_x = 24.0f + CELL_PITCH_X * c, icon_y = 106.0f + CELL_PITCH_Y * r;
    // Clamped before it is narrowed to a byte; a brightness of 300 would otherwise wrap to 44 and
    // darken the flash.
    const uint8_t flash = uint8_t(std::clamp<int32_t>(menu_slot_brightness[k], 0, 255));
    gx_begin(GX_QUADS, 4 * (on ? 2 : 1));
    sprite_set_colours(s, flash, flash, flash, 255);
    emit(s, Cell{620.0f + 40.0f * float(k % 10), 360.0f + 40.0f * float(k / 10), 40, 40}, icon_x, icon_y, z);
    sprite_set_colours(s, 0, 0, 0, 255);
    if (on)
        emit(s, Cell{506, 108, 20, 20}, icon_x + 20.0f, icon_y + 20.0f, z);
    gx_end();
    gx_set_texture_stage_preset(STAGE_ADD);
}

void menu_equip_draw_texts(int32_t id)
{
    if (id < EQUIP_FIRST_ITEM || id > EQUIP_LAST_ITEM)
        return;
    const int32_t k = id - EQUIP_FIRST_ITEM;
    const float x = 66.0f + CELL_PITCH_X * float(k % MENU_EQUIP_COLUMNS);
    const float y = 108.0f + CELL_PITCH_Y * float(k / MENU_EQUIP_COLUMNS);
    plain_colour();
    draw_line(PIECE_TEXT, 3 * k + 1, x, y, depth(), 16.0f);
    draw_line(PIECE_TEXT, 3 * k + 2, x, y + 18.0f, depth(), 16.0f);
}

// Draws from back to front: panel, cells, texts, bar, preview. Texts need the subtract stage and
// sprites the add stage, hence the switching around each group. The bar's animation advances here
// too, one step per draw.
void menu_page1_draw(Task* m)
{
    const float z = depth();
    draw_panel(z);

    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    plain_colour();
    draw_line(SYSTEM_TEXT, 36, 25.0f, 59.0f, z, 14.0f);
    draw_line(SYSTEM_TEXT, 5, 29.0f, 385.0f, z, 12.0f);
    gx_set_texture_stage_preset(STAGE_ADD);

    for (int32_t id = EQUIP_FIRST_ITEM; id <= EQUIP_LAST_ITEM; id++) {
        if (!owned(id - EQUIP_FIRST_ITEM))
            continue;
        menu_equip_draw_cell(id, m);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        menu_equip_draw_texts(id);
        gx_set_texture_stage_preset(STAGE_ADD);
    }

    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    plain_colour();
    draw_weight_texts(z);
    const int32_t k = m->work[MENU_EQUIP_WORK_PIECE];
    if (owned(k))
        draw_piece_under_cursor(k, z);
    gx_set_texture_stage_preset(STAGE_ADD);

    run_bars();

    if (owned(k)) {
        if (equipped(k)) {
            // An equipped piece has no preview, so the pulse is held at 0. When the piece is taken
            // off, the preview starts again from transparent.
            m->work[MENU_WORK_PULSE] = 0;
            m->work[MENU_WORK_PULSE_DIR] = 0;
        } else {
            draw_preview(m, k, z);
        }
    }
}
