// The walking villager (object type 25). Its creator is not built yet; what
// other creatures take from it is here. Game thread only.
#pragma once

struct Task;

// The destroy of creatures drawn from two animation instances: frees those of
// pointer slots 0 and 1, then releases the slot with the life (below 1 runs the
// placement's actions).
void people1_destroy(Task* t);
