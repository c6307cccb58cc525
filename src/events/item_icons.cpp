/*
 * Maps an item number to its icon's cell, counting ten cells to a row from an origin chosen by the
 * item's range.
 */
#include "events/item_icons.h"

namespace {

constexpr int32_t CELL = 40;
constexpr int32_t COLUMN_0 = 620;  // ten cells to a row from here
constexpr int32_t EQUIP_FIRST = 85;
constexpr int32_t EQUIP_ROW_0 = 360;
constexpr int32_t AMMO_FIRST = 107;  // ammunition 107..113 shows sub-weapons 8..14
constexpr int32_t AMMO_LAST = 113;
constexpr int32_t AMMO_TO_WEAPON = 99;

// Item 106 gives n = 21, which is column 1, row 2: (660, 440).
TexelPos grid(int32_t n, int32_t row_0)
{
    return {float(COLUMN_0 + CELL * (n % 10)), float(row_0 + CELL * (n / 10))};
}

}  // namespace

TexelPos shop_item_icon_texel_pos(uint8_t item)
{
    if (item >= EQUIP_FIRST && (item <= 104 || item == 106))
        return grid(item - EQUIP_FIRST, EQUIP_ROW_0);
    // Items 114 and 105 follow item 84, at (780, 320), in its row.
    if (item == 105)
        return {860.0f, 320.0f};
    if (item == 114)
        return {820.0f, 320.0f};
    if (item >= AMMO_FIRST && item <= AMMO_LAST)
        return grid(item - AMMO_TO_WEAPON, 0);
    return grid(item, 0);
}
