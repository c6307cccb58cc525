#include "support/demo_game.h"

#include "core/maths.h"
#include "core/task.h"
#include "data/datafile.h"
#include "events/fieldctl.h"
#include "player/game_start.h"
#include "support/demo/claims.h"
#include "support/demo/rosters.h"
#include "support/demo/shared_sets.h"
#include "support/demo/world.h"
#include "support/frame_stepper.h"
#include "world/world.h"

bool demo_game_load(const TempDataDir& data, bool animations)
{
    if (animations) {
        DemoClaims claims;
        DemoRosterBuild build;
        demo_claim_world_writers(claims, build);
        if (!demo_write_world(data.data, build) || !demo_claims_write_files(claims, data.data))
            return false;
    } else if (!demo_write_world(data.data)) {
        return false;
    }
    runtime_fresh(64u << 20);
    world_state_modules_reset();
    math_init(1);
    file_layer_ready = 1;
    world_init_data();
    world_init();
    return true;
}

void DemoGameTest::SetUp()
{
    ASSERT_TRUE(demo_game_load(data, animations));
}

void DemoGameTest::TearDown()
{
    datafile_reset();
    runtime_teardown();
}

void DemoGameTest::start(uint8_t field, uint8_t room, uint8_t screen, float x, float y)
{
    world_start_at(0, WORLD_START_LIFE, field, room, screen, x, y, WORLD_START_MAX_LIFE);
    ASSERT_EQ(cur_field, field);
    ASSERT_EQ(cur_room, room);
    ASSERT_EQ(cur_screen, screen);
}

Task* scroll_start_at_edge(int direction, Task** second)
{
    return fieldctl_start_scroll(direction, second);
}
