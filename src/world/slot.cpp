#include "world/slot.h"

// PENDING: when the task's slot names a slot whose state is neither 0 nor 255, mark
// it released (255) and, when life is below 1 and the slot has a placement, clear
// the placement's spawnable marker and apply its flag actions; then clear the
// task's slot field.
void slot_release(Task*, int32_t) {}
