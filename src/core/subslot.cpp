/*
 * Keeps fixed arrays of small records in main_heap and reuses their inactive entries. A start
 * moves the queued task arguments and the spawn position into the first free entry, then calls its
 * init, which installs the other callbacks. A run calls the updates in array order and releases an
 * entry once its update returns false.
 */
#include "core/subslot.h"

#include <algorithm>

#include "core/heap.h"
#include "core/task.h"

SubSlotPool* task_subslot_pool_create(int32_t count)
{
    auto* pool = static_cast<SubSlotPool*>(heap_alloc(main_heap, sizeof(SubSlotPool)));
    if (!pool)
        return nullptr;
    pool->count = count;
    pool->slots = nullptr;
    if (count <= 0)
        return pool;
    // A count the arena cannot hold gives no pool rather than a short array.
    uint64_t bytes = uint64_t(count) * sizeof(SubSlot);
    // The cast below would shrink a larger size, and the loop would then write past the block.
    if (bytes > UINT32_MAX)
        pool->slots = nullptr;
    else
        pool->slots = static_cast<SubSlot*>(heap_alloc(main_heap, uint32_t(bytes)));
    if (!pool->slots) {
        heap_free(pool);
        return nullptr;
    }
    for (int32_t i = 0; i < count; i++) {
        SubSlot* s = &pool->slots[i];
        s->active = 0;
        s->update_fn = nullptr;
        s->destroy_fn = nullptr;
    }
    return pool;
}

SubSlot* task_subslot_start(SubSlotPool* pool, SubSlotFn init)
{
    if (!init)
        return nullptr;
    // The queues are shared with task creation and can hold more than a sub-slot: of 10 queued
    // ints, the first 8 are kept.
    task_int_args.count = uint8_t(std::min<int>(task_int_args.count, SUBSLOT_INT_ARG_MAX));
    task_float_args.count = uint8_t(std::min<int>(task_float_args.count, SUBSLOT_FLOAT_ARG_MAX));
    task_ptr_args.count = uint8_t(std::min<int>(task_ptr_args.count, SUBSLOT_PTR_ARG_MAX));

    SubSlot* s = nullptr;
    // A pool whose creation failed is a full pool.
    int32_t count = pool ? pool->count : 0;
    for (int32_t i = 0; i < count; i++) {
        if (pool->slots[i].active == 0) {
            s = &pool->slots[i];
            break;
        }
    }
    if (!s) {
        // Dropped here too, or the next task created would receive them.
        task_int_args.count = 0;
        task_float_args.count = 0;
        task_ptr_args.count = 0;
        return nullptr;
    }

    // Marked before init runs, so a start made from inside init cannot take the same entry.
    s->active = 1;
    s->init_fn = init;
    s->t.i = 0;
    s->x = task_spawn_pos.x;
    s->y = task_spawn_pos.y;
    for (int i = 0; i < task_int_args.count; i++)
        s->ints[i] = task_int_args.values[i];
    for (int i = 0; i < task_float_args.count; i++)
        s->floats[i] = task_float_args.values[i];
    for (int i = 0; i < task_ptr_args.count; i++)
        s->ptrs[i] = task_ptr_args.values[i];
    task_int_args.count = 0;
    task_float_args.count = 0;
    task_ptr_args.count = 0;

    init(s);
    return s;
}

void task_subslot_pool_run(SubSlotPool* pool)
{
    if (!pool)
        return;
    for (int32_t i = 0; i < pool->count; i++) {
        SubSlot* s = &pool->slots[i];
        if (!s->active || !s->update_fn)
            continue;
        // The entry stays active during its destroy call, so a start made there cannot reuse it.
        // The callbacks are cleared because a start does not reset them.
        if (!s->update_fn(s)) {
            if (s->destroy_fn)
                s->destroy_fn(s);
            s->active = 0;
            s->init_fn = nullptr;
            s->update_fn = nullptr;
            s->destroy_fn = nullptr;
        }
    }
}

void task_subslot_pool_free(SubSlotPool* pool)
{
    if (!pool)
        return;
    // Destroy callbacks run while the array still exists; the caller's pool pointer is dead
    // afterwards.
    for (int32_t i = 0; i < pool->count; i++) {
        SubSlot* s = &pool->slots[i];
        if (s->active && s->destroy_fn)
            s->destroy_fn(s);
    }
    if (pool->slots)
        heap_free(pool->slots);
    heap_free(pool);
}
