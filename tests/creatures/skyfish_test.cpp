// Skyfish: the spawner's period, its limit on the living (none at p2 = 0), its
// waiting while its conditions fail and the full pool; where a flyer starts and
// its heading; its speed and cells in and out of the time stop, the bounce off
// the top and bottom and the end at the sides lowering the count; the blows
// ignored, survived and fatal (the defeat effect, or the puff and the spawner's
// actions each time in the time stop), and the puff's six frames.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/skyfish.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// The spawner runs its launches while the switch flag is 1, and its actions add 1 to the kills
// flag. A test can stop the launches with the one and count the runs of the actions with the
// other.
constexpr uint16_t KILLS_FLAG = 2302, SWITCH_FLAG = 2311;
// Level 1 fixes the numbers the tests use: 8 * 2 * 0.35 = 5.6 px a frame with time running, and
// 0.7 in the time stop.
constexpr int32_t LEVEL = 1, LIFE = 3, DAMAGE = 5, DROP_FLAG = 7;
constexpr float DEG = 3.14159265358979f / 180.0f;

// Flyers come in two ways: from a placed spawner that keeps a count of its living ones, or
// directly, with no parent, when the flight alone is tested.
struct SkyfishTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(SKYFISH_SET, 8, 32, 16, 8, 0, 0);
        // The spawner's condition holds from the start, so a test must clear the flag to make it
        // wait or to stop further launches.
        game_flags[SWITCH_FLAG] = 1;
        game_flags[KILLS_FLAG] = 0;
    }
    Task* spawner(int32_t period, int32_t most)
    {
        return bench.place({.type = 117,
                            .params = {period, 0, most, 1, LEVEL, LIFE, DAMAGE, DROP_FLAG},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = 0,
                            .y = 0});
    }
    // A flyer of its own (no spawner) at the room point.
    Task* flyer(int32_t side, float x = 320, float y = 240, void* parent = nullptr)
    {
        return bench.spawn(6, skyfish_flyer_create,
                           {.ints = {side, 1, LEVEL, LIFE, DAMAGE, DROP_FLAG}, .ptrs = {parent}, .x = x, .y = y});
    }
    static int32_t live(const Task* s) { return s->work[SKYFISH_SPAWNER_WORK_LIVE]; }
    static std::vector<Task*> flyers() { return ObjectBench::made_by(skyfish_flyer_create); }
    void strike(const Task* f, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // A box of 20 by 8 around the flyer's position, out for a single update. Taking it away
        // afterwards keeps it from striking again in later steps.
        weapon(f->x - 10, f->y - 4, 20, 8, damage, attribute);
        bench.step();
        weapons_away();
    }
};

TEST_F(SkyfishTest, OneEveryP0PlusOneFramesUpToP2AliveAndNoneAtP2Zero)
{
    Task* none = spawner(0, 0);
    ASSERT_NE(none, nullptr);
    bench.step(50);
    EXPECT_EQ(count(skyfish_flyer_create), 0u) << "p2 = 0 launches nothing";
    // Removed before the next spawner is placed, so that the counts below belong to one spawner.
    task_kill(none);

    Task* s = spawner(29, 2);
    // With a period of 29, nothing comes in 29 updates and the first flyer on the 30th.
    bench.step(29);
    EXPECT_EQ(count(skyfish_flyer_create), 0u);
    bench.step();
    EXPECT_EQ(live(s), 1);
    for (Task* f : flyers())
        f->floats[SKYFISH_FLOAT_DX] = 0.0f;  // they stay on the screen
    bench.step(30);
    EXPECT_EQ(live(s), 2);
    for (Task* f : flyers())
        f->floats[SKYFISH_FLOAT_DX] = 0.0f;
    // More than three periods, so a limit that failed to hold would show as further flyers.
    bench.step(100);
    EXPECT_EQ(count(skyfish_flyer_create), 2u) << "held at two";
    // One leaves the screen: its destroy frees a place, filled 30 frames later.
    flyers()[0]->x = -5;
    bench.step();
    EXPECT_EQ(live(s), 1);
    EXPECT_EQ(flag(KILLS_FLAG), 0) << "leaving runs no actions";
    // The time spent at the limit is not saved up: the full 30 updates are counted from when the
    // place came free.
    bench.step(29);
    EXPECT_EQ(live(s), 1);
    bench.step();
    EXPECT_EQ(live(s), 2);
}

TEST_F(SkyfishTest, FailingConditionsMakeItWaitAndAFullPoolCountsNothing)
{
    // A period of 0 would launch on every update, so an empty screen after five of them is due to
    // the condition.
    Task* s = spawner(0, 5);
    game_flags[SWITCH_FLAG] = 0;
    bench.step(5);
    EXPECT_EQ(s->state, SKYFISH_SPAWNER_WAITING);
    EXPECT_EQ(count(skyfish_flyer_create), 0u);
    game_flags[SWITCH_FLAG] = 1;
    // This update only changes the state and launches nothing. The count is still 0 when the pool
    // is filled next.
    bench.step();
    EXPECT_EQ(s->state, SKYFISH_SPAWNER_RUNNING);
    // With no slot left the creation fails. Were such a launch counted, no flyer's end would ever
    // lower the count again and the spawner would reach its limit for good.
    ObjectBench::fill_screen_slots();
    bench.step(3);
    EXPECT_EQ(live(s), 0) << "only flyers really made are counted";
}

TEST_F(SkyfishTest, AFlyerStartsAtASideAndARoomHeightWithItsHeading)
{
    // A view away from the room's origin shows that the start is measured across the view, while
    // the height is a room height.
    bench.scroll_to(640, 480);
    const struct {
        int side_draw;
        float x;
        int32_t side;
    } cases[] = {{1, 640 + 40, 1}, {2, 640 + 40, 1}, {7, 640 + 40, 1}, {0, 640 + 640, 0}, {3, 640 + 640, 0},
                 {9, 640 + 640, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("r = " + std::to_string(c.side_draw));
        Task* s = spawner(0, 1);
        // Seeded after the spawner is placed, so that the side is decided by the chosen draw.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.side_draw)));
        bench.step();
        ASSERT_EQ(count(skyfish_flyer_create), 1u);
        Task* f = flyers()[0];
        EXPECT_EQ(f->ints[0], c.side);
        EXPECT_EQ((f->orient & CREATURE_MIRROR) != 0, c.side == 1);
        // It started at x and a room height of 20..460 above the view scrolled
        // down a screen, and its first update pulled it to the view's top edge.
        EXPECT_NEAR(f->x, c.x + f->floats[SKYFISH_FLOAT_DX] * 8 * (LEVEL + 1) * 0.35f, 1e-3f);
        EXPECT_FLOAT_EQ(f->y, 480.0f);
        // The flyer goes first, while its spawner still exists, because its end lowers the
        // spawner's count.
        task_kill(f);
        task_kill(s);
    }

    // Flying right, the heading is 350 + 2 * r, less 360 once it exceeds 360: r 5 stays at 360 and
    // r 6 gives 362 - 360 = 2. Flying left it is 190 - 2 * r, so r 10 gives 170. Both stay within
    // 10 degrees of level.
    const struct {
        int32_t side;
        int r;
        int32_t heading;
    } headings[] = {{1, 0, 350}, {1, 5, 360}, {1, 6, 2}, {1, 10, 10}, {0, 0, 190}, {0, 10, 170}};
    for (const auto& c : headings) {
        SCOPED_TRACE("side " + std::to_string(c.side) + ", r = " + std::to_string(c.r));
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(11, c.r)));
        Task* f = flyer(c.side, 900, 600);
        EXPECT_EQ(f->work[SKYFISH_WORK_HEADING], c.heading);
        EXPECT_FLOAT_EQ(f->floats[SKYFISH_FLOAT_DX], std::cos(float(c.heading) * DEG));
        EXPECT_FLOAT_EQ(f->floats[SKYFISH_FLOAT_DY], std::sin(float(c.heading) * DEG));
        task_kill(f);
    }
}

TEST_F(SkyfishTest, TheTimeStopSlowsItToAnEighthShowsCells0To3AndTakesItsContactBox)
{
    // A cell lasts 5 - 1 + 1 = 5 frames with time running and 8 * 4 + 1 = 33 in the time stop. In
    // the time stop the flyer can still be struck but no longer hurts by contact.
    const struct {
        bool stopped;
        float speed;
        int frames_a_cell;
        uint16_t first_cell;
        size_t contact_boxes;
    } cases[] = {{false, 8 * (LEVEL + 1) * 0.35f, 5 - LEVEL + 1, 4, 1},
                 {true, (LEVEL + 1) * 0.35f, 8 * (5 - LEVEL) + 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopped ? "time stop" : "running");
        time_stop(c.stopped);
        Task* f = flyer(1);
        const float x = f->x, y = f->y;
        bench.step();
        EXPECT_NEAR(f->x - x, f->floats[SKYFISH_FLOAT_DX] * c.speed, 1e-4f);
        EXPECT_NEAR(f->y - y, f->floats[SKYFISH_FLOAT_DY] * c.speed, 1e-4f);
        // The update that measured the speed has already used one frame of the cell, so it is
        // added back.
        EXPECT_EQ(frames_in_cell(f) + 1, c.frames_a_cell);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, f, f), 1u);
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, f, f), c.contact_boxes);
        task_kill(f);
    }
    time_stop(false);
}

TEST_F(SkyfishTest, ItBouncesOffTheTopAndBottomAndEndsAtTheSides)
{
    // One step of 5.6 px would overshoot: 1 - 5.6 is -4.6 and 479 + 5.6 is 484.6. The flyer is set
    // on the edge itself, 0 or 480, and its vertical direction is reversed.
    const struct {
        const char* name;
        float y, dy;
        float y_after;
    } cases[] = {{"above the top", 1, -1, 0}, {"below the bottom", 479, 1, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* f = flyer(1, 320, c.y);
        f->floats[SKYFISH_FLOAT_DX] = 0.0f;
        f->floats[SKYFISH_FLOAT_DY] = c.dy;
        bench.step();
        EXPECT_FLOAT_EQ(f->y, c.y_after);
        EXPECT_FLOAT_EQ(f->floats[SKYFISH_FLOAT_DY], -c.dy);
        task_kill(f);
    }
    Task* f = flyer(1, 630, 240);
    f->floats[SKYFISH_FLOAT_DX] = 1.0f;
    f->floats[SKYFISH_FLOAT_DY] = 0.0f;
    // From 630 the steps reach 635.6 and then 641.2.
    EXPECT_EQ(frames_until_end(f, 10), 2) << "5.6 px a frame: past 640 on the second";
}

TEST_F(SkyfishTest, BlowsIgnoredSurvivedAndFatalCountItsDefeatOnce)
{
    Task* s = spawner(0, 3);
    bench.step();
    ASSERT_EQ(live(s), 1);
    game_flags[SWITCH_FLAG] = 0;  // no more launches
    Task* f = flyers()[0];
    // Held still so that the weapon box, placed around its position, meets it on each strike.
    f->floats[SKYFISH_FLOAT_DX] = 0.0f;
    f->floats[SKYFISH_FLOAT_DY] = 0.0f;
    bench.sounds.clear();
    strike(f, 2, BENCH_ATTR_BLOCK);
    EXPECT_EQ(f->life, LIFE) << "a block's blow counts for nothing";
    EXPECT_EQ(colour(f)[0], 0) << "and does not flash it";
    strike(f, 2);
    EXPECT_EQ(f->life, LIFE - 2);
    EXPECT_EQ(sound_count(21), 1);
    // A reference that can tell whether this very task still lives, which the bare pointer cannot
    // do once the record is freed or reused.
    const TaskRef held(f);
    bench.sounds.clear();
    // A life of 1 is left from 3 - 2, so this blow of 2 is fatal.
    strike(f, 2);
    EXPECT_EQ(f->state, SKYFISH_DYING);
    EXPECT_EQ(sound_count(21), 0) << "no hurt sound on the killing blow";
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    EXPECT_EQ(count(skyfish_puff_create), 0u);
    EXPECT_EQ(live(s), 0) << "lowered at the defeat";
    EXPECT_EQ(flag(KILLS_FLAG), 0) << "actions only in the time stop";
    // The count is already 0 after the defeat, so it is raised by hand. A second lowering when the
    // flyer's task ends would then show as 0.
    s->work[SKYFISH_SPAWNER_WORK_LIVE] = 1;  // as if another flew
    bench.step(30);
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(live(s), 1) << "its destroy does not count it again";
}

TEST_F(SkyfishTest, InTheTimeStopEachDefeatLeavesAPuffAndRunsTheActions)
{
    Task* s = spawner(0, 2);
    // The actions run in the time stop are the placement's own, so its spawnable value is kept to
    // show that running them does not use the placement up.
    const uint8_t spawnable = bench.placement(0)->spawnable;
    bench.step(2);
    ASSERT_EQ(live(s), 2);
    // Switched off so that a place freed by the first defeat is not filled before the second
    // strike.
    game_flags[SWITCH_FLAG] = 0;
    time_stop(true);
    for (Task* f : flyers()) {
        f->floats[SKYFISH_FLOAT_DX] = 0.0f;
        f->floats[SKYFISH_FLOAT_DY] = 0.0f;
    }
    int n = 0;
    for (Task* f : flyers()) {
        bench.sounds.clear();
        strike(f, LIFE);
        n++;
        EXPECT_EQ(f->state, SKYFISH_DYING);
        // Each defeat adds 1, so the flag reads 1 and then 2, although both flyers share one
        // spawner.
        EXPECT_EQ(flag(KILLS_FLAG), n) << "the spawner's actions each time";
        EXPECT_EQ(sound_count(8), 1);
        EXPECT_EQ(sound_count(21), 0);
    }
    EXPECT_EQ(live(s), 0);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    EXPECT_EQ(count(skyfish_puff_create), 2u);
    EXPECT_EQ(bench.placement(0)->spawnable, spawnable) << "the placement is left as it was";
    time_stop(false);
}

struct SkyfishDrawTest : SkyfishTest {
    // Set in the constructor because the test framework builds the fixture before it calls SetUp,
    // where the setting has to be known already.
    SkyfishDrawTest() { with_device = true; }
};

TEST_F(SkyfishDrawTest, AFlyerDrawsCells4To7AdditivelyAndCells0To3InTheTimeStop)
{
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "time stop" : "running");
        time_stop(stopped);
        // Side 0 is drawn unmirrored, so the first corner's u is taken as the left edge of the
        // cell.
        Task* f = flyer(0);
        bench.step();
        const std::vector<const BenchDraw*> draws = sheet_draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->blend, 4);
        const GpuVertex* q = draws[0]->quad(0);
        EXPECT_NEAR(q[0].x, f->x - 16.0f, 1.0f) << "whole pixels";
        EXPECT_NEAR(q[0].y, f->y - 7.0f, 1.0f);
        // Cells of 32 texels in a row: cell 0 starts at u 0, cell 4 at 128 texels.
        const float u = q[0].u;
        task_kill(f);
        // The limit of 0.1 separates cell 0, which starts at 0, from cell 4 further along the
        // sheet.
        EXPECT_EQ(u > 0.1f, !stopped) << u;
    }
    time_stop(false);
}

TEST_F(SkyfishDrawTest, ThePuffShowsSixFramesOfTheEffectSheetOver24Updates)
{
    Task* p = bench.spawn(6, skyfish_puff_create, {.ints = {TEST_FRONT_DEPTH}, .x = 200, .y = 100});
    EXPECT_EQ(sound_count(8), 1);
    std::vector<float> lefts;
    const int lived = bench.frames_until_end(p, 40, [&](int) {
        // Picks the puff's draws out of the frame by sheet, blend and a single quad, and notes the
        // left edge of the window each time.
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "01effect.png" && d.blend == 4 && d.quad_count() == 1) {
                lefts.push_back(d.quad(0)[0].u);
                EXPECT_NEAR(d.quad(0)[0].x, 170.0f, 0.01f);
                EXPECT_NEAR(d.quad(0)[1].x - d.quad(0)[0].x, 59.6f, 0.01f);
            }
    });
    EXPECT_EQ(lived, 24);
    // One fewer than the 24 updates, because nothing is drawn on the one that ends it.
    ASSERT_EQ(lefts.size(), 23u);
    EXPECT_LT(lefts[0], lefts[3]) << "the window moves on every 4th update";
    // The first three draws share a window and the fourth has moved on. With 4 updates a window,
    // six windows make the 24.
    EXPECT_EQ(lefts[2], lefts[0]);
}

}  // namespace
