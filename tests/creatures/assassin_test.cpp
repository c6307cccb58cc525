// The assassin spawner and its assassins: the spawner's interval, its limit on
// the living and its budget, a pause while its conditions fail, the full pool
// and the missing player; an assassin's place beside the player, the fade-in
// and the leap, the landing, the hop back and the lunge, the strong level that
// never hops, the rebound off the shield, the kill counted once with the
// spawner's actions, and the fall off the screen.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/assassin.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Two pixels above the floor at 440, as in a jump: standing on it, the player's
// feet would be the last corner of the rectangle tested for the assassin's
// place, which then reads the floor and holds it back.
constexpr float PLAYER_X = 300.0f, PLAYER_Y = 390.0f;
// The spawner's actions add 1 to the first flag for a kill; its condition wants the second to be
// 1.
constexpr uint16_t KILLS_FLAG = 2121, SWITCH_FLAG = 2130;
constexpr int32_t LIFE = 3, DAMAGE = 6;

struct AssassinTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(ASSASSIN_SET, 12, 40, 40, 12, 0, 0);
        bench.player_move(PLAYER_X, PLAYER_Y);
        // On from the start, so that spawners send at once; a test pauses one by clearing the
        // flag.
        game_flags[SWITCH_FLAG] = 1;
    }
    // p3 drop kind 3, p5 life, p6 damage, p7 drop flag 9; kills counted in the flag.
    Task* spawner(int32_t interval, int32_t budget, int32_t most, int32_t level = 0)
    {
        // p0 is the interval, p1 the budget (0 for no end), p2 the most alive at once and p4 the
        // level passed on to the assassins.
        return bench.place({.type = 108,
                            .params = {interval, budget, most, 3, level, LIFE, DAMAGE, 9},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = 0,
                            .y = 0});
    }
    // An assassin as a spawner sends it, from the spawner's list.
    Task* assassin(Task* from, int32_t level = 0)
    {
        // Made directly, it is not added to the spawner's living, yet its end is still taken off.
        // A test that passes a spawner must therefore set ASSASSIN_SPAWNER_WORK_LIVE itself. With
        // no spawner it goes in list 16.
        return bench.spawn(from ? from->list : 16, assassin_striker_create,
                           {.ints = {0, 3, level, LIFE, DAMAGE, 9}, .ptrs = {from}, .x = PLAYER_X, .y = PLAYER_Y});
    }
    static std::vector<Task*> assassins() { return ObjectBench::made_by(assassin_striker_create); }
    static int32_t live(const Task* s) { return s->work[ASSASSIN_SPAWNER_WORK_LIVE]; }
    // Steps until the assassin is in the state (it may end on the way: -1).
    int until(Task* a, int32_t state, int limit = 300)
    {
        // A step may end the task, so the reference is asked before the state is read. It steps
        // before it looks, so the least answer is 1, and -1 stands for a limit reached as well as
        // for an end.
        const TaskRef held(a);
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (!held.alive())
                return -1;
            if (a->state == state)
                return n;
        }
        return -1;
    }
};

TEST_F(AssassinTest, TheSpawnerSendsEveryIntervalWhileFewerThanItsMostLive)
{
    Task* s = spawner(9, 0, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->draw_fn, nullptr);
    EXPECT_EQ(s->post_update_fn, nullptr);
    // With p0 = 9 the first nine frames send nobody and the tenth sends one.
    bench.step(9);
    EXPECT_EQ(assassins().size(), 0u);
    bench.step();
    ASSERT_EQ(assassins().size(), 1u) << "one every p0 + 1 frames";
    EXPECT_EQ(live(s), 1);
    EXPECT_EQ(assassins()[0]->view, s->view);
    bench.step(10);
    EXPECT_EQ(assassins().size(), 2u);
    bench.step(30);
    EXPECT_EQ(assassins().size(), 2u) << "no more than p2 alive";
    // At the limit the counter stays at 0 and does not run on, so a freed place is not filled at
    // once.
    EXPECT_EQ(s->work[ASSASSIN_SPAWNER_WORK_COUNT], 0);
    // This way of ending a task lets the assassin report to its spawner, which takes the living
    // from 2 to 1.
    task_kill_with_destroy(assassins()[0]);
    EXPECT_EQ(live(s), 1) << "its end reported";
    bench.step(10);
    EXPECT_EQ(assassins().size(), 2u);
    EXPECT_EQ(s->state, ASSASSIN_SPAWNER_SENDING) << "a budget of 0 sends without end";
}

TEST_F(AssassinTest, ABudgetSpentEndsTheSpawnerOnceItsLastIsGoneAndKeepsItsPlacement)
{
    Task* s = spawner(0, 2, 5);
    ASSERT_NE(s, nullptr);
    // An interval of 0 sends one every frame, so two steps use up the budget of 2 while the limit
    // of 5 is still far off.
    bench.step(2);
    EXPECT_EQ(assassins().size(), 2u);
    EXPECT_EQ(s->state, ASSASSIN_SPAWNER_SPENT);
    bench.step(5);
    EXPECT_EQ(assassins().size(), 2u);
    const TaskRef held(s);
    task_kill_with_destroy(assassins()[0]);
    bench.step();
    EXPECT_TRUE(held.alive());
    // The list is gathered afresh, so index 0 is now the one that remains. The spawner outlives
    // the first end and goes after the second.
    task_kill_with_destroy(assassins()[0]);
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_NE(bench.placement(0)->spawnable, 0) << "not spent";
    EXPECT_EQ(flag(KILLS_FLAG), 0);
}

TEST_F(AssassinTest, MostAliveZeroSendsNobody)
{
    // Interval and budget would both allow an endless stream here; the limit alone stops it, as 0
    // living is not fewer than 0.
    spawner(0, 0, 0);
    bench.step(20);
    EXPECT_EQ(assassins().size(), 0u);
}

TEST_F(AssassinTest, AFullPoolCountsNothingAndSpendsNoBudget)
{
    {
        Task* s = spawner(0, 3, 3);
        // Filled after the spawner is placed, so that the spawner exists and its attempts to make
        // an assassin are what fail.
        ObjectBench::fill_screen_slots(0);
        bench.step(5);
        EXPECT_EQ(assassins().size(), 0u);
        EXPECT_EQ(live(s), 0) << "an assassin never made is not counted";
        EXPECT_EQ(s->work[ASSASSIN_SPAWNER_WORK_BUDGET], 3);
        EXPECT_EQ(s->state, ASSASSIN_SPAWNER_SENDING);
    }
}

TEST_F(AssassinTest, NoPlayerNoAssassinAndFailingConditionsPauseTheInterval)
{
    Task* s = spawner(4, 0, 3);
    ASSERT_NE(s, nullptr);
    bench.player_forget();
    bench.step(20);
    EXPECT_EQ(assassins().size(), 0u);
    EXPECT_EQ(live(s), 0);
    player_ref_valid = 1;
    // The interval ran out long ago while the player was missing, so the assassin comes on the
    // very next step and not five frames later.
    bench.step();
    EXPECT_EQ(assassins().size(), 1u) << "sent once the player is there";

    // Part of the five-frame interval is run before the pause. Were the counter kept, the next
    // assassin would come sooner than the five steps expected after the resumption.
    bench.step(3);
    game_flags[SWITCH_FLAG] = 0;
    bench.step();
    EXPECT_EQ(s->state, ASSASSIN_SPAWNER_PAUSED);
    bench.step(20);
    EXPECT_EQ(assassins().size(), 1u);
    game_flags[SWITCH_FLAG] = 1;
    bench.step();
    EXPECT_EQ(s->state, ASSASSIN_SPAWNER_SENDING);
    EXPECT_EQ(s->work[ASSASSIN_SPAWNER_WORK_COUNT], 0) << "the interval starts again";
    bench.step(4);
    EXPECT_EQ(assassins().size(), 1u);
    bench.step();
    EXPECT_EQ(assassins().size(), 2u);
}

TEST_F(AssassinTest, ItAppearsOnTheSideThePlayerFacesAwayFromOnceThatSideIsFree)
{
    const struct {
        const char* name;
        uint16_t player_orient;
        uint32_t seed;
        bool blocked;
    } cases[] = {
        {"player mirrored: on its left", CREATURE_MIRROR, 7, false},
        {"player mirrored, another draw", CREATURE_MIRROR, 1234, false},
        {"player not mirrored: on its right", 0, 7, false},
        {"player not mirrored, another draw", 0, 999, false},
        {"the left side blocked", CREATURE_MIRROR, 7, true},
        {"the right side blocked", 0, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the ledge that a blocked case before this one may have left.
        floor_only();
        const bool left = c.player_orient != 0;
        // Map cells are 10 pixels, so the ledge begins at y 330, and at x 220 on the left or 340
        // on the right. That crosses the places it can draw: left of the player x runs from 220 to
        // 260, and y from 318 to 338.
        if (c.blocked)
            fill(left ? 22 : 34, 33, left ? 30 : 42, 34);  // a ledge in the tested rectangle
        player_ref->orient = c.player_orient;
        rng_state = c.seed;
        // The same draws in the same order as the assassin's: first the one of 3 for the height,
        // then the one of 5 for the distance. Swapped, they would give other numbers.
        const int r3 = rng_below(3), r5 = rng_below(5);
        Task* a = assassin(nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(creature_alpha(a), 0);
        // Seeded again after the creation, and only its own update is called, so that nothing else
        // can draw in between.
        rng_state = c.seed;
        a->update_fn(a);
        if (c.blocked) {
            EXPECT_EQ(a->state, ASSASSIN_PLACING) << "it waits, invisible";
            EXPECT_TRUE(boxes(a, HITBOX_CREATURE_BODY).empty());
        } else {
            EXPECT_EQ(a->state, ASSASSIN_FADING_IN);
            EXPECT_FLOAT_EQ(a->y, PLAYER_Y - 72 + 10.0f * float(r3));
            // With r3 = 2 and r5 = 3 it stands at y 390 - 72 + 20 = 338, and at x 300 - 80 + 30 =
            // 250 on the left or 300 + 80 + 30 = 410 on the right.
            EXPECT_FLOAT_EQ(a->x, PLAYER_X + (left ? -80.0f : 80.0f) + 10.0f * float(r5));
            EXPECT_EQ(a->orient, left ? CREATURE_MIRROR : 0);
            EXPECT_EQ(a->work[ASSASSIN_WORK_FACING], left ? 1 : 0);
        }
        task_kill(a);
    }
}

TEST_F(AssassinTest, ItFadesInThenLeapsAtThePlayersCentreWithAShotBox)
{
    Task* a = assassin(nullptr, 2);
    ASSERT_NE(a, nullptr);
    bench.sounds.clear();
    EXPECT_EQ(until(a, ASSASSIN_FADING_IN), 1);
    const int32_t depth = a->depth;
    EXPECT_EQ(depth, TEST_DEPTH_BASE + 3);
    int fading = 0;
    while (a->state == ASSASSIN_FADING_IN && fading < 40) {
        EXPECT_TRUE(boxes(a, HITBOX_CREATURE_BODY).empty());
        const float x = a->x, y = a->y;
        bench.step();
        fading++;
        // The step that ends the fade already begins the leap, so the place is compared only while
        // it is still fading.
        if (a->state == ASSASSIN_FADING_IN) {
            EXPECT_EQ(x, a->x);
            EXPECT_EQ(y, a->y);
        }
    }
    EXPECT_EQ(fading, 18) << "17 frames of fade, then the leap";
    EXPECT_EQ(a->state, ASSASSIN_LEAPING);
    EXPECT_EQ(a->depth, depth + 4);
    EXPECT_EQ(a->anim_seq, 1);
    EXPECT_EQ(sound_count(157), 1);
    EXPECT_EQ(sound_pitch(157), 425.0f);
    const float vx = a->floats[ASSASSIN_FLOAT_VX], vy = a->floats[ASSASSIN_FLOAT_VY];
    // The aim gives a speed of 3.24 along the line to the player. The tolerance leaves room for
    // the fall that has already changed the vertical part.
    EXPECT_NEAR(std::hypot(vx, vy), 1.08f * 3, 0.16f) << "its speed, and the fall begun";
    EXPECT_LT(vx, 0.0f) << "toward the player on its left";
    std::vector<HitBox> body = boxes(a, HITBOX_CREATURE_BODY), shot = boxes(a, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].value, DAMAGE);
    EXPECT_FLOAT_EQ(shot[0].x, a->x + 5);
    EXPECT_FLOAT_EQ(shot[0].width, 30);
    // In the air it hurts through the shot box, which a shield can stop; once landed it changes to
    // the attack box.
    EXPECT_TRUE(boxes(a, HITBOX_CREATURE_ATTACK).empty());
}

TEST_F(AssassinTest, LandedNearTheLevelPlayerItHopsBackPausesAndLunges)
{
    player_ref->orient = 0;  // it comes from the right
    Task* a = assassin(nullptr, 4);  // pace 4
    ASSERT_NE(a, nullptr);
    bench.sounds.clear();
    ASSERT_GT(until(a, ASSASSIN_LANDED), 0);
    EXPECT_EQ(a->anim_seq, 3);
    EXPECT_EQ(sound_count(161), 1);
    EXPECT_EQ(sound_pitch(161), 125.0f);
    EXPECT_FLOAT_EQ(a->y, 400.0f) << "on the floor";
    EXPECT_TRUE(boxes(a, HITBOX_BLOCKABLE_SHOT).empty());
    const float dx = a->x - PLAYER_X;
    // The hop back needs the player within 90. The place is drawn at random, so this is asserted
    // first, lest a far landing look like a fault in the hop.
    ASSERT_GT(dx, 0.0f);
    ASSERT_LT(dx, 90.0f);
    EXPECT_EQ(boxes(a, HITBOX_CREATURE_ATTACK).size(), 1u) << "category 4 once landed";
    EXPECT_EQ(until(a, ASSASSIN_HOPPING), 5) << "after more than 4 frames, level and within 90";
    EXPECT_EQ(a->anim_seq, 4);
    EXPECT_EQ(a->orient, 0);
    EXPECT_EQ(a->work[ASSASSIN_WORK_FACING], 0);
    const float x = a->x;
    bench.step(4);
    EXPECT_EQ(a->x, x) << "the pause before the hop";
    bench.step();
    EXPECT_GT(a->x, x) << "back to the right";
    bench.sounds.clear();
    ASSERT_GT(until(a, ASSASSIN_LUNGING), 0);
    EXPECT_EQ(a->anim_seq, 7);
    EXPECT_EQ(sound_pitch(157), -225.0f);
    // In the lunge VX is a plain speed and the facing gives the direction: it is positive here
    // although the assassin moves left. In the leap VX carries its sign.
    EXPECT_FLOAT_EQ(a->floats[ASSASSIN_FLOAT_VX], 1.08f * 5);
    for (uint16_t cell = 7; cell <= 9; cell++) {
        const float before = a->x;
        EXPECT_EQ(frames_in_cell(a), 5) << "cell " << cell;
        // Five frames at 5.4 make 27 pixels a cell, 81 over the three cells before it starts to
        // slow.
        EXPECT_NEAR(before - a->x, 5 * 1.08f * 5, 0.01f) << "full speed toward the player";
    }
    EXPECT_EQ(a->anim_seq, 3);
    int slowing = 0;
    while (a->state == ASSASSIN_LUNGING && slowing < 100) {
        bench.step();
        slowing++;
    }
    // After 21 frames 5.4 - 5.25 = 0.15 is left; the next takes it to -0.10 and ends the lunge.
    EXPECT_EQ(slowing, 22) << "5.4 loses 0.25 a frame: below 0 on the 22nd";
    EXPECT_EQ(a->state, ASSASSIN_FADING_OUT);
    EXPECT_EQ(frames_until_end(a), 18);
}

TEST_F(AssassinTest, AtLevelEightItFadesRightAfterItsFirstLanding)
{
    player_ref->orient = 0;
    Task* a = assassin(nullptr, 8);
    ASSERT_NE(a, nullptr);
    ASSERT_GT(until(a, ASSASSIN_LANDED), 0);
    // One step is enough: at this level it skips the wait on the ground that comes before the hop
    // at level 4.
    bench.step();
    EXPECT_EQ(a->state, ASSASSIN_FADING_OUT);
}

TEST_F(AssassinTest, TheShieldReboundsItsLeapAndABlowThatFrameCountsForNothing)
{
    player_ref->orient = 0;
    Task* a = assassin(nullptr, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_GT(until(a, ASSASSIN_LEAPING), 0);
    bench.step(2);
    ASSERT_EQ(a->state, ASSASSIN_LEAPING);
    // The shield over the next position, and a weapon too.
    const float nx = a->x + a->floats[ASSASSIN_FLOAT_VX], ny = a->y + a->floats[ASSASSIN_FLOAT_VY];
    // The bench takes player boxes relative to the player, hence the subtraction. The shield is
    // laid where the leap will be after the next step, since that is the step that must meet it.
    bench.player_boxes.push_back({HITBOX_SHIELD, nx - PLAYER_X, ny - PLAYER_Y, 40, 50});
    // Worth 5 against a life of 3, this blow would kill if it counted, so the unchanged life below
    // shows that the rebound comes first.
    weapon(nx, ny, 40, 50, 5);
    const float vx = nx - a->x;
    bench.step();
    weapons_away();
    EXPECT_EQ(a->state, ASSASSIN_HOPPING);
    EXPECT_EQ(a->anim_seq, 7);
    // The rebound turns VX round and keeps 85 percent of it: -3 would become 2.55.
    EXPECT_NEAR(a->floats[ASSASSIN_FLOAT_VX], -0.85f * vx, 1e-4);
    EXPECT_EQ(a->life, LIFE) << "the blow of that frame is dropped";
    EXPECT_EQ(colour(a)[0], 0);
    const float x = a->x, y = a->y;
    bench.step(8);
    EXPECT_EQ(a->x, x) << "the rebound pauses it in mid-air";
    EXPECT_EQ(a->y, y);
}

TEST_F(AssassinTest, AKillRunsTheSpawnersActionsOnceAndItsCountDropsOnce)
{
    // An interval of 1000 keeps the spawner from sending any of its own, so the count changes only
    // through the assassins made here.
    Task* s = spawner(1000, 0, 3);
    ASSERT_NE(s, nullptr);
    s->work[ASSASSIN_SPAWNER_WORK_LIVE] = 2;  // two sent: this one and a fading one
    player_ref->orient = 0;
    Task* a = assassin(s);
    ASSERT_GT(until(a, ASSASSIN_LEAPING), 0);
    weapon(a->x, a->y, 40, 50, LIFE);
    bench.step();
    weapons_away();
    ASSERT_GE(a->state, ASSASSIN_DYING);
    bench.step();
    EXPECT_EQ(flag(KILLS_FLAG), 1);
    EXPECT_EQ(live(s), 1);
    EXPECT_NE(bench.placement(0)->spawnable, 0) << "the placement is kept";
    EXPECT_GT(frames_until_end(a), 0);
    // The kill has already taken it from 2 to 1. The end of the same assassin must not take it
    // down again, or the spawner would believe it had room for one more.
    EXPECT_EQ(live(s), 1) << "its end does not count again";

    // One that fades out or falls away ends without the actions.
    Task* b = assassin(s);
    // Put straight into the fade: its end still lowers the count from 1 to 0, but the flag keeps
    // the 1 of the real kill.
    b->state = ASSASSIN_FADING_OUT;
    EXPECT_GT(frames_until_end(b), 0);
    EXPECT_EQ(live(s), 0);
    EXPECT_EQ(flag(KILLS_FLAG), 1);
}

TEST_F(AssassinTest, BelowTheScreenItEndsUndefeated)
{
    fill(0, 44, 64, 48, 0);  // no floor
    Task* s = spawner(1000, 0, 3);
    s->work[ASSASSIN_SPAWNER_WORK_LIVE] = 1;
    player_ref->orient = 0;
    Task* a = assassin(s);
    ASSERT_GT(until(a, ASSASSIN_LEAPING), 0);
    const TaskRef held(a);
    // The -1 could also mean that 200 steps passed without a landing; the reference, taken while
    // it was alive, shows that it really ended.
    EXPECT_EQ(until(a, ASSASSIN_LANDED, 200), -1);
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(live(s), 0);
    EXPECT_EQ(flag(KILLS_FLAG), 0);
}

}  // namespace
