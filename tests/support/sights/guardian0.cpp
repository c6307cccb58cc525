#include "support/fighter_sights.h"

#include "support/demo/guardian0.h"

void sight_guardian0(const DrawnFrame& seen, FightSight& sight)
{
    // Its two yellow weak points, while they show; the nearer first.
    sight.clear();
    sight.targets = seen.showing(DEMO_GUARDIAN0_PICTURE, {DEMO_GUARDIAN0_WEAK_CELL_X, 0, DEMO_GUARDIAN0_CELL,
                                                          DEMO_GUARDIAN0_CELL});
    nearest_first(sight.targets);
}
