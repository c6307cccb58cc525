/*
 * Checks the bolt trap from its trigger flag down to the single segments of a bolt. A trap goes
 * from armed through flashing, fading and idle back to armed, and clears its flag on the way; the
 * flash brings an origin task, and the bolt then grows as a chain of segments. Some tests place a
 * whole trap and steer it by the flag, while others spawn one segment with its ints filled by
 * hand, in the order generation, direction, heading, wanted angle, damage. The turn and sector
 * rules are called directly, without a bench.
 */
#include "gimmicks/bolt_trap.h"

#include <algorithm>

#include "gimmicks/mechanisms_env.h"
#include "render/fade.h"
#include "world/flags.h"

namespace {

// Below 256, so adding 0x100 leaves its low byte alone: 333 still names flag 77.
constexpr int FLAG = 77;

struct BoltTrapTest : MechanismTest {
    Task* trap = nullptr;

    void SetUp() override
    {
        MechanismTest::SetUp();
        // Damage given as a percentage is taken of this times 32, that is of 128.
        player_max_life = 4;
    }
    // With fixed at 1 the damage is passed on as it stands, 7 as 7; with 0 it is a percentage of
    // the player's full life, 50 as 64.
    Task* place(int32_t flag_param, int32_t fixed, int32_t damage, float x = 300, float y = 20)
    {
        trap = bench.place({.type = 149, .params = {flag_param, fixed, damage}, .x = x, .y = y});
        return trap;
    }
    static std::vector<Task*> segments() { return ObjectBench::made_by(gim_bolt_segment_create); }
};

TEST_F(BoltTrapTest, AFlagSendsAFlashAndABoltThatStaysInsideItsSector)
{
    bench.player(300, 400);  // straight below the trap
    ASSERT_NE(place(FLAG, 1, 7), nullptr);
    // With the flag still 0 the trap stays silent, so the sound below can only come from the flag.
    bench.step();
    EXPECT_TRUE(bench.sound_ids().empty());
    game_flags[FLAG] = 1;
    bench.step();
    EXPECT_EQ(trap->state, BOLT_TRAP_FLASHING);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{49});
    EXPECT_TRUE(flag_words[0] & FADE_FW0_BUSY);
    bench.step(12);
    const std::vector<Task*> all = segments();
    ASSERT_FALSE(all.empty());
    // The wanted angles keep within 65 degrees of straight down, 90 - 65 = 25 to 90 + 65 = 155,
    // the sector gim_bolt_clamp allows a downward bolt.
    for (Task* s : all) {
        EXPECT_EQ(s->ints[BOLT_INT_DIRECTION], BOLT_DOWN);
        EXPECT_GE(s->ints[BOLT_INT_WANTED], 25);
        EXPECT_LE(s->ints[BOLT_INT_WANTED], 155);
        EXPECT_EQ(s->ints[BOLT_INT_DAMAGE], 7);
    }
    EXPECT_EQ(all[0]->ints[BOLT_INT_HEADING], 90);
    // The last segment's end left the screen: the bolt stopped there.
    const Task* last = all.back();
    const float ey = last->floats[BOLT_FLOAT_END_Y], ex = last->floats[BOLT_FLOAT_END_X];
    EXPECT_TRUE(ey > 480.0f || ey < 0.0f || ex < 0.0f || ex > 640.0f);
}

TEST_F(BoltTrapTest, TheFlagIsClearedSixtyOneFramesAfterTheFlashIsFull)
{
    bench.player(100, 400);
    place(FLAG + 0x100, 0, 50);  // the low byte names the flag
    game_flags[FLAG] = 1;
    bench.step();
    ASSERT_EQ(trap->state, BOLT_TRAP_FLASHING);
    EXPECT_EQ(ObjectBench::made_by(gim_bolt_origin_create).at(0)->ints[0], 64);  // 50 % of 4 x 32
    int frames = 0;
    // The cap of 100 frames ends the loop if the trap never leaves its flash; the state check
    // after it then fails.
    while (trap->state == BOLT_TRAP_FLASHING && frames < 100) {
        bench.step();
        frames++;
    }
    ASSERT_EQ(trap->state, BOLT_TRAP_FADING);
    // The flag outlives 60 frames of fading and falls on the 61st. It is cleared before the trap
    // arms again, so one setting of the flag gives one bolt.
    bench.step(60);
    EXPECT_EQ(game_flags[FLAG], 1);
    bench.step();
    EXPECT_EQ(game_flags[FLAG], 0);
    EXPECT_EQ(trap->state, BOLT_TRAP_IDLE);
    bench.step();
    EXPECT_EQ(trap->state, BOLT_TRAP_ARMED);
}

TEST_F(BoltTrapTest, WithBoltsHeldTheFlagIsOnlyCleared)
{
    bench.player(100, 400);
    place(FLAG, 1, 5);
    // This bit holds bolts back: the trap uses up the flag without flash, sound or origin and is
    // armed again within two frames.
    flag_words[2] |= 0x1000;
    game_flags[FLAG] = 1;
    bench.step(2);
    EXPECT_EQ(game_flags[FLAG], 0);
    EXPECT_EQ(trap->state, BOLT_TRAP_ARMED);
    EXPECT_TRUE(bench.sound_ids().empty());
    EXPECT_EQ(ObjectBench::count_made_by(gim_bolt_origin_create), 0);
}

TEST_F(BoltTrapTest, ASegmentHurtsOnlyInItsFirstFrameAndFades)
{
    bench.player(300, 200);
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 0, 0, 40, 48}};
    // The thirtieth generation lays its piece and sends no further one.
    Task* s = bench.spawn(16, gim_bolt_segment_create, {.ints = {30, BOLT_DOWN, 90, 90, 9}, .x = 320, .y = 180});
    ASSERT_NE(s, nullptr);
    // The player's body stays in the segment's way for all 52 frames, so the single strike below
    // shows that later frames do no harm.
    EXPECT_EQ(bench.frames_until_end(s, 100), 52);
    EXPECT_EQ(ObjectBench::count_made_by(gim_bolt_segment_create), 0);
    ASSERT_EQ(bench.strikes.size(), 1u);
    EXPECT_EQ(bench.strikes[0].frame, 1);
    EXPECT_EQ(bench.strikes[0].damage, 9);
}

TEST_F(BoltTrapTest, APlayerBelowARightwardBoltMakesItTurnDown)
{
    bench.player(500, 300);
    Task* s = bench.spawn(16, gim_bolt_segment_create, {.ints = {0, BOLT_RIGHT, 0, 50, 1}, .x = 100, .y = 100});
    // The wanted 50 less the heading 0 is a turn of +50, too small to change the heading: the
    // piece bends 40 down over its 60 to the right and the next one still goes right.
    EXPECT_EQ(s->work[BOLT_WORK_PATTERN], 3);
    EXPECT_EQ(s->work[BOLT_WORK_NEXT_HEADING], 0);
    EXPECT_EQ(s->work[BOLT_WORK_ROTATION], 270);
    EXPECT_FLOAT_EQ(s->floats[BOLT_FLOAT_END_X], 160.0f);
    EXPECT_FLOAT_EQ(s->floats[BOLT_FLOAT_END_Y], 140.0f);
    // Box: along 0..60 to the right, across -20..60 downward.
    EXPECT_FLOAT_EQ(s->floats[BOLT_FLOAT_BOX + 0], 100.0f);
    EXPECT_FLOAT_EQ(s->floats[BOLT_FLOAT_BOX + 1], 80.0f);
    EXPECT_FLOAT_EQ(s->floats[BOLT_FLOAT_BOX + 2], 60.0f);
    EXPECT_FLOAT_EQ(s->floats[BOLT_FLOAT_BOX + 3], 80.0f);
}

// The shared bolt picture is laid by the segment's heading: turned about the
// segment's start, each pattern's picture covers the box that hurts.
TEST_F(BoltTrapTest, EachPatternsPictureCoversItsBoxAtEveryHeading)
{
    bench.player(20, 20);
    // The pattern follows from wanted less heading: 0 gives 0, +20 gives 1, -30 gives 2, +50 gives
    // 3, -50 gives 4, +70 gives 5 and -80 gives 6.
    const struct {
        int32_t direction, heading, wanted, pattern;
    } cases[] = {
        {BOLT_DOWN, 90, 90, 0}, {BOLT_DOWN, 90, 110, 1}, {BOLT_LEFT, 180, 150, 2},
        {BOLT_RIGHT, 0, 50, 3}, {BOLT_UP, 270, 220, 4},  {BOLT_DOWN, 90, 160, 5},
        {BOLT_LEFT, 180, 100, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " pattern " << c.pattern);
        // The last generation draws and sends nothing further.
        Task* s = bench.spawn(16, gim_bolt_segment_create,
                              {.ints = {30, c.direction, c.heading, c.wanted, 1}, .x = 320, .y = 240});
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->work[BOLT_WORK_PATTERN], c.pattern);
        bench.step();
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.quad_count() == 1)
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->blend, 4);
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (int i = 0; i < 4; i++) {
            left = std::min(left, drawn->quad(0)[i].x), right = std::max(right, drawn->quad(0)[i].x);
            top = std::min(top, drawn->quad(0)[i].y), bottom = std::max(bottom, drawn->quad(0)[i].y);
            EXPECT_EQ(drawn->quad(0)[i].colour >> 24, 255u);
        }
        // The box is kept as left, top, width and height, so its right and bottom edges are sums.
        const float* box = &s->floats[BOLT_FLOAT_BOX];
        EXPECT_NEAR(left, box[0], 0.5f);
        EXPECT_NEAR(top, box[1], 0.5f);
        EXPECT_NEAR(right, box[0] + box[2], 0.5f);
        EXPECT_NEAR(bottom, box[1] + box[3], 0.5f);
        // The segment would go on fading and drawing into the next case, where the search for a
        // single quad could pick it up.
        task_kill_with_destroy(s);
    }
}

TEST(BoltTables, TurnsAndSectors)
{
    // The limits are not symmetric: from heading 0 a turn of -60 keeps the heading and -61 turns
    // it to 270, while +60 already turns 270 to 0. A turn that would lead against the bolt's
    // direction leaves the heading alone, as -100 at 270 does for a rightward bolt.
    const struct {
        int32_t direction, heading, turn;
        BoltStep step;
    } steps[] = {
        {BOLT_UP, 0, -61, {270, 6}},  {BOLT_UP, 0, -60, {0, 4}},      {BOLT_UP, 270, 60, {0, 5}},
        {BOLT_RIGHT, 0, 59, {0, 3}},  {BOLT_RIGHT, 90, -1, {90, 0}},  {BOLT_RIGHT, 270, -100, {270, 4}},
        {BOLT_DOWN, 90, 0, {90, 0}},  {BOLT_DOWN, 180, 20, {180, 3}}, {BOLT_LEFT, 180, 60, {270, 5}},
        {BOLT_LEFT, 270, -41, {270, 4}}, {BOLT_LEFT, 0, 0, {0, 0}},
    };
    for (const auto& c : steps) {
        const BoltStep s = gim_bolt_step(c.direction, c.heading, c.turn);
        EXPECT_EQ(s.next_heading, c.step.next_heading) << c.direction << " " << c.heading << " " << c.turn;
        EXPECT_EQ(s.pattern, c.step.pattern) << c.direction << " " << c.heading << " " << c.turn;
    }
    // Each direction allows 65 degrees to either side, so up spans 205 to 335. An angle outside
    // goes to the nearer edge, 91 to 205 and 89 to 335, and one exactly opposite, 90, goes to the
    // middle, 270. The rightward sector runs across 0, so 200 becomes 295.
    const struct {
        int32_t direction, angle, clamped;
    } sectors[] = {{BOLT_UP, 91, 205}, {BOLT_UP, 90, 270}, {BOLT_UP, 89, 335}, {BOLT_UP, 300, 300},
                   {BOLT_RIGHT, 180, 0}, {BOLT_RIGHT, 100, 65}, {BOLT_RIGHT, 200, 295}, {BOLT_RIGHT, 30, 30},
                   {BOLT_DOWN, 270, 90}, {BOLT_DOWN, 200, 155}, {BOLT_DOWN, 10, 25}, {BOLT_DOWN, 300, 25},
                   {BOLT_LEFT, 300, 245}, {BOLT_LEFT, 10, 115}, {BOLT_LEFT, 180, 180}};
    for (const auto& c : sectors)
        EXPECT_EQ(gim_bolt_clamp(c.direction, c.angle), c.clamped) << c.direction << " " << c.angle;
}

}  // namespace
