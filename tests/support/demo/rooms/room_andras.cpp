// The room of andras with its mount and shot, the minianubis, the falling sprite
// and the shooter (field 7, room 1), two screens. On the first: a shooter
// hanging from a wall in the upper left (waiting 60 frames between shots), a
// falling sprite walking left on a ledge toward its edge and one climbing up the
// middle; they set flags of the block when they leave the screen. On the second:
// andras riding its mount right toward a 60-px gap in the floor (x 780..840),
// and a minianubis facing a wall 100 px ahead of it (x 1040, 80 px high: a jump
// clears it). Field 14 room 0 (the second look) holds a rider on its mount.
//
// The shooter's cells (set 99) lie in the room's block of the creature picture
// (block coordinates): twelve 80 x 100 pictures from (0, 0), six to a row (the
// door opening in steps, cells 0..10, then the closed slab, cells 14 and 15),
// and the shot's four 40 x 40 orbs from (0, 200) (cells 11, 12, 13 and 16).
// The falling sprite's cells 81..90 of set 26 are the effect sheet's own.
// Andras's 32 cells (set 91: the mount 0..13, the rider 14..31) are 40 x 40,
// twelve to a row, from the top left of the room's block of the tile picture;
// their second look (from cell 32 of set 278) is the same 128 rows lower, and so
// are the casting glows and the shot's orbs it reads by position (364..404 x
// 80..140 and 420..480 x 200..220 of the tile picture). The minianubis's twelve
// cells (set 77) are 32 x 42, four to a row, in the room's block of the enemy
// sheet; its beam's texels lie where the beam reads them (760..880 x 280..360).
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr uint16_t TURNWALL_SET = 99, ANDRAS_SET = 91, MINIANUBIS_SET = 77, SECOND_LOOK_SET = 278;
constexpr uint16_t SECOND_LOOK_CELL = 32;
constexpr uint16_t TYPE_SHOOTER = 128, TYPE_FALLING_SPRITE = 175, TYPE_ANDRAS = 110, TYPE_MINIANUBIS = 104;
constexpr int TURNWALL_CELLS = 17;
constexpr int DOOR_STEPS = 11;  // cells 0..10
constexpr int CLOSED_PICTURE = 11;

DemoRect picture_at(int i) { return {80 * (i % 6), 100 * (i / 6), 80, 100}; }
DemoRect orb_at(int i) { return {40 * i, 200, 40, 40}; }

DemoRect turnwall_cell(int c)
{
    if (c < DOOR_STEPS)
        return picture_at(c);
    if (c == 11 || c == 12 || c == 13)
        return orb_at(c - 11);
    if (c == 16)
        return orb_at(3);
    return picture_at(CLOSED_PICTURE);
}

// A stone slab whose middle opens by `open` (0..1) onto a dark muzzle with a
// glowing eye.
void turret(const DemoPainter& p, DemoRect b, float open)
{
    p.rect(b.x, b.y, b.w, b.h, 110, 100, 92);
    p.rect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 140, 128, 112);
    const int gap = int(float(b.h - 20) * open);
    if (gap > 0) {
        const int top = b.y + (b.h - gap) / 2;
        p.rect(b.x + 10, top, b.w - 20, gap, 20, 14, 12);
        const int eye = std::min(gap, 24);
        p.blob(b.x + b.w / 2 - eye / 2, b.y + b.h / 2 - eye / 2, eye, eye, 255, 120, 40);
    }
    p.rect(b.x + 6, b.y + b.h / 2 - 1, b.w - 12, 2, 90, 80, 70);  // the seam
}

void orb(const DemoPainter& p, DemoRect b, float core)
{
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const float dx = float(i) / float(b.w) * 2.0f - 1.0f, dy = float(j) / float(b.h) * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float k = d < 1.0f ? std::pow(1.0f - d, core) : 0.0f;
            p.put(b.x + i, b.y + j, uint8_t(255 * k), uint8_t(150 * k), uint8_t(60 * k));
        }
}

// ---- andras and its mount (the tile picture) ----

constexpr int ANDRAS_CELLS = 32, MOUNT_CELLS = 14;
constexpr int SECOND_LOOK_DV = 128;

DemoRect andras_cell(int k) { return {40 * (k % 12), 40 * (k / 12), 40, 40}; }

// The mount, a dark hound facing left: legs stride by `step`, `run` stretches
// it, `dead` lays it down.
void hound(const DemoPainter& p, DemoRect b, int step, bool run, bool dead, uint8_t tint)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (dead) {
        p.blob(b.x + 4, b.y + 26, 32, 12, 70, 60, uint8_t(60 + tint));
        return;
    }
    const int len = run ? 32 : 28;
    p.blob(b.x + 6, b.y + 14, len, 16, 80, 70, uint8_t(70 + tint));
    p.blob(b.x + 2, b.y + 8, 14, 12, 90, 80, uint8_t(80 + tint));   // the head, on the left
    p.rect(b.x + 4, b.y + 12, 2, 2, 255, 80, 40);                   // an eye
    for (int k = 0; k < 4; k++) {
        const int lx = b.x + 9 + 7 * k + ((k + step) % 2 ? 3 : -1) * (run ? 2 : 1);
        p.rect(lx, b.y + 28, 3, 12, 60, 50, uint8_t(50 + tint));
    }
}

// The rider, a winged owl-headed figure facing left: `wings` up (1) or down
// (-1), `arm` raised for a strike or a cast, `dead` slumped.
void rider(const DemoPainter& p, DemoRect b, int wings, bool arm, bool sword, bool dead, uint8_t tint)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (dead) {
        p.blob(b.x + 6, b.y + 24, 28, 14, 120, 90, uint8_t(60 + tint));
        return;
    }
    for (int k = 0; k < 12; k++)  // the wing behind, up or down from the shoulder
        p.rect(b.x + 22 + k, b.y + 16 - wings * k / 2, 2, 6, 150, 140, uint8_t(120 + tint));
    p.blob(b.x + 12, b.y + 14, 16, 22, 140, 100, uint8_t(70 + tint));  // the body
    p.blob(b.x + 11, b.y + 2, 16, 14, 170, 140, uint8_t(100 + tint));  // the owl's head
    p.rect(b.x + 13, b.y + 7, 3, 3, 255, 220, 40);
    p.rect(b.x + 19, b.y + 7, 3, 3, 255, 220, 40);
    if (arm)
        p.rect(b.x + 4, b.y + 12, 10, 3, 140, 100, uint8_t(70 + tint));
    if (sword)
        p.rect(b.x + 1, b.y + 2, 3, 14, 220, 220, 240);
}

void paint_andras(const DemoPainter& p, int dv, uint8_t tint)
{
    for (int k = 0; k < ANDRAS_CELLS; k++) {
        DemoRect r = andras_cell(k);
        r.y += dv;
        if (k < MOUNT_CELLS)
            hound(p, r, k, k >= 7 && k <= 12, k == 13, tint);
        else
            rider(p, r, k % 2 ? 1 : -1, k >= 24, k >= 24 && k <= 26, k == 22, tint);
    }
}

// The casting glows and the shot's three orbs (oldest, dimmest, on the right),
// read by position from the tile picture of its field; the second look's 128
// rows lower on the second look's.
constexpr DemoRect GLOWS = {364, 80, 40, 60}, SHOT_ORBS = {420, 200, 60, 20};

void paint_andras_fixed(const DemoRoom& room)
{
    for (int look = 0; look < 2; look++) {
        const int dv = look * SECOND_LOOK_DV;
        const DemoLook where = look ? DemoLook::second : DemoLook::own;
        for (DemoRect r : {GLOWS, SHOT_ORBS})
            room.claim(DemoSheet::tiles, {r.x, r.y + dv, r.w, r.h}, where);
        const DemoPainter p = room.picture(DemoSheet::tiles, where);
        if (!p.painting())
            continue;
        const uint8_t b = look ? 255 : 120;
        for (DemoRect r : {GLOWS, SHOT_ORBS})
            p.rect(r.x, r.y + dv, r.w, r.h, 0, 0, 0, 0);
        p.glow(364, 80 + dv, 24, 10, 255, 200, b);
        p.glow(364, 104 + dv, 20, 32, 255, 180, b);
        p.glow(384, 120 + dv, 20, 20, 255, 230, b);
        p.glow(388, 88 + dv, 16, 20, 200, 150, b);
        for (int k = 0; k < 3; k++)
            p.glow(420 + 20 * k, 200 + dv, 20, 20, uint8_t(255 - 60 * k), uint8_t(160 - 40 * k), b);
    }
}

// ---- the minianubis (the enemy sheet) ----

constexpr int MINIANUBIS_CELLS = 12;

DemoRect minianubis_cell(int k) { return {32 * (k % 4), 42 * (k / 4), 32, 42}; }

// A small jackal-headed caster facing left: striding by `step`, arms raised by
// `arms` (0..2), `dead` fallen.
void minianubis(const DemoPainter& p, DemoRect b, int step, int arms, bool dead)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (dead) {
        p.blob(b.x + 4, b.y + 30, 24, 10, 40, 40, 50);
        return;
    }
    p.blob(b.x + 10, b.y + 12, 14, 22, 30, 30, 40);           // the body
    p.rect(b.x + 10, b.y + 20, 14, 3, 220, 180, 40);           // a gold band
    p.blob(b.x + 8, b.y + 2, 14, 12, 40, 40, 50);              // the head
    p.rect(b.x + 14, b.y, 3, 5, 40, 40, 50);                   // the ears
    p.rect(b.x + 18, b.y, 3, 5, 40, 40, 50);
    p.rect(b.x + 4, b.y + 7, 6, 3, 40, 40, 50);                // the snout
    p.rect(b.x + 11, b.y + 5, 2, 2, 255, 60, 60);
    p.rect(b.x + 12 + (step % 2) * 3, b.y + 34, 3, 8, 30, 30, 40);
    p.rect(b.x + 19 - (step % 2) * 3, b.y + 34, 3, 8, 30, 30, 40);
    p.rect(b.x + 4, b.y + 22 - 8 * arms, 8, 3, 220, 180, 40);  // the arm
}

// The emitter's two 20 x 80 pictures (840..880) and the four rows' 80-texel band
// (760..840), on the enemy sheet at y 280.
void paint_beam(const DemoRoom& room)
{
    const DemoPainter p = demo_system_picture(room.pictures, DemoSystem::enemy, room.claims, room.writer,
                                              {{760, 280, 120, 80}});
    if (!p.painting())
        return;
    for (int f = 0; f < 2; f++)
        p.glow(840 + 20 * f, 280, 20, 80, 255, uint8_t(200 + 40 * f), 120);
    for (int row = 0; row < 4; row++)
        for (int j = 0; j < 20; j++)
            for (int i = 0; i < 80; i++) {
                const float across = 1.0f - std::fabs(float(j) - 9.5f) / 10.0f;
                const float flow = 0.6f + 0.4f * std::sin(float(i) * 6.2832f / 40.0f + float(row));
                const float k = across * flow;
                p.put(760 + i, 280 + 20 * row + j, uint8_t(255 * k), uint8_t(210 * k), uint8_t(90 * k));
            }
}

void paint(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    for (int c = 0; c < DOOR_STEPS; c++)
        turret(p, picture_at(c), float(c) / float(DOOR_STEPS - 1));
    turret(p, picture_at(CLOSED_PICTURE), 0.0f);
    for (int i = 0; i < 4; i++)
        orb(p, orb_at(i), 0.6f + 0.3f * float(i));
    if (room.tiles.painting()) {
        paint_andras(room.tiles, 0, 0);
        paint_andras(room.tiles, SECOND_LOOK_DV, 90);
    }
    if (room.enemy.painting()) {
        const int arms[MINIANUBIS_CELLS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2};
        for (int k = 0; k < MINIANUBIS_CELLS; k++)
            minianubis(room.enemy, minianubis_cell(k), k, arms[k], k == 8);
    }
}

}  // namespace

void demo_room_andras(DemoRoom& room)
{
    paint(room);
    paint_andras_fixed(room);
    paint_beam(room);
    room.set(TURNWALL_SET, demo_still_set(room.creatures, TURNWALL_CELLS, turnwall_cell));
    room.set(ANDRAS_SET, demo_still_set(room.tiles, ANDRAS_CELLS, andras_cell));
    room.set(MINIANUBIS_SET, demo_still_set(room.enemy, MINIANUBIS_CELLS, minianubis_cell));
    DemoRect second = andras_cell(0);
    second.y += SECOND_LOOK_DV;
    room.set_cells(SECOND_LOOK_SET, SECOND_LOOK_CELL, {demo_cell(room.tiles, second)});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    // Open: the floor only.
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    // The wall the shooter hangs from (x 0..40 down to y 320) and a ledge on the
    // right (x 440..640, top y 360).
    demo_roster_wall(r, 0, 0, 4, 32);
    demo_roster_wall(r, 44, 36, 64, 44);

    const uint16_t f = room.first_flag;
    std::vector<MapPlacementDesc>& here = r.screens[0].placements;
    // Facing right as it opens; waits 60 frames; shots at speed step 2 (2.34 px a
    // frame) of 2 damage.
    here.push_back(map_placement(TYPE_SHOOTER, {0, 60, 2, 2}, 2, 10));
    // Walking left along the ledge to drop at its edge; climbing up from the floor.
    here.push_back(demo_placement_once(TYPE_FALLING_SPRITE, {0}, 560, 320, uint16_t(f + 1)));
    here.push_back(demo_placement_once(TYPE_FALLING_SPRITE, {2}, 300, 400, uint16_t(f + 2)));

    // Screen 1: the gap (x 780..840) down through the floor, the wall (x 1040..1060,
    // y 360..440) 100 px ahead of the minianubis (x 900..940): the player comes
    // in between them, and jumps the wall on into the next room.
    map_fill_cells(r, 78, 44, 84, 48, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 39, 22, 42, 24, 0);
    demo_roster_wall(r, 104, 36, 106, 44);
    std::vector<MapPlacementDesc>& there = r.screens[1].placements;
    // Facing right: level 1, 8 hit points, contact 2, shots of 2 damage at speed
    // level 1; the mount level 1, 6 hit points, contact 2.
    const std::vector<int16_t> andras = {1, 0, 1, 8, 2, 0, 2, 1, 6, 2, 0, 1};
    there.push_back(demo_placement_once(TYPE_ANDRAS, andras, 660, 380, uint16_t(f + 3)));
    // Facing right: level 1, 6 hit points, contact 2; the beam drains 2 every 30 frames.
    there.push_back(demo_placement_once(TYPE_MINIANUBIS, {1, 0, 1, 6, 2, 0, 30, 2}, 900, 360, uint16_t(f + 4)));

    room.share_block(DemoLook::second);
    room.second_look->screens[0].placements.push_back(
        demo_placement_once(TYPE_ANDRAS, andras, 100, 380, uint16_t(f + 5)));
}
