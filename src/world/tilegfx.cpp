/*
 * Draws tile layers of a room map as textured quads, either one tile at a time, as planes kept in
 * sub-slot chunks, as a whole layer about a centre, or as a clipped window of a room. A tile-layer
 * sub-slot starts one chunk per plane; each chunk copies the sub-slot's position and window and
 * keeps tile counts by kind, which later size its draw batches. Layers and planes are walked from
 * last to first, so layer 0's plane 0 lands on top. The transformed paths set the shared rotation
 * in the maths module before they emit quads, and animated tiles are swapped for their current
 * frame just before each quad is built.
 */
#include "world/tilegfx.h"

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "platform/gpu.h"
#include "render/sprite.h"
#include "world/overlay.h"
#include "world/room.h"

// Indexed by tile kind. Kinds 1 and 2 map to presets 2 and 4, the same numbers the forced blends
// record for source alpha over inverse source alpha and source alpha over one.
const int32_t tile_kind_blend_preset[TILE_KIND_COUNT] = {0, 2, 4, 9};

// The guardian map whose animated tiles whole layer planes show, and their class.
static constexpr int TILEGFX_PLANE_ANIM_MAP = 7;
static constexpr int TILEGFX_PLANE_ANIM_CLASS = 1;

// Makes each quad exactly one tile large. The single-tile functions and tilegfx_draw_layer_plane
// don't call this, so they draw at whatever size the sprite already has.
static void tilegfx_set_size(SpriteRecord* sprite)
{
    sprite->width = float(TILE_PIXELS);
    sprite->height = float(TILE_PIXELS);
}

// A window of w (or h) pixels covers this many whole or partly covered tiles.
static int32_t tilegfx_cells(int32_t pixels)
{
    // Rounds up: 1 pixel and TILE_PIXELS pixels both give 1 cell, TILE_PIXELS + 1 gives 2. A
    // window clipped to zero or below gives 0 cells.
    return pixels > 0 ? (pixels - 1) / TILE_PIXELS + 1 : 0;
}

// Drops the fraction, then moves back to the start of the tile: 2 * TILE_PIXELS + 3 becomes 2 *
// TILE_PIXELS.
int32_t tilegfx_align_down(float v)
{
    int32_t p = int32_t(v);
    return p % TILE_PIXELS > 0 ? p - p % TILE_PIXELS : p;
}

// The fraction is dropped before rounding, so TILE_PIXELS + 0.5 stays at TILE_PIXELS, while
// TILE_PIXELS + 1 becomes 2 * TILE_PIXELS.
int32_t tilegfx_align_up(float v)
{
    int32_t p = int32_t(v);
    return p % TILE_PIXELS > 0 ? p + TILE_PIXELS - p % TILE_PIXELS : p;
}

// One corner stands for the whole sprite: the emit calls take a single alpha, so differing corner
// alphas are not passed on through it.
static uint8_t tilegfx_sprite_alpha(const SpriteRecord* sprite)
{
    return sprite->corner_colours[SPRITE_CORNER_TOP_LEFT][3];
}

// ---------------------------------------------------------------- single tiles

void tilegfx_draw_tile(Task* task, uint16_t word, float x, float y)
{
    // The frame must be swapped into the local word first, because both the texture window and the
    // quad are built from that word.
    room_tile_anim_frame(task->field_no, &word);
    tilegfx_set_tile_window(&task->sprite, word, TILE_EDGE_SINGLE);
    sprite_emit_quad(&task->sprite, task->draw_x + x, task->draw_y + y, task->z, tilegfx_sprite_alpha(&task->sprite),
                     word);
}

void tilegfx_draw_tile_transformed(Task* task, uint16_t word, float x, float y)
{
    room_tile_anim_frame(task->field_no, &word);
    tilegfx_set_tile_window(&task->sprite, word, TILE_EDGE_TRANSFORMED);
    sprite_emit_quad_transformed(&task->sprite, task->draw_x + x, task->draw_y + y, task->z,
                                 tilegfx_sprite_alpha(&task->sprite), word);
}

// ---------------------------------------------------------------- tile-layer sub-slots

static const MapLayer* tilegfx_main_layer(const RoomMap* room)
{
    // Null covers a missing room, a room without layers and an index past the last layer; the
    // sub-slot init then treats the room as having no area and no planes.
    return room && room->layers && room->main_layer < room->layer_count ? &room->layers[room->main_layer] : nullptr;
}

static void tilegfx_set_word(SubSlotWord& word, int32_t value)
{
    // Window values are narrowed to 16 bits, so positions and sizes in pixels must stay within
    // -32768 to 32767.
    word.i = int16_t(value);
}

// Builds the view through which a chunk's cells are counted and drawn. If the layer has no tiles,
// the plane stays null and the layer size zero, but the window's origin and cell counts are still
// filled in.
ChunkWindow tilegfx_chunk_window(const SubSlot* chunk)
{
    const MapLayer* layer = static_cast<const MapLayer*>(chunk->ptrs[CHUNK_PTR_LAYER]);
    ChunkWindow w{};
    if (layer && layer->tiles) {
        // CHUNK_INT_PLANE is an offset in tile words, not a plane number: plane 2 of a 30 by 20
        // layer starts at 1200.
        w.plane = layer->tiles + chunk->ints[CHUNK_INT_PLANE];
        w.width = layer->width;
        w.height = layer->height;
    }
    w.x0 = chunk->vars[TILELAYER_VAR_X0].i;
    w.y0 = chunk->vars[TILELAYER_VAR_Y0].i;
    w.columns = tilegfx_cells(chunk->vars[TILELAYER_VAR_W].i);
    w.rows = tilegfx_cells(chunk->vars[TILELAYER_VAR_H].i);
    return w;
}

// Takes the sub-slot's position and window and counts the window's tiles anew.
static void tilegfx_chunk_refresh(SubSlot* chunk)
{
    const SubSlot* s = static_cast<const SubSlot*>(chunk->ptrs[CHUNK_PTR_SUBSLOT]);
    chunk->x = s->x;
    chunk->y = s->y;
    for (int i = TILELAYER_VAR_X0; i <= TILELAYER_VAR_H; i++)
        chunk->vars[i] = s->vars[i];
    // The window is built after the copy above because it reads the chunk's own words, not the
    // sub-slot's.
    const ChunkWindow w = tilegfx_chunk_window(chunk);
    int32_t counts[TILE_KIND_COUNT];
    tilegfx_count_kinds(w.columns, w.rows, w, counts);
    for (int kind = 1; kind < TILE_KIND_COUNT; kind++)
        chunk->vars[CHUNK_VAR_COUNT_FIRST + kind - 1].i = counts[kind];
}

void room_tilelayer_subslot_init(SubSlot* s)
{
    s->floats[2] = 0.0f;
    s->floats[3] = 0.0f;
    s->update_fn = room_tilelayer_subslot_update;
    s->destroy_fn = room_tilelayer_subslot_release;
    const RoomMap* room = static_cast<const RoomMap*>(s->ptrs[TILELAYER_PTR_ROOM]);
    const MapLayer* main = tilegfx_main_layer(room);
    s->ints[TILELAYER_INT_MAIN_AREA] = main ? int32_t(main->width) * main->height : 0;

    const int32_t x0 = tilegfx_align_down(s->x), y0 = tilegfx_align_down(s->y);
    int32_t w = tilegfx_align_up(s->floats[TILELAYER_FLOAT_WIDTH]);
    int32_t h = tilegfx_align_up(s->floats[TILELAYER_FLOAT_HEIGHT]);
    const int32_t right = main ? main->width * TILE_PIXELS : 0, bottom = main ? main->height * TILE_PIXELS : 0;
    // Cuts the window at the main layer's edge. With a layer 10 tiles wide and a window starting
    // at tile 8 and 4 tiles wide, 2 tiles remain. Starting past the edge gives a negative width,
    // which later counts as no cells.
    if (x0 + w > right)
        w = right - x0;
    if (y0 + h > bottom)
        h = bottom - y0;
    // These words have to be set before the chunks are started below, since each chunk's init
    // copies them and counts its tiles from them.
    tilegfx_set_word(s->vars[TILELAYER_VAR_X0], x0);
    tilegfx_set_word(s->vars[TILELAYER_VAR_Y0], y0);
    tilegfx_set_word(s->vars[TILELAYER_VAR_W], w);
    tilegfx_set_word(s->vars[TILELAYER_VAR_H], h);

    // One chunk per plane of every layer, the last layer's last plane first.
    int32_t planes = 0;
    for (int l = 0; main && l < room->layer_count; l++)
        planes += room->layers[l].depth;
    // The pool is sized by the same sum of depths that the start loop below runs through, so the
    // two loops must keep visiting the same planes.
    SubSlotPool* pool = task_subslot_pool_create(planes);
    // The spawn position is shared state: it is lent to the chunks while they start and put back
    // afterwards, so later spawns by the caller are unaffected.
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = s->x;
    task_spawn_pos.y = s->y;
    for (int l = main ? room->layer_count - 1 : -1; l >= 0; l--) {
        MapLayer* layer = &room->layers[l];
        for (int p = layer->depth - 1; p >= 0; p--) {
            // These three pushes supply what the chunk reads as its plane offset, its owning
            // sub-slot and its layer. The chunk keeps pointers to the latter two, so both must
            // outlive it.
            task_push_int(p * int32_t(layer->width) * layer->height);
            task_push_ptr(s);
            task_push_ptr(layer);
            task_subslot_start(pool, room_tilelayer_chunk_init);
        }
    }
    task_spawn_pos = spawn;
    s->ints[TILELAYER_INT_CHUNKS] = planes;
    s->ptrs[TILELAYER_PTR_CHUNKS] = pool;
    s->ints[TILELAYER_INT_HEADER] = room ? room->header : 0;
}

bool room_tilelayer_subslot_update(SubSlot* s)
{
    task_subslot_pool_run(static_cast<SubSlotPool*>(s->ptrs[TILELAYER_PTR_CHUNKS]));
    return true;
}

void room_tilelayer_subslot_release(SubSlot* s)
{
    task_subslot_pool_free(static_cast<SubSlotPool*>(s->ptrs[TILELAYER_PTR_CHUNKS]));
    // Cleared so that a draw after the release finds no pool; tilegfx_draw_chunks_transformed
    // checks for null.
    s->ptrs[TILELAYER_PTR_CHUNKS] = nullptr;
}

void room_tilelayer_chunk_init(SubSlot* chunk)
{
    chunk->update_fn = room_tilelayer_chunk_update;
    chunk->ints[CHUNK_INT_BLUE] = 0;
    chunk->ints[CHUNK_INT_GREEN] = 0;
    chunk->ints[CHUNK_INT_RED] = 0;
    chunk->ints[CHUNK_INT_ALPHA] = 255;
    tilegfx_chunk_refresh(chunk);
}

// Recounts only when the sub-slot's position or window differs from the chunk's copy, which saves
// walking the plane on every update. Changing tile words in place does not by itself bring the
// counts up to date.
bool room_tilelayer_chunk_update(SubSlot* chunk)
{
    const SubSlot* s = static_cast<const SubSlot*>(chunk->ptrs[CHUNK_PTR_SUBSLOT]);
    bool moved = s->x != chunk->x || s->y != chunk->y;
    for (int i = TILELAYER_VAR_X0; i <= TILELAYER_VAR_H; i++)
        moved = moved || s->vars[i].i != chunk->vars[i].i;
    if (moved)
        tilegfx_chunk_refresh(chunk);
    return true;
}

// ---------------------------------------------------------------- chunk drawing

void tilegfx_draw_chunks_transformed(SubSlot* s, Task* task, SpriteRecord* sprite, bool use_chunk_colours,
                                     float offset_x, float offset_y, float rotation, float scale, int32_t blend_type)
{
    float scroll_x, scroll_y;
    room_get_scroll(task->view, &scroll_x, &scroll_y);
    const float x = task->x - scroll_x + offset_x, y = task->y - scroll_y + offset_y;
    // The pivot is the middle of the requested width and height, not of the window clipped in the
    // sub-slot init, so clipping doesn't shift the centre of rotation.
    math_set_rotation_scale_about(rotation, scale, x + s->floats[TILELAYER_FLOAT_WIDTH] / 2.0f,
                                  y + s->floats[TILELAYER_FLOAT_HEIGHT] / 2.0f);
    sprite_bind_texture(sprite);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(s->ptrs[TILELAYER_PTR_CHUNKS]);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        SubSlot* chunk = &pool->slots[i];
        // A chunk's alpha hides it at zero or below even when use_chunk_colours is false and its
        // colours are otherwise ignored.
        if (!chunk->active || chunk->ints[CHUNK_INT_ALPHA] <= 0)
            continue;
        // Each chunk works on a fresh copy, so one chunk's colours don't carry over into the next
        // or into the caller's sprite.
        SpriteRecord drawn = *sprite;
        if (use_chunk_colours)
            sprite_set_colours(&drawn, uint8_t(chunk->ints[CHUNK_INT_RED]), uint8_t(chunk->ints[CHUNK_INT_GREEN]),
                               uint8_t(chunk->ints[CHUNK_INT_BLUE]), uint8_t(chunk->ints[CHUNK_INT_ALPHA]));
        tilegfx_draw_chunk(chunk, task, drawn, x, y, blend_type);
    }
}

// The forced blends of chunk blend types 1, 2 and 3, and the preset number each
// is recorded as. Only the two factors change.
struct TilegfxForcedBlend {
    uint32_t src, dst;
    int32_t preset;
};
static const TilegfxForcedBlend tilegfx_forced_blends[4] = {
    {0, 0, 0},
    {GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA, 2},
    {GPU_BLEND_SRCALPHA, GPU_BLEND_ONE, 4},
    {GPU_BLEND_INVDESTALPHA, GPU_BLEND_INVSRCALPHA, 11},
};

// Blend types 1 to 3 draw the kinds 1 to 3 together in one batch under one forced blend; any other
// value leaves blending to the passes by kind. The sprite comes by value because emit rewrites its
// texture window for every tile.
void tilegfx_draw_chunk(SubSlot* chunk, Task* task, SpriteRecord sprite, float x, float y, int32_t blend_type)
{
    tilegfx_set_size(&sprite);
    ChunkWindow w = tilegfx_chunk_window(chunk);
    // A sprite without a picture draws nothing: the passes still set their blends
    // and open and close their batches, over no cells.
    if (sprite.valid == 0)
        w.columns = w.rows = 0;
    const uint8_t alpha = tilegfx_sprite_alpha(&sprite);
    auto emit = [&](uint16_t word, int32_t c, int32_t r) {
        room_tile_anim_frame(task->field_no, &word);
        tilegfx_set_tile_window(&sprite, word, TILE_EDGE_CHUNK);
        sprite_emit_quad_transformed(&sprite, x + float(TILE_PIXELS * c), y + float(TILE_PIXELS * r), task->z, alpha,
                                     word);
    };
    int32_t counts[TILE_KIND_COUNT] = {0};
    // The chunk stores counts for kinds 1 to 3 only, so kind 1 sits at CHUNK_VAR_COUNT_FIRST and
    // counts[0] stays 0.
    for (int kind = 1; kind < TILE_KIND_COUNT; kind++)
        counts[kind] = chunk->vars[CHUNK_VAR_COUNT_FIRST + kind - 1].i;
    if (blend_type <= 0 || blend_type > 3) {
        tilegfx_draw_kind_passes(w.columns, w.rows, false, counts, w, emit);
        return;
    }
    const TilegfxForcedBlend& blend = tilegfx_forced_blends[blend_type];
    // gx_blend_preset remembers the blend in force, so the device is touched only on a change. It
    // must be updated together with the factors, or a later draw would skip a change it needs.
    if (gx_blend_preset != blend.preset) {
        gpu_set_render_state(GPU_RS_SRCBLEND, blend.src);
        gpu_set_render_state(GPU_RS_DESTBLEND, blend.dst);
        gx_blend_preset = blend.preset;
    }
    // The batch holds the counted tiles, those of kinds 1 to 3: a tile of kind 0
    // stays undrawn here too, so the batch is never overrun.
    gx_begin(GX_QUADS, uint32_t(4 * (counts[1] + counts[2] + counts[3])));
    tilegfx_walk(w.columns, w.rows, false, w, [](int kind) { return kind != 0; }, emit);
    gx_end();
}

// ---------------------------------------------------------------- whole layers

void tilegfx_draw_block_transformed(Task* task, const MapLayer* layer, float cx, float cy, float rotation, float scale)
{
    tilegfx_set_size(&task->sprite);
    // Set before the null check, so the shared rotation changes even when there is no layer to
    // draw.
    math_set_rotation_scale_about(rotation, scale, cx, cy);
    if (!layer)
        return;
    const int32_t area = int32_t(layer->width) * layer->height;
    // Steps back 10 pixels per tile, half of a 20 pixel tile, to put the centre at cx and cy: a
    // layer 6 tiles wide with cx 200 starts at x 140.
    const float x = cx - 10.0f * float(layer->width), y = cy - 10.0f * float(layer->height);
    for (int p = layer->depth - 1; p >= 0; p--)
        tilegfx_draw_layer_plane(layer, &task->sprite, x, y, task->z, p * area, layer->width * TILE_PIXELS,
                                 layer->height * TILE_PIXELS);
}

// Draws cells of all kinds in a single walk, without counting them, choosing a blend or opening a
// batch itself. The depth argument is the drawing depth, while plane_offset selects the plane in
// tile words.
void tilegfx_draw_layer_plane(const MapLayer* layer, const SpriteRecord* sprite, float x, float y, float depth,
                              int32_t plane_offset, int32_t width, int32_t height)
{
    if (!layer || !layer->tiles)
        return;
    SpriteRecord drawn = *sprite;
    const uint16_t* plane = layer->tiles + plane_offset;
    auto cell = [&](int32_t c, int32_t r) { return tilegfx_plane_cell(plane, layer->width, layer->height, c, r); };
    auto emit = [&](uint16_t word, int32_t c, int32_t r) {
        room_boss_tile_anim_frame(TILEGFX_PLANE_ANIM_MAP, &word, TILEGFX_PLANE_ANIM_CLASS);
        tilegfx_set_tile_window(&drawn, word, TILE_EDGE_CHUNK);
        sprite_emit_quad_transformed(&drawn, x + float(TILE_PIXELS * c), y + float(TILE_PIXELS * r), depth,
                                     tilegfx_sprite_alpha(&drawn), word);
    };
    tilegfx_walk(width / TILE_PIXELS, height / TILE_PIXELS, false, cell, [](int) { return true; }, emit);
}

// ---------------------------------------------------------------- room windows

void tilegfx_draw_tiled_fill(Task* task, const RoomMap* room, float rotation, float x, float y, float window_x,
                             float window_y, float window_w, float window_h, bool plane0)
{
    if (!room || !room->layers || room->layer_count == 0)
        return;
    const MapLayer* first = &room->layers[0];
    const int32_t x0 = tilegfx_align_down(window_x), y0 = tilegfx_align_down(window_y);
    int32_t w = tilegfx_align_up(window_w), h = tilegfx_align_up(window_h);
    // The window is clipped to layer 0, and the other layers are then drawn with that same clipped
    // window.
    if (x0 + w > first->width * TILE_PIXELS)
        w = first->width * TILE_PIXELS - x0;
    if (y0 + h > first->height * TILE_PIXELS)
        h = first->height * TILE_PIXELS - y0;
    const bool turned = rotation > 0.0f;
    // The pivot is the middle of the clipped window. draw_x and draw_y are added here because the
    // single-tile functions add them to each tile as well, which keeps pivot and tiles in the same
    // space.
    if (turned)
        math_set_rotation_about(rotation, x + task->draw_x + float(w) / 2.0f, y + task->draw_y + float(h) / 2.0f);
    auto draw = turned ? tilegfx_draw_window_layer_transformed : tilegfx_draw_window_layer;
    // Layers above 0 are drawn with their plane 0 whatever the caller asked; the plane0 argument
    // only affects layer 0, drawn last.
    for (int l = room->layer_count - 1; l >= 1; l--)
        draw(&room->layers[l], task, x, y, x0, y0, w, h, true);
    draw(first, task, x, y, x0, y0, w, h, plane0);
}

void tilegfx_draw_tiled_fill_once(Task* task, const RoomMap* room, float x, float y, float window_x, float window_y,
                                  float window_w, float window_h)
{
    tilegfx_draw_tiled_fill(task, room, 0.0f, x, y, window_x, window_y, window_w, window_h, true);
}

// Shared by the plain and the turned window drawing, which differ only in the tile function passed
// in. That function adds the task's draw position, so x and y here are relative to it.
static void tilegfx_draw_window_planes(const MapLayer* layer, Task* task, float x, float y, int32_t x0, int32_t y0,
                                       int32_t w, int32_t h, bool plane0, void (*tile)(Task*, uint16_t, float, float))
{
    tilegfx_set_size(&task->sprite);
    if (!layer || !layer->tiles)
        return;
    const int32_t area = int32_t(layer->width) * layer->height;
    const int32_t columns = tilegfx_cells(w), rows = tilegfx_cells(h);
    // Without plane0 the loop stops at plane 1, so a layer with a depth of 1 draws nothing.
    for (int p = layer->depth - 1; p >= (plane0 ? 0 : 1); p--) {
        const ChunkWindow window{layer->tiles + p * area, layer->width, layer->height, x0, y0, columns, rows};
        int32_t counts[TILE_KIND_COUNT];
        // No chunk keeps counts for these windows, so they are taken anew for every plane on every
        // draw, from the same window the passes then walk.
        tilegfx_count_kinds(columns, rows, window, counts);
        tilegfx_draw_kind_passes(columns, rows, false, counts, window, [&](uint16_t word, int32_t c, int32_t r) {
            tile(task, word, x + float(TILE_PIXELS * c), y + float(TILE_PIXELS * r));
        });
    }
}

void tilegfx_draw_window_layer(const MapLayer* layer, Task* task, float x, float y, int32_t x0, int32_t y0, int32_t w,
                               int32_t h, bool plane0)
{
    tilegfx_draw_window_planes(layer, task, x, y, x0, y0, w, h, plane0, tilegfx_draw_tile);
}

void tilegfx_draw_window_layer_transformed(const MapLayer* layer, Task* task, float x, float y, int32_t x0, int32_t y0,
                                           int32_t w, int32_t h, bool plane0)
{
    tilegfx_draw_window_planes(layer, task, x, y, x0, y0, w, h, plane0, tilegfx_draw_tile_transformed);
}
