// The shields (usables 16, 17, 18 and 75): the task that follows the player,
// draws the shield and holds a shield box up against hits until it is put away
// or worn out, and the push back when one breaks.
#pragma once
#include <cstdint>

struct Task;

enum : int16_t {
    SHIELD_LIST = 59,
    PUSH_LIST = 4,
};

enum : uint32_t {
    FW4_PUSHED = 0x20,  // word 4: the break push runs
};

// Shield kind 0..3 of an item, -1 for any other item.
int32_t shield_kind_of(int32_t item);
// Pushes the item's kind and the player's extra weapon animation and creates a
// shield task on the list.
void shield_start(int32_t item, int16_t list);
// Raises the selected shield again after an interruption, unless a shield or
// probe runs.
void item_use_start();
// Creation callback (int: kind 0..3; pointer: the animation it draws).
void item_use_create(Task* task);
// Destroy callback of the shield and the probe: no shield or probe is up.
void item_use_destroy(Task* task);
// Pushes the player back for the frames (direction 0 or 1), input locked.
void player_push_start(int32_t direction, int32_t frames);
// Creation callback (ints: direction, frames).
void player_push_create(Task* task);
