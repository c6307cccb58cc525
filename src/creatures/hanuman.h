// Hanuman (object type 81): walks its floor, turns at walls, ledges and the
// screen's sides, and now and then stops to throw: a burst at its hand and a
// chain of short-lived segments that creeps toward the player, re-aimed within
// 30 degrees at every link. Drawn from animation set 63 ("hanuman.mdd") on the
// field's creature sheet: 0..5 walking left, 6..11 right, 12..13 turning right,
// 14..15 turning left, 16..17 throwing left, 18..19 right, 20..21 defeated, 22
// the burst, 23 a chain segment. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 strength
// level L (walk speed (L + 1) x 0.35, animation delay 8 - L); p3 life; p4
// contact damage; p5 the drop's flag; p6 damage of the burst and the chain.
//
// Angles of the aim and the chain are whole degrees from +x toward +y.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    HANUMAN_SET = 63,
    HANUMAN_SECOND_LOOK_CELL = 26,  // of set 278
    HANUMAN_WORK_COUNT = 0,         // frames since the last cell or state change
    HANUMAN_WORK_DELAY = 2,         // the animation delay D
    HANUMAN_WORK_WALKED = 3,        // frames walked since the last throw check
    HANUMAN_FLOAT_SPEED = 0,
    HANUMAN_FLOAT_DRAW_Y = 1,       // -4, or -20 while throwing
    HANUMAN_FLOAT_SHIFT = 2,        // texel shift u, v (2 and 3)
    HANUMAN_THROW_GENERATIONS = 15,
    // The burst: int 0 its damage, floats 0 and 1 the texel shift.
    // A chain segment: ints 0 direction, 1 damage, 2 generations left; floats
    // 2 and 3 the texel shift; floats 4 and 5 its look-ahead point.
    HANUMAN_CHAIN_INT_DIRECTION = 0,
    HANUMAN_CHAIN_INT_DAMAGE = 1,
    HANUMAN_CHAIN_INT_GENERATIONS = 2,
    HANUMAN_CHAIN_FLOAT_SHIFT = 2,
    HANUMAN_CHAIN_FLOAT_AHEAD = 4,
};

// States; any state above 2 is defeated.
enum : int32_t {
    HANUMAN_WALKING = 0,
    HANUMAN_TURNING = 1,
    HANUMAN_THROWING = 2,
    HANUMAN_DEFEATED = 6,
};

// Chain segment states.
enum : int32_t {
    HANUMAN_CHAIN_LOOKING = 0,
    HANUMAN_CHAIN_LINKING = 1,
    HANUMAN_CHAIN_FADING = 2,
};

void hanuman_create(Task* t);
bool hanuman_update(Task* t);
bool hanuman_hit(Task* t);
void hanuman_draw(Task* t);

// False when the room point (x, y) less the scroll lies off the screen (the edges
// count as on it) or no player exists. Else the direction to the player's
// centre, within 30 degrees of `base`, as the next int creation argument, and
// the spawn position 40 pixels along it.
bool hanuman_aim_at_player(int32_t base, float x, float y, float scroll_x, float scroll_y);

// Taken over as they are by other creatures. The post-update: while life is
// above 0, the scroll copy refreshed and a body box (category 3, value 0) and a
// contact box (category 4, value int slot 4), 20 x 40 at (x + 10, y), on the
// screen. The update: false at alpha 0, else all four alphas lose 15; from 255
// the 18th call ends the object.
void hanuman_register_hitboxes(Task* t);
bool hanuman_fade_out_update(Task* t);

void hanuman_burst_create(Task* t);
void hanuman_burst_register_hitbox(Task* t);
void hanuman_burst_draw(Task* t);

void hanuman_chain_create(Task* t);
bool hanuman_chain_update(Task* t);
bool hanuman_chain_hit(Task* t);
void hanuman_chain_register_hitbox(Task* t);
void hanuman_chain_draw(Task* t);
