// What the device's calls that name a texture cost on the calling thread: a
// frame's worth of texture stages, targets, copies and uploads among many live
// textures, on the recording executor (whose run of the batch is not timed).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/gpu.h"

namespace {

constexpr uint32_t BENCH_CALLS = 512;  // one batch, below the stream's hand-over size

void BM_GpuTextureNamingCalls(benchmark::State& state) {
    const uint32_t live = uint32_t(state.range(0));
    if (!gpu_start_recording() || gpu_create_device(GpuPresentParams{640, 480, true, false, 0}) != GPU_OK) {
        state.SkipWithError("no recording device");
        return;
    }
    std::vector<GpuTexture*> pictures;
    for (uint32_t i = 0; i < live; ++i)
        pictures.push_back(gpu_create_texture(16, 16, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED));
    GpuTexture* target = gpu_create_texture(64, 64, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* copy = gpu_create_texture(64, 64, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    const uint32_t texel = 0xFF808080u;
    gpu_recording_clear();
    uint32_t n = 0;
    for (auto _ : state) {
        // As a frame does: mostly texture stages, a few targets, copies and uploads.
        for (uint32_t i = 0; i < BENCH_CALLS; ++i, ++n) {
            switch (i & 63) {
            case 0: gpu_set_render_target(target); break;
            case 1: gpu_stretch_rect(target, nullptr, copy, nullptr, GPU_TEXF_POINT); break;
            case 2: gpu_set_render_target(nullptr); break;
            case 3: gpu_update_texture(pictures[n % live], GpuRect{0, 0, 1, 1}, &texel, 1); break;
            default: gpu_set_texture(0, pictures[(n * 7) % live]); break;
            }
        }
        state.PauseTiming();
        gpu_recording_clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BENCH_CALLS);
    gpu_shutdown();
}

BENCHMARK(BM_GpuTextureNamingCalls)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
