#include "support/fighter_sights.h"

#include "support/demo/guardian7.h"

void sight_guardian7(const DrawnFrame& seen, FightSight& sight)
{
    // The core while it shows its gold face; the dark plate it shows shut is
    // waited out.
    sight.clear();
    sight.targets = seen.showing(DEMO_GUARDIAN7_PICTURE, {DEMO_GUARDIAN7_CORE_OPEN_X, DEMO_GUARDIAN7_CORE_Y,
                                                          DEMO_GUARDIAN7_CORE_W, DEMO_GUARDIAN7_CORE_H});
}
