// A texture once released (or never made by the device) is named by no call:
// each such call is refused on the caller's thread, before the executor could
// write into the freed object, and said on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu.h"
#include "platform/gpu_effect.h"
#include "support/alloc_count.h"
#include "support/expected_refusals.h"

namespace {

size_t recorded_count() { return gpu_recorded_commands().size(); }

std::string pointer_text(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// One filter pass from a fresh effect whose source is set to source; with
// release_between, the source is released after it was set and before the draw.
int32_t filter_pass(GpuTexture* source, bool release_between) {
    static const GpuEffectVertex quad[4] = {};
    GpuEffect* effect = gpu_create_effect("", 0);
    gpu_effect_set_technique(effect, GPU_EFFECT_TECHNIQUE_BLUR);
    int32_t r = gpu_effect_set_texture(effect, GPU_EFFECT_PARAM_SRCMAP, source);
    if (release_between) {
        gpu_release_texture(source);
        recorded_count();  // the release runs: the object is freed
    }
    gpu_effect_begin(effect, nullptr, 0);
    gpu_effect_begin_pass(effect, 0);
    if (r == GPU_OK) r = gpu_effect_draw_primitive_up(effect, GPU_PT_TRIANGLESTRIP, 2, quad, sizeof(GpuEffectVertex));
    gpu_effect_end(effect);
    gpu_release_effect(effect);
    return r;
}

// The textures a case may name: a released target and picture (their releases
// have run, so the objects are freed), live ones of each kind, and an address
// the device never gave out.
struct Textures {
    GpuTexture* gone_target;
    GpuTexture* gone_picture;
    GpuTexture* live_target;
    GpuTexture* live_picture;
    GpuTexture* stranger;
};

struct ReleasedCase {
    const char* name;
    const char* call;  // the call the stderr line names
    std::function<int32_t(const Textures&)> run;
    GpuTexture* Textures::*named;  // the pointer the line names
    size_t recorded = 0;           // commands of the case's own set-up
};

class GpuReleasedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gpu_start_recording());
        ASSERT_EQ(gpu_create_device(GpuPresentParams{64, 64, true, false, 0}), GPU_OK);
    }
    void TearDown() override { gpu_shutdown(); }
};

TEST_F(GpuReleasedTest, EveryCallNamingAReleasedTextureIsRefused) {
    static uint32_t pixels[64 * 64];
    static uint64_t stranger_storage[32];
    const ReleasedCase cases[] = {
        {"second release of a picture", "gpu_release_texture",
         [](const Textures& t) { gpu_release_texture(t.gone_picture); return int32_t(GPU_ERR_INVALIDCALL); },
         &Textures::gone_picture},
        {"second release of a target", "gpu_release_texture",
         [](const Textures& t) { gpu_release_texture(t.gone_target); return int32_t(GPU_ERR_INVALIDCALL); },
         &Textures::gone_target},
        {"upload after release", "gpu_update_texture",
         [](const Textures& t) { return gpu_update_texture(t.gone_picture, GpuRect{0, 0, 2, 2}, pixels, 2); },
         &Textures::gone_picture},
        {"texture stage after release", "gpu_set_texture",
         [](const Textures& t) { return gpu_set_texture(0, t.gone_picture); }, &Textures::gone_picture},
        {"stage 1 after release", "gpu_set_texture",
         [](const Textures& t) { return gpu_set_texture(1, t.gone_target); }, &Textures::gone_target},
        {"render target after release", "gpu_set_render_target",
         [](const Textures& t) { return gpu_set_render_target(t.gone_target); }, &Textures::gone_target},
        {"read-back after release", "gpu_read_pixels",
         [](const Textures& t) { return gpu_read_pixels(t.gone_target, pixels, 64 * 64); }, &Textures::gone_target},
        {"copy from a released target", "gpu_stretch_rect",
         [](const Textures& t) { return gpu_stretch_rect(t.gone_target, nullptr, t.live_target, nullptr, 0); },
         &Textures::gone_target},
        {"copy into a released target", "gpu_stretch_rect",
         [](const Textures& t) { return gpu_stretch_rect(t.live_target, nullptr, t.gone_target, nullptr, 0); },
         &Textures::gone_target},
        {"copy from the back buffer into a released target", "gpu_stretch_rect",
         [](const Textures& t) { return gpu_stretch_rect(nullptr, nullptr, t.gone_target, nullptr, 0); },
         &Textures::gone_target},
        {"filter source set after release", "gpu_effect_set_texture",
         [](const Textures& t) { return filter_pass(t.gone_target, false); }, &Textures::gone_target},
        // The effect keeps what it was given: the source dies under it.
        {"filter draw after its source was released", "gpu_effect_draw_primitive_up",
         [](const Textures& t) { return filter_pass(t.live_target, true); }, &Textures::live_target, 1},
        {"texture stage of an address the device never made", "gpu_set_texture",
         [](const Textures& t) { return gpu_set_texture(0, t.stranger); }, &Textures::stranger},
        {"upload into an address the device never made", "gpu_update_texture",
         [](const Textures& t) { return gpu_update_texture(t.stranger, GpuRect{0, 0, 1, 1}, pixels, 1); },
         &Textures::stranger},
    };
    for (const ReleasedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Textures t{};
        t.gone_target = gpu_create_texture(64, 64, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
        t.gone_picture = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
        t.live_target = gpu_create_texture(64, 64, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
        t.live_picture = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
        t.stranger = reinterpret_cast<GpuTexture*>(stranger_storage);
        gpu_release_texture(t.gone_target);
        gpu_release_texture(t.gone_picture);
        const size_t before = recorded_count();  // runs the releases: both objects are freed
        const uint32_t refused = gpu_refused_texture_calls();
        const std::string named = pointer_text(t.*c.named);

        const std::string said = said_refusing([&] { EXPECT_EQ(c.run(t), GPU_ERR_INVALIDCALL); });

        EXPECT_EQ(gpu_refused_texture_calls(), refused + 1);
        EXPECT_EQ(recorded_count(), before + c.recorded) << "nothing reaches the executor";
        EXPECT_NE(said.find(c.call), std::string::npos) << said;
        EXPECT_NE(said.find(named), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        if (c.recorded == 0) gpu_release_texture(t.live_target);
        gpu_release_texture(t.live_picture);
        EXPECT_EQ(gpu_refused_texture_calls(), refused + 1) << "live textures release once";
    }
}

// A second release of a default-pool texture counted it twice: a live target
// then no longer kept the device from a reset.
TEST_F(GpuReleasedTest, ASecondReleaseLeavesTheDefaultPoolCountAlone) {
    GpuTexture* first = gpu_create_texture(8, 8, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* second = gpu_create_texture(8, 8, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    gpu_release_texture(first);
    ASSERT_EQ(gpu_present(), GPU_OK);
    said_refusing([&] { gpu_release_texture(first); });
    EXPECT_EQ(gpu_reset_device(GpuPresentParams{64, 64, true, false, 0}), GPU_ERR_INVALIDCALL);
    gpu_release_texture(second);
    EXPECT_EQ(gpu_reset_device(GpuPresentParams{64, 64, true, false, 0}), GPU_OK);
}

// Refused before the release has run as well: the command naming it would
// reach the executor after the object is freed.
TEST_F(GpuReleasedTest, RefusedWhileTheReleaseIsStillPending) {
    GpuTexture* picture = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    const size_t before = recorded_count();
    const uint32_t refused = gpu_refused_texture_calls();
    gpu_release_texture(picture);
    said_refusing([&] {
        EXPECT_EQ(gpu_set_texture(0, picture), GPU_ERR_INVALIDCALL);
        gpu_release_texture(picture);
    });
    EXPECT_EQ(gpu_refused_texture_calls(), refused + 2);
    const auto cmds = gpu_recorded_commands();
    ASSERT_EQ(cmds.size(), before + 1);
    EXPECT_EQ(cmds.back().op, GpuOp::release_texture);
}

// What a texture's size and kind were is not read from a freed object.
TEST_F(GpuReleasedTest, QueriesOfAReleasedTextureAnswerNothing) {
    GpuTexture* target = gpu_create_texture(32, 16, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    EXPECT_EQ(gpu_texture_width(target), 32u);
    EXPECT_TRUE(gpu_texture_is_render_target(target));
    gpu_release_texture(target);
    ASSERT_EQ(gpu_present(), GPU_OK);
    const uint32_t refused = gpu_refused_texture_calls();
    said_refusing([&] {
        EXPECT_EQ(gpu_texture_width(target), 0u);
        EXPECT_EQ(gpu_texture_height(target), 0u);
        EXPECT_EQ(gpu_texture_format(target), uint32_t(GPU_FMT_UNKNOWN));
        EXPECT_FALSE(gpu_texture_is_render_target(target));
    });
    EXPECT_EQ(gpu_refused_texture_calls(), refused + 4);
}

// A texture of an executor that was shut down is not one of the next executor's.
TEST(GpuReleasedStream, TexturesDoNotOutliveTheirExecutor) {
    ASSERT_TRUE(gpu_start_recording());
    ASSERT_EQ(gpu_create_device(GpuPresentParams{64, 64, true, false, 0}), GPU_OK);
    GpuTexture* old = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    ASSERT_TRUE(gpu_start_recording());  // shuts the first one down, freeing what is alive
    ASSERT_EQ(gpu_create_device(GpuPresentParams{64, 64, true, false, 0}), GPU_OK);
    const size_t before = recorded_count();
    const uint32_t refused = gpu_refused_texture_calls();
    said_refusing([&] {
        EXPECT_EQ(gpu_set_texture(0, old), GPU_ERR_INVALIDCALL);
        gpu_release_texture(old);
    });
    EXPECT_EQ(gpu_refused_texture_calls(), refused + 2);
    EXPECT_EQ(recorded_count(), before);
    gpu_shutdown();
}

// Many textures made and released in any order: each stays nameable exactly
// until its own release, whatever was released around it.
TEST_F(GpuReleasedTest, ManyTexturesStayKnownUntilTheirOwnRelease) {
    std::vector<GpuTexture*> made;
    for (uint32_t i = 0; i < 1500; ++i) made.push_back(gpu_create_texture(1 + i % 7, 1, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED));
    std::vector<bool> released(made.size(), false);
    for (size_t i = 0; i < made.size(); ++i)
        if (i % 3 != 1) {
            gpu_release_texture(made[(i * 7) % made.size()]);
            released[(i * 7) % made.size()] = true;
        }
    ASSERT_EQ(gpu_present(), GPU_OK);
    const uint32_t refused = gpu_refused_texture_calls();
    uint32_t live = 0;
    said_refusing([&] {
        for (size_t i = 0; i < made.size(); ++i) {
            const int32_t r = gpu_set_texture(0, made[i]);
            EXPECT_EQ(r, released[i] ? GPU_ERR_INVALIDCALL : GPU_OK) << i;
            if (!released[i]) {
                EXPECT_EQ(gpu_texture_width(made[i]), 1 + i % 7) << i;
                ++live;
            }
        }
    });
    EXPECT_EQ(gpu_refused_texture_calls(), refused + uint32_t(made.size()) - live);
    for (size_t i = 0; i < made.size(); ++i)
        if (!released[i]) gpu_release_texture(made[i]);
    EXPECT_EQ(gpu_refused_texture_calls(), refused + uint32_t(made.size()) - live);
}

// Only making and releasing a texture allocates: the check every call naming
// one makes, however many are live, allocates nothing.
TEST_F(GpuReleasedTest, NamingLiveTexturesAllocatesNothing) {
    std::vector<GpuTexture*> made;
    for (uint32_t i = 0; i < 600; ++i) made.push_back(gpu_create_texture(4, 4, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED));
    uint32_t width = 0;
    alloc_count_start();
    for (GpuTexture* t : made) width += gpu_texture_width(t) + gpu_texture_is_render_target(t);
    EXPECT_EQ(alloc_count_stop(), 0u);
    EXPECT_EQ(width, 600 * 4u);
    for (GpuTexture* t : made) gpu_release_texture(t);
}

// A refusal no case expects fails the run in a checked build, where the write
// after free it stands for would: the process ends on it. A player's build
// goes on, as it does while refusals are expected.
TEST_F(GpuReleasedTest, AnUnexpectedRefusalEndsOnlyACheckedBuild) {
    GpuTexture* picture = gpu_create_texture(8, 8, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    gpu_release_texture(picture);
    const std::string line = "gpu: gpu_set_texture refused: texture " + pointer_text(picture) +
                             " was released or never made by this device\n";
    EXPECT_EQ(said_refusing([&] { EXPECT_EQ(gpu_set_texture(0, picture), GPU_ERR_INVALIDCALL); }), line);
    if (gpu_refusal_aborts()) {
        EXPECT_DEATH(gpu_set_texture(0, picture), line + "gpu: a checked build ends on a refused call\n");
    } else {
        testing::internal::CaptureStderr();
        EXPECT_EQ(gpu_set_texture(0, picture), GPU_ERR_INVALIDCALL);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    }
}

}  // namespace
