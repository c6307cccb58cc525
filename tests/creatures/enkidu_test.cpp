// The enkidu: walk and cell pace by strength, the two-half turn, the one-sided
// sight (and none without a player), the breath's timing with its 39 shots even
// after the player leaves, the shots' launch, arc, landing, slide, walls, fading
// box and age layers, their end on a strike or off the screen, the defeat
// (effect, release, fade, also from the recovery's cell 10), the second look
// handed to the shots, and the draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/enkidu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "render/anim_file.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr float ENKIDU_Y = 400.0f;  // its box ends at y + 40, on the floor at 440
// Both ranges follow from it: sight ends at 1.25 * 200 = 250 px, and a shot flies 200 / 30, about
// 6.67 px an update.
constexpr int32_t REACH = 200;

struct EnkiduTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(ENKIDU_SET, 16, 40, 40, 8, 0, 120);
        // It takes 34 cells for index 33, the one the second look reads, to exist.
        bench.anim_grid(CREATURE_SECOND_LOOK_SET, 34, 20, 20, 17, 0, 300);
        bench.player_move(40, 0);  // out of sight
    }
    // p1 drop kind 3, p3 life 3, p4 contact 4, p5 flag 9, p6 shot damage 6, p7
    // reach; defeated it sets flag 110.
    Task* make(float x, int32_t right, int32_t level = 0, int32_t reach = REACH)
    {
        return bench.place({.type = 82,
                            .params = {right, 3, level, 3, 4, 9, 6, reach},
                            .actions = {{110, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = ENKIDU_Y});
    }
    static std::vector<Task*> shots() { return ObjectBench::made_by(enkidu_shot_create); }
    static void clear_shots()
    {
        // shots() returns its list by value, so killing the tasks does not disturb the loop.
        for (Task* s : shots())
            task_kill(s);
    }
    // A shot made as the enkidu makes one, at its mouth (x, y + 16).
    Task* shot(float x, float y, int32_t right, int32_t reach = REACH, float u = 0, float v = 0)
    {
        return bench.spawn(16, enkidu_shot_create, {.ints = {right, 6, reach}, .floats = {0, 0, u, v}, .x = x, .y = y});
    }
};

TEST_F(EnkiduTest, StrengthSetsTheWalkAndTheCellPace)
{
    const struct {
        int32_t level, facing;
        float speed;
        // Speed is 0.41 * (level + 1), still growing at level 10; a cell lasts 9 - level updates
        // but at least 1. Level 5 gives 2.46 and 4; level 10 gives 4.51 and 1, where 9 - 10 would
        // be negative.
        int updates_per_cell;
    } cases[] = {{0, 0, 0.41f, 9}, {0, 1, 0.41f, 9}, {5, 1, 6 * 0.41f, 4}, {8, 0, 9 * 0.41f, 1}, {10, 1, 11 * 0.41f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", facing " << c.facing);
        Task* t = make(300, c.facing, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->orient, c.facing ? CREATURE_MIRROR : 0);
        EXPECT_EQ(t->layer, 0);
        float x = t->x;
        // Seven cells' worth for a walk of six, so that the wrap from cell 5 to 0 is passed: at
        // level 5, update 24 gives 24 / 4 % 6 = 0.
        for (int n = 1; n <= 7 * c.updates_per_cell; n++) {
            bench.step();
            EXPECT_NEAR(t->x - x, c.facing ? c.speed : -c.speed, 1e-4) << "update " << n;
            x = t->x;
            EXPECT_EQ(t->anim_seq, (n / c.updates_per_cell) % 6) << "update " << n;
        }
        task_kill(t);
    }
}

TEST_F(EnkiduTest, AtAWallItTurnsInTwoHalvesOnCellSix)
{
    fill(40, 30, 42, 44);
    Task* t = make(350, 1);
    ASSERT_NE(t, nullptr);
    int n = 0;
    while (t->state == ENKIDU_WALKING && n++ < 100)
        bench.step();
    ASSERT_EQ(t->state, ENKIDU_TURNING);
    EXPECT_EQ(t->anim_seq, 6);
    const float x = t->x;
    // Two halves of 9 updates, the cell length at level 0. Both show cell 6, so the count runs
    // through them without a break.
    EXPECT_EQ(frames_in_cell(t, 40), 18);
    EXPECT_EQ(t->state, ENKIDU_WALKING);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->orient, 0);
    EXPECT_EQ(t->x, x);
}

TEST_F(EnkiduTest, ItSeesOnlyAPlayerAheadBeyondTenWithinOneAndAQuarterReachAndRoughlyLevel)
{
    const struct {
        const char* name;
        int32_t facing;
        // Sight is open at both ends: distance strictly between 10 and 250, height strictly
        // between -30 and 40. The heights called dy in the names are the enkidu's y less the
        // player's, the opposite sign of this dy.
        float dx, dy;  // the player's reference position less the enkidu's
        bool sees;
    } cases[] = {
        {"ahead, right", 1, 100, 0, true},
        {"ahead, left", 0, -100, 0, true},
        {"behind", 1, -100, 0, false},
        {"10 ahead", 1, 10, 0, false},
        {"11 ahead", 1, 11, 0, true},
        {"just inside 250", 1, 249.5f, 0, true},
        {"250 ahead", 1, 250, 0, false},
        {"30 below: dy -30", 1, 100, 30, false},
        {"29 below", 1, 100, 29, true},
        {"40 above: dy 40", 0, -100, -40, false},
        {"39 above", 0, -100, -39, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, c.facing);
        ASSERT_NE(t, nullptr);
        // The enkidu moves in its update before the next one looks: measured from where it will be.
        bench.player_move(t->x + c.dx, t->y + c.dy);
        bench.step();
        EXPECT_EQ(t->state, c.sees ? ENKIDU_BREATHING : ENKIDU_WALKING);
        if (c.sees) {
            EXPECT_EQ(t->anim_seq, 7);
            EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 0);
        }
        task_kill(t);
        bench.player_move(40, 0);
    }
}

TEST_F(EnkiduTest, WithoutAValidPlayerItNeverBreathes)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    bench.player_move(t->x + 100, t->y);
    // The player's place stays 100 px ahead, and 50 updates at 0.41 bring the enkidu only 20.5 px
    // closer, so it is in sight all along and only the missing player keeps it walking.
    bench.player_forget();
    bench.step(50);
    EXPECT_EQ(t->state, ENKIDU_WALKING);
}

TEST_F(EnkiduTest, ABreathWindsUpPoursOut39ShotsOver181FramesEvenAfterThePlayerLeavesAndRecovers)
{
    for (int32_t level : {0, 4}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        // A recovery cell lasts delay + 1 updates, 9 at level 0 and 5 at level 4. The wind-up
        // takes two delays and one more update: 17 and 9.
        const int delay = 8 - level;
        Task* t = make(300, 1, level);
        ASSERT_NE(t, nullptr);
        bench.player_move(t->x + 100, t->y);
        bench.step();
        ASSERT_EQ(t->state, ENKIDU_BREATHING);
        bench.player_move(40, 0);
        const float x = t->x;
        EXPECT_EQ(frames_in_cell(t), 2 * delay + 1) << "wind-up";
        ASSERT_EQ(t->anim_seq, 8);
        std::vector<int> shot_at;
        for (int n = 1; t->anim_seq == 8 && n <= 300; n++) {
            // A shot is found by growth across a single update, because the total falls again as
            // early shots burn out: one lives 38 updates, the breath lasts 181.
            const size_t before = shots().size();
            bench.step();
            if (shots().size() > before)
                shot_at.push_back(t->work[CREATURE_WORK_TIMER]);
        }
        ASSERT_EQ(shot_at.size(), 39u);
        // Spaced by three counts, 3 to 117 makes 117 / 3 = 39 shots. After the last one cell 8
        // stays for 64 more updates without a shot.
        EXPECT_EQ(shot_at.front(), 3);
        EXPECT_EQ(shot_at.back(), 117);
        EXPECT_EQ(t->anim_seq, 9);
        for (uint16_t cell : {9, 10, 11}) {
            EXPECT_EQ(t->anim_seq, cell);
            EXPECT_EQ(frames_in_cell(t), delay + 1) << "recovery cell " << cell;
        }
        EXPECT_EQ(t->state, ENKIDU_WALKING);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(t->x, x) << "it stands through the breath";
        clear_shots();
        task_kill(t);
    }
}

TEST_F(EnkiduTest, TheBreathLasts181Frames)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    bench.player_move(t->x + 100, t->y);
    bench.step();
    frames_in_cell(t);
    ASSERT_EQ(t->anim_seq, 8);
    EXPECT_EQ(frames_in_cell(t), 181);
    clear_shots();
}

TEST_F(EnkiduTest, AShotLeavesAtTheMouthArcsDownLandsAndSlidesAtItsSpeed)
{
    for (int32_t right : {1, 0}) {
        SCOPED_TRACE(right ? "right" : "left");
        // Making a shot plays its sound, so the first side's must be dropped before exactly one is
        // expected.
        bench.sounds.clear();
        Task* s = shot(300, 380, right);
        ASSERT_NE(s, nullptr);
        // The mouth lies 35 px right of the given x when facing right, and 5 px right of it when
        // facing left.
        EXPECT_EQ(s->x, right ? 335.0f : 305.0f);
        EXPECT_EQ(s->orient, right ? CREATURE_MIRROR : 0);
        EXPECT_EQ(s->layer, 1);
        EXPECT_EQ(s->anim_seq, 13);
        const float speed = float(REACH) / 30.0f;
        EXPECT_EQ(s->floats[ENKIDU_SHOT_FLOAT_SPEED], speed);
        // Speed and fall are stored positive for both sides; the facing alone gives the sideways
        // step its sign. The fall starts at 0.766 * 6.67, about 5.11.
        EXPECT_NEAR(s->floats[ENKIDU_SHOT_FLOAT_FALL], 0.766f * speed, 1e-3) << "downwards either side";
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 9);
        EXPECT_EQ(bench.sounds[0].volume, 1.0f);
        EXPECT_EQ(bench.sounds[0].pitch, 125.0f);
        float fall = s->floats[ENKIDU_SHOT_FLOAT_FALL];
        float x = s->x, y = s->y;
        bool landed = false;
        for (int n = 1; n <= 19; n++) {
            bench.step();
            EXPECT_NEAR(s->x - x, right ? speed : -speed, 1e-3) << "update " << n;
            x = s->x;
            if (!landed) {
                EXPECT_NEAR(s->y, std::min(y + fall, FLOOR_Y), 1e-3) << "update " << n;
                landed = s->y == FLOOR_Y;
                // The fall grows after the move, so each step uses the value from before. 5.11
                // becomes 5.36, 5.61, 5.86 and 6.11 and then stays; landing sets it to 0.
                fall = landed ? 0.0f : fall < 6.0f ? fall + 0.25f : fall;
            } else {
                EXPECT_EQ(s->y, FLOOR_Y) << "slides along the floor";
            }
            y = s->y;
            EXPECT_EQ(s->layer, 1 + n) << "its age";
        }
        EXPECT_TRUE(landed);
        task_kill(s);
    }
}

TEST_F(EnkiduTest, AShotFallsFasterByAQuarterUpToSix)
{
    // With the room emptied it cannot land, which would reset the fall. Reach 30 gives a speed of
    // 1 and a fall of 0.766; after 21 quarters that is 6.016 and grows no more. The 30 updates
    // stay within the 38 a shot lives.
    std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
    Task* s = shot(300, 0, 1, 30);
    ASSERT_NE(s, nullptr);
    float fall = s->floats[ENKIDU_SHOT_FLOAT_FALL];
    for (int n = 1; n <= 30; n++) {
        bench.step();
        if (fall < 6.0f)
            fall += 0.25f;
        EXPECT_FLOAT_EQ(s->floats[ENKIDU_SHOT_FLOAT_FALL], fall) << "update " << n;
    }
    EXPECT_GT(fall, 6.0f) << "the last step may pass six";
}

TEST_F(EnkiduTest, AShotAgainstAWallStaysFlushAndBurnsThere)
{
    fill(35, 30, 37, 44);  // a wall at x 350..370
    Task* s = shot(300, 420, 1);
    ASSERT_NE(s, nullptr);
    bench.step(10);
    // From 335 two steps of 6.67 would reach 348.3, but it is held at 345, where the edge 5 px
    // further on meets the wall. Unlike the screen's side, a wall does not end it.
    EXPECT_EQ(s->x + 5.0f, 350.0f) << "the box's right edge on the wall";
    EXPECT_TRUE(TaskRef(s).alive());
}

TEST_F(EnkiduTest, AShotBurns20UpdatesFades17AndHurtsOnlyWhileItsAlphaIsAbove50)
{
    Task* s = shot(300, 424, 1, 0);  // reach 0: it stays put on the floor
    ASSERT_NE(s, nullptr);
    std::vector<int> boxed;
    const int lived = bench.frames_until_end(s, 100, [&](int k) {
        // The frame's boxes are gone after its hit pass: ask the post-update again.
        const int32_t before = hitbox_counts[HITBOX_BLOCKABLE_SHOT];
        // The extra call posts one more box if the shot still hurts, so the growth of the counter
        // gives the answer for this update.
        enkidu_shot_post_update(s);
        if (hitbox_counts[HITBOX_BLOCKABLE_SHOT] > before)
            boxed.push_back(k);
        EXPECT_EQ(s->state, k >= 20 ? ENKIDU_SHOT_FADING : ENKIDU_SHOT_BURNING) << "update " << k;
    });
    // 20 burning and 17 fading updates make 37, and on the next one the shot is gone.
    EXPECT_EQ(lived, 38);
    ASSERT_FALSE(boxed.empty());
    EXPECT_EQ(boxed.front(), 1);
    // Alpha loses 15 an update from 255: after 13 fading updates it is 60 and a box is still
    // posted, after 14 it is 45 and none is.
    EXPECT_EQ(boxed.back(), 20 + 13) << "the 14th fading update leaves alpha 45";
    EXPECT_EQ(boxed.size(), 33u);
}

TEST_F(EnkiduTest, AShotEndsOffTheScreensSideItTravelsToAndOnAStrike)
{
    {
        SCOPED_TRACE("right edge");
        // Reach 300 makes a speed of 10. The mouth puts this shot at x 655, already at the far
        // right; the left one starts at 5 and its first step takes it to -5.
        Task* s = shot(620, 300, 1, 300);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(bench.frames_until_end(s, 10), 1);
    }
    {
        SCOPED_TRACE("left edge");
        Task* s = shot(0, 300, 0, 300);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(bench.frames_until_end(s, 10), 1);
    }
    {
        SCOPED_TRACE("the player");
        Task* s = shot(300, 424, 1, 0);
        ASSERT_NE(s, nullptr);
        // With reach 0 the shot stands still, so only the strike can end it. The player's box of
        // 40 by 48 spans 20 px to either side of the shot's place, from 30 above to 18 below.
        bench.player_move(s->x - 20, s->y - 30);
        bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
        EXPECT_EQ(bench.frames_until_end(s, 10), 1);
        ASSERT_FALSE(bench.strikes.empty());
        EXPECT_EQ(bench.strikes.back().damage, 6);
        bench.player_boxes.clear();
    }
}

TEST_F(EnkiduTest, DefeatedItThrowsTheDefeatEffectReleasesItsSlotAndFadesAlsoFromItsRecoveryCell)
{
    for (bool recovering : {false, true}) {
        SCOPED_TRACE(recovering ? "in recovery cell 10" : "walking");
        // The first round's release sets this flag; without the reset the check for 0 would fail
        // in the second.
        game_flags[110] = 0;
        Task* t = make(300, 1);
        ASSERT_NE(t, nullptr);
        if (recovering) {
            t->state = ENKIDU_BREATHING;
            // Cell 10 is also the one the defeat shows, so this round checks that the defeat
            // starts and fades in full when that cell is already up.
            t->anim_seq = 10;
        }
        weapon(t->x + 10, t->y, 20, 40, 5);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, ENKIDU_DEFEATED);
        EXPECT_EQ(t->post_update_fn, nullptr);
        ASSERT_EQ(count(fx_defeat_effect_create), 1u);
        const Task* e = only(fx_defeat_effect_create);
        // The effect keeps its corner, 30 up and left of the centre it was given.
        EXPECT_EQ(e->x, t->x + 20.0f - 30.0f);
        EXPECT_EQ(e->y, t->y + 17.0f - 30.0f);
        EXPECT_EQ(flag(110), 0);
        bench.step();
        EXPECT_EQ(flag(110), 1) << "the first defeated update releases the slot";
        EXPECT_EQ(t->anim_seq, 10);
        EXPECT_EQ(frames_until_end(t, 40), 17);
        // Left alive, the effect would be counted in the next round, which expects exactly one.
        for (Task* d : ObjectBench::made_by(fx_defeat_effect_create))
            task_kill(d);
    }
}

TEST_F(EnkiduTest, WithTheSecondLookItAndItsShotsReadCell33OfSet278)
{
    float u = 0, v = 0;
    anim_get_frame_offset(&u, &v, ENKIDU_SET, ENKIDU_SECOND_LOOK_CELL);
    // Guards the test itself: with an offset of (0, 0) both looks would give the same shift and
    // the comparisons would prove nothing.
    ASSERT_TRUE(u != 0.0f || v != 0.0f);
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second look" : "first look");
        if (second)
            flag_words[4] |= CREATURE_FW4_SECOND_LOOK;
        Task* t = make(300, 1);
        // Cleared before the first update, so the shot can get its shift only from what the enkidu
        // stored when it was placed.
        flag_words[4] &= ~CREATURE_FW4_SECOND_LOOK;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[ENKIDU_FLOAT_SHIFT], second ? u : 0.0f);
        EXPECT_EQ(t->floats[ENKIDU_FLOAT_SHIFT + 1], second ? v : 0.0f);
        bench.player_move(t->x + 100, t->y);
        bench.step();
        bench.player_move(40, 0);
        frames_in_cell(t);
        // The first shot comes at count 3 of cell 8 and moves in the same update: 300 + 35 + 6.67
        // = 341.67.
        bench.step(3);
        ASSERT_EQ(shots().size(), 1u);
        const Task* s = shots()[0];
        EXPECT_EQ(s->floats[ENKIDU_SHOT_FLOAT_SHIFT], second ? u : 0.0f);
        EXPECT_EQ(s->floats[ENKIDU_SHOT_FLOAT_SHIFT + 1], second ? v : 0.0f);
        EXPECT_NEAR(s->x, t->x + 35.0f + 200.0f / 30.0f, 1e-3) << "made at the mouth, moved once";
        EXPECT_EQ(s->ints[ENKIDU_SHOT_INT_DAMAGE], 6);
        clear_shots();
        task_kill(t);
    }
}

struct EnkiduDrawTest : EnkiduTest {
    // Set in the constructor because gtest builds the fixture before it calls SetUp, so the choice
    // is already made by then.
    EnkiduDrawTest() { with_device = true; }
};

TEST_F(EnkiduDrawTest, ItDrawsSixUpAndItsShotsAdditivelyOlderOnesLater)
{
    Task* t = make(100, 0);
    ASSERT_NE(t, nullptr);
    Task* older = shot(300, 424, 1, 0);
    bench.step(3);
    Task* newer = shot(400, 424, 1, 0);
    bench.step();
    // A shot starts on layer 1 and gains one an update: four updates make 5, one makes 2. The
    // enkidu, on layer 0, is drawn before both.
    ASSERT_EQ(older->layer, 5);
    ASSERT_EQ(newer->layer, 2);
    const auto found = sheet_draws();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->blend, 2);
    EXPECT_EQ(found[0]->quad(0)[0].y, ENKIDU_Y - 6.0f);
    EXPECT_EQ(found[1]->blend, 4);
    EXPECT_EQ(found[2]->blend, 4);
    EXPECT_NEAR(found[1]->quad(0)[0].x, newer->x - 10.0f, 0.6) << "the younger shot first";
    EXPECT_NEAR(found[2]->quad(0)[0].x, older->x - 10.0f, 0.6);
    EXPECT_NEAR(found[2]->quad(0)[0].y, older->y - 24.0f, 0.6);
}

}  // namespace
