// Scripted player actions and the small player routines beside them: the pending
// shop request and free flight.
//
// An action is one object on list 15 in a slot of the current screen's list that
// takes the player out of its own control (room entries after a guardian room,
// and the guardian scenes), draws the figure in its place and writes the player's
// position every frame, so the player stands where the figure is when released.
// Guardian code keeps the object player_action_start returns and moves some
// modes on by writing its state. Game thread only.
//
// Task slots of an action object:
//   ints[0]   mode                         state      the step of the mode's script
//   ptrs[0]   instance of set 274, or null ptrs[1], ptrs[2]  children (carrier, mount, pusher)
//   floats[0] vertical speed; horizontal in modes 2, 3, 13; glide speed in 14
//   floats[1] mode 7: sinking depth        floats[3] rotation of the drawn cell, degrees
//   work[0]   frame counter                work[1]   mode 13: pushed; 14: pose key; 15: alpha
//   work[2]   pose key counter, or mode 14's easing frames
//   work[3]   rotation passed to the cell drawing
//   anim_seq  pose for player_set_pose_frame, or the drawn cell
//   x, y      the figure: room or screen coordinates, as each mode says
//   draw_x, draw_y  the scroll of the object's view, refreshed every update
#pragma once
#include <cstdint>

struct Task;

enum : int {
    PLAYER_ACTION_LIST = 15,
    PLAYER_ACTION_DONE = 255,  // modes 0..3: the after-hit hands over and ends
    PLAYER_ACTION_RELEASE_FRAMES = 60,
    ANIM_SET_DANCE = 274,   // "anime/b00_dance.mdd"
    ANIM_SET_RIDE = 246,    // "anime/b05_ve_a.mdd"
    ITEM_COSTUME = 74,
    COSTUME_CELL_SHIFT = 8,  // cells of set 274 taken this much higher with the costume
    SHOP_LIST = 27,
    SHOP_WINDOW_FIRST = 26,
    SHOP_WINDOW_END = 51,
};

// Action modes with names; any mode not named is a victory dance.
enum : int32_t {
    ACTION_MODE_FALL_IN = 0,      // falls in where the player stands
    ACTION_MODE_DROP_IN = 1,      // falls in from 120 pixels above the screen
    ACTION_MODE_WALK_IN_LEFT = 2, // walks in from beyond the right edge, leftward
    ACTION_MODE_WALK_IN_RIGHT = 3,
    ACTION_MODE_DANCE_SPIN = 6,
    ACTION_MODE_DANCE_SINK = 7,
    ACTION_MODE_CARRIED = 9,
    ACTION_MODE_WALK_OFF = 12,
    ACTION_MODE_RIDE = 13,
    ACTION_MODE_GLIDE = 14,
    ACTION_MODE_FLASH = 15,
};

// Flag-word bits of the actions, as bits of their word.
enum : uint32_t {
    ACTION_FW0_SHOP_PENDING = 0x20000,     // word 0: a trigger zone asked for the shop
    ACTION_FW1_NO_MENU = 0x100,            // word 1: the field-mode controller ignores its menu actions
    ACTION_FW1_SHOWN = 0x100000,    // word 1: read by the item icons and the warp screen
    ACTION_FW1_FROZEN = 0x800000,   // word 1
    ACTION_FW2_ITEMS_IDLE = 0x1000,        // word 2: item use and shields stay idle
    ACTION_FW2_SCENE = 0x80000,            // word 2: read by the status overlay and the save screen
    ACTION_FW3_NO_BODY_BOX = 0x40000,      // word 3: the player registers no body box
};

// The trigger zone's request: its int parameters 2, 3, 4 and 5, beside flag word 0
// bit 0x20000.
extern int32_t shop_request[4];

// The horizontal displacement the ride reads beside the arena's drift
// (world/bossroom_state.h); 0 outside arenas.
extern float arena_drift_alt;

// Start-up state, for tests.
void player_action_reset();

// Starts an action of the mode at the player's room position; the object, or the
// scheduler's inert record when there is no player or the screen list is full
// (then nothing starts).
Task* player_action_start(int32_t mode);
void player_action_create(Task* task);

// Opens the shop when a trigger zone left a request; true when it did, and the
// player's after-hit then stops for the frame.
bool player_run_pending_shop();
// Free flight on (state 15, pose 3 at key 4 facing right with the prompt) or off
// (standing).
void player_set_state15(bool on);

// Room entries, modes 0..3.
bool player_action_fall_in_update(Task* task);
bool player_action_walk_in_update(Task* task);
bool player_action_entry_after_hit(Task* task);
void player_action_destroy(Task* task);
// Whether the player asks to be let go: game action 0 or 1 just pressed through
// the current device's binding, or actions 2 and 3 as the game tests them.
bool player_action_release_pressed();

// Draw callbacks.
void player_action_draw_alpha(Task* task);
void player_action_draw_cell(Task* task);
void player_action_draw_screen_cell(Task* task);
void player_action_flash_draw(Task* task);
void player_action_mount_draw(Task* task);
void player_action_pusher_draw(Task* task);

// The guardian scenes (player_scenes.cpp).
bool player_action_dance_update(Task* task);
bool player_action_dance_spin_update(Task* task);
bool player_action_dance_sink_update(Task* task);
bool player_action_carried_update(Task* task);
void player_action_carried_queue_draw(Task* task);
void player_action_carrier_create(Task* task);
bool player_action_carrier_update(Task* task);
bool player_action_walk_off_update(Task* task);
bool player_action_ride_update(Task* task);
void player_action_mount_create(Task* task);
bool player_action_mount_update(Task* task);
void player_action_pusher_create(Task* task);
bool player_action_pusher_update(Task* task);
bool player_action_glide_update(Task* task);
bool player_action_flash_update(Task* task);
bool player_action_flash_after_hit(Task* task);
void player_action_flash_destroy(Task* task);

// The ring of 32 sparks of the flash (list 15, at the spawn position).
void spark_ring_create(Task* task);
bool spark_ring_update(Task* task);
void spark_ring_draw(Task* task);

// Shared by the scenes: the view's scroll into draw_x, draw_y; and whether the
// costume is worn.
void player_action_refresh_scroll(Task* task);
bool player_action_costume();
