// The final guardian's weeping face (set 260) and its tears (set 261) on the
// guardian picture, below the other forms' art.
#include <cmath>
#include <cstdlib>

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

// A cell of the header's, or the k-th of a row of them from it.
MddCellDesc at(const DemoGuardian8Cell& c, int k = 0)
{
    return {int16_t(c.x + k * c.w), c.y, c.w, c.h, {}};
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
    case DROPLET_CELL + 2: return at(DEMO_GUARDIAN8_DROPLET, n - DROPLET_CELL);
    case TEAR_CELL: return at(DEMO_GUARDIAN8_TEAR);
    case FLARE_CELL: return at(DEMO_GUARDIAN8_FLARE);
    case BEAM_CELL: return at(DEMO_GUARDIAN8_BEAM);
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
    {DEMO_GUARDIAN8_FLARE.x, DEMO_GUARDIAN8_FLARE.y - Y0, DEMO_GUARDIAN8_FLARE.w, DEMO_GUARDIAN8_FLARE.h, 255, 230, 255,
     true},
    {DEMO_GUARDIAN8_BEAM.x, DEMO_GUARDIAN8_BEAM.y - Y0, DEMO_GUARDIAN8_BEAM.w, DEMO_GUARDIAN8_BEAM.h, 255, 160, 230,
     false},
    {170, 60, 6, 24, 140, 200, 255, true},   // tear streak
};

// The tear that falls from an eye (cell 37): a bright streak where its box
// lies, the lower three quarters, under a fainter tail. The droplets of its
// splash (cells 27..29): each a round drop as wide as its box and as tall as
// the part of the cell the box covers (the cell is drawn from 0.7 of its
// height above the droplet's point), cyan on the tunnel's dark blue. A splash
// throws eighteen of them up about where it lands, the player's feet often
// among them, added onto the screen, and its swells grow to twice their size:
// solid, the drops washed the player's figure out to their own white. So each
// is a bright rim about a middle of dimmer specks DROP_SPECKS apart, which
// show the whole of where it hurts and leave what lies under it in sight
// between them, with a glint at its top.
enum : int { TEAR_TAIL = 10, TEAR_TAIL_ALPHA = 120, DROP_BODY = 33, DROP_RIM = 2, DROP_SPECKS = 3, GLINT = 3 };
const uint8_t droplet_tints[3][3] = {{140, 225, 255}, {175, 238, 255}, {210, 248, 255}};
constexpr float SPECK_SHADE = 0.6f;

void paint_tear(std::vector<uint8_t>& picture)
{
    const DemoGuardian8Cell& c = DEMO_GUARDIAN8_TEAR;
    demo_guardian_picture_paint(picture, c.x, c.y + TEAR_TAIL, c.w, c.h - TEAR_TAIL, 190, 240, 255, true);
    for (int y = 0; y < TEAR_TAIL; y++)
        for (int x = 1; x < c.w - 1; x++)
            demo_guardian_put(picture, c.x + x, c.y + y, 150, 215, 255, TEAR_TAIL_ALPHA);
}

void paint_droplets(std::vector<uint8_t>& picture)
{
    const DemoGuardian8Cell& c = DEMO_GUARDIAN8_DROPLET;
    const float hx = float(c.w) / 2.0f, hy = float(DROP_BODY) / 2.0f;
    const float iw = hx - float(DROP_RIM), ih = hy - float(DROP_RIM);
    for (int n = 0; n < DEMO_GUARDIAN8_DROPLETS; n++) {
        const uint8_t* t = droplet_tints[n];
        const int x0 = c.x + n * c.w;
        for (int y = 0; y < DROP_BODY; y++)
            for (int x = 0; x < c.w; x++) {
                const float dx = float(x) + 0.5f - hx, dy = float(y) + 0.5f - hy;
                const float out = dx * dx / (hx * hx) + dy * dy / (hy * hy);
                const bool rim = dx * dx / (iw * iw) + dy * dy / (ih * ih) > 1.0f;
                const bool speck = x % DROP_SPECKS == 1 && y % DROP_SPECKS == 1;
                const float k = rim ? 1.0f : SPECK_SHADE;
                if (out <= 1.0f && (rim || speck))
                    demo_guardian_put(picture, x0 + x, c.y + y, uint8_t(float(t[0]) * k), uint8_t(float(t[1]) * k),
                                      uint8_t(float(t[2]) * k), 255);
            }
        for (int y = 0; y < GLINT; y++)
            for (int x = 0; x < GLINT; x++)
                demo_guardian_put(picture, x0 + c.w / 3 + x, c.y + DROP_BODY / 5 + y, 255, 255, 255, 255);
    }
}

// The three spears (cells 40..42), warm on the tunnel's blue, falling by the
// cell's lower end: a hair-thin shaft and a narrow bright head down the middle
// of the cell's middle 39 rows, where a spear's box lies, to the head's point.
// The rain drops more than a hundred of them at once, added onto the screen:
// narrow, they leave the player and the face in sight through it.
enum : int {
    SHAFT_TOP = 2,
    HEAD_TOP = 18,
    HEAD_WIDEST = 44,
    HEAD_POINT = 62,
    HEAD_HALF = 3,
    SHAFT_ALPHA = 110,
    HEAD_ALPHA = 240,
};
struct Tint {
    uint8_t r, g, b;
};
const Tint spear_tints[3] = {{255, 225, 150}, {255, 210, 130}, {255, 240, 185}};

void paint_spear(std::vector<uint8_t>& picture, int n)
{
    const MddCellDesc c = third_cell(SPEAR_CELL + n);
    const Tint& t = spear_tints[n];
    const int mid = c.width / 2;
    for (int y = SHAFT_TOP; y <= HEAD_POINT; y++) {
        // The head's half-width: widening to its widest row, then closing to its point.
        int half = 0;
        if (y >= HEAD_TOP && y < HEAD_WIDEST)
            half = HEAD_HALF * (y - HEAD_TOP) / (HEAD_WIDEST - HEAD_TOP);
        else if (y >= HEAD_WIDEST)
            half = HEAD_HALF * (HEAD_POINT - y) / (HEAD_POINT - HEAD_WIDEST);
        const bool head = y >= HEAD_TOP;
        for (int x = mid - half; x <= mid + half; x++)
            demo_guardian_put(picture, c.x + x, c.y + y, t.r, t.g, t.b, head ? HEAD_ALPHA : SHAFT_ALPHA);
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
    for (int n = 0; n < DEMO_GUARDIAN8_SPEARS; n++)
        paint_spear(picture, n);
    paint_tear(picture);
    paint_droplets(picture);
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
