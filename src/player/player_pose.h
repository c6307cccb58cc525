// The player's poses and drawing from its animation instances: the pose table,
// the three draw routines, the hurt tint, the swing recoil, the held attachment,
// the sinking draw of the end sequences and the afterimage of the second swing.
#pragma once
#include <cstdint>

struct Task;

// Flag-word bits of the drawing, as bits of their word.
enum : uint32_t {
    FW0_FIXED_CELL = 0x2000,      // word 0: one fixed cell, no tint
    FW1_HELD_LIGHT = 0x8000,      // word 1: a held light replaces the item poses
    FW4_HAND_RAISED = 0x20,       // word 4
    FW4_SINK_DOWN = 0x40,         // word 4: the sinking draw takes height off
    FW4_SINK_ASIDE = 0x80,        // word 4: the sinking draw takes width off
    FW4_HELD_ITEM = 0x100000,     // word 4: the held attachment and its glow
    FW4_ITEM_POSE_DOWN = 0x200000,  // word 4: item pose 12 turned to the lowered hand
};

// A recoil or an offset in pixels, x to the right, y downward.
struct PlayerOffset {
    float x, y;
};

// Turns the pose (anim_seq) and key into the instances' sequences and keys and
// installs the draw routine that shows them.
void player_set_pose_frame(Task* task, uint16_t key);
// Draw callbacks: the model of hands, body and weapon; the body alone; the fixed cell.
void player_draw(Task* task);
void player_draw_body(Task* task);
void player_draw_fixed_cell(Task* task);
// Hand and weapon sequences of a swing of the current attack kind.
void player_set_swing_pose(uint16_t key, Task* task);
// Hand sequences of the item pose.
void player_set_item_pose(Task* task);
// Recoil of the hands and the weapon during a swing.
PlayerOffset player_swing_offsets(Task* task);
// The same recoil for the second swing object of that kind, at its own frame.
PlayerOffset player_afterimage_offsets(int32_t kind, Task* object);
// The recoil of a kind at a swing frame; item 49 doubles the frame.
PlayerOffset player_recoil(int32_t kind, int32_t frame);
// The current key of the weapon instance as weapon parts, one batch.
void player_draw_weapon_parts(Task* task, float offset_x, float offset_y);
// The held attachment and its glow, each one batch.
void player_draw_held_item(Task* task, uint8_t facing, float offset_x, float offset_y);
void player_draw_held_item_glow(Task* task, uint8_t facing, float offset_x, float offset_y);
// The current key of the afterimage instance at the object.
void player_draw_afterimage(Task* object, float offset_x, float offset_y);
// Update callback of cut scenes, in place of player_update; returns true.
bool player_event_pose_update(Task* task);
