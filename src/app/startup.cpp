#include "app/startup.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "embedded_assets.h"

#include "app/config.h"
#include "app/frame.h"
#include "app/game.h"
#include "audio/bgm.h"
#include "core/heap.h"
#include "core/settings.h"
#include "data/datafile.h"
#include "data/text.h"
#include "data/userfiles.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/locale.h"
#include "platform/pads.h"
#include "platform/thread_name.h"
#include "platform/window.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/texture.h"
#include "world/world.h"

const char* const app_version = "1.6.6.1";
const char* const app_caption = "Ve-Torisa / ver 1.6.6.1";

// The longest the idle message loop sleeps without an event.
static constexpr int APP_IDLE_WAIT_MS = 250;

// The game thread, held by the window thread. Never destroyed: an exit() while it
// runs (the X server went away) must not abort.
static std::thread& app_game_thread = *new std::thread;

void app_sleep_ms(uint32_t ms)
{
    clock_sleep_ms(ms);
}

void app_reset()
{
    if (app_game_thread.joinable()) {
        game_request_quit();
        app_game_thread.join();
    }
    window_words_reset();
}

void app_input_activate()
{
    pad_input_enabled.store(1);
    pads_xinput_enable(true);
    if (pads_dinput_is_open())
        pads_dinput_acquire();
    key_input_enabled.store(1);
    key_bank_enabled[0].store(1);
}

void app_input_deactivate()
{
    pad_input_enabled.store(0);
    pads_xinput_enable(false);
    if (pads_dinput_is_open())
        pads_dinput_unacquire();
    key_input_enabled.store(0);
    key_bank_enabled[0].store(0);
}

void app_wnd_proc(const WindowEvent& event)
{
    switch (event.kind) {
    case WindowEventKind::close:  // the close button and Alt+F4
        app_destroy_window();
        break;
    case WindowEventKind::minimise:
        window_active.store(0);
        break;
    case WindowEventKind::activate:
        if (fullscreen.load()) {
            window_active.store(1);
            if (window_loop_started.load() && game_on_window_activate())
                device_recovery_pending.store(DEVICE_RECOVERY_RELEASE_FIRST);
        }
        app_input_activate();
        window_active.store(1);  // the focus comes with the activation
        break;
    case WindowEventKind::deactivate:
        window_active.store(0);
        app_input_deactivate();
        break;
    case WindowEventKind::key_down:
    case WindowEventKind::key_up:
        if (key_input_enabled.load()) {
            input_device_kind.store(4);
            key_bank_enabled[0].store(1);
        }
        break;
    case WindowEventKind::mouse_move:
        window_show_cursor(!fullscreen.load());
        break;
    case WindowEventKind::restore:
        break;
    }
}

// The program's icon, kept inside the program like the loading picture.
static void app_set_window_icon()
{
    std::vector<uint32_t> argb;
    uint32_t width = 0;
    uint32_t height = 0;
    bool has_alpha = false;
    if (!gpu_decode_png(embedded_icon_png, embedded_icon_png_size, argb, width, height, has_alpha))
        return;
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); i++) {
        rgba[i * 4 + 0] = uint8_t(argb[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(argb[i]);
        rgba[i * 4 + 3] = has_alpha ? uint8_t(argb[i] >> 24) : 255;
    }
    window_set_icon(rgba.data(), int(width), int(height));
}

static void app_on_event(const WindowEvent& event, void*)
{
    app_wnd_proc(event);
}

// What an atomic write interrupted by a crash or a kill left in the user folders:
// the top, "save", "record" and the folder of each pack's best record in "record".
static void app_remove_stale_temps()
{
    std::string folder;
    for (const char* sub : {"", "save", "record"})
        if (files_user_path(sub, folder))
            files_remove_stale_temps(folder.c_str());
    std::vector<FileEntry> packs;
    if (!files_user_path("record", folder) || !files_list(folder.c_str(), "*", packs))
        return;
    for (const FileEntry& e : packs)
        if (e.is_folder)
            files_remove_stale_temps((folder + "/" + e.name).c_str());
}

bool app_init_settings_and_device()
{
    file_make_user_folder();
    app_remove_stale_temps();
    if (cfg_load()) {
        if (cfg_get("ExMenu") == 0)
            cfg_set("Stereo", 0);
    } else {
        cfg_set("Language", locale_is_japanese() ? 1 : 0);
        cfg_set("Mask", 1);
        cfg_set("Filter", 0);
        cfg_set("FullScreen", 0);
        cfg_set("Resolution", 9999);
        cfg_set("WinSize", 0);
        cfg_set("ExMenu", 0);
        cfg_set("Stereo", 0);
        cfg_set("Depth", 3);
        cfg_set("Graphics", 0);
        cfg_set("Sound", 0);
    }

    // Take the display settings over into the program's own variables.
    cfg_resolution = cfg_get("Resolution");
    cfg_mask = cfg_get("Mask");
    gx_mask_present = cfg_mask != 0;
    cfg_full_screen = cfg_get("FullScreen");
    cfg_stereo = cfg_get("Stereo");
    cfg_depth = cfg_get("Depth");
    cfg_filter = cfg_get("Filter");
    // Any value, negative ones too, picks one of the choices.
    gx_take_settings();
    cfg_win_size = cfg_get("WinSize");
    cfg_extra_menu = uint8_t(cfg_modulo(cfg_get("ExMenu"), 2));

    if (gx_init_device() != GPU_OK)
        return false;

    tex_count_masks();
    gx_set_screen_mask(cfg_get("Mask"));

    for (const char* name : {"Depth", "Stereo", "ExMenu", "WinSize", "Resolution", "FullScreen", "Filter", "Mask",
                             "Language", "Graphics", "Sound"})
        cfg_register_for_write(name);
    return true;
}

bool app_start_game_thread()
{
    game_running.store(-1);
    window_handshake.store(WINDOW_HANDSHAKE_IDLE);
    window_request.store(WINDOW_REQUEST_NONE);
    language_index = uint8_t(cfg_get("Language"));
    try {
        app_game_thread = std::thread(game_thread_main);
        thread_name(app_game_thread, "game");
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "ve-torisa: the game thread could not be started (%s)\n", e.what());
        return false;
    }
    return true;
}

// Asks the game thread to idle at the top of its next frame and waits for it.
// Only in the running state and while no other hand-shake is under way.
static bool app_handshake_begin()
{
    if (game_state.load() != GAME_STATE_RUNNING || window_handshake.load() != WINDOW_HANDSHAKE_IDLE)
        return false;
    window_handshake.store(WINDOW_HANDSHAKE_ASKED);
    while (window_handshake.load() != WINDOW_HANDSHAKE_ANSWERED)
        app_sleep_ms(GAME_HANDSHAKE_SLEEP_MS);
    return true;
}

static void app_handshake_end(bool clear_request)
{
    window_handshake.store(WINDOW_HANDSHAKE_IDLE);
    if (clear_request)
        window_request.store(WINDOW_REQUEST_NONE);
}

void app_do_toggle_fullscreen()
{
    if (!app_handshake_begin())
        return;
    game_toggle_fullscreen();
    app_handshake_end(true);
}

void app_do_recreate_device()
{
    if (!app_handshake_begin())
        return;
    game_recreate_device();
    app_handshake_end(true);
}

void app_do_reset_device()
{
    if (!app_handshake_begin())
        return;
    // A failed reset stays pending and is tried again on the next loop turn.
    bool done = game_reset_device();
    app_handshake_end(done);
}

void app_do_recover_device()
{
    if (!app_handshake_begin())
        return;
    game_recover_device();
    app_handshake_end(true);
}

// The loop sleeps in the event wait; a request, a quit or the game thread's end
// wakes it. While a lost device is being polled back it looks again every frame.
static int app_message_wait_ms()
{
    return device_recovery_pending.load() || window_style_pending.load() ? int(GAME_HANDSHAKE_SLEEP_MS)
                                                                         : APP_IDLE_WAIT_MS;
}

// The window's destruction: the window is hidden at once and the loop ends.
static bool app_loop_ends()
{
    if (!app_quit_posted.load())
        return false;
    window_hide();
    return true;
}

// The device work that the game thread cannot do: polling a lost device back
// (after releasing the resources when an activation found it lost) and restoring
// the window style. Inside the hand-shake, so no frame draws meanwhile; outside
// the running state it waits.
void app_do_device_upkeep()
{
    if (!app_handshake_begin())
        return;
    uint8_t recovery = device_recovery_pending.load();
    if (recovery == DEVICE_RECOVERY_RELEASE_FIRST)
        game_release_for_recovery();
    if (recovery != DEVICE_RECOVERY_NONE) {
        gx_check_device();
        if (device_state.load() & GX_DEVICE_USABLE) {
            gx_apply_window_style();
            device_recovery_pending.store(DEVICE_RECOVERY_NONE);
        } else {
            device_recovery_pending.store(DEVICE_RECOVERY_POLL);
        }
    }
    if (window_style_pending.exchange(0) && device_state.load() == 3)
        gx_apply_window_style();
    app_handshake_end(false);
}

bool app_message_loop_turn()
{
    if (app_loop_ends())
        return false;
    window_wait_pump(app_on_event, nullptr, app_message_wait_ms());
    if (app_loop_ends())
        return false;
    if (game_running.load() == 0)
        return false;
    if (device_recovery_pending.load() || window_style_pending.load()) {
        app_do_device_upkeep();
    } else {
        switch (window_request.load()) {
        case WINDOW_REQUEST_TOGGLE_FULLSCREEN:
            app_do_toggle_fullscreen();
            break;
        case WINDOW_REQUEST_RECREATE:
            app_do_recreate_device();
            break;
        case WINDOW_REQUEST_RESET:
            app_do_reset_device();
            break;
        case WINDOW_REQUEST_RECOVER:
            app_do_recover_device();
            device_recovery_pending.store(DEVICE_RECOVERY_POLL);
            break;
        case WINDOW_REQUEST_DESTROY:
            app_destroy_window();
            app_loop_ends();
            return false;
        default:
            break;
        }
    }
    return !app_loop_ends();
}

void app_shutdown()
{
    game_request_quit();
    if (app_game_thread.joinable())
        app_game_thread.join();
    world_shutdown();
    cfg_set("Filter", gx_filter);
    cfg_set("Language", language_index);
    cfg_set("Resolution", gx_mode_index);
    cfg_set("WinSize", cfg_win_size);
    cfg_set("Depth", gx_depth_step);
    cfg_set("Graphics", data_graphics_set_index);
    cfg_set("Sound", bgm_pack_index);
    cfg_set("FullScreen", fullscreen.load() ? 1 : 0);
    cfg_set("Mask", gx_mask_index);
    cfg_set("Stereo", stereo_requested ? stereo_method : 0);
    cfg_save();
}

int app_win_main()
{
    if (!window_init()) {
        std::fprintf(stderr, "ve-torisa: the window system could not be started\n");
        return 0;
    }
    window_active.store(1);
    if (!window_create(app_caption, 0, 0, 640, 480)) {
        window_quit();
        return 0;
    }
    app_set_window_icon();
    // The device stand-in's executor draws into this window from its own thread.
    if (!gpu_running() && !gpu_start_gl(true))
        std::fprintf(stderr, "ve-torisa: no OpenGL 3.3 context on the window\n");

    int status = 0;
    bool loop_ran = false;
    if (app_init_settings_and_device()) {
        if (app_start_game_thread()) {
            window_show();
            window_loop_started.store(1);
            if (fullscreen.load())
                window_show_cursor(false);
            while (app_message_loop_turn()) {
            }
            loop_ran = true;
        } else {
            status = 1;
        }
    }
    if (loop_ran)
        app_shutdown();
    // The window class goes, and with it everything the process still holds.
    gx_release_all();
    gpu_shutdown();
    pads_shutdown();  // the motors stop with it
    // The X server went away: the pump reported it as a close, and the game
    // ended as a close ends it, but not as the player asked.
    if (window_connection_lost()) {
        std::fprintf(stderr, "ve-torisa: the connection to the X server was lost; the game has ended\n");
        status = 1;
    }
    window_quit();
    heap_reset_all();
    return status;
}
