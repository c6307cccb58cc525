// Guardian 4's tests share a bench with the shaft's guardian map in memory and
// the guardian's five sets.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardians.h"
#include "support/guardian4_map.h"
#include "support/object_bench.h"

struct Guardian4Test : ::testing::Test {
    static constexpr int32_t DEPTH_BASE = 20, FRONT_DEPTH = 57;
    // The hall gate's values p0..p19.
    static const std::vector<int32_t> gate;
    ObjectBench bench;
    Guardian4Map map;
    bool device = false;  // the recording device, for the tests that read the draws

    void SetUp() override;
    void TearDown() override;
    // A fresh bench, as SetUp leaves it, for a table's next case.
    void restart();

    // The controller with the values p0.. (the rest 0), stepped once: its
    // after-hit has made the shaft.
    Task* controller(std::vector<int32_t> params = gate);
    static Task* shaft(const Task* controller);
    static Task* body();
    // The shaft of a fresh controller, put into the fight (state 0) at the speed.
    Task* fighting_shaft(float speed);
    // One frame with a fresh list of solid boxes (the player's update turns the
    // lists over; the bench's stand-in does not).
    void step_boxes();
    struct Box {
        float x, y, w, h, carry_y;
        int32_t kind;
    };
    // The solid boxes the owner registered in the last frame.
    static std::vector<Box> boxes_of(const Task* owner);
    // Every tentacle beaten: they are pulled in, and the fight can start.
    static void beat_tentacles();
    // Steps until the task reaches the state; false after the limit.
    bool run_to(Task* t, int32_t state, int limit = 600);
};
