// The item pop-up windows on the object bench: the 9-update motion and its
// banner, the item-get window from a real item gain (the player's pose counter,
// the icon above the player, its duplicate, its keys and what its end gives
// back), the windows that wait for their owner, the pick-up window and its
// owner's slot, the notice watcher with its waits, the hold bit, what each
// window writes where, and creators working on a record full of old contents.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/popup.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/view.h"
#include "window_env.h"
#include "world/flags.h"

namespace {

// Windows are built as tasks on a bench, advanced a counted number of updates, and then compared
// by task fields, shared flag and pause words, and what the last frame drew. Fixture helpers turn
// that frame's draws into banner and icon positions, so their answers change with every step. The
// flag and pause words are global and outlive a window, so tests that run several windows in a
// loop either wipe them between rounds or rely on the window's own end to clear them.
constexpr int SOUND_NOTICE = 39;
// The banner's resting corner. While opening, x stays here and y starts up to 20 pixels lower,
// shrinking by the cosine of the angle.
constexpr float BANNER_X = 135.0f, BANNER_Y = 100.0f;

struct PopupTest : WindowTest {
    // The banner's quad in the last frame: its top-left corner and alpha, or
    // false when none was drawn.
    bool banner(float* x, float* y, int* alpha) const
    {
        // Looks at the first draw on the sheet alone, so with several windows open it reports one
        // banner. On false the outputs stay unwritten, which is why callers assert the result
        // before reading them.
        const auto on_sheet = draws_on("00item.png");
        if (on_sheet.empty())
            return false;
        // Vertex 0 is the quad's top-left corner, and alpha sits in the top byte of the colour:
        // 0x7FFFFFFF shifted right by 24 gives 127.
        const GpuVertex* v = on_sheet[0]->quad(0);
        *x = v[0].x;
        *y = v[0].y;
        *alpha = int(v[0].colour >> 24);
        return true;
    }
    bool banner_drawn() const
    {
        float x, y;
        int a;
        return banner(&x, &y, &a);
    }
    // Icons drawn in the last frame: their top-left corners.
    std::vector<std::pair<float, float>> icons() const
    {
        // Draw order is kept. The item-get tests depend on it: the icon above the player is drawn
        // last and is read with back().
        std::vector<std::pair<float, float>> out;
        for (const BenchDraw* d : draws_on("01menu.png"))
            for (size_t q = 0; q < d->quad_count(); q++)
                out.push_back({d->quad(q)[0].x, d->quad(q)[0].y});
        return out;
    }
};

// A window made the way its owners make it.
struct Maker {
    const char* what;
    TaskFn creator;
    int16_t list;
    std::vector<int32_t> ints;
};

// Order matters: the closing test takes entries 0 and 1, the two that ignore keys, while the
// pick-up and the item notice close on confirm.
const Maker owned_windows[] = {
    {"item-received", popup_item_received_create, 26, {7, 0}},
    {"text notice", popup_text_notice_create, 26, {0, 0}},
    {"pick-up", popup_pickup_create, 26, {7, 1, 0}},
    {"item notice", popup_item_notice_create, POPUP_NOTICE_LIST, {3, 0}},
};

TEST_F(PopupTest, WindowsOpenInNineUpdatesWithTheBannerSlidingAndFadingIn)
{
    for (const Maker& m : owned_windows) {
        SCOPED_TRACE(m.what);
        Task* owner = bench.create(26, window_owner_create);
        Task* w = bench.create(m.list, m.creator, {.ints = m.ints, .ptrs = {owner}});
        ASSERT_NE(w, nullptr);
        const struct {
            int updates;
            float angle;
            int state;
        } marks[] = {{1, 10, POPUP_OPENING}, {3, 30, POPUP_OPENING}, {8, 80, POPUP_OPENING}, {9, 90, POPUP_SHOWN}};
        // The marks count updates since creation, so the difference from the last mark is stepped:
        // 1, then 2, 5 and 1.
        int done = 0;
        for (const auto& mark : marks) {
            step(mark.updates - done);
            done = mark.updates;
            // Ten degrees are added per update. Whole numbers this small are exact in a float, so
            // plain equality is enough.
            EXPECT_EQ(w->floats[POPUP_FLOAT_ANGLE], mark.angle) << mark.updates;
            EXPECT_EQ(w->state, mark.state) << mark.updates;
            if (mark.updates == 3) {
                // sin 30 = 0.5 of the alpha; cos 30 x 20 pixels lower than open.
                float x, y;
                int alpha;
                ASSERT_TRUE(banner(&x, &y, &alpha));
                EXPECT_EQ(x, BANNER_X);
                EXPECT_NEAR(y, BANNER_Y + 17.32f, 0.01f);
                // 255 x 0.5 is 127.5, and the conversion to int cuts it to 127.
                EXPECT_EQ(alpha, 127);
            }
        }
        float x, y;
        int alpha;
        ASSERT_TRUE(banner(&x, &y, &alpha));
        // The cosine of 90 degrees comes out of float arithmetic as nearly zero, not exactly zero,
        // hence the tolerance.
        EXPECT_NEAR(y, BANNER_Y, 0.01f);
        EXPECT_EQ(alpha, 255);
        // The window goes first, while its owner still exists, and the shared words are wiped
        // after its destroy has run. The extra update then passes with neither task present before
        // the next window is made.
        task_kill_with_destroy(w);
        task_kill(owner);
        task_pause_bits = 0;
        std::memset(flag_words, 0, sizeof flag_words);
        step();
    }
}

TEST_F(PopupTest, OwnedWindowsCloseInNineUpdatesAndWaitInStateThree)
{
    for (const Maker& m : {owned_windows[0], owned_windows[1]}) {
        SCOPED_TRACE(m.what);
        Task* w = bench.create(m.list, m.creator, {.ints = m.ints});
        step(9);
        step_with({ACTION_CONFIRM, ACTION_CANCEL});
        EXPECT_EQ(w->state, POPUP_SHOWN) << "only the owner closes it";
        // The ninth update reaches the shown state with the count still 0; the tenth, which
        // carried the keys, is the first one counted.
        EXPECT_EQ(w->work[POPUP_WORK_SHOWN], 1) << "frames shown";
        // The test plays the owner's part here by writing the state directly; the window does the
        // rest of the closing itself.
        w->state = POPUP_CLOSING;
        step(8);
        // Closing runs the angle back from 90 by ten: eight updates leave 10, and the ninth
        // reaches 0 and the closed state.
        EXPECT_EQ(w->state, POPUP_CLOSING);
        EXPECT_EQ(w->floats[POPUP_FLOAT_ANGLE], 10.0f);
        float x, y;
        int alpha;
        ASSERT_TRUE(banner(&x, &y, &alpha));
        // At 10 degrees the opening motion would put the banner about 19.7 pixels lower, so this
        // tells the closing apart from the opening played backwards.
        EXPECT_NEAR(y, BANNER_Y, 0.01f) << "it fades in place";
        // 255 x sin 10 is about 44.3, cut to 44 as the window's own conversion does.
        EXPECT_EQ(alpha, int(255.0f * std::sin(10.0f * 3.14159265f / 180.0f)));
        step();
        EXPECT_EQ(w->state, POPUP_CLOSED);
        step(5);
        EXPECT_TRUE(w->active) << "the owner ends it";
        EXPECT_EQ(w->state, POPUP_CLOSED);
        task_kill_with_destroy(w);
    }
}

struct ItemGetTest : PopupTest {
    Task* player = nullptr;
    void SetUp() override
    {
        PopupTest::SetUp();
        player = bench.player(200, 352);
    }
    Task* window() const
    {
        // Ended windows drop out of this list, so null means the window is gone. With two open,
        // the older comes first.
        const auto made = ObjectBench::made_by(popup_item_get_create);
        return made.empty() ? nullptr : made[0];
    }
};

TEST_F(ItemGetTest, AGainOpensTheWindowWhichHoldsThePoseAndShowsTheIconAbove)
{
    // The gain makes the window inside the call, so it can be examined before any update has run.
    inv_add(20, 1, 1);
    Task* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->list, POPUP_ITEM_GET_LIST);
    // Player work word 6 is set to 15 at creation and loses one per opening update, so it stands
    // at 6 when the ninth has run.
    EXPECT_EQ(player->work[6], 15);

    // It draws from the frame after its first after-hit.
    step();
    EXPECT_FALSE(banner_drawn());
    EXPECT_EQ(player->work[6], 14);
    for (int update = 2; update <= 9; update++) {
        step();
        SCOPED_TRACE(update);
        EXPECT_TRUE(banner_drawn());
        EXPECT_EQ(player->work[6], 15 - update);
        // The icon above the player from the fifth opening update.
        // From the ninth the sentence's icon as well.
        const auto shown = icons();
        // Each comparison adds one icon when true: none up to update 4, one from 5 to 8, two at 9.
        EXPECT_EQ(shown.size(), size_t(update >= 5) + size_t(update == 9));
        if (update >= 5 && !shown.empty()) {
            // The player stands at 200, 352, so the icon's corner is expected at 186, 322.
            EXPECT_EQ(shown.back().first, player->x - 14.0f);
            EXPECT_EQ(shown.back().second, player->y - 30.0f);
        }
    }
    EXPECT_EQ(w->state, POPUP_SHOWN);
    EXPECT_EQ(player->work[6], 6);
    step(3);
    EXPECT_EQ(player->work[6], 6) << "only the opening counts it down";
    // Facing right (state word 2) the icon moves to the other side.
    player->state = 2;
    step();
    ASSERT_EQ(icons().size(), 2u) << "the sentence's icon and the one above the player";
    EXPECT_EQ(icons().back().first, player->x + 14.0f);
}

TEST_F(ItemGetTest, ConfirmOrCancelClosesItAndItsEndGivesPlayBack)
{
    for (int key : {ACTION_CONFIRM, ACTION_CANCEL}) {
        SCOPED_TRACE(key);
        // A different run range is requested first, so that the 0 and 26 checked at the bottom
        // show the window's end putting the range back.
        task_request_run_window(26, 51);
        inv_add(20, 1, 1);
        EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, TASK_PAUSE_TRANSITION);
        EXPECT_EQ(flag_words[0] & POPUP_FW0_PLAY_HELD, POPUP_FW0_PLAY_HELD);
        // Three bits of the word are checked in one go: 0x10000, 0x100 and 0x80. Masking leaves
        // the word's other bits out of the comparison.
        EXPECT_EQ(flag_words[1] & 0x10180u, 0x10180u);
        EXPECT_EQ(flag_words[3] & POPUP_FW3_ITEM_ACTION, POPUP_FW3_ITEM_ACTION);
        EXPECT_EQ(flag_words[4] & POPUP_FW4_WINDOW, POPUP_FW4_WINDOW);
        Task* w = window();
        step(9);
        step_with({key});
        EXPECT_EQ(w->state, POPUP_CLOSING);
        // After the update that read the key, this window needs nine more to end. That is one more
        // than the pick-up and the notice, which are gone after eight, so eight must still find it
        // alive and holding play.
        step(8);
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, TASK_PAUSE_TRANSITION);
        step();
        EXPECT_EQ(window(), nullptr);
        EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
        EXPECT_EQ(flag_words[0] & POPUP_FW0_PLAY_HELD, 0u);
        EXPECT_EQ(flag_words[1] & 0x10180u, 0u);
        EXPECT_EQ(flag_words[3] & POPUP_FW3_ITEM_ACTION, 0u);
        EXPECT_EQ(flag_words[4] & POPUP_FW4_WINDOW, 0u);
        EXPECT_EQ(task_run_first, 0);
        EXPECT_EQ(task_run_end, 26);
    }
}

// On the demo's texts an item gained shows its own name in the window: the
// warp ring read "It is the Relic 40" there.
TEST_F(ItemGetTest, OnTheDemosTextsTheWindowNamesTheItemGained)
{
    use_texts(text_demo_entries(false));
    const struct {
        int16_t item;
        const char* sentence;
    } cases[] = {
        {19, "It is the Probe."},
        {26, "It is the Glider."},
        {40, "It is the Warp Ring."},
        {87, "It is the Map Software."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        inv_add(c.item, 1, 1);
        // Nine updates open the window and bring its text; the tenth is a spare.
        step(10);
        // Blanks aside: those between words take room but draw no glyph.
        const auto letters = [](std::string s) {
            s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
            return s;
        };
        EXPECT_EQ(letters(text_drawn()), letters(std::string("You found a treasure!") + c.sentence));
        step_with({ACTION_CONFIRM});
        step(10);
        // This must stop the test: with a window still open, the next gain would be treated as a
        // duplicate and show no sentence.
        ASSERT_EQ(window(), nullptr);
    }
}

TEST_F(ItemGetTest, ASecondGainWhileOneIsOpenEndsAtOnceAndLeavesPlayHeld)
{
    inv_add(20, 1, 1);
    Task* first = window();
    // Four updates leave the first window at 40 degrees, so the second gain arrives in the middle
    // of its opening.
    step(4);
    inv_add(7, 1, 1);
    ASSERT_EQ(ObjectBench::made_by(popup_item_get_create).size(), 2u);
    Task* second = ObjectBench::made_by(popup_item_get_create)[1];
    EXPECT_EQ(second->work[POPUP_WORK_DUPLICATE], 1);
    // Without a destroy function the duplicate has no way to clear the bits that the first window
    // still relies on.
    EXPECT_EQ(second->destroy_fn, nullptr);
    step();
    EXPECT_EQ(ObjectBench::made_by(popup_item_get_create).size(), 1u);
    EXPECT_EQ(window(), first);
    EXPECT_EQ(flag_words[1] & POPUP_FW1_ITEM_WINDOW_OPEN, POPUP_FW1_ITEM_WINDOW_OPEN) << "no destroy ran";
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, TASK_PAUSE_TRANSITION);
    // With the four before the second gain and the one after it, this makes nine: the first window
    // is fully open and can read the confirm.
    step(4);
    step_with({ACTION_CONFIRM});
    step(9);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u) << "the open one gives play back";
}

TEST_F(ItemGetTest, CreationSetsItsBitsOnlyWhenNoWindowIsOpenAndNoEventHoldsThePlayer)
{
    const struct {
        const char* what;
        int word;
        uint32_t bit;
        bool opens;
    } cases[] = {{"free", 0, 0, true},
                 {"a window is open", 1, POPUP_FW1_ITEM_WINDOW_OPEN, false},
                 {"an event holds the player", 0, POPUP_FW0_EVENT_HELD, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(flag_words, 0, sizeof flag_words);
        // The "free" case ORs in zero and so leaves all the words clear.
        flag_words[c.word] |= c.bit;
        Task* w = bench.create(POPUP_ITEM_GET_LIST, popup_item_get_create, {.ints = {20}});
        EXPECT_EQ(w->depth, -11);
        EXPECT_EQ(w->work[POPUP_WORK_DUPLICATE], c.opens ? 0 : 1);
        EXPECT_EQ(w->destroy_fn != nullptr, c.opens);
        EXPECT_EQ((flag_words[4] & POPUP_FW4_WINDOW) != 0, c.opens);
        EXPECT_EQ((flag_words[1] & POPUP_FW1_PLAYER_HELD) != 0, c.opens);
        EXPECT_EQ(flag_words[1] & POPUP_FW1_ITEM_WINDOW, POPUP_FW1_ITEM_WINDOW) << "always";
        step();
        EXPECT_EQ(w->active != 0, c.opens);
        // The refused windows ended themselves in the update above; the one that opened has to be
        // destroyed before the next case.
        if (w->active)
            task_kill_with_destroy(w);
    }
}

TEST_F(ItemGetTest, WhileATalkStartsItNeitherDrawsNorReadsKeys)
{
    inv_add(20, 1, 1);
    Task* w = window();
    // Raised after the window was made, so this covers a talk starting over an open window and not
    // a refused creation.
    flag_words[0] |= POPUP_FW0_TALK_STARTING;
    step(9);
    EXPECT_EQ(w->state, POPUP_SHOWN) << "it still opens";
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(w->state, POPUP_SHOWN);
    EXPECT_FALSE(banner_drawn());
    flag_words[0] &= ~POPUP_FW0_TALK_STARTING;
    step(2);
    EXPECT_TRUE(banner_drawn());
    step_with({ACTION_CONFIRM});
    EXPECT_EQ(w->state, POPUP_CLOSING);
}

TEST_F(PopupTest, TheHoldBitFreezesAndHidesEveryWindowButTheItemGet)
{
    flag_words[2] |= POPUP_FW2_HOLD;
    Task* owner = bench.create(26, window_owner_create);
    std::vector<Task*> held;
    for (const Maker& m : owned_windows)
        held.push_back(bench.create(m.list, m.creator, {.ints = m.ints, .ptrs = {owner}}));
    // The control: made under the same hold bit, it goes on moving while the other four stand
    // still.
    Task* item_get = bench.create(POPUP_ITEM_GET_LIST, popup_item_get_create, {.ints = {20}});
    step(5);
    for (size_t i = 0; i < held.size(); i++) {
        EXPECT_EQ(held[i]->floats[POPUP_FLOAT_ANGLE], 0.0f) << owned_windows[i].what;
        EXPECT_EQ(held[i]->work[POPUP_WORK_SHOWN], 0) << owned_windows[i].what;
    }
    // Five updates at ten degrees each.
    EXPECT_EQ(item_get->floats[POPUP_FLOAT_ANGLE], 50.0f);
    EXPECT_EQ(draws_on("00item.png").size(), 1u) << "the item-get banner alone";
    flag_words[2] &= ~POPUP_FW2_HOLD;
    step();
    // Held updates are not made up for: the first free one takes the angle from 0 to 10.
    for (Task* w : held)
        EXPECT_EQ(w->floats[POPUP_FLOAT_ANGLE], 10.0f);
    // The four released windows and the item-get.
    EXPECT_EQ(draws_on("00item.png").size(), 5u);
}

TEST_F(PopupTest, ThePickUpClosesOnConfirmSlidesBackAndClearsItsOwnersSlotWhileTheOwnerLives)
{
    for (bool owner_lives : {true, false}) {
        SCOPED_TRACE(owner_lives ? "owner lives" : "owner ended and its record reused");
        Task* owner = bench.create(26, window_owner_create);
        Task* w = bench.create(26, popup_pickup_create, {.ints = {7, 1, 0}, .ptrs = {owner}});
        // The test fills the owner's slot itself; the window's end is expected to empty it.
        owner->ptrs[0] = w;
        EXPECT_EQ(w->work[POPUP_WORK_FIRST_LINE], 13);
        step(9);
        step_with({ACTION_CANCEL});
        EXPECT_EQ(w->state, POPUP_SHOWN) << "cancel does not close it";
        step_with({ACTION_CONFIRM});
        EXPECT_EQ(w->state, POPUP_CLOSING);
        // The update that reads confirm also takes the first closing step, from 90 to 80 degrees,
        // so the slide is already at cos 80, about 0.174.
        EXPECT_NEAR(w->floats[POPUP_FLOAT_SLIDE], std::cos(80.0f * 3.14159265f / 180.0f), 1e-6f);
        Task* stranger = nullptr;
        if (!owner_lives) {
            // Ending the owner frees its record, and the next task on that list receives the same
            // address. The window's owner pointer then still points at a live task, but a
            // different one, so the address alone cannot tell them apart.
            task_kill(owner);
            stranger = bench.create(26, window_owner_create);
            ASSERT_EQ(stranger, owner) << "the record is handed out again";
            // The slot points at its own task so that a wrongful clear would be visible.
            stranger->ptrs[0] = stranger;
        }
        // Eight updates take the angle from 80 to 0, where the pick-up ends itself without waiting
        // for its owner.
        step(8);
        EXPECT_EQ(ObjectBench::made_by(popup_pickup_create).size(), 0u);
        if (owner_lives)
            EXPECT_EQ(owner->ptrs[0], nullptr);
        else
            EXPECT_EQ(stranger->ptrs[0], stranger) << "another task's slot is left alone";
        // In the second round this is the stranger's record, as both pointers are equal, so one
        // kill cleans up either way.
        task_kill(owner);
    }
}

struct WatcherTest : PopupTest {
    Task* watcher = nullptr;
    void SetUp() override
    {
        PopupTest::SetUp();
        watcher = bench.create(POPUP_WATCHER_LIST, popup_watcher_create);
    }
    std::vector<Task*> notices() const { return ObjectBench::made_by(popup_item_notice_create); }
};

TEST_F(WatcherTest, ARequestOpensTheNoticeWithItsSoundAndHoldsPlayUntilConfirmEndsIt)
{
    step(3);
    EXPECT_TRUE(notices().empty()) << "nothing is pending at first";
    // A request is nothing more than an id written to this global. The watcher picks it up in the
    // next update and puts -1 back.
    popup_pending = 3;
    step();
    ASSERT_EQ(notices().size(), 1u);
    Task* d = notices()[0];
    EXPECT_EQ(d->list, POPUP_NOTICE_LIST);
    EXPECT_EQ(d->ints[POPUP_INT_ID], 3);
    EXPECT_EQ(popup_pending, -1);
    EXPECT_EQ(sounds_of(SOUND_NOTICE), 1);
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, TASK_PAUSE_TRANSITION);
    EXPECT_EQ(flag_words[0] & POPUP_FW0_PLAY_HELD, POPUP_FW0_PLAY_HELD);
    EXPECT_EQ(flag_words[4] & POPUP_FW4_WINDOW, POPUP_FW4_WINDOW);
    step(9);
    step_with({ACTION_CANCEL});
    EXPECT_EQ(d->state, POPUP_SHOWN) << "confirm only";
    step_with({ACTION_CONFIRM});
    step(8);
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
    EXPECT_EQ(flag_words[0] & POPUP_FW0_PLAY_HELD, 0u);
    EXPECT_EQ(flag_words[4] & POPUP_FW4_WINDOW, 0u);
}

TEST_F(WatcherTest, ARequestWhileTheNoticeIsOpenWaitsUntilItHasEnded)
{
    popup_pending = 3;
    // Enough for the watcher to make the notice and for the nine opening updates.
    step(10);
    popup_pending = 5;
    step(3);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(popup_pending, 5) << "kept";
    step_with({ACTION_CONFIRM});
    step(8);
    // The ending notice and the waiting one do not meet in the same update: there is a gap with no
    // notice and play released, and the next update opens the second.
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u) << "the first gave play back";
    step();
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0]->ints[POPUP_INT_ID], 5);
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, TASK_PAUSE_TRANSITION);
    // The count runs over the whole test: one sound for each notice opened.
    EXPECT_EQ(sounds_of(SOUND_NOTICE), 2);
}

TEST_F(WatcherTest, WithoutAFreeRecordTheRequestWaitsAndNothingIsSet)
{
    std::vector<Task*> fillers;
    // Takes records until creation returns null, so the watcher's own attempt has to fail.
    while (Task* t = task_create(58, window_owner_create))
        fillers.push_back(t);
    popup_pending = 2;
    step(2);
    EXPECT_TRUE(notices().empty());
    // Two updates mean the request survives repeated failures, and neither the hold bits nor the
    // sound may come before a successful creation.
    EXPECT_EQ(popup_pending, 2);
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
    EXPECT_EQ(flag_words[0] & POPUP_FW0_PLAY_HELD, 0u);
    EXPECT_EQ(sounds_of(SOUND_NOTICE), 0);
    // Arguments are pushed before creation is tried; left behind after a failure, they would still
    // be there when the next task's arguments are pushed.
    EXPECT_EQ(task_int_args.count, 0) << "the pushed ints are dropped";
    for (Task* t : fillers)
        task_kill(t);
    // With records free again, the waiting request goes through without being written a second
    // time.
    step();
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0]->ints[POPUP_INT_ID], 2);
}

// A glyph expected by letter and place (every one is plain).
struct PlacedGlyph {
    char c;
    float x, y;
};

// What a window writes in state 1: glyphs by letter and place, and the icon.
struct ContentCase {
    const char* what;
    TaskFn creator;
    std::vector<int32_t> ints;
    uint8_t language;
    std::vector<PlacedGlyph> glyphs;
    // Whether the item's icon is expected, with its corner at 144, 128.
    bool icon;
};

float w(char c)
{
    // Returned as a float so that expected positions add up just as the pen moves: a piece starts
    // where the one before it ends, so "Q" after "A" is at 189 plus the width of "A".
    return float(TextTest::width_of(c));
}

TEST_F(PopupTest, EachWindowWritesItsLinesWhereItsLanguagePutsThem)
{
    // Pieces: text 3 lines 0..2 "A", "B", "C", 9..12 "D".."G", 13..16 "H".."K";
    // item 7's name "Q"; notice names "R"; text 4 line 284 "Z"; text 4 line 0
    // one line "L", line 1 three lines "L", "M", "O".
    const float x = 189.0f;
    // Rows depend on the content: the item sentence uses 124 and 152, the notice and the pick-up
    // start at 112 and go down by 24, and a lone line sits at 124. Plain texts begin at x 148
    // instead of 189.
    const std::vector<ContentCase> cases = {
        {"item sentence, language 1: one line and a second",
         popup_item_received_create,
         {7, 0},
         1,
         {{'A', x, 124}, {'Q', x + w('A'), 124}, {'B', x + w('A') + w('Q'), 124}, {'C', x, 152}},
         true},
        {"item sentence, other languages: a line above the rest",
         popup_item_received_create,
         {7, 0},
         0,
         {{'A', x, 124}, {'B', x, 152}, {'Q', x + w('B'), 152}, {'C', x + w('B') + w('Q'), 152}},
         true},
        {"notice, language 1", popup_item_notice_create, {4, 0}, 1,
         {{'D', x, 112}, {'E', x, 136}, {'R', x + w('E'), 136}, {'F', x + w('E') + w('R'), 136}, {'G', x, 160}},
         false},
        {"notice, other languages: the third line left out", popup_item_notice_create, {4, 0}, 0,
         {{'D', x, 112}, {'E', x, 136}, {'R', x + w('E'), 136}, {'G', x + w('E') + w('R'), 136}}, false},
        {"pick-up, second block", popup_pickup_create, {7, 1, 0}, 0,
         {{'H', x, 112}, {'I', x, 136}, {'Q', x + w('I'), 136}, {'J', x + w('I') + w('Q'), 136}, {'K', x, 160}},
         true},
        {"pick-up, first block", popup_pickup_create, {7, 0, 0}, 0,
         {{'D', x, 112}, {'E', x, 136}, {'Q', x + w('E'), 136}, {'F', x + w('E') + w('Q'), 136}, {'G', x, 160}},
         true},
        {"pick-up of an item held already", popup_pickup_create, {7, 1, 1}, 0, {{'Z', 148, 124}}, false},
        {"text notice of one line", popup_text_notice_create, {0, 0}, 0, {{'L', 148, 124}}, false},
        {"text notice of three lines", popup_text_notice_create, {1, 0}, 0,
         {{'L', 148, 112}, {'M', 148, 136}, {'O', 148, 160}}, false},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.what);
        language_index = c.language;
        // The owner is null here, so writing the content and being destroyed must both work
        // without one.
        Task* t = bench.create(26, c.creator, {.ints = c.ints, .ptrs = {nullptr}});
        step(8);
        EXPECT_TRUE(glyphs().empty()) << "no content while opening";
        step();
        const std::vector<DrawnGlyph> got = glyphs();
        // A wrong count stops the test, because the loop indexes both lists by the same number.
        // The comparison follows draw order as well as place.
        ASSERT_EQ(got.size(), c.glyphs.size()) << text_drawn();
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].c, c.glyphs[i].c) << i;
            EXPECT_EQ(got[i].x, c.glyphs[i].x) << c.glyphs[i].c;
            EXPECT_EQ(got[i].y, c.glyphs[i].y) << c.glyphs[i].c;
            EXPECT_EQ(got[i].colour, 0xFF000000u) << "plain glyphs";
        }
        const auto shown = icons();
        EXPECT_EQ(shown.size(), c.icon ? 1u : 0u);
        if (c.icon && !shown.empty()) {
            EXPECT_EQ(shown[0].first, 144.0f);
            EXPECT_EQ(shown[0].second, 128.0f);
        }
        task_kill_with_destroy(t);
        std::memset(flag_words, 0, sizeof flag_words);
        task_pause_bits = 0;
    }
}

TEST_F(PopupTest, CreatorsWorkOnARecordFullOfOldContents)
{
    const Maker makers[] = {owned_windows[0], owned_windows[1], owned_windows[2], owned_windows[3],
                            {"item-get", popup_item_get_create, POPUP_ITEM_GET_LIST, {20}}};
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.what);
        Task* owner = bench.create(26, window_owner_create);
        // Made on the window's own list, so that its record is the one handed out next.
        Task* old = bench.create(m.list, window_owner_create);
        std::memset(old->work, 0x5A, sizeof old->work);
        for (float& f : old->floats)
            f = 1234.5f;
        // Starts at 3, past the longest argument list used here, the pick-up's three ints.
        for (int i = 3; i < 32; i++)
            old->ints[i] = -7;
        old->state = 9;
        task_kill(old);
        Task* w = bench.create(m.list, m.creator, {.ints = m.ints, .ptrs = {owner}});
        // Without the same record the old contents would not be under the window, and the checks
        // below would prove nothing.
        ASSERT_EQ(w, old);
        step(9);
        EXPECT_EQ(w->state, POPUP_SHOWN);
        EXPECT_EQ(w->floats[POPUP_FLOAT_ANGLE], 90.0f);
        // The fill pattern would show up here as a large number, so zero means the creator cleared
        // the count itself.
        EXPECT_EQ(w->work[POPUP_WORK_SHOWN], 0) << "no player to hold, nothing shown yet";
        task_kill_with_destroy(w);
        task_kill(owner);
        std::memset(flag_words, 0, sizeof flag_words);
        task_pause_bits = 0;
    }
}

}  // namespace
