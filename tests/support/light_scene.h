// A screen of lights, bubbles and hurt effects on the object bench, for the frame
// benchmark and the allocation test: 32 lights that pulse on as many parents,
// 40 bubbles rising through a screen of water (topped up as they end) and 10
// hurt effects on the player stand-in shedding their shards (a new one as each
// ends).
#pragma once

#include <vector>

#include "core/task.h"
#include "support/object_bench.h"

struct LightScene {
    std::vector<Task*> parents;
    int frame = 0;
    int bubbles_made = 0;
    int hurts_made = 0;
};

enum : int {
    LIGHT_SCENE_LIGHTS = 32,
    LIGHT_SCENE_BUBBLES = 40,
    LIGHT_SCENE_HURTS = 10,
};

// Loads the sheets, fills the screen with water and makes the player, the
// parents and their lights.
void light_scene_start(ObjectBench& bench, LightScene& scene);
// One frame: bubbles and hurt effects topped up, then the frame passes.
void light_scene_step(ObjectBench& bench, LightScene& scene);
