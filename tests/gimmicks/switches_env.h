// The object bench for the switches, triggers, gates and rewards: room depths of
// their own (so depths and z show where they come from), the item animation set
// that the strike switch draws from as a grid of 40 x 40 cells, and small
// readers of the dynamic grid and the boxes of a frame.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "support/object_bench.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "render/view.h"

constexpr int32_t TEST_DEPTH_BASE = 20;
constexpr int32_t TEST_CREATURE_DEPTH = 37;
constexpr int ITEM_SET = 25;
constexpr int ITEM_CELL = 40;

// A box kept from the registry: what a frame registered.
struct SeenBox {
    int32_t category;
    float x, y, width, height;
    int32_t value;
    Task* owner;
};

// A task on list 58 whose queue-for-draw callback copies the boxes registered by
// the owner in this frame (every update and post-update has run by then).
struct BoxWatch {
    static inline std::vector<SeenBox> seen;
    static inline Task* owner = nullptr;
    static void queue_draw(Task*)
    {
        seen.clear();
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            for (int32_t i = 0; hitbox_arrays[c] && i < hitbox_counts[c]; i++) {
                const HitBox& b = hitbox_arrays[c][i];
                if (!owner || b.owner == owner)
                    seen.push_back({c, b.x, b.y, b.width, b.height, b.value, b.owner});
            }
    }
    static void create(Task* t)
    {
        t->update_fn = [](Task*) { return true; };
        t->queue_draw_fn = queue_draw;
    }
    static std::vector<SeenBox> of(int32_t category)
    {
        std::vector<SeenBox> out;
        for (const SeenBox& b : seen)
            if (b.category == category)
                out.push_back(b);
        return out;
    }
};

struct SwitchesTest : ObjectBenchTest {
    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        object_depth_base = TEST_DEPTH_BASE;
        foreground_depth = TEST_CREATURE_DEPTH;
        bench.anim_grid(ITEM_SET, 120, ITEM_CELL, ITEM_CELL, 20);
        BoxWatch::seen.clear();
        BoxWatch::owner = nullptr;
    }
    // Watches the boxes that owner (any owner when null) registers.
    void watch_boxes(Task* owner)
    {
        BoxWatch::owner = owner;
        bench.create(58, BoxWatch::create);
    }
    // Cells of the dynamic grid in a rectangle of columns x rows from (column, row),
    // all holding value.
    static bool grid_holds(int column, int row, int columns, int rows, uint8_t value)
    {
        for (int c = column; c < column + columns; c++)
            for (int r = row; r < row + rows; r++)
                if (coll_dyngrid_cell(c, r) != value)
                    return false;
        return true;
    }
    static std::vector<Task*> live(TaskFn creator) { return ObjectBench::made_by(creator); }
};
