// The demo's extra pack (tests/support/demo/pack.h) and its own area picture.
#include <string>

#include "support/demo/exstage.h"
#include "support/demo/pack.h"
#include "support/demo/world.h"

bool demo_write_packs(const std::string& data)
{
    return extra_pack_write(data, demo_pack()) && extra_pack_write(data, demo_pack_arsenal()) && demo_write_tile_sheet(data + "/ex/demo/graphics/map00_1.png", 220, 170, 90);
}
