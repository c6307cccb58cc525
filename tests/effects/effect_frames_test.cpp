// A busy screen of emitters and dust bursts allocates nothing after its first
// frame: pools and particles come from the game's own heap and task pool.
#include <gtest/gtest.h>

#include "effects/dust.h"
#include "effects/fx.h"
#include "support/alloc_count.h"
#include "support/effect_scene.h"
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

}  // namespace
