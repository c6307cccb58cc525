// The demo world's page (docs/demo-world.md) as its tables read: the rooms of
// "Fields and rooms" and the gates of "The hall gates", each row with what it
// names, and the items the page and the README name by number, for the tests
// that hold the pages and the world the demo writers make in step.
#pragma once

#include <string>
#include <vector>

struct DemoPagePlace {
    int field, room, screen;
};

// A row of the rooms' table: the fields and rooms it names (a row may name
// several of each: "10, 11", "0 to 14"), its screen count (-1 where the cell is
// empty), what a player needs there, and the places its Start column names.
struct DemoPageRoom {
    int line;
    std::vector<int> fields;
    int first_room, last_room;
    int screens;
    std::string needs;
    std::vector<DemoPagePlace> starts;

    bool names(int field, int room) const;
    // Rows a player comes to only through field-shot, or only by the warp ring.
    bool field_shot_only() const;
    bool warp_ring_only() const;
};

// A row of the gates' table: its slots and the hall rooms it names.
struct DemoPageGate {
    int line;
    std::vector<int> slots;
    std::vector<int> hall_rooms;
    bool courtyard_chamber;  // "(and the courtyard's gate chamber)"
};

struct DemoPage {
    bool read = false;
    std::vector<DemoPageRoom> rooms;
    std::vector<DemoPageGate> gates;
};

// The page of the source tree this test program was built from.
DemoPage demo_page_read();
// Every item docs/demo-world.md or README.md of that tree names by number
// ("item 40", "items 8, 9 and 15", "items (82 and 84)"); empty when neither
// could be read.
std::vector<int> demo_page_items_named();
