// Inventory and item counts: the 255 item counts, changed only through inv_add,
// and the table of menu slots and current selections kept in step with them;
// the experience gauge and the life refill. Game thread only.
#pragma once
#include <cstdint>

// The counts and the equipment table are the player's record (world/player_record.h).
#include "world/player_record.h"

enum : int {
    INV_DIGITS_MAX = 16,  // inv_format_digits gives at most this many
};

// Item ids with a role of their own.
enum : int {
    ITEM_MAX_LIFE_UP = 69,
    ITEM_MAP = 70,         // its count in fields 0..18 is an area flag
    ITEM_CAPACITY_UP = 76, // doubles the equip weight capacity
    ITEM_LIFE = 105,
    ITEM_COINS = 106,
    ITEM_EXPERIENCE = 115, // pseudo-item: only its pop-up
};

// Flag-word bits that inv_add reads and sets.
enum : uint32_t {
    INV_FW0_NO_POPUP = 0x4,           // word 0: an event moves the player
    INV_FW0_ITEM_GAINED = 0x1,        // word 0: play is held (the play-time clock stops)
    INV_FW1_NO_POPUP = 0x4000,        // word 1
    INV_FW1_POPUPS_OFF = 0x40000,     // word 1
    INV_FW3_ITEM_ACTION = 0x100000,   // word 3: an item action or pop-up runs
    INV_FW3_LEVEL_UP = 0x200000,      // word 3: the experience gauge filled
};

// Staggers the count pop-ups of one frame.
extern uint8_t popup_index;
// Bit n set once item 70 was gained in field n.
extern uint32_t field_map_bits;

// Adds delta of item id with its per-item rules (menu slots, weapon choice, caps,
// upgrades) and returns the new count; delta 0 only reads. notify (low byte)
// allows the pop-ups. Ids outside 0..254 change nothing and read 0.
int32_t inv_add(int32_t id, int32_t delta, int32_t notify);
// The count of id; item 70 in fields 0..18 reads that field's area flag.
int32_t inv_count(int32_t id);
// True when an ammunition count has reached its cap.
bool inv_is_at_cap(int32_t id);
// Stores min(value, cap) into the count of id without any slot or pop-up work;
// k = id - 105 selects the cap. k outside 0..11 stores nothing.
void inv_clamp_to_cap(int32_t value, int32_t k, int32_t id);
// The ammunition of a sub-weapon kind (8..15, 19, 114); -1 for any other kind.
int32_t inv_ammo_count(int32_t kind);
// The last n decimal digits of |value| as glyph codes, leading zeros included;
// the buffer is static and overwritten by the next call.
const uint16_t* inv_format_digits(int32_t n, int32_t value);
// Writes the reset column of the equipment table.
void inv_reset_equipment();
// Non-empty slots of the five menu lists.
int32_t inv_count_equipment();
// A new game's inventory: counts, pop-up index and map bits zeroed, equipment reset.
void inv_new_game();

void player_add_exp(int32_t amount);
// Life up to 32 x player_max_life; returns the new life (0 without a player).
int32_t player_add_life(int32_t amount);
// Walk speed 3.0 when on, 2.4 when off, while the player exists.
void player_set_speed_boost(int32_t on);

// Start-up state (the counts and the table forgotten, not freed), for tests.
void inventory_reset();
