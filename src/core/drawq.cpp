#include "core/drawq.h"

#include "core/heap.h"
#include "core/system.h"
#include "core/task.h"

DrawQueue draw_queue = {};
LayerDrawRequest* layer_draw_requests = nullptr;
LayerDrawRequest* layer_draw_cursor = nullptr;
int32_t layer_draw_count = 0;
Task* drawq_layer_tasks[DRAWQ_LAYER_DEPTH_COUNT] = {};

static_assert(sizeof(DrawQueueEntry) == sizeof(LayerDrawRequest), "both arrays sort with one comparison");

// Merge space for the sorts: the larger of the two arrays.
static DrawQueueEntry drawq_sort_scratch[DRAWQ_CAPACITY];

// Stable and in place, with no allocation: equal keys keep queue order on every
// machine, and the frame never calls the C library's allocator. Bottom-up merge
// sort over the static scratch array.
template <typename Entry, typename Key>
static void drawq_stable_sort(Entry* a, int32_t n, Key key)
{
    static_assert(sizeof(Entry) == sizeof(DrawQueueEntry));
    Entry* tmp = reinterpret_cast<Entry*>(drawq_sort_scratch);
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n - width; lo += 2 * width) {
            int32_t mid = lo + width;
            int32_t hi = mid + width < n ? mid + width : n;
            int32_t i = lo, j = mid, k = 0;
            while (i < mid && j < hi)
                tmp[k++] = key(a[j]) < key(a[i]) ? a[j++] : a[i++];
            while (i < mid)
                tmp[k++] = a[i++];
            // What is left of the right run is already in place.
            for (int32_t m = 0; m < k; m++)
                a[lo + m] = tmp[m];
        }
    }
}

static int32_t drawq_depth_key(const DrawQueueEntry& e)
{
    return e.depth;
}

static int32_t drawq_request_depth_key(const LayerDrawRequest& r)
{
    return r.depth;
}

static int32_t drawq_layer_key(const LayerDrawRequest& r)
{
    return r.layer;
}

// The layer task registered for a table slot, or null. A clear of all tasks frees
// layer tasks without their after-hit pass, so an entry may name a freed record or
// one another task has taken since: such an entry is dropped.
static Task* drawq_layer_task_at(int32_t slot)
{
    Task* t = drawq_layer_tasks[slot];
    if (t && !(t->active && t->draw_fn == drawq_layer_task_draw && t->ints[0] == slot)) {
        drawq_layer_tasks[slot] = nullptr;
        t = nullptr;
    }
    return t;
}

bool drawq_init()
{
    drawq_reset();
    draw_queue.entries =
        static_cast<DrawQueueEntry*>(heap_alloc(main_heap, DRAWQ_CAPACITY * sizeof(DrawQueueEntry)));
    layer_draw_requests =
        static_cast<LayerDrawRequest*>(heap_alloc(main_heap, DRAWQ_LAYER_CAPACITY * sizeof(LayerDrawRequest)));
    layer_draw_cursor = layer_draw_requests;
    return draw_queue.entries && layer_draw_requests;
}

void drawq_reset()
{
    draw_queue = {};
    layer_draw_requests = nullptr;
    layer_draw_cursor = nullptr;
    layer_draw_count = 0;
    for (Task*& t : drawq_layer_tasks)
        t = nullptr;
}

void drawq_reset_layer_requests()
{
    layer_draw_cursor = layer_draw_requests;
    layer_draw_count = 0;
}

static void drawq_append(int32_t depth, int16_t index)
{
    if (draw_queue.count >= DRAWQ_CAPACITY)
        return;
    draw_queue.entries[draw_queue.count++] = DrawQueueEntry{depth, 0, index};
}

void drawq_enqueue_self(Task* task)
{
    drawq_append(task->depth, task->index);
}

void drawq_enqueue_self_behind(Task* task)
{
    drawq_append(task->depth - DRAWQ_BEHIND, task->index);
}

void drawq_enqueue_layered(Task* task)
{
    drawq_request_layer(task->layer, task->depth, task->index, task);
}

void drawq_request_layer(int32_t layer, int32_t depth, int16_t index, Task* task)
{
    // The layer-task table covers depths -100 to 199 only; outside it the task is
    // still drawn at its depth, just without ordering by layer.
    if (depth < -DRAWQ_LAYER_DEPTH_OFFSET || depth >= DRAWQ_LAYER_DEPTH_COUNT - DRAWQ_LAYER_DEPTH_OFFSET) {
        drawq_append(depth, index);
        return;
    }
    LayerDrawRequest request{depth + DRAWQ_LAYER_DEPTH_OFFSET, layer, index};
    Task* layer_task = drawq_layer_task_at(depth + DRAWQ_LAYER_DEPTH_OFFSET);
    if (layer_task) {
        drawq_layer_add_request(&request, layer_task);
        return;
    }
    uint8_t int_count = task_int_args.count;
    uint8_t ptr_count = task_ptr_args.count;
    task_push_int(depth);
    task_push_ptr(&request);
    // A refused creation leaves its arguments queued for the next task; the pointer
    // names this stack frame, so take both back.
    if (!task_create(task->list, drawq_layer_task_create)) {
        task_int_args.count = int_count;
        task_ptr_args.count = ptr_count;
    }
}

void drawq_layer_add_request(const LayerDrawRequest* request, Task* layer_task)
{
    if (layer_draw_count >= DRAWQ_LAYER_CAPACITY)
        return;
    layer_draw_requests[layer_draw_count++] = *request;
    layer_task->work[0]++;
}

void drawq_layer_task_create(Task* task)
{
    int32_t depth = task->ints[0];
    task->depth = depth;
    task->ints[0] = depth + DRAWQ_LAYER_DEPTH_OFFSET;
    drawq_layer_tasks[task->ints[0]] = task;
    task->work[0] = 0;
    task->queue_draw_fn = drawq_enqueue_self;
    task->draw_fn = drawq_layer_task_draw;
    task->after_hit_fn = drawq_layer_task_end;
    drawq_layer_add_request(static_cast<const LayerDrawRequest*>(task->ptrs[0]), task);
    task->pause_mask = TASK_PAUSE_NEVER;
}

void drawq_layer_task_draw(Task* task)
{
    int32_t n = task->work[0];
    drawq_stable_sort(layer_draw_cursor, n, drawq_layer_key);
    for (int32_t i = 0; i < n; i++) {
        const LayerDrawRequest* request = layer_draw_cursor++;
        if (system_flag(SYSF_TASKS_CLEARED))
            continue;
        Task* t = &task_pool[request->task_index];
        if (t->draw_fn)
            t->draw_fn(t);
    }
}

bool drawq_layer_task_end(Task* task)
{
    drawq_layer_tasks[task->ints[0]] = nullptr;
    return false;
}

void drawq_sort_queue()
{
    drawq_stable_sort(draw_queue.entries, draw_queue.count, drawq_depth_key);
    drawq_stable_sort(layer_draw_requests, layer_draw_count, drawq_request_depth_key);
}
