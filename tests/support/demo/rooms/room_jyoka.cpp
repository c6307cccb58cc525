// The room of jyoka, senounoshi and kakouju (field 9, room 4, two screens wide).
// The first screen: the jyoka hanging from the screen's top on its rope neck.
// The second: eight senounoshi of the three sizes and a kakouju on a floor with a strip of liquid
// (area code 15) and under a low ceiling. Each defeat sets a flag of the block
// for good. The second look's room holds a senounoshi.
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   jyoka head (set 135)  skull 120 x 100 at (0, 0), jaw 100 x 40 at (120, 0), the
//                         glowing throat (part id 12) 48 x 40 at (120, 40)
//   jyoka body (set 134)  the rope's segment and its mount, 40 x 40 at (230, 0) and
//                         (270, 0); fireballs 19..22, 40 x 40 from (310, 0); flame
//                         links 23..36 from four cells of 64 wide at (170..426, 40..100)
//   senounoshi (set 61)   four cells of 100 x 56 from (0, 100); 56 texels lower the
//                         same in the second look's colours (cell 30 of set 278)
//   kakouju (set 40)      four cells of 40 x 40 from (0, 212), the fire's four
//                         20 x 20 from (160, 212)
// The senounoshi's beam and the kakouju's burning flames are read from fixed
// texels of the creature picture, painted here.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t HEAD_SET = 135, BODY_SET = 134, SENOUNOSHI_SET = 61, KAKOUJU_SET = 40, SECOND_LOOK_SET = 278;
constexpr uint16_t TYPE_KAKOUJU = 62, TYPE_SENOUNOSHI = 76, TYPE_JYOKA = 123;
constexpr uint16_t SECOND_LOOK_CELL = 30;
constexpr int SECOND_LOOK_DY = 56;
constexpr uint8_t CELL_LIQUID = 15;
constexpr uint16_t TILE_WATER = 60 | 1 << 11;  // its animated water

constexpr DemoRect SKULL = {0, 0, 120, 100}, JAW = {120, 0, 100, 40}, THROAT = {120, 40, 48, 40};
constexpr DemoRect SEGMENT = {230, 0, 40, 40}, MOUNT = {270, 0, 40, 40};
constexpr DemoRect FLAME_SMALL = {170, 76, 64, 24}, FLAME_MEDIUM = {234, 64, 64, 36};
constexpr DemoRect FLAME_FULL[2] = {{298, 40, 64, 60}, {362, 40, 64, 60}};
DemoRect fireball_cell(int k) { return {310 + 40 * k, 0, 40, 40}; }
DemoRect senounoshi_cell(int k) { return {100 * k, 100, 100, 56}; }
DemoRect kakouju_cell(int k) { return k < 4 ? DemoRect{40 * k, 212, 40, 40} : DemoRect{160 + 20 * (k - 4), 212, 20, 20}; }

enum : uint8_t { PART_SKULL = 0, PART_JAW = 1, PART_THROAT = 12 };

// The head in its 320-wide frame (reference point (160, 100)): tilted by `tilt`
// degrees, the jaw dropped by `open`.
MddKeySpec head_key(int tilt, int open, uint8_t duration)
{
    const uint16_t a = uint16_t(tilt < 0 ? 360 + tilt : tilt);
    const int16_t sway = int16_t(tilt / 2);
    MddKeySpec k{duration, duration, {}};
    k.parts.push_back({1, PART_JAW, int16_t(160 + sway), int16_t(178 + open), a});
    k.parts.push_back({2, PART_THROAT, int16_t(160 + sway), int16_t(172 + open / 2), 0});
    k.parts.push_back({0, PART_SKULL, int16_t(160 + sway / 2), 138, a});
    return k;
}

MddFileDesc head_file(const DemoRoom& room)
{
    MddFileDesc d;
    d.cells = {demo_cell(room.creatures, SKULL), demo_cell(room.creatures, JAW), demo_cell(room.creatures, THROAT)};
    // Keys 0..4: the swing's poses (4 swinging right, 1 and 3 the turns); the
    // attacks open the jaw at key 1.
    const int tilt[5] = {0, 10, 0, -10, -14};
    for (int s = 0; s < 4; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < 5; k++) {
            const int open = s >= 2 && k == 1 ? 24 : s >= 2 && k == 0 ? 10 : 0;
            seq.keys.push_back(head_key(s >= 2 ? 0 : tilt[k], open, s >= 2 ? 10 : 8));
        }
        d.sequences.push_back(seq);
    }
    return d;
}

MddFileDesc body_file(const DemoRoom& room)
{
    MddFileDesc d;
    d.cells.push_back(demo_cell(room.creatures, MOUNT));
    for (int i = 1; i < 19; i++)
        d.cells.push_back(demo_cell(room.creatures, SEGMENT));
    for (int k = 0; k < 4; k++)
        d.cells.push_back(demo_cell(room.creatures, fireball_cell(k)));
    // Links 23..28 (variant 0) and 29..34 (variant 1): small, medium, then full;
    // 35 and 36 the held cells.
    const DemoRect link[14] = {FLAME_SMALL,   FLAME_MEDIUM,  FLAME_FULL[0], FLAME_FULL[1], FLAME_FULL[0],
                          FLAME_FULL[1], FLAME_SMALL,   FLAME_MEDIUM,  FLAME_FULL[1], FLAME_FULL[0],
                          FLAME_FULL[1], FLAME_FULL[0], FLAME_FULL[1], FLAME_FULL[0]};
    for (const DemoRect& b : link)
        d.cells.push_back(demo_cell(room.creatures, b));
    // The rope hangs straight down from its root (250, 24), a joint every 20 pixels.
    MddKeySpec key{1, 0, {}};
    for (int j = 0; j < 10; j++)
        key.parts.push_back({uint16_t(j == 0 ? 0 : 1), uint8_t(j), 250, int16_t(24 + 20 * j), 0});
    d.sequences.push_back({true, {key}});
    return d;
}

// Senounoshi: cells 0..5 walk (two cells by turns), 6..8 turn, 9 defeated.
DemoRect senounoshi_use(int c) { return senounoshi_cell(c < 6 ? c % 2 : c < 9 ? 2 : 3); }
// Kakouju: cells 0..5 walk, 6 turn, 7 defeated, 8..11 the fire.
DemoRect kakouju_use(int c) { return kakouju_cell(c < 6 ? c % 2 : c - 4); }

// A glow filling the box: hot in its middle, dark at its rim.
void glow(const DemoPainter& p, DemoRect b, float r, float g, float bl, float cx = 0.5f, float cy = 0.5f)
{
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const float dx = (float(i) / float(b.w) - cx) * 2.0f, dy = (float(j) / float(b.h) - cy) * 2.0f;
            const float d = dx * dx + dy * dy;
            const float k = d < 1.0f ? 1.0f - d : 0.0f;
            p.put(b.x + i, b.y + j, uint8_t(r * k), uint8_t(g * k * k), uint8_t(bl * k * k * k));
        }
}

// A flame standing on the bottom of its box, narrowing upward.
void flame(const DemoPainter& p, DemoRect b, float lick)
{
    for (int j = 0; j < b.h; j++)
        for (int i = 0; i < b.w; i++) {
            const float up = 1.0f - float(j) / float(b.h);  // 0 at the bottom
            const float half = 0.5f * (1.0f - 0.8f * up) + 0.05f * std::sin(float(j) * lick);
            const float dx = std::fabs(float(i) / float(b.w) - 0.5f);
            const float k = dx < half ? (1.0f - dx / half) * (1.0f - 0.6f * up) : 0.0f;
            p.put(b.x + i, b.y + j, uint8_t(255 * k), uint8_t(200 * k * k), uint8_t(80 * k * k * k));
        }
}

// A walker figure in a box: a body oval, a head to the left, legs by `step`.
void walker(const DemoPainter& p, DemoRect b, uint8_t r, uint8_t g, uint8_t bl, int step, bool down = false)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int leg = b.h / 5;
    if (down) {
        p.blob(b.x, b.y + b.h / 2, b.w, b.h / 2, r, g, bl);
        return;
    }
    p.blob(b.x + b.w / 6, b.y + b.h / 6, b.w * 2 / 3, b.h * 3 / 5, r, g, bl);
    p.blob(b.x, b.y + b.h / 8, b.w / 3, b.h / 3, uint8_t(r * 3 / 4), uint8_t(g * 3 / 4), uint8_t(bl * 3 / 4));
    p.rect(b.x + b.w / 6 + b.w / 10, b.y + b.h / 6 + b.h / 8, 3, 3, 250, 240, 120);  // an eye
    for (int l = 0; l < 2; l++) {
        const int lx = b.x + b.w / 3 + l * b.w / 3 + (l ? step : -step) * b.w / 20;
        p.rect(lx, b.y + b.h - leg, b.w / 10 + 1, leg, uint8_t(r / 2), uint8_t(g / 2), uint8_t(bl / 2));
    }
}

void paint(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    p.blob(SKULL.x, SKULL.y, SKULL.w, SKULL.h, 90, 150, 110);
    p.rect(SKULL.x + 24, SKULL.y + 40, 14, 10, 255, 230, 60);  // the eyes
    p.rect(SKULL.x + 82, SKULL.y + 40, 14, 10, 255, 230, 60);
    p.blob(JAW.x, JAW.y, JAW.w, JAW.h, 70, 120, 90);
    glow(p, THROAT, 255, 170, 60);
    p.blob(SEGMENT.x, SEGMENT.y, SEGMENT.w, SEGMENT.h, 80, 130, 100);
    p.rect(SEGMENT.x + 8, SEGMENT.y + 18, 24, 4, 50, 90, 70);  // a scale's ridge
    p.blob(MOUNT.x, MOUNT.y, MOUNT.w, MOUNT.h, 110, 100, 90);
    for (int k = 0; k < 4; k++)
        glow(p, fireball_cell(k), 255, 200 - 20 * float(k), 90, 0.5f + 0.05f * float(k % 2), 0.5f - 0.05f * float(k / 2));
    flame(p, FLAME_SMALL, 0.4f);
    flame(p, FLAME_MEDIUM, 0.3f);
    flame(p, FLAME_FULL[0], 0.2f);
    flame(p, FLAME_FULL[1], 0.27f);
    for (int dy : {0, SECOND_LOOK_DY}) {
        // The second look in darker, redder colours.
        const uint8_t r = dy ? 170 : 120, g = dy ? 60 : 110, b = dy ? 60 : 170;
        for (int c = 0; c < 4; c++) {
            DemoRect s = senounoshi_cell(c);
            s.y += dy;
            walker(p, s, r, g, b, c == 0 ? 1 : c == 1 ? -1 : 0, c == 3);
        }
    }
    for (int c = 0; c < 4; c++)
        walker(p, kakouju_cell(c), 160, 110, 60, c == 0 ? 1 : c == 1 ? -1 : 0, c == 3);
    for (int c = 4; c < 8; c++)
        glow(p, kakouju_cell(c), 255, 160, 40);
}

// The fixed texels: the kakouju's burning side flames (20 x 20 from (320, 76))
// and cores (20 x 26 from (320, 50)), four frames side by side; the senounoshi's
// beam rows (40 x 40 from (420, 120)) and its two start pieces (20 x 40 from
// (460, 120)), and on the second look's picture the beam as its second look
// reads it, SECOND_LOOK_DY lower.
constexpr DemoRect FLAMES = {320, 50, 80, 46}, BEAM = {420, 120, 80, 40};

void paint_beam(const DemoPainter& p, int dy, float violet)
{
    for (int j = 0; j < 40; j++)
        for (int i = 0; i < 80; i++) {
            const float wave = 0.5f + 0.5f * std::sin(float(i) * 0.3f + float(j % 20) * 0.2f);
            const float row = 1.0f - std::fabs(float(j % 20) - 10.0f) / 10.0f;
            const float k = row * (0.4f + 0.6f * wave) * (i >= 40 ? 1.2f : 1.0f);
            p.put(BEAM.x + i, BEAM.y + dy + j, uint8_t(std::fmin(200 * k, 255.0f)),
                  uint8_t(std::fmin(90 * k * violet, 255.0f)), uint8_t(std::fmin(255 * k * violet, 255.0f)));
        }
}

void paint_fixed(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, FLAMES);
    room.claim(DemoSheet::creatures, BEAM);
    room.claim(DemoSheet::creatures, {BEAM.x, BEAM.y + SECOND_LOOK_DY, BEAM.w, BEAM.h}, DemoLook::second);
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    for (int f = 0; f < 4; f++) {
        flame(p, {320 + 20 * f, 76, 20, 20}, 0.5f + 0.1f * float(f));
        flame(p, {320 + 20 * f, 50, 20, 26}, 0.4f + 0.1f * float(f));
    }
    // The beam: violet bands that run along the rows; redder in the second look.
    paint_beam(p, 0, 1.0f);
    paint_beam(room.picture(DemoSheet::creatures, DemoLook::second), SECOND_LOOK_DY, 0.4f);
}

}  // namespace

void demo_room_jyoka(DemoRoom& room)
{
    paint(room);
    paint_fixed(room);
    room.share_block(DemoLook::second);
    room.set(HEAD_SET, head_file(room));
    room.set(BODY_SET, body_file(room));
    room.set(SENOUNOSHI_SET, demo_still_set(room.creatures, 10, senounoshi_use));
    room.set(KAKOUJU_SET, demo_still_set(room.creatures, 12, kakouju_use));
    DemoRect hell = senounoshi_cell(0);
    hell.y += SECOND_LOOK_DY;
    room.set_cells(SECOND_LOOK_SET, SECOND_LOOK_CELL, {demo_cell(room.creatures, hell)});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    // Open: the floor only, no ledge, ramp or torch inside the screens.
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    // The second screen: a low ceiling over its left half and a strip of liquid
    // two cells deep on the floor under the kakouju's start.
    demo_roster_wall(r, 66, 30, 96, 32);
    map_fill_cells(r, 100, 42, 112, 44, CELL_LIQUID);
    map_fill_tiles(r.layers[r.main_layer], 0, 50, 21, 56, 22, TILE_WATER);

    const uint16_t f = room.first_flag;
    // Hanging from the top of the second screen, right of its low ceiling (its
    // fireballs would reach the first screen's landing, where the balance
    // room's doorway lets a player in): level 1, 12 hit points (phase 3 below 9,
    // phase 4 below 4), contact 4, slow fireballs (level 0) of 3, flames of 4. p0
    // and p1 the first drop, p5 the second's.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_JYOKA, {2, 3, 1, 12, 4, 10, 0, 3, 0, 4}, 640 + 360, 0, f));
    // Eight senounoshi (the sizes are drawn at their creation: started in this
    // screen, the last one made is a large one): facing, drop kind, level 1, life 3,
    // contact 2, -, drain every 20 frames, 1 point.
    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    const struct {
        int16_t facing;
        int x;
    } walkers[8] = {{0, 760}, {1, 880}, {0, 1140}, {1, 660}, {0, 1200}, {0, 1020}, {1, 700}, {0, 1180}};
    for (int k = 0; k < 8; k++)
        second.push_back(demo_placement_once(TYPE_SENOUNOSHI, {walkers[k].facing, 1, 1, 3, 2, 0, 20, 1}, walkers[k].x, 380,
                              uint16_t(f + 1 + k)));
    // Kakouju walking left through the liquid: level 1, a fire check every 41
    // walked frames, life 3, contact 3, fires of 2 burning 240 frames.
    second.push_back(demo_placement_once(TYPE_KAKOUJU, {0, 1, 1, 40, 3, 3, 5, 2, 240, 0}, 1100, 400, uint16_t(f + 9)));

    // Setting off to the right, its back to the doorway a player arrives by: the
    // large size beams along the floor at a player in front of it.
    room.second_look->screens[0].placements.push_back(
        demo_placement_once(TYPE_SENOUNOSHI, {1, 1, 1, 3, 2, 0, 20, 1}, 400, 380, uint16_t(f + 10)));
}
