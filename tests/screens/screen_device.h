// A clean runtime for drawing screens on the recording device: a device inside
// a scene, the item sheet and the menu sheet (1024 x 1024) as system textures 3
// and 4, and the inventory and selection buffers in place.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/texture.h"
#include "support/frame_stepper.h"

constexpr float SHEET = 1024.0f;

struct ScreenDeviceTest : ::testing::Test {
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t equipment[EQUIPMENT_TABLE_SIZE] = {};

    void SetUp() override
    {
        runtime_fresh();
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        gx_in_scene = 1;
        system_textures[3] = TextureRecord{sheet(1024, 1024), 1024, 1024};
        system_textures[4] = TextureRecord{sheet(1024, 1024), 1024, 1024};
        inv_counts = counts;
        equipment_table = equipment;
        inv_reset_equipment();
        gpu_recording_clear();
    }
    void TearDown() override { runtime_teardown(); }

    static GpuTexture* sheet(uint32_t width, uint32_t height)
    {
        return gpu_create_texture(width, height, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED);
    }
    // The draws among the commands.
    static std::vector<GpuRecordedCommand> draws_of(const std::vector<GpuRecordedCommand>& all)
    {
        std::vector<GpuRecordedCommand> out;
        for (const GpuRecordedCommand& c : all)
            if (c.op == GpuOp::draw_indexed_primitive || c.op == GpuOp::draw_primitive)
                out.push_back(c);
        return out;
    }
    // The draws since the last call.
    static std::vector<GpuRecordedCommand> drawn()
    {
        std::vector<GpuRecordedCommand> out = draws_of(gpu_recorded_commands());
        gpu_recording_clear();
        return out;
    }
};
