// The summoned companion: the small flyer the summoning controller
// (creatures/summoning_spot.h) raises. A plain task, not a room object, so it
// follows the player through every screen and room change at the same offset.
// It rises out of the spot, works by its kind for its time, then slows and
// leaves in a burst of sparkles. Game thread only.
//
// Kinds: 0 heals the player, 1 fires the player's selected sub-weapon, 2 holds
// the improved-drop bit, 3 finds a hidden hit-box zone of the screen and opens it.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    CREATURE145_KIND_HEALER = 0,
    CREATURE145_KIND_SHOOTER = 1,
    CREATURE145_KIND_LUCK = 2,
    CREATURE145_KIND_SEEKER = 3,
    CREATURE145_RISING = 4,   // the companion's state before its kind's
    CREATURE145_LEAVING = 5,  // and after
};

enum : int {
    CREATURE145_CFLOAT_ROW = 0,
    CREATURE145_CFLOAT_CRUISE = 1,
    CREATURE145_CFLOAT_SPEED = 2,
    CREATURE145_CFLOAT_VX = 3,
    CREATURE145_CFLOAT_VY = 4,
    CREATURE145_CFLOAT_TARGET_X = 5,
    CREATURE145_CFLOAT_TARGET_Y = 6,
    CREATURE145_CFLOAT_OFFSET_X = 7,  // from the player's reference position
    CREATURE145_CFLOAT_OFFSET_Y = 8,
    CREATURE145_CWORK_HALO_TIMER = 0,
    CREATURE145_CWORK_BODY_TIMER = 1,
    CREATURE145_CWORK_HALO = 2,
    CREATURE145_CWORK_FACING = 3,  // 1 right
    CREATURE145_CWORK_AGE = 4,
    CREATURE145_CWORK_PHASE = 5,  // seeker: 0 searching, 1 approaching, 2 reached
    CREATURE145_CWORK_FIELD = 6,  // 6..8: field, room, screen
    CREATURE145_CWORK_TRACKED = 9,
    CREATURE145_CWORK_ARMED = 10,
    CREATURE145_CWORK_PLAYER_FACING = 11,
    CREATURE145_CWORK_TURN_TIMER = 12,
    CREATURE145_CWORK_TURN_PHASE = 13,
    CREATURE145_CWORK_SHOT_FRAMES = 14,
    CREATURE145_CWORK_SEARCH = 15,
    CREATURE145_CWORK_VIEW = 16,
    CREATURE145_CPTR_TRACKED = 0,
};

// Ages (frames from creation, rising included) and limits.
enum : int32_t {
    CREATURE145_SHORT_TIME = 3600,
    CREATURE145_LONG_TIME = 7200,
    CREATURE145_LEAVE_FRAMES = 120,
    CREATURE145_HEAL = 12,
    CREATURE145_SOUND_ARRIVE = 97,
    CREATURE145_SOUND_TWINKLE = 98,
    CREATURE145_ZONE_TYPE = 167,
};

constexpr uint32_t CREATURE145_FW0_DYING = 0x1000000;
constexpr uint32_t CREATURE145_FW3_IDLE = 0x100;

void creature145_companion_create(Task* t);
bool creature145_companion_update(Task* t);
void creature145_companion_queue_draw(Task* t);
void creature145_companion_draw(Task* t);
void creature145_steer(Task* t, bool turning);
void creature145_farewell_burst(Task* t);
