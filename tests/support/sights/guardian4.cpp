#include "support/fighter_sights.h"

#include <algorithm>
#include <cmath>

#include "support/demo/guardian4.h"

namespace {

constexpr SeenCell ROOT{DEMO_GUARDIAN4_ROOT_X, DEMO_GUARDIAN4_ROOT_Y, DEMO_GUARDIAN4_ROOT, DEMO_GUARDIAN4_ROOT};
constexpr SeenCell SEGMENT{DEMO_GUARDIAN4_SEGMENT_X, DEMO_GUARDIAN4_SEGMENT_Y, DEMO_GUARDIAN4_SEGMENT_W,
                           DEMO_GUARDIAN4_SEGMENT_H};
constexpr SeenCell EYEBALL{DEMO_GUARDIAN4_EYEBALL_X, DEMO_GUARDIAN4_EYEBALL_Y, DEMO_GUARDIAN4_EYEBALL_CELL,
                           DEMO_GUARDIAN4_EYEBALL_CELL};
constexpr SeenCell LID_OPEN{DEMO_GUARDIAN4_LID_OPEN_X, DEMO_GUARDIAN4_LID_Y, DEMO_GUARDIAN4_LID_W,
                            DEMO_GUARDIAN4_LID_H};
constexpr int TENTACLES = 4;
// memory[EYE_FIGHT]: 1 once all four tentacles were seen pulled in at once, after
// which they no longer hold the fight back.
constexpr size_t EYE_FIGHT = 0;
// memory[EYE_X]: the middle of the eyeball where it was last seen (0 not yet).
constexpr size_t EYE_X = 1;
// Where a player waits for the eye to open: its middle this far right of the
// eyeball's, on the floor between the gold shelves, where a jump facing left
// brings the blade's tip into it.
constexpr float WAIT_BESIDE = 68.0f;
// The blade's height below the player's top, as it swings from the stand.
constexpr float BLADE = 28.0f;

// The segments nearest to the blade first: a player strikes a tentacle where it
// passes the blade's height, not where it stands lower down by the shelf.
void nearest_to_blade(std::vector<SeenBox>& targets)
{
    const SeenBox p = seen_player();
    const auto away = [&](const SeenBox& t) {
        return std::abs(t.mid_x() - p.mid_x()) + std::abs(t.mid_y() - (p.y + BLADE));
    };
    std::stable_sort(targets.begin(), targets.end(),
                     [&](const SeenBox& a, const SeenBox& b) { return away(a) < away(b); });
}

// A jump from under a gold shelf bumps its head on the shelf: the floor under
// every shelf stone shown is no stand to jump from.
void keep_from_under_the_shelves(const DrawnFrame& seen, FightSight& sight)
{
    for (int16_t k = 0; k < DEMO_GUARDIAN4_STONES; k++)
        for (const SeenBox& b :
             seen.showing(DEMO_GUARDIAN4_PICTURE, {int16_t(k * DEMO_GUARDIAN4_STONE_STEP), DEMO_GUARDIAN4_STONE_Y,
                                                   DEMO_GUARDIAN4_STONE, DEMO_GUARDIAN4_STONE}))
            sight.bodies.push_back({b.x, b.y, b.w, 480.0f - b.y});
}

}  // namespace

void sight_guardian4(const DrawnFrame& seen, FightSight& sight)
{
    sight.clear();
    const int16_t picture = seen.picture(DEMO_GUARDIAN4_PICTURE);
    if (picture < 0)
        return;
    // The eyeball, while the lid shows held wide open (the one cell with gold
    // about the eyeball's hollow, which the stalk covers while the eyeball is
    // up it, where it still takes blows): the round in the middle of its cell.
    if (!seen.showing(DEMO_GUARDIAN4_PICTURE, LID_OPEN).empty()) {
        constexpr float half = float(DEMO_GUARDIAN4_EYEBALL) / 2.0f;
        for (const SeenBox& b : seen.showing(DEMO_GUARDIAN4_PICTURE, EYEBALL))
            sight.targets.push_back({b.mid_x() - half, b.mid_y() - half, 2.0f * half, 2.0f * half});
        if (!sight.targets.empty()) {
            keep_from_under_the_shelves(seen, sight);
            return;
        }
    }
    if (sight.memory[EYE_FIGHT] != 0.0f) {
        // The lid shut or the eyeball up its stalk: wait beside the eye, on the
        // floor right of it, to jump at it as soon as it opens; out of sight,
        // beside where it was last seen.
        for (const DrawnQuad& q : seen.quads)
            if (q.picture == picture && q.cell == EYEBALL && q.visible())
                sight.memory[EYE_X] = q.box.mid_x();
        if (sight.memory[EYE_X] != 0.0f)
            sight.wait_x = sight.memory[EYE_X] + WAIT_BESIDE;
        return;
    }
    // The tentacles, each drawn as its root and then its segments: the segments
    // shown above a root shown are out and fall to a blow. Once a frame shows
    // all four roots with nothing above them, the eye's fight has begun. A root
    // or a segment that does not show counts for nothing.
    int roots = 0, up = 0;
    const DrawnQuad* root = nullptr;
    bool root_up = false;
    for (const DrawnQuad& q : seen.quads) {
        if (q.picture != picture)
            continue;
        if (q.cell == ROOT) {
            // A hidden root still ends the segments of the root before it.
            up += root_up;
            root_up = false;
            root = q.visible() ? &q : nullptr;
            roots += root != nullptr;
        } else if (q.cell == SEGMENT && q.visible() && root && q.box.mid_y() < root->box.y) {
            root_up = true;
            sight.targets.push_back(q.box);
        }
    }
    up += root_up;
    if (roots == TENTACLES && up == 0)
        sight.memory[EYE_FIGHT] = 1.0f;
    nearest_to_blade(sight.targets);
}
