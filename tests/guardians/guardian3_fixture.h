// Guardian 3's tests share a bench with the channel's map in memory.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardians.h"
#include "support/guardian3_map.h"
#include "support/object_bench.h"

// The splashes (their kinds and depths) and wake rings made since watch_made,
// seen by a task that runs before them in the frame they are made (the
// stand-ins end in their first update).
struct Guardian3Made {
    std::vector<int32_t> splashes, splash_depths;
    int wakes = 0;
    std::vector<uint32_t> seen;  // serials
};
extern Guardian3Made guardian3_made;

struct Guardian3Test : ::testing::Test {
    static constexpr int32_t DEPTH_BASE = -100, FRONT_DEPTH = 0;
    static constexpr float REFERENCE = -95.0f;  // the depth base + 5
    ObjectBench bench;
    Guardian3Map map;
    bool device = false;  // the recording device, for the tests that read the draws

    void SetUp() override;
    void TearDown() override;

    // The ride controller with the gate's values p0.. (the rest 0), made the
    // room's guardian.
    Task* ride(std::vector<int32_t> params = {1, 40, 4, 0, 4, 4, 3, 90, 20, 80, 2841});
    static CorridorScenery* scenery(Task* r)
    {
        return static_cast<CorridorScenery*>(r->ptrs[GUARDIAN3_PTR_SCENERY]);
    }
    // Steps until the controller reaches the state; false after the limit.
    bool run_to(Task* r, int32_t state, int limit = 1200);
    // Starts the watcher (on list 15, so make it before the objects it watches
    // make their effects) and empties the record.
    void watch_made();
    // A stand-in body the controller waits on, in `state`.
    Task* fake_body(Task* r, int32_t state);
};
