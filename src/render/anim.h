// Animation instances: a running animation of one parsed animation set.
#pragma once

struct AnimInstance;

// PENDING: the animation module is not built yet.
void anim_free(AnimInstance* instance);
