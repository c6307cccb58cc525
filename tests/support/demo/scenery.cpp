#include "support/demo/scenery.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/demo/title.h"

namespace {

constexpr int NAME_X = 0, NAME_Y = 40, NAME_W = 160, NAME_H = 40;  // the banner's picture 6

constexpr uint16_t TILE_WALL = 52;           // the demo sheet's wall tile
constexpr uint16_t TILE_ALPHA = 1 << 11;     // drawn alpha-blended
constexpr uint8_t CELL_SOLID = 0x80;
constexpr int16_t NAME_PICTURE = 6;

// p0..p22 of a decoration.
std::vector<int16_t> decoration_params(std::initializer_list<std::pair<int, int16_t>> set)
{
    std::vector<int16_t> p(23, 0);
    for (int i = 9; i <= 17; i++)
        p[size_t(i)] = -1;
    for (auto [i, v] : set)
        p[size_t(i)] = v;
    return p;
}

}  // namespace

void demo_scenery(MapWorldDesc& world)
{
    MapRoomDesc& room = world.fields[6].rooms[0];
    MapScreenDesc& screen = room.screens[0];
    // A ceiling three cells deep across the middle of the screen, for the quake's rocks.
    map_fill_cells(room, 10, 0, 54, 4, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, 5, 0, 27, 2, TILE_WALL | TILE_ALPHA);

    // The banner of the field, its line taken over by the name of text 18.
    screen.unpositioned.push_back(map_placement(200, {18}, 0, 0));
    screen.placements.push_back(map_placement(191, {NAME_PICTURE}, 0, 0));
    // A reverb of half the wet mix and a source on entry 3 that a control turns
    // down to 60 over two seconds.
    screen.unpositioned.push_back(map_placement(188, {0, 0, -452, 0, 0}, 0, 0));
    screen.placements.push_back(map_placement(189, {3, 40, 10, 100, 0x40, 0, 30}, 2, 2));
    screen.placements.push_back(map_placement(190, {3, 120, 60, 0x40, -200}, 2, 2));

    // Three seconds in, the pulse shakes the screen with sound 30 and sets flag 120,
    // which turns the decoration's run and closes the first picture.
    MapPlacementDesc pulse = map_placement(164, {0, 180, 40, 1, 30, 110, 0x40, 0, 12, 0, 4, 1, 20}, 2, 2);
    pulse.conds = {{DEMO_SCENERY_PULSE_FLAG, 0, 0}};
    pulse.actions = {{DEMO_SCENERY_PULSE_FLAG, 1, 0}};
    screen.placements.push_back(pulse);
    MapPlacementDesc deco = map_placement(163, decoration_params({{1, 5}, {5, 1}, {6, 1}, {19, 0}, {20, 0}}), 20, 14);
    deco.actions = {{DEMO_SCENERY_PULSE_FLAG, 1, 0}};
    screen.placements.push_back(deco);
    MapPlacementDesc gate = map_placement(176, {2, 6, 4, 5, 0, 800, 140, 0, 0, 31, 32}, 26, 17);
    gate.actions = {{DEMO_SCENERY_PULSE_FLAG, 1, 0}};
    screen.placements.push_back(gate);

    // The word of kind 9 sets mode bit 9: the wait goes and sets flag 122, which
    // closes the second picture.
    MapPlacementDesc wait = map_placement(194, {9}, 0, 0);
    wait.actions = {{DEMO_SCENERY_WORD_FLAG, 1, 0}};
    screen.placements.push_back(wait);
    MapPlacementDesc word_gate = map_placement(176, {2, 6, 4, 5, 0, 800, 140, 1, 0, 31, 32}, 6, 17);
    word_gate.actions = {{DEMO_SCENERY_WORD_FLAG, 1, 0}};
    screen.placements.push_back(word_gate);

    // The quake, and a burst of grey dust with its particles where the ceiling ends.
    screen.placements.push_back(map_placement(199, {0, 0}, 0, 0));
    screen.placements.push_back(map_placement(153, {1, 1, 60, 20, 1, 160, 160, 160}, 27, 4));

    // Motes in the courtyard's lower-right screen (room pixels 640.. x 480..).
    world.fields[1].rooms[2].screens[3].placements.push_back(map_placement(174, {0}, 32 + 2, 24 + 2));
}

void demo_scenery_font02_paint(std::vector<uint8_t>& rgba, int width, const GlyphAtlas& large)
{
    for (int y = NAME_Y; y < NAME_Y + NAME_H; y++)
        std::fill_n(&rgba[(size_t(y) * size_t(width) + NAME_X) * 4], NAME_W * 4, uint8_t(0));
    const char* name = "SCENERY";
    for (int i = 0; name[i]; i++)
        demo_paint_glyph(rgba, width, large, name[i], NAME_X + 12 + 20 * i, NAME_Y, 2, 250, 220, 120);
}
