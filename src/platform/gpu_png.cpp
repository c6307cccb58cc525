// PNG pictures in memory -> ARGB words, and into textures.
//
// Pictures keep the values they store, as the game's picture loader keeps them:
// no gamma step (a gAMA or sRGB chunk changes nothing), 16-bit samples give
// their high byte, grey depths below 8 stretch to the full range, palettes and
// tRNS become colours and alpha.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/gpu_internal.h"

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    char error[128];  // libpng's message for the one line on stderr
};

struct PngHeader {
    uint32_t width;
    uint32_t height;
    bool alpha;
};

}  // namespace

static void gpu_png_read(png_structp png, png_bytep out, size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->size - src->pos) png_error(png, "read beyond end of data");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

static void gpu_png_error(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->error, sizeof src->error, "%s", message);
    png_longjmp(png, 1);
}

// Damaged ancillary chunks are skipped without a word.
static void gpu_png_warning(png_structp, png_const_charp) {}

// libpng leaves by longjmp on an error: the two steps below hold no C++ object
// that would need its destructor, and the caller owns every allocation.

// Reads the header and sets the transforms to 8-bit BGRA (ARGB words on this
// little-endian machine). False on an error (message in src->error).
static bool gpu_png_begin(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
    header->width = width;
    header->height = height;
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header->alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    if (width == 0 || height == 0 || width > GPU_MAX_TEXTURE_SIDE || height > GPU_MAX_TEXTURE_SIDE) return true;
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (trns) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!header->alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row size");
    return true;
}

// Decodes every row into the rows given. False on an error.
static bool gpu_png_rows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    return true;
}

bool gpu_decode_png(const void* data, size_t size, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height,
                    bool& has_alpha, const char* name) {
    width = height = 0;
    has_alpha = false;
    pixels.clear();
    // Every message names the picture when the caller said which it is.
    const char* sep = name != nullptr ? ": " : "";
    if (name == nullptr) name = "";
    if (data == nullptr || size == 0) {
        std::fprintf(stderr, "png: %s%sno picture data\n", name, sep);
        return false;
    }
    PngSource src{static_cast<const uint8_t*>(data), size, 0, {}};
    if (size < 8 || png_sig_cmp(src.data, 0, 8) != 0) {
        std::fprintf(stderr, "png: %s%sunreadable picture: Not a PNG file\n", name, sep);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, gpu_png_error, gpu_png_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fprintf(stderr, "png: %s%sout of memory\n", name, sep);
        return false;
    }
    png_set_read_fn(png, &src, gpu_png_read);
    PngHeader header{};
    bool ok = gpu_png_begin(png, info, &header);
    if (!ok) {
        std::fprintf(stderr, "png: %s%sunreadable picture: %s\n", name, sep, src.error);
    } else if (header.width == 0 || header.height == 0 || header.width > GPU_MAX_TEXTURE_SIDE ||
               header.height > GPU_MAX_TEXTURE_SIDE) {
        std::fprintf(stderr, "png: %s%spicture size %ux%u out of range\n", name, sep, header.width, header.height);
        ok = false;
    } else {
        pixels.resize(size_t(header.width) * header.height);
        std::vector<png_bytep> rows(header.height);
        for (uint32_t y = 0; y < header.height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * header.width);
        ok = gpu_png_rows(png, rows.data());
        if (!ok) {
            std::fprintf(stderr, "png: %s%sbroken picture data: %s\n", name, sep, src.error);
            pixels.clear();
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return false;
    width = header.width;
    height = header.height;
    has_alpha = header.alpha;
    return true;
}

GpuImage gpu_load_png(const void* data, size_t size, uint32_t pool, const char* name) {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    bool has_alpha = false;
    if (!gpu_decode_png(data, size, pixels, width, height, has_alpha, name)) return GpuImage{nullptr, 0, 0};
    GpuTexture* texture = gpu_create_texture(width, height, 0, has_alpha ? GPU_FMT_A8R8G8B8 : GPU_FMT_X8R8G8B8, pool);
    if (texture == nullptr) return GpuImage{nullptr, 0, 0};
    const GpuRect whole{0, 0, int32_t(width), int32_t(height)};
    gpu_update_texture(texture, whole, pixels.data(), width);
    if (name != nullptr) {
        // The file, without the folders it was found in.
        const char* base = name;
        for (const char* p = name; *p != '\0'; ++p)
            if (*p == '/' || *p == '\\') base = p + 1;
        gpu_registry_set_name(texture, base);
    }
    return GpuImage{texture, width, height};
}
