// Sub-slot pools: light records that one task owns and runs from its own update
// (sparks, debris, particles, the pieces of the boot loading screen). A sub-slot
// is started with the scheduler's creation arguments and spawn position.
#pragma once
#include <cstdint>

struct SubSlot;

using SubSlotFn = void (*)(SubSlot*);
using SubSlotBoolFn = bool (*)(SubSlot*);  // false ends the sub-slot

enum : int {
    SUBSLOT_INT_ARG_MAX = 8,
    SUBSLOT_FLOAT_ARG_MAX = 8,
    SUBSLOT_PTR_ARG_MAX = 4,
};

// A word that object code uses as a counter or as a float.
union SubSlotWord {
    int32_t i;
    uint32_t u;
    float f;
};

struct SubSlot {
    float x, y;
    SubSlotWord t;  // 0 at start
    float floats[8];
    int32_t ints[8];
    void* ptrs[4];
    SubSlotWord vars[8];  // not set at start
    SubSlotFn init_fn;
    SubSlotBoolFn update_fn;  // set by init_fn
    SubSlotFn destroy_fn;     // set by init_fn, may stay empty
    uint8_t active;
};

struct SubSlotPool {
    int32_t count;
    SubSlot* slots;  // null for a count of 0
};

SubSlotPool* task_subslot_pool_create(int32_t count);
SubSlot* task_subslot_start(SubSlotPool* pool, SubSlotFn init);
void task_subslot_pool_run(SubSlotPool* pool);
void task_subslot_pool_free(SubSlotPool* pool);
