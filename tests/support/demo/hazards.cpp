#include "support/demo/hazards.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Code 0: the flag holds the value (a condition), or is set to it (an action).
MapFlagOpDesc flag_is(uint16_t flag, uint8_t value)
{
    return {flag, value, 0};
}

void put(std::vector<uint8_t>& rgba, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (x < 0 || y < 0 || x >= width || size_t(y) * size_t(width) * 4 >= rgba.size())
        return;
    uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// A glow of the colour fading from its centre to black at its rim, within the
// w x h cell at (x0, y0): drawn added, black shows nothing.
void glow(std::vector<uint8_t>& rgba, int width, int x0, int y0, int w, int h, int r, int g, int b)
{
    const float cx = float(w) / 2.0f, cy = float(h) / 2.0f;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float dx = (float(x) + 0.5f - cx) / cx, dy = (float(y) + 0.5f - cy) / cy;
            const float k = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            put(rgba, width, x0 + x, y0 + y, uint8_t(float(r) * k), uint8_t(float(g) * k), uint8_t(float(b) * k),
                255);
        }
}

}  // namespace

void demo_hazards(MapScreenDesc& screen)
{
    // The twin hazard over the middle of the screen: life 2, contact 2 hovering
    // and 3 running, dropping an orb drop (flag 253).
    MapPlacementDesc twin = map_placement(27, {1, 12, 0, 2, 2, 3, 253}, 18, 7);
    twin.actions = {flag_is(DEMO_HAZARD_FLAG, 1)};
    screen.placements.push_back(twin);

    // A pulsing wall that stands, solid, while the flag is 0 and shatters with
    // its sound once it is set; its colours and alpha pulse on the frame counter.
    MapPlacementDesc pulsing = map_placement(
        147, {0, 1, DEMO_WALL_STRIP_X, DEMO_WALL_STRIP_Y, 40, 60, 0, 4, 0, 0, 0x80, 0, 6, 1, 5, 55, 3, 255, 2, 200, 1,
              120, 0, 0},
        12, 19);
    pulsing.conds = {flag_is(DEMO_HAZARD_FLAG, 0)};
    screen.placements.push_back(pulsing);

    // A wall that animates in, turning through its strip twice as it breaks.
    MapPlacementDesc turning = map_placement(
        147, {0, 1, DEMO_WALL_STRIP_X, DEMO_WALL_STRIP_Y, 40, 60, 2, 4, 5, 2, 0x80, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
              0},
        26, 19);
    turning.conds = {flag_is(DEMO_HAZARD_FLAG, 0)};
    screen.placements.push_back(turning);
}

void demo_paint_twin_cells(std::vector<uint8_t>& rgba, int width)
{
    glow(rgba, width, 280, 112, 20, 20, 255, 120, 60);
    glow(rgba, width, 300, 112, 20, 20, 90, 160, 255);
}

void demo_paint_ward_cells(std::vector<uint8_t>& rgba, int width)
{
    // The ring: a bright band between two radii.
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            const float d = std::hypot(float(x) - 19.5f, float(y) - 19.5f);
            const float k = std::max(0.0f, 1.0f - std::fabs(d - 15.0f) / 4.0f);
            put(rgba, width, 820 + x, 40 + y, uint8_t(120 * k), uint8_t(255 * k), uint8_t(200 * k), 255);
        }
    glow(rgba, width, 680, 40, 80, 80, 60, 140, 120);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 20; x++) {
            const float k = std::max(0.0f, 1.0f - std::fabs(float(x) - 9.5f) / 10.0f) * float(80 - y) / 80.0f;
            put(rgba, width, 660 + x, 40 + y, uint8_t(200 * k), uint8_t(255 * k), uint8_t(220 * k), 255);
        }
}

void demo_paint_wall_strip(std::vector<uint8_t>& rgba, int width)
{
    // Four pictures of a stone slab, cracking further from one to the next.
    for (int n = 0; n < 4; n++) {
        const int x0 = DEMO_WALL_STRIP_X + 40 * n, y0 = DEMO_WALL_STRIP_Y;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 40; x++) {
                const bool edge = x == 0 || y == 0 || x == 39 || y == 59;
                const bool joint = y % 20 == 0 || (x + (y / 20) * 20) % 40 == 0;
                const bool crack = n > 0 && std::abs((x - 20) - (y - 30) / 2) < n && y > 10 * (3 - n);
                uint8_t v = edge ? 70 : joint ? 110 : crack ? 40 : uint8_t(150 + (x * 7 + y * 13) % 20);
                put(rgba, width, x0 + x, y0 + y, v, uint8_t(v * 9 / 10), uint8_t(v * 8 / 10), 255);
            }
    }
}
