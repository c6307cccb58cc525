// The room of the casters (field 13, room 1): the plain room's ledge topped at
// y 280 and a second one topped at y 200 beside it, so that with the floor at 440
// the walkers find floor bands 1, 2 and 4 to rise and drop between. One caster of
// each kind: the mage, the white mage and the black mage on the floor at the left,
// the druid on the floor at the right, the witch on the high ledge and the
// sorceress on the built one; each defeat sets a flag of the block for good.
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   walkers (sets 48 mage, 50 sorceress, 47 druid, 46 witch), one row of 40 each
//       from y 0 in that order: ten figures of 32 x 40 from x 0 (walk 0..2, turn,
//       rise, cast, release, dead, image, image firing), then the spells from x 320
//   gliders (sets 105 white mage, 104 black mage) from y 160: three figures of
//       40 x 50 (glide 0, glide 1, cast) and the 80 x 80 aura (cell 7, also the
//       black mage's chain orb), the white mage from x 0, the black mage from x 200
// The white mage's beam is cut from texels (680, 280)-(900, 320) of the creature
// picture, which the beam reads by position. The images' angled shot takes cells
// 63 (trail) and 64 (head) of set 219 from guardian 6's picture.
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE = 85;
constexpr uint16_t ANGLED_SHOT_SET = 219;
constexpr uint16_t WALKER_SETS[4] = {48, 50, 47, 46};
constexpr uint16_t GLIDER_SETS[2] = {105, 104};
constexpr uint16_t TILE_FLOOR = 51 | 1 << 11;  // the demo tile sheet's floor, alpha-blended
constexpr uint8_t CELL_SOLID = 0x80;

struct Rgb {
    uint8_t r, g, b;
};
// Robes by walker and glider.
constexpr Rgb WALKER_ROBE[4] = {{70, 90, 200}, {200, 60, 60}, {60, 150, 60}, {120, 50, 150}};
constexpr Rgb GLIDER_ROBE[2] = {{225, 225, 235}, {40, 30, 60}};

struct Box {
    int x, y, w, h;
};

// The ten figures of a walker's row.
enum Figure { WALK0, WALK1, WALK2, TURN, RISE, CAST, RELEASE, DEAD, IMAGE, IMAGE_FIRING, FIGURES };
constexpr int FIGURE_W = 32, FIGURE_H = 40, ROW_H = 40, SPELLS_X = 320;
// Each walker cell's figure: 0..12, and the image cells of its variant.
constexpr Figure BODY_CELLS[13] = {WALK0, WALK1, WALK2, TURN, RISE, RISE, RISE, RISE, RISE, CAST, CAST, RELEASE, DEAD};
constexpr uint16_t IMAGE_CELL[4] = {15, 18, 17, 19};

Box figure_box(int walker, Figure f)
{
    return {FIGURE_W * f, ROW_H * walker, FIGURE_W, FIGURE_H};
}

// The spells' cells of each walker's set from cell 13, in its row from x 320.
struct Spell {
    uint16_t cell;
    Box box;  // relative to the spells' start in the row
};
const std::vector<Spell> SPELLS[4] = {
    {{13, {0, 10, 20, 20}}, {14, {20, 10, 20, 20}}},
    {{13, {0, 10, 20, 20}}, {14, {20, 10, 20, 20}}, {15, {40, 0, 28, 40}}, {16, {68, 0, 28, 40}},
     {17, {96, 0, 28, 40}}},
    {{13, {0, 10, 20, 20}}, {14, {20, 10, 20, 20}}, {15, {40, 10, 20, 20}}, {16, {60, 10, 20, 20}}},
    {{13, {0, 0, 40, 40}},
     {14, {40, 0, 40, 40}},
     {15, {80, 10, 20, 20}},
     {16, {100, 10, 20, 20}},
     {17, {120, 10, 20, 20}},
     {18, {140, 10, 20, 20}}},
};

constexpr int GLIDERS_Y = 160, GLIDER_W = 40, GLIDER_H = 50, AURA = 80, GLIDER_SPAN = 200;
Box glider_box(int glider, int k)  // k 0..2 the figures, 3 the aura
{
    const int x0 = GLIDER_SPAN * glider;
    return k < 3 ? Box{x0 + GLIDER_W * k, GLIDERS_Y, GLIDER_W, GLIDER_H} : Box{x0 + 3 * GLIDER_W, GLIDERS_Y, AURA, AURA};
}
// Glider cells 0..7: glide, glide, glide, turn, cast, cast, cast, aura.
constexpr int GLIDER_CELLS[8] = {0, 1, 0, 1, 2, 2, 2, 3};

MddCellDesc in_block(const DemoRoom& room, Box b)
{
    return {int16_t(room.creatures.x + b.x), int16_t(room.creatures.y + b.y), int16_t(b.w), int16_t(b.h), {}};
}

// One sequence showing cell 0: the sets are read cell by cell.
MddFileDesc with_still(std::vector<MddCellDesc> cells)
{
    MddFileDesc d{std::move(cells), {}};
    d.sequences.push_back({true, {{1, 0, {{0, 0, 20, 20, 0}}}}});
    return d;
}

MddFileDesc walker_set(const DemoRoom& room, int w)
{
    std::vector<MddCellDesc> cells(21, in_block(room, figure_box(w, WALK0)));
    for (int c = 0; c < 13; c++)
        cells[size_t(c)] = in_block(room, figure_box(w, BODY_CELLS[c]));
    for (const Spell& s : SPELLS[w])
        cells[s.cell] = in_block(room, {SPELLS_X + s.box.x, ROW_H * w + s.box.y, s.box.w, s.box.h});
    cells[IMAGE_CELL[w]] = in_block(room, figure_box(w, IMAGE));
    cells[IMAGE_CELL[w] + 1u] = in_block(room, figure_box(w, IMAGE_FIRING));
    return with_still(cells);
}

MddFileDesc glider_set(const DemoRoom& room, int g)
{
    std::vector<MddCellDesc> cells;
    for (int k : GLIDER_CELLS)
        cells.push_back(in_block(room, glider_box(g, k)));
    return with_still(cells);
}

// ---- painting ----

Rgb scaled(Rgb c, float k)
{
    return {uint8_t(float(c.r) * k), uint8_t(float(c.g) * k), uint8_t(float(c.b) * k)};
}

// A round glow, bright at its centre; its alpha fades with it, so that the
// black mage's darkening blend leaves the rim alone.
void glow(const DemoPainter& p, Box b, Rgb c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const float dx = float(2 * i - b.w) / float(b.w), dy = float(2 * j - b.h) / float(b.h);
            const float d = dx * dx + dy * dy;
            if (d < 1.0f) {
                const float k = (1.0f - d) * (1.0f - d);
                p.put(b.x + i, b.y + j, uint8_t(float(c.r) * k), uint8_t(float(c.g) * k), uint8_t(float(c.b) * k),
                      uint8_t(255.0f * k));
            }
        }
}

// A robed figure facing left in its box: a robe, a head, a staff and the hand
// by pose. `lift` raises the hem (a step or a rise), `arm` reaches forward.
void robed(const DemoPainter& p, Box b, Rgb robe, int step, bool arm, bool hand_glow, bool flared)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int cx = b.x + b.w / 2;
    const Rgb dark = scaled(robe, 0.6f);
    // The robe widens toward the hem.
    const int top = b.y + 12, hem = b.y + b.h - 2;
    for (int y = top; y < hem; y++) {
        const int half = 4 + (y - top) * (flared ? 12 : 9) / (hem - top);
        p.rect(cx - half, y, 2 * half, 1, robe.r, robe.g, robe.b);
    }
    p.rect(cx - 2, top, 4, hem - top, dark.r, dark.g, dark.b);
    // Feet showing under the hem by step.
    p.rect(cx - 6 + step, hem, 4, 2, 40, 30, 20);
    p.rect(cx + 2 - step, hem, 4, 2, 40, 30, 20);
    // The hood and the face toward the left.
    p.blob(cx - 6, b.y + 2, 12, 12, robe.r, robe.g, robe.b);
    p.rect(cx - 6, b.y + 6, 4, 4, 230, 200, 170);
    p.put(cx - 5, b.y + 7, 20, 20, 20);
    // The staff behind, and the hand in front.
    p.rect(cx + 6, b.y + 4, 2, b.h - 6, 130, 90, 50);
    if (arm) {
        p.rect(b.x + 2, b.y + 18, cx - b.x - 2, 3, dark.r, dark.g, dark.b);
        if (hand_glow)
            for (int j = -3; j <= 3; j++)
                for (int i = -3; i <= 3; i++)
                    if (i * i + j * j <= 9)
                        p.put(b.x + 3 + i, b.y + 19 + j, 255, 240, 160);
    }
}

void slumped(const DemoPainter& p, Box b, Rgb robe)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const Rgb dark = scaled(robe, 0.45f);
    p.blob(b.x + 2, b.y + b.h - 14, b.w - 4, 12, dark.r, dark.g, dark.b);
    p.blob(b.x + 2, b.y + b.h - 18, 10, 9, dark.r, dark.g, dark.b);
}

void paint_walker(const DemoPainter& p, int w)
{
    const Rgb robe = WALKER_ROBE[w];
    const Rgb pale = {200, 210, 240};
    robed(p, figure_box(w, WALK0), robe, 0, false, false, false);
    robed(p, figure_box(w, WALK1), robe, 2, false, false, false);
    robed(p, figure_box(w, WALK2), robe, -2, false, false, false);
    robed(p, figure_box(w, TURN), scaled(robe, 0.85f), 0, false, false, true);
    robed(p, figure_box(w, RISE), robe, 0, true, false, true);
    robed(p, figure_box(w, CAST), robe, 0, true, false, false);
    robed(p, figure_box(w, RELEASE), robe, 0, true, true, false);
    slumped(p, figure_box(w, DEAD), robe);
    robed(p, figure_box(w, IMAGE), pale, 0, false, false, true);
    robed(p, figure_box(w, IMAGE_FIRING), pale, 0, true, true, true);

    // The spells, drawn additively: bright on black.
    auto at = [w](const Spell& s) { return Box{SPELLS_X + s.box.x, ROW_H * w + s.box.y, s.box.w, s.box.h}; };
    const std::vector<Spell>& spells = SPELLS[w];
    switch (w) {
    case 0:  // the level bolt: a blue flare, brighter on its second cell
        glow(p, at(spells[0]), {120, 160, 255});
        glow(p, at(spells[1]), {190, 220, 255});
        break;
    case 1: {  // the fire ball, then the pillar's three flames
        glow(p, at(spells[0]), {255, 150, 40});
        glow(p, at(spells[1]), {255, 210, 90});
        for (int k = 2; k < 5; k++) {
            const Box b = at(spells[size_t(k)]);
            p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
            for (int j = 0; j < b.h; j++)
                for (int i = 0; i < b.w; i++) {
                    const float dx = float(2 * i - b.w) / float(b.w);
                    const float wave = 0.25f * std::sin(float(j + 9 * k) * 0.45f);
                    const float e = std::fabs(dx + wave);
                    const float up = float(j) / float(b.h);  // 0 at the tip, 1 at the base
                    if (e < 0.4f + 0.6f * up) {
                        const float kk = 1.0f - e;
                        p.put(b.x + i, b.y + j, uint8_t(255 * kk), uint8_t(200 * kk * up), uint8_t(60 * kk * up * up));
                    }
                }
        }
        break;
    }
    case 2:  // the green orb pulsing over four cells
        for (size_t k = 0; k < spells.size(); k++)
            glow(p, at(spells[k]), {uint8_t(80 + 30 * k), 255, uint8_t(120 + 20 * k)});
        break;
    default:  // the witch's bolt and its two stages: violet, smaller and paler
        glow(p, at(spells[0]), {220, 90, 255});
        glow(p, at(spells[1]), {255, 150, 255});
        glow(p, at(spells[2]), {200, 120, 255});
        glow(p, at(spells[3]), {240, 170, 255});
        glow(p, at(spells[4]), {180, 180, 255});
        glow(p, at(spells[5]), {220, 220, 255});
        break;
    }
}

void paint_glider(const DemoPainter& p, int g)
{
    const Rgb robe = GLIDER_ROBE[g];
    for (int k = 0; k < 3; k++) {
        const Box b = glider_box(g, k);
        // Floating a little over the ground: the robe's hem trails to a point.
        robed(p, {b.x + 4, b.y, 32, 42}, robe, 0, k == 2, k == 2, k != 1);
        p.rect(b.x, b.y + 42, b.w, b.h - 42, 0, 0, 0, 0);
        p.rect(b.x + 18, b.y + 42, 4, 3 + 2 * k, robe.r / 2, robe.g / 2, robe.b / 2);
    }
    if (g == 0)
        glow(p, glider_box(g, 3), {230, 240, 255});
    else
        glow(p, glider_box(g, 3), {150, 60, 220});
}

// The beam's texels, read by position: a white core across its height.
void paint_beam(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {680, 280, 220, 40});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    for (int j = 0; j < 40; j++)
        for (int i = 0; i < 220; i++) {
            const float dy = float(2 * j - 39) / 39.0f;
            const float ripple = 0.85f + 0.15f * std::sin(float(i) * 0.3f);
            const float k = std::max(0.0f, 1.0f - dy * dy) * ripple;
            p.put(680 + i, 280 + j, uint8_t(180 * k + 60 * k * k), uint8_t(220 * k), uint8_t(255 * k));
        }
}

// A placement in room pixels: facing, variant, drop kind, level, life, contact,
// value, cool-down, volley, hold, then the spell's speed levels, damages and
// life spans.
MapPlacementDesc caster(int x, int y, std::vector<int16_t> params, uint16_t flag)
{
    params.resize(21, 0);
    return map_placement(TYPE, std::move(params), uint16_t(x / 20), uint16_t(y / 20), {{flag, 1, 0}});
}

}  // namespace

void demo_room_mages(DemoRoom& room)
{
    MapRoomDesc& r = room.room();
    // The high ledge: x 160..340, topped at y 200.
    map_fill_cells(r, 16, 20, 34, 22, CELL_SOLID);
    map_fill_tiles(r.layers[r.main_layer], 0, 8, 10, 17, 11, TILE_FLOOR);

    const uint16_t f = room.first_flag;
    std::vector<MapPlacementDesc>& placed = r.screens[0].placements;
    placed.push_back(caster(220, 400, {1, 0, 1, 0, 6, 2, 3, 60, 2, 20, 1, 0, 0, 2}, f));
    placed.push_back(caster(480, 240, {0, 1, 1, 0, 6, 2, 3, 120, 1, 10, 0, 0, 0, 3, 4, 0, 0, 90}, uint16_t(f + 1)));
    placed.push_back(caster(520, 400, {0, 2, 1, 0, 6, 2, 3, 120, 1, 20, 1, 0, 0, 0, 0, 0, 3}, uint16_t(f + 2)));
    placed.push_back(caster(240, 160, {1, 3, 1, 0, 6, 2, 3, 120, 1, 10, 1, 1, 1, 3, 2, 1, 20, 25, 80}, uint16_t(f + 3)));
    placed.push_back(caster(80, 400, {1, 4, 12, 0, 8, 2, 3, 0, 0, 0, 0, 0, 0, 0, 4}, uint16_t(f + 4)));
    placed.push_back(caster(300, 400, {0, 5, 12, 0, 8, 2, 3, 0, 0, 0, 1, 0, 0, 3}, uint16_t(f + 5)));

    for (int w = 0; w < 4; w++)
        room.set(WALKER_SETS[w], walker_set(room, w));
    for (int g = 0; g < 2; g++)
        room.set(GLIDER_SETS[g], glider_set(room, g));
    // The angled shot's trail and head, at the foot of guardian 6's picture.
    room.set_cells(ANGLED_SHOT_SET, 63, {{0, 1000, 128, 12, {}}, {128, 994, 24, 24, {}}});

    if (room.creatures.painting()) {
        for (int w = 0; w < 4; w++)
            paint_walker(room.creatures, w);
        for (int g = 0; g < 2; g++)
            paint_glider(room.creatures, g);
    }
    paint_beam(room);
}
