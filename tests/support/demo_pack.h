// The demo's extra pack "ex/demo", shared by tools/make-demo-data and the tests
// that enter it: a stage of two fields built from the demo world's first two
// (so its world has three), titled in both languages, with a picture list that
// takes one area picture from the pack ("graphics/map00_1.png", written by the
// tool) and the rest from the graphics set, an animation, a few sounds of its
// own, one looping track, and the demo texts as its own table. The stage starts
// in field 1, room 2, screen 1, as a new game does.
#pragma once
#include <string>

#include "support/pack_writer.h"

ExtraPackDesc demo_pack();
