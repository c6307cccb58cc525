// The objects of the place the player is in: every live task that a slot of the
// current screen list or the current room list holds, kept with its serial so
// that a later look tells which of them still live.
#pragma once
#include <cstdint>
#include <vector>

#include "core/task.h"

struct ScreenObjects {
    struct Held {
        Task* task;
        uint32_t serial;
        TaskFn creator;
        int type;  // of its placement; -1 for a child object
    };
    std::vector<Held> held;

    // The objects of the current screen and room lists now.
    static ScreenObjects now();
    // Those of them that still live (the same record, with the same serial).
    std::vector<Held> alive() const;
};

// A guardian's room is shown over the room of its gate, whose objects live on
// until the room's exit warps. Once the curtain has opened, nothing of the
// gate's screen or room may still live but a caption override, which draws and
// strikes nothing (only a caption of its own room or the warp screen reads it):
// a test failure names each other object left.
void expect_nothing_left_behind(const ScreenObjects& before);
