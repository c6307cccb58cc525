// The room of andras with its mount and shot, the minianubis, the falling sprite
// and the shooter (field 7, room 1). Built so far: a shooter hanging from a
// wall in the upper left (waiting 60 frames between shots), a falling sprite
// walking left on a ledge toward its edge and one climbing up the middle. The
// falling sprites set flags of the block when they leave the screen.
// PENDING: andras on its mount, the minianubis, their cells and flags come with
// those creatures.
//
// The shooter's cells (set 99) lie in the room's block of the creature picture
// (block coordinates): twelve 80 x 100 pictures from (0, 0), six to a row (the
// door opening in steps, cells 0..10, then the closed slab, cells 14 and 15),
// and the shot's four 40 x 40 orbs from (0, 200) (cells 11, 12, 13 and 16).
// The falling sprite's cells 81..90 of set 26 are the effect sheet's own.
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr uint16_t TURNWALL_SET = 99;
constexpr uint16_t TYPE_SHOOTER = 128, TYPE_FALLING_SPRITE = 175;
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
}

}  // namespace

void demo_room_andras(DemoRoom& room)
{
    paint(room);
    room.set(TURNWALL_SET, demo_still_set(room.creatures, TURNWALL_CELLS, turnwall_cell));

    MapRoomDesc& r = room.room();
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
}
