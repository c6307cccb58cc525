#include "creatures/lizardman.h"

// PENDING: set up the lizard man: its animation, states, body and contact boxes; its body box weighs 12 on a
// weighing span. Until then the object is inert: no callbacks, so it lives, unseen and unmoving, until its list
// is destroyed. Weighing spans compare creators with this one, so it stays a function of its own.
void lizardman_create(Task*) {}
