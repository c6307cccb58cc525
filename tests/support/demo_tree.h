// The whole demo tree, as ./run.sh plays it: every picture, sound and
// animation file beside the maps, written by the build (the demo-tree target,
// which the programs that draw depend on) and shared, read only, by the cases
// that draw what a player sees.
#pragma once

#include <string>

// The tree's data folder; empty, with the reason on stderr, when the build
// has not written it.
const std::string& demo_tree_data();
