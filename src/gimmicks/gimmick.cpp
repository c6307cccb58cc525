/*
 * Gives the placed gimmicks a common way to set their depth, choose a picture, read the player and
 * play sounds. Most of these functions are thin, keeping no state of their own: they read the
 * global player, room and depth values and write to the task or the references handed in. The last
 * two have the form of task callbacks, so a gimmick can install them directly.
 */
#include "gimmicks/gimmick.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/world.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"

namespace {

enum : int {
    SE_CLINK = 7,
    CLINK_VOLUME = 100,
};

}  // namespace

void gim_set_depth(Task* t, int32_t offset)
{
    t->depth = object_depth_base + offset;
    // Going through int16_t wraps large depths: 40000 becomes -25536.
    t->z = float(int16_t(t->depth));
}

void gim_init_picture_sprite(Task* t, int32_t source)
{
    switch (source) {
    case 0: room_init_tile_sprite(&t->sprite, t->field_buf); break;
    case 1: room_init_tile_sprite2(&t->sprite, t->field_buf); break;
    case 2: sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_PROFILE); break;
    case 3: sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ENEMY); break;
    case 4:
    case 6: sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_ITEM); break;
    case 5: sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_MENU); break;
    default: sprite_init_on_system_texture(&t->sprite, SYSTEM_TEXTURE_EFFECT); break;
    }
}

int32_t gim_picture_blend_preset(int32_t blend)
{
    return blend == 0 ? 2 : blend == 1 ? 4 : 9;
}

Task* gim_player()
{
    // The flag is tested first; the stored pointer counts for nothing while it is down.
    return player_ref_valid ? player_ref : nullptr;
}

float gim_player_prev_dy()
{
    return player_state.older_dy;
}

bool gim_player_pushing(const Task* player)
{
    return player->work[0] == 1;
}

bool gim_player_facing_right()
{
    return player_state.facing == PLAYER_RIGHT;
}

void gim_play(int id, int volume, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, GIM_SE_PRIORITY, float(volume) / 127.0f, pitch, 0.5f);
}

bool gim_speed_up(float& speed, float acceleration, float top)
{
    speed += acceleration;
    // The sign picks the side to test, so 5.9 plus 0.15 with a top of 6 gives 6 and true. Landing
    // exactly on the top still answers false, and an acceleration of 0 does so at every call.
    if ((acceleration > 0.0f && speed > top) || (acceleration < 0.0f && speed < top)) {
        speed = top;
        return true;
    }
    return false;
}

void gim_motion_sound(int32_t& counter, int32_t id, int32_t period, int32_t pan_code, int32_t volume, int32_t pitch)
{
    // The counter runs through 0..period, so a period of 30 starts the sound every 31 calls. It
    // counts on even without a sound.
    if (id >= 0 && counter == 0)
        se_play_ex(id, pan_code, GIM_SE_PRIORITY, volume, int16_t(pitch));
    if (++counter > period)
        counter = 0;
}

RoomMap* gim_tiled_room(int32_t room)
{
    // The range is tested before the cast, which would turn 256 into room 0.
    return room >= 0 && room < 255 ? room_map(cur_field, uint8_t(room)) : nullptr;
}

bool gim_hit_clink(Task* t)
{
    if (t->attack_hit == 1)
        gim_play(SE_CLINK, CLINK_VOLUME, 0.0f);
    return true;
}

bool gim_conditions_hold_update(Task* t)
{
    return flag_run_conditions(t);
}
