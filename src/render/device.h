// The graphics device: display modes, presentation parameters, creation, loss
// and reset, and the window's style around it.
//
// The window thread creates the device at start-up and checks, resets or
// recreates it for window requests while the game thread waits in the frame
// hand-shake; the game thread releases and recreates the default-pool resources
// and restores the window style through the frame loop's device gate.
// device_state tells the gate how far a device change has come.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/window_words.h"
#include "platform/gpu.h"

// device_state bits: 0 device usable, 1 default-pool resources exist, 2 window styled.
// 7 to 254 ready; 255 failed for good.
enum : uint8_t {
    GX_DEVICE_USABLE = 1u << 0,
    GX_DEVICE_RESOURCES = 1u << 1,
    GX_DEVICE_STYLED = 1u << 2,
    GX_DEVICE_READY = 7,
    GX_DEVICE_FAILED = 255,
};

// Shared between the window thread and the game thread.
extern std::atomic<uint8_t> device_state;
// Presenting or creating failed with a lost device; the window requests read and clear it.
extern std::atomic<uint8_t> device_lost;
// fullscreen, the display running full screen, is one of the window words (core/window_words.h).

// One entry of the mode table: always the 32-bit format without alpha.
using DisplayMode = GpuDisplayMode;

// The graphics layer was reached (the Direct3D object) and the device exists.
extern uint8_t gx_d3d;
extern uint8_t gx_device;

extern DisplayMode* gx_mode_table;  // from the process heap
extern uint16_t gx_mode_count;
// The "Resolution" setting, clamped when the table is built and again wherever
// it is used: out of range gives the last mode in full screen and the first in a
// window.
extern uint16_t gx_mode_index;

// Presentation templates for the window and the full screen, and the set in use
// (its back-buffer size is what the screen layout reads).
extern GpuPresentParams gx_present_windowed;
extern GpuPresentParams gx_present_fullscreen;
extern GpuPresentParams gx_present_current;

enum : uint32_t {
    GX_CREATE_MULTITHREADED = 0x4,
    GX_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    GX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
};
extern uint32_t gx_behaviour_flags;
extern uint32_t gx_display_format;     // every render target is created in it
extern uint8_t gx_shaders_ok;          // pixel shaders 2.0 and vertex shaders 3.0 or better
extern uint32_t gx_max_render_targets; // simultaneous render targets
extern GpuRect gx_window_rect;         // the window rectangle worked out for the windowed mode

// Builds the mode table from the adapter's modes in their order and clamps
// gx_mode_index. A mode is taken when it is wider than high and at least
// 640 x 480, and either runs at 50 Hz or more with a size other than the last
// one taken, or has the last one's size at a higher rate than any taken for it.
void gx_build_mode_table(const DisplayMode* adapter_modes, uint32_t adapter_count);

// The settings that reach the renderer: "FullScreen", "Resolution", "Stereo",
// "Depth" and "Filter" (any value; the modulo ones wrap into range).
void gx_take_settings();

// Start-up on the window thread. 0 on success. Without the graphics layer
// GPU_ERR_FAIL; when no device could be created it prints why on stderr and
// returns the creation's error, and the program ends.
int32_t gx_init_device();
// Creates the device when there is none, else resets it, for the mode and window
// choice of the moment. Refused while default-pool resources exist.
int32_t gx_create_or_reset_device();
// Resets with gx_present_current; GPU_ERR_INVALIDCALL without a device.
int32_t gx_reset_device();
// Polls a device that is not usable (window thread).
void gx_check_device();
// Releases the default-pool resources and clears device_state bit 1.
void gx_release_device_resources();
void gx_apply_window_style();
// Sizes and centres the window for the windowed mode (nothing in full screen).
void gx_fit_window_rect();
// Releases everything at shutdown.
void gx_release_all();

// Start-up state of the storage above, for tests (the device is not touched).
void gx_device_reset();
