// Guardian 3's raft steered as a player steers it: from hall room 3's gate,
// seeing only the frames drawn, a reaction late, and pressing only short taps
// of the arrows toward the head that surfaces, the raft comes to stand beside
// it at each rise and shows whole on the screen all the while.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian3/guardian3.h"
#include "input/bindings.h"
#include "support/demo/guardian3.h"
#include "support/drawn_frame.h"
#include "support/frame_stepper.h"
#include "support/guardian3_screen.h"
#include "support/guardian_fight.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"

namespace {

// The open eye as drawn; empty when it does not show.
SeenBox open_eye(const DrawnFrame& seen)
{
    const std::vector<SeenBox> eyes = seen.showing(
        DEMO_GUARDIAN3_PICTURE, {int16_t(DEMO_GUARDIAN3_WEAK_CELL_X), int16_t(DEMO_GUARDIAN3_WEAK_CELL_Y),
                                 int16_t(DEMO_GUARDIAN3_WEAK_CELL), int16_t(DEMO_GUARDIAN3_WEAK_CELL)});
    return eyes.empty() ? SeenBox{} : eyes.front();
}

// The raft's planks as drawn: the screen span of what the cell fills, not of
// the clear texels beside it; empty when the raft is not drawn.
SeenBox raft_planks(const DrawnFrame& seen)
{
    const int16_t p = seen.picture(DEMO_GUARDIAN3_PICTURE);
    for (const DrawnQuad& q : seen.quads)
        for (const DemoGuardian3RaftCell& c : demo_guardian3_raft_cells)
            if (p >= 0 && q.picture == p && q.visible() &&
                q.cell == SeenCell{c.rect.x, c.rect.y, c.rect.w, c.rect.h}) {
                const float k = q.box.w / float(c.rect.w);
                const float left = q.mirrored ? float(c.rect.w - c.ink_right) : float(c.ink_left);
                const float right = q.mirrored ? float(c.rect.w - c.ink_left) : float(c.ink_right);
                return {q.box.x + left * k, q.box.y, (right - left) * k, q.box.h};
            }
    return {};
}

// A player's hands on the raft: a look at the frame shown a reaction ago, and
// when the eye shows and the raft is not beside it, a short tap of the arrow
// toward it, then the hands rest until the tap's answer can have been seen.
struct Taps {
    // As slow as the clumsy fighter's eyes: 0.3 s.
    static constexpr int REACTION = 18;
    // A tap, and the rest after it.
    static constexpr int TAP = 6, REST = 12;
    // Where the raft's middle stands for a blow: this far from the eye's
    // middle, on the raft's side, give or take SLACK.
    static constexpr float BESIDE = 70.0f, SLACK = 16.0f;
    Eyes eyes;
    int tap = 0, rest = 0, way = 0, taps = 0;

    Taps() { eyes.reaction = REACTION; }
    // The keys for the next frame, from what was seen (look first).
    void keys()
    {
        if (tap > 0) {
            tap--;
            input_script_hold_list({way});
            return;
        }
        input_script_hold_list({});
        if (rest > 0) {
            rest--;
            return;
        }
        const SeenBox eye = open_eye(eyes.seen()), raft = raft_planks(eyes.seen());
        if (eye.empty() || raft.empty())
            return;
        const float stand = eye.mid_x() + (raft.mid_x() < eye.mid_x() ? -BESIDE : BESIDE);
        if (std::abs(stand - raft.mid_x()) <= SLACK)
            return;
        way = stand > raft.mid_x() ? ACTION_RIGHT : ACTION_LEFT;
        tap = TAP - 1;
        rest = REST;
        taps++;
        input_script_hold_list({way});
    }
};

using Guardian3RaftSteeringTest = Guardian3DrawnFightTest;

TEST_F(Guardian3RaftSteeringTest, ShortTapsTowardTheSurfacingHeadBringTheWholeRaftBesideIt)
{
    // How near the eye a blow is struck from (its middle's way from the
    // raft's), for how long, and the rises watched.
    constexpr float NEAR = 100.0f;
    constexpr int STAND = 20, RISES = 2, SHOWN = 60;
    ASSERT_TRUE(enter_from_hall(3, 160));
    Taps hands;
    int rises = 0, beside = 0, shown = 0, stood = 0, off_frames = 0;
    float off_left = 0.0f, off_right = 640.0f;
    int frames = 0;
    for (; frames < 4000 && rises < RISES && bossroom_slot == 3 && player_task && player_task->life > 0; frames++) {
        frame_step();
        hands.eyes.look();
        hands.keys();
        // What the newest frame shows: the raft whole, and beside the eye.
        const SeenBox eye = open_eye(hands.eyes.back(0)), raft = raft_planks(hands.eyes.back(0));
        if (!raft.empty() && (raft.x < 0.0f || raft.right() > 640.0f)) {
            off_frames++;
            off_left = std::min(off_left, raft.x);
            off_right = std::max(off_right, raft.right());
        }
        if (!eye.empty()) {
            shown++;
            beside = !raft.empty() && std::abs(eye.mid_x() - raft.mid_x()) <= NEAR ? beside + 1 : 0;
            stood = std::max(stood, beside);
        } else if (shown > 0) {
            // The eye gone: a rise watched when it showed long enough to be met.
            if (shown >= SHOWN) {
                rises++;
                std::printf("rise %d: the eye shown %d frames, the raft beside it %d frames running, %d taps\n",
                            rises, shown, stood, hands.taps);
                EXPECT_GE(stood, STAND) << "rise " << rises << " at frame " << frames;
            }
            shown = beside = stood = 0;
        }
    }
    EXPECT_EQ(rises, RISES) << "after " << frames << " frames";
    EXPECT_EQ(off_frames, 0) << "the planks reached x " << off_left << " to " << off_right;
}

}  // namespace
