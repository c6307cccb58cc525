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
    DEMO_GUARDIAN5_KEYS = 13,  // every sequence of every set but the rider's finale
    DEMO_GUARDIAN5_AREA_TOP = 40,
    DEMO_GUARDIAN5_AREA_BOTTOM = 440,
};

// Cells of "b05.png" a player tells apart: the glider the ride carries the
// figure on (cell 55 of the first vehicle's set; 56 and 57 as the victory
// steers it down and up), the same amber board the player flies on, the
// rider's head (the part a blade reaches over the machine) and the rider
// crouched to leap, which it shows from the machine's fall on (the rider's
// finale sequence) and as it is thrown, until a blow strikes it. The glider's
// top lies DEMO_GUARDIAN5_MOUNT_TOP rows down its cell: the player's ride draws
// the cell 26 pixels under the figure's top at the victory, 28 once risen in
// the opening, and the figure stands 48 tall, so its feet rest on the glider.
enum : int16_t {
    DEMO_GUARDIAN5_MOUNT_X = 616,
    DEMO_GUARDIAN5_MOUNT_Y = 330,
    DEMO_GUARDIAN5_MOUNT_W = 56,
    DEMO_GUARDIAN5_MOUNT_H = 40,
    DEMO_GUARDIAN5_MOUNT_TOP = 22,
    DEMO_GUARDIAN5_HEAD_X = 400,
    DEMO_GUARDIAN5_HEAD_Y = 272,
    DEMO_GUARDIAN5_HEAD = 28,
    DEMO_GUARDIAN5_CROUCH_X = 512,
    DEMO_GUARDIAN5_CROUCH_Y = 256,
    DEMO_GUARDIAN5_CROUCH_W = 56,
    DEMO_GUARDIAN5_CROUCH_H = 58,
};
// The player's own glider in flight: the cell the figure draws under its feet,
// 72 x 36 at x 246 of "b05.png", level at y 140, dipping at 176 while down is
// held and climbing at 212 while up is held. The cell is drawn 26 pixels under
// the figure's top; the flying figure's front foot ends 46 rows under its top
// (its back foot lower, behind the board's near edge), so the glider's top lies
// DEMO_GUARDIAN5_FLIGHT_FEET rows down the cell.
enum : int16_t {
    DEMO_GUARDIAN5_FLIGHT_X = 246,
    DEMO_GUARDIAN5_FLIGHT_W = 72,
    DEMO_GUARDIAN5_FLIGHT_H = 36,
    DEMO_GUARDIAN5_FLIGHT_LEVEL_Y = 140,
    DEMO_GUARDIAN5_FLIGHT_DIPS_Y = 176,
    DEMO_GUARDIAN5_FLIGHT_CLIMBS_Y = 212,
    DEMO_GUARDIAN5_FLIGHT_FEET = 20,
};
enum : int {
    DEMO_GUARDIAN5_RIDER_DUCK_SEQUENCE = 1,
    DEMO_GUARDIAN5_RIDER_LEAP_SEQUENCE = 5,
    // The finale's keys: the last pose, the leap (to key 13) and, struck, keys
    // 14 and 15.
    DEMO_GUARDIAN5_FINALE_KEYS = 16,
    DEMO_GUARDIAN5_STRUCK_KEY = 14,
};
inline constexpr const char* DEMO_GUARDIAN5_PICTURE = "b05.png";

// The description of set 246..249 (others: empty). The first vehicle has parts
// 0..34 (1, 2, 5 and 15 the armour chains' roots, 18 and 19 the jets, 20..25 the
// launchers, 33 and 34 the flames' anchors) in sequences 0..4; the second parts
// 0..5 in sequences 0..3; the rider parts 0..12 in sequences 0..5, upright on
// the nose with its head (part 2) over the hull's top, ducked into the hull
// with no head showing in sequence 1 (the ram's), and in sequence 5 (the
// finale's, DEMO_GUARDIAN5_FINALE_KEYS keys) crouched in a ball until its
// struck keys, where it sprawls, pale, limbs out.
MddFileDesc demo_guardian5_set(uint16_t id);
// RGBA pixels of "b05.png", DEMO_GUARDIAN_PICTURE_SIZE square (on the writer's tint).
void demo_guardian5_paint(std::vector<uint8_t>& picture);
// Room 0 of the guardian map: one screen whose cells are solid above y 40 and
// below y 440 (the flight area between), and no tiles.
MapRoomDesc demo_guardian5_area_room(const MapRoomDesc& model);
