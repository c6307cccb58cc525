/*
 * Takes a snapshot of the tasks held by the current screen and room slot lists, and later tells
 * which still live. Serials identify the tasks, because a pool record can be used again for
 * another task at the same address.
 */
#include "support/screen_objects.h"

#include <gtest/gtest.h>

#include "data/mapfile.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

void gather(const ObjectSlot* head, std::vector<ScreenObjects::Held>& out)
{
    for (const ObjectSlot* s = head; s; s = s->next) {
        Task* t = s->task;
        // The slot's owner serial must match the task's, or a slot whose task record has since
        // been reused would count the new task as its own.
        if (s->state == SLOT_FREE || s->state == SLOT_RELEASED || !t || !t->active ||
            uint32_t(s->owner_serial) != t->serial)
            continue;
        out.push_back({t, t->serial, t->create_fn, s->placement ? int(s->placement->type) : -1});
    }
}

}  // namespace

ScreenObjects ScreenObjects::now()
{
    ScreenObjects o;
    gather(screen_slots.heads[screen_list_index & 1], o.held);
    gather(room_slots.heads[view_index & 1], o.held);
    return o;
}

std::vector<ScreenObjects::Held> ScreenObjects::alive() const
{
    std::vector<Held> out;
    for (const Held& h : held)
        if (h.task->active && h.task->serial == h.serial)
            out.push_back(h);
    return out;
}

void expect_nothing_left_behind(const ScreenObjects& before)
{
    constexpr int TYPE_CAPTION_OVERRIDE = 200;
    for (const ScreenObjects::Held& h : before.alive())
        if (h.type != TYPE_CAPTION_OVERRIDE)
            ADD_FAILURE() << "left behind: an object of placed type " << h.type << " at " << h.task->x << ", "
                          << h.task->y;
}
