// Guardian 2's floor strip: 44 columns of room 9 of the guardian map that scroll
// left and wrap, the generator that picks each new column (three levels over
// ramps, the defeat's descent, the victory's run-out), the floor queries, and
// the drawing by blend kind in one batch each.
#include "guardians/guardian2/guardian2.h"

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/slot.h"

namespace {

enum : int32_t {
    LEVEL_HIGH = 0,
    LEVEL_MIDDLE = 1,
    LEVEL_LOW = 2,
    CHANGE_NONE = 0,
    CHANGE_UP = 1,
    CHANGE_DOWN = 2,
    CHANGE_LOW_TO_HIGH = 3,
    CHANGE_DROP = 5,
    END_NORMAL = 0,
    END_DESCENT = 1,
    END_RUN_OUT = 2,
    // Must stay equal to GUARDIAN2_LUNGE in the header, because it is compared with the body's
    // state.
    BODY_LUNGE = 7,
    TILE_KINDS = 3,
    SHEET_COLUMNS = 50,
};

constexpr float TILE = 20.0f;
// The wrap distance is 44 columns * 20 px, so a wrapped column keeps its exact spacing to the
// others. Changing the column count or width means changing this too.
constexpr float WRAP_BELOW = -80.0f, WRAP_BY = 880.0f;
// The height without a segment equals the low level's floor, 440 + 80.
constexpr float NO_STRIP = 560.0f, NO_SEGMENT = 520.0f, FLOOR_BASE = 80.0f;
// Blend presets of the kinds 1..3.
constexpr int32_t kind_blend[TILE_KINDS] = {2, 4, 9};

Task* arena_of(const SubSlot* s)
{
    return TaskRef(s->ptrs[GUARDIAN2_SEG_PTR_ARENA], s->vars[GUARDIAN2_SEG_VAR_ARENA_SERIAL].i).get();
}

Task* strip_of_segment(const SubSlot* s)
{
    return TaskRef(s->ptrs[GUARDIAN2_SEG_PTR_STRIP], s->vars[GUARDIAN2_SEG_VAR_STRIP_SERIAL].i).get();
}

SubSlotPool* tiles_of(const SubSlot* s)
{
    return static_cast<SubSlotPool*>(s->ptrs[GUARDIAN2_SEG_PTR_TILES]);
}

Task* strip_of_arena(const Task* arena)
{
    return TaskRef(arena->ptrs[GUARDIAN2_PTR_STRIP], arena->work[GUARDIAN2_WORK_STRIP_SERIAL]).get();
}

SubSlotPool* segments_of(const Task* strip)
{
    return static_cast<SubSlotPool*>(strip->ptrs[GUARDIAN2_STRIP_PTR_SEGMENTS]);
}

const RoomMap* room_of(const Task* strip)
{
    return static_cast<const RoomMap*>(strip->ptrs[GUARDIAN2_STRIP_PTR_ROOM]);
}

// Clearing the pointer matters as much as the free: the draw skips a segment with no tile pool,
// and the setup takes a null pointer as the sign to build a new one.
void free_tiles(SubSlot* s)
{
    task_subslot_pool_free(tiles_of(s));
    s->ptrs[GUARDIAN2_SEG_PTR_TILES] = nullptr;
}

// The opening floor: 24 flat high columns (codes 32 to 35 repeating), then codes 72 to 83 as the
// steep ramp from high to low, then eight flat low columns (0 to 3 repeating).
int32_t start_code(int i)
{
    if (i < 24)
        return i % 4 + 32;
    return i < 36 ? i + 48 : i % 4;
}

// The end modes, only while no level change runs.
void end_mode_step(Task* a)
{
    int32_t* w = a->work;
    if (w[GUARDIAN2_WORK_CHANGE] != CHANGE_NONE)
        return;
    int32_t& mode = w[GUARDIAN2_WORK_END_MODE];
    const bool defeat = a->state == GUARDIAN2_ARENA_DEFEAT && mode == END_NORMAL;
    const bool victory = a->state >= GUARDIAN2_ARENA_VICTORY && a->state <= GUARDIAN2_ARENA_FADED && mode != END_RUN_OUT;
    if (!defeat && !victory)
        return;
    mode = defeat ? END_DESCENT : END_RUN_OUT;
    w[GUARDIAN2_WORK_SINCE_ROLL] = 0;
    w[GUARDIAN2_WORK_SINCE_CHANGE] = 0;
}

// Counts 0 to 10 give eleven flat low columns while the other counter is held at 0. It then counts
// 1 to 4 for codes 89 to 92, and from 5 on the result stays -1, which retires each segment that
// asks.
int32_t run_out_code(int32_t* w)
{
    if (w[GUARDIAN2_WORK_SINCE_CHANGE] <= 10) {
        w[GUARDIAN2_WORK_SINCE_ROLL] = 0;
        return w[GUARDIAN2_WORK_SINCE_CHANGE] % 4;
    }
    const int32_t n = w[GUARDIAN2_WORK_SINCE_ROLL];
    return n >= 1 && n <= 4 ? 88 + n : -1;
}

// Every finished change must pass through here: level, change and both counters have to switch
// together, or the next column would be picked from a mixed state.
void level_reached(int32_t* w, int32_t level)
{
    w[GUARDIAN2_WORK_LEVEL] = level;
    w[GUARDIAN2_WORK_CHANGE] = CHANGE_NONE;
    w[GUARDIAN2_WORK_SINCE_ROLL] = 0;
    w[GUARDIAN2_WORK_SINCE_CHANGE] = 0;
}

// The high level runs codes 84 to 88 and the middle level 48 to 59. One column later the level
// becomes low and code 0 is returned; since the counter was reset, the next call continues with 1,
// 2, 3.
int32_t descent_code(int32_t* w)
{
    const int32_t level = w[GUARDIAN2_WORK_LEVEL], n = w[GUARDIAN2_WORK_SINCE_CHANGE];
    if (level == LEVEL_HIGH || level == LEVEL_MIDDLE) {
        const int32_t last = level == LEVEL_HIGH ? 4 : 11;
        if (n <= last)
            return (level == LEVEL_HIGH ? 84 : 48) + n;
        level_reached(w, LEVEL_LOW);
        return 0;
    }
    return n % 4;
}

void start_change(int32_t* w, bool group_a)
{
    // Indexed by the current level, high to low. Both rows lead down from the high level and up
    // from the low one; only at the middle level does the row decide the direction.
    static const int32_t group[2][3] = {{CHANGE_DROP, CHANGE_DOWN, CHANGE_UP},
                                        {CHANGE_DOWN, CHANGE_UP, CHANGE_LOW_TO_HIGH}};
    const int32_t level = w[GUARDIAN2_WORK_LEVEL];
    if (level >= LEVEL_HIGH && level <= LEVEL_LOW)
        w[GUARDIAN2_WORK_CHANGE] = group[group_a ? 0 : 1][level];
}

// A missing body counts as not lunging, so the level changes go on without it.
bool body_lunges(const Task* a)
{
    const Task* body = TaskRef(a->ptrs[GUARDIAN2_PTR_BODY], a->work[GUARDIAN2_WORK_BODY_SERIAL]).get();
    return body && body->state == BODY_LUNGE;
}

void level_step(Task* a)
{
    int32_t* w = a->work;
    const int32_t change = w[GUARDIAN2_WORK_CHANGE];
    if (change == CHANGE_NONE) {
        // No change starts during a lunge. The counters keep rising in the meantime, so an overdue
        // forced change begins with the first column generated after it.
        if (body_lunges(a))
            return;
        if (w[GUARDIAN2_WORK_SINCE_CHANGE] > a->ints[GUARDIAN2_INT_FORCED_GAP]) {
            const int32_t r = rng_below(10);
            w[GUARDIAN2_WORK_SINCE_ROLL] = 0;
            w[GUARDIAN2_WORK_SINCE_CHANGE] = 0;
            start_change(w, r == 1 || r == 3 || r == 4 || r == 5 || r == 8);
        } else if (w[GUARDIAN2_WORK_SINCE_ROLL] > a->ints[GUARDIAN2_INT_ROLL_GAP]) {
            w[GUARDIAN2_WORK_SINCE_ROLL] = 0;
            if (rng_below(20) == 11) {
                const int32_t r = rng_below(10);
                w[GUARDIAN2_WORK_SINCE_CHANGE] = 0;
                start_change(w, r == 0 || r == 2 || r == 3 || r == 6 || r == 9);
            }
        }
        return;
    }
    const int32_t n = w[GUARDIAN2_WORK_SINCE_CHANGE], level = w[GUARDIAN2_WORK_LEVEL];
    // A change lasts as many columns as it has codes: 5 for the drop, 12 for the others, counted
    // from 0. The flat column of the new level follows at once, in the same call.
    if (n <= (change == CHANGE_DROP ? 4 : 11))
        return;
    switch (change) {
    case CHANGE_UP:
        level_reached(w, level - 1);
        break;
    case CHANGE_DOWN:
        level_reached(w, level + 1);
        break;
    case CHANGE_LOW_TO_HIGH:
        level_reached(w, LEVEL_HIGH);
        break;
    case CHANGE_DROP:
        level_reached(w, LEVEL_LOW);
        break;
    default:
        break;
    }
}

int32_t code_of_level(const int32_t* w, int32_t kept)
{
    const int32_t n = w[GUARDIAN2_WORK_SINCE_CHANGE];
    // Level and change are packed into one key. The change values stay below 8, so no two pairs
    // collide; a pair without a case repeats the previous code.
    switch (w[GUARDIAN2_WORK_LEVEL] * 8 + w[GUARDIAN2_WORK_CHANGE]) {
    case LEVEL_LOW * 8 + CHANGE_NONE: return n % 4;
    case LEVEL_LOW * 8 + CHANGE_UP: return 4 + n;
    case LEVEL_LOW * 8 + CHANGE_LOW_TO_HIGH: return 60 + n;
    case LEVEL_MIDDLE * 8 + CHANGE_NONE: return 16 + n % 4;
    case LEVEL_MIDDLE * 8 + CHANGE_UP: return 20 + n;
    case LEVEL_MIDDLE * 8 + CHANGE_DOWN: return 48 + n;
    case LEVEL_HIGH * 8 + CHANGE_NONE: return 32 + n % 4;
    case LEVEL_HIGH * 8 + CHANGE_DOWN: return 36 + n;
    case LEVEL_HIGH * 8 + CHANGE_DROP: return 84 + n;
    default: return kept;
    }
}

void emit_tile(const SubSlot* seg, const SubSlot* e, Task* strip, float y0)
{
    SpriteRecord& s = strip->sprite;
    sprite_set_uv_rect(&s, e->floats[0], e->floats[1], TILE, TILE);
    // Whole pixels, up from a fraction above 0.499.
    const auto snap = [](float p) {
        // The cast cuts towards zero, so 12.3 gives 12 and 12.6 gives 13, while a negative
        // position loses its fraction: -3.7 gives -3.
        const float whole = float(int32_t(p));
        return p - whole > 0.499f ? whole + 1.0f : whole;
    };
    sprite_emit_quad(&s, snap(seg->x), snap(y0 + e->y), strip->z, s.corner_colours[0][3],
                     uint16_t(e->ints[GUARDIAN2_TILE_INT_WORD]));
}

}  // namespace

// ================================================================ strip

void guardian2_strip_create(Task* t)
{
    Task* arena = static_cast<Task*>(t->ptrs[GUARDIAN2_STRIP_PTR_ARENA]);
    t->depth = object_depth_base + 7;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    // Without a usable room all sizes stay 0 and the columns get no tiles, but the floor queries
    // still work, since heights come from the column code alone.
    const RoomMap* room = boss_map && boss_map->rooms && GUARDIAN2_ROOM_STRIP < boss_map->room_count
                              ? &boss_map->rooms[GUARDIAN2_ROOM_STRIP]
                              : nullptr;
    int32_t w = 0, h = 0, planes = 0, last_h = 0;
    if (room && room->layers && room->main_layer < room->layer_count) {
        w = room->layers[room->main_layer].width;
        h = room->layers[room->main_layer].height;
        for (int i = 0; i < room->layer_count; i++)
            planes += room->layers[i].depth;
        last_h = room->layers[room->layer_count - 1].height;
    }
    t->ints[GUARDIAN2_STRIP_INT_CELLS] = w * h;
    t->ints[GUARDIAN2_STRIP_INT_WIDTH] = w;
    t->ints[GUARDIAN2_STRIP_INT_HEIGHT] = h;
    // The tile capacity of one column: the last layer's height times the planes of all layers. The
    // segment setup stops filling at this number.
    t->ints[GUARDIAN2_STRIP_INT_CAPACITY] = last_h * planes;
    t->ptrs[GUARDIAN2_STRIP_PTR_ROOM] = const_cast<RoomMap*>(room);
    t->update_fn = guardian2_strip_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian2_strip_draw;
    t->destroy_fn = guardian2_strip_release;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    guardian2_init_sprite(t);
    t->anim_seq = 0;
    t->orient = 0;
    t->state = 0;
    t->work[0] = 0;
    for (int i = 0; i < 4; i++)
        t->floats[i] = 0.0f;
    for (int i = 0; i < TILE_KINDS; i++)
        t->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST + i] = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[GUARDIAN2_STRIP_WORK_ARENA_SERIAL] = arena ? int32_t(arena->serial) : 0;

    // The segments read the capacity and the room from this task while they start, so both must be
    // stored before the pool is filled.
    SubSlotPool* pool = task_subslot_pool_create(GUARDIAN2_COLUMNS);
    t->ptrs[GUARDIAN2_STRIP_PTR_SEGMENTS] = pool;
    for (int i = 0; pool && i < GUARDIAN2_COLUMNS; i++) {
        // The pushes must match the slots that the segment's init reads: arena and strip as
        // pointers 0 and 1, the code as integer 0. Start positions run from -80 to 780.
        task_push_ptr(arena);
        task_push_ptr(t);
        task_push_int(start_code(i));
        task_spawn_pos.x = float(GUARDIAN2_COLUMN_WIDTH * i - 80);
        task_spawn_pos.y = 0.0f;
        task_subslot_start(pool, guardian2_segment_init);
    }
}

bool guardian2_strip_update(Task* t)
{
    const Task* arena = TaskRef(t->ptrs[GUARDIAN2_STRIP_PTR_ARENA], t->work[GUARDIAN2_STRIP_WORK_ARENA_SERIAL]).get();
    if (!arena)
        return false;
    // The segments add their tile counts to these totals as they run, so the totals have to be
    // cleared before the pool runs and are valid only after it.
    for (int i = 0; i < TILE_KINDS; i++)
        t->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST + i] = 0;
    task_subslot_pool_run(segments_of(t));
    // Up to the chase the strip lives on whatever it counts. Later it ends with the first frame in
    // which no column has a tile to draw.
    if (arena->state <= GUARDIAN2_ARENA_CHASE)
        return true;
    for (int i = 0; i < TILE_KINDS; i++)
        if (t->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST + i] > 0)
            return true;
    return false;
}

void guardian2_strip_draw(Task* t)
{
    const Task* arena = TaskRef(t->ptrs[GUARDIAN2_STRIP_PTR_ARENA], t->work[GUARDIAN2_STRIP_WORK_ARENA_SERIAL]).get();
    const SubSlotPool* pool = segments_of(t);
    if (!arena || !pool)
        return;
    sprite_bind_texture(&t->sprite);
    const float y0 = arena->floats[GUARDIAN2_FLOAT_OFFSET] + 80.0f;
    for (int kind = 1; kind <= TILE_KINDS; kind++) {
        const int32_t count = t->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST + kind - 1];
        if (count <= 0)
            continue;
        gx_set_blend_preset(kind_blend[kind - 1]);
        // The batch announces its vertex count in advance, so the quads emitted must match the
        // total from the update. The loop therefore takes the same segments that were counted and
        // stops at the count.
        gx_begin(GX_QUADS, uint32_t(4 * count));
        int32_t emitted = 0;
        for (int i = 0; i < pool->count; i++) {
            const SubSlot* seg = &pool->slots[i];
            const SubSlotPool* tiles = tiles_of(seg);
            // A column that wrapped this frame is not counted, so it is not drawn.
            if (!seg->active || seg->t.i != GUARDIAN2_SEGMENT_LIVE || !tiles || seg->vars[0].i != 1)
                continue;
            // Tiles were stored in layer order, so walking backwards emits a column's later layers
            // before its earlier ones.
            for (int k = tiles->count - 1; k >= 0 && emitted < count; k--) {
                const SubSlot* e = &tiles->slots[k];
                if (e->ints[GUARDIAN2_TILE_INT_KIND] != kind)
                    continue;
                emit_tile(seg, e, t, y0);
                emitted++;
            }
        }
        gx_end();
    }
}

void guardian2_strip_release(Task* t)
{
    task_subslot_pool_free(segments_of(t));
    t->ptrs[GUARDIAN2_STRIP_PTR_SEGMENTS] = nullptr;
    slot_release(t, t->life);
}

// ================================================================ segments

void guardian2_segment_init(SubSlot* s)
{
    s->update_fn = guardian2_segment_update;
    s->destroy_fn = guardian2_segment_destroy;
    s->t.i = GUARDIAN2_SEGMENT_WANTS;
    const Task* arena = static_cast<Task*>(s->ptrs[GUARDIAN2_SEG_PTR_ARENA]);
    const Task* strip = static_cast<Task*>(s->ptrs[GUARDIAN2_SEG_PTR_STRIP]);
    s->vars[GUARDIAN2_SEG_VAR_ARENA_SERIAL].i = arena ? int32_t(arena->serial) : 0;
    s->vars[GUARDIAN2_SEG_VAR_STRIP_SERIAL].i = strip ? int32_t(strip->serial) : 0;
    for (int i = 0; i < TILE_KINDS; i++)
        s->vars[GUARDIAN2_SEG_VAR_COUNT_FIRST + i].i = 0;
    s->vars[0].i = 0;
    s->ptrs[GUARDIAN2_SEG_PTR_TILES] = nullptr;
    guardian2_segment_setup(s, static_cast<Task*>(s->ptrs[GUARDIAN2_SEG_PTR_STRIP]));
}

// Fills a column's tiles from the room column numbered by its code. The tile pool is built once
// and reused at each wrap; old entries are cleared to kind 0, which the draw never asks for, so a
// shorter column leaves no remains.
void guardian2_segment_setup(SubSlot* s, Task* strip)
{
    const int32_t capacity = strip ? strip->ints[GUARDIAN2_STRIP_INT_CAPACITY] : 0;
    SubSlotPool* tiles = tiles_of(s);
    if (!tiles) {
        tiles = task_subslot_pool_create(capacity > 0 ? capacity : 0);
        s->ptrs[GUARDIAN2_SEG_PTR_TILES] = tiles;
        for (int i = 0; tiles && i < tiles->count; i++) {
            task_push_ptr(s);
            task_push_ptr(strip);
            task_spawn_pos.x = 0.0f;
            task_spawn_pos.y = 0.0f;
            task_subslot_start(tiles, guardian2_debris_init);
        }
    } else {
        for (int i = 0; i < tiles->count; i++) {
            SubSlot& e = tiles->slots[i];
            e.x = e.y = 0.0f;
            e.floats[0] = e.floats[1] = 0.0f;
            e.ints[GUARDIAN2_TILE_INT_KIND] = 0;
            e.ints[GUARDIAN2_TILE_INT_WORD] = 0;
        }
    }
    int32_t counts[TILE_KINDS] = {};
    const RoomMap* room = strip ? room_of(strip) : nullptr;
    const int32_t c = s->ints[GUARDIAN2_SEG_INT_CODE];
    int filled = 0;
    for (int li = 0; room && tiles && li < room->layer_count; li++) {
        // Each layer is read with its own size; a column or row outside it holds nothing.
        const MapLayer& layer = room->layers[li];
        if (!layer.tiles || c < 0 || c >= layer.width)
            continue;
        const int32_t cells = int32_t(layer.width) * layer.height;
        for (int p = 0; p < layer.depth; p++)
            for (int r = 0; r < layer.height && filled < tiles->count; r++) {
                // Cells are stored plane by plane, then row by row. Bits 0 to 10 hold the picture
                // cell and bits 11 and 12 the blend kind. The word 0x0867 gives kind 1 and cell
                // 103, which lies at column 3, row 2 of the sheet: 60, 40.
                const uint16_t word = layer.tiles[size_t(p) * cells + size_t(r) * layer.width + size_t(c)];
                const int32_t kind = (word >> 11) & 3;
                if (word == 0 || kind == 0)
                    continue;
                SubSlot& e = tiles->slots[filled++];
                const int32_t id = word & 0x7FF;
                e.x = 0.0f;
                e.y = TILE * float(r);
                e.floats[0] = float(id % SHEET_COLUMNS) * TILE;
                e.floats[1] = float(id / SHEET_COLUMNS) * TILE;
                e.ints[GUARDIAN2_TILE_INT_KIND] = kind;
                e.ints[GUARDIAN2_TILE_INT_WORD] = word;
                counts[kind - 1]++;
            }
    }
    for (int i = 0; i < TILE_KINDS; i++)
        s->vars[GUARDIAN2_SEG_VAR_COUNT_FIRST + i].i = counts[i];
    s->t.i = GUARDIAN2_SEGMENT_LIVE;
}

// A wrap takes two frames. With speed 5, a column at -78 reaches -83, jumps to 797 and goes
// uncounted; on the next frame it gets a new code, is refilled and is drawn at 792.
bool guardian2_segment_update(SubSlot* s)
{
    Task* arena = arena_of(s);
    Task* strip = strip_of_segment(s);
    if (!arena || !strip)
        return false;
    // vars[0]: counted (and so drawn) this frame.
    s->vars[0].i = 0;
    const float speed = arena->floats[GUARDIAN2_FLOAT_SPEED];
    const auto count = [&] {
        for (int i = 0; i < TILE_KINDS; i++)
            strip->work[GUARDIAN2_STRIP_WORK_COUNT_FIRST + i] += s->vars[GUARDIAN2_SEG_VAR_COUNT_FIRST + i].i;
        s->vars[0].i = 1;
    };
    switch (s->t.i) {
    case GUARDIAN2_SEGMENT_WANTS: {
        const int32_t code = guardian2_segment_shape_step(arena);
        s->ints[GUARDIAN2_SEG_INT_CODE] = code;
        // A retired segment stays active but no longer scrolls. It remains at the right end where
        // it wrapped to, and the strip empties as the live columns leave on the left.
        if (code < 0) {
            s->t.i = GUARDIAN2_SEGMENT_DEAD;
            free_tiles(s);
            break;
        }
        guardian2_segment_setup(s, strip);
        count();
        // The column that was just refilled scrolls as well; otherwise it would fall one frame
        // behind and open a gap.
        s->x -= speed;
        break;
    }
    case GUARDIAN2_SEGMENT_LIVE:
        task_subslot_pool_run(tiles_of(s));
        s->x -= speed;
        if (s->x < WRAP_BELOW) {
            s->x += WRAP_BY;
            s->t.i = GUARDIAN2_SEGMENT_WANTS;
        } else {
            count();
        }
        break;
    default:
        break;
    }
    return true;
}

void guardian2_segment_destroy(SubSlot* s)
{
    free_tiles(s);
}

void guardian2_debris_init(SubSlot* e)
{
    e->update_fn = guardian2_debris_update;
    e->destroy_fn = nullptr;
    e->floats[0] = e->floats[1] = 0.0f;
    e->ints[GUARDIAN2_TILE_INT_KIND] = 0;
    e->ints[GUARDIAN2_TILE_INT_WORD] = 0;
}

bool guardian2_debris_update(SubSlot*)
{
    return true;
}

// ================================================================ generator and queries

int32_t guardian2_segment_shape_step(Task* a)
{
    int32_t* w = a->work;
    const int32_t result = w[GUARDIAN2_WORK_CODE];
    w[GUARDIAN2_WORK_SINCE_ROLL]++;
    w[GUARDIAN2_WORK_SINCE_CHANGE]++;
    end_mode_step(a);
    switch (w[GUARDIAN2_WORK_END_MODE]) {
    case END_RUN_OUT:
        w[GUARDIAN2_WORK_CODE] = run_out_code(w);
        break;
    case END_DESCENT:
        w[GUARDIAN2_WORK_CODE] = descent_code(w);
        break;
    default:
        if (a->state <= GUARDIAN2_ARENA_ENTRY) {
            // Up to the entry state only flat low columns are made and no change can start. In the
            // defeat state the level logic still runs, to finish a change that the descent is
            // waiting for.
            w[GUARDIAN2_WORK_CODE] = w[GUARDIAN2_WORK_SINCE_CHANGE] % 4;
        } else if (a->state <= GUARDIAN2_ARENA_DEFEAT) {
            level_step(a);
            w[GUARDIAN2_WORK_CODE] = code_of_level(w, w[GUARDIAN2_WORK_CODE]);
        }
        break;
    }
    return result;
}

// Smaller values are higher on the screen: the levels lie at 240, 340 and 440. Gentle ramps change
// 10 px a column, steep ones 20, and neighbours meet exactly: code 5 runs from 440 to 430, where
// code 6 begins. Codes without a case, such as 88 after the flat 84 to 87, give the low floor.
float guardian2_column_height(int32_t c, float d)
{
    const float hd = d / 2.0f;
    if (c >= 5 && c <= 14)
        return 490.0f - 10.0f * float(c) - hd;
    if ((c >= 15 && c <= 20) || c == 47 || c == 48)
        return 340.0f;
    if (c >= 21 && c <= 30)
        return 550.0f - 10.0f * float(c) - hd;
    if ((c >= 31 && c <= 36) || c == 71 || c == 72 || (c >= 84 && c <= 87))
        return 240.0f;
    if (c >= 37 && c <= 46)
        return 10.0f * float(c) - 130.0f + hd;
    if (c >= 49 && c <= 58)
        return 10.0f * float(c) - 150.0f + hd;
    if (c >= 61 && c <= 70)
        return 1660.0f - 20.0f * float(c) - d;
    if (c >= 73 && c <= 82)
        return 20.0f * float(c) - 1220.0f + d;
    if (c >= 89 && c <= 92)
        return 0.0f;
    return 440.0f;
}

SubSlot* guardian2_floor_segment_at(Task* arena, float x)
{
    const Task* strip = strip_of_arena(arena);
    SubSlotPool* pool = strip ? segments_of(strip) : nullptr;
    for (int i = 0; pool && i < pool->count; i++) {
        SubSlot* s = &pool->slots[i];
        // The left edge belongs to the column and the right edge to its neighbour, so a point on a
        // border matches only one of two adjoining columns.
        if (s->active && x - s->x >= 0.0f && x - s->x < TILE)
            return s;
    }
    return nullptr;
}

float guardian2_floor_height_at(Task* arena, float x)
{
    if (!strip_of_arena(arena))
        return NO_STRIP;
    const SubSlot* s = guardian2_floor_segment_at(arena, x);
    if (!s)
        return NO_SEGMENT;
    // Code 5 at 10 px from its left edge gives 490 - 50 - 5 = 435, and 515 with the base added.
    return guardian2_column_height(s->ints[GUARDIAN2_SEG_INT_CODE], x - s->x) + FLOOR_BASE;
}
