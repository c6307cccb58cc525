/*
 * Steps rumble tasks through whole frames of a running game and checks three things side by side:
 * whether the task still lives, the shared state (the flag in flag_words, rumble_slots,
 * rumble_count) and the motor values that reach a virtual pad. The fixture's helper creates the
 * task, frame_step drives it, and the virtual pad logs what it is sent. On the XInput pad a stop
 * changes the shared state first and reaches the log with a later poll, so the tests step one more
 * frame before they look for zeros. The state is global, so the fixture resets it after each test.
 */
#include "input/rumble.h"

#include <gtest/gtest.h>

#include "core/task.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "support/frame_stepper.h"
#include "support/virtual_pads.h"
#include "world/flags.h"

namespace {

// Compared exactly with the XInput pad's log while a rumble plays; the DInput test expects 65535
// on both motors instead.
const std::pair<uint16_t, uint16_t> MOTORS_ON{32000, 19500};
const std::pair<uint16_t, uint16_t> MOTORS_OFF{0, 0};

// A running game with an XInput pad in use (its rumble logged) and the default bindings.
class RumbleTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        world_set_default_action_map();
        action_bindings_init();
        pad_state_init();
        pad_input_enabled.store(1);
        // The virtual pad writes to log through this pointer, so it has to be detached before the
        // fixture is destroyed; TearDown does that first.
        pad = vpad_open(vpad_attach_gamepad(&log));
        ASSERT_NE(pad, nullptr);
        vpad_rest_triggers(pad);
        // The press makes the pad the current device at the next frame, as the assertion below
        // confirms. The button stays down, so a test that wants another device has to release it
        // first.
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        frame_step();
        ASSERT_EQ(input_device_kind.load(), INPUT_KIND_XINPUT);
        // Drops what setup sent, so that motors() answers from the test's own calls.
        log.calls.clear();
    }
    void TearDown() override
    {
        vpad_detach_all();
        pad_reset();
        rumble_reset();
        bindings_reset();
        RuntimeTest::TearDown();
    }

    // The arguments go on the task stack before the create call, the frame count last.
    // rumble_create has run when this returns: the tests see the flag and the slot change before
    // any frame is stepped.
    static Task* rumble(int frames)
    {
        task_push_int(0);
        task_push_int(frames);
        return task_create(3, rumble_create);
    }
    // The active flag alone would also hold for another task running in the same record, so the
    // serial noted at creation must match too.
    bool alive(Task* task, uint32_t serial) const { return task->active && task->serial == serial; }
    // The last pair sent counts; an empty log means nothing was sent since setup, which reads as
    // off.
    std::pair<uint16_t, uint16_t> motors() const
    {
        return log.calls.empty() ? MOTORS_OFF : log.calls.back();
    }

    RumbleLog log;
    SDL_Joystick* pad = nullptr;
};

TEST_F(RumbleTest, VibratesForItsLengthThenStops)
{
    Task* task = rumble(30);
    ASSERT_NE(task, nullptr);
    uint32_t serial = task->serial;
    EXPECT_EQ(flag_words[0] & FW0_RUMBLE, FW0_RUMBLE);
    EXPECT_EQ(rumble_count, 1);
    EXPECT_EQ(rumble_slots[0], task);

    // One update short of the length of 30, so the task, the flag and the motors must all still be
    // on.
    frame_step(29);
    EXPECT_TRUE(alive(task, serial));
    EXPECT_EQ(motors(), MOTORS_ON);
    frame_step();  // the 30th update ends it
    EXPECT_FALSE(alive(task, serial));
    EXPECT_EQ(flag_words[0] & FW0_RUMBLE, 0u);
    EXPECT_EQ(rumble_count, 0);
    EXPECT_EQ(rumble_slots[0], nullptr);
    frame_step();  // the next poll sends the stop
    EXPECT_EQ(motors(), MOTORS_OFF);
}

TEST_F(RumbleTest, SecondRumbleWhileOnePlaysEndsWithoutEffect)
{
    Task* first = rumble(10);
    uint32_t first_serial = first->serial;
    frame_step();
    Task* second = rumble(5);
    uint32_t second_serial = second->serial;
    EXPECT_EQ(rumble_count, 1);
    // The second rumble was refused at creation and holds no slot, so its end has nothing to give
    // back and must leave the first one's flag alone.
    EXPECT_EQ(rumble_slots[1], nullptr);
    frame_step();
    EXPECT_FALSE(alive(second, second_serial));
    EXPECT_TRUE(alive(first, first_serial));
    EXPECT_EQ(flag_words[0] & FW0_RUMBLE, FW0_RUMBLE);
    EXPECT_EQ(rumble_count, 1);
    EXPECT_EQ(motors(), MOTORS_ON);
}

TEST_F(RumbleTest, KeyboardCurrentSendsNothing)
{
    // Released and stepped once, so that no held button brings the pad back as the current device
    // after the store below.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    frame_step();
    input_device_kind.store(INPUT_KIND_KEYBOARD);
    log.calls.clear();
    Task* task = rumble(30);
    uint32_t serial = task->serial;
    EXPECT_EQ(flag_words[0] & FW0_RUMBLE, 0u);
    frame_step();
    EXPECT_FALSE(alive(task, serial));
    for (const auto& call : log.calls)
        EXPECT_EQ(call, MOTORS_OFF);
    EXPECT_EQ(rumble_count, 0);
    EXPECT_EQ(rumble_slots[0], nullptr);
}

// A rumble that took a slot without starting the vibration (the keyboard was
// current, or vibration was switched off and on again meanwhile) ends at its next
// update and leaves the rumble that plays alone.
TEST_F(RumbleTest, ARumbleThatDoesNotVibrateNeverStopsOneThatDoes)
{
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    frame_step();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*before_second)();  // between the first rumble and the second
        bool keyboard_first;
    };
    const Case cases[] = {
        {"made with the keyboard current", [] { input_device_kind.store(INPUT_KIND_XINPUT); }, true},
        {"switched off and on again",
         [] {
             // Disabling clears the option and the flag but leaves the first task in place until
             // its next update; setting the option again lets the second rumble start beside it.
             rumble_disable();
             input_options |= INPUT_OPTION_VIBRATION;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.keyboard_first)
            input_device_kind.store(INPUT_KIND_KEYBOARD);
        // A length of 3, yet it must be gone after one update, which shows that it did not end by
        // its length. The five further frames pass the point where that length would have run out.
        Task* first = rumble(3);
        const uint32_t first_serial = first->serial;
        c.before_second();
        Task* second = rumble(30);
        const uint32_t second_serial = second->serial;
        EXPECT_EQ(flag_words[0] & FW0_RUMBLE, FW0_RUMBLE);
        frame_step();
        EXPECT_FALSE(alive(first, first_serial)) << "ended at its first update";
        frame_step(5);
        EXPECT_TRUE(alive(second, second_serial));
        EXPECT_EQ(flag_words[0] & FW0_RUMBLE, FW0_RUMBLE);
        EXPECT_EQ(motors(), MOTORS_ON);
        EXPECT_EQ(rumble_count, 1);
        // Destroying the task clears the flag and the count at once, without a frame, and leaves
        // the state empty for the next case.
        task_kill_with_destroy(second);
        EXPECT_EQ(flag_words[0] & FW0_RUMBLE, 0u);
        EXPECT_EQ(rumble_count, 0);
        frame_step();
        EXPECT_EQ(motors(), MOTORS_OFF);
    }
}

TEST_F(RumbleTest, DisablingStopsAtOnceAndEndsTheTask)
{
    Task* task = rumble(30);
    uint32_t serial = task->serial;
    frame_step(2);
    EXPECT_EQ(motors(), MOTORS_ON);
    rumble_disable();
    EXPECT_EQ(input_options & INPUT_OPTION_VIBRATION, 0);
    EXPECT_EQ(flag_words[0] & FW0_RUMBLE, 0u);
    // The pending motor value is zeroed inside rumble_disable itself; the pad hears of it at the
    // next frame.
    EXPECT_EQ(xinput_vibration.left, 0);
    EXPECT_FALSE(rumble_is_enabled());
    frame_step();
    EXPECT_FALSE(alive(task, serial));
    EXPECT_EQ(motors(), MOTORS_OFF);

    // Vibration off: a new rumble does nothing.
    rumble(30);
    frame_step();
    EXPECT_EQ(motors(), MOTORS_OFF);
    EXPECT_EQ(rumble_count, 0);
}

TEST_F(RumbleTest, AllSlotsTakenRunsWithoutEffect)
{
    Task dummy{};
    for (Task*& slot : rumble_slots)
        slot = &dummy;
    Task* task = rumble(30);
    uint32_t serial = task->serial;
    EXPECT_EQ(task->work[0], 0);
    EXPECT_EQ(flag_words[0] & FW0_RUMBLE, 0u);
    frame_step();
    EXPECT_FALSE(alive(task, serial));
    EXPECT_EQ(rumble_count, 0);
    // The slots point at the local dummy, so they are emptied before it goes out of scope.
    rumble_reset();
}

TEST_F(RumbleTest, ForceFeedbackOfTheDInputPad)
{
    vpad_detach_all();
    RumbleLog stick_log;
    SDL_Joystick* stick = vpad_open(vpad_attach_stick(&stick_log));
    SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
    frame_step(2);
    ASSERT_EQ(input_device_kind.load(), INPUT_KIND_DINPUT);
    ASSERT_EQ(pads_present, PADS_DINPUT);

    Task* task = rumble(3);
    uint32_t serial = task->serial;
    // Unlike the XInput pad, this one is sent its values during creation, before any frame, and
    // its stop is logged in the same frame that ends the task.
    ASSERT_FALSE(stick_log.calls.empty());
    EXPECT_EQ(stick_log.calls.back(), std::make_pair(uint16_t(65535), uint16_t(65535)));
    frame_step(3);
    EXPECT_FALSE(alive(task, serial));
    EXPECT_EQ(stick_log.calls.back(), MOTORS_OFF);
}

}  // namespace
