// The final guardian's reward orb: its fade-in in the sparkle cloud, the fall
// once the closing walk is past, the landing's items, sound and music, the
// signal 300 frames later, and the cloud's burst.
#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/subslot.h"
#include "core/task_ref.h"
#include "events/popup.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"

namespace {

bool stay(Task*)
{
    return true;
}

struct Guardian8RewardOrbTest : Guardian8Test {
    Task* c = nullptr;

    Task* orb()
    {
        c = controller_in(GUARDIAN8_WALK_IN);
        c->update_fn = stay;
        c->work[GUARDIAN8_WORK_VOICE] = -1;
        return bench.spawn(15, guardian8_reward_orb_create, {.ptrs = {c}, .x = 5.0f, .y = 5.0f});
    }
    static Task* cloud() { return ObjectBench::made_by(guardian8_sparkle_cloud_create).at(0); }
    static int music(const ObjectBench& b, int track)
    {
        int n = 0;
        for (const BenchSound& s : b.sounds)
            n += s.kind == BenchSound::music && s.id == track && s.mode == 1 && s.fade == 30;
        return n;
    }
    // Steps until the orb has landed; false when it never does.
    bool land(Task* o)
    {
        c->state = GUARDIAN8_REWARD;
        for (int n = 0; n < 600 && o->state != 2; n++)
            bench.step();
        return o->state == 2;
    }
};

TEST_F(Guardian8RewardOrbTest, FadesInAndWaitsInItsCloudUntilTheWalkIsDone)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* o = orb();
    EXPECT_FLOAT_EQ(o->x, 320.0f) << "the spawn position is not used";
    EXPECT_FLOAT_EQ(o->y, 160.0f);
    EXPECT_EQ(o->pause_mask, 0);
    ASSERT_EQ(ObjectBench::made_by(guardian8_sparkle_cloud_create).size(), 1u);
    Task* k = cloud();
    EXPECT_EQ(k->list, 16);
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(k->ptrs[1]);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 32);
    bench.step();
    EXPECT_EQ(o->sprite.corner_colours[0][3], 5);
    EXPECT_EQ(k->work[2], 1) << "sparkle 0 shows at once";
    bench.step(9);
    EXPECT_EQ(k->work[2], 6) << "sparkle i from frame 2 i (sparkle 0 in the first)";
    bench.step(200);
    EXPECT_EQ(o->state, 0) << "the controller has not passed state 10";
    EXPECT_FLOAT_EQ(o->y, 160.0f);
    EXPECT_GT(k->work[2], 0) << "the sparkles keep coming back";
}

TEST_F(Guardian8RewardOrbTest, LandsGivesItsItemsStopsTheLoopStartsTheMusicAndSignalsLater)
{
    bench.scroll_to(0.0f, 0.0f);
    Task* o = orb();
    c->work[GUARDIAN8_WORK_VOICE] = 3;
    bench.step(60);
    ASSERT_TRUE(land(o));
    EXPECT_GT(o->y, 390.0f);
    EXPECT_LE(o->floats[0], 2.0f);
    EXPECT_EQ(bench.counts[82], 1);
    EXPECT_EQ(bench.counts[84], 1);
    // One item window, the jewel's: the crest comes without one.
    const std::vector<Task*> windows = ObjectBench::made_by(popup_item_get_create);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->ints[POPUP_INT_ID], 84);
    EXPECT_EQ(c->work[GUARDIAN8_WORK_VOICE], -1);
    EXPECT_EQ(music(bench, 9), 1);
    EXPECT_EQ(cloud()->state, 1) << "the cloud lets go as the orb lands";
    const TaskRef alive(o, int32_t(o->serial));
    bench.step(300);
    EXPECT_TRUE(alive.alive());
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 0);
    bench.step();
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(c->work[GUARDIAN8_WORK_SIGNAL], 1);
    EXPECT_TRUE(ObjectBench::made_by(guardian8_sparkle_cloud_create).empty()) << "the burst has faded";
}

// The music request itself is dropped by the music player while word 4 holds
// requests; the landing's other work goes on.
TEST_F(Guardian8RewardOrbTest, WhileMusicIsHeldTheLandingStillGivesTheItemsAndStopsTheLoop)
{
    flag_words[4] |= 0x100;
    Task* o = orb();
    c->work[GUARDIAN8_WORK_VOICE] = 2;
    bench.step(60);
    ASSERT_TRUE(land(o));
    EXPECT_EQ(bench.counts[82], 1);
    EXPECT_EQ(bench.counts[84], 1);
    EXPECT_EQ(c->work[GUARDIAN8_WORK_VOICE], -1);
    flag_words[4] &= ~0x100u;
}

}  // namespace
