// The system font's face at the game's height: the metrics the named Windows
// face has at height 24, whose cell equals its em (ascent 21, half-width
// characters 12 pixels apart, full-width ones 24).
#include <gtest/gtest.h>

#include <vector>

#include "platform/font.h"

namespace {

TEST(SystemFont, HeightTwentyFourGivesTheNamedFacesMetrics)
{
    FontFace* face = font_open(font_system_path(), 24);
    ASSERT_NE(face, nullptr) << font_system_path();
    EXPECT_EQ(font_ascent(face), 21);

    const struct {
        char32_t code;
        int32_t advance;
    } cases[] = {{U'A', 12}, {U'g', 12}, {U'W', 12}, {U'1', 12}, {U' ', 12}, {U'あ', 24}, {U'漢', 24}};
    std::vector<uint8_t> bitmap(32 * 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(uint32_t(c.code));
        FontGlyph glyph{};
        ASSERT_TRUE(font_render_glyph(face, c.code, glyph, bitmap.data(), 32, bitmap.size()));
        EXPECT_EQ(glyph.advance, c.advance);
        // Every glyph stays inside its 24-pixel cell: above the baseline by at
        // most the ascent, below it by at most the rest of the cell.
        EXPECT_LE(glyph.top, 21);
        EXPECT_LE(int32_t(glyph.height) - glyph.top, 24 - 21);
    }
    font_close(face);
}

TEST(SystemFont, NoFaceFromAMissingFileOrAZeroHeight)
{
    EXPECT_EQ(font_open("/nonexistent/font.ttf", 24), nullptr);
    EXPECT_EQ(font_open(font_system_path(), 0), nullptr);
    EXPECT_EQ(font_open(nullptr, 24), nullptr);
}

}  // namespace
