// Runs the game's frame passes without sleeping, and gives a test a clean runtime.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

// n frames, each in the frame loop's order: input poll (pad state only cleared
// while halted), layer requests reset, frame start, sound step, update (with the
// post-updates), queue-for-draw, draw, hit-box resolution, after-hit, then a
// pending run window applied.
void frame_step(int n = 1);
// When set, frame_step runs none of that: each of its n frames is this call,
// which lets the running game's own loop take one frame (tools/soak).
extern void (*frame_step_hook)();

// A clean runtime: the audio engine stopped and the sound and music state back
// to start-up, the recording gpu executor, a fresh main heap of heap_size bytes,
// the task system and the draw queue set up, system_flags 0, the game's
// callbacks installed (game_install_callbacks), every module's state back to
// start-up, the device reported ready (frames only run once the device gate
// lets them), and the window words back to start-up with the window holding the
// focus.
void runtime_fresh(uint32_t heap_size = 8u * 1024 * 1024);
// The world's modules (slots, field buffers, world state, maps, inventory and the
// per-game buffers) back to start-up, their heap blocks forgotten.
void world_state_modules_reset();
// Every module's state back to start-up, heap blocks forgotten (runtime_fresh
// and runtime_teardown both run it).
void runtime_modules_reset();
// Stops the audio engine, frees what runtime_fresh made, and forgets it.
void runtime_teardown();

// The record the next task creation takes (and the `count` - 1 after it in the
// free ring), left as a task that ended there could leave it: every int, work and
// float slot, the depth and the orientation hold the given values (the pointers
// are left alone). A creator must set every slot its callbacks read, so what it
// creates there behaves as in a fresh record. Returns the next record.
struct Task;
Task* task_stale_next_record(int32_t value = 1, float fvalue = 80.0f, uint16_t orient = 0x2000, int count = 1);

struct RuntimeTest : ::testing::Test {
    void SetUp() override { runtime_fresh(); }
    void TearDown() override { runtime_teardown(); }
};
