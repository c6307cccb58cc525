// The warp-destination screen's drawing: the dark overlay over the held play,
// the map view with the field map or the ring view with its icons, and the
// status panel on top.
#include <algorithm>

#include "core/maths.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "player/progress.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "screens/hud.h"
#include "screens/menu_draw.h"
#include "screens/menu_warp.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/scriptdata.h"
#include "world/wipe.h"
#include "world/world.h"

namespace {

// Draws one frame of the screen from the task's state, alphas, lists and angles. menu_warp_draw
// lays down the overlay, picks the map view or the ring view by state, and finishes with the
// panel. The map view hands the field map to menu_warp_draw_field_map, which walks the map text
// twice, counting quads with cell_quads and then emitting them with emit_cell, so those two must
// agree. The ring view places its icons from the cursor's entry round the circle. Text colour,
// blend, stage and bound texture are shared drawing state, so their order matters throughout.
constexpr int32_t STEREO_DEPTH = 45;
constexpr float OVERLAY_DEPTH = -9.0f;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2;
constexpr uint16_t MIRRORED = 8192;
// Highest alpha of an icon that is not the resting selection; while the ring moves it holds for
// the selected one too.
constexpr uint8_t CAP_MOVING = 140;

constexpr int ITEM_MAP_PLAIN = 87;
constexpr int ITEM_MAP_KINDS = 88;
constexpr int ITEM_TWIN_LISTS = 103;
constexpr uint16_t FLAG_MAP_SEEN = 531;
constexpr int32_t FIELD_MAP_SEEN = 9;
constexpr int32_t LAST_NAMED_FIELD = 18;  // screen names are shown below field 19
constexpr uint8_t MAP_DRAWN = 2;          // the area flag of a field whose map was found

constexpr float CELL_W = 28.0f, CELL_H = 16.0f;
constexpr float MAP_TOP = 250.0f;

struct Rect {
    float u, v, w, h;
};

bool equipped(int item)
{
    return equip_flags[item - EQUIP_FIRST_ITEM] != 0;
}

const WarpList& shown_list(const Task* t)
{
    // Any list number but 1 means list 0. shown_cursor uses the same test, which keeps the cursor
    // paired with its own list.
    return *static_cast<const WarpList*>(
        t->ptrs[t->work[MENU_WARP_WORK_LIST] == 1 ? MENU_WARP_PTR_LIST1 : MENU_WARP_PTR_LIST0]);
}

int32_t shown_cursor(const Task* t)
{
    return t->work[t->work[MENU_WARP_WORK_LIST] == 1 ? MENU_WARP_WORK_CURSOR1 : MENU_WARP_WORK_CURSOR0];
}

float into_circle(float a)
{
    // Whole turns are added or taken off until the angle lies in 0 up to but not including 360:
    // -30 gives 330 and 725 gives 5.
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

void set_text_black(int32_t alpha)
{
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = uint8_t(alpha);
}

// One quad of the item sheet as its own primitive.
void sheet_quad(SpriteRecord* s, Rect r, float x, float y, float z, uint8_t alpha, uint16_t orientation = 0)
{
    // The sheet's texture must be bound already; this sets only the rectangle and emits the four
    // vertices announced to gx_begin.
    sprite_set_uv_rect(s, r.u, r.v, r.w, r.h);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(s, x, y, z, alpha, orientation);
    gx_end();
}

// A text line on side 0 at x, or right-aligned to 625 on side 1.
void side_line(const TextLine* line, int32_t side, float y, float z, float size)
{
    const float x = side == 0 ? 18.0f : 625.0f - text_measure_line(line, size);
    text_draw_in_box(line, nullptr, 1024, 480, x, y, z, size);
}

void draw_map_view(Task* t, float z)
{
    const uint8_t a = uint8_t(t->work[MENU_WARP_WORK_MAP_ALPHA]);
    // Drawn ahead of the flag test, so the heading remains when the rest of the view is left out.
    text_draw_font02_rect(0.0f, 120.0f, 90.0f, 16.0f, 275.0f, 143.0f, z, a);
    if (flag_words[1] & MENU_WARP_FW1_GUARDIAN_ROOM)
        return;
    // Laid out away from the player.
    const int32_t side = player_task && player_task->x > 300.0f ? 0 : 1;
    // Side 0 is the left half. Without a player task, or with x at 300 or less, the layout goes to
    // the right.
    text_draw_font02_rect(t->floats[MENU_WARP_FLOAT_NAME_U], t->floats[MENU_WARP_FLOAT_NAME_V], 160.0f, 40.0f,
                          side == 0 ? 16.0f : 465.0f, 160.0f, z, a);
    const bool software = equipped(ITEM_MAP_KINDS) || equipped(ITEM_MAP_PLAIN);
    bool map_drawn = false;
    if (software) {
        // A field without the area flag gets a fixed picture in the map's place, and map_drawn
        // stays false, which also holds back the screen name below.
        if (flag_get_area_flag(cur_field) == MAP_DRAWN) {
            menu_warp_draw_field_map(cur_field, side, t->work[MENU_WARP_WORK_BLINK_PHASE],
                                     t->work[MENU_WARP_WORK_SCREEN_INDEX], a);
            map_drawn = true;
        } else {
            text_draw_font02_rect(0.0f, 136.0f, 116.0f, 15.0f, side == 0 ? 92.0f : 374.0f, 325.0f, z, 255);
        }
    }
    side_line(static_cast<const TextLine*>(t->ptrs[MENU_WARP_PTR_CAPTION]), side, 203.0f, z, 16.0f);
    if (software && cur_field <= LAST_NAMED_FIELD && map_drawn)
        side_line(static_cast<const TextLine*>(t->ptrs[MENU_WARP_PTR_SCREEN_NAME]), side, 224.0f, z, 21.0f);
}

void draw_ring_view(Task* t, float z)
{
    const uint8_t b = uint8_t(t->work[MENU_WARP_WORK_RING_ALPHA]);
    SpriteRecord* s = &t->sprite;
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(s);
    sheet_quad(s, Rect{360.0f, 260.0f, 100.0f, 76.0f}, 270.0f, 42.0f, z, b);
    const WarpList& w = shown_list(t);
    const bool moving = t->work[MENU_WARP_WORK_MOVING] != 0;
    const int32_t cursor = shown_cursor(t);
    // Arrows, list mark and destination name belong to the resting ring; during a move only the
    // heading and the icons are drawn.
    if (!moving) {
        const Rect arrow{286.0f, 62.0f, 16.0f, 14.0f};
        sheet_quad(s, arrow, 246.0f, 73.0f, z, b, MIRRORED);
        sheet_quad(s, arrow, 378.0f, 73.0f, z, b);
        // Bound before the item test, so the slot must hold a list even when item 103 is not
        // equipped.
        const WarpList& other = *static_cast<const WarpList*>(t->ptrs[MENU_WARP_PTR_LIST1]);
        if (menu_item_equipped(ITEM_TWIN_LISTS) && other.count > 0)
            sheet_quad(s, Rect{302.0f, 62.0f, 16.0f, 16.0f}, 312.0f, 124.0f, z, b);
        // An empty list or a cursor out of range shows no name instead of reading past the
        // entries.
        if (cursor >= 0 && cursor < w.count) {
            const int32_t f = w.field[cursor];
            set_text_black(b);
            const TextLine* name = text_get_line(world_script_value(f), 2);
            text_draw_in_box(name, nullptr, 1024, 480, 320.0f - text_measure_line(name, 16.0f) / 2.0f, 200.0f, z,
                             16.0f);
            int32_t g = f;
            // Name pictures lie six to a row, and fields above 15 move down one, with 18 borrowing
            // the picture of 9. Field 17 becomes 16, column 4 of row 2, at texel (640, 80); field
            // 18 lands at (480, 40).
            if (g > 15)
                g = g == 18 ? 9 : g - 1;
            text_draw_font02_rect_scaled(b, 160.0f * float(g % 6), 40.0f * float(g / 6), 160.0f, 40.0f, 264.0f,
                                         160.0f, z, 0.7f);
            // Text was drawn since the sheet was bound, so blend, stage and texture are set again
            // for the icons.
            gx_set_blend_preset(BLEND_NORMAL);
            gx_set_texture_stage_preset(STAGE_ADD);
            sprite_bind_texture(s);
        }
    }
    // Also guards the remainder by w.count in the loop.
    if (w.count <= 0)
        return;
    const float spacing = t->floats[t->work[MENU_WARP_WORK_LIST] == 1 ? MENU_WARP_FLOAT_ANGLE1 : MENU_WARP_FLOAT_ANGLE0];
    float a = into_circle(t->floats[MENU_WARP_FLOAT_OFFSET]);
    for (int32_t i = 0; i < w.count; i++) {
        // Starts at the cursor and wraps: with 5 entries and cursor 3 the order is 3, 4, 0, 1, 2.
        // The selected entry thus takes the offset angle itself, and each later one a further step
        // of spacing.
        const int32_t entry = (cursor + i) % w.count;
        t->work[MENU_WARP_WORK_ICON] = entry;
        // The view's own alpha still limits both caps: at 200 the resting selection shows at 200
        // and the others at 140, at 100 all show at 100.
        const uint8_t cap = i == 0 && !moving ? 255 : CAP_MOVING;
        menu_warp_draw_ring_icon(t, w.name_id[entry], a, t->floats[MENU_WARP_FLOAT_SCALE], std::min(b, cap));
        a = into_circle(a + spacing);
    }
}

// The cell of a map line: column, row, hidden, kind and the two markers.
struct MapCell {
    float column, row;
    bool hidden;
    int32_t kind, a, b;
};

bool map_cell(int32_t map_text, int32_t line, MapCell* c)
{
    uint16_t place = 0, look = 0;
    const TextLine* l = text_get_line(map_text, line);
    // Both numbers are needed; on failure the cell is left untouched and callers skip the line.
    if (!scriptdata_get_number(l, 1, &place) || !scriptdata_get_number(l, 2, &look))
        return false;
    // The place packs decimal digits: 11203 is hidden, column 12, row 3. Only an odd ten-thousands
    // digit hides the cell.
    c->hidden = (place / 10000) % 2 == 1;
    c->column = float((place % 10000) / 100);
    c->row = float(place % 100);
    // The look is packed likewise: 12053 gives kind 3, first marker 5 and second marker 12.
    c->kind = look % 10;
    c->a = (look / 10) % 100;
    c->b = look / 1000;
    return true;
}

Rect marker_rect(int32_t code)
{
    Rect r{};
    menu_warp_map_marker_cell(code, &r.u, &r.v, &r.w, &r.h);
    return r;
}

// Quads a cell takes with these software bits (0 when it is not drawn).
int32_t cell_quads(const MapCell& c, int32_t bits)
{
    // Bit 1 is the plain map item and bit 2 the kinds item. Hidden cells appear only with both,
    // and kind 0 never does.
    if (c.kind == 0 || (bits != 3 && c.hidden))
        return 0;
    if (bits != 3)
        return 1;
    // The cell, a frame if hidden, and up to two markers. A second marker without a first counts
    // for nothing, as in emit_cell.
    return 1 + (c.hidden ? 1 : 0) + (c.a != 0 ? (c.b != 0 ? 2 : 1) : 0);
}

void emit(SpriteRecord* s, Rect r, float x, float y, float z, uint8_t alpha)
{
    // Opens no primitive of its own, unlike sheet_quad: it must run between the gx_begin and
    // gx_end of the field map, as one of the quads counted there.
    sprite_set_uv_rect(s, r.u, r.v, r.w, r.h);
    sprite_emit_quad(s, x, y, z, alpha, 0);
}

void emit_cell(SpriteRecord* s, const MapCell& c, int32_t bits, float x, float y, float z, uint8_t alpha)
{
    if (cell_quads(c, bits) == 0)
        return;
    // With the plain item alone every kind shares the first cell picture.
    if (bits == 1) {
        emit(s, Rect{582.0f, 0.0f, CELL_W, CELL_H}, x, y, z, alpha);
        return;
    }
    emit(s, Rect{582.0f + CELL_W * float(c.kind - 1), 0.0f, CELL_W, CELL_H}, x, y, z, alpha);
    if (bits != 3)
        return;
    // The 30 by 18 frame reaches one pixel past the 28 by 16 cell on each side.
    if (c.hidden)
        emit(s, Rect{582.0f, 46.0f, 30.0f, 18.0f}, x - 1.0f, y - 1.0f, z, alpha);
    if (c.a == 0)
        return;
    const Rect ra = marker_rect(c.a);
    if (c.b != 0) {
        const Rect rb = marker_rect(c.b);
        // Centres the pair as one strip, second marker on the left. Codes 1 and 5 are 18 and 14
        // wide, 32 together, so the strip starts 2 pixels left of the cell.
        const float left = x + (CELL_W - ra.w - rb.w) / 2.0f;
        emit(s, rb, left, y + (CELL_H - rb.h) / 2.0f - 2.0f, z, alpha);
        emit(s, ra, left + rb.w, y + (CELL_H - ra.h) / 2.0f - 2.0f, z, alpha);
    } else {
        emit(s, ra, x + (CELL_W - ra.w) / 2.0f, y + (CELL_H - ra.h) / 2.0f - 2.0f, z, alpha);
    }
}

}  // namespace

void menu_warp_draw(Task* t)
{
    const float z = float(object_depth_base + STEREO_DEPTH);
    wipe_draw_black_screen(uint8_t(t->work[MENU_WARP_WORK_OVERLAY]), OVERLAY_DEPTH);
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_ADD);
    // Serves the map view's text lines; the ring view sets the colour again with its own alpha.
    set_text_black(t->work[MENU_WARP_WORK_MAP_ALPHA]);
    switch (t->state) {
    case MENU_WARP_MAP:
    case MENU_WARP_MAP_TO_RING:
        draw_map_view(t, z);
        break;
    case MENU_WARP_RING:
    case MENU_WARP_TURN_NEXT:
    case MENU_WARP_TURN_PREVIOUS:
    case MENU_WARP_ZOOM_OUT:
    case MENU_WARP_ZOOM_IN:
    case MENU_WARP_RING_TO_MAP:
        draw_ring_view(t, z);
        break;
    // The fade, warp and effect states show neither view, just the overlay and the panel.
    default:
        break;
    }
    gx_reset_view_state();
    hud_draw_panel_mono();
}

void menu_warp_draw_ring_icon(Task* t, int32_t icon, float angle, float scale, uint8_t alpha)
{
    const float z = float(object_depth_base + STEREO_DEPTH);
    SpriteRecord* s = &t->sprite;
    // Icons lie ten to a row: icon 23 is at texel (300, 484).
    const Rect r{100.0f * float(icon % 10), 336.0f + 74.0f * float(icon / 10), 100.0f, 74.0f};
    // Angle 0 is the top of the ring. At scale 1 it gives (270, 43) and 90 degrees gives (490,
    // 203); at scale 0 all icons meet at (270, 203). The caller binds the texture.
    sheet_quad(s, r, 270.0f + 220.0f * scale * math_sin_deg(angle), 203.0f - 160.0f * scale * math_cos_deg(angle), z,
               alpha);
}

bool menu_warp_map_bounds(int32_t map_text, float* left, float* width)
{
    int32_t low = 0, high = 0;
    bool any = false;
    const int32_t lines = text_get_line_count(map_text);
    for (int32_t line = 0; line < lines; line++) {
        uint16_t place = 0;
        // Lines without a place are passed over, but hidden cells and kind 0 count, so the layout
        // does not depend on the equipped items.
        if (!scriptdata_get_number(text_get_line(map_text, line), 1, &place))
            continue;
        const int32_t column = (place % 10000) / 100;
        // The first column found starts both ends. Columns 3 to 7 give left 84 and width 140.
        low = any ? std::min(low, column) : column;
        high = any ? std::max(high, column) : column;
        any = true;
    }
    *left = CELL_W * float(low);
    *width = CELL_W * float(high) + CELL_W - *left;
    return any;
}

void menu_warp_map_marker_cell(int32_t code, float* u, float* v, float* w, float* h)
{
    // Picture sizes differ by code range, which is why emit_cell centres by the returned width and
    // height. Codes outside 1 to 11 share the last picture.
    if (code >= 1 && code <= 4) {
        *u = 604.0f + 18.0f * float(code - 1), *v = 16.0f, *w = 18.0f, *h = 16.0f;
    } else if (code >= 5 && code <= 7) {
        *u = 582.0f + 14.0f * float(code - 5), *v = 32.0f, *w = 14.0f, *h = 14.0f;
    } else if (code == 8 || code == 9) {
        *u = 624.0f + 10.0f * float(code - 8), *v = 32.0f, *w = 10.0f, *h = 14.0f;
    } else if (code == 10 || code == 11) {
        *u = 644.0f + 12.0f * float(code - 10), *v = 32.0f, *w = 12.0f, *h = 14.0f;
    } else {
        *u = 676.0f, *v = 16.0f, *w = 14.0f, *h = 14.0f;
    }
}

void menu_warp_draw_field_map(int32_t field, int32_t side, int32_t blink_phase, int32_t screen_index, uint8_t alpha)
{
    uint16_t map_text = 0;
    if (!scriptdata_get_number(text_get_line(0, field), 2, &map_text))
        return;
    const int32_t bits = (menu_item_equipped(ITEM_MAP_PLAIN) ? 1 : 0) | (menu_item_equipped(ITEM_MAP_KINDS) ? 2 : 0);
    if (bits == 0)
        return;
    // Drawing has a lasting effect here: showing field 9 with both items sets the flag, tested
    // first so that it is set once.
    if (bits == 3 && field == FIELD_MAP_SEEN && scriptdata_read_flag(FLAG_MAP_SEEN) == 0)
        flag_op(1, FLAG_OP_SET, FLAG_MAP_SEEN);
    float left = 0.0f, width = 0.0f;
    if (!menu_warp_map_bounds(map_text, &left, &width))
        return;
    const float z = float(object_depth_base + STEREO_DEPTH);
    // Subtracting left brings the first used column to x 10, or the last one's right edge to 630.
    // With left 84 and width 140, side 1 gives 406, and column 7 ends at 406 + 196 + 28 = 630.
    const float x0 = side == 0 ? 10.0f - left : 630.0f - left - width;
    const int32_t lines = text_get_line_count(map_text);
    // The player's mark needs only its place; a line the text lacks shows none.
    uint16_t mark_place = 0;
    const bool marked = blink_phase == 1 && scriptdata_get_number(text_get_line(map_text, screen_index), 1, &mark_place);
    const float mark_column = float((mark_place % 10000) / 100), mark_row = float(mark_place % 100);
    // gx_begin needs the exact vertex count in advance, so this pass must apply the same tests as
    // the emitting one.
    uint32_t quads = marked ? 1 : 0;
    for (int32_t line = 0; line < lines; line++) {
        MapCell c{};
        if (map_cell(map_text, line, &c))
            quads += uint32_t(cell_quads(c, bits));
    }
    // With nothing to draw, no primitive is opened.
    if (quads == 0)
        return;
    static SpriteRecord sheet;
    sprite_init_on_system_texture3(&sheet);
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(&sheet);
    gx_begin(GX_QUADS, 4 * quads);
    for (int32_t line = 0; line < lines; line++) {
        MapCell c{};
        if (map_cell(map_text, line, &c))
            emit_cell(&sheet, c, bits, x0 + CELL_W * c.column, MAP_TOP + CELL_H * c.row, z, alpha);
    }
    // Emitted last, over the cells, and placed even where the player's own cell is hidden or not
    // drawn.
    if (marked) {
        const float x1 = side == 0 ? 10.0f - left : 633.0f - width - left;
        emit(&sheet, Rect{582.0f, 16.0f, 22.0f, 16.0f}, x1 + CELL_W * mark_column, MAP_TOP + CELL_H * mark_row - 2.0f,
             z, alpha);
    }
    gx_end();
}
