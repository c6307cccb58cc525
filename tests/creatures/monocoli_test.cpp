// The monocoli: the reach of its aim at the player, the computed leap that comes
// down on the player with its own contact damage, the leap drawn from the room
// around it, the drop that ends below the view and the defeat that spends the
// placement.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/monocoli.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/flags.h"

namespace {

struct MonocoliTest : CreatureTest {
    // On the floor, facing right: p3 life 2, p4 contact 3, p5 coming down 6.
    Task* make(float x, float y = FLOOR_Y - 40.0f, int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 74, .params = {1, 0, level, 2, 3, 6, 0}, .actions = actions, .x = x, .y = y});
    }
    void player_at(float x, float y)
    {
        bench.player_stand_in()->base_x = x;
        bench.player_stand_in()->base_y = y;
    }
};

TEST_F(MonocoliTest, ItAimsOnlyAtAPlayerAShortWayAheadOnePlatformUpOrDown)
{
    const struct {
        const char* name;
        float ahead, above;  // the player's offset from it
        bool aims;
    } cases[] = {
        {"47 above, 40 ahead", 40, 47, true},   {"exactly 46 above", 40, 46, false},
        {"exactly 120 above", 40, 120, false},  {"61 below", 40, -61, true},
        {"exactly 60 below", 40, -60, false},   {"exactly 120 below", 40, -120, false},
        {"exactly 80 ahead", 80, 60, false},    {"exactly 0 ahead", 0, 60, false},
        {"behind it", -40, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300);
        ASSERT_NE(t, nullptr);
        player_at(t->x + c.ahead, t->y - c.above);
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(t->state, c.aims ? MONOCOLI_CROUCH : MONOCOLI_IDLE);
        if (c.aims) {
            EXPECT_EQ(t->work[MONOCOLI_WORK_LEAP], MONOCOLI_LEAP);
            EXPECT_EQ(bench.sound_ids(), std::vector<int>{160});
            EXPECT_FLOAT_EQ(t->floats[MONOCOLI_FLOAT_LANDING], t->y - c.above - 20.0f);
        }
        task_kill(t);
    }
}

TEST_F(MonocoliTest, TheLeapAtThePlayerCoversTheDistanceInTheComputedFrames)
{
    const struct {
        const char* name;
        float y, above;
        float vy;
        int32_t frames;  // n + rise
    } cases[] = {
        // Below: h = py - (sy - 7) = 7 + 70 = 77 -> n 25; rise 8.
        {"the player 70 below", 300, -70, -2.0f, 25 + 8},
        // Above, from high up: h = py - 0 = 20 -> n 13 (13*14/8 = 22.75); rise 32.
        {"the player 80 above, near the top", 100, 80, -8.0f, 13 + 32},
        // h = 119 + 7 = 126, past the last i: n 32.
        {"a long way down", 20, -119, -2.0f, 32 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = int(c.y + 40.0f) / 10;
        fill(25, row, 40, row + 1);  // a platform to stand on
        Task* t = make(300, c.y);
        ASSERT_NE(t, nullptr);
        player_at(t->x + 40.0f, t->y - c.above);
        bench.step();
        ASSERT_EQ(t->state, MONOCOLI_CROUCH);
        EXPECT_EQ(t->floats[MONOCOLI_FLOAT_VY], c.vy);
        EXPECT_FLOAT_EQ(t->floats[MONOCOLI_FLOAT_VX], 40.0f / float(c.frames));
        task_kill(t);
        fill(25, row, 40, row + 1, 0);
    }
}

TEST_F(MonocoliTest, ComingDownOnThePlayerItHurtsWithItsOwnDamageAndLandsOnTheFirstFloorBelow)
{
    fill(20, 36, 40, 37);  // a platform 40 px up: its top at 360
    Task* t = make(300, 320);
    ASSERT_NE(t, nullptr);
    player_at(340, 392);  // on the floor, 72 below
    bench.sounds.clear();
    bool hurt_more = false;
    for (int n = 0; n < 200 && t->state != MONOCOLI_LEAP_LANDING; n++) {
        bench.step();
        if (t->state == MONOCOLI_LEAP && t->floats[MONOCOLI_FLOAT_VY] > 0.0f) {
            post(t);
            const HitBox* b = box_of(HITBOX_CREATURE_ATTACK, t);
            hurt_more |= b && b->value == 6;
        }
    }
    EXPECT_TRUE(hurt_more);
    ASSERT_EQ(t->state, MONOCOLI_LEAP_LANDING);
    EXPECT_EQ(t->anim_seq, 7);
    EXPECT_FLOAT_EQ(t->y + 40.0f, FLOOR_Y);
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_EQ(sounds.back(), 17);
}

TEST_F(MonocoliTest, ADropBelowTheViewEndsItWithoutItsFlagActionsAndADefeatSpendsThem)
{
    fill(0, 44, 64, 48, 0);  // no floor
    Task* t = make(300, 300, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    const TaskRef held(t);
    for (int n = 0; n < 200 && held.alive(); n++)
        bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(flag(122), 0);

    floor_only();
    Task* u = make(300, FLOOR_Y - 40.0f, 0, {{123, FLAG_OP_SET, 1}});
    ASSERT_NE(u, nullptr);
    const TaskRef alive(u);
    weapon(u->x, u->y, 40, 40, 2);
    for (int n = 0; n < 60 && alive.alive(); n++)
        bench.step();
    EXPECT_FALSE(alive.alive());
    EXPECT_EQ(flag(123), 1);
}

TEST_F(MonocoliTest, WithNoRoomAboveOrBelowItChoosesTheLowHopAndLandsOnItsFloor)
{
    fill(20, 24, 44, 25);  // its platform, top at 240
    fill(28, 12, 36, 16);  // terrain 80 px above it
    fill(28, 28, 36, 32);  // and 80 px below
    Task* t = make(300, 200.0f, 5);  // a wait of -5: it chooses on its first idle frame
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work[MONOCOLI_WORK_WAIT], -5);
    bench.step();
    ASSERT_EQ(t->state, MONOCOLI_CROUCH);
    EXPECT_EQ(t->work[MONOCOLI_WORK_LEAP], MONOCOLI_HOP);
    EXPECT_EQ(t->floats[MONOCOLI_FLOAT_VY], -4.0f);
    float lowest = 0.0f;
    for (int n = 0; n < 100 && t->state != MONOCOLI_LANDING; n++) {
        bench.step();
        lowest = std::min(lowest, t->floats[MONOCOLI_FLOAT_HOP]);
        EXPECT_EQ(t->y, 200.0f) << "the jump is carried in the offset";
    }
    ASSERT_EQ(t->state, MONOCOLI_LANDING);
    EXPECT_LT(lowest, -20.0f);
    EXPECT_EQ(t->floats[MONOCOLI_FLOAT_HOP], 0.0f);
    EXPECT_GT(t->x, 300.0f);
    EXPECT_EQ(bench.sound_ids().back(), 161);
}

}  // namespace
