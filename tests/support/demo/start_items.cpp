/*
 * Builds a row of pickups from item and x pairs, dividing pixels by 20 for placement units (x 1080
 * becomes 54).
 */
#include "support/demo/start_items.h"

#include "support/demo/world.h"

std::vector<MapPlacementDesc> demo_start_items()
{
    constexpr int16_t sound = 15;
    std::vector<MapPlacementDesc> out;
    uint16_t taken = DEMO_START_ITEMS_TAKEN_FLAG;
    // Flags run consecutively in list order, so reordering the items changes which flag each gets.
    for (const auto& [item, x] : {std::pair{20, DEMO_TALK_KEY_X}, {8, DEMO_BLADE_X}, {107, DEMO_BLADE_AMMO_X}})
        demo_push_pickup(out, demo_pickup_once(map_placement(181, {int16_t(item), 1, 2, sound}, uint16_t(x / 20),
                                                             DEMO_START_ITEMS_Y / 20),
                                               taken++));
    return out;
}
