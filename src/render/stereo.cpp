#include "render/stereo.h"

#include <cmath>

#include "core/settings.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"

uint8_t stereo_method = 0;
uint8_t gx_depth_step = 0;
int32_t gx_eye_shift = 0;
int32_t gx_visible_width = 640;
float gx_visible_min_y = -120.0f;
float gx_visible_max_y = 600.0f;
uint16_t gx_back_width = 0;
uint16_t gx_back_height = 0;

const GxVertexEmitters gx_two_eye_emitters = {gx_count_stereo, gx_position_stereo, gx_colour_stereo,
                                              gx_texcoord_stereo, gx_compose_stereo};

void gx_set_stereo_depth(int32_t value)
{
    gx_depth_step = static_cast<uint8_t>(cfg_modulo(value, 6));
    gx_depth_scale = static_cast<float>(gx_depth_step) * 0.025f;
    gx_eye_shift = static_cast<int32_t>(std::floor(gx_depth_scale * 30.0f + 0.5f));
    gx_visible_width = 640 - 2 * gx_eye_shift;
    gx_parallax_scale = gx_depth_scale;
}

void gx_stereo_reset()
{
    stereo_method = 0;
    gx_depth_step = 0;
    gx_eye_shift = 0;
    gx_visible_width = 640;
    gx_visible_min_y = -120.0f;
    gx_visible_max_y = 600.0f;
    gx_back_width = 0;
    gx_back_height = 0;
}

// ---------------------------------------------------------------- emitters

void gx_count_stereo(uint32_t n)
{
    gx_vertex_count = n;
    gx_vertex_capacity = 2 * n;
}

void gx_stereo_count_group()
{
    if (gx_group_kept == 0)
        return;
    // A quad reaching far above or below the screen is dropped whole: its copies
    // would otherwise show up in the other view's band of the game target.
    const bool visible =
        gx_clip_active != 0 || (gx_group_min_y > gx_visible_min_y && gx_group_max_y < gx_visible_max_y);
    if (visible)
        gx_emitted += 2u * gx_group_size;
}

void gx_position_stereo(float x, float y, float z)
{
    gx_current_vertex = nullptr;
    gx_current_vertex2 = nullptr;
    const uint32_t g = gx_group_size;
    // g is 0 only for a kind other than quads announced with a multiple of
    // 65536 vertices: such a primitive gets no slots.
    if (gx_vertex_cursor >= gx_vertex_count || g == 0)
        return;
    const uint32_t p = gx_vertex_cursor % g;
    if (p == 0) {
        gx_stereo_count_group();
        if (gx_part_batch != 0 && gx_vertex_cursor != 0)
            gx_part_counter++;
        gx_group_min_y = 0.0f;
        gx_group_max_y = 0.0f;
        gx_group_kept = 0;
        // An untextured group from the screen origin (a full-screen tint) stays flat.
        if (gx_untextured != 0) {
            if (x == 0.0f && y == 0.0f)
                gx_untextured |= 2;
            else
                gx_untextured &= static_cast<uint8_t>(~2u);
        }
    }
    gx_vertex_cursor++;
    // A group that is not kept is overwritten by the next one.
    const uint32_t first = gx_emitted + p;
    const uint32_t second = first + g;
    // Only a group size cut to 16 bits reaches past the array: no slot then.
    if (second >= GX_VERTEX_SLOTS)
        return;

    if (gx_clip_active != 0 || (x > -40.0f && x < 680.0f && y > -40.0f && y < 520.0f))
        gx_group_kept = 1;
    if (y < gx_group_min_y)
        gx_group_min_y = y;
    if (y > gx_group_max_y)
        gx_group_max_y = y;

    float o = 0.0f;
    if (gx_untextured != 3) {
        const float d = gx_fixed_depth_on != 0 ? static_cast<float>(gx_fixed_depth)
                                               : z + static_cast<float>(gx_part_counter);
        o = std::round((gx_screen_depth - d) * gx_parallax_scale);
    }
    GxVertex* a = &gx_vertex_buffer[first];
    GxVertex* b = &gx_vertex_buffer[second];
    *a = GxVertex{x - 0.5f + o, y - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    *b = GxVertex{x - 0.5f - o, y - 0.5f + GX_SECOND_VIEW_Y, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    gx_current_vertex = a;
    gx_current_vertex2 = b;
}

void gx_colour_stereo(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    if (gx_current_vertex == nullptr)
        return;
    const uint32_t argb = uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    gx_current_vertex->colour = argb;
    gx_current_vertex2->colour = argb;
}

void gx_texcoord_stereo(float u, float v)
{
    if (gx_current_vertex == nullptr)
        return;
    gx_current_vertex->u = gx_current_vertex2->u = u;
    gx_current_vertex->v = gx_current_vertex2->v = v;
}

// ---------------------------------------------------------------- composition

void gx_compose_stereo()
{
    // The game target is one plain picture of both views: drawn with one eye.
    gx_emitters = gx_mono_emitters;
    gx_compose_begin();
    // The quad covers both views; each eye's viewport cuts its outer columns
    // off, where the parallax left the picture without content.
    const float x = std::trunc(gx_comp_offset.x);
    const float y = std::trunc(gx_comp_offset.y);
    const auto shift = static_cast<int16_t>(gx_eye_shift);
    const auto width = static_cast<int16_t>(gx_visible_width);
    gx_set_viewport(shift, 0, width, int16_t(GX_SCREEN_HEIGHT));
    gx_compose_quad(x, y, float(GX_TWO_EYE_HEIGHT));
    gx_set_viewport(shift, int16_t(GX_SECOND_VIEW_Y), width, int16_t(GX_SCREEN_HEIGHT));
    gx_compose_quad(x, y, float(GX_TWO_EYE_HEIGHT));

    GpuTexture* source = gx_compose_filter_pass();
    gx_install_emitters();
    // The quad buffer is never in use here (gx_stereo_prepare_targets), so the
    // views always go side by side.
    gx_stereo_pack_side_by_side(source);
}

void gx_stereo_pack_side_by_side(GpuTexture* source)
{
    gpu_set_render_target(nullptr);
    gpu_clear(GPU_CLEAR_TARGET, 0xFF000000u);
    const int32_t half = gx_back_width / 2;
    GpuRect left, right;
    if (gx_fit_mode == GX_FIT_INTEGER || gx_fit_mode == GX_FIT_ASPECT) {
        left = gx_picture_rect();
        right = GpuRect{left.left + half, left.top, left.right + half, left.bottom};
    } else {
        left = GpuRect{0, 0, half, gx_back_height};
        right = GpuRect{half, 0, gx_back_width, gx_back_height};
    }
    const GpuRect first_view{0, 0, int32_t(GX_SCREEN_WIDTH), int32_t(GX_SCREEN_HEIGHT)};
    const GpuRect second_view{0, int32_t(GX_SECOND_VIEW_Y), int32_t(GX_SCREEN_WIDTH), int32_t(GX_TWO_EYE_HEIGHT)};
    gpu_stretch_rect(source, &second_view, nullptr, &left, GPU_TEXF_LINEAR);
    gpu_stretch_rect(source, &first_view, nullptr, &right, GPU_TEXF_LINEAR);
    gx_copy_side_panels(0);
    gx_copy_side_panels(half);
}

// ---------------------------------------------------------------- device and targets

void gx_stereo_probe()
{
    gx_stereo_active = 1;
    // The probe looks for the display driver's "AQBS" command surface. The
    // graphics layer here has none (GpuCaps::quad_buffer_stereo is never
    // offered), so the interface is never found.
}

int32_t gx_stereo_select_mode(const GpuPresentParams& params, bool& was_reset)
{
    was_reset = false;
    if (params.windowed) {
        gx_stereo_active = 0;
        stereo_requested = 0;
        stereo_method = 0;
        return GPU_OK;
    }
    gx_stereo_active = 1;
    // Only a found interface has a quad-buffer mode to reset into. Without one the
    // device stays as it was made, and works: that is no failure, and the target
    // creation falls back to side by side.
    return GPU_OK;
}

bool gx_stereo_query_line_offset()
{
    if (!fullscreen.load()) {
        gx_stereo_active = 0;
        return false;
    }
    gx_stereo_active = 1;
    gx_back_width = static_cast<uint16_t>(gx_present_fullscreen.back_buffer_width);
    gx_back_height = static_cast<uint16_t>(gx_present_fullscreen.back_buffer_height);
    return true;
}

void gx_stereo_prepare_targets()
{
    if (!gx_stereo_query_line_offset())
        return;
    // Without the quad-buffer interface, method 2 is side by side from now on.
    if (stereo_method == 2)
        stereo_method = 1;
}
