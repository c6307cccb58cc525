/*
 * Drives the pad layer through SDL virtual joysticks and checks what its XInput-style and
 * DInput-style readers answer. A test attaches a device, sets raw buttons, axes or hats on its own
 * SDL handle, calls pads_update to bring the change in, then reads the state back. The XInput
 * calls address numbered slots, while the DInput calls work on one device opened by its list
 * index, which must be acquired before it can be polled. Motor output is seen through a RumbleLog
 * handed over when the device is attached. The last two tests do without the fixture because they
 * control startup and shutdown themselves.
 */
#include "platform/pads.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/virtual_pads.h"

namespace {

// SDL's joystick subsystem is shared by the whole process, so each test using this fixture starts
// the pad layer afresh and leaves no virtual device behind for the next one.
class Pads : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body; TearDown still runs.
    void SetUp() override { ASSERT_TRUE(pads_init()); }
    void TearDown() override {
        // Detaching comes first, while the joystick subsystem started by pads_init is still there
        // to take the call.
        vpad_detach_all();
        pads_shutdown();
    }

    // Lets the pad layer see a device attached with `index` and opens a
    // handle the test drives it with.
    SDL_Joystick* add(int index) {
        // EXPECT rather than ASSERT, because gtest's fatal macros only work in functions returning
        // void. After a failure here the test carries on.
        EXPECT_GE(index, 0) << SDL_GetError();
        // This also uses up the hot-plug report for the new device, so a later pads_update in the
        // test answers only for later changes.
        pads_update();
        SDL_Joystick* j = vpad_open(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        return j;
    }
};

TEST_F(Pads, DeviceListTellsXInputPadsFromPlainJoysticks) {
    add(vpad_attach_gamepad(nullptr, 0x045E, 0x028E));
    RumbleLog log;
    add(vpad_attach_stick(&log));

    ASSERT_EQ(pads_device_count(), 2);
    PadDeviceInfo pad, stick;
    ASSERT_TRUE(pads_device_info(0, &pad));
    ASSERT_TRUE(pads_device_info(1, &stick));
    EXPECT_TRUE(pad.is_xinput);
    // The product ID sits in the high 16 bits and the vendor ID in the low 16: vendor 0x045E with
    // product 0x028E gives 0x028E045E.
    EXPECT_EQ(pad.vid_pid, 0x028E045Eu);
    EXPECT_STREQ(pad.name, "Virtual Pad");
    // The pad was attached with a null log and the stick with a real one, which is what makes
    // force_feedback differ between them.
    EXPECT_FALSE(pad.force_feedback);

    EXPECT_FALSE(stick.is_xinput);
    EXPECT_EQ(stick.vid_pid, 0x0DEF0ABCu);
    EXPECT_EQ(stick.axes, 3);
    EXPECT_EQ(stick.buttons, 40);
    EXPECT_EQ(stick.hats, 2);
    EXPECT_TRUE(stick.force_feedback);

    // With two devices the valid indexes are 0 and 1, so 2 is the first one past the end.
    PadDeviceInfo none;
    EXPECT_FALSE(pads_device_info(2, &none));
    EXPECT_FALSE(pads_device_info(-1, &none));
}

TEST_F(Pads, XInputButtonsMapToXInputBits) {
    SDL_Joystick* j = add(vpad_attach_gamepad(nullptr));
    vpad_rest_triggers(j);
    struct { SDL_GameControllerButton button; uint16_t bit; } const cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_START, 0x0010}, {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_A, 0x1000}, {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000}, {SDL_CONTROLLER_BUTTON_Y, 0x8000},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},  // plain XInputGetState does not report it
    };
    for (const auto& c : cases) {
        // The SDL controller button value doubles as the raw button number on the virtual gamepad.
        SDL_JoystickSetVirtualButton(j, c.button, SDL_PRESSED);
        pads_update();
        PadXInputState st;
        ASSERT_TRUE(pads_xinput_get_state(0, &st));
        // Compared whole, not masked, so a stray extra bit fails too. The release below reaches
        // the pad layer with the next round's pads_update, together with the next press, so one
        // button at a time is seen down.
        EXPECT_EQ(st.wButtons, c.bit) << "button " << c.button;
        SDL_JoystickSetVirtualButton(j, c.button, SDL_RELEASED);
    }
}

TEST_F(Pads, XInputAxesAndTriggers) {
    SDL_Joystick* j = add(vpad_attach_gamepad(nullptr));
    // Raw SDL values come first, then the expected XInput ones. In the second row left Y is
    // -32768; its negation, 32768, does not fit in 16 bits, so 32767 is expected, while right Y
    // 32767 simply becomes -32767. X passes through unchanged. Triggers run from raw -32768 (0) to
    // 32767 (255), so raw 0 is not a released trigger.
    struct {
        Sint16 lx, ly, rx, ry, lt, rt;
        int16_t want_lx, want_ly, want_rx, want_ry;
        uint8_t want_lt, want_rt;
    } const cases[] = {
        // SDL's Y is down-positive, XInput's up-positive; full up must not wrap
        {0, 0, 0, 0, -32768, -32768, 0, 0, 0, 0, 0, 0},
        {12345, -32768, -32768, 32767, 32767, -32768, 12345, 32767, -32768, -32767, 255, 0},
        {-1, 12001, 32767, -12001, -32768, 32767, -1, -12001, 32767, 12001, 0, 255},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, c.lx);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, c.ly);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, c.rx);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTY, c.ry);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.lt);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.rt);
        pads_update();
        PadXInputState st;
        ASSERT_TRUE(pads_xinput_get_state(0, &st));
        EXPECT_EQ(st.sThumbLX, c.want_lx);
        EXPECT_EQ(st.sThumbLY, c.want_ly);
        EXPECT_EQ(st.sThumbRX, c.want_rx);
        EXPECT_EQ(st.sThumbRY, c.want_ry);
        EXPECT_EQ(st.bLeftTrigger, c.want_lt);
        EXPECT_EQ(st.bRightTrigger, c.want_rt);
    }
}

TEST_F(Pads, PacketNumberChangesOnlyWithTheState) {
    SDL_Joystick* j = add(vpad_attach_gamepad(nullptr));
    vpad_rest_triggers(j);
    // Settles the resting triggers into the state before the first read, so they cannot count as a
    // change later.
    pads_update();
    PadXInputState a, b, c;
    ASSERT_TRUE(pads_xinput_get_state(0, &a));
    ASSERT_TRUE(pads_xinput_get_state(0, &b));
    // No update lies between the two reads, so reading by itself must not advance the number.
    EXPECT_EQ(a.dwPacketNumber, b.dwPacketNumber);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    pads_update();
    ASSERT_TRUE(pads_xinput_get_state(0, &c));
    // Only a difference is required, not a step of one: callers compare packet numbers for
    // equality.
    EXPECT_NE(c.dwPacketNumber, b.dwPacketNumber);
    EXPECT_EQ(c.wButtons, XINPUT_GAMEPAD_A);
}

TEST_F(Pads, XInputRumbleAndEnable) {
    RumbleLog log;
    SDL_Joystick* j = add(vpad_attach_gamepad(&log));
    vpad_rest_triggers(j);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    pads_update();

    ASSERT_TRUE(pads_xinput_set_state(0, 32000, 19500));
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(32000), uint16_t(19500)));

    // disabled: the motors stop and the pad reads neutral while still present
    pads_xinput_enable(false);
    // The stop goes out from the enable call itself, without waiting for a pads_update.
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(0), uint16_t(0)));
    PadXInputState st;
    ASSERT_TRUE(pads_xinput_get_state(0, &st));
    EXPECT_EQ(st.wButtons, 0);
    EXPECT_EQ(st.sThumbLX, 0);
    // a vibration set meanwhile is kept, not sent
    ASSERT_TRUE(pads_xinput_set_state(0, 1000, 2000));
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(0), uint16_t(0)));

    pads_xinput_enable(true);
    // The pair kept while disabled is sent, not the 32000 and 19500 that were running before.
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(1000), uint16_t(2000)));
    // Nothing was updated since the pad was disabled, so the held button and stick position must
    // have survived underneath the neutral answer.
    ASSERT_TRUE(pads_xinput_get_state(0, &st));
    EXPECT_EQ(st.wButtons, XINPUT_GAMEPAD_B);
    EXPECT_EQ(st.sThumbLX, 20000);

    ASSERT_TRUE(pads_xinput_set_state(0, 0, 0));
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(0), uint16_t(0)));
}

TEST_F(Pads, EmptySlotsAnswerNotConnected) {
    PadXInputState st;
    // Slots 0 and 3 are the ends of XInput's four slots and merely empty here; 4 and -1 lie
    // outside the range.
    for (int slot : {0, 3, 4, -1}) {
        EXPECT_FALSE(pads_xinput_get_state(slot, &st)) << slot;
        EXPECT_FALSE(pads_xinput_set_state(slot, 1, 1)) << slot;
    }
    add(vpad_attach_stick(nullptr));  // a plain joystick takes no XInput slot
    EXPECT_FALSE(pads_xinput_get_state(0, &st));
}

TEST_F(Pads, HotPlugKeepsSlotsLikeXInput) {
    int first = vpad_attach_gamepad(nullptr, 1, 1);
    // Updating between the two attaches makes the pad layer see the first pad alone, so it takes
    // slot 0 and the second takes slot 1.
    pads_update();
    int second = vpad_attach_gamepad(nullptr, 2, 2);
    SDL_Joystick* j2 = add(second);
    PadXInputState st;
    ASSERT_TRUE(pads_xinput_get_state(0, &st));
    ASSERT_TRUE(pads_xinput_get_state(1, &st));

    // unplugging the first pad empties slot 0 only
    ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0);
    pads_update();
    EXPECT_FALSE(pads_xinput_get_state(0, &st));
    // j2 is an open handle, so it still drives the second pad even though SDL's device indexes
    // shift when the first one goes. The press must show up in slot 1, proving the pad did not
    // move down.
    SDL_JoystickSetVirtualButton(j2, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
    pads_update();
    ASSERT_TRUE(pads_xinput_get_state(1, &st));
    EXPECT_EQ(st.wButtons & XINPUT_GAMEPAD_Y, XINPUT_GAMEPAD_Y);

    // a new pad fills the free slot
    SDL_Joystick* j3 = add(vpad_attach_gamepad(nullptr, 3, 3));
    SDL_JoystickSetVirtualButton(j3, SDL_CONTROLLER_BUTTON_X, SDL_PRESSED);
    pads_update();
    // Seeing X in slot 0 shows that the slot is occupied by the new pad and not by the second one
    // renumbered.
    ASSERT_TRUE(pads_xinput_get_state(0, &st));
    EXPECT_EQ(st.wButtons & XINPUT_GAMEPAD_X, XINPUT_GAMEPAD_X);
}

TEST_F(Pads, DInputStickReadsAxesButtonsAndHats) {
    SDL_Joystick* j = add(vpad_attach_stick(nullptr));
    ASSERT_TRUE(pads_dinput_open(0));
    ASSERT_TRUE(pads_dinput_set_axis_range(-1000, 1000));

    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualAxis(j, 1, 32767);
    SDL_JoystickSetVirtualAxis(j, 2, 0);
    // Buttons 0 and 39 are the first and last of the stick's 40.
    SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(j, 39, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_CENTERED);
    pads_update();

    // like DirectInput, a fresh device must be acquired before it reads
    PadDInputState st;
    EXPECT_FALSE(pads_dinput_poll(&st));
    ASSERT_TRUE(pads_dinput_acquire());
    ASSERT_TRUE(pads_dinput_poll(&st));

    EXPECT_EQ(st.lX, -1000);
    EXPECT_EQ(st.lY, 1000);
    EXPECT_EQ(st.lZ, 0);
    EXPECT_EQ(st.lRx, 0);  // axes the stick lacks
    EXPECT_EQ(st.lRy, 0);
    EXPECT_EQ(st.lRz, 0);
    // POV values are hundredths of a degree clockwise from up, so up-right, 45 degrees, is 4500. A
    // centred hat reads as all ones, since 0 already means up.
    EXPECT_EQ(st.rgdwPOV[0], 4500u);
    EXPECT_EQ(st.rgdwPOV[1], 0xFFFFFFFFu);
    EXPECT_EQ(st.rgdwPOV[2], 0xFFFFFFFFu);  // hats the stick lacks
    EXPECT_EQ(st.rgdwPOV[3], 0xFFFFFFFFu);
    // DirectInput marks a pressed button with the high bit, 0x80. The loop runs over all 128
    // entries, so those past the stick's 40 buttons must read 0.
    for (int b = 0; b < 128; ++b) EXPECT_EQ(st.rgbButtons[b], (b == 0 || b == 39) ? 0x80 : 0) << b;

    pads_dinput_unacquire();
    EXPECT_FALSE(pads_dinput_poll(&st));
}

TEST_F(Pads, DInputHatDirections) {
    SDL_Joystick* j = add(vpad_attach_stick(nullptr, 2, 4, 1));
    ASSERT_TRUE(pads_dinput_open(0));
    ASSERT_TRUE(pads_dinput_acquire());
    // Each step clockwise adds 4500: right is two steps, 9000, and up-left is seven, 31500. Up and
    // down together name no direction and read as centred.
    struct { Uint8 hat; uint32_t pov; } const cases[] = {
        {SDL_HAT_CENTERED, 0xFFFFFFFFu}, {SDL_HAT_UP, 0}, {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
        {SDL_HAT_UP | SDL_HAT_DOWN, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualHat(j, 0, c.hat);
        pads_update();
        PadDInputState st;
        ASSERT_TRUE(pads_dinput_poll(&st));
        EXPECT_EQ(st.rgdwPOV[0], c.pov) << "hat " << int(c.hat);
    }
}

TEST_F(Pads, DInputAxisRange) {
    SDL_Joystick* j = add(vpad_attach_stick(nullptr, 1, 1, 0));
    ASSERT_TRUE(pads_dinput_open(0));
    ASSERT_TRUE(pads_dinput_acquire());
    // The raw span of 65535 steps is stretched over lo..hi and rounded to nearest. Raw -16384 is
    // 16384 steps from the low end; 16384 * 2000 / 65535 is 499.996, which rounds to 500 and gives
    // -500, where truncating would give -501. The INT32_MIN..INT32_MAX rows span 4294967295, more
    // than a signed 32-bit value holds, so the scaling needs wider arithmetic.
    struct { int32_t lo, hi; Sint16 raw; int32_t want; } const cases[] = {
        {0, 65535, -32768, 0},  // DirectInput's default range
        {0, 65535, 32767, 65535},
        {0, 65535, 0, 32768},
        {-1000, 1000, -32768, -1000},
        {-1000, 1000, 32767, 1000},
        {-1000, 1000, 0, 0},
        {-1000, 1000, 16384, 500},
        {-1000, 1000, -16384, -500},
        {INT32_MIN, INT32_MAX, 32767, INT32_MAX},
        {INT32_MIN, INT32_MAX, -32768, INT32_MIN},
    };
    for (const auto& c : cases) {
        // The range changes while the device stays acquired, and the next poll must already use
        // it.
        ASSERT_TRUE(pads_dinput_set_axis_range(c.lo, c.hi));
        SDL_JoystickSetVirtualAxis(j, 0, c.raw);
        pads_update();
        PadDInputState st;
        ASSERT_TRUE(pads_dinput_poll(&st));
        EXPECT_EQ(st.lX, c.want) << c.lo << ".." << c.hi << " raw " << c.raw;
    }
    // an empty or reversed range is refused and the last one stays
    EXPECT_FALSE(pads_dinput_set_axis_range(5, 5));
    EXPECT_FALSE(pads_dinput_set_axis_range(1000, -1000));
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    pads_update();
    PadDInputState st;
    ASSERT_TRUE(pads_dinput_poll(&st));
    // The last accepted range is the table's final row, so a fully deflected axis reads INT32_MAX.
    EXPECT_EQ(st.lX, INT32_MAX);
}

TEST_F(Pads, DInputUnpluggedDeviceIsClosedAndFailsWithoutLooping) {
    int index = vpad_attach_stick(nullptr);
    pads_update();
    ASSERT_TRUE(pads_dinput_open(0));
    ASSERT_TRUE(pads_dinput_acquire());
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    PadDInputState st;
    // before the poller has seen the removal: the read fails, the device is gone
    EXPECT_FALSE(pads_dinput_poll(&st));
    // a re-acquire loop ends: the answer is "gone", not "input lost"
    EXPECT_FALSE(pads_dinput_acquire());
    // The failed poll and acquire above do not use up the hot-plug report; the update still
    // announces the removal.
    EXPECT_TRUE(pads_update());
    EXPECT_FALSE(pads_dinput_is_open());
    EXPECT_FALSE(pads_dinput_poll(&st));
}

// Devices coming and going are reported once each, by the poller's update.
TEST_F(Pads, UpdateReportsHotPlugOnce) {
    // With no device attached since startup there is nothing to report.
    EXPECT_FALSE(pads_update());
    int index = vpad_attach_gamepad(nullptr);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(pads_update());
    EXPECT_FALSE(pads_update());
    PadXInputState st;
    EXPECT_TRUE(pads_xinput_get_state(0, &st));

    // two changes between polls: one report, and the slots show the end state
    int stick = vpad_attach_stick(nullptr);
    ASSERT_GE(stick, 0);
    // The pad's index is still good here, because the stick was attached after it.
    vpad_detach(index);
    EXPECT_TRUE(pads_update());
    EXPECT_FALSE(pads_update());
    // The remaining device is the stick, which takes no XInput slot.
    EXPECT_FALSE(pads_xinput_get_state(0, &st));
    EXPECT_EQ(pads_device_count(), 1);
}

// Only the poller touches SDL's joysticks: the window thread's event pump
// neither refreshes their state nor queues an event per axis; a button's change
// queues its joystick and controller events (which the window thread drops).
TEST_F(Pads, EventPumpLeavesJoysticksToThePoller) {
    SDL_Joystick* j = add(vpad_attach_gamepad(nullptr));
    vpad_rest_triggers(j);
    pads_update();
    // Drops the events from attaching the pad and resting its triggers, so the counts below cover
    // only what follows.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    SDL_PumpEvents();
    PadXInputState st;
    ASSERT_TRUE(pads_xinput_get_state(0, &st));
    EXPECT_EQ(st.wButtons, 0);
    // False means that no device came or went; the button and axis changes are still taken in, as
    // the next read shows.
    EXPECT_FALSE(pads_update());
    ASSERT_TRUE(pads_xinput_get_state(0, &st));
    EXPECT_EQ(st.wButtons, XINPUT_GAMEPAD_A);
    EXPECT_EQ(st.sThumbLX, 20000);
    SDL_PumpEvents();
    // With a null buffer and SDL_PEEKEVENT, SDL only counts the matching events and leaves them
    // queued. The type range is inclusive.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYAXISMOTION, SDL_JOYBALLMOTION), 0);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERAXISMOTION), 0);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP), 1);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP), 1);

    // a device event still reaches the queue (the window thread drops it)
    vpad_attach_stick(nullptr);
    EXPECT_TRUE(pads_update());
    SDL_PumpEvents();
    // The pad's own added event was flushed earlier, so the one counted is the stick's.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEADDED), 1);
}

TEST_F(Pads, DInputForceFeedback) {
    RumbleLog log;
    add(vpad_attach_stick(&log));
    ASSERT_TRUE(pads_dinput_open(0));
    // Magnitude runs from 0 to 10000 and is scaled to 16 bits for both motors: 5000 * 65535 /
    // 10000 is 32767.5, cut to 32767. The device has not been acquired at this point, and effects
    // must start all the same.
    ASSERT_TRUE(pads_dinput_effect_start(10000));
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(65535), uint16_t(65535)));
    ASSERT_TRUE(pads_dinput_effect_start(5000));
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(32767), uint16_t(32767)));
    pads_dinput_effect_stop();
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(0), uint16_t(0)));

    // unacquiring (the window loses the focus) stops the effect, as DirectInput does
    ASSERT_TRUE(pads_dinput_acquire());
    ASSERT_TRUE(pads_dinput_effect_start(10000));
    pads_dinput_unacquire();
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(0), uint16_t(0)));

    // closing a device stops an effect still running
    ASSERT_TRUE(pads_dinput_effect_start(10000));
    pads_dinput_close();
    EXPECT_EQ(log.calls.back(), std::make_pair(uint16_t(0), uint16_t(0)));
}

TEST_F(Pads, DInputWithoutForceFeedbackRefusesEffects) {
    add(vpad_attach_stick(nullptr));
    ASSERT_TRUE(pads_dinput_open(0));
    // The device opens normally; only the effect is refused, since a stick attached without a log
    // has no rumble.
    EXPECT_FALSE(pads_dinput_effect_start(10000));
}

TEST(PadsNotStarted, CallsAreHarmless) {
    // Puts the layer in the stopped state whatever ran before, and also covers a shutdown with
    // nothing started.
    pads_shutdown();
    PadXInputState xs;
    PadDInputState ds;
    PadDeviceInfo info;
    EXPECT_EQ(pads_device_count(), 0);
    EXPECT_FALSE(pads_device_info(0, &info));
    EXPECT_FALSE(pads_xinput_get_state(0, &xs));
    EXPECT_FALSE(pads_dinput_open(0));
    EXPECT_FALSE(pads_dinput_acquire());
    EXPECT_FALSE(pads_dinput_poll(&ds));
    EXPECT_FALSE(pads_dinput_effect_start(10000));
    // These calls give no result to check; the test only requires that they return.
    pads_dinput_effect_stop();
    pads_xinput_enable(false);
    pads_xinput_enable(true);
    pads_update();
}

// SDL reads SDL_GAMECONTROLLERCONFIG when pads_init starts its joystick
// subsystem: a mapping given there turns a plain joystick into an XInput pad.
TEST(PadsMapping, EnvironmentMappingMakesAJoystickAnXInputPad) {
    const char* old = getenv("SDL_GAMECONTROLLERCONFIG");
    // Copied because changing the environment may invalidate the pointer from getenv. Afterwards
    // old serves only to tell whether the variable was set.
    std::string saved = old ? old : "";
    // Keeps a mapping from the user's environment out of the first round, which needs the stick
    // unmapped.
    unsetenv("SDL_GAMECONTROLLERCONFIG");

    // unmapped: a plain joystick; its GUID names it in the mapping
    ASSERT_TRUE(pads_init());
    int index = vpad_attach_stick(nullptr, 2, 4, 0);
    ASSERT_GE(index, 0);
    pads_update();
    PadDeviceInfo info;
    ASSERT_TRUE(pads_device_info(index, &info));
    EXPECT_FALSE(info.is_xinput);
    char guid[64];
    // The GUID is looked up by device index, so it has to be read before the stick is detached.
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    SDL_JoystickDetachVirtual(index);
    pads_shutdown();

    // SDL's mapping format is GUID, name, then target:source pairs, where b2 is raw button 2 and
    // a0 raw axis 0. The second stick is attached with the same arguments, so that its GUID
    // matches this one.
    std::string mapping = std::string(guid) + ",Mapped Stick,a:b2,b:b3,start:b0,leftx:a0,lefty:a1,";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    // The variable is read at startup, hence the full shutdown and second init around the change.
    ASSERT_TRUE(pads_init());
    index = vpad_attach_stick(nullptr, 2, 4, 0);
    ASSERT_GE(index, 0);
    pads_update();
    ASSERT_TRUE(pads_device_info(index, &info));
    EXPECT_TRUE(info.is_xinput);

    SDL_Joystick* j = vpad_open(index);
    ASSERT_NE(j, nullptr);
    // Raw button 2 is mapped to A and raw button 0 to Start. Without the mapping, SDL's own
    // numbering would make 2 the X button and 0 the A button, so the expected bits show that the
    // mapping is in effect.
    SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(j, 1, -32768);
    pads_update();
    PadXInputState st;
    EXPECT_TRUE(pads_xinput_get_state(0, &st));
    EXPECT_EQ(st.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START);
    // Raw axis 1 is mapped to left Y, and full up is flipped and limited to 32767 as for any
    // XInput pad.
    EXPECT_EQ(st.sThumbLY, 32767);

    vpad_detach_all();
    pads_shutdown();
    // A variable that was set but empty is put back as empty, and one that was absent is removed
    // again.
    if (old) setenv("SDL_GAMECONTROLLERCONFIG", saved.c_str(), 1);
    else unsetenv("SDL_GAMECONTROLLERCONFIG");
}

}  // namespace
