// Guardian rooms: a guardian map shown over the current room behind a curtain
// that opens outward from the gate, the controller that creates the guardian of
// the gate's controller slot once the curtain is open, the exit that follows the
// fight's outcome, and the guardian's name banner. Beside them the short
// item-conversion task that item use starts. Game thread only.
#pragma once
#include <cstdint>

// The state of the fight that the world's rooms read too.
#include "world/bossroom_state.h"

struct FieldMap;
struct Task;

enum : int {
    BOSSROOM_SLOT_COUNT = 15,  // controller slots 0..14
    BOSSROOM_CONTROLLER_LIST = 15,
    BOSSROOM_GUARDIAN_LIST = 15,
    BOSSROOM_ANIMATOR_LIST = 0,
    BOSSROOM_CURTAIN_LIST = 4,
    BOSSROOM_CURTAIN_HALF_LIST = 3,
    BOSSROOM_BANNER_LIST = 0,
    BOSSROOM_SPAWN_DELAY = 11,  // controller updates before the guardian at the earliest
    // Exit table words; 4..7 the same for the other outcome.
    BOSSROOM_EXIT_FIELD = 0,
    BOSSROOM_EXIT_PLACE = 1,     // room x 100 + screen
    BOSSROOM_EXIT_POSITION = 2,  // tile column x 100 + tile row
    BOSSROOM_EXIT_MODE = 3,      // entry mode 0..4; 1..4 start action mode - 1
    BOSSROOM_EXIT_OTHER = 4,
};

// Flag-word bits of the guardian rooms, as bits of their word.
enum : uint32_t {
    BOSSROOM_FW1_ANIMATOR = 0x400,       // word 1: the guardian map's tiles animate (and its cells count)
    BOSSROOM_FW1_ITEM_USE = 0x200000,    // word 1: an item conversion runs
    BOSSROOM_FW1_EXIT_CLEAR = 0x1000000, // word 1: cleared on exit
    BOSSROOM_FW1_STRIKE = 0x100000,      // word 1: set by the gate's strike, it bars the
                                         // warp screen and greys items 40, 82 and 83;
                                         // cleared on exit
    BOSSROOM_FW2_SHOWN = 0x800,          // word 2: a guardian room is shown
    BOSSROOM_FW3_HEALED = 0x200000,      // word 3: set by the healing exit
    BOSSROOM_FW4_NO_HEAL = 0x800,        // word 4: the exit does not heal
};

void bossroom_enter(int32_t slot, int32_t music, Task* gate);
void bossroom_create_layers(int32_t slot);
void bossroom_exit();
// Where the four exit words from `first` (0 won, 4 the other outcome) lead: -1
// words keep the current field, room and screen or the player's position.
struct BossroomExitPlace {
    uint8_t field, room, screen;
    float x, y;
    int32_t mode;
};
BossroomExitPlace bossroom_exit_place(int32_t first);
void bossroom_banner_show(int32_t name);
void bossroom_banner_remove();

// The controller spawner (list 15; ints: slot, the gate's ints 1..31).
void bossroom_controller_create(Task* task);         // with the music switch on
void bossroom_controller_create_silent(Task* task);  // music left alone
bool bossroom_controller_spawn(Task* task);

// The tile animator of the guardian map (list 0; pointer: actions; ints: count, slot).
void bossroom_tile_animator_create(Task* task);
bool bossroom_tile_animator_update(Task* task);

// The curtain: a parent (list 4; int: start column) and two halves (list 3).
void bossroom_curtain_create(Task* task);
bool bossroom_curtain_after_hit(Task* task);
void bossroom_curtain_half_create(Task* task);
bool bossroom_curtain_half_update(Task* task);
void bossroom_curtain_half_draw(Task* task);
void bossroom_curtain_half_destroy(Task* task);

// The item conversion: one ammunition refill (114) into six of item 116.
void world_item_use_create(Task* task);
bool world_item_use_update(Task* task);
void world_item_use_destroy(Task* task);
