// The player's sub-weapon projectiles of kinds 8..15, as far as the launcher
// needs them: their creators and the live counts that keep throws few, and the
// effects of item use (the item bursts and the use effect).
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    SUBWEAPON_FIRST_KIND = 8,
    SUBWEAPON_KIND_COUNT = 8,
};

// Live counted projectiles per kind 8..15. A new game clears them.
extern int8_t subweapon_live_counts[SUBWEAPON_KIND_COUNT];

// Start-up state, for tests.
void subweapon_reset();
// The live count of a kind 8..15; other kinds give def.
int32_t subweapon_live_count(int32_t kind, int32_t def);
// Destroy callback of every counted projectile: gives its kind's count back
// (the kind in work[10]; 0 gives nothing) and releases its slot.
void subweapon_release_counted(Task* task);

// Counted creators (int argument 0: the direction; the spawn position in room
// coordinates), each counting itself.
void subweapon_k8_create(Task* task);
void subweapon_k9_create(Task* task);
void subweapon_k10_create(Task* task);
void subweapon_k11_create(Task* task);
void subweapon_k12_create(Task* task);
void subweapon_k13_create(Task* task);
void subweapon_k14_create(Task* task);
void subweapon_k15_create(Task* task);

// The burst of a breaking shield: kind 0 (item 16) or 1 (item 75).
void fx_spawn_player_item_burst(int32_t kind);
// The composite effect of use-item 21 with the menu's effect choice (-1 none).
void fx_spawn_item_use_effect(int32_t kind);
