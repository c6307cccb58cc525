// World data, game start and reset: what start-up, restart and exit call.
#pragma once

// PENDING: the world data is not built yet.
void world_init_data();
void world_init();
void world_reset();
void world_new_game();
void world_kill_tracked_tasks();
void world_shutdown();
void world_release_textures();
void world_load_fog_textures();
void world_reload_area_textures();
void world_reload_field_texture();
void world_clear_texture_slots();
