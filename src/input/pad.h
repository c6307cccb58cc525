// Game pad state, polled once per frame.
#pragma once
#include <atomic>
#include <cstdint>

enum : int {
    PAD_DIRECTION_COUNT = 8,
    PAD_BUTTON_COUNT = 128,
};

// Held, just-pressed, just-released and repeat information of the eight
// directions and the 128 buttons, kept as the keyboard's is.
struct PadState {
    uint8_t direction_history[PAD_DIRECTION_COUNT];
    uint8_t direction_pulse[PAD_DIRECTION_COUNT];
    uint8_t direction_counter[PAD_DIRECTION_COUNT];
    uint8_t button_history[PAD_BUTTON_COUNT];
    uint8_t button_pulse[PAD_BUTTON_COUNT];
    uint8_t button_counter[PAD_BUTTON_COUNT];
};

// Game thread.
extern PadState pad_state;
extern PadState pad_state_saved;  // the save area of the slow-motion idle frames
// Written by the window thread (key messages, activation) and the game thread.
extern std::atomic<int32_t> input_device_kind;  // 0 DirectInput pad, 1 XInput pad, 4 keyboard
extern std::atomic<uint8_t> pad_input_enabled;  // polling allowed

// Start-up state of the storage above, for tests.
void pad_reset();

// Copy the whole pad state into the save area and back.
void pad_state_save();
void pad_state_restore();

// PENDING: the pad module is not built yet.
void pad_poll();
void pad_clear();
void pad_state_init();
