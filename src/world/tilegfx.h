// Tile graphics: the 20-pixel map tiles of a tile sheet, drawn one by one
// through an object's sprite, as windows cut out of a room's layers (tile-layer
// sub-slots with one chunk per layer plane, for moving blocks, crumbling walls
// and arenas), as whole layer planes about a centre, and as room windows in
// place. Tiles of one blend kind are counted first so that each kind is one quad
// batch of the exact size under its blend preset. Game thread only.
#pragma once
#include <cstdint>

#include "core/sprite_record.h"
#include "render/gx.h"
#include "render/sprite.h"

struct MapLayer;
struct RoomMap;
struct SubSlot;
struct Task;

// Tile words: bits 0..10 the tile number (0 with every other bit 0 is an empty
// cell), bits 11..12 the blend kind, bits 13..15 the orientation code.
enum : int {
    TILE_PIXELS = 20,
    TILE_SHEET_COLUMNS = 50,  // the sheet is 1000 texels wide
    TILE_NUMBER_MASK = 0x7FF,
    TILE_KIND_SHIFT = 11,
    TILE_KIND_COUNT = 4,  // 0 is never drawn by the per-kind passes
};

// How far the right and bottom edges of a tile's texture window lie from its
// sheet corner, by drawer (the left and top edges are always 0.4 in).
constexpr float TILE_EDGE_SINGLE = 19.6f;       // tilegfx_draw_tile, the room layers, the backgrounds
constexpr float TILE_EDGE_TRANSFORMED = 20.0f;  // tilegfx_draw_tile_transformed
constexpr float TILE_EDGE_CHUNK = 19.7f;        // chunk passes and whole layer planes

// Tile-layer sub-slot fields (a SubSlot started with room_tilelayer_subslot_init).
enum : int {
    TILELAYER_FLOAT_WIDTH = 0,   // window size in pixels, as asked for
    TILELAYER_FLOAT_HEIGHT = 1,
    TILELAYER_INT_MAIN_AREA = 0,  // tiles in one plane of the main layer
    TILELAYER_INT_CHUNKS = 1,
    TILELAYER_INT_HEADER = 2,     // the room's header byte
    TILELAYER_PTR_ROOM = 0,
    TILELAYER_PTR_CHUNKS = 1,     // SubSlotPool of the chunks
    TILELAYER_VAR_X0 = 0,         // the window in room pixels, 16-bit values
    TILELAYER_VAR_Y0 = 1,
    TILELAYER_VAR_W = 2,
    TILELAYER_VAR_H = 3,
};

// Tile-layer chunk fields (one per plane of every layer of the room).
enum : int {
    CHUNK_INT_PLANE = 0,  // offset of the plane in its layer's tiles
    CHUNK_INT_BLUE = 1,   // the chunk's tint and alpha; alpha 0 or less is not drawn
    CHUNK_INT_GREEN = 2,
    CHUNK_INT_RED = 3,
    CHUNK_INT_ALPHA = 4,
    CHUNK_PTR_SUBSLOT = 0,
    CHUNK_PTR_LAYER = 1,
    CHUNK_VAR_COUNT_FIRST = 4,  // vars 4, 5, 6: tiles of blend kinds 1, 2, 3 in the window
};

// Blend preset of each blend kind.
extern const int32_t tile_kind_blend_preset[TILE_KIND_COUNT];

inline int tile_kind(uint16_t word)
{
    return word >> TILE_KIND_SHIFT & 3;
}

// A cell of a plane of width x height words; 0 (empty) outside it.
inline uint16_t tilegfx_plane_cell(const uint16_t* plane, int32_t width, int32_t height, int32_t column, int32_t row)
{
    if (!plane || column < 0 || row < 0 || column >= width || row >= height)
        return 0;
    return plane[row * width + column];
}

// The texture window on the word's tile: (x + 0.4, y + 0.4) to (x + edge,
// y + edge) of the tile's sheet corner (x, y), in a sheet of the given texel
// reciprocals. Inline: it runs once for every tile drawn.
inline SpriteWindow tilegfx_tile_window(uint16_t word, float edge, float inv_width, float inv_height)
{
    const int32_t n = word & TILE_NUMBER_MASK;
    const float x = float(n % TILE_SHEET_COLUMNS * TILE_PIXELS);
    const float y = float(n / TILE_SHEET_COLUMNS * TILE_PIXELS);
    return {(x + 0.4f) * inv_width, (y + 0.4f) * inv_height, (x + edge) * inv_width, (y + edge) * inv_height};
}
// The sprite's texture window on the word's tile.
inline void tilegfx_set_tile_window(SpriteRecord* sprite, uint16_t word, float edge)
{
    const SpriteWindow w = tilegfx_tile_window(word, edge, sprite->inv_tex_width, sprite->inv_tex_height);
    sprite->u_left = w.left;
    sprite->v_top = w.top;
    sprite->u_right = w.right;
    sprite->v_bottom = w.bottom;
}

// Counts the non-zero words of a grid of cells by blend kind (empty cells too
// with count_empty). cell(column, row) gives the word. The sums stay in
// registers: added up in memory, a grid of one kind would wait on each add.
template <typename Cell>
void tilegfx_count_kinds(int32_t columns, int32_t rows, Cell cell, int32_t counts[TILE_KIND_COUNT],
                         bool count_empty = false)
{
    int32_t sum[TILE_KIND_COUNT] = {0, 0, 0, 0};
    for (int32_t c = 0; c < columns; c++)
        for (int32_t r = 0; r < rows; r++) {
            const uint16_t word = cell(c, r);
            const int kind = tile_kind(word);
            const int32_t counted = (word || count_empty) ? 1 : 0;
            sum[0] += kind == 0 ? counted : 0;
            sum[1] += kind == 1 ? counted : 0;
            sum[2] += kind == 2 ? counted : 0;
            sum[3] += kind == 3 ? counted : 0;
        }
    for (int k = 0; k < TILE_KIND_COUNT; k++)
        counts[k] = sum[k];
}

// Walks the grid (column by column, or row by row) and hands every word whose
// blend kind `want` accepts to emit(word, column, row).
template <typename Cell, typename Want, typename Emit>
void tilegfx_walk(int32_t columns, int32_t rows, bool column_major, Cell cell, Want want, Emit emit)
{
    const int32_t outer = column_major ? columns : rows, inner = column_major ? rows : columns;
    for (int32_t i = 0; i < outer; i++)
        for (int32_t j = 0; j < inner; j++) {
            const int32_t c = column_major ? i : j, r = column_major ? j : i;
            uint16_t word = cell(c, r);
            if (word && want(tile_kind(word)))
                emit(word, c, r);
        }
}

// The blend passes: for kinds 1, 2 and 3 with a count, the kind's blend preset
// and one quad batch of exactly its tiles. Inside each batch pass(count, walk)
// runs, where walk(emit) hands the kind's count tiles to emit(word, column, row).
template <typename Cell, typename Pass>
void tilegfx_draw_kind_passes_by(int32_t columns, int32_t rows, bool column_major,
                                 const int32_t counts[TILE_KIND_COUNT], Cell cell, Pass pass)
{
    for (int kind = 1; kind < TILE_KIND_COUNT; kind++) {
        if (counts[kind] <= 0)
            continue;
        gx_set_blend_preset(tile_kind_blend_preset[kind]);
        gx_begin(GX_QUADS, uint32_t(4 * counts[kind]));
        pass(counts[kind], [&](auto emit) {
            tilegfx_walk(columns, rows, column_major, cell, [kind](int k) { return k == kind; }, emit);
        });
        gx_end();
    }
}
template <typename Cell, typename Emit>
void tilegfx_draw_kind_passes(int32_t columns, int32_t rows, bool column_major, const int32_t counts[TILE_KIND_COUNT],
                              Cell cell, Emit emit)
{
    tilegfx_draw_kind_passes_by(columns, rows, column_major, counts, cell, [&](int32_t, auto walk) { walk(emit); });
}

// A window position truncated and lowered to a tile edge, and a size raised to
// one. A negative position keeps its remainder: it is lowered only when the
// remainder is above 0.
int32_t tilegfx_align_down(float v);
int32_t tilegfx_align_up(float v);

// ---- single tiles ----
// The caller has opened a quad batch, set the blend and bound the tile sheet.
// The object's sprite is used as it is sized; its window is set to the tile.

// At the object's screen position + (x, y), with its draw depth and sprite alpha.
void tilegfx_draw_tile(Task* task, uint16_t word, float x, float y);
// The same through the current 2D matrix.
void tilegfx_draw_tile_transformed(Task* task, uint16_t word, float x, float y);

// ---- tile-layer sub-slots ----
// Started with the RoomMap as pointer 0 and the window's width and height as
// floats 0 and 1, at the window's top-left corner in room pixels.
void room_tilelayer_subslot_init(SubSlot* subslot);
bool room_tilelayer_subslot_update(SubSlot* subslot);
void room_tilelayer_subslot_release(SubSlot* subslot);
void room_tilelayer_chunk_init(SubSlot* chunk);
bool room_tilelayer_chunk_update(SubSlot* chunk);

// A chunk's window in cells: column c reads layer column (x0 + 20c) / 20.
struct ChunkWindow {
    const uint16_t* plane;
    int32_t width, height;  // of the chunk's layer
    int32_t x0, y0;
    int32_t columns, rows;

    uint16_t operator()(int32_t c, int32_t r) const
    {
        return tilegfx_plane_cell(plane, width, height, (x0 + TILE_PIXELS * c) / TILE_PIXELS,
                                  (y0 + TILE_PIXELS * r) / TILE_PIXELS);
    }
};
ChunkWindow tilegfx_chunk_window(const SubSlot* chunk);

// ---- chunk drawing ----
// Every chunk of the sub-slot whose alpha is above 0, at the object's position
// less its view's scroll + offset, through a rotation (degrees) and scale about
// the window's centre; with use_chunk_colours each chunk in its own tint.
void tilegfx_draw_chunks_transformed(SubSlot* subslot, Task* task, SpriteRecord* sprite, bool use_chunk_colours,
                                     float offset_x, float offset_y, float rotation, float scale, int32_t blend_type);
// One chunk at (x, y) through the current matrix. Blend type 0 (or above 3): a
// pass per blend kind; 1, 2 and 3 force one pass of every tile with the alpha,
// additive or inverse-destination blend.
void tilegfx_draw_chunk(SubSlot* chunk, Task* task, SpriteRecord sprite, float x, float y, int32_t blend_type);

// ---- whole layers ----
// Every plane of the layer, last first, centred on (cx, cy) through a rotation
// and scale about it, with the object's sprite sized 20 x 20. The caller opens
// and closes the quad batch and sets the blend.
void tilegfx_draw_block_transformed(Task* task, const MapLayer* layer, float cx, float cy, float rotation,
                                    float scale);
// Every non-empty tile of one plane through the current matrix at (x, y) + 20 x
// (column, row); width and height in pixels.
void tilegfx_draw_layer_plane(const MapLayer* layer, const SpriteRecord* sprite, float x, float y, float depth,
                              int32_t plane_offset, int32_t width, int32_t height);

// ---- room windows ----
// The part of the room's layers inside the window (room pixels, widened to whole
// tiles and cut to the first layer) at the object's screen position + (x, y),
// turned about its centre when rotation is above 0. Without plane0 the first
// layer's plane 0 is left out.
void tilegfx_draw_tiled_fill(Task* task, const RoomMap* room, float rotation, float x, float y, float window_x,
                             float window_y, float window_w, float window_h, bool plane0);
void tilegfx_draw_tiled_fill_once(Task* task, const RoomMap* room, float x, float y, float window_x, float window_y,
                                  float window_w, float window_h);
// One layer of a room window (x0, y0, w, h in room pixels, already aligned).
void tilegfx_draw_window_layer(const MapLayer* layer, Task* task, float x, float y, int32_t x0, int32_t y0,
                               int32_t w, int32_t h, bool plane0);
void tilegfx_draw_window_layer_transformed(const MapLayer* layer, Task* task, float x, float y, int32_t x0,
                                           int32_t y0, int32_t w, int32_t h, bool plane0);
