// The final guardian's tentacle stage fought by keys as a new player fights
// it, with a slow reaction and clumsy hands: the player stands, faces the great
// eye and swings as it comes. The eye and its three jointed arms are drawn
// over the player; the eye comes at the player's middle and, when a swing
// misses, sits on it, and its touch knocks the player back, as far as into the
// wall down the screen's side, which is drawn over the player too. Read off
// the frames as drawn, the player's own figure stays in sight in every frame
// the eye, alive, comes at it, wherever it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "support/demo/guardian8.h"
#include "support/clumsy_hands.h"
#include "support/fighter.h"
#include "support/guardian8_blows.h"
#include "support/guardian8_screen.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"

namespace {

constexpr int32_t LIFE = 352;
// A new player's eyes and hands: a slow reaction and clumsy keys.
constexpr int REACTION = 18;
constexpr uint32_t HANDS_SEED = 1;
// Frames of the stage the fight is watched for, at the most.
constexpr int STAGE_FRAMES = 3600;
// The eye comes within a swing: its drawn round this near the figure's box
// (the blade reaches 40 pixels past the player's side).
constexpr float SWING = 40.0f;
// A figure this much hidden is hidden whole.
constexpr float WHOLE = 0.9f;
// The frames a player may lose sight of its figure (a blow's spark flashes
// over it): a moment, less than it takes to see that it has.
constexpr int MOMENT = 12;
// The wall down the screen's left side, where the arena's walls stand (screen
// x below this).
constexpr float LEFT_WALL = 40.0f;

// What the window showed of the player's figure while the eye came at it.
struct Watched {
    int awake = 0;   // frames the eye, alive, was drawn with the figure
    int coming = 0;  // of them, with the eye within a swing of the figure
    int lost = 0;    // frames more than FIGURE_LOST of the figure was hidden
    int longest = 0; // of them, the most in a row
    int whole = 0;   // frames it was hidden whole
    int walled = 0;  // frames the figure stood in the wall's strip
    float most = 0.0f;  // the largest share of it hidden
};

struct FinalGuardianTentacleStageTest : FinalGuardianStageTest {
    // Whether the eye still comes: its core alive (beaten, it drifts to rest).
    static bool eye_alive()
    {
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == guardian8_tentacle_core_create)
                return task_pool[i].life > 0;
        return false;
    }

    // The figure never hidden whole while the eye came, and lost for a moment
    // at the most.
    static void expect_in_sight(const Watched& w)
    {
        EXPECT_EQ(w.whole, 0) << "frames the eye came with the figure hidden whole";
        EXPECT_LE(w.longest, MOMENT) << "frames in a row the eye came with the figure lost";
    }

    // The stage come to and fought by the clumsy fighter's keys; a player that
    // is `shy` first walks away from the eye to the screen's left, until it
    // stands at the wall. What every frame showed is tallied in `w` and
    // printed as `name`.
    void fight_stage(bool shy, Watched& w, const char* name)
    {
        HallFighter h;
        ClumsyHands hands(HANDS_SEED);
        h.hands = &hands;
        h.set_reaction(REACTION);
        // Item 48 keeps the stage's water from draining life.
        ASSERT_TRUE(taken_over_at(GUARDIAN8_TENTACLES, 9000, LIFE, h, {48}));
        const SeenCell core{DEMO_GUARDIAN8_CORE.x, DEMO_GUARDIAN8_CORE.y, DEMO_GUARDIAN8_CORE.w,
                            DEMO_GUARDIAN8_CORE.h};
        int run = 0;
        for (int frame = 0; frame < STAGE_FRAMES && guardian8_stage() == GUARDIAN8_TENTACLES && h.fighting();
             frame++) {
            shy = shy && seen_player().x >= LEFT_WALL;
            if (shy) {
                h.frames++;
                h.eyes.look();
                h.fighter.wait_at(0.0f);
            } else {
                h.keys();
            }
            // The frame the last step drew, as the window showed it.
            const DrawnFrame& shown = h.eyes.back(0);
            const SeenFigure figure = seen_figure(shown);
            const std::vector<SeenBox> eye = shown.showing(DEMO_GUARDIAN8_PICTURE, core);
            const bool comes = eye_alive();
            OnFoot::step();
            if (figure.empty() || eye.empty() || !comes)
                continue;
            w.awake++;
            const SeenBox reach{figure.box.x - SWING, figure.box.y - SWING, figure.box.w + 2.0f * SWING,
                                figure.box.h + 2.0f * SWING};
            w.coming += eye.front().overlaps(reach);
            w.walled += figure.box.x < LEFT_WALL;
            const float hidden = figure_hidden(shown, figure);
            w.most = std::max(w.most, hidden);
            w.lost += hidden > FIGURE_LOST;
            run = hidden > FIGURE_LOST ? run + 1 : 0;
            w.longest = std::max(w.longest, run);
            w.whole += hidden >= WHOLE;
            if (hidden > FIGURE_LOST)
                std::printf("  frame %d: %.0f%% of the figure hidden at (%.0f, %.0f), the eye at (%.0f, %.0f)\n",
                            h.frames, double(hidden * 100.0f), double(figure.box.x), double(figure.box.y),
                            double(eye.front().mid_x()), double(eye.front().mid_y()));
        }
        h.report(name);
        std::printf("  the eye up in %d frames, within a swing in %d, the figure in the wall's strip in %d: the "
                    "figure lost in %d (%d in a row at the most, hidden whole in %d), %.0f%% of it hidden at the "
                    "most\n",
                    w.awake, w.coming, w.walled, w.lost, w.longest, w.whole, double(w.most * 100.0f));
    }
};

TEST_F(FinalGuardianTentacleStageTest, ThePlayerShowsThroughTheEyeAndItsArmsAsTheEyeComes)
{
    Watched w;
    ASSERT_NO_FATAL_FAILURE(fight_stage(false, w, "TentacleStage"));
    ASSERT_GT(w.coming, 100) << "the eye came at the player";
    expect_in_sight(w);
}

// A player that shies from the eye as it wakes, to the screen's left, and
// meets it from there: its touch knocks the player back into the wall.
TEST_F(FinalGuardianTentacleStageTest, ThePlayerShowsInTheWallTheEyeKnocksItInto)
{
    Watched w;
    ASSERT_NO_FATAL_FAILURE(fight_stage(true, w, "TentacleStageByTheWall"));
    ASSERT_GT(w.walled, 60) << "the player stood in the wall's strip";
    expect_in_sight(w);
}

}  // namespace
