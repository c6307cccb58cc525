// Inventory: the per-item rules of inv_add with their menu slots and selections,
// first-pickup ammunition, caps, upgrades and pop-ups; the area-flag count of the
// map; caps, ammunition and digits; experience and life.
#include <cstring>
#include <vector>

#include "data/text.h"
#include "player_env.h"

namespace {

// A row puts owned and table_before straight into counts and table, so the starting state bypasses
// the rules of inv_add. The after lists name only the entries a rule is expected to touch or to
// leave alone; a change to an unlisted entry is not noticed.
struct AddCase {
    const char* label;
    std::vector<std::pair<int, int16_t>> owned;
    std::vector<std::pair<int, uint8_t>> table_before;
    int id, delta;
    int32_t returned;
    std::vector<std::pair<int, int16_t>> counts_after;
    std::vector<std::pair<int, uint8_t>> table_after;
};

TEST_F(InventoryTest, AddRulesKeepSlotsAndSelectionsInStep)
{
    // In the table pairs the first number is a byte's place and the second the item id it shows,
    // 255 meaning none. A gain can move two bytes: item 7 takes slot 2 and also byte 5, because 5
    // still selected item 4. In the fallback rows the shown item need not be owned: losing 77 puts
    // 29 into slot 38 while its count is 0. The cap applies to a loss too: 200 - 10 is 190, which
    // is then cut to 150.
    const AddCase cases[] = {
        {"first weapon fills the weapon slot", {}, {}, 0, 1, 1, {}, {{0, 0}, {5, 0}}},
        {"weapon 1 selected over 0", {{0, 1}}, {}, 1, 1, 1, {}, {{0, 1}, {5, 1}}},
        {"weapon 1 beside 2 keeps slot 2", {{2, 1}}, {{0, 2}, {5, 2}}, 1, 1, 1, {}, {{0, 2}, {5, 2}}},
        {"weapon 2 replaces 1", {{1, 1}}, {{0, 1}, {5, 1}}, 2, 1, 1, {}, {{0, 2}, {5, 2}}},
        {"losing 2 falls back to 1", {{1, 1}, {2, 1}}, {{0, 2}}, 2, -1, 0, {}, {{0, 1}}},
        {"losing 0 with nothing else", {{0, 1}}, {}, 0, -1, 0, {}, {{0, 255}}},
        {"item 7 takes slot 2 and the selection of 4", {{4, 1}}, {{2, 4}, {5, 4}}, 7, 1, 1, {}, {{2, 7}, {5, 7}}},
        {"losing 7 shows 4 again", {{4, 1}, {7, 1}}, {{2, 7}}, 7, -1, 0, {}, {{2, 4}}},
        {"losing 4 empties slot 2", {{4, 1}}, {{2, 4}}, 4, -1, 0, {}, {{2, 255}}},
        {"first sub-weapon 9 brings 20 of 108", {}, {}, 9, 1, 1, {{108, 20}}, {{8, 9}}},
        {"a second 9 brings nothing", {{9, 1}, {108, 20}}, {{8, 9}}, 9, 1, 2, {{108, 20}}, {{8, 9}}},
        {"first sub-weapon 14 brings 10 of 113", {}, {}, 14, 1, 1, {{113, 10}}, {{13, 14}}},
        {"item 15 refills 116 to 6", {{116, 2}}, {}, 15, 1, 1, {{116, 6}}, {{14, 15}}},
        {"losing one of two 15 refills too", {{15, 2}, {116, 0}}, {}, 15, -1, 1, {{116, 6}}, {{14, 15}}},
        {"shield 16 replaces usable 75", {{75, 1}}, {{27, 75}}, 16, 1, 1, {{75, 0}}, {{15, 16}, {27, 16}}},
        {"shield 17 over 16", {{16, 1}}, {{15, 16}, {27, 16}}, 17, 1, 1, {{16, 1}, {75, 1}}, {{15, 17}, {27, 17}}},
        {"shield 18 over 17", {{17, 1}}, {{27, 17}}, 18, 1, 1, {{16, 1}, {75, 1}}, {{15, 18}, {27, 18}}},
        {"16 under 18 leaves 18 shown", {{18, 1}}, {{15, 18}}, 16, 1, 1, {}, {{15, 18}}},
        {"losing 16 drops its selection", {{16, 1}}, {{15, 16}, {27, 16}}, 16, -1, 0, {}, {{15, 255}, {27, 255}}},
        {"usable 75 replaces 16", {{16, 1}}, {{27, 16}}, 75, 1, 1, {{16, 0}}, {{15, 75}, {27, 75}}},
        {"losing 19 while selected", {{19, 1}}, {{16, 19}, {27, 19}, {28, 3}}, 19, -1, 0, {},
         {{16, 255}, {27, 255}, {28, 255}}},
        {"item 25 replaces its spent form", {{80, 1}}, {}, 25, 1, 1, {{80, 0}}, {{34, 25}}},
        {"item 80 replaces 25", {{25, 1}}, {}, 80, 1, 1, {{25, 0}}, {{34, 80}}},
        {"29 takes the selection of a variant", {{78, 1}}, {{44, 78}}, 29, 1, 1, {{78, 0}}, {{38, 29}, {44, 29}}},
        {"variant 78 takes the selection of 29", {{29, 1}}, {{44, 29}}, 78, 1, 1, {}, {{38, 78}, {44, 78}}},
        {"variants push each other out", {{77, 1}}, {}, 79, 1, 1, {{77, 0}, {78, 0}}, {{38, 79}}},
        {"losing 77 shows 29, owned or not", {{77, 1}}, {{38, 77}}, 77, -1, 0, {}, {{38, 29}}},
        {"81 follows the selection of slot 40", {{31, 1}}, {{40, 31}, {44, 31}}, 81, 1, 1, {}, {{40, 81}, {44, 81}}},
        {"72 replaces the selected 34", {{34, 1}}, {{43, 34}, {44, 34}}, 72, 1, 1, {}, {{43, 72}, {44, 72}}},
        {"73 replaces the selected 72", {{72, 1}}, {{44, 72}}, 73, 1, 1, {}, {{43, 73}, {44, 73}}},
        {"82 pushes out 40 and 83", {{40, 1}, {83, 1}}, {}, 82, 1, 1, {{40, 0}, {83, 0}}, {{52, 82}}},
        {"50 pushes out 71", {{71, 1}}, {}, 50, 1, 1, {{71, 0}}, {{62, 50}}},
        {"use-item 22 in its slot", {}, {}, 22, 1, 1, {}, {{31, 22}}},
        {"item 45 in its slot", {}, {}, 45, 1, 1, {}, {{57, 45}}},
        {"item 76 raises slot 47", {}, {}, 76, 1, 1, {}, {{47, 76}}},
        {"losing 76 shows 35", {{76, 1}}, {{47, 76}}, 76, -1, 0, {}, {{47, 35}}},
        {"item 84 in slot 81", {}, {}, 84, 1, 1, {}, {{81, 84}}},
        {"coins stop at 999", {{106, 950}}, {}, 106, 60, 999, {}, {}},
        {"life pickups stop at 100", {{105, 90}}, {}, 105, 20, 100, {}, {}},
        {"the refill item stops at 3", {{114, 2}}, {}, 114, 5, 3, {}, {}},
        {"caps hold only upwards", {{107, 200}}, {}, 107, -10, 150, {}, {}},
        {"counts may go negative", {{20, 1}}, {{29, 20}}, 20, -3, -2, {}, {{29, 255}}},
        {"experience pseudo-item never counts", {}, {}, 115, 40, 0, {}, {}},
        {"plain item only counts", {}, {}, 200, 7, 7, {}, {}},
        {"the count wraps at 16 bits", {{200, 32767}}, {}, 200, 1, -32768, {}, {}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.label);
        // gtest has already run SetUp for this test and runs TearDown once more after it. Calling
        // the pair by hand gives each row a fresh state, so both must bear being run twice in a
        // row.
        SetUp();
        own({});
        for (auto [id, n] : c.owned)
            counts[id] = n;
        // The bytes are written last, directly before the call, so that a row can begin with a
        // slot that disagrees with the counts, such as slot 0 showing weapon 2.
        for (auto [k, v] : c.table_before)
            table[k] = v;
        // The return value is the count after the rules, not the delta: 950 coins plus 60 give
        // 999. Notify is 0, which keeps pop-ups out of these rows.
        EXPECT_EQ(inv_add(c.id, c.delta, 0), c.returned);
        for (auto [id, n] : c.counts_after)
            EXPECT_EQ(counts[id], n) << "count of " << id;
        for (auto [k, v] : c.table_after)
            EXPECT_EQ(table[k], v) << "byte " << k;
        TearDown();
    }
}

TEST_F(InventoryTest, ZeroDeltaOnlyReads)
{
    // Neighbouring ids get different counts (0, 1, 2, 0, ...), so a read from the wrong entry
    // shows up.
    for (int id = 0; id < INV_ITEM_COUNT; id++)
        counts[id] = int16_t(id % 3);
    int16_t before[INV_ITEM_COUNT];
    uint8_t table_before[EQUIPMENT_TABLE_SIZE];
    std::memcpy(before, counts, sizeof before);
    std::memcpy(table_before, table, sizeof table_before);
    // Notify is 1 on purpose: with a delta of 0 even a request to announce must have no effect.
    // The loop also passes the maximum-life item, which is why player_max_life is checked
    // afterwards.
    for (int id = 0; id < INV_ITEM_COUNT; id++)
        ASSERT_EQ(inv_add(id, 0, 1), id % 3) << id;
    EXPECT_EQ(std::memcmp(before, counts, sizeof before), 0);
    EXPECT_EQ(std::memcmp(table_before, table, sizeof table_before), 0);
    EXPECT_EQ(player_max_life, 1);
    EXPECT_EQ(popups(), 0);
    EXPECT_EQ(task_pause_bits, 0u);
}

TEST_F(InventoryTest, IdsOutsideTheTableChangeNothing)
{
    std::vector<int16_t> before(counts, counts + INV_ITEM_COUNT);
    // 255 is also the byte for an empty slot, so an id read from such a slot can reach inv_add.
    // The far values would index well outside counts if the range check came after the access.
    for (int id : {-1, 255, 256, 100000, -100000})
        EXPECT_EQ(inv_add(id, 5, 1), 0) << id;
    EXPECT_EQ(std::vector<int16_t>(counts, counts + INV_ITEM_COUNT), before);
    EXPECT_EQ(popups(), 0);
    EXPECT_EQ(inv_count(255), 0);
}

TEST_F(InventoryTest, MaximumLifeUpgradeRefillsAndStillAnnounces)
{
    player->life = 5;
    // The upgrade is spent at once, so the returned and stored counts stay 0 although it was
    // gained. The maximum goes from 1 to 2 and life is refilled to 32 per step, 2 * 32 = 64. The
    // pop-up must therefore not depend on the count having risen.
    EXPECT_EQ(inv_add(ITEM_MAX_LIFE_UP, 1, 1), 0);
    EXPECT_EQ(counts[ITEM_MAX_LIFE_UP], 0);
    EXPECT_EQ(player_max_life, 2);
    EXPECT_EQ(player->life, 64);
    EXPECT_EQ(popups(), 1);
    // A dead player stays dead.
    player->life = 0;
    // The maximum still rises, from 2 to 3, but the refill to 96 is withheld while life is 0.
    inv_add(ITEM_MAX_LIFE_UP, 1, 0);
    EXPECT_EQ(player_max_life, 3);
    EXPECT_EQ(player->life, 0);
    // The save keeps the maximum in a byte: at 255 an upgrade only refills.
    player_max_life = 255;
    player->life = 5;
    // One more step would make 256, which a byte stores as 0. The refill still happens, to 32 *
    // 255 = 8160.
    inv_add(ITEM_MAX_LIFE_UP, 1, 0);
    EXPECT_EQ(player_max_life, 255);
    EXPECT_EQ(player->life, 32 * 255);
}

TEST_F(InventoryTest, AGainAnnouncesItselfUnlessSilenced)
{
    // This first gain opens the only pop-up of the test. The later checks for 1 therefore mean
    // that nothing was added to it.
    inv_add(22, 1, 1);
    EXPECT_EQ(popups(), 1);
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, TASK_PAUSE_TRANSITION);
    EXPECT_EQ(player->work[6], 15);
    EXPECT_TRUE(flag_words[3] & INV_FW3_ITEM_ACTION);
    EXPECT_TRUE(flag_words[0] & INV_FW0_ITEM_GAINED);

    struct Silence {
        const char* label;
        int word;
        uint32_t bit;
    };
    const Silence silences[] = {{"restoring", 1, FW1_RESTORING}, {"word 1 bit 0x4000", 1, INV_FW1_NO_POPUP},
                                {"word 1 bit 0x40000", 1, INV_FW1_POPUPS_OFF}, {"word 0 bit 0x4", 0, INV_FW0_NO_POPUP}};
    for (const Silence& s : silences) {
        SCOPED_TRACE(s.label);
        // One silencing bit is set at a time and cleared again below, so each row shows that its
        // bit is enough by itself.
        flag_words[s.word] |= s.bit;
        inv_add(23, 1, 1);
        EXPECT_EQ(popups(), 1);
        flag_words[s.word] &= ~s.bit;
    }
    // No pop-up without notify, for a loss, or for ids from 105.
    inv_add(24, 1, 0);
    // Item 22 was gained at the top of the test, so this is a real loss from 1 to 0 and not a step
    // below zero.
    inv_add(22, -1, 1);
    inv_add(ITEM_COINS, 5, 1);
    EXPECT_EQ(popups(), 1);
}

TEST_F(InventoryTest, MapMarksItsFieldWhenAnnounced)
{
    cur_field = 5;
    inv_add(ITEM_MAP, 1, 1);
    EXPECT_EQ(field_map_bits, 1u << 5);
    // WORLD_NONE is no field number and must not be used as a shift count; the bit of field 5
    // (value 32) has to remain the only one.
    cur_field = WORLD_NONE;
    inv_add(ITEM_MAP, 1, 1);
    EXPECT_EQ(field_map_bits, 1u << 5) << "no field, no bit";
}

TEST_F(InventoryTest, EquippablesCountFirstPickupsAndEquipItem86)
{
    inv_add(90, 1, 0);
    inv_add(90, 1, 0);
    // Flag 745 counts first pickups: two gains of 90 raise it once, and 100 then makes it 2. Of
    // these three gains only one was counted in flag 744.
    EXPECT_EQ(game_flags[745], 1);
    inv_add(100, 1, 0);
    EXPECT_EQ(game_flags[745], 2);
    EXPECT_EQ(game_flags[744], 1);
    inv_add(86, 1, 0);
    EXPECT_EQ(equip_list[0], 86);
    // Taking 86 off the list and zeroing its count makes the next gain a first pickup again, so
    // the restoring bit is the only thing that can stop it from being equipped.
    inv_unequip(86);
    flag_words[1] |= FW1_RESTORING;
    counts[86] = 0;
    inv_add(86, 1, 0);
    EXPECT_EQ(equip_list[0], 0) << "a restored 86 is equipped by the equip list";
}

TEST_F(InventoryTest, Item25SetsItsFlagAndSpeedItemSetsTheWalk)
{
    inv_add(25, 1, 0);
    EXPECT_EQ(game_flags[845], 1);
    // The walking speed is stored in the player task, not worked out from the count, so the loss
    // has to set it back from 3.0 to 2.4 just as the gain raised it.
    inv_add(57, 1, 0);
    EXPECT_EQ(player->floats[6], 3.0f);
    EXPECT_EQ(table[69], 57);
    inv_add(57, -1, 0);
    EXPECT_EQ(player->floats[6], 2.4f);
    EXPECT_EQ(table[69], 255);
}

TEST_F(InventoryTest, MapCountReadsTheAreaFlag)
{
    struct Case {
        uint8_t field;
        int flag;
    };
    // The flag is 209 plus the field number, so field 5 reads 214 and field 18 reads 227, except
    // that the first two are swapped: field 0 reads 210 and field 1 reads 209.
    for (Case c : {Case{0, 210}, Case{1, 209}, Case{5, 214}, Case{18, 227}}) {
        SCOPED_TRACE(int(c.field));
        cur_field = c.field;
        // The stored 7 and the flag value 3 are both decoys: the answer must be 1 or 0, whether
        // the flag is set, and neither of those numbers.
        counts[ITEM_MAP] = 7;
        game_flags[c.flag] = 3;
        EXPECT_EQ(inv_count(ITEM_MAP), 1);
        game_flags[c.flag] = 0;
        EXPECT_EQ(inv_count(ITEM_MAP), 0);
    }
    // Field 19 has no area flag, so the stored count is returned unchanged.
    cur_field = 19;
    EXPECT_EQ(inv_count(ITEM_MAP), 7);
}

TEST_F(InventoryTest, CapsAmmunitionAndDigits)
{
    counts[107] = 150;
    counts[114] = 2;
    EXPECT_TRUE(inv_is_at_cap(107));
    EXPECT_FALSE(inv_is_at_cap(114));
    // Coins are never reported at their cap here, even far above the 999 at which inv_add stops;
    // item 50, which has no cap, gives the same answer.
    counts[ITEM_COINS] = 5000;
    EXPECT_FALSE(inv_is_at_cap(ITEM_COINS));
    EXPECT_FALSE(inv_is_at_cap(50));

    // The arguments are the value, an index k into the cap table and the item id to store under.
    // With k 2 the 500 is cut to 150; with k 12 there is no cap to look up, so the 9 is dropped
    // and not stored uncapped.
    inv_clamp_to_cap(500, 2, 107);
    EXPECT_EQ(counts[107], 150);
    inv_clamp_to_cap(1500, 1, ITEM_COINS);
    EXPECT_EQ(counts[ITEM_COINS], 1500) << "coins have no clamp";
    inv_clamp_to_cap(9, 12, 107);
    EXPECT_EQ(counts[107], 150) << "k past the table stores nothing";

    counts[108] = 11;
    counts[116] = 4;
    counts[19] = 1;
    // Sub-weapon 9 reads the count of 108 and 15 that of 116, while 19 is its own ammunition. Item
    // 16 uses none and gives -1, which keeps it apart from a weapon that has run out.
    EXPECT_EQ(inv_ammo_count(9), 11);
    EXPECT_EQ(inv_ammo_count(15), 4);
    EXPECT_EQ(inv_ammo_count(19), 1);
    EXPECT_EQ(inv_ammo_count(16), -1);

    // Each digit gets its own value, so the output can be read back: 304 is a 4.
    for (int d = 0; d < 10; d++)
        world_script_shorts[d] = uint16_t(300 + d);
    // The sign is dropped and only the lowest digits are kept, so -1234567 in four places becomes
    // 4567. A shorter number is padded with zeros: 7 in three places becomes 007.
    const uint16_t* digits = inv_format_digits(4, -1234567);
    EXPECT_EQ(std::vector<uint16_t>(digits, digits + 4), (std::vector<uint16_t>{304, 305, 306, 307}));
    digits = inv_format_digits(3, 7);
    EXPECT_EQ(std::vector<uint16_t>(digits, digits + 3), (std::vector<uint16_t>{300, 300, 307}));
    // INT32_MIN has no positive counterpart in 32 bits, so a plain negation would overflow. Its
    // magnitude 2147483648 ends in 48.
    digits = inv_format_digits(2, INT32_MIN);
    EXPECT_EQ(std::vector<uint16_t>(digits, digits + 2), (std::vector<uint16_t>{304, 308}));
}

TEST_F(InventoryTest, ResetColumnAndEquipmentCount)
{
    // Filling the table with 7, which is none of the expected values, proves that each checked
    // byte was really written by the reset.
    std::memset(table, 7, sizeof table);
    inv_reset_equipment();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[5], 0);
    EXPECT_EQ(table[27], 255);
    EXPECT_EQ(table[20], 0);
    EXPECT_EQ(table[44], 255);
    EXPECT_EQ(table[47], 35);
    EXPECT_EQ(table[81], 255);
    // The count goes by filled slots, not by owned items. Bytes 5 and 20 also hold 0 after the
    // reset but do not add to it.
    EXPECT_EQ(inv_count_equipment(), 2) << "slot 0 holds weapon 0 and slot 47 item 35";
    inv_add(3, 1, 0);
    inv_add(60, 1, 0);
    inv_add(84, 1, 0);
    EXPECT_EQ(inv_count_equipment(), 5);
}

TEST_F(InventoryTest, ExperienceFillsTheGaugeOnlyWhenPassed)
{
    // The gauge holds 32 per step of maximum life, here 64, the same figure as full life.
    player_max_life = 2;
    player->life = 10;
    player_add_exp(64);
    EXPECT_EQ(player_exp, 64) << "exactly full does not refill";
    EXPECT_EQ(player->life, 10);
    // 64 + 5 = 69 passes the gauge, so 64 is taken off, 5 remain and life is refilled.
    player_add_exp(5);
    EXPECT_EQ(player_exp, 5);
    EXPECT_EQ(player->life, 64);
    EXPECT_TRUE(flag_words[3] & INV_FW3_LEVEL_UP);
    counts[56] = 1;
    // Doubled, the 3 become 6, and 5 + 6 = 11.
    player_add_exp(3);
    EXPECT_EQ(player_exp, 11) << "item 56 doubles";

    player->life = 60;
    EXPECT_EQ(player_add_life(10), 64);
    EXPECT_EQ(player_add_life(-100), -36) << "no lower bound";
}

}  // namespace
