#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/keys.h"

namespace {

// The keyboard as start-up and the window's activation leave it.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        key_reset();
        keys_clear_all();
        key_init();
        key_bank_enabled[0].store(1);
    }
    void TearDown() override
    {
        key_reset();
        keys_clear_all();
    }

    // Frames 0..n-1 of holding `key` (pressed at frame 0) in which the test passes.
    static std::vector<int> hold_frames(int key, int frames, int mode)
    {
        std::vector<int> hits;
        keys_set_vk_state(key, true);
        for (int f = 0; f < frames; f++) {
            key_poll();
            if (key_test(0, key, mode))
                hits.push_back(f);
        }
        keys_set_vk_state(key, false);
        return hits;
    }
};

TEST_F(KeyboardTest, RepeatPulseFiresOnThePressThirtyOneFramesLaterThenEveryFour)
{
    EXPECT_EQ(hold_frames('Z', 40, KEY_REPEAT), (std::vector<int>{0, 31, 35, 39}));
    key_poll();  // released
    EXPECT_EQ(hold_frames('Z', 40, KEY_PRESSED), (std::vector<int>{0}));
    key_poll();
    EXPECT_EQ(hold_frames('Z', 5, KEY_HELD), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(KeyboardTest, PressAndReleaseFrames)
{
    // Pressed for one frame: frame 0 pressed, frame 1 released, frame 2 nothing.
    const bool down[] = {true, false, false};
    struct { int held, pressed, released; } const want[] = {{1, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    for (int f = 0; f < 3; f++) {
        keys_set_vk_state(VK_SPACE, down[f]);
        key_poll();
        EXPECT_EQ(key_test(0, VK_SPACE, KEY_HELD), want[f].held) << f;
        EXPECT_EQ(key_test(0, VK_SPACE, KEY_PRESSED), want[f].pressed) << f;
        EXPECT_EQ(key_test(0, VK_SPACE, KEY_RELEASED), want[f].released) << f;
        EXPECT_EQ(key_test(0, VK_SPACE, 4), 0) << "not a mode";
    }
}

// Codes the key list names more than once behave as every other key.
TEST_F(KeyboardTest, CodesListedTwiceReadAsJustPressed)
{
    for (int key : {int(VK_OEM_102), int(VK_NUMPAD5), int(VK_NUMPAD7)}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(hold_frames(key, 36, KEY_PRESSED), (std::vector<int>{0}));
        key_poll();
        EXPECT_EQ(key_test(0, key, KEY_RELEASED), 1);
        EXPECT_EQ(hold_frames(key, 36, KEY_REPEAT), (std::vector<int>{0, 31, 35}));
        key_poll();
    }
}

TEST_F(KeyboardTest, KeysOutsideTheListAndBadArgumentsReadZero)
{
    // Kana, code 1 and 0xFF are not polled.
    for (int key : {int(VK_KANA), 1, 0xFF, int(VK_LSHIFT), int(VK_SHIFT)})
        keys_set_vk_state(key, true);
    key_poll();
    for (int mode = 0; mode < 4; mode++) {
        EXPECT_EQ(key_test(0, VK_KANA, mode), 0);
        EXPECT_EQ(key_test(0, 1, mode), 0);
        EXPECT_EQ(key_test(0, 0xFF, mode), 0);
        EXPECT_EQ(key_test(0, VK_SHIFT, mode), 0);
    }
    EXPECT_EQ(key_test(0, VK_LSHIFT, KEY_PRESSED), 1);  // listed
    for (int bank : {-1, 4})
        EXPECT_EQ(key_test(bank, VK_LSHIFT, KEY_HELD), 0);
    for (int key : {-1, 256})
        EXPECT_EQ(key_test(0, key, KEY_HELD), 0);
}

TEST_F(KeyboardTest, InactiveWindowLeavesKeysUnpolled)
{
    keys_set_vk_state('A', true);
    keys_set_vk_state('B', true);
    key_poll();
    // Deactivation: keyboard input and bank 0 off.
    key_input_enabled.store(0);
    key_bank_enabled[0].store(0);
    KeyStateTable before = key_state_table;
    keys_set_vk_state('B', false);
    keys_set_vk_state('C', true);
    for (int f = 0; f < 10; f++) {
        key_poll();
        for (int mode = 0; mode < 4; mode++)
            EXPECT_EQ(key_test(0, 'A', mode), 0);
    }
    EXPECT_EQ(std::memcmp(&before, &key_state_table, sizeof before), 0);

    // Activation: each key compares with the state it had before.
    key_input_enabled.store(1);
    key_bank_enabled[0].store(1);
    key_poll();
    EXPECT_EQ(key_test(0, 'A', KEY_HELD), 1);
    EXPECT_EQ(key_test(0, 'A', KEY_PRESSED), 0);
    EXPECT_EQ(key_test(0, 'B', KEY_RELEASED), 1);
    EXPECT_EQ(key_test(0, 'C', KEY_PRESSED), 1);
}

TEST_F(KeyboardTest, OnlySwitchedOnBanksArePolled)
{
    key_bank_enabled[2].store(1);
    keys_set_vk_state('Q', true);
    key_poll();
    EXPECT_EQ(key_test(0, 'Q', KEY_PRESSED), 1);
    EXPECT_EQ(key_test(1, 'Q', KEY_HELD), 0);
    EXPECT_EQ(key_test(2, 'Q', KEY_PRESSED), 1);
    EXPECT_EQ(key_test(3, 'Q', KEY_HELD), 0);
}

TEST_F(KeyboardTest, InitRunsOnce)
{
    key_reset();
    key_bank_enabled[1].store(1);
    key_init();
    EXPECT_EQ(key_input_enabled.load(), 1);
    EXPECT_EQ(key_bank_enabled[1].load(), 0);
    // Later calls leave the switches as the window set them.
    key_bank_enabled[0].store(1);
    key_input_enabled.store(0);
    key_init();
    EXPECT_EQ(key_bank_enabled[0].load(), 1);
    EXPECT_EQ(key_input_enabled.load(), 0);
}

}  // namespace
