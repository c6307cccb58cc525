// The conversation window on the object bench, opened through the player's
// start of a talk and driven by scripted keys, with the real text drawer,
// message windows, pop-ups, dialog, hint panel and memo list: the 6-frame fold,
// the kinds with and without the reading item, the keys, the page composed once,
// what the text gives (once), the item and notice windows, the close, and the
// recording into the memo store.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/msgwin.h"
#include "events/popup.h"
#include "events/talk.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/fade.h"
#include "screens/dialog.h"
#include "screens/memo_list.h"
#include "screens/screen_window.h"
#include "screens/slide_panel.h"
#include "player/progress.h"

namespace {

// Conversation entries of the test texts.
enum : int32_t {
    // The entries start at 10 because texts 0 and 9 are taken by the field's name. T_COUNT is the
    // size of the table, so a new entry belongs before it.
    T_PLAIN = 10,
    T_SCRIPT,
    T_OLD,
    // The three key texts must stay consecutive: talk_texts() fills them in a loop as T_KEY_A + k.
    T_KEY_A,
    T_KEY_B,
    T_KEY_C,
    T_GIVE,         // kind 0: gives item 20
    T_GIVE_SCRIPT,  // kind 1: gives item 20 and sets flag 300
    T_GIVE_KEY,     // kind 3: the same
    T_MAP,          // kind 0: gives item 70
    T_PICTURE,      // kind 1 with slate picture 2
    T_BAD_PICTURE,  // kind 1 naming slate picture 3
    T_NO_NUMBERS,
    T_ODD_KIND,     // kind 7
    T_COUNT,
};

constexpr int GIVEN = 20;
constexpr int SOUND_OPENS = 38, SOUND_NOTICE = 39, SOUND_ITEM = 23, SOUND_QUESTION = 120;
// Each colour has 0x50 in a byte of its own, so the colour of a drawn glyph tells which pass drew
// it.
constexpr uint32_t SHADOW = 0xFF500000u, LIGHT = 0xFF005000u, INK = 0xFF000050u;

std::vector<TextCodes> talk_texts()
{
    std::vector<TextCodes> e = screen_texts();
    e[0] = text_number_list({9});  // the field's name: text 9
    // The resize has to come before the assignments below, which index entries 9 to T_COUNT - 1.
    e.resize(T_COUNT);
    e[9] = text_join_lines({text_ascii_codes("F"), text_ascii_codes("G")});
    // An entry is four lines: the text, its numbers (the kind first, then the picture if there is
    // one), the picture's region as x, y, width and height, and the place where it is drawn.
    auto entry = [](const TextCodes& text, std::vector<uint16_t> numbers) {
        return text_join_lines({text, text_number_list(numbers), text_number_list({4, 5, 40, 30}),
                                text_number_list({300, 60})});
    };
    e[T_PLAIN] = entry(text_ascii_codes("AB"), {0});
    e[T_SCRIPT] = entry(text_ascii_codes("CD"), {1});
    e[T_OLD] = entry(text_ascii_codes("EF"), {2});
    for (int k = 0; k < 3; k++)
        e[size_t(T_KEY_A + k)] = entry(text_ascii_codes("GH"), {3});
    // Code 66 takes the item to give, and code 64 takes a flag and its value. The K behind them
    // keeps the text going after the commands. All three giving entries share this text, so they
    // differ in their kind alone.
    const TextCodes gives = text_ascii_codes("IJ") + TextCodes{66, GIVEN, 64, 300, 1} + text_ascii_codes("K");
    e[T_GIVE] = entry(gives, {0});
    e[T_GIVE_SCRIPT] = entry(gives, {1});
    e[T_GIVE_KEY] = entry(gives, {3});
    e[T_MAP] = entry(text_ascii_codes("M") + TextCodes{66, 70}, {0});
    e[T_PICTURE] = entry(text_ascii_codes("AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA"), {1, 2});
    e[T_BAD_PICTURE] = entry(text_ascii_codes("AAAA AAAA AAAA AAAA AAAA AAAA AAAA AAAA"), {1, 3});
    // No number lines follow the text here, which is the case of an entry whose kind cannot be
    // read.
    e[T_NO_NUMBERS] = text_ascii_codes("NO");
    e[T_ODD_KIND] = entry(text_ascii_codes("OD"), {7});
    return e;
}

struct TalkTest : ScreenWindowTest {
    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        // The texts go in after the base set-up. Field, room and screen are zeroed because a
        // recording stores values derived from them, such as name text 9 for field 0.
        use_screen_texts(talk_texts());
        progress_alloc();
        cur_field = 0;
        cur_room = 0;
        cur_screen = 0;
    }
    // A talk started by the player, in the run window it asks for.
    Task* talk(int32_t text)
    {
        // Clearing the sounds first makes sounds_of() count from the start of this talk on, which
        // the tests that open several talks in a loop depend on.
        bench.sounds.clear();
        EXPECT_TRUE(player_start_talk(text, 0, 0, 0, 0, 0, 0, 0, 0));
        // The start only requests the run window. Applying it here puts it in force before the
        // first frame is stepped.
        task_apply_pending_window();
        std::vector<Task*> made = ObjectBench::made_by(talk_create);
        return made.empty() ? nullptr : made.back();
    }
    static std::vector<Task*> windows() { return ObjectBench::made_by(msgwin_talk_create); }
    // Frames until the talk reaches the state (at most 200).
    void run_until(const Task* t, int32_t state)
    {
        // The loop also ends when the task does, so a talk that closes too early fails the check
        // below without running through all 200 frames.
        for (int i = 0; i < 200 && t->active && t->state != state; i++)
            step();
        // A failed ASSERT leaves this helper only, and the calling test goes on with its next
        // line. The same holds for equip() and the other void helpers.
        ASSERT_EQ(t->state, state);
    }
    void equip(uint8_t item) { ASSERT_TRUE(inv_equip(item)); }
    // Through the text to its end, then closed with confirm; true once it has ended.
    bool read_and_close(Task* t)
    {
        run_until(t, TALK_SHOWN);
        step(30);
        step_with({ACTION_CONFIRM});
        // The confirm frame begins the closing and six more fold the window away, so eight frames
        // leave two to spare.
        step(8);
        return !t->active;
    }
};

// ---- the fold ----

TEST_F(TalkTest, ItUnfoldsInSixFramesThenTypesAndFoldsAwayInSixAfterConfirm)
{
    Task* t = talk(T_SCRIPT);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->list, TALK_LIST);
    EXPECT_EQ(t->depth, TALK_DEPTH);
    EXPECT_TRUE(flag_words[1] & TALK_FW1_OPEN);
    EXPECT_TRUE(flag_words[2] & TALK_FW2_OPEN);
    EXPECT_TRUE(flag_words[0] & TALK_FW0_ACTIONS_OFF);
    step();
    EXPECT_FALSE(flag_words[0] & TALK_FW0_ACTIONS_OFF) << "the keys work again from the first frame";
    // Five steps of 0.03 down from 1.15 leave the single-precision scale just above 1.0, so the
    // fifth frame is still opening. The sixth would give about 0.97, yet the scale must read
    // exactly 1.0: it is held there.
    step(4);
    EXPECT_EQ(t->state, TALK_OPENING);
    EXPECT_TRUE(windows().empty());
    step();
    EXPECT_EQ(t->state, TALK_SHOWING) << "1.15 - 6 x 0.03 in single precision";
    EXPECT_EQ(t->floats[TALK_FLOAT_FRAME_SCALE], 1.0f);
    EXPECT_EQ(t->work[TALK_WORK_PAGE_ALPHA], 255);
    EXPECT_EQ(t->work[TALK_WORK_DIM], 30);
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(sounds_of(SOUND_OPENS), 1);

    run_until(t, TALK_SHOWN);
    EXPECT_EQ(t->work[TALK_WORK_FRAME_MARK], 1);
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(t->state, TALK_CLOSING) << "asked in the update, begun in the after-hit";
    EXPECT_TRUE(windows().empty()) << "the message windows end when the closing begins";
    // The closing began in the confirm frame, so five frames here are not enough and the sixth
    // ends the task. The talk flag has to stay set until then.
    step(5);
    EXPECT_EQ(t->state, TALK_CLOSING);
    EXPECT_TRUE(flag_words[0] & TALK_FW0_TALK);
    step();
    EXPECT_FALSE(t->active) << "6 closing frames, in single precision too";
    EXPECT_FALSE(flag_words[0] & TALK_FW0_TALK);
    // Ending the talk requests the run window from 0 to 26, which is read here as the pending
    // request.
    EXPECT_EQ(task_pending_first, 0);
    EXPECT_EQ(task_pending_end, 26);
    EXPECT_FALSE(flag_words[1] & TALK_FW1_OPEN);
    EXPECT_FALSE(flag_words[2] & TALK_FW2_OPEN);
    EXPECT_EQ(ObjectBench::made_by(fade_overlay_create).size(), 0u);
}

TEST_F(TalkTest, CancelClosesItAsConfirmDoes)
{
    Task* t = talk(T_PLAIN);
    run_until(t, TALK_SHOWN);
    step_with({ACTION_CANCEL});
    EXPECT_EQ(t->state, TALK_CLOSING);
    step(6);
    EXPECT_FALSE(t->active);
}

// ---- the kinds ----

struct KindCase {
    const char* what;
    int32_t text;
    bool reader;   // item 85 equipped
    bool old;      // flag 746 set
    // The result and the readable flag are separate: a kind 3 text read with item 85 at its first
    // key is readable while its result is still 0.
    uint8_t result;
    bool readable;
    // The message windows: final atlas, leading atlas, prompt; second window too for kind 3.
    std::vector<std::vector<int32_t>> windows;
};

TEST_F(TalkTest, EachKindOpensItsWindowsAndIsReadableOnlyWithItsItem)
{
    // In the window columns a part that can be read ends on atlas 0, and one that cannot ends on
    // the atlas it began with. The prompt belongs to the last window alone, so the first of kind
    // 3's two windows has 0.
    const KindCase cases[] = {
        {"kind 0", T_PLAIN, false, false, 1, true, {}},
        {"kind 1 without item 85", T_SCRIPT, false, false, 0, false, {{1, 1, 1}}},
        {"kind 1 with item 85", T_SCRIPT, true, false, 1, true, {{0, 1, 1}}},
        {"kind 2 with item 85 before the third key", T_OLD, true, false, 0, false, {{2, 2, 1}}},
        {"kind 2 with item 85 after it", T_OLD, true, true, 1, true, {{0, 2, 1}}},
        {"kind 2 after the third key without item 85", T_OLD, false, true, 0, false, {{2, 2, 1}}},
        {"kind 3 without item 85", T_KEY_A, false, false, 0, false, {{1, 1, 0}, {2, 2, 1}}},
        {"kind 3 with item 85, a first key", T_KEY_A, true, false, 0, true, {{0, 1, 0}, {2, 2, 1}}},
        {"kind 3 with item 85 after the third key", T_KEY_A, true, true, 1, true, {{0, 1, 0}, {0, 2, 1}}},
        {"a kind past 3", T_ODD_KIND, true, true, 0, false, {}},
        {"an entry without its numbers reads as kind 0", T_NO_NUMBERS, false, false, 1, true, {}},
        {"a text the tables lack", 500, false, false, 1, true, {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reader)
            equip(TALK_ITEM_READER);
        // The flag has to be set before talk(), because the start of the talk already settles the
        // result and the readable flag. Both are checked before any frame is stepped.
        game_flags[TALK_FLAG_OLD_SCRIPT] = c.old;
        Task* t = talk(c.text);
        EXPECT_EQ(talk_result, c.result);
        EXPECT_EQ((flag_words[1] & TALK_FW1_READABLE) != 0, c.readable);
        // Six frames are the whole fold, and the message windows are made in the last of them.
        step(6);
        ASSERT_EQ(windows().size(), c.windows.size());
        for (size_t i = 0; i < c.windows.size(); i++) {
            SCOPED_TRACE(i);
            // The second pointer is read only for kind 3, whose rows list two windows.
            const Task* const w[2] = {static_cast<const Task*>(t->ptrs[TALK_PTR_WINDOW]),
                                      static_cast<const Task*>(t->ptrs[TALK_PTR_WINDOW2])};
            ASSERT_NE(w[i], nullptr);
            EXPECT_EQ(w[i]->list, TALK_LIST + 1);
            EXPECT_EQ(w[i]->ints[MSGWIN_INT_TEXT], c.text);
            EXPECT_EQ(w[i]->ints[MSGWIN_INT_BOX_W], 580);
            EXPECT_EQ(w[i]->ints[MSGWIN_INT_BOX_H], 4000);
            EXPECT_EQ(w[i]->ints[MSGWIN_INT_ATLAS], c.windows[i][0]);
            EXPECT_EQ(w[i]->ints[MSGWIN_INT_LEAD_ATLAS], c.windows[i][1]);
            EXPECT_EQ(w[i]->ints[MSGWIN_INT_PROMPT], c.windows[i][2]);
            EXPECT_EQ(w[i]->ints[MSGWIN_INT_SOUND], i == 0 ? 107 : -1);
            // The second window starts where the page's repeat of the text starts, so the typed
            // text lies over the composed one.
            EXPECT_EQ(w[i]->floats[MSGWIN_FLOAT_Y], i == 0 ? 50.0f : t->floats[TALK_FLOAT_SECOND_Y]);
        }
        if (c.windows.empty()) {
            step();
            EXPECT_EQ(t->state, TALK_SHOWN) << "printed at once";
        }
        task_kill_with_destroy(t);
        // Equipment and the key count outlast a talk. Without the reset a later row would start
        // with the reader equipped or with T_KEY_A already counted.
        equip_reset();
        progress_clear();
        game_flags[TALK_FLAG_KEYS] = 0;
    }
}

TEST_F(TalkTest, KeyTextsCountThreeDistinctKeysAndAnnounceEachAfterTheText)
{
    equip(TALK_ITEM_READER);
    // The steps build on each other, so nothing is reset between them. Reading A again leaves the
    // count at 1 and brings no notice, C makes it 3 and sets flag 746, and B after that changes
    // nothing. The notice line is 51 plus the count.
    const struct {
        int32_t text;
        int32_t keys;          // flag 741 after it
        int32_t notice_line;   // -1: none
        bool old;              // flag 746 after it
    } steps[] = {{T_KEY_A, 1, 52, false}, {T_KEY_A, 1, -1, false}, {T_KEY_B, 2, 53, false},
                 {T_KEY_C, 3, 54, true},  {T_KEY_B, 3, -1, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        Task* t = talk(s.text);
        // The key is counted at the start of the talk, before any frame, while its notice waits
        // until the text has been shown.
        EXPECT_EQ(game_flags[TALK_FLAG_KEYS], s.keys);
        EXPECT_EQ(game_flags[TALK_FLAG_OLD_SCRIPT] != 0, s.old);
        run_until(t, TALK_SHOWN);
        const Task* notice = static_cast<const Task*>(t->ptrs[TALK_PTR_POPUP]);
        if (s.notice_line < 0) {
            EXPECT_EQ(notice, nullptr);
        } else {
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->create_fn, popup_text_notice_create);
            EXPECT_EQ(notice->ints[POPUP_INT_ID], s.notice_line);
            EXPECT_EQ(sounds_of(SOUND_NOTICE), 1);
        }
        EXPECT_TRUE(read_and_close(t));
    }
    // With the three keys the old script reads in full.
    talk(T_OLD);
    EXPECT_EQ(talk_result, 1);
}

// ---- the page ----

TEST_F(TalkTest, ThePageIsComposedOnTheFirstFrameInThreePassesOrInPlainInk)
{
    const struct {
        const char* what;
        int32_t text;
        std::vector<uint32_t> colours;  // of the passes, in order
        const char* atlas;
        float second_y;                 // kind 3: the repeat's y, else 0
    } cases[] = {
        {"kind 0 in plain ink", T_PLAIN, {PLAIN}, "font00.png", 0.0f},
        {"kind 1 engraved", T_SCRIPT, {SHADOW, LIGHT, INK}, "font01.png", 0.0f},
        {"kind 3 engraved twice", T_KEY_A, {SHADOW, LIGHT, INK, SHADOW, LIGHT, INK}, "font01.png", 80.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* t = talk(c.text);
        step();
        std::vector<uint32_t> colours;
        std::vector<std::pair<float, float>> at;
        for (const DrawnGlyph& g : glyphs()) {
            // A change of colour or of y starts a new run, so each pass gives one entry as long as
            // the text fits on one line. Both lists grow together, which is why testing one for
            // empty is enough before at.back().
            if (colours.empty() || colours.back() != g.colour || at.back().second != g.y) {
                colours.push_back(g.colour);
                at.push_back({g.x, g.y});
            }
        }
        EXPECT_EQ(colours, c.colours);
        // The ink stands at (30, 50), which puts the shadow at (28, 48) and the light at (33, 53).
        if (c.colours.size() >= 3) {
            // Shadow 2 up and left, light 3 down and right, ink in place.
            EXPECT_NEAR(at[0].first, 28.0f, 0.5f);
            EXPECT_EQ(at[0].second, 48.0f);
            EXPECT_NEAR(at[1].first, 33.0f, 0.5f);
            EXPECT_EQ(at[1].second, 53.0f);
            EXPECT_NEAR(at[2].first, 30.0f, 0.5f);
            EXPECT_EQ(at[2].second, 50.0f);
        }
        EXPECT_EQ(t->floats[TALK_FLOAT_SECOND_Y], c.second_y) << "where the text ended + 30";
        if (c.second_y > 0.0f) {
            // Entry 3 is the shadow of the second engraving. With the repeat at y 80 it is drawn
            // at 78.
            EXPECT_EQ(at[3].second, c.second_y - 2.0f);
        }
        EXPECT_FALSE(draws_on(c.atlas).empty());
        // Composed once: the next frames show it captured, no glyph drawn again.
        step();
        EXPECT_EQ(text_drawn(), "");
        EXPECT_EQ(t->sprite.width, 640.0f);
        task_kill_with_destroy(t);
    }
    EXPECT_EQ(text_ready, 1);
}

TEST_F(TalkTest, APictureIsEngravedOnItsPlateAndTheTextFlowsAroundIt)
{
    // A picture number that is not available must leave the picture pointer null while the text is
    // still engraved.
    for (int32_t text : {T_PICTURE, T_BAD_PICTURE}) {
        SCOPED_TRACE(text);
        Task* t = talk(text);
        step();
        const bool picture = text == T_PICTURE;
        // Entry: region (4, 5) 40 x 30, drawn at (300 + 18, 60 + 40).
        EXPECT_EQ(t->ptrs[TALK_PTR_PICTURE] != nullptr, picture);
        std::map<float, int> per_line;
        for (const DrawnGlyph& g : glyphs())
            if (g.colour == INK)
                per_line[g.y]++;
        // Eight words of 32 pixels and spaces of 10.5 from x 30: the seventh would
        // reach x 318 on the lines the picture covers (y 100..130).
        EXPECT_EQ(per_line[50.0f], 32);
        EXPECT_EQ(per_line[80.0f], 0);
        task_kill_with_destroy(t);
    }
}

// ---- what the text gives ----

TEST_F(TalkTest, WhatATextGivesItGivesOnceHoweverManyPassesDrawIt)
{
    equip(TALK_ITEM_READER);
    for (int32_t text : {T_GIVE, T_GIVE_SCRIPT, T_GIVE_KEY}) {
        SCOPED_TRACE(text);
        bench.own(GIVEN, 0);
        game_flags[300] = 0;
        Task* t = talk(text);
        // The start resets the last given item. From the second round on it would otherwise still
        // hold 20 from the talk before.
        EXPECT_EQ(text_last_item_given, -1);
        run_until(t, TALK_SHOWN);
        step(40);
        EXPECT_EQ(inv_count(GIVEN), 1);
        EXPECT_EQ(text_last_item_given, GIVEN);
        // Clearing the flag by hand while the text is still on show exposes a repeat: if the
        // command ran again in the next ten frames, the flag would be back at 1.
        game_flags[300] = 0;
        step(10);
        EXPECT_EQ(game_flags[300], 0) << "the flag is set once too";
        EXPECT_TRUE(read_and_close(t));
        EXPECT_EQ(inv_count(GIVEN), 1);
        EXPECT_EQ(text_command_gate.codes, nullptr) << "the gate ends with the conversation";
    }
}

TEST_F(TalkTest, TheItemATextGaveShowsItsWindowAfterTheText)
{
    equip(TALK_ITEM_READER);
    const struct {
        const char* what;
        int32_t text;
        bool still_held;
        int item_sounds;
    } cases[] = {
        {"printed at once, with its sound", T_GIVE, true, 1},
        {"typed", T_GIVE_SCRIPT, true, 0},
        {"no longer held", T_GIVE, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bench.own(GIVEN, 0);
        Task* t = talk(c.text);
        // A printed text gives its item as the page is composed in the first frame, so the item
        // can be taken away again only after that. The window is decided later, when the text is
        // done, and by then the item is gone.
        step(2);
        if (!c.still_held)
            bench.own(GIVEN, 0);
        run_until(t, TALK_SHOWN);
        const Task* popup = static_cast<const Task*>(t->ptrs[TALK_PTR_POPUP]);
        EXPECT_EQ(popup != nullptr, c.still_held);
        if (popup) {
            EXPECT_EQ(popup->create_fn, popup_item_received_create);
            EXPECT_EQ(popup->ints[POPUP_INT_ID], GIVEN);
            EXPECT_EQ(popup->list, TALK_LIST);
            EXPECT_EQ(t->work[TALK_WORK_POPUP_OPENED], 1);
        }
        // The sound goes with the window of a printed text. The last row is printed at once too,
        // but with no window it plays none.
        EXPECT_EQ(sounds_of(SOUND_ITEM), c.item_sounds);
        EXPECT_TRUE(read_and_close(t));
        EXPECT_TRUE(ObjectBench::made_by(popup_item_received_create).empty()) << "it ends with the conversation";
    }
}

TEST_F(TalkTest, Item70ShowsItsWindowOncePerFieldAndFieldsPastTheBitWordAlways)
{
    // field_map_bits keeps one bit per field and carries over from step to step, so field 3 shows
    // the window only the first time. Field 40 has no bit in a 32-bit word: it leaves the bits
    // alone and shows the window on both visits.
    const struct {
        uint8_t field;
        bool window;
        uint32_t bits_after;
    } steps[] = {{3, true, 1u << 3}, {3, false, 1u << 3}, {4, true, 1u << 3 | 1u << 4}, {40, true, 1u << 3 | 1u << 4},
                 {40, true, 1u << 3 | 1u << 4}};
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.field));
        cur_field = s.field;
        // Item 70 is held through the field's area flag in fields up to 18.
        bench.own(70, 1);
        game_flags[209 + 3] = game_flags[209 + 4] = 1;
        Task* t = talk(T_MAP);
        run_until(t, TALK_SHOWN);
        EXPECT_EQ(t->ptrs[TALK_PTR_POPUP] != nullptr, s.window);
        EXPECT_EQ(field_map_bits, s.bits_after);
        EXPECT_TRUE(read_and_close(t));
    }
}

TEST_F(TalkTest, CancelClosesAnItemWindowShownForMoreThan60Frames)
{
    Task* t = talk(T_GIVE);
    // Taken away before the first frame, so the item held later is the one this text gives.
    bench.own(GIVEN, 0);
    run_until(t, TALK_SHOWN);
    Task* popup = static_cast<Task*>(t->ptrs[TALK_PTR_POPUP]);
    ASSERT_NE(popup, nullptr);
    step(70);
    ASSERT_EQ(popup->state, POPUP_SHOWN);
    // The rule of the end of the frame, as it finds the window before the update
    // has taken the key for closing the conversation.
    for (int32_t shown : {60, 61}) {
        SCOPED_TRACE(shown);
        // The counter is set by hand to hit both sides of the limit: 60 frames are not enough, 61
        // are.
        popup->work[POPUP_WORK_SHOWN] = shown;
        input_script_poll({ACTION_CANCEL});
        // Calling the after-hit directly leaves out the update, which in a whole frame would take
        // the cancel first and close the conversation.
        talk_hit(t);
        EXPECT_EQ(popup->state, shown > 60 ? POPUP_CLOSING : POPUP_SHOWN);
        EXPECT_EQ(t->work[TALK_WORK_POPUP_OPENED], shown > 60 ? 0 : 1);
        input_script_poll({});
    }
    // In play the same cancel closes the conversation, and the window with it.
    popup->state = POPUP_SHOWN;
    step_with({ACTION_CANCEL});
    step(6);
    EXPECT_FALSE(t->active);
    EXPECT_TRUE(ObjectBench::made_by(popup_item_received_create).empty());
}

TEST_F(TalkTest, ItsDestroyEndsEveryWindowItHolds)
{
    equip(TALK_ITEM_READER);
    Task* t = talk(T_KEY_A);
    // Six frames for the fold and one more, so both message windows of kind 3 are there. Killing
    // the task skips the closing frames, which leaves the clean-up to its destroy alone.
    step(7);
    ASSERT_EQ(windows().size(), 2u);
    task_kill_with_destroy(t);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(ObjectBench::made_by(fade_overlay_create).empty());
    EXPECT_FALSE(flag_words[1] & TALK_FW1_OPEN);
    EXPECT_FALSE(flag_words[2] & TALK_FW2_OPEN);
}

// ---- recording ----

struct RecordingTest : TalkTest {
    Task* t = nullptr;

    // A readable text with item 89: the panel slides in after the text; item
    // opens the memo list.
    void open_list(int32_t text = T_PLAIN)
    {
        equip(TALK_ITEM_MEMO);
        t = talk(text);
        run_until(t, TALK_SHOWN);
        // The panel comes one frame after the text is shown.
        step();
        Task* panel = static_cast<Task*>(t->ptrs[TALK_PTR_PANEL]);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->create_fn, menu_slide_panel_create);
        EXPECT_EQ(panel->ints[SLIDE_PANEL_INT_LINE], 43);
        // These frames give the panel time to slide in before the item key is pressed.
        step(9);
        step_with({ACTION_ITEM});
        ASSERT_EQ(t->state, TALK_RECORDING);
        EXPECT_EQ(panel->state, SLIDE_PANEL_LEAVING);
        EXPECT_TRUE(flag_words[2] & TALK_FW2_HOLD);
        EXPECT_TRUE(windows().empty());
    }
    void down(int n)
    {
        for (int i = 0; i < n; i++) {
            step_with({ACTION_MENU_DOWN});
            // The free frame between two presses lets each one count as a new press.
            step();
        }
    }
    // The question the dialog puts, answered with the left choice (yes) or confirm alone (no).
    void answer(int32_t line, bool yes)
    {
        const std::vector<Task*> d = ObjectBench::made_by(menu_confirm_create);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0]->ints[DIALOG_INT_LINE], line);
        // The dialog gets six frames to open before it is given a key. It starts on the right
        // choice, no, so a yes has to move left before the confirm.
        step(6);
        if (yes)
            step_with({ACTION_LEFT});
        step_with({ACTION_CONFIRM});
        step(7);
        EXPECT_TRUE(ObjectBench::made_by(menu_confirm_create).empty());
    }
};

TEST_F(RecordingTest, WithoutItem89OrAReadableTextNoPanelComes)
{
    Task* plain = talk(T_PLAIN);
    run_until(plain, TALK_SHOWN);
    step(20);
    EXPECT_EQ(plain->ptrs[TALK_PTR_PANEL], nullptr);
    task_kill_with_destroy(plain);
    // The second half has item 89 but lacks item 85, so the kind 1 text is not readable and the
    // panel stays away for that reason.
    equip(TALK_ITEM_MEMO);
    Task* unread = talk(T_SCRIPT);
    run_until(unread, TALK_SHOWN);
    step(20);
    EXPECT_EQ(unread->ptrs[TALK_PTR_PANEL], nullptr);
}

TEST_F(RecordingTest, TheListScrollsOverTenEntriesOrTwentyWithItem90)
{
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        if (all)
            equip(MEMO_ITEM_ALL_ENTRIES);
        open_list();
        // Seven rows are visible, with the cursor on 0 to 6, so the first row stops at 10 - 7 = 3
        // or 20 - 7 = 13.
        const int32_t last_first = all ? 13 : 3;
        std::vector<float> thumbs;
        // Reaching the last entry takes 9 presses with ten entries and 19 with twenty. The rest of
        // the 30 check that the list stops there and does not wrap round.
        down(30);
        EXPECT_EQ(t->work[MEMO_WORK_CURSOR_ROW], 6);
        EXPECT_EQ(t->work[MEMO_WORK_FIRST_ROW], last_first);
        // By the step sizes the end would be 74 + 3 x 106.7 = 394.1 or 74 + 13 x 24.6 = 393.8, but
        // the thumb has to stand at exactly 394 in both lists.
        EXPECT_EQ(t->floats[MEMO_FLOAT_THUMB_Y], 394.0f);
        step_with({ACTION_MENU_UP});
        step();
        EXPECT_EQ(t->work[MEMO_WORK_CURSOR_ROW], 5);
        // Five presses bring the cursor from row 5 to row 0. Only the next one scrolls the list,
        // giving a thumb at 287.4 with ten entries and 369.2 with twenty.
        for (int i = 0; i < 5; i++) {
            step_with({ACTION_MENU_UP});
            step();
        }
        step_with({ACTION_MENU_UP});
        EXPECT_EQ(t->work[MEMO_WORK_FIRST_ROW], last_first - 1);
        EXPECT_EQ(t->floats[MEMO_FLOAT_THUMB_Y], float(last_first - 1) * (all ? 24.6f : 106.7f) + 74.0f);
        task_kill_with_destroy(t);
        // The talk is killed with the list still open, so the flag word that carries the hold bit
        // is cleared by hand before the next round.
        flag_words[2] = 0;
        equip_reset();
    }
}

TEST_F(RecordingTest, RecordingIntoAnEmptyEntryWritesItAtOnce)
{
    open_list();
    down(2);
    step_with({ACTION_CONFIRM});
    EXPECT_TRUE(ObjectBench::made_by(menu_confirm_create).empty()) << "no question";
    const MarkerRecord& r = marker_records[2];
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.f, 1) << "kind 1: shown with its picture";
    EXPECT_EQ(r.d, T_PLAIN);
    EXPECT_EQ(r.e, 0);
    EXPECT_EQ(r.a, 9) << "the field's name";
    EXPECT_EQ(r.b, 9);
    EXPECT_EQ(r.c, 3) << "the screen's running number + 3";
    EXPECT_EQ(r.use, 1);
}

TEST_F(RecordingTest, AnEntryInUseIsOverwrittenOnlyAfterYes)
{
    ASSERT_TRUE(world_set_marker_entry(0, 0, 0, 99, 1, 1, 1, false));
    // The no comes first, because the yes replaces text 99 and would leave the other round nothing
    // to compare with.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        open_list();
        bench.sounds.clear();
        step_with({ACTION_CONFIRM});
        EXPECT_EQ(t->work[TALK_WORK_RECORDING], TALK_RECORDING_OVERWRITE);
        EXPECT_EQ(sounds_of(SOUND_QUESTION), 1);
        answer(LINE_ASK_OVERWRITE, yes);
        EXPECT_EQ(marker_records[0].d, yes ? T_PLAIN : 99);
        EXPECT_EQ(t->work[TALK_WORK_RECORDING], TALK_RECORDING_CHOOSING);
        // The answer is back at -1 after either choice, so the next question cannot pick up an old
        // one.
        EXPECT_EQ(t->work[TALK_WORK_OVERWRITE_ANSWER], -1);
        task_kill_with_destroy(t);
        flag_words[2] = 0;
        equip_reset();
    }
}

TEST_F(RecordingTest, TheEraseOptionEmptiesAnEntryInUseAfterYesAndIgnoresAnEmptyOne)
{
    // Entry 1 is filled and entry 0 left empty, so one press down leads from the ignored case to
    // the one that asks.
    ASSERT_TRUE(world_set_marker_entry(1, 0, 0, 99, 1, 1, 1, false));
    open_list();
    step_with({ACTION_RIGHT});
    EXPECT_EQ(t->work[MEMO_WORK_OPTION], 1);
    step();
    step_with({ACTION_CONFIRM});
    EXPECT_TRUE(ObjectBench::made_by(menu_confirm_create).empty()) << "entry 0 is empty: nothing to ask";
    EXPECT_EQ(t->work[TALK_WORK_RECORDING], TALK_RECORDING_CHOOSING);
    down(1);
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(t->work[TALK_WORK_RECORDING], TALK_RECORDING_ERASE);
    answer(LINE_ASK_ERASE, false);
    EXPECT_EQ(marker_records[1].id, 1);
    // After a no the cursor and the erase option stay as they were, so confirm alone puts the
    // question again.
    step_with({ACTION_CONFIRM});
    answer(LINE_ASK_ERASE, true);
    EXPECT_EQ(marker_records[1].id, MARKER_FREE);
    step_with({ACTION_LEFT});
    EXPECT_EQ(t->work[MEMO_WORK_OPTION], 0);
}

TEST_F(RecordingTest, LeavingTheListTypesTheTextAgainAndBringsThePanelBack)
{
    for (int key : {ACTION_CANCEL, ACTION_ITEM}) {
        SCOPED_TRACE(key);
        equip(TALK_ITEM_READER);
        open_list(T_SCRIPT);
        step(3);
        // The pointer is taken before the key, so the check below shows that this same panel
        // slides in again and not a new one.
        Task* panel = static_cast<Task*>(t->ptrs[TALK_PTR_PANEL]);
        step_with({key});
        EXPECT_EQ(t->state, TALK_SHOWING) << "back to the text at the end of the frame";
        EXPECT_FALSE(flag_words[2] & TALK_FW2_HOLD);
        EXPECT_EQ(windows().size(), 1u);
        EXPECT_EQ(t->work[TALK_WORK_FRAME_MARK], 0);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->state, SLIDE_PANEL_SLIDING_IN);
        step();
        EXPECT_EQ(t->state, TALK_SHOWN) << "its signal is still set";
        task_kill_with_destroy(t);
        equip_reset();
    }
}

TEST_F(RecordingTest, TheListAndTheHeaderAreDrawnWhileRecording)
{
    open_list();
    // One more frame is drawn with the list open, so the text looked up below comes from the list
    // and not from the page.
    step();
    EXPECT_NE(text_drawn().find("E01"), std::string::npos) << text_drawn();
    EXPECT_NE(text_drawn().find('T'), std::string::npos) << "the list's title";
}

}  // namespace
