// The final guardian (slot 8): an invisible controller that runs a sequence of
// forms, each its own object, and waits on each for its done signal in its work
// slot 1. It paints a black backdrop, holds the arena's walls as solid boxes,
// shows the arena from the guardian map as movable pieces and starts the first
// form; after the first form's defeat the player's key items decide whether the
// fight ends there or goes on to the later forms and the closing scene.
// Game thread only.
//
// Controller (list 15, made by the guardian-room controller):
//   ints: read by its children only (the first form p0 life, p1 shot speed
//   level, p2 shot damage)
//   state 0..16, anim_seq the sub-state (children write it in state 2)
//   work[0] frames of the step, [1] done signal, [2] the looping sound's voice
//   (-1 none); [10..] the serials of what the pointers hold
//   ptrs[0], [1] door halves, [2] light swarm or backdrop, [3] thunder tunnel,
//   [4] the closing scene's player action, [5] player carrier, [6] the first
//   form, [7] the child waited on in the later states
//   life 1, 0 once the fight is won (states 3 and 9)
//
// Children keep the controller's serial and end once it has gone.
#pragma once
#include <cstdint>

struct Task;

enum : uint16_t {
    GUARDIAN8_SET_FIRST = 258,  // "b08-1": the first form, its shot and the spirit figures
    GUARDIAN8_CELL_SHOT = 1,
};

enum : int {
    // Controller states.
    GUARDIAN8_START = 0,
    GUARDIAN8_FIRST_FORM = 1,
    GUARDIAN8_DECISION = 2,
    GUARDIAN8_TRANSFORM = 3,
    GUARDIAN8_UNBEATEN = 4,
    GUARDIAN8_SECOND_FORM = 5,
    GUARDIAN8_THIRD_FORM = 6,
    GUARDIAN8_TENTACLES = 7,
    GUARDIAN8_RING = 8,
    GUARDIAN8_LAST_FORM = 9,
    GUARDIAN8_WALK_IN = 10,
    GUARDIAN8_REWARD = 11,
    GUARDIAN8_CLOSING = 12,
    GUARDIAN8_WALK_OFF = 13,
    GUARDIAN8_CLOSING_FADE = 14,
    GUARDIAN8_TIMED_WAIT = 15,
    GUARDIAN8_TIMED_FADE = 16,
    // Sub-states of state 2.
    GUARDIAN8_SUB_READ = 0,
    GUARDIAN8_SUB_NO_ITEMS = 1,
    GUARDIAN8_SUB_WAIT = 2,
    GUARDIAN8_SUB_FIGURE_SHOWN = 3,
    GUARDIAN8_SUB_FIGURES_DONE = 4,
    GUARDIAN8_SUB_SECOND_FORM = 5,
    // Controller slots.
    GUARDIAN8_WORK_FRAMES = 0,
    GUARDIAN8_WORK_SIGNAL = 1,
    GUARDIAN8_WORK_VOICE = 2,
    GUARDIAN8_WORK_LEFT_SERIAL = 10,
    GUARDIAN8_WORK_RIGHT_SERIAL = 11,
    GUARDIAN8_WORK_SWARM_SERIAL = 12,
    GUARDIAN8_WORK_TUNNEL_SERIAL = 13,
    GUARDIAN8_WORK_ACTION_SERIAL = 14,
    GUARDIAN8_WORK_CARRIER_SERIAL = 15,
    GUARDIAN8_WORK_FIRST_SERIAL = 16,
    GUARDIAN8_WORK_CHILD_SERIAL = 17,
    GUARDIAN8_WORK_CHILD_SUB = 18,  // the sub-state a lost spirit figure or second form stands for
    GUARDIAN8_PTR_LEFT = 0,
    GUARDIAN8_PTR_RIGHT = 1,
    GUARDIAN8_PTR_SWARM = 2,
    GUARDIAN8_PTR_TUNNEL = 3,
    GUARDIAN8_PTR_ACTION = 4,
    GUARDIAN8_PTR_CARRIER = 5,
    GUARDIAN8_PTR_FIRST = 6,
    GUARDIAN8_PTR_CHILD = 7,
    GUARDIAN8_INT_FIRST_LIFE = 0,
    GUARDIAN8_INT_SHOT_SPEED = 1,
    GUARDIAN8_INT_SHOT_DAMAGE = 2,

    // Every child: pointer 0 its owner, work 1 the owner's serial.
    GUARDIAN8_CHILD_PTR_OWNER = 0,
    GUARDIAN8_CHILD_WORK_SERIAL = 1,
};

// Flag-word bits of the fight.
enum : uint32_t {
    GUARDIAN8_FW2_DYNAMIC_TERRAIN = 0x4000,  // word 2: the arena's solid boxes are its ground
    GUARDIAN8_FW3_MOVE_RULE = 0x800,         // word 3: the arena move rule of the later forms
    GUARDIAN8_FW4_TIMED = 0x800,             // word 4: a timed run: the short closing
};

// ---- the controller ----
void guardian8_create(Task* task);  // guardians.h
bool guardian8_update(Task* task);
void guardian8_post_update(Task* task);
void guardian8_draw(Task* task);
void guardian8_destroy(Task* task);

// The owner a child keeps in pointer 0 and work 1, while it lives.
Task* guardian8_owner(const Task* child);
// The view's scroll (the screen base) of the task.
void guardian8_screen_base(const Task* task, float& x, float& y);

// The destroy of objects that keep a sub-slot pool in pointer slot 3 (the ring
// tunnel, guardian 7's columns): the pool is freed (its parts' destroys run),
// then the slot is released with the life.
void guardian8_destroy_free_pool_p3(Task* t);
