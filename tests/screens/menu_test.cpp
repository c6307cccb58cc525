// The in-game menu on the object bench, opened from the field-mode controller's
// menu key and driven by scripted keys: the zoom in and out with its veil and
// its end, the page steps and keys with their refusals, the item page's cursor
// table, choices and drawing, and the equipment page's search, toggles, weight
// bar and drawing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/system.h"
#include "core/task.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "save/save.h"
#include "screens/hud_panel.h"
#include "screens/menu.h"
#include "screens/menu_config.h"
#include "screens/menu_draw.h"
#include "screens/menu_equip.h"
#include "screens/menu_items.h"
#include "screens/quads.h"
#include "screens/screen_window.h"
#include "support/frame_stepper.h"

namespace {

constexpr uint8_t E = INV_EMPTY_SLOT;
constexpr float SHEET = 1024.0f;
constexpr int SOUND_MOVE = 18;
constexpr int SOUND_OPENS = 33;
constexpr int SOUND_CHOSEN = 57;
constexpr int SOUND_PAGE = 58;
constexpr int SOUND_CONFIRM = 120;
constexpr int SOUND_BACK = 121;
constexpr int ACTION_PREVIOUS_PAGE = 16;
constexpr int ACTION_NEXT_PAGE = 17;
constexpr int ACTION_PAGE_0 = 23;
constexpr int OPENING_FRAMES = 7;

// Text 4 lines of the pages, one letter each.
std::vector<TextCodes> menu_texts()
{
    std::vector<TextCodes> e = screen_texts();
    std::vector<TextCodes> descriptions(117);
    for (int n = 0; n < 117; n++)
        descriptions[size_t(n)] = text_ascii_codes("d");
    descriptions[3] = text_ascii_codes("D");
    descriptions[87] = text_ascii_codes("F");
    e[2] = text_join_lines(descriptions);
    std::vector<TextCodes> names(117, text_ascii_codes("n"));
    names[87] = text_ascii_codes("N");
    e[1] = text_join_lines(names);
    std::vector<TextCodes> four(285);
    for (int d = 0; d < 10; d++)
        four[size_t(20 + d)] = text_ascii_codes(std::string(1, char('0' + d)));
    four[50] = text_number_list({10, 20, 30});
    four[17] = text_ascii_codes("w");
    four[34] = text_ascii_codes("c");
    four[35] = text_ascii_codes("C");
    four[30] = text_ascii_codes("h");
    four[31] = text_ascii_codes("b");
    e[4] = text_join_lines(four);
    // Piece k's number list on line 3k: the second value its class.
    std::vector<TextCodes> five(60);
    for (int k = 0; k < 20; k++)
        five[size_t(3 * k)] = text_number_list({0, uint16_t(k == 2 ? 1 : k == 3 ? 7 : 0)});
    e[5] = text_join_lines(five);
    return e;
}

struct MenuTest : ScreenWindowTest {
    Task* ctl = nullptr;

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        use_screen_texts(menu_texts());
        inv_reset_equipment();
        bench.player(300.0f, 300.0f);
        ctl = bench.create(FIELDCTL_TASK_LIST, fieldctl_create, {.ints = {0}});
        ASSERT_NE(ctl, nullptr);
        // Play runs on the field's lists, as after a game starts.
        task_run_first = PLAY_RUN_FIRST;
        task_run_end = PLAY_RUN_END;
        // Action 22 on a key of its own, so that it is told apart from cancel.
        action_bindings.key_set[ACTION_MENU_COPY] = 'P';
        for (int k = 0; k < EQUIP_ITEM_COUNT; k++)
            equip_weight[k] = 100;
    }

    static Task* menu() { return ObjectBench::made_by(menu_create).empty() ? nullptr : ObjectBench::made_by(menu_create)[0]; }
    static int phase() { return menu() ? menu()->work[MENU_WORK_PHASE] : -1; }

    // The menu key pressed, the menu made in that frame; the opening run to its end.
    Task* open(int action = ACTION_MENU, bool to_the_end = true)
    {
        step_with({action});
        Task* m = menu();
        EXPECT_NE(m, nullptr);
        if (m && to_the_end)
            step(OPENING_FRAMES);
        return m;
    }
    // Frames until the menu ends (closed by the caller first); -1 when it stays.
    int frames_to_end(int limit = 20)
    {
        for (int n = 1; n <= limit; n++) {
            step();
            if (!menu())
                return n;
        }
        return -1;
    }
    // The alpha of the veil drawn in the last frame, -1 when none.
    int veil() const
    {
        for (const BenchDraw& d : bench.draws())
            if (d.stage == 3 && d.quad_count() == 1 && d.vertices[2].x >= 639.0f && d.vertices[2].y >= 479.0f)
                return int(d.vertices[0].colour >> 24);
        return -1;
    }
    // The quads drawn on the menu sheet in the last frame, with a texel origin.
    std::vector<Quad> sheet_quads() const
    {
        std::vector<Quad> out;
        for (const BenchDraw* d : draws_on("01menu.png")) {
            GpuRecordedCommand c;
            c.vertices = d->vertices;
            for (GpuVertex& v : c.vertices) {
                v.x -= 0.5f;
                v.y -= 0.5f;
            }
            for (const Quad& q : quads_of(c, SHEET, SHEET))
                out.push_back(q);
        }
        return out;
    }
    bool sheet_quad_at(float tx, float ty, float x, float y, Quad* found = nullptr) const
    {
        for (const Quad& q : sheet_quads())
            if (q.tx == tx && q.ty == ty && std::fabs(q.x - x) < 0.6f && std::fabs(q.y - y) < 0.6f) {
                if (found)
                    *found = q;
                return true;
            }
        return false;
    }
    std::vector<int> sounds_since(size_t from) const
    {
        std::vector<int> ids = bench.sound_ids();
        return std::vector<int>(ids.begin() + long(std::min(from, ids.size())), ids.end());
    }
};

// ---- the menu object ----

TEST_F(MenuTest, TheMenuKeyZoomsInOverTheVeilAndTheCloseKeyZoomsOutToPlay)
{
    Task* m = open(ACTION_MENU, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(sounds_of(SOUND_OPENS), 1);
    EXPECT_EQ(m->list, MENU_LIST);
    EXPECT_TRUE(flag_words[1] & MENU_FW1_SHOWN);
    EXPECT_TRUE(flag_words[3] & MENU_FW3_SHOWN);
    // Phase 0 for one update, 1 for six, then open; the veil as drawn.
    const int phases[] = {1, 1, 1, 1, 1, 1, 2, 2};
    const int veils[] = {16, 39, 62, 85, 108, 131, 154, 160};
    for (int n = 0; n < 8; n++) {
        step();
        SCOPED_TRACE(n);
        EXPECT_EQ(phase(), phases[n]);
        EXPECT_EQ(veil(), veils[n]);
        EXPECT_EQ((flag_words[0] & MENU_FW0_MOVING) != 0, phases[n] == 1);
    }
    EXPECT_FLOAT_EQ(m->floats[MENU_FLOAT_ZOOM], 1.0f);
    EXPECT_NEAR(m->floats[MENU_FLOAT_OPEN_SCALE], 0.94f, 1e-5f);
    // The corner mark turns on the 46th frame open and stays.
    step(44);
    EXPECT_TRUE(sheet_quad_at(320, 60, 612, 448));
    step();
    EXPECT_TRUE(sheet_quad_at(320, 40, 612, 448));
    step(3);
    EXPECT_TRUE(sheet_quad_at(320, 40, 612, 448));

    step_with({ACTION_MENU_COPY});
    EXPECT_FALSE(flag_words[0] & MENU_FW0_OPEN);
    EXPECT_TRUE(flag_words[0] & MENU_FW0_MOVING);
    EXPECT_EQ(menu_cursor, nullptr);
    EXPECT_EQ(veil(), 160);
    // Six frames of closing; the sixth one's after-hit ends the menu and gives
    // the field its lists back.
    int last = veil();
    for (int n = 0; n < 6; n++) {
        step();
        SCOPED_TRACE(n);
        EXPECT_EQ(veil(), last - 4);
        last = veil();
        EXPECT_EQ(menu() == nullptr, n == 5);
    }
    EXPECT_EQ(task_run_first, PLAY_RUN_FIRST);
    EXPECT_EQ(task_run_end, PLAY_RUN_END);
    EXPECT_EQ(flag_words[0] & (MENU_FW0_OPEN | MENU_FW0_MOVING), 0u);
    EXPECT_EQ(flag_words[1] & MENU_FW1_SHOWN, 0u);
    EXPECT_EQ(flag_words[3] & MENU_FW3_SHOWN, 0u);
    EXPECT_EQ(ObjectBench::count_made_by(menu_frame_create), 0);
    EXPECT_EQ(ObjectBench::count_made_by(menu_cursor_create), 0);
}

TEST_F(MenuTest, TheEndStopsTheStatusPanel)
{
    open();
    ASSERT_NE(hud_panel_task_start(MENU_LIST + 1), nullptr);
    step_with({ACTION_CANCEL});
    EXPECT_GT(frames_to_end(), 0);
    EXPECT_EQ(hud_panel_task_slot.get(), nullptr);
}

// Nothing taken during the seven frames of the opening: no page switch, no close.
TEST_F(MenuTest, KeysDuringTheOpeningSwitchNothing)
{
    for (int action : {ACTION_NEXT_PAGE, ACTION_PREVIOUS_PAGE, ACTION_PAGE_0 + 1, ACTION_PAGE_0 + 7,
                       int(ACTION_MENU_COPY), int(ACTION_CANCEL)}) {
        SCOPED_TRACE(action);
        Task* m = open(ACTION_MENU, false);
        ASSERT_NE(m, nullptr);
        // Pressed in three of the six frames before the opening ends.
        for (int n = 0; n < 3; n++)
            step_with({action}), step();
        step();
        EXPECT_EQ(m->state, 0);
        EXPECT_EQ(phase(), MENU_OPEN);
        EXPECT_TRUE(flag_words[0] & MENU_FW0_OPEN);
        step_with({ACTION_CANCEL});
        ASSERT_GT(frames_to_end(), 0);
        step(2);
    }
}

struct HoldCase {
    const char* what;
    int page;
    int work20;
    int word;
    uint32_t bit;
    int32_t restart_on;
};

TEST_F(MenuTest, TheCloseKeyIsRefusedWhileAPageHoldsIt)
{
    const HoldCase cases[] = {
        {"a configuration sub-page", 7, 1, 0, 0, 0},
        {"a page holds the keys", 0, 0, 2, MENU_FW2_PAGE_HOLDS, 0},
        {"the viewer holds the close key", 0, 0, 4, MENU_FW4_VIEWER_HOLDS, 0},
        {"a restart runs", 0, 0, 0, 0, 1},
        {"nothing holds it", 0, 0, 0, 0, 0},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Task* m = open(c.page == 7 ? ACTION_PAGE_0 + 7 : ACTION_MENU);
        ASSERT_NE(m, nullptr);
        m->work[MENU_WORK_CONFIG_SUBPAGE] = c.work20;
        flag_words[c.word] |= c.bit;
        menu_restart_on = c.restart_on;
        step_with({ACTION_MENU_COPY});
        const bool refused = c.work20 || c.bit || c.restart_on;
        EXPECT_EQ((flag_words[0] & MENU_FW0_OPEN) != 0, refused);
        flag_words[c.word] &= ~c.bit;
        menu_restart_on = 0;
        m->work[MENU_WORK_CONFIG_SUBPAGE] = 0;
        if (refused)
            step_with({ACTION_CANCEL});
        ASSERT_GT(frames_to_end(), 0);
        step(2);
    }
}

struct CycleCase {
    const char* what;
    std::vector<uint8_t> equipped;
    int key;
    std::vector<int> pages;  // after each press, from page 0
};

TEST_F(MenuTest, PageStepsCycleTheAvailablePagesWithOneSoundEach)
{
    const CycleCase cases[] = {
        {"next, nothing equipped", {}, ACTION_NEXT_PAGE, {1, 7, 0}},
        {"previous, nothing equipped", {}, ACTION_PREVIOUS_PAGE, {7, 1, 0}},
        {"next with pages 3 and 6", {89, 93}, ACTION_NEXT_PAGE, {1, 3, 6, 7, 0}},
        {"previous with page 4", {94}, ACTION_PREVIOUS_PAGE, {7, 4, 1, 0}},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(equip_list, 0, sizeof equip_list);
        for (size_t i = 0; i < c.equipped.size(); i++)
            equip_list[i] = c.equipped[i];
        Task* m = open();
        ASSERT_NE(m, nullptr);
        for (int page : c.pages) {
            const size_t before = bench.sound_ids().size();
            step_with({c.key});
            EXPECT_EQ(m->state, page);
            EXPECT_EQ(menu_page_current, page);
            const std::vector<int> heard = sounds_since(before);
            EXPECT_NE(std::find(heard.begin(), heard.end(), SOUND_PAGE), heard.end());
            step();
            EXPECT_TRUE(sounds_since(before + heard.size()).empty());
        }
        step_with({ACTION_CANCEL});
        ASSERT_GT(frames_to_end(), 0);
        step(2);
    }
}

TEST_F(MenuTest, APageKeySwitchesToItsPageAndTheCurrentPagesKeyCloses)
{
    Task* m = open(ACTION_PAGE_0 + 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->state, 1);
    // Page 6's key without its item is not taken.
    step_with({ACTION_PAGE_0 + 6});
    EXPECT_EQ(m->state, 1);
    step_with({ACTION_PAGE_0 + 7});
    EXPECT_EQ(m->state, 7);
    step();
    step_with({ACTION_PAGE_0 + 7});
    EXPECT_FALSE(flag_words[0] & MENU_FW0_OPEN);
    EXPECT_GT(frames_to_end(), 0);
}

// Page 7 is the configuration page: its rows move under the menu keys, and its
// cancel is the menu's own close.
TEST_F(MenuTest, Page7RunsTheConfigurationPageWhoseCancelClosesTheMenu)
{
    Task* m = open(ACTION_PAGE_0 + 7);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->state, MENU_PAGE_CONFIG);
    EXPECT_EQ(m->work[CONFIG_WORK_ROW], CONFIG_ROW_DEVICE);
    step_with({ACTION_MENU_DOWN});
    step();
    EXPECT_EQ(m->work[CONFIG_WORK_ROW], CONFIG_ROW_DISPLAY);
    step_with({ACTION_MENU_UP});
    step();
    step_with({ACTION_MENU_UP});
    EXPECT_EQ(m->work[CONFIG_WORK_ROW], CONFIG_ROW_LEAVE) << "the rows wrap";
    step();
    step_with({ACTION_CANCEL});
    EXPECT_FALSE(flag_words[0] & MENU_FW0_OPEN);
    EXPECT_GT(frames_to_end(), 0);
}

// Cancel while the page asks whether to return to the title is the page's own
// cancel, which comes first: it closes the whole menu rather than only the
// question, and no return follows; the page asks afresh next time.
TEST_F(MenuTest, CancelOnTheReturnQuestionClosesTheWholeMenu)
{
    Task* m = open(ACTION_PAGE_0 + 7);
    ASSERT_NE(m, nullptr);
    m->work[CONFIG_WORK_ROW] = CONFIG_ROW_LEAVE;
    step_with({ACTION_CONFIRM});
    ASSERT_EQ(restart_prompt_state, CONFIG_RESTART_ASKING);
    step();
    step_with({ACTION_CANCEL});
    EXPECT_FALSE(flag_words[0] & MENU_FW0_OPEN);
    EXPECT_GT(frames_to_end(), 0);
    EXPECT_EQ(menu_restart_on, 0);
    m = open(ACTION_PAGE_0 + 7);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(restart_prompt_state, CONFIG_RESTART_NONE);
}

struct SaveCase {
    int32_t changed;
    bool save_enabled;
    bool saves;
};

TEST_F(MenuTest, LeavingPage7SavesChangedOptionsOnlyWhenTheFileMayBeWritten)
{
    const SaveCase cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {2, true, false}};
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.changed << " " << c.save_enabled);
        if (c.save_enabled)
            system_flag_set(SYSF_SAVE_ENABLED);
        else
            system_flag_clear(SYSF_SAVE_ENABLED);
        Task* m = open(ACTION_PAGE_0 + 7);
        ASSERT_NE(m, nullptr);
        menu_options_changed = c.changed;
        step_with({ACTION_NEXT_PAGE});
        EXPECT_EQ(m->state, 0);
        EXPECT_EQ(ObjectBench::count_made_by(save_task_create), c.saves ? 1 : 0);
        // The write itself is the save task's business.
        for (Task* t : ObjectBench::made_by(save_task_create))
            task_kill_with_destroy(t);
        // Closing would save them again.
        menu_options_changed = 0;
        step_with({ACTION_CANCEL});
        ASSERT_GT(frames_to_end(), 0);
        step(2);
    }
}

// The cursor eases over ten frames; a close while it moves ends it at once and
// the page is no longer drawn from the first closing frame.
TEST_F(MenuTest, TheCursorEasesOverTenFramesAndClosingEndsItAtOnce)
{
    equipment_table[1] = 3;
    Task* m = open();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(menu_cursor, nullptr);
    // Ten frames from the press: the start, sin(10), ..., sin(80) of the way, the target.
    step_with({ACTION_RIGHT});
    EXPECT_EQ(m->work[MENU_ITEMS_WORK_SLOT], 1);
    const float xs[10] = {22, 22 + 40 * 0.17364818f, 22 + 40 * 0.34202015f, 22 + 40 * 0.5f, 22 + 40 * 0.64278764f,
                          22 + 40 * 0.76604444f, 22 + 40 * 0.8660254f, 22 + 40 * 0.93969262f, 22 + 40 * 0.98480775f, 62};
    for (int n = 0; n < 10; n++) {
        SCOPED_TRACE(n);
        if (n > 0)
            step();
        EXPECT_NEAR(menu_cursor->x, xs[n], 1e-3f);
        EXPECT_EQ(menu_cursor_idle(), n == 9);
    }
    step_with({ACTION_LEFT});
    step(2);
    ASSERT_FALSE(menu_cursor_idle());
    step_with({ACTION_CANCEL});
    EXPECT_EQ(menu_cursor, nullptr);
    EXPECT_EQ(ObjectBench::count_made_by(menu_cursor_create), 0);
    step();
    EXPECT_EQ(phase(), MENU_CLOSING);
    EXPECT_TRUE(text_drawn().empty());
}

TEST_F(MenuTest, WithNoFreeRecordTheMenuRunsWithoutFrameAndCursorAndStillCloses)
{
    // Every record but one taken: the menu gets it, its frame and cursor none.
    std::vector<Task*> fillers;
    while (Task* t = task_create(2, window_owner_create))
        fillers.push_back(t);
    ASSERT_FALSE(fillers.empty());
    task_kill(fillers.back());
    fillers.pop_back();
    Task* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ptrs[MENU_PTR_FRAME], nullptr);
    EXPECT_EQ(menu_cursor, nullptr);
    equipment_table[1] = 3;
    step_with({ACTION_RIGHT});
    EXPECT_EQ(m->work[MENU_ITEMS_WORK_SLOT], 0);
    step_with({ACTION_CANCEL});
    EXPECT_GT(frames_to_end(), 0);
    EXPECT_EQ(task_run_end, PLAY_RUN_END);
    for (Task* t : fillers)
        task_kill(t);
}

// Records left by ended tasks: the menu, its frame and its cursor set every slot
// they read.
TEST_F(MenuTest, StaleRecordsOpenTheSameMenu)
{
    task_stale_next_record(7, 3.0f, 0x2000, 3);
    equipment_table[1] = 3;
    Task* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(phase(), MENU_OPEN);
    EXPECT_EQ(m->state, 0);
    EXPECT_EQ(veil(), 154);
    EXPECT_TRUE(sheet_quad_at(320, 60, 612, 448));
    ASSERT_TRUE(menu_cursor_idle());
    EXPECT_EQ(menu_cursor->x, 22.0f);
    step_with({ACTION_RIGHT});
    EXPECT_EQ(m->work[MENU_ITEMS_WORK_SLOT], 1);
    step_with({ACTION_CANCEL});
    EXPECT_GT(frames_to_end(), 0);
}

// ---- page 0, the item selection ----

struct MoveCase {
    const char* what;
    std::vector<std::pair<int, uint8_t>> filled;  // table byte, item
    int group, slot;
    int action, also;       // the keys held (also -1: one key)
    int to_group, to_slot;  // -1: no move
    bool sound;
};

// Group bytes: 0 at 0, 1 at 7, 2 at 29, 3 at 47, 4 at 77.
TEST_F(MenuTest, ItemPageMovesFollowTheGroupTable)
{
    const MoveCase cases[] = {
        {"down from group 0 with groups 1 and 2 empty", {}, 0, 2, ACTION_DOWN, -1, -1, -1, false},
        {"down from group 0 into group 2 past an empty group 1", {{29 + 3, 21}}, 0, 2, ACTION_DOWN, -1, 2, 3, true},
        {"down from group 0 into group 1, nearest to the column left first", {{7 + 1, 9}, {7 + 3, 10}}, 0, 2,
         ACTION_DOWN, -1, 1, 1, true},
        {"right from the end of group 1 with group 3 empty", {{7 + 4, 9}}, 1, 4, ACTION_RIGHT, -1, -1, -1, true},
        {"right from the end of group 1, row 1, into group 3's row 3", {{7 + 9, 9}, {47 + 17, 40}}, 1, 9, ACTION_RIGHT, -1,
         3, 17, true},
        {"right from the end of group 0 with group 3 empty", {{4, 3}}, 0, 4, ACTION_RIGHT, -1, -1, -1, false},
        {"right from the end of group 0 into group 3", {{4, 3}, {47, 40}}, 0, 4, ACTION_RIGHT, -1, 3, 0, true},
        {"right in group 0 skips empty slots", {{3, 3}}, 0, 0, ACTION_RIGHT, -1, 0, 3, true},
        {"left from group 3, row 2, into group 1", {{7 + 4, 9}}, 3, 10, ACTION_LEFT, -1, 1, 4, true},
        {"left from group 4's first slot into group 2", {{29 + 14, 21}}, 4, 0, ACTION_LEFT, -1, 2, 14, true},
        {"up from group 4 into group 3's last row", {{47 + 27, 40}}, 4, 2, ACTION_UP, -1, 3, 27, true},
        {"up in group 0 does nothing", {{7, 9}}, 0, 0, ACTION_UP, -1, -1, -1, false},
        {"left in column 0 of group 1 lets down run", {{29, 21}}, 1, 0, ACTION_LEFT, ACTION_DOWN, 2, 0, true},
        {"down in group 2's last row does nothing", {{29 + 10, 21}}, 2, 10, ACTION_DOWN, -1, -1, -1, false},
        {"up from group 2, row 0, to group 1's row 1", {{7 + 6, 9}}, 2, 1, ACTION_UP, -1, 1, 6, true},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        inv_reset_equipment();
        equipment_table[0] = E;
        equipment_table[47] = E;
        for (const auto& f : c.filled)
            equipment_table[f.first] = f.second;
        Task* m = open();
        ASSERT_NE(m, nullptr);
        m->work[MENU_ITEMS_WORK_GROUP] = c.group;
        m->work[MENU_ITEMS_WORK_SLOT] = c.slot;
        const size_t before = bench.sound_ids().size();
        if (c.also >= 0)
            step_with({c.action, c.also});
        else
            step_with({c.action});
        const std::vector<int> heard = sounds_since(before);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), SOUND_MOVE), c.sound ? 1 : 0);
        if (c.to_group < 0) {
            EXPECT_EQ(m->work[MENU_ITEMS_WORK_GROUP], c.group);
            EXPECT_EQ(m->work[MENU_ITEMS_WORK_SLOT], c.slot);
            EXPECT_TRUE(menu_cursor_idle());
        } else {
            EXPECT_EQ(m->work[MENU_ITEMS_WORK_GROUP], c.to_group);
            EXPECT_EQ(m->work[MENU_ITEMS_WORK_SLOT], c.to_slot);
            float x, y;
            menu_sel_cursor_pos(c.to_group, c.to_slot, &x, &y);
            EXPECT_FLOAT_EQ(menu_cursor->floats[MENU_CURSOR_FLOAT_TARGET_X], x);
            EXPECT_FLOAT_EQ(menu_cursor->floats[MENU_CURSOR_FLOAT_TARGET_Y], y);
        }
        step_with({ACTION_CANCEL});
        ASSERT_GT(frames_to_end(), 0);
        step(2);
    }
}

struct ChoiceCase {
    const char* what;
    int group, slot;
    int id_byte, slot_byte;  // the current choice written, -1 none
    uint8_t id;
    int jump_group, jump_slot;
};

TEST_F(MenuTest, ConfirmChoosesInGroupsZeroToTwoAndJumpsToTheNextGroupsChoice)
{
    const ChoiceCase cases[] = {
        {"a main weapon, then the current sub-weapon", 0, 2, 5, 6, 3, 1, 8},
        {"a sub-weapon, then the current use item", 1, 3, 27, 28, 10, 2, 1},
        {"a use item, then the current main weapon", 2, 1, 44, 45, 21, 0, 4},
        {"an empty use-item slot: only the jump", 2, 5, -1, -1, E, 0, 4},
        {"group 3 chooses nothing", 3, 0, -1, -1, 40, 3, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        inv_reset_equipment();
        const uint8_t mains[5] = {0, E, 3, E, 2};
        std::memcpy(&equipment_table[0], mains, sizeof mains);
        equipment_table[5] = 2;
        equipment_table[6] = 4;
        equipment_table[7 + 3] = 10;
        equipment_table[7 + 8] = 9;
        equipment_table[27] = 9;
        equipment_table[28] = 8;
        equipment_table[29 + 1] = 21;
        equipment_table[29 + 2] = 22;
        equipment_table[44] = 21;
        equipment_table[45] = 1;
        equipment_table[47] = 40;
        uint8_t before[EQUIPMENT_TABLE_SIZE];
        std::memcpy(before, equipment_table, sizeof before);
        Task* m = open();
        ASSERT_NE(m, nullptr);
        m->work[MENU_ITEMS_WORK_GROUP] = c.group;
        m->work[MENU_ITEMS_WORK_SLOT] = c.slot;
        const size_t heard_before = bench.sound_ids().size();
        step_with({ACTION_CONFIRM});
        const std::vector<int> heard = sounds_since(heard_before);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), SOUND_CHOSEN), c.id_byte >= 0 ? 1 : 0);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), SOUND_MOVE), 0);
        if (c.id_byte >= 0) {
            EXPECT_EQ(equipment_table[c.id_byte], c.id);
            EXPECT_EQ(equipment_table[c.slot_byte], c.slot);
            before[c.id_byte] = c.id;
            before[c.slot_byte] = uint8_t(c.slot);
        }
        EXPECT_EQ(std::memcmp(before, equipment_table, sizeof before), 0);
        EXPECT_EQ(m->work[MENU_ITEMS_WORK_GROUP], c.jump_group);
        EXPECT_EQ(m->work[MENU_ITEMS_WORK_SLOT], c.jump_slot);
        step_with({ACTION_CANCEL});
        ASSERT_GT(frames_to_end(), 0);
        step(2);
    }
}

// By keys: the probe chosen on the sub-weapon rows with no use item held, the
// cursor goes to the current main weapon (a confirm's jump), where its
// brackets are drawn over the weapon's icon, which the page cuts like every
// icon from the menu sheet: the sheet the item pop-up and the shop cut the
// same cells from (the item sheet's texels there are the pop-up's banner and
// the warp map's cells, white plates that swallowed the added brackets).
TEST_F(MenuTest, AfterChoosingTheProbeTheBracketsStandOnTheMainWeaponsIconFromTheMenuSheet)
{
    constexpr uint8_t PROBE = 19, SWORD = 0;
    equipment_table[7 + 9] = PROBE;  // where a pickup puts it
    Task* m = open();
    ASSERT_NE(m, nullptr);
    step_with({ACTION_DOWN});
    step(10);
    ASSERT_EQ(m->work[MENU_ITEMS_WORK_ITEM], PROBE);
    step_with({ACTION_CONFIRM});
    step(10);
    EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], PROBE);
    EXPECT_EQ(m->work[MENU_ITEMS_WORK_GROUP], 0);
    EXPECT_EQ(m->work[MENU_ITEMS_WORK_SLOT], 0);
    EXPECT_EQ(m->work[MENU_ITEMS_WORK_ITEM], SWORD) << "the description under the cursor is the weapon's";
    ASSERT_TRUE(menu_cursor_idle());
    bool bracket = false;
    for (const Quad& q : sheet_quads())
        bracket = bracket || (q.tx == 530.0f && std::fabs(q.x - 22.0f) < 0.6f && std::fabs(q.y - 74.0f) < 0.6f);
    EXPECT_TRUE(bracket) << "the cursor's brackets at the weapon's slot";
    EXPECT_TRUE(sheet_quad_at(620.0f, 0.0f, 24.0f, 76.0f)) << "the weapon's icon, from the menu sheet";
    EXPECT_TRUE(sheet_quad_at(980.0f, 40.0f, 184.0f, 186.0f)) << "the probe's";
    for (const BenchDraw* d : draws_on("00item.png"))
        for (size_t q = 0; q < d->quad_count(); q++)
            EXPECT_FALSE(std::fabs(d->quad(q)[0].x - 24.5f) < 1.0f && std::fabs(d->quad(q)[0].y - 76.5f) < 1.0f)
                << "nothing of the item sheet over the weapon's slot";
}

TEST_F(MenuTest, AConfirmDuringAMoveChoosesTheSlotBeingReached)
{
    equipment_table[3] = 3;
    Task* m = open();
    ASSERT_NE(m, nullptr);
    step_with({ACTION_RIGHT});
    step(3);
    ASSERT_FALSE(menu_cursor_idle());
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(equipment_table[EQUIP_SLOT_MAIN_WEAPON], 3);
    EXPECT_EQ(equipment_table[EQUIP_SLOT_MAIN_CURSOR], 3);
}

TEST_F(MenuTest, SlotBytesOutsideTheirGroupReadAsEmpty)
{
    inv_reset_equipment();
    equipment_table[7 + 2] = 9;
    equipment_table[27] = 9;
    equipment_table[28] = 200;  // a damaged cursor byte
    EXPECT_EQ(menu_sel_current_slot(1), 2);
    EXPECT_EQ(menu_sel_item(1, 10), E);
    EXPECT_EQ(menu_sel_item(4, -1), E);
    for (int d = 0; d < 4; d++) {
        EXPECT_EQ(menu_sel_find_slot(d, 1, 10), -1);
        EXPECT_EQ(menu_sel_find_slot(d, 5, 0), -1);
    }
    EXPECT_EQ(menu_sel_search_rows(3, MENU_SEARCH_COLUMN, 30), -1);
}

// The item page drawn: ammunition numbers, the description under the cursor,
// and the figure's pieces for a few states.
TEST_F(MenuTest, ItemPageDrawsAmmunitionAndTheDescriptionUnderTheCursor)
{
    inv_add(114, 12, 0);
    inv_add(116, 5, 0);
    inv_add(10, 1, 0);
    equipment_table[7] = 15;  // two counts
    equipment_table[8] = 10;  // its own count
    equipment_table[9] = 16;  // no ammunition: no number
    equipment_table[3] = 3;
    Task* m = open();
    ASSERT_NE(m, nullptr);
    m->work[MENU_ITEMS_WORK_SLOT] = 3;
    step();
    EXPECT_NE(text_drawn().find('D'), std::string::npos);
    // Numbers on the item sheet: slot 0 three quads of the pair, slot 1 its
    // count's digits at x + 16 back; nothing at slot 2.
    int pair = 0, own = 0, none = 0;
    for (const BenchDraw* d : draws_on("00item.png"))
        for (size_t q = 0; q < d->quad_count(); q++) {
            const float x = d->quad(q)[0].x, y = d->quad(q)[0].y;
            if (y >= 167.0f && y <= 170.0f) {
                pair += x >= 37.0f && x < 78.0f;
                own += x >= 78.0f && x < 118.0f;
                none += x >= 118.0f && x < 158.0f;
            }
        }
    EXPECT_EQ(pair, 3);
    EXPECT_GE(own, 1);
    EXPECT_EQ(none, 0);
}

struct FigureCase {
    const char* what;
    std::vector<int> held;
    uint8_t main, sub, use;
    std::vector<std::array<float, 4>> pieces;  // texel x, y and where
};

TEST_F(MenuTest, TheFigureIsDressedWithTheChoicesAndHeldItems)
{
    const FigureCase cases[] = {
        {"bare", {}, 0, E, E, {{30, 380, 480, 122}, {68, 360, 482, 120}, {538, 452, 474, 206}, {104, 196, 480, 74},
                              {240, 196, 498, 110}}},
        {"item 74 held, weapon 7, sub 75, use 80", {74}, 7, 75, 80,
         {{30, 380, 480, 122}, {476, 360, 572, 150}, {372, 436, 416, 204}, {104, 196, 480, 74}, {460, 116, 576, 172},
          {754, 486, 586, 162}}},
        {"items 64 and 57 held", {64, 57}, 1, 8, 25,
         {{340, 200, 484, 112}, {30, 380, 480, 122}, {68, 360, 482, 120}, {510, 452, 478, 206}, {104, 196, 480, 74},
          {240, 196, 498, 110}, {128, 504, 480, 314}, {320, 128, 508, 100}, {604, 420, 544, 178}, {730, 486, 586, 162}}},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(bench.counts, 0, sizeof bench.counts);
        for (int item : c.held)
            bench.own(item);
        equipment_table[EQUIP_SLOT_MAIN_WEAPON] = c.main;
        equipment_table[EQUIP_SLOT_SUB_WEAPON] = c.sub;
        equipment_table[EQUIP_SLOT_USE_ITEM] = c.use;
        Task* m = open();
        ASSERT_NE(m, nullptr);
        // The figure: single-quad draws on the menu sheet before the frames.
        std::vector<std::array<float, 4>> drawn;
        for (const BenchDraw* d : draws_on("01menu.png")) {
            if (d->quad_count() != 1)
                break;
            GpuRecordedCommand cmd;
            cmd.vertices = d->vertices;
            for (GpuVertex& v : cmd.vertices)
                v.x -= 0.5f, v.y -= 0.5f;
            const Quad q = quads_of(cmd, SHEET, SHEET)[0];
            drawn.push_back({q.tx, q.ty, q.x, q.y});
        }
        EXPECT_EQ(drawn, c.pieces);
        step_with({ACTION_CANCEL});
        ASSERT_GT(frames_to_end(), 0);
        step(2);
    }
}

// ---- page 1, the equipment ----

struct SearchCase {
    const char* what;
    std::vector<int> owned;  // pieces
    int direction, row, column;
    int found;
};

TEST_F(MenuTest, EquipmentSearchGoesNearestColumnFirstThenTheNextRow)
{
    const SearchCase cases[] = {
        {"the column itself", {5, 6}, MENU_DIR_DOWN, 1, 1, 5},
        {"right of it before left", {4, 6}, MENU_DIR_DOWN, 1, 1, 6},
        {"left before two right", {4, 7}, MENU_DIR_DOWN, 1, 1, 4},
        {"two right before two left", {7, 19}, MENU_DIR_DOWN, 1, 1, 7},
        {"next row down when the row is empty", {13}, MENU_DIR_DOWN, 1, 0, 13},
        {"up stops at row 0", {0}, MENU_DIR_UP, 2, 3, 0},
        {"up finds nothing below", {19}, MENU_DIR_UP, 2, 3, -1},
        {"right stays in the row", {8}, MENU_DIR_RIGHT, 1, 1, -1},
        {"right from the column on", {6, 7}, MENU_DIR_RIGHT, 1, 3, 7},
        {"left from the column back", {4, 6}, MENU_DIR_LEFT, 1, 1, 4},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(bench.counts, 0, sizeof bench.counts);
        for (int k : c.owned)
            bench.own(EQUIP_FIRST_ITEM + k);
        EXPECT_EQ(menu_equip_find_slot(c.direction, c.row, c.column), c.found);
    }
}

struct EquipPageTest : MenuTest {
    // Page 1 open with the pieces owned.
    Task* open_equipment(std::initializer_list<int> owned_pieces)
    {
        for (int k : owned_pieces)
            bench.own(EQUIP_FIRST_ITEM + k);
        return open(ACTION_PAGE_0 + 1);
    }
    // The weight-bar segment quads of the last frame: x and width of each strip.
    std::vector<std::pair<float, float>> strips() const
    {
        // A segment's draw holds its strip and its mark (and its cap); the
        // preview's draw is one strip alone.
        std::vector<std::pair<float, float>> out;
        for (const BenchDraw* d : draws_on("01menu.png")) {
            if (d->quad_count() < 2)
                continue;
            GpuRecordedCommand c;
            c.vertices = d->vertices;
            for (GpuVertex& v : c.vertices)
                v.x -= 0.5f, v.y -= 0.5f;
            for (const Quad& q : quads_of(c, SHEET, SHEET))
                if (q.ty == 156.0f && q.y == 334.0f && q.tx >= 139.0f && q.tx < 379.0f)
                    out.push_back({q.x, q.w});
        }
        return out;
    }
};

TEST_F(EquipPageTest, ConfirmPutsOnAndTakesOffWithTheirSoundsAndSegments)
{
    Task* m = open_equipment({0, 1});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->work[MENU_EQUIP_WORK_PIECE], 0);
    size_t before = bench.sound_ids().size();
    step_with({ACTION_CONFIRM});
    EXPECT_TRUE(equip_flags[0]);
    EXPECT_EQ(sounds_since(before), std::vector<int>{SOUND_CONFIRM});
    // The segment grows over ten frames to 100 / 1000 x 400 = 40 px from x 34.
    for (int n = 1; n <= 10; n++)
        step();
    ASSERT_EQ(strips().size(), 1u);
    EXPECT_EQ(strips()[0].first, 34.0f);
    EXPECT_NEAR(strips()[0].second, 40.0f, 0.1f);
    EXPECT_TRUE(sheet_quad_at(824, 484, 36, 336));
    // The second piece starts where the first ends.
    step_with({ACTION_RIGHT});
    step(10);
    step_with({ACTION_CONFIRM});
    step(10);
    ASSERT_EQ(strips().size(), 2u);
    EXPECT_NEAR(strips()[1].first, 74.0f, 0.1f);
    // Taking off at rest: sound 121 and the segment shrinks away in ten frames.
    before = bench.sound_ids().size();
    step_with({ACTION_CONFIRM});
    EXPECT_FALSE(equip_flags[1]);
    EXPECT_EQ(sounds_since(before), std::vector<int>{SOUND_BACK});
    step(8);
    EXPECT_EQ(strips().size(), 2u);
    step();
    EXPECT_EQ(strips().size(), 1u);
    // Taken off during a cursor move: sound 120.
    step_with({ACTION_LEFT});
    ASSERT_FALSE(menu_cursor_idle());
    before = bench.sound_ids().size();
    step_with({ACTION_CONFIRM});
    EXPECT_FALSE(equip_flags[0]);
    EXPECT_EQ(sounds_since(before), std::vector<int>{SOUND_CONFIRM});
}

TEST_F(EquipPageTest, APieceBeyondTheCapacityIsRefusedSilently)
{
    equip_weight[2] = 950;
    Task* m = open_equipment({0, 2});
    ASSERT_NE(m, nullptr);
    step_with({ACTION_CONFIRM});
    step(10);
    step_with({ACTION_RIGHT});
    step(10);
    ASSERT_EQ(m->work[MENU_EQUIP_WORK_PIECE], 2);
    const size_t before = bench.sound_ids().size();
    step_with({ACTION_CONFIRM});
    EXPECT_FALSE(equip_flags[2]);
    EXPECT_TRUE(sounds_since(before).empty());
}

TEST_F(EquipPageTest, TakingOffTheOldestSlidesTheNewerSegmentsLeft)
{
    bench.own(EQUIP_FIRST_ITEM + 0);
    bench.own(EQUIP_FIRST_ITEM + 1);
    inv_equip(EQUIP_FIRST_ITEM + 0);
    inv_equip(EQUIP_FIRST_ITEM + 1);
    Task* m = open(ACTION_PAGE_0 + 1);
    ASSERT_NE(m, nullptr);
    step(10);
    ASSERT_EQ(strips().size(), 2u);
    EXPECT_NEAR(strips()[1].first, 74.0f, 0.1f);
    step_with({ACTION_CONFIRM});
    step(4);
    ASSERT_EQ(strips().size(), 2u);
    EXPECT_LT(strips()[1].first, 74.0f);
    EXPECT_NEAR(strips()[1].first, 34.0f + strips()[0].second, 0.1f);
    step(6);
    ASSERT_EQ(strips().size(), 1u);
    EXPECT_EQ(strips()[0].first, 34.0f);
}

TEST_F(EquipPageTest, Item76HalvesEverySegmentTheNextFrame)
{
    bench.own(EQUIP_FIRST_ITEM + 0);
    inv_equip(EQUIP_FIRST_ITEM + 0);
    Task* m = open(ACTION_PAGE_0 + 1);
    ASSERT_NE(m, nullptr);
    step(10);
    ASSERT_EQ(strips().size(), 1u);
    EXPECT_NEAR(strips()[0].second, 40.0f, 0.1f);
    bench.own(ITEM_CAPACITY_UP);
    step();
    EXPECT_NEAR(strips()[0].second, 20.0f, 0.1f);
}

TEST_F(EquipPageTest, WithNoPieceOwnedThereIsNoCursorAndKeysDoNothing)
{
    Task* m = open_equipment({});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->work[MENU_EQUIP_WORK_PIECE], -1);
    EXPECT_EQ(menu_cursor, nullptr);
    const size_t before = bench.sound_ids().size();
    for (int action : {ACTION_RIGHT, ACTION_DOWN, ACTION_CONFIRM})
        step_with({action}), step();
    EXPECT_TRUE(sounds_since(before).empty());
    EXPECT_EQ(equip_list[0], 0);
    // The weight texts show all the same.
    EXPECT_NE(text_drawn().find('c'), std::string::npos);
}

TEST_F(EquipPageTest, MovesInTheGridAndRightInColumnThreeLetsDownRun)
{
    Task* m = open_equipment({3, 6, 7});
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->work[MENU_EQUIP_WORK_PIECE], 3);
    // Right in column 3 does not wrap; the down test runs in the same frame and
    // finds piece 7 below.
    step_with({ACTION_RIGHT, ACTION_DOWN});
    EXPECT_EQ(m->work[MENU_EQUIP_WORK_PIECE], 7);
    EXPECT_FLOAT_EQ(menu_cursor->floats[MENU_CURSOR_FLOAT_TARGET_X], 22.0f + 148.0f * 3);
    EXPECT_FLOAT_EQ(menu_cursor->floats[MENU_CURSOR_FLOAT_TARGET_Y], 142.0f);
    step(10);
    step_with({ACTION_LEFT});
    EXPECT_EQ(m->work[MENU_EQUIP_WORK_PIECE], 6);
}

TEST_F(EquipPageTest, EveryBarInUseLeavesTheNewPieceWithoutASegment)
{
    for (int k = 0; k < 20; k++) {
        bench.own(EQUIP_FIRST_ITEM + k);
        equip_weight[k] = 10;
        inv_equip(EQUIP_FIRST_ITEM + k);
    }
    Task* m = open(ACTION_PAGE_0 + 1);
    ASSERT_NE(m, nullptr);
    step(10);
    EXPECT_EQ(strips().size(), 20u);
    // Off and at once on again: the shrinking segment still holds its sub-slot.
    step_with({ACTION_CONFIRM});
    step();
    step_with({ACTION_CONFIRM});
    EXPECT_TRUE(equip_flags[0]);
    step(12);
    EXPECT_EQ(strips().size(), 19u);
    step_with({ACTION_CANCEL});
    EXPECT_GT(frames_to_end(), 0);
}

// The preview of the weight under the cursor: pulsing, from the bar's end, and
// cut at the capacity icon when it does not fit.
TEST_F(EquipPageTest, ThePreviewPulsesFromTheBarsEndAndStopsAtTheCapacityIcon)
{
    equip_weight[1] = 950;
    bench.own(EQUIP_FIRST_ITEM + 0);
    bench.own(EQUIP_FIRST_ITEM + 1);
    inv_equip(EQUIP_FIRST_ITEM + 0);
    Task* m = open(ACTION_PAGE_0 + 1);
    ASSERT_NE(m, nullptr);
    step(10);
    // On an equipped piece the pulse rests at 0.
    EXPECT_EQ(m->work[MENU_WORK_PULSE], 0);
    step_with({ACTION_RIGHT});
    step(10);
    const int pulse = m->work[MENU_WORK_PULSE];
    EXPECT_GT(pulse, 0);
    float end = 0.0f;
    for (const Quad& q : sheet_quads())
        if (q.ty == 156.0f && (q.tx == 384.0f || q.tx == 396.0f)) {
            EXPECT_EQ(q.alpha, pulse);
            end = std::max(end, q.x + q.w);
        }
    EXPECT_NEAR(end, 442.0f, 0.5f);
    // Owning item 76 makes it fit: half the length, on the piece's own strip.
    bench.own(ITEM_CAPACITY_UP);
    step();
    Quad q;
    ASSERT_TRUE(sheet_quad_at(139 + 12, 156, 54, 334, &q));
    EXPECT_NEAR(q.w, 190.0f, 0.1f);
}

TEST_F(EquipPageTest, WeightTextsEndAtTheirRightEdgesAndTheClassFollowsTheName)
{
    equip_weight[2] = 250;
    bench.own(EQUIP_FIRST_ITEM + 2);
    inv_equip(EQUIP_FIRST_ITEM + 2);
    Task* m = open(ACTION_PAGE_0 + 1);
    ASSERT_NE(m, nullptr);
    step();
    // "250wc" ends at 479 and "750w" at 612: the last glyph of each run.
    const std::vector<DrawnGlyph> g = glyphs();
    auto last_x = [&g](char c) {
        float x = -1.0f;
        for (const DrawnGlyph& d : g)
            if (d.c == c)
                x = std::max(x, d.x);
        return x;
    };
    EXPECT_LT(last_x('c'), 479.0f);
    EXPECT_GT(last_x('c'), 479.0f - 18.0f);
    // Class 1 of piece 2 in its colour right after the name.
    DrawnGlyph name, label;
    ASSERT_TRUE(glyph_at('N', &name));
    ASSERT_TRUE(glyph_at('h', &label));
    EXPECT_EQ(label.colour, 0xFF001464u);
    EXPECT_GT(label.x, name.x);
    EXPECT_EQ(label.y, name.y);
}

}  // namespace
