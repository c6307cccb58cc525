// The final guardian's tentacle stage fought by keys as a new player fights
// it, with a slow reaction and clumsy hands: the player stands, faces the great
// eye and swings as it comes. The eye and its three jointed arms are drawn
// over the player; the eye comes at the player's middle and, when a swing
// misses, sits on it. Read off the frames as drawn, the player's own figure
// stays in sight whenever the eye, alive, is within a swing of it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "player/inventory.h"
#include "support/demo/guardian8.h"
#include "support/demo/rosters.h"
#include "support/clumsy_hands.h"
#include "support/guardian8_blows.h"
#include "support/guardian8_screen.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"
#include "world/player_record.h"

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
// Less of the figure than this many pixels is a figure lost among the arms.
constexpr size_t SEEN_PIXELS = 40;
// A figure this much hidden is hidden whole.
constexpr float WHOLE = 0.9f;

struct FinalGuardianTentacleStageTest : FinalGuardianStageTest {
    // Whether the eye still comes: its core alive (beaten, it drifts to rest).
    static bool eye_alive()
    {
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active && task_pool[i].create_fn == guardian8_tentacle_core_create)
                return task_pool[i].life > 0;
        return false;
    }
};

TEST_F(FinalGuardianTentacleStageTest, ThePlayerShowsThroughTheEyeAndItsArmsAsTheEyeComes)
{
    ASSERT_TRUE(enter_from_hall(DEMO_FINAL_GUARDIAN_SLOT, LIFE));
    inv_add(77, 1, 0);
    inv_add(83, 1, 0);
    inv_add(48, 1, 0);
    // The forms before it struck down by stand-in blows, to come to the stage
    // quickly; from there on the player's own keys.
    ASSERT_TRUE(struck_down_to(GUARDIAN8_TENTACLES, 9000));

    HallFighter h;
    ClumsyHands hands(HANDS_SEED);
    h.hands = &hands;
    h.set_reaction(REACTION);
    ASSERT_TRUE(h.take_over(DEMO_FINAL_GUARDIAN_SLOT));
    const SeenCell core{DEMO_GUARDIAN8_CORE.x, DEMO_GUARDIAN8_CORE.y, DEMO_GUARDIAN8_CORE.w, DEMO_GUARDIAN8_CORE.h};
    int coming = 0, lost = 0, whole = 0;
    size_t least = SIZE_MAX;
    for (int frame = 0; frame < STAGE_FRAMES && guardian8_stage() == GUARDIAN8_TENTACLES && h.fighting(); frame++) {
        h.keys();
        // The frame the last step drew, as the window showed it.
        const DrawnFrame& shown = h.eyes.back(0);
        const SeenFigure figure = seen_figure(shown);
        const std::vector<SeenBox> eye = shown.showing(DEMO_GUARDIAN8_PICTURE, core);
        const bool comes = eye_alive();
        OnFoot::step();
        if (figure.empty() || eye.empty() || !comes)
            continue;
        const SeenBox reach{figure.box.x - SWING, figure.box.y - SWING, figure.box.w + 2.0f * SWING,
                            figure.box.h + 2.0f * SWING};
        if (!eye.front().overlaps(reach))
            continue;
        coming++;
        const float hidden = figure_hidden(shown, figure);
        const size_t seen = size_t(float(figure.pixels.size()) * (1.0f - hidden) + 0.5f);
        least = std::min(least, seen);
        lost += seen < SEEN_PIXELS;
        whole += hidden >= WHOLE;
        if (seen < SEEN_PIXELS)
            std::printf("  frame %d: %zu of the figure's %zu pixels show, the eye at (%.0f, %.0f)\n", h.frames, seen,
                        figure.pixels.size(), double(eye.front().mid_x()), double(eye.front().mid_y()));
    }
    h.report("TentacleStage");
    std::printf("  the eye within a swing in %d frames: the figure lost in %d (hidden whole in %d), %zu pixels at "
                "the least\n",
                coming, lost, whole, least == SIZE_MAX ? size_t(0) : least);
    ASSERT_GT(coming, 100) << "the eye came at the player";
    EXPECT_EQ(lost, 0) << "frames the eye came with less than " << SEEN_PIXELS << " pixels of the figure showing";
}

}  // namespace
