// The walking villager (object type 25): a harmless person drawn as two layered
// model animations of set 13, who walks the floor, stops at a wall, a drop or the
// screen's side, waits twice and walks back. No boxes: it is neither struck nor
// hurts. Game thread only.
//
// Placement parameters: p0 facing (non-zero right), p1 pace level L (from 0:
// speed 0.3 (L + 1), animation speed 1.25 - 0.125 L, waits of 8 - L frames, at
// least one), p2 the second layer's variant (0: sequences 2 and 3, else 4 and 5).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    VILLAGER_SET = 13,
    VILLAGER_WORK_WAIT = 0,   // frames of the current wait
    VILLAGER_WORK_WAITS = 2,  // waits completed while stopped
    VILLAGER_WORK_WAIT_LENGTH = 3,  // a wait lasts this + 1 frames
    VILLAGER_FLOAT_SPEED = 0,
    VILLAGER_FLOAT_ANIM_SPEED = 1,
    VILLAGER_FLOAT_SHIFT = 14,  // the texel shift of every cell (u, then v)
    VILLAGER_PTR_BODY = 0,      // drawn last
    VILLAGER_PTR_BACK = 1,      // drawn first, behind
};

// States.
enum : int32_t {
    VILLAGER_WALKING = 0,
    VILLAGER_STOPPED = 1,
};

void people1_create(Task* t);
bool people1_update(Task* t);
void people1_draw(Task* t);

// The destroy of creatures drawn from two animation instances: frees those of
// pointer slots 0 and 1, then releases the slot with the life (below 1 runs the
// placement's actions).
void people1_destroy(Task* t);
