// Guardian 5's tests share a bench with the arena's guardian map in memory: room 0
// solid above y 40 and below y 440, rooms 1..8 the scene's layers.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/mapfile.h"
#include "guardians/guardian5/guardian5.h"
#include "support/guardian5_arena_map.h"
#include "support/object_bench.h"

struct Guardian5Test : ::testing::Test {
    static constexpr int32_t DEPTH_BASE = 20, FRONT_DEPTH = 57;
    // The gate's values p0..p21 of the demo hall.
    static std::vector<int32_t> gate() { return {1, 60, 4, 1, 0, 60, 4, 0, 2, 0, 1, 2, 1, 2, 4, 8, 2033, 90, 4, 2921, 8, 4}; }
    ObjectBench bench;
    bool device = false;  // the recording device, for the tests that read the draws
    Guardian5ArenaMap map;

    void SetUp() override;
    void TearDown() override;

    Task* arena(std::vector<int32_t> params = gate());
    static Task* body(Task* a) { return static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_BODY]); }
    static Task* action(Task* a) { return static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_ACTION]); }
    // Steps until the condition holds; false after the limit.
    bool run_until(const std::function<bool()>& done, int limit = 2000);
    // The arena and its body from creation to the body's state 0 (the fight),
    // through the ride's good end.
    Task* fight(std::vector<int32_t> params = gate());
    // Holds a task in its state: its update does nothing.
    static void hold(Task* t) { t->update_fn = [](Task*) { return true; }; }
    // A random state whose first draws of rng_below(10) give the values.
    static int32_t seed_giving(std::vector<int32_t> draws);
};
