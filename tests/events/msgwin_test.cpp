// The message windows with the real text drawer on one-letter lines, on the
// object bench: each variant's pace, the skip from the fourth frame, how page
// breaks are passed (box-full ones too, in both layers of the conversation
// variant), the pages-at-once and hold bits, the signal word and its owner, the
// armed item-received window, and the two layers with their band and prompt.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/msgwin.h"
#include "events/popup.h"
#include "window_env.h"
#include "world/flags.h"
#include "render/view.h"

namespace {

constexpr int16_t LIST = 28;
constexpr int TEXT = 5;
constexpr uint32_t LEAD_COLOUR = 0xC8501400u;  // alpha 200, red 80, green 20, blue 0
constexpr uint32_t BLACK = 0xFF000000u;
// Top left corner of the text box. Expected glyph positions below are worked out from it, so a
// wrapped second line lies at Y + 30.
constexpr float X = 50.0f, Y = 60.0f;

// Lines of text 5.
enum : int32_t { ONE_PAGE, TWO_PAGES, THREE_PAGES, BOX_FULL_PAGES, LONG_LINE };

// The order must match the enum above, because open() passes the enum value as the line's index in
// text 5.
std::vector<TextCodes> lines()
{
    // The page break is a code of its own, joined between the letters' codes. Glyphs after it
    // belong to the next page.
    const TextCodes page{68};
    return {
        text_ascii_codes("ABCDEFGH"),
        text_ascii_codes("ABC") + page + text_ascii_codes("DEF"),
        text_ascii_codes("ABCDEF") + page + text_ascii_codes("GH") + page + text_ascii_codes("IJ"),
        // One word a line in a 40 x 60 box: "EF" would start a third line.
        text_ascii_codes("AB CD EF GH"),
        text_ascii_codes("ABCDEFGHIJKLMNOPQRST"),
    };
}

// The defaults give an eight-glyph line in a box wide enough to hold it, with no sound, prompt or
// signal, so a test names just the arguments it is about.
struct WinArgs {
    int32_t line = ONE_PAGE;
    int32_t box_w = 400, box_h = 200;
    int32_t sound = -1;
    int32_t atlas = 0;
    int32_t seventh = 1;  // A: frames per glyph; C: the leading layer's atlas
    int32_t prompt = 0;
    float size = 21.0f;
    void* signal = nullptr;
};

struct MsgwinTest : WindowTest {
    void SetUp() override
    {
        WindowTest::SetUp();
        use_texts(window_texts(lines()));
    }
    // The creators read these arguments by position, so the order is fixed: seventh lands in
    // ints[7], counted from zero, and prompt in ints[8]. The caller ends the window with
    // task_kill, so that its glyphs do not mix with those of the next case.
    Task* open(TaskFn creator, const WinArgs& a = {})
    {
        return bench.create(LIST, creator,
                            {.ints = {a.box_w, a.box_h, TEXT, a.line, a.sound, 0, a.atlas, a.seventh, a.prompt},
                             .floats = {X, Y, -20.0f, a.size},
                             .ptrs = {a.signal, nullptr}});
    }
    // Frames until the window waits at a break or has shown its text (at most 60).
    void run_until(const Task* w, int state)
    {
        for (int i = 0; i < 60 && w->state != state; i++)
            step();
        ASSERT_EQ(w->state, state);
    }
    // Tells the two layers of the conversation variant apart by exact colour. Draw order is kept,
    // so front(), back() and an index into the result follow the order of the text.
    std::vector<DrawnGlyph> coloured(uint32_t colour) const
    {
        std::vector<DrawnGlyph> out;
        for (const DrawnGlyph& g : glyphs())
            if (g.colour == colour)
                out.push_back(g);
        return out;
    }
};

struct Variant {
    const char* what;
    TaskFn creator;
    uint8_t language;
    int32_t seventh;
};

// Where a glyph takes n frames, frame f shows 1 + f / n glyphs: with n = 3, frames 1 and 2 show
// one, frames 3 to 5 two and frame 6 three. Typing every frame gives 1 + f, except in C, which
// starts with one glyph and shows f.
TEST_F(MsgwinTest, EachVariantTypesAtItsPace)
{
    const struct {
        Variant v;
        std::vector<size_t> shown;  // glyphs drawn in frames 1..7
    } cases[] = {
        {{"A, 3 frames a glyph", msgwin_create, 0, 3}, {1, 1, 2, 2, 2, 3, 3}},
        {{"A, 0 frames a glyph types every frame", msgwin_create, 0, 0}, {2, 3, 4, 5, 6, 7, 8}},
        {{"B", msgwin_shop_create, 0, 5}, {2, 3, 4, 5, 6, 7, 8}},
        {{"B in language 1, whatever its frame count", msgwin_shop_create, 1, 5}, {1, 1, 2, 2, 2, 3, 3}},
        {{"D", msgwin_banner_create, 0, 5}, {2, 3, 4, 5, 6, 7, 8}},
        {{"C", msgwin_talk_create, 0, 0}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.what);
        // Written for every case, because the language 1 row would otherwise carry over into the
        // rows for D and C.
        language_index = c.v.language;
        Task* w = open(c.v.creator, {.seventh = c.v.seventh});
        for (size_t f = 0; f < c.shown.size(); f++) {
            step();
            EXPECT_EQ(text_drawn(), std::string("ABCDEFGH").substr(0, c.shown[f])) << "frame " << f + 1;
        }
        task_kill(w);
    }
}

TEST_F(MsgwinTest, OnlyBAndCSkipToThePageEndAndOnlyFromTheFourthFrame)
{
    const struct {
        Variant v;
        int key;
        bool skips;
    } cases[] = {
        {{"A", msgwin_create, 0, 1}, ACTION_CONFIRM, false},
        {{"B", msgwin_shop_create, 0, 1}, ACTION_CONFIRM, true},
        {{"B", msgwin_shop_create, 0, 1}, ACTION_CANCEL, true},
        {{"C", msgwin_talk_create, 0, 0}, ACTION_CANCEL, true},
        {{"D", msgwin_banner_create, 0, 1}, ACTION_CONFIRM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.what);
        // The two frames lie on either side of the limit: a press on frame 3 must be ignored even
        // by the variants that skip on frame 4.
        for (int frame : {3, 4}) {
            Task* w = open(c.v.creator, {.line = LONG_LINE, .seventh = c.v.seventh});
            // Stops one frame short, so that the key is down on exactly the frame under test.
            step(frame - 1);
            const size_t before = text_drawn().size();
            step_with({c.key});
            // The line has 20 glyphs and typing reaches about five by frame 4, so a full count can
            // only come from a skip.
            const bool whole = text_drawn().size() == 20;
            EXPECT_EQ(whole, c.skips && frame == 4) << "pressed on frame " << frame << ": " << text_drawn();
            if (!whole)
                EXPECT_EQ(text_drawn().size(), before + 1) << "typing goes on";
            task_kill(w);
        }
    }
}

TEST_F(MsgwinTest, PageBreaksArePassedByTheVariantsOwnKeys)
{
    const struct {
        Variant v;
        int key;
        bool passes;
    } cases[] = {
        {{"A: its creator passes it", msgwin_create, 0, 1}, ACTION_CONFIRM, false},
        {{"B", msgwin_shop_create, 0, 1}, ACTION_CONFIRM, true},
        {{"B", msgwin_shop_create, 0, 1}, ACTION_CANCEL, true},
        {{"D", msgwin_banner_create, 0, 1}, ACTION_CONFIRM, true},
        {{"D", msgwin_banner_create, 0, 1}, ACTION_CANCEL, false},
        {{"C", msgwin_talk_create, 0, 0}, ACTION_CONFIRM, true},
        {{"C", msgwin_talk_create, 0, 0}, ACTION_CANCEL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.v.what) + (c.key == ACTION_CONFIRM ? " confirm" : " cancel"));
        Task* w = open(c.v.creator, {.line = TWO_PAGES, .seventh = c.v.seventh});
        run_until(w, MSGWIN_WAITING);
        // Twelve more frames let C's final layer, which trails the leading one by ten glyphs,
        // reach the break too. For the other variants they show that the wait holds without a key.
        step(12);
        EXPECT_EQ(text_drawn().substr(0, 3), "ABC");
        step_with({c.key});
        step(12);
        // Passed together, C's two layers end on one frame: the final layer's end is
        // taken, and the leading layer's never is.
        const bool two_layers = c.v.creator == msgwin_talk_create;
        EXPECT_EQ(two_layers ? w->work[MSGWIN_WORK_FINAL_STATE] : w->state,
                  c.passes ? MSGWIN_SHOWN : MSGWIN_WAITING);
        if (two_layers && c.passes)
            EXPECT_EQ(w->state, MSGWIN_TYPING);
        const std::string now = text_drawn();
        // D is the first letter of page two and does not occur on page one, so finding it means
        // that the break was passed.
        EXPECT_EQ(now.find('D') != std::string::npos, c.passes) << now;
        if (c.passes) {
            ASSERT_FALSE(glyphs().empty());
            // The last glyph drawn is F, so its x is the box's left edge plus the widths of D and
            // E.
            EXPECT_EQ(glyphs().back().x, X + float(TextTest::width_of('D') + TextTest::width_of('E')));
            EXPECT_EQ(glyphs().back().y, Y) << "the next page starts at the box's top";
        }
        task_kill(w);
    }
}

TEST_F(MsgwinTest, TheSignalIsWrittenOnTheEndFrameWhileItsHolderLives)
{
    Task* owner = bench.create(LIST, window_owner_create);
    owner->work[5] = 0;
    Task* w = open(msgwin_shop_create, {.signal = &owner->work[5]});
    // B shows 1 + f glyphs on frame f, so after six frames one of the eight is missing and the
    // signal must still be 0. The next frame completes the text and sets it.
    step(6);
    EXPECT_EQ(owner->work[5], 0) << "7 glyphs typed";
    step();
    EXPECT_EQ(w->state, MSGWIN_SHOWN);
    EXPECT_EQ(owner->work[5], 1);
    // Cleared by hand, so that a 1 found afterwards can only come from a new write.
    owner->work[5] = 0;
    step(3);
    EXPECT_EQ(owner->work[5], 1) << "again on every frame the end is drawn";
    EXPECT_EQ(text_drawn(), "ABCDEFGH") << "the whole text stays";

    // A word outside the pool is written as well; a word of a task that has
    // ended, whose record another task has taken, is not.
    int32_t outside = 0;
    Task* w2 = open(msgwin_banner_create, {.signal = &outside});
    Task* owner2 = bench.create(LIST, window_owner_create);
    Task* w3 = open(msgwin_banner_create, {.signal = &owner2->work[5]});
    task_kill(owner2);
    Task* stranger = bench.create(LIST, window_owner_create);
    // The case depends on the pool handing out the same record again: w3's signal address is then
    // valid memory that belongs to another task. With a different record, the zero checked below
    // would prove nothing.
    ASSERT_EQ(stranger, owner2);
    stranger->work[5] = 0;
    step(8);
    EXPECT_EQ(w2->state, MSGWIN_SHOWN);
    EXPECT_EQ(w3->state, MSGWIN_SHOWN);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(stranger->work[5], 0);
    task_kill(w);
    task_kill(w2);
    task_kill(w3);
}

// Glyph numbers count from zero and leave out spaces: A is 0, D is 3 and E is 4. Lines are 30
// high, so a box 60 high holds AB and CD, and EF has to start the next page.
TEST_F(MsgwinTest, ABoxFullBreakGoesOnAtTheGlyphThatDidNotFit)
{
    for (const Variant& v : {Variant{"B", msgwin_shop_create, 0, 1}, Variant{"C", msgwin_talk_create, 0, 0}}) {
        SCOPED_TRACE(v.what);
        Task* w = open(v.creator, {.line = BOX_FULL_PAGES, .box_w = 40, .box_h = 60});
        const bool two_layers = v.creator == msgwin_talk_create;
        // run_until is not enough here, because C's final layer reaches the break after the
        // leading one. Both must be waiting before the press, or their next-page numbers could not
        // both be checked.
        for (int i = 0; i < 40 && (w->state != MSGWIN_WAITING ||
                                   (two_layers && w->work[MSGWIN_WORK_FINAL_STATE] != MSGWIN_WAITING));
             i++)
            step();
        ASSERT_EQ(w->state, MSGWIN_WAITING);
        EXPECT_EQ(w->work[MSGWIN_WORK_NEXT_PAGE], 4) << "E, the fifth glyph";
        if (two_layers) {
            ASSERT_EQ(w->work[MSGWIN_WORK_FINAL_STATE], MSGWIN_WAITING);
            EXPECT_EQ(w->work[MSGWIN_WORK_FINAL_NEXT_PAGE], 4);
        }
        step();
        EXPECT_EQ(coloured(BLACK).size(), 4u) << "AB CD in black";
        step_with({ACTION_CONFIRM});
        step(20);
        const auto black = coloured(BLACK);
        ASSERT_EQ(black.size(), 4u) << text_drawn();
        EXPECT_EQ(black[0].c, 'E');
        EXPECT_EQ(black[0].x, X);
        EXPECT_EQ(black[0].y, Y);
        // E and F fill the first line of the new page, so G, at index 2, opens the second line, 30
        // below the top.
        EXPECT_EQ(black[2].c, 'G');
        EXPECT_EQ(black[2].y, Y + 30.0f);
        task_kill(w);
    }
}

TEST_F(MsgwinTest, PagesAtOnceShowsEveryPageWholeAndNeverPassesABreak)
{
    flag_words[2] |= MSGWIN_FW2_PAGES_AT_ONCE;
    for (const Variant& v : {Variant{"B", msgwin_shop_create, 0, 1}, Variant{"C", msgwin_talk_create, 0, 0},
                             Variant{"D", msgwin_banner_create, 0, 1}}) {
        SCOPED_TRACE(v.what);
        Task* w = open(v.creator, {.line = TWO_PAGES});
        step(4);
        // D is left out of this check and is held only to the ones after it: it must stop at the
        // break and not go on to page two.
        if (v.creator != msgwin_banner_create)
            EXPECT_EQ(text_drawn().substr(0, 3), "ABC") << "the first page at once";
        step(20);
        // Without the bit, confirm passes a break in all three of these variants, so staying on
        // page one after this press is the bit's doing.
        step_with({ACTION_CONFIRM});
        step(5);
        // C's leading layer has shown its page; its final layer waits at the break.
        const bool two_layers = v.creator == msgwin_talk_create;
        EXPECT_EQ(two_layers ? w->work[MSGWIN_WORK_FINAL_STATE] : w->state, MSGWIN_WAITING);
        EXPECT_EQ(text_drawn().find('D'), std::string::npos);
        task_kill(w);
    }
}

// Five frames tell the outcomes apart. C runs on and shows five glyphs, A stays on its first glyph
// with its frame count not at 5, and B and D draw nothing.
TEST_F(MsgwinTest, TheHoldBitStopsAAndHidesBAndDButNotC)
{
    flag_words[2] |= MSGWIN_FW2_HOLD;
    const struct {
        Variant v;
        bool moves, drawn;
    } cases[] = {
        {{"A", msgwin_create, 0, 1}, false, true},
        {{"B", msgwin_shop_create, 0, 1}, false, false},
        {{"D", msgwin_banner_create, 0, 1}, false, false},
        {{"C", msgwin_talk_create, 0, 0}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.what);
        Task* w = open(c.v.creator, {.line = LONG_LINE, .seventh = c.v.seventh});
        step(5);
        EXPECT_EQ(w->work[MSGWIN_WORK_FRAMES] == 5, c.moves);
        EXPECT_EQ(text_drawn().size(), c.drawn ? (c.moves ? 5u : 1u) : 0u) << text_drawn();
        task_kill(w);
    }
}

TEST_F(MsgwinTest, WhileASaveIsWrittenBTakesNotTheEndOfItsText)
{
    int32_t done = 0;
    Task* w = open(msgwin_shop_create, {.signal = &done});
    step(6);
    // Set with seven of eight glyphs typed, so the end would be taken on the very next frame. All
    // eight are drawn while the bit is set, yet the state and the signal must not change until it
    // is cleared.
    flag_words[1] |= MSGWIN_FW1_WRITING;
    step(3);
    EXPECT_EQ(text_drawn(), "ABCDEFGH");
    EXPECT_EQ(w->state, MSGWIN_TYPING) << "its limit is put back after the draw";
    EXPECT_EQ(done, 0);
    flag_words[1] &= ~MSGWIN_FW1_WRITING;
    step();
    EXPECT_EQ(w->state, MSGWIN_SHOWN);
    EXPECT_EQ(done, 1);
    task_kill(w);
}

// Three confirm presses are needed, each with one effect: the first opens the item window, the
// second closes it, and the third passes the page break. The message window stays in its waiting
// state until the third.
TEST_F(MsgwinTest, AnArmedWindowOpensTheItemWindowAtTheBreakClosesItAndPassesOnTheNextPress)
{
    for (const Variant& v : {Variant{"B", msgwin_shop_create, 0, 1}, Variant{"D", msgwin_banner_create, 0, 1}}) {
        SCOPED_TRACE(v.what);
        Task* w = open(v.creator, {.line = TWO_PAGES});
        msgwin_arm_item_popup(w, 7);
        run_until(w, MSGWIN_WAITING);
        if (v.creator == msgwin_banner_create) {
            step_with({ACTION_CANCEL});
            EXPECT_EQ(w->ptrs[MSGWIN_PTR_ITEM_WINDOW], nullptr) << "D opens it on confirm only";
        }
        // Counted just before the press, so that the check below sees exactly one new sound from
        // opening the item window.
        const size_t sounds = bench.sound_ids().size();
        step_with({ACTION_CONFIRM});
        Task* item = static_cast<Task*>(w->ptrs[MSGWIN_PTR_ITEM_WINDOW]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->create_fn, popup_item_received_create);
        EXPECT_EQ(item->list, LIST);
        EXPECT_EQ(item->ints[POPUP_INT_ID], 7);
        EXPECT_EQ(bench.sound_ids().size(), sounds + 1);
        EXPECT_EQ(bench.sound_ids().back(), 39);
        msgwin_arm_item_popup(w, 9);
        EXPECT_EQ(w->work[MSGWIN_WORK_ARMED_ITEM], 7) << "ignored while it is open";
        step(9);
        ASSERT_EQ(item->state, POPUP_SHOWN);
        // This press belongs to the item window alone. If the message window took it as well, the
        // page would turn while the item window was still closing.
        step_with({ACTION_CONFIRM});
        EXPECT_EQ(item->state, POPUP_CLOSING);
        EXPECT_EQ(w->state, MSGWIN_WAITING);
        step(9);
        EXPECT_FALSE(item->active) << "ended once closed";
        // The pointer has to be cleared once the item window ends, because the pool may give its
        // record to another task.
        EXPECT_EQ(w->ptrs[MSGWIN_PTR_ITEM_WINDOW], nullptr);
        EXPECT_EQ(w->work[MSGWIN_WORK_ARMED], 0);
        EXPECT_EQ(w->work[MSGWIN_WORK_ARMED_ITEM], 0);
        EXPECT_EQ(w->state, MSGWIN_WAITING);
        step_with({ACTION_CONFIRM});
        EXPECT_EQ(w->state, MSGWIN_TYPING);
        task_kill(w);
    }
}

TEST_F(MsgwinTest, WithoutAFreeRecordTheArmedWindowTriesAgainOnTheNextPress)
{
    Task* w = open(msgwin_shop_create, {.line = TWO_PAGES});
    msgwin_arm_item_popup(w, 7);
    run_until(w, MSGWIN_WAITING);
    std::vector<Task*> fillers;
    // Takes records until creation returns null, so the pool is full when the window tries to open
    // the item window.
    while (Task* t = task_create(58, window_owner_create))
        fillers.push_back(t);
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(w->ptrs[MSGWIN_PTR_ITEM_WINDOW], nullptr);
    // The window stays armed after the failed attempt; that is what lets a later press try again
    // instead of passing the break.
    EXPECT_EQ(w->work[MSGWIN_WORK_ARMED], 1);
    EXPECT_EQ(w->state, MSGWIN_WAITING);
    // The failed creation must leave no int arguments counted in the global, where a later
    // creation could find them.
    EXPECT_EQ(task_int_args.count, 0);
    // Frees a single record, which is enough for the item window to open on the next press.
    task_kill(fillers.back());
    step();
    step_with({ACTION_CONFIRM});
    ASSERT_NE(w->ptrs[MSGWIN_PTR_ITEM_WINDOW], nullptr);
    // The pointer to the filler killed above is still in the list, and the item window may now
    // occupy that record. Checking the creator as well as the active mark keeps this loop from
    // ending it.
    for (Task* t : fillers)
        if (t->active && t->create_fn == window_owner_create)
            task_kill(t);
    task_kill_with_destroy(static_cast<Task*>(w->ptrs[MSGWIN_PTR_ITEM_WINDOW]));
    task_kill(w);
}

// On frame f the leading layer has typed f glyphs and the black layer f - 10. At frame 15 that is
// A to E in black and the ten glyphs F to O in the leading colour.
TEST_F(MsgwinTest, TheConversationVariantLeadsWithABandOfTenColouredGlyphs)
{
    Task* w = open(msgwin_talk_create, {.line = LONG_LINE});
    step(10);
    EXPECT_EQ(coloured(LEAD_COLOUR).size(), 10u);
    EXPECT_TRUE(coloured(BLACK).empty()) << "the final layer starts on the eleventh frame";
    step(5);
    const auto lead = coloured(LEAD_COLOUR);
    const auto black = coloured(BLACK);
    ASSERT_EQ(black.size(), 5u);
    ASSERT_EQ(lead.size(), 10u);
    EXPECT_EQ(black.back().c, 'E');
    EXPECT_EQ(lead.front().c, 'F') << "the band begins where the black text ends";
    EXPECT_EQ(lead.back().c, 'O');
    // The leading layer ends first; from then on only the black text shows.
    step(5);
    EXPECT_EQ(w->state, MSGWIN_SHOWN);
    EXPECT_EQ(coloured(LEAD_COLOUR).size(), 10u);
    step();
    EXPECT_TRUE(coloured(LEAD_COLOUR).empty());
    EXPECT_EQ(coloured(BLACK).size(), 11u);
    step(9);
    EXPECT_EQ(coloured(BLACK).size(), 20u);
    EXPECT_EQ(w->work[MSGWIN_WORK_FINAL_STATE], MSGWIN_SHOWN);
    task_kill(w);
}

TEST_F(MsgwinTest, ASkipOnTheFirstPageShowsItThenTheFinalLayerTypesTheRestPageByPage)
{
    Task* w = open(msgwin_talk_create, {.line = THREE_PAGES});
    // The skip is taken from the fourth frame on, so three frames pass before the press.
    step(3);
    step_with({ACTION_CONFIRM});
    // The skip ends the leading layer for good, so the later pages appear in black alone, typed
    // without a coloured band in front.
    EXPECT_EQ(w->state, MSGWIN_SHOWN);
    EXPECT_EQ(coloured(BLACK).size(), 6u) << "page 1 at once: " << text_drawn();
    EXPECT_TRUE(coloured(LEAD_COLOUR).empty());
    step();
    // The press that passes the break also types the first glyph of the new page on the same
    // frame, hence a lone G.
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(text_drawn(), "G") << "page 2 typed by the final layer, in black";
    EXPECT_EQ(coloured(BLACK).size(), 1u);
    step(6);
    EXPECT_EQ(text_drawn(), "GH");
    step_with({ACTION_CONFIRM});
    step(6);
    EXPECT_EQ(text_drawn(), "IJ");
    EXPECT_EQ(w->work[MSGWIN_WORK_FINAL_STATE], MSGWIN_SHOWN);
    task_kill(w);
}

TEST_F(MsgwinTest, TheConversationPromptShowsOnceBothLayersAreDoneAndItsCursorBlinks)
{
    Task* w = open(msgwin_talk_create, {.line = ONE_PAGE, .prompt = 1});
    // The leading layer finishes eight glyphs on frame 8, while the final layer only starts on
    // frame 11. The line has no P, so a P among the glyphs must belong to the prompt.
    step(9);
    EXPECT_EQ(w->state, MSGWIN_SHOWN);
    EXPECT_EQ(text_drawn().find('P'), std::string::npos) << "the final layer is still typing";
    for (int i = 0; i < 20 && w->work[MSGWIN_WORK_FINAL_STATE] != MSGWIN_SHOWN; i++)
        step();
    ASSERT_EQ(w->work[MSGWIN_WORK_FINAL_STATE], MSGWIN_SHOWN);
    step();
    const auto all = glyphs();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().c, 'P');
    // Equals X plus the -20 that open() passes as its third float.
    EXPECT_EQ(all.back().x, 30.0f);
    EXPECT_EQ(all.back().y, Y + 30.0f) << "30 below the final layer's pen";
    // The cursor under the prompt shows for 7 frames, hides for 7.
    std::string blink;
    for (int i = 0; i < 14; i++) {
        step();
        bool cursor = false;
        // The cursor is picked out by the first corner of its quad, 30 below the prompt, and not
        // by its sheet alone.
        for (const BenchDraw* d : draws_on("font02.png"))
            cursor = cursor || (d->quad(0)[0].x == 30.0f && d->quad(0)[0].y == Y + 60.0f);
        blink += cursor ? '#' : '.';
    }
    // Fourteen frames span one full period, so wherever the recording starts, one whole run of
    // seven lies inside it. Starting three frames into the visible part gives four shown, seven
    // hidden, three shown.
    EXPECT_TRUE(blink.find("#######") != std::string::npos || blink.find(".......") != std::string::npos) << blink;
    EXPECT_NE(blink.find('#'), std::string::npos);
    EXPECT_NE(blink.find('.'), std::string::npos);
    task_kill(w);
}

// One sound is played per frame of typing, so three frames give three. The count covers the whole
// test, so it must still be 3 after the second window, whose sound is -1, has typed for three
// frames.
TEST_F(MsgwinTest, TypingPlaysItsSoundEveryStep)
{
    Task* w = open(msgwin_banner_create, {.sound = 18});
    step(3);
    EXPECT_EQ(sounds_of(18), 3);
    ASSERT_FALSE(bench.sounds.empty());
    EXPECT_EQ(bench.sounds.back().priority, 15);
    EXPECT_EQ(bench.sounds.back().volume, 1.0f);
    task_kill(w);
    Task* silent = open(msgwin_banner_create, {.sound = -1});
    step(3);
    EXPECT_EQ(sounds_of(18), 3);
    task_kill(silent);
}

}  // namespace
