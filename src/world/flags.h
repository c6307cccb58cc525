// The operations on the game flags (core/game_flags.h): the operation codes that
// read and write them and log their messages, the placement conditions and
// actions built on them, and the engine bits of the flag words. Game thread only.
#pragma once
#include <cstdint>

#include "core/game_flags.h"

struct Placement;
struct PlacementFlagOp;
struct Task;

enum : int {
    FLAG_SCREEN_FIRST = 0,   // 0..49 cleared whenever another screen is shown
    FLAG_SCREEN_END = 50,
    FLAG_ROOM_FIRST = 50,    // 50..99 cleared whenever another room is loaded
    FLAG_ROOM_END = 100,
};

// Operation codes of flag_op. 0 and 1 and 3 to 10 change the flag, 2 and 11 to
// 24 test it; 25 and above do nothing.
enum : int32_t {
    FLAG_OP_CLEAR_ALL = 0,
    FLAG_OP_SET = 1,
    FLAG_OP_READ = 2,
    FLAG_OP_ZERO = 3,
    FLAG_OP_AND = 4,
    FLAG_OP_OR = 5,
    FLAG_OP_XOR = 6,
    FLAG_OP_ADD = 7,
    FLAG_OP_SUB = 8,
    FLAG_OP_MUL = 9,
    FLAG_OP_DIV = 10,
    FLAG_OP_EQ = 11,
    FLAG_OP_LE = 12,
    FLAG_OP_GE = 13,
    FLAG_OP_NE = 14,
    FLAG_OP_GT = 15,
    FLAG_OP_LT = 16,
    FLAG_OP_ANY_AND = 17,
    FLAG_OP_ANY_OR = 18,
    FLAG_OP_ANY_XOR = 19,
    FLAG_OP_TRUE = 20,
    FLAG_OP_NONE_AND = 21,
    FLAG_OP_NONE_OR = 22,
    FLAG_OP_TRUE_B = 23,
    FLAG_OP_NONZERO = 24,
};

// Engine bits of the flag words, as bits of their word.
enum : uint32_t {
    FW0_SCROLL_HELD = 0x1,       // word 0: play held by a scroll or the save screen
    FW0_SCROLL_STEP_TAKEN = 0x2, // word 0: the running scroll's player step was taken
    FW0_BACKDROP_CAPTURE = 0x200, // word 0: the status overlay captures this frame as a backdrop
    FW0_FIELD_ENTERED = 0x20,    // word 0: set by room_load_field
    FW0_ROOM_LOADED = 0x40,      // word 0: set by room_load
    FW1_RESTORING = 0x20000,     // word 1: a saved game is being restored: no messages logged
    FW4_ROOM_RELOADED = 0x8000,  // word 4: set by room_reload_wrapped
};

// Applies operation code `code` with operand `value` to flag `flag` and gives the
// code's result; logs the flag's message when the flag holds 1 afterwards. A flag
// number of 4096 or above comes from outside data and is ignored: nothing changes
// and the result is 0.
uint8_t flag_op(uint8_t value, int32_t code, uint16_t flag);

// The conditions in order through flag_op; false at the first that gives 0.
bool flag_conditions_hold(uint8_t count, const PlacementFlagOp* conds);
// The placement the task was spawned from, or null (no slot, or a slot without one).
const Placement* flag_placement(const Task* task);
// The conditions of the task's placement (true without slot, placement or conditions).
bool flag_run_conditions(Task* task);
// Whether the first action of the task's placement was already applied.
bool flag_action_done_first(Task* task);
// The placement's actions from number `first` on, in list order, through flag_op
// (none without a placement). The placement itself is not touched (it stays
// spawnable).
void flag_run_actions(const Placement* placement, int first);
// As flag_action_done_first, and with 4 or more actions the fourth as well.
bool flag_actions_done(Task* task);

// Objects that read their placement's actions one by one: action i of the task's
// placement (null when it has fewer), the number of its actions (0 without one),
// one action applied through flag_op (nothing for null), and whether an action's
// flag already holds its value (a read that logs as any other; false for null).
const PlacementFlagOp* flag_action_at(const Task* task, int i);
int flag_action_count(const Task* task);
void flag_apply(const PlacementFlagOp* action);
bool flag_holds(const PlacementFlagOp* action);

// Clears flags [first, end).
void flag_clear_range(int first, int end);

// Start-up state of the flags and flag words, for tests.
void flags_reset();
