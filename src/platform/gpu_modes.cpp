// Display modes as Direct3D lists them for the 32-bit format without alpha.
#include <SDL.h>

#include <algorithm>

#include "platform/gpu.h"

static constexpr uint32_t GPU_MODES_MAX = 256;

uint32_t gpu_display_modes(GpuDisplayMode* out, uint32_t max) {
    GpuDisplayMode modes[GPU_MODES_MAX];
    uint32_t count = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n && count < GPU_MODES_MAX; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
            if (SDL_BITSPERPIXEL(m.format) < 24) continue;
            // SDL says 0 when the rate is unknown (virtual displays).
            const uint32_t refresh = m.refresh_rate > 0 ? uint32_t(m.refresh_rate) : 60u;
            modes[count++] = GpuDisplayMode{uint32_t(m.w), uint32_t(m.h), refresh, GPU_FMT_X8R8G8B8};
        }
    }
    // Direct3D's order: by width, height, then rising refresh rate; SDL's is falling.
    std::sort(modes, modes + count, [](const GpuDisplayMode& a, const GpuDisplayMode& b) {
        if (a.mode_width != b.mode_width) return a.mode_width < b.mode_width;
        if (a.mode_height != b.mode_height) return a.mode_height < b.mode_height;
        return a.refresh_rate < b.refresh_rate;
    });
    count = uint32_t(std::unique(modes, modes + count,
                                 [](const GpuDisplayMode& a, const GpuDisplayMode& b) {
                                     return a.mode_width == b.mode_width && a.mode_height == b.mode_height &&
                                            a.refresh_rate == b.refresh_rate;
                                 }) -
                     modes);
    if (count == 0) {
        // A headless display lists nothing; the game still needs its own size.
        modes[count++] = GpuDisplayMode{640, 480, 60, GPU_FMT_X8R8G8B8};
    }
    if (out != nullptr)
        for (uint32_t i = 0; i < count && i < max; ++i) out[i] = modes[i];
    return count;
}
