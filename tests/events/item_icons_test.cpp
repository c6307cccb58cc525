// Where items' icon cells lie on the item and menu sheets.
#include <cstdint>

#include <gtest/gtest.h>

#include "events/item_icons.h"

namespace {

// Entries 0 to 84, 115 and 254 fit u = 620 + 40 * (item % 10), v = 40 * (item / 10), so 84 gives
// 780, 320. Entries 85 to 114 break that pattern; both sides of several jumps are listed.
TEST(ItemIcons, OneRuleMapsEveryItemToItsCell)
{
    const struct {
        uint8_t item;
        float u, v;
    } cases[] = {
        {0, 620, 0},     {9, 980, 0},     {10, 620, 40},   {84, 780, 320},  {85, 620, 360}, {94, 980, 360},
        {95, 620, 400},  {104, 980, 400}, {105, 860, 320}, {106, 660, 440}, {107, 940, 0},  {110, 660, 40},
        {113, 780, 40},  {114, 820, 320}, {115, 820, 440}, {254, 780, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.item));
        const TexelPos at = shop_item_icon_texel_pos(c.item);
        EXPECT_EQ(at.u, c.u);
        EXPECT_EQ(at.v, c.v);
    }
}

}  // namespace
