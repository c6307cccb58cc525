// Guardian slots 12 to 14, the one-hit flyer (resting, flying, fast): their gates' values.
// Called once for each of the three slots; what it claims, it claims in slot 12's call.
// PENDING: filled with the flyer.
#include "support/demo/writers.h"

void demo_guardian_flyer(DemoGuardian&) {}
