// A frame read back as a player sees it (support/drawn_frame.h): the quads the
// game drew on its screen, through the composition's copies, with the picture
// and cell each shows, its place and what it looks like.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/compose.h"
#include "render/sprite.h"
#include "render_reset.h"
#include "support/drawn_frame.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"

namespace {

// A 32 x 16 sheet: its left 16 x 16 cell opaque red, its right one blue with
// half its texels clear.
constexpr int SHEET_W = 32, SHEET_H = 16;

struct DrawnFrameTest : ::testing::Test {
    TempDir dir{"vt-drawn"};
    TextureRecord sheet{};
    SpriteRecord sprite{};

    void SetUp() override
    {
        render_reset_all();
        gpu_start_recording();
        render_ready_device(640, 480, false);
        std::vector<uint8_t> rgba(size_t(SHEET_W) * SHEET_H * 4, 0);
        for (int y = 0; y < SHEET_H; y++)
            for (int x = 0; x < SHEET_W; x++) {
                uint8_t* p = &rgba[(size_t(y) * SHEET_W + size_t(x)) * 4];
                const bool red = x < 16, shows = red || x % 2 == 0;
                p[0] = red ? 200 : 0;
                p[2] = red ? 0 : 100;
                p[3] = shows ? 255 : 0;
            }
        const std::string path = dir.at("sheet.png");
        ASSERT_TRUE(png_write_file(path, SHEET_W, SHEET_H, rgba.data()));
        gpu_tap_start();
        ASSERT_TRUE(tex_load_path(&sheet, path.c_str()));
        sprite_init_on_texture(&sprite, &sheet);
    }
    void TearDown() override
    {
        tex_release(&sheet);
        render_reset_all();
    }

    // One frame: each cell drawn by its callback on the game's screen, composed and presented.
    template <typename Draw>
    DrawnFrame frame(Draw draw)
    {
        gx_begin_frame();
        draw();
        gx_present_frame();
        DrawnFrame f;
        drawn_frame_read(f);
        return f;
    }
    void quad(float x, float y, int cell_x, uint8_t alpha, uint16_t orientation = 0)
    {
        sprite_set_uv_rect(&sprite, float(cell_x), 0.0f, 16.0f, 16.0f);
        sprite_bind_texture(&sprite);
        gx_begin(GX_QUADS, 4);
        sprite_emit_quad(&sprite, x, y, 0.0f, alpha, orientation);
        gx_end();
    }
};

TEST_F(DrawnFrameTest, EachQuadIsSeenWithItsPictureCellPlaceAndLook)
{
    const DrawnFrame f = frame([&] {
        gx_set_texture_stage_preset(2);  // the texture plus the corners' colour
        sprite_set_colours(&sprite, 0, 0, 0, 255);
        quad(100.0f, 50.0f, 0, 255);
        quad(300.0f, 200.0f, 16, 255, SPRITE_MIRROR);
        // A blow's flash: the colour added to the texels.
        sprite_set_colours(&sprite, 55, 100, 0, 255);
        quad(400.0f, 60.0f, 0, 128);
    });
    ASSERT_EQ(f.pictures, std::vector<std::string>{"sheet.png"});
    std::vector<DrawnQuad> mine;
    for (const DrawnQuad& q : f.quads)
        if (q.picture == 0)
            mine.push_back(q);
    ASSERT_EQ(mine.size(), size_t(3)) << "only what was drawn from the sheet: not the composition's copy";

    EXPECT_EQ(mine[0].cell, (SeenCell{0, 0, 16, 16}));
    EXPECT_NEAR(mine[0].box.x, 100.0f, 0.5f);
    EXPECT_NEAR(mine[0].box.y, 50.0f, 0.5f);
    EXPECT_NEAR(mine[0].box.w, 16.0f, 0.5f);
    EXPECT_FALSE(mine[0].mirrored);
    EXPECT_EQ(mine[0].look.a, 255);
    EXPECT_EQ(mine[0].look.r, 200);
    EXPECT_EQ(mine[0].look.b, 0);
    EXPECT_TRUE(mine[0].visible());

    EXPECT_EQ(mine[1].cell, (SeenCell{16, 0, 16, 16}));
    EXPECT_TRUE(mine[1].mirrored);
    EXPECT_NEAR(mine[1].look.a, 128, 1) << "half of its texels show";
    EXPECT_EQ(mine[1].look.b, 100);

    EXPECT_EQ(mine[2].look.r, 255) << "200 + 55, saturated";
    EXPECT_EQ(mine[2].look.g, 100);
    EXPECT_NEAR(mine[2].look.a, 128, 1);
    EXPECT_EQ(f.showing("SHEET.PNG", {0, 0, 16, 16}).size(), size_t(2)) << "looked up case-insensitively";
}

// What is hardly there or off the screen is not seen.
TEST_F(DrawnFrameTest, FaintAndOffScreenQuadsAreNotSeen)
{
    const DrawnFrame f = frame([&] {
        gx_set_texture_stage_preset(2);
        sprite_set_colours(&sprite, 0, 0, 0, 255);
        quad(10.0f, 10.0f, 0, 20);
        quad(-40.0f, 10.0f, 0, 255);
        quad(630.0f, 470.0f, 0, 255);
    });
    const std::vector<SeenBox> seen = f.showing("sheet.png", {0, 0, 16, 16});
    ASSERT_EQ(seen.size(), size_t(1));
    EXPECT_NEAR(seen[0].x, 630.0f, 0.5f) << "a quad partly on the screen shows";
    EXPECT_NEAR(f.all_of("sheet.png").y, 470.0f, 0.5f);
}

// Eyes answer with the frame a reaction time old, and with nothing until they
// have seen one that old, whatever their reaction.
TEST_F(DrawnFrameTest, EyesSeeTheFrameAReactionTimeAgo)
{
    for (const int reaction : {Eyes::REACTION, 18}) {
        SCOPED_TRACE(testing::Message() << "reaction " << reaction);
        Eyes eyes;
        eyes.reaction = reaction;
        for (int n = 0; n < reaction + 5; n++) {
            frame([&] {
                gx_set_texture_stage_preset(2);
                sprite_set_colours(&sprite, 0, 0, 0, 255);
                quad(float(n), 0.0f, 0, 255);
            });
            eyes.look();
            const std::vector<SeenBox> seen = eyes.seen().showing("sheet.png", {0, 0, 16, 16});
            EXPECT_NEAR(eyes.back(0).showing("sheet.png", {0, 0, 16, 16})[0].x, float(n), 0.5f);
            if (n < reaction) {
                EXPECT_TRUE(eyes.seen().quads.empty()) << "frame " << n << ": nothing that old seen yet";
                continue;
            }
            ASSERT_EQ(seen.size(), size_t(1)) << "frame " << n;
            EXPECT_NEAR(seen[0].x, float(n - reaction), 0.5f) << "frame " << n;
        }
        // Forgotten, they see nothing again until a reaction time has passed.
        eyes.forget();
        eyes.look();
        EXPECT_TRUE(eyes.seen().quads.empty());
    }
}

}  // namespace
