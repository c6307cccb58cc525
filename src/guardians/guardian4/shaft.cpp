// Guardian 4's shaft: the endless climb. Two screen-high copies of the shaft's
// room scroll down and wrap at 960; the walls, the backdrop's four scrolling
// layers and a top layer follow; the shaft registers the side walls and the
// fight's floor, drifts loose objects with the scroll, pushes a player hanging on
// a wall down and keeps a hazard on a player who stays low.
#include "guardians/guardian4/guardian4.h"

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/heap.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "input/bindings.h"
#include "player/player_hazard.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/spawn_at.h"
#include "world/tilegfx.h"

namespace {

enum : int32_t {
    SHAFT_LAYER = 5,
    HAZARD_LIST = 16,
    HAZARD_PERIOD = 5,
    HAZARD_DRAIN = 4,
    WALLS_LIST = 4,
    LEDGE_LIST = 4,
    LEDGE_ROWS = 4,
    SOLID_WALL = 11,
    SOLID_FLOOR = 0,
};

enum : uint32_t {
    FW2_DYNAMIC_TERRAIN = 0x4000,
};

constexpr float WRAP = 960.0f, SCREEN = 480.0f, WIDTH = 640.0f;
constexpr float BODY_BELOW = 620.0f;
// Screen heights, where larger is lower. A player pushed down to 412 is already past 370, so
// clinging to a wall ends in the hazard.
constexpr float PUSH_LIMIT = 412.0f, HAZARD_ABOVE = 370.0f;
constexpr float LEDGE_LEFT = 100.0f, LEDGE_RIGHT = 380.0f, LEDGE_TOP = -40.0f, LEDGE_GAP = 160.0f;
constexpr float STUB_FIRST = 40.0f, STUB_GAP = 160.0f, STUB_ABOVE = -20.0f;

// The backdrop's pools: room, sub-slots, starting position, share of the speed
// and depth from the room depth base.
struct BackdropPool {
    int room, slots;
    float start, share;
    int32_t depth;
};
constexpr BackdropPool backdrop_pools[GUARDIAN4_BACKDROP_POOLS] = {
    {6, 1, 0.0f, 0.0f, -30}, {5, 2, -270.0f, 0.5f, -20}, {4, 2, -340.0f, 0.65f, -15},
    {3, 2, -400.0f, 0.8f, -10}, {7, 1, 0.0f, 1.0f, -5},
};
constexpr int BACKDROP_TOP = 4;  // pool index of the top layer

// Null while there is no valid player, so callers must test the result.
Task* player()
{
    return player_ref_valid ? player_ref : nullptr;
}

// A room of the guardian map; null when the map lacks it.
RoomMap* boss_room(int n)
{
    return boss_map && boss_map->rooms && n < boss_map->room_count ? &boss_map->rooms[n] : nullptr;
}

// A pool of one or two tile-layer windows over a whole screen of the room from
// its top-left corner; the second is drawn a screen higher. A missing room
// leaves the pool empty, so it draws nothing.
SubSlotPool* layer_pool(int room, int slots)
{
    // The start position is a global that each sub-slot picks up at its start, so it is zeroed for
    // the windows and put back afterwards for whatever is spawned next. The three arguments are
    // pushed again for each window, in the order width, height, room.
    SubSlotPool* pool = task_subslot_pool_create(slots);
    RoomMap* r = boss_room(room);
    if (!pool || !r)
        return pool;
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = task_spawn_pos.y = 0.0f;
    for (int i = 0; i < slots; i++) {
        task_push_float(WIDTH);
        task_push_float(SCREEN);
        task_push_ptr(r);
        if (SubSlot* s = task_subslot_start(pool, room_tilelayer_subslot_init))
            s->y = i == 0 ? 0.0f : -SCREEN;
    }
    task_spawn_pos = spawn;
    return pool;
}

SubSlotPool* pool_of(const Task* t, int ptr)
{
    return static_cast<SubSlotPool*>(t->ptrs[ptr]);
}

// Null for a missing pool, an index past its count or an inactive slot, so that callers need only
// the one test.
SubSlot* slot_of(SubSlotPool* pool, int i)
{
    return pool && i < pool->count && pool->slots[i].active ? &pool->slots[i] : nullptr;
}

// The two copies of a wrapping layer at integer position v (0..960).
void place_pair(SubSlotPool* pool, int32_t v)
{
    // The two windows always lie one screen apart and trade places at 480. At 100 they stand at
    // 100 and -380, at 500 at -460 and 20. At 960 the first stands at 0, just as it does at 0, so
    // the wrap doesn't show.
    if (SubSlot* s = slot_of(pool, 0))
        s->y = float(v > 480 ? v - 960 : v);
    if (SubSlot* s = slot_of(pool, 1))
        s->y = float(v - 480);
}

// The shaft's own record, or the embedded one for rooms drawn from the guardian
// picture (a non-zero header byte) and when the heap could not give its own.
SpriteRecord* sprite_for(Task* shaft, const SubSlot* s)
{
    // The walls and the backdrop draw with the shaft's records too, so they need a live shaft to
    // draw at all.
    SpriteRecord* own = static_cast<SpriteRecord*>(shaft->ptrs[GUARDIAN4_SHAFT_PTR_SPRITE]);
    return s->ints[TILELAYER_INT_HEADER] != 0 || !own ? &shaft->sprite : own;
}

// Every window of the pool at the object's screen position + its own place.
void draw_pool(Task* t, Task* shaft, SubSlotPool* pool)
{
    // `t` gives the position and depth, `shaft` the sprite record; the shaft passes itself as
    // both.
    for (int i = 0; pool && i < pool->count; i++)
        if (SubSlot* s = slot_of(pool, i))
            tilegfx_draw_chunks_transformed(s, t, sprite_for(shaft, s), false, s->x, s->y, 0.0f, 1.0f, 0);
}

void end_hazard(Task* t)
{
    // The serial check keeps this from killing some other task if the hazard has already ended.
    // Clearing the pointer lets the queue-draw step make a new hazard later, and calling this with
    // no hazard does nothing.
    Task* h = TaskRef(t->ptrs[GUARDIAN4_SHAFT_PTR_HAZARD], t->work[GUARDIAN4_SHAFT_WORK_HAZARD_SERIAL]).get();
    if (h)
        task_kill_with_destroy(h);
    t->ptrs[GUARDIAN4_SHAFT_PTR_HAZARD] = nullptr;
}

Task* spawn_child(Task* shaft, int16_t list, TaskFn creator, float x, float y)
{
    // The shaft is pushed right before the position is set. Anything else a child takes has to be
    // pushed before this call, as the create does with the body's values and the ledge's side.
    task_push_ptr(shaft);
    world_spawn_at(x, y);
    return slot_spawn(list, creator);
}

// Fills in the defaults shared by the shaft's objects. It clears the post-update hook and the
// state, so it has to run before a creator sets its own.
void init_arena_object(Task* t, int32_t depth, const Task* shaft)
{
    t->depth = object_depth_base + depth;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_self;
    t->life = 1;
    t->state = 0;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[0] = 0;
    // Together with the pointer this serial lets the children notice when the shaft is gone.
    t->work[GUARDIAN4_ARENA_WORK_SHAFT_SERIAL] = shaft ? int32_t(shaft->serial) : 0;
}

}  // namespace

Task* guardian4_shaft_of(const Task* t, int ptr, int serial_work)
{
    return TaskRef(t->ptrs[ptr], t->work[serial_work]).get();
}

float guardian4_ledge_limit(const Task* shaft)
{
    // How far down the screen the ledges and wall stubs stay solid: to its bottom edge during the
    // defeat, and only to 410 otherwise, also without a shaft.
    return shaft && shaft->state == GUARDIAN4_SHAFT_DEFEAT ? 480.0f : 410.0f;
}

// ================================================================ shaft

void guardian4_shaft_create(Task* t)
{
    t->depth = object_depth_base + 7;
    t->z = float(int16_t(t->depth));
    t->layer = SHAFT_LAYER;
    input_lock_mask = -1;
    t->update_fn = guardian4_shaft_update;
    t->post_update_fn = guardian4_shaft_post_update;
    t->queue_draw_fn = guardian4_shaft_queue_draw;
    t->draw_fn = guardian4_shaft_draw;
    t->destroy_fn = guardian4_shaft_destroy;
    t->after_hit_fn = nullptr;

    // The tile sheet of the area picture, in an 88-byte record of the main heap.
    auto* own = static_cast<SpriteRecord*>(heap_alloc(main_heap, sizeof(SpriteRecord)));
    // Without the memory the shaft still works: sprite_for() falls back to the embedded record.
    if (own) {
        room_init_tile_sprite(own, t->field_buf);
        own->width = own->height = float(TILE_PIXELS);
    }
    t->ptrs[GUARDIAN4_SHAFT_PTR_SPRITE] = own;
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);

    t->anim_seq = 0;
    t->orient = 0;
    t->life = 1;
    t->state = GUARDIAN4_SHAFT_CREATED;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->work[0] = 0;
    t->ptrs[GUARDIAN4_SHAFT_PTR_POOL] = layer_pool(GUARDIAN4_ROOM_SHAFT, 2);
    t->ptrs[GUARDIAN4_SHAFT_PTR_HAZARD] = nullptr;

    // The body gets all 32 of the shaft's values, pushed ahead of the shaft pointer that
    // spawn_child() adds.
    for (int i = 0; i < 32; i++)
        task_push_int(t->ints[i]);
    const Task* body = spawn_child(t, int16_t(t->list + 1), guardian4_body_create, t->x, t->y + BODY_BELOW);
    // A full list gives back an inert record with serial 0 rather than null, so the serial tells
    // whether the body was really made.
    t->work[GUARDIAN4_SHAFT_WORK_NO_BODY] = body->serial == 0;
    spawn_child(t, int16_t(t->list + 1), guardian4_backdrop_create, t->x, t->y);
    spawn_child(t, WALLS_LIST, guardian4_walls_create, t->x, t->y);

    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    // Eight ledges, one on each side in four rows, at screen heights -40, 120, 280 and 440.
    for (int row = 0; row < LEDGE_ROWS; row++)
        for (int side = 0; side < 2; side++) {
            task_push_int(side);
            spawn_child(t, LEDGE_LIST, guardian4_ledge_create, sx + (side == 0 ? LEDGE_LEFT : LEDGE_RIGHT),
                        sy + LEDGE_TOP + LEDGE_GAP * float(row));
        }

    t->floats[GUARDIAN4_SHAFT_FLOAT_SPEED] = 0.0f;
    t->floats[GUARDIAN4_SHAFT_FLOAT_POSITION] = 0.0f;
    t->floats[GUARDIAN4_SHAFT_FLOAT_STEP] = 0.0f;
    t->work[GUARDIAN4_SHAFT_WORK_POSITION] = 0;
    t->work[GUARDIAN4_SHAFT_WORK_STEP] = 0;
    t->work[GUARDIAN4_SHAFT_WORK_HAZARD_SERIAL] = 0;
    t->work[GUARDIAN4_SHAFT_WORK_FIGHT] = 1;
    // The value is in thousandths of a pixel per frame and is read as a signed 16-bit number: 1500
    // becomes 1.5. The speed itself starts at 0.
    t->floats[GUARDIAN4_SHAFT_FLOAT_TARGET] = float(int16_t(t->ints[GUARDIAN4_INT_SPEED])) * 0.001f;
}

bool guardian4_shaft_update(Task* t)
{
    // The shaft scrolls only in the states from the fight to the end. The position keeps its
    // fraction, while everything drawn uses the whole part, so slow speeds still add up: at 0.5
    // the step alternates between 0 and 1.
    if (t->state >= GUARDIAN4_SHAFT_FIGHT && t->state <= GUARDIAN4_SHAFT_END) {
        float& position = t->floats[GUARDIAN4_SHAFT_FLOAT_POSITION];
        int32_t& whole = t->work[GUARDIAN4_SHAFT_WORK_POSITION];
        int32_t& step = t->work[GUARDIAN4_SHAFT_WORK_STEP];
        position += t->floats[GUARDIAN4_SHAFT_FLOAT_SPEED];
        // The step comes from the unwrapped value, so nothing that moves by it
        // ever sees the wrap.
        step = int32_t(position) - whole;
        // At 959.6 and a speed of 1.5 the position becomes 961.1, the step is 961 - 959 = 2, and
        // the wrap leaves 1.1. Taken after the wrap, the step would have been -958.
        if (position > WRAP)
            position -= WRAP;
        whole = int32_t(position);
        place_pair(pool_of(t, GUARDIAN4_SHAFT_PTR_POOL), whole);
        t->floats[GUARDIAN4_SHAFT_FLOAT_STEP] = float(step);
        Task* p = player();
        if (p && (p->state == PLAYER_CLING_LEFT || p->state == PLAYER_CLING_RIGHT)) {
            float sx, sy;
            room_get_scroll(t->view, &sx, &sy);
            // Carries a clinging player down with the wall. The clamp comes before base_y is set,
            // so the room position agrees with the limited screen position.
            p->y += t->floats[GUARDIAN4_SHAFT_FLOAT_SPEED];
            if (p->y > PUSH_LIMIT)
                p->y = PUSH_LIMIT;
            p->base_y = sy + p->y;
        }
    }
    // One update passes through both tests: the created state turns into waiting at once, and the
    // step is zeroed in the same call.
    if (t->state == GUARDIAN4_SHAFT_CREATED) {
        flag_words[2] |= FW2_DYNAMIC_TERRAIN;
        t->state = GUARDIAN4_SHAFT_WAITING;
    }
    if (t->state == GUARDIAN4_SHAFT_WAITING)
        t->floats[GUARDIAN4_SHAFT_FLOAT_STEP] = 0.0f;
    // Passed on in every state, not only while scrolling, so the drift is always the current
    // speed; the destroy sets it back to zero.
    arena_drift = {0.0f, t->floats[GUARDIAN4_SHAFT_FLOAT_SPEED]};
    task_subslot_pool_run(pool_of(t, GUARDIAN4_SHAFT_PTR_POOL));
    return true;
}

void guardian4_shaft_post_update(Task* t)
{
    const float speed = t->floats[GUARDIAN4_SHAFT_FLOAT_SPEED];
    // The side walls pass the scroll speed as their own vertical speed, although their boxes stay
    // in place.
    coll_solidbox_add(0.0f, 0.0f, 29.0f, SCREEN, 0.0f, 0.0f, 0.0f, t, 0.0f, speed, SOLID_WALL);
    coll_solidbox_add(610.0f, 0.0f, 29.0f, SCREEN, 0.0f, 0.0f, 0.0f, t, 0.0f, speed, SOLID_WALL);
    // The floor stands still and is there only in the fight state; in any other state nothing is
    // registered at the bottom.
    if (t->state == GUARDIAN4_SHAFT_FIGHT)
        coll_solidbox_add(0.0f, 460.0f, WIDTH, 40.0f, 0.0f, 0.0f, 0.0f, t, 0.0f, 0.0f, SOLID_FLOOR);
}

void guardian4_shaft_queue_draw(Task* t)
{
    const Task* p = player();
    // The hazard ends as soon as one condition fails: the fight is off, the player is dead or
    // missing, or stands at 370 or higher up. The stored pointer keeps a second one from being
    // made while the first is held.
    if (t->work[GUARDIAN4_SHAFT_WORK_FIGHT] <= 0 || player_life() < 1 || !p || !(p->y > HAZARD_ABOVE)) {
        end_hazard(t);
    } else if (!t->ptrs[GUARDIAN4_SHAFT_PTR_HAZARD]) {
        task_push_int(HAZARD_PERIOD);
        task_push_int(HAZARD_TIMED);
        task_push_int(HAZARD_DRAIN);
        Task* h = task_create(HAZARD_LIST, player_hazard_create);
        // A full pool's inert record is no hazard: it is asked for again.
        t->ptrs[GUARDIAN4_SHAFT_PTR_HAZARD] = h->serial != 0 ? h : nullptr;
        t->work[GUARDIAN4_SHAFT_WORK_HAZARD_SERIAL] = int32_t(h->serial);
    }
    drawq_request_layer(SHAFT_LAYER, t->depth, t->index, t);
}

void guardian4_shaft_draw(Task* t)
{
    draw_pool(t, t, pool_of(t, GUARDIAN4_SHAFT_PTR_POOL));
}

void guardian4_shaft_destroy(Task* t)
{
    // The hazard is a task of its own and would outlive the shaft, and the drift is a global that
    // would keep its last value, so both are ended here along with the memory the shaft owns.
    end_hazard(t);
    arena_drift = {0.0f, 0.0f};
    task_subslot_pool_free(pool_of(t, GUARDIAN4_SHAFT_PTR_POOL));
    t->ptrs[GUARDIAN4_SHAFT_PTR_POOL] = nullptr;
    heap_free(t->ptrs[GUARDIAN4_SHAFT_PTR_SPRITE]);
    t->ptrs[GUARDIAN4_SHAFT_PTR_SPRITE] = nullptr;
    slot_release(t, t->life);
}

// ================================================================ walls

void guardian4_walls_create(Task* t)
{
    const Task* shaft = static_cast<Task*>(t->ptrs[GUARDIAN4_ARENA_PTR_SHAFT]);
    // Has to come before the hooks below, as it clears the post-update hook.
    init_arena_object(t, 2, shaft);
    t->update_fn = guardian4_walls_update;
    t->post_update_fn = guardian4_walls_post_update;
    t->draw_fn = guardian4_walls_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->ptrs[GUARDIAN4_WALLS_PTR_POOL] = layer_pool(GUARDIAN4_ROOM_WALLS, 2);
    t->floats[GUARDIAN4_WALLS_FLOAT_POSITION] = 0.0f;
}

bool guardian4_walls_update(Task* t)
{
    // Ends the walls once the shaft is gone; there is nothing left to follow or to draw with.
    const Task* shaft = guardian4_shaft_of(t, GUARDIAN4_ARENA_PTR_SHAFT, GUARDIAN4_ARENA_WORK_SHAFT_SERIAL);
    if (!shaft)
        return false;
    const int32_t v = shaft->work[GUARDIAN4_SHAFT_WORK_POSITION];
    // Kept for the post-update, so the solid stubs are placed from the same position as the
    // picture.
    t->floats[GUARDIAN4_WALLS_FLOAT_POSITION] = float(v);
    t->floats[GUARDIAN4_WALLS_FLOAT_STEP] = shaft->floats[GUARDIAN4_SHAFT_FLOAT_STEP];
    place_pair(pool_of(t, GUARDIAN4_WALLS_PTR_POOL), v);
    task_subslot_pool_run(pool_of(t, GUARDIAN4_WALLS_PTR_POOL));
    return true;
}

void guardian4_walls_post_update(Task* t)
{
    const Task* shaft = guardian4_shaft_of(t, GUARDIAN4_ARENA_PTR_SHAFT, GUARDIAN4_ARENA_WORK_SHAFT_SERIAL);
    if (!shaft)
        return;
    const float v = t->floats[GUARDIAN4_WALLS_FLOAT_POSITION];
    // Starts from the upper of the two copies. The stubs are 160 apart and a copy is 480 high, so
    // the row runs on evenly into the lower copy.
    const float first = (v > 480.0f ? v - WRAP : v - SCREEN) + STUB_FIRST;
    const float limit = guardian4_ledge_limit(shaft), speed = shaft->floats[GUARDIAN4_SHAFT_FLOAT_SPEED];
    // At position 100 the row starts at -340 and gives stubs at 140 and 300; the one at -20 is
    // left out, as its 20 pixels end at the screen's top edge. At 500 it starts at -420 and gives
    // 60, 220 and 380.
    for (float y = first; y < limit; y += STUB_GAP) {
        if (!(y > STUB_ABOVE))
            continue;
        coll_solidbox_add(10.0f, y, 99.0f, 20.0f, 0.0f, 0.0f, 0.0f, t, 0.0f, speed, SOLID_WALL);
        coll_solidbox_add(530.0f, y, 99.0f, 20.0f, 0.0f, 0.0f, 0.0f, t, 0.0f, speed, SOLID_WALL);
    }
}

void guardian4_walls_draw(Task* t)
{
    if (Task* shaft = guardian4_shaft_of(t, GUARDIAN4_ARENA_PTR_SHAFT, GUARDIAN4_ARENA_WORK_SHAFT_SERIAL))
        draw_pool(t, shaft, pool_of(t, GUARDIAN4_WALLS_PTR_POOL));
}

// ================================================================ backdrop

void guardian4_backdrop_create(Task* t)
{
    const Task* shaft = static_cast<Task*>(t->ptrs[GUARDIAN4_ARENA_PTR_SHAFT]);
    init_arena_object(t, 0, shaft);
    t->update_fn = guardian4_backdrop_update;
    t->draw_fn = guardian4_backdrop_draw;
    t->destroy_fn = guardian4_backdrop_destroy;
    // Replaces the state 0 set by init_arena_object(), so it must stay after that call.
    t->state = GUARDIAN4_BACKDROP_SHOWN;
    for (int i = 0; i < GUARDIAN4_BACKDROP_POOLS; i++) {
        const BackdropPool& b = backdrop_pools[i];
        t->ptrs[GUARDIAN4_BACKDROP_PTR_POOL_FIRST + i] = layer_pool(b.room, b.slots);
    }
    // Floats 0 to 2 belong to pools 1 to 3; the update uses the same offset of one.
    for (int i = 0; i < 3; i++)
        t->floats[i] = backdrop_pools[1 + i].start;
}

bool guardian4_backdrop_update(Task* t)
{
    const Task* shaft = guardian4_shaft_of(t, GUARDIAN4_ARENA_PTR_SHAFT, GUARDIAN4_ARENA_WORK_SHAFT_SERIAL);
    if (!shaft)
        return false;
    const float speed = shaft->floats[GUARDIAN4_SHAFT_FLOAT_SPEED];
    // Each layer moves by its share of the speed, which gives the depth effect: at speed 2 they
    // move 1.0, 1.3 and 1.6 pixels. They keep positions of their own, because the shaft's whole
    // step would lose these fractions.
    for (int i = 1; i <= 3; i++) {
        float& position = t->floats[i - 1];
        position += speed * backdrop_pools[i].share;
        if (position > WRAP)
            position -= WRAP;
        SubSlotPool* pool = pool_of(t, GUARDIAN4_BACKDROP_PTR_POOL_FIRST + i);
        place_pair(pool, int32_t(position));
        task_subslot_pool_run(pool);
    }
    if (t->state != GUARDIAN4_BACKDROP_SHOWN)
        return true;
    const float shaft_position = shaft->floats[GUARDIAN4_SHAFT_FLOAT_POSITION];
    // The top layer slides down once with the shaft and is gone past 480. The state change makes
    // that final; going by the position alone, the layer would come back when the shaft wraps to
    // 0.
    if (shaft_position > SCREEN) {
        t->state = GUARDIAN4_BACKDROP_TOP_GONE;
        return true;
    }
    SubSlotPool* top = pool_of(t, GUARDIAN4_BACKDROP_PTR_POOL_FIRST + BACKDROP_TOP);
    if (SubSlot* s = slot_of(top, 0))
        s->y = float(int32_t(shaft_position));
    task_subslot_pool_run(top);
    return true;
}

void guardian4_backdrop_draw(Task* t)
{
    Task* shaft = guardian4_shaft_of(t, GUARDIAN4_ARENA_PTR_SHAFT, GUARDIAN4_ARENA_WORK_SHAFT_SERIAL);
    if (!shaft)
        return;
    for (int i = 0; i < GUARDIAN4_BACKDROP_POOLS; i++) {
        // The top layer is the last entry, so leaving the loop skips nothing else.
        if (i == BACKDROP_TOP && t->state != GUARDIAN4_BACKDROP_SHOWN)
            break;
        // The one object draws all the layers, so its depth is changed before each pool, from the
        // farthest at -30 to the nearest at -5.
        t->z = float(object_depth_base + backdrop_pools[i].depth);
        draw_pool(t, shaft, pool_of(t, GUARDIAN4_BACKDROP_PTR_POOL_FIRST + i));
    }
}

void guardian4_backdrop_destroy(Task* t)
{
    // Frees all the pools, also the top layer's, which is kept after it has left the screen.
    for (int i = 0; i < GUARDIAN4_BACKDROP_POOLS; i++) {
        task_subslot_pool_free(pool_of(t, GUARDIAN4_BACKDROP_PTR_POOL_FIRST + i));
        t->ptrs[GUARDIAN4_BACKDROP_PTR_POOL_FIRST + i] = nullptr;
    }
    slot_release(t, t->life);
}
