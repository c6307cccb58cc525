// Rumble: tasks that shake the current pad for a number of frames, one at a time.
#pragma once
#include <cstdint>

struct Task;

enum : int { RUMBLE_SLOT_COUNT = 30 };

// Flag word 0 bit: a rumble plays.
enum : uint32_t { FW0_RUMBLE = 0x8 };

// Game thread. The registered rumble tasks (null: free) and their number.
extern Task* rumble_slots[RUMBLE_SLOT_COUNT];
extern int32_t rumble_count;
// The rumble whose vibration plays now, with its serial; null when none. Only it
// stops the vibration and clears the flag-word bit when it ends.
extern Task* rumble_playing;
extern uint32_t rumble_playing_serial;

// Start-up state, for tests.
void rumble_reset();

// Creation callback: push int 0 (not used) and int 1 (the length in frames) first.
void rumble_create(Task* task);
bool rumble_update(Task* task);
void rumble_destroy(Task* task);

// Starts the vibration on the current pad.
void rumble_start();
// Stops the DirectInput effect and sets the XInput motors to 0.
void rumble_stop();
// Vibration is on and the device is not the keyboard.
bool rumble_is_enabled();
// Switches vibration off and stops what plays.
void rumble_disable();
