// The cailleach: its cycle (vanish, glide, materialise, cast, vanish) and the
// cells it can be struck in, the destination search's anchors, spot order and
// draws, and its spell: the break-out corner, growth, the pillar's boxes along
// its direction, its shattering into groups by segment count, and its end at
// the view's edge while still in terrain.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/cailleach.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"

namespace {

// Sets up an eleven-cell sheet of 40 by 40 and two ways in: the whole creature through its
// placement, or its spell alone, so the pillar can be tested without waiting for a cast.
struct CailleachTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(CAILLEACH_SET, 11, 40, 40, 11);
    }
    Task* place(float x, float y, int32_t life = 3, int32_t growth = 0)
    {
        return bench.place({.type = 100, .params = {0, 0, 0, life, 2, 0, growth, 1}, .x = x, .y = y});
    }
    Task* spell(float x, float y, int32_t growth = 0)
    {
        return bench.spawn(16, cailleach_spell_create, {.ints = {growth, 3}, .floats = {0, 0}, .x = x, .y = y});
    }
    static std::vector<HitBox> bodies(Task* t)
    {
        // The creature and its spell have no post update while they cannot be touched, so a null
        // pointer is read as having no body boxes.
        return t->post_update_fn ? boxes(t, HITBOX_CREATURE_BODY) : std::vector<HitBox>{};
    }
};

TEST_F(CailleachTest, CycleTakesItsFramesAndIsTouchableOnlyInCellsThreeToFive)
{
    Task* t = place(300, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->anim_seq, 4);
    EXPECT_EQ(t->state, CAILLEACH_VANISHING);
    // Run for every frame of the cycle, so the rule that only cells 3 to 5 have a body box is
    // checked in each state and not just at the changes between them.
    auto step_checked = [&] {
        bench.step();
        const bool touchable = t->anim_seq >= 3 && t->anim_seq <= 5;
        EXPECT_EQ(!bodies(t).empty(), touchable) << "cell " << t->anim_seq;
    };
    int n = 0;
    while (t->state == CAILLEACH_VANISHING && n < 100) {
        step_checked();
        n++;
    }
    EXPECT_EQ(n, 45);
    EXPECT_EQ(t->anim_seq, 6);
    const auto ids = bench.sound_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 111), ids.end());
    // No length is checked here, because the glide depends on the destination that was drawn.
    for (n = 0; t->state == CAILLEACH_GLIDING && n < 100; n++)
        step_checked();
    EXPECT_EQ(t->x, t->floats[CAILLEACH_FLOAT_DEST_X]);
    EXPECT_FLOAT_EQ(t->y + 40.0f, FLOOR_Y) << "settled on the floor";
    for (n = 0; t->state == CAILLEACH_MATERIALISING && n < 100; n++)
        step_checked();
    EXPECT_EQ(n, 36);
    // Waits for the spell instead of a change of state, since the state stays the same when the
    // spell appears. Casting is thus measured in two halves of 41 frames, one before the spell and
    // one after it.
    for (n = 0; count(cailleach_spell_create) == 0 && n < 100; n++)
        step_checked();
    EXPECT_EQ(n, 41);
    EXPECT_EQ(t->anim_seq, 5);
    for (n = 0; t->state == CAILLEACH_CASTING && n < 100; n++)
        step_checked();
    EXPECT_EQ(n, 41);
    EXPECT_EQ(count(cailleach_spell_create), 1u) << "one spell per appearance";
}

TEST_F(CailleachTest, DestinationSearchDrawsAnchorThenOnePerQualifyingSpot)
{
    // Floor at 440: around anchor 0 (480, 360) only the spots 40 px below it
    // qualify (i = 2), the right one before the left for each j. Around anchor 6
    // (320, 240) no spot has floor right below: the cailleach stays put.
    const struct {
        int anchor;
        bool found;
    } cases[] = {{0, true}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        // No spot around either anchor lies at (100, 200), so finding these numbers in the
        // destination shows that it stayed put.
        Task* t = place(100, 200);
        ASSERT_NE(t, nullptr);
        // Seeded only after the placement, so the first draw counted is the anchor's, and it gives
        // the wanted anchor out of ten.
        const uint32_t start = uint32_t(ObjectBench::rng_seed_giving(10, c.anchor));
        bench.seed(start);
        cailleach_find_destination(t);
        // Counts the draws that lead from the start seed to the generator's present state, which
        // shows how far the search went before it took a spot.
        const int draws = ObjectBench::rng_draws_between(start, rng_state);
        const float dx = t->floats[CAILLEACH_FLOAT_DEST_X], dy = t->floats[CAILLEACH_FLOAT_DEST_Y];
        // Fifteen draws are one for the anchor and one for each of the 14 spots, seven distances
        // on two sides. Anchor 6 has no spot to draw for, so its search ends after the first draw.
        if (!c.found || draws == 15) {
            EXPECT_EQ(dx, 100.0f);
            EXPECT_EQ(dy, 200.0f);
            EXPECT_EQ(draws, c.found ? 15 : 1);
        } else {
            // The anchor's 360 plus 40; the creature is 40 tall, so its feet are on the floor at
            // 440.
            EXPECT_EQ(dy, 400.0f);
            const int j = int(std::lround(std::fabs(dx - 480.0f) / 20.0f));
            ASSERT_GE(j, 1);
            ASSERT_LE(j, 7);
            // Spots lie 20 px apart and the right one is tried first. A destination of 520 gives j
            // = 2 on the right, 1 + 3 = 4 draws; 440 gives j = 2 on the left, 1 + 4 = 5 draws.
            EXPECT_EQ(draws, 1 + (dx > 480.0f ? 2 * j - 1 : 2 * j));
        }
        task_kill(t);
    }
}

TEST_F(CailleachTest, DefeatedBeforeItsCastItCastsNone)
{
    Task* t = place(300, 400, 2);
    // The box covers its whole 40 by 40 cell and takes exactly its life of 2. It starts in cell 4,
    // which can be touched, so the hit counts in the first frame.
    weapon(300, 400, 40, 40, 2);
    bench.step();
    EXPECT_EQ(t->state, CAILLEACH_DYING);
    EXPECT_GT(frames_until_end(t), 0);
    EXPECT_EQ(count(cailleach_spell_create), 0u);
}

// A wall over x < 200 and a player level with the spell on its right.
struct CailleachPillarTest : CailleachTest {
    Task* pillar_pointing_right(int32_t growth = 0)
    {
        // Twenty columns of 10 px, down to the floor. The spell starts at x 150 inside the wall
        // and has to travel 50 px to the right to come out.
        fill(0, 0, 20, 44);
        bench.player_move(480, 276);
        return spell(150, 300, growth);
    }
};

TEST_F(CailleachPillarTest, BreaksOutAtTheCellCornerAndGrowsWithItsBoxesAlongItsDirection)
{
    Task* t = pillar_pointing_right();
    EXPECT_EQ(t->work[CAILLEACH_SPELL_WORK_DIRECTION], 90);
    EXPECT_EQ(t->orient, 0);
    // Six frames take it out of the wall, and it is then set exactly on the wall's edge at x 200,
    // where the pillar grows from.
    bench.step(6);
    EXPECT_EQ(t->state, CAILLEACH_SPELL_GROWING);
    EXPECT_EQ(t->x, 200.0f);
    EXPECT_EQ(t->y, 300.0f);
    EXPECT_EQ(t->draw_fn, cailleach_pillar_draw);
    bench.step(36);
    EXPECT_EQ(t->work[CAILLEACH_SPELL_WORK_SEGMENTS], 5);
    const auto ids = bench.sound_ids();
    // One sound for each segment added to the first, so four for a pillar of five.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 13), 4);
    const auto b = bodies(t);
    ASSERT_EQ(b.size(), 5u);
    // The base is 40 wide and centred on the break-out point, from x 180 to 220. The other four
    // boxes are 26 wide and follow each other without a gap: the first centre 248 less 13 starts
    // it at 235, and the next starts at 261.
    EXPECT_EQ(b[0].x + b[0].width / 2, 200.0f);
    EXPECT_EQ(b[0].width, 40.0f);
    const float centres[] = {248, 274, 300, 326};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(b[size_t(k) + 1].x + 13.0f, centres[k]);
        EXPECT_EQ(b[size_t(k) + 1].y + 13.0f, 300.0f);
    }
    EXPECT_EQ(boxes(t, HITBOX_CREATURE_ATTACK)[0].width, 60.0f);
}

TEST_F(CailleachPillarTest, ShattersIntoGroupsBySegmentCount)
{
    const struct {
        bool broken_early;
        size_t groups, base, top;
    } cases[] = {{false, 5, 1, 1}, {true, 1, 1, 0}};
    // A pillar left alone reaches five segments and breaks into a base, a top and three groups
    // between them. One struck right after breaking out has a single segment, so it leaves a base
    // and no top.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broken_early);
        Task* t = pillar_pointing_right();
        bench.step(6);
        ASSERT_EQ(t->state, CAILLEACH_SPELL_GROWING);
        if (c.broken_early) {
            weapon(190, 290, 20, 20, 5);
            bench.step(2);
            weapons_away();
        } else {
            // 36 frames of growth, one to change state and 121 of standing; the shards come with
            // the next step.
            bench.step(36 + 1 + 121);
            EXPECT_EQ(count(cailleach_shard_create), 0u) << "stands 121 frames";
            bench.step();
        }
        auto shards = ObjectBench::made_by(cailleach_shard_create);
        EXPECT_EQ(shards.size(), c.groups);
        size_t base = 0, top = 0;
        for (Task* s : shards) {
            base += s->ints[0] == CAILLEACH_SHARD_BASE;
            top += s->ints[0] == CAILLEACH_SHARD_TOP;
            EXPECT_EQ(s->work[CAILLEACH_SHARD_WORK_COUNT], s->ints[0] == CAILLEACH_SHARD_BASE ? 7 : 4);
        }
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(top, c.top);
        // The task outlives its shattering for a while, but has no body any more.
        EXPECT_TRUE(bodies(t).empty());
        EXPECT_GT(frames_until_end(t), 0);
        // Asked for again because waiting for the pillar's end has stepped the bench, and shards
        // from the earlier list may be gone by now.
        for (Task* s : ObjectBench::made_by(cailleach_shard_create))
            EXPECT_GT(frames_until_end(s), 0);
        // Code 0 empties the wall's cells before the next pass.
        fill(0, 0, 20, 44, 0);
    }
}

TEST_F(CailleachPillarTest, ReachingTheViewEdgeInTerrainEndsWithoutPillar)
{
    // All 64 by 48 cells are solid, so there is no open cell to break out into anywhere in the
    // view.
    fill(0, 0, 64, 48);
    bench.player_move(480, 276);
    Task* t = spell(150, 300);
    EXPECT_GT(frames_until_end(t, 100), 0);
    EXPECT_EQ(count(cailleach_shard_create), 0u);
}

struct CailleachPillarDrawTest : CailleachPillarTest {
    // Googletest runs the constructor before SetUp, so the request for a device is already there
    // when SetUp runs.
    CailleachPillarDrawTest() { with_device = true; }
};

// Pointing right, the upright pillar is turned a quarter clockwise about its
// base point: the quads lie along +x from it, one per segment.
TEST_F(CailleachPillarDrawTest, PillarDrawsOneQuadPerSegmentTurnedAboutItsBase)
{
    Task* t = pillar_pointing_right(4);  // one segment a frame
    bench.step(6 + 6);
    ASSERT_EQ(t->work[CAILLEACH_SPELL_WORK_SEGMENTS], 5);
    const BenchDraw* pillar = nullptr;
    // The pillar is recognised by its five quads, one per segment; the pointer stays null if no
    // draw has that many.
    for (const BenchDraw& d : bench.draws())
        if (d.quad_count() == 5)
            pillar = &d;
    ASSERT_NE(pillar, nullptr);
    EXPECT_EQ(pillar->blend, 2);
    float right_most = 0.0f;
    for (size_t q = 0; q < 5; q++)
        for (int c = 0; c < 4; c++) {
            EXPECT_GE(pillar->quad(q)[c].x, 200.0f - 40.5f);
            right_most = std::max(right_most, pillar->quad(q)[c].x);
        }
    // 200 + 68 + 78 puts the far edge at x 346. Only a pillar turned to the right reaches that far
    // along x; an upright one would extend in y.
    EXPECT_NEAR(right_most, 200.0f + 68.0f + 26.0f * 3, 1.0f) << "the top's far edge, 146 px up the pillar";
}

}  // namespace
