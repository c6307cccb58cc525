/*
 * Exercises the task system through its public functions and globals: the fixed pool of records,
 * the doubly linked task lists, creation arguments, the run window, pausing, and the frame passes.
 * Callbacks append short strings to a shared log and count destroy calls per record, and tests
 * then compare these with the expected order and totals. A helper runs the passes in frame order,
 * while other tests call a single pass or runner directly to look at one step. Two checkers walk
 * the record ring and a task list to prove that their links still agree after kills, reuse and
 * clearing. The log, the counters and the task globals are shared state, so the fixture resets
 * them around each test.
 */
#include "core/task.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/heap.h"
#include "core/system.h"
#include "support/frame_stepper.h"

namespace {

// What the callbacks saw, in order: a pass letter and the task's list, or a tag.
std::vector<std::string> events;
// Indexed by record, not by task, so a count outlives its task and is shared with whichever task
// takes the record next. Tests that reuse records set it back to zero between cases.
int destroy_calls[TASK_CAPACITY];

// Reads the list number at the time of the call, so "u" for a task on list 12 logs "u12". A
// callback that kills its own task has to log first, because the record may belong to another list
// afterwards.
void note(const char* what, Task* t) { events.push_back(std::string(what) + std::to_string(t->list)); }

void cb_hook(Task* t) { note("f", t); }
bool cb_update(Task* t) { note("u", t); return true; }
void cb_queue(Task* t) { note("q", t); }
bool cb_after(Task* t) { note("a", t); return true; }
void cb_post(Task* t) { note("p", t); }
// Counts instead of logging, so destroy calls never disturb tests that compare the whole event
// log.
void cb_destroy(Task* t) { destroy_calls[t->index]++; }

// A task that takes part in every pass and logs it.
void make_logged(Task* t)
{
    t->update_fn = cb_update;
    t->queue_draw_fn = cb_queue;
    t->after_hit_fn = cb_after;
    t->post_update_fn = cb_post;
    t->destroy_fn = cb_destroy;
    // Replaces task_reset_frame_hits, the hook that creation installs. A test that needs the
    // default hook has to create its task with make_empty instead.
    t->frame_hook_fn = cb_hook;
}

// Sets no callbacks, so the task only occupies a record and a place on its list, with the defaults
// that creation gave it.
void make_empty(Task*) {}

void run_frame()
{
    // Frame start must come first because it lowers SYSF_TASKS_CLEARED, which would otherwise make
    // the later passes skip. The pending window is applied last, so a window requested before or
    // during this frame only affects the next one.
    task_pass_frame_start();
    task_pass_update();
    task_pass_queue_draw();
    task_pass_after_hit();
    task_apply_pending_window();
}

std::vector<int> lists_seen(const char* pass)
{
    std::vector<int> out;
    // Keeps an entry only if a digit follows the pass letter, which separates "u12" (giving 12)
    // from longer tags such as "child3". Duplicates and order are preserved, so the result also
    // shows how often and in what sequence lists ran.
    for (const std::string& e : events)
        if (e[0] == pass[0] && e.size() > 1 && std::isdigit(static_cast<unsigned char>(e[1])))
            out.push_back(std::stoi(e.substr(1)));
    return out;
}

int count_of(const std::string& what)
{
    int n = 0;
    // Compares whole strings, so asking for "u1" does not count "u12". Each match adds one through
    // the bool to int conversion.
    for (const std::string& e : events)
        n += e == what;
    return n;
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the resets below, so anything logged while the runtime is rebuilt is
        // dropped too.
        runtime_fresh();
        events.clear();
        std::fill(std::begin(destroy_calls), std::end(destroy_calls), 0);
    }
    void TearDown() override { runtime_teardown(); }
};

// The record ring must stay one cycle through every record, with the used
// records in one run and the free ones from the free head on.
void expect_ring_sound()
{
    // The fatal assertions here require a void function, and a failing one leaves only this
    // helper, not the test that called it.
    std::vector<int> seen(TASK_CAPACITY, 0);
    int i = task_free_head;
    // Free records must fill the first part of the walk. With 1536 records and 1534 in use, steps
    // 0 and 1 must be free and the rest active; with a full pool the free head already points at a
    // used record.
    int free_left = TASK_CAPACITY - task_used_count;
    for (int step = 0; step < TASK_CAPACITY; step++) {
        // The range checks have to pass before the index is used on seen and the pool, since a
        // damaged link could point anywhere.
        ASSERT_GE(i, 0);
        ASSERT_LT(i, TASK_CAPACITY);
        ASSERT_EQ(seen[i], 0) << "record " << i << " twice in the ring";
        seen[i] = 1;
        // Checks the back link of each step, so a record spliced in one direction only is caught.
        EXPECT_EQ(task_pool[task_pool[i].free_next].free_prev, i);
        EXPECT_EQ(task_pool[i].active, step < free_left ? 0 : 1) << "record " << i << " at ring step " << step;
        i = task_pool[i].free_next;
    }
    // After exactly TASK_CAPACITY distinct steps the walk must be back at its start, which proves
    // a single closed cycle and not a chain leading elsewhere.
    EXPECT_EQ(i, task_free_head);
}

// Returns the record indices of one list from head to tail and checks the links on the way. It
// returns a value, so only the non-fatal EXPECT macros can be used in it.
std::vector<int> list_indices(int list)
{
    std::vector<int> out;
    // A head of -1 marks an empty list and gives an empty result; the tail is not checked in that
    // case.
    for (int i = task_list_heads[list]; i >= 0;) {
        out.push_back(i);
        Task* n = task_pool[i].next;
        if (n) {
            EXPECT_EQ(n->prev, &task_pool[i]);
        } else {
            // The last record reached through next must also be the stored tail, or later appends
            // would be attached in the wrong place.
            EXPECT_EQ(task_list_tails[list], i);
        }
        i = n ? n->index : -1;
    }
    return out;
}

TEST_F(TaskTest, FreshSystemRunsNothing)
{
    EXPECT_EQ(task_capacity, 1536);
    EXPECT_EQ(task_list_count, 60);
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(task_run_end, 60);
    for (int l = 0; l < 60; l++) {
        // Both ends hold -1 when a list is empty; index 0 is a real record and cannot serve as the
        // marker.
        EXPECT_EQ(task_list_heads[l], -1);
        EXPECT_EQ(task_list_tails[l], -1);
    }
    run_frame();
    EXPECT_TRUE(events.empty());
    expect_ring_sound();
}

TEST_F(TaskTest, InitStopsWhenSystemIsStopping)
{
    system_flag_set(SYSF_STOPPING);
    EXPECT_FALSE(task_system_init());
}

TEST_F(TaskTest, InitFailsWhenThePoolDoesNotFit)
{
    heap_reset_all();
    main_heap = heap_create(1024 * 1024);  // smaller than 1536 records
    // Guards the premise of the test: 1048576 / 1536 is about 682.7, so a record must be at least
    // 683 bytes for the pool not to fit. If the record shrinks below that, this stops the test
    // instead of letting it mislead.
    ASSERT_GT(sizeof(Task) * TASK_CAPACITY, 1024u * 1024u);
    EXPECT_FALSE(task_system_init());
    // After a failed initialisation, creation must report null instead of handing out a record.
    EXPECT_EQ(task_create(0, make_empty), nullptr);
}

TEST_F(TaskTest, PoolHoldsExactly1536AndReusesTheLastFreedRecord)
{
    std::vector<Task*> tasks;
    for (int i = 0; i < 1536; i++) {
        // i % 60 spreads the tasks over all 60 lists, so the pool limit is reached without
        // depending on one list.
        Task* t = task_create(int16_t(i % 60), make_empty);
        ASSERT_NE(t, nullptr) << i;
        tasks.push_back(t);
    }
    EXPECT_EQ(task_used_count, 1536);
    EXPECT_EQ(task_serial_counter, 1536u);
    // Queued before the refused creation, and picked up further down by the first creation that
    // succeeds, as ints[0] of the task in record 5.
    task_push_int(77);
    EXPECT_EQ(task_create(0, make_empty), nullptr);
    EXPECT_EQ(task_int_args.count, 1) << "a refused creation keeps the queued arguments";
    expect_ring_sound();

    // Freed records come back last-freed first, each with the next serial.
    task_kill(tasks[700]);
    // Record 5 is freed after record 700, so it must be handed out first.
    task_kill(tasks[5]);
    expect_ring_sound();
    Task* a = task_create(7, make_empty);
    EXPECT_EQ(a, tasks[5]);
    EXPECT_EQ(a->serial, 1537u);
    EXPECT_EQ(a->ints[0], 77);
    Task* b = task_create(7, make_empty);
    EXPECT_EQ(b, tasks[700]);
    EXPECT_EQ(b->serial, 1538u);
    EXPECT_EQ(task_create(7, make_empty), nullptr);
    expect_ring_sound();
}

TEST_F(TaskTest, RingAndListsStaySoundThroughMixedKillsAndCreations)
{
    std::vector<Task*> live;
    // A fixed seed makes the sequence the same on each run, so a failure can be repeated.
    uint32_t x = 12345;
    // The comma expression first advances the state, wrapping modulo 2^32, and then yields 15 of
    // its upper bits, a value from 0 to 32767.
    auto next = [&] { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7FFF; };
    for (int round = 0; round < 6000; round++) {
        // About two rounds in three create a task and the others remove one, so the live count
        // grows by roughly a third of a task per round. Over 6000 rounds that is enough to reach
        // the limit of 1536, where the size check forces a removal.
        if (live.empty() || (next() % 3 != 0 && live.size() < 1536)) {
            Task* t = task_create(int16_t(next() % 60), make_empty);
            ASSERT_NE(t, nullptr);
            live.push_back(t);
        } else {
            size_t k = next() % live.size();
            // Saved before the kill, to compare with the record that the next creation returns.
            int16_t idx = live[k]->index;
            task_kill(live[k]);
            live.erase(live.begin() + long(k));
            Task* again = task_create(int16_t(next() % 60), make_empty);
            ASSERT_EQ(again->index, idx) << "the record freed last is handed out first";
            live.push_back(again);
            // Kills the replacement as well, so the round ends with one task fewer and live
            // matches the pool again.
            task_kill(again);
            live.pop_back();
        }
    }
    expect_ring_sound();
    size_t on_lists = 0;
    for (int l = 0; l < 60; l++) {
        for (int i : list_indices(l)) {
            EXPECT_EQ(task_pool[i].list, l);
            EXPECT_EQ(task_pool[i].active, 1);
        }
        on_lists += list_indices(l).size();
    }
    // Comparing list totals, the test's own count and the used counter shows that no task was lost
    // from its list or linked twice.
    EXPECT_EQ(on_lists, live.size());
    EXPECT_EQ(size_t(task_used_count), live.size());
}

TEST_F(TaskTest, KillUnlinksHeadMiddleAndTailAndIsHarmlessTwice)
{
    Task* t[4];
    for (auto& p : t)
        p = task_create(9, make_empty);
    // The order is middle, head, tail, then the sole remaining task, so each unlink case is met
    // once: the lists go from four records to {0, 2, 3}, {2, 3}, {2} and empty, counted by
    // position in t.
    task_kill(t[1]);
    EXPECT_EQ(list_indices(9), (std::vector<int>{t[0]->index, t[2]->index, t[3]->index}));
    task_kill(t[0]);
    EXPECT_EQ(list_indices(9), (std::vector<int>{t[2]->index, t[3]->index}));
    EXPECT_EQ(t[2]->prev, nullptr);
    task_kill(t[3]);
    EXPECT_EQ(list_indices(9), (std::vector<int>{t[2]->index}));
    EXPECT_EQ(t[2]->next, nullptr);
    int16_t used = task_used_count;
    // A second kill of a freed record must leave the used count alone; otherwise the ring's split
    // between free and used records would shift.
    task_kill(t[3]);
    EXPECT_EQ(task_used_count, used);
    task_kill(t[2]);
    EXPECT_EQ(task_list_heads[9], -1);
    EXPECT_EQ(task_list_tails[9], -1);
    EXPECT_EQ(task_used_count, 0);
    for (Task* p : t) {
        // A freed record carries serial 0, which is why live tasks may never be given that value.
        EXPECT_EQ(p->serial, 0u);
        EXPECT_EQ(p->active, 0);
        EXPECT_EQ(p->next, nullptr);
        EXPECT_EQ(p->prev, nullptr);
    }
    expect_ring_sound();
}

TEST_F(TaskTest, SerialWrapsToOneNeverZero)
{
    // The next increment overflows to 0, the value that freed records carry, so the counter must
    // step on to 1.
    task_serial_counter = 0xFFFFFFFFu;
    Task* t = task_create(0, make_empty);
    EXPECT_EQ(t->serial, 1u);
    EXPECT_EQ(task_serial_counter, 1u);
    EXPECT_EQ(task_create(0, make_empty)->serial, 2u);
}

TEST_F(TaskTest, CreationIsRefusedOutsideTheListsOrWhileClearing)
{
    // The list cases cover both sides of the valid range 0 to 59 and a value far outside it; the
    // last case uses a valid list but has clearing in progress.
    struct Case {
        int16_t list;
        uint8_t clearing;
    } cases[] = {{-1, 0}, {60, 0}, {1000, 0}, {0, 1}};
    for (const Case& c : cases) {
        task_clearing = c.clearing;
        task_push_int(5);
        task_push_float(2.5f);
        task_push_ptr(&events);
        EXPECT_EQ(task_create(c.list, make_empty), nullptr) << c.list;
        EXPECT_EQ(task_create_unstarted(c.list, make_empty), nullptr) << c.list;
        task_clearing = 0;
        // The arguments wait for the next task that is created.
        Task* t = task_create(59, make_empty);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->ints[0], 5);
        EXPECT_EQ(t->floats[0], 2.5f);
        EXPECT_EQ(t->ptrs[0], &events);
        EXPECT_EQ(task_int_args.count, 0);
    }
    // One successful creation for each of the four cases, and nothing from the refused attempts.
    EXPECT_EQ(task_used_count, 4);
}

TEST_F(TaskTest, CreationArgumentsAreCopiedInOrderAndTheSurplusDropped)
{
    static int anchors[20];
    for (int i = 0; i < 40; i++)
        task_push_int(100 + i);
    for (int i = 0; i < 40; i++)
        task_push_float(0.5f * float(i));
    for (int i = 0; i < 20; i++)
        task_push_ptr(&anchors[i]);
    // Pushes beyond the limits of 32 ints, 32 floats and 16 pointers are ignored, so the earliest
    // values are the ones kept.
    EXPECT_EQ(task_int_args.count, 32);
    EXPECT_EQ(task_float_args.count, 32);
    EXPECT_EQ(task_ptr_args.count, 16);

    // Static, because a lambda without captures can still reach it and so converts to a plain
    // function pointer.
    static int32_t seen_in_creator = -1;
    Task* t = task_create(4, [](Task* t) { seen_in_creator = t->ints[31]; });
    // Slot 31 holds the 32nd push, 100 + 31 = 131, so the arguments are copied before the creator
    // runs.
    EXPECT_EQ(seen_in_creator, 131) << "the creator already sees its arguments";
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(t->ints[i], 100 + i);
        EXPECT_EQ(t->floats[i], 0.5f * float(i));
    }
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(t->ptrs[i], &anchors[i]);
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_float_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);

    // A reused record keeps the slots beyond the pushed counts, and every field
    // the creation does not set.
    t->work[3] = 42;
    t->depth = -7;
    t->state = 9;
    t->opt_bits = 1;
    t->pause_mask = 3;
    t->life = 0;
    t->damage = 12345;
    t->hit_kind = 0x55;
    t->slot = reinterpret_cast<ObjectSlot*>(&anchors[0]);
    t->gate_param = 3;
    t->gate_ref = &anchors[1];
    t->update_fn = cb_update;
    task_kill(t);
    task_push_int(-1);
    // Uses the unstarted form so that no creator touches the fields before they are checked.
    Task* u = task_create_unstarted(6, make_logged);
    ASSERT_EQ(u, t);
    EXPECT_EQ(u->ints[0], -1);
    // Only one int was pushed, so slot 1 still holds the previous task's 101, and floats[5] below
    // still holds 0.5 * 5 = 2.5. A creator must not read slots it was not given.
    EXPECT_EQ(u->ints[1], 101);
    EXPECT_EQ(u->floats[0], 0.0f);
    EXPECT_EQ(u->floats[5], 2.5f);
    EXPECT_EQ(u->work[3], 42);
    EXPECT_EQ(u->depth, -7);
    EXPECT_EQ(u->hit_kind, 0x55u);
    EXPECT_EQ(u->state, 0);
    EXPECT_EQ(u->opt_bits, 0u);
    EXPECT_EQ(u->pause_mask, 0u);
    // Life is reset to 1, not 0, unlike the other reset numbers around it.
    EXPECT_EQ(u->life, 1);
    EXPECT_EQ(u->damage, 0);
    EXPECT_EQ(u->slot, nullptr);
    EXPECT_EQ(u->gate_param, 0) << "the spawn gate alone hands over conditions";
    EXPECT_EQ(u->gate_ref, nullptr);
    EXPECT_EQ(u->update_fn, nullptr);
    EXPECT_EQ(u->create_fn, make_logged) << "unstarted: the creator is stored, not run";
    EXPECT_EQ(u->frame_hook_fn, task_reset_frame_hits);
    EXPECT_EQ(u->update_runner_fn, task_run_update);
    EXPECT_EQ(u->after_hit_runner_fn, task_run_after_hit);
}

TEST_F(TaskTest, SpawnPositionSplitsIntoScreenOriginAndWithinScreen)
{
    // The origin is the position divided by 640 or 480, truncated toward zero, and multiplied
    // back; the rest is the position within the screen. For x = 1290 this gives 2 * 640 = 1280 and
    // 10, and for y = -500 it gives -480 and -20. Negative inputs therefore keep a negative
    // remainder.
    struct Case {
        int16_t x, y;
        float ox, oy, wx, wy;
    } cases[] = {
        {1290, -10, 1280, 0, 10, -10},
        {0, 0, 0, 0, 0, 0},
        {639, 479, 0, 0, 639, 479},
        {640, 480, 640, 480, 0, 0},
        {-650, -500, -640, -480, -10, -20},
        {32767, -32768, 32640, -32640, 127, -128},
    };
    for (const Case& c : cases) {
        task_set_spawn_pos(c.x, c.y);
        Task* t = task_create(0, make_empty);
        EXPECT_EQ(t->base_x, c.ox) << c.x;
        EXPECT_EQ(t->base_y, c.oy) << c.y;
        EXPECT_EQ(t->x, c.wx) << c.x;
        EXPECT_EQ(t->y, c.wy) << c.y;
    }
    // Sticky: it stays for the next creations until set again.
    EXPECT_EQ(task_create(0, make_empty)->base_x, 32640.0f);
}

TEST_F(TaskTest, RunWindowSelectsTheListsOfEveryPass)
{
    for (int l = 0; l < 60; l++)
        task_create(int16_t(l), make_logged);
    // head, then from..to-1, then tail
    auto lists = [](std::vector<int> head, int from, int to, std::vector<int> tail) {
        for (int l = from; l < to; l++)
            head.push_back(l);
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Lists 0, 1 and 59 run whatever the window is, and the end is exclusive. The window 1 to 3
    // gives 0, 1, 2 and 59, and a window that overlaps the fixed lists must not run them twice.
    struct Case {
        int16_t first, end;
        std::vector<int> lists;
    } cases[] = {
        {0, 26, lists({0, 1}, 2, 26, {59})},
        {26, 51, lists({0, 1}, 26, 51, {59})},
        {0, 60, lists({}, 0, 60, {})},
        {1, 3, {0, 1, 2, 59}},
        {26, 59, lists({0, 1}, 26, 59, {59})},
    };
    for (const Case& c : cases) {
        task_request_run_window(c.first, c.end);
        run_frame();  // the window takes effect with the next frame
        // Drops the frame that still ran under the previous window.
        events.clear();
        run_frame();
        std::vector<int> want = c.lists;
        EXPECT_EQ(lists_seen("f"), want) << c.first << "," << c.end;
        EXPECT_EQ(lists_seen("u"), want) << c.first << "," << c.end;
        EXPECT_EQ(lists_seen("p"), want) << c.first << "," << c.end;
        EXPECT_EQ(lists_seen("q"), want) << c.first << "," << c.end;
        EXPECT_EQ(lists_seen("a"), want) << c.first << "," << c.end;
    }
    EXPECT_EQ(task_used_count, 60) << "tasks outside the window stay live";
}

TEST_F(TaskTest, RequestedWindowWaitsForApply)
{
    task_create(10, make_logged);
    task_request_run_window(26, 51);
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(task_run_end, 60);
    // List 10 is outside the requested window 26 to 51, but the old window is still in force, so
    // it is updated.
    task_pass_update();
    EXPECT_EQ(count_of("u10"), 1);
    task_apply_pending_window();
    EXPECT_EQ(task_run_first, 26);
    EXPECT_EQ(task_run_end, 51);
    EXPECT_EQ(task_pending_flag, 0);
    // Applying again without a request changes nothing.
    task_pending_first = 3;
    task_apply_pending_window();
    EXPECT_EQ(task_run_first, 26);
}

TEST_F(TaskTest, PauseMasksAgainstPauseWordAndFreeze)
{
    // In this table an update is skipped when mask and pause word share a bit, and after-hit only
    // when they share bit 2. Mask 3 with pause 1 thus stops the update but not after-hit. Freeze
    // stops both, and post-update with them, unless the mask has its top bit set. Pausing alone
    // leaves post-update running.
    struct Case {
        uint32_t mask;
        uint32_t pause;
        uint8_t freeze;
        bool update, post, after;
    } cases[] = {
        {3, 1, 0, false, true, true},
        {3, 2, 0, false, true, false},
        {3, 3, 0, false, true, false},
        {3, 0, 1, false, false, false},
        {2, 1, 0, true, true, true},
        {2, 2, 0, false, true, false},
        {2, 3, 0, false, true, false},
        {2, 0, 1, false, false, false},
        {0, 1, 0, true, true, true},
        {0, 2, 0, true, true, true},
        {0, 3, 0, true, true, true},
        {0, 0, 1, false, false, false},
        {0x80000000u, 1, 0, true, true, true},
        {0x80000000u, 2, 0, true, true, true},
        {0x80000000u, 3, 0, true, true, true},
        {0x80000000u, 0, 1, true, true, true},
    };
    for (const Case& c : cases) {
        Task* t = task_create(12, make_logged);
        t->pause_mask = c.mask;
        task_pause_bits = c.pause;
        task_freeze = c.freeze;
        events.clear();
        run_frame();
        std::string label = "mask " + std::to_string(c.mask) + " pause " + std::to_string(c.pause) +
                            " freeze " + std::to_string(c.freeze);
        EXPECT_EQ(count_of("u12"), c.update ? 1 : 0) << label;
        EXPECT_EQ(count_of("p12"), c.post ? 1 : 0) << label;
        EXPECT_EQ(count_of("a12"), c.after ? 1 : 0) << label;
        EXPECT_EQ(count_of("q12"), 1) << label << ": queue-for-draw is never paused";
        task_kill(t);
    }
}

TEST_F(TaskTest, TaskCreatedDuringUpdateRunsThisFrameOnlyOnALaterOrTheSameList)
{
    // New tasks join the tail of their list, so a child on the parent's own list is still ahead of
    // the walk. For 5 to 5 it runs in the same frame; for 3 to 0 that list has already been passed
    // and it waits.
    struct Case {
        int16_t parent, child;
        int child_updates_first_frame;
    } cases[] = {{0, 3, 1}, {3, 0, 0}, {5, 5, 1}, {2, 59, 1}, {59, 2, 0}};
    static int16_t child_list;
    for (const Case& c : cases) {
        // Passed through a static because the nested callbacks cannot capture the loop variable.
        child_list = c.child;
        Task* parent = task_create(c.parent, [](Task* t) {
            t->update_fn = [](Task*) {
                task_create(child_list, [](Task* k) { k->update_fn = [](Task* k) { note("child", k); return true; }; });
                return false;  // parent makes one child and ends
            };
        });
        ASSERT_NE(parent, nullptr);
        events.clear();
        run_frame();
        EXPECT_EQ(count_of("child" + std::to_string(c.child)), c.child_updates_first_frame)
            << c.parent << " -> " << c.child;
        run_frame();
        // The log is not cleared between the two frames, so the second frame adds exactly one to
        // the first count.
        EXPECT_EQ(count_of("child" + std::to_string(c.child)), c.child_updates_first_frame + 1);
        task_clear_all();
    }
}

TEST_F(TaskTest, FalseResultDestroysOnceBeforeFreeingAndSkipsToTheSuccessor)
{
    static int destroy_seen_active;
    static int destroy_seen_serial;
    // Selects which callback returns false, as either the update or the after-hit result can end a
    // task.
    struct Case {
        bool from_update;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        destroy_seen_active = destroy_seen_serial = -1;
        Task* first = task_create(8, make_logged);
        // Placed between two other tasks, so the pass has to find the successor of a record it has
        // just freed.
        Task* quitter = task_create(8, make_logged);
        Task* last = task_create(8, make_logged);
        if (c.from_update)
            quitter->update_fn = [](Task* t) { note("u", t); return false; };
        else
            quitter->after_hit_fn = [](Task* t) { note("a", t); return false; };
        quitter->destroy_fn = [](Task* t) {
            // Copies the record's state during the callback, since the serial and the active mark
            // are gone once the record is freed.
            destroy_calls[t->index]++;
            destroy_seen_active = t->active;
            destroy_seen_serial = int(t->serial);
        };
        uint32_t serial = quitter->serial;
        int16_t idx = quitter->index;
        events.clear();
        run_frame();
        EXPECT_EQ(destroy_calls[idx], 1);
        EXPECT_EQ(destroy_seen_active, 1) << "destroy runs before the record is freed";
        EXPECT_EQ(destroy_seen_serial, int(serial));
        EXPECT_EQ(quitter->active, 0);
        EXPECT_EQ(list_indices(8), (std::vector<int>{first->index, last->index}));
        // Ended in update: no post-update, no queue, no after-hit for it. The
        // others in its list all ran every pass.
        EXPECT_EQ(count_of("u8"), 3);
        EXPECT_EQ(count_of("p8"), c.from_update ? 2 : 3);
        EXPECT_EQ(count_of("q8"), c.from_update ? 2 : 3);
        EXPECT_EQ(count_of("a8"), c.from_update ? 2 : 3);
        run_frame();
        EXPECT_EQ(destroy_calls[idx], 1);
        task_clear_all();
        std::fill(std::begin(destroy_calls), std::end(destroy_calls), 0);
    }
}

TEST_F(TaskTest, PostUpdateFollowsOnlyATrueUpdate)
{
    Task* t = task_create(0, make_logged);
    // Calls the runner directly, so a false result is only reported here; destroying the task is
    // left to the pass.
    ASSERT_TRUE(task_run_update(t));
    EXPECT_EQ(events, (std::vector<std::string>{"u0", "p0"}));
    events.clear();
    t->update_fn = [](Task* t) { note("u", t); return false; };
    EXPECT_FALSE(task_run_update(t));
    EXPECT_EQ(events, (std::vector<std::string>{"u0"}));
}

TEST_F(TaskTest, ClearAllFromAnUpdateStopsTheFrameAndDestroysEveryTaskOnce)
{
    // Tasks on lists in and outside the window, one without a destroy callback,
    // and one whose destroy ends another task that clearing has not reached yet.
    std::vector<Task*> tasks;
    // The pool is fresh, so these tasks take records 0 to 4 in order, and tasks[0] is record 0,
    // which the task created after the clear will take over.
    for (int16_t l : {0, 3, 3, 30, 59})
        tasks.push_back(task_create(l, make_logged));
    tasks[4]->destroy_fn = nullptr;
    static Task* later;
    Task* killer = task_create(40, make_logged);
    later = task_create(41, make_logged);
    killer->destroy_fn = [](Task* t) {
        destroy_calls[t->index]++;
        task_kill_with_destroy(later);
    };
    // Clears everything and starts over with a new task, as a restart does.
    static Task* successor;
    Task* clearer = task_create(3, [](Task* t) {
        make_logged(t);
        t->update_fn = [](Task* t) {
            note("u", t);
            task_clear_all();
            // Succeeds inside the callback because clearing has finished by then. Index 0 is
            // expected further down, so clearing also restarts the ring at the first record.
            successor = task_create(5, make_logged);
            return true;
        };
    });
    // Reorder so the clearer runs between the two list-3 tasks.
    task_kill(tasks[2]);
    tasks[2] = task_create(3, make_logged);
    task_request_run_window(0, 26);
    task_apply_pending_window();
    uint32_t serial_before = task_serial_counter;
    // The tasks here have a pause mask of 0, so this pauses none of them; it is only set to see
    // whether clearing keeps it.
    task_pause_bits = 2;
    task_channel_table[4] = tasks[0];

    events.clear();
    // The passes are called one by one instead of through run_frame, so the window is seen as
    // clearing left it, with no pending window applied afterwards.
    task_pass_frame_start();
    task_pass_update();
    task_pass_queue_draw();
    task_pass_after_hit();

    EXPECT_EQ(lists_seen("u"), (std::vector<int>{0, 3, 3}))
        << "the update pass stops after the clearing callback; the new task waits for the next frame";
    EXPECT_EQ(lists_seen("p"), (std::vector<int>{0, 3})) << "no post-update for the cleared task";
    EXPECT_TRUE(lists_seen("q").empty());
    EXPECT_TRUE(lists_seen("a").empty());
    EXPECT_TRUE(system_flag(SYSF_TASKS_CLEARED));
    EXPECT_FALSE(system_flag(SYSF_TASK_CLEARING));
    // tasks[4] is left out because it has no destroy callback. later is destroyed by killer's
    // callback, and the clear must not destroy it again when it gets there.
    for (Task* t : {tasks[0], tasks[1], tasks[2], tasks[3], clearer, killer, later})
        EXPECT_EQ(destroy_calls[t->index], 1) << "list " << t->list;
    ASSERT_NE(successor, nullptr);
    EXPECT_EQ(successor->index, 0);
    EXPECT_EQ(destroy_calls[0], 1) << "the record's old task";
    for (int i = 1; i < TASK_CAPACITY; i++)
        EXPECT_EQ(task_pool[i].active, 0);
    EXPECT_EQ(task_used_count, 1);
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(task_run_end, 60);
    // Kept: the pause word, the serial counter and the channel table.
    EXPECT_EQ(task_pause_bits, 2u);
    EXPECT_EQ(successor->serial, serial_before + 1);
    EXPECT_EQ(task_channel_table[4], tasks[0]);
    expect_ring_sound();

    events.clear();
    run_frame();
    // The frame start lowered the flag, so the successor now goes through all the passes.
    EXPECT_FALSE(system_flag(SYSF_TASKS_CLEARED));
    EXPECT_EQ(events, (std::vector<std::string>{"f5", "u5", "p5", "q5", "a5"}));
    EXPECT_EQ(task_create(0, make_empty)->index, 1);
}

TEST_F(TaskTest, ClearAllResetsArgumentsWindowAndFreeze)
{
    task_push_int(1);
    task_push_float(1);
    task_push_ptr(nullptr);
    // Requested but not applied, so the clear has to drop the pending request itself.
    task_request_run_window(26, 51);
    task_freeze = 1;
    task_clear_all();
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_float_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0);
    EXPECT_EQ(task_pending_flag, 0);
    EXPECT_EQ(task_freeze, 0);
    EXPECT_EQ(task_clearing, 0);
}

TEST_F(TaskTest, ClearAllStoppedBySystemStopLeavesAWholeRing)
{
    std::vector<Task*> tasks;
    for (int i = 0; i < 1536; i++)
        tasks.push_back(task_create(int16_t(i % 60), make_logged));
    // Scramble the ring order.
    for (int i = 0; i < 1536; i += 3)
        task_kill(tasks[size_t(i)]);
    for (int i = 0; i < 1536; i += 3)
        task_create(2, make_logged);
    // Neither 100 nor 101 is a multiple of three, so both still hold tasks from the first round,
    // in records 100 and 101.
    tasks[100]->destroy_fn = [](Task* t) {
        destroy_calls[t->index]++;
        system_flag_set(SYSF_STOPPING);
    };
    task_clear_all();
    EXPECT_EQ(destroy_calls[100], 1);
    EXPECT_EQ(destroy_calls[101], 0) << "clearing stops at the stop bit";
    system_flag_clear(SYSF_STOPPING);

    // Every record can be handed out once and only once afterwards.
    std::set<Task*> seen;
    // The clear was cut short, yet all 1536 creations must succeed, so it has to free the
    // remaining records even though their destroy callbacks were not called.
    for (int i = 0; i < 1536; i++) {
        Task* t = task_create(5, make_empty);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(seen.insert(t).second) << "record " << t->index << " handed out twice";
    }
    EXPECT_EQ(task_create(5, make_empty), nullptr);
}

TEST_F(TaskTest, KillWithDestroy)
{
    Task* t = task_create(0, make_logged);
    task_kill_with_destroy(t);
    EXPECT_EQ(destroy_calls[t->index], 1);
    EXPECT_EQ(t->active, 0);
    task_kill_with_destroy(t);
    EXPECT_EQ(destroy_calls[t->index], 1) << "an ended task is not destroyed again";
    // Has no destroy callback, which must not keep the task from being ended.
    Task* bare = task_create(0, make_empty);
    task_kill_with_destroy(bare);
    EXPECT_EQ(bare->active, 0);
}

TEST_F(TaskTest, UpdateRunnerRunsTheRecordsNewTaskAtOnce)
{
    static Task* a;
    static bool new_result;
    a = task_create(0, [](Task* t) {
        t->update_fn = [](Task* t) {
            note("old", t);
            task_kill(t);
            Task* n = task_create(5, [](Task* n) {
                n->update_fn = [](Task* n) { note("new", n); return new_result; };
                n->post_update_fn = [](Task* n) { note("newpost", n); };
            });
            EXPECT_EQ(n, t) << "the record freed last is taken by the new task";
            return false;  // the old task's result no longer matters
        };
    });
    Task* b = task_create(0, make_logged);

    new_result = true;
    // The record has a different task when the old callback returns, so the runner runs that
    // task's update and post-update at once and reports its result, not the old task's false.
    EXPECT_TRUE(task_run_update(a));
    EXPECT_EQ(events, (std::vector<std::string>{"old0", "new5", "newpost5"}));

    // In a pass: the old list's walk ends with the record now on list 5, and
    // the new task runs again when list 5 comes up.
    task_clear_all();
    // Clearing raised SYSF_TASKS_CLEARED, and the update pass called below would do nothing while
    // it is set.
    task_pass_frame_start();
    a = task_create(0, [](Task* t) {
        t->update_fn = [](Task* t) {
            task_kill(t);
            task_create(5, [](Task* n) {
                n->update_fn = [](Task* n) { note("new", n); return new_result; };
            });
            return true;
        };
    });
    b = task_create(0, make_logged);
    events.clear();
    task_pass_update();
    // There is no "u0": the record's next link now belongs to list 5, so b is not reached in this
    // pass, though it stays active.
    EXPECT_EQ(events, (std::vector<std::string>{"new5", "new5"}));
    EXPECT_EQ(b->active, 1);

    // A false result of the new task ends the new task.
    task_clear_all();
    task_pass_frame_start();
    a = task_create(0, [](Task* t) {
        t->update_fn = [](Task* t) {
            task_kill(t);
            task_create(5, [](Task* n) {
                n->update_fn = [](Task* n) { note("new", n); return false; };
                n->destroy_fn = cb_destroy;
            });
            return true;
        };
    });
    events.clear();
    task_pass_update();
    EXPECT_EQ(events, (std::vector<std::string>{"new5"}));
    // Clearing makes record 0 the first one handed out again, and its earlier tasks had no destroy
    // callback, so this single count comes from the new task.
    EXPECT_EQ(destroy_calls[a->index], 1);
    EXPECT_EQ(a->active, 0);
}

TEST_F(TaskTest, UpdateThatKillsItsOwnTaskIsNotRunAgain)
{
    static int runs;
    runs = 0;
    // The two creators return opposite values, true after freeing the record and false after its
    // reuse, to show that the result no longer counts once the task is gone.
    struct Case {
        const char* name;
        TaskFn creator;
    } cases[] = {
        {"freed record",
         [](Task* t) {
             t->update_fn = [](Task* t) {
                 runs++;
                 task_kill(t);
                 return true;
             };
             t->destroy_fn = cb_destroy;
         }},
        {"taken by a task without update",
         [](Task* t) {
             t->update_fn = [](Task* t) {
                 runs++;
                 task_kill(t);
                 task_create(7, make_empty);
                 return false;
             };
             t->destroy_fn = cb_destroy;
         }},
    };
    for (const Case& c : cases) {
        runs = 0;
        Task* t = task_create(0, c.creator);
        int16_t idx = t->index;
        // True tells the caller that there is nothing left to end, so neither the free record nor
        // the new task on it is destroyed.
        EXPECT_TRUE(task_run_update(t)) << c.name;
        EXPECT_EQ(runs, 1) << c.name;
        EXPECT_EQ(destroy_calls[idx], 0) << c.name;
        task_clear_all();
        task_pass_frame_start();
        std::fill(std::begin(destroy_calls), std::end(destroy_calls), 0);
    }

    // Through a whole frame: the list after it still runs.
    runs = 0;
    Task* t = task_create(0, cases[0].creator);
    task_create(1, make_logged);
    events.clear();
    run_frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(t->active, 0);
    EXPECT_EQ(destroy_calls[t->index], 0);
    EXPECT_EQ(lists_seen("u"), (std::vector<int>{1}));
    run_frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskTest, AfterHitThatEndsItsTaskIsNotDestroyedTwice)
{
    Task* t = task_create(4, [](Task* t) {
        t->destroy_fn = cb_destroy;
        t->after_hit_fn = [](Task* t) {
            // The task is already ended when false comes back, so the pass must notice this and
            // not destroy it a second time.
            task_kill_with_destroy(t);
            return false;
        };
    });
    task_create(4, make_logged);
    events.clear();
    task_pass_after_hit();
    EXPECT_EQ(destroy_calls[t->index], 1);
    EXPECT_EQ(t->active, 0);
}

TEST_F(TaskTest, FrameStartClearsPerFrameHitsAndKeepsTheRest)
{
    // make_empty keeps the frame hook set by creation, which make_logged would have replaced.
    Task* t = task_create(0, make_empty);
    t->damage = 12345;
    t->box_contact = 2;
    t->attack_hit = 1;
    t->hit_flags = 8;
    t->damage_sum = 4;
    t->contacts_aged = 1;
    t->hit_kind = 0x30;
    t->hit_dir = 2;
    t->hit_angle = 90.0f;
    t->contacts[0] = 0x80000005u;
    system_flag_set(SYSF_TASKS_CLEARED);
    task_pass_frame_start();
    EXPECT_FALSE(system_flag(SYSF_TASKS_CLEARED));
    EXPECT_EQ(t->damage, 0);
    EXPECT_EQ(t->box_contact, 0);
    EXPECT_EQ(t->attack_hit, 0);
    EXPECT_EQ(t->hit_flags, 0u);
    EXPECT_EQ(t->damage_sum, 0);
    EXPECT_EQ(t->contacts_aged, 0);
    // What the last hit was, its direction, angle and contacts, remains readable across frames;
    // only the per-frame results above are zeroed.
    EXPECT_EQ(t->hit_kind, 0x30u);
    EXPECT_EQ(t->hit_dir, 2);
    EXPECT_EQ(t->hit_angle, 90.0f);
    EXPECT_EQ(t->contacts[0], 0x80000005u);
}

TEST_F(TaskTest, ClearedFlagSkipsUpdateQueueAndAfterHit)
{
    task_create(0, make_logged);
    // No frame start follows, because it would lower the flag and let the passes run.
    system_flag_set(SYSF_TASKS_CLEARED);
    task_pass_update();
    task_pass_queue_draw();
    task_pass_after_hit();
    EXPECT_TRUE(events.empty());
}

TEST_F(TaskTest, InitRerunsCleanAfterUse)
{
    for (int i = 0; i < 10; i++)
        task_create(int16_t(i), make_logged);
    task_push_int(3);
    task_freeze = 1;
    task_pause_bits = 3;
    // Discards the heap with the live tasks still on it, so initialisation cannot rely on the old
    // pool having been cleared first.
    heap_reset_all();
    main_heap = heap_create(8u * 1024 * 1024);
    ASSERT_TRUE(task_system_init());
    EXPECT_EQ(task_used_count, 0);
    // Initialisation resets the serial counter, the pause word and the channel table, all of which
    // task_clear_all keeps.
    EXPECT_EQ(task_serial_counter, 0u);
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_freeze, 0);
    EXPECT_EQ(task_pause_bits, 0u);
    for (int i = 0; i < TASK_CHANNEL_COUNT; i++)
        EXPECT_EQ(task_channel_table[i], nullptr);
    run_frame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(task_create(0, make_empty)->serial, 1u);
}

}  // namespace
