// The room of the girtablilu and the gozu and mezu pair: two open screens, a
// girtablilu on the floor of the first and the pair's controller over the
// second. Set 154 is cut from the room's block: a seven-part scorpion (claws as
// part 0, torso as part 1, legs, the tail's four joints as parts 14..17), the
// tail shot (cell 20) and its puff (cell 21). Sets 110 and 111 are the twins: an
// ox-headed figure facing right with an axe (part 14), and a horse-headed one
// facing left with a spear, built of head (part 0), torso (1), arms (2, 3),
// thighs (5, 7), shins (6, 8), the mezu's fist (9); the gozu's slam flash (cell
// 25) and shockwave (26..29), the mezu's orbit shot (cell 23). The weapons' glows
// are read from fixed texels of the creature picture.
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t SET = 154;
constexpr uint16_t TYPE = 136;
constexpr int WIDTH = 160;  // the figure's box, mirrored about it

// Cells, relative to the block.
constexpr MddCellDesc CLAWS = {0, 0, 56, 40, {}};
constexpr MddCellDesc TORSO = {60, 0, 100, 50, {}};
constexpr MddCellDesc JOINT = {160, 0, 30, 30, {}};
constexpr MddCellDesc STINGER = {190, 0, 34, 34, {}};
constexpr MddCellDesc LEGS = {0, 50, 130, 24, {}};
constexpr MddCellDesc SHOT = {0, 80, 24, 24, {}};
constexpr MddCellDesc PUFF = {30, 80, 36, 36, {}};
enum : uint16_t { CELL_CLAWS, CELL_TORSO, CELL_JOINT, CELL_STINGER, CELL_LEGS };

enum : uint8_t { PART_CLAWS = 0, PART_TORSO = 1, PART_LEGS = 2, PART_TAIL = 14 };

// One pose facing right: the torso's height, the claws' reach and the tail's
// four joints.
struct Pose {
    int16_t torso_y, claws_x;
    int16_t tail[4][2];
};

MddKeySpec key(const Pose& p, bool left, uint8_t duration, uint8_t tween)
{
    auto x = [left](int v) { return int16_t(left ? WIDTH - v : v); };
    MddKeySpec k{duration, tween, {}};
    k.parts.push_back({CELL_LEGS, PART_LEGS, x(80), 108, 0, left});
    for (int i = 0; i < 4; i++)
        k.parts.push_back({uint16_t(i == 3 ? CELL_STINGER : CELL_JOINT), uint8_t(PART_TAIL + i), x(p.tail[i][0]),
                           p.tail[i][1], 0, left});
    k.parts.push_back({CELL_TORSO, PART_TORSO, x(82), p.torso_y, 0, left});
    k.parts.push_back({CELL_CLAWS, PART_CLAWS, x(p.claws_x), 92, 0, left});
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
    const MddCellDesc parts[5] = {CLAWS, TORSO, JOINT, STINGER, LEGS};
    for (int i = 0; i < 20; i++)
        d.cells.push_back(cell(parts[i < 5 ? i : 1]));
    d.cells.push_back(cell(SHOT));
    d.cells.push_back(cell(PUFF));

    const Pose rest = {86, 140, {{34, 78}, {16, 58}, {20, 34}, {40, 22}}};
    const Pose step = {84, 144, {{34, 76}, {18, 56}, {24, 32}, {44, 22}}};
    const Pose raised = {86, 136, {{36, 74}, {22, 50}, {32, 24}, {56, 14}}};
    const Pose whip = {88, 140, {{30, 80}, {10, 66}, {-4, 50}, {-20, 40}}};
    const Pose slump = {100, 130, {{30, 96}, {12, 100}, {-4, 104}, {-20, 106}}};
    const Pose walk[2] = {rest, step}, strike[4] = {rest, raised, whip, rest}, dying[2] = {rest, slump};
    auto sequence = [](const Pose* poses, int n, bool left, uint8_t duration, uint8_t tween) {
        MddSequenceSpec s{true, {}};
        for (int i = 0; i < n; i++)
            s.keys.push_back(key(poses[i], left, duration, tween));
        return s;
    };
    for (bool left : {false, true}) {
        d.sequences.push_back(sequence(walk, 2, left, 20, 20));
        d.sequences.push_back(sequence(walk, 2, left, 15, 15));
        d.sequences.push_back(sequence(strike, 4, left, 10, 10));
        d.sequences.push_back(sequence(dying, 2, left, 20, 20));
    }
    return d;
}

void paint_figure(const DemoPainter& p)
{
    auto shade = [&p](const MddCellDesc& c, uint8_t r, uint8_t g, uint8_t b) {
        p.blob(c.x, c.y, c.width, c.height, r, g, b);
    };
    shade(CLAWS, 160, 60, 40);
    shade(TORSO, 120, 80, 40);
    p.rect(TORSO.x + 84, TORSO.y + 16, 6, 6, 250, 220, 80);  // an eye, ahead
    shade(JOINT, 140, 90, 50);
    shade(STINGER, 200, 200, 60);
    shade(LEGS, 80, 50, 30);
    // The shot and its puff, drawn additively: a glowing green drop and a cloud.
    for (const MddCellDesc* c : {&SHOT, &PUFF})
        for (int j = 0; j < c->height; j++)
            for (int i = 0; i < c->width; i++) {
                const float h = float(c->width) / 2.0f;
                const float dx = (float(i) - h) / h, dy = (float(j) - h) / h;
                const float d = dx * dx + dy * dy;
                const float k = d < 1.0f ? 1.0f - d : 0.0f;
                p.put(c->x + i, c->y + j, uint8_t(120 * k), uint8_t(255 * k), uint8_t(90 * k * k));
            }
}

// ---- the twins ----

constexpr uint16_t GOZU_SET = 110, MEZU_SET = 111;
constexpr uint16_t PAIR_TYPE = 71;

constexpr MddCellDesc G_HEAD = {230, 0, 70, 70, {}};
constexpr MddCellDesc M_HEAD = {300, 0, 66, 70, {}};
constexpr MddCellDesc G_TORSO = {366, 0, 70, 90, {}};
constexpr MddCellDesc M_TORSO = {436, 0, 70, 90, {}};
constexpr MddCellDesc THIGH = {230, 72, 40, 48, {}};
constexpr MddCellDesc SHIN = {270, 72, 30, 48, {}};
constexpr MddCellDesc ARM = {300, 72, 60, 22, {}};
constexpr MddCellDesc FIST = {362, 72, 22, 22, {}};
constexpr MddCellDesc G_AXE = {0, 120, 140, 24, {}};
constexpr MddCellDesc M_SPEAR = {140, 120, 180, 20, {}};
constexpr MddCellDesc WAVES[4] = {{320, 120, 60, 20, {}}, {380, 120, 60, 20, {}}, {440, 120, 60, 20, {}},
                                  {320, 142, 60, 20, {}}};
constexpr MddCellDesc FLASH = {0, 150, 96, 96, {}};
constexpr MddCellDesc ORBIT = {100, 150, 218, 60, {}};

// The glows the twins cut from fixed texels of the creature picture.
constexpr MddCellDesc GOZU_GLOW = {900, 40, 40, 60, {}};
constexpr MddCellDesc MEZU_GLOW = {608, 184, 58, 24, {}};

enum : uint16_t { C_HEAD, C_TORSO, C_THIGH, C_SHIN, C_ARM, C_FIST, C_WEAPON, C_PART_CELLS };

// One pose: the body's drop (a crouch, positive down), the weapon's angle, the
// legs' spread and the front arm's reach.
struct TwinPose {
    int16_t drop;
    uint16_t weapon;
    int16_t spread = 0, reach = 0;
};

// The gozu faces right from its centre line x 150, feet on y 275.
MddKeySpec gozu_key(const TwinPose& p, uint8_t duration)
{
    const int16_t d = p.drop, s = p.spread;
    MddKeySpec k{duration, duration, {}};
    k.parts.push_back({C_SHIN, 6, int16_t(134 - s), 250, 0});
    k.parts.push_back({C_THIGH, 5, int16_t(138 - s / 2), int16_t(206 + d / 2), 0});
    k.parts.push_back({C_ARM, 2, 124, int16_t(152 + d), 20});
    k.parts.push_back({C_TORSO, 1, 150, int16_t(160 + d), 0});
    k.parts.push_back({C_SHIN, 8, int16_t(168 + s), 250, 0});
    k.parts.push_back({C_THIGH, 7, int16_t(164 + s / 2), int16_t(206 + d / 2), 0});
    k.parts.push_back({C_HEAD, 0, 166, int16_t(100 + d), 0});
    k.parts.push_back({C_WEAPON, 14, int16_t(188 + p.reach), int16_t(150 + d), p.weapon});
    k.parts.push_back({C_ARM, 3, int16_t(176 + p.reach / 2), int16_t(150 + d), 0});
    return k;
}

// The mezu faces left from its centre line x 250, feet on y 350.
MddKeySpec mezu_key(const TwinPose& p, uint8_t duration)
{
    const int16_t d = p.drop, s = p.spread;
    MddKeySpec k{duration, duration, {}};
    k.parts.push_back({C_SHIN, 6, int16_t(266 + s), 325, 0});
    k.parts.push_back({C_THIGH, 5, int16_t(262 + s / 2), int16_t(281 + d / 2), 0});
    k.parts.push_back({C_ARM, 2, 276, int16_t(226 + d), 160});
    k.parts.push_back({C_TORSO, 1, 250, int16_t(235 + d), 0});
    k.parts.push_back({C_SHIN, 8, int16_t(234 - s), 325, 0});
    k.parts.push_back({C_THIGH, 7, int16_t(238 - s / 2), int16_t(281 + d / 2), 0});
    k.parts.push_back({C_HEAD, 0, 230, int16_t(174 + d), 0});
    k.parts.push_back({C_WEAPON, 14, int16_t(214 - p.reach), int16_t(228 + d), p.weapon});
    k.parts.push_back({C_ARM, 3, int16_t(226 - p.reach / 2), int16_t(228 + d), 0});
    k.parts.push_back({C_FIST, 9, int16_t(200 - p.reach), int16_t(232 + d), 0});
    return k;
}

MddSequenceSpec twin_sequence(MddKeySpec (*make)(const TwinPose&, uint8_t), std::vector<TwinPose> poses,
                              uint8_t duration)
{
    MddSequenceSpec s{true, {}};
    for (const TwinPose& p : poses)
        s.keys.push_back(make(p, duration));
    return s;
}

// Parts' cells first, then the set's own: cells C_PART_CELLS.. are blanks up to
// the attack objects' numbers.
MddFileDesc twin_cells(int ox, int oy, const MddCellDesc& head, const MddCellDesc& torso, const MddCellDesc& weapon)
{
    MddFileDesc d;
    auto at = [ox, oy](MddCellDesc c) {
        c.x = int16_t(c.x + ox);
        c.y = int16_t(c.y + oy);
        return c;
    };
    for (const MddCellDesc* c : {&head, &torso, &THIGH, &SHIN, &ARM, &FIST, &weapon})
        d.cells.push_back(at(*c));
    while (d.cells.size() < 30)
        d.cells.push_back(at(FIST));
    d.cells[23] = at(ORBIT);
    d.cells[25] = at(FLASH);
    for (int i = 0; i < 4; i++)
        d.cells[size_t(26 + i)] = at(WAVES[i]);
    return d;
}

// Weapon angles: the gozu's axe points along its angle, the mezu's spear against it.
MddFileDesc gozu_figure(int ox, int oy)
{
    MddFileDesc d = twin_cells(ox, oy, G_HEAD, G_TORSO, G_AXE);
    const TwinPose rest = {0, 290}, breathe = {3, 285}, crouch = {14, 300, 6}, deep = {22, 305, 10};
    const TwinPose launch = {-8, 280}, air = {-12, 260, -6}, land = {16, 300, 8};
    const TwinPose raised = {-4, 240}, high = {-6, 225}, swing = {4, 30, 4, 10}, through = {8, 60, 4, 12};
    const TwinPose lunge = {6, 10, 14, 22}, step = {2, 290, 12}, slam_up = {-10, 230}, slam = {20, 80, 10, 14};
    const TwinPose slump = {30, 110, 12}, fallen = {44, 150, 18};
    auto seq = [&d](std::vector<TwinPose> poses, uint8_t duration) {
        d.sequences.push_back(twin_sequence(gozu_key, std::move(poses), duration));
    };
    seq({rest}, 10);                                                         // 0
    seq({rest, breathe}, 16);                                                // 1 idle
    seq({rest, raised, lunge, through, through, rest, rest}, 8);            // 2 far strike
    seq({rest, high, swing, through, through, rest, rest}, 8);              // 3 near strike
    seq({rest, step, rest, step}, 10);                                       // 4 step back
    seq({rest, step, rest, step}, 10);                                       // 5 advance
    seq({crouch, deep, launch, air, land, rest}, 8);                         // 6 leap
    seq({crouch, deep, launch, slam_up, slam_up, land, slam, slam}, 8);      // 7 combined leap
    seq({slump, fallen}, 20);                                                // 8 dying
    return d;
}

MddFileDesc mezu_figure(int ox, int oy)
{
    MddFileDesc d = twin_cells(ox, oy, M_HEAD, M_TORSO, M_SPEAR);
    const TwinPose rest = {0, 300}, breathe = {3, 305}, crouch = {14, 290, 6}, deep = {22, 285, 10};
    const TwinPose launch = {-8, 310}, air = {-12, 320, -6}, land = {16, 290, 8};
    const TwinPose back = {-2, 220, 4, -10}, thrust = {4, 0, 10, 24}, hold = {6, 0, 10, 20};
    const TwinPose roar_a = {-6, 250}, roar_b = {-2, 265}, wind = {-4, 200, 0, -14}, throw_ = {6, 330, 8, 26};
    const TwinPose kick = {2, 340, 18, 30}, step = {2, 300, 12};
    const TwinPose slump = {30, 250, 12}, fallen = {44, 220, 18}, flung = {34, 180, 16};
    auto seq = [&d](std::vector<TwinPose> poses, uint8_t duration) {
        d.sequences.push_back(twin_sequence(mezu_key, std::move(poses), duration));
    };
    seq({rest}, 10);                                                                          // 0
    seq({rest, breathe}, 16);                                                                 // 1 idle
    seq({rest, back, thrust, hold, hold, rest, rest}, 8);                                     // 2 far strike
    seq({rest, back, thrust, hold, hold, rest, rest}, 6);                                     // 3 near strike
    seq({rest, crouch, roar_a, roar_b, roar_a, roar_b, roar_a, roar_b, wind, wind, throw_, rest}, 8);  // 4 throw
    seq({rest, back, kick, kick, hold, rest}, 8);                                             // 5 follow-up
    seq({rest, step, rest, step}, 10);                                                        // 6 step back
    seq({rest, step, rest, step}, 10);                                                        // 7 advance
    seq({crouch, deep, launch, air, land, rest}, 8);                                          // 8 leap
    seq({slump, fallen}, 20);                                                                 // 9 dying
    seq({throw_, flung}, 20);                                                                 // 10 dying, throwing
    return d;
}

// An oval of light filling the cell, brightest at its centre or, with a ring
// radius (a share of the half size), along that ring; nothing shows outside it.
void glow_oval(const DemoPainter& p, const MddCellDesc& c, uint8_t r, uint8_t g, uint8_t b, float ring)
{
    for (int j = 0; j < c.height; j++)
        for (int i = 0; i < c.width; i++) {
            const float dx = (2.0f * float(i) - float(c.width)) / float(c.width);
            const float dy = (2.0f * float(j) - float(c.height)) / float(c.height);
            const float d = std::sqrt(dx * dx + dy * dy);
            float k = 0.0f;
            if (d < 1.0f)
                k = ring > 0.0f ? std::max(0.0f, 1.0f - std::fabs(d - ring) * 4.0f) : 1.0f - d;
            p.put(c.x + i, c.y + j, uint8_t(float(r) * k), uint8_t(float(g) * k), uint8_t(float(b) * k),
                  uint8_t(255.0f * k));
        }
}

void paint_twins(const DemoPainter& p)
{
    auto shade = [&p](const MddCellDesc& c, uint8_t r, uint8_t g, uint8_t b) {
        p.blob(c.x, c.y, c.width, c.height, r, g, b);
    };
    // The gozu: a red-brown ox head with pale horns and a dark body.
    shade(G_HEAD, 150, 60, 40);
    p.rect(G_HEAD.x + 4, G_HEAD.y + 6, 14, 8, 230, 220, 190);
    p.rect(G_HEAD.x + 52, G_HEAD.y + 6, 14, 8, 230, 220, 190);
    p.rect(G_HEAD.x + 46, G_HEAD.y + 28, 6, 6, 255, 230, 60);  // an eye, ahead
    shade(G_TORSO, 120, 50, 40);
    // The mezu: a long grey-blue horse head and a blue body.
    shade(M_HEAD, 90, 100, 130);
    p.rect(M_HEAD.x + 14, M_HEAD.y + 24, 6, 6, 255, 230, 60);  // an eye, ahead (left)
    shade(M_TORSO, 60, 70, 120);
    shade(THIGH, 70, 50, 45);
    shade(SHIN, 55, 40, 35);
    shade(ARM, 110, 70, 55);
    shade(FIST, 130, 90, 70);
    // The axe: a shaft from the grip (the centre) to a blade at the right end.
    p.rect(G_AXE.x + 70, G_AXE.y + 10, 60, 5, 120, 90, 50);
    p.rect(G_AXE.x + 118, G_AXE.y, 22, 24, 200, 200, 210);
    // The spear: a shaft to a point at the left end.
    p.rect(M_SPEAR.x + 20, M_SPEAR.y + 8, 70, 4, 120, 90, 50);
    for (int i = 0; i < 24; i++)
        p.rect(M_SPEAR.x + i, M_SPEAR.y + 10 - i * 10 / 24, 1, 1 + i * 20 / 24, 210, 210, 220);
    // Glowing things: the slam's star and the waves (added), the orbit shot (blended).
    glow_oval(p, FLASH, 255, 240, 180, 0.0f);
    for (int i = 0; i < 4; i++)
        glow_oval(p, WAVES[i], 255, uint8_t(120 + 30 * i), 60, 0.4f + 0.15f * float(i));
    glow_oval(p, ORBIT, 120, 200, 255, 0.7f);
}

// The fixed glow texels, outside the block.
void paint_twin_glows(const DemoRoom& room)
{
    for (const MddCellDesc* g : {&GOZU_GLOW, &MEZU_GLOW})
        room.claim(DemoSheet::creatures, {g->x, g->y, g->width, g->height});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    for (const MddCellDesc* g : {&GOZU_GLOW, &MEZU_GLOW})
        glow_oval(p, *g, 255, 220, 120, 0.0f);
}

}  // namespace

void demo_room_girtablilu_twins(DemoRoom& room)
{
    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    // Open: the floor only.
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);

    // p0 drop amount, p1 drop kind, p2 level, p3 life, p5 contact damage and the
    // second drop's value, p6 shot speed, p7 shot damage. Action 0 runs only with
    // item 63; action 1 is the payout's flag.
    const uint16_t f = room.first_flag;
    r.screens[0].placements.push_back(map_placement(TYPE, {2, 3, 1, 12, 0, 8, 2, 6}, 400 / 20, 320 / 20,
                                                    {{f, 1, 0}, {uint16_t(f + 1), 1, 0}}));

    // The pair's controller over the second screen: the gozu leaps in from (110,
    // 185) toward the left, the mezu from (190, 110) toward the right. p0..p8 the
    // gozu's, p9..p17 the mezu's: drop amount, drop kind, level, life, contact
    // damage, second drop's value, weapon damage, attack speed, attack damage.
    r.screens[1].placements.push_back(map_placement(PAIR_TYPE,
                                                    {2, 3, 1, 24, 4, 10, 6, 1, 4,  //
                                                     2, 3, 1, 24, 4, 10, 6, 1, 4},
                                                    (640 + 20) / 20, 40 / 20, {{uint16_t(f + 2), 1, 0}}));

    room.set(SET, figure(room.creatures.x, room.creatures.y));
    room.set(GOZU_SET, gozu_figure(room.creatures.x, room.creatures.y));
    room.set(MEZU_SET, mezu_figure(room.creatures.x, room.creatures.y));
    if (room.creatures.painting()) {
        paint_figure(room.creatures);
        paint_twins(room.creatures);
    }
    paint_twin_glows(room);
}
