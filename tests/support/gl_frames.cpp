/*
 * Brings up the OpenGL executor in place of the running one and turns its back buffer into bytes.
 * The start shuts the old executor down, opens the new one, then makes the device and render
 * targets; a read-back needs that device, so it comes last.
 */
#include "support/gl_frames.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gpu.h"
#include "render/compose.h"
#include "render/device.h"

bool gl_device_make_ready(uint32_t width, uint32_t height, bool vsync)
{
    gx_present_current = GpuPresentParams{width, height, true, vsync, 0};
    if (gpu_create_device(gx_present_current) != GPU_OK)
        return false;
    gx_device = 1;
    gx_shaders_ok = 1;
    device_state.store(GX_DEVICE_USABLE | GX_DEVICE_STYLED);
    gx_create_targets();
    // Success is judged by the state left after gx_create_targets, so the usable and styled flags
    // alone do not count as ready.
    return device_state.load() == GX_DEVICE_READY;
}

bool gl_frames_start()
{
    // The last argument 0 keeps a driver already set in the environment; SDL must find the
    // variable before its video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    gpu_shutdown();
    if (!gpu_start_gl(false)) {
        std::fprintf(stderr, "gl frames: no OpenGL 3.3 context\n");
        return false;
    }
    if (!gl_device_make_ready(GX_SCREEN_WIDTH, GX_SCREEN_HEIGHT, false)) {
        std::fprintf(stderr, "gl frames: the device or its render targets could not be made\n");
        return false;
    }
    return true;
}

bool gl_read_back_rgba(std::vector<uint8_t>& rgba)
{
    std::vector<uint32_t> argb(size_t(GX_SCREEN_WIDTH) * GX_SCREEN_HEIGHT);
    if (gpu_read_pixels(nullptr, argb.data(), argb.size()) != GPU_OK)
        return false;
    rgba.resize(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); i++) {
        // Each word is 0xAARRGGBB: 0x00FF8040 becomes the bytes 255, 128, 64, 255, its own alpha
        // dropped.
        rgba[i * 4 + 0] = uint8_t(argb[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(argb[i]);
        rgba[i * 4 + 3] = 255;
    }
    return true;
}
