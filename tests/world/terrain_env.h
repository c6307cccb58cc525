// A clean runtime for the terrain queries: the shared result block, the solid-box
// lists and the hit-box arrays in place, and one screen of open cells shown as
// the current room for a test to draw on.
#pragma once

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "support/cell_picture.h"
#include "support/frame_stepper.h"
#include "world/hitbox.h"
#include "world/view.h"
#include "world/solid.h"

struct TerrainTest : ::testing::Test {
    PictureRoom room;

    void SetUp() override
    {
        runtime_fresh();
        math_init(1);
        solid_alloc_lists();
        hitbox_alloc_arrays();
        room.show();
    }
    void TearDown() override
    {
        runtime_teardown();
        math_reset();
    }

    static void inert_create(Task*) {}

    // A world object at room position (x, y) that has refreshed its view's scroll.
    Task* object_at(float x, float y, TaskFn creator = inert_create)
    {
        Task* t = task_create(16, creator);
        EXPECT_NE(t, nullptr);
        t->x = x;
        t->y = y;
        t->draw_x = view_records[0].scroll_x;
        t->draw_y = view_records[0].scroll_y;
        return t;
    }

    // Boxes added now are what the queries see after this turnover.
    static void turn_over() { coll_solidbox_begin_frame(); }
};
