// What the placed gimmicks share: their draw depth, the player
// as they may read it, their sounds, and the after-hit callback that clinks when
// a weapon strikes a hard object. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Flag-word bits the gimmicks read and write, as bits of their word.
enum : uint32_t {
    GIM_FW0_EDGES_HELD = 0x1000,  // word 0: the screen-edge transitions wait
    GIM_FW0_MENU_OPEN = 0x40000,  // word 0: the in-game menu is open
};

enum : int {
    GIM_SE_PRIORITY = 15,
    GIM_DEPTH_OFFSET = 6,  // the gimmicks draw just in front of the player
};

// Orientation code of a mirrored sprite.
constexpr uint16_t GIM_MIRRORED = 0x2000;

// draw depth = the room's object depth base + offset; z the depth cut to 16 bits.
void gim_set_depth(Task* task, int32_t offset);
// The player while its reference is valid, else null: objects that push,
// carry or weigh the player do nothing to it without one.
Task* gim_player();
// The player's vertical movement (positive down) of the update before its last
// completed one.
float gim_player_prev_dy();
// The player's push flag: it walks against a solid box of kind 1.
bool gim_player_pushing(const Task* player);
bool gim_player_facing_right();
// Plays sound id at volume / 127 and a pitch offset in cents, centre pan, priority 15.
void gim_play(int id, int volume, float pitch);

// After-hit callback: sound 7 when a weapon struck the object this frame. Every
// hit is accepted.
bool gim_hit_clink(Task* task);

// Update of the placed objects that only live while their placement conditions
// hold: they end at the first update that finds them failing.
bool gim_conditions_hold_update(Task* task);
