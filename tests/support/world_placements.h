// Every placement of the active world with the place it lies in, for the tests
// and tools that look the world's objects up in its loaded maps.
#pragma once

#include <cstdint>
#include <vector>

#include "core/task.h"

struct Placement;

struct PlacedObject {
    uint8_t field, room, screen;  // a room-wide placement counts on the room's first screen
    const Placement* p;
};

// Those of one room, or of every room of every field.
std::vector<PlacedObject> placements_in(uint8_t field, uint8_t room);
std::vector<PlacedObject> placements_anywhere();
// Whether the placement's type is made by the creator.
bool placement_made_by(const Placement& p, TaskFn creator);
