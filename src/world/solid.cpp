#include "world/solid.h"

// PENDING: allocate the two solid-box lists of 50 boxes each. Until then no box
// can be registered.
void solid_alloc_lists() {}

// PENDING: set both list counts to 0.
void solid_clear_lists() {}
