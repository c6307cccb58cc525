// The final guardian's last form as a player meets it in its late lives,
// waiting out its attacks in the middle of the floor. Its fast-shot sweep
// throws a large bolt a frame from high up along a heading that bends down
// toward the floor, a stream of them added onto the screen over the player.
// Read off the frames as drawn, the player's own figure shows through the
// stream in every frame it is drawn on it.
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/last_form.h"
#include "support/demo/guardian8.h"
#include "support/guardian8_blows.h"
#include "support/guardian8_screen.h"
#include "support/hall_fighter.h"

namespace {

constexpr int32_t LIFE = 352;
// From its seventh life spent on, its sweep bends down from high up toward
// the floor the player stands on; before, it sweeps level over the player's
// head. Stand-in blows spend the lives before it.
constexpr int32_t LATE_LIVES = 7;
// Where the player waits (its middle, screen x), and for how many frames.
constexpr float WAIT_X = 320.0f;
constexpr int WAIT_FRAMES = 1800;

bool late_lives()
{
    const Task* f = guardian8_stage() == GUARDIAN8_LAST_FORM ? guardian8_armed_last_form() : nullptr;
    return f && f->work[GUARDIAN8_LAST_WORK_LIVES] >= LATE_LIVES;
}

using FinalGuardianLastFormTest = FinalGuardianStageTest;

TEST_F(FinalGuardianLastFormTest, ThePlayerShowsThroughTheSweepingBolts)
{
    HallFighter h;
    h.set_reaction(HallFighter::NEW_PLAYER_REACTION);
    ASSERT_TRUE(taken_over_when(late_lives, 16000, LIFE, h));
    const DemoGuardian8Cell& c = DEMO_GUARDIAN8_FAST_SHOT;
    FigureWatch bolts{"sweeping bolts", DEMO_GUARDIAN8_PICTURE, {{c.x, c.y, c.w, c.h}}};
    int figures = 0;
    for (int frame = 0; frame < WAIT_FRAMES && guardian8_stage() == GUARDIAN8_LAST_FORM && player_task; frame++) {
        h.frames++;
        h.eyes.look();
        h.fighter.wait_at(WAIT_X);
        // The frame the last step drew, as the window showed it.
        const DrawnFrame& shown = h.eyes.back(0);
        const SeenFigure figure = seen_figure(shown);
        OnFoot::step();
        if (figure.empty())
            continue;
        figures++;
        bolts.tally(shown, figure, h.frames);
    }
    bolts.print();
    std::printf("  the figure seen in %d frames\n", figures);
    ASSERT_GT(figures, 600) << "the figure seen through the wait";
    ASSERT_GT(bolts.on, 10) << "the sweeping bolts drawn on the player";
    EXPECT_EQ(bolts.lost, 0) << "frames the sweeping bolts hid the figure";
}

}  // namespace
