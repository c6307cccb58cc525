#include "input/bindings.h"

int32_t input_lock_mask = -1;

void bindings_reset()
{
    input_lock_mask = -1;
}

// PENDING: fill the action binding record with the default keyboard set and the
// default pad sets of every device kind.
void world_set_default_action_map() {}
