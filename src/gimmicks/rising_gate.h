// The rising gate (object type 165): a heavy gate hanging on links from the top
// of its screen. Once the flags of its placement's trigger actions hold it
// shakes, rises with a slowly growing speed to a fixed row of its screen,
// settles there and applies two more actions. Game thread only.
//
// Task slots of the gate:
//   ints[0]   the row (screen y) it stops at
//   work[0]   frame counter of the shake and the settling   work[1] links drawn above it
//   floats[0] the angle of its picture and box (0)          floats[2] rising speed (0 or less)
#pragma once

struct Task;

enum : int {
    RISING_GATE_WAITING = 0,
    RISING_GATE_RISEN = 1,
    RISING_GATE_SHAKING = 2,
    RISING_GATE_RISING = 3,
    RISING_GATE_SETTLING = 4,
    RISING_GATE_ANIM_SET = 121,  // cell 0 the gate, cell 1 one link
};

void gim_rising_gate_create(Task* task);
bool gim_rising_gate_update(Task* task);
void gim_rising_gate_post_update(Task* task);
void gim_rising_gate_draw(Task* task);
// The links from the gate up to its screen's top: (y mod 480) / 40 + 1.
int gim_rising_gate_links(const Task* task);
