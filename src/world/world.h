// World data and reset: the running game's world state (the loaded worlds and
// single-field maps, the current field, room and screen, the double buffers in
// use, the fog resources), loaded once at start-up, reset on every return to
// the title, and released at exit; the game's start is player/game_start.h.
// Game thread only, but for world_shutdown.
#pragma once
#include <cstdint>

#include "render/texture.h"

struct FieldMap;
struct Task;
struct WorldMap;

enum : int {
    WORLD_LAST_FIELD = 25,    // the base world holds fields 0..25
    WORLD_NONE = 255,         // no field, room or screen
    GUARDIAN_MAP_COUNT = 10,
    SCENE_MAP_COUNT = 4,      // opening, title, ending 1, ending 2
    FOG_DATA_COUNT = 6,
    FOG_PICTURE_COUNT = 2,
    FOG_TARGET_COUNT = 4,     // numbered 2 x layer + view
    WORLD_START_FIELD = 1,    // where a new game starts, and where invalid places lead
    WORLD_START_ROOM = 2,
    WORLD_START_SCREEN = 1,
    WORLD_START_LIFE = 32,
    WORLD_START_MAX_LIFE = 1,
    WORLD_PLAYER_LIST = 5,
};

// Current field, room and screen of the active world.
extern uint8_t cur_field, cur_room, cur_screen;
// 0 or 1 each: the field buffer, view buffer and screen slot list in use.
extern uint8_t field_buffer_index, view_index, screen_list_index;

// Single-field maps from the main heap (null before world_init).
extern FieldMap* shop_map;
extern FieldMap* guardian_maps;  // GUARDIAN_MAP_COUNT
extern FieldMap* scene_maps;     // SCENE_MAP_COUNT
// Which guardian maps world_init loads (slot 9 stays empty).
extern const uint8_t guardian_map_enabled[GUARDIAN_MAP_COUNT];
// The active extra pack's shop map; empty while no pack is active.
extern FieldMap pack_shop_map;

// "fogmap/fog00.dat" to "fog05.dat", read whole (null when missing).
extern void* fog_data[FOG_DATA_COUNT];
extern uint32_t fog_data_size[FOG_DATA_COUNT];
extern TextureRecord fog_pictures[FOG_PICTURE_COUNT];
extern SpriteRecord fog_picture_sprites[FOG_PICTURE_COUNT];
extern TextureRecord fog_targets[FOG_TARGET_COUNT];

// The do-nothing root task of the current game (list 0): what slot_spawn hands
// out when the screen list is full.
extern Task* game_root_task;

// Set only when this program itself made "_tempdata" in this run.
extern bool world_tempdata_created;

// A zeroed block of the main heap; null when the heap is full or missing.
void* world_alloc_zeroed(uint32_t bytes);
// The extra pack's world while a pack is active, else the base world.
WorldMap* world_active();
// The shop map in use: the pack's while a pack is active.
FieldMap* world_active_shop_map();

void world_init();
void world_reset();
void world_kill_tracked_tasks();
void world_load_pack_world(const char* pack_folder);
void world_free_pack_world();
void world_release_field_pictures();
void world_release_textures();
void world_load_fog_textures();
void world_reload_area_textures();
// After a device change: the field texture of the guardian room being fought.
void world_reload_field_texture();
void world_shop_map_reset_anim();
void world_release_all();
void world_shutdown();
void world_init_graphics_banner_sprite(SpriteRecord* sprite, uint16_t set);
void world_init_music_banner_sprite(SpriteRecord* sprite, uint16_t pack);
void world_init_fog_sprite(SpriteRecord* sprite, int which);
void world_init_fog_target_sprite(SpriteRecord* sprite, int a, int b);

// Creation callback of the root task.
void world_root_task_create(Task* task);

// Start-up state of the world data (maps and buffers forgotten, not freed), for tests.
void world_data_reset();
