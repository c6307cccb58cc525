// The player character object: its task (slots as the player uses them, below),
// its module state, the pointers by which other objects find it, and the small
// routines other subsystems call. Game thread only.
//
// Task slots of the player:
//   ints[0]  creation: life; then the ladder-align request (1 walk left, 2 right)
//   ints[1]  creation: maximum life; then the step counter of ladder transitions
//   ints[2]  jump held since the take-off      ints[3]  landing recovery frames
//   ints[4]  blink phase                       ints[5]  air action spent
//   ints[6]  blink counter                     ints[7]  area code at the body centre
//   ints[8]  frames in water while knocked back
//   ints[9]  an area reaction applied          ints[10] water state: 0 out, 1 shallow, 2 deep
//   ints[11] wall-kick and cling-release counter
//   ints[12] heavy fall                        ints[13] ladder latch
//   ints[15] water pose bits, ints[16], ints[17] their key and counter
//   ints[19] the last update was held           ints[20] fast swing
//   ints[21] swing kind with item 62           ints[22] 0, read by the swing object
//   ints[23] attack id of the swing            ints[24] swing frame counter
//   ints[25] dying                             ints[26] input-lock countdown, state 30's timer
//   ints[27] ceiling override                  ints[30] item pose countdown
//   ptrs[0]  carrier                           ptrs[1]  companion overlay effect
//   work[0]  walking into a pushable box       work[1]  frame of the area-32 sprite
//   work[2..5] event pose sequence             work[6]  item action countdown
//   work[7]  terrain kind under the feet       work[9]  kind of the last box pushed out of
//   work[10] hard-landing stun frames          work[11] item-action kind
//   work[12] air-bubble timer
//   floats[0] creation: x; then the fall speed of state 0
//   floats[1] creation: y; then the vertical speed (negative is up)
//   floats[5] horizontal speed factor          floats[6] walking speed
//   floats[7] ground grip, or the step factor  floats[8] environment factor g
//   floats[9] horizontal speed in the air and in water; else the frame's x change
//   floats[10] ground speed of the frame       floats[11] top of the box under the feet, or -1000
//   aux       x, y, z when the update began    base_x, base_y  position in the room
#pragma once
#include <cstdint>

// The player's record (state numbers, poses, PlayerState, player_task and the
// items) is the world's to read: world/player_record.h.
#include "world/player_record.h"

struct Task;

// The player's falling, shared by its update and its special states.
constexpr float PLAYER_GRAVITY = 0.15f;
constexpr float PLAYER_HEAVY_GRAVITY = 0.45f;  // the heavy fall
constexpr float PLAYER_FALL_CAP = 9.0f;
constexpr float PLAYER_WATER_G = 0.5f;  // the speed factor in water
constexpr float PLAYER_HEAVY_G = 0.05f;  // the speed factor in the heavy area without its guard

// The player's own moves.
constexpr float PLAYER_WALK_SPEED = 2.4f;
constexpr float PLAYER_JUMP_SPEED = -5.8f;
constexpr float PLAYER_STROKE_SPEED = -4.3f;  // a jump in water, a swim stroke, the double jump
constexpr float PLAYER_JUMP_CUT_SPEED = -1.5f;  // a jump let go rises no faster
constexpr float PLAYER_WATER_ACCEL = 0.03f;
constexpr float PLAYER_WATER_DRAG = 0.01f;
constexpr float PLAYER_WATER_LIFT = 1.0f;  // the lift out of the water

enum : int {
    PLAYER_LIST = 5,
    PLAYER_WIDTH = 40,
    PLAYER_HEIGHT = 48,
    PLAYER_DEPTH_OFFSET = 5,  // the player draws at the object depth base + 5
};

// The effect chosen for use-item 21 (-1 none); unequipping item 93 clears it.
extern int32_t menu_effect_choice;
// Byte 132 of the options image as last applied (written by the options block):
// the next player sets flag word 0 bit 15 from it.
extern uint8_t options_fw0_bit15;

// Start-up state, for tests.
void player_reset();

// Creation callback (list 5; ints life and maximum life, floats x and y).
void player_create(Task* task);
void player_destroy(Task* task);
// The update callback (player_update.cpp).
bool player_update(Task* task);

// Pushes by conveyors, currents, carriers and wind, used up by the next update.
void player_add_push(float dx, float dy);
// A new pose from its first key.
void player_set_pose(uint16_t pose, Task* task);
// A map object's action key at a lock: from standing, spends item 105 in state 12.
bool player_begin_state12();
// Opens the conversation window with the three ints and six floats as its arguments.
bool player_start_talk(int32_t a, int32_t b, int32_t c, float f0, float f1, float f2, float f3, float f4,
                       float f5);
