/*
 * Loads the world's maps and fog data once, chooses between base and extra-pack data for callers,
 * and gives the resources back. world_init allocates the arrays, blanks them through world_reset,
 * then reads the files, testing SYSF_STOPPING between stages so that a stop ends the work with the
 * remaining entries unloaded. world_reset may run again later because it leaves the loaded maps
 * and fog data alone. The release functions drop textures, and the reload functions fetch the area
 * pictures again from the field numbers still kept in field_buffers.
 */
#include "world/world.h"

#include <cstdio>
#include <cstring>

#include "core/drawq.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/system.h"
#include "core/task.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "input/rumble.h"
#include "platform/files.h"
#include "render/device.h"
#include "render/drawq_walk.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"

uint8_t cur_field = WORLD_NONE, cur_room = WORLD_NONE, cur_screen = WORLD_NONE;
uint8_t field_buffer_index = 0, view_index = 0, screen_list_index = 0;
FieldMap* shop_map = nullptr;
FieldMap* guardian_maps = nullptr;
FieldMap* scene_maps = nullptr;
const uint8_t guardian_map_enabled[GUARDIAN_MAP_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
FieldMap pack_shop_map = {};
void* fog_data[FOG_DATA_COUNT] = {};
uint32_t fog_data_size[FOG_DATA_COUNT] = {};
TextureRecord fog_pictures[FOG_PICTURE_COUNT] = {};
SpriteRecord fog_picture_sprites[FOG_PICTURE_COUNT] = {};
TextureRecord fog_targets[FOG_TARGET_COUNT] = {};
Task* game_root_task = nullptr;
bool world_tempdata_created = false;

namespace {

// The 32-bit slot of the shared scratch block that names the last fog target set up.
constexpr uint32_t WORLD_SCRATCH_FOG_TARGET_SLOT = 96;
constexpr float FOG_SPRITE_SIZE = 80.0f;

const char* const scene_map_names[SCENE_MAP_COUNT] = {"mapdata/opening.msd", "mapdata/title.msd",
                                                      "mapdata/ending1.msd", "mapdata/ending2.msd"};

// Zeroed memory would give an unloaded map index 0, so the index is set to MAP_FIELD_NONE
// separately. A failed allocation returns null, and the loop condition then skips the marking.
FieldMap* world_alloc_maps(int count)
{
    FieldMap* maps = static_cast<FieldMap*>(world_alloc_zeroed(uint32_t(sizeof(FieldMap) * count)));
    for (int i = 0; maps && i < count; i++)
        maps[i].index = MAP_FIELD_NONE;
    return maps;
}

bool world_stopping()
{
    return system_flag(SYSF_STOPPING);
}

// Leaves b.field as it is, which lets world_reload_area_textures find out later which pictures to
// load again.
void world_release_area_pictures()
{
    for (FieldBuffer& b : field_buffers) {
        tex_release(&b.first_picture);
        tex_release(&b.second_picture);
    }
}

}  // namespace

void* world_alloc_zeroed(uint32_t bytes)
{
    void* p = main_heap ? heap_alloc(main_heap, bytes) : nullptr;
    if (p)
        std::memset(p, 0, bytes);
    return p;
}

WorldMap* world_active()
{
    return extra_pack_active ? &msd_pack_world : &msd_base_world;
}

FieldMap* world_active_shop_map()
{
    return extra_pack_active ? &pack_shop_map : shop_map;
}

void world_root_task_create(Task* task)
{
    task->pause_mask = 0;
    task->destroy_fn = obj_nop_callback;
}

// ---- start-up ----

void world_init()
{
    solid_alloc_lists();
    if (world_stopping())
        return;
    shop_map = world_alloc_maps(1);
    guardian_maps = world_alloc_maps(GUARDIAN_MAP_COUNT);
    scene_maps = world_alloc_maps(SCENE_MAP_COUNT);
    for (FieldBuffer& b : field_buffers)
        b.first_picture = b.second_picture = TextureRecord{};
    slot_alloc_arrays();
    if (world_stopping())
        return;
    // Comes after the solid lists and slot arrays are allocated, since it clears both, and before
    // the first map is loaded.
    world_reset();
    world_load_fog_textures();
    for (int i = 0; i < FOG_DATA_COUNT; i++) {
        if (world_stopping())
            return;
        char name[32];
        std::snprintf(name, sizeof name, "fogmap/fog%02d.dat", i);
        fog_data_size[i] = file_read_data(&fog_data[i], name);
    }
    if (world_stopping())
        return;
    msd_load_world(WORLD_LAST_FIELD, &msd_base_world, "mapdata/script.rcd", false);
    if (world_stopping())
        return;
    if (shop_map)
        msd_load_field("mapdata/shop.msd", shop_map);
    for (int i = 0; guardian_maps && i < GUARDIAN_MAP_COUNT; i++) {
        if (world_stopping())
            return;
        // A skipped entry keeps its MAP_FIELD_NONE index, and positions still match file numbers:
        // boss08.msd goes into entry 8 whether or not another entry is disabled.
        if (!guardian_map_enabled[i])
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "mapdata/boss%02d.msd", i);
        msd_load_field(name, &guardian_maps[i]);
    }
    for (int i = 0; scene_maps && i < SCENE_MAP_COUNT; i++) {
        if (world_stopping())
            return;
        msd_load_field(scene_map_names[i], &scene_maps[i]);
    }
}

void world_reset()
{
    slot_clear_all();
    cur_field = cur_room = WORLD_NONE;
    field_buffers[0].field = field_buffers[1].field = WORLD_NONE;
    field_buffer_index = view_index = screen_list_index = 0;
    object_depth_base = -100;
    coll_dyngrid_clear();
    solid_clear_lists();
    tex_release(&field_texture);
    bossroom_reset();
    guardians_reset();
}

// Clears an entry even when its task is no longer active, so no stale pointer stays behind. The
// loop variable is a reference, which makes the null land in rumble_slots itself.
void world_kill_tracked_tasks()
{
    for (Task*& entry : rumble_slots) {
        // The copy keeps the task reachable for task_kill even if its destroy callback changes the
        // slot.
        Task* t = entry;
        if (!t)
            continue;
        if (t->active) {
            // The destroy callback runs while the task is still alive; task_kill follows it.
            if (t->destroy_fn)
                t->destroy_fn(t);
            task_kill(t);
        }
        entry = nullptr;
    }
}

// ---- extra packs ----

void world_load_pack_world(const char* pack_folder)
{
    world_free_pack_world();
    char name[512];
    std::snprintf(name, sizeof name, "%s/%s", pack_folder, "mapdata/shop.msd");
    msd_load_field(name, &pack_shop_map);
    std::snprintf(name, sizeof name, "%s/%s", pack_folder, "mapdata/script.rcd");
    msd_load_world(uint8_t(data_map_count), &msd_pack_world, name, true);
}

void world_free_pack_world()
{
    msd_free_field(&pack_shop_map);
    msd_free_world();
}

// Unlike world_release_textures, this also forgets the field numbers, so a following
// world_reload_area_textures finds nothing to load.
void world_release_field_pictures()
{
    world_release_area_pictures();
    field_buffers[0].field = field_buffers[1].field = WORLD_NONE;
}

void world_shop_map_reset_anim()
{
    room_reset_anim_lists(world_active_shop_map());
}

// ---- textures ----

void world_release_textures()
{
    for (TextureRecord& r : fog_pictures)
        tex_release(&r);
    for (TextureRecord& r : fog_targets)
        tex_release(&r);
    world_release_area_pictures();
}

void world_release_all()
{
    world_release_textures();
}

void world_load_fog_textures()
{
    for (TextureRecord& r : fog_targets)
        tex_create_screen_target(&r);
    for (int i = 0; i < FOG_PICTURE_COUNT; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "fog%02d.png", i);
        tex_load_data_file(&fog_pictures[i], name);
        // Set up after the picture is loaded, because the sprite is initialised from the texture
        // record.
        sprite_init_on_texture(&fog_picture_sprites[i], &fog_pictures[i]);
        sprite_set_colours(&fog_picture_sprites[i], 255, 255, 255, 255);
    }
}

// The bounds test matters when the active world has fewer fields than a buffer's number: with a
// field_count of 26, field 25 is reloaded and field 26 is skipped. Empty buffers hold WORLD_NONE
// and are passed over.
void world_reload_area_textures()
{
    const WorldMap* world = world_active();
    for (FieldBuffer& b : field_buffers)
        if (b.field != WORLD_NONE && world->fields && b.field < world->field_count)
            room_load_area_pictures(&b, &world->fields[b.field]);
}

void world_reload_field_texture()
{
    bossroom_load_picture();
}

// The order counts: textures go before gx_release_all, while the device side still exists, and
// deferred buffers are freed before the heap is destroyed. If deleting "_tempdata" fails,
// world_tempdata_created stays set, so the record of ownership is not lost.
void world_shutdown()
{
    world_clear_texture_slots();
    capture_keep_bits = 0;
    game_free_deferred_buffers();
    world_release_all();
    text_release_textures();
    if (main_heap)
        heap_destroy(main_heap);
    gx_release_all();
    // Only a file this run made itself: a user's own "_tempdata" is none of ours.
    if (world_tempdata_created && files_delete("_tempdata"))
        world_tempdata_created = false;
}

// ---- sprites ----

static void world_init_banner_sprite(SpriteRecord* sprite, TextureRecord* banners, uint32_t count, uint16_t n)
{
    if (banners && n < count)
        sprite_init_on_texture(sprite, &banners[n]);
}

void world_init_graphics_banner_sprite(SpriteRecord* sprite, uint16_t set)
{
    world_init_banner_sprite(sprite, graphics_set_banners, graphics_set_banner_count, set);
}

void world_init_music_banner_sprite(SpriteRecord* sprite, uint16_t pack)
{
    world_init_banner_sprite(sprite, music_pack_banners, music_pack_banner_count, pack);
}

// Zero selects the first picture and any other value the second, which keeps the index in range.
// The size is set after the initialisation so that it replaces whatever that call stored.
void world_init_fog_sprite(SpriteRecord* sprite, int which)
{
    sprite_init_on_texture(sprite, &fog_pictures[which ? 1 : 0]);
    sprite->width = FOG_SPRITE_SIZE;
    sprite->height = FOG_SPRITE_SIZE;
}

void world_init_fog_target_sprite(SpriteRecord* sprite, int a, int b)
{
    // Masking both numbers to one bit keeps the index within 0 to 3: a = 1, b = 0 gives target 2,
    // and a = 3, b = 2 gives 2 as well.
    TextureRecord* target = &fog_targets[2 * (a & 1) + (b & 1)];
    sprite_init_on_texture(sprite, target);
    sprite->width = float(TEX_SCREEN_WIDTH);
    sprite->height = float(TEX_SCREEN_HEIGHT);
    sprite_set_uv_keep_size(sprite, 0.0f, 0.0f, float(TEX_SCREEN_WIDTH), float(TEX_SCREEN_HEIGHT));
    if (math_scratch) {
        GpuTexture* texture = target->d3d_texture;
        // Copies the pointer itself, not the texture, to byte 4 x 96 = 384 of the scratch block.
        // With 8-byte pointers it covers 32-bit slots 96 and 97, so slot 97 must not be used for
        // something else.
        std::memcpy(static_cast<uint8_t*>(math_scratch) + 4 * WORLD_SCRATCH_FOG_TARGET_SLOT, &texture,
                    sizeof texture);
    }
}

// Overwrites pointers and texture records without releasing what they refer to. A caller that
// still holds live textures has to run world_release_all first, since the handles are gone
// afterwards.
void world_data_reset()
{
    for (uint16_t& code : world_script_shorts)
        code = 0;
    cur_field = cur_room = cur_screen = WORLD_NONE;
    field_buffer_index = view_index = screen_list_index = 0;
    shop_map = guardian_maps = scene_maps = nullptr;
    bossroom_reset();
    pack_shop_map = FieldMap{};
    for (int i = 0; i < FOG_DATA_COUNT; i++) {
        fog_data[i] = nullptr;
        fog_data_size[i] = 0;
    }
    for (TextureRecord& r : fog_pictures)
        r = TextureRecord{};
    for (SpriteRecord& s : fog_picture_sprites)
        s = SpriteRecord{};
    for (TextureRecord& r : fog_targets)
        r = TextureRecord{};
    game_root_task = nullptr;
    world_tempdata_created = false;
}
