// Guardian 5's arena controller: the scene's layers, the stamped flight area, the
// ride's two ends, the scene's speed and drift, and the victory with its sweep,
// mark, banner and last wall.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "guardians/guardian5_fixture.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "player/player_action.h"
#include "render/fade.h"
#include "support/demo/guardian8.h"
#include "world/bg.h"
#include "world/bossroom_state.h"
#include "world/coll.h"

namespace {

struct Guardian5ArenaTest : Guardian5Test {};

BgLayerSet* scene_of(Task* a)
{
    return static_cast<BgLayerSet*>(a->ptrs[GUARDIAN5_ARENA_PTR_SCENE]);
}

TEST_F(Guardian5ArenaTest, CreationBuildsTheLayersMakesTheBodyAndSetsTheFlag)
{
    Task* a = arena();
    EXPECT_EQ(a->depth, DEPTH_BASE + 8);
    EXPECT_EQ(a->layer, 20);
    EXPECT_EQ(a->life, 1);
    EXPECT_EQ(game_flags[2921], 1);
    ASSERT_NE(body(a), nullptr);
    EXPECT_EQ(body(a)->list, 17);
    EXPECT_EQ(body(a)->state, GUARDIAN5_FAR_OFF);
    EXPECT_EQ(flag_words[2] & 0x4000u, 0u) << "no bit before the first update";

    const struct {
        int32_t room, depth;
        float factor;
        uint8_t repeat;
        float x;
    } expected[8] = {
        {8, DEPTH_BASE - 25, 0.0f, 0, 0.0f},   {3, DEPTH_BASE - 23, 0.4f, 1, 0.0f},
        {2, DEPTH_BASE - 19, 0.6f, 1, 640.0f}, {1, DEPTH_BASE - 11, 0.8f, 1, 640.0f},
        {4, FRONT_DEPTH, 1.0f, 1, 0.0f},       {5, DEPTH_BASE - 19, 0.6f, 0, 0.0f},
        {6, DEPTH_BASE - 13, 0.8f, 0, 0.0f},   {7, DEPTH_BASE - 11, 0.8f, 0, 0.0f},
    };
    // Among the depths given from DEPTH_BASE the factor grows with the depth: 0 at -25, 0.4 at
    // -23, 0.6 at -19 and 0.8 at -13 and -11. The vertical factors are all 0, since this scene
    // moves sideways only.
    BgLayerSet* set = scene_of(a);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->layer_count, 8);
    EXPECT_EQ(set->vertical, 0);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        const BgLayer& l = set->layers[i];
        EXPECT_EQ(l.room, expected[i].room);
        EXPECT_FLOAT_EQ(l.factor_x, expected[i].factor);
        EXPECT_FLOAT_EQ(l.factor_y, 0.0f);
        EXPECT_EQ(l.repeat, expected[i].repeat);
        EXPECT_FLOAT_EQ(l.copies[0].x, expected[i].x);
        ASSERT_NE(l.task, nullptr);
        EXPECT_EQ(l.task->depth, expected[i].depth);
        EXPECT_EQ(l.colour[3], 255);
    }
}

TEST_F(Guardian5ArenaTest, OnlyTheStampedCellsAreFeltAndTheSceneWaitsForTheStartFlag)
{
    // The room's own cell in the middle of the flight area is not felt.
    bench.room->cells[size_t(20) * size_t(bench.room->columns) + 20] = 0x80;
    Task* a = arena();
    bench.step();
    EXPECT_NE(flag_words[2] & 0x4000u, 0u);
    EXPECT_EQ(a->state, GUARDIAN5_ARENA_WAIT);
    ASSERT_NE(action(a), nullptr);
    EXPECT_EQ(action(a)->ints[0], ACTION_MODE_RIDE);
    EXPECT_EQ(coll_cell_at(300.0f, 20.0f), 0x80) << "stamped above y 40";
    EXPECT_EQ(coll_cell_at(300.0f, 450.0f), 0x80) << "stamped below y 440";
    // With cells of 10 units, the room's cell at column 20, row 20 covers this point, yet it reads
    // as open: while the stamp is in force the room's own cells do not count here.
    EXPECT_EQ(coll_cell_at(205.0f, 205.0f), 0) << "a cell the stamp did not write is open";

    // No drift and no scroll before the start.
    arena_drift = {1.5f, 2.5f};
    // The drift was given odd values by hand, so thirty frames without a change show that the
    // waiting arena does not write it.
    bench.step(30);
    EXPECT_EQ(body(a)->state, GUARDIAN5_FAR_OFF);
    EXPECT_FLOAT_EQ(arena_drift.x, 1.5f);
    EXPECT_FLOAT_EQ(arena_drift.y, 2.5f);
    EXPECT_FLOAT_EQ(scene_of(a)->speed_x, 0.0f);

    // A start flag of 2 starts the opening.
    game_flags[2033] = 2;
    // The arena and the body both leave their waiting states in the step that sees the flag; the
    // action starts by the step after.
    bench.step();
    EXPECT_EQ(body(a)->state, GUARDIAN5_LEFT_BEHIND);
    EXPECT_EQ(a->state, GUARDIAN5_ARENA_RIDE);
    bench.step();
    EXPECT_EQ(action(a)->state, 1) << "the ride begins";

    // The destroy clears what the stamp wrote.
    a->update_fn = [](Task*) { return false; };
    // An update that returns false ends the task, and its destroy runs within this step. The grid
    // and the flag word are shared, so marks left there would outlive the arena.
    bench.step();
    EXPECT_EQ(coll_dyngrid_cell(30, 1), 0);
    EXPECT_EQ(flag_words[2] & 0x4000u, 0u);
}

TEST_F(Guardian5ArenaTest, TheRideDriftsAtEightTenthsAndTheFightAtTheFullSpeed)
{
    Task* a = arena();
    bench.step();
    game_flags[2033] = 1;
    ASSERT_TRUE(run_until([&] { return action(a)->state == 1; }));
    hold(action(a));
    // The arena reads the action's state as the ride's progress, so the tests write it by hand: 3
    // starts the speed-up, 6 is the carrying back and 8 the good end.
    action(a)->state = 3;
    bench.step();
    ASSERT_EQ(a->state, GUARDIAN5_ARENA_SPEED_UP);
    EXPECT_FLOAT_EQ(a->floats[GUARDIAN5_ARENA_FLOAT_SPEED], 0.0f);
    float speed = 0.0f;
    for (int f = 0; f < 20; f++) {
        bench.step();
        // Each frame closes 4.5 % of the gap to 30: the speed is 1.35 first, then 1.35 + 28.65 x
        // 0.045 = 2.639, and it nears 30 without passing it. At 1.35 the drift is -1.08, while the
        // scene and arena_drift_alt take the full -1.35.
        speed += (30.0f - speed) * 0.045f;
        ASSERT_FLOAT_EQ(a->floats[GUARDIAN5_ARENA_FLOAT_SPEED], speed);
        EXPECT_FLOAT_EQ(arena_drift.x, -0.8f * speed);
        EXPECT_FLOAT_EQ(arena_drift.y, 0.0f);
        EXPECT_FLOAT_EQ(arena_drift_alt, -speed);
        EXPECT_FLOAT_EQ(scene_of(a)->speed_x, -speed);
    }

    // The good end: free flight, and the scene slows to 20.
    flag_words[2] |= 0x1000u;
    // The flags and the mask are first set against their expected values, so the checks below
    // prove that the good end itself changes them.
    flag_words[1] |= 0x800000u | 0x100u;
    input_lock_mask = 0;
    // Kept because action(a) is null after the next step.
    Task* ride = action(a);
    ride->state = 8;
    bench.step();
    EXPECT_EQ(a->state, GUARDIAN5_ARENA_SLOW_DOWN);
    EXPECT_EQ(flag_words[2] & 0x1000u, 0u);
    EXPECT_EQ(flag_words[1] & (0x800000u | 0x100u), 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(action(a), nullptr);
    EXPECT_GE(ride->state, 10) << "the ride ends";
    EXPECT_FLOAT_EQ(arena_drift_alt, 0.0f);
    ASSERT_TRUE(run_until([&] { return a->state == GUARDIAN5_ARENA_FIGHT; }));
    EXPECT_FLOAT_EQ(a->floats[GUARDIAN5_ARENA_FLOAT_SPEED], 20.0f);
    bench.step();
    EXPECT_FLOAT_EQ(arena_drift.x, -20.0f);
    EXPECT_FLOAT_EQ(scene_of(a)->speed_x, -20.0f);
}

TEST_F(Guardian5ArenaTest, ARideCarriedBackFadesAndLeavesUnbeatenWhileTheBodyFlees)
{
    Task* a = arena();
    bench.step();
    game_flags[2033] = 1;
    ASSERT_TRUE(run_until([&] { return action(a)->state == 1; }));
    hold(action(a));
    action(a)->state = 3;
    // The opening is played through first, so that the body flees from its wait for the ride.
    ASSERT_TRUE(run_until([&] { return body(a)->state == GUARDIAN5_WAIT_RIDE; }, 1500));
    action(a)->state = 6;
    bench.step();
    EXPECT_EQ(a->state, GUARDIAN5_ARENA_CARRIED_BACK);
    EXPECT_NE(flag_words[0] & 0x2000000u, 0u) << "the fade runs";
    // Fetched while the arena still runs, since the body is checked after the arena has ended.
    Task* b = body(a);
    bench.step();
    EXPECT_EQ(b->state, GUARDIAN5_FLEE);
    ASSERT_TRUE(run_until([&] { return !a->active; }, 400));
    EXPECT_EQ(a->life, 1) << "the exit of an unbeaten guardian";
    EXPECT_FALSE(b->active) << "the body went with its arena, or fled past 960";
    EXPECT_FLOAT_EQ(arena_drift.x, 0.0f);
}

TEST_F(Guardian5ArenaTest, TheVictorySweepsMarksShowsTheBannerSendsAWallAndFades)
{
    Task* a = fight();
    Task* b = body(a);
    // The wreck has bounced off the left edge: the body ends and starts the victory.
    b->update_fn = [](Task*) { return false; };
    // The body ends in this step. Clearing the sounds after it makes the entries read below those
    // of the victory's first frame.
    bench.step();
    bench.sounds.clear();
    a->state = GUARDIAN5_ARENA_VICTORY;
    bench.step();
    EXPECT_EQ(a->life, 0);
    EXPECT_EQ(a->state, GUARDIAN5_ARENA_SWEEP);
    ASSERT_NE(action(a), nullptr);
    EXPECT_EQ(action(a)->ints[0], ACTION_MODE_CARRIED);
    ASSERT_GE(bench.sounds.size(), 3u);
    EXPECT_EQ(bench.sounds[0].id, 49);
    EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -275.0f);
    EXPECT_FLOAT_EQ(bench.sounds[0].pan, 0.1575f);
    EXPECT_EQ(bench.sounds[1].id, 85);
    EXPECT_FLOAT_EQ(bench.sounds[1].pan, 0.2756f);
    EXPECT_EQ(bench.sounds[2].id, 138);
    EXPECT_FLOAT_EQ(bench.sounds[2].pitch, -450.0f);

    // The edge gains 0.8 a frame up to 20 a frame and passes 760 on its 51st frame.
    int frames = 0;
    // Counted from 0, the first 25 frames add 0.8, 1.6 and so on up to 20, which makes 260.
    // Another 25 frames at 20 bring the edge to exactly 760 on frame 50, which is not yet past it;
    // frame 51 reaches 780 and the mark is made.
    while (a->ptrs[GUARDIAN5_ARENA_PTR_MARK] == nullptr && frames < 100) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(frames, 51);
    EXPECT_FLOAT_EQ(a->floats[GUARDIAN5_ARENA_FLOAT_SWEEP_SPEED], 0.0f);
    Task* mark = static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_MARK]);
    EXPECT_FLOAT_EQ(mark->floats[1], 320.0f);
    EXPECT_FLOAT_EQ(mark->floats[2], 200.0f);
    bench.sounds.clear();
    bench.step(40);
    EXPECT_EQ(a->anim_seq, 1);
    bench.step();
    EXPECT_EQ(a->anim_seq, 2) << "the sparks leave 41 frames after the mark";
    EXPECT_EQ(bench.sound_ids().back(), 20);
    ASSERT_TRUE(run_until([&] { return a->state == GUARDIAN5_ARENA_BANNER; }, 200));
    EXPECT_EQ(a->draw_fn, nullptr);

    // The step count in anim_seq starts again with the banner. The sweep also passed through 1, so
    // the banner state has to be reached before 1 can mean the idling mark.
    ASSERT_TRUE(run_until([&] { return a->anim_seq == 1; }, 1000)) << "the mark idles";
    EXPECT_EQ(bench.music_tracks().back(), 9);
    EXPECT_GE(action(a)->state, 1) << "the carrying goes";
    int banner = 0;
    // The 451 are 450 counted frames and the one after them, in which the wall is sent.
    while (a->anim_seq == 1 && banner < 600) {
        bench.step();
        banner++;
    }
    EXPECT_EQ(banner, 451);
    std::vector<Task*> wall = bench.made_by(guardian5_obstacle_create);
    ASSERT_EQ(wall.size(), 5u);
    // Sorting by y frees the checks from the order of the pool: the rows 80, 160, 240, 320 and 400
    // must carry the numbers 0 to 4.
    std::sort(wall.begin(), wall.end(), [](const Task* l, const Task* r) { return l->y < r->y; });
    for (size_t i = 0; i < wall.size(); i++) {
        EXPECT_EQ(wall[i]->list, 6);
        EXPECT_EQ(wall[i]->ints[0], int32_t(i));
        EXPECT_EQ(wall[i]->ints[1], 0) << "the victory's wall does no harm";
        EXPECT_FLOAT_EQ(wall[i]->y, 80.0f + 80.0f * float(i));
        EXPECT_FLOAT_EQ(wall[i]->x, 700.0f);
    }

    // State 5 is where a struck figure ends once it has fallen past the left edge; written by
    // hand, it lets the fade begin without waiting for the wall.
    action(a)->state = 5;
    bench.step();
    EXPECT_EQ(a->state, GUARDIAN5_ARENA_FADE);
    Task* carried = action(a);
    ASSERT_TRUE(run_until([&] { return !a->active; }, 200));
    EXPECT_EQ(a->life, 0);
    EXPECT_TRUE(!carried->active || carried->state == 6);
}

// The victory's last wall is the only thing that strikes the carried figure; the
// fade waits for a struck figure's fall, and not for a strike that cannot come.
TEST_F(Guardian5ArenaTest, TheVictoryFadesAfterTheCarriedFigureFallsOrOnceTheWallCanNoLongerStrikeIt)
{
    enum Setup { IN_REACH, ABOVE_THE_SCREEN, NO_WALL };
    struct Case {
        const char* name;
        Setup setup;
        bool struck;
    };
    const Case cases[] = {
        {"the figure in the wall's way is struck and falls off the left edge", IN_REACH, true},
        {"a figure hopped above the screen is passed by the whole wall", ABOVE_THE_SCREEN, false},
        {"a full pool gives no wall", NO_WALL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass discards the bench the test framework set up; the later ones drop the
        // last case's finished fight.
        TearDown();
        SetUp();
        // The demo world's scene set: the carried figure hops on its line.
        bench.anim_set(ANIM_SET_DANCE, demo_guardian8_set(ANIM_SET_DANCE));
        Task* a = fight();
        body(a)->update_fn = [](Task*) { return false; };
        bench.step();
        a->state = GUARDIAN5_ARENA_VICTORY;
        ASSERT_TRUE(run_until([&] { return a->state == GUARDIAN5_ARENA_BANNER && a->anim_seq == 1; }, 1500));
        Task* carried = action(a);
        ASSERT_NE(carried, nullptr);
        if (c.setup == ABOVE_THE_SCREEN) {
            bench.step();
            hold(carried);
            // A thousand units above draw_y the figure is clear of the wall's rows, which begin at
            // y 80.
            carried->y = carried->draw_y - 1000.0f;
        }
        // This stops one frame before the wall is due, so that filling the slots takes away the
        // wall and nothing earlier in the victory.
        ASSERT_TRUE(run_until([&] { return a->work[GUARDIAN5_ARENA_WORK_FRAMES] == 450; }, 500));
        if (c.setup == NO_WALL)
            ObjectBench::fill_screen_slots();
        bench.step();
        ASSERT_EQ(a->anim_seq, 2) << "the wall is due";
        EXPECT_EQ(bench.count_made_by(guardian5_obstacle_create), c.setup == NO_WALL ? 0 : 5);
        bool fell = false;
        // States 3 and 4 pass before the wait ends, so they are noted as they go by. The wait ends
        // at state 5 or at the fade, whichever comes first; for a figure that is not struck the
        // arena must reach the fade by itself.
        ASSERT_TRUE(run_until(
            [&] {
                fell = fell || (carried->active && (carried->state == 3 || carried->state == 4));
                return a->state == GUARDIAN5_ARENA_FADE || (carried->active && carried->state == 5);
            },
            300));
        if (c.struck) {
            EXPECT_TRUE(fell);
            EXPECT_EQ(carried->state, 5) << "it fell past the left edge";
            // The arena answers state 5 in its own update, so the fade may come a step after the
            // fall.
            bench.step();
        } else {
            EXPECT_EQ(bench.count_made_by(guardian5_obstacle_create), 0) << "the wall has gone by";
        }
        EXPECT_EQ(a->state, GUARDIAN5_ARENA_FADE);
        ASSERT_TRUE(run_until([&] { return !a->active; }, 200));
        EXPECT_EQ(a->life, 0) << "the victory's exit";
    }
}

TEST_F(Guardian5ArenaTest, ABodyThePoolCouldNotGiveEndsTheArenaUnbeaten)
{
    Task* a = arena();
    // A serial of 0 stands for a body that was never made. The arena then ends in its next update
    // with its life still 1, the mark of an unbeaten exit; a victory sets it to 0.
    a->work[GUARDIAN5_ARENA_WORK_BODY_SERIAL] = 0;
    bench.step();
    EXPECT_FALSE(a->active);
    EXPECT_EQ(a->life, 1);
}

}  // namespace
