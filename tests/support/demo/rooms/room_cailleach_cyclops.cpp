// The room of the cailleach and its spell, the keselanpatharan wisp, hun-dun and
// the cyclops (field 25, room 0, two screens wide). Floors at three heights in
// both screens: the ground, the room's ledge at y 280 and two high ledges at y
// 200. The first screen, where the passage's doorway lands a player: a wisp
// drifting over the ground. The second: a cailleach on the ground (its spots to
// glide to lie on all three heights; its spells reach a player anywhere on its
// screen), hun-dun sitting on the ground, making clones, and a cyclops walking
// toward it. The second look's room holds a cailleach. Each defeat sets a flag
// of the block for good.
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   cailleach (set 67)      11 cells of 40 x 40, six a row, from (0, 0); the same
//                           in hell's colours from (260, 60) (cell 29 of set 278)
//   hun-dun (set 64)        12 cells of 40 x 50, six a row, from (0, 84)
//   keselanpatharan (69)    cells 0..5 of 40 x 40 from (260, 0), cell 6 at (420, 200)
//   cyclops (set 93)        eight poses of 60 x 60 from (260, 140) and (0, 188):
//                           walking 0..9, turning 10 and 11, standing up 18 and 19
//                           (12..17 are drawn from fixed texels); the eye 20..26,
//                           20 x 20 from (260, 200), looking from left to right
// The texels the creatures read by position (the pillar and its shards, the
// wisp's particles, hun-dun's rings, the cyclops's flying-off eye and crumbling
// body) are claimed and painted where they read them; the cailleach's pillar
// and shards also shifted as its second look reads them.
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t CAILLEACH_SET = 67, WISP_SET = 69, HUN_DUN_SET = 64, CYCLOPS_SET = 93, HELL_SET = 278;
constexpr uint16_t HELL_CAILLEACH_CELL = 29;
constexpr uint16_t TYPE_HUN_DUN = 79, TYPE_CAILLEACH = 100, TYPE_WISP = 101, TYPE_CYCLOPS = 112;
constexpr int HELL_DX = 260, HELL_DY = 60;  // the second look's cells from the first's

struct Rgb {
    uint8_t r, g, b;
};

using Box = DemoRect;

Box cailleach_cell(int k) { return {40 * (k % 6), 40 * (k / 6), 40, 40}; }
Box hun_dun_cell(int k) { return {40 * (k % 6), 84 + 50 * (k / 6), 40, 50}; }
Box wisp_cell(int k) { return k < 6 ? Box{260 + 40 * k, 0, 40, 40} : Box{420, 200, 40, 40}; }
Box cyclops_pose(int i) { return i < 4 ? Box{260 + 60 * i, 140, 60, 60} : Box{60 * (i - 4), 188, 60, 60}; }
Box cyclops_cell(int k)
{
    if (k >= 20)
        return {260 + 20 * (k - 20), 200, 20, 20};
    if (k < 10)
        return cyclops_pose(k % 4);
    if (k < 12)
        return cyclops_pose(4 + k - 10);
    return cyclops_pose(k < 18 ? 0 : 6 + k - 18);
}
Box moved(Box b, int dx, int dy) { return {b.x + dx, b.y + dy, b.w, b.h}; }

// A soft glow in the box: brightest at the centre, fading to its rim.
void glow(const DemoPainter& p, Box b, Rgb c, float strength = 1.0f)
{
    const float cx = float(b.w) / 2.0f, cy = float(b.h) / 2.0f;
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const float dx = (float(i) + 0.5f - cx) / cx, dy = (float(j) + 0.5f - cy) / cy;
            const float d = dx * dx + dy * dy;
            if (d > 1.0f)
                continue;
            const float k = (1.0f - d) * strength;
            p.put(b.x + i, b.y + j, uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k), uint8_t(255 * std::fmin(k * 1.5f, 1.0f)));
        }
}

// An oval band inside the box (a glow ring), leaving out the texels in `skip`.
void ring(const DemoPainter& p, Box b, Rgb c, Box skip = {0, 0, 0, 0})
{
    const float cx = float(b.w) / 2.0f, cy = float(b.h) / 2.0f;
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const int x = b.x + i, y = b.y + j;
            if (x >= skip.x && x < skip.x + skip.w && y >= skip.y && y < skip.y + skip.h)
                continue;
            const float dx = (float(i) + 0.5f - cx) / cx, dy = (float(j) + 0.5f - cy) / cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float k = d > 1.0f ? 0.0f : std::fmax(0.0f, 1.0f - std::fabs(d - 0.8f) * 5.0f);
            p.put(x, y, uint8_t(c.r * k), uint8_t(c.g * k), uint8_t(c.b * k), uint8_t(255 * k));
        }
}

// The cailleach, drawn additively: a hooded crone of light. 0..4 gathering out of
// a glimmer, 4 whole, 5 casting (a raised hand with a light), 6..9 the glide (a
// streak with its tail), 10 fallen.
void cailleach(const DemoPainter& p, Box b, int k, Rgb robe, Rgb light)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (k <= 5) {
        const float s = k <= 4 ? 0.2f + 0.2f * float(k) : 1.0f;
        glow(p, {b.x + 8, b.y + 12, 24, 28}, robe, s);          // the robe
        glow(p, {b.x + 12, b.y + 2, 16, 16}, robe, s);          // the hood
        p.rect(b.x + 16, b.y + 8, 3, 2, uint8_t(light.r * s), uint8_t(light.g * s), uint8_t(light.b * s));
        if (k == 5)
            glow(p, {b.x + 2, b.y + 2, 12, 12}, light);
    } else if (k <= 9) {
        const int tail = 6 * (k - 5);
        glow(p, {b.x + 4, b.y + 10, 16, 20}, robe);
        glow(p, {b.x + 14, b.y + 14, 12 + tail / 2, 12}, robe, 0.5f);
    } else {
        glow(p, {b.x + 4, b.y + 28, 32, 12}, robe, 0.6f);
    }
}

// The pillar (blend 2): base 40 x 60 at (360, 190), middle and top 40 x 40 at (320,
// 210) and (280, 210), all standing upright; the shards' 20 x 20 pieces from
// (220, 210), three columns by two rows. Shifted by (dx, dy) for the second look.
void pillar(const DemoPainter& p, int dx, int dy, Rgb stone, Rgb edge)
{
    auto column = [&](Box b, bool point) {
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        for (int j = 0; j < b.h; j++) {
            const int half = point ? std::min(16, 4 + j) : 16 - (j % 13 == 0 ? 2 : 0);
            for (int i = 20 - half; i < 20 + half; i++) {
                const bool rim = i == 20 - half || i == 20 + half - 1;
                const Rgb c = rim ? edge : stone;
                const uint8_t shade = uint8_t(160 + 60 * (i - 20 + half) / (2 * half));
                p.put(b.x + i, b.y + j, uint8_t(c.r * shade / 220), uint8_t(c.g * shade / 220),
                      uint8_t(c.b * shade / 220));
            }
        }
    };
    column({360 + dx, 190 + dy, 40, 60}, false);
    column({320 + dx, 210 + dy, 40, 40}, false);
    column({280 + dx, 210 + dy, 40, 40}, true);
    for (int row = 0; row < 2; row++)
        for (int col = 0; col < 3; col++) {
            const Box s = {220 + dx + 20 * col, 210 + dy + 20 * row, 20, 20};
            p.rect(s.x, s.y, s.w, s.h, 0, 0, 0, 0);
            // A jagged splinter, a different one in each piece.
            for (int j = 3; j < 17; j++) {
                const int w = 3 + (j * (col + 2) + row * 5) % 9;
                p.rect(s.x + 10 - w / 2, s.y + j, w, 1, stone.r, stone.g, stone.b);
            }
        }
}

// Hun-dun: 0..3 a glowing blob breathing, 4..7 the paler clone, 8..11 the blob
// risen out of the floor by a quarter each (11 whole, drawn from the bottom up).
void hun_dun(const DemoPainter& p, Box b, int k)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const bool clone = k >= 4 && k <= 7;
    const Rgb c = clone ? Rgb{120, 220, 255} : Rgb{255, 170, 60};
    if (k < 8) {
        const int breathe = k % 4 == 1 || k % 4 == 3 ? 2 : k % 4 == 2 ? 4 : 0;
        glow(p, {b.x + 2 - breathe / 2, b.y + 10 - breathe, 36 + breathe, 40 + breathe}, c);
        p.rect(b.x + 12, b.y + 24, 4, 4, 255, 255, 255);
        p.rect(b.x + 24, b.y + 24, 4, 4, 255, 255, 255);
        return;
    }
    const int shown = 40 * (k - 7) / 4;
    glow(p, {b.x + 2, b.y + 50 - shown, 36, shown}, c);
}

// The wisp, drawn additively: a small flame flickering through its seven cells.
void wisp(const DemoPainter& p, Box b, int k)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int lean = (k % 3) - 1;
    glow(p, {b.x + 10, b.y + 14, 20, 20}, {140, 255, 200});
    glow(p, {b.x + 14 + 2 * lean, b.y + 4 + k % 2 * 2, 12, 16}, {200, 255, 230}, 0.8f);
}

// The cyclops, facing left: a green body on two legs with one great eye near its
// top left (at (12, 6) as the eye flies off from it). Poses 0..3 stepping, 4 and
// 5 turning (the eye toward the front), 6 and 7 rising from a crouch.
void cyclops(const DemoPainter& p, Box b, int pose)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const Rgb skin = {80, 160, 70};
    const int crouch = pose == 6 ? 16 : pose == 7 ? 8 : 0;
    p.blob(b.x + 10, b.y + 4 + crouch, 40, 40 - crouch / 2, skin.r, skin.g, skin.b);
    const int stride = pose < 4 ? (pose % 2 == 0 ? 0 : pose == 1 ? 5 : -5) : 0;
    p.rect(b.x + 18 + stride, b.y + 44, 8, 16, 60, 120, 50);
    p.rect(b.x + 34 - stride, b.y + 44, 8, 16, 60, 120, 50);
    const int eye_x = pose == 4 || pose == 5 ? 20 : 12;
    p.blob(b.x + eye_x, b.y + 6 + crouch, 20, 20, 250, 250, 240);
    p.blob(b.x + eye_x + (pose == 4 || pose == 5 ? 6 : 2), b.y + 12 + crouch, 8, 8, 200, 40, 40);
}

// The flying eye, its pupil from left (0) to right (6).
void eye(const DemoPainter& p, Box b, int look)
{
    p.blob(b.x, b.y, b.w, b.h, 250, 250, 240);
    p.blob(b.x + 2 + look * (b.w - 10) / 6, b.y + 6, 8, 8, 200, 40, 40);
}

void paint(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    for (int k = 0; k < 11; k++) {
        cailleach(p, cailleach_cell(k), k, {150, 200, 255}, {255, 255, 200});
        cailleach(p, moved(cailleach_cell(k), HELL_DX, HELL_DY), k, {255, 110, 70}, {255, 230, 120});
    }
    for (int k = 0; k < 12; k++)
        hun_dun(p, hun_dun_cell(k), k);
    for (int k = 0; k < 7; k++)
        wisp(p, wisp_cell(k), k);
    for (int i = 0; i < 8; i++)
        cyclops(p, cyclops_pose(i), i);
    for (int k = 20; k < 27; k++)
        eye(p, cyclops_cell(k), k - 20);
}

// The texels read by position, claimed on the whole creature picture: the
// pillar and its shards (here and, shifted, on the second look's picture), the
// wisp's particles, hun-dun's rings and the cyclops's eye as it leaves and
// re-forms and its body as it crumbles.
constexpr DemoRect PILLAR = {220, 210, 140, 40}, PILLAR_BASE = {360, 190, 40, 60}, MOTES = {340, 120, 60, 40},
                   LAST_MOTE = {400, 120, 20, 20}, RINGS[2] = {{0, 0, 40, 50}, {160, 0, 40, 50}},
                   EYES[2] = {{440, 220, 20, 20}, {520, 220, 20, 20}}, CRUMBLING = {120, 310, 240, 60},
                   CRUMBLED = {360, 308, 60, 60};

void paint_fixed(const DemoRoom& room)
{
    for (DemoRect r : {PILLAR, PILLAR_BASE, MOTES, LAST_MOTE, RINGS[0], RINGS[1], EYES[0], EYES[1], CRUMBLING, CRUMBLED})
        room.claim(DemoSheet::creatures, r);
    for (DemoRect r : {PILLAR, PILLAR_BASE})
        room.claim(DemoSheet::creatures, moved(r, HELL_DX, HELL_DY), DemoLook::second);
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    pillar(p, 0, 0, {170, 190, 230}, {240, 250, 255});
    pillar(room.picture(DemoSheet::creatures, DemoLook::second), HELL_DX, HELL_DY, {200, 90, 60}, {255, 200, 120});
    // The wisp's particles: seven 20 x 20 motes from (340, 120).
    const Box motes[7] = {{340, 120, 20, 20}, {340, 140, 20, 20}, {360, 120, 20, 20}, {360, 140, 20, 20},
                          {380, 120, 20, 20}, {380, 140, 20, 20}, {400, 120, 20, 20}};
    for (const Box& m : motes) {
        p.rect(m.x, m.y, m.w, m.h, 0, 0, 0, 0);
        glow(p, {m.x + 4, m.y + 4, 12, 12}, {160, 255, 210});
    }
    // Hun-dun's two rings, 40 x 50 at (0, 0) and (160, 0).
    ring(p, RINGS[0], {255, 190, 90});
    ring(p, RINGS[1], {140, 230, 255});
    // The cyclops's eye as it leaves and re-forms: looking right and left.
    eye(p, EYES[1], 6);
    eye(p, EYES[0], 0);
    // The body crumbling from the top (cells 12..15, 60 apart), then its lower
    // part (cell 16, 40 high) and its feet (cell 17, 20 high).
    for (int k = 0; k < 4; k++) {
        const Box b = {CRUMBLING.x + 60 * k, CRUMBLING.y, 60, 60};
        cyclops(p, b, 0);
        p.rect(b.x, b.y, b.w, 4 + 8 * k, 0, 0, 0, 0);
        for (int j = 4 + 8 * k; j < 12 + 8 * k; j++)
            for (int i = (j + k) % 3; i < b.w; i += 3)
                p.put(b.x + i, b.y + j, 0, 0, 0, 0);
    }
    p.rect(CRUMBLED.x, CRUMBLED.y, CRUMBLED.w, CRUMBLED.h, 0, 0, 0, 0);
    p.blob(CRUMBLED.x + 10, CRUMBLED.y + 4, 40, 24, 80, 160, 70);  // the lower body
    p.rect(CRUMBLED.x + 18, CRUMBLED.y + 24, 8, 16, 60, 120, 50);
    p.rect(CRUMBLED.x + 34, CRUMBLED.y + 24, 8, 16, 60, 120, 50);
    p.rect(CRUMBLED.x + 14, CRUMBLED.y + 50, 14, 10, 60, 120, 50);  // the feet
    p.rect(CRUMBLED.x + 32, CRUMBLED.y + 50, 14, 10, 60, 120, 50);
}

}  // namespace

void demo_room_cailleach_cyclops(DemoRoom& room)
{
    paint(room);
    paint_fixed(room);
    room.set(CAILLEACH_SET, demo_still_set(room.creatures, 11, cailleach_cell));
    room.set(HUN_DUN_SET, demo_still_set(room.creatures, 12, hun_dun_cell));
    room.set(WISP_SET, demo_still_set(room.creatures, 7, wisp_cell));
    room.set(CYCLOPS_SET, demo_still_set(room.creatures, 27, cyclops_cell));
    room.set_cells(HELL_SET, HELL_CAILLEACH_CELL,
                   {demo_cell(room.creatures, moved(cailleach_cell(0), HELL_DX, HELL_DY))});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    // The high ledges at y 200: over the left of the first screen and the right
    // of the second (cells of 10 pixels).
    demo_roster_wall(r, 10, 20, 30, 22);
    demo_roster_wall(r, 100, 20, 122, 22);

    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    // Drifting right at strength 0, 2 hit points.
    first.push_back(demo_placement_once(TYPE_WISP, {1, 1, 0, 2, 2, 0}, 360, 220, uint16_t(f + 1)));

    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    // p0 facing, p1 drop kind, p2 speed level, p3 life, p4 contact damage, p5 the
    // drop's flag, p6 the pillar's growth level, p7 its damage.
    second.push_back(demo_placement_once(TYPE_CAILLEACH, {0, 1, 0, 3, 2, 0, 1, 2}, 940, 400, f));
    // Two clones on its own, 3 hit points (and clones), 1 for each clone.
    second.push_back(demo_placement_once(TYPE_HUN_DUN, {0, 1, 2, 3, 2, 0, 1, 1}, 780, 400, uint16_t(f + 2)));
    // Walking left at level 2, a guard of 3, flight level 1, an eye of 3 hit points.
    second.push_back(demo_placement_once(TYPE_CYCLOPS, {0, 1, 2, 3, 3, 0, 1, 3}, 1080, 380, uint16_t(f + 3)));

    room.share_block(DemoLook::second);
    room.second_look->screens[1].placements.push_back(
        demo_placement_once(TYPE_CAILLEACH, {1, 1, 0, 3, 2, 0, 1, 2}, 640 + 220, 400, uint16_t(f + 4)));
}
