// The room of the hushigihanamodoki and the yaksi (the sphinx and the skyfish
// come with their own work): one open screen, the plant rooted on the floor at
// the left and the yaksi walking the floor at the right, watching flag 2605
// (`flag-2605=1` dissolves it, `=2` wraps it in its aura). Their cells are cut
// from the room's block: the plant's set 58 (six swaying cells, two opened, the
// withered one, the shot's two) and the yaksi's set 96, whose 43 cells share
// fifteen drawn poses (standing, walking, throwing, turning) and the shot's three.
#include "support/demo/writers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_PLANT = 73, TYPE_YAKSI = 121;
constexpr uint16_t SET_PLANT = 58, SET_YAKSI = 96;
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

void paint(const DemoPainter& p)
{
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
    MapRoomDesc& r = room.room();
    // Open, with the floor line at y 440.
    map_fill_cells(r, 2, 0, 62, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 31, 22, 0);
    const uint16_t f = room.first_flag;
    // The plant: p1 drop kind 2, life 3, exp 5, a wait of 90 + up to 60, five
    // shots six frames apart, speed level 1, damage 2.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_PLANT, {0, 2, 0, 3, 5, 90, 60, 4, 6, 1, 2}, 160, 400, f));
    // The yaksi: facing left, drop kind 2, life 6, contact 4, value 5.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_YAKSI, {0, 2, 6, 4, 5, int16_t(WATCHED)}, 440, 380, uint16_t(f + 1)));
    room.set(SET_PLANT, demo_still_set(room.creatures, 11, plant_cell));
    room.set(SET_YAKSI, yaksi_set(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
}
