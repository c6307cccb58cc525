#include "core/task.h"

#include <algorithm>
#include <cstring>

#include "core/heap.h"
#include "core/system.h"

Task* task_pool = nullptr;
int16_t task_capacity = 0;
int16_t task_list_count = 0;
int16_t* task_list_heads = nullptr;
int16_t* task_list_tails = nullptr;
int16_t task_free_head = 0;
int16_t task_used_count = 0;
uint32_t task_serial_counter = 0;
TaskIntArgs task_int_args = {};
TaskFloatArgs task_float_args = {};
TaskPtrArgs task_ptr_args = {};
TaskSpawnPos task_spawn_pos = {};
int16_t task_run_first = 0, task_run_end = 0;
int16_t task_pending_first = 0, task_pending_end = 0;
uint8_t task_pending_flag = 0;
uint32_t task_pause_bits = 0;
uint8_t task_freeze = 0;
uint8_t task_clearing = 0;
Task** task_channel_table = nullptr;

namespace {

void task_clear_callbacks(Task* t)
{
    t->create_fn = nullptr;
    t->update_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->draw_fn = nullptr;
    t->destroy_fn = nullptr;
    t->post_update_fn = nullptr;
}

// The record fields that initialisation and clearing put back; the rest keep
// whatever the record last held.
void task_blank_record(Task* t, int i)
{
    t->index = int16_t(i);
    t->free_next = int16_t(i + 1);
    t->free_prev = int16_t(i - 1);
    t->active = 0;
    t->create_fn = nullptr;
    t->update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->draw_fn = nullptr;
    t->destroy_fn = nullptr;
    t->next = nullptr;
    t->prev = nullptr;
}

void task_close_ring()
{
    task_pool[task_capacity - 1].free_next = 0;
    task_pool[0].free_prev = int16_t(task_capacity - 1);
}

void task_empty_lists()
{
    for (int l = 0; l < task_list_count; l++) {
        task_list_heads[l] = -1;
        task_list_tails[l] = -1;
    }
}

// Lists 0 and 1, the run window, then the last list unless the window reached it.
int task_visit_order(int16_t* order)
{
    int n = 0;
    order[n++] = 0;
    order[n++] = 1;
    int first = std::max<int>(task_run_first, 2);
    // The window indexes the list arrays: never past the last list.
    int end = std::min<int>(task_run_end, task_list_count);
    for (int l = first; l < end; l++)
        order[n++] = int16_t(l);
    if (end < task_list_count)
        order[n++] = int16_t(task_list_count - 1);
    return n;
}

Task* task_list_head(int16_t list)
{
    int16_t h = task_list_heads[list];
    return h < 0 ? nullptr : &task_pool[h];
}

// Empty pool, full run window, no pending window, no queued arguments; the
// pause word, the serial counter and the channel table are left alone.
void task_reset_scheduler()
{
    task_used_count = 0;
    task_free_head = 0;
    task_run_first = 0;
    task_run_end = task_list_count;
    task_pending_first = 0;
    task_pending_end = 0;
    task_pending_flag = 0;
    task_int_args.count = 0;
    task_float_args.count = 0;
    task_ptr_args.count = 0;
    task_clearing = 0;
    task_freeze = 0;
}

void task_end_through_pass(Task*& t)
{
    if (t->destroy_fn)
        t->destroy_fn(t);
    Task* next = t->next;
    task_kill(t);
    t = next;
}

}  // namespace

bool task_system_init()
{
    task_channel_table = static_cast<Task**>(heap_alloc(main_heap, sizeof(Task*) * TASK_CHANNEL_COUNT));
    task_pool = static_cast<Task*>(heap_alloc(main_heap, sizeof(Task) * TASK_CAPACITY));
    task_list_heads = static_cast<int16_t*>(heap_alloc(main_heap, sizeof(int16_t) * TASK_LIST_COUNT));
    task_list_tails = static_cast<int16_t*>(heap_alloc(main_heap, sizeof(int16_t) * TASK_LIST_COUNT));
    task_pause_bits = 0;
    // The lists and the channel table are used as unconditionally as the pool.
    if (!task_pool || !task_channel_table || !task_list_heads || !task_list_tails) {
        task_capacity = 0;
        task_list_count = 0;
        return false;
    }
    std::memset(task_channel_table, 0, sizeof(Task*) * TASK_CHANNEL_COUNT);
    std::memset(static_cast<void*>(task_pool), 0, sizeof(Task) * TASK_CAPACITY);
    std::memset(task_list_heads, 0, sizeof(int16_t) * TASK_LIST_COUNT);
    std::memset(task_list_tails, 0, sizeof(int16_t) * TASK_LIST_COUNT);

    for (int i = 0; i < TASK_CAPACITY; i++) {
        if (system_flag(SYSF_STOPPING))
            return false;
        Task* t = &task_pool[i];
        task_blank_record(t, i);
        t->update_runner_fn = task_run_update;
        t->after_hit_runner_fn = task_run_after_hit;
    }
    task_capacity = TASK_CAPACITY;
    task_list_count = TASK_LIST_COUNT;
    task_close_ring();

    for (int l = 0; l < TASK_LIST_COUNT; l++) {
        if (system_flag(SYSF_STOPPING))
            return false;
        task_list_heads[l] = -1;
        task_list_tails[l] = -1;
    }

    task_serial_counter = 0;
    task_reset_scheduler();
    return true;
}

namespace {
Task task_inert_record = {};
}

Task* task_inert()
{
    std::memset(static_cast<void*>(&task_inert_record), 0, sizeof task_inert_record);
    // No list and no pool index: nothing may link, queue or look it up.
    task_inert_record.list = -1;
    task_inert_record.index = -1;
    return &task_inert_record;
}

bool task_is_inert(const Task* t)
{
    return t == &task_inert_record;
}

void task_reset_for_tests()
{
    task_pool = nullptr;
    task_capacity = 0;
    task_list_count = 0;
    task_list_heads = nullptr;
    task_list_tails = nullptr;
    task_free_head = 0;
    task_used_count = 0;
    task_serial_counter = 0;
    task_int_args = {};
    task_float_args = {};
    task_ptr_args = {};
    task_spawn_pos = {};
    task_run_first = task_run_end = 0;
    task_pending_first = task_pending_end = 0;
    task_pending_flag = 0;
    task_pause_bits = 0;
    task_freeze = 0;
    task_clearing = 0;
    task_channel_table = nullptr;
}

Task* task_create_unstarted(int16_t list, TaskFn creator)
{
    if (task_clearing || list >= task_list_count || list < 0)
        return nullptr;
    if (task_used_count >= task_capacity)
        return nullptr;

    Task* t = &task_pool[task_free_head];
    task_used_count++;
    task_free_head = t->free_next;

    if (++task_serial_counter == 0)
        task_serial_counter = 1;
    t->next = nullptr;
    int16_t tail = task_list_tails[list];
    if (tail < 0) {
        t->prev = nullptr;
        task_list_heads[list] = t->index;
    } else {
        t->prev = &task_pool[tail];
        task_pool[tail].next = t;
    }
    task_list_tails[list] = t->index;
    t->list = list;
    t->serial = task_serial_counter;
    t->active = 1;

    task_clear_callbacks(t);
    t->create_fn = creator;
    t->frame_hook_fn = task_reset_frame_hits;
    t->state = 0;
    t->opt_bits = 0;
    task_clear_hit_fields(t);
    t->pause_mask = 0;
    // Only the room's spawn gate hands over a placement's conditions, after this.
    t->gate_param = 0;
    t->gate_ref = nullptr;

    // The counts are public bytes that object code also writes: never copy past a stack.
    int n = std::min<int>(task_int_args.count, TASK_INT_ARG_MAX);
    for (int i = 0; i < n; i++)
        t->ints[i] = task_int_args.values[i];
    n = std::min<int>(task_float_args.count, TASK_FLOAT_ARG_MAX);
    for (int i = 0; i < n; i++)
        t->floats[i] = task_float_args.values[i];
    n = std::min<int>(task_ptr_args.count, TASK_PTR_ARG_MAX);
    for (int i = 0; i < n; i++)
        t->ptrs[i] = task_ptr_args.values[i];
    task_int_args.count = 0;
    task_float_args.count = 0;
    task_ptr_args.count = 0;

    t->x = task_spawn_pos.x;
    t->y = task_spawn_pos.y;
    t->base_x = task_spawn_pos.origin_x;
    t->base_y = task_spawn_pos.origin_y;
    t->slot = nullptr;
    t->life = 1;
    return t;
}

Task* task_create(int16_t list, TaskFn creator)
{
    Task* t = task_create_unstarted(list, creator);
    if (t)
        creator(t);
    return t;
}

Task* task_record_holding(const void* address)
{
    if (!task_pool || !address)
        return nullptr;
    const auto at = reinterpret_cast<uintptr_t>(address);
    const auto first = reinterpret_cast<uintptr_t>(task_pool);
    if (at < first || at >= first + sizeof(Task) * size_t(task_capacity))
        return nullptr;
    return &task_pool[(at - first) / sizeof(Task)];
}

void task_push_int(int32_t value)
{
    if (task_int_args.count < TASK_INT_ARG_MAX)
        task_int_args.values[task_int_args.count++] = value;
}

void task_push_float(float value)
{
    if (task_float_args.count < TASK_FLOAT_ARG_MAX)
        task_float_args.values[task_float_args.count++] = value;
}

void task_push_ptr(void* value)
{
    if (task_ptr_args.count < TASK_PTR_ARG_MAX)
        task_ptr_args.values[task_ptr_args.count++] = value;
}

void task_set_spawn_pos(int16_t x, int16_t y)
{
    // Truncating division: the within-screen part keeps the sign of the position.
    task_spawn_pos.origin_x = float(int16_t((x / 640) * 640));
    task_spawn_pos.x = float(x % 640);
    task_spawn_pos.origin_y = float(int16_t((y / 480) * 480));
    task_spawn_pos.y = float(y % 480);
}

void task_kill(Task* t)
{
    if (task_is_inert(t))
        return;
    if (system_flag(SYSF_TASK_CLEARING)) {
        // task_clear_all rebuilds the lists and the ring itself.
        t->serial = 0;
        t->active = 0;
        task_clear_callbacks(t);
        return;
    }
    if (t->active != 1)
        return;

    Task* next = t->next;
    Task* prev = t->prev;
    if (prev)
        prev->next = next;
    else
        task_list_heads[t->list] = next ? next->index : -1;
    if (next)
        next->prev = prev;
    else
        task_list_tails[t->list] = prev ? prev->index : -1;
    t->next = nullptr;
    t->prev = nullptr;

    // Move the record to just before the free head, so it is the next one handed out.
    Task* head = &task_pool[task_free_head];
    if (t != head && head->free_prev != t->index) {
        task_pool[t->free_prev].free_next = t->free_next;
        task_pool[t->free_next].free_prev = t->free_prev;
        int16_t before = head->free_prev;
        t->free_prev = before;
        t->free_next = head->index;
        task_pool[before].free_next = t->index;
        head->free_prev = t->index;
    }
    t->serial = 0;
    t->active = 0;
    task_clear_callbacks(t);
    task_used_count--;
    task_free_head = t->index;
}

void task_kill_with_destroy(Task* t)
{
    if (!t->active || task_is_inert(t))
        return;
    if (t->destroy_fn)
        t->destroy_fn(t);
    task_kill(t);
}

void task_clear_all()
{
    system_flag_set(SYSF_TASK_CLEARING | SYSF_TASKS_CLEARED);
    task_clearing = 1;

    int i = 0;
    for (; i < task_capacity; i++) {
        if (system_flag(SYSF_STOPPING))
            break;
        Task* t = &task_pool[i];
        if (t->destroy_fn)
            t->destroy_fn(t);
        task_blank_record(t, i);
    }
    // Stopped early: the records not reached still carry ring links of the old
    // ring order, which would no longer form one ring after it is closed below.
    for (; i < task_capacity; i++) {
        task_pool[i].free_next = int16_t(i + 1);
        task_pool[i].free_prev = int16_t(i - 1);
    }

    system_flag_clear(SYSF_TASK_CLEARING);
    task_close_ring();
    task_empty_lists();

    task_reset_scheduler();
    // SYSF_TASKS_CLEARED stays until the next frame start: the rest of this
    // frame's passes and draws do nothing.
}

namespace {

// Calls a plain callback slot of every visited task that has it set.
void task_walk_calls(TaskFn Task::*slot)
{
    int16_t order[TASK_LIST_COUNT + 2];
    int n = task_visit_order(order);
    for (int k = 0; k < n; k++) {
        for (Task* t = task_list_head(order[k]); t; t = t->next) {
            if (t->*slot)
                (t->*slot)(t);
        }
    }
}

// Runs every visited task that has the callback slot set through its runner: a
// false result ends the task, clearing all tasks stops the whole pass.
void task_walk_runs(TaskBoolFn Task::*slot, TaskBoolFn Task::*runner)
{
    int16_t order[TASK_LIST_COUNT + 2];
    int n = task_visit_order(order);
    for (int k = 0; k < n; k++) {
        Task* t = task_list_head(order[k]);
        while (t) {
            if (!(t->*slot)) {
                t = t->next;
            } else if (!(t->*runner)(t)) {
                task_end_through_pass(t);
            } else {
                if (system_flag(SYSF_TASKS_CLEARED))
                    return;
                t = t->next;
            }
        }
    }
}

}  // namespace

void task_pass_frame_start()
{
    system_flag_clear(SYSF_TASKS_CLEARED);
    task_walk_calls(&Task::frame_hook_fn);
}

void task_pass_update()
{
    if (system_flag(SYSF_TASKS_CLEARED))
        return;
    task_walk_runs(&Task::update_fn, &Task::update_runner_fn);
}

void task_pass_queue_draw()
{
    if (system_flag(SYSF_TASKS_CLEARED))
        return;
    task_walk_calls(&Task::queue_draw_fn);
}

void task_pass_after_hit()
{
    if (system_flag(SYSF_TASKS_CLEARED))
        return;
    task_walk_runs(&Task::after_hit_fn, &Task::after_hit_runner_fn);
}

void task_request_run_window(int16_t first, int16_t end)
{
    task_pending_first = first;
    task_pending_end = end;
    task_pending_flag = 1;
}

void task_apply_pending_window()
{
    if (!task_pending_flag)
        return;
    task_run_first = task_pending_first;
    task_run_end = task_pending_end;
    task_pending_flag = 0;
}

bool task_run_update(Task* t)
{
    for (;;) {
        if (task_freeze && t->pause_mask != TASK_PAUSE_NEVER)
            return true;
        bool result = true;
        if ((task_pause_bits & t->pause_mask) == 0) {
            uint32_t serial = t->serial;
            result = t->update_fn(t);
            if (t->serial != serial) {
                // The task was killed during its update; the record may hold a new one.
                if (system_flag(SYSF_TASKS_CLEARED))
                    return true;
                // Nobody took the record (or its new task has no update): the
                // freed record must not run again.
                if (!t->active || !t->update_fn)
                    return true;
                continue;
            }
            // Cleared by its own update (task_clear_all keeps the serial): its
            // destroy already ran, so its post-update must not.
            if (!t->active)
                return true;
            if (!result)
                return false;
        }
        if (t->post_update_fn)
            t->post_update_fn(t);
        return result;
    }
}

bool task_run_after_hit(Task* t)
{
    if (task_freeze && t->pause_mask != TASK_PAUSE_NEVER)
        return true;
    // While only the time-stop bit is set, paused tasks still run their after-hit.
    if ((task_pause_bits & t->pause_mask) != 0 && task_pause_bits != TASK_PAUSE_TIME_STOP)
        return true;
    uint32_t serial = t->serial;
    bool result = t->after_hit_fn(t);
    if (t->serial != serial)
        return true;
    return result;
}

void task_reset_frame_hits(Task* t)
{
    t->damage = 0;
    t->box_contact = 0;
    t->attack_hit = 0;
    t->hit_flags = 0;
    t->damage_sum = 0;
    t->contacts_aged = 0;
}

void task_clear_hit_fields(Task* t)
{
    task_reset_frame_hits(t);
}
