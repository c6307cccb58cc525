// Guardian 7's sets, its picture, its arena room and the hall gate's values.
#include "support/demo/guardian7.h"

#include <cmath>

#include "support/demo/rosters.h"
#include "support/demo/writers.h"

namespace {

enum : int {
    PICTURE = DEMO_GUARDIAN_PICTURE_SIZE,
    HOLD = 8,
    TWEEN = 8,
    CELLS = 73,
};

// The picture's cells: the figure's pieces, the core's damage pictures, the
// glows and the shots.
struct CellArt {
    int16_t x, y, w, h;
    uint8_t r, g, b;
    bool glow;
};
enum : uint16_t {
    C_DUMMY = 0, C_CORE_1 = 2, C_CORE_2 = 3, C_CORE_3 = 4,
    C_CROWN = 5, C_SHOULDER = 6, C_FOREARM = 7, C_HAND = 8, C_KNOB = 9, C_CORE = 10, C_FACE = 11, C_PUPIL = 12,
    C_CORE_SHUT = 16,
    C_EYE_GLOW = 58, C_SHOT_0 = 65, C_SHOT_1 = 66, C_SHOT_2 = 67, C_SCATTER = 71, C_LIGHT = 72,
    C_TAIL = 13, C_HAIR = 14, C_SEGMENT = 15,
    C_SPARK_FIRST = 51, C_FLARE = 56, C_BEAM = 59, C_GLOW_FIRST = 60, C_PARTICLE = 63,
};
enum : int16_t { C_RING_X = 300, C_RING_Y = 700, PICTURE_TILE_Y = 800 };
enum : uint16_t { PICTURE_TILE_FIRST = 2000 };  // row 40 of the 50 tiles a row
struct Named {
    uint16_t cell;
    CellArt a;
};
const Named pieces[] = {
    // The core's damage pictures, drawn over it once a phase has passed: red
    // cracks that leave its gold or dark face showing between them.
    {C_CORE_1, {0, 0, 40, 56, 255, 90, 50, false}},
    {C_CORE_2, {40, 0, 40, 56, 255, 70, 40, false}},
    {C_CORE_3, {80, 0, 40, 56, 255, 50, 30, false}},
    {C_CROWN, {0, 100, 129, 90, 150, 120, 200, false}},
    {C_SHOULDER, {140, 100, 60, 120, 110, 90, 160, false}},
    {C_FOREARM, {210, 100, 50, 148, 120, 100, 170, false}},
    {C_HAND, {270, 100, 56, 40, 170, 140, 210, false}},
    {C_KNOB, {340, 100, 40, 40, 180, 150, 90, false}},
    // The core: a bright gold round while it can be struck, a dark plate while not.
    {C_CORE, {DEMO_GUARDIAN7_CORE_OPEN_X, DEMO_GUARDIAN7_CORE_Y, DEMO_GUARDIAN7_CORE_W, DEMO_GUARDIAN7_CORE_H, 255,
              210, 70, false}},
    {C_CORE_SHUT, {DEMO_GUARDIAN7_CORE_SHUT_X, DEMO_GUARDIAN7_CORE_Y, DEMO_GUARDIAN7_CORE_W, DEMO_GUARDIAN7_CORE_H,
                   60, 55, 85, false}},
    {C_FACE, {440, 100, 117, 71, 200, 180, 220, false}},
    {C_PUPIL, {570, 100, 20, 20, 20, 10, 30, false}},
    {C_TAIL, {600, 100, 60, 60, 100, 80, 150, false}},
    {C_HAIR, {670, 100, 60, 60, 90, 60, 130, false}},
    {C_SEGMENT, {740, 100, 16, 16, 140, 110, 190, false}},
    {C_SPARK_FIRST, {0, 360, 12, 12, 255, 250, 200, true}},
    {C_SPARK_FIRST + 1, {20, 360, 12, 12, 255, 230, 170, true}},
    {C_SPARK_FIRST + 2, {40, 360, 10, 10, 255, 210, 140, true}},
    {C_SPARK_FIRST + 3, {60, 360, 10, 10, 255, 190, 120, true}},
    {C_SPARK_FIRST + 4, {80, 360, 8, 8, 240, 170, 100, true}},
    {C_FLARE, {100, 360, 40, 40, 255, 255, 230, true}},
    {C_SPARK_FIRST + 6, {140, 360, 6, 6, 220, 150, 80, true}},
    {C_BEAM, {0, 420, 64, 6, 255, 200, 255, true}},
    {C_GLOW_FIRST, {160, 360, 20, 40, 200, 160, 255, true}},
    {C_GLOW_FIRST + 1, {180, 360, 20, 40, 160, 200, 255, true}},
    {C_GLOW_FIRST + 2, {200, 360, 20, 40, 220, 220, 255, true}},
    {C_PARTICLE, {240, 360, 40, 40, 255, 180, 255, true}},
    {C_EYE_GLOW, {0, 300, 24, 24, 255, 220, 120, true}},
    {C_SHOT_0, {40, 300, 40, 40, 255, 120, 200, true}},
    {C_SHOT_1, {80, 300, 40, 40, 120, 200, 255, true}},
    {C_SHOT_2, {120, 300, 40, 40, 255, 240, 120, true}},
    {C_SCATTER, {160, 300, 44, 14, 200, 255, 160, true}},
    {C_LIGHT, {220, 300, 20, 200, 255, 255, 220, true}},
};

std::vector<MddCellDesc> cells()
{
    // Cells the figure does not use show a blank corner of the picture.
    std::vector<MddCellDesc> c(CELLS, MddCellDesc{1000, 1000, 4, 4, {}});
    for (const Named& n : pieces)
        c[n.cell] = {n.a.x, n.a.y, n.a.w, n.a.h, {}};
    return c;
}

// The keys of each sequence of the body, as its states read them.
const int body_keys[10] = {2, 7, 2, 5, 5, 10, 2, 5, 15, 6};

// Whether the core shows open in sequence q, key k: from the landing's impact
// (its key 5) through the hover and the attacks made from it; shut asleep, in
// the rise, the high hover and a transformation, when blows do not reach it.
bool core_open(int q, int k)
{
    return q == 1 ? k >= 5 : q == 2 || q == 3 || q == 4 || q == 8 || q == 9;
}
// The core hangs below the face, low enough that a jump from the floor brings
// the blade's tip into it and a player walks under it.
constexpr int16_t CORE_Y = 390;

// A part of the body in sequence q, key k: the arms swing on the attacks.
void body_pose(int id, int q, int k, MddPartSpec& p)
{
    const int lift = (q == 3 || q == 4 || q == 9) && k >= 1 && k <= 3 ? 60 : 0;
    const int sway = (k % 2) * 4;
    const bool first_lifts = q == 3 || q == 9, second_lifts = q == 4 || q == 9;
    const int wave = (q == 8 && k >= 5 && k <= 9) ? 20 : 0;
    switch (id) {
    case 0: p = {C_DUMMY, 0, 319, 300, 0}; break;
    case 1: p = {C_CROWN, 1, 319, int16_t(140 + sway), 0}; break;
    case 2: p = {C_SHOULDER, 2, 220, int16_t(250 + sway), uint16_t(first_lifts && lift ? 30 : 0)}; break;
    case 3: p = {C_FOREARM, 3, int16_t(170 - (first_lifts ? lift : wave)), int16_t(350 - (first_lifts ? lift : 0)), 0}; break;
    case 4: p = {C_HAND, 4, int16_t(160 - (first_lifts ? lift : wave)), int16_t(440 - (first_lifts ? 2 * lift : 0)), 0}; break;
    case 5: p = {C_SHOULDER, 5, 418, int16_t(250 + sway), uint16_t(second_lifts && lift ? 330 : 0)}; p.mirrored = true; break;
    case 6:
        p = {C_FOREARM, 6, int16_t(468 + (second_lifts ? lift : wave)), int16_t(350 - (second_lifts ? lift : 0)), 0};
        p.mirrored = true;
        break;
    case 7:
        p = {C_HAND, 7, int16_t(478 + (second_lifts ? lift : wave)), int16_t(440 - (second_lifts ? 2 * lift : 0)), 0};
        p.mirrored = true;
        break;
    case 8: p = {C_KNOB, 8, 279, int16_t(186 + sway), 0}; break;
    case 11: p = {C_KNOB, 11, 359, int16_t(186 + sway), 0}; break;
    case 14: p = {uint16_t(core_open(q, k) ? C_CORE : C_CORE_SHUT), 14, 319, int16_t(CORE_Y + sway), 0}; break;
    case 17: p = {C_FACE, 17, 319, int16_t(236 + sway), 0}; break;
    default: p = {C_PUPIL, 22, 319, int16_t(226 + sway), 0}; break;
    }
}

const uint8_t body_order[] = {0, 2, 3, 4, 5, 6, 7, 1, 8, 11, 14, 17, 22};

// Tail and hair: three pieces trailing down behind the body; sequence 3 has the
// eleven keys of the transformation, the others seven.
void trail_pose(bool hair, int id, int q, int k, MddPartSpec& p)
{
    p = {uint16_t(hair ? C_HAIR : C_TAIL), uint8_t(id), int16_t(319 + (id - 1) * (hair ? -40 : 40) + (k % 2) * 6),
         int16_t(380 + id * 30 - q * 4), 0};
}

// An arm segment (sets 268..273; side 0 the first arm): seven pieces hanging
// from below the shoulder, part 6 its tip; sequence 0 sways by key, 1 and 2 lift
// the arm outward and up.
template <int Segment> void arm_pose(int id, int q, int k, MddPartSpec& p)
{
    const int side = Segment / 3, j = Segment % 3;
    const int dir = side == 0 ? -1 : 1;
    const int x0 = side == 0 ? 200 : 438, y0 = 250 + j * 70;
    const int sway = (k - 2) * 3 * (j + 1);
    const int lift = q == 0 ? 0 : 12 + (k % 4) * 3;
    p = {C_SEGMENT, uint8_t(id), int16_t(x0 + dir * (id * lift / 2 + j * 10) + sway * id / 6),
         int16_t(y0 + id * (10 - lift) - (q == 0 ? 0 : j * 60)), 0};
}

MddFileDesc figure(int sequences, const int* keys_of, int parts, const uint8_t* order,
                   void (*place)(int id, int q, int k, MddPartSpec&))
{
    MddFileDesc d;
    d.cells = cells();
    for (int q = 0; q < sequences; q++) {
        MddSequenceSpec s{true, {}};
        for (int k = 0; k < keys_of[q]; k++) {
            MddKeySpec key{HOLD, TWEEN, {}};
            for (int i = 0; i < parts; i++) {
                MddPartSpec p{};
                place(order[i], q, k, p);
                key.parts.push_back(p);
            }
            s.keys.push_back(key);
        }
        d.sequences.push_back(s);
    }
    return d;
}

void put(std::vector<uint8_t>& px, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    demo_guardian_put(px, x, y, r, g, b, a);
}

// A shaded oval filling the cell, or a soft glow for the additive pictures.
void paint(std::vector<uint8_t>& px, const CellArt& c)
{
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            const float dx = (float(x) + 0.5f) / float(c.w) * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / float(c.h) * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (c.glow) {
                const float f = std::fmax(0.0f, 1.0f - d);
                put(px, c.x + x, c.y + y, uint8_t(float(c.r) * f), uint8_t(float(c.g) * f), uint8_t(float(c.b) * f),
                    uint8_t(255.0f * f));
                continue;
            }
            if (d > 1.0f)
                continue;
            const float s = 1.1f - 0.5f * d - ((x / 8 + y / 8) % 4 == 0 ? 0.1f : 0.0f);
            const auto v = [&](uint8_t ch) { return uint8_t(std::fmin(255.0f, float(ch) * s)); };
            put(px, c.x + x, c.y + y, v(c.r), v(c.g), v(c.b), 255);
        }
}

// Cracks from the middle of the cell toward its rim, 1 + n of them.
void cracks(std::vector<uint8_t>& px, const CellArt& c, int n)
{
    for (int i = 0; i <= n; i++) {
        const float a = 0.6f + float(i) * 2.2f;
        const float ux = std::cos(a) * float(c.w) * 0.45f, uy = std::sin(a) * float(c.h) * 0.45f;
        for (int s = 0; s <= 60; s++) {
            const float f = float(s) / 60.0f;
            // A little kink halfway, as a crack runs.
            const float kink = f > 0.5f ? (f - 0.5f) * 6.0f : 0.0f;
            const int x = int(float(c.w) / 2.0f + ux * f + kink), y = int(float(c.h) / 2.0f + uy * f);
            for (int d = 0; d < 2; d++)
                put(px, c.x + x + d, c.y + y, c.r, c.g, c.b, 255);
        }
    }
}

}  // namespace

// The light (set 264, on block 38 of the area pictures): eleven glows about
// its centre in one sequence of three keys (a slow turn, a fast one, the fade).
MddFileDesc light_set()
{
    int bx, by;
    demo_block_at(DEMO_BLOCK_GUARDIAN7_LIGHT, bx, by);
    MddFileDesc d;
    d.cells.push_back({int16_t(bx), int16_t(by), 40, 40, {}});
    d.cells.push_back({int16_t(bx + 40), int16_t(by), 24, 24, {}});
    MddSequenceSpec s{true, {}};
    for (int k = 0; k < 3; k++) {
        MddKeySpec key{uint8_t(k == 2 ? 30 : 40), 40, {}};
        for (int id = 0; id < 11; id++) {
            const float a = float(id) * 0.571f + float(k) * 0.8f;
            const int r = id == 0 ? 0 : 14 + k * 4;
            key.parts.push_back({uint16_t(id == 0 ? 0 : 1), uint8_t(id), int16_t(std::lround(std::cos(a) * r)),
                                 int16_t(std::lround(std::sin(a) * r)), 0});
        }
        s.keys.push_back(key);
    }
    d.sequences.push_back(s);
    return d;
}

// The ring (set 245): twenty-four beads round an oval about (180, 90), in one
// sequence of two keys that breathe in and out.
MddFileDesc ring_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 700, 4, 4, {}});
    d.cells.push_back({C_RING_X, C_RING_Y, 24, 24, {}});
    MddSequenceSpec s{true, {}};
    for (int k = 0; k < 2; k++) {
        MddKeySpec key{30, 30, {}};
        key.parts.push_back({0, 0, 180, 90, 0});
        for (int id = 1; id <= 24; id++) {
            const float a = float(id) * 0.2618f;
            key.parts.push_back({1, uint8_t(id), int16_t(180 + std::lround(std::cos(a) * (160 + 8 * k))),
                                 int16_t(90 + std::lround(std::sin(a) * (70 + 4 * k))), 0});
        }
        s.keys.push_back(key);
    }
    d.sequences.push_back(s);
    return d;
}

// The picture rooms of the guardian map, of tiles of row 40 of the guardian
// picture (ids 2000..2009): the ring's cover over the whole screen (2), the
// ring's copies in an oval (3), the defeat picture's bright cross (4), the
// descent's arch (5), and a light column two tiles wide (6).
MapRoomDesc picture_room(const MapRoomDesc& model, int n)
{
    MapRoomDesc room = model;
    const uint16_t w = n == 6 ? 2 : 32;
    MapLayerDesc layer{w, 24, 1, std::vector<uint16_t>(size_t(w) * 24, 0)};
    for (int r = 0; r < 24; r++)
        for (int c = 0; c < w; c++) {
            const float dx = (float(c) - 15.5f) / 12.0f, dy = (float(r) - 11.5f) / 9.0f;
            const float d = dx * dx + dy * dy;
            bool on = false;
            switch (n) {
            case 2: on = (r + c) % 3 == 0; break;
            case 3: on = d <= 1.0f && d >= 0.55f; break;
            case 4: on = std::abs(c - 16) <= 1 || std::abs(r - 12) <= 1; break;
            case 5: on = d <= 1.0f && d >= 0.7f && r <= 12; break;
            default: on = true; break;
            }
            if (on)
                layer.tiles[size_t(r) * w + size_t(c)] = uint16_t(PICTURE_TILE_FIRST + (r * 3 + c) % 10);
        }
    room.layers = {layer};
    return room;
}

MddFileDesc demo_guardian7_set(uint16_t id)
{
    static const int trail_keys[6] = {7, 7, 7, 11, 7, 7};
    static const uint8_t trail_order[] = {0, 1, 2, 3};
    static const int arm_keys[3] = {8, 8, 8};
    static const uint8_t arm_order[] = {0, 1, 2, 3, 4, 5, 6};
    switch (id) {
    case 243: return figure(10, body_keys, int(sizeof body_order), body_order, body_pose);
    case 244: return figure(6, trail_keys, 4, trail_order, [](int i, int q, int k, MddPartSpec& p) { trail_pose(false, i, q, k, p); });
    case 267: return figure(6, trail_keys, 4, trail_order, [](int i, int q, int k, MddPartSpec& p) { trail_pose(true, i, q, k, p); });
    case 245: return ring_set();
    case 264: return light_set();
    case 268: return figure(3, arm_keys, 7, arm_order, arm_pose<0>);
    case 269: return figure(3, arm_keys, 7, arm_order, arm_pose<1>);
    case 270: return figure(3, arm_keys, 7, arm_order, arm_pose<2>);
    case 271: return figure(3, arm_keys, 7, arm_order, arm_pose<3>);
    case 272: return figure(3, arm_keys, 7, arm_order, arm_pose<4>);
    case 273: return figure(3, arm_keys, 7, arm_order, arm_pose<5>);
    default: return {};
    }
}

std::vector<uint8_t> demo_guardian7_picture()
{
    std::vector<uint8_t> px(size_t(PICTURE) * PICTURE * 4, 0);
    for (const Named& n : pieces) {
        if (n.cell >= C_CORE_1 && n.cell <= C_CORE_3)
            cracks(px, n.a, n.cell - C_CORE_1);
        else
            paint(px, n.a);
    }
    paint(px, {C_RING_X, C_RING_Y, 24, 24, 200, 160, 255, true});
    // The picture rooms' tiles: ten shades of a violet stone.
    for (int t = 0; t < 10; t++)
        paint(px, {int16_t(t * 20), int16_t(PICTURE_TILE_Y), 20, 20, uint8_t(60 + t * 12), uint8_t(40 + t * 6),
                   uint8_t(120 + t * 10), false});
    return px;
}

void demo_guardian7(DemoGuardian& g)
{
    for (uint16_t id : {243, 244, 245, 264, 267, 268, 269, 270, 271, 272, 273})
        g.set(id, demo_guardian7_set(id));
    // The light's glows on its block of the area pictures.
    if (g.tiles.painting()) {
        g.tiles.blob(0, 0, 40, 40, 255, 230, 160);
        g.tiles.blob(40, 0, 24, 24, 255, 255, 220);
    }
    if (g.picture)
        *g.picture = demo_guardian7_picture();
    // One screen: the floor from row 440 and a wall at each side; rooms 2..6
    // the pictures.
    demo_guardian_walled_room(g.map);
    if (g.map && !g.map->rooms.empty()) {
        const MapRoomDesc plain = g.map->rooms[0];
        if (g.map->rooms.size() < 7)
            g.map->rooms.resize(7, plain);
        for (int n = 2; n <= 6; n++)
            g.map->rooms[size_t(n)] = picture_room(plain, n);
    }
    // p0..p20: level 1, life 60, contact 4, the hand shots' speed and damage of
    // the three modes, the columns' damage, the arms' stream damage, beam damage
    // and cool-down, the scatter shots' speed and damage, phases below 40 and
    // 20, flag 3001 := 1, the light's flag and the wake flag 3002.
    static const int16_t values[21] = {1, 60, 4, 1, 2, 1, 2, 1, 2, 4, 4, 4, 90, 1, 2, 40, 20, 3001, 1, 3002, 3002};
    for (size_t i = 0; i < 21; i++)
        g.gate->params[1 + i] = values[i];
}
