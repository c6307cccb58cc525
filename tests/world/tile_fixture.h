// Rooms of tile layers built in memory, and a clean runtime with a recording
// device in a scene and a 1000 x 200 tile sheet, for the tile drawing tests.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/mapfile.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "render/texture.h"
#include "support/frame_stepper.h"

// Tile words: number | blend kind << 11 | orientation bits.
constexpr uint16_t tile_word(int number, int kind, uint16_t orientation = 0)
{
    return uint16_t(number | kind << 11 | orientation);
}

struct TileRoom {
    std::vector<std::vector<uint16_t>> planes;  // per layer: depth planes, plane after plane
    std::vector<MapLayer> layers;
    RoomMap room{};

    // Appends a layer of width x height tiles and depth planes, all empty; returns its index.
    int add_layer(uint16_t width, uint16_t height, uint8_t depth = 1)
    {
        planes.emplace_back(size_t(width) * height * depth, 0);
        layers.push_back(MapLayer{width, height, depth, nullptr});
        finish();
        return int(layers.size()) - 1;
    }
    void set(int layer, int plane, int column, int row, uint16_t word)
    {
        const MapLayer& l = layers[size_t(layer)];
        planes[size_t(layer)][size_t(plane) * l.width * l.height + size_t(row) * l.width + size_t(column)] = word;
    }
    // Points the room's records at the arrays (again after they moved).
    void finish(uint8_t main_layer = 0)
    {
        for (size_t i = 0; i < layers.size(); i++)
            layers[i].tiles = planes[i].data();
        room.layer_count = uint8_t(layers.size());
        room.main_layer = main_layer;
        room.layers = layers.data();
    }
};

struct TileTest : ::testing::Test {
    TextureRecord sheet{};

    void SetUp() override
    {
        runtime_fresh();
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        sheet = TextureRecord{gpu_create_texture(1000, 200, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 1000, 200};
        gx_in_scene = 1;
        gpu_recording_clear();
    }
    void TearDown() override { runtime_teardown(); }

    static std::vector<GpuRecordedCommand> take()
    {
        std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
        gpu_recording_clear();
        return all;
    }
    static std::vector<GpuRecordedCommand> draws(const std::vector<GpuRecordedCommand>& all)
    {
        std::vector<GpuRecordedCommand> out;
        for (const GpuRecordedCommand& c : all)
            if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive)
                out.push_back(c);
        return out;
    }
    // The blend factors set, in order, as (source, destination) pairs.
    static std::vector<std::pair<uint32_t, uint32_t>> blends(const std::vector<GpuRecordedCommand>& all)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (size_t i = 0; i + 1 < all.size(); i++)
            if (all[i].op == GpuOp::set_render_state && all[i].a == GPU_RS_SRCBLEND &&
                all[i + 1].op == GpuOp::set_render_state && all[i + 1].a == GPU_RS_DESTBLEND)
                out.emplace_back(all[i].b, all[i + 1].b);
        return out;
    }
    // The top-left corner (screen pixels) of every quad of the draws, in order.
    static std::vector<std::pair<float, float>> corners(const std::vector<GpuRecordedCommand>& all)
    {
        std::vector<std::pair<float, float>> out;
        for (const GpuRecordedCommand& d : draws(all))
            for (size_t v = 0; v + 3 < d.vertices.size(); v += 4)
                out.emplace_back(d.vertices[v].x + 0.5f, d.vertices[v].y + 0.5f);
        return out;
    }
};
