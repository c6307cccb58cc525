// The room of the cait-sith and its ball, the garuda, and the falling scenery
// pieces: two screens. In the first a cait-sith starts beside a low wall and
// walks behind its ball toward the floor's ramp (its steep rise and fall are the
// slope groups 0x81 and 0x82), which the ball meets as the wall. In the second a garuda patrols at mid
// height, and two pieces hang from the ceiling until an area trigger beside the
// first sets their flag: a stone slab of the second area picture, solid while it
// waits, that shatters, and a strip cut from room 0's tiles that turns as it
// falls and fades. The cells are cut from the room's block: sets 22 and 43, the
// garuda's second look beside it (cell 31 of set 278 its first), and the slab.
// Field 14's room 0 holds a garuda in its second look.
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t SET_CAT = 22, SET_GARUDA = 43, SET_SECOND_LOOK = 278;
constexpr uint16_t SECOND_LOOK_CELL = 31;
constexpr uint16_t TYPE_AREA_TRIGGER = 20, TYPE_CAT = 39, TYPE_GARUDA = 67, TYPE_SCENERY = 154;

// Cells, relative to the block: the cat's eleven frames in a row, the ball, its
// highlight and burst below; the garuda's fifteen frames in three rows of five,
// their second look 256 texels right; the slab.
constexpr int CAT = 40, BALL = 24, GARUDA = 48;
constexpr int GARUDA_Y = 84, SECOND_LOOK_DX = 256;
constexpr MddCellDesc SLAB = {180, 40, 80, 40, {}};

MddCellDesc cat_cell(int i)
{
    if (i <= 10)
        return {int16_t(CAT * i), 0, CAT, CAT, {}};
    if (i <= 12)
        return {int16_t(BALL * (i - 11)), CAT, BALL, BALL, {}};
    return {int16_t(2 * BALL + CAT * (i - 13)), CAT, CAT, CAT, {}};
}

MddCellDesc garuda_cell(int i, int dx = 0)
{
    return {int16_t(dx + GARUDA * (i % 5)), int16_t(GARUDA_Y + GARUDA * (i / 5)), GARUDA, GARUDA, {}};
}

MddCellDesc placed(MddCellDesc c, const DemoRoom& room)
{
    c.x = int16_t(c.x + room.creatures.x);
    c.y = int16_t(c.y + room.creatures.y);
    return c;
}

MddFileDesc file_of(const DemoRoom& room, int count, MddCellDesc (*cell)(int, int))
{
    MddFileDesc d;
    for (int i = 0; i < count; i++)
        d.cells.push_back(placed(cell(i, 0), room));
    d.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return d;
}

// A cat facing left: body, head with ears, tail; the frame moves its legs.
void paint_cat(const DemoPainter& p)
{
    for (int i = 0; i <= 10; i++) {
        const MddCellDesc c = cat_cell(i);
        const int crouch = i == 10 ? 12 : i == 9 ? -4 : 0;
        p.rect(c.x, c.y, CAT, CAT, 0, 0, 0, 0);
        p.blob(c.x + 10, c.y + 16 + crouch / 2, 24, 16 - crouch / 2, 60, 60, 70);  // body
        p.blob(c.x + 2, c.y + 6 + crouch, 16, 14, 70, 70, 80);                     // head
        p.rect(c.x + 4, c.y + 3 + crouch, 3, 4, 70, 70, 80);                       // ears
        p.rect(c.x + 12, c.y + 3 + crouch, 3, 4, 70, 70, 80);
        p.rect(c.x + 5, c.y + 11 + crouch, 2, 2, 250, 230, 60);  // eye
        p.rect(c.x + 33, c.y + 8, 3, 14, 60, 60, 70);            // tail
        if (crouch == 0)
            for (int leg = 0; leg < 2; leg++)
                p.rect(c.x + 13 + 12 * leg + ((i + leg) % 4) * 2, c.y + 31, 3, 9, 50, 50, 60);
        p.rect(c.x + 6, c.y + 22 + crouch / 2, 10, 4, 230, 230, 240);  // the white bib
    }
    const MddCellDesc ball = cat_cell(11), light = cat_cell(12);
    p.blob(ball.x, ball.y, BALL, BALL, 210, 60, 60);
    p.rect(ball.x + 4, ball.y + 10, 16, 4, 250, 220, 80);  // a band shows the spin
    p.rect(light.x, light.y, BALL, BALL, 0, 0, 0, 0);
    p.blob(light.x + 5, light.y + 4, 8, 6, 255, 255, 255);
    for (int k = 0; k < 3; k++) {
        const MddCellDesc b = cat_cell(13 + k);
        p.rect(b.x, b.y, CAT, CAT, 0, 0, 0, 0);
        for (int s = 0; s < 8; s++) {
            const int r = 6 + 6 * k;
            const int dx = (s % 3 - 1) * r, dy = (s / 3 % 3 - 1) * r;
            p.blob(b.x + 18 + dx, b.y + 18 + dy, 6, 6, 220, 90 - 20 * k, 60);
        }
    }
}

// A bird-man facing left; the wings' height tells the frame; the dying one is grey.
void paint_garuda(const DemoPainter& p, int dx, uint8_t r, uint8_t g, uint8_t b)
{
    for (int i = 0; i < 15; i++) {
        const MddCellDesc c = garuda_cell(i, dx);
        const bool dead = i == 14;
        const uint8_t k = dead ? 2 : 1;
        p.rect(c.x, c.y, GARUDA, GARUDA, 0, 0, 0, 0);
        const int wing = i < 3 ? 6 * i : i < 8 ? 4 : 12;
        p.blob(c.x + 18, c.y + 2 + wing, 26, 18, uint8_t(r / k), uint8_t(g / k), uint8_t(b / k));  // wing
        p.blob(c.x + 12, c.y + 16, 22, 22, uint8_t(200 / k), uint8_t(150 / k), 60);                 // body
        p.blob(c.x + 4, c.y + 10, 14, 12, uint8_t(230 / k), uint8_t(190 / k), 80);                  // head
        p.rect(c.x, c.y + 15, 6, 3, 250, 200, 40);                                                  // beak
        p.rect(c.x + 16, c.y + 38, 3, 10, 150, 110, 40);                                            // talons
        p.rect(c.x + 26, c.y + 38, 3, 10, 150, 110, 40);
    }
}

void paint_slab(const DemoPainter& p)
{
    p.rect(SLAB.x, SLAB.y, SLAB.width, SLAB.height, 120, 115, 105);
    p.rect(SLAB.x, SLAB.y, SLAB.width, 3, 170, 165, 150);
    p.rect(SLAB.x, SLAB.y + SLAB.height - 3, SLAB.width, 3, 70, 65, 60);
    for (int i = 0; i < 12; i++)
        p.put(SLAB.x + 20 + i * 2, SLAB.y + 8 + i, 60, 55, 50);  // a crack
    for (int i = 0; i < 10; i++)
        p.put(SLAB.x + 50 + i, SLAB.y + 30 - i, 60, 55, 50);
}



}  // namespace

void demo_room_cait_sith_garuda(DemoRoom& room)
{
    room.set(SET_CAT, file_of(room, 16, [](int i, int) { return cat_cell(i); }));
    room.set(SET_GARUDA, file_of(room, 15, garuda_cell));
    room.set_cells(SET_SECOND_LOOK, SECOND_LOOK_CELL, {placed(garuda_cell(0, SECOND_LOOK_DX), room)});
    if (room.creatures.painting()) {
        paint_cat(room.creatures);
        paint_garuda(room.creatures, 0, 90, 140, 220);
        paint_garuda(room.creatures, SECOND_LOOK_DX, 200, 60, 60);
        paint_slab(room.creatures);
    }

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    // The ball's wall, low on the first screen's floor, right of the ramp.
    demo_roster_wall(r, 56, 36, 58, 44);

    const uint16_t f = room.first_flag;
    const uint16_t trigger = uint16_t(f + 1);
    std::vector<MapPlacementDesc>& first = r.screens[0].placements;
    // Walking left with its ball ahead: level 0, drop kind 2, 3 hit points,
    // contact 4; the ball's 3 hit points and contact 4.
    first.push_back(demo_placement_once(TYPE_CAT, {1, 0, 0, 2, 3, 4, 0, 3, 4}, 500, 400, uint16_t(f + 5)));

    std::vector<MapPlacementDesc>& second = r.screens[1].placements;
    // Patrolling at mid height: drop kind 2, level 0, 4 hit points, contact 4, 6 diving.
    second.push_back(demo_placement_once(TYPE_GARUDA, {0, 2, 0, 4, 4, 6, 0}, 1000, 200, uint16_t(f + 6)));
    // The slab: ahead of the creatures, 80 x 40, half a second after the trigger
    // it falls at 0.2 to 6, lies 40 frames, then after 20 more sounds 44 and
    // shatters; 4 damage; solid while it waits.
    const int slab_x = room.creatures.x + SLAB.x, slab_y = room.creatures.y + SLAB.y;
    MapPlacementDesc slab = map_placement(TYPE_SCENERY,
                                          {1, 0, 80, 40, 30, 20, 600, 40, 0, 0, 20, 3, 1, 0, int16_t(slab_x),
                                           int16_t(slab_y), 80, 40, -1, -1, 0, 4, 1, 0, 0},
                                          1100 / 20, 60 / 20);
    slab.actions = {{trigger, 1, 0}, {uint16_t(f + 2), 1, 0}, {uint16_t(f + 3), 1, 0}, {uint16_t(f + 4), 1, 0}};
    second.push_back(slab);
    // A strip of room 0's floor (160 x 40 from (400, 440)), turning to 15 degrees
    // as it falls, fading out after it lies.
    MapPlacementDesc strip = map_placement(
        TYPE_SCENERY, {1, 0, 160, 40, 60, 15, 500, 30, 60, 15, 10, 1, 8, 0, 400, 440, 160, 40, -1, -1, 0, 4, 0, 0, 0},
        760 / 20, 40 / 20);
    strip.actions = {{trigger, 1, 0}};
    second.push_back(strip);
    // Beside the slab: the player walking into 4 x 12 tiles left of it sets the trigger.
    second.push_back(map_placement(TYPE_AREA_TRIGGER, {0, 0, 0, 0, 4, 12}, 1060 / 20, 16, {{trigger, 1, 0}}));

    room.share_block(DemoLook::second);
    std::vector<MapPlacementDesc>& hell = room.second_look->screens[0].placements;
    hell.push_back(demo_placement_once(TYPE_GARUDA, {1, 2, 0, 4, 4, 6, 0}, 300, 180, uint16_t(f + 7)));
}
