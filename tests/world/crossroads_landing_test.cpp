// Each doorway down from the crossroads puts the player on clear floor: no
// creature of the room led into stands over the landing, so the player is not
// struck on arrival and can still turn back down the way home.
#include <gtest/gtest.h>

#include "core/task.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/player.h"
#include "render/fade.h"
#include "support/demo/crossroads.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/wipe.h"
#include "world/world.h"

namespace {

// The frames the player stands on the landing, after dropping onto it, with
// nothing striking it: a creature standing over the doorway strikes sooner.
constexpr int CLEAR_FRAMES = 10;
constexpr int ARRIVAL_LIMIT = 400;
constexpr float FLOOR_Y = float(DEMO_CROSSROADS_FLOOR_Y - 48);

struct CrossroadsLandingTest : DemoGameTest, ::testing::WithParamInterface<int> {
    void SetUp() override
    {
        DemoGameTest::SetUp();
        clock_use_fake(true);
        fade_reset();
        input_script_start();
    }
    void TearDown() override
    {
        clock_use_fake(false);
        fade_reset();
        DemoGameTest::TearDown();
    }
    static void step()
    {
        clock_fake_advance(16);
        frame_step();
    }
    static bool held() { return (flag_words[0] & FIELDCTL_FW0_HELD) || (flag_words[4] & WIPE_FW4_RUNNING); }
};

TEST_P(CrossroadsLandingTest, ThePlayerLandsClearOfTheRoomsCreatures)
{
    const int k = GetParam();
    const DemoCrossroadsWay way = demo_crossroads_ways[k];
    const float door = float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k);
    start(DEMO_CROSSROADS_FIELD, 0, 0, door, FLOOR_Y);
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    ASSERT_TRUE(play_controls_create());
    step();
    const int32_t life = player_life();
    input_script_keys({ACTION_MENU_DOWN});
    step();
    input_script_keys({});
    int f = 0;
    for (; f < ARRIVAL_LIMIT && !(cur_field == way.field && cur_room == way.room && !held() && player_task); f++)
        step();
    ASSERT_LT(f, ARRIVAL_LIMIT) << "field " << int(way.field) << " room " << int(way.room) << " never reached";
    ASSERT_EQ(player_life(), life) << "struck on the way into field " << int(way.field) << " room " << int(way.room);
    // Through the drop onto the floor and a moment standing there.
    int standing = 0;
    for (int i = 0; i < ARRIVAL_LIMIT && standing < CLEAR_FRAMES; i++) {
        step();
        standing = player_task->state == PLAYER_GROUND ? standing + 1 : 0;
        ASSERT_EQ(player_life(), life) << "struck " << i + 1 << " frames into field " << int(way.field) << " room "
                                       << int(way.room);
    }
    EXPECT_EQ(standing, CLEAR_FRAMES) << "never stood on the landing";
}

INSTANTIATE_TEST_SUITE_P(Ways, CrossroadsLandingTest, ::testing::Range(0, int(DEMO_CROSSROADS_WAYS)));

}  // namespace
