#include "world/bg.h"

#include <algorithm>
#include <type_traits>

#include "core/drawq.h"
#include "core/heap.h"
#include "core/subslot.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/tilegfx.h"
#include "world/room.h"
#include "world/world.h"

namespace {

enum : int32_t {
    SCREEN_W = 640,
    SCREEN_H = 480,
    SCREEN_COLUMNS = 32,
    SCREEN_ROWS = 24,
    MAX_COLUMNS = 33,  // a screen holds at most 33 columns and 25 rows of partly shown tiles
    MAX_ROWS = 25,
    // A follow-up copy set up while another is being set up can ask for one more;
    // a degenerate room (a main layer 0 tiles wide) would chain on without end.
    FOLLOW_UP_DEPTH_MAX = 256,
};
// Horizontal follow-up copies are placed this far past the whole tiles.
constexpr float FOLLOW_UP_GAP = 0.8f;
// Rows of a background window whose tile edges are snapped once a draw (a
// window on screen has some 25).
constexpr int32_t KEPT_ROWS = 64;

int follow_up_depth = 0;

BgLayer* task_layer(Task* t, BgLayerSet** set_out)
{
    BgLayerSet* set = static_cast<BgLayerSet*>(t->ptrs[0]);
    const int32_t index = t->ints[2];
    if (set_out)
        *set_out = set;
    return set && set->layers && index >= 0 && index < set->layer_count ? &set->layers[index] : nullptr;
}

const RoomMap* scene_room(const BgLayerSet* set, int32_t room)
{
    const FieldMap* scene = set->scene;
    return scene && scene->rooms && room >= 0 && room < scene->room_count ? &scene->rooms[room] : nullptr;
}

bool task_alive(const Task* t, uint32_t serial)
{
    return t && t->active && t->serial == serial;
}

// Ends the drawing slots a copy still holds (their destroy callbacks run).
void end_slots(BgCopy& copy)
{
    SubSlotPool* pool = copy.slots;
    for (int32_t i = 0; pool && i < pool->count; i++) {
        SubSlot* s = &pool->slots[i];
        if (!s->active)
            continue;
        if (s->destroy_fn)
            s->destroy_fn(s);
        s->active = 0;
        s->update_fn = nullptr;
        s->destroy_fn = nullptr;
    }
}

void store_pixels(BgCopy& c, int32_t x, int32_t y)
{
    c.pixel_x = float(x % TILE_PIXELS);
    c.pixel_y = float(y % TILE_PIXELS);
    c.whole_x = float(x);
    c.whole_y = float(y);
}

void setup_copy(BgLayerSet* set, BgLayer* layer, int ci, int32_t room_index, float x, float y, Task* task);

// Sets up the other copy when this one's far end has come on screen while the
// layer moves toward it. True when it did.
bool follow_up(BgLayerSet* set, BgLayer* layer, int ci, int32_t X, int32_t Y, int32_t columns, int32_t rows,
               Task* task)
{
    const BgCopy& c = layer->copies[ci];
    const bool vertical = set->vertical != 0;
    const int32_t pos = vertical ? Y : X, cells = vertical ? rows : columns, size = vertical ? c.height : c.width;
    const int32_t screen = vertical ? SCREEN_H : SCREEN_W, screen_cells = vertical ? SCREEN_ROWS : SCREEN_COLUMNS;
    const float speed = vertical ? set->speed_y : set->speed_x;
    const float length = float(size * TILE_PIXELS);
    float shift;
    int32_t room;
    if (pos < (screen_cells - size) * TILE_PIXELS && speed < 0.0f) {
        // The far end is on screen: the next copy follows beyond it.
        if (layer->next_room == BG_NO_ROOM) {
            if (!layer->repeat)
                return false;
            room = layer->room;
        } else {
            if (pos % TILE_PIXELS + cells * TILE_PIXELS >= screen)
                return false;
            room = layer->next_room;
        }
        shift = length;
    } else if (pos > 0 && speed > 0.0f) {
        // The near end is on screen: the next copy comes before it.
        if (layer->next_room == BG_NO_ROOM) {
            if (!layer->repeat)
                return false;
            room = layer->room;
        } else {
            room = layer->next_room;
        }
        shift = -length;
    } else {
        return false;
    }
    if (follow_up_depth >= FOLLOW_UP_DEPTH_MAX)
        return false;
    float x = c.x, y = c.y;
    if (vertical) {
        y = y + shift;
        // A vertical layer's next room serves one follow-up only.
        layer->next_room = BG_NO_ROOM;
    } else {
        x = x + shift + FOLLOW_UP_GAP;
    }
    follow_up_depth++;
    setup_copy(set, layer, ci ^ 1, room, x, y, task);
    follow_up_depth--;
    return true;
}

// The copy's state and window where it stands, and its follow-up. True when a
// follow-up copy was set up.
bool place_copy(BgLayerSet* set, BgLayer* layer, int ci, Task* task)
{
    BgCopy& c = layer->copies[ci];
    const float right = c.x + float(c.width * TILE_PIXELS), bottom = c.y + float(c.height * TILE_PIXELS);
    if (c.state == BG_COPY_WAITING && c.x < float(SCREEN_W) && right >= 0.0f && c.y < float(SCREEN_H) &&
        bottom >= 0.0f)
        c.state = BG_COPY_SHOWN;
    else if (c.state == BG_COPY_SHOWN &&
             (right < 0.0f || c.x >= float(SCREEN_W) || bottom < 0.0f || c.y >= float(SCREEN_H)))
        c.state = BG_COPY_GONE;

    const int32_t X = int16_t(int32_t(c.x)), Y = int16_t(int32_t(c.y));
    c.first_column = X / TILE_PIXELS < 0 ? -(X / TILE_PIXELS) : 0;
    const int32_t columns = c.width - c.first_column;
    c.end_column = c.first_column + std::min(columns, int32_t(MAX_COLUMNS));
    c.first_row = Y / TILE_PIXELS < 0 ? -(Y / TILE_PIXELS) : 0;
    const int32_t rows = c.height - c.first_row;
    c.end_row = c.first_row + std::min(rows, int32_t(MAX_ROWS));

    if (c.turn == 1 && follow_up(set, layer, ci, X, Y, columns, rows, task)) {
        c.turn = 0;
        store_pixels(c, X, Y);
        return true;
    }
    store_pixels(c, X, Y);
    return false;
}

void setup_copy(BgLayerSet* set, BgLayer* layer, int ci, int32_t room_index, float x, float y, Task* task)
{
    BgCopy& c = layer->copies[ci];
    // A copy set up again draws the new room only: the slots of its last showing end.
    end_slots(c);
    c.state = BG_COPY_WAITING;
    c.turn = 1;
    c.x = x;
    c.y = y;
    const RoomMap* room = scene_room(set, room_index);
    const MapLayer* main =
        room && room->layers && room->main_layer < room->layer_count ? &room->layers[room->main_layer] : nullptr;
    c.width = main ? main->width : 0;
    c.height = main ? main->height : 0;
    c.first_column = c.first_row = c.end_column = c.end_row = 0;
    layer->newest = ci;

    const int32_t kind = set->texture_choice != 0 ? set->texture_choice + 1 : (room && room->header != 0 ? 1 : 0);
    const int32_t layer_index = int32_t(layer - set->layers);
    for (int l = main ? room->layer_count - 1 : -1; l >= 0; l--) {
        const MapLayer& ml = room->layers[l];
        const int32_t area = int32_t(ml.width) * ml.height;
        for (int p = ml.depth - 1; p >= 0 && ml.tiles; p--) {
            for (int32_t v : {kind, int32_t(ml.width), int32_t(ml.height), layer_index, int32_t(ci)})
                task_push_int(v);
            task_push_float(float(task->ints[1]));
            task_push_ptr(ml.tiles + p * area);
            task_push_ptr(task);
            task_push_ptr(set->scene);
            task_push_ptr(set);
            task_subslot_start(c.slots, bg_slot_init);
        }
    }
    place_copy(set, layer, ci, task);
}

TextureRecord* slot_texture(int32_t kind)
{
    switch (kind) {
    case 1:
        return &field_texture;
    case 2:
        return &title_textures[1];
    default:
        return &field_buffers[field_buffer_index & 1].first_picture;
    }
}

}  // namespace

// ---------------------------------------------------------------- the set

BgLayerSet* bg_create(int32_t layer_count, int32_t vertical, FieldMap* scene)
{
    auto* set = static_cast<BgLayerSet*>(heap_alloc(main_heap, sizeof(BgLayerSet)));
    if (!set)
        return nullptr;
    *set = BgLayerSet{};
    const int32_t count = std::max(layer_count, 0);
    if (count > 0) {
        set->layers = static_cast<BgLayer*>(heap_alloc(main_heap, uint32_t(count) * sizeof(BgLayer)));
        if (!set->layers) {
            heap_free(set);
            return nullptr;
        }
    }
    for (int32_t i = 0; i < count; i++) {
        BgLayer& layer = set->layers[i];
        layer = BgLayer{};
        layer.next_room = BG_NO_ROOM;
        for (int ci = 0; ci < 2; ci++) {
            BgCopy& c = layer.copies[ci];
            c.state = BG_COPY_GONE;
            c.index = ci;
            c.turn = 1;
            c.slots = task_subslot_pool_create(BG_DRAW_SLOTS);
        }
    }
    set->scene = scene;
    set->layer_count = count;
    set->vertical = vertical;
    task_push_ptr(set);
    set->controller = task_create(BG_CONTROLLER_LIST, bg_controller_create);
    set->controller_serial = set->controller ? set->controller->serial : 0;
    return set;
}

Task* bg_set_layer(BgLayerSet* set, int32_t index, int32_t room, int32_t depth, float factor_x, float factor_y,
                   uint8_t repeat, float x, float y, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha,
                   int32_t colour_mode, int32_t texture_choice)
{
    if (!set || index < 0 || index >= set->layer_count)
        return nullptr;
    BgLayer& layer = set->layers[index];
    layer.factor_x = factor_x;
    layer.factor_y = factor_y;
    layer.room = room;
    layer.next_room = BG_NO_ROOM;
    layer.repeat = repeat;
    layer.colour[0] = blue;
    layer.colour[1] = green;
    layer.colour[2] = red;
    layer.colour[3] = alpha;
    layer.colour_mode = colour_mode;
    layer.copies[0].x = x;
    layer.copies[0].y = y;
    set->texture_choice = texture_choice;
    for (int32_t v : {room, depth, index, 0})
        task_push_int(v);
    task_push_ptr(set);
    task_spawn_pos.x = x;
    task_spawn_pos.y = y;
    layer.task = task_create(BG_LAYER_LIST, bg_layer_create);
    layer.task_serial = layer.task ? layer.task->serial : 0;
    return layer.task;
}

Task* bg_set_layer_opaque(BgLayerSet* set, int32_t index, int32_t room, int32_t depth, float factor_x, float factor_y,
                          uint8_t repeat, float x, float y, uint8_t blue, uint8_t green, uint8_t red,
                          int32_t colour_mode)
{
    return bg_set_layer(set, index, room, depth, factor_x, factor_y, repeat, x, y, blue, green, red, 255,
                        colour_mode, 0);
}

void bg_destroy(BgLayerSet* set)
{
    if (!set)
        return;
    for (int32_t i = 0; i < set->layer_count; i++) {
        BgLayer& layer = set->layers[i];
        if (task_alive(layer.task, layer.task_serial))
            task_kill_with_destroy(layer.task);
        // A layer never set up still holds its pools.
        for (BgCopy& c : layer.copies) {
            task_subslot_pool_free(c.slots);
            c.slots = nullptr;
        }
    }
    if (task_alive(set->controller, set->controller_serial))
        task_kill_with_destroy(set->controller);
    if (set->layers)
        heap_free(set->layers);
    heap_free(set);
}

// ---------------------------------------------------------------- tasks

void bg_controller_create(Task* t)
{
    t->update_fn = bg_controller_update;
    t->pause_mask = 0;
}

bool bg_controller_update(Task* t)
{
    BgLayerSet* set = static_cast<BgLayerSet*>(t->ptrs[0]);
    const float speed = set->vertical ? set->speed_y : set->speed_x;
    set->scroll_total += speed;
    set->scroll_total64 += double(speed);
    return true;
}

void bg_layer_create(Task* t)
{
    t->depth = t->ints[1];
    t->update_fn = bg_layer_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = bg_layer_draw;
    t->destroy_fn = bg_layer_destroy;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    BgLayerSet* set;
    BgLayer* layer = task_layer(t, &set);
    if (layer)
        setup_copy(set, layer, 1, layer->room, t->x, t->y, t);
}

bool bg_layer_update(Task* t)
{
    BgLayerSet* set;
    BgLayer* layer = task_layer(t, &set);
    if (!layer)
        return true;
    const float speed = set->vertical ? set->speed_y : set->speed_x;
    for (int ci = 0; ci < 2; ci++) {
        BgCopy& c = layer->copies[ci];
        if (c.state >= BG_COPY_GONE)
            continue;
        // Speed turned or stopped: one more follow-up in the new direction.
        if (c.last_speed * speed <= 0.0f)
            c.turn = 1;
        c.last_speed = speed;
        c.x += layer->factor_x * set->speed_x;
        c.y += layer->factor_y * set->speed_y;
        // The other copy was just set up where it belongs: it does not move this frame.
        if (place_copy(set, layer, ci, t))
            break;
    }
    return true;
}

void bg_layer_draw(Task* t)
{
    BgLayer* layer = task_layer(t, nullptr);
    for (int ci = 0; layer && ci < 2; ci++)
        if (layer->copies[ci].state < BG_COPY_GONE)
            task_subslot_pool_run(layer->copies[ci].slots);
}

void bg_layer_destroy(Task* t)
{
    BgLayer* layer = task_layer(t, nullptr);
    if (!layer)
        return;
    for (BgCopy& c : layer->copies) {
        task_subslot_pool_free(c.slots);
        c.slots = nullptr;
    }
    layer->task = nullptr;
}

// ---------------------------------------------------------------- drawing slots

void bg_slot_init(SubSlot* s)
{
    s->update_fn = bg_slot_draw;
    for (int i = BG_SLOT_VAR_COUNT_FIRST; i <= BG_SLOT_VAR_DRAWN; i++)
        s->vars[i].i = 0;
}

bool bg_slot_draw(SubSlot* s)
{
    const BgLayerSet* set = static_cast<const BgLayerSet*>(s->ptrs[BG_SLOT_PTR_SET]);
    const int32_t index = s->ints[BG_SLOT_INT_LAYER];
    if (!set || index < 0 || index >= set->layer_count)
        return false;
    const BgLayer& layer = set->layers[index];
    const BgCopy& c = layer.copies[s->ints[BG_SLOT_INT_COPY] & 1];
    if (c.state >= BG_COPY_GONE)
        return false;

    SpriteRecord sprite;
    sprite_init_on_texture(&sprite, slot_texture(s->ints[BG_SLOT_INT_TEXTURE]));
    sprite.width = sprite.height = float(TILE_PIXELS);
    const int32_t mode = layer.colour_mode;
    if (mode == BG_COLOUR_ADD || mode == BG_COLOUR_SUBTRACT)
        sprite_set_colours(&sprite, layer.colour[2], layer.colour[1], layer.colour[0], layer.colour[3]);
    gx_set_texture_stage_preset(mode == BG_COLOUR_ADD ? 5 : mode == BG_COLOUR_SUBTRACT ? 4 : 2);

    const uint16_t* plane = static_cast<const uint16_t*>(s->ptrs[BG_SLOT_PTR_TILES]);
    const int32_t width = s->ints[BG_SLOT_INT_WIDTH], height = s->ints[BG_SLOT_INT_HEIGHT];
    // Cells past this plane's own size are empty: a plane smaller than the main
    // layer never reads into its next row or past its end. Empty cells are never
    // drawn nor counted, so the walks keep to the window's part inside the plane.
    const int32_t first_column = plane ? std::max(c.first_column, 0) : 0;
    const int32_t first_row = plane ? std::max(c.first_row, 0) : 0;
    const int32_t columns = plane ? std::min(c.end_column, width) - first_column : 0;
    const int32_t rows = plane ? std::min(c.end_row, height) - first_row : 0;
    auto cell = [&](int32_t col, int32_t row) { return plane[(first_row + row) * width + first_column + col]; };
    int32_t counts[TILE_KIND_COUNT];
    tilegfx_count_kinds(columns, rows, cell, counts);
    for (int k = 0; k < TILE_KIND_COUNT; k++)
        s->vars[BG_SLOT_VAR_COUNT_FIRST + k].i = counts[k];
    if (c.end_column > 0 && c.end_row > 0)
        s->vars[BG_SLOT_VAR_DRAWN].i = 1;

    sprite_bind_texture(&sprite);
    const float z = s->floats[BG_SLOT_FLOAT_DEPTH];
    // Thousands of tiles a frame: the loop works on values and, with the mono
    // entries in place, writes each pass's quads straight into the batch, so they
    // stay in registers. A sprite without a picture draws nothing; its passes
    // still set their blends and open and close their batches.
    const SpriteColours colours = sprite_quad_colours(&sprite, -1);
    const float inv_width = sprite.inv_tex_width, inv_height = sprite.inv_tex_height;
    const float tile_width = sprite.width, tile_height = sprite.height;
    const int32_t drawn_columns = sprite.valid ? columns : 0;
    // Copies: the slots the quads go to might alias the copy's fields.
    const float whole_x = c.whole_x, whole_y = c.whole_y;
    auto tile_x = [=](int32_t col) { return float(TILE_PIXELS * (first_column + col)) + whole_x; };
    auto tile_y = [=](int32_t row) { return float(TILE_PIXELS * (first_row + row)) + whole_y; };
    auto window = [&](uint16_t word) { return tilegfx_tile_window(word, TILE_EDGE_SINGLE, inv_width, inv_height); };
    if (gx_mono_entries()) {
        tilegfx_draw_kind_passes_by(drawn_columns, rows, true, counts, cell, [&](int32_t count, auto walk) {
            GxMonoQuads out{uint32_t(count)};
            if (!out.at) {
                walk([&](uint16_t word, int32_t col, int32_t row) {
                    sprite_emit_window_snapped<gx_vertex_quad_mono>(tile_width, tile_height, window(word), colours,
                                                                    tile_x(col), tile_y(row), z, word);
                });
                return;
            }
            // A column's quads share their left and right edges, a row's their top
            // and bottom (the snap of each axis is its own): each is snapped once.
            SpriteRect row_edges[KEPT_ROWS];
            for (int32_t row = 0; row < std::min(rows, KEPT_ROWS); row++)
                row_edges[row] = sprite_snapped_rect(tile_width, tile_height, 0.0f, tile_y(row));
            int32_t edges_column = -1;
            SpriteRect column_edges{};
            walk([&](uint16_t word, int32_t col, int32_t row) {
                if (col != edges_column) {
                    edges_column = col;
                    column_edges = sprite_snapped_rect(tile_width, tile_height, tile_x(col), 0.0f);
                }
                const SpriteRect across = row < KEPT_ROWS
                                              ? row_edges[row]
                                              : sprite_snapped_rect(tile_width, tile_height, 0.0f, tile_y(row));
                const SpriteUvCorners uv = sprite_uv_corners(window(word), word);
                out.rect(column_edges.left, across.top, column_edges.right, across.bottom, colours.argb, uv.u, uv.v);
            });
            out.commit();
        });
    } else {
        tilegfx_draw_kind_passes(drawn_columns, rows, true, counts, cell, [&](uint16_t word, int32_t col, int32_t row) {
            sprite_emit_window_snapped<gx_vertex_quad_by_entries>(tile_width, tile_height, window(word), colours,
                                                                  tile_x(col), tile_y(row), z, word);
        });
    }
    if (gx_stage_preset != 2) {
        gx_set_texture_factor(0);
        gx_set_texture_stage_preset(2);
        sprite_bind_texture(&sprite);
    }
    return true;
}
