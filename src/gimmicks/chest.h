// The chest (object type 8): a block 20 or 40 pixels wide and 20 high on the
// floor. The player opens it by standing in front of it and pressing down, which
// puts the player into the examine pose; five frames later it sinks into the
// floor with a rumble and dust, an item picture sinking with it, sets its game
// flag and runs its placement's actions once (also when it is destroyed while
// sinking). A flag set elsewhere sinks it without the actions; cleared again it
// rises, and a chest created in view rises out of the floor. Game thread only.
//
// Task slots: ints[0..9] the placement's parameters (dust colour, sinking time,
// flag, picture source, -, texel x and y, wide, -, rising time); state 0 closed,
// 1 rising, 2 sinking, 3 sunk, 4 examined; floats[0..1] the picture's texel
// position; floats[2] the part of the picture hidden in the floor; floats[3] the
// sinking step; floats[4] the sink offset; floats[5] the picture's width;
// floats[6] the rising step; work[0] frames examined; work[1] flag actions
// pending; work[2] the rumble is due; ptrs[0] and work[3] the item picture and
// its serial while it sinks.
// The item picture: ints[0] wide chest; ptrs[0] the chest; floats[0] its hidden
// part; floats[2] the sink offset the chest hands it.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_CHEST_CLOSED = 0,
    GIM_CHEST_RISING = 1,
    GIM_CHEST_SINKING = 2,
    GIM_CHEST_SUNK = 3,
    GIM_CHEST_EXAMINED = 4,
};

enum : int {
    GIM_CHEST_FLOAT_HIDDEN = 2,
    GIM_CHEST_FLOAT_SINK_STEP = 3,
    GIM_CHEST_FLOAT_OFFSET = 4,
    GIM_CHEST_FLOAT_WIDTH = 5,
    GIM_CHEST_FLOAT_RISE_STEP = 6,
    GIM_CHEST_WORK_EXAMINED = 0,
    GIM_CHEST_WORK_ACTIONS = 1,
    GIM_CHEST_WORK_RUMBLE = 2,
    GIM_CHEST_WORK_ITEM_SERIAL = 3,
    GIM_CHEST_PTR_ITEM = 0,
    GIM_CHEST_ITEM_FLOAT_HIDDEN = 0,
    GIM_CHEST_ITEM_FLOAT_OFFSET = 2,
};

// The sink offset at which the chest is sunk and the item picture gone.
constexpr float GIM_CHEST_SUNK_OFFSET = 41.0f;
// The item the player needs to open a chest (player_begin_state12 checks it).
constexpr int32_t GIM_CHEST_KEY_ITEM = 105;

void gim_chest_create(Task* task);
bool gim_chest_update(Task* task);
void gim_chest_draw(Task* task);
void gim_chest_destroy(Task* task);
// The dust cloud and the burst particles at the chest's foot.
void gim_chest_spawn_dust(Task* task);

void gim_chest_item_create(Task* task);
bool gim_chest_item_update(Task* task);
void gim_chest_item_draw(Task* task);
