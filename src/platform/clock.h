// Millisecond clock and sleep.
//
// clock_ms stands in for timeGetTime (frame pacing, play time, wipes, timed
// screens) and clock_ticks for GetTickCount: both count milliseconds in 32
// bits and wrap, so callers compare by unsigned difference (now - then).
//
// Tests switch the clock to a fake time that only moves when they advance it
// or when someone sleeps, so frame loops run without real sleeping.
#pragma once

#include <atomic>
#include <cstdint>

// Fake-clock state, shared with every thread that reads the clock.
extern std::atomic<bool> clock_fake_on;
extern std::atomic<uint32_t> clock_fake_now;

uint32_t clock_ms();
uint32_t clock_ticks();

// Sleeps at least ms milliseconds (0 yields). With the fake clock it adds ms
// to the fake time and returns at once.
void clock_sleep_ms(uint32_t ms);

// Fake mode keeps the fake time it had; clock_reset sets it to 0.
void clock_use_fake(bool on);
void clock_fake_advance(uint32_t ms);
void clock_fake_set(uint32_t now);

// Real clock, fake time 0.
void clock_reset();
