// Guardian slot 9, the type-144 blob fought in the hall: its gate's values.
// PENDING: filled with the blob.
#include "support/demo/writers.h"

void demo_guardian_blob(DemoGuardian&) {}
