// What the mechanism tests share: the object bench with flags read by number,
// a stand-in for the contact word the player's collision writes, and a creature
// body box that stands where a test puts it.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/solid.h"

// A task on list 5 (the player's) that writes ints[0] into the contact word of
// the task in ptrs[0] every frame, as the player's collision would.
inline bool mech_toucher_update(Task* t)
{
    if (Task* target = static_cast<Task*>(t->ptrs[0]))
        target->box_contact = t->ints[0];
    return true;
}
inline void mech_toucher_create(Task* t)
{
    t->update_fn = mech_toucher_update;
}

// A creature body (category 3) of floats[0..3] (screen x, y, width, height),
// registered every frame in its post-update.
inline void mech_body_post_update(Task* t)
{
    hitbox_add(0, t, t->floats[0], t->floats[1], t->floats[2], t->floats[3], 0, HITBOX_CREATURE_BODY);
}
inline void mech_body_create(Task* t)
{
    t->update_fn = [](Task*) { return true; };
    t->post_update_fn = mech_body_post_update;
}

struct MechanismTest : ObjectBenchTest {
    Task* touch(Task* target, int32_t contact)
    {
        return bench.create(5, mech_toucher_create, {.ints = {contact}, .ptrs = {target}});
    }
    Task* body(float x, float y, float w, float h)
    {
        return bench.create(3, mech_body_create, {.floats = {x, y, w, h}});
    }
    // Steps one frame and gives the solid boxes the object registered in it
    // (the bench has no player's scroll to turn the lists over).
    std::vector<SolidBox> step_boxes_of(const Task* owner)
    {
        solidbox_counts[solidbox_index] = 0;
        bench.step();
        std::vector<SolidBox> out;
        for (int i = 0; i < solidbox_counts[solidbox_index]; i++)
            if (solidbox_lists[solidbox_index][i].owner == owner)
                out.push_back(solidbox_lists[solidbox_index][i]);
        return out;
    }
    int count_sound(int id) const
    {
        int n = 0;
        for (int s : bench.sound_ids())
            n += s == id;
        return n;
    }
};
