// The weapon switch (object type 18): an invisible rectangle that counts the
// blows of one weapon kind, from one side if asked, and applies its placement's
// actions when the count runs out. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    WEAPON_SWITCH_P_FEEDBACK = 0,
    WEAPON_SWITCH_P_COUNT_BLOWS = 1,
    WEAPON_SWITCH_P_COUNTER = 2,
    WEAPON_SWITCH_P_DIRECTION = 3,
    WEAPON_SWITCH_P_WEAPON = 4,
    WEAPON_SWITCH_P_MODE = 5,
    WEAPON_SWITCH_P_WIDTH = 6,
    WEAPON_SWITCH_P_HEIGHT = 7,
    WEAPON_SWITCH_P_SOUND_ACCEPTED = 8,
    WEAPON_SWITCH_P_SOUND_REJECTED = 9,
    WEAPON_SWITCH_P_BURST_CLASS = 10,
    WEAPON_SWITCH_P_DUST_CLASS = 11,
    WEAPON_SWITCH_WORK_COUNTER = 0,
};

// The direction code of a blow travelling `degrees` (0 right, 90 down): 0 down,
// 1 left, 2 up, 3 right, by its whole degrees.
int gim_weapon_switch_direction_code(float degrees);
// Whether the weapon filter (p4) accepts a blow of these attacker bits.
bool gim_weapon_switch_accepts(int32_t filter, uint32_t hit_kind);

void gim_weapon_switch_create(Task* task);
bool gim_weapon_switch_update(Task* task);
bool gim_weapon_switch_after_hit(Task* task);
