// Guardian 8's map rooms, hall gate values and picture.
// PENDING: filled with the guardian: its arena's rooms and the gate's values.
#include "support/demo/guardian8.h"

#include "support/demo/rosters.h"
#include "support/demo/writers.h"

namespace {

enum : int { HOLD = 10, TWEEN = 10, KEYS = 3, CELLS = 16 };

struct CellArt {
    int16_t x, y, w, h;
    uint8_t r, g, b;
    bool oval;
};
// Cells 0..15: a blank corner, the shot, the form's pieces, unused, the
// spirit figures, their glows and a spark.
const CellArt art[CELLS] = {
    {1000, 1000, 4, 4, 0, 0, 0, false},     {0, 0, 40, 40, 255, 140, 220, true},
    {40, 0, 48, 48, 220, 200, 240, true},   {100, 0, 60, 90, 150, 110, 210, false},
    {170, 0, 24, 80, 190, 160, 230, false}, {200, 0, 80, 60, 110, 70, 170, false},
    {1000, 1000, 4, 4, 0, 0, 0, false},     {1000, 1000, 4, 4, 0, 0, 0, false},
    {0, 100, 40, 80, 200, 200, 255, true},  {40, 100, 40, 80, 120, 110, 255, true},
    {80, 100, 40, 80, 255, 150, 180, true}, {120, 100, 40, 80, 150, 255, 220, true},
    {160, 100, 40, 80, 230, 230, 230, true}, {200, 100, 32, 32, 255, 255, 255, true},
    {240, 100, 32, 64, 255, 255, 255, true}, {280, 100, 20, 20, 255, 255, 200, true},
};

// A part of the form in sequence q, key k: the right arm rises to throw on keys
// 1 and 2; sequence 1 slumps everything a little.
MddPartSpec pose(int id, int q, int k)
{
    const int16_t slump = int16_t(q * 8);
    const int16_t raise = int16_t(k * 30);
    switch (id) {
    case 0: return {2, 0, 60, int16_t(70 + slump), 0};
    case 1: return {3, 1, 60, int16_t(140 + slump), 0};
    case 2: return {4, 2, 20, int16_t(150 + slump), 0};
    case 3: return {4, 3, 100, int16_t(150 + slump - raise), uint16_t(k * 40)};
    default: return {5, 4, 60, int16_t(210 + slump), 0};
    }
}

}  // namespace

MddFileDesc demo_guardian8_set(uint16_t id)
{
    MddFileDesc d;
    if (id != 258)
        return d;
    for (const CellArt& c : art)
        d.cells.push_back({c.x, c.y, c.w, c.h, {}});
    for (int q = 0; q < 2; q++) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < KEYS; k++) {
            MddKeySpec key{HOLD, TWEEN, {}};
            for (int part = 0; part < 5; part++)
                key.parts.push_back(pose(part, q, k));
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

std::vector<uint8_t> demo_guardian8_picture()
{
    std::vector<uint8_t> px(size_t(DEMO_GUARDIAN_PICTURE_SIZE) * DEMO_GUARDIAN_PICTURE_SIZE * 4, 0);
    for (int i = 1; i < CELLS; i++)
        if (art[i].x < 1000)
            demo_guardian_picture_paint(px, art[i].x, art[i].y, art[i].w, art[i].h, art[i].r, art[i].g, art[i].b,
                                        art[i].oval);
    return px;
}

void demo_guardian8(DemoGuardian&) {}
