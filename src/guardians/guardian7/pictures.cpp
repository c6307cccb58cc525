// Guardian 7's pictures drawn from rooms of its map: while it has risen out of
// sight a picture climbs from below, then drops again upside down from above
// with fifteen light columns that hurt; in the defeat a last picture flashes.
#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian7/guardian7_internal.h"
#include "guardians/guardian8/guardian8.h"
#include "input/rumble.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Shows rooms of the guardian's map as moving, fading pictures, in three tasks. The descent
// picture accelerates upward and, once in place, spawns the columns task, which falls with the
// same acceleration and sizes its fifteen sub-slots by its own offset; those heights serve both
// the drawing and the contact boxes. Ownership is a chain: the descent ends with the body and the
// columns end with the descent, so the faded descent has to wait for them. The defeat picture has
// no owner and just flashes in and fades.
enum : int {
    PRIORITY = 15,
    SE_RISE = 129,
    SE_FALL = 130,
    BLEND_ALPHA = 2,
    BLEND_ADD = 4,
    ROOM_DEFEAT = 4,
    ROOM_DESCENT = 5,
    ROOM_COLUMN = 6,
    COLUMNS = 15,
    COLUMN_LIST = 10,
    HOLD_FRAMES = 20,
    FADE_STEP = 5,
    FLASH_STEP = 15,
    PICTURE_LAYER = 20,
    // Descent slots.
    PTR_OWNER = 0,  // the body (descent), the descent (columns)
    PTR_PICTURE = 1,
    PTR_COLUMN_ROOM = 2,
    PTR_POOL = 3,
    INT_DAMAGE = 0,
    WORK_OWNER_SERIAL = 1,
    WORK_PICTURE_QUADS = 2,
    WORK_COLUMN_QUADS = 3,
    WORK_IMPACT_PENDING = 4,
    WORK_FRAMES = 5,
    // Shares number 2 with PTR_COLUMN_ROOM without a clash, since this one is used on the descent
    // task and the other on the columns task.
    PTR_COLUMNS = 2,          // of the descent picture
    WORK_COLUMNS_SERIAL = 6,
    FLOAT_OFFSET = 0,
    FLOAT_SPEED = 1,
    // Column slots (a SubSlot).
    COL_PTR_COLUMNS = 0,
    COL_FLOAT_HEIGHT = 0,
    COL_FLOAT_MAX = 1,
    COL_VAR_GROWING = 0,
    // Defeat picture slots.
    DEFEAT_PTR_ROOM = 0,
    DEFEAT_WORK_QUADS = 1,
};

constexpr float DESCENT_START = 480.0f, DESCENT_TOP = -160.0f, GRAVITY = 0.125f;
constexpr float FALL_IMPACT = 360.0f, FALL_END = 480.0f, FALL_HOLD = 640.0f;
constexpr float COLUMN_W = 39.0f, COLUMN_STEP = 40.0f, COLUMN_LEFT = 20.0f, COLUMN_CENTRE = 20.0f;
constexpr float PICTURE_X = 320.0f, PICTURE_Y = 320.0f, CENTRE_Y = 240.0f;

TaskRef owner_ref(const Task* t)
{
    return TaskRef(t->ptrs[PTR_OWNER], t->work[WORK_OWNER_SERIAL]);
}

void keep_owner(Task* t)
{
    const Task* o = static_cast<Task*>(t->ptrs[PTR_OWNER]);
    t->work[WORK_OWNER_SERIAL] = int32_t(o ? o->serial : 0);
}

void picture_sprite(Task* t, uint8_t alpha)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    sprite_set_colours(&t->sprite, 0, 0, 0, alpha);
}

// The alpha falls by the step; false once it is 0.
bool fade(Task* t, int step)
{
    const uint8_t a = t->sprite.corner_colours[0][3];
    // Compares before subtracting so the byte cannot wrap. One corner is enough to read because
    // all four get the same alpha; from 255 in steps of 5 the 51st call gives 0 and returns false.
    const uint8_t next = a > step ? uint8_t(a - step) : 0;
    for (auto& c : t->sprite.corner_colours)
        c[3] = next;
    return next > 0;
}

// The emitter is a plain function pointer, so the lambdas passed here cannot capture and must read
// what they draw from the task. They have to emit exactly the counted quads.
void draw_rooms(Task* t, int32_t quads, void (*emit)(Task*))
{
    if (quads <= 0 || t->sprite.valid == 0)
        return;
    sprite_bind_texture(&t->sprite);
    gx_begin(GX_QUADS, uint32_t(4 * quads));
    emit(t);
    gx_end();
}

const RoomMap* room_of(const Task* t, int ptr)
{
    return static_cast<const RoomMap*>(t->ptrs[ptr]);
}

bool column_update(SubSlot* c)
{
    if (c->vars[COL_VAR_GROWING].i == 0)
        return true;
    // There is no liveness check because the pool is run from the columns task's own update, so
    // the pointer is that very task.
    const Task* columns = static_cast<Task*>(c->ptrs[COL_PTR_COLUMNS]);
    const float offset = columns->floats[FLOAT_OFFSET];
    const float top = c->floats[COL_FLOAT_MAX];
    // The height follows the fall and then locks at the column's limit: for 120, the 44th update
    // has an offset of 123.75 and stores 120. After that the column ignores the offset.
    if (offset >= top) {
        c->floats[COL_FLOAT_HEIGHT] = top;
        c->vars[COL_VAR_GROWING].i = 0;
    } else {
        c->floats[COL_FLOAT_HEIGHT] = offset;
    }
    return true;
}

void column_init(SubSlot* c)
{
    c->floats[COL_FLOAT_HEIGHT] = 0.0f;
    c->vars[COL_VAR_GROWING].i = 1;
    c->update_fn = column_update;
    c->destroy_fn = nullptr;
}

}  // namespace

// ================================================================ descent picture

void guardian7_descent_create(Task* t)
{
    keep_owner(t);
    t->depth = object_depth_base - 6;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    picture_sprite(t, 255);
    const RoomMap* picture = guardian7_map_room(ROOM_DESCENT);
    t->ptrs[PTR_PICTURE] = const_cast<RoomMap*>(picture);
    t->work[WORK_PICTURE_QUADS] = guardian7_room_tiles(picture);
    t->work[WORK_FRAMES] = 0;
    t->ptrs[PTR_COLUMNS] = nullptr;
    t->work[WORK_COLUMNS_SERIAL] = 0;
    t->floats[FLOAT_OFFSET] = DESCENT_START;
    t->floats[FLOAT_SPEED] = 0.0f;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_descent_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_descent_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    se_play_entry(se_entry_for_id(SE_RISE), SE_RISE, PRIORITY, 1.0f, -350.0f, 0.5f);
}

bool guardian7_descent_update(Task* t)
{
    if (!owner_ref(t).alive())
        return false;
    switch (t->state) {
    case 0: {
        float& speed = t->floats[FLOAT_SPEED];
        float& offset = t->floats[FLOAT_OFFSET];
        // The speed grows before it is applied, so after n updates the picture has climbed 0.0625
        // n (n + 1): 631.25 px after 100, 643.875 after 101, which passes the 640 px to the top.
        speed += GRAVITY;
        offset -= speed;
        if (offset < DESCENT_TOP) {
            offset = DESCENT_TOP;
            t->state = 1;
            world_spawn_at(0.0f, 0.0f);
            // The pushes must come before the spawn: the create function already reads its owner
            // from pointer slot 0 to keep the serial.
            task_push_ptr(t);
            task_push_int(t->ints[INT_DAMAGE]);
            Task* columns = slot_spawn(COLUMN_LIST, guardian7_columns_create);
            t->ptrs[PTR_COLUMNS] = columns;
            t->work[WORK_COLUMNS_SERIAL] = int32_t(columns->serial);
        }
        return true;
    }
    case 1:
        // The 21st update moves on; with the 51 of the fade the picture is out of sight 72 updates
        // after it arrived, while the columns need 139 to finish.
        if (++t->work[WORK_FRAMES] > HOLD_FRAMES)
            t->state = 2;
        return true;
    default:
        // Faded out, the picture stays (unseen) until its columns have fallen:
        // they end with it, and it fades long before they pass the floor.
        return fade(t, FADE_STEP) || TaskRef(t->ptrs[PTR_COLUMNS], t->work[WORK_COLUMNS_SERIAL]).alive();
    }
}

void guardian7_descent_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ALPHA);
    draw_rooms(t, t->work[WORK_PICTURE_QUADS], [](Task* d) {
        guardian7_draw_room_layers(d, room_of(d, PTR_PICTURE), PICTURE_X, PICTURE_Y + d->floats[FLOAT_OFFSET], 0.0f,
                                   1.0f);
    });
}

// ================================================================ falling columns

void guardian7_columns_create(Task* t)
{
    keep_owner(t);
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = 0;
    picture_sprite(t, 255);
    const RoomMap* picture = guardian7_map_room(ROOM_DESCENT);
    const RoomMap* column = guardian7_map_room(ROOM_COLUMN);
    t->ptrs[PTR_PICTURE] = const_cast<RoomMap*>(picture);
    t->ptrs[PTR_COLUMN_ROOM] = const_cast<RoomMap*>(column);
    t->work[WORK_PICTURE_QUADS] = guardian7_room_tiles(picture);
    // Counts all fifteen columns even when the pool is missing; the draw therefore loops over
    // COLUMNS and not over the pool's count.
    t->work[WORK_COLUMN_QUADS] = COLUMNS * guardian7_room_tiles(column);
    t->work[WORK_IMPACT_PENDING] = 1;
    t->floats[FLOAT_OFFSET] = 0.0f;
    t->floats[FLOAT_SPEED] = 0.0f;
    // A pool the heap cannot give leaves the fall without columns.
    SubSlotPool* pool = task_subslot_pool_create(COLUMNS);
    t->ptrs[PTR_POOL] = pool;
    for (int i = 0; pool && i < COLUMNS; i++) {
        // Left edges run from 20 to 580 in steps of 40; boxes 39 wide leave a 1 px gap between
        // neighbours.
        task_set_spawn_pos(int16_t(COLUMN_LEFT + COLUMN_STEP * float(i)), 0);
        task_push_ptr(t);
        const float top = i == 0 || i == 14 ? 200.0f : i == 2 || i == 12 ? 120.0f : 440.0f;
        // This 0 fills the first float slot so that the limit lands in the second, COL_FLOAT_MAX,
        // which column_init never writes.
        task_push_float(0.0f);
        task_push_float(top);
        task_subslot_start(pool, column_init);
    }
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_columns_update;
    t->post_update_fn = guardian7_columns_post_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian7_columns_draw;
    t->destroy_fn = guardian8_destroy_free_pool_p3;
    t->after_hit_fn = nullptr;
}

bool guardian7_columns_update(Task* t)
{
    if (!owner_ref(t).alive())
        return false;
    float& speed = t->floats[FLOAT_SPEED];
    float& offset = t->floats[FLOAT_OFFSET];
    // The fall moves before the pool runs, so the columns take this update's offset.
    speed += GRAVITY;
    offset += speed;
    if (SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[PTR_POOL]))
        task_subslot_pool_run(pool);
    if (t->state == 0) {
        // With the offset at 0.0625 n (n + 1), the impact comes on update 76 at 365.75, and update
        // 88 at 489.5 ends the fall and lets the fade begin.
        if (offset > FALL_END) {
            t->state = 1;
        } else if (offset > FALL_IMPACT && t->work[WORK_IMPACT_PENDING]) {
            // Without this the shake, sound and rumble would start again on each of updates 77 to
            // 87, which are still past 360.
            t->work[WORK_IMPACT_PENDING] = 0;
            fade_start_shake(60);
            se_play_entry(se_entry_for_id(SE_FALL), SE_FALL, PRIORITY, 1.0f, -100.0f, 0.5f);
            task_push_int(0);
            task_push_int(30);
            slot_spawn(t->list, rumble_create);
        }
        return true;
    }
    // At 640 the upside-down picture is centred at 640 - 320 = 320, and the cap keeps it there
    // while the alpha runs out.
    if (offset > FALL_HOLD)
        offset = FALL_HOLD;
    return fade(t, FADE_STEP);
}

void guardian7_columns_post_update(Task* t)
{
    const SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[PTR_POOL]);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        const SubSlot& c = pool->slots[i];
        if (!c.active)
            continue;
        const float h = c.floats[COL_FLOAT_HEIGHT];
        // Both boxes reach from y 0 down to the column's height, and with no state test they stay
        // while the columns fade.
        hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[INT_DAMAGE], c.x, 0.0f, COLUMN_W, h, t, 0, 0, 0);
        hitbox_register(HITBOX_CREATURE_BODY, 0, c.x, 0.0f, COLUMN_W, h, t, 0, 0, 0);
    }
}

void guardian7_columns_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    draw_rooms(t, t->work[WORK_COLUMN_QUADS], [](Task* d) {
        const SubSlotPool* pool = static_cast<SubSlotPool*>(d->ptrs[PTR_POOL]);
        // Every column draws its picture, the ones the pool never made at rest.
        for (int i = 0; i < COLUMNS; i++) {
            const SubSlot* c = pool && i < pool->count ? &pool->slots[i] : nullptr;
            // The picture slides down with its height: 0 centres it at -320, 440 at 120, so the
            // drawn end moves as far as the boxes do.
            const float x = COLUMN_LEFT + COLUMN_STEP * float(i), h = c ? c->floats[COL_FLOAT_HEIGHT] : 0.0f;
            guardian7_draw_room_layers(d, room_of(d, PTR_COLUMN_ROOM), x + COLUMN_CENTRE, h - PICTURE_Y, 0.0f, 1.0f);
        }
    });
    // Drawn after the columns and with the same task alpha, so both fade together.
    gx_set_blend_preset(BLEND_ALPHA);
    draw_rooms(t, t->work[WORK_PICTURE_QUADS], [](Task* d) {
        guardian7_draw_room_layers(d, room_of(d, PTR_PICTURE), PICTURE_X, d->floats[FLOAT_OFFSET] - PICTURE_Y, 180.0f,
                                   1.0f);
    });
}

// ================================================================ defeat picture

void guardian7_defeat_picture_create(Task* t)
{
    t->depth = foreground_depth;
    t->z = float(int16_t(t->depth));
    t->layer = PICTURE_LAYER;
    picture_sprite(t, 0);
    const RoomMap* picture = guardian7_map_room(ROOM_DEFEAT);
    t->ptrs[DEFEAT_PTR_ROOM] = const_cast<RoomMap*>(picture);
    t->work[DEFEAT_WORK_QUADS] = guardian7_room_tiles(picture);
    t->floats[0] = 1.0f;
    t->work[0] = 0;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian7_defeat_picture_update;
    // Queued and released like the other pictures: without a queue it would
    // never show.
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian7_defeat_picture_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

bool guardian7_defeat_picture_update(Task* t)
{
    if (t->state != 0)
        return fade(t, FADE_STEP);
    const uint8_t a = t->sprite.corner_colours[0][3];
    // Tests against 240 before adding so the byte cannot wrap past 255: from 0 the 17th update
    // gives 255 and turns to the fade, which takes 51 more.
    const uint8_t next = a > 255 - FLASH_STEP ? 255 : uint8_t(a + FLASH_STEP);
    for (auto& c : t->sprite.corner_colours)
        c[3] = next;
    if (next == 255)
        t->state = 1;
    return true;
}

void guardian7_defeat_picture_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ADD);
    draw_rooms(t, t->work[DEFEAT_WORK_QUADS], [](Task* d) {
        guardian7_draw_room_layers(d, room_of(d, DEFEAT_PTR_ROOM), PICTURE_X, CENTRE_Y, 0.0f, 1.0f);
    });
}
