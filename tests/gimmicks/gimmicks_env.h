// The object bench for the gimmicks: the real player riding their boxes frame by
// frame under scripted keys, and a toucher that writes, each frame, what the
// player's collision would write into a contact word, for cases the player's
// own movement cannot set up exactly.
#pragma once

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "input/bindings.h"
#include "player/player.h"
#include "support/object_bench.h"
#include "support/player_room.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/solid.h"

// Cell legend of the rooms: '#' solid, '~' water of the first medium.
inline const CellLegend gimmick_cells = {{'~', 5}};

struct GimmickTest : ::testing::Test {
    ObjectBench bench;
    // Draws reach the recording device only when a test asks for it: the rest
    // run their many frames without one.
    BenchOptions options{.device = false};

    void SetUp() override { restart(); }
    void TearDown() override { bench.stop(); }

    // A fresh bench and keyboard, for the next case of a table.
    void restart()
    {
        ASSERT_TRUE(bench.start(options));
        input_script_start();
    }
    // The same with the recording device, for the draw tests.
    void restart_drawing()
    {
        options.device = true;
        restart();
    }
    // The player as a new game makes it, at the screen point (x, y), its update
    // riding the boxes.
    static Task* rider(float x, float y)
    {
        Task* p = player_spawn_at(x, y);
        EXPECT_NE(p, nullptr);
        return p;
    }
    // Frames with the keys of the actions held, every other key up.
    void hold(std::initializer_list<int> actions, int frames = 1)
    {
        input_script_press(actions);
        bench.step(frames);
    }
    // Frames until the player stands (state 1); -1 when it does not within limit.
    int until_standing(const Task* player, int limit = 120)
    {
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (player->state == PLAYER_GROUND)
                return n;
        }
        return -1;
    }
    // The live tasks the creator made.
    static Task* only(TaskFn creator)
    {
        const std::vector<Task*> all = ObjectBench::made_by(creator);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all[0];
    }
    // The solid boxes a gimmick (before the player's list) registered in the
    // last frame, in order: the list the player's update turned over to read.
    static std::vector<SolidBox> boxes_of(const Task* owner)
    {
        std::vector<SolidBox> out;
        const int list = solidbox_index ^ 1;
        for (int i = 0; i < solidbox_counts[list]; i++)
            if (solidbox_lists[list][i].owner == owner)
                out.push_back(solidbox_lists[list][i]);
        return out;
    }
};

// A task on list 5 (the player's, after the gimmicks) that does in every update
// what the player's does with the solid boxes: turns their lists over, and
// writes ints[0] into the contact word of the task in ptrs[0] (none when null).
inline bool gimmick_toucher_update(Task* t)
{
    coll_solidbox_begin_frame();
    if (Task* target = static_cast<Task*>(t->ptrs[0]))
        target->box_contact = t->ints[0];
    return true;
}
inline void gimmick_toucher_create(Task* t)
{
    t->update_fn = gimmick_toucher_update;
}
inline Task* gimmick_toucher(Task* target, int32_t contact)
{
    task_push_int(contact);
    task_push_ptr(target);
    return task_create(PLAYER_LIST, gimmick_toucher_create);
}
