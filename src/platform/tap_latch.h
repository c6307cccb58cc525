// One key's or button's state between the thread that sees it change and the
// game's read of it once a frame.
//
// The low byte is the state (0x80 = down now); above it, what the game has not
// yet seen. On a slow machine a tap can go down and up between two reads: it is
// kept until a read has reported it. Each change is one atomic
// read-modify-write of the word, so the two sides never see half of one.
#pragma once

#include <atomic>
#include <cstdint>

enum : uint16_t {
    TAP_LATCH_DOWN = 0x80,
    // Pressed since the last read: that read reports it down, whatever it is now.
    TAP_LATCH_PRESS_PENDING = 0x100,
    // Released since the last read, which reported it down: the next read reports
    // it up, so that a release and a new press within one frame still make a new press.
    TAP_LATCH_RELEASE_PENDING = 0x200,
    // The last read reported it down.
    TAP_LATCH_SEEN_DOWN = 0x400,
};

// A change seen (the window thread's key events, the pad poller's button
// events). A down on a word already down (an auto-repeat) changes nothing.
inline void tap_latch_set(std::atomic<uint16_t>& word, bool down)
{
    uint16_t old = word.load(std::memory_order_relaxed);
    uint16_t now;
    do {
        const uint16_t pending = old & (TAP_LATCH_PRESS_PENDING | TAP_LATCH_RELEASE_PENDING | TAP_LATCH_SEEN_DOWN);
        if (down)
            now = (old & TAP_LATCH_DOWN) ? uint16_t(pending | TAP_LATCH_DOWN)
                                         : uint16_t(pending | TAP_LATCH_DOWN | TAP_LATCH_PRESS_PENDING);
        else
            now = (old & TAP_LATCH_DOWN) && (old & TAP_LATCH_SEEN_DOWN) ? uint16_t(pending | TAP_LATCH_RELEASE_PENDING)
                                                                       : pending;
    } while (!word.compare_exchange_weak(old, now, std::memory_order_relaxed));
}

// The game's read: the state byte as the game is to see it in this frame,
// taking what was pending.
inline uint8_t tap_latch_read(std::atomic<uint16_t>& word)
{
    uint16_t old = word.load(std::memory_order_relaxed);
    uint16_t now;
    uint8_t out;
    do {
        if (old & TAP_LATCH_RELEASE_PENDING) {
            // Up for this read; a press that followed the release stays for the next.
            out = uint8_t(old & 0x7F);
            now = old & ~(TAP_LATCH_RELEASE_PENDING | TAP_LATCH_SEEN_DOWN);
        } else {
            out = uint8_t((old & 0xFF) | ((old & TAP_LATCH_PRESS_PENDING) ? TAP_LATCH_DOWN : 0));
            now = old & ~(TAP_LATCH_PRESS_PENDING | TAP_LATCH_SEEN_DOWN);
            if (out & TAP_LATCH_DOWN)
                now |= TAP_LATCH_SEEN_DOWN;
        }
    } while (!word.compare_exchange_weak(old, now, std::memory_order_relaxed));
    return out;
}
