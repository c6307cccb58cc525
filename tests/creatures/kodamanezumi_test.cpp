// The kodamanezumi and its shards: its numbers by strength, the look-ahead that
// brakes it before walls and gaps and the turn after the brake, the trigger
// window, the slide and the 120-frame shake, the burst that ends it unspent, the
// shards' flight, slowing, fading and boxes, the defeat by blows, and the
// picture by field.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/kodamanezumi.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/world.h"

namespace {

// Runs on the shared creature bench; what the tests add is one way to place a kodamanezumi and one
// to list its shards. Several tests write its state, timer or current speed directly, so that a
// single rule can be checked without waiting for the run that leads up to it.
struct KodamanezumiTest : CreatureTest {
    size_t made = 0;
    // Facing 0 is left and 1 is right. The other parameters stay the same in all tests: the 6 is
    // the value the shard test expects on a shard's box, and a blow of 3 is enough to defeat it.
    Task* make(float x, float y, int32_t facing, int32_t strength, std::vector<PlacementFlagOp> actions = {})
    {
        made++;
        return bench.place(
            {.type = 6, .params = {facing, 2, strength, 3, 4, 6, 7}, .actions = actions, .x = x, .y = y});
    }
    static std::vector<Task*> shards() { return ObjectBench::made_by(kodamanezumi_shard_create); }
};

TEST_F(KodamanezumiTest, StrengthSetsItsNumbersAndBelowZeroCountsAsZero)
{
    // Speed is 1.5 (strength + 1) and the delay is 5 - strength: strength 2 gives 4.5 and 3,
    // strength 5 gives 9 and 0. The last row must equal the first, as -3 is raised to 0.
    const struct {
        int32_t strength;
        float e;
        int32_t delay;
    } cases[] = {{0, 1.5f, 5}, {2, 4.5f, 3}, {5, 9.0f, 0}, {-3, 1.5f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        Task* t = make(300, 400, 0, c.strength);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[KODAMANEZUMI_FLOAT_SPEED], c.e);
        EXPECT_EQ(t->floats[KODAMANEZUMI_FLOAT_CURRENT], c.e);
        // All lengths and rates follow from the speed. At strength 0 they are reach 45, brake
        // 0.075, look-ahead 15 and turn 1.125. Braking from speed e by e / 20 a frame takes about
        // 10 e pixels, which is just the look-ahead, so changing one of the two without the other
        // would break the stop before walls.
        EXPECT_EQ(t->floats[KODAMANEZUMI_FLOAT_REACH], 30.0f * c.e);
        EXPECT_EQ(t->floats[KODAMANEZUMI_FLOAT_BRAKE], c.e / 20.0f);
        EXPECT_EQ(t->floats[KODAMANEZUMI_FLOAT_LOOK], 10.0f * c.e);
        EXPECT_EQ(t->floats[KODAMANEZUMI_FLOAT_TURN], 0.75f * c.e);
        EXPECT_EQ(t->work[KODAMANEZUMI_WORK_DELAY], c.delay);
        task_kill(t);
    }
}

TEST_F(KodamanezumiTest, TheLookAheadFindsWallsAndGapsWithinItsDistance)
{
    // Cells are 10 px wide and the end column and row are left out: 37 to 39 is x 370 to 390, 30
    // px from its right side at 340, and row 44 is the floor under its feet at y 440. The first
    // row thus fills nothing. The sides are not mirror images: 25 finds a wall 30 px to the right,
    // while 15 misses one 10 px to the left.
    const struct {
        const char* name;
        int c0, r0, c1, r1;
        uint8_t code;
        int32_t direction;
        float distance;
        bool found;
    } cases[] = {
        {"open floor to the right", 0, 0, 0, 0, 0x80, 1, 15, false},
        {"a wall 30 px to the right", 37, 36, 39, 44, 0x80, 1, 25, true},
        {"the same wall beyond the distance", 37, 36, 39, 44, 0x80, 1, 20, false},
        {"a gap 5 px to the right", 34, 44, 36, 48, 0, 1, 15, true},
        {"a wall 10 px to the left", 27, 36, 29, 44, 0x80, 0, 25, true},
        {"the same wall beyond the distance", 27, 36, 29, 44, 0x80, 0, 15, false},
        {"a gap to the left", 28, 44, 30, 48, 0, 0, 15, true},
        {"a distance of 5 looks nowhere", 34, 44, 36, 48, 0, 1, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the plain floor first, or the wall or gap of the case before would still be
        // found.
        floor_only();
        fill(c.c0, c.r0, c.c1, c.r1, c.code);
        Task* t = make(300, 400, c.direction, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(kodamanezumi_lookahead(t, c.direction, c.distance, 300, 400), c.found);
        task_kill(t);
    }
}

TEST_F(KodamanezumiTest, BeforeAWallItBrakesFacesBackEarlyAndTurnsWithDust)
{
    fill(40, 36, 42, 44);  // a wall from x 400
    Task* t = make(300, 400, 1, 0);
    ASSERT_NE(t, nullptr);
    // Throws away dust made so far, so that the later call returns only the dust of the turn.
    take_dust();
    int n = 0;
    while (!t->work[KODAMANEZUMI_WORK_BRAKING] && n++ < 100)
        bench.step();
    ASSERT_EQ(t->work[KODAMANEZUMI_WORK_BRAKING], 1);
    EXPECT_LT(t->x + 40.0f, 400.0f);
    std::vector<uint16_t> orients;
    int braking = 0;
    while (t->work[KODAMANEZUMI_WORK_BRAKING] && braking++ < 100) {
        bench.step();
        orients.push_back(t->orient);
        if (t->work[KODAMANEZUMI_WORK_BRAKING])
            EXPECT_EQ(t->anim_seq, 6);
    }
    // 1.5 less 0.075 a frame: 20 frames; from 1.125 down it already faces back.
    EXPECT_EQ(braking, 20);
    // Entry 3 is the fourth braking update, speed 1.5 - 4 * 0.075 = 1.2, still mirrored to the
    // right; the fifth brings 1.125, the turn speed, and the picture flips while it still slides
    // right.
    EXPECT_EQ(orients[3], CREATURE_MIRROR);
    EXPECT_EQ(orients[4], 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->floats[KODAMANEZUMI_FLOAT_CURRENT], 1.5f);
    EXPECT_EQ(take_dust(), std::vector<int>{4}) << "kind 4 after running right";
    EXPECT_LT(t->x + 40.0f, 400.0f) << "it never touched the wall";
}

TEST_F(KodamanezumiTest, ThePlayerTriggersItOnlyAheadWithinReachAndTheHeightWindow)
{
    // The player is put at (300 - dx, 400 - dy), so a positive dx has it on the left. With a reach
    // of 45, 46.5 is too far. In height both limits are outside the window: 110 and -100 fail, 109
    // and -99 pass.
    const struct {
        const char* name;
        int32_t facing;
        float dx, dy;  // its screen position less the player's
        bool triggers;
    } cases[] = {
        {"ahead to the left", 0, 30, 0, true},   {"ahead to the right", 1, -30, 0, true},
        {"behind", 0, -30, 0, false},            {"at the reach", 0, 45 + 1.5f, 0, false},
        {"109 below the player", 0, 30, 109, true}, {"110 below", 0, 30, 110, false},
        {"99 above", 0, 30, -99, true},          {"100 above", 0, 30, -100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(300 - c.dx, 400 - c.dy);
        Task* t = make(300, 400, c.facing, 0);
        ASSERT_NE(t, nullptr);
        t->floats[KODAMANEZUMI_FLOAT_CURRENT] = 0.0f;  // standing, so the window is exact
        bench.step();
        EXPECT_EQ(t->state == KODAMANEZUMI_SHAKING, c.triggers);
        task_kill(t);
    }
    // This is the spot that triggered it in the first case, so only the forgotten player can keep
    // it running.
    bench.player_move(270, 400);
    bench.player_forget();
    Task* t = make(300, 400, 0, 0);
    ASSERT_NE(t, nullptr);
    t->floats[KODAMANEZUMI_FLOAT_CURRENT] = 0.0f;
    bench.step(3);
    EXPECT_EQ(t->state, KODAMANEZUMI_RUNNING) << "no player, no trigger";
}

TEST_F(KodamanezumiTest, StoppedItShakes120FramesFasterAndFasterThenBurstsUnspent)
{
    fill(28, 36, 30, 44);  // a wall on its left: the slide stops at once
    bench.player_move(270, 400);
    Task* t = make(300, 400, 0, 0, {{139, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    t->floats[KODAMANEZUMI_FLOAT_CURRENT] = 0.0f;
    bench.step();
    ASSERT_EQ(t->state, KODAMANEZUMI_SHAKING);
    ASSERT_EQ(t->anim_seq, 5);
    // The burst ends the task inside a step, so the reference must be asked before t is read
    // again.
    const TaskRef held(t);
    std::vector<int> toggles;
    uint16_t cell = t->anim_seq;
    int n = 0;
    bench.sounds.clear();
    while (held.alive() && n < 200) {
        bench.step();
        n++;
        if (held.alive() && t->anim_seq != cell) {
            toggles.push_back(n);
            cell = t->anim_seq;
        }
    }
    EXPECT_EQ(n, 120);
    // The cell changes every 10 updates up to 40, every 5 up to 80 and every 2 from there; the
    // 120th update bursts instead of changing it.
    std::vector<int> expected = {10, 20, 30};
    for (int v = 40; v < 80; v += 5)
        expected.push_back(v);
    for (int v = 80; v < 120; v += 2)
        expected.push_back(v);
    EXPECT_EQ(toggles, expected);
    EXPECT_EQ(sound_count(46), 1);
    EXPECT_EQ(sound_count(86), 1);
    EXPECT_EQ(sound_pitch(46), 200.0f);
    EXPECT_EQ(sound_pitch(86), -175.0f);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u) << "no drop";
    EXPECT_EQ(flag(139), 0) << "no actions";
    // Unlike a defeat, the burst leaves the placement free to spawn again.
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
    EXPECT_EQ(shards().size(), 4u);
}

TEST_F(KodamanezumiTest, ShardsFlyFromTheCornersSlowingFadeFromTheThirteenthUpdateAndHurt)
{
    bench.player_move(40, 0);
    Task* t = make(300, 300, 0, 0);
    ASSERT_NE(t, nullptr);
    t->state = KODAMANEZUMI_SHAKING;
    t->floats[KODAMANEZUMI_FLOAT_CURRENT] = 0.0f;
    // One short of 120, so the next update bursts it.
    t->work[CREATURE_WORK_TIMER] = 119;
    bench.step();
    std::vector<Task*> all = shards();
    ASSERT_EQ(all.size(), 4u);
    // Indexed by the shard's ints[0], not by list order. The starts lie 10 px in from the corners
    // of its 40 px square; y grows downwards, so 315 degrees is up and right. The speed applies to
    // each axis in full, not along the diagonal.
    const struct {
        float x, y, dx, dy;
        int32_t angle;
    } corners[] = {{330, 310, 1, -1, 315}, {330, 330, 1, 1, 45}, {310, 330, -1, 1, 135}, {310, 310, -1, -1, 225}};
    std::vector<TaskRef> held;
    for (Task* s : all) {
        const auto& c = corners[s->ints[0]];
        SCOPED_TRACE(testing::Message() << "shard " << s->ints[0]);
        EXPECT_EQ(s->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(s->work[KODAMANEZUMI_SHARD_WORK_ANGLE], c.angle);
        EXPECT_TRUE(s->anim_seq == 10 || s->anim_seq == 12 || s->anim_seq == 14);
        EXPECT_EQ(s->floats[KODAMANEZUMI_SHARD_FLOAT_SPEED], 2.475f);
        const auto box = post_boxes(s, HITBOX_BLOCKABLE_SHOT);
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].value, 6);
        EXPECT_EQ(box[0].width, 15.0f);
        held.emplace_back(s);
        // Made before the shards' turn in the update pass: each has flown once.
        EXPECT_EQ(s->x, c.x + 2.5f * c.dx);
        EXPECT_EQ(s->y, c.y + 2.5f * c.dy);
    }
    // Speed drops by 0.025 after each move: 2.5 for the first, 2.475 for the second, 2.45 left for
    // the third.
    bench.step();
    for (Task* s : all) {
        const auto& c = corners[s->ints[0]];
        EXPECT_EQ(s->x, c.x + (2.5f + 2.475f) * c.dx);
        EXPECT_EQ(s->y, c.y + (2.5f + 2.475f) * c.dy);
        EXPECT_FLOAT_EQ(s->floats[KODAMANEZUMI_SHARD_FLOAT_SPEED], 2.45f);
    }
    bench.step(10);  // the 12th update
    EXPECT_EQ(colour(all[0])[3], 255);
    bench.step();
    EXPECT_EQ(colour(all[0])[3], 240) << "the 13th update fades";
    // The fade takes 15 an update from the 13th: after the 28th, 255 - 16 * 15 = 15 is left, and
    // the 29th brings it to 0.
    bench.step(15);
    for (const TaskRef& r : held)
        EXPECT_TRUE(r.alive());
    bench.step();
    for (const TaskRef& r : held)
        EXPECT_FALSE(r.alive()) << "gone after the 29th update";
}

TEST_F(KodamanezumiTest, BlowsDefeatItEvenWhileItShakes)
{
    bench.player_move(270, 400);
    Task* t = make(300, 400, 0, 0, {{140, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    t->floats[KODAMANEZUMI_FLOAT_CURRENT] = 0.0f;
    bench.step(2);
    ASSERT_EQ(t->state, KODAMANEZUMI_SHAKING);
    weapon(304, 400, 40, 40, 3);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, KODAMANEZUMI_DEFEATED);
    EXPECT_EQ(colour(t)[0], 255);
    // The defeat effect and the placement's action come with a defeat by blows, while the shards
    // belong to the burst alone.
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    bench.step();
    EXPECT_EQ(t->anim_seq, 7);
    EXPECT_EQ(flag(140), 1);
    EXPECT_EQ(frames_until_end(t), 16) << "the after-hit ends it as the alpha reaches 0";
    EXPECT_EQ(shards().size(), 0u);
}

struct KodamanezumiDrawTest : KodamanezumiTest {
    // Set in the constructor because googletest runs it before SetUp, where the bench is prepared.
    KodamanezumiDrawTest() { with_device = true; }
};

TEST_F(KodamanezumiDrawTest, ItDrawsFromTheCommonEnemyPictureAndInField19FromTheSheetShifted)
{
    bench.anim_grid(KODAMANEZUMI_SET, 16, 40, 40, 16, 300, 0);
    bench.player_move(40, 0);
    for (uint8_t field : {uint8_t(0), uint8_t(19)}) {
        SCOPED_TRACE(testing::Message() << "field " << int(field));
        const uint8_t kept = cur_field;
        // The field is changed only while it is created and put back before the step that draws,
        // so the picture has to be chosen at creation and kept.
        cur_field = field;
        Task* t = make(300, 400, 0, 0);
        cur_field = kept;
        ASSERT_NE(t, nullptr);
        bench.step();
        const BenchDraw* drawn = nullptr;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == (field ? "eveg00.png" : "02comenemy.png"))
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        // Field 19 moves the cell by -260 across and 40 down, from (300, 0) to (40, 40); the 0.4
        // is the inset from the cell's edge.
        const float u = field ? 40.4f : 300.4f;
        EXPECT_NEAR(drawn->quad(0)[0].u, u / 256.0f, 1e-5);
        EXPECT_NEAR(drawn->quad(0)[0].v, (field ? 40.4f : 0.4f) / 256.0f, 1e-5);
        task_kill(t);
    }
}

}  // namespace
