// The demo world as a player on foot meets it, worked out from the loaded maps:
// from where a player arrives in a room, the places it stands on, walking,
// jumping and falling by the player's own movement rules (walking 2.4 px a
// frame; a jump at -5.8 px a frame, cut to -1.5 when the button is let go;
// gravity 0.15 a frame, falls capped at 9; in water half of each, with a stroke
// of -4.3 at every press; the heavy area's own fall), against the room's
// collision cells as the player's probes read them (walls, ceilings and floors
// of the screen it is on, slopes as floors, the screen top, and the screens'
// edges with the player's place after each scroll), and where its doorways,
// passages, warp zones and edges lead. Objects are not terrain here: gates,
// blocks, platforms and doors are taken as passed by the means their rooms give.
//
// A jump is tried from every fourth pixel a player stands on: toward either
// side with the button held to the top, let go early, or with the direction let
// go in the air; straight up, steering as it comes down; and swimming, a stroke
// every twelve frames. A player walks off every edge it reaches, falling
// straight down as it does, walks up a step a cell high (the demo's steps have
// slopes beside them; a jump would climb them anyway), and climbs a ladder
// strip from its foot to its top and back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Where a player comes into a room: room pixels of its top left.
struct WalkArrival {
    uint8_t field, room;
    float x, y;
    bool landing = true;  // by a doorway, passage or warp zone (or a new game), not over an edge
    bool within = false;  // led there from another place of the same room
};

// What a player on foot reaches in one room from one arrival.
struct WalkReach {
    uint8_t field = 0, room = 0;
    int width = 0, height = 0;  // pixels
    int across = 0;             // screens in a row
    std::vector<uint8_t> stand;    // (feet row, x): 1 where the player stands
    std::vector<uint8_t> passed;   // (10-pixel cell of the body's middle): 1 where it passed
    std::vector<bool> screens;     // screens the body's middle entered
    std::vector<WalkArrival> out;  // arrivals in other rooms (and other places of this one)

    bool stands(int x, int feet_row) const;
    // Whether the player reaches the place of an object placed at the room
    // point (its 40-pixel box from there): standing on the floor under it with
    // the point inside its body (under a place in the air, a flyer's, on any
    // floor below it), or, from any place its body passed, touching the box or
    // striking it with the first weapon's swing.
    bool reaches(float x, float y) const;
    // Adds what another arrival in the same room reaches.
    void merge(const WalkReach& other);
    // The feet row of the floor under the room point, -1 without one.
    int floor_under(float x, float y) const;
};

// A room point.
struct WalkPoint {
    float x, y;
};

// The keys of a jump: the side held as it leaves the ground, then while it
// rises and while it comes down (-1 left, 0 neither, 1 right), and the first
// frame of the flight (counted from 1, the first that moves) with the button
// let go.
struct WalkKeys {
    int take_off, rising, falling;
    int hold;
};

// The arrival of a new game: the courtyard's start screen.
WalkArrival walk_new_game();

// Every distinct place a player arrives in one room.
struct WalkRoomArrivals {
    uint8_t field, room;
    std::vector<WalkArrival> arrivals;
};

// The loaded world walked. Each room's moves are worked out once, the first
// time a place of it is reached, and kept.
struct WalkWorld {
    WalkWorld();
    ~WalkWorld();
    // What a player reaches in a room from an arrival, which settles as a
    // falling player.
    WalkReach reach(const WalkArrival& from);
    // The flight of a jump from a standing place (its x whole, its feet on a
    // cell's top), frame by frame from the first that moves to the landing.
    std::vector<WalkPoint> jump_path(const WalkArrival& standing, const WalkKeys& keys);
    // Where the arrival first stands; false when it never does.
    bool first_stand(const WalkArrival& from, int& x, int& feet_row);
    // Every room a player enters on foot from the start, led by the doorways,
    // passages, warp zones and edges of the rooms it reaches, with every
    // arrival there that first stands somewhere new (those from another place
    // of the same room too); rooms in field and room order.
    std::vector<WalkRoomArrivals> rooms_entered(const WalkArrival& start = walk_new_game());

    // The rooms' terrain and the moves worked out so far.
    struct Rooms;
    std::unique_ptr<Rooms> rooms;
};

