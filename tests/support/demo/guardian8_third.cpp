// The final guardian's weeping face (set 260) and its tears (set 261) on the
// guardian picture, below the other forms' art.
#include <cmath>

#include "support/demo/guardian8.h"
#include "support/demo/rosters.h"

namespace {

enum : int {
    Y0 = DEMO_GUARDIAN8_FACE.y,  // the face's rows of the picture, under the first and last forms' art
    KEYS = 8,
    TEAR_KEYS = 7,
    HOLD = 4,
    TWEEN = 8,
    PARTS = 27,
    FACE_PART = 18,
    FACE_CELLS = 3,
    HEAD_CELL = 4,
    HORN_CELL = 5,
    GLOW_CELL = 6,
    JAW_CELL = 7,
    SPARK_CELL = 8,
    DROPLET_CELL = 27,
    TEAR_CELL = 37,
    FLARE_CELL = 38,
    BEAM_CELL = 39,
    SPEAR_CELL = 40,
    CELL_COUNT = 43,
};

struct Paint {
    int16_t x, y, w, h;
    uint8_t r, g, b;
    bool oval;
};

MddCellDesc cell(int x, int y, int w, int h)
{
    return {int16_t(x), int16_t(Y0 + y), int16_t(w), int16_t(h), {}};
}

// The cells of set 260 by number; blank ones point at an empty corner.
MddCellDesc third_cell(int n)
{
    if (n >= 1 && n <= FACE_CELLS)
        return cell(DEMO_GUARDIAN8_FACE.x + (n - 1) * DEMO_GUARDIAN8_FACE.w, 0, DEMO_GUARDIAN8_FACE.w,
                    DEMO_GUARDIAN8_FACE.h);
    switch (n) {
    case HEAD_CELL: return cell(240, 0, 160, 150);
    case HORN_CELL: return cell(400, 0, 30, 60);
    case GLOW_CELL: return cell(430, 0, 40, 40);
    case JAW_CELL: return cell(470, 0, 70, 30);
    case SPARK_CELL: return cell(540, 0, 30, 30);
    case DROPLET_CELL:
    case DROPLET_CELL + 1:
    case DROPLET_CELL + 2: return cell((n - DROPLET_CELL) * 14, 60, 14, 18);
    case TEAR_CELL: return cell(50, 60, 6, 30);
    case FLARE_CELL: return cell(60, 60, 34, 34);
    case BEAM_CELL: return cell(100, 60, 64, 7);
    case SPEAR_CELL:
    case SPEAR_CELL + 1:
    case SPEAR_CELL + 2:
        return cell(DEMO_GUARDIAN8_SPEAR.x + (n - SPEAR_CELL) * DEMO_GUARDIAN8_SPEAR.w, DEMO_GUARDIAN8_SPEAR.y - Y0,
                    DEMO_GUARDIAN8_SPEAR.w, DEMO_GUARDIAN8_SPEAR.h);
    default: return {1000, 1000, 4, 4, {}};
    }
}

// Part ids in the order of the part states: the crown (1..8) and the head (0)
// drawn over it, the glows with the face (18) among them, the horns and cheeks,
// and the additive sparks in front.
const uint8_t order[PARTS] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 18, 11, 12, 13, 14,
                              15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26};

// A part in sequence q (1: the spitting jaw drops on keys 2..6), key k, the
// figure LOWER pixels under its place: the form hangs at screen y 160, and the
// head (part 0), where its blows land, must come within a jump and a swing of
// the floor. The face shows on the head's middle, where they land.
constexpr int16_t LOWER = 90;

MddPartSpec placed(uint8_t id, int q, int k);

MddPartSpec part(uint8_t id, int q, int k)
{
    MddPartSpec p = placed(id, q, k);
    p.y = int16_t(p.y + LOWER);
    return p;
}

MddPartSpec placed(uint8_t id, int q, int k)
{
    const float wave = std::sin(float(k) * 0.785f);
    const int16_t sway = int16_t(3.0f * wave);
    const int16_t open = int16_t(q == 1 && k >= 2 && k <= 6 ? 14 : 0);
    if (id == 0)
        return {HEAD_CELL, 0, 120, 120, 0};
    if (id == FACE_PART)
        return {uint16_t(1), id, 120, int16_t(120 + open / 2), 0};
    if (id <= 8) {
        // The crown: eight horns fanned over the head.
        const float a = (float(id) - 4.5f) * 0.35f;
        return {HORN_CELL, id, int16_t(120 + 80 * std::sin(a)), int16_t(100 - 70 * std::cos(a) + sway),
                uint16_t(int(a * 57.3f + 360.0f) % 360)};
    }
    if (id <= 13)
        return {GLOW_CELL, id, int16_t(40 + (id - 9) * 40), int16_t(60 + sway), 0};
    if (id == 14 || id == 15)
        return {JAW_CELL, id, int16_t(id == 14 ? 100 : 140), int16_t(185 + open), 0, id == 15};
    if (id <= 22)
        return {GLOW_CELL, id, int16_t(id % 2 ? 40 : 200), int16_t(110 + (id - 16) * 10 - sway), 0};
    return {SPARK_CELL, id, int16_t(60 + (id - 23) * 40), int16_t(30 - sway), 0};
}

MddFileDesc third_set()
{
    MddFileDesc d;
    for (int n = 0; n < CELL_COUNT; n++)
        d.cells.push_back(third_cell(n));
    for (int q = 0; q < 2; q++) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < KEYS; k++) {
            MddKeySpec key{HOLD, TWEEN, {}};
            for (uint8_t id : order)
                key.parts.push_back(part(id, q, k));
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

// Set 261: a streak under each eye that runs down with the keys.
MddFileDesc tear_set()
{
    MddFileDesc d;
    d.cells = {{1000, 1000, 4, 4, {}}, cell(170, 60, 6, 24)};
    MddSequenceSpec s{true, {}};
    for (int k = 0; k < TEAR_KEYS; k++) {
        const int16_t run = int16_t(k * 6);
        s.keys.push_back({HOLD, TWEEN, {{1, 0, 96, int16_t(140 + run), 0}, {1, 1, 146, int16_t(140 + run), 0}}});
    }
    d.sequences.push_back(s);
    return d;
}

const Paint paints[] = {
    {240, 0, 160, 150, 120, 60, 150, true},  // head
    {400, 0, 30, 60, 200, 170, 240, true},   // horn
    {430, 0, 40, 40, 120, 160, 255, true},   // glow
    {470, 0, 70, 30, 150, 90, 170, true},    // jaw
    {540, 0, 30, 30, 255, 240, 200, true},   // spark
    {0, 60, 14, 18, 120, 200, 255, true},    {14, 60, 14, 18, 150, 220, 255, true},
    {28, 60, 14, 18, 190, 240, 255, true},   // droplets
    {50, 60, 6, 30, 160, 220, 255, true},    // tear drop
    {60, 60, 34, 34, 255, 230, 255, true},   // flare
    {100, 60, 64, 7, 255, 160, 230, false},  // beam
    {170, 60, 6, 24, 140, 200, 255, true},   // tear streak
};

// The three spears (cells 40..42): a thin shaft, mostly see-through, and a
// brighter point at its lower end, the end it falls by. The rain drops more
// than a hundred of them at once, added onto the screen: thin and faint, they
// leave the player and the face in sight through it.
enum : int { SPEAR_SHAFT = 3, SPEAR_POINT = 14, SHAFT_ALPHA = 90, POINT_ALPHA = 200 };
struct Tint {
    uint8_t r, g, b;
};
const Tint spear_tints[3] = {{230, 230, 255}, {210, 210, 255}, {250, 240, 210}};

void paint_spear(std::vector<uint8_t>& picture, int n)
{
    const MddCellDesc c = third_cell(SPEAR_CELL + n);
    const Tint& t = spear_tints[n];
    for (int y = 0; y < c.height; y++) {
        const bool point = y >= c.height - SPEAR_POINT;
        const int w = point ? SPEAR_SHAFT + 2 * ((c.height - 1 - y) * 3 / SPEAR_POINT) : SPEAR_SHAFT;
        for (int x = (c.width - w) / 2; x < (c.width + w) / 2; x++) {
            uint8_t* p = &picture[(size_t(c.y + y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(c.x + x)) * 4];
            p[0] = t.r;
            p[1] = t.g;
            p[2] = t.b;
            p[3] = point ? POINT_ALPHA : SHAFT_ALPHA;
        }
    }
}

}  // namespace

MddFileDesc demo_guardian8_third_set(uint16_t id)
{
    if (id == GUARDIAN8_DEMO_THIRD_SET)
        return third_set();
    if (id == GUARDIAN8_DEMO_TEAR_SET)
        return tear_set();
    return {};
}

void demo_guardian8_third_paint(std::vector<uint8_t>& picture)
{
    for (const Paint& p : paints)
        demo_guardian_picture_paint(picture, p.x, Y0 + p.y, p.w, p.h, p.r, p.g, p.b, p.oval);
    for (int n = 0; n < 3; n++)
        paint_spear(picture, n);
    // The faces: eyes and mouth on a pale mask, the eyes narrowing and the mouth
    // turning down from face 1 to face 3.
    for (int f = 0; f < FACE_CELLS; f++) {
        const int x = f * 80;
        demo_guardian_picture_paint(picture, x + 4, Y0 + 2, 72, 46, 220, 200, 240, true);
        for (int eye = 0; eye < 2; eye++)
            demo_guardian_picture_paint(picture, x + 14 + eye * 38, Y0 + 10 + f * 2, 14, 12 - f * 3, 30, 20, 60,
                                        true);
        demo_guardian_picture_paint(picture, x + 28, Y0 + 32 - f * 2, 24, 6 + f * 2, 90, 20, 60, true);
    }
}
