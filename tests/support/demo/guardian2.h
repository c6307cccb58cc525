// Guardian 2's figures and arena for fixtures and the demo tree: the three sets
// (255 "b02" the body with the board's and the spit's cells 62..73, 256
// "b02_head", 257 "b02_leg") and the strip's room, whose column c is drawn to the
// floor height of code c.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"

// The description of set 255, 256 or 257 (others: empty). The legs have parts
// 0..12 over 14 keys (sequence 0) and a fall (1); the body parts 0..16 in its
// stances 0..2, the drop 3, the fall 4, the entry 5 and the leap 6; the head
// parts 0..9 at rest (0), spitting (1, 12 keys), biting (2) and falling (3).
MddFileDesc demo_guardian2_set(uint16_t id);
// Room 9 of the guardian map: `columns` columns of 24 rows on the guardian
// picture's tile sheet: blend kind 1 from the floor down, a kind-2 glow on the
// floor's top row. Screens and cells as the model room has them.
MapRoomDesc demo_guardian2_strip_room(const MapRoomDesc& model, int columns);
