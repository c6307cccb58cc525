#include "creatures/mudman_spawner.h"

// PENDING: set up the mud man spawner and the mud men it raises; its body box weighs 6 on a weighing span. Until
// then the object is inert: no callbacks, so it lives, unseen and unmoving, until its list is destroyed.
// Weighing spans compare creators with this one, so it stays a function of its own.
void mudman_spawner_create(Task*) {}
