// A clean runtime with the world's slot arrays and root task in place, and
// writer-made worlds loaded as the base world.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/datafile.h"
#include "data/mapfile.h"
#include "support/frame_stepper.h"
#include "support/map_writer.h"
#include "support/temp_dirs.h"
#include "world/flags.h"
#include "world/slot.h"
#include "world/world.h"

struct WorldTest : ::testing::Test {
    TempDataDir data;

    void SetUp() override
    {
        runtime_fresh(32u << 20);
        file_layer_ready = 1;
        ASSERT_TRUE(slot_alloc_arrays());
        world_reset();
        game_root_task = task_create(0, world_root_task_create);
    }
    void TearDown() override
    {
        datafile_reset();
        runtime_teardown();
    }

    // Writes the world's map and placement files and loads them as the base world.
    void load_world(const MapWorldDesc& world)
    {
        ASSERT_TRUE(map_write_world(data.data, world));
        msd_load_world(uint8_t(world.fields.size() - 1), &msd_base_world, "mapdata/script.rcd", false);
        ASSERT_EQ(msd_base_world.field_count, world.fields.size());
    }
};

// The live tasks of a priority list, head to tail.
inline std::vector<Task*> tasks_on_list(int16_t list)
{
    std::vector<Task*> out;
    for (int16_t i = task_list_heads[list]; i >= 0;) {
        Task* t = &task_pool[i];
        out.push_back(t);
        i = t->next ? t->next->index : int16_t(-1);
    }
    return out;
}

// The live tasks made by a creator, in pool order.
inline std::vector<Task*> tasks_created_by(TaskFn creator)
{
    std::vector<Task*> out;
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == creator)
            out.push_back(&task_pool[i]);
    return out;
}

// The slots of one list, head (newest) first.
inline std::vector<ObjectSlot*> slots_of(const SlotFamily& family, int buffer)
{
    std::vector<ObjectSlot*> out;
    for (ObjectSlot* s = family.heads[buffer]; s; s = s->next)
        out.push_back(s);
    return out;
}
