// The sliding hint panel on the object bench: 9 updates in and 9 out, a leave
// while it slides in, the line it shows by its kind, its depth, what it draws
// where, and its end clearing the parent's slot only while the parent is the
// task that made it and the slot still holds the panel.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "screen_window.h"
#include "screens/slide_panel.h"

namespace {

// Drives the hint panel through its states and checks its position, text, draws and its hold on
// the parent. The fixture makes a parent task first; make() then creates a panel for it and stores
// the panel in the parent's slot. step() runs the updates that slide it in, and a test sends it
// away by writing SLIDE_PANEL_LEAVING into its state. When the panel ends, it clears that slot
// under the conditions the last test works through.
constexpr int16_t LIST = 26;
constexpr int SLOT = 2;

struct SlidePanelTest : ScreenWindowTest {
    Task* parent = nullptr;

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        parent = bench.create(LIST, window_owner_create);
    }
    Task* make(int32_t kind, int32_t line, int slot = SLOT)
    {
        // The ints are kind, line and slot, in that order. The panel gets the slot's number and
        // the parent, which it needs to find the slot again at its end.
        Task* p = bench.create(LIST, menu_slide_panel_create, {.ints = {kind, line, slot}, .ptrs = {parent}});
        parent->ptrs[slot] = p;
        return p;
    }
    // 90 degrees gives 640, the screen's right edge, and 0 gives the resting place 364. Tests
    // compare with it exactly, so it must round as the panel's own sum does.
    static float x_at(float angle) { return 364.0f + 276.0f * math_sin_deg(angle); }
};

TEST_F(SlidePanelTest, ItSlidesInAndOutInNineUpdatesAndItsEndClearsTheParentsSlot)
{
    Task* p = make(2, 0);
    EXPECT_EQ(p->floats[SLIDE_PANEL_FLOAT_X], 640.0f);
    // The angle falls by 10 per update: after the first it is 80, x about 635.8, and after the
    // ninth 0.
    for (int n = 1; n <= 9; n++) {
        step();
        EXPECT_EQ(p->floats[SLIDE_PANEL_FLOAT_X], x_at(90.0f - 10.0f * float(n))) << "update " << n;
        EXPECT_EQ(p->state, n < 9 ? SLIDE_PANEL_SLIDING_IN : SLIDE_PANEL_SHOWN);
    }
    EXPECT_EQ(p->floats[SLIDE_PANEL_FLOAT_X], 364.0f);
    step(20);
    EXPECT_EQ(p->floats[SLIDE_PANEL_FLOAT_X], 364.0f) << "it stays until told to leave";
    p->state = SLIDE_PANEL_LEAVING;
    step(8);
    // The slot is kept during the way out and cleared when the panel ends, not when it is told to
    // leave.
    EXPECT_EQ(parent->ptrs[SLOT], p);
    EXPECT_EQ(p->floats[SLIDE_PANEL_FLOAT_X], x_at(80.0f));
    step();
    EXPECT_FALSE(p->active) << "ended on the update that reaches 90 degrees";
    EXPECT_EQ(parent->ptrs[SLOT], nullptr);
}

TEST_F(SlidePanelTest, ToldToLeaveWhileSlidingInItGoesBackFromWhereItIs)
{
    for (int in : {1, 4, 8}) {
        SCOPED_TRACE(in);
        Task* p = make(2, 0);
        step(in);
        p->state = SLIDE_PANEL_LEAVING;
        // After 4 updates in, the angle is 50 and the way back to 90 takes 4 more: three leave the
        // panel active and the fourth ends it.
        step(in - 1);
        EXPECT_TRUE(p->active);
        step();
        EXPECT_FALSE(p->active) << "(90 - angle) / 10 updates";
        EXPECT_EQ(parent->ptrs[SLOT], nullptr);
    }
}

TEST_F(SlidePanelTest, TheLineShownIsTheGivenOneFor10000ElseTheGivenOnePlus43)
{
    const struct {
        int32_t kind, line;
        char shown;
    } cases[] = {{2, 0, 'H'}, {0, 1, 'I'}, {10000, 267, 'K'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Task* p = make(c.kind, c.line);
        // The kind passed in is no longer in its field after creation, even for 2 and 10000, so
        // later code cannot read it there.
        EXPECT_EQ(p->ints[SLIDE_PANEL_INT_KIND], 0);
        step(9);
        EXPECT_EQ(text_drawn(), std::string(1, c.shown));
        DrawnGlyph g;
        ASSERT_TRUE(glyph_at(c.shown, &g));
        EXPECT_NEAR(g.x, 364.0f + 59.0f, 1.0f);
        EXPECT_EQ(g.y, 421.0f);
        EXPECT_EQ(g.colour, PLAIN);
        // Ended here so that the next case's text is drawn alone.
        task_kill_with_destroy(p);
    }
}

TEST_F(SlidePanelTest, InFrontOfTheMenuWhenMadeUnderItsBit)
{
    EXPECT_EQ(make(2, 0)->depth, -7);
    // The bit is set just around the creation, yet the depth stays -3 afterwards: it is chosen
    // once, when the panel is made.
    flag_words[4] |= SLIDE_PANEL_FW4_IN_MENU;
    Task* p = make(2, 0, 3);
    flag_words[4] = 0;
    EXPECT_EQ(p->depth, -3);
    EXPECT_EQ(p->pause_mask, 0u) << "it slides while play is held";
}

TEST_F(SlidePanelTest, TheBarAndItsEndPieceLieAtWholePixelsAndTheLabelAfterThem)
{
    make(2, 0);
    // Three updates give 60 degrees and x of about 603.02, a fraction that shows the difference:
    // the bar is cut to 603 and the end piece to 879, while the label is compared with the uncut
    // x.
    step(3);
    const float x = x_at(60.0f);
    const auto sheet = draws_on("00item.png");
    ASSERT_EQ(sheet.size(), 1u);
    ASSERT_EQ(sheet[0]->quad_count(), 2u);
    const GpuVertex* bar = sheet[0]->quad(0);
    const GpuVertex* end = sheet[0]->quad(1);
    EXPECT_EQ(bar[0].x, std::trunc(x));
    EXPECT_EQ(bar[0].y, 418.0f);
    EXPECT_NEAR(bar[1].x - bar[0].x, 275.6f, 0.01f);
    EXPECT_NEAR(bar[2].y - bar[0].y, 27.6f, 0.01f);
    EXPECT_NEAR(bar[0].u * 1024.0f, 602.4f, 0.01f);
    EXPECT_EQ(end[0].x, std::trunc(x + 276.0f));
    EXPECT_NEAR(end[1].x - end[0].x, 9.6f, 0.01f);
    EXPECT_NEAR(end[0].u * 1024.0f, 868.4f, 0.01f);
    const auto label = draws_on("font02.png");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_NEAR(label[0]->quad(0)[0].x, x + 5.0f, 1.0f);
    EXPECT_EQ(label[0]->quad(0)[0].colour, 0xFFC8C8C8u);
}

TEST_F(SlidePanelTest, AParentThatEndedOrWhoseRecordWasReusedIsNotWritten)
{
    Task* p = make(2, 0);
    task_kill(parent);
    Task* other = bench.create(LIST, window_owner_create);
    ASSERT_EQ(other, parent);
    // The new task has the old parent's record, list and creator, and its slot is filled with a
    // marker. A panel that trusted the pointer alone would wipe it.
    other->ptrs[SLOT] = other;
    p->state = SLIDE_PANEL_LEAVING;
    step(9);
    EXPECT_FALSE(p->active) << "it slides out and ends all the same";
    EXPECT_EQ(other->ptrs[SLOT], other);

    // Killed directly (destroy first), a live parent's slot is cleared as well.
    parent = other;
    // Slot 7 is used because SLOT still holds the marker from above.
    Task* q = make(2, 0, 7);
    task_kill_with_destroy(q);
    EXPECT_EQ(parent->ptrs[7], nullptr);

    // A panel sent away while its parent already made the next one leaves the
    // new one in the slot.
    Task* old = make(2, 0);
    old->state = SLIDE_PANEL_LEAVING;
    // make() overwrites the slot with the new panel, so the old one must find itself there before
    // clearing it.
    Task* next = make(2, 0);
    step(9);
    EXPECT_FALSE(old->active);
    EXPECT_TRUE(next->active);
    EXPECT_EQ(parent->ptrs[SLOT], next);
}

}  // namespace
