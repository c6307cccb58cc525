// The room of the hushigihanamodoki, the yaksi, the sphinx and the skyfish: one
// open screen, the plant rooted on the floor at the left, the yaksi walking the
// floor in the middle, watching flag 2605 (`flag-2605=1` dissolves it, `=2` wraps
// it in its aura), the sphinx statue on the floor at the right, and a skyfish
// spawner keeping three flyers crossing (`give-25`, then `item`, slows them in
// the time stop). Their cells are cut from the room's block: the plant's set 58
// (six swaying cells, two opened, the withered one, the shot's two), the yaksi's
// set 96, whose 43 cells share fifteen drawn poses (standing, walking, throwing,
// turning) and the shot's three, the sphinx's model set 29 (slab, head, chest,
// base and paws as parts; the spent shot and the shot as cells 5 and 6) and the
// skyfish's set 76 (eight flyers, the time stop's four and the fast four). The
// mouths' glow is the 40 x 40 texels at (740, 200) of the creature picture.
#include "support/demo/writers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_PLANT = 73, TYPE_YAKSI = 121, TYPE_SPHINX = 43, TYPE_SKYFISH = 117, TYPE_AREA_TRIGGER = 20;
constexpr uint16_t SKYFISH_OUT = 1;  // a screen flag: the player has stepped into the court
constexpr uint16_t SET_PLANT = 58, SET_YAKSI = 96, SET_SPHINX = 29, SET_SKYFISH = 76;
constexpr uint16_t WATCHED = 2605;

// The plant's cells in a row of 40 x 50 from the block's top left; its shots 20 x 20.
DemoRect plant_cell(int k)
{
    if (k >= 9)
        return {400 + 22 * (k - 9), 0, 20, 20};
    return {44 * k, 0, 40, 50};
}

// The yaksi's drawn poses, 40 x 60 in a row under the plant's, and which pose
// each of its cells shows.
constexpr int POSES = 15;
DemoRect yaksi_pose(int p)
{
    return {42 * (p % 12), 56 + 62 * (p / 12), 40, 60};
}
int pose_of(int cell)
{
    if (cell <= 4)
        return cell % 3;                    // standing: 0..2
    if (cell <= 10)
        return 3 + (cell - 5) % 4;          // walking: 3..6
    if (cell <= 21)
        return 7 + std::min((cell - 11) / 3, 3);  // throwing: 7..10
    return 11 + (cell - 22) * 4 / 18;       // turning: 11..14
}

MddFileDesc yaksi_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < 40; c++)
        d.cells.push_back(demo_cell(p, yaksi_pose(pose_of(c))));
    for (int k = 0; k < 3; k++)
        d.cells.push_back(demo_cell(p, {42 * 3 + 22 * k, 56 + 62, 20, 20}));
    d.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return d;
}

// The sphinx's cells: 0 the back slab, 1 the head (the upper mouth), 2 the chest
// (the lower mouth), 3 the base, 4 the paws, 5 the spent shot, 6 the shot.
constexpr DemoRect SPHINX_CELLS[7] = {{0, 184, 180, 40},  {184, 184, 50, 50}, {238, 184, 50, 50},
                                      {292, 184, 150, 70}, {446, 184, 60, 24}, {200, 120, 30, 30},
                                      {234, 120, 100, 20}};
DemoRect skyfish_cell(int k)
{
    return {340 + 34 * (k % 4), 120 + 18 * (k / 4), 32, 16};
}

// The statue's parts by pose: the head and the chest carry the mouths (parts 1
// and 2) and move from pose to pose; slab, base and paws stay.
MddFileDesc sphinx_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (const DemoRect& c : SPHINX_CELLS)
        d.cells.push_back(demo_cell(p, c));
    struct Mouths {
        int16_t x1, y1, x2, y2;
    };
    constexpr Mouths poses[3] = {{20, 45, 25, 100}, {20, 5, 25, 70}, {-10, 75, -5, 130}};
    MddSequenceSpec seq = {true, {}};
    for (const Mouths& m : poses)
        seq.keys.push_back({2, 0,
                            {{0, 0, 100, 20, 0},
                             {3, 3, 105, 105, 0},
                             {4, 4, 40, 128, 0},
                             {2, 2, m.x2, m.y2, 0},
                             {1, 1, m.x1, m.y1, 0}}});
    d.sequences = {seq};
    return d;
}

void paint_sphinx(const DemoPainter& p)
{
    const DemoRect* c = SPHINX_CELLS;
    p.blob(c[0].x, c[0].y, c[0].w, c[0].h, 200, 170, 110);  // the back, sandstone
    p.blob(c[1].x, c[1].y, c[1].w, c[1].h, 215, 185, 120);  // the head
    p.rect(c[1].x + 4, c[1].y + 30, 14, 6, 60, 30, 20);      // its mouth, on the left
    p.rect(c[1].x + 10, c[1].y + 14, 8, 6, 30, 30, 60);      // an eye
    p.blob(c[2].x, c[2].y, c[2].w, c[2].h, 190, 160, 100);  // the chest
    p.rect(c[2].x + 4, c[2].y + 22, 14, 6, 60, 30, 20);      // its mouth
    p.rect(c[3].x, c[3].y, c[3].w, c[3].h, 170, 140, 90);   // the base
    p.rect(c[3].x, c[3].y, c[3].w, 6, 210, 180, 120);
    p.blob(c[4].x, c[4].y, c[4].w, c[4].h, 205, 175, 115);  // the paws
    p.glow(c[5].x, c[5].y, c[5].w, c[5].h, 255, 160, 60);   // the spent shot's flare
    p.glow(c[6].x, c[6].y, c[6].w, c[6].h, 255, 220, 90);   // the long shot
    // The flyers: slow (pale violet) and fast (bright cyan), the last of each
    // four the defeated one.
    for (int k = 0; k < 8; k++) {
        const DemoRect f = skyfish_cell(k);
        const bool dead = k % 4 == 3;
        const bool fast = k >= 4;
        p.glow(f.x, f.y + (k % 2) * 2, f.w, f.h - 2, dead ? 120 : fast ? 80 : 190, dead ? 120 : fast ? 230 : 140,
               dead ? 120 : 255);
    }
}

void paint(const DemoPainter& p)
{
    paint_sphinx(p);
    // The plant: a green stalk swaying, opening into a red bloom, withered brown.
    for (int k = 0; k < 9; k++) {
        const DemoRect c = plant_cell(k);
        const bool open = k == 6 || k == 7, dead = k == 8;
        const int sway = k < 6 ? (k % 3) * 3 - 3 : 0;
        p.rect(c.x + 17 + sway, c.y + 20, 6, 30, dead ? 110 : 60, dead ? 80 : 150, dead ? 40 : 60);
        p.blob(c.x + 6 + sway, c.y + (open ? 0 : 6), 28, open ? 26 : 20, dead ? 120 : 200, dead ? 70 : 60,
               dead ? 40 : open ? 90 : 140);
    }
    for (int k = 9; k < 11; k++) {
        const DemoRect c = plant_cell(k);
        p.blob(c.x + (k - 9) * 2, c.y + (k - 9) * 2, c.w - (k - 9) * 4, c.h - (k - 9) * 4, 250, 200, 90);
    }
    // The yaksi: a tall figure whose arms and legs move by pose.
    for (int q = 0; q < POSES; q++) {
        const DemoRect c = yaksi_pose(q);
        p.blob(c.x + 10, c.y + 2, 20, 18, 210, 170, 120);   // head
        p.blob(c.x + 8, c.y + 18, 24, 26, 120, 60, 140);    // body
        const int stride = q >= 3 && q <= 6 ? (q - 3) * 4 - 6 : 0;
        p.rect(c.x + 12 + stride, c.y + 44, 6, 16, 90, 50, 100);
        p.rect(c.x + 22 - stride, c.y + 44, 6, 16, 90, 50, 100);
        const int arm = q >= 7 && q <= 10 ? -(q - 7) * 6 : 0;   // the arm raised to throw
        p.rect(c.x + 30, c.y + 22 + arm, 6, 16, 210, 170, 120);
        if (q >= 11)
            p.rect(c.x + 14, c.y + 8, 12, 4, 60, 40, 40);      // turning: the face seen front on
    }
    for (int k = 0; k < 3; k++)
        p.blob(42 * 3 + 22 * k, 56 + 62, 20, 20, 120, 220, 255);
}

}  // namespace

void demo_room_sphinx_skyfish(DemoRoom& room)
{
    // Two screens, open, with the floor line at y 440. The first holds only
    // where the doorway from the room beyond the sphinx lets a player in, at its
    // west end: the yaksi's shots are aimed at the player wherever it stands on
    // their screen, and the sphinx's fly through a low wall.
    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    const uint16_t f = room.first_flag;
    std::vector<MapPlacementDesc>& court = r.screens[1].placements;
    // The plant: p1 drop kind 2, life 3, exp 5, a wait of 90 + up to 60, five
    // shots six frames apart, speed level 1, damage 2.
    court.push_back(demo_placement_once(TYPE_PLANT, {0, 2, 0, 3, 5, 90, 60, 4, 6, 1, 2}, 640 + 160, 400, f));
    // The yaksi: facing left, drop kind 2, life 6, contact 4, value 5.
    court.push_back(demo_placement_once(TYPE_YAKSI, {0, 2, 6, 4, 5, int16_t(WATCHED)}, 640 + 300, 380, uint16_t(f + 1)));
    // The sphinx on the floor at the right: a cool-down of 60, shot speed level 3, damage 3.
    court.push_back(demo_placement_once(TYPE_SPHINX, {60, 3, 3}, 640 + 440, 300, uint16_t(f + 2)));
    // The skyfish: one every 41 frames, at most 3, drop kind 2, strength 1, life
    // 2, contact 2, value 5. They come out once the player has stepped 140 into
    // the second screen (a flyer starts at either edge, at any height, and one
    // born at the west edge would meet a player just come in); each flyer
    // defeated in the time stop sets its flag.
    MapPlacementDesc skyfish = demo_placement_once(TYPE_SKYFISH, {40, 0, 3, 2, 1, 2, 2, 5}, 640, 0, uint16_t(f + 3));
    skyfish.conds = {{SKYFISH_OUT, 1, 0}};
    court.push_back(skyfish);
    court.push_back(map_placement(TYPE_AREA_TRIGGER, {0, 0, 0, 0, 25, 48}, (640 + 140) / 20, 0, {{SKYFISH_OUT, 1, 0}}));
    room.set(SET_PLANT, demo_still_set(room.creatures, 11, plant_cell));
    room.set(SET_YAKSI, yaksi_set(room.creatures));
    room.set(SET_SPHINX, sphinx_set(room.creatures));
    room.set(SET_SKYFISH, demo_still_set(room.creatures, 8, skyfish_cell));
    if (room.creatures.painting())
        paint(room.creatures);
    constexpr DemoRect MOUTH_GLOW = {740, 200, 40, 40};
    room.claim(DemoSheet::creatures, MOUTH_GLOW);
    const DemoPainter whole = room.picture(DemoSheet::creatures);
    if (whole.painting())
        whole.glow(MOUTH_GLOW.x, MOUTH_GLOW.y, MOUTH_GLOW.w, MOUTH_GLOW.h, 255, 200, 90);
}
