// What the shop shows: the room of the shop map with its keeper, the visitor
// figure, the two cursors, and the shop window's own panels, goods and prices.
#include <algorithm>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "events/shop.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "screens/memo_list.h"
#include "screens/menu_draw.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/overlay.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/tilegfx.h"
#include "world/world.h"

namespace {

constexpr int KEY_JUST_PRESSED = 1;
constexpr int KEY_REPEAT = 3;
constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_MOVE = 18;
constexpr int BLEND_NORMAL = 2;
constexpr int STAGE_ADD = 2, STAGE_SUBTRACT = 4;
constexpr int PROFILE_SHEET = 0, SHOP_SHEET = 5;
// Task depths rise from back to front of the scene: room -100, keeper -95, the header's SHOP_DEPTH
// -50, cursors -49, visitor -40. Keep that order when changing one of them.
constexpr int32_t SCENE_DEPTH = -100, KEEPER_DEPTH = -95, VISITOR_DEPTH = -40, CURSOR_DEPTH = -49;
constexpr float KEEPER_Z = -85.0f, VISITOR_Z = -40.0f, PANEL_Z = -50.0f, LABEL_Z = -40.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr uint32_t FW1_INPUT_OFF = 0x1000000, FW0_ACTIONS_OFF = 0x4000;
// Tiles in one row of the sheet; shop_draw_tile divides by it to turn a tile number into a column
// and a row.
constexpr int32_t SHOP_SHEET_COLUMNS = 51;

// The visitor's walk.
constexpr float COUNTER_Y = 375.0f, WALK_STEP = 2.0f, TURN_STEP = 0.6f, TURNED_STEP = 1.6f;
constexpr float OFF_BOTTOM = 480.0f, OFF_TOP = -60.0f;
constexpr int32_t FRAMES_PER_CELL = 8;
constexpr float FIGURE_U = 80.0f, FIGURE_V = 192.0f, FIGURE_V_LOOK = 552.0f, FIGURE_W = 40.0f, FIGURE_H = 48.0f;

// While the memo bit is set, the keeper, visitor and cursor updates return before touching any
// state, so they carry on exactly where they stood when it clears. The visitor and the cursors are
// also not drawn; the keeper's drawing does not ask.
bool frozen()
{
    return (flag_words[2] & SHOP_FW2_MEMO) != 0;
}

// Either bit stops the goods and yes/no cursors from moving. Their updates still run, so the arrow
// position keeps following the choice.
bool input_off()
{
    return (flag_words[1] & FW1_INPUT_OFF) != 0 || (flag_words[0] & FW0_ACTIONS_OFF) != 0;
}

// A read that stores nothing gives 0, which the keeper's program takes as "no cell list" or "no
// path". Values come back unsigned; a caller that needs a sign casts to int16_t itself, as
// set_target does.
uint16_t number(int32_t text, int32_t line, int32_t v)
{
    uint16_t value = 0;
    scriptdata_get_number(text_get_line(text, line), v, &value);
    return value;
}

// Lists carry no length: the end of a program, cell list or path is the first line whose value 1
// cannot be read. A line in use must therefore have a value 1, even if it is 0.
bool line_exists(int32_t text, int32_t line)
{
    uint16_t value = 0;
    return text != 0 && scriptdata_get_number(text_get_line(text, line), 1, &value);
}

// Screen objects take their whole spawn position as their position.
void place_on_screen(Task* t)
{
    // The base is cleared after being added, so the spawn offset is not counted twice: x 0 with
    // base 320 becomes x 320 with base 0.
    t->x += t->base_x;
    t->y += t->base_y;
    t->base_x = t->base_y = 0.0f;
}

// ---- the keeper's program ----

void set_frame(Task* k, int32_t frame)
{
    // run_cells lowers the update count before testing it, so a count of 3 moves on at the third
    // call, and counts of 0 and 1 both move on at the first.
    const int32_t c = k->work[KEEPER_WORK_CELLS];
    k->work[KEEPER_WORK_FRAME] = frame;
    k->work[KEEPER_WORK_CELL] = number(c, frame, 1);
    k->work[KEEPER_WORK_FRAME_LEFT] = number(c, frame, 2);
}

// Aims the keeper at one point of its path, dividing the distance from where it stands now into
// equal steps. From x 100 to 160 in 30 updates the step is 2 per update.
void set_target(Task* k, int32_t point)
{
    const int32_t m = k->work[KEEPER_WORK_PATH];
    k->work[KEEPER_WORK_POINT] = point;
    float& tx = k->floats[KEEPER_FLOAT_TARGET_X];
    float& ty = k->floats[KEEPER_FLOAT_TARGET_Y];
    // The cast restores the sign of coordinates stored as 16-bit words: 65516 becomes -20.
    tx = float(int16_t(number(m, point, 1)));
    ty = float(int16_t(number(m, point, 2)));
    const int32_t n = int16_t(number(m, point, 3));
    k->work[KEEPER_WORK_PATH_LEFT] = n;
    // A count of 0 or less would divide by zero or reverse the step. Taken as 1, the whole
    // distance is covered in a single update, and run_path ends the segment in that same update.
    const float steps = float(std::max(n, 1));
    k->floats[KEEPER_FLOAT_STEP_X] = (tx - k->x) / steps;
    k->floats[KEEPER_FLOAT_STEP_Y] = (ty - k->y) / steps;
}

// Loads one line of the program. Without a cell list the cell shown last stays, and without a path
// the keeper stays in place. A step with neither brings the program to rest, because next_step is
// reached only from a running cell list or path.
void start_step(Task* k, int32_t step)
{
    const int32_t p = k->ints[KEEPER_INT_ENTRY];
    k->ints[KEEPER_INT_LINE] = step;
    k->work[KEEPER_WORK_LOOP] = number(p, step, 1);
    k->work[KEEPER_WORK_CELLS] = number(p, step, 2);
    k->work[KEEPER_WORK_PATH] = number(p, step, 3);
    if (k->work[KEEPER_WORK_CELLS] != 0)
        set_frame(k, 0);
    if (k->work[KEEPER_WORK_PATH] != 0)
        set_target(k, 0);
}

// The next step of the program; false when the program has no more.
bool next_step(Task* k)
{
    const int32_t step = k->ints[KEEPER_INT_LINE] + 1;
    if (!line_exists(k->ints[KEEPER_INT_ENTRY], step))
        return false;
    start_step(k, step);
    return true;
}

// At the end of a cell list a looping one starts again. Otherwise, if a path is still running, the
// last cell is held and run_path decides when the step ends; with no path the next step starts
// here. A looping list without a path thus repeats until a new cue arrives.
void run_cells(Task* k)
{
    if (k->work[KEEPER_WORK_CELLS] == 0 || --k->work[KEEPER_WORK_FRAME_LEFT] > 0)
        return;
    const int32_t next = k->work[KEEPER_WORK_FRAME] + 1;
    if (line_exists(k->work[KEEPER_WORK_CELLS], next))
        set_frame(k, next);
    else if (k->work[KEEPER_WORK_LOOP] != 0)
        set_frame(k, 0);
    else if (k->work[KEEPER_WORK_PATH] != 0 || !next_step(k))
        k->work[KEEPER_WORK_CELLS] = 0;
}

// The end of the path ends the step, even when its cell list is still looping or unfinished:
// next_step then replaces both.
void run_path(Task* k)
{
    if (k->work[KEEPER_WORK_PATH] == 0)
        return;
    k->x += k->floats[KEEPER_FLOAT_STEP_X];
    k->y += k->floats[KEEPER_FLOAT_STEP_Y];
    if (--k->work[KEEPER_WORK_PATH_LEFT] > 0)
        return;
    // Summed float steps may miss the point slightly. Landing on it exactly matters because
    // set_target measures the next segment from the keeper's current position.
    k->x = k->floats[KEEPER_FLOAT_TARGET_X];
    k->y = k->floats[KEEPER_FLOAT_TARGET_Y];
    const int32_t next = k->work[KEEPER_WORK_POINT] + 1;
    if (line_exists(k->work[KEEPER_WORK_PATH], next))
        set_target(k, next);
    else if (!next_step(k))
        k->work[KEEPER_WORK_PATH] = 0;
}

// ---- the visitor ----

Task* visitor_shop(const Task* v)
{
    return static_cast<Task*>(v->ptrs[VISITOR_PTR_SHOP]);
}

// The visitor's only report to the shop window. On a normal visit the slot receives 1 at the
// counter, 1000 when the figure turns to go and 2 once it is off the screen. A visitor without a
// shop walks just the same.
void tell_shop(const Task* v, int32_t visit)
{
    if (Task* shop = visitor_shop(v))
        shop->work[SHOP_WORK_VISIT] = visit;
}

// One walking update: every 8th the next cell, from `last` back to `first`
// with the figure mirrored.
void walk_cells(Task* v, int32_t first, int32_t last)
{
    // `last` itself is not shown. With first 0 and last 2, cell 1 appears at the 8th update, cell
    // 0 mirrored at the 16th, and the mirroring flips back at the 32nd. The end is tested by
    // equality, so the cell must already lie between first and last - 1 when a walk begins.
    if (++v->work[VISITOR_WORK_FRAMES] % FRAMES_PER_CELL != 0)
        return;
    int32_t& cell = v->work[1];
    if (++cell == last) {
        cell = first;
        v->orient ^= SPRITE_MIRROR;
    }
}

// ---- drawing pieces ----

struct Piece {
    float u, v, w, h;  // on the menu sheet
};
// The corners, edges and centre form a 3 by 3 grid of 20-pixel squares starting at (460, 260) on
// the sheet. Panels keep the corners at their own size and stretch the edges and the centre.
constexpr Piece CORNER_TL = {460, 260, 20, 20}, CORNER_TR = {500, 260, 20, 20};
constexpr Piece CORNER_BL = {460, 300, 20, 20}, CORNER_BR = {500, 300, 20, 20};
constexpr Piece EDGE_T = {480, 260, 20, 20}, EDGE_L = {460, 280, 20, 20}, EDGE_R = {500, 280, 20, 20};
constexpr Piece EDGE_B = {480, 300, 20, 20}, CENTRE = {480, 280, 20, 20};
constexpr Piece EMBLEM = {520, 310, 40, 50}, KNOB = {520, 260, 40, 40};
constexpr Piece ARROW = {492, 320, 28, 32}, COIN = {566, 0, 20, 18};

// A piece placed at (x, y); with a size it is stretched to exactly that size.
struct Placed {
    Piece piece;
    float x, y;
    float w = 0.0f, h = 0.0f;
};

// The width alone decides whether a piece is stretched, so a piece that gives one must give a
// height too. The size is written after the rectangle so that it has the last word.
void fit(SpriteRecord* s, const Placed& p)
{
    sprite_set_uv_rect(s, p.piece.u, p.piece.v, p.piece.w, p.piece.h);
    if (p.w > 0.0f) {
        s->width = p.w;
        s->height = p.h;
    }
}

// Draws the two answers of a question for the goods, talk and picked modes. The answer under the
// cursor gets the reset text colour, the other is opaque black.
void draw_labels(Task* shop, int32_t text, int32_t yes_line, int32_t no_line)
{
    shop_draw_frame_panel(shop, 2);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const Task* cursor = static_cast<const Task*>(shop->ptrs[SHOP_PTR_CURSOR]);
    // Without a cursor the choice is 0, which equals neither SHOP_YES (1) nor SHOP_NO (2), so both
    // answers come out black.
    const int32_t chosen = cursor ? cursor->work[SHOP_CURSOR_WORK_CHOICE] : 0;
    // The rows at 323 and 353 lie 2 pixels above the arrow's 325 and 355 in the yes/no cursor;
    // move both together.
    const struct {
        int32_t line, choice;
        float y;
    } labels[2] = {{yes_line, SHOP_YES, 323.0f}, {no_line, SHOP_NO, 353.0f}};
    for (const auto& l : labels) {
        if (l.choice == chosen) {
            text_reset_colour();
        } else {
            text_colour[0] = text_colour[1] = text_colour[2] = 0;
            text_colour[3] = 255;
        }
        int32_t mark = 0;
        text_draw_in_box(text_get_line(text, l.line), &mark, 242, 60, 368.0f, l.y, LABEL_Z, 21.0f);
    }
    // The stage preset outlasts this call, so it is set to add again; otherwise the labels'
    // subtract preset would carry over into later drawing.
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_ADD);
}

void draw_goods(Task* shop)
{
    sprite_bind_texture(&shop->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    // Four vertices for each of the three icons; the count must match the quads emitted before
    // gx_end.
    gx_begin(GX_QUADS, 12);
    for (int i = 0; i < 3; i++) {
        sprite_set_uv_rect(&shop->sprite, shop->floats[SHOP_FLOAT_ICON + 2 * i],
                           shop->floats[SHOP_FLOAT_ICON + 2 * i + 1], 40.0f, 40.0f);
        sprite_emit_quad(&shop->sprite, 180.0f + 120.0f * float(i), 218.0f, PANEL_Z, 255, 0);
    }
    gx_end();
    // Prices bind textures of their own, so they wait until the icon batch is closed.
    for (int i = 0; i < 3; i++)
        shop_draw_price(174.0f + 120.0f * float(i), 266.0f, PANEL_Z, shop->work[SHOP_WORK_PRICE + i],
                        shop->work[SHOP_WORK_AVAILABLE + i] != 0, shop);
}

// Every plane of one layer from the last to the first, in the cells of the
// window (left, top, width, height in pixels, on tile edges).
void draw_room_layer(Task* scene, const MapLayer* layer, float x, float y, int32_t left, int32_t top, int32_t width,
                     int32_t height)
{
    if (!layer->tiles)
        return;
    // Tiles in one plane. The planes lie one after another, so in a layer of 40 by 30 tiles plane
    // 1 starts at tile 1200.
    const int32_t area = int32_t(layer->width) * layer->height;
    const int32_t columns = width / TILE_PIXELS, rows = height / TILE_PIXELS;
    // Set once for the whole layer, because shop_draw_tile changes the texture rectangle but keeps
    // the size.
    scene->sprite.width = scene->sprite.height = float(TILE_PIXELS);
    for (int p = layer->depth - 1; p >= 0; p--) {
        const ChunkWindow window{layer->tiles + p * area, layer->width, layer->height, left, top, columns, rows};
        int32_t counts[TILE_KIND_COUNT];
        // The counts and the passes must use the same window, since the passes are told in advance
        // how many tiles of each kind to expect.
        tilegfx_count_kinds(columns, rows, window, counts);
        tilegfx_draw_kind_passes(columns, rows, false, counts, window, [&](uint16_t word, int32_t c, int32_t r) {
            shop_draw_tile(scene, word, x + float(TILE_PIXELS * c), y + float(TILE_PIXELS * r));
        });
    }
}

}  // namespace

// ---- the scene ----

void shop_scene_create(Task* s)
{
    place_on_screen(s);
    s->update_fn = nullptr;
    s->queue_draw_fn = drawq_enqueue_self;
    s->after_hit_fn = shop_scene_hit;
    s->draw_fn = shop_scene_draw;
    s->destroy_fn = shop_scene_destroy;
    sprite_init_on_system_texture(&s->sprite, SHOP_SHEET);
    s->z = float(SCENE_DEPTH);
    s->depth = SCENE_DEPTH;
    for (int i = 0; i <= SHOP_SCENE_WORK_CLOCK; i++)
        s->work[i] = 0;
    s->ptrs[SHOP_SCENE_PTR_KEEPER] = nullptr;
    // The keeper is optional. Its position is passed on as whole pixels, its texel origin comes
    // from the scene's first two floats, and the one int pushed is its skip value.
    if (s->ints[SHOP_SCENE_INT_KEEPER] != 0) {
        task_set_spawn_pos(int16_t(s->x), int16_t(s->y));
        task_push_float(s->floats[KEEPER_FLOAT_U]);
        task_push_float(s->floats[KEEPER_FLOAT_V]);
        task_push_int(s->ints[SHOP_SCENE_INT_SKIP]);
        Task* keeper = task_create(s->list, shop_keeper_create);
        // With no keeper made, the pushed arguments are dropped so that they cannot reach the next
        // task created.
        if (!keeper)
            slot_clear_args();
        s->ptrs[SHOP_SCENE_PTR_KEEPER] = keeper;
    }
    world_shop_map_reset_anim();
}

bool shop_scene_hit(Task*)
{
    return (flag_words[1] & SHOP_FW1_SCENE) != 0;
}

void shop_scene_draw(Task* s)
{
    // The scene has no update callback, so its tile animation advances once per draw, starting
    // from clock 0. It also advances in memo mode, where the room itself is not drawn.
    room_shop_tile_anim_advance(s->work[SHOP_SCENE_WORK_CLOCK]++);
    s->draw_x = s->draw_y = 0.0f;
    sprite_bind_texture(&s->sprite);
    if (s->ints[SHOP_SCENE_INT_MODE] != SHOP_MODE_MEMO)
        shop_draw_room(s, s->ints[SHOP_SCENE_INT_ROOM], 0.0f, 0.0f, 0.0f, 0.0f, SCREEN_W, SCREEN_H);
}

void shop_scene_destroy(Task* s)
{
    // The keeper goes with its scene. One that is already inactive is left alone, and the pointer
    // is cleared in either case.
    if (Task* keeper = static_cast<Task*>(s->ptrs[SHOP_SCENE_PTR_KEEPER]); keeper && keeper->active) {
        if (keeper->destroy_fn)
            keeper->destroy_fn(keeper);
        task_kill(keeper);
    }
    s->ptrs[SHOP_SCENE_PTR_KEEPER] = nullptr;
}

void shop_draw_room(Task* s, int32_t room, float offset_x, float offset_y, float left, float top, float width,
                    float height)
{
    const FieldMap* map = world_active_shop_map();
    // A room the shop map lacks draws nothing.
    if (!map || !map->rooms || room < 0 || room >= map->room_count)
        return;
    const RoomMap& r = map->rooms[room];
    if (!r.layers || r.layer_count == 0)
        return;
    // The corner is rounded down and the size up to tile edges, so a tile that is partly wanted is
    // drawn whole.
    const int32_t x0 = tilegfx_align_down(left), y0 = tilegfx_align_down(top);
    int32_t w = tilegfx_align_up(width), h = tilegfx_align_up(height);
    // The first layer's size clips the window for every layer, so the other layers must be at
    // least as large. A 640-pixel window on a room 600 pixels wide shrinks to 600.
    const MapLayer& first = r.layers[0];
    if (x0 + w > first.width * TILE_PIXELS)
        w = first.width * TILE_PIXELS - x0;
    if (y0 + h > first.height * TILE_PIXELS)
        h = first.height * TILE_PIXELS - y0;
    // Reached when the window starts at or beyond the room's right or bottom edge.
    if (w <= 0 || h <= 0)
        return;
    // Layers run from last to first, like the planes inside them, so layer 0 is emitted last.
    for (int l = r.layer_count - 1; l >= 0; l--)
        draw_room_layer(s, &r.layers[l], offset_x, offset_y, x0, y0, w, h);
}

void shop_draw_tile(Task* s, uint16_t word, float x, float y)
{
    // The animation may replace the word, so it must run before the tile number is taken. Number
    // 52 then gives column 1, row 1. The word is passed on whole to the quad, including the bits
    // the mask leaves out.
    room_shop_tile_anim_frame(&word);
    const int32_t index = word & TILE_NUMBER_MASK;
    sprite_set_uv_keep_size(&s->sprite, float(TILE_PIXELS * (index % SHOP_SHEET_COLUMNS)),
                            float(TILE_PIXELS * (index / SHOP_SHEET_COLUMNS)), float(TILE_PIXELS),
                            float(TILE_PIXELS));
    sprite_emit_quad(&s->sprite, x + s->draw_x, y + s->draw_y, s->z,
                     s->sprite.corner_colours[SPRITE_CORNER_TOP_LEFT][3], word);
}

// ---- the keeper ----

void shop_keeper_create(Task* k)
{
    place_on_screen(k);
    // The skip value arrives in int 0, the slot that later holds the keeper's entry, so it must be
    // moved before a cue is taken below.
    k->ints[KEEPER_INT_SKIP] = k->ints[0];
    sprite_init_on_system_texture(&k->sprite, SHOP_SHEET);
    k->update_fn = shop_keeper_update;
    k->queue_draw_fn = drawq_enqueue_self;
    k->draw_fn = shop_keeper_draw;
    k->after_hit_fn = nullptr;
    k->destroy_fn = nullptr;
    k->depth = KEEPER_DEPTH;
    if (text_follow_up_pending) {
        text_follow_up_pending = 0;
        k->ints[KEEPER_INT_ENTRY] = keeper_cue_entry;
        k->ints[KEEPER_INT_LINE] = text_follow_up_value - 1;
        k->state = KEEPER_START;
    } else {
        // With no cell list and no path the running state does nothing: the keeper shows cell 0
        // until a cue arrives.
        k->work[KEEPER_WORK_CELLS] = k->work[KEEPER_WORK_PATH] = k->work[KEEPER_WORK_CELL] = 0;
        k->state = KEEPER_RUNNING;
    }
}

bool shop_keeper_update(Task* k)
{
    if (frozen())
        return true;
    if (k->state == KEEPER_START) {
        for (int i = KEEPER_FLOAT_TARGET_X; i <= KEEPER_FLOAT_STEP_Y; i++)
            k->floats[i] = 0.0f;
        for (int i = 0; i <= 8; i++)
            k->work[i] = 0;
        // Until here the entry slot holds K and the line slot a cue line; from here they hold the
        // program P and its step. start_step reads them in the second sense, so this must come
        // first. The position is not reset, so a new path begins where the keeper stands.
        k->ints[KEEPER_INT_ENTRY] = number(k->ints[KEEPER_INT_ENTRY], k->ints[KEEPER_INT_LINE], 1);
        start_step(k, 0);
        k->state = KEEPER_RUNNING;
    } else if (k->state != KEEPER_RUNNING) {
        return true;
    }
    // Cells run before the path, so a step begun by the cells takes its first path step in this
    // same update, while cells begun by the path are first counted down in the next.
    run_cells(k);
    run_path(k);
    // A new cue cuts off the running program and starts with the next update. A nonzero skip value
    // swallows exactly one cue, whatever its size, and is then cleared.
    if (text_follow_up_pending) {
        text_follow_up_pending = 0;
        if (k->ints[KEEPER_INT_SKIP] == 0) {
            k->ints[KEEPER_INT_ENTRY] = keeper_cue_entry;
            k->ints[KEEPER_INT_LINE] = text_follow_up_value - 1;
            k->state = KEEPER_START;
        } else {
            k->ints[KEEPER_INT_SKIP] = 0;
        }
    }
    return true;
}

void shop_keeper_draw(Task* k)
{
    gx_set_blend_preset(BLEND_NORMAL);
    // Cells lie side by side, 40 texels apart: cell 2 is 80 to the right of the origin.
    sprite_set_uv_rect(&k->sprite, k->floats[KEEPER_FLOAT_U] + 40.0f * float(k->work[KEEPER_WORK_CELL]),
                       k->floats[KEEPER_FLOAT_V], 40.0f, 60.0f);
    sprite_bind_texture(&k->sprite);
    sprite_draw_quad(&k->sprite, k->x, k->y, KEEPER_Z, 0);
}

// ---- the visitor ----

void shop_visitor_create(Task* v)
{
    place_on_screen(v);
    v->update_fn = shop_visitor_update;
    v->queue_draw_fn = shop_visitor_queue_draw;
    v->after_hit_fn = obj_callback_true;
    v->draw_fn = shop_visitor_draw;
    v->destroy_fn = nullptr;
    sprite_init_on_system_texture(&v->sprite, PROFILE_SHEET);
    v->depth = VISITOR_DEPTH;
    v->orient = 0;
    v->state = VISITOR_WALKING_IN;
    v->work[0] = v->work[1] = 0;
}

bool shop_visitor_update(Task* v)
{
    if (frozen())
        return true;
    int32_t& cell = v->work[1];
    // The ending overrides whatever the visitor is doing. The state test makes this happen once;
    // repeated on every update, it would hold the walk at cell 0.
    if ((flag_words[3] & SHOP_FW3_ENDING) && v->state != VISITOR_WALKING_AWAY) {
        v->state = VISITOR_WALKING_AWAY;
        cell = 0;
        v->orient = 0;
    }
    switch (v->state) {
    case VISITOR_WALKING_IN:
        walk_cells(v, 0, 2);
        v->y -= WALK_STEP;
        // The step can overshoot the counter, so the position is set back to it. From y 480 the
        // 53rd update reaches 374, which becomes 375. Cell 2, outside the walk's cells 0 and 1, is
        // the standing figure.
        if (v->y < COUNTER_Y) {
            v->y = COUNTER_Y;
            v->state = VISITOR_AT_COUNTER;
            v->orient = 0;
            cell = 2;
            tell_shop(v, SHOP_VISIT_AT_COUNTER);
        }
        break;
    case VISITOR_AT_COUNTER: {
        const Task* shop = visitor_shop(v);
        // Down also moves the yes/no cursor, so while a question is open it must not send the
        // visitor away.
        if (shop && shop->spare[SHOP_SPARE_QUESTION] != 0)
            break;
        scriptdata_log_flag(SHOP_FLAG_STAY);
        if (game_flags[SHOP_FLAG_STAY] != 0)
            break;
        if (action_test_system(KEY_JUST_PRESSED, SYSTEM_DOWN)) {
            v->y += TURN_STEP;
            // Restarting the count gives the turn its full 8 updates. The shop hears of the
            // leaving now, well before the figure is gone.
            v->work[VISITOR_WORK_FRAMES] = 0;
            cell = 4;
            v->state = VISITOR_TURNING;
            tell_shop(v, SHOP_VISIT_LEAVING);
            if ((flag_words[3] & SHOP_FW3_KEEP_MUSIC) == 0)
                bgm_request(-1, 0, 60);
        }
        break;
    }
    case VISITOR_TURNING:
        if (++v->work[VISITOR_WORK_FRAMES] % FRAMES_PER_CELL == 0) {
            // The turn goes from cell 4 to cell 5, the first cell of the walk out. The count is
            // not reset, so the next change comes after another 8 updates.
            cell++;
            v->y += TURNED_STEP;
            v->state = VISITOR_WALKING_OUT;
        }
        break;
    case VISITOR_WALKING_OUT:
        walk_cells(v, 5, 7);
        v->y += WALK_STEP;
        if (v->y > OFF_BOTTOM) {
            // The shop must be told before returning false, which ends the visitor's run.
            tell_shop(v, SHOP_VISIT_GONE);
            return false;
        }
        break;
    case VISITOR_WALKING_AWAY:
        walk_cells(v, 0, 2);
        v->y -= WALK_STEP;
        if (v->y < OFF_TOP) {
            tell_shop(v, SHOP_VISIT_GONE);
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

void shop_visitor_queue_draw(Task* v)
{
    // The visitor is kept out of the draw queue while frozen, so its draw function needs no test
    // of its own; the cursors are queued regardless and test when drawing.
    if (!frozen())
        drawq_enqueue_self(v);
}

void shop_visitor_draw(Task* v)
{
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_bind_texture(&v->sprite);
    // Asked on every draw, so gaining or losing the item changes the figure immediately.
    const float row = inv_count(VISITOR_ITEM_LOOK) > 0 ? FIGURE_V_LOOK : FIGURE_V;
    sprite_set_uv_rect(&v->sprite, FIGURE_U + FIGURE_W * float(v->work[1]), row, FIGURE_W, FIGURE_H);
    sprite_draw_quad(&v->sprite, v->x, v->y, VISITOR_Z, v->orient);
}

// ---- the cursors ----

void shop_goods_cursor_create(Task* c)
{
    c->update_fn = shop_goods_cursor_update;
    c->queue_draw_fn = drawq_enqueue_self;
    c->after_hit_fn = obj_callback_true;
    c->draw_fn = shop_goods_cursor_draw;
    c->destroy_fn = obj_nop_callback;
    c->depth = CURSOR_DEPTH;
    sprite_init_on_system_texture4(&c->sprite);
    c->x = 180.0f;
    c->work[SHOP_CURSOR_WORK_CHOICE] = c->ints[0];
}

bool shop_goods_cursor_update(Task* c)
{
    if (frozen())
        return true;
    int32_t& choice = c->work[SHOP_CURSOR_WORK_CHOICE];
    // The choice wraps round: left from 0 goes to 2 and right from 2 to 0. If both directions are
    // reported, left wins.
    if (!input_off()) {
        if (action_test_system(KEY_REPEAT, SYSTEM_LEFT)) {
            if (--choice < 0)
                choice = 2;
            se_play(SOUND_MOVE, SOUND_PRIORITY);
        } else if (action_test_system(KEY_REPEAT, SYSTEM_RIGHT)) {
            if (++choice > 2)
                choice = 0;
            se_play(SOUND_MOVE, SOUND_PRIORITY);
        }
    }
    static constexpr float XS[3] = {143.0f, 262.0f, 382.0f};
    // The starting choice comes from the creator unchecked, so the clamp keeps the table index
    // within 0 to 2.
    c->x = XS[std::clamp(choice, 0, 2)];
    return true;
}

void shop_goods_cursor_draw(Task* c)
{
    if (!frozen())
        shop_draw_cursor_arrow(c, c->x + 8.0f, 235.0f);
}

void shop_yesno_cursor_create(Task* c)
{
    c->update_fn = shop_yesno_cursor_update;
    c->queue_draw_fn = drawq_enqueue_self;
    c->after_hit_fn = obj_callback_true;
    c->draw_fn = shop_yesno_cursor_draw;
    c->destroy_fn = obj_nop_callback;
    c->depth = CURSOR_DEPTH;
    sprite_init_on_system_texture4(&c->sprite);
    // An argument of 0 starts on yes (1) and -1 on no (2). The first update moves the arrow to the
    // matching row.
    c->work[SHOP_CURSOR_WORK_CHOICE] = 1 - c->ints[0];
    c->y = 325.0f;
}

bool shop_yesno_cursor_update(Task* c)
{
    if (frozen())
        return true;
    int32_t& choice = c->work[SHOP_CURSOR_WORK_CHOICE];
    if (!input_off()) {
        // With two answers, both directions simply swap them: down from 1 gives 0, which wraps to
        // 2, and down from 2 gives 1.
        if (action_test_system(KEY_REPEAT, SYSTEM_DOWN)) {
            if (--choice < SHOP_YES)
                choice = SHOP_NO;
            se_play(SOUND_MOVE, SOUND_PRIORITY);
        } else if (action_test_system(KEY_REPEAT, SYSTEM_UP)) {
            if (++choice > SHOP_NO)
                choice = SHOP_YES;
            se_play(SOUND_MOVE, SOUND_PRIORITY);
        }
    }
    c->y = choice == SHOP_YES ? 325.0f : 355.0f;
    return true;
}

void shop_yesno_cursor_draw(Task* c)
{
    if (!frozen())
        shop_draw_cursor_arrow(c, 338.0f, c->y);
}

void shop_draw_cursor_arrow(Task* c, float x, float y)
{
    sprite_bind_texture(&c->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_set_uv_rect(&c->sprite, ARROW.u, ARROW.v, ARROW.w, ARROW.h);
    sprite_draw_quad(&c->sprite, x, y, PANEL_Z, 0);
}

// ---- the shop window ----

void shop_draw(Task* shop)
{
    // Nothing of the window appears, in any mode, until this slot is filled.
    if (shop->work[SHOP_WORK_KEEPER] == 0)
        return;
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
    const float value = shop->floats[SHOP_FLOAT_PANEL];
    switch (shop->ints[SHOP_INT_MODE]) {
    case SHOP_MODE_GOODS:
        shop_draw_message_panel(shop, 0, value);
        draw_goods(shop);
        if (shop->work[SHOP_WORK_PHASE] == SHOP_ASKING)
            draw_labels(shop, shop->ints[SHOP_INT_ENTRY], 4, 5);
        break;
    case SHOP_MODE_TALK:
        shop_draw_message_panel(shop, 1, value);
        if (shop->work[SHOP_WORK_TALK_QUESTION] != 0)
            draw_labels(shop, shop->ints[SHOP_INT_TEXT], 2, 3);
        break;
    case SHOP_MODE_PICKED:
        shop_draw_message_panel(shop, 1, value);
        if (shop->work[SHOP_WORK_PICKED_QUESTION] != 0)
            draw_labels(shop, shop->work[SHOP_WORK_PICKED_TEXT], 2, 3);
        break;
    case SHOP_MODE_MEMO:
        menu_draw_entry_list(shop, MEMO_LIST_RECORDING);
        menu_draw_status_header();
        menu_draw_window_frame(1.0f, 1);
        break;
    default:
        break;
    }
}

void shop_draw_price(float x, float y, float depth, int32_t price, bool available, Task* owner)
{
    // The notice replaces both coin and digits and starts 14 pixels further left than the coin
    // would.
    if (!available) {
        text_draw_font02_rect(91.0f, 120.0f, 80.0f, 16.0f, x - 14.0f, y, depth, 255);
        return;
    }
    sprite_bind_texture(&owner->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    sprite_set_uv_rect(&owner->sprite, COIN.u, COIN.v, COIN.w, COIN.h);
    sprite_draw_quad(&owner->sprite, x, y, depth, 0);
    // There is room for three digits, so 1200 shows as 999. Leading zeros are kept: 45 is drawn as
    // 045.
    const int32_t shown = std::clamp(price, 0, 999);
    const int32_t digits[3] = {shown / 100, shown / 10 % 10, shown % 10};
    for (int k = 0; k < 3; k++)
        text_draw_font02_rect(171.0f + 10.0f * float(digits[k]), 120.0f, 10.0f, 16.0f, x + 20.0f + 10.0f * float(k),
                              y, depth, 255);
}

void shop_draw_message_panel(Task* owner, int32_t layout, float value)
{
    // The same value fades and scales the panel: 0.5 gives alpha 128 and half size. Products
    // outside a byte are clamped before the cast.
    const uint8_t alpha = value >= 1.0f ? 255 : uint8_t(std::clamp(int32_t(value * 256.0f), 0, 255));
    // The scaling centres on (320, 90), the middle of the emblem's top edge, so the panel grows
    // out of that point. It must be set before the transformed quads are emitted.
    math_set_rotation_scale_about(0.0f, value, 320.0f, 90.0f);
    sprite_bind_texture(&owner->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    // Layout 0 is the lower panel that leaves room for the goods. The bottom must stay 140 plus
    // the side height: 180 for 40, 300 for 160.
    const float bottom = layout == 0 ? 180.0f : 300.0f, side = layout == 0 ? 40.0f : 160.0f;
    // The top edge is in two parts with the emblem between them, from x 300 to 340. The right part
    // starts at 339.6, slightly under the emblem, and ends at 522, where the corner begins.
    const Placed pieces[] = {
        {CORNER_TL, 100, 120},
        {EMBLEM, 300, 90},
        {EDGE_T, 120, 120, 180, 20},
        {EDGE_T, 339.6f, 120, 182.4f, 20},
        {CORNER_TR, 522, 120},
        {EDGE_L, 100, 140, 20, side},
        {EDGE_R, 522, 140, 20, side},
        {CORNER_BL, 100, bottom},
        {EDGE_B, 120, bottom, 402, 20},
        {CORNER_BR, 522, bottom},
        {CENTRE, 120, 140, 402, side},
    };
    gx_begin(GX_QUADS, uint32_t(4 * std::size(pieces)));
    for (const Placed& p : pieces) {
        fit(&owner->sprite, p);
        sprite_emit_quad_transformed(&owner->sprite, p.x, p.y, PANEL_Z, alpha, 0);
    }
    gx_end();
}

// The layout argument is ignored. These quads are snapped and not transformed, so the answer panel
// does not grow or fade with the message panel.
void shop_draw_frame_panel(Task* owner, int32_t)
{
    sprite_bind_texture(&owner->sprite);
    gx_set_blend_preset(BLEND_NORMAL);
    // The knob stands where the bottom left corner would be, covering x 340 to 380 and y 350 to
    // 390, which is why the bottom edge starts at 380.
    const Placed pieces[] = {
        {CORNER_TL, 360, 310},
        {KNOB, 340, 350},
        {EDGE_T, 380, 310, 216, 20},
        {CORNER_TR, 596, 310},
        {EDGE_L, 360, 330, 20, 20},
        {EDGE_B, 380, 370, 216, 20},
        {CORNER_BR, 596, 370},
        {EDGE_R, 596, 330, 20, 40},
        {CENTRE, 380, 330, 216, 40},
    };
    gx_begin(GX_QUADS, uint32_t(4 * std::size(pieces)));
    for (const Placed& p : pieces) {
        fit(&owner->sprite, p);
        sprite_emit_quad_snapped(&owner->sprite, p.x, p.y, PANEL_Z, 0);
    }
    gx_end();
}
