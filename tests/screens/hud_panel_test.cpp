// The status panel task on the object bench: one panel at most, restarted on
// the list of the last start; stops that find nothing, an ended panel or a
// record handed to another task do nothing; the panel shows the overlay's panel
// where the overlay itself shows none.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/window_env.h"
#include "screens/hud.h"
#include "screens/hud_panel.h"

namespace {

struct HudPanelTest : WindowTest {
    int destroys = 0;
    static HudPanelTest* current;

    void SetUp() override
    {
        WindowTest::SetUp();
        current = this;
    }
    static std::vector<Task*> panels() { return ObjectBench::made_by(hud_panel_task_create); }
};
HudPanelTest* HudPanelTest::current = nullptr;

TEST_F(HudPanelTest, StartingTwiceLeavesOnePanelOnTheListOfTheSecondStart)
{
    Task* first = hud_panel_task_start(27);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->depth, HUD_PANEL_TASK_DEPTH);
    EXPECT_EQ(hud_panel_task_slot.get(), first);
    Task* second = hud_panel_task_start(59);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_EQ(panels()[0], second);
    EXPECT_EQ(second->list, 59);
    EXPECT_EQ(hud_panel_task_slot.get(), second);
    hud_panel_task_stop();
    EXPECT_TRUE(panels().empty());
    EXPECT_EQ(hud_panel_task_slot.get(), nullptr) << "its destroy empties the slot";
}

TEST_F(HudPanelTest, StopsThatFindNoLivingPanelDoNothing)
{
    const struct {
        const char* what;
        void (*prepare)(Task* panel);
    } cases[] = {
        {"no panel was started", nullptr},
        {"the panel was ended without its destroy", [](Task* p) { task_kill(p); }},
        {"the panel's record holds another task now",
         [](Task* p) {
             task_kill(p);
             Task* other = task_create(27, window_owner_create);
             ASSERT_EQ(other, p);
             other->destroy_fn = [](Task*) { HudPanelTest::current->destroys++; };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        destroys = 0;
        if (c.prepare)
            c.prepare(hud_panel_task_start(27));
        const int before = ObjectBench::live_tasks();
        hud_panel_task_stop();
        hud_panel_task_stop();
        EXPECT_EQ(ObjectBench::live_tasks(), before);
        EXPECT_EQ(destroys, 0);
        // A start after it makes exactly one panel and ends nothing else.
        Task* p = hud_panel_task_start(28);
        EXPECT_EQ(ObjectBench::live_tasks(), before + 1);
        EXPECT_EQ(destroys, 0);
        task_kill_with_destroy(p);
        for (Task* other : ObjectBench::made_by(window_owner_create))
            task_kill(other);
    }
}

TEST_F(HudPanelTest, WithNoRecordFreeTheSlotHoldsNothing)
{
    while (bench.create(26, window_owner_create)) {
    }
    EXPECT_EQ(hud_panel_task_start(27), nullptr);
    EXPECT_EQ(hud_panel_task_slot.get(), nullptr);
    const int before = ObjectBench::live_tasks();
    hud_panel_task_stop();
    EXPECT_EQ(ObjectBench::live_tasks(), before);
}

TEST_F(HudPanelTest, ThePanelShowsTheOverlaysPanelWhereTheOverlayHidesIt)
{
    bench.create(59, hud_create, {.ptrs = {nullptr}});
    // A conversation or the shop hides the overlay's own panel.
    flag_words[2] |= HUD_FW2_NO_PANEL;
    step();
    EXPECT_TRUE(draws_on("00item.png").empty());
    hud_panel_task_start(26);
    step();
    const size_t with_panel = draws_on("00item.png").size();
    EXPECT_GT(with_panel, 0u);
    flag_words[2] &= ~HUD_FW2_NO_PANEL;
    hud_panel_task_stop();
    step();
    EXPECT_EQ(draws_on("00item.png").size(), with_panel) << "the same panel the overlay draws";
}

}  // namespace
