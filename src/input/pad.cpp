#include "input/pad.h"

PadState pad_state = {};
PadState pad_state_saved = {};
std::atomic<int32_t> input_device_kind{4};
std::atomic<uint8_t> pad_input_enabled{0};

void pad_reset()
{
    pad_state = {};
    pad_state_saved = {};
    input_device_kind.store(4);
    pad_input_enabled.store(0);
}

void pad_state_save()
{
    pad_state_saved = pad_state;
}

void pad_state_restore()
{
    pad_state = pad_state_saved;
}

// PENDING: poll the XInput pad (else the DirectInput one) into the PadState.
void pad_poll() {}

// PENDING: set the PadState to all buttons released.
void pad_clear() {}

// PENDING: pad_init with the main window (DirectInput device, XInput ids), then
// input_device_kind 4, the assignable button count, and all direction and button
// state cleared. Until then no pad is read.
void pad_state_init() {}
