// Guardian 5's figures and arena for fixtures and the demo tree: the sets 246
// "b05_ve_a" (the first vehicle with the jets', flames' and flashes' cells 75..82
// and the player's ride's cells 55 and 110..112),
// 247 "b05_ve_b", 248 "b05_man" and 249 "b05_bit", and room 0 of its guardian
// map, the flight area.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"

enum : int {
    DEMO_GUARDIAN5_KEYS = 13,  // every sequence of every set
    DEMO_GUARDIAN5_AREA_TOP = 40,
    DEMO_GUARDIAN5_AREA_BOTTOM = 440,
};

// The description of set 246..249 (others: empty). The first vehicle has parts
// 0..34 (1, 2, 5 and 15 the armour chains' roots, 18 and 19 the jets, 20..25 the
// launchers, 33 and 34 the flames' anchors) in sequences 0..4; the second parts
// 0..5 in sequences 0..3; the rider parts 0..12 in sequences 0..5.
MddFileDesc demo_guardian5_set(uint16_t id);
// RGBA pixels of "b05.png", DEMO_GUARDIAN_PICTURE_SIZE square (on the writer's tint).
void demo_guardian5_paint(std::vector<uint8_t>& picture);
// Room 0 of the guardian map: one screen whose cells are solid above y 40 and
// below y 440 (the flight area between), and no tiles.
MapRoomDesc demo_guardian5_area_room(const MapRoomDesc& model);
