#include "world/room_layer.h"

#include "core/drawq.h"
#include "core/task.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/overlay.h"
#include "world/room.h"
#include "world/tilegfx.h"
#include "world/world.h"

namespace {

enum : int32_t {
    SCREEN_COLUMNS = 32,
    SCREEN_ROWS = 24,
    CURTAIN_LAST_COLUMN = 31,
    EDGE_OUT = 0,
    EDGE_NEW = 1,
    EDGE_IN_RANGE = 2,
};

// The curtain opens onto a guardian map; a guardian room without one keeps the
// room's layers whole.
bool curtain_covers_screen()
{
    return bossroom_curtain_active && boss_map && bossroom_curtain_first == 0 &&
           bossroom_curtain_last == CURTAIN_LAST_COLUMN;
}

bool curtain_holds(int32_t column)
{
    return bossroom_curtain_active && boss_map && column >= bossroom_curtain_first &&
           column <= bossroom_curtain_last;
}

// The screen columns a room plane draws: all but the curtain's.
bool room_column_shown(int32_t column)
{
    return !curtain_holds(column);
}

// The screen columns a guardian-map plane draws: only the curtain's while it is up.
bool boss_column_shown(int32_t column)
{
    return !bossroom_curtain_active || curtain_holds(column);
}

// A grid of the plane's cells drawn at (x + 20c, y + 20r); cells outside the
// plane are empty, so a view at the far edge of a room never reads past it.
struct LayerGrid {
    const uint16_t* plane;
    int32_t width, height;
    int32_t first_column, first_row;
    int32_t columns, rows;
    float x, y;
    bool (*column_shown)(int32_t);

    uint16_t operator()(int32_t c, int32_t r) const
    {
        return column_shown(c) ? tilegfx_plane_cell(plane, width, height, first_column + c, first_row + r) : 0;
    }
};

// Counts the grid's tiles into work slots 10..13 and draws kinds 1 to 3, each
// tile's word passed through anim(word) first.
template <typename Anim>
void draw_grid(Task* t, const LayerGrid& grid, bool count_empty, Anim anim)
{
    int32_t* counts = &t->work[ROOM_LAYER_WORK_COUNT_FIRST];
    tilegfx_count_kinds(grid.columns, grid.rows, grid, counts, count_empty);
    sprite_bind_texture(&t->sprite);
    const float z = float(t->ints[ROOM_LAYER_INT_DEPTH]);
    tilegfx_draw_kind_passes(grid.columns, grid.rows, true, counts, grid, [&](uint16_t word, int32_t c, int32_t r) {
        anim(&word);
        tilegfx_set_tile_window(&t->sprite, word, TILE_EDGE_SINGLE);
        sprite_emit_quad_snapped(&t->sprite, grid.x + float(TILE_PIXELS * c), grid.y + float(TILE_PIXELS * r), z,
                                 word);
    });
}

void clear_counts(Task* t, int first_kind)
{
    for (int k = first_kind; k < TILE_KIND_COUNT; k++)
        t->work[ROOM_LAYER_WORK_COUNT_FIRST + k] = 0;
}

void size_sprite(Task* t)
{
    t->sprite.width = float(TILE_PIXELS);
    t->sprite.height = float(TILE_PIXELS);
}

// One axis of the window. s is the scaled scroll (replaced where the view lies
// outside the room), pixel the screen position of the first drawn tile, cells the
// tiles drawn; screen is 640 or 480. False when the plane has scrolled out of
// sight for good.
bool window_axis(float scroll, float& s, int32_t& pixel, int32_t& cells, int32_t& first_pixel, int32_t& edge,
                 int32_t layer_tiles, int32_t main_tiles, int32_t screen)
{
    const int32_t scaled = int32_t(s);
    pixel = -(scaled % TILE_PIXELS);
    if (scaled < 0) {
        // The view lies before the room (a neighbour scrolling in): unscaled.
        const int32_t t = int32_t(scroll);
        s = float(t);
        pixel = -t;
        if (t <= -screen) {
            if (edge == EDGE_OUT)
                return false;
            edge = EDGE_OUT;
        }
        cells = (t + screen) / TILE_PIXELS;
        first_pixel = 0;
    } else if (scaled > layer_tiles * TILE_PIXELS - screen) {
        // The view lies past the layer's last screen: the room's last columns.
        const int32_t t = int32_t(scroll);
        cells = (main_tiles * TILE_PIXELS - t) / TILE_PIXELS + 1;
        if (cells < 2) {
            if (edge == EDGE_OUT)
                return false;
            if (edge == EDGE_IN_RANGE)
                edge = EDGE_OUT;
        }
        s = 0.0f;
        pixel = t % TILE_PIXELS - TILE_PIXELS;
        first_pixel = (layer_tiles - cells) * TILE_PIXELS;
    } else {
        edge = EDGE_IN_RANGE;
        first_pixel = scaled;
    }
    pixel = int16_t(pixel);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- room planes

void room_layer_create(Task* t)
{
    t->depth = t->ints[ROOM_LAYER_INT_DEPTH];
    room_layer_parallax(t->ints[ROOM_LAYER_INT_VIEW], t->ints[ROOM_LAYER_INT_WIDTH], t->ints[ROOM_LAYER_INT_HEIGHT],
                        &t->floats[ROOM_LAYER_FLOAT_FX], &t->floats[ROOM_LAYER_FLOAT_FY]);
    t->floats[ROOM_LAYER_FLOAT_SX] = t->floats[ROOM_LAYER_FLOAT_SY] = 0.0f;
    t->work[ROOM_LAYER_WORK_EDGE_X] = t->work[ROOM_LAYER_WORK_EDGE_Y] = EDGE_NEW;
    clear_counts(t, 0);
    // Opaque black corners: the additive colour stage leaves the texture's colour.
    room_init_tile_sprite(&t->sprite, t->ints[ROOM_LAYER_INT_FIELD_BUFFER]);
    size_sprite(t);
    t->pause_mask = 0;
    t->update_fn = room_layer_update;
    t->queue_draw_fn = room_layer_queue_draw;
    t->after_hit_fn = room_layer_after_hit;
    t->draw_fn = room_layer_draw;
    t->destroy_fn = obj_destroy_release_slot;
    // Nothing is drawn before the first update has worked out the window.
    t->work[ROOM_LAYER_WORK_COLUMNS] = t->work[ROOM_LAYER_WORK_ROWS] = 0;
}

bool room_layer_update(Task* t)
{
    const int32_t view = t->ints[ROOM_LAYER_INT_VIEW];
    if (curtain_covers_screen() || (flag_words[15] & uint32_t(view + 1)) != 0)
        return false;
    int32_t* w = t->work;
    w[ROOM_LAYER_WORK_FIRST_COLUMN] = 0;
    w[ROOM_LAYER_WORK_COLUMNS] = SCREEN_COLUMNS;
    w[ROOM_LAYER_WORK_ROWS] = SCREEN_ROWS;
    float scroll_x, scroll_y;
    room_get_scroll(view, &scroll_x, &scroll_y);
    float& sx = t->floats[ROOM_LAYER_FLOAT_SX];
    float& sy = t->floats[ROOM_LAYER_FLOAT_SY];
    sx = scroll_x * t->floats[ROOM_LAYER_FLOAT_FX];
    sy = scroll_y * t->floats[ROOM_LAYER_FLOAT_FY];
    const int32_t layer_width = t->ints[ROOM_LAYER_INT_WIDTH];
    if (!window_axis(scroll_x, sx, w[ROOM_LAYER_WORK_PIXEL_X], w[ROOM_LAYER_WORK_COLUMNS],
                     w[ROOM_LAYER_WORK_FIRST_COL_PIXEL], w[ROOM_LAYER_WORK_EDGE_X], layer_width,
                     t->ints[ROOM_LAYER_INT_MAIN_WIDTH], ROOM_SCREEN_WIDTH))
        return false;
    if (!window_axis(scroll_y, sy, w[ROOM_LAYER_WORK_PIXEL_Y], w[ROOM_LAYER_WORK_ROWS],
                     w[ROOM_LAYER_WORK_FIRST_ROW_PIXEL], w[ROOM_LAYER_WORK_EDGE_Y], t->ints[ROOM_LAYER_INT_HEIGHT],
                     t->ints[ROOM_LAYER_INT_MAIN_HEIGHT], ROOM_SCREEN_HEIGHT))
        return false;
    clear_counts(t, 0);
    w[ROOM_LAYER_WORK_FIRST_TILE] = w[ROOM_LAYER_WORK_FIRST_ROW_PIXEL] / TILE_PIXELS * layer_width +
                                    w[ROOM_LAYER_WORK_FIRST_COL_PIXEL] / TILE_PIXELS;
    // The partly shown tile at the far edge.
    if (sx != 0.0f)
        w[ROOM_LAYER_WORK_COLUMNS]++;
    if (sy != 0.0f)
        w[ROOM_LAYER_WORK_ROWS]++;
    return true;
}

void room_layer_queue_draw(Task* t)
{
    t->depth = t->ints[ROOM_LAYER_INT_DEPTH];
    drawq_enqueue_self(t);
}

bool room_layer_after_hit(Task*)
{
    return !curtain_covers_screen();
}

void room_layer_draw(Task* t)
{
    clear_counts(t, 0);
    gx_set_texture_stage_preset(2);
    if (curtain_covers_screen())
        return;
    const int32_t* w = t->work;
    const LayerGrid grid{static_cast<const uint16_t*>(t->ptrs[ROOM_LAYER_PTR_TILES]),
                         t->ints[ROOM_LAYER_INT_WIDTH],
                         t->ints[ROOM_LAYER_INT_HEIGHT],
                         w[ROOM_LAYER_WORK_FIRST_COL_PIXEL] / TILE_PIXELS,
                         w[ROOM_LAYER_WORK_FIRST_ROW_PIXEL] / TILE_PIXELS,
                         w[ROOM_LAYER_WORK_COLUMNS],
                         w[ROOM_LAYER_WORK_ROWS],
                         float(w[ROOM_LAYER_WORK_PIXEL_X]),
                         float(w[ROOM_LAYER_WORK_PIXEL_Y]),
                         room_column_shown};
    const uint8_t field = uint8_t(t->ints[ROOM_LAYER_INT_FIELD]);
    draw_grid(t, grid, false, [field](uint16_t* word) { room_tile_anim_frame(field, word); });
}

// ---------------------------------------------------------------- guardian-map planes

void bossroom_layer_create(Task* t)
{
    t->depth = t->ints[ROOM_LAYER_INT_DEPTH];
    clear_counts(t, 0);
    if (t->ints[ROOM_LAYER_INT_HEADER] != 0)
        room_init_tile_sprite(&t->sprite, field_buffer_index);
    else if (!sprite_init_on_field_texture(&t->sprite))
        sprite_init_on_texture(&t->sprite, &field_texture);  // no field texture: a sprite that draws nothing
    size_sprite(t);
    t->update_fn = bossroom_layer_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = bossroom_layer_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

bool bossroom_layer_update(Task* t)
{
    if ((flag_words[2] & FW2_BOSS_LAYERS_SHOWN) == 0 || (flag_words[2] & FW2_BOSS_LAYERS_ENDED) != 0)
        return false;
    clear_counts(t, 1);
    return true;
}

void bossroom_layer_draw(Task* t)
{
    clear_counts(t, 0);
    gx_set_texture_stage_preset(2);
    const LayerGrid grid{static_cast<const uint16_t*>(t->ptrs[ROOM_LAYER_PTR_TILES]),
                         t->ints[ROOM_LAYER_INT_WIDTH],
                         t->ints[ROOM_LAYER_INT_HEIGHT],
                         0,
                         0,
                         SCREEN_COLUMNS,
                         SCREEN_ROWS,
                         0.0f,
                         0.0f,
                         boss_column_shown};
    const int map = t->ints[ROOM_LAYER_INT_FIELD], anim_class = t->ints[ROOM_LAYER_INT_HEADER];
    draw_grid(t, grid, true, [map, anim_class](uint16_t* word) { room_boss_tile_anim_frame(map, word, anim_class); });
}
