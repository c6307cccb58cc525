/*
 * Runs two map objects on 40 x 40 squares that prepare a save or open the save screen. Both fix
 * the edges of their square when they are created and test the player's centre against them on
 * update. The first goes from waiting through glowing to done, builds the save image as the glow
 * starts, and passes each update on to the talk point code. The second swings between waiting and
 * used, and hands its place to the save screen. Both refresh the scroll values before working out
 * that place.
 */
#include "save/save_points.h"

#include "audio/se.h"
#include "core/drawq.h"
#include "data/extra_pack.h"
#include "events/talk_point.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "save/save.h"
#include "save/save_screen.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

enum : int {
    F_RIGHT = 0,
    F_BOTTOM = 1,
    F_AREA_RIGHT = 2,
    F_AREA_BOTTOM = 3,
    F_RISE = 6,
    W_FRAMES = 0,
    W_RING = 2,
    W_LIGHT = 3,
    P_SOUND = 0,
};

enum : int32_t {
    SQUARE = 40,
    // The light keeps full strength for 60 frames, then loses 20 a frame: 255 is down to 15 at
    // frame 72, which ends the glow. The ring loses 5 a frame from the start and is gone after 51.
    GLOW_FRAMES = 60,
    LIGHT_STEP = 20,
    RING_STEP = 5,
    SE_PRIORITY = 15,
    DEPTH = 3,
};

constexpr float RISE_STEP = 0.45f;

const Task* standing_player()
{
    return player_ref_valid ? player_ref : nullptr;
}

bool inside(const Task* p, float left, float top, float right, float bottom)
{
    // The point tested lies 20 right and 24 below the player's base place; exactly on an edge
    // counts as outside.
    const float cx = p->base_x + 20.0f, cy = p->base_y + 24.0f;
    return cx > left && cx < right && cy > top && cy < bottom;
}

bool owns_save_item()
{
    return inv_count(SAVE_POINT_ITEM) != 0 || inv_count(SAVE_POINT_ITEM_B) != 0;
}

// The save image with the player at the object's place on the screen.
void build_image_here(Task* t)
{
    // The subtraction reads draw_x and draw_y as this call leaves them, so it comes first.
    obj_refresh_scroll(t);
    save_build_image_at(t->x - t->draw_x, t->y - t->draw_y - 8.0f);
}

}  // namespace

// ================================================================ 159

void gim_examine_point_create(Task* t)
{
    t->update_fn = gim_examine_point_update;
    t->draw_fn = gim_examine_point_draw;
    t->queue_draw_fn = drawq_enqueue_self;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[F_RIGHT] = t->x + float(SQUARE);
    t->floats[F_BOTTOM] = t->y + float(SQUARE);
    gim_talk_point_setup(t);
    // Set after gim_talk_point_setup, so these values stand whatever the setup wrote.
    t->state = SAVE_STATUE_WAITING;
    t->work[W_RING] = t->work[W_LIGHT] = 0;
    t->floats[F_RISE] = 0.0f;
    t->depth = object_depth_base + DEPTH;
    t->z = float(int16_t(t->depth));
    t->orient = 0;
    sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_MENU);
}

bool gim_examine_point_update(Task* t)
{
    const Task* p = standing_player();
    switch (t->state) {
    case SAVE_STATUE_WAITING:
        if (p && inside(p, t->x, t->y, t->floats[F_RIGHT], t->floats[F_BOTTOM]) && owns_save_item()) {
            build_image_here(t);
            t->work[W_RING] = t->work[W_LIGHT] = 255;
            t->floats[F_RISE] = 0.0f;
            t->work[W_FRAMES] = 0;
            t->state = SAVE_STATUE_GLOWING;
            se_play(SAVE_STATUE_SOUND, SE_PRIORITY);
        }
        break;
    case SAVE_STATUE_GLOWING:
        if (++t->work[W_FRAMES] > GLOW_FRAMES) {
            t->work[W_LIGHT] -= LIGHT_STEP;
            if (t->work[W_LIGHT] <= LIGHT_STEP)
                t->state = SAVE_STATUE_DONE;
        }
        t->work[W_RING] = t->work[W_RING] > RING_STEP ? t->work[W_RING] - RING_STEP : 0;
        t->floats[F_RISE] += RISE_STEP;
        break;
    default:
        break;
    }
    // The talk point gets its turn in each state, glowing or not.
    return gim_talk_point_update(t);
}

void gim_examine_point_draw(Task* t)
{
    if (t->state != SAVE_STATUE_GLOWING)
        return;
    obj_prepare_draw(t);
    const float sx = t->draw_x, sy = t->draw_y;
    auto alpha = [](int32_t a) { return uint8_t(a < 0 ? 0 : a > 255 ? 255 : a); };
    gx_set_blend_preset(4);
    gx_begin(GX_QUADS, 8);
    sprite_set_uv_rect(&t->sprite, 940.0f, 240.0f, 80.0f, 80.0f);
    // The 80-wide ring cell starts 20 to the left, which centres it on the 40-wide square. The
    // light starts 50 above the square's top and F_RISE lifts it further.
    sprite_emit_quad(&t->sprite, sx - 20.0f, sy - 40.0f, t->z, alpha(t->work[W_RING]), 0);
    sprite_set_uv_rect(&t->sprite, 560.0f, 270.0f, 40.0f, 50.0f);
    sprite_emit_quad(&t->sprite, sx, sy - 50.0f - t->floats[F_RISE], t->z, alpha(t->work[W_LIGHT]), 0);
    gx_end();
    gx_set_blend_preset(2);
}

// ================================================================ 182

void gim_examine_area_create(Task* t)
{
    t->update_fn = gim_examine_area_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[F_AREA_RIGHT] = t->x + float(SQUARE);
    t->floats[F_AREA_BOTTOM] = t->y + float(SQUARE);
    t->state = SAVE_POINT_WAITING;
}

bool gim_examine_area_update(Task* t)
{
    if (extra_pack_active)
        return false;
    switch (t->state) {
    case SAVE_POINT_WAITING: {
        // Conditions come before the player; once they fail, the task waits in the failed state
        // until they hold again.
        if (!flag_run_conditions(t)) {
            t->state = SAVE_POINT_FAILED;
            break;
        }
        const Task* p = standing_player();
        if (!p || !inside(p, t->x, t->y, t->floats[F_AREA_RIGHT], t->floats[F_AREA_BOTTOM]) ||
            p->state != PLAYER_GROUND || !action_test_system(KEY_PRESSED, SYSTEM_DOWN))
            break;
        t->state = SAVE_POINT_USED;
        if (t->ints[P_SOUND] >= 0)
            se_play(t->ints[P_SOUND], SE_PRIORITY);
        obj_refresh_scroll(t);
        // The screen is asked for with or without the item, which decides just whether an image is
        // built.
        world_open_save_screen(t->x - t->draw_x);
        if (owns_save_item())
            build_image_here(t);
        break;
    }
    case SAVE_POINT_USED:
        // The update after a use looks at no key, so one press cannot count twice.
        t->state = SAVE_POINT_WAITING;
        break;
    default:
        if (flag_run_conditions(t))
            t->state = SAVE_POINT_WAITING;
        break;
    }
    return true;
}
