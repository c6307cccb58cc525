// The tile block (object type 14): the tile layers of another room of the field
// shown as a block inside the current room (a door of stones, a wall, a bridge)
// while its placement's conditions hold. It can be solid (its cells go into the
// dynamic grid), fade in, pulse in colour and alpha, and it goes away in one of
// nine ways when the conditions fail: fading, shattering, crumbling plane by
// plane, glowing away into rising motes, melting into debris or light. The glints
// and motes are the two objects its breaks leave behind. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Block fields: ints 0..13 are its placement's parameters.
enum : int {
    TILEBLOCK_INT_ROOM = 0,            // room of the current field whose layers form the block
    TILEBLOCK_INT_DEPTH = 1,           // depth selector about the room's object depth base
    TILEBLOCK_INT_SOLID = 2,           // 1: its cells are written into the dynamic grid
    TILEBLOCK_INT_FADE_IN = 3,         // 1: fades in when created on screen
    TILEBLOCK_INT_BREAK_MODE = 4,      // 1..9; any other value just ends it
    TILEBLOCK_INT_PULSE = 5,           // 1: colour and alpha pulse while standing
    TILEBLOCK_INT_ALPHA_STEP = 6,      // pulses: step per frame, then the lowest alpha
    TILEBLOCK_INT_ALPHA_LOW = 7,       // or the highest colour value
    TILEBLOCK_INT_BLUE_STEP = 8,
    TILEBLOCK_INT_BLUE_HIGH = 9,
    TILEBLOCK_INT_GREEN_STEP = 10,
    TILEBLOCK_INT_GREEN_HIGH = 11,
    TILEBLOCK_INT_RED_STEP = 12,
    TILEBLOCK_INT_RED_HIGH = 13,
    TILEBLOCK_WORK_SCREEN_X = 0,       // the block within its screen, for the grid
    TILEBLOCK_WORK_SCREEN_Y = 1,
    TILEBLOCK_WORK_CHUNK_COLOURS = 2,  // the chunks are drawn in their own colours
    TILEBLOCK_WORK_PENDING_COLL = 3,   // the cells are written in the next update
    TILEBLOCK_WORK_WAIT = 4,
    TILEBLOCK_WORK_CHUNK = 5,          // crumbling: the chunk counted from the last
    TILEBLOCK_WORK_LEVEL = 6,
    TILEBLOCK_WORK_BREAK_ALPHA = 7,
    TILEBLOCK_WORK_PULSE_FIRST = 8,    // 8..11: pulse step frames of alpha, blue, green, red
    TILEBLOCK_FLOAT_WIDTH = 0,         // the source room's main layer in pixels
    TILEBLOCK_FLOAT_HEIGHT = 1,
    TILEBLOCK_PTR_POOL = 0,            // one tile-layer sub-slot over the whole source room
    TILEBLOCK_PTR_ROOM = 1,
};

enum : int32_t {
    TILEBLOCK_APPEARING = 0,
    TILEBLOCK_STANDING = 1,
    TILEBLOCK_BREAKING = 2,
};

void room_tileblock_create(Task* task);
bool room_tileblock_update(Task* task);
void room_tileblock_draw(Task* task);
void room_tileblock_draw_pulse(Task* task);

// Light specks rising off the block's first chunk with tiles (break mode 8):
// pointer 0 the block, ints its columns and rows.
void room_tileblock_glints_create(Task* task);
bool room_tileblock_glints_update(Task* task);
void room_tileblock_glints_draw(Task* task);

// Motes rising from the block's foot (break modes 5 and 6): int 0 the variant,
// floats the block's width and height, spawned at the block's position.
void room_tileblock_motes_create(Task* task);
bool room_tileblock_motes_update(Task* task);
void room_tileblock_motes_draw_additive(Task* task);
void room_tileblock_motes_draw_blended(Task* task);
