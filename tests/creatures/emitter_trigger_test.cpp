// The emitter trigger: with a count limit of 0 the presence mover arms its shot
// on the first frame strictly inside its rectangle (not on its edge) and fires on
// the second, the strike mover on the frame after its first strike (every strike
// clinks); firing spawns the emitter with the trigger's arguments
// and runs the placement's actions, placement kept; conditions failing recall the
// emitter and disarm the trigger until they hold again.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/emitter_trigger.h"
#include "creatures/evegxx.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "world/world.h"

namespace {

constexpr uint16_t HOLD = 2181, FIRED = 2182;

struct TriggerTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(EVEGXX_SET, 22, 20, 20, 22);
        flag_op(1, FLAG_OP_SET, HOLD);
        flag_op(0, FLAG_OP_SET, FIRED);
    }
    // At (300, 340): the rectangle 100 x 100 to its right (from x 320), p2 = 0.
    Task* make(int32_t mover)
    {
        return bench.place({.type = 162,
                            .params = {1, mover, 0, 100, 100, 3, 0, 0, 0, 0, 2, 0, 0, 40},
                            .conds = {{HOLD, FLAG_OP_EQ, 1}},
                            .actions = {{FIRED, FLAG_OP_SET, 1}},
                            .x = 300,
                            .y = 340});
    }
    // The player's reference point (base + (20, 24)) at (px, py).
    void reference_at(float px, float py) { bench.player_move(px - 20.0f, py - 24.0f); }
};

TEST_F(TriggerTest, PresenceStrictlyInsideFiresOnTheSecondFrame)
{
    const struct {
        const char* name;
        float px, py;
        bool fires;
    } cases[] = {
        {"inside", 370, 390, true},
        {"on the left edge", 320, 390, false},
        {"on the bottom edge", 370, 440, false},
        {"left of the trigger", 290, 390, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(0);
        ASSERT_NE(t, nullptr);
        reference_at(c.px, c.py);
        bench.step();
        EXPECT_EQ(t->state, c.fires ? TRIGGER_FIRING : TRIGGER_ARMED);
        EXPECT_EQ(ObjectBench::count_made_by(evegxx_create), 0);
        bench.step();
        EXPECT_EQ(t->state, c.fires ? TRIGGER_WATCHING : TRIGGER_ARMED);
        EXPECT_EQ(ObjectBench::count_made_by(evegxx_create), c.fires ? 1 : 0);
        task_kill(t);
        for (Task* e : ObjectBench::made_by(evegxx_create))
            task_kill(e);
        bench.step();
    }
}

TEST_F(TriggerTest, FiringSpawnsTheEmitterRunsTheActionsAndFailingConditionsRecallIt)
{
    Task* t = make(0);
    ASSERT_NE(t, nullptr);
    reference_at(370, 390);
    bench.step(2);
    ASSERT_EQ(t->state, TRIGGER_WATCHING);
    Task* e = ObjectBench::only(evegxx_create);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->x, 300.0f);
    EXPECT_EQ(e->y, 380.0f) << "40 below the trigger";
    EXPECT_EQ(e->ints[0], 1) << "the trigger's side is its facing";
    EXPECT_EQ(e->ints[1], 3) << "p5 as its shot kind";
    EXPECT_EQ(e->ints[6], 2) << "p10 as its shot damage";
    EXPECT_EQ(flag(FIRED), 1);
    EXPECT_TRUE(t->active) << "the trigger stays";
    bench.step(5);
    EXPECT_EQ(t->state, TRIGGER_WATCHING);
    flag_op(0, FLAG_OP_SET, HOLD);
    bench.step();
    EXPECT_EQ(t->state, TRIGGER_DISARMED);
    EXPECT_EQ(t->ptrs[TRIGGER_PTR_EMITTER], nullptr);
    bench.step();
    EXPECT_EQ(ObjectBench::count_made_by(evegxx_create), 0) << "the emitter recalled";
    flag_op(1, FLAG_OP_SET, HOLD);
    bench.step();
    EXPECT_EQ(t->state, TRIGGER_ARMED);
    bench.step(2);
    EXPECT_EQ(t->state, TRIGGER_WATCHING) << "armed again, the player still inside";
    task_kill(t);
}

TEST_F(TriggerTest, TheStrikeMoverFiresOnTheSecondStrikeAndEveryStrikeClinks)
{
    Task* t = make(1);
    ASSERT_NE(t, nullptr);
    reference_at(100, 390);
    bench.step();
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t, t), 1u);
    weapon(t->x, t->y + 10, 10, 10, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(t->state, TRIGGER_FIRING) << "one strike exceeds a limit of 0";
    bench.step();
    EXPECT_EQ(t->state, TRIGGER_WATCHING);
    Task* e = ObjectBench::only(evegxx_create);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->y, 340.0f) << "at the trigger's place";
    weapon(t->x, t->y + 10, 10, 10, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(sound_count(7), 2) << "watching, a strike still clinks";
}

}  // namespace
