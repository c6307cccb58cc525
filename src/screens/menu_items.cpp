/*
 * Runs the item page: the cursor moves between five groups of slots, confirm makes a weapon or
 * item the current choice, and the page draws the figure, slots, icons and counts. Slot contents
 * and choices are read straight from equipment_table, so a choice written by input shows at the
 * next draw without any copy to refresh. Input turns a direction into an ordered list of groups
 * and starting slots to try, and the first filled slot found becomes the cursor's place. Input
 * ends by storing the item under the cursor, which the drawing uses for the help line.
 */
#include "screens/menu_items.h"

#include "audio/se.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "screens/hud.h"
#include "screens/menu.h"
#include "screens/menu_draw.h"

namespace {

constexpr int INPUT_BANK = 0;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_MOVE = 18;
constexpr int SOUND_CHOSEN = 57;
constexpr int32_t HEADER_DEPTH = 15;
constexpr int BLEND_NORMAL = 2;
constexpr int BLEND_ADD = 4;
constexpr int STAGE_ADD = 2;
constexpr int STAGE_SUBTRACT = 4;
constexpr int32_t COLUMNS = 5;
constexpr int32_t NONE = -1;

// The groups' bytes in the equipment table, and their current choice's bytes
// (id, slot) for groups 0..2.
struct Group {
    // The group's slots are the bytes first to first + size - 1. Group 2 covers bytes 29..43, for
    // example, with its choice right behind in 44 and 45.
    int32_t first, size;
    // -1 for groups 3 and 4, which have no current choice, so these may be used as an index only
    // after checking that the group is 0..2.
    int32_t current_id, current_slot;
};
constexpr Group groups[MENU_ITEMS_GROUPS] = {
    {0, 5, 5, 6}, {7, 10, 27, 28}, {29, 15, 44, 45}, {47, 30, -1, -1}, {77, 5, -1, -1},
};

// Cursor and icon places of each group: x0 + 40 c, y0 + pitch r.
struct Place {
    // The pitch is the distance between rows; groups 0 and 4 have a single row and leave it at 0.
    float cursor_x, cursor_y, icon_x, icon_y, pitch;
};
constexpr Place places[MENU_ITEMS_GROUPS] = {
    {22, 74, 24, 76, 0}, {22, 136, 24, 136, 50}, {22, 256, 24, 256, 40}, {234, 74, 236, 76, 40}, {234, 336, 236, 336, 0},
};
constexpr float SLOT_PITCH_X = 40.0f;

bool in_group(int32_t g, int32_t s)
{
    return g >= 0 && g < MENU_ITEMS_GROUPS && s >= 0 && s < groups[g].size;
}

// Also false for an address outside the group, because menu_sel_item answers MENU_ITEMS_NONE
// there.
bool filled(int32_t g, int32_t s)
{
    return menu_sel_item(g, s) != MENU_ITEMS_NONE;
}

// Slots s, s + step, ... while `more` holds; the first filled one or -1.
template <typename More>
int32_t scan(int32_t g, int32_t s, int32_t step, More more)
{
    // The condition is checked before each slot is read, so it is what bounds the walk. The start
    // slot itself is a candidate.
    for (; more(s); s += step)
        if (filled(g, s))
            return s;
    return NONE;
}

bool pressed(int action)
{
    return action_pressed(INPUT_BANK, action) != 0;
}

bool repeat(int system_action)
{
    return action_test_system(KEY_REPEAT, system_action) != 0;
}

// The first of the targets (in order) that finds a slot: the move's group and slot.
struct Target {
    int32_t group, slot;
};

// Keeps the group next to the slot found in it, so that a move into another group carries both
// values. A failed search shows as slot NONE, whatever the group says.
Target find(int32_t direction, int32_t group, int32_t start)
{
    return {group, menu_sel_find_slot(direction, group, start)};
}

// The order of the list is the order of preference. The searches have all run by the time this
// picks one, which does no harm because they only read the table.
Target first_of(std::initializer_list<Target> targets)
{
    for (const Target& t : targets)
        if (t.slot != NONE)
            return t;
    return {0, NONE};
}

// The group and slot change at once and the cursor is sent after them, so a confirm during the
// slide acts on the new slot. The target's slot must not be NONE.
void go_to(Task* m, Target to)
{
    m->work[MENU_ITEMS_WORK_GROUP] = to.group;
    m->work[MENU_ITEMS_WORK_SLOT] = to.slot;
    float x, y;
    menu_sel_cursor_pos(to.group, to.slot, &x, &y);
    m->floats[MENU_FLOAT_CURSOR_X] = x;
    m->floats[MENU_FLOAT_CURSOR_Y] = y;
    menu_cursor_move_to(x, y);
}

// One move at most, tried left, right, up, down.
void move_cursor(Task* m)
{
    const int32_t g = m->work[MENU_ITEMS_WORK_GROUP];
    const int32_t s = m->work[MENU_ITEMS_WORK_SLOT];
    const int32_t c = s % COLUMNS, r = s / COLUMNS;
    const Target none = {0, NONE};
    Target to = none;
    bool sound_only = false;
    const bool left = repeat(SYSTEM_LEFT), right = repeat(SYSTEM_RIGHT);
    // Groups 0 to 2 form the left column of the page, so their first slots have nothing further
    // left. Groups 3 and 4 pass even from column 0, since they can cross over.
    if (left && (g >= 3 || c > 0)) {
        // For each row of group 3, the group and slot where the search in the left column starts.
        // The slots are right-hand ends of rows: leaving row 3 starts at group 1, slot 9, and
        // searches leftwards from there.
        static constexpr int32_t group3_exits[6][2] = {{0, 4}, {0, 4}, {1, 4}, {1, 9}, {2, 4}, {2, 9}};
        if (g <= 2)
            to = find(MENU_DIR_LEFT, g, s - 1);
        else if (g == 3)
            to = first_of({c > 0 ? find(MENU_DIR_LEFT, 3, s - 1) : none,
                           r < 6 ? find(MENU_DIR_LEFT, group3_exits[r][0], group3_exits[r][1]) : none});
        else
            to = first_of({s > 0 ? find(MENU_DIR_LEFT, 4, s - 1) : none, find(MENU_DIR_LEFT, 2, 14)});
    } else if (right) {
        // Within the group the move goes to the next slot, but not from column 4, where s + 1
        // would already be the first slot of the next row.
        const Target within = c < 4 ? find(MENU_DIR_RIGHT, g, s + 1) : none;
        if (g == 0) {
            to = first_of({within, find(MENU_DIR_RIGHT, 3, 0)});
        } else if (g == 1) {
            // The rows are paired with those of group 3 as in the table for leftward moves: row 0
            // enters at slot 10, the start of row 2, and row 1 at slot 15, the start of row 3.
            to = first_of({within, find(MENU_DIR_RIGHT, 3, r == 0 ? 10 : 15)});
            // Group 1 alone plays the move sound for a move to the right that finds nothing.
            sound_only = to.slot == NONE;
        } else if (g == 2) {
            // The first two rows lead to the last two rows of group 3, and the bottom row to group
            // 4.
            to = first_of({within, r < 2 ? find(MENU_DIR_RIGHT, 3, r == 0 ? 20 : 25) : find(MENU_DIR_RIGHT, 4, 0)});
        } else {
            to = within;
        }
    } else if (g == 0 ? action_test_system(KEY_HELD, SYSTEM_UP) != 0 : repeat(SYSTEM_UP)) {
        // Group 0 has no case because nothing lies above it. Holding up there moves nothing, but
        // it does keep the down key from being tried. From the other groups the own row above
        // comes first, then the groups further up.
        if (g == 1)
            to = r == 0 ? find(MENU_DIR_UP, 0, c) : first_of({find(MENU_DIR_UP, 1, s - 5), find(MENU_DIR_UP, 0, c)});
        else if (g == 2)
            to = r == 0 ? first_of({find(MENU_DIR_UP, 1, c + 5), find(MENU_DIR_UP, 0, c)})
                        : first_of({find(MENU_DIR_UP, 2, s - 5), find(MENU_DIR_UP, 1, c), find(MENU_DIR_UP, 0, c)});
        else if (g == 3)
            to = r > 0 ? find(MENU_DIR_UP, 3, s - 5) : none;
        else if (g == 4)
            to = find(MENU_DIR_UP, 3, 25 + c);
    } else if (repeat(SYSTEM_DOWN)) {
        // Group 0 skips an empty group 1 and goes on to group 2. Group 2 stops at its last row,
        // group 3 continues into group 4, and group 4 has no case because it is the bottom of its
        // column.
        if (g == 0)
            to = first_of({find(MENU_DIR_DOWN, 1, c), find(MENU_DIR_DOWN, 2, c)});
        else if (g == 1)
            to = r == 0 ? first_of({find(MENU_DIR_DOWN, 1, s + 5), find(MENU_DIR_DOWN, 2, c)}) : find(MENU_DIR_DOWN, 2, c);
        else if (g == 2)
            to = r < 2 ? find(MENU_DIR_DOWN, 2, s + 5) : none;
        else if (g == 3)
            to = r < 5 ? first_of({find(MENU_DIR_DOWN, 3, s + 5), find(MENU_DIR_DOWN, 4, c)}) : find(MENU_DIR_DOWN, 4, c);
    }
    if (to.slot != NONE) {
        go_to(m, to);
        se_play(SOUND_MOVE, SOUND_PRIORITY);
    } else if (sound_only) {
        se_play(SOUND_MOVE, SOUND_PRIORITY);
    }
}

// The jump after a choice: the first group among the two that has a slot.
void jump_to_current(Task* m, int32_t first, int32_t second)
{
    int32_t slot = menu_sel_current_slot(first);
    int32_t group = first;
    if (slot == NONE) {
        slot = menu_sel_current_slot(second);
        group = second;
    }
    // When neither group has a slot to offer, the cursor stays where it is.
    if (slot != NONE)
        go_to(m, {group, slot});
}

// Makes the item under the cursor the current choice of its group and moves on to the next group.
// Groups 3 and 4 have no choice, so confirm does nothing there. An empty slot is ignored in groups
// 0 and 1, but in group 2 it still moves the cursor on, leaving the choice as it was.
void confirm(Task* m)
{
    const int32_t g = m->work[MENU_ITEMS_WORK_GROUP];
    const int32_t s = m->work[MENU_ITEMS_WORK_SLOT];
    if (g > 2)
        return;
    // The two groups to try after groups 0, 1 and 2, in a circle: after a choice in group 1 the
    // cursor goes to group 2 or, if that is empty, to group 0.
    static constexpr int32_t jumps[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const uint8_t id = menu_sel_item(g, s);
    if (id != MENU_ITEMS_NONE) {
        // The id and the slot are written together because they are read together: the glow and
        // menu_sel_current_slot need both to accept a choice.
        equipment_table[groups[g].current_id] = id;
        equipment_table[groups[g].current_slot] = uint8_t(s);
        se_play(SOUND_CHOSEN, SOUND_PRIORITY);
    } else if (g != 2) {
        return;
    }
    jump_to_current(m, jumps[g][0], jumps[g][1]);
}

// ---- drawing ----

struct Cell {
    float x, y, w, h;
};

float depth()
{
    return float(object_depth_base + HEADER_DEPTH);
}

// The figure's pieces: when each shows, its cell and where.
enum class Show : uint8_t { always, held, not_held, held_and_not_held, main, sub, use };
struct Piece {
    Show show;
    // How the two combine depends on show. For held_and_not_held the first must be held and the
    // second not; for main, sub and use either one may be the current choice; held and not_held
    // look at the first alone.
    int16_t a, b;  // the items (or current choices) tested; -1 none
    Cell cell;
    float x, y;
};
constexpr int16_t X = -1;
// The order of the table is the drawing order, with all pieces at one depth, so entries cannot be
// sorted freely. Some choices have two entries for this reason: sub-weapon 16 has one piece before
// the large body piece and a smaller one after it.
constexpr Piece figure[] = {
    {Show::held_and_not_held, 64, 74, {340, 200, 120, 168}, 484, 112},
    {Show::held, 44, X, {12, 406, 18, 40}, 470, 202},
    {Show::sub, 16, X, {440, 368, 36, 40}, 566, 162},
    {Show::always, X, X, {30, 380, 38, 108}, 480, 122},
    {Show::sub, 17, 75, {476, 360, 34, 66}, 572, 150},
    {Show::sub, 18, X, {510, 360, 50, 92}, 560, 144},
    {Show::not_held, 74, X, {68, 360, 36, 92}, 482, 120},
    {Show::held, 49, X, {0, 446, 30, 42}, 476, 170},
    {Show::main, 0, X, {538, 452, 32, 118}, 474, 206},
    {Show::main, 1, X, {510, 452, 28, 118}, 478, 206},
    {Show::main, 2, X, {482, 446, 28, 124}, 478, 206},
    {Show::main, 3, X, {604, 486, 42, 34}, 458, 210},
    {Show::main, 4, 7, {372, 436, 90, 84}, 416, 204},
    {Show::main, 5, X, {240, 422, 132, 130}, 384, 196},
    {Show::main, 6, X, {570, 420, 34, 125}, 474, 198},
    {Show::always, X, X, {104, 196, 136, 308}, 480, 74},
    {Show::held, 41, X, {460, 320, 28, 26}, 520, 114},
    {Show::not_held, 74, X, {240, 196, 100, 226}, 498, 110},
    {Show::held, 57, X, {128, 504, 112, 68}, 480, 314},
    {Show::held_and_not_held, 64, 74, {320, 128, 64, 28}, 508, 100},
    {Show::sub, 16, X, {384, 128, 20, 28}, 574, 168},
    {Show::sub, 17, 75, {460, 116, 22, 22}, 576, 172},
    {Show::sub, 18, X, {342, 390, 30, 26}, 568, 168},
    {Show::held, 55, X, {372, 368, 68, 68}, 498, 116},
    {Show::held, 43, X, {104, 168, 34, 28}, 516, 92},
    {Show::held, 60, X, {106, 504, 22, 22}, 576, 174},
    {Show::held, 62, X, {0, 488, 60, 54}, 500, 118},
    {Show::held, 39, X, {340, 368, 32, 22}, 584, 180},
    {Show::sub, 8, X, {604, 420, 16, 16}, 544, 178},
    {Show::sub, 9, X, {604, 436, 14, 20}, 544, 182},
    {Show::sub, 10, X, {462, 426, 20, 76}, 536, 152},
    {Show::sub, 11, X, {604, 456, 10, 24}, 540, 178},
    {Show::sub, 12, X, {482, 116, 22, 22}, 551, 183},
    {Show::sub, 13, X, {524, 56, 14, 24}, 548, 178},
    {Show::sub, 14, X, {484, 426, 14, 18}, 544, 178},
    {Show::sub, 15, X, {86, 452, 18, 56}, 550, 180},
    {Show::sub, 19, X, {498, 426, 12, 18}, 556, 185},
    {Show::use, 20, X, {716, 528, 42, 36}, 580, 170},
    {Show::use, 21, X, {640, 538, 38, 24}, 580, 182},
    {Show::use, 22, X, {678, 528, 38, 36}, 580, 178},
    {Show::use, 23, X, {632, 520, 14, 12}, 592, 184},
    {Show::use, 24, X, {778, 486, 40, 26}, 582, 174},
    {Show::use, 25, X, {730, 486, 24, 36}, 586, 162},
    {Show::use, 80, X, {754, 486, 24, 36}, 586, 162},
    {Show::use, 26, X, {436, 520, 26, 36}, 586, 164},
    {Show::use, 27, X, {678, 486, 52, 42}, 578, 156},
    {Show::use, 28, X, {604, 520, 26, 28}, 588, 172},
    {Show::use, 29, X, {60, 534, 32, 28}, 578, 156},
    {Show::use, 30, X, {462, 502, 18, 18}, 592, 180},
    {Show::use, 31, X, {646, 486, 32, 26}, 586, 174},
    {Show::use, 81, X, {646, 512, 32, 26}, 586, 174},
    {Show::use, 32, X, {440, 408, 36, 16}, 582, 184},
    {Show::use, 33, X, {372, 520, 64, 46}, 564, 166},
    {Show::use, 34, X, {62, 488, 24, 22}, 588, 186},
    {Show::use, 72, X, {60, 510, 36, 24}, 584, 174},
    {Show::use, 73, X, {102, 526, 26, 24}, 586, 182},
};
static_assert(sizeof figure / sizeof figure[0] == 56);

bool held(int16_t item)
{
    return inv_count(item) != 0;
}

// True when the choice stored in this byte is either of the piece's two ids. Main weapons 4 and 7
// share one picture this way.
bool choice_is(int32_t byte, const Piece& p)
{
    const uint8_t id = equipment_table[byte];
    return id == p.a || (p.b != X && id == p.b);
}

bool piece_shows(const Piece& p)
{
    switch (p.show) {
    case Show::always: return true;
    case Show::held: return held(p.a);
    case Show::not_held: return !held(p.a);
    case Show::held_and_not_held: return held(p.a) && !held(p.b);
    case Show::main: return choice_is(EQUIP_SLOT_MAIN_WEAPON, p);
    case Show::sub: return choice_is(EQUIP_SLOT_SUB_WEAPON, p);
    case Show::use: return choice_is(EQUIP_SLOT_USE_ITEM, p);
    }
    return false;
}

// The frame decoration: a frame around each column of groups, a slot frame
// under every slot and a strip between the groups of a column.
constexpr Cell CORNERS[4] = {{460, 20, 20, 20}, {500, 20, 20, 20}, {460, 60, 20, 20}, {500, 60, 20, 20}};
constexpr Cell EDGE_ACROSS = {480, 20, 20, 20};
constexpr Cell EDGE_DOWN = {460, 40, 20, 20};
constexpr Cell SLOT_FRAME = {408, 130, 40, 40};
struct Box {
    float x0, y0, x1, y1;
};
constexpr Box columns[2] = {{14, 54, 226, 380}, {226, 54, 446, 380}};
constexpr float separators[] = {116, 232, 316};  // below groups 0 and 1, and group 3 (x from its column)

void emit(SpriteRecord* s, const Cell& c, float x, float y, float z)
{
    sprite_set_uv_rect(s, c.x, c.y, c.w, c.h);
    sprite_emit_quad(s, x, y, z, 255, 0);
}

void emit_stretched(SpriteRecord* s, const Cell& c, float x, float y, float w, float h, float z)
{
    sprite_set_uv_keep_size(s, c.x, c.y, c.w, c.h);
    s->width = w;
    s->height = h;
    sprite_emit_quad(s, x, y, z, 255, 0);
}

// 5 + 10 + 15 + 30 + 5 = 65 with the present groups. It is summed from the table so that the batch
// size in draw_frames follows a change of group size.
uint32_t slot_count()
{
    uint32_t n = 0;
    for (const Group& g : groups)
        n += uint32_t(g.size);
    return n;
}

void draw_frames(float z)
{
    static SpriteRecord sheet;
    sprite_init_on_system_texture4(&sheet);
    sprite_bind_texture(&sheet);
    gx_set_blend_preset(BLEND_NORMAL);
    // Two boxes of 8 parts, one frame per slot and 3 strips: 16 + 65 + 3 = 84 quads, or 336
    // vertices.
    gx_begin(GX_QUADS, 4 * (2 * 8 + slot_count() + 3));
    for (const Box& b : columns) {
        emit(&sheet, CORNERS[0], b.x0, b.y0, z);
        emit(&sheet, CORNERS[1], b.x1 - 20.0f, b.y0, z);
        emit(&sheet, CORNERS[2], b.x0, b.y1 - 20.0f, z);
        emit(&sheet, CORNERS[3], b.x1 - 20.0f, b.y1 - 20.0f, z);
        emit_stretched(&sheet, EDGE_ACROSS, b.x0 + 20.0f, b.y0, b.x1 - b.x0 - 40.0f, 20.0f, z);
        emit_stretched(&sheet, EDGE_ACROSS, b.x0 + 20.0f, b.y1 - 20.0f, b.x1 - b.x0 - 40.0f, 20.0f, z);
        emit_stretched(&sheet, EDGE_DOWN, b.x0, b.y0 + 20.0f, 20.0f, b.y1 - b.y0 - 40.0f, z);
        emit_stretched(&sheet, EDGE_DOWN, b.x1 - 20.0f, b.y0 + 20.0f, 20.0f, b.y1 - b.y0 - 40.0f, z);
    }
    for (int32_t g = 0; g < MENU_ITEMS_GROUPS; g++)
        for (int32_t s = 0; s < groups[g].size; s++) {
            // The same place and pitches as the icons use, so frame and icon line up. Group 1,
            // slot 7 is column 2, row 1, and lands at x 24 + 80 = 104, y 136 + 50 = 186. Empty
            // slots get a frame too.
            const Place& p = places[g];
            emit(&sheet, SLOT_FRAME, p.icon_x + SLOT_PITCH_X * float(s % COLUMNS), p.icon_y + p.pitch * float(s / COLUMNS),
                 z);
        }
    for (int i = 0; i < 3; i++) {
        // The first two strips lie in the left box and the third in the right one, each 8 pixels
        // short of the box at both ends.
        const Box& b = columns[i < 2 ? 0 : 1];
        emit_stretched(&sheet, EDGE_ACROSS, b.x0 + 8.0f, separators[i], b.x1 - b.x0 - 16.0f, 4.0f, z);
    }
    gx_end();
}

// The glow behind the current main weapon, sub-weapon and use item: 10 px left
// of and above the slot's icon.
constexpr float glow_at[3][2] = {{14, 66}, {14, 126}, {14, 246}};

// Lights the chosen slot of groups 0 to 2 with additive blending, which is set back to normal
// afterwards. blink selects one of the 60-pixel cells stacked in the sheet.
void draw_choice_glow(int32_t blink, float z)
{
    static SpriteRecord sheet;
    sprite_init_on_system_texture4(&sheet);
    sprite_bind_texture(&sheet);
    gx_set_blend_preset(BLEND_ADD);
    sprite_set_uv_rect(&sheet, 560.0f, 120.0f + 60.0f * float(blink), 60.0f, 60.0f);
    gx_begin(GX_QUADS, 4 * 3);
    for (int32_t g = 0; g <= 2; g++) {
        const int32_t slot = equipment_table[groups[g].current_slot];
        // A group without a chosen item, or with a stored slot beyond its size, gets no glow. The
        // second test matters because the slot is a raw byte and would place the glow outside the
        // group.
        if (equipment_table[groups[g].current_id] == MENU_ITEMS_NONE || !in_group(g, slot))
            continue;
        sprite_emit_quad(&sheet, glow_at[g][0] + SLOT_PITCH_X * float(slot % COLUMNS),
                         glow_at[g][1] + places[g].pitch * float(slot / COLUMNS), z, 255, 0);
    }
    gx_end();
    gx_set_blend_preset(BLEND_NORMAL);
}

}  // namespace

// The one place that turns a group and slot into a byte of the table: group 2, slot 3 reads byte
// 29 + 3 = 32. A bad address or a missing table gives the same answer as an empty slot, so callers
// need no test of their own.
uint8_t menu_sel_item(int32_t group, int32_t slot)
{
    if (!in_group(group, slot) || !equipment_table)
        return MENU_ITEMS_NONE;
    return equipment_table[groups[group].first + slot];
}

// A group outside the range is placed as group 0, but the slot is not checked. Group 3, slot 12 is
// column 2, row 2, which gives x 234 + 80 = 314 and y 74 + 80 = 154.
void menu_sel_cursor_pos(int32_t group, int32_t slot, float* x, float* y)
{
    const Place& p = places[group < 0 || group >= MENU_ITEMS_GROUPS ? 0 : group];
    *x = p.cursor_x + SLOT_PITCH_X * float(slot % COLUMNS);
    *y = p.cursor_y + p.pitch * float(slot / COLUMNS);
}

// Searches the start slot's row or its column. A row is searched from the slot to the left and
// then to its right; a column upwards and then downwards. Despite the name, the mode decides which
// of the two it is.
int32_t menu_sel_search_rows(int32_t g, int32_t mode, int32_t s)
{
    if (!in_group(g, s))
        return NONE;
    const int32_t size = groups[g].size;
    if (mode == MENU_SEARCH_ROW) {
        const int32_t row = s / COLUMNS;
        // The test for i >= 0 is needed because -1 / 5 is 0 in C++, so slot -1 would otherwise
        // count as part of row 0.
        const auto in_row = [row](int32_t i) { return i >= 0 && i / COLUMNS == row; };
        const int32_t back = scan(g, s, -1, in_row);
        return back != NONE ? back : scan(g, s + 1, 1, in_row);
    }
    const int32_t up = scan(g, s, -COLUMNS, [](int32_t i) { return i >= 0; });
    return up != NONE ? up : scan(g, s + COLUMNS, COLUMNS, [size](int32_t i) { return i < size; });
}

// Finds the slot a move lands on, with the start slot as the first candidate. It looks straight
// along the direction first and then widens to neighbouring rows or columns, so a move can still
// reach an item that is not exactly in line. The search never leaves the group; move_cursor
// chooses which groups to try.
int32_t menu_sel_find_slot(int32_t d, int32_t g, int32_t s)
{
    if (!in_group(g, s))
        return NONE;
    const int32_t size = groups[g].size;
    const auto upward = [](int32_t i) { return i >= 0; };
    const auto downward = [size](int32_t i) { return i < size; };
    if (g == 0 || g == 4) {
        // The single-row groups are entered from one side: group 0 from below with up, group 4
        // from above with down. The opposite vertical direction finds nothing.
        const int32_t entry = g == 0 ? MENU_DIR_UP : MENU_DIR_DOWN;
        if (d == MENU_DIR_RIGHT)
            return scan(g, s, 1, downward);
        if (d == MENU_DIR_LEFT)
            return scan(g, s, -1, upward);
        if (d != entry)
            return NONE;
        // Takes the start or the nearest filled slot to its left, and only then looks right: from
        // slot 2 the order is 2, 1, 0, 3, 4.
        const int32_t back = scan(g, s, -1, upward);
        return back != NONE ? back : scan(g, s + 1, 1, downward);
    }
    // The bounds of the start slot's row, the end exclusive: slot 7 gives 5 and 10.
    const int32_t row_end = (s / COLUMNS + 1) * COLUMNS, row_start = s / COLUMNS * COLUMNS;
    int32_t found = NONE;
    switch (d) {
    case MENU_DIR_UP:
        found = scan(g, s, -COLUMNS, upward);
        // With nothing in the column, whole rows are searched, beginning with the start's own row.
        // Going up from slot 12 of group 3 tries 12, 7, 2, then row 2 as 12, 11, 10, 13, 14, then
        // row 1 from slot 7.
        for (int32_t i = s; found == NONE && i >= 0; i -= COLUMNS)
            found = menu_sel_search_rows(g, MENU_SEARCH_ROW, i);
        break;
    case MENU_DIR_DOWN:
        found = scan(g, s, COLUMNS, downward);
        for (int32_t i = s; found == NONE && i < size; i += COLUMNS)
            found = menu_sel_search_rows(g, MENU_SEARCH_ROW, i);
        break;
    case MENU_DIR_RIGHT:
        found = scan(g, s, 1, [row_end](int32_t i) { return i < row_end; });
        // With nothing left in the row, the columns from the start to the row's end are searched,
        // each upwards first. A sideways move can therefore end in another row.
        for (int32_t i = s; found == NONE && i < row_end; i++)
            found = menu_sel_search_rows(g, MENU_SEARCH_COLUMN, i);
        break;
    case MENU_DIR_LEFT:
        found = scan(g, s, -1, [row_start](int32_t i) { return i >= row_start; });
        for (int32_t i = s; found == NONE && i >= row_start; i--)
            found = menu_sel_search_rows(g, MENU_SEARCH_COLUMN, i);
        break;
    default:
        break;
    }
    return found;
}

// The slot to put the cursor on when it jumps into a group: the current choice, or the first
// filled slot when there is no usable choice. Groups 3 and 4, a missing table and an empty group
// all give NONE.
int32_t menu_sel_current_slot(int32_t g)
{
    if (g < 0 || g > 2 || !equipment_table)
        return NONE;
    const int32_t slot = equipment_table[groups[g].current_slot];
    if (equipment_table[groups[g].current_id] != MENU_ITEMS_NONE && slot != MENU_ITEMS_NONE && in_group(g, slot))
        return slot;
    return scan(g, 0, 1, [g](int32_t i) { return i < groups[g].size; });
}

// The cursor starts on the first slot whether or not it is filled. The item is set to none, so a
// draw that comes before the first input shows no help line.
void menu_items_enter(Task* m)
{
    m->work[MENU_ITEMS_WORK_GROUP] = 0;
    m->work[MENU_ITEMS_WORK_SLOT] = 0;
    m->work[MENU_ITEMS_WORK_ITEM] = MENU_ITEMS_NONE;
    menu_sel_cursor_pos(0, 0, &m->floats[MENU_FLOAT_CURSOR_X], &m->floats[MENU_FLOAT_CURSOR_Y]);
    menu_cursor_spawn(m, m->floats[MENU_FLOAT_CURSOR_X], m->floats[MENU_FLOAT_CURSOR_Y]);
}

// The move comes before confirm, so when both arrive in one frame the new slot is chosen. Moves
// wait until the cursor is idle, but confirm does not. After a cancel nothing more is touched.
void menu_items_input(Task* m)
{
    if (pressed(ACTION_CANCEL)) {
        menu_close(m);
        return;
    }
    if (menu_cursor_idle())
        move_cursor(m);
    if (pressed(ACTION_CONFIRM))
        confirm(m);
    // Taken last because both the move and the jump after a choice may have changed the slot.
    m->work[MENU_ITEMS_WORK_ITEM] = menu_sel_item(m->work[MENU_ITEMS_WORK_GROUP], m->work[MENU_ITEMS_WORK_SLOT]);
}

// Goes through the figure's table in order and draws the pieces whose condition holds now, so a
// new choice changes the figure at the next draw. No batch is opened here, so no quads need
// counting.
void menu_page0_draw_cells(Task*)
{
    static SpriteRecord sheet;
    sprite_init_on_system_texture4(&sheet);
    sprite_bind_texture(&sheet);
    gx_set_blend_preset(BLEND_NORMAL);
    const float z = depth();
    for (const Piece& p : figure) {
        if (!piece_shows(p))
            continue;
        sprite_set_uv_rect(&sheet, p.cell.x, p.cell.y, p.cell.w, p.cell.h);
        sprite_draw_quad(&sheet, p.x, p.y, z, 0);
    }
}

// The layers are built from back to front: figure, frames, glow, icons, then numbers and texts.
// The glow must come after the frames and before the icons to shine between them.
void menu_page0_draw(int32_t blink, Task* m)
{
    const float z = depth();
    menu_page0_draw_cells(m);
    draw_frames(z);
    draw_choice_glow(blink, z);

    // The icons, in one batch on the menu sheet: the sheet the item pop-up and
    // the shop cut the same icon cells from (on the item sheet those texels
    // are the pop-up's banner, the caption panel and the warp map's cells).
    static SpriteRecord icon_sheet;
    sprite_init_on_system_texture4(&icon_sheet);
    sprite_bind_texture(&icon_sheet);
    gx_set_blend_preset(BLEND_NORMAL);
    // The batch needs its vertex count up front, so the filled slots are counted first. This loop
    // and the drawing loop must use the same test, or the count and the quads would differ.
    uint32_t icons = 0;
    for (int32_t g = 0; g < MENU_ITEMS_GROUPS; g++)
        for (int32_t s = 0; s < groups[g].size; s++)
            icons += filled(g, s);
    if (icons > 0) {
        gx_begin(GX_QUADS, 4 * icons);
        for (int32_t g = 0; g < MENU_ITEMS_GROUPS; g++)
            for (int32_t s = 0; s < groups[g].size; s++)
                if (filled(g, s)) {
                    const Place& p = places[g];
                    menu_draw_item_icon(&icon_sheet, p.icon_x + SLOT_PITCH_X * float(s % COLUMNS),
                                        p.icon_y + p.pitch * float(s / COLUMNS), z, menu_sel_item(g, s));
                }
        gx_end();
    }
    // The two counters on the item sheet.
    SpriteRecord* items = &m->sprite;
    // The menu sheet was bound for the icons, so the menu's own sprite has to be bound again
    // before the digits. The batch below holds two numbers of three digits each.
    sprite_bind_texture(items);
    gx_begin(GX_QUADS, 4 * 6);
    hud_draw_number3(548.0f, 58.0f, z, inv_count(ITEM_COINS), items);
    hud_draw_number3(596.0f, 58.0f, z, inv_count(ITEM_LIFE), items);
    gx_end();

    // The group titles.
    static constexpr float titles[6][2] = {{26, 60}, {26, 120}, {26, 240}, {238, 60}, {238, 320}, {29, 385}};
    // The texts are drawn with the subtract stage, and the add stage is put back afterwards for
    // the sprites that follow.
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    text_set_colour(0, 0, 0, 0);
    for (int line = 0; line < 6; line++)
        text_draw_in_box(text_get_line(4, line), nullptr, 640, 480, titles[line][0], titles[line][1], z, 12.0f);
    gx_set_texture_stage_preset(STAGE_ADD);

    // The sub-weapons' ammunition.
    for (int32_t s = 0; s < groups[1].size; s++) {
        const uint8_t id = menu_sel_item(1, s);
        if (id == MENU_ITEMS_NONE)
            continue;
        // 14 pixels right of and 32 below the icon's corner, which puts the number along the
        // icon's lower edge. The 50 has to match the row pitch of group 1.
        const float x = 38.0f + SLOT_PITCH_X * float(s % COLUMNS), y = 168.0f + 50.0f * float(s / COLUMNS);
        // Item 15 shows two inventory counts, those of items 114 and 116, so it has its own
        // branch. The others show a single number, and a negative ammunition count means that none
        // is drawn.
        if (id == 15) {
            sprite_bind_texture(items);
            gx_begin(GX_QUADS, 4 * 3);
            hud_draw_number(x, y, z, inv_count(114), inv_count(116), items);
            gx_end();
        } else if (const int32_t ammo = inv_ammo_count(id); ammo >= 0) {
            menu_draw_number3(items, x, y, z, ammo);
        }
    }

    // The item stored by the last input, so the help line belongs to the slot where that input
    // left the cursor.
    const int32_t under = m->work[MENU_ITEMS_WORK_ITEM];
    if (under != MENU_ITEMS_NONE) {
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        menu_draw_help_line(text_get_line(2, under), z);
        gx_set_texture_stage_preset(STAGE_ADD);
    }
}
