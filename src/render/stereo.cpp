#include "render/stereo.h"

#include <cmath>

#include "core/settings.h"
#include "render/gx.h"

uint8_t stereo_method = 0;
uint8_t gx_depth_step = 0;
int32_t gx_eye_shift = 0;
int32_t gx_visible_width = 640;
float gx_visible_min_y = -120.0f;
float gx_visible_max_y = 600.0f;
uint8_t gx_qb_output = 0;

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
    gx_qb_output = 0;
}

// PENDING: probe the quad-buffer interface (see stereo.h). Until it is built the
// interface counts as not found.
void gx_stereo_probe(const GpuPresentParams&) {}

// PENDING: pick the quad-buffer display mode (see stereo.h). Until it is built
// two-eye output falls back to mono, as after any failure of its steps.
int32_t gx_stereo_select_mode(const GpuPresentParams&, bool& was_reset)
{
    was_reset = false;
    gx_qb_output = 0;
    stereo_requested = 0;
    stereo_method = 0;
    return GPU_OK;
}

// PENDING: settle the two-eye method for new targets (see stereo.h).
void gx_stereo_prepare_targets() {}

// PENDING: release the quad-buffer target and command surface (see stereo.h).
void gx_stereo_release_targets() {}

// PENDING: the two-eye screen layout (see stereo.h).
bool gx_stereo_update_screen_layout()
{
    return false;
}

// PENDING: the per-frame quad-buffer copy (see stereo.h).
void gx_stereo_copy_quad_buffer() {}
