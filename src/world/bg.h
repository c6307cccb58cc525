// Layered backgrounds: scenes that are not played in a room (guardian arenas,
// the opening and ending scenes, the title) show bands of a scene map's rooms
// that drift across the screen, each layer at its own speed factor. A layer that
// leaves the screen is followed by a second copy of itself, so it can repeat
// without end. The set's owner creates, sets up and destroys it. Game thread only.
#pragma once
#include <cstdint>

struct FieldMap;
struct SubSlot;
struct SubSlotPool;
struct Task;

enum : int {
    BG_CONTROLLER_LIST = 16,
    BG_LAYER_LIST = 15,
    BG_DRAW_SLOTS = 5,  // a scene map's room has at most 5 planes in all
    BG_NO_ROOM = -1,
};

// Copy states.
enum : uint8_t {
    BG_COPY_WAITING = 0,  // not yet on screen
    BG_COPY_SHOWN = 1,
    BG_COPY_GONE = 2,     // left the screen, or not in use
};

// Colour modes of a layer.
enum : int32_t {
    BG_COLOUR_PLAIN = 0,
    BG_COLOUR_ADD = 1,
    BG_COLOUR_SUBTRACT = 2,
};

struct BgCopy {
    float pixel_x, pixel_y;  // whole-pixel position remainder by 20
    int32_t first_column, first_row, end_column, end_row;  // the room's main layer on screen (tiles)
    float x, y;              // top-left corner in screen pixels
    float whole_x, whole_y;  // the same as whole pixels
    uint8_t state;
    uint8_t turn;            // allows one follow-up copy: set up, or the speed turned or stopped
    int32_t index;           // 0 or 1
    int32_t width, height;   // the room's main layer in tiles
    float last_speed;
    SubSlotPool* slots;      // one drawing slot per tile plane of the room
};

struct BgLayer {
    float factor_x, factor_y;
    int32_t room;
    int32_t next_room;  // what follow-up copies show instead of room; BG_NO_ROOM for room
    uint8_t repeat;
    int32_t newest;     // the copy set up last
    uint8_t colour[4];  // blue, green, red, alpha
    int32_t colour_mode;
    Task* task;
    uint32_t task_serial;
    BgCopy copies[2];
};

struct BgLayerSet {
    BgLayer* layers;
    FieldMap* scene;
    int32_t layer_count;
    float speed_x, speed_y;  // pixels per frame, written by the owner
    int32_t vertical;        // 0 scrolls by speed x, otherwise by speed y
    float scroll_total;      // what the controller has added up
    double scroll_total64;
    Task* controller;
    uint32_t controller_serial;
    // 0: the area texture, or the field tile texture for a room whose header byte
    // is not 0; 1: the "title01.png" texture; 2 and above: the area texture.
    int32_t texture_choice;
};

// Drawing-slot fields.
enum : int {
    BG_SLOT_INT_TEXTURE = 0,  // 0 area, 1 field tile, 2 "title01.png", 3 and above area texture
    BG_SLOT_INT_WIDTH = 1,    // the plane's layer size
    BG_SLOT_INT_HEIGHT = 2,
    BG_SLOT_INT_LAYER = 3,    // layer index in the set
    BG_SLOT_INT_COPY = 4,
    BG_SLOT_FLOAT_DEPTH = 0,
    BG_SLOT_PTR_TILES = 0,
    BG_SLOT_PTR_TASK = 1,
    BG_SLOT_PTR_SCENE = 2,
    BG_SLOT_PTR_SET = 3,
    BG_SLOT_VAR_COUNT_FIRST = 0,  // vars 0..3: tiles of blend kinds 0..3 counted
    BG_SLOT_VAR_DRAWN = 4,
};

// A set of layer_count layers over a scene map, with its controller on list 16.
// Null when the heap cannot hold it.
BgLayerSet* bg_create(int32_t layer_count, int32_t vertical, FieldMap* scene);
// Sets up layer `index` to show room `room` of the scene map and creates its task
// on list 15 at (x, y); returns the task.
Task* bg_set_layer(BgLayerSet* set, int32_t index, int32_t room, int32_t depth, float factor_x, float factor_y,
                   uint8_t repeat, float x, float y, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha,
                   int32_t colour_mode, int32_t texture_choice);
Task* bg_set_layer_opaque(BgLayerSet* set, int32_t index, int32_t room, int32_t depth, float factor_x, float factor_y,
                          uint8_t repeat, float x, float y, uint8_t blue, uint8_t green, uint8_t red,
                          int32_t colour_mode);
// Ends the set's tasks (their destroy callbacks run) and frees it; nothing for null.
void bg_destroy(BgLayerSet* set);

void bg_controller_create(Task* task);
bool bg_controller_update(Task* task);
void bg_layer_create(Task* task);
bool bg_layer_update(Task* task);
void bg_layer_draw(Task* task);
void bg_layer_destroy(Task* task);
void bg_slot_init(SubSlot* slot);
bool bg_slot_draw(SubSlot* slot);
