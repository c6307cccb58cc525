// The room of urmahlullu with its fireballs and beam: an open screen (its perches
// are screen points), one urmahlullu standing near the floor on the left so the
// player can reach it, and set 161 cut from the room's block: a four-part figure
// (body, head with the mouth as part 1, legs, wing), the fireball (cell 17) and
// the beam's four cells (18..21). The silhouette, the mouth glow and the ring lie
// at the texels the creature reads them from, on the second area picture.
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t SET = 161;
constexpr uint16_t TYPE = 133;

// Cells, relative to the block.
constexpr MddCellDesc BODY = {0, 0, 100, 70, {}};
constexpr MddCellDesc HEAD = {100, 0, 50, 50, {}};
constexpr MddCellDesc LEGS = {0, 70, 100, 40, {}};
constexpr MddCellDesc WING = {100, 50, 70, 50, {}};
constexpr MddCellDesc FIREBALL = {0, 130, 110, 110, {}};
// The beam: cells 18..21, narrowing and lengthening toward the falling shaft.
constexpr MddCellDesc BEAM[4] = {
    {200, 0, 62, 114, {}}, {270, 0, 56, 192, {}}, {330, 0, 38, 220, {}}, {380, 0, 30, 220, {}}};

enum : uint8_t { PART_BODY = 0, PART_MOUTH = 1, PART_LEGS = 2, PART_WING = 3 };

// One pose of the figure, facing left: the body's centre, the head's and the
// wing's offsets and angles.
struct Pose {
    int16_t body_y, head_x, head_y, legs_y, wing_y;
    uint16_t head_angle, wing_angle;
};

MddKeySpec key(const Pose& p, bool right, uint8_t duration, uint8_t tween)
{
    auto x = [right](int16_t v) { return int16_t(right ? 120 - v : v); };
    auto a = [right](uint16_t v) { return uint16_t(right && v ? 360 - v : v); };
    MddKeySpec k{duration, tween, {}};
    k.parts.push_back({3, PART_WING, x(70), p.wing_y, a(p.wing_angle), right});
    k.parts.push_back({2, PART_LEGS, x(60), p.legs_y, 0, right});
    k.parts.push_back({0, PART_BODY, x(62), p.body_y, 0, right});
    k.parts.push_back({1, PART_MOUTH, x(p.head_x), p.head_y, a(p.head_angle), right});
    return k;
}

MddFileDesc figure(int ox, int oy)
{
    MddFileDesc d;
    auto cell = [ox, oy](MddCellDesc c) {
        c.x = int16_t(c.x + ox);
        c.y = int16_t(c.y + oy);
        return c;
    };
    for (int i = 0; i < 17; i++)
        d.cells.push_back(cell(i == 1 ? HEAD : i == 2 ? LEGS : i == 3 ? WING : BODY));
    d.cells.push_back(cell(FIREBALL));
    for (const MddCellDesc& b : BEAM)
        d.cells.push_back(cell(b));

    const Pose rest[2] = {{62, 30, 40, 96, 40, 0, 0}, {64, 30, 42, 96, 36, 0, 10}};
    const Pose leap[3] = {{72, 28, 52, 100, 50, 20, 30}, {58, 26, 36, 90, 30, 340, 300}, {70, 30, 48, 98, 46, 10, 20}};
    const Pose breath[6] = {{62, 36, 34, 96, 38, 330, 0},  {62, 38, 30, 96, 36, 320, 350},
                            {62, 40, 28, 96, 34, 310, 340}, {64, 22, 52, 96, 42, 20, 10},
                            {64, 20, 54, 96, 42, 25, 10},   {62, 30, 40, 96, 40, 0, 0}};
    const Pose dying[2] = {{80, 36, 80, 100, 70, 60, 60}, {90, 40, 96, 104, 84, 80, 80}};
    auto sequence = [](const Pose* poses, int n, bool right, uint8_t duration, uint8_t tween) {
        MddSequenceSpec s{true, {}};
        for (int i = 0; i < n; i++)
            s.keys.push_back(key(poses[i], right, duration, tween));
        return s;
    };
    for (int use = 0; use < 5; use++)
        for (bool right : {false, true}) {
            switch (use) {
            case 0:
            case 2:  // sequences 4 and 5 are not used: the rest again
                d.sequences.push_back(sequence(rest, 2, right, 20, 20));
                break;
            case 1:
                d.sequences.push_back(sequence(leap, 3, right, 6, 6));
                break;
            case 3: {
                MddSequenceSpec s = sequence(breath, 6, right, 10, 10);
                s.keys[3].duration = s.keys[4].duration = 30;  // long enough for six fireballs
                d.sequences.push_back(s);
                break;
            }
            default:
                d.sequences.push_back(sequence(dying, 2, right, 20, 20));
                break;
            }
        }
    return d;
}

void paint_figure(const DemoPainter& p)
{
    auto shade = [&p](const MddCellDesc& c, uint8_t r, uint8_t g, uint8_t b) {
        p.blob(c.x, c.y, c.width, c.height, r, g, b);
    };
    shade(BODY, 200, 150, 70);
    shade(HEAD, 220, 170, 90);
    p.rect(HEAD.x + 4, HEAD.y + 26, 14, 8, 60, 10, 10);  // the mouth, on the left
    p.rect(HEAD.x + 14, HEAD.y + 14, 6, 6, 250, 250, 120);  // an eye
    shade(LEGS, 150, 100, 50);
    shade(WING, 170, 120, 200);
    // The fireball: a hot core fading outward (drawn additively).
    const MddCellDesc& f = FIREBALL;
    for (int j = 0; j < f.height; j++)
        for (int i = 0; i < f.width; i++) {
            const float dx = float(i - 55) / 55.0f, dy = float(j - 55) / 55.0f;
            const float d = dx * dx + dy * dy;
            const float k = d < 1.0f ? 1.0f - d : 0.0f;
            p.put(f.x + i, f.y + j, uint8_t(255 * k), uint8_t(160 * k * k), uint8_t(40 * k * k * k));
        }
    // The beam's cells: a bright core across their width, fading to the sides.
    for (const MddCellDesc& b : BEAM)
        for (int j = 0; j < b.height; j++)
            for (int i = 0; i < b.width; i++) {
                const float dx = float(2 * i - b.width) / float(b.width);
                const float k = (1.0f - dx * dx) * (0.6f + 0.4f * float(j) / float(b.height));
                p.put(b.x + i, b.y + j, uint8_t(200 * k), uint8_t(230 * k), uint8_t(255 * k));
            }
}

// The texels the creature reads by position: the silhouette (82 x 110 at (110,
// 530)), the mouth glow (44 x 52 at (192, 580)) and the ring (116 x 116 at (0, 642)).
void paint_fixed(const DemoRoom& room)
{
    for (DemoRect r : {DemoRect{110, 530, 82, 110}, DemoRect{192, 580, 44, 52}, DemoRect{0, 642, 116, 116}})
        room.claim(DemoSheet::creatures, r);
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    // The silhouette: a pale figure standing on its bottom line.
    p.rect(110, 530, 82, 110, 0, 0, 0, 0);
    for (int j = 0; j < 110; j++)
        for (int i = 0; i < 82; i++) {
            const float dx = float(i - 41) / 41.0f, dy = float(j - 60) / 50.0f;
            if (dx * dx + dy * dy <= 1.0f || (j > 90 && (i % 30) < 12))
                p.put(110 + i, 530 + j, 160, 160, 170);
        }
    for (int j = 0; j < 52; j++)
        for (int i = 0; i < 44; i++) {
            const float dx = float(i - 22) / 22.0f, dy = float(j - 26) / 26.0f;
            const float d = dx * dx + dy * dy;
            const float k = d < 1.0f ? 1.0f - d : 0.0f;
            p.put(192 + i, 580 + j, uint8_t(255 * k), uint8_t(200 * k), uint8_t(80 * k));
        }
    for (int j = 0; j < 116; j++)
        for (int i = 0; i < 116; i++) {
            const float dx = float(i - 58), dy = float(j - 58);
            const float r = dx * dx + dy * dy;
            const bool band = r >= 46.0f * 46.0f && r <= 56.0f * 56.0f;
            const bool spoke = band && (int(i + j) / 12) % 2 == 0;
            p.put(i, 642 + j, band ? uint8_t(spoke ? 255 : 140) : 0, band ? 120 : 0, band ? 60 : 0);
        }
}

}  // namespace

void demo_room_urmahlullu(DemoRoom& room)
{
    MapRoomDesc& r = room.room();
    // Open: the floor only, no ledge or slope inside the screen.
    map_fill_cells(r, 2, 0, 62, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 31, 22, 0);

    // p0 drop amount, p1 drop kind, p2 strength, p3 life, p4 contact damage, p5 the
    // second drop's value, p6 fireball speed, p7 fireball damage.
    const uint16_t f = room.first_flag;
    r.screens[0].placements.push_back(
        map_placement(TYPE, {2, 3, 2, 1, 8, 10, 0, 6}, 340 / 20, 320 / 20, {{f, 1, 0}, {uint16_t(f + 1), 1, 0}}));

    room.set(SET, figure(room.creatures.x, room.creatures.y));
    if (room.creatures.painting())
        paint_figure(room.creatures);
    paint_fixed(room);
}
