// The player's hurt effect (its blink, its ten shards, its shine and fade, how it
// follows the player, stands still under the menu, holds on it while the field
// is held and ends with it) and the shards (their turn by the draws, their
// darken, hold and brighten, their rise into a ceiling, how both draw).
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/hurt.h"
#include "effects_env.h"
#include "render/sprite.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

constexpr uint32_t MENU_OPEN = 0x40000;

struct HurtTest : EffectsTest {
    Task* player = nullptr;
    void SetUp() override
    {
        EffectsTest::SetUp();
        bench.anim_grid(0, 112, 16, 16, 16);  // the player's body sheet: cells 109 and 110
        object_depth_base = 30;
        player = bench.player(200, 300);
    }
    // The effect as the damage routine starts it for a blow from below.
    Task* hurt()
    {
        fx_start_player_hurt_effect(player->x + 12.0f, player->y + 20.0f, player);
        return only(fx_player_hurt_create);
    }
    static std::vector<Task*> shards() { return ObjectBench::made_by(fx_hurt_shard_create); }
};

TEST_F(HurtTest, BlinksShedsTenShardsShinesSeventyOneFramesAndFadesInSeventeen)
{
    Task* t = hurt();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->list, 15);
    EXPECT_EQ(t->slot, nullptr) << "a plain task";
    EXPECT_EQ(t->depth, player->depth + 1);
    EXPECT_EQ(t->layer, 2);
    EXPECT_EQ(t->anim_seq, 109);
    std::set<uint32_t> seen;
    std::vector<int> shed_at, flips_at;
    uint16_t orient = t->orient;
    const int end = updates_until_end(t, 200, [&](int update) {
        for (Task* s : shards())
            if (seen.insert(s->serial).second)
                shed_at.push_back(update);
        if (t->orient != orient)
            flips_at.push_back(update);
        orient = t->orient;
        SCOPED_TRACE(testing::Message() << "update " << update);
        EXPECT_EQ(t->state, update >= 71 ? 1 : 0);
        EXPECT_EQ(t->sprite.corner_colours[3][3], update <= 71 ? 255 : 255 - 15 * (update - 71));
    });
    EXPECT_EQ(end, 89) << "71 shining, 17 fading, ended on the next";
    EXPECT_EQ(shed_at, (std::vector<int>{1, 8, 15, 22, 29, 36, 43, 50, 57, 64}));
    ASSERT_GE(flips_at.size(), 3u);
    EXPECT_EQ(flips_at[0], 3);
    EXPECT_EQ(flips_at[1], 6);
    EXPECT_EQ(flips_at.size(), size_t(88 / 3)) << "every third update";
}

TEST_F(HurtTest, FollowsThePlayersRoomPositionAtItsOffsetAndShedsWhereItIs)
{
    bench.scroll_to(100, 40);
    bench.player_move(300, 200);
    Task* t = hurt();
    // From (x + 20, y + 40) on the screen: that far from the player, in the room.
    EXPECT_EQ(t->x, 300 + 20);
    EXPECT_EQ(t->y, 200 + 40);
    bench.player_move(340, 180);
    bench.step();
    EXPECT_EQ(t->x, 340 + 20);
    EXPECT_EQ(t->y, 180 + 40);
    ASSERT_EQ(shards().size(), 1u);
    EXPECT_EQ(shards()[0]->x, 360.0f);
    EXPECT_EQ(shards()[0]->depth, t->depth + 1);
    EXPECT_EQ(shards()[0]->list, 15);
}

TEST_F(HurtTest, UnderTheMenuItStandsStillAndWhileTheFieldIsHeldItOnlyFollows)
{
    Task* t = hurt();
    bench.step(2);
    const int32_t age = t->work[2];
    const uint16_t orient = t->orient;
    const size_t shed = shards().size();

    flag_words[0] |= MENU_OPEN;
    bench.player_move(260, 300);
    bench.step(10);
    EXPECT_EQ(t->work[2], age);
    EXPECT_EQ(t->x, 220) << "not even following";
    flag_words[0] &= ~MENU_OPEN;

    // A scroll: the player keeps its screen position in x, y; the effect goes to
    // that plus the view's scroll, without ageing, blinking or shedding.
    flag_words[0] |= FW0_SCROLL_HELD;
    bench.scroll_to(50, 0);
    bench.step(10);
    EXPECT_EQ(t->work[2], age);
    EXPECT_EQ(t->orient, orient);
    EXPECT_EQ(t->x, player->x + 20 + 50);
    EXPECT_EQ(shards().size(), shed);
    flag_words[0] &= ~FW0_SCROLL_HELD;
    bench.step();
    EXPECT_EQ(t->work[2], age + 1);
}

TEST_F(HurtTest, TwoRunSideBySideAndBothEndWithTheirPlayerOnceTheFieldIsNoLongerHeld)
{
    const TaskRef first(hurt());
    bench.step(3);
    fx_start_player_hurt_effect(player->x, player->y, player);
    const std::vector<Task*> both = ObjectBench::made_by(fx_player_hurt_create);
    ASSERT_EQ(both.size(), 2u);
    const TaskRef second(both[0] == first.task ? both[1] : both[0]);
    bench.step(8);
    EXPECT_EQ(first.task->work[2], 11);
    EXPECT_EQ(second.task->work[2], 8);
    EXPECT_EQ(shards().size(), 2u + 2u) << "each sheds its own";

    flag_words[0] |= FW0_SCROLL_HELD;
    task_kill(player);
    bench.step(2);
    EXPECT_TRUE(first.alive() && second.alive()) << "held, they wait without reading the gone player";
    flag_words[0] &= ~FW0_SCROLL_HELD;
    bench.step();
    EXPECT_FALSE(first.alive());
    EXPECT_FALSE(second.alive());
}

TEST_F(HurtTest, AReplacedPlayerEndsItOnTheNextUpdate)
{
    const TaskRef held(hurt());
    bench.step();
    task_kill(player);
    Task* other = bench.create(5, [](Task*) {});
    ASSERT_EQ(other, player) << "the record is reused";
    bench.step();
    EXPECT_FALSE(held.alive());
}

TEST_F(HurtTest, TheOutlineDrawsAddedAndTheShardsMultipliedWithTheirColourTakenOff)
{
    Task* t = hurt();
    bench.step();
    const std::vector<BenchDraw>& d = bench.draws();
    ASSERT_EQ(d.size(), 2u) << "the outline and its first shard";
    EXPECT_EQ(d[0].texture, "00prof.png");
    EXPECT_EQ(d[0].blend, 4);
    EXPECT_EQ(d[0].stage, 2);
    EXPECT_FLOAT_EQ(d[0].quad(0)[0].x, t->x - 8.0f);
    EXPECT_FLOAT_EQ(d[0].quad(0)[0].y, t->y - 20.0f);
    EXPECT_NEAR(d[0].quad(0)[0].u * 256.0f, float(109 % 16 * 16) + 0.4f, 0.01f);
    EXPECT_EQ(d[1].texture, "00prof.png");
    EXPECT_EQ(d[1].blend, 9);
    EXPECT_EQ(d[1].stage, 4);
    EXPECT_EQ(d[1].quad(0)[0].colour & 0xFFFFFF, 0xCCCCCCu) << "darkened once";
    bench.step();
    // The stage is set back after the shard: the next frame's outline adds again.
    EXPECT_EQ(bench.draws()[0].stage, 2);
}

struct ShardTest : HurtTest {
    Task* shard(float x, float y)
    {
        return bench.create(15, fx_hurt_shard_create, {.ints = {40}, .x = x, .y = y});
    }
};

TEST_F(ShardTest, ItsTurnComesFromTwoDraws)
{
    // rng_below(6) x 60 degrees, then +2 for a draw below 10 of 1, 3, 4, 6 or 7, else -2.
    for (int turn_draw = 0; turn_draw < 10; turn_draw++) {
        SCOPED_TRACE(turn_draw);
        // A seed whose first draw below 6 is 4 and second below 10 is turn_draw.
        int32_t found = -1;
        for (int32_t s = 0; s < 32768 && found < 0; s++) {
            bench.seed(uint32_t(s));
            if (rng_below(6) == 4 && rng_below(10) == turn_draw)
                found = s;
        }
        ASSERT_GE(found, 0);
        bench.seed(uint32_t(found));
        Task* t = shard(100, 300);
        EXPECT_EQ(t->work[1], 240);
        const bool up = turn_draw == 1 || turn_draw == 3 || turn_draw == 4 || turn_draw == 6 || turn_draw == 7;
        EXPECT_EQ(t->work[2], up ? 2 : -2);
        task_kill(t);
    }
}

TEST_F(ShardTest, DarkensInFiveHoldsElevenBrightensInFiftyOneAndEnds)
{
    Task* t = shard(100, 300);
    EXPECT_EQ(t->depth, 41);
    EXPECT_EQ(t->layer, 0);
    EXPECT_EQ(t->pause_mask, 2u);
    std::vector<int> blue;
    const int end = updates_until_end(t, 100, [&](int update) {
        blue.push_back(t->sprite.corner_colours[2][2]);
        EXPECT_EQ(t->sprite.corner_colours[1][0], blue.back());
        EXPECT_NEAR(t->floats[0], 0.5f + 0.006f * float(update), 1e-4);
        EXPECT_FLOAT_EQ(t->y, 300.0f - 0.5f * float(update));
    });
    EXPECT_EQ(end, 69);
    ASSERT_EQ(blue.size(), 68u);
    EXPECT_EQ(std::vector<int>(blue.begin(), blue.begin() + 6), (std::vector<int>{204, 153, 102, 51, 0, 0}));
    EXPECT_EQ(blue[16], 0) << "held through update 17";
    EXPECT_EQ(blue[17], 5);
    EXPECT_EQ(blue[67], 255);
}

TEST_F(ShardTest, ItEndsWhereItRisesIntoACeiling)
{
    bench.show_room(R"(
################################################################
)", {}, 0, 9);
    // Its box's top (y - 2) reaches the ceiling's bottom at 100 on update 16.
    EXPECT_EQ(updates_until_end(shard(100, 110), 69), 17);
}

}  // namespace
