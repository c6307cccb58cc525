// The walking villager: its two layers' sequences by facing and variant, its
// speeds and wait length by pace level, the stop at a wall with two waits and
// the turn on key changes only, one hemmed in on both sides, a set without the
// stopped sequences, the shifted cells of the late fields, and a removal that
// frees both layers without running the placement's actions.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/walking_villager.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"
#include "world/world.h"

namespace {

// Set 13 with `sequences` sequences; sequence s shows cell s in each of its two
// keys of 4 frames, so a layer's sequence and key can be read from its instance.
MddFileDesc villager_set(int sequences)
{
    MddFileDesc d;
    for (int i = 0; i < 8; i++)
        d.cells.push_back({int16_t(40 * i), 0, 40, 60, {}});
    for (int s = 0; s < sequences; s++) {
        MddSequenceSpec seq{false, {}};
        for (int k = 0; k < 2; k++)
            seq.keys.push_back(MddKeySpec{4, 0, {{uint16_t(s), 0, 20, 30, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

struct VillagerTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(VILLAGER_SET, villager_set(8));
    }
    Task* make(float x, int32_t facing, int32_t level = 1, int32_t variant = 0,
               std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 25, .params = {facing, level, variant}, .actions = actions, .x = x, .y = 380});
    }
    static const AnimInstance* body(const Task* t) { return static_cast<const AnimInstance*>(t->ptrs[0]); }
    static const AnimInstance* back(const Task* t) { return static_cast<const AnimInstance*>(t->ptrs[1]); }
};

TEST_F(VillagerTest, ItsLayersStartOnTheSequencesOfItsFacingAndVariant)
{
    const struct {
        int32_t facing, variant;
        uint16_t body, back;
    } cases[] = {
        {0, 0, 0, 2},
        {1, 0, 1, 3},
        {0, 1, 0, 4},
        {5, 7, 1, 5},  // any non-zero value: right, the second variant
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << " variant " << c.variant);
        dirty_free_records();
        Task* t = make(300, c.facing, 1, c.variant);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(body(t)->sequence, c.body);
        EXPECT_EQ(back(t)->sequence, c.back);
        EXPECT_EQ(body(t)->key, 0);
        EXPECT_EQ(t->orient, 0) << "the poses carry the mirroring";
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 5);
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->state, VILLAGER_WALKING);
        EXPECT_EQ(t->work[VILLAGER_WORK_WAIT], 0);
        EXPECT_EQ(t->work[VILLAGER_WORK_WAITS], 0);
        EXPECT_EQ(t->floats[VILLAGER_FLOAT_SHIFT], 0.0f);
        task_kill(t);
    }
}

TEST_F(VillagerTest, PaceLevelSetsTheSpeedTheAnimationAndTheWaits)
{
    const struct {
        int32_t level;
        float speed, anim;
        int wait;  // frames
    } cases[] = {
        {0, 0.3f, 1.25f, 8},
        {1, 0.6f, 1.125f, 7},
        {7, 2.4f, 0.375f, 1},
        {9, 3.0f, 0.125f, 1},  // a wait length below 0 still lasts one frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        lay({"a wall to the left", 20, 30, 22, 44, 0, 0, 0});
        Task* t = make(240, 0, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[VILLAGER_FLOAT_SPEED], c.speed);
        EXPECT_FLOAT_EQ(t->floats[VILLAGER_FLOAT_ANIM_SPEED], c.anim);
        float x = t->x;
        int walked = 0;
        while (t->state == VILLAGER_WALKING && walked < 100) {
            bench.step();
            walked++;
            if (t->state == VILLAGER_WALKING) {
                EXPECT_NEAR(x - t->x, c.speed, 1e-4);
                x = t->x;
            }
        }
        ASSERT_EQ(t->state, VILLAGER_STOPPED);
        EXPECT_EQ(body(t)->sequence, 6);
        EXPECT_EQ(body(t)->key, 0);
        EXPECT_EQ(back(t)->key, 0) << "the back layer restarts";
        const float stopped_x = t->x;
        // The first wait: the body shows key 1, the back layer the way back.
        bench.step(c.wait - 1);
        EXPECT_EQ(body(t)->key, 0);
        EXPECT_EQ(back(t)->sequence, 2);
        bench.step();
        EXPECT_EQ(body(t)->key, 1);
        EXPECT_EQ(body(t)->sequence, 6);
        EXPECT_EQ(back(t)->sequence, 3);
        EXPECT_EQ(back(t)->key, 0);
        // The second wait ends in the turn.
        bench.step(c.wait - 1);
        EXPECT_EQ(t->state, VILLAGER_STOPPED);
        bench.step();
        EXPECT_EQ(t->state, VILLAGER_WALKING);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
        EXPECT_EQ(body(t)->sequence, 1);
        EXPECT_EQ(body(t)->key, 0);
        EXPECT_EQ(t->x, stopped_x) << "it stands while stopped";
        bench.step();
        EXPECT_GT(t->x, stopped_x);
        task_kill(t);
    }
}

TEST_F(VillagerTest, TheLayersAdvanceOnlyWhileItWalksFreely)
{
    // Level 0: keys of 4 frames at speed 1.25 change when the counter passes 5.
    Task* t = make(300, 1, 0);
    ASSERT_NE(t, nullptr);
    std::vector<uint16_t> keys;
    for (int n = 0; n < 12; n++) {
        bench.step();
        keys.push_back(body(t)->key);
        EXPECT_EQ(back(t)->key, body(t)->key);
    }
    EXPECT_EQ(keys, (std::vector<uint16_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
}

TEST_F(VillagerTest, HemmedInOnBothSidesItNeverMoves)
{
    fill(20, 30, 22, 44);
    fill(26, 30, 28, 44);
    Task* t = make(220, 0, 7);  // waits of one frame
    ASSERT_NE(t, nullptr);
    std::vector<int32_t> states;
    for (int n = 0; n < 9; n++) {
        bench.step();
        states.push_back(t->state * 10 + t->work[CREATURE_WORK_FACING]);
        EXPECT_EQ(t->x, 220.0f);
    }
    // Stopped at once, two waits, the turn; then the same the other way.
    EXPECT_EQ(states, (std::vector<int32_t>{10, 10, 1, 11, 11, 0, 10, 10, 1}));
}

TEST_F(VillagerTest, ASetWithoutTheStoppedSequencesShowsSequence0)
{
    bench.anim_set(VILLAGER_SET, villager_set(6));
    Task* t = make(2, 0, 7);
    ASSERT_NE(t, nullptr);
    bench.step(2);
    ASSERT_EQ(t->state, VILLAGER_STOPPED);
    EXPECT_EQ(body(t)->sequence, 0);
}

TEST_F(VillagerTest, InTheLateFieldsItsCellsAreShifted320TexelsAndItHasNoBoxes)
{
    for (uint8_t field : {18, 19, 21, 22}) {
        SCOPED_TRACE(testing::Message() << "field " << int(field));
        const uint8_t before = cur_field;
        cur_field = field;
        Task* t = make(300, 0);
        cur_field = before;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[VILLAGER_FLOAT_SHIFT], field >= 19 && field <= 21 ? 320.0f : 0.0f);
        EXPECT_EQ(t->floats[VILLAGER_FLOAT_SHIFT + 1], 0.0f);
        task_kill(t);
    }
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    weapon(t->x, t->y, 40, 60, 5);
    bench.step(3);
    EXPECT_EQ(t->life, 1) << "a blow passes through";
    EXPECT_TRUE(bench.strikes.empty()) << "it never hurts";
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(t->post_update_fn, nullptr);
}

TEST_F(VillagerTest, RemovedItFreesBothLayersAndRunsNoActions)
{
    Task* t = make(300, 0, 1, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    bench.step();
    task_kill(t);
    bench.step();
    EXPECT_EQ(flag(122), 0);
}

}  // namespace
