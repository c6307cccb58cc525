// The room of the vimana, the zu and the spriggans, two screens wide. Screen 0:
// a vimana spawner high at the left, whose ship's break-ups add to the room's
// first flag, and a zu perched on the floor. Screen 1: a low wall at x 700 and
// the spriggans at the right end facing left, toward a player coming from the
// left. Their sets are cut from the room's block: the vimana's parts 1..7 with
// the shot as cell 7 (132), the zu's seventeen cells (117), the spriggans' front
// and rear bodies (108, 114: four sequences of six keys, its neck part 1 and
// foot part 4) and its head (113: two sequences of fourteen keys). The ship's
// hull, ports and flashes and the spriggans' eye, beam and impact flash lie at
// the texels the creatures read them from, on the second area picture.
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "world/flags.h"

namespace {

constexpr uint16_t TYPE_SPRIGGANS = 70, TYPE_ZU = 91, TYPE_VIMANA = 113;
constexpr uint16_t SET_BODY = 108, SET_HEAD = 113, SET_REAR = 114, SET_ZU = 117, SET_VIMANA = 132;
constexpr int ZU_CELLS = 17;

// Cells, relative to the block.
constexpr DemoRect TORSO = {0, 0, 80, 110};
constexpr DemoRect LEG = {82, 0, 30, 64};
constexpr DemoRect NECK = {114, 0, 24, 30};
constexpr DemoRect HEAD = {140, 0, 56, 44};
constexpr DemoRect REAR_LEG = {198, 0, 30, 64};
constexpr DemoRect TURRET = {230, 0, 20, 20};  // the vimana's parts 1..6 (7 the tail fin)
constexpr DemoRect FIN = {252, 0, 24, 30};
constexpr DemoRect SHOT = {278, 0, 40, 20};
constexpr DemoRect FEATHER = {320, 0, 24, 12};
constexpr int ZU_TOP = 112, ZU_SIZE = 64;

DemoRect zu_cell(int c)
{
    if (c == 13)
        return FEATHER;
    const int k = c < 13 ? c : c - 1;  // 16 drawn poses in two rows of eight
    return {ZU_SIZE * (k % 8), ZU_TOP + (ZU_SIZE + 2) * (k / 8), ZU_SIZE, ZU_SIZE};
}

// ---- the spriggans: facing left, 160 px tall from its placement ----

MddKeySpec body_key(int step, bool right, bool rear)
{
    // Parts are placed by their middles. Step k lifts the leading foot and
    // carries the body forward a little; facing right mirrors about x 52.
    const int lift = step == 1 || step == 2 ? 12 : step == 3 ? 6 : 0;
    const int dx = -2 * step;
    auto x = [right](int v) { return int16_t(right ? 104 - v : v); };
    MddKeySpec k{6, 0, {}};
    if (rear) {
        k.parts.push_back({4, 2, x(66 - dx), 128, 0, right});
        return k;
    }
    k.parts.push_back({0, 0, x(52 + dx), 84, 0, right});
    k.parts.push_back({2, 1, x(34 + dx), 34, 0, right});
    k.parts.push_back({1, 4, x(38 + 2 * dx), int16_t(128 - lift), 0, right});
    return k;
}

MddFileDesc body_set(const DemoPainter& p, bool rear)
{
    MddFileDesc d;
    d.cells = {demo_cell(p, TORSO), demo_cell(p, LEG), demo_cell(p, NECK), demo_cell(p, HEAD), demo_cell(p, REAR_LEG)};
    for (int s = 0; s < 4; s++) {
        MddSequenceSpec q{true, {}};
        for (int k = 0; k < 6; k++)
            q.keys.push_back(body_key(k, s >= 2, rear));
        d.sequences.push_back(q);
    }
    return d;
}

// The head: keys 0..10 lower it toward the player, 11..13 glow, aim and fire.
MddFileDesc head_set(const DemoPainter& p)
{
    MddFileDesc d;
    d.cells = {demo_cell(p, HEAD)};
    for (bool right : {false, true}) {
        MddSequenceSpec q{true, {}};
        for (int k = 0; k < 14; k++) {
            const int nod = std::min(k, 10) * 2;
            q.keys.push_back({4, 0, {{0, 0, int16_t(right ? -42 : 42), int16_t(8 + nod), 0, right}}});
        }
        d.sequences.push_back(q);
    }
    return d;
}

// ---- the vimana: the hull is drawn from fixed texels; its parts ride on top ----

MddFileDesc vimana_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < 6; c++)
        d.cells.push_back(demo_cell(p, TURRET));
    d.cells.push_back(demo_cell(p, FIN));
    d.cells.push_back(demo_cell(p, SHOT));
    MddSequenceSpec q{true, {}};
    for (int k = 0; k < 2; k++) {
        MddKeySpec key{8, 0, {}};
        for (uint8_t id = 1; id <= 6; id++)
            key.parts.push_back({uint16_t(id - 1), id, int16_t(10 + 18 * id), int16_t(4 + 2 * k), 0});
        key.parts.push_back({6, 7, 112, -10, uint16_t(k ? 5 : 0)});
        q.keys.push_back(key);
    }
    d.sequences.push_back(q);
    return d;
}

MddFileDesc zu_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < ZU_CELLS; c++)
        d.cells.push_back(demo_cell(p, zu_cell(c)));
    d.sequences.push_back({true, {{8, 0, {{0, 0, 0, 0, 0}}}}});
    return d;
}

void paint(const DemoPainter& p)
{
    auto shade = [&p](const DemoRect& c, uint8_t r, uint8_t g, uint8_t b) { p.blob(c.x, c.y, c.w, c.h, r, g, b); };
    // The giant: mossy stone.
    shade(TORSO, 90, 110, 80);
    p.rect(TORSO.x + 20, TORSO.y + 30, 40, 6, 60, 80, 50);
    shade(LEG, 80, 100, 70);
    shade(REAR_LEG, 70, 88, 60);
    shade(NECK, 85, 105, 75);
    shade(HEAD, 100, 120, 90);
    p.rect(HEAD.x + 8, HEAD.y + 14, 8, 8, 40, 20, 20);  // its eye socket
    // The vimana's turrets and fin: bronze.
    shade(TURRET, 200, 160, 70);
    p.rect(TURRET.x + 8, TURRET.y + 2, 4, 16, 120, 90, 40);
    shade(FIN, 180, 140, 60);
    p.glow(SHOT.x, SHOT.y, SHOT.w, SHOT.h, 255, 150, 60);
    shade(FEATHER, 220, 200, 120);
    // The zu: a dark bird with golden wings, their beat by the cell.
    for (int c = 0; c < ZU_CELLS; c++) {
        if (c == 13)
            continue;
        const DemoRect r = zu_cell(c);
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
        const bool perched = c == 0 || c == 12;
        const int wing = perched ? 0 : c <= 6 ? (c - 1) * 6 - 15 : c <= 11 ? 10 : -20;
        p.blob(r.x + 22, r.y + 18, 22, 36, c == 12 ? 90 : 60, c == 12 ? 40 : 50, c == 12 ? 40 : 70);
        p.blob(r.x + 36, r.y + 12, 14, 14, 200, 60, 40);  // the head
        p.rect(r.x + 48, r.y + 18, 8, 3, 230, 200, 60);    // the beak
        if (!perched) {
            p.blob(r.x + 2, r.y + 24 + wing / 2, 26, 12, 220, 180, 60);
            p.blob(r.x + 34, r.y + 24 + wing / 2, 26, 12, 220, 180, 60);
        }
        if (c >= 14)
            p.glow(r.x + 20, r.y + 44, 24, 18, 120, 200, 255);
    }
}

// The fixed texels of the second area picture, claimed there: the hull's upper
// half, the keel's six frames, a port's barrel and the three muzzle flashes; the
// spriggans' eye, its beam and the frames of the flash where it strikes.
constexpr DemoRect FIXED[] = {
    {600, 140, 120, 82}, {600, 220, 120, 160}, {720, 140, 120, 80}, {578, 220, 22, 10},  // the ship
    {548, 180, 52, 40},  {550, 132, 42, 50},   {518, 134, 30, 60},                       // its flashes
    {524, 64, 14, 14},   {552, 80, 48, 6},     {606, 80, 40, 60},                        // the spriggans
};

void paint_fixed(const DemoRoom& room)
{
    for (const DemoRect& r : FIXED)
        room.claim(DemoSheet::creatures, r);
    const DemoPainter whole = room.picture(DemoSheet::creatures);
    if (!whole.painting())
        return;
    for (const DemoRect& r : FIXED)
        whole.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) { whole.put(x, y, r, g, b, a); };
    // The hull's upper half: a bronze deck over a row of round windows.
    for (int y = 0; y < 82; y++)
        for (int x = 0; x < 120; x++) {
            const bool deck = y < 8, window = y > 40 && y < 52 && (x % 20) > 6 && (x % 20) < 14;
            const uint8_t k = uint8_t(200 - y);
            if (window)
                put(600 + x, 140 + y, 250, 230, 140, 255);
            else
                put(600 + x, 140 + y, deck ? 230 : k, deck ? 190 : uint8_t(k * 3 / 4), deck ? 90 : uint8_t(k / 3), 255);
        }
    // The keel's six frames: a tapering hull over a pulsing flame.
    for (int f = 0; f < 6; f++) {
        const int u = f < 4 ? 600 : 720, v = f < 4 ? 220 + 40 * f : 140 + 40 * (f - 4);
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 120; x++) {
                const int inset = y * 3 / 2;
                const bool hull = y < 24 && x >= inset && x < 120 - inset;
                const float fx = float(x - 60) / 14.0f, fy = float(y - 24) / float(10 + 2 * (f % 3));
                const bool flame = !hull && y >= 22 && fx * fx + fy * fy < 1.0f;
                if (hull)
                    put(u + x, v + y, 150, 110, 50, 255);
                else if (flame)
                    put(u + x, v + y, 255, uint8_t(140 + 20 * f), 60, 220);
                else
                    put(u + x, v + y, 0, 0, 0, 0);
            }
    }
    // A port's barrel and the three muzzle flashes.
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 22; x++)
            put(578 + x, 220 + y, y < 2 || y > 7 ? 60 : 110, y < 2 || y > 7 ? 50 : 100, 40, 255);
    whole.glow(548, 180, 52, 40, 255, 220, 120);
    whole.glow(550, 132, 42, 50, 255, 180, 80);
    whole.glow(518, 134, 30, 60, 255, 140, 60);
    // The spriggans' eye, its beam and the three frames of the flash where it strikes.
    whole.glow(524, 64, 14, 14, 255, 60, 40);
    for (int y = 0; y < 6; y++) {
        const uint8_t k = uint8_t(255 - 60 * std::abs(2 * y - 5) / 2);
        whole.rect(552, 80 + y, 48, 1, 255, k, uint8_t(k / 2));
    }
    for (int f = 0; f < 3; f++)
        whole.glow(606 + 4 * f, 80 + 20 * f, 40 - 8 * f, 20, 255, 200, 120);
}

}  // namespace

void demo_room_vimana_spriggans(DemoRoom& room)
{
    room.set(SET_BODY, body_set(room.creatures, false));
    room.set(SET_REAR, body_set(room.creatures, true));
    room.set(SET_HEAD, head_set(room.creatures));
    room.set(SET_VIMANA, vimana_set(room.creatures));
    room.set(SET_ZU, zu_set(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
    paint_fixed(room);

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    // The low wall on screen 1 that stops the beam: x 700..740, from y 360.
    demo_roster_wall(r, 70, 36, 74, 44);
    const uint16_t f = room.first_flag;
    // The spawner: from the left, p1 1 / p2 3 drops, patrol level 6 (fast enough to
    // come down level with a player on the floor within the frames of a look), 6
    // hit points, contact 6, experience 5, shots of level 1; each break-up adds
    // one to the first flag.
    // It and the zu are on the second screen with the spriggans: the first holds
    // where the passage's doorway lets a player in, which the zu's feathers
    // reach from anywhere on it.
    MapPlacementDesc vimana = map_placement(TYPE_VIMANA, {1, 1, 3, 6, 6, 6, 5, 9, 1}, (640 + 200) / 20, 100 / 20);
    vimana.actions = {{f, 1, DEMO_ACTION_ADD}};
    r.screens[1].placements.push_back(vimana);
    // The zu: facing left, strength 2 (a climbing wing beat), 10 hit points, contact 4, feathers of damage 2.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_ZU, {0, 1, 3, 2, 10, 4, 5, 0, 2}, 640 + 360, 360, uint16_t(f + 1)));
    // The spriggans: level 2, three provocations, facing left at the right end.
    r.screens[1].placements.push_back(map_placement(TYPE_SPRIGGANS, {2, 3, 3, 4, 0}, 1180 / 20, 280 / 20));
}
