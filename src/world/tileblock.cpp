/*
 * Runs a block made of another room's tile map that appears, stands while its flag conditions hold
 * and then breaks, together with the glint and mote particles of its break effects. The creator
 * picks the first state; the update moves from appearing to standing to breaking, calls
 * break_entry once at the last change and break_step on later updates until it reports the end.
 * The sprite's corner colours carry the picture and, in most fades, the progress too, so whatever
 * writes them must respect the state. Creation arguments and the spawn position are globals filled
 * just before each spawn.
 */
#include "world/tileblock.h"

#include <algorithm>
#include <climits>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/pacing.h"
#include "core/subslot.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/tilegfx.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

enum : int {
    RED = 0,  // a corner colour's bytes
    GREEN = 1,
    BLUE = 2,
    ALPHA = 3,
};

constexpr int32_t BLOCK_PAUSE_MASK = 2;
constexpr int32_t FADE_IN_STEP = 5;
constexpr int32_t FADE_STEP = 5;
constexpr int32_t SHATTER_WAIT = 20;
constexpr int32_t CRUMBLE_STEP = 15;
constexpr int32_t CRUMBLE_LAST = 15;  // a chunk at or below this is cleared
constexpr int32_t GLOW_STEP = 15;
// Blue climbs by 15 from 0, so the fade starts at 195, on the 13th breaking update, while the
// colour is still rising.
constexpr int32_t GLOW_FADE_FROM = 180;
// Compared for equality, so it must lie a whole number of GLOW_STEP below 255: 255 - 3 * 15 = 210,
// the third fading update.
constexpr int32_t GLOW_MOTES_AT = 210;
constexpr int32_t MELT_STEP = 5;
// Compared for equality, so it must be a multiple of MELT_STEP: blue reaches 100 on the 20th
// update.
constexpr int32_t MELT_DEBRIS_AT = 100;
constexpr int32_t MELT_FADE_FROM = 190;
constexpr int32_t LIGHT_STEP = 15;
// Compared for equality, so it must be a multiple of LIGHT_STEP: the level reaches 150 on the 10th
// update.
constexpr int32_t LIGHT_GLINTS_AT = 150;
constexpr int32_t LIGHT_FADE_FROM = 180;
constexpr int32_t BLEND_TYPE_ADDITIVE = 2;
constexpr int32_t STAGE_SUBTRACT = 4;
constexpr int32_t STAGE_DEFAULT = 2;

constexpr int SOUND_PRIORITY = 15;
constexpr int SOUND_BURST = 44;
constexpr int SOUND_CRUMBLE = 72;
constexpr float SOUND_CRUMBLE_PITCH = -250.0f;
constexpr int SOUND_SHATTER = 83;
constexpr float SOUND_SHATTER_PITCH = -100.0f;
constexpr int SOUND_GLOW = 119;
constexpr int SOUND_SPRITES = 110;

constexpr int16_t RISING_LIST = 15;
constexpr int16_t MOTES_LIST = 15;
constexpr int32_t EFFECT_SPRITE_KIND = 0;
constexpr int32_t EFFECT_SPRITE_TOP_LAYER = 10000;
constexpr int32_t EFFECT_SPRITE_FADE_IN = 40;
constexpr int32_t EFFECT_SPRITE_FADE_OUT = 60;

constexpr float CELL = float(TILE_PIXELS);
constexpr float SCREEN_W = float(ROOM_SCREEN_WIDTH);
constexpr float SCREEN_H = float(ROOM_SCREEN_HEIGHT);

// A random offset within a 20-pixel cell in 32 steps: 0 to 19.375.
float cell_jitter()
{
    return float(rng_below(32)) * CELL / 32.0f;
}

// Reading one corner is enough, because the fades write the same value to all four.
int32_t corner(const Task* t, int channel)
{
    return t->sprite.corner_colours[SPRITE_CORNER_TOP_LEFT][channel];
}

// The value is cut to a byte: -5 would be stored as 251, so callers clamp a falling channel at 0
// first.
void set_channel(Task* t, int channel, int32_t value)
{
    for (auto& c : t->sprite.corner_colours)
        c[channel] = uint8_t(value);
}

// Null when there is no pool or its only sub-slot is not active; block_chunks and the draw both
// check for that.
SubSlot* block_subslot(const Task* t)
{
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[TILEBLOCK_PTR_POOL]);
    return pool && pool->count > 0 && pool->slots[0].active ? &pool->slots[0] : nullptr;
}

// The chunks, the last layer's last plane first: the last chunk is the first
// layer's plane 0.
SubSlotPool* block_chunks(const Task* t)
{
    const SubSlot* s = block_subslot(t);
    return s ? static_cast<SubSlotPool*>(s->ptrs[TILELAYER_PTR_CHUNKS]) : nullptr;
}

// Null for an index outside the list, including the -1 that break_step passes when there are no
// chunks.
SubSlot* block_chunk(const Task* t, int32_t index)
{
    SubSlotPool* chunks = block_chunks(t);
    return chunks && index >= 0 && index < chunks->count ? &chunks->slots[index] : nullptr;
}

const RoomMap* block_room(const Task* t)
{
    return static_cast<const RoomMap*>(t->ptrs[TILEBLOCK_PTR_ROOM]);
}

// Uses the in-screen position stored at creation, not the task's present x and y, so the final
// erase covers the same cells as the stamp.
void stamp_cells(Task* t, bool erase)
{
    coll_stamp_tile_block(block_room(t), float(t->work[TILEBLOCK_WORK_SCREEN_X]),
                          float(t->work[TILEBLOCK_WORK_SCREEN_Y]), erase);
}

// Frames for half a pulse, rounded down: a span of 155 in steps of 10 gives 15. A step below 1
// gives 0, which pulse_value reads as no pulse, and avoids a division by zero.
int32_t pulse_frames(int32_t span, int32_t step)
{
    return step < 1 ? 0 : span / step;
}

// One pulsing channel: up from low to high in s frames and back down.
int32_t pulse_value(uint32_t f, int32_t s, int32_t step, int32_t low, int32_t high, int32_t fixed)
{
    if (s == 0)
        return fixed;
    // A full pulse lasts 2 * s frames. A negative span makes s negative, and taking its size keeps
    // the modulus positive.
    const int64_t r = int64_t(f % uint32_t(2 * s < 0 ? -2 * s : 2 * s));
    // With low 100, high 255, step 10 and s 15, r = 0 gives 100, r = 15 gives 250, r = 16 gives
    // 245 and r = 29 gives 115. The sums are 64-bit so that a large step cannot overflow them
    // before the clamps.
    int64_t v = r <= s ? r * step + low : high - (r - s) * step;
    v = std::max<int64_t>(v, low);
    // The upper clamp comes last, so high wins if the two limits are crossed.
    v = std::min<int64_t>(v, high);
    return int32_t(v);
}

void play_bank_sound(int id, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SOUND_PRIORITY, 1.0f, pitch, 0.5f);
}

// The depth handed over is the block's depth selector less one, not the t->depth worked out from
// it.
void spawn_burst(Task* t)
{
    fx_spawn_burst_particles(t->list, t->view, t->ints[TILEBLOCK_INT_DEPTH] - 1, t->x, t->y,
                             t->floats[TILEBLOCK_FLOAT_WIDTH], t->floats[TILEBLOCK_FLOAT_HEIGHT]);
}

void shatter(Task* t)
{
    spawn_burst(t);
    fx_spawn_shatter_pieces(t->list, t->view, t->ints[TILEBLOCK_INT_DEPTH], t->x, t->y,
                            t->floats[TILEBLOCK_FLOAT_WIDTH], t->floats[TILEBLOCK_FLOAT_HEIGHT]);
    play_bank_sound(SOUND_SHATTER, SOUND_SHATTER_PITCH);
}

// Push the creation arguments before calling this, since slot_spawn takes them for the new task or
// drops them. The global spawn position stays changed afterwards.
Task* spawn_at(int16_t list, TaskFn creator, float x, float y)
{
    task_spawn_pos.x = x;
    task_spawn_pos.y = y;
    return slot_spawn(list, creator);
}

void spawn_motes(Task* t, int32_t variant)
{
    // Each argument type fills its own array in push order: the variant becomes ints[0] of the new
    // task, width and height its floats[0] and floats[1].
    task_push_int(variant);
    task_push_float(t->floats[TILEBLOCK_FLOAT_WIDTH]);
    task_push_float(t->floats[TILEBLOCK_FLOAT_HEIGHT]);
    spawn_at(MOTES_LIST, room_tileblock_motes_create, t->x, t->y);
}

// The halo that a block melting into light shows about itself.
void spawn_halo(Task* t)
{
    const float w = t->floats[TILEBLOCK_FLOAT_WIDTH], h = t->floats[TILEBLOCK_FLOAT_HEIGHT];
    // The square is one and a half block widths wide and centred on the block. For a block of 40
    // by 80 it is 60 wide and starts at x - 10, y + 10, so its middle is at x + 20, y + 40.
    const int32_t size = int32_t(1.5f * w);
    for (int32_t v : {EFFECT_SPRITE_KIND, EFFECT_SPRITE_TOP_LAYER, size, size, EFFECT_SPRITE_FADE_IN,
                      EFFECT_SPRITE_FADE_OUT, 0, 255, 0})
        task_push_int(v);
    spawn_at(t->list, fx_effect_sprite_create, t->x - 0.25f * w, t->y + 0.5f * h - 0.75f * w);
}

// One rising sprite from every cell of the block, at a random point of the cell.
void spawn_debris(Task* t)
{
    const int32_t rows = int32_t(t->floats[TILEBLOCK_FLOAT_HEIGHT]) / TILE_PIXELS;
    const int32_t columns = int32_t(t->floats[TILEBLOCK_FLOAT_WIDTH]) / TILE_PIXELS;
    for (int32_t r = 0; r < rows; r++) {
        for (int32_t c = 0; c < columns; c++) {
            const float x = t->x + CELL * float(c) + cell_jitter();
            const float y = t->y + CELL * float(r) + cell_jitter();
            task_push_int(rng_below(4));
            // A full screen list takes no more: a huge block from outside data
            // must not spin through millions of cells.
            if (task_is_inert(spawn_at(RISING_LIST, fx_rising_sprite_create, x, y)))
                return;
        }
    }
}

// Prepares the chosen break mode once; the first break_step comes an update later. Modes 1, 2 and
// 9 need no preparation.
void break_entry(Task* t)
{
    switch (t->ints[TILEBLOCK_INT_BREAK_MODE]) {
    case 3:
        spawn_burst(t);
        se_play(SOUND_BURST, SOUND_PRIORITY);
        // Brings back the front plane that the creator hid for this mode.
        if (SubSlotPool* chunks = block_chunks(t))
            if (chunks->count > 0)
                chunks->slots[chunks->count - 1].ints[CHUNK_INT_ALPHA] = 255;
        break;
    case 4:
        t->work[TILEBLOCK_WORK_CHUNK_COLOURS] = 1;
        play_bank_sound(SOUND_CRUMBLE, SOUND_CRUMBLE_PITCH);
        // Counts from 1 and from the end of the list: break_step turns it into index count - 1, so
        // the front plane crumbles first.
        t->work[TILEBLOCK_WORK_CHUNK] = 1;
        break;
    case 5:
    case 6:
    case 7:
        // Starts from opaque black, because break_step uses the colour channels as its counter and
        // expects them to begin at 0.
        sprite_set_colours(&t->sprite, 0, 0, 0, 255);
        break;
    case 8:
        sprite_set_colours(&t->sprite, 0, 0, 0, 255);
        // Progress is kept in the work values here, because drawing this mode overwrites the
        // corner colours twice a frame.
        t->work[TILEBLOCK_WORK_LEVEL] = 0;
        t->work[TILEBLOCK_WORK_BREAK_ALPHA] = 255;
        spawn_halo(t);
        break;
    default:
        break;
    }
}

// Modes 5 and 6: white-hot, then fading into motes. True when the block is gone.
bool glow_away(Task* t, int32_t variant, bool sound)
{
    // All three channels start at 0 and move together, so they land exactly on 255 after 17 steps
    // and need no clamp.
    if (corner(t, BLUE) < 255)
        for (int ch : {RED, GREEN, BLUE})
            set_channel(t, ch, corner(t, ch) + GLOW_STEP);
    if (corner(t, BLUE) <= GLOW_FADE_FROM)
        return false;
    // Alpha falls from 240 on the 13th update to 0 on the 29th, when the block is reported gone.
    // The signed value is tested after a clamped copy is stored.
    const int32_t alpha = corner(t, ALPHA) - GLOW_STEP;
    set_channel(t, ALPHA, std::max(alpha, 0));
    if (alpha == GLOW_MOTES_AT) {
        spawn_motes(t, variant);
        if (sound)
            se_play(SOUND_GLOW, SOUND_PRIORITY);
    }
    return alpha <= 0;
}

// One frame of breaking; true when the block is gone.
bool break_step(Task* t)
{
    int32_t* w = t->work;
    switch (t->ints[TILEBLOCK_INT_BREAK_MODE]) {
    case 1: {
        // From full alpha this takes 255 / 5 = 51 updates.
        const int32_t alpha = corner(t, ALPHA) - FADE_STEP;
        set_channel(t, ALPHA, std::max(alpha, 0));
        return alpha <= 0;
    }
    case 3:
        // Twenty updates pass with the front plane showing; the 21st falls through and shatters
        // the block as mode 2 does at once.
        if (++w[TILEBLOCK_WORK_WAIT] <= SHATTER_WAIT)
            return false;
        [[fallthrough]];
    case 2:
        shatter(t);
        return true;
    case 4: {
        SubSlotPool* chunks = block_chunks(t);
        // With three chunks the index runs 2, 1, 0 as the counter goes 1, 2, 3. Without chunks it
        // is -1, and the null chunk below ends the block.
        const int32_t index = chunks ? chunks->count - w[TILEBLOCK_WORK_CHUNK] : -1;
        SubSlot* chunk = block_chunk(t, index);
        if (!chunk)
            return true;
        int32_t& alpha = chunk->ints[CHUNK_INT_ALPHA];
        // A chunk at 255 drops to 15 in 16 updates and is cleared on the 17th, when the counter
        // moves to the next one. Clearing index 0 ends the block.
        if (alpha > CRUMBLE_LAST) {
            alpha -= CRUMBLE_STEP;
            return false;
        }
        alpha = 0;
        w[TILEBLOCK_WORK_CHUNK]++;
        return index == 0;
    }
    case 5:
        return glow_away(t, 0, true);
    case 6:
        return glow_away(t, 1, false);
    case 7: {
        // Only blue rises; red and green stay at the 0 set by break_entry, so the block turns
        // blue.
        if (corner(t, BLUE) < 255) {
            const int32_t blue = corner(t, BLUE) + MELT_STEP;
            set_channel(t, BLUE, blue);
            if (blue == MELT_DEBRIS_AT)
                spawn_debris(t);
        }
        if (corner(t, BLUE) <= MELT_FADE_FROM)
            return false;
        // Fading starts when blue reaches 195, on the 39th update, and uses the faster GLOW_STEP,
        // so the block is gone on the 55th.
        const int32_t alpha = corner(t, ALPHA) - GLOW_STEP;
        set_channel(t, ALPHA, std::max(alpha, 0));
        return alpha <= 0;
    }
    case 8: {
        int32_t& level = w[TILEBLOCK_WORK_LEVEL];
        if (level < 255) {
            level = std::min(level + LIGHT_STEP, 255);
            if (level == LIGHT_GLINTS_AT) {
                // The glints task reads the block from ptrs[0] and the cell counts from ints[0]
                // and ints[1]. No spawn position is set, as it places its glints from the block's
                // own x and y.
                task_push_ptr(t);
                task_push_int(int32_t(t->floats[TILEBLOCK_FLOAT_WIDTH]) / TILE_PIXELS);
                task_push_int(int32_t(t->floats[TILEBLOCK_FLOAT_HEIGHT]) / TILE_PIXELS);
                slot_spawn(t->list, room_tileblock_glints_create);
            }
        }
        if (level <= LIGHT_FADE_FROM)
            return false;
        // The first step comes at level 195, on the 13th update, and 51 steps of 5 empty the alpha
        // on the 63rd. The glints watch this value to know when to stop.
        w[TILEBLOCK_WORK_BREAK_ALPHA] -= FADE_STEP;
        return w[TILEBLOCK_WORK_BREAK_ALPHA] <= 0;
    }
    case 9:
        se_play(SOUND_SPRITES, SOUND_PRIORITY);
        fx_spawn_shatter_sprites(int16_t(t->depth), int16_t(t->layer + 1), t->x, t->y,
                                 t->floats[TILEBLOCK_FLOAT_WIDTH], t->floats[TILEBLOCK_FLOAT_HEIGHT]);
        return true;
    // A mode without a case here, such as 0, removes the block at once with no effect.
    default:
        return true;
    }
}

// A solid block has been stamped before it can reach breaking, on leaving the appearing state or
// through the pending flag, so there are cells to erase. The false result is handed on by the
// update as its own.
bool block_end(Task* t)
{
    if (t->ints[TILEBLOCK_INT_SOLID] == 1)
        stamp_cells(t, true);
    t->life = 0;
    // Life 0 is what makes the release disable the placement and run its flag actions; a higher
    // life would only give the slot back.
    slot_release(t, 0);
    return false;
}

void draw_chunks(Task* t, SubSlot* s, int32_t blend_type)
{
    tilegfx_draw_chunks_transformed(s, t, &t->sprite, t->work[TILEBLOCK_WORK_CHUNK_COLOURS] != 0, 0.0f, 0.0f, 0.0f,
                                    1.0f, blend_type);
}

}  // namespace

// ---------------------------------------------------------------- the block

void room_tileblock_create(Task* t)
{
    const int32_t* p = t->ints;
    int32_t* w = t->work;
    w[TILEBLOCK_WORK_SCREEN_X] = int32_t(t->x) % ROOM_SCREEN_WIDTH;
    w[TILEBLOCK_WORK_SCREEN_Y] = int32_t(t->y) % ROOM_SCREEN_HEIGHT;
    w[TILEBLOCK_WORK_CHUNK_COLOURS] = w[TILEBLOCK_WORK_PENDING_COLL] = 0;
    t->update_fn = room_tileblock_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->after_hit_fn = nullptr;
    t->destroy_fn = obj_destroy_pool_and_slot;

    RoomMap* room = p[TILEBLOCK_INT_ROOM] >= 0 && p[TILEBLOCK_INT_ROOM] < WORLD_NONE
                        ? room_map(cur_field, uint8_t(p[TILEBLOCK_INT_ROOM]))
                        : nullptr;
    // The main layer's index is checked against the layer count, so bad map data gives a zero size
    // instead of a read past the layers.
    const MapLayer* main = room && room->layers && room->main_layer < room->layer_count
                               ? &room->layers[room->main_layer]
                               : nullptr;
    const float width = main ? float(main->width * TILE_PIXELS) : 0.0f;
    const float height = main ? float(main->height * TILE_PIXELS) : 0.0f;
    t->floats[TILEBLOCK_FLOAT_WIDTH] = width;
    t->floats[TILEBLOCK_FLOAT_HEIGHT] = height;
    t->ptrs[TILEBLOCK_PTR_ROOM] = room;

    room_init_tile_sprite(&t->sprite, field_buffer_index);
    t->sprite.width = t->sprite.height = CELL;

    // The sub-slot shows the whole source room from its top-left corner.
    SubSlotPool* pool = task_subslot_pool_create(1);
    // The global spawn position is borrowed to start the sub-slot at the origin and then put back,
    // so that later spawns still see the caller's value.
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = task_spawn_pos.y = 0.0f;
    task_push_float(width);
    task_push_float(height);
    task_push_ptr(room);
    task_subslot_start(pool, room_tilelayer_subslot_init);
    task_spawn_pos = spawn;
    t->ptrs[TILEBLOCK_PTR_POOL] = pool;

    const int32_t base = object_depth_base, selector = p[TILEBLOCK_INT_DEPTH];
    // Selectors step by two around the objects' depth: -2 gives base - 5, -1 gives base - 3, 0
    // gives base - 1, 1 gives base + 11 and 2 gives base + 13.
    t->depth = selector < 0 ? base + 2 * selector - 1 : selector == 0 ? base - 1 : base + 2 * selector + 9;
    t->z = float(t->depth);
    t->life = 1;

    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    const float sx = t->x - scroll_x, sy = t->y - scroll_y;
    // Only the top-left corner decides. A block that begins left of the view counts as off screen
    // even if part of it shows, and stands at once without a fade.
    if (sx >= 0.0f && sx < SCREEN_W && sy >= 0.0f && sy < SCREEN_H) {
        t->state = TILEBLOCK_APPEARING;
        if (p[TILEBLOCK_INT_FADE_IN] == 1)
            set_channel(t, ALPHA, 0);
    } else {
        t->state = TILEBLOCK_STANDING;
        // The first update stamps the cells, before it looks at the state.
        if (p[TILEBLOCK_INT_SOLID] == 1)
            w[TILEBLOCK_WORK_PENDING_COLL] = 1;
    }
    // Crumbling in one piece: the room's front plane shows only once the block breaks.
    if (p[TILEBLOCK_INT_BREAK_MODE] == 3)
        if (SubSlotPool* chunks = block_chunks(t))
            if (chunks->count > 0)
                chunks->slots[chunks->count - 1].ints[CHUNK_INT_ALPHA] = 0;

    if (p[TILEBLOCK_INT_PULSE] == 1) {
        t->draw_fn = room_tileblock_draw_pulse;
        // Half-pulse lengths in the order alpha, blue, green, red, which the pulse drawer reads
        // back by the same offsets. Alpha swings between its low value and 255, the colours
        // between 0 and their high values.
        w[TILEBLOCK_WORK_PULSE_FIRST + 0] = pulse_frames(255 - p[TILEBLOCK_INT_ALPHA_LOW], p[TILEBLOCK_INT_ALPHA_STEP]);
        w[TILEBLOCK_WORK_PULSE_FIRST + 1] = pulse_frames(p[TILEBLOCK_INT_BLUE_HIGH], p[TILEBLOCK_INT_BLUE_STEP]);
        w[TILEBLOCK_WORK_PULSE_FIRST + 2] = pulse_frames(p[TILEBLOCK_INT_GREEN_HIGH], p[TILEBLOCK_INT_GREEN_STEP]);
        w[TILEBLOCK_WORK_PULSE_FIRST + 3] = pulse_frames(p[TILEBLOCK_INT_RED_HIGH], p[TILEBLOCK_INT_RED_STEP]);
    } else {
        t->draw_fn = room_tileblock_draw;
    }
    w[TILEBLOCK_WORK_WAIT] = w[TILEBLOCK_WORK_CHUNK] = w[TILEBLOCK_WORK_LEVEL] = w[TILEBLOCK_WORK_BREAK_ALPHA] = 0;
    t->pause_mask = BLOCK_PAUSE_MASK;
}

// Returns true for as long as the block lives; the false that ends it comes from block_end alone.
bool room_tileblock_update(Task* t)
{
    const int32_t* p = t->ints;
    if (t->work[TILEBLOCK_WORK_PENDING_COLL]) {
        stamp_cells(t, false);
        t->work[TILEBLOCK_WORK_PENDING_COLL] = 0;
    }
    switch (t->state) {
    case TILEBLOCK_APPEARING:
        // A block fading in is not solid yet: 51 updates take alpha from 0 to 255, and the next
        // one stamps the cells. Without the fade the first update does so.
        if (p[TILEBLOCK_INT_FADE_IN] == 1 && corner(t, ALPHA) < 255) {
            set_channel(t, ALPHA, std::min(corner(t, ALPHA) + FADE_IN_STEP, 255));
            return true;
        }
        if (p[TILEBLOCK_INT_SOLID] == 1)
            stamp_cells(t, false);
        t->state = TILEBLOCK_STANDING;
        return true;
    case TILEBLOCK_STANDING:
        // A true result keeps the block standing; the first false one starts the break.
        if (flag_run_conditions(t))
            return true;
        t->state = TILEBLOCK_BREAKING;
        break_entry(t);
        return true;
    default:
        return break_step(t) ? block_end(t) : true;
    }
}

void room_tileblock_draw(Task* t)
{
    SubSlot* s = block_subslot(t);
    if (!s)
        return;
    // The mode counts only while breaking, so a standing block is drawn with the plain blend
    // whatever its break mode is.
    const int32_t mode = t->state == TILEBLOCK_BREAKING ? t->ints[TILEBLOCK_INT_BREAK_MODE] : 0;
    if (mode == 8) {
        // A red glow under the light it melts into.
        const int32_t level = t->work[TILEBLOCK_WORK_LEVEL], alpha = t->work[TILEBLOCK_WORK_BREAK_ALPHA];
        sprite_set_colours(&t->sprite, uint8_t(level), 0, 0, uint8_t(alpha));
        draw_chunks(t, s, BLEND_TYPE_ADDITIVE);
        sprite_set_colours(&t->sprite, uint8_t(level), uint8_t(level), uint8_t(level), uint8_t(alpha));
        draw_chunks(t, s, BLEND_TYPE_ADDITIVE);
        return;
    }
    // The texture stage preset outlasts the draw call, so it is put back below; otherwise later
    // draws would inherit it.
    if (mode == 6)
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    draw_chunks(t, s, mode == 7 ? BLEND_TYPE_ADDITIVE : 0);
    if (mode == 6)
        gx_set_texture_stage_preset(STAGE_DEFAULT);
}

void room_tileblock_draw_pulse(Task* t)
{
    // Limited to the standing state: while appearing, alpha holds the fade-in, and while breaking,
    // the channels hold break_step's progress. A pulse written then would overwrite either.
    if (t->state == TILEBLOCK_STANDING) {
        const int32_t* p = t->ints;
        const int32_t* s = &t->work[TILEBLOCK_WORK_PULSE_FIRST];
        // One shared counter drives the pulses, so blocks with the same settings stay in step.
        const uint32_t f = uint16_t(play_frame_counter);
        const int32_t alpha_low = p[TILEBLOCK_INT_ALPHA_LOW];
        // When a pulse length is 0, alpha rests at its low value, while the colours below rest at
        // their high ones.
        set_channel(t, ALPHA, pulse_value(f, s[0], p[TILEBLOCK_INT_ALPHA_STEP], alpha_low, 255, alpha_low));
        const int32_t blue = p[TILEBLOCK_INT_BLUE_HIGH], green = p[TILEBLOCK_INT_GREEN_HIGH];
        const int32_t red = p[TILEBLOCK_INT_RED_HIGH];
        set_channel(t, BLUE, pulse_value(f, s[1], p[TILEBLOCK_INT_BLUE_STEP], 0, blue, blue));
        set_channel(t, GREEN, pulse_value(f, s[2], p[TILEBLOCK_INT_GREEN_STEP], 0, green, green));
        set_channel(t, RED, pulse_value(f, s[3], p[TILEBLOCK_INT_RED_STEP], 0, red, red));
    }
    room_tileblock_draw(t);
}

// ---------------------------------------------------------------- glints

namespace {

// GLINTS_ names index the task's arrays, GLINT_ names those of its sub-slots. A glint's delay,
// cell corner and owner arrive as creation arguments and so must keep the first indices of their
// arrays.
enum : int {
    GLINTS_PTR_BLOCK = 0,
    GLINTS_PTR_POOL = 1,
    GLINTS_INT_COLUMNS = 0,
    GLINTS_INT_ROWS = 1,
    GLINTS_WORK_BLOCK_SERIAL = 0,
    GLINTS_WORK_RELEASING = 1,
    GLINT_INT_DELAY = 0,
    GLINT_INT_LIFE = 1,
    GLINT_INT_SIZE = 2,
    GLINT_INT_ALPHA = 3,
    GLINT_INT_PHASE = 4,
    GLINT_FLOAT_CELL_X = 0,
    GLINT_FLOAT_CELL_Y = 1,
    GLINT_FLOAT_RISE = 2,
    GLINT_PTR_OWNER = 0,
};

enum : int32_t {
    GLINT_WAITING = 0,
    GLINT_LIVE = 1,
    GLINT_FADING = 2,
    GLINT_AGAIN = 3,  // starts a new life in this update
};

constexpr int GLINTS_PER_CELL = 3;
constexpr int32_t GLINT_BLEND = 4;
constexpr int32_t GLINT_STAGE_UNTEXTURED = 3;
constexpr int32_t GLINT_BREAK_ALPHA_RELEASE = 100;

// Updates at full brightness, half the side of the square in pixels, and pixels climbed per
// update.
struct GlintLife {
    int32_t frames, size;
    float rise;
};

GlintLife glint_life(int r)
{
    // The draw is 0 to 9, so the default row takes four values in ten: 0, 2, 4 and 7.
    switch (r) {
    case 1:
    case 6: return {10, 1, 1.45f};
    case 3: return {40, 2, 0.25f};
    case 5:
    case 9: return {20, 1, 1.25f};
    case 8: return {35, 2, 0.35f};
    default: return {30, 1, 0.75f};
    }
}

void glint_start(SubSlot* g)
{
    const GlintLife life = glint_life(rng_below(10));
    g->ints[GLINT_INT_LIFE] = life.frames;
    g->ints[GLINT_INT_SIZE] = life.size;
    g->floats[GLINT_FLOAT_RISE] = life.rise;
    // Placed afresh from the stored cell corner, not from the last position, which has drifted
    // upwards.
    g->x = g->floats[GLINT_FLOAT_CELL_X] + cell_jitter();
    g->y = g->floats[GLINT_FLOAT_CELL_Y] + cell_jitter();
    g->ints[GLINT_INT_ALPHA] = 255;
    g->ints[GLINT_INT_PHASE] = GLINT_LIVE;
}

// Once the owner is releasing, a glint ends only from the waiting or restarting phase, so one
// already visible finishes its fade first.
bool glint_update(SubSlot* g)
{
    const Task* owner = static_cast<const Task*>(g->ptrs[GLINT_PTR_OWNER]);
    const bool releasing = owner->work[GLINTS_WORK_RELEASING] != 0;
    int32_t& phase = g->ints[GLINT_INT_PHASE];
    switch (phase) {
    case GLINT_WAITING:
        if (releasing)
            return false;
        // Delay 0 starts on the first update, 1 on the second and 2 on the third.
        if (g->ints[GLINT_INT_DELAY]-- > 0)
            return true;
        glint_start(g);
        return true;
    case GLINT_AGAIN:
        if (releasing)
            return false;
        glint_start(g);
        return true;
    default:
        break;
    }
    g->y -= g->floats[GLINT_FLOAT_RISE];
    if (phase == GLINT_LIVE) {
        if (--g->ints[GLINT_INT_LIFE] <= 0)
            phase = GLINT_FADING;
        return true;
    }
    int32_t& alpha = g->ints[GLINT_INT_ALPHA];
    alpha -= 5;
    // The fade takes 51 updates from 255, and the glint climbs throughout. The next update then
    // restarts it or, when releasing, ends it.
    if (alpha < 5) {
        alpha = 0;
        phase = GLINT_AGAIN;
    }
    return true;
}

void glint_init(SubSlot* g)
{
    g->ints[GLINT_INT_PHASE] = GLINT_WAITING;
    g->update_fn = glint_update;
}

// The drawer both counts and draws with this test, so the vertex count it announces matches the
// vertices it sends.
bool glint_shows(const SubSlot& g)
{
    return g.active && (g.ints[GLINT_INT_PHASE] == GLINT_LIVE || g.ints[GLINT_INT_PHASE] == GLINT_FADING);
}

// A null pool counts as having nothing alive, which lets its task end.
bool pool_has_live(const SubSlotPool* pool)
{
    for (int32_t i = 0; pool && i < pool->count; i++)
        if (pool->slots[i].active)
            return true;
    return false;
}

}  // namespace

void room_tileblock_glints_create(Task* t)
{
    Task* block = static_cast<Task*>(t->ptrs[GLINTS_PTR_BLOCK]);
    // The serial is kept beside the pointer so that the update can tell when the record has come
    // to hold another task.
    t->work[GLINTS_WORK_BLOCK_SERIAL] = block ? int32_t(block->serial) : 0;
    t->work[GLINTS_WORK_RELEASING] = block ? 0 : 1;
    t->depth = block ? block->depth + 1 : 0;
    t->z = float(t->depth);
    t->update_fn = room_tileblock_glints_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = room_tileblock_glints_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    // Cleared ahead of the early return below, so the update and the draw find null when no glints
    // were made.
    t->ptrs[GLINTS_PTR_POOL] = nullptr;

    // The first chunk with tiles, cut to the block's cells.
    SubSlotPool* chunks = block ? block_chunks(block) : nullptr;
    ChunkWindow window{};
    int32_t cells = 0, columns = 0, rows = 0;
    // The search stops at the first chunk that has a non-zero tile inside the limits, and leaves
    // window, columns and rows describing that chunk for the loops below.
    for (int32_t i = 0; chunks && i < chunks->count && cells == 0; i++) {
        window = tilegfx_chunk_window(&chunks->slots[i]);
        columns = std::min(window.columns, t->ints[GLINTS_INT_COLUMNS]);
        rows = std::min(window.rows, t->ints[GLINTS_INT_ROWS]);
        for (int32_t r = 0; r < rows; r++)
            for (int32_t c = 0; c < columns; c++)
                cells += window(c, r) != 0;
    }
    // Without tiles there is no pool, and the task merely waits for the block to fade or go.
    if (cells == 0)
        return;
    SubSlotPool* pool = task_subslot_pool_create(GLINTS_PER_CELL * cells);
    t->ptrs[GLINTS_PTR_POOL] = pool;
    for (int32_t r = 0; r < rows; r++) {
        for (int32_t c = 0; c < columns; c++) {
            if (window(c, r) == 0)
                continue;
            // Three glints share each filled cell and start one update apart; 8 filled cells need
            // a pool of 24.
            for (int32_t delay = 0; delay < GLINTS_PER_CELL; delay++) {
                task_push_int(delay);
                task_push_float(block->x + CELL * float(c));
                task_push_float(block->y + CELL * float(r));
                task_push_ptr(t);
                task_subslot_start(pool, glint_init);
            }
        }
    }
}

// Releasing is never unset. It is raised before the pool runs, so that the glints see it in the
// same update.
bool room_tileblock_glints_update(Task* t)
{
    const Task* block = static_cast<const Task*>(t->ptrs[GLINTS_PTR_BLOCK]);
    const bool gone = !block || !block->active || block->serial != uint32_t(t->work[GLINTS_WORK_BLOCK_SERIAL]);
    // The block's alpha stands at 255 or just below when the glints start, and first drops under
    // 100 at 95, after 32 fading steps. Testing gone first keeps a reused record's work value out
    // of it.
    if (gone || block->work[TILEBLOCK_WORK_BREAK_ALPHA] < GLINT_BREAK_ALPHA_RELEASE)
        t->work[GLINTS_WORK_RELEASING] = 1;
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[GLINTS_PTR_POOL]);
    task_subslot_pool_run(pool);
    return !t->work[GLINTS_WORK_RELEASING] || pool_has_live(pool);
}

void room_tileblock_glints_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[GLINTS_PTR_POOL]);
    uint32_t shown = 0;
    for (int32_t i = 0; pool && i < pool->count; i++)
        shown += glint_shows(pool->slots[i]);
    // Past this point the pool is known to exist, so the second loop needs no null check.
    if (shown == 0)
        return;
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    gx_set_blend_preset(GLINT_BLEND);
    gx_set_texture_stage_preset(GLINT_STAGE_UNTEXTURED);
    gx_begin(GX_QUADS, 4 * shown);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& g = pool->slots[i];
        if (!glint_shows(g))
            continue;
        const float half = float(g.ints[GLINT_INT_SIZE]);
        const float x = g.x - scroll_x, y = g.y - scroll_y;
        const float px[4] = {x - half, x + half, x + half, x - half};
        const float py[4] = {y - half, y - half, y + half, y + half};
        for (int k = 0; k < 4; k++) {
            gx_vertex_pos(px[k], py[k], t->z);
            gx_vertex_colour(uint8_t(g.ints[GLINT_INT_ALPHA]), 180, 180, 255);
            gx_vertex_uv(0.0f, 0.0f);
        }
    }
    gx_end();
    gx_set_texture_stage_preset(STAGE_DEFAULT);
}

// ---------------------------------------------------------------- motes

namespace {

enum : int {
    MOTES_INT_VARIANT = 0,
    MOTES_FLOAT_WIDTH = 0,
    MOTES_FLOAT_HEIGHT = 1,
    MOTES_PTR_POOL = 0,
    MOTE_INT_LIFE = 0,
    MOTE_INT_ALPHA = 1,
    MOTE_FLOAT_VX = 0,  // started as the offset, turned into the speed
    MOTE_FLOAT_VY = 1,
    MOTE_FLOAT_ANGLE = 2,
    MOTE_PTR_OWNER = 0,
};

constexpr uint16_t MOTE_SET = 26;
constexpr uint16_t MOTE_CELL_ADDITIVE = 25;
constexpr uint16_t MOTE_CELL_BLENDED = 104;
constexpr int32_t MOTE_BLEND_ADDITIVE = 4;
constexpr int32_t MOTE_BLEND_BLENDED = 11;
constexpr int32_t MOTE_SHEET = 1;  // "01effect"

bool mote_update(SubSlot* m)
{
    const Task* owner = static_cast<const Task*>(m->ptrs[MOTE_PTR_OWNER]);
    m->x += m->floats[MOTE_FLOAT_VX];
    m->y += m->floats[MOTE_FLOAT_VY];
    float& angle = m->floats[MOTE_FLOAT_ANGLE];
    // The spin follows the sideways speed, so motes drifting left turn the opposite way to those
    // drifting right.
    angle += m->floats[MOTE_FLOAT_VX] / 4.0f;
    if (angle >= 360.0f)
        angle -= 360.0f;
    else if (angle < 0.0f)
        angle += 360.0f;
    // Holds full alpha while life lasts, then fades out over 51 updates.
    if (m->ints[MOTE_INT_LIFE] > 0)
        m->ints[MOTE_INT_LIFE]--;
    else
        m->ints[MOTE_INT_ALPHA] -= 5;
    float scroll_x, scroll_y;
    room_get_scroll(owner->view, &scroll_x, &scroll_y);
    const float sx = m->x - scroll_x, sy = m->y - scroll_y;
    // Leaving the screen ends a mote for good; it does not come back if the view scrolls after it.
    return m->ints[MOTE_INT_ALPHA] > 0 && sx >= 0.0f && sx < SCREEN_W && sy >= 0.0f && sy < SCREEN_H;
}

void mote_init(SubSlot* m)
{
    // The start offset from the bottom centre becomes the velocity, so motes spread outwards and
    // upwards. An offset of (40, -60) gives 0.2 pixels right and 0.15 up per update.
    m->floats[MOTE_FLOAT_VX] *= 0.005f;
    m->floats[MOTE_FLOAT_VY] *= 0.0025f;
    // The draw of 0 to 32 is scaled to 0 to 40, so life runs from 10 to 50 updates.
    m->ints[MOTE_INT_LIFE] = rng_below(33) * 40 / 32 + 10;
    m->floats[MOTE_FLOAT_ANGLE] = float(rng_below(32)) * 360.0f / 32.0f;
    m->ints[MOTE_INT_ALPHA] = 255;
    m->update_fn = mote_update;
}

void motes_draw(Task* t, uint16_t cell_index, int32_t blend, bool rotated)
{
    const AnimSet* set = anim_set_by_id(MOTE_SET);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[MOTES_PTR_POOL]);
    if (!set || cell_index >= set->cell_count || !pool)
        return;
    uint32_t live = 0;
    for (int32_t i = 0; i < pool->count; i++)
        live += pool->slots[i].active;
    if (live == 0)
        return;
    const AnimCell& cell = set->cells[cell_index];
    SpriteRecord* s = &t->sprite;
    sprite_set_uv_rect(s, cell.x, cell.y, cell.width, cell.height);
    sprite_bind_texture(s);
    gx_set_blend_preset(blend);
    float scroll_x, scroll_y;
    room_get_scroll(t->view, &scroll_x, &scroll_y);
    gx_begin(GX_QUADS, 4 * live);
    for (int32_t i = 0; i < pool->count; i++) {
        const SubSlot& m = pool->slots[i];
        if (!m.active)
            continue;
        const float cx = m.x - scroll_x, cy = m.y - scroll_y;
        const float x = cx - s->width / 2.0f, y = cy - s->height / 2.0f;
        const uint8_t alpha = uint8_t(m.ints[MOTE_INT_ALPHA]);
        if (rotated) {
            // The rotation is shared state, so it is set for each mote right before its quad is
            // drawn.
            math_set_rotation_about(m.floats[MOTE_FLOAT_ANGLE], cx, cy);
            anim_draw_quad_snapped_rotated(s, x, y, t->z, alpha, t->orient);
        } else {
            anim_draw_quad_snapped(s, x, y, t->z, alpha, t->orient);
        }
    }
    gx_end();
}

}  // namespace

void room_tileblock_motes_create(Task* t)
{
    const float width = t->floats[MOTES_FLOAT_WIDTH], height = t->floats[MOTES_FLOAT_HEIGHT];
    t->depth = foreground_depth;
    t->z = float(t->depth);
    // Moves the task to the bottom centre of the block, the point the mote offsets are measured
    // from.
    t->x += width / 2.0f;
    t->y += height;
    sprite_init_on_system_texture(&t->sprite, MOTE_SHEET);
    const bool additive = t->ints[MOTES_INT_VARIANT] == 0;
    t->update_fn = room_tileblock_motes_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = additive ? room_tileblock_motes_draw_additive : room_tileblock_motes_draw_blended;
    t->destroy_fn = obj_destroy_pool_and_slot;

    // One mote for every four cells, and at least one: 4 by 3 cells give 3, a single cell gives 1.
    // The product is taken in 64 bits so that it cannot overflow before the clamp.
    const int64_t rows = int64_t(height) / TILE_PIXELS, columns = int64_t(width) / TILE_PIXELS;
    // A block of outside data may be huge: a count the arena cannot hold gives no pool.
    const int32_t count = int32_t(std::clamp<int64_t>(rows * columns / 4, 1, INT32_MAX));
    SubSlotPool* pool = task_subslot_pool_create(count);
    t->ptrs[MOTES_PTR_POOL] = pool;
    const TaskSpawnPos spawn = task_spawn_pos;
    for (int32_t i = 0; pool && i < count; i++) {
        const float g = float(rng_below(1000)) / 1000.0f;
        const float k = float(rng_below(33));
        // Squaring g crowds the motes towards the bottom: g = 0.5 puts one only a quarter of the
        // height up. Sideways they span the full width, from -width / 2 to width / 2.
        const float dx = (k / 32.0f - 0.5f) * width, dy = -height * g * g;
        // The offset is passed twice: through the spawn position as the mote's place, and as
        // arguments that mote_init turns into its speed.
        task_spawn_pos.x = t->x + dx;
        task_spawn_pos.y = t->y + dy;
        task_push_float(dx);
        task_push_float(dy);
        task_push_ptr(t);
        task_subslot_start(pool, mote_init);
    }
    task_spawn_pos = spawn;
}

// Ends the task when the last mote is gone, or on the first update if no pool could be made.
bool room_tileblock_motes_update(Task* t)
{
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[MOTES_PTR_POOL]);
    task_subslot_pool_run(pool);
    return pool_has_live(pool);
}

void room_tileblock_motes_draw_additive(Task* t)
{
    motes_draw(t, MOTE_CELL_ADDITIVE, MOTE_BLEND_ADDITIVE, true);
}

void room_tileblock_motes_draw_blended(Task* t)
{
    motes_draw(t, MOTE_CELL_BLENDED, MOTE_BLEND_BLENDED, false);
}
