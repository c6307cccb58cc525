// The equip list: up to 20 equipped items 85 to 104.
#pragma once
#include <cstdint>

enum : int {
    EQUIP_FIRST_ITEM = 85,
    EQUIP_ITEM_COUNT = 20,
};

// One byte per item 85..104 (index item - EQUIP_FIRST_ITEM), 1 while it is equipped.
extern uint8_t equip_flags[EQUIP_ITEM_COUNT];

// Start-up state, for tests.
void equip_reset();
