// Guardian slots 12 to 14, the one-hit flyer (resting, flying, fast): their
// gates' values. Called once for each of the three slots; it claims nothing (the
// flyer's cells are the ceiling flyer's, on "02comenemy.png").
#include "support/demo/writers.h"

void demo_guardian_flyer(DemoGuardian& g)
{
    // p0: 0 rests first, else flies at once; p1 the defeat effect's drop kind;
    // p3 non-zero the fast look.
    const bool flying = g.slot != 12, fast = g.slot == 14;
    g.gate->params[1] = flying ? 1 : 0;
    g.gate->params[2] = 1;
    g.gate->params[4] = fast ? 1 : 0;
}
