// The room of the shooters (field 9, room 6, two screens wide). The first screen:
// a marchosias walking the floor, firing its fans now and then, and a floating
// mask hovering above it. The second: a rusalii ring circling in the middle,
// whose actions set its ring flag (first + 1) to 2, so the members burst once one
// is struck down, and first + 2; and a killerrock high on the right with a
// 150 px trigger. Each defeat sets a flag of the block for good. The second
// look's room holds a marchosias in hell's colours.
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   marchosias (set 65)  torso 0, head 1, legs 2 and 3 (4..15 the torso again)
//                        from (0, 0), the shot's cells 16..18 of 20 x 10 at (100, 0);
//                        128 texels to the right the same in hell's colours
//                        (cell 25 of set 278)
//   mask (set 23)        cells 0..2 faces of 40 x 60 from (0, 64), the mouths
//                        3..5 of 40 x 20 at (120, 64), the spit 6 of 40 x 30 at (160, 64)
//   rusalii (set 95)     cells 0..15 of 40 x 46, 12 a row, from (0, 130); the
//                        shot's 16..18 of 20 x 20 beside the last of them
// and the killerrock's (set 37) six cells of 40 x 40, 3 a row, in the room's block
// of "02comenemy.png".
#include "support/demo/writers.h"

#include <cmath>
#include <vector>

namespace {

constexpr uint16_t MARCHOSIAS_SET = 65, MASK_SET = 23, RUSALII_SET = 95, KILLERROCK_SET = 37, HELL_SET = 278;
constexpr uint16_t TYPE_MASK = 41, TYPE_KILLERROCK = 59, TYPE_MARCHOSIAS = 83, TYPE_RUSALII = 120;
constexpr int HELL_DX = 128;
constexpr float PI = 3.14159265f;

using Box = DemoRect;

// The marchosias's parts, facing left (the torso's, the head's and the legs' cells).
constexpr Box TORSO = {0, 0, 44, 26};
constexpr Box HEAD = {44, 0, 24, 22};
constexpr Box LEG_FRONT = {68, 0, 10, 18};
constexpr Box LEG_BACK = {80, 0, 10, 18};
Box marchosias_shot(int k) { return {100, 12 * k, 20, 10}; }
Box mask_cell(int k)
{
    if (k <= 2)
        return {40 * k, 64, 40, 60};
    if (k <= 5)
        return {120, 64 + 20 * (k - 3), 40, 20};
    return {160, 64, 40, 30};
}
Box rusalii_cell(int k)
{
    if (k >= 16)
        return {160 + 24 * (k - 16), 176, 20, 20};
    return {40 * (k % 12), 130 + 46 * (k / 12), 40, 46};
}
Box rock_cell(int k) { return {40 * (k % 3), 40 * (k / 3), 40, 40}; }

// One key of the marchosias: the legs' lift, the head's raise and angle, the torso's drop.
struct Pose {
    int16_t front_lift, back_lift, head_y;
    uint16_t head_angle;
    int16_t drop;
};

MddKeySpec marchosias_key(const Pose& p, bool right, uint8_t duration)
{
    auto x = [right](int16_t v) { return int16_t(right ? 40 - v : v); };
    auto a = [right](uint16_t v) { return uint16_t(right && v ? 360 - v : v); };
    MddKeySpec k{duration, duration, {}};
    k.parts.push_back({3, 3, x(30), int16_t(32 - p.back_lift + p.drop), 0, right});
    k.parts.push_back({0, 0, x(22), int16_t(18 + p.drop), 0, right});
    k.parts.push_back({2, 2, x(12), int16_t(32 - p.front_lift + p.drop), 0, right});
    k.parts.push_back({1, 1, x(2), int16_t(p.head_y + p.drop), a(p.head_angle), right});
    return k;
}

MddFileDesc marchosias_file(const DemoPainter& p)
{
    MddFileDesc d;
    for (int k = 0; k < 16; k++)
        d.cells.push_back(demo_cell(p, k == 1 ? HEAD : k == 2 ? LEG_FRONT : k == 3 ? LEG_BACK : TORSO));
    for (int k = 0; k < 3; k++)
        d.cells.push_back(demo_cell(p, marchosias_shot(k)));
    const std::vector<Pose> walk = {{4, 0, 6, 0, 0}, {0, 0, 7, 0, 1}, {0, 4, 6, 0, 0}, {0, 0, 7, 0, 1}};
    const std::vector<Pose> turn = {{2, 2, 8, 0, 2}, {0, 0, 6, 0, 0}};
    // The fan: the head swings from behind over the top to the front and down.
    std::vector<Pose> fan_poses;
    for (int s = 0; s < 7; s++)
        fan_poses.push_back({0, 0, int16_t(6 - 8 * std::sin(float(s) * PI / 6.0f)), uint16_t((300 + 30 * s) % 360), 0});
    const std::vector<Pose> dying = {{0, 0, 14, 40, 6}, {0, 0, 20, 80, 12}};
    const std::vector<Pose>& fan = fan_poses;
    for (const std::vector<Pose>* use : {&walk, &turn, &fan, &dying})
        for (bool right : {false, true}) {
            MddSequenceSpec s{true, {}};
            for (const Pose& pose : *use)
                s.keys.push_back(marchosias_key(pose, right, 8));
            d.sequences.push_back(s);
        }
    return d;
}

// A soft glowing disc in a cell (drawn additively: black is nothing).
void glow(const DemoPainter& p, Box b, float cx, float cy, float rx, float ry, float r, float g, float bl)
{
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const float dx = (float(i) - cx) / rx, dy = (float(j) - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d >= 1.0f)
                continue;
            const float k = 1.0f - d;
            p.put(b.x + i, b.y + j, uint8_t(r * k), uint8_t(g * k), uint8_t(bl * k));
        }
}

void paint_marchosias(const DemoPainter& p, int dx, bool hell)
{
    auto moved = [dx](Box b) { return Box{b.x + dx, b.y, b.w, b.h}; };
    const uint8_t r = hell ? 200 : 90, g = hell ? 50 : 70, b = hell ? 40 : 130;
    p.blob(moved(TORSO).x, TORSO.y, TORSO.w, TORSO.h, r, g, b);
    const Box h = moved(HEAD);
    p.blob(h.x, h.y, h.w, h.h, uint8_t(r + 40), uint8_t(g + 40), uint8_t(b + 20));
    p.rect(h.x + 4, h.y + 6, 4, 4, 255, 230, 80);   // the eye, to the left
    p.rect(h.x + 1, h.y + 13, 8, 3, 60, 10, 10);    // the mouth
    p.rect(h.x + 16, h.y - 0, 3, 6, 230, 220, 200);  // a horn
    for (Box leg : {LEG_FRONT, LEG_BACK}) {
        const Box l = moved(leg);
        p.rect(l.x, l.y, l.w, l.h, uint8_t(r / 2), uint8_t(g / 2), uint8_t(b / 2));
        p.rect(l.x, l.y + l.h - 3, l.w, 3, 40, 30, 30);
    }
    for (int k = 0; k < 3; k++) {
        const Box s = moved(marchosias_shot(k));
        p.rect(s.x, s.y, s.w, s.h, 0, 0, 0, 0);
        glow(p, s, 10.0f, 5.0f, 10.0f - 2.0f * float(k), 5.0f, 255, hell ? 90 : 160, hell ? 60 : 255);
    }
}

void paint_mask(const DemoPainter& p)
{
    for (int k = 0; k <= 2; k++) {
        const Box c = mask_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        glow(p, c, 20.0f, 28.0f, 18.0f, 27.0f, 220, 200, 150);
        // The eyes: looking to the side in cell 2.
        const int look = k == 2 ? -4 : 0;
        p.rect(c.x + 9 + look, c.y + 18, 7, 5, 10, 10, 10);
        p.rect(c.x + 24 + look, c.y + 18, 7, 5, 10, 10, 10);
        p.rect(c.x + 14, c.y + 40, 12, 3, 90, 40, 40);
    }
    for (int k = 3; k <= 5; k++) {
        const Box c = mask_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        const float open = 3.0f + 3.0f * float(k - 3);
        glow(p, c, 20.0f, 10.0f, 8.0f + open, open, 255, 60, 40);
    }
    const Box s = mask_cell(6);
    p.rect(s.x, s.y, s.w, s.h, 0, 0, 0, 0);
    glow(p, s, 20.0f, 17.0f, 18.0f, 9.0f, 120, 255, 80);
}

void paint_rusalii(const DemoPainter& p)
{
    for (int k = 0; k < 16; k++) {
        const Box c = rusalii_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        // A maiden of light whose glow pulses over the 15 cells; 15 pale and wide.
        const float pulse = k == 15 ? 1.0f : 0.7f + 0.3f * std::cos(float(k) * 2.0f * PI / 15.0f);
        glow(p, c, 20.0f, 25.0f, k == 15 ? 19.0f : 12.0f, 20.0f, 120 * pulse, 200 * pulse, 255 * pulse);
        glow(p, c, 20.0f, 9.0f, 6.0f, 6.0f, 230 * pulse, 240 * pulse, 255 * pulse);
    }
    for (int k = 16; k < 19; k++) {
        const Box c = rusalii_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        glow(p, c, 10.0f, 10.0f, 6.0f + 2.0f * float(k - 16), 6.0f + 2.0f * float(k - 16), 200, 120, 255);
    }
}

void paint_rock(const DemoPainter& p)
{
    for (int k = 0; k < 6; k++) {
        const Box c = rock_cell(k);
        p.blob(c.x, c.y, c.w, c.h, 140, 130, 120);
        // A dark crack turning 60 degrees a cell as it rolls.
        const float a = float(k) * PI / 3.0f;
        for (int s = 0; s < 12; s++)
            p.rect(c.x + 20 + int(float(s) * std::cos(a)) - 1, c.y + 20 + int(float(s) * std::sin(a)) - 1, 3, 3, 50,
                   40, 40);
    }
}

}  // namespace

void demo_room_shooters(DemoRoom& room)
{
    if (room.creatures.painting()) {
        paint_marchosias(room.creatures, 0, false);
        paint_marchosias(room.creatures, HELL_DX, true);
        paint_mask(room.creatures);
        paint_rusalii(room.creatures);
    }
    if (room.enemy.painting())
        paint_rock(room.enemy);
    room.set(MARCHOSIAS_SET, marchosias_file(room.creatures));
    room.set_cells(HELL_SET, 25, {demo_cell(room.creatures, {TORSO.x + HELL_DX, TORSO.y, TORSO.w, TORSO.h})});
    room.set(MASK_SET, demo_still_set(room.creatures, 7, mask_cell));
    room.set(RUSALII_SET, demo_still_set(room.creatures, 19, rusalii_cell));
    room.set(KILLERROCK_SET, demo_still_set(room.enemy, 6, rock_cell));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    const uint16_t ring = uint16_t(f + 1);
    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    // Facing left, level 1, life 6, contact 2, shots of level 1 and 2 damage; coins.
    first.push_back(demo_placement_once(TYPE_MARCHOSIAS, {0, 1, 1, 0, 6, 2, 0, 1, 2}, 440, 400, f));
    // Level 0, life 4, contact 2, a spit every 120 frames of level 1 and 2 damage.
    first.push_back(demo_placement_once(TYPE_MASK, {0, 1, 4, 2, 120, 1, 2, 0}, 480, 160, uint16_t(f + 3)));

    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    // An ellipse of 120 x 60 turning 2 degrees a frame, members of 2 hit points;
    // its actions set the ring's flag to 2 (they burst) and first + 2.
    MapPlacementDesc rusalii =
        map_placement(TYPE_RUSALII, {120, 60, 1, 1, 2, 0, 0, int16_t(ring)}, 900 / 20, 300 / 20,
                      {{ring, 2, 0}, {uint16_t(f + 2), 1, 0}});
    rusalii.conds = {{uint16_t(f + 2), 0, 0}};
    second.push_back(rusalii);
    // Speed 1, a 150 px trigger, a fuse of 60 frames, the blast 30 frames after a
    // touch, life 3, contact 2, a blast of 4.
    second.push_back(demo_placement_once(TYPE_KILLERROCK, {1, 1, 150, 60, 30, 3, 2, 4}, 1180, 80, uint16_t(f + 4)));

    room.share_block(DemoLook::second);
    room.second_look->screens[1].placements.push_back(
        demo_placement_once(TYPE_MARCHOSIAS, {1, 1, 1, 0, 6, 2, 0, 1, 2}, 640 + 300, 400, uint16_t(f + 5)));
}
