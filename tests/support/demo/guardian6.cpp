// Guardian 6's sets, picture, bolt pictures, map room and hall gate values.
#include "support/demo/guardian6.h"

#include <cmath>

#include "support/demo/writers.h"

namespace {

enum : uint16_t {
    C_ORB = 0,
    C_SPARK = 1,  // 1..3
    C_TRUNK = 4,
    C_WEAK = 5,
    C_HEAD = 6,
    C_ARM = 7,
    C_SKIRT = 8,
    C_SHARD = 9,  // 9..11
    C_CAST = 12,  // 12, 13 the two casts' effect
    C_WEAK_SHUT = 14,  // the weak point while blows only glance off it
    C_NONE = 62,  // clear texels: a hidden part
    CELLS = 74,
};

constexpr int SIZE = DEMO_GUARDIAN_PICTURE_SIZE;

struct Art {
    int16_t x, y, w, h;
    uint8_t r, g, b;
    bool ring;
};
// Cells by number; a zero size is a placeholder on the clear texels.
Art art(uint16_t c)
{
    switch (c) {
    case C_ORB: return {0, 160, 24, 24, 160, 120, 255, false};
    case C_SPARK: return {32, 160, 30, 30, 255, 240, 120, false};
    case C_SPARK + 1: return {64, 160, 30, 30, 255, 200, 80, false};
    case C_SPARK + 2: return {96, 160, 30, 30, 255, 160, 60, false};
    case C_TRUNK: return {0, 64, 50, 100, 90, 60, 130, false};
    case C_WEAK: return {DEMO_GUARDIAN6_WEAK_X, DEMO_GUARDIAN6_WEAK_Y, DEMO_GUARDIAN6_WEAK_W, DEMO_GUARDIAN6_WEAK_H,
                         230, 60, 90, false};
    case C_WEAK_SHUT:
        return {DEMO_GUARDIAN6_SHUT_X, DEMO_GUARDIAN6_WEAK_Y, DEMO_GUARDIAN6_WEAK_W, DEMO_GUARDIAN6_WEAK_H, 80, 70, 95,
                false};
    case C_HEAD: return {128, 64, 60, 70, 200, 190, 170, false};
    case C_ARM: return {192, 64, 60, 40, 110, 80, 150, false};
    case C_SKIRT: return {256, 64, 90, 60, 70, 40, 110, false};
    case C_SHARD: return {352, 64, 50, 50, 150, 130, 200, false};
    case C_SHARD + 1: return {416, 64, 24, 24, 150, 130, 200, false};
    case C_SHARD + 2: return {448, 64, 30, 30, 150, 130, 200, false};
    case C_CAST: return {480, 64, 60, 60, 120, 200, 255, true};
    case C_CAST + 1: return {544, 64, 60, 60, 255, 160, 220, true};
    case 52: return {0, 520, 180, 180, 150, 110, 255, true};
    case 53: return {200, 510, 200, 200, 110, 150, 255, true};
    case 54: return {0, 200, 40, 40, 255, 220, 120, true};
    case 55: return {64, 200, 120, 30, 255, 250, 200, false};
    case 56: return {420, 200, 60, 180, 170, 200, 255, false};
    case 57: return {484, 200, 60, 180, 200, 220, 255, false};
    case 58: return {548, 200, 60, 180, 140, 180, 255, false};
    case 60: return {200, 200, 60, 60, 120, 200, 255, true};
    case 61: return {264, 200, 60, 60, 255, 160, 220, true};
    case 65: case 66: case 67: return {int16_t(620), int16_t(200 + (c - 65) * 64), 100, 60, 255, 230, 160, false};
    case 68: case 69: case 70: return {int16_t(730), int16_t(200 + (c - 68) * 64), 100, 60, 255, 250, 220, false};
    case 72: return {0, 400, 60, 60, 200, 150, 255, true};
    case 73: return {64, 400, 40, 40, 220, 230, 255, true};
    default: return {900, 900, 0, 0, 0, 0, 0, false};
    }
}

MddCellDesc cell_of(uint16_t c)
{
    const Art a = art(c);
    return {a.x, a.y, a.w ? a.w : int16_t(4), a.h ? a.h : int16_t(4), {}};
}

// The casters' angled shot's trail and head, as the casters' room cuts them.
const MddCellDesc angled_trail = {0, 1000, 128, 12, {}}, angled_head = {128, 994, 24, 24, {}};

std::vector<MddCellDesc> cells_from(uint16_t first, uint16_t end)
{
    std::vector<MddCellDesc> cells;
    for (uint16_t c = first; c < end; c++)
        cells.push_back(cell_of(c));
    return cells;
}

struct Pose {
    uint8_t id;
    uint16_t cell;
    int16_t x, y;
    uint16_t angle;
};

// The first form's parts at key `key` of sequence `seq`, about x 200 of the
// anchor, standing on y 340.
std::vector<MddPartSpec> first_form_parts(int seq, int key)
{
    const int sink = seq == 5 ? key * 12 : seq >= 6 ? 70 : 0;
    const int breath = seq <= 1 ? key * 4 : 0;
    const bool spread = seq == 2 && key >= 1;
    const uint16_t cast = seq == 3 ? uint16_t(C_CAST) : seq == 4 ? uint16_t(C_CAST + 1) : uint16_t(C_NONE);
    const uint16_t skirt_turn = seq == 7 ? uint16_t(key * 40 % 360) : 0;
    const int shard_out = seq == 7 ? key * 6 : seq >= 5 ? 4 : 0;
    // Through the greeting and from the collapse on, blows glance off the weak
    // point: it shows shut, grey, so that a player waits for the red to open.
    const uint16_t weak = seq == 1 || seq >= 5 ? uint16_t(C_WEAK_SHUT) : uint16_t(C_WEAK);
    // The weak point sits low on the skirt, drawn over it, within a jump and a
    // swing of the floor beside the figure.
    const Pose poses[] = {
        {0, C_TRUNK, 200, int16_t(210 + sink + breath), 0},
        {9, cast, int16_t(200), int16_t(130 - (seq == 3 || seq == 4 ? key * 6 : 0)), 0},
        {10, C_HEAD, 200, int16_t(130 + sink + breath), 0},
        {16, C_ARM, int16_t(spread ? 120 : 160), int16_t((spread ? 150 : 190) + sink), uint16_t(spread ? 340 : 60)},
        {17, C_ARM, int16_t(spread ? 280 : 240), int16_t((spread ? 150 : 190) + sink), uint16_t(spread ? 20 : 300)},
        {18, C_SKIRT, 200, int16_t(290 + sink / 2), skirt_turn},
        {20, C_SHARD, int16_t(160 - shard_out), int16_t(300 + sink / 2), 0},
        {21, C_SHARD, int16_t(240 + shard_out), int16_t(300 + sink / 2), 0},
        {22, uint16_t(C_SHARD + 1), int16_t(170 - shard_out), int16_t(330 + sink / 2), 0},
        {23, uint16_t(C_SHARD + 1), int16_t(230 + shard_out), int16_t(330 + sink / 2), 0},
        {24, uint16_t(C_SHARD + 2), int16_t(185 - shard_out), int16_t(345 + sink / 3), 0},
        {25, uint16_t(C_SHARD + 2), int16_t(215 + shard_out), int16_t(345 + sink / 3), 0},
        {1, weak, 200, int16_t(270 + sink + breath), 0},
    };
    std::vector<MddPartSpec> parts;
    for (const Pose& p : poses) {
        MddPartSpec s{};
        s.id = p.id;
        s.cell = p.cell;
        s.x = p.x;
        s.y = p.y;
        s.angle = p.angle;
        parts.push_back(s);
    }
    return parts;
}

std::vector<MddSequenceSpec> first_form_sequences()
{
    struct Shape {
        int keys;
        uint8_t hold, tween;
    };
    // Idle, greeting, sparks, the two casts, collapse, collapsed, transformation.
    static const Shape shapes[8] = {{2, 20, 20}, {3, 15, 15}, {3, 10, 10}, {6, 4, 4},
                                    {6, 4, 4},   {6, 8, 8},   {2, 10, 10}, {8, 10, 10}};
    std::vector<MddSequenceSpec> seqs;
    for (int q = 0; q < 8; q++) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < shapes[q].keys; k++)
            s.keys.push_back({shapes[q].hold, shapes[q].tween, first_form_parts(q, k)});
        seqs.push_back(s);
    }
    return seqs;
}

// The second form hangs under its magic circle, which stands at the anchor +
// (160, 120): its weak point (part 1) 120 below the circle's middle, so that
// from the floor a jump reaches it whenever the circle stops at y 190 or 240,
// and every other part above it, so that a blade that reaches it from the side
// touches none of them.
constexpr int SECOND_FORM_WEAK_Y = 240, SECOND_FORM_ROW = 16;

// The second form's sequences in which blows glance off its weak point: 0, which
// it holds as it stands out of the transformation, and the falls from 15 on.
constexpr int SECOND_FORM_OPEN_FIRST = 1, SECOND_FORM_FALLS = 15;

// A plain standing figure of the parts, `sequences` sequences of `keys` keys
// each, long enough for four orbs 15 frames apart over two keys; the parts rock a
// little from key to key. The body's weak point shows shut outside its open
// sequences (the wing's never does).
MddFileDesc plain_figure(const std::vector<uint8_t>& ids, int sequences, int keys, bool body)
{
    enum : uint16_t { TRUNK, WEAK, HEAD, ARM, SHUT };
    MddFileDesc d;
    d.cells = {cell_of(C_TRUNK), cell_of(C_WEAK), cell_of(C_HEAD), cell_of(C_ARM), cell_of(C_WEAK_SHUT)};
    for (int q = 0; q < sequences; q++) {
        const bool shut = body && (q < SECOND_FORM_OPEN_FIRST || q >= SECOND_FORM_FALLS);
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < keys; k++) {
            MddKeySpec key{16, 16, {}};
            for (size_t i = 0, row = 0; i < ids.size(); i++) {
                MddPartSpec p{};
                p.id = ids[i];
                p.cell = uint16_t(ids[i] == 0 ? int(TRUNK) : ids[i] == 1 ? int(shut ? SHUT : WEAK) : int(HEAD + i % 2));
                if (ids[i] == 1) {
                    p.x = 160;
                    p.y = int16_t(SECOND_FORM_WEAK_Y + k % 2 * 4);
                } else {
                    // The trunk's middle 100 above the weak point, the rest in rows over it.
                    p.x = int16_t(160 + (int(row) % 3 - 1) * 30 + (ids[i] == 7 ? 40 : 0));
                    p.y = int16_t(ids[i] == 0 ? SECOND_FORM_WEAK_Y - 100
                                              : SECOND_FORM_WEAK_Y - 56 - int(row) / 3 * SECOND_FORM_ROW);
                    p.y = int16_t(p.y + k % 2 * 4);
                    row++;
                }
                key.parts.push_back(p);
            }
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

void paint(std::vector<uint8_t>& px, int stride, const Art& a)
{
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) {
            const float dx = (float(x) + 0.5f) / float(a.w) * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / float(a.h) * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 1.0f || (a.ring && d < 0.7f))
                continue;
            uint8_t* p = &px[(size_t(a.y + y) * size_t(stride) + size_t(a.x + x)) * 4];
            const float shade = a.ring ? 1.0f - std::fabs(d - 0.85f) * 3.0f : 1.0f - 0.45f * d * d;
            p[0] = uint8_t(float(a.r) * shade);
            p[1] = uint8_t(float(a.g) * shade);
            p[2] = uint8_t(float(a.b) * shade);
            p[3] = 255;
        }
}

}  // namespace

MddFileDesc demo_guardian6_set(uint16_t id)
{
    switch (id) {
    case 219: {
        MddFileDesc d;
        d.cells = cells_from(0, CELLS);
        d.cells[63] = angled_trail;
        d.cells[64] = angled_head;
        d.sequences = first_form_sequences();
        return d;
    }
    case 220: {
        MddFileDesc d = plain_figure({0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 21, 8, true);
        // The two falls run on to the break-up's last key and the crawl.
        for (int q : {15, 16})
            while (d.sequences[size_t(q)].keys.size() < 12)
                d.sequences[size_t(q)].keys.push_back(d.sequences[size_t(q)].keys[d.sequences[size_t(q)].keys.size() - 2]);
        return d;
    }
    case 221: return plain_figure({0, 1}, 4, 4, false);
    default: return {};
    }
}

std::vector<uint8_t> demo_guardian6_picture()
{
    std::vector<uint8_t> px;
    demo_guardian_picture_tint(px, 0, 0, 0);
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 0;
    for (uint16_t c = 0; c < CELLS; c++) {
        const Art a = art(c);
        if (a.w > 0)
            paint(px, SIZE, a);
    }
    paint(px, SIZE, {0, 1000, 128, 12, 200, 170, 255, false});
    paint(px, SIZE, {128, 994, 24, 24, 240, 220, 255, false});
    // The terrain: a floor and a wall tile on the 50-column sheet.
    for (int y = 20; y < 40; y++)
        for (int x = 20; x < 60; x++) {
            uint8_t* p = &px[(size_t(y) * SIZE + size_t(x)) * 4];
            const bool wall = x >= 40;
            p[0] = uint8_t(wall ? 70 : 60 + (x + y) % 3 * 10);
            p[1] = uint8_t(wall ? 60 : 50);
            p[2] = uint8_t(wall ? 90 : 80);
            p[3] = 255;
        }
    return px;
}

void demo_guardian6_paint_bolts(const DemoPainter& fx)
{
    // The jagged bolt of every shape cell: a bright zig-zag down its window.
    for (int y = 120; y < 240; y++)
        for (int x = 480; x < 640; x++) {
            const int row = (y - 120) % 60, col = (x - 480) % 40;
            const int zig = 20 + int(std::lround(std::sin(float(row) * 0.35f) * 10.0f));
            const int d = std::abs(col - zig);
            fx.put(x, y, uint8_t(d < 3 ? 255 : d < 7 ? 120 : 0), uint8_t(d < 3 ? 255 : d < 7 ? 160 : 0),
                   uint8_t(d < 7 ? 255 : 0));
        }
}

void demo_guardian6(DemoGuardian& g)
{
    const std::string sets = DemoClaims::set_file(219);
    g.set_cells(219, 0, cells_from(0, 63));
    g.set_cells(219, 65, cells_from(65, CELLS));
    g.claims->sequences(sets, first_form_sequences(), g.writer);
    g.set(220, demo_guardian6_set(220));
    g.set(221, demo_guardian6_set(221));
    if (g.picture)
        *g.picture = demo_guardian6_picture();
    demo_guardian6_paint_bolts(
        demo_system_picture(g.pictures, DemoSystem::effects, g.claims, g.writer, {{480, 120, 160, 120}}));
    demo_guardian_walled_room(g.map);
    // p0..p22: level 1, life 60, contact 4, bolts 0 and 4, pillars 1 and 4, sparks
    // 0 and 2, orbs 0 and 4, volleys 20 apart, summons 300 apart, the first form
    // ends at 30, greeting flag 2961 := 1, casters' life 4, level 0 and the rest 0.
    static const int16_t values[23] = {1, 60, 4, 0, 4, 1, 4, 0, 2, 0, 4, 20, 300, 30, 2961, 1, 4, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 23; i++)
        g.gate->params[1 + i] = values[i];
}
