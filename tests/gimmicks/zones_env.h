// The object bench for the zones, timers, breakable blocks and chests: a spy that
// copies every hit box of a frame before the hit pass empties the lists, a task
// on the player's list that turns the solid-box lists over each frame as the
// player's update does (so blocks stand on last frame's boxes without a player),
// the real player for the chest, and keys held from the next frame on.
#pragma once

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "player/player.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "world/hitbox.h"
#include "world/solid.h"

// The boxes of every category as the last frame registered them.
inline std::vector<HitBox> zones_spied[HITBOX_CATEGORY_COUNT];

// Post-update on the last list: every box of the frame is in by then.
inline void zones_spy_post_update(Task*)
{
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++) {
        zones_spied[c].clear();
        for (int i = 0; hitbox_arrays[c] && i < hitbox_counts[c]; i++)
            zones_spied[c].push_back(hitbox_arrays[c][i]);
    }
}
inline bool zones_spy_update(Task*)
{
    return true;
}
// A task's post-update runs only behind an update of its own.
inline void zones_spy_create(Task* t)
{
    t->update_fn = zones_spy_update;
    t->post_update_fn = zones_spy_post_update;
    t->pause_mask = 0;
}

inline bool zones_turnover_update(Task*)
{
    coll_solidbox_begin_frame();
    return true;
}
inline void zones_turnover_create(Task* t)
{
    t->update_fn = zones_turnover_update;
    t->pause_mask = 0;
}

struct ZonesTest : ::testing::Test {
    ObjectBench bench;
    // Draws reach the recording device only for the tests that look at them.
    BenchOptions options{.device = false, .heap_size = 8u << 20};

    void SetUp() override { restart(); }
    void TearDown() override { bench.stop(); }

    // A fresh bench with the spy and the keyboard, for the next case of a table.
    void restart()
    {
        ASSERT_TRUE(bench.start(options));
        input_script_start();
        for (std::vector<HitBox>& boxes : zones_spied)
            boxes.clear();
        task_create(59, zones_spy_create);
    }

    // The boxes of a category that the owner registered in the last frame.
    static std::vector<HitBox> boxes_of(int category, const Task* owner)
    {
        std::vector<HitBox> out;
        for (const HitBox& b : zones_spied[category])
            if (b.owner == owner)
                out.push_back(b);
        return out;
    }
    // The solid boxes of the owner that the last frame registered before the
    // turnover (the list the next frame's queries read).
    static std::vector<SolidBox> solids_of(const Task* owner)
    {
        std::vector<SolidBox> out;
        const int list = solidbox_index ^ 1;
        for (int i = 0; i < solidbox_counts[list]; i++)
            if (solidbox_lists[list][i].owner == owner)
                out.push_back(solidbox_lists[list][i]);
        return out;
    }
    static void turn_solids_over_each_frame() { task_create(PLAYER_LIST, zones_turnover_create); }
    // Keys of the actions held from the next frame on; nothing else held.
    static void press(std::initializer_list<int> actions) { input_script_hold(actions, 0); }
    // The player as a new game makes it, at the screen point (x, y).
    static Task* real_player(float x, float y)
    {
        task_push_int(32);
        task_push_int(1);
        task_push_float(x);
        task_push_float(y);
        return task_create(PLAYER_LIST, player_create);
    }
};
