/*
 * Builds the animation sets 207..212 and draws the picture they share. demo_guardian0_set turns an
 * id into a Shape, and figure walks its sequences, keys and parts, asking place for each part's
 * position, cell and angle. Each set lists the same 13 cells, at the offsets where paint draws
 * them, so the cell numbers, CELL_STEP and the picture's size have to change together.
 */
#include "support/demo/guardian0.h"

#include <cmath>
#include <cstdio>

#include "support/png_writer.h"

namespace {

constexpr int CELL = DEMO_GUARDIAN0_CELL, CELL_STEP = 64, CELL_COUNT = 13;
// Cells: 0..3 the body, 4 bones, 5..6 the sides' armour, 7 the weak point,
// 8..10 the orb, 11 the sides' bones, 12 the guard.
enum : uint16_t { BODY_CELL = 0, BONE_CELL = 4, ARMOUR_CELL = 5, EYE_CELL = 7, SIDE_BONE_CELL = 11, GUARD_CELL = 12 };
static_assert(EYE_CELL * CELL_STEP == DEMO_GUARDIAN0_WEAK_CELL_X);

// The weak point hangs where a swing from a jump beside it reaches, above the
// head of a player standing under it (touching it hurts); the guard, armour
// that only rebounds a blow, rides above it on the side toward the wall, so that
// it neither looks like the weak point nor takes a swing from the arena's middle.
constexpr int WEAK_Y = 360, GUARD_Y = 310, GUARD_OUTWARD = 40;

// Filled by position in demo_guardian0_set, so a new or moved field shifts the meaning of each row
// there.
struct Shape {
    int parts, sequences, keys;
    uint8_t hold, tween;
    bool right, side, bones;
};

// Ids below 16 on a side form a four by four block of armour, while 16 and 17 are the weak point
// and the guard. The body ignores `right` and spreads its ids in rows of five.
void place(const Shape& s, int id, int sequence, int key, int16_t& x, int16_t& y, uint16_t& cell, uint16_t& angle)
{
    angle = 0;
    if (!s.side) {
        // For example, id 7 in sequence 0 is the middle of the second row: x = 420 + 0 - 6 = 414,
        // and y = -150 at key 0.
        x = int16_t(420 + (id % 5 - 2) * 34 + (sequence - 2) * 3);
        y = int16_t(-200 + id / 5 * 50 + 4 * key);
        cell = s.bones ? uint16_t(BONE_CELL) : uint16_t(BODY_CELL + id % 4);
        return;
    }
    const int base_x = s.right ? 80 : 130;
    if (id >= 16) {
        // The right side's weak point is at x 40 with its guard at 80; the left side mirrors this
        // with 200 and 160.
        const int weak_x = s.right ? 40 : 200, outward = s.right ? GUARD_OUTWARD : -GUARD_OUTWARD;
        x = int16_t(id == 16 ? weak_x : weak_x + outward);
        y = int16_t((id == 16 ? WEAK_Y : GUARD_Y) + 4 * key);
        cell = s.bones ? SIDE_BONE_CELL : id == 16 ? EYE_CELL : GUARD_CELL;
        angle = uint16_t(id == 16 ? 10 * sequence : 0);
        return;
    }
    x = int16_t(base_x + id % 4 * 22);
    y = int16_t(60 + id / 4 * 40 + 4 * key);
    cell = s.bones ? uint16_t(SIDE_BONE_CELL) : uint16_t(ARMOUR_CELL + id % 2);
}

MddFileDesc figure(const Shape& s)
{
    MddFileDesc d;
    // The 60-texel cells start 64 apart, which leaves a clear gap of four between neighbours; the
    // last ends at 828, inside the 832-wide picture.
    for (int c = 0; c < CELL_COUNT; c++)
        d.cells.push_back({int16_t(c * CELL_STEP), 0, CELL, CELL, {}});
    for (int q = 0; q < s.sequences; q++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < s.keys; k++) {
            MddKeySpec key{s.hold, s.tween, {}};
            for (int id = 0; id < s.parts; id++) {
                MddPartSpec p{};
                p.id = uint8_t(id);
                place(s, id, q, k, p.x, p.y, p.cell, p.angle);
                key.parts.push_back(p);
            }
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

void paint(std::vector<uint8_t>& px, int cell, uint8_t r, uint8_t g, uint8_t b, bool (*inside)(float dx, float dy))
{
    for (int y = 0; y < CELL; y++)
        for (int x = 0; x < CELL; x++) {
            // The middle of texels 0..59 is 29.5, so the shapes come out symmetrical.
            const float dx = float(x) - 29.5f, dy = float(y) - 29.5f;
            if (!inside(dx, dy))
                continue;
            uint8_t* p = &px[(size_t(y) * DEMO_GUARDIAN0_PICTURE_W + size_t(cell * CELL_STEP + x)) * 4];
            // Full colour at the middle, falling to about 0.6 in the corners, where the distance
            // is 41.7.
            const float shade = 1.0f - 0.4f * std::hypot(dx, dy) / 42.0f;
            p[0] = uint8_t(float(r) * shade);
            p[1] = uint8_t(float(g) * shade);
            p[2] = uint8_t(float(b) * shade);
            p[3] = 255;
        }
}

}  // namespace

MddFileDesc demo_guardian0_set(uint16_t id)
{
    switch (id) {
    case 207: return figure({19, 6, 3, 30, 30, false, false, false});
    case 208: return figure({19, 6, 3, 30, 30, false, false, true});
    case 209: return figure({18, 5, 4, 2, 6, false, true, false});
    case 210: return figure({18, 5, 4, 2, 6, false, true, true});
    case 211: return figure({18, 5, 4, 2, 6, true, true, false});
    case 212: return figure({18, 5, 4, 2, 6, true, true, true});
    default: return {};
    }
}

std::vector<uint8_t> demo_guardian0_picture()
{
    std::vector<uint8_t> px(size_t(DEMO_GUARDIAN0_PICTURE_W) * DEMO_GUARDIAN0_PICTURE_H * 4, 0);
    const auto blob = [](float dx, float dy) { return dx * dx / 900.0f + dy * dy / 700.0f <= 1.0f; };
    const auto cross = [](float dx, float dy) { return std::fabs(dx) < 5.0f || std::fabs(dy) < 5.0f; };
    const auto square = [](float dx, float dy) { return std::fabs(dx) < 24.0f && std::fabs(dy) < 24.0f; };
    const auto eye = [](float dx, float dy) { return dx * dx + dy * dy <= 27.0f * 27.0f; };
    const uint8_t body[4][3] = {{120, 60, 160}, {100, 50, 140}, {140, 80, 180}, {90, 40, 120}};
    for (int c = 0; c < 4; c++)
        paint(px, c, body[c][0], body[c][1], body[c][2], blob);
    paint(px, BONE_CELL, 230, 230, 220, cross);
    paint(px, ARMOUR_CELL, 150, 40, 40, square);
    paint(px, ARMOUR_CELL + 1, 120, 30, 50, square);
    paint(px, EYE_CELL, 250, 220, 60, eye);
    const auto orb0 = [](float dx, float dy) { return dx * dx + dy * dy <= 26.0f * 26.0f; };
    const auto orb1 = [](float dx, float dy) { return dx * dx + dy * dy <= 22.0f * 22.0f; };
    const auto orb2 = [](float dx, float dy) { return dx * dx + dy * dy <= 18.0f * 18.0f; };
    paint(px, 8, 120, 200, 255, orb0);
    paint(px, 9, 150, 220, 255, orb1);
    paint(px, 10, 200, 240, 255, orb2);
    paint(px, SIDE_BONE_CELL, 220, 220, 230, cross);
    // A grey plate with a dark rim: nothing like the yellow eye.
    paint(px, GUARD_CELL, 70, 70, 80, square);
    const auto plate = [](float dx, float dy) { return std::fabs(dx) < 20.0f && std::fabs(dy) < 20.0f; };
    // Painted after the dark square and over it: the plate covers 40 of its 48 texels each way,
    // leaving a rim of four.
    paint(px, GUARD_CELL, 150, 155, 165, plate);
    return px;
}

// The result reports the picture's write alone, not the claims.
bool demo_write_guardian0(const std::string& data, const std::string& graphics, DemoClaims& claims)
{
    static const char* const names[6] = {"b00_b", "b00_b_bone", "b00_l", "b00_l_bone", "b00_r", "b00_r_bone"};
    // The names follow the ids' order, so index 3 pairs "b00_l_bone" with set 210.
    for (uint16_t i = 0; i < 6; i++)
        claims.file(std::string("anime/") + names[i] + ".mdd", demo_guardian0_set(uint16_t(207 + i)), "guardian 0");
    return png_write_file(data + "/" + graphics + "/" + DEMO_GUARDIAN0_PICTURE, DEMO_GUARDIAN0_PICTURE_W, DEMO_GUARDIAN0_PICTURE_H,
                          demo_guardian0_picture().data());
}
