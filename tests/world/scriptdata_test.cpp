// Script data: number lists, the flag messages of text 6 and the message log with
// its capacity and notice, two-way switches and the four shopkeeper rules with a
// seeded random sequence.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/text_env.h"

namespace {

// Character codes start at 256, so this is 256 + 65 = 321. It serves as a code that does not open
// a number list.
constexpr uint16_t A = 256 + 'A';
constexpr int NOTICE_ITEM = 86;

// Shortens the tables below. A number list is the code 78, a count and then the values, as the
// NumberLists cases spell out.
TextCodes numbers(std::vector<uint16_t> v)
{
    return text_number_list(v);
}

// Loads sixteen small texts that refer to each other by number. Rows of text 0 name the switch
// texts 7 to 9, and text 10 names the four shop rule texts 11 to 14, in the order they are tried.
struct ScriptTest : TextTest {
    uint8_t equipment[EQUIPMENT_TABLE_SIZE] = {};

    void SetUp() override
    {
        TextTest::SetUp();
        std::vector<TextCodes> texts(16);
        texts[0] = text_join_lines({numbers({7}), numbers({8}), numbers({9}), text_ascii_codes("A")});
        // Text 6: the last line is not searched.
        texts[6] = text_join_lines({numbers({300, 41}), numbers({301, 42}), numbers({302, 43}), numbers({303, 44})});
        texts[7] = numbers({300, 5, 6});
        texts[8] = numbers({301});
        texts[9] = numbers({302, 5});
        texts[10] = numbers({11, 12, 13, 14});
        // Flag rule rows hold flag, wanted value, message and parameter. Text 12 holds key item,
        // once-only flag, message and parameter; text 13 holds lowest and highest progress,
        // message and parameter; text 14 holds just message and parameter.
        texts[11] = text_join_lines({numbers({310, 1, 101, 1001}), numbers({311, 0, 102, 1002})});
        texts[12] = text_join_lines({numbers({25, 320, 103, 1003}), numbers({26, 321, 104, 1004})});
        texts[13] = text_join_lines({numbers({0, 2, 105, 1005}), numbers({3, 9, 106, 1006})});
        texts[14] = text_join_lines({numbers({201, 2001}), numbers({202, 2002}), numbers({203, 2003})});
        texts[15] = text_join_lines({numbers({310, 1, 101, 1001}), text_ascii_codes("no list")});
        use_base(texts);
        // Has to follow use_base, because the log's capacity is the line count of text 6, here 4.
        scriptdata_log_alloc();
        // 255 marks an empty equipment slot, so no key item matches until a test puts one in.
        std::fill(std::begin(equipment), std::end(equipment), uint8_t(255));
        equipment_table = equipment;
    }
    static int tasks_on_list(int16_t list)
    {
        int n = 0;
        for (int16_t i = 0; i < task_capacity; i++)
            n += task_pool[i].active && task_pool[i].list == list;
        return n;
    }
};

// Positions count from 1, so 0 finds nothing. A list must begin the line, and a position has to
// lie within both the stated count and the codes present. On failure the output becomes 0, which
// is why value starts at 99.
TEST_F(ScriptTest, NumberLists)
{
    struct Case {
        TextCodes codes;
        int32_t v;
        bool found;
        uint16_t value;
    };
    const Case cases[] = {
        {{78, 3, 10, 20, 30}, 2, true, 20},  {{78, 3, 10, 20, 30}, 1, true, 10},
        {{78, 3, 10, 20, 30}, 3, true, 30},  {{78, 3, 10, 20, 30}, 4, false, 0},
        {{78, 3, 10, 20, 30}, 0, false, 0},  {{A, 78, 1, 5}, 1, false, 0},
        {{78, 5, 1, 2}, 2, true, 2},         {{78, 5, 1, 2}, 3, false, 0},  // the count claims more than the line
        {{}, 1, false, 0},
    };
    for (const Case& c : cases) {
        const TextLine line{c.codes.empty() ? nullptr : c.codes.data(), int32_t(c.codes.size()), 0};
        uint16_t value = 99;
        EXPECT_EQ(scriptdata_get_number(&line, c.v, &value), c.found) << "v " << c.v;
        EXPECT_EQ(value, c.value) << "v " << c.v;
    }
    uint16_t value = 99;
    EXPECT_FALSE(scriptdata_get_number(nullptr, 1, &value));
    EXPECT_EQ(value, 0);
}

TEST_F(ScriptTest, FlagMessagesComeFromTheActiveTable)
{
    EXPECT_EQ(scriptdata_message_for_flag(301), 42);
    EXPECT_EQ(scriptdata_message_for_flag(303), 0) << "the last line is not searched";
    EXPECT_EQ(scriptdata_message_for_flag(999), 0);
    EXPECT_EQ(scriptdata_flag_for_message(43), 302);
    EXPECT_EQ(scriptdata_flag_for_message(44), SCRIPT_FLAG_NONE);

    std::vector<TextCodes> pack(7);
    // The empty second line is needed: the last line of text 6 is not searched, so a lone {301,
    // 77} would never be found.
    pack[6] = text_join_lines({numbers({301, 77}), {}});
    use_pack(pack);
    text_table_owner = "ex/p";
    EXPECT_EQ(scriptdata_message_for_flag(301), 77);
    // Message 42 exists only in the base table. Finding nothing shows that the active pack
    // replaces that table and is not searched in addition to it.
    EXPECT_EQ(scriptdata_flag_for_message(42), SCRIPT_FLAG_NONE);
}

TEST_F(ScriptTest, LogKeepsEachMessageOnceWithItsTimeUpToItsCapacity)
{
    ASSERT_EQ(message_log_capacity, 4) << "the line count of text 6";
    play_time_ms = 1234;
    // A new message returns the new count, 1 here, while a repeated one returns its position from
    // 0 and keeps its first time.
    EXPECT_EQ(scriptdata_log_message(42), 1);
    EXPECT_EQ(flag_words[1], 0x80000u);
    play_time_ms = 5000;
    EXPECT_EQ(scriptdata_log_message(42), 0) << "its position";
    EXPECT_EQ(scriptdata_log_message(99), 2) << "a message text 6 does not list";
    uint16_t* ids;
    int32_t *times, *lines;
    ASSERT_EQ(scriptdata_get_log(&ids, &times, &lines), 2);
    EXPECT_EQ(ids[0], 42);
    EXPECT_EQ(times[0], 1234);
    EXPECT_EQ(lines[0], 1);
    // The line is the message's row in text 6. Message 42 is in row 1; 99 is in no row, so it gets
    // -1 but is logged all the same.
    EXPECT_EQ(lines[1], -1);

    EXPECT_EQ(scriptdata_log_message(43), 3);
    EXPECT_EQ(scriptdata_log_message(44), 4);
    EXPECT_EQ(scriptdata_log_message(45), 4) << "full: nothing is written past the log";
    EXPECT_EQ(message_log_count, 4);

    scriptdata_log_clear();
    EXPECT_EQ(message_log_count, 0);
    EXPECT_EQ(message_log_ids[3], 0);
}

// Only the value 1 logs a message: flag 301 holds 2 and is returned without an entry. Bit 0x20000
// of flag_words[1] suppresses the logging but not the value read. An index past the table gives 0.
TEST_F(ScriptTest, FlagsThatHoldOneLogTheirMessagesUnlessRestoring)
{
    game_flags[300] = 1;
    game_flags[301] = 2;
    EXPECT_EQ(scriptdata_read_flag(301), 2);
    EXPECT_EQ(message_log_count, 0);
    flag_words[1] = 0x20000;
    EXPECT_EQ(scriptdata_read_flag(300), 1);
    EXPECT_EQ(message_log_count, 0) << "restoring a saved game";
    flag_words[1] = 0;
    EXPECT_EQ(scriptdata_read_flag(300), 1);
    EXPECT_EQ(message_log_count, 1);
    EXPECT_EQ(scriptdata_read_flag(5000), 0) << "past the table";
}

TEST_F(ScriptTest, NoticeShowsWhileTheItemIsWorn)
{
    // Worn flags are counted from the first equipment item, so the item number has to be reduced
    // by EQUIP_FIRST_ITEM.
    equip_flags[NOTICE_ITEM - EQUIP_FIRST_ITEM] = 1;
    scriptdata_log_message(41);
    EXPECT_EQ(tasks_on_list(3), 1) << "a logged message brings the notice";
    scriptdata_log_message(99);
    EXPECT_EQ(tasks_on_list(3), 1) << "not for a message text 6 does not list";

    struct Case {
        const char* label;
        uint8_t worn, byte, flag;
        int notices;
    };
    const Case cases[] = {
        {"a logged message whose flag holds 1", 1, 0, 1, 1},
        {"shown already", 1, 1, 1, 0},
        {"item not worn", 0, 0, 1, 0},
        {"flag no longer 1", 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the notice of the previous case, so the count on list 3 belongs to this case
        // alone. The log keeps its two entries, 41 and 99, and flag 300 is the one that stands for
        // 41.
        task_clear_all();
        equip_flags[NOTICE_ITEM - EQUIP_FIRST_ITEM] = c.worn;
        scriptdata_notice_byte = c.byte;
        game_flags[300] = c.flag;
        scriptdata_log_notice();
        EXPECT_EQ(tasks_on_list(3), c.notices);
        // Showing the notice sets the byte to 1, and a byte of 1 blocks the next one. When nothing
        // is shown the byte keeps its value.
        EXPECT_EQ(scriptdata_notice_byte, c.notices ? 1 : c.byte);
        EXPECT_EQ(message_log_count, 2) << "nothing new";
    }
}

// A row of text 0 names a text holding flag, on value and off value. Row 0 leads to text 7, {300,
// 5, 6}, which gives 5 while flag 300 is set and 6 while it is clear.
TEST_F(ScriptTest, TwoWaySwitches)
{
    struct Case {
        const char* label;
        int32_t row;
        uint8_t flag300, flag301;
        int32_t value;
    };
    const Case cases[] = {
        {"set", 0, 1, 0, 5},
        {"clear", 0, 0, 0, 6},
        {"no on value: the flag number itself", 1, 0, 0, 301},
        {"no on value, whatever the flag holds", 1, 0, 1, 301},
        {"clear without an off value", 2, 0, 0, 0},
        {"a row that is no number list", 3, 1, 0, 0},
        {"no such row", 9, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        game_flags[300] = c.flag300;
        game_flags[301] = c.flag301;
        EXPECT_EQ(scriptdata_value_by_flag(c.row), c.value);
    }
    // The single entry also shows that a switch without an on value does not read its flag: flag
    // 301 held 1 in one case, and reading it would have logged message 42.
    EXPECT_EQ(message_log_count, 1) << "flag 300 read while it held 1";
    EXPECT_EQ(message_log_ids[0], 41);
}

TEST_F(ScriptTest, ShopRulesInTheirOrder)
{
    // Gathers the result and both outputs of a pick, so that one comparison checks all three.
    struct Pick {
        bool picked;
        int32_t message, param;
        bool operator==(const Pick& o) const
        {
            return picked == o.picked && message == o.message && param == o.param;
        }
    };
    auto pick = [](int32_t text) {
        Pick p{};
        p.picked = scriptdata_pick_message(text, &p.message, &p.param);
        return p;
    };

    // Flag 311 is still 0 and matches the second row as well, so this also shows that the first
    // matching row wins.
    game_flags[310] = 1;
    EXPECT_EQ(pick(10), (Pick{true, 101, 1001})) << "the flag rule";

    game_flags[310] = 0;
    // The second row wants flag 311 to be 0, so setting it to 1 silences the flag rule. Item 25
    // and progress 5, which lies within 3 to 9, then both match, and the key rule comes first.
    game_flags[311] = 1;
    equipment[EQUIP_SLOT_USE_ITEM] = 25;
    game_flags[123] = 5;
    EXPECT_EQ(pick(10), (Pick{true, 103, 1003})) << "the key rule";
    EXPECT_EQ(game_flags[320], 1) << "once";
    EXPECT_EQ(pick(10), (Pick{true, 106, 1006})) << "then the range rule";

    // Key 255 picks nothing; with the progress flag out of every range the random
    // rule decides, on a pinned sequence.
    equipment[EQUIP_SLOT_USE_ITEM] = 255;
    game_flags[321] = 0;
    // The ranges are 0 to 2 and 3 to 9, so 10 is the first value beyond both.
    game_flags[123] = 10;
    rng_state = 0;
    EXPECT_EQ(pick(10), (Pick{true, 203, 2003}));
    EXPECT_EQ(pick(10), (Pick{true, 203, 2003}));
    EXPECT_EQ(pick(10), (Pick{true, 202, 2002}));
    EXPECT_EQ(rng_state, 20347u) << "one step a pick";

    int32_t message = -1, param = -1;
    EXPECT_FALSE(scriptdata_pick_by_flag(11, &message, &param));
    EXPECT_EQ(message, 0) << "outputs are 0 when nothing is picked";
    // Numbers that cannot be read count as 0, so the row compares flag 0 with 0, matches, and
    // picks message 0. A true result therefore does not guarantee a message number.
    EXPECT_TRUE(scriptdata_pick_by_flag(15, &message, &param)) << "a line without a list reads flag 0 = 0";
    EXPECT_EQ(message, 0);
    equipment_table = nullptr;
    EXPECT_FALSE(scriptdata_pick_by_key_once(12, &message, &param)) << "no equipment table yet";
}

}  // namespace
