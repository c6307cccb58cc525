/*
 * Checks the life of sub-slots in a pool: starting them with queued arguments, updating them in
 * index order, ending them and freeing the pool. The callbacks append short marks such as "u1" or
 * "d1" to a shared event list, and the tests compare that list to see what ran and in which order.
 * Arguments travel through the global task stacks: a test pushes them, and the next start copies
 * or discards them. The fixture restarts the runtime and clears the list for each test, and tests
 * clear it again when earlier marks would get in the way.
 */
#include "core/subslot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/heap.h"
#include "core/system.h"
#include "core/task.h"
#include "support/frame_stepper.h"

namespace {

std::vector<std::string> events;
// Supplies distinct addresses for pointer arguments; the values stored here do not matter.
int anchors[8];

// Callbacks receive just a sub-slot, so they need this to work out its index. It must point to the
// pool under test before a callback calls note.
SubSlotPool* current_pool;

int index_of(SubSlot* s) { return int(s - current_pool->slots); }
void note(const char* what, SubSlot* s) { events.push_back(what + std::to_string(index_of(s))); }

void destroy_noted(SubSlot* s) { note("d", s); }
// Returning true keeps the sub-slot active for the next run.
bool update_keep(SubSlot* s) { note("u", s); return true; }
// Ends on its first run.
bool update_end(SubSlot* s) { note("u", s); return false; }

// An init function installs the callbacks itself; until it has run, a new sub-slot has no update
// function.
void init_keep(SubSlot* s)
{
    note("i", s);
    s->update_fn = update_keep;
    s->destroy_fn = destroy_noted;
}
void init_end(SubSlot* s)
{
    note("i", s);
    s->update_fn = update_end;
    s->destroy_fn = destroy_noted;
}
// Records nothing and installs no destroy function, for tests where cleanup must cope with its
// absence.
void init_keep_no_destroy(SubSlot* s) { s->update_fn = update_keep; }

class SubSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime_fresh();
        events.clear();
        current_pool = nullptr;
    }
    void TearDown() override { runtime_teardown(); }
    // Use this instead of creating the pool directly when the callbacks record events, since it
    // also sets current_pool.
    SubSlotPool* make_pool(int32_t n)
    {
        current_pool = task_subslot_pool_create(n);
        return current_pool;
    }
};

TEST_F(SubSlotTest, NewPoolIsAllInactive)
{
    SubSlotPool* pool = make_pool(6);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 6);
    ASSERT_NE(pool->slots, nullptr);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(pool->slots[i].active, 0);
        EXPECT_EQ(pool->slots[i].update_fn, nullptr);
        EXPECT_EQ(pool->slots[i].destroy_fn, nullptr);
    }
    // The update functions are null, so the run has to skip inactive slots rather than call them.
    task_subslot_pool_run(pool);
    EXPECT_TRUE(events.empty());
    task_subslot_pool_free(pool);
}

TEST_F(SubSlotTest, StartCopiesTheFirstArgumentsAndEmptiesTheStacks)
{
    SubSlotPool* pool = make_pool(3);
    // Each kind is pushed beyond what a sub-slot holds: 10 ints for 8 places, 9 floats for 8 and 6
    // pointers for 4.
    for (int i = 0; i < 10; i++)
        task_push_int(10 + i);
    for (int i = 0; i < 9; i++)
        task_push_float(float(i) + 0.25f);
    for (int i = 0; i < 6; i++)
        task_push_ptr(&anchors[i]);
    // The x of 1290 is stored as 10, while the y of -10 is kept as it is.
    task_set_spawn_pos(1290, -10);
    // A leftover value, so that the 0 checked below must come from the start.
    pool->slots[0].t.i = 99;

    // Static, because a lambda has to be free of captures to convert to a plain function pointer.
    static int ints_seen_in_init;
    SubSlot* s = task_subslot_start(pool, [](SubSlot* s) {
        ints_seen_in_init = s->ints[7];
        s->update_fn = update_keep;
    });
    ASSERT_EQ(s, &pool->slots[0]);
    EXPECT_EQ(ints_seen_in_init, 17) << "init already sees its arguments";
    EXPECT_EQ(s->active, 1);
    EXPECT_EQ(s->t.i, 0);
    EXPECT_EQ(s->x, 10.0f) << "the within-screen spawn position";
    EXPECT_EQ(s->y, -10.0f);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(s->ints[i], 10 + i);
        EXPECT_EQ(s->floats[i], float(i) + 0.25f);
    }
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(s->ptrs[i], &anchors[i]);
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_float_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);

    // The surplus is gone: the next task gets nothing.
    Task* t = task_create(0, [](Task*) {});
    // Tasks draw on the same stacks, so a leftover 18 or anchors[4] could turn up here.
    EXPECT_EQ(t->ints[0], 0);
    EXPECT_EQ(t->ptrs[0], nullptr);

    // A sub-slot started with fewer arguments keeps its other values; surplus
    // ints never spill into the pointers.
    s->active = 0;
    task_push_int(-5);
    SubSlot* again = task_subslot_start(pool, init_keep_no_destroy);
    ASSERT_EQ(again, s);
    EXPECT_EQ(again->ints[0], -5);
    // Left from the first start, where 11 was the second int.
    EXPECT_EQ(again->ints[1], 11);
    EXPECT_EQ(again->floats[0], 0.25f);
    // Clearing the flag by hand frees the slot without any cleanup, so the next start takes slot 0
    // again with its old values. Of the twelve ints eight are stored and four dropped.
    s->active = 0;
    for (int i = 0; i < 12; i++)
        task_push_int(-1);
    task_subslot_start(pool, init_keep_no_destroy);
    EXPECT_EQ(s->ints[7], -1);
    EXPECT_EQ(s->ptrs[0], &anchors[0]);
    EXPECT_EQ(s->ptrs[1], &anchors[1]);
    task_subslot_pool_free(pool);
}

TEST_F(SubSlotTest, StartWithoutInitLeavesTheArgumentsQueued)
{
    SubSlotPool* pool = make_pool(2);
    task_push_int(7);
    task_push_ptr(&anchors[0]);
    // A missing init function is turned down before the arguments are touched, so they stay for a
    // later start. A full pool, in contrast, discards them.
    EXPECT_EQ(task_subslot_start(pool, nullptr), nullptr);
    EXPECT_EQ(task_int_args.count, 1);
    EXPECT_EQ(task_ptr_args.count, 1);
    EXPECT_EQ(pool->slots[0].active, 0);
    task_subslot_pool_free(pool);
}

TEST_F(SubSlotTest, FullPoolRefusesAndDiscardsTheArguments)
{
    SubSlotPool* pool = make_pool(4);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(task_subslot_start(pool, init_keep), &pool->slots[i]);
    task_push_int(1);
    task_push_float(2);
    task_push_ptr(&anchors[1]);
    // Drops the four marks from filling the pool, so that the list shows just the refused start.
    events.clear();
    EXPECT_EQ(task_subslot_start(pool, init_keep), nullptr);
    EXPECT_TRUE(events.empty()) << "no init runs";
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_float_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);
    task_subslot_pool_free(pool);
}

TEST_F(SubSlotTest, RunUpdatesInOrderAndEndsThoseReturningFalse)
{
    SubSlotPool* pool = make_pool(4);
    task_subslot_start(pool, init_keep);
    task_subslot_start(pool, init_end);
    task_subslot_start(pool, init_keep);
    events.clear();
    task_subslot_pool_run(pool);
    // Destroy runs as soon as the update returns false, before slot 2 gets its turn.
    EXPECT_EQ(events, (std::vector<std::string>{"u0", "u1", "d1", "u2"}));
    // Ending also clears the callbacks, so no stale function stays in the free slot.
    SubSlot* ended = &pool->slots[1];
    EXPECT_EQ(ended->active, 0);
    EXPECT_EQ(ended->init_fn, nullptr);
    EXPECT_EQ(ended->update_fn, nullptr);
    EXPECT_EQ(ended->destroy_fn, nullptr);

    events.clear();
    task_subslot_pool_run(pool);
    EXPECT_EQ(events, (std::vector<std::string>{"u0", "u2"})) << "destroy ran once only";

    // The freed slot is the first one found by the next start.
    EXPECT_EQ(task_subslot_start(pool, init_keep), ended);
    task_subslot_pool_free(pool);
}

TEST_F(SubSlotTest, StartedDuringTheRunIsReachedOnlyAboveTheCurrentIndex)
{
    SubSlotPool* pool = make_pool(4);
    // Slot 0 is free; slot 1 starts two sub-slots on its first run: one lands in
    // slot 0 (behind the run), the other in slot 3 (ahead of it).
    task_subslot_start(pool, init_keep);
    // The counter lets the first run alone start two sub-slots: it reads 0 then and 1 on the
    // second run. Without it the pool would be asked for more at each run.
    task_subslot_start(pool, [](SubSlot* s) {
        note("i", s);
        s->update_fn = [](SubSlot* s) {
            note("u", s);
            if (s->vars[0].i++ == 0) {
                task_subslot_start(current_pool, init_keep);
                task_subslot_start(current_pool, init_keep);
            }
            return true;
        };
        s->vars[0].i = 0;
    });
    task_subslot_start(pool, init_keep);
    // Frees slot 0 by hand and without a destroy call, so the list holds no "d0".
    pool->slots[0].active = 0;
    pool->slots[0].update_fn = nullptr;
    events.clear();
    task_subslot_pool_run(pool);
    // Slot 0 is started when the run has already passed it, so its "u0" waits for the next run.
    // Slot 3 is still ahead and gets both "i3" and "u3" in this one.
    EXPECT_EQ(events, (std::vector<std::string>{"u1", "i0", "i3", "u2", "u3"}));
    events.clear();
    task_subslot_pool_run(pool);
    EXPECT_EQ(events, (std::vector<std::string>{"u0", "u1", "u2", "u3"}));
    task_subslot_pool_free(pool);
}

TEST_F(SubSlotTest, FreeDestroysOnlyActiveSubSlots)
{
    SubSlotPool* pool = make_pool(5);
    task_subslot_start(pool, init_keep);
    task_subslot_start(pool, init_end);
    task_subslot_start(pool, init_keep_no_destroy);
    task_subslot_start(pool, init_keep);
    task_subslot_pool_run(pool);  // slot 1 ends here
    events.clear();
    task_subslot_pool_free(pool);
    // Slot 1 has already been destroyed by the run and must not be destroyed twice. Slot 2 is
    // active but has no destroy function, so it is freed without a mark.
    EXPECT_EQ(events, (std::vector<std::string>{"d0", "d3"}));
}

TEST_F(SubSlotTest, EmptyPoolHasNoArrayAndRefusesStarts)
{
    SubSlotPool* pool = make_pool(0);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 0);
    EXPECT_EQ(pool->slots, nullptr);
    task_push_int(3);
    // With no places at all the pool behaves like a full one: no init runs and the queued int is
    // discarded.
    EXPECT_EQ(task_subslot_start(pool, init_keep), nullptr);
    EXPECT_EQ(task_int_args.count, 0);
    task_subslot_pool_run(pool);
    task_subslot_pool_free(pool);
    EXPECT_TRUE(events.empty());
}

TEST_F(SubSlotTest, PoolTheHeapCannotHoldIsNullAndHarmless)
{
    // Swaps the heap for one of 1 MiB. The four pointers in a sub-slot take at least 16 bytes, so
    // 100000 of them need 1.6 million bytes or more and cannot fit.
    heap_reset_all();
    main_heap = heap_create(1024 * 1024);
    SubSlotPool* pool = task_subslot_pool_create(100000);
    EXPECT_EQ(pool, nullptr);
    task_push_int(3);
    // Start, run and free must all accept the null pool, so a caller may carry on after a failed
    // creation.
    EXPECT_EQ(task_subslot_start(pool, init_keep), nullptr);
    EXPECT_EQ(task_int_args.count, 0) << "treated as a full pool";
    task_subslot_pool_run(pool);
    task_subslot_pool_free(pool);
}

}  // namespace
