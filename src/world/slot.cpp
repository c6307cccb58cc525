/*
 * Gives each spawned object a slot from one of three fixed families (field, room, screen), each
 * with two buffers, and ties that slot to a scheduler task. slot_fill takes a free slot, links it
 * at the head of its buffer's list and starts the task; slot_release only marks the slot, and
 * slot_sweep later unlinks and frees it. The list kill functions empty a whole list, running the
 * destroy callbacks. A slot keeps its task's serial, so a reused task record is not mistaken for
 * its own. Spawning needs slot_alloc_arrays first.
 */
#include "world/slot.h"

#include <cstring>

#include "core/heap.h"
#include "data/mapfile.h"
#include "world/flags.h"
#include "objects/object_types.h"
#include "world/overlay.h"
#include "world/room.h"
#include "world/world.h"

SlotFamily field_slots = {{}, {}, SLOT_FIELD_CAPACITY, SLOT_FIELD};
SlotFamily room_slots = {{}, {}, SLOT_ROOM_CAPACITY, SLOT_ROOM};
SlotFamily screen_slots = {{}, {}, SLOT_SCREEN_CAPACITY, SLOT_SCREEN};

namespace {

constexpr int16_t ROOM_OVERLAY_LIST = 25;

SlotFamily* const slot_families[] = {&field_slots, &room_slots, &screen_slots};

// The head of the list that holds the slot; null for a slot of no array.
ObjectSlot** slot_head_of(const ObjectSlot* s)
{
    for (SlotFamily* fam : slot_families)
        for (int b = 0; b < 2; b++)
            if (fam->slots[b] && s >= fam->slots[b] && s < fam->slots[b] + fam->capacity)
                return &fam->heads[b];
    return nullptr;
}

void slot_unlink(ObjectSlot*& head, ObjectSlot* s)
{
    // A slot without prev moves the head only if it is the head. One already unlinked has both
    // links null, so unlinking it again changes nothing.
    if (s->prev)
        s->prev->next = s->next;
    else if (head == s)
        head = s->next;
    if (s->next)
        s->next->prev = s->prev;
    s->next = s->prev = nullptr;
}

void slot_run_actions(Placement* p)
{
    p->spawnable = 0;
    for (uint8_t i = 0; p->actions && i < p->action_count; i++)
        flag_op(p->actions[i].value, p->actions[i].op, p->actions[i].flag);
}

bool slot_holds_live_task(const ObjectSlot* s)
{
    return s->task && s->task->active && uint32_t(s->owner_serial) == s->task->serial;
}

struct SlotStamps {
    uint8_t field_no, room_no, screen_no;
};

SlotStamps slot_current_place()
{
    return {cur_field, cur_room, cur_screen};
}

// Takes the first free slot of the family's buffer and creates the object in it;
// null (with the creation arguments dropped) when the family is full or the
// scheduler refuses the task.
Task* slot_fill(SlotFamily& fam, int buffer, int16_t list, TaskFn creator, bool push_self, int32_t list_index,
                Placement* placement, SlotStamps stamps)
{
    ObjectSlot* slots = fam.slots[buffer];
    ObjectSlot* s = nullptr;
    // Only SLOT_FREE is taken: a released slot stays unavailable until the sweep. A missing array
    // counts as full.
    for (int i = 0; slots && i < fam.capacity && !s; i++)
        if (slots[i].state == SLOT_FREE)
            s = &slots[i];
    if (!s) {
        slot_clear_args();
        return nullptr;
    }
    s->state = fam.state;
    s->prev = nullptr;
    s->next = fam.heads[buffer];
    if (s->next)
        s->next->prev = s;
    // Linked before the task exists, so the failure path below has to unlink it through slot_free.
    fam.heads[buffer] = s;
    if (push_self)
        task_push_ptr(s);
    s->list_index = list_index;
    s->placement = placement;

    // Created unstarted so that the slot, the buffer indices and the place stamps are all set
    // before create_fn runs.
    Task* t = task_create_unstarted(list, creator);
    if (!t) {
        // The queued arguments (this slot among them) must not reach the next task.
        slot_free(s);
        slot_clear_args();
        return nullptr;
    }
    s->task = t;
    s->owner_serial = int32_t(t->serial);
    t->field_buf = field_buffer_index;
    t->view = view_index;
    t->slot_list = screen_list_index;
    t->field_no = stamps.field_no;
    t->room_no = stamps.room_no;
    t->screen_no = stamps.screen_no;
    t->slot = s;
    t->create_fn(t);
    return s->task;
}

void slot_kill_list(ObjectSlot*& head)
{
    // A destroy callback may spawn into this very list: taking the head each time
    // reaches those slots too, and the list ends empty.
    while (ObjectSlot* s = head) {
        // Unlinked and freed before the callback, so an object spawned there may take this very
        // slot; from then on only t is used, not s.
        slot_unlink(head, s);
        s->state = SLOT_FREE;
        Task* t = s->task;
        // A released slot still passes this test while its task is active, so that task is
        // destroyed too.
        if (t && t->active && uint32_t(s->owner_serial) == t->serial) {
            if (t->destroy_fn)
                t->destroy_fn(t);
            task_kill(t);
        }
    }
}

void slot_sweep_list(ObjectSlot*& head)
{
    for (ObjectSlot* s = head; s;) {
        // Saved now, because slot_unlink clears the links.
        ObjectSlot* next = s->next;
        if (s->state == SLOT_RELEASED || !slot_holds_live_task(s)) {
            slot_unlink(head, s);
            s->state = SLOT_FREE;
        }
        s = next;
    }
}

}  // namespace

void slot_clear_args()
{
    task_int_args.count = 0;
    task_float_args.count = 0;
    task_ptr_args.count = 0;
}

bool slot_alloc_arrays()
{
    for (SlotFamily* fam : slot_families) {
        for (int b = 0; b < 2; b++) {
            uint32_t bytes = uint32_t(sizeof(ObjectSlot) * fam->capacity);
            fam->slots[b] = static_cast<ObjectSlot*>(heap_alloc(main_heap, bytes));
            if (!fam->slots[b])
                return false;
            // The zero fill is what makes the slots free, so SLOT_FREE has to stay 0.
            std::memset(static_cast<void*>(fam->slots[b]), 0, bytes);
            fam->heads[b] = nullptr;
        }
    }
    return true;
}

void slot_clear_all()
{
    // Forgets the slots without killing their tasks or running destroy callbacks.
    for (SlotFamily* fam : slot_families) {
        for (int b = 0; b < 2; b++) {
            fam->heads[b] = nullptr;
            if (fam->slots[b])
                std::memset(static_cast<void*>(fam->slots[b]), 0, sizeof(ObjectSlot) * fam->capacity);
        }
    }
}

void slot_reset()
{
    for (SlotFamily* fam : slot_families)
        for (int b = 0; b < 2; b++)
            fam->slots[b] = fam->heads[b] = nullptr;
}

Task* slot_spawn(int16_t list, TaskFn creator)
{
    Task* t = slot_fill(screen_slots, screen_list_index, list, creator, false, screen_list_index, nullptr,
                        slot_current_place());
    return t ? t : task_inert();
}

void slot_spawn_field(int16_t list, TaskFn creator, int field_list, Placement* placement)
{
    slot_fill(field_slots, field_list, list, creator, true, SLOT_LIST_FIELD, placement,
              {uint8_t(field_list), WORLD_NONE, WORLD_NONE});
}

void slot_spawn_room_placement(int room_list, int16_t list, uint8_t field, uint8_t room, uint8_t screen,
                               Placement* placement)
{
    // The task starts in the gate creator, and the pushed slot leads it to the placement. The
    // place stamps come from the arguments and may differ from the current place.
    slot_fill(room_slots, room_list, list, room_spawn_gate_create, true, room_list, placement, {field, room, screen});
}

void slot_spawn_screen_placement(int screen_list, int16_t list, uint8_t field, uint8_t room, uint8_t screen,
                                 Placement* placement)
{
    slot_fill(screen_slots, screen_list, list, room_spawn_gate_create, true, screen_list, placement,
              {field, room, screen});
}

Task* room_spawn_overlay()
{
    Task* t = slot_fill(room_slots, view_index, ROOM_OVERLAY_LIST, room_overlay_create, false, view_index, nullptr,
                        slot_current_place());
    return t ? t : task_inert();
}

// A life of 0 runs the placement's actions and makes it unspawnable; a life of 5 leaves the
// placement as it was. The slot stays linked until the sweep, and clearing task->slot makes a
// second release do nothing.
void slot_release(Task* task, int32_t life)
{
    ObjectSlot* s = task->slot;
    if (!s || s->state == SLOT_FREE || s->state == SLOT_RELEASED)
        return;
    s->state = SLOT_RELEASED;
    if (life < 1 && s->placement)
        slot_run_actions(s->placement);
    task->slot = nullptr;
}

void slot_free(ObjectSlot* slot)
{
    // Unlike a release, this frees the slot at once and runs no actions. A slot outside the arrays
    // is just marked.
    if (ObjectSlot** head = slot_head_of(slot))
        slot_unlink(*head, slot);
    slot->state = SLOT_FREE;
}

void slot_kill_field_list(int buffer)
{
    slot_kill_list(field_slots.heads[buffer]);
}

void slot_kill_room_list(int buffer)
{
    slot_kill_list(room_slots.heads[buffer]);
}

void slot_kill_screen_list(int buffer)
{
    slot_kill_list(screen_slots.heads[buffer]);
}

void slot_kill_room_overlays(int buffer)
{
    for (ObjectSlot* s = room_slots.heads[buffer]; s;) {
        ObjectSlot* next = s->next;
        Task* t = s->task;
        // Overlays are recognised by their creator, either the one in the type table or the one
        // room_spawn_overlay uses; other objects in the list stay.
        if (t && uint32_t(s->owner_serial) == t->serial &&
            (t->create_fn == object_type_table[OBJECT_TYPE_ROOM_OVERLAY] || t->create_fn == room_overlay_create)) {
            task_kill_with_destroy(t);
            // The destroy callback may have released the slot already, leaving t->slot null.
            // Otherwise it is released here with life 0, which runs the actions of its placement
            // if it has one.
            ObjectSlot* own = t->slot;
            if (own && own->state != SLOT_FREE && own->state != SLOT_RELEASED)
                slot_release(t, 0);
        }
        s = next;
    }
}

void slot_sweep()
{
    // Only the current buffers are swept; slots released in the other ones stay taken until their
    // buffer is current at a sweep or its list is killed.
    slot_sweep_list(screen_slots.heads[screen_list_index]);
    slot_sweep_list(room_slots.heads[view_index]);
    slot_sweep_list(field_slots.heads[field_buffer_index]);
}
