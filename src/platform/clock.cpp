/*
 * Gives millisecond time and sleep from the system's monotonic clock or from a fake counter. One
 * atomic flag, looked up on each call, picks the source for reading and sleeping alike, so a fake
 * sleep shows up in the next reading.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

std::atomic<bool> clock_fake_on{false};
std::atomic<uint32_t> clock_fake_now{0};

static uint32_t clock_monotonic_ms() {
    timespec ts;
    // Setting the system's date does not move this clock, so differences hold.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Cut to 32 bits on purpose: the game's clock wraps every 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

uint32_t clock_ms() {
    if (clock_fake_on.load(std::memory_order_acquire))
        return clock_fake_now.load(std::memory_order_acquire);
    return clock_monotonic_ms();
}

uint32_t clock_ticks() { return clock_ms(); }

void clock_sleep_ms(uint32_t ms) {
    if (clock_fake_on.load(std::memory_order_acquire)) {
        clock_fake_now.fetch_add(ms, std::memory_order_acq_rel);
        return;
    }
    if (ms == 0) {
        sched_yield();
        return;
    }
    // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500,000,000 ns.
    timespec req{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    timespec rem;
    // A signal must not cut a frame's sleep short.
    while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
}

void clock_use_fake(bool on) { clock_fake_on.store(on, std::memory_order_release); }

// The sum wraps as the real clock does: 0xFFFFFFF0 plus 0x20 gives 0x10, and now - then is still
// 0x20.
void clock_fake_advance(uint32_t ms) { clock_fake_now.fetch_add(ms, std::memory_order_acq_rel); }

void clock_fake_set(uint32_t now) { clock_fake_now.store(now, std::memory_order_release); }

void clock_reset() {
    clock_fake_on.store(false, std::memory_order_release);
    clock_fake_now.store(0, std::memory_order_release);
}
