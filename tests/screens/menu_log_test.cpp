// Page 2 of the in-game menu, the message log: the cursor and the scroll with
// their sounds, opening a message, and the rows, scroll bar and open text drawn.
#include <algorithm>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "screens/menu_log.h"
#include "screens/menu_pages.h"
#include "screens/menu_page_bench.h"
#include "world/scriptdata.h"

namespace {

constexpr uint8_t ITEM_LOG = 86;
constexpr int FIRST_MESSAGE = 20;  // text ids of the messages; line 0 the title A, B, ...
constexpr int FIRST_FLAG = 300;

struct MenuLogTest : MenuPageTest {
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // Text 6: message 20 + i has flag 300 + i and is line i; the last line is not searched.
        std::vector<TextCodes> six;
        for (int i = 0; i < 9; i++)
            six.push_back(text_number_list({uint16_t(FIRST_FLAG + i), uint16_t(FIRST_MESSAGE + i)}));
        six.push_back({});
        set_text(6, text_join_lines(six));
        for (int i = 0; i < 10; i++)
            set_text(size_t(FIRST_MESSAGE + i), text_join_lines({text_ascii_codes(std::string(1, char('A' + i))),
                                                                   text_ascii_codes(std::string(1, char('a' + i)))}));
        scriptdata_log_alloc();
        equip({ITEM_LOG});
    }
    // Messages 0..n-1 logged in that order, each at its own time, each flag 1.
    void log(int n)
    {
        for (int i = 0; i < n; i++) {
            play_time_ms = 1000 * (i + 1);
            game_flags[FIRST_FLAG + i] = 1;
            scriptdata_log_message(FIRST_MESSAGE + i);
        }
    }
};

struct MoveCase {
    const char* what;
    int logged;
    std::vector<int> keys;
    int row, scroll, moves;  // after the keys; the cursor sounds they made
};

TEST_F(MenuLogTest, UpAndDownMoveTheRowThenScrollWithTheirSounds)
{
    const MoveCase cases[] = {
        {"up at the top is silent", 8, {ACTION_UP}, 0, 0, 0},
        {"down to the last row", 8, {ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN}, 4, 0, 4},
        {"down past row 4 scrolls while more lie below",
         8, {ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN},
         4, 3, 7},
        {"up at row 0 scrolls back", 8,
         {ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_DOWN, ACTION_UP, ACTION_UP,
          ACTION_UP, ACTION_UP, ACTION_UP},
         0, 1, 11},
        {"three messages: down from row 2 stays, silent", 3, {ACTION_DOWN, ACTION_DOWN, ACTION_DOWN}, 2, 0, 2},
        {"empty: up goes to 0 silently", 0, {ACTION_UP}, 0, 0, 0},
        {"empty: down stays at -1", 0, {ACTION_DOWN}, -1, 0, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        scriptdata_log_alloc();
        log(c.logged);
        Task* m = open_page(MENU_PAGE_LOG);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ints[MENU_LOG_INT_COUNT], c.logged);
        EXPECT_EQ(m->ints[MENU_LOG_INT_ROW], c.logged ? 0 : -1);
        const size_t before = sounds_now();
        for (int key : c.keys)
            press(key);
        EXPECT_EQ(m->ints[MENU_LOG_INT_ROW], c.row);
        EXPECT_EQ(m->ints[MENU_LOG_INT_SCROLL], c.scroll);
        const std::vector<int> heard = sounds_since(before);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), PAGE_SOUND_MOVE), c.moves);
        EXPECT_EQ(heard.size(), size_t(c.moves));
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
    }
}

TEST_F(MenuLogTest, ConfirmOpensTheMessageUnderTheCursorAndMarksItRead)
{
    log(8);
    Task* m = open_page(MENU_PAGE_LOG);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ints[MENU_LOG_INT_OPEN], -1);
    // Row 1 of the list scrolled by 3: the fifth newest of eight.
    for (int i = 0; i < 7; i++)
        press(ACTION_DOWN);
    for (int i = 0; i < 3; i++)
        press(ACTION_UP);
    ASSERT_EQ(m->ints[MENU_LOG_INT_ROW], 1);
    ASSERT_EQ(m->ints[MENU_LOG_INT_SCROLL], 3);
    const size_t before = sounds_now();
    press(ACTION_CONFIRM);
    const int k = 8 - 1 - 3 - 1;
    EXPECT_EQ(m->ints[MENU_LOG_INT_OPEN], FIRST_MESSAGE + k);
    EXPECT_EQ(game_flags[FIRST_FLAG + k], 2);
    EXPECT_EQ(game_flags[FIRST_FLAG + k + 1], 1);
    EXPECT_EQ(sounds_since(before), std::vector<int>{PAGE_SOUND_CONFIRM});
    EXPECT_NE(menu(), nullptr);
    EXPECT_TRUE(flag_words[0] & MENU_FW0_OPEN);
}

TEST_F(MenuLogTest, ConfirmOnAnEmptyLogDoesNothingAndCancelCloses)
{
    Task* m = open_page(MENU_PAGE_LOG);
    ASSERT_NE(m, nullptr);
    const size_t before = sounds_now();
    press(ACTION_CONFIRM);
    EXPECT_EQ(m->ints[MENU_LOG_INT_OPEN], -1);
    EXPECT_TRUE(sounds_since(before).empty());
    press(ACTION_CANCEL);
    EXPECT_FALSE(flag_words[0] & MENU_FW0_OPEN);
}

TEST_F(MenuLogTest, RowsShowTheNewestFirstWithIconNumberTitleAndTime)
{
    log(3);
    game_flags[FIRST_FLAG + 1] = 0;  // message B: its row stays empty but keeps its place
    game_flags[FIRST_FLAG + 0] = 2;  // message A: read
    // A message outside text 6 has no number; logged at 1 h 2 min 5.4 s.
    play_time_ms = 3725400;
    scriptdata_log_message(FIRST_MESSAGE + 9);
    Task* m = open_page(MENU_PAGE_LOG);
    ASSERT_NE(m, nullptr);
    step();
    // Newest first: J (no number, its time), C (line 2, 3 s), B hidden, A (line 0, 1 s).
    EXPECT_EQ(text_in(PLAIN), "J01:02:05" "02C00:00:03" "00A00:00:01");
    EXPECT_EQ(text_in(PAGE_TITLE_COLOUR), "L");
    DrawnGlyph g{};
    ASSERT_TRUE(glyph_at('J', &g));
    EXPECT_FLOAT_EQ(g.y, 75.0f);
    ASSERT_TRUE(glyph_at('A', &g));
    EXPECT_FLOAT_EQ(g.y, 75.0f + 60.0f);
    // Icons: new for C, read for A and for J (a message without a flag), none for B.
    const std::vector<Quad> fresh = cells_at(846, 526), read = cells_at(822, 526);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_FLOAT_EQ(fresh[0].y, 96.0f);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FLOAT_EQ(read[0].y, 76.0f);
    EXPECT_FLOAT_EQ(read[1].y, 136.0f);
    EXPECT_EQ(cells_at(600, 82).size(), 9u) << "three separators on each drawn row";
    // Four messages: no scroll bar; the cursor bar on row 0.
    EXPECT_TRUE(cells_at(20, 182).empty());
    ASSERT_EQ(cells_at(600, 100).size(), 1u);
    EXPECT_FLOAT_EQ(cells_at(600, 100)[0].y, 74.0f);

    // The open message's text under the list.
    press(ACTION_CONFIRM);
    step();
    ASSERT_TRUE(glyph_at('j', &g));
    EXPECT_FLOAT_EQ(g.x, 20.0f);
    EXPECT_FLOAT_EQ(g.y, 182.0f);
}

TEST_F(MenuLogTest, TheScrollBarComesAboveFiveAndItsThumbFollowsTheScroll)
{
    struct Case {
        int logged, downs;
        int bars;
        float thumb;
    };
    const Case cases[] = {{5, 0, 0, 0.0f}, {6, 0, 1, 74.0f}, {6, 5, 1, 144.0f}, {8, 6, 1, 74.0f + 70.0f * 2 / 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged * 10 + c.downs);
        scriptdata_log_alloc();
        log(c.logged);
        Task* m = open_page(MENU_PAGE_LOG);
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < c.downs; i++)
            press(ACTION_DOWN);
        step();
        const std::vector<Quad> thumb = cells_at(20, 182);
        ASSERT_EQ(int(thumb.size()), c.bars);
        if (c.bars) {
            EXPECT_NEAR(thumb[0].y, c.thumb, 0.05f);
            EXPECT_EQ(cells_at(20, 130).size(), 1u);
        }
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
    }
}

TEST_F(MenuLogTest, AnEmptyLogDrawsNoCursorBar)
{
    Task* m = open_page(MENU_PAGE_LOG);
    ASSERT_NE(m, nullptr);
    step();
    EXPECT_TRUE(cells_at(600, 100).empty());
    EXPECT_EQ(cells_at(780, 520).size(), 2u) << "the frame's corners";
    EXPECT_EQ(text_in(PAGE_TITLE_COLOUR), "L");
}

}  // namespace
