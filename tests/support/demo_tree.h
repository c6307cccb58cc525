// The whole demo tree, as ./run.sh plays it: every picture, sound and
// animation file beside the maps, written once a test program by the
// make-demo-data tool and shared by the cases that draw what a player sees.
#pragma once

#include <string>

// The data folder of the tree ("<folder>/data"), written on the first call;
// empty, with the reason on stderr, when the tool failed. Removed when the
// program ends.
const std::string& demo_tree_data();
