/*
 * An update first settles the previous talk by running the placement's actions, then tests the
 * conditions, the player's place, the stance and the button in turn before it opens a
 * conversation. The mark in work[1] carries the outcome of a talk from one update to the next.
 * Setup stands apart from creation, and the update compares its own function pointer, because
 * another object shares both and keeps its own edges.
 */
#include "events/talk_point.h"

#include "data/mapfile.h"
#include "events/talk.h"
#include "input/bindings.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/objects.h"

namespace {

enum : int {
    P_WIDTH = 10,
    P_HEIGHT = 11,
    F_RIGHT = 0,
    F_BOTTOM = 1,
    W_TALKED = 0,
    W_ACTIONS_DUE = 1,
};

// The floats handed to the conversation: p3..p6 and p7, p8.
constexpr int talk_float_slot[6] = {2, 3, 4, 5, 7, 8};

uint8_t use_item()
{
    return equipment_table ? equipment_table[EQUIP_SLOT_USE_ITEM] : uint8_t(INV_EMPTY_SLOT);
}

bool player_inside(const Task* t, const Task* p)
{
    // The player's centre is compared strictly, so a centre lying exactly on an edge is outside.
    const float cx = p->base_x + 20.0f, cy = p->base_y + 24.0f;
    return cx > t->x && cx < t->floats[F_RIGHT] && cy > t->y && cy < t->floats[F_BOTTOM];
}

}  // namespace

void gim_talk_point_setup(Task* t)
{
    for (int i = 0; i < 6; i++)
        t->floats[talk_float_slot[i]] = float(t->ints[3 + i]);
    t->work[W_TALKED] = 0;
    t->work[W_ACTIONS_DUE] = 0;
}

void gim_talk_point_create(Task* t)
{
    t->update_fn = gim_talk_point_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->floats[F_RIGHT] = t->x + float(t->ints[P_WIDTH]);
    t->floats[F_BOTTOM] = t->y + float(t->ints[P_HEIGHT]);
    gim_talk_point_setup(t);
}

bool gim_talk_point_update(Task* t)
{
    // Lowered before the actions run, and placed ahead of the tests below, so they apply once even
    // if the player has left the rectangle.
    if (t->work[W_ACTIONS_DUE]) {
        t->work[W_ACTIONS_DUE] = 0;
        flag_run_actions(flag_placement(t), 0);
    }
    const Task* p = player_ref_valid ? player_ref : nullptr;
    if (!p || !flag_run_conditions(t) || !player_inside(t, p))
        return true;
    // The save statue always asks for a standing player.
    const bool any_state = t->update_fn == gim_talk_point_update && t->ints[TALK_POINT_P_ANY_STATE] != 0;
    if (!any_state && p->state != PLAYER_GROUND)
        return true;
    if ((flag_words[0] & FW0_ACTIONS_OFF) || !action_pressed(0, ACTION_ITEM) || use_item() != TALK_POINT_ITEM)
        return true;
    t->work[W_TALKED] = 0;
    const float* f = t->floats;
    if (player_start_talk(t->ints[0], t->ints[1], t->ints[2], f[2], f[3], f[4], f[5], f[7], f[8]) && talk_result)
        t->work[W_ACTIONS_DUE] = 1;
    return true;
}
