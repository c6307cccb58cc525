// Placed ways out of a screen that take the player over.
//
//   151 passage zone: a p5 x p6 cell rectangle; the player walking in (after
//       leaving it first when it starts inside) starts the player's passage of
//       kind p7 to field p0, room p1, screen p2 at (p3, p4) with p8, after p7 + 1
//       frames
//   152 key warp zone: 40 x 40; a standing player pressing game action 6 (p0 = 1)
//       or 7 starts the warp effect of kind p0 + 1 and, once it has played, a
//       warp task moves the player to field p1, room p2, screen p3 at (p4, p5 - 8)
//   160 shop door: 40 x 40; a standing player pressing up starts the warp effect
//       and asks for the shop of p2..p5 (p6 keeps the music); after the visit the
//       door applies its actions
//   196 entrance: the player entering its box in direction p5 (0 up, 1 down,
//       2 right, 3 left) with that input walks off the screen behind a wipe to
//       field p0, room p1, screen p2 at (p3, p4); p6 keeps the music
//
// All of them latch the item use (mode_flag_latch) before taking the player over
// and restart it afterwards. A destination the loaded maps do not hold is never
// warped to: the zone gives back what it took and the player stays.
//
// Task slots:
//   151  floats[2], [3] right and bottom edges; state 100 waiting for the player to
//        leave, 0 watching, 1..4 a frame of delay, 5 and above handing over
//   152  work[3] the game action; floats[0], [1] p4, p5; [2], [3] right and bottom;
//        ptrs[0] and work[4] the warp effect; state 0 watching, 1 or 2 waiting for
//        the effect, 3 warping
//   160  floats[2], [3] right and bottom; ptrs[0] and work[4] the warp effect;
//        work[3] the music to give back; state 0 watching, 1 waiting for the
//        effect, 2 back from the shop, 3 actions
//   warp task  ints p1, p2, p3, 4; floats p4, p5 - 8
//   walk object  ints cleared for the player's pose code; work[10..16] p0..p6;
//        work[1] animation counter, [2] pose key, [21] the wipe has started,
//        ptrs[1] and work[22] the wipe; floats[0] vertical step, [5..8] the
//        player's speed values ([7] then the area factor)
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

enum : int32_t {
    GIM_PASSAGE_LEAVING = 100,
    GIM_PASSAGE_WATCHING = 0,
    GIM_PASSAGE_HANDING_OVER = 5,
    GIM_KEY_WARP_WATCHING = 0,
    GIM_KEY_WARP_WARPING = 3,
    GIM_SHOP_DOOR_WATCHING = 0,
    GIM_SHOP_DOOR_WAITING = 1,
    GIM_SHOP_DOOR_VISITING = 2,
    GIM_SHOP_DOOR_ACTIONS = 3,
    GIM_WARP_TASK_LIST = 3,
    GIM_ENTRANCE_UP = 0,
    GIM_ENTRANCE_DOWN = 1,
    GIM_ENTRANCE_RIGHT = 2,
    GIM_ENTRANCE_LEFT = 3,
    GIM_ENTRANCE_SOUND = 63,
    GIM_WALK_WORK_PARAMS = 10,  // p0..p6 of the entrance
    GIM_WALK_WORK_WIPE_STARTED = 21,
};

enum : uint32_t {
    GIM_WARP_FW1_FROZEN = 0x800000,     // word 1: cleared when the warp is done
    GIM_WARP_FW2_EFFECT = 0x1000,       // word 2: the same
    GIM_ENTRANCE_FW0_HELD = 0x2000,     // word 0: no entrance reacts
    GIM_ENTRANCE_FW3_WALK = 0x80000,    // word 3: set by the walk
    GIM_ENTRANCE_FW4_WIPE = 0x80000,    // word 4: a wipe runs
    GIM_ENTRANCE_FW4_KEEP_MUSIC = 0x20000,  // word 4: the walk leaves the music alone
};

// The walk's pace: 0.8 px a frame sideways, and the scale of the vertical step.
extern float entrance_walk_scale;

void gim_warp_zone_create(Task* task);
bool gim_warp_zone_update(Task* task);
void gim_warp_zone_draw(Task* task);

void gim_warp_key_zone_create(Task* task);
bool gim_warp_key_zone_update(Task* task);
void gim_warp_task_create(Task* task);
bool gim_warp_task_update(Task* task);
void gim_warp_task_destroy(Task* task);

void gim_warp_gate_create(Task* task);
bool gim_warp_gate_update(Task* task);

void gim_entrance_create(Task* task);
bool gim_entrance_update(Task* task);
void gim_entrance_walk_create(Task* task);
bool gim_entrance_walk_update(Task* task);
void gim_entrance_walk_destroy(Task* task);
