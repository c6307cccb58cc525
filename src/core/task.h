// Task scheduler: the fixed pool of task records, the priority lists, the
// creation arguments, the run window, pause and freeze, and the frame passes.
// Game thread only.
#pragma once
#include <cstdint>

#include "core/sprite_record.h"

struct ObjectSlot;
struct Task;

using TaskFn = void (*)(Task*);
using TaskBoolFn = bool (*)(Task*);  // true keeps the task, false ends it

enum : int {
    TASK_CAPACITY = 1536,
    TASK_LIST_COUNT = 60,
    TASK_CHANNEL_COUNT = 30,
    TASK_INT_ARG_MAX = 32,
    TASK_FLOAT_ARG_MAX = 32,
    TASK_PTR_ARG_MAX = 16,
};

// Pause-word bits and the pause masks object types use.
enum : uint32_t {
    TASK_PAUSE_TIME_STOP = 1u << 0,   // the time-stop effect holds
    TASK_PAUSE_TRANSITION = 1u << 1,  // scroll, wipe, menu, talk, shop, pop-up, player sequence
    TASK_PAUSE_ENTRANCE = 1u << 2,    // an entrance walk runs
    TASK_PAUSE_NEVER = 0x80000000u,   // mask: never paused and never frozen
};

struct Task {
    TaskFn create_fn;
    TaskBoolFn update_fn;
    TaskFn queue_draw_fn;
    TaskBoolFn after_hit_fn;
    TaskFn draw_fn;
    TaskFn destroy_fn;
    TaskFn post_update_fn;
    int32_t state;
    int32_t ints[32];
    void* ptrs[16];
    int32_t work[32];
    float floats[32];
    float x, y;          // room position for world objects, screen position otherwise
    float z;             // depth given to the quads' vertices
    float aux[3];
    float base_x, base_y;  // spawn screen origin
    int32_t life;
    SpriteRecord sprite;
    uint16_t anim_seq;
    uint16_t orient;     // quarter turns in bits 14-15, mirror in bit 13
    uint8_t gate_param;
    void* gate_ref;
    uint32_t pause_mask;
    uint32_t opt_bits;
    TaskFn frame_hook_fn;
    TaskBoolFn update_runner_fn;
    TaskBoolFn after_hit_runner_fn;
    float hit_angle;
    uint32_t contacts[4];
    int32_t box_contact;
    int32_t attack_hit;
    uint32_t hit_flags;
    uint32_t hit_kind;
    int32_t hit_dir;
    int32_t damage_sum;
    int32_t spare[4];
    int32_t contacts_aged;
    ObjectSlot* slot;
    int32_t damage;
    int16_t free_next, free_prev;  // record ring
    int16_t list;
    int16_t index;
    uint32_t serial;     // never 0 for a live task
    uint8_t active;
    Task* next;
    Task* prev;
    uint8_t field_buf, view, slot_list, field_no, room_no, screen_no;
    int32_t spawn_tag;
    int32_t depth;
    int32_t layer;
    float draw_x, draw_y;
};

struct TaskIntArgs {
    int32_t values[TASK_INT_ARG_MAX];
    uint8_t count;
};
struct TaskFloatArgs {
    float values[TASK_FLOAT_ARG_MAX];
    uint8_t count;
};
struct TaskPtrArgs {
    void* values[TASK_PTR_ARG_MAX];
    uint8_t count;
};

// Copied into every new task and sub-slot; stays until set again.
struct TaskSpawnPos {
    float x, y;                // within the screen
    float origin_x, origin_y;  // screen origin in the field
};

extern Task* task_pool;
extern int16_t task_capacity;
extern int16_t task_list_count;
extern int16_t* task_list_heads;  // -1 for an empty list
extern int16_t* task_list_tails;
extern int16_t task_free_head;
extern int16_t task_used_count;
extern uint32_t task_serial_counter;
extern TaskIntArgs task_int_args;
extern TaskFloatArgs task_float_args;
extern TaskPtrArgs task_ptr_args;
extern TaskSpawnPos task_spawn_pos;
extern int16_t task_run_first, task_run_end;  // end exclusive
extern int16_t task_pending_first, task_pending_end;
extern uint8_t task_pending_flag;
extern uint32_t task_pause_bits;
extern uint8_t task_freeze;
extern uint8_t task_clearing;
extern Task** task_channel_table;  // TASK_CHANNEL_COUNT entries

bool task_system_init();
// Back to the state before task_system_init (no pool); tests start from here.
void task_reset_for_tests();

Task* task_create(int16_t list, TaskFn creator);
Task* task_create_unstarted(int16_t list, TaskFn creator);
void task_push_int(int32_t value);
void task_push_float(float value);
void task_push_ptr(void* value);
void task_set_spawn_pos(int16_t x, int16_t y);

// The record of the pool that holds the address (a word inside a task's slots),
// or null for an address outside the pool.
Task* task_record_holding(const void* address);

void task_kill(Task* task);
void task_kill_with_destroy(Task* task);
void task_clear_all();

// What a full object pool hands out in place of a new task: one scratch record
// outside the pool, on no list, never run, and ignored by both kills, so a caller
// may write it freely and later end its "child" without touching a live task.
// Blank (inactive, serial 0, no callbacks) each time it is handed out.
Task* task_inert();
bool task_is_inert(const Task* task);

void task_pass_frame_start();
void task_pass_update();
void task_pass_queue_draw();
void task_pass_after_hit();

void task_request_run_window(int16_t first, int16_t end);
void task_apply_pending_window();

bool task_run_update(Task* task);
bool task_run_after_hit(Task* task);
void task_reset_frame_hits(Task* task);
void task_clear_hit_fields(Task* task);
