// Game flags: every operation code on a table of cases, the out-of-range flag
// numbers of outside data, the flag words with their 28-bit mask, and the
// placement condition and action tests.
#include <cstdint>

#include <gtest/gtest.h>

#include <vector>

#include "data/mapfile.h"
#include "world/scriptdata.h"
#include "data/text.h"
#include "support/frame_stepper.h"
#include "support/text_writer.h"
#include "world/flags.h"
#include "world/slot.h"

namespace {

// Drives flag_op, flag_word_op and the placement tests directly against the global tables
// game_flags and flag_words. Those tables outlive a single test, so the fixture resets them on
// both sides of each one. Placement tests hang hand-built conditions and actions on a task through
// its slot, and the answers then depend on what the flags hold at that moment. The message tests
// at the end use a fixture with a text table and a message log as well, because flag_op also logs
// a message when it finds a flag holding 1.
struct FlagsTest : ::testing::Test {
    void SetUp() override { flags_reset(); }
    void TearDown() override { flags_reset(); }
};

// The flag holds `before`, flag_op is given `value` as its operand, and must answer `result` and
// leave `after` in the flag.
struct OpCase {
    int32_t code;
    uint8_t before, value;
    uint8_t result, after;
};

TEST_F(FlagsTest, EveryOperationCodeChangesAndAnswersAsItsRowSays)
{
    // Codes 7 and 8 answer the old value, while 9 and 10 answer 0 whatever they store. Results are
    // clamped to a byte: 3 - 5 leaves 0, and 20 * 13 = 260 leaves 255. Dividing 17 by 5 leaves 3,
    // and dividing by 0 leaves the 17 alone. Codes 25 and up, like -1, answer 0 and change
    // nothing.
    const OpCase cases[] = {
        {1, 9, 42, 0, 42},     {2, 77, 3, 77, 77},    {3, 200, 5, 0, 0},      {4, 0xF0, 0x3C, 0x30, 0x30},
        {5, 0xF0, 0x0F, 0xFF, 0xFF}, {6, 0xFF, 0x0F, 0xF0, 0xF0},
        {7, 250, 10, 250, 255},  // saturates at 255, answers the old value
        {7, 3, 4, 3, 7},         {8, 3, 5, 3, 0},       {8, 9, 4, 9, 5},
        {9, 20, 13, 0, 255},     {9, 6, 7, 0, 42},      {10, 17, 5, 0, 3},      {10, 17, 0, 0, 17},
        {11, 4, 4, 1, 4},        {11, 4, 5, 0, 4},      {12, 5, 5, 1, 5},       {12, 6, 5, 0, 6},
        {13, 5, 5, 1, 5},        {13, 4, 5, 0, 4},      {14, 4, 5, 1, 4},       {14, 5, 5, 0, 5},
        {15, 5, 5, 0, 5},        {15, 6, 5, 1, 6},      {16, 4, 5, 1, 4},       {16, 5, 5, 0, 5},
        {17, 0x12, 0x02, 1, 0x12}, {17, 0x12, 0x01, 0, 0x12}, {18, 0, 0, 0, 0}, {18, 0, 1, 1, 0},
        {19, 7, 7, 0, 7},        {19, 7, 3, 1, 7},      {20, 0, 0, 1, 0},       {20, 7, 3, 1, 7},
        {21, 0x12, 0x01, 1, 0x12}, {21, 0x12, 0x02, 0, 0x12}, {22, 0, 0, 1, 0}, {22, 1, 0, 0, 1},
        {23, 0, 0, 1, 0},        {23, 7, 3, 1, 7},      {24, 0, 9, 0, 0},       {24, 2, 0, 1, 2},
        {25, 5, 5, 0, 5},        {26, 5, 5, 0, 5},      {27, 5, 1, 0, 5},       {28, 5, 1, 0, 5},
        {29, 5, 1, 0, 5},        {30, 5, 9, 0, 5},      {-1, 5, 9, 0, 5},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " flag " << int(c.before) << " value "
                                          << int(c.value));
        // The flag and both neighbours are written afresh for each row, so no row depends on the
        // one before. The neighbours hold different values, so a write one place off on either
        // side shows up.
        game_flags[300] = c.before;
        game_flags[299] = 0x55;
        game_flags[301] = 0x66;
        EXPECT_EQ(flag_op(c.value, c.code, 300), c.result);
        EXPECT_EQ(game_flags[300], c.after);
        EXPECT_EQ(game_flags[299], 0x55) << "only the named flag changes";
        EXPECT_EQ(game_flags[301], 0x66);
    }
}

TEST_F(FlagsTest, CodeZeroClearsEveryFlag)
{
    // The `| 1` keeps every starting value nonzero even where the index wraps in a byte: flag 256
    // starts at 1, not 0. A zero found later can then only come from the clear.
    for (int i = 0; i < FLAG_COUNT; i++)
        game_flags[i] = uint8_t(i | 1);
    // The value 9 and the flag number 17 play no part in the result; this code clears the whole
    // table.
    EXPECT_EQ(flag_op(9, FLAG_OP_CLEAR_ALL, 17), 0);
    for (int i = 0; i < FLAG_COUNT; i++)
        ASSERT_EQ(game_flags[i], 0) << i;
}

TEST_F(FlagsTest, FlagNumbersPastTheTableAreIgnored)
{
    // The fill equals the operand passed below, so an equality test that read any real flag would
    // answer 1 instead of 0.
    for (int i = 0; i < FLAG_COUNT; i++)
        game_flags[i] = 3;
    for (uint16_t flag : {uint16_t(4096), uint16_t(4097), uint16_t(0xFFFF)}) {
        // The range check comes before the code is looked at: even code 0 clears nothing here, and
        // code 20, which passes for any real flag, answers 0.
        for (int32_t code : {0, 1, 2, 7, 11, 14, 20, 23, 24}) {
            SCOPED_TRACE(::testing::Message() << "flag " << flag << " code " << code);
            EXPECT_EQ(flag_op(3, code, flag), 0);
        }
    }
    for (int i = 0; i < FLAG_COUNT; i++)
        ASSERT_EQ(game_flags[i], 3) << i;
}

TEST_F(FlagsTest, FlagWordsHoldTwentyEightBitsEach)
{
    // The top four bits choose the word and the low 28 are the mask, so 0x10020000 means word 1,
    // mask 0x20000.
    EXPECT_EQ(flag_word_op(0x10020000, FLAG_WORD_SET), 0u);
    EXPECT_EQ(flag_words[1], 0x20000u) << "bit 17 of word 1 only";
    for (int w = 0; w < FLAG_WORD_COUNT; w++)
        EXPECT_EQ(flag_words[w], w == 1 ? 0x20000u : 0u) << w;
    // The test answers the matching bits themselves, not 1, so callers must compare with zero.
    EXPECT_EQ(flag_word_op(0x10020000, FLAG_WORD_TEST), 0x20000u);
    EXPECT_EQ(flag_word_op(0x10000001, FLAG_WORD_TEST), 0u);

    // The word number never reaches the word: setting every bit leaves the top four clear.
    flag_word_op(0xFFFFFFFF, FLAG_WORD_SET);
    EXPECT_EQ(flag_words[15], 0x0FFFFFFFu);
    EXPECT_EQ(flag_word_op(0xF0000003, FLAG_WORD_TEST), 3u);
    EXPECT_EQ(flag_word_op(0xF0000003, FLAG_WORD_CLEAR), 0u);
    EXPECT_EQ(flag_words[15], 0x0FFFFFFCu);
    // A clear also drops bits that other code wrote above the 28.
    flag_words[2] = 0xF0000005;
    // Word 2 with mask 1: 0xF0000005 loses bit 0 and its top four bits, which leaves 4.
    flag_word_op(0x20000001, FLAG_WORD_CLEAR);
    EXPECT_EQ(flag_words[2], 0x4u);
    // Other operations do nothing.
    EXPECT_EQ(flag_word_op(0x20000004, 3), 0u);
    EXPECT_EQ(flag_words[2], 0x4u);
}

// A task whose slot names a placement with the given actions.
struct PlacedTask {
    // The constructor links task to slot to placement to ops by address inside this same object,
    // so a copy would still point into the original.
    PlacementFlagOp ops[6] = {};
    Placement placement = {};
    ObjectSlot slot = {};
    Task task = {};

    explicit PlacedTask(int actions)
    {
        // Action i sets flag 400 + i to 10 + i. No value is 0, so after a reset no action looks
        // already done.
        for (int i = 0; i < 6; i++)
            ops[i] = PlacementFlagOp{uint16_t(400 + i), FLAG_OP_SET, uint8_t(10 + i)};
        placement.action_count = uint8_t(actions);
        placement.actions = actions ? ops : nullptr;
        slot.placement = &placement;
        task.slot = &slot;
    }
    // Writes the flag directly. An action counts as done because its flag holds the action's
    // value, not because anything recorded that it ran.
    void apply(int i) { game_flags[ops[i].flag] = ops[i].value; }
};

TEST_F(FlagsTest, ActionsDoneLooksAtTheFirstAndFromFourActionsTheFourth)
{
    // A task without a slot counts as done, but a placement without actions does not; the two
    // empty cases answer opposite ways.
    Task loose = {};
    EXPECT_TRUE(flag_action_done_first(&loose)) << "no slot";
    EXPECT_TRUE(flag_actions_done(&loose));
    PlacedTask none(0);
    EXPECT_FALSE(flag_action_done_first(&none.task)) << "no actions";
    EXPECT_FALSE(flag_actions_done(&none.task));

    PlacedTask three(3);
    EXPECT_FALSE(flag_actions_done(&three.task));
    three.apply(0);
    EXPECT_TRUE(flag_action_done_first(&three.task));
    EXPECT_TRUE(flag_actions_done(&three.task)) << "three actions: only the first counts";

    flags_reset();
    PlacedTask five(5);
    // Only actions 0 and 3 are ever applied to this task, so the final true answer shows that the
    // others are not looked at.
    five.apply(0);
    EXPECT_TRUE(flag_action_done_first(&five.task));
    EXPECT_FALSE(flag_actions_done(&five.task)) << "the fourth is not applied yet";
    five.apply(3);
    EXPECT_TRUE(flag_actions_done(&five.task));
    // Nothing is latched: once the first flag loses its value, the answer goes back to false.
    game_flags[five.ops[0].flag] = 0;
    EXPECT_FALSE(flag_actions_done(&five.task));
}

TEST_F(FlagsTest, ConditionsStopAtTheFirstThatFails)
{
    PlacementFlagOp conds[] = {
        {500, FLAG_OP_EQ, 1},
        {501, FLAG_OP_ADD, 1},  // a write code changes the flag every time it is evaluated
        {502, FLAG_OP_NE, 0},
    };
    Placement p = {};
    p.cond_count = 3;
    p.conds = conds;
    ObjectSlot slot = {};
    slot.placement = &p;
    Task t = {};
    t.slot = &slot;

    EXPECT_FALSE(flag_run_conditions(&t));
    EXPECT_EQ(game_flags[501], 0) << "evaluation stopped at the first condition";
    // With flag 500 passing, each call reaches the add. The first answers the old 0 and fails, yet
    // still raises flag 501 to 1; the second answers 1 and goes on to the third condition.
    game_flags[500] = 1;
    EXPECT_FALSE(flag_run_conditions(&t)) << "the add answers the old value 0";
    EXPECT_EQ(game_flags[501], 1);
    EXPECT_FALSE(flag_run_conditions(&t)) << "flag 502 is still 0";
    EXPECT_EQ(game_flags[501], 2);
    game_flags[502] = 4;
    EXPECT_TRUE(flag_run_conditions(&t));

    Task loose = {};
    EXPECT_TRUE(flag_run_conditions(&loose)) << "no slot";
    slot.placement = nullptr;
    EXPECT_TRUE(flag_run_conditions(&t)) << "no placement";
    // The count alone decides: conds still points at the array, but none of it is evaluated.
    p.cond_count = 0;
    slot.placement = &p;
    EXPECT_TRUE(flag_run_conditions(&t)) << "no conditions";
    EXPECT_TRUE(flag_conditions_hold(0, nullptr));
}

// Text 6 names the messages of flags 300 and 301 (its last line is not searched).
struct FlagMessagesTest : ::testing::Test {
    // A fixture member, so the words the text table was indexed from stay allocated for the whole
    // test.
    std::vector<uint16_t> image;

    void SetUp() override
    {
        runtime_fresh();
        flags_reset();
        // Seven texts, so that index 6 exists.
        std::vector<TextCodes> texts(7);
        // Each line pairs a flag number with its message number: flag 300 has message 41, flag 301
        // has 42.
        texts[6] = text_join_lines({text_number_list({300, 41}), text_number_list({301, 42}), text_number_list({0})});
        std::vector<uint8_t> bytes = text_table_bytes(texts);
        // Joins byte pairs high byte first: 0x01, 0x2C becomes 0x012C, which is 300.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            image.push_back(uint16_t(bytes[i] << 8 | bytes[i + 1]));
        TextTable t{};
        ASSERT_TRUE(text_index_entries(image.data(), uint32_t(image.size() * 2), &t.count, &t.entries, "test"));
        text_base_table = t;
        scriptdata_log_alloc();
    }
    void TearDown() override
    {
        text_reset();
        scriptdata_reset();
        flags_reset();
        runtime_teardown();
    }
};

TEST_F(FlagMessagesTest, AFlagThatComesToHoldOneLogsItsMessageOnce)
{
    flag_op(2, FLAG_OP_SET, 300);
    EXPECT_EQ(message_log_count, 0) << "2 is not 1";
    // 2 - 1 leaves 1. The operation answers the old value, so it is the flag's new content that
    // triggers the message.
    flag_op(1, FLAG_OP_SUB, 300);
    ASSERT_EQ(message_log_count, 1);
    EXPECT_EQ(message_log_ids[0], 41);
    flag_op(0, FLAG_OP_READ, 300);
    flag_op(1, FLAG_OP_EQ, 300);
    flag_op(9, 30, 300);
    EXPECT_EQ(message_log_count, 1) << "reading it again adds nothing";

    flag_words[1] = FW1_RESTORING;
    flag_op(1, FLAG_OP_SET, 301);
    EXPECT_EQ(message_log_count, 1) << "a saved game being restored logs nothing";
    flag_words[1] = 0;
    // Flag 301 already holds 1 from the silent set above, so the message was only held back: the
    // first operation after the restore logs it.
    flag_op(0, FLAG_OP_TRUE, 301);
    ASSERT_EQ(message_log_count, 2) << "even a test that always passes reads the flag";
    EXPECT_EQ(message_log_ids[1], 42);
}

}  // namespace
