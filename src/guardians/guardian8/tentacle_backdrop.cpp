// The final guardian's tentacle stage backdrop: three layers of the guardian
// map's rooms 8, 7 and 6 scrolling upward at their own speeds, which swirl
// into place out of black as the stage begins, and in front of them a strip
// (room 11) that rises from the bottom of the screen flooding every cell row
// it passes, followed by a scrolling wall (room 12). Game thread only.
#include <cmath>

#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/tilegfx.h"

namespace {

enum : int32_t {
    LAYERS = 3,
    BACKDROP_PTR_POOL = 1,  // pointers 1..3, the layers of rooms 8, 7 and 6
    BACKDROP_ROOM = 8,
    BACKDROP_FLOAT_OFFSET = 0,  // floats 0..2
    BACKDROP_FLOAT_ANGLE = 3,
    BACKDROP_FLOAT_SPEED = 4,
    BACKDROP_FLOAT_SCALE = 5,
    FADING_IN = 0,
    SHOWN = 1,
    FADING_OUT = 2,
    FADE_IN_STEP = 15,
    COLOUR_STEP = 5,
    FADE_OUT_STEP = 5,
    // Strip slots.
    STRIP_PTR_BACKDROP = 0,
    STRIP_PTR_POOL = 1,
    STRIP_WORK_SERIAL = 1,
    STRIP_FLOAT_Y = 0,
    STRIP_FLOAT_WALL = 1,  // floats 1 and 2
    STRIP_ROOM = 11,
    WALL_ROOM = 12,
    STRIP_DEPTH = 10,
    STRIP_DRAW_DEPTH = 15,
    FLOODED = 5,  // the area code the strip leaves behind it
    RISING = 0,
    RISEN = 1,
    GONE = 2,
    // Drawing.
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
};

// EASE takes an eightieth of what is left in each update: the angle loses 1.125 of its 90 degrees
// in the first one, the scale 0.0125 of its excess over 1.
constexpr float OFFSET_START = -240.0f, ANGLE_START = 90.0f, SPEED = -2.0f, SCALE_START = 2.0f, EASE = 0.0125f;
// Factors on SPEED: at -2 the layers of rooms 8, 7 and 6 move up 1, 1.6 and 2 pixels an update.
constexpr float LAYER_SPEED[LAYERS] = {0.5f, 0.8f, 1.0f};
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f, WRAP = 960.0f, STRIP_H = 40.0f;
// WALL_START is STRIP_START plus the strip's height of 40, so the first wall copy rises directly
// beneath the strip. The three values have to change together.
constexpr float STRIP_START = 480.0f, WALL_START = 520.0f, STRIP_STEP = 20.0f, STRIP_END = -20.0f;

SubSlotPool* pool_at(const Task* t, int slot)
{
    return static_cast<SubSlotPool*>(t->ptrs[slot]);
}

// Lowers the alpha by a step; false on the frame it is found at 0.
bool fade_out(Task* t)
{
    // From 255 the alpha reaches 0 in 51 calls; the 52nd returns false, which both update
    // functions pass on as the end of their task.
    if (guardian8_alpha(t) == 0)
        return false;
    guardian8_set_alpha(t, guardian8_alpha(t) > FADE_OUT_STEP ? guardian8_alpha(t) - FADE_OUT_STEP : 0);
    return true;
}

// A null pool or a record past its count is ignored, so callers need no check of their own.
void place(SubSlotPool* pool, int32_t record, float y)
{
    if (pool && record < pool->count)
        pool->slots[record].y = y;
}

// Each chunk of the record at (x, y + the record's y) through the current matrix.
void draw_record(Task* t, const SubSlotPool* pool, int32_t record, float x, float y)
{
    if (!pool || record >= pool->count || !pool->slots[record].active)
        return;
    const SubSlot& r = pool->slots[record];
    const SubSlotPool* chunks = static_cast<const SubSlotPool*>(r.ptrs[TILELAYER_PTR_CHUNKS]);
    for (int32_t i = 0; chunks && i < chunks->count; i++)
        if (chunks->slots[i].active)
            tilegfx_draw_chunk(&chunks->slots[i], t, t->sprite, x, y + r.y, 0);
}

}  // namespace

// ---- the backdrop ----

void guardian8_tentacle_backdrop_create(Task* t)
{
    guardian8_child_start(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = int16_t(object_depth_base);
    t->z = float(t->depth);
    t->layer = 0;
    t->update_fn = guardian8_tentacle_backdrop_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_tentacle_backdrop_draw;
    t->destroy_fn = guardian8_tentacle_backdrop_release;
    for (int i = 0; i < LAYERS; i++) {
        SubSlotPool* pool = task_subslot_pool_create(2);
        t->ptrs[BACKDROP_PTR_POOL + i] = pool;
        for (int record = 0; record < 2; record++)
            guardian8_room_record(pool, BACKDROP_ROOM - i, SCREEN_W, SCREEN_H);
        t->floats[BACKDROP_FLOAT_OFFSET + i] = OFFSET_START;
    }
    place(pool_at(t, BACKDROP_PTR_POOL + 2), 0, -SCREEN_H / 2.0f);
    place(pool_at(t, BACKDROP_PTR_POOL + 2), 1, SCREEN_H / 2.0f);
    t->floats[BACKDROP_FLOAT_ANGLE] = ANGLE_START;
    t->floats[BACKDROP_FLOAT_SPEED] = SPEED;
    t->floats[BACKDROP_FLOAT_SCALE] = SCALE_START;
    // White with no alpha is the start of the fade-in: the update first raises the alpha, then
    // takes the colour down to 0.
    sprite_set_colours(&t->sprite, 255, 255, 255, 0);
    world_spawn_at(t->x, t->y);
    // The pointer pushed here reaches the strip as ptrs[STRIP_PTR_BACKDROP], so it has to be
    // pushed before the spawn.
    task_push_ptr(t);
    slot_spawn(int16_t(t->list + 1), guardian8_rising_strip_create);
}

bool guardian8_tentacle_backdrop_update(Task* t)
{
    if (!guardian8_owner(t))
        return false;
    for (int i = 0; i < LAYERS; i++) {
        float& offset = t->floats[BACKDROP_FLOAT_OFFSET + i];
        offset += t->floats[BACKDROP_FLOAT_SPEED] * LAYER_SPEED[i];
        if (offset < -WRAP)
            offset += WRAP;
        // Records are placed on whole pixels while the offset keeps its fraction, so a step of 1.6
        // is not lost to rounding: -241.6 is placed at -241, and the next offset, -243.2, at -243.
        float first = std::trunc(offset);
        if (first < -SCREEN_H)
            first += WRAP;
        SubSlotPool* pool = pool_at(t, BACKDROP_PTR_POOL + i);
        place(pool, 0, first);
        place(pool, 1, first + SCREEN_H);
        task_subslot_pool_run(pool);
    }
    switch (t->state) {
    case FADING_IN: {
        uint8_t(&corners)[4][4] = t->sprite.corner_colours;
        // The steps follow one another: 17 updates bring the alpha to 255, 51 more take the colour
        // from 255 to 0, and then the state waits for the swirl to settle.
        if (guardian8_alpha(t) < 255) {
            guardian8_set_alpha(t, guardian8_alpha(t) + FADE_IN_STEP > 255 ? 255 : guardian8_alpha(t) + FADE_IN_STEP);
        } else if (corners[0][0] != 0) {
            for (auto& corner : corners)
                for (int ch = 0; ch < 3; ch++)
                    corner[ch] = uint8_t(corner[ch] > COLOUR_STEP ? corner[ch] - COLOUR_STEP : 0);
        } else if (t->floats[BACKDROP_FLOAT_ANGLE] == 0.0f && t->floats[BACKDROP_FLOAT_SCALE] == 1.0f) {
            t->state = SHOWN;
        }
        float& angle = t->floats[BACKDROP_FLOAT_ANGLE];
        // The swirl eases from the first update, alongside the fade. Easing alone only creeps
        // towards its goal, so both values snap once close; without that the exact comparisons
        // that lead to SHOWN could wait far longer. Both tests expect an approach from above. The
        // angle is the later to settle, after roughly 720 updates.
        angle -= angle * EASE;
        if (angle < 0.01f)
            angle = 0.0f;
        float& scale = t->floats[BACKDROP_FLOAT_SCALE];
        scale += (1.0f - scale) * EASE;
        if (scale < 1.001f)
            scale = 1.0f;
        return true;
    }
    case FADING_OUT: return fade_out(t);
    default: return true;
    }
}

void guardian8_tentacle_backdrop_draw(Task* t)
{
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    float x, y;
    room_screen_of(t, &x, &y);
    sprite_bind_texture(&t->sprite);
    math_set_rotation_scale_about(t->floats[BACKDROP_FLOAT_ANGLE], t->floats[BACKDROP_FLOAT_SCALE], SCREEN_W / 2.0f,
                                  SCREEN_H / 2.0f);
    // Each layer is drawn at its own z, 30, 20 and 10 below the task's depth. The field is
    // borrowed for that, so the old value goes back at the end.
    const float kept = t->z;
    for (int i = 0; i < LAYERS; i++) {
        t->z = float(t->depth) - 40.0f + 10.0f * float(i + 1);
        for (int record = 0; record < 2; record++)
            draw_record(t, pool_at(t, BACKDROP_PTR_POOL + i), record, x, y);
    }
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_TEXTURE);
    t->z = kept;
}

void guardian8_tentacle_backdrop_release(Task* t)
{
    // The pools belong to this task and are freed before its slot is given up; clearing each
    // pointer leaves no stale one in the slot.
    for (int i = 0; i < LAYERS; i++) {
        task_subslot_pool_free(pool_at(t, BACKDROP_PTR_POOL + i));
        t->ptrs[BACKDROP_PTR_POOL + i] = nullptr;
    }
    slot_release(t, t->life);
}

// ---- the rising strip ----

void guardian8_rising_strip_create(Task* t)
{
    const Task* backdrop = static_cast<const Task*>(t->ptrs[STRIP_PTR_BACKDROP]);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = int16_t(object_depth_base + STRIP_DEPTH);
    t->z = float(t->depth);
    t->life = 1;
    t->state = RISING;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    // The serial is kept beside the pointer so that the update can tell this backdrop from a later
    // task in the same slot.
    t->work[STRIP_WORK_SERIAL] = backdrop ? int32_t(backdrop->serial) : 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->update_fn = guardian8_rising_strip_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_rising_strip_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    SubSlotPool* pool = task_subslot_pool_create(3);
    t->ptrs[STRIP_PTR_POOL] = pool;
    guardian8_room_record(pool, STRIP_ROOM, SCREEN_W, STRIP_H);
    guardian8_room_record(pool, WALL_ROOM, SCREEN_W, SCREEN_H);
    guardian8_room_record(pool, WALL_ROOM, SCREEN_W, SCREEN_H);
    t->floats[STRIP_FLOAT_Y] = STRIP_START;
    t->floats[STRIP_FLOAT_WALL] = WALL_START;
    // The second wall copy waits at 480 during the rise. The first has moved from 520 to 0 when
    // the rise ends, so the two then meet exactly.
    t->floats[STRIP_FLOAT_WALL + 1] = STRIP_START;
    for (int32_t record = 0; record < 3; record++)
        place(pool, record, t->floats[STRIP_FLOAT_Y + record]);
}

bool guardian8_rising_strip_update(Task* t)
{
    const Task* backdrop = TaskRef(t->ptrs[STRIP_PTR_BACKDROP], t->work[STRIP_WORK_SERIAL]).get();
    // The backdrop is gone though the pointer is still set: the strip starts its own fade.
    // Clearing the pointer makes this happen once.
    if (!backdrop && t->ptrs[STRIP_PTR_BACKDROP]) {
        t->ptrs[STRIP_PTR_BACKDROP] = nullptr;
        t->state = GONE;
    }
    SubSlotPool* pool = pool_at(t, STRIP_PTR_POOL);
    // Taken before the switch, so the update that ends the rise does not also scroll the walls by
    // a pixel.
    const bool walls_scroll = t->state != RISING;
    bool alive = true;
    switch (t->state) {
    case RISING: {
        float& y = t->floats[STRIP_FLOAT_Y];
        y -= STRIP_STEP;
        t->floats[STRIP_FLOAT_WALL] -= STRIP_STEP;
        coll_dyngrid_fill(0.0f, y, COLL_GRID_COLUMNS, 2, FLOODED);
        place(pool, 0, y);
        place(pool, 1, t->floats[STRIP_FLOAT_WALL]);
        // The strip goes from 480 in steps of 20; -20 does not pass this test but -40 does, on the
        // 26th update, when its 40 pixels are wholly above the screen.
        if (y < STRIP_END)
            t->state = RISEN;
        break;
    }
    case RISEN:
        // A state above SHOWN means the backdrop is fading out. The flooded cells are reset over
        // the whole grid here, and the strip's own fade starts with the next update.
        if (backdrop && backdrop->state > SHOWN) {
            coll_dyngrid_fill(0.0f, 0.0f, COLL_GRID_COLUMNS, COLL_GRID_ROWS, 0);
            t->ptrs[STRIP_PTR_BACKDROP] = nullptr;
            t->state = GONE;
        }
        break;
    default: alive = fade_out(t); break;
    }
    if (walls_scroll) {
        for (int wall = 0; wall < 2; wall++) {
            float& y = t->floats[STRIP_FLOAT_WALL + wall];
            y -= 1.0f;
            // A copy that has left the top goes back below the other: at -481 it moves to 479,
            // just under the one at -1, which is 480 high.
            if (y < -SCREEN_H)
                y += WRAP;
            place(pool, 1 + wall, y);
        }
    }
    task_subslot_pool_run(pool);
    return alive;
}

void guardian8_rising_strip_draw(Task* t)
{
    float x, y;
    room_screen_of(t, &x, &y);
    sprite_bind_texture(&t->sprite);
    const float kept = t->z;
    t->z = float(object_depth_base + STRIP_DRAW_DEPTH);
    // The chunks go through the current matrix, and the backdrop's draw leaves its swirl there, so
    // the strip sets a plain one first.
    math_set_rotation_scale_about(0.0f, 1.0f, SCREEN_W / 2.0f, SCREEN_H / 2.0f);
    const SubSlotPool* pool = pool_at(t, STRIP_PTR_POOL);
    // During the rise the strip and the first wall copy are enough, since the second still waits
    // below the screen. Afterwards the strip is out of sight and both copies are drawn.
    const bool rising = t->state == RISING;
    draw_record(t, pool, rising ? 0 : 1, x, y);
    draw_record(t, pool, rising ? 1 : 2, x, y);
    t->z = kept;
}
