// The device's tap: what the newest presented frame drew, on either executor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/gpu.h"
#include "support/png_writer.h"

namespace {

// Runs each tap test on both executors and compares what the tap kept with what was drawn. The
// fixture starts the executor named by the parameter and creates a 64 x 64 device; the tests then
// draw through the command stream, present, and fetch the newest frame as a list of commands. A
// present closes a frame, so the tap is read after one. The executor, the device and the tap are
// shared by the whole process, so every test ends in a shutdown.
enum class Executor { recording, gl };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// enum; without it a failure would print the parameter as raw bytes.
void PrintTo(Executor e, std::ostream* os)
{
    *os << (e == Executor::gl ? "Gl" : "Recording");
}

GpuVertex vtx(float x, float y, uint32_t colour, float u, float v)
{
    return GpuVertex{x, y, 0.0f, 1.0f, colour, u, v};
}

// Two fan triangles share the first corner and cover an 8 x 8 square. A failed ASSERT in here
// leaves only this helper, and the calling test runs on.
void draw_quad(float x, float y, uint32_t colour)
{
    const GpuVertex q[4] = {vtx(x, y, colour, 0, 0), vtx(x + 8, y, colour, 1, 0), vtx(x + 8, y + 8, colour, 1, 1),
                            vtx(x, y + 8, colour, 0, 1)};
    ASSERT_EQ(gpu_draw_primitive_up(GPU_PT_TRIANGLEFAN, 2, q, sizeof(GpuVertex)), GPU_OK);
}

// A 4 x 2 picture loaded as the game loads one, from a file of a folder.
GpuTexture* load_picture(const char* path, std::vector<uint32_t>& argb)
{
    // The bytes are red, green, blue, alpha, while the expected texels are packed with alpha on
    // top: 255, 0, 0, 255 becomes 0xFFFF0000 and 9, 9, 9, 0 becomes 0x00090909. All eight texels
    // differ, so a wrong row or column shows.
    const uint8_t rgba[4 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0,
                                     1, 2, 3, 4,     5, 6, 7, 8,     9, 10, 11, 12,  13, 14, 15, 16};
    argb.clear();
    for (int i = 0; i < 8; i++)
        argb.push_back(uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 |
                       rgba[i * 4 + 2]);
    std::vector<uint8_t> png;
    // EXPECT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(png_write_memory(4, 2, rgba, png));
    return gpu_load_png(png.data(), png.size(), GPU_POOL_MANAGED, path).texture;
}

// The vector starts empty on each call, so an empty result means the tap handed nothing over.
std::vector<GpuRecordedCommand> last_frame()
{
    std::vector<GpuRecordedCommand> out;
    gpu_tap_last_frame(out);
    return out;
}

size_t count_of(const std::vector<GpuRecordedCommand>& all, GpuOp op)
{
    size_t n = 0;
    for (const GpuRecordedCommand& c : all)
        n += c.op == op;
    return n;
}

struct GpuTapTest : ::testing::TestWithParam<Executor> {
    void SetUp() override
    {
        if (GetParam() == Executor::gl) {
            // The last argument 0 keeps a driver already chosen in the environment. It must be set
            // before the start call, since SDL reads it when its video part starts.
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            ASSERT_TRUE(gpu_start_gl(false)) << "no OpenGL 3.3 context (Mesa llvmpipe expected)";
        } else {
            ASSERT_TRUE(gpu_start_recording());
        }
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_EQ(gpu_create_device(GpuPresentParams{64, 64, true, false, 0}), GPU_OK);
    }
    // Also runs after a test that has already shut the device down, so a second shutdown has to be
    // accepted.
    void TearDown() override { gpu_shutdown(); }
};

TEST_P(GpuTapTest, OffItKeepsNothingAndShutdownTurnsItOff)
{
    ASSERT_EQ(gpu_begin_scene(), GPU_OK);
    draw_quad(0, 0, 0xFFFFFFFF);
    ASSERT_EQ(gpu_end_scene(), GPU_OK);
    ASSERT_EQ(gpu_present(), GPU_OK);
    EXPECT_TRUE(last_frame().empty());

    gpu_tap_start();
    // Nothing is drawn in this frame, yet it is not empty, because a kept frame opens with the
    // states the device holds.
    ASSERT_EQ(gpu_present(), GPU_OK);
    EXPECT_FALSE(last_frame().empty());
    gpu_shutdown();
    EXPECT_TRUE(last_frame().empty());
}

// Each kept frame opens with the target, stage-0 texture and stage states it
// starts with, even those set before the tap was on or frames earlier, so it
// reads alone; then its own commands, each once however many times the stream
// handed a batch over.
TEST_P(GpuTapTest, TheNewestFrameReadsAloneWithEveryDrawOnce)
{
    std::vector<uint32_t> argb;
    GpuTexture* picture = load_picture("graphics/standard/sheet.png", argb);
    ASSERT_NE(picture, nullptr);
    GpuTexture* target = gpu_create_texture(64, 64, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    ASSERT_EQ(gpu_set_render_target(target), GPU_OK);
    ASSERT_EQ(gpu_set_texture(0, picture), GPU_OK);
    ASSERT_EQ(gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD), GPU_OK);
    ASSERT_EQ(gpu_set_render_state(GPU_RS_TEXTUREFACTOR, 0x80402010u), GPU_OK);
    ASSERT_EQ(gpu_set_render_state(GPU_RS_DESTBLEND, GPU_BLEND_ONE), GPU_OK);
    gpu_tap_start();

    // More draws than one hand-over of the stream holds.
    constexpr int DRAWS = 1500;
    ASSERT_EQ(gpu_begin_scene(), GPU_OK);
    // The x position stays below 50, so each quad ends within the 64 pixel target, and the colour
    // carries the number of the draw.
    for (int i = 0; i < DRAWS; i++)
        draw_quad(float(i % 50), 3.0f, 0xFF000000u | uint32_t(i));
    ASSERT_EQ(gpu_end_scene(), GPU_OK);
    ASSERT_EQ(gpu_present(), GPU_OK);

    const std::vector<GpuRecordedCommand> frame = last_frame();
    // Target, texture, six colour and alpha states of each of two stages, the
    // factor and the three blend states.
    constexpr size_t OPENING = 2 + 2 * 6 + 1 + 3;
    // The opening is 2 + 12 + 1 + 3 = 18 commands; a shorter frame has to stop here, as the loop
    // below indexes that far.
    ASSERT_GE(frame.size(), OPENING);
    EXPECT_EQ(frame[0].op, GpuOp::set_render_target);
    EXPECT_EQ(frame[0].texture, target);
    EXPECT_EQ(frame[1].op, GpuOp::set_texture);
    EXPECT_EQ(frame[1].texture, picture);
    // Only the target and the texture are checked by position. The other 16 entries are searched,
    // so their order among themselves is free.
    bool add = false, factor = false, adds_onto = false;
    for (size_t i = 2; i < OPENING; i++) {
        add = add || (frame[i].op == GpuOp::set_texture_stage_state && frame[i].a == 0 &&
                      frame[i].b == GPU_TSS_COLOROP && frame[i].c == GPU_TOP_ADD);
        factor = factor || (frame[i].op == GpuOp::set_render_state && frame[i].a == GPU_RS_TEXTUREFACTOR &&
                            frame[i].b == 0x80402010u);
        adds_onto = adds_onto || (frame[i].op == GpuOp::set_render_state && frame[i].a == GPU_RS_DESTBLEND &&
                                  frame[i].b == GPU_BLEND_ONE);
    }
    EXPECT_TRUE(add) << "stage 0 adds, as set before the tap";
    EXPECT_TRUE(factor);
    EXPECT_TRUE(adds_onto) << "the blend that adds onto the target, as set before the tap";
    ASSERT_EQ(count_of(frame, GpuOp::draw_primitive), size_t(DRAWS));
    size_t seen = 0;
    for (const GpuRecordedCommand& c : frame)
        if (c.op == GpuOp::draw_primitive) {
            ASSERT_EQ(c.vertices.size(), size_t(4));
            // The macro evaluates its argument once, so the counter moves one step per draw. A
            // lost, doubled or swapped draw breaks the match from there on.
            EXPECT_EQ(c.vertices[0].colour, 0xFF000000u | uint32_t(seen++));
        }

    // A frame that draws nothing still says what the device holds.
    ASSERT_EQ(gpu_set_texture(0, nullptr), GPU_OK);
    ASSERT_EQ(gpu_present(), GPU_OK);
    // The texture was unset in the frame before, so this frame holds no call of its own and the
    // null can only come from its opening.
    ASSERT_EQ(gpu_present(), GPU_OK);
    const std::vector<GpuRecordedCommand> empty = last_frame();
    EXPECT_EQ(count_of(empty, GpuOp::draw_primitive), size_t(0));
    ASSERT_GE(empty.size(), size_t(2));
    EXPECT_EQ(empty[1].texture, nullptr);
    EXPECT_EQ(empty[0].texture, target);
}

// A picture is known by its file's name and its texels; once released, not at all.
TEST_P(GpuTapTest, APictureIsKnownByItsFileAndTexelsUntilReleased)
{
    gpu_tap_start();
    std::vector<uint32_t> argb;
    GpuTexture* picture = load_picture("graphics\\standard/b00.png", argb);
    ASSERT_NE(picture, nullptr);
    GpuTappedTexture info;
    std::vector<uint32_t> texels;
    // Right and bottom are exclusive: columns 2 and 3 of both rows, which are texels 2, 3, 6 and 7
    // of the 4 wide picture.
    const GpuRect right_half{2, 0, 4, 2};
    ASSERT_TRUE(gpu_tap_texture(picture, info, &right_half, &texels));
    EXPECT_EQ(info.name, "b00.png");
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_FALSE(info.render_target);
    EXPECT_EQ(texels, (std::vector<uint32_t>{argb[2], argb[3], argb[6], argb[7]}));

    // Clipped to the picture.
    const GpuRect beyond{3, 1, 9, 9};
    ASSERT_TRUE(gpu_tap_texture(picture, info, &beyond, &texels));
    // Only column 3 of row 1 is inside, texel 1 * 4 + 3 = 7. The vector still held four texels
    // from the call before, so it must be replaced and not added to.
    EXPECT_EQ(texels, (std::vector<uint32_t>{argb[7]}));

    GpuTexture* made = gpu_create_texture(2, 2, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    ASSERT_TRUE(gpu_tap_texture(made, info));
    EXPECT_EQ(info.name, "") << "made, not loaded from a file";

    gpu_release_texture(picture);
    ASSERT_EQ(gpu_present(), GPU_OK);
    // The pointer is stale by now, and the answer has to be a plain false, just as for null.
    EXPECT_FALSE(gpu_tap_texture(picture, info));
    EXPECT_FALSE(gpu_tap_texture(nullptr, info));
}

INSTANTIATE_TEST_SUITE_P(Executors, GpuTapTest, ::testing::Values(Executor::recording, Executor::gl),
                         [](const ::testing::TestParamInfo<Executor>& info) {
                             // The name becomes the suffix of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param == Executor::gl ? "Gl" : "Recording");
                         });

}  // namespace
