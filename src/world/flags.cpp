/*
 * Tests and changes the game's flag bytes on behalf of tasks and the placements they came from.
 * Apart from the two bulk clears, each access goes through flag_op, which applies one operation,
 * returns its outcome and then reports the flag to the message log. The task helpers reach a
 * placement through the task's slot; a task without one passes its conditions and counts as done.
 */
#include "world/flags.h"

#include <cstring>

#include "core/task.h"
#include "data/mapfile.h"
#include "world/scriptdata.h"
#include "world/slot.h"

void flags_reset()
{
    game_flags_reset();
}

void flag_clear_range(int first, int end)
{
    // The end is exclusive and nothing is checked: first must not exceed end, and both must lie
    // within the table. These writes are not logged.
    std::memset(game_flags + first, 0, size_t(end - first));
}

uint8_t flag_op(uint8_t value, int32_t code, uint16_t flag)
{
    // This comes before any operation, so even the always-true test fails and the clear-all does
    // nothing when the flag number is out of range.
    if (flag >= FLAG_COUNT)
        return 0;
    uint8_t& f = game_flags[flag];
    const uint8_t old = f;
    // Operations that set no result, such as set, zero, multiply and divide, return 0 and so count
    // as failed when used as a condition.
    uint8_t result = 0;
    switch (code) {
    case FLAG_OP_CLEAR_ALL: std::memset(game_flags, 0, sizeof game_flags); break;
    case FLAG_OP_SET: f = value; break;
    case FLAG_OP_READ: result = f; break;
    case FLAG_OP_ZERO: f = 0; break;
    case FLAG_OP_AND: result = f = uint8_t(f & value); break;
    case FLAG_OP_OR: result = f = uint8_t(f | value); break;
    case FLAG_OP_XOR: result = f = uint8_t(f ^ value); break;
    case FLAG_OP_ADD:
        // The sum is made as an int and capped: 250 plus 10 stores 255 and returns the old 250.
        f = uint8_t(old + value > 255 ? 255 : old + value);
        result = old;
        break;
    case FLAG_OP_SUB:
        f = uint8_t(old < value ? 0 : old - value);
        result = old;
        break;
    case FLAG_OP_MUL: f = uint8_t(old * value > 255 ? 255 : old * value); break;
    case FLAG_OP_DIV:
        // A zero divisor leaves the flag unchanged.
        if (value != 0)
            f = uint8_t(old / value);
        break;
    case FLAG_OP_EQ: result = f == value; break;
    case FLAG_OP_LE: result = f <= value; break;
    case FLAG_OP_GE: result = f >= value; break;
    case FLAG_OP_NE: result = f != value; break;
    case FLAG_OP_GT: result = f > value; break;
    case FLAG_OP_LT: result = f < value; break;
    case FLAG_OP_ANY_AND: result = (f & value) != 0; break;
    case FLAG_OP_ANY_OR: result = (f | value) != 0; break;
    case FLAG_OP_ANY_XOR: result = (f ^ value) != 0; break;
    case FLAG_OP_TRUE:
    case FLAG_OP_TRUE_B: result = 1; break;
    case FLAG_OP_NONE_AND: result = (f & value) == 0; break;
    case FLAG_OP_NONE_OR: result = (f | value) == 0; break;
    case FLAG_OP_NONZERO: result = f != 0; break;
    default: break;
    }
    // A flag that holds a message (a tablet text, a hint) is logged as soon as
    // anything sets or merely reads it while it holds 1.
    scriptdata_log_flag(flag);
    return result;
}

bool flag_conditions_hold(uint8_t count, const PlacementFlagOp* conds)
{
    // An empty or null list holds. The first failure ends the loop, so later operations neither
    // change nor log their flags, and the order of the list matters.
    for (uint8_t i = 0; conds && i < count; i++)
        if (flag_op(conds[i].value, conds[i].op, conds[i].flag) == 0)
            return false;
    return true;
}

const Placement* flag_placement(const Task* task)
{
    return task->slot ? task->slot->placement : nullptr;
}

bool flag_run_conditions(Task* task)
{
    const Placement* p = flag_placement(task);
    return !p || flag_conditions_hold(p->cond_count, p->conds);
}

// Read with the equality test, so the read logs as any other.
bool flag_holds(const PlacementFlagOp* action)
{
    return action && flag_op(action->value, FLAG_OP_EQ, action->flag) != 0;
}

void flag_apply(const PlacementFlagOp* action)
{
    if (action)
        flag_op(action->value, action->op, action->flag);
}

const PlacementFlagOp* flag_action_at(const Task* task, int i)
{
    const Placement* p = flag_placement(task);
    // Any index outside the list gives null, which flag_holds and flag_apply both accept.
    return p && p->actions && i >= 0 && i < p->action_count ? &p->actions[i] : nullptr;
}

int flag_action_count(const Task* task)
{
    const Placement* p = flag_placement(task);
    return p && p->actions ? p->action_count : 0;
}

bool flag_action_done_first(Task* task)
{
    const Placement* p = flag_placement(task);
    if (!p)
        return true;
    // A placement without actions is never done, whereas a task without a placement always is.
    if (p->action_count == 0 || !p->actions)
        return false;
    return flag_holds(&p->actions[0]);
}

bool flag_actions_done(Task* task)
{
    if (!flag_action_done_first(task))
        return false;
    const Placement* p = flag_placement(task);
    // With four or more actions the fourth must hold too. The list cannot be null here, because
    // the first check would have failed.
    return !p || p->action_count < 4 || flag_holds(&p->actions[3]);
}

void flag_run_actions(const Placement* placement, int first)
{
    // Applies the actions in list order, leaving out those before first, for callers that have
    // already applied them.
    for (int i = first; placement && placement->actions && i < placement->action_count; i++)
        flag_apply(&placement->actions[i]);
}
