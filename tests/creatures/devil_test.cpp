// The devil: walk, charge and slowing speeds and the cell pace by strength, the
// walking cells by facing, the glow draw after 120 walked frames, the glow-up
// with its cells and sound, the charge with its counter, its draw to slow down and
// the slowing back to the walk, the guard box at full glow, the payout and the
// glow-copy fade of its defeat, the second look, and the additive draws.
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/devil.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "render/anim_file.h"
#include "world/flags.h"

namespace {

constexpr float DEVIL_Y = 400.0f;  // its feet box ends at y + 40, on the floor at 440

// The helpers build on each other: next_step_draws() forces the draw, start_glow() uses it to
// begin the glow, and start_charge() runs the glow to its end.
struct DevilTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(DEVIL_SET, 8, 40, 40, 8, 0, 200);
        // The second look is read from cell 22 of this set, so the grid needs 23 cells for that
        // index to exist.
        bench.anim_grid(CREATURE_SECOND_LOOK_SET, 23, 20, 20, 12, 0, 300);
    }
    // p1 drop kind 12 (an orb), p3 life 3, p4 contact 4, p5 the drop's flag 5
    // (the orb's value); defeated it sets flag 110.
    Task* make(float x, int32_t right, int32_t level = 0)
    {
        return bench.place({.type = 130,
                            .params = {right, DROP_ORB, level, 3, 4, 5},
                            .actions = {{110, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = DEVIL_Y});
    }
    // The next update is a cell step whose glow draw gives r.
    void next_step_draws(Task* t, int r)
    {
        // The glow is drawn for only on a cell step with enough frames walked. Setting both
        // counters to their limits makes the next update such a step.
        t->work[DEVIL_WORK_WALKED] = 120;
        t->work[CREATURE_WORK_TIMER] = t->work[DEVIL_WORK_DELAY];
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
    }
    // Glowing up from the next update.
    void start_glow(Task* t)
    {
        // Five is the one value in ten that starts the glow.
        next_step_draws(t, 5);
        bench.step();
        // A failed ASSERT in a helper leaves only the helper, so the calling test would still run
        // on.
        ASSERT_EQ(t->state, DEVIL_GLOWING_UP);
    }
    // Charging from the next update; its first charge draw will give `r`.
    void start_charge(Task* t, int r = 1)
    {
        start_glow(t);
        // The glow gains 5 an update, so 51 updates bring it to 255, and the next one starts the
        // charge.
        bench.step(51);
        ASSERT_EQ(t->work[DEVIL_WORK_GLOW], 255);
        // The seed can be set before the charge begins because neither its start nor its first 150
        // updates draw.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
        ASSERT_EQ(t->state, DEVIL_CHARGING);
    }
};

TEST_F(DevilTest, StrengthSetsTheWalkTheChargeTheSlowingAndTheCellPace)
{
    // Speeds grow with level + 1 and the pace is 10 - level updates a cell: level 4 walks at 5 *
    // 0.23 = 1.15 and steps every 6. The slowing is a fiftieth of the gap between charge and walk,
    // (1.85 - 0.23) / 50 = 0.0324.
    const struct {
        int32_t level, facing;
        float walk, charge, slowing;
        // Cells run 0, 1, 2 when it faces left and 0, 2, 1 when it faces right. The sheet holds
        // views for both sides, so nothing is mirrored.
        int updates_per_cell;
        std::vector<uint16_t> cells;
    } cases[] = {
        {0, 0, 0.23f, 1.85f, 0.0324f, 10, {1, 2, 0, 1}},
        {0, 1, 0.23f, 1.85f, 0.0324f, 10, {2, 1, 0, 2}},
        {4, 1, 5 * 0.23f, 5 * 1.85f, 0.162f, 6, {2, 1, 0, 2}},
        {9, 0, 10 * 0.23f, 10 * 1.85f, 0.324f, 1, {1, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", facing " << c.facing);
        Task* t = make(300, c.facing, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->orient, 0) << "its cells face both ways";
        EXPECT_FLOAT_EQ(t->floats[DEVIL_FLOAT_WALK], c.walk);
        EXPECT_FLOAT_EQ(t->floats[DEVIL_FLOAT_CHARGE], c.charge);
        EXPECT_NEAR(t->floats[DEVIL_FLOAT_SLOWING], c.slowing, 1e-5);
        EXPECT_EQ(t->floats[DEVIL_FLOAT_SPEED], t->floats[DEVIL_FLOAT_WALK]);
        std::vector<uint16_t> cells;
        float x = t->x;
        for (int n = 1; n <= 4 * c.updates_per_cell; n++) {
            bench.step();
            // The move is checked on each update, which shows that it glides evenly and does not
            // jump with its cells.
            EXPECT_NEAR(t->x - x, c.facing ? c.walk : -c.walk, 1e-4) << "update " << n;
            x = t->x;
            // The cell is sampled only at the end of each period, so a pace that is off by an
            // update would spoil the list.
            if (n % c.updates_per_cell == 0)
                cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(t->orient, 0);
        task_kill(t);
    }
}

TEST_F(DevilTest, AfterA120FramesWalkEachCellStepDrawsAndOnlyFiveStartsTheGlow)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300, 0);
        ASSERT_NE(t, nullptr);
        bench.step(3);
        bench.sounds.clear();
        next_step_draws(t, r);
        const uint32_t before = rng_state;
        bench.step();
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1);
        if (r == 5) {
            EXPECT_EQ(t->state, DEVIL_GLOWING_UP);
            EXPECT_EQ(t->anim_seq, 0);
            ASSERT_EQ(bench.sounds.size(), 1u);
            EXPECT_EQ(bench.sounds[0].id, 78);
            EXPECT_EQ(bench.sounds[0].volume, 1.0f);
            EXPECT_EQ(bench.sounds[0].pitch, -275.0f);
        } else {
            EXPECT_EQ(t->state, DEVIL_WALKING);
            // A draw that fails costs 30 frames of walking: 120 counts on to 121 and drops to 91.
            // It then has to walk those frames again before the next draw.
            EXPECT_EQ(t->work[DEVIL_WORK_WALKED], 91);
            const uint32_t after = rng_state;
            bench.step(9);
            EXPECT_EQ(rng_state, after) << "no draw between cell steps";
        }
        task_kill(t);
    }
}

// Glow, cells and ring are followed through all 51 updates. The cell depends on the glow level
// alone, so it changes at 55, 155 and 205, the first multiples of 5 above 50, 150 and 200.
TEST_F(DevilTest, ItGlowsUpStandingThenChargesInItsTurningRing)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    start_glow(t);
    const float x = t->x;
    std::vector<uint16_t> cells;
    int32_t angle = 0;
    for (int n = 1; n <= 51; n++) {
        // The ring turns from the update after the glow's first rise; 360 stays, 372 wraps.
        if (t->work[DEVIL_WORK_GLOW] > 0 && (angle += 12) > 360)
            angle -= 360;
        bench.step();
        EXPECT_EQ(t->work[DEVIL_WORK_GLOW], 5 * n);
        EXPECT_EQ(t->work[DEVIL_WORK_ANGLE], angle) << "update " << n;
        // Only changes are kept, so the list shows the order of the cells without their lengths.
        if (cells.empty() || cells.back() != t->anim_seq)
            cells.push_back(t->anim_seq);
        if (n == 11)
            EXPECT_EQ(t->anim_seq, 3) << "past 50";
        if (n == 31)
            EXPECT_EQ(t->anim_seq, 4) << "past 150";
        if (n == 41)
            EXPECT_EQ(t->anim_seq, 5) << "past 200";
    }
    EXPECT_EQ(cells, (std::vector<uint16_t>{0, 3, 4, 5}));
    EXPECT_EQ(t->x, x) << "it stands while it glows up";
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(t->state, DEVIL_CHARGING);
    EXPECT_EQ(t->anim_seq, 6);
    EXPECT_FLOAT_EQ(t->floats[DEVIL_FLOAT_SPEED], 1.85f);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 158);
    EXPECT_EQ(bench.sounds[0].volume, 1.0f);
    EXPECT_EQ(bench.sounds[0].pitch, -250.0f);
    // The update that starts the charge sets the speed. Its effect is measured on the following
    // one, from the place reached here.
    const float charge_x = t->x;
    bench.step();
    EXPECT_NEAR(t->x - charge_x, 1.85f, 1e-4);
    EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 2) << "the counter runs two a frame";
}

// The first draw decides between two paths: 1 begins the slowing, and 4 stands for the values that
// let the charge go on.
TEST_F(DevilTest, PastThreeHundredADrawOfOneSlowsItToItsWalkWhileTheGlowDies)
{
    for (int r : {1, 4}) {
        SCOPED_TRACE(testing::Message() << "first draw " << r);
        Task* t = make(100, 1);
        ASSERT_NE(t, nullptr);
        start_charge(t, r);
        const uint32_t before = rng_state;
        // At two a frame, 150 updates bring the counter to exactly 300. That is not yet past the
        // limit, so no draw may have been taken.
        bench.step(150);
        EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 300);
        EXPECT_EQ(rng_state, before);
        bench.step();
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1);
        if (r != 1) {
            // The counter had reached 302 and loses 30, leaving 272. Fifteen more updates bring it
            // back to 302 and to the next draw.
            EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 272);
            EXPECT_EQ(t->work[DEVIL_WORK_WALKED], 0);
            task_kill(t);
            continue;
        }
        // During a charge the walked count serves as the mark that the slowing has begun. It is 0
        // for as long as the charge holds.
        EXPECT_EQ(t->work[DEVIL_WORK_WALKED], 1);
        EXPECT_EQ(t->work[CREATURE_WORK_TIMER], 0);
        float speed = t->floats[DEVIL_FLOAT_SPEED];
        for (int n = 1; n <= 51; n++) {
            const float x = t->x;
            bench.step();
            // The speed falls from 1.85 by 0.0324 an update and is held at the walk's 0.23, which
            // it reaches after about 50 updates. The position moves by the speed already lowered
            // in the same update.
            speed = std::max(speed - t->floats[DEVIL_FLOAT_SLOWING], 0.23f);
            EXPECT_FLOAT_EQ(t->floats[DEVIL_FLOAT_SPEED], speed) << "update " << n;
            EXPECT_NEAR(t->x - x, speed, 1e-4);
            // The glow falls by 5 and is 0 after 51 updates. The state changes only on the update
            // after that, so it still reads as charging here.
            EXPECT_EQ(t->work[DEVIL_WORK_GLOW], 255 - 5 * n);
            EXPECT_EQ(t->state, DEVIL_CHARGING);
        }
        EXPECT_EQ(t->anim_seq, 3) << "below 51 the cell stays";
        bench.step();
        EXPECT_EQ(t->state, DEVIL_WALKING);
        EXPECT_EQ(t->anim_seq, 0);
        // An exact comparison is right because the walk speed is assigned as the lower limit and
        // not reached by subtraction.
        EXPECT_EQ(t->floats[DEVIL_FLOAT_SPEED], 0.23f);
        const int32_t angle = t->work[DEVIL_WORK_ANGLE];
        bench.step();
        EXPECT_EQ(t->work[DEVIL_WORK_ANGLE], angle) << "the ring stops with the glow";
        task_kill(t);
    }
}

TEST_F(DevilTest, AtFullGlowWeaponsClangOnItsGuardBoxAndOnceTheGlowFadesTheyHurt)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    start_glow(t);
    bench.step(51);
    ASSERT_EQ(t->work[DEVIL_WORK_GLOW], 255);
    bench.sounds.clear();
    weapon(t->x + 5, t->y + 10, 30, 30, 2);
    // This is also the update that starts the charge, which is why its sound, 158, comes before
    // the clang, 7.
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 3);
    EXPECT_EQ(colour(t)[0], 0) << "no flash";
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{158, 7}));
    // The hit resolution strikes a spark on a guard box, and the devil its own.
    EXPECT_EQ(count(fx_hit_spark_create), 2u);
    // At 250, one step short of full, the guard is gone and a blow of 2 takes life from 3 to 1.
    t->work[DEVIL_WORK_GLOW] = 250;
    bench.sounds.clear();
    weapon(t->x + 5, t->y + 10, 30, 30, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 1);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{21});
}

// The payout is spread over time: in the update of the defeat the flag is still 0, and the
// actions, the item and the sound come during the fade.
TEST_F(DevilTest, DefeatedItDropsItsItemReleasesItsSlotAndFadesWithItsGlowCopyOver26Updates)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    bench.step(5);
    weapon(t->x + 5, t->y + 10, 30, 30, 5);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, DEVIL_DEFEATED);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(t->work[DEVIL_WORK_DELAY], 255);
    EXPECT_EQ(count(fx_defeat_effect_create), 0u) << "it pays out itself";
    EXPECT_EQ(flag(110), 0);
    bench.sounds.clear();
    EXPECT_EQ(frames_until_end(t, 100), 26);
    EXPECT_EQ(flag(110), 1) << "the placement's actions ran";
    ASSERT_EQ(count(drop_pickup_create), 1u);
    EXPECT_EQ(ObjectBench::only(drop_pickup_create)->ints[DROP_INT_ID], DROP_ID_ORB);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{8});
}

TEST_F(DevilTest, TheGlowCopyLosesTenAlphaAndGrowsWhileTheBodyFades)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    weapon(t->x + 5, t->y + 10, 30, 30, 5);
    bench.step();
    weapons_away();
    for (int n = 1; n <= 25; n++) {
        bench.step();
        // The body loses 15 alpha an update and reaches 0 on the 17th (17 * 15 = 255). It must
        // stay at 0 and not wrap while the copy fades on to 5 at the 25th, by then at twice its
        // size.
        EXPECT_EQ(colour(t)[3], n < 17 ? 255 - 15 * n : 0) << "update " << n;
        EXPECT_EQ(t->work[DEVIL_WORK_COPY_ALPHA], 255 - 10 * n);
        EXPECT_NEAR(t->floats[DEVIL_FLOAT_COPY_SCALE], 1.0f + 0.04f * float(n), 1e-4);
    }
}

TEST_F(DevilTest, WithTheSecondLookItsCellsAreReadFromCell22OfSet278)
{
    float u = 0, v = 0;
    anim_get_frame_offset(&u, &v, DEVIL_SET, DEVIL_SECOND_LOOK_CELL);
    // If the offset were (0, 0), the two looks could not be told apart by the checks below.
    ASSERT_TRUE(u != 0.0f || v != 0.0f);
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second look" : "first look");
        if (second)
            flag_words[4] |= CREATURE_FW4_SECOND_LOOK;
        dirty_free_records();
        Task* t = make(300, 1);
        // The flag is cleared as soon as the devil is made, so the shift checked here was chosen
        // at its creation.
        flag_words[4] &= ~CREATURE_FW4_SECOND_LOOK;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[DEVIL_FLOAT_SHIFT], second ? u : 0.0f);
        EXPECT_EQ(t->floats[DEVIL_FLOAT_SHIFT + 1], second ? v : 0.0f);
        EXPECT_EQ(t->work[DEVIL_WORK_GLOW], 0);
        EXPECT_EQ(t->work[DEVIL_WORK_ANGLE], 0);
        EXPECT_EQ(t->work[DEVIL_WORK_WALKED], 0);
        EXPECT_EQ(t->work[DEVIL_WORK_COPY_ALPHA], 255);
        EXPECT_EQ(t->floats[DEVIL_FLOAT_COPY_SCALE], 1.0f);
        task_kill(t);
    }
}

struct DevilDrawTest : DevilTest {
    DevilDrawTest() { with_device = true; }
    // The top byte of the packed colour is the alpha.
    static uint32_t alpha(const GpuVertex& v) { return v.colour >> 24; }
    // The quads drawn from the creature sheet in the last frame, all additive.
    std::vector<const GpuVertex*> quads()
    {
        // Quads come back in drawing order, so a later one lies over an earlier one. The tests
        // rely on this to tell the ring from the cell and the body from its copy.
        std::vector<const GpuVertex*> found;
        for (const BenchDraw* d : sheet_draws()) {
            EXPECT_EQ(d->blend, 4);
            for (size_t i = 0; i < d->quad_count(); i++)
                found.push_back(d->quad(i));
        }
        return found;
    }
};

TEST_F(DevilDrawTest, ItDrawsAdditivelyItsRingAtTheGlowLevelUnderItsCellAndDefeatedItsGrowingCopy)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(quads().size(), 1u) << "no ring without a glow";

    start_glow(t);
    // Twenty updates of 5 give a glow of 100, which is the alpha expected of the ring.
    bench.step(20);
    auto drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(alpha(drawn[0][0]), 100u) << "the ring at the glow level";
    // The coordinate shows which part of the sheet was used: the devil's cells begin at row 200,
    // taken 0.4 inside the edge and divided by 256.
    EXPECT_NEAR(drawn[0][0].v, (200.0f + 0.4f) / 256.0f, 1e-6);
    EXPECT_EQ(alpha(drawn[1][0]), 255u);
    EXPECT_EQ(colour(t)[3], 255) << "the sprite's alpha is kept";

    weapon(t->x + 5, t->y + 10, 30, 30, 5);
    bench.step();
    weapons_away();
    bench.step(5);
    drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(alpha(drawn[0][0]), uint32_t(255 - 15 * 5));
    EXPECT_EQ(alpha(drawn[1][0]), uint32_t(255 - 10 * 5));
    // Five updates give a scale of 1.2, so the 40-pixel cell is drawn 48 wide and begins 4 to the
    // left of the body.
    const float s = 1.0f + 0.04f * 5;
    EXPECT_NEAR(drawn[1][2].x - drawn[1][0].x, 40.0f * s, 0.6);
    EXPECT_NEAR(drawn[1][0].x - drawn[0][0].x, (40.0f - 40.0f * s) / 2.0f, 0.6);
}

}  // namespace
