#include "support/fighter_sights.h"

#include <algorithm>
#include <cmath>

#include "support/demo/guardian1.h"

namespace {

// How far the plate may lie from its place over the core and still stand there
// (a pixel of rounding); more, and it is falling.
constexpr float PLATE_SLACK = 1.5f;
// Right of the core's middle, down to the floor and a little past the core, the
// plate hangs and the arm crashes down in its slams: the core is struck from
// its left.
constexpr float RIGHT_CLEAR = 60.0f, DOWN_CLEAR = 150.0f;
// Where a player waits for the core to open: this far left of it (the
// player's middle), and never nearer the wall than this.
constexpr float WAIT_LEFT = 50.0f, WAIT_MIN = 60.0f;

SeenBox first(const std::vector<SeenBox>& boxes)
{
    return boxes.empty() ? SeenBox{} : boxes.front();
}

// Whether the core glows: drawn once the plate is down and the bare core can
// be struck.
bool glowing(const DrawnFrame& seen, const SeenBox& core)
{
    const SeenCell cells[2] = {
        {DEMO_GUARDIAN1_GLOW_X, DEMO_GUARDIAN1_GLOW_Y, DEMO_GUARDIAN1_GLOW_W, DEMO_GUARDIAN1_GLOW_H},
        {DEMO_GUARDIAN1_GLOW2_X, DEMO_GUARDIAN1_GLOW_Y, DEMO_GUARDIAN1_GLOW2_W, DEMO_GUARDIAN1_GLOW2_H},
    };
    for (const SeenCell& cell : cells)
        for (const SeenBox& g : seen.showing(DEMO_GUARDIAN1_PICTURE, cell))
            if (g.overlaps(core))
                return true;
    return false;
}

}  // namespace

void sight_guardian1(const DrawnFrame& seen, FightSight& sight)
{
    sight.clear();
    const char* picture = DEMO_GUARDIAN1_PICTURE;
    const SeenBox core =
        first(seen.showing(picture, {DEMO_GUARDIAN1_CORE_X, 0, DEMO_GUARDIAN1_CORE_W, DEMO_GUARDIAN1_CORE_H}));
    if (core.empty())
        return;
    // The core and its plate hurt to touch.
    sight.bodies.push_back(core);
    sight.bodies.push_back({core.mid_x(), core.y, core.w / 2.0f + RIGHT_CLEAR, DOWN_CLEAR});
    sight.wait_x = std::max(core.x - WAIT_LEFT, WAIT_MIN);
    const SeenBox plate =
        first(seen.showing(picture, {DEMO_GUARDIAN1_PLATE_X, 0, DEMO_GUARDIAN1_PLATE_W, DEMO_GUARDIAN1_PLATE_H}));
    if (!plate.empty()) {
        sight.bodies.push_back(plate);
        // Standing, the plate covers the core's right half and leaves the red of
        // its left half open; turning and dropping, it leaves nothing to strike.
        const bool standing = std::abs(plate.mid_y() - core.mid_y()) <= PLATE_SLACK &&
                              plate.w <= float(DEMO_GUARDIAN1_PLATE_W) + PLATE_SLACK && plate.x > core.x &&
                              plate.x < core.right();
        if (standing)
            sight.targets.push_back({core.x, core.y, plate.x - core.x, core.h});
        return;
    }
    if (glowing(seen, core))
        sight.targets.push_back(core);
}
