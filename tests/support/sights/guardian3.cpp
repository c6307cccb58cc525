#include "support/fighter_sights.h"

#include <algorithm>
#include <cmath>

#include "support/demo/guardian3.h"

namespace {

// What the sight keeps: where the open weak point's middle was the frame
// before (and whether it was seen), how fast it moves, and the lowest the
// raft's top has been drawn: the water line it floats on (a wave lifts it).
enum : size_t { SEEN = 0, LAST_X = 1, LAST_Y = 2, MOVE_X = 3, MOVE_Y = 4, WATER = 5 };
// A weak point that drops faster than this (pixels a frame) dives away.
constexpr float DIVING = 1.5f;
// How much of each frame's step goes into the motion the sight keeps, and
// how far ahead of where it was seen it is looked for at the most (a rise
// slows to a hover).
constexpr float SMOOTH = 0.3f, LEAD_MOST = 20.0f;
// Where a player waits for a weak point that rises or dives: this far from it
// toward the channel's middle (the player's middle), clear of the head that
// rises about it.
constexpr float WAIT_OFF = 100.0f, MIDDLE_X = 320.0f;

SeenCell cell_at(int x, int y, int w, int h)
{
    return {int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
}

// The raft's planks as drawn: their top is where the water is at the front
// (-1 while the raft is not drawn).
float raft_top(const DrawnFrame& seen)
{
    const int16_t p = seen.picture(DEMO_GUARDIAN3_PICTURE);
    float top = -1.0f;
    for (const DrawnQuad& q : seen.quads)
        if (p >= 0 && q.picture == p && q.cell.y == DEMO_GUARDIAN3_RAFT_CELL_Y &&
            q.cell.h == DEMO_GUARDIAN3_RAFT_CELL_H && q.visible())
            top = top < 0.0f ? q.box.y : std::min(top, q.box.y);
    return top;
}

}  // namespace

void sight_guardian3(const DrawnFrame& seen, FightSight& sight)
{
    sight.clear();
    std::array<float, 16>& m = sight.memory;
    m[WATER] = std::max(m[WATER], raft_top(seen));
    // The purple body hurts to touch: the player keeps clear of it.
    for (const DemoGuardian3Cell& c : demo_guardian3_body_cells)
        for (const SeenBox& b : seen.showing(DEMO_GUARDIAN3_PICTURE, cell_at(c.x, c.y, c.w, c.h)))
            sight.bodies.push_back(b);
    // The weak point shows open (the green eye) only while the body is up near
    // the front; it takes blows once it is clear above the water.
    const std::vector<SeenBox> open = seen.showing(
        DEMO_GUARDIAN3_PICTURE, cell_at(DEMO_GUARDIAN3_WEAK_CELL_X, DEMO_GUARDIAN3_WEAK_CELL_Y,
                                        DEMO_GUARDIAN3_WEAK_CELL, DEMO_GUARDIAN3_WEAK_CELL));
    if (open.empty()) {
        m[SEEN] = 0.0f;
        return;
    }
    const SeenBox& eye = open.front();
    // Its motion from frame to frame, as a player follows it.
    if (m[SEEN] != 0.0f) {
        m[MOVE_X] += SMOOTH * (eye.mid_x() - m[LAST_X] - m[MOVE_X]);
        m[MOVE_Y] += SMOOTH * (eye.mid_y() - m[LAST_Y] - m[MOVE_Y]);
    } else {
        m[MOVE_X] = m[MOVE_Y] = 0.0f;
    }
    m[SEEN] = 1.0f;
    m[LAST_X] = eye.mid_x();
    m[LAST_Y] = eye.mid_y();
    if ((m[WATER] > 0.0f && eye.bottom() > m[WATER]) || m[MOVE_Y] > DIVING) {
        sight.wait_x = eye.mid_x() + (eye.mid_x() < MIDDLE_X ? WAIT_OFF : -WAIT_OFF);
        return;
    }
    // Where it will be once the keys answer what was seen.
    const auto lead = [&](float move) { return std::clamp(move * float(sight.reaction), -LEAD_MOST, LEAD_MOST); };
    sight.targets.push_back({eye.x + lead(m[MOVE_X]), eye.y + lead(m[MOVE_Y]), eye.w, eye.h});
}
