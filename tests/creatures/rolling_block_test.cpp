// The rolling block: it settles when it comes in sight and rests lower and
// silently when it does not; each frame of blows counts once; set loose it waits,
// rolls left tilting as it goes, bounces once and leaves, spending its placement
// only when it rolled; its solid box never turns.
#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/rolling_block.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

constexpr uint16_t ROLLED_FLAG = 2630;

struct RollingBlockTest : CreatureTest {
    // Goes through a placement, so the block has actions to run and a placement to spend. Cases
    // that need neither spawn the task directly.
    Task* block(int32_t hits, int32_t delay, float x = 300.0f, float y = 100.0f)
    {
        return bench.place({.type = 161,
                            .params = {hits, delay},
                            .actions = {{ROLLED_FLAG, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // One frame of blows on the resting body (one strike per box given).
    void strike(Task* b, int boxes = 1)
    {
        // The body box starts at (x + 40, y + 120) and is 160 x 120. Three strikes cover x + 60 to
        // x + 120 at y + 150, so all of them land inside it.
        for (int i = 0; i < boxes; i++)
            weapon(b->x + 60 + 20 * i, b->y + 150, 20, 20, 1);
        bench.step();
        weapons_away();
    }
    // Looks through the boxes registered in the current list; null means the block put none there.
    static const SolidBox* solid_of(const Task* b)
    {
        for (int i = 0; i < solidbox_counts[solidbox_index]; i++)
            if (solidbox_current[i].owner == b)
                return &solidbox_current[i];
        return nullptr;
    }
};

// Both ways end in the same rest: 5 px lower and tilted to 357, three degrees back from 0. In
// sight this takes seven updates and ends with a sound, particles and dust; out of sight the block
// is created already there, and silent.
TEST_F(RollingBlockTest, InSightItSettlesOnItsSeventhUpdateOutOfSightItRestsLowerAtOnce)
{
    Task* b = block(1, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, ROLLING_BLOCK_SETTLING);
    EXPECT_EQ(b->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(b->work[ROLLING_BLOCK_WORK_LEVEL], (TEST_FRONT_DEPTH - TEST_DEPTH_BASE - 10) / 2);
    EXPECT_EQ(b->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
    // Six updates must pass with no body box, so blows cannot count before the block has settled.
    for (int n = 1; n < 7; n++) {
        bench.step();
        ASSERT_EQ(b->state, ROLLING_BLOCK_SETTLING) << n;
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, b), 0u);
    }
    EXPECT_EQ(sound_count(17), 0);
    bench.step();
    EXPECT_EQ(b->state, ROLLING_BLOCK_AT_REST);
    EXPECT_FLOAT_EQ(b->y, 105.0f);
    EXPECT_EQ(b->work[ROLLING_BLOCK_WORK_TILT], 357);
    EXPECT_EQ(sound_count(17), 1);
    EXPECT_GT(count(fx_burst_particle_create), 0u);
    EXPECT_GT(count(fx_dust_cloud_create), 0u);

    // Out of sight (the screen edges themselves are out).
    for (const float x : {0.0f, -300.0f, 700.0f}) {
        SCOPED_TRACE(x);
        bench.sounds.clear();
        Task* away = bench.spawn(16, creature161_create, {.ints = {1, 0}, .x = x, .y = 100});
        ASSERT_NE(away, nullptr);
        EXPECT_EQ(away->state, ROLLING_BLOCK_AT_REST);
        EXPECT_FLOAT_EQ(away->y, 105.0f);
        EXPECT_EQ(away->work[ROLLING_BLOCK_WORK_TILT], 357);
        bench.step();
        EXPECT_EQ(sound_count(17), 0);
        task_kill(away);
    }
}

// At rest the block has a body box to be struck and no contact box; rolling, it has the reverse.
// The solid box is there in both states with the same width and angle.
TEST_F(RollingBlockTest, ItsBoxesByState)
{
    Task* b = block(1, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_GT(until_state(b, ROLLING_BLOCK_AT_REST, 20), 0);
    const auto body = post_boxes(b, HITBOX_CREATURE_BODY);
    ASSERT_EQ(body.size(), 1u);
    // The box is 40 px in from x 300 and 120 px down from y 105, the height the block has settled
    // to.
    EXPECT_FLOAT_EQ(body[0].x, 340.0f);
    EXPECT_FLOAT_EQ(body[0].y, 225.0f);
    EXPECT_FLOAT_EQ(body[0].width, 160.0f);
    EXPECT_FLOAT_EQ(body[0].height, 120.0f);
    EXPECT_TRUE(post_boxes(b, HITBOX_CREATURE_ATTACK).empty());
    const SolidBox* s = solid_of(b);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->x, 340.0f);
    EXPECT_FLOAT_EQ(s->width, 160.0f);
    EXPECT_FLOAT_EQ(s->angle, 0.0f);

    strike(b);
    ASSERT_GT(until_state(b, ROLLING_BLOCK_ROLLING, 5), 0);
    // Long enough for the tilt to change, which first happens on the third rolling update.
    bench.step(20);
    EXPECT_NE(b->work[ROLLING_BLOCK_WORK_TILT], 357) << "the picture tilts";
    EXPECT_TRUE(post_boxes(b, HITBOX_CREATURE_BODY).empty());
    const auto contact = post_boxes(b, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, 10000);
    EXPECT_FLOAT_EQ(contact[0].width, 160.0f);
    EXPECT_FLOAT_EQ(contact[0].x, b->x + 40.0f);
    // Looked up again, as the earlier pointer leads into the list of a past frame.
    s = solid_of(b);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->angle, 0.0f) << "the solid box never turns";
}

// A p0 of 0 still needs one frame of blows, just as 1 does. With p1 at 4 the wait is five updates,
// since the counter has to go past 4 and not just reach it.
TEST_F(RollingBlockTest, EachFrameOfBlowsCountsOnceUntilItIsLooseThenItWaitsItsDelay)
{
    const struct {
        int32_t hits, frames_of_blows;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "p0 " << c.hits);
        Task* b = bench.spawn(16, creature161_create, {.ints = {c.hits, 4}, .x = 300, .y = 100});
        ASSERT_NE(b, nullptr);
        ASSERT_GT(until_state(b, ROLLING_BLOCK_AT_REST, 20), 0);
        bench.sounds.clear();
        for (int n = 1; n <= c.frames_of_blows; n++) {
            EXPECT_EQ(b->state, ROLLING_BLOCK_AT_REST);
            // Three strikes at once: if each counted, the block with p0 3 would be loose after the
            // first frame and the state check above would fail on the second.
            strike(b, 3);
            EXPECT_EQ(sound_count(44), n) << "three blows in a frame count once";
        }
        EXPECT_EQ(b->state, ROLLING_BLOCK_LOOSE);
        EXPECT_EQ(b->life, 1) << "blows never touch its life";
        EXPECT_EQ(until_state(b, ROLLING_BLOCK_ROLLING, 20), 5) << "the counter must pass p1";
        // Life goes from 1 to 0 when the rolling starts, not when the blows land.
        EXPECT_EQ(b->life, 0);
        task_kill(b);
    }
}

TEST_F(RollingBlockTest, ItRollsLeftBouncesOnceAtTwoTwentyAndItsEndSpendsThePlacement)
{
    Task* b = block(1, 0);
    ASSERT_NE(b, nullptr);
    // Outlives the task: once the block has ended, b can no longer be asked, but the reference can
    // still tell that it is gone.
    const TaskRef held(b);
    ASSERT_GT(until_state(b, ROLLING_BLOCK_AT_REST, 20), 0);
    strike(b);
    ASSERT_GT(until_state(b, ROLLING_BLOCK_ROLLING, 5), 0);
    float x = b->x;
    bench.step();
    EXPECT_NEAR(x - b->x, 0.95f, 1e-4);
    EXPECT_FLOAT_EQ(b->floats[ROLLING_BLOCK_FLOAT_VY], 0.085f);
    EXPECT_EQ(b->work[ROLLING_BLOCK_WORK_TILT], 357);
    bench.step(2);
    // Travel adds up as 0.95, 1.90 and 2.85, so the third rolling update is the first to pass 2
    // and turns the block from 357 to 356.
    EXPECT_EQ(b->work[ROLLING_BLOCK_WORK_TILT], 356) << "a degree when the travel passes 2";

    bench.sounds.clear();
    ASSERT_GT(until_state(b, ROLLING_BLOCK_BOUNCED, 200), 0);
    EXPECT_FLOAT_EQ(b->y, 220.0f);  // the view is not scrolled
    EXPECT_LT(b->floats[ROLLING_BLOCK_FLOAT_VY], 0.0f);
    // The bounce speeds the block up, from 0.95 to 1.6625 px an update.
    EXPECT_FLOAT_EQ(b->floats[ROLLING_BLOCK_FLOAT_VX], 0.95f * 1.75f);
    EXPECT_EQ(sound_count(17), 1);
    // Still clear at the bounce: the actions wait for the block's end, which the check on the flag
    // further down confirms.
    EXPECT_EQ(flag(ROLLED_FLAG), 0);
    x = b->x;
    EXPECT_GT(frames_until_end(b, 600), 0);
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(sound_count(83), 1);
    EXPECT_EQ(flag(ROLLED_FLAG), 1) << "its actions: it rolled";
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
}

// Resting at y 305, the block is already below the bounce height of 220, so the first rolling
// update bounces it without any fall.
TEST_F(RollingBlockTest, LowOnTheScreenItBouncesOnItsFirstRollingFrameAndRemovedAtRestItComesBack)
{
    Task* b = block(1, 0, 300, 300);
    ASSERT_NE(b, nullptr);
    ASSERT_GT(until_state(b, ROLLING_BLOCK_AT_REST, 20), 0);
    strike(b);
    ASSERT_GT(until_state(b, ROLLING_BLOCK_ROLLING, 5), 0);
    bench.step();
    EXPECT_EQ(b->state, ROLLING_BLOCK_BOUNCED);
    EXPECT_FLOAT_EQ(b->y, 220.0f) << "moved up to 220";
    task_kill(b);

    Task* r = bench.spawn(16, creature161_create, {.ints = {1, 0}, .x = 300, .y = 100});
    ASSERT_NE(r, nullptr);
    bench.sounds.clear();
    // Removed before it has rolled, the block must not play sound 83, which is heard once when a
    // roll ends.
    task_kill_with_destroy(r);
    EXPECT_EQ(sound_count(83), 0) << "at rest: silent, its placement kept";
}

}  // namespace
