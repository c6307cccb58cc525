// Game pad state: one XInput pad (controller 0) when it answers, else the one
// DirectInput pad chosen when the pads start or come and go, polled once per
// frame into eight directions and 128 buttons kept as the keyboard's keys are.
#pragma once
#include <atomic>
#include <cstdint>

struct PadXInputState;
struct PadDInputState;

enum : int {
    PAD_DIRECTION_COUNT = 8,
    PAD_BUTTON_COUNT = 128,
    PAD_XINPUT_BUTTON_COUNT = 12,
};

// Pad codes: a code with no bit in 0xFF0000 is a button number 0..127; these
// name the direction slots 0..7.
enum : uint32_t {
    PAD_UP = 0x10000,
    PAD_RIGHT = 0x80000,
    PAD_DOWN = 0x20000,
    PAD_LEFT = 0x40000,
    PAD_RSTICK_UP = 0x100000,
    PAD_RSTICK_RIGHT = 0x800000,
    PAD_RSTICK_DOWN = 0x200000,
    PAD_RSTICK_LEFT = 0x400000,
    PAD_CODE_UNBOUND = 0x80000000u,
};

// Values of input_device_kind.
enum : int32_t {
    INPUT_KIND_DINPUT = 0,
    INPUT_KIND_XINPUT = 1,
    INPUT_KIND_KEYBOARD = 4,
    INPUT_KIND_NONE = 5,  // what pad_device_kind answers for any other value
};

// Bits of pads_present.
enum : uint8_t {
    PADS_DINPUT = 1,  // a DirectInput pad was set up
    PADS_XINPUT = 2,  // XInput controller 0 answered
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

// The XInput motor speeds that every poll sends to controller 0.
struct PadVibration {
    uint16_t left;
    uint16_t right;
};

// Game thread.
extern PadState pad_state;
extern PadState pad_state_saved;  // the save area of the slow-motion idle frames
extern uint8_t pads_present;
extern bool dinput_axes_present;
extern bool dinput_pov_present;
extern bool dinput_force_feedback;
extern int32_t dinput_object_buttons;  // buttons the DirectInput pad reports
extern int32_t dinput_button_count;    // of them, the ones the key configuration may assign
extern PadVibration xinput_vibration;
// Written by the window thread (key messages, activation) and the game thread.
extern std::atomic<int32_t> input_device_kind;  // INPUT_KIND_*
extern std::atomic<uint8_t> pad_input_enabled;  // polling allowed

// Start-up state of the module, the pad layer shut down, for tests.
void pad_reset();

// Starts the pad layer and chooses the DirectInput pad; false when the pad layer
// cannot start.
bool pad_init();
// pad_init, then the keyboard as the device, the assignable button count and
// all state clear.
void pad_state_init();
// Once per frame: notices pads plugged in or out, reads the pad and maps it.
void pad_poll();
// 0 nothing read, 1 the DirectInput pad was read into dinput, 2 XInput controller 0 into xinput.
int pad_read(PadXInputState* xinput, PadDInputState* dinput);
// One XInput button (0..11) pressed or not: its state, and the device kind.
void pad_update_button(int index, bool pressed);
// Non-zero when the pad code passes the test (KEY_HELD...); 0 for any other code.
int pad_test(uint32_t code, int mode);
void pad_clear();

// Copy the whole pad state into the save area and back.
void pad_state_save();
void pad_state_restore();

// input_device_kind, or INPUT_KIND_NONE for a value outside 0..4.
int32_t pad_device_kind();
// A DirectInput pad exists and has an axis or a hat.
bool pad_has_dinput_axes();
