// The room of the terrain-bound puzzles and hazards (field 9, room 3, two screens
// wide). The first screen: the balance scale with three weights, standing on the
// floor, and a small orb (kind 0) at the left. Entering, an area trigger sets the
// balance's command flag (first flag + 1) to 1, so the first weight drops in; a
// 2 or 3 written into the flag sends it left or right. The second screen: a lava
// pool (area 15) in a pit x 700..900 with a magma pillar and a stone spawner in
// it, a laser turret on the right wall facing left along the floor, and a large
// orb (kind 1). Solving the balance, breaking the turret and opening the orbs set
// flags of the block.
//
// Cells in the room's block of the creature picture (block coordinates):
//   balance (set 203)    base 100 x 100 at (0, 0); beam 220 x 10 at (100, 0),
//                        its ends the joints; pan 120 x 60 at (100, 10), hung by
//                        its top centre; weights 3..9, 40 x 40 from (100, 70)
//   magma (set 74)       the pool 80 x 20 at (380, 180); cells 1..11 the top part
//                        of the 80 x 180 column at (380, 0) as tall as the step
//                        shows (5 and 6 its narrow middle); drops 20 x 20 from (460, 0)
//   magma stones (39)    stones 40 x 40 from (0, 140) (three looks of three, then
//                        the crumble 12..14 from (0, 180)); fragments 20 x 20 from
//                        (120, 180), their crumble from (180, 180)
//   laser (set 205)      body 40 x 60 at (240, 180), beam 24 x 8 at (280, 180);
//                        its glow is the 20 x 20 texels at (1000, 220) of the
//                        whole picture, which it reads by position
// and of set 25 in its block of "00item.png": small orbs 41..44 32 x 32 along the
// top (the glows 45..48 the same texels), large orbs 86..89 44 x 44 from (0, 32)
// (glows 90..93 the same), sparkles 49..60 12 x 12 from (88, 32), three a row,
// and the seeker 94, 40 x 40 at (88, 80).
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t BALANCE_SET = 203, MAGMA_SET = 74, STONE_SET = 39, LASER_SET = 205, ITEM_SET = 25;
constexpr uint16_t TYPE_AREA_TRIGGER = 20, TYPE_ORB = 52, TYPE_STONES = 61, TYPE_MAGMA = 118, TYPE_BALANCE = 179,
                   TYPE_LASER = 186;
constexpr uint8_t CELL_LAVA = 15;
constexpr uint16_t TILE_LAVA = 60 | 1 << 11;

struct Rgb {
    uint8_t r, g, b;
};

using Box = DemoRect;

constexpr Box BASE = {0, 0, 100, 100}, BEAM = {100, 0, 220, 10}, PAN = {100, 10, 120, 60};
Box weight_cell(int i) { return {100 + 40 * i, 70, 40, 40}; }
constexpr Box COLUMN = {380, 0, 80, 180}, POOL = {380, 180, 80, 20};
// The column's height shown by each step: 20 less the step's top.
constexpr int STEP_HEIGHT[12] = {0, 20, 20, 60, 120, 180, 180, 160, 120, 80, 40, 20};
Box magma_cell(int k)
{
    if (k == 0)
        return POOL;
    if (k >= 12)
        return {460, 20 * ((k - 12) / 3), 20, 20};
    if (k == 5 || k == 6)
        return {COLUMN.x + 20, COLUMN.y, 40, STEP_HEIGHT[k]};
    return {COLUMN.x, COLUMN.y, COLUMN.w, STEP_HEIGHT[k]};
}
Box stone_cell(int k)
{
    if (k < 9)
        return {40 * k, 140, 40, 40};
    if (k < 12)
        return {120 + 20 * (k - 9), 180, 20, 20};
    if (k < 15)
        return {40 * (k - 12), 180, 40, 40};
    return {180 + 20 * (k - 15), 180, 20, 20};
}
Box laser_cell(int k) { return k == 0 ? Box{240, 180, 40, 60} : Box{280, 180, 24, 8}; }

// The item block.
Box small_orb(int k) { return {32 * (k % 4), 0, 32, 32}; }
Box large_orb(int k) { return {44 * (k % 2), 32 + 44 * ((k % 4) / 2), 44, 44}; }
Box sparkle_cell(int i) { return {88 + 12 * (i % 3), 32 + 12 * (i / 3), 12, 12}; }
constexpr Box SEEKER = {88, 80, 40, 40};
constexpr Rgb ORB_COLOURS[4] = {{90, 200, 255}, {255, 120, 200}, {140, 255, 120}, {255, 220, 90}};

// A soft glow filling the box (for cells drawn additively).
void glow(const DemoPainter& p, Box b, Rgb c)
{
    p.glow(b.x, b.y, b.w, b.h, c.r, c.g, c.b);
}

// A line of texels from (x0, y0) to (x1, y1).
void line(const DemoPainter& p, int x0, int y0, int x1, int y1, Rgb c)
{
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= n; s++)
        p.put(x0 + (x1 - x0) * s / std::max(n, 1), y0 + (y1 - y0) * s / std::max(n, 1), c.r, c.g, c.b);
}

void balance(const DemoPainter& p)
{
    const Rgb bronze = {170, 120, 50}, dark = {110, 75, 30};
    p.rect(BASE.x, BASE.y, BASE.w, BASE.h, 0, 0, 0, 0);
    p.rect(45, 0, 10, 70, bronze.r, bronze.g, bronze.b);  // the post
    p.rect(20, 70, 60, 10, bronze.r, bronze.g, bronze.b);
    p.rect(5, 80, 90, 20, dark.r, dark.g, dark.b);  // the foot
    p.rect(BEAM.x, BEAM.y, BEAM.w, BEAM.h, bronze.r, bronze.g, bronze.b);
    p.rect(BEAM.x + 104, BEAM.y, 12, BEAM.h, 230, 200, 120);  // the pivot
    p.rect(PAN.x, PAN.y, PAN.w, PAN.h, 0, 0, 0, 0);
    line(p, PAN.x + 60, PAN.y, PAN.x + 5, PAN.y + 20, {200, 200, 200});
    line(p, PAN.x + 60, PAN.y, PAN.x + 114, PAN.y + 20, {200, 200, 200});
    p.rect(PAN.x, PAN.y + 20, PAN.w, 10, bronze.r, bronze.g, bronze.b);  // the dish, its top the solid box's
    p.rect(PAN.x + 10, PAN.y + 30, PAN.w - 20, 4, dark.r, dark.g, dark.b);
    for (int i = 0; i < 7; i++) {
        const Box b = weight_cell(i);
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        const int side = 20 + 2 * i;
        p.blob(b.x + (40 - side) / 2, b.y + 40 - side, side, side, 90, 90, uint8_t(110 + 20 * i));
        for (int d = 0; d <= i; d++)  // its mass in pips
            p.rect(b.x + 8 + 4 * d, b.y + 34, 2, 2, 255, 255, 255);
    }
}

void magma(const DemoPainter& p)
{
    p.rect(COLUMN.x, COLUMN.y, COLUMN.w, COLUMN.h, 0, 0, 0, 0);
    for (int j = 0; j < COLUMN.h; j++)
        for (int i = 0; i < COLUMN.w; i++) {
            const float dx = std::fabs(float(i) - 39.5f) / 40.0f;
            const float width = j < 20 ? float(j) / 20.0f : 0.9f + 0.1f * std::sin(float(j) * 0.3f);
            if (dx > width)
                continue;
            const float k = 1.0f - dx / width;
            p.put(COLUMN.x + i, COLUMN.y + j, uint8_t(255 * std::fmin(1.0f, 0.6f + k)), uint8_t(200 * k * k),
                  uint8_t(40 * k), 255);
        }
    p.rect(POOL.x, POOL.y, POOL.w, POOL.h, 0, 0, 0, 0);
    glow(p, POOL, {255, 140, 30});
    for (int k = 0; k < 3; k++)
        glow(p, {460, 20 * k, 20, 20}, {255, uint8_t(170 + 30 * k), 60});
}

void stones(const DemoPainter& p)
{
    const Rgb looks[3] = {{200, 80, 30}, {160, 60, 40}, {230, 120, 40}};
    for (int k = 0; k < 18; k++) {
        const Box b = stone_cell(k);
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        if (k < 9) {
            const Rgb c = looks[k / 3];
            p.blob(b.x + 6, b.y + 6, 28, 28, c.r, c.g, c.b);
            p.rect(b.x + 12 + 4 * (k % 3), b.y + 14, 6, 3, 255, 220, 80);  // a glowing crack, turning
        } else if (k < 12) {
            p.blob(b.x + 4 + (k - 9), b.y + 5, 11, 10, 200, 80, 30);
        } else if (k < 15) {
            const int spread = 4 * (k - 12);
            for (int q = 0; q < 4; q++)
                p.blob(b.x + 8 + (q % 2) * (12 + spread) - spread / 2, b.y + 10 + (q / 2) * (10 + spread / 2), 12, 12,
                       180, 70, 30);
        } else {
            p.blob(b.x + 5, b.y + 8 + 3 * (k - 15), 10, 10 - 3 * (k - 15), 120, 60, 40);
        }
    }
}

void laser(const DemoPainter& p)
{
    const Box body = laser_cell(0), beam = laser_cell(1);
    p.rect(body.x, body.y, body.w, body.h, 80, 90, 110);
    p.rect(body.x + 30, body.y + 24, 10, 12, 60, 60, 70);  // the muzzle, on the side it faces
    p.rect(body.x + 4, body.y + 4, 6, 52, 110, 120, 140);
    p.rect(beam.x, beam.y, beam.w, beam.h, 0, 0, 0, 0);
    glow(p, beam, {255, 60, 60});
}

void items(const DemoPainter& p)
{
    for (int k = 0; k < 4; k++) {
        const Rgb c = ORB_COLOURS[k];
        const Box s = small_orb(k), l = large_orb(k);
        p.rect(s.x, s.y, s.w, s.h, 0, 0, 0, 0);
        p.blob(s.x + 6, s.y + 6, 20, 20, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
        p.rect(l.x, l.y, l.w, l.h, 0, 0, 0, 0);
        p.blob(l.x + 4, l.y + 4, 36, 36, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
        p.rect(l.x + 18, l.y + 10, 8, 8, c.r, c.g, c.b);
        for (int f = 0; f < 3; f++) {  // drawn normally: round, a little smaller each cell
            const Box b = sparkle_cell(3 * k + f);
            p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
            p.blob(b.x + f, b.y + f, b.w - 2 * f, b.h - 2 * f, c.r, c.g, c.b);
        }
    }
    p.rect(SEEKER.x, SEEKER.y, SEEKER.w, SEEKER.h, 0, 0, 0, 0);
    glow(p, {SEEKER.x + 8, SEEKER.y + 8, 24, 24}, {255, 255, 200});
    line(p, SEEKER.x + 20, SEEKER.y + 2, SEEKER.x + 20, SEEKER.y + 38, {255, 255, 220});
}

MddFileDesc balance_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells.push_back(demo_cell(p, BASE));
    d.cells.push_back(demo_cell(p, BEAM));
    d.cells.back().points = {{0, 5}, {220, 5}};
    d.cells.push_back(demo_cell(p, PAN));
    d.cells.back().points = {{60, 0}};
    for (int i = 0; i < 7; i++)
        d.cells.push_back(demo_cell(p, weight_cell(i)));
    MddKeySpec key{.duration = 1, .tween = 0, .parts = {}};
    key.parts = {{.cell = 0, .id = 0, .x = 180, .y = 90, .angle = 0},
                 {.cell = 1, .id = 1, .x = 180, .y = 20, .angle = 0},
                 {.cell = 1, .id = 2, .x = 180, .y = 20, .angle = 0},
                 {.cell = 2, .id = 3, .x = 70, .y = 50, .angle = 0, .jointed = true, .parent_id = 1, .parent_point = 0},
                 {.cell = 2, .id = 4, .x = 290, .y = 50, .angle = 0, .jointed = true, .parent_id = 2,
                  .parent_point = 1}};
    d.sequences = {{true, {key}}};
    return d;
}

std::vector<MddCellDesc> item_cells(const DemoPainter& p, int first, int count)
{
    std::vector<MddCellDesc> cells;
    for (int c = first; c < first + count; c++) {
        Box b = SEEKER;
        if (c >= 41 && c <= 48)
            b = small_orb(c - 41);
        else if (c >= 49 && c <= 60)
            b = sparkle_cell(c - 49);
        else if (c >= 86 && c <= 93)
            b = large_orb(c - 86);
        cells.push_back(demo_cell(p, b));
    }
    return cells;
}

}  // namespace

void demo_room_terrain_puzzles(DemoRoom& room)
{
    // The turret's glow, read by position.
    constexpr DemoRect TURRET_GLOW = {1000, 220, 20, 20};
    room.claim(DemoSheet::creatures, TURRET_GLOW);
    if (room.creatures.painting()) {
        balance(room.creatures);
        magma(room.creatures);
        stones(room.creatures);
        laser(room.creatures);
        glow(room.picture(DemoSheet::creatures), TURRET_GLOW, {255, 90, 90});
    }
    if (room.items.painting())
        items(room.items);
    room.set(BALANCE_SET, balance_set(room.creatures));
    room.set(MAGMA_SET, demo_still_set(room.creatures, 19, magma_cell));
    room.set(STONE_SET, demo_still_set(room.creatures, 18, stone_cell));
    room.set(LASER_SET, demo_still_set(room.creatures, 2, laser_cell));
    room.set_cells(ITEM_SET, 41, item_cells(room.items, 41, 20));
    room.set_cells(ITEM_SET, 86, item_cells(room.items, 86, 9));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    const uint16_t command = uint16_t(f + 1), notify = uint16_t(f + 2);
    // The plain room's ledges give way to this room's own: the left wall, the floor
    // at y 440 and, in the second screen, a pit x 700..900 down to y 470, filled
    // with lava from y 400.
    map_fill_cells(r, 0, 0, 128, 48, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 0, 0, 64, 24, 0);
    demo_roster_wall(r, 0, 0, 2, 44);
    demo_roster_wall(r, 0, 44, 70, 48);
    demo_roster_wall(r, 90, 44, 128, 48);
    map_fill_cells(r, 70, 40, 90, 47, CELL_LAVA);
    map_fill_tiles(r.layers[r.main_layer], 0, 35, 20, 45, 24, TILE_LAVA);
    demo_roster_wall(r, 70, 47, 90, 48);
    // The right wall the turret hangs on.
    demo_roster_wall(r, 124, 0, 128, 44);

    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    // Three weights of 2, 3 and 5; the player weighs 4. Its base stands on the floor.
    MapPlacementDesc scale = map_placement(TYPE_BALANCE, {3, 2, 3, 5, 0, 0, 0, 0, 4, int16_t(command), int16_t(notify)},
                                           6, 15, {{uint16_t(f + 3), 1, 0}});
    first.push_back(scale);
    // Entering (the whole screen, at once) sets the command flag to 1 while it is 0.
    first.push_back(map_placement(TYPE_AREA_TRIGGER, {0, 0, 0, 0, 64, 48}, 0, 0, {{command, 1, 0}}, {{command, 0, 0}}));
    first.push_back(demo_placement_once(TYPE_ORB, {0, 0}, 20, 400, uint16_t(f + 5)));

    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    // Erupting every 120 frames at level 3, holding 20; drops of level 2, 1 point, 3 damage.
    second.push_back(map_placement(TYPE_MAGMA, {120, 4, 20, 3, 0, 2, 1, 3, 0}, 38, 20));
    // A span of 160 from x 720, bursts of three every 150 frames, 8 apart.
    second.push_back(map_placement(TYPE_STONES, {160, 150, 2, 8, 2, 3, 2, 1, 2, 0}, 36, 21));
    // On the right wall facing left, watching 8 units of the floor (x 1040..1220),
    // short of the doorway on to the next room, beams of 3.
    second.push_back(demo_placement_once(TYPE_LASER, {0, 8, 3}, 1200, 380, uint16_t(f + 4)));
    second.push_back(demo_placement_once(TYPE_ORB, {1, 1}, 960, 400, uint16_t(f + 6)));
}
