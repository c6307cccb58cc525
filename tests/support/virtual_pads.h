// Game pads for tests: SDL virtual joysticks that a test moves by hand.
//
// The pad layer (platform/pads) must be started before a device is attached.
// Every attached device is detached again by vpad_detach_all.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

// What a virtual device's rumble callback received, oldest first.
struct RumbleLog {
    std::vector<std::pair<uint16_t, uint16_t>> calls;
};

// A pad with the standard game-controller layout: SDL maps it, so it counts as
// an XInput pad. With a log it can rumble. Returns the SDL device index.
int vpad_attach_gamepad(RumbleLog* log, uint16_t vendor = 0x1234, uint16_t product = 0x5678);
// A flight stick SDL has no mapping for: a DirectInput-style pad.
int vpad_attach_stick(RumbleLog* log, int naxes = 3, int nbuttons = 40, int nhats = 2);

// A handle to drive device `index` with; closed by vpad_detach_all.
SDL_Joystick* vpad_open(int index);
// Triggers rest at the low end of a virtual axis.
void vpad_rest_triggers(SDL_Joystick* pad);

// Detaches the virtual device at `index`.
void vpad_detach(int index);
// Closes the handles and detaches every virtual device.
void vpad_detach_all();
