// The salamander: when it rears, the timing of its calls and breath with the
// three children in their order (and a full pool's fewer), its boxes while it
// fades and hides, the spot search when it reappears, and its children: their
// turn at the screen's sides, their return, who drops what, the block blow that
// passes, and the parent's end when none is left.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/salamander.h"
#include "creatures_env.h"
#include "effects/sparks.h"

namespace {

constexpr float WALK_Y = 420.0f;  // its 20 px box stands on the floor at 440

struct SalamanderTest : CreatureTest {
    // p1 drop kind and children's level 2, p3 life 6, p4 contact 4, p5 flag 9, p7
    // a child's life 2, p8 its contact 5, p9 its flag 7; the defeat sets flag 132.
    Task* make(float x, int32_t facing = 0, int32_t strength = 0)
    {
        return bench.place({.type = 116,
                            .params = {facing, 2, strength, 6, 4, 9, 0, 2, 5, 7},
                            .actions = {{132, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = WALK_Y});
    }
    Task* child(Task* parent, float x, float y, int32_t angle)
    {
        // The ints are the angle, drop kind 2, a 0, life 2, contact 5 and flag 7, the same values
        // that make() gives the parent for its children.
        return bench.spawn(16, salamander_child_create, {.ints = {angle, 2, 0, 2, 5, 7}, .ptrs = {parent}, .x = x, .y = y});
    }
    void seed_draw(int r) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r))); }
    // Walks until its boredom is past 420 and the draw decides.
    void bored(Task* t, int r)
    {
        // After 420 updates the limit is reached but not passed, so it must still be walking. The
        // seed is set right before update 421, the one that draws.
        bench.step(420);
        ASSERT_EQ(t->state, SALAMANDER_WALKING);
        seed_draw(r);
        bench.step();
    }
    // Into hiding with its children out.
    void hidden(Task* t)
    {
        // A draw of 3 is one of those that make it rear; the calls, the breath and the fade then
        // run by themselves within the 400 updates.
        bored(t, 3);
        ASSERT_GT(until_state(t, SALAMANDER_HIDDEN, 400), 0);
    }
    // A blow of the player's weapon on a child.
    void strike(Task* c, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // The box reaches 7 px to each side of the child's x and from 10 above to 5 below its y.
        // It is taken away after one update so that it cannot strike again later.
        weapon(c->x - 7, c->y - 10, 14, 15, damage, attribute);
        bench.step();
        weapons_away();
    }
};

TEST_F(SalamanderTest, PastFourHundredAndTwentyWalkingUpdatesDrawsThreeEightAndNineMakeItRear)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300);
        ASSERT_NE(t, nullptr);
        bored(t, r);
        const bool rears = r == 3 || r == 8 || r == 9;
        EXPECT_EQ(t->state, rears ? SALAMANDER_REARING : SALAMANDER_WALKING);
        // A draw that does not make it rear takes 60 off the count. From 361 it needs 60 more
        // walking updates to pass 420 again and make the next draw.
        EXPECT_EQ(t->work[SALAMANDER_WORK_PHASE], rears ? 0 : 421 - 60);
        if (rears) {
            EXPECT_EQ(t->anim_seq, 8);
            EXPECT_EQ(t->floats[SALAMANDER_FLOAT_BODY_Y], -4.0f);
        }
        task_kill(t);
        bench.step();
    }
}

TEST_F(SalamanderTest, ItCallsTwiceAndBreathesOutThreeChildrenInTheirOrderThenFadesAway)
{
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    bored(t, 8);
    bench.sounds.clear();
    // Period 12: the first call after 61 updates, four steps of 13, eight of 3,
    // then the breath.
    std::vector<int> calls;
    int n = 0;
    while (t->state == SALAMANDER_REARING && n < 300) {
        // A longer sound list after the step means a call was made in that update, so its number
        // is noted.
        const size_t before = bench.sounds.size();
        bench.step();
        n++;
        if (bench.sounds.size() > before)
            calls.push_back(n);
    }
    // 61 + 52 + 24 + 1 = 138 updates. The second call comes in that last one, together with the
    // breath and the change to fading.
    EXPECT_EQ(n, 61 + 4 * 13 + 8 * 3 + 1);
    EXPECT_EQ(calls, (std::vector<int>{61, n}));
    ASSERT_EQ(bench.sounds.size(), 2u);
    EXPECT_EQ(bench.sounds[0].pitch, -200.0f);
    EXPECT_EQ(bench.sounds[1].pitch, -150.0f);
    EXPECT_EQ(bench.sounds[1].id, 9);
    EXPECT_EQ(t->state, SALAMANDER_FADING_OUT);
    EXPECT_EQ(t->work[SALAMANDER_WORK_ALIVE], 3);
    const std::vector<Task*> kids = ObjectBench::made_by(salamander_child_create);
    ASSERT_EQ(kids.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(testing::Message() << "child " << i);
        const int32_t angle = salamander_child_angles[i];
        EXPECT_EQ(kids[i]->ints[0], angle);
        const float a = float(angle) * 3.14159265358979f / 180.0f;
        // Children start 10 px from the point (x + 30, y + 10), in the direction of their angle.
        // Since y grows downwards, 102 degrees is about 2 px left of that point and 10 px below
        // it. The half pixel allows for rounding.
        EXPECT_NEAR(kids[i]->x, t->x + 30.0f + 10.0f * std::cos(a), 0.5f);
        EXPECT_NEAR(kids[i]->y, t->y + 10.0f + 10.0f * std::sin(a), 0.5f);
        EXPECT_EQ(kids[i]->ints[3], 2) << "its life";
        EXPECT_EQ(kids[i]->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(colour(kids[i])[3], 15) << "it fades in, from the frame it was made";
    }
    // The angles are 120 degrees apart, so the three spread evenly around the parent.
    EXPECT_EQ(salamander_child_angles[0], 102);
    EXPECT_EQ(salamander_child_angles[1], 222);
    EXPECT_EQ(salamander_child_angles[2], 342);
}

TEST_F(SalamanderTest, AFullPoolGivesFewerChildrenCountedAsMadeAndWithNoneItWalksOn)
{
    const struct {
        int free_slots;
        int32_t state, alive;
    } cases[] = {{1, SALAMANDER_FADING_OUT, 1}, {0, SALAMANDER_WALKING, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.free_slots << " slots free");
        Task* t = make(300);
        ASSERT_NE(t, nullptr);
        bored(t, 3);
        // This stops just before the breath, so the pool is filled at the last moment and the next
        // update is the one that needs the slots.
        while (t->state == SALAMANDER_REARING && t->work[SALAMANDER_WORK_PHASE] < 13)
            bench.step();
        ObjectBench::fill_screen_slots(c.free_slots);
        bench.step();
        EXPECT_EQ(t->state, c.state);
        // The count holds the children really made. Were it 3 with one free slot, the parent would
        // wait for children that do not exist.
        EXPECT_EQ(t->work[SALAMANDER_WORK_ALIVE], c.alive);
        EXPECT_EQ(count(salamander_child_create), size_t(c.alive));
        if (c.state == SALAMANDER_WALKING) {
            // With no child made it must not fade: it is fully opaque and its body offset is back
            // from -4 to 0.
            EXPECT_EQ(colour(t)[3], 255);
            EXPECT_EQ(t->floats[SALAMANDER_FLOAT_BODY_Y], 0.0f);
        }
        // The tasks on list 30 are cleared, then the children and last the parent, so the next
        // case can fill the pool afresh.
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].list == 30)
                task_kill(&task_pool[i]);
        for (Task* k : ObjectBench::made_by(salamander_child_create))
            task_kill(k);
        task_kill(t);
        bench.step();
    }
}

TEST_F(SalamanderTest, FadingItOnlyHurtsAndHiddenItHasNoBoxes)
{
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    bench.step();
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 1u);
    std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    // The contact box carries p4, the parent's own 4, and not the 5 meant for the children.
    EXPECT_EQ(contact[0].value, 4);
    EXPECT_EQ(contact[0].attribute, 2);
    EXPECT_EQ(contact[0].width, 50.0f);
    bored(t, 9);
    ASSERT_GT(until_state(t, SALAMANDER_FADING_OUT, 300), 0);
    bench.step();
    // Makes sure the boxes below are read from a creature that has already begun to fade.
    ASSERT_LT(colour(t)[3], 255);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 0u);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_ATTACK).size(), 1u);
    ASSERT_GT(until_state(t, SALAMANDER_HIDDEN, 30), 0);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 0u);
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_ATTACK).size(), 0u);
}

TEST_F(SalamanderTest, ItsSpotSearchDrawsTheColumnThenTheRowAndTakesTheFirstFreeFloorDownwards)
{
    fill(0, 30, 64, 31);  // a ledge across the screen at y 300, the floor at 440
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    bench.step();
    for (uint32_t seed : {1u, 7u, 12345u, 99u, 2024u, 31337u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        rng_state = seed;
        // The test makes the same three draws in the same order as the search. Declarators in one
        // declaration are evaluated from left to right, so column, row and facing cannot change
        // places.
        const int c = rng_below(30), r = rng_below(20), facing = rng_below(2);
        // The seed is put back so that the search sees the numbers just drawn.
        rng_state = seed;
        ASSERT_TRUE(salamander_relocate(t));
        EXPECT_EQ(ObjectBench::rng_draws_between(seed, rng_state), 3);
        EXPECT_EQ(t->x, 20.0f * float(c));
        // Rows are 20 px high. From row 14 or above, the first place to stand going down is y 280,
        // with the feet on the ledge at 300. Row 15 starts at y 300, past that place, so the
        // search goes on to 420 on the floor.
        EXPECT_EQ(t->y, r <= 14 ? 280.0f : 420.0f) << "row " << r;
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], facing);
        EXPECT_EQ(t->orient, facing ? 0x2000 : 0);
    }
    // Ledge and floor are both cleared, so no column has a place to stand.
    fill(0, 30, 64, 31, 0);
    fill(0, 44, 64, 48, 0);
    const float x = t->x, y = t->y;
    rng_state = 5;
    EXPECT_FALSE(salamander_relocate(t)) << "no floor anywhere";
    // Only column and row are drawn when the search fails; the facing is drawn once a spot is
    // found. The position stays as it was.
    EXPECT_EQ(ObjectBench::rng_draws_between(5, rng_state), 2);
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(t->y, y);
}

TEST_F(SalamanderTest, AChildTurnsBackAtTheScreensSides)
{
    Task* parent = make(300);
    ASSERT_NE(parent, nullptr);
    // Angles run 0 right, 90 down, 180 left and 270 up, and each child starts a few pixels inside
    // the limit it heads for. The left one has 4 px to go, from 14 to 10.
    const struct {
        const char* name;
        float x, y;
        int32_t angle, back;
        float held_x, held_y;  // -1: not held on that axis
    } cases[] = {
        {"left", 14, 200, 180, 0, 10, -1},
        {"right", 626, 200, 0, 180, 630, -1},
        {"top", 300, 19, 270, 90, -1, 15},
        {"bottom", 300, 466, 90, 270, -1, 470},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* k = child(parent, c.x, c.y, c.angle);
        // A new child fades in first, so the test waits until it drifts before it watches the
        // heading.
        ASSERT_GT(until_state(k, SALAMANDER_CHILD_DRIFTING, 20), 0);
        int n = 0;
        while (k->work[SALAMANDER_CHILD_WORK_HEADING] == c.angle && n < 25) {
            bench.step();
            n++;
        }
        EXPECT_EQ(k->work[SALAMANDER_CHILD_WORK_HEADING], c.back);
        // Heading and target both point back, so no turn toward the old side is left over.
        EXPECT_EQ(k->work[SALAMANDER_CHILD_WORK_TARGET], c.back);
        if (c.held_x >= 0)
            EXPECT_EQ(k->x, c.held_x);
        if (c.held_y >= 0)
            EXPECT_EQ(k->y, c.held_y);
        task_kill(k);
    }
}

TEST_F(SalamanderTest, ChildrenReturnToTheReappearedParentWhichFadesInOnceTheSurvivorsAreBack)
{
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    hidden(t);
    std::vector<Task*> kids = ObjectBench::made_by(salamander_child_create);
    ASSERT_EQ(kids.size(), 3u);
    bench.step(20);
    // The damage of 2 is a child's whole life, and its death takes one off the parent's count. The
    // parent then has two to wait for.
    strike(kids[0], 2);
    EXPECT_EQ(t->work[SALAMANDER_WORK_ALIVE], 2);
    // Past 800 hidden updates a draw of 3 tries the spot search, which succeeds.
    while (t->work[SALAMANDER_WORK_PHASE] < 800)
        bench.step();
    seed_draw(3);
    bench.step();
    ASSERT_EQ(t->state, SALAMANDER_REAPPEARING);
    // A child may reach the parent and be gone after any update, so these references are asked
    // whether it still lives before its state is read.
    const TaskRef a(kids[1]), b(kids[2]);
    bench.step();
    for (const TaskRef* k : {&a, &b})
        if (k->alive())
            EXPECT_EQ(k->get()->state, SALAMANDER_CHILD_RETURNING);
    // Each closes 0.065 of the gap an update.
    Task* k = kids[1];
    // The target is the same point the children were breathed out from. Each step shrinks the gap
    // by a fixed share: 100 px becomes 93.5, then about 87.4, so a child slows down as it comes
    // near.
    const float tx = t->x + 30.0f, ty = t->y + 10.0f;
    const float x0 = k->x, y0 = k->y;
    bench.step();
    EXPECT_FLOAT_EQ(k->x, x0 + (tx - x0) * 0.065f);
    EXPECT_FLOAT_EQ(k->y, y0 + (ty - y0) * 0.065f);
    EXPECT_EQ(colour(t)[3], 0) << "it waits for both survivors";
    ASSERT_GT(until_state(t, SALAMANDER_WALKING, 400), 0);
    // Both counts are back at 0, ready for the next time it rears.
    EXPECT_EQ(t->work[SALAMANDER_WORK_ALIVE], 0);
    EXPECT_EQ(t->work[SALAMANDER_WORK_RETURNED], 0);
    EXPECT_EQ(colour(t)[3], 255);
    EXPECT_EQ(t->floats[SALAMANDER_FLOAT_BODY_Y], 0.0f);
}

TEST_F(SalamanderTest, KilledChildrenDropTheirKindButTheLastCountedOneNothingAndItsParentEndsAsDefeated)
{
    Task* t = make(300);
    ASSERT_NE(t, nullptr);
    hidden(t);
    // The parent ends during this test, so its life is asked through this reference and not
    // through t.
    const TaskRef held(t);
    std::vector<Task*> kids = ObjectBench::made_by(salamander_child_create);
    ASSERT_EQ(kids.size(), 3u);
    bench.step(20);
    // A block's blow passes through a child.
    strike(kids[0], 2, BENCH_ATTR_BLOCK);
    EXPECT_EQ(kids[0]->life, 2);
    EXPECT_EQ(colour(kids[0])[0], 0) << "no flash";
    std::vector<int32_t> drops;
    for (Task* k : kids) {
        strike(k, 2);
        ASSERT_EQ(k->state, SALAMANDER_CHILD_DYING);
        EXPECT_EQ(colour(k)[0], 0) << "no flash";
        // The effect of the previous child was removed at the end of its turn, so exactly one may
        // be found here.
        std::vector<Task*> effects = ObjectBench::made_by(fx_defeat_effect_create);
        ASSERT_EQ(effects.size(), 1u);
        drops.push_back(effects[0]->ints[2]);
        EXPECT_EQ(effects[0]->x + 30.0f, k->x);
        task_kill(effects[0]);
        if (held.alive())
            bench.step();
    }
    // The last of the three carries drop kind 0 in place of 2.
    EXPECT_EQ(drops, (std::vector<int32_t>{2, 2, 0}));
    bench.step(2);
    EXPECT_FALSE(held.alive()) << "none left while it hides: it ends";
    EXPECT_EQ(flag(132), 1) << "as a defeat, its placement spent";
    // The children's effects were all removed in the loop, so one found here would have come from
    // the parent.
    EXPECT_EQ(count(fx_defeat_effect_create), 0u) << "with no defeat effect of its own";
}

}  // namespace
