// The falling scenery piece (object type 154): a slab, boulder or statue that
// hangs in place until the flag of its placement's first action holds, then
// falls, turning, lands and ends by fading, shattering or vanishing. While it
// waits it may be solid (dynamic grid cells and a solid box); falling it hurts
// the player and may carry a solid box. Its placement's actions 1..3 are applied
// by the route it takes, not as a defeat reward. Its picture is a texel rectangle
// of an area or system picture, or a window of another room's tiles. It moves
// with the arena drift in every state. Game thread only.
//
// Placement parameters: p0 depth selector, p1 quiet end, p2 x p3 body size,
// p4 frames before the fall, p5 fall acceleration and p6 top speed (hundredths),
// p7 frames lying, p8 turn (degrees a second) up to p9 degrees, p10 frames of the
// final phase, p11 end mode, p12 picture source, p13 the source room, p14..p17
// the picture rectangle, p18 and p19 sounds at the trigger and the landing, p20
// and p21 the damage, p22 solid waiting, p23 solid falling, p24 creature contact.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    CREATURE154_WAITING = 0,
    CREATURE154_TRIGGERED = 1,
    CREATURE154_FALLING = 2,
    CREATURE154_LANDED = 3,
    CREATURE154_FINAL = 4,
    CREATURE154_ENDED = 5,
};

// End modes (p11).
enum : int32_t {
    CREATURE154_END_FADE = 1,
    CREATURE154_END_SOUND_FADE = 2,
    CREATURE154_END_SHATTER = 3,
};

enum : int {
    CREATURE154_WORK_TIMER = 0,
    CREATURE154_WORK_DAMAGE = 1,
    CREATURE154_WORK_ROTATION = 2,  // whole degrees
    CREATURE154_WORK_FULL_LAYERS = 5,
    CREATURE154_WORK_SLOTS = 6,
    CREATURE154_FLOAT_PICTURE = 0,  // 0..3: p14..p17
    CREATURE154_FLOAT_WIDTH = 4,
    CREATURE154_FLOAT_HEIGHT = 5,
    CREATURE154_FLOAT_SPEED = 6,
    CREATURE154_FLOAT_ROTATION = 7,  // degrees, 0..360
    CREATURE154_FLOAT_TURNED = 8,    // the turn so far
    CREATURE154_FLOAT_ACCEL = 9,
    CREATURE154_FLOAT_TURN_STEP = 10,
    CREATURE154_FLOAT_TOP_SPEED = 11,
    CREATURE154_FLOAT_STOP_ANGLE = 12,
    CREATURE154_FLOAT_SLOTS = 13,
    CREATURE154_PTR_ROOM = 0,  // the room whose tiles give the picture (sources 8 and up)
    CREATURE154_FIRST_TILED_SOURCE = 8,
    CREATURE154_SOUND_END = 44,
    CREATURE154_SOLID_KIND_WAITING = 11,
};

void creature154_create(Task* t);
bool creature154_update(Task* t);
void creature154_post_update(Task* t);
// Picture sources 0..7: one quad of the texel rectangle, turned about its centre.
void creature154_draw(Task* t);
// Other sources: the window of the room's tile layers.
void creature154_draw_tiles(Task* t);
// Killed with its screen: triggered or falling, actions 1 and 2; lying or in its
// final phase, action 2.
void creature154_destroy(Task* t);
