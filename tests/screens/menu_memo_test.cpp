// Page 3 of the in-game menu, the memo list: the scroll over 10 or 20 entries
// and its thumb, the choice strip's options, emptying an entry through the
// confirmation dialog, and an open entry's own scrolling and closing.
#include "player/progress.h"
#include "screens/dialog.h"
#include "screens/memo_list.h"
#include "screens/menu_memo.h"
#include "screens/menu_page_bench.h"

namespace {

// Drives the memo page by key presses on the bench and judges it by the menu task's work and float
// slots, the sounds played and what the last frame drew. SetUp installs the recorded text, clears
// the records and equips the memo item. Tests that need filled entries call record() before
// open_page(), which returns the task whose slots they then read. The records and the equip list
// are global, so they carry over between the passes of a loop, and each loop has to put back what
// it depends on.
constexpr uint8_t ITEM_MEMO = 89;
constexpr uint8_t ITEM_ALL_ENTRIES = 90;
constexpr int RECORDED_TEXT = 30;

struct MenuMemoTest : MenuPageTest {
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // The recorded text: a short line 0 and a line 1 longer than the page.
        std::string longer;
        for (int i = 0; i < 400; i++)
            longer += "ab ";
        set_text(RECORDED_TEXT, text_join_lines({text_ascii_codes("short"), text_ascii_codes(longer)}));
        progress_clear();
        equip({ITEM_MEMO});
    }
    void TearDown() override
    {
        progress_clear();
        MenuPageTest::TearDown();
    }
    // Files an entry that shows the given line of the recorded text. A failed ASSERT in a helper
    // leaves only the helper, so the calling test would run on with the entry unfilled.
    static void record(int entry, uint16_t line)
    {
        ASSERT_TRUE(world_set_marker_entry(entry, 0, line, RECORDED_TEXT, 1, 1, 1, false));
    }
    // Works only from the list, because cancel over an open entry closes just that entry. The
    // eight frames let the menu task go away, so that the next open_page() finds a new one.
    void close_menu()
    {
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
    }
};

struct ScrollCase {
    const char* what;
    bool all;
    int downs, ups;
    int row, scroll, moves;
    float thumb;
};

TEST_F(MenuMemoTest, TheListScrollsToItsLastSevenRowsAndTheThumbFollows)
{
    // Seven rows show at once, so ten entries scroll by at most 3 and twenty by at most 13. Eleven
    // downs on ten entries are 6 cursor moves, 3 scrolls and 2 silent presses, hence 9 moves. The
    // thumb's step is the rounded 106.7 or 24.6, but its end is exactly 394: three steps of 106.7
    // would give 394.1.
    const ScrollCase cases[] = {
        {"ten: up at the top is silent", false, 0, 1, 0, 0, 0, 74.0f},
        {"ten: one row past the cursor's last", false, 7, 0, 6, 1, 7, 74.0f + 106.7f},
        {"ten: at most 3, then silent", false, 11, 0, 6, 3, 9, 394.0f},
        {"twenty: one row past", true, 7, 0, 6, 1, 7, 74.0f + 24.6f},
        {"twenty: at most 13", true, 21, 0, 6, 13, 19, 394.0f},
        {"twenty: back up scrolls at row 0", true, 8, 7, 0, 1, 15, 74.0f + 24.6f},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.what);
        // equip() writes only the slots it is given, so the explicit 0 is what removes the second
        // item left by an earlier case.
        if (c.all)
            equip({ITEM_MEMO, ITEM_ALL_ENTRIES});
        else
            equip({ITEM_MEMO, 0});
        Task* m = open_page(MENU_PAGE_MEMO);
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->floats[MEMO_FLOAT_THUMB_Y], 74.0f);
        const size_t before = sounds_now();
        for (int i = 0; i < c.downs; i++)
            press(ACTION_DOWN);
        for (int i = 0; i < c.ups; i++)
            press(ACTION_UP);
        EXPECT_EQ(m->work[MEMO_WORK_CURSOR_ROW], c.row);
        EXPECT_EQ(m->work[MEMO_WORK_FIRST_ROW], c.scroll);
        EXPECT_FLOAT_EQ(m->floats[MEMO_FLOAT_THUMB_Y], c.thumb);
        EXPECT_EQ(int(sounds_since(before).size()), c.moves);
        close_menu();
    }
}

TEST_F(MenuMemoTest, TheOptionsSwitchOnceEachWay)
{
    Task* m = open_page(MENU_PAGE_MEMO);
    ASSERT_NE(m, nullptr);
    const size_t before = sounds_now();
    // The second press in each direction finds the strip at its end and must be silent, which
    // leaves one move sound per direction.
    for (int key : {ACTION_RIGHT, ACTION_RIGHT})
        press(key);
    EXPECT_EQ(m->work[MEMO_WORK_OPTION], 1);
    for (int key : {ACTION_LEFT, ACTION_LEFT})
        press(key);
    EXPECT_EQ(m->work[MEMO_WORK_OPTION], 0);
    EXPECT_EQ(sounds_since(before), (std::vector<int>{PAGE_SOUND_MOVE, PAGE_SOUND_MOVE}));
}

TEST_F(MenuMemoTest, AnEmptyEntryIgnoresConfirmOnEitherOption)
{
    // Entry 1 is filled while the cursor stays on entry 0, so a page that only asked whether any
    // record exists would fail here.
    record(1, 0);
    Task* m = open_page(MENU_PAGE_MEMO);
    ASSERT_NE(m, nullptr);
    for (int option : {0, 1}) {
        // Set directly rather than by key, so no move sound is made and the same open page serves
        // both options.
        m->work[MEMO_WORK_OPTION] = option;
        const size_t before = sounds_now();
        press(ACTION_CONFIRM);
        EXPECT_EQ(m->work[MENU_MEMO_WORK_OPEN], 0);
        EXPECT_EQ(m->work[MENU_MEMO_WORK_QUESTION], -1);
        EXPECT_FALSE(flag_words[2] & MENU_FW2_PAGE_HOLDS);
        EXPECT_TRUE(sounds_since(before).empty());
        EXPECT_TRUE(ObjectBench::made_by(menu_confirm_create).empty());
    }
}

TEST_F(MenuMemoTest, EmptyingAsksAndOnlyTheFirstAnswerEmpties)
{
    // This counts the passes and is not the dialog's own answer value. Pass 0 confirms the choice
    // the dialog opens with and keeps the entry; pass 1 first moves left and empties it.
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        progress_clear();
        record(0, 0);
        Task* m = open_page(MENU_PAGE_MEMO);
        ASSERT_NE(m, nullptr);
        press(ACTION_RIGHT);
        press(ACTION_CONFIRM);
        EXPECT_TRUE(flag_words[2] & MENU_FW2_PAGE_HOLDS);
        EXPECT_EQ(m->work[MENU_MEMO_WORK_QUESTION], 0);
        ASSERT_EQ(ObjectBench::made_by(menu_confirm_create).size(), 1u);
        step(6);
        EXPECT_NE(text_drawn().find('X'), std::string::npos) << "the emptying question";
        // While the question waits the page's keys and the close key are not taken.
        step_with({ACTION_DOWN, ACTION_MENU_COPY});
        EXPECT_EQ(m->work[MEMO_WORK_CURSOR_ROW], 0);
        EXPECT_TRUE(flag_words[0] & MENU_FW0_OPEN);
        step();
        if (answer == 1) {
            press(ACTION_LEFT);
        }
        step_with({ACTION_CONFIRM});
        step(6);
        step();
        // Checks both directions at once: the record must be free in pass 1 and still be there in
        // pass 0.
        EXPECT_EQ(marker_records[0].id == MARKER_FREE, answer == 1);
        EXPECT_EQ(m->work[MENU_MEMO_WORK_QUESTION], -1);
        EXPECT_EQ(m->work[MENU_MEMO_WORK_ANSWER], -1);
        EXPECT_FALSE(flag_words[2] & MENU_FW2_PAGE_HOLDS);
        close_menu();
    }
}

TEST_F(MenuMemoTest, AnOpenEntryScrollsSilentlyAndClosesBackToItsListPosition)
{
    record(8, 1);  // the long line
    record(9, 0);  // the short one
    Task* m = open_page(MENU_PAGE_MEMO);
    ASSERT_NE(m, nullptr);
    // Six presses take the cursor to row 6 and two more scroll the list, so the entry under the
    // cursor is 2 + 6 = 8, the long one.
    for (int i = 0; i < 8; i++)
        press(ACTION_DOWN);
    ASSERT_EQ(m->work[MEMO_WORK_FIRST_ROW], 2);
    ASSERT_EQ(m->work[MEMO_WORK_CURSOR_ROW], 6);
    const float thumb = m->floats[MEMO_FLOAT_THUMB_Y];
    size_t before = sounds_now();
    press(ACTION_CONFIRM);
    EXPECT_EQ(sounds_since(before), std::vector<int>{PAGE_SOUND_CONFIRM});
    EXPECT_EQ(m->work[MENU_MEMO_WORK_OPEN], 1);
    EXPECT_EQ(m->work[MEMO_WORK_OPEN_ENTRY], 8);
    // Down while the drawer reports more below, up to 0; a confirm in the same frame is not taken.
    before = sounds_now();
    step_with({ACTION_DOWN, ACTION_CONFIRM});
    step();
    EXPECT_EQ(m->work[MEMO_WORK_FIRST_LINE], 1);
    EXPECT_EQ(m->work[MENU_MEMO_WORK_OPEN], 1);
    for (int i = 0; i < 3; i++)
        press(ACTION_UP);
    EXPECT_EQ(m->work[MEMO_WORK_FIRST_LINE], 0);
    int downs = 0;
    // The limit of 100 turns a "more below" bit that never clears into a failed test instead of an
    // endless loop.
    while (downs < 100 && (m->work[MEMO_WORK_RESULT] & 0x40000000)) {
        press(ACTION_DOWN);
        downs++;
    }
    ASSERT_LT(downs, 100) << "the text ends";
    const int last = m->work[MEMO_WORK_FIRST_LINE];
    press(ACTION_DOWN);
    EXPECT_EQ(m->work[MEMO_WORK_FIRST_LINE], last) << "no further once it fits";
    // The count was taken before the first scroll, so this covers every up and down above,
    // including the presses at either end.
    EXPECT_TRUE(sounds_since(before).empty());
    // The tab header is not drawn over an open entry.
    step();
    const size_t quads_open = sheet_quads().size();

    press(ACTION_CANCEL);
    EXPECT_EQ(sounds_since(before), std::vector<int>{PAGE_SOUND_BACK});
    EXPECT_EQ(m->work[MENU_MEMO_WORK_OPEN], 0);
    EXPECT_TRUE(flag_words[0] & MENU_FW0_OPEN) << "cancel closed the entry, not the menu";
    EXPECT_EQ(m->work[MEMO_WORK_FIRST_ROW], 2);
    EXPECT_EQ(m->work[MEMO_WORK_CURSOR_ROW], 6);
    EXPECT_EQ(m->work[MEMO_WORK_FIRST_LINE], 0);
    EXPECT_FLOAT_EQ(m->floats[MEMO_FLOAT_THUMB_Y], thumb);
    // Compares a frame of the list with the frame saved while the entry was open; the list frame
    // has the tab header's quads again.
    EXPECT_GT(sheet_quads().size(), quads_open);
    // Confirm closes the entry as well.
    press(ACTION_CONFIRM);
    before = sounds_now();
    press(ACTION_CONFIRM);
    EXPECT_EQ(m->work[MENU_MEMO_WORK_OPEN], 0);
    EXPECT_EQ(sounds_since(before), std::vector<int>{PAGE_SOUND_BACK});
}

}  // namespace
