// The room of the leapers (field 9, room 9): the beam rider, the surface crawler
// with its leap, the monocoli. Two open screens. On the first the beam rider
// drops in on the right; across its line of fire toward the player on the left
// lie mirror cells: two bands of area 5 (reflecting the beam's vertical
// course), a column of cells 32 and a pillar of cells 195 (both reflecting its
// horizontal course). On the second a low ceiling over a shelf on the left with
// a crawler under it, a crawler by the right wall, and a monocoli under a
// platform 80 px up. Field 14 room 0 (the second look) holds a crawler. Each
// defeat sets a flag of the block.
//
// Cells, in the room's block (block coordinates): the rider's figure (set 36:
// horse body, leg, torso, head, horse head, arm) along the top row with the
// muzzle puff (cell 15) and the muzzle glow (cell 16); the crawler's thirteen
// 40 x 40 pictures (set 66) seven to a row from (0, 64), their second look (from
// cell 34 of set 278) the same 80 px lower; the monocoli's nine 40 x 40 pictures
// (set 60) five to a row from (300, 64). The beam's texels lie where the beam
// reads them on the creature picture (802..970 x 162..168).
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t RIDER_SET = 36, CRAWLER_SET = 66, MONOCOLI_SET = 60, SECOND_LOOK_SET = 278;
constexpr uint16_t SECOND_LOOK_CELL = 34;
constexpr uint16_t TYPE_RIDER = 58, TYPE_MONOCOLI = 74, TYPE_CRAWLER = 80;
constexpr uint8_t AREA_MIRROR_V = 5, AREA_MIRROR_H = 32, TERRAIN_MIRROR_H = 195;

// The rider's cells.
constexpr DemoRect HORSE = {0, 0, 150, 60}, LEG = {150, 0, 16, 50}, TORSO = {170, 0, 40, 56},
                   HEAD = {212, 0, 36, 42}, HORSE_HEAD = {250, 0, 44, 36}, ARM = {296, 0, 50, 14},
                   PUFF = {350, 0, 42, 42}, GLOW = {396, 0, 20, 20};
enum : uint8_t { PART_HORSE = 0, PART_FORE_LEG = 1, PART_HIND_LEG = 2, PART_TORSO = 3, PART_HORSE_HEAD = 4,
                 PART_ARM = 5, PART_HEAD = 9 };
constexpr int RIDER_CELLS = 17, PUFF_CELL = 15, GLOW_CELL = 16;

constexpr int CRAWLER_CELLS = 13, MONOCOLI_CELLS = 9;
constexpr int SECOND_LOOK_DY = 80;

DemoRect rider_cell(int i)
{
    const DemoRect cells[6] = {HORSE, LEG, TORSO, HEAD, HORSE_HEAD, ARM};
    return i == PUFF_CELL ? PUFF : i == GLOW_CELL ? GLOW : i < 6 ? cells[i] : TORSO;
}
DemoRect crawler_cell(int i) { return {40 * (i % 7), 64 + 40 * (i / 7), 40, 40}; }
DemoRect monocoli_cell(int i) { return {300 + 40 * (i % 5), 64 + 40 * (i / 5), 40, 40}; }

// ---- the rider's figure ----

// One pose, facing left: offsets of the parts from their rest places.
struct Pose {
    int16_t body_dy, head_dx, head_dy, arm_angle, neck_angle, fore_angle;
};

MddKeySpec key(const Pose& p, bool right, uint8_t duration)
{
    auto x = [right](int v) { return int16_t(right ? 200 - v : v); };
    auto a = [right](int v) { return uint16_t(((right ? -v : v) % 360 + 360) % 360); };
    const int16_t b = p.body_dy;
    MddKeySpec k{duration, duration, {}};
    k.parts.push_back({1, PART_HIND_LEG, x(150), int16_t(135 + b / 2), 0, right});
    k.parts.push_back({1, PART_FORE_LEG, x(52), int16_t(135 + b / 2), a(p.fore_angle), right});
    k.parts.push_back({0, PART_HORSE, x(100), int16_t(100 + b), 0, right});
    k.parts.push_back({4, PART_HORSE_HEAD, x(28), int16_t(78 + b), a(p.neck_angle), right});
    k.parts.push_back({2, PART_TORSO, x(100), int16_t(58 + b), 0, right});
    k.parts.push_back({5, PART_ARM, x(80), int16_t(52 + b), a(p.arm_angle), right});
    k.parts.push_back({3, PART_HEAD, x(100 + p.head_dx), int16_t(21 + b + p.head_dy), 0, right});
    return k;
}

MddSequenceSpec sequence(std::vector<Pose> poses, bool right, uint8_t duration)
{
    MddSequenceSpec s{true, {}};
    for (const Pose& p : poses)
        s.keys.push_back(key(p, right, duration));
    return s;
}

MddFileDesc rider_set(const DemoPainter& painter)
{
    MddFileDesc d;
    for (int i = 0; i < RIDER_CELLS; i++)
        d.cells.push_back(demo_cell(painter, rider_cell(i)));
    const Pose rest = {0, 0, 0, 0, 0, 0}, breathe = {2, 0, 1, 4, 4, 0};
    const Pose turned = {0, 0, -2, -20, -10, 0}, raised = {-4, -6, -4, -40, -20, -25};
    const Pose aim = {0, -4, 0, -10, -10, 0}, fire = {2, -8, 2, 0, 0, 0};
    const Pose crouch = {14, 0, 12, 20, 15, 10}, slumped = {26, -20, 64, 60, 40, 30};
    d.sequences.push_back(sequence({rest, breathe}, false, 20));                    // 0
    d.sequences.push_back(sequence({rest, breathe}, false, 20));                    // 1 neutral
    for (bool right : {false, true})
        d.sequences.push_back(sequence({rest, turned}, right, 20));                 // 2, 3 turning
    for (bool right : {false, true})
        d.sequences.push_back(sequence({turned, raised}, right, 20));               // 4, 5 facing
    d.sequences.push_back(sequence({rest, breathe}, false, 20));                    // 6
    d.sequences.push_back(sequence({crouch, crouch, breathe, rest}, false, 10));    // 7 arriving
    d.sequences.push_back(sequence({slumped, slumped}, false, 20));                 // 8 collapsing
    for (bool right : {false, true})
        d.sequences.push_back(sequence({aim, fire, fire}, right, 16));              // 9, 10 the attack
    return d;
}

void paint_rider(const DemoPainter& p)
{
    p.blob(HORSE.x, HORSE.y, HORSE.w, HORSE.h, 70, 90, 80);
    p.rect(HORSE.x + 20, HORSE.y + 26, 110, 4, 40, 20, 30);  // the raw flank
    p.blob(LEG.x, LEG.y, LEG.w, LEG.h, 60, 80, 70);
    p.blob(TORSO.x, TORSO.y, TORSO.w, TORSO.h, 150, 70, 70);
    p.blob(HEAD.x, HEAD.y, HEAD.w, HEAD.h, 190, 110, 100);
    p.rect(HEAD.x + 6, HEAD.y + 14, 6, 4, 255, 230, 60);  // an eye, on the left
    p.rect(HEAD.x + 2, HEAD.y + 24, 10, 4, 60, 10, 10);  // the mouth
    p.blob(HORSE_HEAD.x, HORSE_HEAD.y, HORSE_HEAD.w, HORSE_HEAD.h, 80, 100, 90);
    p.rect(HORSE_HEAD.x + 6, HORSE_HEAD.y + 10, 5, 5, 255, 60, 30);
    p.blob(ARM.x, ARM.y, ARM.w, ARM.h, 140, 70, 70);
    for (int j = 0; j < PUFF.h; j++)  // a grey puff, thinning to its rim
        for (int i = 0; i < PUFF.w; i++) {
            const float dx = float(2 * i + 1 - PUFF.w) / float(PUFF.w), dy = float(2 * j + 1 - PUFF.h) / float(PUFF.h);
            const float d = std::sqrt(dx * dx + dy * dy);
            p.put(PUFF.x + i, PUFF.y + j, 200, 200, 210, uint8_t(d < 1.0f ? 220.0f * (1.0f - d) : 0.0f));
        }
    p.glow(GLOW.x, GLOW.y, GLOW.w, GLOW.h, 255, 140, 255);
}

// The beam's strip, read by position: a hot core across its height.
void paint_beam(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {800, 160, 172, 10});
    const DemoPainter p = room.picture(DemoSheet::creatures);
    if (!p.painting())
        return;
    for (int j = 0; j < 10; j++) {
        const float k = 1.0f - std::fabs(float(j) - 4.5f) / 5.0f;
        p.rect(800, 160 + j, 172, 1, uint8_t(255 * k), uint8_t(120 * k), uint8_t(255 * k));
    }
}

// ---- the crawler and the monocoli ----

struct Tint {
    uint8_t r, g, b;
};

// A crawler upright on a floor: a furry body, claws stepping by `step`; `wind`
// crouches it, `stretch` lengthens it in flight, `dead` closes its eyes.
void crawler(const DemoPainter& p, DemoRect b, int step, float wind, bool stretch, bool dead, Tint c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int h = stretch ? 22 : int(24.0f - 8.0f * wind), w = stretch ? 36 : 28;
    const int top = b.y + 36 - h;
    p.blob(b.x + (40 - w) / 2, top, w, h, c.r, c.g, c.b);
    for (int k = 0; k < 4; k++) {
        const int lx = b.x + 8 + 7 * k + ((k + step) % 2 ? 2 : -1);
        p.rect(lx, b.y + 34, 3, 4, 60, 40, 30);
    }
    const int eh = dead ? 1 : 4;
    p.rect(b.x + 12, top + 6, 4, eh, 250, 250, 120);
    p.rect(b.x + 22, top + 6, 4, eh, 250, 250, 120);
}

void crawlers(const DemoPainter& p, int dy, Tint c)
{
    for (int i = 0; i < CRAWLER_CELLS; i++) {
        DemoRect r = crawler_cell(i);
        r.y += dy;
        const float wind = i == 7 ? 0.5f : i == 8 ? 1.0f : 0.0f;
        crawler(p, r, i, wind, i == 9 || i == 11, i == 12, c);
    }
}

// A one-legged hopper: a round body with one eye on a leg bent by `bend`
// (0 straight, 1 crouched); `dead` closes the eye.
void monocoli(const DemoPainter& p, DemoRect b, float bend, bool dead)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    const int body = int(22.0f * bend);
    p.blob(b.x + 6, b.y + 2 + body / 2, 28, 24, 120, 170, 220);
    p.rect(b.x + 18, b.y + 24 + body / 2, 4, 14 - body / 2, 90, 70, 50);
    p.rect(b.x + 12, b.y + 37, 16, 3, 90, 70, 50);
    p.blob(b.x + 14, b.y + 8 + body / 2, 12, dead ? 3 : 10, 255, 255, 255);
    if (!dead)
        p.rect(b.x + 18, b.y + 11 + body / 2, 4, 4, 20, 20, 60);
}

void paint(const DemoRoom& room)
{
    const DemoPainter& p = room.creatures;
    if (!p.painting())
        return;
    paint_rider(p);
    crawlers(p, 0, {160, 120, 80});
    crawlers(p, SECOND_LOOK_DY, {120, 40, 60});
    const float bends[MONOCOLI_CELLS] = {0.0f, 0.1f, 0.0f, 0.6f, 0.0f, 0.2f, 0.0f, 0.8f, 0.4f};
    for (int i = 0; i < MONOCOLI_CELLS; i++)
        monocoli(p, monocoli_cell(i), bends[i], i == MONOCOLI_CELLS - 1);
}

}  // namespace

void demo_room_leapers(DemoRoom& room)
{
    paint(room);
    paint_beam(room);
    room.set(RIDER_SET, rider_set(room.creatures));
    room.set(CRAWLER_SET, demo_still_set(room.creatures, CRAWLER_CELLS, crawler_cell));
    room.set(MONOCOLI_SET, demo_still_set(room.creatures, MONOCOLI_CELLS, monocoli_cell));
    DemoRect second = crawler_cell(0);
    second.y += SECOND_LOOK_DY;
    room.set_cells(SECOND_LOOK_SET, SECOND_LOOK_CELL, {demo_cell(room.creatures, second)});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    const uint16_t f = room.first_flag;

    // Screen 0: the mirrors, the rider dropping in on the right: speed level 1,
    // drops of kind 1 (2 of them), 12 hit points, contact 3; beam level 1 of 2
    // damage.
    // A beam at a player on the left bounces off the low band (x 200..320, y 380),
    // the column (x 80, y 100..440) and the high band (x 320..520, y 200), and
    // drains at the pillar (x 600, y 240..320).
    map_fill_cells(r, 20, 38, 32, 39, AREA_MIRROR_V);
    map_fill_cells(r, 8, 10, 9, 44, AREA_MIRROR_H);
    map_fill_cells(r, 32, 20, 52, 21, AREA_MIRROR_V);
    demo_roster_wall(r, 60, 24, 61, 32);
    map_fill_cells(r, 60, 24, 61, 32, TERRAIN_MIRROR_H);
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_RIDER, {1, 1, 2, 12, 3, 0, 0, 1, 2}, 420, 280, uint16_t(f + 1)));

    // Screen 1: a low ceiling (y 260..280) over a shelf (top y 360, a jump up from
    // the floor) on the left with a crawler under it, a crawler by the right
    // wall; the monocoli under a platform 80 px up (x 900..1040, top y 360).
    // Crawlers: level 1, 3 hit points, contact 2, leap 3; the monocoli: level 1,
    // 4 hit points, contact 2, coming down 4.
    demo_roster_wall(r, 64, 26, 84, 28);
    demo_roster_wall(r, 64, 36, 84, 38);
    demo_roster_wall(r, 124, 0, 128, 44);
    demo_roster_wall(r, 90, 36, 104, 37);
    std::vector<MapPlacementDesc>& second_screen = r.screens[1].placements;
    second_screen.push_back(demo_placement_once(TYPE_CRAWLER, {1, 0, 1, 3, 2, 3, 0}, 700, 320, uint16_t(f + 2)));
    second_screen.push_back(demo_placement_once(TYPE_CRAWLER, {0, 0, 1, 3, 2, 3, 0}, 1180, 400, uint16_t(f + 3)));
    second_screen.push_back(demo_placement_once(TYPE_MONOCOLI, {0, 0, 1, 4, 2, 4, 0}, 960, 400, uint16_t(f + 4)));

    room.share_block(DemoLook::second);
    room.second_look->screens[0].placements.push_back(
        demo_placement_once(TYPE_CRAWLER, {1, 0, 1, 3, 2, 3, 0}, 400, 400, uint16_t(f + 5)));
}
