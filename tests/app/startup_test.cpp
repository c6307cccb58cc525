#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/boot_loading.h"
#include "app/config.h"
#include "app/frame.h"
#include "app/game.h"
#include "app/service.h"
#include "app/startup.h"
#include "audio/bgm.h"
#include "core/drawq.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/settings.h"
#include "core/subslot.h"
#include "core/system.h"
#include "core/task.h"
#include "core/window_words.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/window.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/stereo.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "screens/data_fault.h"
#include "screens/title.h"
#include "support/temp_dirs.h"
#include "support/thread_names.h"
#include "world/objects.h"
#include "world/scriptdata.h"
#include "world/wipe.h"

namespace {

// Ends the test program when a test outlives its time: a hung thread must not
// hang the whole run.
struct Watchdog {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread thread;

    explicit Watchdog(int seconds)
    {
        thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; })) {
                std::fprintf(stderr, "startup test: no end after %d s, a thread hangs\n", seconds);
                std::abort();
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        cv.notify_all();
        thread.join();
    }
};

// The bound only stops a hung test: a loaded machine (sanitizers, tests in
// parallel) can take many seconds to boot.
constexpr int PATIENCE_MS = 120000;

// Waits in real time for pred, up to ms milliseconds.
template <typename Pred>
bool wait_until(Pred pred, int ms = PATIENCE_MS)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Every module start-up and the threads touch, back to its start-up state.
void modules_reset()
{
    svc_reset();
    game_reset();
    frame_reset();
    boot_loading_reset();
    data_fault_reset();
    cfg_list_reset();
    cfg_reset();
    key_reset();
    pad_reset();
    bgm_reset();
    datafile_reset();
    text_reset();
    wipe_reset();
    objects_reset();
    sysfont_reset();
    gx_compose_reset();
    gx_stereo_reset();
    gx_device_reset();
    gx_reset();
    tex_reset();
    drawq_reset();
    task_reset_for_tests();
    math_reset();
    heap_reset_all();
    system_flags.store(0);
}

struct StartupTest : ::testing::Test {
    TempUserDir user;
    TempDataDir data;

    void SetUp() override
    {
        clock_reset();
        gpu_shutdown();
        gpu_start_recording();
        app_reset();
        modules_reset();
    }
    void TearDown() override
    {
        app_reset();
        modules_reset();
        clock_reset();
        gpu_shutdown();
    }

    void write_config(const std::string& text)
    {
        ASSERT_TRUE(files_make_user_dirs());
        std::string path;
        files_user_path("config.ini", path);
        ASSERT_TRUE(temp_write_file(path, text.data(), text.size()));
    }
};

// The locale variables, restored afterwards.
struct LocaleEnv {
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3] = {};
    LocaleEnv()
    {
        for (int i = 0; i < 3; i++) {
            const char* v = std::getenv(names[i]);
            had[i] = v != nullptr;
            if (v)
                saved[i] = v;
            unsetenv(names[i]);
        }
    }
    ~LocaleEnv()
    {
        for (int i = 0; i < 3; i++) {
            if (had[i])
                setenv(names[i], saved[i].c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }
};

// ---- settings at start-up ----

struct LocaleCase {
    const char* lc_all;
    const char* lang;
    int32_t language;
};

class FirstStartTest : public StartupTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(FirstStartTest, SetsTheDefaultsWithTheLanguageOfTheLocale)
{
    LocaleEnv env;
    if (GetParam().lc_all)
        setenv("LC_ALL", GetParam().lc_all, 1);
    if (GetParam().lang)
        setenv("LANG", GetParam().lang, 1);

    ASSERT_TRUE(app_init_settings_and_device());
    EXPECT_EQ(cfg_get("Language"), GetParam().language);
    // The defaults, in the order the file is written.
    EXPECT_EQ(cfg_file_text(), "#Ve-Torisa for Windows\r\n\r\nSound=0\r\nGraphics=0\r\nLanguage=" +
                                   std::to_string(GetParam().language) +
                                   "\r\nMask=1\r\nFilter=0\r\nFullScreen=0\r\nResolution=9999\r\nWinSize=0\r\n"
                                   "ExMenu=0\r\nStereo=0\r\nDepth=3\r\n");
    EXPECT_EQ(cfg_dirty, 1);  // so the file is created at exit
    EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
    EXPECT_EQ(gx_depth_step, 3);
}

INSTANTIATE_TEST_SUITE_P(Locales, FirstStartTest,
                         ::testing::Values(LocaleCase{nullptr, "ja_JP.UTF-8", 1}, LocaleCase{nullptr, "en_GB.UTF-8", 0},
                                           LocaleCase{nullptr, nullptr, 0}, LocaleCase{"ja_JP", "en_US", 1},
                                           LocaleCase{"C", "ja_JP", 0}));

// What atomic writes interrupted by a crash left anywhere in the user folder goes
// at start-up: beside the settings, the slots and the best records of every pack;
// a file of another copy of the game that still runs stays.
TEST_F(StartupTest, TemporariesLeftByAnEndedWriterAreRemovedFromEveryUserFolder)
{
    ASSERT_TRUE(files_make_user_dirs());
    pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const std::string stale = ".vt-tmp-" + std::to_string(ended) + "-1";
    const std::string live = ".vt-tmp-" + std::to_string(getpid()) + "-1";
    std::string top;
    ASSERT_TRUE(files_user_path("", top));
    for (const char* sub : {"", "/save", "/record", "/record/pack1", "/record/pack2"}) {
        ASSERT_TRUE(temp_make_folders(top + sub));
        ASSERT_TRUE(temp_write_file(top + sub + "/" + stale, "torn", 4));
    }
    ASSERT_TRUE(temp_write_file(top + "/record/pack1/" + live, "being written", 13));
    ASSERT_TRUE(temp_write_file(top + "/record/pack1/record.sav", "rec", 3));

    ASSERT_TRUE(app_init_settings_and_device());
    for (const char* sub : {"", "/save", "/record", "/record/pack1", "/record/pack2"})
        EXPECT_FALSE(files_exists((top + sub + "/" + stale).c_str())) << "in " << (*sub ? sub : "the top");
    EXPECT_EQ(temp_list(top + "/record/pack1"), (std::vector<std::string>{live, "record.sav"}));
}

struct TakeOverCase {
    const char* file;
    int32_t stereo_setting;  // "Stereo" in the list after start-up
    uint8_t filter;
    uint8_t depth_step;
    uint8_t extra_menu;
    uint8_t full_screen;
};

class SettingsTakeOverTest : public StartupTest, public ::testing::WithParamInterface<TakeOverCase> {};

TEST_P(SettingsTakeOverTest, ReadsTheFileIntoTheProgram)
{
    const TakeOverCase& c = GetParam();
    write_config(c.file);
    ASSERT_TRUE(app_init_settings_and_device());
    EXPECT_EQ(cfg_get("Stereo"), c.stereo_setting) << c.file;
    EXPECT_EQ(gx_filter, c.filter) << c.file;
    EXPECT_EQ(gx_depth_step, c.depth_step) << c.file;
    EXPECT_EQ(cfg_extra_menu, c.extra_menu) << c.file;
    EXPECT_EQ(fullscreen.load(), c.full_screen) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTakeOverTest,
    ::testing::Values(
        // Without the extra menu the two-eye output is switched off.
        TakeOverCase{"ExMenu=0\nStereo=2\n", 0, 0, 0, 0, 0},
        TakeOverCase{"ExMenu=1\nStereo=2\n", 2, 0, 0, 1, 0},
        TakeOverCase{"Stereo=1\n", 0, 0, 0, 0, 0},  // ExMenu missing reads 0
        // Negative values still pick one of the choices.
        TakeOverCase{"Filter=-1\nDepth=-2\nExMenu=-1\nStereo=1\n", 1, 2, 4, 1, 0},
        TakeOverCase{"Filter=4\nDepth=9\n", 0, 1, 3, 0, 0},
        TakeOverCase{"FullScreen=5\n", 0, 0, 0, 0, 1}));

TEST(SettingIndexTest, OutOfRangeIndexesPickTheFirstEntry)
{
    struct Case {
        int32_t value;
        uint16_t count;
        uint16_t index;
    };
    const Case cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 0}, {-3, 3, 0}, {-1, 0, 0}, {70000, 3, 0}, {1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(game_setting_index(c.value, c.count), c.index) << c.value << " of " << c.count;
}

// ---- the window procedure ----

TEST_F(StartupTest, WindowProcedureFollowsFocusAndKeys)
{
    struct Step {
        WindowEventKind kind;
        uint8_t active;
        uint8_t keys_on;  // key_input_enabled and bank 0
        int32_t device_kind;
    };
    input_device_kind.store(1);
    const Step steps[] = {
        {WindowEventKind::activate, 1, 1, 1},
        {WindowEventKind::key_down, 1, 1, 4},  // a key makes the keyboard the device
        {WindowEventKind::minimise, 0, 1, 4},
        {WindowEventKind::deactivate, 0, 0, 4},
        {WindowEventKind::activate, 1, 1, 4},  // activation leaves the device kind
    };
    for (const Step& s : steps) {
        WindowEvent e{};
        e.kind = s.kind;
        app_wnd_proc(e);
        EXPECT_EQ(window_active.load(), s.active) << int(s.kind);
        EXPECT_EQ(key_input_enabled.load(), s.keys_on) << int(s.kind);
        EXPECT_EQ(key_bank_enabled[0].load(), s.keys_on) << int(s.kind);
        EXPECT_EQ(pad_input_enabled.load(), s.keys_on) << int(s.kind);
        EXPECT_EQ(input_device_kind.load(), s.device_kind) << int(s.kind);
    }

    // With the keyboard off a key changes nothing.
    app_input_deactivate();
    input_device_kind.store(1);
    WindowEvent key{};
    key.kind = WindowEventKind::key_up;
    app_wnd_proc(key);
    EXPECT_EQ(input_device_kind.load(), 1);
    EXPECT_EQ(key_bank_enabled[0].load(), 0);

    WindowEvent close{};
    close.kind = WindowEventKind::close;
    app_wnd_proc(close);
    EXPECT_EQ(app_quit_posted.load(), 1);
    EXPECT_FALSE(app_message_loop_turn());
}

// A thread that answers the window thread's hand-shake as the game thread does at
// the top of its frames, and notes whether device work ever ran outside one.
struct HandshakeAnswerer {
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread thread;
    HandshakeAnswerer()
    {
        game_state.store(GAME_STATE_RUNNING);
        thread = std::thread([this] {
            while (!stop.load()) {
                if (window_handshake.load() == WINDOW_HANDSHAKE_ASKED) {
                    answered++;
                    window_handshake.store(WINDOW_HANDSHAKE_ANSWERED);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~HandshakeAnswerer()
    {
        stop.store(true);
        thread.join();
    }
};

TEST_F(StartupTest, FullScreenActivationRecreatesOrPollsTheDevice)
{
    Watchdog dog(60);
    main_heap = heap_create(8u * 1024 * 1024);
    ASSERT_TRUE(app_init_settings_and_device());
    fullscreen.store(1);
    window_loop_started.store(1);
    WindowEvent e{};
    e.kind = WindowEventKind::activate;

    // The device was not lost: recreate it.
    app_wnd_proc(e);
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_RECREATE);
    EXPECT_EQ(device_recovery_pending.load(), DEVICE_RECOVERY_NONE);

    // It was lost: the window procedure only notes it; the release and the poll
    // are device work, done by the message loop inside the hand-shake.
    window_request.store(WINDOW_REQUEST_NONE);
    device_lost.store(1);
    gpu_recording_clear();
    app_wnd_proc(e);
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_NONE);
    EXPECT_EQ(device_recovery_pending.load(), DEVICE_RECOVERY_RELEASE_FIRST);
    EXPECT_EQ(device_lost.load(), 1);
    EXPECT_TRUE(gpu_recorded_commands().empty()) << "no device call outside the hand-shake";

    // Outside the running state the work waits.
    game_state.store(GAME_STATE_LOADED);
    EXPECT_TRUE(app_message_loop_turn());
    EXPECT_EQ(device_lost.load(), 1);

    HandshakeAnswerer game;
    EXPECT_TRUE(app_message_loop_turn());
    EXPECT_EQ(game.answered.load(), 1);
    EXPECT_EQ(device_lost.load(), 0);
    EXPECT_EQ(device_recovery_pending.load(), DEVICE_RECOVERY_NONE);
    EXPECT_EQ(window_handshake.load(), WINDOW_HANDSHAKE_IDLE);
}

TEST_F(StartupTest, WindowStyleAskedByTheGateIsAppliedByTheWindowThread)
{
    Watchdog dog(60);
    main_heap = heap_create(8u * 1024 * 1024);
    ASSERT_TRUE(app_init_settings_and_device());
    device_state.store(3);
    EXPECT_FALSE(game_device_gate());
    EXPECT_EQ(device_state.load(), 3) << "the game thread makes no window call";
    EXPECT_EQ(window_style_pending.load(), 1);

    HandshakeAnswerer game;
    EXPECT_TRUE(app_message_loop_turn());
    EXPECT_EQ(game.answered.load(), 1);
    EXPECT_EQ(window_style_pending.load(), 0);
    EXPECT_EQ(device_state.load(), GX_DEVICE_READY);
}

// ---- window requests and the hand-shake ----

TEST_F(StartupTest, RequestsWaitForTheRunningStateAndASecondOneIsDropped)
{
    Watchdog dog(60);
    main_heap = heap_create(8u * 1024 * 1024);
    ASSERT_TRUE(task_system_init());
    ASSERT_TRUE(drawq_init());
    ASSERT_TRUE(app_init_settings_and_device());
    game_running.store(1);

    app_post_window_request(WINDOW_REQUEST_RECREATE);
    app_post_window_request(WINDOW_REQUEST_TOGGLE_FULLSCREEN);
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_RECREATE);

    for (int32_t state : {0, 2, 3, 5, 6, 7, 8}) {
        game_state.store(state);
        EXPECT_TRUE(app_message_loop_turn());
        EXPECT_EQ(window_request.load(), WINDOW_REQUEST_RECREATE) << state;
        EXPECT_EQ(window_handshake.load(), WINDOW_HANDSHAKE_IDLE) << state;
    }

    // In the running state the game thread answers the hand-shake at the top of a
    // frame and idles while the window thread recreates the device.
    game_state.store(GAME_STATE_RUNNING);
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread game([&] {
        while (!stop.load()) {
            if (window_handshake.load() == WINDOW_HANDSHAKE_ASKED)
                answered++;
            game_frame_turn();
        }
    });
    gpu_recording_clear();
    EXPECT_TRUE(app_message_loop_turn());
    stop.store(true);
    game.join();

    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_NONE);
    EXPECT_EQ(window_handshake.load(), WINDOW_HANDSHAKE_IDLE);
    bool reset = false;
    for (const GpuRecordedCommand& c : gpu_recorded_commands())
        reset |= c.op == GpuOp::reset_device;
    EXPECT_TRUE(reset);
    EXPECT_EQ(device_state.load() & (GX_DEVICE_USABLE | GX_DEVICE_STYLED), GX_DEVICE_USABLE | GX_DEVICE_STYLED);
}

// ---- the boot loading screen ----

struct BootLoadingTest : StartupTest {
    void SetUp() override
    {
        StartupTest::SetUp();
        clock_use_fake(true);
        clock_fake_set(5000);
        main_heap = heap_create(8u * 1024 * 1024);
        ASSERT_TRUE(task_system_init());
        task_run_first = 0;
        task_run_end = 26;
        ASSERT_EQ(gx_init_device(), GPU_OK);
        game_state.store(GAME_STATE_START);
    }

    // Service-thread ticks 3 ms apart until the animation has stepped n times or
    // the tick removed itself; returns the steps made.
    int run_steps(int n, int* last_result = nullptr)
    {
        int steps = 0;
        for (int ticks = 0; ticks < n * 6 + 12 && steps < n; ticks++) {
            uint32_t before = boot_loading_last_step;
            int r = svc_boot_loading_tick(boot_loading_pool);
            if (boot_loading_last_step != before)
                steps++;
            if (last_result)
                *last_result = r;
            if (r == 0)
                break;
            clock_fake_advance(3);
        }
        return steps;
    }

    // Vertices of the last quad batch drawn.
    uint32_t last_batch_vertices()
    {
        uint32_t n = 0;
        for (const GpuRecordedCommand& c : gpu_recorded_commands())
            if (c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive)
                if (c.c == 40 || c.c == 32)
                    n = c.c;
        return n;
    }

    SubSlot* slot() { return &boot_loading_pool->slots[0]; }
};

TEST_F(BootLoadingTest, HoldsUntilTheDataAreLoadedThenBlinksFadesAndStartsTheGame)
{
    game_boot_loading_start();
    EXPECT_EQ(game_state.load(), GAME_STATE_LOADING);
    ASSERT_NE(boot_loading_pool, nullptr);
    ASSERT_NE(loading_picture_sprite, nullptr);

    // While loading: rise 30, a pause of 21 steps, the bar of 40, the cross-fade of 51.
    EXPECT_EQ(run_steps(10), 10);
    EXPECT_EQ(slot()->vars[BOOT_VAR_RISE].i, 10);
    EXPECT_EQ(last_batch_vertices(), 40u);
    EXPECT_EQ(run_steps(140), 140);
    EXPECT_EQ(slot()->vars[BOOT_VAR_PHASE].i, 4);
    EXPECT_EQ(slot()->vars[BOOT_VAR_CROSS_FADE].i, 255);
    EXPECT_EQ(slot()->vars[BOOT_VAR_BAR].i, 40);
    EXPECT_EQ(slot()->t.i, 0);  // held: the data are not loaded
    EXPECT_EQ(last_batch_vertices(), 32u);
    EXPECT_EQ(gx_comp_colour.alpha, 255);

    // Loaded: three blinks, 51 fading steps, 11 more, then the game runs.
    game_state.store(GAME_STATE_LOADED);
    int result = 1;
    EXPECT_EQ(run_steps(1000, &result), 73);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(game_state.load(), GAME_STATE_RUNNING);
    EXPECT_EQ(gx_comp_colour.alpha, 0);
    EXPECT_EQ(boot_loading_pool, nullptr);
    EXPECT_EQ(loading_picture_sprite, nullptr);
    ASSERT_GE(task_list_heads[0], 0);
    EXPECT_EQ(task_pool[task_list_heads[0]].create_fn, title_startup_check_create);
}

// The window thread's quit can land after the tick saw state 3 and before the
// hand-over sets 4: the quit keeps its state and no start-up check task is left
// for a scheduler the game thread now takes over.
TEST_F(BootLoadingTest, HandOverAfterAQuitLeavesNoTask)
{
    game_boot_loading_start();
    game_state.store(GAME_STATE_QUIT);
    int16_t used = task_used_count;
    boot_loading_hand_over(boot_loading_pool);
    EXPECT_EQ(game_state.load(), GAME_STATE_QUIT);
    EXPECT_EQ(task_used_count, used);
    EXPECT_EQ(task_list_heads[0], -1);
    EXPECT_EQ(boot_loading_pool, nullptr);
    EXPECT_EQ(boot_loading_handing_over.load(), 0);
}

// A data tree that cannot start a game hands over to the box that says why.
TEST_F(BootLoadingTest, ADataTreeThatCannotStartAGameHandsOverToItsBox)
{
    game_boot_loading_start();
    data_fault_found.store(1);
    game_state.store(GAME_STATE_LOADED);
    boot_loading_hand_over(boot_loading_pool);
    data_fault_found.store(0);
    EXPECT_EQ(game_state.load(), GAME_STATE_RUNNING);
    ASSERT_GE(task_list_heads[0], 0);
    EXPECT_EQ(task_pool[task_list_heads[0]].create_fn, data_fault_create);
}

TEST_F(BootLoadingTest, TickStepsOnlyWhileLoadingAndNotStopped)
{
    game_boot_loading_start();
    struct Case {
        const char* label;
        int32_t state;
        uint32_t flags;
        int result;  // 0: the tick removes itself
    };
    const Case cases[] = {
        {"loading", GAME_STATE_LOADING, 0, 1},
        {"quit requested", GAME_STATE_QUIT, 0, 1},
        {"running", GAME_STATE_RUNNING, 0, 1},
        {"halted", GAME_STATE_LOADING, SYSF_HALTED, 0},
        {"stopping before the data", GAME_STATE_LOADING, SYSF_STOPPING, 0},
        {"stopping after the data", GAME_STATE_LOADED, SYSF_STOPPING | SYSF_DATA_LOADED, 1},
    };
    for (const Case& c : cases) {
        game_state.store(c.state);
        system_flags.store(c.flags);
        clock_fake_advance(20);
        uint32_t before = boot_loading_last_step;
        EXPECT_EQ(svc_boot_loading_tick(boot_loading_pool), c.result) << c.label;
        bool stepped = boot_loading_last_step != before;
        EXPECT_EQ(stepped, c.state == GAME_STATE_LOADING && c.flags == 0) << c.label;
    }
}

// ---- the threads ----

// The window system ends the process with exit() when its display goes away, while
// the game's threads still run: the process must end with that status, not abort.
TEST(ThreadExitTest, ExitWhileTheServiceThreadRunsEndsNormally)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        svc_start(nullptr, SVC_DEFAULT_PERIOD_MS, [](void*) { return 1; }, nullptr);
        clock_sleep_ms(20);
        std::exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 3);
    }
}

// With no callback to run the service loop rests instead of turning every 3 ms;
// a callback installed meanwhile still runs at once, and a stop ends the rest.
TEST(ServiceThreadTest, RestsWithNothingToRunAndWakesForACallback)
{
    using namespace std::chrono_literals;
    clock_reset();
    svc_reset();
    ASSERT_TRUE(svc_start(nullptr, SVC_DEFAULT_PERIOD_MS, nullptr, nullptr));
    std::this_thread::sleep_for(50ms);
    const long before = thread_rests("service");
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(thread_rests("service") - before, 20) << "a 3 ms loop rests about 160 times in 500 ms";

    static std::atomic<int> calls{0};
    calls = 0;
    const auto installed = std::chrono::steady_clock::now();
    svc_set_loop_callback([](void*) { return ++calls < 3 ? 1 : 0; }, nullptr);
    while (calls < 3 && std::chrono::steady_clock::now() - installed < 2s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(calls.load(), 3) << "run each turn until it removes itself";
    EXPECT_EQ(svc_loop_fn.load(), nullptr);

    const auto stopping = std::chrono::steady_clock::now();
    svc_reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s) << "a resting loop still stops at once";
    EXPECT_EQ(svc_alive.load(), 0);
}

// Records every value game_state takes, as seen by a fast poll.
struct StateWatcher {
    std::vector<int32_t> seen;
    std::atomic<bool> stop{false};
    std::thread thread;
    StateWatcher()
    {
        seen.push_back(game_state.load());
        thread = std::thread([this] {
            while (!stop.load()) {
                int32_t s = game_state.load();
                if (s != seen.back())
                    seen.push_back(s);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    std::vector<int32_t> finish()
    {
        stop.store(true);
        thread.join();
        return seen;
    }
};

// Every state seen came in this order; a short-lived one may have been missed by
// the poll on a busy machine.
bool seen_in_order(const std::vector<int32_t>& seen, const std::vector<int32_t>& order)
{
    size_t k = 0;
    for (int32_t s : seen) {
        while (k < order.size() && order[k] != s)
            k++;
        if (k == order.size())
            return false;
        k++;
    }
    return true;
}

bool contains(const std::vector<int32_t>& seen, int32_t state)
{
    for (int32_t s : seen)
        if (s == state)
            return true;
    return false;
}

const char* const written_defaults =
    "#Ve-Torisa for Windows\r\n\r\nSound=0\r\nGraphics=0\r\nLanguage=0\r\nMask=0\r\nFilter=0\r\nFullScreen=0\r\n"
    "Resolution=0\r\nWinSize=0\r\nExMenu=0\r\nStereo=0\r\nDepth=3\r\n";

TEST_F(StartupTest, ClosingWhileLoadingStillQuitsThroughFiveAndSixAndWritesTheSettings)
{
    Watchdog dog(60);
    LocaleEnv env;
    ASSERT_TRUE(app_init_settings_and_device());
    StateWatcher watcher;
    ASSERT_TRUE(app_start_game_thread());
    // The close arrives while the loading screen is being put up.
    app_shutdown();
    std::vector<int32_t> seen = watcher.finish();

    EXPECT_EQ(seen, (std::vector<int32_t>{0, 5, 6}));
    EXPECT_EQ(game_running.load(), 0);
    EXPECT_TRUE(system_flag(SYSF_DATA_LOADED));  // the data were still loaded
    EXPECT_EQ(svc_alive.load(), 0);
    // No picture and no mode were selected: the values in use are written.
    EXPECT_EQ(temp_user_file_text("config.ini"), written_defaults);
}

TEST_F(StartupTest, AltF4EndsTheProgramThroughTheWindowProcedure)
{
    Watchdog dog(60);
    LocaleEnv env;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::atomic<int> status{-1};
    std::thread window_thread([&] { status.store(app_win_main()); });
    ASSERT_TRUE(wait_until([] { return game_state.load() >= GAME_STATE_LOADING; }));
    window_push_key(61, true, true);  // SDL's scancode of F4, with Alt held
    window_thread.join();

    EXPECT_EQ(status.load(), 0);
    EXPECT_EQ(app_quit_posted.load(), 1);
    EXPECT_EQ(game_running.load(), 0);
    EXPECT_EQ(temp_user_file_text("config.ini"), written_defaults);
}

// The title's quit asks the window thread to destroy the window, every frame
// until it does: the program then ends as a closed window ends it.
TEST_F(StartupTest, TheWindowRequestToDestroyEndsTheProgramAsClosingDoes)
{
    Watchdog dog(60);
    LocaleEnv env;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::atomic<int> status{-1};
    std::thread window_thread([&] { status.store(app_win_main()); });
    ASSERT_TRUE(wait_until([] { return game_state.load() == GAME_STATE_RUNNING && game_running.load() == 1; }));
    app_post_window_request(WINDOW_REQUEST_DESTROY);
    window_thread.join();

    EXPECT_EQ(status.load(), 0);
    EXPECT_EQ(game_running.load(), 0);
    EXPECT_EQ(temp_user_file_text("config.ini"), written_defaults);
}

// An X server of the test's own, on a free display, which the test may kill.
struct OwnXServer {
    pid_t pid = -1;
    std::string display;  // ":N"
    std::string why_not;  // why none started

    // Its messages go to log.
    bool start(const std::string& log)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            why_not = "no pipe";
            return false;
        }
        pid = fork();
        if (pid == 0) {
            // Xvfb writes the display's number to descriptor 3 once it takes connections.
            dup2(fds[1], 3);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number and its newline come in two writes: the server ends when
        // the second finds the pipe closed.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (pid > 0 && number.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0 &&
               read(fds[0], &c, 1) == 1)
            number += c;
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            why_not = "Xvfb did not start within 10 s (is it installed? scripts/setup.sh installs it)";
            return false;
        }
        display = ":" + std::to_string(std::atoi(number.c_str()));
        return true;
    }
    void kill_now()
    {
        if (pid <= 0)
            return;
        // Its clients' connections break as with any end of the server, and it
        // takes its socket with it.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~OwnXServer() { kill_now(); }
};

enum class DrawnOn { own_connection, sdl_context };
void PrintTo(DrawnOn on, std::ostream* out)
{
    *out << (on == DrawnOn::own_connection ? "its own connection" : "SDL's context");
}

// The game's side of the case below runs in a fresh process of this program
// that runs the case alone: a forked copy would carry the libraries' state of
// the cases run before it (libepoxy's, bound to the offscreen driver's EGL).
// It finds the descriptor to say "running" on, and the user folder to write
// into, in these variables.
constexpr const char* X_LOST_GAME = "VT_TEST_X_LOST_GAME";
constexpr const char* X_LOST_HOME = "VT_TEST_X_LOST_HOME";

class XServerLostTest : public StartupTest, public ::testing::WithParamInterface<DrawnOn> {
protected:
    // Plays on the X server of DISPLAY, says so once the game runs its frames
    // ("r") and once app_win_main has returned ("e"), and ends the process as
    // the program's main ends it.
    [[noreturn]] void play(int ready)
    {
        setenv("XDG_DATA_HOME", std::getenv(X_LOST_HOME), 1);
        gpu_shutdown();
        gpu_gl_use_sdl_context(GetParam() == DrawnOn::sdl_context);
        std::atomic<bool> ended{false};
        std::thread tell([&] {
            const auto running = [] { return game_state.load() == GAME_STATE_RUNNING && game_running.load() == 1; };
            if (wait_until([&] { return ended.load() || running(); }) && !ended.load()) {
                clock_sleep_ms(300);
                if (write(ready, "r", 1) != 1)
                    std::fprintf(stderr, "test: no word to the test\n");
            }
        });
        const int status = app_win_main();
        ended = true;
        tell.join();
        if (write(ready, "e", 1) != 1)
            std::fprintf(stderr, "test: no word to the test\n");
        std::filesystem::remove_all(data.dir.path);
        std::filesystem::remove_all(user.dir.path);
        std::exit(status);
    }
};

// The X server going away under a running game (killed, a remote display lost):
// Xlib's own handler ended the process with exit() from the window thread while
// the render thread drew, and exit()'s destructors ran under it (a double free
// in the render thread). The game ends as a close ends it instead: the settings
// written, one line that says why, a failure status, out of app_win_main's own
// return, nothing for a sanitizer to report; whichever context the render
// thread draws with.
TEST_P(XServerLostTest, EndsTheGameAsACloseDoes)
{
    if (const char* ready = std::getenv(X_LOST_GAME))
        play(std::atoi(ready));
    LocaleEnv env;
    TempDir logs("vt-xlost");
    const std::string err_path = logs.at("stderr");
    OwnXServer x;
    if (!x.start(logs.at("xvfb")))
        GTEST_SKIP() << "no X server could start: " << x.why_not;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);

    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        close(ready[0]);
        dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        dup2(open("/dev/null", O_WRONLY), 1);
        setenv(X_LOST_GAME, std::to_string(ready[1]).c_str(), 1);
        setenv(X_LOST_HOME, std::getenv("XDG_DATA_HOME"), 1);
        setenv("DISPLAY", x.display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        execl("/proc/self/exe", "test_app", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Watchdog dog(180);
    close(ready[1]);
    pollfd running{ready[0], POLLIN, 0};
    char word = 0;
    const bool ran = poll(&running, 1, PATIENCE_MS) > 0 && read(ready[0], &word, 1) == 1 && word == 'r';
    if (ran)
        x.kill_now();
    int status = 0;
    const bool ended = wait_until([&] { return waitpid(game, &status, WNOHANG) == game; }, 60000);
    if (!ended) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
    }
    // Whatever the game said after "running", now that its end of the pipe is closed.
    std::string said;
    while (read(ready[0], &word, 1) == 1)
        said += word;
    close(ready[0]);
    std::vector<uint8_t> bytes;
    temp_read_file(err_path, bytes);
    const std::string err(bytes.begin(), bytes.end());
    temp_read_file(logs.at("xvfb"), bytes);
    ASSERT_TRUE(ran) << "the game did not run on the X server " << x.display << ":\n"
                     << err << "the server said:\n" << std::string(bytes.begin(), bytes.end());
    ASSERT_TRUE(ended) << "the game did not end after the X server went:\n" << err;

    const std::string line = "ve-torisa: the connection to the X server was lost; the game has ended\n";
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << err;
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << err;
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said once:\n" << err;
    for (const char* report : {"Sanitizer", "runtime error", "X connection to"})
        EXPECT_EQ(err.find(report), std::string::npos) << err;
    EXPECT_EQ(temp_user_file_text("config.ini").rfind("#Ve-Torisa for Windows", 0), 0u) << "the settings are written";
    // Not by an exit() from inside Xlib on a connection that was spoken to after
    // the loss (SDL's own closing of its connections), under the running threads.
    EXPECT_EQ(said, "e") << "app_win_main returned\n" << err;
}

INSTANTIATE_TEST_SUITE_P(Context, XServerLostTest, ::testing::Values(DrawnOn::own_connection, DrawnOn::sdl_context),
                         [](const ::testing::TestParamInfo<DrawnOn>& info) {
                             return info.param == DrawnOn::own_connection ? "OwnConnection" : "SdlContext";
                         });

TEST_F(StartupTest, ClosingDuringARestartStillEnds)
{
    Watchdog dog(60);
    ASSERT_TRUE(app_init_settings_and_device());
    ASSERT_TRUE(app_start_game_thread());
    ASSERT_TRUE(wait_until([] { return game_state.load() == GAME_STATE_LOADED; }));
    StateWatcher watcher;
    game_request_restart();
    app_shutdown();  // must not wait for ever behind the restart
    std::vector<int32_t> seen = watcher.finish();
    // Whether the game thread got to 8 first or not, the quit wins.
    EXPECT_TRUE(seen_in_order(seen, {3, 7, 8, 5, 6}) || seen_in_order(seen, {3, 7, 5, 6}));
    EXPECT_EQ(seen.back(), GAME_STATE_QUITTING);
    EXPECT_EQ(game_running.load(), 0);
    EXPECT_NE(temp_user_file_text("config.ini"), "<missing>");
}

// Menus ask for the restart from the game thread, a test from its own: either
// way the pack's data are left on the game thread, in its restart turn.
TEST_F(StartupTest, ARestartLeavesTheExtraPackInTheGameThreadsTurn)
{
    system_flag_set(SYSF_DATA_LOADED);
    game_state.store(GAME_STATE_RUNNING);
    extra_pack_active = 1;
    extra_pack_area_switch = 0;
    scriptdata_notice_byte = 1;

    game_request_restart();
    EXPECT_EQ(game_state.load(), GAME_STATE_RESTART);
    EXPECT_EQ(extra_pack_active, 1) << "the requesting thread leaves the game's data alone";
    EXPECT_EQ(scriptdata_notice_byte, 1);

    EXPECT_TRUE(game_loop_turn());
    EXPECT_EQ(game_state.load(), GAME_STATE_RESTARTING);
    EXPECT_EQ(extra_pack_active, 0);
    EXPECT_EQ(extra_pack_area_switch, 1);
    EXPECT_EQ(scriptdata_notice_byte, 0);
}

TEST_F(StartupTest, BootsRunsRestartsAndQuits)
{
    Watchdog dog(120);
    write_config("Sound=0\nGraphics=0\nLanguage=1\nMask=0\nDepth=4\nExMenu=1\nColour=7\n");
    ASSERT_TRUE(app_init_settings_and_device());
    StateWatcher watcher;
    ASSERT_TRUE(app_start_game_thread());

    // The window thread's loop runs until the game runs frames.
    ASSERT_TRUE(wait_until(
        [] {
            app_message_loop_turn();
            return game_state.load() == GAME_STATE_RUNNING && game_running.load() == 1;
        }));
    EXPECT_TRUE(system_flag(SYSF_DATA_LOADED));
    // Debuggers and profilers show the game's threads by name.
    for (const char* name : {"game", "service", "music"})
        EXPECT_TRUE(thread_named(name)) << name << " among " << ::testing::PrintToString(thread_names());

    // Back to the title with a fresh game; the restart leaves the title screen
    // and the frame clearer (checked below).
    game_request_restart();
    ASSERT_TRUE(wait_until(
        [] {
            app_message_loop_turn();
            return game_state.load() == GAME_STATE_RUNNING && !system_flag(SYSF_STOPPING);
        }));

    app_quit_posted.store(1);
    EXPECT_FALSE(app_message_loop_turn());
    // The task lists are read once the game thread is done with them and before
    // the shutdown gives the main heap back.
    game_request_quit();
    ASSERT_TRUE(wait_until([] { return game_running.load() == 0; }));
    ASSERT_GE(task_list_heads[0], 0);
    bool title = false;
    for (int16_t i = task_list_heads[0]; i >= 0; i = task_pool[i].next ? task_pool[i].next->index : -1)
        title |= task_pool[i].create_fn == title_create;
    EXPECT_TRUE(title);
    ASSERT_GE(task_list_heads[59], 0);
    EXPECT_EQ(task_pool[task_list_heads[59]].create_fn, game_frame_clear_create);
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(task_run_end, 26);

    app_shutdown();
    std::vector<int32_t> seen = watcher.finish();

    // 2 lasts only while the (still empty) data load, 4, 7 and 5 up to a frame;
    // 3, 8 and 6 last half a second at least.
    EXPECT_TRUE(seen_in_order(seen, {0, 2, 3, 4, 7, 8, 4, 5, 6})) << ::testing::PrintToString(seen);
    EXPECT_TRUE(contains(seen, GAME_STATE_LOADED));
    EXPECT_TRUE(contains(seen, GAME_STATE_RESTARTING));
    EXPECT_EQ(seen.back(), GAME_STATE_QUITTING);
    EXPECT_EQ(game_running.load(), 0);
    EXPECT_EQ(svc_alive.load(), 0);
    // Read once the game thread has ended: it owns both while it runs.
    EXPECT_EQ(slow_motion_frames, &game_slow_motion_count);
    EXPECT_EQ(boot_loading_pool, nullptr);

    // Unknown names stay in the list but are not written; the values in use are.
    EXPECT_EQ(temp_user_file_text("config.ini"),
              "#Ve-Torisa for Windows\r\n\r\nSound=0\r\nGraphics=0\r\nLanguage=1\r\nMask=0\r\nFilter=0\r\n"
              "FullScreen=0\r\nResolution=0\r\nWinSize=0\r\nExMenu=1\r\nStereo=0\r\nDepth=4\r\n");
}

}  // namespace
