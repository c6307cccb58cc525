// Busy screens of effects allocate nothing after their first frame: pools and
// particles come from the game's own heap and task pool. One of emitters and
// dust bursts; one of lights, bubbles and hurt effects with their shards.
#include <gtest/gtest.h>

#include "effects/dust.h"
#include "effects/bubble.h"
#include "effects/fx.h"
#include "effects/hurt.h"
#include "support/alloc_count.h"
#include "support/effect_scene.h"
#include "support/light_scene.h"
#include "support/object_bench.h"

namespace {

TEST(EffectFramesTest, EmittersAndDustBurstsAllocateNothingAfterTheFirstFrame)
{
    // Without a device: the recording executor's copies are the test's, not the game's.
    ObjectBench bench;
    ASSERT_TRUE(bench.start({.device = false}));
    EffectScene scene;
    effect_scene_start(bench, scene);
    effect_scene_step(bench, scene);
    alloc_count_start();
    for (int i = 1; i < 120; i++)
        effect_scene_step(bench, scene);
    EXPECT_EQ(alloc_count_stop(), 0u);
    EXPECT_EQ(scene.bursts, 40);
    EXPECT_GT(ObjectBench::made_by(fx_burst_particle_create).size(), 50u);
    EXPECT_GT(ObjectBench::made_by(fx_dust_burst_create).size(), 5u);
    bench.stop();
}

TEST(EffectFramesTest, LightsBubblesAndHurtEffectsAllocateNothingAfterTheFirstFrame)
{
    ObjectBench bench;
    ASSERT_TRUE(bench.start({.device = false}));
    LightScene scene;
    light_scene_start(bench, scene);
    light_scene_step(bench, scene);
    alloc_count_start();
    for (int i = 1; i < 120; i++)
        light_scene_step(bench, scene);
    EXPECT_EQ(alloc_count_stop(), 0u);
    EXPECT_EQ(ObjectBench::count_made_by(fx_child_overlay_create), LIGHT_SCENE_LIGHTS);
    EXPECT_EQ(ObjectBench::count_made_by(fx_bubble_create), LIGHT_SCENE_BUBBLES);
    EXPECT_EQ(ObjectBench::count_made_by(fx_player_hurt_create), LIGHT_SCENE_HURTS);
    EXPECT_GT(scene.hurts_made, LIGHT_SCENE_HURTS) << "some ended and were made again";
    EXPECT_GT(ObjectBench::count_made_by(fx_hurt_shard_create), 50);
    bench.stop();
}

}  // namespace
