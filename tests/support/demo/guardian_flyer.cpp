// Guardian slots 12 to 14, the one-hit flyer (resting, flying, fast): their gates' values.
// PENDING: filled with the flyer.
#include "support/demo/writers.h"

void demo_guardian_flyer(DemoGuardian&) {}
