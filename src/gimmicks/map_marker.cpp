/*
 * Publishes one map marker through shared globals, filled from a task's five ints. A placed marker
 * waits for a bit in flag word 2, then hands its ints to a copy and ends. The owner serial decides
 * which task may take the marker down, so the last to publish wins.
 */
#include "gimmicks/map_marker.h"

#include "world/objects.h"
#include "core/task.h"
#include "world/flags.h"
#include "world/slot.h"

uint8_t map_marker_active = 0;
float map_marker_x = 0.0f, map_marker_y = 0.0f;
int32_t map_marker_kind = 0;
uint32_t map_marker_owner = 0;
int32_t map_marker_value_a = 0, map_marker_value_b = 0;

namespace {

enum : int { P_X = 0, P_Y = 1, P_KIND = 2, P_VALUE_A = 3, P_VALUE_B = 4, MARKER_INTS = 5 };

void marker_publish(const Task* t)
{
    map_marker_x = float(t->ints[P_X]);
    map_marker_y = float(t->ints[P_Y]);
    map_marker_kind = t->ints[P_KIND];
    map_marker_value_a = t->ints[P_VALUE_A];
    map_marker_value_b = t->ints[P_VALUE_B];
    map_marker_owner = t->serial;
    map_marker_active = 1;
}

// Another marker written since is not this one's to take down.
void marker_withdraw(const Task* t)
{
    // Only the active byte is cleared; the other values stay as they were, and an earlier marker
    // isn't restored.
    if (map_marker_owner == t->serial)
        map_marker_active = 0;
}

}  // namespace

void map_marker_reset()
{
    map_marker_active = 0;
    map_marker_x = map_marker_y = 0.0f;
    map_marker_kind = 0;
    map_marker_owner = 0;
    map_marker_value_a = map_marker_value_b = 0;
}

void gim_map_marker_create(Task* t)
{
    t->update_fn = gim_map_marker_update;
    t->destroy_fn = gim_map_marker_destroy;
    t->pause_mask = 0;
    marker_publish(t);
}

bool gim_map_marker_update(Task* t)
{
    if (!(flag_words[2] & MAP_MARKER_FW2_SHOWN))
        return true;
    // Pushed in index order, so that the copy finds each value under the same index.
    for (int i = 0; i < MARKER_INTS; i++)
        task_push_int(t->ints[i]);
    slot_spawn(t->list, gim_map_marker_copy_create);
    flag_words[2] &= ~MAP_MARKER_FW2_SHOWN;
    // Shown once: the placement is spent and its actions run.
    t->life = 0;
    return false;
}

void gim_map_marker_destroy(Task* t)
{
    // Once the copy has published, its serial is the owner, so the placement's end leaves the
    // marker showing.
    marker_withdraw(t);
    slot_release(t, t->life);
}

void gim_map_marker_copy_create(Task* t)
{
    t->update_fn = obj_callback_true;
    t->destroy_fn = gim_map_marker_copy_destroy;
    t->pause_mask = 0;
    marker_publish(t);
}

void gim_map_marker_copy_destroy(Task* t)
{
    marker_withdraw(t);
    slot_release(t, 0);
}
