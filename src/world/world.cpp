#include "world/world.h"

#include <cstdio>
#include <cstring>

#include "core/drawq.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/objects.h"
#include "core/pacing.h"
#include "core/system.h"
#include "core/task.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/mapfile.h"
#include "data/options.h"
#include "data/save.h"
#include "data/scriptdata.h"
#include "data/text.h"
#include "data/userfiles.h"
#include "effects/subweapon.h"
#include "gimmicks/timers.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "platform/files.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/anim_file.h"
#include "render/device.h"
#include "render/sprite.h"
#include "render/wipe.h"
#include "world/bossroom.h"
#include "guardians/guardians.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/progress.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/view.h"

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

constexpr int16_t WORLD_ROOT_LIST = 0;
constexpr int16_t WORLD_OVERLAY_LIST = 0;
constexpr uint32_t WORLD_OPTIONS_SIZE = 1024;
// The 32-bit slot of the shared scratch block that names the last fog target set up.
constexpr uint32_t WORLD_SCRATCH_FOG_TARGET_SLOT = 96;
constexpr float FOG_SPRITE_SIZE = 80.0f;

const char* const scene_map_names[SCENE_MAP_COUNT] = {"mapdata/opening.msd", "mapdata/title.msd",
                                                      "mapdata/ending1.msd", "mapdata/ending2.msd"};

void* world_alloc_zeroed(uint32_t bytes)
{
    void* p = main_heap ? heap_alloc(main_heap, bytes) : nullptr;
    if (p)
        std::memset(p, 0, bytes);
    return p;
}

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

void world_release_area_pictures()
{
    for (FieldBuffer& b : field_buffers) {
        tex_release(&b.first_picture);
        tex_release(&b.second_picture);
    }
}

// Creates the player on its list and enters its first screen.
void world_start_player(int32_t life, int32_t max_life, float x, float y, uint8_t field, uint8_t room,
                        uint8_t screen)
{
    task_push_int(life);
    task_push_int(max_life);
    task_push_float(x);
    task_push_float(y);
    if (!task_create(WORLD_PLAYER_LIST, player_create))
        slot_clear_args();
    room_load_field(field, room, screen, 0.0f, 0.0f);
    // Nothing old to destroy: the field and room lists begin here.
    flag_words[0] &= ~(FW0_FIELD_ENTERED | FW0_ROOM_LOADED);
}

}  // namespace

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

void world_init_data()
{
    save_build_buffer = static_cast<uint8_t*>(world_alloc_zeroed(SAVE_SLOT_SIZE));
    save_read_buffer = static_cast<uint8_t*>(world_alloc_zeroed(SAVE_SLOT_SIZE));
    drawq_init();
    hitbox_alloc_arrays();
    inv_counts = static_cast<int16_t*>(world_alloc_zeroed(sizeof(int16_t) * INV_ITEM_COUNT));
    equipment_table = static_cast<uint8_t*>(world_alloc_zeroed(EQUIPMENT_TABLE_SIZE));
    scriptdata_log_alloc();
    progress_alloc();
    options_buffer = static_cast<uint8_t*>(world_alloc_zeroed(WORLD_OPTIONS_SIZE));
    rumble_reset();
    capture_keep_bits = 0;
    tex_load_system_textures();
    mdd_parse_files(&anim_sets, ANIM_BASE_SET_COUNT, anim_file_names);
    action_bindings_init();
    world_new_game();
    world_calibrate_sleep();
}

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
    tex_release(&bossroom_picture);
    bossroom_reset();
    guardians_reset();
}

void world_new_game()
{
    world_kill_tracked_tasks();
    // The timer tasks outlive rooms, never a game.
    gim_timer_task_clear();
    std::memset(game_flags, 0, sizeof game_flags);
    game_root_task = task_create(WORLD_ROOT_LIST, world_root_task_create);
    player_max_life = 1;
    player_exp = 0;
    std::memset(flag_words, 0, sizeof flag_words);
    hitbox_new_game();
    subweapon_reset();
    inv_new_game();
    equip_new_game();
    scriptdata_log_clear();
    progress_clear();
    save_image_ready = 0;
    if (!inactive_overlay_task)
        inactive_overlay_task = task_create(WORLD_OVERLAY_LIST, fade_inactive_overlay_create);
    tracked_task = nullptr;
}

void world_kill_tracked_tasks()
{
    for (Task*& entry : rumble_slots) {
        Task* t = entry;
        if (!t)
            continue;
        if (t->active) {
            if (t->destroy_fn)
                t->destroy_fn(t);
            task_kill(t);
        }
        entry = nullptr;
    }
}

void world_start_new_game(float x, float y)
{
    world_start_player(WORLD_START_LIFE, WORLD_START_MAX_LIFE, x, y, WORLD_START_FIELD, WORLD_START_ROOM,
                       WORLD_START_SCREEN);
}

void world_start_at(int32_t experience, int32_t life, uint8_t field, uint8_t room, uint8_t screen, float x, float y,
                    int32_t max_life)
{
    player_exp = experience;
    world_start_player(life, max_life, x, y, field, room, screen);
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
        sprite_init_on_texture(&fog_picture_sprites[i], &fog_pictures[i]);
        sprite_set_colours(&fog_picture_sprites[i], 255, 255, 255, 255);
    }
}

void world_reload_area_textures()
{
    const WorldMap* world = world_active();
    for (FieldBuffer& b : field_buffers)
        if (b.field != WORLD_NONE && world->fields && b.field < world->field_count)
            room_load_area_pictures(&b, &world->fields[b.field]);
}

// PENDING: when a field's area texture index is set, reload field_texture from its
// file (tex_load_data_file).
void world_reload_field_texture() {}

void world_clear_texture_slots()
{
    // Released rather than only forgotten: on every path the game takes they were
    // released already and this changes nothing, and on any other a texture
    // reference is not lost.
    tex_release_system_textures();
    tex_release(&field_texture);
}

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

void world_init_fog_sprite(SpriteRecord* sprite, int which)
{
    sprite_init_on_texture(sprite, &fog_pictures[which ? 1 : 0]);
    sprite->width = FOG_SPRITE_SIZE;
    sprite->height = FOG_SPRITE_SIZE;
}

void world_init_fog_target_sprite(SpriteRecord* sprite, int a, int b)
{
    TextureRecord* target = &fog_targets[2 * (a & 1) + (b & 1)];
    sprite_init_on_texture(sprite, target);
    sprite->width = float(TEX_SCREEN_WIDTH);
    sprite->height = float(TEX_SCREEN_HEIGHT);
    sprite_set_uv_keep_size(sprite, 0.0f, 0.0f, float(TEX_SCREEN_WIDTH), float(TEX_SCREEN_HEIGHT));
    if (math_scratch) {
        GpuTexture* texture = target->d3d_texture;
        std::memcpy(static_cast<uint8_t*>(math_scratch) + 4 * WORLD_SCRATCH_FOG_TARGET_SLOT, &texture,
                    sizeof texture);
    }
}

uint16_t world_script_shorts[10] = {};

void world_copy_script_shorts()
{
    for (int i = 0; i < 10; i++) {
        const TextLine* line = text_get_line(4, 20 + i);
        world_script_shorts[i] = line && line->first && line->code_count > 0 ? line->first[0] : 0;
    }
}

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
