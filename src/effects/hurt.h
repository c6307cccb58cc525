// The player's hurt effect: a blinking outline cell of the player's body sheet
// that clings to the player after a blow, sheds small shards that rise, darken,
// turn and brighten away, and fades. A plain task of list 15 without a room
// slot; the player's damage routine starts it (fx_start_player_hurt_effect in
// effects/fx.h). Game thread only.
//
// Task slots:
//   hurt effect  ptrs[0] the parent (the player), work[1] its serial; floats[0..1]
//                the offset from the parent; work[0] blink count, work[2] age;
//                state 0 shining, 1 fading; orient toggles the mirror
//   shard        ints[0] the hurt effect's depth; floats[0] scale; work[0] hold
//                count, work[1] rotation (degrees), work[2] turn per frame; state
//                0 darkening, 1 holding, 2 brightening
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int {
    FX_HURT_LIST = 15,
    FX_HURT_FLOAT_OFFSET_X = 0,
    FX_HURT_FLOAT_OFFSET_Y = 1,
    FX_HURT_WORK_BLINK = 0,
    FX_HURT_WORK_SERIAL = 1,
    FX_HURT_WORK_AGE = 2,
    FX_HURT_SHINING = 0,
    FX_HURT_FADING = 1,
    FX_HURT_CELL = 109,  // of set 0, the player's body
    FX_HURT_LAYER = 2,
    FX_SHARD_INT_DEPTH = 0,
    FX_SHARD_FLOAT_SCALE = 0,
    FX_SHARD_WORK_HOLD = 0,
    FX_SHARD_WORK_ROTATION = 1,
    FX_SHARD_WORK_TURN = 2,
    FX_SHARD_DARKENING = 0,
    FX_SHARD_HOLDING = 1,
    FX_SHARD_BRIGHTENING = 2,
    FX_SHARD_CELL = 110,
};

void fx_player_hurt_create(Task* task);
bool fx_player_hurt_update(Task* task);
void fx_player_hurt_draw(Task* task);

void fx_hurt_shard_create(Task* task);
bool fx_hurt_shard_update(Task* task);
void fx_hurt_shard_draw(Task* task);
