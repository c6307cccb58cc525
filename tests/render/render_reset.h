// Start-up state and a ready device for the rendering tests.
#pragma once
#include <vector>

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
#include "support/gl_frames.h"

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
    ASSERT_TRUE(gl_device_make_ready(width, height, vsync));
}

// The same in full screen with two-eye output ("Stereo" method) on: the targets
// are 640 x 1080 and the game target binding installs the two-eye emitters.
inline void render_ready_two_eye_device(uint32_t width, uint32_t height, uint8_t method)
{
    fullscreen.store(1);
    stereo_requested = 1;
    stereo_method = method;
    gx_stereo_active = 1;
    gx_present_fullscreen = GpuPresentParams{width, height, false, true, 60};
    render_ready_device(width, height, true);
}

// The commands of one frame as the draw step runs it with nothing drawn: scene
// begin, the game target, composition and present.
inline std::vector<GpuRecordedCommand> render_frame()
{
    gpu_recording_clear();
    if (gx_begin_scene()) {
        gx_in_scene = 1;
        gx_reset_transform();
        gx_bind_main_target();
    }
    EXPECT_EQ(gx_present_frame(), GX_DEVICE_READY);
    return gpu_recorded_commands();
}

// A 320 x 540 side-panel picture, selected.
inline void render_select_mask()
{
    GpuTexture* t = gpu_create_texture(320, 540, 0, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    ASSERT_NE(t, nullptr);
    gx_mask_texture = TextureRecord{t, 320, 540};
    gx_mask_index = 1;
    gx_mask_present = 1;
}

inline bool same_rect(const GpuRect& a, const GpuRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The recorded commands of one kind, in order.
inline std::vector<GpuRecordedCommand> only(const std::vector<GpuRecordedCommand>& all, GpuOp op)
{
    std::vector<GpuRecordedCommand> out;
    for (const GpuRecordedCommand& c : all)
        if (c.op == op) out.push_back(c);
    return out;
}
