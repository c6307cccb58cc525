// Guardian 3's corridor: a ring of 30 rows, each six tile pictures (parts) of
// rooms 2 to 7 of the guardian map, scaled about the vanishing point by their
// depth. Every row draws its water; marked rows whose index is a multiple of 3
// draw their walls and top, and the rows beside whose walls the screen's sides
// are masked black are picked by the corridor's controller.
#include <cmath>

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian3/guardian3.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/tilegfx.h"
#include "world/world.h"

namespace {

enum : int32_t {
    PART_LIST = 15,
    ROW_LIST = 15,
    CONTROLLER_LIST = 16,
    CONTROLLER_DEPTH = -100,
    // The 30 rows at this spacing make a ring 600 deep, the length a row is moved by when its
    // neighbour is gone.
    ROW_SPACING = 20,
    NEAR_LIMIT = 40,    // from the room's depth base
    FAR_LIMIT = -745,
    MASK_DEPTH = 5,
    BLEND_ALPHA = 2,
    BLEND_ADDITIVE = 4,
    STAGE_TEXTURE = 2,
    STAGE_COLOUR = 3,
    STAGE_SUBTRACT = 4,
    // Row pointer slot i's part keeps its serial in work slot PART_SERIAL + i;
    // a part's chunk i in work slot CHUNK_SERIAL + i.
    PART_SERIAL = 11,
    CHUNK_SERIAL = 4,
    ROW_PARTS = 7,  // pointer slots 0..6, the scenery record in 4
};

// Marks an edge that was not measured in this update. It is compared for equality, so this exact
// constant has to be stored.
constexpr float UNTESTED = 100000.0f;
constexpr float END_SCALE = 2.588f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;

// Where each part of a row stands, and the room it shows, by row pointer slot.
struct PartSpot {
    int slot, room;
    float x, y;
};
// The order matters: guardian3_scenery_row_update reads entries 0, 2 and 3 directly as the spots
// of the top, left and right parts.
constexpr PartSpot part_spots[6] = {
    {GUARDIAN3_ROW_PTR_TOP, 2, -120.0f, 0.0f},      {GUARDIAN3_ROW_PTR_BOTTOM, 3, -120.0f, 360.0f},
    {GUARDIAN3_ROW_PTR_LEFT, 5, -80.0f, 40.0f},     {GUARDIAN3_ROW_PTR_RIGHT, 4, 680.0f, 40.0f},
    {GUARDIAN3_ROW_PTR_END_LEFT, 6, 150.0f, 180.0f}, {GUARDIAN3_ROW_PTR_END_RIGHT, 7, 190.0f, 180.0f},
};

// task_create, with the pushed arguments dropped when the pool is full (they
// would otherwise go to the next task made).
Task* create_task(int16_t list, TaskFn creator)
{
    Task* t = task_create(list, creator);
    if (!t) {
        task_int_args.count = 0;
        task_float_args.count = 0;
        task_ptr_args.count = 0;
    }
    return t;
}

// The stored serial is looked up first, so a task that has already gone is not killed again.
// Clearing the pointer makes a repeated call do nothing.
void kill_held(Task* owner, int ptr, int serial)
{
    if (Task* t = TaskRef(owner->ptrs[ptr], owner->work[serial]).get())
        task_kill_with_destroy(t);
    owner->ptrs[ptr] = nullptr;
}

// Null when the part was not made or has since gone, so each caller has to allow for a row with
// gaps.
Task* part_of(const Task* row, int slot)
{
    return TaskRef(row->ptrs[slot], row->work[PART_SERIAL + slot]).get();
}

int32_t alpha_tiles(const Task* part)
{
    return part ? part->work[GUARDIAN3_WORK_KIND_FIRST] : 0;
}

CorridorScenery* scenery_of(const Task* row)
{
    return static_cast<CorridorScenery*>(row->ptrs[GUARDIAN3_ROW_PTR_SCENERY]);
}

// Rises in a straight line from 0 at depth -200 to 255 at -900: -550 gives 127. Nearer and farther
// depths are clamped, and the negated test also sends a value that is not a number to 0 before the
// cast.
uint8_t shade_of(float depth)
{
    float g = (-depth - 200.0f) / 700.0f * 255.0f;
    if (!(-depth - 200.0f > 0.0f))
        g = 0.0f;
    if (g > 255.0f)
        g = 255.0f;
    return uint8_t(int32_t(g));
}

float mask_depth_of(float depth)
{
    return guardian3_stereo_depth(depth);
}

// Uses whatever matrix was set last, so row_matrix must have been called for the row in question.
Vec3 transformed(float x, float y)
{
    Vec3 p{x, y, 1.0f}, out{};
    math_transform_point(&p, &out);
    return out;
}

// The current matrix: turn and scale about P = V - (ox, oy).
void row_matrix(const Task* row, float angle, float scale)
{
    const float* f = row->floats;
    math_set_rotation_scale_about(angle, scale, f[GUARDIAN3_ROW_FLOAT_VX] - f[GUARDIAN3_ROW_FLOAT_OX],
                                  f[GUARDIAN3_ROW_FLOAT_VY] - f[GUARDIAN3_ROW_FLOAT_OY]);
}

// The x positions are screen positions that have already been projected. The texture stage is put
// back afterwards, but the blend preset stays changed, so later drawing has to set its own.
void black_quad(float x0, float x1, float depth)
{
    gx_set_texture_stage_preset(STAGE_COLOUR);
    gx_set_blend_preset(BLEND_ALPHA);
    gx_begin(GX_QUADS, 4);
    const float corners[4][2] = {{x0, 0.0f}, {x1, 0.0f}, {x1, SCREEN_H}, {x0, SCREEN_H}};
    for (const auto& c : corners) {
        gx_vertex_pos(c[0], c[1], depth);
        gx_vertex_colour(255, 0, 0, 0);
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

// A tested part is drawn this frame or not; a drawn one adds its alpha tiles to
// the row's count.
void test_part(Task* row, int slot, int drawn_work, bool drawn)
{
    // The caller zeroes the row's count before its first test; otherwise the tiles of earlier
    // updates would be added again.
    row->work[drawn_work] = drawn ? 1 : 0;
    if (drawn)
        row->work[GUARDIAN3_ROW_WORK_ALPHA_TILES] += alpha_tiles(part_of(row, slot));
}

// The row keeps this sway, rise and lane until it is next sent round. Rows placed at different
// times therefore hold different values, and that is what bends the corridor.
void place_row(Task* row, CorridorScenery* s, float z)
{
    row->floats[GUARDIAN3_ROW_FLOAT_Z] = z;
    row->x = s->sway;
    row->y = s->rise;
    row->work[GUARDIAN3_ROW_WORK_LANE] = s->lane;
}

// Emits one quad per tile of the wanted kind inside a batch the caller has opened. The batch size
// comes from the counts made at creation, so this choice of tiles must agree with
// tilegfx_count_kinds.
void draw_chunks(const SpriteRecord* sprite, Task* chunk, float x, float y, float depth, int kind)
{
    const int32_t w = chunk->ints[GUARDIAN3_CHUNK_INT_WIDTH], h = chunk->ints[GUARDIAN3_CHUNK_INT_HEIGHT];
    const uint16_t* tiles = static_cast<const uint16_t*>(chunk->ptrs[GUARDIAN3_CHUNK_PTR_TILES]);
    // A sprite without a picture would draw nothing.
    if (chunk->work[GUARDIAN3_WORK_KIND_FIRST + kind - 1] == 0 || !tiles || sprite->valid == 0)
        return;
    // The tile window is set on a copy, which leaves the part's sprite unchanged for its other
    // chunks.
    SpriteRecord drawn = *sprite;
    drawn.width = drawn.height = float(TILE_PIXELS);
    for (int32_t c = 0; c < w; c++)
        for (int32_t r = 0; r < h; r++) {
            // Tiles lie row after row: column 2 of row 1 in a chunk 10 wide is entry 12.
            const uint16_t word = tiles[c + r * w];
            if (tile_kind(word) != kind)
                continue;
            tilegfx_set_tile_window(&drawn, word, TILE_EDGE_SINGLE);
            sprite_emit_quad_transformed(&drawn, x + float(TILE_PIXELS * c), y + float(TILE_PIXELS * r), depth, 255,
                                         word);
        }
}

using ChunkDraw = void (*)(const SpriteRecord*, Task*, float, float, float);
// Indexed by tile kind, like kind_blend below. Kind 0 has no drawer, so loops over this table must
// start at 1.
constexpr ChunkDraw chunk_draws[4] = {nullptr, guardian3_scenery_chunk_draw_alpha,
                                      guardian3_scenery_chunk_draw_additive, guardian3_scenery_chunk_draw_special};
constexpr int32_t kind_blend[4] = {0, BLEND_ALPHA, BLEND_ADDITIVE, BLEND_ADDITIVE};

Task* chunk_of(const Task* part, int i)
{
    return TaskRef(part->ptrs[i], part->work[CHUNK_SERIAL + i]).get();
}

void for_each_chunk(Task* part, float x, float y, float depth, ChunkDraw draw)
{
    const int32_t n = part->ints[GUARDIAN3_PART_INT_CHUNKS];
    for (int i = 0; i < n && i < GUARDIAN3_PART_CHUNKS; i++)
        if (Task* chunk = chunk_of(part, i))
            draw(&part->sprite, chunk, x, y, depth);
}

// One row's runs of equal lanes: in each, the row found best by `better` gets
// its mask request.
template <typename Better>
void request_masks(CorridorScenery* s, int edge_float, int request_work, Better better)
{
    // The walk goes backwards round the ring from the row before last_row and reaches last_row at
    // the end, so ring neighbours follow each other. The starting lane -1 matches no row, which
    // makes the first row open a run.
    Task* best = nullptr;
    int32_t lane = -1;
    for (int k = 1; k <= GUARDIAN3_ROWS; k++) {
        // The second remainder keeps the index positive: with last_row 0 and k 1, -1 becomes 29.
        const int i = ((s->last_row - k) % GUARDIAN3_ROWS + GUARDIAN3_ROWS) % GUARDIAN3_ROWS;
        Task* row = guardian3_scenery_row(s, i);
        if (!row)
            continue;
        // A change of lane closes the run and hands its best row the request. This comes before
        // the edge test, so a row without a measured edge still separates runs.
        if (row->work[GUARDIAN3_ROW_WORK_LANE] != lane) {
            if (best)
                best->work[request_work] = 1;
            best = nullptr;
            lane = row->work[GUARDIAN3_ROW_WORK_LANE];
        }
        const float edge = row->floats[edge_float];
        if (edge == UNTESTED)
            continue;
        if (!best || better(edge, best->floats[edge_float]))
            best = row;
    }
    // No change of lane follows the last run, so it has to be closed here.
    if (best)
        best->work[request_work] = 1;
}

}  // namespace

// ================================================================ record

CorridorScenery* guardian3_scenery_create(float reference_depth)
{
    // Sets the default point even if the allocation fails; a caller that wants another one has to
    // set it afterwards.
    corridor_vanishing_point = {320.0f, 240.0f};
    auto* s = static_cast<CorridorScenery*>(heap_alloc(main_heap, sizeof(CorridorScenery)));
    if (!s)
        return nullptr;
    *s = CorridorScenery{};
    s->lane = 2;
    // guardian3_scenery_row_create reads this for the row's first scale, so it must be set before
    // any row is made.
    s->reference_depth = reference_depth;
    for (int i = 0; i < GUARDIAN3_ROWS; i++) {
        Task* parts[6];
        for (int p = 0; p < 6; p++)
            parts[p] = guardian3_scenery_part_create(part_spots[p].room, boss_map, part_spots[p].x, part_spots[p].y);
        // The parts are made in table order but pushed in slot order, with the record in its own
        // slot, because the row finds each one by its slot number.
        void* ptrs[ROW_PARTS] = {};
        for (int p = 0; p < 6; p++)
            ptrs[part_spots[p].slot] = parts[p];
        ptrs[GUARDIAN3_ROW_PTR_SCENERY] = s;
        for (void* p : ptrs)
            task_push_ptr(p);
        task_push_int(i);
        // Row 0 stands at the reference depth and each further row 20 behind the one before it, so
        // row 3 starts 60 behind.
        task_push_float(reference_depth - float(ROW_SPACING * i));
        Task* row = create_task(ROW_LIST, guardian3_scenery_row_create);
        if (!row) {
            // Without a row nothing owns these parts, so they are killed here. The row's entry
            // stays null, and the ring works on with the gap.
            for (Task* p : parts)
                if (p)
                    task_kill_with_destroy(p);
            continue;
        }
        s->rows[i] = row;
        s->row_serials[i] = row->serial;
    }
    s->last_row = 0;
    s->moved = 1;
    task_push_ptr(s);
    s->controller = create_task(CONTROLLER_LIST, guardian3_scenery_controller_create);
    s->controller_serial = s->controller ? s->controller->serial : 0;
    return s;
}

// Rows and controller hold a pointer to the record, so they have to go before it is freed. Each
// row's destroy function takes its parts with it.
void guardian3_scenery_destroy(CorridorScenery* s)
{
    if (!s)
        return;
    for (int i = 0; i < GUARDIAN3_ROWS; i++)
        if (Task* row = guardian3_scenery_row(s, i))
            task_kill_with_destroy(row);
    if (Task* c = TaskRef(s->controller, int32_t(s->controller_serial)).get())
        task_kill_with_destroy(c);
    flag_words[3] &= ~(GUARDIAN3_FW3_END | GUARDIAN3_FW3_ENDED | GUARDIAN3_FW3_MARK);
    heap_free(s);
}

// The one way to reach a row: a null record, an index out of range or a row that has gone all give
// null.
Task* guardian3_scenery_row(const CorridorScenery* s, int i)
{
    if (!s || i < 0 || i >= GUARDIAN3_ROWS)
        return nullptr;
    return TaskRef(s->rows[i], int32_t(s->row_serials[i])).get();
}

// Finds the nearest row on each side of the depth and interpolates their offsets. With offset 10
// at -100 and 20 at -120, depth -115 gives 17.5. A depth outside the rows gives 0, 0. All rows are
// searched because the ring may start at any index.
void guardian3_scenery_height_at(const CorridorScenery* s, float depth, float* x, float* y)
{
    const Task *front = nullptr, *behind = nullptr;
    for (int i = 0; i < GUARDIAN3_ROWS; i++) {
        const Task* row = guardian3_scenery_row(s, i);
        if (!row)
            continue;
        const float z = row->floats[GUARDIAN3_ROW_FLOAT_Z];
        if (z > depth) {
            if (!front || z < front->floats[GUARDIAN3_ROW_FLOAT_Z])
                front = row;
        } else if (!behind || z > behind->floats[GUARDIAN3_ROW_FLOAT_Z]) {
            behind = row;
        }
    }
    *x = 0.0f;
    *y = 0.0f;
    if (!front || !behind)
        return;
    const float zf = front->floats[GUARDIAN3_ROW_FLOAT_Z], zb = behind->floats[GUARDIAN3_ROW_FLOAT_Z];
    // `front` lies strictly nearer than the depth and `behind` at it or farther, so the divisor is
    // not zero.
    const float k = (depth - zb) / (zf - zb);
    for (int a = 0; a < 2; a++) {
        // Relies on the x and y offsets standing next to each other in the floats.
        const float ob = behind->floats[GUARDIAN3_ROW_FLOAT_OX + a], of = front->floats[GUARDIAN3_ROW_FLOAT_OX + a];
        (a == 0 ? *x : *y) = ob + (of - ob) * k;
    }
}

void guardian3_scenery_depth_shade(SpriteRecord* sprite, float depth)
{
    const uint8_t g = shade_of(depth);
    sprite_set_colours(sprite, g, g, g, 255);
}

// ================================================================ parts and chunks

Task* guardian3_scenery_part_create(int room_index, FieldMap* map, float x, float y)
{
    // A null map, a bad index or a map without rooms leaves this null. The part is still made,
    // with no chunks, and draws nothing.
    const RoomMap* room = map && room_index >= 0 && room_index < map->room_count && map->rooms
                              ? &map->rooms[room_index]
                              : nullptr;
    const int32_t sheet = room && room->header != 0 ? 1 : 0;
    // The spawn position is shared by all task creation, so it is borrowed for the chunks and the
    // part and put back before returning, even when the part fails.
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = x;
    task_spawn_pos.y = y;
    Task* chunks[GUARDIAN3_PART_CHUNKS] = {};
    int32_t n = 0;
    // Layers and their planes are taken from last to first, so the last plane becomes chunk 0 and
    // is drawn first. Planes beyond the number of chunk slots are left out.
    for (int l = room && room->layers ? room->layer_count - 1 : -1; l >= 0; l--) {
        MapLayer* layer = &room->layers[l];
        const int32_t area = int32_t(layer->width) * layer->height;
        for (int p = layer->depth - 1; p >= 0 && n < GUARDIAN3_PART_CHUNKS; p--) {
            // The planes of a layer follow each other in memory: plane p starts p times the area
            // into its tiles.
            task_push_ptr(layer->tiles ? layer->tiles + p * area : nullptr);
            for (int32_t v : {sheet, int32_t(layer->width), int32_t(layer->height), n})
                task_push_int(v);
            for (float f : {0.0f, 320.0f, 240.0f, 1.0f})
                task_push_float(f);
            // The count grows only when a chunk was made, so the chunks stay packed without gaps
            // from slot 0.
            if (Task* c = create_task(PART_LIST, guardian3_scenery_chunk_create))
                chunks[n++] = c;
        }
    }
    task_push_int(n);
    task_push_int(sheet);
    for (int i = 0; i < n; i++)
        task_push_ptr(chunks[i]);
    for (float f : {0.0f, 320.0f, 240.0f, 1.0f})
        task_push_float(f);
    Task* part = create_task(PART_LIST, guardian3_scenery_part_task_create);
    task_spawn_pos = spawn;
    if (!part)
        for (int i = 0; i < n; i++)
            task_kill_with_destroy(chunks[i]);
    return part;
}

// Counts the tiles once per kind so that drawing can size its batches in advance. Kind 0 is not
// kept. Without tiles the counts stay 0 and draw_chunks returns early.
void guardian3_scenery_chunk_create(Task* t)
{
    t->update_fn = obj_callback_true;
    const int32_t w = t->ints[GUARDIAN3_CHUNK_INT_WIDTH], h = t->ints[GUARDIAN3_CHUNK_INT_HEIGHT];
    const uint16_t* tiles = static_cast<const uint16_t*>(t->ptrs[GUARDIAN3_CHUNK_PTR_TILES]);
    int32_t counts[TILE_KIND_COUNT] = {};
    if (tiles)
        tilegfx_count_kinds(w, h, [&](int32_t c, int32_t r) { return tiles[c + r * w]; }, counts);
    for (int k = 1; k < TILE_KIND_COUNT; k++)
        t->work[GUARDIAN3_WORK_KIND_FIRST + k - 1] = counts[k];
}

// Adds up the counts of the chunks, which must therefore have been filled before the part is made.
// Slots past the chunk count are set to null, so destroying the part can go through all of them.
void guardian3_scenery_part_task_create(Task* t)
{
    t->update_fn = obj_callback_true;
    t->destroy_fn = guardian3_scenery_part_destroy;
    const int32_t n = t->ints[GUARDIAN3_PART_INT_CHUNKS];
    for (int k = 0; k < 3; k++)
        t->work[GUARDIAN3_WORK_KIND_FIRST + k] = 0;
    for (int i = 0; i < GUARDIAN3_PART_CHUNKS; i++) {
        Task* chunk = i < n ? static_cast<Task*>(t->ptrs[i]) : nullptr;
        t->ptrs[i] = chunk;
        t->work[CHUNK_SERIAL + i] = chunk ? int32_t(chunk->serial) : 0;
        for (int k = 0; chunk && k < 3; k++)
            t->work[GUARDIAN3_WORK_KIND_FIRST + k] += chunk->work[GUARDIAN3_WORK_KIND_FIRST + k];
    }
    t->sprite.valid = 0;
    if (t->ints[GUARDIAN3_PART_INT_SHEET])
        sprite_init_on_field_texture(&t->sprite);
    else
        room_init_tile_sprite(&t->sprite, field_buffer_index);
    // Set after either initialiser, so the size is one tile whichever picture source was chosen.
    t->sprite.width = t->sprite.height = float(TILE_PIXELS);
}

void guardian3_scenery_part_destroy(Task* t)
{
    for (int i = 0; i < GUARDIAN3_PART_CHUNKS; i++)
        kill_held(t, i, CHUNK_SERIAL + i);
}

// ================================================================ rows

void guardian3_scenery_row_create(Task* t)
{
    // The pushed parts arrive in the pointer slots. Their serials are noted here at once, since
    // part_of finds a part by pointer and serial together.
    const CorridorScenery* s = scenery_of(t);
    t->update_fn = guardian3_scenery_row_update;
    t->after_hit_fn = guardian3_scenery_row_recycle;
    t->queue_draw_fn = drawq_enqueue_self_behind;
    t->draw_fn = guardian3_scenery_row_draw;
    t->destroy_fn = guardian3_scenery_row_destroy;
    for (int p = 0; p < ROW_PARTS; p++) {
        const Task* part = p == GUARDIAN3_ROW_PTR_SCENERY ? nullptr : static_cast<Task*>(t->ptrs[p]);
        t->work[PART_SERIAL + p] = part ? int32_t(part->serial) : 0;
    }
    float* f = t->floats;
    const float z = f[GUARDIAN3_ROW_FLOAT_Z];
    t->x = 0.0f;
    t->y = 0.0f;
    t->depth = int32_t(z);
    t->z = float(object_depth_base + MASK_DEPTH);
    f[GUARDIAN3_ROW_FLOAT_TURN] = 0.0f;
    f[GUARDIAN3_ROW_FLOAT_SCALE] = guardian3_scale_at(s, z);
    f[GUARDIAN3_ROW_FLOAT_VX] = 320.0f;
    f[GUARDIAN3_ROW_FLOAT_VY] = 240.0f;
    f[GUARDIAN3_ROW_FLOAT_TILT] = 0.0f;
    f[GUARDIAN3_ROW_FLOAT_OX] = 0.0f;
    f[GUARDIAN3_ROW_FLOAT_OY] = 0.0f;
    f[GUARDIAN3_ROW_FLOAT_LEFT] = f[GUARDIAN3_ROW_FLOAT_RIGHT] = f[GUARDIAN3_ROW_FLOAT_TOP] = UNTESTED;
    f[GUARDIAN3_ROW_FLOAT_MASK_DEPTH] = float(object_depth_base + MASK_DEPTH);
    f[GUARDIAN3_ROW_FLOAT_NEAR] = float(object_depth_base + NEAR_LIMIT);
    f[GUARDIAN3_ROW_FLOAT_FAR] = float(object_depth_base + FAR_LIMIT);
    // Clears slots 1 to 8 and leaves the part serials, which start at slot 11, alone. The tile
    // count and the lane are set after this loop so that it does not wipe them.
    for (int w = 1; w <= 8; w++)
        t->work[w] = 0;
    t->work[GUARDIAN3_ROW_WORK_ALPHA_TILES] = alpha_tiles(part_of(t, GUARDIAN3_ROW_PTR_TOP)) +
                                              alpha_tiles(part_of(t, GUARDIAN3_ROW_PTR_LEFT)) +
                                              alpha_tiles(part_of(t, GUARDIAN3_ROW_PTR_RIGHT));
    t->work[GUARDIAN3_ROW_WORK_LANE] = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

// Moves the row and measures where its walls fall on the screen. The controller picks the masks
// from these edges, so it has to run after the rows; requests from the last round are cleared
// first.
bool guardian3_scenery_row_update(Task* t)
{
    const CorridorScenery* s = scenery_of(t);
    float* f = t->floats;
    f[GUARDIAN3_ROW_FLOAT_VX] = corridor_vanishing_point.x;
    f[GUARDIAN3_ROW_FLOAT_VY] = corridor_vanishing_point.y;
    t->work[GUARDIAN3_ROW_WORK_MASK_LEFT] = 0;
    t->work[GUARDIAN3_ROW_WORK_MASK_RIGHT] = 0;
    if (flag_words[0] & GUARDIAN3_FW0_WORLD_PAUSE)
        return true;
    f[GUARDIAN3_ROW_FLOAT_Z] += s->scroll_speed;
    if (t->ints[GUARDIAN3_ROW_INT_INDEX] % 3 != 0 || !t->work[GUARDIAN3_ROW_WORK_MARKED]) {
        // Without this, edges measured earlier would still compete in request_masks.
        f[GUARDIAN3_ROW_FLOAT_LEFT] = f[GUARDIAN3_ROW_FLOAT_RIGHT] = f[GUARDIAN3_ROW_FLOAT_TOP] = UNTESTED;
        return true;
    }
    t->work[GUARDIAN3_ROW_WORK_ALPHA_TILES] = 0;
    // Scale and offset are those guardian3_scenery_row_recycle worked out last, while the depth
    // has just moved on by one step.
    row_matrix(t, f[GUARDIAN3_ROW_FLOAT_TURN], f[GUARDIAN3_ROW_FLOAT_SCALE]);
    const float bx = f[GUARDIAN3_ROW_FLOAT_OX] + s->shift_x, by = f[GUARDIAN3_ROW_FLOAT_OY] + s->shift_y;
    const Task* top = part_of(t, GUARDIAN3_ROW_PTR_TOP);
    const Task* left = part_of(t, GUARDIAN3_ROW_PTR_LEFT);
    const Task* right = part_of(t, GUARDIAN3_ROW_PTR_RIGHT);
    // A part that could not be made stands at the spot it would have had.
    const float top_y = transformed(bx + (top ? top->x : part_spots[0].x), by + (top ? top->y : part_spots[0].y)).y;
    f[GUARDIAN3_ROW_FLOAT_TOP] = top_y;
    // With no offset and the vanishing point at 320, 240, scale 0.5 puts the top at y 120, the
    // left edge at x 140 and the right one at 500, so all are drawn. At scale 1 they fall at 0,
    // -40 and 680 and all are dropped.
    test_part(t, GUARDIAN3_ROW_PTR_TOP, GUARDIAN3_ROW_WORK_TOP_DRAWN, top_y > 0.0f);
    const float left_x =
        transformed(bx + (left ? left->x : part_spots[2].x) + 40.0f, by + (left ? left->y : part_spots[2].y)).x;
    f[GUARDIAN3_ROW_FLOAT_LEFT] = left_x;
    test_part(t, GUARDIAN3_ROW_PTR_LEFT, GUARDIAN3_ROW_WORK_LEFT_DRAWN, left_x > 0.0f);
    const float right_x =
        transformed(bx + (right ? right->x : part_spots[3].x), by + (right ? right->y : part_spots[3].y)).x;
    f[GUARDIAN3_ROW_FLOAT_RIGHT] = right_x;
    test_part(t, GUARDIAN3_ROW_PTR_RIGHT, GUARDIAN3_ROW_WORK_RIGHT_DRAWN, right_x <= 639.0f);
    return true;
}

// Sends a row that has passed the limit to the other end of the ring, then derives scale, depth
// and offset from its position. These must be renewed on every call, because the update moves the
// depth alone.
bool guardian3_scenery_row_recycle(Task* t)
{
    if (flag_words[0] & GUARDIAN3_FW0_WORLD_PAUSE)
        return true;
    CorridorScenery* s = scenery_of(t);
    float* f = t->floats;
    const int32_t i = t->ints[GUARDIAN3_ROW_INT_INDEX];
    // A reference, so the calculations at the end see the depth that place_row has just written.
    float& z = f[GUARDIAN3_ROW_FLOAT_Z];
    if (s->scroll_speed > 0.0f && z > f[GUARDIAN3_ROW_FLOAT_NEAR]) {
        // Once the end row is placed, rows passing the near limit leave for good. The entry is
        // cleared first, so the record does not go on naming a row that ends here.
        if (flag_words[3] & GUARDIAN3_FW3_ENDED) {
            s->rows[i] = nullptr;
            s->row_serials[i] = 0;
            return false;
        }
        // Behind the row before it; with that row gone, a ring's length behind.
        const Task* before = guardian3_scenery_row(s, (i + GUARDIAN3_ROWS - 1) % GUARDIAN3_ROWS);
        // Measuring from the neighbour keeps the gap at exactly 20, however far this row overshot
        // the limit. For row 0 the neighbour is row 29.
        place_row(t, s, before ? before->floats[GUARDIAN3_ROW_FLOAT_Z] - float(ROW_SPACING)
                               : z - float(ROW_SPACING) * float(GUARDIAN3_ROWS));
        s->last_row = i;
        s->moved = 1;
        // The first row placed after the request becomes the end row, and ENDED makes the
        // following ones leave instead of returning.
        if (flag_words[3] & GUARDIAN3_FW3_END) {
            t->work[GUARDIAN3_ROW_WORK_END] = 1;
            flag_words[3] |= GUARDIAN3_FW3_ENDED;
        }
        if (flag_words[3] & GUARDIAN3_FW3_MARK)
            t->work[GUARDIAN3_ROW_WORK_MARKED] = 1;
    } else if (s->scroll_speed < 0.0f && z < f[GUARDIAN3_ROW_FLOAT_FAR]) {
        const Task* after = guardian3_scenery_row(s, (i + 1) % GUARDIAN3_ROWS);
        place_row(t, s, after ? after->floats[GUARDIAN3_ROW_FLOAT_Z] + float(ROW_SPACING)
                              : z + float(ROW_SPACING) * float(GUARDIAN3_ROWS));
    }
    f[GUARDIAN3_ROW_FLOAT_SCALE] = guardian3_scale_at(s, z);
    t->depth = int32_t(z);
    t->z = z / 10.0f;
    // The offset grows with depth: a sway of 60 gives 60 at the reference depth and 120 at twice
    // that depth.
    f[GUARDIAN3_ROW_FLOAT_OX] = t->x * z / s->reference_depth;
    f[GUARDIAN3_ROW_FLOAT_OY] = t->y * z / s->reference_depth;
    // A sway of 60 gives a tilt of -0.6; the limit of 5 is reached at a sway of 500. The draw
    // function uses it for the bottom part alone.
    float tilt = -t->x / 100.0f;
    f[GUARDIAN3_ROW_FLOAT_TILT] = tilt < -5.0f ? -5.0f : tilt > 5.0f ? 5.0f : tilt;
    return true;
}

void guardian3_scenery_row_draw(Task* t)
{
    const CorridorScenery* s = scenery_of(t);
    const float* f = t->floats;
    const float scale = f[GUARDIAN3_ROW_FLOAT_SCALE];
    const float ox = s->shift_x + f[GUARDIAN3_ROW_FLOAT_OX], oy = s->shift_y + f[GUARDIAN3_ROW_FLOAT_OY];
    // The end row shows its two end parts in place of walls and water.
    if (t->work[GUARDIAN3_ROW_WORK_END]) {
        row_matrix(t, f[GUARDIAN3_ROW_FLOAT_TURN], END_SCALE * scale);
        // The depth passed is a tenth of the row's own, so a row at -600 draws these parts as if
        // at -60, where shade_of gives 0.
        for (int slot : {GUARDIAN3_ROW_PTR_END_LEFT, GUARDIAN3_ROW_PTR_END_RIGHT})
            if (Task* part = part_of(t, slot))
                guardian3_scenery_part_draw(part, ox, oy, t->z);
        return;
    }
    if (t->ints[GUARDIAN3_ROW_INT_INDEX] % 3 == 0 && t->work[GUARDIAN3_ROW_WORK_MARKED]) {
        // The masks fill the strip between the screen's side and the wall's measured edge.
        if (t->work[GUARDIAN3_ROW_WORK_MASK_LEFT])
            black_quad(0.0f, f[GUARDIAN3_ROW_FLOAT_LEFT], f[GUARDIAN3_ROW_FLOAT_MASK_DEPTH]);
        if (t->work[GUARDIAN3_ROW_WORK_MASK_RIGHT])
            black_quad(f[GUARDIAN3_ROW_FLOAT_RIGHT], SCREEN_W, f[GUARDIAN3_ROW_FLOAT_MASK_DEPTH]);
        row_matrix(t, f[GUARDIAN3_ROW_FLOAT_TURN], scale);
        // One texture is bound for the whole batch, so the left and right walls have to use the
        // same one as the top.
        Task* top = part_of(t, GUARDIAN3_ROW_PTR_TOP);
        if (top)
            sprite_bind_texture(&top->sprite);
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
        gx_set_blend_preset(BLEND_ALPHA);
        // The batch holds what this frame draws: a row marked since its last
        // update has drawn none yet.
        const struct {
            int slot, drawn;
        } walls[3] = {{GUARDIAN3_ROW_PTR_TOP, GUARDIAN3_ROW_WORK_TOP_DRAWN},
                      {GUARDIAN3_ROW_PTR_LEFT, GUARDIAN3_ROW_WORK_LEFT_DRAWN},
                      {GUARDIAN3_ROW_PTR_RIGHT, GUARDIAN3_ROW_WORK_RIGHT_DRAWN}};
        // The number of vertices must be known when the batch opens, four for each tile. This loop
        // has to choose the same parts as the drawing loop below.
        int32_t tiles = 0;
        for (const auto& w : walls)
            if (t->work[w.drawn])
                tiles += alpha_tiles(part_of(t, w.slot));
        gx_begin(GX_QUADS, uint32_t(4 * tiles));
        for (const auto& w : walls)
            if (Task* part = t->work[w.drawn] ? part_of(t, w.slot) : nullptr)
                guardian3_scenery_part_draw_alpha(part, ox, oy, float(t->depth));
        gx_end();
        gx_set_texture_stage_preset(STAGE_TEXTURE);
    }
    // Replaces the walls' matrix, since the bottom part tilts with the sway. That part opens
    // batches of its own, so it has to wait until the wall batch is closed.
    row_matrix(t, f[GUARDIAN3_ROW_FLOAT_TILT], scale);
    if (Task* bottom = part_of(t, GUARDIAN3_ROW_PTR_BOTTOM))
        guardian3_scenery_part_draw(bottom, ox, oy, float(t->depth));
}

// The record's slot is skipped: it holds no task, and the rows share the record without owning it.
void guardian3_scenery_row_destroy(Task* t)
{
    for (int p = 0; p < ROW_PARTS; p++)
        if (p != GUARDIAN3_ROW_PTR_SCENERY)
            kill_held(t, p, PART_SERIAL + p);
}

// ================================================================ drawing

void guardian3_scenery_part_draw(Task* part, float a, float b, float depth)
{
    sprite_bind_texture(&part->sprite);
    const float x = part->x + a, y = part->y + b;
    // The part is skipped once its upper left corner has sunk below the screen. A bottom part at y
    // 360 with no offset or tilt reaches 480 at scale 2.
    if (transformed(x, y).y > 479.0f)
        return;
    guardian3_scenery_depth_shade(&part->sprite, depth);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const float z = mask_depth_of(depth);
    for (int kind = 1; kind < TILE_KIND_COUNT; kind++) {
        // Each kind needs its own blend preset and so its own batch; a kind without tiles opens
        // none.
        const int32_t n = part->work[GUARDIAN3_WORK_KIND_FIRST + kind - 1];
        if (n <= 0)
            continue;
        gx_set_blend_preset(kind_blend[kind]);
        gx_begin(GX_QUADS, uint32_t(4 * n));
        for_each_chunk(part, x, y, z, chunk_draws[kind]);
        gx_end();
    }
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}

// Sets the shade and emits quads, nothing more. The caller must have bound the texture, set the
// presets and opened a batch large enough for the part's kind 1 tiles.
void guardian3_scenery_part_draw_alpha(Task* part, float a, float b, float depth)
{
    guardian3_scenery_depth_shade(&part->sprite, depth);
    for_each_chunk(part, part->x + a, part->y + b, mask_depth_of(depth), guardian3_scenery_chunk_draw_alpha);
}

void guardian3_scenery_chunk_draw_alpha(const SpriteRecord* sprite, Task* chunk, float x, float y, float depth)
{
    draw_chunks(sprite, chunk, x, y, depth, 1);
}

void guardian3_scenery_chunk_draw_additive(const SpriteRecord* sprite, Task* chunk, float x, float y, float depth)
{
    draw_chunks(sprite, chunk, x, y, depth, 2);
}

void guardian3_scenery_chunk_draw_special(const SpriteRecord* sprite, Task* chunk, float x, float y, float depth)
{
    draw_chunks(sprite, chunk, x, y, depth, 3);
}

// ================================================================ controller

void guardian3_scenery_controller_create(Task* t)
{
    t->depth = CONTROLLER_DEPTH;
    t->pause_mask = 0;
    t->floats[0] = 0.0f;
    t->floats[1] = 0.0f;
    t->update_fn = guardian3_scenery_controller_update;
}

bool guardian3_scenery_controller_update(Task* t)
{
    if (flag_words[0] & GUARDIAN3_FW0_WORLD_PAUSE)
        return true;
    CorridorScenery* s = static_cast<CorridorScenery*>(t->ptrs[0]);
    // In each run of equal lanes the wall reaching farthest into the screen gets the mask: of left
    // edges at 80 and 140 the one at 140, and on the right the smallest x.
    request_masks(s, GUARDIAN3_ROW_FLOAT_LEFT, GUARDIAN3_ROW_WORK_MASK_LEFT, [](float e, float b) { return e > b; });
    request_masks(s, GUARDIAN3_ROW_FLOAT_RIGHT, GUARDIAN3_ROW_WORK_MASK_RIGHT, [](float e, float b) { return e < b; });
    return true;
}
