// Keyboard state, polled once per frame.
#pragma once
#include <atomic>
#include <cstdint>

enum : int {
    KEY_BANK_COUNT = 4,
    KEY_CODE_COUNT = 256,
};

// Per bank and virtual-key code: the pulse byte (bit 1: repeat pulse this frame),
// the history byte (bit 0 held now, bit 1 held this frame, bit 2 held in the
// previous frame) and the repeat counter.
struct KeyStateTable {
    uint8_t keys[KEY_BANK_COUNT][KEY_CODE_COUNT][3];
};

// Game thread.
extern KeyStateTable key_state_table;
// Switched by the window thread on activation and key messages, read by the game
// thread's poll and queries.
extern std::atomic<uint8_t> key_bank_enabled[KEY_BANK_COUNT];
extern std::atomic<uint8_t> key_input_enabled;

// Start-up state of the storage above, for tests.
void key_reset();

// PENDING: the keyboard module is not built yet.
void key_poll();
void key_init();
