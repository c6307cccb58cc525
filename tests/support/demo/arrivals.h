// Where a player arrives in a room of the demo world, so that a run started
// there (tools/field-shot, the tests) begins as play would: the landing of a
// doorway that leads onto the screen, read from the loaded world's placements,
// or, for a screen no doorway leads onto, a point its room's writer names,
// clear of what hurts for the first moments.
#pragma once

#include <cstdint>

// A point a room's writer names: screen pixels of the player's top left on a
// screen that no doorway leads onto.
struct DemoArrival {
    uint8_t field, room, screen;
    float x, y;
};
extern const DemoArrival demo_named_arrivals[];
extern const int demo_named_arrival_count;

// The place of the player on arriving in (field, room, screen) of the active
// world: the landing of the first doorway (in field, room and screen order)
// that leads there, else the named point; false, with x and y untouched,
// without either.
bool demo_arrival_point(uint8_t field, uint8_t room, uint8_t screen, float& x, float& y);
