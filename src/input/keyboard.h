// Keyboard state, polled once per frame by Windows virtual-key codes.
#pragma once
#include <atomic>
#include <cstdint>

enum : int {
    KEY_BANK_COUNT = 4,
    KEY_CODE_COUNT = 256,
};

// Test modes of key_test and pad_test.
enum : int {
    KEY_HELD = 0,
    KEY_PRESSED = 1,   // held now, not in the previous frame
    KEY_RELEASED = 2,  // held in the previous frame, not now
    KEY_REPEAT = 3,    // the repeat pulse: on the press, 31 frames later, then every 4 frames
};

// Bytes of one key's entry.
enum : int {
    KEY_PULSE = 0,    // bit 1: the repeat pulse fires in this frame
    KEY_HISTORY = 1,  // bit 0 held now, bit 1 held in this frame, bit 2 held in the previous frame
    KEY_COUNTER = 2,  // frames held, for the repeat pulse
};

// Per bank and virtual-key code: the pulse byte, the history byte and the
// repeat counter. Only bank 0 is ever switched on.
struct KeyStateTable {
    uint8_t keys[KEY_BANK_COUNT][KEY_CODE_COUNT][3];
};

// Game thread.
extern KeyStateTable key_state_table;
// Switched by the window thread on activation and key messages, read by the game
// thread's poll and queries.
extern std::atomic<uint8_t> key_bank_enabled[KEY_BANK_COUNT];
extern std::atomic<uint8_t> key_input_enabled;

// Start-up state, for tests: the table clear, every switch off, key_init not run.
void key_reset();

// Once only (later calls do nothing): all four banks off, keyboard input on.
void key_init();
// Reads the platform's key snapshot into every switched-on bank.
void key_poll();
// Non-zero when the key passes the test (KEY_HELD...); 0 for another mode, a
// bank or key out of range, a key that is not polled, and while keyboard input is off.
int key_test(int bank, int key, int mode);

// One polled frame of a held/released entry; the pads keep theirs the same way.
void key_update_state(uint8_t& pulse, uint8_t& history, uint8_t& counter, bool held);
// The test of key_test on one entry.
int key_test_state(uint8_t pulse, uint8_t history, int mode);
