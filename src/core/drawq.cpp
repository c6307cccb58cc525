#include "core/drawq.h"

#include <cstdlib>
#include <cstring>

#include "core/heap.h"
#include "core/system.h"
#include "core/task.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "world/flags.h"
#include "world/resources.h"
#include "world/view.h"

DrawQueue draw_queue = {};
LayerDrawRequest* layer_draw_requests = nullptr;
LayerDrawRequest* layer_draw_cursor = nullptr;
int32_t layer_draw_count = 0;
Task* drawq_layer_tasks[DRAWQ_LAYER_DEPTH_COUNT] = {};

static_assert(sizeof(DrawQueueEntry) == sizeof(LayerDrawRequest), "both arrays sort with one comparison");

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
    Task* layer_task = drawq_layer_tasks[depth + DRAWQ_LAYER_DEPTH_OFFSET];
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
    if (n > 0)
        std::qsort(layer_draw_cursor, static_cast<size_t>(n), sizeof(LayerDrawRequest), drawq_compare_layer);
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

void drawq_render_frame()
{
    if (draw_queue.count == 0)
        return;

    std::qsort(draw_queue.entries, static_cast<size_t>(draw_queue.count), sizeof(DrawQueueEntry),
               drawq_compare_depth);
    if (layer_draw_count > 0)
        std::qsort(layer_draw_requests, static_cast<size_t>(layer_draw_count), sizeof(LayerDrawRequest),
                   drawq_compare_depth);

    if (gx_begin_scene()) {
        gx_in_scene = 1;
        gx_screen_depth = static_cast<float>(object_depth_base);
        gx_reset_transform();
        gx_bind_main_target();
    }

    // Transitions and a few scenes draw flat.
    if (stereo_requested && gx_stereo_active) {
        bool flat = (flag_words[0] & 0x200u) || (flag_words[0] & 0x10000u) || (flag_words[2] & 0x10000u);
        gx_parallax_scale = flat ? 0.0f : gx_depth_scale;
    }

    // A draw callback may queue more: read the count anew.
    for (int32_t i = 0; i < draw_queue.count; i++) {
        if (system_flag(SYSF_TASKS_CLEARED))
            continue;
        Task* t = &task_pool[draw_queue.entries[i].task_index];
        if (t->draw_fn)
            t->draw_fn(t);
    }

    if (!(gx_present_frame() & GX_DEVICE_USABLE)) {
        game_release_device_resources();
        gx_release_device_resources();
    }

    draw_queue.count = 0;
    game_free_deferred_buffers();
}

static int32_t first_word(const void* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

static int32_t second_word(const void* p)
{
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(p) + sizeof(int32_t), sizeof v);
    return v;
}

int drawq_compare_depth(const void* a, const void* b)
{
    int32_t x = first_word(a), y = first_word(b);
    return (x > y) - (x < y);
}

int drawq_compare_layer(const void* a, const void* b)
{
    int32_t x = second_word(a), y = second_word(b);
    return (x > y) - (x < y);
}

void game_free_deferred_buffers()
{
    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        if (capture_pixel_buffers[i] && !(capture_keep_bits & (1u << i))) {
            std::free(capture_pixel_buffers[i]);
            capture_pixel_buffers[i] = nullptr;
        }
    }
}
