/*
 * Builds, moves, draws and frees a person made of two layered animations that paces to and fro
 * between obstacles. Creation turns ints[1] into a speed, an animation rate and a wait length, and
 * the update reads these back from the task's slots. Walking lasts until coll_move answers
 * anything but a free move; two timed waits then follow before the walk resumes the other way. The
 * facing slot drives both the movement and the choice of sequences, so it has to stay in step with
 * the sequences that are set.
 */
#include "creatures/walking_villager.h"

#include "core/task.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect VILLAGER_FEET = {0, 0, 40, 60};
constexpr float VILLAGER_LATE_SHIFT = 320.0f;  // texels to the right in fields 19..21

// Sequences of set 13 by facing (left, right).
constexpr uint16_t BODY_WALK[2] = {0, 1};
constexpr uint16_t BODY_STOPPED[2] = {6, 7};
constexpr uint16_t BACK_WALK[2][2] = {{2, 3}, {4, 5}};  // by variant

const CreatureLook villager_look = {
    .depth_offset = 5,
    .sheet = CreatureSheet::area1,
    .late_shift_u = VILLAGER_LATE_SHIFT,
    .shift_slot = VILLAGER_FLOAT_SHIFT,
    .life_param = -1,
    .cells_face = true,
    .work_slots = 4,
    .float_slots = 2,
    .update = people1_update,
    .draw = people1_draw,
    .destroy = people1_destroy,
};

AnimInstance* body(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[VILLAGER_PTR_BODY]);
}
AnimInstance* back(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[VILLAGER_PTR_BACK]);
}
uint16_t back_walk(const Task* t, int32_t facing)
{
    // Both indexes are reduced to 0 or 1, so no placement value can reach past the table.
    return BACK_WALK[t->ints[2] != 0][facing != 0];
}

}  // namespace

void people1_create(Task* t)
{
    creature_init(t, villager_look);
    const int32_t facing = t->work[CREATURE_WORK_FACING];
    t->ptrs[VILLAGER_PTR_BODY] = anim_create(VILLAGER_SET);
    t->ptrs[VILLAGER_PTR_BACK] = anim_create(VILLAGER_SET);
    anim_set_sequence(BODY_WALK[facing], body(t), 0);
    anim_set_sequence(back_walk(t, facing), back(t), 0);
    const int32_t level = t->ints[1];
    // At level 2 the slots get 5 for the wait, 0.9 for the speed and 1.0 for the animation.
    t->work[VILLAGER_WORK_WAIT_LENGTH] = 7 - level;
    t->floats[VILLAGER_FLOAT_SPEED] = 0.3f * float(level + 1);
    t->floats[VILLAGER_FLOAT_ANIM_SPEED] = 1.25f - 0.125f * float(level);
}

bool people1_update(Task* t)
{
    obj_refresh_scroll(t);
    const int32_t facing = t->work[CREATURE_WORK_FACING];
    if (t->state == VILLAGER_WALKING) {
        const CreatureRect& f = VILLAGER_FEET;
        if (coll_move(t, uint8_t(facing), t->floats[VILLAGER_FLOAT_SPEED], f.x, f.y, f.width, f.height, 0, 1) ==
            COLL_MOVE_FREE) {
            anim_frame_timer(body(t), t->floats[VILLAGER_FLOAT_ANIM_SPEED]);
            anim_frame_timer(back(t), t->floats[VILLAGER_FLOAT_ANIM_SPEED]);
        } else {
            // The back layer keeps its walking sequence and merely rests on key 0, while the body
            // changes to a sequence of its own for standing.
            if (AnimInstance* b = back(t))
                anim_set_key(0, b);
            t->state = VILLAGER_STOPPED;
            t->work[VILLAGER_WORK_WAIT] = 0;
            t->work[VILLAGER_WORK_WAITS] = 0;
            anim_set_sequence(BODY_STOPPED[facing], body(t), 0);
        }
        return true;
    }
    // The count is raised before the test, so a length of 7 returns here on counts 1 to 7 and ends
    // the wait on the eighth frame.
    if (++t->work[VILLAGER_WORK_WAIT] <= t->work[VILLAGER_WORK_WAIT_LENGTH])
        return true;
    t->work[VILLAGER_WORK_WAIT] = 0;
    if (++t->work[VILLAGER_WORK_WAITS] == 1) {
        // The first wait's end: the body half-turns, the back layer takes the new way.
        anim_set_key(1, body(t));
        // The facing slot still holds the old way during the second wait, so the new one is passed
        // as !facing.
        anim_set_sequence(back_walk(t, !facing), back(t), 0);
    } else {
        // The local facing keeps the old value, so !facing below still means the new way.
        t->work[CREATURE_WORK_FACING] = !facing;
        t->state = VILLAGER_WALKING;
        t->work[VILLAGER_WORK_WAITS] = 0;
        anim_set_sequence(BODY_WALK[!facing], body(t), 0);
    }
    return true;
}

void people1_draw(Task* t)
{
    gx_set_blend_preset(2);
    const float shift = t->floats[VILLAGER_FLOAT_SHIFT];
    anim_draw_parts(t, back(t), 0.0f, 0.0f, shift, 0.0f, 0);
    anim_draw_parts(t, body(t), 0.0f, 0.0f, shift, 0.0f, 0);
}

// The winged demon installs this function too, so it may rely on nothing but the two pointer slots
// and the life.
void people1_destroy(Task* t)
{
    anim_free(body(t));
    anim_free(back(t));
    slot_release(t, t->life);
}
