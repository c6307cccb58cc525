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

constexpr int32_t TEST_CREATURE_DEPTH = 37;

inline void load_effect_sheets(ObjectBench& bench)
{
    bench.effect_sheets();
    foreground_depth = TEST_CREATURE_DEPTH;
}

struct EffectsTest : ObjectBenchTest {
    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        load_effect_sheets(bench);
    }
    static Task* only(TaskFn creator) { return ObjectBench::only(creator); }
    int updates_until_end(Task* t, int limit = 400) { return bench.frames_until_end(t, limit); }
    template <typename EachFn>
    int updates_until_end(Task* t, int limit, EachFn each)
    {
        return bench.frames_until_end(t, limit, each);
    }
};
