// The room object pool: filling slots with their stamps, the full families, the
// release with and without placement actions, destroying whole lists, the room
// overlays, the sweep, and creations the scheduler refuses.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "world/objects.h"
#include "objects/object_types.h"
#include "world/overlay.h"
#include "world/room.h"
#include "world_env.h"

namespace {

// Raised by counted_destroy and set to zero in SetUp; tests that loop over cases rely on it to
// tell a destroy from a plain kill.
int destroyed = 0;

bool keep(Task*)
{
    return true;
}

// Counts first and then releases the slot through the ordinary object destroy, so slots behave
// here as they do for real objects.
void counted_destroy(Task* t)
{
    destroyed++;
    obj_destroy_release_slot(t);
}

void child_create(Task* t)
{
    t->update_fn = keep;
    t->destroy_fn = counted_destroy;
}

// A creature whose destroy leaves an effect behind in the current screen list.
void effect_leaving_destroy(Task* t)
{
    // The object's own slot is released before the new one is taken. The effect goes into the list
    // named by screen_list_index, which may be the very list being killed at that moment.
    counted_destroy(t);
    slot_spawn(16, child_create);
}

void effect_leaving_create(Task* t)
{
    child_create(t);
    // This must follow child_create, which has just set the plain counting destroy.
    t->destroy_fn = effect_leaving_destroy;
}

// What room loading pushes for a placement before a placement spawner.
void push_gate_args(Placement& p, TaskFn creator)
{
    // Arguments reach the new task in the order they were pushed: the two counts as integers, then
    // conditions, placement and creator as pointers. A different order would make the gate read
    // one as another.
    task_push_int(p.cond_count);
    task_push_int(p.param_count);
    task_push_ptr(p.conds);
    task_push_ptr(&p);
    task_push_ptr(reinterpret_cast<void*>(creator));
}

struct SlotTest : WorldTest {
    // Action one writes 9 into flag 600. Action two carries a comparison code, so flag 601 must
    // stay as it was even when the actions run.
    PlacementFlagOp actions[2] = {{600, FLAG_OP_SET, 9}, {601, FLAG_OP_EQ, 4}};
    Placement placement = {};

    void SetUp() override
    {
        WorldTest::SetUp();
        destroyed = 0;
        placement.type = 1;
        // Running the actions on death turns this to 0, which gives the tests a second sign
        // besides flag 600.
        placement.spawnable = 1;
        placement.action_count = 2;
        placement.actions = actions;
    }

    // An object released by a gate at once, in a screen slot of buffer `buffer`.
    Task* placed(int buffer, TaskFn creator = child_create)
    {
        // The fixture's placement has no conditions, so the gate has nothing to wait for and the
        // slot already names the finished object when the spawner returns.
        push_gate_args(placement, creator);
        slot_spawn_screen_placement(buffer, 16, 1, 2, 3, &placement);
        // New slots are linked at the front, so the head is the one just filled.
        return screen_slots.heads[buffer]->task;
    }
};

// Each family is filled to its capacity and asked for one more object with stray arguments
// waiting. The refusal must leave the task count alone and empty all three argument queues.
TEST_F(SlotTest, FullFamiliesCreateNothingAndDropTheQueuedArguments)
{
    struct Case {
        const char* family;
        int capacity;
        std::function<Task*()> spawn;  // null result: the spawner returns nothing
    };
    const Case cases[] = {
        {"screen, slot_spawn", SLOT_SCREEN_CAPACITY, [] { return slot_spawn(16, child_create); }},
        {"room overlay", SLOT_ROOM_CAPACITY, [] { return room_spawn_overlay(); }},
        {"field", SLOT_FIELD_CAPACITY,
         [] {
             slot_spawn_field(9, child_create, 1, nullptr);
             // The spawner gives no task back, so null stands for it; the filling loop relies on
             // null not counting as the inert record.
             return static_cast<Task*>(nullptr);
         }},
        {"room placement", SLOT_ROOM_CAPACITY,
         [this] {
             // The refused call finds these two integers and three pointers on top of the stray
             // ones, and both sets have to be gone afterwards.
             push_gate_args(placement, child_create);
             slot_spawn_room_placement(0, 16, 1, 2, 3, &placement);
             return static_cast<Task*>(nullptr);
         }},
        {"screen placement", SLOT_SCREEN_CAPACITY,
         [this] {
             push_gate_args(placement, child_create);
             slot_spawn_screen_placement(0, 16, 1, 2, 3, &placement);
             return static_cast<Task*>(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // The case before has filled its family and the scheduler's records, so the world starts
        // afresh.
        world_reset();
        for (int i = 0; i < c.capacity; i++) {
            Task* t = c.spawn();
            ASSERT_FALSE(task_is_inert(t)) << i;
        }
        int16_t used = task_used_count;
        // One stray argument for each queue. The address of a local serves as the pointer because
        // just the queue's count is looked at.
        task_push_int(7);
        task_push_float(2.5f);
        task_push_ptr(&used);
        Task* t = c.spawn();
        EXPECT_TRUE(t == nullptr || task_is_inert(t));
        EXPECT_EQ(task_used_count, used) << "nothing created";
        EXPECT_EQ(task_int_args.count, 0);
        EXPECT_EQ(task_float_args.count, 0);
        EXPECT_EQ(task_ptr_args.count, 0);
        task_clear_all();
        // The root is made again after the clearing so that game_root_task names a running task.
        game_root_task = task_create(0, world_root_task_create);
    }
}

TEST_F(SlotTest, TheNextTaskAfterAFullListGetsNoStaleArguments)
{
    // With the screen list full, the next slot_spawn is refused before a task could use up the
    // queued arguments.
    for (int i = 0; i < SLOT_SCREEN_CAPACITY; i++)
        slot_spawn(16, child_create);
    task_push_int(77);
    task_push_ptr(&placement);
    ASSERT_TRUE(task_is_inert(slot_spawn(16, child_create)));
    task_push_int(5);
    // This task is created outside the slot pool but reads the same queues. Had the refused spawn
    // left 77 behind, it would land in ints[0] ahead of the 5.
    Task* next = task_create(20, child_create);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ints[0], 5) << "its own argument, not the dropped 77";
    EXPECT_NE(next->ptrs[0], &placement);
}

// A caller may keep what a full pool handed out as its "child", write it and end
// it later: that reaches no live task, and the next full spawn hands out the same
// blank scratch record again.
TEST_F(SlotTest, AFullPoolHandsOutAnInertRecordThatNothingReaches)
{
    // The fill step uses up one resource and the spawn step then asks for one object more, so both
    // kinds of refusal go through the same checks.
    struct Case {
        const char* what;
        std::function<void()> fill;
        std::function<Task*()> spawn;
    };
    const Case cases[] = {
        {"screen list full",
         [] {
             for (int i = 0; i < SLOT_SCREEN_CAPACITY; i++)
                 slot_spawn(16, child_create);
         },
         [] { return slot_spawn(16, child_create); }},
        {"room list full, an overlay",
         [] {
             for (int i = 0; i < SLOT_ROOM_CAPACITY; i++)
                 room_spawn_overlay();
         },
         [] { return room_spawn_overlay(); }},
        {"scheduler full",
         [] {
             // These tasks take no slots, so the screen list still has room and the refusal comes
             // from the scheduler.
             while (task_create(30, child_create)) {
             }
         },
         [] { return slot_spawn(16, child_create); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_reset();
        c.fill();
        // Each running task is noted with its serial, so a record that was ended and handed out
        // again would be noticed even though it is active.
        std::vector<std::pair<Task*, uint32_t>> live;
        for (int i = 0; i < task_capacity; i++)
            if (task_pool[i].active)
                live.push_back({&task_pool[i], task_pool[i].serial});
        const int16_t used = task_used_count;

        Task* child = c.spawn();
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(task_is_inert(child));
        EXPECT_FALSE(child->active);
        EXPECT_EQ(child->serial, 0u);
        EXPECT_EQ(child->slot, nullptr);
        // The caller treats it as its own child.
        child->update_fn = keep;
        child->destroy_fn = counted_destroy;
        child->active = 1;
        child->life = 0;
        task_kill_with_destroy(child);
        task_kill(child);
        EXPECT_EQ(destroyed, 0) << "a kill does not reach it";
        // The same address comes back with the caller's writes wiped, so what one caller stored
        // does not reach the next.
        Task* again = c.spawn();
        EXPECT_EQ(again, child);
        EXPECT_EQ(again->update_fn, nullptr) << "handed out blank";
        EXPECT_EQ(again->active, 0);
        frame_step(1);

        EXPECT_EQ(task_used_count, used);
        for (const auto& [t, serial] : live)
            EXPECT_TRUE(t->active && t->serial == serial) << "task " << t->index;
        EXPECT_TRUE(game_root_task->active);
        task_clear_all();
        game_root_task = task_create(0, world_root_task_create);
        destroyed = 0;
    }
}

TEST_F(SlotTest, EachSpawnerStampsItsObjectAndLinksTheSlot)
{
    // The current place is 3, 4, 5, and the placement cases pass other numbers, so a stamp shows
    // whether it came from the globals or from the spawner's arguments.
    cur_field = 3;
    cur_room = 4;
    cur_screen = 5;
    field_buffer_index = 1;
    view_index = 0;
    screen_list_index = 1;

    // The buffer says which list head to look under, while list_index is the number the slot
    // itself records. They differ for the field, whose slot records SLOT_LIST_FIELD.
    struct Case {
        const char* spawner;
        std::function<Task*()> spawn;
        SlotFamily* family;
        int buffer;
        uint8_t state;
        int32_t list_index;
        int16_t list;
        // Objects spawned in play take the current place and placed ones take the numbers given. A
        // field object belongs to no room or screen and gets 255 for both.
        uint8_t field_no, room_no, screen_no;
        bool has_placement;
    };
    const Case cases[] = {
        {"slot_spawn", [] { return slot_spawn(21, child_create); }, &screen_slots, 1, SLOT_SCREEN, 1, 21, 3, 4, 5,
         false},
        {"room_spawn_overlay", [] { return room_spawn_overlay(); }, &room_slots, 0, SLOT_ROOM, 0, 25, 3, 4, 5, false},
        {"field",
         [this] {
             slot_spawn_field(9, child_create, 0, &placement);
             return field_slots.heads[0]->task;
         },
         &field_slots, 0, SLOT_FIELD, SLOT_LIST_FIELD, 9, 0, 255, 255, true},
        {"room placement",
         [this] {
             push_gate_args(placement, child_create);
             slot_spawn_room_placement(1, 13, 7, 8, 9, &placement);
             return room_slots.heads[1]->task;
         },
         &room_slots, 1, SLOT_ROOM, 1, 13, 7, 8, 9, true},
        {"screen placement",
         [this] {
             push_gate_args(placement, child_create);
             slot_spawn_screen_placement(0, 4, 10, 11, 12, &placement);
             return screen_slots.heads[0]->task;
         },
         &screen_slots, 0, SLOT_SCREEN, 0, 4, 10, 11, 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawner);
        Task* t = c.spawn();
        // The list head is the newest slot, so it must be the one this spawner has just filled.
        ObjectSlot* s = c.family->heads[c.buffer];
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->task, t);
        EXPECT_EQ(t->slot, s);
        // The slot keeps its owner's serial besides the pointer, which is how it can later tell
        // its own task from another in the same record.
        EXPECT_EQ(uint32_t(s->owner_serial), t->serial);
        EXPECT_EQ(s->state, c.state);
        EXPECT_EQ(s->list_index, c.list_index);
        EXPECT_EQ(s->placement, c.has_placement ? &placement : nullptr);
        EXPECT_EQ(t->list, c.list);
        // These three come from the current indexes and not from the buffer the slot went into:
        // the room placement is linked under buffer 1, yet its task is stamped with view 0.
        EXPECT_EQ(t->field_buf, 1);
        EXPECT_EQ(t->view, 0);
        EXPECT_EQ(t->slot_list, 1);
        EXPECT_EQ(t->field_no, c.field_no);
        EXPECT_EQ(t->room_no, c.room_no);
        EXPECT_EQ(t->screen_no, c.screen_no);
    }
    // The field spawner hands the new object its own slot as its last pointer.
    task_push_ptr(&placement);
    // The pointer queued by the caller comes first and the slot follows it, so ptrs[0] is the
    // placement and ptrs[1] the slot.
    slot_spawn_field(9, child_create, 1, nullptr);
    Task* f = field_slots.heads[1]->task;
    EXPECT_EQ(f->ptrs[0], &placement);
    EXPECT_EQ(f->ptrs[1], field_slots.heads[1]);
}

TEST_F(SlotTest, NewestSlotFirstAndAReleasedSlotWaitsForTheSweep)
{
    Task* a = slot_spawn(16, child_create);
    Task* b = slot_spawn(16, child_create);
    Task* c = slot_spawn(16, child_create);
    // The start of buffer 0's slot array. Slots are taken by lowest free index, whereas the list
    // runs from newest to oldest, so the two orders are opposite here.
    ObjectSlot* base = screen_slots.slots[0];
    EXPECT_EQ(slots_of(screen_slots, 0), (std::vector<ObjectSlot*>{c->slot, b->slot, a->slot}));
    ObjectSlot* b_slot = b->slot;
    EXPECT_EQ(b_slot, base + 1);

    // The release parts task and slot at once, but the slot stays linked. Four slots are therefore
    // listed after the next spawn, though three belong to objects.
    slot_release(b, 1);
    EXPECT_EQ(b_slot->state, SLOT_RELEASED);
    EXPECT_EQ(b->slot, nullptr);
    Task* d = slot_spawn(16, child_create);
    EXPECT_EQ(d->slot, base + 3) << "the released slot is not taken before the sweep";
    EXPECT_EQ(slots_of(screen_slots, 0).size(), 4u);

    // The sweep unlinks b's slot from the middle and keeps the order of the others. Just then does
    // index 1 become free for the next spawn.
    slot_sweep();
    EXPECT_EQ(b_slot->state, SLOT_FREE);
    EXPECT_EQ(slots_of(screen_slots, 0), (std::vector<ObjectSlot*>{d->slot, c->slot, a->slot}));
    Task* e = slot_spawn(16, child_create);
    EXPECT_EQ(e->slot, b_slot) << "the first free slot from index 0";
}

// A life of 0 or less counts as death. The placement's actions then run and its spawnable mark
// drops; with life left or without a placement, neither happens.
TEST_F(SlotTest, ReleaseRunsThePlacementActionsOnlyWhenTheObjectDied)
{
    struct Case {
        int32_t life;
        bool with_placement;
        bool actions_run;
    };
    const Case cases[] = {{0, true, true}, {-5, true, true}, {1, true, false}, {40, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "life " << c.life << (c.with_placement ? "" : ", no placement"));
        // The row before may have left 9 in flag 600 and 0 in spawnable, so both are put back
        // before each row.
        flags_reset();
        placement.spawnable = 1;
        Task* t = c.with_placement ? placed(0) : slot_spawn(16, child_create);
        ObjectSlot* s = t->slot;
        slot_release(t, c.life);
        EXPECT_EQ(s->state, SLOT_RELEASED);
        EXPECT_EQ(t->slot, nullptr);
        EXPECT_EQ(placement.spawnable, c.actions_run ? 0 : 1);
        EXPECT_EQ(game_flags[600], c.actions_run ? 9 : 0);
        EXPECT_EQ(game_flags[601], 0) << "a test code among the actions changes nothing";

        // Released once: a second release finds nothing to do.
        game_flags[600] = 0;
        // The first release took the slot pointer away. It is put back so that the second call
        // reaches the slot, where the released state stops it before it changes anything.
        t->slot = s;
        slot_release(t, 0);
        EXPECT_EQ(game_flags[600], 0);
        EXPECT_EQ(t->slot, s);
    }
    // A task without a slot must pass through the release unharmed, both a blank one outside the
    // scheduler and the root task.
    Task loose = {};
    slot_release(&loose, 0);
    slot_release(game_root_task, 0);
    EXPECT_EQ(game_root_task->slot, nullptr);
}

TEST_F(SlotTest, KillingAListDestroysItsObjectsWithoutTheirActions)
{
    Task* a = placed(0);
    // This object is the newest in the list, and its destroy adds another slot to the same list
    // while the kill is still going through it.
    Task* b = placed(0, effect_leaving_create);
    a->life = 0;  // dead objects release with life 0: still no actions while the list is killed
    b->life = 0;
    Task* other = placed(1);
    ASSERT_EQ(slots_of(screen_slots, 0).size(), 2u);

    slot_kill_screen_list(0);
    // Two objects and one effect make 3. A kill that went just once through the slots present at
    // its start would stop at 2.
    EXPECT_EQ(destroyed, 3) << "both objects and the effect one of them left behind";
    EXPECT_EQ(screen_slots.heads[0], nullptr);
    // The killed slots are free at once and do not wait in the released state for a sweep.
    for (int i = 0; i < SLOT_SCREEN_CAPACITY; i++)
        ASSERT_EQ(screen_slots.slots[0][i].state, SLOT_FREE) << i;
    EXPECT_FALSE(a->active);
    EXPECT_FALSE(b->active);
    // Both objects had life 0, which in an ordinary release would run the actions. A list that is
    // killed as a whole leaves its placements able to spawn again.
    EXPECT_EQ(placement.spawnable, 1);
    EXPECT_EQ(game_flags[600], 0);
    EXPECT_TRUE(other->active) << "the other buffer's list lives on";
    EXPECT_EQ(slots_of(screen_slots, 1).size(), 1u);
}

// A slot may outlive its task and point at a record now used by another. The sweep and the list
// kill must both free the slot without destroying that other task.
TEST_F(SlotTest, StaleSlotsNeverDestroyTheRecordsNewTask)
{
    for (bool by_sweep : {false, true}) {
        SCOPED_TRACE(by_sweep ? "sweep" : "kill");
        world_reset();
        Task* a = slot_spawn(16, child_create);
        ObjectSlot* s = a->slot;
        task_kill(a);  // ended without its destroy: the slot still names the record
        Task* stranger = task_create(30, child_create);
        ASSERT_EQ(stranger, a) << "the record is handed out again";
        // With this cleared, the stranger bears no trace of the slot. The slot still points at it,
        // but the serial it stored is the old task's.
        stranger->slot = nullptr;
        if (by_sweep)
            slot_sweep();
        else
            slot_kill_screen_list(0);
        EXPECT_EQ(s->state, SLOT_FREE);
        EXPECT_EQ(screen_slots.heads[0], nullptr);
        EXPECT_TRUE(stranger->active);
        EXPECT_EQ(stranger->update_fn, keep);
        // The stranger also has counted_destroy as its destroy function, so a destroy aimed at the
        // wrong task would be counted here.
        EXPECT_EQ(destroyed, 0);
        task_kill(stranger);
    }
}

TEST_F(SlotTest, TheSweepFreesOnlyTheCurrentBuffers)
{
    // One object goes into each buffer, and the index ends at 0. Both slots are released, so the
    // current index is what decides which one the sweep frees.
    screen_list_index = 1;
    Task* now = slot_spawn(16, child_create);
    screen_list_index = 0;
    Task* old = slot_spawn(16, child_create);
    slot_release(now, 1);
    slot_release(old, 1);
    slot_sweep();
    EXPECT_EQ(screen_slots.heads[0], nullptr);
    EXPECT_EQ(slots_of(screen_slots, 1).size(), 1u) << "the other buffer is left for its kill";

    // The field and room families follow their own indexes. Their tasks are ended without a
    // release here, so the sweep has to free slots whose task is gone as well as released ones.
    field_buffer_index = 1;
    view_index = 1;
    slot_spawn_field(9, child_create, 1, nullptr);
    Task* overlay = room_spawn_overlay();
    task_kill(field_slots.heads[1]->task);
    task_kill(overlay);
    slot_sweep();
    EXPECT_EQ(field_slots.heads[1], nullptr);
    EXPECT_EQ(room_slots.heads[1], nullptr);
}

TEST_F(SlotTest, RoomOverlaysAreDestroyedAndReleasedTheRestStays)
{
    // A copy, so that the fog's spawnable mark can drop without touching the placement used for
    // the creature.
    Placement fog = placement;
    fog.type = OBJECT_TYPE_ROOM_OVERLAY;
    push_gate_args(fog, object_type_table[OBJECT_TYPE_ROOM_OVERLAY]);
    slot_spawn_room_placement(0, 2, 1, 2, 3, &fog);
    // The spawner is created at once and takes the next slot for its overlay object.
    ASSERT_EQ(slots_of(room_slots, 0).size(), 2u);
    // The overlay was spawned last and is at the head; its spawner comes right behind it.
    Task* overlay = room_slots.heads[0]->task;
    Task* spawner = room_slots.heads[0]->next->task;
    EXPECT_EQ(overlay->create_fn, room_overlay_create);
    push_gate_args(placement, child_create);
    slot_spawn_room_placement(0, 16, 1, 2, 3, &placement);
    Task* creature = room_slots.heads[0]->task;
    ObjectSlot* spawner_slot = spawner->slot;
    ObjectSlot* overlay_slot = overlay->slot;

    // The two fog objects are picked out of a list that also holds a creature. Their slots stay
    // linked as released, so the count of three below is two released slots and one living one.
    slot_kill_room_overlays(0);
    EXPECT_FALSE(spawner->active);
    EXPECT_FALSE(overlay->active);
    EXPECT_EQ(spawner_slot->state, SLOT_RELEASED);
    EXPECT_EQ(overlay_slot->state, SLOT_RELEASED);
    // The spawner's slot carries the fog placement, so its release runs the actions. The overlay
    // was made without a placement and has none to run.
    EXPECT_EQ(fog.spawnable, 0) << "released as with life 0";
    EXPECT_EQ(game_flags[600], 9);
    EXPECT_TRUE(creature->active);
    EXPECT_EQ(creature->slot->state, SLOT_ROOM);
    EXPECT_EQ(slots_of(room_slots, 0).size(), 3u) << "the list is not emptied";
}

TEST_F(SlotTest, ARefusedCreationLeavesTheSlotFreeAndStampsNothing)
{
    // The scheduler is filled with tasks that hold no slots, so the slot lists are empty and a
    // slot can be found before the creation fails.
    while (task_create(30, child_create)) {
    }
    task_push_int(3);
    EXPECT_TRUE(task_is_inert(slot_spawn(16, child_create)));
    push_gate_args(placement, child_create);
    slot_spawn_screen_placement(0, 16, 1, 2, 3, &placement);
    slot_spawn_field(9, child_create, 0, nullptr);
    // The slot must not be linked before its task exists; otherwise the list would hold an entry
    // without an owner.
    EXPECT_EQ(screen_slots.heads[0], nullptr);
    EXPECT_EQ(field_slots.heads[0], nullptr);
    EXPECT_EQ(screen_slots.slots[0][0].state, SLOT_FREE);
    EXPECT_EQ(task_int_args.count, 0);
    EXPECT_EQ(task_ptr_args.count, 0) << "the slot pushed for the new task does not linger";
}

TEST_F(SlotTest, AGateWhoseObjectIsRefusedGivesItsSlotBack)
{
    // Flag 700 must be 1 before the object may appear. Until then the gate task itself occupies
    // the slot.
    PlacementFlagOp cond = {700, FLAG_OP_EQ, 1};
    placement.cond_count = 1;
    placement.conds = &cond;
    push_gate_args(placement, child_create);
    slot_spawn_screen_placement(0, 16, 1, 2, 3, &placement);
    ObjectSlot* s = screen_slots.heads[0];
    Task* gate = s->task;
    ASSERT_EQ(gate->update_fn, room_spawn_gate_update);
    // The gate still holds its own record while it tries to create the object, so no record is
    // left for the new task.
    while (task_create(30, child_create)) {
    }
    // This meets the condition, so the gate tries to create its object in the next frame and is
    // refused.
    game_flags[700] = 1;
    frame_step();
    EXPECT_FALSE(gate->active) << "the gate ends";
    // The slot is freed within the same frame, without first waiting as a released one.
    EXPECT_EQ(s->state, SLOT_FREE);
    EXPECT_EQ(screen_slots.heads[0], nullptr);
    // A refusal is not a death: the placement's actions do not run.
    EXPECT_EQ(placement.spawnable, 1) << "it spawns again when its screen is shown again";
    EXPECT_EQ(task_int_args.count, 0);
}

}  // namespace
