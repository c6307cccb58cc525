// Item drops and pickups: what a defeated creature or an opened breakable lets
// fall (coins, life, ammunition, experience orbs), decided by the game's random
// generator, and the pickup objects that fall, bounce, swim, blink out and are
// collected when the player touches them. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Drop kinds of drop_spawn.
enum : int32_t {
    DROP_NOTHING = 0,
    DROP_COINS = 1,
    DROP_LIFE = 2,
    DROP_AMMO_FIRST = 3,  // 3..10: ammunition of sub-weapon kind + 5, item kind + 104
    DROP_AMMO_LAST = 10,
    DROP_RANDOM = 11,
    DROP_ORB = 12,
};

// Pickup ids of the creation ints (besides 105 and 107..114).
enum : int32_t {
    DROP_ID_ORB = -1,
};

// Flag word 1 bit: a companion improves the drops.
constexpr uint32_t DROP_FW1_IMPROVED = 0x200;

// Task slots of a pickup.
enum : int {
    DROP_INT_ID = 0,        // 106 coins, 105 or 107..114 items, -1 orb
    DROP_INT_AMOUNT = 1,    // amount, coin value or orb value
    DROP_INT_SPEED_CODE = 2,
    DROP_INT_RISE = 3,
    DROP_WORK_LIFETIME = 0,
    DROP_WORK_WIDTH = 1,
    DROP_WORK_HEIGHT = 2,
    DROP_WORK_WATER = 3,    // 0 air, 1 first water kind, 2 second
    DROP_WORK_CELL = 4,     // the terrain cell last seen
    DROP_WORK_STUCK = 5,    // created inside a wall or a solid box
    DROP_WORK_SPIN = 6,     // coin frame 0..4
    DROP_WORK_PULSE_DOWN = 7,
    DROP_FLOAT_U = 0,       // the cell's texel position on system texture 2
    DROP_FLOAT_V = 1,
    DROP_FLOAT_VY = 2,
    DROP_FLOAT_VX = 3,
    DROP_FLOAT_BASE_Y = 4,  // orb: the centre of its bob
    DROP_FLOAT_AMPLITUDE = 5,
    DROP_FLOAT_ANGLE = 6,
};

constexpr int32_t DROP_LIFETIME = 300;
constexpr int32_t DROP_BLINK_FRAMES = 60;

// Drops by kind (1..12; other kinds drop nothing). amount is a signed 8-bit count
// (0 lets the rolls decide), param the orb's base value (0 or less: no orb);
// x, y, width the dropping object's box in room pixels. The pickups go on the
// dropping object's task list.
void drop_spawn(Task* object, int32_t kind, int32_t amount, int32_t param, float x, float y, float width);
void drop_spawn_simple(Task* object, int32_t kind, int32_t amount, float x, float y, float width);

// Pickup callbacks.
void drop_pickup_create(Task* task);
bool drop_coin_update(Task* task);
bool drop_item_update(Task* task);
bool drop_orb_update(Task* task);
void drop_pickup_draw(Task* task);
void drop_pickup_post_update(Task* task);
bool drop_pickup_collect(Task* task);
bool drop_orb_collect(Task* task);
