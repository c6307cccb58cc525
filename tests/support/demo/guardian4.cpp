// Guardian 4's map rooms, hall gate values and picture.
#include "support/demo/guardian4.h"

#include <cmath>

#include "guardians/guardian4/guardian4.h"
#include "support/demo/rosters.h"
#include "support/demo/writers.h"

namespace {

constexpr int TILE = 20, COLUMNS = 32, ROWS = 24, SHEET_COLUMNS = 50, REAR_CELLS = 78;
// Tile ids on the sheet (its first rows on the picture).
enum : uint16_t {
    ROCK = 0,       // 0..5: the far rock
    VEIN = 6,       // 6..7: the roots before the figures
    WALL = 10,      // 10..12: the walls
    STUB = 13,      // the wall stubs' tops
    FAR = 20,       // 20..23: the backdrop's far layers
    NEAR = 24,      // 24..27: its nearer ones
    DRIP = 28,      // the top layer
    KIND_ALPHA = 0x0800,
};

// Figure regions on the picture.
constexpr int BLOCK_Y = DEMO_GUARDIAN4_STONE_Y, BLOCK_STEP = DEMO_GUARDIAN4_STONE_STEP;  // cells 53..63
constexpr int BODY_Y = 200, BODY_W = 120, BODY_H = 100, BODY_STEP = 128;
constexpr int CENTRE_Y = 320, CENTRE_STEP = 144;
constexpr int FRONT_Y = 400;
constexpr int HAND_Y = 480, HAND_CELL = 60, HAND_STEP = 64;
// Set 254's cells 28..30 are the spores' frames and 31 the hand shot, each
// the size of what it strikes with (the spore's 9 px box, the shot's line of
// boxes 59 px long); the hand model shows cells 32..35.
constexpr int SPORE_X = 4 * HAND_STEP, SPORE = 10, SHOT_X = SPORE_X + 3 * 16, SHOT_W = 10, SHOT_H = 60;
constexpr uint16_t HAND_MODEL_CELL = 32;
// Set 250's cell 33, a beam segment: its light as wide and high as the box it
// strikes with (207 x 181 about the segment, drawn from 119, 106 up and left
// of it), below every other cell of the picture.
constexpr int BEAM_Y = 806, BEAM_W = 238, BEAM_H = 212, BEAM_BOX_X = 119 - 104, BEAM_BOX_Y = 106 - 91,
              BEAM_BOX_W = 207, BEAM_BOX_H = 181;
constexpr int SPOT_Y = 560, SPOT = 40;             // the cells a later part paints
constexpr int PARTS_Y = DEMO_GUARDIAN4_EYEBALL_Y;  // the eyeball, stalk, muzzle, glow and core
constexpr int EYE_Y = DEMO_GUARDIAN4_LID_Y, EYE_W = DEMO_GUARDIAN4_LID_W, EYE_H = DEMO_GUARDIAN4_LID_H,
              EYE_STEP = DEMO_GUARDIAN4_LID_STEP;
constexpr int EYEBALL = DEMO_GUARDIAN4_EYEBALL_CELL;

MddCellDesc cell(int x, int y, int w, int h)
{
    return {int16_t(x), int16_t(y), int16_t(w), int16_t(h), {}};
}

// Cells of set 250: 0 the eyeball on the stalk's end, 1 the stalk, 3..8 the
// lid, 10..16 the rear body, 28..31 the hand model, 32 the muzzle flash, 34 the
// charge glow, 35..38 the core, 53..63 the ledge blocks and their break frames;
// the others a small spot.
std::vector<MddCellDesc> rear_cells()
{
    std::vector<MddCellDesc> cells;
    for (int c = 0; c < REAR_CELLS; c++) {
        if (c == 0)
            cells.push_back(cell(DEMO_GUARDIAN4_EYEBALL_X, PARTS_Y, EYEBALL, EYEBALL));
        else if (c == 1)
            cells.push_back(cell(80, PARTS_Y, 80, 40));
        else if (c >= 3 && c <= 8)
            cells.push_back(cell((c - 3) * EYE_STEP, EYE_Y, EYE_W, EYE_H));
        else if (c == 32)
            cells.push_back(cell(170, PARTS_Y, 36, 76));
        else if (c == 33)
            cells.push_back(cell(0, BEAM_Y, BEAM_W, BEAM_H));
        else if (c == 34)
            cells.push_back(cell(220, PARTS_Y, 100, 100));
        else if (c >= 35 && c <= 38)
            cells.push_back(cell(330 + (c - 35) * 44, PARTS_Y, 40, 40));
        else if (c >= 10 && c <= 16)
            cells.push_back(cell((c - 10) * BODY_STEP, BODY_Y, BODY_W, BODY_H));
        else if (c >= 28 && c <= 31)
            cells.push_back(cell((c - 28) * HAND_STEP, HAND_Y, HAND_CELL, HAND_CELL));
        else if (c >= 53 && c <= 63)
            cells.push_back(cell((c - 53) * BLOCK_STEP, BLOCK_Y, DEMO_GUARDIAN4_STONE, DEMO_GUARDIAN4_STONE));
        else
            cells.push_back(cell(0, SPOT_Y, SPOT, SPOT));
    }
    return cells;
}

using Place = void (*)(int id, int seq, int key, MddPartSpec& p);

MddSequenceSpec sequence(int keys, uint8_t duration, int parts, Place place, int seq)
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

// How the figure moves by sequence and key: a slow breath at rest, a lean back
// in the reach, a hunch in the charge, a sag in the fall.
int sway(int seq, int key)
{
    switch (seq) {
    case 1: return -6 * key;
    case 2: return 8 * key;
    case 3: return 30 * key;
    default: return key % 2 * 4;
    }
}

// The body's floor. The body settles with its models' origin at screen y
// DEMO_GUARDIAN4_BODY_Y (its rise from under the shaft ends there) and lays a
// solid box on each of centre parts 0..5 and the front's part 1, its top a
// fixed drop below the part. The demo puts those tops level, FLOOR below the
// origin, and side by side from the left wall's face (x 29) to the right
// one's (x 610): one floor across the shaft with no step and no pocket, at
// DEMO_GUARDIAN4_FLOOR_TOP, where the walls' lowest stubs stand level with it
// until the shaft scrolls, and where a player's top (y 311.6) stands 58 px
// above the line below which the shaft drains life (y 370). Each of those
// parts shows a slab exactly as wide as its box, its top where the box's top
// lies: what a player sees to stand on is what bears it.
constexpr int FLOOR = 19;
static_assert(DEMO_GUARDIAN4_BODY_Y + float(FLOOR) == DEMO_GUARDIAN4_FLOOR_TOP);
struct FloorPart {
    int16_t x;     // in the model
    int16_t drop;  // from the part to its box's top
    uint16_t cell;
};
// Centre parts 0..5, then the front's part 1.
constexpr FloorPart FLOOR_PARTS[7] = {{99, 20, 0},  {541, 20, 0}, {251, 29, 1}, {389, 29, 1},
                                      {225, 23, 2}, {415, 23, 2}, {320, 28, 0}};
// The slabs' cells: centre cells 0..2 (3 the joints' and plates'), the front's 0.
constexpr int16_t CENTRE_CELLS[4][2] = {{140, 40}, {142, 58}, {120, 46}, {140, 60}};
constexpr int16_t FRONT_CELL[2] = {144, 56};
// The eye and the hand on its stalk hang left of the middle, over the left
// gold shelf's end: a player stands on the floor in the gap between the two
// shelves (the only part of the floor from which a jump rises clear of them),
// right of the eye, and jumps to strike it facing left, the blade's tip in the
// eyeball while the player's body stays clear of it. The hand's base (part 0)
// lies low enough that at the reach's top the hand still shows on the screen
// and its shot, which starts 25 px out along its aim, flies (one that starts
// more than 30 px above the screen ends at once).
constexpr int16_t BASE_X = 280, BASE_Y = -88;

// The rear body: part 0 the hand's base, 6 the eye's socket under it, 1..5
// the bulk around them, their tops at the floor's, 7 the belly below. Only
// the rear body breathes and leans with the sequences: the floor holds still.
void place_rear(int id, int seq, int key, MddPartSpec& p)
{
    static const int16_t at[8][2] = {{BASE_X, BASE_Y}, {120, 70}, {520, 70},         {220, 70},
                                     {420, 70},      {320, 70}, {BASE_X, BASE_Y + 20}, {320, 190}};
    p.cell = uint16_t(10 + id % 7);
    p.x = at[id][0];
    p.y = int16_t(at[id][1] + sway(seq, key));
}

// The centre: the slabs 0..5 the player stands on, the tentacles' joints 6..9
// and two plates 10, 11.
void place_centre(int id, int, int, MddPartSpec& p)
{
    if (id < 6) {
        const FloorPart& f = FLOOR_PARTS[id];
        p.cell = f.cell;
        p.x = f.x;
        p.y = int16_t(FLOOR + f.drop);
        return;
    }
    // The joints stand the tentacles straight up through the floor (each
    // drawn 40 px left of its joint), their roots just under it (a root turns
    // a blade aside) and their segments rising above it to the height of a
    // standing player's swing: a pair on either side, inside the roots that
    // hang down the walls (in front of them), and clear of where a player
    // waits to strike the eye.
    static const int16_t at[6][2] = {{150, FLOOR + 44}, {240, FLOOR + 44}, {500, FLOOR + 44},
                                     {570, FLOOR + 44}, {260, 120},        {380, 120}};
    p.cell = 3;
    p.x = at[id - 6][0];
    p.y = at[id - 6][1];
    if (id <= 9)
        p.angle = 270;
}

// The front: part 1 the floor's middle slab, the rest plates below the floor.
void place_front(int id, int, int, MddPartSpec& p)
{
    p.cell = 0;
    p.x = int16_t(id == 1 ? FLOOR_PARTS[6].x : 200 + id % 5 * 60);
    p.y = int16_t(id == 1 ? FLOOR + FLOOR_PARTS[6].drop : 100 + id / 5 * 20);
}

// The tentacle: a root and a chain of segments, each hung by its left end
// (point 0) on the right end (point 1) of the one before.
void place_tentacle(int id, int, int key, MddPartSpec& p)
{
    p.cell = uint16_t(id == 0 ? 0 : 1);
    p.x = int16_t(id * 10);
    p.y = int16_t(key % 2 * 3);
    if (id > 0) {
        p.jointed = true;
        p.own_point = 0;
        p.parent_id = uint8_t(id - 1);
        p.parent_point = 1;
    }
}

// The hand: a palm and three fingers above the stalk's foot, the palm behind
// the eyeball at rest (the body draws the model 113 px above the rear's part
// 5, which lies at 70).
void place_hand(int id, int, int key, MddPartSpec& p)
{
    p.cell = uint16_t(HAND_MODEL_CELL + id);
    p.x = int16_t(BASE_X + (id - 1) * 20 * (id > 0));
    p.y = int16_t(BASE_Y + 63 - (id > 0) * 30 + key % 2 * 3);
}

MddFileDesc set_of(std::vector<MddCellDesc> cells, std::vector<MddSequenceSpec> sequences)
{
    MddFileDesc d;
    d.cells = std::move(cells);
    d.sequences = std::move(sequences);
    return d;
}

// While the eyeball is up its stalk, the stalk hangs from it into the wide open
// lid, drawn over it: STALK_W wide (cell 1) about the lid's middle, down to
// STALK_END below the lid's top (the stalk ends 30 px below the hand's base,
// part 0, which lies 20 px above the eye's socket, part 6, and the wide open
// lid is drawn from 21 px above the socket). The gold lies only where the
// stalk then covers it, MARGIN inside: while the eyeball sits in the hollow
// the gold shows beside it, and while it is away the hollow shows dark and
// empty, with no gold, as nothing there takes blows.
constexpr int STALK_W = 80, STALK_END = 31, MARGIN = 3;

// A bright gold band about the top of the oval of (x, y, w, h) in the lid's
// cell (cell_x, cell_y), unshaded: RIM pixels out from its edge and LINING
// within, as far as the hanging stalk reaches over it.
void gold_rim(std::vector<uint8_t>& px, int cell_x, int cell_y, int x, int y, int w, int h)
{
    constexpr int RIM = 5, LINING = 8;
    const float cx = float(x) + float(w) / 2.0f, cy = float(y) + float(h) / 2.0f;
    const float ax = float(w) / 2.0f, ay = float(h) / 2.0f;
    const float left = float(cell_x + EYE_W / 2 - STALK_W / 2 + MARGIN),
                right = float(cell_x + EYE_W / 2 + STALK_W / 2 - MARGIN), bottom = float(cell_y + STALK_END - MARGIN);
    for (int py = y - RIM; py < y + h + RIM; py++)
        for (int pxl = x - RIM; pxl < x + w + RIM; pxl++) {
            const float fx = float(pxl) + 0.5f, fy = float(py) + 0.5f;
            if (fx < left || fx > right || fy > bottom)
                continue;
            const float dx = fx - cx, dy = fy - cy;
            const float inner = dx * dx / ((ax - LINING) * (ax - LINING)) + dy * dy / ((ay - LINING) * (ay - LINING));
            const float outer = dx * dx / ((ax + RIM) * (ax + RIM)) + dy * dy / ((ay + RIM) * (ay + RIM));
            if (inner > 1.0f && outer <= 1.0f)
                demo_guardian_put(px, pxl, py, 255, 205, 40, 255);
        }
}

void paint_picture(std::vector<uint8_t>& px)
{
    demo_guardian_picture_tint(px, 0, 0, 0);
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 0;
    const auto tile = [&](int id, uint8_t r, uint8_t g, uint8_t b) {
        demo_guardian_picture_paint(px, id % SHEET_COLUMNS * TILE, id / SHEET_COLUMNS * TILE, TILE, TILE, r, g, b, false);
    };
    for (int i = 0; i < 6; i++)
        tile(ROCK + i, uint8_t(50 + i * 6), uint8_t(40 + i * 5), uint8_t(60 + i * 4));
    tile(VEIN, 160, 60, 120);
    tile(VEIN + 1, 200, 90, 150);
    for (int i = 0; i < 3; i++)
        tile(WALL + i, uint8_t(90 + i * 12), uint8_t(80 + i * 10), 70);
    tile(STUB, 170, 150, 110);
    for (int i = 0; i < 4; i++) {
        tile(FAR + i, uint8_t(20 + i * 8), uint8_t(20 + i * 6), uint8_t(45 + i * 10));
        tile(NEAR + i, uint8_t(60 + i * 10), uint8_t(40 + i * 8), uint8_t(70 + i * 10));
    }
    tile(DRIP, 120, 200, 160);
    // The ledge: eight stones darker toward the wall, then three broken ones.
    for (int i = 0; i < 8; i++)
        demo_guardian_picture_paint(px, i * BLOCK_STEP, BLOCK_Y, TILE, TILE, uint8_t(150 + i * 10), uint8_t(120 + i * 8), 80, false);
    for (int i = 0; i < 3; i++)
        demo_guardian_picture_paint(px, (8 + i) * BLOCK_STEP + i * 3, BLOCK_Y + i * 3, TILE - i * 6, TILE - i * 6, 200, 170, 110, true);
    static const uint8_t bulk[7][3] = {{170, 40, 60}, {110, 60, 110}, {110, 60, 110}, {130, 70, 120},
                                       {130, 70, 120}, {150, 80, 130}, {90, 50, 90}};
    for (int i = 0; i < 7; i++)
        demo_guardian_picture_paint(px, i * BODY_STEP, BODY_Y, BODY_W, BODY_H, bulk[i][0], bulk[i][1], bulk[i][2], true);
    // The floor's slabs: flat tops, a pale rim along each, shaded downward.
    const auto slab = [&](int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        demo_guardian_picture_paint(px, x, y, w, h, r, g, b, false);
        demo_guardian_picture_paint(px, x, y, w, 4, 235, 205, 160, false);
    };
    for (int i = 0; i < 3; i++)
        slab(i * CENTRE_STEP, CENTRE_Y, CENTRE_CELLS[i][0], CENTRE_CELLS[i][1], uint8_t(160 + i * 15), 110, 90);
    demo_guardian_picture_paint(px, 3 * CENTRE_STEP, CENTRE_Y, CENTRE_CELLS[3][0], CENTRE_CELLS[3][1], 205, 110, 90,
                                true);
    slab(0, FRONT_Y, FRONT_CELL[0], FRONT_CELL[1], 200, 150, 100);
    for (int i = 0; i < 4; i++)
        demo_guardian_picture_paint(px, i * HAND_STEP, HAND_Y, HAND_CELL, HAND_CELL, 220, uint8_t(180 - i * 20), 140, true);
    for (int i = 0; i < 3; i++)
        demo_guardian_picture_paint(px, SPORE_X + i * 16, HAND_Y, SPORE, SPORE, 200, uint8_t(255 - i * 30), 120, true);
    demo_guardian_picture_paint(px, SHOT_X, HAND_Y, SHOT_W, SHOT_H, 255, 250, 210, true);
    // The beam's light: faint, so that the segments a frame lays over each
    // other add up to a bright shaft, brighter in its middle.
    for (int y = BEAM_BOX_Y; y < BEAM_BOX_Y + BEAM_BOX_H; y++)
        for (int x = BEAM_BOX_X; x < BEAM_BOX_X + BEAM_BOX_W; x++) {
            const bool core = std::abs(2 * (x - BEAM_BOX_X) + 1 - BEAM_BOX_W) < 60;
            demo_guardian_put(px, x, BEAM_Y + y, 255, 235, 150, core ? 60 : 28);
        }
    demo_guardian_picture_paint(px, 0, SPOT_Y, SPOT, SPOT, 240, 240, 200, true);
    demo_guardian_picture_paint(px, DEMO_GUARDIAN4_ROOT_X, DEMO_GUARDIAN4_ROOT_Y, DEMO_GUARDIAN4_ROOT,
                                DEMO_GUARDIAN4_ROOT, 120, 160, 90, true);
    // The eyeball: a pale round with a red iris in the middle of its cell, so
    // that what shows of it is where it is struck.
    const int ball = DEMO_GUARDIAN4_EYEBALL, edge = (EYEBALL - ball) / 2;
    demo_guardian_picture_paint(px, edge, PARTS_Y + edge, ball, ball, 240, 235, 220, true);
    demo_guardian_picture_paint(px, edge + ball / 4, PARTS_Y + edge + ball / 4, ball / 2, ball / 2, 220, 40, 40, true);
    demo_guardian_picture_paint(px, edge + ball * 3 / 8, PARTS_Y + edge + ball * 3 / 8, ball / 4, ball / 4, 30, 10, 10,
                                true);
    demo_guardian_picture_paint(px, 80, PARTS_Y, 80, 40, 170, 120, 110, false);
    demo_guardian_picture_paint(px, 170, PARTS_Y, 36, 76, 255, 240, 160, true);
    demo_guardian_picture_paint(px, 220, PARTS_Y, 100, 100, 120, 200, 255, true);
    for (int i = 0; i < 4; i++)
        demo_guardian_picture_paint(px, 330 + i * 44 + i * 2, PARTS_Y + i * 2, 40 - i * 4, 40 - i * 4, 255, 255, 200, true);
    // The lid, shut (3) to wide open (8), parting over a dark hollow where the
    // eyeball sits. Only wide open does the eyeball take blows: that cell alone
    // rims the hollow's top in gold, a step a player tells from the one before.
    for (int i = 0; i < 6; i++) {
        demo_guardian_picture_paint(px, i * EYE_STEP, EYE_Y, EYE_W, EYE_H, 120, 60, 80, true);
        const int open = 6 + i * 9, x = i * EYE_STEP + EYE_W / 2 - open, y = EYE_Y + EYE_H / 2 - open / 2;
        demo_guardian_picture_paint(px, x, y, open * 2, open, 60, 20, 30, true);
        if (i == 5)
            gold_rim(px, i * EYE_STEP, EYE_Y, x, y, open * 2, open);
    }
    demo_guardian_picture_paint(px, DEMO_GUARDIAN4_SEGMENT_X, DEMO_GUARDIAN4_SEGMENT_Y, DEMO_GUARDIAN4_SEGMENT_W,
                                DEMO_GUARDIAN4_SEGMENT_H, 140, 190, 100, true);
}

}  // namespace

std::vector<uint8_t> demo_guardian4_picture()
{
    std::vector<uint8_t> px;
    paint_picture(px);
    return px;
}

std::vector<int32_t> demo_guardian4_values()
{
    // Level, life, contact, target speed; the tentacles' life (one blow of the
    // blade: a player cannot see how many more a tentacle would take), damage,
    // spare and wait; the spores', the hand shots', the charge, the beam, the
    // lid hands' life and damage, the flag and its value, phase 2 below and its
    // tempo.
    return {1, 24, 4, 1500, 2, 2, 0, 600, 0, 2, 1, 4, 120, 4, 4, 2, 2881, 1, 20, 80};
}

MddFileDesc demo_guardian4_set(uint16_t id)
{
    switch (id) {
    case GUARDIAN4_SET_REAR:
        return set_of(rear_cells(), {sequence(4, 20, 8, place_rear, 0), sequence(3, 12, 8, place_rear, 1),
                                     sequence(3, 12, 8, place_rear, 2), sequence(2, 20, 8, place_rear, 3)});
    case GUARDIAN4_SET_CENTRE: {
        std::vector<MddCellDesc> cells;
        for (int c = 0; c < 4; c++)
            cells.push_back(cell(c * CENTRE_STEP, CENTRE_Y, CENTRE_CELLS[c][0], CENTRE_CELLS[c][1]));
        return set_of(cells, {sequence(4, 20, 12, place_centre, 0), sequence(3, 12, 12, place_centre, 1),
                              sequence(3, 12, 12, place_centre, 2), sequence(2, 20, 12, place_centre, 3)});
    }
    case GUARDIAN4_SET_FRONT:
        return set_of({cell(0, FRONT_Y, FRONT_CELL[0], FRONT_CELL[1])},
                      {sequence(4, 20, 25, place_front, 0), sequence(3, 12, 25, place_front, 1),
                       sequence(3, 12, 25, place_front, 2), sequence(2, 20, 25, place_front, 3)});
    case GUARDIAN4_SET_TENTACLE: {
        MddCellDesc root = cell(DEMO_GUARDIAN4_ROOT_X, DEMO_GUARDIAN4_ROOT_Y, DEMO_GUARDIAN4_ROOT, DEMO_GUARDIAN4_ROOT),
                    segment = cell(DEMO_GUARDIAN4_SEGMENT_X, DEMO_GUARDIAN4_SEGMENT_Y, DEMO_GUARDIAN4_SEGMENT_W,
                                   DEMO_GUARDIAN4_SEGMENT_H);
        root.points = {{0, DEMO_GUARDIAN4_ROOT / 2}, {DEMO_GUARDIAN4_ROOT - 4, DEMO_GUARDIAN4_ROOT / 2}};
        segment.points = {{2, DEMO_GUARDIAN4_SEGMENT_H / 2},
                          {DEMO_GUARDIAN4_SEGMENT_W - 2, DEMO_GUARDIAN4_SEGMENT_H / 2}};
        return set_of({root, segment}, {sequence(2, 10, 9, place_tentacle, 0)});
    }
    case GUARDIAN4_SET_HAND: {
        std::vector<MddCellDesc> cells(28, cell(0, SPOT_Y, SPOT, SPOT));
        for (int c = 0; c < 3; c++)
            cells.push_back(cell(SPORE_X + c * 16, HAND_Y, SPORE, SPORE));
        cells.push_back(cell(SHOT_X, HAND_Y, SHOT_W, SHOT_H));
        for (int c = 0; c < 4; c++)
            cells.push_back(cell(c * HAND_STEP, HAND_Y, HAND_CELL, HAND_CELL));
        return set_of(cells, {sequence(2, 15, 4, place_hand, 0)});
    }
    default:
        return {};
    }
}

MapRoomDesc demo_guardian4_room(const MapRoomDesc& model, int n)
{
    MapRoomDesc room = model;
    room.header = 1;  // drawn from the guardian picture
    MapLayerDesc layer{COLUMNS, ROWS, 1, std::vector<uint16_t>(size_t(COLUMNS) * ROWS, 0)};
    const auto put = [&](int c, int r, uint16_t id) {
        layer.tiles[size_t(r) * COLUMNS + size_t(c)] = uint16_t(KIND_ALPHA | id);
    };
    for (int c = 0; c < COLUMNS; c++)
        for (int r = 0; r < ROWS; r++) {
            const int wave = int(std::lround(std::sin(float(r) * 0.5f + float(n)) * 2.0f));
            switch (n) {
            case GUARDIAN4_ROOM_SHAFT:
                // The shaft's front layer, drawn before the figures: roots
                // hanging down by the walls, so the climb shows.
                if (c == 2 + (wave + 2) / 2 || c == COLUMNS - 3 - (wave + 2) / 2)
                    put(c, r, uint16_t(VEIN + r % 2));
                break;
            case GUARDIAN4_ROOM_WALLS:
                if (c < 2 || c >= COLUMNS - 2)
                    put(c, r, uint16_t(WALL + (r + c) % 3));
                else if (r % 8 == 2 && (c < 6 || c >= COLUMNS - 6))
                    put(c, r, STUB);
                break;
            case 6:  // the far rock behind everything, standing still: scattered
                     // stones, as every tile drawn is a quad every frame
                if ((c * 7 + r * 3) % 4 == 0)
                    put(c, r, uint16_t(ROCK + (c * 5 + r) % 6));
                break;
            case 7:  // the top layer: drips from the shaft's mouth
                if (r < 3 + (c * 5) % 4)
                    put(c, r, DRIP);
                break;
            default:  // rooms 3..5: broken pillars of rock, nearer for lower numbers
                if ((c + n * 3) % (4 + n) < 1 + (wave > 0) && (r + n) % 3 != 0)
                    put(c, r, uint16_t((n == 3 ? NEAR : FAR) + (r + n) % 4));
                break;
            }
        }
    room.layers = {layer};
    return room;
}

namespace {

// The dais of hall room 4: a top of 40 pixels at the gate's floor with steps of
// 40 on either side, so that the hall is walked over it; the room's ledge gives
// way to it.
void raise_hall_dais(MapRoomDesc& hall)
{
    constexpr uint8_t CELL_SOLID = 0x80;
    constexpr uint16_t FLOOR = uint16_t(KIND_ALPHA | 51);
    constexpr int FLOOR_CELL = 44, STEP = 4;  // the hall's floor, 10-pixel cells
    map_fill_cells(hall, 40, 28, 56, 31, 0);
    map_fill_tiles(hall.layers[0], 0, 20, 14, 28, 15, 0);
    // Each step down reaches a step further out on both sides.
    int x0 = DEMO_GUARDIAN4_GATE_X / 10 - STEP, x1 = DEMO_GUARDIAN4_GATE_X / 10 + STEP;
    for (int y = (DEMO_GUARDIAN4_GATE_Y + 40) / 10; y < FLOOR_CELL; y += STEP, x0 -= STEP, x1 += STEP) {
        map_fill_cells(hall, x0, y, x1, FLOOR_CELL, CELL_SOLID);
        map_fill_tiles(hall.layers[0], 0, x0 / 2, y / 2, x1 / 2, FLOOR_CELL / 2, FLOOR);
    }
}

}  // namespace

void demo_guardian4(DemoGuardian& g)
{
    for (uint16_t id = GUARDIAN4_SET_REAR; id <= GUARDIAN4_SET_HAND; id++)
        g.set(id, demo_guardian4_set(id));
    if (g.picture)
        *g.picture = demo_guardian4_picture();
    if (g.map && !g.map->rooms.empty()) {
        const MapRoomDesc curtain = g.map->rooms[0];
        g.map->rooms.resize(GUARDIAN4_ROOM_BACKDROP_LAST + 1, curtain);
        for (int n = GUARDIAN4_ROOM_SHAFT; n <= GUARDIAN4_ROOM_BACKDROP_LAST; n++)
            g.map->rooms[size_t(n)] = demo_guardian4_room(curtain, n);
    }
    const std::vector<int32_t> values = demo_guardian4_values();
    for (size_t i = 0; i < values.size(); i++)
        g.gate->params[1 + i] = int16_t(values[i]);
    if (g.hall && g.hall->coll_width >= 64) {
        raise_hall_dais(*g.hall);
        g.gate->x_units = DEMO_GUARDIAN4_GATE_X / 20;
        g.gate->y_units = DEMO_GUARDIAN4_GATE_Y / 20;
        for (size_t half : {2u, 6u})
            g.gate->params[24 + half] = DEMO_GUARDIAN4_RETURN_TILE;
    }
}
