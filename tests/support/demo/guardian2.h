// Guardian 2's figures and arena for fixtures and the demo tree: the three sets
// (255 "b02" the body with the board's and the spit's cells 62..73, 256
// "b02_head", 257 "b02_leg") on the picture "b02.png", and the strip's room,
// whose column c is drawn to the floor height of code c.
#pragma once

#include <cstdint>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"

// The figure's cells on "b02.png": cell n is CELL square at (n x CELL_STEP,
// FIGURE_Y). The mouth's cells are MOUTH_W x MOUTH_H at (n x CELL_STEP,
// MOUTH_Y), drawn about the mouth's point (head part 1) and painted only in
// the rectangle PAINT_X, PAINT_Y, PAINT_W x PAINT_H of the cell: where the
// guardian lays the mouth's weak box (50 x 49 at (-30, -10) of the point),
// so that what a player sees of the mouth is where a blade wounds it. It
// shows the open cell while it gapes (the only time a blade wounds it), the
// shut cell, a closed jaw, otherwise, and the glow cell over it as it spits.
enum : int {
    DEMO_GUARDIAN2_FIGURE_Y = 200,
    DEMO_GUARDIAN2_CELL = 60,
    DEMO_GUARDIAN2_CELL_STEP = 64,
    DEMO_GUARDIAN2_LEG_CELL = 0,
    DEMO_GUARDIAN2_BODY_CELL = 1,
    DEMO_GUARDIAN2_NECK_CELL = 2,
    DEMO_GUARDIAN2_HEAD_CELL = 3,
    DEMO_GUARDIAN2_MOUTH_Y = 420,
    DEMO_GUARDIAN2_MOUTH_W = 60,
    DEMO_GUARDIAN2_MOUTH_H = 80,
    DEMO_GUARDIAN2_MOUTH_PAINT_X = 0,
    DEMO_GUARDIAN2_MOUTH_PAINT_Y = 30,
    DEMO_GUARDIAN2_MOUTH_PAINT_W = 50,
    DEMO_GUARDIAN2_MOUTH_PAINT_H = 49,
    DEMO_GUARDIAN2_SHUT_CELL = 0,
    DEMO_GUARDIAN2_OPEN_CELL = 1,
    DEMO_GUARDIAN2_GLOW_CELL = 2,
};
inline constexpr const char* DEMO_GUARDIAN2_PICTURE = "b02.png";

// The description of set 255, 256 or 257 (others: empty). The legs have parts
// 0..12 over 14 keys (sequence 0) and a fall (1); the body parts 0..16 in its
// stances 0..2 (stance s holds the head's mouth a little over the floor of
// level s - 1, 100 px lower each), the drop 3, the fall 4, the entry 5 and the
// leap 6; the head parts 0..9 at rest (0), spitting (1, 12 keys), biting (2,
// the head thrust forward) and falling (3), the mouth (part 1) on the open
// cell in the keys where it gapes. The beast's front, where it shoves the
// player (x 260 of its origin), is clear of its legs and skull: a player
// standing there strikes the mouth facing left.
MddFileDesc demo_guardian2_set(uint16_t id);
// Room 9 of the guardian map: `columns` columns of 24 rows on the guardian
// picture's tile sheet: blend kind 1 from the floor down, a kind-2 glow on the
// floor's top row. Screens and cells as the model room has them.
MapRoomDesc demo_guardian2_strip_room(const MapRoomDesc& model, int columns);
