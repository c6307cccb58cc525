// Render targets and the end-of-frame composition.
//
// Every draw callback draws into one 640 x 480 render target, the game target.
// At the end of the frame it is drawn into filter target A, moved by the screen
// shake and tinted by the overlay colour; the screen filter (when selected) runs
// from A into B; the result is stretched into the back buffer at the place the
// fit mode gives, between the two side panels when they fit.
// Game thread only (the boot loading screen's begin and present run on the
// service thread while the game thread draws nothing).
#pragma once
#include <cstdint>

#include "platform/gpu.h"

struct GpuEffect;

// ---- targets (default pool, display format) ----
constexpr uint32_t GX_SCREEN_WIDTH = 640;
constexpr uint32_t GX_SCREEN_HEIGHT = 480;
constexpr uint32_t GX_TWO_EYE_HEIGHT = 1080;  // both views of two-eye output, one above the other

extern GpuTexture* gx_main_target;      // where every draw callback draws
extern GpuTexture* gx_filter_target_a;  // the game target moved and tinted
extern GpuTexture* gx_filter_target_b;  // the filter pass's output
// The back buffer is the device's render target "none"; this remembers that it was taken.
extern uint8_t gx_back_buffer_surface;

// ---- composition parameters, handed over by the overlay drawer each frame ----
struct GxCompOffset {
    float x, y;
};
struct GxCompSize {
    float width, height;
};
struct GxCompColour {
    uint8_t alpha, red, green, blue;
};
extern GxCompOffset gx_comp_offset;  // where the game target is drawn inside filter target A
extern GxCompSize gx_comp_size;      // times the layout scale: the picture's size in the back buffer
extern GxCompColour gx_comp_colour;  // the colour of the composition quad's vertices
extern int32_t gx_comp_stage;        // its texture-stage preset: 2 or 5 add the colour, 4 subtracts it

// ---- layout ----
enum : uint8_t {
    GX_FIT_INTEGER = 0,  // whole-number scale
    GX_FIT_ASPECT = 1,   // largest scale keeping the aspect
    GX_FIT_STRETCH = 2,  // fill the back buffer
};
extern uint8_t gx_fit_mode;
extern float gx_scale_x, gx_scale_y;    // the game picture's scale in the back buffer
extern float gx_offset_x, gx_offset_y;  // and its top-left corner there
extern uint8_t gx_panels_on;            // the side panels fit (drawn while a picture is selected)
extern GpuRect gx_panel_dest_left, gx_panel_dest_right;  // back-buffer pixels
extern GpuRect gx_panel_src_left, gx_panel_src_right;    // in the 320 x 540 side-panel picture
extern GpuViewport gx_eye_viewport_first;   // (0, 0, 640, 480)
extern GpuViewport gx_eye_viewport_second;  // (0, 600, 640, 480)
// The back-buffer size the layout was last worked out for (read by the two-eye output).
extern uint32_t gx_layout_width, gx_layout_height;

// ---- the screen filter ----
// Null when the adapter lacks the shaders or "./data/data/filter.obj" is missing.
extern GpuEffect* gx_effect;
extern uint8_t gx_filter;             // 0 none, 1 "BLUR", 2 "SAL"
extern uint32_t gx_filter_technique;  // the technique handle, 0 for none
extern uint32_t gx_filter_source;     // the handle of "SrcMap", 0 for none

// ---- render-target binding ----
extern GpuTexture* gx_bound_target;  // whose level 0 is the render target; cleared at every frame start
extern GpuTexture* gx_main_surface;  // the game target's level 0 while it is bound
extern GpuTexture* gx_texture_target;          // bound by gx_bind_texture_target
extern GpuTexture* gx_texture_target_surface;  // its level 0

// Creates the game target and both filter targets and, once, the filter effect;
// selects the filter; default states; sets device_state bit 1. Nothing while the
// device is not usable.
void gx_create_targets();
// value modulo 3 (a negative value too picks one of the three); 0 without the shaders.
void gx_set_filter(int32_t value);
// 0, 1 and 2 stay; 3 becomes 2; anything above becomes 0. The mode is kept in
// the options image through gx_fit_mode_keeper.
void gx_set_fit_mode(uint8_t value);
// Keeps each new fit mode in the options image, so that its next write holds it:
// the game installs the options module's keeper at start-up
// (game_install_callbacks); unset, nothing is kept.
extern void (*gx_fit_mode_keeper)(uint8_t mode);
void gx_update_screen_layout();

// The game target as render target; the first binding of a frame clears it.
void gx_bind_main_target();
// Another render-target texture (a plain 640 x 480 picture) as render target.
void gx_bind_texture_target(GpuTexture* texture, bool clear);
void gx_restore_main_target();

// The frame loop's scene begin; true when the device began the scene.
bool gx_begin_scene();
// The boot loading screen's frame begin and presents.
void gx_begin_frame();
void gx_present_without_mask();
void gx_present();
// Ends the scene, composes and presents; returns device_state.
uint8_t gx_present_frame();
// The composition entry of the mono emitters.
void gx_compose_mono();
// Steps both compositions share (the two-eye one is in stereo.h): the game
// target as texture and filter target A, cleared, as render target, with the
// composition's blend and stage; the 640-wide composition quad at (x, y) with the
// composition colour; the filter pass, which returns what the composition
// ended in (A, or B after a filter); the picture's place in the back buffer in
// fit modes 0 and 1; the side panels, when shown, moved right by shift.
void gx_compose_begin();
void gx_compose_quad(float x, float y, float height);
GpuTexture* gx_compose_filter_pass();
GpuRect gx_picture_rect();
void gx_copy_side_panels(int32_t shift);
// Copies the overlay state and the shake offset into the composition parameters.
void gx_hand_over_overlay();

// Start-up state of the storage above (no targets, no effect), for tests.
void gx_compose_reset();
