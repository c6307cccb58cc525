/*
 * Runs one frame's drawing: sorts the draw queue, opens the scene, calls the queued tasks' draw
 * callbacks and presents. The result of the present decides whether the device's resources are
 * released before the queue is emptied for the next frame.
 */
#include "render/drawq_walk.h"

#include <cstdlib>

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/system.h"
#include "core/task.h"
#include "render/device.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"

void (*drawq_release_game_resources)() = nullptr;

void drawq_render_frame()
{
    // With nothing queued there is no present either, and the capture buffers wait for a later
    // frame.
    if (draw_queue.count == 0)
        return;

    drawq_sort_queue();

    if (gx_begin_scene()) {
        gx_in_scene = 1;
        gx_screen_depth = static_cast<float>(object_depth_base);
        gx_reset_transform();
        gx_bind_main_target();
    }

    // Transitions and a few scenes draw flat.
    if (stereo_requested && gx_stereo_active) {
        bool flat = (flag_words[0] & 0x200u) || (flag_words[0] & 0x10000u) || (flag_words[2] & 0x10000u);
        gx_parallax_scale = flat ? 0.0f : gx_depth_scale;
    }

    // A draw callback may queue more: read the count anew.
    for (int32_t i = 0; i < draw_queue.count; i++) {
        // Tested for each entry, so once the flag is up the rest are skipped, yet the present
        // still runs.
        if (system_flag(SYSF_TASKS_CLEARED))
            continue;
        Task* t = &task_pool[draw_queue.entries[i].task_index];
        if (t->draw_fn)
            t->draw_fn(t);
    }

    if (!(gx_present_frame() & GX_DEVICE_USABLE)) {
        if (drawq_release_game_resources)
            drawq_release_game_resources();
        // The window thread may not reset the device while default-pool resources exist, so this
        // release lets it recover.
        gx_release_device_resources();
    }

    draw_queue.count = 0;
    game_free_deferred_buffers();
}

void game_free_deferred_buffers()
{
    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        if (capture_pixel_buffers[i] && !(capture_keep_bits & (1u << i))) {
            std::free(capture_pixel_buffers[i]);
            capture_pixel_buffers[i] = nullptr;
        }
    }
}
