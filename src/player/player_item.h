// Sub-weapon fire and item use, run by the player's update every frame, with the
// raised-item display and the probe of item 19.
#pragma once
#include <cstdint>

struct Task;

// Flag-word bits of item use, as bits of their word.
enum : uint32_t {
    FW1_SHIELD_UP = 0x8000,         // word 1: a shield or probe task runs
    FW1_REFILL_RUNS = 0x200000,     // word 1: item 114 is turning into ammunition
    FW3_ITEM_RAISED_LATE = 0x400000, // word 3: the last 10 frames of a raised item
    FW4_ITEM_BUTTON = 0x100000,     // word 4: the item button is in use
};

void player_fire_subweapon(Task* task);
void player_use_item(Task* task);
// Whether the action was just pressed on the current input device's own binding,
// held back by the input lock and the codes-off bit (action_bound_pressed is the
// test that ignores the lock).
bool player_device_action_pressed(int action);
// Pushes the display kind and creates the raised-item display on the list.
void player_item_display_start(int32_t kind, int16_t list);
// Creation callbacks: the raised-item display (int: display kind), the probe of
// item 19 and the 10-frame flag of a raised item.
void player_item_display_create(Task* task);
void player_probe_create(Task* task);
void item_raise_flag_create(Task* task);
