// PNG pictures in memory -> ARGB words, and into textures.
#include <png.h>

#include <cstdio>

#include "platform/gpu_internal.h"

bool gpu_decode_png(const void* data, size_t size, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height,
                    bool& has_alpha) {
    width = height = 0;
    has_alpha = false;
    pixels.clear();
    if (data == nullptr || size == 0) {
        std::fprintf(stderr, "png: no picture data\n");
        return false;
    }
    // libpng's simplified reader reports errors as results, so no longjmp
    // crosses this function.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) {
        std::fprintf(stderr, "png: unreadable picture: %s\n", image.message);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > GPU_MAX_TEXTURE_SIDE || image.height > GPU_MAX_TEXTURE_SIDE) {
        std::fprintf(stderr, "png: picture size %ux%u out of range\n", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // BGRA bytes are ARGB words on this little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(size_t(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "png: broken picture data: %s\n", image.message);
        png_image_free(&image);
        pixels.clear();
        return false;
    }
    width = image.width;
    height = image.height;
    has_alpha = alpha;
    return true;
}

GpuImage gpu_load_png(const void* data, size_t size, uint32_t pool) {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    bool has_alpha = false;
    if (!gpu_decode_png(data, size, pixels, width, height, has_alpha)) return GpuImage{nullptr, 0, 0};
    GpuTexture* texture = gpu_create_texture(width, height, 0, has_alpha ? GPU_FMT_A8R8G8B8 : GPU_FMT_X8R8G8B8, pool);
    if (texture == nullptr) return GpuImage{nullptr, 0, 0};
    const GpuRect whole{0, 0, int32_t(width), int32_t(height)};
    gpu_update_texture(texture, whole, pixels.data(), width);
    return GpuImage{texture, width, height};
}
