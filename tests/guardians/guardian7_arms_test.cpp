// Guardian 7's arms: the idle keys' table, the volleys only in the attacking
// states within their budget and delay, and the both-arms sweep's glows and
// streams, turning the short way and stopped by the guardian's death.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task.h"
#include "guardians/guardian7_fixture.h"
#include "render/anim.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

// Helpers for following one boss through its arms part. The arms are a task of their own, reached
// through a pointer slot of the body, and work[13] there is the sweep's step, which the sweep
// tests wait on before they measure.
struct Guardian7ArmsTest : Guardian7Test {
    static Task* arms(Task* b) { return static_cast<Task*>(b->ptrs[GUARDIAN7_PTR_ARMS]); }
    static int count(TaskFn f) { return int(ObjectBench::made_by(f).size()); }
    // Steps until the arms' sweep step reaches n; false after the limit.
    bool sweep_to(Task* a, int32_t n, int limit = 600)
    {
        // The step is tested before each frame, so arms already at n return without a frame
        // passing and the caller measures from the frame that reached n.
        for (int f = 0; f < limit && a->active; f++) {
            if (a->work[13] == n)
                return true;
            bench.step();
        }
        // The loop ends after its last frame without looking again, so a step reached on frame 600
        // is caught here.
        return a->active && a->work[13] == n;
    }
    // The body in its last phase, at the pattern step that chooses the
    // both-arms attack, driven into it from the hover.
    Task* sweeping()
    {
        Task* b = landed();
        if (!b)
            return nullptr;
        // Written after the landing and before run_to, so that the choice made from the hover
        // reads these values.
        b->work[GUARDIAN7_WORK_PHASE] = 2;
        b->work[GUARDIAN7_WORK_STEP] = 1;
        return run_to(b, GUARDIAN7_BOTH_ARMS) ? b : nullptr;
    }
};

TEST_F(Guardian7ArmsTest, AnIdleKeyMovesOneStepOverNFramesOrTwoOverTwiceNWrappedIntoZeroToFour)
{
    AnimInstance* m = anim_create(GUARDIAN7_SET_ARM_FIRST + 1);
    ASSERT_NE(m, nullptr);
    constexpr int32_t n = 40;
    for (int32_t k = 0; k <= 4; k++) {
        bool one = false, two = false;
        // The pick is random, so many draws from the same key are needed to see both lengths of
        // move.
        for (int draw = 0; draw < 200; draw++) {
            const int32_t got = guardian7_segment_pick_key(k, m, n);
            SCOPED_TRACE(testing::Message() << "from " << k << " to " << got);
            ASSERT_GE(got, 0);
            ASSERT_LE(got, 4);
            EXPECT_EQ(m->key, k) << "the segment starts from its current key";
            // One of k - 1, k - 2, k + 1, k + 2, wrapped by 4.
            int step = 0;
            // Wrapping adds or takes 4, not 5, so from key 0 a step of -1 gives 3, and both -2 and
            // 2 give 2. Two steps can share a target only when their lengths match, so the length
            // found is certain whichever match is kept. A step of 0 afterwards means the key was
            // out of reach.
            for (int s : {-2, -1, 1, 2}) {
                int w = k + s;
                w = w < 0 ? w + 4 : w > 4 ? w - 4 : w;
                if (w == got)
                    step = s;
            }
            ASSERT_NE(step, 0);
            // The stored length is one less than the frames taken: 39 for one step and 79 for two
            // when n is 40.
            EXPECT_EQ(m->tween_length + 1, std::abs(step) == 1 ? n : 2 * n);
            (std::abs(step) == 1 ? one : two) = true;
        }
        EXPECT_TRUE(one && two) << "both kinds of move are drawn from " << k;
    }
    anim_free(m);
}

TEST_F(Guardian7ArmsTest, VolleysLeaveOnlyInTheAttackingStatesAfterTheDelayWithinTheBudget)
{
    Task* b = landed();
    ASSERT_NE(b, nullptr);
    Task* a = arms(b);
    ASSERT_EQ(a->create_fn, guardian7_arms_create);
    EXPECT_EQ(a->work[11], 2) << "two beams a volley at first";
    int beams = 0, first_at = -1;
    std::vector<Task*> seen;
    for (int f = 0; f < 1500; f++) {
        // Read before the frame runs, since firing may change it. The check below adds this
        // frame's own tick, so 119 here passes and 118 fails.
        const int32_t timer = a->work[0];
        bench.step();
        for (Task* beam : ObjectBench::made_by(guardian7_beam_create)) {
            if (std::find(seen.begin(), seen.end(), beam) != seen.end())
                continue;
            seen.push_back(beam);
            beams++;
            if (first_at < 0)
                first_at = f;
            const int32_t s = a->state;
            EXPECT_TRUE(s == GUARDIAN7_HOVER || s == GUARDIAN7_FIRST_HAND || s == GUARDIAN7_SECOND_HAND ||
                        s == GUARDIAN7_SCATTER)
                << "fired in state " << s;
            EXPECT_GE(timer + 1, 120) << "not before the delay";
            // The beam carries in ints[2] the index of its segment's cool-down within the arms'
            // work. The full value is expected because the beam is looked at in the frame it first
            // appears.
            EXPECT_EQ(a->work[beam->ints[2]], b->ints[GUARDIAN7_INT_BEAM_COOL]) << "its segment cools";
            EXPECT_EQ(beam->ints[0], b->ints[GUARDIAN7_INT_BEAM_DAMAGE]);
        }
        EXPECT_LE(count(guardian7_beam_create), a->work[11]) << "frame " << f;
        EXPECT_EQ(a->work[GUARDIAN7_ARMS_WORK_FIRED], count(guardian7_beam_create)) << "frame " << f;
        // Ended beams leave the list, so a later beam at the same address would be counted as a
        // new one.
        seen.erase(std::remove_if(seen.begin(), seen.end(), [](Task* t) { return !t->active; }), seen.end());
    }
    EXPECT_GT(beams, 2) << "volley after volley";
}

TEST_F(Guardian7ArmsTest, TheSweepChargesSevenGlowsThenPoursStreamsTurningTheShortWayTowardThePlayer)
{
    Task* b = sweeping();
    ASSERT_NE(b, nullptr);
    Task* a = arms(b);
    ASSERT_TRUE(sweep_to(a, 1));
    bench.step();
    EXPECT_EQ(a->work[14], 21) << "all seven wake with three quads each";
    bench.step();
    EXPECT_EQ(a->work[14], 18) << "six charging glows, three quads each";
    ASSERT_TRUE(sweep_to(a, 2));
    // A non-zero work[15] marks a turn toward smaller angles, so the expected difference is
    // negative.
    const int turn = a->work[15] ? -1 : 1;
    const float start = a->floats[0];
    bench.step(2);
    EXPECT_EQ(count(guardian7_sweep_create), 7);
    float d = a->floats[0] - start;
    // Brings the difference across the 0/360 seam back to the short way: from 359.5 to 0.72 is
    // -358.78, which becomes 1.22, two frames of 0.61.
    d = d > 180.0f ? d - 360.0f : d < -180.0f ? d + 360.0f : d;
    // The turn may finish within these two frames, so its size is checked only while the step is
    // still 2. The tolerance allows one frame's turn more or less.
    if (a->work[13] == 2)
        EXPECT_NEAR(d, turn * 0.61f * 2.0f, 0.61f * 1.01f);
    for (Task* s : ObjectBench::made_by(guardian7_sweep_create))
        EXPECT_NEAR(s->floats[0], a->floats[0], 0.62f) << "each stream follows the angle, a frame behind";
    Task* s = ObjectBench::made_by(guardian7_sweep_create).front();
    EXPECT_GT(boxes(HITBOX_CREATURE_ATTACK, s), 0);
    ASSERT_TRUE(sweep_to(a, 3));
    bench.step(120);
    EXPECT_EQ(count(guardian7_sweep_create), 0) << "the streams finish their particles and end";
}

TEST_F(Guardian7ArmsTest, AGuardianKilledMidSweepStopsTheStreams)
{
    Task* b = sweeping();
    ASSERT_NE(b, nullptr);
    Task* a = arms(b);
    ASSERT_TRUE(sweep_to(a, 2));
    // Lets streams appear before the kill; without them the final count of 0 would prove nothing.
    bench.step(3);
    ASSERT_GT(count(guardian7_sweep_create), 0);
    b->life = 0;
    bench.step();
    // The sweep step drops to 0 in the first frame after the death, while the streams get 60 more
    // frames to end.
    EXPECT_EQ(a->work[13], 0);
    bench.step(60);
    EXPECT_EQ(count(guardian7_sweep_create), 0);
}

}  // namespace
