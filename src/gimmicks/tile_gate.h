// The tile gate (object type 9): a gate one cell wide and p1 cells high, drawn
// from a strip of four pictures of a tile texture (closed, two half-open steps,
// open) that lies at texel (p4, p5); p2 picks the texture (0 or 1 the field's
// first area picture, 2 or 3 its second, any other value "02comenemy").
// Action 0 of its placement is the opening condition: while its flag holds its
// value the gate opens, and it closes once it stops holding. Opening applies
// actions 1 and 3, closing action 2 and strikes what stands in the gate for one
// frame. A movement always runs its 12 frames (three steps of 3 frames and a
// finishing step) before the gate looks at the condition again; its cells of
// the dynamic grid change only at the finishing step.
//
// Task slots: state 0 closed, 1 open, 2 opening, 3 closing; anim_seq the
// picture 0..3; work[0] frame count, [1] 2 (a step every third frame), [2] the
// placement's number of actions, [3] height in grid rows; floats[0], [1] p4, p5;
// [2] height in pixels; [3], [4] position within its screen; ptrs[0..3] the
// first four actions. Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    GIM_GATE_CLOSED = 0,
    GIM_GATE_OPEN = 1,
    GIM_GATE_OPENING = 2,
    GIM_GATE_CLOSING = 3,
    GIM_GATE_PICTURE_OPEN = 3,
    GIM_GATE_SOUND = 17,
    GIM_GATE_STRIKE = 20,  // the value of the box of a gate slamming shut
    GIM_GATE_SHUT_DEPTH = 9,   // above the room's object depth base
    GIM_GATE_OPEN_DEPTH = 1,
};

void gim_tile_gate_create(Task* task);
bool gim_tile_gate_update(Task* task);
void gim_tile_gate_draw(Task* task);
// The burst particles, the dust and the sound of a finished movement.
void gim_tile_gate_effect(Task* task);
