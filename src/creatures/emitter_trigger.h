// The emitter trigger (object type 162): an invisible trigger that brings an
// evegxx emitter into play. Armed while its placement's conditions hold, it
// fires on the player staying in a rectangle beside it (p1 = 0) or on its guard
// strip being struck (any other p1) more than p2 frames or times; firing spawns
// the emitter at its place and runs its placement's actions, the placement kept.
// When the conditions fail it recalls the emitter and disarms until they hold
// again. Weapons always clink off its 22-pixel guard strip. Game thread only.
//
// Placement parameters: p0 the rectangle's side (non-zero: from x + 20; 0: ending
// at x) and the emitter's facing, p1 mover, p2 count limit, p3 rectangle width,
// p4 rectangle and strip height, p5..p12 the emitter's p1..p8, p13 the emitter's
// vertical offset (presence mover).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    TRIGGER_WORK_PRESENCE = 0,
    TRIGGER_WORK_STRIKES = 1,
    TRIGGER_WORK_SERIAL = 2,
    TRIGGER_PTR_EMITTER = 0,
    TRIGGER_FLOAT_LEFT = 0,
    TRIGGER_FLOAT_TOP = 1,
    TRIGGER_FLOAT_WIDTH = 2,
    TRIGGER_FLOAT_HEIGHT = 3,
    TRIGGER_FLOAT_OFFSET = 4,
};

// States.
enum : int32_t {
    TRIGGER_ARMED = 0,
    TRIGGER_FIRING = 1,
    TRIGGER_WATCHING = 2,
    TRIGGER_DISARMED = 3,
};

void creature162_create(Task* t);
bool creature162_update_area(Task* t);
bool creature162_update_strikes(Task* t);
bool creature162_hit(Task* t);
void creature162_post_update(Task* t);
