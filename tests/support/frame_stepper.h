// Runs the game's frame passes without sleeping, and gives a test a clean runtime.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

// n frames, each in the frame loop's order: input poll (pad state only cleared
// while halted), layer requests reset, frame start, sound step, update (with the
// post-updates), queue-for-draw, draw, hit-box resolution, after-hit, then a
// pending run window applied.
void frame_step(int n = 1);

// A clean runtime: the recording gpu executor, a fresh main heap of heap_size
// bytes, the task system and the draw queue set up, system_flags 0, the state of
// the modules the scheduler and the object helpers touch back to start-up, and
// the device reported ready (frames only run once the device gate lets them),
// the window words back to start-up with the window holding the focus, and the
// random generator and the 2D transform at their start (no query block), and no
// animation sets.
void runtime_fresh(uint32_t heap_size = 8u * 1024 * 1024);
// The world's modules (slots, field buffers, world state, maps, inventory and the
// per-game buffers) back to start-up, their heap blocks forgotten.
void world_state_modules_reset();
// Frees what runtime_fresh made.
void runtime_teardown();

struct RuntimeTest : ::testing::Test {
    void SetUp() override { runtime_fresh(); }
    void TearDown() override { runtime_teardown(); }
};
