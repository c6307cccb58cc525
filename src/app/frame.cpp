/*
 * Runs one turn of the game thread and holds the device work that the window thread does while
 * that thread stands aside. A turn first yields to the hand-shake, then passes the device gate,
 * and only then polls input, runs the passes and sleeps out the frame. The two threads meet
 * through atomics: window_handshake says who may touch the device, device_state says whether it is
 * usable, and window_request carries what the game thread wants done. The release functions must
 * run before a device is reset or remade.
 */
#include "app/frame.h"

#include "app/game.h"
#include "app/startup.h"
#include "audio/snd.h"
#include "core/drawq.h"
#include "core/system.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/clock.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/drawq_walk.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "world/hitbox.h"
#include "world/overlay.h"
#include "world/resources.h"
#include "world/world.h"

uint16_t game_device_wait_count = 0;
void (*game_frame_hook)() = nullptr;

// The keyboard table as it was before the slow-motion idle frames.
static KeyStateTable frame_saved_keys;

void frame_reset()
{
    pacing_reset();
    game_device_wait_count = 0;
    game_frame_hook = nullptr;
    frame_saved_keys = {};
}

void game_frame_input()
{
    // While halted the pads are cleared, but the keyboard table isn't polled and keeps its last
    // contents.
    if (system_flag(SYSF_HALTED)) {
        pad_clear();
    } else {
        pad_poll();
        key_poll();
    }
}

void game_frame_passes()
{
    drawq_reset_layer_requests();
    room_overlay_light_count = 0;
    app_retry_window_requests();
    // Update comes before queueing and queueing before the draw, so a frame shows this turn's
    // state. Hits are resolved after the draw, and even when game_running isn't 1.
    if (game_running.load() == 1) {
        task_pass_frame_start();
        snd_frame_update();
        task_pass_update();
        task_pass_queue_draw();
        drawq_render_frame();
    }
    hitbox_resolve_frame();
    task_pass_after_hit();
}

// Stretches time by adding idle periods after a frame: at 16 ms each, a count of 2 makes one game
// frame last about 48 ms. The sound update still runs in each period.
void game_frame_slow_motion()
{
    int32_t n = game_slow_motion_count;
    if (n <= 0)
        return;
    // Presses made during the idle frames are discarded.
    frame_saved_keys = key_state_table;
    pad_state_save();
    for (int32_t i = 0; i < n; i++) {
        uint32_t start = clock_ms();
        frame_sleep_fn(FRAME_MS - int32_t(clock_ms() - start));
        snd_frame_update();
        pad_poll();
        key_poll();
    }
    pad_state_restore();
    key_state_table = frame_saved_keys;
}

void game_frame_turn()
{
    uint8_t handshake = window_handshake.load();
    if (handshake == WINDOW_HANDSHAKE_ASKED) {
        // The window thread does its device work while this thread idles.
        window_handshake.store(WINDOW_HANDSHAKE_ANSWERED);
        clock_sleep_ms(GAME_HANDSHAKE_SLEEP_MS);
        return;
    }
    // The answer has been given but the window thread hasn't finished; no frame may run until it
    // changes the value.
    if (handshake == WINDOW_HANDSHAKE_ANSWERED) {
        clock_sleep_ms(GAME_HANDSHAKE_SLEEP_MS);
        return;
    }
    if (!game_device_gate()) {
        clock_sleep_ms(GAME_HANDSHAKE_SLEEP_MS);
        return;
    }
    uint32_t t0 = clock_ms();
    game_frame_input();
    game_frame_passes();
    // A late frame is not made up: a negative rest sleeps nothing.
    frame_sleep_fn(FRAME_MS - int32_t(clock_ms() - t0));
    game_frame_slow_motion();
    // Applied here, between frames, so the run window doesn't change in the middle of the passes.
    task_apply_pending_window();
    if (game_frame_hook)
        game_frame_hook();
}

// Only reads device_state, and returns false even after a reload; the frame waits for a later turn
// that finds a value from 7 to 254.
bool game_device_gate()
{
    uint8_t state = device_state.load();
    if (state >= 7 && state <= 254) {
        game_device_wait_count = 0;
        return true;
    }
    switch (state) {
    case 0:
    case 4:
        // Turns 1 to 60 only count; from the 61st a recovery is posted, provided the window is
        // active and no other request is pending. The count stays at 60, so a later turn can ask
        // again without a new wait.
        if (game_device_wait_count < FRAME_DEVICE_WAIT_TURNS) {
            game_device_wait_count++;
            return false;
        }
        if (window_active.load() == 1 && window_request.load() == WINDOW_REQUEST_NONE)
            app_post_window_request(WINDOW_REQUEST_RECOVER);
        return false;
    case 1:
    case 5:
        world_calibrate_sleep();
        game_reload_device_resources();
        gx_create_targets();
        return false;
    case 2:
    case 6:
        game_release_device_resources();
        gx_release_device_resources();
        return false;
    case 3:
        // Window calls belong to the window thread, which applies the style
        // inside the hand-shake.
        app_post_window_style();
        return false;
    default:  // 255: stopped for good
        return false;
    }
}

// What the window thread's device work releases before a reset or a new device.
static void game_release_all()
{
    // The game's resources go before the render layer's, the same order as states 2 and 6 of the
    // gate.
    game_release_device_resources();
    gx_release_device_resources();
}

void game_toggle_fullscreen()
{
    if (device_state.load() != GX_DEVICE_READY)
        return;
    uint8_t full = fullscreen.load() ? 0 : 1;
    fullscreen.store(full);
    // A flag left set would make the next game_on_window_activate ask for a release and a poll for
    // the device.
    if (full)
        device_lost.store(0);
    game_release_all();
    gx_create_or_reset_device();
}

void game_recreate_device()
{
    if (device_state.load() != GX_DEVICE_READY)
        return;
    game_release_all();
    gx_create_or_reset_device();
}

// May return false after the resources are already released, when there is no device or the reset
// fails. Unlike game_recover_device, it doesn't go on to create a device.
bool game_reset_device()
{
    if (device_state.load() != GX_DEVICE_READY)
        return false;
    game_release_all();
    if (!gx_device)
        return false;
    if (gx_reset_device() != GPU_OK)
        return false;
    gx_apply_window_style();
    return true;
}

void game_recover_device()
{
    // Cleared even when the device turns out to be ready and nothing else needs doing.
    device_lost.store(0);
    if (device_state.load() == GX_DEVICE_READY)
        return;
    game_release_all();
    // A plain reset is tried first; creation is the fallback when there is no device or the reset
    // fails.
    if (gx_device && gx_reset_device() == GPU_OK)
        return;
    gx_create_or_reset_device();
}

bool game_on_window_activate()
{
    if (!device_lost.load()) {
        // A request already pending is kept, not replaced by this one.
        if (window_request.load() == WINDOW_REQUEST_NONE)
            app_post_window_request(WINDOW_REQUEST_RECREATE);
        return false;
    }
    // The release is device work: the window thread does it inside the
    // hand-shake (game_release_for_recovery), before it polls the device back.
    return true;
}

void game_release_for_recovery()
{
    // With the flag cleared, a further activation takes the recreate path instead of asking for
    // another release.
    device_lost.store(0);
    game_release_all();
}
