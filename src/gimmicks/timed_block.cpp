/*
 * Runs a block of solid cells that opens after a trigger, stays open for a time and closes again.
 * One of two trigger functions, chosen at creation, moves the state from armed to triggered and
 * later from closed back to armed; the update does the rest, from triggered through opening, open
 * and closing to closed. The cells are written only at the first update and when the block opens
 * or has closed, so collision follows the state and not the picture. One counter in work serves
 * both the picture steps and the open time, and must be 0 when a state that uses it begins.
 */
#include "gimmicks/timed_block.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

enum : int {
    P_MODE = 0,
    P_DELAY = 1,  // or the flag
    P_OPEN_FRAMES = 2,
    P_TEXEL_X = 3,
    P_TEXEL_Y = 4,
    W_COUNT = 0,
    W_DELAY = 1,
    W_DUST_MADE = 2,
    W_FIRST = 10,
    F_TEXEL_X = 0,
    F_TEXEL_Y = 1,
    COLUMNS = 4,
    ROWS = 2,
    PICTURE_FRAMES = 2,  // a picture steps once the count passes this
    OPEN_DEPTH = 1,      // above the room's object depth base
};

constexpr uint8_t SOLID_CELL = 0x80;
constexpr uint8_t DUST_GREY = 127;
constexpr int32_t DUST_CLASS = 0;

// The cells under it at its screen position (the update has refreshed the scroll).
void fill_cells(const Task* t, uint8_t value)
{
    // Right only after obj_refresh_scroll and before obj_screen_position, as draw_x and draw_y
    // must hold the scroll here. The draw function overwrites them.
    coll_dyngrid_fill(t->x - t->draw_x, t->y - t->draw_y, COLUMNS, ROWS, value);
}

void set_depth(Task* t, int32_t depth)
{
    t->depth = depth;
    t->z = float(int16_t(depth));
}

// Counts a picture's frames; true when the picture is to step.
bool picture_due(Task* t)
{
    // Counts 1 and 2 wait and 3 steps, so a picture lasts three updates. The reset also hands a
    // zero count to the next state.
    if (++t->work[W_COUNT] <= PICTURE_FRAMES)
        return false;
    t->work[W_COUNT] = 0;
    return true;
}

}  // namespace

void gim_timed_block_create(Task* t)
{
    room_init_tile_sprite2(&t->sprite, t->field_buf);
    t->update_fn = gim_timed_block_update;
    // The mode is read only here; it also decides whether ints[1] is a delay or a flag number.
    t->after_hit_fn = t->ints[P_MODE] == 0 ? gim_timed_block_step_trigger : gim_timed_block_flag_trigger;
    t->post_update_fn = nullptr;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = gim_timed_block_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->state = TIMED_BLOCK_ARMED;
    t->anim_seq = 0;
    t->work[W_COUNT] = t->work[W_DELAY] = t->work[W_DUST_MADE] = 0;
    // The cells wait for the first update because the scroll they are placed by is refreshed
    // there.
    t->work[W_FIRST] = 1;
    t->floats[F_TEXEL_X] = float(t->ints[P_TEXEL_X]);
    // Narrowed to a signed 16-bit value, so 65516 becomes -20.
    t->floats[F_TEXEL_Y] = float(int16_t(t->ints[P_TEXEL_Y]));
    set_depth(t, foreground_depth);
    t->layer = -1;
    t->orient = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
}

bool gim_timed_block_update(Task* t)
{
    obj_refresh_scroll(t);
    if (t->work[W_FIRST]) {
        t->work[W_FIRST] = 0;
        fill_cells(t, SOLID_CELL);
    }
    switch (t->state) {
    case TIMED_BLOCK_TRIGGERED:
        // With a delay of 30 it opens on the 31st update after the trigger. In the flag mode the
        // counter starts at the flag number, so 200 becomes 201 and passes at once. Stepping off
        // the block does not stop the count.
        if (++t->work[W_DELAY] > t->ints[P_DELAY]) {
            fill_cells(t, TIMED_BLOCK_EMPTY_CELL);
            t->anim_seq = 1;
            t->work[W_COUNT] = 0;
            set_depth(t, object_depth_base + OPEN_DEPTH);
            t->work[W_DELAY] = 0;
            t->state = TIMED_BLOCK_OPENING;
            se_play(TIMED_BLOCK_SOUND, GIM_SE_PRIORITY);
        }
        break;
    case TIMED_BLOCK_OPENING:
        // The picture advances only when one is due. It goes from 1 to 4 in nine updates, while
        // the cells are already empty.
        if (picture_due(t) && ++t->anim_seq == TIMED_BLOCK_OPEN_PICTURE) {
            // Nothing clears this mark after creation, so later openings make no dust.
            if (!t->work[W_DUST_MADE]) {
                t->work[W_DUST_MADE] = 1;
                fx_spawn_dust_cloud(t->list, t->view, DUST_CLASS, t->x, t->y, 40.0f, 20.0f, DUST_GREY, DUST_GREY,
                                    DUST_GREY);
            }
            t->state = TIMED_BLOCK_OPEN;
        }
        break;
    case TIMED_BLOCK_OPEN:
        // With p2 = 60 the closing starts on the 61st update in this state.
        if (++t->work[W_COUNT] > t->ints[P_OPEN_FRAMES]) {
            t->work[W_COUNT] = 0;
            t->state = TIMED_BLOCK_CLOSING;
        }
        break;
    case TIMED_BLOCK_CLOSING:
        // Four steps of three updates lead from picture 4 back to 0. The cells turn solid only at
        // the last one, so a player can still fall through while it closes.
        if (picture_due(t) && --t->anim_seq == 0) {
            se_play(TIMED_BLOCK_SOUND, GIM_SE_PRIORITY);
            set_depth(t, foreground_depth);
            t->state = TIMED_BLOCK_CLOSED;
            fill_cells(t, SOLID_CELL);
        }
        break;
    default: break;
    }
    return true;
}

// The player's feet on the block's top, its middle within 14 pixels of the
// block's.
bool gim_timed_block_step_trigger(Task* t)
{
    if (t->state == TIMED_BLOCK_ARMED) {
        const Task* p = gim_player();
        if (p) {
            const float dy = p->base_y - t->y, dx = p->base_x - t->x;
            // The height window is one pixel: for a block at y 200 the player's base_y must be at
            // least 152 and below 153.
            if (dy >= -48.0f && dy < -47.0f && dx > -15.0f && dx < 15.0f) {
                t->work[W_DELAY] = 0;
                t->state = TIMED_BLOCK_TRIGGERED;
            }
        }
    } else if (t->state == TIMED_BLOCK_CLOSED) {
        // Arming and triggering take separate calls, so a player already standing there sets it
        // off one call later.
        t->state = TIMED_BLOCK_ARMED;
        t->work[W_DELAY] = 0;
    }
    return true;
}

bool gim_timed_block_flag_trigger(Task* t)
{
    const int32_t flag = t->ints[P_DELAY];
    // A number past the flags (or negative) reads as a clear flag.
    const uint8_t value = flag >= 0 && flag <= 0xFFFF ? flag_op(0, FLAG_OP_READ, uint16_t(flag)) : 0;
    // A flag that stays set gives one opening only, as the block waits in the closed state until
    // it reads clear. Clearing it earlier does not cut the cycle short.
    if (t->state == TIMED_BLOCK_ARMED && value != 0) {
        // The delay is already spent: it opens on the next update.
        t->work[W_DELAY] = flag;
        t->state = TIMED_BLOCK_TRIGGERED;
    } else if (t->state == TIMED_BLOCK_CLOSED && value == 0) {
        t->state = TIMED_BLOCK_ARMED;
    }
    return true;
}

void gim_timed_block_draw(Task* t)
{
    obj_screen_position(t);
    const float u = t->floats[F_TEXEL_X], v = t->floats[F_TEXEL_Y];
    const int frame = t->anim_seq;
    // Pictures 0 and 1 share the first texel column, 20 and 30 high, one under the other. Pictures
    // 2 to 4 are 60 high and start at u + 40, u + 80 and u + 120.
    if (frame == 0)
        sprite_set_uv_rect(&t->sprite, u, v, 40.0f, 20.0f);
    else if (frame == 1)
        sprite_set_uv_rect(&t->sprite, u, v + 20.0f, 40.0f, 30.0f);
    else
        sprite_set_uv_rect(&t->sprite, u + 40.0f * float(frame - 1), v, 40.0f, 60.0f);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(2);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
