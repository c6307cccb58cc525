// Guardian 4's map rooms, hall gate values and picture.
// PENDING: filled with the guardian: its sets, "b04.png", its arena's rooms and the gate's values.
#include "support/demo/writers.h"

void demo_guardian4(DemoGuardian&) {}
