// The pickups a beaten creature or an opened block lets fall, and the count
// that rises over the player when one is taken, painted on "02comenemy.png"
// where the pickups and the count cut them: the coins' three turns by value
// (the last two turns are the first ones mirrored), the life and ammunition
// pickups, the experience orbs, and the count's icons and digits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "paint.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Paints a texel in colour c.
void put(const SheetPaint& p, int x, int y, Rgb c, int a = 255)
{
    p.put(x, y, c.r, c.g, c.b, a);
}

Rgb shade(Rgb c, float k)
{
    return {int(float(c.r) * k), int(float(c.g) * k), int(float(c.b) * k)};
}

// A coin `size` across at (x0, y0), turned: 0 face on, 1 half turned, 2 edge on;
// a dark rim, a lighter face with a shine at its upper left and a stamped bar.
void paint_coin(const SheetPaint& c, int x0, int y0, int size, int turn, Rgb metal)
{
    c.clear(x0, y0, size, size);
    const float squeeze = turn == 0 ? 1.0f : turn == 1 ? 0.55f : 0.18f;
    const float r = float(size) / 2.0f - 0.5f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (float(x) + 0.5f - float(size) / 2.0f) / (r * squeeze + 0.5f);
            const float v = (float(y) + 0.5f - float(size) / 2.0f) / r;
            const float d = std::sqrt(u * u + v * v);
            if (d > 1.0f)
                continue;
            const bool rim = d > 0.72f || turn == 2;
            const bool shine = !rim && u < -0.1f && v < -0.1f && u + v > -0.9f;
            const bool bar = !rim && std::fabs(u) < 0.25f && std::fabs(v) < 0.45f;
            put(c, x0 + x, y0 + y, rim ? shade(metal, 0.6f) : shine ? shade(metal, 1.25f) : bar ? shade(metal, 0.8f) : metal);
        }
}

// A red heart filling the square.
void paint_heart(const SheetPaint& c, int x0, int y0, int size)
{
    c.clear(x0, y0, size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (float(x) + 0.5f) / float(size) * 2.4f - 1.2f;
            const float v = 1.1f - (float(y) + 0.5f) / float(size) * 2.3f;
            const float f = (u * u + v * v - 1.0f);
            if (f * f * f - u * u * v * v * v > 0.0f)
                continue;
            const bool shine = u < -0.3f && v > 0.35f && v < 0.8f && u > -0.9f;
            put(c, x0 + x, y0 + y, shine ? Rgb{255, 170, 170} : Rgb{215, 30, 45});
        }
}

// An ammunition pouch of the kind's hue: a round sack under a light tie, with
// `dots` studs across it (1..8) telling the kinds apart.
void paint_pouch(const SheetPaint& c, int x0, int y0, int size, Rgb hue, int dots)
{
    c.clear(x0, y0, size, size);
    const float s = float(size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float fx = (float(x) + 0.5f) / s, fy = (float(y) + 0.5f) / s;
            const float u = (fx - 0.5f) / 0.42f, v = (fy - 0.62f) / 0.36f;
            const bool sack = u * u + v * v <= 1.0f;
            const bool neck = std::fabs(fx - 0.5f) < 0.14f && fy >= 0.12f && fy < 0.3f;
            const bool tie = std::fabs(fx - 0.5f) < 0.24f && fy >= 0.2f && fy < 0.3f;
            if (tie)
                put(c, x0 + x, y0 + y, {235, 225, 190});
            else if (neck || sack)
                put(c, x0 + x, y0 + y, u * u + v * v > 0.7f || neck ? shade(hue, 0.65f) : hue);
        }
    for (int i = 0; i < dots; i++) {
        const int dx = x0 + int(s * (0.5f + (float(i) - float(dots - 1) / 2.0f) * 0.1f));
        const int dy = y0 + int(s * 0.62f);
        put(c, dx, dy, {255, 255, 240});
    }
}

// An experience orb: a green-white glow, solid in its middle, soft at its edge.
void paint_orb(const SheetPaint& c, int x0, int y0, int size)
{
    c.clear(x0, y0, size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float v = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float d = std::sqrt(u * u + v * v);
            if (d >= 1.0f)
                continue;
            const float core = std::max(0.0f, 1.0f - d / 0.55f);
            put(c, x0 + x, y0 + y, {int(120 + 135 * core), 255, int(150 + 105 * core)},
                  int(255.0f * std::min(1.0f, (1.0f - d) * 2.2f)));
        }
}

// The digits of the count, 3 x 5 strokes at twice their size in a 10 x 14 cell,
// white on a dark rim.
constexpr const char* digit_rows[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                        "101101111001001", "111100111001111", "111100111101111", "111001010010010",
                                        "111101111101111", "111101111001111"};

bool digit_lit(int digit, int x, int y)
{
    const int col = (x - 2) / 2, row = (y - 2) / 2;
    return x >= 2 && y >= 2 && col < 3 && row < 5 && digit_rows[digit][row * 3 + col] == '1';
}

// The coins by value: where their first turn lies, their size, the step to the
// next turn (down for the small ones, across for the rest) and their metal.
struct CoinCells {
    int x, y, size;
    bool down;
    Rgb metal;
};
constexpr CoinCells coins[] = {
    {572, 0, 10, true, {200, 120, 60}},    // 1: copper
    {562, 0, 10, true, {200, 205, 220}},   // 2: silver
    {512, 4, 16, false, {235, 195, 70}},   // 5: gold
    {452, 0, 20, false, {245, 205, 80}},   // 10: large gold
    {392, 0, 20, false, {120, 220, 235}},  // 20: crystal
};

// The ammunition pickups 107..114 (sub-weapons 8..14 and item 114), their
// pickup cell's top-left (20 x 20) and their count's icon column (14 x 14).
struct AmmoCells {
    int x, y, icon;
    Rgb hue;
};
constexpr AmmoCells ammo[] = {
    {412, 20, 368, {90, 140, 230}}, {432, 20, 382, {80, 190, 110}}, {452, 20, 396, {220, 150, 60}},
    {472, 20, 410, {170, 90, 200}}, {492, 20, 424, {200, 200, 90}}, {492, 40, 438, {90, 200, 200}},
    {472, 40, 452, {230, 110, 140}}, {512, 20, -1, {160, 160, 170}},
};
constexpr int LIFE_X = 392, LIFE_Y = 20;
constexpr int SMALL_ORB_X = 430, SMALL_ORB_Y = 50, SMALL_ORB = 12;
constexpr int LARGE_ORB_X = 614, LARGE_ORB_Y = 52, LARGE_ORB = 32;
constexpr int ICON_ROW = 546, ICON = 14;
constexpr int LIFE_ICON = 466, COIN_ICON = 480, ORB_ICON = 494;  // life's icon is item 114's too
constexpr int DIGIT_X = 508;

}  // namespace

void demo_paint_drop_cells(std::vector<uint8_t>& rgba, int width)
{
    const SheetPaint c{rgba, width};
    for (const CoinCells& k : coins)
        for (int turn = 0; turn < 3; turn++)
            paint_coin(c, k.x + (k.down ? 0 : turn * k.size), k.y + (k.down ? turn * k.size : 0), k.size, turn,
                       k.metal);
    paint_heart(c, LIFE_X, LIFE_Y, 20);
    for (int i = 0; i < int(std::size(ammo)); i++) {
        paint_pouch(c, ammo[i].x, ammo[i].y, 20, ammo[i].hue, i + 1);
        if (ammo[i].icon >= 0)
            paint_pouch(c, ammo[i].icon, ICON_ROW, ICON, ammo[i].hue, i + 1);
    }
    paint_orb(c, SMALL_ORB_X, SMALL_ORB_Y, SMALL_ORB);
    paint_orb(c, LARGE_ORB_X, LARGE_ORB_Y, LARGE_ORB);
    paint_heart(c, LIFE_ICON, ICON_ROW, ICON);
    paint_coin(c, COIN_ICON, ICON_ROW, ICON, 0, coins[2].metal);
    paint_orb(c, ORB_ICON, ICON_ROW, ICON);
    for (int d = 0; d < 10; d++)
        paint_glyph(c, DIGIT_X + 10 * d, ICON_ROW, 10, 14, digit_lit, d, 255);
}
