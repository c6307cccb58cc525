// The sliding block: its place at creation by the trigger, the shake that grows
// by a third and decays by an eighth with its sign flipping, the accelerating
// slide in each direction with its offsets and its repeating sound, the actions
// at each end, hiding while its conditions fail, the end action of a slide cut
// short, the arena's drift that carries it off the screen, and its pictures.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "gimmicks/offset_block.h"
#include "gimmicks_env.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/room.h"

namespace {

// Flag numbers for the test's own use. Apart from SHOWN, which is read by a condition, each sits
// in one of the four action slots below, so these names say which slot ran.
constexpr uint16_t TRIGGER = 140, OUT_DONE = 141, BACK_DONE = 142, OUT_SECOND = 143, SHOWN = 144;
constexpr float BX = 200.0f, BY = 200.0f;

// Parameters of one slide block, with defaults for the quickest run: speeds and shake tops are in
// hundredths of a pixel, so 1000 moves 10 pixels a frame. Each speed triple is start,
// acceleration, top; each sound array is id, period, volume, pan, pitch; src is x, y, width,
// height. With these defaults a slide takes 8 frames: start, shake of top 0, offsets 10, 20 and
// 30, arrival, end of the arrival shake, end actions.
struct SlideSpec {
    int32_t dir = OFFSET_BLOCK_RIGHT, across = 0, distance = 30;
    int32_t out_shake = 0, out[3] = {1000, 0, 1000}, out_arrived = 0;
    int32_t back_shake = 0, back[3] = {1000, 0, 1000}, back_arrived = 0;
    int32_t depth = 0, kind = 0, room = 0;
    int32_t src[4] = {20, 40, 40, 30};
    int32_t out_se[5] = {-1, 0, 100, 0x40, 0}, back_se[5] = {-1, 0, 100, 0x40, 0};
};

// Flattens the spec into the 31 positional parameters the block reads. Order is everything here:
// src begins at index 17, out_se at 21 and back_se at 26, so a field added in the middle shifts
// all that follow.
std::vector<int32_t> slide_params(const SlideSpec& s)
{
    return {0,           s.dir,       s.across,    s.distance,  s.out_shake, s.out[0],    s.out[1],    s.out[2],
            s.out_arrived, s.back_shake, s.back[0], s.back[1],  s.back[2],   s.back_arrived, s.depth,  s.kind,
            s.room,      s.src[0],    s.src[1],    s.src[2],    s.src[3],    s.out_se[0], s.out_se[1], s.out_se[2],
            s.out_se[3], s.out_se[4], s.back_se[0], s.back_se[1], s.back_se[2], s.back_se[3], s.back_se[4]};
}

// The slot decides the role, not the flag: slot 0 names the flag that steers the block, slot 1 is
// applied at the end of a slide out, slot 2 at the end of a slide back, and slot 3 only when a
// slide out is completed.
const std::vector<PlacementFlagOp> four_actions = {
    {TRIGGER, FLAG_OP_SET, 1}, {OUT_DONE, FLAG_OP_SET, 1}, {BACK_DONE, FLAG_OP_SET, 1}, {OUT_SECOND, FLAG_OP_SET, 1}};

struct OffsetBlockTest : GimmickTest {
    void TearDown() override
    {
        // The drift is a global, and a failed ASSERT leaves a test body early, so it is cleared
        // here as well or it would move the blocks of later tests.
        arena_drift = {};
        GimmickTest::TearDown();
    }
    // Places one block at (BX, BY). An empty condition list leaves it always shown; the tests that
    // hide it pass a condition on SHOWN.
    Task* block(const SlideSpec& s, std::vector<PlacementFlagOp> conds = {})
    {
        return bench.place({.type = 10, .params = slide_params(s), .conds = conds, .actions = four_actions,
                            .x = BX, .y = BY});
    }
    // The offsets are read straight from the task's float slots 21 and 22, so these two helpers
    // must follow any change in the block's slot layout. The offset is kept apart from x and y,
    // which change only on arrival or by drift.
    static float offset_x(const Task* t) { return t->floats[21]; }
    static float offset_y(const Task* t) { return t->floats[22]; }
    // The offset along the axis of the slide, and across it.
    static float along(const Task* t, bool horizontal) { return horizontal ? offset_x(t) : offset_y(t); }
    static float across(const Task* t, bool horizontal) { return horizontal ? offset_y(t) : offset_x(t); }
};

struct Way {
    const char* name;
    int32_t dir;
    bool horizontal;
    float out_x, out_y, sign;  // the out position for D = 30, and the sign of the way out
};
// Out positions are written out by hand, not computed from sign, so a wrong axis or direction
// cannot cancel itself out. Code 7 stands for a direction outside the named four.
const Way ways[] = {
    {"up", OFFSET_BLOCK_UP, false, BX, BY - 30, -1},
    {"right", OFFSET_BLOCK_RIGHT, true, BX + 30, BY, 1},
    {"down", OFFSET_BLOCK_DOWN, false, BX, BY + 30, 1},
    {"left", OFFSET_BLOCK_LEFT, true, BX - 30, BY, -1},
    {"any other code is left", 7, true, BX - 30, BY, -1},
};

TEST_F(OffsetBlockTest, ATriggerHoldingAtCreationPlacesItOutWithoutASlide)
{
    for (const Way& w : ways) {
        for (uint8_t trigger : {0, 1}) {
            SCOPED_TRACE(testing::Message() << w.name << ", trigger " << int(trigger));
            restart();
            game_flags[TRIGGER] = trigger;
            SlideSpec s;
            s.dir = w.dir;
            // A shake and a sound are set so that a slide started by mistake would leave traces:
            // the 12-frame shake would be over by frame 13 and the sound would have played well
            // within the 20 frames stepped below.
            s.out_shake = s.out_arrived = 300;
            s.out_se[0] = 40;
            Task* t = block(s);
            ASSERT_NE(t, nullptr);
            // Checked before the first step, which proves the place is chosen at creation and not
            // by an instant slide on the first frame.
            EXPECT_EQ(t->x, trigger ? w.out_x : BX);
            EXPECT_EQ(t->y, trigger ? w.out_y : BY);
            bench.step(20);
            EXPECT_EQ(t->state, trigger ? OFFSET_BLOCK_OUT : OFFSET_BLOCK_HOME);
            EXPECT_EQ(offset_x(t), 0.0f);
            EXPECT_EQ(offset_y(t), 0.0f);
            EXPECT_TRUE(bench.sounds.empty());
            // Being created in the out position is not an arrival, so the end action must not run.
            EXPECT_EQ(game_flags[OUT_DONE], 0);
        }
    }
}

TEST_F(OffsetBlockTest, TheShakeGrowsByAThirdAndDecaysByAnEighthWithItsSignFlipping)
{
    const struct {
        const char* name;
        int32_t dir, across, top;
        // The axis of the shake, not of the slide: across 0 shakes along y and across 1 along x,
        // at a right angle to the slide in both shaking cases.
        bool horizontal;
        // For a top of 300 the size climbs 1, 2, 3 pixels, holds 3 for one more frame, then loses
        // 3 / 8 = 0.375 a frame down to 0: 12 frames in all. These values are exact in binary, so
        // plain equality works. The first sign differs between right and up.
        std::vector<float> offsets;  // per frame from the slide's start, until the slide
    } cases[] = {
        {"right, shaking vertically", OFFSET_BLOCK_RIGHT, 0, 300, false,
         {1, -2, 3, -3, 2.625f, -2.25f, 1.875f, -1.5f, 1.125f, -0.75f, 0.375f, 0}},
        {"up, shaking horizontally", OFFSET_BLOCK_UP, 1, 300, true,
         {-1, 2, -3, 3, -2.625f, 2.25f, -1.875f, 1.5f, -1.125f, 0.75f, -0.375f, 0}},
        {"a top of 0 ends at once", OFFSET_BLOCK_RIGHT, 0, 0, false, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        SlideSpec s;
        s.dir = c.dir;
        s.across = c.across;
        s.out_shake = c.top;
        Task* t = block(s);
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = 1;
        bench.step();  // the slide starts with its shake
        ASSERT_EQ(t->state, OFFSET_BLOCK_SHAKING);
        std::vector<float> seen;
        for (size_t i = 0; i < c.offsets.size(); i++) {
            // Checked before each step, so the block may leave the shake only on the frame of the
            // last listed offset, the 0.
            EXPECT_EQ(t->state, OFFSET_BLOCK_SHAKING) << "frame " << i;
            bench.step();
            seen.push_back(c.horizontal ? offset_x(t) : offset_y(t));
            EXPECT_EQ(c.horizontal ? offset_y(t) : offset_x(t), 0.0f);
        }
        EXPECT_EQ(seen, c.offsets);
        EXPECT_EQ(t->state, OFFSET_BLOCK_SLIDING_OUT);
        EXPECT_EQ(t->x, BX) << "a shake does not move it";
    }
}

TEST_F(OffsetBlockTest, TheSlideSpeedsUpToItsTopSpeed)
{
    const struct {
        const char* name;
        int32_t start, accel, top;
        // The speed changes before the block moves: start 100 with acceleration 100 gives 2 pixels
        // on the first frame, then 3 a frame, held at the top. Slowing down treats the top as a
        // floor: 4, 3, then 2 a frame. With acceleration 0 the top is ignored, as 300 against a
        // top of 100 shows.
        std::vector<float> distances;  // from the first sliding frame (D = 30)
        int32_t state;                 // after them
    } cases[] = {
        {"speeding up", 100, 100, 300, {2, 5, 8, 11, 14, 17, 20, 23, 26, 29}, OFFSET_BLOCK_SLIDING_OUT},
        {"slowing down", 500, -100, 200, {4, 7, 9, 11, 13, 15}, OFFSET_BLOCK_SLIDING_OUT},
        {"acceleration 0 keeps the start speed", 300, 0, 100, {3, 6, 9, 12}, OFFSET_BLOCK_SLIDING_OUT},
        {"speed 0 never arrives", 0, 0, 0, std::vector<float>(50, 0.0f), OFFSET_BLOCK_SLIDING_OUT},
        {"past D it arrives", 1200, 0, 1200, {12, 24, 0}, OFFSET_BLOCK_SHAKING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        SlideSpec s;
        s.out[0] = c.start;
        s.out[1] = c.accel;
        s.out[2] = c.top;
        s.out_arrived = 100;
        Task* t = block(s);
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = 1;
        bench.step(2);  // the start, and the shake of top 0
        ASSERT_EQ(t->state, OFFSET_BLOCK_SLIDING_OUT);
        std::vector<float> seen;
        for (size_t i = 0; i < c.distances.size(); i++) {
            bench.step();
            seen.push_back(offset_x(t));
        }
        EXPECT_EQ(seen, c.distances);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->x, c.state == OFFSET_BLOCK_SHAKING ? BX + 30 : BX);
    }
}

TEST_F(OffsetBlockTest, ItSlidesOutAndBackInEachDirectionWithTheActionsOfEachEnd)
{
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        restart();
        SlideSpec s;
        s.dir = w.dir;
        Task* t = block(s);
        ASSERT_NE(t, nullptr);
        // The same block goes out and then back, so the way back starts from the place the way out
        // left it in.
        for (bool out : {true, false}) {
            SCOPED_TRACE(out ? "out" : "back");
            game_flags[TRIGGER] = out;
            bench.step(2);  // the start and the shake of top 0
            ASSERT_EQ(t->state, out ? OFFSET_BLOCK_SLIDING_OUT : OFFSET_BLOCK_SLIDING_BACK);
            const float sign = out ? w.sign : -w.sign;
            // The third frame stands exactly at D = 30 and is still sliding: arrival needs the
            // offset to go beyond D, which takes a fourth frame.
            for (float d : {10.0f, 20.0f, 30.0f}) {
                bench.step();
                EXPECT_EQ(along(t, w.horizontal), sign * d);
                EXPECT_EQ(across(t, w.horizontal), 0.0f);
                EXPECT_EQ(t->x, out ? BX : w.out_x) << "it moves only on arrival";
                EXPECT_EQ(t->y, out ? BY : w.out_y);
            }
            bench.step();  // past D: arrived, the arrival shake of top 0 queued
            EXPECT_EQ(t->state, OFFSET_BLOCK_SHAKING);
            EXPECT_EQ(t->x, out ? w.out_x : BX);
            EXPECT_EQ(t->y, out ? w.out_y : BY);
            EXPECT_EQ(offset_x(t), 0.0f);
            EXPECT_EQ(offset_y(t), 0.0f);
            bench.step();
            EXPECT_EQ(t->state, out ? OFFSET_BLOCK_ARRIVED_OUT : OFFSET_BLOCK_ARRIVED_BACK);
            // The arrived state lasts one frame of its own, and the actions are applied on the
            // step that leaves it for rest.
            EXPECT_EQ(game_flags[out ? OUT_DONE : BACK_DONE], 0) << "not before the end";
            bench.step();
            EXPECT_EQ(t->state, out ? OFFSET_BLOCK_OUT : OFFSET_BLOCK_HOME);
            // The flags are not cleared between the two passes, so on the way back these two are
            // still set from the way out; BACK_DONE is the one that tells the passes apart.
            EXPECT_EQ(game_flags[OUT_DONE], 1);
            EXPECT_EQ(game_flags[OUT_SECOND], 1);
            EXPECT_EQ(game_flags[BACK_DONE], out ? 0 : 1);
        }
    }
}

TEST_F(OffsetBlockTest, TheSlideSoundRepeatsEveryPeriodPlusOneFramesWithItsPanAndPitch)
{
    SlideSpec s;
    s.distance = 35;  // four sliding frames at 10 a frame
    // The high bits are there to be dropped: pan 0x17F keeps 0x7F, which is full right at 1.0, and
    // pitch 0x10000 + 40 keeps 40, or 10.0 in quarters. Period 2 sounds on sliding frames 1 and 4.
    s.out_se[0] = 40, s.out_se[1] = 2, s.out_se[2] = 127, s.out_se[3] = 0x17F, s.out_se[4] = 0x10000 + 40;
    // Pitch 0xFFFF is read as a signed 16-bit number, -1, hence -0.25. Period 0 sounds on every
    // sliding frame, the arriving one included, which makes four.
    s.back_se[0] = 41, s.back_se[1] = 0, s.back_se[2] = 64, s.back_se[3] = 0x240, s.back_se[4] = 0xFFFF;
    Task* t = block(s);
    ASSERT_NE(t, nullptr);
    game_flags[TRIGGER] = 1;
    bench.step(8);
    ASSERT_EQ(t->state, OFFSET_BLOCK_OUT);
    game_flags[TRIGGER] = 0;
    bench.step(8);
    ASSERT_EQ(t->state, OFFSET_BLOCK_HOME);
    // Out: the first sliding frame and three frames on; back: every frame.
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{40, 40, 41, 41, 41, 41}));
    ASSERT_EQ(bench.sounds.size(), 6u);
    const BenchSound& out = bench.sounds[0];
    EXPECT_EQ(out.priority, 15);
    EXPECT_FLOAT_EQ(out.volume, 1.0f);
    EXPECT_FLOAT_EQ(out.pan, 1.0f) << "the pan code's low byte";
    EXPECT_FLOAT_EQ(out.pitch, 10.0f) << "the pitch's low 16 bits, in quarters";
    const BenchSound& back = bench.sounds[2];
    EXPECT_FLOAT_EQ(back.volume, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(back.pan, 0.5f);
    EXPECT_FLOAT_EQ(back.pitch, -0.25f);
}

TEST_F(OffsetBlockTest, WhileItsConditionsFailItHidesKeepingItsOffsetAndShownAgainFinishesItsSlide)
{
    const float OUT_X = BX + 30.0f;
    const struct {
        const char* name;
        // From rest, 4 frames are the start, the empty shake and offsets 10 and 20; 6 frames reach
        // the arrival, where the offset is back to 0; 10 frames are more than the 8 a whole slide
        // needs.
        int frames_out, frames_back;  // stepped with the trigger on, then off, before it hides
        float offset;                 // the offset it hides with
        uint8_t trigger;              // the trigger while it is hidden and shown again
        float x;                      // where it stands shown again
        int32_t state;
        uint8_t out_done, back_done;
    } cases[] = {
        {"sliding out, the trigger kept", 4, 0, 20, 1, OUT_X, OFFSET_BLOCK_OUT, 1, 0},
        {"sliding out, the trigger cleared", 4, 0, 20, 0, OUT_X, OFFSET_BLOCK_OUT, 1, 0},
        {"in the shake after arriving out", 6, 0, 0, 1, OUT_X, OFFSET_BLOCK_OUT, 1, 0},
        {"sliding back, the trigger set", 10, 4, -20, 1, BX, OFFSET_BLOCK_HOME, 0, 1},
        {"at home, the trigger set", 0, 0, 0, 1, BX, OFFSET_BLOCK_HOME, 0, 0},
        {"out, the trigger cleared", 10, 0, 0, 0, OUT_X, OFFSET_BLOCK_OUT, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart_drawing();
        game_flags[SHOWN] = 1;
        Task* t = block(SlideSpec{}, {{SHOWN, FLAG_OP_EQ, 1}});
        ASSERT_NE(t, nullptr);
        bench.step();  // at home
        game_flags[TRIGGER] = 1;
        bench.step(c.frames_out);
        if (c.frames_back > 0) {
            game_flags[TRIGGER] = 0;
            bench.step(c.frames_back);
        }
        // Cleared so that the checks below see only what hiding and showing again does. A block
        // that was already at rest must then leave all three at 0.
        game_flags[OUT_DONE] = game_flags[BACK_DONE] = game_flags[OUT_SECOND] = 0;
        ASSERT_EQ(offset_x(t), c.offset);
        ASSERT_EQ(bench.draws().size(), 1u);
        game_flags[SHOWN] = 0;
        bench.step(10);
        EXPECT_EQ(t->state, OFFSET_BLOCK_HIDDEN);
        EXPECT_TRUE(bench.draws().empty()) << "not drawn while hidden";
        EXPECT_EQ(offset_x(t), c.offset);
        EXPECT_TRUE(TaskRef(t).alive());
        game_flags[TRIGGER] = c.trigger;
        game_flags[SHOWN] = 1;
        // One frame is enough: the interrupted slide is completed at once, its actions included,
        // and in the direction it had, whatever the trigger says now. The trigger counts again
        // only from the next frame.
        bench.step();
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->x, c.x);
        EXPECT_EQ(offset_x(t), 0.0f);
        ASSERT_EQ(bench.draws().size(), 1u);
        EXPECT_NEAR(bench.draws()[0].quad(0)[0].x, c.x, 0.01f);
        EXPECT_EQ(game_flags[OUT_DONE], c.out_done);
        EXPECT_EQ(game_flags[OUT_SECOND], c.out_done);
        EXPECT_EQ(game_flags[BACK_DONE], c.back_done);
        // From where it stands it goes on by the trigger and never drifts off its home.
        for (uint8_t trigger : {0, 1, 0}) {
            game_flags[TRIGGER] = trigger;
            bench.step(10);
            EXPECT_EQ(t->state, trigger ? OFFSET_BLOCK_OUT : OFFSET_BLOCK_HOME);
            EXPECT_EQ(t->x, trigger ? OUT_X : BX);
        }
    }
}

TEST_F(OffsetBlockTest, EndingInTheMiddleOfASlideAppliesThatSlidesEndAction)
{
    // With 12-frame shakes and 15 pixels a frame, frame 1 starts, frames 2 to 13 shake, frame 14
    // is the first sliding one and frame 16 arrives (45 > 30). Frame 29 brings it to rest, so 40
    // is ample.
    const struct {
        const char* name;
        int frames_out, frames_back;  // stepped with the trigger on, then off
        int32_t state;
        uint8_t out_done, back_done;
        bool hidden;  // its conditions fail before it ends
    } cases[] = {
        {"at home", 0, 0, OFFSET_BLOCK_HOME, 0, 0, false},
        {"shaking before the slide out", 1, 0, OFFSET_BLOCK_SHAKING, 1, 0, false},
        {"sliding out", 14, 0, OFFSET_BLOCK_SLIDING_OUT, 1, 0, false},
        {"in the shake after arriving out", 16, 0, OFFSET_BLOCK_SHAKING, 0, 0, false},
        {"shaking before the slide back", 40, 1, OFFSET_BLOCK_SHAKING, 0, 1, false},
        {"sliding back", 40, 14, OFFSET_BLOCK_SLIDING_BACK, 0, 1, false},
        {"hidden at home", 0, 0, OFFSET_BLOCK_HIDDEN, 0, 0, true},
        {"hidden while shaking before the slide out", 1, 0, OFFSET_BLOCK_HIDDEN, 1, 0, true},
        {"hidden while sliding out", 14, 0, OFFSET_BLOCK_HIDDEN, 1, 0, true},
        {"hidden while sliding back", 40, 14, OFFSET_BLOCK_HIDDEN, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        SlideSpec s;
        s.out_shake = s.out_arrived = s.back_shake = s.back_arrived = 300;  // 12 frames each
        s.out[0] = s.out[2] = s.back[0] = s.back[2] = 1500;
        game_flags[SHOWN] = 1;
        Task* t = block(s, {{SHOWN, FLAG_OP_EQ, 1}});
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = 1;
        bench.step(c.frames_out);
        if (c.frames_back > 0) {
            ASSERT_EQ(t->state, OFFSET_BLOCK_OUT);
            // The completed way out has set these, so they are cleared to leave only what the
            // destruction below applies.
            game_flags[OUT_DONE] = game_flags[OUT_SECOND] = 0;
            game_flags[TRIGGER] = 0;
            bench.step(c.frames_back);
        }
        // Hiding replaces the visible state, yet the block must still know which slide it was in:
        // the hidden cases expect the same actions as their visible twins.
        if (c.hidden) {
            game_flags[SHOWN] = 0;
            bench.step(3);
        }
        ASSERT_EQ(t->state, c.state);
        task_kill_with_destroy(t);
        EXPECT_EQ(game_flags[OUT_DONE], c.out_done);
        EXPECT_EQ(game_flags[BACK_DONE], c.back_done);
        EXPECT_EQ(game_flags[OUT_SECOND], 0) << "the second out action only at a full arrival";
        EXPECT_EQ(bench.placement(0)->spawnable, 1) << "its placement stays";
    }
}

TEST_F(OffsetBlockTest, AnArenasDriftCarriesItAndItEndsOffTheScreen)
{
    const struct {
        const char* name;
        float dx, dy;
        // Counts drifting frames only, and the limits are strict: going left, x is exactly -40
        // after 48 frames and the block lives one frame more.
        int frames;  // until it ends: past its width (40) or height (30) off the screen
    } cases[] = {
        {"left", -5, 0, 49},      // 200 - 5n < -40
        {"down", 0, 4, 78},       // 200 + 4n > 480 + 30
        {"right", 12.5f, 0, 39},  // 200 + 12.5n > 640 + 40
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        game_flags[SHOWN] = 1;
        Task* t = block(SlideSpec{}, {{SHOWN, FLAG_OP_EQ, 1}});
        ASSERT_NE(t, nullptr);
        arena_drift = {c.dx, c.dy};
        bench.step(3);
        EXPECT_EQ(t->x, BX + 3 * c.dx);
        EXPECT_EQ(t->y, BY + 3 * c.dy);
        game_flags[SHOWN] = 0;  // hidden, it stays put
        bench.step(2);
        EXPECT_EQ(t->x, BX + 3 * c.dx);
        game_flags[SHOWN] = 1;
        // Three drifting frames are already spent and the two hidden ones did not move it, so
        // c.frames - 3 remain.
        EXPECT_EQ(bench.frames_until_end(t, 200), c.frames - 3);
        EXPECT_EQ(bench.placement(0)->spawnable, 1);
        arena_drift = {};
    }
}

TEST_F(OffsetBlockTest, PicturesComeFromTheKindsTextureOrTheRoomsTiles)
{
    // The bench room's single layer: tile 5, alpha-blended, everywhere.
    const struct {
        const char* name;
        int32_t kind, room;
        const char* file;  // "" for nothing drawn
        size_t quads;
    } cases[] = {
        {"kind 0", 0, 0, "map00_1.png", 1},
        {"kind 1", 1, 0, "map00_1.png", 1},
        {"kind 2", 2, 0, "eveg00.png", 1},
        {"kind 3", 3, 0, "eveg00.png", 1},
        {"tiles of room 0", 4, 0, "map00_1.png", 4},  // 40 x 30 from (20, 40): 2 x 2 tiles
        {"tiles of a room the field lacks", 4, 1, "", 0},
        {"tiles of a negative room", 5, -1, "", 0},
        {"tiles of a room past 255", 4, 256, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart_drawing();
        // The whole layer gets the same tile, so the picture does not depend on which part of the
        // room src selects.
        std::vector<uint16_t> tiles(size_t(bench.room->layer.width) * bench.room->layer.height, 5 | 0x800);
        bench.room->layer.tiles = tiles.data();
        SlideSpec s;
        s.kind = c.kind;
        s.room = c.room;
        Task* t = block(s);
        ASSERT_NE(t, nullptr);
        game_flags[TRIGGER] = 1;
        bench.step(3);  // 10 px out
        ASSERT_EQ(offset_x(t), 10.0f);
        size_t quads = 0;
        for (const BenchDraw& d : bench.draws()) {
            EXPECT_EQ(d.texture, c.file);
            quads += d.quad_count();
        }
        // In the cases without a picture the loop above has no draws to look at, so this count is
        // what proves that nothing was drawn.
        EXPECT_EQ(quads, c.quads);
        if (c.quads > 0) {
            const GpuVertex* q = bench.draws()[0].quad(0);
            EXPECT_NEAR(q[0].x, BX + 10.0f, 0.01f) << "at its offset";
            EXPECT_NEAR(q[0].y, BY, 0.01f);
        }
        // A picture from a texture is one quad, drawn 0.4 pixels short of its 40 x 30 size on each
        // axis. Tiles are drawn as separate quads, so this size does not apply to them.
        if (c.quads == 1) {
            const GpuVertex* q = bench.draws()[0].quad(0);
            EXPECT_NEAR(q[1].x - q[0].x, 39.6f, 0.01f);
            EXPECT_NEAR(q[2].y - q[0].y, 29.6f, 0.01f);
        }
        // The layer only borrows the vector's memory, which is freed at the end of this pass, so
        // the pointer is taken back first.
        bench.room->layer.tiles = nullptr;
    }
}

TEST_F(OffsetBlockTest, TheDepthClassSetsItsDrawDepth)
{
    const struct {
        int32_t k, above_base;
    } cases[] = {{-2, -5}, {0, -1}, {1, 11}, {3, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        restart();
        SlideSpec s;
        s.depth = c.k;
        Task* t = block(s);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->depth, object_depth_base + c.above_base);
        // z takes the low 16 bits of the depth as a signed number, so a depth above 32767 would
        // give a negative z.
        EXPECT_EQ(t->z, float(int16_t(t->depth)));
    }
}

}  // namespace
