// Hun-dun: the idle cloning's timing and draws, the spot search (its draws, the
// free spot standing on a floor, the clone table's cleaning), the sink and rise
// after a surviving blow with the clone it leaves behind (or none when it may
// not or the pool is full), the defeat with its ring and the clones fading with
// it, and a clone's fade-in, blows and end.
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/hun_dun.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

// Puts a Hun-dun body on the test bench, steps it update by update and checks its state, work
// counters and clone table along the way. The body keeps its clones in `ptrs` and their number in
// a separate work count, while a clone holds the body in its own `ptrs[0]` and its table entry in
// `ints[1]`. Tests that follow this bookkeeping spawn clones by hand and write both sides
// themselves. Draws decide idle cloning and the spot search, so tests whose result hangs on a
// particular draw seed the generator just before it.
constexpr uint16_t DEFEAT_FLAG = 120;

struct HunDunTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // Cells are 40 by 50 and numbered 0 to 11. Sinking starts on cell 11, and the draw test
        // measures its quads against this size.
        bench.anim_grid(HUN_DUN_SET, 12, 40, 50, 12);
    }
    // Sitting on the floor of the first screen.
    Task* place(int32_t idle_clones = 0, int32_t life = 3, int32_t clone_life = 2, float x = 300, float y = 400)
    {
        // p2 is the number of live clones at which the idle count stops. p3 sets the body's life
        // and is also the clone limit the spot search keeps to, so changing `life` in a test
        // changes both.
        return bench.place({.type = 79,
                            .params = {0, 0, idle_clones, life, 2, 0, clone_life, 1},
                            .actions = {{DEFEAT_FLAG, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // Finds clones by their create function across all tasks, whichever body made them, so a loop
    // that counts them has to kill its own before the next case.
    static std::vector<Task*> clones() { return ObjectBench::made_by(hun_dun_clone_create); }
    // The search as the body runs it, on fresh scroll copies (a draw leaves the
    // screen position in them).
    static bool search(Task* t)
    {
        obj_refresh_scroll(t);
        return hun_dun_find_spot(t);
    }
    // The next draw of 10 gives `value`.
    void next_draw(int value) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, value))); }
};

// The chance comes when the count reaches 91, and a failure sets the count back instead of
// clearing it. A losing draw leaves 61, which is 30 updates short of the next chance; a winning
// draw without a spot leaves 31, which is 60 short.
TEST_F(HunDunTest, IdleCloningWaitsNinetyOneFramesThenRetriesByItsDraw)
{
    const struct {
        const char* name;
        int draw;
        bool floor;
        int32_t idle_after;  // the idle count after the 91st update
        bool clones;
        int32_t facing = 0;
    } cases[] = {
        {"unlucky draw", 3, true, 61, false},
        {"unlucky draw, mirrored", 3, true, 61, false, 1},
        {"no spot", 5, false, 31, false},
        {"a spot", 8, true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = bench.place({.type = 79, .params = {c.facing, 0, 2, 3, 2, 0, 2, 1}, .x = 300, .y = 400});
        ASSERT_NE(t, nullptr);
        bench.step(90);
        EXPECT_EQ(t->work[HUN_DUN_WORK_IDLE], 90);
        EXPECT_EQ(t->state, HUN_DUN_IDLE);
        // The floor goes only after the 90 quiet updates, so the draw of 5 still wins its chance
        // and it is the spot search that fails.
        if (!c.floor)
            fill(0, 44, 64, 48, 0);
        bench.sounds.clear();
        // Seeded right before the deciding update, so that no draw made during the first 90 can
        // use up the chosen value.
        next_draw(c.draw);
        bench.step();
        EXPECT_EQ(t->work[HUN_DUN_WORK_IDLE], c.idle_after);
        EXPECT_EQ(clones().size(), c.clones ? 1u : 0u);
        EXPECT_EQ(t->state, c.clones ? HUN_DUN_SINKING : HUN_DUN_IDLE);
        EXPECT_EQ(sound_count(123), c.clones ? 1 : 0);
        if (c.clones) {
            EXPECT_EQ(t->anim_seq, 11);
            EXPECT_FLOAT_EQ(sound_pitch(123), -225.0f);
            // The clone stands where the body was; the body itself is the one that sinks and moves
            // to the new spot.
            EXPECT_EQ(clones()[0]->x, 300.0f);
            EXPECT_EQ(t->work[HUN_DUN_WORK_LIVE_CLONES], 1);
        }
        for (Task* k : clones())
            task_kill(k);
        task_kill(t);
        // Puts back the floor that the "no spot" case cleared, since the case after it needs
        // somewhere to stand.
        floor_only();
    }
}

TEST_F(HunDunTest, IdleCloningStopsAtItsLimit)
{
    Task* t = place(1);
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 2)));
    t->work[HUN_DUN_WORK_LIVE_CLONES] = 1;
    // 200 updates is more than twice the 91 that a chance takes, so a count that was running would
    // have shown itself.
    bench.step(200);
    EXPECT_EQ(t->work[HUN_DUN_WORK_IDLE], 0) << "no count while it has its clones";
    EXPECT_EQ(t->state, HUN_DUN_IDLE);
}

TEST_F(HunDunTest, SpotSearchTakesAFreeBoxStandingOnTheFloor)
{
    // At screen y 400 the centre row is 260: of the rows 20 k from it only 400
    // has a free box standing on the floor (its feet 44 below, at 444).
    Task* t = place(0, 3);
    ASSERT_NE(t, nullptr);
    bench.step();
    // Several seeds, because the result must hold whatever is drawn: the column may vary in steps
    // of 20, but the row has to be 400, which is 260 + 7 * 20.
    for (uint32_t seed : {1u, 7u, 99u, 1234u}) {
        SCOPED_TRACE(seed);
        bench.seed(seed);
        ASSERT_TRUE(search(t));
        const float column = t->floats[HUN_DUN_FLOAT_TARGET_X], row = t->floats[HUN_DUN_FLOAT_TARGET_Y];
        EXPECT_EQ(row, 400.0f);
        EXPECT_EQ(int(column) % 20, 0);
        EXPECT_GE(column, 60.0f);
        EXPECT_LE(column, 540.0f);
        // The table is empty and a search only reports the free entry without filling it, so
        // repeated searches keep giving entry 0.
        EXPECT_EQ(t->work[HUN_DUN_WORK_FREE_ENTRY], 0);
    }
}

TEST_F(HunDunTest, SpotSearchFailsWithItsDrawsCountedAndStaysPut)
{
    const struct {
        const char* name;
        int32_t live_clones;
        int draws;
    } cases[] = {
        // 32 attempts of a column draw, a side draw and nine row draws; no spot
        // qualifies, so no taking draw.
        {"no floor", 0, 32 * 11},
        {"clone limit reached", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(0, 44, 64, 48, 0);
        Task* t = place(0, 3);
        bench.step();
        t->work[HUN_DUN_WORK_LIVE_CLONES] = c.live_clones;
        // Zeroed first so that the 300 and 400 checked below can only have been written by the
        // failing search. With its own position as the target, a body that finds no spot rises
        // where it sank.
        t->floats[HUN_DUN_FLOAT_TARGET_X] = t->floats[HUN_DUN_FLOAT_TARGET_Y] = 0.0f;
        const uint32_t start = rng_state;
        EXPECT_FALSE(search(t));
        // Both cases lack a floor, so the draw count is what tells them apart: 32 * 11 = 352 for a
        // full search, and 0 when the limit ends it before the first draw.
        EXPECT_EQ(ObjectBench::rng_draws_between(start, rng_state), c.draws);
        EXPECT_EQ(t->work[HUN_DUN_WORK_FREE_ENTRY], -1);
        EXPECT_EQ(t->floats[HUN_DUN_FLOAT_TARGET_X], 300.0f);
        EXPECT_EQ(t->floats[HUN_DUN_FLOAT_TARGET_Y], 400.0f);
        task_kill(t);
    }
}

TEST_F(HunDunTest, TableScanClearsEntriesNoLongerItsClones)
{
    Task* t = place(0, 3);
    bench.step();
    // Entry 0 a live clone, entry 1 taken over by another task, the rest empty.
    Task* clone = bench.spawn(16, hun_dun_clone_create, {.ints = {0, 0, 2, 1}, .ptrs = {t}, .x = 100, .y = 400});
    t->ptrs[0] = clone;
    t->ptrs[1] = bench.player_stand_in();
    t->work[HUN_DUN_WORK_LIVE_CLONES] = 2;
    EXPECT_TRUE(search(t));
    EXPECT_EQ(t->ptrs[0], clone);
    EXPECT_EQ(t->ptrs[1], nullptr);
    // The count goes down by one for the entry that was cleared; it is not recounted from the
    // table. That is why other tests can set it to 3 over an empty table and still meet the limit.
    EXPECT_EQ(t->work[HUN_DUN_WORK_LIVE_CLONES], 1);
    EXPECT_EQ(t->work[HUN_DUN_WORK_FREE_ENTRY], 1);
}

TEST_F(HunDunTest, SurvivingBlowSinksItAndRaisesItElsewhereLeavingAClone)
{
    const struct {
        const char* name;
        int32_t live_clones;  // p3 is 3
        bool pool_full;
        bool clone_left, moved;
    } cases[] = {
        {"a clone left", 0, false, true, true},
        {"clone limit: sinks and rises in place", 3, false, false, false},
        {"pool full: no clone counted", 0, true, false, true},  // last: the pool stays full
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = place(0, 3);
        bench.step();
        t->work[HUN_DUN_WORK_LIVE_CLONES] = c.live_clones;
        // With no slot left the clone cannot be made, yet the search has already succeeded. The
        // body therefore still moves, while the count and the table stay as they were.
        if (c.pool_full)
            ObjectBench::fill_screen_slots();
        bench.sounds.clear();
        weapon(300, 400, 40, 40, 1);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, 2);
        EXPECT_EQ(colour(t)[0], 255) << "a surviving blow flashes";
        EXPECT_EQ(sound_count(21), 1);
        EXPECT_EQ(t->state, HUN_DUN_SINKING);
        EXPECT_EQ(t->anim_seq, 11);
        EXPECT_EQ(clones().size(), c.clone_left ? 1u : 0u);
        EXPECT_EQ(t->work[HUN_DUN_WORK_LIVE_CLONES], c.live_clones + (c.clone_left ? 1 : 0));
        for (int i = 0; i < HUN_DUN_CLONES; i++)
            EXPECT_EQ(t->ptrs[i] != nullptr, c.clone_left && i == 0) << i;
        // Cells 11, 10, 9, 8 for five updates each, then at the target; no body box meanwhile.
        const float target_x = t->floats[HUN_DUN_FLOAT_TARGET_X], target_y = t->floats[HUN_DUN_FLOAT_TARGET_Y];
        int n = 0;
        for (; t->state == HUN_DUN_SINKING && n < 100; n++) {
            // Without a body box it cannot be hit again while it sinks; the box is back once it is
            // idle.
            EXPECT_TRUE(post_boxes(t, HITBOX_CREATURE_BODY).empty());
            bench.step();
        }
        EXPECT_EQ(n, 20);
        EXPECT_EQ(t->x, target_x);
        EXPECT_EQ(t->y, target_y);
        EXPECT_EQ(t->x != 300.0f || t->y != 400.0f, c.moved);
        // Rising takes as long as sinking, so a surviving blow costs 40 updates before the body is
        // idle again.
        EXPECT_EQ(until_state(t, HUN_DUN_IDLE), 20);
        EXPECT_EQ(t->anim_seq, 0);
        EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_BODY).size(), 1u);
        for (Task* k : clones())
            task_kill(k);
        task_kill(t);
    }
}

TEST_F(HunDunTest, DefeatPaysOutAndItsClonesFadeWithIt)
{
    Task* t = place(0, 1, 2);
    bench.step();
    // x / 100 gives entries 1 and 5, and the same number goes into the clone's ints and the table
    // index. They must agree, because a clone clears its own entry when it ends.
    for (float x : {100.0f, 500.0f}) {
        Task* k = bench.spawn(16, hun_dun_clone_create,
                              {.ints = {0, int32_t(x / 100), 2, 1}, .ptrs = {t}, .x = x, .y = 400});
        t->ptrs[int(x / 100)] = k;
        t->work[HUN_DUN_WORK_LIVE_CLONES] += 1;
    }
    // 17 updates is the whole fade-in. The clones have to be fully visible before the blow, or
    // their ends would be silent and sound 8 would be heard once instead of three times.
    bench.step(17);
    for (Task* k : clones())
        EXPECT_EQ(k->state, HUN_DUN_CLONE_THERE);
    bench.sounds.clear();
    // The weapon covers only the body at x 300, so the clones at 100 and 500 end because the body
    // does and not from a blow.
    weapon(300, 400, 40, 40, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, HUN_DUN_DEFEATED);
    EXPECT_EQ(colour(t)[0], 0) << "the killing blow does not flash";
    const int lived = frames_until_end(t, 100);
    EXPECT_EQ(lived, 26);
    EXPECT_EQ(flag(DEFEAT_FLAG), 1);
    EXPECT_EQ(sound_count(8), 3) << "the body and both clones";
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_TRUE(clones().empty()) << "the clones' rings end with the body's";
}

TEST_F(HunDunTest, CloneFadesInTakesBlowsAndReportsItsEnd)
{
    Task* t = place(0, 3);
    bench.step();
    Task* k = bench.spawn(16, hun_dun_clone_create, {.ints = {0, 4, 2, 1}, .ptrs = {t}, .x = 100, .y = 400});
    t->ptrs[4] = k;
    t->work[HUN_DUN_WORK_LIVE_CLONES] = 1;
    EXPECT_EQ(colour(k)[3], 0);
    EXPECT_EQ(k->anim_seq, 4);
    // The clone starts with alpha 0 and takes 17 updates to be fully there.
    EXPECT_EQ(until_state(k, HUN_DUN_CLONE_THERE), 17);
    EXPECT_EQ(post_boxes(k, HITBOX_CREATURE_ATTACK)[0].value, 1);
    weapon(100, 400, 40, 40, 1);
    bench.step();
    EXPECT_EQ(k->life, 1);
    EXPECT_EQ(colour(k)[0], 255);
    // The clone has a life of 2, so the first blow of 1 leaves it flashing with 1 and this second
    // one ends it.
    weapon(100, 400, 40, 40, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(k->state, HUN_DUN_CLONE_DYING);
    EXPECT_EQ(frames_until_end(k, 100), 26);
    // A clone that ends empties its own entry and lowers the body's count, which makes room for
    // another clone.
    EXPECT_EQ(t->ptrs[4], nullptr);
    EXPECT_EQ(t->work[HUN_DUN_WORK_LIVE_CLONES], 0);
    EXPECT_EQ(t->life, 3) << "a clone's blows never reach the body";
}

TEST_F(HunDunTest, CloneEndingBeforeItIsFullyVisibleMakesNoSound)
{
    Task* t = place(0, 3);
    bench.step();
    Task* k = bench.spawn(16, hun_dun_clone_create, {.ints = {0, 0, 2, 1}, .ptrs = {t}, .x = 100, .y = 400});
    // Three updates are well short of the 17 the fade-in needs, so the clone is still partly
    // transparent when its body goes.
    bench.step(3);
    task_kill(t);
    bench.sounds.clear();
    EXPECT_GT(frames_until_end(k, 100), 0);
    EXPECT_EQ(sound_count(8), 0);
}

struct HunDunDrawTest : HunDunTest {
    // Set in the constructor because gtest runs it before SetUp, so the flag is already in place
    // when the base fixture sets itself up.
    HunDunDrawTest() { with_device = true; }
};

TEST_F(HunDunDrawTest, DefeatDrawsTheBodyAndASwellingRingFromItsTexels)
{
    Task* t = place(0, 1);
    bench.step();
    weapon(300, 400, 40, 40, 1);
    bench.step();
    weapons_away();
    bench.step(5);
    const auto drawn = sheet_draws();
    ASSERT_EQ(drawn.size(), 1u);
    // Body and ring share one draw, with the body's quad first and the ring's second.
    ASSERT_EQ(drawn[0]->quad_count(), 2u);
    EXPECT_EQ(drawn[0]->blend, 4);
    const GpuVertex* body = drawn[0]->quad(0);
    const GpuVertex* ring = drawn[0]->quad(1);
    EXPECT_NEAR(body[0].x, 300, 0.01);
    EXPECT_NEAR(body[0].y, 390, 0.01);
    EXPECT_NEAR(body[2].x - body[0].x, 40, 0.01);
    const float scale = t->floats[HUN_DUN_FLOAT_RING_SCALE];
    // At 1.2 the ring is 48 by 60 against the body's 40 by 50. Centred on (320, 415), it runs from
    // 296 to 344 across and from 385 to 445 down.
    EXPECT_NEAR(scale, 1.2f, 1e-4);
    EXPECT_NEAR(ring[2].x - ring[0].x, 40 * scale, 0.01);
    EXPECT_NEAR(ring[2].y - ring[0].y, 50 * scale, 0.01);
    EXPECT_NEAR((ring[0].x + ring[2].x) / 2, 320, 0.01) << "centred on the body";
    EXPECT_NEAR((ring[0].y + ring[2].y) / 2, 415, 0.01);
}

}  // namespace
