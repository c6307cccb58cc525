// Guardian 3 fought by keys from the raft, as a new player fights it, with a
// slow reaction and clumsy hands. Its splashes (the columns and drops the body
// throws up as it surfaces and leaps, those of the raft and of the spits) and
// the particles the orb at its mouth throws are added onto the screen over the
// player on the raft. Read off the frames as drawn, the player's own figure
// shows through them in every frame they are drawn on it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "support/clumsy_hands.h"
#include "support/guardian3_screen.h"
#include "support/guardian8_screen.h"
#include "support/hall_fighter.h"
#include "world/bossroom_state.h"

namespace {

constexpr int32_t LIFE = 352;
// A new player's clumsy hands.
constexpr uint32_t HANDS_SEED = 1;
// Frames of the fight it is watched for, at the most.
constexpr int FIGHT_FRAMES = 4000;
// A figure this much hidden is hidden whole; the gate's curtain and the
// entrance's corridor passing in front of the raft hide it whole for a moment
// at the most.
constexpr float WHOLE = 0.9f;
constexpr int MOMENT = 12;

using Guardian3PlayerInSightTest = Guardian3DrawnFightTest;

TEST_F(Guardian3PlayerInSightTest, ThePlayerShowsThroughTheSplashesAndTheOrbsSparks)
{
    HallFighter h;
    ClumsyHands hands(HANDS_SEED);
    ASSERT_TRUE(h.new_player_to_the_fight(3, hands));
    FigureWatch splash{"splash", DEMO_GUARDIAN3_PICTURE, guardian3_splash_cells()},
        orb{"orb's sparks", DEMO_GUARDIAN3_PICTURE, guardian3_orb_cells()};
    int figures = 0, whole = 0, whole_run = 0, longest_whole = 0, longest_to = 0;
    for (int frame = 0; frame < FIGHT_FRAMES && h.fighting(); frame++) {
        h.keys();
        // The frame the last step drew, as the window showed it.
        const DrawnFrame& shown = h.eyes.back(0);
        const SeenFigure figure = seen_figure(shown);
        OnFoot::step();
        if (figure.empty())
            continue;
        figures++;
        const bool hidden_whole = figure_hidden(shown, figure) >= WHOLE;
        whole += hidden_whole;
        whole_run = hidden_whole ? whole_run + 1 : 0;
        if (whole_run > longest_whole)
            longest_whole = whole_run, longest_to = h.frames;
        splash.tally(shown, figure, h.frames);
        orb.tally(shown, figure, h.frames);
    }
    h.report("Guardian3InSight");
    splash.print();
    orb.print();
    std::printf("  the figure seen in %d frames, hidden whole in %d (%d in a row at the most, to frame %d)\n", figures,
                whole, longest_whole, longest_to);
    ASSERT_GT(figures, 600) << "the figure seen through the fight";
    ASSERT_GT(splash.on, 20) << "the splashes drawn on the player";
    ASSERT_GT(orb.on, 20) << "the orb's sparks drawn on the player";
    EXPECT_EQ(splash.lost, 0) << "frames a splash hid the figure";
    EXPECT_EQ(orb.lost, 0) << "frames the orb's sparks hid the figure";
    EXPECT_LE(longest_whole, MOMENT) << "frames in a row the figure was hidden whole";
}

}  // namespace
