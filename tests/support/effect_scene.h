// A busy screen of effects on the object bench, for the frame benchmark and the
// allocation test: 20 particle emitters that throw 8 burst particles every 31
// frames each, and a dust burst every third frame (40 in 120 frames) at the feet
// of one of four walkers standing on a floor, their kinds in turn.
#pragma once

#include <vector>

#include "core/task.h"
#include "support/object_bench.h"

struct EffectScene {
    std::vector<Task*> walkers;
    int frame = 0;
    int bursts = 0;
};

// Loads the effect sheet, draws the floor and makes the emitters and walkers.
void effect_scene_start(ObjectBench& bench, EffectScene& scene);
// One frame: a dust burst when its turn has come, then the frame passes.
void effect_scene_step(ObjectBench& bench, EffectScene& scene);
