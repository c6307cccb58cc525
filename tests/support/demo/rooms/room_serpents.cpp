// The room of the item-63 serpents and beasts, two screens wide. Screen 0: the
// great quadruped standing at the left edge (room to step right) and the serpent
// nest placed on the floor at the right, falling in from above. Screen 1: a pool
// of area 5 from x 1000 to the right wall, its surface at screen y 320, and the
// pool serpent in it. Their sets are cut from the room's block: the nest's (158:
// the serpent's head and three segments as cells 0..3, the nest 4, the overlays
// 5 and 6; ten parts in a row), the quadruped's (157: sequences 0..9 of parts
// 0..30, the blob 40..42 and the orb 43), its back part's (202: parts 4..13) and
// the pool serpent's (162: sequences 0..16 of parts 0..11). Each defeat sets a
// flag of the room's block; without item 63 only its second one and the creature
// comes back.
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_NEST = 138, TYPE_POOL_SERPENT = 139, TYPE_QUADRUPED = 142;
constexpr uint16_t SET_NEST = 158, SET_QUADRUPED = 157, SET_BACK = 202, SET_POOL_SERPENT = 162;
constexpr uint8_t CELL_POOL = 5;
constexpr uint16_t TILE_WATER = 60 | 1 << 11;

// Cells, relative to the block.
constexpr DemoRect SERPENT_HEAD = {0, 0, 24, 24};
constexpr DemoRect SERPENT_SEGMENT[3] = {{26, 0, 20, 20}, {48, 0, 18, 18}, {68, 0, 16, 16}};
constexpr DemoRect NEST = {0, 30, 100, 100};
constexpr DemoRect NEST_OVERLAY[2] = {{104, 30, 40, 30}, {104, 64, 56, 40}};
constexpr DemoRect TORSO = {170, 0, 60, 60};
constexpr DemoRect NECK = {232, 0, 40, 40};
constexpr DemoRect HEAD = {274, 0, 60, 70};
constexpr DemoRect LEG = {336, 0, 40, 60};
constexpr DemoRect SCALE = {378, 0, 24, 24};
constexpr DemoRect BEAM_GLOW = {404, 0, 60, 60};
constexpr DemoRect BLOB[3] = {{0, 140, 40, 44}, {0, 186, 40, 34}, {42, 140, 36, 44}};
constexpr DemoRect ORB = {80, 140, 112, 112};
constexpr DemoRect LAHAM_HEAD = {200, 140, 70, 56};
constexpr DemoRect LAHAM_COIL = {272, 140, 44, 44};
constexpr DemoRect LAHAM_LIMB = {318, 140, 120, 28};
constexpr DemoRect LAHAM_FIN = {440, 140, 30, 30};

struct Part {
    uint8_t id;
    int16_t x, y;
    uint16_t angle;
};
using Pose = std::vector<Part>;

// A key of the poses' parts, each on the cell of its id; mirrored about `axis`
// (twice the middle's x) when `right`.
MddKeySpec key(const Pose& parts, uint8_t hold, uint8_t move, bool right = false, int axis = 0)
{
    MddKeySpec k{hold, move, {}};
    for (const Part& p : parts)
        k.parts.push_back({p.id, p.id, int16_t(right ? axis - p.x : p.x), p.y,
                           uint16_t(right && p.angle ? 360 - p.angle : p.angle), right});
    return k;
}

Pose moved(Pose parts, int dx, int dy, int first = 0, int last = 255)
{
    for (Part& p : parts)
        if (p.id >= first && p.id <= last) {
            p.x = int16_t(p.x + dx);
            p.y = int16_t(p.y + dy);
        }
    return parts;
}

Pose turned(Pose parts, uint8_t id, uint16_t angle)
{
    for (Part& p : parts)
        if (p.id == id)
            p.angle = angle;
    return parts;
}

// ---- the nest ----

MddFileDesc nest_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells = {demo_cell(p, SERPENT_HEAD), demo_cell(p, SERPENT_SEGMENT[0]), demo_cell(p, SERPENT_SEGMENT[1]),
               demo_cell(p, SERPENT_SEGMENT[2]), demo_cell(p, NEST), demo_cell(p, NEST_OVERLAY[0]),
               demo_cell(p, NEST_OVERLAY[1])};
    MddKeySpec k{8, 8, {}};
    for (uint8_t i = 0; i < 10; i++)
        k.parts.push_back({uint16_t(i == 0 ? 0 : 1 + (i - 1) / 3), i, int16_t(16 * i), 0, 0});
    d.sequences.push_back({true, {k}});
    return d;
}

// ---- the quadruped: facing right, its feet at y 370 ----

Pose quadruped_stance(int lift = 0)
{
    Pose p = {{0, 110, 200, 0}, {1, 160, 190, 0}, {2, 210, 200, 0}, {3, 250, 210, 0},
              {4, 270, 170, 330}, {5, 285, 150, 330}, {6, 295, 130, 330}, {7, 300, 120, 0}, {8, 305, 110, 0},
              {9, 310, 150, 320},
              {10, 130, 260, 0}, {11, 130, 320, 0}, {12, 130, 350, 0}, {13, 130, 368, 0},
              {14, 250, 260, 0}, {15, 250, 320, 0}, {16, 250, 350, 0}, {17, 250, 368, 0}};
    for (uint8_t i = 18; i < 30; i++)
        p.push_back({i, int16_t(60 + 16 * (i - 18)), int16_t(170 - (i % 2) * 6), 0});
    p.push_back({30, 335, 200, 0});
    return moved(p, 0, lift, 4, 9);
}

MddFileDesc quadruped_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 40; i++)
        d.cells.push_back(demo_cell(p, i <= 3 ? TORSO : i <= 8 ? NECK : i == 9 ? HEAD : i <= 17 ? LEG
                                       : i == 30 ? BEAM_GLOW : SCALE));
    for (const DemoRect& b : BLOB)
        d.cells.push_back(demo_cell(p, b));
    d.cells.push_back(demo_cell(p, ORB));
    const Pose still = quadruped_stance(), breath = quadruped_stance(4);
    const Pose front_up = moved(moved(still, 10, -30, 14, 17), 0, 0);
    const Pose back_up = moved(still, 10, -30, 10, 13);
    const Pose rear = turned(moved(still, -10, -40, 4, 9), 9, 300);
    const Pose rear_high = turned(moved(still, -20, -70, 4, 9), 9, 290);
    const Pose spit = turned(moved(still, 10, 20, 4, 9), 9, 340);
    const Pose fallen = moved(still, 0, 60, 0, 9);
    auto seq = [&d](std::vector<MddKeySpec> keys) { d.sequences.push_back({true, std::move(keys)}); };
    seq({key(still, 12, 12), key(breath, 12, 12)});                                        // 0 idle A
    seq({key(front_up, 29, 30), key(back_up, 4, 5), key(still, 4, 4)});                  // 1 step from A
    seq({key(breath, 12, 12), key(still, 12, 12)});                                        // 2 idle B
    seq({key(back_up, 29, 30), key(front_up, 4, 5), key(still, 4, 4)});                  // 3 step from B
    for (int s = 0; s < 2; s++)                                                            // 4, 5 spit
        seq({key(still, 4, 4), key(rear, 4, 4), key(rear, 4, 4), key(spit, 10, 10), key(spit, 10, 10),
             key(still, 6, 6)});
    for (int s = 0; s < 2; s++)  // 6, 7 rear up
        seq({key(rear, 6, 6), key(rear_high, 6, 6)});
    seq({key(rear_high, 4, 4), key(rear_high, 4, 4), key(rear, 4, 4), key(still, 4, 4), key(spit, 8, 8),
         key(spit, 8, 8), key(still, 4, 4), key(still, 4, 4)});                            // 8 beam
    seq({key(still, 10, 10), key(fallen, 10, 10)});                                        // 9 collapse
    return d;
}

MddFileDesc back_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 14; i++)
        d.cells.push_back(demo_cell(p, i % 2 ? SCALE : TORSO));
    Pose back;
    for (uint8_t i = 4; i <= 13; i++)
        back.push_back({i, int16_t(80 + 20 * (i - 4)), int16_t(150 + (i % 3) * 8), 0});
    for (int s = 0; s < 10; s++)
        d.sequences.push_back({true, {key(back, 12, 12), key(moved(back, 0, 3), 12, 12)}});
    return d;
}

// ---- the pool serpent: facing left (0), mirrored about x 130 for facing 1 ----

constexpr int LAHAM_AXIS = 260;

Pose laham_up()
{
    return {{0, 165, 60, 0},   {1, 165, 90, 0},  {2, 185, 125, 0}, {3, 200, 160, 0},
            {4, 215, 195, 0},  {5, 150, 140, 0}, {6, 240, 175, 0}, {7, 110, 180, 0},
            {8, 230, 225, 0},  {9, 250, 250, 0}, {10, 270, 265, 0}, {11, 290, 255, 0}};
}

MddFileDesc laham_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int i = 0; i < 12; i++)
        d.cells.push_back(demo_cell(p, i == 0 ? LAHAM_HEAD : i == 7 ? LAHAM_LIMB : (i == 5 || i >= 10) ? LAHAM_FIN
                                                                                                   : LAHAM_COIL));
    const Pose up = laham_up(), sway = moved(up, -4, 2, 0, 2);
    const Pose back = moved(up, 20, -10, 0, 7), swing = turned(moved(up, -40, 10, 0, 7), 7, 330);
    const Pose slam = turned(moved(up, -70, 40, 0, 7), 7, 20);
    const Pose lunge = moved(up, -30, 10);
    const Pose guard = turned(moved(up, 25, -5, 0, 4), 4, 90);
    const Pose under = moved(up, 0, 260), half = moved(up, 0, 130);
    Pose swim;
    for (const Part& q : up)
        swim.push_back({q.id, int16_t(60 + 18 * q.id), int16_t(q.id == 0 ? 50 : 70), 0});
    auto pair = [&d](std::vector<std::pair<Pose, uint8_t>> keys) {
        for (bool right : {false, true}) {
            MddSequenceSpec s{true, {}};
            for (const auto& [pose, frames] : keys)
                s.keys.push_back(key(pose, frames, frames, right, LAHAM_AXIS));
            d.sequences.push_back(s);
        }
    };
    pair({{up, 10}, {sway, 10}});                                                   // 0, 1 idle
    pair({{back, 6}, {back, 4}, {swing, 3}, {slam, 4}, {slam, 4}, {up, 6}});        // 2, 3 strike
    pair({{back, 6}, {back, 4}, {lunge, 6}, {up, 6}});                              // 4, 5 lunge
    pair({{guard, 8}, {up, 8}});                                                    // 6, 7 guard
    pair({{guard, 8}, {up, 8}});                                                    // 8, 9 guard
    pair({{up, 6}, {under, 6}});                                                    // 10, 11 dive and emerge
    pair({{swim, 8}, {moved(swim, 0, 4), 8}});                                      // 12, 13 swim
    pair({{swim, 6}, {moved(swim, 0, 200), 6}});                                    // 14, 15 under
    d.sequences.push_back({true, {key(under, 6, 6), key(half, 6, 6), key(up, 6, 6)}});  // 16 emerge
    return d;
}

void paint(const DemoPainter& p)
{
    auto shade = [&p](const DemoRect& c, uint8_t r, uint8_t g, uint8_t b) { p.blob(c.x, c.y, c.w, c.h, r, g, b); };
    shade(SERPENT_HEAD, 180, 60, 160);
    p.rect(SERPENT_HEAD.x + 16, SERPENT_HEAD.y + 8, 4, 4, 250, 240, 80);
    for (const DemoRect& c : SERPENT_SEGMENT)
        shade(c, 140, 50, 130);
    shade(NEST, 110, 80, 50);
    for (int i = 0; i < 6; i++)  // the woven twigs
        p.rect(NEST.x + 8, NEST.y + 14 + 14 * i, 84, 3, 70, 50, 30);
    shade(NEST_OVERLAY[0], 150, 110, 60);
    shade(NEST_OVERLAY[1], 130, 95, 55);
    shade(TORSO, 90, 110, 140);
    shade(NECK, 100, 120, 150);
    shade(HEAD, 120, 140, 170);
    p.rect(HEAD.x + 40, HEAD.y + 14, 8, 8, 255, 60, 40);  // its eye
    shade(LEG, 80, 95, 120);
    shade(SCALE, 60, 80, 110);
    p.glow(BEAM_GLOW.x, BEAM_GLOW.y, BEAM_GLOW.w, BEAM_GLOW.h, 120, 200, 255);
    for (const DemoRect& b : BLOB)
        p.glow(b.x, b.y, b.w, b.h, 140, 255, 80);
    p.glow(ORB.x, ORB.y, ORB.w, ORB.h, 140, 210, 255);
    shade(LAHAM_HEAD, 40, 140, 130);
    p.rect(LAHAM_HEAD.x + 12, LAHAM_HEAD.y + 16, 8, 8, 250, 230, 60);
    shade(LAHAM_COIL, 30, 120, 110);
    shade(LAHAM_LIMB, 35, 110, 100);
    shade(LAHAM_FIN, 60, 170, 150);
}

// The quadruped's two mouth glows, read by position from the creature picture:
// 12 x 46 at (930, 402) as it spits and at (942, 402) as it rears for its beam.
constexpr DemoRect MOUTH_GLOWS = {930, 402, 24, 46};

void paint_fixed(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, MOUTH_GLOWS);
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    p.rect(MOUTH_GLOWS.x, MOUTH_GLOWS.y, MOUTH_GLOWS.w, MOUTH_GLOWS.h, 0, 0, 0, 0);
    p.glow(MOUTH_GLOWS.x, MOUTH_GLOWS.y, 12, 46, 255, 190, 90);
    p.glow(MOUTH_GLOWS.x + 12, MOUTH_GLOWS.y, 12, 46, 120, 200, 255);
}

}  // namespace

void demo_room_serpents(DemoRoom& room)
{
    room.set(SET_NEST, nest_set(room.creatures));
    room.set(SET_QUADRUPED, quadruped_set(room.creatures));
    room.set(SET_BACK, back_set(room.creatures));
    room.set(SET_POOL_SERPENT, laham_set(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
    paint_fixed(room);

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    // The pool: x 1000..1260, from its surface at y 320 down to the floor.
    map_fill_cells(r, 100, 32, 126, 44, CELL_POOL);
    map_fill_tiles(r.layers[r.main_layer], 0, 50, 16, 63, 22, TILE_WATER);
    const uint16_t f = room.first_flag;
    auto once = [f](uint16_t type, std::vector<int16_t> params, int x, int y, int n) {
        MapPlacementDesc p = demo_placement_once(type, std::move(params), x, y, uint16_t(f + 2 * n));
        p.actions.push_back({uint16_t(f + 2 * n + 1), 1, 0});
        return p;
    };
    // The quadruped: level 2, 30 hit points, contact 3, blob level 1 and damage 2, orb damage 3.
    r.screens[0].placements.push_back(once(TYPE_QUADRUPED, {1, 3, 2, 30, 3, 0, 1, 2, 3}, 0, 80, 0));
    // The nest: serpents of level 0 with 3 hit points, contact 2.
    r.screens[0].placements.push_back(once(TYPE_NEST, {1, 3, 0, 3, 2, 0}, 520, 340, 1));
    // The pool serpent: level 2, 12 hit points, contact 2 and 3 in its strikes.
    r.screens[1].placements.push_back(once(TYPE_POOL_SERPENT, {1, 3, 2, 12, 2, 0, 3}, 900, 200, 2));
}
