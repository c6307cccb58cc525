// The room of the rockhand, the sakushi, the salamander, the halpas and the
// satan (field 13, room 2): two open screens. On the first a rockhand creeps on
// the floor at the left toward a wall (x 480..500), so a player level with it
// draws a lunge that strikes the wall; a thin ledge (y 300, x 200..360) hangs
// over a sakushi, which jumps up through it and drops back. On the second the
// salamander walks the open floor, a halpas sweeps above, and the satan walks
// between two perches (ledges at y 320 and 280). Field 14 room 0 (the second
// look) holds a halpas and a satan, field 19 room 0 a rockhand. Each defeat sets
// a flag of the block.
//
// Cells, in the room's block (block coordinates):
//   rockhand (set 17)    cells 0..4 of 80 x 40 along the top row; its late copy
//                        280 texels lower, in the rows under the block (the whole
//                        picture is painted there, block 29's first rows 24..64)
//   sakushi (set 53)     five pictures of 40 x 40 from (0, 40): walking, the
//                        turn, the leap, the hop, defeated
//   salamander (set 75)  six bodies of 60 x 24 in a 3 x 2 grid from (200, 40),
//                        the glow 60 x 28 at (380, 40), a child 20 x 30 at (440, 40)
//   halpas (set 98)      four bodies of 40 x 40 from (0, 88), the shot 34 x 10 at
//                        (160, 88); the second look (cell 28 of set 278) 200 to the right
//   satan (set 102)      four bodies of 40 x 40 from (0, 128), rings of 60 and 80
//                        at (160, 128) and (0, 168), the shot 30 x 6 at (80, 168);
//                        the second look (cell 21 of set 278) 240 to the right
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_ROCKHAND = 30, TYPE_SAKUSHI = 88, TYPE_SALAMANDER = 116, TYPE_HALPAS = 125,
                   TYPE_SATAN = 131;
constexpr uint16_t SET_ROCKHAND = 17, SET_SAKUSHI = 53, SET_SALAMANDER = 75, SET_HALPAS = 98, SET_SATAN = 102,
                   SET_SECOND_LOOK = 278;
constexpr uint16_t SATAN_LOOK_CELL = 21, HALPAS_LOOK_CELL = 28;
constexpr int ROCKHAND_LATE_DY = 280;
constexpr int HALPAS_LOOK_DX = 200, SATAN_LOOK_DX = 240;

DemoRect rockhand_cell(int k)
{
    return {80 * k, 0, 80, 40};
}

// Walking 0..3, the turn 4, the leap 5 and 6, the hop 7 and 8, defeated 9.
DemoRect sakushi_cell(int k)
{
    static const int picture[10] = {0, 0, 0, 0, 1, 2, 2, 3, 3, 4};
    return {40 * picture[k], 40, 40, 40};
}

constexpr DemoRect SALAMANDER_GLOW = {380, 40, 60, 28}, SALAMANDER_CHILD = {440, 40, 20, 30};
// Walking 0..5 (two pictures), turning 6 and 7, rearing 8 and 9, defeated 10; the
// children 11..13; the glow behind every body 14..24.
DemoRect salamander_cell(int k)
{
    static const int picture[11] = {0, 1, 0, 1, 0, 1, 2, 2, 3, 4, 5};
    if (k >= 14)
        return SALAMANDER_GLOW;
    if (k >= 11)
        return SALAMANDER_CHILD;
    const int p = picture[k];
    return {200 + 60 * (p % 3), 40 + 24 * (p / 3), 60, 24};
}

constexpr DemoRect HALPAS_SHOT = {160, 88, 34, 10};
// Cruising 0..2 (two pictures), braking 3, falling 4, the shot 5.
DemoRect halpas_cell(int k)
{
    static const int picture[5] = {0, 1, 0, 2, 3};
    return k >= 5 ? HALPAS_SHOT : DemoRect{40 * picture[k], 88, 40, 40};
}

constexpr DemoRect SATAN_RING = {160, 128, 60, 60}, SATAN_RING_WIDE = {0, 168, 80, 80},
                   SATAN_SHOT = {80, 168, 30, 6};
// Walking 0..5 (two pictures), flying 6..8 and 10, 11 (two more), turning 9 and
// stopping 12..14 the first, the rings 16..18, the shot 20.
DemoRect satan_cell(int k)
{
    if (k == 16 || k == 17)
        return SATAN_RING;
    if (k == 18)
        return SATAN_RING_WIDE;
    if (k == 20)
        return SATAN_SHOT;
    int p = 0;
    if (k <= 5)
        p = k % 2;
    else if (k == 6 || k == 8 || k == 10)
        p = 2;
    else if (k == 7 || k == 11)
        p = 3;
    return {40 * p, 128, 40, 40};
}

DemoRect moved(DemoRect r, int dx, int dy)
{
    return {r.x + dx, r.y + dy, r.w, r.h};
}

struct Tint {
    uint8_t r, g, b;
};

// A hand of rock: a slab with four knuckles, curled toward `facing` (cells 1..3
// the turn, narrower at the middle).
void rockhand(const DemoPainter& p, DemoRect b, int k, Tint c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int w = k == 2 ? 30 : k == 1 || k == 3 ? 56 : 70;
    const int x0 = b.x + (80 - w) / 2;
    p.blob(x0, b.y + 10, w, 26, c.r, c.g, c.b);
    const bool right = k >= 3;
    for (int i = 0; i < 4 && w > 30; i++)
        p.blob(right ? x0 + w - 18 - 12 * i : x0 + 6 + 12 * i, b.y + 4, 12, 12, uint8_t(c.r + 20), uint8_t(c.g + 20),
               uint8_t(c.b + 20));
    p.rect(x0 + 4, b.y + 30, w - 8, 3, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
}

void paint_rockhands(const DemoPainter& p, int dy, Tint c)
{
    for (int k = 0; k < 5; k++)
        rockhand(p, moved(rockhand_cell(k), 0, dy), k, c);
}

// A small grey imp: body, two eyes, legs by `pose` (0 walk, 1 turn, 2 leap, 3 hop, 4 dead).
void sakushi(const DemoPainter& p, DemoRect b, int pose)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int top = pose == 2 ? b.y + 2 : b.y + 8;
    p.blob(b.x + 8, top, 24, 24, 150, 140, 170);
    const int eye = pose == 4 ? 1 : 4;
    p.rect(b.x + 14, top + 8, 4, eye, 255, 240, 90);
    p.rect(b.x + 23, top + 8, 4, eye, 255, 240, 90);
    if (pose == 1)
        p.rect(b.x + 18, top + 16, 6, 3, 90, 30, 40);
    const int spread = pose == 3 ? 10 : pose == 2 ? 2 : 6;
    p.rect(b.x + 20 - spread - 3, top + 24, 4, 8, 110, 100, 120);
    p.rect(b.x + 20 + spread - 1, top + 24, 4, 8, 110, 100, 120);
}

// A glowing newt: a long body, a tail and a raised head when rearing.
void salamander(const DemoPainter& p, DemoRect b, int pose)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const bool rear = pose == 3 || pose == 4, dead = pose == 5;
    p.blob(b.x + 10, b.y + 10, 40, 12, 220, 110, 40);
    p.rect(b.x + 48, b.y + 14, 10, 4, 200, 90, 30);  // the tail
    p.blob(b.x + 2, rear ? b.y + (pose == 3 ? 0 : 2) : b.y + 8, 14, 10, 240, 140, 60);
    if (!dead)
        p.rect(b.x + 5, rear ? b.y + 3 : b.y + 11, 3, 2, 255, 255, 120);
    const int step = pose == 1 ? 3 : 0;
    p.rect(b.x + 14 + step, b.y + 20, 4, 4, 160, 70, 20);
    p.rect(b.x + 38 - step, b.y + 20, 4, 4, 160, 70, 20);
    if (pose == 2)
        p.rect(b.x + 26, b.y + 6, 8, 4, 255, 200, 80);  // turning: the flank shows
}

// A winged flyer: body, two wings up or down, an eye; braking and falling poses.
void halpas(const DemoPainter& p, DemoRect b, int pose, Tint c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    p.blob(b.x + 8, b.y + 14, 24, 16, c.r, c.g, c.b);
    const int wing = pose == 1 ? 22 : 8;
    p.blob(b.x + 2, b.y + wing - 4, 14, 10, uint8_t(c.r / 2 + 60), uint8_t(c.g / 2 + 60), uint8_t(c.b / 2 + 60));
    p.blob(b.x + 24, b.y + wing - 4, 14, 10, uint8_t(c.r / 2 + 60), uint8_t(c.g / 2 + 60), uint8_t(c.b / 2 + 60));
    p.rect(b.x + 10, b.y + 18, 4, pose == 3 ? 1 : 4, 255, 255, 255);
    if (pose == 2)
        p.rect(b.x + 28, b.y + 26, 8, 3, 200, 200, 255);
}

// A horned winged walker: body, horns, wings spread when flying.
void satan(const DemoPainter& p, DemoRect b, int pose, Tint c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (pose >= 2) {
        p.blob(b.x, b.y + (pose == 2 ? 6 : 14), 14, 16, 90, 30, 50);
        p.blob(b.x + 26, b.y + (pose == 2 ? 6 : 14), 14, 16, 90, 30, 50);
    }
    p.blob(b.x + 10, b.y + 10, 20, 26, c.r, c.g, c.b);
    p.rect(b.x + 12, b.y + 6, 3, 6, 230, 220, 200);
    p.rect(b.x + 25, b.y + 6, 3, 6, 230, 220, 200);
    p.rect(b.x + 13, b.y + 16, 4, 3, 255, 230, 60);
    const int stride = pose == 1 ? 4 : 0;
    p.rect(b.x + 13 + stride, b.y + 36, 4, 4, 60, 20, 30);
    p.rect(b.x + 23 - stride, b.y + 36, 4, 4, 60, 20, 30);
}

// A ring drawn additively: a bright band at 0.8 of the radius.
void ring(const DemoPainter& p, DemoRect r, Tint c)
{
    for (int j = 0; j < r.h; j++)
        for (int i = 0; i < r.w; i++) {
            const float dx = float(2 * i + 1 - r.w) / float(r.w), dy = float(2 * j + 1 - r.h) / float(r.h);
            const float d = std::fabs(std::sqrt(dx * dx + dy * dy) - 0.8f);
            const float k = d < 0.15f ? 1.0f - d / 0.15f : 0.0f;
            p.put(r.x + i, r.y + j, uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k));
        }
}

void paint_halpas(const DemoPainter& p, int dx, Tint body, Tint shot)
{
    for (int k = 0; k < 4; k++)
        halpas(p, moved({40 * k, 88, 40, 40}, dx, 0), k == 0 ? 0 : k, body);
    const DemoRect s = moved(HALPAS_SHOT, dx, 0);
    p.glow(s.x, s.y, s.w, s.h, shot.r, shot.g, shot.b);
}

void paint_satan(const DemoPainter& p, int dx, Tint body, Tint glow)
{
    for (int k = 0; k < 4; k++)
        satan(p, moved({40 * k, 128, 40, 40}, dx, 0), k, body);
    ring(p, moved(SATAN_RING, dx, 0), glow);
    ring(p, moved(SATAN_RING_WIDE, dx, 0), glow);
    const DemoRect s = moved(SATAN_SHOT, dx, 0);
    p.glow(s.x, s.y, s.w, s.h, glow.r, glow.g, glow.b);
}

void paint(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    paint_rockhands(p, 0, {120, 110, 100});
    for (int k = 0; k < 5; k++)
        sakushi(p, {40 * k, 40, 40, 40}, k);
    for (int k = 0; k < 6; k++)
        salamander(p, {200 + 60 * (k % 3), 40 + 24 * (k / 3), 60, 24}, k);
    p.glow(SALAMANDER_GLOW.x, SALAMANDER_GLOW.y, SALAMANDER_GLOW.w, SALAMANDER_GLOW.h, 255, 120, 30);
    p.glow(SALAMANDER_CHILD.x, SALAMANDER_CHILD.y, SALAMANDER_CHILD.w, SALAMANDER_CHILD.h, 255, 180, 60);
    paint_halpas(p, 0, {90, 140, 200}, {120, 220, 255});
    paint_halpas(p, HALPAS_LOOK_DX, {200, 60, 60}, {255, 120, 60});
    paint_satan(p, 0, {160, 40, 60}, {255, 80, 200});
    paint_satan(p, SATAN_LOOK_DX, {80, 40, 120}, {120, 255, 120});
    // The late copy lies below the block, on the other look's picture.
    DemoPainter late = room.picture(DemoSheet::creatures, DemoLook::other);
    late.x = p.x;
    late.y = p.y;
    late.w = p.w;
    late.h = ROCKHAND_LATE_DY + 40;
    paint_rockhands(late, ROCKHAND_LATE_DY, {150, 60, 40});
}

}  // namespace

void demo_room_rockhand_satan(DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {room.creatures.x, room.creatures.y + ROCKHAND_LATE_DY, 5 * 80, 40}, DemoLook::other);
    room.share_block(DemoLook::second);
    paint(room);
    MddFileDesc rockhand = demo_still_set(room.creatures, 5, rockhand_cell);
    room.set(SET_ROCKHAND, rockhand);
    room.set(SET_SAKUSHI, demo_still_set(room.creatures, 10, sakushi_cell));
    room.set(SET_SALAMANDER, demo_still_set(room.creatures, 25, salamander_cell));
    room.set(SET_HALPAS, demo_still_set(room.creatures, 6, halpas_cell));
    room.set(SET_SATAN, demo_still_set(room.creatures, 21, satan_cell));
    room.set_cells(SET_SECOND_LOOK, SATAN_LOOK_CELL, {demo_cell(room.creatures, moved(satan_cell(0), SATAN_LOOK_DX, 0))});
    room.set_cells(SET_SECOND_LOOK, HALPAS_LOOK_CELL,
                   {demo_cell(room.creatures, moved(halpas_cell(0), HALPAS_LOOK_DX, 0))});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    demo_roster_wall(r, 48, 36, 50, 44);   // the wall a lunge strikes
    demo_roster_wall(r, 20, 30, 36, 31);   // the thin ledge over the sakushi
    demo_roster_wall(r, 64 + 28, 32, 64 + 36, 33);  // the satan's perches
    demo_roster_wall(r, 64 + 44, 28, 64 + 52, 29);

    const uint16_t f = room.first_flag;
    // Rockhand: facing right, level 1, 6 hit points, contact 2 creeping and 4
    // lunging, blows doubled while lunging. Right of the pillar, which hides a
    // player just come in at the left wall from its lunge.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_ROCKHAND, {1, 1, 1, 6, 2, 4, 2, 0}, 520, 400, f));
    // Sakushi under the ledge: level 1, 3 hit points, contact 2.
    r.screens[0].placements.push_back(demo_placement_once(TYPE_SAKUSHI, {0, 1, 1, 3, 2, 0}, 280, 400, uint16_t(f + 1)));
    // Salamander: level 1, 6 hit points, contact 2; children of level 1 with 1 hit point, contact 2.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_SALAMANDER, {0, 1, 1, 6, 2, 0, 0, 1, 2, 0}, 640 + 160, 420, uint16_t(f + 2)));
    // Halpas: level 1, 3 hit points, contact 2; shots of level 2 hurting 2.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_HALPAS, {0, 1, 1, 3, 2, 0, 2, 2}, 640 + 300, 120, uint16_t(f + 3)));
    // Satan: level 1, 6 hit points, contact 2; shots of level 1 hurting 2.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_SATAN, {0, 1, 1, 6, 2, 0, 1, 2}, 640 + 460, 400, uint16_t(f + 4)));

    std::vector<MapPlacementDesc>& second = room.second_look->screens[0].placements;
    second.push_back(demo_placement_once(TYPE_HALPAS, {1, 1, 1, 3, 2, 0, 2, 2}, 200, 160, uint16_t(f + 5)));
    second.push_back(demo_placement_once(TYPE_SATAN, {0, 1, 1, 6, 2, 0, 1, 2, 0, 0, 1}, 420, 200, uint16_t(f + 6)));
    room.other_look->screens[0].placements.push_back(
        demo_placement_once(TYPE_ROCKHAND, {0, 1, 1, 6, 2, 4, 2, 0}, 400, 400, uint16_t(f + 7)));
}
