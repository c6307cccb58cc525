#include "world/world.h"

#include "core/drawq.h"
#include "core/pacing.h"
#include "input/bindings.h"

// PENDING: allocate the per-game work buffers from the main heap (save buffers,
// draw queue and layer requests, hit-box arrays, inventory, options buffer,
// message log, progress tables), load the system textures and the animation list,
// world_new_game, then world_calibrate_sleep. Until then only the draw queue is
// made, the default bindings set and the sleep calibrated, so frames can run.
void world_init_data()
{
    drawq_init();
    action_bindings_init();
    world_calibrate_sleep();
}

// PENDING: allocate the solid-box lists, shop, guardian and scene maps and the
// slot arrays, world_reset, fog targets and pictures, fog data, and load the base
// world, the shop map, the guardian maps and the scene maps; each step stops when
// the system is stopping.
void world_init() {}

// PENDING: empty every slot list, forget the current field and room (255), reset
// the buffer indices, the object depth base (-100), the dynamic collision grid,
// the solid-box lists and the guardian-room curtain.
void world_reset() {}

// PENDING: reset the state of one game: rumble tasks, game flags, the root task,
// maximum life, flag words, hit boxes, inventory, equipment, message log, progress
// tables, the inactive-window overlay task, tracked_task.
void world_new_game() {}

// PENDING: for each of the 30 rumble-table entries that names an active task, call
// its destroy callback and kill it; empty the entry.
void world_kill_tracked_tasks() {}

// PENDING: at exit (window thread): release the system texture records, free the
// deferred buffers, release the world and font textures, free the main heap,
// release every renderer object (gx_release_all) and delete "_tempdata".
void world_shutdown() {}

// PENDING: on device loss, release the fog pictures, the four fog targets and the
// area pictures of both field buffers.
void world_release_textures() {}

// PENDING: recreate the four fog targets and reload the fog pictures.
void world_load_fog_textures() {}

// PENDING: reload the two area pictures of each field buffer whose field number is not 255.
void world_reload_area_textures() {}

// PENDING: when a field's area texture index is set, reload field_texture from its
// file (tex_load_data_file).
void world_reload_field_texture() {}

// PENDING: empty the texture pointers of the system, title and slate records, of
// field_texture and of the world's own texture slot (the textures were released
// before). The texture module already empties its records when it releases them.
void world_clear_texture_slots() {}
