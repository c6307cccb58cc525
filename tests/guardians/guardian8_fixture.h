// The final guardian's tests share a bench with its set and picture, the player
// standing on the arena's floor right of the middle, and helpers that put the
// controller into a state as its children would.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardians.h"
#include "support/object_bench.h"

struct Guardian8Test : ::testing::Test {
    static constexpr int32_t DEPTH_BASE = 20;
    // The hall gate's values: first form life 30, shot speed level 1, damage 4.
    static std::vector<int32_t> gate()
    {
        return {30, 1, 4, 4, 40, 4, 6, 40, 4, 0, 4, 30, 8, 4, 10, 4, 4, 4, 4, 4, 4, 4, 4};
    }
    ObjectBench bench;
    bool device = false;  // the recording device, for the tests that read the draws

    void SetUp() override;
    void TearDown() override;

    Task* controller(std::vector<int32_t> params = gate());
    // A controller put straight into `state`, before its first update: it has
    // made its scenery but none of its forms.
    Task* controller_in(int32_t state, int32_t sub_state = 0);
    // The same, waiting there: the first form and the child it waits on are
    // itself, which never signals.
    Task* controller_waiting(int32_t state);
    // Steps until the task is in the state; false after the limit or once it ends.
    bool run_to(Task* t, int32_t state, int limit = 1200);
    int heard(int id) const;
    // The live tasks one creator made, on the list.
    static int made_on(TaskFn creator, int16_t list);
};
