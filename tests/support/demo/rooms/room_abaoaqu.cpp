// The room of the abaoaqu, the walking villagers, the axehead, the aspic and the
// barrier beam (field 7, room 0, four screens across, the floor only):
//   screen 0  an abaoaqu 200 px left of the start point, facing it;
//   screen 1  two villagers (both back layers) pacing between two walls;
//   screen 2  an axehead and an aspic on the open floor;
//   screen 3  a barrier beam under a low ceiling, on while flag first is 0, which
//             a flag timer turns 1 and 0 again every 121 frames, and a push block
//             on its left to push into it.
// Each defeat sets a flag of the block for good. The other look's room (field 19)
// holds a villager, drawn from the copies of its cells 320 texels to the right.
//
// Cells in the room's block of the tile picture (block coordinates):
//   people1 (set 13)   8 parts from (0, 0): head, torso, three leg strides, the
//                      head turned, the basket and the bundle; +320 the same in
//                      other colours
//   aspic (set 79)     cells 0..10 of 40 x 40 from (0, 64), cell 9 50 wide
//   abaoaqu (set 90)   cells 19..21 of 40 x 40 from (0, 120)
// and in its block of the creature picture: axehead (set 10) cells 0..5 of 40 x
// 40 from (0, 0). The abaoaqu's body, wing and flash rectangles and the beam's
// texels lie where the creatures read them, on the whole pictures.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t PEOPLE1_SET = 13, ASPIC_SET = 79, ABAOAQU_SET = 90, AXEHEAD_SET = 10;
constexpr uint16_t TYPE_FLAG_TIMER = 13, TYPE_AXEHEAD = 22, TYPE_VILLAGER = 25, TYPE_ASPIC = 93,
                   TYPE_ABAOAQU = 109, TYPE_PUSH_BLOCK = 169, TYPE_BEAM = 171;
constexpr int LATE_SHIFT = 320;

struct Rgb {
    uint8_t r, g, b;
};
struct Box {
    int x, y, w, h;
};

// The villager's parts.
enum : uint16_t { HEAD, TORSO, LEGS_TOGETHER, LEGS_A, LEGS_B, HEAD_TURNED, BASKET, BUNDLE, PART_CELLS };
constexpr Box villager_cells[PART_CELLS] = {{0, 0, 16, 16},   {20, 0, 20, 26},  {44, 0, 20, 20},
                                            {68, 0, 20, 20},  {92, 0, 20, 20},  {116, 0, 16, 16},
                                            {140, 0, 20, 24}, {164, 0, 20, 20}};
Box aspic_cell(int k)
{
    return {40 * k, 64, k == 9 ? 50 : 40, 40};
}
Box abaoaqu_cell(int k)
{
    return {40 * (k - 19), 120, 40, 40};
}
Box axehead_cell(int k)
{
    return {40 * k, 0, 40, 40};
}

MddCellDesc cell_at(const DemoPainter& p, Box b)
{
    return {int16_t(p.x + b.x), int16_t(p.y + b.y), int16_t(b.w), int16_t(b.h), {}};
}

MddFileDesc cells_of(const DemoPainter& p, int first, int count, Box (*cell)(int))
{
    MddFileDesc desc;
    for (int k = 0; k < first + count; k++)
        desc.cells.push_back(cell_at(p, cell(k < first ? first : k)));
    desc.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return desc;
}

// The villager: the body layer (head, torso, legs) and the back layer (a basket
// or a bundle) as parts of a 40 x 60 figure facing left, mirrored facing right.
MddFileDesc villager(const DemoPainter& p)
{
    MddFileDesc d;
    for (const Box& b : villager_cells)
        d.cells.push_back(cell_at(p, b));
    auto part = [](uint16_t cell, int x, int y, bool right) {
        return MddPartSpec{cell, uint8_t(cell), int16_t(right ? 40 - x : x), int16_t(y), 0, right};
    };
    auto body = [&](uint16_t legs, uint16_t head, bool right) {
        return MddKeySpec{8, 0, {part(legs, 20, 50, right), part(TORSO, 20, 30, right), part(head, 18, 10, right)}};
    };
    for (bool right : {false, true})  // 0, 1: walking
        d.sequences.push_back({false,
                               {body(LEGS_TOGETHER, HEAD, right), body(LEGS_A, HEAD, right),
                                body(LEGS_TOGETHER, HEAD, right), body(LEGS_B, HEAD, right)}});
    for (uint16_t load : {BASKET, BUNDLE})  // 2, 3 and 4, 5: the back layer by variant
        for (bool right : {false, true})
            d.sequences.push_back({false, {{8, 0, {part(load, 29, load == BASKET ? 28 : 24, right)}}}});
    for (bool right : {false, true})  // 6, 7: stopped, then half turned
        d.sequences.push_back(
            {false, {body(LEGS_TOGETHER, HEAD, right), body(LEGS_TOGETHER, HEAD_TURNED, right)}});
    return d;
}

void paint_villager(const DemoPainter& p, int dx, Rgb cloth, Rgb load)
{
    auto at = [dx](uint16_t k) {
        Box b = villager_cells[k];
        b.x += dx;
        return b;
    };
    p.blob(at(HEAD).x, 0, 16, 16, 230, 190, 150);
    p.rect(at(HEAD).x + 3, 5, 2, 2, 30, 30, 30);  // the eye, to the left
    p.blob(at(HEAD_TURNED).x, 0, 16, 16, 230, 190, 150);
    p.rect(at(HEAD_TURNED).x + 4, 5, 2, 2, 30, 30, 30);
    p.rect(at(HEAD_TURNED).x + 10, 5, 2, 2, 30, 30, 30);
    p.rect(at(TORSO).x, 0, 20, 26, 0, 0, 0, 0);
    p.rect(at(TORSO).x + 3, 0, 14, 26, cloth.r, cloth.g, cloth.b);
    const int strides[3] = {0, 4, -4};
    for (int s = 0; s < 3; s++) {
        const Box b = at(uint16_t(LEGS_TOGETHER + s));
        p.rect(b.x, 0, 20, 20, 0, 0, 0, 0);
        p.rect(b.x + 5 - strides[s], 0, 4, 20, cloth.r / 2, cloth.g / 2, cloth.b / 2);
        p.rect(b.x + 11 + strides[s], 0, 4, 20, cloth.r / 2, cloth.g / 2, cloth.b / 2);
    }
    p.blob(at(BASKET).x, 0, 20, 24, load.r, load.g, load.b);
    for (int y = 4; y < 24; y += 5)
        p.rect(at(BASKET).x + 3, y, 14, 1, load.r / 2, load.g / 2, load.b / 2);
    p.blob(at(BUNDLE).x, 0, 20, 20, load.b, load.r, load.g);
}

// The aspic facing left: a coiled body whose head rises with the cell's pose.
void paint_aspic(const DemoPainter& p)
{
    for (int k = 0; k < 11; k++) {
        const Box b = aspic_cell(k);
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        const uint8_t g = k == 10 ? 90 : 170;
        // 6 coiled low, 7 in the air, 8 landed, 9 stretched in the leap, 10 defeated.
        const int rise = k == 6 ? 4 : k == 7 ? 16 : k == 9 ? 10 : 12 - 2 * (k % 4 == 1);
        p.blob(b.x + 8, b.y + 26, b.w - 16, 14, 60, g, 60);
        p.blob(b.x + (k == 9 ? 0 : 4), b.y + 26 - rise, 16, 12, 80, g, 70);
        p.rect(b.x + (k == 9 ? 2 : 6), b.y + 29 - rise, 3, 3, 255, 230, 40);  // the eye, to the left
    }
}

// The abaoaqu's poses: pausing (wings folded), spinning (a blur), defeated.
void paint_abaoaqu_cells(const DemoPainter& p)
{
    const Box pause = abaoaqu_cell(19), spin = abaoaqu_cell(20), dead = abaoaqu_cell(21);
    p.blob(pause.x + 6, pause.y + 6, 28, 28, 90, 140, 200);
    p.rect(pause.x + 10, pause.y + 14, 4, 4, 255, 255, 255);
    p.blob(spin.x, spin.y + 12, 40, 16, 120, 170, 230);
    p.blob(spin.x + 12, spin.y + 4, 16, 32, 90, 140, 200);
    p.blob(dead.x + 6, dead.y + 14, 28, 20, 70, 80, 110);
}

// The texels the abaoaqu reads by place on the tile picture, claimed there: its
// body cells (40 x 40 from (0, 0), 0..3 lurking, 4..6 charging), its wing cells
// (20 wide from (240, 40)) and its flash (40 x 16 from (240, 64)). The demo
// tiles its field's rooms show from there are shown from copies elsewhere. The
// body is pale, as it is seen at the alpha of a player without item 46: faint
// over the dark room.
constexpr DemoRect ABAOAQU_BODY = {0, 0, 280, 40}, ABAOAQU_WINGS = {240, 40, 160, 24},
                   ABAOAQU_FLASH = {240, 64, 160, 16};

void paint_abaoaqu_fixed(const DemoRoom& room)
{
    for (DemoRect r : {ABAOAQU_BODY, ABAOAQU_WINGS, ABAOAQU_FLASH})
        room.claim(DemoSheet::tiles, r);
    const DemoPainter p = room.picture(DemoSheet::tiles);
    if (!p.painting())
        return;
    for (DemoRect r : {ABAOAQU_BODY, ABAOAQU_WINGS, ABAOAQU_FLASH})
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
    for (int k = 0; k < 7; k++) {
        const int x = 40 * k;
        const uint8_t hot = k >= 4 ? 60 : 0;  // charging: reddened
        p.blob(x + 4, 6, 32, 30, uint8_t(190 + hot), uint8_t(225 - hot), 255);
        p.rect(x + 8 + k % 4, 16, 5, 5, 20, 20, 60);  // the eye, to the left
    }
    for (int w = 0; w < 8; w++) {
        const int height = 20 + 2 * (w % 4 == 1 || w % 4 == 3) + 4 * (w % 4 == 2);
        for (int j = 0; j < height; j++)
            p.rect(240 + 20 * w + j / 3, 40 + j, 20 - j / 3, 1, 200, 230, 255, uint8_t(255 - 6 * j));
    }
    for (int f = 0; f < 4; f++)
        for (int j = 0; j < 16; j++)
            for (int i = 0; i < 40; i++) {
                const float dx = float(i - 20) / 20.0f, dy = float(j - 8) / 8.0f;
                const float k = std::fmax(0.0f, 1.0f - (dx * dx + dy * dy)) * float(4 - f) / 4.0f;
                p.put(240 + 40 * f + i, 64 + j, uint8_t(255 * k), uint8_t(255 * k), uint8_t(200 * k));
            }
}

// The axehead facing left: a squat body under a raised axe blade.
void paint_axehead(const DemoPainter& p)
{
    for (int k = 0; k < 6; k++) {
        const Box b = axehead_cell(k);
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        const uint8_t red = k == 5 ? 90 : 170;
        p.blob(b.x + 6, b.y + 14, 28, 24, red, 110, 60);
        p.rect(b.x + 10 + (k % 3) * 2, b.y + 36, 6, 4, 80, 50, 30);  // the feet
        p.rect(b.x + 22 - (k % 3) * 2, b.y + 36, 6, 4, 80, 50, 30);
        const int blade = k == 3 || k == 4 ? 14 : 4;  // turning: the blade swung over
        p.rect(b.x + blade, b.y + 2, 14, 12, 200, 200, 210);
        p.rect(b.x + 12, b.y + 20, 3, 3, 255, 255, 80);  // the eye, to the left
    }
}

// The beam's texels on "01effect.png": the base's three cells (20 x 20 from (760,
// 100)), the column picture (rows 60..100: four cores 5 wide from 760, the left
// glow 780..800, the right glow 800..820) and the caps above it (rows 40..60:
// the left glow's at 760, the cores' from 780, the right glow's at 800). Drawn
// additively: black is clear.
void paint_beam(const DemoRoom& room)
{
    const DemoPainter p = demo_system_picture(room.pictures, DemoSystem::effects, room.claims, room.writer,
                                              {{760, 40, 60, 80}});
    if (!p.painting())
        return;
    p.rect(760, 40, 60, 80, 0, 0, 0, 0);
    auto band = [](int row) {  // the pattern along a column: bright bands 40 rows apart
        const float phase = float(row % 40) / 40.0f * 6.2831853f;
        return 0.6f + 0.4f * std::cos(phase * 2.0f);
    };
    for (int j = 0; j < 40; j++) {
        const float k = band(j);
        for (int i = 0; i < 20; i++) {
            const float core = 1.0f - 0.5f * std::fabs(float(i % 5) - 2.0f) / 2.0f;
            p.put(760 + i, 60 + j, uint8_t(200 * k * core), uint8_t(240 * k * core), 255);
            const float left = float(i) / 19.0f * k, right = float(19 - i) / 19.0f * k;
            p.put(780 + i, 60 + j, uint8_t(40 * left), uint8_t(120 * left), uint8_t(220 * left));
            p.put(800 + i, 60 + j, uint8_t(40 * right), uint8_t(120 * right), uint8_t(220 * right));
        }
    }
    for (int j = 0; j < 20; j++) {
        const float up = float(j) / 19.0f;  // fading toward the cap's top
        for (int i = 0; i < 20; i++) {
            const float core = up * (1.0f - 0.5f * std::fabs(float(i % 5) - 2.0f) / 2.0f);
            p.put(780 + i, 40 + j, uint8_t(200 * core), uint8_t(240 * core), uint8_t(255 * up));
            const float left = up * float(i) / 19.0f, right = up * float(19 - i) / 19.0f;
            p.put(760 + i, 40 + j, uint8_t(40 * left), uint8_t(120 * left), uint8_t(220 * left));
            p.put(800 + i, 40 + j, uint8_t(40 * right), uint8_t(120 * right), uint8_t(220 * right));
        }
    }
    for (int f = 0; f < 3; f++) {
        const int x = 760 + 20 * f;
        p.rect(x, 100, 20, 20, 70, 70, 90);
        p.rect(x + 2, 102, 16, 4, uint8_t(120 + 60 * f), uint8_t(160 + 40 * f), 255);  // the slit's glow
        p.rect(x, 118, 20, 2, 30, 30, 40);
    }
}

}  // namespace

void demo_room_abaoaqu(DemoRoom& room)
{
    const DemoPainter& tiles = room.tiles;
    if (tiles.painting()) {
        paint_villager(tiles, 0, {150, 110, 70}, {180, 140, 80});
        paint_villager(tiles, LATE_SHIFT, {90, 90, 160}, {120, 170, 120});
        paint_aspic(tiles);
        paint_abaoaqu_cells(tiles);
    }
    if (room.creatures.painting())
        paint_axehead(room.creatures);
    paint_abaoaqu_fixed(room);
    paint_beam(room);
    room.set(PEOPLE1_SET, villager(tiles));
    room.set(ASPIC_SET, cells_of(tiles, 0, 11, aspic_cell));
    room.set(ABAOAQU_SET, cells_of(tiles, 19, 3, abaoaqu_cell));
    room.set(AXEHEAD_SET, cells_of(room.creatures, 0, 6, axehead_cell));

    room.shape(4, 1);
    MapRoomDesc& r = room.room();
    // The floor only: no ramps, ledges or wall stubs.
    map_fill_cells(r, 2, 0, 254, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 127, 22, 0);
    const uint16_t f = room.first_flag;

    // Facing right, toward the start point (320, 380): level 1, 4 hit points, contact 2.
    r.screens[0].placements.push_back(demo_placement_once(TYPE_ABAOAQU, {1, 1, 1, 4, 2, 0}, 120, 340, uint16_t(f + 1)));

    // The villagers' walls, and the two of them: level 0 and 1, each back layer.
    // The walls stand 80 px: a jump held to its top clears them with room to
    // spare (one of 100 px it clears by 9 px only, pressed against it and held).
    demo_roster_wall(r, 68, 36, 70, 44);
    demo_roster_wall(r, 120, 36, 122, 44);
    r.screens[1].placements.push_back(map_placement(TYPE_VILLAGER, {1, 0, 0}, 760 / 20, 380 / 20));
    r.screens[1].placements.push_back(map_placement(TYPE_VILLAGER, {0, 1, 1}, 1080 / 20, 380 / 20));

    // Facing the start point from either side: level 1, 4 hit points, contact 2
    // (the aspic's leap 3).
    r.screens[2].placements.push_back(demo_placement_once(TYPE_AXEHEAD, {1, 1, 1, 4, 2, 0}, 1340, 400, uint16_t(f + 2)));
    r.screens[2].placements.push_back(demo_placement_once(TYPE_ASPIC, {0, 1, 1, 4, 2, 3, 0}, 1760, 400, uint16_t(f + 3)));

    // The beam at screen x 420 on the floor under a ceiling at y 300..320 (columns
    // of 120), a quarter of full life a touch; the push block left of it.
    demo_roster_wall(r, 192 + 36, 30, 192 + 52, 32);
    MapPlacementDesc beam = map_placement(TYPE_BEAM, {0, 25}, (1920 + 420) / 20, 440 / 20);
    beam.conds = {{f, 0, 0}};
    r.screens[3].placements.push_back(beam);
    r.screens[3].placements.push_back(map_placement(TYPE_PUSH_BLOCK, {5, 10}, (1920 + 340) / 20, 400 / 20));
    r.screens[3].placements.push_back(map_placement(TYPE_FLAG_TIMER, {2, 0}, 1920 / 20, 0, {{f, 1, 0}, {f, 0, 0}}));

    room.share_block(DemoLook::other);
    room.other_look->screens[0].placements.push_back(map_placement(TYPE_VILLAGER, {1, 1, 0}, 200 / 20, 380 / 20));
}
