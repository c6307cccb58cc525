// Walker look-ahead checks: the probes that ground creatures make before they
// jump onto a step, drop into a gap, or climb and fall along a ladder strip.
// Each takes the object and its collision box as the object distance queries do.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

// Results of coll_vertical_probe.
enum : int {
    COLL_VPROBE_STOPPED = 0,  // blocked, or held on a ladder strip
    COLL_VPROBE_LANDED = 1,
    COLL_VPROBE_HELD = 2,     // at the screen's limit, between walls, or against a ceiling
    COLL_VPROBE_FALLING = 3,
};

// A step ahead low enough to jump onto: nothing in the 40 pixels ahead up to 80
// above the base line, something 40 to 100 pixels ahead within 40 above it.
bool coll_lookahead_step(Task* object, bool rightward, float x_offset, float y_offset, int32_t width);
// A drop ahead with ground to land on.
bool coll_lookahead_drop(Task* object, bool rightward, float x_offset, float y_offset, int32_t width,
                         int32_t height);
// Moves the object distance pixels down or up and tells what happened.
int coll_vertical_probe(Task* object, bool downward, float distance, float x_offset, float y_offset, int32_t width,
                        int32_t height);
// Area code 1 (the left column of a ladder strip) under the feet, or 22 pixels below them.
bool coll_area_one_at_feet_ahead(Task* object, float x_offset, float y_offset, int32_t width, int32_t height);
bool coll_area_one_below_ahead(Task* object, float x_offset, float y_offset, int32_t width, int32_t height);
