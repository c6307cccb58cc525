// A game running on the demo world: the world's data loaded as start-up loads
// it, the player placed where a test wants it, and the screen scroll started
// across an edge through the field-mode controller's own start.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "support/temp_dirs.h"

struct Task;

// The demo world written into the data folder and loaded as start-up loads it,
// on a fresh runtime; false when the world could not be written.
enum class DemoLoad {
    world,
    // The animation files the rooms' and guardians' writers claim are written
    // beside it, as make-demo-data writes them: the roster creatures' bodies,
    // limbs, shots and the boxes they carry are then the ones play meets.
    animated,
    // The whole demo tree (support/demo_tree.h) in its place, on a device of
    // the recording executor, so that the pictures load and every frame is
    // drawn as the game draws it (support/drawn_frame.h reads it back).
    drawn,
};
bool demo_game_load(const TempDataDir& data, DemoLoad load = DemoLoad::world);

struct DemoGameTest : ::testing::Test {
    TempDataDir data;
    // How the world is loaded (set before SetUp): see demo_game_load.
    DemoLoad load = DemoLoad::world;

    void SetUp() override;
    void TearDown() override;
    // A game with the player at (x, y) of the screen.
    void start(uint8_t field, uint8_t room, uint8_t screen, float x, float y);
};

// The first scroll task (list 3, the current buffers, kill flag 1) with play
// held, then the neighbour followed; second is the task that scrolls the new
// view (null when only the screen lists were swapped).
Task* scroll_start_at_edge(int direction, Task** second = nullptr);
