// The opening demo's animations for the demo tree and the tests: set 241
// ("anime/startdemo.mdd", the walking path in sequence 0 and the figure in
// sequences 1 to 3) and set 242 ("anime/startdemoline.mdd", a line that grows
// key by key), both cut from "00prof.png", whose cells demo_opening_paint draws.
#pragma once

#include <cstdint>
#include <vector>

#include "support/mdd_writer.h"

enum : int {
    DEMO_OPENING_PATH_KEYS = 16,
    DEMO_OPENING_KEY_FRAMES = 17,  // a path key's hold (2 + 1) and move (14)
    DEMO_OPENING_LINE_KEYS = 8,
};

struct AnimSet;

MddFileDesc demo_opening_path_anim();
MddFileDesc demo_opening_line_anim();
// Both sets parsed into their entries of `sets` (the base sets' table) as the
// animation loader leaves them.
void demo_opening_parse_sets(AnimSet* sets);
// The cells of both sets and the demo's four fixed figure cells onto a sheet of
// RGBA rows sheet_width pixels wide.
void demo_opening_paint(std::vector<uint8_t>& rgba, int sheet_width);
