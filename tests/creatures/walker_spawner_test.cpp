// The walker spawner and its figures: the walking figure's release only on
// screen, its fade-in, walk and arrival at the edge zone or a wall that spends
// the spawner; a figure lost with its screen is replaced; the timed faller's
// first release and pace, its walk to the ledge, pause, jump, fall and landing
// below the room's second screen with a splash only when seen, its sink and its
// end, feeding the chi-you rows while unseen; a faller with no floor ends below
// the room; the splash's settling scan, its cells and offsets and its fade.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/chi_you_row.h"
#include "creatures/pattern.h"
#include "creatures/walker_spawner.h"
#include "creatures_env.h"
#include "world/flags.h"
#include "world/world.h"

namespace {

constexpr uint16_t SWITCH_FLAG = 2690, DONE_FLAG = 2691;
constexpr float STAND_Y = 400.0f;  // the 40 x 40 figure on the floor at 440

struct WalkerSpawnerTest : CreatureTest {
    void SetUp() override
    {
        room_rows = 144;  // three screens tall: a faller lands only below 960
        CreatureTest::SetUp();
        bench.anim_grid(SISTER_SET, 16, 40, 40, 16, 0, 0);
        game_flags[SWITCH_FLAG] = 1;
    }
    Task* spawner(int32_t right, int32_t variant, float x, float y = STAND_Y)
    {
        return bench.place({.type = 95,
                            .params = {right, variant},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .actions = {{DONE_FLAG, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    static std::vector<Task*> walkers() { return ObjectBench::made_by(sister_walker_create); }
    static std::vector<Task*> fallers() { return ObjectBench::made_by(sister_faller_create); }
};

TEST_F(WalkerSpawnerTest, AWalkerFadesInWalksToItsEdgeAndSpendsTheSpawner)
{
    struct Case {
        int32_t right;
        float x;
        int walk_frames;  // walking updates before the arrival
    };
    // Right: x + 0.75 per update (the fade's too) must pass screen x 550; left: under 50.
    for (const Case& c : {Case{1, 500.0f, 16}, Case{0, 120.0f, 43}, Case{1, 600.0f, 1}, Case{0, 30.0f, 1}}) {
        SCOPED_TRACE(c.x);
        bench.stop();
        SetUp();
        Task* s = spawner(c.right, 0, c.x);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->draw_fn, nullptr);
        EXPECT_EQ(s->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
        bench.step();
        ASSERT_EQ(walkers().size(), 1u);
        Task* w = walkers()[0];
        EXPECT_EQ(w->ints[0], c.right);
        EXPECT_EQ(w->orient, c.right ? CREATURE_MIRROR : 0);
        EXPECT_EQ(w->after_hit_fn, nullptr);
        EXPECT_EQ(w->post_update_fn, nullptr);
        EXPECT_EQ(sounds_at(166, 50.0f), 1);
        const int faded = until_state(w, SISTER_WALKING_OUT, 100);
        EXPECT_EQ(colour(w)[3], 255);
        EXPECT_EQ(until_state(w, SISTER_FADING_OUT, 100), c.walk_frames);
        EXPECT_EQ(s->life, 0);
        EXPECT_EQ(sounds_at(166, -25.0f), 1);
        EXPECT_EQ(frames_until_end(w), 51) << "the fade out by 5";
        EXPECT_EQ(flag(DONE_FLAG), 0);
        bench.step(2);
        EXPECT_EQ(flag(DONE_FLAG), 1) << "the spawner ended with life 0: its actions ran";
        EXPECT_TRUE(walkers().empty());
        EXPECT_GT(faded, 40);
    }
}

TEST_F(WalkerSpawnerTest, AWallAheadIsAnArrival)
{
    fill(30, 30, 34, 44);  // a wall from x 300
    Task* s = spawner(1, 0, 200.0f);
    bench.step();
    Task* w = walkers().at(0);
    ASSERT_GT(until_state(w, SISTER_FADING_OUT, 200), 0);
    EXPECT_LT(creature_screen_x(w), 550.0f);
    EXPECT_GT(w->x + 40.0f + 50.0f, 300.0f) << "the 50 px box ahead reaches the wall";
    EXPECT_EQ(s->life, 0);
}

TEST_F(WalkerSpawnerTest, OnlyOnScreenIsAFigureReleasedAndOneLostWithItsScreenIsReplaced)
{
    Task* s = spawner(1, 0, 300.0f, 400.0f + 480.0f);  // on the screen below
    bench.step(5);
    EXPECT_TRUE(walkers().empty());
    bench.scroll_to(0.0f, 480.0f);
    bench.step();
    ASSERT_EQ(walkers().size(), 1u);
    const TaskRef first(walkers()[0]);
    bench.step(10);
    cur_screen = 1;  // the view went to another screen
    bench.step();
    EXPECT_FALSE(first.alive());
    EXPECT_EQ(s->life, 1);
    bench.step(2);
    ASSERT_EQ(walkers().size(), 1u) << "replaced while the spawner is on screen";
    EXPECT_NE(walkers()[0], first.get());
    EXPECT_EQ(walkers()[0]->ints[3], 1);
    game_flags[SWITCH_FLAG] = 0;
    EXPECT_EQ(frames_until_end(s, 3), 1) << "its conditions fail: it ends";
    EXPECT_EQ(flag(DONE_FLAG), 0);
}

TEST_F(WalkerSpawnerTest, AFullPoolGivesNoFigureAndTheSpawnerAsksAgain)
{
    ObjectBench::fill_screen_slots(1);
    Task* s = spawner(1, 0, 300.0f);
    ASSERT_NE(s, nullptr);
    bench.step(3);
    EXPECT_TRUE(walkers().empty());
    EXPECT_EQ(s->life, 1);
    EXPECT_GE(bench.sound_ids().size(), 2u) << "released every other frame and asked again";
}

TEST_F(WalkerSpawnerTest, TheFallerComesFirstAfter201To401FramesThenEvery1001)
{
    struct Case {
        int draw;  // rng_below(101)
        int first;
    };
    for (const Case& c : {Case{0, 401}, Case{100, 201}, Case{50, 301}}) {
        SCOPED_TRACE(c.draw);
        bench.stop();
        SetUp();
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, c.draw)));
        Task* s = spawner(0, 1, 300.0f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->update_fn, sister_walker_spawner_timed_update);
        bench.step(c.first - 1);
        EXPECT_TRUE(fallers().empty());
        bench.step();
        ASSERT_EQ(fallers().size(), 1u);
        EXPECT_EQ(fallers()[0]->destroy_fn, nullptr);
        EXPECT_EQ(fallers()[0]->view, s->view);
        bench.step(1000);
        EXPECT_EQ(fallers().size(), 1u);
        bench.step();
        EXPECT_EQ(fallers().size(), 2u) << "every 1001 frames, whether or not one is out";
    }
    game_flags[SWITCH_FLAG] = 0;
    Task* s = bench.placed(0);
    EXPECT_EQ(frames_until_end(s, 3), 2) << "ends one frame after its conditions fail";
    EXPECT_EQ(flag(DONE_FLAG), 0) << "with life 1: no actions";
}

struct FallerTest : WalkerSpawnerTest {
    // A ledge of the first screen ending at x 400, the landing floor at 1300.
    void SetUp() override
    {
        WalkerSpawnerTest::SetUp();
        std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
        fill(0, 44, 40, 48);
        fill(0, 130, 128, 144);
    }
    Task* faller(int32_t right, float x)
    {
        return bench.create(16, sister_faller_create, {.ints = {right, cur_field, cur_room}, .x = x, .y = STAND_Y});
    }
};

TEST_F(FallerTest, ItWalksToTheLedgePausesJumpsFallsAndSplashesWhereSeen)
{
    Task* f = faller(1, 300.0f);
    // Walking right at 0.5: its front point x + 20 leaves the ledge at 400.
    const int walked = until_state(f, SISTER_FALLER_PAUSING, 400);
    EXPECT_EQ(walked, 160);
    EXPECT_EQ(f->x, 380.0f);
    EXPECT_EQ(f->anim_seq, 3);
    EXPECT_EQ(until_state(f, SISTER_FALLER_JUMPING), 31);
    EXPECT_EQ(f->x, 390.0f);
    EXPECT_EQ(f->y, STAND_Y + 2.0f);
    // Six sub-steps of 6 frames, the fifth of 4; 5 px each.
    const int jumped = until_state(f, SISTER_FALLER_FALLING, 100);
    EXPECT_EQ(jumped, 34);
    EXPECT_EQ(f->x, 420.0f);
    EXPECT_EQ(f->y, STAND_Y + 2.0f + 4.0f);
    EXPECT_EQ(f->anim_seq, 7);
    EXPECT_EQ(f->floats[SISTER_FLOAT_DX], -5.0f);
    EXPECT_EQ(f->floats[SISTER_FLOAT_FALL], 0.5f);
    bench.scroll_to(0.0f, 960.0f);  // the landing is seen
    ASSERT_GT(until_state(f, SISTER_FALLER_SINKING, 2000), 0);
    EXPECT_GT(f->y, 960.0f);
    EXPECT_GE(f->y + 60.0f, 1300.0f);
    EXPECT_LE(f->floats[SISTER_FLOAT_FALL], 2.0f);
    EXPECT_EQ(sounds_at(73, -175.0f), 1);
    Task* splash = only(sister_splash_create);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->x, f->x + 20.0f);
    EXPECT_EQ(splash->depth, TEST_FRONT_DEPTH);
    // The sink: alpha 255 down by 15, then unseen it feeds the rows as it sinks.
    bench.step(17);
    EXPECT_EQ(colour(f)[3], 0);
    EXPECT_EQ(f->queue_draw_fn, sister_faller_feed_rows);
    EXPECT_GT(frames_until_end(f, 2000), 0) << "ends once sunk below the screen";
}

TEST_F(FallerTest, ALandingOffScreenMakesNoSplashAndNoFloorEndsBelowTheRoom)
{
    Task* f = faller(1, 300.0f);
    ASSERT_GT(until_state(f, SISTER_FALLER_SINKING, 3000), 0) << "landed on the bottom floor";
    EXPECT_EQ(count(sister_splash_create), 0u) << "the view stayed on the first screen";
    EXPECT_GT(frames_until_end(f), 0) << "invisible off screen: it ends";

    fill(0, 130, 128, 144, 0);  // no floor below
    Task* g = faller(1, 300.0f);
    float last_y = 0.0f;
    ASSERT_GT(bench.frames_until_end(g, 3000, [&](int) { last_y = g->y; }), 0);
    EXPECT_GT(last_y, 1438.0f) << "fell on to the room's bottom at 1440";
    EXPECT_LE(last_y, 1440.0f);
}

TEST_F(FallerTest, UnseenWhileItSinksItFeedsEveryRowWhoseBoxIsOutThisFrame)
{
    Task* rows[2];
    for (int i = 0; i < 2; i++) {
        rows[i] = bench.spawn(16, chi_you_row_create, {.ints = {1}, .x = 100.0f + 320.0f * float(i), .y = 50.0f});
        ASSERT_NE(rows[i], nullptr);
    }
    for (Task* p : ObjectBench::made_by(chi_you_row_part_create))
        p->work[CHI_YOU_ROW_PART_WORK_TIMER] = 100000;  // no part spends the budget
    Task* f = faller(1, 300.0f);
    f->state = SISTER_FALLER_SINKING;  // sunk out of sight: its alpha is 0
    f->floats[SISTER_FLOAT_FALL] = 2.0f;
    bench.step();
    EXPECT_EQ(f->queue_draw_fn, sister_faller_feed_rows);
    EXPECT_EQ(rows[0]->work[CHI_YOU_ROW_WORK_DROPS], 32 + 32) << "fed in the frame it turned unseen";
    EXPECT_EQ(rows[1]->work[CHI_YOU_ROW_WORK_DROPS], 32 + 32);
    rows[1]->post_update_fn = nullptr;  // its box missing: it is not found
    bench.step(2);
    EXPECT_EQ(rows[0]->work[CHI_YOU_ROW_WORK_DROPS], 32 + 3 * 32);
    EXPECT_EQ(rows[1]->work[CHI_YOU_ROW_WORK_DROPS], 32 + 32);
}

TEST_F(FallerTest, AFallerEndsWhenTheRoomChanges)
{
    Task* f = faller(1, 300.0f);
    bench.step(3);
    cur_screen = 2;  // the screen alone does not count
    bench.step();
    EXPECT_TRUE(TaskRef(f).alive());
    cur_room = uint8_t(cur_room + 1);
    EXPECT_EQ(frames_until_end(f, 3), 1);
}

TEST_F(WalkerSpawnerTest, TheSplashSettlesOnTheFloorShowsSixCellsAndFades)
{
    bench.scroll_to(0.0f, 0.0f);
    creature_spawn_at(200.0f, 405.0f);
    Task* s = bench.spawn(16, sister_splash_create, {.x = 200.0f, .y = 405.0f});
    bench.step();
    EXPECT_EQ(s->y, FLOOR_Y) << "down to the first solid cell's top";
    struct Step {
        uint16_t cell;
        float dx, dy;
    };
    const Step steps[] = {{1, -24, -44}, {2, -27, -60}, {3, -28, -60}, {4, -25, -60}, {5, -26, -20}};
    for (const Step& st : steps) {
        bench.step(4);
        EXPECT_EQ(s->anim_seq, st.cell);
        EXPECT_EQ(s->floats[SISTER_FLOAT_DX], st.dx);
        EXPECT_EQ(s->floats[SISTER_FLOAT_DY], st.dy);
    }
    bench.step(4);
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(s->anim_seq, 5) << "the last cell stays through the fade";
    EXPECT_EQ(frames_until_end(s), 17);
}

TEST_F(WalkerSpawnerTest, FiguresDrawAdditivelyOnlyNearTheScreen)
{
    bench.stop();
    with_device = true;
    SetUp();
    Task* f = bench.create(16, sister_faller_create, {.ints = {1, cur_field, cur_room}, .x = 300.0f, .y = STAND_Y});
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    EXPECT_EQ(bench.draws()[0].blend, 4);
    f->x = 630.0f;  // its point x + 20 past 640
    bench.step();
    EXPECT_TRUE(bench.draws().empty());
}

}  // namespace
