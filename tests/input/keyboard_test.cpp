#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "platform/window.h"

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

// The game on a slow machine (10 frames a second), played through the window:
// this thread is the window thread, pumping SDL's events into the key state; a
// game thread polls the keyboard once a frame; a player taps Z for 40 ms in the
// middle of a frame, between two polls, then holds it for four frames. Every tap
// must read as one press and one release, and the hold as one long press.
class KeyboardThroughWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        key_reset();
        keys_clear_all();
        ASSERT_TRUE(window_init());
        ASSERT_TRUE(window_create("keys", 0, 0, 320, 240));
        window_pump(nullptr, nullptr);
        key_init();
        key_bank_enabled[0].store(1);
    }
    void TearDown() override
    {
        window_quit();
        key_reset();
        keys_clear_all();
    }
};

TEST_F(KeyboardThroughWindowTest, TapsShorterThanAFrameAreEachSeenOnce)
{
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    constexpr auto FRAME = 100ms;
    constexpr auto TAP = 40ms;
    constexpr int TAPS = 5;
    constexpr int SCANCODE_Z = 29;

    // Written by the game thread.
    std::atomic<int> polls{0}, presses{0}, releases{0}, longest_hold{0};
    std::atomic<bool> game_stop{false}, player_done{false};
    // Written by the player: the polls made while the key was held.
    std::atomic<int> polls_held{0};
    std::thread game([&] {
        int hold = 0;
        while (!game_stop.load()) {
            const Clock::time_point start = Clock::now();
            key_poll();
            if (key_test(0, 'Z', KEY_PRESSED))
                presses.fetch_add(1);
            if (key_test(0, 'Z', KEY_RELEASED))
                releases.fetch_add(1);
            hold = key_test(0, 'Z', KEY_HELD) ? hold + 1 : 0;
            if (hold > longest_hold.load())
                longest_hold.store(hold);
            polls.fetch_add(1);
            std::this_thread::sleep_until(start + FRAME);
        }
    });
    std::thread player([&] {
        // Until the game has polled `n` more times, then a quarter of a frame on.
        auto after_polls = [&](int n) {
            const int target = polls.load() + n;
            while (polls.load() < target)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(FRAME / 4);
        };
        // Until the window thread has put the key in the key state.
        auto until_state = [](bool down) {
            while (bool(keys_state('Z') & 0x80) != down)
                std::this_thread::sleep_for(100us);
        };
        for (int i = 0; i < TAPS; i++) {
            after_polls(2);  // the last tap read down, then up
            window_push_key(SCANCODE_Z, true, false);
            until_state(true);
            std::this_thread::sleep_for(TAP);
            window_push_key(SCANCODE_Z, false, false);
            until_state(false);
        }
        after_polls(2);
        window_push_key(SCANCODE_Z, true, false);
        until_state(true);
        const int held_from = polls.load();
        std::this_thread::sleep_for(4 * FRAME);
        polls_held.store(polls.load() - held_from);
        window_push_key(SCANCODE_Z, false, false);
        until_state(false);
        after_polls(2);
        player_done.store(true);
        window_wake();
    });
    while (!player_done.load())
        window_wait_pump(nullptr, nullptr, 250);
    player.join();
    game_stop.store(true);
    game.join();

    std::printf("%d polls: %d presses, %d releases for %d taps and a hold; held through %d polls, read held in %d\n",
                polls.load(), presses.load(), releases.load(), TAPS, polls_held.load(), longest_hold.load());
    EXPECT_EQ(presses.load(), TAPS + 1);
    EXPECT_EQ(releases.load(), TAPS + 1);
    EXPECT_GE(longest_hold.load(), polls_held.load()) << "a hold reads held at every poll it spans";
}

}  // namespace
