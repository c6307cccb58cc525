// Small pieces the switch and trigger gimmicks share besides gimmick.h: their
// place within a screen, another task kept by pointer and serial, and a child
// object spawned on their list and view.
// Included by the gimmicks' own sources only. Game thread only.
#pragma once
#include <cstdint>

#include "core/task.h"
#include "gimmicks/gimmick.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"
#include "world/world.h"

// The whole part of a coordinate cut to 16 bits, then its place within a screen
// of `size` pixels (the remainder keeps the sign, as the game computes it).
inline int32_t gim_screen_part(float v, int32_t size)
{
    return int32_t(int16_t(int32_t(v))) % size;
}

// One task keeping another as a pointer and its serial (TaskRef puts them back
// together); null keeps nothing.
inline void gim_keep_ref(Task* holder, int ptr_slot, int serial_slot, Task* held)
{
    holder->ptrs[ptr_slot] = held;
    holder->work[serial_slot] = held ? int32_t(held->serial) : 0;
}

// A child through the room object pool at (x, y) on the list, given the parent's
// view. A full pool hands back the game's root task, which keeps its own view.
inline Task* gim_spawn_child(int16_t list, uint8_t view, float x, float y, TaskFn creator)
{
    world_spawn_at(x, y);
    Task* t = slot_spawn(list, creator);
    if (t != game_root_task)
        t->view = view;
    return t;
}
