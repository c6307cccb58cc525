// Hall room 10 of the demo tree, as a player walks in from the crossroads and
// sees it drawn: its probes lie on the floor right of the landing, and each
// leaves the floor with the touch that opens its item window.
#include <initializer_list>

#include <gtest/gtest.h>

#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player.h"
#include "support/demo/crossroads.h"
#include "support/demo/rosters.h"
#include "support/drawn_frame.h"
#include "support/fighter.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"

namespace {

// Hall room 10 entered from the crossroads, its three probes on the floor right
// of the landing, drawn as a player sees them.
struct HallProbesTest : WatchedOnFootTest {
    static constexpr SeenCell PROBE_PICTURE{980, 40, 40, 40};  // item 19 on the menu sheet
    // On the floor: the item window holds its item's icon over the player's head too.
    int probes_seen() const
    {
        int n = 0;
        for (const SeenBox& b : eyes.back(0).showing("01menu.png", PROBE_PICTURE))
            n += b.y >= float(DEMO_HALL_GATE_Y) - 1.0f ? 1 : 0;
        return n;
    }
    bool window_seen() const { return item_window_shown(eyes.back(0)); }
};

// Walking right from the landing: the frame whose item window first shows
// draws two probes, the first gone with the touch that opened it; once the
// window is confirmed away and closed, the two stay. Before, the first
// probe's picture was a second object with a smaller box, whose touch the
// window's hold of play put off: all three stayed drawn while the window
// showed, and the first after it closed, until the next frame's touch.
TEST_F(HallProbesTest, AProbeLeavesTheFloorWithTheTouchThatOpensItsWindow)
{
    ASSERT_TRUE(start_playing(DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM, 0, float(DEMO_CROSSROADS_LANDING_X), 392.0f));
    for (int f = 0; f < 20; f++) {
        step();
        eyes.look();
    }
    ASSERT_EQ(probes_seen(), DEMO_HALL_PROBES);
    int f = 0;
    for (; f < 200 && !window_seen(); f++) {
        input_script_keys({ACTION_RIGHT});
        step();
        eyes.look();
    }
    input_script_keys({});
    ASSERT_TRUE(window_seen()) << "no window after " << f << " frames";
    EXPECT_EQ(inv_counts[19], 1);
    EXPECT_EQ(probes_seen(), DEMO_HALL_PROBES - 1) << "the first probe's picture as its window opens";
    EXPECT_LT(player_task->x + 40.0f, float(DEMO_HALL_PROBE_FIRST_X + 40)) << "touched from its left";
    for (f = 0; f < 120 && window_seen(); f++) {
        input_script_keys(f % 4 == 0 ? std::initializer_list<int>{ACTION_CONFIRM} : std::initializer_list<int>{});
        step();
        eyes.look();
        ASSERT_EQ(probes_seen(), DEMO_HALL_PROBES - 1) << "frame " << f << " of the window";
    }
    input_script_keys({});
    ASSERT_FALSE(window_seen());
    step();
    eyes.look();
    EXPECT_EQ(probes_seen(), DEMO_HALL_PROBES - 1) << "after the window closed";
}

}  // namespace
