// The tobihana: its rests and looks, the decision after a long rest, a series of
// four hops with their dust and thud, the turn in the air, the drop through its
// floor and the high jump through a platform (drawn in front meanwhile), the
// fall that ends it below the screen, its defeat that ends in the after-hit,
// and its pictures in the late fields.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "creatures/tobihana.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "world/objects.h"
#include "world/world.h"

namespace {

struct TobihanaTest : CreatureTest {
    // p1 drop kind 3, p3 life 6, p4 contact 4, p5 flag 9.
    Task* make(float x, float y, int32_t right = 0, int32_t level = 0, uint8_t field = 0)
    {
        // The field is changed only while the creature is made and put back before it is returned.
        // A test that steps it later therefore sees what it took from the field at creation, not
        // the field then current.
        const uint8_t kept = cur_field;
        cur_field = field;
        Task* t = bench.place({.type = 5, .params = {right, 3, level, 6, 4, 9}, .x = x, .y = y});
        cur_field = kept;
        return t;
    }
    // Looking around with its second cycle about to end: the next update decides by
    // rng_below(1000) & 3.
    Task* deciding(float x, float y, int k, int32_t right = 0)
    {
        Task* t = make(x, y, right);
        if (!t)
            return nullptr;
        // These words stand at the very end of the second look. The seed is set after them and
        // right before the step, so the decision gets the wanted draw. For k from 0 to 3 the mask
        // leaves the number as it is, so k is the choice itself.
        t->state = TOBIHANA_LOOKING;
        t->work[TOBIHANA_WORK_PASS] = 1;
        t->work[TOBIHANA_WORK_STEP] = 2;
        t->work[CREATURE_WORK_TIMER] = 2;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(1000, k)));
        bench.step();
        return t;
    }
};

TEST_F(TobihanaTest, ItRestsLongFirstLooksAroundTwiceAndTheLevelSetsItsRests)
{
    // Both rests shrink by 15 for each level and grow below level 0: 120 - 2 * 15 = 90 and 120 +
    // 15 = 135. The short rest stays 40 under the long one.
    const struct {
        int32_t level, long_rest, short_rest;
    } cases[] = {{0, 120, 80}, {2, 90, 50}, {-1, 135, 95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Task* t = make(300, 400, 0, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->anim_seq, 4);
        EXPECT_EQ(t->work[TOBIHANA_WORK_LONG_REST], c.long_rest);
        EXPECT_EQ(t->work[TOBIHANA_WORK_SHORT_REST], c.short_rest);
        std::vector<uint16_t> cells;
        for (int n = 1; n <= 20; n++) {
            bench.step();
            if (n % 5 == 0)
                cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(cells, (std::vector<uint16_t>{3, 2, 3, 4})) << "a cell every fifth update";
        // The 20 updates already run for the cells belong to the rest too, and it ends one update
        // after its count: at level 0 that leaves 120 + 1 - 20 = 101.
        EXPECT_EQ(until_state(t, TOBIHANA_LOOKING, 400), c.long_rest + 1 - 20);
        EXPECT_EQ(t->anim_seq, 0);
        // Two cycles of cells 1 and 4, three updates a step: 18 updates, then a decision.
        std::vector<uint16_t> looks;
        int n = 0;
        while (t->state == TOBIHANA_LOOKING && n < 40) {
            bench.step();
            n++;
            if (n % 3 == 0)
                looks.push_back(t->anim_seq);
        }
        EXPECT_EQ(n, 18);
        EXPECT_EQ((std::vector<uint16_t>(looks.begin(), looks.begin() + 2)), (std::vector<uint16_t>{1, 4}));
        task_kill(t);
        bench.step();
    }
}

TEST_F(TobihanaTest, TheDecisionHopsLeapsDropsWhenThereIsGroundBelowOrTurnsAndHops)
{
    const struct {
        const char* name;
        int k;
        bool ground_below;
        int32_t state;
        bool front;
        int32_t facing, pass;
    } cases[] = {
        {"0: a hop", 0, false, TOBIHANA_HOPPING, false, 0, 0},
        {"1: a high jump", 1, false, TOBIHANA_HIGH_JUMP, true, 0, 0},
        {"2: a drop", 2, true, TOBIHANA_FALLING, true, 0, 0},
        {"2 without ground below: a hop", 2, false, TOBIHANA_HOPPING, false, 0, 0},
        {"3: a turn and a hop", 3, false, TOBIHANA_HOPPING, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        // A cell is 10 px high and the creature stands 40 px above its floor. On the platform at
        // row 40 its y is 400 - 40 = 360, which is why the place differs from the plain floor's
        // 400. The ground rows below are what allows the drop; without them the same draw ends in
        // a hop.
        if (c.ground_below) {
            fill(0, 44, 64, 48, 0);
            fill(0, 40, 64, 41);  // a one-row platform, ground at the bottom
            fill(0, 46, 64, 48);
        }
        Task* t = deciding(300, 360 + (c.ground_below ? 0 : 40), c.k);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->depth, c.front ? TEST_FRONT_DEPTH : TEST_DEPTH_BASE + 6);
        // A turn changes the facing word at once and leaves the pass word at 1 as a note that the
        // picture has still to follow. The looking state counted its cycles in that same word, so
        // the other choices have to leave it at 0.
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing);
        EXPECT_EQ(t->orient, 0) << "the picture turns in the air";
        EXPECT_EQ(t->work[TOBIHANA_WORK_PASS], c.pass);
        EXPECT_EQ(t->work[TOBIHANA_WORK_HOPS], 0);
        if (c.state == TOBIHANA_HIGH_JUMP)
            EXPECT_EQ(t->work[TOBIHANA_WORK_ARC], 90);
        task_kill(t);
        bench.step();
    }
}

TEST_F(TobihanaTest, ASeriesIsFourHopsThreePixelsAnUpdateEachLandingWithDustAndAThud)
{
    // It hops to the left, and an arc of 264 / 8 = 33 steps at 3 px covers about 100 px. Four hops
    // need some 400 px, which a start at 560 leaves room for.
    Task* t = make(560, 400);
    ASSERT_NE(t, nullptr);
    t->state = TOBIHANA_HOPPING;
    take_dust();
    bench.sounds.clear();
    std::vector<int32_t> hops;
    for (int hop = 0; hop < 4; hop++) {
        SCOPED_TRACE(testing::Message() << "hop " << hop);
        const float x = t->x;
        ASSERT_GT(until_state(t, TOBIHANA_LANDING, 200), 0);
        hops.push_back(t->work[TOBIHANA_WORK_HOPS]);
        EXPECT_EQ(t->y, 400.0f) << "back on the floor";
        EXPECT_EQ(t->anim_seq, 5);
        std::vector<int> dust = take_dust();
        std::sort(dust.begin(), dust.end());
        EXPECT_EQ(dust, (std::vector<int>{0, 1})) << "off and down";
        // 3 px for each airborne update: the arc runs 0..264 by 8 and lands falling.
        EXPECT_EQ(std::fmod(x - t->x, 3.0f), 0.0f);
        // A creature that did not move would pass the remainder check above, so the distance needs
        // a lower bound as well.
        EXPECT_GT(x - t->x, 60.0f);
        if (hop < 3) {
            ASSERT_GT(until_state(t, TOBIHANA_RESTING, 10), 0);
            EXPECT_EQ(until_state(t, TOBIHANA_HOPPING, 200), 81) << "the short rest";
        }
    }
    // The fourth landing sets the count back to 0, and that goes with the long rest of 120 + 1
    // updates after it. The landings at 1, 2 and 3 are followed by the short rest, 80 + 1.
    EXPECT_EQ(hops, (std::vector<int32_t>{1, 2, 3, 0}));
    EXPECT_EQ(sound_count(161), 4);
    EXPECT_EQ(sound_pitch(161), 200.0f);
    ASSERT_GT(until_state(t, TOBIHANA_RESTING, 10), 0);
    EXPECT_EQ(until_state(t, TOBIHANA_LOOKING, 200), 121) << "after the series, the long rest";
}

TEST_F(TobihanaTest, TurningInTheAirItShowsCellsNineToElevenAndTurnsItsPictureAtStepEleven)
{
    Task* t = deciding(300, 400, 3);
    ASSERT_NE(t, nullptr);
    std::vector<uint16_t> cells;
    std::vector<uint16_t> orient;
    // Cells 9 and 10 last four updates each and cell 11 seven, 15 in all, before the plain cell 6.
    // The picture turns in the twelfth update, index 11, while cell 11 is showing. The facing word
    // was changed by the decision already, so the way to the right does not wait for the picture.
    for (int n = 0; n < 16; n++) {
        bench.step();
        cells.push_back(t->anim_seq);
        orient.push_back(t->orient);
    }
    const std::vector<uint16_t> expected = {9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 6};
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(orient[10], 0);
    EXPECT_EQ(orient[11], 0x2000);
    EXPECT_EQ(t->work[TOBIHANA_WORK_PASS], 0);
    EXPECT_GT(t->x, 300.0f) << "hopping to the right";
}

TEST_F(TobihanaTest, TheDropAndTheHighJumpPassThroughTerrainInFrontAndLandOnceThrough)
{
    const struct {
        const char* name;
        int k;
        float y;
        float lands_y;
    } cases[] = {
        {"the drop through its floor to the ground", 2, 360, 420},
        {"the high jump through the platform above", 1, 420, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(0, 0, 64, 48, 0);
        fill(0, 40, 64, 41);  // the platform: its top at 400
        fill(0, 46, 64, 48);  // the ground: its top at 460
        Task* t = deciding(300, c.y, c.k);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->state, TOBIHANA_HOPPING);
        take_dust();
        bench.sounds.clear();
        int n = 0;
        while (t->state != TOBIHANA_LANDING && n < 300) {
            bench.step();
            n++;
            if (t->state != TOBIHANA_LANDING)
                ASSERT_EQ(t->depth, TEST_FRONT_DEPTH);
        }
        // The landing is noticed when the probe at y + 39 meets the terrain: 421 + 39 = 460 for
        // the ground and 361 + 39 = 400 for the platform. That is one pixel lower than the resting
        // place 40 px above it, and the next update corrects it.
        ASSERT_EQ(t->state, TOBIHANA_LANDING);
        // Set a pixel into the floor (its probe reaches 39 down), the ground test lifts it.
        EXPECT_EQ(t->y, c.lands_y + 1.0f);
        bench.step();
        EXPECT_EQ(t->y, c.lands_y);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6) << "back among the objects";
        EXPECT_EQ(sound_count(161), 1);
        const std::vector<int> dust = take_dust();
        EXPECT_EQ(std::count(dust.begin(), dust.end(), 0), 1);
        task_kill(t);
        bench.step();
    }
}

TEST_F(TobihanaTest, WithoutAFloorItFallsThroughTheFirstTerrainAndBelowTheScreenItEndsUnspent)
{
    fill(0, 0, 64, 48, 0);
    fill(0, 30, 64, 31);  // a platform under the place: it falls through it
    Task* t = make(300, 200);
    ASSERT_NE(t, nullptr);
    // The creature ends itself during the loop, after which its pointer must not be read. The
    // reference tells whether it still lives, and the state is looked at only while it does.
    const TaskRef held(t);
    bench.step();
    EXPECT_EQ(t->state, TOBIHANA_FALLING);
    int n = 0;
    while (held.alive() && n < 200) {
        bench.step();
        n++;
        if (held.alive())
            ASSERT_NE(t->state, TOBIHANA_LANDING);
    }
    EXPECT_FALSE(held.alive());
    // Leaving at the bottom is not a defeat: there is no defeat effect and the creature's flag
    // stays clear.
    EXPECT_EQ(count(fx_defeat_effect_create), 0u);
    EXPECT_EQ(flag(9), 0);
}

TEST_F(TobihanaTest, DefeatedItFadesInCellTwelveAndItsAfterHitEndsIt)
{
    Task* t = make(300, 400);
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 1u);
    const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].height, 30.0f);
    // Strength 6 equals its life, so a single blow brings it down. The body box goes with the
    // change of state, so a fading creature can't be struck again.
    weapon(t->x + 5, t->y, 30, 40, 6);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, TOBIHANA_DYING);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
    bench.step();
    EXPECT_EQ(t->anim_seq, 12);
    // The first update of the fade takes 15 from 255. The 240 left last for 240 / 15 = 16 more.
    EXPECT_EQ(creature_alpha(t), 240);
    // The update that brings the alpha to 0 is its last: the after-hit ends it
    // then, an update before the dying update itself would.
    EXPECT_EQ(frames_until_end(t), 16);
}

struct TobihanaDrawTest : TobihanaTest {
    // Set in the constructor because the test framework runs that before SetUp, so the flag
    // already stands when the set-up begins.
    TobihanaDrawTest() { with_device = true; }
};

TEST_F(TobihanaDrawTest, ItDrawsFromTheCommonEnemyPictureAndInTheLateFieldsFromTheSheetFortyLower)
{
    bench.anim_grid(TOBIHANA_SET, 13, 40, 40, 13, 0, 0);
    for (uint8_t field : {uint8_t(0), uint8_t(19), uint8_t(21)}) {
        SCOPED_TRACE(testing::Message() << "field " << int(field));
        Task* t = make(300, 400, 0, 0, field);
        ASSERT_NE(t, nullptr);
        bench.step();
        const BenchDraw* drawn = nullptr;
        // The loop keeps the last draw that uses the expected sheet. If the creature were drawn
        // from the other one, the pointer would stay null and the check below would stop the test
        // before it is read.
        for (const BenchDraw& d : bench.draws())
            if (d.texture == (field ? "eveg00.png" : "02comenemy.png"))
                drawn = &d;
        ASSERT_NE(drawn, nullptr);
        EXPECT_NEAR(drawn->quad(0)[0].v, (field ? 40.4f : 0.4f) / 256.0f, 1e-5);
        task_kill(t);
    }
}

}  // namespace
