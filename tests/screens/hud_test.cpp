// The status overlay: its bars following life and experience, the colour rows
// and the low-life alarm, the slide and the flash, the screen captures asked for
// by flag bits, and the panel, its numbers and its icons on the recording device.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "audio/se.h"
#include "audio/snd.h"
#include "core/drawq.h"
#include "core/task.h"
#include "save/options.h"
#include "platform/gpu.h"
#include "player/inventory.h"
#include "player/player.h"
#include "quads.h"
#include "screen_device.h"
#include "render/compose.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/texture.h"
#include "screens/hud.h"
#include "support/demo/status_digits.h"
#include "support/frame_stepper.h"
#include "support/temp_dirs.h"
#include "support/test_sounds.h"
#include "world/flags.h"

namespace {

// Written into an equipment slot to leave it with nothing selected.
constexpr uint8_t E = INV_EMPTY_SLOT;

// Has no effect, so the player record changes only where a test writes to it.
void inert(Task*) {}

// Calls the overlay's update and draw functions directly, with no scheduler between them, so a
// test decides exactly how many frames pass before it looks at the floats or at the recorded
// commands.
struct HudTest : ScreenDeviceTest {
    TempDataDir data;
    Task* player = nullptr;
    Task* hud = nullptr;

    void SetUp() override
    {
        ScreenDeviceTest::SetUp();
        // Gives every test the same full-screen overlay area to start from; the capture test sets
        // odd values of its own to see them put back.
        fade_set_overlay_state(0.0f, 0.0f, 640.0f, 480.0f, 1, 0, 0, 0, 0);
        player = task_create(5, inert);
    }
    void TearDown() override
    {
        // Comes before the base teardown and before the member data is destroyed, since a test may
        // have loaded sounds through that directory.
        snd_reset();
        ScreenDeviceTest::TearDown();
    }
    // The overlay made with the player at that life, maximum life and experience.
    void make(int32_t life, int32_t max_life, int32_t exp = 0)
    {
        // Life, maximum and experience must be in place before the task is created: hud_create
        // sets the bars straight to the targets it works out from them, so a value written later
        // shows up as movement instead.
        player->life = life;
        player_max_life = max_life;
        player_exp = exp;
        task_push_ptr(player);
        task_push_int(999);  // what the player pushes: not read
        hud = task_create(HUD_TASK_LIST, hud_create);
        ASSERT_NE(hud, nullptr);
    }
    // A failing assert in here leaves only this helper, not the test that called it.
    void frames(int n)
    {
        for (int i = 0; i < n; i++)
            ASSERT_TRUE(hud_update(hud));
    }
    float bar() const { return hud->floats[HUD_FLOAT_LIFE_BAR]; }
    // The row is kept as a float among the task's floats; it is a whole number, so the cast loses
    // nothing.
    int row() const { return int(hud->floats[HUD_FLOAT_LIFE_ROW]); }
    // The overlay's draw callback alone, and what it sent to the device.
    std::vector<GpuRecordedCommand> draw()
    {
        // Cleared first so that only this callback's commands are returned, and again after the
        // copy so that they do not turn up in what a later step records.
        gpu_recording_clear();
        hud_draw(hud);
        std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
        gpu_recording_clear();
        return all;
    }
};

TEST_F(HudTest, CreationStartsTheBarsAtTheirTargets)
{
    // The track is 16 pixels per unit of maximum life, and both fills are half their value: 352
    // life gives 176, 20 experience gives 10. Halves round up, so 33 gives 17, where rounding to
    // even would give 16. The fill is not held to the track: life 100 with maximum 3 gives 50 on a
    // track of 48.
    const struct {
        int32_t life, max_life, exp;
        float track, life_bar, exp_bar;
    } cases[] = {
        {352, 11, 0, 176, 176, 0},  // a full track
        {32, 1, 20, 16, 16, 10},    // a short one
        {33, 1, 0, 16, 17, 0},      // 16.5 rounds up
        {31, 1, 0, 16, 16, 0},      // 15.5 too
        {100, 3, 0, 48, 50, 0},
        {-20, 11, 0, 176, 0, 0},    // a dying player shows nothing
        {32, 0, 10, 0, 0, 0},       // no maximum life: no bars
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.life << "/" << c.max_life);
        make(c.life, c.max_life, c.exp);
        EXPECT_EQ(hud_current, hud);
        EXPECT_EQ(hud->life, c.life);
        EXPECT_EQ(hud->pause_mask, 0u);
        EXPECT_EQ(hud->sprite.texture, &system_textures[3]) << "the item sheet";
        EXPECT_EQ(hud->floats[HUD_FLOAT_TRACK], c.track);
        EXPECT_EQ(hud->floats[HUD_FLOAT_MAX_LIFE], float(32 * c.max_life));
        EXPECT_EQ(bar(), c.life_bar);
        EXPECT_EQ(hud->floats[HUD_FLOAT_LIFE_MOVING], c.life_bar);
        EXPECT_EQ(hud->floats[HUD_FLOAT_EXP_BAR], c.exp_bar);
        EXPECT_EQ(hud->floats[HUD_FLOAT_SLIDE], 0.0f);
        // Ends this case's overlay so that the next one is made without it.
        task_kill(hud);
    }
}

TEST_F(HudTest, InertRecordOfAFullPoolWorksUnchanged)
{
    player->life = 176;
    player_max_life = 11;
    // A record outside the pool, filled with junk, shows that hud_create itself sets each field
    // checked below instead of counting on a zeroed record.
    Task record;
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
    // Nothing is pushed for this record, so the player pointer is written by hand where the create
    // function looks for it.
    record.ptrs[HUD_PTR_PLAYER] = player;
    hud_create(&record);
    EXPECT_EQ(record.floats[HUD_FLOAT_LIFE_BAR], 88.0f);
    EXPECT_EQ(record.floats[HUD_FLOAT_SLIDE], 0.0f);
    EXPECT_EQ(record.floats[HUD_FLOAT_FLASH], 0.0f);
    // Walks the work slots as one unbroken range, so a slot moved out from between these two
    // constants would no longer be checked.
    for (int w = HUD_WORK_ALARM; w <= HUD_WORK_FLASH_FALLING; w++)
        EXPECT_EQ(record.work[w], 0);
    EXPECT_TRUE(hud_update(&record));
    EXPECT_EQ(record.floats[HUD_FLOAT_LIFE_BAR], 88.0f);
    // Life 176 gives a bar of 88, exactly half of the 176 track, and that already counts as row 1.
    EXPECT_EQ(record.floats[HUD_FLOAT_LIFE_ROW], 1.0f);
}

TEST_F(HudTest, TheLifeBarMovesHalfAPixelAFrameAndFiveOnceThePlayerIsDead)
{
    // The target for 300 life is 150, so from 176 the bar needs 26 / 0.5 = 52 frames; at 80 it has
    // to have stayed there. Dead, it drops 5 a frame: 10 frames leave 126, and 176 / 5 = 35.2
    // means the 36th frame has to stop at 0 and not pass it, even with life at -40.
    const struct {
        const char* what;
        int32_t from, to, frames;
        float after;
    } cases[] = {
        {"a heavy hit", 352, 300, 10, 171.0f},
        {"the hit caught up", 352, 300, 52, 150.0f},
        {"it stops at the target", 352, 300, 80, 150.0f},
        {"a heal", 100, 200, 10, 55.0f},
        {"dead", 352, 0, 10, 126.0f},
        {"dead, at the bottom", 352, -40, 36, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.from, 11);
        // Changed only after creation, so the bar starts at the old life and has a distance to
        // cover.
        player->life = c.to;
        frames(c.frames);
        EXPECT_EQ(bar(), c.after);
        // The empty part is the rest of the 176 track, so the two pieces must meet with no gap
        // while the bar moves.
        EXPECT_EQ(hud->floats[HUD_FLOAT_LIFE_EMPTY], 176.0f - c.after);
        task_kill(hud);
    }
}

TEST_F(HudTest, ARefillFlashesUntilTheBarHasCaughtUp)
{
    // The bit falls in the very frame the bar arrives. From 100 to 104 the bar goes from 50 to 52,
    // four frames at half a pixel, so the bit holds after three. From 88 to 352 it goes from 44 to
    // 176, 264 frames, so it holds after 263. With nothing to refill, the first frame clears it.
    const struct {
        const char* what;
        int32_t from, to;
        int flashing;  // frames the bit still holds after
    } cases[] = {
        {"two pixels short", 100, 104, 3},
        {"a guardian's room left at full life", 352, 352, 0},
        {"a level-up from a quarter", 88, 352, 263},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.from, 11);
        player->life = c.to;
        // The second bit is set only to show that clearing the flash leaves the rest of the word
        // alone.
        flag_words[3] = HUD_FW3_FLASH | 0x2000000;  // the revival spent
        frames(c.flashing);
        EXPECT_TRUE(flag_words[3] & HUD_FW3_FLASH);
        frames(1);
        EXPECT_FALSE(flag_words[3] & HUD_FW3_FLASH);
        EXPECT_EQ(bar(), float(c.to / 2));
        // Thirty frames are enough from any height: the flash falls 10 a frame from at most 255,
        // which takes 26.
        frames(30);
        EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 0.0f) << "the flash has faded out";
        EXPECT_EQ(flag_words[3], 0x2000000u) << "the revival stays spent";
        task_kill(hud);
    }
}

TEST_F(HudTest, TheExperienceBarMovesHalfAPixelEitherWay)
{
    // Half of 100 is 50. Raised to 110 the target is 55, reached after ten frames, so the further
    // 20 also prove that the bar stops there. Falling to 0 goes at the same half pixel, with no
    // faster rate like that of a dead player's life bar.
    make(352, 11, 100);
    EXPECT_EQ(hud->floats[HUD_FLOAT_EXP_BAR], 50.0f);
    player_exp = 110;
    frames(4);
    EXPECT_EQ(hud->floats[HUD_FLOAT_EXP_BAR], 52.0f);
    frames(20);
    EXPECT_EQ(hud->floats[HUD_FLOAT_EXP_BAR], 55.0f);
    player_exp = 0;
    frames(3);
    EXPECT_EQ(hud->floats[HUD_FLOAT_EXP_BAR], 53.5f);
    EXPECT_EQ(hud->floats[HUD_FLOAT_EXP_EMPTY], 176.0f - 53.5f);
}

TEST_F(HudTest, ColourRowsFollowTheBarAgainstHalfAndAFifthOfTheTrack)
{
    // Maximum life 11: the track is 176, half of it 88, a fifth 35.2; the bar is life / 2.
    const struct {
        // Both limits belong to the lower row: 178 gives 89 and stays in row 0, while 176 gives
        // exactly 88 and is row 1. At the fifth, 71 makes 35.5 even before rounding and is still
        // above 35.2, while 70 makes 35 and falls to row 2.
        int32_t life;
        int row;
    } cases[] = {{352, 0}, {178, 0}, {176, 1}, {72, 1}, {71, 1}, {70, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.life);
        make(c.life, 11);
        // The row is worked out by the update, so one frame has to run before it is read.
        frames(1);
        EXPECT_EQ(row(), c.row);
        task_kill(hud);
    }
}

TEST_F(HudTest, LowLifeSoundsOnceBlinksNinetyFramesAndReArmsAboveAFifth)
{
    test_sounds_load(data, {HUD_SOUND_LOW_LIFE});
    make(80, 11);  // bar 40: row 1
    frames(1);
    EXPECT_EQ(row(), 1);
    EXPECT_FALSE(test_sound_on(HUD_SOUND_LOW_LIFE));

    player->life = 64;  // 0.2 x 352 = 70.4 or less
    // Puts the moving bar at its target, 64 / 2, at once. Left to itself it would need 16 frames
    // from 40, and the first blink frame could not be caught by a single update.
    hud->floats[HUD_FLOAT_LIFE_MOVING] = 32.0f;
    frames(1);
    EXPECT_TRUE(test_sound_on(HUD_SOUND_LOW_LIFE));
    EXPECT_EQ(hud->work[HUD_WORK_ALARM], 1);
    // The counter is loaded and counted down within the same update, so it is already one short
    // here.
    EXPECT_EQ(hud->work[HUD_WORK_BLINK], HUD_BLINK_FRAMES - 1);
    // The blink: two frames of row 2, two of row 1, ...
    std::vector<int> rows = {row()};
    // The list already holds the row of the frame that raised the alarm; seven more make two full
    // rounds of the four-frame blink.
    for (int i = 0; i < 7; i++) {
        frames(1);
        rows.push_back(row());
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 2, 1, 1, 2, 2, 1, 1}));
    // Silences the first alarm so that a sound found later can only be a new one.
    se_stop_all();
    // Eight blink frames have already run, so a whole count more goes past the end and shows that
    // the counter stays at 0.
    frames(HUD_BLINK_FRAMES);
    EXPECT_EQ(hud->work[HUD_WORK_BLINK], 0);
    EXPECT_EQ(row(), 2) << "steady once the blink is over";
    EXPECT_FALSE(test_sound_on(HUD_SOUND_LOW_LIFE)) << "once per entry into the red";

    // Above a fifth of the track the alarm lets go; the next drop sounds again.
    player->life = 80;
    // From 32 back to 40 takes 16 frames, so 20 leave the bar settled; the drop to 64 below needs
    // the same.
    frames(20);
    EXPECT_EQ(bar(), 40.0f);
    EXPECT_EQ(hud->work[HUD_WORK_ALARM], 0);
    player->life = 64;
    frames(20);
    EXPECT_TRUE(test_sound_on(HUD_SOUND_LOW_LIFE));
}

TEST_F(HudTest, ADeadPlayerLatchesTheAlarmWithoutItsSound)
{
    test_sounds_load(data, {HUD_SOUND_LOW_LIFE});
    make(80, 11);
    // The bar falls 5 a frame from 40, so after three frames it is at 25, well below the fifth of
    // the track at 35.2, and the alarm is set. The sound is held back because there is no life
    // left to warn about.
    player->life = 0;
    frames(3);
    EXPECT_EQ(hud->work[HUD_WORK_ALARM], 1);
    EXPECT_FALSE(test_sound_on(HUD_SOUND_LOW_LIFE));
}

TEST_F(HudTest, ThePanelSlidesOutThreePixelsAFrameAndBack)
{
    make(352, 11);
    flag_words[2] = HUD_FW2_HIDDEN;
    frames(19);
    EXPECT_EQ(hud->floats[HUD_FLOAT_SLIDE], -57.0f);
    // The 20th step would reach -60 but is held at the hidden limit. That limit is -59, as one
    // step back from it gives -56.
    frames(1);
    EXPECT_EQ(hud->floats[HUD_FLOAT_SLIDE], HUD_SLIDE_HIDDEN);
    frames(5);
    EXPECT_EQ(hud->floats[HUD_FLOAT_SLIDE], HUD_SLIDE_HIDDEN);
    flag_words[2] = 0;
    frames(1);
    EXPECT_EQ(hud->floats[HUD_FLOAT_SLIDE], -56.0f);
    // Nineteen steps from -56 would end at 1, so this also checks that the panel stops at 0.
    frames(19);
    EXPECT_EQ(hud->floats[HUD_FLOAT_SLIDE], 0.0f);
}

TEST_F(HudTest, TheFlashRisesToFullFallsAndRepeatsWhileItsBitHolds)
{
    // The refill must outlast the test: the bit is cleared once the bar arrives, and the flash
    // could then not repeat. The steps up to the second rise take only 55 frames.
    make(0, 11);
    player->life = 352;  // the bar rises for 352 frames
    flag_words[3] = HUD_FW3_FLASH;
    frames(25);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 250.0f);
    // The step from 250 would give 260 and is held at 255; falling, the last step from 5 is held
    // at 0 in the same way.
    frames(1);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 255.0f);
    frames(25);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 5.0f);
    frames(1);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 0.0f);
    frames(3);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 30.0f) << "and again";
    flag_words[3] = 0;
    // The flash was still rising when the bit went. It turns at once and falls from 30, without
    // first going up to full.
    frames(2);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 10.0f);
    frames(5);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 0.0f);
    EXPECT_EQ(hud->work[HUD_WORK_FLASH_ON], 0);
    flag_words[3] = HUD_FW3_FLASH;
    frames(1);
    EXPECT_EQ(hud->floats[HUD_FLOAT_FLASH], 10.0f) << "a new flash rises from 0";
}

// ---- drawing ----

TEST_F(HudTest, ThePanelDrawsItsFifteenAndFiveQuadsInItsBand)
{
    counts[106] = 45;   // coins
    counts[105] = 120;  // weight
    make(300, 11, 80);
    options_status_word = 10;
    // Slide and flash are set by hand and no update runs, so the bars keep their creation values:
    // 150 for 300 life and 40 for 80 experience.
    hud->floats[HUD_FLOAT_SLIDE] = -30.0f;
    hud->floats[HUD_FLOAT_FLASH] = 70.0f;
    equipment[EQUIP_SLOT_MAIN_WEAPON] = E;
    auto all = draw();
    const auto d = draws_of(all);
    ASSERT_EQ(d.size(), 2u) << "nothing selected: no equipment primitive";
    const std::vector<Quad> first = quads_of(d[0], SHEET, SHEET);
    const std::vector<Quad> second = quads_of(d[1], SHEET, SHEET);
    ASSERT_EQ(first.size(), 15u);
    ASSERT_EQ(second.size(), 5u);
    // The options offset of 10 and the slide of -30 add up, which puts the quads at -20.
    const float y0 = 10.0f - 30.0f;
    // Takes the screen position first, then the position and size of the cell in the sheet; the
    // size on the screen is not compared.
    auto at = [](const Quad& q, float x, float y, float tx, float ty, float tw, float th) {
        EXPECT_EQ(q.x, x) << q;
        EXPECT_EQ(q.y, y) << q;
        EXPECT_EQ(q.tx, tx) << q;
        EXPECT_EQ(q.ty, ty) << q;
        EXPECT_EQ(q.tw, tw) << q;
        EXPECT_EQ(q.th, th) << q;
    };
    at(first[0], 0, y0, 0, 58, 214, 28);           // left frame
    at(first[1], 640 - 216, y0, 176, 0, 216, 52);  // right frame
    // The empty part starts where the fill ends and takes what is left of the track: 176 - 150 =
    // 26 here, and 176 - 40 = 136 for the experience below.
    at(first[2], 36 + 150, y0 + 4, 0, 46, 26, 8);  // life bar, empty part
    at(first[3], 36 + 40, y0 + 14, 0, 54, 136, 4); // experience, empty part
    at(first[4], 640 - 206, y0, 334, 62, 20, 20);  // coin
    at(first[5], 640 - 154, y0, 354, 62, 16, 20);  // weight
    EXPECT_EQ(first[2].alpha, 200);
    // Life 300, then 45 coins with its hundreds off the screen, then weight 120.
    at(first[6], 16, y0 + 2, 0, 0, 10, 16);
    at(first[7], 8, y0 + 2, 0, 0, 10, 16);
    at(first[8], 0, y0 + 2, 30, 0, 10, 16);
    at(first[9], 640 - 186 + 16, y0, 50, 0, 10, 16);
    at(first[10], 640 - 186 + 8, y0, 40, 0, 10, 16);
    EXPECT_EQ(first[11].x, 640.0f);
    at(first[12], 640 - 138 + 16, y0, 0, 0, 10, 16);
    at(first[14], 640 - 138, y0, 10, 0, 10, 16);

    at(second[0], 0, y0, 214, 58, 48, 26);         // glow
    at(second[1], 36, y0 + 4, 0, 18, 150, 8);      // life fill, row 0
    // The flash of 70 is 0x46, added to each colour channel of the life fill; the experience fill
    // gets none of it.
    EXPECT_EQ(second[1].colour & 0xFFFFFF, 0x464646u) << "the flash added";
    at(second[2], 36, y0 + 14, 0, 42, 40, 4);      // experience fill
    EXPECT_EQ(second[2].colour & 0xFFFFFF, 0u);
    // The end mark follows the length of the track, 176, and not the 150 pixels of life in it.
    at(second[3], 34 + 176, y0 + 2, 442, 226, 4, 18);  // end mark
    at(second[4], 640 - 110, y0, 446, 198, 110, 50);   // right piece

    // Clipped to the band, moved by the panel offset only.
    bool band = false;
    for (const GpuRecordedCommand& c : all)
        if (c.op == GpuOp::set_viewport && c.viewport.y == 10 && c.viewport.height == 59 && c.viewport.width == 640)
            band = true;
    EXPECT_TRUE(band);
    // Keeps the last viewport set, since one left at the band would clip whatever is drawn next.
    GpuViewport last{};
    for (const GpuRecordedCommand& c : all)
        if (c.op == GpuOp::set_viewport)
            last = c.viewport;
    EXPECT_EQ(last.height, 480u) << "the full screen again at the end";
    EXPECT_EQ(gx_blend_preset, 2);
    EXPECT_EQ(gx_stage_preset, 2);
}

// The life number starts on the screen's left edge. Drawn there from the demo's
// digit strip, every three-digit life shows three clear pixel columns at that
// edge and two between its digits' ink. Before, the ink began one pixel in and
// the first digit of 288 or 352 looked cut by the edge.
TEST_F(HudTest, TheDemoLifeNumberShowsClearOfTheScreensEdge)
{
    for (int32_t life : {100, 288, 352, 999}) {
        SCOPED_TRACE(life);
        make(life, 11);
        equipment[EQUIP_SLOT_MAIN_WEAPON] = E;
        const auto d = draws_of(draw());
        ASSERT_FALSE(d.empty());
        const std::vector<Quad> q = quads_of(d[0], SHEET, SHEET);
        ASSERT_GE(q.size(), 9u);
        // The life number's quads (ones, tens, hundreds): texel column c of a
        // digit's cell shows on screen pixel x + c.
        std::vector<bool> ink(40, false);
        for (int i = 6; i < 9; i++) {
            ASSERT_LT(q[size_t(i)].x, 40.0f);
            // Reads the digit back from the sheet position. The digits stand 8 pixels apart on the
            // screen while their cells are 10 texels apart in the sheet, so neighbouring cells
            // overlap, and only clear columns within the cells keep the ink apart.
            const int x = int(q[size_t(i)].x), digit = int(q[size_t(i)].tx) / DEMO_DIGIT_W;
            for (int c = 0; c < DEMO_DIGIT_W; c++)
                for (int r = 0; r < DEMO_DIGIT_H; r++)
                    if (demo_status_digit_ink(digit, c, r))
                        ink[size_t(x + c)] = true;
        }
        EXPECT_EQ(q[8].x, 0.0f) << "the hundreds on the screen's edge";
        for (int px = 0; px < 3; px++)
            EXPECT_FALSE(ink[size_t(px)]) << "ink on pixel " << px;
        // Ink in three runs, one a digit, each two or more pixels from the next.
        int runs = 0, gap = 99, least_gap = 99;
        // The gap starts at 99 so that the first inked column opens a run, while the margin before
        // it is not measured as a gap between digits. A digit with a clear column inside it would
        // count as two runs and fail the test.
        for (int px = 0; px < 40; px++) {
            if (ink[size_t(px)]) {
                if (gap > 0) {
                    runs++;
                    if (runs > 1)
                        least_gap = std::min(least_gap, gap);
                }
                gap = 0;
            } else {
                gap++;
            }
        }
        EXPECT_EQ(runs, 3);
        EXPECT_GE(least_gap, 2);
    }
}

TEST_F(HudTest, InTwoEyeOutputThePanelKeepsClearOfTheCutEdges)
{
    make(352, 11);
    equipment[EQUIP_SLOT_MAIN_WEAPON] = 2;
    // An eye shift of 12 moves both ends of the panel inwards by 12 pixels, so the main weapon
    // goes from 570 to 558.
    stereo_requested = 1;
    gx_stereo_active = 1;
    gx_eye_shift = 12;
    gx_parallax_scale = 0.075f;
    const auto d = draws_of(draw());
    // Read before the reset below, so that it is the value the drawing left behind.
    const float after = gx_parallax_scale;
    // The stereo globals go back before the first assert that can leave the test; otherwise a
    // failure here would carry two-eye output into later tests.
    stereo_requested = 0;
    gx_stereo_active = 0;
    gx_stereo_reset();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(quads_of(d[0], SHEET, SHEET).at(0).x, 12.0f) << "the left frame";
    EXPECT_EQ(quads_of(d[0], SHEET, SHEET).at(1).x, 640.0f - 12.0f - 216.0f) << "the right frame";
    EXPECT_EQ(quads_of(d[2], SHEET, SHEET).at(0).x, 640.0f - 12.0f - 70.0f) << "the main weapon";
    EXPECT_EQ(after, 0.075f) << "the separation in use comes back";
}

TEST_F(HudTest, AnOffsetOutsideTheOptionsRangeIsHeldToIt)
{
    make(352, 11);
    // With no slide the top of the left frame is the offset itself, so it shows the hold at 60 and
    // -60 directly.
    const struct {
        int16_t offset;
        float top;
    } cases[] = {{60, 60}, {-60, -60}, {30000, 60}, {-30000, -60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        options_status_word = c.offset;
        const auto d = draws_of(draw());
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(quads_of(d[0], SHEET, SHEET).at(0).y, c.top);
    }
}

// One selection with its ammunition counts and the quads expected from it, in drawing order.
struct EquipmentCase {
    const char* what;
    uint8_t main, sub, use;
    int16_t ammo8, ammo114, ammo_of_15;
    std::vector<std::vector<float>> quads;  // x, tx, ty of each quad
};

// The icon cells run ten to a row: icon 37 is column 7 of row 3, so 362 + 7 x 28 = 558 and 86 + 3
// x 28 = 170. From the right end the main weapon stands at -70, the sub-weapon at -32 and the use
// item at -106.
TEST_F(HudTest, TheEquipmentPrimitiveHoldsTheIconsAndCountsDrawn)
{
    // The right end of the panel is at 640; the icons are 28 x 28 cells from (362, 86).
    const EquipmentCase cases[] = {
        {"main weapon 3 alone", 3, E, E, 0, 0, 0, {{570, 446, 86}}},
        {"sub-weapon 8 with its count",
         E,
         8,
         E,
         7,
         0,
         0,
         {{608, 586, 86}, {628, 70, 0}, {640, 0, 0}, {640, 0, 0}}},
        {"sub-weapon 16: no count", E, 16, E, 0, 0, 0, {{608, 530, 114}}},
        {"sub-weapon 75 shows icon 37", E, 75, E, 0, 0, 0, {{608, 558, 170}}},
        {"sub-weapon 15: both counts' last digits",
         E,
         15,
         E,
         0,
         23,
         4,
         {{608, 502, 114}, {612, 30, 0}, {622, 136, 0}, {628, 40, 0}}},
        {"use item 80 shows icon 41", E, E, 80, 0, 0, 0, {{534, 390, 198}}},
        {"use item 50 shows icon 0", E, E, 50, 0, 0, 0, {{534, 362, 86}}},
    };
    make(352, 11);
    SpriteRecord& s = hud->sprite;
    for (const EquipmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All three slots and all three counts are written for each case, so nothing is left over
        // from the one before.
        equipment[EQUIP_SLOT_MAIN_WEAPON] = c.main;
        equipment[EQUIP_SLOT_SUB_WEAPON] = c.sub;
        equipment[EQUIP_SLOT_USE_ITEM] = c.use;
        counts[107] = c.ammo8;
        counts[114] = c.ammo114;
        counts[116] = c.ammo_of_15;
        gpu_recording_clear();
        hud_draw_equipment(&s, 0.0f, 0.0f, 640.0f);
        const auto d = drawn();
        ASSERT_EQ(d.size(), 1u);
        const std::vector<Quad> q = quads_of(d[0], SHEET, SHEET);
        ASSERT_EQ(q.size(), c.quads.size());
        for (size_t i = 0; i < q.size(); i++) {
            EXPECT_EQ(q[i].x, c.quads[i][0]) << i << " " << q[i];
            // A quad at 640 is a digit put off the screen; its cell does not matter, and the table
            // holds only zeros there.
            if (q[i].x < 640.0f) {
                EXPECT_EQ(q[i].tx, c.quads[i][1]) << i << " " << q[i];
                EXPECT_EQ(q[i].ty, c.quads[i][2]) << i << " " << q[i];
            }
        }
    }
}

TEST_F(HudTest, NothingSelectedDrawsNoEquipmentAtAll)
{
    make(352, 11);
    equipment[EQUIP_SLOT_MAIN_WEAPON] = E;
    equipment[EQUIP_SLOT_SUB_WEAPON] = E;
    equipment[EQUIP_SLOT_USE_ITEM] = E;
    gpu_recording_clear();
    // An empty selection has to send no primitive at all, not one without quads.
    hud_draw_equipment(&hud->sprite, 0.0f, 0.0f, 640.0f);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(HudTest, NumbersAlwaysEmitThreeQuads)
{
    // Values are held to 0 to 999, so 1234 shows 999 and -5 shows 0. Leading zeros move to x 640
    // but keep their quads, while the zero within 105 stays visible.
    const struct {
        int32_t value;
        std::vector<float> x;      // of the ones, tens and hundreds quads
        std::vector<float> digit;  // their digit cells (ignored off the screen)
    } cases[] = {
        {0, {16, 640, 640}, {0, 0, 0}},      {7, {16, 640, 640}, {7, 0, 0}},
        {10, {16, 8, 640}, {0, 1, 0}},       {99, {16, 8, 640}, {9, 9, 0}},
        {100, {16, 8, 0}, {0, 0, 1}},        {105, {16, 8, 0}, {5, 0, 1}},
        {999, {16, 8, 0}, {9, 9, 9}},        {1234, {16, 8, 0}, {9, 9, 9}},
        {-5, {16, 640, 640}, {0, 0, 0}},
    };
    make(352, 11);
    SpriteRecord& s = hud->sprite;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        gpu_recording_clear();
        // Three quads of four vertices: as the number of quads does not depend on the value, the
        // count can be given before the digits are known.
        gx_begin(GX_QUADS, 12);
        hud_draw_number3(0.0f, 0.0f, -9.0f, c.value, &s);
        gx_end();
        const auto d = drawn();
        ASSERT_EQ(d.size(), 1u);
        const std::vector<Quad> q = quads_of(d[0], SHEET, SHEET);
        ASSERT_EQ(q.size(), 3u);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(q[i].x, c.x[i]) << i;
            if (c.x[i] < 640.0f) {
                EXPECT_EQ(q[i].tx, 10.0f * c.digit[i]) << i;
            }
            EXPECT_EQ(q[i].w, 9.6f);
            EXPECT_EQ(q[i].h, 15.6f);
        }
    }
    gpu_recording_clear();
    gx_begin(GX_QUADS, 12);
    // Shows the last digit of each value with a separator between them. The cap comes before the
    // digit is taken: 1047 becomes 999 and shows 9, where its own last digit would be 7.
    hud_draw_number(100.0f, 4.0f, -9.0f, 123, 1047, &s);
    gx_end();
    const std::vector<Quad> q = quads_of(drawn().at(0), SHEET, SHEET);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].x, 100.0f);
    EXPECT_EQ(q[0].tx, 30.0f);
    EXPECT_EQ(q[1].x, 110.0f);
    EXPECT_EQ(q[1].tx, 136.0f);
    EXPECT_EQ(q[1].w, 5.6f);
    EXPECT_EQ(q[2].x, 116.0f);
    EXPECT_EQ(q[2].tx, 90.0f) << "1047 shows as 999";
}

TEST_F(HudTest, UseItemIconIndices)
{
    // Items 0 to 34 are their own icon, 72 and 73 follow as 35 and 36, and 77 to 81 give 38 to 42;
    // the other values tried fall back to 0. Item 75 is 0 here although the same number as a
    // sub-weapon shows icon 37.
    const struct {
        uint8_t item, icon;
    } cases[] = {{0, 0},   {20, 20}, {34, 34}, {35, 0},  {71, 0},  {72, 35}, {73, 36}, {74, 0},
                 {75, 0},  {76, 0},  {77, 38}, {78, 39}, {79, 40}, {80, 41}, {81, 42}, {82, 0},
                 {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(hud_item_icon_index(c.item), c.icon) << int(c.item);
}

TEST_F(HudTest, ThePanelStaysHiddenUnderItsBits)
{
    const struct {
        int word;
        uint32_t bit;
    } cases[] = {{2, HUD_FW2_NO_PANEL}, {0, HUD_FW0_WARP_SCREEN}, {4, HUD_FW4_NO_PANEL}, {0, HUD_FW0_MENU}};
    make(352, 11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        // Leaves just the one bit set, so each is shown to hide the panel by itself.
        std::memset(flag_words, 0, sizeof flag_words);
        flag_words[c.word] = c.bit;
        EXPECT_TRUE(draws_of(draw()).empty());
    }
    std::memset(flag_words, 0, sizeof flag_words);
    // With all bits clear the same overlay draws, so the empty results above came from the bits.
    EXPECT_FALSE(draws_of(draw()).empty());
}

TEST_F(HudTest, EachCaptureBitIsTakenOnce)
{
    GpuTexture* target = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
    GpuTexture* captures[3];
    for (int i = 0; i < 3; i++) {
        // Each capture texture is entered both as a copy target and as a system texture, so that
        // it can be filled and then drawn with.
        captures[i] = gpu_create_texture(640, 480, GPU_USAGE_RENDERTARGET, GPU_FMT_X8R8G8B8, GPU_POOL_DEFAULT);
        capture_textures[i] = captures[i];
        system_textures[6 + i] = TextureRecord{captures[i], 640, 480};
    }
    gx_main_target = target;
    make(352, 11);
    const struct {
        const char* what;
        int word;
        uint32_t bit;
        std::vector<int> into;  // the capture textures, in order
        bool draw_back;
    } cases[] = {
        {"the backdrop", 0, FW0_BACKDROP_CAPTURE, {1}, false},
        {"the first texture", 2, HUD_FW2_CAPTURE, {0}, false},
        {"with the panel", 0, HUD_FW0_CAPTURE_WITH_PANEL, {2, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(flag_words, 0, sizeof flag_words);
        flag_words[c.word] = c.bit;
        // Unlike the full-screen area of SetUp, so an area that was reset and not restored would
        // be noticed.
        fade_set_overlay_state(5.0f, 7.0f, 600.0f, 400.0f, 1, 0, 0, 0, 0);
        capture_keep_bits = 0;
        auto all = draw();
        std::vector<int> into;
        int panels_before_last_capture = 0, panels = 0;
        bool drawn_back = false;
        GpuTexture* bound = nullptr;
        for (const GpuRecordedCommand& cmd : all) {
            // Follows the texture on stage 0 through the commands, to know later what a draw was
            // made with.
            if (cmd.op == GpuOp::set_texture && cmd.a == 0)
                bound = cmd.texture;
            if (cmd.op == GpuOp::stretch_rect) {
                EXPECT_EQ(cmd.texture, target);
                for (int i = 0; i < 3; i++)
                    if (cmd.texture2 == captures[i])
                        into.push_back(i);
                // Overwritten at each copy, so in the end it holds the number of panels drawn
                // before the last one.
                panels_before_last_capture = panels;
            }
            if (cmd.op == GpuOp::draw_indexed_primitive || cmd.op == GpuOp::draw_primitive) {
                // Sixty vertices are fifteen quads, the panel's first primitive, which is how a
                // panel is counted here.
                if (cmd.vertices.size() == 60)
                    panels++;
                // A single quad with the third capture bound, whose opposite corners are 640
                // apart, is that capture drawn back across the screen.
                if (bound == captures[2] && cmd.vertices.size() == 4 &&
                    cmd.vertices[2].x - cmd.vertices[0].x == 640.0f) {
                    drawn_back = true;
                }
            }
        }
        EXPECT_EQ(into, c.into);
        EXPECT_EQ(drawn_back, c.draw_back);
        for (int i : c.into)
            EXPECT_TRUE(capture_keep_bits & (1u << i)) << "marked as holding a capture";
        if (c.draw_back) {
            EXPECT_EQ(panels_before_last_capture, 1) << "the panel is in the second capture";
        }
        // The word held only this bit, so zero means that drawing took the request and added
        // nothing.
        EXPECT_EQ(flag_words[c.word], 0u);
        EXPECT_EQ(fade_state.overlay_x, 5.0f) << "the area comes back";
        EXPECT_EQ(fade_state.overlay_height, 400.0f);
        // Taken: the next frame captures nothing.
        bool again = false;
        for (const GpuRecordedCommand& cmd : draw())
            again = again || cmd.op == GpuOp::stretch_rect;
        EXPECT_FALSE(again);
    }
    // Cleared before the texture is released, so the global does not keep a pointer to it.
    gx_main_target = nullptr;
    gpu_release_texture(target);
}

TEST_F(HudTest, QueuedAtDepthMinusTenWhateverItsOwnDepth)
{
    make(352, 11);
    // A depth of its own that differs from the overlay's fixed one, to show which of the two is
    // queued.
    hud->depth = 77;
    draw_queue.count = 0;
    hud_queue_draw(hud);
    ASSERT_EQ(draw_queue.count, 1);
    EXPECT_EQ(draw_queue.entries[0].depth, HUD_DEPTH);
    EXPECT_EQ(draw_queue.entries[0].task_index, hud->index);
    // Only the count is raised to make the queue look full; the entries past the first hold
    // nothing queued here, which is why the count goes back to 0 at the end.
    draw_queue.count = DRAWQ_CAPACITY;
    hud_queue_draw(hud);
    EXPECT_EQ(draw_queue.count, DRAWQ_CAPACITY) << "a full queue drops it";
    draw_queue.count = 0;
}

}  // namespace
