// The surface crawler: its crawl speed by level, the leap decision (reach, open
// side, terrain on the line), the flight's attachment and mirror rules, the fall
// from the view's top, the end below the view, the shield's knock-back and the
// defeat that spends the placement.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pan.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/flags.h"

namespace {

// Adds to CreatureTest the helpers these cases share. Several cases write state, surface and speed
// straight into the task, so a flight or a wall crawl can be tested without first getting the
// creature there.
struct PanTest : CreatureTest {
    // On the floor: p1 drop kind 0, p2 level, p3 life 2, p4 contact 3, p5 leap 5.
    Task* make(float x, float y, int32_t facing, int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        // The facing goes in as p0. The flag actions belong to the placement, so a test can tell a
        // defeat, which runs them, from a plain end, which does not.
        return bench.place({.type = 80, .params = {facing, 0, level, 2, 3, 5, 0}, .actions = actions, .x = x, .y = y});
    }
    void player_at(float x, float y)
    {
        bench.player_stand_in()->base_x = x;
        bench.player_stand_in()->base_y = y;
    }
    // Runs the leap decision from a ready timer until a draw lets it go on.
    static void decide(Task* t)
    {
        // The decision depends on a random draw, so it is repeated. The timer is set back to 80
        // before each call, and 71 afterwards means the draw stopped there. Any other value is a
        // decided case, which the caller checks.
        for (int n = 0; n < 200; n++) {
            t->work[PAN_WORK_LEAP] = 80;
            pan_consider_leap(t);
            if (t->work[PAN_WORK_LEAP] != 71)
                return;
        }
        // FAIL returns from this helper alone. The calling test goes on, and its own checks then
        // run on an undecided task.
        FAIL() << "no draw of 4, 5, 6 or 8";
    }
    static bool mirrored(const Task* t) { return (t->orient & CREATURE_MIRROR) != 0; }
};

TEST_F(PanTest, ItCrawlsAtItsLevelsSpeedAndALevelBelow0CountsAs0)
{
    // The rows fit 0.95 * (level + 1) for the speed and 6 - level for the delay: level 2 gives
    // 2.85 and 4. Level -3 gives the same values as level 0.
    const struct {
        int32_t level;
        float speed;
        int32_t delay;
    } cases[] = {{0, 0.95f, 6}, {2, 2.85f, 4}, {-3, 0.95f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(300, 400, 1, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[PAN_FLOAT_SPEED], c.speed);
        EXPECT_EQ(t->work[PAN_WORK_DELAY], c.delay);
        EXPECT_EQ(t->work[PAN_WORK_SURFACE], PAN_FLOOR);
        // Read before the step, so that one update at facing 1 must add exactly the speed to x.
        const float x = t->x;
        bench.step();
        EXPECT_FLOAT_EQ(t->x, x + c.speed);
        EXPECT_EQ(t->state, PAN_CRAWL_FLOOR);
        task_kill(t);
    }
}

TEST_F(PanTest, ItLeapsOnlyAtAPlayerWithinReachOnTheOpenSideAheadWithNothingBetween)
{
    // Reach is tested as distance and 180 is already too far: (100, -100) is about 141 away, (130,
    // -130) about 184. Out of reach leaves the timer at 81, while a refusal within reach puts it
    // back to 21.
    const struct {
        const char* name;
        float dx, dy;
        bool wall;
        int32_t timer;  // after the decision; 0 leaps
    } cases[] = {
        {"above and ahead", 100, -100, false, 0},
        {"exactly 180 ahead", 180, 0, false, 81},
        {"out of reach", 130, -130, false, 81},
        {"level with it", 100, 0, false, 21},
        {"behind it", -100, -100, false, 21},
        {"terrain on the line", 100, -100, true, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wall)
            fill(36, 36, 38, 42);
        Task* t = make(300, 400, 1);
        ASSERT_NE(t, nullptr);
        player_at(t->x + c.dx, t->y + c.dy);
        bench.sounds.clear();
        decide(t);
        EXPECT_EQ(t->work[PAN_WORK_LEAP], c.timer);
        if (c.timer == 0) {
            EXPECT_EQ(t->state, PAN_WIND_UP);
            EXPECT_EQ(t->anim_seq, 7);
            // The leap has a fixed speed of 1.9 split along the line to the player. For (100,
            // -100) the heading is -45 degrees, so vx is about 1.34 and vy about -1.34.
            const float heading = std::atan2(c.dy, c.dx);
            EXPECT_FLOAT_EQ(t->floats[PAN_FLOAT_VX], 1.9f * std::cos(heading));
            EXPECT_FLOAT_EQ(t->floats[PAN_FLOAT_VY], 1.9f * std::sin(heading));
            EXPECT_EQ(bench.sound_ids(), std::vector<int>{160});
        } else {
            EXPECT_EQ(t->state, PAN_CRAWL_FLOOR);
        }
        task_kill(t);
        // Cleared after every row, so that the wall of one case cannot block the line in the next.
        fill(36, 36, 38, 42, 0);
    }
}

TEST_F(PanTest, AWallReachedInFlightTakesItWithTheMirrorRuleOfThatWall)
{
    // Cells are 10 units wide, so columns 20 to 22 cover x 200..220. Both walls stand for all
    // rows, and the sign of vx picks the one that is hit.
    fill(20, 28, 22, 38);  // a wall on the left at x 200..220
    fill(32, 28, 34, 38);  // and one on the right at x 320..340
    // The facing afterwards follows from the wall and the mirror together: on the left wall
    // mirrored gives 1 and plain gives 0, on the right wall it is the other way round.
    const struct {
        const char* name;
        float x, vx;
        int32_t rotation;
        bool mirrored;
        int32_t surface, turned;
        bool mirrored_after;
        int32_t facing;
    } cases[] = {
        {"left wall from a right wall, mirrored", 230, -2, 270, true, PAN_LEFT_WALL, 90, true, 1},
        {"left wall at rotation 90", 230, -2, 90, false, PAN_LEFT_WALL, 90, false, 0},
        {"right wall at rotation 90 flips", 270, 2, 90, false, PAN_RIGHT_WALL, 270, true, 0},
        {"right wall at rotation 0 keeps it", 270, 2, 0, true, PAN_RIGHT_WALL, 270, true, 0},
        {"right wall at rotation 0, not mirrored", 270, 2, 0, false, PAN_RIGHT_WALL, 270, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.x, 300, 0);
        ASSERT_NE(t, nullptr);
        // State and surface are set together to put the creature in mid-flight, so no leap draw or
        // player position is involved.
        t->state = PAN_LEAPING;
        t->work[PAN_WORK_SURFACE] = PAN_AIR;
        t->work[PAN_WORK_ROTATION] = c.rotation;
        t->orient = c.mirrored ? CREATURE_MIRROR : 0;
        t->floats[PAN_FLOAT_VX] = c.vx;
        t->floats[PAN_FLOAT_VY] = 0.0f;
        // The limit of 40 updates keeps a flight that never attaches from hanging the test; the
        // state check below then fails.
        for (int n = 0; n < 40 && t->state == PAN_LEAPING; n++)
            bench.step();
        EXPECT_EQ(t->state, PAN_ATTACHED);
        EXPECT_EQ(t->work[PAN_WORK_SURFACE], c.surface);
        EXPECT_EQ(t->work[PAN_WORK_ROTATION], c.turned);
        EXPECT_EQ(mirrored(t), c.mirrored_after);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing);
        EXPECT_EQ(t->floats[PAN_FLOAT_VX], 0.0f);
        task_kill(t);
    }
}

TEST_F(PanTest, ALeapOutOfTheViewsTopFallsFromTheEdgeAndLandsUpright)
{
    // From y 2 with a vertical speed of -3, one update would reach -1. That is above the view, so
    // the creature is held at y 0 and starts to fall.
    Task* t = make(300, 2, 0);
    ASSERT_NE(t, nullptr);
    t->state = PAN_LEAPING;
    t->work[PAN_WORK_SURFACE] = PAN_AIR;
    t->work[PAN_WORK_ROTATION] = 90;
    t->orient = CREATURE_MIRROR;
    t->floats[PAN_FLOAT_VX] = 0.5f;
    t->floats[PAN_FLOAT_VY] = -3.0f;
    bench.step();
    EXPECT_EQ(t->state, PAN_FALLING);
    EXPECT_EQ(t->y, 0.0f);
    EXPECT_EQ(t->anim_seq, 11);
    EXPECT_EQ(t->work[PAN_WORK_ROTATION], 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    for (int n = 0; n < 200 && t->state == PAN_FALLING; n++)
        bench.step();
    EXPECT_EQ(t->state, PAN_ATTACHED);
    EXPECT_EQ(t->work[PAN_WORK_SURFACE], PAN_FLOOR);
    // On the floor the pose reaches 40 below y, against 30 for the wall pose in the last test of
    // this suite.
    EXPECT_EQ(t->y + 40.0f, FLOOR_Y);
}

TEST_F(PanTest, FallingBelowTheViewItEndsWithoutItsFlagActions)
{
    fill(0, 44, 64, 48, 0);  // no floor
    Task* t = make(300, 400, 0, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    // The task ends inside the loop, so its life is asked of a TaskRef and not read from the
    // record itself.
    const TaskRef held(t);
    for (int n = 0; n < 100 && held.alive(); n++)
        bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(flag(122), 0);
}

TEST_F(PanTest, AShieldThrowsItBackAt85PercentAndAKillingBlowSpendsItsPlacement)
{
    Task* t = make(300, 300, 0, 0, {{122, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    t->state = PAN_LEAPING;
    t->floats[PAN_FLOAT_VX] = 2.0f;
    // A hit mark with no damage stands for contact with the shield. The speed is turned round and
    // cut to 85 percent: 2.0 becomes -1.7.
    t->attack_hit = 1;
    t->damage = 0;
    bench.sounds.clear();
    pan_hit(t);
    EXPECT_EQ(t->state, PAN_KNOCKED_BACK);
    EXPECT_FLOAT_EQ(t->floats[PAN_FLOAT_VX], -1.7f);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{6});
    // Taken back so that the updates below do not meet the shield contact again.
    t->attack_hit = 0;

    const TaskRef held(t);
    // Damage 5 against life 2 kills in one blow. The steps after it let the defeat run to its end,
    // where flag 122 must be set.
    weapon(t->x, t->y, 40, 40, 5);
    for (int n = 0; n < 60 && held.alive(); n++)
        bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(flag(122), 1);
}

TEST_F(PanTest, OnAWallItTurnsAtTheFloorAndClimbsBackNeverGoingRoundTheCorner)
{
    fill(18, 30, 22, 44);  // a wall on the left at x 180..220 down to the floor
    // Level 2 crawls at 2.85, which covers the short way down well within the 60 updates. Facing 1
    // means down on this wall, and the turn leaves facing 0, which climbs.
    Task* t = make(220, 380, 1, 2);
    ASSERT_NE(t, nullptr);
    t->state = PAN_CRAWL_LEFT_WALL;
    t->work[PAN_WORK_SURFACE] = PAN_LEFT_WALL;
    t->work[PAN_WORK_ROTATION] = 90;
    const float x = t->x;
    for (int n = 0; n < 60 && t->state == PAN_CRAWL_LEFT_WALL; n++)
        bench.step();
    ASSERT_EQ(t->state, PAN_TURNING);
    EXPECT_FLOAT_EQ(t->y + 30.0f, FLOOR_Y) << "its wall pose rests on the floor";
    for (int n = 0; n < 30 && t->state == PAN_TURNING; n++)
        bench.step();
    EXPECT_EQ(t->state, PAN_CRAWL_LEFT_WALL);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    const float y = t->y;
    bench.step(5);
    EXPECT_LT(t->y, y) << "climbing";
    // Staying near the old x shows that it is still on the wall and did not pass on to the floor.
    EXPECT_NEAR(t->x, x, 2.0f);
}

}  // namespace
