#include "creatures/behemoth.h"

// PENDING: set up the behemoth: its animation, states, body and contact boxes; its body box weighs 50 on a
// weighing span. Until then the object is inert: no callbacks, so it lives, unseen and unmoving, until its list
// is destroyed. Weighing spans compare creators with this one, so it stays a function of its own.
void behemoth_create(Task*) {}
