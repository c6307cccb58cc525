/*
 * Strikes a weapon switch with made-up blows and reads back what it did. The first two tests call
 * the direction and filter functions directly. The others place a switch through the fixture,
 * strike it one frame at a time, and look at the game flags, the sounds and the switch's own
 * counter. Each of the four actions sets its own flag, 500 to 503, so the flags show which actions
 * ran. The switch has to be placed first, because placing it also sets the player that the strike
 * box is measured from.
 */
#include "gimmicks/weapon_switch.h"

#include "effects/sparks.h"
#include "gimmicks/mechanisms_env.h"
#include "world/flags.h"

namespace {

// The switch covers room (200, 340) .. (240, 380); the player stands to its left.
struct WeaponSwitchTest : MechanismTest {
    // Rises with each strike, so two strikes in one test are two separate attacks and not one
    // attack seen twice.
    int32_t next_id = 100;

    Task* place(std::vector<int32_t> params, std::vector<PlacementFlagOp> conds = {})
    {
        bench.player(100, 340);
        return bench.place({.type = 18,
                            .params = params,
                            .conds = conds,
                            .actions = {{500, FLAG_OP_SET, 1}, {501, FLAG_OP_SET, 1}, {502, FLAG_OP_SET, 1},
                                        {503, FLAG_OP_SET, 1}},
                            .x = 200,
                            .y = 340});
    }
    // One frame with a weapon box of the attribute over the switch.
    void strike(int32_t attribute, int32_t damage)
    {
        // The box offset counts from the player at (100, 340), so it lands on (200, 340) and
        // covers the whole switch.
        bench.player_boxes = {{HITBOX_PLAYER_ATTACK, 100, 0, 40, 40, damage, next_id++, attribute}};
        bench.step();
        bench.player_boxes.clear();
    }
    static std::vector<int> actions() { return {game_flags[500], game_flags[501], game_flags[502], game_flags[503]}; }
};

//            p0 p1 p2  p3 p4 p5 p6 p7 p8  p9
using P = std::vector<int32_t>;

TEST(WeaponSwitchCodes, WholeDegreesMapToFourDirections)
{
    // The pairs sit on both sides of each border. Fractions are dropped first: 45.9 counts as 45
    // and stays code 3, while 46 is already code 0.
    const struct {
        float degrees;
        int code;
    } cases[] = {{0, 3}, {45, 3}, {45.9f, 3}, {46, 0}, {135.5f, 0}, {136, 1}, {225, 1},
                 {226, 2}, {315, 2}, {316, 3}, {359.9f, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(gim_weapon_switch_direction_code(c.degrees), c.code) << c.degrees;
}

TEST(WeaponSwitchCodes, WeaponFilterTestsItsBitGroups)
{
    // Filter 0 takes bit 0 and filter 9 takes bit 9 (0x200). Filters 16 to 18 take groups: bit 7
    // belongs to 16, bit 8 to 17 and bit 15 to 18. Filters 19 and -1 refuse the bits tried here.
    const struct {
        int32_t filter;
        uint32_t bits;
        bool accepted;
    } cases[] = {{0, 0x1, true},     {0, 0x2, false},    {9, 0x200, true},   {16, 0x80, true},
                 {16, 0x100, false}, {17, 0x100, true},  {17, 0x1, false},   {18, 0x8000, true},
                 {18, 0x10000, false}, {19, 0x1, false}, {-1, 0xFFFF, false}};
    for (const auto& c : cases)
        EXPECT_EQ(gim_weapon_switch_accepts(c.filter, c.bits), c.accepted) << c.filter << " " << c.bits;
}

TEST_F(WeaponSwitchTest, ADamageCounterTriggersOnOneBigBlowAndStartsAgain)
{
    // With p1 = 0 the counter runs down by damage from p2 = 10. The blow of 12 uses it up at once,
    // and the counter is back at 10 with nothing carried over.
    Task* t = place(P{0, 0, 10, 4, 0, 0, 2, 2, 40, 41});
    ASSERT_NE(t, nullptr);
    strike(BENCH_ATTR_MAIN_WEAPON, 12);
    EXPECT_EQ(actions(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(t->work[WEAPON_SWITCH_WORK_COUNTER], 10);
    EXPECT_EQ(count_sound(40), 1);
}

TEST_F(WeaponSwitchTest, ABlowCounterNeedsItsBlowsWhateverTheirDamage)
{
    // With p1 = 1 each blow takes one off, so 50 damage only brings the counter from 2 to 1.
    // Sounds of -1 stay silent.
    Task* t = place(P{0, 1, 2, 4, 0, 0, 2, 2, -1, -1});
    strike(BENCH_ATTR_MAIN_WEAPON, 50);
    EXPECT_EQ(actions(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(t->work[WEAPON_SWITCH_WORK_COUNTER], 1);
    strike(BENCH_ATTR_MAIN_WEAPON, 1);
    EXPECT_EQ(actions(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(bench.sound_ids().empty());
}

TEST_F(WeaponSwitchTest, PairModeSplitsTheActionsBetweenTriggerAndRejection)
{
    // With p5 = 1 an accepted blow runs the first and third actions, and a rejected one the second
    // and fourth.
    place(P{1, 1, 1, 4, 8, 1, 2, 2, 40, 41});
    strike(BENCH_ATTR_MAIN_WEAPON, 3);  // bit 0: rejected by filter 8
    EXPECT_EQ(actions(), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{41});
    std::fill(game_flags + 500, game_flags + 504, 0);
    strike(bench_attr_subweapon(8), 3);
    EXPECT_EQ(actions(), (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(WeaponSwitchTest, ModeZeroRejectionOnlySparksAndSounds)
{
    place(P{1, 1, 1, 4, 8, 0, 2, 2, 40, 41});
    strike(BENCH_ATTR_MAIN_WEAPON, 3);
    EXPECT_EQ(actions(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{41});
    EXPECT_EQ(ObjectBench::count_made_by(fx_hit_spark_create), 1);
}

TEST_F(WeaponSwitchTest, TheDirectionFilterTakesOnlyBlowsTravellingItsWay)
{
    // From the left the blow travels right (code 3): p3 = 3 takes it, p3 = 1 not.
    for (int32_t direction : {3, 1}) {
        SCOPED_TRACE(direction);
        // A new bench for each direction, with the flags cleared, so the switch that fired for 3
        // cannot answer for 1.
        bench.stop();
        ASSERT_TRUE(bench.start());
        std::fill(game_flags + 500, game_flags + 504, 0);
        place(P{0, 1, 1, direction, 0, 0, 2, 2, -1, -1});
        strike(BENCH_ATTR_MAIN_WEAPON, 1);
        EXPECT_EQ(game_flags[500], direction == 3 ? 1 : 0);
    }
}

TEST_F(WeaponSwitchTest, NoBoxAndSoNoBlowWhileItsConditionsFail)
{
    Task* t = place(P{0, 1, 1, 4, 0, 0, 2, 2, 40, -1}, {{600, FLAG_OP_EQ, 0}});
    ASSERT_NE(t, nullptr);
    game_flags[600] = 1;
    strike(BENCH_ATTR_MAIN_WEAPON, 5);
    EXPECT_EQ(actions(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(bench.sound_ids().empty());
    game_flags[600] = 0;
    strike(BENCH_ATTR_MAIN_WEAPON, 5);
    EXPECT_EQ(game_flags[500], 1);
}

TEST_F(WeaponSwitchTest, BlocksBlowsAreIgnored)
{
    // Filter 18 would reject with sound 41, yet a block's blow causes neither that sound nor a
    // count.
    Task* t = place(P{1, 1, 1, 4, 18, 0, 2, 2, 40, 41});
    strike(BENCH_ATTR_BLOCK, 5);
    EXPECT_EQ(t->work[WEAPON_SWITCH_WORK_COUNTER], 1);
    EXPECT_TRUE(bench.sound_ids().empty());
}

}  // namespace
