/*
 * Runs the graphics device's life: choosing a display mode, creating the device, resetting it and
 * taking it down. Settings are copied first; gx_init_device then builds the mode table, fills the
 * windowed and full-screen parameters and creates the device. The bits of device_state tie the
 * steps together: creation and reset are refused while the resources bit is set, so the targets
 * are released before and built again after. While the usable bit is missing, a call of
 * gx_check_device tries one step of recovery.
 */
#include "render/device.h"

#include <cstdio>

#include "core/settings.h"
#include "core/window_words.h"
#include "platform/gpu_effect.h"
#include "platform/window.h"
#include "render/compose.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/sysfont.h"
#include "render/texture.h"

std::atomic<uint8_t> device_state{0};
std::atomic<uint8_t> device_lost{0};

uint8_t gx_d3d = 0;
uint8_t gx_device = 0;
DisplayMode* gx_mode_table = nullptr;
uint16_t gx_mode_count = 0;
uint16_t gx_mode_index = 0;
GpuPresentParams gx_present_windowed{};
GpuPresentParams gx_present_fullscreen{};
// A copy of one of the two sets above: a change to those has no effect until it is copied across
// again.
GpuPresentParams gx_present_current{};
uint32_t gx_behaviour_flags = 0;
uint32_t gx_display_format = GPU_FMT_X8R8G8B8;
uint8_t gx_shaders_ok = 0;
uint32_t gx_max_render_targets = 0;
GpuRect gx_window_rect{};

static void gx_state_clear(uint8_t bits)
{
    // The atomic operation changes these bits in one step, so a change to another bit made on
    // another thread is not lost.
    device_state.fetch_and(static_cast<uint8_t>(~bits));
}

static void gx_state_set(uint8_t bits)
{
    device_state.fetch_or(bits);
}

static void gx_free_mode_table()
{
    delete[] gx_mode_table;
    gx_mode_table = nullptr;
    gx_mode_count = 0;
}

void gx_device_reset()
{
    device_state.store(0);
    device_lost.store(0);
    fullscreen.store(0);
    gx_d3d = 0;
    gx_device = 0;
    gx_free_mode_table();
    gx_mode_index = 0;
    gx_present_windowed = GpuPresentParams{};
    gx_present_fullscreen = GpuPresentParams{};
    gx_present_current = GpuPresentParams{};
    gx_behaviour_flags = 0;
    gx_display_format = GPU_FMT_X8R8G8B8;
    gx_shaders_ok = 0;
    gx_max_render_targets = 0;
    gx_window_rect = GpuRect{};
}

// ---------------------------------------------------------------- modes and settings

static bool gx_mode_shape_ok(const DisplayMode& m)
{
    // Wider than high only: 1024 x 768 passes, a square or upright mode does not. The lower bounds
    // give the layout a scale of at least 1 on a whole back buffer.
    return m.mode_height < m.mode_width && m.mode_height >= 480 && m.mode_width >= 640;
}

// One pass of the table rule; fills out when it is not null. Returns the count.
static uint32_t gx_mode_pass(const DisplayMode* modes, uint32_t count, DisplayMode* out)
{
    uint32_t taken = 0;
    uint32_t last_width = 0, last_height = 0, best_rate = 0;
    for (uint32_t i = 0; i < count; i++) {
        const DisplayMode& m = modes[i];
        if (!gx_mode_shape_ok(m))
            continue;
        // Compared only with the last mode taken, so equal sizes have to stand side by side in the
        // list. 800 x 600 at 60, 75 and 60 Hz gives two entries, 60 and 75; a first one at 30 Hz
        // is refused.
        const bool same_size = taken > 0 && m.mode_width == last_width && m.mode_height == last_height;
        bool take;
        if (same_size)
            take = m.refresh_rate > best_rate;
        else
            take = m.refresh_rate >= 50;
        if (!take)
            continue;
        if (out)
            out[taken] = DisplayMode{m.mode_width, m.mode_height, m.refresh_rate, GPU_FMT_X8R8G8B8};
        taken++;
        last_width = m.mode_width;
        last_height = m.mode_height;
        best_rate = m.refresh_rate;
    }
    return taken;
}

// An index out of range gives the last mode in full screen and the first in a
// window. Without a table there is nothing to check yet.
static void gx_clamp_mode_index()
{
    // With 5 modes an index of 9 becomes 4 in full screen and 0 in a window. The corrected index
    // is stored, so the choice itself changes.
    if (gx_mode_count != 0 && gx_mode_index >= gx_mode_count)
        gx_mode_index = fullscreen.load() ? static_cast<uint16_t>(gx_mode_count - 1) : 0;
}

// The mode the "Resolution" setting names. The options page changes the index
// after the table was built, so it is checked again wherever it is used.
static const DisplayMode& gx_chosen_mode()
{
    static const DisplayMode game_size{640, 480, 60, GPU_FMT_X8R8G8B8};
    gx_clamp_mode_index();
    // The reference points into the table and must not be used after gx_free_mode_table.
    return gx_mode_count != 0 ? gx_mode_table[gx_mode_index] : game_size;
}

void gx_build_mode_table(const DisplayMode* adapter_modes, uint32_t adapter_count)
{
    gx_free_mode_table();
    // This pass only counts. The second one has to see the same list, as the array is sized by
    // this count.
    const uint32_t count = gx_mode_pass(adapter_modes, adapter_count, nullptr);
    if (count == 0) {
        // An adapter without one usable mode would leave nothing to index: the
        // game's own size keeps the windowed mode working.
        gx_mode_table = new DisplayMode[1]{{640, 480, 60, GPU_FMT_X8R8G8B8}};
        gx_mode_count = 1;
    } else {
        gx_mode_table = new DisplayMode[count];
        gx_mode_pass(adapter_modes, adapter_count, gx_mode_table);
        gx_mode_count = static_cast<uint16_t>(count < 0xFFFF ? count : 0xFFFF);
    }
    gx_clamp_mode_index();
}

void gx_take_settings()
{
    gx_mode_index = static_cast<uint16_t>(cfg_resolution);
    fullscreen.store(cfg_full_screen != 0 ? 1 : 0);
    stereo_requested = cfg_stereo != 0 ? 1 : 0;
    // Settings 1 and 2 give methods 1 and 2, while 3 still sets stereo_requested but gives method
    // 0.
    stereo_method = static_cast<uint8_t>(cfg_modulo(cfg_stereo, 3));
    gx_set_stereo_depth(cfg_depth);
    // Stored directly, because gx_set_filter would drop the choice to 0 while gx_shaders_ok is
    // unset. gx_create_targets passes it through later.
    gx_filter = static_cast<uint8_t>(cfg_modulo(cfg_filter, 3));
}

// ---------------------------------------------------------------- creation and reset

// What a Direct3D device does to the display when it is created or reset for
// its presentation parameters: switch the mode for the full screen, leave it
// for a window.
static void gx_switch_display()
{
    if (!window_exists())
        return;
    const GpuPresentParams& p = gx_present_current;
    // If the exact mode is refused, the desktop's own full screen is used. A window that is not
    // full screen is left alone here; gx_fit_window_rect sizes it.
    if (!p.windowed) {
        if (!window_set_fullscreen_mode(static_cast<int>(p.back_buffer_width), static_cast<int>(p.back_buffer_height),
                                        static_cast<int>(p.refresh_rate)))
            window_set_fullscreen_desktop();
    } else if (window_is_fullscreen()) {
        window_set_windowed(static_cast<int>(p.back_buffer_width), static_cast<int>(p.back_buffer_height));
    }
}

int32_t gx_init_device()
{
    // A fresh renderer: no effect, no targets, two-eye controls cleared.
    gx_effect = nullptr;
    // Handles and pointers are overwritten without a release, so an earlier renderer has to go
    // through gx_release_all first.
    gx_filter_technique = 0;
    gx_filter_source = 0;
    gx_main_target = gx_filter_target_a = gx_filter_target_b = nullptr;
    gx_back_buffer_surface = 0;
    gx_bound_target = gx_main_surface = nullptr;
    gx_texture_target = gx_texture_target_surface = nullptr;
    gx_part_batch = 0;
    gx_part_counter = 0;
    gx_fixed_depth_on = 0;
    gx_fixed_depth = 0;
    gx_group_kept = 0;
    gx_eye_shift = 0;
    gx_visible_width = 640;
    gx_full_viewport = GpuViewport{0, 0, GX_SCREEN_WIDTH, GX_SCREEN_HEIGHT, 0.0f, 1.0f};

    if (!gpu_running())
        return GPU_ERR_FAIL;
    gx_d3d = 1;

    const GpuCaps caps = gpu_caps();
    // The stand-in always transforms in hardware; vertices come pre-transformed anyway.
    gx_behaviour_flags = GX_CREATE_HARDWARE_VERTEXPROCESSING | GX_CREATE_MULTITHREADED;
    gx_shaders_ok = caps.shaders_ok ? 1 : 0;
    gx_max_render_targets = caps.max_render_targets;

    // Asked once for the count and once for the modes. The smaller count is used, in case the list
    // changed in between.
    const uint32_t adapter_count = gpu_display_modes(nullptr, 0);
    DisplayMode* adapter = new DisplayMode[adapter_count > 0 ? adapter_count : 1];
    const uint32_t got = gpu_display_modes(adapter, adapter_count);
    gx_build_mode_table(adapter, got < adapter_count ? got : adapter_count);
    delete[] adapter;

    const DisplayMode& mode = gx_chosen_mode();
    gx_present_windowed = GpuPresentParams{mode.mode_width, mode.mode_height, true, true, 0};
    gx_present_fullscreen = GpuPresentParams{mode.mode_width, mode.mode_height, false, true, mode.refresh_rate};
    gx_display_format = mode.mode_format;
    // Windowed at first even when full screen is chosen, so that the layout run by
    // gx_fit_window_rect has a size to read; gx_create_or_reset_device picks the final set.
    gx_present_current = gx_present_windowed;

    gx_stereo_probe();
    gx_set_stereo_depth(cfg_depth);
    gx_fit_window_rect();
    const int32_t created = gx_create_or_reset_device();
    // Tests for the device, not the result: if it was created but a later step failed, start-up
    // goes on without targets and recovery is left to gx_check_device.
    if (!gx_device) {
        // Nothing can be shown without a device: say so and let the program end.
        std::fprintf(stderr,
                     "Ve-Torisa: the graphics device could not be created (%ux%u %s, error 0x%08X); the program "
                     "ends.\n",
                     static_cast<unsigned>(gx_present_current.back_buffer_width),
                     static_cast<unsigned>(gx_present_current.back_buffer_height),
                     gx_present_current.windowed ? "window" : "full screen", static_cast<unsigned>(created));
        return created != GPU_OK ? created : GPU_ERR_FAIL;
    }
    gx_create_targets();

    gx_comp_offset = GxCompOffset{0.0f, 0.0f};
    gx_comp_size = GxCompSize{640.0f, 480.0f};
    gx_comp_colour = GxCompColour{255, 0, 0, 0};
    gx_comp_stage = 2;
    gx_panel_src_left = GpuRect{0, 0, 160, 540};
    gx_panel_src_right = GpuRect{160, 0, 320, 540};
    // In full screen gx_fit_window_rect returned before the layout, and in either mode the effect
    // can take its size values only now that it has been created.
    gx_update_screen_layout();
    // The 480-line picture with 120 lines of margin on both sides: 0 - 120 and 480 + 120.
    gx_visible_min_y = -120.0f;
    gx_visible_max_y = 600.0f;
    gx_screen_depth = 0.0f;
    gx_parallax_scale = 0.0f;
    gx_untextured = 0;
    return GPU_OK;
}

int32_t gx_create_or_reset_device()
{
    // Direct3D refuses a reset while default-pool resources exist.
    if (device_state.load() & GX_DEVICE_RESOURCES)
        return GPU_ERR_INVALIDCALL;
    // Cleared before a step can fail, so an error return leaves the usable bit off and
    // gx_check_device tries again.
    gx_state_clear(GX_DEVICE_USABLE | GX_DEVICE_STYLED);

    const DisplayMode& mode = gx_chosen_mode();
    if (fullscreen.load()) {
        gx_present_fullscreen.back_buffer_width = mode.mode_width;
        gx_present_fullscreen.back_buffer_height = mode.mode_height;
        gx_present_fullscreen.refresh_rate = mode.refresh_rate;
        gx_display_format = mode.mode_format;
        // Synchronised with the display only where the rate is a multiple of 60.
        gx_present_fullscreen.vsync = mode.refresh_rate % 60 == 0;
        gx_stereo_active = 1;
        gx_present_current = gx_present_fullscreen;
    } else {
        gx_present_windowed.back_buffer_width = mode.mode_width;
        gx_present_windowed.back_buffer_height = mode.mode_height;
        gx_stereo_active = 0;
        gx_present_current = gx_present_windowed;
    }
    gx_switch_display();

    int32_t result;
    if (!gx_device) {
        result = gpu_create_device(gx_present_current);
        if (result == GPU_OK) {
            // Marked before the next step can fail, so a retry resets this device and does not
            // create a second one.
            gx_device = 1;
            bool was_reset = false;
            result = gx_stereo_select_mode(gx_present_current, was_reset);
        }
    } else {
        bool was_reset = false;
        result = GPU_OK;
        if (stereo_method == 2)
            result = gx_stereo_select_mode(gx_present_current, was_reset);
        // gx_stereo_select_mode may have reset the device itself, and then a second reset is left
        // out. Otherwise this result replaces the earlier one.
        if (!was_reset)
            result = gpu_reset_device(gx_present_current);
    }

    if (result != GPU_OK) {
        gx_state_clear(GX_DEVICE_USABLE);
        device_lost.store(1);
        return result;
    }
    if (gx_effect)
        gpu_effect_on_reset_device(gx_effect);
    gx_state_set(GX_DEVICE_USABLE);
    gx_apply_window_style();
    return result;
}

int32_t gx_reset_device()
{
    if (!gx_device)
        return GPU_ERR_INVALIDCALL;
    // Works with gx_present_current as it stands, without choosing a mode again, and leaves
    // device_state to the caller.
    gx_switch_display();
    const int32_t result = gpu_reset_device(gx_present_current);
    if (gx_effect)
        gpu_effect_on_reset_device(gx_effect);
    return result;
}

void gx_check_device()
{
    if (device_state.load() & GX_DEVICE_USABLE)
        return;
    gx_state_clear(GX_DEVICE_STYLED);
    // The creation is refused while the resources bit is set, so gx_release_device_resources has
    // to run before a poll can succeed here.
    if (!gx_device) {
        gx_create_or_reset_device();
        return;
    }
    switch (gpu_test_cooperative_level()) {
    case GPU_ERR_DEVICELOST:
        // Created anew at a later poll.
        gpu_release_device();
        // The next poll finds no device and takes the creation branch above.
        gx_device = 0;
        break;
    case GPU_ERR_DEVICENOTRESET:
        if (gx_reset_device() == GPU_OK)
            gx_state_set(GX_DEVICE_USABLE);
        break;
    case GPU_OK:
        gx_state_set(GX_DEVICE_USABLE);
        break;
    default:
        // Any other answer is taken as final: the window goes, and the store replaces the whole
        // state where the other cases change one bit.
        app_destroy_window();
        device_state.store(GX_DEVICE_FAILED);
        break;
    }
}

// ---------------------------------------------------------------- resources and release

static void gx_release_target(GpuTexture*& texture)
{
    // The null left behind makes a second release do nothing.
    if (texture) {
        gpu_release_texture(texture);
        texture = nullptr;
    }
}

void gx_release_device_resources()
{
    // Stage 0 may still hold the game target, so it is emptied before the textures go. The effect
    // and the device stay. The resources bit is cleared last, which lets gx_create_or_reset_device
    // run again.
    gpu_set_texture(0, nullptr);
    gx_release_target(gx_filter_target_a);
    gx_release_target(gx_filter_target_b);
    gx_back_buffer_surface = 0;
    gx_main_surface = nullptr;
    gx_release_target(gx_main_target);
    gx_bound_target = nullptr;
    tex_release(&gx_mask_texture);
    gx_texture_target_surface = nullptr;
    gx_release_font();
    gx_state_clear(GX_DEVICE_RESOURCES);
}

void gx_release_all()
{
    gx_bound_texture = nullptr;
    gx_back_buffer_surface = 0;
    gx_main_surface = nullptr;
    gx_texture_target_surface = nullptr;
    gx_texture_target = nullptr;
    gx_release_target(gx_main_target);
    gx_bound_target = nullptr;
    tex_release(&gx_mask_texture);
    gx_release_target(gx_filter_target_a);
    gx_release_target(gx_filter_target_b);
    gx_release_font();
    // The technique is zeroed with the effect because gx_compose_filter_pass checks only the
    // technique before it uses the effect.
    if (gx_effect) {
        gpu_release_effect(gx_effect);
        gx_effect = nullptr;
        gx_filter_technique = 0;
        gx_filter_source = 0;
    }
    // Comes after the textures, the font and the effect, since they were made on this device.
    if (gx_device) {
        gpu_release_device();
        gx_device = 0;
    }
    gx_d3d = 0;
    gx_free_mode_table();
}

// ---------------------------------------------------------------- the window

void gx_apply_window_style()
{
    if (fullscreen.load()) {
        if (!device_lost.load()) {
            window_set_bordered(false);
            window_show();
            window_show_cursor(false);
        } else {
            // A lost full-screen device leaves a captioned window to click on.
            window_set_bordered(true);
        }
    } else {
        window_set_bordered(true);
        // Centres the window again, so a windowed pass through gx_create_or_reset_device undoes a
        // move by the player.
        gx_fit_window_rect();
        window_show_cursor(true);
    }
    gx_state_set(GX_DEVICE_STYLED);
}

void gx_fit_window_rect()
{
    if (fullscreen.load())
        return;
    gx_update_screen_layout();
    const int client_width = static_cast<int>(gx_present_windowed.back_buffer_width);
    const int client_height = static_cast<int>(gx_present_windowed.back_buffer_height);
    int border_top, border_left, border_bottom, border_right;
    window_border_sizes(border_top, border_left, border_bottom, border_right);
    int desktop_width, desktop_height;
    window_desktop_size(desktop_width, desktop_height);

    // Only the client size is centred. A 1280 x 960 client on a 1920 x 1080 desktop, with borders
    // of 30 on top and 8 elsewhere, gives a frame from (320, 60) to (1616, 1058).
    const int x = (desktop_width - client_width) / 2;
    const int y = (desktop_height - client_height) / 2;
    GpuRect r{x, y, x + border_left + client_width + border_right, y + border_top + client_height + border_bottom};
    // Only the left edge moves, so an overhanging window shrinks: a 2560-wide client on a
    // 1920-wide desktop starts at -320 and ends up 2240 wide. The back buffer keeps its size.
    if (r.left < 0)
        r.left = 0;
    if (r.top < 0)
        r.top = 0;
    gx_window_rect = r;

    window_set_windowed(r.right - r.left - border_left - border_right, r.bottom - r.top - border_top - border_bottom);
    // The window's position is that of its client area, inside the frame.
    window_set_position(r.left + border_left, r.top + border_top);
    window_show();
}
