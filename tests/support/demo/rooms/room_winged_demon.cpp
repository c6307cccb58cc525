// The room of the winged demon with its blocks and dust, the brooding flyer with
// its hatchlings: two screens, the first open over its floor (the demon hovers
// there and its blocks fall onto the floor), the second with two shelves 80
// pixels above its floor, where the flyer's dives land and its hatchlings hop up
// and down; the flyer perches on the floor at its right. Cut from the room's block of the creature sheet:
//   demon body (set 106)  torso 60 x 60 (part 0, the drop point), head 40 x 40
//                         (part 2), hand 20 x 20 (part 5), legs 50 x 40; the glow
//                         and puff cells 24..26 of 50 x 60, the stone 27 and the
//                         charged stone 28 of 40 x 40
//   demon wings (set 109) one cell of 112 x 50
//   flyer (set 115)       cells 0..12 of 64 x 80
//   hatchlings (set 116)  cells 0..27 of 18 x 36
// The stone's two pictures and the three trail pictures lie at the texels the
// block reads them from, on the second area picture.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_DEMON = 64, TYPE_FLYER = 90;
constexpr uint16_t SET_BODY = 106, SET_WINGS = 109, SET_FLYER = 115, SET_HATCHLING = 116;

constexpr DemoRect TORSO = {0, 0, 60, 60}, HEAD = {60, 0, 40, 40}, HAND = {100, 0, 20, 20},
                   LEGS = {120, 0, 50, 40}, WINGS = {400, 0, 112, 50};
constexpr DemoRect GLOW = {170, 0, 50, 60};  // and the next two to its right
constexpr DemoRect STONE = {320, 0, 40, 40}, CHARGED = {360, 0, 40, 40};

DemoRect flyer_cell(int k)
{
    return {64 * (k % 8), 60 + 80 * (k / 8), 64, 80};
}
DemoRect hatchling_cell(int k)
{
    return {18 * k, 220, 18, 36};
}

enum : uint8_t { PART_TORSO = 0, PART_LEGS = 1, PART_HEAD = 2, PART_HAND = 5 };

// A pose of the figure, from the model's origin (the placement): the torso's
// centre, the head's rise, the hand's place.
struct Pose {
    int16_t torso_y, head_y, hand_x, hand_y;
    uint16_t head_angle;
};

MddKeySpec key(const Pose& p, uint8_t frames)
{
    return {frames, frames,
            {{3, PART_LEGS, 70, int16_t(p.torso_y + 45), 0},
             {0, PART_TORSO, 70, p.torso_y, 0},
             {1, PART_HEAD, 70, int16_t(p.torso_y - p.head_y), p.head_angle},
             {2, PART_HAND, p.hand_x, p.hand_y, 0}}};
}

MddFileDesc body_set(const DemoPainter& painter)
{
    MddFileDesc d;
    const DemoRect parts[4] = {TORSO, HEAD, HAND, LEGS};
    for (int i = 0; i < 24; i++)
        d.cells.push_back(demo_cell(painter, parts[i < 4 ? i : 0]));
    for (int i = 0; i < 3; i++)
        d.cells.push_back(demo_cell(painter, {GLOW.x + 50 * i, GLOW.y, GLOW.w, GLOW.h}));
    d.cells.push_back(demo_cell(painter, STONE));
    d.cells.push_back(demo_cell(painter, CHARGED));

    // Sequence by use: 0 and 1 hover, 2 the swoop, 3 the carry, 4 the charge, 5
    // the throw (the block leaves at key 3), 6 the summons (keys 3.. held while it
    // climbs), 7 the death.
    const Pose hover[6] = {{70, 40, 96, 110, 0},  {72, 40, 98, 112, 0}, {74, 38, 96, 114, 0},
                           {72, 40, 94, 112, 0},  {70, 42, 96, 110, 0}, {68, 40, 98, 108, 0}};
    const Pose swoop[6] = {{70, 40, 96, 110, 0},  {76, 36, 90, 118, 10}, {80, 34, 80, 124, 20},
                           {84, 32, 72, 130, 20}, {80, 36, 74, 126, 10}, {72, 40, 90, 114, 0}};
    const Pose carry[6] = {{72, 40, 72, 128, 0}, {74, 40, 72, 130, 0}, {72, 40, 72, 128, 0},
                           {70, 40, 72, 126, 0}, {72, 40, 72, 128, 0}, {74, 40, 72, 130, 0}};
    const Pose throwing[6] = {{70, 40, 72, 128, 0},  {66, 44, 60, 90, 350}, {64, 46, 56, 60, 340},
                              {72, 38, 110, 100, 10}, {74, 38, 112, 116, 10}, {70, 40, 96, 110, 0}};
    const Pose summon[6] = {{70, 40, 96, 110, 0}, {66, 44, 100, 80, 350}, {62, 46, 104, 50, 340},
                            {62, 46, 104, 40, 340}, {62, 46, 104, 44, 340}, {66, 44, 100, 70, 350}};
    const Pose death[6] = {{70, 40, 96, 110, 0}, {90, 24, 90, 130, 40}, {90, 24, 90, 130, 40},
                           {90, 24, 90, 130, 40}, {90, 24, 90, 130, 40}, {90, 24, 90, 130, 40}};
    const Pose* by_sequence[8] = {hover, hover, swoop, carry, carry, throwing, summon, death};
    for (int s = 0; s < 8; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 6; k++)
            seq.keys.push_back(key(by_sequence[s][k], s == 6 && k >= 3 ? 60 : 10));
        d.sequences.push_back(seq);
    }
    return d;
}

MddFileDesc wing_set(const DemoPainter& painter)
{
    MddFileDesc d;
    d.cells.push_back(demo_cell(painter, WINGS));
    // 0 flapping, 3 folded back; 1 and 2 as 0.
    for (int s = 0; s < 4; s++) {
        MddSequenceSpec seq{true, {}};
        const uint16_t up = s == 3 ? 0 : 15, down = s == 3 ? 0 : 345;
        seq.keys.push_back({12, 12, {{0, 0, 70, int16_t(s == 3 ? 70 : 46), up}}});
        seq.keys.push_back({12, 12, {{0, 0, 70, int16_t(s == 3 ? 70 : 58), down}}});
        d.sequences.push_back(seq);
    }
    return d;
}

void paint_figures(const DemoPainter& p)
{
    p.blob(TORSO.x, TORSO.y, TORSO.w, TORSO.h, 120, 60, 150);
    p.blob(HEAD.x, HEAD.y, HEAD.w, HEAD.h, 150, 80, 170);
    p.rect(HEAD.x + 10, HEAD.y + 14, 6, 5, 255, 220, 60);  // eyes
    p.rect(HEAD.x + 24, HEAD.y + 14, 6, 5, 255, 220, 60);
    p.blob(HAND.x, HAND.y, HAND.w, HAND.h, 170, 110, 190);
    p.blob(LEGS.x, LEGS.y, LEGS.w, LEGS.h, 90, 50, 110);
    p.rect(WINGS.x, WINGS.y, WINGS.w, WINGS.h, 0, 0, 0, 0);
    for (int j = 0; j < WINGS.h; j++)
        for (int i = 0; i < WINGS.w; i++) {
            const float dx = std::fabs(float(i) - 56.0f) / 56.0f, dy = float(j) / float(WINGS.h);
            if (dy > 0.15f + 0.6f * (1.0f - dx) && dx > 0.2f)
                continue;
            if (dx > 0.25f && dy < 0.85f)
                p.put(WINGS.x + i, WINGS.y + j, 80, 40, uint8_t(100 + 60 * dx));
        }
    // The glow and puff cells: soft additive clouds, brighter at the core.
    for (int c = 0; c < 3; c++)
        for (int j = 0; j < GLOW.h; j++)
            for (int i = 0; i < GLOW.w; i++) {
                const float dx = float(i - 25) / 25.0f, dy = float(j - 30) / 30.0f;
                const float d = dx * dx + dy * dy + 0.1f * float(c) * std::sin(float(i + j));
                const float k = d < 0.0f ? 1.0f : d < 1.0f ? 1.0f - d : 0.0f;
                p.put(GLOW.x + 50 * c + i, GLOW.y + j, uint8_t(230 * k), uint8_t(200 * k), uint8_t(160 * k));
            }
    // The stones for the cells 27 and 28.
    p.rect(STONE.x, STONE.y, STONE.w, STONE.h, 110, 100, 90);
    p.rect(STONE.x + 2, STONE.y + 2, STONE.w - 4, 4, 150, 140, 120);
    p.rect(CHARGED.x, CHARGED.y, CHARGED.w, CHARGED.h, 230, 220, 140);
    p.rect(CHARGED.x + 2, CHARGED.y + 2, CHARGED.w - 4, 4, 255, 250, 200);

    // The flyer: a bird over its cells, the wings up or down by cell.
    for (int k = 0; k < 13; k++) {
        const DemoRect c = flyer_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        const bool perched = k == 0 || k >= 9;
        const int body_y = perched ? 30 : 36;
        p.blob(c.x + 16, c.y + body_y, 34, perched ? 40 : 24, 90, 130, 80);
        p.blob(c.x + 6, c.y + body_y - 4, 14, 12, 120, 160, 90);  // head, to the left
        p.rect(c.x + 2, c.y + body_y, 5, 3, 230, 200, 60);       // beak
        if (!perched) {
            const int lift = (k % 3) * 10;
            p.blob(c.x + 20, c.y + 10 + lift, 30, 20, 70, 110, 70);
        } else {
            p.rect(c.x + 30, c.y + 70, 4, 10, 200, 170, 60);  // legs
        }
        if (k == 12)
            p.rect(c.x + 10, c.y + 30, 10, 3, 250, 60, 60);
    }
    // The hatchlings: dark wisps, growing out of the egg in cells 0..7.
    for (int k = 0; k < 28; k++) {
        const DemoRect c = hatchling_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        const int h = k < 8 ? 8 + 3 * k : 30;
        p.blob(c.x + 1, c.y + c.h - h, 16, h, 60, 90, 200);
        p.rect(c.x + 4, c.y + c.h - h + 4, 3, 3, 230, 240, 255);
    }
}

// The texels the block reads by position: the stone and the charged stone side by
// side (42 x 40 at (712, 80) and (754, 80)) and the three trail pictures (50 x 64
// from (560, 80)).
void paint_fixed(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {712, 80, 84, 40});
    room.claim(DemoSheet::creatures, {560, 80, 150, 64});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    p.rect(712, 80, 42, 40, 110, 100, 90);
    p.rect(714, 82, 38, 4, 150, 140, 120);
    p.rect(754, 80, 42, 40, 230, 220, 140);
    p.rect(756, 82, 38, 4, 255, 250, 200);
    for (int f = 0; f < 3; f++)
        for (int j = 0; j < 64; j++)
            for (int i = 0; i < 50; i++) {
                const float dx = float(i - 25) / 25.0f, dy = float(j - 40) / (40.0f - 4.0f * float(f));
                const float d = dx * dx + dy * dy;
                const float k = d < 1.0f ? 1.0f - d : 0.0f;
                p.put(560 + 50 * f + i, 80 + j, uint8_t(255 * k), uint8_t(230 * k), uint8_t(120 * k));
            }
}

}  // namespace

void demo_room_winged_demon(DemoRoom& room)
{
    room.set(SET_BODY, body_set(room.creatures));
    room.set(SET_WINGS, wing_set(room.creatures));
    room.set(SET_FLYER, demo_still_set(room.creatures, 13, flyer_cell));
    room.set(SET_HATCHLING, demo_still_set(room.creatures, 28, hatchling_cell));
    if (room.creatures.painting())
        paint_figures(room.creatures);
    paint_fixed(room);

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    // Two shelves on the second screen, 80 pixels above its floor, under the
    // flyer's dive points at screen x 160 and 400.
    demo_roster_wall(r, 64 + 12, 36, 64 + 26, 38);
    demo_roster_wall(r, 64 + 36, 36, 64 + 50, 38);

    const uint16_t f = room.first_flag;
    // The demon: level 0, one drop of kind 1, 12 hit points, contact 4; blocks of
    // level 0 hurting 4 while falling and 6 when thrown. Home at (300, 200).
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_DEMON, {0, 1, 1, 12, 4, 0, 0, 4, 6}, 230, 130, f));
    // The flyer perched on the second screen's floor, facing left: level 2, 6 hit
    // points, contact 3, a brood limit of 6, hatchlings of level 0 with 20 hit points
    // and contact 2.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_FLYER, {0, 1, 1, 2, 6, 3, 0, 6, 0, 20, 2}, 640 + 540, 360, uint16_t(f + 1)));
}
