// The room of amon, argus, the assassin spawner and the behemoth (field 7,
// room 2, two screens across):
//   screen 0  an argus entering from the left edge, stomping right; two ledges
//             on the right a jump above each other (the lower x 300..600, top y
//             360; the higher x 380..600, top y 280), with an amon on the lower
//             one that shoots and vanishes between them;
//   screen 1  an assassin spawner (one every 121 frames, three in all, one at a
//             time; each kill adds 1 to flag first + 1); a behemoth on the floor
//             walking toward a ladder strip (area code 1) up to a shelf, and a
//             sinking platform over a pit that it walks across.
// Each creature's defeat sets a flag of the block for good (first + 2..). The
// second look's room (field 14) holds an amon.
//
// Cells in the room's block of the tile picture (block coordinates):
//   amon (set 100)     cells 0..16 of 60 x 60, eight to a row from (0, 0); the
//                      fireball's 17..19 of 40 x 40 from (60, 120)
//   argus (set 9)      five parts from (0, 182): body, head, two legs, an arm
//   the platform       100 x 20 at (200, 182)
// in its block of the creature picture: behemoth (set 97) cells 0..19 of 40 x
// 60, ten to a row; in its block of "02comenemy.png": assassin (set 89) cells
// 0..11 of 32 x 40, four to a row. The second look's cell 27 of set 278 is amon's
// cell 0: the block has no room for a copy of amon's cells, so that amon keeps
// its colours.
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t AMON_SET = 100, ARGUS_SET = 9, ASSASSIN_SET = 89, BEHEMOTH_SET = 97, SECOND_LOOK_SET = 278;
constexpr uint16_t TYPE_ARGUS = 21, TYPE_SINKING_PLATFORM = 51, TYPE_ASSASSINS = 108, TYPE_BEHEMOTH = 126,
                   TYPE_AMON = 129;
constexpr uint8_t LADDER_CODE = 1;

DemoRect amon_cell(int k)
{
    if (k >= 17)
        return {60 + 40 * (k - 17), 120, 40, 40};
    return {60 * (k % 8), 60 * (k / 8), 60, 60};
}
enum : uint16_t { ARGUS_BODY, ARGUS_HEAD, ARGUS_LEG_A, ARGUS_LEG_B, ARGUS_ARM, ARGUS_PARTS };
constexpr DemoRect argus_cells[ARGUS_PARTS] = {
    {0, 182, 70, 70}, {72, 182, 40, 40}, {114, 182, 24, 70}, {140, 182, 24, 70}, {166, 182, 20, 60}};
constexpr DemoRect PLATFORM = {200, 182, 100, 20};
DemoRect behemoth_cell(int k)
{
    return {40 * (k % 10), 60 * (k / 10), 40, 60};
}
DemoRect assassin_cell(int k)
{
    return {32 * (k % 4), 40 * (k / 4), 32, 40};
}

// Amon, a hooded figure facing left: walking strides, a turn, the cast (7..9,
// the hand raised), vanishing (10, 11 paler; 12..15 a glow on black, drawn
// additively), dead; the fireball's cells an orange glow on black.
void paint_amon(const DemoPainter& p)
{
    for (int k = 0; k <= 16; k++) {
        const DemoRect b = amon_cell(k);
        if (k >= 12 && k <= 15) {
            p.rect(b.x, b.y, b.w, b.h, 0, 0, 0);
            const uint8_t g = uint8_t(200 - 40 * (k - 12));
            p.blob(b.x + 14 + 2 * (k - 12), b.y + 10 + 2 * (k - 12), 32 - 4 * (k - 12), 46 - 4 * (k - 12), g / 2, g / 3, g);
            continue;
        }
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        const bool dead = k == 16, pale = k == 10 || k == 11;
        const uint8_t r = dead ? 70 : pale ? 170 : 110, g = dead ? 40 : pale ? 120 : 50, bl = dead ? 60 : pale ? 200 : 150;
        p.blob(b.x + 14, b.y + 18, 32, 42, r, g, bl);                // the robe
        p.blob(b.x + 18, b.y + 8, 24, 20, uint8_t(r / 2), uint8_t(g / 2), uint8_t(bl / 2));  // the hood
        p.rect(b.x + 21, b.y + 16, 3, 3, 255, 220, 60);              // the eye, to the left
        if (k <= 5) {
            const int s = (k % 3) * 3;
            p.rect(b.x + 20 - s, b.y + 54, 6, 6, 60, 30, 80);
            p.rect(b.x + 34 + s, b.y + 54, 6, 6, 60, 30, 80);
        }
        if (k >= 7 && k <= 9)
            p.blob(b.x + 2, b.y + 18 - 4 * (k - 7), 14, 10, 250, 160, 60);  // the raised hand
        if (k == 6)
            p.rect(b.x + 36, b.y + 16, 3, 3, 255, 220, 60);  // turning: both eyes
    }
    for (int k = 17; k <= 19; k++) {
        const DemoRect b = amon_cell(k);
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0);
        const int in = 4 * (k - 17);
        p.blob(b.x + 4 + in, b.y + 4 + in, 32 - 2 * in, 32 - 2 * in, 250, uint8_t(140 - 20 * (k - 17)), 30);
    }
}

// Argus, a stone giant: body, head with many eyes, two legs and an arm.
void paint_argus(const DemoPainter& p)
{
    const DemoRect body = argus_cells[ARGUS_BODY], head = argus_cells[ARGUS_HEAD];
    p.blob(body.x, body.y, body.w, body.h, 120, 130, 110);
    p.blob(head.x, head.y, head.w, head.h, 140, 150, 120);
    for (int e = 0; e < 6; e++)
        p.rect(head.x + 6 + 5 * e, head.y + 12 + 6 * (e % 2), 4, 4, 250, 240, 120);
    for (uint16_t leg : {ARGUS_LEG_A, ARGUS_LEG_B}) {
        const DemoRect l = argus_cells[leg];
        p.rect(l.x, l.y, l.w, l.h, 0, 0, 0, 0);
        p.rect(l.x + 3, l.y, l.w - 6, l.h - 10, 100, 110, 90);
        p.rect(l.x, l.y + l.h - 10, l.w, 10, 80, 80, 70);  // the foot
    }
    const DemoRect arm = argus_cells[ARGUS_ARM];
    p.rect(arm.x, arm.y, arm.w, arm.h, 0, 0, 0, 0);
    p.blob(arm.x, arm.y, arm.w, arm.h, 110, 120, 100);
}

// The sinking platform: a plank with its edge.
void paint_platform(const DemoPainter& p)
{
    p.rect(PLATFORM.x, PLATFORM.y, PLATFORM.w, PLATFORM.h, 150, 110, 60);
    p.rect(PLATFORM.x, PLATFORM.y, PLATFORM.w, 3, 200, 160, 90);
    for (int x = 10; x < PLATFORM.w; x += 25)
        p.rect(PLATFORM.x + x, PLATFORM.y + 5, 2, 12, 100, 70, 40);
}

// The behemoth, a horned beast facing left: walking, crouching and airborne,
// climbing (seen from behind), staggering, at a ladder's end, turning, landing.
void paint_behemoth(const DemoPainter& p)
{
    for (int k = 0; k < 20; k++) {
        const DemoRect b = behemoth_cell(k);
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        const bool climbing = k >= 9 && k <= 11, stagger = k == 12;
        const uint8_t r = stagger ? 200 : 120, g = 90, bl = 60;
        const int low = k == 6 || (k >= 16 && k <= 17) ? 8 : 0;  // crouched
        p.blob(b.x + 4, b.y + 16 + low, 32, 34 - low, r, g, bl);
        if (climbing) {
            p.rect(b.x + 6 + 4 * (k - 9), b.y + 8, 6, 10, 90, 70, 50);  // reaching arms
            p.rect(b.x + 28 - 4 * (k - 9), b.y + 8, 6, 10, 90, 70, 50);
            continue;
        }
        p.blob(b.x + 2, b.y + 8 + low, 18, 16, r, g, bl);              // the head, to the left
        p.rect(b.x + 2, b.y + 4 + low, 4, 8, 230, 230, 210);          // the horn
        p.rect(b.x + 7, b.y + 13 + low, 3, 3, 255, 60, 40);           // the eye
        p.rect(b.x + 8 + 2 * (k % 3), b.y + 50, 6, 10, 80, 60, 40);   // legs
        p.rect(b.x + 26 - 2 * (k % 3), b.y + 50, 6, 10, 80, 60, 40);
    }
}

// The assassin, a dark figure with a blade: appearing, leaping, standing,
// hopping, the lunge (7..9, the blade forward), dead.
void paint_assassin(const DemoPainter& p)
{
    for (int k = 0; k < 12; k++) {
        const DemoRect b = assassin_cell(k);
        p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
        const uint8_t shade = k == 11 ? 60 : 40;
        p.blob(b.x + 8, b.y + 10, 16, 28, shade, shade, uint8_t(shade + 30));
        p.blob(b.x + 10, b.y + 2, 12, 12, shade, shade, uint8_t(shade + 30));
        p.rect(b.x + 11, b.y + 6, 6, 2, 230, 40, 40);  // the eyes' band, to the left
        if (k >= 7 && k <= 9)
            p.rect(b.x, b.y + 18, 12 + 2 * (k - 7), 2, 220, 220, 240);  // the blade
    }
}

// Argus's model: six walking keys (the legs stride, the body sways) and the
// death pose of two keys, sunk and tipped.
MddFileDesc argus_model(const DemoPainter& p)
{
    MddFileDesc d;
    for (const DemoRect& r : argus_cells)
        d.cells.push_back(demo_cell(p, r));
    auto part = [](uint16_t cell, int x, int y, uint16_t angle = 0) {
        return MddPartSpec{cell, uint8_t(cell), int16_t(x), int16_t(y), angle};
    };
    auto key = [&](int front, int back, int lift, uint8_t duration) {
        return MddKeySpec{duration, 8,
                          {part(ARGUS_LEG_B, 70 + back, 165), part(ARGUS_BODY, 75, 95 + lift),
                           part(ARGUS_LEG_A, 80 + front, 165 - lift), part(ARGUS_HEAD, 80, 40 + lift),
                           part(ARGUS_ARM, 105, 100 + lift)}};
    };
    d.sequences.push_back({true,
                           {key(-10, 10, 0, 12), key(0, 0, -6, 6), key(12, -8, 0, 10), key(8, -4, 0, 12),
                            key(0, 0, -6, 6), key(-10, 10, 0, 10)}});
    d.sequences.push_back({false,
                           {MddKeySpec{20, 20,
                                       {part(ARGUS_LEG_B, 70, 175), part(ARGUS_BODY, 75, 140, 20),
                                        part(ARGUS_LEG_A, 85, 175), part(ARGUS_HEAD, 95, 110, 30),
                                        part(ARGUS_ARM, 110, 150, 40)}},
                            MddKeySpec{20, 0,
                                       {part(ARGUS_LEG_B, 70, 180), part(ARGUS_BODY, 75, 160, 60),
                                        part(ARGUS_LEG_A, 85, 180), part(ARGUS_HEAD, 110, 165, 80),
                                        part(ARGUS_ARM, 115, 175, 90)}}}});
    return d;
}

}  // namespace

void demo_room_amon_argus(DemoRoom& room)
{
    if (room.tiles.painting()) {
        paint_amon(room.tiles);
        paint_argus(room.tiles);
        paint_platform(room.tiles);
    }
    if (room.creatures.painting())
        paint_behemoth(room.creatures);
    if (room.enemy.painting())
        paint_assassin(room.enemy);
    room.set(AMON_SET, demo_still_set(room.tiles, 20, amon_cell));
    room.set(ARGUS_SET, argus_model(room.tiles));
    room.set(BEHEMOTH_SET, demo_still_set(room.creatures, 20, behemoth_cell));
    room.set(ASSASSIN_SET, demo_still_set(room.enemy, 12, assassin_cell));
    room.set_cells(SECOND_LOOK_SET, 27, {demo_cell(room.tiles, amon_cell(0))});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    const uint16_t f = room.first_flag;

    // Screen 0: the ledges, 80 px over the floor (x 300..600) and 80 px over that
    // (x 380..600: a player climbs onto it from the lower one's left end), and
    // amon on the lower one: level 1, 4 hit points, contact 2; fireball level 0,
    // 2 hit points, damage 3. Argus from the left edge: 12 hit points, contact
    // 3, drops of kind 1 and the second drop's flag first + 9.
    demo_roster_wall(r, 30, 36, 60, 38);
    demo_roster_wall(r, 38, 28, 60, 30);
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_AMON, {0, 1, 1, 4, 2, 0, 0, 2, 3, 0}, 500, 300, uint16_t(f + 2)));
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_ARGUS, {1, 0, 12, 3, 0, int16_t(f + 9)}, 0, 240, uint16_t(f + 3)));

    // Screen 1: the spawner, an assassin every 121 frames, 3 in all, 1 at a time:
    // level 1, 2 hit points, damage 2; each kill adds 1 to flag first + 1.
    MapPlacementDesc spawner = map_placement(TYPE_ASSASSINS, {120, 3, 1, 1, 1, 2, 2, 0}, 660 / 20, 40 / 20);
    spawner.actions = {{uint16_t(f + 1), 1, DEMO_ACTION_ADD}};
    r.screens[1].placements.push_back(spawner);

    // The ladder strip (x 840..860) up to a shelf at y 300 (x 860..960), and the
    // pit at x 1060..1160 under the sinking platform (armed by its first action,
    // which holds: flag first + 10 stays 0): it sinks 4 px under a load above 10.
    map_fill_cells(r, 84, 30, 85, 44, LADDER_CODE);
    demo_roster_wall(r, 86, 30, 96, 32);
    map_fill_cells(r, 106, 44, 116, 48, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 53, 22, 58, 24, 0);
    MapPlacementDesc plank = map_placement(
        TYPE_SINKING_PLATFORM,
        {0, 0, 10, 4, 2000, 50, 50, 0, int16_t(room.tiles.x + PLATFORM.x), int16_t(room.tiles.y + PLATFORM.y), 100, 20,
         100, 20, 3, -1, 0, 0, 0, -1, 0, 0, 0},
        1060 / 20, 440 / 20);
    plank.actions = {{uint16_t(f + 10), 0, 0}};
    r.screens[1].placements.push_back(plank);
    // Walking left from the right: level 1, 8 hit points, contact 2, guard 3, coming down 4.
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_BEHEMOTH, {0, 1, 1, 8, 2, 0, 3, 4}, 1200, 380, uint16_t(f + 4)));

    room.share_block(DemoLook::second);
    room.second_look->screens[1].placements.push_back(
        demo_placement_once(TYPE_AMON, {1, 1, 1, 4, 2, 0, 0, 2, 3, 0}, 640 + 300, 380, uint16_t(f + 5)));
}
