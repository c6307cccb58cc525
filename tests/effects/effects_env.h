// The object bench with the effect sheets the spark and defeat objects cut their
// cells from: set 26 ("01effect") as 112 cells of 32 x 32 in rows of 32, and set
// 222 ("01effect2") as 6 cells of 64 x 64 from texel (0, 512). The room's
// creature depth is set to a value of its own, so depths and z show where they
// come from.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/sparks.h"
#include "support/object_bench.h"
#include "render/view.h"

constexpr int EFFECT_CELL = 32;
constexpr int EFFECT2_CELL = 64;
constexpr float EFFECT2_Y = 512.0f;
constexpr int32_t TEST_CREATURE_DEPTH = 37;

inline void load_effect_sheets(ObjectBench& bench)
{
    bench.anim_grid(FX_EFFECT_SET, 112, EFFECT_CELL, EFFECT_CELL, 32);
    bench.anim_grid(FX_EFFECT2_SET, 6, EFFECT2_CELL, EFFECT2_CELL, 6, 0, int(EFFECT2_Y));
    foreground_depth = TEST_CREATURE_DEPTH;
}

struct EffectsTest : ObjectBenchTest {
    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        load_effect_sheets(bench);
    }
    // The one live task the creator made (a failure when there is not exactly one).
    static Task* only(TaskFn creator)
    {
        const std::vector<Task*> all = ObjectBench::made_by(creator);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all[0];
    }
    // Steps until the task ends; the number of updates it lived (the last one
    // ending it), or -1 when it still lives after `limit` frames.
    int updates_until_end(Task* t, int limit = 400)
    {
        const TaskRef held(t);
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (!held.alive())
                return n;
        }
        return -1;
    }
};
