// Guardian slot 9, the great blob fought on the hall room's own floor (the slot
// has no guardian map): its gate's values. Its pictures are the miniboss room's
// sets 279 and 280.
#include "support/demo/writers.h"

#include <cstddef>

void demo_guardian_blob(DemoGuardian& g)
{
    // p0..p14: drop amount 0 (the drop chooses) of kind 1, strength 1, 16 hit
    // points, contact 3, experience 10, a copy every 180 frames, two at most,
    // each of speed 0, 1 hit point, contact 2, pattern 2 every 90 +- 20 frames,
    // bombs of 2.
    static const int16_t values[15] = {0, 1, 1, 16, 3, 10, 180, 2, 0, 1, 2, 2, 90, 20, 2};
    for (size_t i = 0; i < 15; i++)
        g.gate->params[1 + i] = values[i];
}
