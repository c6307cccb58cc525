// Pictures come from the data tree: the decoder must take any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    bool has_alpha = false;
    if (gpu_decode_png(data, size, pixels, width, height, has_alpha)) {
        if (pixels.size() != size_t(width) * height)
            __builtin_trap();
    }
    return 0;
}
