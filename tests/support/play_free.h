// The end state that hands play back to the player: no hold, window, scripted
// action, guardian room or slow motion left in the flag words, input free, and
// the whole task range running.
#pragma once
#include <cstdint>

// Expects every such bit clear. The warp screen's bar (flag word 1 bit 0x100000)
// is expected to equal `warp_bar`: the gate's strike and a placed flag switch set
// it, and only a guardian room's exit or another flag switch lift it.
void expect_play_free(uint32_t warp_bar = 0);
