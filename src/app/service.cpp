#include "app/service.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "audio/bgm.h"
#include "audio/snd.h"
#include "core/system.h"
#include "platform/clock.h"
#include "platform/crash.h"
#include "platform/thread_name.h"

std::atomic<uint8_t> svc_running{0};
std::atomic<uint8_t> svc_alive{0};
std::atomic<uint8_t> svc_stopped{0};
std::atomic<uint8_t> svc_quit_pending{0};
std::atomic<SvcPeriodicFn> svc_periodic_fn{nullptr};
std::atomic<uint32_t> svc_period_ms{SVC_DEFAULT_PERIOD_MS};
std::atomic<uint32_t> svc_last_tick{0};
std::atomic<SvcLoopFn> svc_loop_fn{nullptr};
std::atomic<void*> svc_loop_arg{nullptr};

// With no callback installed the loop has nothing to do every 3 ms: it rests here
// until one is installed or the loop is stopped. Never destroyed, like the thread:
// an exit() while it rests must not wait for it.
static std::mutex& svc_idle_mutex = *new std::mutex;
static std::condition_variable& svc_idle_cv = *new std::condition_variable;

static bool svc_idle()
{
    return svc_running.load() && !svc_periodic_fn.load() && !svc_loop_fn.load();
}

// After the change that ends the rest has been stored.
static void svc_wake()
{
    { std::lock_guard<std::mutex> lock(svc_idle_mutex); }
    svc_idle_cv.notify_one();
}

// Joined by svc_join (game thread) or svc_reset.
// Never destroyed: an exit() while it runs (the X server went away) must not abort.
static std::thread& svc_thread = *new std::thread;

bool svc_start(SvcPeriodicFn periodic, uint32_t period_ms, SvcLoopFn loop, void* arg)
{
    svc_periodic_fn.store(periodic);
    svc_period_ms.store(period_ms);
    svc_last_tick.store(0);
    svc_set_loop_callback(loop, arg);
    svc_stopped.store(0);
    svc_running.store(1);
    try {
        svc_thread = std::thread(svc_thread_main);
        thread_name(svc_thread, "service");
    } catch (const std::system_error&) {
        svc_running.store(0);
        return false;
    }
    return true;
}

void svc_set_loop_callback(SvcLoopFn fn, void* arg)
{
    // The argument first: the thread reads the callback, then its argument.
    svc_loop_arg.store(arg);
    svc_loop_fn.store(fn);
    svc_wake();
}

void svc_remove_loop_callback(SvcLoopFn fn)
{
    SvcLoopFn expected = fn;
    svc_loop_fn.compare_exchange_strong(expected, nullptr);
}

void svc_thread_main()
{
    crash_thread_install();
    svc_alive.fetch_or(1);
    while (svc_running.load()) {
        uint32_t now = clock_ticks();
        uint32_t last = svc_last_tick.load();
        if (now < last || now - last > svc_period_ms.load()) {
            svc_last_tick.store(now);
            SvcPeriodicFn periodic = svc_periodic_fn.load();
            if (periodic && periodic() == 0) {
                SvcPeriodicFn expected = periodic;
                svc_periodic_fn.compare_exchange_strong(expected, nullptr);
            }
        }
        SvcLoopFn loop = svc_loop_fn.load();
        if (loop && loop(svc_loop_arg.load()) == 0)
            svc_remove_loop_callback(loop);
        if (svc_idle()) {
            std::unique_lock<std::mutex> lock(svc_idle_mutex);
            svc_idle_cv.wait(lock, [] { return !svc_idle(); });
            continue;
        }
        clock_sleep_ms(SVC_LOOP_MS);
    }
    svc_alive.fetch_and(uint8_t(~1u));
}

int svc_fade_and_stop(void*)
{
    int32_t level = snd_quit_fade_level.load() - int32_t(SVC_FADE_STEP);
    if (level > 0) {
        if (level > 100)
            level = 100;
        snd_quit_fade_level.store(level);
        bgm_set_voice_volume(float(level) / 100.0f);
        return 1;
    }
    if (svc_quit_pending.load()) {
        svc_running.store(0);
        svc_stopped.store(1);
        svc_quit_pending.store(0);
        return 0;
    }
    snd_quit_fade_level.store(0);
    bgm_set_voice_volume(0.0f);
    return 1;
}

bool svc_join()
{
    if (svc_alive.load() & 1)
        return false;
    if (system_flag(SYSF_SAVE_WRITING))
        return false;
    if (!svc_stopped.load())
        return false;
    svc_stopped.store(0);
    if (svc_thread.joinable())
        svc_thread.join();
    return true;
}

void svc_reset()
{
    svc_running.store(0);
    svc_wake();
    if (svc_thread.joinable())
        svc_thread.join();
    svc_alive.store(0);
    svc_stopped.store(0);
    svc_quit_pending.store(0);
    svc_periodic_fn.store(nullptr);
    svc_period_ms.store(SVC_DEFAULT_PERIOD_MS);
    svc_last_tick.store(0);
    svc_loop_fn.store(nullptr);
    svc_loop_arg.store(nullptr);
}
