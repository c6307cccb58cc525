/*
 * Carries a frame from the game target to the screen: the target is drawn as a tinted, shifted
 * quad into filter target A, an optional effect pass reads A and writes B, and the result is
 * stretched into the back buffer. gx_update_screen_layout must have run before, as it turns the
 * back-buffer size and fit mode into the scale, offset and panel rectangles used there. Drawing
 * into another texture is closed with gx_restore_main_target. A device lost at a present is only
 * recorded in device_state and device_lost; recovery is left to the device code.
 */
#include "render/compose.h"

#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/gpu_effect.h"
#include "render/device.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/texture.h"

GpuTexture* gx_main_target = nullptr;
GpuTexture* gx_filter_target_a = nullptr;
GpuTexture* gx_filter_target_b = nullptr;
uint8_t gx_back_buffer_surface = 0;

GxCompOffset gx_comp_offset{0.0f, 0.0f};
GxCompSize gx_comp_size{640.0f, 480.0f};
// Full alpha and no red, green or blue: preset 2 adds the colour, so the picture passes through
// unchanged until an overlay is handed over.
GxCompColour gx_comp_colour{255, 0, 0, 0};
int32_t gx_comp_stage = 2;

uint8_t gx_fit_mode = 0;
float gx_scale_x = 0.0f, gx_scale_y = 0.0f;
float gx_offset_x = 0.0f, gx_offset_y = 0.0f;
uint8_t gx_panels_on = 0;
GpuRect gx_panel_dest_left{}, gx_panel_dest_right{};
// The layout moves only the left and right edges of these two, so a panel is cut in width but not
// in height.
GpuRect gx_panel_src_left{0, 0, 160, 540}, gx_panel_src_right{160, 0, 320, 540};
GpuViewport gx_eye_viewport_first{0, 0, 640, 480, 0.0f, 1.0f};
GpuViewport gx_eye_viewport_second{0, 600, 640, 480, 0.0f, 1.0f};
uint32_t gx_layout_width = 0, gx_layout_height = 0;

GpuEffect* gx_effect = nullptr;
uint8_t gx_filter = 0;
uint32_t gx_filter_technique = 0;
uint32_t gx_filter_source = 0;

GpuTexture* gx_bound_target = nullptr;
GpuTexture* gx_main_surface = nullptr;
GpuTexture* gx_texture_target = nullptr;
GpuTexture* gx_texture_target_surface = nullptr;

static constexpr uint32_t GX_OPAQUE_BLACK = 0xFF000000u;

// The filter pass's quad: clip space, covering the whole target.
static const GpuEffectVertex gx_filter_quad[4] = {
    {-1.0f, 1.0f, 0.1f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0.0f},
    {1.0f, -1.0f, 0.1f, 1.0f, 1.0f, 0.0f},
    {-1.0f, -1.0f, 0.1f, 0.0f, 1.0f, 0.0f},
};

void gx_compose_reset()
{
    gx_main_target = nullptr;
    gx_filter_target_a = nullptr;
    gx_filter_target_b = nullptr;
    gx_back_buffer_surface = 0;
    gx_comp_offset = GxCompOffset{0.0f, 0.0f};
    gx_comp_size = GxCompSize{640.0f, 480.0f};
    gx_comp_colour = GxCompColour{255, 0, 0, 0};
    gx_comp_stage = 2;
    gx_fit_mode = 0;
    gx_scale_x = gx_scale_y = 0.0f;
    gx_offset_x = gx_offset_y = 0.0f;
    gx_panels_on = 0;
    gx_panel_dest_left = gx_panel_dest_right = GpuRect{};
    gx_panel_src_left = GpuRect{0, 0, 160, 540};
    gx_panel_src_right = GpuRect{160, 0, 320, 540};
    gx_eye_viewport_first = GpuViewport{0, 0, 640, 480, 0.0f, 1.0f};
    gx_eye_viewport_second = GpuViewport{0, 600, 640, 480, 0.0f, 1.0f};
    gx_layout_width = gx_layout_height = 0;
    if (gx_effect)
        gpu_release_effect(gx_effect);
    gx_effect = nullptr;
    gx_filter = 0;
    gx_filter_technique = 0;
    gx_filter_source = 0;
    gx_bound_target = nullptr;
    gx_main_surface = nullptr;
    gx_texture_target = nullptr;
    gx_texture_target_surface = nullptr;
}

// ---------------------------------------------------------------- targets and filter

static void gx_recreate_target(GpuTexture*& texture, uint32_t height)
{
    if (texture)
        gpu_release_texture(texture);
    texture = gpu_create_texture(GX_SCREEN_WIDTH, height, GPU_USAGE_RENDERTARGET, gx_display_format, GPU_POOL_DEFAULT);
}

void gx_create_targets()
{
    if (!(device_state.load() & GX_DEVICE_USABLE))
        return;
    gx_stereo_prepare_targets();

    const uint32_t height = gx_two_eye_output() ? GX_TWO_EYE_HEIGHT : GX_SCREEN_HEIGHT;
    // The old game target goes, and with it the binding that named it.
    gx_main_surface = nullptr;
    // A new texture may land at the old one's address. Without this, gx_bind_main_target could
    // take it for bound already and skip both the bind and the clear.
    gx_bound_target = nullptr;
    gx_recreate_target(gx_main_target, height);
    gx_recreate_target(gx_filter_target_a, height);
    gx_recreate_target(gx_filter_target_b, height);

    // An existing effect is kept, so the file is read again only while there is none. If it cannot
    // be read, composition goes on without a filter.
    if (gx_shaders_ok && !gx_effect) {
        std::string path;
        std::vector<uint8_t> bytes;
        if (files_data_path("data/filter.obj", path) && files_read(path.c_str(), bytes))
            gx_effect = gpu_create_effect(bytes.data(), bytes.size());
    }

    gx_set_filter(gx_filter);
    gx_set_default_states();
    gx_back_buffer_surface = 1;
    // From here gx_create_or_reset_device refuses to run until gx_release_device_resources clears
    // this bit.
    device_state.fetch_or(GX_DEVICE_RESOURCES);
}

void gx_set_filter(int32_t value)
{
    if (!gx_shaders_ok) {
        gx_filter = 0;
        gx_filter_technique = 0;
        return;
    }
    gx_filter = static_cast<uint8_t>(cfg_modulo(value, 3));
    // The choice in gx_filter is kept although there is no effect yet; gx_create_targets calls
    // again once it has tried to create one, and the handles are looked up then.
    if (!gx_effect) {
        gx_filter_technique = 0;
        return;
    }
    switch (gx_filter) {
    case 1:
        gx_filter_technique = gpu_effect_technique(gx_effect, "BLUR");
        gx_filter_source = gpu_effect_parameter(gx_effect, "SrcMap");
        break;
    case 2:
        gx_filter_technique = gpu_effect_technique(gx_effect, "SAL");
        gx_filter_source = gpu_effect_parameter(gx_effect, "SrcMap");
        break;
    default:
        // A zero technique makes gx_compose_filter_pass hand back filter target A.
        gx_filter_technique = 0;
        gx_filter_source = 0;
        break;
    }
}

// ---------------------------------------------------------------- layout

void (*gx_fit_mode_keeper)(uint8_t mode) = nullptr;

void gx_set_fit_mode(uint8_t value)
{
    uint8_t mode = value;
    if (mode == 3)
        mode = GX_FIT_STRETCH;
    else if (mode > 3)
        mode = GX_FIT_INTEGER;
    gx_fit_mode = mode;
    gx_update_screen_layout();
    // The keeper gets the mode asked for, not gx_fit_mode: the layout may just have swapped a
    // whole-number fit for the aspect fit, and that swap is not passed on.
    if (gx_fit_mode_keeper)
        gx_fit_mode_keeper(mode);
}

void gx_update_screen_layout()
{
    // The presentation parameters must be chosen before this runs, and a later change of size or
    // eye output needs another call.
    const uint32_t w = gx_present_current.back_buffer_width;
    const uint32_t h = gx_present_current.back_buffer_height;
    gx_layout_width = w;
    gx_layout_height = h;
    const bool two_eye = gx_two_eye_output();
    const uint32_t target_height = two_eye ? GX_TWO_EYE_HEIGHT : GX_SCREEN_HEIGHT;

    if (gx_effect) {
        gpu_effect_set_float(gx_effect, gpu_effect_parameter(gx_effect, "WIDTH"), 640.0f);
        gpu_effect_set_float(gx_effect, gpu_effect_parameter(gx_effect, "HEIGHT"), static_cast<float>(target_height));
    }
    gx_full_viewport = GpuViewport{0, 0, GX_SCREEN_WIDTH, target_height, 0.0f, 1.0f};

    // Side by side, each eye gets half the back buffer's width and height, and
    // the display stretches the half back to full width: the picture is laid out
    // in the half at twice its height, placed vertically in the whole height.
    const bool halves = two_eye && stereo_method == 1;
    // On a 1920 x 1080 back buffer a half is 960 x 540. The whole-number fit then has k = 1,
    // scales of 1 across and 2 down, and offsets (960 - 640) / 2 = 160 and (1080 - 960) / 2 = 60.
    const uint32_t lw = halves ? w / 2 : w;
    const uint32_t lh = halves ? h / 2 : h;
    const uint32_t stretch = halves ? 2 : 1;
    // A half too small for a whole-number scale fits by aspect from now on.
    if (halves && gx_fit_mode == GX_FIT_INTEGER && (lw < 640 || lh < 480))
        gx_fit_mode = GX_FIT_ASPECT;

    // Scale at which the 540-high panel picture spans the layout height; 0 turns the panels off.
    float p;
    switch (gx_fit_mode) {
    case GX_FIT_INTEGER: {
        p = static_cast<float>(lh) / 540.0f;
        // 1920 x 1080 gives ky = 2 and kx = 3, so k = 2: a 1280 x 960 picture at (320, 60). Taking
        // the smaller factor keeps the subtractions below from going under zero.
        const uint32_t ky = lh / 480, kx = lw / 640;
        const uint32_t k = ky < kx ? ky : kx;
        gx_scale_x = static_cast<float>(k);
        gx_scale_y = static_cast<float>(k * stretch);
        gx_offset_x = static_cast<float>(static_cast<int32_t>(lw - 640 * k) / 2);
        gx_offset_y = static_cast<float>(static_cast<int32_t>(h - 480 * k * stretch) / 2);
        break;
    }
    case GX_FIT_ASPECT: {
        p = static_cast<float>(lh) / 540.0f;
        // 1366 x 768 gives sx of about 2.13 and sy = 1.6, so the height decides: a 1024 x 768
        // picture with a bar of 171 pixels on each side.
        const float sx = static_cast<float>(lw) / 640.0f, sy = static_cast<float>(lh) / 480.0f;
        const float s = sx < sy ? sx : sy;
        gx_scale_x = s;
        gx_scale_y = s * static_cast<float>(stretch);
        gx_offset_x = (static_cast<float>(lw) - 640.0f * s) * 0.5f;
        gx_offset_y = (static_cast<float>(h) - 480.0f * gx_scale_y) * 0.5f;
        break;
    }
    default:
        p = 0.0f;
        gx_scale_x = static_cast<float>(lw) / 640.0f;
        gx_scale_y = static_cast<float>(lh) / 480.0f;
        gx_offset_x = gx_offset_y = 0.0f;
        break;
    }

    // Side panels fill the bars left and right of the picture: 160 picture
    // pixels per side at the height's scale, cut to the bar when it is narrower.
    // Side by side they are worked out within the left half, over the whole
    // height, and drawn again in the right half.
    gx_panels_on = 0;
    // At 1920 x 1080 p is 2 and pw is 320, exactly the bar beside the whole-number fit, so the
    // panels go in uncut.
    const int32_t pw = static_cast<int32_t>(160.0f * p);
    const int32_t wi = static_cast<int32_t>(lw), hi = static_cast<int32_t>(h);
    if (pw > 0) {
        if (static_cast<float>(pw) <= gx_offset_x) {
            gx_panel_dest_left = GpuRect{0, 0, pw, hi};
            gx_panel_dest_right = GpuRect{wi - pw, 0, wi, hi};
            gx_panel_src_left.left = 0;
            gx_panel_src_left.right = 160;
            gx_panel_src_right.left = 160;
            gx_panel_src_right.right = 320;
            gx_panels_on = 1;
        } else if (gx_offset_x > 0.0f) {
            gx_panel_dest_left = GpuRect{0, 0, static_cast<int32_t>(gx_offset_x), hi};
            gx_panel_dest_right = GpuRect{static_cast<int32_t>(static_cast<float>(lw) - gx_offset_x), 0, wi, hi};
            // The bar's width in columns of the panel picture. In the 1366 x 768 aspect fit p is
            // about 1.42 and d is 120: the left panel shows columns 40 to 160, the right one 160
            // to 280. The strips next to the game picture are kept and the outer edges are lost.
            const int32_t d = static_cast<int32_t>(gx_offset_x / p);
            gx_panel_src_left.left = 160 - d;
            gx_panel_src_left.right = 160;
            gx_panel_src_right.left = 160;
            gx_panel_src_right.right = 160 + d;
            gx_panels_on = 1;
        }
    }

    gx_eye_viewport_first = GpuViewport{0, 0, 640, 480, 0.0f, 1.0f};
    gx_eye_viewport_second = GpuViewport{0, 600, 640, 480, 0.0f, 1.0f};
}

// ---------------------------------------------------------------- render targets

void gx_bind_main_target()
{
    gx_install_emitters();
    // A second bind while gx_bound_target still names this target neither sets nor clears it, so
    // what was drawn stays.
    if (gx_main_target != gx_bound_target) {
        gx_bound_target = gx_main_target;
        gx_main_surface = gx_main_target;
        gpu_set_render_target(gx_main_surface);
        gpu_clear(GPU_CLEAR_TARGET, GX_OPAQUE_BLACK);
    }
}

// gx_main_surface and gx_bound_target are left alone, which is how gx_restore_main_target finds
// its way back. With two-eye output the emitters are swapped even when texture is null, so the
// restore is needed then too.
void gx_bind_texture_target(GpuTexture* texture, bool clear)
{
    if (texture != gx_texture_target) {
        gx_texture_target_surface = texture;
        gx_texture_target = texture;
    }
    // The texture is a plain 640 x 480 picture, drawn with one eye.
    if (gx_two_eye_output())
        gx_emitters = gx_mono_emitters;
    // Like Direct3D, no surface means no change of target (never the back buffer).
    if (!gx_texture_target_surface)
        return;
    gpu_set_render_target(gx_texture_target_surface);
    if (clear)
        gpu_clear(GPU_CLEAR_TARGET, GX_OPAQUE_BLACK);
}

void gx_restore_main_target()
{
    gx_texture_target_surface = nullptr;
    gx_texture_target = nullptr;
    if (gx_two_eye_output())
        gx_install_emitters();
    // There is no clear, so drawing goes on over what the game target held. After gx_compose_begin
    // the surface is null and no target is set here.
    if (gx_main_surface)
        gpu_set_render_target(gx_main_surface);
}

// ---------------------------------------------------------------- frames

bool gx_begin_scene()
{
    return gpu_begin_scene() == GPU_OK;
}

void gx_begin_frame()
{
    gpu_set_render_target(nullptr);
    gpu_clear(GPU_CLEAR_TARGET, GX_OPAQUE_BLACK);
    if (gpu_begin_scene() != GPU_OK)
        return;
    // Set only once the scene has begun, because the presents compose and end a scene when they
    // find this flag.
    gx_in_scene = 1;
    gx_screen_depth = -50.0f;
    gx_panels_on = 0;
    gx_reset_transform();
    gx_bind_main_target();
}

static void gx_note_lost_device(bool tell_effect)
{
    if (tell_effect && gx_effect)
        gpu_effect_on_lost_device(gx_effect);
    // Only the usable bit goes. The resources bit stays, so the targets still have to be released
    // before gx_create_or_reset_device will run.
    device_state.fetch_and(static_cast<uint8_t>(~GX_DEVICE_USABLE));
    device_lost.store(1);
}

uint8_t gx_present_frame()
{
    // The composition draws, so it runs inside the scene, and the scene ends before the present.
    // Outside a scene the present still happens.
    if (gx_in_scene) {
        gx_emitters.compose();
        gpu_end_scene();
    }
    if (gpu_present() == GPU_ERR_DEVICELOST)
        gx_note_lost_device(true);
    return device_state.load();
}

void gx_present()
{
    if (gx_in_scene) {
        gx_emitters.compose();
        gpu_end_scene();
    }
    if (gpu_present() == GPU_ERR_DEVICELOST)
        gx_note_lost_device(false);
}

void gx_present_without_mask()
{
    if (gpu_begin_scene() != GPU_OK)
        return;
    gx_reset_transform();
    gx_bind_main_target();
    const uint8_t mask = gx_mask_present;
    // Zero makes gx_copy_side_panels return at once for this one composition; the kept value goes
    // back straight after it.
    gx_mask_present = 0;
    gx_emitters.compose();
    gx_mask_present = mask;
    gpu_end_scene();
    if (gpu_present() == GPU_ERR_DEVICELOST)
        gx_note_lost_device(true);
}

// ---------------------------------------------------------------- composition

static void gx_comp_vertex(float x, float y, float u, float v)
{
    gx_vertex_pos(x, y, 0.0f);
    gx_vertex_colour(gx_comp_colour.alpha, gx_comp_colour.red, gx_comp_colour.green, gx_comp_colour.blue);
    gx_vertex_uv(u, v);
}

void gx_compose_begin()
{
    gx_untextured = 0;
    // gx_bound_texture mirrors texture stage 0 and has to change with it, or a later draw could
    // skip a set it needs.
    if (gx_bound_texture != gx_main_target) {
        gpu_set_texture(0, gx_main_target);
        gx_bound_texture = gx_main_target;
    }

    // The game target is read as a texture from here on, so it must stop being the render target.
    gpu_set_render_target(gx_filter_target_a);
    gpu_clear(GPU_CLEAR_TARGET, GX_OPAQUE_BLACK);
    // The next frame binds (and clears) the game target again.
    gx_main_surface = nullptr;

    // Alpha-blended over black: the colour's alpha darkens the picture.
    gx_set_blend_preset(2);
    gx_set_texture_stage_preset(gx_comp_stage);
}

// The corners map to the whole game target, so passing its own height keeps the picture's scale.
// An offset of (5, 3) leaves 5 columns at the left and 3 rows at the top in the cleared black.
void gx_compose_quad(float x, float y, float height)
{
    gx_begin(GX_QUADS, 4);
    gx_comp_vertex(x, y, 0.0f, 0.0f);
    gx_comp_vertex(x + 640.0f, y, 1.0f, 0.0f);
    gx_comp_vertex(x + 640.0f, y + height, 1.0f, 1.0f);
    gx_comp_vertex(x, y + height, 0.0f, 1.0f);
    gx_end();
}

GpuTexture* gx_compose_filter_pass()
{
    // A non-zero technique also promises an effect: gx_set_filter looks one up only when there is
    // an effect, and the release code zeroes both together.
    if (!gx_filter_technique)
        return gx_filter_target_a;
    gpu_effect_set_technique(gx_effect, gx_filter_technique);
    gpu_effect_begin(gx_effect, nullptr, 0);
    gpu_effect_begin_pass(gx_effect, 0);
    gpu_effect_set_texture(gx_effect, gx_filter_source, gx_filter_target_a);
    gpu_set_render_target(gx_filter_target_b);
    gpu_clear(GPU_CLEAR_TARGET, GX_OPAQUE_BLACK);
    gpu_effect_draw_primitive_up(gx_effect, GPU_PT_TRIANGLEFAN, 2, gx_filter_quad, sizeof(GpuEffectVertex));
    gpu_effect_end(gx_effect);
    return gx_filter_target_b;
}

GpuRect gx_picture_rect()
{
    // 1920 x 1080 at scale 2 with the full 640 x 480 size gives (320, 60, 1600, 1020). Offset and
    // size are cut to whole pixels separately, so the width does not vary with the offset.
    const int32_t dx = static_cast<int32_t>(gx_offset_x);
    const int32_t dy = static_cast<int32_t>(gx_offset_y);
    const int32_t dw = static_cast<int32_t>(gx_scale_x * gx_comp_size.width);
    const int32_t dh = static_cast<int32_t>(gx_scale_y * gx_comp_size.height);
    return GpuRect{dx, dy, dx + dw, dy + dh};
}

void gx_copy_side_panels(int32_t shift)
{
    if (!gx_mask_present || !gx_panels_on)
        return;
    // Copies, so that the shift does not build up in the stored layout.
    GpuRect left = gx_panel_dest_left, right = gx_panel_dest_right;
    left.left += shift;
    left.right += shift;
    right.left += shift;
    right.right += shift;
    gpu_stretch_rect(gx_mask_texture.d3d_texture, &gx_panel_src_left, nullptr, &left, GPU_TEXF_LINEAR);
    gpu_stretch_rect(gx_mask_texture.d3d_texture, &gx_panel_src_right, nullptr, &right, GPU_TEXF_LINEAR);
}

void gx_compose_mono()
{
    gx_compose_begin();
    gx_compose_quad(gx_comp_offset.x, gx_comp_offset.y, float(GX_SCREEN_HEIGHT));
    GpuTexture* source = gx_compose_filter_pass();

    const GpuRect src{0, 0, 640, 480};
    const GpuRect dst = gx_picture_rect();
    // The clear covers bars and picture alike, so it has to come before the stretch and the
    // panels.
    gpu_set_render_target(nullptr);
    gpu_clear(GPU_CLEAR_TARGET, GX_OPAQUE_BLACK);
    gpu_stretch_rect(source, &src, nullptr, &dst, GPU_TEXF_LINEAR);
    gx_copy_side_panels(0);

    // Texture-stage preset 2 behind the cache's back: the cache may hold 2 already.
    gpu_set_render_state(GPU_RS_TEXTUREFACTOR, 0);
    gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD);
    if (gx_untextured) {
        gpu_set_texture(0, gx_untextured_texture);
        gx_bound_texture = gx_untextured_texture;
    }
    gx_stage_preset = 2;
}

void gx_hand_over_overlay()
{
    // The presets in force are put back at the end, so the overlay's own do not leak into the next
    // draw.
    const int32_t blend = gx_blend_preset;
    const int32_t stage = gx_stage_preset;
    const int32_t preset = fade_state.overlay_mode != 0 ? 5 : 4;
    gx_set_texture_stage_preset(preset);
    gx_set_blend_preset(2);

    gx_comp_offset = GxCompOffset{screen_shake_offset.x + fade_state.overlay_x,
                                  screen_shake_offset.y + fade_state.overlay_y};
    // The colour comes from the overlay sprite's first corner (red, green, blue, alpha).
    const uint8_t* c = overlay_sprite.corner_colours[SPRITE_CORNER_TOP_LEFT];
    // Alpha moves to the front: corner bytes 10, 20, 30, 128 become alpha 128, red 10, green 20,
    // blue 30.
    gx_comp_colour = GxCompColour{c[3], c[0], c[1], c[2]};
    // gx_picture_rect multiplies this by the layout scale, so an overlay of 320 x 240 halves the
    // picture on screen while its top-left corner stays put.
    gx_comp_size = GxCompSize{fade_state.overlay_width, fade_state.overlay_height};
    gx_comp_stage = preset;

    gx_set_blend_preset(blend);
    gx_set_texture_stage_preset(stage);
}
