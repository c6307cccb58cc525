// A busy room of triggers, zones and gates allocates nothing after its first
// frame: its objects, their effects and the code listener live in the game's own
// task pool and heap.
#include <gtest/gtest.h>

#include "effects/fx.h"
#include "gimmicks/area_triggers.h"
#include "gimmicks/tile_gate.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "support/switch_scene.h"
#include "world/flags.h"
#include "player/progress.h"

namespace {

TEST(SwitchFramesTest, ABusyRoomOfSwitchesAllocatesNothingAfterItsFirstFrame)
{
    // Without a device: the recording executor's copies are the test's, not the game's.
    ObjectBench bench;
    ASSERT_TRUE(bench.start({.device = false}));
    SwitchScene scene;
    switch_scene_start(bench, scene);
    switch_scene_step(bench, scene);
    alloc_count_start();
    for (int i = 1; i < 240; i++)
        switch_scene_step(bench, scene);
    EXPECT_EQ(alloc_count_stop(), 0u);
    // The room was busy: gates moved and threw their effects, triggers fired and a
    // listener listened.
    EXPECT_EQ(ObjectBench::made_by(gim_tile_gate_create).size(), size_t(SWITCH_SCENE_GATES));
    EXPECT_EQ(ObjectBench::made_by(gim_area_trigger_create).size() + ObjectBench::made_by(gim_overlap_trigger_create).size() +
                  ObjectBench::made_by(gim_event_zone_create).size(),
              size_t(SWITCH_SCENE_TRIGGERS));
    int counted = 0;
    for (int f = 220; f < 228; f++)
        counted += game_flags[f];
    EXPECT_GT(counted, 0);
    EXPECT_NE(code_listener_task, nullptr);
    bench.stop();
}

}  // namespace
