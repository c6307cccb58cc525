// The effects of the final guardian's phase changes and its middle phases:
// the light swarm, the spirit figures of the key items and the thunder tunnel
// behind the third form. Their creators are in guardian8_internal.h.
// Game thread only.
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

// ---- the light swarm (ptr: the controller; int: kind 0 converge, 1 burst) ----
// 256 motes, mote i first starting after 2 i frames; told to stop (state 1) no
// mote starts again and the swarm ends the first frame none is live.
enum : int32_t {
    GUARDIAN8_SWARM_MOTES = 256,
    GUARDIAN8_SWARM_PTR_POOL = 1,
    GUARDIAN8_SWARM_WORK_LIVE = 2,
    // Mote slots.
    GUARDIAN8_MOTE_INT_KIND = 0,
    GUARDIAN8_MOTE_INT_DELAY = 1,
    GUARDIAN8_MOTE_VAR_STATE = 0,
    GUARDIAN8_MOTE_VAR_RED = 1,
    GUARDIAN8_MOTE_VAR_GREEN = 2,
    GUARDIAN8_MOTE_VAR_BLUE = 3,
    GUARDIAN8_MOTE_VAR_ALPHA = 4,
    GUARDIAN8_MOTE_FLOAT_HALF = 0,
    GUARDIAN8_MOTE_FLOAT_FACTOR = 1,  // approach factor (converging) or acceleration (bursting)
    GUARDIAN8_MOTE_FLOAT_SPEED = 2,
    GUARDIAN8_MOTE_FLOAT_COS = 3,
    GUARDIAN8_MOTE_FLOAT_SIN = 4,
    GUARDIAN8_MOTE_WAITING = 100,
    GUARDIAN8_MOTE_START = 0,
    GUARDIAN8_MOTE_CONVERGING = 1,
    GUARDIAN8_MOTE_BURSTING = 2,
    GUARDIAN8_MOTE_DONE = 3,
};
bool guardian8_light_swarm_update(Task* task);
void guardian8_light_swarm_draw(Task* task);
void guardian8_light_mote_init(SubSlot* mote);
bool guardian8_light_mote_update(SubSlot* mote);

// ---- the spirit figures (list 15; ptr: the controller; ints: kind 0, 1, 2 or
// 4, second-figure flag) ----
// The first sets the controller's sub-state 3 once fully shown, the second sets
// 4 as it ends.
enum : int32_t {
    GUARDIAN8_SPIRIT_INT_KIND = 0,
    GUARDIAN8_SPIRIT_INT_SECOND = 1,
    GUARDIAN8_SPIRIT_PTR_POOL = 1,
    GUARDIAN8_SPIRIT_WORK_LIVE = 2,
    GUARDIAN8_SPIRIT_WORK_PULSE = 3,
    GUARDIAN8_SPIRIT_WORK_HOLD = 4,
    GUARDIAN8_SPIRIT_WORK_TINT = 5,  // 5, 6, 7: red, green, blue
    GUARDIAN8_SPIRIT_FLOAT_SPEED = 0,
    GUARDIAN8_SPIRIT_FLOAT_GLOW_X = 1,
    GUARDIAN8_SPIRIT_FLOAT_GLOW_Y = 2,  // 2, 3
    GUARDIAN8_SPIRIT_SPARKS = 8,
    // States.
    GUARDIAN8_SPIRIT_APPEARING = 0,
    GUARDIAN8_SPIRIT_RISING = 1,
    GUARDIAN8_SPIRIT_STOPPING = 2,
    GUARDIAN8_SPIRIT_HOLDING = 3,
    GUARDIAN8_SPIRIT_FADING = 4,
    // Spark slots.
    GUARDIAN8_SPARK_INT_DELAY = 0,
    GUARDIAN8_SPARK_VAR_STATE = 0,
    GUARDIAN8_SPARK_VAR_ALPHA = 1,
    GUARDIAN8_SPARK_VAR_HOLD = 2,
    GUARDIAN8_SPARK_FLOAT_SPEED = 0,
    GUARDIAN8_SPARK_FLOAT_ACCEL = 1,
    GUARDIAN8_SPARK_FLOAT_ANGLE = 2,
    GUARDIAN8_SPARK_FLOAT_SPIN = 3,
    GUARDIAN8_SPARK_WAITING = 100,
    GUARDIAN8_SPARK_DONE = 3,
};
bool guardian8_spirit_update(Task* task);
void guardian8_spirit_draw(Task* task);
void guardian8_spirit_destroy(Task* task);
void guardian8_spirit_spark_init(SubSlot* spark);
bool guardian8_spirit_spark_update(SubSlot* spark);

// ---- the thunder tunnel (ptr: the controller) ----
// A flash ring every 6 frames until the first has grown out, then the grown-out
// rings restarted, at most one each 6 frames. Every tenth ring while the target
// x is off the middle carries a strike in a column on the other side. State 2
// (stop): the rings finish and the tunnel ends the frame after the last.
enum : int32_t {
    GUARDIAN8_THUNDER_PTR_ROOM4 = 2,
    GUARDIAN8_THUNDER_PTR_ROOM5 = 3,
    GUARDIAN8_THUNDER_PTR_WAITING = 4,
    GUARDIAN8_THUNDER_WORK_FRAMES = 0,
    GUARDIAN8_THUNDER_WORK_GLOW_TILES = 2,  // 2, 3, 4: tiles of blend kinds 1, 2, 3
    GUARDIAN8_THUNDER_WORK_SIDEWAYS = 5,    // rings started while aiming sideways
    GUARDIAN8_THUNDER_WORK_PERIOD = 6,
    GUARDIAN8_THUNDER_WORK_STRIKES = 7,
    GUARDIAN8_THUNDER_WORK_RINGS = 8,
    GUARDIAN8_THUNDER_WORK_WAITING_SERIAL = 9,
    GUARDIAN8_THUNDER_FLOAT_ROOM4_W = 2,  // 2, 3 room 4's size; 4, 5 room 5's
    GUARDIAN8_THUNDER_FLOAT_CENTRE_X = 6,
    GUARDIAN8_THUNDER_FLOAT_CENTRE_Y = 7,
    GUARDIAN8_THUNDER_FLOAT_TARGET_X = 8,  // the third form writes 40, 600 or 320
    GUARDIAN8_THUNDER_FLOAT_TARGET_Y = 9,
    GUARDIAN8_THUNDER_MAKING = 0,
    GUARDIAN8_THUNDER_RECYCLING = 1,
    GUARDIAN8_THUNDER_STOPPED = 2,
    // Ring slots.
    GUARDIAN8_RING_PTR_MODEL = 1,
    GUARDIAN8_RING_INT_DAMAGE = 0,
    GUARDIAN8_RING_WORK_STRIKE = 2,
    GUARDIAN8_RING_WORK_SOUNDS = 3,
    GUARDIAN8_RING_WORK_PAN = 4,
    GUARDIAN8_RING_FLOAT_GROWTH = 0,
    GUARDIAN8_RING_FLOAT_SCALE = 1,
    GUARDIAN8_RING_FLOAT_COLUMN = 2,  // the strike column's x - 30
    GUARDIAN8_RING_WAITING = 0,
    GUARDIAN8_RING_START = 1,
    GUARDIAN8_RING_GROWING = 2,
};
bool guardian8_thunder_update(Task* task);
// ptr: the thunder; int: the strike damage; float: the growth per frame.
void guardian8_thunder_ring_create(Task* task);
bool guardian8_thunder_ring_update(Task* task);
void guardian8_thunder_ring_post_update(Task* task);
void guardian8_thunder_ring_draw(Task* task);
