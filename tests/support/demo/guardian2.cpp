// Guardian 2's map rooms, hall gate values and picture.
#include "support/demo/guardian2.h"

#include <cmath>
#include <cstdlib>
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
    NECK_CELL = DEMO_GUARDIAN2_NECK_CELL,
    HEAD_CELL = DEMO_GUARDIAN2_HEAD_CELL,
    FIGURE_CELLS = 4,
};
// The head set's cells, in its own list: the skull, the neck, and the mouth's
// three (the closed jaw, the gaping mouth and the spit's flash at it).
enum : uint16_t {
    HEAD_SKULL = 0,
    HEAD_NECK = 1,
    HEAD_SHUT = 2,
    HEAD_OPEN = 3,
    HEAD_GLOW = 4,
};
constexpr int MOUTH_Y = DEMO_GUARDIAN2_MOUTH_Y, MOUTH_W = DEMO_GUARDIAN2_MOUTH_W, MOUTH_H = DEMO_GUARDIAN2_MOUTH_H;
// The mouth's point on the head at rest: 235 right of the beast's origin, so
// that its box ends 5 short of the beast's front, where a player stands to
// strike it.
constexpr int MOUTH_X = 235, MOUTH_Y_AT = 105;
// The head's glass: its rim's thickness and how much of the rest is laid over
// what lies behind (of 255); a few of its rounds overlap, and the player
// still shows through them all.
constexpr int HEAD_EDGE = 3;
constexpr uint8_t HEAD_WITHIN = 32;
// The gaping mouth's rims, red about yellow, and its glowing inside: enough of
// its cell stays solid that it reads plainly as the place to strike.
constexpr int GAPE_RED_RIM = 5, GAPE_YELLOW_RIM = 4;
constexpr uint8_t GAPE_WITHIN = 64;
// The board's cells: a plank along their foot, under the rider's feet.
constexpr int BOARD_W = 48, BOARD_H = 32, PLANK_TOP = 26;

MddCellDesc figure_cell(int n)
{
    return {int16_t(n * CELL_STEP), int16_t(FIGURE_Y), CELL, CELL, {}};
}

// A mouth cell: MOUTH_W x MOUTH_H about the mouth's point, painted only where
// the mouth's boxes lie (support/demo/guardian2.h).
MddCellDesc mouth_cell(int n)
{
    return {int16_t(n * CELL_STEP), int16_t(MOUTH_Y), int16_t(MOUTH_W), int16_t(MOUTH_H), {}};
}

// The body set's own cells: 0..3 the figure, 62..69 the flying spit, 70 unused,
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
            cells.push_back({int16_t((c - 72) * CELL_STEP), int16_t(FIGURE_Y + 2 * CELL_STEP), BOARD_W, BOARD_H, {}});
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

// How the guardian hangs its three models together: the body on leg part 0
// less (170, 150), the head on body part 16 less (160, 160). The hip (leg
// part 0) stands at ROOT, so the body's parts lie at their place on the screen
// less BODY_AT; body part 16 puts the head's origin on the legs' own.
constexpr int ROOT_X = 100, ROOT_Y = 300;
constexpr int BODY_AT_X = ROOT_X - 170, BODY_AT_Y = ROOT_Y - 150;

// The legs: four legs of three parts each and the hip (0), which carries the
// body; a stride swings them. They stand behind the beast's front (x 260 of
// it, where it shoves the player), feet on the low floor.
void place_leg(int id, int seq, int key, MddPartSpec& p)
{
    p.cell = LEG_CELL;
    const int fall = seq == 1 ? key * 25 : 0;
    if (id == 0) {
        p.x = ROOT_X;
        p.y = int16_t(ROOT_Y + (seq == 1 ? key * 20 : 0));
        return;
    }
    // Leg 3 (parts 10..12), drawn over the head, is the hindmost, clear of the
    // mouth when the head hangs low.
    const int leg = (id - 1) / 3, joint = (id - 1) % 3;
    const float swing = std::sin(float(key) * 0.45f + float(leg) * 1.6f) * 18.0f;
    p.x = int16_t(40 + (leg + 1) % 4 * 45 + int(swing) * joint / 2);
    p.y = int16_t(330 + joint * 40 + fall);
}

// Where the head's origin lies in stance s (the body sequences 0, 1 and 2),
// from the beast's own origin: the stance s holds the mouth over the floor of
// level s - 1 (the strip's floor levels: 0 high, 1 middle, 2 low, a hundred
// pixels apart), so that the lunge, which takes the stance one below the
// floor's level or the level's own, brings its mouth to a standing swing's
// height or a jump's.
int head_y(int stance)
{
    return stance * 100;
}

// The body: a torso of rounds (0..12, 14, 15), the neck (13) between it and the
// head, which hangs on part 16 (not drawn).
void place_body(int id, int seq, int key, MddPartSpec& p)
{
    p.cell = id == 13 ? NECK_CELL : BODY_CELL;
    if (seq == 5 || seq == 6) {
        // The entry and the leap: the whole beast in one figure, drawn alone.
        p.x = int16_t(150 + id % 6 * 28);
        p.y = int16_t(40 + id / 6 * 60 + key % 2 * 6 - (seq == 6 ? key * 10 : 0));
        return;
    }
    if (seq == 3) {
        // The crash, drawn alone: a heap as tall as the box that hurts to
        // touch then (the crash's box, 165 x 380 at (140, 90)), down to the floor.
        p.x = int16_t(170 + id % 3 * 55);
        p.y = int16_t(120 + id / 3 * 65);
        return;
    }
    // The stances and the fall, placed on the screen from the beast's origin.
    const int stance = seq <= 2 ? seq : 2;
    const int rock = seq == 4 ? key * 30 : key % 2 * 3;
    int x = 0, y = 0;
    if (id == 16) {
        x = 160;
        y = 160 + head_y(stance) + rock;
    } else if (id == 13) {
        // Halfway from the torso's front up (or down) to the head.
        x = 185;
        y = (290 + 150 + head_y(stance)) / 2 + rock;
    } else if (id == 10) {
        x = 0;
        y = 275 + rock;
    } else if (id == 11 || id == 12) {
        x = id == 11 ? 80 : 140;
        y = 300 + rock;
    } else if (id == 14 || id == 15) {
        x = id == 14 ? 50 : 110;
        y = 262 + rock;
    } else {
        x = 20 + id % 5 * 40;
        y = 280 + id / 5 * 36 + rock;
    }
    // Part 16 at (160, 160 + head_y) puts the head's origin at the beast's
    // own moved down by head_y.
    p.x = int16_t(x - BODY_AT_X);
    p.y = int16_t(y - BODY_AT_Y);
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

// The head, from its origin: the mouth (1) at its front and lowest, where it
// meets a player, the spout (9) in it, the skull (3..8) behind and over it
// (its boxes, armour that hurts to touch, keep left of the mouth and over a
// player who strikes it), the neck (0, 2) under the skull. The bite thrusts
// it forward.
void place_head(int id, int seq, int key, MddPartSpec& p)
{
    static const int bite_x[6] = {0, 30, 90, 100, 40, 0}, bite_y[6] = {0, 5, 10, 10, 5, 0};
    int dx = 0, dy = 0;
    if (seq == 0)
        dy = key % 2 * 2;
    else if (seq == 1)
        dy = key >= 5 && key <= 7 ? -8 : 0;
    else if (seq == 2)
        dx = bite_x[key % 6], dy = bite_y[key % 6];
    else
        dy = key * 30;
    const int open = seq == 1 && key >= 5 && key <= 7 ? 16 : 0;
    static const int at[10][2] = {{150, 150}, {MOUTH_X, MOUTH_Y_AT}, {125, 105}, {175, 80}, {205, 50},
                                  {150, 60},  {175, 35},               {230, 45},  {160, 110}, {MOUTH_X, MOUTH_Y_AT}};
    p.cell = id == 1 ? (gaping(seq, key) ? HEAD_OPEN : HEAD_SHUT)
             : id == 9 ? HEAD_GLOW
             : id == 0 || id == 2 ? HEAD_NECK
                                  : HEAD_SKULL;
    p.x = int16_t(at[id][0] + dx);
    p.y = int16_t(at[id][1] + dy);
    p.angle = uint16_t(id == 9 ? 10 + open : 0);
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
    // The figure: legs and body; the neck and the skull of glass. The beast is
    // drawn in front of the player, and its lunge thrusts the head over the
    // player it shoves ahead of it: solid, the head's rounds hid the player
    // whole for most of the lunge. Rimmed glass, they still show the head's
    // shape and where it hurts, and the player shows through them.
    demo_guardian_picture_paint(px, LEG_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 110, 70, 50, true);
    demo_guardian_picture_paint(px, BODY_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 140, 60, 40, true);
    demo_guardian_picture_glass(px, NECK_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 160, 80, 50, HEAD_EDGE, HEAD_WITHIN);
    demo_guardian_picture_glass(px, HEAD_CELL * CELL_STEP, FIGURE_Y, CELL, CELL, 180, 90, 60, HEAD_EDGE, HEAD_WITHIN);
    // The mouth, painted where its boxes lie in its cell: the closed jaw, a
    // darker bone than the skull with a black seam, of glass as the skull is;
    // the gaping mouth, a red rim about a yellow one and a faint glowing
    // inside, through which the player it bites shows; the spit's flash,
    // orange.
    const auto mouth = [&](int n, int inset, uint8_t r, uint8_t g, uint8_t b) {
        demo_guardian_picture_paint(px, n * CELL_STEP + DEMO_GUARDIAN2_MOUTH_PAINT_X + inset,
                                    MOUTH_Y + DEMO_GUARDIAN2_MOUTH_PAINT_Y + inset, DEMO_GUARDIAN2_MOUTH_PAINT_W - 2 * inset,
                                    DEMO_GUARDIAN2_MOUTH_PAINT_H - 2 * inset, r, g, b, true);
    };
    demo_guardian_picture_glass(px, DEMO_GUARDIAN2_SHUT_CELL * CELL_STEP + DEMO_GUARDIAN2_MOUTH_PAINT_X,
                                MOUTH_Y + DEMO_GUARDIAN2_MOUTH_PAINT_Y, DEMO_GUARDIAN2_MOUTH_PAINT_W,
                                DEMO_GUARDIAN2_MOUTH_PAINT_H, 120, 70, 50, HEAD_EDGE, HEAD_WITHIN);
    demo_guardian_picture_paint(px, DEMO_GUARDIAN2_SHUT_CELL * CELL_STEP + DEMO_GUARDIAN2_MOUTH_PAINT_X + 6,
                                MOUTH_Y + DEMO_GUARDIAN2_MOUTH_PAINT_Y + DEMO_GUARDIAN2_MOUTH_PAINT_H / 2 - 1,
                                DEMO_GUARDIAN2_MOUTH_PAINT_W - 12, 3, 20, 10, 10, false);
    const int open_x = DEMO_GUARDIAN2_OPEN_CELL * CELL_STEP + DEMO_GUARDIAN2_MOUTH_PAINT_X,
              open_y = MOUTH_Y + DEMO_GUARDIAN2_MOUTH_PAINT_Y;
    demo_guardian_picture_glass(px, open_x, open_y, DEMO_GUARDIAN2_MOUTH_PAINT_W, DEMO_GUARDIAN2_MOUTH_PAINT_H, 230, 40,
                                30, GAPE_RED_RIM, 0);
    demo_guardian_picture_glass(px, open_x + GAPE_RED_RIM, open_y + GAPE_RED_RIM,
                                DEMO_GUARDIAN2_MOUTH_PAINT_W - 2 * GAPE_RED_RIM,
                                DEMO_GUARDIAN2_MOUTH_PAINT_H - 2 * GAPE_RED_RIM, 255, 230, 90, GAPE_YELLOW_RIM,
                                GAPE_WITHIN);
    mouth(DEMO_GUARDIAN2_GLOW_CELL, 0, 255, 140, 40);
    // The spit: eight pulsing fire balls.
    for (int i = 0; i < 8; i++)
        demo_guardian_picture_paint(px, i * CELL_STEP + 10 - i % 4 * 2, FIGURE_Y + CELL_STEP + 10 - i % 4 * 2, 40 + i % 4 * 4,
              40 + i % 4 * 4, 255, uint8_t(140 + i * 10), 40, true);
    // The flame: tongues standing on the cell's foot (the floor line, Part
    // 16.117), an orange rim about a yellow core, taller toward the middle.
    for (int i = 0; i < 5; i++) {
        const int h = 24 + (2 - std::abs(i - 2)) * 8, x = 8 * CELL_STEP + 2 + i * 24;
        demo_guardian_picture_paint(px, x, FIGURE_Y + CELL_STEP + 40 - h, 22, h, 255, 110, 20, true);
        demo_guardian_picture_paint(px, x + 6, FIGURE_Y + CELL_STEP + 40 - h / 2, 10, h / 2, 255, 220, 90, true);
    }
    // The board: a plank along the cell's foot, where the rider's feet are
    // (the rest of the cell clear, so that the rider shows whole), lit and dim.
    for (int n = 0; n < 2; n++) {
        const uint8_t lit = n == 0 ? 40 : 0;
        demo_guardian_picture_paint(px, n * CELL_STEP, FIGURE_Y + 2 * CELL_STEP + PLANK_TOP, BOARD_W, BOARD_H - PLANK_TOP,
                                    uint8_t(150 + lit), uint8_t(110 + lit), uint8_t(60 + lit / 2), false);
        demo_guardian_picture_paint(px, n * CELL_STEP, FIGURE_Y + 2 * CELL_STEP + PLANK_TOP, BOARD_W, 2, 90, 60, 30, false);
    }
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
        return set_of({figure_cell(HEAD_CELL), figure_cell(NECK_CELL), mouth_cell(DEMO_GUARDIAN2_SHUT_CELL),
                       mouth_cell(DEMO_GUARDIAN2_OPEN_CELL), mouth_cell(DEMO_GUARDIAN2_GLOW_CELL)},
                      {sequence(14, 6, 10, place_head, 0), sequence(12, 6, 10, place_head, 1),
                       sequence(6, 6, 10, place_head, 2), sequence(5, 6, 10, place_head, 3)});
    case GUARDIAN2_SET_LEGS:
        return set_of({figure_cell(LEG_CELL)},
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
    // its speed-up, the descent's flag. Six seconds of pace between attacks:
    // the beast runs back to its pace from a lunge in about a second and a
    // half, and then holds its gaping mouth still for a player to strike.
    static const int16_t values[14] = {1, 40, 4, 1, 4, 2, 6, 360, 8, 40, 6000, 20, 20, 2821};
    for (int i = 0; i < 14; i++)
        g.gate->params[size_t(1 + i)] = values[i];
}
