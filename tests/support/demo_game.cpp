/*
 * Puts a demo world in place on disk, brings up a fresh runtime and loads the world into it, after
 * which a test can place the player and start a scroll. The load kind decides where the data comes
 * from; the start-up calls after that are shared, with the device and picture steps added for a
 * drawn game. The fixture loads in SetUp and tears the runtime down after each test.
 */
#include "support/demo_game.h"

#include "core/maths.h"
#include "core/task.h"
#include "data/datafile.h"
#include "events/fieldctl.h"
#include "platform/files.h"
#include "player/game_start.h"
#include "render/compose.h"
#include "support/demo/claims.h"
#include "support/demo/rosters.h"
#include "support/demo/shared_sets.h"
#include "support/demo/world.h"
#include "support/demo_tree.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "world/world.h"

bool demo_game_load(const TempDataDir& data, DemoLoad load)
{
    const bool drawn = load == DemoLoad::drawn;
    if (drawn) {
        // The whole tree: the pictures the frames draw.
        if (demo_tree_data().empty())
            return false;
        files_set_data_root(demo_tree_data());
    } else if (load == DemoLoad::animated) {
        // The claims pass fills both objects before anything is written; the same build then goes
        // to the world's writer, and the claimed files follow only if that succeeds.
        DemoClaims claims;
        DemoRosterBuild build;
        demo_claim_world_writers(claims, build);
        if (!demo_write_world(data.data, build) || !demo_claims_write_files(claims, data.data))
            return false;
    } else if (!demo_write_world(data.data)) {
        return false;
    }
    runtime_fresh(64u << 20);
    if (drawn && !gl_device_make_ready(GX_SCREEN_WIDTH, GX_SCREEN_HEIGHT, false))
        return false;
    world_state_modules_reset();
    math_init(1);
    file_layer_ready = 1;
    // The pictures are read from the graphics set's folder.
    if (drawn)
        data_scan_graphics_sets();
    world_init_data();
    world_init();
    return true;
}

void DemoGameTest::SetUp()
{
    // A failed load is fatal here, so googletest skips the test body.
    ASSERT_TRUE(demo_game_load(data, load));
}

void DemoGameTest::TearDown()
{
    datafile_reset();
    runtime_teardown();
}

void DemoGameTest::start(uint8_t field, uint8_t room, uint8_t screen, float x, float y)
{
    world_start_at(0, WORLD_START_LIFE, field, room, screen, x, y, WORLD_START_MAX_LIFE);
    // A failed ASSERT leaves this function alone: the calling test carries on unless it checks
    // HasFatalFailure.
    ASSERT_EQ(cur_field, field);
    ASSERT_EQ(cur_room, room);
    ASSERT_EQ(cur_screen, screen);
}

Task* scroll_start_at_edge(int direction, Task** second)
{
    return fieldctl_start_scroll(direction, second);
}
