// The talk point (object type 158): a rectangle of p10 x p11 pixels in which the
// player, using item 20, opens the conversation that p0..p8 name (p9 = 0: only
// while standing). Once a conversation of kind 0 opened, its placement actions
// are applied on the next update. The save statue (type 159) ends every update
// with the same talk.
//
// Task slots: floats[0], [1] the right and bottom edges; floats[2..5], [7], [8]
// p3..p8 as floats; work[0] cleared by a talk; work[1] the actions are due.
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    TALK_POINT_ITEM = 20,  // the use-item that talks
    TALK_POINT_P_ANY_STATE = 9,
};

void gim_talk_point_create(Task* task);
bool gim_talk_point_update(Task* task);
// The fields both talk points set: the floats handed to the conversation, no
// actions due. The rectangle's edges are the caller's.
void gim_talk_point_setup(Task* task);
