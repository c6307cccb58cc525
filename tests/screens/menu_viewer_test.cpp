// Page 5 of the in-game menu, the viewer: the prompt, the scan with its looping
// sound and its cancel, the blip's landing, the result windows with and without
// a marker, the item a marker gives once, recording a marker's text into the
// memo list, and the flag-word bits every way out leaves clear.
#include <algorithm>

#include "core/game_flags.h"
#include "events/popup.h"
#include "gimmicks/map_marker.h"
#include "player/inventory.h"
#include "player/progress.h"
#include "screens/menu_page_bench.h"
#include "screens/menu_viewer.h"
#include "screens/slide_panel.h"

namespace {

// Steps the viewer page frame by frame on the menu bench and checks the tasks it creates, the
// sounds it starts, the text it draws and the bits left in flag_words. Apart from the prompt test,
// each test places a marker or leaves none, calls scan() to open the page and confirm, then steps
// an exact number of frames to the moment it checks. Marker and progress state is shared between
// tests, so the fixture clears it at both ends. The frame counts matter: one step more or less can
// land in another viewer state.
constexpr uint8_t ITEM_VIEWER = 91;
constexpr uint8_t ITEM_MEMO = 89;
constexpr int MARKER_TEXT = 31;
constexpr int SOUND_SCAN = 155;
constexpr int SOUND_GIVEN = 39;
// Counts the confirming frame that scan() has already stepped, so SCAN_FRAMES - 1 = 199 further
// steps bring the result, and after 198 the viewer is still scanning.
constexpr int SCAN_FRAMES = 200;
// The page hold lives in word 2 and the viewer's own hold and screen bits in word 4, so a test of
// a way out has to check each word against its own mask.
constexpr uint32_t ALL_BITS_2 = MENU_FW2_PAGE_HOLDS;
constexpr uint32_t ALL_BITS_4 = MENU_FW4_VIEWER_HOLDS | MENU_FW4_VIEWER_SCREEN;

struct MenuViewerTest : MenuPageTest {
    void SetUp() override
    {
        MenuPageTest::SetUp();
        // The first line is the caption for the small window at the marker, the second the full
        // text for the large window that replaces it.
        set_text(MARKER_TEXT, text_join_lines({text_ascii_codes("cap"), text_ascii_codes("full")}));
        map_marker_reset();
        progress_clear();
        equip({ITEM_VIEWER});
    }
    void TearDown() override
    {
        map_marker_reset();
        progress_clear();
        menu_viewer_reset();
        MenuPageTest::TearDown();
    }
    // Places a marker at (200, 150) that shows text MARKER_TEXT; an item of 0 makes it a text
    // marker that gives nothing. The position lies off the blip's grid on both axes, so a blip
    // standing there cannot be an ordinary grid stop.
    static void marker(int32_t item)
    {
        map_marker_active = 1;
        map_marker_x = 200.0f;
        map_marker_y = 150.0f;
        map_marker_kind = MARKER_TEXT;
        map_marker_value_a = item;
    }
    // Gives null when there is no such task and also when there are several, so a caller's null
    // check catches a duplicate as well as a missing task.
    static Task* only(TaskFn create)
    {
        const std::vector<Task*> made = ObjectBench::made_by(create);
        return made.size() == 1 ? made[0] : nullptr;
    }
    // Opens page 5 and starts a scan; the viewer.
    Task* scan()
    {
        Task* m = open_page(MENU_PAGE_VIEWER);
        // ASSERT_NE needs a function returning void, so a failure here is recorded without
        // stopping; each caller asserts on the returned task before using it.
        EXPECT_NE(m, nullptr);
        step_with({ACTION_CONFIRM});
        Task* v = only(menu_viewer_create);
        EXPECT_NE(v, nullptr);
        EXPECT_EQ(menu_page5_task, v);
        return v;
    }
};

TEST_F(MenuViewerTest, ThePromptBlinksAndConfirmStartsTheScanWithItsLoopingSound)
{
    Task* m = open_page(MENU_PAGE_VIEWER);
    ASSERT_NE(m, nullptr);
    Task* prompt = only(menu_viewer_idle_create);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(menu_page5_task, prompt);
    // The page's prompt line while the viewer is closed; the blinking caption.
    step();
    EXPECT_NE(text_drawn().find('P'), std::string::npos);
    std::string shown;
    // Thirty frames are recorded as a string of 0s and 1s, and each phase must last at least ten
    // frames in a row. A caption toggling every frame would give 0101... and fail both searches.
    for (int i = 0; i < 30; i++) {
        step();
        shown += prompt->work[1] ? '1' : '0';
    }
    EXPECT_NE(shown.find("0000000000"), std::string::npos);
    EXPECT_NE(shown.find("1111111111"), std::string::npos);

    // The sound count is taken just before the key, so the comparison covers this frame alone; an
    // exact list also rules out a second sound beside the scan's.
    const size_t before = sounds_now();
    step_with({ACTION_CONFIRM});
    EXPECT_TRUE(flag_words[2] & MENU_FW2_PAGE_HOLDS);
    EXPECT_EQ(m->work[MENU_VIEWER_WORK_OPEN], 1);
    EXPECT_EQ(ObjectBench::count_made_by(menu_viewer_idle_create), 0);
    EXPECT_EQ(sounds_since(before), std::vector<int>{SOUND_SCAN});
    step();
    EXPECT_EQ(text_drawn().find('P'), std::string::npos) << "no prompt line while the viewer is open";
    // The close key and the page keys wait.
    step_with({ACTION_MENU_COPY});
    // Key 17 does change the page in a later test, once the result is showing, so here it is the
    // running scan that refuses it.
    step_with({17});
    EXPECT_EQ(m->state, MENU_PAGE_VIEWER);
    EXPECT_TRUE(flag_words[0] & MENU_FW0_OPEN);
}

TEST_F(MenuViewerTest, CancelWhileScanningStopsTheSoundAndBringsThePromptBack)
{
    Task* v = scan();
    ASSERT_NE(v, nullptr);
    // Lets the scan get under way first, so the cancel has a running blip and sound to end.
    step(30);
    const size_t before = sounds_now();
    step_with({ACTION_CANCEL});
    EXPECT_EQ(sounds_since(before), std::vector<int>{PAGE_SOUND_BACK});
    EXPECT_EQ(menu_viewer_voice, -1);
    EXPECT_EQ(ObjectBench::count_made_by(menu_viewer_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(menu_viewer_blip_create), 0);
    EXPECT_EQ(menu_page5_task, only(menu_viewer_idle_create));
    EXPECT_EQ(flag_words[2] & ALL_BITS_2, 0u);
    EXPECT_EQ(menu()->work[MENU_VIEWER_WORK_OPEN], 0);
    EXPECT_TRUE(flag_words[0] & MENU_FW0_OPEN) << "the cancel ended the viewer, not the menu";
}

TEST_F(MenuViewerTest, TheBlipLandsOnTheMarkerOnItsFourthCycleOnlyWithAMarker)
{
    for (bool with : {false, true}) {
        SCOPED_TRACE(with);
        map_marker_reset();
        if (with)
            marker(0);
        Task* v = scan();
        ASSERT_NE(v, nullptr);
        Task* blip = only(menu_viewer_blip_create);
        ASSERT_NE(blip, nullptr);
        int on_marker = 0;
        for (int cycle = 1; cycle <= 3; cycle++) {
            // The samples fall 58, 116 and 174 steps after the scan starts, all before step 199,
            // when the blip is removed. With a marker exactly one of them must be on it.
            step(58);
            const bool at = blip->x == 200.0f && blip->y == 150.0f;
            on_marker += at;
            // Elsewhere on the 9 x 9 grid.
            if (!at) {
                // Grid stops are 69 + 49n across and 96 + 31n down: x = 216 leaves 147, a multiple
                // of 49. The marker's 200 leaves 131, with remainder 33, so it could never pass as
                // a stop.
                EXPECT_EQ(int(blip->x - 69.0f) % 49, 0);
                EXPECT_EQ(int(blip->y - 96.0f) % 31, 0);
            }
        }
        EXPECT_EQ(on_marker, with ? 1 : 0);
        // The first cancel ends the scan and the second closes the menu; the next pass needs it
        // gone, since scan() opens it afresh.
        press(ACTION_CANCEL);
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
    }
}

TEST_F(MenuViewerTest, WithoutAMarkerTheSmallWindowIsCentredBlinksAndStays)
{
    Task* v = scan();
    ASSERT_NE(v, nullptr);
    step(SCAN_FRAMES - 2);
    EXPECT_EQ(v->state, VIEWER_SCANNING);
    step();
    EXPECT_EQ(v->state, VIEWER_RESULT);
    EXPECT_EQ(menu_viewer_voice, -1) << "the scan sound stopped";
    EXPECT_EQ(ObjectBench::count_made_by(menu_viewer_blip_create), 0);
    Task* w = only(menu_textwin_create);
    ASSERT_NE(w, nullptr);
    const float width = v->floats[2];
    // The x follows from the width the viewer measured: a width of 100 would put the window at 320
    // - 50 - 4 = 266.
    EXPECT_FLOAT_EQ(w->x, 320.0f - width / 2.0f - 4.0f);
    EXPECT_FLOAT_EQ(w->y, 415.0f - 21.0f);
    EXPECT_EQ(w->ints[TEXTWIN_INT_BLINKS], 1);
    step(5);
    EXPECT_FALSE(flag_words[2] & MENU_FW2_PAGE_HOLDS) << "released by the first full draw";
    EXPECT_FALSE(flag_words[2] & MAP_MARKER_FW2_SHOWN);
    // Twice the sixty frames after which a marker's caption gives way, so a window wrongly put on
    // that timer would be gone by now.
    step(120);
    EXPECT_EQ(only(menu_textwin_create), w) << "it stays";
    EXPECT_EQ(v->state, VIEWER_WAITING);
    const size_t before = sounds_now();
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(sounds_since(before), std::vector<int>{PAGE_SOUND_CONFIRM});
    EXPECT_NE(only(menu_viewer_idle_create), nullptr);
    EXPECT_EQ(ObjectBench::count_made_by(menu_textwin_create), 0);
}

TEST_F(MenuViewerTest, AMarkersCaptionComesAtItAndItsFullTextSixtyFramesLater)
{
    marker(0);
    Task* v = scan();
    ASSERT_NE(v, nullptr);
    step(SCAN_FRAMES - 1);
    Task* small = only(menu_textwin_create);
    ASSERT_NE(small, nullptr);
    EXPECT_FLOAT_EQ(small->x, 200.0f);
    EXPECT_FLOAT_EQ(small->y, 150.0f);
    step(3);
    EXPECT_NE(text_drawn().find("cap"), std::string::npos);
    EXPECT_TRUE(flag_words[2] & MAP_MARKER_FW2_SHOWN);
    // With the three steps above this makes sixty frames since the result, the last on which the
    // caption window still stands; the next step swaps it.
    step(57);
    EXPECT_EQ(only(menu_textwin_create), small);
    EXPECT_FLOAT_EQ(small->x, 200.0f);
    // The serial is copied while the small window is alive. The large one is compared by serial
    // because a new task could occupy the same address.
    const uint32_t small_serial = small->serial;
    step();
    Task* large = only(menu_textwin_create);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large->serial, small_serial);
    EXPECT_FLOAT_EQ(large->x, 38.0f);
    EXPECT_FLOAT_EQ(large->y, 78.0f);
    step(30);
    EXPECT_NE(text_drawn().find("full"), std::string::npos);
    EXPECT_EQ(ObjectBench::count_made_by(menu_slide_panel_create), 0) << "no side panel without item 89";
    // Without the memo book the key that would start recording must leave the viewer waiting.
    press(ACTION_ITEM);
    EXPECT_EQ(v->state, VIEWER_WAITING);
    // Leaving the page while the result shows ends the viewer and leaves no bit set.
    step_with({17});
    EXPECT_EQ(menu()->state, 7);
    EXPECT_EQ(ObjectBench::count_made_by(menu_viewer_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(menu_textwin_create), 0);
    EXPECT_EQ(flag_words[2] & ALL_BITS_2, 0u);
    EXPECT_EQ(flag_words[4] & ALL_BITS_4, 0u);
}

TEST_F(MenuViewerTest, AnItemMarkerShowsTheGlyphBlockAndGivesTheItemOnce)
{
    struct Case {
        int32_t item;
        bool held;
        bool gives;
    };
    // The cases are an item not yet held, the same item already held, and an id whose glyph block
    // is shown but which gives nothing.
    for (const Case& c : {Case{20, false, true}, Case{20, true, true}, Case{300, false, false}}) {
        SCOPED_TRACE(c.item * 10 + c.held);
        // Earlier passes leave item 20 in the inventory, so it is emptied before the case's own
        // count of 0 or 1 is set.
        inv_add(20, -inv_count(20), 0);
        inv_add(20, c.held ? 1 : 0, 0);
        marker(c.item);
        Task* v = scan();
        ASSERT_NE(v, nullptr);
        // 199 steps end the scan and 61 more replace the caption, so the glyph block is made on
        // the last of these 260.
        step(SCAN_FRAMES - 1 + 61);
        Task* block = only(menu_glyphs_create);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ObjectBench::count_made_by(menu_slide_panel_create), 0);
        step(3);
        size_t glyphs = 0;
        for (const BenchDraw* d : draws_on("font00.png"))
            glyphs += d->quad_count();
        // One row from the frame that made the block and three from the steps since.
        EXPECT_EQ(block->work[GLYPHS_WORK_ROWS], 4) << "a row a frame";
        EXPECT_GE(glyphs, 100u);
        const size_t before = sounds_now();
        const int32_t count = c.gives ? inv_count(c.item) : 0;
        // With the three steps above this is 119 after the block appeared. The next one, the
        // 120th, gives the item, raises the popup and releases the page hold together.
        step(116);
        EXPECT_EQ(block->state, 0);
        EXPECT_TRUE(ObjectBench::made_by(popup_pickup_create).empty());
        step();
        EXPECT_EQ(block->state, 1);
        EXPECT_FALSE(flag_words[2] & MENU_FW2_PAGE_HOLDS);
        const std::vector<Task*> popups = ObjectBench::made_by(popup_pickup_create);
        if (c.gives) {
            // The count rises by one but stops at 255; the cases here go from 0 to 1 and from 1 to
            // 2.
            EXPECT_EQ(inv_count(c.item), std::min(count + 1, 255));
            ASSERT_EQ(popups.size(), 1u);
            EXPECT_EQ(popups[0]->ints[POPUP_INT_ID], c.item);
            EXPECT_EQ(popups[0]->ints[POPUP_INT_FIXED_LINE], c.held ? 1 : 0);
            const std::vector<int> heard = sounds_since(before);
            // The given sound belongs to a first copy only; an item already held raises the popup
            // with its fixed line instead.
            EXPECT_EQ(std::count(heard.begin(), heard.end(), SOUND_GIVEN), c.held ? 0 : 1);
        } else {
            EXPECT_TRUE(popups.empty());
        }
        step(60);
        EXPECT_EQ(inv_count(20), c.gives ? (c.held ? 2 : 1) : 0) << "given once";
        press(ACTION_CANCEL);
        step(12);
        press(ACTION_CANCEL);
        step(8);
        ASSERT_EQ(menu(), nullptr);
        EXPECT_EQ(flag_words[2] & ALL_BITS_2, 0u);
        EXPECT_EQ(flag_words[4] & ALL_BITS_4, 0u);
        // A popup still alive here would fail the next pass, which expects none before its own
        // item is given.
        step(60);
    }
}

TEST_F(MenuViewerTest, WithTheMemoBookAMarkersTextIsRecordedIntoAnEmptyEntry)
{
    equip({ITEM_VIEWER, ITEM_MEMO});
    marker(0);
    Task* v = scan();
    ASSERT_NE(v, nullptr);
    step(SCAN_FRAMES - 1 + 61);
    EXPECT_TRUE(flag_words[4] & MENU_FW4_VIEWER_HOLDS);
    Task* panel = only(menu_slide_panel_create);
    ASSERT_NE(panel, nullptr);
    // The close key is refused while the side panel holds it.
    step_with({ACTION_MENU_COPY});
    EXPECT_TRUE(flag_words[0] & MENU_FW0_OPEN);
    step(20);
    press(ACTION_ITEM);
    EXPECT_EQ(v->state, VIEWER_RECORDING);
    EXPECT_TRUE(flag_words[4] & MENU_FW4_VIEWER_SCREEN);
    EXPECT_EQ(panel->state, SLIDE_PANEL_LEAVING);
    // Leaving is refused until the old panel has gone.
    press(ACTION_ITEM);
    EXPECT_EQ(v->state, VIEWER_RECORDING);
    press(ACTION_CONFIRM);
    // The first confirm fills entry 0 at once, without a question, because the entry was free.
    EXPECT_NE(marker_records[0].id, MARKER_FREE);
    EXPECT_EQ(marker_records[0].d, MARKER_TEXT);
    EXPECT_EQ(marker_records[0].e, 1);
    EXPECT_EQ(marker_records[0].f, 0);
    // Again on the same entry: the overwrite question.
    press(ACTION_CONFIRM);
    // The field reads -2 while the overwrite question is up and returns to -1 once it is answered.
    EXPECT_EQ(v->work[VIEWER_WORK_RECORDING], -2);
    step(6);
    EXPECT_NE(text_drawn().find('O'), std::string::npos);
    step_with({ACTION_CONFIRM});
    step(8);
    EXPECT_EQ(v->work[VIEWER_WORK_RECORDING], -1);
    // The cancel below only works once the old panel has finished leaving, so its absence is
    // asserted first.
    step(20);
    ASSERT_EQ(ObjectBench::count_made_by(menu_slide_panel_create), 0);
    press(ACTION_CANCEL);
    EXPECT_EQ(v->state, VIEWER_WAITING);
    EXPECT_FALSE(flag_words[4] & MENU_FW4_VIEWER_SCREEN);
    EXPECT_NE(only(menu_slide_panel_create), nullptr) << "a new side panel";
    // Closing the menu from here (the viewer ends with it) leaves no bit set.
    press(ACTION_CONFIRM);
    press(ACTION_CANCEL);
    step(10);
    ASSERT_EQ(menu(), nullptr);
    EXPECT_EQ(flag_words[2] & ALL_BITS_2, 0u);
    EXPECT_EQ(flag_words[4] & ALL_BITS_4, 0u);
}

}  // namespace
