// Game pads: the device layer standing in for XInput and DirectInput.
//
// A device counts as an XInput pad when SDL knows it as a game controller
// (its own database, an SDL_GAMECONTROLLERCONFIG mapping, or a virtual pad
// with the standard layout); every other joystick is reached through the
// DirectInput-style calls. Rumble and force feedback go to SDL rumble.
//
// Threads: one thread polls (pads_update and the state reads, the game
// thread); the window thread may enable, acquire and unacquire meanwhile.
// Every SDL joystick call is made under one lock, and SDL's event pump on the
// window thread never updates joysticks itself, so no two threads are ever in
// SDL's pad code at once.
//
// Hot-plug: SDL finds devices coming and going inside its joystick update,
// which pads_update runs on the polling thread. An event watch counts every
// device added or removed event as SDL raises it (before it reaches any
// queue, so none is missed); pads_update acts on the count. The events
// themselves still go to the window thread's queue, which drops them.
#pragma once

#include <cstdint>

// XInput button bits (XINPUT_GAMEPAD_*).
enum : uint16_t {
    XINPUT_GAMEPAD_DPAD_UP = 0x0001,
    XINPUT_GAMEPAD_DPAD_DOWN = 0x0002,
    XINPUT_GAMEPAD_DPAD_LEFT = 0x0004,
    XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008,
    XINPUT_GAMEPAD_START = 0x0010,
    XINPUT_GAMEPAD_BACK = 0x0020,
    XINPUT_GAMEPAD_LEFT_THUMB = 0x0040,
    XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080,
    XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100,
    XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200,
    XINPUT_GAMEPAD_A = 0x1000,
    XINPUT_GAMEPAD_B = 0x2000,
    XINPUT_GAMEPAD_X = 0x4000,
    XINPUT_GAMEPAD_Y = 0x8000,
};

enum { PADS_XINPUT_SLOTS = 4 };

// XINPUT_STATE: thumbs with Y positive up, triggers 0..255.
struct PadXInputState {
    uint32_t dwPacketNumber;  // changes whenever the pad state changes
    uint16_t wButtons;
    uint8_t bLeftTrigger;
    uint8_t bRightTrigger;
    int16_t sThumbLX;
    int16_t sThumbLY;
    int16_t sThumbRX;
    int16_t sThumbRY;
};

// DIJOYSTATE2's axes, hats and buttons. Axes are scaled into the range set
// with pads_dinput_set_axis_range; an axis the device lacks reads 0.
struct PadDInputState {
    int32_t lX, lY, lZ, lRx, lRy, lRz;
    uint32_t rgdwPOV[4];  // hundredths of a degree clockwise from up, 0xFFFFFFFF centred
    uint8_t rgbButtons[128];  // 0x80 = down
};

enum : uint32_t { PADS_POV_CENTRED = 0xFFFFFFFFu };

// One attached device, as the DirectInput enumeration and the system's
// device list would describe it.
struct PadDeviceInfo {
    char name[128];
    uint32_t vid_pid;  // product id << 16 | vendor id (DirectInput's guidProduct first 32 bits)
    bool is_xinput;    // SDL_IsGameController
    int axes;
    int buttons;
    int hats;
    bool force_feedback;  // can rumble (SDL rumble or haptic rumble)
};

// Initialises SDL's joystick, game-controller and haptic subsystems and opens
// the attached game controllers into XInput slots 0..3 in device order. SDL's
// event pump stops updating joysticks (pads_update does) and stops queueing
// axis events, which nothing reads.
// SDL reads SDL_GAMECONTROLLERCONFIG when its joystick subsystem starts:
// here, unless an earlier SDL_Init already started joysticks; the variable
// must be in the environment before either.
bool pads_init();
// Closes everything and quits the subsystems pads_init started. Also the
// module's reset.
void pads_shutdown();

// The poller, once per frame: refreshes the device state from SDL and, when
// devices came or went since the last call, refills the XInput slots and
// closes a DirectInput device that is gone. True in that case.
bool pads_update();

// Device list in SDL's device order (index 0..count-1, valid until the next
// hot-plug). Info for an index out of range returns false.
int pads_device_count();
bool pads_device_info(int index, PadDeviceInfo* out);

// --- XInput stand-ins ---
// XInputGetState: false when no controller sits in the slot. A button that went
// down and up since the last read (SDL read both changes in pads_update) reads
// down once, and up at the read after.
bool pads_xinput_get_state(int slot, PadXInputState* out);
// XInputSetState: motor speeds 0..65535 (left = low frequency); kept until
// changed, like XInput's vibration. False when no controller sits in the slot.
bool pads_xinput_set_state(int slot, uint16_t left_motor, uint16_t right_motor);
// XInputEnable: while disabled, states read neutral and the motors stop; the
// last vibration set is sent again on re-enabling.
void pads_xinput_enable(bool enable);

// --- DirectInput stand-ins: one device at a time ---
// Opens device `index` of the device list (closing any open one). The device
// starts unacquired with the axis range 0..65535, as DirectInput's does.
bool pads_dinput_open(int index);
void pads_dinput_close();
bool pads_dinput_is_open();
// DIPROP_RANGE for all axes; false when min >= max or no device is open.
bool pads_dinput_set_axis_range(int32_t min, int32_t max);
// Acquire is false only when the device is gone (never "input lost", so a
// caller's re-acquire loop ends). Unacquire always succeeds and, as in
// DirectInput, stops a running effect.
bool pads_dinput_acquire();
void pads_dinput_unacquire();
// Poll + GetDeviceState: false when not acquired or the device is gone. As for
// XInputGetState, a button that went down and up since the last read reads
// down once (and up at the read after), so a tap shorter than a frame is kept.
bool pads_dinput_poll(PadDInputState* out);
// Force feedback: plays until stopped, both motors at magnitude (0..10000,
// DirectInput's nominal maximum) scaled to 0..65535. False without force
// feedback or without an open device.
bool pads_dinput_effect_start(uint32_t magnitude);
void pads_dinput_effect_stop();
