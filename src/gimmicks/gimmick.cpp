#include "gimmicks/gimmick.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/task.h"
#include "data/mapfile.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/room.h"
#include "world/slot.h"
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
    t->z = float(int16_t(t->depth));
}

Task* gim_player()
{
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
