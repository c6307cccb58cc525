// The demo's extra pack (tests/support/demo_pack.h) and its own area picture.
#include <string>

#include "support/demo_pack.h"

bool demo_tile_sheet(const std::string& path, uint8_t r, uint8_t g, uint8_t b);  // maps.cpp

bool demo_write_packs(const std::string& data)
{
    return extra_pack_write(data, demo_pack()) && demo_tile_sheet(data + "/ex/demo/graphics/map00_1.png", 220, 170, 90);
}
