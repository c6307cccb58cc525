// The demo tree's shared effect sheet animations, the pictures of their larger
// cells, the creatures' animations, the rising gate's and the opening demo's
// two (written beside the field pieces). Their cells are rectangles of the
// generated pictures ("01effect.png", a field's creature sheet or area
// picture), so a part shows where on the sheet it was cut from; the cells the
// effects draw at a size of their own (glows, rings, droplets, the rising flash,
// the puffs and the bubble of the second sheet), the aura's two rings, the
// impact columns' windows, a beaten creature's burst and the gate panels' sheen
// are painted there, and the flying glow on
// "00item.png". The field pieces (sets 27 and 204) are cut from the area
// pictures. The item set (25) holds the strike switch's pictures, painted on
// "00item.png". The player's animations are claimed by player.cpp. Every
// file here is claimed (support/demo/claims.h) and written once with the rest:
// the item set, both effect sets and the field pieces as shared sets whose cells
// other writers may claim beside these.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "effects/sparks.h"
#include "support/demo/claims.h"
#include "support/demo/shared_sets.h"
#include "support/demo/shop.h"
#include "support/demo/ending.h"
#include "support/demo/gate_glow.h"
#include "support/demo/opening.h"
#include "support/demo/world.h"
#include "support/mdd_writer.h"

// The decoration set 118 (scenery.cpp).
MddFileDesc demo_decoration_set();

namespace {

// Cells of set 26 that the effects draw at the size they were made for, on a
// free part of the sheet below the 32-texel grid and the second sheet's row.
enum class Paint { glow, ring, star, drop, flash, puff, bubble, fire, mark, burst, sheen };
struct SizedCell {
    uint16_t cell;
    int16_t x, y, width, height;
    Paint paint;
};
const SizedCell sized_cells[] = {
    {0, 800, 640, 32, 32, Paint::puff},    // the fading puffs a runner's feet kick up
    {1, 832, 640, 32, 32, Paint::puff},
    {14, 0, 640, 80, 80, Paint::glow},     // dust and burst particles, the explosion's smoke
    {25, 80, 640, 120, 120, Paint::glow},  // the large burst particle
    {34, 200, 640, 80, 80, Paint::ring},   // effect sprite kind 0
    {35, 280, 640, 60, 60, Paint::ring},   // effect sprite kind 1
    {98, 340, 640, 80, 80, Paint::star},   // the spinning effect sprite
    {54, 420, 640, 40, 20, Paint::drop},   // droplets: small and large, by water kind
    {55, 460, 640, 40, 40, Paint::drop},
    {57, 500, 640, 40, 20, Paint::drop},
    {58, 540, 640, 40, 40, Paint::drop},
    {71, 580, 640, 40, 48, Paint::flash},  // the rising sprite
    {51, 640, 640, 120, 120, Paint::fire}, // the explosion's flames and debris
    {111, 760, 640, 40, 40, Paint::glow},  // the final guardian's spark orbs
    // A beaten guardian's converging sparks and its mark's six frames, which the
    // grid's squares there (under the gates' pictures) left clear: the sparks
    // spiral into the screen's middle and the mark shows, grows and rises, the
    // first sign of the win.
    {FX_CONVERGING_CELL, 0, 780, 32, 32, Paint::glow},
    {FX_DEFEAT_MARK_FIRST_CELL, 40, 780, 80, 40, Paint::mark},
    {FX_DEFEAT_MARK_FIRST_CELL + 1, 124, 780, 80, 40, Paint::mark},
    {FX_DEFEAT_MARK_FIRST_CELL + 2, 208, 780, 80, 40, Paint::mark},
    {FX_DEFEAT_MARK_FIRST_CELL + 3, 292, 780, 80, 40, Paint::mark},
    {FX_DEFEAT_MARK_FIRST_CELL + 4, 376, 780, 80, 40, Paint::mark},
    {FX_DEFEAT_MARK_LAST_CELL, 460, 780, 80, 40, Paint::mark},
};

// The second sheet's first cells (set 222): the puff of a puff burst, its centre
// puff and the air bubble (8 texels, drawn scaled); cells 3..5 stay 64 x 64 in
// the row, the particle fan's glow in cell 5; cells 6..8 the flare burst's three
// flames.
const SizedCell sheet2_cells[] = {
    {0, 0, 512, 32, 32, Paint::puff},
    {1, 32, 512, 48, 48, Paint::puff},
    {2, 80, 512, 8, 8, Paint::bubble},
    {6, 384, 512, 56, 56, Paint::fire},
    {7, 440, 512, 42, 54, Paint::fire},
    {8, 482, 512, 60, 42, Paint::fire},
};

// Pictures cut from fixed texel windows rather than from cells: the aura's small
// and large rings on "01effect.png" and the flying glow on "00item.png".
const SizedCell aura_rings[] = {{0, 280, 140, 80, 80, Paint::ring}, {0, 360, 120, 120, 120, Paint::ring}};
const SizedCell item_glow = {0, 740, 160, 40, 40, Paint::star};
// The guardian gates' cells (their texels, not cells of set 26): the ring's
// seven frames and their halos, the core, the pillar's five frames, the beam
// and the particles' dot and star (the glow is support/demo/gate_glow's); the
// save statue's ring and light.
const SizedCell gate_cells[] = {
    {0, 520, 0, 40, 40, Paint::ring},   {0, 560, 0, 40, 40, Paint::ring},   {0, 600, 0, 40, 40, Paint::ring},
    {0, 640, 0, 40, 40, Paint::ring},   {0, 680, 0, 40, 40, Paint::ring},   {0, 720, 0, 40, 40, Paint::ring},
    {0, 760, 0, 40, 40, Paint::ring},   {0, 800, 0, 40, 40, Paint::ring},   {0, 840, 0, 40, 40, Paint::ring},
    {0, 880, 0, 40, 40, Paint::glow},   {0, 920, 0, 40, 40, Paint::ring},   {0, 80, 60, 48, 80, Paint::flash},
    {0, 128, 60, 48, 80, Paint::flash}, {0, 176, 60, 48, 80, Paint::flash}, {0, 224, 60, 48, 80, Paint::flash},
    {0, 272, 60, 48, 80, Paint::flash}, {0, 0, 140, 40, 100, Paint::flash},
    {0, 522, 42, 14, 14, Paint::glow},  {0, 320, 60, 52, 52, Paint::star},
};
const SizedCell statue_cells[] = {{0, 940, 240, 80, 80, Paint::ring}, {0, 560, 270, 40, 50, Paint::flash}};

// A beaten creature's burst: six 60 x 60 frames in a row from (0, 0) of
// "01effect.png", drawn adding light, each frame (the cell's number here) a
// ring flung wider and fainter round a core that dies away.
const SizedCell defeat_burst[] = {{0, 0, 0, 60, 60, Paint::burst},   {1, 60, 0, 60, 60, Paint::burst},
                                  {2, 120, 0, 60, 60, Paint::burst}, {3, 180, 0, 60, 60, Paint::burst},
                                  {4, 240, 0, 60, 60, Paint::burst}, {5, 300, 0, 60, 60, Paint::burst}};
// The light that sweeps a guardian gate's and a lift block's panel: two
// columns of three 80 x 120 pictures from (0, 240) and (240, 240), drawn adding
// light, the sheen's bands a third of a turn on from picture to picture.
const SizedCell panel_sheens[] = {{0, 0, 240, 80, 120, Paint::sheen},   {1, 80, 240, 80, 120, Paint::sheen},
                                  {2, 160, 240, 80, 120, Paint::sheen}, {3, 240, 240, 80, 120, Paint::sheen},
                                  {4, 320, 240, 80, 120, Paint::sheen}, {5, 400, 240, 80, 120, Paint::sheen}};

// The impact columns' picture windows (x, y, width, height), by water kind.
const int16_t column_windows[2][4] = {{360, 0, 40, 60}, {440, 0, 40, 60}};

// A 32 x 32 square of a sheet's grid, 32 a row: the cells nobody claims.
MddCellDesc grid_cell(uint16_t i)
{
    return {int16_t(i % 32 * 32), int16_t(i / 32 * 32), 32, 32, {}};
}

MddCellDesc sheet2_cell(uint16_t i)
{
    return {int16_t(i * 64), 512, 64, 64, {}};
}

// The effect sheet: 112 cells of 32 x 32 in rows of 32, so that every frame
// number the effects ask for has a cell, some of them sized as drawn; sequence 0
// runs through the first eight. The second effect sheet: nine cells in a row
// from texel (0, 512) of "01effect.png", the first three and the last three
// sized as drawn; the particle fan's glow is cell 5. Other writers claim cells
// of both.
void claim_effects(DemoClaims& claims)
{
    claims.shared_set("anime/01effect.mdd", grid_cell, 112);
    for (const SizedCell& s : sized_cells)
        claims.cell("anime/01effect.mdd", s.cell, {s.x, s.y, s.width, s.height, {}}, "the effects");
    MddSequenceSpec cycle{false, {}};
    for (uint16_t i = 0; i < 8; ++i) cycle.keys.push_back({3, 0, {MddPartSpec{i, 0, 0, 0, 0}}});
    claims.sequences("anime/01effect.mdd", {cycle}, "the effects");
    claims.shared_set("anime/01effect2.mdd", sheet2_cell, 9);
    for (const SizedCell& c : sheet2_cells)
        claims.cell("anime/01effect2.mdd", c.cell, {c.x, c.y, c.width, c.height, {}}, "the effects");
}

MddFileDesc one_key(std::vector<MddCellDesc> cells)
{
    MddFileDesc f;
    f.cells = std::move(cells);
    f.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return f;
}

// Set 204, "13grass": the five grass pieces of the shatter sprites, a wide one and
// four small ones, from the tiles along the sheet's second row.
MddFileDesc demo_grass()
{
    return one_key({{20, 24, 34, 16, {}}, {60, 24, 16, 16, {}}, {80, 24, 16, 16, {}}, {100, 24, 12, 16, {}},
                    {120, 24, 12, 16, {}}});
}

uint8_t clamp_byte(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

void put(std::vector<uint8_t>& px, int width, int x, int y, float r, float g, float b, float a)
{
    uint8_t* p = &px[(size_t(y) * width + x) * 4];
    p[0] = clamp_byte(r);
    p[1] = clamp_byte(g);
    p[2] = clamp_byte(b);
    p[3] = clamp_byte(a);
}

// One cell's picture, by distance from its middle (u, v in -1..1).
void paint_cell(std::vector<uint8_t>& px, int width, const SizedCell& s)
{
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            const float u = (float(x) + 0.5f) / float(s.width) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(s.height) * 2.0f - 1.0f;
            const float d = std::sqrt(u * u + v * v);
            float r = 0, g = 0, b = 0, a = 0;
            switch (s.paint) {
            case Paint::glow: {
                const float k = std::max(0.0f, 1.0f - d);
                r = 250, g = 240, b = 215, a = 255.0f * k * k;
                break;
            }
            case Paint::ring: {
                const float k = std::max(0.0f, 1.0f - std::fabs(d - 0.7f) / 0.25f);
                r = 255, g = 220, b = 150, a = 255.0f * k + 60.0f * std::max(0.0f, 1.0f - d);
                break;
            }
            case Paint::star: {
                // Four rays and a halo: its spin shows.
                const float halo = 0.6f * std::max(0.0f, 1.0f - d) * std::max(0.0f, 1.0f - d);
                const float rays = std::max(0.0f, 1.0f - std::fabs(v) * 8.0f) * std::max(0.0f, 1.0f - std::fabs(u)) +
                                   std::max(0.0f, 1.0f - std::fabs(u) * 8.0f) * std::max(0.0f, 1.0f - std::fabs(v));
                r = 255, g = 250, b = 200, a = 255.0f * std::min(1.0f, halo + rays);
                break;
            }
            case Paint::drop: {
                // A drop pointing up and to the left: round below, drawn out above.
                const float w = v < 0.0f ? 1.0f + v * 0.6f : 1.0f;
                const float k = std::max(0.0f, 1.0f - std::sqrt(u * u / (w * w) + v * v));
                r = 200, g = 230, b = 255, a = 255.0f * std::min(1.0f, k * 2.5f);
                break;
            }
            case Paint::puff: {
                // A soft cloud, lumpier than a glow.
                const float lumps = 0.15f * std::cos(5.0f * std::atan2(v, u));
                const float k = std::max(0.0f, 1.0f - d / (0.85f + lumps));
                r = 240, g = 240, b = 235, a = 200.0f * std::min(1.0f, k * 1.6f);
                break;
            }
            case Paint::bubble: {
                // A thin bright rim, a faint inside and a highlight at the top left.
                const float rim = std::max(0.0f, 1.0f - std::fabs(d - 0.8f) / 0.25f);
                const float shine = d < 1.0f && u < -0.2f && v < -0.2f ? 0.8f : 0.0f;
                r = 210, g = 240, b = 255, a = 255.0f * std::min(1.0f, rim + shine + (d < 1.0f ? 0.15f : 0.0f));
                break;
            }
            case Paint::fire: {
                const float k = std::max(0.0f, 1.0f - d);
                r = 255, g = 90.0f + 150.0f * k, b = 40.0f * k, a = 255.0f * std::min(1.0f, k * 1.6f);
                break;
            }
            case Paint::flash: {
                const float k = std::max(0.0f, 1.0f - std::fabs(u) * 3.0f) * std::max(0.0f, 1.0f - std::fabs(v));
                r = 255, g = 255, b = 230, a = 255.0f * std::min(1.0f, k * 2.0f);
                break;
            }
            case Paint::mark: {
                // A gold medallion with wings of light to either side, in pixels
                // from the middle; each frame a size larger, the last whole.
                const float grow = float(s.cell - FX_DEFEAT_MARK_FIRST_CELL + 1) /
                                   float(FX_DEFEAT_MARK_LAST_CELL - FX_DEFEAT_MARK_FIRST_CELL + 1);
                const float px = float(x) + 0.5f - float(s.width) / 2.0f, py = float(y) + 0.5f - float(s.height) / 2.0f;
                const float rim = 19.0f * grow, dist = std::sqrt(px * px + py * py);
                const float wing = 40.0f * grow, half = 7.0f * grow * std::max(0.0f, 1.0f - std::fabs(px) / wing);
                if (dist <= rim) {
                    const float core = 1.0f - dist / rim;
                    const bool edge = dist > rim - 3.0f;
                    r = edge ? 170 : 255, g = edge ? 110 : 200 + 50 * core, b = edge ? 30 : 70 + 150 * core, a = 255;
                } else if (std::fabs(py) < half) {
                    r = 255, g = 235, b = 160, a = 255.0f * (1.0f - std::fabs(px) / wing);
                }
                break;
            }
            case Paint::burst: {
                const float t = float(s.cell + 1) / 6.0f;
                const float ring = std::max(0.0f, 1.0f - std::fabs(d - (0.25f + 0.65f * t)) / 0.18f);
                const float core = std::max(0.0f, 1.0f - d / (0.55f * (1.0f - t) + 0.05f));
                const float k = std::min(1.0f, ring * (1.1f - 0.7f * t) + core);
                r = 255, g = 200 + 55 * core, b = 90 + 150 * core, a = 255.0f * k;
                break;
            }
            case Paint::sheen: {
                const float phase = float(s.cell % 3) * 2.0944f + (s.cell >= 3 ? 1.0f : 0.0f);
                const float band = 0.5f + 0.5f * std::sin(v * 6.2832f * 1.5f + phase);
                const float k = (1.0f - std::fabs(u)) * (0.35f + 0.65f * band * band);
                r = s.cell >= 3 ? 170 : 255, g = 230, b = s.cell >= 3 ? 255 : 170, a = 200.0f * k;
                break;
            }
            }
            put(px, width, s.x + x, s.y + y, r, g, b, a);
        }
}

// An impact column: a white core fading out to the sides and toward its top.
void paint_column(std::vector<uint8_t>& px, int width, const int16_t* w, bool second_water)
{
    for (int y = 0; y < w[3]; y++)
        for (int x = 0; x < w[2]; x++) {
            const float u = std::fabs((float(x) + 0.5f) / float(w[2]) * 2.0f - 1.0f);
            const float up = float(y) / float(w[3]);
            const float a = 255.0f * std::max(0.0f, 1.0f - u * u) * (0.25f + 0.75f * up);
            put(px, width, w[0] + x, w[1] + y, second_water ? 150 : 200, second_water ? 200 : 235, 255, a);
        }
}

// The leucrocota: ten cells of 60 x 20 in a row from texel (0, 40) of the
// creature sheet of its field ("eveg01.png").
MddFileDesc demo_leucrocota()
{
    std::vector<MddCellDesc> cells;
    for (int i = 0; i < 10; ++i) cells.push_back({int16_t(i * 60), 40, 60, 20, {}});
    return one_key(cells);
}

// The black dog (set 73): nine cells of 48 x 26 in a row from texel (0, 60) of
// "eveg01.png".
MddFileDesc demo_blackdog()
{
    std::vector<MddCellDesc> cells;
    for (int i = 0; i < 9; ++i) cells.push_back({int16_t(i * 48), 60, 48, 26, {}});
    return one_key(cells);
}

// Hanuman (set 63): 22 cells of 40 x 44 on "eveg01.png" (demo_hanuman_cell_at), then
// the burst (60 x 60) and a chain segment (80 x 30) at the sheet's right end.
MddFileDesc demo_hanuman()
{
    std::vector<MddCellDesc> cells;
    for (int i = 0; i < 22; ++i) {
        int x, y;
        demo_hanuman_cell_at(i, x, y);
        cells.push_back({int16_t(x), int16_t(y), 40, 44, {}});
    }
    cells.push_back({880, 60, 60, 60, {}});
    cells.push_back({880, 130, 80, 30, {}});
    return one_key(cells);
}

// The rising gate's set ("04chain"), on the field's second area picture: cell 0
// the gate, 80 x 60 from texel (0, 200), cell 1 one link, 20 x 40 beside it.
MddFileDesc demo_chain()
{
    return one_key({{0, 200, 80, 60, {}}, {80, 200, 20, 40, {}}});
}

// The item set (set 25, "00item") on "00item.png", the sheet the switch binds:
// the strike switch's pictures, each variant's idle cell and its four cells
// from armed to spent, and its three glows; every other cell a 32 x 32 square
// of the sheet's grid. A struck switch sinks into the floor: its cracked cell
// is half a box and its spent cell a flat plate, both reaching down to the
// floor (46 high, drawn 6 above the switch), so that what it leaves stands clear of it.
enum class Stone { idle, armed, flash, cracked, spent };
struct SwitchCell {
    uint16_t cell;
    int16_t x, y, width, height;
    bool glow;
    Stone stone;
    bool second;  // the second variant: warm stones
};
constexpr int16_t SUNK_HEIGHT = 46;
const SwitchCell switch_cells[] = {
    {33, 0, 900, 40, 40, false, Stone::idle, false},
    {34, 40, 900, 40, 40, false, Stone::armed, false},
    {35, 80, 900, 40, 40, false, Stone::flash, false},
    {36, 120, 900, 40, SUNK_HEIGHT, false, Stone::cracked, false},
    {37, 160, 900, 40, SUNK_HEIGHT, false, Stone::spent, false},
    {78, 200, 900, 40, 40, false, Stone::idle, true},
    {79, 240, 900, 40, 40, false, Stone::armed, true},
    {80, 280, 900, 40, 40, false, Stone::flash, true},
    {81, 320, 900, 40, SUNK_HEIGHT, false, Stone::cracked, true},
    {82, 360, 900, 40, SUNK_HEIGHT, false, Stone::spent, true},
    {38, 400, 880, 80, 80, true, Stone::idle, false},
    {69, 480, 880, 80, 80, true, Stone::flash, false},
    {70, 560, 880, 80, 100, true, Stone::spent, false},
};

void claim_items(DemoClaims& claims)
{
    claims.shared_set("anime/00item.mdd", grid_cell, 83);
    for (const SwitchCell& c : switch_cells)
        claims.cell("anime/00item.mdd", c.cell, {c.x, c.y, c.width, c.height, {}}, "the strike switch");
}

// The rows of a switch cell left empty above the stone: none for a standing
// switch, most of the cell once it has sunk.
int sunk_rows(const SwitchCell& c)
{
    return c.stone == Stone::cracked ? 18 : c.stone == Stone::spent ? 42 : 0;
}

// The glows, added over the switch: for the armed switch a blue halo round
// its stone box and over its gem, the stone itself left as it is (a glow over
// the whole box washed the grey frame and the gem out into a white square); a
// ring for the blow; and for the spent switch a warm glint, a four-pointed
// star with short rays between its points, whose points narrow from its bright
// middle to their tips, over the middle of the switch's box, faint enough
// there that what the switch leaves shows through as it appears.
void paint_switch_glow(std::vector<uint8_t>& px, int width, const SwitchCell& c)
{
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            if (c.stone == Stone::spent) {
                // The switch's middle lies at (40, 50) of the cell.
                const float dx = float(x) + 0.5f - 40.0f, dy = float(y) + 0.5f - 50.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float straight = std::min(std::fabs(dx), std::fabs(dy));
                const float slant = std::fabs(std::fabs(dx) - std::fabs(dy)) * 0.7071f;
                // A ray `length` long whose half width narrows from `half` at
                // the middle to nothing at its tip, brightest along its line.
                const auto ray = [&](float off, float length, float half) {
                    const float left = 1.0f - d / length;
                    if (left <= 0.0f)
                        return 0.0f;
                    return std::max(0.0f, 1.0f - off / (0.3f + half * left)) * left;
                };
                const float core = std::max(0.0f, 1.0f - d / 9.0f);
                const float halo = 0.25f * std::exp(-d * d / 200.0f);
                const float k = std::min(1.0f, core * core + halo + std::max(ray(straight, 40.0f, 2.2f),
                                                                             0.7f * ray(slant, 18.0f, 1.4f)));
                put(px, width, c.x + x, c.y + y, 255, 215 + 40 * core, 110 + 120 * core, 255.0f * k);
                continue;
            }
            if (c.stone == Stone::idle) {
                // Drawn 20 left of and above the raised switch, whose box lies
                // at (20, 14) to (60, 54) of the cell and its gem, 12 round, in
                // its middle; the halo fades out over 20 pixels from the box.
                const float px_x = float(x) + 0.5f, px_y = float(y) + 0.5f;
                const float ox = std::max({20.0f - px_x, px_x - 60.0f, 0.0f});
                const float oy = std::max({14.0f - px_y, px_y - 54.0f, 0.0f});
                const float e = std::sqrt(ox * ox + oy * oy);
                const float out = e > 0.0f ? std::max(0.0f, 1.0f - e / 20.0f) : 0.0f;
                const float gem = std::max(0.0f, 1.0f - std::hypot(px_x - 40.0f, px_y - 34.0f) / 12.0f);
                const float k = std::min(1.0f, 0.8f * out * out + 0.6f * gem);
                put(px, width, c.x + x, c.y + y, 70, 150, 255, 255.0f * k);
                continue;
            }
            const float u = (float(x) + 0.5f) / float(c.width) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(c.height) * 2.0f - 1.0f;
            const float d = std::sqrt(u * u + v * v);
            const float k = std::max(0.0f, 1.0f - d);
            const float ring = std::max(0.0f, 1.0f - std::fabs(d - 0.6f) * 6.0f);
            put(px, width, c.x + x, c.y + y, 180 + 75 * ring, 230, 255, 255.0f * std::min(1.0f, 1.6f * k + ring));
        }
}

// A gem set in a stone frame, lit by its state; sunk, the frame's lower part.
void paint_switch_cell(std::vector<uint8_t>& px, int width, const SwitchCell& c)
{
    if (c.glow) {
        paint_switch_glow(px, width, c);
        return;
    }
    const int top = sunk_rows(c), height = c.height - top;
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            if (y < top) {
                put(px, width, c.x + x, c.y + y, 0, 0, 0, 0);
                continue;
            }
            const float u = (float(x) + 0.5f) / float(c.width) * 2.0f - 1.0f;
            const float v = (float(y - top) + 0.5f) / float(height) * 2.0f - 1.0f;
            const float d = std::sqrt(u * u + v * v);
            float r, g, b;
            if (std::fabs(u) > 0.8f || std::fabs(v) > 0.8f) {
                r = 120, g = 110, b = 100;  // the frame
            } else if (d < 0.6f) {
                const float lit = c.stone == Stone::idle ? 0.35f : c.stone == Stone::spent ? 0.2f : 1.0f;
                const float core = 1.0f - d / 0.6f;
                const bool crack = c.stone == Stone::cracked && std::fabs(u - v * 0.5f) < 0.08f;
                const float white = c.stone == Stone::flash ? 0.6f * core : 0.0f;
                r = (c.second ? 240 : 60) * lit + 255 * white;
                g = (c.second ? 120 : 200) * lit + 255 * white;
                b = (c.second ? 60 : 255) * lit + 255 * white;
                r = crack ? 20 : r + 60 * core * lit, g = crack ? 20 : g, b = crack ? 20 : b;
            } else {
                r = 60, g = 55, b = 50;  // the stone around the gem
            }
            put(px, width, c.x + x, c.y + y, r, g, b, 255);
        }
}

}  // namespace

void demo_paint_switch_cells(std::vector<uint8_t>& rgba, int width)
{
    for (const SwitchCell& c : switch_cells)
        paint_switch_cell(rgba, width, c);
}

// Item 19's picture on "01menu.png" (the bonus sprite's cell 19 at texel
// (980, 40)), which the menu's item page shows too: an item tile like the
// others' (a light plate, here edged dark so that it stands out where it
// lies), and on it the probe, an iron rod with a gold ring for a grip and a
// bright point with a glint.
void demo_paint_bonus_item(std::vector<uint8_t>& rgba, int width)
{
    constexpr int x0 = 980, y0 = 40, size = 40;
    // The rod from the ring's middle up to the point.
    constexpr float ax = 12.5f, ay = 28.5f, bx = 28.5f, by = 12.5f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float r = 0, g = 0, b = 0, a = 0;
            if (x >= 4 && x < 36 && y >= 4 && y < 36) {
                const bool edge = x < 6 || x >= 34 || y < 6 || y >= 34;
                r = edge ? 70 : 230, g = edge ? 50 : 220, b = edge ? 30 : 200, a = 255;
            }
            // Distance from the rod's line, and how far along it (0 at the ring, 1 at the point).
            const float lx = bx - ax, ly = by - ay, len2 = lx * lx + ly * ly;
            const float t = std::clamp(((px - ax) * lx + (py - ay) * ly) / len2, 0.0f, 1.0f);
            const float ex = px - (ax + t * lx), ey = py - (ay + t * ly), off = std::sqrt(ex * ex + ey * ey);
            if (off < 1.8f && t > 0.15f)
                r = 55, g = 60, b = 80;  // the iron rod
            if (off < 2.6f && t > 0.8f)
                r = 215, g = 230, b = 245;  // its bright point
            const float ring = std::sqrt((px - ax) * (px - ax) + (py - ay) * (py - ay));
            if (ring < 5.0f)
                r = ring < 2.0f ? 70 : 235, g = ring < 2.0f ? 50 : 180, b = ring < 2.0f ? 30 : 40;  // the gold ring
            // The glint: a small white cross over the point.
            const float gx = std::fabs(px - 30.0f), gy = std::fabs(py - 10.0f);
            if ((gx < 1.0f && gy < 5.0f) || (gy < 1.0f && gx < 5.0f))
                r = g = b = 255, a = 255;
            put(rgba, width, x0 + x, y0 + y, r, g, b, a);
        }
}

void demo_paint_effect_cells(std::vector<uint8_t>& rgba, int width)
{
    for (const SizedCell& s : sized_cells)
        paint_cell(rgba, width, s);
    for (const SizedCell& s : sheet2_cells)
        paint_cell(rgba, width, s);
    for (const SizedCell& s : aura_rings)
        paint_cell(rgba, width, s);
    for (const SizedCell& s : defeat_burst)
        paint_cell(rgba, width, s);
    for (const SizedCell& s : panel_sheens)
        paint_cell(rgba, width, s);
    paint_column(rgba, width, column_windows[0], false);
    paint_column(rgba, width, column_windows[1], true);
    for (const SizedCell& s : gate_cells)
        paint_cell(rgba, width, s);
    demo_paint_gate_glow(rgba, width);
}

void demo_paint_item_cells(std::vector<uint8_t>& rgba, int width)
{
    paint_cell(rgba, width, item_glow);
    for (const SizedCell& s : statue_cells)
        paint_cell(rgba, width, s);
}

void demo_claim_anim(DemoClaims& claims)
{
    claim_items(claims);
    claim_effects(claims);
    demo_claim_field_pieces(claims);
    const struct {
        const char* name;
        MddFileDesc desc;
    } files[] = {
        {"anime/13grass.mdd", demo_grass()},
        {"anime/leucrocota.mdd", demo_leucrocota()},
        {"anime/startdemo.mdd", demo_opening_path_anim()},
        {"anime/startdemoline.mdd", demo_opening_line_anim()},
        {"anime/blackdog.mdd", demo_blackdog()},
        {"anime/hanuman.mdd", demo_hanuman()},
        {"anime/04chain.mdd", demo_chain()},
        {"anime/02giant1.mdd", demo_decoration_set()},
        {"anime/01.mdd", demo_shop_ending_door_set()},
        {"anime/ending.mdd", demo_ending_anim()},
    };
    for (const auto& f : files)
        claims.file(f.name, f.desc, "the built figures");
}
