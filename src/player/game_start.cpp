#include "player/game_start.h"

#include <cstring>

#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "data/text_draw.h"
#include "data/userfiles.h"
#include "effects/subweapon.h"
#include "gimmicks/guardian_gate.h"
#include "gimmicks/quake.h"
#include "gimmicks/timers.h"
#include "input/bindings.h"
#include "input/rumble.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "player/progress.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/wipe.h"
#include "world/world.h"

namespace {

constexpr int16_t WORLD_ROOT_LIST = 0;
constexpr int16_t WORLD_OVERLAY_LIST = 0;
constexpr uint32_t WORLD_OPTIONS_SIZE = 1024;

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
    save_image_ready = 0;
    world_new_game();
    world_calibrate_sleep();
}

void world_new_game()
{
    world_kill_tracked_tasks();
    // The timer and quake tasks outlive rooms, never a game.
    gim_timer_task_clear();
    gim_gate_new_game();
    gim_quake_clear();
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
    // No keeper cue carries over into the next game's shops.
    text_follow_up_pending = 0;
    text_follow_up_value = 0;
    // The watcher would otherwise open the notice a last game left asked for.
    popup_pending = -1;
    if (!inactive_overlay_task)
        inactive_overlay_task = task_create(WORLD_OVERLAY_LIST, fade_inactive_overlay_create);
    tracked_task = nullptr;
}

// The save image held in memory outlives the teardowns of a game over and of a
// return to the title, which go back to it; a new game has none.
void world_start_new_game(float x, float y)
{
    save_image_ready = 0;
    world_start_player(WORLD_START_LIFE, WORLD_START_MAX_LIFE, x, y, WORLD_START_FIELD, WORLD_START_ROOM,
                       WORLD_START_SCREEN);
}

void world_start_at(int32_t experience, int32_t life, uint8_t field, uint8_t room, uint8_t screen, float x, float y,
                    int32_t max_life)
{
    player_exp = experience;
    world_start_player(life, max_life, x, y, field, room, screen);
}
