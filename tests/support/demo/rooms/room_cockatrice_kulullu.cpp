// The room of the cockatrice and the kulullu: on the left a walled pool of water
// of the first medium under a surface row, deep enough for the kulullu to dive,
// its wall's top the bank it may land on; on the right an open floor where a
// cockatrice stands facing left toward the player. Set 11 (the cockatrice: body,
// head, legs, wing) and set 163 (the kulullu: eight parts and the jet, cell 16)
// are cut from the room's block, and cells 18..21 of set 27 (the round shots;
// its cells 12..17, the flash and the bolt, are the field pieces'). Four emitters
// of the four kinds in the right wall run while flag 2181 is 0; a presence
// trigger over the floor and a strike trigger on the wall release an emitter
// each and set 2182 / 2183; setting 2181 recalls them. Defeats set 2184 and
// 2185; field 19's room gets a cockatrice of its own (its parts shifted 320
// texels to the right there, where the block holds them in ashen colours).
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t COCKATRICE_SET = 11, KULULLU_SET = 163;
constexpr uint16_t TYPE_COCKATRICE = 23, TYPE_KULULLU = 137;
constexpr int COCKATRICE_LATE_DX = 320;  // its parts' shift in fields 19..21
constexpr uint8_t CELL_WATER = 5, CELL_SURFACE = 32;
constexpr uint16_t TILE_WATER = 60 | 1 << 11;

// Cells, relative to the block.
constexpr DemoRect BIRD[4] = {{0, 0, 36, 26}, {40, 0, 20, 18}, {64, 0, 20, 16}, {88, 0, 26, 16}};
enum : uint8_t { BIRD_BODY, BIRD_HEAD, BIRD_LEGS, BIRD_WING };
// The kulullu's parts by id: 0 head, 1 neck, 2 jaw, 3 chest, 5 belly, 8 back, 9 hip, 10 tail.
struct KPart {
    uint8_t id;
    DemoRect cell;
    int16_t x, y;  // its centre in the figure facing left
    uint8_t r, g, b;
};
constexpr KPart KPARTS[] = {
    {8, {0, 100, 50, 50}, 78, 82, 40, 90, 110},   {9, {50, 100, 46, 40}, 86, 112, 40, 80, 100},
    {10, {96, 100, 30, 30}, 100, 136, 30, 70, 90}, {5, {126, 100, 40, 30}, 70, 118, 120, 160, 150},
    {3, {166, 100, 44, 36}, 66, 92, 110, 150, 150}, {1, {210, 100, 30, 30}, 62, 62, 50, 100, 120},
    {0, {240, 100, 44, 40}, 58, 40, 60, 120, 140},  {2, {284, 100, 28, 20}, 46, 54, 170, 90, 90},
};
constexpr DemoRect JET = {0, 160, 114, 14};
constexpr DemoRect SHOTS = {0, 180, 20, 20};  // cells 18..21 side by side
constexpr uint16_t EVEGXX_SET = 27, EVEGXX_FIRST_SHOT = 18;
constexpr uint16_t TYPE_EMITTER = 49, TYPE_TRIGGER = 162;

DemoRect bird_cell(int k)
{
    return BIRD[k < 4 ? k : 0];
}

MddSequenceSpec bird_sequence(int use, bool right)
{
    auto x = [right](int v) { return int16_t(right ? 40 - v : v); };
    MddSequenceSpec s{false, {}};
    for (int k = 0; k < 3; k++) {
        const int bob = use == 1 ? k * 2 : use == 2 ? k : 0;       // preen and look dip the head
        const int flap = use >= 4 && use <= 5 ? 30 * (k % 2) : 0;  // leap and swoop beat the wing
        const int lean = use == 6 ? 40 : 0;                         // defeated: tipped over
        MddKeySpec key{8, 0, {}};
        key.parts.push_back({BIRD_LEGS, BIRD_LEGS, x(20), 34, 0, right});
        key.parts.push_back({BIRD_BODY, BIRD_BODY, x(22), 22, uint16_t(right ? (360 - lean) % 360 : lean), right});
        key.parts.push_back({BIRD_WING, BIRD_WING, x(24), int16_t(18 - flap / 10), uint16_t(flap), right});
        key.parts.push_back({BIRD_HEAD, BIRD_HEAD, x(8), int16_t(8 + bob), 0, right});
        s.keys.push_back(key);
    }
    return s;
}

MddFileDesc bird(const DemoPainter& p)
{
    MddFileDesc d = demo_still_set(p, 4, bird_cell);
    d.sequences.clear();
    for (int use = 0; use < 8; use++)
        for (bool right : {false, true})
            d.sequences.push_back(bird_sequence(use, right));
    return d;
}

MddFileDesc kulullu(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < 16; c++) {
        DemoRect r = KPARTS[0].cell;
        for (const KPart& k : KPARTS)
            if (k.id == c)
                r = k.cell;
        d.cells.push_back(demo_cell(p, r));
    }
    d.cells.push_back(demo_cell(p, JET));
    for (int s = 0; s < 11; s++) {
        const bool right = s == 4 || s == 6 || s == 8;
        MddSequenceSpec seq{true, {}};
        // A turn keeps the swimming speed: short keys keep it inside the pool.
        const bool turning = s == 7 || s == 8;
        for (int k = 0; k < 5; k++) {
            MddKeySpec key{uint8_t(turning ? 2 : 10), uint8_t(turning ? 1 : 10), {}};
            for (const KPart& part : KPARTS) {
                const int sway = (k % 2) * 4 * (part.id >= 8 ? 1 : -1);
                const int gape = part.id == 2 && (s == 1 || s == 10) ? 6 * (k % 3) : 0;
                const int16_t x = int16_t(right ? 140 - part.x : part.x);
                key.parts.push_back({part.id, part.id, int16_t(x + sway), int16_t(part.y + gape), 0, right});
            }
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// The bird's parts, dx right of their cells: golden, or in the other look ashen.
void paint_bird(const DemoPainter& p, int dx, bool other)
{
    const int k = other ? 2 : 1;
    p.blob(dx + BIRD[BIRD_BODY].x, 0, 36, 26, uint8_t(200 / k), uint8_t(180 / k), uint8_t(90 * k));
    p.blob(dx + BIRD[BIRD_HEAD].x, 0, 20, 18, uint8_t(220 / k), uint8_t(60 * k), uint8_t(40 * k));
    p.rect(dx + BIRD[BIRD_HEAD].x + 2, 8, 5, 3, 240, 200, 60);  // the beak
    p.blob(dx + BIRD[BIRD_LEGS].x, 0, 20, 16, uint8_t(180 / k), uint8_t(140 / k), uint8_t(40 * k));
    p.blob(dx + BIRD[BIRD_WING].x, 0, 26, 16, uint8_t(150 / k), uint8_t(160 / k), uint8_t(80 * k));
}

void paint(const DemoPainter& p)
{
    paint_bird(p, 0, false);
    paint_bird(p, COCKATRICE_LATE_DX, true);
    for (const KPart& k : KPARTS)
        p.blob(k.cell.x, k.cell.y, k.cell.w, k.cell.h, k.r, k.g, k.b);
    // The jet: a bright streak thinning toward its tail (drawn additively).
    for (int j = 0; j < JET.h; j++)
        for (int i = 0; i < JET.w; i++) {
            const float dy = float(2 * j - JET.h) / float(JET.h);
            const float k = (1.0f - dy * dy) * (0.3f + 0.7f * float(i) / float(JET.w));
            p.put(JET.x + i, JET.y + j, uint8_t(120 * k), uint8_t(200 * k), uint8_t(255 * k));
        }
    // The round shots: a core in four sizes, drawn additively.
    for (int c = 0; c < 4; c++)
        for (int j = 0; j < SHOTS.h; j++)
            for (int i = 0; i < SHOTS.w; i++) {
                const float dx = float(2 * i - SHOTS.w) / float(SHOTS.w), dy = float(2 * j - SHOTS.h) / float(SHOTS.h);
                const float d = (dx * dx + dy * dy) * (1.0f + 0.25f * float(3 - c));
                const float k = d < 1.0f ? 1.0f - d : 0.0f;
                p.put(SHOTS.x + 20 * c + i, SHOTS.y + j, uint8_t(255 * k), uint8_t(140 * k), uint8_t(220 * k));
            }
}

}  // namespace

void demo_room_cockatrice_kulullu(DemoRoom& room)
{
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    // The pool: columns 2..29, its surface at row 28, water down to row 45, walled on
    // the right by a bank two cells wide and under it.
    map_fill_cells(r, 2, 28, 30, 29, CELL_SURFACE);
    map_fill_cells(r, 2, 29, 30, 46, CELL_WATER);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 14, 15, 23, TILE_WATER);
    demo_roster_wall(r, 30, 28, 32, 48);
    demo_roster_wall(r, 2, 46, 30, 48);

    // Cockatrice: p0 facing, p1 drop kind, p2 level, p3 life, p4 touch, p5 swoop, p6 drop flag.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_COCKATRICE, {0, 1, 0, 3, 2, 4, 0}, 560, 400, uint16_t(f + 4)));
    // Kulullu: p0 drop amount, p1 drop kind, p2 level, p3 life, p4 touch, p5 the second drop's
    // flag, p6 jet level, p7 jet damage.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_KULULLU, {1, 2, 0, 8, 4, 0, 0, 3}, 100, 300, uint16_t(f + 5)));
    room.share_block(DemoLook::other);
    room.other_look->screens[0].placements.push_back(
        map_placement(TYPE_COCKATRICE, {0, 1, 2, 3, 2, 4, 0}, 500 / 20, 400 / 20));

    // Emitters in the right wall, facing left, running while 2181 is 0: p0 facing,
    // p1 kind, p2 delay, p3 interval, p4 shots less one, p5 speed level, p6 damage,
    // p7 and p8 texel shift.
    const std::vector<MapFlagOpDesc> running = {{uint16_t(f + 1), 0, 0}};
    const struct {
        int16_t kind;
        int y;
    } emitters[] = {{0, 360}, {1, 300}, {2, 420}, {3, 200}};
    for (const auto& e : emitters) {
        MapPlacementDesc m = map_placement(TYPE_EMITTER, {0, e.kind, 90, 12, 2, 1, 2, 0, 0}, 600 / 20, uint16_t(e.y / 20));
        m.conds = running;
        r.screens[0].placements.push_back(m);
    }
    // The presence trigger on the bank wall, its rectangle over the floor to its
    // right (200 x 140), firing after 30 frames: a spread emitter 20 above it.
    // p5..p12 are the emitter's p1..p8, p13 its vertical offset.
    MapPlacementDesc presence = map_placement(
        TYPE_TRIGGER, {1, 0, 30, 200, 140, 1, 20, 8, 3, 1, 2, 0, 0, -20}, 300 / 20, 300 / 20,
        {{uint16_t(f + 2), 1, 0}}, running);
    r.screens[0].placements.push_back(presence);
    // The strike trigger in the right wall at the floor: a homer after two strikes.
    MapPlacementDesc strikes = map_placement(TYPE_TRIGGER, {0, 1, 1, 0, 40, 3, 20, 10, 0, 0, 2, 0, 0, 0},
                                             600 / 20, 400 / 20, {{uint16_t(f + 3), 1, 0}}, running);
    r.screens[0].placements.push_back(strikes);

    std::vector<MddCellDesc> shots;
    for (int c = 0; c < 4; c++)
        shots.push_back(demo_cell(room.creatures, {SHOTS.x + 20 * c, SHOTS.y, SHOTS.w, SHOTS.h}));
    room.set_cells(EVEGXX_SET, EVEGXX_FIRST_SHOT, shots);
    room.set(COCKATRICE_SET, bird(room.creatures));
    room.set(KULULLU_SET, kulullu(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
}
