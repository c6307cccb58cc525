// Guardian 5's map rooms, hall gate values and picture, and the ride's item lying
// in hall room 10.
#include "support/demo/guardian5.h"

#include <algorithm>
#include <cmath>

#include "guardians/guardian5/guardian5.h"
#include "support/demo/world.h"
#include "support/demo/writers.h"

namespace {

constexpr int TILE = 20, ROWS = 24, COLUMNS = 32, SHEET_COLUMNS = 50;
// The figure row lies below the player's glider in flight (rows 140..247 of
// columns 246..317), which the engine draws from this picture too.
constexpr int CELL = 60, CELL_STEP = 64, FIGURE_Y = 256, EFFECT_Y = 330;
// The figure's middle across the glider's cell in flight: the cell is drawn 18
// pixels left of the 40 pixels wide figure.
constexpr int FLIGHT_MIDDLE = 38;
// Figure cells: 0..2 the hull's plates, 3 a launcher, 4 a jet nozzle, 5 the
// rider's body, 6 its head, 7 the ram's plate; the rider's set alone has 8, the
// rider crouched to leap, 9, the rider struck, sprawled, and 10, nothing (a
// clear corner).
enum : uint16_t {
    PLATE = 0,
    LAUNCHER = 3,
    NOZZLE = 4,
    RIDER = 5,
    HEAD = 6,
    RAM_PLATE = 7,
    FIGURE_CELLS = 8,
    CROUCH = 8,
    STRUCK = 9,
    BLANK = 10,
    RIDER_CELLS = 11,
};
constexpr int STRUCK_W = 60, STRUCK_H = 44;
enum : uint16_t { KIND_ALPHA = 0x0800, SKY = 0, CLOUD = 6, RIDGE = 10 };
constexpr uint16_t TYPE_PICKUP = 181, RIDE_ITEM_TAKEN = 2940;
constexpr int16_t RIDE_ITEM = 26, PICKUP_SOUND = 15;

static_assert(DEMO_GUARDIAN5_HEAD_X == HEAD * CELL_STEP + 16 && DEMO_GUARDIAN5_HEAD_Y == FIGURE_Y + 16 &&
              DEMO_GUARDIAN5_CROUCH_X == CROUCH * CELL_STEP && DEMO_GUARDIAN5_CROUCH_Y == FIGURE_Y &&
              DEMO_GUARDIAN5_MOUNT_Y == EFFECT_Y &&
              DEMO_GUARDIAN5_FLIGHT_CLIMBS_Y + DEMO_GUARDIAN5_FLIGHT_H <= FIGURE_Y);

struct EffectCell {
    uint16_t id;
    int16_t x, w, h;
};
// Cells 75..82 and 96..98 of the first vehicle's set, in a row below the figure,
// and the cells the player's ride draws from the set: 55 its mount (the glider
// level; 56 and 57, dipping and climbing, as the victory steers the figure
// down and up), 110 the hand that pushes it off, 111 and 112 the rider's two
// flaps.
enum : uint16_t { GLIDER = 55, GLIDER_DIPS = 56, GLIDER_CLIMBS = 57 };
constexpr EffectCell effect_cells[] = {
    {75, 0, 24, 12},    {76, 32, 28, 14},   {77, 64, 120, 24},  {78, 192, 120, 24}, {79, 320, 44, 24},
    {80, 368, 48, 26},  {81, 424, 24, 24},  {82, 456, 24, 24},  {96, 488, 38, 48},  {97, 528, 38, 52},
    {98, 568, 38, 56},  {GLIDER, DEMO_GUARDIAN5_MOUNT_X, DEMO_GUARDIAN5_MOUNT_W, DEMO_GUARDIAN5_MOUNT_H},
    {110, 680, 40, 40}, {111, 728, 40, 48}, {112, 776, 40, 48},
    {GLIDER_DIPS, 824, DEMO_GUARDIAN5_MOUNT_W, DEMO_GUARDIAN5_MOUNT_H},
    {GLIDER_CLIMBS, 888, DEMO_GUARDIAN5_MOUNT_W, DEMO_GUARDIAN5_MOUNT_H},
};
constexpr bool glider(uint16_t id)
{
    return id == GLIDER || id == GLIDER_DIPS || id == GLIDER_CLIMBS;
}

// The weapons' and the wreck's cells, in two rows under the effect row: debris
// 14 and 15, the drone's laser 58, the beam's segments 59..61 and its emitter's
// three frames 68..70, missile 71 and bomb 72, the charge's source, core and
// spark 83, 84 (85 its glint) and 86, the obstacle at rest 87 and knocked 88..90,
// the bomb's blast 91 and the smoke's puff 92.
constexpr int WEAPON_Y = 400, WRECK_Y = 510;
constexpr float PUFF_ALPHA = 120.0f;
struct WeaponCell {
    uint16_t id;
    int16_t x, y, w, h;
};
constexpr WeaponCell weapon_cells[] = {
    {14, 0, WEAPON_Y, 40, 36},    {15, 44, WEAPON_Y, 32, 28},    {58, 80, WEAPON_Y, 64, 8},
    {59, 148, WEAPON_Y, 40, 40},  {60, 192, WEAPON_Y, 40, 40},   {61, 236, WEAPON_Y, 40, 40},
    {68, 280, WEAPON_Y, 60, 100}, {69, 344, WEAPON_Y, 60, 100},  {70, 408, WEAPON_Y, 60, 100},
    {71, 472, WEAPON_Y, 16, 8},   {72, 492, WEAPON_Y, 16, 16},   {83, 512, WEAPON_Y, 30, 30},
    {84, 546, WEAPON_Y, 40, 40},  {85, 590, WEAPON_Y, 30, 30},   {86, 624, WEAPON_Y, 60, 6},
    {87, 0, WRECK_Y, 60, 80},     {88, 64, WRECK_Y, 76, 88},     {89, 144, WRECK_Y, 80, 90},
    {90, 228, WRECK_Y, 78, 90},   {91, 310, WRECK_Y, 59, 59},    {92, 373, WRECK_Y, 64, 64},
};

MddCellDesc figure_cell(int n)
{
    // The head's cell is its painting alone, so that where it is drawn is where
    // the blade must reach; so is the crouched rider's.
    if (n == HEAD)
        return {DEMO_GUARDIAN5_HEAD_X, DEMO_GUARDIAN5_HEAD_Y, DEMO_GUARDIAN5_HEAD, DEMO_GUARDIAN5_HEAD, {}};
    if (n == CROUCH)
        return {DEMO_GUARDIAN5_CROUCH_X, DEMO_GUARDIAN5_CROUCH_Y, DEMO_GUARDIAN5_CROUCH_W, DEMO_GUARDIAN5_CROUCH_H, {}};
    if (n == STRUCK)
        return {int16_t(STRUCK * CELL_STEP), int16_t(FIGURE_Y), STRUCK_W, STRUCK_H, {}};
    if (n == BLANK)
        return {int16_t(BLANK * CELL_STEP), int16_t(FIGURE_Y), 4, 4, {}};
    return {int16_t(n * CELL_STEP), int16_t(FIGURE_Y), CELL, CELL, {}};
}

// The first `count` cells of a set: the figure cells of `figure_cells` (the rest
// show the first plate), the effect row and the weapons.
std::vector<MddCellDesc> cells(int count, int figure_cells = FIGURE_CELLS)
{
    std::vector<MddCellDesc> out;
    for (int c = 0; c < count; c++)
        out.push_back(figure_cell(c < figure_cells ? c : 0));
    for (const EffectCell& e : effect_cells)
        if (e.id < count)
            out[e.id] = {e.x, int16_t(EFFECT_Y), e.w, e.h, {}};
    for (const WeaponCell& w : weapon_cells)
        if (w.id < count)
            out[w.id] = {w.x, w.y, w.w, w.h, {}};
    return out;
}

struct Place {
    int16_t x, y;
    uint16_t cell, angle;
};

// The first vehicle about its centre (220, 150), its nose on the left: the
// named parts, then plates to fill the hull. What it fires leaves from the nose
// (the beam's muzzle, the launchers), under the rider's head and left of it, and
// its armour chains keep below the hull's top, so that the air left of the head
// and above the hull is reached by nothing but the rider.
Place first_part(int id, int seq, int key)
{
    const int16_t lift = int16_t(seq == 2 && key >= 5 && key <= 10 ? -6 : 0);  // the beam's recoil
    const int16_t sway = int16_t(key % 2 * 2);
    switch (id) {
    case 0: return {220, int16_t(150 + sway), PLATE, 0};
    case 1: return {250, int16_t(150 + lift), PLATE, 0};
    case 2: return {240, int16_t(160 + sway), 1, 0};
    case 5: return {330, 175, 2, 0};
    case 15: return {150, 165, 2, 90};
    case 16: return {74, 150, 1, 0};
    case 18: return {200, 130, NOZZLE, 0};
    case 19: return {200, 190, NOZZLE, 90};
    case 33: return {100, 136, NOZZLE, 0};
    case 34: return {100, 176, NOZZLE, 0};
    default: break;
    }
    if (id >= GUARDIAN5_PART_LAUNCHER_FIRST && id < GUARDIAN5_PART_LAUNCHER_FIRST + GUARDIAN5_LAUNCHERS) {
        const int i = id - GUARDIAN5_PART_LAUNCHER_FIRST;
        return {int16_t(84 + i % 3 * 10), int16_t(172 + i / 3 * 18 + lift), LAUNCHER, 0};
    }
    // Fillers: a ring of plates about the centre, folding out over the opening.
    const float a = float(id) * 0.7f;
    const float r = seq == 0 ? 40.0f + float(key) * 6.0f : 80.0f;
    return {int16_t(220 + std::lround(std::cos(a) * r * 1.4f)), int16_t(150 + std::lround(std::sin(a) * r * 0.6f)),
            uint16_t(id % 3), 0};
}

Place second_part(int id, int seq, int key)
{
    const int16_t open = int16_t(seq == 2 ? key * 6 : seq == 1 ? 8 : 0);  // the bomb bay
    switch (id) {
    case 0: return {250, 210, RAM_PLATE, 0};
    case 1: return {240, int16_t(220 + open), RAM_PLATE, 0};
    case 3: return {310, 226, RAM_PLATE, 0};
    case 4: return {330, int16_t(206 + open), 1, 0};
    case 5: return {290, int16_t(240 + open), 2, 0};
    default: return {int16_t(200 + id * 20), 230, RAM_PLATE, 0};
    }
}

Place rider_part(int id, int seq, int key)
{
    // The finale's sequence: the rider crouches on the sinking machine and
    // leaps off in a ball, drawn where the thrown rider is struck (its box 178
    // right of and 94 under the machine's origin, 70 x 60); a blow that lands
    // opens the ball into the sprawled rider, which flies back onto the wreck,
    // its jets (the flames drawn up from parts 4 and 7) at its feet, clear of it.
    if (seq == DEMO_GUARDIAN5_RIDER_LEAP_SEQUENCE && key >= DEMO_GUARDIAN5_STRUCK_KEY) {
        if (id == 4 || id == 7)
            return {int16_t(id == 4 ? 250 : 238), int16_t(id == 4 ? 176 : 182), BLANK, 0};
        return {213, 124, STRUCK, 0};
    }
    if (seq == DEMO_GUARDIAN5_RIDER_LEAP_SEQUENCE)
        return {int16_t(213 + (id % 3 - 1) * 2), int16_t(124 + (id % 2) * 2), CROUCH, 0};
    // The ram's sequence: the rider ducks into the hull, its head hidden, so
    // that the charge passes under a player who held its height.
    if (seq == DEMO_GUARDIAN5_RIDER_DUCK_SEQUENCE) {
        if (id == 2)
            return {165, 122, RIDER, 0};
        return {int16_t(170 + id % 3 * 8), int16_t(128 + id % 4 * 6), RIDER, 0};
    }
    // Upright on the nose, about its waist (part 0): the head over the hull's
    // top and forward of the body, the rest of it behind and under the head.
    const int16_t lean = int16_t(seq == 3 ? -key * 3 : seq == 4 ? key * 3 : seq == 2 ? -4 : 0);
    switch (id) {
    case 0: return {172, 96, RIDER, 0};
    case 1: return {162, 70, RIDER, 0};  // the neck, under the head
    case 2: return {int16_t(150 + lean), 50, HEAD, 0};
    case 3: return {174, 80, RIDER, 0};
    case 4: return {182, 98, RIDER, 0};
    case 7: return {192, 112, RIDER, 0};
    case 10: return {176, 118, RIDER, 0};
    case 12: return {186, 134, RIDER, 0};
    default: return {int16_t(172 + id % 3 * 8), int16_t(84 + id * 4), RIDER, 0};
    }
}

// A drone about its draw point (35, 27): its hull (part 0) and its muzzle (6)
// ahead of it to the left.
Place bit_part(int id, int, int key)
{
    switch (id) {
    case 0: return {35, 27, NOZZLE, 0};
    case 6: return {int16_t(12 - key % 2), 27, LAUNCHER, 0};
    default: return {int16_t(35 + (id % 3 - 1) * 8), int16_t(27 + (id % 2 ? -8 : 8)), LAUNCHER, 0};
    }
}

MddFileDesc figure(int parts, int sequences, int cell_count, Place (*place)(int, int, int),
                   int figure_cells = FIGURE_CELLS)
{
    MddFileDesc d;
    d.cells = cells(cell_count, figure_cells);
    for (int q = 0; q < sequences; q++) {
        MddSequenceSpec seq{true, {}};
        const bool finale = place == rider_part && q == DEMO_GUARDIAN5_RIDER_LEAP_SEQUENCE;
        const int keys = finale ? int(DEMO_GUARDIAN5_FINALE_KEYS) : int(DEMO_GUARDIAN5_KEYS);
        for (int k = 0; k < keys; k++) {
            MddKeySpec key{6, 6, {}};
            for (int id = 0; id < parts; id++) {
                const Place p = place(id, q, k);
                MddPartSpec part{};
                part.id = uint8_t(id);
                part.x = p.x;
                part.y = p.y;
                part.cell = p.cell;
                part.angle = p.angle;
                key.parts.push_back(part);
            }
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// The picture's shapes through the demo's painter: shaded ovals, flat tiles, and
// flames that fade toward their far end (the left).
void paint(std::vector<uint8_t>& px, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b, bool oval,
           bool fade = false)
{
    const DemoPainter p{&px, DEMO_GUARDIAN_PICTURE_SIZE, 0, 0, DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE};
    if (oval)
        p.blob(x0, y0, w, h, r, g, b);
    else if (!fade)
        p.rect(x0, y0, w, h, r, g, b);
    else
        for (int x = 0; x < w; x++)
            p.rect(x0 + x, y0, 1, h, r, g, b, uint8_t(255 * (x + 1) / w));
}

// The player's glider, a board seen edge on, in a cell w x h at (x0, y0) of
// its own: DEMO_GUARDIAN5_MOUNT_W wide from column `left` of the cell, its
// flat top `top` rows down, where the figure's feet rest: a pale rim along the
// top, an amber deck darkening downward, a dark keel, and the ends cut back.
// `tilt` 1 dips its right end, -1 lifts it, 4 pixels at either end. One board
// in every cell that draws it: the ride's and the victory's (set 246's cells
// 55..57) and the flight's, so that the glider the player boards is the one
// it flies and the one it hops on at the win.
void paint_board(std::vector<uint8_t>& px, int x0, int y0, int w, int h, int left, int top, int tilt)
{
    const DemoPainter p{&px, DEMO_GUARDIAN_PICTURE_SIZE, 0, 0, DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE};
    constexpr int W = DEMO_GUARDIAN5_MOUNT_W, THICK = 7, CUT = 3;
    p.rect(x0, y0, w, h, 0, 0, 0, 0);
    for (int i = 0; i < W; i++) {
        const float u = float(2 * i + 1 - W) / float(W);
        const int lift = int(std::lround(float(tilt) * u * 4.0f));
        // The ends taper: the outermost columns lose rows from the top and the bottom.
        const int end = std::min(i, W - 1 - i), trim = end < CUT ? CUT - end : 0;
        for (int j = trim; j < THICK - trim / 2; j++) {
            const int x = x0 + left + i, y = y0 + top + j + lift;
            if (j == trim)
                p.put(x, y, 240, 226, 170);
            else if (j >= THICK - 2)
                p.put(x, y, 70, 40, 30);
            else
                p.put(x, y, uint8_t(225 - 18 * j), uint8_t(130 - 14 * j), uint8_t(40 - 4 * j));
        }
    }
}

MapRoomDesc scene_room(const MapRoomDesc& model, int n)
{
    MapRoomDesc room = model;
    room.header = 1;
    room.cells.assign(room.cells.size(), 0);
    MapLayerDesc layer{COLUMNS, ROWS, 1, std::vector<uint16_t>(size_t(COLUMNS) * ROWS, 0)};
    const auto put = [&](int c, int r, uint16_t id) {
        layer.tiles[size_t(r) * COLUMNS + size_t(c)] = uint16_t(KIND_ALPHA | id);
    };
    for (int c = 0; c < COLUMNS; c++) {
        if (n == 8) {
            for (int r = 0; r < ROWS; r++)
                put(c, r, uint16_t(SKY + r * 6 / ROWS));
        } else if (n <= 3) {
            // Far clouds.
            if ((c + n * 7) % 9 < 3)
                put(c, 3 + n * 2 + c % 2, uint16_t(CLOUD + n % 4));
        } else {
            // Ridges, nearer as n grows; room 4 is the front strip below the area.
            const int top = n == 4 ? 22 : 16 + int(std::lround(std::sin(float(c) * 0.4f + float(n)) * 1.5f));
            for (int r = top; r < ROWS; r++)
                put(c, r, uint16_t(RIDGE + (n + r) % 4));
        }
    }
    room.layers = {layer};
    return room;
}

// The rider struck: a pale body on its back, its pale head to the left and dark
// limbs flung out.
void paint_struck(std::vector<uint8_t>& px, int x0, int y0)
{
    const DemoPainter p{&px, DEMO_GUARDIAN_PICTURE_SIZE, 0, 0, DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE};
    p.rect(x0, y0, STRUCK_W, STRUCK_H, 0, 0, 0, 0);
    for (int k = 0; k < 14; k++) {
        p.rect(x0 + 20 + k, y0 + 8 + k / 2, 3, 3, 70, 70, 90);   // an arm up and back
        p.rect(x0 + 30 + k, y0 + 32 - k / 2, 3, 3, 70, 70, 90);  // a leg out
        p.rect(x0 + 40 + k, y0 + 20 + k / 3, 3, 3, 70, 70, 90);  // the other leg
    }
    paint(px, x0 + 16, y0 + 14, 34, 18, 215, 215, 225, true);
    paint(px, x0 + 2, y0 + 10, 20, 20, 230, 200, 170, true);
}

}  // namespace

MddFileDesc demo_guardian5_set(uint16_t id)
{
    switch (id) {
    case GUARDIAN5_SET_FIRST: return figure(35, 5, 113, first_part);
    case GUARDIAN5_SET_SECOND: return figure(6, 4, FIGURE_CELLS, second_part);
    case GUARDIAN5_SET_RIDER: return figure(13, 6, RIDER_CELLS, rider_part, RIDER_CELLS);
    case GUARDIAN5_SET_BITS: return figure(7, 1, FIGURE_CELLS, bit_part);
    default: return {};
    }
}

void demo_guardian5_paint(std::vector<uint8_t>& px)
{
    const auto tile = [&](int id, uint8_t r, uint8_t g, uint8_t b) {
        paint(px, id % SHEET_COLUMNS * TILE, id / SHEET_COLUMNS * TILE, TILE, TILE, r, g, b, false);
    };
    for (int i = 0; i < 6; i++)
        tile(SKY + i, uint8_t(90 + i * 18), uint8_t(120 + i * 14), uint8_t(200 - i * 6));
    for (int i = 0; i < 4; i++)
        tile(CLOUD + i, uint8_t(225 + i * 6), uint8_t(225 + i * 6), 240);
    for (int i = 0; i < 4; i++)
        tile(RIDGE + i, uint8_t(60 + i * 10), uint8_t(80 + i * 8), uint8_t(90 + i * 6));
    // The machine: steel plates, launchers, nozzles; the rider and its head; the ram.
    static const uint8_t plates[3][3] = {{150, 150, 165}, {120, 125, 140}, {170, 160, 140}};
    for (int i = 0; i < 3; i++)
        paint(px, i * CELL_STEP, FIGURE_Y, CELL, CELL, plates[i][0], plates[i][1], plates[i][2], true);
    paint(px, LAUNCHER * CELL_STEP + 20, FIGURE_Y + 20, 20, 20, 90, 90, 100, false);
    paint(px, NOZZLE * CELL_STEP + 15, FIGURE_Y + 15, 30, 30, 70, 70, 80, true);
    paint(px, RIDER * CELL_STEP + 18, FIGURE_Y + 6, 24, 48, 200, 60, 60, true);
    paint(px, DEMO_GUARDIAN5_HEAD_X, DEMO_GUARDIAN5_HEAD_Y, DEMO_GUARDIAN5_HEAD, DEMO_GUARDIAN5_HEAD, 230, 200, 170,
          true);
    // The crouched rider: its body balled up under its head, ringed in orange.
    paint(px, DEMO_GUARDIAN5_CROUCH_X, DEMO_GUARDIAN5_CROUCH_Y, DEMO_GUARDIAN5_CROUCH_W, DEMO_GUARDIAN5_CROUCH_H, 255,
          150, 40, true);
    paint(px, DEMO_GUARDIAN5_CROUCH_X + 6, DEMO_GUARDIAN5_CROUCH_Y + 14, DEMO_GUARDIAN5_CROUCH_W - 12,
          DEMO_GUARDIAN5_CROUCH_H - 18, 200, 60, 60, true);
    paint(px, DEMO_GUARDIAN5_CROUCH_X + 18, DEMO_GUARDIAN5_CROUCH_Y + 4, 24, 22, 230, 200, 170, true);
    // The rider struck: pale, sprawled on its back with its limbs thrown out, so
    // that the red of the blow's flash shows on it.
    paint_struck(px, STRUCK * CELL_STEP, FIGURE_Y);
    paint(px, RAM_PLATE * CELL_STEP, FIGURE_Y + 10, CELL, 40, 110, 100, 90, true);
    for (const EffectCell& e : effect_cells) {
        if (glider(e.id)) {
            paint_board(px, e.x, EFFECT_Y, e.w, e.h, 0, DEMO_GUARDIAN5_MOUNT_TOP,
                        e.id == GLIDER_DIPS ? 1 : e.id == GLIDER_CLIMBS ? -1 : 0);
            continue;
        }
        if (e.id >= 110) {
            // The ride: a dark hand, the rider in the player's blue.
            const bool rider = e.id >= 111;
            paint(px, e.x, EFFECT_Y, e.w, e.h, uint8_t(rider ? 60 : 120), uint8_t(rider ? 90 : 120),
                  uint8_t(rider ? 220 : 130), true);
            if (rider)
                paint(px, e.x + 12, EFFECT_Y + (e.id == 111 ? 4 : 8), 16, 14, 240, 200, 170, true);
            continue;
        }
        const bool flame = e.id == 77 || e.id == 78;
        const bool rider_flame = e.id >= 96;
        paint(px, e.x, EFFECT_Y, e.w, e.h, 255, uint8_t(flame ? 150 + (e.id - 77) * 60 : rider_flame ? 200 : 180),
              uint8_t(e.id == 82 ? 200 : 60), !flame, flame);
    }
    // The player's own glider in flight, the ride's board, centred under the
    // figure (its middle FLIGHT_MIDDLE across the cell), its top where the
    // flying figure's front foot ends (its back foot steps behind the board's
    // near edge).
    const struct {
        int16_t y;
        int tilt;
    } flight[] = {{DEMO_GUARDIAN5_FLIGHT_LEVEL_Y, 0},
                  {DEMO_GUARDIAN5_FLIGHT_DIPS_Y, 1},
                  {DEMO_GUARDIAN5_FLIGHT_CLIMBS_Y, -1}};
    for (const auto& f : flight)
        paint_board(px, DEMO_GUARDIAN5_FLIGHT_X, f.y, DEMO_GUARDIAN5_FLIGHT_W, DEMO_GUARDIAN5_FLIGHT_H,
                    FLIGHT_MIDDLE - DEMO_GUARDIAN5_MOUNT_W / 2, DEMO_GUARDIAN5_FLIGHT_FEET, f.tilt);
}

MapRoomDesc demo_guardian5_area_room(const MapRoomDesc& model)
{
    MapRoomDesc room = model;
    room.coll_width = 64;
    room.coll_height = 48;
    room.cells.assign(size_t(room.coll_width) * room.coll_height, 0);
    for (int r = 0; r < room.coll_height; r++)
        if (r * 10 < DEMO_GUARDIAN5_AREA_TOP || r * 10 >= DEMO_GUARDIAN5_AREA_BOTTOM)
            for (int c = 0; c < room.coll_width; c++)
                room.cells[size_t(r) * room.coll_width + size_t(c)] = 0x80;
    room.layers = {MapLayerDesc{COLUMNS, ROWS, 1, std::vector<uint16_t>(size_t(COLUMNS) * ROWS, 0)}};
    return room;
}

// The weapons in the picture: glows for what burns or shines, plates for what is
// built, grey for smoke and stone.
void paint_weapons(std::vector<uint8_t>& px)
{
    const DemoPainter p{&px, DEMO_GUARDIAN_PICTURE_SIZE, 0, 0, DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE};
    for (const WeaponCell& w : weapon_cells) {
        switch (w.id) {
        case 14: case 15: p.blob(w.x, w.y, w.w, w.h, 120, 110, 100); break;               // wreck fragments
        case 58: p.glow(w.x, w.y, w.w, w.h, 255, 80, 90); break;                          // the laser
        case 59: case 60: case 61:
            p.glow(w.x, w.y, w.w, w.h, uint8_t(120 + (w.id - 59) * 60), 220, 255);        // the beam's segments
            break;
        case 68: case 69: case 70:
            p.glow(w.x + (w.id - 68) * 4, w.y, w.w - (w.id - 68) * 8, w.h, 200, 120, 255); // the emitter's flicker
            break;
        case 71:
            p.rect(w.x, w.y, w.w, w.h, 160, 160, 170);                                     // a missile, red nose
            p.rect(w.x, w.y, 4, w.h, 230, 60, 50);
            break;
        case 72: p.blob(w.x, w.y, w.w, w.h, 50, 50, 60); break;                           // a bomb
        case 83: case 84: case 85: p.glow(w.x, w.y, w.w, w.h, 255, 240, 160); break;      // the charge
        case 86: p.glow(w.x, w.y, w.w, w.h, 255, 255, 200); break;                        // a spark's streak
        case 91: p.glow(w.x, w.y, w.w, w.h, 255, 150, 50); break;                         // the blast
        case 92:
            // A puff of smoke: it darkens what lies behind it by its alpha, so a
            // soft and faint one, which leaves the rider seen through the smoke.
            for (int j = 0; j < w.h; j++)
                for (int i = 0; i < w.w; i++) {
                    const float dx = float(2 * i + 1 - w.w) / float(w.w), dy = float(2 * j + 1 - w.h) / float(w.h);
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d < 1.0f)
                        p.put(w.x + i, w.y + j, 90, 90, 95, uint8_t(PUFF_ALPHA * (1.0f - d)));
                }
            break;
        default:                                                                           // obstacles
            p.rect(w.x + 4, w.y, w.w - 8, w.h, 110, 115, 130);
            p.rect(w.x + 4, w.y, w.w - 8, 6, 170, 175, 190);
            break;
        }
    }
}

void demo_guardian5(DemoGuardian& g)
{
    for (uint16_t id = GUARDIAN5_SET_FIRST; id <= GUARDIAN5_SET_BITS; id++)
        g.set(id, demo_guardian5_set(id));
    if (g.picture) {
        demo_guardian_picture_tint(*g.picture, 0, 0, 0);
        for (size_t i = 3; i < g.picture->size(); i += 4)
            (*g.picture)[i] = 0;
        demo_guardian5_paint(*g.picture);
        paint_weapons(*g.picture);
    }
    // Hall room 10, without a gate: the ride's item on its floor, taken once.
    if (g.hall_field && g.hall_field->rooms.size() > 10)
        demo_push_pickup(g.hall_field->rooms[10].screens[0].placements,
                         demo_placement_once(TYPE_PICKUP, {RIDE_ITEM, 1, 2, PICKUP_SOUND}, DEMO_HALL_PICKUP_X,
                                             DEMO_HALL_GATE_Y, RIDE_ITEM_TAKEN));
    if (g.map && !g.map->rooms.empty()) {
        const MapRoomDesc model = g.map->rooms[0];
        g.map->rooms.resize(9, model);
        g.map->rooms[0] = demo_guardian5_area_room(model);
        for (int n = 1; n <= 8; n++)
            g.map->rooms[size_t(n)] = scene_room(model, n);
    }
    // p0..p21: level, life, contact, drone speed, -, laser hold and damage, -,
    // charge damage, -, missile speed and damage, bomb speed and damages, ram
    // contact, the hall's entered flag, beam frames and damage, the victory flag,
    // obstacle life and the wall's contact. The drones glide and dash at the
    // slowest speed: they hurt much to touch and dash about the player.
    static const int16_t values[22] = {1, 60, 4, 0, 0, 60, 4, 0, 2, 0, 1, 2, 1, 2, 4, 8, 2033, 90, 4, 2921, 8, 4};
    for (int i = 0; i < 22; i++)
        g.gate->params[size_t(1 + i)] = values[i];
}
