#include "support/fighter_sights.h"

#include <algorithm>
#include <cmath>

// The nearer of the targets to the player first.
void nearest_first(std::vector<SeenBox>& targets)
{
    const float mid = seen_player().mid_x();
    std::stable_sort(targets.begin(), targets.end(), [&](const SeenBox& a, const SeenBox& b) {
        return std::abs(a.mid_x() - mid) < std::abs(b.mid_x() - mid);
    });
}
