// A demo room's tile layers on the real OpenGL executor (headless), through the
// frame passes, against a reference picture worked out from the same tile
// sheet: texel for texel, with no seam at any cell edge, the backdrop scrolled
// at half speed behind the main layer.
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/datafile.h"
#include "data/mapfile.h"
#include "platform/gpu.h"
#include "support/demo/world.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"
#include "support/tile_reference.h"
#include "world/room.h"
#include "world/slot.h"
#include "render/view.h"
#include "world/world.h"

namespace {

// The demo world's hall (field 0, room 1: 2 x 2 screens, a backdrop of two
// planes) without its objects, which would draw over the layers.
MapWorldDesc hall_world()
{
    MapWorldDesc world = demo_world();
    MapFieldDesc& field = world.fields[0];
    field.placements.clear();
    for (MapRoomDesc& room : field.rooms) {
        room.placements.clear();
        for (MapScreenDesc& screen : room.screens) {
            screen.placements.clear();
            screen.unpositioned.clear();
        }
    }
    return world;
}

TEST(RoomLayerGlTest, ADemoRoomDrawsTexelForTexelLikeItsReferencePicture)
{
    TempDataDir data;
    const MapWorldDesc world = hall_world();
    ASSERT_TRUE(map_write_world(data.data, world));
    ASSERT_TRUE(demo_write_area_pictures(data.data));
    runtime_fresh(32u << 20);
    ASSERT_TRUE(gl_frames_start());
    file_layer_ready = 1;
    ASSERT_TRUE(slot_alloc_arrays());
    world_reset();
    game_root_task = task_create(0, world_root_task_create);
    msd_load_world(uint8_t(world.fields.size() - 1), &msd_base_world, "mapdata/script.rcd", false);
    room_load_field(0, 1, 3, 0.0f, 0.0f);

    const MapRoomDesc& hall = world.fields[0].rooms[1];
    const std::vector<uint8_t> sheet = demo_tile_sheet(0);
    const struct {
        float x, y;
    } scrolls[] = {{330.0f, 250.0f}, {640.0f, 480.0f}, {0.0f, 0.0f}};
    for (const auto& s : scrolls) {
        SCOPED_TRACE(testing::Message() << "scroll " << s.x << ", " << s.y);
        view_records[view_index].scroll_x = s.x;
        view_records[view_index].scroll_y = s.y;
        frame_step();
        std::vector<uint8_t> drawn;
        ASSERT_TRUE(gl_read_back_rgba(drawn));

        // The reference goes through a PNG file, as a picture for the eye would.
        const std::string path = data.dir.at("reference.png");
        ASSERT_TRUE(png_write_file(path, 640, 480,
                                   tile_reference_picture(hall, sheet, DEMO_SHEET_WIDTH, DEMO_SHEET_HEIGHT, s.x, s.y)
                                       .data()));
        std::vector<uint8_t> file;
        ASSERT_TRUE(temp_read_file(path, file));
        std::vector<uint32_t> reference;
        uint32_t w = 0, h = 0;
        bool alpha = false;
        ASSERT_TRUE(gpu_decode_png(file.data(), file.size(), reference, w, h, alpha));
        ASSERT_EQ(w * h, drawn.size() / 4);

        int wrong = 0;
        for (uint32_t i = 0; i < w * h; i++) {
            const uint32_t got = uint32_t(drawn[i * 4]) << 16 | uint32_t(drawn[i * 4 + 1]) << 8 | drawn[i * 4 + 2];
            const uint32_t want = reference[i] & 0xFFFFFFu;
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << i % w << ", " << i / w << ": drawn " << std::hex << got << ", reference "
                              << want;
        }
        EXPECT_EQ(wrong, 0);
    }
    datafile_reset();
    runtime_teardown();
}

}  // namespace
