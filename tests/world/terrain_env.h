// A clean runtime for the terrain queries: the shared result block, the solid-box
// lists and the hit-box arrays in place, and one screen of open cells shown as
// the current room for a test to draw on.
#pragma once

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "support/cell_picture.h"
#include "support/frame_stepper.h"
#include "world/hitbox.h"
#include "render/view.h"
#include "world/solid.h"

struct TerrainTest : ::testing::Test {
    PictureRoom room;
    Task* other = nullptr;  // the owner of the boxes box() adds

    void SetUp() override
    {
        runtime_fresh();
        math_init(1);
        solid_alloc_lists();
        hitbox_alloc_arrays();
        room.show();
        other = object_at(0, 0);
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

    // Sets the map cells [c0, c1) x [r0, r1).
    void fill(int c0, int r0, int c1, int r1, uint8_t code = 0x80)
    {
        for (int r = r0; r < r1; r++)
            for (int c = c0; c < c1; c++)
                room.cells[size_t(r) * size_t(room.columns) + size_t(c)] = code;
    }
    // A box of another object, seen by the queries from now on.
    void box(float x, float y, float w, float h, float carry_x = 0, float carry_y = 0)
    {
        coll_solidbox_add(x, y, w, h, 0, 0, 0, other, carry_x, carry_y, 0);
        turn_over();
    }
    // The next case of a table: open cells and no boxes.
    void next_case()
    {
        fill(0, 0, room.columns, room.rows, 0);
        turn_over();
        turn_over();
    }
};
