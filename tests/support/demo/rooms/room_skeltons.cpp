// The room of the troll, the slime, the skeleton family and the skeltonL (field
// 13, room 4): two screens. On the first the troll walks under a platform (y
// 360, x 40..380) it can leap up through, with the open floor beside it to drop
// back to; the slime crawls on a ledge (y 380, x 400..540). On the second a
// skelton, a skalton and a skilton walk the floor beside a pile that rises, and a
// skeltonL faces a clear stretch to the left. Field 14 room 0 holds a skeltonL
// in its second look, field 19 room 0 a skelton in its late look. Each defeat
// sets a flag of the block.
//
// Cells:
//   troll (set 71)      eleven pictures of 46 x 52 along the top row of the area
//                       block: walking 0..5, the turn 6, curling 7..9, the ball 10
//   skeltonL (set 20)   eleven cells of 44 x 60 from (0, 130): walking 0..5, the
//                       turn 6, defeated 7, throwing 8 and 9, the thrown object
//                       10 (20 x 20); the second look (cell 23 of set 278) 60 lower
//   skeletons (sets 5, 55, 56) on the enemy block: walking (0, 0) and (40, 0),
//                       the turn (80, 0), the collapse (0, 40), the attack (40,
//                       40), the pile 40 x 24 at (80, 56), the bone and the flame
//                       16 x 8 at (80, 40) and (100, 40); the skelton's late copy
//                       on the area picture 40 texels under the enemy block's place
//   slime (set 38)      on the enemy block from (0, 80), by the cell's table
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_SKELTON = 3, TYPE_SKELTONL = 33, TYPE_SLIME = 60, TYPE_TROLL = 106;
constexpr uint16_t SET_TROLL = 71, SET_SKELTONL = 20, SET_SLIME = 38, SET_SECOND_LOOK = 278;
constexpr uint16_t SKELETON_SETS[3] = {5, 55, 56};
constexpr uint16_t SKELTONL_LOOK_CELL = 23;
constexpr int SKELTONL_LOOK_DY = 60;
constexpr int SKELTON_LATE_DY = 40;

DemoRect troll_cell(int k)
{
    return {46 * k, 0, 46, 52};
}

DemoRect skeltonl_cell(int k)
{
    return k == 10 ? DemoRect{440, 130, 20, 20} : DemoRect{44 * k, 130, 44, 60};
}

DemoRect slime_cell(int k)
{
    static const DemoRect cells[] = {
        {0, 80, 32, 16}, {0, 80, 32, 16}, {0, 80, 32, 16}, {0, 80, 32, 16},     // crawling
        {32, 80, 20, 16}, {32, 80, 20, 16}, {32, 80, 20, 16}, {32, 80, 20, 16},  // squishing
        {52, 80, 20, 24}, {72, 80, 20, 40}, {92, 80, 36, 16},                   // the wind-up
        {0, 100, 24, 20}, {24, 100, 20, 24}, {92, 100, 36, 28},                 // flight, landing, flash
    };
    return cells[k];
}

// The skeletons' pictures: 0, 1 walking, 2 the turn, 3 collapsing, 4 attacking,
// 5 the pile, 6 the bone, 7 the flame.
constexpr DemoRect SKELETON_PICTURES[8] = {{0, 0, 40, 40},  {40, 0, 40, 40},  {80, 0, 40, 40},  {0, 40, 40, 40},
                                           {40, 40, 40, 40}, {80, 56, 40, 24}, {80, 40, 16, 8}, {100, 40, 16, 8}};

struct Tint {
    uint8_t r, g, b;
};

// A hunched green walker (poses 0..5), curling by steps (7..9), a ball (10).
void troll(const DemoPainter& p, DemoRect b, int k)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (k >= 7) {
        const int shrink = k == 10 ? 8 : 2 * (k - 6);
        p.blob(b.x + 3 + shrink, b.y + 12 + shrink, 40 - 2 * shrink, 40 - 2 * shrink, 80, 140, 70);
        if (k == 10)
            p.rect(b.x + 14, b.y + 30, 18, 4, 40, 80, 40);  // a band that shows the roll
        return;
    }
    p.blob(b.x + 6, b.y + 12, 34, 34, 90, 150, 80);
    p.blob(b.x + 2, b.y + 14, 14, 14, 110, 170, 90);  // the head, facing left
    p.rect(b.x + 5, b.y + 18, 3, 3, 255, 230, 60);
    const int stride = k == 6 ? 0 : (k % 2) * 5;
    p.rect(b.x + 12 + stride, b.y + 44, 6, 8, 60, 100, 50);
    p.rect(b.x + 28 - stride, b.y + 44, 6, 8, 60, 100, 50);
}

// A bony walker on the enemy sheet, by picture.
void skeleton(const DemoPainter& p, int picture, int dy)
{
    const DemoRect b = SKELETON_PICTURES[picture];
    const int y = b.y + dy;
    p.rect(b.x, y, b.w, b.h, 0, 0, 0, 0);
    if (picture == 6) {
        p.rect(b.x + 2, y + 3, 12, 2, 240, 240, 220);
        p.rect(b.x, y + 1, 4, 6, 240, 240, 220);
        p.rect(b.x + 12, y + 1, 4, 6, 240, 240, 220);
        return;
    }
    if (picture == 7) {
        p.glow(b.x, y, b.w, b.h, 255, 140, 40);
        return;
    }
    if (picture == 5) {
        for (int i = 0; i < 5; i++)
            p.rect(b.x + 4 + 6 * i, y + 14 - 2 * (i % 2), 10, 3, 230, 225, 210);
        p.blob(b.x + 14, y + 4, 12, 10, 235, 230, 215);
        return;
    }
    const int sag = picture == 3 ? 8 : 0;
    p.blob(b.x + 12, y + 2 + sag, 14, 12, 235, 230, 215);  // the skull
    p.rect(b.x + 15, y + 6 + sag, 3, 3, 40, 20, 20);
    p.rect(b.x + 18, y + 14 + sag, 3, 14 - sag, 225, 220, 205);  // the spine
    for (int i = 0; i < 3; i++)
        p.rect(b.x + 12, y + 16 + sag + 4 * i, 14, 2, 215, 210, 195);
    const int arm = picture == 4 ? -8 : 0;
    p.rect(b.x + 8, y + 16 + sag + arm, 3, 10, 225, 220, 205);
    const int stride = picture == 1 ? 5 : 0;
    p.rect(b.x + 13 + stride, y + 30, 3, 10, 225, 220, 205);
    p.rect(b.x + 23 - stride, y + 30, 3, 10, 225, 220, 205);
}

// A tall dark walker with a raised arm when throwing; the spinning object.
void skeltonl(const DemoPainter& p, DemoRect b, int k, Tint c)
{
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (k == 10) {
        p.rect(b.x + 8, b.y + 2, 4, 16, 200, 200, 210);
        p.rect(b.x + 2, b.y + 8, 16, 4, 200, 200, 210);
        return;
    }
    if (k == 7) {
        p.blob(b.x + 6, b.y + 40, 32, 18, uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2));
        return;
    }
    p.blob(b.x + 14, b.y + 6, 16, 14, 230, 225, 210);
    p.rect(b.x + 17, b.y + 11, 3, 3, 200, 30, 30);
    p.blob(b.x + 10, b.y + 20, 24, 26, c.r, c.g, c.b);
    if (k == 8 || k == 9)
        p.rect(k == 9 ? b.x + 34 : b.x + 2, b.y + (k == 9 ? 6 : 22), 5, 16, 230, 225, 210);
    const int stride = k < 6 ? (k % 2) * 5 : 0;
    p.rect(b.x + 14 + stride, b.y + 46, 5, 14, c.r, c.g, c.b);
    p.rect(b.x + 26 - stride, b.y + 46, 5, 14, c.r, c.g, c.b);
}

// A green blob, flatter or taller by cell.
void slime(const DemoPainter& p, int k)
{
    const DemoRect b = slime_cell(k);
    p.rect(b.x, b.y, b.w, b.h, 0, 0, 0, 0);
    if (k == 13) {
        p.glow(b.x, b.y, b.w, b.h, 160, 255, 160);
        return;
    }
    p.blob(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 70, 200, 90);
    p.rect(b.x + b.w / 3, b.y + b.h / 3, 2, 2, 255, 255, 255);
}

void paint(const DemoRoom& room)
{
    if (!room.creatures.painting())
        return;
    for (int k = 0; k < 11; k++)
        troll(room.creatures, troll_cell(k), k);
    for (int k = 0; k < 11; k++) {
        skeltonl(room.creatures, skeltonl_cell(k), k, {70, 60, 90});
        const DemoRect r = skeltonl_cell(k);
        skeltonl(room.creatures, {r.x, r.y + SKELTONL_LOOK_DY, r.w, r.h}, k, {150, 40, 40});
    }
    for (int k = 0; k < 8; k++)
        skeleton(room.enemy, k, 0);
    for (int k = 0; k < 14; k += k == 0 ? 4 : k == 4 ? 4 : 1)
        slime(room.enemy, k);
    // The skelton's late copy: the enemy block's place on the other look's area
    // picture, 40 lower.
    DemoPainter late = room.picture(DemoSheet::creatures, DemoLook::other);
    late.x = room.enemy.x;
    late.y = room.enemy.y + SKELTON_LATE_DY;
    late.w = DEMO_SYSTEM_BLOCK;
    late.h = DEMO_SYSTEM_BLOCK;
    for (int k = 0; k < 8; k++)
        skeleton(late, k, 0);
}

// The skeletons' model: each key one picture, its centre at (20, 20) from the
// position (the pile's lower); the right-facing sequences mirrored. Sequences:
// 0/1 walk, 2/3 turn, 4/5 collapse (key 3 the pile), 6/7 attack; cell 14 the shot.
MddFileDesc skeleton_model(const DemoRoom& room, int shot_picture)
{
    MddFileDesc d;
    for (int c = 0; c < 15; c++) {
        const int picture = c == 14 ? shot_picture : c < 6 ? c : 0;
        d.cells.push_back(demo_cell(room.enemy, SKELETON_PICTURES[picture]));
    }
    const std::vector<std::vector<int>> pictures = {{0, 1}, {2, 0}, {3, 3, 3, 5}, {4, 4}};
    for (const auto& keys : pictures)
        for (bool right : {false, true}) {
            MddSequenceSpec seq{false, {}};
            for (int p : keys) {
                MddPartSpec part{uint16_t(p), 0, 20, int16_t(p == 5 ? 28 : 20), 0};
                part.mirrored = right;
                seq.keys.push_back({8, 0, {part}});
            }
            d.sequences.push_back(seq);
        }
    return d;
}

}  // namespace

void demo_room_skeltons(DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {room.enemy.x, room.enemy.y + SKELTON_LATE_DY, DEMO_SYSTEM_BLOCK, DEMO_SYSTEM_BLOCK},
               DemoLook::other);
    room.share_block(DemoLook::second);
    paint(room);
    room.set(SET_TROLL, demo_still_set(room.creatures, 11, troll_cell));
    room.set(SET_SKELTONL, demo_still_set(room.creatures, 11, skeltonl_cell));
    room.set_cells(SET_SECOND_LOOK, SKELTONL_LOOK_CELL,
                   {demo_cell(room.creatures, {0, 130 + SKELTONL_LOOK_DY, 44, 60})});
    room.set(SET_SLIME, demo_still_set(room.enemy, 14, slime_cell));
    room.set(SKELETON_SETS[0], skeleton_model(room, 6));
    room.set(SKELETON_SETS[1], skeleton_model(room, 6));
    room.set(SKELETON_SETS[2], skeleton_model(room, 7));

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    demo_roster_wall(r, 4, 36, 38, 38);   // the platform over the troll
    demo_roster_wall(r, 40, 38, 54, 44);  // the slime's ledge

    const uint16_t f = room.first_flag;
    // Troll, starting rolled up: facing right, drop kind 1, level 3 (its picture
    // upright every 180 frames), 8 hit points, contact 3, value 2, contact 4 rolled up.
    r.screens[0].placements.push_back(demo_placement_once(TYPE_TROLL, {1, 1, 3, 8, 3, 2, 1, 4}, 100, 400, f));
    // Slime on the ledge: level 1, 3 hit points, contact 2.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_SLIME, {0, 1, 1, 3, 2, 0}, 460, 360, uint16_t(f + 1)));
    // Skeletons: level 1, 4 hit points, contact 2, shots of damage 2 and level 1;
    // a skelton, a skalton, a skilton, and a skelton that starts as a pile.
    const int16_t kinds[4][2] = {{1, 0}, {0, 1}, {1, 2}, {1, 0}};
    const int xs[4] = {640 + 60, 640 + 160, 640 + 260, 640 + 360};
    for (int i = 0; i < 4; i++)
        r.screens[1].placements.push_back(demo_placement_once(
            TYPE_SKELTON, {kinds[i][0], 1, 1, int16_t(i == 3 ? 1 : 0), kinds[i][1], 4, 2, 2, 0, 1}, xs[i], 400,
            uint16_t(f + 2 + i)));
    // SkeltonL facing left over a clear stretch: level 1, 6 hit points, contact 2,
    // throws of level 1, three a volley, damage 2.
    const std::vector<int16_t> skeltonl_params = {0, 1, 1, 1, 6, 2, 1, 3, 2, 0};
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_SKELTONL, skeltonl_params, 640 + 540, 380, uint16_t(f + 6)));

    room.second_look->screens[1].placements.push_back(
        demo_placement_once(TYPE_SKELTONL, skeltonl_params, 640 + 480, 380, uint16_t(f + 7)));
    room.other_look->screens[0].placements.push_back(
        demo_placement_once(TYPE_SKELTON, {0, 1, 1, 0, 0, 4, 2, 2, 0, 1}, 300, 400, uint16_t(f + 8)));
}
