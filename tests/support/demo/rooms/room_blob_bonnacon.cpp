// The room of the blob ambusher, the bonnacon, the fire jets and the gyojin
// (field 8, room 4, two screens wide). The first screen: a blob hidden under a
// low ledge with its arm downward, a second that starts with a search from a
// screen point, a low pillar a searching blob meets when the player stands at
// its right side (it settles there with its arm rightward), a fire jet in the
// left wall blowing right and one in the floor blowing up. The second: a bonnacon on the long floor firing volleys of five,
// a walking gyojin and a spitting one, a jet blowing down from a ceiling block
// and one blowing left out of the right wall; the four jets on staggered
// timings. Each defeat sets a flag of the block for good.
//
// Their cells lie in the room's block of the creature picture (block coordinates):
//   gyojin (set 30)      cells 0..6 of 40 x 40 from (0, 0)
//   bonnacon (set 57)    cells 0..14 of 50 x 50, 10 a row, from (0, 40); the
//                        shot's 15 and 16 of 20 x 20 at (370, 90)
//   blob (set 45)        cells 0..4 of 20 x 40 from (260, 90)
//   gyojinsama (set 31)  the bubble's 7 and 8 of 20 x 20 at (420, 90); cells
//                        0..6 of 40 x 40 from (160, 180)
//   fire (set 41)        cells 0..7 of 80 x 40, 6 a row, from (0, 140)
// The blob's base and arm and the bonnacon's puff lie at the texels the
// creatures read them from, on the second area picture.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t GYOJIN_SET = 30, GYOJINSAMA_SET = 31, FIRE_SET = 41, BLOB_SET = 45, BONNACON_SET = 57;
constexpr uint16_t TYPE_GYOJIN = 53, TYPE_FIRE = 63, TYPE_BLOB = 68, TYPE_BONNACON = 72;

using Box = DemoRect;

Box gyojin_cell(int k) { return {40 * k, 0, 40, 40}; }
Box bonnacon_cell(int k)
{
    if (k >= 15)
        return {370 + 20 * (k - 15), 90, 20, 20};
    return {50 * (k % 10), 40 + 50 * (k / 10), 50, 50};
}
Box blob_cell(int k) { return {260 + 20 * k, 90, 20, 40}; }
Box gyojinsama_cell(int k)
{
    if (k >= 7)
        return {420 + 20 * (k - 7), 90, 20, 20};
    return {160 + 40 * k, 180, 40, 40};
}
Box fire_cell(int k) { return {80 * (k % 6), 140 + 40 * (k / 6), 80, 40}; }

struct Rgb {
    uint8_t r, g, b;
};

// A soft disc (for the additive pictures: black is nothing).
void glow(const DemoPainter& p, int x, int y, int w, int h, float cx, float cy, float rx, float ry, Rgb c)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            const float dx = (float(i) + 0.5f - cx) / rx, dy = (float(j) + 0.5f - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d >= 1.0f)
                continue;
            const float k = 1.0f - d;
            p.put(x + i, y + j, uint8_t(float(c.r) * k), uint8_t(float(c.g) * k), uint8_t(float(c.b) * k));
        }
}

// A fish-man facing left: body, head with an eye and a mouth, legs by the step.
void fish_man(const DemoPainter& p, Box c, Rgb skin, int step, bool mouth_open, bool front, bool dead)
{
    p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
    const Rgb s = dead ? Rgb{150, 150, 160} : skin;
    p.blob(c.x + 10, c.y + 12, 22, 20, s.r, s.g, s.b);  // body
    p.blob(c.x + 5, c.y + 1, 20, 15, uint8_t(s.r + 20), uint8_t(s.g + 20), uint8_t(s.b + 20));  // head
    if (!front) {
        p.rect(c.x + 8, c.y + 5, 3, 3, 250, 250, 120);  // the eye
        p.rect(c.x + 5, c.y + 10, mouth_open ? 7 : 5, mouth_open ? 4 : 1, 60, 10, 20);
    } else {
        p.rect(c.x + 9, c.y + 5, 3, 3, 250, 250, 120);
        p.rect(c.x + 18, c.y + 5, 3, 3, 250, 250, 120);
    }
    p.rect(c.x + 28, c.y + 8, 5, 14, uint8_t(s.r / 2), uint8_t(s.g), uint8_t(s.b));  // the fin
    const int lift[4] = {0, 3, 0, -3};
    const int l = lift[step & 3];
    p.rect(c.x + 13 + l, c.y + 31, 5, 9, uint8_t(s.r / 2), uint8_t(s.g / 2), uint8_t(s.b / 2));
    p.rect(c.x + 22 - l, c.y + 31, 5, 9, uint8_t(s.r / 2), uint8_t(s.g / 2), uint8_t(s.b / 2));
}

void paint_gyojin(const DemoPainter& p, Box (*cell)(int), Rgb skin)
{
    for (int k = 0; k < 7; k++)
        fish_man(p, cell(k), skin, k <= 3 ? k : 0, k == 4, k == 5, k == 6);
}

void paint_bubbles(const DemoPainter& p)
{
    for (int k = 7; k <= 8; k++) {
        const Box c = gyojinsama_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        const float r = k == 7 ? 9.5f : 8.5f;
        for (int j = 0; j < c.h; j++)
            for (int i = 0; i < c.w; i++) {
                const float dx = float(i) + 0.5f - 10.0f, dy = float(j) + 0.5f - 10.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > r)
                    continue;
                const bool rim = d > r - 2.0f;
                p.put(c.x + i, c.y + j, rim ? 200 : 90, rim ? 240 : 160, 255, rim ? 255 : 120);
            }
        p.rect(c.x + 6, c.y + 5, 3, 3, 255, 255, 255);  // the shine
    }
}

// A beast facing left (its rear to the right): body, head with horns, legs; the
// rear glows while it fires, the body sags while it rests.
void paint_bonnacon(const DemoPainter& p)
{
    for (int k = 0; k < 15; k++) {
        const Box c = bonnacon_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        const bool dead = k == 14;
        const int shake = (k == 9 || k == 11) ? 2 : 0;
        const int sag = (k == 12 || k == 13) ? 3 : 0;
        const Rgb body = dead ? Rgb{90, 80, 70} : Rgb{150, 100, 60};
        p.blob(c.x + 12 + shake, c.y + 14 + sag, 34, 24, body.r, body.g, body.b);
        const int turn = (k == 6 || k == 7) ? 6 * (k - 5) : 0;  // the head swings round while it turns
        p.blob(c.x + 2 + turn, c.y + 10 + sag, 16, 16, 170, 120, 80);
        p.rect(c.x + 4 + turn, c.y + 7 + sag, 3, 5, 240, 230, 200);  // horns
        p.rect(c.x + 12 + turn, c.y + 7 + sag, 3, 5, 240, 230, 200);
        p.rect(c.x + 5 + turn, c.y + 15 + sag, 3, 3, 20, 20, 20);  // the eye
        const int step = k <= 5 ? k % 3 : 1;
        for (int leg = 0; leg < 4; leg++)
            p.rect(c.x + 16 + 8 * leg + ((leg + step) % 3 - 1) * 2, c.y + 36, 4, 12, 100, 70, 40);
        if (k == 10 || k == 11)
            glow(p, c.x + 34, c.y + 12, 16, 24, 10.0f, 12.0f, 7.0f + float(k - 10) * 2.0f, 10.0f, {255, 200, 60});
    }
    for (int k = 15; k <= 16; k++) {
        const Box c = bonnacon_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        glow(p, c.x, c.y, c.w, c.h, 10.0f, 10.0f, k == 15 ? 9.0f : 7.0f, k == 15 ? 7.0f : 9.0f, {255, 170, 40});
    }
}

// Small shapes of the blob swelling out of its surface.
void paint_blob(const DemoPainter& p)
{
    for (int k = 0; k < 5; k++) {
        const Box c = blob_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        const int h = 12 + 7 * k;
        p.blob(c.x + 2, c.y + (40 - h) / 2, 14 + k, h, 90, uint8_t(170 + 15 * k), 80);
    }
}

// A flame from its nozzle at the left edge to the right: cells 0 and 1 a short
// flicker, 2..5 the full jet, 6 and 7 dying down.
void paint_fire(const DemoPainter& p)
{
    const float reach[8] = {22, 30, 60, 78, 74, 78, 50, 28};
    const float width[8] = {10, 12, 16, 18, 17, 18, 12, 8};
    for (int k = 0; k < 8; k++) {
        const Box c = fire_cell(k);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        const float wobble = (k % 2) ? 2.0f : -2.0f;
        for (int j = 0; j < c.h; j++)
            for (int i = 0; i < c.w; i++) {
                const float t = float(i) / reach[k];
                if (t >= 1.0f)
                    continue;
                const float half = width[k] * (0.4f + 0.6f * std::sin(t * 3.1415926f * 0.9f + 0.3f));
                const float dy = std::fabs(float(j) + 0.5f - 20.0f - wobble * t);
                if (dy > half)
                    continue;
                const float core = 1.0f - dy / half;
                p.put(c.x + i, c.y + j, 255, uint8_t(90 + 160 * core * (1.0f - t)), uint8_t(40 * core), 230);
            }
    }
}

// The texels the creatures read by position: the blob's base (20 x 40 at
// (180, 40)), its arm cells 5..7 (40 x 40 from (200, 40)) and 8 (60 x 40 at
// (320, 40)), stretching right from their left edge, and the bonnacon's puff
// (20 x 20 at (400, 40)).
void paint_fixed(const DemoRoom& room)
{
    for (DemoRect r : {DemoRect{180, 40, 20, 40}, DemoRect{200, 40, 180, 40}, DemoRect{400, 40, 20, 20}})
        room.claim(DemoSheet::creatures, r);
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    p.blob(180, 40, 20, 40, 90, 230, 100);
    for (int f = 5; f <= 8; f++) {
        const int x = 40 * f, w = f == 8 ? 60 : 40;
        p.rect(x, 40, w, 40, 0, 0, 0, 0);
        const int length = f == 8 ? 58 : 14 + 9 * (f - 5);
        for (int i = 0; i < length; i++) {
            const int half = 7 - i * 3 / length;
            p.rect(x + i, 40 + 20 - half, 1, 2 * half, 80, uint8_t(200 - i), 90);
        }
        p.blob(x + length - 12, 40 + 10, 12, 20, 150, 255, 140);  // the grasping tip
    }
    p.rect(400, 40, 20, 20, 0, 0, 0, 0);
    glow(p, 400, 40, 20, 20, 10.0f, 10.0f, 10.0f, 10.0f, {255, 230, 150});
}

void paint(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    paint_gyojin(p, gyojin_cell, {70, 150, 120});
    paint_gyojin(p, gyojinsama_cell, {150, 90, 170});
    paint_bubbles(p);
    paint_bonnacon(p);
    paint_blob(p);
    paint_fire(p);
    paint_fixed(room);
}

}  // namespace

void demo_room_blob_bonnacon(DemoRoom& room)
{
    paint(room);
    room.set(GYOJIN_SET, demo_still_set(room.creatures, 7, gyojin_cell));
    room.set(GYOJINSAMA_SET, demo_still_set(room.creatures, 9, gyojinsama_cell));
    room.set(BONNACON_SET, demo_still_set(room.creatures, 17, bonnacon_cell));
    room.set(BLOB_SET, demo_still_set(room.creatures, 5, blob_cell));
    room.set(FIRE_SET, demo_still_set(room.creatures, 8, fire_cell));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    // The low ledge (x 480..580, y 320..360) the first blob hides under, within
    // reach of a player on the floor; the pillar (x 260..290, y 370..440) whose
    // right edge lies off the blobs' 20-pixel steps, so that one swinging about a
    // player standing there meets it; the ceiling block of the second screen.
    demo_roster_wall(r, 48, 32, 58, 36);
    demo_roster_wall(r, 26, 37, 29, 44);
    demo_roster_wall(r, 80, 0, 96, 10);

    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    // Blobs: level 2, a hold of 40 frames, 3 hit points, contact 2, no drop.
    first.push_back(demo_placement_once(TYPE_BLOB, {2, 1, 2, 40, 3, 2, 0}, 500, 340, uint16_t(f + 1)));
    first.push_back(demo_placement_once(TYPE_BLOB, {4, 1, 2, 40, 3, 2, 0}, 400, 200, uint16_t(f + 2)));
    // Jets: direction, contact 2, smouldering, picture and idle frames - 1.
    first.push_back(map_placement(TYPE_FIRE, {1, 2, 30, 3, 60}, 1, 18));
    first.push_back(map_placement(TYPE_FIRE, {0, 2, 20, 3, 100}, 30, 21));

    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    // Facing left, level 1, 6 hit points, contact 2, volleys of five a shot every
    // 6 frames, shots of level 1 and 2 damage; coins.
    second.push_back(
        demo_placement_once(TYPE_BONNACON, {0, 1, 1, 6, 2, 0, 4, 5, 1, 2}, 1000, 400, uint16_t(f + 3)));
    // The walker facing right and the shooter facing left: level 0, 4 hit points,
    // contact 2; the shooter's bubbles of level 0 and 2 damage.
    second.push_back(demo_placement_once(TYPE_GYOJIN, {0, 1, 1, 0, 4, 2, 0, 0, 0}, 760, 400, uint16_t(f + 4)));
    second.push_back(demo_placement_once(TYPE_GYOJIN, {1, 0, 1, 0, 4, 2, 0, 0, 2}, 1140, 400, uint16_t(f + 5)));
    second.push_back(map_placement(TYPE_FIRE, {2, 2, 40, 4, 80}, 43, 5));
    second.push_back(map_placement(TYPE_FIRE, {3, 2, 10, 2, 130}, 62, 18));
}
