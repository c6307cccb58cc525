// The game window on a real X server. ./test.sh runs these cases under an Xvfb
// of their own (scripts/with-xvfb.sh); they skip only where no X server could
// start. A second X connection plays the part of the user: it finds the window,
// gives and takes the focus, presses keys through XTEST and closes the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "platform/gpu.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "support/x_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The driver the run was started with, before any fixture chose one.
const std::string started_driver = [] {
    const char* d = std::getenv("SDL_VIDEODRIVER");
    return std::string(d ? d : "");
}();

// Why these cases cannot run here, or "" when an X display is at hand.
std::string no_x_display() {
    if (const char* why = std::getenv("VT_NO_X_SERVER")) return std::string("no X server could start: ") + why;
    if (std::getenv("DISPLAY") == nullptr) return "no X server: DISPLAY is not set (./test.sh starts an Xvfb)";
    if (!(started_driver.empty() || started_driver == "x11"))
        return "SDL_VIDEODRIVER is " + started_driver + ", not x11";
    return "";
}

// A shown game window on the X server, and a second connection to it.
class WindowX11Test : public ::testing::Test {
protected:
    static constexpr const char* caption = "x11 window";
    XClient user;
    XWindow window = 0;

    void SetUp() override {
        const std::string why = no_x_display();
        if (!why.empty()) GTEST_SKIP() << why;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        keys_clear_all();
        ASSERT_TRUE(window_init());
        ASSERT_TRUE(window_create(caption, 0, 0, 640, 480));
        window_show();  // returns once the server has mapped it
        ASSERT_TRUE(user.connect(true)) << "a second connection to " << std::getenv("DISPLAY") << " with XTEST";
        window = user.window_named(caption);
        ASSERT_NE(window, 0u);
    }
    void TearDown() override {
        window_quit();
        keys_clear_all();
        setenv("SDL_VIDEODRIVER", started_driver.empty() ? "offscreen" : started_driver.c_str(), 1);
    }
};

// An X server without a window manager (a bare Xvfb) grants no full screen of
// its own: a window that went full screen while hidden, as at start-up, stayed
// at its size in the screen's corner while the game drew for the whole screen.
TEST_F(WindowX11Test, FullScreenCoversTheScreenWithoutAWindowManager) {
    int width = 0, height = 0;
    window_desktop_size(width, height);
    ASSERT_GT(width, 640) << "the X screen must be larger than the game's window";
    ASSERT_GT(height, 480);
    struct Case {
        const char* name;
        bool (*go_full)(int width, int height);
    } cases[] = {
        {"desktop", [](int, int) { return window_set_fullscreen_desktop(); }},
        {"display mode", [](int w, int h) { return window_set_fullscreen_mode(w, h, 0); }},
    };
    unsigned x_width = 0, x_height = 0;
    // Pumps until the X server gives the window the size, for half a second at most.
    const auto settle_at = [&](unsigned w, unsigned h) {
        for (int i = 0; i < 50 && (x_width != w || x_height != h); i++) {
            window_pump(nullptr, nullptr);
            std::this_thread::sleep_for(10ms);
            if (!user.size_of(window, x_width, x_height)) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_hide();
        window_set_windowed(640, 480);
        EXPECT_TRUE(c.go_full(width, height));
        window_show();
        x_width = x_height = 0;
        ASSERT_TRUE(settle_at(unsigned(width), unsigned(height)));
        EXPECT_EQ(x_width, unsigned(width));
        EXPECT_EQ(x_height, unsigned(height));
        window_set_windowed(640, 480);
        ASSERT_TRUE(settle_at(640, 480));
        EXPECT_EQ(x_width, 640u) << "and back in a window";
        EXPECT_EQ(x_height, 480u);
    }
}

// Keys pressed on the keyboard between two of the game's reads, through the X
// server: 'v' Z goes down and '^' up (XTEST, taken by the window's pump before
// the next read), 'D' and 'U' a read by the game that must see Z down or up.
TEST_F(WindowX11Test, AKeyChangeBetweenTwoReadsIsNotLost) {
    struct Case {
        const char* name;
        const char* steps;
    } const cases[] = {
        {"tap within a frame", "v^DUU"},
        {"tap spanning a read", "vD^UU"},
        {"hold over several reads", "vDDD^UU"},
        {"release and press again within a frame", "vD^vUDD^U"},
        {"release, press and release again within a frame", "vD^v^UDU"},
    };
    const unsigned key_z = user.keycode_of(user.display, X_KEYSYM_Z);
    ASSERT_NE(key_z, 0u);
    user.set_focus(user.display, window, X_REVERT_TO_PARENT, X_CURRENT_TIME);
    user.sync(user.display, 0);
    int key_events = 0;
    const auto count_keys = [](const WindowEvent& event, void* n) {
        if (event.kind == WindowEventKind::key_down || event.kind == WindowEventKind::key_up) ++*static_cast<int*>(n);
    };
    // Until the window has taken every key sent (a second at most).
    const auto pump_keys = [&](int sent) {
        const Clock::time_point start = Clock::now();
        while (key_events < sent && Clock::now() - start < 1s) window_wait_pump(count_keys, &key_events, 10);
        return key_events == sent;
    };
    window_wait_pump(nullptr, nullptr, 50);  // the focus
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys_clear_all();
        key_events = 0;
        int sent = 0, read = 0;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            if (*step == 'v' || *step == '^') {
                user.fake_key(user.display, key_z, *step == 'v' ? 1 : 0, 0);
                user.sync(user.display, 0);
                ++sent;
                // A release and a press of the same key within 2 ms read as the
                // server's auto-repeat to SDL; no finger is that quick.
                std::this_thread::sleep_for(5ms);
                continue;
            }
            ASSERT_TRUE(pump_keys(sent)) << key_events << " of " << sent << " key events reached the window";
            uint8_t snapshot[256];
            keys_snapshot(snapshot);
            ++read;
            EXPECT_EQ(snapshot['Z'], *step == 'D' ? 0x80 : 0) << "read " << read;
        }
    }
}

// Which GL context the render thread draws with: its own, on an X connection
// of its own, or SDL's on the window's connection, which it falls back to where
// its own cannot be made.
enum class DrawnOn { own_connection, sdl_context };
void PrintTo(DrawnOn on, std::ostream* out) {
    *out << (on == DrawnOn::own_connection ? "its own connection" : "SDL's context");
}

// The gl executor drawing into the window as the game does: a frame every
// 16 ms from a thread of its own (the game thread's part), each cleared to
// FRAME_COLOUR and presented.
class WindowX11DrawnTest : public WindowX11Test, public ::testing::WithParamInterface<DrawnOn> {
protected:
    static constexpr uint32_t FRAME_COLOUR = 0x336699;
    std::atomic<bool> drawing{false};
    std::atomic<int> frames{0};
    std::thread game;

    void SetUp() override {
        WindowX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gpu_gl_use_sdl_context(GetParam() == DrawnOn::sdl_context);
        ASSERT_TRUE(gpu_start_gl(true)) << "no OpenGL 3.3 context on the X window";
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        drawing = true;
        game = std::thread([this] {
            while (drawing.load()) {
                gpu_begin_scene();
                gpu_clear(GPU_CLEAR_TARGET, 0xFF000000u | FRAME_COLOUR);
                gpu_end_scene();
                gpu_present();
                frames++;
                std::this_thread::sleep_for(16ms);
            }
        });
        // The first frames are up before anything is measured (slow under a
        // sanitizer on a busy machine: the first one compiles the shaders).
        for (int i = 0; i < 2000 && frames.load() < 3; i++) std::this_thread::sleep_for(5ms);
        ASSERT_GE(frames.load(), 3);
    }
    void TearDown() override {
        drawing = false;
        if (game.joinable()) game.join();
        gpu_shutdown();
        gpu_gl_use_sdl_context(false);
        WindowX11Test::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Context, WindowX11DrawnTest, ::testing::Values(DrawnOn::own_connection, DrawnOn::sdl_context),
                         [](const ::testing::TestParamInfo<DrawnOn>& info) {
                             return info.param == DrawnOn::own_connection ? "OwnConnection" : "SdlContext";
                         });

// The thread's rests so far (voluntary context switches).
long rests_of_this_thread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The render thread talks to the X server for every frame it shows. A window
// thread waiting on the connection that carries the replies woke for each, 60
// times a second and more, and a reply read by the render thread could carry
// the window's events into Xlib's queue, where that wait does not see them.
// Whichever context draws, over a connection of its own or over the window's
// (SDL's context), the window thread rests through the frames, and the frames
// still reach the window.
TEST_P(WindowX11DrawnTest, TheWindowThreadRestsWhileFramesAreShown) {
    window_pump(nullptr, nullptr);
    const int frames_before = frames.load();
    const long rests_before = rests_of_this_thread();
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < 1s) window_wait_pump(nullptr, nullptr, 250);
    const long rests = rests_of_this_thread() - rests_before;
    const int shown = frames.load() - frames_before;
    std::printf("window thread: %ld rests in 1 s while %d frames were shown\n", rests, shown);
    EXPECT_GE(shown, 20);
    EXPECT_LE(rests, 10) << shown << " frames shown meanwhile; a wait of 250 ms ends 4 times a second";
    EXPECT_EQ(user.pixel_at(window, 320, 240), FRAME_COLOUR) << "the frames reach the window";
}

// What the window thread saw, written by it and read by the user's thread: per
// kind of event, how many and when the last came (with its key).
struct Arrivals {
    static constexpr int kinds = int(WindowEventKind::mouse_move) + 1;
    std::array<std::atomic<uint32_t>, kinds> count{};
    std::array<std::atomic<int64_t>, kinds> at_ns{};
    std::array<std::atomic<int32_t>, kinds> vk{};
    std::atomic<bool> key_state_agreed{true};

    static void record(const WindowEvent& event, void* user) {
        Arrivals& a = *static_cast<Arrivals*>(user);
        const int k = int(event.kind);
        // The key state is already set when the pump reports the key.
        if (event.kind == WindowEventKind::key_down && (keys_state(event.vk) & 0x80) == 0) a.key_state_agreed = false;
        if (event.kind == WindowEventKind::key_up && (keys_state(event.vk) & 0x80) != 0) a.key_state_agreed = false;
        a.vk[k].store(event.vk);
        a.at_ns[k].store(Clock::now().time_since_epoch().count());
        a.count[k].fetch_add(1);
    }
};

// How late one kind of action reached the window thread, over a series.
struct Latencies {
    std::array<double, 64> ms{};
    int seen = 0;
    int lost = 0;
    int wrong_key = 0;

    void add(double m) { ms[size_t(seen++)] = m; }
    double median() {
        if (seen == 0) return 0;
        std::sort(ms.begin(), ms.begin() + seen);
        return seen % 2 ? ms[size_t(seen / 2)] : (ms[size_t(seen / 2 - 1)] + ms[size_t(seen / 2)]) / 2;
    }
    double mean() const {
        double sum = 0;
        for (int i = 0; i < seen; i++) sum += ms[size_t(i)];
        return seen > 0 ? sum / seen : 0;
    }
    double max() const { return seen > 0 ? *std::max_element(ms.begin(), ms.begin() + seen) : 0; }
};

// How soon each kind of action must arrive: the median and the slowest of a
// series. SDL answers a change of focus by asking the X server for the
// keyboard's state, a round trip that waits while the server takes a frame from
// the render thread, so focus and close get more room than keys; a wait that
// ends on a 10 ms look still misses it (medians of 4 to 8 ms).
struct ActionKind {
    const char* name;
    WindowEventKind kind;
    int times;
    double median_ms, max_ms;
};
constexpr ActionKind action_kinds[] = {
    {"key press", WindowEventKind::key_down, 40, 1.0, 4.0},
    {"key release", WindowEventKind::key_up, 40, 1.0, 4.0},
    {"focus lost", WindowEventKind::deactivate, 9, 2.0, 8.0},
    {"focus gained", WindowEventKind::activate, 9, 2.0, 8.0},
    {"close", WindowEventKind::close, 9, 2.0, 8.0},
};
using Series = std::array<Latencies, std::size(action_kinds)>;

// Plays the series as a user would, from a second connection, while this thread
// waits and pumps as the message loop does at the title (250 ms at a time).
// Each action is timed from the moment the server has it (XSync returned) to
// the window thread's report of it; a report may come first.
Series play_series(XClient& x, XWindow window, bool& key_state_agreed) {
    Series results{};
    Arrivals arrivals;
    std::atomic<bool> done{false};
    std::thread user_thread([&] {
        const unsigned key_z = x.keycode_of(x.display, X_KEYSYM_Z);
        const unsigned key_x = x.keycode_of(x.display, X_KEYSYM_X);
        auto act = [&](size_t which, auto&& send) {
            const size_t kind = size_t(action_kinds[which].kind);
            const uint32_t before = arrivals.count[kind].load();
            send();
            x.sync(x.display, 0);
            const Clock::time_point sent = Clock::now();
            while (arrivals.count[kind].load() == before && Clock::now() - sent < 1s)
                std::this_thread::sleep_for(50us);
            if (arrivals.count[kind].load() == before) {
                results[which].lost++;
                return;
            }
            results[which].add(double(arrivals.at_ns[kind].load() - sent.time_since_epoch().count()) / 1e6);
            // The window thread goes back to its wait before the next action.
            std::this_thread::sleep_for(3ms);
        };
        x.set_focus(x.display, window, X_REVERT_TO_PARENT, X_CURRENT_TIME);
        x.sync(x.display, 0);
        std::this_thread::sleep_for(50ms);
        for (int i = 0; i < action_kinds[0].times; i++) {
            // Two keys in turn, so that a report of the wrong one shows.
            const unsigned code = i % 2 ? key_x : key_z;
            const int vk = i % 2 ? 'X' : 'Z';
            act(0, [&] { x.fake_key(x.display, code, 1, 0); });
            if (arrivals.vk[size_t(WindowEventKind::key_down)].load() != vk) results[0].wrong_key++;
            act(1, [&] { x.fake_key(x.display, code, 0, 0); });
            if (arrivals.vk[size_t(WindowEventKind::key_up)].load() != vk) results[1].wrong_key++;
        }
        for (int i = 0; i < action_kinds[2].times; i++) {
            act(2, [&] { x.set_focus(x.display, X_NONE, X_REVERT_TO_PARENT, X_CURRENT_TIME); });
            act(3, [&] { x.set_focus(x.display, window, X_REVERT_TO_PARENT, X_CURRENT_TIME); });
        }
        for (int i = 0; i < action_kinds[4].times; i++) act(4, [&] { x.send_close(window); });
        done = true;
        window_wake();
    });
    while (!done.load()) window_wait_pump(Arrivals::record, &arrivals, 250);
    user_thread.join();
    key_state_agreed = arrivals.key_state_agreed.load();
    return results;
}

// A key pressed on the keyboard is in the engine's key state (and handed to the
// window procedure) within a millisecond of the X server taking it, not at the
// window thread's next look: the game samples the keys once a frame, and a press
// seen late slips to the next one. Releases, the focus and the close button
// likewise, while the render thread shows frames. None may be lost; for keys the
// median stays within 1 ms and the slowest within 4 ms. A busy machine can hold the X
// server or the window thread back for a few milliseconds, so a series that
// misses only on time is played again, up to five series in all: a wait that
// ends on a timer misses every median, and events that reach Xlib's queue
// behind the wait's back arrive tens of milliseconds late in every series.
TEST_P(WindowX11DrawnTest, InputReachesTheWindowThreadAtOnce) {
    constexpr int SERIES = 5;
    bool passed = false;
    for (int attempt = 1; attempt <= SERIES && !passed; attempt++) {
        bool key_state_agreed = true;
        Series series = play_series(user, window, key_state_agreed);
        bool sound = key_state_agreed, quick = true;
        std::printf("series %d:\n", attempt);
        for (size_t i = 0; i < std::size(action_kinds); i++) {
            Latencies& r = series[i];
            const double median = r.median();
            std::printf("  %-13s seen %2d/%2d  median %6.3f ms  mean %6.3f ms  max %6.3f ms\n", action_kinds[i].name,
                        r.seen, action_kinds[i].times, median, r.mean(), r.max());
            sound = sound && r.lost == 0 && r.wrong_key == 0;
            quick = quick && median <= action_kinds[i].median_ms && r.max() <= action_kinds[i].max_ms;
        }
        passed = sound && quick;
        if (sound && !quick && attempt < SERIES) continue;
        EXPECT_TRUE(key_state_agreed) << "the key state must be set before the key is reported";
        for (size_t i = 0; i < std::size(action_kinds); i++) {
            Latencies& r = series[i];
            SCOPED_TRACE(action_kinds[i].name);
            EXPECT_EQ(r.lost, 0);
            EXPECT_EQ(r.wrong_key, 0);
            EXPECT_LE(r.median(), action_kinds[i].median_ms) << "in each of " << attempt << " series";
            EXPECT_LE(r.max(), action_kinds[i].max_ms) << "in each of " << attempt << " series";
        }
        break;
    }
}

}  // namespace
