// The zu: the perch it leaves when struck or after 31 frames, the cell pace by
// strength, the corners chosen by the player's quarter, the dive's arrival and
// a blow during it that leads into the counter, the counter's freeze and what
// ends or abandons it (main weapon, the player's time stop), double damage in
// the time stop, the fade that pays out once, and the feathers: the fan by
// facing, the homing that locks on, the hold near the target in a freeze, and
// the feather left without its zu.
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/zu.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr uint16_t ZU_FLAG = 2641;
constexpr uint32_t SUB_FREEZE = 0x100, END_TIME_STOP = 0x200;

struct ZuTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(ZU_SET, 17, 80, 80, 8, 0, 0);
    }
    void TearDown() override
    {
        flag_words[3] = 0;
        CreatureTest::TearDown();
    }
    // p1 1 / p2 3 drop, p3 strength, p4 life, p5 contact 4, p6 experience 5, p7 0, p8 damage 2.
    Task* zu(int32_t strength = 0, int32_t life = 10, int32_t facing = 0, float x = 200.0f, float y = 300.0f)
    {
        return bench.place({.type = 91,
                            .params = {facing, 1, 3, strength, life, 4, 5, 0, 2},
                            .actions = {{ZU_FLAG, FLAG_OP_SET, 1}},
                            .x = x,
                            .y = y});
    }
    // A blow on the flying body box (+10, +28, 60 x 30), or the perched one.
    void strike(Task* z, int32_t damage, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        const bool perched = z->anim_seq == 0 || z->anim_seq == 11;
        weapon(z->x + (perched ? 25.0f : 30.0f), z->y + (perched ? 30.0f : 35.0f), 10, 10, damage, attribute);
        bench.step();
        weapons_away();
    }
    // A zu hovering at corner 0, its dive over.
    Task* hovering_zu(int32_t life = 10)
    {
        Task* z = zu(5, life);
        bench.step();
        z->state = ZU_HOVERING;
        z->anim_seq = 1;
        z->work[ZU_WORK_CORNER] = 0;
        z->x = 60.0f;
        z->y = 80.0f;
        return z;
    }
    // The same zu in its counter, showing the cell.
    Task* counter_zu(uint16_t cell)
    {
        Task* z = hovering_zu();
        z->state = ZU_COUNTER;
        z->anim_seq = cell;
        return z;
    }
    static std::vector<Task*> feathers() { return ObjectBench::made_by(zu_feather_create); }
};

TEST_F(ZuTest, LeavesItsPerchWhenStruckOrAfterThirtyOneFrames)
{
    Task* z = zu();
    EXPECT_EQ(z->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
    EXPECT_EQ(z->layer, 10);
    bench.step(30);
    EXPECT_EQ(z->state, ZU_PERCHED);
    bench.step();
    EXPECT_EQ(z->state, ZU_CLIMBING);
    EXPECT_EQ(z->anim_seq, 11);

    Task* struck = zu(0, 10, 0, 400.0f);
    bench.step(2);
    strike(struck, 1);
    bench.step();
    EXPECT_EQ(struck->state, ZU_CLIMBING);
    EXPECT_EQ(struck->life, 9);
}

TEST_F(ZuTest, CellPaceFollowsTheStrength)
{
    struct Case {
        int32_t strength;
        int frames;  // updates a take-off cell lasts
    };
    for (const Case c : {Case{0, 6}, Case{5, 1}, Case{-3, 6}}) {
        SCOPED_TRACE(c.strength);
        Task* z = zu(c.strength);
        z->work[ZU_WORK_HITS] = 1;
        bench.step();  // takes off: cell 11
        ASSERT_EQ(z->anim_seq, 11);
        int n = 0;
        while (z->anim_seq == 11 && n < 20) {
            bench.step();
            n++;
        }
        EXPECT_EQ(n, c.frames);
        EXPECT_EQ(z->anim_seq, 10);
        task_kill(z);
    }
}

TEST_F(ZuTest, ChoosesTheCornerByThePlayersQuarter)
{
    struct Case {
        float px, py;
        int32_t from, to;
    };
    for (const Case c : {Case{100, 100, -1, 0}, Case{100, 100, 0, 2}, Case{100, 100, 2, 3}, Case{100, 400, 3, 1},
                         Case{100, 400, 1, 0}, Case{500, 100, 0, 3}, Case{500, 100, 3, 2}, Case{500, 400, 2, 0},
                         Case{500, 400, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " from " << c.from);
        Task* z = zu(5);
        bench.step();
        bench.player_move(c.px, c.py);
        z->state = ZU_CHOOSING;
        z->work[ZU_WORK_PHASE] = 10;
        z->work[ZU_WORK_CORNER] = c.from;
        bench.step();
        EXPECT_EQ(z->state, ZU_DIVING);
        EXPECT_EQ(z->work[ZU_WORK_CORNER], c.to);
        task_kill(z);
    }
}

TEST_F(ZuTest, DiveArrivesAtTheCornerAndABlowOnTheWayLeadsToTheCounter)
{
    for (const bool struck : {false, true}) {
        SCOPED_TRACE(struck);
        Task* z = zu(5);
        bench.step();
        bench.player_move(500, 400);
        z->state = ZU_CHOOSING;
        z->work[ZU_WORK_PHASE] = 10;
        z->work[ZU_WORK_CORNER] = 0;  // the next: corner 1 (500, 80)
        bench.step();
        ASSERT_EQ(z->state, ZU_DIVING);
        if (struck) {
            bench.step(3);
            strike(z, 1);
        }
        ASSERT_GT(until_state(z, struck ? ZU_COUNTER : ZU_HOVERING, 300), 0);
        EXPECT_EQ(z->x, 500.0f);
        EXPECT_EQ(z->y, 80.0f);
        EXPECT_EQ(z->orient, 0);
        task_kill(z);
    }
}

TEST_F(ZuTest, HoverEndsInAFanOfFiveFeathersByItsFacing)
{
    for (const uint16_t orient : {uint16_t(0), uint16_t(CREATURE_MIRROR)}) {
        SCOPED_TRACE(orient);
        Task* z = hovering_zu();
        z->orient = orient;
        int n = 0;
        while (feathers().empty() && n++ < 60)
            bench.step();
        const std::vector<Task*> f = feathers();
        ASSERT_EQ(f.size(), 5u);
        std::vector<int32_t> headings;
        for (const Task* t : f)
            headings.push_back(t->ints[0]);
        std::sort(headings.begin(), headings.end());
        EXPECT_EQ(headings, orient ? (std::vector<int32_t>{130, 160, 225, 250, 300})
                                   : (std::vector<int32_t>{20, 50, 245, 290, 315}));
        EXPECT_EQ(z->anim_seq, 14);
        for (Task* t : f)
            task_kill(t);
        task_kill(z);
    }
}

TEST_F(ZuTest, CounterFreezesSubWeaponsUntilAMainWeaponBlow)
{
    Task* z = hovering_zu();
    strike(z, 1);
    bench.step();
    ASSERT_EQ(z->state, ZU_COUNTER);
    // A sub-weapon blow in the wind-up does not abandon it.
    int n = 0;
    while (z->anim_seq != 15 && n++ < 60)
        bench.step();
    ASSERT_EQ(z->anim_seq, 15);
    bench.step(16);
    strike(z, 1, bench_attr_subweapon(9));
    EXPECT_EQ(z->state, ZU_COUNTER);
    n = 0;
    while ((flag_words[3] & SUB_FREEZE) == 0 && n++ < 60)
        bench.step();
    ASSERT_NE(flag_words[3] & SUB_FREEZE, 0u);
    EXPECT_EQ(flag_words[3] & END_TIME_STOP, 0u);
    EXPECT_EQ(z->work[ZU_WORK_FREEZE], ZU_FREEZE_RUNNING);
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 103), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 110), sounds.end());
    bench.step(16);
    strike(z, 1);
    EXPECT_NE(flag_words[3] & SUB_FREEZE, 0u);
    bench.step();
    EXPECT_EQ(flag_words[3] & SUB_FREEZE, 0u);
}

TEST_F(ZuTest, FreezeRunsOutAfterOneHundredEightyFrames)
{
    Task* z = counter_zu(16);
    z->work[ZU_WORK_TIMER] = 30;
    bench.step();
    ASSERT_NE(flag_words[3] & SUB_FREEZE, 0u);
    bench.step(179);
    EXPECT_NE(flag_words[3] & SUB_FREEZE, 0u);
    bench.step();
    EXPECT_EQ(flag_words[3] & SUB_FREEZE, 0u);
}

TEST_F(ZuTest, MainWeaponAbandonsTheWindUp)
{
    Task* z = counter_zu(15);
    z->work[ZU_WORK_CELL_DELAY] = 20;
    bench.step(2);
    strike(z, 1);
    bench.step();
    EXPECT_EQ(z->state, ZU_CHOOSING);
    EXPECT_EQ(z->anim_seq, 1);
}

TEST_F(ZuTest, TimeStopHoldsTheCounterDoublesDamageAndItsEndAbandons)
{
    Task* z = counter_zu(16);
    time_stop(true);
    bench.step();
    ASSERT_EQ(z->work[ZU_WORK_FREEZE], ZU_FREEZE_HELD);
    bench.step(20);
    strike(z, 2);
    EXPECT_EQ(z->life, 6);
    EXPECT_EQ(z->anim_seq, 16);
    time_stop(false);
    bench.step();
    EXPECT_EQ(z->state, ZU_CHOOSING);
    EXPECT_EQ(flag_words[3] & SUB_FREEZE, 0u);
}

TEST_F(ZuTest, DefeatFadesAndPaysOutOnce)
{
    Task* z = hovering_zu(1);
    flag_words[3] |= SUB_FREEZE;
    strike(z, 1);
    EXPECT_EQ(z->state, ZU_DEFEATED);
    EXPECT_EQ(flag_words[3] & SUB_FREEZE, 0u);
    int n = 0;
    while (flag(ZU_FLAG) == 0 && n++ < 100)
        bench.step();
    EXPECT_GT(n, 50);  // the hit flash fades first, then 51 frames of green
    EXPECT_EQ(count(fx_rising_sprite_create), 5u);
    EXPECT_EQ(colour(z)[1], 255);
    EXPECT_EQ(frames_until_end(z, 100), 52);  // 51 darkening updates, then the one that finds it dark
    EXPECT_EQ(flag(ZU_FLAG), 1);
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 8), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 138), 1);
}

TEST_F(ZuTest, FeatherHomesAndLocksOn)
{
    bench.player_move(400, 300);  // target (420, 304)
    Task* f = bench.spawn(16, zu_feather_create, {.ints = {0, 1, 0, 2, 0}, .x = 200.0f, .y = 300.0f});
    EXPECT_EQ(f->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
    // Heading 0, target about 1 degree below: clockwise by 1 locks on at once.
    bench.step();
    EXPECT_EQ(f->state, ZU_FEATHER_STRAIGHT);
    EXPECT_EQ(f->work[ZU_FEATHER_WORK_HEADING], 1);

    // Facing away, turning 4 degrees a frame: it flies straight after 60 homing frames at most.
    Task* z = zu();
    Task* g = bench.spawn(16, zu_feather_create, {.ints = {180, 0, 0, 2, 0}, .ptrs = {z}, .x = 200.0f, .y = 300.0f});
    bench.step(61);
    EXPECT_EQ(g->state, ZU_FEATHER_STRAIGHT);
    EXPECT_EQ(g->pause_mask, uint32_t(TASK_PAUSE_TRANSITION));
    task_kill(z);
    bench.step();
    // Without its zu: held by the time stop too.
    EXPECT_EQ(g->ptrs[ZU_FEATHER_PTR_ZU], nullptr);
    EXPECT_EQ(g->pause_mask, CREATURE_PAUSE_MASK);
}

TEST_F(ZuTest, FeathersNearTheirTargetWaitOutTheFreeze)
{
    Task* z = hovering_zu();
    z->work[ZU_WORK_FREEZE] = ZU_FREEZE_RUNNING;
    z->work[ZU_WORK_FREEZE_COUNT] = 100;
    bench.player_move(260, 80);
    Task* f = bench.spawn(16, zu_feather_create, {.ints = {0, 1, 0, 2, 0}, .ptrs = {z}, .x = 250.0f, .y = 84.0f});
    ASSERT_EQ(until_state(f, ZU_FEATHER_HELD, 5), 1);
    const float x = f->x;
    bench.step(5);
    EXPECT_EQ(f->x, x);
    z->work[ZU_WORK_FREEZE] = ZU_FREEZE_NONE;
    bench.step();
    EXPECT_GT(f->x, x);
}

}  // namespace
