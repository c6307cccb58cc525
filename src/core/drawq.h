// Draw-order queue: tasks queue themselves by depth in the queue-for-draw pass and
// are drawn in depth order once per frame by the walk of render/drawq_walk.h.
// Tasks sharing one depth can instead ask to be drawn by layer: one layer task
// per depth draws their requests sorted by layer. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    DRAWQ_CAPACITY = 500,
    DRAWQ_LAYER_CAPACITY = 300,
    // The layer-task table is indexed by depth + 100: layered depths -100 to 199.
    DRAWQ_LAYER_DEPTH_OFFSET = 100,
    DRAWQ_LAYER_DEPTH_COUNT = 300,
    // Depth offset of drawq_enqueue_self_behind.
    DRAWQ_BEHIND = 100,
};

struct DrawQueueEntry {
    int32_t depth;
    int32_t reserved;    // not used
    int16_t task_index;
};

// Same shape as DrawQueueEntry, so both sort by their first word.
struct LayerDrawRequest {
    int32_t depth;       // depth + 100
    int32_t layer;
    int16_t task_index;
};

struct DrawQueue {
    DrawQueueEntry* entries;  // DRAWQ_CAPACITY, from the main heap
    int32_t count;
};

extern DrawQueue draw_queue;
extern LayerDrawRequest* layer_draw_requests;  // DRAWQ_LAYER_CAPACITY, from the main heap
extern LayerDrawRequest* layer_draw_cursor;    // next request a layer task draws
extern int32_t layer_draw_count;
extern Task* drawq_layer_tasks[DRAWQ_LAYER_DEPTH_COUNT];

// Game set-up: takes both arrays from the main heap and empties the queue, the
// requests and the layer-task table. False when the heap cannot give them.
bool drawq_init();
// Start-up state (no arrays), for tests.
void drawq_reset();
// Frame start: the layer-request cursor back to the array's start, no requests.
void drawq_reset_layer_requests();

void drawq_enqueue_self(Task* task);
void drawq_enqueue_self_behind(Task* task);
void drawq_enqueue_layered(Task* task);
void drawq_request_layer(int32_t layer, int32_t depth, int16_t index, Task* task);
void drawq_layer_add_request(const LayerDrawRequest* request, Task* layer_task);

void drawq_layer_task_create(Task* task);
void drawq_layer_task_draw(Task* task);
bool drawq_layer_task_end(Task* task);

// The walk's first step: the queue and the layer requests sorted by depth, each
// keeping queue order among equal depths.
void drawq_sort_queue();
