#include "support/fighter_sights.h"

#include <algorithm>
#include <cmath>

#include "support/demo/guardian3.h"

namespace {

// What the sight keeps: where the open weak point's middle was the frame
// before (and whether it was seen), and how fast it moves.
enum : size_t { SEEN = 0, LAST_X = 1, LAST_Y = 2, MOVE_X = 3, MOVE_Y = 4 };
// A weak point that drops faster than this (pixels a frame) dives away.
constexpr float DIVING = 1.5f;
// How much of each frame's step goes into the motion the sight keeps, and
// how far ahead of where it was seen it is looked for at the most (a rise
// slows to a hover).
constexpr float SMOOTH = 0.3f, LEAD_MOST = 20.0f;

// The raft's planks as drawn: its top is where the water is at the front.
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

void g34_debug3(const DrawnFrame& seen, const FightSight& sight);
void sight_guardian3_(const DrawnFrame& seen, FightSight& sight);
void sight_guardian3(const DrawnFrame& seen, FightSight& sight)
{
    sight_guardian3_(seen, sight);
    g34_debug3(seen, sight);
}
void sight_guardian3_(const DrawnFrame& seen, FightSight& sight)
{
    sight.clear();
    std::array<float, 16>& m = sight.memory;
    // The weak point shows open (the green eye) only while the body is up near
    // the front; it takes blows once it is clear above the water.
    const std::vector<SeenBox> open = seen.showing(
        DEMO_GUARDIAN3_PICTURE, {DEMO_GUARDIAN3_WEAK_CELL_X, DEMO_GUARDIAN3_WEAK_CELL_Y, DEMO_GUARDIAN3_WEAK_CELL,
                                 DEMO_GUARDIAN3_WEAK_CELL});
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
    const float water = raft_top(seen);
    if ((water >= 0.0f && eye.bottom() > water) || m[MOVE_Y] > DIVING)
        return;
    // Where it will be once the keys answer what was seen.
    SeenBox at = eye;
    const auto lead = [](float move) { return std::clamp(move * float(Eyes::REACTION), -LEAD_MOST, LEAD_MOST); };
    at.x += lead(m[MOVE_X]);
    at.y += lead(m[MOVE_Y]);
    sight.targets.push_back(at);
}
// G34DEBUG
#include <cstdio>
#include <cstdlib>
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian3/guardian3.h"
#include "render/anim.h"
#include "support/guardian3_blows.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
void g34_debug3(const DrawnFrame& seen, const FightSight& sight)
{
    static int n = 0;
    n++;
    if (!std::getenv("G34_DEBUG"))
        return;
    const Task* ride = bossroom_guardian_ref().get();
    const Task* body = ride && ride->update_fn == guardian3_update
                           ? TaskRef(ride->ptrs[GUARDIAN3_PTR_BODY], ride->work[GUARDIAN3_WORK_BODY_SERIAL]).get()
                           : nullptr;
    if (!body)
        return;
    const AnimInstance* m = static_cast<const AnimInstance*>(body->ptrs[1]);
    std::printf("F %d st %d seq %d x %.0f y %.0f d %d under %d flash %d life %d", n, body->state, m ? m->sequence : -1,
                body->x, body->y, body->depth, body->work[2], body->work[9], body->life);
    float x, y;
    if (guardian3_weak_point_at(x, y))
        std::printf(" HIT %.0f %.0f", x, y);
    for (const SeenBox& b : seen.showing(DEMO_GUARDIAN3_PICTURE, {DEMO_GUARDIAN3_WEAK_CELL_X, DEMO_GUARDIAN3_WEAK_CELL_Y, DEMO_GUARDIAN3_WEAK_CELL, DEMO_GUARDIAN3_WEAK_CELL}))
        std::printf(" W %.0f %.0f", b.mid_x(), b.mid_y());
    for (const SeenBox& b : sight.targets)
        std::printf(" T %.0f %.0f", b.mid_x(), b.mid_y());
    std::printf(" water %.0f", raft_top(seen));
    const SeenBox pl = seen_player();
    std::printf(" P %.0f %.0f s %d f %d a %d\n", pl.x, pl.y, player_task ? player_task->state : -1, player_state.facing, player_state.attack_kind);
}
