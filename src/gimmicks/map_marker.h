// The world map marker (object type 195): a placed object publishes a marker that
// the in-game map page shows; once the page has shown it, the placed object hands
// over to a copy of itself that keeps the marker until the room's lists are
// cleared. The last one to write the marker owns it; only the owner's end takes
// it down.
//
// Task slots: ints[0..4] x, y, kind, value a, value b (the placement's p0..p4).
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Flag word 2 bit that the map page sets once it has shown an active marker.
constexpr uint32_t MAP_MARKER_FW2_SHOWN = 0x100;

// The marker, shared with the map page.
extern uint8_t map_marker_active;
extern float map_marker_x, map_marker_y;
extern int32_t map_marker_kind;
extern uint32_t map_marker_owner;  // the serial of the object that wrote it last
extern int32_t map_marker_value_a, map_marker_value_b;

// Start-up state, for tests.
void map_marker_reset();

void gim_map_marker_create(Task* task);
bool gim_map_marker_update(Task* task);
void gim_map_marker_destroy(Task* task);
void gim_map_marker_copy_create(Task* task);
void gim_map_marker_copy_destroy(Task* task);
