// Guardian 3's channel entrance: the flat tile pictures of rooms 0 and 1 of the
// guardian map, which slide with the corridor while it comes in and then fade,
// leaving the corridor alone. The near layers and a far child that draws the
// rest behind them.
#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian3/guardian3.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/tilegfx.h"

#include "core/maths.h"

namespace {

enum : int32_t {
    // 255 is an exact multiple of this step, so the alpha of 255 set at creation reaches 0 after
    // 17 steps (17 * 15 = 255). A step that does not divide 255 would wrap the byte past 0, and
    // the test for 0 that ends the fade would be missed.
    FADE_STEP = 15,
    NEAR_CHUNKS = 15,  // the near layers draw the first layer's chunks 0..14
    ALL_CHUNKS = 255,
    BLEND_ALPHA = 2,
};

constexpr float SCREEN_W = 640.0f;

// Gives null for a missing pool, an empty one or an inactive sub-slot. guardian3_draw_tile_layer
// accepts null, so the draws pass the result on unchecked.
SubSlot* layer_of(const Task* t, int ptr)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[ptr]);
    return pool && pool->count > 0 && pool->slots[0].active ? &pool->slots[0] : nullptr;
}

// The fade steps the four corners together, so one corner's alpha stands for the whole picture.
uint8_t first_alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

// One tile-layer sub-slot on the main layer of room `room` of the guardian map,
// whose size goes into floats size and size + 1.
SubSlotPool* layer_pool(Task* t, int room_index, int size)
{
    // Without a map or a room of that index the size floats become 0 and a null room is handed to
    // the sub-slot, but the pool is still made.
    RoomMap* room = boss_map && boss_map->rooms && room_index < boss_map->room_count ? &boss_map->rooms[room_index]
                                                                                      : nullptr;
    const MapLayer* main =
        room && room->layers && room->main_layer < room->layer_count ? &room->layers[room->main_layer] : nullptr;
    t->floats[size] = main ? float(main->width * TILE_PIXELS) : 0.0f;
    t->floats[size + 1] = main ? float(main->height * TILE_PIXELS) : 0.0f;
    SubSlotPool* pool = task_subslot_pool_create(1);
    // The spawn position is a global: it is set to the origin while the sub-slot starts and put
    // back afterwards, so the layer does not disturb the position its caller had.
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = task_spawn_pos.y = 0.0f;
    task_push_float(t->floats[size]);
    task_push_float(t->floats[size + 1]);
    task_push_ptr(room);
    task_subslot_start(pool, room_tilelayer_subslot_init);
    task_spawn_pos = spawn;
    return pool;
}

}  // namespace

// Works through the given task's sprite and z, so the far child can pass its parent and get the
// same texture and the same fading alpha.
void guardian3_draw_tile_layer(Task* t, SubSlot* layer, float offset_x, float offset_y, int32_t first, int32_t last)
{
    if (!layer)
        return;
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    math_set_rotation_scale_about(0.0f, 1.0f, 320.0f, 240.0f);
    sprite_bind_texture(&t->sprite);
    const SubSlotPool* chunks = static_cast<const SubSlotPool*>(layer->ptrs[TILELAYER_PTR_CHUNKS]);
    const int32_t count = chunks ? chunks->count : 0;
    // The end is clipped to the chunks that exist, which lets ALL_CHUNKS mean "up to the last
    // one".
    const int32_t end = last < count ? last : count;
    const float kept = t->z;
    const float base = float(object_depth_base);
    for (int32_t i = int16_t(first); i < end; i++) {
        SubSlot* chunk = &chunks->slots[i];
        int32_t tiles = 0;
        for (int k = 0; k < 3; k++)
            tiles += chunk->vars[CHUNK_VAR_COUNT_FIRST + k].i;
        if (!chunk->active || tiles == 0)
            continue;
        // Depths step by 2 from chunk to chunk. With first 0 and last 15, chunk 0 lies at base -
        // 30 and chunk 14 at base - 2; with first 15, chunk 15 lies at base + 5 and chunk 16 at
        // base + 7. The unclipped `last` counts here, so changing ALL_CHUNKS also shifts the
        // depths of a layer drawn from chunk 0.
        t->z = first > 0 ? base + 5.0f + 2.0f * float(i - first) : base - 2.0f * float(last - i);
        tilegfx_draw_chunk(chunk, t, t->sprite, t->x - sx + offset_x, t->y - sy + offset_y, 0);
    }
    t->z = kept;
}

// ================================================================ near layers

void guardian3_channel_create(Task* t)
{
    const Task* controller = static_cast<Task*>(t->ptrs[GUARDIAN3_CHANNEL_PTR_CONTROLLER]);
    // The serial is kept beside the pointer so that guardian3_ride_of can tell the living
    // controller from a later task in the same place.
    t->work[GUARDIAN3_CHANNEL_WORK_SERIAL] = controller ? int32_t(controller->serial) : 0;
    t->depth = int16_t(object_depth_base + 5) - 2;
    t->z = float(object_depth_base + 5);
    t->layer = 0;
    t->x = t->y = 0.0f;
    t->sprite.valid = 0;
    room_init_tile_sprite(&t->sprite, t->field_buf);
    t->sprite.width = t->sprite.height = float(TILE_PIXELS);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->life = 1;
    t->state = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->ptrs[GUARDIAN3_CHANNEL_PTR_FIRST] = layer_pool(t, 0, GUARDIAN3_CHANNEL_FLOAT_SIZE_FIRST);
    // Room 1's size goes into floats 4 and 5, after room 0's in 2 and 3.
    t->ptrs[GUARDIAN3_CHANNEL_PTR_SECOND] = layer_pool(t, 1, GUARDIAN3_CHANNEL_FLOAT_SIZE_FIRST + 2);
    t->update_fn = guardian3_channel_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian3_channel_draw;
    t->destroy_fn = guardian3_channel_destroy;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    // The near task becomes the child's pointer 0. The child makes no layers of its own and reads
    // both pools from here.
    task_push_ptr(t);
    slot_spawn(int16_t(t->list + 1), guardian3_channel_far_create);
}

// Moves with the corridor during the slide, fades in any other controller state, and returns false
// to end once faded or when the controller is gone.
bool guardian3_channel_update(Task* t)
{
    const Task* controller = guardian3_ride_of(t);
    if (!controller)
        return false;
    if (controller->state == GUARDIAN3_SLIDE_IN) {
        t->x += controller->floats[GUARDIAN3_FLOAT_SLIDE];
    } else {
        // Tested before the step: the 17th fading update stores alpha 0 and the 18th ends the
        // task, so the subtraction never starts from 0.
        if (first_alpha(t) == 0)
            return false;
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(corner[3] - FADE_STEP);
    }
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[GUARDIAN3_CHANNEL_PTR_FIRST]));
    task_subslot_pool_run(static_cast<SubSlotPool*>(t->ptrs[GUARDIAN3_CHANNEL_PTR_SECOND]));
    return true;
}

void guardian3_channel_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ALPHA);
    // From x 640 on, room 0's picture has moved a full screen width to the right and is skipped.
    if (t->x < SCREEN_W)
        guardian3_draw_tile_layer(t, layer_of(t, GUARDIAN3_CHANNEL_PTR_FIRST), 0.0f, 0.0f, 0, NEAR_CHUNKS);
}

void guardian3_channel_destroy(Task* t)
{
    for (int p : {GUARDIAN3_CHANNEL_PTR_FIRST, GUARDIAN3_CHANNEL_PTR_SECOND}) {
        task_subslot_pool_free(static_cast<SubSlotPool*>(t->ptrs[p]));
        t->ptrs[p] = nullptr;
    }
    slot_release(t, t->life);
}

// ================================================================ far child

void guardian3_channel_far_create(Task* t)
{
    const Task* parent = static_cast<Task*>(t->ptrs[0]);
    // Same slot as in the near task, but here it holds the near task's serial, not the
    // controller's. guardian3_ride_of must therefore be called with the parent, not with this
    // child.
    t->work[GUARDIAN3_CHANNEL_WORK_SERIAL] = parent ? int32_t(parent->serial) : 0;
    t->depth = int16_t(object_depth_base + 7);
    t->z = float(object_depth_base + 5);
    t->update_fn = guardian3_channel_far_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian3_channel_far_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

bool guardian3_channel_far_update(Task* t)
{
    const Task* parent = TaskRef(t->ptrs[0], t->work[GUARDIAN3_CHANNEL_WORK_SERIAL]).get();
    if (!parent)
        return false;
    t->x = parent->x;
    t->y = parent->y;
    const Task* controller = guardian3_ride_of(parent);
    // Ends on the same condition as the parent's fade. If the controller is gone, the child lives
    // on until its parent's reference fails.
    return !(controller && controller->state > GUARDIAN3_SLIDE_IN && first_alpha(parent) == 0);
}

void guardian3_channel_far_draw(Task* t)
{
    // The reference is resolved again for the draw, because the pools belong to the parent and are
    // freed when it is destroyed.
    Task* parent = TaskRef(t->ptrs[0], t->work[GUARDIAN3_CHANNEL_WORK_SERIAL]).get();
    if (!parent)
        return;
    SubSlot* first = layer_of(parent, GUARDIAN3_CHANNEL_PTR_FIRST);
    SubSlot* second = layer_of(parent, GUARDIAN3_CHANNEL_PTR_SECOND);
    const float x = parent->x;
    if (x < SCREEN_W)
        guardian3_draw_tile_layer(parent, first, 0.0f, 0.0f, NEAR_CHUNKS, ALL_CHUNKS);
    // Room 1's picture is repeated at steps of 640 to the left of room 0, so the slide uncovers no
    // gap. At x 700 and no scroll, room 0 is skipped and the copies start at 60, -580 and -1220.
    if (x < 2.0f * SCREEN_W)
        guardian3_draw_tile_layer(parent, second, -SCREEN_W, 0.0f, 0, ALL_CHUNKS);
    if (x >= SCREEN_W && x < 3.0f * SCREEN_W)
        guardian3_draw_tile_layer(parent, second, -2.0f * SCREEN_W, 0.0f, 0, ALL_CHUNKS);
    guardian3_draw_tile_layer(parent, second, -3.0f * SCREEN_W, 0.0f, 0, ALL_CHUNKS);
}
