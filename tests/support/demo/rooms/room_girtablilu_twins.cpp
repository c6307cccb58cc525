// The room of the girtablilu and the gozu and mezu pair: two open screens, a
// girtablilu on the floor of the first, and set 154 cut from the room's block: a
// seven-part scorpion (claws as part 0, torso as part 1, legs, the tail's four
// joints as parts 14..17), the tail shot (cell 20) and its puff (cell 21). The
// pair's screen is left for the pair.
#include "support/demo/writers.h"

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

    room.set(SET, figure(room.creatures.x, room.creatures.y));
    if (room.creatures.painting())
        paint_figure(room.creatures);
}
