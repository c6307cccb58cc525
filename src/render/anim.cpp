#include "render/anim.h"

// PENDING: give the instance's memory back to the main heap (null is ignored).
void anim_free(AnimInstance*) {}
