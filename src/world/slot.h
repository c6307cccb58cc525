// Room object pool: the slots that tie world objects to their part of the world
// (field, room or screen) and to the placement they came from, so that whole
// lists of objects can be destroyed when the player moves on, and so that a
// defeated object disables its placement and applies its flag actions.
// Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"

struct Placement;

enum : uint8_t {
    SLOT_FREE = 0,
    SLOT_FIELD = 1,
    SLOT_ROOM = 2,
    SLOT_SCREEN = 3,
    SLOT_RELEASED = 255,  // given back; unlinked and freed by the next sweep
};

enum : int {
    SLOT_FIELD_CAPACITY = 50,
    SLOT_ROOM_CAPACITY = 50,
    SLOT_SCREEN_CAPACITY = 200,
    SLOT_LIST_FIELD = -1,  // list index of field slots
};

struct ObjectSlot {
    ObjectSlot* next;      // toward the tail (older slots)
    ObjectSlot* prev;      // toward the head
    Task* task;
    uint8_t state;
    int32_t list_index;    // buffer 0 or 1; SLOT_LIST_FIELD for field slots
    int32_t owner_serial;  // the task's serial when the slot was filled
    Placement* placement;  // null for objects not spawned from a placement
};

// One double-buffered family: two arrays of the same capacity from the main
// heap and their two lists, newest slot first.
struct SlotFamily {
    ObjectSlot* slots[2];
    ObjectSlot* heads[2];
    uint16_t capacity;
    uint8_t state;  // the state of a filled slot
};

extern SlotFamily field_slots;   // buffer = the field buffer index
extern SlotFamily room_slots;    // buffer = the view index
extern SlotFamily screen_slots;  // buffer = the screen list index

// World set-up: the six arrays from the main heap, all slots free. False when the
// heap cannot give them (every spawn then finds its family full).
bool slot_alloc_arrays();
// Empties all six lists and clears every slot.
void slot_clear_all();
// Forgets the arrays, for tests.
void slot_reset();

// A screen slot of the current screen list for a child object; the scheduler's
// inert record (task_inert) when all 200 are taken or the scheduler refuses the
// task (the creation arguments are then dropped).
Task* slot_spawn(int16_t list, TaskFn creator);
// The spawners of room loading: each pushes the slot itself as the new task's
// last pointer argument.
void slot_spawn_field(int16_t list, TaskFn creator, int field_list, Placement* placement);
void slot_spawn_room_placement(int room_list, int16_t list, uint8_t field, uint8_t room, uint8_t screen,
                               Placement* placement);
void slot_spawn_screen_placement(int screen_list, int16_t list, uint8_t field, uint8_t room, uint8_t screen,
                                 Placement* placement);
// A room overlay object in the current view's room list (list 25); the inert
// record when the list is full.
Task* room_spawn_overlay();

// Drops the queued task creation arguments, so they cannot reach another task.
void slot_clear_args();

// Marks the task's slot released; with life below 1 its placement stops spawning
// until the room is loaded again and its flag actions run.
void slot_release(Task* task, int32_t life);
// Unlinks a slot that holds no object any more and frees it at once.
void slot_free(ObjectSlot* slot);

// Destroy every object of a list (their slots are freed before their destroy
// callbacks run, so those release nothing).
void slot_kill_field_list(int buffer);
void slot_kill_room_list(int buffer);
void slot_kill_screen_list(int buffer);
// Destroys the room overlays of a room list and releases their slots with life 0.
void slot_kill_room_overlays(int buffer);
// Frees the released and stale slots of the current screen, room and field lists.
void slot_sweep();
