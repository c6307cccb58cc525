// A recording device with a 640 x 480 back buffer and the immediate-mode layer
// inside a scene, for tests that look at the exact device calls.
#pragma once
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu.h"
#include "render/gx.h"
#include "render/sprite.h"

struct RecordingDeviceTest : ::testing::Test {
    void SetUp() override
    {
        gpu_start_recording();
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        gx_reset();
        sprite_reset();
        gx_in_scene = 1;
        gpu_recording_clear();
    }
    void TearDown() override
    {
        gpu_shutdown();
        gx_reset();
        sprite_reset();
    }

    // Commands since the last call (or since SetUp).
    static std::vector<GpuRecordedCommand> take()
    {
        std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
        gpu_recording_clear();
        return all;
    }
    static std::vector<GpuRecordedCommand> only(const std::vector<GpuRecordedCommand>& all, GpuOp op)
    {
        std::vector<GpuRecordedCommand> out;
        for (const GpuRecordedCommand& c : all)
            if (c.op == op) out.push_back(c);
        return out;
    }
    static std::vector<GpuRecordedCommand> draws(const std::vector<GpuRecordedCommand>& all)
    {
        std::vector<GpuRecordedCommand> out;
        for (const GpuRecordedCommand& c : all)
            if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive) out.push_back(c);
        return out;
    }
};
