// Small objects and routines around the player: the hazard that drains its life
// in harmful water or while a creature keeps it running, freezing the player
// and its release, letting go of a hanging hold, the button prompt, and the
// sparkle. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Hazard kinds (int 1 of the hazard task).
enum : int32_t {
    HAZARD_WATER = 0,       // drowning
    HAZARD_DEEP_WATER = 1,  // drowning in deeper water (cells 14 and above)
    HAZARD_TIMED = 2,       // a plain timed drain (int 2 the points per period)
    HAZARD_DEEP_GUARDED = 3,  // kind 1 while item 64 is owned
};

// Task slots of the hazard.
enum : int {
    HAZARD_INT_PERIOD = 0,
    HAZARD_INT_KIND = 1,
    HAZARD_INT_DRAIN = 2,
    HAZARD_INT_CELL = 7,
    HAZARD_WORK_FRAMES = 0,
};

// Flag-word bits of the hazard and the freeze.
enum : uint32_t {
    FW1_TIMED_DRAIN = 0x1,       // word 1: a timed drain runs
    FW1_FROZEN = 0x800000,       // word 1: the player stays frozen while it is set
    FW1_FREEZE_CLEARS = 0x8000,  // word 1: cleared by player_freeze
    FW3_RESCUE_SPENT = 0x2000000,  // word 3: the one rescue of a game was used
};

// Creation callback (ints: period in frames, kind, drain per period for kind 2).
void player_hazard_create(Task* task);
bool player_hazard_update(Task* task);
void player_hazard_destroy(Task* task);

// Replaces the player's callbacks by idle ones until flag word 1 bit 0x800000 is
// cleared; sets that bit and clears bit 0x8000.
void player_freeze();
// The same, setting bit 0x800000 only.
void player_freeze_keep_flags();
bool player_frozen_update(Task* task);
bool player_frozen_after_hit(Task* task);

// Lets go of a hanging hold (player states 10 and 11 only).
void player_release_hold();

// The button prompt above the player, drawn by the player's draw routines.
void player_draw_button_prompt(Task* player);

// A sparkle near the screen point.
void player_sparkle_spawn(float x, float y);
void player_sparkle_create(Task* task);
bool player_sparkle_update(Task* task);
void player_sparkle_draw(Task* task);
