// The companion summoning spot (object type 145): a glowing spot that, touched,
// spawns the summoning controller. The controller streams light motes into the
// spot for 181 counted frames under music track 46, starts the summoning
// cool-down and raises the companion (creatures/companion.h), then waits for the
// jingle to end. The summoning lights are the motes (modes 0 and 1) and the
// sparkles (modes 2 and 3) the companion also throws. Game thread only.
//
// Placement parameter p0: 0 chooses the kind at random, 1..4 give kinds 0..3.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    CREATURE145_IDLE = 0,
    CREATURE145_TOUCHED = 1,
    CREATURE145_WAITING = 2,
    CREATURE145_GATHERING = 0,  // the controller's states
    CREATURE145_JINGLE = 1,
    CREATURE145_TRACK = 46,
    CREATURE145_GATHER_FRAMES = 180,  // the companion comes on the counted frame after
};

// Light modes.
enum : int32_t {
    CREATURE145_MOTE_STRAIGHT = 0,
    CREATURE145_MOTE_SPIRAL = 1,
    CREATURE145_SPARKLE_DRIFT = 2,
    CREATURE145_SPARKLE_FALL = 3,
};

enum : int {
    // spot
    CREATURE145_FLOAT_PULSE = 0,
    CREATURE145_WORK_PULSE_DIR = 0,
    CREATURE145_WORK_RING1 = 1,
    CREATURE145_WORK_RING2 = 2,
    CREATURE145_WORK_CONTROLLER_SERIAL = 3,
    CREATURE145_PTR_CONTROLLER = 0,
    // controller
    CREATURE145_INT_KIND = 0,
    CREATURE145_WORK_COUNT = 0,
    CREATURE145_WORK_SPIN = 1,
    CREATURE145_WORK_SAVED_TRACK = 2,
    // lights
    CREATURE145_INT_MODE = 0,
    CREATURE145_INT_SIZE = 1,
    CREATURE145_INT_ANGLE = 2,
    CREATURE145_INT_SPEED = 3,
    CREATURE145_WORK_AGE = 0,
    CREATURE145_FLOAT_SIZE = 15,
    // motes
    CREATURE145_FLOAT_RADIUS_X = 0,
    CREATURE145_FLOAT_RADIUS_Y = 1,
    CREATURE145_FLOAT_TRAIL = 2,  // 2..7: three points, oldest first
    CREATURE145_FLOAT_RECT = 8,   // 8..11: the creation screen
    CREATURE145_FLOAT_SPEED = 12,
    CREATURE145_FLOAT_STEP_X = 13,
    CREATURE145_FLOAT_STEP_Y = 14,
    CREATURE145_WORK_TINT = 1,        // 1..3: red, green, blue
    CREATURE145_WORK_TRAIL_TINT = 4,  // 4..6: packed red, green, blue bytes
    CREATURE145_WORK_SPIRAL = 7,
    CREATURE145_WORK_QUAD_TURN = 8,
    CREATURE145_WORK_PARENT_SERIAL = 9,
    CREATURE145_WORK_TINT_DIR = 10,  // 10..12
    // sparkles
    CREATURE145_FLOAT_SCALE = 0,
    CREATURE145_FLOAT_OFFSET = 1,
    CREATURE145_FLOAT_VX = 2,
    CREATURE145_FLOAT_VY = 3,
    CREATURE145_WORK_ROTATION = 2,
    CREATURE145_WORK_SPARKLE_TINT = 3,      // 3..5
    CREATURE145_WORK_SPARKLE_TINT_DIR = 6,  // 6..8
    CREATURE145_WORK_SPIN_STEP = 9,
};

constexpr uint32_t CREATURE145_FW1_COOL_DOWN = 0x10;
constexpr uint32_t CREATURE145_FW0_LOCKED = 0x1;
constexpr uint32_t CREATURE145_FW0_HELD = 0x40000;
constexpr uint32_t CREATURE145_FW2_SCRIPTED = 0x1000;

// Items that steer the kind choice.
enum : uint8_t {
    CREATURE145_ITEM_KEY = 102,
    CREATURE145_ITEM_LUCK = 98,
    CREATURE145_ITEM_SHOOTER = 101,
    CREATURE145_ITEM_SEEKER = 100,
};

void creature145_create(Task* t);
bool creature145_update(Task* t);
bool creature145_hit(Task* t);
void creature145_draw(Task* t);
// The kind a touch summons: the equipped items, then p0, then one draw below 20.
int32_t creature145_choose_kind(const Task* t);

void creature145_summon_create(Task* t);
bool creature145_summon_update(Task* t);
void creature145_summon_destroy(Task* t);

// Ints (mode, size percent, angle[, speed]); modes 0 and 1 take the controller
// as pointer argument, mode 1 the two spiral radii as floats.
void creature145_light_create(Task* t);
bool creature145_mote_update(Task* t);
void creature145_mote_draw(Task* t);
bool creature145_sparkle_update(Task* t);
void creature145_sparkle_draw(Task* t);

// The light of the mode, spawned on the list at (x, y) (room pixels).
Task* creature145_spawn_light(int16_t list, float x, float y, int32_t mode, int32_t size, int32_t angle,
                              int32_t speed);
