// The game window and its event pump, on SDL's offscreen video driver (the X
// server's view is in window_x11_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "platform/keys.h"
#include "platform/window.h"

namespace {

// SDL scancodes used below (USB usage ids).
constexpr int SCANCODE_UNKNOWN = 0;
constexpr int SCANCODE_A = 4;
constexpr int SCANCODE_F4 = 61;

void collect(const WindowEvent& event, void* user) { static_cast<std::vector<WindowEvent>*>(user)->push_back(event); }

std::vector<WindowEvent> pump_all() {
    std::vector<WindowEvent> events;
    window_pump(collect, &events);
    return events;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        keys_clear_all();
        ASSERT_TRUE(window_init());
        ASSERT_TRUE(window_create("Ve-Torisa / ver 1.6.6.1", 0, 0, 640, 480));
        window_show();
        pump_all();  // whatever SDL says about the new window itself
    }
    void TearDown() override {
        window_quit();
        keys_clear_all();
    }
};

TEST_F(WindowTest, CreatesTheClientAreaWithTheCaption) {
    EXPECT_TRUE(window_exists());
    EXPECT_STREQ(window_caption(), "Ve-Torisa / ver 1.6.6.1");
    int w = 0, h = 0;
    window_client_size(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    window_set_caption("other");
    EXPECT_STREQ(window_caption(), "other");
    // One window only: a second creation is refused, the first stays.
    EXPECT_FALSE(window_create("second", 0, 0, 320, 240));
    EXPECT_STREQ(window_caption(), "other");
}

TEST_F(WindowTest, QuitAndRecreateStartClean) {
    window_quit();
    EXPECT_FALSE(window_exists());
    EXPECT_STREQ(window_caption(), "");
    EXPECT_EQ(window_pump(collect, nullptr), 0);
    ASSERT_TRUE(window_init());
    ASSERT_TRUE(window_create("again", 0, 0, 640, 480));
    EXPECT_STREQ(window_caption(), "again");
}

struct PumpCase {
    const char* name;
    void (*push)();
    std::vector<WindowEventKind> expected;
    int vk;         // of the first event, when it is a key event
    int key_state;  // keys_state('A') afterwards, -1 when not checked
};

const PumpCase pump_cases[] = {
    {"close button", [] { window_push_window_event(WindowEventKind::close); }, {WindowEventKind::close}, 0, -1},
    {"quit request", [] { window_post_close(); }, {WindowEventKind::close}, 0, -1},
    {"alt+f4 closes instead of a key", [] { window_push_key(SCANCODE_F4, true, true); }, {WindowEventKind::close}, 0, -1},
    {"f4 alone is a key", [] { window_push_key(SCANCODE_F4, true, false); }, {WindowEventKind::key_down}, VK_F1 + 3, -1},
    {"minimise", [] { window_push_window_event(WindowEventKind::minimise); }, {WindowEventKind::minimise}, 0, -1},
    {"restore", [] { window_push_window_event(WindowEventKind::restore); }, {WindowEventKind::restore}, 0, -1},
    {"focus gained", [] { window_push_window_event(WindowEventKind::activate); }, {WindowEventKind::activate}, 0, -1},
    {"focus lost", [] { window_push_window_event(WindowEventKind::deactivate); }, {WindowEventKind::deactivate}, 0, -1},
    {"key down", [] { window_push_key(SCANCODE_A, true, false); }, {WindowEventKind::key_down}, 'A', 0x80},
    {"key down then up",
     [] {
         window_push_key(SCANCODE_A, true, false);
         window_push_key(SCANCODE_A, false, false);
     },
     {WindowEventKind::key_down, WindowEventKind::key_up}, 'A', 0},
    {"key without a virtual key", [] { window_push_key(SCANCODE_UNKNOWN, true, false); }, {}, 0, 0},
    {"mouse move", [] { window_push_mouse_move(12, 34); }, {WindowEventKind::mouse_move}, 0, -1},
};

TEST_F(WindowTest, PumpTurnsSdlEventsIntoWindowCases) {
    for (const PumpCase& c : pump_cases) {
        SCOPED_TRACE(c.name);
        keys_clear_all();
        c.push();
        const std::vector<WindowEvent> events = pump_all();
        ASSERT_EQ(events.size(), c.expected.size());
        for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].kind, c.expected[i]) << "event " << i;
        if (!events.empty() && (events[0].kind == WindowEventKind::key_down || events[0].kind == WindowEventKind::key_up)) {
            EXPECT_EQ(events[0].vk, c.vk);
        }
        if (!events.empty() && events[0].kind == WindowEventKind::mouse_move) {
            EXPECT_EQ(events[0].x, 12);
            EXPECT_EQ(events[0].y, 34);
        }
        if (c.key_state >= 0) {
            EXPECT_EQ(keys_state('A'), c.key_state);
        }
    }
}

// The thread's rests so far (voluntary context switches).
long rests_of_this_thread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The wait for events rests between its looks (SDL's own wait looks every
// millisecond on this driver, keeping a core busy), and a wake-up or an event
// queued by another thread ends it at once.
TEST_F(WindowTest, AWaitRestsAndEndsOnAWakeUpOrAnEvent) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    std::vector<WindowEvent> events;
    const long before = rests_of_this_thread();
    Clock::time_point start = Clock::now();
    EXPECT_EQ(window_wait_pump(collect, &events, 500), 0);
    EXPECT_GE(Clock::now() - start, 490ms);
    EXPECT_LT(rests_of_this_thread() - before, 100) << "a look every millisecond rests 500 times";

    struct Case {
        const char* name;
        void (*from_another_thread)();
        size_t events;
    };
    const Case cases[] = {
        {"wake-up", [] { window_wake(); }, 0},
        {"key", [] { window_push_key(SCANCODE_A, true, false); }, 1},
        {"quit request", [] { window_post_close(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        std::thread other([&c] {
            std::this_thread::sleep_for(50ms);
            c.from_another_thread();
        });
        start = Clock::now();
        EXPECT_EQ(window_wait_pump(collect, &events, 5000), int(c.events));
        EXPECT_LT(Clock::now() - start, 1s);
        other.join();
        EXPECT_EQ(events.size(), c.events);
    }
}

// The game reads the keys once a frame; on a slow machine (a few frames a
// second) a tap goes down and up between two reads. Each case is a series of
// steps: 'v' the key goes down and '^' up (an SDL event the window's pump
// takes, as the window thread does), 'D' and 'U' a read by the game that must
// see the key down or up, every other code up. Nothing a player does between
// two reads may be lost.
struct TapCase {
    const char* name;
    const char* steps;
};
const TapCase tap_cases[] = {
    {"tap within a frame: down for one read, up at the next", "v^DUU"},
    {"tap spanning a read", "vD^UU"},
    {"hold over several reads", "vDDD^UU"},
    {"a down on a key already down (auto-repeat) changes nothing", "vDvDvD^U"},
    {"release and press again within a frame, then held: up for one read, then down", "vD^vUDD^U"},
    {"release, press and release again within a frame: up, then the new press, then up", "vD^v^UDU"},
    {"two taps within one frame make one press", "v^v^DU"},
    {"a press read and released, then a tap within the next frame", "vD^Uv^DU"},
};

struct TapKey {
    const char* name;
    int scancode;
    std::vector<int> vks;  // the codes the key sets
};

TEST_F(WindowTest, AKeyChangeBetweenTwoReadsIsNotLost) {
    const TapKey keys[] = {
        {"Z", 29, {'Z'}},
        {"X", 27, {'X'}},
        {"Return", 40, {VK_RETURN}},
        {"Escape", 41, {VK_ESCAPE}},
        {"Up", 82, {VK_UP}},
        {"left Shift (and the generic Shift)", 225, {VK_LSHIFT, VK_SHIFT}},
        {"JP ro key", 135, {VK_OEM_102}},
    };
    for (const TapKey& key : keys) {
        for (const TapCase& c : tap_cases) {
            SCOPED_TRACE(std::string(key.name) + ": " + c.name);
            keys_clear_all();
            int read = 0;
            for (const char* step = c.steps; *step != '\0'; ++step) {
                if (*step == 'v' || *step == '^') {
                    window_push_key(key.scancode, *step == 'v', false);
                    ASSERT_EQ(pump_all().size(), 1u);
                    continue;
                }
                uint8_t snapshot[256];
                keys_snapshot(snapshot);
                ++read;
                for (int vk = 0; vk < 256; ++vk) {
                    const bool is_key = std::find(key.vks.begin(), key.vks.end(), vk) != key.vks.end();
                    EXPECT_EQ(snapshot[vk], is_key && *step == 'D' ? 0x80 : 0) << "read " << read << ", code " << vk;
                }
            }
        }
    }
}

TEST_F(WindowTest, PumpWithoutEventsReturnsAtOnce) {
    EXPECT_EQ(window_pump(collect, nullptr), 0);
}

}  // namespace
