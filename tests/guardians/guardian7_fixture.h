// Guardian 7's tests share a bench with its three sets and its picture, the
// player standing on the floor to the right of the middle.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardians.h"
#include "render/anim.h"
#include "support/object_bench.h"

struct Guardian7Test : ::testing::Test {
    static constexpr int32_t DEPTH_BASE = 20, FRONT_DEPTH = 57;
    // The hall gate's values: level 1, life 60, phases below 40 and 20, the
    // light's flag 3003 (not the wake flag 3002, so nothing wakes it unasked).
    static std::vector<int32_t> gate() { return {1, 60, 4, 1, 2, 1, 2, 1, 2, 4, 4, 4, 90, 1, 2, 40, 20, 3001, 1, 3003, 3002}; }
    ObjectBench bench;
    bool device = false;  // the recording device, for the tests that read the draws

    void SetUp() override;
    void TearDown() override;

    Task* body(std::vector<int32_t> params = gate());
    static AnimInstance* model(Task* b) { return static_cast<AnimInstance*>(b->ptrs[GUARDIAN7_PTR_MODEL]); }
    // Steps until the body reaches the state; false after the limit.
    bool run_to(Task* b, int32_t state, int limit = 1200);
    // The body woken and landed, hovering (state 3).
    Task* landed(std::vector<int32_t> params = gate());
    // Boxes of the category that the task's post-update lays now, owned by
    // `owner` (the task itself when null).
    static int boxes(int32_t category, const Task* t, const Task* owner = nullptr);
};
