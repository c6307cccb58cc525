// Guardian 3's map rooms, hall gate values and picture.
#include "support/demo/guardian3.h"

#include <algorithm>

#include "support/demo/writers.h"

namespace {

constexpr int TILE = 20, SHEET_COLUMNS = 50, ROWS = 24, COLUMNS = 32;
constexpr int CELL_Y = DEMO_GUARDIAN3_RAFT_CELL_Y, CELL_STEP = 64;
// Tile ids on the guardian picture.
enum : uint16_t {
    WATER = 0,   // 0..3
    FOAM = 4,
    GLINT = 5,   // special
    STONE = 10,  // 10..13
    MOSS = 14,   // special
    ROOF = 20,   // 20, 21
    LAMP = 22,   // additive
    GATE = 30,   // 30..32
    OPENING = 33,
    CELL_SOLID = 0x80,
    KIND_ALPHA = 0x0800,
    KIND_ADD = 0x1000,
    KIND_SPECIAL = 0x1800,
    MIRROR = 0x2000,
    // The area sheet's floor and wall, for the entrance.
    AREA_FLOOR = 51,
    AREA_WALL = 52,
};
enum : uint16_t {
    SET_BODY = 275,
    FIRST_CELL = 41,
    SPIT = 41,
    DROP = 43,
    COLUMN = 44,
    WAVE_FIRST = 45,
    WAVE_SECOND = 46,
    RAFT_FIRST = 47,
    RAFT_LAST = 53,
    WAKE = 54,
    GLOW_FIRST = 55,
    GLOW_LAST = 58,
    // The body's own cells, apart from the ones the ride's effects draw.
    TAIL = 59,
    TRUNK = 60,
    HEAD = 61,
    FIN = 62,
    WEAK_OPEN = 63,
    WEAK_SHUT = 64,
    CHARGE = 65,
    LAST_CELL = 65,
};
// Cells 41..58, the ride's effects, lie in a row at y 200 (57 and 58 wrap to
// the row under it); the body's cells are sized to the boxes the engine sets
// about their parts, in a row of their own at y 328. The head is large: drawn
// about the weak point, a little toward the tail and below it, it shows the
// whole of the box that hurts to touch about the weak point, which lies there
// (the depth draws the body a little toward the screen's middle of where it is
// struck).
constexpr int ROW_CELLS = 16, SECOND_ROW_Y = CELL_Y + CELL_STEP;
struct CellRect {
    int x, y, w, h;
};
constexpr CellRect body_cells[] = {
    {0, 328, 80, 80},                                                // tail
    {96, 328, 100, 80},                                              // trunk
    {208, 328, 104, 132},                                            // head
    {320, 328, 80, 80},                                              // fin
    {416, 328, DEMO_GUARDIAN3_WEAK_CELL, DEMO_GUARDIAN3_WEAK_CELL},  // weak point open
    {480, 328, DEMO_GUARDIAN3_WEAK_CELL, DEMO_GUARDIAN3_WEAK_CELL},  // weak point shut
    {544, 328, 40, 40},                                              // charge
};
constexpr int cell_x(int c)
{
    return c >= TAIL ? body_cells[c - TAIL].x : (c - FIRST_CELL) % ROW_CELLS * CELL_STEP;
}
constexpr int cell_y(int c)
{
    return c >= TAIL ? body_cells[c - TAIL].y : c - FIRST_CELL < ROW_CELLS ? CELL_Y : SECOND_ROW_Y;
}
// The raft's cells: each riding cell as wide as puts its planks, 44 pixels of
// them, from 22 left of the raft's place to 22 right of it where the engine
// draws it (51 at x - 35, or mirrored at x - 25; 52 at x - 27; 53 at x - 28);
// the landing's cells, drawn mid-screen, are planks end to end.
struct RaftInk {
    int w, left, right;
};
constexpr RaftInk raft_ink[RAFT_LAST - RAFT_FIRST + 1] = {{60, 0, 60}, {60, 0, 60}, {60, 0, 60}, {60, 0, 60},
                                                          {60, 13, 57}, {54, 5, 49}, {56, 6, 50}};
// The raft seen a little from above: its deck, 10 rows, and under it the logs'
// front, 6, drawn so that the feet of a player standing on it (on its box, 10
// pixels under the raft's place) are on the deck, 2 rows short of its front
// edge, as the engine draws each cell: 47 from the raft's place, 48..50 from 18
// above it, 51..53 from 10 above it. Above the deck the cell is clear.
constexpr int RAFT_FEET_BELOW = 10, RAFT_DECK = 10, RAFT_FRONT = 6, RAFT_DECK_TO_FEET = 8;
constexpr int raft_cell_above[RAFT_LAST - RAFT_FIRST + 1] = {0, 18, 18, 18, 10, 10, 10};
// The row of cell c that the feet stand on.
constexpr int raft_feet_row(int c)
{
    return raft_cell_above[c - RAFT_FIRST] + RAFT_FEET_BELOW;
}
constexpr bool raft_cell(int c)
{
    return c >= RAFT_FIRST && c <= RAFT_LAST;
}
// Cell c's size: the raft's planks are low, the orb's glows small.
constexpr int cell_width(int c)
{
    return c >= TAIL         ? body_cells[c - TAIL].w
           : raft_cell(c)    ? raft_ink[c - RAFT_FIRST].w
           : c >= GLOW_FIRST ? 40
                             : CELL_STEP - 4;
}
constexpr int cell_height(int c)
{
    if (c >= TAIL)
        return body_cells[c - TAIL].h;
    if (raft_cell(c))
        return DEMO_GUARDIAN3_RAFT_CELL_H;
    return c >= GLOW_FIRST ? 40 : CELL_STEP - 4;
}
static_assert(cell_x(WEAK_OPEN) == DEMO_GUARDIAN3_WEAK_CELL_X && cell_y(WEAK_OPEN) == DEMO_GUARDIAN3_WEAK_CELL_Y &&
              cell_width(WEAK_OPEN) == DEMO_GUARDIAN3_WEAK_CELL);

MapRoomDesc room_of(const MapRoomDesc& model, uint8_t header, int w, int h, int planes = 1)
{
    MapRoomDesc room = model;
    room.header = header;
    room.layers = {MapLayerDesc{uint16_t(w), uint16_t(h), uint8_t(planes),
                                std::vector<uint16_t>(size_t(w) * size_t(h) * size_t(planes), 0)}};
    return room;
}

void put(MapRoomDesc& room, int plane, int c, int r, uint16_t word)
{
    MapLayerDesc& l = room.layers[0];
    l.tiles[size_t(plane) * l.width * l.height + size_t(r) * l.width + size_t(c)] = word;
}

// The entrance: a stone lintel, the banks on both sides of the channel's mouth
// with their edge stones on row 19, and in room 1 the bank the raft came from;
// the channel itself is left open for the corridor behind.
MapRoomDesc entrance(const MapRoomDesc& model, int n)
{
    MapRoomDesc room = room_of(model, 0, COLUMNS, ROWS, 2);
    // The bank the player enters on, level with the raft's top (y 380).
    if (n == 0 && room.coll_width >= 64 && room.coll_height >= 48)
        map_fill_cells(room, 0, 38, 64, 48, CELL_SOLID);
    for (int c = 0; c < COLUMNS; c++)
        for (int r = 0; r < ROWS; r++) {
            const bool bank = n == 0 ? c < 6 || c >= 26 : c < 20;
            if (r < 3 || (bank && r >= 8 && r != 19))
                put(room, 0, c, r, uint16_t(KIND_ALPHA | AREA_WALL));
            else if (r == 19 && bank)
                put(room, 1, c, r, uint16_t(KIND_ALPHA | AREA_FLOOR));
        }
    return room;
}

void paint(std::vector<uint8_t>& px, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            uint8_t* p = &px[(size_t(y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x)) * 4];
            const bool edge = x == x0 || y == y0;
            p[0] = uint8_t(edge ? r / 2 : r);
            p[1] = uint8_t(edge ? g / 2 : g);
            p[2] = uint8_t(edge ? b / 2 : b);
            p[3] = a;
        }
}

// Cell c as a ring of light filling it: a rim `rim` texels thick, tinted
// (r, g, b), about a middle that is clear or, every `specks` texels (0: none),
// dotted with dimmer specks, with a white glint of `glint` texels high on its
// left. The splashes and the orb's sparks are added onto the screen in front
// of the player on the raft, stretched to many times their cell: solid, they
// washed the figure out to their own pale light for many frames at a time.
// As rings, they still show where the water and the sparks fly, and the
// player shows through their middles.
enum : int { SPECK_SHADE_PERCENT = 60, SPLASH_RIM = 3, SPLASH_SPECKS = 6, SPLASH_GLINT = 4, SPARK_RIM = 4 };
void paint_ring(std::vector<uint8_t>& px, int c, uint8_t r, uint8_t g, uint8_t b, int rim, int specks, int glint)
{
    const int x0 = cell_x(c), y0 = cell_y(c), w = cell_width(c), h = cell_height(c);
    const float hx = float(w) / 2.0f, hy = float(h) / 2.0f;
    const float ix = hx - float(rim), iy = hy - float(rim);
    const auto put = [&](int x, int y, int percent) {
        uint8_t* p = &px[(size_t(y0 + y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x0 + x)) * 4];
        p[0] = uint8_t(r * percent / 100), p[1] = uint8_t(g * percent / 100), p[2] = uint8_t(b * percent / 100);
        p[3] = percent > 0 ? 255 : 0;
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float dx = float(x) + 0.5f - hx, dy = float(y) + 0.5f - hy;
            const bool inside = dx * dx / (hx * hx) + dy * dy / (hy * hy) <= 1.0f;
            const bool in_rim = inside && dx * dx / (ix * ix) + dy * dy / (iy * iy) > 1.0f;
            const bool speck = inside && specks > 0 && x % specks == specks / 2 && y % specks == specks / 2;
            put(x, y, in_rim ? 100 : speck ? SPECK_SHADE_PERCENT : 0);
        }
    for (int y = 0; y < glint; y++)
        for (int x = 0; x < glint; x++) {
            uint8_t* p = &px[(size_t(y0 + h / 4 + y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x0 + w / 4 + x)) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
}

constexpr DemoGuardian3Cell picture_cell(int c)
{
    return {int16_t(cell_x(c)), int16_t(cell_y(c)), int16_t(cell_width(c)), int16_t(cell_height(c))};
}

}  // namespace

const std::array<DemoGuardian3Cell, 5> demo_guardian3_body_cells = {
    picture_cell(TAIL), picture_cell(TRUNK), picture_cell(HEAD), picture_cell(FIN), picture_cell(WEAK_SHUT)};

const std::array<DemoGuardian3Cell, 2> demo_guardian3_splash_cells = {picture_cell(DROP), picture_cell(COLUMN)};
const std::array<DemoGuardian3Cell, 4> demo_guardian3_orb_cells = {picture_cell(GLOW_FIRST), picture_cell(GLOW_FIRST + 1),
                                                                   picture_cell(GLOW_FIRST + 2), picture_cell(GLOW_LAST)};

const std::array<DemoGuardian3RaftCell, 7> demo_guardian3_raft_cells = [] {
    std::array<DemoGuardian3RaftCell, 7> cells{};
    for (int c = RAFT_FIRST; c <= RAFT_LAST; c++)
        cells[size_t(c - RAFT_FIRST)] = {picture_cell(c), int16_t(raft_ink[c - RAFT_FIRST].left),
                                         int16_t(raft_ink[c - RAFT_FIRST].right)};
    return cells;
}();

std::vector<uint8_t> demo_guardian3_picture()
{
    std::vector<uint8_t> px;
    demo_guardian_picture_tint(px, 0, 0, 0);
    const auto tile = [&](int id, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        paint(px, id % SHEET_COLUMNS * TILE, id / SHEET_COLUMNS * TILE, TILE, TILE, r, g, b, a);
    };
    for (int i = 0; i < 4; i++)
        tile(WATER + i, 20, uint8_t(70 + i * 12), uint8_t(140 + i * 15));
    tile(FOAM, 150, 190, 220);
    tile(GLINT, 120, 200, 255, 160);
    for (int i = 0; i < 4; i++)
        tile(STONE + i, uint8_t(110 + i * 10), uint8_t(100 + i * 8), uint8_t(80 + i * 6));
    tile(MOSS, 60, 140, 60, 200);
    tile(ROOF, 70, 60, 60);
    tile(ROOF + 1, 80, 70, 66);
    tile(LAMP, 255, 210, 120);
    for (int i = 0; i < 3; i++)
        tile(GATE + i, uint8_t(150 + i * 20), uint8_t(120 + i * 15), 90);
    tile(OPENING, 255, 255, 230);
    // The ride's effects water-pale, the spit a sickly green, the raft's
    // planks brown, the orb's glows yellow to orange.
    const auto cell = [&](int c, uint8_t r, uint8_t g, uint8_t b) {
        paint(px, cell_x(c), cell_y(c), cell_width(c), cell_height(c), r, g, b, 255);
    };
    cell(SPIT, 150, 210, 90);
    for (int c : {int(WAVE_FIRST), int(WAVE_SECOND), int(WAKE)})
        cell(c, 150, 200, 230);
    // The drop and the column: a water-pale rim, sparse specks of spray.
    for (int c : {int(DROP), int(COLUMN)})
        paint_ring(px, c, 170, 215, 240, SPLASH_RIM, SPLASH_SPECKS, SPLASH_GLINT);
    // The raft's planks, clear beside them and above the deck: the deck's logs
    // lighter, a seam between each two, and their darker front under it.
    for (int c = RAFT_FIRST; c <= RAFT_LAST; c++) {
        const RaftInk& ink = raft_ink[c - RAFT_FIRST];
        paint(px, cell_x(c), cell_y(c), cell_width(c), cell_height(c), 0, 0, 0, 0);
        const int deck = std::max(raft_feet_row(c) - RAFT_DECK_TO_FEET, 0);
        const int front = std::min(deck + RAFT_DECK, cell_height(c));
        const int bottom = std::min(front + RAFT_FRONT, cell_height(c));
        const uint8_t red = uint8_t(150 + (c - RAFT_FIRST) * 6);
        paint(px, cell_x(c) + ink.left, cell_y(c) + deck, ink.right - ink.left, front - deck, red, 100, 50, 255);
        for (int x = ink.left + 7; x < ink.right - 2; x += 8)
            paint(px, cell_x(c) + x, cell_y(c) + deck + 1, 1, front - deck - 1, 90, 55, 25, 255);
        if (bottom > front)
            paint(px, cell_x(c) + ink.left, cell_y(c) + front, ink.right - ink.left, bottom - front, 95, 55, 25, 255);
    }
    for (int c = GLOW_FIRST; c <= GLOW_LAST; c++)
        paint_ring(px, c, 255, uint8_t(140 + (c - GLOW_FIRST) * 30), 60, SPARK_RIM, 0, 0);
    // The body dull purple, so that the red the engine adds to a struck body
    // shows; its weak point a bright green eye (yellow while it flashes), shut
    // (body-coloured, a dark slit across it) while the body is out of reach.
    cell(TAIL, 90, 50, 110);
    cell(TRUNK, 100, 55, 120);
    cell(HEAD, 110, 60, 130);
    cell(FIN, 80, 45, 100);
    cell(WEAK_OPEN, 40, 235, 60);
    cell(WEAK_SHUT, 110, 60, 130);
    paint(px, cell_x(WEAK_SHUT) + 4, cell_y(WEAK_SHUT) + 18, cell_width(WEAK_SHUT) - 8, 8, 30, 15, 40, 255);
    cell(CHARGE, 255, 150, 60);
    return px;
}

std::vector<MapRoomDesc> demo_guardian3_rooms(const MapRoomDesc& model)
{
    std::vector<MapRoomDesc> rooms;
    rooms.push_back(entrance(model, 0));
    rooms.push_back(entrance(model, 1));
    // The roof: dark beams and a lamp every eleventh column.
    MapRoomDesc roof = room_of(model, 1, 44, 2);
    for (int c = 0; c < 44; c++)
        for (int r = 0; r < 2; r++)
            put(roof, 0, c, r, c % 11 == 5 && r == 1 ? uint16_t(KIND_ADD | LAMP) : uint16_t(KIND_ALPHA | (ROOF + r)));
    rooms.push_back(roof);
    // The water: foam on its first row, a glint here and there on a second
    // plane. Three rows are enough: each row's water reaches under the next
    // nearer row's, and the nearest row's runs past the screen's foot. Every
    // row of the corridor draws its water, so each tile row spared is 30 x 44
    // quads fewer a frame.
    MapRoomDesc water = room_of(model, 1, 44, 3, 2);
    for (int c = 0; c < 44; c++)
        for (int r = 0; r < 3; r++) {
            put(water, 0, c, r, uint16_t(KIND_ALPHA | (r == 0 ? FOAM : WATER + (c + r) % 4)));
            if (r == 2 && c % 11 == 2)
                put(water, 1, c, r, uint16_t(KIND_SPECIAL | GLINT));
        }
    rooms.push_back(water);
    // The walls: two columns of stone with moss low down, the right one mirrored.
    for (int side = 0; side < 2; side++) {
        MapRoomDesc wall = room_of(model, 1, 2, 16);
        for (int r = 0; r < 16; r++)
            for (int c = 0; c < 2; c++)
                put(wall, 0, c, r,
                    r >= 13 && c == side ? uint16_t(KIND_SPECIAL | MOSS)
                                         : uint16_t(KIND_ALPHA | (STONE + (c + r) % 4) | (side == 0 ? MIRROR : 0)));
        rooms.push_back(wall);  // room 4 the right wall, room 5 the left
    }
    // The channel's end: a post (6) and a gate with a bright opening (7).
    MapRoomDesc post = room_of(model, 1, 2, 8);
    for (int c = 0; c < 2; c++)
        for (int r = 0; r < 8; r++)
            put(post, 0, c, r, uint16_t(KIND_ALPHA | (GATE + r % 3)));
    rooms.push_back(post);
    MapRoomDesc gate = room_of(model, 1, 15, 8);
    for (int c = 0; c < 15; c++)
        for (int r = 0; r < 8; r++) {
            const bool opening = c >= 5 && c < 10 && r >= 3;
            put(gate, 0, c, r, opening ? uint16_t(KIND_ADD | OPENING) : uint16_t(KIND_ALPHA | (GATE + (c + r) % 3)));
        }
    rooms.push_back(gate);
    return rooms;
}

// The body: a fish-like figure about the model's origin (170, 190), the tail
// (part 1) behind, a fin (part 2) under it, the trunk (part 8), the head (3)
// with the weak point (part 22) low at its front, and in the hover the charge
// glow (part 32) at the mouth, in front of the weak point. Every sequence has
// eight keys in which the tail flexes a little; the weak point holds still on
// the head, low enough that a jump from the raft brings the blade to it while
// the body hovers. The weak point is smaller than the box that takes the blows
// about it, so that all of it lies in the box wherever the depth draws the body.
// It shows open only in the sequences that bring the body up near the front
// (the rise, the hover and the dive), where it takes blows once above the
// water; in the leaps and the skim, far down the channel, and as it falls
// beaten, it is shut. Risen on either side of the channel the head faces its
// middle, where the raft is, and leaping it faces the way it goes: the even
// sequences but the skim (the leap from the right bank, the rise, hover and
// dive there, and the fall after one of them) face left, mirrored about the
// origin.
struct BodyPart {
    uint8_t id;
    uint16_t cell;
    int16_t x, y;
};
constexpr BodyPart body_parts[] = {{1, TAIL, 60, 206},  {8, TRUNK, 140, 216},    {3, HEAD, 230, 240},
                                   {2, FIN, 150, 266},  {22, WEAK_OPEN, 245, 226}, {32, CHARGE, 287, 226}};
constexpr int BODY_SEQUENCES = 11, BODY_KEYS = 8;
constexpr int ORIGIN_X = 170;
// The skim (sequence 10) is drawn 1.75 times as large about another point, far
// down the channel: its parts are moved so that the fish shows there on the
// water, its mouth (where the charge glow sits in the hover) where the spits
// it throws start from.
constexpr int SKIM = 10, SKIM_SHIFT_X = -119, SKIM_SHIFT_Y = -192;
// Sequences 2..7: the rise, the hover and the dive; 4 and 5 the hover.
bool near_front(int seq)
{
    return seq >= 2 && seq <= 7;
}
bool hover(int seq)
{
    return seq == 4 || seq == 5;
}
bool faces_left(int seq)
{
    return seq % 2 == 0 && seq != SKIM;
}

MddFileDesc demo_guardian3_set()
{
    MddFileDesc d;
    for (int c = 0; c <= LAST_CELL; c++) {
        const int k = c < FIRST_CELL ? FIRST_CELL : c;
        d.cells.push_back({int16_t(cell_x(k)), int16_t(cell_y(k)), int16_t(cell_width(k)), int16_t(cell_height(k)), {}});
    }
    for (int q = 0; q < BODY_SEQUENCES; q++) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < BODY_KEYS; k++) {
            MddKeySpec key{2, 4, {}};
            const int flex = (k % 4 < 2 ? k % 4 : 4 - k % 4) * 6;
            for (const BodyPart& b : body_parts) {
                if (b.id == 32 && !hover(q))
                    continue;
                MddPartSpec p{};
                p.id = b.id;
                p.cell = b.id == 22 && !near_front(q) ? uint16_t(WEAK_SHUT) : b.cell;
                p.x = int16_t((faces_left(q) ? 2 * ORIGIN_X - b.x : b.x) + (q == SKIM ? SKIM_SHIFT_X : 0));
                p.y = int16_t(b.y + (b.id == 1 ? flex : 0) + (q == SKIM ? SKIM_SHIFT_Y : 0));
                key.parts.push_back(p);
            }
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

void demo_guardian3(DemoGuardian& g)
{
    g.set(SET_BODY, demo_guardian3_set());
    if (g.picture)
        *g.picture = demo_guardian3_picture();
    if (g.map && !g.map->rooms.empty())
        g.map->rooms = demo_guardian3_rooms(g.map->rooms[0]);
    if (g.hall && g.hall->coll_width >= 64) {
        // A raised floor level with the raft's top, the gate on it: the raft
        // comes in at x 384 and carries the player by its middle, 59 pixels
        // either way.
        map_fill_cells(*g.hall, 24, 38, 40, 44, CELL_SOLID);
        map_fill_tiles(g.hall->layers[0], 0, 12, 19, 20, 22, uint16_t(KIND_ALPHA | AREA_FLOOR));
        g.gate->x_units = DEMO_GUARDIAN3_GATE_X / 20;
        g.gate->y_units = DEMO_GUARDIAN3_GATE_Y / 20;
        for (size_t half : {2u, 6u})
            g.gate->params[24 + half] = DEMO_GUARDIAN3_RETURN_TILE;
    }
    for (int i = 0; i < DEMO_GUARDIAN3_PARAMS; i++)
        g.gate->params[size_t(1 + i)] = demo_guardian3_params[i];
}
