// Callbacks and routines that most object types share: destroy callbacks that free
// what an object holds and release its room object slot, empty callbacks, drawing
// preparation, the follower that tracks another task and filters its damage, hit-side
// and turning helpers, and a few small system tasks.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

// A task that can be ended from elsewhere (the time-stop effect registers itself).
extern Task* tracked_task;
// The running input-lock task, null when none.
extern Task* input_lock_task;

// Start-up state of the module, for tests.
void objects_reset();

// ---- generic callbacks ----
void obj_destroy_release_slot(Task* task);
void obj_destroy_free_anim_p0(Task* task);
void obj_destroy_free_anim_p1(Task* task);
void obj_destroy_free_anims_p1_p2(Task* task);
void obj_destroy_pool_and_slot(Task* task);
void obj_destroy_free_pool_p1(Task* task);
bool obj_callback_true(Task* task);
// An update that ends its task at once.
bool obj_callback_false(Task* task);
void obj_nop_callback(Task* task);

// ---- shared routines ----
void obj_prepare_draw(Task* task);
Task* obj_attach_follower(Task* task);
int obj_hit_side(Task* task, float dx);
// The scroll of the task's view into draw_x, draw_y (views 0 and 1; 0, 0 for any
// other view): what an object subtracts from its room position for the terrain
// and hit-box queries of its screen.
void obj_refresh_scroll(Task* task);
bool obj_accept_hit_from_direction(Task* task, float vx, float vy);
float math_turn_angle_toward(float angle, float target, float step);
void math_snap10_add(float& value, int16_t offset);
// The point's y is snapped; its x is left as it is.
void math_snap10_plus2(float& x, float& y);
void task_kill_tracked();
void task_kill_tracked_flagged();
void game_set_language(uint8_t index);

// ---- system tasks ----
void game_start_input_lock();
void game_input_lock_create(Task* task);
bool game_input_lock_update(Task* task);
void game_input_lock_destroy(Task* task);

void game_start_timed_mode();
void game_timed_mode_create(Task* task);
bool game_timed_mode_update(Task* task);
void game_timed_mode_destroy(Task* task);

void game_frame_clear_create(Task* task);
bool game_frame_clear_update(Task* task);

void task_frame_timer_create(Task* task);
bool task_frame_timer_update(Task* task);

// ---- follower ----
void obj_follower_create(Task* task);
bool obj_follower_update(Task* task);
bool obj_follower_after_hit(Task* task);
