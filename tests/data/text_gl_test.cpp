// Two lines of the demo texts drawn on the real OpenGL executor (headless), pixel
// for pixel against the same glyph pictures laid over the background by hand.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/system.h"
#include "data/datafile.h"
#include "data/text.h"
#include "data/text_draw.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "render/texture.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "text_env.h"

namespace {

// Draws two demo lines through the text drawer into a GPU target, reads the pixels back and
// compares them with an image that lay_line blends on the CPU. Both pictures come from one
// GlyphAtlas: the test writes it out as language files, lang_init loads them as font textures, and
// lay_line reads the atlas directly. The device from SetUp must exist before lang_init, and the
// clear must come before the draws.
constexpr uint32_t W = 640, H = 480;
constexpr uint32_t BACKGROUND = 0xFF204060u;

struct TextGlTest : ::testing::Test {
    TempDataDir data;
    GlyphAtlas atlas;

    void SetUp() override
    {
        // The last argument 0 keeps a video driver that is already set in the environment;
        // offscreen is only the default.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        heap_reset_all();
        main_heap = heap_create(16u << 20);
        system_flags.store(0);
        text_env_reset();
        tex_reset();
        file_layer_ready = 1;
        ASSERT_TRUE(gpu_start_gl(false));
        ASSERT_EQ(gpu_create_device(GpuPresentParams{W, H, true, false, 0}), GPU_OK);
        gx_reset();
        gx_in_scene = 1;
        gx_set_default_states();
    }
    void TearDown() override
    {
        text_env_reset();
        tex_reset();
        gpu_shutdown();
        gx_reset();
        heap_reset_all();
    }
};

// The glyphs of a line laid over the pixels as the drawer places them at size
// 21: each glyph's cell span copied with its alpha over what is there.
void lay_line(std::vector<uint32_t>& px, const GlyphAtlas& atlas, const TextLine* line, float x, float y)
{
    // The pen stays a float because a space adds 10.5, half the size. From 20, a glyph 9 wide and
    // a space lead to 39.5; the next glyph is copied at column 39, but its width is added to 39.5.
    float pen = x;
    for (int32_t i = 0; i < line->code_count; i++) {
        const uint16_t code = line->first[i];
        if (code == TEXT_CODE_NEWLINE)
            break;
        if (code == TEXT_CODE_SPACE) {
            pen += 10.5f;
            continue;
        }
        ASSERT_GE(code, TEXT_CODE_GLYPH) << "the lines hold glyphs and spaces only";
        const int j = code - TEXT_CODE_GLYPH;
        const GlyphBox box = atlas.boxes[size_t(j)];
        // The atlas has 48 cells of 21 pixels to a row: glyph 50 is in column 2 of row 1, so its
        // cell starts at 42,21, and box.left skips the blank columns before the ink.
        const int cell_x = (j % 48) * 21 + box.left, cell_y = (j / 48) * 21;
        const int left = int(pen), top = int(y);
        for (int dy = 0; dy < 21; dy++) {
            for (int dx = 0; dx < box.width; dx++) {
                const uint8_t* t = &atlas.rgba[(size_t(cell_y + dy) * atlas.width + cell_x + dx) * 4];
                uint32_t& d = px[size_t(top + dy) * W + left + dx];
                const float a = t[3] / 255.0f;
                auto mix = [&](int shift, uint8_t s) {
                    // Source-over blending, rounded by the 0.5 below: white at alpha 128 over 32
                    // gives 128 + 15.9, stored as 144.
                    const float v = float(s) * a + float(d >> shift & 255) * (1.0f - a);
                    return uint32_t(v + 0.5f) << shift;
                };
                d = 0xFF000000u | mix(16, t[0]) | mix(8, t[1]) | mix(0, t[2]);
            }
        }
        pen += float(box.width);
    }
}

TEST_F(TextGlTest, TwoLinesMatchTheirGlyphPictures)
{
    ASSERT_TRUE(text_make_ascii_atlas(atlas, 18));
    ASSERT_TRUE(text_write_language(data.data, "en", text_demo_entries(false), atlas));
    ASSERT_TRUE(lang_init());
    ASSERT_NE(text_font_textures[0].d3d_texture, nullptr);

    ASSERT_EQ(gpu_clear(GPU_CLEAR_TARGET, BACKGROUND), GPU_OK);
    gx_set_texture_stage_preset(2);
    const TextLine* lines[2] = {text_get_line(3, 0), text_get_line(3, 1)};
    for (int i = 0; i < 2; i++) {
        int32_t progress = 0;
        // Size 21 equals the atlas cell, so glyphs are drawn unscaled and can be compared texel
        // for pixel.
        EXPECT_EQ(text_draw_in_box(lines[i], &progress, 600, 400, 20.0f, 40.0f + 30.0f * float(i), 0.0f, 21.0f), 0);
    }
    std::vector<uint32_t> got(size_t(W) * H);
    ASSERT_EQ(gpu_read_pixels(nullptr, got.data(), got.size()), GPU_OK);

    std::vector<uint32_t> want(size_t(W) * H, BACKGROUND);
    for (int i = 0; i < 2; i++)
        lay_line(want, atlas, lines[i], 20.0f, 40.0f + 30.0f * float(i));

    int inked = 0, wrong = 0;
    for (size_t p = 0; p < got.size(); p++) {
        inked += want[p] != BACKGROUND;
        for (int shift : {16, 8, 0}) {
            const int d = int(got[p] >> shift & 255) - int(want[p] >> shift & 255);
            // Two steps per channel are allowed for rounding differences. The break counts a pixel
            // once, however many channels differ.
            if (d > 2 || d < -2) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "pixel " << p % W << "," << p / W << ": " << std::hex << got[p] << " not "
                                  << want[p];
                break;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inked, 500) << "the lines show";
}

}  // namespace
