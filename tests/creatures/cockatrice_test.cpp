// The cockatrice: its numbers by strength level (and the clamp), the sight test's
// sides, heights and open strips, the leap's rise and hang and the swoop through
// the player's spot taken at its start, its boxes, the blows of a block it lets
// pass in the air, and its fall while it fades.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/cockatrice.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"
#include "world/world.h"

namespace {

// Set 11 with 16 sequences of three keys of 4 frames; sequence s shows cell s.
MddFileDesc cockatrice_set()
{
    MddFileDesc d;
    // The cells lie side by side, so cell i starts at x 40 * i and the last one, 15, at 600.
    for (int i = 0; i < 16; i++)
        d.cells.push_back({int16_t(40 * i), 0, 40, 40, {}});
    for (int s = 0; s < 16; s++) {
        MddSequenceSpec seq{false, {}};
        for (int k = 0; k < 3; k++)
            seq.keys.push_back(MddKeySpec{4, 0, {{uint16_t(s), 0, 20, 20, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr float FLOOR_Y = 400.0f;  // a 40-pixel bird on the floor
// This is 8 less than the bird's y, within the range of heights at which the bird sees the player.
constexpr float PLAYER_Y = 392.0f;  // the player's 48-pixel box on the floor

struct CockatriceTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The set has to be there before a bird is made, because the model is already showing a
        // sequence when creation returns.
        bench.anim_set(COCKATRICE_SET, cockatrice_set());
    }
    // The fixed parameters are a life of 3, a contact damage of 2 and a swoop damage of 4; the
    // tests on blows and boxes count on them. Facing 1 is right, 0 left.
    Task* make(float x, int32_t facing, int32_t level = 0, std::vector<PlacementFlagOp> actions = {},
               float y = FLOOR_Y)
    {
        return bench.place(
            {.type = 23, .params = {facing, 0, level, 3, 2, 4, 0}, .actions = actions, .x = x, .y = y});
    }
    // The model hangs on the task's first pointer, so it can be asked for only while the bird
    // lives.
    static const AnimInstance* model(const Task* t) { return static_cast<const AnimInstance*>(t->ptrs[0]); }
    // From standing with the player in sight to the first update of the leap.
    void to_leap(Task* t)
    {
        // The player must already be in sight when this is called. The four frames are one update
        // that sees the player and three of winding up.
        ASSERT_EQ(until_state(t, COCKATRICE_LEAPING, 10), 4) << "seen, wound up for three updates";
    }
};

TEST_F(CockatriceTest, StrengthLevelSetsItsNumbersWithinItsRange)
{
    // The numbers follow the level L: walk 0.5 * (L + 1), animation 1.25 - 0.125 * L, rise 1.25 *
    // (L + 1), swoop 48 - 4 * L. Level 4 gives 2.5, 0.75, 6.25 and 32. Without the clamp, level 15
    // would give a swoop of -12 frames; held at 11 it gives 4.
    const struct {
        int32_t level;
        float walk, anim, rise;
        int32_t swoop;
    } cases[] = {
        {0, 0.5f, 1.25f, 1.25f, 48},
        {4, 2.5f, 0.75f, 6.25f, 32},
        {11, 6.0f, -0.125f, 15.0f, 4},
        {15, 6.0f, -0.125f, 15.0f, 4},  // clamped to 11: the swoop keeps a length
        {-3, 0.5f, 1.25f, 1.25f, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // The free records are dirtied first, so the zeros checked below have to be written by
        // creation and cannot be left over from a fresh record.
        dirty_free_records();
        Task* t = make(300, 1, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[COCKATRICE_FLOAT_WALK], c.walk);
        EXPECT_FLOAT_EQ(t->floats[COCKATRICE_FLOAT_DRIFT], c.walk);
        EXPECT_FLOAT_EQ(t->floats[COCKATRICE_FLOAT_ANIM], c.anim);
        EXPECT_FLOAT_EQ(t->floats[COCKATRICE_FLOAT_RISE_TOP], c.rise);
        EXPECT_EQ(t->work[COCKATRICE_WORK_SWOOP], c.swoop);
        EXPECT_EQ(model(t)->sequence, 1) << "standing, facing right";
        EXPECT_EQ(t->floats[COCKATRICE_FLOAT_VX], 0.0f);
        EXPECT_EQ(t->floats[COCKATRICE_FLOAT_SHIFT], 0.0f);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        task_kill(t);
    }
}

TEST_F(CockatriceTest, SeesThePlayerLevelOnItsSideThroughAnOpenStrip)
{
    // The bird stands at x 300, y 400. Both height limits are exclusive: a player's y from 373 to
    // 409 is seen, 372 and 410 are not. A player at the bird's own x counts for either side. One
    // open strip out of the two is enough for sight.
    const struct {
        const char* name;
        float px, py;
        int32_t side;
        bool wall_high, wall_low;
        bool seen;
    } cases[] = {
        {"ahead on the right, far away", 600, PLAYER_Y, 1, false, false, true},
        {"ahead on the left", 40, PLAYER_Y, 0, false, false, true},
        {"behind", 40, PLAYER_Y, 1, false, false, false},
        {"straight above its x: both sides", 300, PLAYER_Y, 1, false, false, true},
        {"straight above its x, left", 300, PLAYER_Y, 0, false, false, true},
        {"10 above its height: out", 500, FLOOR_Y + 10, 1, false, false, false},
        {"9 above", 500, FLOOR_Y + 9, 1, false, false, true},
        {"28 below: out", 500, FLOOR_Y - 28, 1, false, false, false},
        {"27 below", 500, FLOOR_Y - 27, 1, false, false, true},
        {"a wall over the high strip only", 500, PLAYER_Y, 1, true, false, true},
        {"a wall over the low strip only", 500, PLAYER_Y, 1, false, true, true},
        {"a wall over both strips", 500, PLAYER_Y, 1, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lays the plain floor again, which removes the walls of the case before.
        floor_only();
        // A tile is 10 pixels, so column 40 stands at x 400, between the bird at 300 and the
        // player at 500.
        if (c.wall_high)
            fill(40, 39, 41, 41);  // rows 390..409: the strip from y 400
        if (c.wall_low)
            fill(41, 41, 42, 42);  // row 410..419: the strip from y 410
        Task* t = make(300, 1);
        ASSERT_NE(t, nullptr);
        bench.player_move(c.px, c.py);
        // The test is called directly with no step in between, so the bird has had no update in
        // which to turn, move or begin its leap.
        EXPECT_EQ(cockatrice_sees_player(t, c.side), c.seen);
        task_kill(t);
    }
}

TEST_F(CockatriceTest, LeapRisesAndHangsThenSwoopsThroughThePlayersSpot)
{
    const struct {
        int32_t level;
        int rise, hang, swoop;
    } cases[] = {
        {0, 50, 50, 48},
        {4, 30, 30, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // Sounds and dust left by the previous case would upset the exact counts made after the
        // wind-up.
        bench.sounds.clear();
        take_dust();
        bench.player_move(400, PLAYER_Y);
        // The action serves only as a witness: its flag must still be 0 once the bird has flown
        // off.
        Task* t = make(200, 1, c.level, {{2191, FLAG_OP_SET, 1}});
        ASSERT_NE(t, nullptr);
        to_leap(t);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(t->floats[COCKATRICE_FLOAT_DRAW_X], -10.0f);
        EXPECT_EQ(sound_count(28), 1);
        EXPECT_FLOAT_EQ(sound_pitch(28), -30.0f);
        EXPECT_EQ(take_dust(), std::vector<int>{0});
        // The bird faces right, so the falling x in the loop below is a drift backwards, away from
        // the player.
        float y = t->y, x = t->x;
        for (int n = 1; n <= c.rise; n++) {
            bench.step();
            EXPECT_LT(t->y, y) << "rising at " << n;
            EXPECT_LT(t->x, x) << "drifting back at " << n;
            y = t->y;
            x = t->x;
        }
        // Rise and hang share one state and differ only in the movement, hence the exact
        // comparison of heights: a rise that lasted one frame too long would fail at the first
        // pass.
        for (int n = 1; n <= c.hang; n++) {
            bench.step();
            EXPECT_EQ(t->y, y) << "hanging at " << n;
            EXPECT_EQ(t->state, COCKATRICE_LEAPING);
        }
        // The player moves away just before the swoop: the spot is taken at its start.
        bench.player_move(350, PLAYER_Y - 20);
        // This step both enters the swoop and takes the player's position, now 350, 372. The move
        // to 100 right after it must have no effect on the path.
        bench.step();
        ASSERT_EQ(t->state, COCKATRICE_SWOOPING);
        bench.player_move(100, PLAYER_Y);
        const float target_x = 350, target_y = PLAYER_Y - 20;
        // The lowest point falls on the swoop's last counted frame, so the loop stops one short of
        // it. At level 0 the second cry comes at frame 24 of 48, at level 4 at frame 16 of 32.
        for (int n = 1; n < c.swoop; n++) {
            bench.step();
            EXPECT_LT(t->y, target_y) << "above the spot before its lowest point, " << n;
            EXPECT_EQ(sound_count(28), n >= c.swoop / 2 ? 2 : 1) << "the cry half-way down, " << n;
        }
        bench.step();
        EXPECT_NEAR(t->x, target_x, 1e-3);
        EXPECT_NEAR(t->y, target_y, 1e-3);
        // It climbs on out of the screen and is gone, its placement not spent.
        const int more = frames_until_end(t);
        EXPECT_GT(more, 0);
        EXPECT_EQ(flag(2191), 0) << "gone undefeated: no actions";
    }
}

TEST_F(CockatriceTest, ItsBoxesHurtMoreWhileItSwoops)
{
    bench.player_move(500, PLAYER_Y);
    Task* t = make(200, 1);
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, t), 1u);
    ASSERT_EQ(boxes(HITBOX_BLOCKABLE_SHOT, t, t), 1u);
    // Emptying the list and calling the post-update by hand publishes the box again at index 0,
    // without moving the bird or letting a frame pass.
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    t->post_update_fn(t);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].value, 2);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].width, 30.0f);
    // At level 0 the swoop starts about 105 frames on: 4 to the leap, 50 rising, 50 hanging and
    // one to change state. The limit of 200 leaves room for that.
    ASSERT_GT(until_state(t, COCKATRICE_SWOOPING, 200), 0);
    hitbox_counts[HITBOX_BLOCKABLE_SHOT] = 0;
    t->post_update_fn(t);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].value, 4);
}

TEST_F(CockatriceTest, ABlocksBlowHurtsItOnTheGroundButPassesInTheAir)
{
    bench.player_move(40, PLAYER_Y);  // behind it: never seen
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    bench.step();
    // Laid over the bird where it stands; the life drops from 3 to 2.
    weapon(300, 400, 40, 40, 1, BENCH_ATTR_BLOCK);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 2);
    bench.player_move(500, PLAYER_Y);
    ASSERT_GT(until_state(t, COCKATRICE_LEAPING, 10), 0);
    // The box takes the bird's position afresh because the leap moves it each frame. The weapon's
    // blow further down is aimed in the same way and does land, so the miss here comes from the
    // attribute and not from the aim.
    weapon(t->x, t->y, 40, 40, 1, BENCH_ATTR_BLOCK);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 2) << "passes through the leaping bird";
    weapon(t->x, t->y, 40, 40, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 1) << "a weapon still strikes it";
}

TEST_F(CockatriceTest, DefeatedItFadesWhereItStandsOrFallsFromTheAir)
{
    const struct {
        const char* name;
        bool in_air;
    } cases[] = {{"standing", false}, {"hanging", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The player's place picks the case: at 500 the bird sees it and leaps, at 40 it is behind
        // and the bird goes on standing.
        bench.player_move(c.in_air ? 500 : 40, PLAYER_Y);
        Task* t = make(300, 1, 0, {{2190, FLAG_OP_SET, 1}});
        ASSERT_NE(t, nullptr);
        if (c.in_air) {
            ASSERT_GT(until_state(t, COCKATRICE_LEAPING, 10), 0);
            // The rise at level 0 takes 50 frames, so 60 frames into the leap the bird is hanging.
            bench.step(60);  // hanging
        } else {
            bench.step();
        }
        weapon(t->x, t->y, 40, 40, 9);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, COCKATRICE_DYING);
        // The leap had set this drawing offset to -10; the defeat has to put it back to 0.
        EXPECT_EQ(t->floats[COCKATRICE_FLOAT_DRAW_X], 0.0f);
        EXPECT_EQ(t->post_update_fn, nullptr);
        const float x = t->x, y = t->y;
        bench.step();
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], COCKATRICE_FACING_RELEASED);
        EXPECT_EQ(model(t)->sequence, 13);
        EXPECT_EQ(flag(2190), 1) << "its placement's actions ran";
        if (c.in_air) {
            // The walking speed at level 0 is 0.5, and the positive sign means forwards, against
            // the backward drift of the leap. The 0.35 below is the first frame of a fall that
            // starts from rest.
            EXPECT_NEAR(t->x - x, 0.5f, 1e-4) << "it keeps drifting at the walking speed";
            EXPECT_NEAR(t->y - y, 0.35f, 1e-4);
            // Set just under the limit: the first step adds 0.35 and reaches 10.25, and the second
            // adds nothing because the speed is already over 10.
            t->floats[COCKATRICE_FLOAT_VY] = 9.9f;
            bench.step(2);
            EXPECT_FLOAT_EQ(t->floats[COCKATRICE_FLOAT_VY], 10.25f) << "the fall stops speeding up past 10";
        } else {
            bench.step(5);
            EXPECT_EQ(t->x, x);
            EXPECT_EQ(t->y, y);
        }
        EXPECT_GT(frames_until_end(t), 0);
        // Cleared so that the next case's check of the flag proves its own actions and not those
        // of this one.
        flag_op(0, FLAG_OP_SET, 2190);
    }
}

TEST_F(CockatriceTest, StandingWithoutSightItWaitsThenDrawsWhatToDo)
{
    bench.player_move(40, PLAYER_Y);
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    bench.step(120);
    EXPECT_EQ(t->state, COCKATRICE_STANDING);
    // The counter goes up once in each standing update, and over these 120 none of them changes
    // the state.
    EXPECT_EQ(t->work[COCKATRICE_WORK_COUNTER], 120);
    // Every later update draws until it leaves standing or stands 60 longer.
    for (int n = 0; n < 400 && t->state == COCKATRICE_STANDING; n++)
        bench.step();
    // Both the frame and the choice are drawn at random, so the test accepts the three possible
    // states and asks only that one comes within 400 frames.
    EXPECT_NE(t->state, COCKATRICE_STANDING);
    EXPECT_EQ(t->work[COCKATRICE_WORK_COUNTER], 0);
    EXPECT_TRUE(t->state == COCKATRICE_PREENING || t->state == COCKATRICE_LOOKING ||
                t->state == COCKATRICE_WALKING);
}

TEST_F(CockatriceTest, WalkingIntoAWallItLooksRoundAndWalksBack)
{
    lay({"a wall to the right", 36, 30, 38, 44, 300, FLOOR_Y, 1});
    // At y 100 the player is well outside the seen heights of 373 to 409, so its being on the left
    // does not matter when the bird turns round.
    bench.player_move(40, 100);  // far above: never seen
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    // Written directly, because standing reaches the walk only through a random draw. The wall
    // starts at x 360 and the bird covers 0.5 a frame, so 200 frames, or 100 pixels, are enough to
    // meet it.
    t->state = COCKATRICE_WALKING;
    ASSERT_GT(until_state(t, COCKATRICE_LOOKING_AT_WALL, 200), 0);
    EXPECT_EQ(model(t)->sequence, 5);
    ASSERT_GT(until_state(t, COCKATRICE_WALKING, 200), 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(model(t)->sequence, 14);
    // The difference is taken as old minus new, so a positive 0.5 means a step to the left, away
    // from the wall.
    const float x = t->x;
    bench.step();
    EXPECT_FLOAT_EQ(x - t->x, 0.5f);
}

}  // namespace
