// The garuda: speeds and cell pace by strength, the braking turn before the
// screen's sides, when the attack draws come and what stops one, the wind-up,
// the dive's rotation and its ends, pull-out and climb back to its height, the
// afterimages as a shift register with their fade, the blows it ignores, the
// glide of a garuda killed diving, and a full heap leaving it without afterimages.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task.h"
#include "creatures/garuda.h"
#include "creatures/pattern.h"
#include "creatures_env.h"

namespace {

struct GarudaTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(GARUDA_SET, 15, 48, 48, 15, 0, 100);
    }
    // p1 drop kind 2, p3 life 3, p4 contact 4, p5 dive contact 6, p6 flag 9.
    Task* make(float x, float y, int32_t right, int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 67, .params = {right, 2, level, 3, 4, 6, 9}, .actions = actions, .x = x, .y = y});
    }
    static SubSlotPool* pool(Task* t) { return static_cast<SubSlotPool*>(t->ptrs[GARUDA_PTR_POOL]); }
    // A garuda about to draw for an attack with a draw of 3 (the player below, ahead).
    Task* ready(float x, int32_t right, int32_t level = 0)
    {
        Task* t = make(x, 100.0f, right, level);
        t->work[GARUDA_WORK_ATTACK] = 60;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 3)));
        return t;
    }
};

TEST_F(GarudaTest, StrengthSetsCruiseDiveSpeedAndHowLongACellShows)
{
    const struct {
        int32_t level;
        float cruise, top;
    } cases[] = {{0, 1.03f, 2.68f}, {3, 4.12f, 10.72f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(300, 100, 1, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[GARUDA_FLOAT_CRUISE], c.cruise);
        EXPECT_FLOAT_EQ(t->floats[GARUDA_FLOAT_TOP], c.top);
        EXPECT_EQ(t->work[GARUDA_WORK_DELAY], 6 - c.level);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        ASSERT_NE(pool(t), nullptr);
        const float x = t->x;
        std::vector<uint16_t> cells;
        for (int n = 1; n <= 7 - c.level; n++) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        EXPECT_NEAR(t->x - x, float(7 - c.level) * c.cruise, 1e-3f);
        EXPECT_EQ(cells.back(), 1) << "a new cell every 7 - c frames";
        EXPECT_EQ(cells[cells.size() - 2 + (c.level == 6)], 0);
        task_kill(t);
    }
}

TEST_F(GarudaTest, ItBrakesWithinFiveCruisesOfTheSideAndTurns)
{
    Task* t = make(600.0f - 5.0f * 1.03f - 2.0f, 100, 1);
    ASSERT_NE(t, nullptr);
    const int n = until_state(t, GARUDA_BRAKING, 10);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(t->anim_seq, GARUDA_CELL_BRAKE);
    EXPECT_EQ(until_state(t, GARUDA_PATROL, 20), 11);
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->orient, 0);
    EXPECT_EQ(t->floats[GARUDA_FLOAT_VX], 0.0f);
}

TEST_F(GarudaTest, TheAttackDrawComesAtTheSixtyFirstPatrolFrameAndAsksForThePlayerBelowAndAhead)
{
    const struct {
        const char* name;
        int draw;
        float player_x, player_y;
        bool attacks;
        int32_t timer_after;
    } cases[] = {
        {"below and ahead", 3, 400, 400, true, 0},
        {"a draw of 7", 7, 400, 400, true, 0},
        {"a miss draw waits 20 frames", 5, 400, 400, false, 41},
        {"behind: tried again next frame", 4, 100, 400, false, 61},
        {"level with it: never", 3, 400, 100, false, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(c.player_x, c.player_y);
        Task* t = make(200, 100, 1);
        t->work[GARUDA_WORK_ATTACK] = 59;
        bench.step();
        EXPECT_EQ(t->state, GARUDA_PATROL) << "no draw before frame 61";
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.draw)));
        bench.step();
        EXPECT_EQ(t->state, c.attacks ? GARUDA_WIND_UP : GARUDA_PATROL);
        EXPECT_EQ(t->work[GARUDA_WORK_ATTACK], c.timer_after);
        if (c.attacks) {
            EXPECT_EQ(t->anim_seq, GARUDA_CELL_WIND_UP);
            EXPECT_EQ(t->floats[GARUDA_FLOAT_PLAYER_X], c.player_x);
            EXPECT_FLOAT_EQ(t->floats[GARUDA_FLOAT_ANGLE], atan2f(c.player_y - t->y, c.player_x - t->x));
        }
        task_kill(t);
    }
}

TEST_F(GarudaTest, TheDiveIsTurnedOntoItsLineAndEndsPastThePlayersMark)
{
    const struct {
        int32_t right;
        float player_x;
    } cases[] = {{1, 400}, {0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right);
        bench.player_move(c.player_x, 400);
        Task* t = ready(250, c.right);
        ASSERT_GT(until_state(t, GARUDA_WIND_UP, 2), 0);
        const float sx = t->x, sy = t->y;
        const float a = t->floats[GARUDA_FLOAT_ANGLE];
        ASSERT_GT(until_state(t, GARUDA_DIVE, 60), 0);
        EXPECT_NEAR(hypotf(t->x - sx, t->y - sy), 4.5f * 1.03f, 0.05f) << "backed off 4.5 e";
        const int32_t deg = int32_t(a * 180.0f / 3.14159265f);
        EXPECT_EQ(t->work[GARUDA_WORK_ROTATION], c.right ? (deg > 45 ? deg - 45 : deg + 315)
                                                         : (deg > 135 ? deg - 135 : deg + 225));
        EXPECT_EQ(bench.sound_ids().back(), 148) << "the dive's cry";
        ASSERT_GT(until_state(t, GARUDA_PULL_OUT, 300), 0);
        EXPECT_TRUE(c.right ? t->x > c.player_x : t->x < c.player_x);
        EXPECT_EQ(t->work[GARUDA_WORK_ROTATION], 0);
        EXPECT_EQ(t->anim_seq, GARUDA_CELL_PULL_OUT);
        ASSERT_GT(until_state(t, GARUDA_CLIMB, 20), 0);
        EXPECT_FLOAT_EQ(t->floats[GARUDA_FLOAT_VX], (c.right ? -0.65f : 0.65f) * 1.03f);
        EXPECT_EQ(bench.sound_ids().back(), 28);
        ASSERT_GT(until_state(t, GARUDA_PATROL, 900), 0);
        EXPECT_EQ(t->y, 100.0f) << "back at the height the attack began";
        task_kill(t);
    }
}

TEST_F(GarudaTest, TheAfterimagesShiftEverySixFramesAndFadeAfterTheDive)
{
    bench.player_move(560, 420);
    Task* t = ready(100, 1, 3);
    ASSERT_GT(until_state(t, GARUDA_DIVE, 60), 0);
    SubSlotPool* p = pool(t);
    std::vector<int32_t> shown;
    std::vector<float> first_x;
    while (t->state == GARUDA_DIVE) {
        bench.step();
        shown.push_back(t->work[GARUDA_WORK_SHOWING]);
    }
    for (int32_t s : shown)
        EXPECT_EQ(s, 4) << "all four follow the dive";
    // The chain: each holds where the one ahead was before its last move.
    const SubSlot& s0 = p->slots[0];
    const SubSlot& s1 = p->slots[1];
    if (s1.x != s0.x)
        EXPECT_EQ(s1.x, s0.floats[0]);
    int frames = 0, faded = 0;
    while (t->work[GARUDA_WORK_SHOWING] > 0 || frames == 0) {
        const int32_t alpha = p->slots[0].vars[2].i;
        bench.step();
        frames++;
        if (t->work[GARUDA_WORK_SHOWING] > 0 && frames > 1)
            EXPECT_EQ(p->slots[0].vars[2].i, alpha - 15);
        if (t->work[GARUDA_WORK_SHOWING] > 0)
            faded++;
        ASSERT_LT(frames, 40);
    }
    EXPECT_EQ(faded, 17) << "255 for one frame more, then 240 down to 15";
}

TEST_F(GarudaTest, KilledDivingItGlidesAtTwoThirdsElseItFadesInPlaceAndBlockBlowsPassThrough)
{
    bench.player_move(560, 420);
    Task* t = ready(100, 1, 0);
    ASSERT_GT(until_state(t, GARUDA_DIVE, 80), 0);
    bench.step(9);
    const float vx = t->floats[GARUDA_FLOAT_VX], vy = t->floats[GARUDA_FLOAT_VY];
    ASSERT_NEAR(hypotf(vx, vy), 2.68f, 1e-4f) << "at its top diving speed";
    weapon(t->x + vx, t->y + vy, 40, 40, 9);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, GARUDA_DYING);
    EXPECT_NEAR(t->floats[GARUDA_FLOAT_VX], 0.65f * vx, 1e-4f);
    EXPECT_NEAR(t->floats[GARUDA_FLOAT_VY], 0.65f * vy, 1e-4f);
    const float x = t->x;
    bench.step();
    EXPECT_GT(t->x, x) << "it glides on";
    EXPECT_EQ(t->anim_seq, GARUDA_CELL_DEAD);

    Task* u = make(300, 100, 0);
    u->hit_kind = 0;
    bench.step();
    const float ux = u->x;
    u->damage = 5;
    u->hit_kind = CREATURE_BLOCK_ATTACK;
    u->after_hit_fn(u);
    EXPECT_EQ(u->life, 3) << "a block's blow passes through";
    EXPECT_EQ(colour(u)[0], 0);
    weapon(u->x, u->y, 40, 40, 9);
    bench.step();
    weapons_away();
    bench.step();
    EXPECT_EQ(u->state, GARUDA_DYING);
    EXPECT_EQ(u->x, ux - 1.03f * 1) << "it fades where it was struck";
}

}  // namespace

namespace {

struct GarudaDrawTest : GarudaTest {
    GarudaDrawTest() { with_device = true; }
};

TEST_F(GarudaDrawTest, DivingItDrawsItselfThenItsFourAfterimagesAdditivelyInTheirOwnCells)
{
    bench.player_move(560, 420);
    Task* t = ready(100, 1, 3);
    ASSERT_GT(until_state(t, GARUDA_DIVE, 60), 0);
    bench.step(8);
    ASSERT_EQ(t->work[GARUDA_WORK_SHOWING], 4);
    std::vector<const BenchDraw*> sheet;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "eveg00.png")
            sheet.push_back(&d);
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[0]->blend, 2);
    EXPECT_EQ(sheet[0]->quad_count(), 1u);
    EXPECT_EQ(sheet[1]->blend, 4);
    ASSERT_EQ(sheet[1]->quad_count(), 4u);
    // Cells 8..11 of a row of 48-texel cells: each quad's window starts 48 texels on.
    const float u0 = sheet[1]->quad(0)[0].u, u1 = sheet[1]->quad(1)[0].u;
    EXPECT_GT(u1, u0);
    EXPECT_EQ(sheet[1]->quad(0)[0].colour >> 24, 255u) << "opaque while the dive lasts";
}

TEST_F(GarudaTest, AHeapWithoutRoomForThePoolLeavesItWithoutAfterimages)
{
    Task* t = make(300, 100, 1);
    SubSlotPool* p = pool(t);
    ASSERT_NE(p, nullptr);
    task_subslot_pool_free(p);
    t->ptrs[GARUDA_PTR_POOL] = nullptr;
    bench.player_move(560, 420);
    t->work[GARUDA_WORK_ATTACK] = 60;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 3)));
    ASSERT_GT(until_state(t, GARUDA_DIVE, 60), 0);
    bench.step(8);
    EXPECT_EQ(t->work[GARUDA_WORK_SHOWING], 0);
    EXPECT_EQ(frames_until_end(t, 1) , -1) << "it flies on";
}

}  // namespace

namespace {

TEST_F(GarudaTest, MadeInTheSecondLookItKeepsTheShiftedPicturesAfterTheBitIsCleared)
{
    bench.anim_grid(CREATURE_SECOND_LOOK_SET, 32, 48, 48, 8, 0, 300);
    flag_words[4] |= CREATURE_FW4_SECOND_LOOK;
    Task* t = make(300, 100, 1);
    flag_words[4] &= ~CREATURE_FW4_SECOND_LOOK;
    // Cell 31 of eight a row lies at (7 x 48, 300 + 3 x 48); cell 0 of set 43 at (0, 100).
    EXPECT_EQ(t->floats[GARUDA_FLOAT_SHIFT], 7.0f * 48.0f);
    EXPECT_EQ(t->floats[GARUDA_FLOAT_SHIFT + 1], 300.0f + 3.0f * 48.0f - 100.0f);
    bench.step();
    EXPECT_EQ(t->floats[GARUDA_FLOAT_SHIFT], 7.0f * 48.0f);
}

}  // namespace
