// The final guardian's third form fought by keys as a player fights it, in its
// tunnel of rings: the key-driven fighter steers by the frames as drawn, and
// the same frames are read for what a player watching the window would see.
// The lightning, the spears and the tears never hide the player's figure for
// more than a moment; the droplets a tear splashes up about it never hide most
// of it; every hit the player takes there shows its cause drawn on the player;
// and nothing is drawn behind the arena's black backdrop.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "support/demo/guardian8.h"
#include "support/clumsy_hands.h"
#include "support/guardian8_blows.h"
#include "support/guardian8_screen.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"
#include "world/player_record.h"

namespace {

// The frames a player may lose sight of its figure: a moment, less than it
// takes to see that it has.
constexpr int MOMENT = 12;
// A figure this much hidden is hidden whole.
constexpr float WHOLE = 0.9f;
// How near the figure's box an attack drawn on it lies at the most (a blow's
// box and the picture it is drawn from round differently).
constexpr float ON_FIGURE = 3.0f;
// Frames of the third form the fight is watched for, at the most.
constexpr int THIRD_FORM_FRAMES = 3600;
constexpr int32_t LIFE = 352;
// A new player's eyes and hands: a slow reaction and clumsy keys.
constexpr int REACTION = 18;
constexpr uint32_t HANDS_SEED = 1;
// Where the player waits (the figure's middle, screen x), from and to which
// frame of the third form: out at the tunnel's right, where the lightning
// strikes while the form sways left.
struct Stand {
    float x;
    int from, to;
};
constexpr Stand STANDS[] = {{470.0f, 0, 450}, {610.0f, 450, 900}};

// `n` cells side by side from `c`, `step` pixels apart (its width without one).
std::vector<SeenCell> row_of(const DemoGuardian8Cell& c, int n = 1, int step = 0)
{
    std::vector<SeenCell> cells;
    for (int k = 0; k < n; k++)
        cells.push_back({int16_t(c.x + k * (step ? step : c.w)), c.y, c.w, c.h});
    return cells;
}

// The droplets a tear's splash throws up.
std::vector<SeenCell> droplet_cells()
{
    return row_of(DEMO_GUARDIAN8_DROPLET, DEMO_GUARDIAN8_DROPLETS);
}

std::vector<SeenCell> attack_cells()
{
    std::vector<SeenCell> cells;
    for (const std::vector<SeenCell>& row :
         {row_of(DEMO_GUARDIAN8_BOLT, 2, DEMO_GUARDIAN8_BOLT_STEP), row_of(DEMO_GUARDIAN8_SPEAR, DEMO_GUARDIAN8_SPEARS),
          row_of(DEMO_GUARDIAN8_TEAR), droplet_cells(), row_of(DEMO_GUARDIAN8_FLARE), row_of(DEMO_GUARDIAN8_BEAM)})
        cells.insert(cells.end(), row.begin(), row.end());
    return cells;
}

struct FinalGuardianThirdFormTest : FinalGuardianStageTest {
};

TEST_F(FinalGuardianThirdFormTest, ThePlayerStaysInSightAndEveryHitShowsItsCause)
{
    HallFighter h;
    ASSERT_TRUE(taken_over_at(GUARDIAN8_THIRD_FORM, 6000, LIFE, h));
    const std::vector<SeenCell> attacks = attack_cells();
    const std::vector<SeenCell> bolts(attacks.begin(), attacks.begin() + 2);
    int hidden_run = 0, longest_run = 0, longest_end = 0, figures = 0, hits = 0, unseen_hits = 0, struck_over = 0;
    int behind = 0, first_behind = -1;
    bool hit = false;
    for (int frame = 0; frame < THIRD_FORM_FRAMES && guardian8_stage() == GUARDIAN8_THIRD_FORM && h.fighting();
         frame++) {
        // Where players stand: first out at the tunnel's right, where its
        // lightning strikes while the form sways left, then fighting it.
        const Stand* stand = nullptr;
        for (const Stand& s : STANDS)
            if (frame >= s.from && frame < s.to)
                stand = &s;
        if (stand) {
            h.frames++;
            h.eyes.look();
            h.fighter.wait_at(stand->x);
        } else {
            h.keys();
        }
        // The frame the last step drew, as the window showed it.
        const DrawnFrame& shown = h.eyes.back(0);
        if (const int n = drawn_behind_backdrop(shown); n > 0) {
            behind += n;
            first_behind = first_behind < 0 ? h.frames : first_behind;
        }
        const SeenFigure figure = seen_figure(shown);
        if (!figure.empty()) {
            figures++;
            hidden_run = figure_hidden(shown, figure) >= WHOLE ? hidden_run + 1 : 0;
            struck_over += drawn_on_figure(shown, figure, DEMO_GUARDIAN8_PICTURE, bolts, 0.0f);
            if (hidden_run > longest_run) {
                longest_run = hidden_run;
                longest_end = h.frames;
            }
        }
        if (hit) {
            hits++;
            if (!drawn_on_figure(shown, figure, DEMO_GUARDIAN8_PICTURE, attacks, ON_FIGURE)) {
                unseen_hits++;
                std::printf("  frame %d: a hit with no attack drawn on the player at (%.0f, %.0f)\n", h.frames,
                            double(figure.box.x), double(figure.box.y));
            }
        }
        const int32_t life = player_task->life;
        OnFoot::step();
        hit = player_task && player_task->life < life;
    }
    h.report("ThirdForm");
    std::printf("  %d hits, %d with their cause unseen; lightning over the figure in %d frames, the figure hidden "
                "whole %d frames running at the most (to frame %d)\n",
                hits, unseen_hits, struck_over, longest_run, longest_end);
    ASSERT_GT(figures, 600) << "the figure seen through the fight";
    ASSERT_GT(struck_over, 0) << "the lightning swept over the player";
    EXPECT_LE(longest_run, MOMENT) << "the player's figure hidden whole";
    EXPECT_EQ(unseen_hits, 0) << "hits whose cause is not drawn on the player";
    EXPECT_EQ(behind, 0) << "quads drawn behind the arena's black backdrop, first in frame " << first_behind;
}

// A new player's eyes and hands (a slow reaction, clumsy keys) fighting the
// face from under it, where its tears splash on the floor about the player:
// in every frame the splash is drawn on the player, the player's figure shows
// through it.
TEST_F(FinalGuardianThirdFormTest, ThePlayerShowsThroughTheSplashOfTheTears)
{
    HallFighter h;
    ClumsyHands hands(HANDS_SEED);
    h.hands = &hands;
    h.set_reaction(REACTION);
    ASSERT_TRUE(taken_over_at(GUARDIAN8_THIRD_FORM, 6000, LIFE, h));
    const std::vector<SeenCell> splash = droplet_cells();
    int splashed = 0, lost = 0;
    float most = 0.0f;
    for (int frame = 0; frame < THIRD_FORM_FRAMES && guardian8_stage() == GUARDIAN8_THIRD_FORM && h.fighting();
         frame++) {
        h.keys();
        const DrawnFrame& shown = h.eyes.back(0);
        const SeenFigure figure = seen_figure(shown);
        OnFoot::step();
        if (!drawn_on_figure(shown, figure, DEMO_GUARDIAN8_PICTURE, splash, 0.0f))
            continue;
        splashed++;
        const float hidden = figure_hidden(shown, figure);
        most = std::max(most, hidden);
        if (hidden > FIGURE_LOST) {
            lost++;
            std::printf("  frame %d: %.0f%% of the figure hidden by the splash at (%.0f, %.0f)\n", h.frames,
                        double(hidden * 100.0f), double(figure.box.x), double(figure.box.y));
        }
    }
    h.report("ThirdFormSplash");
    std::printf("  the splash on the figure in %d frames: the figure lost in %d, %.0f%% of it hidden at the most\n",
                splashed, lost, double(most * 100.0f));
    ASSERT_GT(splashed, 20) << "the tears splashed about the player";
    EXPECT_EQ(lost, 0) << "frames the splash hid the figure";
}

}  // namespace
