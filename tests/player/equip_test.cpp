// The equip list: equipping twice, a full list, removal closing the gap, the two
// combination flags, the weight capacity with item 76, and the weights a new
// game reads from text 5.
#include <vector>

#include "data/text_env.h"
#include "player_env.h"

namespace {

// Base for the equip list tests. Every slot gets a different weight, 10 for item 85 up to 29 for
// item 104, so a wrong total shows that the wrong item was counted. The tests call inv_equip and
// inv_unequip and compare the list, the flags and the running total, which must agree after each
// change.
struct EquipTest : InventoryTest {
    void SetUp() override
    {
        InventoryTest::SetUp();
        for (int i = 0; i < EQUIP_ITEM_COUNT; i++)
            equip_weight[i] = uint16_t(10 + i);
    }
    static std::vector<uint8_t> list() { return std::vector<uint8_t>(equip_list, equip_list + EQUIP_ITEM_COUNT); }
};

TEST_F(EquipTest, EquippingTwiceAddsOnce)
{
    EXPECT_TRUE(inv_equip(90));
    EXPECT_FALSE(inv_equip(90));
    // Item 90 has index 5 and weight 10 + 5; a second count would give 30.
    EXPECT_EQ(equip_weight_total, 15);
    EXPECT_EQ(equip_flags[90 - EQUIP_FIRST_ITEM], 1);
    // 84 and 105 lie just outside the equippable range of 85 to 104.
    EXPECT_FALSE(inv_equip(84));
    EXPECT_FALSE(inv_equip(105));
    EXPECT_FALSE(inv_unequip(91));
}

TEST_F(EquipTest, FullListRefusesAndRemovalClosesTheGap)
{
    for (int item = 85; item <= 104; item++)
        ASSERT_TRUE(inv_equip(item)) << item;
    inv_unequip(97);
    EXPECT_TRUE(inv_equip(97));
    EXPECT_FALSE(inv_equip(97));
    // Full again: a copy cannot enter, nor anything else.
    inv_unequip(97);
    // Items already in the list are refused, so only 97 can fill the free last slot.
    for (int item = 85; item <= 104 && equip_list[19] == 0; item++)
        inv_equip(item);
    EXPECT_EQ(list()[19], 97);

    std::vector<uint8_t> before = list();
    ASSERT_TRUE(inv_unequip(before[6]));
    // The items after the removed one move up a place in unchanged order, and a 0 marks the freed
    // end.
    std::vector<uint8_t> expected(before.begin(), before.begin() + 6);
    expected.insert(expected.end(), before.begin() + 7, before.end());
    expected.push_back(0);
    EXPECT_EQ(list(), expected);
    // Adds up the weights from the list itself, to prove that the running total did not drift.
    int total = 0;
    for (uint8_t item : list())
        total += item ? equip_weight[item - EQUIP_FIRST_ITEM] : 0;
    EXPECT_EQ(equip_weight_total, total);
}

TEST_F(EquipTest, PairFlagFollowsItems102And103)
{
    inv_equip(102);
    EXPECT_EQ(game_flags[EQUIP_FLAG_PAIR], 0);
    inv_equip(103);
    EXPECT_EQ(game_flags[EQUIP_FLAG_PAIR], 1);
    inv_unequip(102);
    EXPECT_EQ(game_flags[EQUIP_FLAG_PAIR], 0);
}

TEST_F(EquipTest, Item92FlagCountsOwnedAndEquipped)
{
    game_flags[EQUIP_FLAG_ITEM92] = 9;
    inv_equip_recount();
    EXPECT_EQ(game_flags[EQUIP_FLAG_ITEM92], 9) << "neither: left as it was";
    counts[92] = 1;
    // The count was written directly, so the flag needs an explicit recount; equipping and
    // unequipping update it themselves.
    inv_equip_recount();
    EXPECT_EQ(game_flags[EQUIP_FLAG_ITEM92], 1);
    inv_equip(92);
    EXPECT_EQ(game_flags[EQUIP_FLAG_ITEM92], 2);
    inv_unequip(92);
    EXPECT_EQ(game_flags[EQUIP_FLAG_ITEM92], 1);
}

TEST_F(EquipTest, Unequipping93ClearsTheEffectChoiceAlways)
{
    menu_effect_choice = 4;
    // Item 93 was never equipped, so the call reports failure, yet the choice is still reset.
    EXPECT_FALSE(inv_unequip(93));
    EXPECT_EQ(menu_effect_choice, -1);
}

TEST_F(EquipTest, WeightCapacityDoublesWithItem76)
{
    // The limit is 1000 inclusive: 990 + 10 fits and 990 + 11 does not, until item 76 is owned.
    equip_weight_total = 990;
    equip_weight[90 - EQUIP_FIRST_ITEM] = 10;
    equip_weight[91 - EQUIP_FIRST_ITEM] = 11;
    EXPECT_TRUE(inv_equip_fits(90));
    EXPECT_FALSE(inv_equip_fits(91));
    counts[ITEM_CAPACITY_UP] = 1;
    EXPECT_TRUE(inv_equip_fits(91));
}

struct EquipTextTest : TextTest {};

TEST_F(EquipTextTest, NewGameReadsTheWeightsAndEmptiesTheList)
{
    std::vector<TextCodes> texts(6);
    std::vector<TextCodes> lines(9 * 19 + 1, text_ascii_codes("x"));
    // Only the first number of a line is the weight; the 3 must be ignored.
    lines[0] = text_number_list({250, 3});
    lines[9 * 3] = text_number_list({40});
    lines[9 * 19] = text_number_list({7});
    texts[5] = text_join_lines(lines);
    use_base(texts);
    // Leftovers of an earlier game, which equip_new_game must clear.
    equip_list[0] = 90;
    equip_flags[5] = 1;
    equip_weight_total = 50;
    equip_new_game();
    EXPECT_EQ(equip_list[0], 0);
    EXPECT_EQ(equip_flags[5], 0);
    EXPECT_EQ(equip_weight_total, 0);
    EXPECT_EQ(equip_weight[0], 250);
    EXPECT_EQ(equip_weight[3], 40);
    EXPECT_EQ(equip_weight[19], 7);
    EXPECT_EQ(equip_weight[1], 0) << "a line without numbers weighs nothing";
}

}  // namespace
