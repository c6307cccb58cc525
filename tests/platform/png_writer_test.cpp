// The picture fixtures of every later test come from png_write_*: check that
// what it writes decodes to the very pixels given, with libpng's reader.
#include "support/png_writer.h"

#include <gtest/gtest.h>

#include <png.h>

#include "support/temp_dirs.h"

namespace {

bool decode_rgba(const std::vector<uint8_t>& file, png_uint_32& w, png_uint_32& h, std::vector<uint8_t>& px) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, file.data(), file.size()))
        return false;
    img.format = PNG_FORMAT_RGBA;
    w = img.width;
    h = img.height;
    px.assign(PNG_IMAGE_SIZE(img), 0);
    bool ok = png_image_finish_read(&img, nullptr, px.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

TEST(PngWriter, RoundTripsEveryPixel) {
    // Odd width so a wrong row stride shows; every channel varies, alpha too.
    const int w = 5, h = 3;
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; i++)
        for (int c = 0; c < 4; c++)
            px.push_back(static_cast<uint8_t>(i * 17 + c * 61));

    std::vector<uint8_t> mem;
    ASSERT_TRUE(png_write_memory(w, h, px.data(), mem));
    png_uint_32 dw = 0, dh = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(decode_rgba(mem, dw, dh, back));
    EXPECT_EQ(dw, 5u);
    EXPECT_EQ(dh, 3u);
    EXPECT_EQ(back, px);

    TempDir dir;
    std::string path = dir.at("pics/a.png");
    ASSERT_TRUE(png_write_file(path, w, h, px.data()));
    std::vector<uint8_t> file;
    ASSERT_TRUE(temp_read_file(path, file));
    EXPECT_EQ(file, mem);
}

TEST(PngWriter, SolidPixelsAreRgbaInOrder) {
    std::vector<uint8_t> px = png_solid_pixels(2, 1, 0x11223344u);
    EXPECT_EQ(px, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44}));
}

TEST(PngWriter, RefusesBadSizes) {
    uint8_t px[4] = {};
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(png_write_memory(0, 1, px, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(png_write_memory(1, -1, px, out));
    EXPECT_FALSE(png_write_memory(1, 1, nullptr, out));
}

}  // namespace
