// Where an item's 40 x 40 icon lies on the item and menu sheets: one cell layout
// for every window that shows items (the shop's goods, the menu's icons, the
// conversation window and the pop-ups).
#pragma once
#include <cstdint>

struct TexelPos {
    float u, v;
};

// The top-left texel of the item's icon cell.
TexelPos shop_item_icon_texel_pos(uint8_t item);
