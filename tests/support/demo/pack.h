// The demo's extra pack "ex/demo", shared by tools/make-demo-data and the tests
// that enter it: a stage of two fields built from the demo world's first two
// (so its world has three), titled in both languages, with a picture list that
// takes one area picture from the pack ("graphics/map00_1.png", written by the
// tool) and the rest from the graphics set, an animation, a few sounds of its
// own, one looping track, and the demo texts as its own table. The stage starts
// in field 1, room 2, screen 1, as a new game does. The start screen races the
// stage's best time with a stopwatch; walking left off the start's panel into a
// zone fails the run (flag 1001), and walking right past the pickups to the
// screen's right end into another clears it (the stopwatch's stop flag and flag
// 1000).
#pragma once
#include <string>

#include "support/pack_writer.h"

enum : int {
    DEMO_PACK_STOP_FLAG = 190,     // stops the stopwatch, storing the clear time
    DEMO_PACK_STARTED_FLAG = 191,  // the stopwatch was made: coming back makes no other
    // The zones, in screen pixels of the start screen: the player is inside
    // while its box lies within them.
    DEMO_PACK_FAIL_LEFT = 260,
    DEMO_PACK_FAIL_RIGHT = 320,
    DEMO_PACK_CLEAR_LEFT = 580,
    DEMO_PACK_CLEAR_RIGHT = 640,
};

ExtraPackDesc demo_pack();
