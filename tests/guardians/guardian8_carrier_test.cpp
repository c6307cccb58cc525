// The final guardian's player carrier: the pull toward its height, the clamp,
// the speeds it takes over, and the release that always lets go.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "guardians/guardian8_fixture.h"
#include "world/player_record.h"

namespace {

struct Guardian8CarrierTest : Guardian8Test {
    Task* c = nullptr;
    Task* carrier(float target)
    {
        c = controller_waiting(GUARDIAN8_RING);
        c->anim_seq = 1;  // counting toward the last form: it makes nothing for 170 frames
        return bench.spawn(15, guardian8_player_carrier_create, {.ptrs = {c}, .y = target});
    }
    static float speed(const Task* k) { return k->floats[1]; }
};

TEST_F(Guardian8CarrierTest, HoldsThePlayerAndPullsItTowardItsHeight)
{
    Task* p = bench.player_stand_in();
    bench.player_move(300.0f, 300.0f);
    p->floats[0] = 3.0f;
    p->floats[1] = 1.0f;
    player_state.walk_vel = 1.0f;
    Task* k = carrier(240.0f);
    EXPECT_FLOAT_EQ(k->floats[0], p->y);
    bench.step();
    EXPECT_FLOAT_EQ(p->floats[0], 0.0f);
    EXPECT_FLOAT_EQ(player_state.walk_vel, 0.0f);
    EXPECT_LT(speed(k), 1.0f) << "pulled up, the target being above";
    float lowest = 1000.0f, highest = -1000.0f;
    for (int n = 0; n < 600; n++) {
        bench.step();
        lowest = std::fmin(lowest, p->y);
        highest = std::fmax(highest, p->y);
        ASSERT_LE(std::fabs(speed(k)), 2.0f);
        ASSERT_FLOAT_EQ(p->base_y, p->y) << "room y = the scroll (0) + the height";
    }
    // y grows downward and the player starts at 300, below the target, so only a lowest value
    // under 240 proves that it overshoots.
    EXPECT_LT(lowest, 240.0f) << "it bobs about the target without damping";
    EXPECT_GT(highest, 240.0f);
}

TEST_F(Guardian8CarrierTest, TheHeightIsClampedOnTheFirstUpdate)
{
    struct Case {
        float player_y, first;
    };
    for (const Case& k : {Case{400.0f, 392.0f}, Case{2.0f, 10.0f}}) {
        bench.player_move(300.0f, k.player_y);
        Task* p = bench.player_stand_in();
        // State 1 hands over no speed, so the first update shows the limits alone: 400 comes back
        // to 392 and 2 to 10.
        p->state = 1;
        carrier(240.0f);
        bench.step();
        EXPECT_FLOAT_EQ(p->y, k.first);
        task_kill_with_destroy(c);
        bench.step();
    }
}

TEST_F(Guardian8CarrierTest, TakesOverTheFallingPlayersSpeedUpToTwo)
{
    struct Case {
        int32_t player_state;
        float player_speed, taken;
    };
    // Only state 2 passes its speed on, and the cap works one way: falling at 3.5 becomes 2.0,
    // while rising at -3.0 is kept.
    for (const Case& k : {Case{1, 1.5f, 0.0f}, Case{2, 1.5f, 1.5f}, Case{2, 3.5f, 2.0f}, Case{2, -3.0f, -3.0f}}) {
        Task* p = bench.player_stand_in();
        p->state = k.player_state;
        p->floats[1] = k.player_speed;
        Task* t = carrier(240.0f);
        EXPECT_FLOAT_EQ(speed(t), k.taken);
        task_kill_with_destroy(c);
        bench.step();
    }
}

struct ReleaseCase {
    float speed;
    std::vector<float> speeds;  // after each frame that still moves the player
};

TEST_F(Guardian8CarrierTest, ReleasedItAlwaysLetsGoWithinTenFrames)
{
    // A speed of zero or less gains 0.25 a frame; a positive one loses 0.25, and the task ends
    // once that leaves nothing above zero. So -0.05 goes to 0.2 and the next frame ends it, while
    // 0.0 must first rise to 0.25.
    const ReleaseCase cases[] = {
        {1.3f, {1.05f, 0.8f, 0.55f, 0.3f, 0.05f}},
        {-1.3f, {-1.05f, -0.8f, -0.55f, -0.3f, -0.05f, 0.2f}},
        {2.0f, {1.75f, 1.5f, 1.25f, 1.0f, 0.75f, 0.5f, 0.25f}},  // 0 ends it
        {-2.0f, {-1.75f, -1.5f, -1.25f, -1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f}},
        {0.0f, {0.25f}},
    };
    for (const ReleaseCase& k : cases) {
        SCOPED_TRACE(k.speed);
        bench.player_move(300.0f, 200.0f);
        Task* t = carrier(200.0f);
        t->floats[1] = k.speed;
        t->state = 1;
        Task* p = bench.player_stand_in();
        std::vector<float> seen;
        float last_y = p->y;
        const int frames = bench.frames_until_end(t, 20, [&](int) {
            seen.push_back(speed(t));
            last_y = p->y;
        });
        ASSERT_EQ(seen.size(), k.speeds.size());
        for (size_t i = 0; i < seen.size(); i++)
            EXPECT_NEAR(seen[i], k.speeds[i], 1e-5f);
        // The callback misses the ending frame, hence the one added. The longest case, -2.0, has
        // nine speeds and so takes exactly the ten frames allowed.
        EXPECT_EQ(frames, int(k.speeds.size()) + 1);
        EXPECT_LE(frames, 10);
        EXPECT_FLOAT_EQ(p->y, last_y) << "the player is not moved in the last frame";
        task_kill_with_destroy(c);
        bench.step();
    }
}

TEST_F(Guardian8CarrierTest, EndsWithItsOwner)
{
    Task* t = carrier(240.0f);
    bench.step();
    task_kill_with_destroy(c);
    EXPECT_EQ(bench.frames_until_end(t, 3), 1);
}

}  // namespace
