/*
 * Gives invisible map rectangles their behaviour through task callbacks. Each create function
 * sizes its zone from the placement's ints and installs the callbacks that do the rest. The
 * damage, hit-box and pickup zones register boxes in their post-update, after refreshing the
 * view's scroll, and leave the contact itself to the hit-box system. The object and item zones run
 * small state machines instead, gated by the placement's flag conditions, and run its actions when
 * the wanted event has happened.
 */
#include "gimmicks/zones.h"

#include "audio/se.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/subweapon.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

enum : int {
    DZ_INT_SIDE_FIRST = 0,  // 0..3
    DZ_INT_WIDTH = 4,
    DZ_INT_HEIGHT = 5,
    DZ_INT_FIXED = 6,
    DZ_INT_VALUE = 7,
    DZ_WORK_ALL_SIDES = 1,
    HZ_INT_TAG = 0,
    HZ_INT_WIDTH = 1,
    HZ_INT_HEIGHT = 2,
    OZ_INT_EXITS = 0,
    OZ_INT_KIND = 1,
    OZ_INT_WIDTH = 2,
    OZ_INT_HEIGHT = 3,
    OZ_PTR_CREATOR = 0,
    OZ_WORK_EXITS = 0,
    IZ_INT_WIDTH = 0,
    IZ_INT_HEIGHT = 1,
    IZ_INT_TEST = 2,
    IZ_INT_STANDING = 3,
    IZ_FLOAT_RIGHT = 0,
    IZ_FLOAT_BOTTOM = 1,
    IZ_WORK_FRAMES = 0,
    PU_INT_ITEM = 0,
    PU_INT_WIDTH = 1,
    PU_INT_HEIGHT = 2,
    PU_INT_SOUND = 3,
    PU_WORK_ITEM = 0,
    ZONE_FLOAT_WIDTH = 0,
    ZONE_FLOAT_HEIGHT = 1,
};

constexpr float ZONE_CELL = 20.0f;
// The damage zone's box lies this far inside its placed rectangle on every side.
constexpr float DZ_INSET = 5.0f;
constexpr int32_t SE_PRIORITY = 15;

// Pause masks: held while play is held, or also by a time stop.
constexpr uint32_t ZONE_PAUSE_HELD = TASK_PAUSE_TRANSITION;
constexpr uint32_t ZONE_PAUSE_HELD_OR_STOPPED = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;

// The item zone's item tests: the item key (test 0), or an item held up.
constexpr int32_t IZ_KEY_ITEM = 20;
constexpr uint32_t IZ_FW0_ACTIONS_OFF = 0x4000;   // word 0
constexpr uint32_t IZ_FW3_ITEM_HELD_UP = 0x400000;  // word 3: raised by the player's item use
constexpr int IZ_FIRE_FRAMES = 4;  // the actions run on the frame after this many
constexpr int IZ_SOUND = 15;

// The sub-weapon creators of the object zone's weapon kinds 0..7 (kinds 8..15).
const TaskFn object_zone_weapons[SUBWEAPON_KIND_COUNT] = {
    subweapon_k8_create,  subweapon_k9_create,  subweapon_k10_create, subweapon_k11_create,
    subweapon_k12_create, subweapon_k13_create, subweapon_k14_create, subweapon_k15_create,
};

// draw_x, draw_y = the scroll of the zone's view (none for views above 1).
void zone_refresh_scroll(Task* t)
{
    room_get_scroll(t->view, &t->draw_x, &t->draw_y);
}

Task* zone_player()
{
    return player_ref_valid ? player_ref : nullptr;
}

}  // namespace

// ================================================================ damage zone

void gim_damage_zone_create(Task* t)
{
    bool all = true;
    for (int side = 0; side < 4; side++)
        all = all && t->ints[DZ_INT_SIDE_FIRST + side] != 0;
    // Worked out once here, so the post-update can register a single box for all four sides
    // instead of testing them again.
    t->work[DZ_WORK_ALL_SIDES] = all ? 1 : 0;
    // The 10 taken off is the inset on both edges: a width of 3 cells gives 60 - 10 = 50 pixels,
    // starting 5 pixels in.
    t->floats[ZONE_FLOAT_WIDTH] = ZONE_CELL * float(t->ints[DZ_INT_WIDTH]) - 10.0f;
    t->floats[ZONE_FLOAT_HEIGHT] = ZONE_CELL * float(t->ints[DZ_INT_HEIGHT]) - 10.0f;
    t->state = GIM_DAMAGE_ZONE_ACTIVE;
    t->pause_mask = ZONE_PAUSE_HELD;
    t->update_fn = gim_damage_zone_update;
    t->post_update_fn = gim_damage_zone_post_update;
    t->destroy_fn = obj_destroy_release_slot;
}

int16_t gim_damage_zone_value(const Task* t)
{
    const int32_t value = t->ints[DZ_INT_VALUE];
    // Life is counted in 32nds of a point here. With a full life of 10, a value of 50 gives 50 *
    // 10 * 32 / 100 = 160, half of the 320 units. The division drops any remainder.
    if (t->ints[DZ_INT_FIXED] != 0)
        return int16_t(value);
    // Wide enough that no placement value overflows before the cut.
    return int16_t(int64_t(value) * player_max_life * 32 / 100);
}

void gim_damage_zone_post_update(Task* t)
{
    zone_refresh_scroll(t);
    const float x = t->x - t->draw_x + DZ_INSET, y = t->y - t->draw_y + DZ_INSET;
    const float w = t->floats[ZONE_FLOAT_WIDTH], h = t->floats[ZONE_FLOAT_HEIGHT];
    const int32_t value = gim_damage_zone_value(t);
    if (t->work[DZ_WORK_ALL_SIDES]) {
        hitbox_register(HITBOX_DAMAGE_ZONE, value, x, y, w, h, t, 0, GIM_DAMAGE_ZONE_ATTRIBUTE,
                        GIM_DAMAGE_ZONE_ALL_SIDES);
        return;
    }
    // With only some sides on, each of them gets its own box over the same rectangle, and only the
    // side code differs. With none on, nothing is registered.
    for (int side = 0; side < 4; side++)
        if (t->ints[DZ_INT_SIDE_FIRST + side] != 0)
            hitbox_register(HITBOX_DAMAGE_ZONE, value, x, y, w, h, t, 0, GIM_DAMAGE_ZONE_ATTRIBUTE, uint8_t(side));
}

bool gim_damage_zone_update(Task* t)
{
    const bool hold = flag_run_conditions(t);
    // Suspending removes the post-update callback, so no boxes are registered while the conditions
    // fail. State and callback change together, and only on a transition.
    if (t->state == GIM_DAMAGE_ZONE_ACTIVE && !hold) {
        t->post_update_fn = nullptr;
        t->state = GIM_DAMAGE_ZONE_SUSPENDED;
    } else if (t->state == GIM_DAMAGE_ZONE_SUSPENDED && hold) {
        t->post_update_fn = gim_damage_zone_post_update;
        t->state = GIM_DAMAGE_ZONE_ACTIVE;
    }
    return true;
}

// ================================================================ hit-box zone

void gim_hit_box_zone_create(Task* t)
{
    t->floats[ZONE_FLOAT_WIDTH] = float(t->ints[HZ_INT_WIDTH]);
    t->floats[ZONE_FLOAT_HEIGHT] = float(t->ints[HZ_INT_HEIGHT]);
    t->state = 0;
    t->pause_mask = ZONE_PAUSE_HELD_OR_STOPPED;
    t->update_fn = gim_hit_box_zone_update;
    t->post_update_fn = gim_hit_box_zone_post_update;
    t->destroy_fn = obj_destroy_release_slot;
}

void gim_hit_box_zone_post_update(Task* t)
{
    zone_refresh_scroll(t);
    const int32_t tag = t->ints[HZ_INT_TAG];
    // A tag other than 0 or 1 leaves the task running but registers no box.
    if (tag == 0 || tag == 1)
        hitbox_register(HITBOX_CREATURE_BODY, 0, t->x - t->draw_x, t->y - t->draw_y, t->floats[ZONE_FLOAT_WIDTH],
                        t->floats[ZONE_FLOAT_HEIGHT], t, 0, 0, 0);
}

bool gim_hit_box_zone_update(Task* t)
{
    // Nothing here changes the state after creation, so the zone lasts until some other code
    // writes a value other than 0 into it. The next update then ends the task with no life left.
    if (t->state == 0)
        return true;
    t->life = 0;
    return false;
}

// ================================================================ object zone

void gim_object_zone_create(Task* t)
{
    const int32_t kind = t->ints[OZ_INT_KIND];
    // A kind outside the table leaves the creator null, which the test reads as any weapon.
    // Otherwise the creator's address serves to recognise boxes by the task that made them.
    t->ptrs[OZ_PTR_CREATOR] =
        kind >= 0 && kind < SUBWEAPON_KIND_COUNT ? reinterpret_cast<void*>(object_zone_weapons[kind]) : nullptr;
    t->floats[ZONE_FLOAT_WIDTH] = ZONE_CELL * float(t->ints[OZ_INT_WIDTH]);
    t->floats[ZONE_FLOAT_HEIGHT] = ZONE_CELL * float(t->ints[OZ_INT_HEIGHT]);
    t->work[OZ_WORK_EXITS] = 0;
    t->state = GIM_OBJECT_ZONE_EMPTY;
    t->pause_mask = 0;
    t->update_fn = gim_object_zone_update;
    t->queue_draw_fn = gim_object_zone_test;
    t->destroy_fn = obj_destroy_release_slot;
}

void gim_object_zone_test(Task* t)
{
    // Fired and re-arming zones skip the test, so weapons passing through in those states add no
    // exits.
    if (t->state != GIM_OBJECT_ZONE_EMPTY && t->state != GIM_OBJECT_ZONE_INSIDE)
        return;
    zone_refresh_scroll(t);
    const float x = t->x - t->draw_x, y = t->y - t->draw_y;
    const float w = t->floats[ZONE_FLOAT_WIDTH], h = t->floats[ZONE_FLOAT_HEIGHT];
    const TaskFn creator = reinterpret_cast<TaskFn>(t->ptrs[OZ_PTR_CREATOR]);
    // The lists are published before the result is read, so that the loop sees the boxes
    // registered so far.
    hitbox_publish_lists();
    const CollQueryResult* r = coll_result();
    // Category 1, the player's weapons, is the sixth list published.
    constexpr int weapons = 5;
    const HitBox* boxes = static_cast<const HitBox*>(r->ref[weapons]);
    bool inside = false;
    for (int32_t i = 0; boxes && i < r->word[weapons] && !inside; i++) {
        const HitBox& b = boxes[i];
        // When a kind is chosen, a box counts only if its owner was made by that kind's creator,
        // so boxes without an owner are passed over. With no creator set, even those count.
        if (creator && (b.owner == t || !b.owner || b.owner->create_fn != creator))
            continue;
        inside = math_rects_overlap(x, y, w, h, b.x, b.y, b.width, b.height);
    }
    // An exit is counted only when the zone goes from occupied to empty. Two weapons inside at
    // once therefore make one exit, counted when the last of them has left.
    if (t->state == GIM_OBJECT_ZONE_EMPTY && inside) {
        t->state = GIM_OBJECT_ZONE_INSIDE;
    } else if (t->state == GIM_OBJECT_ZONE_INSIDE && !inside) {
        t->state = GIM_OBJECT_ZONE_EMPTY;
        t->work[OZ_WORK_EXITS]++;
    }
}

bool gim_object_zone_update(Task* t)
{
    const bool hold = flag_run_conditions(t);
    int32_t& exits = t->work[OZ_WORK_EXITS];
    switch (t->state) {
    case GIM_OBJECT_ZONE_EMPTY:
        // Failing conditions throw away the exits counted so far, so the count must be reached
        // within one unbroken stretch of holding conditions.
        if (!hold) {
            exits = 0;
            t->state = GIM_OBJECT_ZONE_REARMING;
        } else if (exits > t->ints[OZ_INT_EXITS]) {
            // The comparison is strict, so a parameter of 2 fires on the third exit. The count is
            // cleared before the actions run, ready for the next round.
            exits = 0;
            flag_run_actions(flag_placement(t), 0);
            // Needing a single exit, the zone fires again after every one.
            if (t->ints[OZ_INT_EXITS] > 0)
                t->state = GIM_OBJECT_ZONE_FIRED;
        }
        break;
    case GIM_OBJECT_ZONE_INSIDE:
        if (!hold) {
            exits = 0;
            t->state = GIM_OBJECT_ZONE_REARMING;
        }
        break;
    // A fired zone waits for its conditions to fail and then to hold again before it counts anew.
    // This keeps one long stretch of true conditions from firing it twice.
    case GIM_OBJECT_ZONE_FIRED:
        if (!hold)
            t->state = GIM_OBJECT_ZONE_REARMING;
        break;
    default:
        if (hold)
            t->state = GIM_OBJECT_ZONE_EMPTY;
        break;
    }
    return true;
}

// ================================================================ item zone

void gim_input_zone_create(Task* t)
{
    // The edges are kept in room coordinates, without scroll, because they are compared with the
    // player's room position. A zone at x 100 that is 3 cells wide ends at 160.
    t->floats[IZ_FLOAT_RIGHT] = t->x + ZONE_CELL * float(t->ints[IZ_INT_WIDTH]);
    t->floats[IZ_FLOAT_BOTTOM] = t->y + ZONE_CELL * float(t->ints[IZ_INT_HEIGHT]);
    t->work[IZ_WORK_FRAMES] = 0;
    t->state = GIM_INPUT_ZONE_WATCHING;
    t->pause_mask = ZONE_PAUSE_HELD;
    t->update_fn = gim_input_zone_update;
    t->destroy_fn = obj_destroy_release_slot;
}

namespace {

// The item that an item test other than 0 asks to be held up.
bool input_zone_item_matches(int32_t test, int32_t item)
{
    // Tests 1 to 12 map straight onto items 21 to 32; test 5 asks for item 25.
    if (test >= 1 && test <= 12)
        return item == IZ_KEY_ITEM + test;
    // Tests 13 and 14 are crossed, asking for items 34 and 33 in that order. Any number not listed
    // accepts 77, 78 or 79.
    switch (test) {
    case 13: return item == 34;
    case 14: return item == 33;
    case 15: return item == 81;
    default: return item == 77 || item == 78 || item == 79;
    }
}

// The player inside the zone, standing when the zone asks it, using the item.
bool input_zone_used(const Task* t)
{
    const Task* p = zone_player();
    if (!p)
        return false;
    const float cx = p->base_x + 20.0f, cy = p->base_y + 24.0f;
    // The player's reference point must lie strictly inside, so standing exactly on an edge does
    // not count.
    if (!(cx > t->x && cx < t->floats[IZ_FLOAT_RIGHT] && cy > t->y && cy < t->floats[IZ_FLOAT_BOTTOM]))
        return false;
    if (t->ints[IZ_INT_STANDING] >= 1 && p->state != PLAYER_GROUND)
        return false;
    // Without an equipment table the slot reads as empty, so no item has to be looked up through a
    // null pointer.
    const int32_t item = equipment_table ? equipment_table[EQUIP_SLOT_USE_ITEM] : int32_t(INV_EMPTY_SLOT);
    const int32_t test = t->ints[IZ_INT_TEST];
    // Test 0 reacts to the item button itself and is blocked while actions are off. The other
    // tests ignore the button and rely on the flag raised when an item is held up.
    if (test == 0)
        return !(flag_words[0] & IZ_FW0_ACTIONS_OFF) && action_pressed(0, ACTION_ITEM) && item == IZ_KEY_ITEM;
    return (flag_words[3] & IZ_FW3_ITEM_HELD_UP) && input_zone_item_matches(test, item);
}

}  // namespace

bool gim_input_zone_update(Task* t)
{
    switch (t->state) {
    case GIM_INPUT_ZONE_WATCHING:
        if (!flag_run_conditions(t)) {
            t->state = GIM_INPUT_ZONE_WAITING;
        } else if (input_zone_used(t)) {
            t->work[IZ_WORK_FRAMES] = 0;
            t->state = GIM_INPUT_ZONE_USED;
        }
        break;
    case GIM_INPUT_ZONE_USED:
        // The first four updates after the use only count, and the fifth fires. Conditions are not
        // checked again meanwhile, so a use once accepted goes through even if they fail during
        // the wait.
        if (++t->work[IZ_WORK_FRAMES] > IZ_FIRE_FRAMES) {
            t->work[IZ_WORK_FRAMES] = 0;
            // The zone is watching again before its actions run, so it can be used repeatedly for
            // as long as the conditions hold.
            t->state = GIM_INPUT_ZONE_WATCHING;
            flag_run_actions(flag_placement(t), 0);
            se_play(IZ_SOUND, SE_PRIORITY);
        }
        break;
    default:
        if (flag_run_conditions(t))
            t->state = GIM_INPUT_ZONE_WATCHING;
        break;
    }
    return true;
}

// ================================================================ pickup

void gim_pickup_create(Task* t)
{
    // The hit callback gives the item held in this work word and does not look at the placement's
    // int again.
    t->work[PU_WORK_ITEM] = t->ints[PU_INT_ITEM];
    t->floats[ZONE_FLOAT_WIDTH] = ZONE_CELL * float(t->ints[PU_INT_WIDTH]);
    t->floats[ZONE_FLOAT_HEIGHT] = ZONE_CELL * float(t->ints[PU_INT_HEIGHT]);
    t->pause_mask = ZONE_PAUSE_HELD;
    // The update has nothing to decide. The sensor box comes from the post-update, and the pickup
    // ends from its hit callback.
    t->update_fn = obj_callback_true;
    t->post_update_fn = gim_pickup_post_update;
    t->after_hit_fn = gim_pickup_hit;
    t->destroy_fn = obj_destroy_release_slot;
}

void gim_pickup_post_update(Task* t)
{
    zone_refresh_scroll(t);
    hitbox_register(HITBOX_TOUCH_SENSOR, 0, t->x - t->draw_x, t->y - t->draw_y, t->floats[ZONE_FLOAT_WIDTH],
                    t->floats[ZONE_FLOAT_HEIGHT], t, 0, 0, 0);
}

bool gim_pickup_hit(Task* t)
{
    // A contact that brought no damage leaves the pickup in place.
    if (t->damage <= 0)
        return true;
    inv_add(t->work[PU_WORK_ITEM], 1, 1);
    if (t->ints[PU_INT_SOUND] >= 0)
        se_play(t->ints[PU_INT_SOUND], SE_PRIORITY);
    // Life is cleared and the slot released before false ends the task, so one touch gives the
    // item once.
    t->life = 0;
    slot_release(t, 0);
    return false;
}
