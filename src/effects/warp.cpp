/*
 * Animates the player's figure for a warp and then waits for the warp sequence. The spawn function
 * pushes position and kind, and create freezes the player, raises the running bits and picks an
 * update and draw pair by kind. Each update does nothing while the menu is open, plays its stages
 * from state 0 up to a waiting state, and stays there until outside code raises the state to the
 * kind's end value. Then warp_end clears the running bits and its false ends the task.
 */
#include "effects/warp.h"

#include "core/drawq.h"
#include "core/task.h"
#include "effects/fx.h"
#include "effects/fx_internal.h"
#include "player/player.h"
#include "player/player_action.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// The numbers are reused between kinds: state 2 ends kinds 0 and 2 but is the waiting state of
// kind 1, so whoever sets the end state must know the kind.
enum : int32_t {
    KIND_SHRINK = 0,   // shrinks while it darkens, then waits
    KIND_DARKEN = 1,   // darkens, then shrinks for a while, then waits
    KIND_SINK = 2,
    // The states the warp sequence sets to end each kind.
    KIND0_END = 2,
    KIND1_END = 3,
    SINK_END = 2,
    WAITING = 1,
    KIND1_SHRINKING = 1,
    KIND1_WAITING = 2,
};

// Applied once a frame, so 50 frames leave a scale of about 0.88.
constexpr float SHRINK = 0.9975f;
constexpr int32_t DARKEN_AFTER = 20;
constexpr uint8_t DARKEN_STEP = 5;
constexpr int32_t KIND1_SHRINK_FRAMES = 50;
constexpr int32_t PICTURE_FRAMES = 5;
constexpr uint16_t WARP_CELL = 79;  // and 80, of set 0
constexpr uint16_t SINK_CELL = 14;
constexpr float ALT_LOOK_ROWS = 360.0f;
constexpr float HALF_WIDTH = 20.0f;
constexpr float HEIGHT = 48.0f;

// The five pictures of a turn: cell 79, 80, then both mirrored (80 twice).
constexpr uint16_t turn_cells[5] = {WARP_CELL, WARP_CELL + 1, WARP_CELL, WARP_CELL + 1, WARP_CELL + 1};
// Read with the same step index as turn_cells, so the two tables must keep the same length.
constexpr uint16_t turn_orients[5] = {0, 0, SPRITE_MIRROR, SPRITE_MIRROR, SPRITE_MIRROR};

bool menu_open()
{
    return (flag_words[0] & FX_FW0_MENU_OPEN) != 0;
}

bool warp_end()
{
    // The field controller knows these two bits as FIELDCTL_FW2_SCRIPTED and
    // FIELDCTL_FW1_PLAYER_HELD; as long as the second is up it takes no menu, warp-screen or
    // weapon keys.
    flag_words[2] &= ~FX_FW2_WARP_RUNS;
    flag_words[1] &= ~FX_FW1_WARP_RUNS;
    return false;
}

void warp_turn(Task* t)
{
    int32_t& step = t->work[FX_WARP_WORK_STEP];
    // Each picture stays for five calls, so a full turn takes 25 frames; the wrap after step 4
    // keeps the index inside both tables.
    if (++t->work[FX_WARP_WORK_TIMER] >= PICTURE_FRAMES) {
        t->work[FX_WARP_WORK_TIMER] = 0;
        step = step >= 4 ? 0 : step + 1;
    }
    t->anim_seq = turn_cells[step];
    t->orient = turn_orients[step];
}

// After its first 20 frames the silhouette darkens by 5 a frame; true once red
// has reached 255.
bool warp_darkened(Task* t)
{
    if (++t->work[FX_WARP_WORK_FRAMES] <= DARKEN_AFTER)
        return false;
    const uint8_t red = t->sprite.corner_colours[0][0];
    // Clamped before adding, because a byte would wrap: 253 + 5 would become 2 and brighten the
    // figure again.
    const uint8_t v = uint8_t(red > 255 - DARKEN_STEP ? 255 : red + DARKEN_STEP);
    fx_set_rgb(t, v, v, v);
    return v == 255;
}

}  // namespace

Task* fx_spawn_warp_effect(uint8_t kind, float x, float y)
{
    world_spawn_at(x, y);
    task_push_int(kind);
    return slot_spawn(FX_WARP_LIST, fx_warp_effect_create);
}

void fx_warp_effect_create(Task* t)
{
    player_freeze();
    const Task* p = player_ref_valid ? player_ref : nullptr;
    sprite_init_on_system_texture0(&t->sprite);
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = 0;
    t->life = 1;
    t->state = 0;
    t->orient = 0;
    t->work[FX_WARP_WORK_TIMER] = t->work[FX_WARP_WORK_STEP] = t->work[FX_WARP_WORK_FRAMES] = 0;
    const int32_t kind = t->ints[FX_WARP_INT_KIND];
    if (kind == KIND_SHRINK || kind == KIND_DARKEN) {
        t->update_fn = kind == KIND_SHRINK ? fx_warp_kind0_update : fx_warp_kind1_update;
        t->draw_fn = fx_warp_effect_draw;
        t->anim_seq = WARP_CELL;
        t->floats[FX_WARP_FLOAT_SCALE] = 1.0f;
        t->depth = object_depth_base;
        t->layer = 0;
        t->z = fx_depth_z(t->depth);
    } else {
        if (kind == KIND_SINK) {
            t->update_fn = fx_warp_sink_update;
            t->draw_fn = fx_warp_sink_draw;
            t->anim_seq = SINK_CELL;
        }
        // Other kinds have no update and no picture; no caller makes them.
        t->floats[FX_WARP_FLOAT_SUNK] = 0.0f;
        // The sinking figure takes over the player's depth, layer and z, so it keeps the player's
        // place in the drawing order.
        t->depth = p ? p->depth : object_depth_base;
        t->layer = p ? p->layer : 0;
        t->z = p ? p->z : fx_depth_z(t->depth);
    }
    if (kind == KIND_SHRINK || kind == KIND_DARKEN || kind == KIND_SINK) {
        flag_words[2] |= FX_FW2_WARP_RUNS;
        task_pause_bits |= TASK_PAUSE_TRANSITION;
        fx_play(FX_SE_WARP);
    }
    flag_words[1] |= FX_FW1_WARP_RUNS;
    t->floats[FX_WARP_FLOAT_SHIFT] = player_action_costume() ? ALT_LOOK_ROWS : 0.0f;
}

bool fx_warp_kind0_update(Task* t)
{
    if (menu_open())
        return true;
    if (t->state == 0) {
        // The scale shrinks just as long as the darkening runs. If red starts at 0 that is 20 + 51
        // = 71 frames, leaving a scale of about 0.84.
        t->floats[FX_WARP_FLOAT_SCALE] *= SHRINK;
        if (warp_darkened(t))
            t->state = WAITING;
        warp_turn(t);
        return true;
    }
    return t->state < KIND0_END ? true : warp_end();
}

bool fx_warp_kind1_update(Task* t)
{
    if (menu_open())
        return true;
    switch (t->state) {
    case 0:
        if (warp_darkened(t)) {
            t->state = KIND1_SHRINKING;
            // The darkening used the same counter, so it must start again from 0 to time the 50
            // shrinking frames.
            t->work[FX_WARP_WORK_FRAMES] = 0;
        }
        break;
    case KIND1_SHRINKING:
        t->floats[FX_WARP_FLOAT_SCALE] *= SHRINK;
        if (++t->work[FX_WARP_WORK_FRAMES] >= KIND1_SHRINK_FRAMES)
            t->state = KIND1_WAITING;
        break;
    default:
        return t->state < KIND1_END ? true : warp_end();
    }
    warp_turn(t);
    return true;
}

bool fx_warp_sink_update(Task* t)
{
    if (menu_open())
        return true;
    if (t->state == 0) {
        // One pixel a frame: the 48th counted frame makes it 48, which starts the wait and is also
        // the depth at which the draw shows nothing.
        if (++t->floats[FX_WARP_FLOAT_SUNK] > float(FX_WARP_SINK_DEPTH - 1))
            t->state = WAITING;
        return true;
    }
    return t->state < SINK_END ? true : warp_end();
}

void fx_warp_effect_draw(Task* t)
{
    const float s = t->floats[FX_WARP_FLOAT_SCALE];
    // The texture minus the corner colour: the darkening turns the figure into a silhouette.
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_MINUS_COLOUR);
    gx_set_blend_preset(FX_BLEND_NORMAL);
    // The offsets shrink with the picture, so its bottom centre stays in place: at scale 0.9 they
    // are -18 and -43.2.
    anim_draw_cell(0, t->anim_seq, t, 0, s, s, 0.0f, t->floats[FX_WARP_FLOAT_SHIFT], -HALF_WIDTH * s, -HEIGHT * s);
    // The subtracting preset is replaced again so that it does not carry over to what is drawn
    // next.
    gx_set_texture_stage_preset(FX_STAGE_TEXTURE_PLUS_COLOUR);
}

void fx_warp_sink_draw(Task* t)
{
    const float sunk = t->floats[FX_WARP_FLOAT_SUNK];
    const AnimCell* cell = fx_cell(0, SINK_CELL);
    if (sunk >= float(FX_WARP_SINK_DEPTH) || !cell)
        return;
    // Cut from below: the figure's top stays on the picture while it sinks.
    sprite_set_uv_rect(&t->sprite, cell->x, cell->y + t->floats[FX_WARP_FLOAT_SHIFT], cell->width,
                       cell->height - sunk);
    obj_prepare_draw(t);  // normal blend
    // The top comes down by the rows cut off, so the bottom edge stays at draw_y. With 12 sunk, a
    // cell 48 high shows its upper 36 rows from draw_y - 36.
    sprite_draw_quad(&t->sprite, t->draw_x - HALF_WIDTH, t->draw_y - (HEIGHT - sunk), t->z, 0);
}
