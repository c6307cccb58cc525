// One frame of a room of 2 x 2 screens (64 x 48 tiles) whose three layers are
// full of tiles of all three blend kinds, drawn through the game's frame passes
// on the recording device while the view pans across the room: the CPU time of
// a frame (the recording device's copy of the vertices included), and the draw
// calls and quads it makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/task.h"
#include "data/datafile.h"
#include "data/mapfile.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "render/texture.h"
#include "support/frame_stepper.h"
#include "support/map_writer.h"
#include "support/temp_dirs.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// Tiles of kinds 1, 2 and 3 in turn, a different number in every cell.
MapLayerDesc full_layer()
{
    MapLayerDesc layer = map_layer(64, 48);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++)
            map_fill_tiles(layer, 0, x, y, x + 1, y + 1, uint16_t((1 + (x + 64 * y) % 400) | (1 + (x + y) % 3) << 11));
    return layer;
}

void BM_RoomOfThreeFullLayers(benchmark::State& state)
{
    TempDataDir data;
    MapWorldDesc world;
    world.fields.resize(1);
    MapRoomDesc room = map_room(2, 2);
    room.layers = {full_layer(), full_layer(), full_layer()};
    world.fields[0].rooms = {room};
    if (!map_write_world(data.data, world)) {
        state.SkipWithError("the room could not be written");
        return;
    }
    runtime_fresh(32u << 20);
    gpu_create_device(GpuPresentParams{640, 480, true, false, 0});
    file_layer_ready = 1;
    slot_alloc_arrays();
    world_reset();
    msd_load_world(0, &msd_base_world, "mapdata/script.rcd", false);
    field_buffers[0].first_picture =
        TextureRecord{gpu_create_texture(1000, 200, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 1000, 200};
    room_load(0, 0, 0, 0.0f, 0.0f);

    // The view pans over the room and back, through whole and partly shown tiles.
    int step = 0;
    auto pan = [&step] {
        const int t = step++ % 1280;
        const float x = float(t < 640 ? t : 1280 - t);
        view_records[view_index].scroll_x = x;
        view_records[view_index].scroll_y = x * 0.75f;
    };
    int64_t draw_calls = 0, quads = 0, frames = 0;
    for (auto _ : state) {
        pan();
        frame_step();
        state.PauseTiming();
        for (const GpuRecordedCommand& c : gpu_recorded_commands())
            if (c.op == GpuOp::draw_indexed_primitive || c.op == GpuOp::draw_primitive) {
                draw_calls++;
                quads += int64_t(c.vertices.size() / 4);
            }
        gpu_recording_clear();
        frames++;
        state.ResumeTiming();
    }
    // One draw of the frame's composition is not a tile batch.
    state.counters["draw calls/frame"] = benchmark::Counter(double(draw_calls) / double(frames));
    state.counters["quads/frame"] = benchmark::Counter(double(quads) / double(frames));
    datafile_reset();
    runtime_teardown();
}

BENCHMARK(BM_RoomOfThreeFullLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
