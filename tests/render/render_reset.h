// Start-up state and a ready device for the rendering tests.
#pragma once

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/sysfont.h"
#include "render/texture.h"

inline void render_reset_all()
{
    gpu_shutdown();
    gx_reset();
    gx_device_reset();
    gx_compose_reset();
    gx_stereo_reset();
    cfg_reset();
    tex_reset();
    fade_reset();
    sysfont_reset();
    files_reset();
}

// A usable device on the running executor with a back buffer of the given size,
// and the composition's targets made on it.
inline void render_ready_device(uint32_t width, uint32_t height, bool vsync)
{
    gx_present_current = GpuPresentParams{width, height, true, vsync, 0};
    ASSERT_EQ(gpu_create_device(gx_present_current), GPU_OK);
    gx_device = 1;
    gx_shaders_ok = 1;
    device_state.store(GX_DEVICE_USABLE | GX_DEVICE_STYLED);
    gx_create_targets();
    ASSERT_EQ(device_state.load(), GX_DEVICE_READY);
}
