// The final guardian's arena, drawn from the guardian map's rooms as movable
// pieces: three scenery drawers of room 0 in depth bands (they darken and fade
// when the second phase begins), the door halves of rooms 1 and 2 (they slide
// apart, spin away into the centre, and come back later) and the rising floor
// of room 3.
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/tilegfx.h"

namespace {

// PTR_POOL has to stay 1, the slot that the installed destroy handler obj_destroy_free_pool_p1
// frees. The half states are compared by order, so their sequence matters too.
enum : int32_t {
    PTR_POOL = 1,
    PTR_ROOM = 2,
    ROOM_SCENERY = 0,
    ROOM_LEFT_HALF = 1,
    ROOM_FLOOR = 3,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    SCENERY_FADE_STEP = 5,
    // Door half slots and states.
    HALF_INT_SIDE = 0,
    HALF_WORK_TIMER = 0,  // the opening's frames, then the spin-away's delay
    HALF_WORK_RAMP = 2,
    HALF_WORK_STEP = 3,
    HALF_WORK_ALPHA = 4,
    HALF_FLOAT_ANGLE = 0,
    HALF_FLOAT_SCALE = 1,
    HALF_FLOAT_SLIDE = 4,
    HALF_FLOAT_TREMBLE = 5,
    HALF_FLOAT_APPROACH = 6,
    HALF_FLOAT_SPIN = 8,
    HALF_FLOAT_SHRINK = 9,
    HALF_FLOAT_KEPT_X = 10,
    HALF_FLOAT_KEPT_Y = 11,
    HALF_FLOAT_OPEN_X = 12,
    HALF_CLOSED = 0,
    HALF_OPENING = 1,
    HALF_OPEN = 2,
    HALF_SPIN_AWAY = 3,
    HALF_SPINNING = 4,
    HALF_HIDDEN = 5,
    HALF_BACK = 6,
    // Rising floor.
    FLOOR_WORK_TIMER = 0,
    FLOOR_FLOAT_SPEED = 4,
    FLOOR_WAIT = 0,
    FLOOR_SINKING = 1,
    FLOOR_SETTLED = 2,
    FLOOR_FALLING = 3,
    FLOOR_DELAY = 20,
    FLOOR_FADE_STEP = 15,
};

constexpr float HALF_Y = 80.0f, LEFT_X = 160.0f, RIGHT_X = 360.0f, HALF_SLIDE = 20.0f, SLIDE_STEP = 0.125f;
constexpr float PIVOT_Y = 330.0f, CENTRE_X = 320.0f, CENTRE_Y = 240.0f;
constexpr float FLOOR_START = 490.0f, FLOOR_REST = 420.0f, FLOOR_RISE = -5.0f;

// One side's spin-away.
struct SpinAway {
    int32_t step, delay;
    float approach, spin, shrink, pivot_x;
    float gone_x, gone_y;  // where it waits, off the screen
};
// Index 0 is the left half. With step 2 its ramp passes 150 on moving frame 76, and its alpha,
// losing 2 a frame from then on, is down to 1 after frame 202, so it vanishes on frame 203. The
// right half with step 1 starts to fade on frame 151 and vanishes on frame 405.
constexpr SpinAway spin_aways[2] = {
    {2, 10, 0.035f, -0.52f, 0.99f, 30.0f, 160.0f, -480.0f},
    {1, 20, 0.0155f, 0.37f, 0.992f, 90.0f, 480.0f, -720.0f},
};

// The drawers' ranges of the room's sub-layer children, and the first stereo
// depth from the depth base. Child 11 is drawn by none.
struct Band {
    int32_t first, end;  // end -1: to the last child
    int32_t depth;       // the drawer's, from the base
    float stereo;        // of its first child, from the base
};
// Stereo depth counts from the band's first child: children 12, 13 and 14 lie at 8, 10 and 12
// above the base. draw_band knows the back drawer by its band starting at child 0.
constexpr Band bands[3] = {{0, 11, 0, -25.0f}, {12, 15, 2, 8.0f}, {15, -1, 10, 14.0f}};

// A pool of one tile-layer window over the whole main layer of the room. A
// missing room leaves the window empty.
SubSlotPool* room_pool(Task* t, int n)
{
    t->ptrs[PTR_ROOM] = guardian8_map_room(n);
    SubSlotPool* pool = task_subslot_pool_create(1);
    guardian8_room_window(pool, n);
    return pool;
}

SubSlot* window_of(const Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[PTR_POOL]);
    return pool && pool->count > 0 && pool->slots[0].active ? &pool->slots[0] : nullptr;
}

// The window's children (one per plane of every layer); null without any.
const SubSlotPool* children_of(const Task* t)
{
    const SubSlot* w = window_of(t);
    return w ? static_cast<const SubSlotPool*>(w->ptrs[TILELAYER_PTR_CHUNKS]) : nullptr;
}

bool has_tiles(const SubSlot& chunk)
{
    int32_t tiles = 0;
    for (int k = 0; k < 3; k++)
        tiles += chunk.vars[CHUNK_VAR_COUNT_FIRST + k].i;
    return chunk.active && tiles > 0;
}

// Children first..end-1 (end -1: all) with tiles, through the current matrix,
// each at its stereo depth from `stereo` up by 2.
void draw_children(Task* t, const SubSlotPool* children, int32_t first, int32_t end, float stereo,
                   const SpriteRecord& sprite, float x, float y)
{
    const int32_t count = children ? children->count : 0;
    const int32_t last = end < 0 || end > count ? count : end;
    // The chunk draw is given the task itself, so the stereo depth travels in its z; the drawer's
    // own value is put back after the loop.
    const float kept = t->z;
    for (int32_t i = first; i < last; i++) {
        SubSlot& chunk = children->slots[i];
        if (!has_tiles(chunk))
            continue;
        t->z = stereo + 2.0f * float(i - first);
        tilegfx_draw_chunk(&chunk, t, sprite, x, y, 0);
    }
    t->z = kept;
}

// The 20-pixel tile sprite on the area picture, opaque black corners.
void tile_sprite(Task* t)
{
    t->sprite.valid = 0;
    room_init_tile_sprite(&t->sprite, t->field_buf);
    t->sprite.width = t->sprite.height = float(TILE_PIXELS);
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
}

void common(Task* t)
{
    guardian8_child_start(t);
    t->queue_draw_fn = drawq_enqueue_self;
}

void set_depth(Task* t, int32_t offset)
{
    t->depth = object_depth_base + offset;
    t->z = float(t->depth);
}

// The middle and front drawers are owned by the back drawer, which holds the window and the sprite
// colours they share. The back drawer must not ask here, as its own owner is the controller.
Task* back_of(const Task* drawer)
{
    return guardian8_owner(drawer);
}

void draw_band(Task* t, const Band& band)
{
    Task* back = band.first == 0 ? t : back_of(t);
    if (!back)
        return;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    sprite_bind_texture(&t->sprite);
    // No turn and no scaling, set all the same: draw_children goes through the current matrix, and
    // a door half may have left its rotation there.
    math_set_rotation_scale_about(0.0f, 1.0f, 320.0f, 240.0f);
    const bool darkening = back->state != 0;
    if (darkening)
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    draw_children(t, children_of(back), band.first, band.end, float(object_depth_base) + band.stereo, back->sprite,
                  t->x - sx, t->y - sy);
    // The plain stage has to return before the next task draws, or that would be subtracted as
    // well.
    if (darkening)
        gx_set_texture_stage_preset(STAGE_TEXTURE);
}

void create_follower(Task* t, int band)
{
    common(t);
    set_depth(t, bands[band].depth);
    tile_sprite(t);
    t->update_fn = guardian8_scenery_follow_update;
}

// ---- door halves ----

int side_of(const Task* t)
{
    return t->ints[HALF_INT_SIDE] == 0 ? 0 : 1;
}

void set_half_colours(Task* t, uint8_t level, uint8_t alpha)
{
    sprite_set_colours(&t->sprite, level, level, level, alpha);
}

// Puts angle, scale, ramp, alpha and colours back to their resting values for a later return and
// clears both draw functions. The task lives on, idle in HALF_HIDDEN until its state is changed.
void vanish(Task* t, const SpinAway& s)
{
    t->floats[HALF_FLOAT_ANGLE] = 0.0f;
    t->work[HALF_WORK_TIMER] = 0;
    t->work[HALF_WORK_RAMP] = 0;
    t->floats[HALF_FLOAT_SCALE] = 1.0f;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->work[HALF_WORK_ALPHA] = 255;
    set_half_colours(t, 0, 255);
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->x = sx + s.gone_x;
    t->y = sy + s.gone_y;
    t->state = HALF_HIDDEN;
}

void opening(Task* t)
{
    // The tremble repeats over four frames as -1, 0, -2, 0 pixels and shifts the drawing, not y.
    const int32_t frame = ++t->work[HALF_WORK_TIMER];
    t->floats[HALF_FLOAT_TREMBLE] = frame % 4 == 1 ? -1.0f : frame % 4 == 3 ? -2.0f : 0.0f;
    float& slide = t->floats[HALF_FLOAT_SLIDE];
    slide += SLIDE_STEP;
    // The slide reaches exactly 20 on frame 160, with the left half gone from 160 to 140 and the
    // right one from 360 to 380. Frame 161 passes the limit and changes the state.
    if (slide <= HALF_SLIDE)
        t->x += side_of(t) == 0 ? -SLIDE_STEP : SLIDE_STEP;
    else
        t->state = HALF_OPEN;
}

void spinning(Task* t)
{
    const SpinAway& s = spin_aways[side_of(t)];
    if (t->work[HALF_WORK_TIMER] > 0) {
        t->work[HALF_WORK_TIMER]--;
        return;
    }
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    int32_t& ramp = t->work[HALF_WORK_RAMP];
    ramp += t->work[HALF_WORK_STEP];
    if (ramp > 255)
        ramp = 255;
    const float approach = t->floats[HALF_FLOAT_APPROACH];
    // Moves the turning point, not the corner, by a fixed share of the way left to the centre. An
    // open left half has it at 140 + 30 = 170, 150 short of 320, so the first step is 0.035 * 150
    // = 5.25 pixels and later ones shrink.
    t->x += approach * (CENTRE_X - (t->x - sx + s.pivot_x));
    t->y += approach * (CENTRE_Y - (t->y - sy + PIVOT_Y));
    int32_t& alpha = t->work[HALF_WORK_ALPHA];
    if (ramp > 150) {
        // Tested before the subtraction, so the alpha stays at 1 or more and cannot wrap in the
        // cast to uint8_t below.
        if (alpha <= t->work[HALF_WORK_STEP]) {
            vanish(t, s);
            return;
        }
        alpha -= t->work[HALF_WORK_STEP];
    }
    set_half_colours(t, uint8_t(ramp), uint8_t(alpha));
    float& angle = t->floats[HALF_FLOAT_ANGLE];
    angle += t->floats[HALF_FLOAT_SPIN];
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle >= 360.0f)
        angle -= 360.0f;
    t->floats[HALF_FLOAT_SCALE] *= t->floats[HALF_FLOAT_SHRINK];
}

// The delay starts to count in the next update. Alpha, angle and scale are not set here: they must
// already be at rest, as the create and vanish leave them.
void spin_away(Task* t)
{
    const SpinAway& s = spin_aways[side_of(t)];
    t->work[HALF_WORK_RAMP] = 0;
    t->work[HALF_WORK_STEP] = s.step;
    t->work[HALF_WORK_TIMER] = s.delay;
    t->floats[HALF_FLOAT_APPROACH] = s.approach;
    t->floats[HALF_FLOAT_SPIN] = s.spin;
    t->floats[HALF_FLOAT_SHRINK] = s.shrink;
    t->floats[HALF_FLOAT_KEPT_X] = t->x;
    t->floats[HALF_FLOAT_KEPT_Y] = t->y;
    t->state = HALF_SPINNING;
}

// Undoes vanish. x comes from the open place worked out at creation, since the half waits off the
// screen, and without the two draw functions it would stay unseen.
void come_back(Task* t)
{
    t->x = t->floats[HALF_FLOAT_OPEN_X];
    t->y = t->floats[HALF_FLOAT_KEPT_Y];
    t->floats[HALF_FLOAT_ANGLE] = 0.0f;
    t->floats[HALF_FLOAT_SCALE] = 1.0f;
    set_half_colours(t, 0, 255);
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian8_door_half_draw;
    t->state = HALF_OPEN;
}

// ---- rising floor ----

void let_go_of_player(Task* controller)
{
    Task* carrier = TaskRef(controller->ptrs[GUARDIAN8_PTR_CARRIER], controller->work[GUARDIAN8_WORK_CARRIER_SERIAL]).get();
    if (carrier)
        carrier->state = 1;
    controller->ptrs[GUARDIAN8_PTR_CARRIER] = nullptr;
}

}  // namespace

RoomMap* guardian8_map_room(int n)
{
    return boss_map && boss_map->rooms && n < boss_map->room_count ? &boss_map->rooms[n] : nullptr;
}

// Adds to the counts without clearing them, so the caller zeroes them first. Kind 0 is left out,
// and kinds 1 to 3 land in counts[0] to counts[2].
void guardian8_count_tile_kinds(const RoomMap* room, int32_t counts[3])
{
    if (!room || !room->layers)
        return;
    for (int l = 0; l < room->layer_count; l++) {
        const MapLayer& layer = room->layers[l];
        if (!layer.tiles)
            continue;
        const size_t n = size_t(layer.width) * layer.height * layer.depth;
        for (size_t i = 0; i < n; i++)
            if (const int kind = tile_kind(layer.tiles[i]))
                counts[kind - 1]++;
    }
}

// Sized to the main layer in pixels: with 20-pixel tiles, 32 by 24 gives 640 by 480. Without a
// valid main layer the size is 0 by 0, and the record is started all the same.
SubSlot* guardian8_room_window(SubSlotPool* pool, int n)
{
    const RoomMap* room = guardian8_map_room(n);
    const MapLayer* main =
        room && room->layers && room->main_layer < room->layer_count ? &room->layers[room->main_layer] : nullptr;
    return guardian8_room_record(pool, n, main ? float(main->width * TILE_PIXELS) : 0.0f,
                                 main ? float(main->height * TILE_PIXELS) : 0.0f);
}

SubSlot* guardian8_room_record(SubSlotPool* pool, int n, float width, float height)
{
    if (!pool)
        return nullptr;
    // The spawn position is global. It is zeroed for the record's init and restored afterwards, so
    // that a create running through here does not lose its own.
    const TaskSpawnPos spawn = task_spawn_pos;
    task_spawn_pos.x = task_spawn_pos.y = 0.0f;
    task_push_float(width);
    task_push_float(height);
    task_push_ptr(guardian8_map_room(n));
    SubSlot* record = task_subslot_start(pool, room_tilelayer_subslot_init);
    task_spawn_pos = spawn;
    return record;
}

// ---- scenery drawers ----

void guardian8_scenery_back_create(Task* t)
{
    common(t);
    set_depth(t, bands[0].depth);
    tile_sprite(t);
    t->ptrs[PTR_POOL] = room_pool(t, ROOM_SCENERY);
    t->update_fn = guardian8_scenery_back_update;
    t->draw_fn = guardian8_scenery_back_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
}

bool guardian8_scenery_back_update(Task* t)
{
    const Task* c = guardian8_owner(t);
    if (!c)
        return false;
    if (t->state == 0) {
        if (c->state == GUARDIAN8_TRANSFORM || c->state == GUARDIAN8_SECOND_FORM)
            t->state = 1;
        return true;
    }
    // 255 is hit exactly because 51 steps of 5 fill it, and the alpha reaches 0 on the same step.
    // A step that does not divide 255 would jump past this test and wrap the bytes.
    if (t->sprite.corner_colours[0][0] == 255)
        return false;
    for (auto& corner : t->sprite.corner_colours) {
        for (int ch = 0; ch < 3; ch++)
            corner[ch] = uint8_t(corner[ch] + SCENERY_FADE_STEP);
        corner[3] = uint8_t(corner[3] - SCENERY_FADE_STEP);
    }
    return true;
}

void guardian8_scenery_back_draw(Task* t)
{
    draw_band(t, bands[0]);
}

void guardian8_scenery_mid_create(Task* t)
{
    create_follower(t, 1);
    t->draw_fn = guardian8_scenery_mid_draw;
}

void guardian8_scenery_mid_draw(Task* t)
{
    draw_band(t, bands[1]);
}

void guardian8_scenery_front_create(Task* t)
{
    create_follower(t, 2);
    t->draw_fn = guardian8_scenery_front_draw;
}

void guardian8_scenery_front_draw(Task* t)
{
    draw_band(t, bands[2]);
}

// Ends a follower once the back drawer is gone, since the window and colours it draws with went
// with it.
bool guardian8_scenery_follow_update(Task* t)
{
    return back_of(t) != nullptr;
}

// ---- door halves ----

void guardian8_door_half_create(Task* t)
{
    common(t);
    const int side = side_of(t);
    set_depth(t, 1);
    t->layer = side + 1;
    tile_sprite(t);
    t->ptrs[PTR_POOL] = room_pool(t, ROOM_LEFT_HALF + side);
    t->update_fn = guardian8_door_half_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian8_door_half_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->y = sy + HALF_Y;
    t->x = sx + (side == 0 ? LEFT_X : RIGHT_X);
    t->floats[HALF_FLOAT_OPEN_X] = t->x + (side == 0 ? -HALF_SLIDE : HALF_SLIDE);
    for (int f : {HALF_FLOAT_ANGLE, HALF_FLOAT_SLIDE, HALF_FLOAT_TREMBLE, HALF_FLOAT_APPROACH})
        t->floats[f] = 0.0f;
    t->floats[HALF_FLOAT_SCALE] = 1.0f;
    t->work[HALF_WORK_TIMER] = 0;
    t->work[HALF_WORK_ALPHA] = 255;
}

// Opening, spin-away and back are entered by a write to the half's state from outside. Closed,
// open and hidden do nothing until then, and a state above HALF_BACK ends the half.
bool guardian8_door_half_update(Task* t)
{
    if (!guardian8_owner(t) || t->state > HALF_BACK)
        return false;
    switch (t->state) {
    case HALF_OPENING: opening(t); break;
    case HALF_SPIN_AWAY: spin_away(t); break;
    case HALF_SPINNING: spinning(t); break;
    case HALF_BACK: come_back(t); break;
    default: break;
    }
    return true;
}

void guardian8_door_half_draw(Task* t)
{
    const SpinAway& s = spin_aways[side_of(t)];
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const float tremble = t->floats[HALF_FLOAT_TREMBLE];
    const bool subtract = t->state > HALF_SPIN_AWAY;
    if (subtract)
        gx_set_texture_stage_preset(STAGE_SUBTRACT);
    sprite_bind_texture(&t->sprite);
    // The same turning point as in spinning, so the point that nears the centre is the one the
    // half turns and shrinks about. The tremble goes into the pivot and the tiles alike, which
    // keeps them together.
    math_set_rotation_scale_about(t->floats[HALF_FLOAT_ANGLE], t->floats[HALF_FLOAT_SCALE], t->x - sx + s.pivot_x,
                                  t->y - sy + tremble + PIVOT_Y);
    const float kept = t->z;
    // Full alpha gives the base plus 1; at alpha 1 it is 254 / 8 = 31.75 lower, so z falls as the
    // half fades.
    t->z = float(t->work[HALF_WORK_ALPHA] - 255) * 0.125f + float(object_depth_base + 1);
    const SubSlotPool* children = children_of(t);
    for (int32_t i = 0; children && i < children->count; i++)
        if (has_tiles(children->slots[i]))
            tilegfx_draw_chunk(&children->slots[i], t, t->sprite, t->x - sx, t->y - sy + tremble, 0);
    t->z = kept;
    if (subtract)
        gx_set_texture_stage_preset(STAGE_TEXTURE);
}

// ---- rising floor ----

void guardian8_floor_create(Task* t)
{
    common(t);
    t->sprite.valid = 0;
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    sprite_init_on_field_texture(&t->sprite);
    set_depth(t, 2);
    t->layer = 0;
    t->work[FLOOR_WORK_TIMER] = 0;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->x = sx;
    t->y = sy + FLOOR_START;
    t->ptrs[PTR_POOL] = room_pool(t, ROOM_FLOOR);
    t->floats[FLOOR_FLOAT_SPEED] = FLOOR_RISE;
    t->update_fn = guardian8_floor_update;
    t->draw_fn = guardian8_floor_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
}

bool guardian8_floor_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    float& speed = t->floats[FLOOR_FLOAT_SPEED];
    switch (t->state) {
    case FLOOR_WAIT:
        if (t->work[FLOOR_WORK_TIMER] < FLOOR_DELAY) {
            t->work[FLOOR_WORK_TIMER]++;
            return true;
        }
        // Slowed by 0.125 a frame from -5, the rise takes 33 frames and ends at speed -0.875 with
        // the floor near 395, some 25 pixels above its rest height, so that it can settle down
        // onto it.
        speed += 0.125f;
        t->y += speed;
        if (speed > -1.0f)
            t->state = FLOOR_SINKING;
        return true;
    case FLOOR_SINKING: {
        // The speed is still negative on entry, so the floor climbs on to 392.5 before it turns
        // and sinks at no more than 1 pixel a frame.
        speed += 0.125f;
        if (speed > 1.0f)
            speed = 1.0f;
        float sx, sy;
        guardian8_screen_base(t, sx, sy);
        t->y += speed;
        // The overshoot is cut off by snapping to the rest height. The carrier is released here
        // because this branch runs once, on the way into the settled state.
        if (t->y - sy > FLOOR_REST) {
            t->y = sy + FLOOR_REST;
            speed = 0.0f;
            t->state = FLOOR_SETTLED;
            let_go_of_player(c);
        }
        return true;
    }
    case FLOOR_SETTLED:
        if (c->state > GUARDIAN8_SECOND_FORM)
            t->state = FLOOR_FALLING;
        return true;
    default:
        // The fall starts from rest, so passing speed 2 takes about 80 frames and 81 pixels; from
        // there the alpha loses 15 a frame and is gone in 17.
        speed += 0.025f;
        t->y += speed;
        if (speed > 2.0f) {
            for (auto& corner : t->sprite.corner_colours)
                corner[3] = uint8_t(corner[3] < FLOOR_FADE_STEP ? 0 : corner[3] - FLOOR_FADE_STEP);
            if (t->sprite.corner_colours[0][3] == 0)
                return false;
        }
        return true;
    }
}

void guardian8_floor_draw(Task* t)
{
    if (SubSlot* w = window_of(t))
        tilegfx_draw_chunks_transformed(w, t, &t->sprite, false, 0.0f, 0.0f, 0.0f, 1.0f, 0);
}
