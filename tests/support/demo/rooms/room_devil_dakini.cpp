// The room of the ambient walkers, devil, dakini and enkidu (field 8, room 3, two
// screens wide). The first screen: two walkers pacing between the room's left
// wall and a wall of their own, and a devil on the long floor beyond. The second:
// a dakini watching flag first + 1, which a flag timer sets to 2 after 900
// frames (it dispels in its red aura), two high ledges to relocate to, a second dakini watching first + 2, which
// an area trigger around it sets to 1 (it dispels turning green), and an enkidu
// of reach 200 facing them. Each defeat sets a flag of the block for good. The
// second look's room holds a devil and an enkidu, the other look's room a walker.
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   people2 (set 14)  4 cells of 32 x 40 at (0, 0); 320 texels to the right the
//                     same four in other colours, for field 19
//   devil (set 101)   cells 0..4 of 36 x 40 from (128, 0), 5 and 6 from (128, 40),
//                     the glow ring 7 of 56 x 56 at (200, 40); 100 texels lower
//                     the same in hell's colours (cell 22 of set 278)
//   dakini (set 94)   13 cells of 36 x 50 from (0, 196)
//   enkidu (set 62)   16 cells of 32 x 36, 4 a row, from (320, 40) (13..15 the
//                     shot); 320 texels to the left the same in hell's colours
//                     (cell 33 of set 278)
#include "support/demo/writers.h"

namespace {

constexpr uint16_t PEOPLE2_SET = 14, DEVIL_SET = 101, DAKINI_SET = 94, ENKIDU_SET = 62, HELL_SET = 278;
constexpr uint16_t TYPE_FLAG_TIMER = 13, TYPE_AREA_TRIGGER = 20, TYPE_WALKER = 26, TYPE_ENKIDU = 82,
                   TYPE_DAKINI = 122, TYPE_DEVIL = 130;
constexpr int WALKER_LATE_SHIFT = 320;
constexpr int DEVIL_SECOND_DY = 100;
constexpr int ENKIDU_SECOND_DX = -320;

struct Rgb {
    uint8_t r, g, b;
};

using Box = DemoRect;

Box walker_cell(int k) { return {32 * k, 0, 32, 40}; }
Box devil_cell(int k)
{
    if (k == 7)
        return {200, 40, 56, 56};
    return k < 5 ? Box{128 + 36 * k, 0, 36, 40} : Box{128 + 36 * (k - 5), 40, 36, 40};
}
Box dakini_cell(int k) { return {36 * k, 196, 36, 50}; }
Box enkidu_cell(int k)
{
    if (k >= 13)
        return {320 + 32 * (k - 12), 40 + 36 * 3, 24, 30};  // the shot, small
    return {320 + 32 * (k % 4), 40 + 36 * (k / 4), 32, 36};
}
Box moved(Box b, int dx, int dy) { return {b.x + dx, b.y + dy, b.w, b.h}; }

// A figure facing left: a body, a head toward the left and two legs whose
// stride follows `step` (0 together, 1 and 2 apart each way).
void figure(const DemoPainter& p, Box b, Rgb body, Rgb head, int step)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int cx = b.x + b.w / 2;
    p.rect(cx - 7, b.y + b.h / 4, 14, b.h / 2, body.r, body.g, body.b);
    p.rect(cx - 9, b.y + 2, 10, b.h / 4 - 2, head.r, head.g, head.b);
    p.rect(cx - 11, b.y + 5, 3, 3, 255, 255, 255);  // the eye, to the left
    const int spread = step == 0 ? 0 : step == 1 ? 4 : -4;
    p.rect(cx - 5 - spread, b.y + 3 * b.h / 4, 4, b.h / 4, body.r / 2, body.g / 2, body.b / 2);
    p.rect(cx + 1 + spread, b.y + 3 * b.h / 4, 4, b.h / 4, body.r / 2, body.g / 2, body.b / 2);
}

void ring(const DemoPainter& p, Box b, Rgb c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int r = b.w / 2, cx = b.x + r, cy = b.y + r;
    for (int y = -r; y < r; y++)
        for (int x = -r; x < r; x++) {
            const int d = x * x + y * y;
            if (d <= (r - 1) * (r - 1) && d >= (r - 7) * (r - 7))
                p.put(cx + x, cy + y, c.r, c.g, c.b, 200);
        }
}

void orb(const DemoPainter& p, Box b, Rgb c, int size)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    p.rect(b.x + (b.w - size) / 2, b.y + b.h - size - 2, size, size, c.r, c.g, c.b);
    p.rect(b.x + (b.w - size / 2) / 2, b.y + b.h - size - 2 - size / 2, size / 2, size / 2, c.r, c.g / 2, c.b / 2);
}

void paint(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    for (int k = 0; k < 4; k++) {
        // Cell 3 turns: arms up.
        figure(p, walker_cell(k), {90, 150, 210}, {230, 200, 170}, k == 3 ? 0 : k);
        figure(p, moved(walker_cell(k), WALKER_LATE_SHIFT, 0), {200, 120, 60}, {230, 200, 170}, k == 3 ? 0 : k);
    }
    for (int look = 0; look < 2; look++) {
        const int dy = look ? DEVIL_SECOND_DY : 0;
        const Rgb body = look ? Rgb{170, 40, 40} : Rgb{80, 40, 150};
        for (int k = 0; k < 7; k++) {
            // 3..5 brighter as it glows up; 6 leaning into its charge.
            const int glow = k >= 3 && k <= 5 ? (k - 2) * 30 : 0;
            figure(p, moved(devil_cell(k), 0, dy),
                   {uint8_t(body.r + glow), uint8_t(body.g + glow), uint8_t(body.b + glow)}, {240, 80, 200},
                   k < 3 ? k : 0);
            if (k == 6)
                p.rect(devil_cell(k).x + 2, devil_cell(k).y + dy + 14, 8, 6, 255, 220, 120);
        }
        ring(p, moved(devil_cell(7), 0, dy), look ? Rgb{255, 90, 40} : Rgb{160, 120, 255});
    }
    for (int k = 0; k < 13; k++) {
        // 0..9 stepping, 10..12 looking about (the head turned).
        figure(p, dakini_cell(k), {220, 220, 250}, k >= 10 ? Rgb{120, 220, 140} : Rgb{250, 230, 200}, k % 3);
    }
    for (int look = 0; look < 2; look++) {
        const int dx = look ? ENKIDU_SECOND_DX : 0;
        const Rgb body = look ? Rgb{150, 60, 30} : Rgb{110, 90, 50};
        for (int k = 0; k < 13; k++) {
            // 6 turning, 7 winding up, 8 breathing (mouth lit), 9..11 recovering.
            figure(p, moved(enkidu_cell(k), dx, 0), body, {190, 160, 110}, k < 6 ? k % 3 : 0);
            if (k == 8)
                p.rect(enkidu_cell(k).x + dx + 2, enkidu_cell(k).y + 8, 6, 4, 255, 160, 40);
        }
        for (int k = 13; k < 16; k++)
            orb(p, moved(enkidu_cell(k), dx, 0), look ? Rgb{255, 80, 60} : Rgb{255, 170, 40}, 8 + 2 * (k - 13));
    }
}

}  // namespace

void demo_room_devil_dakini(DemoRoom& room)
{
    paint(room);
    room.set(PEOPLE2_SET, demo_still_set(room.creatures, 4, walker_cell));
    room.set(DEVIL_SET, demo_still_set(room.creatures, 8, devil_cell));
    room.set(DAKINI_SET, demo_still_set(room.creatures, 13, dakini_cell));
    room.set(ENKIDU_SET, demo_still_set(room.creatures, 16, enkidu_cell));
    room.set_cells(HELL_SET, 22, {demo_cell(room.creatures, moved(devil_cell(0), 0, DEVIL_SECOND_DY))});
    room.set_cells(HELL_SET, 33, {demo_cell(room.creatures, moved(enkidu_cell(0), ENKIDU_SECOND_DX, 0))});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    const uint16_t timed = uint16_t(f + 1), triggered = uint16_t(f + 2);
    // The walkers' wall, beside the ramp.
    demo_roster_wall(r, 18, 34, 20, 44);
    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    first.push_back(map_placement(TYPE_WALKER, {1, 0}, 2, 20));
    first.push_back(map_placement(TYPE_WALKER, {0, 2}, 6, 20));
    // Facing right, level 1, 4 hit points; coins.
    first.push_back(demo_placement_once(TYPE_DEVIL, {1, 1, 1, 4, 2, 0}, 400, 400, uint16_t(f + 3)));

    // Two high ledges in the second screen, where a relocating dakini finds floor
    // around the upper centres (the floor alone serves only the lower ones).
    demo_roster_wall(r, 74, 20, 90, 22);
    demo_roster_wall(r, 102, 20, 120, 22);
    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    // 14 x 60 + 59 + 1 = 900 frames, then the timed dakini's flag holds 2.
    second.push_back(map_placement(TYPE_FLAG_TIMER, {14, 59}, 32, 0, {{timed, 2, 0}}));
    MapPlacementDesc red = demo_placement_once(TYPE_DAKINI, {1, 2, 3, 2, 0, int16_t(timed)}, 700, 380, uint16_t(f + 4));
    red.conds.push_back({timed, 0, 0});
    second.push_back(red);
    // The player walking into 4 x 9 cells around the second dakini sets its flag to 1.
    second.push_back(map_placement(TYPE_AREA_TRIGGER, {0, 0, 0, 0, 4, 9}, 44, 15, {{triggered, 1, 0}}));
    MapPlacementDesc green =
        demo_placement_once(TYPE_DAKINI, {0, 2, 3, 2, 0, int16_t(triggered)}, 900, 380, uint16_t(f + 5));
    green.conds.push_back({triggered, 0, 0});
    second.push_back(green);
    // Facing left at them: level 1, 4 hit points, shots of 2, reach 200.
    second.push_back(demo_placement_once(TYPE_ENKIDU, {0, 1, 1, 4, 2, 0, 2, 200}, 1160, 400, uint16_t(f + 6)));

    room.share_block(DemoLook::second);
    room.share_block(DemoLook::other);
    std::vector<MapPlacementDesc>& hell = room.second_look->screens[1].placements;
    hell.push_back(demo_placement_once(TYPE_DEVIL, {1, 1, 1, 4, 2, 0}, 640 + 200, 400, uint16_t(f + 7)));
    hell.push_back(demo_placement_once(TYPE_ENKIDU, {0, 1, 1, 4, 2, 0, 2, 200}, 640 + 560, 400, uint16_t(f + 8)));
    room.other_look->screens[0].placements.push_back(map_placement(TYPE_WALKER, {1, 1}, 8, 20));
}
