// The brooding flyer and its hatchlings: the rates by level, the take-off from
// the perch (by the draw or at once when struck), the cruise with its brake and
// turn, the dive table and the brood limit, the laying, the blue defeat fade with
// its payout; the hatchlings' hatching, walking, turning, hops, climb, death and
// giving up when the flyer is gone.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/brooding_flyer.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"

namespace {

// Placed as p4. A blow of 1 leaves 5, and the defeat test deals all 6 in one blow.
constexpr int32_t LIFE = 6;

// Drives a flyer and its hatchlings frame by frame. Tests either place a flyer on its perch with
// make() and let it run, or use cruising() and walker() to put a task straight into a later state.
// Results are read from each task's work and floats arrays, and random choices are fixed by
// seeding just before the step that draws.
struct BroodingFlyerTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The highest cells the tests name are 12 for the flyer and 27 for a hatchling, so the
        // grids need 13 and 28 cells. The cell sizes, 80 and 40 pixels, are what the positions
        // below are worked out from.
        bench.anim_grid(FLYER_SET, 13, 80, 80, 8, 0, 100);
        bench.anim_grid(HATCHLING_SET, 28, 40, 40, 14, 0, 300);
    }
    // p1 count 1, p2 kind 2, p4 life, p5 contact 4, p6 drop 9, p7 brood limit 6,
    // p8 hatchling level, p9 life 2, p10 contact 3.
    Task* make(int32_t facing, int32_t level = 0, float x = 300, float y = 300,
               std::vector<PlacementFlagOp> actions = {}, int32_t brood_limit = 6, int32_t hatch_level = 0)
    {
        // p0 is the facing, 1 for right and 0 for left, and p3 is the level.
        return bench.place({.type = 90,
                            .params = {facing, 1, 2, level, LIFE, 4, 9, brood_limit, hatch_level, 2, 3},
                            .actions = actions,
                            .x = x,
                            .y = y});
    }
    // Blows on the flyer go in through this second task. A test sets its damage, calls the flyer's
    // own after_hit_fn, then clears the damage so that the blow counts once.
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[FLYER_PTR_PROXY]); }
    void step_drawing(int n, int value)
    {
        // The seed makes the next draw from n give the value, so it is set right before the step.
        // Another draw earlier in that frame would use it up.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(n, value)));
        bench.step();
    }
    // A flyer cruising at the top of the screen, facing as asked, at screen x.
    Task* cruising(int32_t facing, float x, int32_t brood_limit = 6)
    {
        Task* t = make(facing, 0, x, 80, {}, brood_limit);
        EXPECT_NE(t, nullptr);
        // Forcing the state skips the perch and the climb, so what the climb would have left
        // behind is set by hand: the cell, the height the wave swings about, and full cruising
        // speed.
        t->state = FLYER_CRUISING;
        t->anim_seq = 1;
        t->floats[FLYER_FLOAT_BASE_Y] = 80.0f;
        t->floats[FLYER_FLOAT_SPEED] = t->floats[FLYER_FLOAT_CRUISE];
        return t;
    }
    static std::vector<Task*> hatchlings()
    {
        std::vector<Task*> found = ObjectBench::made_by(shadow_create);
        // Sorted from left to right, so tests can index the laid hatchlings by place and not by
        // the order they were made in.
        std::sort(found.begin(), found.end(), [](const Task* a, const Task* b) { return a->x < b->x; });
        return found;
    }
    // A hatchling of the flyer on the floor, walking.
    Task* walker(Task* parent, float x, int32_t facing, int32_t level = 0)
    {
        // The parent goes in ptrs, and a hatchling whose flyer is gone starts dying. Its life is 2
        // and its contact damage 3; y puts the feet of its 40-pixel body on the floor.
        Task* h = bench.spawn(parent->list, shadow_create,
                              {.ints = {facing, level, 2, 3}, .ptrs = {parent}, .x = x, .y = FLOOR_Y - 40.0f});
        EXPECT_NE(h, nullptr);
        h->state = HATCHLING_WALKING;
        h->anim_seq = 8;
        // Spawning directly does not count the hatchling, but its end takes one off the brood, so
        // it is added here to keep the count true.
        parent->work[FLYER_WORK_BROOD]++;
        return h;
    }
};

TEST_F(BroodingFlyerTest, ItsRatesFollowTheLevelHeldToFive)
{
    // With the level held to 0..5, cruise is (level + 1) x 0.85, flap (level + 1) x 1.25 and the
    // period 5 - level. Level 2 gives 2.55, 3.75 and 3; level 9 counts as 5 and level -3 as 0.
    const struct {
        int32_t level;
        float cruise, flap;
        int32_t period;
    } cases[] = {{0, 0.85f, 1.25f, 5}, {2, 2.55f, 3.75f, 3}, {5, 5.1f, 7.5f, 0}, {9, 5.1f, 7.5f, 0}, {-3, 0.85f, 1.25f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(0, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->floats[FLYER_FLOAT_CRUISE], c.cruise, 1e-5f);
        EXPECT_NEAR(t->floats[FLYER_FLOAT_FLAP], c.flap, 1e-5f);
        EXPECT_EQ(t->work[FLYER_WORK_PERIOD], c.period);
        EXPECT_EQ(t->floats[FLYER_FLOAT_PHASE], 180.0f);
        task_kill(t);
    }
}

TEST_F(BroodingFlyerTest, ThePerchedFlyerTakesOffOnItsDrawOrAtOnceWhenStruck)
{
    // A failed draw takes 30 off the timer, 121 to 91, so the next try comes much sooner than the
    // first. Taking off clears it to 0.
    const struct {
        const char* name;
        bool struck;
        int value;  // the draw after 121 frames
        int32_t state;
        int32_t timer;
    } cases[] = {
        {"draw 5", false, 5, FLYER_TAKING_OFF, 0},
        {"draw 9", false, 9, FLYER_TAKING_OFF, 0},
        {"draw 0: again after 31 frames", false, 0, FLYER_PERCHED, 121 - 30},
        {"a blow", true, 0, FLYER_TAKING_OFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(0);
        ASSERT_NE(t, nullptr);
        if (c.struck) {
            bench.step();
            // The damage is cleared before the next step, so life falls by exactly one, from 6 to
            // 5.
            proxy(t)->damage = 1;
            t->after_hit_fn(t);
            proxy(t)->damage = 0;
            bench.step();
            EXPECT_EQ(t->life, LIFE - 1);
        } else {
            // The first 120 frames must leave it perched. The seed is then set for frame 121, the
            // one that draws.
            for (int n = 1; n < 121; n++)
                bench.step();
            EXPECT_EQ(t->state, FLYER_PERCHED);
            step_drawing(10, c.value);
        }
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[FLYER_WORK_TIMER], c.timer);
        if (c.state == FLYER_TAKING_OFF) {
            EXPECT_EQ(t->anim_seq, 11);
            // Notes a cell when it changes, so the order is checked without depending on how long
            // each cell is shown.
            std::vector<int> cells;
            for (int n = 0; n < 30; n++) {
                bench.step();
                if (cells.empty() || cells.back() != t->anim_seq)
                    cells.push_back(t->anim_seq);
            }
            // Asserted first, because the slice below would run past the end of a shorter list.
            ASSERT_GE(cells.size(), 4u);
            EXPECT_EQ(std::vector<int>(cells.begin(), cells.begin() + 4), (std::vector<int>{11, 10, 9, 1}));
            EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        }
        task_kill(t);
        bench.step();
    }
}

TEST_F(BroodingFlyerTest, ItClimbsToScreenYEightyAndCruisesOnAWave)
{
    Task* t = make(0, 5, 500);
    // Wakes the flyer directly, so the climb does not have to wait for a lucky draw or a blow.
    t->work[FLYER_WORK_WAKE] = 1;
    ASSERT_GT(until_state(t, FLYER_CRUISING, 300), 0);
    // The climb must end exactly on 80, since that height becomes the middle of the wave.
    EXPECT_EQ(t->y, 80.0f);
    EXPECT_EQ(t->floats[FLYER_FLOAT_BASE_Y], 80.0f);
    // The wave may swing 40 pixels either way, so y stays within 40..120. It must also rise above
    // 60 at some point, or a flyer that hardly moved would pass. Speed builds up to the level 5
    // cruise, 6 x 0.85 = 5.1, and no further.
    float top = 80.0f, bottom = 80.0f, fastest = 0.0f;
    for (int n = 0; n < 60; n++) {
        bench.step();
        top = std::min(top, t->y);
        bottom = std::max(bottom, t->y);
        fastest = std::max(fastest, t->floats[FLYER_FLOAT_SPEED]);
    }
    EXPECT_NEAR(fastest, 6.0f * 0.85f, 1e-4f);
    EXPECT_GE(top, 40.0f - 1e-3f);
    EXPECT_LE(bottom, 120.0f + 1e-3f);
    EXPECT_LT(top, 60.0f);
}

TEST_F(BroodingFlyerTest, ItBrakesBeforeTheSideAndTurns)
{
    // Each case starts close to the side it faces, so braking begins within a few frames.
    const struct {
        int32_t facing;
        float x;
    } cases[] = {{1, 500}, {0, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        Task* t = cruising(c.facing, c.x);
        // Keeps the dive timer far below its 120-frame mark, so that no dive can cut in before the
        // turn.
        t->work[FLYER_WORK_DIVE] = -10000;
        ASSERT_GT(until_state(t, FLYER_BRAKING, 100), 0);
        EXPECT_EQ(t->anim_seq, 7);
        ASSERT_GT(until_state(t, FLYER_CRUISING, 100), 0);
        EXPECT_EQ(t->work[FLYER_WORK_FACING], 1 - c.facing);
        // It comes out of the turn at rest and has to gather speed again the other way.
        EXPECT_EQ(t->floats[FLYER_FLOAT_SPEED], 0.0f);
        EXPECT_GE(t->x, 0.0f);
        // 560 is the 640-pixel screen less the 80-pixel flyer, so it stays wholly in view while
        // turning.
        EXPECT_LE(t->x, 560.0f);
        task_kill(t);
    }
}

TEST_F(BroodingFlyerTest, TheDiveTableGivesATargetByFacingAndScreenX)
{
    // Each target lies ahead of the flyer, and low picks between two heights. The values sit on
    // the band edges: facing right, 19.9 still gives x 160 but 20 gives 280, and 480 is the last
    // with a target; facing left, 80 is the first with one, and the target changes between 419 and
    // 420.
    const struct {
        float sx;
        bool right, low, found;
        float x, y;
    } cases[] = {
        {0, true, false, true, 160, 120},    {19.9f, true, true, true, 160, 280}, {20, true, false, true, 280, 200},
        {200, true, true, true, 400, 280},   {480, true, false, true, 520, 200},  {480.5f, true, false, false, 0, 0},
        {79, false, false, false, 0, 0},     {80, false, true, true, 40, 360},    {250, false, false, true, 160, 120},
        {419, false, true, true, 280, 360},  {420, false, false, true, 400, 120}, {600, false, true, true, 400, 280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << (c.right ? " right" : " left"));
        float x = -1.0f, y = -1.0f;
        EXPECT_EQ(peruyon_dive_target(c.sx, c.right, c.low, x, y), c.found);
        if (c.found) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

TEST_F(BroodingFlyerTest, TheDiveTimerRestartsOnAFullBroodAndFallsByFortyWithoutATarget)
{
    // A brood of 3 against a limit of 6 already counts as full, and the timer restarts at 0. With
    // room but no target ahead it drops from 121 to 81, so the next try comes after a shorter
    // wait.
    const struct {
        const char* name;
        int32_t facing;
        float x;
        int32_t brood;
        int32_t dive_after;
    } cases[] = {
        {"brood full", 1, 200, 3, 0},
        {"facing right past 480", 1, 500, 0, 121 - 40},
        {"facing left before 80", 0, 70, 0, 121 - 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = cruising(c.facing, c.x);
        // Both are zeroed: with the cruise speed left in place the flyer would speed up again,
        // leave its x, and at 500 soon start to brake.
        t->floats[FLYER_FLOAT_SPEED] = 0.0f;
        t->floats[FLYER_FLOAT_CRUISE] = 0.0f;  // held in place
        t->work[FLYER_WORK_BROOD] = c.brood;
        // The coming frame takes the timer to 121, past the mark where it draws.
        t->work[FLYER_WORK_DIVE] = 120;
        step_drawing(10, 3);
        EXPECT_EQ(t->state, FLYER_CRUISING);
        EXPECT_EQ(t->work[FLYER_WORK_DIVE], c.dive_after);
        task_kill(t);
    }
}

TEST_F(BroodingFlyerTest, ItDivesToTheTargetLaysThreeHatchlingsAndPerches)
{
    Task* t = cruising(1, 200);
    t->work[FLYER_WORK_DIVE] = 120;
    t->floats[FLYER_FLOAT_CRUISE] = t->floats[FLYER_FLOAT_SPEED] = 0.0f;
    step_drawing(10, 6);
    ASSERT_EQ(t->state, FLYER_DIVING);
    EXPECT_EQ(t->anim_seq, 6);
    const float tx = t->floats[FLYER_FLOAT_TARGET_X], ty = t->floats[FLYER_FLOAT_TARGET_Y];
    EXPECT_EQ(tx, 400.0f);
    // The seed settles the draw from 10 but not the height, so either row of the table is
    // accepted. From x 200 facing right, both give x 400.
    EXPECT_TRUE(ty == 120.0f || ty == 280.0f);
    float fastest = 0.0f;
    // Cell 6 is shown for as long as the dive lasts, so a change of cell marks the arrival.
    while (t->anim_seq == 6 && fastest < 100.0f) {
        bench.step();
        fastest = std::max(fastest, t->floats[FLYER_FLOAT_LIFT]);
    }
    // The dive gathers speed up to the level 0 flap rate and no further.
    EXPECT_NEAR(fastest, 1.25f, 1e-5f);
    // It lands exactly on the target and lays in that same frame: the sound and the brood of 3 are
    // there without another step.
    EXPECT_EQ(t->x, tx);
    EXPECT_EQ(t->y, ty);
    EXPECT_EQ(t->anim_seq, 9);
    EXPECT_EQ(sound_count(111), 1);
    EXPECT_EQ(t->work[FLYER_WORK_BROOD], 3);
    const std::vector<Task*> laid = hatchlings();
    ASSERT_EQ(laid.size(), 3u);
    // Three 40-pixel hatchlings side by side, centred under the 80-pixel flyer: with tx 400 they
    // stand at 380, 420 and 460. Adding 40 to y puts their feet level with the flyer's. The left
    // one faces left, the other two right.
    const float xs[] = {tx - 20, tx + 20, tx + 60};
    const int32_t facings[] = {0, 1, 1};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(laid[i]->x, xs[i]);
        EXPECT_EQ(laid[i]->y, ty + 40.0f);
        EXPECT_EQ(laid[i]->work[HATCHLING_WORK_FACING], facings[i]);
    }
    ASSERT_GT(until_state(t, FLYER_PERCHED, 40), 0);
    EXPECT_EQ(t->anim_seq, 0);
}

TEST_F(BroodingFlyerTest, AFullPoolLaysNoHatchlingsAndTheBroodCountsOnlyThoseMade)
{
    Task* t = cruising(1, 200);
    t->work[FLYER_WORK_DIVE] = 120;
    t->floats[FLYER_FLOAT_CRUISE] = t->floats[FLYER_FLOAT_SPEED] = 0.0f;
    step_drawing(10, 6);
    ASSERT_EQ(t->state, FLYER_DIVING);
    // Filled once the dive has begun, so that it is the laying that runs short of slots.
    ObjectBench::fill_screen_slots(1);
    while (t->anim_seq == 6)
        bench.step();
    // The brood must match the hatchlings really made. Counting a flat three would leave it too
    // high, as one that was never made has no end to lower it.
    EXPECT_EQ(t->work[FLYER_WORK_BROOD], int32_t(hatchlings().size()));
    EXPECT_LT(hatchlings().size(), 3u);
}

TEST_F(BroodingFlyerTest, DefeatRunsOutTheFlashThenRedAndGreenRiseToThePayout)
{
    // The placement's action sets flag 2530, which the test watches to find the payout frame.
    Task* t = make(0, 0, 300, 300, {{2530, FLAG_OP_SET, 1}});
    bench.step();
    proxy(t)->damage = LIFE;
    t->after_hit_fn(t);
    proxy(t)->damage = 0;
    // The killing blow changes the state inside after_hit_fn and drops post_update_fn at once; the
    // cell and sound 8 follow on the next step.
    EXPECT_EQ(t->state, FLYER_HURT);
    EXPECT_EQ(t->post_update_fn, nullptr);
    bench.step();
    EXPECT_EQ(t->anim_seq, 12);
    EXPECT_EQ(sound_count(8), 1);
    ASSERT_GT(until_state(t, FLYER_DISSOLVING, 40), 0);
    EXPECT_EQ(colour(t)[2], 0);
    EXPECT_EQ(sound_count(137), 1);
    EXPECT_EQ(sound_count(8), 1) << "once";
    int payout = -1;
    const int lived = bench.frames_until_end(t, 300, [&](int n) {
        // The flag stays set once raised, so the check on payout keeps the first frame. Frames
        // count from the start of the dissolve: payout on 51, the end 52 later, on 103.
        if (payout < 0 && flag(2530) == 1) {
            payout = n;
            EXPECT_EQ(count(fx_rising_sprite_create), 5u);
        }
    });
    EXPECT_EQ(payout, 51);
    EXPECT_EQ(lived, 51 + 52);
    // Clears the flag so that it does not stay set after this test.
    flag_op(0, FLAG_OP_ZERO, 2530);
}

TEST_F(BroodingFlyerTest, HatchlingsHatchWithoutBoxesThenWalkAndTurnNearTheSides)
{
    Task* flyer = make(0, 0, 300, 100);
    Task* h = bench.spawn(flyer->list, shadow_create,
                          {.ints = {0, 1, 2, 3}, .ptrs = {flyer}, .x = 300, .y = FLOOR_Y - 40.0f});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->work[HATCHLING_WORK_HOP], 6);
    EXPECT_EQ(h->work[HATCHLING_WORK_PERIOD], 7);
    // Walking speed is (level + 1) x 0.21, so level 1 gives 0.42.
    EXPECT_NEAR(h->floats[HATCHLING_FLOAT_WALK], 0.42f, 1e-5f);
    EXPECT_EQ(h->floats[HATCHLING_FLOAT_OFFSET_Y], 30.0f);
    post(h);
    EXPECT_EQ(box_of(HITBOX_CREATURE_BODY, h), nullptr) << "cell 0";
    const int hatched = until_state(h, HATCHLING_WALKING, 100);
    // Four cells of 5 frames, then four of 7, the period checked above: 20 + 28 = 48 frames.
    EXPECT_EQ(hatched, 4 * 5 + 4 * 7);
    EXPECT_EQ(h->floats[HATCHLING_FLOAT_OFFSET_Y], -8.0f);
    post(h);
    const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, h);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->value, 3);
    const float x0 = h->x;
    bench.step();
    EXPECT_NEAR(h->x, x0 - 0.42f, 1e-4f);

    // At the screen's left side it always turns, whatever the draw.
    Task* w = walker(flyer, 40, 0);
    // A stride of 30 takes it from x 40 to the side at once. A draw of 3 would be a hop up
    // elsewhere, but here it ends up facing right and still walking.
    w->floats[HATCHLING_FLOAT_WALK] = 30.0f;
    step_drawing(10, 3);
    bench.step();
    EXPECT_EQ(w->state, HATCHLING_WALKING);
    EXPECT_EQ(w->work[HATCHLING_WORK_FACING], 1);
    EXPECT_EQ(w->anim_seq, 8);
}

TEST_F(BroodingFlyerTest, AStoppedHatchlingHopsUpOrDropsEightyPixelsByTheDraw)
{
    const struct {
        const char* name;
        int value;
        int32_t state;
        float dy;  // after the whole hop
        uint16_t last;
    } cases[] = {
        {"3: up", 3, HATCHLING_HOPPING_UP, -80.0f, 20},
        {"9: down", 9, HATCHLING_DROPPING, 80.0f, 27},
        {"0: turns", 0, HATCHLING_WALKING, 0.0f, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        // The wall covers x 200 to 300, so a hatchling at 300.5 walking left at 5 a frame runs
        // into it at once and has to choose. At y 280 its feet rest on the thin floor at 320,
        // which a drop passes through.
        fill(20, 28, 30, 44);  // a wall to its left
        Task* flyer = make(0, 0, 300, 100);
        Task* h = walker(flyer, 300, 0);
        h->x = 300.5f;
        h->y = 280.0f;
        fill(0, 32, 64, 33);  // its floor, at y 320
        h->floats[HATCHLING_FLOAT_WALK] = 5.0f;
        const float y0 = h->y;
        // Seeds before every step, because the frame that draws may not be the first. The loop
        // stops as soon as the state or the facing changes, before a second choice can be made.
        for (int n = 0; n < 3 && h->state == HATCHLING_WALKING && h->work[HATCHLING_WORK_FACING] == 0; n++) {
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.value)));
            bench.step();
        }
        EXPECT_EQ(h->state, c.state);
        if (c.state != HATCHLING_WALKING) {
            EXPECT_EQ(until_state(h, HATCHLING_WALKING, 200) > 0, true);
            // Measured on the very frame walking resumes, before it can fall or move on.
            EXPECT_EQ(h->y - y0, c.dy);
            EXPECT_EQ(h->anim_seq, 12);
        } else {
            EXPECT_EQ(h->work[HATCHLING_WORK_FACING], 1);
        }
        task_kill(h);
        task_kill(flyer);
        bench.step();
    }
}

TEST_F(BroodingFlyerTest, HatchlingsGiveUpWhenTheFlyerIsGoneAndAKilledOneLowersTheBroodAtItsEnd)
{
    Task* flyer = make(0, 0, 300, 100);
    Task* a = walker(flyer, 200, 0);
    Task* b = walker(flyer, 300, 1);
    EXPECT_EQ(flyer->work[FLYER_WORK_BROOD], 2);
    // Exactly its life of 2. A hatchling takes damage on its own task, with no proxy.
    a->damage = 2;
    a->after_hit_fn(a);
    a->damage = 0;
    EXPECT_EQ(a->state, HATCHLING_DYING);
    EXPECT_EQ(a->work[HATCHLING_WORK_GLOW], 255);
    const int sounds = sound_count(8);
    bench.step();
    EXPECT_EQ(sound_count(8), sounds + 1);
    // The slot goes at once, while the task lives on to fade. The brood falls from 2 to 1 when the
    // task ends 25 frames later, so the flyer counts a dying hatchling until then.
    EXPECT_EQ(a->slot, nullptr) << "the slot is released at once";
    EXPECT_EQ(flyer->work[FLYER_WORK_BROOD], 2);
    EXPECT_EQ(frames_until_end(a, 60), 25);
    EXPECT_EQ(flyer->work[FLYER_WORK_BROOD], 1);

    // With no blow struck, b starts dying on the next step, then runs to its end with no flyer
    // left to count it.
    task_kill(flyer);
    bench.step();
    EXPECT_EQ(b->state, HATCHLING_DYING);
    EXPECT_EQ(sound_count(8), sounds + 2);
    EXPECT_GT(frames_until_end(b, 60), 0);
}

TEST_F(BroodingFlyerTest, LowOnTheScreenAHatchlingClimbsALedgeAfterItsClimbTimer)
{
    // The draw comes when the climb timer passes 160, and the timer returns to 0 either way. A hop
    // first moves the hatchling from 302.5 to 300, beside the ledge; otherwise it just walks its
    // 0.21, to 302.29.
    const struct {
        const char* name;
        int value;
        int32_t state;
        float x;
        int32_t climb;
    } cases[] = {
        {"draw 5: hops up onto the ledge's edge", 5, HATCHLING_HOPPING_UP, 300.0f, 0},
        {"draw 0: the timer starts again", 0, HATCHLING_WALKING, 302.29f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(20, 30, 29, 44);  // a ledge 140 px high ending at x 290
        Task* flyer = make(0, 0, 300, 100);
        Task* h = walker(flyer, 302.5f, 0);
        h->work[HATCHLING_WORK_CLIMB] = 160;
        step_drawing(10, c.value);
        EXPECT_EQ(h->state, c.state);
        EXPECT_NEAR(h->x, c.x, 1e-3f);
        EXPECT_EQ(h->work[HATCHLING_WORK_CLIMB], c.climb);
        task_kill(h);
        task_kill(flyer);
        bench.step();
    }
}

}  // namespace
