// The guardians made of creatures: slot 9's great blob and slots 12 to 14's
// flyer on the bench, entered from a gate. Where they start, that they let go of
// the player, the flyer's rest, look, boxes and one blow, and the room left when
// each ends.
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/great_blob.h"
#include "effects/sparks.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "render/view.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Each test enters a guardian room through the bench, gets the guardian's task back and then reads
// its fields, calls its functions or steps the bench. Blows reach the guardian as player attack
// boxes that are present for one step. Where a test goes through several cases, each guardian must
// end through its destroy function before the next is entered, because that is what leaves the
// room and puts bossroom_slot back to -1.
constexpr int32_t FRONT_DEPTH = 57;

struct CreatureGuardiansTest : ::testing::Test {
    ObjectBench bench;
    // Counts up with each strike, so two blows in one test never carry the same attack number.
    int32_t next_attack = 500;

    void SetUp() override
    {
        ASSERT_TRUE(guardian_bench_start(bench, false, 1, 0, nullptr));
        foreground_depth = FRONT_DEPTH;
        ASSERT_NE(bench.player(300, 400), nullptr);
        bench.player_stand_in()->life = 32;
    }
    void TearDown() override { bench.stop(); }

    // The flyer of slot 12 entered with p0 and p3 (p1 drop kind 2).
    Task* flyer(int32_t flying, int32_t fast) { return guardian_bench_enter(bench, 12, {flying, 2, 0, fast}); }
    // Takes a place in the world and turns it into an offset from the player's base, as player
    // boxes are stored. With the base at 300, 400, a blow at 320, 60 is stored as 20, -340. The
    // box is cleared after one step, so a call lands at most one blow.
    void strike(float x, float y, int32_t damage, int32_t attribute = 0x1)
    {
        const Task* p = bench.player_stand_in();
        bench.player_boxes.push_back(
            {HITBOX_PLAYER_ATTACK, x - p->base_x, y - p->base_y, 10, 10, damage, next_attack++, attribute});
        bench.step();
        bench.player_boxes.clear();
    }
    // Runs only the task's post-update, with the counts zeroed first, so the result holds just
    // what this task added. No step is taken, which leaves a state set by hand and the position as
    // they were.
    static std::vector<HitBox> boxes(Task* t, int category)
    {
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
        t->post_update_fn(t);
        return {hitbox_arrays[category], hitbox_arrays[category] + hitbox_counts[category]};
    }
};

TEST_F(CreatureGuardiansTest, BothLetGoOfThePlayerAndStartAtAFixedPlaceOnTheScreen)
{
    struct Case {
        int32_t slot;
        std::vector<int32_t> params;
        float x, y;
    } cases[] = {{9, {0, 1, 0, 10, 3, 5, 1000, 2}, 100, 80}, {12, {0, 2, 0, 0}, 300, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Neither value matches an expected start, so a guardian that took its place from the last
        // spawn would fail the checks below.
        task_spawn_pos.x = 77.0f;  // wherever the last spawn was
        task_spawn_pos.y = 55.0f;
        Task* g = guardian_bench_enter(bench, c.slot, c.params);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(input_lock_mask, -1);
        EXPECT_EQ(flag_words[1] & 0x100u, 0u);
        EXPECT_EQ(flag_words[2] & 0x80000u, 0u);
        EXPECT_EQ(g->x, c.x);
        if (c.slot == 12)
            EXPECT_EQ(g->y, c.y);
        else
            EXPECT_GE(g->y, c.y) << "it drops from there";
        task_kill_with_destroy(g);
        EXPECT_EQ(bossroom_slot, -1);
    }
}

TEST_F(CreatureGuardiansTest, TheFlyerRestsOrFliesWithItsLookFromTheGatesParameters)
{
    // Flying picks only the starting state; fast changes the turn rate, the speed cap, the
    // straight count and the draw function together.
    const struct {
        int32_t flying, fast;
        int32_t state;
        float turn, top;
        int32_t straight;
        TaskFn draw;
    } cases[] = {{0, 0, CREATURE2_HANGING, 3.0f, 1.5f, 120, creature2_draw},
                 {1, 0, CREATURE2_FLYING, 3.0f, 1.5f, 120, creature2_draw},
                 {1, 1, CREATURE2_FLYING, 5.0f, 3.0f, 56, creature2_draw_fast}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flying << c.fast);
        Task* g = flyer(c.flying, c.fast);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->state, c.state);
        EXPECT_EQ(g->life, 1);
        EXPECT_EQ(g->depth, FRONT_DEPTH);
        EXPECT_EQ(g->layer, 100);
        EXPECT_EQ(g->floats[CREATURE2_FLOAT_TURN_RATE], c.turn);
        EXPECT_EQ(g->floats[CREATURE2_FLOAT_SPEED_CAP], c.top);
        EXPECT_EQ(g->work[CREATURE2_WORK_STRAIGHT], c.straight);
        EXPECT_EQ(g->draw_fn, c.draw);
        EXPECT_EQ(g->destroy_fn, guardian12_release);
        if (!c.flying)
            EXPECT_GE(g->ints[CREATURE2_INT_TIME], 100);
        task_kill_with_destroy(g);
    }
}

TEST_F(CreatureGuardiansTest, ARestLastsOneHundredTwentyToTwoHundredThirtyNineFrames)
{
    Task* g = flyer(0, 0);
    ASSERT_NE(g, nullptr);
    // Read after the entry, so it is what remains of the rest and not its full length.
    const int32_t rest = g->ints[CREATURE2_INT_TIME];
    EXPECT_GE(rest, 118) << "120 and more, less the updates since it was made";
    EXPECT_LT(rest, 240);
    int n = 0;
    // The limit is above the longest rest, 239, so a flyer that never drops fails the test instead
    // of hanging it.
    while (g->state == CREATURE2_HANGING && n < 300) {
        bench.step();
        n++;
    }
    // One count goes per update: with 150 left, the drop comes on the 150th step.
    EXPECT_EQ(n, rest);
    EXPECT_EQ(g->state, CREATURE2_DROPPING);
}

TEST_F(CreatureGuardiansTest, TheFlyersBoxesAreWorthFiveRestingOrFlyingAndGoneWhenDying)
{
    Task* g = flyer(0, 0);
    ASSERT_NE(g, nullptr);
    // Offsets are from the flyer's corner at 300, 40, so the hanging box starts at 310, 40 and the
    // others at 302, 42. The dying row's sizes are not read.
    const struct {
        int32_t state;
        float dx, dy, w, h;
    } cases[] = {{CREATURE2_HANGING, 10, 0, 20, 40}, {CREATURE2_DROPPING, 2, 2, 36, 36}, {CREATURE2_FLYING, 2, 2, 36, 36},
                 {CREATURE2_PERCHING, 2, 2, 36, 36}, {CREATURE2_DYING, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        g->state = c.state;
        for (int category : {HITBOX_CREATURE_BODY, HITBOX_CREATURE_ATTACK}) {
            const auto found = boxes(g, category);
            if (c.state == CREATURE2_DYING) {
                EXPECT_TRUE(found.empty());
                continue;
            }
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].x, 300.0f + c.dx);
            EXPECT_EQ(found[0].y, 40.0f + c.dy);
            EXPECT_EQ(found[0].width, c.w);
            EXPECT_EQ(found[0].height, c.h);
            EXPECT_EQ(found[0].value, 5);
        }
    }
}

TEST_F(CreatureGuardiansTest, OneBlowEndsTheFlyerAndABlocksBlowOnlyAtRestThenTheRoomIsLeft)
{
    const struct {
        const char* name;
        int32_t flying;
        int32_t attribute;
        bool ends;
    } cases[] = {{"a sword at rest", 0, 0x1, true},
                 {"a sword in flight", 1, 0x1, true},
                 {"a block at rest", 0, 0x200000, true},
                 {"a block in flight", 1, 0x200000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* g = flyer(c.flying, 0);
        ASSERT_NE(g, nullptr);
        // Effects from earlier cases may still be running, so only the increase is compared.
        const size_t defeats = ObjectBench::made_by(fx_defeat_effect_create).size();
        // The point lies inside both the narrow hanging box and the wider flying one, and damage 1
        // equals the flyer's whole life.
        strike(g->x + 20.0f, g->y + 20.0f, 1, c.attribute);
        if (!c.ends) {
            EXPECT_EQ(g->life, 1);
            EXPECT_NE(g->state, CREATURE2_DYING);
            task_kill_with_destroy(g);
            continue;
        }
        EXPECT_EQ(g->state, CREATURE2_DYING);
        EXPECT_EQ(g->sprite.corner_colours[0][0], 255);
        EXPECT_EQ(ObjectBench::made_by(fx_defeat_effect_create).size(), defeats + 1);
        // The blow itself does not leave the room: the slot stays 12 while the flyer is dying and
        // becomes -1 only when its task ends.
        EXPECT_EQ(bossroom_slot, 12);
        const int left = bench.frames_until_end(g, 40);
        EXPECT_GE(left, 16);
        EXPECT_LE(left, 18);
        EXPECT_EQ(bossroom_slot, -1) << "the room is left as it ends";
    }
}

}  // namespace
