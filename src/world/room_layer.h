// Room tile-layer objects: one task per plane of a loaded room's tile layers,
// and one per plane of a guardian map's layers. Each works out every frame which
// part of its plane the view shows (with parallax for layers smaller than the
// room) and draws it in up to three blend passes at its own depth, so that the
// planes and the room's objects interleave in depth order. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Creation arguments, as room loading and the guardian-room entry push them.
enum : int {
    ROOM_LAYER_PTR_TILES = 0,     // the plane's tile words
    ROOM_LAYER_INT_HEADER = 0,    // room layers: the room's header byte; guardian maps: the animated-tile class
    ROOM_LAYER_INT_DEPTH = 1,
    ROOM_LAYER_INT_WIDTH = 2,     // the layer's size in tiles
    ROOM_LAYER_INT_HEIGHT = 3,
    ROOM_LAYER_INT_MAIN_WIDTH = 4,
    ROOM_LAYER_INT_MAIN_HEIGHT = 5,
    ROOM_LAYER_INT_VIEW = 6,      // the view buffer the room was loaded into
    ROOM_LAYER_INT_FIELD_BUFFER = 7,
    ROOM_LAYER_INT_FIELD = 8,     // room layers: the field; guardian maps: the map number
};

// What a room tile-layer object works out each frame (work slots).
enum : int {
    ROOM_LAYER_WORK_FIRST_COLUMN = 0,  // first column offset, 0 every frame
    ROOM_LAYER_WORK_COLUMNS = 1,       // columns and rows drawn
    ROOM_LAYER_WORK_ROWS = 2,
    ROOM_LAYER_WORK_FIRST_TILE = 3,    // index of the first drawn tile in the plane
    ROOM_LAYER_WORK_FIRST_COL_PIXEL = 4,  // layer pixel of the first drawn column and row
    ROOM_LAYER_WORK_FIRST_ROW_PIXEL = 5,
    ROOM_LAYER_WORK_PIXEL_X = 6,       // screen position of the first drawn tile (16-bit values)
    ROOM_LAYER_WORK_PIXEL_Y = 7,
    ROOM_LAYER_WORK_EDGE_X = 8,        // 1 at creation, then 2 in range and 0 once scrolled out
    ROOM_LAYER_WORK_EDGE_Y = 9,
    ROOM_LAYER_WORK_COUNT_FIRST = 10,  // 10..13: tiles of blend kinds 0..3 counted by the draw
};

enum : int {
    ROOM_LAYER_FLOAT_FX = 0,  // parallax factors
    ROOM_LAYER_FLOAT_FY = 1,
    ROOM_LAYER_FLOAT_SX = 2,  // the scaled scroll of the frame
    ROOM_LAYER_FLOAT_SY = 3,
};

// Flag word 2 bits of the guardian map's planes. (Flag word 15 bit view + 1: a
// warp left that view, whose planes end.)
enum : uint32_t {
    FW2_BOSS_LAYERS_SHOWN = 0x800,  // flag word 2: the guardian map's layers are shown...
    FW2_BOSS_LAYERS_ENDED = 0x4000, // ...until this bit is set
};

void room_layer_create(Task* task);
bool room_layer_update(Task* task);
void room_layer_queue_draw(Task* task);
bool room_layer_after_hit(Task* task);
void room_layer_draw(Task* task);

void bossroom_layer_create(Task* task);
bool bossroom_layer_update(Task* task);
void bossroom_layer_draw(Task* task);
