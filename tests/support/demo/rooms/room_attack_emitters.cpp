// The room of the attack emitters (type 198), two screens across: eight unseen
// emitters, kinds 0..3 over screen 0 and 4..7 over screen 1, each in its own
// 160 px wide band of the room. Standing in a band (an area trigger as tall as
// the screen) sets the band's flag (3120 + kind) and clears its neighbours', so
// the emitter over the band the player stands in fires:
//  - 0 growing orbs down and to the right, three in a volley of nine frames;
//  - 1 homing shots flying right, three a volley, twelve frames apart;
//  - 2 ground shots aimed down and to the left toward the player;
//  - 3 a particle stream down and to the left for 91 frames;
//  - 4 fast shots at 20 degrees, three at once;
//  - 5 lobbed shots, three a volley;
//  - 6 the rising column from the floor, after a random delay of up to 64 frames;
//  - 7 scatter shots, five a volley.
// The shots' second look (set 278, the cells of "anime/hell.mdd" 3..12 and
// 17..20) is cut from the room's block, painted alike on both area pictures
// (some shots draw from the tile sheet, others from the creature sheet).
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_AREA_TRIGGER = 20, TYPE_EMITTER = 198;
constexpr uint16_t HELL_SET = 278;
constexpr int KINDS = 8, BAND = 160, UNIT = 20, SCREEN_ROWS = 24;

// p0..p7 of each emitter and its place (room pixels).
struct Emitter {
    std::vector<int16_t> params;
    int x, y;
};
const Emitter EMITTERS[KINDS] = {
    {{0, 0, 1, 2, 0, 30, 0, 8}, 80, 100},
    {{1, 1, 1, 2, 0, 40, 3, 12}, 240, 140},
    {{2, 0, 0, 2, 0, 40, 3, 10}, 400, 80},
    {{3, 0, 0, 2, 0, 30, 0, 90}, 560, 100},
    {{4, 20, 0, 2, 0, 40, 0, 2}, 720, 100},
    {{5, 1, 2, 3, 0, 30, 2, 0}, 880, 300},
    {{6, 0, 0, 2, 0, 40, 0, 64}, 1040, 420},
    {{7, 0, 1, 2, 0, 40, 4, 6}, 1200, 100},
};

// The cells, in the block: 3 the homing shot, 4..11 the ground shot's flight,
// 12 its landing swell, 17 the fast shot, 18 the lobbed shot, 19 the column's
// square, 20 the scatter shot; clear of the block's frame.
constexpr int FIRST_LOW = 3, LAST_LOW = 12, FIRST_HIGH = 17, LAST_HIGH = 20, MARGIN = 8;
DemoRect cell_in_block(int c)
{
    switch (c) {
    case 3:
        return {0, 0, 24, 24};
    case 12:
        return {360, 0, 40, 60};
    case 17:
        return {0, 80, 80, 64};
    case 18:
        return {90, 80, 16, 18};
    case 19:
        return {120, 80, 44, 44};
    case 20:
        return {180, 80, 24, 24};
    default:  // 4..11
        return {40 * (c - 3), 0, 40, 40};
    }
}

DemoRect hell_cell(int c)
{
    const DemoRect r = cell_in_block(c);
    return {r.x + MARGIN, r.y + MARGIN, r.w, r.h};
}

void paint_cells(const DemoPainter& p)
{
    if (!p.painting())
        return;
    const DemoRect homing = hell_cell(3);
    p.glow(homing.x, homing.y, homing.w, homing.h, 120, 200, 255);
    for (int c = 4; c <= 11; c++) {
        // The ground shot's eight frames: a flame that swells and shrinks.
        const DemoRect r = hell_cell(c);
        const int grow = (c - 4) < 4 ? (c - 4) * 3 : (11 - c) * 3;
        p.glow(r.x + 8 - grow / 2, r.y + 8 - grow / 2, 24 + grow, 24 + grow, 255, 150, 40);
    }
    const DemoRect swell = hell_cell(12);
    p.glow(swell.x, swell.y, swell.w, swell.h, 255, 120, 30);
    const DemoRect fast = hell_cell(17);
    p.glow(fast.x, fast.y + 16, fast.w, fast.h - 32, 200, 230, 255);
    const DemoRect lob = hell_cell(18);
    p.glow(lob.x, lob.y, lob.w, lob.h, 255, 90, 200);
    const DemoRect square = hell_cell(19);
    p.glow(square.x, square.y, square.w, square.h, 255, 200, 90);
    const DemoRect scatter = hell_cell(20);
    p.glow(scatter.x, scatter.y, scatter.w, scatter.h, 150, 255, 150);
}

}  // namespace

void demo_room_attack_emitters(DemoRoom& room)
{
    room.shape(2, 1);
    paint_cells(room.tiles);
    paint_cells(room.creatures);
    std::vector<MddCellDesc> low, high;
    for (int c = FIRST_LOW; c <= LAST_LOW; c++)
        low.push_back(demo_cell(room.tiles, hell_cell(c)));
    for (int c = FIRST_HIGH; c <= LAST_HIGH; c++)
        high.push_back(demo_cell(room.tiles, hell_cell(c)));
    room.set_cells(HELL_SET, FIRST_LOW, low);
    room.set_cells(HELL_SET, FIRST_HIGH, high);
    const uint16_t f = room.first_flag;
    for (int k = 0; k < KINDS; k++) {
        const Emitter& e = EMITTERS[k];
        MapPlacementDesc emitter = map_placement(TYPE_EMITTER, e.params, uint16_t(e.x / UNIT), uint16_t(e.y / UNIT));
        emitter.conds = {{uint16_t(f + k), 1, 0}};
        // The band's trigger: every frame the player stands in it, its flag 1 and
        // its neighbours' 0.
        const int screen = k * BAND / 640, left = k * BAND;
        MapPlacementDesc band = map_placement(TYPE_AREA_TRIGGER, {0, 0, 0, 0, BAND / UNIT, SCREEN_ROWS},
                                              uint16_t(left / UNIT), 0);
        band.actions = {{uint16_t(f + k), 1, 0}};
        if (k > 0)
            band.actions.push_back({uint16_t(f + k - 1), 0, 0});
        if (k + 1 < KINDS)
            band.actions.push_back({uint16_t(f + k + 1), 0, 0});
        room.room().screens[size_t(screen)].placements.push_back(emitter);
        room.room().screens[size_t(screen)].placements.push_back(band);
    }
}
