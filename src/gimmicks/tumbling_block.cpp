#include "gimmicks/tumbling_block.h"

// PENDING: set up the tumbling block; its float slots 5 and 3 hold the extra weight and the load factor that a
// weighing span reads for its body box (200 + slot 5, times 1 + slot 3). Until then the object is inert: no
// callbacks, so it lives, unseen and unmoving, until its list is destroyed. Weighing spans compare creators with
// this one, so it stays a function of its own.
void gim_tumbling_block_create(Task*) {}
