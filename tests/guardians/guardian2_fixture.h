// Guardian 2's tests share a bench with the arena's guardian map in memory.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardians.h"
#include "support/guardian2_map.h"
#include "support/object_bench.h"

struct Guardian2Test : ::testing::Test {
    static constexpr int32_t DEPTH_BASE = 20, FRONT_DEPTH = 57;
    ObjectBench bench;
    Guardian2Map map;
    bool device = false;  // the recording device, for the tests that read the draws

    void SetUp() override;
    void TearDown() override;

    // The arena with the gate's values p0.. (the rest 0).
    Task* arena(std::vector<int32_t> params = {1, 40, 4, 1, 4, 2, 6, 90, 8, 40, 6000, 20, 20, 2821});
    static Task* board(Task* a) { return static_cast<Task*>(a->ptrs[GUARDIAN2_PTR_BOARD]); }
    static Task* strip(Task* a) { return static_cast<Task*>(a->ptrs[GUARDIAN2_PTR_STRIP]); }
    // Steps until the arena reaches the state; false after the limit.
    bool run_to(Task* a, int32_t state, int limit = 600);
};
