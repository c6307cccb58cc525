// The room of the seiren, the yowie, the di-hong, the tobihana and the toujin
// (field 13, room 3): two open screens. On the first a seiren perches on the
// floor at the left; a thin platform (y 370, x 200..330) hangs over a tobihana,
// which leaps up through it, with a pit beside it (x 140..180) to fall into; a
// toujin walks between a low post (x 440..460, y 410..440), which hides a player
// on its left, and a wall (x 600..620). On the
// second a block of area-48 cells (x 700..900, y 80..240) holds the yowie, and
// a di-hong walks a ledge (y 340, x 1000..1200) and takes off from it. Field 19
// room 0 holds a tobihana drawn from the creature picture. Each defeat sets a
// flag of the block.
//
// Cells, in the room's block of the area pictures (block coordinates):
//   seiren (set 49)   eight pictures of 40 x 40 along the top row (perched, eyes
//                     shut, singing twice, crouching, flying twice, dead), its
//                     notes four of 20 x 20 at (320, 0)
//   yowie (set 72)    three pictures of 32 x 32 from (0, 40): two flying, dead
//   di-hong (set 68)  seven pictures of 40 x 40 from (0, 80): walking twice,
//                     turning, beating twice, turning in the air, dead
// In the room's block of "02comenemy.png", 40 x 40 pictures three to a row:
//   toujin (set 78)   walking, winding up, recoiling at (0, 0), (40, 0), (80, 0),
//                     dead at (0, 40), the shot 34 x 28 at (40, 40); the spark at
//                     its hand is the picture's own, at (360..392, 360)
//   tobihana (set 7)  on the ground, in the air, dead at (0, 80), (40, 80),
//                     (80, 80); its copy for fields 19..21 lies 40 texels lower on
//                     the creature picture, at the same texels: in block 16's rows
//                     184..224, under what that block's writer cuts
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_TOBIHANA = 5, TYPE_SEIREN = 86, TYPE_TOUJIN = 98, TYPE_DI_HONG = 99, TYPE_YOWIE = 105;
constexpr uint16_t SET_TOBIHANA = 7, SET_SEIREN = 49, SET_DI_HONG = 68, SET_YOWIE = 72, SET_TOUJIN = 78;
constexpr uint8_t YOWIE_AREA = 48;
constexpr int TOBIHANA_LATE_DY = 40;
constexpr int SPARK_X = 360, SPARK_Y = 360, SPARK_SIZE = 16;

struct Tint {
    uint8_t r, g, b;
};

DemoRect picture40(int k, int x0, int y0, int across)
{
    return {x0 + 40 * (k % across), y0 + 40 * (k / across), 40, 40};
}

// Perched 0, blinking 1 and 2, singing 3..7, crouching 8, flying 9..11, landing
// 12, dead 13; the notes 14..17.
DemoRect seiren_cell(int k)
{
    static const int picture[14] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 5, 4, 7};
    return k >= 14 ? DemoRect{320 + 20 * (k - 14), 0, 20, 20} : picture40(picture[k], 0, 0, 8);
}

DemoRect yowie_cell(int k)
{
    static const int picture[5] = {0, 1, 0, 1, 2};
    return {32 * picture[k], 40, 32, 32};
}

// Walking 0..5, turning 6 and 7, the beat 8..11, turning in the air 12..15, dead 16.
DemoRect di_hong_cell(int k)
{
    static const int picture[17] = {0, 1, 0, 1, 0, 1, 2, 2, 3, 4, 3, 4, 5, 5, 5, 5, 6};
    return picture40(picture[k], 0, 80, 8);
}

// Pictures of the system block, three to a row.
DemoRect enemy_picture(int k)
{
    return picture40(k, 0, 0, 3);
}

// On the ground 0..5, in the air 6..11, dead 12: the bottom row.
DemoRect tobihana_cell(int k)
{
    static const int picture[13] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};
    return enemy_picture(6 + picture[k]);
}

constexpr DemoRect TOUJIN_SHOT = {40, 40, 34, 28};
// Walking 0..5, winding up and throwing 6..8, recoiling 9..11 and turning round
// 12..16 on one picture, dead 17, the shot 18..20.
DemoRect toujin_cell(int k)
{
    if (k >= 18)
        return TOUJIN_SHOT;
    const int picture = k <= 5 ? 0 : k <= 8 ? 1 : k <= 16 ? 2 : 3;
    return enemy_picture(picture);
}

// A winged singer: body, head, wings folded or spread, the mouth open to sing.
void seiren(const DemoPainter& p, DemoRect b, int pose)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const bool flying = pose == 5 || pose == 6, dead = pose == 7;
    const int lift = pose == 4 ? 6 : 0;
    if (flying) {
        p.blob(b.x, b.y + (pose == 5 ? 4 : 16), 16, 12, 120, 160, 220);
        p.blob(b.x + 24, b.y + (pose == 5 ? 4 : 16), 16, 12, 120, 160, 220);
    }
    p.blob(b.x + 10, b.y + 14 + lift, 20, 22 - lift, dead ? 120 : 200, dead ? 110 : 170, dead ? 150 : 230);
    p.blob(b.x + 13, b.y + 4 + lift, 14, 12, 240, 210, 190);
    p.rect(b.x + 16, b.y + 8 + lift, 2, pose == 1 || dead ? 1 : 2, 40, 30, 60);
    p.rect(b.x + 22, b.y + 8 + lift, 2, pose == 1 || dead ? 1 : 2, 40, 30, 60);
    if (pose == 2 || pose == 3)
        p.rect(b.x + 18, b.y + 12, 4, pose == 3 ? 3 : 1, 160, 40, 60);
}

// A small furred flyer seen from above, pointing right (it is drawn turned).
void yowie(const DemoPainter& p, DemoRect b, int pose)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const bool dead = pose == 2;
    p.blob(b.x + 8, b.y + 10, 18, 12, dead ? 110 : 170, dead ? 100 : 140, dead ? 90 : 110);
    p.blob(b.x + 4, b.y + (pose == 1 ? 2 : 6), 10, 8, 200, 180, 150);
    p.blob(b.x + 4, b.y + (pose == 1 ? 22 : 18), 10, 8, 200, 180, 150);
    p.rect(b.x + 22, b.y + 14, 3, 3, 255, 240, 80);
}

// A long-tailed rainbow-backed creature: body, wings when beating, the head to the left.
void di_hong(const DemoPainter& p, DemoRect b, int pose)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const bool dead = pose == 6;
    if (pose == 3 || pose == 4 || pose == 5)
        p.blob(b.x + 12, b.y + (pose == 3 ? 6 : 18), 18, 10, 120, 220, 160);
    p.blob(b.x + 6, b.y + 16, 30, 16, dead ? 90 : 220, dead ? 90 : 90, dead ? 120 : 180);
    p.blob(b.x + 2, b.y + 12, 12, 12, 240, 200, 120);
    p.rect(b.x + 30, b.y + 22, 10, 3, 90, 180, 255);
    if (pose == 2 || pose == 5)
        p.rect(b.x + 16, b.y + 20, 8, 4, 255, 255, 255);  // turning: the flank shows
    if (pose < 2) {
        const int step = pose == 1 ? 3 : 0;
        p.rect(b.x + 12 + step, b.y + 32, 4, 8, 120, 60, 100);
        p.rect(b.x + 26 - step, b.y + 32, 4, 8, 120, 60, 100);
    }
}

// A round-nosed hopper: a body, a big red nose to the left, legs by pose (on
// the ground 0, in the air 1, dead 2).
void tobihana(const DemoPainter& p, DemoRect b, int pose, Tint c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    p.blob(b.x + 8, b.y + 10, 26, 24, c.r, c.g, c.b);
    p.blob(b.x + 2, b.y + 16, 12, 10, 230, 60, 60);
    p.rect(b.x + 16, b.y + 16, 3, pose == 2 ? 1 : 3, 20, 20, 20);
    if (pose == 1) {
        p.rect(b.x + 12, b.y + 34, 4, 6, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
        p.rect(b.x + 26, b.y + 34, 4, 6, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
    } else {
        p.rect(b.x + 10, b.y + 34, 8, 6, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
        p.rect(b.x + 24, b.y + 34, 8, 6, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
    }
}

// An armoured guard: a helmeted upper body over short legs, an arm by pose
// (walking 0, raised to throw 1, recoiling 2, dead 3).
void toujin(const DemoPainter& p, DemoRect b, int pose)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const bool dead = pose == 3;
    const int lean = pose == 2 ? 4 : 0;
    p.blob(b.x + 8 + lean, b.y + 8, 24, 26, dead ? 100 : 170, dead ? 90 : 150, dead ? 80 : 90);
    p.blob(b.x + 12 + lean, b.y + 2, 16, 10, 200, 180, 60);
    p.rect(b.x + 14 + lean, b.y + 8, 3, 2, 255, 60, 40);
    if (pose == 1)
        p.rect(b.x + 4, b.y + 4, 6, 14, 220, 200, 140);
    else if (!dead)
        p.rect(b.x + 4, b.y + 16, 6, 12, 220, 200, 140);
    p.rect(b.x + 12, b.y + 34, 6, 6, 90, 70, 50);
    p.rect(b.x + 24, b.y + 34, 6, 6, 90, 70, 50);
}

void paint_area(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    for (int k = 0; k < 8; k++)
        seiren(p, picture40(k, 0, 0, 8), k);
    for (int k = 0; k < 4; k++) {
        const DemoRect n = seiren_cell(14 + k);
        p.glow(n.x, n.y, n.w, n.h, 255, uint8_t(150 + 30 * k), uint8_t(240 - 40 * k));
    }
    for (int k = 0; k < 3; k++)
        yowie(p, {32 * k, 40, 32, 32}, k);
    for (int k = 0; k < 7; k++)
        di_hong(p, picture40(k, 0, 80, 8), k);
}

void paint_enemy(const DemoRoom& room)
{
    const DemoPainter& p = room.enemy;
    // The tobihana's copy for fields 19..21: the same texels, 40 lower, on the
    // other look's creature picture.
    const auto late = [&](int k) {
        const DemoRect r = enemy_picture(6 + k);
        return DemoRect{p.x + r.x, p.y + r.y + TOBIHANA_LATE_DY, r.w, r.h};
    };
    for (int k = 0; k < 3; k++)
        room.claim(DemoSheet::creatures, late(k), DemoLook::other);
    if (!p.painting())
        return;
    for (int k = 0; k < 3; k++)
        tobihana(p, enemy_picture(6 + k), k, {200, 170, 120});
    for (int k = 0; k < 4; k++)
        toujin(p, enemy_picture(k), k);
    p.glow(TOUJIN_SHOT.x, TOUJIN_SHOT.y, TOUJIN_SHOT.w, TOUJIN_SHOT.h, 255, 200, 90);
    const DemoPainter other = room.picture(DemoSheet::creatures, DemoLook::other);
    for (int k = 0; k < 3; k++)
        tobihana(other, late(k), k, {150, 200, 230});
    const DemoPainter sheet = demo_system_picture(room.pictures, DemoSystem::enemy, room.claims, room.writer,
                                                  {{SPARK_X, SPARK_Y, 2 * SPARK_SIZE, SPARK_SIZE}});
    for (int f = 0; f < 2; f++)
        sheet.glow(SPARK_X + SPARK_SIZE * f, SPARK_Y, SPARK_SIZE, SPARK_SIZE, 255, uint8_t(220 - 60 * f), 120);
}

}  // namespace

void demo_room_seiren_toujin(DemoRoom& room)
{
    paint_area(room);
    paint_enemy(room);
    room.set(SET_SEIREN, demo_still_set(room.creatures, 18, seiren_cell));
    room.set(SET_YOWIE, demo_still_set(room.creatures, 5, yowie_cell));
    room.set(SET_DI_HONG, demo_still_set(room.creatures, 17, di_hong_cell));
    room.set(SET_TOBIHANA, demo_still_set(room.enemy, 13, tobihana_cell));
    room.set(SET_TOUJIN, demo_still_set(room.enemy, 21, toujin_cell));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    map_fill_cells(r, 14, 44, 18, 48, 0);  // the pit beside the tobihana
    map_fill_tiles(r.layers[r.main_layer], 0, 7, 22, 9, 24, 0);
    demo_roster_wall(r, 20, 37, 33, 38);   // the platform over it
    demo_roster_wall(r, 44, 41, 46, 44);   // a low post, hiding the player from the toujin
    demo_roster_wall(r, 60, 36, 62, 44);   // and the wall: it walks between them
    map_fill_cells(r, 64 + 6, 8, 64 + 26, 24, YOWIE_AREA);
    demo_roster_wall(r, 64 + 36, 34, 64 + 56, 35);  // the di-hong's ledge

    const uint16_t f = room.first_flag;
    // Seiren: level 1, 4 hit points, contact 2; notes of level 1 hurting 2.
    r.screens[0].placements.push_back(demo_placement_once(TYPE_SEIREN, {0, 1, 1, 4, 2, 0, 1, 2}, 40, 400, f));
    // Tobihana under the platform, facing right: level 1, 3 hit points, contact 2.
    r.screens[0].placements.push_back(demo_placement_once(TYPE_TOBIHANA, {1, 1, 1, 3, 2, 0}, 240, 400, uint16_t(f + 1)));
    // Toujin facing left: level 1, 6 hit points, contact 2; volleys of three shots of
    // level 1, 20 updates apart, hurting 2.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_TOUJIN, {0, 1, 1, 6, 2, 0, 1, 3, 20, 2}, 520, 400, uint16_t(f + 2)));
    // Yowie in its cells: level 1, 2 hit points, contact 2.
    r.screens[1].placements.push_back(demo_placement_once(TYPE_YOWIE, {0, 1, 1, 2, 2, 0}, 780, 140, uint16_t(f + 3)));
    // Di-hong on the ledge, facing right: level 1, 4 hit points, contact 2.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_DI_HONG, {1, 1, 1, 4, 2, 0}, 1080, 300, uint16_t(f + 4)));
    room.other_look->screens[0].placements.push_back(
        demo_placement_once(TYPE_TOBIHANA, {1, 1, 1, 3, 2, 0}, 300, 400, uint16_t(f + 5)));
}
