#include "input/pad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "input/keyboard.h"
#include "input/rumble.h"
#include "platform/pads.h"
#include "support/virtual_pads.h"

namespace {

// The eight direction codes in slot order, and a bit per slot for expectations.
const uint32_t direction_codes[8] = {PAD_UP,        PAD_RIGHT,        PAD_DOWN,        PAD_LEFT,
                                     PAD_RSTICK_UP, PAD_RSTICK_RIGHT, PAD_RSTICK_DOWN, PAD_RSTICK_LEFT};
enum : unsigned { UP = 1, RIGHT = 2, DOWN = 4, LEFT = 8, RS_UP = 16, RS_RIGHT = 32, RS_DOWN = 64, RS_LEFT = 128 };

unsigned held_directions()
{
    unsigned bits = 0;
    for (int i = 0; i < 8; i++)
        if (pad_test(direction_codes[i], KEY_HELD))
            bits |= 1u << i;
    return bits;
}

// A button a tap test presses: on the virtual XInput pad or DirectInput stick.
struct TapButton {
    const char* name;
    bool xinput;
    int sdl_button;  // the virtual device's button
    uint32_t code;   // the pad code the game tests
};

// The pad layer started as at start-up, with the window active.
class PadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pad_reset();
        rumble_reset();
        start();
    }
    void TearDown() override
    {
        vpad_detach_all();
        pad_reset();
    }
    static void start()
    {
        pad_state_init();
        pad_input_enabled.store(1);
    }

    // Attaches a device, lets the next poll find it, and opens a handle to move it.
    static SDL_Joystick* plug(int index)
    {
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* pad = vpad_open(index);
        EXPECT_NE(pad, nullptr) << SDL_GetError();
        return pad;
    }
    static SDL_Joystick* plug_gamepad(RumbleLog* log = nullptr)
    {
        SDL_Joystick* pad = plug(vpad_attach_gamepad(log));
        vpad_rest_triggers(pad);
        pad_poll();
        return pad;
    }
    // A DirectInput pad read from the next poll on (the first poll acquires it).
    static SDL_Joystick* plug_stick(RumbleLog* log = nullptr, int axes = 5, int buttons = 12, int hats = 1)
    {
        SDL_Joystick* pad = plug(vpad_attach_stick(log, axes, buttons, hats));
        pad_poll();
        return pad;
    }
};

TEST_F(PadTest, XInputStickThresholds)
{
    SDL_Joystick* pad = plug_gamepad();
    // SDL's Y grows downwards: SDL -12001 is XInput 12001, up.
    struct {
        Sint16 lx, ly, rx, ry;
        unsigned want;
    } const cases[] = {
        {0, -12000, 0, 0, 0},
        {0, -12001, 0, 0, UP},
        {0, 12000, 0, 0, 0},
        {0, 12001, 0, 0, DOWN},
        {-12000, 0, 0, 0, 0},
        {-12001, 0, 0, 0, LEFT},
        {12000, 0, 0, 0, 0},
        {12001, 0, 0, 0, RIGHT},
        {-32768, -32768, 0, 0, UP | LEFT},
        {0, 0, -12001, 0, RS_LEFT},
        {0, 0, 12001, 0, RS_RIGHT},
        {0, 0, 12000, -12000, 0},
        {0, 0, 0, -12001, RS_UP},
        {0, 0, 0, 12001, RS_DOWN},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.lx);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.ly);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, c.rx);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, c.ry);
        pad_poll();
        EXPECT_EQ(held_directions(), c.want) << c.lx << " " << c.ly << " " << c.rx << " " << c.ry;
    }
}

TEST_F(PadTest, XInputDPadWinsOverTheStick)
{
    SDL_Joystick* pad = plug_gamepad();
    struct {
        SDL_GameControllerButton button;
        Sint16 lx, ly;
        unsigned want;
    } const cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 32767, UP},  // stick down
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, -32768, DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 32767, 0, LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -32768, 0, RIGHT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 32767, RIGHT | DOWN},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualButton(pad, c.button, SDL_PRESSED);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.lx);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.ly);
        pad_poll();
        EXPECT_EQ(held_directions(), c.want) << c.button;
        SDL_JoystickSetVirtualButton(pad, c.button, SDL_RELEASED);
    }
}

TEST_F(PadTest, XInputButtonsAndTriggers)
{
    SDL_Joystick* pad = plug_gamepad();
    const SDL_GameControllerButton buttons[10] = {
        SDL_CONTROLLER_BUTTON_START,        SDL_CONTROLLER_BUTTON_BACK,          SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK,   SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
    };
    for (int i = 0; i < 10; i++) {
        SDL_JoystickSetVirtualButton(pad, buttons[i], SDL_PRESSED);
        pad_poll();
        for (int b = 0; b < PAD_BUTTON_COUNT; b++)
            EXPECT_EQ(pad_test(uint32_t(b), KEY_PRESSED), b == i) << "SDL button " << buttons[i] << ", button " << b;
        SDL_JoystickSetVirtualButton(pad, buttons[i], SDL_RELEASED);
        pad_poll();
        EXPECT_EQ(pad_test(uint32_t(i), KEY_RELEASED), 1);
    }
    // The triggers count above 80 of 255: SDL -12032 reads 80, -12031 reads 81.
    struct { Sint16 left, right; uint8_t left_value; int want10, want11; } const triggers[] = {
        {-12032, -32768, 80, 0, 0},
        {-12031, -32768, 81, 1, 0},
        {-32768, -12031, 0, 0, 1},
        {32767, 32767, 255, 1, 1},
    };
    for (const auto& t : triggers) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, t.left);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, t.right);
        pad_poll();
        PadXInputState st;
        ASSERT_TRUE(pads_xinput_get_state(0, &st));
        EXPECT_EQ(st.bLeftTrigger, t.left_value);
        EXPECT_EQ(pad_test(10, KEY_HELD), t.want10) << t.left;
        EXPECT_EQ(pad_test(11, KEY_HELD), t.want11) << t.right;
    }
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_XINPUT);
}

TEST_F(PadTest, DInputAxisThresholds)
{
    SDL_Joystick* pad = plug_stick();
    pad_poll();
    // The pad's axes run -1000..1000: SDL 9862 reads 300, 9863 reads 301.
    struct {
        int axis;  // X, Y, Z, X rotation, Y rotation
        Sint16 raw;
        int32_t value;
        unsigned want;
    } const cases[] = {
        {0, 9862, 300, 0},     {0, 9863, 301, RIGHT},   {0, -9830, -300, 0}, {0, -9831, -301, LEFT},
        {1, 9863, 301, DOWN},  {1, -9831, -301, UP},    {1, -9830, -300, 0}, {2, 32767, 1000, 0},
        {3, -9831, -301, RS_LEFT}, {3, 9863, 301, RS_RIGHT}, {4, -9831, -301, RS_UP}, {4, 9863, 301, RS_DOWN},
        {4, 9862, 300, 0},
    };
    for (const auto& c : cases) {
        for (int a = 0; a < 5; a++)
            SDL_JoystickSetVirtualAxis(pad, a, 0);
        SDL_JoystickSetVirtualAxis(pad, c.axis, c.raw);
        pad_poll();
        PadDInputState st;
        ASSERT_TRUE(pads_dinput_poll(&st));
        const int32_t axes[5] = {st.lX, st.lY, st.lZ, st.lRx, st.lRy};
        EXPECT_EQ(axes[c.axis], c.value) << "axis " << c.axis;
        EXPECT_EQ(held_directions(), c.want) << "axis " << c.axis << " raw " << c.raw;
    }
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_DINPUT);
}

TEST_F(PadTest, DInputHatGivesDiagonalsAndHidesTheStick)
{
    SDL_Joystick* pad = plug_stick();
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);  // stick hard left
    SDL_JoystickSetVirtualAxis(pad, 1, -32768);  // and up
    struct { Uint8 hat; unsigned want; } const cases[] = {
        {SDL_HAT_UP, UP},           {SDL_HAT_RIGHTUP, UP | RIGHT},     {SDL_HAT_RIGHT, RIGHT},
        {SDL_HAT_RIGHTDOWN, RIGHT | DOWN}, {SDL_HAT_DOWN, DOWN},        {SDL_HAT_LEFTDOWN, DOWN | LEFT},
        {SDL_HAT_LEFT, LEFT},       {SDL_HAT_LEFTUP, LEFT | UP},       {SDL_HAT_CENTERED, LEFT | UP},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualHat(pad, 0, c.hat);
        pad_poll();
        EXPECT_EQ(held_directions(), c.want) << "hat " << int(c.hat);
    }
}

TEST_F(PadTest, DInputButtonsAndAssignableCount)
{
    SDL_Joystick* pad = plug_stick(nullptr, 5, 12, 1);
    EXPECT_EQ(dinput_button_count, 12);
    EXPECT_TRUE(pad_has_dinput_axes());
    SDL_JoystickSetVirtualButton(pad, 11, SDL_PRESSED);
    pad_poll();
    EXPECT_EQ(pad_test(11, KEY_PRESSED), 1);
    EXPECT_EQ(pad_test(10, KEY_HELD), 0);

    // Without axes and hats four buttons stand for the directions.
    struct { int buttons, want; } const cases[] = {{10, 6}, {4, 0}, {3, 0}, {200, 124}};
    for (const auto& c : cases) {
        vpad_detach_all();
        pad_reset();
        ASSERT_TRUE(pads_init());
        plug(vpad_attach_stick(nullptr, 0, c.buttons, 0));
        start();
        EXPECT_EQ(dinput_button_count, c.want) << c.buttons;
        EXPECT_FALSE(pad_has_dinput_axes());
    }
}

// The game polls the pad once a frame; on a slow machine a button goes down
// and up between two polls, and SDL reads both changes from the device before
// the poll (a real pad's queued reports in one pass; here, a virtual pad moved
// and read by SDL between the polls). Each case is a series of steps: 'v' the
// button goes down and '^' up, each read by SDL; 'D' and 'U' a poll by the game
// that must see the button held or not. Nothing a player does between two polls
// may be lost, as for keys.
TEST_F(PadTest, AButtonChangeBetweenTwoPollsIsNotLost)
{
    const struct {
        const char* name;
        const char* steps;
    } cases[] = {
        {"tap within a frame: held for one poll, up at the next", "v^DUU"},
        {"tap spanning a poll", "vD^UU"},
        {"hold over several polls", "vDDD^UU"},
        {"release and press again within a frame, then held: up for one poll, then held", "vD^vUDD^U"},
        {"release, press and release again within a frame: up, then the new press, then up", "vD^v^UDU"},
        {"two taps within one frame make one press", "v^v^DU"},
        {"a press polled and released, then a tap within the next frame", "vD^Uv^DU"},
    };
    const TapButton buttons[] = {
        {"XInput A", true, SDL_CONTROLLER_BUTTON_A, 6},
        {"XInput START", true, SDL_CONTROLLER_BUTTON_START, 0},
        {"XInput d-pad right", true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
        {"DirectInput button 3", false, 3, 3},
    };
    for (const TapButton& b : buttons) {
        vpad_detach_all();
        pad_reset();
        start();
        SDL_Joystick* pad = b.xinput ? plug_gamepad() : plug_stick();
        pad_poll();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.name);
            int poll = 0;
            for (const char* step = c.steps; *step != '\0'; ++step) {
                if (*step == 'v' || *step == '^') {
                    SDL_JoystickSetVirtualButton(pad, b.sdl_button, *step == 'v' ? SDL_PRESSED : SDL_RELEASED);
                    pads_update();
                    continue;
                }
                pad_poll();
                ++poll;
                EXPECT_EQ(pad_test(b.code, KEY_HELD), *step == 'D' ? 1 : 0) << "poll " << poll;
            }
        }
    }
}

// The other way round: a tap kept for the next read must not outlive a time
// when the pad is not read. Taps made while the window is inactive (the pads
// neither read nor acquired) are gone when it is active again: the first frames
// after read the pad as it is, up.
TEST_F(PadTest, ATapWhileThePadIsNotReadIsNotDeliveredLater)
{
    const TapButton buttons[] = {
        {"XInput A", true, SDL_CONTROLLER_BUTTON_A, 6},
        {"DirectInput button 3", false, 3, 3},
    };
    for (const TapButton& b : buttons) {
        SCOPED_TRACE(b.name);
        vpad_detach_all();
        pad_reset();
        start();
        SDL_Joystick* pad = b.xinput ? plug_gamepad() : plug_stick();
        pad_poll();
        app_input_deactivate();
        for (int frame = 0; frame < 3; frame++) {
            SDL_JoystickSetVirtualButton(pad, b.sdl_button, SDL_PRESSED);
            pads_update();
            SDL_JoystickSetVirtualButton(pad, b.sdl_button, SDL_RELEASED);
            pads_update();
            pad_poll();
        }
        app_input_activate();
        for (int frame = 0; frame < 3; frame++) {
            pad_poll();
            EXPECT_EQ(pad_test(b.code, KEY_HELD), 0) << "frame " << frame << " after";
        }
    }
}

TEST_F(PadTest, XInputPadIsReadBeforeTheDInputPad)
{
    SDL_Joystick* stick = plug_stick();
    SDL_JoystickSetVirtualButton(stick, 3, SDL_PRESSED);
    pad_poll();
    EXPECT_EQ(pad_test(3, KEY_HELD), 1);
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_DINPUT);

    plug_gamepad();
    pad_poll();
    EXPECT_EQ(pad_test(3, KEY_HELD), 0);
    EXPECT_EQ(pads_present & PADS_XINPUT, PADS_XINPUT);
}

TEST_F(PadTest, PadCodesOtherThanButtonsAndSingleDirectionsReadZero)
{
    SDL_Joystick* pad = plug_gamepad();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad_poll();
    EXPECT_EQ(pad_test(PAD_UP, KEY_HELD), 1);
    EXPECT_EQ(pad_test(0, KEY_HELD), 1);
    for (uint32_t code : {0x30000u, 0x90000u, 128u, 0xFFFFu, 0x80000000u, 0x80010000u, 0x1000000u})
        EXPECT_EQ(pad_test(code, KEY_HELD), 0) << std::hex << code;
}

// A device that is not acquired (newly found, or back from an inactive window)
// gets one acquire per frame: that frame reads nothing, the next reads the pad.
TEST_F(PadTest, UnacquiredPadGivesUpForTheFrame)
{
    SDL_Joystick* pad = plug(vpad_attach_stick(nullptr));
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    pad_poll();
    EXPECT_EQ(pad_test(0, KEY_HELD), 0);
    pad_poll();
    EXPECT_EQ(pad_test(0, KEY_PRESSED), 1);

    pads_dinput_unacquire();
    pad_poll();
    EXPECT_EQ(pad_test(0, KEY_HELD), 0);
    pad_poll();
    EXPECT_EQ(pad_test(0, KEY_PRESSED), 1);
}

TEST_F(PadTest, InputOffClearsThePad)
{
    SDL_Joystick* pad = plug_gamepad();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    pad_poll();
    EXPECT_EQ(pad_test(6, KEY_HELD), 1);
    pad_input_enabled.store(0);
    pad_poll();
    EXPECT_EQ(pad_test(6, KEY_HELD), 0);
    EXPECT_EQ(pad_test(6, KEY_RELEASED), 0);
}

// Pads plugged in and out while the game runs: the next poll takes them up.
TEST_F(PadTest, HotPlug)
{
    pad_poll();
    EXPECT_EQ(pads_present, 0);

    int stick_index = vpad_attach_stick(nullptr, 2, 8, 0);
    SDL_Joystick* stick = plug(stick_index);
    SDL_JoystickSetVirtualButton(stick, 5, SDL_PRESSED);
    pad_poll();
    pad_poll();
    EXPECT_EQ(pads_present, PADS_DINPUT);
    EXPECT_EQ(dinput_button_count, 8);
    EXPECT_EQ(pad_test(5, KEY_HELD), 1);

    // Out: the pad reads released and the next one plugged is taken.
    vpad_detach(stick_index);
    pad_poll();
    EXPECT_EQ(pad_test(5, KEY_HELD), 0);
    EXPECT_EQ(pads_present, 0);
    EXPECT_EQ(dinput_button_count, 0);
    SDL_Joystick* other = plug(vpad_attach_stick(nullptr, 0, 6, 0));
    SDL_JoystickSetVirtualButton(other, 1, SDL_PRESSED);
    pad_poll();
    pad_poll();
    EXPECT_EQ(pad_test(1, KEY_HELD), 1);
    EXPECT_EQ(dinput_button_count, 2);

    // An XInput pad plugged in is read from its first poll.
    int pad_index = vpad_attach_gamepad(nullptr);
    SDL_Joystick* pad = plug(pad_index);
    vpad_rest_triggers(pad);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    pad_poll();
    EXPECT_EQ(pad_test(7, KEY_PRESSED), 1);
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_XINPUT);

    // Unplugged: the DirectInput pad is read again.
    vpad_detach(pad_index);
    pad_poll();
    EXPECT_EQ(pad_test(7, KEY_HELD), 0);
    EXPECT_EQ(pad_test(1, KEY_HELD), 1);
    EXPECT_EQ(pads_present, PADS_DINPUT);
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_DINPUT);
}

// Pressing a button of the other pad kind stops the rumble of the pad used before.
TEST_F(PadTest, SwitchingPadKindStopsTheRumble)
{
    RumbleLog stick_log;
    SDL_Joystick* stick = plug_stick(&stick_log);
    ASSERT_TRUE(dinput_force_feedback);
    SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);
    pad_poll();
    ASSERT_EQ(input_device_kind.load(), INPUT_KIND_DINPUT);
    rumble_start();
    ASSERT_FALSE(stick_log.calls.empty());
    EXPECT_EQ(stick_log.calls.back(), std::make_pair(uint16_t(65535), uint16_t(65535)));

    RumbleLog pad_log;
    int pad_index = vpad_attach_gamepad(&pad_log);
    SDL_Joystick* pad = plug(pad_index);
    vpad_rest_triggers(pad);
    pad_poll();  // nothing pressed on the XInput pad: the kind stays
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_DINPUT);
    EXPECT_EQ(stick_log.calls.back(), std::make_pair(uint16_t(65535), uint16_t(65535)));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    pad_poll();
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_XINPUT);
    EXPECT_EQ(stick_log.calls.back(), std::make_pair(uint16_t(0), uint16_t(0)));

    // XInput vibrating, then the pad goes and the stick is pressed.
    rumble_start();
    pad_poll();
    ASSERT_FALSE(pad_log.calls.empty());
    EXPECT_EQ(pad_log.calls.back(), std::make_pair(uint16_t(32000), uint16_t(19500)));
    vpad_detach(pad_index);
    pad_poll();
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_DINPUT);
    EXPECT_EQ(xinput_vibration.left, 0);
    EXPECT_EQ(xinput_vibration.right, 0);
}

TEST_F(PadTest, KeyboardToXInputNeedsNoRumbleStop)
{
    input_device_kind.store(INPUT_KIND_KEYBOARD);
    xinput_vibration = {1, 2};  // whatever was set stays
    SDL_Joystick* pad = plug_gamepad();
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_KEYBOARD);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
    pad_poll();
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_XINPUT);
    EXPECT_EQ(xinput_vibration.left, 1);
}

// SDL_GAMECONTROLLERCONFIG makes a joystick SDL has no mapping for an XInput pad.
TEST_F(PadTest, ControllerMappingFromTheEnvironment)
{
    const char* old = getenv("SDL_GAMECONTROLLERCONFIG");
    std::string saved = old ? old : "";
    int index = vpad_attach_stick(nullptr, 2, 4, 0);
    ASSERT_GE(index, 0);
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    vpad_detach_all();
    pad_reset();

    std::string mapping = std::string(guid) + ",Mapped Stick,a:b2,b:b3,start:b0,leftx:a0,lefty:a1,";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    start();
    SDL_Joystick* stick = plug(vpad_attach_stick(nullptr, 2, 4, 0));
    SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);  // a
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);          // down
    pad_poll();
    EXPECT_EQ(input_device_kind.load(), INPUT_KIND_XINPUT);
    EXPECT_EQ(pad_test(6, KEY_PRESSED), 1);
    EXPECT_EQ(held_directions(), unsigned(DOWN));
    EXPECT_EQ(pads_present, PADS_XINPUT);

    if (old)
        setenv("SDL_GAMECONTROLLERCONFIG", saved.c_str(), 1);
    else
        unsetenv("SDL_GAMECONTROLLERCONFIG");
}

}  // namespace
