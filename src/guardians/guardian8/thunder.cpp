// The thunder tunnel behind the final guardian's third form: flash rings, each a
// copy of the glowing tiles of the guardian map's rooms 4 and 5, that grow
// toward the viewer and fade, a new one every 6 frames and then the grown-out
// ones recycled. While the form sways to one side every tenth ring carries a
// lightning strike in a column on the other side, which hurts only while its
// ring passes the arena's plane.
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/mapfile.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/phase_effects.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/tilegfx.h"

namespace {

enum : int32_t {
    THUNDER_SET = 262,  // "b08-3_thunder"
    ROOM_FAR = 4,
    ROOM_NEAR = 5,
    STRIKE_PERIOD = 10,
    TICK_FRAMES = 5,  // acts on the frame after the count reaches it
    NEAR_DEPTH = 7,
    STRIKE_PARTS = 4,
    BLEND_ADD = 4,
    STAGE_TEXTURE = 2,
    STAGE_SUBTRACT = 4,
    SE_CRACK = 49,
    SE_ROLL = 78,
    STRIKE_ATTRIBUTE = 8,
    ALPHA_STEP = 5,
    COLOUR_STEP = 3,
};

constexpr float GROWTH = 0.01f, CREATED_SCALE = 0.25f, START_SCALE = 0.15f;
constexpr float SOUND_SCALE = 0.7f, NEAR_SCALE = 1.2f, GONE_SCALE = 1.75f, DEPTH_PER_SCALE = 55.0f;
constexpr float PLANE_LOW = 0.98f, PLANE_HIGH = 1.02f;
constexpr float EASE = 0.0055f, MIDDLE_X = 320.0f;
// The box starts 10 right of the stored column, which is itself 30 left of the table's: column 580
// is stored as 550 and its box is registered at x 560.
constexpr float COLUMN_TO_BOX = 10.0f, COLUMN_OFFSET = 30.0f, BOX_W = 39.0f, BOX_H = 480.0f;
constexpr float FAR_ROOM_Y = 420.0f, NEAR_ROOM_Y = 40.0f;

// The strike columns by the strike count mod 6: aiming left of the middle (the
// form moving left) the first, else the second.
struct Column {
    float left_aim, right_aim;
};
constexpr Column columns[6] = {{580.0f, 60.0f},  {480.0f, 160.0f}, {580.0f, 60.0f},
                               {530.0f, 110.0f}, {480.0f, 160.0f}, {530.0f, 110.0f}};

// Null stands for a missing room, a room without layers and a main layer index out of range alike,
// so callers need one test.
const MapLayer* main_layer(const RoomMap* room)
{
    return room && room->layers && room->main_layer < room->layer_count ? &room->layers[room->main_layer] : nullptr;
}

Task* thunder_of(const Task* ring)
{
    // The pointer is used together with the serial saved beside it, so a tunnel that has ended
    // comes back as null.
    return TaskRef(ring->ptrs[0], ring->work[GUARDIAN8_CHILD_WORK_SERIAL]).get();
}

Task* waiting_ring(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN8_THUNDER_PTR_WAITING], t->work[GUARDIAN8_THUNDER_WORK_WAITING_SERIAL]).get();
}

void set_waiting(Task* t, Task* ring)
{
    // Pointer and serial change together. There is room for one ring: another handed in before
    // this one is taken up would replace it.
    t->ptrs[GUARDIAN8_THUNDER_PTR_WAITING] = ring;
    t->work[GUARDIAN8_THUNDER_WORK_WAITING_SERIAL] = ring ? int32_t(ring->serial) : 0;
}

// The waiting ring starts again; false when none waits.
bool restart_waiting(Task* t)
{
    Task* ring = waiting_ring(t);
    // Emptied before the test, so that a reference to an ended ring is dropped too. The restarted
    // ring is set up by its own next update, through start_ring.
    set_waiting(t, nullptr);
    if (!ring)
        return false;
    ring->state = GUARDIAN8_RING_START;
    return true;
}

AnimInstance* model_of(const Task* ring)
{
    return static_cast<AnimInstance*>(ring->ptrs[GUARDIAN8_RING_PTR_MODEL]);
}

// Counts to 5; true on the frame after, with the count back at 0.
bool tick(Task* t)
{
    int32_t& frames = t->work[GUARDIAN8_THUNDER_WORK_FRAMES];
    if (frames < TICK_FRAMES) {
        frames++;
        return false;
    }
    frames = 0;
    return true;
}

// Whether this ring, started now, carries a strike; it picks the column.
void arm(Task* ring, Task* thunder)
{
    // A recycled ring still has the flag of its last run, so it is cleared ahead of the early
    // returns.
    ring->work[GUARDIAN8_RING_WORK_STRIKE] = 0;
    const float target = thunder->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X];
    // An exact comparison: the target counts as the middle when it is this very constant, as
    // guardian8_thunder_create sets it. Rings started then leave the sideways count as it stands.
    if (target == MIDDLE_X)
        return;
    const int32_t sideways = ++thunder->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS];
    const int32_t period = thunder->work[GUARDIAN8_THUNDER_WORK_PERIOD];
    // With the period of 10, rings 1, 11 and 21 of the sideways count strike. A remainder of 1
    // needs a period of at least 2; the first test keeps zero out of the division.
    if (period < 1 || sideways % period != 1)
        return;
    int32_t& strikes = thunder->work[GUARDIAN8_THUNDER_WORK_STRIKES];
    // The second remainder brings a negative count into 0..5 as well: -1 gives 5.
    const Column& c = columns[((strikes % 6) + 6) % 6];
    // For the first strike a target of 200 picks column 580, and a target of 440 picks column 60.
    const float column = target <= MIDDLE_X ? c.left_aim : c.right_aim;
    strikes++;
    ring->floats[GUARDIAN8_RING_FLOAT_COLUMN] = column - COLUMN_OFFSET;
    ring->work[GUARDIAN8_RING_WORK_STRIKE] = 1;
    if (AnimInstance* m = model_of(ring)) {
        // Back to the first key, or a recycled ring would go on from where its last strike
        // stopped.
        anim_set_sequence(0, m, 0);
        anim_tween_next_key(m, 1.0f);
    }
    ring->work[GUARDIAN8_RING_WORK_SOUNDS] = 1;
    // Maps 0..640 across the view to 0..127, from the column before its offset: 580 gives 115 and
    // 60 gives 11.
    ring->work[GUARDIAN8_RING_WORK_PAN] = int32_t(column * 127.0f / 640.0f);
}

void start_ring(Task* ring, Task* thunder)
{
    // grow takes both callbacks away from a grown-out ring, so each start puts them back. Colours,
    // depth, layer and scale are reset here for the same reason.
    ring->queue_draw_fn = drawq_enqueue_layered;
    ring->draw_fn = guardian8_thunder_ring_draw;
    sprite_set_colours(&ring->sprite, 255, 255, 255, 0);
    ring->depth = object_depth_base + 1;
    ring->layer = 0;
    ring->z = float(ring->depth);
    ring->state = GUARDIAN8_RING_GROWING;
    ring->floats[GUARDIAN8_RING_FLOAT_SCALE] = START_SCALE;
    arm(ring, thunder);
}

// The ring grows, brightens and comes nearer; false once it has grown out with
// the tunnel stopping.
bool grow(Task* ring, Task* thunder)
{
    if (ring->work[GUARDIAN8_RING_WORK_STRIKE]) {
        AnimInstance* m = model_of(ring);
        if (m && anim_tween_step(m))
            anim_tween_next_key(m, 1.0f);
        // The sounds lead the strike: from scale 0.70 to 0.98, where it begins to hurt, is about
        // 28 frames at 0.01 a frame. Clearing the flag plays them once a start.
        if (ring->floats[GUARDIAN8_RING_FLOAT_SCALE] > SOUND_SCALE && ring->work[GUARDIAN8_RING_WORK_SOUNDS]) {
            const int pan = ring->work[GUARDIAN8_RING_WORK_PAN];
            se_play_ex(SE_CRACK, pan, 16, 110, -300);
            se_play_ex(SE_ROLL, pan, 17, 127, -600);
            ring->work[GUARDIAN8_RING_WORK_SOUNDS] = 0;
        }
    }
    // At the same depth an older ring has the higher layer: two started six frames apart differ by
    // 12.
    ring->layer += 2;
    float& scale = ring->floats[GUARDIAN8_RING_FLOAT_SCALE];
    scale += ring->floats[GUARDIAN8_RING_FLOAT_GROWTH];
    uint8_t(&c)[4][4] = ring->sprite.corner_colours;
    // Corner 0 stands for all four, which are written alike. From 0 the alpha reaches 255 in 51
    // frames.
    if (c[0][3] < 255) {
        const int a = c[0][3] + ALPHA_STEP;
        for (auto& corner : c)
            corner[3] = uint8_t(a > 255 ? 255 : a);
    }
    if (c[0][0] > COLOUR_STEP)
        for (auto& corner : c)
            for (int k = 0; k < 3; k++)
                corner[k] = uint8_t(corner[k] - COLOUR_STEP);
    // After 84 steps of 3 the colours have come from 255 down to 3, and this makes them black in
    // the same frame. The lower bound skips the call once they are black.
    if (c[0][0] >= 1 && c[0][0] <= COLOUR_STEP)
        sprite_set_colours(&ring->sprite, 0, 0, 0, 255);
    const int32_t near = object_depth_base + NEAR_DEPTH;
    // At scale 0.7 the ring lies 27.5 below the near depth, at 1.2 exactly on it and beyond that
    // above it. The depth field does not slide: it changes once, when the scale passes 1.2.
    ring->z = float(near) - (NEAR_SCALE - scale) * DEPTH_PER_SCALE;
    if (scale <= NEAR_SCALE)
        return true;
    if (scale <= GONE_SCALE) {
        ring->depth = near;
        return true;
    }
    // The ring is no longer drawn, but its update goes on, so a waiting ring still counts itself
    // for the tunnel.
    ring->queue_draw_fn = nullptr;
    ring->draw_fn = nullptr;
    if (thunder->state > GUARDIAN8_THUNDER_RECYCLING)
        return false;
    set_waiting(thunder, ring);
    ring->state = GUARDIAN8_RING_WAITING;
    return true;
}

// The strike's parts with a pose, at most four.
uint32_t strike_parts(const AnimInstance* m)
{
    if (!m || !m->parts)
        return 0;
    const uint32_t parts = anim_current_part_count(m);
    uint32_t n = 0;
    // The draw sizes its batch with this count, so its loop must keep the same limit and the same
    // pose test.
    for (uint32_t i = 0; i < STRIKE_PARTS && i < parts; i++)
        n += m->parts[i].pose != nullptr;
    return n;
}

}  // namespace

void guardian8_thunder_create(Task* t)
{
    guardian8_child_start(t);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 1;
    t->z = float(t->depth);
    t->layer = 0;
    guardian8_screen_base(t, t->x, t->y);
    t->work[GUARDIAN8_THUNDER_WORK_FRAMES] = 0;
    t->floats[0] = 0.0f;
    t->floats[1] = 1.0f;
    t->update_fn = guardian8_thunder_update;
    // Rooms 4 and 5 of the guardian map: a room the map lacks adds no size, no
    // tiles and no glow.
    RoomMap* rooms[2] = {guardian8_map_room(ROOM_FAR), guardian8_map_room(ROOM_NEAR)};
    // Both rooms add to the same counts, because the draw fills one batch from both. They are
    // taken once, so the rooms' tiles must stay as they are while the tunnel lives.
    int32_t counts[3] = {0, 0, 0};
    for (int i = 0; i < 2; i++) {
        t->ptrs[GUARDIAN8_THUNDER_PTR_ROOM4 + i] = rooms[i];
        const MapLayer* main = main_layer(rooms[i]);
        t->floats[GUARDIAN8_THUNDER_FLOAT_ROOM4_W + 2 * i] = main ? float(main->width * TILE_PIXELS) : 0.0f;
        t->floats[GUARDIAN8_THUNDER_FLOAT_ROOM4_W + 2 * i + 1] = main ? float(main->height * TILE_PIXELS) : 0.0f;
        guardian8_count_tile_kinds(rooms[i], counts);
    }
    for (int k = 0; k < 3; k++)
        t->work[GUARDIAN8_THUNDER_WORK_GLOW_TILES + k] = counts[k];
    set_waiting(t, nullptr);
    t->work[GUARDIAN8_THUNDER_WORK_SIDEWAYS] = 0;
    t->work[GUARDIAN8_THUNDER_WORK_PERIOD] = STRIKE_PERIOD;
    t->work[GUARDIAN8_THUNDER_WORK_STRIKES] = 0;
    t->work[GUARDIAN8_THUNDER_WORK_RINGS] = 0;
    t->floats[GUARDIAN8_THUNDER_FLOAT_CENTRE_X] = MIDDLE_X;
    t->floats[GUARDIAN8_THUNDER_FLOAT_CENTRE_Y] = 40.0f;
    t->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_X] = MIDDLE_X;
    t->floats[GUARDIAN8_THUNDER_FLOAT_TARGET_Y] = 340.0f;
}

bool guardian8_thunder_update(Task* t)
{
    Task* c = guardian8_owner(t);
    if (!c)
        return false;
    float* f = t->floats;
    // Each frame covers 0.0055 of the distance left, so the steps shrink: the centre's y, going
    // from 40 to 340, first moves by 1.65.
    f[GUARDIAN8_THUNDER_FLOAT_CENTRE_X] +=
        (f[GUARDIAN8_THUNDER_FLOAT_TARGET_X] - f[GUARDIAN8_THUNDER_FLOAT_CENTRE_X]) * EASE;
    f[GUARDIAN8_THUNDER_FLOAT_CENTRE_Y] +=
        (f[GUARDIAN8_THUNDER_FLOAT_TARGET_Y] - f[GUARDIAN8_THUNDER_FLOAT_CENTRE_Y]) * EASE;
    bool keep = true;
    switch (t->state) {
    case GUARDIAN8_THUNDER_MAKING:
        if (!tick(t))
            break;
        if (restart_waiting(t)) {
            t->state = GUARDIAN8_THUNDER_RECYCLING;
        } else {
            // The spawn point and the pushed values are what the new ring is made with, so they
            // must come before slot_spawn. The pointer becomes the ring's ptrs[0], its link to the
            // tunnel.
            world_spawn_at(0.0f, 0.0f);
            task_push_int(c->ints[GUARDIAN8_INT_SHOT_DAMAGE]);
            task_push_float(GROWTH);
            task_push_ptr(t);
            slot_spawn(int16_t(t->list + 1), guardian8_thunder_ring_create);
        }
        break;
    case GUARDIAN8_THUNDER_RECYCLING:
        // Unlike tick, the count stays at 5 while no ring waits, so a late one is restarted as
        // soon as it is there.
        if (t->work[GUARDIAN8_THUNDER_WORK_FRAMES] < TICK_FRAMES)
            t->work[GUARDIAN8_THUNDER_WORK_FRAMES]++;
        else if (restart_waiting(t))
            t->work[GUARDIAN8_THUNDER_WORK_FRAMES] = 0;
        break;
    default:
        // The rings have counted themselves in their own updates since the last call, so the count
        // is read here before it is zeroed below.
        keep = t->work[GUARDIAN8_THUNDER_WORK_RINGS] > 0;
        break;
    }
    t->work[GUARDIAN8_THUNDER_WORK_RINGS] = 0;
    return keep;
}

void guardian8_thunder_ring_create(Task* t)
{
    guardian8_child_start(t);
    AnimInstance* m = anim_create(THUNDER_SET);
    t->ptrs[GUARDIAN8_RING_PTR_MODEL] = m;
    if (m)
        anim_set_sequence(0, m, 0);
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 1;
    t->z = float(t->depth);
    t->layer = 0;
    t->work[0] = 0;
    t->floats[GUARDIAN8_RING_FLOAT_SCALE] = CREATED_SCALE;
    // A new ring goes through start_ring on its first update just as a recycled one does, which
    // also replaces the scale set above with 0.15.
    t->state = GUARDIAN8_RING_START;
    t->floats[GUARDIAN8_RING_FLOAT_COLUMN] = 0.0f;
    t->work[GUARDIAN8_RING_WORK_STRIKE] = t->work[GUARDIAN8_RING_WORK_SOUNDS] = t->work[GUARDIAN8_RING_WORK_PAN] = 0;
    t->update_fn = guardian8_thunder_ring_update;
    t->post_update_fn = guardian8_thunder_ring_post_update;
    t->destroy_fn = obj_destroy_free_anim_p1;
    guardian8_screen_base(t, t->x, t->y);
    sprite_set_colours(&t->sprite, 255, 255, 255, 0);
}

bool guardian8_thunder_ring_update(Task* t)
{
    Task* thunder = thunder_of(t);
    if (!thunder) {
        t->ptrs[0] = nullptr;
        return false;
    }
    // A ring still waiting when the tunnel stops is never started again: it
    // ends, so that the tunnel can.
    if (t->state == GUARDIAN8_RING_WAITING && thunder->state > GUARDIAN8_THUNDER_RECYCLING)
        return false;
    thunder->work[GUARDIAN8_THUNDER_WORK_RINGS]++;
    switch (t->state) {
    case GUARDIAN8_RING_START:
        start_ring(t, thunder);
        return true;
    case GUARDIAN8_RING_GROWING:
        return grow(t, thunder);
    default:
        return true;
    }
}

void guardian8_thunder_ring_post_update(Task* t)
{
    const float scale = t->floats[GUARDIAN8_RING_FLOAT_SCALE];
    // At 0.01 a frame the ring spends about three frames between the bounds. At scale 1 the draw
    // leaves points where they are, so the stored column is then also where the strike is seen.
    if (t->state != GUARDIAN8_RING_GROWING || !t->work[GUARDIAN8_RING_WORK_STRIKE] || scale <= PLANE_LOW ||
        scale >= PLANE_HIGH)
        return;
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[GUARDIAN8_RING_INT_DAMAGE],
                    t->floats[GUARDIAN8_RING_FLOAT_COLUMN] + COLUMN_TO_BOX, 0.0f, BOX_W, BOX_H, t, 0,
                    STRIKE_ATTRIBUTE, 0);
}

void guardian8_thunder_ring_draw(Task* t)
{
    const Task* thunder = thunder_of(t);
    if (!thunder || t->sprite.valid == 0)
        return;
    // The centre's y is read from the tunnel at each draw, so rings already on their way shift
    // along with it.
    math_set_rotation_scale_about(0.0f, t->floats[GUARDIAN8_RING_FLOAT_SCALE], MIDDLE_X,
                                  thunder->floats[GUARDIAN8_THUNDER_FLOAT_CENTRE_Y]);
    t->sprite.width = t->sprite.height = float(TILE_PIXELS);
    sprite_bind_texture(&t->sprite);
    gx_set_texture_stage_preset(STAGE_SUBTRACT);
    const int32_t glow = thunder->work[GUARDIAN8_THUNDER_WORK_GLOW_TILES];
    if (glow > 0) {
        gx_set_blend_preset(BLEND_ADD);
        gx_begin(GX_QUADS, uint32_t(glow) * 4u);
        // Goes with ROOM5 - i below: room 5 is drawn at y 40, then room 4 at 420. The two pointer
        // slots must stay next to each other.
        const float ys[2] = {NEAR_ROOM_Y, FAR_ROOM_Y};
        for (int i = 0; i < 2; i++) {
            const RoomMap* room = static_cast<const RoomMap*>(thunder->ptrs[GUARDIAN8_THUNDER_PTR_ROOM5 - i]);
            if (!room || !room->layers)
                continue;
            // The signed index lets the countdown end at -1, also for a room with no layers.
            for (int l = int(room->layer_count) - 1; l >= 0; l--)
                guardian8_draw_glow_tiles(t, 0.0f, ys[i], &room->layers[l]);
        }
        gx_end();
    }
    const AnimInstance* m = model_of(t);
    const uint32_t parts = t->work[GUARDIAN8_RING_WORK_STRIKE] ? strike_parts(m) : 0;
    if (parts > 0) {
        gx_set_blend_preset(BLEND_ADD);
        gx_begin(GX_QUADS, parts * 4u);
        const uint8_t alpha = t->sprite.corner_colours[0][3];
        for (uint32_t i = 0; i < STRIKE_PARTS && i < anim_current_part_count(m); i++) {
            const AnimPartState& p = m->parts[i];
            if (!p.pose)
                continue;
            const AnimCell* cell = p.pose->cell;
            sprite_set_uv_rect(&t->sprite, cell->x, cell->y, cell->width, cell->height);
            const uint16_t flip = (p.pose->flags & ANIM_POSE_MIRRORED) ? SPRITE_MIRROR : 0;
            // A part's position is its centre, so half the cell is taken off to get the quad's
            // corner.
            sprite_emit_quad_transformed(&t->sprite, t->floats[GUARDIAN8_RING_FLOAT_COLUMN] + p.x - cell->width / 2.0f,
                                         p.y - cell->height / 2.0f, t->z, alpha, flip);
        }
        gx_end();
    }
    gx_set_texture_factor(0);
    gx_set_texture_stage_preset(STAGE_TEXTURE);
}
