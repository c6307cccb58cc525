// The room of the sheet walkers and hoppers (field 9, room 0): two open screens.
// On the first a jiang-shi and a kui under a platform 80 px up (x 120..280, top
// y 360), for their jumps and drops, the xingtian walking to a wall (x 560) and
// the mandragora in the ground beside it; on the second the spitting serpent,
// the rolling hopper and the kodamanezumi, a wall at the room's right end. Field
// 19 room 0 holds a rolling hopper and a kodamanezumi in their other looks. Each
// defeat sets a flag of the block.
//
// Cells, in the room's block of the area pictures (block coordinates): the
// jiang-shi's six 40 x 46 pictures (set 59) from (0, 0), the kui's nine 40 x 40
// (set 80) from (0, 50), the xingtian's sixteen 40 x 52 (set 52) eight to a row
// from (0, 92), the serpent's twelve 40 x 40 (set 44) from (0, 200) and its gob
// (cell 12, 10 x 24) at (480, 200). The serpent's loaded look is cut by position:
// its cells 0..5 at the creature picture's top left and the load strip at
// (400, 0). The rolling hopper's four 40 x 40 cells (set 16) and their other
// look 360 right and 240 down lie in the strip right of the copied sheet (x 1240,
// y 16 and y 256). In the room's block of "02comenemy.png": the mandragora's
// pictures (set 42; five, its seventeen cells sharing them) on the top rows, the
// kodamanezumi's three (set 8) under them and its shards (cells 10..15) in the
// free corner; their other look for fields 19..21 lies 260 left and 40 down on
// the creature picture.
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t JIANG_SHI_SET = 59, KUI_SET = 80, XINGTIAN_SET = 52, NAGA_SET = 44, NODUCHI_SET = 16;
constexpr uint16_t MANDRAGORA_SET = 42, KODAMA_SET = 8;
constexpr uint16_t TYPE_KODAMA = 6, TYPE_NODUCHI = 29, TYPE_MANDRAGORA = 65, TYPE_NAGA = 66, TYPE_JIANG_SHI = 75,
                   TYPE_XINGTIAN = 87, TYPE_KUI = 94;

constexpr int JIANG_SHI_CELLS = 6, KUI_CELLS = 9, XINGTIAN_CELLS = 16, NAGA_CELLS = 13, NODUCHI_CELLS = 4;
constexpr int MANDRAGORA_CELLS = 17, KODAMA_CELLS = 16;
constexpr int NODUCHI_X = 1240, NODUCHI_Y = 16, OTHER_DX = 360, OTHER_DY = 240;
constexpr int KODAMA_DX = -260, KODAMA_DY = 40;
constexpr int NAGA_LOAD_X = 400;

DemoRect jiang_shi_cell(int i) { return {40 * i, 0, 40, 46}; }
DemoRect kui_cell(int i) { return {40 * i, 50, 40, 40}; }
DemoRect xingtian_cell(int i) { return {40 * (i % 8), 92 + 52 * (i / 8), 40, 52}; }
DemoRect naga_cell(int i) { return i == 12 ? DemoRect{480, 200, 10, 24} : DemoRect{40 * i, 200, 40, 40}; }
DemoRect noduchi_cell(int i) { return {NODUCHI_X + 40 * i, NODUCHI_Y, 40, 40}; }
// Enemy block: five mandragora pictures (hidden, hidden swaying, rising,
// screaming, defeated), three kodamanezumi ones (running, shaking, defeated) and
// three 20 x 20 shards.
DemoRect mandragora_picture(int k) { return {40 * (k % 3), 40 * (k / 3), 40, 40}; }
DemoRect kodama_picture(int k) { return {8 + 40 * k, 88, 40, 40}; }
DemoRect shard_picture(int k) { return {80 + 20 * (k % 2), 40 + 20 * (k / 2), 20, 20}; }
DemoRect mandragora_cell(int i)
{
    const int picture = i == 16 ? 4 : i >= 12 ? 2 : i >= 8 ? 3 : i >= 4 ? 2 : i % 2;
    return mandragora_picture(picture);
}
DemoRect kodama_cell(int i)
{
    if (i >= 10)
        return shard_picture((i - 10) / 2);
    return kodama_picture(i == 7 ? 2 : i >= 4 && i <= 6 ? 1 : 0);
}

struct Tint {
    uint8_t r, g, b;
};

// A figure in the rectangle: a body blob with two eyes; `crouch` lowers it,
// `dead` closes the eyes and darkens it.
void figure(const DemoPainter& p, DemoRect b, Tint c, float crouch, bool dead, int arms)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int h = int(float(b.h - 4) * (1.0f - 0.3f * crouch));
    const float k = dead ? 0.5f : 1.0f;
    p.blob(b.x + 6, b.y + b.h - h, b.w - 12, h, uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k));
    const int ey = b.y + b.h - h + h / 5, eh = dead ? 1 : 3;
    p.rect(b.x + 12, ey, 4, eh, 250, 250, 200);
    p.rect(b.x + b.w - 16, ey, 4, eh, 250, 250, 200);
    for (int a = 0; a < arms; a++)  // arms held out ahead (to the left)
        p.rect(b.x, ey + 6 + 5 * a, 10, 3, uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k));
}

void serpent(const DemoPainter& p, DemoRect b, int step, bool mouth, bool dead)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const float k = dead ? 0.5f : 1.0f;
    for (int s = 0; s < 5; s++)
        p.blob(b.x + 4 + 6 * s, b.y + 24 + ((s + step) % 2) * 3, 12, 12, uint8_t(70 * k), uint8_t(170 * k),
               uint8_t(90 * k));
    p.blob(b.x + 2, b.y + 10, 16, 16, uint8_t(90 * k), uint8_t(190 * k), uint8_t(100 * k));
    p.rect(b.x + 6, b.y + 14, 3, dead ? 1 : 3, 250, 230, 60);
    if (mouth)
        p.rect(b.x, b.y + 20, 8, 4, 160, 20, 40);
}

void paint_area(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (p.painting()) {
        for (int i = 0; i < JIANG_SHI_CELLS; i++)
            figure(p, jiang_shi_cell(i), {110, 140, 170}, i == 1 ? 1.0f : 0.0f, i == 5, 2);
        for (int i = 0; i < KUI_CELLS; i++)
            figure(p, kui_cell(i), {170, 120, 200}, i == 5 ? 1.0f : 0.0f, i == 8, 1);
        for (int i = 0; i < XINGTIAN_CELLS; i++) {
            const int rage = i / 5;
            const Tint c = {uint8_t(150 + 45 * (rage % 3)), uint8_t(120 - 40 * (rage % 3)), 80};
            figure(p, xingtian_cell(i), i == 15 ? Tint{150, 120, 80} : c, i % 5 == 4 ? 0.4f : 0.0f, i == 15, 2);
        }
        for (int i = 0; i < 12; i++)
            serpent(p, naga_cell(i), i, i == 6 || i == 7, i == 11);
        const DemoRect gob = naga_cell(12);
        p.blob(gob.x, gob.y, gob.w, gob.h, 200, 240, 90);
    }
    // The serpent's loaded look by position, with its load (a red bulb); the
    // hopper's cells, and their other look on that look's picture.
    constexpr DemoRect LOADED = {0, 0, 6 * 40, 40}, LOAD = {NAGA_LOAD_X, 0, 10, 40},
                       HOPPER = {NODUCHI_X, NODUCHI_Y, NODUCHI_CELLS * 40, 40};
    for (DemoRect r : {LOADED, LOAD, HOPPER})
        room.claim(DemoSheet::creatures, r);
    room.claim(DemoSheet::creatures, {HOPPER.x + OTHER_DX, HOPPER.y + OTHER_DY, HOPPER.w, HOPPER.h}, DemoLook::other);
    const DemoPainter whole = room.picture(DemoSheet::creatures), other = room.picture(DemoSheet::creatures, DemoLook::other);
    if (!whole.painting())
        return;
    for (int i = 0; i < 6; i++)
        serpent(whole, {40 * i, 0, 40, 40}, i, false, false);
    whole.rect(NAGA_LOAD_X, 0, 10, 40, 0, 0, 0, 0);
    whole.blob(NAGA_LOAD_X, 14, 10, 12, 230, 60, 70);
    for (int i = 0; i < NODUCHI_CELLS; i++) {
        const DemoRect c = noduchi_cell(i);
        for (int look = 0; look < 2; look++) {
            const DemoRect b = {c.x + look * OTHER_DX, c.y + look * OTHER_DY, 40, 40};
            const DemoPainter& q = look ? other : whole;
            q.rect(b.x, b.y, 40, 40, 0, 0, 0, 0);
            const float k = i == 3 ? 0.5f : 1.0f;
            const Tint t = look ? Tint{90, 160, 230} : Tint{200, 150, 60};
            q.blob(b.x + 4, b.y + 4, 32, 32, uint8_t(t.r * k), uint8_t(t.g * k), uint8_t(t.b * k));
            q.rect(b.x + 18, b.y + 4, 4, 12, 60, 30, 20);  // a spike that shows the roll
            q.rect(b.x + 10 + 3 * i, b.y + 18, 4, i == 3 ? 1 : 4, 250, 250, 250);
        }
    }
}

void paint_enemy(const DemoRoom& room)
{
    const DemoPainter& p = room.enemy;
    // The kodamanezumi's pictures on the common enemy picture and, for fields
    // 19..21, on the other look's creature picture.
    const auto late = [&](DemoRect r) {
        return DemoRect{p.x + r.x + KODAMA_DX, p.y + r.y + KODAMA_DY, r.w, r.h};
    };
    for (int k = 0; k < 3; k++) {
        room.claim(DemoSheet::creatures, late(kodama_picture(k)), DemoLook::other);
        room.claim(DemoSheet::creatures, late(shard_picture(k)), DemoLook::other);
    }
    if (!p.painting())
        return;
    const DemoPainter whole = room.picture(DemoSheet::creatures, DemoLook::other);
    const auto both = [&](DemoRect r, auto paint) {
        paint(p, r);
        if (whole.painting())
            paint(whole, late(r));
    };
    for (int k = 0; k < 5; k++) {
            const DemoRect r = mandragora_picture(k);
            p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
            const int rise = k < 2 ? 0 : 16;
            p.rect(r.x + 12 + 4 * (k % 2), r.y + 20 - rise, 4, 12, 60, 160, 50);
            p.rect(r.x + 22, r.y + 18 - rise, 4, 14, 60, 160, 50);
            if (k >= 2) {
                const float d = k == 4 ? 0.5f : 1.0f;
                p.blob(r.x + 8, r.y + 16, 24, 22, uint8_t(200 * d), uint8_t(170 * d), uint8_t(120 * d));
                p.rect(r.x + 14, r.y + 22, 3, k == 4 ? 1 : 3, 40, 20, 10);
                p.rect(r.x + 23, r.y + 22, 3, k == 4 ? 1 : 3, 40, 20, 10);
                p.rect(r.x + 17, r.y + 30, 6, k == 3 ? 6 : 2, 90, 20, 20);  // the mouth, open in the scream
            }
        }
    for (int k = 0; k < 3; k++)
        both(kodama_picture(k), [k](const DemoPainter& q, DemoRect r) {
            figure(q, r, {190, 160, 120}, k == 1 ? 0.2f : 0.0f, k == 2, 0);
            q.rect(r.x + 30, r.y + 22, 8, 3, 150, 110, 90);  // the tail
        });
    for (int k = 0; k < 3; k++)
        both(shard_picture(k), [k](const DemoPainter& q, DemoRect r) {
            q.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
            q.blob(r.x + 3 + k, r.y + 3, 14 - 2 * k, 14, 240, 200, 140);
        });
}

}  // namespace

void demo_room_sheet_walkers(DemoRoom& room)
{
    paint_area(room);
    paint_enemy(room);
    const DemoPainter whole = room.picture(DemoSheet::creatures);
    room.set(JIANG_SHI_SET, demo_still_set(room.creatures, JIANG_SHI_CELLS, jiang_shi_cell));
    room.set(KUI_SET, demo_still_set(room.creatures, KUI_CELLS, kui_cell));
    room.set(XINGTIAN_SET, demo_still_set(room.creatures, XINGTIAN_CELLS, xingtian_cell));
    room.set(NAGA_SET, demo_still_set(room.creatures, NAGA_CELLS, naga_cell));
    room.set(NODUCHI_SET, demo_still_set(whole, NODUCHI_CELLS, noduchi_cell));
    room.set(MANDRAGORA_SET, demo_still_set(room.enemy, MANDRAGORA_CELLS, mandragora_cell));
    room.set(KODAMA_SET, demo_still_set(room.enemy, KODAMA_CELLS, kodama_cell));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    const uint16_t f = room.first_flag;

    // Screen 0: the platform 80 px up and a wall at x 560 as high (a jump clears
    // it on to the second screen); both the crossroads' doorway and the diving
    // pool's land a player here, and nothing walks it: the hoppers leap walls a
    // jump climbs and the walkers follow them over the screens' floor.
    demo_roster_wall(r, 12, 36, 28, 37);
    demo_roster_wall(r, 56, 36, 58, 44);
    // Screen 1: the walkers, a platform 80 px up like the first screen's, the
    // wall. The hoppers: strength 1, 3 hit points, contact 2, both setting off to
    // the right; the xingtian strength 0, 6 hit points; the mandragora 3 hit
    // points, contact 2; the serpent strength 1, 3 hit points, contact 2, gob
    // level 1 of 2 damage; the rolling hopper strength 1, 3 hit points, contact
    // 2; the kodamanezumi strength 1, 2 hit points, contact 2, shards of 2.
    demo_roster_wall(r, 76, 36, 92, 37);
    demo_roster_wall(r, 124, 0, 128, 44);
    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    second.push_back(demo_placement_once(TYPE_NODUCHI, {1, 0, 1, 3, 2, 0}, 680, 400, uint16_t(f + 6)));
    second.push_back(demo_placement_once(TYPE_JIANG_SHI, {1, 0, 1, 3, 2, 0}, 740, 400, uint16_t(f + 1)));
    second.push_back(demo_placement_once(TYPE_KUI, {1, 0, 1, 3, 2, 0}, 820, 320, uint16_t(f + 2)));
    second.push_back(demo_placement_once(TYPE_XINGTIAN, {1, 0, 0, 6, 2, 0}, 900, 400, uint16_t(f + 3)));
    second.push_back(demo_placement_once(TYPE_NAGA, {0, 0, 1, 3, 2, 1, 2, 0}, 980, 400, uint16_t(f + 5)));
    second.push_back(demo_placement_once(TYPE_MANDRAGORA, {0, 3, 2, 0}, 1060, 400, uint16_t(f + 4)));
    second.push_back(demo_placement_once(TYPE_KODAMA, {0, 0, 1, 2, 2, 2, 0}, 1160, 400, uint16_t(f + 7)));

    std::vector<MapPlacementDesc>& other = room.other_look->screens[0].placements;
    other.push_back(demo_placement_once(TYPE_NODUCHI, {1, 0, 1, 3, 2, 0}, 420, 400, uint16_t(f + 8)));
    other.push_back(demo_placement_once(TYPE_KODAMA, {0, 0, 1, 2, 2, 2, 0}, 560, 400, uint16_t(f + 9)));
}
