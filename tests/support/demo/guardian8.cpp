// Guardian 8's map rooms, hall gate values and picture.
// PENDING: filled with the guardian: its sets, "b08.png", its arena's rooms and the gate's values.
#include "support/demo/writers.h"

void demo_guardian8(DemoGuardian&) {}
