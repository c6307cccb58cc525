// World data, game start and reset: the demo world loads whole, the per-game
// buffers and the new game's state, the tracked tasks, the game start at the
// first room or a saved place, the extra pack's world, device loss, the fog
// sprites, the shutdown that leaves a user's "_tempdata" alone, and 300 frames
// of a new game on the demo world.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/maths.h"
#include "core/system.h"
#include "data/extra_pack.h"
#include "data/text_draw.h"
#include "data/userfiles.h"
#include "input/rumble.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/view.h"
#include "save/options.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/demo/world.h"
#include "support/png_writer.h"
#include "objects/object_types.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/wipe.h"
#include "world_env.h"

namespace {

// Checks what the world code leaves in its globals after loading, starting, resetting and shutting
// down. Most tests begin on a clean runtime with slot arrays and a root task, write map files into
// a temporary data directory, and load them through world_init, load_world or the pack loader
// before entering a room. Entering a room then fills the current field, room, screen, view record
// and field buffer that the checks read. The last two tests use the demo game fixture instead and
// step whole frames, so gates, objects and slots run together. This callback returns true to keep
// a plain task alive.
bool keep(Task*)
{
    return true;
}

void plain_create(Task* t)
{
    t->update_fn = keep;
}

struct WorldDataTest : WorldTest {
    // Writes files only; the data reaches memory when a test calls world_init or load_world.
    void write_demo() { ASSERT_TRUE(demo_write_world(data.data)); }
};

TEST_F(WorldDataTest, WorldInitLoadsTheDemoWorldWhole)
{
    write_demo();
    // The fixture has already allocated the slot arrays. Resetting them first makes the later
    // check on screen_slots speak for world_init's own allocation.
    slot_reset();
    ::testing::internal::CaptureStderr();
    world_init();
    std::string complaints = ::testing::internal::GetCapturedStderr();
    // The loader reports bad data on stderr and carries on, so a damaged file would show up here
    // before it shows in the counts.
    EXPECT_EQ(complaints.find("malformed"), std::string::npos) << complaints;
    EXPECT_EQ(complaints.find("does not fit"), std::string::npos) << complaints;

    ASSERT_EQ(msd_base_world.field_count, 26);
    for (int f = 0; f < 26; f++)
        EXPECT_GE(msd_base_world.fields[f].room_count, 1) << f;
    EXPECT_EQ(msd_base_world.fields[1].room_count, 4);
    EXPECT_EQ(msd_base_world.fields[1].placement_count, 2);
    // 16 objects, 11 of them pickups, each a bonus sprite that gives its item.
    EXPECT_EQ(msd_base_world.fields[1].rooms[2].screens[1].placement_count, 16);
    ASSERT_NE(shop_map, nullptr);
    EXPECT_EQ(shop_map->room_count, 1);
    // The guardian maps hold the rooms their arenas read; map 9 stays empty.
    const uint8_t guardian_rooms[10] = {1, 1, 13, 8, 8, 9, 1, 7, 13, 0};
    for (int g = 0; g < GUARDIAN_MAP_COUNT; g++) {
        SCOPED_TRACE(g);
        // The table has ten entries, and maps beyond it are expected to be empty, so the index is
        // guarded before the lookup.
        EXPECT_EQ(guardian_maps[g].room_count, g < 10 ? guardian_rooms[g] : 0);
    }
    // The rosters' fields, the hall, the two looks and the rooms in fields of
    // their own, each on a graphics number of its own (the hall's 4).
    const struct {
        int field, rooms, graphics;
    } rosters[] = {{7, 5, 5},  {8, 8, 6},   {9, 11, 7},  {12, 15, 4}, {13, 15, 8}, {14, 1, 9},
                   {19, 1, 10}, {17, 1, 11}, {18, 1, 12}, {22, 1, 13}, {25, 1, 14}};
    for (const auto& r : rosters) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(msd_base_world.fields[r.field].room_count, r.rooms);
        EXPECT_EQ(msd_base_world.fields[r.field].graphics, r.graphics);
    }
    // The opening's scene map holds the attract sequence's eight layers, an
    // unused room and its closing picture; the title's its two logo layers; the
    // ending's the first scene's four layers and the second's nine.
    const uint16_t scene_rooms[SCENE_MAP_COUNT] = {10, 2, 4, 9};
    for (int s = 0; s < SCENE_MAP_COUNT; s++)
        EXPECT_EQ(scene_maps[s].room_count, scene_rooms[s]) << s;
    for (int i = 0; i < FOG_DATA_COUNT; i++) {
        EXPECT_NE(fog_data[i], nullptr) << i;
        EXPECT_EQ(fog_data_size[i], 63u) << i;
    }
    ASSERT_NE(screen_slots.slots[1], nullptr) << "the slot arrays";
    // 255 means that no field has been entered yet: loading the world does not show a room.
    EXPECT_EQ(cur_field, 255);
    EXPECT_EQ(object_depth_base, -100);
}

// Placement positions are room pixels: an object listed on a screen but placed
// in another screen's area lives while its own screen is shown, off screen.
TEST_F(WorldDataTest, EveryPositionedScreenPlacementOfTheDemoWorldLiesOnItsScreen)
{
    write_demo();
    world_init();
    for (int f = 0; f < msd_base_world.field_count; f++) {
        const FieldMap& field = msd_base_world.fields[f];
        for (int r = 0; r < field.room_count; r++) {
            const RoomMap& room = field.rooms[r];
            // Screens in one row of the room, which needs a main layer at least 32 wide. With a
            // width of 64 there are 2 across, so screen 3 starts at 3 % 2 * 640 = 640 and 3 / 2 *
            // 480 = 480.
            const int across = room.layers[room.main_layer].width / 32;
            for (int s = 0; s < room.screen_count; s++) {
                const float left = float(s % across * 640), top = float(s / across * 480);
                for (int i = 0; i < room.screens[s].placement_count; i++) {
                    const Placement& p = room.screens[s].placements[i];
                    // Both coordinates at -1 mark a placement without a position, which has no
                    // screen area to lie in.
                    if (p.x == -1.0f && p.y == -1.0f)
                        continue;
                    // Left and top edges belong to the screen, right and bottom ones to its
                    // neighbour: x = 640 is on the second screen of a row, not the first.
                    EXPECT_TRUE(p.x >= left && p.x < left + 640.0f && p.y >= top && p.y < top + 480.0f)
                        << "field " << f << " room " << r << " screen " << s << " placement " << i << " (type "
                        << p.type << ") at " << p.x << ", " << p.y;
                }
            }
        }
    }
}

TEST_F(WorldDataTest, StoppingEndsWorldInitEarly)
{
    write_demo();
    // Raised before the call while the files are in place, so empty results come from the stop and
    // not from missing data.
    system_flag_set(SYSF_STOPPING);
    world_init();
    EXPECT_EQ(msd_base_world.field_count, 0);
    EXPECT_EQ(shop_map, nullptr);
    EXPECT_EQ(fog_data[0], nullptr);
}

TEST_F(WorldDataTest, InitDataAllocatesTheGameBuffersAndStartsAGame)
{
    // The fixture made a root task already; clearing the pointer shows that world_init_data
    // creates one.
    game_root_task = nullptr;
    world_init_data();
    ASSERT_NE(save_read_buffer, nullptr);
    ASSERT_NE(save_build_buffer, nullptr);
    EXPECT_NE(save_read_buffer, save_build_buffer);
    ASSERT_NE(options_buffer, nullptr);
    // The options buffer must start as zeros over its 1024 entries. The assert stops at the first
    // one that differs instead of reporting them all.
    for (int i = 0; i < 1024; i++)
        ASSERT_EQ(options_buffer[i], 0) << i;
    ASSERT_NE(inv_counts, nullptr);
    ASSERT_NE(game_root_task, nullptr);
    EXPECT_EQ(game_root_task->list, 0);
    EXPECT_EQ(game_root_task->pause_mask, 0u);
    EXPECT_EQ(game_root_task->destroy_fn, obj_nop_callback);
    EXPECT_NE(inactive_overlay_task, nullptr);
}

TEST_F(WorldDataTest, ANewGameStartsFromNothing)
{
    world_init_data();
    Task* overlay = inactive_overlay_task;
    for (int i = 0; i < FLAG_COUNT; i++)
        game_flags[i] = 1;
    // A filler with many bits set, so a word that is skipped or cleared in part does not read as 0
    // afterwards.
    for (uint32_t& w : flag_words)
        w = 0x0ABCDEF0;
    player_max_life = 7;
    player_exp = 40;
    inv_counts[0] = 3;
    // The last entry is negative and the first positive, so the reset has to cover both ends of
    // the array and either sign.
    inv_counts[INV_ITEM_COUNT - 1] = -2;
    tracked_task = game_root_task;
    Task* old_root = game_root_task;
    // 0 differs from the -1 that means no notice, so the reset has to write the value itself.
    popup_pending = 0;

    world_new_game();
    for (int i = 0; i < FLAG_COUNT; i++)
        ASSERT_EQ(game_flags[i], 0) << i;
    for (uint32_t w : flag_words)
        EXPECT_EQ(w, 0u);
    EXPECT_EQ(player_max_life, 1);
    EXPECT_EQ(player_exp, 0);
    EXPECT_EQ(inv_counts[0], 0);
    EXPECT_EQ(inv_counts[INV_ITEM_COUNT - 1], 0);
    EXPECT_EQ(tracked_task, nullptr);
    EXPECT_EQ(popup_pending, -1) << "no notice asked for";
    EXPECT_NE(game_root_task, old_root) << "a root task of its own";
    EXPECT_EQ(inactive_overlay_task, overlay) << "the overlay is made only when there is none";
}

int destroyed_rumbles = 0;

// Counts and then passes on to rumble_destroy, which has to run for the rumble's own bookkeeping
// to end up right.
void counting_rumble_destroy(Task* t)
{
    destroyed_rumbles++;
    rumble_destroy(t);
}

TEST_F(WorldDataTest, TrackedTasksAreDestroyedAndTheirEntriesEmptied)
{
    destroyed_rumbles = 0;
    task_push_int(0);
    task_push_int(600);
    Task* rumble = task_create(20, rumble_create);
    ASSERT_EQ(rumble_slots[0], rumble);
    // Replaced after creation, so the handler counted is the one in the task's record when the
    // tracked tasks are destroyed.
    rumble->destroy_fn = counting_rumble_destroy;
    Task* gone = task_create(20, plain_create);
    task_kill(gone);
    // The pointer still leads into the task pool, but to an ended task. The entry must be emptied
    // without a destroy being run for it.
    rumble_slots[7] = gone;  // an entry whose task already ended

    world_kill_tracked_tasks();
    EXPECT_EQ(destroyed_rumbles, 1);
    EXPECT_FALSE(rumble->active);
    for (Task* entry : rumble_slots)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(rumble_count, 0);
}

TEST_F(WorldDataTest, ANewGameCreatesThePlayerAndShowsTheFirstRoom)
{
    write_demo();
    load_world(demo_world());
    // Both bits are raised beforehand so that the start has something to clear; the check after
    // the second start covers them again.
    flag_words[0] = 0x60;
    world_start_new_game(120.0f, 300.0f);
    // Tasks of other creators may share the player list, so players are told apart by their
    // creator before being counted.
    std::vector<Task*> players;
    for (Task* t : tasks_on_list(WORLD_PLAYER_LIST))
        if (t->create_fn == player_create)
            players.push_back(t);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->life, 32);
    EXPECT_EQ(player_max_life, 1);
    EXPECT_EQ(players[0]->x, 120.0f);
    EXPECT_EQ(players[0]->y, 300.0f);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    // Screen 1 is the second in its row, so the view starts one screen width of 640 pixels to the
    // right.
    EXPECT_EQ(view_records[view_index].scroll_x, 640.0f);
    EXPECT_EQ(view_records[view_index].scroll_y, 0.0f);
    EXPECT_EQ(flag_words[0] & 0x60, 0u);

    // The saved place is passed as experience, life, field, room, screen and position; the checks
    // below read back 50, 64, 1, 1 and 0.
    world_start_at(50, 64, 1, 1, 0, 30.0f, 40.0f, 2);
    EXPECT_EQ(player_exp, 50);
    // The newest player is taken from the tail of the list, as the one from the first start may
    // still be on it.
    Task* again = tasks_on_list(WORLD_PLAYER_LIST).back();
    EXPECT_EQ(again->life, 64);
    EXPECT_EQ(player_max_life, 2);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 1);
    EXPECT_EQ(cur_screen, 0);
    EXPECT_EQ(flag_words[0] & 0x60, 0u);
}

TEST_F(WorldDataTest, AnExtraPacksWorldHasOneFieldMoreThanItsMaps)
{
    MapWorldDesc pack;
    pack.fields.resize(2);
    pack.fields[0].rooms = {map_room(1, 1)};
    pack.fields[1].rooms = {map_room(2, 1)};
    pack.fields[1].rooms[0].screens[1].placements.resize(1);
    for (size_t i = 0; i < pack.fields.size(); i++) {
        std::vector<uint8_t> bytes = map_msd_bytes(pack.fields[i]);
        // The number in the file name is the field's index, so the two maps become map00 and
        // map01.
        data.write("ex/pk/mapdata/map0" + std::to_string(i) + ".msd", bytes.data(), bytes.size());
    }
    MapWorldDesc placed = pack;
    placed.fields.push_back(pack.fields[0]);  // the extra field reads the first map
    // The placement file describes three fields although there are two map files, which is how the
    // loaded pack ends up with a field count of 3.
    std::vector<uint8_t> rcd = map_rcd_bytes(placed);
    data.write("ex/pk/mapdata/script.rcd", rcd.data(), rcd.size());
    std::vector<uint8_t> shop = map_msd_bytes(pack.fields[1]);
    data.write("ex/pk/mapdata/shop.msd", shop.data(), shop.size());

    // The maps are listed before the pack world is loaded, and the load takes its map files from
    // the same folder.
    ASSERT_TRUE(data_list_maps("ex/pk"));
    world_load_pack_world("ex/pk");
    ASSERT_EQ(msd_pack_world.field_count, 3);
    EXPECT_EQ(msd_pack_world.fields[1].rooms[0].screens[1].placement_count, 1);
    EXPECT_EQ(pack_shop_map.room_count, 1);

    // This flag is what selects the world: with 1, world_active and the room load use the pack,
    // and with 0 they go back to the base world.
    extra_pack_active = 1;
    EXPECT_EQ(world_active(), &msd_pack_world);
    EXPECT_EQ(world_active_shop_map(), &pack_shop_map);
    room_load_field(1, 0, 1, 0.0f, 0.0f);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(view_records[view_index].scroll_x, 640.0f);

    world_free_pack_world();
    EXPECT_EQ(msd_pack_world.field_count, 0);
    EXPECT_EQ(pack_shop_map.room_count, 0);
    extra_pack_active = 0;
    EXPECT_EQ(world_active(), &msd_base_world);
}

TEST_F(WorldDataTest, DeviceLossReleasesAndReloadsTheAreaAndFogPictures)
{
    // Textures need a device, so it is created before anything loads a picture.
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    std::vector<uint8_t> png;
    // One plain 40 by 20 picture stands in for the area and fog files, since the test looks at
    // whether textures exist and not at what they show.
    ASSERT_TRUE(png_write_memory(40, 20, png_solid_pixels(40, 20, 0x336699FFu).data(), png));
    for (const char* name : {"map01_1.png", "eveg01.png", "fog00.png", "fog01.png"})
        data.write(name, png.data(), png.size());
    write_demo();
    load_world(demo_world());
    world_load_fog_textures();
    for (const TextureRecord& r : fog_targets)
        EXPECT_NE(r.d3d_texture, nullptr);
    EXPECT_EQ(fog_picture_sprites[1].corner_colours[0][0], 255) << "white";
    EXPECT_EQ(fog_picture_sprites[1].valid, 1);
    room_load_field(1, 2, 1, 0.0f, 0.0f);
    // Held by reference, so the checks follow the same buffer through release and reload.
    FieldBuffer& buffer = field_buffers[field_buffer_index];
    ASSERT_NE(buffer.first_picture.d3d_texture, nullptr);

    // Drops the textures but keeps the field number in the buffer, which tells the reload which
    // pictures to bring back.
    world_release_textures();
    EXPECT_EQ(buffer.first_picture.d3d_texture, nullptr);
    EXPECT_EQ(fog_targets[3].d3d_texture, nullptr);
    EXPECT_EQ(fog_pictures[0].d3d_texture, nullptr);
    EXPECT_EQ(buffer.field, 1) << "the buffer still knows its field";
    world_reload_area_textures();
    world_load_fog_textures();
    EXPECT_NE(buffer.first_picture.d3d_texture, nullptr);
    EXPECT_NE(buffer.second_picture.d3d_texture, nullptr);
    // The index flips between two buffers. The other one was never given a field, so the reload
    // leaves it without a picture.
    EXPECT_EQ(field_buffers[field_buffer_index ^ 1].first_picture.d3d_texture, nullptr) << "no field in it";
    EXPECT_NE(fog_targets[3].d3d_texture, nullptr);

    // Unlike the release for a lost device, this one also resets the buffer's field to 255, so
    // entering that field again does not take the pictures as already loaded.
    world_release_field_pictures();
    EXPECT_EQ(buffer.first_picture.d3d_texture, nullptr);
    EXPECT_EQ(buffer.field, 255) << "the next entry loads them again";
}

TEST_F(WorldDataTest, FogSpritesCoverTheirPictureAndTarget)
{
    ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
    // Setting up a fog target sprite also writes into math_scratch, so that memory has to exist
    // first.
    math_init(1);
    world_load_fog_textures();
    SpriteRecord s = {};
    world_init_fog_target_sprite(&s, 1, 0);
    EXPECT_EQ(s.texture, &fog_targets[2]);
    EXPECT_EQ(s.width, 640.0f);
    EXPECT_EQ(s.height, 480.0f);
    // Texture coordinates stop 0.4 of a texel inside each edge: 0.4 / 640 = 0.000625 on the left
    // and 639.6 / 640 = 0.999375 on the right.
    EXPECT_FLOAT_EQ(s.u_left * 640.0f, 0.4f);
    EXPECT_FLOAT_EQ(s.u_right * 640.0f, 639.6f);
    EXPECT_FLOAT_EQ(s.v_top * 480.0f, 0.4f);
    EXPECT_FLOAT_EQ(s.v_bottom * 480.0f, 479.6f);
    EXPECT_EQ(s.corner_colours[2][3], 255) << "opaque";
    GpuTexture* published = nullptr;
    // The target's texture pointer is expected at byte 4 * 96 = 384 of the scratch memory, and is
    // copied out as raw bytes because that memory has no type.
    std::memcpy(&published, static_cast<uint8_t*>(math_scratch) + 4 * 96, sizeof published);
    EXPECT_EQ(published, fog_targets[2].d3d_texture);

    world_init_fog_sprite(&s, 7);
    EXPECT_EQ(s.texture, &fog_pictures[1]);
    EXPECT_EQ(s.width, 80.0f);
    world_init_fog_sprite(&s, 0);
    EXPECT_EQ(s.texture, &fog_pictures[0]);
}

TEST_F(WorldDataTest, ShutdownLeavesAUsersTempdataAlone)
{
    // The file is looked up by a relative name, so the test moves into a directory of its own and
    // keeps the old one to return to.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    TempDir work("vt-cwd");
    ASSERT_EQ(chdir(work.path.c_str()), 0);
    const std::string user_file = work.at("_tempdata");
    ASSERT_TRUE(temp_write_file(user_file, "mine", 4));
    world_shutdown();
    EXPECT_TRUE(files_exists(user_file.c_str()));
    EXPECT_EQ(main_heap, nullptr) << "the main heap went back";
    // And without the file there is nothing to delete.
    ASSERT_TRUE(files_delete(user_file.c_str()));
    // A second shutdown finds the main heap already gone and no file, and must get through both.
    world_shutdown();
    // Goes back before the temporary directory object is destroyed at the end of the test, so the
    // process is not left in a removed directory.
    ASSERT_EQ(chdir(cwd), 0);
}

// ---- a new game on the demo world ----

struct WorldFramesTest : DemoGameTest {};

TEST_F(WorldFramesTest, ANewGameRunsThreeHundredFramesOnTheDemoWorld)
{
    world_start_new_game(320.0f, 380.0f);
    ASSERT_EQ(cur_field, 1);
    ASSERT_EQ(cur_room, 2);
    ASSERT_EQ(cur_screen, 1);

    const ScreenMap& start = msd_base_world.fields[1].rooms[2].screens[1];
    // Finds the live object of a placement. It walks the current room list and the current screen
    // list, and skips spawn gates: a gate can hold the placement's slot while its condition is
    // unmet, so counting it would make a waiting object look alive.
    auto live_object_of = [](const Placement* p) -> Task* {
        for (SlotFamily* fam : {&room_slots, &screen_slots})
            for (ObjectSlot* s = fam->heads[fam == &room_slots ? view_index : screen_list_index]; s; s = s->next)
                if (s->placement == p && s->task->active && s->task->create_fn != room_spawn_gate_create)
                    return s->task;
        return nullptr;
    };
    // The search goes by type and takes the first match, so it does not depend on where the ghost
    // stands among the placements.
    const Placement* ghost_at = nullptr;
    for (int i = 0; i < start.placement_count && !ghost_at; i++)
        if (start.placements[i].type == 36)
            ghost_at = &start.placements[i];
    ASSERT_NE(ghost_at, nullptr);
    frame_step(150);
    EXPECT_NE(live_object_of(&start.placements[0]), nullptr) << "the panel lives with the room";
    EXPECT_NE(live_object_of(&start.placements[1]), nullptr) << "the creature's condition holds";
    EXPECT_EQ(live_object_of(ghost_at), nullptr) << "the ghost waits for its flag";
    // Nothing else is changed between the two runs of 150 frames, so the ghost's appearance
    // follows from flag 111.
    flag_op(1, FLAG_OP_SET, 111);
    frame_step(150);
    Task* ghost = live_object_of(ghost_at);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->list, 16);
    // Arguments are pushed to shared queues before a task is created. Anything left over would be
    // handed to a later creator, so both queues must be empty after the run.
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);
}

// The running game draws its rooms, runs its gates and objects and sweeps its
// slots without the C library's allocator.
TEST_F(WorldFramesTest, RunningFramesAllocateNothing)
{
    world_start_new_game(320.0f, 380.0f);
    // The first 30 frames let the game settle, so work done once at the start does not count
    // against the 60 measured frames.
    frame_step(30);
    alloc_count_start();
    frame_step(60);
    EXPECT_EQ(alloc_count_stop(), 0u);
}

}  // namespace
