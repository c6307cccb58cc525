// Guardian 2 fought by keys from hall room 2, as a new player fights it, with a
// slow reaction and clumsy hands. The beast is drawn in front of the player,
// and its lunge thrusts its head, mouth first, over the player it shoves ahead
// of it. Read off the frames as drawn, the player's own figure shows through
// the head in every frame the head is drawn on it.
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian2/guardian2.h"
#include "support/clumsy_hands.h"
#include "support/demo/guardian2.h"
#include "support/guardian2_blows.h"
#include "support/guardian8_screen.h"
#include "support/hall_fighter.h"
#include "world/bossroom_state.h"

namespace {

// A new player's clumsy hands.
constexpr uint32_t HANDS_SEED = 1;
// Frames of the fight it is watched for, at the most.
constexpr int FIGHT_FRAMES = 6000;

// The head's cells on the beast's picture: the skull, the neck and the mouth's
// three (shut, gaping, the spit's flash).
std::vector<SeenCell> head_cells()
{
    const auto figure = [](int n) {
        return SeenCell{int16_t(n * DEMO_GUARDIAN2_CELL_STEP), int16_t(DEMO_GUARDIAN2_FIGURE_Y),
                        int16_t(DEMO_GUARDIAN2_CELL), int16_t(DEMO_GUARDIAN2_CELL)};
    };
    std::vector<SeenCell> cells = {figure(DEMO_GUARDIAN2_HEAD_CELL), figure(DEMO_GUARDIAN2_NECK_CELL)};
    for (int n : {DEMO_GUARDIAN2_SHUT_CELL, DEMO_GUARDIAN2_OPEN_CELL, DEMO_GUARDIAN2_GLOW_CELL})
        cells.push_back({int16_t(n * DEMO_GUARDIAN2_CELL_STEP), int16_t(DEMO_GUARDIAN2_MOUTH_Y),
                         int16_t(DEMO_GUARDIAN2_MOUTH_W), int16_t(DEMO_GUARDIAN2_MOUTH_H)});
    return cells;
}

using Guardian2PlayerInSightTest = DrawnFightTest;

TEST_F(Guardian2PlayerInSightTest, ThePlayerShowsThroughTheLungingHead)
{
    HallFighter h;
    ClumsyHands hands(HANDS_SEED);
    ASSERT_TRUE(h.new_player_to_the_fight(2, hands));
    FigureWatch head{"beast's head", DEMO_GUARDIAN2_PICTURE, head_cells()};
    FigureWatch lunge{"lunging head", DEMO_GUARDIAN2_PICTURE, head_cells()};
    int figures = 0;
    for (int frame = 0; frame < FIGHT_FRAMES && h.fighting(); frame++) {
        h.keys();
        // The frame the last step drew, as the window showed it, and what the
        // beast was doing then.
        const DrawnFrame& shown = h.eyes.back(0);
        const SeenFigure figure = seen_figure(shown);
        const Task* body = guardian2_running_body();
        const bool lunging = body && body->state == GUARDIAN2_LUNGE;
        OnFoot::step();
        if (figure.empty())
            continue;
        figures++;
        head.tally(shown, figure, h.frames);
        if (lunging)
            lunge.tally(shown, figure, h.frames);
    }
    h.report("Guardian2InSight");
    head.print();
    lunge.print();
    std::printf("  the figure seen in %d frames\n", figures);
    ASSERT_GT(figures, 600) << "the figure seen through the fight";
    ASSERT_GT(lunge.on, 20) << "the lunging head drawn on the player";
    EXPECT_EQ(head.lost, 0) << "frames the beast's head hid the figure";
}

}  // namespace
