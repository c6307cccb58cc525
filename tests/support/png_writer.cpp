#include "support/png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include <png.h>

#include "support/temp_dirs.h"

static void png_writer_append(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}

static void png_writer_flush(png_structp) {}

// Bytes of one packed row of the layout.
static size_t png_writer_row_bytes(const PngLayout& l) {
    int channels = 1;
    if (l.colour_type == PNG_COLOR_TYPE_RGB)
        channels = 3;
    else if (l.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        channels = 2;
    else if (l.colour_type == PNG_COLOR_TYPE_RGBA)
        channels = 4;
    return (static_cast<size_t>(l.width) * static_cast<size_t>(channels * l.bit_depth) + 7) / 8;
}

// libpng's part of a write, over rows and a palette made by the caller: no C++
// object is made in this frame, since libpng leaves it by longjmp on an error.
static bool png_writer_run(png_structp png, png_infop info, const PngLayout& l, std::vector<uint8_t>* out,
                           png_bytep* rows, png_color* palette, int palette_size) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, out, png_writer_append, png_writer_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(l.width), static_cast<png_uint_32>(l.height), l.bit_depth,
                 l.colour_type, l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette_size > 0)
        png_set_PLTE(png, info, palette, palette_size);
    if (!l.transparency.empty())
        png_set_tRNS(png, info, l.transparency.data(), static_cast<int>(l.transparency.size()), nullptr);
    if (l.file_gamma > 0.0)
        png_set_gAMA(png, info, l.file_gamma);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

bool png_write_layout(const PngLayout& l, std::vector<uint8_t>& out) {
    out.clear();
    const size_t row_bytes = l.width > 0 ? png_writer_row_bytes(l) : 0;
    if (l.width <= 0 || l.height <= 0 || l.rows.size() != row_bytes * static_cast<size_t>(l.height))
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(l.height));
    for (int y = 0; y < l.height; y++)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(l.rows.data() + static_cast<size_t>(y) * row_bytes);
    std::vector<png_color> palette(l.palette.size() / 3);
    for (size_t i = 0; i < palette.size(); i++)
        palette[i] = png_color{l.palette[3 * i], l.palette[3 * i + 1], l.palette[3 * i + 2]};
    const bool ok =
        info && png_writer_run(png, info, l, &out, rows.data(), palette.data(), static_cast<int>(palette.size()));
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok)
        out.clear();
    return ok;
}

// Fixtures write the same pictures over and over (a bench's plain colours, a
// guardian's sheet, the demo world's pictures in every test that writes the
// world), and deflating them was much of those tests' time. The latest
// encodings are kept, so a repeat costs one comparison of its pixels; the bytes
// are those a fresh encoding gives.
namespace {
struct PngMemo {
    int w, h;
    std::vector<uint8_t> rgba, png;
};
constexpr size_t PNG_MEMO_MAX_BYTES = size_t(96) << 20;
std::mutex png_memo_lock;
std::deque<PngMemo> png_memo;  // oldest first
size_t png_memo_bytes = 0;
}  // namespace

bool png_write_memory(int w, int h, const uint8_t* rgba, std::vector<uint8_t>& out) {
    out.clear();
    if (w <= 0 || h <= 0 || !rgba)
        return false;
    const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    {
        std::lock_guard<std::mutex> hold(png_memo_lock);
        for (const PngMemo& m : png_memo)
            if (m.w == w && m.h == h && std::memcmp(m.rgba.data(), rgba, size) == 0) {
                out = m.png;
                return true;
            }
    }
    PngLayout layout;
    layout.width = w;
    layout.height = h;
    layout.rows.assign(rgba, rgba + size);
    if (!png_write_layout(layout, out))
        return false;
    std::lock_guard<std::mutex> hold(png_memo_lock);
    png_memo.push_back({w, h, std::move(layout.rows), out});
    png_memo_bytes += size + out.size();
    while (png_memo_bytes > PNG_MEMO_MAX_BYTES && png_memo.size() > 1) {
        png_memo_bytes -= png_memo.front().rgba.size() + png_memo.front().png.size();
        png_memo.pop_front();
    }
    return true;
}

bool png_write_file(const std::string& path, int w, int h, const uint8_t* rgba) {
    std::vector<uint8_t> bytes;
    return png_write_memory(w, h, rgba, bytes) && temp_write_file(path, bytes.data(), bytes.size());
}

std::vector<uint8_t> png_solid_pixels(int w, int h, uint32_t rrggbbaa) {
    std::vector<uint8_t> px;
    if (w <= 0 || h <= 0)
        return px;
    // One row pixel by pixel, then the rest as block copies of it: the window
    // tests ask for megapixel pictures on every set-up.
    const size_t row = static_cast<size_t>(w) * 4;
    px.resize(row * static_cast<size_t>(h));
    const uint8_t rgba[4] = {static_cast<uint8_t>(rrggbbaa >> 24), static_cast<uint8_t>(rrggbbaa >> 16),
                             static_cast<uint8_t>(rrggbbaa >> 8), static_cast<uint8_t>(rrggbbaa)};
    for (size_t i = 0; i < row; i += 4)
        std::memcpy(&px[i], rgba, 4);
    for (int y = 1; y < h; y++)
        std::memcpy(&px[row * static_cast<size_t>(y)], px.data(), row);
    return px;
}
