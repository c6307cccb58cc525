/*
 * Runs a solid wall from closed to gone. Creation installs the callbacks, and the update steps
 * through the states, filling the collision cells at the start and clearing them at the end. A
 * strike doesn't open the wall itself: it sets a flag, and the update opens the wall once the
 * trigger's actions are done. During the wipe the second panel's progress sets the wiped width,
 * which the draw callback uses to cut the picture.
 */
#include "gimmicks/lift_block.h"

#include <cstdint>
#include <initializer_list>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/panel.h"
#include "gimmicks/gim_shared.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

enum : int {
    F_WIPED = 0,
    W_COUNT = 0,
    W_PANEL_SERIAL = 1,
    W_FIRST_FRAME = 10,
    PTR_PANEL = 0,
    A_OPENED = 1,
    A_STRUCK = 2,
};

constexpr int32_t COLUMNS = LIFT_BLOCK_WIDTH / 10, ROWS = LIFT_BLOCK_HEIGHT / 10;
constexpr int32_t PANEL_DELAY = 10;  // the second panel follows when the count exceeds it
constexpr float PICTURE_U = 420.0f, PICTURE_V = 0.0f;
constexpr float WIDTH = float(LIFT_BLOCK_WIDTH), HEIGHT = float(LIFT_BLOCK_HEIGHT);
constexpr float GLOW_DX = -30.0f, GLOW_DY = -60.0f;

// The glow: kind 0 at the room's creature depth, 180 x 180, 5 frames in and 60
// out, alpha 0 -> 255 -> 0 held 20 frames.
constexpr int32_t GLOW_INTS[] = {0, 10000, 180, 180, 5, 60, 0, 255, 0, 20, 0};

void spawn_panel(Task* t, int32_t variant)
{
    // Edges travelling 120 and 280 px over 61 frames; 120 high from 60 above.
    for (int32_t v : {120, 280, 120, -60, 60, 3})
        task_push_int(v);
    task_push_int(variant);
    Task* panel = gim_spawn_child(t->list, t->view, t->x, t->y, fx_quad_effect_create);
    // Only the second panel is kept, because the wipe is timed by it. A spawn that yields the root
    // task is stored as null, so the wipe finishes at once instead of reading the root's slots.
    if (variant != 0)
        gim_keep_ref(t, PTR_PANEL, W_PANEL_SERIAL, panel != game_root_task ? panel : nullptr);
}

void open(Task* t)
{
    t->state = LIFT_BLOCK_OPENING;
    for (int32_t v : GLOW_INTS)
        task_push_int(v);
    gim_spawn_child(t->list, t->view, t->x + GLOW_DX, t->y + GLOW_DY, fx_effect_sprite_create);
    spawn_panel(t, 0);
    t->work[W_COUNT] = 0;
    gim_keep_ref(t, PTR_PANEL, W_PANEL_SERIAL, nullptr);
    se_play(LIFT_BLOCK_OPEN_SOUND, GIM_SE_PRIORITY);
}

// The wipe follows the second panel's leading edge: its frame count times its
// step; done once past 119 px or once the panel is gone.
void wipe(Task* t)
{
    float& wiped = t->floats[F_WIPED];
    const Task* panel = TaskRef(t->ptrs[PTR_PANEL], t->work[W_PANEL_SERIAL]).get();
    if (panel)
        wiped = float(panel->work[FX_PANEL_WORK_FRAMES]) * panel->floats[FX_PANEL_FLOAT_E1_STEP];
    if (!panel || wiped > WIDTH - 1.0f) {
        // Snapping to the full width makes the draw callback stop. The cells stay solid until the
        // next update reaches the gone state.
        wiped = WIDTH;
        t->state = LIFT_BLOCK_GONE;
    }
}

}  // namespace

void gim_lift_block_create(Task* t)
{
    t->update_fn = gim_lift_block_update;
    t->post_update_fn = gim_lift_block_post_update;
    t->after_hit_fn = gim_lift_block_hit;
    t->draw_fn = gim_lift_block_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    t->state = LIFT_BLOCK_CLOSED;
    t->floats[F_WIPED] = 0.0f;
    t->work[W_COUNT] = 0;
    gim_keep_ref(t, PTR_PANEL, W_PANEL_SERIAL, nullptr);
    t->work[W_FIRST_FRAME] = 1;
    t->anim_seq = 0;
    t->orient = 0;
    gim_set_depth(t, GIM_DEPTH_OFFSET);
    t->layer = 0;
    t->life = 1;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    room_init_tile_sprite2(&t->sprite, t->field_buf);
}

bool gim_lift_block_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // The cells are filled once, 12 columns by 6 rows, and the gone state clears a rectangle of
    // the same size.
    if (t->work[W_FIRST_FRAME]) {
        t->work[W_FIRST_FRAME] = 0;
        coll_dyngrid_fill(sx, sy, COLUMNS, ROWS, COLL_SOLID);
    }
    switch (t->state) {
    case LIFT_BLOCK_CLOSED:
        if (flag_actions_done(t))
            open(t);
        break;
    case LIFT_BLOCK_OPENING:
        // The count starts at 0 and is raised before the test, so 1 to 10 wait and the eleventh
        // update in this state spawns the panel.
        if (++t->work[W_COUNT] > PANEL_DELAY) {
            spawn_panel(t, 1);
            t->state = LIFT_BLOCK_WIPING;
        }
        break;
    case LIFT_BLOCK_WIPING:
        wipe(t);
        break;
    default:
        coll_dyngrid_fill(sx, sy, COLUMNS, ROWS, 0);
        flag_apply(flag_action_at(t, A_OPENED));
        return false;
    }
    return true;
}

void gim_lift_block_post_update(Task* t)
{
    // The body box is offered only while closed, so no new one is added once opening begins.
    if (t->state != LIFT_BLOCK_CLOSED)
        return;
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x, t->y - t->draw_y, WIDTH, HEIGHT, 0, HITBOX_CREATURE_BODY);
}

bool gim_lift_block_hit(Task* t)
{
    if (t->damage <= 0)
        return true;
    fx_spawn_hit_spark(t, t->x, t->y, WIDTH, HEIGHT, 0);
    // The action may be absent, and then a strike only shows its spark. Neither state nor life
    // changes here.
    if (const PlacementFlagOp* struck = flag_action_at(t, A_STRUCK))
        flag_op(1, FLAG_OP_SET, struck->flag);
    return true;
}

void gim_lift_block_draw(Task* t)
{
    const float wiped = t->floats[F_WIPED];
    if (wiped >= WIDTH)
        return;
    obj_prepare_draw(t);
    gx_begin(GX_QUADS, 4);
    // Picture and quad lose the same width on the left, so the right edge stays put: with 30
    // wiped, the picture starts at 450 and is 90 wide, drawn 30 further right.
    sprite_set_uv_rect(&t->sprite, PICTURE_U + wiped, PICTURE_V, WIDTH - wiped, HEIGHT);
    sprite_emit_quad(&t->sprite, t->draw_x + wiped, t->draw_y, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
