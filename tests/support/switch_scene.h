// A busy room of switches on the object bench, for the frame benchmark and the
// allocation test: 40 triggers and zones (14 area triggers of every counting
// mode, 13 crossing zones counting the sword or the body, 13 code zones on a
// sequence of three codes) spread over the screen, and 10 tile gates that open
// and shut in turn every 30 frames; the player stand-in walks to and fro across
// them with its body and its sword, and feeds a code every 20 frames.
#pragma once

#include <cstdint>
#include <vector>

#include "support/object_bench.h"

struct SwitchScene {
    std::vector<uint16_t> texts;  // the text table image the code zones read
    int frame = 0;
};

enum : int {
    SWITCH_SCENE_TRIGGERS = 40,
    SWITCH_SCENE_GATES = 10,
};

// The texts, the floor, the stand-in and the placements.
void switch_scene_start(ObjectBench& bench, SwitchScene& scene);
// One frame: the gates' flags, the stand-in's place, a code now and then, then
// the frame passes.
void switch_scene_step(ObjectBench& bench, SwitchScene& scene);
