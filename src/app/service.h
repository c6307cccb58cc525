// The service thread: a 3 ms loop that runs one per-loop callback (the boot
// loading animation during start-up, the music fade at quit) and a periodic one.
// Everything here is shared between the service thread and the game thread.
#pragma once
#include <atomic>
#include <cstdint>

// Callbacks return non-zero to stay installed and 0 to be removed.
using SvcPeriodicFn = int (*)();
using SvcLoopFn = int (*)(void* arg);

enum : uint32_t {
    SVC_LOOP_MS = 3,
    SVC_DEFAULT_PERIOD_MS = 10000,
    SVC_FADE_STEP = 3100,
};

extern std::atomic<uint8_t> svc_running;       // the loop runs while set
extern std::atomic<uint8_t> svc_alive;         // bit 0 set while the thread function runs
extern std::atomic<uint8_t> svc_stopped;       // the quit fade stopped the loop; svc_join acknowledges
extern std::atomic<uint8_t> svc_quit_pending;  // the quit fade may end the thread
extern std::atomic<SvcPeriodicFn> svc_periodic_fn;
extern std::atomic<uint32_t> svc_period_ms;
extern std::atomic<uint32_t> svc_last_tick;
extern std::atomic<SvcLoopFn> svc_loop_fn;
extern std::atomic<void*> svc_loop_arg;

// Starts the thread with the given callbacks. False when the system cannot
// start another thread.
bool svc_start(SvcPeriodicFn periodic, uint32_t period_ms, SvcLoopFn loop, void* arg);
void svc_thread_main();
// Installs the per-loop callback (null removes it).
void svc_set_loop_callback(SvcLoopFn fn, void* arg);
// Removes fn only while it is still the installed callback, so that one removing
// itself never drops a callback the game thread installed meanwhile.
void svc_remove_loop_callback(SvcLoopFn fn);

// Per-loop callback at quit: fades the music out, then stops the loop.
int svc_fade_and_stop(void* arg);
// True once the stopped thread has ended (and then forgets it); false while it
// still runs, while a save-folder write is in progress, or before the fade stopped it.
bool svc_join();

// Stops a running thread and puts the module back to its start-up state, for tests.
void svc_reset();
