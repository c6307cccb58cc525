/*
 * Moves a gate between shut and open as a flag condition asks, stepping its picture and rewriting
 * its cells in the dynamic collision grid. Creation puts it straight into the state the condition
 * calls for. After that the update reads the condition only at rest, and while moving it calls
 * gate_step until that reports the finishing step. Actions, grid cells and effects all change at
 * that one moment, so a half-moved gate still blocks or passes as it did before.
 */
#include "gimmicks/tile_gate.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "data/mapfile.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "render/view.h"

namespace {

// The A_ values are both action numbers and ptrs slots, since creation stores the first four
// actions in order.
enum : int {
    P_HEIGHT = 1,
    P_PICTURE = 2,
    P_TEXEL_X = 4,
    P_TEXEL_Y = 5,
    W_COUNT = 0,
    W_STEP = 1,
    W_ACTIONS = 2,
    W_ROWS = 3,
    F_TEXEL_X = 0,
    F_TEXEL_Y = 1,
    F_HEIGHT = 2,
    F_SCREEN_X = 3,
    F_SCREEN_Y = 4,
    GATE_ACTIONS = 4,
    A_CONDITION = 0,
    A_OPENED = 1,
    A_CLOSED = 2,
    A_OPENED_TOO = 3,
};

constexpr int32_t GATE_STEP_FRAMES = 2;  // a step once the count passes it
// The grid is twice as fine as the 20 pixel cell: a gate 3 cells high is 60 pixels tall and fills
// 2 columns by 6 rows.
constexpr int32_t GATE_COLUMNS = 2;
constexpr uint8_t GATE_SOLID = 0x80;
constexpr float CELL = 20.0f;
constexpr int32_t SOUND_PRIORITY = 15;
constexpr uint8_t DUST_GREY = 127;
constexpr int32_t DUST_CLASS = 1;

const PlacementFlagOp* gate_action(const Task* t, int i)
{
    return static_cast<const PlacementFlagOp*>(t->ptrs[i]);
}

// Depth and z must change together, as the quad is drawn at z.
void gate_set_depth(Task* t, int32_t above_base)
{
    t->depth = object_depth_base + above_base;
    t->z = float(int16_t(t->depth));
}

// Opening and closing fill the same rectangle, taken from the position stored at creation, so what
// one writes the other fully replaces.
void gate_fill_cells(const Task* t, uint8_t value)
{
    coll_dyngrid_fill(t->floats[F_SCREEN_X], t->floats[F_SCREEN_Y], GATE_COLUMNS, t->work[W_ROWS], value);
}

void gate_init_picture(Task* t)
{
    const int32_t source = t->ints[P_PICTURE];
    if (source == 0 || source == 1) {
        room_init_tile_sprite(&t->sprite, t->field_buf);
        t->sprite.width = CELL;
        t->sprite.height = CELL;
    } else if (source == 2 || source == 3) {
        room_init_tile_sprite2(&t->sprite, t->field_buf);
    } else {
        sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ENEMY);
    }
}

// One frame of a movement: the picture steps every third frame; true at the
// finishing step.
bool gate_step(Task* t)
{
    // With a step of 2 every third call acts. Opening shows pictures 1, 2 and 3 on calls 3, 6 and
    // 9 and finishes on call 12.
    int32_t& count = t->work[W_COUNT];
    if (++count <= t->work[W_STEP])
        return false;
    count = 0;
    uint16_t& picture = t->anim_seq;
    if (t->state == GIM_GATE_OPENING) {
        // Tested before the picture advances, so the last picture stands for three frames before
        // the movement counts as finished.
        if (picture == GIM_GATE_PICTURE_OPEN)
            return true;
        picture++;
        // The depth changes on the second picture step both ways: on reaching 2 when opening and 1
        // when closing.
        if (picture == 2)
            gate_set_depth(t, GIM_GATE_OPEN_DEPTH);
    } else {
        if (picture == 0)
            return true;
        picture--;
        if (picture == 1)
            gate_set_depth(t, GIM_GATE_SHUT_DEPTH);
    }
    return false;
}

}  // namespace

void gim_tile_gate_create(Task* t)
{
    t->update_fn = gim_tile_gate_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = gim_tile_gate_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->orient = 0;
    gate_init_picture(t);
    const int32_t height = t->ints[P_HEIGHT];
    t->work[W_COUNT] = 0;
    t->work[W_STEP] = GATE_STEP_FRAMES;
    t->work[W_ACTIONS] = flag_action_count(t);
    t->work[W_ROWS] = 2 * height;
    t->floats[F_TEXEL_X] = float(t->ints[P_TEXEL_X]);
    t->floats[F_TEXEL_Y] = float(t->ints[P_TEXEL_Y]);
    t->floats[F_HEIGHT] = CELL * float(height);
    // The grid fill takes a position within one 640 by 480 screen, not one in the room.
    t->floats[F_SCREEN_X] = float(gim_screen_part(t->x, 640));
    t->floats[F_SCREEN_Y] = float(gim_screen_part(t->y, 480));
    for (int i = 0; i < GATE_ACTIONS; i++)
        t->ptrs[i] = const_cast<PlacementFlagOp*>(flag_action_at(t, i));
    // Shut is the default; the condition below may replace it.
    t->state = GIM_GATE_CLOSED;
    t->anim_seq = 0;
    gate_set_depth(t, GIM_GATE_SHUT_DEPTH);
    // Without actions the gate has nothing to follow: its first update ends it.
    if (t->work[W_ACTIONS] == 0)
        return;
    // Placed in the state its condition asks for, without effect or actions.
    if (flag_holds(gate_action(t, A_CONDITION))) {
        t->state = GIM_GATE_OPEN;
        t->anim_seq = GIM_GATE_PICTURE_OPEN;
        gate_set_depth(t, GIM_GATE_OPEN_DEPTH);
        // Written even for an open gate, so the cells do not depend on what the grid held before.
        gate_fill_cells(t, 0);
    } else {
        gate_fill_cells(t, GATE_SOLID);
    }
}

bool gim_tile_gate_update(Task* t)
{
    // Must come before the slam below, whose box subtracts the scroll this refreshes.
    obj_refresh_scroll(t);
    if (t->work[W_ACTIONS] == 0)
        return false;
    switch (t->state) {
    case GIM_GATE_CLOSED:
        if (flag_holds(gate_action(t, A_CONDITION))) {
            t->state = GIM_GATE_OPENING;
            // Each movement starts from a zero count, so its first picture change comes on the
            // third update after this one.
            t->work[W_COUNT] = 0;
        }
        break;
    case GIM_GATE_OPEN:
        // The condition failing is what closes the gate; there is no separate closing flag.
        if (!flag_holds(gate_action(t, A_CONDITION))) {
            t->state = GIM_GATE_CLOSING;
            t->work[W_COUNT] = 0;
        }
        break;
    case GIM_GATE_OPENING:
        if (gate_step(t)) {
            t->state = GIM_GATE_OPEN;
            flag_apply(gate_action(t, A_OPENED));
            flag_apply(gate_action(t, A_OPENED_TOO));
            // The way becomes free only now, after both opening actions are applied.
            gate_fill_cells(t, 0);
            gim_tile_gate_effect(t);
        }
        break;
    default:
        if (gate_step(t)) {
            t->state = GIM_GATE_CLOSED;
            flag_apply(gate_action(t, A_CLOSED));
            gate_fill_cells(t, GATE_SOLID);
            // What stands in the gate as it slams shut is struck, in this frame only.
            hitbox_add(0, t, t->x - t->draw_x, t->y - t->draw_y, CELL, t->floats[F_HEIGHT], GIM_GATE_STRIKE,
                       HITBOX_BLOCKABLE_SHOT);
            gim_tile_gate_effect(t);
        }
        break;
    }
    return true;
}

void gim_tile_gate_effect(Task* t)
{
    for (int32_t i = 0; i < t->ints[P_HEIGHT]; i++) {
        // Sixteen positional arguments of the burst particle; the eighth varies at random so that
        // the bursts differ.
        for (int32_t v : {0, 0, 1, 0, 0, 0, 5, 10 + rng_below(20), 60, 200, 80, 100, 2, 0, 0, 10})
            task_push_int(v);
        // One burst at the centre of each cell: for a height of 3, at 10, 30 and 50 pixels below
        // the top.
        gim_spawn_child(t->list, t->view, t->x + 10.0f, t->y + 10.0f + CELL * float(i), fx_burst_particle_create);
    }
    fx_spawn_dust_cloud(t->list, t->view, DUST_CLASS, t->x, t->y, CELL, t->floats[F_HEIGHT], DUST_GREY, DUST_GREY,
                        DUST_GREY);
    se_play(GIM_GATE_SOUND, SOUND_PRIORITY);
}

void gim_tile_gate_draw(Task* t)
{
    obj_prepare_draw(t);
    const float h = t->floats[F_HEIGHT];
    // The pictures lie side by side, 20 texels apart: with p4 at 100, picture 3 is read from texel
    // 160.
    sprite_set_uv_rect(&t->sprite, t->floats[F_TEXEL_X] + CELL * float(t->anim_seq), t->floats[F_TEXEL_Y], CELL, h);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
