#include "app/game.h"

#include <cstdio>
#include <string>

#include "app/boot_loading.h"
#include "app/config.h"
#include "app/frame.h"
#include "app/service.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "audio/snd.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/system.h"
#include "core/task.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/clock.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/window.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/drawq_walk.h"
#include "render/gx.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "save/options.h"
#include "screens/data_fault.h"
#include "screens/menu_config.h"
#include "screens/title.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/resources.h"
#include "world/scriptdata.h"
#include "world/wipe.h"
#include "world/world.h"

std::atomic<int32_t> game_state{GAME_STATE_START};
std::atomic<int32_t> game_running{-1};
int32_t game_slow_motion_count = 0;

// Flag word 0 bit cleared when a new game starts from the title.
static constexpr uint32_t GAME_FW0_NEW_GAME_CLEAR = 1u << 24;

void game_reset()
{
    game_state.store(GAME_STATE_START);
    game_running.store(-1);
    game_slow_motion_count = 0;
    slow_motion_frames = nullptr;
}

bool game_set_state(int32_t state)
{
    // Compare and swap: a quit posted by the window thread in the meantime wins.
    int32_t current = game_state.load();
    for (;;) {
        if (current >= GAME_STATE_QUIT)
            return false;
        if (current == GAME_STATE_LOADED && state == GAME_STATE_RUNNING) {
            gx_mask_present = gx_mask_index != 0;
            if (fullscreen.load())
                gx_update_screen_layout();
        }
        if (game_state.compare_exchange_weak(current, state))
            return true;
    }
}

void game_request_quit()
{
    // A restart under way (7, 8) would otherwise take the state back to 4 and the
    // window thread would wait for a game thread that never ends.
    int32_t current = game_state.load();
    while (current < GAME_STATE_QUIT || current == GAME_STATE_RESTART || current == GAME_STATE_RESTARTING) {
        if (game_state.compare_exchange_weak(current, GAME_STATE_QUIT))
            return;
    }
}

void game_request_restart()
{
    if (system_flag(SYSF_HALTED))
        return;
    se_stop_all();
    system_flag_set(SYSF_STOPPING);
    int32_t current = game_state.load();
    while (current < GAME_STATE_QUIT && !game_state.compare_exchange_weak(current, GAME_STATE_RESTART)) {
    }
    // Leaving the extra pack and clearing the notice touch data the game thread
    // owns: its restart turn does both, so a request from any thread is safe.
    if (!system_flag(SYSF_DATA_LOADED))
        svc_set_loop_callback(svc_fade_and_stop, nullptr);
}

void game_install_callbacks()
{
    drawq_release_game_resources = game_release_device_resources;
    gx_fit_mode_keeper = options_store_fit_mode;
    text_flag_logger = scriptdata_log_flag;
    text_item_giver = inv_add;
    menu_config_request_restart = game_request_restart;
}

void app_system_init()
{
    system_flags.store(0);
    gx_clip_rect = {};
    gx_clip_enabled = 0;
    main_heap = heap_create(HEAP_MAIN_SIZE);
    gx_reset_view_state();
    svc_start(nullptr, SVC_DEFAULT_PERIOD_MS, nullptr, nullptr);
    file_layer_ready = 1;
    math_init(clock_ticks());
    gx_view_rect = GxRectF{0.0f, 0.0f, 640.0f, 480.0f};
}

uint16_t game_setting_index(int32_t value, uint16_t count)
{
    // The file may hold any number: a negative one is out of range as well.
    return value >= 0 && value < count ? uint16_t(value) : 0;
}

void game_load_resident_data()
{
    data_scan_graphics_sets();
    data_graphics_set_index = game_setting_index(cfg_get("Graphics"), data_graphics_set_count);
    bgm_scan_packs();
    bgm_pack_index = game_setting_index(cfg_get("Sound"), bgm_pack_count);
    bgm_current_track = -1;
    bgm_requested_track = -1;
    bgm_state = 0;
    bgm_load_pack(bgm_pack_index);
    se_load_bank("sound/", &se_bank, true);
    lang_init();
    text_load_font02();
    tex_create_capture_target();
    world_init_data();
    world_init();
}

// Whether a file of the data tree is there at all: what tells a missing file
// from one that is there and damaged.
static bool game_data_file_present(const char* name)
{
    std::string path;
    return files_data_path(name, path) && files_exists(path.c_str());
}

bool game_check_data_tree()
{
    const std::string texts = text_lang_file("script_code.dat");
    if (text_base_table.count == 0) {
        data_fault_report(texts.c_str(), "missing or unreadable, the game has no texts");
        return false;
    }
    // Every map of the base world: the placement file fits them all or none.
    for (uint32_t f = 0; f <= WORLD_LAST_FIELD; f++) {
        const FieldMap* field = f < msd_base_world.field_count ? &msd_base_world.fields[f] : nullptr;
        if (field && field->rooms && field->room_count > 0)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "mapdata/map%02u.msd", f);
        data_fault_report(name, game_data_file_present(name) ? "damaged, its field has no rooms" : "missing");
        return false;
    }
    const FieldMap& start = msd_base_world.fields[WORLD_START_FIELD];
    if (start.room_count <= WORLD_START_ROOM || start.rooms[WORLD_START_ROOM].screen_count <= WORLD_START_SCREEN) {
        char name[32];
        std::snprintf(name, sizeof name, "mapdata/map%02d.msd", int(WORLD_START_FIELD));
        data_fault_report(name, "no room 2, screen 1, where a new game starts");
        return false;
    }
    uint32_t placements = 0;
    for (uint32_t f = 0; f < msd_base_world.field_count; f++) {
        const FieldMap& field = msd_base_world.fields[f];
        placements += field.placement_count;
        for (uint32_t r = 0; r < field.room_count; r++) {
            placements += field.rooms[r].placement_count;
            for (uint32_t k = 0; field.rooms[r].screens && k < field.rooms[r].screen_count; k++)
                placements += field.rooms[r].screens[k].placement_count;
        }
    }
    if (placements == 0) {
        data_fault_report("mapdata/script.rcd", game_data_file_present("mapdata/script.rcd")
                                                    ? "does not fit its maps, the world has no objects"
                                                    : "missing, the world has no objects");
        return false;
    }
    return true;
}

void game_load_data_tree()
{
    if (!lang_texts_present())
        data_fault_report(text_lang_file("script_code.dat").c_str(), "missing, the game has no texts");
    game_load_resident_data();
    if (!data_fault_found.load())
        game_check_data_tree();
}

void game_thread_main()
{
    crash_thread_install();
    game_install_callbacks();
    app_system_init();
    text_alloc_work_block();
    gx_create_font();
    gx_set_clip_rect(0.0f, 0.0f, 640.0f, 480.0f);

    snd_init();
    world_set_default_action_map();
    pad_state_init();
    key_init();
    task_system_init();

    game_boot_loading_start();
    svc_set_loop_callback(svc_boot_loading_tick, boot_loading_pool);
    while (game_state.load() < GAME_STATE_LOADING)
        clock_sleep_ms(GAME_HANDSHAKE_SLEEP_MS);

    // The run window at once and as the pending one, without a pending request.
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    task_pending_flag = 0;

    game_load_data_tree();

    system_flag_set(SYSF_DATA_LOADED);
    int32_t current = game_state.load();
    while (current < GAME_STATE_QUIT && !game_state.compare_exchange_weak(current, GAME_STATE_LOADED)) {
    }
    game_running.store(1);
    game_slow_motion_count = 0;
    slow_motion_frames = &game_slow_motion_count;

    game_run_loop();
}

// State 5: the window is gone; end what runs and let the service thread fade out.
static void game_turn_quit()
{
    // The loading screen's hand-over may still be using the scheduler.
    while (boot_loading_handing_over.load())
        clock_sleep_ms(1);
    if (system_flag(SYSF_DATA_LOADED))
        world_kill_tracked_tasks();
    system_flag_set(SYSF_STOPPING);
    game_state.store(GAME_STATE_QUITTING);
    svc_set_loop_callback(svc_fade_and_stop, nullptr);
    svc_quit_pending.store(1);
}

// State 6: true once the thread may end.
static bool game_turn_quitting()
{
    if (!svc_join())
        return false;
    se_stop_all();
    if (bgm_thread_state.load() == 2)
        bgm_request_stop();
    bgm_current_track = -1;
    snd_shutdown();
    game_running.store(0);
    window_wake();  // the message loop ends on this
    return true;
}

// State 7.
static void game_turn_restart()
{
    if (system_flag(SYSF_DATA_LOADED)) {
        data_leave_pack();
        scriptdata_notice_byte = 0;
        world_kill_tracked_tasks();
        bgm_request(-1, 0, 6);
    }
    svc_quit_pending.store(1);
    int32_t expected = GAME_STATE_RESTART;
    game_state.compare_exchange_strong(expected, GAME_STATE_RESTARTING);
}

// State 8: true once the thread may end (a restart before the data ever loaded).
static bool game_turn_restarting()
{
    if (!system_flag(SYSF_DATA_LOADED)) {
        if (!svc_join())
            return false;
        snd_stop_all();
        game_running.store(0);
        window_wake();
        return true;
    }
    system_flag_clear(SYSF_STOPPING);
    game_slow_motion_count = 0;
    int32_t expected = GAME_STATE_RESTARTING;
    game_state.compare_exchange_strong(expected, GAME_STATE_RUNNING);
    task_clear_all();
    if (!inactive_overlay_task)
        inactive_overlay_task = task_create(0, fade_inactive_overlay_create);
    world_reset();
    world_new_game();
    flag_words[0] &= ~GAME_FW0_NEW_GAME_CLEAR;
    task_create(59, game_frame_clear_create);
    task_push_int(0);
    task_create(0, title_create);
    task_request_run_window(0, 26);
    task_apply_pending_window();
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    return false;
}

bool game_loop_turn()
{
    switch (game_state.load()) {
    case GAME_STATE_RUNNING:
        game_frame_turn();
        return true;
    case GAME_STATE_QUIT:
        game_turn_quit();
        break;
    case GAME_STATE_QUITTING:
        if (game_turn_quitting())
            return false;
        break;
    case GAME_STATE_RESTART:
        game_turn_restart();
        break;
    case GAME_STATE_RESTARTING:
        if (game_turn_restarting())
            return false;
        break;
    default:
        break;
    }
    clock_sleep_ms(GAME_STATE_TURN_SLEEP_MS);
    return true;
}

void game_run_loop()
{
    while (game_loop_turn()) {
    }
}
