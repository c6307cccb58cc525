// Guardian 2's map rooms, hall gate values and picture.
#include "support/demo/guardian2.h"

#include <cmath>
#include <string>

#include "guardians/guardian2/guardian2.h"
#include "support/demo/writers.h"

namespace {

constexpr int TILE = 20, ROWS = 24, SHEET_COLUMNS = 50;
constexpr int FIGURE_Y = DEMO_GUARDIAN2_FIGURE_Y, CELL = DEMO_GUARDIAN2_CELL, CELL_STEP = DEMO_GUARDIAN2_CELL_STEP;
// Tile ids on the sheet (row 0: scenes, row 1: the strip).
enum : uint16_t {
    SKY = 0,       // 0..5: the far scenes' bands
    HILL = 6,      // 6..9
    GROUND = 50,   // 50..53: the strip's floor
    GLOW = 54,     // its glowing top
    KIND_ALPHA = 0x0800,
    KIND_ADD = 0x1000,
};
// Figure cells on the picture (x = CELL_STEP x n, y = FIGURE_Y).
enum : uint16_t {
    LEG_CELL = DEMO_GUARDIAN2_LEG_CELL,
    BODY_CELL = DEMO_GUARDIAN2_BODY_CELL,
    NECK_CELL = 2,
    HEAD_CELL = DEMO_GUARDIAN2_HEAD_CELL,
    JAW_CELL = DEMO_GUARDIAN2_SHUT_CELL,
    FIGURE_CELLS = 5,
    // The head's own: the gaping mouth and the spit's flash at it.
    OPEN_CELL = DEMO_GUARDIAN2_OPEN_CELL,
    SPOUT_CELL = 6,
};

MddCellDesc figure_cell(int n)
{
    return {int16_t(n * CELL_STEP), int16_t(FIGURE_Y), CELL, CELL, {}};
}

// The body set's own cells: 0..4 the figure, 62..69 the flying spit, 70 unused,
// 71 the flame, 72 and 73 the board.
std::vector<MddCellDesc> body_cells()
{
    std::vector<MddCellDesc> cells;
    for (int c = 0; c < 74; c++) {
        if (c < FIGURE_CELLS)
            cells.push_back(figure_cell(c));
        else if (c >= 62 && c <= 69)
            cells.push_back({int16_t((c - 62) * CELL_STEP), int16_t(FIGURE_Y + CELL_STEP), CELL, CELL, {}});
        else if (c == 71)
            cells.push_back({int16_t(8 * CELL_STEP), int16_t(FIGURE_Y + CELL_STEP), 122, 40, {}});
        else if (c == 72 || c == 73)
            cells.push_back({int16_t((c - 72) * CELL_STEP), int16_t(FIGURE_Y + 2 * CELL_STEP), 48, 32, {}});
        else
            cells.push_back(figure_cell(0));
    }
    return cells;
}

MddSequenceSpec sequence(int keys, uint8_t duration, int parts, void (*place)(int id, int seq, int key, MddPartSpec&),
                         int seq)
{
    MddSequenceSpec s{true, {}};
    for (int k = 0; k < keys; k++) {
        MddKeySpec key{duration, duration, {}};
        for (int id = 0; id < parts; id++) {
            MddPartSpec p{};
            p.id = uint8_t(id);
            place(id, seq, k, p);
            key.parts.push_back(p);
        }
        s.keys.push_back(key);
    }
    return s;
}

// The legs: four legs of three parts each and the hip (0), which carries the
// body at (170, 150) less its own place; a stride rocks them.
void place_leg(int id, int seq, int key, MddPartSpec& p)
{
    p.cell = LEG_CELL;
    if (id == 0) {
        p.x = 200;
        p.y = int16_t(300 + (seq == 1 ? key * 20 : key % 2 * 4));
        return;
    }
    const int leg = (id - 1) / 3, joint = (id - 1) % 3;
    const float swing = std::sin(float(key) * 0.45f + float(leg) * 1.6f) * 18.0f;
    p.x = int16_t(110 + leg * 55 + int(swing) * joint / 2);
    p.y = int16_t(330 + joint * 40 + (seq == 1 ? key * 25 : 0));
}

// The body: a row of segments; part 16 the neck, where the head hangs (160, 160).
void place_body(int id, int seq, int key, MddPartSpec& p)
{
    p.cell = id == 16 ? NECK_CELL : BODY_CELL;
    // The stances 0, 1 and 2 follow the floor's high, middle and low levels, a
    // hundred pixels apart: landed while the view shows the low level (where the
    // chase starts), each holds the mouth a little over the player's floor,
    // within a swing's reach.
    const int lift = seq <= 2 ? (1 - seq) * 100 : 0;
    if (seq == 5 || seq == 6) {
        // The entry and the leap: the whole beast in one figure.
        p.x = int16_t(150 + id % 6 * 28);
        p.y = int16_t(40 + id / 6 * 60 + key % 2 * 6 - (seq == 6 ? key * 10 : 0));
        return;
    }
    if (seq == 3) {
        p.x = int16_t(150 + id % 6 * 28);
        p.y = int16_t(250 + id / 6 * 60);
        return;
    }
    if (id == 16) {
        p.x = 270;
        p.y = int16_t(150 - lift + key % 2 * 3);
        return;
    }
    p.x = int16_t(40 + id % 8 * 28);
    p.y = int16_t(140 - lift + id / 8 * 36 + (seq == 4 ? key * 30 : key % 2 * 3));
}

// The keys of each head sequence where the mouth gapes: at rest (0) always; in
// the spit (1) at its start, while it fires and at its end; in the bite (2) as
// it opens and at its end; never as the head falls (3). A gaping mouth is the
// one place a blade wounds it, so it shows its glowing inside then and a
// closed jaw otherwise.
bool gaping(int seq, int key)
{
    switch (seq) {
    case 0: return true;
    case 1: return key == 0 || (key >= 5 && key <= 7) || key == 11;
    case 2: return key == 0 || key == 1 || key == 4;
    default: return false;
    }
}

// The head: a skull (3..8), the mouth 1 and the spout 9 in it.
void place_head(int id, int seq, int key, MddPartSpec& p)
{
    p.cell = id == 1 ? (gaping(seq, key) ? OPEN_CELL : JAW_CELL) : id == 9 ? SPOUT_CELL : HEAD_CELL;
    const int open = seq == 1 ? (key >= 5 && key <= 7 ? 16 : 0) : seq == 2 ? key * 6 : 0;
    const int fall = seq == 3 ? key * 30 : 0;
    if (id == 1 || id == 9) {
        p.x = int16_t(200 + (seq == 2 ? key * 12 : 0));
        p.y = int16_t(175 + open + fall);
        p.angle = uint16_t(id == 9 ? 10 + open : 0);
        return;
    }
    p.x = int16_t(140 + id % 4 * 26 + (seq == 2 ? key * 12 : 0));
    p.y = int16_t(130 + id / 4 * 22 + fall);
}

MddFileDesc set_of(std::vector<MddCellDesc> cells, std::vector<MddSequenceSpec> sequences)
{
    MddFileDesc d;
    d.cells = std::move(cells);
    d.sequences = std::move(sequences);
    return d;
}

// A scene room of one screen: room 1 the sky behind everything, 2..7 ridges
// of hills farther or nearer, 8 the tufts before the room, 10..12 the cliff
// walls the view sinks past.
MapRoomDesc scene_room(const MapRoomDesc& model, int n)
{
    MapRoomDesc room = model;
    room.header = 1;  // drawn from the guardian picture
    MapLayerDesc layer{32, ROWS, 1, std::vector<uint16_t>(size_t(32) * ROWS, 0)};
    const auto put = [&](int c, int r, uint16_t id) {
        layer.tiles[size_t(r) * 32 + size_t(c)] = uint16_t(KIND_ALPHA | id);
    };
    for (int c = 0; c < 32; c++) {
        if (n == 1) {
            for (int r = 0; r < ROWS; r++)
                put(c, r, uint16_t(SKY + r * 6 / ROWS));
        } else if (n <= 7) {
            const int top = 6 + int(std::lround(std::sin(float(c) * 0.35f + float(n) * 1.7f) * 2.5f));
            for (int r = top; r < top + 4 + n / 2; r++)
                put(c, r, uint16_t(r == top ? HILL + n % 4 : SKY + (n + r) % 6));
        } else if (n == 8) {
            if (c % 5 < 2)
                put(c, ROWS - 1, uint16_t(HILL + c % 4));
        } else if (c < n - 7 || c >= 39 - n) {
            for (int r = 0; r < ROWS; r++)
                put(c, r, uint16_t(HILL + (r + n) % 4));
        }
    }
    room.layers = {layer};
    return room;
}

void paint_picture(std::vector<uint8_t>& px)
{
    demo_guardian_picture_tint(px, 0, 0, 0);
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 0;
    const auto tile = [&](int id, uint8_t r, uint8_t g, uint8_t b) {
        demo_guardian_picture_paint(px, id % SHEET_COLUMNS * TILE, id / SHEET_COLUMNS * TILE, TILE, TILE, r, g, b, false);
    };
    static const uint8_t sky[6][3] = {{40, 50, 90}, {50, 60, 100}, {60, 70, 110},
                                      {70, 60, 100}, {80, 70, 90},  {60, 80, 80}};
    for (int i = 0; i < 6; i++)
        tile(SKY + i, sky[i][0], sky[i][1], sky[i][2]);
    for (int i = 0; i < 4; i++)
        tile(HILL + i, uint8_t(90 + i * 10), uint8_t(110 + i * 8), 70);
    for (int i = 0; i < 4; i++)
        tile(GROUND + i, uint8_t(120 + i * 8), uint8_t(90 + i * 6), 50);
    tile(GLOW, 255, 200, 80);
    // The figure: legs, body, neck, skull and jaw.
    demo_guardian_picture_paint(px, LEG_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 110, 70, 50, true);
    demo_guardian_picture_paint(px, BODY_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 140, 60, 40, true);
    demo_guardian_picture_paint(px, NECK_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 160, 80, 50, true);
    demo_guardian_picture_paint(px, HEAD_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 180, 90, 60, true);
    // The closed jaw, a darker bone than the skull; the gaping mouth, a glowing
    // yellow inside ringed in red; the spit's flash, orange.
    demo_guardian_picture_paint(px, JAW_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 120, 70, 50, true);
    demo_guardian_picture_paint(px, OPEN_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 230, 40, 30, true);
    demo_guardian_picture_paint(px, OPEN_CELL * CELL_STEP + 12, FIGURE_Y + 12, CELL - 24, CELL - 24, 255, 230, 90, true);
    demo_guardian_picture_paint(px, SPOUT_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 255, 140, 40, true);
    // The spit: eight pulsing fire balls, and the flame.
    for (int i = 0; i < 8; i++)
        demo_guardian_picture_paint(px, i * CELL_STEP + 10 - i % 4 * 2, FIGURE_Y + CELL_STEP + 10 - i % 4 * 2, 40 + i % 4 * 4,
              40 + i % 4 * 4, 255, uint8_t(140 + i * 10), 40, true);
    demo_guardian_picture_paint(px, 8 * CELL_STEP, FIGURE_Y + CELL_STEP, 122, 40, 255, 120, 30, true);
    // The board: a plank, lit and dim.
    demo_guardian_picture_paint(px, 0, FIGURE_Y + 2 * CELL_STEP, 48, 32, 200, 180, 120, true);
    demo_guardian_picture_paint(px, CELL_STEP, FIGURE_Y + 2 * CELL_STEP, 48, 32, 170, 150, 100, true);
}

}  // namespace

MddFileDesc demo_guardian2_set(uint16_t id)
{
    switch (id) {
    case GUARDIAN2_SET_BODY: {
        std::vector<MddSequenceSpec> s;
        for (int q = 0; q < 7; q++)
            s.push_back(sequence(q <= 2 ? 14 : q == 5 ? 6 : 5, 6, 17, place_body, q));
        return set_of(body_cells(), s);
    }
    case GUARDIAN2_SET_HEAD:
        return set_of({figure_cell(0), figure_cell(1), figure_cell(2), figure_cell(3), figure_cell(4), figure_cell(5),
                       figure_cell(6)},
                      {sequence(14, 6, 10, place_head, 0), sequence(12, 6, 10, place_head, 1),
                       sequence(6, 6, 10, place_head, 2), sequence(5, 6, 10, place_head, 3)});
    case GUARDIAN2_SET_LEGS:
        return set_of({figure_cell(0), figure_cell(1), figure_cell(2), figure_cell(3), figure_cell(4)},
                      {sequence(14, 6, 13, place_leg, 0), sequence(6, 6, 13, place_leg, 1)});
    default:
        return {};
    }
}

MapRoomDesc demo_guardian2_strip_room(const MapRoomDesc& model, int columns)
{
    MapRoomDesc room = model;
    room.header = 1;
    if (!room.screens.empty())
        room.screens.resize(size_t(columns / 32), room.screens[0]);
    MapLayerDesc layer{uint16_t(columns), ROWS, 1, std::vector<uint16_t>(size_t(columns) * ROWS, 0)};
    for (int c = 0; c < columns; c++) {
        const int top = int(guardian2_column_height(c, 0.0f)) / TILE;
        for (int r = top; r < ROWS; r++)
            layer.tiles[size_t(r) * size_t(columns) + size_t(c)] =
                r == top ? uint16_t(KIND_ADD | GLOW) : uint16_t(KIND_ALPHA | (GROUND + (c + r) % 4));
    }
    room.layers = {layer};
    return room;
}

void demo_guardian2(DemoGuardian& g)
{
    g.set(GUARDIAN2_SET_BODY, demo_guardian2_set(GUARDIAN2_SET_BODY));
    g.set(GUARDIAN2_SET_HEAD, demo_guardian2_set(GUARDIAN2_SET_HEAD));
    g.set(GUARDIAN2_SET_LEGS, demo_guardian2_set(GUARDIAN2_SET_LEGS));
    if (g.picture)
        paint_picture(*g.picture);
    if (g.map && !g.map->rooms.empty()) {
        const MapRoomDesc curtain = g.map->rooms[0];
        g.map->rooms.resize(13, curtain);
        for (int n = 1; n <= 12; n++)
            g.map->rooms[size_t(n)] = n == GUARDIAN2_ROOM_STRIP ? demo_guardian2_strip_room(curtain, 93) : scene_room(curtain, n);
    }
    // p0..p13: level, life, contact, spit speed, spit and flame damage, bite,
    // frames between attacks, roll gap, forced gap, top speed, second phase at,
    // its speed-up, the descent's flag.
    static const int16_t values[14] = {1, 40, 4, 1, 4, 2, 6, 90, 8, 40, 6000, 20, 20, 2821};
    for (int i = 0; i < 14; i++)
        g.gate->params[size_t(1 + i)] = values[i];
}
