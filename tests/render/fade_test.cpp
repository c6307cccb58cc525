// Fades and shakes stepped frame by frame through the scheduler's passes, with an
// overlay drawer handing their values to the composition each frame.
#include <iterator>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/fieldctl.h"
#include "platform/gpu.h"
#include "render/compose.h"
#include "render/fade.h"
#include "render/texture.h"
#include "support/frame_stepper.h"
#include "world/flags.h"

namespace {

// Steps fades and screen shakes one frame at a time and checks the colour, mode and offset they
// produce. A fade task writes its colour into fade_state, shakes give an offset, and an overlay
// drawer task carries both to the composition, so tests that read the gx_comp values create that
// drawer first. Control runs through bits in flag_words: busy, reached, resume, hold, stop and
// play held. These globals are reset before and after each test, because a leftover busy bit would
// make the next fade be ignored.
struct FadeTest : RuntimeTest {
    void SetUp() override
    {
        RuntimeTest::SetUp();
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        fade_reset();
        fieldctl_reset();
        gx_compose_reset();
    }
    void TearDown() override
    {
        fade_reset();
        fieldctl_reset();
        gx_compose_reset();
        RuntimeTest::TearDown();
    }

    static uint32_t colour()
    {
        // Packs the three channels as 0xRRGGBB, so one comparison checks them all: 5 in each gives
        // 0x050505.
        return uint32_t(fade_state.overlay_red) << 16 | uint32_t(fade_state.overlay_green) << 8 |
               fade_state.overlay_blue;
    }
    static bool fade_busy() { return flag_words[0] & FADE_FW0_BUSY; }
    static Task* overlay_drawer()
    {
        task_push_int(10);
        return task_create(0, fade_overlay_create);
    }
};

TEST_F(FadeTest, FadeToBlackHoldsUntilResumedThenFadesBack)
{
    // The first three arguments delay red, green and blue, the fourth is the mode and the last is
    // the step per frame.
    fade_start(0, 0, 0, 0, 5);
    EXPECT_TRUE(fade_busy());
    // 51 frames of 5 make exactly 255, so full strength is reached on the last pass and not
    // before.
    for (int frame = 1; frame <= 51; frame++) {
        frame_step();
        uint32_t v = uint32_t(frame * 5 > 255 ? 255 : frame * 5);
        ASSERT_EQ(colour(), v << 16 | v << 8 | v) << "frame " << frame;
        ASSERT_EQ(fade_state.overlay_mode, 0) << "subtract";
        // Frame 51 is left out because the call would succeed there and start the fade back before
        // the hold has been tested.
        if (frame < 51) {
            ASSERT_FALSE(fade_resume()) << "not yet at full strength, frame " << frame;
        }
    }
    EXPECT_TRUE(flag_words[0] & FADE_FW0_REACHED);

    frame_step(10);
    EXPECT_EQ(colour(), 0xFFFFFFu) << "holds";
    EXPECT_TRUE(fade_resume());
    EXPECT_FALSE(fade_resume()) << "once";
    for (int frame = 1; frame <= 51; frame++) {
        frame_step();
        // The way back takes the same 51 frames, and the busy bit goes off in the very frame that
        // reaches 0.
        uint32_t v = uint32_t(255 - frame * 5 < 0 ? 0 : 255 - frame * 5);
        ASSERT_EQ(colour(), v << 16 | v << 8 | v) << "frame " << frame;
        ASSERT_EQ(fade_busy(), frame < 51) << "frame " << frame;
    }
    EXPECT_FALSE(flag_words[0] & (FADE_FW0_RESUME | FADE_FW0_REACHED));
}

TEST_F(FadeTest, DelayedChannelsReachFullStrengthLater)
{
    fade_start(0, 64, 128, 1, 8);
    struct Step {
        int frame;
        uint32_t rgb;
        bool reached;
    };
    // A delay is counted in strength, not in frames: at frame 31 red has 31 * 8 = 248, green 248 -
    // 64 = 184 and blue 248 - 128 = 120, which is 0xF8B878. Blue is full last, at 48 * 8 - 128 =
    // 256 held to 255, and only then is the fade reached.
    const Step steps[] = {
        {1, 0x080000, false},  {8, 0x400000, false},  {9, 0x480800, false},  {31, 0xF8B878, false},
        {32, 0xFFC080, false}, {40, 0xFFFFC0, false}, {47, 0xFFFFF8, false}, {48, 0xFFFFFF, true},
    };
    int at = 0;
    for (const Step& s : steps) {
        frame_step(s.frame - at);
        at = s.frame;
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(colour(), s.rgb);
        EXPECT_EQ(fade_state.overlay_mode, 1) << "add";
        EXPECT_EQ(bool(flag_words[0] & FADE_FW0_REACHED), s.reached);
    }
}

TEST_F(FadeTest, SecondFadeIsIgnoredWhileOneRuns)
{
    fade_start(0, 0, 0, 0, 5);
    frame_step(2);
    fade_start(0, 0, 0, 1, 100);
    fade_start_default();
    frame_step();
    // Three frames of 5 give 15; had the second fade taken over, its step of 100 and its add mode
    // would show here.
    EXPECT_EQ(colour(), 0x0F0F0Fu);
    EXPECT_EQ(fade_state.overlay_mode, 0);
}

TEST_F(FadeTest, DefaultFadeDarkensIn37FramesAndClearsAtOnce)
{
    fade_start_default();
    // The default step is 7: 36 frames give 252, still short of full, and the 37th gives 259, held
    // to 255.
    frame_step(36);
    EXPECT_EQ(colour(), 0xFCFCFCu);
    EXPECT_FALSE(fade_resume());
    frame_step();
    EXPECT_EQ(colour(), 0xFFFFFFu);
    EXPECT_EQ(fade_state.overlay_mode, 0);
    EXPECT_TRUE(fade_resume());
    frame_step();
    EXPECT_EQ(colour(), 0u);
    EXPECT_EQ(fade_state.overlay_mode, 1) << "no tint: add nothing";
    EXPECT_FALSE(fade_busy());
    // A new fade can start now.
    fade_start(0, 0, 0, 0, 5);
    frame_step();
    EXPECT_EQ(colour(), 0x050505u);
}

TEST_F(FadeTest, HeldFadeDoesNotAdvance)
{
    fade_start(0, 0, 0, 0, 5);
    frame_step(3);
    flag_words[0] |= FADE_FW0_HOLD;
    frame_step(5);
    EXPECT_EQ(colour(), 0x0F0F0Fu);
    flag_words[0] &= ~FADE_FW0_HOLD;
    // The five held frames leave no trace: the fourth counted frame gives 4 * 5 = 20, or 0x14.
    frame_step();
    EXPECT_EQ(colour(), 0x141414u);
}

TEST_F(FadeTest, OverlayStateReachesTheCompositionWithItsCopyInTheOverlaySprite)
{
    overlay_drawer();
    fade_set_overlay_state(4.0f, -6.0f, 600.0f, 400.0f, 1, 10, 20, 30, 200);
    // The sprite has the values at once, while the composition gets them only when the drawer runs
    // in the next frame.
    EXPECT_EQ(overlay_sprite.width, 600.0f);
    EXPECT_EQ(overlay_sprite.corner_colours[3][2], 30);
    frame_step();
    EXPECT_EQ(gx_comp_offset.x, 4.0f);
    EXPECT_EQ(gx_comp_offset.y, -6.0f);
    EXPECT_EQ(gx_comp_size.width, 600.0f);
    EXPECT_EQ(gx_comp_colour.alpha, 200);
    EXPECT_EQ(gx_comp_colour.red, 10);
    EXPECT_EQ(gx_comp_colour.blue, 30);
    EXPECT_EQ(gx_comp_stage, 5) << "add";
}

// The shake's offset for a frame counter value: ((c * 109 + 1021) mod 32767) mod
// amplitude, positive on odd counters.
struct ShakeFrame {
    uint32_t counter;
    float y;  // with amplitude 5 and y factor 1
};
// Counter 300 covers the wrap at 32767: 300 * 109 + 1021 = 33721, which leaves 954, and 954 mod 5
// is 4, negative because 300 is even.
const ShakeFrame shake_frames[] = {{0, -1.0f}, {1, 0.0f}, {2, -4.0f}, {3, 3.0f}, {300, -4.0f}};

TEST_F(FadeTest, VerticalShakeMovesThePictureForItsDurationThenStops)
{
    overlay_drawer();
    fade_set_overlay_state(0.0f, 2.0f, 640.0f, 480.0f, 0, 0, 0, 0, 255);
    // The duration is the number of rows, so each row is one frame of the shake.
    fade_start_shake(int32_t(std::size(shake_frames)));
    for (const ShakeFrame& f : shake_frames) {
        SCOPED_TRACE(f.counter);
        play_frame_counter = f.counter;
        frame_step();
        EXPECT_EQ(gx_comp_offset.x, 0.0f);
        EXPECT_EQ(gx_comp_offset.y, f.y + 2.0f);
        EXPECT_EQ(screen_shake_offset.y, 0.0f) << "the offset lasts only to the end of the frame's draw";
    }
    // A running shake would give -4 for this counter, so the bare overlay offset of 2 proves that
    // it has ended.
    play_frame_counter = 2;
    frame_step();
    EXPECT_EQ(gx_comp_offset.y, 2.0f) << "ended: the count passed the duration";
}

TEST_F(FadeTest, ShakeFactorsScaleTheMagnitude)
{
    overlay_drawer();
    // A duration of 0 means no time limit; the two factors scale the same magnitude of 5
    // separately, to 10 and -2.5.
    fade_start_shake_xy(0, 2.0f, -0.5f, 7);
    play_frame_counter = 5;  // (5 * 109 + 1021) mod 32767 = 1566; mod 7 = 5; odd: +5
    frame_step();
    EXPECT_EQ(gx_comp_offset.x, 10.0f);
    EXPECT_EQ(gx_comp_offset.y, -2.5f);
}

TEST_F(FadeTest, UntimedShakeRunsUntilStopped)
{
    overlay_drawer();
    fade_start_shake_xy(0, 1.0f, 0.0f, 5);
    play_frame_counter = 2;
    frame_step(100);
    EXPECT_EQ(gx_comp_offset.x, -4.0f);
    flag_words[0] |= FADE_FW0_STOP_SHAKES;
    frame_step();
    EXPECT_EQ(gx_comp_offset.x, 0.0f);
    EXPECT_FALSE(flag_words[0] & FADE_FW0_STOP_SHAKES) << "the shake that saw the stop clears it";
    // An old stop request does not end a shake started after it.
    flag_words[0] |= FADE_FW0_STOP_SHAKES;
    // Starting a shake drops the pending stop request; otherwise this one would end in its first
    // frame.
    fade_start_shake(0);
    frame_step();
    EXPECT_EQ(gx_comp_offset.y, -4.0f);
}

TEST_F(FadeTest, ShakeShowsDuringAScrollOnlyWhenScrollProof)
{
    overlay_drawer();
    play_frame_counter = 2;
    flag_words[0] |= FADE_FW0_PLAY_HELD;
    // Two frames long: the five held frames must not use them up, so both still show after the
    // hold and the third shows nothing.
    fade_start_shake(2);
    frame_step(5);
    EXPECT_EQ(gx_comp_offset.y, 0.0f) << "hidden while play is held";
    flag_words[0] &= ~FADE_FW0_PLAY_HELD;
    frame_step();
    EXPECT_EQ(gx_comp_offset.y, -4.0f) << "held frames were not counted";
    frame_step();
    EXPECT_EQ(gx_comp_offset.y, -4.0f);
    frame_step();
    EXPECT_EQ(gx_comp_offset.y, 0.0f);

    flag_words[0] |= FADE_FW0_PLAY_HELD;
    fade_start_shake_xy_paused(1, 0.0f, 1.0f, 5);
    EXPECT_EQ(shake_paused_count, 1);
    EXPECT_TRUE(flag_words[4] & FADE_FW4_SCROLL_PROOF_SHAKE);
    fade_start_shake(0);  // an ordinary shake shows now too
    frame_step();
    // Both shakes come to -4 for counter 2, and the picture still moves by -4 and not -8, so their
    // offsets do not add up.
    EXPECT_EQ(gx_comp_offset.y, -4.0f);
    flag_words[0] &= ~FADE_FW0_PLAY_HELD;
    // The scroll-proof shake of duration 1 is over by now. The untimed one runs on but is not part
    // of the count, so the count can reach 0.
    frame_step(2);
    EXPECT_EQ(shake_paused_count, 0);
    EXPECT_FALSE(flag_words[4] & FADE_FW4_SCROLL_PROOF_SHAKE) << "cleared when the last scroll-proof one ends";
}

TEST_F(FadeTest, ShakeOfAmplitudeZeroStandsStill)
{
    overlay_drawer();
    // The magnitude is a remainder by the amplitude, so 0 needs its own case to avoid a division
    // by zero.
    fade_start_shake_xy(2, 1.0f, 1.0f, 0);
    play_frame_counter = 7;
    frame_step();
    EXPECT_EQ(gx_comp_offset.x, 0.0f);
    EXPECT_EQ(gx_comp_offset.y, 0.0f);
}

}  // namespace
